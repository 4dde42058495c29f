#include "platform/rtl/rtlIniFiles.h"

#include "platform/rtl/rtlStrings.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::unique_ptr<TMemIniFile> Document(const std::string& text) {
    TStringList lines;
    lines.SetText(text);
    auto ini = std::make_unique<TMemIniFile>();
    ini->SetStrings(lines);
    return ini;
}

std::vector<std::string> SectionValues(const TMemIniFile& ini, const std::string& section) {
    TStringList values;
    values.Add("stale");
    ini.ReadSectionValues(section, values);
    return values.ToStringArray();
}

} // namespace

TEST(rtlIniFiles, ReadsTrimmedLinesOfSectionsIgnoringCase) {
    const auto ini = Document("ignored=before any section\n"
                              "  [ Req ]  \n"
                              "; a comment\n"
                              "Days = 30 \n"
                              "\n"
                              "Empty=\n"
                              "UID=a=b\n"
                              "bare line\n"
                              "[dn]\n"
                              "CN=x\n");
    struct Case {
        const char *Section, *Ident, *Expected;
    } cases[] = {
        {"req", "days", "30"},      {"REQ", "DAYS", "30"},        {"req", "Empty", ""},
        {"req", "UID", "a=b"},      {"req", "missing", "dflt"},   {"none", "Days", "dflt"},
        {"req", "ignored", "dflt"}, {"req", "bare line", "dflt"}, {"DN", "cn", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Section) + "/" + c.Ident);
        EXPECT_EQ(ini->ReadString(c.Section, c.Ident, "dflt"), c.Expected);
    }
    EXPECT_TRUE(ini->SectionExists("Req"));
    EXPECT_FALSE(ini->SectionExists("; a comment"));
    EXPECT_EQ(SectionValues(*ini, "req"), (std::vector<std::string>{"Days=30", "Empty=", "UID=a=b", "bare line"}));
    EXPECT_TRUE(SectionValues(*ini, "none").empty());
}

TEST(rtlIniFiles, IntegersFallBackToTheDefault) {
    const auto ini = Document("[req]\nSerial=12\nHex=$1F\nText=12a\nBlank=\n");
    EXPECT_EQ(ini->ReadInteger("req", "Serial", 0), 12);
    EXPECT_EQ(ini->ReadInteger("req", "Hex", 0), 31);
    EXPECT_EQ(ini->ReadInteger("req", "Text", 7), 7);
    EXPECT_EQ(ini->ReadInteger("req", "Blank", 7), 7);
    EXPECT_EQ(ini->ReadInteger("req", "Missing", 1), 1);
}

TEST(rtlIniFiles, WritesReplaceOrAppend) {
    auto ini = Document("[a]\nk=1\n[A]\nj=2\n");
    ini->WriteString("a", "K", "one");
    ini->WriteString("Result", "Csr", "text");
    EXPECT_EQ(ini->ReadString("a", "k", ""), "one");
    EXPECT_EQ(ini->ReadString("a", "j", ""), "2"); // a section named twice is one
    TStringList lines;
    ini->GetStrings(lines);
    EXPECT_EQ(lines.ToStringArray(), (std::vector<std::string>{"[a]", "K=one", "j=2", "", "[Result]", "Csr=text", ""}));
}

TEST(rtlIniFiles, ReachesItsFileOnlyThroughUpdateFile) {
    kvtest::TempDir dir;
    const std::string name = dir.File("settings.ini");
    std::ofstream(name) << "\xEF\xBB\xBF[s]\nk=v\n";
    TMemIniFile ini(name);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
    ini.WriteString("s", "k", "w");
    EXPECT_EQ(TMemIniFile(name).ReadString("s", "k", ""), "v");
    ini.UpdateFile();
    EXPECT_EQ(TMemIniFile(name).ReadString("s", "k", ""), "w");
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().substr(0, 3), "[s]");

    TMemIniFile unnamed;
    unnamed.WriteString("s", "k", "v");
    unnamed.UpdateFile(); // no file, nothing happens
    EXPECT_TRUE(TMemIniFile(dir.File("missing.ini")).FileName() == dir.File("missing.ini"));
}
