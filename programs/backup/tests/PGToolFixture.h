/*
 * Gives test suites a PostgreSQL cluster in a known state and a backup tool that records its log.
 * SetUp clears leftovers, creates and fills the databases, fixes the clock and points the tool at
 * a temporary folder; TearDown undoes the clock and the databases. A test starts work on the tool,
 * waits with Drain, and then checks the server through Rows and Exists or reads the recorded
 * lines.
 */
#pragma once

// The firm databases of the backup tool's tests ("firm", an Arabic name, a name
// with quotes, "goldshop"), made on the test cluster and dropped afterwards,
// with the engine's clock fixed at 2024-01-31 23:59:58. The suites that use it
// share one process, so they never race for these names.

#include "programs/backup/PGTool.h"

#include "base/db/kvcPGHeader.h"
#include "base/db/kvcPostgre.h"
#include "platform/rtl/rtlThreads.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace pgktest {

struct TToolLine {
    std::string Text;
    TkvLogKind Kind;
};

class TRecordingTool : public TPGTool {
public:
    void Log(const std::string& text, TkvLogKind kind) override { Lines.push_back({text, kind}); }
    // Returns copies in the order logged.
    std::vector<std::string> Texts(TkvLogKind kind) const {
        std::vector<std::string> texts;
        for (const TToolLine& line : Lines)
            if (line.Kind == kind) texts.push_back(line.Text);
        return texts;
    }
    bool Logged(const std::string& text) const {
        for (const TToolLine& line : Lines)
            if (line.Text == text) return true;
        return false;
    }
    std::vector<TToolLine> Lines;
};

inline const std::string kFirm = "firm";
inline const std::string kArabic = "شركة_النور";
// Holds both SQL quote characters, so each kind of quoting has something to double: the literal is
// 'o''brien"x' and the identifier "o'brien""x".
inline const std::string kQuoted = "o'brien\"x";
inline const std::string kGold = "goldshop";

inline std::time_t FixedTime() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    // -1 lets mktime work out summer time itself. The value is local time, so it reads 23:59:58 in
    // whatever zone the test runs.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The firm databases of the test, made on the cluster and dropped with it.
class PGToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp bypasses the test body, but TearDown still runs, which is why it asks
        // for the cluster again.
        if (kvtest::ClusterConnInfo().empty()) GTEST_SKIP() << "no test PostgreSQL: set KV_TEST_PG";
        // A stopped run may have left these names behind, and creating them again would fail.
        DropAll();
        for (const std::string& name : {kFirm, kArabic, kQuoted, kGold})
            kvtest::ExecOnCluster("create database " + PGTool::QuoteIdent(name));
        for (const std::string& name : {kFirm, kQuoted}) {
            auto connection = Open(name);
            Exec(*connection, "create table \"System\" (\"SysSection\" text, \"SysIdent\" text, \"SysValue\" text, "
                              "unique (\"SysSection\", \"SysIdent\"))");
            Exec(*connection, "create table \"Accounts\" (id bigint primary key, name text, amount numeric(19,4))");
            // The largest bigint, and an amount that fills all 19 digits of numeric(19,4); a
            // backup that rounds would change them.
            Exec(*connection, "insert into \"Accounts\" values (9223372036854775807, 'الصندوق', 922337203685477.5807)");
        }
        // The clock is shared by the whole process, so TearDown has to reset it.
        PGTool::SetClock(FixedTime);
        Tool.UserName = Details.User();
        Tool.Port = std::to_string(Details.Port());
        Tool.BackupFolder = Backups.Path().string() + "/";
    }
    void TearDown() override {
        PGTool::SetClock({});
        if (!kvtest::ClusterConnInfo().empty()) DropAll();
    }
    void DropAll() {
        std::vector<std::string> names{kFirm, kArabic, kQuoted, kGold, "نسخة"};
        // Loops over a copy, because names grows inside the loop and its iterators would not
        // survive that. The 5 names become 15.
        for (const std::string& base : std::vector<std::string>(names))
            for (const char* mark : {"_temp_", ".old_"})
                names.push_back(base + mark + "20240131235958");
        // PostgreSQL cannot drop the database a session is connected to, so this goes through
        // "postgres".
        auto connection = Open("postgres");
        for (const std::string& name : names)
            if (!Rows(*connection, "select 1 from pg_database where datname = " + PGTool::QuoteLiteral(name)).empty())
                Exec(*connection, "drop database " + PGTool::QuoteIdent(name));
    }
    std::unique_ptr<TkvcPGConnection> Open(const std::string& name) const {
        return PGTool::OpenLocal(Details.User(), "", std::to_string(Details.Port()), name);
    }
    static std::vector<std::vector<std::string>> Rows(TkvcPGConnection& connection, const std::string& sql) {
        PGresult* result = kvcPGHeader::PQexec(connection.Handle(), sql.c_str());
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < kvcPGHeader::PQntuples(result); ++r) {
            rows.emplace_back();
            // libpq gives SQL null as an empty string, so the two look alike here. A failed query
            // has no tuples and yields no rows.
            for (int c = 0; c < kvcPGHeader::PQnfields(result); ++c)
                rows.back().push_back(kvcPGHeader::PQgetvalue(result, r, c));
        }
        // The values are already copied into strings; clearing the result frees libpq's own.
        kvcPGHeader::PQclear(result);
        return rows;
    }
    static void Exec(TkvcPGConnection& connection, const std::string& sql) { connection.ExecuteOn(nullptr, sql); }
    bool Exists(const std::string& name) const {
        auto connection = Open("postgres");
        return !Rows(*connection, "select 1 from pg_database where datname = " + PGTool::QuoteLiteral(name)).empty();
    }
    // Call it after starting work on Tool and before checking the outcome; the second step handles
    // events still queued when the job ends.
    void Drain() {
        ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return !Tool.Busy(); }, 120000));
        rtl::ProcessPending(50);
    }

    kvtest::ClusterDetails Details;
    kvtest::TempDir Backups;
    TRecordingTool Tool;
};

} // namespace pgktest
