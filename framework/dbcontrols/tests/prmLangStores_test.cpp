/*
 * Tests the SQLite file and the language folders that TprmLangs can keep its languages and
 * translations in. A test adds items through a TStore, calls Save, then looks at the result with
 * sqlite3 or iconv, or through a second TStore over the same root, which shows the stored state
 * without an explicit load. The SQLite tests call MakeLangsFile first, because the store does not
 * make the database itself; the folder tests lay out their "lang.conf" files before they open a
 * store.
 */
#include "framework/dbcontrols/prmLangStores.h"

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the script in the sqlite3 command line tool, so the file is checked apart from the
// provider's own reading code. With -bail the first failing statement ends the run with a nonzero
// status, which fails the test. Trailing newlines are cut so results compare as plain strings.
std::string Sqlite3(const std::string& Path, const std::string& Script) {
    int status = 0;
    std::string output = kvtest::RunTool({"sqlite3", "-bail", "-batch", Path}, Script, status);
    EXPECT_EQ(status, 0) << Script << output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// A store over a root folder with the provider of that class.
struct TStore {
    TStore(const kvtest::TempDir& Root, const char* Provider) : Langs(prmClasses::MakeParams()) {
        // The root path is set first, so it is already in place when the provider is chosen.
        Langs.SetRootPath(Root.Path().string());
        Langs.SetProvider(Provider);
    }
    TprmLangs Langs;
};

// "langs.sqlite" made by its schema, as a tool makes it.
std::string MakeLangsFile(const kvtest::TempDir& Root) {
    const std::string path = Root.File("langs.sqlite");
    std::unique_ptr<TprmDBLangScriptor> scriptor = rtl::New<TprmDBLangScriptor>();
    EXPECT_TRUE(scriptor->CreateDB(path));
    return path;
}

TprmTranslateItem* AddTrans(TprmLangs& Langs, Cardinal LangID, const char* ID, const char* Trans, TDateTime Date) {
    return Langs.TransItems().AddTrans(Langs.FindLanguage(LangID), "prim", ID, Trans, Date);
}

} // namespace

// --- SQLite store -------------------------------------------------------------------------------

TEST(prmLangStores, WithoutTheFileThereAreNoLanguagesAndWritingMakesNoFile) {
    kvtest::TempDir root;
    TStore store(root, "TprmLangSQLiteProvider");
    EXPECT_EQ(store.Langs.LangItems().Count(), 0);
    // An item without a language and a Save without a database must both pass quietly.
    store.Langs.TransItems().AddTrans(nullptr, "prim", "Save", "حفظ", rtl::Now());
    store.Langs.Save();
    EXPECT_FALSE(fs::exists(root.File("langs.sqlite")));
}

TEST(prmLangStores, TheSchemaMakesBothTablesTheIndexAndThreeLanguagesWithOneDefault) {
    kvtest::TempDir root;
    const std::string path = MakeLangsFile(root);
    // sqlite_master lists tables and indexes alike, and the byte order of the names puts the
    // lower-case one last.
    EXPECT_EQ(Sqlite3(path, "select name from sqlite_master where name in ('Languges', 'LngItems', "
                            "'idxLgtmLangName') order by name;"),
              "Languges\nLngItems\nidxLgtmLangName");
    // LIKE ignores ASCII letter case, so this gives 1 however the keyword is written.
    EXPECT_EQ(Sqlite3(path, "select sql like '%unique%' from sqlite_master where name = 'idxLgtmLangName';"), "1");
    EXPECT_EQ(Sqlite3(path, "select LngID || ' ' || LngName || ' ' || LngCode || ' ' || LngRightToLeft || ' ' || "
                            "LngDefault from Languges order by LngID;"),
              "1025 arabic ar 1 1\n1033 english en 0 0\n1055 turkey tr 0 0");
    TStore store(root, "TprmLangSQLiteProvider");
    ASSERT_EQ(store.Langs.LangItems().Count(), 3);
    EXPECT_TRUE(store.Langs.FindLanguage(1025u)->IsRightToLeft());
    EXPECT_FALSE(store.Langs.FindLanguage(1033u)->IsRightToLeft());
    EXPECT_FALSE(store.Langs.FindLanguage(1055u)->IsRightToLeft());
    EXPECT_EQ(store.Langs.DefaultLang()->LangID(), 1025u);
}

