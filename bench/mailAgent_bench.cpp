// Links: mailagentunits
// The mail agent's receive pass over a firm database made from the schema
// projects, in one run, two ways:
//   - the agent (TMailAgent.Execute) fetching 1,000 new messages with two
//     attachments each from dovecot on loopback (POP3 with STLS under a
//     certificate of the run's own) and storing each as an e-mail document
//     with three attachment rows (the message itself and its two parts, each
//     a large object), one transaction per message;
//   - psql running one SQL script that stores the same rows (the same
//     e-mails through "viewEmails", the same attachment bytes as large
//     objects), one transaction per message as well.
// Between iterations the stored rows and their large objects are removed,
// untimed. Before timing both sides' rows are compared; the ratio at the end
// is psql's time over the agent's (above 1: the agent is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG), dovecot-pop3d and the schema projects in
// the program's resource/ folder; bench/mailAgent_bench.sh starts a cluster
// and runs this.

#include "programs/mailagent/MailAgent.h"

#include "base/net/kvBase64.h"
#include "base/net/tests/kvPop3Testing.h"
#include "base/net/tests/kvSmtpTesting.h"

#include "bench/benchFirm.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kMessages = 1000;
constexpr const char* kDatabase = "kv_bench_mail_agent";
constexpr const char* kAddress = "box@example.org";
constexpr const char* kPassword = "bench-password";

std::string Pdf(int i) {
    return "%PDF-1.4\n" + std::string(1500, static_cast<char>('a' + i % 26)) + "عرض رقم " + std::to_string(i);
}
std::string Png(int i) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(700, static_cast<char>(i % 251)) + std::to_string(i);
}
std::string Message(int i) {
    return "From: =?UTF-8?B?" + kvBase64::Base64Encode("عميل " + std::to_string(i)) +
           "?= <client" + std::to_string(i % 50) + "@example.com>\r\nTo: box@example.org\r\nSubject: =?UTF-8?B?" +
           kvBase64::Base64Encode("عرض سعر رقم " + std::to_string(i)) +
           "?=\r\nDate: Fri, 01 Jan 2027 09:30:00 +0300\r\nMessage-ID: <m" + std::to_string(i) +
           "@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"o\"\r\n\r\n--o\r\n"
           "Content-Type: text/html; charset=utf-8\r\n\r\n<p>نص الرسالة " +
           std::to_string(i) +
           "</p>\r\n--o\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"offer" +
           std::to_string(i) + ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + kvBase64::Base64Encode(Pdf(i)) +
           "\r\n--o\r\nContent-Type: image/png; name=\"logo.png\"\r\nContent-ID: <logo" + std::to_string(i) +
           "@example.com>\r\nContent-Transfer-Encoding: base64\r\n\r\n" + kvBase64::Base64Encode(Png(i)) +
           "\r\n--o--\r\n";
}

