#include "base/commons/kvJSON.h"
#include "base/commons/tests/jsonTestSuite.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

const TJSONParseOptions Strict{};
const TJSONParseOptions Modern{jsoModern};

// Records what the parser reports. Containers and pairs get numbered nodes, so
// that a recorded line names the parent it was reported under: two runs that
// record the same lines built the same tree.
class Recorder {
public:
    struct Node : TObject {
        explicit Node(int id) : Id(id) {}
        int Id;
    };

    TkvJsonAcquireProc Proc() {
        return [this](TObject*& made, TObject* parent, std::string_view value, TkvJsonType type,
                      const TkvJsonStringType& stringType) {
            const int parentId = parent ? static_cast<Node*>(parent)->Id : 0;
            std::string line = std::to_string(parentId) + " " + KindName(type) + " " + std::string(value);
            if (!stringType.Name.empty()) line += " name=" + stringType.Name;
            if (stringType.Options.Contains(jtoSingleQuote)) line += " '";
            if (stringType.Options.Contains(jtoBackQuote)) line += " `";
            if (stringType.Options.Contains(jtoMultiLine)) line += " multi";
            Lines.push_back(line);
            if (type == aqArray || type == aqObject || type == aqPair) {
                Nodes.push_back(std::make_unique<Node>(static_cast<int>(Nodes.size()) + 1));
                made = Nodes.back().get();
            }
        };
    }

    static const char* KindName(TkvJsonType type) {
        static const char* names[] = {"comment", "string", "word", "number", "boolean", "array", "pair", "object"};
        return names[type];
    }

    std::vector<std::string> Lines;
    std::vector<std::unique_ptr<Node>> Nodes;
};

// Parses text in pieces of the given sizes (the rest in one piece) and answers
// the recorded lines followed by the error text.
std::vector<std::string> Record(std::string_view text, TJSONParseOptions options, std::vector<size_t> cuts = {}) {
    Recorder recorder;
    Recorder::Node root(0);
    TkvJSONParser parser;
    parser.Init(&root, recorder.Proc(), options + TJSONParseOptions{jsoSafe});
    size_t from = 0;
    for (const size_t cut : cuts) {
        if (cut <= from || cut >= text.size()) continue;
        parser.Parse(text.data() + from, cut - from, 0);
        from = cut;
    }
    if (from < text.size()) parser.Parse(text.data() + from, text.size() - from, 0);
    parser.Finish();
    recorder.Lines.push_back("error: " + parser.ErrorMessage);
    return recorder.Lines;
}

std::string Lint(std::string_view text, TJSONParseOptions options) {
    return kvJSON::JsonLintString(text, options + TJSONParseOptions{jsoSafe});
}

// The error raised by the first fault of the text, empty when it is valid.
std::string FirstError(std::string_view text, TJSONParseOptions options) {
    try {
        return kvJSON::JsonLintString(text, options);
    } catch (const Exception& e) {
        return e.Message();
    }
}

} // namespace

