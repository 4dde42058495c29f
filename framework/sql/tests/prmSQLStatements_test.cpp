// Insert, update, upsert and delete text: exact texts, the refusals without
// keys, and the statements run on PostgreSQL and SQLite with their parameters.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include <gtest/gtest.h>

namespace {

using sqltest::TBinds;
using sqltest::TRows;
using sqltest::TScopedEngine;

TEST(prmSQLStatements, OneShotTexts) {
    // The engine has to be in place before the table below, because the texts are built while the
    // array is initialised. With true the names come out in double quotes; GatherTexts passes
    // false and gets them bare.
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    struct TCase {
        const char* Name;
        TSQLText Got;
        const char* Want;
    };
    // An ex-field is "function->column": "lower->BilCode" writes lower(?BilCode) into BilCode, and
    // items with a missing half are dropped. Empty names in the field and key lists are skipped
    // without leaving a stray comma or "and". A select by id drops its where-clause when the id
    // field is empty or the id is 0, so it then reads the whole table. An upsert sets the non-key
    // columns, or just those named in its last list; if only keys are given, nothing is left to
    // set and the text ends in "do nothing".
    const TCase cases[] = {
        {"update of Bills", prmSQL::ForUpdate("Bills", {"BilNote"}, {"BilID"}),
         "update \"Bills\" set \r\"BilNote\"= ?BilNote\rwhere \"BilID\"= ?BilID"},
        {"update skips an empty first key", prmSQL::ForUpdate("Bills", {"BilNote", ""}, {"", "BilID", "BilKind"}),
         "update \"Bills\" set \r\"BilNote\"= ?BilNote\rwhere \"BilID\"= ?BilID and \"BilKind\"= ?BilKind"},
        {"update with ex-field and returns",
         prmSQL::ForUpdate("Bills", {"BilNote"}, {"BilID"}, {"BilID", ""}, {"lower->BilCode"}),
         "update \"Bills\" set \r\"BilNote\"= ?BilNote, \"BilCode\" = lower(?BilCode)\rwhere \"BilID\"= ?BilID "
         "returning \"BilID\""},
        {"insert with ex-field and returns",
         prmSQL::ForInsert("Bills", {"BilID", "BilNote"}, {"BilID"}, {"lower->BilCode", "->x", "upper->", "plain"}),
         "insert into \"Bills\"(\"BilID\", \"BilNote\", \"BilCode\") values ( ?BilID,  ?BilNote, lower(?BilCode))"
         "\rreturning \"BilID\""},
        {"select by id without id field", prmSQL::ForSelectID("Bills", {"BilID", "BilNote"}, "", 5),
         "select \"BilID\", \"BilNote\" from \"Bills\" "},
        {"select by id 0", prmSQL::ForSelectID("Bills", {"BilID"}, "BilID", 0), "select \"BilID\" from \"Bills\" "},
        {"select by id locked", prmSQL::ForSelectID("Bills", {"BilID"}, "BilID", 7, true),
         "select \"BilID\" from \"Bills\"  where \"BilID\" = 7 for update nowait"},
        {"select fields", prmSQL::SelectFields({"A", "", "B"}), "\"A\", \"B\""},
        {"upsert", prmSQL::ForUpsert("Bills", {"BilID", "BilNote", "BilKind"}, {"BilID"}, false, {"BilNote"}),
         "insert into \"Bills\"(\"BilID\", \"BilNote\", \"BilKind\") values ( ?BilID,  ?BilNote,  ?BilKind)\r"
         "on conflict (\"BilID\") do update set\r  \"BilNote\" = excluded.\"BilNote\",   \"BilKind\" = "
         "excluded.\"BilKind\"\rreturning \"BilNote\""},
        {"upsert of named fields only",
         prmSQL::ForUpsert("Bills", {"BilID", "BilNote", "BilKind"}, {"BilID"}, false, {}, {"BilKind"}),
         "insert into \"Bills\"(\"BilID\", \"BilNote\", \"BilKind\") values ( ?BilID,  ?BilNote,  ?BilKind)\r"
         "on conflict (\"BilID\") do update set\r  \"BilKind\" = excluded.\"BilKind\""},
        {"upsert of keys only does nothing", prmSQL::ForUpsert("Bills", {"BilID"}, {"BilID"}, false),
         "insert into \"Bills\"(\"BilID\") values ( ?BilID)\ron conflict (\"BilID\") do nothing"},
        {"upsert asked to do nothing", prmSQL::ForUpsert("Bills", {"BilID", "BilNote"}, {"BilID"}, true),
         "insert into \"Bills\"(\"BilID\", \"BilNote\") values ( ?BilID,  ?BilNote)\ron conflict (\"BilID\") do "
         "nothing"},
        {"update or insert: update", prmSQL::ForUpdateOrInsert(true, false, "Bills", {"BilNote"}, {"BilID"}),
         "update \"Bills\" set \r\"BilNote\"= ?BilNote\rwhere \"BilID\"= ?BilID"},
        {"update or insert: insert", prmSQL::ForUpdateOrInsert(false, false, "Bills", {"BilNote"}, {"BilID", ""}),
         "insert into \"Bills\"(\"BilNote\") values ( ?BilNote)\rreturning \"BilID\""},
        {"update or insert: insert, returning", prmSQL::ForUpdateOrInsert(false, true, "Bills", {"BilNote"}, {"BilID"}),
         "insert into \"Bills\"(\"BilNote\") values ( ?BilNote)\rreturning \"BilID\""},
        {"delete skips empty keys", prmSQL::ForDelete("Bills", {"", "BilID", ""}),
         "delete from \"Bills\"\r\rwhere \"BilID\"= ?BilID"},
        {"keyed select", prmSQL::ForSelect("Bills", {"BilNote"}, {"BilID"}),
         "select \r  \"BilNote\" \rfrom \"Bills\"\rwhere  (\"BilID\" = ?BilID)"},
    };
    // The comparison is exact, down to the "\r" line breaks and doubled blanks, so a change of
    // layout in the builders shows up here as well.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Want);
    }
}

