#pragma once

// The rows a posting pass writes, and the same rows as one psql script: the
// peer of the points' posting benchmarks.
//
// Capture runs the posting once on the firm's staged rows, finds the tables
// it wrote (every table whose row count it changed), keeps the firm's rows
// before it in a table "bench_before_<name>" beside each, writes the script
// (every row the posting added, inserted from its text as a row of its table
// with the triggers off, since the rows their triggers wrote are among them,
// then one stamping update of the staged rows a posted document), takes the
// posting back, runs the script, and throws unless both wrote the same rows.
// Reset takes the posting back between iterations (not timed).

#include "bench/benchPostgre.h"

#include "testing/kvTempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchPosted {

class TPostedRows {
public:
    // vStaging: the staged table, its key and its two stamp columns; the
    // second stamp is vPayCleared (an SQL value) on a row not posted.
    TPostedRows(std::string vDatabase, std::string vStaging, std::string vKey, std::string vBillStamp,
                std::string vPayStamp, std::string vPayCleared = "null")
        : FDatabase(std::move(vDatabase)), FStaging(std::move(vStaging)), FKey(std::move(vKey)),
          FBillStamp(std::move(vBillStamp)), FPayStamp(std::move(vPayStamp)), FPayCleared(std::move(vPayCleared)) {}

    const std::string& ScriptFile() const { return FScriptFile; }

    void Capture(const std::function<void()>& vPost, const std::string& vName) {
        KeepBefore();
        const std::string before = TableCounts();
        vPost();
        const std::string after = TableCounts();
        std::istringstream was(before), now(after);
        for (std::string a, b; std::getline(was, a) && std::getline(now, b);)
            if (a != b) FTables.push_back(b.substr(0, b.find(':')));
        std::string grown;
        for (const std::string& table : FTables)
            grown += table + " ";
        std::printf("the posting writes: %s\n", grown.c_str());
        const std::string ours = Rows();
        FScriptFile = FDir.File("posting.sql");
        benchPostgre::Psql(Firm(), {"-q", "-o", FScriptFile, "-At", "-c", ScriptQuery()});
        Reset();
        if (TableCounts() != before) throw std::runtime_error("the posted rows were not all taken back");
        benchPostgre::Psql(Firm(), {"-q", "-f", FScriptFile});
        benchPostgre::RequireSameRows(Rows() == ours, vName, "the posting script", ours, Rows());
        if (TableCounts() != after) throw std::runtime_error("the script writes other rows than the posting");
    }

    // The posted tables back to their rows before the posting (their
    // triggers off, as a restore) and the staged rows' stamps cleared.
    void Reset() const {
        std::string sql = "begin; set local session_replication_role = replica; update " + Quoted(FStaging) +
                          " set " + Quoted(FBillStamp) + " = null, " + Quoted(FPayStamp) + " = " + FPayCleared + ";";
        for (const std::string& table : FTables)
            sql += " delete from \"" + table + "\" t where t::text not in (select b::text from " + Before(table) +
                   " b); insert into \"" + table + "\" select * from " + Before(table) +
                   " b where b::text not in (select t::text from \"" + table + "\" t);";
        benchPostgre::Psql(Firm(), {"-c", sql + " commit;"});
    }

    std::string Firm() const { return benchPostgre::DatabaseInfo(FDatabase); }

    // Once Capture has compared the two sides: the bills, lines and
    // payments they write, then vStagedSQL's text (how many staged rows
    // are stamped).
    void PrintWritten(const std::string& vStagedSQL) const {
        std::printf("the synchroniser and the script write the same rows: %s\n",
                    benchPostgre::PsqlText(Firm(), "select (select count(*) from \"Bills\") || ' bills, ' || (select "
                                                   "count(*) from \"BilItems\") || ' lines, ' || (select count(*) "
                                                   "from \"Payments\") || ' payments, ' || (" +
                                                       vStagedSQL + ")")
                        .c_str());
    }

