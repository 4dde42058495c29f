// Links: medicalsunits
// The reception of a busy clinics' floor over a firm database made from the
// schema projects (core to stock, the agenda's and the medical one), in one
// run, two ways:
//   - TPatientEntriesForm's reload as the "تحديث" link runs it: the clinics'
//     board read again (40 clinics under 4 groups, each with its present
//     doctor), the patients present (500, each with a log-in entry and a
//     check-up bill on his account) with their balances, the board's last
//     patient of each clinic, and the side links;
//   - psql running the same three statements (the board's rooms, the
//     patients present with their balances, each clinic's patients), its
//     output discarded.
// Before timing, the grid's row count and the board's room count are
// compared with psql's counts of the same statements' rows. The ratio at the
// end is psql's time over the reception's (above 1: the reception is
// faster).
//
// Needs KV_BENCH_PG (or KV_TEST_PG) and the schema projects in the program's
// resource/ folder (the build puts them there); bench/medReception_bench.sh
// starts a cluster and runs this.

#include "modules/medical/medClasses.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/plugin/medReception.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/services/srvClasses.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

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
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kDatabase = "kv_bench_medical_reception";
constexpr int kClinics = 40;
constexpr int kGroups = 4;
constexpr int kPatients = 500;
constexpr Integer kFirstClinic = 100;
constexpr Integer kFirstDoctor = 300;
constexpr Integer kFirstPatient = 1000;

std::string Firm() {
    return benchPostgre::DatabaseInfo(kDatabase);
}

using benchMedical::N;

void Fill() {
    static const bool filled = [] {
        const std::string clinics = N(kFirstClinic), groups = N(kFirstClinic - kGroups);
        benchSession::CreateFilledFirm(
            kDatabase, benchMedical::Admin, benchMedical::Password,
            {
                "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1) on conflict do "
                "nothing",
                // Four groups, ten clinics in each.
                "insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") select " + groups +
                    " + g, 'قسم العيادات ' || g, true from generate_series(0, " + N(kGroups - 1) + ") g",
                "insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") select " + clinics +
                    " + c, 'عيادة رقم ' || c, " + groups + " + c % " + N(kGroups) + " from generate_series(0, " +
                    N(kClinics - 1) + ") c",
                "insert into \"Clinics\" (\"ClncID\", \"ClncIndex\") select \"ElmID\", \"ElmID\" from \"SubAccounts\"",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\") select " + N(kFirstDoctor) +
                    " + d, 'د. طبيب رقم ' || d from generate_series(0, " + N(kClinics - 1) + ") d",
                "insert into \"Doctors\" (\"DrID\") select \"ElmID\" from \"Accounts\" where \"ElmID\" >= " +
                    N(kFirstDoctor) + " and \"ElmID\" < " + N(kFirstPatient),
                "insert into \"ClncDoctors\" (\"CcdrClinic\", \"CcdrDoctor\") select " + clinics + " + c, " +
                    N(kFirstDoctor) + " + c from generate_series(0, " + N(kClinics - 1) + ") c",
                "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") select " + N(kFirstPatient) +
                    " + p, 'مريض رقم ' || p || ' عبد الرحمن بن سعيد القحطاني', 'P' || p from generate_series(0, " +
                    N(kPatients - 1) + ") p",
                "insert into \"Patients\" (\"PntID\") select \"ElmID\" from \"Accounts\" where \"ElmID\" >= " +
                    N(kFirstPatient),
                "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (51, 'استقبال العيادات', "
                "'PatientEntry')",
                // Each patient logged in to a clinic by its doctor.
                "insert into \"PntEntry\" (\"PteMuniment\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDate\", "
                "\"PteAction\") select 51, " +
                    N(kFirstPatient) + " + p, " + N(kFirstDoctor) + " + p % " + N(kClinics) + ", " + clinics +
                    " + p % " + N(kClinics) + ", date '2026-12-31', 1 from generate_series(0, " + N(kPatients - 1) +
                    ") p",
                "vacuum (analyze)",
            });
        return true;
    }();
    (void)filled;
}

TvqeSession& Session() {
    static TvqeSession& session = []() -> TvqeSession& {
        Fill();
        return benchMedical::LogIn(kDatabase, false);
    }();
    return session;
}

TPatientEntriesForm& Reception() {
    static TPatientEntriesForm* form = [] {
        tkForms::EnsureApplication();
        (void)Session();
        auto* made = TprmForm::CreateAs<TPatientEntriesForm>();
        made->UpdateParams({"Muniment"}, {TValue::From<Integer>(51)});
        return made;
    }();
    return *form;
}