TEST(prmSQLStatements, ProcessExFieldsSkipsHalfItems) {
    std::vector<std::string> calls;
    // The split is at the first "->", so "trim->a->b" gives the function trim and the name a->b.
    // An item without an arrow, or with one side empty, never reaches the callback.
    prmSQL::ProcessExFields({"lower->Code", "->Code", "lower->", "Code", "trim->a->b"},
                            [&](const std::string& f, const std::string& n) { calls.push_back(f + "|" + n); });
    EXPECT_EQ(calls, (std::vector<std::string>{"lower|Code", "trim|a->b"}));
}

TEST(prmSQLStatements, NoDeleteOrUpdateWithoutKeys) {
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    EXPECT_THROW((void)prmSQL::ForDelete("Bills", {}), ESQLTextError);
    // A list of empty names counts as no keys at all; a check on the list's size alone would let
    // it through.
    EXPECT_THROW((void)prmSQL::ForDelete("Bills", {"", ""}), ESQLTextError);
    // An update without a where-clause would change every row.
    EXPECT_THROW((void)prmSQL::ForUpdate("Bills", {"BilNote"}, {}), ESQLTextError);
    // Neither a returning list nor an ex-field makes up for the missing key.
    EXPECT_THROW((void)prmSQL::ForUpdate("Bills", {"BilNote"}, {"", ""}, {"BilID"}, {"lower->BilCode"}), ESQLTextError);
    // The first flag picks the update, which then refuses in the same way as ForUpdate.
    EXPECT_THROW((void)prmSQL::ForUpdateOrInsert(true, false, "Bills", {"BilNote"}, {}), ESQLTextError);
    EXPECT_THROW((void)prmSQL::ForUpdateOrInsert(true, true, "Bills", {"BilNote"}, {""}), ESQLTextError);
    // The insert form needs no key.
    EXPECT_EQ(prmSQL::ForUpdateOrInsert(false, false, "Bills", {"BilNote"}, {}),
              "insert into \"Bills\"(\"BilNote\") values ( ?BilNote)");
    // BilNote is registered without the key flag, so the gather has a field to set but nothing for
    // a where-clause.
    TSQLGather gather("Bills");
    gather.RegisterField("BilNote");
    EXPECT_THROW((void)gather.MakeUpdateSQL(), ESQLTextError);
    EXPECT_THROW((void)gather.MakeDeleteSQL(), ESQLTextError);
    // An ex-field's function is code: only a plain function name passes.
    EXPECT_THROW((void)prmSQL::ForInsert("Bills", {"BilID"}, {}, {"now();drop table x;lower->BilCode"}), ESQLTextError);
}

