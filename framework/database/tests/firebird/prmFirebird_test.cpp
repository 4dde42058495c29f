/*
 * Runs scripts of several statements through TprmFBDBScript against a temporary Firebird file and
 * checks which statements took effect. The second test looks at the message raised when one of
 * them fails.
 */
#include "framework/database/prmFirebird.h"

#include "base/db/tests/firebird/kvcFBTesting.h"

#include "base/db/kvcFirebird.h"

#include <gtest/gtest.h>

#include <string>

using kvctest::TFBFile;

namespace {

// Reads on the file's own transaction, so it sees rows that are not committed yet. The table name
// goes into the text unquoted.
std::string Count(TFBFile& File, const std::string& Table) {
    std::unique_ptr<TkvcSQLCommand> command = File.Transaction->CreateCommand("select count(*) from " + Table);
    command->Execute();
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

} // namespace

TEST(TprmFBDBScript, RunsTheStatementsBetweenSeparatorsOnTheTransaction) {
    TFBFile file;
    file.Execute("create table t (id integer, name varchar(20))");
    TprmFBDBScript script(file.Transaction.get());
    // A "^" counts as separator only on a line of its own, so 'a^b' stays whole. The two
    // separators in a row enclose an empty statement, which is passed over.
    script.Execute("insert into t values (1, 'a^b')\r\n^\r\n^\r\ninsert into t values (2, 'c')\r\n^\r\n"
                   "update t set name = 'x' where id = 2\r\n^\r\n",
                   "fill");
    EXPECT_EQ(Count(file, "t"), "2");
    std::unique_ptr<TkvcSQLCommand> command = file.Transaction->CreateCommand("select name from t order by id");
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "a^b");
    ASSERT_TRUE(command->Next());
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "x");
}

TEST(TprmFBDBScript, AFailingStatementNamesTheScriptTheErrorAndTheStatement) {
    TFBFile file;
    file.Execute("create table t (id integer)");
    TprmFBDBScript script(file.Transaction.get());
    std::string message;
    try {
        script.Execute("insert into t values (1)\r\n^\r\ninsert into missing values (2)\r\n^\r\n"
                       "insert into t values (3)\r\n^\r\n",
                       "upgrade");
    } catch (const std::exception& e) {
        message = e.what();
    }
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message.
    EXPECT_EQ(message.rfind("Error upgrade [", 0), 0u) << message;
    EXPECT_NE(message.find("MISSING"), std::string::npos) << message;
    // Searches from the end, so a "]: " inside the server's error text would not be taken for the
    // start of the statement.
    const size_t statement = message.rfind("]: ");
    ASSERT_NE(statement, std::string::npos) << message;
    EXPECT_EQ(rtl::Trim(message.substr(statement + 3)), "insert into missing values (2)");
    // The statement before the failing one ran; the one after it did not.
    EXPECT_EQ(Count(file, "t"), "1");
}