std::string Quoted(const std::string& vText) {
    std::string quoted = "'";
    for (const char c : vText) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

struct TWorld {
    std::filesystem::path Folder;
    std::unique_ptr<kvtest::Pop3Peer> Peer;
    std::string Firm;
    std::string Script; // psql's side
};

TWorld& World() {
    static TWorld world = [] {
        TWorld made;
        char pattern[] = "/tmp/kv-mailbench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temp folder");
        made.Folder = pattern;
        const std::vector<std::string> tls = kvtest::SmtpCertificate(made.Folder, true);
        made.Peer = std::make_unique<kvtest::Pop3Peer>(made.Folder, kAddress, kPassword, tls);
        for (int i = 1; i <= kMessages; ++i)
            made.Peer->Deliver(std::to_string(i) + ".eml", Message(i));
        made.Firm = benchFirm::CreateFirmDatabase(kDatabase);
        const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(made.Firm, {"-c", vSQL}); };
        run("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\", \"ElaPOPServer\", \"ElaPOPPort\", "
            "\"ElaPOPPassword\") values (1, 'مكتب الرياض', '" +
            std::string(kAddress) + "', '127.0.0.1', '" + made.Peer->Port + "', '" + kPassword + "')");
        run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\", \"MunIsInternal\") values "
            "(90, 'Emails', 'Archives', 'Emails', true)");
        // psql's script: the same rows, one transaction per message.
        std::string script;
        for (int i = 1; i <= kMessages; ++i) {
            const std::string message = Message(i);
            const auto bytes = [](const std::string& vBytes) {
                return "lo_from_bytea(0, decode('" + kvBase64::Base64Encode(vBytes) + "', 'base64'))::text";
            };
            script += "begin;\nwith d as (insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", "
                      "\"EmlAddress\", \"EmlSender\", \"EmlReferences\", \"EmlInReplyTo\", \"EmlSubject\", "
                      "\"EmlDate\", \"EmlBCCList\", \"EmlCCList\", \"EmlBody\", \"EmlDirection\", \"EmlMsgID\", "
                      "\"EmlMsgUID\", \"EmlAttCount\") values (" +
                      Quoted("عرض سعر رقم " + std::to_string(i)) + ", 90, 1, " +
                      Quoted("عميل " + std::to_string(i) + " <client" + std::to_string(i % 50) + "@example.com>") +
                      ", null, null, null, " + Quoted("عرض سعر رقم " + std::to_string(i)) +
                      ", timestamp '2027-01-01 06:30', null, null, " +
                      Quoted("<p>نص الرسالة " + std::to_string(i) + "</p>") + ", 1, " +
                      Quoted("<m" + std::to_string(i) + "@example.com>") + ", " + Quoted("uid" + std::to_string(i)) +
                      ", 2) returning \"DocID\")\ninsert into \"Attachments\" (\"AttGuid\", \"AttRefMuniment\", "
                      "\"AttRefID\", \"AttRefNumber\", \"AttName\", \"AttCaption\", \"AttSize\", \"AttExtension\", "
                      "\"AttType\", \"AttOID\") select 'Documents', 90, d.\"DocID\", 0, a.n, a.c, a.s, a.e, 0, a.o "
                      "from d, (values ('email', null, " +
                      std::to_string(message.size()) + ", '.msg', " + bytes(message) + "), ('offer" +
                      std::to_string(i) + "', 'offer" + std::to_string(i) + "', " + std::to_string(Pdf(i).size()) +
                      ", '.pdf', " + bytes(Pdf(i)) + "), ('<logo" + std::to_string(i) + "@example.com>', 'logo', " +
                      std::to_string(Png(i).size()) + ", '.png', " + bytes(Png(i)) +
                      ")) a(n, c, s, e, o);\ncommit;\n";
        }
        made.Script = (made.Folder / "peer.sql").string();
        std::ofstream(made.Script) << script;
        return made;
    }();
    return world;
}

TDBInfo Info() {
    const std::string info = benchPostgre::ClusterInfo();
    TDBInfo db;
    (void)db.Init({std::string("dbname=") + kDatabase, "host=" + benchPostgre::InfoValue(info, "host"),
                   "port=" + benchPostgre::InfoValue(info, "port"), "user=" + benchPostgre::InfoValue(info, "user")});
    return db;
}

// Removes what a pass stored.
void Clear() {
    benchPostgre::Psql(World().Firm,
                       {"-c", "select count(lo_unlink(\"AttOID\"::oid)) from \"Attachments\"; delete from "
                              "\"Attachments\"; delete from \"Emails\"; delete from \"Documents\" where "
                              "\"DocMuniment\" = 90"});
}

// The stored rows as text, for the comparison.
std::string Stored() {
    return benchPostgre::PsqlText(
        World().Firm,
        "select count(*) || '|' || sum(\"AttSize\") || '|' || sum(length(lo_get(\"AttOID\"::oid))) || '|' || "
        "(select count(*) || '|' || sum(length(\"EmlBody\")) || '|' || sum(\"EmlAttCount\") from \"Emails\") from "
        "\"Attachments\"");
}

void AgentPass() {
    TMailAgent agent(Info());
    agent.OnLog = [](const std::string&) {};
    agent.Execute();
}

void Compared() {
    static const bool compared = [] {
        Clear();
        AgentPass();
        const std::string ours = Stored();
        Clear();
        benchPostgre::Psql(World().Firm, {"-q", "-f", World().Script});
        const std::string peer = Stored();
        Clear();
        if (ours != peer) throw std::runtime_error("the agent stored " + ours + ", psql " + peer);
        std::printf("the agent and psql store the same rows: %s\n", ours.c_str());
        return true;
    }();
    (void)compared;
}

void BM_MailAgentReceive(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        AgentPass();
        State.PauseTiming();
        Clear();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kMessages);
}

void BM_PsqlReceiveRows(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        benchPostgre::Psql(World().Firm, {"-q", "-f", World().Script});
        State.PauseTiming();
        Clear();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kMessages);
}

BENCHMARK(BM_MailAgentReceive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlReceiveRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "mailAgent_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    if (!kvtest::HasDovecot()) {
        std::fprintf(stderr, "mailAgent_bench: dovecot-pop3d is not installed (scripts/deps installs it)\n");
        return 1;
    }
    return benchRatio::RunAndCompare(
        argc, argv, {{"BM_MailAgentReceive/iterations:3/real_time", "BM_PsqlReceiveRows/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
}
