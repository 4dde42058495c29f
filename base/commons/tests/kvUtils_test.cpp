/*
 * Checks the text, byte, look-up, tokenizer, variable and escaping helpers of kvUtils by comparing
 * their results with literal expected values. Most tests walk a local table of cases and call one
 * function per row, with SCOPED_TRACE naming the row when a check fails. The callback tokenizers
 * are observed through lambdas that record what they are handed, and the errors through try blocks
 * that compare the message. Two tests touch state that outlives them: the code page test changes
 * SystemAnsiCodePage and puts it back, and the environment test sets variables of the process and
 * depends on the order of its steps.
 */
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace kvUtils;

namespace {

const TCharSet Comma(",");
const TCharSet Blanks(" ");
// With both characters in the set, a run is closed by the same quote that opened it; the other one
// inside is plain text, as in the "it's, ok" row.
const TCharSet BothQuotes("\"'");

// Collects what a tokenizer reports.
struct TCollector {
    std::vector<std::string> Items;
    std::vector<int32_t> Indexes;
    // The returned lambda holds a pointer to this collector, so the collector must outlive the
    // tokenizer call. It leaves the bool argument alone, which lets the tokenizer run to the end
    // of the content.
    TStrToStringsCallbackProc Proc() {
        return [this](TObject*, int32_t Index, std::string_view S, bool&) {
            // Copies the characters, because a string_view does not own them and the items are
            // compared after the tokenizer has returned.
            Items.emplace_back(S);
            Indexes.push_back(Index);
        };
    }
};

// Turns a list into a vector so that a single EXPECT_EQ compares the count, the order and the text
// of the lines.
std::vector<std::string> LinesOf(const TStrings& strings) {
    return strings.ToStringArray();
}

} // namespace

// --- quoting and enclosing ----------------------------------------------------

TEST(kvUtils, QuoteStr) {
    struct Case {
        // The same quote goes on both sides, so "[" gives "[abc[" and not "[abc]". A text that
        // already starts with a single or double quote keeps that one and gets just the missing
        // end.
        std::string S, Quote, Expected;
    } cases[] = {
        {"", "'", "''"},
        {"", "\"", "\"\""},
        {"abc", "'", "'abc'"},
        {"abc", "[", "[abc["},
        {"\"abc", "'", "\"abc\""}, // a double quote in front wins over Quote
        {"\"abc\"", "'", "\"abc\""},
        {"'abc", "\"", "'abc'"},
        {"'abc'", "\"", "'abc'"},
        {"\"", "'", "\"\""}, // a lone quote still ends up quoted
        {"ä", "«", "«ä«"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.S + " with " + c.Quote);
        EXPECT_EQ(QuoteStr(c.S, c.Quote), c.Expected);
    }
}

TEST(kvUtils, DequoteStr) {
    struct Case {
        // An empty Quote, or one holding a NUL character, stands for the standard single and
        // double quotes. The opening quote decides: without it nothing is removed ("x'" stays),
        // and the end is cut only if it is the same quote, so 'x" becomes x". The NUL rows need
        // the std::string constructor with a length, since a plain literal would end at the NUL.
        std::string S, Quote, Expected;
    } cases[] = {
        {"'x'", "", "x"},    {"\"x\"", "", "x"},
        {"'x", "", "x"},     {"x'", "", "x'"},
        {"'", "", ""},       {"\"", "", ""},
        {"''", "", ""},      {"", "", ""},
        {"'x\"", "", "x\""}, {std::string("'x'"), std::string("\0", 1), "x"},
        {"[x[", "[", "x"},   {"[x]", "[", "x]"},
        {"'x'", "[", "x"}, // a given quote that does not match falls back to the standard ones
        {"«ä«", "«", "ä"},   {"plain", "'", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.S + " with " + c.Quote);
        EXPECT_EQ(DequoteStr(c.S, c.Quote), c.Expected);
    }
}

TEST(kvUtils, EncloseAndUnclose) {
    // Empty text stays empty here, whereas QuoteStr turns it into a pair of quotes.
    EXPECT_EQ(EncloseStr("", "(", ")"), "");
    EXPECT_EQ(EncloseStr("a", "(", ")"), "(a)");
    EXPECT_EQ(EncloseStr("(a)", "(", ")"), "(a)");
    // The two sides are looked at separately, so a half enclosed text gets just the side it lacks.
    EXPECT_EQ(EncloseStr("(a", "(", ")"), "(a)");
    EXPECT_EQ(EncloseStr("/x/", "/", "/"), "/x/");
    EXPECT_EQ(EncloseStr("x", "<<", ">>"), "<<x>>"); // one character never equals a longer text

    EXPECT_EQ(UncloseStr("(a)", "(", ")"), "a");
    EXPECT_EQ(UncloseStr("(a", "(", ")"), "a");
    EXPECT_EQ(UncloseStr("a)", "(", ")"), "a");
    EXPECT_EQ(UncloseStr("XaX", "x", "x"), "a"); // ignores case
    EXPECT_EQ(UncloseStr("()", "(", ")"), "");
    // One character cannot serve as both ends: the opening text takes it and nothing is left for
    // the closing text to match.
    EXPECT_EQ(UncloseStr("(", "(", "("), "");
    EXPECT_EQ(UncloseStr("", "(", ")"), "");

    EXPECT_EQ(ExcludeTrailing("path/", "/"), "path");
    EXPECT_EQ(ExcludeTrailing("path", "/"), "path");
    EXPECT_EQ(ExcludeTrailing("path/", ""), "path/");
    // The ending is compared as a whole text; "ä" takes two bytes in UTF-8 and both have to go, or
    // a broken sequence would remain.
    EXPECT_EQ(ExcludeTrailing("aä", "ä"), "a");
}

// --- building and joining -----------------------------------------------------

TEST(kvUtils, BuildingTexts) {
    EXPECT_EQ(RepeatString("ab", 3), "ababab");
    EXPECT_EQ(RepeatString("ab", 0), "");
    // A negative count is treated like zero rather than as an error.
    EXPECT_EQ(RepeatString("ab", -2), "");
    // The separator appears only between two non-empty texts, so callers can build up a list from
    // an empty start without a stray separator.
    EXPECT_EQ(ConcatString("a", ", ", "b"), "a, b");
    EXPECT_EQ(ConcatString("", ", ", "b"), "b");
    EXPECT_EQ(ConcatString("a", ", ", ""), "a");
    // With one argument the space goes in front of a non-empty text; with two it goes between them
    // and vanishes when the first is empty.
    EXPECT_EQ(SpaceIf("x"), " x");
    EXPECT_EQ(SpaceIf(""), "");
    EXPECT_EQ(SpaceIf("a", "b"), "a b");
    EXPECT_EQ(SpaceIf("", "b"), "b");
    // With two texts the first is returned unless it is empty; with a bool in front, the bool
    // makes the choice.
    EXPECT_EQ(When("", "def"), "def");
    EXPECT_EQ(When("x", "def"), "x");
    EXPECT_EQ(When(true, "a", "b"), "a");
    EXPECT_EQ(When(false, "a", "b"), "b");
    EXPECT_EQ(When(false, 1, 2), 2);
    EXPECT_EQ(When(true), "true");
    EXPECT_EQ(When(false), "false");
    EXPECT_EQ(BooleanToStr(true, "Yes", "No"), "Yes");
    EXPECT_EQ(BooleanToStr(false, "Yes", "No"), "No");
}

