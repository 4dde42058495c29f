#pragma once

// What the medical benchmarks share (header only): their medical agent, the
// one session of a run logged in beside the services' and accounts' agents
// (and the stock's, which the medical reports stand on), the five history
// selects of a patient's file as one psql script, and main's run that prints
// both sides and their ratio. Each benchmark keeps its own firm: the rows it
// measures are its own.

#include "modules/medical/medClasses.h"
#include "modules/medical/medReports.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"
#include "modules/stock/agent/stcClasses.h"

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
#include <memory>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

namespace benchMedical {

inline constexpr const char* Admin = "bench-admin";
inline constexpr const char* Password = "bench-password";

class TBenchMedAgent : public TmedAgent {
public:
    using TmedAgent::TmedAgent;
    std::string ClassName() const override { return "TBenchMedAgent"; }
};

inline std::string N(Integer Value) {
    return std::to_string(Value);
}

// The statements a firm of the patients' files starts with: the currency 1,
// the dental and internal clinics 11 and 12, their doctors 21 and 22, and
// the patients' groups 901 (insured) and 902 (paying in cash).
inline std::vector<std::string> TwoClinics() {
    return {
        "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do nothing",
        "insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان'), (12, 'عيادة الباطنية')",
        "insert into \"Clinics\" (\"ClncID\") values (11), (12)",
        "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'د. سامي الحربي'), (22, 'د. نورة الشهري')",
        "insert into \"Doctors\" (\"DrID\") values (21), (22)",
        "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values (901, 'مرضى "
        "التأمين', 'G1', true), (902, 'مرضى الدفع النقدي', 'G2', true)",
    };
}

// A year of each of Count patients from First: a monthly log-in, Bills
// medical bills of 310.5000 one every BillDays days in the two clinics,
// Prescriptions prescriptions of two medicines, Examinations examinations
// (PrescriptionDays and ExaminationDays apart) and Attachments attachments of
// 1536 bytes (every fourth a PDF, the others pictures).
struct TPatientYear {
    Integer First = 1000;
    Integer Count = 1;
    // The patient's name, an SQL expression of p, his number from 0.
    std::string Name;
    int Bills = 0, BillDays = 1;
    int Prescriptions = 0, PrescriptionDays = 7;
    int Examinations = 0, ExaminationDays = 12;
    int Attachments = 0;
};

// The statements of the firm of TwoClinics with the patients of Year under
// its two groups, their history, and the statistics gathered.
inline std::vector<std::string> PatientYears(const TPatientYear& Year) {
    const std::string patients = N(Year.First), last = N(Year.Count - 1);
    const auto each = [&](int vCount) {
        return "from generate_series(0, " + last + ") p cross join generate_series(0, " + N(vCount - 1) + ")";
    };
    std::vector<std::string> statements = TwoClinics();
    statements.insert(
        statements.end(),
        {
            "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\") select " + patients +
                " + p, " + Year.Name + ", 'P' || lpad(p::text, 4, '0'), 901 + p % 2 from generate_series(0, " + last +
                ") p",
            "insert into \"Patients\" (\"PntID\", \"PntBirthday\") select \"ElmID\", case when \"ElmIsBook\" then null "
            "else date '1960-01-01' + (\"ElmID\" % 15000) end from \"Accounts\" where \"ElmID\" >= 901",
            "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvDirection\", \"SrvPrice\", \"SrvClass\") values "
            "(100, 'فحص عام', 1, 100, 150), (101, 'حشوة ضرس', 1, 310.5, 150)",
            "insert into \"MedServices\" (\"MdsvID\") values (100), (101)",
            "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (501, 'أموكسيسيلين 500'), (502, 'باراسيتامول')",
            "insert into \"Medicines\" (\"MedcID\") values (501), (502)",
            "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, 'فاتورة خدمات طبية', "
            "'msrvBill')",
            "insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDate\", "
            "\"PteNote\") select 1, " +
                patients +
                " + p, 21 + m % 2, 11 + m % 2, date '2026-01-05' + m * 30, 'زيارة "
                "شهرية' " +
                each(12) + " m",
            "insert into \"SrvBills\" (\"SbilID\", \"SbilMuniment\", \"SbilAccount\", \"SbilAccDealer\", "
            "\"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilCur\", \"SbilEqu\", \"SbilQnt\", \"SbilPrice\", "
            "\"SbilTotal\") select 7000000000 + p * 1000 + b, 41, " +
                patients +
                " + p, 21 + b % 2, 11 + b % 2, 100 + "
                "b % 2, date '2026-01-05' + b * " +
                N(Year.BillDays) + ", 1, 1, 1, 310.5000, 310.5000 " + each(Year.Bills) + " b",
            "insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") select \"SbilID\", \"SbilAccount\" from "
            "\"SrvBills\"",
            "insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", \"PrscDate\") "
            "select 8000000000 + p * 100 + r, " +
                patients + " + p, 21, 11, date '2026-01-05' + r * " + N(Year.PrescriptionDays) + " " +
                each(Year.Prescriptions) + " r",
            "insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") select "
            "\"PrscID\", n, 500 + n, 'كبسولة كل ثماني ساعات' from \"Prescriptions\" cross join generate_series(1, 2) n",
            "insert into \"MedPreviews\" (\"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvDate\", \"MprvName\", "
            "\"MprvText\") select " +
                patients + " + p, 22, 12, date '2026-01-06' + r * " + N(Year.ExaminationDays) +
                ", 'فحص دوري', 'لا شيء يذكر في الفحص الدوري' " + each(Year.Examinations) + " r",
            "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
            "\"AttSize\", \"AttOID\") select p * 1000 + a, 'Elements', " +
                patients +
                " + p, 'مرفق ' || a, case when a "
                "% 4 = 3 then '.pdf' else '.png' end, 1536, 'key-' || p || '-' || a " +
                each(Year.Attachments) + " a",
            "vacuum (analyze)",
        });
    return statements;
}