TEST(kvJSON, AcceptsAndRejectsByMode) {
    struct Case {
        const char* text;
        const char* strictError; // "" when valid; otherwise a part of the message
        const char* modernError;
    };
    const Case cases[] = {
        {"{}", "", ""},
        {"[]", "", ""},
        {" {\"a\": [1, 2.5e3, -0.5, true, null], \"b\": {\"c\": \"d\"}} ", "", ""},
        {"42", "", ""},
        {"-1.5E-3", "", ""},
        {"true", "", ""},
        {"\"x\"", "", ""},
        {"0x1F", "", ""},
        {"{a: true}", "", ""},
        {"[1,]", "Expected a Value", ""},
        {"{a:1,}", "Expected a Name", ""},
        {"1 2", "Expected a Comma `,`", "Expected a Comma `,`"},
        {"1, 2", "Expected EOF", "Expected EOF"},
        {"", "Expected a Value", "Expected a Value"},
        {"{\"a\" 1}", "Expected a Colon `:`", "Expected a Colon `:`"},
        {"{\"a\":}", "Expected a Value", "Expected a Value"},
        {"{\"a\":1", "Expected } but found EOF", "Expected } but found EOF"},
        {"[1", "Expected ] but found EOF", "Expected ] but found EOF"},
        {"\"abc", "Expected a Value", "Expected a Value"},
        {"{\"a\":1]", "Expected in Pairs", "Expected in Pairs"},
        {"[1}", "Expected in Array", "Expected in Array"},
        {"]", "Expected in Pairs", "Expected in Pairs"},
        {":", "Expected a Value", "Expected a Value"},
        {"@", "Illigal character: `@` 40", "Illigal character: `@` 40"},
        {"\x01", "Illigal character: `?` 01", "Illigal character: `?` 01"},
        {"'x'", "Illigal character: `'` 27", ""},
        {"`sql x`", "Illigal character: ``` 60", ""},
        {"/* c */ 1 // d", "Illigal character: `/` 2F", ""},
        {"1 /* open", "Illigal character: `/` 2F", ""},
        {"/x 1", "Illigal character: `/` 2F", "Expected / or * for comment, but found x"},
        {"\"a\nb\"", "End of line in string!", ""},
        {"\"a\\\nb\"", "End of line in string!", ""},
        {"[\"\\ud83d\\ude00\"]", "", ""},
        {"[\"\\ud83d\"]", "Unpaired surrogate in \\u escape", "Unpaired surrogate in \\u escape"},
        {"[\"\\ude00\"]", "Unpaired surrogate in \\u escape", "Unpaired surrogate in \\u escape"},
        {"[\"\\ud83d\\u0041\"]", "Unpaired surrogate in \\u escape", "Unpaired surrogate in \\u escape"},
        // Numbers are JSON numbers or hex forms; nothing else is read as 0.
        {"-01", "Invalid number: -01 [line: 1, column: 4]", "Invalid number: -01"},
        {"[1.0e+]", "Invalid number: 1.0e+ [line: 1, column: 7]", "Invalid number: 1.0e+"},
        {"[.2e-3]", "Invalid number: .2e-3", "Invalid number: .2e-3"},
        {"[2.]", "Invalid number: 2.", "Invalid number: 2."},
        {"[-]", "Invalid number: -", "Invalid number: -"},
        {"[1+2]", "Invalid number: 1+2", "Invalid number: 1+2"},
        {"[-1x]", "Invalid number: -1x", "Invalid number: -1x"},
        {"[+1]", "Invalid number: +1", "Invalid number: +1"},
        {"[1e]", "Invalid number: 1e", "Invalid number: 1e"},
        {"[0x]", "Invalid number: 0x", "Invalid number: 0x"},
        {"[-0x1]", "Invalid number: -0x1", "Invalid number: -0x1"},
        {"[1Fh]", "Invalid number: 1Fh", "Invalid number: 1Fh"},
        {"[0x1FFFFFFFFFFFFFFFF]", "Hexadecimal number wider than 64 bits: 0x1FFFFFFFFFFFFFFFF",
         "Hexadecimal number wider than 64 bits"},
        {"[0x0000FFFFFFFFFFFFFFFF]", "", ""},
        {"[1e400]", "Number out of range: 1e400 [line: 1, column: 7]", "Number out of range: 1e400"},
        {"[-1.5E+308999]", "Number out of range: -1.5E+308999", "Number out of range"},
        {"[123e-10000000, 0.0000e99999, 4.9e-324, -0, 0e1, 1E+2]", "", ""},
        // Escapes: the JSON ones, \x with two hex digits and \0; the quotes of
        // relaxed strings in relaxed text only.
        {R"(["\uqqqq"])", "\\u escape needs 4 hex digits [line: 1, column: 5]", "\\u escape needs 4 hex digits"},
        {R"(["\u00A"])", "\\u escape needs 4 hex digits [line: 1, column: 8]", "\\u escape needs 4 hex digits"},
        {R"(["\u41z"])", "\\u escape needs 4 hex digits", "\\u escape needs 4 hex digits"},
        {R"(["\x4"])", "\\x escape needs 2 hex digits", "\\x escape needs 2 hex digits"},
        {R"(["\a"])", "Invalid escape: \\a 61 [line: 1, column: 4]", "Invalid escape: \\a 61"},
        {R"(["\q"])", "Invalid escape: \\q 71", "Invalid escape: \\q 71"},
        {R"(["\'"])", "Invalid escape: \\' 27", ""},
        {R"(["\x41\0\/"])", "", ""},
        {"[\"a\tb\"]", "Control character in string: 09 [line: 1, column: 4]", ""},
        {"[\"a\x01\"]", "Control character in string: 01", ""},
        {"[\"a\x1F\"]", "Control character in string: 1F", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string strict = FirstError(c.text, Strict);
        const std::string modern = FirstError(c.text, Modern);
        if (*c.strictError)
            EXPECT_NE(strict.find(c.strictError), std::string::npos) << strict;
        else
            EXPECT_EQ(strict, "");
        if (*c.modernError)
            EXPECT_NE(modern.find(c.modernError), std::string::npos) << modern;
        else
            EXPECT_EQ(modern, "");
    }
}

TEST(kvJSON, ErrorsCarryLineAndColumn) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1\n@", "JSON: Illigal character: `@` 40 [line: 2, column: 1]"},
        {"1\r\n  @", "JSON: Illigal character: `@` 40 [line: 2, column: 3]"},
        {"1\r\r@", "JSON: Illigal character: `@` 40 [line: 3, column: 1]"},
        {"{", "JSON: Expected a Name [line: 1, column: 2]"},
        {"[1,\n 2,\n", "JSON: Expected a Value [line: 3, column: 1]"},
        {"{\"a\":\"x\ny\"}", "JSON: End of line in string! [line: 1, column: 8]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirstError(c.text, Strict), c.error);
    }
}

TEST(kvJSON, RaisesWithoutSafeAndKeepsLastErrorWithIt) {
    try {
        (void)kvJSON::JsonLintString("[1,\n x y]", Strict);
        FAIL() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "JSON: Expected a Comma `,` [line: 2, column: 4]");
    }
    // Under jsoSafe reading goes on and the last error is kept: the number 2
    // is refused where it starts and again where it ends.
    EXPECT_EQ(Lint("[@, 1 2]", Strict), "JSON: Expected a Comma `,` [line: 1, column: 8]");

    TkvJSONParser parser;
    parser.Init(nullptr, nullptr, Strict);
    EXPECT_THROW(parser.Parse("1"), Exception);
    EXPECT_EQ(parser.ErrorMessage, "JSON: JSON Parser: Acquire is nil [line: 1, column: 1]");
}