TEST(kvUtils, CollectAndJoinLines) {
    // Empty items are left out together with their separator, but blanks count as content, so " c
    // " passes unchanged.
    EXPECT_EQ(CollectStrings({"a", "", "b", " c "}, ","), "a,b, c ");
    // Trimming comes before the test for empty: " " shrinks to nothing and is dropped, and " c "
    // is joined as "c".
    EXPECT_EQ(CollectStrings({"a", " ", "b", " c "}, ",", {collectTrim}), "a,b,c");
    EXPECT_EQ(CollectStrings({"", "a", ""}, ",", {collectNulls}), "a");

    TStringList list;
    list.AddStrings(std::vector<std::string>{"", "a", "", "b"});
    EXPECT_EQ(CollectStrings(list, ";"), "a;b");
    // Leading empty lines add nothing; an empty line in the middle keeps its separator.
    EXPECT_EQ(StringsToString(list, ";"), "a;;b");
}

TEST(kvUtils, AlignStr) {
    struct Case {
        std::string S;
        int32_t Width;
        // alsCut shortens a text that is too long; without it the text stays whole, whatever the
        // side. Padding needs a side: alsRight fills in front, alsLeft behind, and with neither
        // "7" stays "7". Both together centre the text, with the odd character going behind: "ab"
        // in 5 needs 3, so 1 goes in front and 2 behind.
        TAlignStrOptions Options;
        char32_t Pad;
        std::string Expected;
    } cases[] = {
        {"12345", 3, {alsCut}, U' ', "123"},
        {"12345", 3, {}, U' ', "12345"},
        {"12345", 3, {alsRight}, U' ', "12345"},
        {"7", 3, {alsRight}, U'0', "007"},
        {"7", 3, {alsLeft}, U'.', "7.."},
        {"7", 3, {}, U'.', "7"},
        {"ab", 6, {alsLeft, alsRight}, U'-', "--ab--"},
        {"ab", 5, {alsLeft, alsRight}, U'-', "-ab--"},
        {"äö", 4, {alsRight}, U'·', "··äö"}, // widths count characters, not bytes
        {"äöü", 2, {alsCut}, U' ', "äö"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.S + " to " + std::to_string(c.Width));
        EXPECT_EQ(AlignStr(c.S, c.Width, c.Options, c.Pad), c.Expected);
    }
}

TEST(kvUtils, UUIDText) {
    // No two bytes of the value are alike, so a swapped field or byte order would show in the
    // text.
    TGUID guid;
    guid.D1 = 0x0123ABCD;
    guid.D2 = 0x4567;
    guid.D3 = 0x89EF;
    // D4 is written byte by byte in memory order, while D1 to D3 are written as numbers, highest
    // digit first. Its first two bytes form the fourth group and the other six the last one.
    const uint8_t tail[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    std::copy(std::begin(tail), std::end(tail), guid.D4);
    EXPECT_EQ(UUIDToString(guid, "-"), "0123abcd-4567-89ef-fedc-ba9876543210");
    EXPECT_EQ(UUIDToString(guid, ""), "0123abcd456789effedcba9876543210");
    const std::string fresh = NewUUID("");
    // 16 bytes at two digits each, with no separators in between.
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, NewUUID(""));
}

// --- characters and look-ups ------------------------------------------------

TEST(kvUtils, CharacterSets) {
    const TCharSet digits("0123456789");
    EXPECT_TRUE(HaveChar("ab7", digits));
    EXPECT_FALSE(HaveChar("abc", digits));
    EXPECT_FALSE(HaveChar("", digits));
    // Positions start at 1, which leaves 0 free to mean that no member was found.
    EXPECT_EQ(IndexOfChar("ab7", digits), 3);
    EXPECT_EQ(IndexOfChar("abc", digits), 0);
    // Positions count UTF-16 units: the emoji takes two.
    EXPECT_EQ(IndexOfChar("ä😀7", digits), 4);
    // Latin-1 characters are members; anything above U+00FF never is.
    const TCharSet umlauts("äö");
    // The constructor reads its text as UTF-8 characters, so "ä" adds one member, U+00E4, and not
    // the two bytes that encode it.
    EXPECT_TRUE(umlauts.Contains(U'ä'));
    EXPECT_EQ(IndexOfChar("xö", umlauts), 2);
    const TCharSet fromArray = CharArrayToSet({U'a', U'é', U'ج'});
    EXPECT_TRUE(fromArray.Contains(U'a'));
    EXPECT_TRUE(fromArray.Contains(U'é'));
    EXPECT_FALSE(fromArray.Contains(U'ج'));
    EXPECT_FALSE(fromArray.Contains(U',')); // U+062C does not alias to its low byte ','

    EXPECT_EQ(LastChar("abc"), U'c');
    EXPECT_EQ(LastChar("aé"), U'é');
    // NUL is the answer for empty text, so a caller cannot tell it from a text that really ends in
    // NUL.
    EXPECT_EQ(LastChar(""), U'\0');
    EXPECT_TRUE(CharInArray(U'b', {U'a', U'b'}));
    EXPECT_FALSE(CharInArray(U'B', {U'a', U'b'}));
    EXPECT_TRUE(CharInArray(U'B', {U'a', U'b'}, true));
    // Ignoring case covers letters outside ASCII as well.
    EXPECT_TRUE(CharInArray(U'Ä', {U'ä'}, true));
}