// What the "تحديث" link runs.
void ReloadReception() {
    TPatientEntriesForm& form = Reception();
    form.Clinics.Items().Reload();
    form.Reload();
}

// The reload's three statements as psql runs them.
const char* const kRoomsSQL =
    "with \"DrCTE\" as (select \"ElmID\" \"DrID\", \"ElmName\" \"DrName\" from \"viewDoctors\") select \"ClncID\", "
    "\"ElmName\", \"ElmCode\", \"ElmParent\", \"ElmIsBook\", \"ClncColor\", \"DrID\", \"DrName\" from \"viewClinics\" "
    "left join \"viewClinicDoctors\" on \"CcdrClinic\" = \"ClncID\" left join \"DrCTE\" on \"DrID\" = "
    "\"CcdrDoctor\" order by \"ClncIndex\", \"ClncID\"";
const char* const kPatientsSQL =
    "with \"PntCTE\" as (select \"ItmAccount\" \"Account\", sum(\"ItmDebit\") \"Debit\", sum(\"ItmCredit\") "
    "\"Credit\" from \"VouItems\" inner join \"Patients\" on \"PntID\" = \"ItmAccount\" group by \"ItmAccount\") "
    "select \"PteID\", \"PteMuniment\", \"PteDate\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDoc\", "
    "\"PteNote\", \"PteCreateDate\", \"Debit\", \"Credit\", \"MunName\", \"QedNumber\", aa.\"ElmName\" \"PntName\", "
    "aa.\"ElmCode\" \"PntCode\", dd.\"ElmName\" \"DrName\", cc.\"ElmName\" \"ClncName\" from \"PntInfo\" left join "
    "\"PntCTE\" on \"Account\" = \"PtiPatient\" left join \"PntEntry\" on \"PteID\" = \"PtiRefID\" left join "
    "\"Muniments\" on \"MunID\" = \"PteMuniment\" left join \"QueData\" on \"QedID\" = \"PteQueData\" left join "
    "\"viewPatients\" aa on aa.\"ElmID\" = \"PteAccount\" left join \"viewDoctors\" dd on dd.\"ElmID\" = "
    "\"PteDoctor\" left join \"viewClinics\" cc on cc.\"ElmID\" = \"PteClinic\" where true order by \"PteDate\", "
    "\"PteID\"";
const char* const kLastPatientsSQL =
    "select \"PtiClinic\", \"ElmName\" from \"PntInfo\" join \"Accounts\" on \"ElmID\" = \"PtiPatient\" where "
    "\"PtiClinic\" is not null order by \"PtiRefID\"";

void ReloadThroughPsql() {
    benchPostgre::Psql(Firm(), {"-o", "/dev/null", "-c", kRoomsSQL, "-c", kPatientsSQL, "-c", kLastPatientsSQL});
}

void Compared() {
    static const bool compared = [] {
        ReloadReception();
        TPatientEntriesForm& form = Reception();
        const Integer rows = form.PatientEntryGrid.RowCount();
        const Integer rooms = form.Clinics.Items().Count();
        const std::string peerRows =
            benchPostgre::PsqlFirstLine(Firm(), std::string("select count(*) from (") + kPatientsSQL + ") q");
        const std::string peerRooms =
            benchPostgre::PsqlFirstLine(Firm(), std::string("select count(*) from (") + kRoomsSQL + ") q");
        if (rows != kPatients || rooms != kClinics + kGroups || peerRows != N(rows) || peerRooms != N(rooms))
            throw std::runtime_error("the reception shows " + N(rows) + " patients in " + N(rooms) + " rooms; psql " +
                                     peerRows + " and " + peerRooms);
        std::printf("the reception and psql agree on %d patients present in %d rooms\n", rows, rooms);
        return true;
    }();
    (void)compared;
}

void BM_medReceptionReload(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &ReloadReception, kPatients);
}

void BM_PsqlReceptionStatements(benchmark::State& State) {
    benchMedical::Measure(State, &Compared, &ReloadThroughPsql, kPatients);
}

BENCHMARK(BM_medReceptionReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PsqlReceptionStatements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return benchMedical::Main(
        argc, argv, "medReception_bench",
        {{"BM_medReceptionReload/iterations:20/real_time", "BM_PsqlReceptionStatements/iterations:20/real_time"}});
}