TEST(kvJSON, ErrorsOfTheBuilderPassOrAreKept) {
    const auto failing = [](TObject*&, TObject*, std::string_view value, TkvJsonType, const TkvJsonStringType&) {
        if (value == "bad") throw EConvertError("cannot take bad");
    };
    TkvJSONParser parser;
    parser.Init(nullptr, failing, Strict);
    try {
        parser.Parse("[1, bad]");
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "cannot take bad");
    }
    // Under jsoSafe the error is kept and reading ends there, whatever the
    // pieces the rest comes in.
    std::vector<std::string> seen;
    const auto recording = [&](TObject*& made, TObject* parent, std::string_view value, TkvJsonType type,
                               const TkvJsonStringType& stringType) {
        seen.emplace_back(value);
        failing(made, parent, value, type, stringType);
    };
    parser.Init(nullptr, recording, TJSONParseOptions{jsoSafe});
    parser.Parse("[1, bad, ");
    parser.Parse("2]");
    parser.Finish();
    EXPECT_EQ(parser.ErrorMessage, "JSON: cannot take bad [line: 1, column: 8]");
    EXPECT_EQ(seen, (std::vector<std::string>{"", "1", "bad"}));
}

TEST(kvJSON, ReportsValuesUnderTheirParents) {
    EXPECT_EQ(Record("{\"a\": [1, \"x\", true], b: {}}", Strict),
              (std::vector<std::string>{"0 object ", "1 pair a", "2 array ", "3 number 1", "3 string x", "3 word true",
                                        "1 pair b", "4 object ", "error: "}));
}

