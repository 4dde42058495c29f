#include "framework/database/prmFirebird.h"

#include "base/db/tests/firebird/kvcFBTesting.h"

#include "base/db/kvcFirebird.h"

#include <gtest/gtest.h>

#include <string>

using kvctest::TFBFile;

// The embedded engine loads ICU for its collations and keeps ICU's tables for
// the life of the process, which the leak checker reports at exit. Without the
// scan of thread-local storage (below) the loader's own blocks of a library
// opened at run time, and GLib's per-thread data (the toolkit under the
// framework loads it), read as leaked too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libicuuc.so\nleak:libicui18n.so\nleak:_dl_map_object_deps\nleak:libglib-2.0.so\n";
}

// The leak checker's scan of thread-local storage stops with a fatal error of
// its own on the embedded engine's threads, so this program leaves it out.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}

namespace {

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
    EXPECT_EQ(message.rfind("Error upgrade [", 0), 0u) << message;
    EXPECT_NE(message.find("MISSING"), std::string::npos) << message;
    const size_t statement = message.rfind("]: ");
    ASSERT_NE(statement, std::string::npos) << message;
    EXPECT_EQ(rtl::Trim(message.substr(statement + 3)), "insert into missing values (2)");
    // The statement before the failing one ran; the one after it did not.
    EXPECT_EQ(Count(file, "t"), "1");
}