TEST(kvUtils, ArrayLookups) {
    const std::vector<std::string> items{"GET", "Post", "put"};
    // Indexes into the array start at 0 and a miss is -1, unlike the text positions elsewhere in
    // these helpers, which start at 1 and use 0 for a miss.
    EXPECT_EQ(StrInArray("Post", items), 1);
    EXPECT_EQ(StrInArray("post", items), -1);
    EXPECT_EQ(StrInArray("post", items, true), 1);
    EXPECT_EQ(StrInArray("PUT", items, true), 2);
    EXPECT_TRUE(IsStrInArray("GET", items));
    EXPECT_FALSE(IsStrInArray("", items));

    int32_t matchLength = -1;
    // This overload asks which of the texts stands at a given position, here 2, the "<". It
    // returns the index in the array and sets matchLength to the length of the text found, so the
    // order of the candidates matters: a longer operator has to come before its own prefix to be
    // found.
    EXPECT_EQ(StrInArray("x<=y", 2, {"<", "<="}, matchLength), 0); // the first that occurs wins
    EXPECT_EQ(matchLength, 1);
    EXPECT_EQ(StrInArray("x<=y", 2, {"<=", "<"}, matchLength), 0);
    EXPECT_EQ(matchLength, 2);
    // Position 2 is the "A" although it is the third byte, because "ä" counts as one.
    EXPECT_EQ(StrInArray("äAND", 2, {"and"}, matchLength, true), 0);
    EXPECT_EQ(matchLength, 3);
    EXPECT_EQ(StrInArray("x<=y", 1, {"<"}, matchLength), -1);
    // A miss resets the length to 0, so a value from an earlier call cannot be mistaken for a
    // match.
    EXPECT_EQ(matchLength, 0);
    // Just one character remains from position 2, too few for "bc".
    EXPECT_FALSE(IsStrInArray("ab", 2, {"bc"}, matchLength));

    EXPECT_TRUE(CompareLeftStr("hello", "ll", 3));
    EXPECT_FALSE(CompareLeftStr("hello", "ll", 2));
    EXPECT_FALSE(CompareLeftStr("hello", "lo!", 4)); // fewer characters remain
    // An empty text matches even at a position beyond the end.
    EXPECT_TRUE(CompareLeftStr("hello", "", 9));
    // "ä" takes position 1, the emoji 2 and 3, and so "x" is at 4.
    EXPECT_TRUE(CompareLeftStr("ä😀x", "x", 4));

    // The search ignores case, and the first argument is the text looked for.
    EXPECT_TRUE(ContainsText("WORLD", "hello world"));
    EXPECT_FALSE(ContainsText("hello world", "WORLD")); // A inside B, not the reverse
    EXPECT_TRUE(ContainsText("", "x"));

    EXPECT_EQ(ReversePos("ab", "abcabc"), 4);
    // The limit applies to where a match starts, not to where it ends. "ab" starts at 1 and 4: a
    // limit of 3 leaves the first, while 4 admits the second although it runs on to position 5.
    EXPECT_EQ(ReversePos("ab", "abcabc", 3), 1);
    EXPECT_EQ(ReversePos("ab", "abcabc", 4), 4);
    // A limit beyond the end acts as if there were none.
    EXPECT_EQ(ReversePos("c", "abcabc", 100), 6);
    EXPECT_EQ(ReversePos("x", "abc"), 0);
    // An empty text is reported as not found, whereas ContainsText finds it.
    EXPECT_EQ(ReversePos("", "abc"), 0);
    EXPECT_EQ(ReversePos("/", "ä😀/b/c"), 6);

    // The question is whether an upper-case letter occurs. Digits, spaces and letters of scripts
    // without case do not count against the text, and neither does empty text.
    EXPECT_TRUE(IsAllLowerCase("abc 123"));
    EXPECT_TRUE(IsAllLowerCase(""));
    EXPECT_FALSE(IsAllLowerCase("abC"));
    EXPECT_FALSE(IsAllLowerCase("straße Ä"));
    EXPECT_FALSE(IsAllLowerCase("Δ"));
    EXPECT_TRUE(IsAllLowerCase("مرحبا"));
}

// --- sub-strings and splitting --------------------------------------------------

TEST(kvUtils, SubStrByPositions) {
    struct Case {
        std::string S;
        // Both ends are included and count from 1. A From of 0 means the start and a To of 0 means
        // the end. A negative value is added to the length: in "hello" a To of -1 is 5 - 1 = 4,
        // giving "ell", and a From of -2 is 5 - 2 = 3, giving "llo". A From behind To gives empty
        // text.
        int32_t From, To;
        std::string Expected;
    } cases[] = {
        {"hello", 2, 4, "ell"},  {"hello", 0, 2, "he"}, {"hello", 2, 0, "ello"}, {"hello", 2, -1, "ell"},
        {"hello", -2, 0, "llo"}, {"hello", 4, 2, ""},   {"äöü", 2, 3, "öü"},     {"", 1, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.S + " " + std::to_string(c.From) + ".." + std::to_string(c.To));
        EXPECT_EQ(SubStr(c.S, c.From, c.To), c.Expected);
    }
}

TEST(kvUtils, SubStrByParts) {
    // Parts are numbered from 0, both ends are included, and the separators between the chosen
    // parts stay in the result.
    EXPECT_EQ(SubStr("a.b.c.d", U'.', 1, 2), "b.c");
    EXPECT_EQ(SubStr("a.b.c.d", U'.', 0, 0), "a");
    // A last part beyond the end is cut back to the final part, but a first part beyond the end
    // gives nothing.
    EXPECT_EQ(SubStr("a.b.c.d", U'.', 2, 9), "c.d");
    EXPECT_EQ(SubStr("a.b.c.d", U'.', 4, 5), "");
    EXPECT_EQ(SubStr("a.b.c.d", U'.', 2, 1), "");

    EXPECT_EQ(SubStr("a,b;c", TCharSet(",;"), 1), "b");
    // Negative numbers count from the end: with three parts -1 is the last, -3 the first, and -4
    // is outside.
    EXPECT_EQ(SubStr("a,b;c", TCharSet(",;"), -1), "c");
    EXPECT_EQ(SubStr("a,b;c", TCharSet(",;"), -3), "a");
    EXPECT_EQ(SubStr("a,b;c", TCharSet(",;"), -4), "");
    // Neighbouring separators enclose an empty part, which keeps its number, so "c" is part 2
    // here.
    EXPECT_EQ(SubStr("a,,c", TCharSet(","), 1), "");
    EXPECT_EQ(SubStr("a,b,c", TCharSet(","), 3), "");
    EXPECT_EQ(SubStr("a,b,c", ',', 2), "c");
    EXPECT_EQ(SubStr("أ،ب،ج", U'،', 1), "ب"); // a separator above U+00FF splits only at itself
    EXPECT_EQ(SubStr("a,b", U'،', 0), "a,b");
}

TEST(kvUtils, SplitAndFetch) {
    std::string name, value;
    // The split is at the first separator; later ones belong to the value.
    SplitStr("key=va=lue", "=", name, value);
    EXPECT_EQ(name, "key");
    EXPECT_EQ(value, "va=lue");
    SplitStr("novalue", "=", name, value);
    EXPECT_EQ(name, "novalue");
    // value still held "va=lue" from the call before, so this shows that a missing separator
    // clears it.
    EXPECT_EQ(value, "");

    std::string s = "one, two, three";
    // Returns the text before the separator and removes both that text and the separator from s.
    // Repeated calls thus walk through a list.
    EXPECT_EQ(FetchStr(s, ", "), "one");
    EXPECT_EQ(s, "two, three");
    // With false as third argument the text is just looked at and s stays as it is.
    EXPECT_EQ(FetchStr(s, ", ", false), "two");
    EXPECT_EQ(s, "two, three");
    // Without the separator the whole rest is the piece and s becomes empty, which ends a loop
    // that runs while s has text.
    EXPECT_EQ(FetchStr(s, ";"), "two, three");
    EXPECT_EQ(s, "");
    s = "Abc";
    EXPECT_EQ(FetchStr(s, "b", true, false), "A");
    s = "ABC";
    EXPECT_EQ(FetchStr(s, "b", true, false), "ABC"); // matching stays case-sensitive
}