    // The timed loop of a posting side: the posting taken back before each
    // iteration (not timed), then vPost; vItems the entries an iteration posts.
    void Time(benchmark::State& vState, const std::function<void()>& vPost, Int64 vItems) const {
        for (auto _ : vState) {
            vState.PauseTiming();
            Reset();
            vState.ResumeTiming();
            vPost();
        }
        vState.SetItemsProcessed(vState.iterations() * vItems);
    }
    // The script's side of the same.
    void TimeScript(benchmark::State& vState, Int64 vItems) const {
        Time(vState, [this] { benchPostgre::Psql(Firm(), {"-q", "-f", FScriptFile}); }, vItems);
    }

private:
    static std::string Quoted(const std::string& vName) { return "\"" + vName + "\""; }
    static std::string Before(const std::string& vTable) { return "\"bench_before_" + vTable + "\""; }

    // "name:count" a line of every table of the firm.
    std::string TableCounts() const {
        return benchPostgre::PsqlText(
            Firm(), "select string_agg(table_name || ':' || (xpath('/row/c/text()', query_to_xml(format('select "
                    "count(*) c from %I.%I', table_schema, table_name), false, true, '')))[1]::text, E'\\n' order by "
                    "table_name) from information_schema.tables where table_schema = 'public' and table_type = 'BASE "
                    "TABLE' and table_name not like 'bench_before_%'");
    }

    void KeepBefore() const {
        benchPostgre::Psql(
            Firm(), {"-c", "set client_min_messages = warning; do $$ declare r record; begin for r in select "
                           "table_name from information_schema.tables where table_schema = 'public' and table_type = "
                           "'BASE TABLE' and table_name not like 'bench_before_%' loop execute format('drop table if "
                           "exists %I; create table %I as select * from %I', 'bench_before_' || r.table_name, "
                           "'bench_before_' || r.table_name, r.table_name); end loop; end $$"});
    }

    // The rows the posting added, each table's in the order of its rows'
    // text, and the staged rows' stamps.
    std::string Rows() const {
        std::string rows;
        for (const std::string& table : FTables)
            rows += benchPostgre::PsqlText(Firm(), "select '" + table + "', t::text from \"" + table +
                                                       "\" t where t::text not in (select b::text from " +
                                                       Before(table) + " b) order by 2") +
                    "\n";
        return rows + benchPostgre::PsqlText(Firm(), "select " + Quoted(FKey) + ", " + Quoted(FBillStamp) + ", " +
                                                         Quoted(FPayStamp) + " from " + Quoted(FStaging) +
                                                         " order by 1");
    }

    // The statement whose rows are the script's lines, in order.
    std::string ScriptQuery() const {
        std::string parts =
            "select 0 k, 'begin;' line union all select 1, 'set local session_replication_role = replica;'";
        int k = 2;
        for (const std::string& table : FTables)
            parts += " union all select " + std::to_string(k++) + ", format('insert into %I select (%L::%I).*;', '" +
                     table + "', t::text, '" + table + "') from \"" + table +
                     "\" t where t::text not in (select b::text from " + Before(table) + " b)";
        parts += " union all select " + std::to_string(k++) + ", format('update " + Quoted(FStaging) + " set " +
                 Quoted(FBillStamp) + " = %s, " + Quoted(FPayStamp) + " = %s where " + Quoted(FKey) +
                 " = any(%L);', coalesce(b::text, 'null'), coalesce(p::text, 'null'), ids) from (select " +
                 Quoted(FBillStamp) + " b, " + Quoted(FPayStamp) + " p, array_agg(" + Quoted(FKey) + " order by " +
                 Quoted(FKey) + ")::text ids from " + Quoted(FStaging) + " where " + Quoted(FBillStamp) +
                 " is not null or " + Quoted(FPayStamp) + " is distinct from " + FPayCleared + " group by 1, 2) g";
        parts += " union all select " + std::to_string(k) + ", 'commit;'";
        return "select line from (" + parts + ") s order by k";
    }

    std::string FDatabase;
    std::string FStaging;
    std::string FKey;
    std::string FBillStamp;
    std::string FPayStamp;
    std::string FPayCleared;
    std::vector<std::string> FTables;
    kvtest::TempDir FDir;
    std::string FScriptFile;
};

} // namespace benchPosted
