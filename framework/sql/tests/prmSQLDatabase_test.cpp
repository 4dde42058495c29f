// The statements the builder writes, run on the test PostgreSQL cluster and
// on SQLite 3 with their "?Name" parameters bound.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sqltest::TBinds;
using sqltest::TRows;
using sqltest::TScopedEngine;

// Both fixtures run these statements, so they hold only what PostgreSQL and SQLite both accept.
// The expected rows of the shapes follow from these values: material 4 has a null "MatUnity", so
// an inner join drops it and a left join keeps it, and Cherry is the one inactive material, so
// conditional aggregates differ from plain ones in class 6.
const char* const MaterialsSchema[] = {
    "create table \"Units\" (\"UntID\" int primary key, \"UntName\" text)",
    "create table \"Materials\" (\"MatID\" int primary key, \"MatName\" text, \"MatClass\" int, "
    "\"MatUnity\" int, \"MatActive\" boolean, \"MatPrice\" numeric(18,4))",
    "insert into \"Units\" values (1, 'piece'), (2, 'box')",
    "insert into \"Materials\" values (1, 'Apple', 5, 1, true, 2.5), (2, 'Banana', 5, 2, true, 1.25), "
    "(3, 'Cherry', 6, 1, false, 7), (4, 'Date', 6, null, true, 3)",
};

class prmSQLPostgreSQL : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        Peer = std::make_unique<sqltest::TPGPeer>();
        for (const char* sql : MaterialsSchema)
            Peer->Exec(sql);
        // Arrays and ranges are PostgreSQL types, so these columns are added here and not in the
        // shared schema.
        Peer->Exec("alter table \"Materials\" add \"MatTags\" int[], add \"MatPeriod\" int4range");
        // Material 1 gets tags {1,11} and period [10,20), material 3 gets {3,13} and [30,40). The
        // upper end of an int4range is exclusive, so neighbouring periods touch without
        // overlapping.
        Peer->Exec("update \"Materials\" set \"MatTags\" = array[\"MatID\", \"MatID\" + 10], "
                   "\"MatPeriod\" = int4range(\"MatID\" * 10, \"MatID\" * 10 + 10)");
    }
    // A member, so the engine is chosen before SetUp runs and, being declared first, outlives
    // Peer. The schema quotes its mixed-case names, and PostgreSQL folds unquoted names to lower
    // case, so the builder has to quote too.
    TScopedEngine Scope{prmSQL::pgSQLEngine(true)};
    std::unique_ptr<sqltest::TPGPeer> Peer;
};

// One select to build and run: Fill registers its parts on an empty gather, Binds gives the values
// of its "?Name" parameters without the question mark, and Rows holds the expected cells as text.
struct TShape {
    const char* Name;
    std::function<void(TSQLGather&)> Fill;
    TBinds Binds;
    TRows Rows;
};

// Each shape's select over Materials, run with its parameters; the shape
// named Keyed selects by its key fields for update nowait.
template <typename P, size_t N> void RunShapes(P& Peer, const TShape (&Shapes)[N], std::string_view Keyed) {
    for (const TShape& shape : Shapes) {
        SCOPED_TRACE(shape.Name);
        TSQLGather gather("Materials");
        shape.Fill(gather);
        // Name is a plain pointer but Keyed is a string_view, so this compares the characters and
        // not the addresses.
        const bool keyed = shape.Name == Keyed;
        // The three switches go on together for the keyed shape; each other shape is written as a
        // plain select.
        const TSQLText sql = gather.MakeSelectSQL(keyed, keyed, keyed);
        SCOPED_TRACE(sql.str());
        EXPECT_EQ(Peer.Query(sql.View(), shape.Binds), shape.Rows);
    }
}