TEST(kvUtils, SplitAtKeepsEveryPiece) {
    struct TCase {
        std::string_view S, Separator;
        // There is one more piece than there are separators, so empty text yields one empty piece
        // and not none. An empty separator matches nowhere and leaves the text whole.
        std::vector<std::string> Pieces;
    };
    const TCase cases[] = {
        {"2024-05-06", "-", {"2024", "05", "06"}},
        {"a::b", ":", {"a", "", "b"}},
        {":a:", ":", {"", "a", ""}},
        {"", ":", {""}},
        {"h.mm.ss", ".mm.", {"h", "ss"}},
        {"a:b", "", {"a:b"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.S) + " at " + std::string(c.Separator));
        EXPECT_EQ(SplitAt(c.S, c.Separator), c.Pieces);
    }
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would take the comma in the list for a new macro argument.
    EXPECT_EQ(SplitAt("1 2", ' '), (std::vector<std::string>{"1", "2"}));
}

TEST(kvUtils, SplitQuotedWordsKeepsQuotedRunsWhole) {
    struct TCase {
        // Here the characters are alternatives, unlike in SplitAt, which looks for the text as a
        // whole: ";, " splits at a semicolon, a comma or a blank. Runs of separators give no empty
        // words, and the quotes around a run are removed.
        std::string_view S, Separators;
        std::vector<std::string> Words;
    };
    const TCase cases[] = {
        {"  a  b ", " ", {"a", "b"}},
        {"a \"b c\" d", " ", {"a", "b c", "d"}},
        {"'it\"s' x", " ", {"it\"s", "x"}},
        {"a;b, c", ";, ", {"a", "b", "c"}},
        {"\"\" x \"y", " ", {"x", "y"}}, // an empty quoted run is dropped; an open quote runs to the end
        {"", " ", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.S));
        EXPECT_EQ(SplitQuotedWords(c.S, c.Separators), c.Words);
    }
}

// --- tokenizers ---------------------------------------------------------------------

TEST(kvUtils, CharacterTokenizer) {
    struct Case {
        const char* Name;
        std::string Content;
        // White space is skipped in front of an item but not behind it, so "  a , b" yields "a "
        // and "b". Quotes hide the separators between them and remain part of the item; a quote
        // left open hides the rest of the text.
        TCharSet Separators, WhiteSpaces, Quotes;
        // stsoKeepEmpty reports empty items, including one after a final separator. Empty content
        // still yields no item, whereas content of nothing but white space yields one empty item.
        TStrToStringsOptions Options;
        std::vector<std::string> Expected;
    } cases[] = {
        {"empty items dropped", "a,,b,", Comma, {}, {}, {}, {"a", "b"}},
        {"empty items kept", "a,,b,", Comma, {}, {}, {stsoKeepEmpty}, {"a", "", "b", ""}},
        {"quoted separator", "x='a,b',y", Comma, {}, TCharSet("'"), {}, {"x='a,b'", "y"}},
        {"other quote inside a run", "\"it's, ok\",n", Comma, {}, BothQuotes, {}, {"\"it's, ok\"", "n"}},
        {"unbalanced quote", "a,'b,c,d", Comma, {}, BothQuotes, {}, {"a", "'b,c,d"}},
        {"white space skipped before items", "  a , b", Comma, Blanks, {}, {}, {"a ", "b"}},
        {"only white space", "   ", Comma, Blanks, {}, {stsoKeepEmpty}, {""}},
        {"no separator", "abc", Comma, {}, {}, {}, {"abc"}},
        {"separator alone", ",", Comma, {}, {}, {stsoKeepEmpty}, {"", ""}},
        {"several separators", "a;b c", TCharSet("; "), {}, {}, {}, {"a", "b", "c"}},
        {"Latin-1 separator", "aäbäc", TCharSet("ä"), {}, {}, {}, {"a", "b", "c"}},
        {"multi-byte items", "مرحبا,😀", Comma, {}, {}, {}, {"مرحبا", "😀"}},
        {"empty content", "", Comma, {}, {}, {stsoKeepEmpty}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCollector collector;
        const int32_t count = StrToStringsCallback(c.Content, nullptr, collector.Proc(), c.Separators, c.WhiteSpaces,
                                                   c.Quotes, c.Options);
        EXPECT_EQ(collector.Items, c.Expected);
        // The return value counts the items reported, so dropped empty ones are not in it.
        EXPECT_EQ(count, static_cast<int32_t>(c.Expected.size()));
        // Indexes follow the reported items without gaps: in "a,,b," with empty items dropped, "b"
        // has index 1 and not 2.
        for (size_t i = 0; i < collector.Indexes.size(); ++i)
            EXPECT_EQ(collector.Indexes[i], static_cast<int32_t>(i));
    }
}

TEST(kvUtils, TokenizerStopsWhenAsked) {
    std::vector<std::string> seen;
    const int32_t count = StrToStringsCallback(
        "a,b,c,d", nullptr,
        [&seen](TObject*, int32_t Index, std::string_view S, bool& Resume) {
            seen.emplace_back(S);
            // True for index 0 and false for index 1, so "b" is the last item reported. It still
            // counts, which makes the result 2.
            Resume = Index < 1;
        },
        Comma);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(count, 2);
}

TEST(kvUtils, TokenizerErrors) {
    // Written as try and catch because the message has to be compared too. FAIL is reached only
    // when nothing was thrown, and it leaves the test at once.
    try {
        StrToStringsCallback("a", nullptr, nullptr, Comma);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "StrToStrings: CallBackProc is nil");
    }
    int32_t matchCount = 0;
    try {
        StrToStringsExCallback("a", 0, nullptr, {","}, matchCount, nullptr);
        FAIL();
    } catch (const Exception& e) {
        // The tokenizer for text separators reports the same wording as the one for character
        // sets, so the message does not tell which was called.
        EXPECT_EQ(e.Message(), "StrToStrings: CallBackProc is nil");
    }
    try {
        StrToStrings("a", nullptr, Comma);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "StrToStrings: Strings is nil");
    }
    try {
        StrToStringsEx("a", nullptr, {","});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "StrToStrings: Strings is nil");
    }
}

TEST(kvUtils, TokenizerIntoLists) {
    TStringList list;
    // A line that is there beforehand shows that the tokenizer appends and does not clear the
    // list.
    list.Add("kept");
    int changes = 0;
    list.OnChange = [&changes](TObject*) { ++changes; };
    // The list version keeps empty items without being asked, so "a,,b" adds three lines; the
    // callback version drops them unless stsoKeepEmpty is given.
    EXPECT_EQ(StrToStrings("a,,b", &list, Comma), 3);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"kept", "a", "", "b"}));
    EXPECT_EQ(changes, 1); // one update around all the lines
    // Back at 0, the update that was opened around the additions has been closed again; otherwise
    // the list would go on holding back its change events.
    EXPECT_EQ(list.UpdateCount(), 0);

    TStringList pairs;
    // The list travels as the object argument and reaches the callback, which adds to it. This
    // callback stores name=value lines: the quotes come off the value, and an item without "="
    // gets an empty value, so "c" is stored as "c=".
    StrToStringsCallback("a=\"x y\" b='z' c", &pairs, StrToStringsDequoteCallbackProc, Blanks, {}, BothQuotes);
    EXPECT_EQ(LinesOf(pairs), (std::vector<std::string>{"a=x y", "b=z", "c="}));

    TStringList plain;
    StrToStringsCallback("p q", &plain, StrToStringsCallbackProc, Blanks);
    EXPECT_EQ(LinesOf(plain), (std::vector<std::string>{"p", "q"}));
}

