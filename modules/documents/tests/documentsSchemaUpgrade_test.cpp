// A firm database that the client's first start made before the documents
// schema project (resource/documents.psq) reached the program: the next start
// against it makes the documents tables, views and functions and keeps every
// row of the core's. One made by the project's first version gets the
// indexes and the code function of the current one, keeping its documents.
#include "core/model/tests/vqeFirmDatabase.h"
#include "modules/documents/tests/documentsSchemaObjects.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// The schema project the program had before documents.psq reached it (the
// core's alone; the modules' projects came after it), copied into Folder.
void CopyProjectsBeforeDocuments(const std::filesystem::path& Folder) {
    namespace fs = std::filesystem;
    // The EXPECT only records a missing documents.psq and lets the copy go on. Without it, a build
    // that forgot the file would show up later as a puzzling rebuild failure. copy_file throws if
    // core.psq is missing or already in Folder, so Folder has to be a fresh one.
    const fs::path resource = vqetest::ResourceFolder();
    EXPECT_TRUE(fs::exists(resource / "documents.psq")) << "the build puts documents.psq beside the program";
    fs::copy_file(resource / "core.psq", Folder / "core.psq");
}

// Each row of a table as JSON, in key order.
std::string UpgradeRows(TkvcSQLConnection& Connection, const std::string& Table, const std::string& Key) {
    // The order by is needed because a rebuilt table may hand its rows back in another physical
    // order. to_jsonb puts column names beside the values, so a lost or renamed column changes the
    // text as much as a changed value does. string_agg over an empty table is null, not an empty
    // string.
    return Scalar(Connection,
                  "select string_agg(to_jsonb(t)::text, E'\\n' order by t.\"" + Key + "\") from \"" + Table + "\" t");
}

} // namespace

// Fills a database made from the core project alone, snapshots its tables as text, lets AutoDB
// rebuild it with the documents project and compares the snapshots. The inserted values are picked
// to be easily damaged by a careless copy.
TEST(DocumentsSchemaUpgrade, AFirmDatabaseMadeBeforeTheDocumentsProjectGetsItKeepingItsRows) {
    KV_REQUIRE_PG();
    kvtest::TempDir before;
    CopyProjectsBeforeDocuments(before.Path());
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create(before.Path().string()));
    // Key is the column each snapshot is sorted by, so it must be unique in its table. Users and
    // Departments have no entry because the rows inserted there are read through Elements.
    const struct {
        const char* Table;
        const char* Key;
    } tables[] = {{"Elements", "ElmID"},   {"Sessions", "SesID"},  {"Journals", "JurID"},
                  {"Registry", "RegName"}, {"Muniments", "MunID"}, {"Attachments", "AttID"}};
    // Declared outside the block below, since the snapshots are needed again after the rebuild,
    // when that connection is gone.
    std::map<std::string, std::string> rows;
    {
        // The block closes this connection before the rebuild. PostgreSQL refuses to rename or
        // drop a database that still has sessions on it.
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        for (const vqetest::TSchemaObject& object : vqrtest::kDocumentsObjects) {
            SCOPED_TRACE(std::string(object.Kind) + " " + object.Name);
            // If an object were there already, finding it after the upgrade would prove nothing,
            // so the test stops here.
            ASSERT_FALSE(vqetest::SchemaObjectExists(*connection, object)) << "made without the documents project";
        }
        (void)Scalar(*connection, "select procLogin(1, 'قبل الأرشيف')");
        // This user takes ElmID 1 and the department below ElmID 2, which the sequence check near
        // the end counts on.
        vqetest::Exec(*connection, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrPassword\") values "
                                   "('عبد الرحمن بن عبد العزيز آل سعود', 'abdulrahman', 'pbkdf2$1$s$h')");
        vqetest::Exec(*connection, "insert into \"Departments\" (\"ElmName\", \"ElmCode\") values ('الأرشيف', 'D-1')");
        // The amounts have 18 significant digits, more than a double keeps, and the reference is
        // the largest signed 64-bit integer. Copying either through floating point would change
        // the snapshot.
        vqetest::Exec(*connection, "insert into \"Journals\" (\"JurName\", \"JurDebit\", \"JurCredit\", \"JurRefID\") "
                                   "values ('حد', 99999999999999.9999, -99999999999999.9999, 9223372036854775807)");
        // The doubled quote stores a single one, so a copy that writes the value back as SQL text
        // has to escape it again.
        vqetest::Exec(*connection, "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                                   "values ('Profile', 0, 'ArchivePath', '/srv/أرشيف''s')");
        vqetest::Exec(*connection,
                      "insert into \"Muniments\" (\"MunName\", \"MunGuid\") values ('Archives', 'Archives')");
        // 5000000000 does not fit in 32 bits. The 'Documents' guid is what lets viewAttNumbers
        // count this row after the upgrade.
        vqetest::Exec(*connection, "insert into \"Attachments\" (\"AttName\", \"AttGuid\", \"AttRefID\") values "
                                   "('عقد.pdf', 'Documents', 5000000000)");
        // Taken after the last insert, so the snapshots hold every row added above.
        for (const auto& table : tables)
            rows[table.Table] = UpgradeRows(*connection, table.Table, table.Key);
    }

    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    {
        std::unique_ptr<TDatabaseInfoList> list = scriptor->Check(firm.Name);
        // Compares the whole set of states, so any further state beside dsNeedRebuild fails as
        // well.
        EXPECT_EQ(list->State(), TDatabaseInfoStates{dsNeedRebuild});
        // Stops the test on an empty list, because Items(0) is read next.
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->Items(0)->Name(), "Core");
    }
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());

    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const vqetest::TSchemaObject& object : vqrtest::kDocumentsObjects) {
        SCOPED_TRACE(std::string(object.Kind) + " " + object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, object));
    }
    // Each project has its own row under the 'Database' class. The names are spelled out because
    // the full set of projects registers more than these two.
    EXPECT_EQ(Scalar(*connection, "select count(*) from \"Guids\" where \"GudClassGuid\" = 'Database' and "
                                  "\"GudName\" in ('Core', 'Docvault')"),
              "2");
    for (const auto& table : tables) {
        SCOPED_TRACE(table.Table);
        // Two empty tables would compare equal, so this makes sure there was a row to keep.
        EXPECT_NE(rows[table.Table], "<null>");
        EXPECT_EQ(UpgradeRows(*connection, table.Table, table.Key), rows[table.Table]);
    }
    // The documents objects work on the kept rows.
    (void)Scalar(*connection, "select procLogin(1, 'بعد الأرشيف')");
    // No parent and no code are given, so the database has to work out the code itself; the first
    // root document gets 01.
    EXPECT_EQ(Scalar(*connection, "insert into \"Documents\" (\"DocName\") values ('ملف') returning \"DocCode\""),
              "01");
    EXPECT_EQ(Scalar(*connection, "select count(*) from \"viewAttNumbers\""), "1") << "the attachment kept is numbered";
    // The kept rows hold ElmID 1 and 2. A sequence that restarted with the rebuild would hand out
    // 1 again instead of 3.
    vqetest::Exec(*connection, "insert into \"Departments\" (\"ElmName\") values ('بعد')");
    EXPECT_EQ(Scalar(*connection, "select max(\"ElmID\") from \"Elements\""), "3") << "the element sequence goes on";
    // Recorded after the inserts and before the second start, to be compared with the shape found
    // afterwards.
    const std::string shape = vqetest::SchemaShape(*connection);
    connection.reset();

    // A second start changes nothing.
    const std::vector<std::string> databases = firm.Databases();
    EXPECT_EQ(databases.size(), 2u) << "the firm database and the one it was rebuilt from";
    EXPECT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_EQ(firm.Databases(), databases) << "no second rebuild";
    connection = firm.Connect();
    EXPECT_EQ(vqetest::SchemaShape(*connection), shape);
    EXPECT_EQ(Scalar(*connection, "select \"DocName\" from \"Documents\""), "ملف");
}

