// Links: archiveplugunits
// The CSV import wizard over a firm database made from the schema projects,
// in one run, two ways:
//   - the wizard's dialog importing a 100,000-line file (UTF-8, ";", code and
//     name) through a saved layout of the documents import into a kind of
//     the archives, in one transaction, under the administrator's session;
//   - psql loading the same file with \copy into a staging table and making
//     the documents with one insert-select.
// Before each run the documents of the kind are deleted (not timed). Both
// sides' documents are compared first; the ratio at the end is psql's time
// over the wizard's (above 1: the wizard is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG); bench/archiveplugImport_bench.sh starts a
// cluster and runs this with QT_QPA_PLATFORM=offscreen.

#include "modules/documents/plugin/CSVImportWizard.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesParsers.h"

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

constexpr int kLines = 100000;
constexpr Integer kKind = 70;
constexpr const char* kDatabase = "kv_bench_csvimport";
constexpr const char* kPassword = "bench-password";

std::string Folder() {
    static const std::string folder = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "kv_bench_csvimport";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}
std::string CsvFile() { return Folder() + "/documents.csv"; }
std::string PeerScript() { return Folder() + "/peer.sql"; }

class TCsvBenchAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TCsvBenchAgent"; }
};

void Fill() {
    static const bool filled = [] {
        const std::string firm = benchSession::CreateFirmWithAdministrator(kDatabase, "chief", kPassword);
        benchPostgre::Psql(firm, {"-c", "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" +
                                            std::to_string(kKind) + ", 'أرشيف العقود', 'Archives')"});
        std::ofstream csv(CsvFile(), std::ios::binary);
        for (int i = 1; i <= kLines; ++i)
            csv << "K-" << i << ";عقد توريد رقم " << i << " للإدارة العامة للمشتريات\n";
        std::ofstream script(PeerScript(), std::ios::binary);
        script << "create temp table \"CsvStaging\" (\"Code\" text, \"Name\" text);\n"
               << "\\copy \"CsvStaging\" from '" << CsvFile() << "' with (format csv, delimiter ';')\n"
               << "insert into \"Documents\" (\"DocID\", \"DocCode\", \"DocName\", \"DocParent\", \"DocMuniment\") "
                  "select nextval(cast('SeqDocID' as regclass)), \"Code\", \"Name\", 0, "
               << kKind << " from \"CsvStaging\";\n";
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        tkForms::EnsureApplication();
        TvqeSession& made = benchSession::Registered(
            benchSession::LogInWithAgent<TCsvBenchAgent>("TCsvBenchAgent", kDatabase, "chief", kPassword));
        CSVImportWizard::Register();
        std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(1);
        parser->SetName("bench-csv");
        parser->SetDelimiter(u';');
        for (const char* field : {"DocCode", "DocName"})
            parser->RegisterItem(field)->SetField(parser->Fields().Find(field));
        parser->Save();
        if (made.Transaction()->Active()) made.Transaction()->Commit();
        return made;
    }();
    return session;
}

std::string Firm() { return benchPostgre::DatabaseInfo(kDatabase); }

void Clear() { benchPostgre::Psql(Firm(), {"-c", "delete from \"Documents\" where \"DocMuniment\" = 70"}); }

std::string Documents() {
    return benchPostgre::PsqlFirstLine(Firm(), "select count(*) || '|' || md5(string_agg(\"DocCode\" || '=' || "
                                               "\"DocName\", ',' order by \"DocCode\")) from \"Documents\" where "
                                               "\"DocMuniment\" = 70");
}

void Wizard() {
    TvqeSession& session = Session();
    auto* form = TprmForm::CreateModal<TCSVImportWizardForm>();
    TAttachmentsInfo info;
    info.Guid = "Documents";
    info.RefMuniment = kKind;
    info.RefName = "أرشيف العقود";
    form->SeTAttachmentsInfo(info);
    form->FileEdit.SetText(CsvFile());
    form->ParsersEdit.SetText("bench-csv");
    form->Import();
    Application()->FreeForm(form);
    (void)session;
}

void Compared() {
    static const bool same = [] {
        (void)Session();
        Clear();
        Wizard();
        const std::string ours = Documents();
        Clear();
        benchPostgre::Psql(Firm(), {"-f", PeerScript()});
        const std::string peer = Documents();
        if (ours != peer) throw std::runtime_error("the wizard and psql differ: " + ours + " / " + peer);
        std::printf("the wizard and psql agree: %s\n", ours.c_str());
        return true;
    }();
    (void)same;
}

void BM_WizardImport(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        Clear();
        State.ResumeTiming();
        Wizard();
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PsqlCopyImport(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        State.PauseTiming();
        Clear();
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", PeerScript()});
    }
    State.SetItemsProcessed(State.iterations() * kLines);
}

BENCHMARK(BM_WizardImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlCopyImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "archiveplugImport_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_WizardImport/iterations:3/real_time", "BM_PsqlCopyImport/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
