// Links: medicalsunits
// Opening a patient's file (TPntFileForm on a visit of "سارة القحطاني": the
// visit's header, the clinic's services as the menu bar, the side links and
// the seven lists) over a firm database made from the schema projects, her
// year: 12 log-ins, 200 medical bills in two clinics, 50 prescriptions of two
// lines, 30 examinations and 100 attachments, in one run, two ways:
//   - the file opened and closed;
//   - psql running the file's five history selects for her, one script, its
//     output discarded.
// Before timing, the file's bills are counted against psql's. The ratio at
// the end is psql's time over the file's (above 1: the file is faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder; bench/medPatientFile_bench.sh starts a cluster and runs this.

#include "modules/medical/medClasses.h"
#include "modules/medical/medReports.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/plugin/medPntFile.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchMedical.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_medical_file";
constexpr int kPatients = 1;
constexpr Integer kFirstPatient = 1000;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

using benchMedical::N;

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(
            kDatabase, benchMedical::Admin, benchMedical::Password,
            benchMedical::PatientYears({kFirstPatient, kPatients, "'سارة القحطاني'", 200, 1, 50, 7, 30, 12, 100}));
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchMedical::LogIn(kDatabase, true);
    }();
    return session;
}

// The file of her first visit opened, read and closed; its bills.
Integer OpenFile() {
    (void)Session();
    static const Int64 entry =
        std::stoll(benchPostgre::PsqlFirstLine(Firm(), "select min(\"PteID\") from \"PntEntry\""));
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("ID")->SetAsInt64(entry);
    auto* form = TprmForm::CreateAs<TPntFileForm>();
    form->UpdateParams(params);
    const Integer bills = form->SrvBillsGrid.RowCount();
    Application()->FreeForm(form);
    return bills;
}

// The report's five selects for every patient in one script, in a file of
// the temporary folder removed when the program ends.
const std::string& ScriptFile() {
    static const benchPostgre::TScriptFile file([] {
        (void)Session();
        return benchMedical::FileSelects(kFirstPatient, kPatients);
    }());
    return file.Path();
}

void ReadThroughPsql() {
    benchPostgre::Psql(Firm(), {"-o", "/dev/null", "-f", ScriptFile()});
}

void Compared() {
    static const bool compared = [] {
        const Integer bills = OpenFile();
        const std::string peer = benchPostgre::PsqlFirstLine(Firm(), "select count(*) from \"SrvBills\"");
        if (peer != N(bills)) throw std::runtime_error("the file lists " + N(bills) + " bills; psql " + peer);
        std::printf("the file and psql agree on %d bills of her year\n", bills);
        return true;
    }();
    (void)compared;
}

void BM_medPatientFileOpen(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &OpenFile);
}

void BM_PsqlPatientFile(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &ReadThroughPsql);
}

BENCHMARK(BM_medPatientFileOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PsqlPatientFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return benchMedical::Main(
        argc, argv, "medPatientFile_bench",
        {{"BM_medPatientFileOpen/iterations:10/real_time", "BM_PsqlPatientFile/iterations:10/real_time"}});
}
