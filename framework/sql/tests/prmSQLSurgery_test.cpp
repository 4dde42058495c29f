// Surgery on finished select texts: sections found by the tokenizer only
// where they are sections, the where and order-by edits, each result run on
// PostgreSQL.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

namespace {

using sqltest::TRows;

TEST(prmSQLSurgery, RemoveReserved) {
    // Outer blanks are trimmed and the keyword matches in either case.
    EXPECT_EQ(prmSQL::RemoveReserved("  where a=1 ", "WHERE"), "a=1");
    // Just one blank goes with the keyword; the second stays in front of the condition.
    EXPECT_EQ(prmSQL::RemoveReserved("WHERE  a=1", "WHERE"), " a=1");
    // The keyword has to be a whole word followed by something, so a longer name and a bare
    // "where" are both returned unchanged.
    EXPECT_EQ(prmSQL::RemoveReserved("whereabouts", "WHERE"), "whereabouts");
    EXPECT_EQ(prmSQL::RemoveReserved("where", "WHERE"), "where");
}

// The section keywords of the text, in order.
std::vector<std::string> Sections(std::string_view SQL) {
    std::vector<std::string> sections;
    // NextSQLToken moves pos forward and keeps the bracket depth here between calls, so both must
    // live outside the loop and start at 0.
    size_t pos = 0;
    Integer depth = 0;
    TSQLToken token = stUnknown;
    while (true) {
        const std::string text = prmSQL::NextSQLToken(SQL, pos, token, depth);
        if (token == stEnd) break;
        // This relies on the enum's order: the section tokens lie between stSelect and
        // stForUpdate, while stLimit is outside that range and is named separately.
        if ((token >= stSelect && token <= stForUpdate) || token == stLimit) sections.push_back(text);
    }
    return sections;
}

TEST(prmSQLSurgery, KeywordsOnlyWhereTheyAreSections) {
    // Each hidden keyword sits somewhere it must not count: in a string, a quoted name, a longer
    // word, a comment, a dollar-quoted text, an E'' string with an escaped quote, and a bracketed
    // sub-select. Those that do count come back as written, with the blanks, tab or comment
    // between their words.
    EXPECT_EQ(
        Sections("select 'from' x, \"where\", whereabouts /* order by */ -- group by\n, $q$ where $q$, "
                 "E'it\\'s where', $1 from t Where x in (select 1 from u where v) Group  By a "
                 "order /* c */ by 1 limit 3 for\tupdate"),
        (std::vector<std::string>{"select", "from", "Where", "Group  By", "order /* c */ by", "limit", "for\tupdate"}));
    // The underscore belongs to the word, so order_no and group_id start no section.
    EXPECT_EQ(Sections("select order_no, group_id from t"), (std::vector<std::string>{"select", "from"}));
}

TEST(prmSQLSurgery, SectionRange) {
    Integer start = -1, end = -1;
    const std::string sql = "select * from t where x=1 order by y";
    ASSERT_TRUE(prmSQL::GetSqlSectionRange(sql, stWhere, start, end));
    // The range is half-open and runs up to the next section: the where starts at 16 and ends at
    // 26, where "order by" begins, so the blank before that belongs to the where.
    EXPECT_EQ(sql.substr(start, end - start), "where x=1 ");
    ASSERT_TRUE(prmSQL::GetSqlSectionRange(sql, stOrderBy, start, end));
    // The last section runs to the end of the text.
    EXPECT_EQ(end, Integer(sql.size()));
    EXPECT_FALSE(prmSQL::GetSqlSectionRange("select * from t", stWhere, start, end));
    // Offsets count characters: the Arabic name before the keyword is four.
    ASSERT_TRUE(prmSQL::GetSqlSectionRange("select \"اسم\" from t", stFrom, start, end));
    // "select " takes 7 characters, the quoted name 5 and the blank 1, which makes 13; "from t"
    // adds 6. The three Arabic letters take six bytes, so a byte offset would give 16.
    EXPECT_EQ(start, 13);
    EXPECT_EQ(end, 19);
}

TEST(prmSQLSurgery, SectionRangeStaysInsideIllFormedText) {
    struct TIllFormed {
        const char* Name;
        std::string SQL;
        TSQLToken Section;
    };
    // A lead byte announces more bytes than follow it here. A scan that skipped the announced
    // length would swallow part of the next keyword or run past the end of the text.
    const TIllFormed cases[] = {
        {"lone four-byte lead", "select \xF0 from t where x=1", stWhere},
        {"four-byte lead before the end", "select * from t where x=\xF0", stWhere},
        {"leads only", "select \xF4\xF5\xFE\xFF from t \xF0\xF0\xF0", stFrom},
        {"cut four-byte sequence", "select '\xF0\x9F' from t where a='\xF0\x9F\x98'", stWhere},
        {"stray continuation bytes", "select \x80\x80 from t where \xBF=1 order by 1", stOrderBy},
        {"surrogate encoded", "select \xED\xA0\x80 from t where x=1", stWhere},
        {"overlong", "select \xC0\xAF from \xE0\x80\xAF", stFrom},
    };
    for (const TIllFormed& c : cases) {
        SCOPED_TRACE(c.Name);
        // Offsets are in UTF-16 units, so the range is checked against that length and not the
        // byte count. The decoded text must have the same length, or the two could not be compared
        // by index.
        const auto length = static_cast<Integer>(rtl::Utf16Length(c.SQL));
        const std::u16string units = rtl::Utf8ToUtf16(c.SQL);
        ASSERT_EQ(static_cast<Integer>(units.size()), length);
        Integer start = -1, end = -1;
        ASSERT_TRUE(prmSQL::GetSqlSectionRange(c.SQL, c.Section, start, end));
        EXPECT_LE(0, start);
        EXPECT_LE(start, end);
        EXPECT_LE(end, length);
        // The offsets still point at the keyword in the text the rtl decodes.
        const char16_t first = c.Section == stFrom ? u'f' : c.Section == stWhere ? u'w' : u'o';
        // This has to stop the test, since the next line uses start as an index.
        ASSERT_LT(start, length);
        EXPECT_EQ(units[static_cast<size_t>(start)], first);
    }
}

struct TCase {
    const char* Name;
    TSQLText Got;
    const char* Want;
};

constexpr char Base[] = "select x from t";

TEST(prmSQLSurgery, ChangeWhere) {
    // The last argument chooses between replacing the old condition (true) and joining to it with
    // AND (false). AND binds tighter than OR, so the old condition goes into brackets unless one
    // pair already encloses all of it; (x=1) or (x=2) begins and ends with a bracket but still
    // needs its own pair. The new condition gets brackets when it contains an or. An empty
    // condition removes the where when replacing and changes nothing when joining. After a line
    // comment the new where must follow the line break, or it would be part of the comment.
    const TCase cases[] = {
        {"added after from", prmSQL::ChangeWhereSql("select * from t", "a=1", false), "select * from t WHERE a=1 "},
        {"where prefix removed", prmSQL::ChangeWhereSql("select * from t", "where a=1", true),
         "select * from t WHERE a=1 "},
        {"joined to the old one", prmSQL::ChangeWhereSql("select * from t where x=1 order by y", "a=1", false),
         "select * from t  WHERE (x=1) AND a=1 order by y"},
        {"old one already in one bracket", prmSQL::ChangeWhereSql("select * from t where (x=1 or x=2)", "a=1", false),
         "select * from t  WHERE (x=1 or x=2) AND a=1 "},
        {"old one in two brackets", prmSQL::ChangeWhereSql("select * from t where (x=1) or (x=2)", "a=1", false),
         "select * from t  WHERE ((x=1) or (x=2)) AND a=1 "},
        {"new one with or", prmSQL::ChangeWhereSql("select * from t where x=1", "a=1 or a=2", false),
         "select * from t  WHERE (x=1) AND (a=1 or a=2) "},
        {"replaced", prmSQL::ChangeWhereSql("select * from t where x=1 order by y", "a=1", true),
         "select * from t  WHERE a=1 order by y"},
        {"removed", prmSQL::ChangeWhereSql("select * from t where x=1", "", true), "select * from t  "},
        {"empty, kept", prmSQL::ChangeWhereSql("select * from t where x=1", "", false), "select * from t where x=1"},
        {"no from", prmSQL::ChangeWhereSql("select 1", "a=1", false), "select 1"},
        {"where in a string", prmSQL::ChangeWhereSql("select 'where' w from t", "1=1", false),
         "select 'where' w from t WHERE 1=1 "},
        {"where in a sub-select", prmSQL::ChangeWhereSql("select (select 1 from u where 2=3) from t", "1=1", false),
         "select (select 1 from u where 2=3) from t WHERE 1=1 "},
        {"where in a comment", prmSQL::ChangeWhereSql("select 1 from t -- where\n", "1=1", false),
         "select 1 from t -- where\n WHERE 1=1 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Want);
    }
}

TEST(prmSQLSurgery, ChangeOrderBy) {
    // The section goes behind the where and group by but ahead of the limit, as SQL requires. The
    // given order may carry its own "order by", in either case, which is not doubled. An empty or
    // blank order drops an existing section and otherwise leaves the text as it was.
    const TCase cases[] = {
        {"after the where", prmSQL::ChangeOrderBySql("select * from t where x=1", "ORDER BY name"),
         "select * from t where x=1 order by name "},
        {"after the from", prmSQL::ChangeOrderBySql(Base, "x desc"), "select x from t order by x desc "},
        {"after the group by", prmSQL::ChangeOrderBySql("select x from t group by x", "x"),
         "select x from t group by x order by x "},
        {"before the limit", prmSQL::ChangeOrderBySql("select x from t where x>0 limit 2", "x"),
         "select x from t where x>0  order by x limit 2"},
        {"replaced", prmSQL::ChangeOrderBySql("select x from t order by y limit 2", "order by x"),
         "select x from t order by x limit 2"},
        {"empty order drops the section", prmSQL::ChangeOrderBySql("select x from t order by y", ""),
         "select x from t "},
        {"empty order, none there", prmSQL::ChangeOrderBySql(Base, "  "), "select x from t"},
        {"order by in a name", prmSQL::ChangeOrderBySql("select \"order by\" from t", "1"),
         "select \"order by\" from t order by 1 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Want);
    }
}

TEST(prmSQLSurgery, ResultsRunOnPostgreSQL) {
    KV_REQUIRE_PG();
    sqltest::TPGPeer peer;
    peer.Exec("create table t (x int, y text, whereabouts text)");
    // The column whereabouts and the value 'where' put the keyword into the data and the names.
    // The letters in y sort differently from x, so an order by y can be told from one by x.
    peer.Exec("insert into t values (1, 'b', 'here'), (2, 'a', 'there'), (3, 'c', 'where')");
    struct TRun {
        const char* Name;
        TSQLText SQL;
        // Rows are compared in order, so each query that expects more than one row carries an
        // order by.
        TRows Rows;
    };
    // In "joined", (x=1 or x=3) AND x>1 leaves 3; without the brackets row 1 would come back too.
    // In "order replaced, limit kept", y desc gives 3, 1, 2 and the limit cuts that to 3, 1, so a
    // lost limit would show as a third row.
    const TRun runs[] = {
        {"added", prmSQL::ChangeWhereSql("select x from t order by x", "x>1", false), {{"2"}, {"3"}}},
        {"joined", prmSQL::ChangeWhereSql("select x from t where x=1 or x=3 order by x", "x>1", false), {{"3"}}},
        {"with or", prmSQL::ChangeWhereSql("select x from t where x>1", "x=1 or x=3", false), {{"3"}}},
        {"replaced", prmSQL::ChangeWhereSql("select x from t where x=1 order by x", "x>=2", true), {{"2"}, {"3"}}},
        {"removed", prmSQL::ChangeWhereSql("select x from t where x=1 order by x", "", true), {{"1"}, {"2"}, {"3"}}},
        {"quoted text kept",
         prmSQL::ChangeWhereSql("select x from t where whereabouts <> 'where x' order by x", "x<3", false),
         {{"1"}, {"2"}}},
        {"dollar text kept",
         prmSQL::ChangeWhereSql("select x from t where y <> $$ where $$ order by x", "x<2", false),
         {{"1"}}},
        {"order added", prmSQL::ChangeOrderBySql("select x from t where x>1", "y"), {{"2"}, {"3"}}},
        {"order replaced, limit kept",
         prmSQL::ChangeOrderBySql("select x from t order by x limit 2", "y desc"),
         {{"3"}, {"1"}}},
        {"order dropped", prmSQL::ChangeOrderBySql("select x from t where x=2 order by y", ""), {{"2"}}},
        {"order after group",
         prmSQL::ChangeOrderBySql("select x from t group by x having x<3", "x desc"),
         {{"2"}, {"1"}}},
    };
    for (const TRun& run : runs) {
        SCOPED_TRACE(run.Name);
        // The second trace adds the edited statement itself, so that a failure on the server can
        // be read against its text.
        SCOPED_TRACE(run.SQL.str());
        EXPECT_EQ(peer.Query(run.SQL.View()), run.Rows);
    }
}

} // namespace
