#include "platform/rtl/rtlIniFiles.h"

#include "testing/kvTempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

std::string FileText(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(rtlIniFiles, ReadsSectionsAndValuesIgnoringCase) {
    kvtest::TempDir dir;
    const std::string file = dir.File("options.ini");
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF"
                                             "stray=1\r\n"
                                             "; a comment\r\n"
                                             "[CSV]\r\n"
                                             "  Delimiter = 59 \r\n"
                                             "Hex=0x1F\r\n"
                                             "Flag=1\r\n"
                                             "Word=abc\r\n"
                                             "\r\n"
                                             "[other]\n"
                                             "Name=a=b\n";
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("csv", "DELIMITER", 0), 59);
    EXPECT_EQ(ini.ReadInteger("CSV", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("CSV", "Word", 7), 7);
    EXPECT_TRUE(ini.ReadBool("CSV", "Flag", false));
    EXPECT_TRUE(ini.ReadBool("CSV", "Missing", true));
    EXPECT_EQ(ini.ReadString("other", "name", ""), "a=b");
    EXPECT_EQ(ini.ReadString("", "stray", "none"), "none");
    EXPECT_TRUE(ini.SectionExists("Other"));
    EXPECT_FALSE(ini.ValueExists("CSV", "stray"));
    TStringList names;
    ini.ReadSection("CSV", names);
    EXPECT_EQ(names.CommaText(), "Delimiter,Hex,Flag,Word");
}

TEST(rtlIniFiles, WritesBackOnlyOnUpdate) {
    kvtest::TempDir dir;
    const std::string file = dir.File("new.ini");
    {
        TMemIniFile ini(file);
        ini.WriteString("First", "Name", "value");
        ini.WriteInteger("First", "Count", -3);
        ini.WriteBool("Second", "On", true);
        ini.WriteString("first", "NAME", "changed");
        EXPECT_FALSE(std::filesystem::exists(file));
        ini.UpdateFile();
    }
    EXPECT_EQ(FileText(file), "[First]\nName=changed\nCount=-3\n\n[Second]\nOn=1\n");
    TMemIniFile again(file);
    again.DeleteKey("First", "count");
    again.EraseSection("SECOND");
    TStringList sections;
    again.ReadSections(sections);
    EXPECT_EQ(sections.CommaText(), "First");
    EXPECT_FALSE(again.ValueExists("First", "Count"));
}

TEST(rtlIniFiles, WrittenValuesAreKeptAsGiven) {
    TMemIniFile ini;
    ini.WriteString("Result", "Csr", " -----BEGIN-----\nAAAA\n-----END-----\n");
    EXPECT_EQ(ini.ReadString("Result", "Csr", ""), " -----BEGIN-----\nAAAA\n-----END-----\n");
    TStringList lines;
    lines.SetText("[s]\n  k =  v  \n");
    ini.SetStrings(lines);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
}
