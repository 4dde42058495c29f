// Links: archiveplugunits
// The CSV import wizard over a firm database made from the schema projects,
// in one run, two ways, each at 10,000 and at 100,000 lines (so that the two
// sizes show how the import scales):
//   - the wizard's dialog importing the file (UTF-8, ";", code and name)
//     through a saved layout of the documents import into a kind of the
//     archives, in one transaction, under the administrator's session: the
//     lines are copied into a staging table, then the documents of their
//     codes are found among the kind's and made or updated set-based;
//   - psql loading the same file with \copy into a staging table and making
//     the documents with one insert-select.
// Before each run the documents of the kind are deleted and the table
// vacuumed (not timed). Both sides' documents are compared first; the ratios
// at the end are psql's time over the wizard's (above 1: the wizard is faster).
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

#include "bench/benchCold.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

namespace {

constexpr int kSizes[] = {10000, 100000};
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
std::string CsvFile(int vLines) {
    return Folder() + "/documents-" + std::to_string(vLines) + ".csv";
}
std::string PeerScript(int vLines) {
    return Folder() + "/peer-" + std::to_string(vLines) + ".sql";
}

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
        for (const int lines : kSizes) {
            std::ofstream csv(CsvFile(lines), std::ios::binary);
            for (int i = 1; i <= lines; ++i)
                csv << "K-" << i << ";عقد توريد رقم " << i << " للإدارة العامة للمشتريات\n";
            std::ofstream script(PeerScript(lines), std::ios::binary);
            script << "create temp table \"CsvStaging\" (\"Code\" text, \"Name\" text);\n"
                   << "\\copy \"CsvStaging\" from '" << CsvFile(lines) << "' with (format csv, delimiter ';')\n"
                   << "insert into \"Documents\" (\"DocID\", \"DocCode\", \"DocName\", \"DocParent\", \"DocMuniment\") "
                      "select nextval(cast('SeqDocID' as regclass)), \"Code\", \"Name\", 0, "
                   << kKind << " from \"CsvStaging\";\n";
        }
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

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

// Without the vacuum each run would find the dead rows of the runs before it.
void Clear() {
    benchPostgre::Psql(Firm(), {"-c", "delete from \"Documents\" where \"DocMuniment\" = " + std::to_string(kKind)});
    benchPostgre::Psql(Firm(), {"-c", "vacuum analyze \"Documents\""});
}

std::string Documents() {
    return benchPostgre::PsqlFirstLine(Firm(), "select count(*) || '|' || md5(string_agg(\"DocCode\" || '=' || "
                                               "\"DocName\", ',' order by \"DocCode\")) from \"Documents\" where "
                                               "\"DocMuniment\" = " +
                                                   std::to_string(kKind));
}

void Wizard(int vLines) {
    TvqeSession& session = Session();
    auto* form = TprmForm::CreateModal<TCSVImportWizardForm>();
    TAttachmentsInfo info;
    info.Guid = "Documents";
    info.RefMuniment = kKind;
    info.RefName = "أرشيف العقود";
    form->SeTAttachmentsInfo(info);
    form->FileEdit.SetText(CsvFile(vLines));
    form->ParsersEdit.SetText("bench-csv");
    form->Import();
    Application()->FreeForm(form);
    (void)session;
}

void Compared(int vLines) {
    static std::set<int> compared;
    if (!compared.insert(vLines).second) return;
    (void)Session();
    Clear();
    benchCold::FirstRuns(
        "the CSV import of " + std::to_string(vLines) + " lines", &Session(), [vLines] { Wizard(vLines); },
        [vLines] {
            benchPostgre::Psql(Firm(), {"-f", PeerScript(vLines)});
        },
        Clear);
    Clear();
    Wizard(vLines);
    const std::string ours = Documents();
    Clear();
    benchPostgre::Psql(Firm(), {"-f", PeerScript(vLines)});
    const std::string peer = Documents();
    if (ours != peer) throw std::runtime_error("the wizard and psql differ: " + ours + " / " + peer);
    std::printf("the wizard and psql agree at %d lines: %s\n", vLines, ours.c_str());
}

void BM_WizardImport(benchmark::State& State) {
    const int lines = static_cast<int>(State.range(0));
    Compared(lines);
    for (auto _ : State) {
        State.PauseTiming();
        Clear();
        State.ResumeTiming();
        Wizard(lines);
    }
    State.SetItemsProcessed(State.iterations() * lines);
}

void BM_PsqlCopyImport(benchmark::State& State) {
    const int lines = static_cast<int>(State.range(0));
    Compared(lines);
    for (auto _ : State) {
        State.PauseTiming();
        Clear();
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", PeerScript(lines)});
    }
    State.SetItemsProcessed(State.iterations() * lines);
}

BENCHMARK(BM_WizardImport)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PsqlCopyImport)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "archiveplugImport_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    benchRatio::TPairs pairs;
    for (const int lines : kSizes) {
        const std::string suffix = "/" + std::to_string(lines) + "/iterations:1/real_time";
        pairs.emplace_back("BM_WizardImport" + suffix, "BM_PsqlCopyImport" + suffix);
    }
    const int result = benchRatio::RunAndCompare(argc, argv, pairs, benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
