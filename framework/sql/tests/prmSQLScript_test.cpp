// The "^"-separated script buffer and the recent-SQL log.

#include "framework/sql/prmSQL.h"

#include "framework/sql/tests/prmSQLPeers.h"

#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlStrings.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Walking moves the buffer's own position, so a test that looks at one statement afterwards has to
// start from First again. "<empty>" keeps a statement that holds nothing apart from one that is
// not there.
std::vector<std::string> Statements(TprmSQLScriptBuffer& Buffer) {
    std::vector<std::string> result;
    for (Buffer.First(); !Buffer.Eof(); Buffer.Next())
        result.push_back(Buffer.StatementIsEmpty() ? "<empty>" : Buffer.SQLStatement());
    return result;
}

TEST(prmSQLScript, WalksStatements) {
    TprmSQLScriptBuffer buffer;
    EXPECT_EQ(buffer.StatementCount(), 0);
    buffer.First();
    EXPECT_TRUE(buffer.Eof());
    buffer.Write("a^b^c");
    EXPECT_EQ(buffer.StatementCount(), 3);
    EXPECT_EQ(Statements(buffer), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(prmSQLScript, SeparatorInsideQuotes) {
    TprmSQLScriptBuffer buffer;
    buffer.Write("insert into t values ('x^y')^select 2");
    EXPECT_EQ(Statements(buffer), (std::vector<std::string>{"insert into t values ('x^y')", "select 2"}));
    // StatementCount also counts the quoted "^": two carets give 3, though the walk yields two
    // statements. Loop until Eof, not up to the count.
    EXPECT_EQ(buffer.StatementCount(), 3);
}

TEST(prmSQLScript, LastStatementOfLineEndOnly) {
    TprmSQLScriptBuffer buffer;
    buffer.Write("select 1");
    buffer.WriteSeparate();
    buffer.Write("select 2");
    buffer.WriteSeparate();
    // WriteSeparate puts a line end behind the "^", so the second statement starts with that line
    // end and a third one holds nothing else.
    EXPECT_EQ(Statements(buffer), (std::vector<std::string>{"select 1", "\r\nselect 2", "<empty>"}));
    buffer.First();
    buffer.Next();
    buffer.Next();
    // The length still counts the two characters of the line end, while SQLStatement returns an
    // empty text for them.
    EXPECT_EQ(buffer.StatementLen(), 2);
    EXPECT_TRUE(buffer.StatementIsEmpty());
    EXPECT_EQ(buffer.SQLStatement(), "");
    TprmSQLScriptBuffer tab;
    tab.Write("\t");
    tab.First();
    // Blank is not the same as empty: a lone tab still counts as a statement.
    EXPECT_FALSE(tab.StatementIsEmpty());
}

TEST(prmSQLScript, UnclosedQuoteKeepsTheRest) {
    TprmSQLScriptBuffer buffer;
    buffer.Write("a'^b^c");
    // The string runs to the end of the buffer, so neither separator splits it.
    EXPECT_EQ(Statements(buffer), (std::vector<std::string>{"a'^b^c"}));
}

TEST(prmSQLScript, QuotesInCommentsOpenNoString) {
    struct TCommentCase {
        const char* Script;
        std::vector<std::string> Statements;
    };
    const TCommentCase cases[] = {
        {"select 1 -- the parent's row\n^select 2", {"select 1 -- the parent's row\n", "select 2"}},
        {"select /* it's */ 1^select 2", {"select /* it's */ 1", "select 2"}},
        {"select '--x'^select 2", {"select '--x'", "select 2"}},
        {"select 'a -- b''s'^select 2", {"select 'a -- b''s'", "select 2"}},
        // a separator inside a comment still ends the statement, as before
        {"select 1 -- done ^select 2", {"select 1 -- done ", "select 2"}},
        {"select 1 /* it's ^select 2", {"select 1 /* it's ", "select 2"}},
        {"select 1 --", {"select 1 --"}},
        {"select 1 -", {"select 1 -"}},
        {"select 2-1^select 3", {"select 2-1", "select 3"}},
        {"select 1 /**/ 'x^y'^select 2", {"select 1 /**/ 'x^y'", "select 2"}},
    };
    for (const TCommentCase& c : cases) {
        SCOPED_TRACE(c.Script);
        TprmSQLScriptBuffer buffer;
        buffer.Write(c.Script);
        EXPECT_EQ(Statements(buffer), c.Statements);
    }
}

TEST(prmSQLScript, TypedValues) {
    sqltest::TScopedEngine scope(prmSQL::pgSQLEngine(true));
    TprmSQLScriptBuffer buffer;
    // The flag after the value asks for a comma behind it; the last call leaves it out.
    buffer.WriteSQLData("O'Brien", true);
    buffer.WriteSQLData("", true);
    buffer.WriteSQLData(true, true);
    buffer.WriteSQLData(Integer(-3), true);
    // The cast comes before the shift because 1 << 40 does not fit a 32-bit int.
    buffer.WriteSQLData(Int64(1) << 40, true);
    // The raw value counts ten-thousandths: 12500 / 10000 = 1.25.
    buffer.WriteSQLData(Currency::FromRaw(12500), true);
    buffer.WriteSQLData(0.1, true);
    buffer.WriteSQLData(TDateTime(rtl::EncodeDate(2024, 3, 31)), true);
    // The second flag adds the time of day; the call above, without it, writes the date alone.
    buffer.WriteSQLData(rtl::EncodeDateTime(2024, 3, 31, 8, 9, 10, 0), true, true);
    // A foreign key of zero is written as null, given as text or as a number.
    buffer.WriteForeign("0", true);
    buffer.WriteForeign(Int64(0), true);
    // Here the second flag forces null, although the value is 5.
    buffer.WriteForeign(Currency(5), true, true);
    buffer.WriteForeign("42", true);
    // Text that is no number becomes one quoted literal, so its bracket and semicolon stay data.
    buffer.WriteForeign("1); drop table t; --", false);
    EXPECT_EQ(buffer.GetAsString(), "'O''Brien',null,True,-3,1099511627776,1.25,0.1,'2024-03-31',"
                                    "'2024-03-31 08:09:10',null,null,null,42,'1); drop table t; --'");
    EXPECT_EQ(TprmSQLScriptBuffer::SqlLiteral(""), "null");
}

TEST(prmSQLScript, TextLiteralsFollowTheBuffersDialect) {
    const sqltest::TScopedEngine postgres(prmSQL::pgSQLEngine(true));
    struct {
        const char* Dialect;
        TSQLEngine Engine;
        const char* Literal;
        // In PostgreSQL's E'' form a backslash is an escape, so it is doubled; the Firebird form
        // leaves it single and doubles just the quote.
        const char* Written;
    } const cases[] = {
        {"default (PostgreSQL)", prmSQL::Default_SQL_Engine(), "E'a\\\\b''c'", "E'a\\\\b''c',E'x\\\\y',null"},
        {"Firebird", prmSQL::fbSQLEngine(true), "'a\\b''c'", "'a\\b''c','x\\y',null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dialect);
        TprmSQLScriptBuffer buffer;
        // The first row sets no engine, which checks that a new buffer takes the process's dialect
        // by itself.
        if (std::string_view(c.Dialect) == "Firebird") buffer.SetEngine(c.Engine);
        EXPECT_EQ(buffer.Engine().Name, c.Engine.Name);
        buffer.WriteSQLData("a\\b'c", true);
        buffer.WriteForeign("x\\y", true);
        buffer.WriteSQLData("");
        EXPECT_EQ(buffer.GetAsString(), c.Written);
        EXPECT_EQ(TprmSQLScriptBuffer::SqlLiteral("a\\b'c", c.Engine), c.Literal);
    }
    // The static form keeps the process's dialect.
    EXPECT_EQ(TprmSQLScriptBuffer::SqlLiteral("a\\b"), "E'a\\\\b'");
}

TEST(prmSQLScript, RecentLogEntries) {
    TSQLRecent log;
    log.Recent("");
    EXPECT_EQ(log.Count(), 0);
    // The log drops carets, even quoted ones: select '^'^ is kept as select ''.
    log.Recent("select '^'^");
    const std::string stars(58, '*');
    EXPECT_EQ(log.GetAsString(), stars + "\r\n\r\nselect ''\r\n\r\n");
    EXPECT_EQ(TSQLRecent::Spacer, stars);
}

TEST(prmSQLScript, SelectsGoToTheProcessLog) {
    // This log is shared by the whole process, so it is cleared before the checks and again after
    // them.
    prmSQL::SQLRecent().ClearLog();
    TSQLGather gather("LogMe");
    gather.RegisterField("*");
    (void)gather.MakeSelectSQL();
    EXPECT_NE(prmSQL::SQLRecent().GetAsString().find("from LogMe"), std::string::npos);
    TStringList lines;
    lines.Add("select 1");
    prmSQL::RecentSQL(lines);
    // The list ends its line with "\n"; the "\r\n\r\n" behind it closes the log entry.
    EXPECT_NE(prmSQL::SQLRecent().GetAsString().find("select 1\n\r\n\r\n"), std::string::npos);
    struct TLines : IprmStrings {
        TStringList List;
        TStrings* Strings() override { return &List; }
    } held;
    held.List.Add("select 2");
    prmSQL::RecentSQL(held);
    EXPECT_NE(prmSQL::SQLRecent().GetAsString().find("select 2\n\r\n\r\n"), std::string::npos);
    prmSQL::SQLRecent().ClearLog();
}

// Every entry is the spacer, an empty line, the statement, an empty line.
void ExpectWholeEntries(const std::string& Log, size_t& Entries) {
    const std::string head = std::string(TSQLRecent::Spacer) + "\r\n\r\n";
    size_t at = 0;
    // The ASSERT macros return from the function on failure and so need it to be void; the count
    // goes out by reference instead.
    Entries = 0;
    while (at < Log.size()) {
        ASSERT_EQ(Log.compare(at, head.size(), head), 0) << "entry at " << at;
        const size_t end = Log.find("\r\n\r\n", at + head.size());
        ASSERT_NE(end, std::string::npos);
        const std::string statement = Log.substr(at + head.size(), end - at - head.size());
        // "select <thread> <n> <n dots> end"
        ASSERT_EQ(statement.rfind("select ", 0), 0u) << statement;
        ASSERT_EQ(statement.substr(statement.size() - 4), " end") << statement;
        const size_t dots = statement.find('.');
        ASSERT_NE(dots, std::string::npos);
        const int n = std::stoi(statement.substr(statement.find(' ', 7) + 1));
        // For "select 3 5 ...... end" the size is 21 and the dots start at 11, so 21 - 4 - 11 = 6,
        // which is 5 % 97 + 1. An entry mixed from two threads would break this sum.
        ASSERT_EQ(statement.size() - 4 - dots, static_cast<size_t>(n % 97 + 1)) << statement;
        at = end + 4;
        ++Entries;
    }
}

TEST(prmSQLScript, RecentLogUnderEightThreads) {
    TSQLRecent log;
    // The 3200 entries take at least 82 characters each, about four times this limit, so old
    // entries must be dropped while the threads are still writing.
    log.SetLimit(64 * 1024);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&log, t] {
            for (int n = 0; n < 400; ++n)
                log.Recent("select " + std::to_string(t) + " " + std::to_string(n) + " " +
                           std::string(n % 97 + 1, '.') + " end");
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(log.Count(), 64 * 1024);
    size_t entries = 0;
    ExpectWholeEntries(log.GetAsString(), entries);
    // The longest entry has 180 characters, so a full log holds over 360; 100 leaves room for how
    // much a trim removes.
    EXPECT_GT(entries, 100u);
}

TEST(prmSQLScript, EntryLongerThanTheCap) {
    TSQLRecent log;
    log.SetLimit(2048);
    log.Recent(std::string(5000, 'x'));
    EXPECT_LE(log.Count(), 2048);
    const std::string text = log.GetAsString();
    EXPECT_EQ(text.rfind(std::string(TSQLRecent::Spacer), 0), 0u);
    // The limit applies to a single entry too: the statement is cut, and a closing note gives its
    // full length.
    EXPECT_NE(text.find("-- shortened from 5000 characters\r\n\r\n"), std::string::npos);
}

} // namespace
