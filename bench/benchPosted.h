#pragma once

// The rows a posting pass writes, and the same rows as psql scripts: the
// peers of the points' posting benchmarks.
//
// Capture runs the posting once on the firm's staged rows, finds the tables
// it wrote (those whose row count it changed, and those whose rows it
// changed in place: totals, a kind's counter), keeps the firm's rows and
// sequences before it in tables "bench_before_<name>" beside each, and
// while it runs records the rows its own statements insert or change (a row
// trigger on every table, firing first, keeps each row as the statement
// sends it when no other trigger's statement sends it) and, a statement
// each, the session's "globals." settings the tables' triggers and defaults
// read (procGetVar's names in the firm's functions and defaults). It writes
// two scripts, each one transaction ending with one stamping update of the
// staged rows a posted document:
//   - TriggersScriptFile, the peer: a hand-written posting's script, the
//     rows the posting's own statements insert (one insert a statement of
//     ours, a multi-row insert of its rows in their order) and change in
//     place (a kind's counter, an update a row by its key), the settings set
//     where ours changed them, the tables' triggers on, so that they write
//     what they write (costs, totals, audits, journal elements) as on our
//     side;
//   - ReplicaScriptFile, the peer as it was: every row the posting added,
//     the triggers' rows among them, each inserted from its text as a row of
//     its table with the triggers off.
// It then takes the posting back, runs each script (the triggers' last,
// whose rows stay) and throws unless it wrote the same rows as the posting:
// the replica script's new rows exactly, the triggers' script's new and
// changed rows with the clock's times masked (today's times with a fraction
// of a second, which the triggers and defaults take from the clock: the
// audits' and documents' creation and edit times, and the audited rows'
// texts that hold them; Capture prints the columns). The sequences the
// posting moved are set back with the rows, so the ids the triggers draw
// are ours.
// Reset takes the posting back between iterations (not timed).

#include "bench/benchPostgre.h"

