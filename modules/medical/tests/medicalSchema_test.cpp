// The medical schema project (resource/medical.psq) merged after the core,
// accounting, agenda, services and stock projects into a firm database: its
// tables and views, a second run that changes nothing, the insert through
// viewPatients, and the database's side of a visit (queue tickets, the
// patients present, the log-out's link and the bill's visit).
#include "modules/medical/tests/medFirmDatabase.h"

#include "modules/medical/medConsts.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using medtest::TMedicalFirm;

// Each name is looked up with "r", PostgreSQL's mark for an ordinary table, so a view of the same
// name would not pass. A new table missing from this list is not noticed.
const char* const kMedicalTables[] = {
    "Clinics",  "Doctors",    "Patients",    "Medicines",     "MedServices", "MdsvClasses",   "Organs",
    "MedStates", "PntInfo",   "PntEntry",    "Treatments",    "MedPreviews", "Prescriptions", "PrscItems",
    "ClncDoctors", "MedBills", "MdblStates", "MdblTaxes",     "UsrMedOptions", "DrSrvLimits", "MedicalMaps"};

const char* const kMedicalViews[] = {
    "viewClinics",       "viewDoctors",  "viewPatients",   "viewMedServices", "viewMedicines",
    "viewMedcLookups",   "viewDrLookups", "viewClinicDoctors", "viewMedBills", "viewMdblStates",
    "viewdntBills",      "viewPteAccountLogin", "viewPntFileDescriptors"};

// "a", "b" as the quoted list a select names.
template <typename TNames> std::string QuotedList(const TNames& vNames) {
    // The opening quote comes with the separator and the closing one with the name: a gives "a",
    // then b adds , "b". No names give an empty string. A quote inside a name is not doubled, so
    // plain names are expected.
    std::string list;
    for (const auto& name : vNames)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return list;
}

// Three clinics (two with a queue of their own), two doctors and two
// patients, as a clinic's first morning has them.
struct TClinicDay {
    // Clinic 13 has no queue on purpose, for the case of a visit without a ticket. The ids 11 to
    // 13 are written to "SubAccounts" and again to "Clinics", and those of the doctors and
    // patients to "Accounts" and their own tables.
    explicit TClinicDay(TMedicalFirm& vFirm) : Firm(vFirm) {
        Firm.Run("insert into \"QueItems\" (\"QtmID\", \"QtmName\") values (51, 'استقبال الأسنان'), "
                 "(52, 'استقبال الباطنية')");
        Firm.Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان'), "
                 "(12, 'عيادة الباطنية'), (13, 'عيادة الأطفال')");
        Firm.Run("insert into \"Clinics\" (\"ClncID\", \"ClncQueItem\") values (11, 51), (12, 52), (13, null)");
        Firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'د. سامي الحربي'), "
                 "(22, 'د. نورة الشهري'), (31, 'فاطمة الزهراني'), (32, 'خالد العمري')");
        Firm.Run("insert into \"Doctors\" (\"DrID\") values (21), (22)");
        Firm.Run("insert into \"Patients\" (\"PntID\") values (31), (32)");
        // Entry ids past 32 bits, as a long-running firm's are.
        Firm.Run("select setval('SeqPteID', 1099511627775)");
    }

    // The new entry's id.
    std::string Entry(Integer vAction, int vPatient, int vDoctor, int vClinic) {
        // Gives only the action, the people, the clinic and the date. The ticket, the row of the
        // patients present and the link are not set here, so what the tests read of them was
        // filled in by the database.
        return Firm.Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", "
                        "\"PteDate\") values (" +
                        std::to_string(vAction) + ", " + std::to_string(vPatient) + ", " + std::to_string(vDoctor) +
                        ", " + std::to_string(vClinic) + ", '2026-12-31') returning \"PteID\"");
    }
    std::string Ticket(const std::string& vEntry) {
        // The left join keeps an entry that has no queue row; its joined text is null and becomes
        // "-". Queue item 51 with number 2 reads "51:2".
        return Firm.Sql("select coalesce(d.\"QedItem\" || ':' || d.\"QedNumber\", '-') from \"PntEntry\" e left join "
                        "\"QueData\" d on d.\"QedID\" = e.\"PteQueData\" where e.\"PteID\" = " +
                        vEntry);
    }
    std::string Present() {
        // Each patient reads as patient@clinic/doctor, such as 31@11/21, sorted by patient so that
        // the text can be compared. string_agg over no rows is null, which becomes an empty text.
        return Firm.Sql("select coalesce(string_agg(\"PtiPatient\" || '@' || \"PtiClinic\" || '/' || \"PtiDoctor\", ',' "
                        "order by \"PtiPatient\"), '') from \"PntInfo\"");
    }

    // Only a reference: the firm must be declared before the day and outlive it.
    TMedicalFirm& Firm;
};

} // namespace

