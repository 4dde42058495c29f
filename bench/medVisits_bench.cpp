// Links: medicore
// A morning at the clinics' reception over a firm database made from the
// schema projects (core to stock, the agenda's and the medical one), in one
// run, two ways:
//   - through the medical agent: 300 log-ins (medClasses::PntLogin) of 300
//     patients, each with its check-up bill of 100 in class "VAT 15" (the
//     bill, its medical row, its tax row, its voucher of four lines) and the
//     bill's payment of 115.0000 into the user's cash account with its
//     voucher, in one transaction of the administrator's session;
//   - psql running the same rows as one hand-written script in one
//     transaction: per log-in the entry with what the bill is worked out
//     from (the service's settings, its class's tax, the server's date: what
//     the agent reads in the statement of its entry) kept with \gset, the
//     bill with \gset for its id and journal, its discount, tax and totals
//     worked out from those, the medical row, the tax row, the voucher and
//     its lines, the payment and its voucher and lines.
// The database's own work (journals, the patients present, each bill's
// visit, the totals) runs for both. Before timing, both sides log the
// patients in once and the rows they stored are compared; between runs the
// visits are taken away again. The ratio at the end is psql's time over the
// agent's (above 1: the agent is faster). With KV_BENCH_COLD set, each side
// first runs on a server just restarted (bench/benchCold.h).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/medVisits_bench.sh
// starts a cluster and runs this.

#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlDateTime.h"

#include "bench/benchCold.h"
#include "bench/benchMedical.h"
#include "bench/benchPostgre.h"
#include "bench/benchRatio.h"
#include "bench/benchSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kDatabase = "kv_bench_medical_visits";
constexpr int kVisits = 300;
constexpr Integer kFirstPatient = 1000;
constexpr Integer kBillKind = 41;
constexpr Integer kCheckup = 100;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

void Fill() {
    static const bool filled = [] {
        benchSession::CreateFilledFirm(
            kDatabase, benchMedical::Admin, benchMedical::Password,
            {
                "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict "
                "do nothing",
                "insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان')",
                "insert into \"Clinics\" (\"ClncID\") values (11)",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'د. سامي الحربي'), (40, 'إيرادات "
                "الخدمات الطبية'), (41, 'ضريبة القيمة المضافة'), (900, 'الصندوق')",
                "insert into \"Doctors\" (\"DrID\") values (21)",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\") select " + std::to_string(kFirstPatient) +
                    " + p, 'مريض رقم ' || p from generate_series(0, " + std::to_string(kVisits - 1) + ") p",
                "insert into \"Patients\" (\"PntID\") select \"ElmID\" from \"Accounts\" where \"ElmID\" >= " +
                    std::to_string(kFirstPatient),
                "insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
                "\"MtxAccount\") values (21, 1, 'VAT', 'ضريبة القيمة المضافة', 15, 41)",
                "insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (1, 'VAT 15')",
                "insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (1, 21, 0)",
                "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                "\"SrvDiscountRate\", \"SrvPrice\", \"SrvClass\") values (100, 'فحص عام', 40, 1, 0, 100, 150)",
                "insert into \"MedServices\" (\"MdsvID\") values (100)",
                "insert into \"MatServices\" (\"MtsID\", \"MtsClass\") values (100, 1)",
                "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, 'فاتورة خدمات طبية', "
                "'msrvBill')",
                "insert into \"UsrMedOptions\" (\"UmoUser\", \"UmoAccCash\") select \"ElmID\", 900 from \"Users\" "
                "where \"ElmName\" = '" +
                    std::string(benchMedical::Admin) + "'",
                "vacuum (analyze)",
            });
        return true;
    }();
    (void)filled;
}

// A saved kind of the class, set up by vSet; its id.
template <class TKind>
Integer NewKind(TvqeSession& vSession, const char* vClass, const char* vName,
                const std::function<void(TKind&)>& vSet = {}) {
    auto* kind = dynamic_cast<TKind*>(vqClasses::MunClasses()->CreateItem(vClass, vSession.Muniments()));
    if (kind == nullptr) throw std::runtime_error(std::string("no kind class ") + vClass);
    kind->SetName(vName);
    if (vSet) vSet(*kind);
    kind->Save();
    const Integer id = kind->ID();
    vSession.ReloadMuniments();
    return id;
}

struct TBenchKinds {
    Integer Receipt = 0;
    Integer Entry = 0;
};

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchMedical::LogIn(kDatabase, false);
    }();
    return session;
}

