/*
 * Runs a recording parser over single lines, memory blocks and files, and compares the pieces it
 * cuts. A test registers the items of a layout, then the parser cuts a line into them and calls
 * HandleChops, which copies the pieces into a row. Process puts DoBeginChops before the lines and
 * DoEndChops after them, and the recording kind can refuse the first and logs the second. Message
 * boxes go to a recording boxer that the fixture sets before each test.
 */
#include "framework/engines/prmEngines.h"

#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmUtils.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace {

// A kind that keeps the pieces of every line; "skip" lines are reported and
// a "boom" line raises.
class TRecordingParser : public TprmCustomParser {
public:
    std::string ClassName() const override { return "TRecordingParser"; }
    // Both statics are made on the first call and live on. The registrar keeps to the table's
    // address, so the table has to come first and be static as well.
    static const TPropTable& OwnTable() {
        static const TPropTable table{"TRecordingParser", &TprmCustomParser::Table, {}, {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    // Calling OwnTable here makes sure the table is registered by the time an object of the class
    // exists.
    TRecordingParser() { OwnTable(); }

    bool Begin = true;
    std::vector<std::vector<std::string>> Rows;
    std::vector<bool> Ends;
    std::string Layout; // what DoLoad reads

protected:
    bool DoBeginChops() override { return Begin; }
    void DoEndChops(bool vCompleted) override { Ends.push_back(vCompleted); }
    // The number under which CreateParser finds this kind.
    Integer DoGetClassing() const override { return 7; }
    void DoInitFields() override { RegisterField("Code", "Code", 1, 0); }
    // Ignores the name it is given and reads Layout, which takes the place of a stored layout.
    void DoLoad(const std::string&) override { SetAsString(Layout); }
    // The items already hold the pieces of vStr here. The next line reuses the same items, so
    // their values are copied out at once. A "boom" or "skip" line leaves before any row is added.
    void HandleChops(const std::string& vStr) override {
        if (vStr == "boom") throw std::runtime_error("cannot import");
        if (vStr.starts_with("skip")) {
            LogSkipLine(vStr);
            return;
        }
        std::vector<std::string> row;
        for (Integer i = 0; i < Count(); ++i)
            row.push_back(Items(i)->Value());
        Rows.push_back(row);
    }
};

class prmEnginesParsers : public ::testing::Test {
protected:
    void SetUp() override {
        prmClasses::MsgBox()->SetMsgBoxer(Boxes);
        Parser = rtl::New<TRecordingParser>();
    }
    // The parser goes first, while the engines and the message box it reports through still exist.
    void TearDown() override {
        Parser.reset();
        prmEngines::Finalize();
        prmClasses::FinalizeMsgBox();
    }
    // A delimited layout of Count pieces over ",".
    void Delimited(int Count) {
        Parser->SetDelimiter(u',');
        for (int i = 0; i < Count; ++i)
            Parser->RegisterItem("P" + std::to_string(i));
    }
    std::string WriteFile(const std::string& Name, const std::string& Bytes) {
        const std::string path = Dir.File(Name);
        std::ofstream(path, std::ios::binary) << Bytes;
        return path;
    }
    using TRows = std::vector<std::vector<std::string>>;

    kvtest::TempDir Dir;
    std::shared_ptr<prmtest::TRecordingBoxer> Boxes = std::make_shared<prmtest::TRecordingBoxer>();
    std::unique_ptr<TRecordingParser> Parser;
};

// A width above 0 takes that many UTF-16 units and consumes no delimiter after them; width 0 takes
// everything up to the delimiter. An item's own delimiter of 0 means the parser's. So
// "ABC12345x,y" with widths 3, 5 and 0 gives "ABC", "12345" and "x", and the "y" is dropped. A
// line that ends early leaves the remaining pieces empty.
TEST_F(prmEnginesParsers, PiecesAreCutByWidthAndDelimiter) {
    struct TCase {
        const char* Line;
        std::vector<Integer> Widths;
        std::vector<uint16_t> OwnDelimiters;
        std::vector<std::string> Pieces;
    } cases[] = {
        {"ABC12345x,y", {3, 5, 0}, {0, 0, 0}, {"ABC", "12345", "x"}},
        {"a,b", {0, 0, 0}, {0, 0, 0}, {"a", "b", ""}},
        {"a;b,c", {0, 0}, {u';', 0}, {"a", "b"}},
        {"AB", {3, 2}, {0, 0}, {"AB", ""}},
        {"ab\"c,d\",e", {0, 0}, {0, 0}, {"ab\"c", "d\""}}, // quotes do not protect
        {"\u20AC\u20AC\u20AC12,\u0627\u0628", {3, 0, 0}, {0, 0, 0}, {"\u20AC\u20AC\u20AC", "12", "\u0627\u0628"}},
        {"\U0001F600x,y", {2, 0}, {0, 0}, {"\U0001F600", "x"}}, // a pair of code units
        {"", {0, 2}, {0, 0}, {"", ""}},
        {"\u0645\u0627,\u0628,c", {0, 0}, {0, 0}, {"\u0645\u0627", "\u0628"}}, // cut as bytes
        {"\u0645\u060C\u0628,c", {0, 0}, {0x060C, 0}, {"\u0645", "\u0628"}},   // an Arabic comma

    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        Parser->Clear();
        Parser->SetDelimiter(u',');
        for (size_t i = 0; i < c.Widths.size(); ++i) {
            TprmParserItem* item = Parser->RegisterItem("P" + std::to_string(i));
            item->SetWidth(c.Widths[i]);
            item->SetDelimiter(c.OwnDelimiters[i]);
        }
        Parser->Rows.clear();
        // Chop handles one line on its own, so exactly one row is expected.
        Parser->Chop(c.Line);
        ASSERT_EQ(Parser->Rows.size(), 1u);
        EXPECT_EQ(Parser->Rows[0], c.Pieces);
    }
}

// A piece holds digits without a point, and the decimal count places it: "12345" with 2 decimals
// is 123.45, which is 1234500 in Currency's ten-thousandths. As an integer -12.34 gives -12, not
// -13.
TEST_F(prmEnginesParsers, TypedPieces) {
    struct TCase {
        const char* Value;
        Integer Decimals;
        Currency Amount;
        Integer Int;
    } cases[] = {
        {"12345", 2, Currency::FromRaw(1234500), 123},
        {"-1234", 2, Currency::FromRaw(-123400), -12},
        {"  77 \t", 0, Currency(77), 77},
        {"1", 5, Currency::FromRaw(0), 0},  // 0.00001 to four decimals
        {"25", 5, Currency::FromRaw(2), 0}, // 0.00025: ties to even
        {"35", 5, Currency::FromRaw(4), 0}, // 0.00035
        {"-25", 5, Currency::FromRaw(-2), 0},
        {"abc", 0, Currency(), 0},
    };
    TprmParserItem* item = Parser->RegisterItem("Amount");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        item->SetValue(c.Value);
        item->SetDecimalCount(c.Decimals);
        EXPECT_EQ(item->AsCurrency(), c.Amount);
        EXPECT_EQ(item->AsInteger(), c.Int);
    }
    // Blanks and control characters are stripped at both ends. Items are found without regard to
    // case, and a missing name reads as an empty text or 0.
    item->SetValue(" \x01 text \r");
    EXPECT_EQ(Parser->AsString("amount"), "text");
    EXPECT_EQ(Parser->AsString("missing"), "");
    EXPECT_EQ(Parser->AsInteger("missing"), 0);
    item->SetValue("y");
    EXPECT_TRUE(Parser->AsBoolean("Amount"));
}

// The lines are h1, h2, an empty one and d1. Skipping two leaves the empty line, which gives no
// row, and d1. If CR and LF counted as two breaks, h2 would still come through as a row.
TEST_F(prmEnginesParsers, SkipLinesCountLinesNotBreaks) {
    Delimited(1);
    Parser->SetSkipLines(2);
    const std::string data = "h1\r\nh2\r\n\r\nd1";
    // 65001 is the code page number of UTF-8.
    Parser->Process(data.data(), static_cast<Int64>(data.size()), 65001);
    EXPECT_EQ(Parser->Rows, (TRows{{"d1"}}));
    EXPECT_EQ(Parser->Ends, std::vector<bool>{true});
}

TEST_F(prmEnginesParsers, FilesChooseTheirCodePage) {
    // Breaks must be sought in whole units: in big-endian order U+0D0A is stored as the bytes 0D
    // 0A, and a search by bytes would cut the first line in two.
    const std::string pair = "\u010A\u0D0A,x"; // units whose bytes are LF, CR LF
    const TBytes le = rtl::Utf8ToUtf16LEBytes(pair + "\r\nsecond");
    const TBytes be = rtl::Utf8ToUtf16BEBytes(pair + "\nsecond\n");
    // Without a mark the zero bytes decide: one still means UTF-8, and does not show in the piece
    // "c", while two mean UTF-16LE. Texts with zeros inside are built with an explicit length, as
    // a plain literal would end at the first zero.
    struct TCase {
        const char* Name;
        std::string Bytes;
        TRows Rows;
    } cases[] = {
        {"utf-8 with a mark",
         "\xEF\xBB\xBF"
         "a,b\nc",
         {{"a", "b"}, {"c", ""}}},
        {"one zero byte is utf-8", std::string("a,b\n", 4) + std::string(1, '\0') + "c", {{"a", "b"}, {"c", ""}}},
        {"two zero bytes are utf-16le", std::string("a\0,\0b\0", 6), {{"a", "b"}}},
        {"utf-16le with a mark",
         "\xFF\xFE" + std::string(le.begin(), le.end()),
         {{"\u010A\u0D0A", "x"}, {"second", ""}}},
        {"utf-16be with a mark",
         "\xFE\xFF" + std::string(be.begin(), be.end()),
         {{"\u010A\u0D0A", "x"}, {"second", ""}}},
    };
    Delimited(2);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Parser->Rows.clear();
        // The name is the same in each round, so the file is unlinked at the end: an ordinary user
        // could not open the read-only one for writing again.
        const std::string path = WriteFile("in.txt", c.Bytes);
        ASSERT_EQ(::chmod(path.c_str(), 0400), 0); // read through a read-only mapping
        EXPECT_TRUE(Parser->Process(path));
        EXPECT_EQ(Parser->Rows, c.Rows);
        ::unlink(path.c_str());
    }
}

// A missing file and a folder give false. An empty file counts as processed, yet there is no run,
// so not even DoEndChops is called.
TEST_F(prmEnginesParsers, MissingAndEmptyFilesRunNothing) {
    Delimited(1);
    EXPECT_FALSE(Parser->Process(Dir.File("none.txt")));
    EXPECT_FALSE(Parser->Process(Dir.Path().string())); // a folder
    EXPECT_TRUE(Parser->Process(WriteFile("empty.txt", "")));
    EXPECT_TRUE(Parser->Ends.empty());
}

// DoEndChops belongs to a run that has begun: after a refusal there are neither rows nor an end
// call.
TEST_F(prmEnginesParsers, NothingRunsUnlessTheKindBegins) {
    Delimited(1);
    Parser->Begin = false;
    const std::string data = "a\nb";
    Parser->Process(data.data(), static_cast<Int64>(data.size()), 65001);
    EXPECT_TRUE(Parser->Rows.empty());
    EXPECT_TRUE(Parser->Ends.empty());
}

// Skipped lines are gathered during the run and shown together at its end, so two of them cost one
// box. The run goes on after each, as row "b" shows.
TEST_F(prmEnginesParsers, SkippedLinesReachTheClipboardAndOneBox) {
    Delimited(1);
    const std::string data = "a\nskip 1\nb\nskip 2\n";
    Parser->Process(data.data(), static_cast<Int64>(data.size()), 65001);
    EXPECT_EQ(Parser->Rows, (TRows{{"a"}, {"b"}}));
    ASSERT_EQ(Boxes->Shown.size(), 1u);
    EXPECT_EQ(Boxes->Shown[0].Kind, msgkError);
    EXPECT_NE(Boxes->Shown[0].Msg.find("skip 1"), std::string::npos);
    EXPECT_NE(Boxes->Shown[0].Msg.find("skip 2"), std::string::npos);
    EXPECT_EQ(prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT), Parser->Skips().Text());
}