TEST(medicalSchema, TheProjectIsMergedAfterTheStockAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TMedicalFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kMedicalTables) {
        // Puts the table's name into a failure message, which would otherwise not tell which round
        // of the loop failed.
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const char* view : kMedicalViews) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"v", view}));
    }
    // The names come back sorted in one text, so a project that is not registered shows as a gap
    // in it.
    EXPECT_EQ(firm.Sql("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                       "\"GudClassGuid\" = 'Database' and \"GudName\" in ('Medicore', 'Agendary', 'Stockwell')"),
              "Agendary,Medicore,Stockwell");
    // Asks PostgreSQL's catalogue for the parent table: pg_inherits has the child in inhrelid and
    // the parent in inhparent.
    EXPECT_EQ(firm.Sql("select c.relname from pg_inherits i join pg_class c on c.oid = i.inhparent join pg_class t on "
                       "t.oid = i.inhrelid where t.relname = 'Organs'"),
              "Elements")
        << "organs are elements of the core";
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

TEST(medicalSchema, EveryColumnListSelectsFromItsTable) {
    KV_REQUIRE_PG();
    TMedicalFirm firm(false);
    ASSERT_TRUE(firm.Made);
    struct TListCase {
        const char* Table;
        std::string Columns;
    };
// For an entry X of MED_TABLES this makes the text "X" and the quoted list of sXFields. The second
// argument is taken because the table macro passes two, and it is not used.
#define MED_LIST_CASE(Name, NAME) {#Name, QuotedList(s##Name##Fields)},
    const TListCase lists[] = {MED_TABLES(MED_LIST_CASE)};
#undef MED_LIST_CASE
    for (const TListCase& list : lists) {
        SCOPED_TRACE(list.Table);
        // A listed column that the table lacks makes this select fail. The count is 0 because the
        // tables hold no rows yet.
        EXPECT_EQ(firm.Sql("select count(*) from (select " + list.Columns + " from \"" + list.Table + "\") t"), "0");
        // Checks the other direction, columns the list leaves out. The number of names is the
        // number of commas plus one, so "a", "b" has one comma and counts 2; it goes through a
        // select to be compared as text from the same source.
        EXPECT_EQ(firm.Sql("select count(*) from information_schema.columns where table_name = '" +
                           std::string(list.Table) + "'"),
                  firm.Sql("select " + std::to_string(std::count(list.Columns.begin(), list.Columns.end(), ',') + 1)))
            << "the list names every column of its table";
    }
}

TEST(medicalSchema, AnInsertIntoThePatientsViewMakesTheAccountAndThePatientAndReturnsItsID) {
    KV_REQUIRE_PG();
    TMedicalFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmDepartment\") values "
             "(30, 'المرضى', true, 0)");
    // The id comes back through the view's returning clause, and no id is given in the insert.
    const std::string id = firm.Sql("insert into \"viewPatients\" (\"ElmName\", \"ElmCode\", \"ElmParent\", "
                                    "\"ElmDepartment\", \"PntMtsClass\", \"PntBirthday\") values ('فاطمة الزهراني', "
                                    "'P-0001', 30, null, null, '1988-04-17') returning \"ElmID\"");
    // Must stop here on an empty id, as the queries below append it to their where clause.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(firm.Sql("select \"ElmName\" || '|' || \"ElmCode\" || '|' || \"ElmParent\" || '|' || "
                       "coalesce(\"ElmDepartment\"::text, 'null') from \"Accounts\" where \"ElmID\" = " +
                       id),
              "فاطمة الزهراني|P-0001|30|0")
        << "no department given: the account takes its group's, as every account does";
    // The class stays null as it was given, unlike the department above, which was filled in.
    EXPECT_EQ(firm.Sql("select \"PntBirthday\"::date || '|' || coalesce(\"PntMtsClass\"::text, 'null') from "
                       "\"Patients\" where \"PntID\" = " +
                       id),
              "1988-04-17|null");
    EXPECT_EQ(firm.Sql("select \"ElmName\" from \"viewPatients\" where \"ElmID\" = " + id), "فاطمة الزهراني");
}