// One side of a comparison: Check once (it throws unless both sides agree),
// then Run each iteration, Items items an iteration when Items is above 0.
template <class TRun> void Measure(benchmark::State& State, void (*Check)(), TRun Run, Integer Items = 0) {
    Check();
    for (auto _ : State)
        if constexpr (std::is_void_v<decltype(Run())>)
            Run();
        else
            benchmark::DoNotOptimize(Run());
    if (Items > 0) State.SetItemsProcessed(State.iterations() * Items);
}

// The session of the run on Database, filled before by the caller, with the
// services' and accounts' agents (and the stock's when WithStock) beside the
// medical one; the core's list of sessions owns it.
inline TvqeSession& LogIn(const std::string& Database, bool WithStock) {
    tkForms::EnsureApplication();
    if (WithStock) RegisterAgents<TstcAgent>("TstcAgent");
    RegisterAgents<TsrvAgent>("TsrvAgent");
    RegisterAgents<TAccAgent>("TAccAgent");
    return benchSession::Registered(
        benchSession::LogInWithAgent<TBenchMedAgent>("TBenchMedAgent", Database, Admin, Password));
}

// The file report's five history selects (log-ins, bills, prescriptions,
// examinations, attachments) for the patients First .. First + Count - 1,
// the patient written in for its parameter, one statement a line. Needs the
// session.
inline std::string FileSelects(Integer First, Integer Count) {
    const std::unique_ptr<TrepPntFiles> report = rtl::New<TrepPntFiles>(prmClasses::MakeParams());
    const std::string selects[] = {report->MakePntLoginsSQL(), report->MakePntSrvBillsSQL(),
                                   report->MakePntPrescriptionsSQL(), report->MakePntMedPreviewsSQL(),
                                   report->MakePntAttachmentsSQL()};
    std::string text;
    for (Integer p = 0; p < Count; ++p)
        for (const std::string& select : selects)
            text += std::regex_replace(select, std::regex(R"(\?\w+)"), N(First + p)) + ";\n";
    return text;
}

// main's run of Program: the pairs compared in real time, the screens and
// sessions released after.
inline int Main(int argc, char** argv, const char* Program, const benchRatio::TPairs& Pairs) {
    if (benchPostgre::ClusterInfo().empty()) {
        std::fprintf(stderr, "%s: set KV_BENCH_PG to the cluster's connection string\n", Program);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int result = benchRatio::RunAndCompare(argc, argv, Pairs, benchRatio::TTimeKind::Real);
    while (Application() != nullptr && Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    prmEngines::Core()->Sessions()->Clear();
    return result;
}

} // namespace benchMedical
