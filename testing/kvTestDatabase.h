#pragma once

// The throw-away PostgreSQL cluster of a test run.
//
// scripts/test starts one cluster and exports KV_TEST_PG, a libpq connection
// string of its maintenance database ("host=127.0.0.1 port=N user=postgres
// dbname=postgres"). Each test that needs a database makes a TestDatabase: a
// fresh, uniquely named database that is dropped when the object goes away.
// Without KV_TEST_PG the test is skipped with a message saying so.

#include <string>

namespace kvtest {

// The cluster's maintenance connection string, or "" when no cluster runs.
std::string ClusterConnInfo();

// Skips the current test when no cluster runs. Use as the first statement:
//   KV_REQUIRE_PG();
#define KV_REQUIRE_PG()                                                                                                \
    do {                                                                                                               \
        if (::kvtest::ClusterConnInfo().empty())                                                                       \
            GTEST_SKIP() << "no test PostgreSQL: set KV_TEST_PG (scripts/test does)";                                 \
    } while (0)

// Host, port and user of the cluster, for code that takes them apart; makes
// no database.
class ClusterDetails {
public:
    std::string Host() const;
    int Port() const;
    std::string User() const;
};

class TestDatabase : public ClusterDetails {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Name() const { return FName; }
    // A libpq connection string for this database.
    std::string ConnInfo() const;

private:
    std::string FName;
};

// Runs one SQL statement on the maintenance database and raises on failure.
void ExecOnCluster(const std::string& sql);

}  // namespace kvtest