TEST(medicalSchema, AVisitDrawsTicketsKeepsThePresentPatientsAndLinksTheLogOut) {
    KV_REQUIRE_PG();
    TMedicalFirm firm;
    ASSERT_TRUE(firm.Made);
    TClinicDay day(firm);
    using namespace medConsts;

    // Both patients go to clinic 11 but to different doctors, so the tickets 1 and 2 show that the
    // queue belongs to the clinic. The sequence was set to 1099511627775 as its last used value,
    // so the first entry gets one more.
    const std::string fatima = day.Entry(PteActionLogin, 31, 21, 11);
    const std::string khaled = day.Entry(PteActionLogin, 32, 22, 11);
    EXPECT_EQ(fatima, "1099511627776") << "2^40: entry ids are 64-bit";
    EXPECT_EQ(day.Ticket(fatima), "51:1");
    EXPECT_EQ(day.Ticket(khaled), "51:2") << "two patients of one clinic: tickets 1 and 2";
    EXPECT_EQ(day.Present(), "31@11/21,32@11/22");
    EXPECT_EQ(firm.Sql("select \"PtiRefID\" from \"PntInfo\" where \"PtiPatient\" = 31"), fatima);

    // A bill written during the visit belongs to it.
    firm.Run("insert into \"SrvBills\" (\"SbilID\", \"SbilAccount\", \"SbilDate\", \"SbilTotal\") values "
             "(7000000001, 31, '2026-12-31', 150.0000)");
    // The insert leaves "MdblEntry" out; the next check finds the patient's open log-in there.
    firm.Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") values (7000000001, 31)");
    EXPECT_EQ(firm.Sql("select \"MdblEntry\" from \"MedBills\" where \"MdblID\" = 7000000001"), fatima);

    // A transfer within the clinic keeps the ticket; to another clinic it draws that clinic's first.
    const std::string sameClinic = day.Entry(PteActionTransfer, 31, 22, 11);
    EXPECT_EQ(day.Ticket(sameClinic), "51:1");
    // Queue 52 counts on its own, so the number starts at 1 although queue 51 has given out two.
    const std::string moved = day.Entry(PteActionTransfer, 31, 22, 12);
    EXPECT_EQ(day.Ticket(moved), "52:1") << "the second clinic's first ticket";
    EXPECT_EQ(day.Present(), "31@12/22,32@11/22");
    // The view must show doctor 22 and clinic 12 from the last transfer, but the id of the log-in,
    // not that of the transfer.
    EXPECT_EQ(firm.Sql("select \"PteDoctor\" || '/' || \"PteClinic\" || '/' || \"PteID\" from "
                       "\"viewPteAccountLogin\" where \"PteAccount\" = 31"),
              "22/12/" + fatima)
        << "the current doctor and clinic, the visit still the log-in";

    // The log-out closes the log-in and the patient is no longer present.
    const std::string out = day.Entry(PteActionLogout, 31, 22, 12);
    // The link leads to the log-in, past the two transfers made in between.
    EXPECT_EQ(firm.Sql("select \"PteLink\" from \"PntEntry\" where \"PteID\" = " + out), fatima);
    EXPECT_EQ(day.Present(), "32@11/22");

    // A clinic with no queue gives no ticket; a log-out of a patient not logged in links nothing.
    const std::string children = day.Entry(PteActionLogin, 31, 21, 13);
    EXPECT_EQ(day.Ticket(children), "-");
    day.Entry(PteActionLogout, 31, 21, 13);
    // The log-out before this one closed the visit in clinic 13, so this second one finds no open
    // log-in.
    const std::string again = day.Entry(PteActionLogout, 31, 21, 13);
    EXPECT_EQ(firm.Sql("select coalesce(\"PteLink\"::text, 'null') from \"PntEntry\" where \"PteID\" = " + again),
              "null");
    day.Entry(PteActionLogout, 32, 22, 11);
    EXPECT_EQ(day.Present(), "") << "everyone logged out";
}