TEST(kvUtils, TextSeparatorTokenizer) {
    struct Item {
        std::string Text;
        // CharIndex is where the item starts, counted from 1, and NextIndex is where the following
        // one starts. In "ab\r\ncd\r\n" the separator fills 3 and 4, so "ab" has 1 and 5. An item
        // that ends with the text, not at a separator, gets the length plus 2: 5 for "abc".
        int32_t CharIndex, NextIndex;
        bool operator==(const Item&) const = default;
    };
    struct Case {
        const char* Name;
        std::string Content;
        // Both 0 and 1 begin at the first character. A start beyond the last one reports nothing,
        // even when empty items are kept.
        int32_t FromIndex;
        std::vector<std::string> Separators;
        TCharSet WhiteSpaces, Quotes;
        TStrToStringsOptions Options;
        std::vector<Item> Expected;
        // Counts the separators that were met, not the items. One inside quotes is not counted,
        // while one followed by a dropped empty item is.
        int32_t MatchCount;
    } cases[] = {
        {"lines", "ab\r\ncd\r\n", 0, {"\r\n"}, {}, {}, {}, {{"ab", 1, 5}, {"cd", 5, 9}}, 2},
        {"lines keeping empty",
         "ab\r\n\r\n",
         0,
         {"\r\n"},
         {},
         {},
         {stsoKeepEmpty},
         {{"ab", 1, 5}, {"", 5, 7}, {"", 7, 8}},
         2},
        {"no separator", "abc", 0, {"\r\n"}, {}, {}, {}, {{"abc", 1, 5}}, 0},
        {"from the middle", "ab, cd, ef", 5, {", "}, {}, {}, {}, {{"cd", 5, 9}, {"ef", 9, 12}}, 1},
        {"first separator in order wins", "a<=b", 0, {"<", "<="}, {}, {}, {}, {{"a", 1, 3}, {"=b", 3, 6}}, 1},
        {"quoted separator",
         "k 'a b' v",
         0,
         {" "},
         {},
         BothQuotes,
         {},
         {{"k", 1, 3}, {"'a b'", 3, 9}, {"v", 9, 11}},
         2},
        {"white space skipped", "a;  b", 0, {";"}, Blanks, {}, {}, {{"a", 1, 3}, {"b", 5, 7}}, 1},
        {"positions count UTF-16 units", "😀::é::x", 0, {"::"}, {}, {}, {}, {{"😀", 1, 5}, {"é", 5, 8}, {"x", 8, 10}}, 2},
        {"empty separator ignored", "a,b", 0, {"", ","}, {}, {}, {}, {{"a", 1, 3}, {"b", 3, 5}}, 1},
        {"start past the end", "abc", 4, {","}, {}, {}, {stsoKeepEmpty}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Item> seen;
        // Starts at a value that no row expects, so the rows with 0 show that the tokenizer sets
        // it.
        int32_t matchCount = -1;
        const int32_t count = StrToStringsExCallback(
            c.Content, c.FromIndex, nullptr, c.Separators, matchCount,
            [&seen](TObject*, int32_t Index, int32_t CharIndex, int32_t NextIndex, std::string_view S, bool&) {
                // At this point seen holds the items reported before, so its size is the index due
                // next.
                EXPECT_EQ(Index, static_cast<int32_t>(seen.size()));
                seen.push_back({std::string(S), CharIndex, NextIndex});
            },
            c.WhiteSpaces, c.Quotes, c.Options);
        // Has to be an ASSERT: the loop below reads both vectors with one index and would run past
        // the end of the shorter one.
        ASSERT_EQ(seen.size(), c.Expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].Text, c.Expected[i].Text) << i;
            EXPECT_EQ(seen[i].CharIndex, c.Expected[i].CharIndex) << i;
            EXPECT_EQ(seen[i].NextIndex, c.Expected[i].NextIndex) << i;
        }
        EXPECT_EQ(count, static_cast<int32_t>(c.Expected.size()));
        EXPECT_EQ(matchCount, c.MatchCount);
    }

    TStringList list;
    // As with StrToStrings, empty items are kept, so the separator at the end adds a third, empty
    // line.
    EXPECT_EQ(StrToStringsEx("a--b--", &list, {"--"}), 3);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "b", ""}));
}

TEST(kvUtils, StrScanToWalksLines) {
    const std::string answer = "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nbody";
    std::vector<std::string> tokens;
    std::string token;
    int32_t charIndex = 0, nextIndex = 0, matchCount = 0;
    std::vector<int32_t> starts;
    int32_t from = 1;
    // StrScanTo keeps no state between calls; the caller carries the position. It returns false
    // once no token is left, which ends the loop.
    while (StrScanTo(answer, from, token, charIndex, nextIndex, matchCount, {"\r\n"})) {
        tokens.push_back(token);
        starts.push_back(charIndex);
        // Continues behind the separator just met. Without this step the same line would be read
        // again without end.
        from = nextIndex;
    }
    // Without a separator the whole rest is the token; the empty line is skipped.
    EXPECT_EQ(tokens, (std::vector<std::string>{"HTTP/1.1 200 OK", "Server: x", "body"}));
    // The first line has 15 characters and its line break 2, so the second starts at 18. That one
    // has 9, and two line breaks follow, which puts "body" at 18 + 9 + 4 = 31.
    EXPECT_EQ(starts, (std::vector<int32_t>{1, 18, 31}));

    EXPECT_TRUE(StrScanTo("rest of it", 6, token, charIndex, nextIndex, matchCount, {";"}));
    EXPECT_EQ(token, "of it");
    EXPECT_EQ(charIndex, 6);
    EXPECT_FALSE(StrScanTo("", 1, token, charIndex, nextIndex, matchCount, {";"}));
    // token held "of it" before, so a failed scan clears it.
    EXPECT_EQ(token, "");
}

// --- variable replacement ---------------------------------------------------------------

