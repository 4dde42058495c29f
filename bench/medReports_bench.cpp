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

#include "modules/accounting/vqaClasses.h"
#include "modules/services/srvClasses.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/stcClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kDatabase = "kv_bench_medical_reports";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kPatients = 200;
constexpr Integer kFirstPatient = 1000;

class TBenchMedAgent : public TmedAgent {
public:
    using TmedAgent::TmedAgent;
    std::string ClassName() const override { return "TBenchMedAgent"; }
};

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

std::string N(Integer vValue) {
    return std::to_string(vValue);
}

void Fill() {
    static const bool filled = [] {
        const std::string patients = N(kFirstPatient), count = N(kPatients - 1);
        benchSession::CreateFilledFirm(kDatabase, kAdmin, kPassword, {
            "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
            "nothing",
            "insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان'), (12, 'عيادة الباطنية')",
            "insert into \"Clinics\" (\"ClncID\") values (11), (12)",
            "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'د. سامي الحربي'), (22, 'د. نورة الشهري')",
            "insert into \"Doctors\" (\"DrID\") values (21), (22)",
            // Two patient groups, the patients under them.
            "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values (901, 'مرضى "
            "التأمين', 'G1', true), (902, 'مرضى الدفع النقدي', 'G2', true)",
            "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\") select " + patients +
                " + p, 'مريض رقم ' || p || ' عبد الرحمن بن سعيد القحطاني', 'P' || lpad(p::text, 4, '0'), 901 + p % 2 "
                "from generate_series(0, " + count + ") p",
            "insert into \"Patients\" (\"PntID\", \"PntBirthday\") select \"ElmID\", case when \"ElmIsBook\" then null "
            "else date '1960-01-01' + (\"ElmID\" % 15000) end from \"Accounts\" where \"ElmID\" >= 901",
            "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvDirection\", \"SrvPrice\", \"SrvClass\") values "
            "(100, 'فحص عام', 1, 100, 150), (101, 'حشوة ضرس', 1, 310.5, 150)",
            "insert into \"MedServices\" (\"MdsvID\") values (100), (101)",
            "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (501, 'أموكسيسيلين 500'), (502, 'باراسيتامول')",
            "insert into \"Medicines\" (\"MedcID\") values (501), (502)",
            "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, 'فاتورة خدمات طبية', "
            "'msrvBill')",
            // A year: a log-in and its log-out every month.
            "insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDate\", "
            "\"PteNote\") select 1, " + patients + " + p, 21 + m % 2, 11 + m % 2, date '2026-01-05' + m * 30, 'زيارة "
                "شهرية' from generate_series(0, " + count + ") p cross join generate_series(0, 11) m",
            "insert into \"SrvBills\" (\"SbilID\", \"SbilMuniment\", \"SbilAccount\", \"SbilAccDealer\", "
            "\"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilCur\", \"SbilEqu\", \"SbilQnt\", \"SbilPrice\", "
            "\"SbilTotal\") select 7000000000 + p * 100 + b, 41, " + patients + " + p, 21 + b % 2, 11 + b % 2, 100 + "
                "b % 2, date '2026-01-05' + b * 15, 1, 1, 1, 310.5000, 310.5000 from generate_series(0, " + count +
                ") p cross join generate_series(0, 23) b",
            "insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") select \"SbilID\", \"SbilAccount\" from "
            "\"SrvBills\"",
            "insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", \"PrscDate\") "
            "select 8000000000 + p * 10 + r, " + patients + " + p, 21, 11, date '2026-01-05' + r * 60 from "
                "generate_series(0, " + count + ") p cross join generate_series(0, 5) r",
            "insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") select "
            "\"PrscID\", n, 500 + n, 'كبسولة كل ثماني ساعات' from \"Prescriptions\" cross join generate_series(1, 2) n",
            "insert into \"MedPreviews\" (\"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvDate\", \"MprvName\", "
            "\"MprvText\") select " + patients + " + p, 22, 12, date '2026-01-06' + r * 60, 'فحص دوري', 'لا شيء يذكر "
                "في الفحص الدوري' from generate_series(0, " + count + ") p cross join generate_series(0, 5) r",
            "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
            "\"AttSize\", \"AttOID\") select p * 10 + a, 'Elements', " + patients + " + p, 'مرفق ' || a, case when a "
                "= 3 then '.pdf' else '.png' end, 1536, 'key-' || p || '-' || a from generate_series(0, " + count +
                ") p cross join generate_series(0, 3) a",
            "vacuum (analyze)",
        });
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        tkForms::EnsureApplication();
        RegisterAgents<TstcAgent>("TstcAgent");
        RegisterAgents<TsrvAgent>("TsrvAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        return benchSession::Registered(
            benchSession::LogInWithAgent<TBenchMedAgent>("TBenchMedAgent", kDatabase, kAdmin, kPassword));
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

// The report's five selects for every patient, the parameters written in.
const std::string& Script() {
    static const std::string script = [] {
        (void)Session();
        const std::unique_ptr<TrepPntFiles> report = rtl::New<TrepPntFiles>(prmClasses::MakeParams());
        const std::string selects[] = {report->MakePntLoginsSQL(), report->MakePntSrvBillsSQL(),
                                       report->MakePntPrescriptionsSQL(), report->MakePntMedPreviewsSQL(),
                                       report->MakePntAttachmentsSQL()};
        std::string text;
        for (Integer p = 0; p < kPatients; ++p)
            for (const std::string& select : selects)
                text += std::regex_replace(select, std::regex(R"(\?\w+)"), N(kFirstPatient + p)) + ";\n";
        return text;
    }();
    return script;
}

// The script in a file of the temporary folder, removed when the program ends.
const std::string& ScriptFile() {
    static const struct TScriptFile {
        std::string Path = (std::filesystem::temp_directory_path() /
                            ("medReports_bench-" + std::to_string(::getpid()) + ".sql")).string();
        TScriptFile() { std::ofstream(Path) << Script(); }
        ~TScriptFile() {
            std::error_code ignored;
            std::filesystem::remove(Path, ignored);
        }
    } file;
    return file.Path;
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
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(RunReport());
    State.SetItemsProcessed(State.iterations() * kPatients);
}

void BM_PsqlPntFiles(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        ReadThroughPsql();
    State.SetItemsProcessed(State.iterations() * kPatients);
}

BENCHMARK(BM_repPntFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlPntFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "medReports_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int result = benchRatio::RunAndCompare(
        argc, argv, {{"BM_repPntFiles/iterations:3/real_time", "BM_PsqlPntFiles/iterations:3/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