TEST(prmSQLStatements, GatherTexts) {
    TScopedEngine scope(prmSQL::pgSQLEngine(false));
    TSQLGather gather("T");
    gather.RegisterField("Name");
    // The extra insert value goes into the text as it stands, so now() runs as a function. ID is
    // not registered yet and appears in the returning list alone.
    EXPECT_EQ(gather.MakeInsertSQL({"Stamp"}, {"now()"}, {"ID"}),
              "insert into T (Name,Stamp) values (?Name,now())returning ID");
    // The second argument marks a key. From here on ID is part of the inserted columns, in the
    // order of registration, and of the where-clause.
    gather.RegisterField("ID", true);
    EXPECT_EQ(gather.MakeInsertSQL(), "insert into T (Name,ID) values (?Name,?ID)");
    // Unlike in the insert, an extra update value becomes a quoted literal: it's is written as
    // 'it''s'. The key ID moves to the where-clause and is not set.
    EXPECT_EQ(gather.MakeUpdateSQL({"Note"}, {"it's"}), "update T set Name = ?Name,Note = 'it''s' where ID = ?ID ");
    gather.RegisterField("Kind", true);
    // A delete uses just the keys, so Name does not appear.
    EXPECT_EQ(gather.MakeDeleteSQL(), "delete from T where ID = ?ID and Kind = ?Kind");
}

// PostgreSQL folds unquoted names to lower case, so the schema has to quote its mixed-case names
// just as the engine does. The primary key is what "on conflict" refers to in the upserts.
const char* const BillsSchema = "create table \"Bills\" (\"BilID\" int primary key, \"BilNote\" text, "
                                "\"BilKind\" int, \"BilCode\" text, \"Stamp\" timestamp)";