TEST(prmLangStores, DatesKeepTheirMillisecondsAndEqualWritesLeaveTheSameRows) {
    kvtest::TempDir root;
    const std::string path = MakeLangsFile(root);
    const TDateTime quarter = rtl::EncodeDateTime(2025, 3, 5, 14, 7, 9, 250);
    // Five milliseconds need their leading zeros: stored as ".5" they would read back as half a
    // second.
    const TDateTime early = rtl::EncodeDateTime(2025, 3, 5, 14, 7, 9, 5);
    {
        TStore store(root, "TprmLangSQLiteProvider");
        AddTrans(store.Langs, 1025, "Save", "حفظ", quarter);
        AddTrans(store.Langs, 1033, "Save", "Save", early);
        // An empty translation is still a row of its own and must not be dropped.
        AddTrans(store.Langs, 1033, "Empty", "", early);
        store.Langs.Save();
        const std::string first = Sqlite3(path, "select * from LngItems order by LgtmLang, LgtmName;");
        // Nothing changed since the first Save, so the second must leave the same rows, without
        // duplicates or new dates.
        store.Langs.Save();
        EXPECT_EQ(Sqlite3(path, "select * from LngItems order by LgtmLang, LgtmName;"), first);
    }
    EXPECT_EQ(Sqlite3(path, "select LgtmLang || ' ' || LgtmName || ' ' || LgtmDate from LngItems "
                            "order by LgtmLang, LgtmName;"),
              "1025 Save 2025-03-05 14:07:09.250\n1033 Empty 2025-03-05 14:07:09.005\n"
              "1033 Save 2025-03-05 14:07:09.005");
    EXPECT_EQ(Sqlite3(path, "select LgtmValue from LngItems where LgtmLang = 1025;"), "حفظ");

    TStore reread(root, "TprmLangSQLiteProvider");
    ASSERT_EQ(reread.Langs.TransItems().Count(), 3);
    // "Save" exists in two languages, so the name alone does not pick the item; the language is
    // part of the lookup.
    const TprmTranslateItem* arabic = reread.Langs.TransItems().Find("Save", reread.Langs.FindLanguage(1025u));
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->Trans(), "حفظ");
    EXPECT_EQ(arabic->Source(), "prim");
    // Dates are compared as text because a TDateTime is a floating-point number of days and may
    // differ in its last bits.
    EXPECT_EQ(TprmLangSQLiteProvider::DateText(arabic->CreateDate()), "2025-03-05 14:07:09.250");
    const TprmTranslateItem* english = reread.Langs.TransItems().Find("Save", reread.Langs.FindLanguage(1033u));
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(TprmLangSQLiteProvider::DateText(english->CreateDate()), "2025-03-05 14:07:09.005");
}

TEST(prmLangStores, ARowOfAMissingLanguageIsReadWithoutALanguage) {
    kvtest::TempDir root;
    const std::string path = MakeLangsFile(root);
    Sqlite3(path, "pragma foreign_keys = off; insert into LngItems values (7, 'Lost', 'x', 'prim', "
                  "'2024-01-02 03:04:05');");
    TStore store(root, "TprmLangSQLiteProvider");
    ASSERT_EQ(store.Langs.TransItems().Count(), 1);
    const TprmTranslateItem* item = store.Langs.TransItems().Items(0);
    // The row is kept rather than skipped, with null for its language, so users of Language() must
    // expect null here.
    EXPECT_EQ(item->Language(), nullptr);
    EXPECT_EQ(TprmLangSQLiteProvider::DateText(item->CreateDate()), "2024-01-02 03:04:05.000");
}

TEST(prmLangStores, MakingALanguageCopiesTheSourceAndKeepsItsRows) {
    kvtest::TempDir root;
    const std::string path = MakeLangsFile(root);
    TStore store(root, "TprmLangSQLiteProvider");
    AddTrans(store.Langs, 1033, "Save", "Save", rtl::EncodeDateTime(2025, 3, 5, 14, 7, 9, 250));
    AddTrans(store.Langs, 1033, "Open", "Open", rtl::EncodeDateTime(2025, 3, 5, 14, 7, 9, 5));
    AddTrans(store.Langs, 1025, "Open", "فتح", rtl::Now());
    store.Langs.Save();
    // Only the two English rows are copied to 1036; the Arabic "Open" stays out. The copies keep
    // the dates of their sources to the millisecond instead of getting the current time.
    store.Langs.MakeLanguage("english", 1036, "french", "fr", "Français", false);
    EXPECT_EQ(Sqlite3(path, "select LngName || ' ' || LngCode || ' ' || LngLocal || ' ' || LngRightToLeft "
                            "from Languges where LngID = 1036;"),
              "french fr Français 0");
    EXPECT_EQ(Sqlite3(path, "select LgtmLang || ' ' || LgtmName || ' ' || LgtmValue || ' ' || LgtmDate from LngItems "
                            "where LgtmLang in (1033, 1036) order by LgtmLang, LgtmName;"),
              "1033 Open Open 2025-03-05 14:07:09.005\n1033 Save Save 2025-03-05 14:07:09.250\n"
              "1036 Open Open 2025-03-05 14:07:09.005\n1036 Save Save 2025-03-05 14:07:09.250");

    // A second language of that name is refused, and nothing of it stays.
    EXPECT_ANY_THROW(store.Langs.MakeLanguage("arabic", 1040, "french", "fr", "x", true));
    // The three languages of the schema and the first "french" make four. The Arabic source has a
    // row to copy, so a half-done attempt would show up under 1040.
    EXPECT_EQ(Sqlite3(path, "select count(*) from Languges;"), "4");
    EXPECT_EQ(Sqlite3(path, "select count(*) from LngItems where LgtmLang = 1040;"), "0");
}

