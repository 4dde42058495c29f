/*
 * Checks the helpers from outside: a libpq connection must report the database name the object
 * gives, and a directory must vanish with its contents at scope end.
 */
#include "testing/kvTestDatabase.h"
#include "testing/kvTempDir.h"

#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(kvTestDatabase, RunsARealQueryInItsOwnDatabase) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase db;
    PGconn* conn = PQconnectdb(db.ConnInfo().c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* res = PQexec(conn, "SELECT current_database(), 6 * 7");
    ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(conn);
    EXPECT_EQ(std::string(PQgetvalue(res, 0, 0)), db.Name());
    // PQexec returns values as text, so the product is compared as a string.
    EXPECT_STREQ(PQgetvalue(res, 0, 1), "42");
    PQclear(res);
    PQfinish(conn);
}

TEST(kvTestDatabase, TwoDatabasesAreApart) {
    KV_REQUIRE_PG();
    kvtest::TestDatabase a, b;
    EXPECT_NE(a.Name(), b.Name());
}

TEST(kvTempDir, IsRemovedWithItsFiles) {
    // Outlives the block, so the path can be checked after dir is destroyed.
    std::filesystem::path kept;
    {
        kvtest::TempDir dir;
        kept = dir.Path();
        // The temporary stream closes the file at this statement's end.
        std::ofstream(dir.File("x.txt")) << "x";
        ASSERT_TRUE(std::filesystem::exists(kept / "x.txt"));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
