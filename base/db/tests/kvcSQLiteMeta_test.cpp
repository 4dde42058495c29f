/*
 * Tests the schema reader for SQLite: what it lists of tables, views, triggers, indexes, columns
 * and database files. Most cases build one fixed schema in a temporary file, ask the engine
 * registry for a reader on that file's transaction, and compare the filled item lists with literal
 * names and attributes. The reader is reached through its base type, so the registry's choice of
 * class is exercised as well. Lists are compared in order, which makes the sort option part of
 * what is checked.
 */
#include "base/db/kvcSQLiteMeta.h"

#include "base/db/kvcDB.h"
#include "base/db/tests/kvcSQLiteTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using kvctest::TSQLiteFile;

namespace {

// Keeps the list's own order, so comparing the result checks the order of the items as well as
// their names.
std::vector<std::string> Names(const TkvcMetaItems& Items) {
    std::vector<std::string> names;
    for (const TkvcMetaItem* item : Items)
        names.push_back(item->Name());
    return names;
}

// A file with two tables, a view, indexes and triggers, and a reader on it.
struct TSchemaFile : TSQLiteFile {
    TSchemaFile() {
        // Objects are created out of alphabetical order (zeta before it's, b_ix before a_ix), so
        // that a sorted and an unsorted listing can be told apart.
        Execute("create table zeta (id integer primary key, name varchar(40) not null, note text default 'n/a')");
        // The apostrophe in the name breaks a lookup that puts the table name into an SQL string
        // without doubling the quote.
        Execute("create table \"it's\" (a integer, b integer, c integer)");
        Execute("create view alpha as select * from zeta");
        Execute("create unique index ix_zeta_name on zeta (name)");
        Execute("create index b_ix on \"it's\" (b, c)");
        Execute("create index a_ix on \"it's\" (a)");
        Execute("create trigger zeta_ins after insert on zeta begin select 1; end");
        Execute("create trigger quote_ins after insert on \"it's\" begin select 2; end");
        Meta = kvcDB::Engines().CreateMeta(*Transaction);
    }
    // As a member of the derived struct it is destroyed before the transaction and connection of
    // the base, which it reads through.
    std::unique_ptr<TkvcMeta> Meta;
};

} // namespace

TEST(kvcSQLiteMeta, RegisteredAsTheReaderOfSQLite) {
    TSQLiteFile file;
    std::unique_ptr<TkvcMeta> meta = kvcDB::Engines().CreateMeta(*file.Connection);
    EXPECT_NE(dynamic_cast<TkvcSQLiteMeta*>(meta.get()), nullptr);
    // A reader made from a connection has no transaction; the one in TSchemaFile is made from a
    // transaction instead.
    EXPECT_EQ(meta->Transaction(), nullptr);
}

