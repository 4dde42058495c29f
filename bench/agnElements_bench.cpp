// Links: agendary
// The SMS queue's 100,000 rows of a firm database made from the schema
// projects (core, documents and agenda), read in one run two ways through
// the database layer's command of one select:
//   - into records, TSMSsRec::Create of each row (the columns found by name,
//     each read by its type), as the agenda's code takes rows over;
//   - column by column, each field of the row read by its position with the
//     reader of its type, as a loop written by hand for this one select does.
// The rows hold Arabic messages, phone numbers, 64-bit references past the
// doubles' exact integers, sent and automatic flags, nulls and dates. Before
// timing, both sides' sums over every column are compared; the ratio at the
// end is the hand-written loop's time over the records' (above 1: the records
// are faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/agnElements_bench.sh
// starts a cluster and runs this.

#include "modules/agenda/agnElements.h"

#include "base/commons/kvFields.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr const char* kDatabase = "kv_bench_agenda_sms";
constexpr const char* kSelect = "select * from \"SMSs\" order by \"SmsID\"";

TkvcSQLTransaction& Transaction() {
    static std::unique_ptr<TkvcPGConnection> connection;
    static std::unique_ptr<TkvcSQLTransaction> transaction = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        benchPostgre::Psql(
            firm, {"-c",
                   "set session_replication_role = replica; insert into \"SMSs\" (\"SmsID\", \"SmsContact\", "
                   "\"SmsNumber\", \"SmsMessage\", \"SmsIsSent\", \"SmsIsAuto\", \"SmsSession\", "
                   "\"SmsCreateDate\", \"SmsSendDate\", \"SmsRefMuniment\", \"SmsRefID\", \"SmsRefData\", "
                   "\"SmsAutoSendDate\") overriding system value select 1099511627776 + i, case when i % 9 = 0 "
                   "then null else 1 + i % 5000 end, '+9665' || lpad((i * 7919 % 100000000)::text, 8, '0'), "
                   "(array['تذكير بموعدكم غدا في العيادة', 'تم استلام طلبكم رقم ', 'فاتورتكم جاهزة للاستلام', "
                   "'رمز التحقق الخاص بكم '])[1 + i % 4] || i, i % 3 = 0, i % 2 = 0, 9000000000 + i % 2000, "
                   "timestamp '2025-01-01 08:00' + i * interval '37 seconds', case when i % 3 = 0 then "
                   "timestamp '2025-01-01 08:05' + i * interval '37 seconds' end, case when i % 4 = 0 then null "
                   "else 10 + i % 12 end, 9007199254740993 + i, i % 7, case when i % 2 = 0 then timestamp "
                   "'2025-01-02 09:00' + i * interval '1 minute' end from generate_series(1, " +
                       std::to_string(kRows) + ") i",
                   "-c", "vacuum (analyze) \"SMSs\""});
        connection = benchFirm::Connect(kDatabase);
        return connection->CreateTransaction();
    }();
    return *transaction;
}

// A sum over every column of a row, the same for both readers.
struct TSmsSum {
    Int64 Rows = 0;
    Int64 Keys = 0;
    Int64 Texts = 0;
    Int64 Flags = 0;
    double Dates = 0;

    void Add(Int64 vID, Integer vContact, const std::string& vNumber, const std::string& vMessage, bool vIsSent,
             bool vIsAuto, Int64 vSession, TDateTime vCreate, TDateTime vSend, Integer vMuniment, Int64 vRefID,
             Int64 vRefData, TDateTime vAutoSend) {
        ++Rows;
        Keys += (vID - 1099511627776) + vContact + (vSession - 9000000000) + vMuniment + (vRefID - 9007199254740993) +
                vRefData;
        Texts += static_cast<Int64>(vNumber.size() + vMessage.size());
        Flags += (vIsSent ? 1 : 0) + (vIsAuto ? 2 : 0);
        Dates += vCreate.Value + vSend.Value + vAutoSend.Value;
    }
    bool operator==(const TSmsSum&) const = default;
};

TSmsSum ReadRecords() {
    TSmsSum sum;
    std::unique_ptr<TkvcSQLCommand> command = Transaction().CreateCommand(kSelect);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TSMSsRec rec = TSMSsRec::Create(*command);
        sum.Add(rec.ID, rec.Contact, rec.Number, rec.Message, rec.IsSent, rec.IsAuto, rec.Session, rec.CreateDate,
                rec.SendDate, rec.RefMuniment, rec.RefID, rec.RefData, rec.AutoSendDate);
    }
    return sum;
}

TSmsSum ReadColumns() {
    TSmsSum sum;
    std::unique_ptr<TkvcSQLCommand> command = Transaction().CreateCommand(kSelect);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TkvcFields& f = *command->Fields();
        sum.Add(kvFields::ReadAsInt64(f.Items(0)), kvFields::ReadAsInteger(f.Items(1)),
                kvFields::ReadAsString(f.Items(2)), kvFields::ReadAsString(f.Items(3)),
                kvFields::ReadAsBoolean(f.Items(4)), kvFields::ReadAsBoolean(f.Items(5)),
                kvFields::ReadAsInt64(f.Items(6)), kvFields::ReadAsDateTime(f.Items(7)),
                kvFields::ReadAsDateTime(f.Items(8)), kvFields::ReadAsInteger(f.Items(9)),
                kvFields::ReadAsInt64(f.Items(10)), kvFields::ReadAsInt64(f.Items(11)),
                kvFields::ReadAsDateTime(f.Items(12)));
    }
    return sum;
}

void Compare() {
    static const bool compared = [] {
        const TSmsSum records = ReadRecords();
        const TSmsSum columns = ReadColumns();
        if (records.Rows != kRows) throw std::runtime_error("the records read " + std::to_string(records.Rows));
        if (!(records == columns)) throw std::runtime_error("the records and the columns differ");
        std::printf("the records and the columns agree on %d rows\n", kRows);
        return true;
    }();
    (void)compared;
}

void BM_SMSsIntoRecords(benchmark::State& State) {
    Compare();
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadRecords());
    State.SetItemsProcessed(State.iterations() * kRows);
}

void BM_SMSsColumnByColumn(benchmark::State& State) {
    Compare();
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadColumns());
    State.SetItemsProcessed(State.iterations() * kRows);
}

BENCHMARK(BM_SMSsIntoRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SMSsColumnByColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "agnElements_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(argc, argv,
                                     {{"BM_SMSsIntoRecords/iterations:5", "BM_SMSsColumnByColumn/iterations:5"}});
}