// The receipt kind and the entry kind that bills the check-up in kind 41, made once through the session.
const TBenchKinds& Kinds() {
    static const TBenchKinds kinds = [] {
        TBenchKinds made;
        made.Receipt = NewKind<TCustomMunimentItem>(Session(), "DebitPayments", "سند قبض");
        made.Entry = NewKind<TmedPatientEntryMuniment>(Session(), "PatientEntry", "دخول مرضى الأسنان",
                                                       [&](TmedPatientEntryMuniment& vKind) {
                                                           vKind.SetmsrvBills(kBillKind);
                                                           vKind.SetReceiptMuniment(made.Receipt);
                                                       });
        return made;
    }();
    return kinds;
}

TDateTime VisitDate() {
    return rtl::EncodeDate(2026, 12, 31);
}

int LogInThroughAgent() {
    TmedAgent& agent = *Session().Agents().Find<TmedAgent>();
    const Integer kind = Kinds().Entry;
    int paid = 0;
    agent.StartTransaction();
    try {
        for (int p = 0; p < kVisits; ++p)
            if (medClasses::PntLogin(agent, kind, kFirstPatient + p, 21, 11, 0, VisitDate(), "", "", kCheckup)
                    .Payment != 0)
                ++paid;
        agent.CommitTransaction();
    } catch (...) {
        agent.RollbackTransaction();
        throw;
    }
    return paid;
}

// The visits taken away again, as before the first run.
void Unvisit() {
    benchPostgre::Psql(
        Firm(),
        {"-c", "begin; create temporary table j on commit drop as select \"JurID\" as j from \"Journals\" where "
               "\"JurID\" in (select \"PteJournal\" from \"PntEntry\") or \"JurID\" in (select \"SbilJournal\" from "
               "\"SrvBills\"); delete from \"VouItems\" where \"ItmJournal\" in (select j from j); delete from "
               "\"Vouchers\" where \"VouJournal\" in (select j from j); delete from \"Payments\"; delete from "
               "\"MdblTaxes\"; delete from \"MedBills\"; delete from \"SrvBills\"; delete from \"PntInfo\"; delete "
               "from \"PntEntry\"; delete from \"Journals\" where \"JurID\" in (select j from j); commit;"});
}