TEST(kvUtils, VarReplace) {
    TStringList values;
    values.AddStrings(std::vector<std::string>{"HOME=/h", "SLASHED=/h/", "Name=Mixed", "lower=MiXeD", "a b=spaced"});
    struct Case {
        const char* Name;
        // VarInit opens a variable. With a Terminator the name runs up to it and the terminator is
        // consumed, though the end of the text will do as well. Without one, the name ends at the
        // first character that cannot belong to it.
        std::string S, VarInit, Terminator;
        // Characters allowed in names on top of the usual ones. With "." the text "$HOME.x" asks
        // for a variable called HOME.x, which is not in the list, so it stays as written.
        TCharSet VarChars;
        // vrPathValues avoids a doubled delimiter: "/h/" followed by "/x" becomes "/h/x" instead
        // of "/h//x". vrSmartLowerCase lowers the value when the name is written in lower case, so
        // $lower gives "mixed" but $Lower gives "MiXeD".
        TVarOptions Options;
        std::string Expected;
    } cases[] = {
        {"simple", "$HOME/x", "$", "", {}, {}, "/h/x"},
        {"value ending in a delimiter", "$SLASHED/x", "$", "", {}, {vrPathValues}, "/h/x"},
        {"without path values", "$SLASHED/x", "$", "", {}, {}, "/h//x"},
        {"unknown stays as written", "a $NOPE b", "$", "", {}, {}, "a $NOPE b"},
        {"unknown with terminator stays", "a %NOPE% b", "%", "%", {}, {}, "a %NOPE% b"},
        {"terminator", "%HOME%x%HOME%", "%", "%", {}, {}, "/hx/h"},
        {"names ignore case", "$home", "$", "", {}, {}, "/h"},
        {"smart lower case", "$lower|$Lower", "$", "", {}, {vrSmartLowerCase}, "mixed|MiXeD"},
        {"brackets", "$[a b]!", "$", "", {}, {}, "spaced!"},
        {"extra name characters", "$HOME.x", "$", "", TCharSet("."), {}, "$HOME.x"},
        {"two-character start", "${HOME}", "${", "}", {}, {}, "/h"},
        {"start not matched again", "$${HOME}", "${", "}", {}, {}, "$${HOME}"},
        {"end of text", "x$HOME", "$", "", {}, {}, "x/h"},
        {"unterminated at the end", "x%HOME", "%", "%", {}, {}, "x/h"},
        {"next variable right after", "$HOME$HOME", "$", "", {}, {}, "/h/h"},
        {"lone start", "cost $ 5", "$", "", {}, {}, "cost $ 5"},
        {"no variables", "plain text", "$", "", {}, {}, "plain text"},
        {"non-ASCII around", "é$HOME→", "$", "", {}, {}, "é/h→"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(VarReplace(c.S, &values, c.VarInit, c.Terminator, c.VarChars, c.Options, nullptr, nullptr),
                  c.Expected);
    }
    // The short form uses "$" as the start and no terminator.
    EXPECT_EQ(VarReplace("$HOME/x", &values), "/h/x");
    // Without a list no name is known, and an unknown variable stays in the text.
    EXPECT_EQ(VarReplace("$HOME/x", nullptr), "$HOME/x");
}

TEST(kvUtils, VarReplaceAsksTheCallback) {
    TStringList values;
    values.Add("KNOWN=k");
    std::vector<std::string> asked;
    // Its address alone matters: the callback checks that the sender is passed through unchanged.
    TObject sender;
    const std::string result =
        VarReplace("$KNOWN-$ASKED-$[x y]", &values, "$", "", {}, {}, &sender,
                   [&asked, &sender](TObject* Sender, const std::string& Name, std::string& Value) {
                       EXPECT_EQ(Sender, &sender);
                       // Value arrives holding the variable as written, brackets included, while
                       // Name comes without them. A callback that leaves Value alone therefore
                       // keeps the original text, as "$[x y]" shows. KNOWN is in the list and is
                       // not asked for.
                       asked.push_back(Name + " as " + Value);
                       if (Name == "ASKED") Value = "answered";
                   });
    EXPECT_EQ(result, "k-answered-$[x y]");
    EXPECT_EQ(asked, (std::vector<std::string>{"ASKED as $ASKED", "x y as $[x y]"}));
}

TEST(kvUtils, VarReplaceRefusesLongTerminator) {
    try {
        // A terminator of two characters is refused even though there is no list to look up values
        // in. The exception carries an empty message.
        VarReplace("$x", nullptr, "$", "}}", {}, {}, nullptr, nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "");
    }
}

// All environment checks in one test: the list is read once per process.
TEST(kvUtils, EnvironmentIsReadOnceForAllThreads) {
    // Has to run before the first call of EnvironmentValues in the process, because the list is
    // filled then and kept. It also comes before the threads start, since setenv must not run
    // while others read the environment.
    ASSERT_EQ(setenv("KVUTILS_TEST_DIR", "/opt/kv/", 1), 0);
    std::atomic<const TStrings*> first{nullptr};
    std::atomic<bool> same{true};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            const TStrings* values = &EnvironmentValues();
            const TStrings* expected = nullptr;
            // The first thread to get here stores its pointer. For the others the exchange fails
            // and loads the stored pointer into expected, which must then equal their own. A
            // difference would mean that a second list had been built.
            if (!first.compare_exchange_strong(expected, values) && expected != values) same = false;
        });
    }
    // Joining comes before the result is read, and it also keeps the locals that the lambdas refer
    // to alive until the threads are done.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(same);

    const TStrings& values = EnvironmentValues();
    EXPECT_EQ(values.Values("KVUTILS_TEST_DIR"), "/opt/kv/");
    EXPECT_EQ(VarEnvReplace("$KVUTILS_TEST_DIR/etc", {vrPathValues}), "/opt/kv/etc");
    // The start text is the third argument here. Without vrPathValues the value is inserted
    // unchanged, with its final slash.
    EXPECT_EQ(VarEnvReplace("?KVUTILS_TEST_DIR", {}, "?"), "/opt/kv/");
    EXPECT_EQ(VarEnvReplace("<KVUTILS_NOT_SET>", "<", ">", {}, {}, nullptr,
                            [](TObject*, const std::string& Name, std::string& Value) { Value = "[" + Name + "]"; }),
              "[KVUTILS_NOT_SET]");

    // Later changes of the environment are not seen.
    ASSERT_EQ(setenv("KVUTILS_TEST_LATE", "1", 1), 0);
    // The shared list was filled before this variable was set, so the name is missing there, while
    // GetEnvironmentList below reads the environment anew.
    EXPECT_EQ(values.IndexOfName("KVUTILS_TEST_LATE"), -1);
    TStringList fresh;
    // Shows that the list is emptied before it is filled.
    fresh.Add("stale");
    GetEnvironmentList(&fresh);
    EXPECT_EQ(fresh.Values("KVUTILS_TEST_LATE"), "1");
    EXPECT_EQ(fresh.IndexOf("stale"), -1);
    // A null list is accepted; the call just has to return.
    GetEnvironmentList(nullptr);
}

// --- escaping -------------------------------------------------------------------------

TEST(kvUtils, GenericEscaping) {
    // The two vectors are paired by index: "%" is written as "%%" and "ä" as "%ae". Since the
    // prefix is itself among the characters, a "%" in the text cannot be confused with the start
    // of an escape when it is read back.
    const std::vector<char32_t> chars{U'%', U'ä'};
    const std::vector<std::string> escapes{"%", "ae"};
    EXPECT_EQ(EscapeString("100% ä", "%", chars, escapes), "100%% %ae");
    EXPECT_EQ(DescapeString("100%% %ae", "%", chars, escapes), "100% ä");
    EXPECT_EQ(DescapeString("50%x", "%", chars, escapes), "50%x"); // unknown escape kept
    // A prefix with nothing behind it is kept as it is.
    EXPECT_EQ(DescapeString("end%", "%", chars, escapes), "end%");
    EXPECT_EQ(EscapeString("plain", "%", chars, escapes), "plain");
    try {
        // The vectors must have the same length, as an entry without a partner could not be
        // translated. DescapeString below refuses this too.
        EscapeString("x", "%", {U'a'}, {});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Chars and Escapes not identical");
    }
    EXPECT_THROW(DescapeString("x", "%", {}, {"a"}), Exception);
}

