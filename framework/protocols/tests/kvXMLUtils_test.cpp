/*
 * Holds the text helpers and the default check of kvXMLUtils to fixed answers on small literals.
 * Positions that go in and come out count characters from 1, not bytes, so the two bytes of an
 * Arabic letter take one position. The last test brings a class with a property table of its own,
 * because the default check takes an object together with a TPropInfo found in such a table.
 */
#include "framework/protocols/kvXMLUtils.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kvXMLUtils;

TEST(kvXMLUtils, RangesAndIdentifiers) {
    EXPECT_EQ(RangeStr("abcdef", 2, 4), "bcd");
    // An end before the start gives an empty text, while an end past the text is cut back: 5 to 40
    // of six characters is "ef".
    EXPECT_EQ(RangeStr("abcdef", 3, 2), "");
    EXPECT_EQ(RangeStr("abcdef", 5, 40), "ef");
    EXPECT_EQ(RangeStr("\xD9\x86\xD8\xB5x", 2, 3), "\xD8\xB5x");
    struct Case {
        const char* Text;
        int Start;
        int Expected;
    };
    // The answer is the position of the last identifier character: "cbc:ID>" from 1 gives 6, the
    // D. Where no such character stands at Start, Start itself comes back, as for ">x" and the
    // empty text.
    const Case cases[] = {
        {"cbc:ID>", 1, 6}, {">x", 1, 1}, {"a-b.c_d:e f", 1, 9}, {"abc", 4, 4}, {"\xD9\x86 ab", 3, 4}, {"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ScanIdentifier(c.Text, c.Start), c.Expected);
    }
}

TEST(kvXMLUtils, EnclosingAndCutting) {
    EXPECT_EQ(Enclose("x", "[", "]"), "[x]");
    EXPECT_EQ(Enclose("", "[", "]"), "");
    EXPECT_EQ(RemoveEncloses("<?XML a?>", "<?xml", "?>"), " a");
    EXPECT_EQ(RemoveEncloses("plain", "<?xml", "?>"), "plain");
    EXPECT_EQ(CutStr("version=", "version= \"1.0\" ", true), "1.0");
    // Only the length of the first argument counts: three characters go, though "xyz" is not
    // "abc".
    EXPECT_EQ(CutStr("abc", "xyzrest", false), "rest");
    EXPECT_EQ(RightSubStr("key=value", "="), "value");
    EXPECT_EQ(LeftSubStr("key=value", "="), "key");
    EXPECT_EQ(LeftSubStr("key", "="), "key");
    EXPECT_EQ(RightSubStr("key", "="), "");
    EXPECT_EQ(RightSubStr("a::b", "::"), ":b");
    EXPECT_EQ(IncludeSlash("a"), "a/");
    EXPECT_EQ(IncludeSlash("a/"), "a/");
    EXPECT_EQ(IncludeSlash(""), "");
}

TEST(kvXMLUtils, ScanQuotedSkipsQuotedParts) {
    EXPECT_EQ(ScanQuoted("=", "a\"b=c\"d=e"), 8);
    EXPECT_EQ(ScanQuoted("=", "a='x=y' b=2"), 2);
    // No match gives the length of the text, here 3, and not 0.
    EXPECT_EQ(ScanQuoted("x", "abc"), 3);
    EXPECT_EQ(ScanQuoted("ab", "aab"), 2) << "the character that broke a match starts again";
    EXPECT_EQ(ScanQuoted("?>", "a=\"?>\" ?>"), 8);
    EXPECT_EQ(kvtest::MessageOf<Exception>([] { (void)ScanQuoted("", "abc"); }), "You scan for what!");
}

TEST(kvXMLUtils, FileNamesAndAddresses) {
    EXPECT_EQ(FileNameToURI("C:\\a b.txt"), "file:///C%3A%5Ca%20b.txt");
    EXPECT_EQ(URIToFileName("file:///C%3A%5Ca%20b.txt"), "C:\\a b.txt");
    EXPECT_EQ(URIToFileName("FILE:///x%41"), "xA");
    EXPECT_EQ(URIToFileName("plain"), "plain");
    // A letter outside ASCII is escaped by its code point, U+0646 as %646, not by its UTF-8 bytes.
    EXPECT_EQ(FileNameToURI("\xD9\x86!'()*-._~"), "file:///%646!'()*-._~");
    EXPECT_EQ(kvtest::MessageOf<EConvertError>([] { (void)URIToFileName("file:///a%zzb"); }),
              "'$zz' is not a valid integer value");
}

// A class with one property of each kind the test needs.
class TSample : public TObject {
public:
    std::string ClassName() const override { return "TkvXMLUtilsSample"; }
    Integer Count() const { return FCount; }
    void SetCount(Integer Value) { FCount = Value; }
    Integer Size() const { return FSize; }
    void SetSize(Integer Value) { FSize = Value; }
    std::string Title() const { return "fixed"; }

    static const TPropTable Table;

private:
    // Equals the default that Table declares for Count, so a fresh sample passes the first check
    // below; the two must change together.
    Integer FCount = 3;
    Integer FSize = 0;
};

const TPropTable TSample::Table{"TkvXMLUtilsSample",
                                nullptr,
                                {rtl::MakeProp("Count", &TSample::Count, &TSample::SetCount).WithDefault(3),
                                 rtl::MakeProp("Size", &TSample::Size, &TSample::SetSize),
                                 rtl::MakeProp("Title", &TSample::Title)},
                                {}};

TEST(kvXMLUtils, IsDefaultValueFollowsThePropertyTables) {
    TSample sample;
    const TPropInfo* count = rtl::FindProp(&TSample::Table, "Count");
    const TPropInfo* size = rtl::FindProp(&TSample::Table, "Size");
    const TPropInfo* title = rtl::FindProp(&TSample::Table, "Title");
    EXPECT_TRUE(IsDefaultValue(&sample, *count));
    sample.SetCount(4);
    EXPECT_FALSE(IsDefaultValue(&sample, *count));
    EXPECT_FALSE(IsDefaultValue(&sample, *size)) << "declared without a default";
    EXPECT_TRUE(IsDefaultValue(&sample, *title)) << "no write access";
    EXPECT_EQ(PropType(*count), tkInteger);
    EXPECT_EQ(GetPropTypeInfo(*title)->Kind, tkUString);
}

} // namespace