TEST(prmLangStores, AWriterKilledMidwayLeavesASoundFile) {
    kvtest::TempDir root;
    const std::string path = MakeLangsFile(root);
    // Enough rows to make each Save take a while, so that the kill is likely to land inside one.
    constexpr int cItems = 3000;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child opens its own store after the fork, since an SQLite connection must not be carried
    // across one. It saves until it is killed and so never returns into the test runner.
    if (child == 0) {
        TStore store(root, "TprmLangSQLiteProvider");
        for (int i = 0; i < cItems; ++i)
            AddTrans(store.Langs, 1025, ("Key" + std::to_string(i)).c_str(), "نص طويل للترجمة", rtl::Now());
        for (;;)
            store.Langs.Save();
    }
    // Long enough for several writes to start and end, whatever the machine's load.
    ::usleep(1500 * 1000);
    ::kill(child, SIGKILL);
    // Waiting makes sure the writer is gone before sqlite3 opens the file.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Opening the file lets SQLite roll back a transaction that the kill cut short.
    EXPECT_EQ(Sqlite3(path, "pragma integrity_check;"), "ok");
    const std::string count = Sqlite3(path, "select count(*) from LngItems;");
    // A Save must be one transaction: 0 rows if the first never finished, otherwise all 3000. Any
    // other count would mean that part of a write was committed.
    EXPECT_TRUE(count == "0" || count == std::to_string(cItems)) << count;
    // WAL mode is recorded in the database file, so "delete" from a fresh connection shows that
    // the store left the rollback journal in use.
    EXPECT_EQ(Sqlite3(path, "pragma journal_mode;"), "delete");
}

TEST(prmLangStores, TheStoredDateTextIsReadStrictly) {
    struct TCase {
        const char* Text;
        const char* Expected;
    };
    // The milliseconds and the whole time part may be absent and then count as zero. Month 13 or a
    // word gives the zero TDateTime, which is 1899-12-30, instead of an error.
    const TCase cases[] = {{"2025-03-05 14:07:09.250", "2025-03-05 14:07:09.250"},
                           {"2025-03-05 14:07:09", "2025-03-05 14:07:09.000"},
                           {"2025-03-05", "2025-03-05 00:00:00.000"},
                           {"2025-13-05 14:07:09", "1899-12-30 00:00:00.000"},
                           {"soon", "1899-12-30 00:00:00.000"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TprmLangSQLiteProvider::DateText(TprmLangSQLiteProvider::TextDate(c.Text)), c.Expected);
    }
}

// --- language files -----------------------------------------------------------------------------

namespace {

// A "lang.conf" written in UTF-16LE by iconv, as a translator's editor saves it.
void WriteLangConf(const kvtest::TempDir& Root, const std::string& Folder, const std::string& Lines) {
    const fs::path folder = Root.Path() / "Languages" / Folder;
    fs::create_directories(folder);
    int status = 0;
    // With the byte order named in the encoding, iconv writes no byte order mark, so the file
    // starts directly with the first key.
    const std::string utf16 = kvtest::RunTool({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, Lines, status);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(status, 0);
    std::ofstream(folder / "lang.conf", std::ios::binary) << utf16;
}

// Here iconv reads the file itself, and the result is UTF-8 that can be searched with ordinary
// literals.
std::string FileText(const fs::path& Path) {
    int status = 0;
    std::string text = kvtest::RunTool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8", Path.string()}, status);
    EXPECT_EQ(status, 0);
    return text;
}

} // namespace

TEST(prmLangStores, LanguageFoldersNeedTheirConfAndReadItsKeys) {
    kvtest::TempDir root;
    // The folder gives the language its name, by which FindLanguage looks it up; the Name key only
    // fills LocalName.
    WriteLangConf(root, "arabic", "ID=1025\r\nCode=ar\r\nRightToLeft=True\r\nDefault=True\r\nName=العربية\r\n");
    WriteLangConf(root, "odd", "ID=eleven\r\nCode=xx\r\n");
    fs::create_directories(root.Path() / "Languages" / "stray");
    // A translation file alone does not make its folder a language.
    std::ofstream(root.Path() / "Languages" / "stray" / "prim.lng") << "not read";
    TStore store(root, "TprmLangFileProvider");
    ASSERT_EQ(store.Langs.LangItems().Count(), 2) << "the folder without lang.conf is skipped";
    const TprmLanguage* arabic = store.Langs.FindLanguage("arabic");
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->LangID(), 1025u);
    EXPECT_EQ(arabic->LangCode(), "ar");
    EXPECT_TRUE(arabic->IsRightToLeft());
    EXPECT_TRUE(arabic->IsDefault());
    EXPECT_EQ(arabic->LocalName(), "العربية");
    // Both path parameters end in a slash, so a file name can be appended directly.
    const std::string languages = (root.Path() / "Languages").string() + "/";
    EXPECT_EQ(arabic->Params()->GetParam("RootPath")->GetAsString(), languages);
    EXPECT_EQ(arabic->Params()->GetParam("Path")->GetAsString(), languages + "arabic/");
    EXPECT_EQ(arabic->Params()->GetParam("LangName")->GetAsString(), "arabic");
    const TprmLanguage* odd = store.Langs.FindLanguage("odd");
    ASSERT_NE(odd, nullptr);
    // A bad ID does not drop the language: it loads with 0, and the absent RightToLeft key reads
    // as false.
    EXPECT_EQ(odd->LangID(), 0u) << "an ID that is no number";
    EXPECT_FALSE(odd->IsRightToLeft());
}