TEST(kvJSON, TopLevelScalarAtTheEndOfInput) {
    EXPECT_EQ(Record("42", Strict), (std::vector<std::string>{"0 number 42", "error: "}));
    EXPECT_EQ(Record("-0.5e-3", Strict), (std::vector<std::string>{"0 number -0.5e-3", "error: "}));
    EXPECT_EQ(Record("null", Strict), (std::vector<std::string>{"0 word null", "error: "}));
    EXPECT_EQ(Record("\"s\"", Strict), (std::vector<std::string>{"0 string s", "error: "}));
    EXPECT_EQ(Lint("4", Strict), "");
    EXPECT_EQ(kvJSON::JsonLintString("4", Strict), "");
}

TEST(kvJSON, EscapesInStrings) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {R"(["\u00e9"])", "\xC3\xA9"},
        {R"(["\x41"])", "A"},
        {R"(["a\"b\\c\/d"])", "a\"b\\c/d"},
        {R"(["\n\r\t\b\f"])", "\n\r\t\b\f"},
        {R"(["\u0041BC"])", "ABC"},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
        {R"(["\uD834\uDD1E!"])", "\xF0\x9D\x84\x9E!"},
        {"[\"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\"]", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
        {"[\"a\xFF"
         "b\"]",
         "a\xEF\xBF\xBD"
         "b"}, // ill-formed UTF-8 reads as U+FFFD
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Record(c.text, Strict),
                  (std::vector<std::string>{"0 array ", std::string("1 string ") + c.value, "error: "}));
    }
    // Under jsoSafe an escape that is refused still gives what it did.
    EXPECT_EQ(Record(R"(["\q\u41z\uz"])", Strict)[1], "1 string qAzz");
    // Under jsoSafe a lone surrogate half reads as U+FFFD.
    EXPECT_EQ(Record(R"(["\ud83dx"])", Strict)[1], "1 string \xEF\xBF\xBDx");
}

TEST(kvJSON, ModernStringsAndLineBreaks) {
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"'it'", "0 string it '"},
        {"'say \"x\"'", "0 string say \"x\" '"},
        {"`sql SELECT 1`", "0 string SELECT 1 name=sql ' `"},
        {"` text`", "0 string text ' `"},
        {"`sql\r\nSELECT\r\nFROM`", "0 string SELECT\r\nFROM name=sql ' ` multi"},
        {"`sql\nA\nB`", "0 string A\nB name=sql ' ` multi"},
        {"`sql\r\nA`", "0 string A name=sql ' `"},
        {"\"a\r\nb\"", "0 string ab"},
        {"\"a\nb\rc\"", "0 string abc"},
        {"\"a\\\r\nb\"", "0 string ab"},
        {"\"a\\\nb\"", "0 string ab"},
        {"`t a\\\r\nb`", "0 string ab name=t ' `"},
        {"'a\\'b'", "0 string a'b '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Record(c.text, Modern), (std::vector<std::string>{c.line, "error: "}));
    }
    // Lines inside strings are counted.
    EXPECT_EQ(Lint("[`t a\r\nb`,\n@]", Modern), "JSON: Illigal character: `@` 40 [line: 3, column: 1]");
}

TEST(kvJSON, CommentsAreSkipped) {
    EXPECT_EQ(Record("// head\r\n{/* a */a: /* 1 */ 1, // tail\n b: 2,}", Modern),
              (std::vector<std::string>{"0 object ", "1 pair a", "2 number 1", "1 pair b", "3 number 2", "error: "}));
    EXPECT_EQ(Lint("{}\n/* still open", Modern), "");
    // The star of the opener also closes: "/*/" is a whole comment.
    EXPECT_EQ(Record("[/*/ 1]", Modern), (std::vector<std::string>{"0 array ", "1 number 1", "error: "}));
}

