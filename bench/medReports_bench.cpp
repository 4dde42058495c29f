// Links: medicore
// The patients' files report (TrepPntFiles, "repPntFiles") over a firm
// database made from the schema projects, 200 patients under two patient
// groups with a year of history each: 12 log-ins, 24 medical bills in two
// clinics, 6 prescriptions of two lines, 6 examinations and 4 attachments
// (three pictures and a PDF), in one run, two ways:
//   - the report generated with its shipped design (every patient's row and
//     the six lists under it, the pictures laid out five to a row);
//   - psql running the report's five history selects for the same 200
//     patients, one script, its output discarded.
// Before timing, the report's list rows are counted against psql's rows. The
// ratio at the end is psql's time over the report's (above 1: the report is
// faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects and designs in
// the program's resource/ folder (the build puts them there);
// bench/medReports_bench.sh starts a cluster and runs this.

#include "modules/medical/medClasses.h"
#include "modules/medical/medReports.h"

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

constexpr const char* kDatabase = "kv_bench_medical_reports";
constexpr int kPatients = 200;
constexpr Integer kFirstPatient = 1000;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

using benchMedical::N;

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(
            kDatabase, benchMedical::Admin, benchMedical::Password,
            benchMedical::PatientYears({kFirstPatient, kPatients, "'مريض رقم ' || p || ' عبد الرحمن بن سعيد القحطاني'",
                                        24, 15, 6, 60, 6, 60, 4}));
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

// The rows of the lists of one generation (every section but the patients').
Integer RunReport() {
    (void)Session();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
    std::unique_ptr<TrepPntFiles> report = rtl::New<TrepPntFiles>(params);
    report->Prepare();
    report->Generate();
    Integer rows = 0;
    for (Integer i = 0; i < report->Items()->Count(); ++i) {
        const TkvrRow* row = report->Rows(i);
        const std::string section = row != nullptr && row->Section() != nullptr ? row->Section()->Name() : "";
        if (section.rfind("Pnt", 0) == 0 && section != "PntImagesDetails") ++rows;
    }
    return rows;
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
        const Integer rows = RunReport();
        const std::string count = "(select count(*) from \"PntEntry\" where \"PteAction\" = 1) + (select count(*) "
                                  "from \"SrvBills\") + (select count(*) from \"Prescriptions\" left join "
                                  "\"PrscItems\" on \"PctmMaster\" = \"PrscID\") + (select count(*) from "
                                  "\"MedPreviews\") + (select count(*) from \"Attachments\")";
        const std::string peer = benchPostgre::PsqlFirstLine(Firm(), "select " + count);
        if (peer != N(rows)) throw std::runtime_error("the report lists " + N(rows) + " rows; psql " + peer);
        std::printf("the report and psql agree on %d rows of %d patients' files\n", rows, kPatients);
        return true;
    }();
    (void)compared;
}

void BM_repPntFiles(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &RunReport, kPatients);
}

void BM_PsqlPntFiles(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &ReadThroughPsql, kPatients);
}

BENCHMARK(BM_repPntFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlPntFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return benchMedical::Main(argc, argv, "medReports_bench",
                              {{"BM_repPntFiles/iterations:3/real_time", "BM_PsqlPntFiles/iterations:3/real_time"}});
}
