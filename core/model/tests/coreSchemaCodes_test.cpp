// The element codes the core schema proposes under a parent (fnNewElmCode)
// on the test PostgreSQL, and the upgrade of a firm database made with the
// project of the function that cut codes past 99 to two digits.
#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// Asks fnNewElmCode for the code of a new child of Parent in Departments and
// inserts the child with it, as the element cards do; answers the code.
std::string AddCodedChild(TkvcSQLConnection& Connection, Int64 Parent, int Number) {
    const std::string code = Scalar(Connection, "select fnNewElmCode('Departments', " + std::to_string(Parent) + ")");
    vqetest::Exec(Connection, "insert into \"Departments\" (\"ElmParent\", \"ElmCode\", \"ElmName\") values (" +
                                  std::to_string(Parent) + ", '" + code + "', 'قسم " + std::to_string(Number) + "')");
    return code;
}

// "01", "02" ... "99", "100" ... up to Count, each after Prefix.
std::string ExpectedCodes(const std::string& Prefix, int Count) {
    std::string codes;
    for (int i = 1; i <= Count; ++i)
        codes += (codes.empty() ? "" : ",") + Prefix + (i < 10 ? "0" : "") + std::to_string(i);
    return codes;
}

} // namespace

TEST(CoreSchemaCodes, ChildCodesGoOnPastNinetyNineUnderEveryParent) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // The parents take their ids from the element sequence, as their children do.
    struct TCodesCase {
        Int64 ID;
        const char* Code;
    };
    const TCodesCase parents[] = {{1, ""}, {2, "7"}, {3, "D-"}};
    for (const TCodesCase& parent : parents)
        vqetest::Exec(*connection, std::string("insert into \"Departments\" (\"ElmCode\", \"ElmName\") values ('") +
                                       parent.Code + "', 'أصل')");
    ASSERT_EQ(Scalar(*connection, "select string_agg(\"ElmID\" || '=' || \"ElmCode\", ',' order by \"ElmID\") from "
                                  "\"Departments\""),
              "1=,2=7,3=D-");
    for (const TCodesCase& parent : parents) {
        SCOPED_TRACE(std::string("parent code \"") + parent.Code + "\"");
        std::string codes;
        for (int i = 1; i <= 101; ++i)
            codes += (codes.empty() ? "" : ",") + AddCodedChild(*connection, parent.ID, i);
        EXPECT_EQ(codes, ExpectedCodes(parent.Code, 101));
        EXPECT_EQ(Scalar(*connection, "select count(distinct \"ElmCode\") from \"Departments\" where \"ElmParent\" = " +
                                          std::to_string(parent.ID)),
                  "101")
            << "no code repeats";
    }
    // A given code that is no number is left out of the count; a longer number goes on from itself.
    vqetest::Exec(*connection, "insert into \"Departments\" (\"ElmParent\", \"ElmCode\", \"ElmName\") values "
                               "(2, '7A-1', 'نص'), (2, '7999', 'بعيد')");
    EXPECT_EQ(Scalar(*connection, "select fnNewElmCode('Departments', 2)"), "71000");
    EXPECT_EQ(Scalar(*connection, "select fnNewElmCode('Departments', 424242)"), "") << "no such parent";
}

namespace {

// The schema projects the program loads, copied into Folder; core.psq given
// back as the project before its element codes went past 99 (the function
// cutting them to two digits, it and the Core database one version lower).
void WriteCuttingCodesProject(const std::filesystem::path& Folder) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(vqetest::ResourceFolder()))
        if (entry.path().extension() == ".psq" && entry.path().filename() != "core.psq")
            fs::copy_file(entry.path(), Folder / entry.path().filename());

    std::ifstream in(vqetest::ResourceFolder() + "/core.psq", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // The object text is UTF-16LE; the texts changed here are ASCII.
    const auto wide = [](std::string_view Text) {
        std::string out;
        for (char c : Text) {
            out += c;
            out += '\0';
        }
        return out;
    };
    const auto find = [&](std::string_view Text, size_t From) {
        size_t at = bytes.find(wide(Text), From);
        while (at != std::string::npos && at % 2 != 0)
            at = bytes.find(wide(Text), at + 1);
        return at;
    };
    const auto replace = [&](std::string_view Old, std::string_view New, size_t From) {
        const size_t at = find(Old, From);
        ASSERT_NE(at, std::string::npos) << "core.psq holds no \"" << Old << "\"";
        bytes.replace(at, wide(Old).size(), wide(New));
    };
    // The version line right after an item's name and guid, one lower.
    const auto lowerVersion = [&](std::string_view Name) {
        const size_t item = find("Name = '" + std::string(Name) + "';", 0);
        ASSERT_NE(item, std::string::npos) << Name;
        const size_t line = find("Version = ", item);
        ASSERT_NE(line, std::string::npos) << Name;
        const size_t digits = line + wide("Version = ").size();
        const size_t end = find(";", digits);
        std::string number;
        for (size_t i = digits; i < end; i += 2)
            number += bytes[i];
        const int version = std::stoi(number);
        ASSERT_GT(version, 1) << Name;
        bytes.replace(digits, end - digits, wide(std::to_string(version - 1)));
    };
    replace("lpad((aLast + 1)::text, greatest(2, length((aLast + 1)::text)), '0')", "lpad((aLast + 1)::text, 2, '0')",
            find("Name = 'fnNewElmCode';", 0));
    lowerVersion("fnNewElmCode");
    lowerVersion("Core");
    std::ofstream out(Folder / "core.psq", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(CoreSchemaCodes, ADatabaseOfTheCuttingFunctionIsRebuiltToTheGrowingOneKeepingItsRows) {
    KV_REQUIRE_PG();
    kvtest::TempDir folder;
    WriteCuttingCodesProject(folder.Path());
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create(folder.Path().string()));
    const std::string elements =
        "select string_agg(to_jsonb(e)::text, E'\\n' order by e.\"ElmID\") from \"Elements\" e";
    std::string before;
    {
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        vqetest::Exec(*connection,
                      "insert into \"Departments\" (\"ElmCode\", \"ElmName\") values ('5', 'الإدارة العامة')");
        ASSERT_EQ(Scalar(*connection, "select \"ElmID\" from \"Departments\""), "1");
        for (int i = 1; i <= 99; ++i)
            (void)AddCodedChild(*connection, 1, i);
        EXPECT_EQ(Scalar(*connection, "select fnNewElmCode('Departments', 1)"), "510")
            << "the older function cuts the hundredth code, repeating the tenth";
        vqetest::Exec(*connection, "insert into \"Journals\" (\"JurName\", \"JurDebit\", \"JurRefID\") values "
                                   "('قيد', 99999999999999.9999, 9223372036854775807)");
        before = Scalar(*connection, elements);
    }
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    ASSERT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild}) << "Core's version was raised";
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());

    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    EXPECT_EQ(Scalar(*connection, elements), before);
    EXPECT_EQ(Scalar(*connection, "select \"JurDebit\" || '|' || \"JurRefID\" from \"Journals\""),
              "99999999999999.9999|9223372036854775807");
    EXPECT_EQ(AddCodedChild(*connection, 1, 100), "5100");
    EXPECT_EQ(AddCodedChild(*connection, 1, 101), "5101");
    EXPECT_EQ(Scalar(*connection, "select max(\"ElmID\") from \"Elements\""), "102") << "the sequence goes on";
}