TEST(kvJSON, PiecesGiveTheSameTreeAsTheWhole) {
    struct Case {
        const char* text;
        TJSONParseOptions options;
    };
    const Case cases[] = {
        {"{\"name\": \"caf\xC3\xA9 \\u00e9\\ud83d\\ude00\\x41\", \"list\": [12.5e-3, -7, 0x1F, true, null],\r\n"
         " \"nested\": {\"a\": {}, \"b\": [[]]}, word: \"tab\\tquote\\\"\"}",
         Strict},
        {"// lead\r\n{'single': 'x\\'y', `sql\r\nSELECT *\r\nFROM t`: 1, \"br\\\r\nk\": \"a\r\nb\",\n"
         " /* block */ list: [1, 2,], end: `t last`,}",
         Modern},
        {"12345", Strict},
        {"[\"\\ud83d\" , 1 2 @]", Strict}, // errors land at the same places
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string_view text = c.text;
        const auto whole = Record(text, c.options);
        for (size_t cut = 1; cut < text.size(); ++cut) {
            SCOPED_TRACE(cut);
            ASSERT_EQ(Record(text, c.options, {cut}), whole);
        }
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < text.size(); ++cut)
            everyByte.push_back(cut);
        EXPECT_EQ(Record(text, c.options, everyByte), whole);
        EXPECT_EQ(kvJSON::JsonLintChunks(text, c.options + TJSONParseOptions{jsoSafe}, 3),
                  whole.back().substr(std::string("error: ").size()));
    }
}

TEST(kvJSON, DeepNestingGrowsTheStack) {
    const std::string text = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(kvJSON::JsonLintString(text, Strict), "");
    EXPECT_NE(Lint(text.substr(1), Strict).find("Expected EOF"), std::string::npos);
}

namespace {

struct AllowedCase {
    const char* name;
    const char* reason;
};

bool IsListed(const std::string& name, std::initializer_list<AllowedCase> list) {
    for (const AllowedCase& allowed : list)
        if (name == allowed.name) return true;
    return false;
}

bool HasPosition(const std::string& error) {
    return error.find(" [line: ") != std::string::npos && error.find(", column: ") != std::string::npos;
}

} // namespace

// The published suite's parsing cases, read in strict mode: every y_ case is
// taken, every n_ case refused with its position unless listed below, and no
// i_ case ends otherwise than with a result or an error of ours.
TEST(kvJSON, PublishedSuiteParsingCases) {
    // Refused by strict JSON, taken here by design: bare words stand for
    // names and values (true, false, null and any other word), hex numbers
    // are 0x and hex digits, and \x escapes read two hex digits.
    const std::initializer_list<AllowedCase> extensions = {
        {"n_incomplete_false.json", "bare word fals"},
        {"n_incomplete_null.json", "bare word nul"},
        {"n_incomplete_true.json", "bare word tru"},
        {"n_number_Inf.json", "bare word Inf"},
        {"n_number_NaN.json", "bare word NaN"},
        {"n_number_infinity.json", "bare word Infinity"},
        {"n_object_bad_value.json", "bare word truth"},
        {"n_object_repeated_null_null.json", "bare word null as a name"},
        {"n_object_unquoted_key.json", "bare word a as a name"},
        {"n_string_single_string_no_double_quotes.json", "bare word abc"},
        {"n_structure_capitalized_True.json", "bare word True"},
        {"n_number_hex_1_digit.json", "hex number 0x1"},
        {"n_number_hex_2_digits.json", "hex number 0x42"},
        {"n_string_escape_x.json", "escape \\x00"},
    };
    // The package holds the suite's raw bytes that were not UTF-8 as U+FFFD,
    // so those cases lose what they were written for; each of them is still
    // refused, for a byte outside a string or an escape around it. The tests
    // above cover ill-formed UTF-8.
    std::vector<jsonTestSuite::Case> cases;
    ASSERT_NO_THROW(cases = jsonTestSuite::ParsingCases());
    ASSERT_GT(cases.size(), 300u);
    size_t seen[3] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        try {
            error = kvJSON::JsonLintString(c.Input, Strict);
        } catch (const Exception& e) {
            error = e.Message();
            if (error.empty()) error = "(empty message)";
        }
        switch (c.Kind()) {
        case 'y':
            ++seen[0];
            EXPECT_EQ(error, "");
            EXPECT_EQ(FirstError(c.Input, Modern), "");
            break;
        case 'n':
            ++seen[1];
            if (IsListed(c.Name, extensions)) {
                EXPECT_EQ(error, "") << "listed as taken";
            } else {
                EXPECT_TRUE(HasPosition(error)) << "taken or refused without position: \"" << error << "\"";
            }
            break;
        case 'i':
            ++seen[2];
            (void)FirstError(c.Input, Modern);
            break;
        default:
            ADD_FAILURE() << "unknown kind of case";
        }
        // Reading on after errors never fails otherwise.
        (void)Lint(c.Input, Strict);
        (void)Lint(c.Input, Modern);
    }
    EXPECT_EQ(seen[0], 95u);
    EXPECT_EQ(seen[1], 188u);
    EXPECT_EQ(seen[2], 35u);
}