TEST_F(prmSQLPostgreSQL, StatementShapesRun) {
    const TShape shapes[] = {
        {"join and parameter",
         [](TSQLGather& g) {
             g.RegisterField("MatName");
             g.RegisterField("UntName");
             // The inner join needs a matching unit. Apple has unit 1 and Banana unit 2, so both
             // rows of class 5 stay.
             g.RegisterJoin("Units", "UntID", "MatUnity", jtInner);
             g.FilterParam("MatClass");
             g.RegisterOrder("MatName");
         },
         {{"MatClass", "5"}},
         {{"Apple", "piece"}, {"Banana", "box"}}},
        {"join with alias",
         [](TSQLGather& g) {
             g.RegisterField("MatName");
             // The alias "u" has to be the one given to RegisterJoin below, or the field would
             // name a table the statement does not have.
             g.RegisterField("UntName", false, "", "u");
             g.RegisterJoin("Units", "UntID", "MatUnity", jtLeft, false, "u");
             // A leading minus sorts descending, so the ids come as 4, 3, 2, 1. The skip drops 4
             // and the limit keeps 3 and 2. The left join matters here: an inner join would lose
             // material 4 first, and the result would be Banana and Apple.
             g.RegisterOrder("-MatID");
             g.RegisterLimit(2);
             g.RegisterSkip(1);
         },
         {},
         {{"Cherry", "piece"}, {"Banana", "box"}}},
        {"group and having",
         [](TSQLGather& g) {
             g.RegisterFieldGroupBy("MatClass", true);
             g.RegisterAggregate("count", "*", "N");
             // The last argument is a condition on the rows that are summed, not on the whole
             // select. Class 6 sums only Date's 3, without Cherry's 7, while its count stays 2.
             g.RegisterAggregate("sum", "MatPrice", "", "\"MatActive\"");
             // The value in braces fills the "%d", giving "count(*) > 1"; both classes have two
             // rows and pass.
             g.RegisterHaving("count(*) > %d", {1});
         },
         {},
         {{"5", "2", "3.7500"}, {"6", "2", "3.0000"}}},
        {"window",
         [](TSQLGather& g) {
             g.RegisterField("MatName");
             // An expression is registered like a field, with "R" as its result name. It refers to
             // the window "w", so the select runs only together with the RegisterWindow call
             // below.
             g.RegisterField("rank() over w", false, "R");
             // Ranks restart in each class, highest price first: Apple at 2.5 comes before Banana
             // at 1.25, and Cherry at 7 before Date at 3.
             g.RegisterWindow("window w as (partition by \"MatClass\" order by \"MatPrice\" desc)");
             g.RegisterOrder("MatID");
         },
         {},
         {{"Apple", "1"}, {"Banana", "2"}, {"Cherry", "1"}, {"Date", "2"}}},
        {"with recursive",
         [](TSQLGather& g) {
             // The select must read from the with statement's own name, so the table RunShapes
             // passed to the constructor is replaced.
             g.TableName = "Numbers";
             // The recursion starts at 1 and adds a row while n is below 3, so it ends by itself
             // after 1, 2, 3.
             g.RegisterWithStatement(
                 "\"Numbers\" (n) as (select 1 union all select n + 1 from \"Numbers\" where n < 3)", true);
             g.RegisterField("n");
         },
         {},
         {{"1"}, {"2"}, {"3"}}},
        {"any, overlaps, regex",
         [](TSQLGather& g) {
             g.RegisterField("MatID");
             // The conditions narrow step by step: the list leaves ids 1, 2 and 3, the next filter
             // removes 2, and of the periods [10,20) and [30,40) only the second overlaps [25,35).
             // "Cherry" also contains "err", so id 3 remains.
             g.FilterAny("MatID", std::vector<Int64>{1, 2, 3});
             g.FilterAny("MatID", std::vector<Int64>{2}, "<>");
             g.FilterOverlaps("MatPeriod", "[25,35)");
             g.FilterCustom(prmSQL::pg_like("MatName", "err"));
         },
         {},
         {{"3"}}},
        {"array overlap and like words",
         [](TSQLGather& g) {
             g.RegisterField("MatID");
             g.FilterCustom("\"MatTags\" && '{11,12,13}'");
             // The brackets make the word match and the "or" one condition beside the others.
             // Cherry passes the tags and the id range but has neither both words nor the active
             // flag, so the group removes it; Apple gets in by the flag alone.
             g.OpenBrackets();
             g.FilterLikeWords("MatName", "an na");
             g.FilterBool("MatActive", true, "or");
             g.CloseBrackets("and");
             g.FilterFromTo("MatID", "1-3");
             g.RegisterOrder("MatID");
         },
         {},
         {{"1"}, {"2"}}},
        {"keys for update nowait",
         [](TSQLGather& g) {
             // The second argument marks the key field. As the keyed shape, this select is
             // restricted by that key, whose value comes from the "MatID" bind.
             g.RegisterField("MatID", true);
             g.RegisterField("MatName");
         },
         {{"MatID", "4"}},
         {{"4", "Date"}}},
    };
    RunShapes(*Peer, shapes, "keys for update nowait");
}