std::string Quoted(const std::string& vText) {
    std::string quoted = "'";
    for (const char c : vText) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// The same visits as one psql script. As the agent does, each visit reads
// what its bill is worked out from in the statement of its entry: the
// service's settings (price, discount, accounts, class), the class's tax
// (its rate in the class, else the tax's own, its account and name) and the
// server's date, kept with \gset; the bill's discount, tax and totals are
// worked out from them in the statements that write them, to the four
// decimals of money.
std::string PsqlScript() {
    const TBenchKinds& kinds = Kinds();
    const std::string kind = std::to_string(kinds.Entry);
    const std::string receipt = std::to_string(kinds.Receipt);
    const std::string service = std::to_string(kCheckup);
    const std::string note = Quoted(prmLangs::_("medicals->msgSrvCheckup"));
    const std::string billNote = Quoted("فاتورة خدمات طبية [") + " || :bil || ']'";
    const std::string taxNote =
        Quoted(prmLangs::_("stocks->msgTaxes") + " [") + " || :'srvname' || ' - ' || :bil || ']'";
    const std::string date = "'2026-12-31'";
    std::string script = "begin;\n";
    for (int p = 0; p < kVisits; ++p) {
        const std::string patient = std::to_string(kFirstPatient + p);
        script +=
            "with e as (insert into \"PntEntry\" (\"PteMuniment\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", "
            "\"PteDate\", \"PteAction\") values (" +
            kind + ", " + patient + ", 21, 11, " + date +
            ", 1) returning \"PteID\"), f as (select s.\"ElmName\" as srvname, s.\"SrvAccount\" as srvacc, "
            "s.\"MtsClass\" as cls, s.\"SrvPrice\"::text::numeric as price, round(s.\"SrvPrice\"::text::numeric * "
            "s.\"SrvDiscountRate\"::text::numeric / 100, 4) as disc, s.\"SrvDiscountRate\"::text::numeric as "
            "discrate, t.\"MstxTax\" as tax, coalesce(nullif(t.\"MstxRate\"::text::numeric, 0), "
            "x.\"MtxRate\"::text::numeric) as rate, x.\"MtxAccount\" as taxacc, x.\"MtxName\" as taxname, "
            "current_timestamp::date as d from e left join \"viewMedServices\" s on s.\"ElmID\" = " +
            service +
            " left join \"MtcsTaxes\" t on t.\"MstxMaster\" = s.\"MtsClass\" left join \"MatTaxes\" x on "
            "x.\"MtxID\" = t.\"MstxTax\") select *, price - disc as pre, round((price - disc) * rate / 100, 4) as "
            "taxvalue, price - disc + round((price - disc) * rate / 100, 4) as total from f \\gset\n"
            "insert into \"SrvBills\" (\"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", "
            "\"SbilDate\", \"SbilCurDebit\", \"SbilCurCredit\", \"SbilCur\", \"SbilEqu\", \"SbilDebit\", "
            "\"SbilCredit\", \"SbilNote\", \"SbilRefID\", \"SbilQnt\", \"SbilPrice\", \"SbilDiscountRate\", "
            "\"SbilDiscount\", \"SbilTaxRate\", \"SbilTax\", \"SbilPreTotal\", \"SbilTotal\", \"SbilTag\") values "
            "(41, " +
            patient + ", " + service + ", :srvacc, :'d', 0, 0, 1, 1, 0, 0, " + note +
            ", 0, 1, :price, :discrate, :disc, :rate, :taxvalue, :pre, :total, 0) returning \"SbilID\" as bil, "
            "\"SbilJournal\" as jur \\gset\n"
            "update \"Journals\" set \"JurParent\" = 0 where \"JurID\" = :jur;\n"
            "insert into \"MedBills\" (\"MdblID\", \"MdblPatient\", \"MdblMtsClass\") values (:bil, " +
            patient +
            ", :cls);\n"
            "insert into \"MdblTaxes\" (\"MbtxMaster\", \"MbtxTax\", \"MbtxTaxRate\", \"MbtxTaxValue\") values "
            "(:bil, :tax, :rate, :taxvalue);\n"
            "insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouDebit\", "
            "\"VouCredit\", \"VouNote\", \"VouIsHold\", \"VouRefID\", \"VouCount\", \"VouAccDebit\", "
            "\"VouAccCredit\") values (:jur, 41, " +
            patient + ", :'d', :total, :total, " + note +
            ", false, :bil, 4, :total, 0) returning \"VouID\" as vou \\gset\n"
            "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
            "\"ItmCredit\", \"ItmNote\", \"ItmKind\", \"ItmIsAuto\") values "
            "(:vou, 0, 0, 41, :jur, :'d', " +
            patient + ", 1, 1, :pre, 0, :pre, 0, " + billNote +
            ", 0, false), (:vou, 1, 0, 41, :jur, :'d', :srvacc, 1, 1, 0, :pre, 0, :pre, " + billNote +
            ", 0, false), (:vou, 2, 0, 41, :jur, :'d', " + patient + ", 1, 1, :taxvalue, 0, :taxvalue, 0, " +
            taxNote +
            ", 0, false), (:vou, 3, 0, 41, :jur, :'d', :taxacc, 1, 1, 0, :taxvalue, 0, :taxvalue, '[' || "
            ":'taxname' || ']', 0, false);\n"
            "insert into \"Payments\" (\"PayJournal\", \"PayRefID\", \"PayMuniment\", \"PayAccMove\", \"PayAccount\", "
            "\"PayDate\", \"PayCur\", \"PayEqu\", \"PayValue\", \"PayCutRate\", \"PayCommissionRate\", \"PayDebit\", "
            "\"PayCredit\") values (:jur, :bil, " +
            receipt + ", 900, " + patient +
            ", :'d', 1, 1, :total, 0, 0, :total, 0) returning \"PayID\" as pay \\gset\n"
            "insert into \"Vouchers\" (\"VouJournal\", \"VouMuniment\", \"VouAccount\", \"VouDate\", \"VouDebit\", "
            "\"VouCredit\", \"VouIsHold\", \"VouRefID\", \"VouCount\", \"VouAccDebit\", \"VouAccCredit\") values "
            "(:jur, " +
            receipt + ", " + patient +
            ", :'d', :total, :total, false, :pay, 2, :total, 0) returning "
            "\"VouID\" as pvou \\gset\n"
            "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmFace\", \"ItmMuniment\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
            "\"ItmCredit\", \"ItmKind\", \"ItmIsAuto\") values (:pvou, 0, 0, " +
            receipt + ", :jur, :'d', " + patient + ", 1, 1, :total, 0, :total, 0, 0, false), (:pvou, 1, 0, " +
            receipt + ", :jur, :'d', 900, 1, 1, 0, :total, 0, :total, 0, false);\n";
    }
    return script + "commit;\n";
}

// What the visits hold, as psql prints it, one line a patient: the entry and
// whether he is present, the bill, its medical row and visit, the tax row,
// each voucher's lines and notes, the payment. The lines' amounts (a numeric
// of no set scale) are compared by value: the agent stores 100, the script's
// sums 100.0000.
std::string StoredVisits() {
    return benchPostgre::PsqlText(
        Firm(),
        "select string_agg(concat_ws('|', e.\"PteAccount\", e.\"PteMuniment\", e.\"PteAction\", e.\"PteDate\", "
        "e.\"PteDoctor\", e.\"PteClinic\", j.\"JurElement\", i.\"PtiRefID\" = e.\"PteID\", b.\"SbilMuniment\", "
        "b.\"SbilService\", b.\"SbilDate\", b.\"SbilQnt\", b.\"SbilPrice\", b.\"SbilTax\", b.\"SbilTotal\", "
        "b.\"SbilNote\", m.\"MdblEntry\" = e.\"PteID\", m.\"MdblMtsClass\", (select string_agg(concat_ws(':', "
        "\"MbtxTax\", \"MbtxTaxRate\", \"MbtxTaxValue\"), ',') from \"MdblTaxes\" where \"MbtxMaster\" = "
        "b.\"SbilID\"), (select string_agg(concat_ws(':', v.\"VouMuniment\", v.\"VouAccount\", v.\"VouDebit\", "
        "v.\"VouCredit\", v.\"VouCount\", v.\"VouRefID\" = case when v.\"VouMuniment\" = 41 then b.\"SbilID\" else "
        "y.\"PayID\" end, (select string_agg(concat_ws(':', \"ItmNumber\", \"ItmAccount\", trim_scale(\"ItmDebit\"), "
        "trim_scale(\"ItmCredit\"), replace(\"ItmNote\", b.\"SbilID\"::text, '#')), ',' order by \"ItmNumber\") from "
        "\"VouItems\" where \"ItmMaster\" = v.\"VouID\")), ';' order by v.\"VouMuniment\" desc) from \"Vouchers\" "
        "v where v.\"VouJournal\" = b.\"SbilJournal\"), y.\"PayMuniment\", y.\"PayAccMove\", y.\"PayValue\", "
        "y.\"PayDebit\"), E'\\n' order by e.\"PteAccount\") from \"PntEntry\" e left join \"Journals\" j on "
        "j.\"JurID\" = e.\"PteJournal\" left join \"PntInfo\" i on i.\"PtiPatient\" = e.\"PteAccount\" left join "
        "\"SrvBills\" b on b.\"SbilAccount\" = e.\"PteAccount\" left join \"MedBills\" m on m.\"MdblID\" = "
        "b.\"SbilID\" left join \"Payments\" y on y.\"PayRefID\" = b.\"SbilID\"");
}

void Compared() {
    static const bool compared = [] {
        (void)Kinds();
        const int paid = LogInThroughAgent();
        const std::string ours = StoredVisits();
        Unvisit();
        const benchPostgre::TScriptFile script(PsqlScript());
        benchPostgre::Psql(Firm(), {"-f", script.Path()});
        const std::string peer = StoredVisits();
        Unvisit();
        benchPostgre::RequireSameRows(paid == kVisits && ours == peer, "medical_visits",
                                      "the agent (" + std::to_string(paid) + " paid visits)", ours, peer);
        std::printf("the agent and psql store the same %d visits, bills, taxes, payments and vouchers\n", kVisits);
        benchCold::FirstRuns(
            "the log-ins with check-ups", &Session(), [] { (void)LogInThroughAgent(); },
            [&script] { benchPostgre::Psql(Firm(), {"-f", script.Path()}); }, Unvisit);
        Unvisit();
        return true;
    }();
    (void)compared;
}

void BM_medLogInsWithCheckups(benchmark::State& State) {
    Compared();
    for (auto _ : State) {
        if (LogInThroughAgent() != kVisits) State.SkipWithError("not every visit was billed and paid");
        State.PauseTiming();
        Unvisit();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kVisits);
}

void BM_PsqlVisitsScript(benchmark::State& State) {
    Compared();
    const std::string script = PsqlScript();
    for (auto _ : State) {
        State.PauseTiming();
        const benchPostgre::TScriptFile file(script);
        State.ResumeTiming();
        benchPostgre::Psql(Firm(), {"-f", file.Path()});
        State.PauseTiming();
        Unvisit();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kVisits);
}

BENCHMARK(BM_medLogInsWithCheckups)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PsqlVisitsScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return benchMedical::Main(
        argc, argv, "medVisits_bench",
        {{"BM_medLogInsWithCheckups/iterations:5/real_time", "BM_PsqlVisitsScript/iterations:5/real_time"}});
}