// A reader that keeps number texts may take numbers past a double's range;
// their form is checked all the same.
TEST(kvJSON, RangeCheckOfNumbersCanBeLeftOut) {
    std::vector<std::string> seen;
    const auto recording = [&](TObject*& made, TObject*, std::string_view value, TkvJsonType, const TkvJsonStringType&) {
        made = nullptr;
        seen.emplace_back(value);
    };
    TkvJSONParser parser;
    parser.Init(nullptr, recording, TJSONParseOptions{jsoSafe});
    EXPECT_TRUE(parser.CheckNumberRange);
    parser.CheckNumberRange = false;
    parser.Parse("[1e400, -2E+99999, 1e]");
    parser.Finish();
    EXPECT_EQ(seen, (std::vector<std::string>{"", "1e400", "-2E+99999"}));
    EXPECT_EQ(parser.ErrorMessage, "JSON: Invalid number: 1e [line: 1, column: 22]");
}

// Decimals without an exponent: a whole part of up to 309 digits is within a
// double, one more is out of range, with or without a sign and a fraction;
// leading zeros and a bare point are refused at any length.
TEST(kvJSON, LongWholePartsAtTheEdgeOfTheDoubles) {
    const auto digits = [](size_t count) { return "1" + std::string(count - 1, '0'); };
    struct Case {
        std::string number;
        std::string fault; // empty when taken
    };
    const Case cases[] = {
        {digits(300), ""},
        {"-" + digits(300), ""},
        {digits(301) + ".25", ""},
        {digits(309), ""},
        {"-" + digits(309) + ".5", ""},
        {digits(310), "Number out of range: " + digits(310)},
        {"-" + digits(310) + ".5", "Number out of range: -" + digits(310) + ".5"},
        {"0" + digits(300), "Invalid number: 0" + digits(300)},
        {"-0" + digits(2), "Invalid number: -0" + digits(2)},
        {digits(300) + ".", "Invalid number: " + digits(300) + "."},
        {"-", "Invalid number: -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.substr(0, 12) + " of " + std::to_string(c.number.size()));
        EXPECT_EQ(kvJSON::NumberTextFault(c.number), c.fault);
        const std::string text = "[" + c.number + "]";
        const std::string expected =
            c.fault.empty() ? "" : "JSON: " + c.fault + " [line: 1, column: " + std::to_string(text.size()) + "]";
        EXPECT_EQ(Lint(text, Strict), expected);
        const auto recorded = Record(text, Strict, {text.size() / 2});
        EXPECT_EQ(recorded.back(), "error: " + expected);
        if (c.fault.empty()) EXPECT_EQ(recorded[1], "1 number " + c.number);
    }
}