TEST_F(prmSQLPostgreSQL, ViewsAndWithStatementsRun) {
    TSQLGather gather("Materials");
    gather.RegisterField("MatID");
    gather.FilterData("MatClass", 6);
    // The filter on class 6 goes into the view itself, so a plain count over the view finds Cherry
    // and Date.
    Peer->Exec(gather.MakeViewSQL("Sixes", true, true).str());
    EXPECT_EQ(Peer->Query("select count(*) from \"Sixes\""), (TRows{{"2"}}));
    // The outer gather selects from the name that the with statement defines, so "Picked" has to
    // be the same in both places.
    TSQLGather outer("Picked");
    outer.RegisterWithStatement(gather.AsWithStatment("Picked", false));
    outer.RegisterField("count(*)");
    EXPECT_EQ(Peer->Query(outer.MakeSelectSQL().View()), (TRows{{"2"}}));
}

// Values that break text pasted into SQL, each in a row of its own, with rows
// that a wrong escape would find instead.
const char* const Hostile[] = {
    "O'Brien's", "'); drop table \"Hostile\"; --", "back\\slash\\", "$$x$$", "محمد علي", "C++", ".*[", "a\"b",
    "%_",        "\\') or true or true --",
};
// Several decoys are what a hostile value becomes when a character gets lost: "backslash" without
// its backslashes, "OBriens" without its apostrophes, "ab" without its double quote. A filter that
// drops such a character finds the decoy's id in place of the expected one.
const char* const Decoys[] = {"backslash", "OBriens", "xx", "Cpp", "ab"};

// The hostile values get ids 1, 2 ...; the decoys ids past 100.
template <typename P> void InsertHostile(P& Peer, const char* Insert) {
    // One counter runs through both loops: the ten hostile values get 1 to 10 and the first decoy
    // gets 111. The texts go in as bound parameters, so the stored rows do not depend on the
    // escaping under test.
    int id = 0;
    for (const char* value : Hostile)
        Peer.Query(Insert, {{"id", std::to_string(++id)}, {"text", value}});
    for (const char* value : Decoys)
        Peer.Query(Insert, {{"id", std::to_string(100 + ++id)}, {"text", value}});
}

// Each filter of each hostile value finds that value's row alone, on a
// session whose standard_conforming_strings is Setting.
void FindHostileRows(sqltest::TPGPeer& Peer, const std::string& Setting) {
    // With the setting off, PostgreSQL reads a backslash in a plain quoted literal as an escape;
    // with it on, as an ordinary character. A literal has to mean the same text in both modes.
    Peer.Exec("set standard_conforming_strings = " + Setting);
    // ASSERT_EQ needs a function that returns void, and it leaves only this helper, not the test
    // that calls it.
    ASSERT_EQ(Peer.Setting("standard_conforming_strings"), Setting);

    const std::pair<const char*, std::function<void(TSQLGather&, const std::string&)>> filters[] = {
        {"FilterText", [](TSQLGather& g, const std::string& v) { g.FilterText("HstText", v); }},
        {"FilterStr", [](TSQLGather& g, const std::string& v) { g.FilterStr("HstText", v); }},
        {"FilterLike", [](TSQLGather& g, const std::string& v) { g.FilterLike("HstText", v); }},
        {"FilterLike lower", [](TSQLGather& g, const std::string& v) { g.FilterLike("HstText", v, "and", "lower"); }},
        {"FilterLeftLike", [](TSQLGather& g, const std::string& v) { g.FilterLeftLike("HstText", v); }},
        {"FilterLikeWords", [](TSQLGather& g, const std::string& v) { g.FilterLikeWords("HstText", v); }},
        {"FilterIn", [](TSQLGather& g, const std::string& v) { g.FilterIn("HstText", std::vector<std::string>{v}); }},
        {"LikeConcat",
         [](TSQLGather& g, const std::string& v) { g.FilterCustom(TSQLGather::LikeConcat({"HstText"}, v)); }},
        {"pg_like", [](TSQLGather& g, const std::string& v) { g.FilterCustom(prmSQL::pg_like("HstText", v)); }},
        {"SqlLiteral",
         [](TSQLGather& g, const std::string& v) {
             // SqlLiteral returns the value with its quotes already around it, so the result is
             // joined to the SQL as it is.
             g.FilterCustom("\"HstText\" = " + TSQLText::Trusted(TprmSQLScriptBuffer::SqlLiteral(v)));
         }},
        {"WriteSQLData",
         [](TSQLGather& g, const std::string& v) {
             TprmSQLScriptBuffer buffer;
             buffer.WriteSQLData(v);
             g.FilterCustom("\"HstText\" = " + TSQLText::Trusted(buffer.GetAsString()));
         }},
    };
    int id = 0;
    for (const char* value : Hostile) {
        // Counted before the skips below, so the id stays in step with the one InsertHostile gave
        // this value.
        ++id;
        // The search for "ike" matches both "Like" and "pg_like" names. "%_" is therefore still
        // tried with the five exact filters, such as FilterText and FilterIn.
        for (const auto& [name, filter] : filters) {
            // "%_" is a pattern by design for the like filters.
            if (std::string(value) == "%_" && std::string(name).find("ike") != std::string::npos) continue;
            if (std::string(value) == "%_" && std::string(name) == "LikeConcat") continue;
            SCOPED_TRACE(std::string(name) + " of " + value);
            TSQLGather gather("Hostile");
            gather.RegisterField("HstID");
            filter(gather, value);
            const TSQLText sql = gather.MakeSelectSQL();
            SCOPED_TRACE(sql.str());
            // One exact row is expected, so a filter that finds too much fails just as one that
            // finds nothing or a decoy.
            EXPECT_EQ(Peer.Query(sql.View()), (TRows{{std::to_string(id)}}));
        }
    }
    // Not like: every row but the value's own.
    for (const char* value : Hostile) {
        if (std::string(value) == "%_") continue;
        SCOPED_TRACE(std::string("FilterNotLike of ") + value);
        TSQLGather gather("Hostile");
        gather.RegisterField("count(*)");
        gather.FilterNotLike("HstText", value);
        // Ten hostile values and five decoys make 15 rows; leaving out the value's own row gives
        // 14.
        EXPECT_EQ(Peer.Query(gather.MakeSelectSQL().View()),
                  (TRows{{std::to_string(std::size(Hostile) + std::size(Decoys) - 1)}}));
    }
    // Still 15 rows after all the filters, which shows that none of the values ran as a statement
    // and changed the table.
    EXPECT_EQ(Peer.Query("select count(*) from \"Hostile\""),
              (TRows{{std::to_string(std::size(Hostile) + std::size(Decoys))}}));
}