TEST(prmSQLStatements, RunOnPostgreSQL) {
    KV_REQUIRE_PG();
    TScopedEngine scope(prmSQL::pgSQLEngine(true));
    sqltest::TPGPeer peer;
    peer.Exec(BillsSchema);

    // The steps below build on each other's rows: 1 and 2 are inserted, changed and read back, 3
    // is added and deleted again. A step moved or removed changes what the later ones find.
    TSQLGather gather("Bills");
    gather.RegisterField("BilID", true);
    gather.RegisterField("BilNote");
    // Stamp has no bound value, since now() is part of the text; the returned row is the key that
    // was bound.
    EXPECT_EQ(peer.Query(gather.MakeInsertSQL({"Stamp"}, {"now()"}, {"BilID"}).View(),
                         {{"BilID", "1"}, {"BilNote", "first"}}),
              (TRows{{"1"}}));
    EXPECT_EQ(peer.Query(prmSQL::ForInsert("Bills", {"BilID", "BilNote"}, {"BilID"}, {"lower->BilCode"}).View(),
                         {{"BilID", "2"}, {"BilNote", "second"}, {"BilCode", "AbC"}}),
              (TRows{{"2"}}));
    (void)peer.Query(gather.MakeUpdateSQL({"BilCode"}, {"o'k"}).View(), {{"BilID", "1"}, {"BilNote", "one"}});
    // Row 2 exists already, so this takes the update branch and returns the new note.
    EXPECT_EQ(peer.Query(prmSQL::ForUpsert("Bills", {"BilID", "BilNote"}, {"BilID"}, false, {"BilNote"}).View(),
                         {{"BilID", "2"}, {"BilNote", "two"}}),
              (TRows{{"two"}}));
    // With only the key given the conflict does nothing, and PostgreSQL returns no row for an
    // insert that was skipped, in spite of the returning list.
    EXPECT_EQ(peer.Query(prmSQL::ForUpsert("Bills", {"BilID"}, {"BilID"}, false, {"BilID"}).View(), {{"BilID", "2"}}),
              (TRows{}));
    EXPECT_EQ(peer.Query(prmSQL::ForUpdate("Bills", {"BilKind"}, {"BilID"}, {"BilKind"}).View(),
                         {{"BilID", "2"}, {"BilKind", "9"}}),
              (TRows{{"9"}}));
    // The first flag is false, so this inserts; key 3 is new and comes back through the returning
    // list.
    EXPECT_EQ(peer.Query(prmSQL::ForUpdateOrInsert(false, true, "Bills", {"BilID", "BilNote"}, {"BilID"}).View(),
                         {{"BilID", "3"}, {"BilNote", "three"}}),
              (TRows{{"3"}}));
    // The id 1 is written into the text, so no parameter is bound. The code o'k comes back with
    // its single apostrophe, which shows that the literal in the update was quoted rightly.
    EXPECT_EQ(peer.Query(prmSQL::ForSelectID("Bills", {"BilNote", "BilCode"}, "BilID", 1, true).View()),
              (TRows{{"one", "o'k"}}));
    // The code was bound as AbC and stored through lower(); the later upsert and update left that
    // column alone.
    EXPECT_EQ(
        peer.Query(prmSQL::ForSelect("Bills", {"BilNote", "BilCode", "BilKind"}, {"BilID"}).View(), {{"BilID", "2"}}),
        (TRows{{"two", "abc", "9"}}));
    (void)peer.Query(prmSQL::ForDelete("Bills", {"", "BilID"}).View(), {{"BilID", "3"}});
    (void)peer.Query(gather.MakeDeleteSQL().View(), {{"BilID", "1"}});
    // Row 2 is still there, so both deletes were held to their keys.
    EXPECT_EQ(peer.Query("select \"BilID\" from \"Bills\" order by 1"), (TRows{{"2"}}));
}

TEST(prmSQLStatements, RunOnSQLite) {
    std::string missing;
    auto peer = sqltest::TSQLitePeer::Open(missing);
    // Open hands back nothing when it cannot provide SQLite and puts the reason into missing,
    // which then becomes the skip message.
    if (!peer) GTEST_SKIP() << missing;
    TScopedEngine scope(prmSQL::sqliteSQLEngine());
    // SQLite ignores case in names, so the schema can do without the quotes that the PostgreSQL
    // one needs.
    peer->Exec("create table Bills (BilID int primary key, BilNote text, BilKind int, BilCode text)");
    EXPECT_EQ(peer->Query(prmSQL::ForInsert("Bills", {"BilID", "BilNote"}, {"BilID"}, {"lower->BilCode"}).View(),
                          {{"BilID", "1"}, {"BilNote", "one"}, {"BilCode", "AB"}}),
              (TRows{{"1"}}));
    // Key 1 was inserted just above, so this conflicts and updates the note.
    EXPECT_EQ(peer->Query(prmSQL::ForUpsert("Bills", {"BilID", "BilNote"}, {"BilID"}, false, {"BilNote"}).View(),
                          {{"BilID", "1"}, {"BilNote", "uno"}}),
              (TRows{{"uno"}}));
    (void)peer->Query(prmSQL::ForUpdate("Bills", {"BilKind"}, {"BilID"}).View(), {{"BilID", "1"}, {"BilKind", "4"}});
    // The lock flag is left out, as SQLite has no "for update". The code ab was lowered on insert
    // and has survived the upsert and the update.
    EXPECT_EQ(peer->Query(prmSQL::ForSelectID("Bills", {"BilNote", "BilKind", "BilCode"}, "BilID", 1).View()),
              (TRows{{"uno", "4", "ab"}}));
    (void)peer->Query(prmSQL::ForDelete("Bills", {"BilID"}).View(), {{"BilID", "1"}});
    // A count returns one row even for an empty table, hence {{"0"}} and not an empty result.
    EXPECT_EQ(peer->Query("select count(*) from Bills"), (TRows{{"0"}}));
}

} // namespace
