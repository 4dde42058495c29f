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

constexpr const char* kDatabase = "kv_bench_medical_file";
constexpr const char* kAdmin = "bench-admin";
constexpr const char* kPassword = "bench-password";
constexpr int kPatients = 1;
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
                " + p, 'سارة القحطاني', 'P' || lpad(p::text, 4, '0'), 901 + p % 2 "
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
                "b % 2, date '2026-01-05' + b, 1, 1, 1, 310.5000, 310.5000 from generate_series(0, " + count +
                ") p cross join generate_series(0, 199) b",
            "insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") select \"SbilID\", \"SbilAccount\" from "
            "\"SrvBills\"",
            "insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", \"PrscDate\") "
            "select 8000000000 + p * 10 + r, " + patients + " + p, 21, 11, date '2026-01-05' + r * 7 from "
                "generate_series(0, " + count + ") p cross join generate_series(0, 49) r",
            "insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") select "
            "\"PrscID\", n, 500 + n, 'كبسولة كل ثماني ساعات' from \"Prescriptions\" cross join generate_series(1, 2) n",
            "insert into \"MedPreviews\" (\"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvDate\", \"MprvName\", "
            "\"MprvText\") select " + patients + " + p, 22, 12, date '2026-01-06' + r * 12, 'فحص دوري', 'لا شيء يذكر "
                "في الفحص الدوري' from generate_series(0, " + count + ") p cross join generate_series(0, 29) r",
            "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
            "\"AttSize\", \"AttOID\") select p * 1000 + a, 'Elements', " + patients + " + p, 'مرفق ' || a, case when a "
                "% 4 = 3 then '.pdf' else '.png' end, 1536, 'key-' || p || '-' || a from generate_series(0, " + count +
                ") p cross join generate_series(0, 99) a",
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
                            ("medPatientFile_bench-" + std::to_string(::getpid()) + ".sql")).string();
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
        const Integer bills = OpenFile();
        const std::string peer = benchPostgre::PsqlFirstLine(Firm(), "select count(*) from \"SrvBills\"");
        if (peer != N(bills)) throw std::runtime_error("the file lists " + N(bills) + " bills; psql " + peer);
        std::printf("the file and psql agree on %d bills of her year\n", bills);
        return true;
    }();
    (void)compared;
}

void BM_medPatientFileOpen(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        benchmark::DoNotOptimize(OpenFile());
}

void BM_PsqlPatientFile(benchmark::State& State) {
    Compared();
    for (auto _ : State)
        ReadThroughPsql();
}

BENCHMARK(BM_medPatientFileOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PsqlPatientFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "medPatientFile_bench: set KV_BENCH_PG to the cluster's connection string\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int result = benchRatio::RunAndCompare(
        argc, argv,
        {{"BM_medPatientFileOpen/iterations:10/real_time", "BM_PsqlPatientFile/iterations:10/real_time"}},
        benchRatio::TTimeKind::Real);
    prmEngines::Core()->Sessions()->Clear();
    return result;
}