// Starts from a current database and takes it back to the older state by hand, then expects AutoDB
// to restore what was removed.
TEST(DocumentsSchemaUpgrade, AFirmDatabaseOfTheFirstDocumentsVersionGetsTheKindIndexesKeepingItsDocuments) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    {
        // What the first version made: no look-up indexes by kind, the code
        // function without its settings, and Docvault at version 1.
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        vqetest::Exec(*connection, "drop index idxdocumentskindcodes");
        vqetest::Exec(*connection, "drop index idxdocumentskindnames");
        // Clears the settings attached to the function, leaving proconfig null, so the check of
        // proconfig below can only pass if the upgrade sets them again.
        vqetest::Exec(*connection, "alter function fnNewDocCode(bigint) reset all");
        vqetest::Exec(*connection, "update \"Guids\" set \"GudVersion\" = 1 where \"GudClassGuid\" = 'Database' and "
                                   "\"GudName\" = 'Docvault'");
        (void)Scalar(*connection, "select procLogin(1, 'قبل')");
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; it would come
        // back ending in 992. The code K-1 is given by hand, so a rebuild that generated codes
        // anew would show too.
        vqetest::Exec(*connection, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocMuniment\") "
                                   "values (9007199254740993, 'عقد توريد المعدات الطبية', 'K-1', 70)");
    }
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    EXPECT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Name)->State().Empty());

    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const char* index : {"idxdocumentskindcodes", "idxdocumentskindnames"}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, {"i", index}));
    }
    // pg_proc holds the name in lower case because it was created unquoted. The two settings steer
    // the planner away from sequential and bitmap scans, which leaves plain index scans preferred.
    EXPECT_EQ(Scalar(*connection, "select array_to_string(proconfig, ',') from pg_proc where proname = 'fnnewdoccode'"),
              "enable_seqscan=off,enable_bitmapscan=off");
    EXPECT_EQ(Scalar(*connection, "select \"DocName\" || '|' || \"DocCode\" from \"Documents\" where \"DocID\" = "
                                  "9007199254740993"),
              "عقد توريد المعدات الطبية|K-1");
}
