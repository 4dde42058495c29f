// Links: archiveplugunits
// The indexing tool over a firm database made from the schema projects, in
// one run, two ways:
//   - the tool's dialog indexing 1,000 stored text attachments of a kind of
//     the archives (each downloaded from the store, its text extracted and
//     its search vector written in a transaction of its own), under the
//     administrator's session;
//   - psql running one script of the same 1,000 updates of the vectors, the
//     texts written into it beforehand.
// Before each run the vectors are emptied (not timed). Both sides' vectors
// are compared first; the ratio at the end is psql's time over the tool's
// (above 1: the tool is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG); bench/archiveplugIndex_bench.sh starts a
// cluster and runs this with QT_QPA_PLATFORM=offscreen.

#include "modules/documents/plugin/DocIndexing.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesCore.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr int kAttachments = 1000;
constexpr Integer kKind = 70;
constexpr Int64 kDocument = 6300000001;
constexpr const char* kDatabase = "kv_bench_indexing";
constexpr const char* kPassword = "bench-password";

std::string PeerScript() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "kv_bench_indexing_peer.sql").string();
    return path;
}

// The text of attachment i: a few hundred words, English and Arabic.
std::string AttachmentText(int i) {
    std::string text;
    for (int k = 0; k < 40; ++k)
        text += "supply contract " + std::to_string(i * 40 + k) + " delivery schedule العقد المبرم للتوريد ";
    return text;
}

class TIdxBenchAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TIdxBenchAgent"; }
};

std::string Firm() { return benchPostgre::DatabaseInfo(kDatabase); }

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, "chief", kPassword);
        benchPostgre::Psql(firm, {"-c", "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" +
                                            std::to_string(kKind) + ", 'أرشيف العقود', 'Archives')"});
        benchPostgre::Psql(firm, {"-c", "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", "
                                        "\"DocMuniment\") values (" +
                                            std::to_string(kDocument) + ", 'عقود التوريد', 0, " +
                                            std::to_string(kKind) + ")"});
        tkForms::EnsureApplication();
        TvqeSession& made = benchSession::Registered(
            benchSession::LogInWithAgent<TIdxBenchAgent>("TIdxBenchAgent", kDatabase, "chief", kPassword));
        std::ofstream script(PeerScript(), std::ios::binary);
        script << "begin;\n";
        made.Transaction()->Start();
        for (int i = 0; i < kAttachments; ++i) {
            const std::string text = AttachmentText(i);
            TMemoryStream stream;
            stream.WriteBuffer(text.data(), static_cast<Int64>(text.size()));
            TAttachmentsRec rec;
            rec.Guid = "Documents";
            rec.RefMuniment = kKind;
            rec.RefID = kDocument;
            rec.Name = "contract-" + std::to_string(i);
            rec.Extension = ".txt";
            rec.Size = static_cast<Int64>(text.size());
            const Int64 id = made.InsertAttachemnt(rec, stream);
            if (id == 0) throw std::runtime_error("Cannot store the attachment " + rec.Name);
            script << "update \"Attachments\" set \"AttData\" = to_tsvector('english', '" << text
                   << "') where \"AttID\" = " << id << ";\n";
        }
        made.Transaction()->Commit();
        script << "commit;\n";
        return made;
    }();
    return session;
}

void Empty() { benchPostgre::Psql(Firm(), {"-c", "update \"Attachments\" set \"AttData\" = null"}); }

std::string Vectors() {
    return benchPostgre::PsqlFirstLine(Firm(), "select count(\"AttData\") || '|' || md5(string_agg(\"AttData\"::text, "
                                               "',' order by \"AttID\")) from \"Attachments\"");
}

void Tool() {
    (void)Session();
    auto* form = TprmForm::CreateModal<TDocIndexingForm>();
    form->ArchiveEdit.SetData(kKind);
    form->LoadGrid();
    form->StartIndexing();
    const bool done = form->ModalResult() == mrOk;
    const std::string failure = form->LastFailure();
    Application()->FreeForm(form);
    if (!done) throw std::runtime_error("the indexing stopped: " + failure);
}

void Compared() {
    static const bool same = [] {
        (void)Session();
        Empty();
        Tool();
        const std::string ours = Vectors();
        Empty();
        benchPostgre::Psql(Firm(), {"-f", PeerScript()});
        const std::string peer = Vectors();
        // The tool also indexes each Arabic word without its article; the counts must agree.
        if (ours.substr(0, ours.find('|')) != peer.substr(0, peer.find('|')) ||
            ours.substr(0, ours.find('|')) != std::to_string(kAttachments))
            throw std::runtime_error("the tool and psql differ: " + ours + " / " + peer);
        std::printf("the tool and psql each indexed %d attachments\n", kAttachments);
        return true;
    }();
    (void)same;
}

void BM_ToolIndexing(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        Empty();
        State.ResumeTiming();
        Tool();
    }
    State.SetItemsProcessed(State.iterations() * kAttachments);
}

void BM_PsqlIndexing(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        Empty();
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", PeerScript()});
    }
    State.SetItemsProcessed(State.iterations() * kAttachments);
}

BENCHMARK(BM_ToolIndexing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlIndexing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "archiveplugIndex_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_ToolIndexing/iterations:5/real_time", "BM_PsqlIndexing/iterations:5/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
