/*
 * Creates and drops PostgreSQL databases through short-lived maintenance connections. Every
 * statement goes through ExecOnCluster, which opens its own connection and closes it on return or
 * on an exception. The connection string is read from the environment at each call, so no state is
 * kept between calls except the counter that numbers the databases.
 */
#include "testing/kvTestDatabase.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kvtest {

namespace {

using PGconnPtr = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// libpq hands back a connection object even after a failed attempt, so it is owned before its
// status is checked and the throw still releases it.
PGconnPtr ConnectCluster() {
    PGconnPtr conn(PQconnectdb(ClusterConnInfo().c_str()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test cluster: ") + PQerrorMessage(conn.get()));
    return conn;
}

std::string ValueOf(const std::string& connInfo, const std::string& key) {
    // The cluster string is ours: space-separated key=value without quoting.
    size_t pos = 0;
    while (pos < connInfo.size()) {
        size_t end = connInfo.find(' ', pos);
        if (end == std::string::npos) end = connInfo.size();
        const std::string item = connInfo.substr(pos, end - pos);
        const size_t eq = item.find('=');
        if (eq != std::string::npos && item.substr(0, eq) == key) return item.substr(eq + 1);
        pos = end + 1;
    }
    return {};
}

// Turns "Suite_Test1" into "suite_test1"; any other byte becomes "_", so no quote can end the
// quoted identifier early. The cut to 40 leaves room for prefix, process id and counter within
// PostgreSQL's 63-byte names.
std::string SafeIdentifierPart(std::string text) {
    for (char& c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : '_';
    return text.substr(0, 40);
}

}  // namespace

std::string ClusterConnInfo() {
    const char* value = std::getenv("KV_TEST_PG");
    return value ? value : "";
}

void ExecOnCluster(const std::string& sql) {
    PGconnPtr conn = ConnectCluster();
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn.get(), sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("test cluster: ") + PQerrorMessage(conn.get()));
}

TestDatabase::TestDatabase() {
    static std::atomic<int> counter{0};
    std::string testName = "t";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        testName = std::string(info->test_suite_name()) + "_" + info->name();
    // The process id separates test programs running at once, the counter several databases within
    // one program.
    FName = "kv_" + SafeIdentifierPart(testName) + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    // Copied file by file: copying through the write-ahead log (PostgreSQL 15's
    // default) took twice as long with ten test programs at once.
    ExecOnCluster("CREATE DATABASE \"" + FName + "\" STRATEGY FILE_COPY");
}

TestDatabase::~TestDatabase() {
    try {
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        ExecOnCluster("DROP DATABASE IF EXISTS \"" + FName + "\" WITH (FORCE)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

std::string TestDatabase::ConnInfo() const {
    return "host=" + Host() + " port=" + std::to_string(Port()) + " user=" + User() + " dbname=" + FName;
}

std::string ClusterDetails::Host() const { return ValueOf(ClusterConnInfo(), "host"); }
int ClusterDetails::Port() const { return std::atoi(ValueOf(ClusterConnInfo(), "port").c_str()); }
std::string ClusterDetails::User() const { return ValueOf(ClusterConnInfo(), "user"); }

}  // namespace kvtest