TEST_F(prmSQLPostgreSQL, HostileValuesFindTheirOwnRow) {
    Peer->Exec("create table \"Hostile\" (\"HstID\" int, \"HstText\" text)");
    InsertHostile(*Peer, "insert into \"Hostile\" values (?id, ?text)");
    // The rows are inserted once for both rounds because the filters only read; the second round
    // changes the setting on the same session.
    for (const char* setting : {"on", "off"}) {
        SCOPED_TRACE(std::string("standard_conforming_strings = ") + setting);
        FindHostileRows(*Peer, setting);
    }
}

TEST_F(prmSQLPostgreSQL, ScriptStatementsRunOneByOne) {
    Peer->Exec("create table \"Script\" (\"Txt\" text, \"Day\" date, \"Amount\" numeric(18,4), \"Ref\" int)");
    TprmSQLScriptBuffer script;
    for (const char* value : {"a^b", "it's", "x"}) {
        script.Write("insert into \"Script\" values (");
        // The second argument puts the comma after the value; nothing else here writes one between
        // the columns, and WriteForeign, which comes last, goes without.
        script.WriteSQLData(value, true);
        script.WriteSQLData(TDateTime(rtl::EncodeDate(2024, 3, 31)), true);
        // The raw value counts ten-thousandths, so -12345 is read back as -1.2345.
        script.WriteSQLData(Currency::FromRaw(-12345), true);
        // A foreign key of 0 means no reference and is written as null.
        script.WriteForeign(Int64(0));
        script.Write(")");
        script.WriteSeparate();
    }
    int run = 0;
    for (script.First(); !script.Eof(); script.Next()) {
        // WriteSeparate also follows the last insert, so an empty statement may remain at the end;
        // it is neither run nor counted.
        if (script.StatementIsEmpty()) continue;
        Peer->Exec(script.SQLStatement());
        ++run;
    }
    // One statement for each value. A caret or an apostrophe taken for the end of a statement
    // would change this count or make Exec fail.
    EXPECT_EQ(run, 3);
    EXPECT_EQ(Peer->Query("select \"Txt\", \"Day\", \"Amount\", \"Ref\" from \"Script\" order by 1"),
              (TRows{{"a^b", "2024-03-31", "-1.2345", "<null>"},
                     {"it's", "2024-03-31", "-1.2345", "<null>"},
                     {"x", "2024-03-31", "-1.2345", "<null>"}}));
}