#include "testing/kvTempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

    const std::string& TriggersScriptFile() const { return FTriggersScriptFile; }
    const std::string& ReplicaScriptFile() const { return FReplicaScriptFile; }

    void Capture(const std::function<void()>& vPost, const std::string& vName) {
        KeepBefore();
        const std::string before = TableStates(false);
        const std::string beforeRows = TableStates(true);
        benchPostgre::Psql(Firm(), {"-c", CaptureTriggers(true)});
        vPost();
        benchPostgre::Psql(Firm(), {"-c", CaptureTriggers(false)});
        // Only the sequences the posting moved are set back (others, an
        // import's, keep their values).
        benchPostgre::Psql(Firm(), {"-c", "delete from bench_before__sequences b using pg_sequences s where "
                                          "s.schemaname = 'public' and s.sequencename = b.s and s.last_value is not "
                                          "distinct from b.v"});
        const std::string after = TableStates(false);
        const std::string afterRows = TableStates(true);
        std::istringstream was(before), now(after), wasRows(beforeRows), nowRows(afterRows);
        for (std::string a, b, c, d;
             std::getline(was, a) && std::getline(now, b) && std::getline(wasRows, c) && std::getline(nowRows, d);) {
            const std::string table = b.substr(0, b.find(':'));
            if (a != b)
                FTables.push_back(table);
            else if (c != d && table != FStaging)
                FChanged.push_back(table);
        }
        std::string grown, changed, posted;
        for (const std::string& table : FTables)
            grown += table + " ";
        for (const std::string& table : FChanged)
            changed += table + " ";
        for (const std::string& table : FTables)
            posted += "'" + table + "', ";
        std::printf("the posting adds rows to: %s\nand changes rows of: %s\n", grown.c_str(), changed.c_str());
        // Our statements only insert into the tables they add rows to.
        const std::string others = benchPostgre::PsqlFirstLine(
            Firm(), "select coalesce(string_agg(distinct tbl || ' ' || op, ', '), '-') from bench_before__rows where "
                    "(op = 'DELETE' and tbl <> '" + FStaging + "') or (op = 'UPDATE' and tbl in (" + posted + "null))");
        if (others != "-") throw std::runtime_error("the posting's own statements also change posted rows: " + others);
        const std::string own = "from bench_before__rows where tbl <> '" + FStaging + "'";
        std::printf("its own statements write: %s",
                    benchPostgre::PsqlText(Firm(), "select string_agg(tbl || ' ' || lower(op) || ' ' || n, ', ' order "
                                                   "by tbl, op) || ' rows in ' || (select count(distinct stmt) " +
                                                       own + ") || ' statements' from (select tbl, op, count(*) n " +
                                                       own + " group by 1, 2) s")
                        .c_str());
        const std::string ours = Rows(FTables, false);
        std::vector<std::string> written = FTables;
        written.insert(written.end(), FChanged.begin(), FChanged.end());
        const std::string oursLoose = Rows(written, true);
        std::printf("the clock's times, left out of the comparison of the triggers' script: %s\n",
                    ClockColumns(written).c_str());
        FReplicaScriptFile = FDir.File("posting-replica.sql");
        benchPostgre::Psql(Firm(), {"-q", "-o", FReplicaScriptFile, "-At", "-c", ReplicaScriptQuery()});
        FTriggersScriptFile = FDir.File("posting-triggers.sql");
        benchPostgre::Psql(Firm(), {"-q", "-o", FTriggersScriptFile, "-At", "-c", TriggersScriptQuery()});
        for (const auto& [script, loose] : {std::pair<std::string, bool>{FReplicaScriptFile, false},
                                            std::pair<std::string, bool>{FTriggersScriptFile, true}}) {
            Reset();
            if (TableStates(true) != beforeRows) throw std::runtime_error("the posted rows were not all taken back");
            benchPostgre::Psql(Firm(), {"-q", "-f", script});
            const std::string theirs = loose ? Rows(written, true) : Rows(FTables, false);
            benchPostgre::RequireSameRows(theirs == (loose ? oursLoose : ours),
                                          vName + (loose ? "_triggers" : "_replica"),
                                          loose ? "the posting script (triggers on)" : "the posting script (replica)",
                                          loose ? oursLoose : ours, theirs);
            if (TableStates(false) != after)
                throw std::runtime_error("the script " + script + " writes other rows than the posting");
        }
    }

    // The tables the posting wrote back to their rows before it (their
    // triggers off, as a restore), the sequences it moved to their values
    // and the staged rows' stamps cleared.
    void Reset() const {
        std::string sql = "begin; set local session_replication_role = replica; update " + Quoted(FStaging) +
                          " set " + Quoted(FBillStamp) + " = null, " + Quoted(FPayStamp) + " = " + FPayCleared + ";";
        std::vector<std::string> written = FTables;
        written.insert(written.end(), FChanged.begin(), FChanged.end());
        for (const std::string& table : written)
            sql += " delete from \"" + table + "\" t where t::text not in (select b::text from " + Before(table) +
                   " b); insert into \"" + table + "\" select * from " + Before(table) +
                   " b where b::text not in (select t::text from \"" + table + "\" t);";
        sql += " select count(case when v is null then setval(format('%I', s)::regclass, f, false) else "
               "setval(format('%I', s)::regclass, v, true) end) from bench_before__sequences;";
        benchPostgre::Psql(Firm(), {"-o", "/dev/null", "-c", sql + " commit;"});
    }

    std::string Firm() const { return benchPostgre::DatabaseInfo(FDatabase); }

    // Once Capture has compared the sides: the bills, lines and payments
    // they write, then vStagedSQL's text (how many staged rows are stamped).
    void PrintWritten(const std::string& vStagedSQL) const {
        std::printf("the synchroniser and the scripts write the same rows: %s\n",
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
    // A script's side of the same: vScript one of the two scripts.
    void TimeScript(benchmark::State& vState, const std::string& vScript, Int64 vItems) const {
        Time(vState, [this, &vScript] { benchPostgre::Psql(Firm(), {"-q", "-f", vScript}); }, vItems);
    }

private:
    static std::string Quoted(const std::string& vName) { return "\"" + vName + "\""; }
    static std::string Before(const std::string& vTable) { return "\"bench_before_" + vTable + "\""; }

    // "name:count" a line of every table of the firm; vRows adds a sum of
    // its rows' hashes.
    std::string TableStates(bool vRows) const {
        return benchPostgre::PsqlText(
            Firm(), std::string("select string_agg(table_name || ':' || (xpath('/row/c/text()', "
                                "query_to_xml(format('select ") +
                        (vRows ? "count(*) || '':'' || coalesce(sum(hashtext(t::text)::bigint), 0)" : "count(*)") +
                        " c from %I.%I t', table_schema, table_name), false, true, '')))[1]::text, E'\\n' order by "
                        "table_name) from information_schema.tables where table_schema = 'public' and table_type = "
                        "'BASE TABLE' and table_name not like 'bench_before_%'");
    }

    // Every table's rows and every sequence's value kept, and the tables
    // and functions the capture records into.
    void KeepBefore() const {
        benchPostgre::Psql(
            Firm(),
            {"-c",
             "set client_min_messages = warning; do $$ declare r record; begin for r in select table_name from "
             "information_schema.tables where table_schema = 'public' and table_type = 'BASE TABLE' and table_name "
             "not like 'bench_before_%' loop execute format('drop table if exists %I; create table %I as select * "
             "from %I', 'bench_before_' || r.table_name, 'bench_before_' || r.table_name, r.table_name); end loop; "
             "end $$; drop table if exists bench_before__sequences; create table bench_before__sequences as select "
             "sequencename s, last_value v, start_value f from pg_sequences where schemaname = 'public' and "
             "sequencename not like 'bench_%'; drop table if exists bench_before__rows, bench_before__statements; "
             "create table bench_before__rows (seq bigint, stmt bigint, tbl text, op text, r text); create table "
             "bench_before__statements (stmt bigint, settings text); drop table if exists bench_before__names; "
             "create table bench_before__names as select distinct m[1] n from (select prosrc t from pg_proc union "
             "all select pg_get_expr(adbin, adrelid) from pg_attrdef) s, regexp_matches(t, "
             "'(?:procGetVar\\(|''globals\\.)''?([A-Za-z_]+)', 'g') m; drop sequence if exists bench_capture_row, "
             "bench_capture_stmt; create sequence bench_capture_row; create sequence bench_capture_stmt; create or "
             "replace function bench_capture_stmt() returns trigger language plpgsql as $f$ begin if "
             "pg_trigger_depth() = 1 then insert into bench_before__statements select nextval('bench_capture_stmt'), "
             "coalesce(string_agg(format('set %s = %L;', 'globals.' || n, current_setting('globals.' || n, true)), "
             "' ' order by n), '') from bench_before__names where current_setting('globals.' || n, true) is not "
             "null; end if; return null; end $f$; create or replace "
             "function bench_capture_row() returns trigger language plpgsql as $f$ begin if pg_trigger_depth() = 1 "
             "then insert into bench_before__rows values (nextval('bench_capture_row'), currval('bench_capture_stmt'), "
             "TG_TABLE_NAME, TG_OP, case when TG_OP = 'DELETE' then OLD::text else NEW::text end); end if; if TG_OP = "
             "'INSERT' then return NEW; end if; return null; end $f$"});
    }

    // The capture's triggers on every table of the firm (vOn) or dropped:
    // named to fire before the tables' own.
    static std::string CaptureTriggers(bool vOn) {
        return std::string("set client_min_messages = warning; do $$ declare r record; begin for r in select "
                           "table_name from information_schema.tables where table_schema = 'public' and table_type "
                           "= 'BASE TABLE' and table_name not like 'bench_%' loop execute ") +
               (vOn ? "format('create trigger \"0bench_stmt\" before insert or update or delete on %I for each "
                      "statement execute function bench_capture_stmt(); create trigger \"0bench_insert\" before "
                      "insert on %I for each row execute function bench_capture_row(); create trigger "
                      "\"0bench_change\" after update or delete on %I for each row execute function "
                      "bench_capture_row()', r.table_name, r.table_name, r.table_name)"
                    : "format('drop trigger \"0bench_stmt\" on %I; drop trigger \"0bench_insert\" on %I; drop "
                      "trigger \"0bench_change\" on %I', r.table_name, r.table_name, r.table_name)") +
               "; end loop; end $$";
    }

    // vTable's columns in their order.
    std::vector<std::string> TableColumns(const std::string& vTable) const {
        return benchPostgre::PsqlLines(Firm(), "select column_name from information_schema.columns where "
                                               "table_schema = 'public' and table_name = '" + vTable +
                                                   "' order by ordinal_position");
    }

    // Today's times with a fraction of a second in a row's text: the
    // clock's, as the triggers write them (into the audits' texts too).
    static std::string ClockTimes() { return "to_char(now(), 'YYYY-MM-DD') || '[ T][0-9:]+[.][0-9]+'"; }

    // The columns of vTables' new rows that hold the clock's times, named
    // "Table.Column" and joined by ", ".
    std::string ClockColumns(const std::vector<std::string>& vTables) const {
        std::string named;
        for (const std::string& table : vTables) {
            std::string cases;
            for (const std::string& column : TableColumns(table))
                cases += ", case when bool_or(t." + Quoted(column) + "::text ~ (" + ClockTimes() + ")) then '" + table +
                         "." + column + "' end";
            const std::string found = benchPostgre::PsqlFirstLine(
                Firm(), "select concat_ws(', '" + cases + ") from \"" + table +
                            "\" t where t::text not in (select b::text from " + Before(table) + " b)");
            if (!found.empty()) named += (named.empty() ? "" : ", ") + found;
        }
        return named.empty() ? "none" : named;
    }

    // The rows of vTables not there before the posting, each table's in the
    // order of their text, and the staged rows' stamps. vLoose: the clock's
    // times masked.
    std::string Rows(const std::vector<std::string>& vTables, bool vLoose) const {
        std::string rows;
        for (const std::string& table : vTables) {
            const std::string text = vLoose ? "regexp_replace(t::text, " + ClockTimes() + ", 'now', 'g')" : "t::text";
            rows += benchPostgre::PsqlText(Firm(), "select '" + table + "', " + text + " from \"" + table +
                                                       "\" t where t::text not in (select b::text from " +
                                                       Before(table) + " b) order by 2") +
                    "\n";
        }
        return rows + benchPostgre::PsqlText(Firm(), "select " + Quoted(FKey) + ", " + Quoted(FBillStamp) + ", " +
                                                         Quoted(FPayStamp) + " from " + Quoted(FStaging) +
                                                         " order by 1");
    }

    // The script's stamping updates, a line each, ordered by vOrder.
    std::string StampLines(int vOrder) const {
        return " union all select " + std::to_string(vOrder) + ", 0::bigint, format('update " + Quoted(FStaging) +
               " set " + Quoted(FBillStamp) + " = %s, " + Quoted(FPayStamp) + " = %s where " + Quoted(FKey) +
               " = any(%L);', coalesce(b::text, 'null'), coalesce(p::text, 'null'), ids) from (select " +
               Quoted(FBillStamp) + " b, " + Quoted(FPayStamp) + " p, array_agg(" + Quoted(FKey) + " order by " +
               Quoted(FKey) + ")::text ids from " + Quoted(FStaging) + " where " + Quoted(FBillStamp) +
               " is not null or " + Quoted(FPayStamp) + " is distinct from " + FPayCleared + " group by 1, 2) g";
    }

    // The statement whose rows are the replica script's lines, in order.
    std::string ReplicaScriptQuery() const {
        std::string parts = "select 0 k, 0::bigint o, 'begin;' line union all select 1, 0, 'set local "
                            "session_replication_role = replica;'";
        int k = 2;
        for (const std::string& table : FTables)
            parts += " union all select " + std::to_string(k++) + ", 0, format('insert into %I select (%L::%I).*;', '" +
                     table + "', t::text, '" + table + "') from \"" + table +
                     "\" t where t::text not in (select b::text from " + Before(table) + " b)";
        parts += StampLines(k) + " union all select " + std::to_string(k + 1) + ", 0, 'commit;'";
        return "select line from (" + parts + ") s order by k, o";
    }

    // The statement whose rows are the triggers' script's lines, in order:
    // the rows our statements inserted, a multi-row insert a statement of
    // ours, and the rows they changed in place (a kind's counter), an update
    // a row by its key, each preceded by the settings where they changed.
    std::string TriggersScriptQuery() const {
        std::string rows;
        for (const std::string& line :
             benchPostgre::PsqlLines(Firm(), "select distinct tbl || '|' || op from bench_before__rows where op in "
                                             "('INSERT', 'UPDATE') and tbl <> '" + FStaging + "' order by 1")) {
            const std::string table = line.substr(0, line.find('|'));
            const bool insert = line.substr(line.find('|') + 1) == "INSERT";
            const std::vector<std::string> keys = benchPostgre::PsqlLines(
                Firm(), "select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
                        "a.attnum = any(i.indkey) where i.indrelid = '" + Quoted(table) + "'::regclass and "
                        "i.indisprimary order by a.attnum");
            if (!insert && keys.empty())
                throw std::runtime_error("the posting changes rows of " + table + ", which has no key");
            // Each column as a literal of the captured row's text; an update
            // sets the columns outside the key, found by the key's.
            std::string values[2], names[2];
            for (const std::string& column : TableColumns(table)) {
                const int key = !insert && std::find(keys.begin(), keys.end(), column) != keys.end() ? 1 : 0;
                values[key] += std::string(values[key].empty() ? "" : " || ', ' || ") + "quote_nullable((c.r::" +
                               Quoted(table) + ")." + Quoted(column) + ")";
                names[key] += (names[key].empty() ? "" : ", ") + Quoted(column);
            }
            const std::string text =
                insert ? "'(' || " + values[0] + " || ')'"
                       : "format('update %I set (%s) = row(%s) where (%s) = (%s);', c.tbl, '" + names[0] + "', " +
                             values[0] + ", '" + names[1] + "', " + values[1] + ")";
            rows += std::string(rows.empty() ? "" : " union all ") + "select c.stmt, c.seq, c.tbl, c.op, '" +
                    names[0] + "' cols, " + text + " tuple from bench_before__rows c where c.op = '" +
                    (insert ? "INSERT" : "UPDATE") + "' and c.tbl = '" + table + "'";
        }
        return "with u as (" + rows + "), g as (select stmt, min(seq) first, case when op = 'INSERT' then "
               "format('insert into %I (%s) values ', tbl, cols) || string_agg(tuple, ', ' order by seq) || ';' else "
               "min(tuple) end ins from u group by stmt, tbl, op, cols, case when op = 'UPDATE' then seq end), h as "
               "(select g.*, s.settings, lag(s.settings) over (order by first) prev from g join "
               "bench_before__statements s using (stmt)) select line from (select 0 k, 0::bigint o, 'begin;' line "
               "union all select 1, first, case when settings is distinct from prev and settings <> '' then "
               "settings || E'\\n' else '' end || ins from h" + StampLines(2) + " union all select 3, 0, 'commit;') "
               "s order by k, o";
    }

    std::string FDatabase;
    std::string FStaging;
    std::string FKey;
    std::string FBillStamp;
    std::string FPayStamp;
    std::string FPayCleared;
    std::vector<std::string> FTables;
    std::vector<std::string> FChanged;
    kvtest::TempDir FDir;
    std::string FReplicaScriptFile;
    std::string FTriggersScriptFile;
};

} // namespace benchPosted
