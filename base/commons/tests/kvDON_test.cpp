/*
 * Reads JSON text into node trees, writes the trees back, and compares the results by text or node
 * by node; the last third does the same for the plain reader against the general one, after checks
 * of a writer for indented tags. Most cases run text through Parse, look at or change the tree,
 * and pass it to Write or Canonical. Two trees from different routes (whole text, pieces, streams,
 * written text read again) go to CompareTrees, which walks them side by side. The option constants
 * at the top are shared by the cases, and random inputs come from fixed seeds. Some cases also
 * need files under the source folder, a temporary folder or python3.
 */
#include "base/commons/kvDON.h"
#include "base/commons/tests/jsonTestSuite.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"
#include "testing/kvScopedFormatSettings.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves the declaration of this variable to the program. RunProgram hands it to the child,
// so the child sees the same environment, PATH included.
extern char** environ;

namespace {

// With no options set a bad text raises an exception. Cases that want the message in a string, and
// whatever could be read before and after the fault, add jsoSafe themselves.
const TJSONParseOptions Strict{};
const TJSONParseOptions Modern{jsoModern};
// The default layout is the indented one: two spaces a level, CRLF between lines and one CRLF
// after the root. sroCompact drops all of that, and sroModern drops the quotes of names that can
// stand without them.
const TSerializerOptions Indented{};
const TSerializerOptions Compact{sroCompact};
const TSerializerOptions ModernNames{sroModern};
const TSerializerOptions CompactModern{sroCompact, sroModern};

// The caller owns the root directly. The kvDON functions that return a TDON_Pair give a holder
// around the root instead, and there the tree dies with the holder unless its value is released
// first.
std::unique_ptr<TDON_Value> Parse(std::string_view text, TJSONParseOptions options = Strict) {
    return kvDON::JsonParseValueString(text, options);
}

std::string Write(const TDON_Value* node, TSerializerOptions options) {
    return kvDON::JsonSaveString(node, options);
}

// Parses and writes compact: the canonical text of a document.
std::string Canonical(std::string_view text, TJSONParseOptions options = Strict) {
    // The tree is a temporary that lives to the end of this full expression, so the raw pointer
    // stays valid while Write runs. Splitting the line without keeping the unique_ptr in a
    // variable would leave Write with a dangling pointer.
    return Write(Parse(text, options).get(), Compact);
}

// Binary mode keeps CRLF and byte values as they are on disk, which the byte-for-byte comparisons
// rely on. A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Opening for output empties an existing file. The explicit size lets byte 0 through, and the
// stream closes on return, so a read that follows sees the whole text.
void WriteFile(const std::string& name, std::string_view text) {
    std::ofstream file(name, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Changes, adds or drops a byte at random, Edits times while bytes are left.
void Damage(std::string& text, std::mt19937& random, std::string_view alphabet, int edits) {
    // The alphabet must not be empty, because its size is a divisor. An edit draws three numbers
    // in a fixed order (place, byte, kind) even when it erases and has no use for the byte;
    // changing that order would change which texts a seed produces.
    for (int edit = 0; edit < edits && !text.empty(); ++edit) {
        const size_t at = random() % text.size();
        const char byte = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
        case 0:
            text[at] = byte;
            break;
        // The new byte goes in front of the chosen one, so the last byte of the text stays last:
        // "ab" with at = 1 becomes "a", the byte, "b".
        case 1:
            text.insert(at, 1, byte);
            break;
        default:
            text.erase(at, 1);
            break;
        }
    }
}

// Runs a program with an argument vector; its output goes to outputFile.
int RunProgram(const std::vector<std::string>& arguments, const std::string& outputFile) {
    // The vector holds bare pointers into the strings of arguments, which outlive the call. The
    // const_cast serves the parameter type of posix_spawnp, which takes pointers to non-const
    // char.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The spawned program finds the end of its arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order they are added. Descriptor 1 must be the file
    // before 2 is copied from it; the other way round the error output would go to the parent's
    // standard output. O_TRUNC makes a second run with the same file replace the first run's log.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // The p form looks the program up in PATH. A failure comes back as the return value, and then
    // there is no child to wait for, which is why the function returns before waitpid.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status lies between 0 and 255, so -1 can't be mistaken for one. It stands for a
    // program that could not be started or that ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// --- the tree ------------------------------------------------------------------------

TEST(kvDON, BuildsNodesOfEachKind) {
    // Even without jsoModern the reader takes a bare word, hexadecimal numbers and keywords in any
    // letter case. A bare word and null both become TDON_Identifier, and null is the one whose
    // text is empty.
    const auto root = Parse(R"({"s": "x", "w": word, "nil": null, "n": -1.5e2, "h": 0x1F, "upper": 0X1F,)"
                            R"( "neg": 0xFFFFFFFF, "t": TRUE, "f": False, "a": [1, {}], "o": {}})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ClassName(), "TDON_Object");
    struct Case {
        const char* name;
        const char* className;
        const char* text;
    };
    // The text column is what reading the node as a string gives. Numbers come out in normal form,
    // so -1.5e2 reads "-150" and 0xFFFFFFFF reads unsigned as 4294967295; containers give their
    // indented JSON text with the closing CRLF.
    const Case cases[] = {
        {"s", "TDON_String", "x"},      {"w", "TDON_Identifier", "word"},
        {"nil", "TDON_Identifier", ""}, {"n", "TDON_Number", "-150"},
        {"h", "TDON_Number", "31"},     {"upper", "TDON_Number", "31"},
        {"neg", "TDON_Number", "4294967295"},   {"t", "TDON_Boolean", "true"},
        {"f", "TDON_Boolean", "false"}, {"a", "TDON_Array", "[\r\n  1,\r\n  {}\r\n]\r\n"},
        {"o", "TDON_Object", "{}\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDON_Value* node = root->FindItem(c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ClassName(), c.className);
        EXPECT_EQ(kvFields::ReadAsString(node), c.text);
    }
    // The notation is kept apart from the value: 0x1F is the number 31 with a flag that the writer
    // uses to print it in hexadecimal again.
    const auto* hex = static_cast<TDON_Number*>(root->FindItem("h"));
    EXPECT_TRUE(hex->IsHex());
    EXPECT_EQ(hex->Value(), 31);
    EXPECT_TRUE(static_cast<TDON_Number*>(root->FindItem("upper"))->IsHex());
    const TDON_Value* nil = root->FindItem("nil");
    EXPECT_TRUE(kvFields::ReadIsNull(nil));
    EXPECT_EQ(kvFields::ReadAsInteger(nil), 0);
    EXPECT_FALSE(kvFields::ReadIsNull(root->FindItem("w")));
    // Values placed into a pair get the pair as parent.
    EXPECT_EQ(root->FindItem("s")->Parent(), static_cast<TDON_Object*>(root.get())->FindPair("s"));
}

TEST(kvDON, LooksUpByNameIndexAndPath) {
    // JsonParseString returns a holder pair that owns the tree. The root pointer is borrowed and
    // is good as long as doc lives.
    const auto doc =
        kvDON::JsonParseString(R"({"Name": 1, "name": 2, "a": {"b": {"c": "deep"}}, "list": [7, 8]})", Strict);
    const TDON_Value* root = doc->Value();
    // The static Values accepts a null node and answers null, so lookups can be nested without a
    // check between them: "missing" gives null, and asking that for "b" gives null again.
    EXPECT_EQ(TDON_Value::Values(nullptr, "x"), nullptr);
    EXPECT_EQ(TDON_Value::Values(TDON_Value::Values(root, "missing"), "b"), nullptr);
    // Asked on the holder pair, Values looks inside the pair's value, so doc and its root answer
    // alike.
    EXPECT_EQ(kvFields::ReadAsString(TDON_Value::Values(TDON_Value::Values(doc.get(), "a"), "b")),
              kvFields::ReadAsString(root->ByPath({"a", "b"})));
    // Letter case is ignored and the first pair of a name wins.
    EXPECT_EQ(kvFields::ReadAsInteger((*root)["NAME"]), 1);
    const TDON_Value* deep = root->ByPath({"a", "b", "c"});
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->ToString(), "deep");
    EXPECT_EQ(root->ByPath("a/b/c", '/'), deep);
    TStringList names;
    names.Add("a");
    names.Add("b");
    names.Add("c");
    EXPECT_EQ(root->ByPath(names), deep);
    EXPECT_EQ(root->ByPath("a/x/c", '/'), nullptr);
    // A path with no steps ends where it starts.
    EXPECT_EQ(root->ByPath(std::vector<std::string>{}), root);
    // Arrays answer by index only.
    const TDON_Value* list = root->FindItem("list");
    // An index one past the end of an array gives null while a negative one raises; an object
    // raises for an index past its pairs. Index 1 of the root gives 2, which shows that the second
    // pair named "name" is kept although lookup by name stops at the first.
    EXPECT_EQ(list->FindItem("0"), nullptr);
    EXPECT_EQ(kvFields::ReadAsInteger(list->ByIndex(1)), 8);
    EXPECT_EQ(list->ByIndex(2), nullptr);
    EXPECT_THROW(list->ByIndex(-2), EArgumentOutOfRangeException);
    EXPECT_EQ(kvFields::ReadAsInteger(root->ByIndex(1)), 2);
    EXPECT_THROW(root->ByIndex(9), EArgumentOutOfRangeException);
    // A scalar takes index -1 and the empty name to mean itself.
    EXPECT_EQ(deep->ByIndex(-1), deep);
    EXPECT_EQ(deep->FindItem(""), deep);
}

TEST(kvDON, TypedAccessByKind) {
    // One row holds a JSON text and what each typed read must give. The currency column is in
    // ten-thousandths, so 2.75 is 27500. Text and number differ in places: the string "2.5" reads
    // as integer 0 because it is no integer text, while the number 2.75 is cut to 2.
    struct Case {
        const char* json;
        const char* asString;
        Integer asInteger;
        double asDouble;
        bool asBoolean;
        int64_t currencyRaw;
        double dateTime;
    };
    // Strings count as true by their word or by "1": "Yes" and "OK" are true, "42" is false.
    // Numbers are true when they are not zero, negative ones included.
    const Case cases[] = {
        {R"("42")", "42", 42, 42, false, 420000, 0},
        {R"("2.5")", "2.5", 0, 2.5, false, 25000, 0},
        {R"("Yes")", "Yes", 0, 0, true, 0, 0},
        {R"("OK")", "OK", 0, 0, true, 0, 0},
        {R"("1")", "1", 1, 1, true, 10000, 0},
        {R"(2.75)", "2.75", 2, 2.75, true, 27500, 2.75},
        {R"(-2.75)", "-2.75", -2, -2.75, true, -27500, -2.75},
        {R"(1e20)", "1E20", 1661992960, 1e20, true, 0, 1e20},
        {R"(0)", "0", 0, 0, false, 0, 0},
        {R"(true)", "true", 1, 1, true, 10000, 0},
        {R"(false)", "false", 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto node = Parse(c.json);
        EXPECT_EQ(kvFields::ReadAsString(node.get()), c.asString);
        // 1e20 is beyond both Integer and Currency, whose largest amount is 922337203685477.5807,
        // so the integer and currency columns of that row are not compared.
        if (std::string(c.json) != "1e20") {
            EXPECT_EQ(kvFields::ReadAsInteger(node.get()), c.asInteger);
            EXPECT_EQ(kvFields::ReadAsCurrency(node.get()).Raw(), c.currencyRaw);
        }
        EXPECT_EQ(kvFields::ReadAsDouble(node.get()), c.asDouble);
        EXPECT_EQ(kvFields::ReadAsBoolean(node.get()), c.asBoolean);
        // Date reads are compared for numbers and booleans alone; the column is not looked at in
        // rows whose JSON is a string.
        if (c.json[0] != '"') {
            EXPECT_EQ(kvFields::ReadAsDateTime(node.get()).Value, c.dateTime);
        }
    }
    // Setters keep the kind of the node.
    auto number = std::make_unique<TDON_Number>(nullptr, 0, true);
    // Text written into a number is converted, and text that is no number gives 0 without raising.
    // The hexadecimal flag set in the constructor survives the write.
    kvFields::WriteAsString(number.get(), "12.5");
    EXPECT_EQ(number->Value(), 12.5);
    EXPECT_TRUE(number->IsHex());
    kvFields::WriteAsString(number.get(), "abc");
    EXPECT_EQ(number->Value(), 0);
    kvFields::WriteAsCurrency(number.get(), Currency::FromRaw(12345));
    EXPECT_EQ(number->Value(), 1.2345);
    auto flag = std::make_unique<TDON_Boolean>(nullptr, false);
    kvFields::WriteAsString(flag.get(), "TRUE");
    EXPECT_TRUE(flag->Value());
    // A boolean takes a word or a number as text: "0.0" is zero and so false, "-3" is not zero and
    // so true.
    kvFields::WriteAsString(flag.get(), "0.0");
    EXPECT_FALSE(flag->Value());
    kvFields::WriteAsString(flag.get(), "-3");
    EXPECT_TRUE(flag->Value());
    auto text = std::make_unique<TDON_String>(nullptr, "");
    kvFields::WriteAsBoolean(text.get(), true);
    EXPECT_EQ(text->Value(), "true");
    kvFields::WriteAsInteger(text.get(), -7);
    EXPECT_EQ(text->Value(), "-7");
    kvFields::WriteAsDouble(text.get(), 0.25);
    EXPECT_EQ(text->Value(), "0.25");
    // A comment has no typed access.
    TDON_Comment comment(nullptr, "note");
    EXPECT_THROW(kvFields::ReadAsString(&comment), Exception);
}

TEST(kvDON, NumbersUseThePointWhateverTheSettings) {
    // The settings are swapped before the text is parsed, so reading and writing both run while
    // the process-wide decimal separator is a comma. JSON that followed it would write 0,5, which
    // would read as two values.
    TFormatSettings comma = rtl::FormatSettings();
    comma.DecimalSeparator = ",";
    comma.ThousandSeparator = ".";
    const kvtest::ScopedFormatSettings settings(comma);
    const auto doc = Parse(R"({"n": 0.5, "s": "1,5"})");
    EXPECT_EQ(Write(doc.get(), Compact), R"({"n":0.5,"s":"1,5"})");
    EXPECT_EQ(kvFields::ReadAsString(doc->FindItem("n")), "0.5");
    // A string converts with the process-wide settings.
    EXPECT_EQ(kvFields::ReadAsDouble(doc->FindItem("s")), 1.5);
}

TEST(kvDON, BuildsAndChangesTrees) {
    // The Add overloads choose the node's kind from the C++ type of the argument. AddObject and
    // AddArray return the new container, still owned by the tree, so it can be filled through the
    // returned pointer.
    auto root = std::make_unique<TDON_Object>(nullptr);
    root->Add("text", "v");
    root->Add("int", 5);
    root->Add("big", Int64{5000000000});
    root->Add("flag", true);
    root->AddObject("obj")->Add("x", 1);
    TDON_Array* list = root->AddArray("list");
    // The null variant adds no item. The expected text goes straight from "s" to the nested
    // object, so the list gets four items from these five values.
    list->Add({1, 2.5, true, "s", Variant::Null()});
    list->AddObject()->Add("in", "array");
    list->AddArray();
    list->Add("tail");
    root->AddPair("pair", "p");
    // Without a name the object still needs a pair, and the pair gets the empty name, as the end
    // of the expected text shows.
    root->AddObject();
    EXPECT_EQ(Write(root.get(), Compact), R"({"text":"v","int":5,"big":5000000000,"flag":true,"obj":{"x":1},)"
                                          R"("list":[1,2.5,true,"s",{"in":"array"},[],"tail"],"pair":"p","":{}})");
    // Find compares the text of the items without regard to letter case and returns the index: "S"
    // finds "s" at 3 and "2.5" finds the number at 1. Names inside a nested object are not
    // searched, so "in" is not found.
    EXPECT_EQ(list->Find("S"), 3);
    EXPECT_EQ(list->Find("2.5"), 1);
    EXPECT_FALSE(list->IsExists("in"));

    // SetPair writes into the value that is there, keeping its kind.
    root->SetPair("text", 5);
    EXPECT_EQ(root->FindItem("text")->ClassName(), "TDON_String");
    EXPECT_EQ(kvFields::ReadAsString(root->FindItem("text")), "5");
    // There is no pair "n" yet, so this call adds one, and here the kind follows the argument. A
    // date is likewise stored as its number, 45351.5.
    root->SetPair("n", 5);
    EXPECT_EQ(root->FindItem("n")->ClassName(), "TDON_Number");
    root->SetPair("when", TDateTime(45351.5));
    EXPECT_EQ(kvFields::ReadAsDouble(root->FindItem("when")), 45351.5);
    // Passing a node swaps the value object itself, so the boolean gives way to a string. With the
    // value then set to null there is no node to write into, and SetPair with a text raises.
    root->SetPair("flag", std::make_unique<TDON_String>(nullptr, "replaced"));
    EXPECT_EQ(kvFields::ReadAsString(root->FindItem("flag")), "replaced");
    root->FindPair("flag")->SetValueObject(nullptr);
    EXPECT_THROW(root->SetPair("flag", std::string("x")), Exception);

    // "replaced" went away with the value removed above, so the search by value gives the empty
    // name. "P" finds "pair", whose value is "p", because letter case is ignored.
    EXPECT_EQ(root->FindNameByValue("REPLACED"), "");
    EXPECT_EQ(root->FindNameByValue("P"), "pair");
    EXPECT_EQ(root->FindByValue(root->FindItem("int")), root->FindPair("int"));

    // The operations that need an object or an array say so.
    TDON_Value* text = root->FindItem("text");
    // FAIL returns from the test when nothing was raised. By default it throws nothing, so the
    // handler below it sees the exception of the call under test and no other.
    try {
        text->AddObject("x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "You can add object with name here");
    }
    try {
        text->AddArray("x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "You cant add object here");
    }
    try {
        text->AddObject();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Can not add object here");
    }
    try {
        text->AddArray();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Can not add array here");
    }
    try {
        list->AddPair("a", "b");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Not an object");
    }
}

TEST(kvDON, Int64MembersKeepEveryDigit) {
    // Past 2^53 a double would round them; an id must come back as it went in.
    auto root = std::make_unique<TDON_Object>(nullptr);
    // 9007199254740993 is 2^53 + 1, the first positive integer a double can't hold; as a double it
    // would come back as 9007199254740992. INT64_MIN checks the other end of the range.
    EXPECT_EQ(root->Add("id", Int64{9007199254740993})->GetAsInt64(), 9007199254740993LL);
    EXPECT_EQ(root->Add("min", INT64_MIN)->GetAsInt64(), INT64_MIN);
    EXPECT_EQ(Write(root.get(), Compact), R"({"id":9007199254740993,"min":-9223372036854775808})");
    const auto read = Parse(Write(root.get(), Compact));
    EXPECT_EQ(kvFields::ReadAsInt64(read->FindItem("id")), 9007199254740993LL);
    // Set as a new member and over an existing one alike.
    root->SetPair("set", Int64{9007199254740995});
    root->SetPair("id", Int64{-9007199254740997});
    EXPECT_EQ(Write(root.get(), Compact),
              R"({"id":-9007199254740997,"min":-9223372036854775808,"set":9007199254740995})");
}

TEST(kvDON, WritingAValueIntoAContainerRaises) {
    const auto doc = kvDON::JsonParseString(R"({"a": [1]})", Strict);
    TDON_Value* object = doc->Value();
    TDON_Value* array = object->FindItem("a");
    TDON_Value* pair = static_cast<TDON_Object*>(object)->FindPair("a");
    // The list mixes a root, a child, a pair and the holder, so the cast on the last gives the
    // braces one element type. Pairs refuse a plain value just as containers do; their value is
    // changed through SetValueObject or the object's SetPair.
    for (TDON_Value* node : {object, array, pair, static_cast<TDON_Value*>(doc.get())}) {
        SCOPED_TRACE(node->ClassName());
        EXPECT_THROW(kvFields::WriteAsString(node, "{}"), EInvalidOperation);
        EXPECT_THROW(kvFields::WriteAsInteger(node, 1), EInvalidOperation);
        EXPECT_THROW(kvFields::WriteAsBoolean(node, true), EInvalidOperation);
        EXPECT_THROW(node->SetValue(Variant(2.5)), EInvalidOperation);
    }
    try {
        kvFields::WriteAsString(array, "x");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Value can not be set to:TDON_Array");
    }
    // Reading gives the JSON text.
    EXPECT_EQ(kvFields::ReadAsString(array), "[\r\n  1\r\n]\r\n");
    EXPECT_EQ(array->GetValue().AsString(), "[\r\n  1\r\n]\r\n");
}

TEST(kvDON, OwnershipMovesWithReleaseValue) {
    auto holder = kvDON::JsonParseString(R"({"a": {"x": 1}, "b": [true, "y"], "c": 3})", Strict);
    // ReleaseValue cuts the link in both directions: the holder has no value and the root has no
    // parent. After that the holder can be freed without touching the tree.
    std::unique_ptr<TDON_Value> root = holder->ReleaseValue();
    EXPECT_EQ(holder->Value(), nullptr);
    EXPECT_EQ(root->Parent(), nullptr);
    holder.reset();
    auto* object = static_cast<TDON_Object*>(root.get());
    EXPECT_EQ(object->Count(), 3);

    // An object hands the released pair back with its value.
    std::unique_ptr<TDON_Pair> a = object->ReleaseValue("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "a");
    EXPECT_EQ(Write(a->Value(), Compact), R"({"x":1})");
    EXPECT_EQ(object->ReleaseValue("a"), nullptr);
    // This overload finds the pair by its value node and returns the pair. The count has gone from
    // 3 to 1 by now, since "a" was taken out above.
    std::unique_ptr<TDON_Pair> c = object->ReleaseValue(object->FindItem("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(object->Count(), 1);

    // An array hands an item back; a pair takes a node with no other parent.
    auto* list = static_cast<TDON_Array*>(object->FindItem("b"));
    // Arrays have no pairs, so the item itself is handed back. Asking again for a node that is no
    // longer in the list gives null and leaves the count alone.
    std::unique_ptr<TDON_Value> item = list->ReleaseValue(list->Item(1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->ReleaseValue(item.get()), nullptr);
    // The pair frees its old value 3, takes the string and becomes its parent. This is accepted
    // because a released item has no parent.
    c->SetValueObject(std::move(item));
    EXPECT_EQ(kvFields::ReadAsString(c->Value()), "y");
    EXPECT_EQ(c->Value()->Parent(), c.get());

    // A node that belongs to another parent stays with the caller.
    auto owned = std::make_unique<TDON_String>(list, "owned elsewhere");
    try {
        c->SetValueObject(std::move(owned));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Value have parent we can`t move it to another parent");
    }
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(kvFields::ReadAsString(c->Value()), "y");
}

TEST(kvDON, ReadsRootsOfAKind) {
    std::unique_ptr<TDON_Array> array;
    try {
        // The two typed overloads refuse a root of the wrong kind differently: the array one with
        // its own message, the object one further down with EInvalidCast.
        kvDON::JsonParseString(array, "{}", Strict);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Content is not an array");
    }
    kvDON::JsonParseString(array, "[1, 2]", Strict);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->Count(), 2);

    std::unique_ptr<TDON_Object> object;
    EXPECT_THROW(kvDON::JsonParseString(object, "[1]", Strict), EInvalidCast);
    kvDON::JsonParseString(object, "{\"a\": 1}", Strict);
    ASSERT_NE(object, nullptr);
    // An empty text holds no root, so under jsoSafe the pointer comes back null. The object read
    // just before is freed by that, and a caller must not go on using pointers into it.
    kvDON::JsonParseString(object, "", TJSONParseOptions{jsoSafe});
    EXPECT_EQ(object, nullptr);

    EXPECT_THROW(kvDON::JsonParsePairString("[1,", Strict), Exception);
}

TEST(kvDON, BuilderRefusesValuesWithoutAPlace) {
    // The callback is what the reader calls for a finished piece of JSON. It makes a node of the
    // given type, hangs it on the parent and returns it through made. A pair without a value takes
    // the first node.
    TDON_Pair holder(nullptr);
    TObject* made = nullptr;
    const TkvJsonStringType plain;
    kvDON::JsonParseAcquireCallback(made, &holder, "1", aqNumber, plain);
    EXPECT_EQ(made, holder.Value());
    struct Case {
        TObject* parent;
        TkvJsonType type;
        const char* error;
    };
    TDON_Number scalar(nullptr, 1);
    // The holder already has its value 1 at this point, so the first row is refused although the
    // same call worked above. A null parent and a scalar parent have no room for a child, and a
    // pair can't sit directly in a pair.
    const Case cases[] = {
        {&holder, aqNumber, "Value is already set and it is not array: TDON_Pair"},
        {nullptr, aqString, "Can not set value to nil object"},
        {&scalar, aqString, "Value can not be set to:TDON_Number"},
        {&holder, aqPair, "Invalid class typecast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            kvDON::JsonParseAcquireCallback(made, c.parent, "2", c.type, plain);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
}

TEST(kvDON, PiecesGiveTheSameTree) {
    // The text mixes what a cut could split: a two-byte letter, a surrogate pair written as two
    // escapes, CRLF in a back-quoted string, a comment and a hexadecimal number. In the canonical
    // text the comment is gone, the names are in double quotes, and the pair of escapes is one
    // four-byte character.
    const std::string text = "{\"name\": \"caf\xC3\xA9 \\ud83d\\ude00\", 'q': `sql\r\nSELECT 1`, list: [1.5, -2, 0x10,"
                             " true, null, {\"deep\": [[]]}], /* c */ \"e\": \"\\\"\"}";
    const std::string whole = Canonical(text, Modern);
    ASSERT_EQ(whole, "{\"name\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\",\"q\":`sql SELECT 1`,\"list\":[1.5,-2,0x10,true,null,"
                     "{\"deep\":[[]]}],\"e\":\"\\\"\"}");
    // Size 1 hands the reader single bytes, and the sizes up to the whole length move the cuts
    // through the text, so a state kept badly between two pieces shows at one of them.
    for (size_t size = 1; size <= text.size(); ++size) {
        SCOPED_TRACE(size);
        const auto holder = kvDON::JsonParseChunks(text, Modern, size);
        ASSERT_EQ(Write(holder->Value(), Compact), whole);
    }
    // Streams are read block by block, a leading byte-order mark skipped.
    TStringStream stream("\xEF\xBB\xBF" + text);
    EXPECT_EQ(Write(kvDON::JsonLoadValueStream(stream, Modern).get(), Compact), whole);
}

// Damaged texts (bytes changed, added, dropped) read the same whole and in
// pieces, in both modes, and what is written of them reads back unchanged.
TEST(kvDON, DamagedTextsReadTheSameInPieces) {
    // The first text is mostly sound modern JSON. The second already holds odd escapes and bad
    // numbers, so its damaged forms start from a text with errors.
    const std::string seeds[] = {
        "{\"a\": [1, 2.5e3, \"x\\u00e9\\ud83d\\ude00\", true, null, {\"b\": 'c'}], `t x\r\ny`: /*c*/ 0x1F,"
        " // d\n e: -1,}",
        "[\"\\\\\\\"\", 'a\\\r\nb', \"\\x41\\q\", `` , 1e400, -, +., {}, []]"};
    const std::string alphabet = "{}[]:,\"'`\\/*\r\n \t\b0123456789abcdefxuDE.-+_\x01\x80\xC3\xA9\xFF";
    std::mt19937 random(1117);
    for (int round = 0; round < 1500; ++round) {
        std::string text = seeds[round % 2];
        Damage(text, random, alphabet, 1 + static_cast<int>(random() % 6));
        // Both sets hold jsoSafe, so a broken text gives what could be read of it and not an
        // exception; that leaves two trees to compare.
        for (const TJSONParseOptions options : {TJSONParseOptions{jsoSafe}, TJSONParseOptions{jsoSafe, jsoModern}}) {
            SCOPED_TRACE(text);
            const size_t piece = 1 + random() % 7;
            std::string error;
            const auto whole = kvDON::JsonParsePairString(text, error, options);
            const std::string written = Write(whole->Value(), Compact);
            // The same text is cut into pieces of one to seven bytes. Both reads must keep the
            // same parts of a broken text, and the lint must report a problem exactly when the
            // whole read gave an error text.
            ASSERT_EQ(Write(kvDON::JsonParseChunks(text, options, piece)->Value(), Compact), written);
            ASSERT_EQ(kvJSON::JsonLintChunks(text, options, piece).empty(), error.empty());
            // Reading back is asked of texts without errors that have a value. It is done with
            // jsoModern because the writer keeps single quotes and back quotes where the text had
            // them.
            if (error.empty() && whole->Value()) {
                ASSERT_EQ(Canonical(written, Modern), written);
            }
        }
    }
}

TEST(kvDON, ParseChunksDoesNotEcho) {
    // The capture spans the parse alone and is closed by the check below it, before the tree is
    // written.
    testing::internal::CaptureStdout();
    const auto holder = kvDON::JsonParseChunks("[1, 2, 3]", Strict, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Write(holder->Value(), Compact), "[1,2,3]");
}

TEST(kvDON, RefusesNestingDeeperThanTheTreeTakes) {
    // Each array is one level; each object two (the object and its pair).
    const size_t limit = kvDON::MaxNesting;
    // As many arrays as allowed, one in the other, must still be read. The test ties itself to the
    // constant, so it follows a change of the limit.
    const std::string deepest = std::string(limit, '[') + std::string(limit, ']');
    const auto root = Parse(deepest);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Write(root.get(), Compact), deepest);

    const std::string tooDeep = "[" + deepest + "]";
    try {
        Parse(tooDeep);
        FAIL();
    } catch (const Exception& e) {
        // The text has limit + 1 opening brackets, and the message names the last of them,
        // counting columns from 1.
        EXPECT_EQ(e.Message(), "JSON: Nesting is too deep [line: 1, column: " + std::to_string(limit + 1) + "]");
    }
    std::string error;
    // Under jsoSafe the same message arrives in the string. The characters after the fault don't
    // replace it: the first error is the one kept.
    const auto holder = kvDON::JsonParsePairString(tooDeep + "garbage", error, TJSONParseOptions{jsoSafe});
    EXPECT_EQ(error, "JSON: Nesting is too deep [line: 1, column: " + std::to_string(limit + 1) + "]");
}

// --- writing ---------------------------------------------------------------------------

TEST(kvDON, WriterLayouts) {
    const auto doc = Parse(R"({"a": 1, "b": [true, false]})");
    // The modern option changes the names and nothing else; line breaks and indentation follow
    // from whether sroCompact is set. A compact text has no line break at its end.
    EXPECT_EQ(Write(doc.get(), ModernNames), "{\r\n  a: 1,\r\n  b: [\r\n    true,\r\n    false\r\n  ]\r\n}\r\n");
    EXPECT_EQ(Write(doc.get(), Indented), "{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    true,\r\n    false\r\n  ]\r\n}\r\n");
    EXPECT_EQ(Write(doc.get(), CompactModern), "{a:1,b:[true,false]}");
    EXPECT_EQ(Write(doc.get(), Compact), R"({"a":1,"b":[true,false]})");

    struct Case {
        const char* json;
        TSerializerOptions options;
        const char* written;
    };
    // Numbers show where exactness ends. 9007199254740993 is kept as an integer, but with ".0" it
    // is a double and becomes ...992. 9223372036854775808 is one past the largest int64 and still
    // exact, being 2^63. With sroModern a name loses its quotes if it looks like an ASCII
    // identifier: _ok9 does, "9no", "two words", "" and "é" don't.
    const Case cases[] = {
        {"{}", Indented, "{}\r\n"},
        {"[]", Indented, "[]\r\n"},
        {"[{}, [], {}]", Indented, "[\r\n  {},\r\n  [],\r\n  {}\r\n]\r\n"},
        {R"({"o": {"p": {}}})", Indented, "{\r\n  \"o\": {\r\n    \"p\": {}\r\n  }\r\n}\r\n"},
        {"[[1]]", Indented, "[\r\n  [\r\n    1\r\n  ]\r\n]\r\n"},
        {"1e20", Compact, "1E20"},
        {"1.5e-7", Compact, "1.5E-7"},
        {"0.5", Compact, "0.5"},
        {"0.00001", Compact, "1E-5"},
        {"123456789012345", Compact, "123456789012345"},
        {"1234567890123456", Compact, "1234567890123456"},
        {"1234567890123456.5", Compact, "1234567890123456.5"},
        {"0.30000000000000004", Compact, "0.30000000000000004"},
        {"0.1", Compact, "0.1"},
        {"9007199254740993", Compact, "9007199254740993"},
        {"9007199254740993.0", Compact, "9007199254740992"},
        {"-9223372036854775808", Compact, "-9223372036854775808"},
        {"9223372036854775808", Compact, "9223372036854775808"},
        {"1.7976931348623157e308", Compact, "1.7976931348623157E308"},
        {"5e-324", Compact, "4.94065645841247E-324"},
        {"1e22", Compact, "1E22"},
        {"123456789012345678901234567890", Compact, "1.2345678901234568E29"},
        {"0xFF", Compact, "0xFF"},
        {"-0", Compact, "0"},
        {R"("a\r\nb\"c")", Compact, R"("a\r\nb\"c")"},
        {R"('say "hi" it\'s')", Compact, R"('say "hi" it\'s')"},
        {R"("\u0001\u001f\b\f\t/é")", Compact, "\"\\u0001\\u001F\\b\\u000C\\t/\xC3\xA9\""},
        {R"({"we\"ird\\name\u0007": 1})", Compact, R"({"we\"ird\\name\u0007":1})"},
        {R"({"two words": 1, "_ok9": 2, "9no": 3, "": 4, "é": 5})", CompactModern,
         R"({"two words":1,_ok9:2,"9no":3,"":4,"é":5})"},
        {"[null, word]", Compact, "[null,word]"},
    };
    for (const Case& c : cases) {
        // The table holds single-quoted text among the rest, so all rows are read with jsoModern.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Write(Parse(c.json, Modern).get(), c.options), c.written);
    }
    // A negative hexadecimal number shows its 64-bit two's complement.
    TDON_Number negative(nullptr, -1, true);
    EXPECT_EQ(Write(&negative, Compact), "0xFFFFFFFFFFFFFFFF");
    // A holder pair is written with its (empty) name; an empty pair as null.
    const auto holder = kvDON::JsonParseString("[1]", Strict);
    EXPECT_EQ(Write(holder.get(), Indented), "\"\": [\r\n  1\r\n]\r\n");
    TDON_Pair empty(nullptr, "e");
    EXPECT_EQ(Write(&empty, Compact), "\"e\":null");
}

TEST(kvDON, BackQuotedStringsKeepTheirText) {
    struct Case {
        const char* json;
        const char* indented;
        const char* compact;
    };
    // A word straight after the back quote is the string's type; a leading space means there is
    // none. The break after that word is layout: kept when indented, a single space when compact.
    // Breaks further on belong to the text and stay, as in "SELECT *" and "FROM t".
    const Case cases[] = {
        {"`sql SELECT 1`", "`sql SELECT 1`\r\n", "`sql SELECT 1`"},
        {"`sql\r\nSELECT *\r\nFROM t`", "`sql\r\nSELECT *\r\nFROM t`\r\n", "`sql SELECT *\r\nFROM t`"},
        {"` plain`", "` plain`\r\n", "` plain`"},
        {"`t a\\\\b\\`c`", "`t a\\\\b\\`c`\r\n", "`t a\\\\b\\`c`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto node = Parse(c.json, Modern);
        const std::string indented = Write(node.get(), Indented);
        EXPECT_EQ(indented, c.indented);
        EXPECT_EQ(Write(node.get(), Compact), c.compact);
        // Read again and written again, nothing is gained.
        const auto again = Parse(indented, Modern);
        EXPECT_EQ(kvFields::ReadAsString(again.get()), kvFields::ReadAsString(node.get()));
        EXPECT_EQ(Write(again.get(), Indented), indented);
        EXPECT_EQ(Write(Parse(c.compact, Modern).get(), Compact), c.compact);
    }
}

TEST(kvDON, CommentsAreWrittenSoTheyEndWhereTheyShould) {
    auto list = std::make_unique<TDON_Array>(nullptr);
    list->Add(std::make_unique<TDON_Comment>(list.get(), "line"));
    list->Add(std::make_unique<TDON_Comment>(list.get(), "two\nlines"));
    list->Add({1});
    EXPECT_EQ(Write(list.get(), Indented), "[\r\n  //line\r\n  /*two\nlines*/\r\n  1\r\n]\r\n");
    const std::string compact = Write(list.get(), Compact);
    EXPECT_EQ(compact, "[/*line*//*two\nlines*/1]");
    // The reader drops comments, so a tree read from text has none of them.
    EXPECT_EQ(Canonical(compact, Modern), "[1]");
}

TEST(kvDON, SerializersSendTextWhereItBelongs) {
    const auto doc = Parse(R"({"a": "é", "b": [1]})");
    // A string list gets one entry per line, without the line breaks and without an empty entry
    // for the break after the root. Compact text is a single entry.
    TStringList lines;
    kvDON::JsonSerialize(doc.get(), lines, Indented);
    EXPECT_EQ(lines.ToStringArray(),
              (std::vector<std::string>{"{", "  \"a\": \"\xC3\xA9\",", "  \"b\": [", "    1", "  ]", "}"}));
    TStringList compactLines;
    kvDON::JsonSerialize(doc.get(), compactLines, Compact);
    EXPECT_EQ(compactLines.ToStringArray(), (std::vector<std::string>{"{\"a\":\"\xC3\xA9\",\"b\":[1]}"}));

    TBytesStream utf16;
    // With false as the second argument the serializer writes UTF-16 with the low byte first: é is
    // U+00E9 and becomes E9 00. The options are set before Serialize, which writes with them.
    TStreamSerializer wide(&utf16, false);
    wide.Options = Compact;
    wide.Serialize(TJsonSerializeGernerator::Create, doc->FindItem("a"));
    EXPECT_EQ(utf16.Bytes(), (TBytes{'"', 0, 0xE9, 0, '"', 0}));

    testing::internal::CaptureStdout();
    // Console output ends its lines with a bare LF, unlike the CRLF of strings and streams.
    kvDON::JsonConsoleSerialize(doc->FindItem("b"), Indented);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[\n  1\n]\n");
}

TEST(kvDON, TextWriterAgreesWithTheSerializersOnALargeDocument) {
    // Long enough that the text writer grows its string many times, with
    // escapes, long texts and every kind of number on the way.
    std::string json = "[";
    for (int i = 0; i < 400; ++i) {
        if (i > 0) json += ",";
        // The parts vary with i on purpose: n runs from -1000000 to 2159681, .0625 is exact in
        // binary, the exponents go down to e-299, and the string grows by up to 96 letters. So the
        // places where the output string has to grow fall on different kinds of text.
        json += R"({"n":)" + std::to_string(i * 7919 - 1000000) + R"(,"d":)" + std::to_string(i) + ".0625" +
                R"(,"e":1.5e-)" + std::to_string(i % 300) + R"(,"s":"line\r\n\"q\" \u0001 \u0627)" +
                std::string(static_cast<size_t>(i % 97), 'x') + R"(","b":[true,null,false]})";
    }
    json += "]";
    const auto doc = Parse(json);
    for (const TSerializerOptions options : {Compact, Indented, ModernNames}) {
        const std::string text = Write(doc.get(), options);
        TBytesStream stream;
        // The stream serializer, writing UTF-8 here, is the second route to the same text. The two
        // must agree byte for byte, so a change to the layout or to number texts has to reach
        // both.
        TStreamSerializer serializer(&stream, true);
        serializer.Options = options;
        serializer.Serialize(TJsonSerializeGernerator::Create, doc.get());
        EXPECT_EQ(text, std::string(stream.Bytes().begin(), stream.Bytes().end()));
        // Text written with sroModern has bare names, hence Modern on the left; the source is
        // plain JSON.
        EXPECT_EQ(Canonical(text, Modern), Canonical(json));
    }
}

TEST(kvDON, FilesAndStreams) {
    kvtest::TempDir dir;
    const std::string name = dir.File("doc.json");
    const auto doc = Parse(R"({"k": ["v", 2]})");
    kvDON::JsonSaveFile(doc.get(), name, Compact);
    EXPECT_EQ(ReadFile(name), R"({"k":["v",2]})");
    // The second text has 7 bytes and the first had 13, so anything left of the longer one would
    // show in the comparison.
    kvDON::JsonSaveFile(doc->FindItem("k"), name, Compact); // emptied, then written
    EXPECT_EQ(ReadFile(name), R"(["v",2])");

    // A file may start with the UTF-8 byte-order mark. Both ways of loading a file must skip it,
    // or the reader would meet three stray bytes before the brace.
    WriteFile(name, "\xEF\xBB\xBF{\"bom\": true}");
    std::string error;
    EXPECT_EQ(Write(kvDON::JsonParseValueFile(name, error, Strict).get(), Compact), R"({"bom":true})");
    EXPECT_EQ(error, "");
    EXPECT_EQ(Write(kvDON::JsonLoadFile(name, Strict)->Value(), Compact), R"({"bom":true})");

    TMemoryStream stream;
    kvDON::JsonSaveStream(doc.get(), stream, Indented);
    // Saving leaves the position behind the last byte, so the load needs the stream set back to
    // the start.
    stream.SetPosition(0);
    EXPECT_EQ(Write(kvDON::JsonLoadPairStream(stream, Strict)->Value(), Compact), R"({"k":["v",2]})");

    const std::string missing = dir.File("missing.json");
    try {
        kvDON::JsonLoadFile(missing, Strict);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "File not found " + missing);
    }
}

namespace {

// How alike two trees must be: Build, also in what the writer does not show
// (which nodes have a parent, exact integers, the bits of a double), the
// parents expected of the two roots, and how deep to look.
struct TreeMatch {
    bool Build = false;
    const TDON_Value* ParentA = nullptr;
    const TDON_Value* ParentB = nullptr;
    // Goes down by one per level, where an object and its pair are two levels. Below zero the walk
    // ends without a failure, so a small value limits what is checked and how deep the recursion
    // gets.
    int Depth = 1 << 20;
};

// An ASSERT inside returns from one call of this function, so after a mismatch in one child the
// brothers of that child are still compared. The return type has to stay void for those macros.
void CompareTrees(const TDON_Value* a, const TDON_Value* b, const TreeMatch& match) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr || match.Depth < 0) return;
    // Equal kinds are a condition for the rest: b is cast to the class chosen by the kind of a.
    ASSERT_EQ(a->DONKind(), b->DONKind()) << a->ClassName() << " / " << b->ClassName();
    if (match.Build) {
        ASSERT_EQ(a->ClassName(), b->ClassName());
        // The check is that both sides agree, not that the expected parent is there. Items of an
        // array have no parent, so both comparisons are false and match; a tree in which one item
        // did point to its array would fail.
        EXPECT_EQ(a->Parent() == match.ParentA, b->Parent() == match.ParentB) << a->ClassName();
        EXPECT_EQ(a->Parent() == nullptr, b->Parent() == nullptr) << a->ClassName();
    }
    // Makes the settings for the children: the nodes compared now are the parents expected next,
    // and one level is used up.
    const auto below = [&match](const TDON_Value* parentA, const TDON_Value* parentB) {
        return TreeMatch{match.Build, parentA, parentB, match.Depth - 1};
    };
    switch (a->DONKind()) {
    case TDON_Value::dkPair: {
        const auto* pa = static_cast<const TDON_Pair*>(a);
        const auto* pb = static_cast<const TDON_Pair*>(b);
        EXPECT_EQ(pa->Name(), pb->Name());
        CompareTrees(pa->Value(), pb->Value(), below(pa, pb));
        return;
    }
    case TDON_Value::dkObject: {
        const auto* oa = static_cast<const TDON_Object*>(a);
        const auto* ob = static_cast<const TDON_Object*>(b);
        // Equal counts come first, so the index is good for both objects; the walk goes by
        // position, which makes the order of pairs and repeated names count.
        ASSERT_EQ(oa->Count(), ob->Count());
        for (Int64 i = 0; i < oa->Count(); ++i)
            CompareTrees(oa->Items(i), ob->Items(i), below(oa, ob));
        return;
    }
    case TDON_Value::dkArray: {
        const auto* aa = static_cast<const TDON_Array*>(a);
        const auto* ab = static_cast<const TDON_Array*>(b);
        ASSERT_EQ(aa->Count(), ab->Count());
        for (Int64 i = 0; i < aa->Count(); ++i)
            CompareTrees(aa->Item(i), ab->Item(i), below(aa, ab));
        return;
    }
    case TDON_Value::dkNumber: {
        const auto* na = static_cast<const TDON_Number*>(a);
        const auto* nb = static_cast<const TDON_Number*>(b);
        EXPECT_EQ(na->Value(), nb->Value());
        // The text catches what the double hides: the integers 9007199254740992 and
        // 9007199254740993 have the same double but different texts.
        EXPECT_EQ(kvDON::NumberToText(*na), kvDON::NumberToText(*nb));
        EXPECT_EQ(na->IsHex(), nb->IsHex());
        if (match.Build) {
            const double va = na->Value();
            const double vb = nb->Value();
            // Comparing the bytes tells -0.0 from 0.0, which are equal under ==.
            EXPECT_EQ(std::memcmp(&va, &vb, sizeof va), 0) << va << " / " << vb;
            EXPECT_EQ(na->HasExactInteger(), nb->HasExactInteger());
            EXPECT_EQ(na->ExactInteger(), nb->ExactInteger());
            EXPECT_EQ(na->HasExactAmount(), nb->HasExactAmount());
            EXPECT_EQ(na->ExactAmount(), nb->ExactAmount());
        }
        return;
    }
    case TDON_Value::dkString:
    case TDON_Value::dkIdentifier: {
        const auto* sa = static_cast<const TDON_CustomStringValue*>(a);
        const auto* sb = static_cast<const TDON_CustomStringValue*>(b);
        EXPECT_EQ(sa->Value(), sb->Value());
        EXPECT_EQ(sa->StringType(), sb->StringType());
        return;
    }
    case TDON_Value::dkBoolean:
        EXPECT_EQ(static_cast<const TDON_Boolean*>(a)->Value(), static_cast<const TDON_Boolean*>(b)->Value());
        return;
    // Kinds without a case, such as comments, are compared by kind alone.
    default:
        return;
    }
}

// Two trees hold the same values: same kinds, names, texts and string types,
// and numbers of the same value and text.
void ExpectSameTree(const TDON_Value* a, const TDON_Value* b) {
    CompareTrees(a, b, TreeMatch{});
}

} // namespace

// Every document the published suite says is valid reads back, after it is
// written in each layout, as the same tree.
TEST(kvDON, PublishedSuiteDocumentsRoundTrip) {
    std::vector<jsonTestSuite::Case> cases;
    ASSERT_NO_THROW(cases = jsonTestSuite::ParsingCases());
    int documents = 0;
    for (const auto& c : cases) {
        if (c.Kind() != 'y') continue;
        ++documents;
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TDON_Value> root;
        ASSERT_NO_THROW(root = Parse(c.Input));
        for (const TSerializerOptions options : {Compact, Indented, CompactModern}) {
            const std::string written = Write(root.get(), options);
            SCOPED_TRACE(written);
            std::unique_ptr<TDON_Value> again;
            // Names written without quotes need the modern options to be read again; the other two
            // layouts must read under the strict ones.
            ASSERT_NO_THROW(again = Parse(written, options.Contains(sroModern) ? Modern : Strict));
            ExpectSameTree(root.get(), again.get());
        }
    }
    // The fixed number guards against a suite that loads short or empty, where the loop would pass
    // without having tested much.
    EXPECT_EQ(documents, 95);
}

// Numbers keep their value, or are refused with their place: never read as 0.
TEST(kvDON, NumbersAreExactOrRefused) {
    struct Case {
        const char* file; // in tests/json
        const char* written;
        double value;
    };
    // Hexadecimal is read as a 64-bit pattern. 0xBBBBFB00 stays positive at 3149658880, while
    // sixteen F digits are -1 and still write back with all their digits. The largest int64 has no
    // double of its own, so Value() gives the rounded one and ReadAsInt64 below gives the exact
    // integer.
    const Case cases[] = {
        {"hex_above_31_bits.json", "[0xBBBBFB00]", 3149658880.0},
        {"hex_int64_max.json", "[0x7FFFFFFFFFFFFFFF]", 9223372036854775807.0},
        {"hex_64_bits_set.json", "[0xFFFFFFFFFFFFFFFF]", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto root = Parse(kvtest::ReadSourceFile(std::string("tests/json/") + c.file));
        ASSERT_NE(root, nullptr);
        const auto* number = static_cast<const TDON_Number*>(root->GetItem(0));
        EXPECT_TRUE(number->IsHex());
        EXPECT_EQ(number->Value(), c.value);
        EXPECT_EQ(Write(root.get(), Compact), c.written);
    }
    EXPECT_EQ(kvFields::ReadAsInt64(Parse("0x7FFFFFFFFFFFFFFF").get()), INT64_MAX);
    EXPECT_EQ(kvFields::ReadAsInt64(Parse("-9007199254740993").get()), -9007199254740993LL);

    // Turns the outcome into one string, so a text that is wrongly accepted shows as "taken" in
    // the failure and not as a missing exception.
    const auto refused = [](const std::string& text) {
        try {
            (void)Parse(text);
            return std::string("taken");
        } catch (const Exception& e) {
            return e.Message();
        }
    };
    EXPECT_EQ(refused(kvtest::ReadSourceFile("tests/json/hex_wider_than_64_bits.json")),
              "JSON: Hexadecimal number wider than 64 bits: 0x10000000000000000 [line: 1, column: 21]");
    // The column is that of the character that ends the number, since the number is judged when it
    // is complete: in {"a": 1e400} the number fills columns 7 to 11 and the brace stands at 12. In
    // the second line of the next text the bracket after -01 is at column 4.
    EXPECT_EQ(refused("{\"a\": 1e400}"), "JSON: Number out of range: 1e400 [line: 1, column: 12]");
    EXPECT_EQ(refused("[\n-01]"), "JSON: Invalid number: -01 [line: 2, column: 4]");
    // Under jsoSafe the number is left out, not read as 0.
    std::string error;
    const auto holder = kvDON::JsonParsePairString("[1, 2., 3]", error, TJSONParseOptions{jsoSafe});
    EXPECT_EQ(error, "JSON: Invalid number: 2. [line: 1, column: 7]");
    EXPECT_EQ(Write(holder->Value(), Compact), "[1,3]");
    // A value too small for a double reads as zero.
    EXPECT_EQ(Write(Parse("[1e-400, -2.5e-99999]").get(), Compact), "[0,0]");
}

// Wherever the general form with 15 digits reads back exactly, numbers are
// written in it as they always were; elsewhere in the shortest exact text.
TEST(kvDON, NumbersKeepTheFifteenDigitFormWhereItIsExact) {
    std::mt19937_64 random(1117);
    std::vector<double> values = {0.5,    1e20,  1.5e-7, 1e-5,      0.0001, 123456789012345.0, 1e15, -0.1,
                                  1e308, 5e-324, -2e-310, 1234.5678, 100,    0.30000000000000004, 2.0 / 3};
    for (int i = 0; i < 20000; ++i) {
        // Decimals of up to 15 digits at powers from 1e-30 to 1e30, and raw bit patterns.
        char text[64];
        // The mantissa stays below 10^15, so it has at most 15 digits, and the exponent runs from
        // -30 to 30. These are values the general form should mostly hold; the raw bit patterns
        // below mostly need more digits.
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(random() % 1000000000000000ULL),
                      static_cast<int>(random() % 61) - 30);
        values.push_back(std::strtod(text, nullptr));
        uint64_t bits = random();
        double raw = 0;
        std::memcpy(&raw, &bits, sizeof raw);
        // Patterns for infinity and NaN are left out, as JSON has no text for them.
        if (std::isfinite(raw)) values.push_back(raw);
    }
    for (const double value : values) {
        const std::string general = rtl::FloatToStr(value, rtl::InvariantFormatSettings());
        const std::string written = kvDON::NumberToText(value, false);
        double read = 0;
        std::from_chars(written.data(), written.data() + written.size(), read);
        ASSERT_EQ(read, value) << written;
        double generalRead = 0;
        const auto result = std::from_chars(general.data(), general.data() + general.size(), generalRead);
        // The error code matters near the top of the range, where rounding to 15 digits can give a
        // text beyond the largest double. Such a value takes the other branch, with at most 24
        // characters: a sign, 17 digits, a point and an exponent like E-308.
        if (result.ec == std::errc() && generalRead == value)
            ASSERT_EQ(written, general);
        else
            ASSERT_LE(written.size(), 24u) << written;
    }
}

// Decimals of few places, as amounts and rates are, read as the nearest
// double and write back as the shortest text that reads back as it, the same
// as the general conversions give, also at the edges of the short forms.
TEST(kvDON, ShortDecimalsReadAndWriteExactly) {
    std::mt19937_64 random(66);
    // The fixed entries sit around the borders: 0.0001 and just below it, 15 and 16 digits, and
    // 4503599627370495.5, which is 2^52 - 0.5 and the last value of that size with a half.
    std::vector<std::string> texts = {"0.0001", "0.00009999", "9999999.99999999", "10000000.5", "0.1", "-0.0048",
                                      "123456789012345.6", "12345678901234.5", "0.30000000000000004", "-0.0",
                                      "1.10", "5.0", "99999.99999999999", "4503599627370495.5"};
    for (int i = 0; i < 20000; ++i) {
        const int places = 1 + static_cast<int>(random() % 10);
        const int wholeDigits = 1 + static_cast<int>(random() % 9);
        std::string text = (random() % 4 == 0) ? "-" : "";
        // The remainder limits the number of digits before the point: 123456789 with two digits
        // wanted gives 89. Going through a number also keeps leading zeros away, which matters
        // because 01 is refused as a number.
        text += std::to_string(random() % 1000000000 % static_cast<uint64_t>(std::pow(10, wholeDigits)));
        text += '.';
        for (int p = 0; p < places; ++p)
            text += static_cast<char>('0' + random() % 10);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        double expected = 0;
        // from_chars rounds to the nearest double and takes no notice of the locale, so it serves
        // as the reference for both directions.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto root = Parse("[" + text + "]");
        ASSERT_NE(root, nullptr);
        const auto* number = static_cast<const TDON_Number*>(static_cast<const TDON_Array*>(root.get())->Item(0));
        ASSERT_EQ(number->Value(), expected);
        // Needed for "-0.0", which the comparison above takes as equal to 0.
        ASSERT_EQ(std::signbit(number->Value()), std::signbit(expected));
        const std::string written = Write(number, Compact);
        double read = 0;
        std::from_chars(written.data(), written.data() + written.size(), read);
        ASSERT_EQ(read, expected) << written;
        const double magnitude = std::fabs(expected);
        // Within these limits a number is written without an exponent; outside them the text has
        // another form, so comparing it with the fixed one would make no sense.
        if (magnitude >= 1e-4 && magnitude < 1e15) {
            // The fixed form of the shortest digits.
            char shortest[64];
            const char* end = std::to_chars(shortest, shortest + sizeof shortest, expected, std::chars_format::fixed).ptr;
            const std::string fixed(shortest, static_cast<size_t>(end - shortest));
            std::string significant;
            // Counts digits from the first one that is not zero: 0.0048 has two, 123456789012345.6
            // has sixteen. The second is past the 15 that the fixed form promises and is then
            // checked by reading back alone.
            for (const char c : fixed)
                if (c >= '0' && c <= '9' && (c != '0' || !significant.empty())) significant += c;
            // Up to 15 digits the writer keeps the fixed form.
            if (significant.size() <= 15) {
                ASSERT_EQ(written, fixed);
            }
        }
    }
}

namespace {

// The one number of a document read by the plain reader and by the general
// one, a character at a time.
std::vector<std::unique_ptr<TDON_Pair>> ReadByBothReaders(const std::string& text) {
    std::vector<std::unique_ptr<TDON_Pair>> holders;
    holders.push_back(kvDON::JsonParseString(text, Strict));
    holders.push_back(kvDON::JsonParseChunks(text, Strict, 1));
    return holders;
}

// The whole text must be used up, so a text that is a number just at its start fails. It uses
// EXPECT because the ASSERT macros need a function returning void.
double NearestDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

} // namespace

// A decimal of up to four places (money as it is sent) is kept exactly to
// the edges of Currency, past the 15 digits a double holds: AsCurrency answers
// it and it is written back as it stands. Its double is the nearest one, as
// for every other number; texts of more places, an exponent, zero or beyond
// the range stay doubles.
TEST(kvDON, AmountsOfFourPlacesAreKeptExactlyToTheEdgesOfCurrency) {
    struct Case {
        const char* Text;
        bool Exact;
        int64_t Raw;         // of an exact amount
        const char* Written; // of an exact amount; others write their double's text
    };
    // Raw counts ten-thousandths, so 922337203685477.5807 is exactly INT64_MAX. One step more is
    // out of range, while -922337203685477.5808 still fits as INT64_MIN. Zeros at the end don't
    // count as places: 1.234500000 is 12345 and is written as 1.2345.
    const Case cases[] = {
        {"922337203685477.5807", true, INT64_MAX, "922337203685477.5807"},
        {"-922337203685477.5808", true, INT64_MIN, "-922337203685477.5808"},
        {"99999999999999.9999", true, 999999999999999999, "99999999999999.9999"},
        {"-99999999999999.9999", true, -999999999999999999, "-99999999999999.9999"},
        {"12345678901234.5678", true, 123456789012345678, "12345678901234.5678"},
        {"900719925474.0993", true, 9007199254740993, "900719925474.0993"},
        {"0.0001", true, 1, "0.0001"},
        {"-0.0001", true, -1, "-0.0001"},
        {"100.1000", true, 1001000, "100.1"},
        {"1.234500000", true, 12345, "1.2345"},
        {"-2.5", true, -25000, "-2.5"},
        {"7.0", true, 70000, "7"},
        {"922337203685477.5808", false, 0, nullptr},
        {"-922337203685477.5809", false, 0, nullptr},
        {"0.00005", false, 0, nullptr},
        {"1.23456", false, 0, nullptr},
        {"1.5e3", false, 0, nullptr},
        {"0.0", false, 0, nullptr},
        {"-0.0000", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const double nearest = NearestDouble(c.Text);
        for (const auto& holder : ReadByBothReaders(std::string("{\"amount\": ") + c.Text + "}")) {
            const auto* number = static_cast<const TDON_Number*>(holder->FindItem("amount"));
            ASSERT_NE(number, nullptr);
            ASSERT_EQ(number->HasExactAmount(), c.Exact);
            EXPECT_FALSE(number->HasExactInteger());
            const double value = number->Value();
            // Bytes are compared so that "-0.0000" has to keep its sign.
            EXPECT_EQ(std::memcmp(&value, &nearest, sizeof value), 0) << value;
            EXPECT_EQ(kvFields::ReadAsDouble(number), nearest);
            // Written is null in the rows that are not exact. The conditional builds a string from
            // it for exact rows alone, so new rows must fill it whenever Exact is true.
            const std::string written = c.Exact ? c.Written : kvDON::NumberToText(nearest, false);
            EXPECT_EQ(Write(holder->Value(), Compact), std::string("{\"amount\":") + written + "}");
            EXPECT_EQ(kvFields::ReadAsString(number), written);
            if (!c.Exact) continue;
            const Currency amount = Currency::FromRaw(c.Raw);
            EXPECT_EQ(kvFields::ReadAsCurrency(number), amount);
            // The two integer reads treat the fraction differently. For 99999999999999.9999 the
            // 64-bit read rounds to 100000000000000, while the plain one cuts to 99999999999999
            // and then narrows to Integer.
            EXPECT_EQ(kvFields::ReadAsInt64(number), amount.Round());
            EXPECT_EQ(kvFields::ReadAsInteger(number), static_cast<Integer>(amount.Trunc()));
        }
    }
}

// An amount stored into a number, as a currency, a text or a variant, is
// written as it stands; a double stored after it is written as a double.
TEST(kvDON, AmountsStoredIntoANumberAreWrittenAsTheyStand) {
    const auto document = Parse(R"({"total": 1.5, "rate": 0.25})");
    auto* total = document->FindItem("total");
    kvFields::WriteAsCurrency(total, Currency::MaxValue());
    kvFields::WriteAsString(document->FindItem("rate"), "-99999999999999.9999");
    EXPECT_EQ(Write(document.get(), Compact), R"({"total":922337203685477.5807,"rate":-99999999999999.9999})");
    EXPECT_EQ(kvFields::ReadAsCurrency(document->FindItem("rate")), Currency::FromRaw(-999999999999999999));

    auto number = std::make_unique<TDON_Number>(nullptr, 0.0);
    // A variant holding a currency takes the exact way too: raw -5 is -0.0005.
    number->SetValue(Variant(Currency::FromRaw(-5)));
    EXPECT_EQ(Write(number.get(), Compact), "-0.0005");
    EXPECT_EQ(number->Value(), -0.0005);
    kvFields::WriteAsString(number.get(), "+12.50");
    EXPECT_EQ(kvFields::ReadAsCurrency(number.get()), Currency::FromRaw(125000));
    // A number holds one exact form at a time. Storing a double or an exact integer drops the
    // amount; if it stayed, the writer would go on printing the old value.
    kvFields::WriteAsDouble(number.get(), 0.1);
    EXPECT_FALSE(number->HasExactAmount());
    EXPECT_EQ(Write(number.get(), Compact), "0.1");
    number->SetExactInteger(9007199254740993);
    EXPECT_FALSE(number->HasExactAmount());
    EXPECT_EQ(Write(number.get(), Compact), "9007199254740993");
    // A hex number keeps its form: the truncated value in hex.
    auto hex = std::make_unique<TDON_Number>(nullptr, 0.0, true);
    // Raw 312345 is 31.2345. In hexadecimal just the whole part 31 can be shown, as 0x1F, yet
    // reading it as text or currency still gives the fraction.
    kvFields::WriteAsCurrency(hex.get(), Currency::FromRaw(312345));
    EXPECT_EQ(Write(hex.get(), Compact), "0x1F");
    EXPECT_EQ(kvFields::ReadAsString(hex.get()), "31.2345");
    EXPECT_EQ(kvFields::ReadAsCurrency(hex.get()), Currency::FromRaw(312345));
}

// Every number of the published suite that stands alone or alone in an
// array reads, by both readers, as the double nearest to its text, and is
// written as a text that reads back as that double.
TEST(kvDON, PublishedSuiteNumbersReadAsTheirNearestDouble) {
    std::vector<jsonTestSuite::Case> suite;
    ASSERT_NO_THROW(suite = jsonTestSuite::ParsingCases());
    int numbers = 0;
    for (const auto& c : suite) {
        if (c.Kind() == 'n') continue;
        std::string_view text = c.Input;
        // Trims the blanks, takes off one pair of brackets and trims the front again. The size
        // check leaves "[]" alone. What then holds a character no number has, such as a comma, a
        // bracket or an inner blank, is passed over by the filter.
        const auto blank = [](char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        if (text.empty() || text.find_first_not_of("-+.eE0123456789") != std::string_view::npos) continue;
        double nearest = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), nearest);
        if (error != std::errc() || end != text.data() + text.size()) continue; // out of a double's range
        SCOPED_TRACE(c.Name);
        ++numbers;
        for (const auto& holder : ReadByBothReaders(c.Input)) {
            const TDON_Value* root = holder->Value();
            // The filter let through bare numbers and arrays of one number, so the node to check
            // is the root or its first item.
            if (root->DONKind() == TDON_Value::dkArray) root = static_cast<const TDON_Array*>(root)->Item(0);
            ASSERT_EQ(root->DONKind(), TDON_Value::dkNumber);
            const double value = static_cast<const TDON_Number*>(root)->Value();
            EXPECT_EQ(std::memcmp(&value, &nearest, sizeof value), 0) << value;
            const std::string written = Write(root, Compact);
            EXPECT_EQ(NearestDouble(written), nearest) << written;
        }
    }
    // A lower bound keeps the filter honest: if it dropped nearly all cases, the loop alone would
    // still pass.
    EXPECT_GE(numbers, 26);
}

// Writing into a string replaces what it held, longer or shorter, in every
// form.
TEST(kvDON, WritingIntoAStringReplacesItsText) {
    const auto big = Parse(R"({"rows": [)" + std::string(5000, ' ') + R"("a long text", 1.25, [true, null]]})");
    const auto small = Parse("[1]");
    // The target starts longer than any of the written texts and then takes a longer, a shorter
    // and an empty tree in turn, so old characters left at its end or a length not set would show.
    // The 5000 blanks are in the source text alone; the tree doesn't keep them.
    std::string text(20000, 'x');
    for (const TSerializerOptions options : {Compact, Indented, CompactModern}) {
        kvDON::JsonSaveString(big.get(), text, options);
        EXPECT_EQ(text, Write(big.get(), options));
        kvDON::JsonSaveString(small.get(), text, options);
        EXPECT_EQ(text, Write(small.get(), options));
        kvDON::JsonSaveString(nullptr, text, options);
        EXPECT_EQ(text, Write(nullptr, options));
    }
}

// A byte to escape is found wherever it stands in a name or a string of any
// length, also in the last bytes of a text, which the writer looks at as a
// word that overlaps the one before.
TEST(kvDON, EscapesAreFoundAtEveryPlace) {
    // The quote and the backslash have special meaning in a string, and the others are control
    // bytes; 0x1F is the last one JSON wants escaped, as 0x20 is the space. With the lengths from
    // 1 to 20 and all places in them this makes 210 texts for each byte.
    for (const char special : {'"', '\\', '\n', '\x01', '\x1F'}) {
        for (size_t length = 1; length <= 20; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = special;
                SCOPED_TRACE(testing::Message() << "byte " << int(special) << " at " << at << " of " << length);
                TDON_Object object(nullptr);
                // The same text is name and value, so one round covers the escapes of both.
                object.Add(text, text);
                const std::string written = Write(&object, Compact);
                // Raw, the byte would end the text or be refused.
                const auto read = Parse(written);
                ASSERT_NE(read, nullptr);
                const auto* pair = static_cast<const TDON_Object*>(read.get())->Items(0);
                EXPECT_EQ(pair->Name(), text);
                EXPECT_EQ(static_cast<const TDON_String*>(pair->Value())->Value(), text);
            }
        }
    }
}

// A node taken out of a document that was read stays whole after the rest of
// the document is gone, also when another thread frees it.
TEST(kvDON, ReleasedNodesOutliveTheirDocument) {
    auto root = Parse(R"({"keep": {"list": [1, "two", null, {"deep": true}]}, "drop": [3, 4]})");
    ASSERT_NE(root, nullptr);
    auto* object = static_cast<TDON_Object*>(root.get());
    std::unique_ptr<TDON_Pair> kept = object->ReleaseValue("keep");
    ASSERT_NE(kept, nullptr);
    // Frees the outer object and "drop" while kept still points to nodes read from the same text.
    root.reset();
    EXPECT_EQ(Write(kept->Value(), Compact), R"({"list":[1,"two",null,{"deep":true}]})");
    // Nodes added later come from the heap and go the same way.
    static_cast<TDON_Object*>(kept->Value())->Add("added", std::string(100, 'x'));
    // The lambda works on kept itself, by reference. The join orders that reset before the check
    // below it.
    std::thread([&kept] { kept.reset(); }).join();
    EXPECT_EQ(kept, nullptr);
    // Reading in pieces and from streams gives trees that free cleanly too.
    auto pieces = kvDON::JsonParseChunks(R"([{"a": 1}, "b"])", Strict, 3);
    std::unique_ptr<TDON_Value> first = static_cast<TDON_Array*>(pieces->Value())->ReleaseValue(
        static_cast<TDON_Array*>(pieces->Value())->Item(0));
    pieces.reset();
    EXPECT_EQ(Write(first.get(), Compact), R"({"a":1})");
}

// A read tree keeps its texts and child lists in the document's memory until
// they change: names and values set later, lists grown past the room the
// reader made and items taken out all stay whole, also once the rest of the
// document is gone.
TEST(kvDON, ReadTreesChangeLikeBuiltOnes) {
    const std::string longText(300, 'L');
    auto root = Parse(R"({"name": "a fairly long text read from the document", "list": [1, "two", [3]], "n": 5})");
    ASSERT_NE(root, nullptr);
    auto* object = static_cast<TDON_Object*>(root.get());
    TDON_Pair* first = object->Items(0);
    // The new name is cut from the old one, so the setter reads the storage it is about to replace
    // and must have the new text before it gives up the old. "name" becomes "na", and the value's
    // six characters from position 2 are "fairly".
    first->SetName(first->Name().substr(0, 2)); // a part of the old text
    auto* text = static_cast<TDON_String*>(first->Value());
    text->SetValueText(text->Value().substr(2, 6));
    auto* list = static_cast<TDON_Array*>(object->FindItem("list"));
    // The list goes from 3 to 23 items, well past what the reader laid out for it. Taking out [3]
    // later leaves 22, so "two" is still at 1 and the last long text is at 21.
    for (int i = 0; i < 20; ++i)
        list->Add(longText);
    std::unique_ptr<TDON_Value> inner = list->ReleaseValue(list->Item(2));
    ASSERT_NE(inner, nullptr);
    object->Add("added", longText);
    EXPECT_EQ(first->Name(), "na");
    EXPECT_EQ(text->Value(), "fairly");
    std::unique_ptr<TDON_Pair> kept = object->ReleaseValue("list");
    root.reset();
    EXPECT_EQ(Write(inner.get(), Compact), "[3]");
    ASSERT_EQ(static_cast<TDON_Array*>(kept->Value())->Count(), 22);
    EXPECT_EQ(kvFields::ReadAsString(static_cast<TDON_Array*>(kept->Value())->Item(1)), "two");
    EXPECT_EQ(kvFields::ReadAsString(static_cast<TDON_Array*>(kept->Value())->Item(21)), longText);

    auto again = Parse(R"({"name": "a fairly long text", "n": 5, "empty": ""})");
    ASSERT_NE(again, nullptr);
    auto* againObject = static_cast<TDON_Object*>(again.get());
    againObject->Items(0)->SetName("na");
    static_cast<TDON_String*>(againObject->Items(0)->Value())->SetValueText("fairly");
    EXPECT_EQ(Write(again.get(), Compact), R"({"na":"fairly","n":5,"empty":""})");
    // Finds the pair by the name set a moment ago, so lookup must go by the current name and not
    // by the one that was read.
    againObject->SetPair("na", longText);
    EXPECT_EQ(Write(again.get(), Compact), R"({"na":")" + longText + R"(","n":5,"empty":""})");
}

namespace {

// A string that counts its destructions.
class CountedString : public TDON_String {
public:
    // The node keeps a reference to the caller's counter, so the counter has to be declared before
    // the tree that owns the node and outlive it.
    explicit CountedString(int& Destroyed) : TDON_String(nullptr, std::string(40, 'c')), FDestroyed(Destroyed) {}
    ~CountedString() override { ++FDestroyed; }

private:
    int& FDestroyed;
};

} // namespace

// A read tree that nothing changed goes at once with its document's memory;
// once anything in it changed, freeing it still frees what it holds: nodes
// added from the heap or from another document, texts and lists that moved
// to the heap (the leak check of the sanitized build shows those), string
// types. Parts taken out stay whole.
TEST(kvDON, ChangedReadTreesFreeWhatTheyHold) {
    const std::string longText(200, 'T');
    const std::string document = R"({"name": "a fairly long text read", "list": [1, "two", [3, "three"]], "n": 5})";
    struct Case {
        const char* Name;
        // A plain function pointer, so the lambdas below can't capture anything; that is why the
        // counter and the long text come in as arguments.
        void (*Change)(TDON_Object& Root, int& Destroyed, const std::string& LongText);
        int Counted; // counted nodes the change leaves in the tree
    };
    const Case cases[] = {
        {"nothing", [](TDON_Object&, int&, const std::string&) {}, 0},
        {"a name", [](TDON_Object& Root, int&, const std::string& LongText) { Root.Items(0)->SetName(LongText); }, 0},
        {"a string",
         [](TDON_Object& Root, int&, const std::string& LongText) {
             static_cast<TDON_String*>(Root.Items(0)->Value())->SetValueText(LongText);
         },
         0},
        {"a number into a string",
         [](TDON_Object& Root, int&, const std::string&) {
             static_cast<TDON_String*>(Root.Items(0)->Value())->SetAsDouble(1234567.25);
         },
         0},
        {"a string type",
         [](TDON_Object& Root, int&, const std::string&) {
             static_cast<TDON_String*>(Root.Items(0)->Value())->SetStringType({"base64", {}});
         },
         0},
        {"a list grown",
         [](TDON_Object& Root, int&, const std::string& LongText) {
             auto* list = static_cast<TDON_Array*>(Root.FindItem("list"));
             for (int i = 0; i < 10; ++i)
                 list->Add(LongText);
         },
         0},
        {"a node added deep",
         [](TDON_Object& Root, int& Destroyed, const std::string&) {
             // Item 2 is the inner array, so the change happens two containers below the root.
             // Freeing the root must still find the added node, although nothing near the root was
             // touched.
             auto* inner = static_cast<TDON_Array*>(static_cast<TDON_Array*>(Root.FindItem("list"))->Item(2));
             inner->Add(std::make_unique<CountedString>(Destroyed));
         },
         1},
        {"a pair's value replaced",
         [](TDON_Object& Root, int& Destroyed, const std::string&) {
             Root.Items(2)->SetValueObject(std::make_unique<CountedString>(Destroyed));
         },
         1},
        {"another document's tree moved in",
         [](TDON_Object& Root, int& Destroyed, const std::string&) {
             auto other = kvDON::JsonParseValueString(R"(["x", "another document's text"])", Strict);
             // The counted node hangs in a tree that came from another text, and that whole tree
             // is then moved in. Its root has no parent, so the list may take it.
             static_cast<TDON_Array*>(other.get())->Add(std::make_unique<CountedString>(Destroyed));
             auto* list = static_cast<TDON_Array*>(Root.FindItem("list"));
             list->Add(std::move(other));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int destroyed = 0;
        auto root = Parse(document);
        ASSERT_NE(root, nullptr);
        c.Change(*static_cast<TDON_Object*>(root.get()), destroyed, longText);
        const std::string written = Write(root.get(), Compact);
        root.reset();
        EXPECT_EQ(destroyed, c.Counted);
        // The same tree again, its list taken out before the rest goes.
        auto again = Parse(document);
        auto* object = static_cast<TDON_Object*>(again.get());
        c.Change(*object, destroyed, longText);
        // The counter runs on from the first round, so the total is twice the row's number. Where
        // the counted node sits in the list it goes with list.reset(), and where it replaced the
        // value of "n" it goes with again.reset().
        std::unique_ptr<TDON_Pair> list = object->ReleaseValue("list");
        const std::string listText = Write(list->Value(), Compact);
        again.reset();
        EXPECT_EQ(Write(list->Value(), Compact), listText);
        EXPECT_NE(written.find(listText), std::string::npos);
        list.reset();
        EXPECT_EQ(destroyed, 2 * c.Counted);
    }
    // A read root put under another read tree goes with that tree.
    int destroyed = 0;
    auto host = Parse(R"({"guest": null})");
    auto guest = Parse(R"(["a text long enough for the heap"])");
    static_cast<TDON_Array*>(guest.get())->Add(std::make_unique<CountedString>(destroyed));
    // The null read from the text is replaced by the root of the other document, and the host
    // becomes its owner. One reset must then free nodes of both documents and the heap node in the
    // guest.
    static_cast<TDON_Object*>(host.get())->Items(0)->SetValueObject(std::move(guest));
    host.reset();
    EXPECT_EQ(destroyed, 1);
}

// Names and strings of any length, short ones kept within the node and long
// ones beside it, read, change (also to a part of themselves) and write back
// whole, byte 0 too.
TEST(kvDON, TextsOfAnyLengthReadAndChange) {
    // Makes a text with byte 0 in second place once it has two bytes or more; the rest runs
    // through 20 letters from the given one. Code that stopped at byte 0 would return a single
    // letter.
    const auto text = [](size_t length, char first) {
        std::string made;
        for (size_t i = 0; i < length; ++i)
            made += i == 1 ? '\0' : static_cast<char>(first + i % 20);
        return made;
    };
    for (const size_t length : {0, 1, 2, 6, 7, 8, 9, 300}) {
        SCOPED_TRACE(length);
        TDON_Object built(nullptr);
        built.Add(text(length, 'a'), text(length, 'A'));
        // Byte 0 is a control byte, so JSON text can carry it just as an escape; the read must
        // turn that back into the byte and keep the length.
        const auto read = Parse(Write(&built, Compact));
        ASSERT_NE(read, nullptr);
        TDON_Pair* pair = static_cast<TDON_Object*>(read.get())->Items(0);
        auto* string = static_cast<TDON_String*>(pair->Value());
        EXPECT_EQ(pair->Name(), text(length, 'a'));
        EXPECT_EQ(string->Value(), text(length, 'A'));
        ExpectSameTree(&built, read.get());

        // Both setters again get a part of their own text. At length 9 the name keeps its last 5
        // bytes and the string its first 6; at length 0 both stay empty.
        pair->SetName(pair->Name().substr(length / 2));
        string->SetValueText(string->Value().substr(0, length - length / 3));
        EXPECT_EQ(pair->Name(), text(length, 'a').substr(length / 2));
        EXPECT_EQ(string->Value(), text(length, 'A').substr(0, length - length / 3));
        // Runs from empty to 40 bytes on the same nodes, so a text grows past its earlier storage
        // and the later check by name uses the 40-byte one.
        for (const size_t other : {0, 5, 7, 8, 40}) {
            pair->SetName(text(other, 'k'));
            string->SetValueText(text(other, 'K'));
            EXPECT_EQ(pair->Name(), text(other, 'k'));
            EXPECT_EQ(string->Value(), text(other, 'K'));
        }
        EXPECT_EQ(kvFields::ReadAsString(Parse(Write(read.get(), Compact))->FindItem(text(40, 'k'))), text(40, 'K'));
    }
}

// A string's type belongs to its node alone: set, changed, cleared and freed
// with it, on nodes built and read alike.
TEST(kvDON, StringTypesStayWithTheirNodes) {
    // A type is a name with options for the quotes. The default one has neither and stands for an
    // ordinary double-quoted string; single has options but no name.
    const TkvJsonStringType none;
    const TkvJsonStringType sql{"sql", {jtoBackQuote}};
    const TkvJsonStringType single{"", {jtoSingleQuote}};
    auto first = std::make_unique<TDON_String>(nullptr, "one", sql);
    TDON_String second(nullptr, "two", single);
    const TDON_String plain(nullptr, "three");
    EXPECT_EQ(first->StringType(), sql);
    EXPECT_EQ(second.StringType(), single);
    EXPECT_EQ(plain.StringType(), none);
    second.SetStringType(sql);
    // The second node took the same type as the first. With the first one freed, the second must
    // still have it, so the two can't share one object owned by the first.
    first.reset();
    EXPECT_EQ(second.StringType(), sql);
    EXPECT_EQ(Write(&second, Compact), "`sql two`");
    second.SetStringType(none);
    EXPECT_EQ(second.StringType(), none);
    EXPECT_EQ(Write(&second, Compact), "\"two\"");
    // A node made where a typed one was has no type.
    for (int i = 0; i < 50; ++i) {
        auto typed = std::make_unique<TDON_String>(nullptr, "x", sql);
        typed.reset();
        EXPECT_EQ(std::make_unique<TDON_String>(nullptr, "y")->StringType(), none);
    }
    const std::string text = "['a',`sql b`,\"c\",'d']";
    auto read = Parse(text, Modern);
    ASSERT_NE(read, nullptr);
    auto* array = static_cast<TDON_Array*>(read.get());
    // Held in a variable of its own, so it can be compared after the array and the document are
    // gone.
    const TkvJsonStringType readType = static_cast<TDON_String*>(array->Item(1))->StringType();
    EXPECT_EQ(readType.Name, "sql");
    EXPECT_TRUE(readType.Options.Contains(jtoBackQuote));
    EXPECT_EQ(static_cast<TDON_String*>(array->Item(2))->StringType(), none);
    std::unique_ptr<TDON_Value> kept = array->ReleaseValue(array->Item(1));
    EXPECT_EQ(Write(read.get(), Compact), "['a',\"c\",'d']");
    read.reset();
    EXPECT_EQ(static_cast<TDON_String*>(kept.get())->StringType(), readType);
    EXPECT_EQ(Write(kept.get(), Compact), "`sql b`");
}

// A back-quoted text keeps every byte through writing and reading, byte 0 too.
TEST(kvDON, BackQuotedTextKeepsByteZero) {
    const auto root = Parse(kvtest::ReadSourceFile("tests/json/backquote_nul.json"), Modern);
    ASSERT_NE(root, nullptr);
    // The length is given because the constructor from a plain literal would stop at the zero byte
    // and make "a".
    EXPECT_EQ(static_cast<const TDON_String*>(root.get())->Value(), std::string("a\0b", 3));
    for (const TSerializerOptions options : {Compact, Indented, CompactModern}) {
        const std::string written = Write(root.get(), options);
        SCOPED_TRACE(written);
        // The byte must leave as an escape; a raw zero in the output would cut the text short for
        // readers that take it as the end.
        EXPECT_EQ(written.find('\0'), std::string::npos);
        ExpectSameTree(root.get(), Parse(written, Modern).get());
    }
    // The six bytes put a zero before a line break and another at the very end, and the type
    // allows both quote forms and several lines.
    TDON_String multi(nullptr, std::string("x\0\r\ny\0", 6), {"sql", {jtoSingleQuote, jtoBackQuote, jtoMultiLine}});
    ExpectSameTree(&multi, Parse(Write(&multi, Indented), Modern).get());
}

// Python's json module reads what we write from what it wrote the same way it
// reads its own text.
TEST(kvDON, AgreesWithPythonJson) {
    const std::string script = kvtest::SourcePath("tests/kvDON_differential.py");
    kvtest::TempDir dir;
    const std::string folder = dir.File("corpus");
    const std::string log = dir.File("python.log");
    // The last argument is the number of documents, and the count at the end must match it. A
    // failure here stops the test, as there would be nothing to read, and prints the program's own
    // output.
    ASSERT_EQ(RunProgram({"python3", script, "generate", folder, "1117", "300"}, log), 0) << ReadFile(log);
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        // The loop writes its results into the folder it is walking, and such new files may turn
        // up in the walk. The extension check passes over them.
        if (entry.path().extension() != ".json") continue;
        ++documents;
        SCOPED_TRACE(path);
        const std::string text = ReadFile(path);
        std::unique_ptr<TDON_Value> root;
        ASSERT_NO_THROW(root = Parse(text)) << text;
        // Takes off the five characters of ".json", so the written files stand beside their source
        // under the same stem for the comparison.
        const std::string stem = path.substr(0, path.size() - 5);
        const std::string compact = Write(root.get(), Compact);
        WriteFile(stem + ".compact", compact);
        WriteFile(stem + ".indented", Write(root.get(), Indented));
        // Written text reads back to the same text.
        ASSERT_EQ(Canonical(compact), compact);
        ASSERT_EQ(Canonical(Write(root.get(), CompactModern), Modern), compact);
    }
    EXPECT_EQ(documents, 300);
    // Runs after the loop, when both written forms exist for all documents. The log file is
    // emptied for this run, so what is printed belongs to the comparison.
    EXPECT_EQ(RunProgram({"python3", script, "compare", folder}, log), 0) << ReadFile(log);
}

// --- the tidy writer -----------------------------------------------------------------------

TEST(kvDON, TidyWriterIndentsByTags) {
    // OpenTag writes its line and moves the level in by one, and CloseTag moves it out again, so
    // tags have to be closed from the inside out for the indentation to fit.
    TStringStream stream;
    TkvTidyWriter writer("page", &stream);
    writer.OpenTag("div");
    writer.WriteLn("text");
    writer.OpenTagA("p", "note wide", "id=\"x\"", "");
    writer.AddTag("b", "", "bold");
    writer.AddShortTag("br");
    // An inline tag leaves its line open. CloseTag adds its second argument before the closing
    // tag, so "in" and "line" meet as <span>inline</span> on one line.
    writer.OpenInlineTag("span", "", "in");
    writer.CloseTag("span", "line");
    writer.CloseTag("p");
    writer.AddComment(" c ");
    // Write starts an indented line without ending it; the space entity and the next text join it,
    // and WriteLn ends it.
    writer.Write("a");
    writer.AddSpace();
    writer.WriteLn("b");
    writer.CloseTag("div");
    EXPECT_EQ(stream.DataString(), "<div>\r\n"
                                   "  text\r\n"
                                   "  <p class=\"note wide\" id=\"x\">\r\n"
                                   "    <b>bold</b>\r\n"
                                   "    <br>\r\n"
                                   "    <span>inline</span>\r\n"
                                   "  </p>\r\n"
                                   "  <!-- c -->\r\n"
                                   "  a&nbsp;b\r\n"
                                   "</div>\r\n");
    EXPECT_EQ(writer.Level, 0);
}

TEST(kvDON, TidyWriterCompactLinksAndLines) {
    TStringStream compact;
    TkvTidyWriter flat("flat", &compact);
    // Compact drops line breaks and indentation from the output, but the level is still counted,
    // as the checks before and after the closing tag show.
    flat.Compact = true;
    flat.OpenTag("ul");
    flat.AddTag("li", "class=\"x\"", "1");
    EXPECT_EQ(flat.Level, 1);
    flat.CloseTag("ul");
    EXPECT_EQ(compact.DataString(), "<ul><li class=\"x\">1</li></ul>");
    EXPECT_EQ(flat.Level, 0);

    TStringStream stream;
    TkvTidyWriter writer("links", &stream);
    writer.AddLinkScript("", "a.js", "", false, false);
    writer.AddLinkScript("type=\"module\"", "b.js", "sha-1", true, true);
    writer.AddLinkStyle("s.css", "", false);
    writer.AddLinkStyle("media=\"print\"", "p.css", "sha-2", true, true);
    // The text is split into lines whether they end in CRLF or LF, and each is indented under the
    // tag. The break at its end adds no empty line, while an empty style still gives one line with
    // just the indentation.
    writer.AddEmbedScript("x();\r\ny();\n", true);
    writer.AddEmbedStyle("", "");
    // A lone CR, an LF and an empty line between two breaks are all taken as line ends and come
    // out as CRLF, the last line included.
    writer.WriteLines("one\rtwo\n\nthree");
    EXPECT_EQ(stream.DataString(),
              "<script src=\"a.js\" ></script>\r\n"
              "<script src=\"b.js\"  type=\"module\" integrity=\"sha-1\" crossorigin=\"anonymous\" defer></script>\r\n"
              "<link rel=\"stylesheet\" href=\"s.css\">\r\n"
              "<link rel=\"stylesheet\" href=\"p.css\" media=\"print\" integrity=\"sha-2\" crossorigin=\"anonymous\""
              " disabled>\r\n"
              "<script defer>\r\n"
              "  x();\r\n"
              "  y();\r\n"
              "</script>\r\n"
              "<style>\r\n"
              "  \r\n"
              "</style>\r\n"
              "one\r\ntwo\r\n\r\nthree\r\n");

    TStringStream marked;
    TkvTidyWriter withMark("bom", &marked);
    withMark.WriteBOM();
    EXPECT_EQ(marked.DataString(), "\xEF\xBB\xBF");

    kvtest::TempDir dir;
    WriteFile(dir.File("part.html"), "<i>1</i>\r\n<i>2</i>\n");
    TStringStream copied;
    TkvTidyWriter reader("file", &copied);
    reader.OpenTag("body");
    // The copied lines get the current indentation, one level inside body, and a single kind of
    // line end, although the file mixes two.
    reader.ReadFromFile(dir.File("part.html"));
    EXPECT_EQ(copied.DataString(), "<body>\r\n  <i>1</i>\r\n  <i>2</i>\r\n");
    TStringStream source("raw");
    // A count of 0 copies the whole source, and the result is the number of bytes, 3 for "raw".
    EXPECT_EQ(reader.WriteStream(source, 0), 3);
}

// --- the plain reader --------------------------------------------------------------------

namespace {

// Two trees read from one text are alike down to what the writer does not
// show: which nodes have a parent (items of arrays have none, values of pairs
// their pair), exact integers, and the sign of zero. Levels past 100 are left
// to the comparison of the written texts.
void ExpectSameBuild(const TDON_Value* a, const TDON_Value* b, const TDON_Value* parentA, const TDON_Value* parentB) {
    // The cap of 100 levels keeps the recursion short on the deeply nested texts; object and pair
    // use up two of them at a time.
    CompareTrees(a, b, TreeMatch{true, parentA, parentB, 100});
}

// Reads the text whole (the plain reader, when the text is plain) and in
// one piece through the general reader, and expects the same tree under each
// option set, and the same error raised where errors are raised.
void ExpectBothReadersAgree(const std::string& text) {
    // The safe sets check what is left of a broken text, the plain sets check the exceptions. A
    // failed ASSERT leaves the function, so the option sets after it are then not tried.
    for (const TJSONParseOptions options :
         {TJSONParseOptions{jsoSafe}, TJSONParseOptions{jsoSafe, jsoModern}, Strict, Modern}) {
        SCOPED_TRACE(options.Contains(jsoModern) ? "modern" : "strict");
        std::string wholeError;
        std::string pieceError;
        std::unique_ptr<TDON_Pair> whole;
        std::unique_ptr<TDON_Pair> general;
        // The two reads are guarded apart, so a raise in the first doesn't skip the second. The
        // prefix keeps a raised message from matching one that was merely returned.
        try {
            whole = kvDON::JsonParsePairString(text, wholeError, options);
        } catch (const Exception& e) {
            wholeError = "raised " + e.Message();
        }
        try {
            // One piece as long as the text; the maximum makes it 1 for an empty text, where the
            // length would be 0.
            general = kvDON::JsonParseChunks(text, options, std::max<size_t>(text.size(), 1));
        } catch (const Exception& e) {
            pieceError = "raised " + e.Message();
        }
        // Reading in pieces keeps no error text under jsoSafe; the strict
        // runs compare the errors raised.
        if (!options.Contains(jsoSafe)) {
            ASSERT_EQ(wholeError, pieceError);
        }
        ASSERT_EQ(whole == nullptr, general == nullptr);
        if (!whole) continue;
        // The compact texts cover the full depth. The walk after them adds parents, exact integers
        // and the bits of doubles for the upper levels.
        ASSERT_EQ(Write(whole->Value(), Compact), Write(general->Value(), Compact));
        ExpectSameBuild(whole->Value(), general->Value(), whole.get(), general.get());
    }
}

} // namespace

// Plain texts are read by a reader of their own; whatever it reads, and
// every text it passes on, comes out as the general reader makes it.
TEST(kvDON, PlainTextsReadAsTheGeneralReaderReadsThem) {
    // The list mixes texts that are plain JSON with near misses: bad numbers, lone surrogates,
    // broken UTF-8, modern quotes, comments and text after the root. The one with \x0C is written
    // as two literals because the digit 1 would otherwise become part of the hexadecimal escape.
    const std::string cases[] = {
        "",
        "   ",
        "42",
        " -0 ",
        "-0.0",
        "1e400",
        "-1e400",
        "1e-400",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "123456789012345678",
        "1234567890123456789",
        "0.1",
        "1.5E+3",
        "01",
        "1.",
        ".5",
        "+1",
        "1x",
        "0x1F",
        "1_",
        "TRUE",
        "False",
        "Null",
        "nothing_at_all",
        "\"\"",
        "\"caf\xC3\xA9 \xD8\xB9\xD9\x85\xD9\x8A\xD9\x84\"",
        "\"\\u00e9\\ud83d\\ude00\\/\\b\\f\\n\\r\\t\\\"\\\\\"",
        "\"\\u0000\"",
        "\"\\ud83d\"",
        "\"\\ude00\"",
        "\"\\ud83d\\u0041\"",
        "\"\\x41\"",
        "\"\\0\"",
        "\"\\'\"",
        "\"tab\there\"",
        "\"line\nbreak\"",
        "\"\xC3\"",
        "\"\xE0\x80\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xC3\xA9\xF0\x9F\x98\x80 and more than eight bytes of text\"",
        "'single'",
        "`sql SELECT 1`",
        "[]",
        "{}",
        "[1,]",
        "{\"a\":1,}",
        "[1 2]",
        "{\"a\" 1}",
        "{a: 1}",
        "{\"a\": 1, \"a\": [true, {\"b\": null}]}",
        "[1, /* c */ 2]",
        "[1] // tail",
        "[1]]",
        "[1] [2]",
        "{\"a\": {\"b\": [[], {}, [{}]]}}",
        "\b[\t1\r\n,\b2 ]\n",
        "[\x0C" "1]",
        "\xEF\xBB\xBF[1]",
        std::string(600, '[') + std::string(600, ']'),
        "[" + std::string(400, '{') + "\"a\":1" + std::string(400, '}') + "]",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        ExpectBothReadersAgree(text);
    }
    // A plain text for no holder, or for a pair that holds a value already,
    // fails as the general reader fails.
    EXPECT_THROW(kvDON::JsonParseString(static_cast<TDON_Pair*>(nullptr), "[1]", Strict), Exception);
    auto holder = kvDON::JsonParseString("[1]", Strict);
    // A pair that has a value refuses a second document and keeps the first, as the [1] below
    // shows; the refusal must come before the old value is touched.
    EXPECT_THROW(kvDON::JsonParseString(holder.get(), "[2]", Strict), Exception);
    EXPECT_EQ(Write(holder->Value(), Compact), "[1]");
}

// Every case of the published suite, and plain documents damaged at random,
// read the same through both readers.
TEST(kvDON, PlainReaderAgreesOnThePublishedSuiteAndDamagedTexts) {
    std::vector<jsonTestSuite::Case> suite;
    ASSERT_NO_THROW(suite = jsonTestSuite::ParsingCases());
    for (const auto& c : suite) {
        SCOPED_TRACE(c.Name);
        ExpectBothReadersAgree(c.Input);
    }
    const std::string seed = "{\"id\": 100001, \"name\": \"\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \\u00e9\", \"amount\": 12.3400,"
                             " \"q\": -7, \"ok\": true, \"no\": null, \"tags\": [\"a\", 1e5, [false, {}]], \"e\": 0}";
    const std::string alphabet = "{}[]:,\"\\/ \t\r\n0123456789.-+eEuxabcdtrfn\x01\x80\xC3\xA9\xD9";
    std::mt19937 random(2219);
    for (int round = 0; round < 400; ++round) {
        std::string text = seed;
        // Between none and three edits, so some rounds run the undamaged text and most stay close
        // to plain JSON, where one reader has to hand over to the other.
        Damage(text, random, alphabet, static_cast<int>(random() % 4));
        SCOPED_TRACE(text);
        ExpectBothReadersAgree(text);
    }
}

// Trees of many documents, read on several threads and freed on others in
// any order, each with nodes added from the heap, free cleanly; their arenas'
// slots are used again by the documents read after.
TEST(kvDON, TreesOfManyDocumentsFreeOnAnyThread) {
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    // Made at full size before the threads start. Each thread fills its own places, t * 50 to t *
    // 50 + 49, so the vector never moves its storage and needs no lock.
    std::vector<std::unique_ptr<TDON_Value>> roots(Threads * PerThread);
    std::vector<std::thread> readers;
    for (int t = 0; t < Threads; ++t)
        readers.emplace_back([&roots, t] {
            for (int i = 0; i < PerThread; ++i) {
                const int n = t * PerThread + i;
                auto root = kvDON::JsonParseValueString(
                    "{\"n\": " + std::to_string(n) + ", \"list\": [\"" + std::string(40, 'x') + "\", {}]}", Strict);
                static_cast<TDON_Object*>(root.get())->Add("heap", std::string(30, 'y'));
                roots[static_cast<size_t>(n)] = std::move(root);
            }
        });
    for (auto& reader : readers)
        reader.join();
    std::vector<std::unique_ptr<TDON_Pair>> lists;
    // Runs after the readers were joined, so all places are filled. It keeps the order, so
    // lists[i] belongs to the document of roots[i].
    for (auto& root : roots)
        lists.push_back(static_cast<TDON_Object*>(root.get())->ReleaseValue("list"));
    std::vector<std::thread> freers;
    for (int t = 0; t < Threads; ++t)
        freers.emplace_back([&roots, &lists, t] {
            // Steps of four: thread 1 frees 1, 5, 9 and so on, so most documents are freed by a
            // thread that didn't read them. The root goes first and its released list is written
            // after that.
            for (size_t i = static_cast<size_t>(t); i < roots.size(); i += Threads) {
                roots[i].reset();
                EXPECT_EQ(Write(lists[i]->Value(), Compact), "[\"" + std::string(40, 'x') + "\",{}]");
                lists[i].reset();
            }
        });
    for (auto& freer : freers)
        freer.join();
    // One more read and write after all those trees were freed, so memory left in a bad state has
    // a chance to show.
    EXPECT_EQ(Canonical("[1, {\"a\": true}]"), "[1,{\"a\":true}]");
}

// A tree may hold nodes of another document (moved in, that document freed
// meanwhile), big documents span many blocks, and documents are read on some
// threads while others are freed: each node goes back to its own document.
TEST(kvDON, NodesMovedBetweenDocumentsFreeWithTheirOwn) {
    constexpr int Items = 8000;
    std::string big = "[";
    for (int i = 0; i < Items; ++i)
        big += (i ? ",{\"k\":\"" : "{\"k\":\"") + std::string(20, 'v') + "\",\"n\":" + std::to_string(i) + "}";
    big += "]";
    constexpr int Threads = 4;
    std::vector<std::thread> threads;
    // The threads share the source text by reference; none of them changes it, and it outlives
    // them thanks to the joins below.
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&big] {
            for (int round = 0; round < 2; ++round) {
                auto host = Parse(big);
                auto guest = Parse(big);
                ASSERT_NE(host, nullptr);
                ASSERT_NE(guest, nullptr);
                auto* hostList = static_cast<TDON_Array*>(host.get());
                auto* guestList = static_cast<TDON_Array*>(guest.get());
                // Walks from the end because taking an item out moves the later ones down; the
                // places still to visit stay where they are. From 7999 in steps of two this moves
                // 4000 items.
                for (Int64 i = guestList->Count() - 1; i >= 0; i -= 2)
                    hostList->Add(guestList->ReleaseValue(guestList->Item(i)));
                // Half of the guest's items live on in the host here. The first one moved was the
                // last of the guest, so the host has it at place 8000 with n equal to 7999.
                guest.reset();
                ASSERT_EQ(hostList->Count(), Items + Items / 2);
                EXPECT_EQ(Write(hostList->Item(Items), Compact),
                          "{\"k\":\"" + std::string(20, 'v') + "\",\"n\":" + std::to_string(Items - 1) + "}");
            }
        });
    for (auto& thread : threads)
        thread.join();
}

// The memory of a node whose constructor raises goes back where it came from
// (the leak check of the sanitized build would show it otherwise).
namespace {

// A node of a descendant class whose constructor refuses its value.
class RefusingString : public TDON_String {
public:
    // The base part is complete, with its 40-character text, when the body raises. The language
    // then destroys that part but doesn't run the destructor of this class, so the text and the
    // node's memory both have to be given back on this way out.
    RefusingString() : TDON_String(nullptr, std::string(40, 'x')) { throw EConvertError("refused"); }
};

} // namespace

TEST(kvDON, ANodeWhoseConstructorRaisesLeavesNothingBehind) {
    EXPECT_THROW(rtl::New<RefusingString>(), EConvertError);
    // Reads and writes once more after the raise, to see that making nodes still works.
    EXPECT_EQ(Canonical("[\"after\"]"), "[\"after\"]");
}