TEST(prmLangStores, ANewSectionGivesAFileInEveryLanguageAndReadsBack) {
    kvtest::TempDir root;
    WriteLangConf(root, "arabic", "ID=1025\r\nRightToLeft=1\r\n");
    WriteLangConf(root, "english", "ID=1033\r\n");
    const TDateTime made = rtl::EncodeDateTime(2025, 3, 5, 14, 7, 9, 0);
    {
        TStore store(root, "TprmLangFileProvider");
        // Each section gets an item in just one language, and the apostrophes in this text check
        // that quoting survives the round trip.
        store.Langs.TransItems().AddTrans(store.Langs.FindLanguage("arabic"), "reports", "Title", "تقرير 'الشهر'",
                                          made);
        store.Langs.TransItems().AddTrans(store.Langs.FindLanguage("english"), "prim", "Save", "Save", made);
        store.Langs.Save();
    }
    // Two sections in two languages give four files, including two for which no item was added.
    for (const char* file : {"arabic/reports.lng", "arabic/prim.lng", "english/reports.lng", "english/prim.lng"})
        EXPECT_TRUE(fs::exists(root.Path() / "Languages" / file)) << file;
    // The file for a language without items in the section is written all the same, only without
    // an item block.
    EXPECT_EQ(FileText(root.Path() / "Languages" / "english" / "reports.lng").find("TpflItem {"), std::string::npos)
        << "an empty list";
    EXPECT_NE(FileText(root.Path() / "Languages" / "arabic" / "reports.lng").find("تقرير"), std::string::npos);

    TStore reread(root, "TprmLangFileProvider");
    ASSERT_EQ(reread.Langs.TransItems().Count(), 2);
    const TprmTranslateItem* title = reread.Langs.TransItems().Find("Title", reread.Langs.FindLanguage("arabic"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Trans(), "تقرير 'الشهر'");
    EXPECT_EQ(title->Source(), "reports");
    EXPECT_EQ(TprmLangSQLiteProvider::DateText(title->CreateDate()), "2025-03-05 14:07:09.000");
}

TEST(prmLangStores, ASectionThatIsNoFileNameWritesNothing) {
    kvtest::TempDir root;
    WriteLangConf(root, "english", "ID=1033\r\n");
    TStore store(root, "TprmLangFileProvider");
    // The section becomes the name of a .lng file in each language's folder, so both kinds of
    // slash, ".." and an empty name are refused.
    for (const char* section : {"../escape", "..", "a/b", "a\\b", ""}) {
        SCOPED_TRACE(section);
        EXPECT_FALSE(TprmLangFileProvider::IsSafeSectionName(section));
    }
    store.Langs.TransItems().AddTrans(store.Langs.FindLanguage("english"), "prim", "Save", "Save", rtl::Now());
    store.Langs.TransItems().AddTrans(store.Langs.FindLanguage("english"), "../../outside", "Key", "x", rtl::Now());
    EXPECT_THROW(store.Langs.Save(), EFCreateError);
    // Seen from Languages/english, "../../outside" would lead to the root folder itself.
    EXPECT_FALSE(fs::exists(root.Path() / "outside.lng"));
    // The valid "prim" section was added first, yet it has no file either: one refused name stops
    // the Save before anything is written.
    EXPECT_FALSE(fs::exists(root.Path() / "Languages" / "english" / "prim.lng"));
}
