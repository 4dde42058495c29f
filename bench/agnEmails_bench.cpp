// Links: agendary
// A user's mail list over a firm database made from the schema projects
// (core, documents and agenda), in one run, two ways:
//   - through the agenda library: TEmailMessages.Reload on the user's
//     session, each row of his mail list made a message (fields read by
//     name, the account's name and address from the list's accounts, the
//     counters kept), as a mail screen loads it;
//   - psql running the same select (the agent's GatherUserEmailsSQL for him),
//     its output discarded.
// 100,000 e-mails of three accounts of his and 25,000 of two accounts of
// other users, with Arabic subjects and addresses, every direction, three
// years of dates, and read, star and deleted states of his and of another
// user. Before timing, both sides' ids are compared; the ratio at the
// end is psql's time over the library's (above 1: the library is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/agnEmails_bench.sh
// starts a cluster and runs this.

#include "modules/agenda/agnClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include "bench/benchFirm.h"
#include "bench/benchSession.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// His e-mails, and those of the other users' accounts after them.
constexpr int kEmails = 100000;
constexpr int kOthersEmails = 25000;
constexpr const char* kDatabase = "kv_bench_agenda_emails";
constexpr const char* kPassword = "bench-password";

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchFirm::CreateFirmDatabase(kDatabase);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(firm, {"-c", vSQL}); };
        run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") "
            "values (500, 'موظف المراسلات', 'mailer', false, '" +
            vqeSessions::HashPassword(kPassword) + "'), (501, 'مستخدم آخر', 'other', false, null)");
        run("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") select a, (array['مكتب الرياض', "
            "'الدعم الفني', 'المبيعات', 'مكتب جدة', 'الموارد البشرية'])[a], 'account' || a || '@example.org' from "
            "generate_series(1, 5) a");
        run("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (500, 1, 0), (500, 2, "
            "1), (500, 3, 2), (501, 4, 0), (501, 5, 1), (501, 1, 1)");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\", \"MunIsInternal\") values "
            "(90, 'Emails', 'Archives', 'Emails', true)");
        const std::string his = std::to_string(kEmails);
        const std::string last = std::to_string(kEmails + kOthersEmails);
        // The documents carry their codes and parents, as a restore writes them.
        run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocMuniment\", \"DocType\", "
            "\"DocParent\", \"DocCreateDate\", \"DocVersion\") select 7000000000 + i, 'رسالة رقم ' || i, lpad(i::text, "
            "6, '0'), 90, case when i % 9 = 0 then 30 else null end, 0, timestamp '2022-01-01' + i * interval '15 "
            "minutes', 0 from generate_series(1, " +
            last + ") i");
        run("insert into \"Emails\" (\"EmlDocID\", \"EmlAccount\", \"EmlAddress\", \"EmlSubject\", \"EmlDate\", "
            "\"EmlBody\", \"EmlDirection\", \"EmlAttCount\", \"EmlIsDeleted\", \"EmlIsSent\") select 7000000000 + i, "
            "case when i <= " +
            his +
            " then 1 + i % 3 else 4 + i % 2 end, 'عميل' || (i % 400) || '@example.com', (array['عرض سعر', 'فاتورة', "
            "'استفسار عن الطلب', "
            "'تأكيد الموعد', 'شكوى'])[1 + i % 5] || ' رقم ' || i, timestamp '2022-01-01' + ((i * 7919) % " +
            last +
            ") * interval '15 minutes', '<p>نص الرسالة ' || i || '</p>', (array[-1, 0, 1, 1])[1 + i % 4], "
            "i % 3, case when i % 50 = 0 then true else null end, case when i % 4 = 0 and i % 8 = 0 then true else "
            "null end from generate_series(1, " +
            last + ") i");
        run("insert into \"EmlStatus\" (\"ElsEmail\", \"ElsUser\", \"ElsIsRead\", \"ElsIsStar\", \"ElsIsDeleted\") "
            "select 7000000000 + i, u, i % 3 <> 0, i % 11 = 0, case when i % 97 = 0 then true else null end from "
            "generate_series(1, " +
            last + ") i, (values (500), (501)) s(u) where i % 2 = 0 or u = 500");
        run("vacuum (analyze)");
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static std::unique_ptr<TvqeSession> session = [] {
        Fill();
        auto made = benchSession::LogIn(kDatabase, "mailer", kPassword);
        if (agnAgent() == nullptr) throw std::runtime_error("The agenda agent is not open");
        return made;
    }();
    return *session;
}

// The user's list through the library; its ids when vIDs is given; the count.
Int64 ReloadList(std::vector<Int64>* vIDs) {
    (void)Session();
    TEmailMessages messages;
    messages.Reload();
    if (vIDs != nullptr)
        for (Int64 i = 0; i < messages.Count(); ++i)
            vIDs->push_back(messages.Items(i)->ID());
    benchmark::DoNotOptimize(messages.NewCount());
    return messages.Count();
}

std::string PeerSQL() {
    (void)Session();
    return agnAgent()->GatherUserEmailsSQL().MakeSelectSQL().str();
}

// The ids psql's run of the same select gives, in its order.
std::vector<Int64> PeerIDs() {
    std::vector<Int64> ids;
    for (const std::string& line :
         benchPostgre::PsqlLines(benchPostgre::DatabaseInfo(kDatabase), "select \"DocID\" from (" + PeerSQL() + ") p"))
        ids.push_back(std::stoll(line));
    return ids;
}

Int64 Compared() {
    static const Int64 rows = [] {
        std::vector<Int64> ours;
        const Int64 count = ReloadList(&ours);
        const std::vector<Int64> peer = PeerIDs();
        if (count != kEmails) throw std::runtime_error("the mail list holds " + std::to_string(count) + " e-mails");
        if (ours != peer)
            throw std::runtime_error("the list and psql differ: " + std::to_string(ours.size()) + " / " +
                                     std::to_string(peer.size()) + " rows");
        std::printf("the mail list and psql agree on %lld rows\n", static_cast<long long>(count));
        return count;
    }();
    return rows;
}

void BM_EmailMessagesReload(benchmark::State& State) {
    const Int64 expected = Compared();
    for (auto _ : State)
        if (ReloadList(nullptr) != expected) State.SkipWithError("the row count changed");
    State.SetItemsProcessed(State.iterations() * expected);
}

void BM_PsqlEmailMessages(benchmark::State& State) {
    const Int64 expected = Compared();
    const std::string sql = PeerSQL();
    const std::string firm = benchPostgre::DatabaseInfo(kDatabase);
    for (auto _ : State)
        benchPostgre::Psql(firm, {"-c", sql});
    State.SetItemsProcessed(State.iterations() * expected);
}

BENCHMARK(BM_EmailMessagesReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlEmailMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "agnEmails_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_EmailMessagesReload/iterations:5/real_time", "BM_PsqlEmailMessages/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
}