TEST(kvcSQLiteMeta, ListsTablesViewsTriggersAndIndexes) {
    TSchemaFile file;
    struct TCase {
        const char* Title;
        TmetaKind Kind;
        // The table whose triggers or indexes are wanted; empty asks for those of the whole
        // database.
        std::string Of;
        TmetaEnumOptions Options;
        std::vector<std::string> Names;
    };
    // Without ekSort the expected tables stand in creation order. Kinds that SQLite does not have,
    // and a table that does not exist, must give an empty list and no error.
    const TCase cases[] = {
        {"tables", sokTable, "", {}, {"zeta", "it's"}},
        {"tables sorted", sokTable, "", {ekSort}, {"it's", "zeta"}},
        {"views", sokView, "", {ekSort}, {"alpha"}},
        {"all triggers", sokTrigger, "", {ekSort}, {"quote_ins", "zeta_ins"}},
        {"triggers of a table", sokTrigger, "zeta", {}, {"zeta_ins"}},
        {"triggers of a quoted name", sokTrigger, "it's", {}, {"quote_ins"}},
        {"all indexes", sokIndex, "", {ekSort}, {"a_ix", "b_ix", "ix_zeta_name"}},
        {"indexes of a table sorted", sokIndex, "it's", {ekSort}, {"a_ix", "b_ix"}},
        {"nothing of a missing table", sokIndex, "missing", {}, {}},
        {"no sequences", sokSequence, "", {}, {}},
        {"no procedures", sokProcedure, "", {}, {}},
        {"no domains", sokDomain, "", {}, {}},
        {"no constraints", sokConstraint, "zeta", {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TkvcMetaItems items;
        file.Meta->EnumObjects(items, c.Kind, c.Of, c.Options);
        EXPECT_EQ(Names(items), c.Names);
        for (const TkvcMetaItem* item : items)
            EXPECT_EQ(item->Kind(), c.Kind);
    }
}

TEST(kvcSQLiteMeta, TablesAndIndexesCarryTheirTypeAndUniqueness) {
    TSchemaFile file;
    TkvcMetaItems tables;
    file.Meta->EnumTables(tables, "", {});
    // Stops the test here, since the next lines dereference what Find returns.
    ASSERT_NE(tables.Find("zeta"), nullptr);
    EXPECT_EQ(tables.Find("zeta")->SQLType(), "Table");
    EXPECT_EQ(tables.Find("zeta")->Definitions().Values("Type"), "Table");
    EXPECT_EQ(tables.Find("zeta")->Definitions().Values("Table"), "zeta");

    TkvcMetaItems indexes;
    file.Meta->EnumIndices(indexes, "zeta", {});
    ASSERT_EQ(Names(indexes), (std::vector<std::string>{"ix_zeta_name"}));
    EXPECT_EQ(indexes.Items(0)->SQLType(), "Index");
    EXPECT_EQ(indexes.Items(0)->Attributes().Values("unique"), "1");
}

TEST(kvcSQLiteMeta, FieldsCarryTypeNullabilityKeyAndDefault) {
    TSchemaFile file;
    TkvcMetaItems fields;
    file.Meta->EnumFields(fields, "zeta", {});
    ASSERT_EQ(Names(fields), (std::vector<std::string>{"id", "name", "note"}));
    struct TCase {
        const char* Name;
        const char* Type;
        const char* Nullable;
        const char* Primary;
        const char* Default;
        const char* Cid;
    };
    // The id column counts as nullable because its declaration has no "not null", primary key or
    // not. The default is the SQL text with its quotes, not the bare value, and cid is the
    // column's position from 0. The types integer and text come back in capitals, while
    // varchar(40) keeps its spelling.
    const TCase cases[] = {
        {"id", "INTEGER", "1", "1", "", "0"},
        {"name", "varchar(40)", "0", "0", "", "1"},
        {"note", "TEXT", "1", "0", "'n/a'", "2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TkvcMetaItem* item = fields.Find(c.Name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Kind(), sokField);
        EXPECT_EQ(item->SQLName(), c.Name);
        EXPECT_EQ(item->SQLType(), "Field");
        EXPECT_EQ(item->Definitions().Values("Type"), "Field");
        EXPECT_EQ(item->Definitions().Values("Field"), c.Name);
        const TkvcMetaAttributes& attributes = item->Attributes();
        // The number of attributes and the places of the first and last are fixed too, so adding
        // or moving one breaks this test.
        ASSERT_EQ(attributes.Count(), 5);
        EXPECT_EQ(attributes.Items(0)->Name(), "type");
        EXPECT_EQ(attributes.Values("type"), c.Type);
        EXPECT_EQ(attributes.Values("nullable"), c.Nullable);
        EXPECT_EQ(attributes.Values("primary"), c.Primary);
        EXPECT_EQ(attributes.Values("dflt_value"), c.Default);
        EXPECT_EQ(attributes.Items(4)->Name(), "cid");
        EXPECT_EQ(attributes.Values("cid"), c.Cid);
    }
    TkvcMetaItems sorted;
    file.Meta->EnumFields(sorted, "it's", {ekSort});
    EXPECT_EQ(Names(sorted), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(kvcSQLiteMeta, GivesTriggerSourcesAndIndexInfo) {
    TSchemaFile file;
    TStringList source;
    file.Meta->GetTriggerSource(source, "zeta_ins", {});
    ASSERT_EQ(source.Count(), 1);
    // SQLite writes the leading CREATE TRIGGER in capitals itself and keeps the rest of the
    // statement as it was typed.
    EXPECT_EQ(source.Strings(0), "CREATE TRIGGER zeta_ins after insert on zeta begin select 1; end");

    TkvcMetaItems info;
    file.Meta->GetIndexInfo(info, "b_ix", {});
    // The index covers b and c, yet the four items describe its first column only: b is column 1
    // of the table (a is 0) and stands at place 0 in the index.
    ASSERT_EQ(Names(info), (std::vector<std::string>{"Name", "Field", "CID", "Sequence NO"}));
    EXPECT_EQ(info.Find("Name")->Attributes().Values("name"), "b_ix");
    EXPECT_EQ(info.Find("Field")->Attributes().Values("field"), "b");
    EXPECT_EQ(info.Find("CID")->Attributes().Values("cid"), "1");
    EXPECT_EQ(info.Find("Sequence NO")->Attributes().Values("seqno"), "0");

    TkvcMetaItems none;
    file.Meta->GetIndexInfo(none, "missing", {});
    EXPECT_EQ(none.Count(), 0);
    // The two names after the question marks stay in the text as parameters for the caller to
    // fill.
    EXPECT_EQ(file.Meta->GetNewFieldSQL("zeta"), "alter table zeta add ?FieldName ?FieldType");
}

TEST(kvcSQLiteMeta, ListsTheDatabaseFilesOfAFolder) {
    kvtest::TempDir dir;
    // Only a and b qualify: the other two names do not end in .sqlite, and the folder made below
    // has the right ending but is no file.
    for (const char* name : {"b.sqlite", "a.sqlite", "notes.txt", "c.sqlite.bak"})
        std::ofstream(dir.File(name)) << "x";
    std::filesystem::create_directory(dir.File("folder.sqlite"));
    TSQLiteFile file;
    std::unique_ptr<TkvcMeta> meta = kvcDB::Engines().CreateMeta(*file.Transaction);
    TkvcServerInfo info;
    // For this engine the host is the folder that is searched for database files.
    info.Host = dir.Path().string();
    meta->SetServerInfo(info);
    TkvcMetaItems databases;
    meta->EnumDatabases(databases, {});
    EXPECT_EQ(Names(databases), (std::vector<std::string>{"a.sqlite", "b.sqlite"}));
    EXPECT_EQ(databases.Items(0)->Kind(), sokDatabase);

    // Without a host of its own the reader takes its connection's.
    std::unique_ptr<TkvcMeta> linked = kvcDB::Engines().CreateMeta(*file.Transaction);
    // Set after the reader was made, so the host must be looked up at the time of listing and not
    // at creation.
    file.Connection->SetHost(dir.Path().string());
    TkvcMetaItems viaConnection;
    linked->EnumDatabases(viaConnection, {});
    EXPECT_EQ(Names(viaConnection), (std::vector<std::string>{"a.sqlite", "b.sqlite"}));
}
