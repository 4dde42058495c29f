/*
 * Checks that TprmSQLiteConnection runs statements on a database file, and that Enter and Leave
 * act as a lock its own thread may take repeatedly.
 */
#include "framework/database/prmSQLite.h"

#include "base/commons/kvFields.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(TprmSQLiteConnection, IsTheLayersSQLiteConnection) {
    kvtest::TempDir dir;
    auto connection = rtl::New<TprmSQLiteConnection>();
    connection->SetResource(dir.File("a.sqlite"));
    connection->Connect();
    connection->Execute("create table t (v text)");
    connection->Execute("insert into t values ('x')");
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select v from t");
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "x");
}

TEST(TprmSQLiteConnection, EnterNestsOnOneThreadAndKeepsOthersWaiting) {
    auto connection = rtl::New<TprmSQLiteConnection>();
    // The log has a lock of its own, so that recording does not depend on the lock being tested.
    std::mutex logLock;
    std::vector<std::string> log;
    const auto note = [&](const std::string& Event) {
        std::lock_guard guard(logLock);
        log.push_back(Event);
    };

    connection->Enter();
    connection->Enter(); // nested: no wait on its own thread
    // Tells the owner that the other thread is running and about to call Enter; without it the
    // sleep could pass before that thread starts.
    std::promise<void> trying;
    std::thread other([&] {
        trying.set_value();
        connection->Enter();
        note("other in");
        connection->Leave();
    });
    trying.get_future().wait();
    // Give the other thread every chance to get in wrongly before the owner leaves.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Undoes only the nested Enter. The connection stays held until the second Leave, so the
    // owner's note must come first.
    connection->Leave();
    note("owner still in");
    connection->Leave();
    other.join();
    EXPECT_EQ(log, (std::vector<std::string>{"owner still in", "other in"}));
}