// The caller gets the exception in its own type, but DoEndChops(false) has been called by then.
// The line after "boom" is not handled.
TEST_F(prmEnginesParsers, AKindsExceptionEndsTheRunIncomplete) {
    Delimited(1);
    const std::string data = "a\nskip\nboom\nnever";
    EXPECT_THROW(Parser->Process(data.data(), static_cast<Int64>(data.size()), 65001), std::runtime_error);
    EXPECT_EQ(Parser->Rows, (TRows{{"a"}}));
    EXPECT_EQ(Parser->Ends, std::vector<bool>{false});
    EXPECT_EQ(Boxes->Shown.size(), 1u); // the skipped line is still reported
}

TEST_F(prmEnginesParsers, KindsAreMadeByNumberAndLayoutsKeptAsText) {
    EXPECT_EQ(prmEngines::ParserClasses()->CreateParser(7), nullptr);
    prmEngines::RegisterParsers({TprmParserClass::Of<TRecordingParser>()});
    std::unique_ptr<TprmCustomParser> made = prmEngines::ParserClasses()->CreateParser(7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "TRecordingParser");
    // The field list has an "empty" entry with ID -1 besides the "Code" that DoInitFields
    // registers.
    EXPECT_EQ(made->Fields().Find("empty")->ID(), -1);
    EXPECT_EQ(prmEngines::ParserClasses()->CreateParser(8), nullptr);

    Parser->SetDelimiter(u';');
    Parser->SetSkipLines(1);
    Parser->RegisterItem("Code")->SetWidth(4);
    Parser->RegisterItem("Name")->SetDecimalCount(2);
    // The downcast holds because the class name was checked above.
    auto* reader = static_cast<TRecordingParser*>(made.get());
    reader->Layout = Parser->GetAsString();
    // An empty name reads no layout: the count stays 0 although Layout is already filled.
    reader->Load("");
    EXPECT_EQ(reader->Count(), 0);
    reader->Load("Materials");
    EXPECT_EQ(reader->Delimiter(), u';');
    EXPECT_EQ(reader->SkipLines(), 1);
    ASSERT_EQ(reader->Count(), 2);
    EXPECT_EQ(reader->Items(0)->Width(), 4);
    EXPECT_EQ(reader->Items(1)->DecimalCount(), 2);
    // Loading ties an item to the field of the same name. "Name" has no such field, so its pointer
    // is null.
    EXPECT_EQ(reader->Items(0)->Field(), reader->Fields().Find("Code"));
    EXPECT_EQ(reader->Items(1)->Field(), nullptr);
}

} // namespace