class prmSQLSQLite : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        Peer = sqltest::TSQLitePeer::Open(missing);
        // Open gives no peer when SQLite cannot be used and puts the reason in missing. The skip
        // also returns from SetUp, so the loop below never uses a null Peer.
        if (!Peer) GTEST_SKIP() << missing;
        for (const char* sql : MaterialsSchema)
            Peer->Exec(sql);
    }
    TScopedEngine Scope{prmSQL::sqliteSQLEngine()};
    std::unique_ptr<sqltest::TSQLitePeer> Peer;
};

TEST_F(prmSQLSQLite, SubsetRuns) {
    const TShape shapes[] = {
        {"join and parameter",
         [](TSQLGather& g) {
             g.RegisterField("MatName");
             g.RegisterField("UntName");
             g.RegisterJoin("Units", "UntID", "MatUnity", jtInner);
             g.FilterParam("MatClass");
             // Class 5 holds Apple and Banana, and only Banana contains "an".
             g.FilterLike("MatName", "an");
             g.RegisterOrder("MatName");
         },
         {{"MatClass", "5"}},
         {{"Banana", "box"}}},
        {"group, having, filter",
         [](TSQLGather& g) {
             g.RegisterFieldGroupBy("MatClass", true);
             // The condition limits what is counted, not which rows form the group. Class 6 has N
             // = 1 because Cherry is inactive, yet it passes the having below, which counts both
             // of its rows.
             g.RegisterAggregate("count", "*", "N", "MatActive");
             g.RegisterHaving("count(*) > 1");
         },
         {},
         {{"5", "2"}, {"6", "1"}}},
        {"window, limit, offset",
         [](TSQLGather& g) {
             g.RegisterField("MatName");
             g.RegisterField("rank() over w", false, "R");
             g.RegisterWindow("window w as (partition by MatClass order by MatPrice desc)");
             g.RegisterOrder("MatID");
             // By id the rows are Apple, Banana, Cherry, Date; skipping one and taking two leaves
             // Banana and Cherry. Their ranks are worked out before the cut, so Banana keeps rank
             // 2.
             g.RegisterLimit(2);
             g.RegisterSkip(1);
         },
         {},
         {{"Banana", "2"}, {"Cherry", "1"}}},
        {"with recursive and in",
         [](TSQLGather& g) {
             g.TableName = "Numbers";
             g.RegisterWithStatement("Numbers (n) as (select 1 union all select n + 1 from Numbers where n < 5)", true);
             g.RegisterField("n");
             // The list is given as text. Of 1 to 5 it leaves 2 and 4, and the open range "3-"
             // below means 3 or more, so 4 remains.
             g.FilterIn("n", "2, 4");
             g.FilterFromTo("n", "3-");
         },
         {},
         {{"4"}}},
    };
    // SQLite has no "for update", so no shape here is run as the keyed one.
    RunShapes(*Peer, shapes, "");
}

TEST_F(prmSQLSQLite, HostileValuesFindTheirOwnRow) {
    Peer->Exec("create table Hostile (HstID int, HstText text)");
    InsertHostile(*Peer, "insert into Hostile values (?id, ?text)");
    int id = 0;
    for (const char* value : Hostile) {
        ++id;
        SCOPED_TRACE(value);
        // Three separate gathers, so that each way of writing the value is checked alone and not
        // joined with the others.
        TSQLGather text("Hostile"), like("Hostile"), script("Hostile");
        for (TSQLGather* g : {&text, &like, &script})
            g->RegisterField("HstID");
        text.FilterText("HstText", value);
        like.FilterLike("HstText", value);
        TprmSQLScriptBuffer buffer;
        buffer.WriteSQLData(value);
        script.FilterCustom("HstText = " + TSQLText::Trusted(buffer.GetAsString()));
        const TRows own{{std::to_string(id)}};
        EXPECT_EQ(Peer->Query(text.MakeSelectSQL().View()), own);
        EXPECT_EQ(Peer->Query(script.MakeSelectSQL().View()), own);
        // As a like pattern "%_" matches every text of at least one character, so it cannot single
        // out its own row.
        if (std::string(value) != "%_") {
            EXPECT_EQ(Peer->Query(like.MakeSelectSQL().View()), own);
        }
    }
}

} // namespace