TEST(kvUtils, FixedEscapings) {
    struct Case {
        const char* Name;
        // A plain function pointer, so the table can hold the routines themselves. EscapeCString
        // also takes the quote to escape, so it needs a lambda without captures to fit the type
        // with a single parameter.
        std::string (*Routine)(std::string_view);
        std::string S, Expected;
    } cases[] = {
        {"C", [](std::string_view s) { return EscapeCString(s); }, "a\"b\\c\n\t\r\b'", "a\\\"b\\\\c\\n\\t\\r\\b'"},
        {"C apostrophe", [](std::string_view s) { return EscapeCString(s, U'\''); }, "it's \"x\"", "it\\'s \"x\""},
        {"C back", DescapeCString, "a\\\"b\\\\c\\n\\t\\r\\b", "a\"b\\c\n\t\r\b"},
        {"C unknown escape", DescapeCString, "\\x\\", "\\x\\"},
        {"C escaped backslash before n", DescapeCString, "\\\\n", "\\n"},
        {"JSON", EscapeJSONString, "a\"b\\c/d\n\t\r\b\f", "a\\\"b\\\\c\\/d\\n\\t\\r\\b\\f"},
        {"JSON control", EscapeJSONString, std::string("x\x01y\x1F", 4), "x\\u0001y\\u001F"},
        {"JSON NUL", EscapeJSONString, std::string("\0", 1), "\\u0000"},
        {"JSON non-ASCII", EscapeJSONString, "ä😀\x7F", "ä😀\x7F"},
        {"JSON attribute", EscapeJSONAttr, "it's \"q\"", "it\\'s \\\"q\\\""},
        {"HTML", HTMLEncode, "<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;"},
        {"HTML plain", HTMLEncode, "مرحبا", "مرحبا"},
        {"URL", URLEncodeComponent, "ä b", "%C3%A4%20b"},
        {"URL unreserved", URLEncodeComponent, "AZaz09-._~", "AZaz09-._~"},
        {"URL reserved", URLEncodeComponent, "a+b=c&d/e?f#", "a%2Bb%3Dc%26d%2Fe%3Ff%23"},
        {"URL emoji", URLEncodeComponent, "😀", "%F0%9F%98%80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Routine(c.S), c.Expected);
    }
    // Mixes the characters that have an escape with plain text, so that escaping and reading back
    // must restore it exactly.
    const std::string all = "tab\there \"quoted\" back\\slash\r\n\b";
    EXPECT_EQ(DescapeCString(EscapeCString(all)), all);
}

// --- booleans as text ------------------------------------------------------------------

TEST(kvUtils, BooleansAsText) {
    struct Case {
        std::string S;
        // The two readers differ. BooleanOf ignores white space around the word but does not know
        // "ok"; StrToBoolean knows "ok" but does not trim, so " true" is false to it. A text that
        // neither knows, such as "2", is false.
        bool Of, Strict;
    } cases[] = {
        {"true", true, true},    {"TRUE", true, true}, {"On", true, true},     {"yes", true, true},
        {"1", true, true},       {"ok", false, true},  {" true", true, false}, {"yes\t", true, false},
        {"false", false, false}, {"0", false, false},  {"no", false, false},   {"2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.S + "'");
        EXPECT_EQ(BooleanOf(c.S), c.Of);
        EXPECT_EQ(StrToBoolean(c.S, false), c.Strict);
        EXPECT_EQ(StrToBoolean(c.S, true), c.Strict); // the default only answers for empty text
    }
    EXPECT_FALSE(BooleanOf(""));
    EXPECT_TRUE(StrToBoolean("", true));
    EXPECT_FALSE(StrToBoolean("", false));
}

// --- code pages ---------------------------------------------------------------------------

TEST(kvUtils, CodePages) {
    EXPECT_EQ(CodePageEncoding(1200), "UTF-16LE");
    EXPECT_EQ(CodePageEncoding(1201), "UTF-16BE");
    EXPECT_EQ(CodePageEncoding(65000), "UTF-7");
    EXPECT_EQ(CodePageEncoding(65001), "UTF-8");
    EXPECT_EQ(CodePageEncoding(1252), "CP1252");
    EXPECT_EQ(CodePageEncoding(0), "CP1256"); // the system ANSI code page
    // An unknown number is treated like 0 and falls back to the system ANSI code page.
    EXPECT_EQ(CodePageEncoding(99999), "CP1256");

    struct Case {
        const char* Name;
        TBytes Bytes;
        uint32_t CodePage;
        // Bytes that have no meaning in the code page become U+FFFD, EF BF BD in UTF-8, and
        // decoding goes on behind them. That literal is split before "b" because a \x escape takes
        // in as many hex digits as follow, and b is one.
        std::string Expected;
    } cases[] = {
        {"Arabic ANSI", {0xC7, 0xE1, 0x20, 0x41}, 0, "ال A"},
        {"Arabic 1256", {0xC7}, 1256, "ا"},
        {"Western 1252", {0x63, 0x61, 0x66, 0xE9, 0x80}, 1252, "café€"},
        {"DOS Arabic 864", {0xA9}, 864, "\xEF\xBA\x8F"}, // beh, isolated form
        {"UTF-16LE", {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, 1200, "A😀"},
        {"UTF-16BE", {0x00, 0x41, 0x06, 0x27}, 1201, "Aا"},
        {"UTF-7", {'+', 'A', 'O', 'Q', '-', 'x'}, 65000, "äx"},
        {"UTF-8", {0xC3, 0xA4}, 65001, "ä"},
        {"ill-formed UTF-8",
         {0x61, 0xFF, 0x62},
         65001,
         "a\xEF\xBF\xBD"
         "b"},
        {"undefined byte", {0x61, 0x81}, 1252, "a\xEF\xBF\xBD"},
        {"nothing", {}, 1252, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(StringOf(c.Bytes, c.CodePage), c.Expected);
        // The overload with pointer and length must agree with the one for TBytes, also for the
        // empty row, where data() may be null.
        EXPECT_EQ(StringOf(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()), c.CodePage), c.Expected);
    }
    // The system ANSI code page is a setting.
    const uint32_t saved = SystemAnsiCodePage;
    SystemAnsiCodePage = 1252;
    EXPECT_EQ(CodePageEncoding(0), "CP1252");
    EXPECT_EQ(StringOf(TBytes{0xE9}, 0), "é");
    // The setting is global to the process and other checks count on its initial value. The EXPECT
    // lines above do not leave the test on failure, so this line is still reached.
    SystemAnsiCodePage = saved;

    const TBytes framed{'[', 0xC3, 0xA4, ']'};
    // Skips one byte and reads two, so just the two bytes of "ä" are decoded and the brackets are
    // left out.
    EXPECT_EQ(StringOf(framed.data(), 1, 2, 65001), "ä");
    EXPECT_EQ(StringOf(framed.data(), 1, 0, 65001), "");
    EXPECT_EQ(StringOfUTF8(framed.data(), 4), "[ä]");
    EXPECT_EQ(StringOfUTF8(framed.data(), 0), "");
    const TBytes raw{0xFF, 0x00, 0x41};
    // The bytes are taken over without conversion or check: FF stays although it is not UTF-8, and
    // the zero byte does not end the string.
    EXPECT_EQ(UTF8StringOf(raw), std::string("\xFF\0A", 3));
    EXPECT_EQ(UTF8StringOf(raw.data(), 2), std::string("\xFF\0", 2));
}

// --- UTF-8 byte strings ---------------------------------------------------------------------

TEST(kvUtils, Utf8ByteStrings) {
    // Counts code points, so the emoji is 1 here, while the position helpers above count it as two
    // UTF-16 units.
    EXPECT_EQ(UTF8Length("aä😀"), 3);
    EXPECT_EQ(UTF8Length(""), 0);
    struct Case {
        std::string S;
        // Index counts code points from 1. A Count beyond the end is cut short, but an Index
        // outside the text gives nothing: 0 with a count of 2 does not yield "a".
        int32_t Index, Count;
        std::string Expected;
    } cases[] = {
        {"aä😀", 2, 5, "ä😀"}, {"aä😀", 1, 1, "a"}, {"aä😀", 3, 1, "😀"}, {"aä😀", 4, 1, ""},
        {"aä😀", 0, 2, ""},   {"aä😀", 1, 0, ""},  {"aä😀", 2, -1, ""}, {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Index) + "," + std::to_string(c.Count));
        EXPECT_EQ(UTF8Copy(c.S, c.Index, c.Count), c.Expected);
    }
    EXPECT_EQ(UTF8CodepointSize('a'), 1);
    EXPECT_EQ(UTF8CodepointSize(0xC3), 2);
    EXPECT_EQ(UTF8CodepointSize(0xE2), 3);
    EXPECT_EQ(UTF8CodepointSize(0xF0), 4);
    // A continuation byte or an invalid lead byte still counts as 1, so a loop that steps by this
    // size moves on through broken text.
    EXPECT_EQ(UTF8CodepointSize(0x80), 1);
    EXPECT_EQ(UTF8CodepointSize(0xFF), 1);
}

// --- hexadecimal, binary and bytes ------------------------------------------------------------

TEST(kvUtils, HexText) {
    const uint8_t data[] = {0x00, 0x7F, 0xAB, 0xFF};
    char hex[8];
    EXPECT_EQ(BinToHex(data, hex, 4), 4);
    // The buffer has room for the 8 digits and no terminating NUL, hence the explicit length. The
    // return value above is the number of bytes, not of digits.
    EXPECT_EQ(std::string(hex, 8), "007FABFF");
    EXPECT_EQ(DataToHex(data, 4), "007FABFF");

    uint8_t back[4] = {9, 9, 9, 9};
    EXPECT_EQ(HexToBin("007fABff", back, 4), 4);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(data, data + 4));
    uint8_t untouched[2] = {9, 9};
    // A pair counts only if both digits are valid; "4G" converts nothing and leaves the target
    // byte as it was.
    EXPECT_EQ(HexToBin("4G", untouched, 1), 0);
    EXPECT_EQ(untouched[0], 9);
    // Conversion ends at the first bad pair, so the valid "42" behind it is not reached.
    EXPECT_EQ(HexToBin("41zz42", untouched, 3), 1);

    // The text is written as UTF-16 units with the low byte first: U+0041 gives 41 00, and U+0627
    // below gives 27 06.
    EXPECT_EQ(StringToHex("A"), "4100");
    EXPECT_EQ(StringToHex("ا"), "2706");
    EXPECT_EQ(StringToHex(""), "");
    for (const std::string& s :
         std::vector<std::string>{"A", "Hello, world", "مرحبا", "😀 ä", std::string("nul\0x", 5)}) {
        SCOPED_TRACE(s);
        // The samples include a surrogate pair and an embedded NUL, which must both survive the
        // round trip.
        EXPECT_EQ(HexToString(StringToHex(s)), s);
    }
    EXPECT_EQ(HexToString(""), "");
    EXPECT_EQ(HexToString("410042000"), "AB"); // an odd digit is ignored
    EXPECT_EQ(HexToString("41004200"), "AB");
    EXPECT_EQ(HexToString("410042"), "A");                     // so is a byte that makes no UTF-16 unit
    EXPECT_EQ(HexToString("4100ZZ00"), std::string("A\0", 2)); // bytes after a bad pair stay 0

    EXPECT_EQ(BytesToHex({0x0A, 0xB0}), "0AB0");
    EXPECT_EQ(BytesToHex({}), "");
    EXPECT_EQ(HexToBytes("0ab0F"), (TBytes{0x0A, 0xB0}));
    EXPECT_EQ(HexToBytes(""), TBytes{});
    try {
        // A bad pair raises an error here, unlike in HexToString. The pair "00" is fine, so the
        // message names "4G", the one that failed, with a "$" in front.
        HexToBytes("004G");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'$4G' is not a valid integer value");
    }
    EXPECT_THROW(HexToBytes("😀"), EConvertError);
}

TEST(kvUtils, BinaryAndBytes) {
    EXPECT_EQ(ByteToBinStr(0x00), "00000000");
    // The highest bit comes first: A5 is 1010 for A and 0101 for 5.
    EXPECT_EQ(ByteToBinStr(0xA5), "10100101");
    const uint16_t value = 0x0180; // little-endian in memory: 80 01
    uint8_t le[2];
    std::memcpy(le, &value, 2);
    // Bytes are written from the last to the first, so a little-endian number reads in its usual
    // order: 01 and then 80. On a big-endian machine memcpy would deliver the bytes the other way
    // round and this expectation would not hold.
    EXPECT_EQ(DataToBinStr(le, 2, " "), "00000001 10000000");
    EXPECT_EQ(DataToBinStr(le, 0, " "), "");

    EXPECT_EQ(ConcatBytes({1, 2}, {3}), (TBytes{1, 2, 3}));
    EXPECT_EQ(ConcatBytes({}, {}), TBytes{});
    uint8_t block[3] = {1, 2, 3};
    InitMemory(block, 3);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 3), (std::vector<uint8_t>{0, 0, 0}));

    const uint8_t src[3] = {1, 2, 3};
    uint8_t dst[3] = {};
    // Copies the block in reverse order into a separate target and returns the number of bytes.
    EXPECT_EQ(SwapBytes(src, dst, 3), 3);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 3), (std::vector<uint8_t>{3, 2, 1}));
    EXPECT_EQ(SwapBytes(uint16_t{0x1234}), 0x3412);
    // The typed braces select the overload and its width. 00FF becomes FF00, which is -256 as a
    // signed 16-bit value.
    EXPECT_EQ(SwapBytes(int16_t{0x00FF}), int16_t{-256});
    EXPECT_EQ(SwapBytes(uint32_t{0x12345678}), 0x78563412u);
    EXPECT_EQ(SwapBytes(int64_t{0x0102030405060708}), int64_t{0x0807060504030201});
    Nothing();
}
