// The five lists of a patient's file, run over a firm with two patients: an
// open log-in without its log-out, a bill without organ, treatment or state,
// prescription lines and examinations, and the attachments of the patient's
// account and documents, not another account's.
#include "modules/medical/medClasses.h"
#include "modules/medical/tests/medFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using medtest::TMedicalFirm;

// The rows of the gather's select with the caller's condition, each row's
// columns joined by "|", rows by ";".
std::string Rows(TMedicalFirm& vFirm, TSQLGather& vGather, const std::string& vColumns, const std::string& vWhere,
                 const std::string& vOrder) {
    // The condition goes into the gather's own select, so it may name that select's columns, while
    // the column list and the order are applied outside to its result.
    vGather.FilterCustom(TSQLText::Trusted(vWhere));
    // An empty result comes back as '' rather than null. In SQL a null joined with || makes the
    // whole row null, and string_agg skips null rows, so callers wrap each column that may be
    // empty in coalesce. Without it a row would vanish from the text instead of showing a gap.
    return vFirm.Sql("select coalesce(string_agg(" + vColumns + ", ';' order by " + vOrder + "), '') from (" +
                     vGather.MakeSelectSQL().str() + ") t");
}

} // namespace

TEST(medFileQueries, EachListReadsThePatientsFileAndOnlyTheirs) {
    KV_REQUIRE_PG();
    TMedicalFirm firm;
    ASSERT_TRUE(firm.Made);
    // The clinic has the same id, 11, in both tables: one row holds its name, the other makes it a
    // clinic. Doctors and patients are built the same way over Accounts below.
    firm.Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (11, 'عيادة الأسنان')");
    firm.Run("insert into \"Clinics\" (\"ClncID\") values (11)");
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (21, 'د. سامي الحربي', 'D-21'), "
             "(31, 'فاطمة الزهراني', 'P-31'), (32, 'خالد العمري', 'P-32')");
    firm.Run("insert into \"Doctors\" (\"DrID\") values (21)");
    firm.Run("insert into \"Patients\" (\"PntID\") values (31), (32)");
    const std::string first = firm.Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", "
                                       "\"PteClinic\", \"PteDate\") values (1, 31, 21, 11, '2026-12-01') returning "
                                       "\"PteID\"");
    // The closing row names neither doctor nor clinic, so the names expected for the closed log-in
    // have to come from the log-in itself.
    const std::string out = firm.Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDate\") values "
                                     "(-1, 31, '2026-12-01') returning \"PteID\"");
    // This log-in is entered after the log-out and dated later, so that log-out must not be taken
    // as its end.
    const std::string open = firm.Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", "
                                      "\"PteClinic\", \"PteDate\") values (1, 31, 21, 11, '2026-12-31') returning "
                                      "\"PteID\"");
    TSQLGather entries;
    // The condition on PteAction keeps the log-out from being a row of its own. In the closed row
    // the PtoID column is expected to equal the log-in's id, not the id of the log-out row, which
    // is why the variable out takes no part in the comparison. In the open row the id is followed
    // by two empty columns, hence the three bars.
    EXPECT_EQ(Rows(firm, medClasses::GatherPteSQL(entries),
                   "\"PteID\" || '|' || coalesce(\"PtoID\"::text, '') || '|' || coalesce(\"PtoDate\"::date::text, '') "
                   "|| '|' || coalesce(\"DrName\", '') || '|' || coalesce(\"ClncName\", '') || '|' || \"PntName\"",
                   "\"PteAccount\" = 31 and \"PteAction\" = 1", "\"PteID\""),
              first + "|" + first + "|2026-12-01|د. سامي الحربي|عيادة الأسنان|فاطمة الزهراني;" + open +
                  "|||د. سامي الحربي|عيادة الأسنان|فاطمة الزهراني")
        << "the closed log-in carries its log-out, the open one nothing";
    (void)out;

    firm.Run("insert into \"Services\" (\"ElmID\", \"ElmName\") values (101, 'حشوة')");
    firm.Run("insert into \"MedServices\" (\"MdsvID\") values (101)");
    // The ids are above 4294967295, so they do not fit in 32 bits and would show any narrowing on
    // the way. The second bill differs in its patient and amounts but shares doctor, clinic and
    // service, so the account alone keeps it out.
    firm.Run("insert into \"SrvBills\" (\"SbilID\", \"SbilAccount\", \"SbilAccDealer\", \"SbilSubAccount\", "
             "\"SbilService\", \"SbilDate\", \"SbilQnt\", \"SbilPrice\", \"SbilTotal\") values (7000000001, 31, 21, 11, "
             "101, '2026-12-31', 1, 350.0000, 350.0000), (7000000002, 32, 21, 11, 101, '2026-12-31', 1, 99.9999, "
             "99.9999)");
    firm.Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") values (7000000001, 31), (7000000002, 32)");
    TSQLGather bills;
    // The text ends in three bars because the organ, treatment and state names are all empty. The
    // bill must still be listed, although it has nothing to join with in those tables.
    EXPECT_EQ(Rows(firm, medClasses::GatherPntSrvBillsSQL(bills),
                   "\"SbilID\" || '|' || \"SbilTotal\" || '|' || \"PntName\" || '|' || \"PntCode\" || '|' || \"DrName\" "
                   "|| '|' || \"ClncName\" || '|' || \"SrvName\" || '|' || coalesce(\"OrgName\", '') || '|' || "
                   "coalesce(\"TrtName\", '') || '|' || coalesce(\"MdstName\", '')",
                   "\"SbilAccount\" = 31", "\"SbilID\""),
              "7000000001|350.0000|فاطمة الزهراني|P-31|د. سامي الحربي|عيادة الأسنان|حشوة|||")
        << "no organ, treatment or state: empty names";
    firm.Run("insert into \"MedStates\" (\"MdstID\", \"MdstName\") values (1, 'مفتوحة'), (2, 'منتهية')");
    // The bill gets two states. The list must still give one row for it, carrying the second
    // state, and not one row for each state.
    firm.Run("insert into \"MdblStates\" (\"MbstBill\", \"MbstState\") values (7000000001, 1), (7000000001, 2)");
    TSQLGather states;
    EXPECT_EQ(Rows(firm, medClasses::GatherPntSrvBillsSQL(states), "\"MdstName\"", "\"SbilAccount\" = 31",
                   "\"SbilID\""),
              "منتهية")
        << "the latest state";

    firm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (501, 'أموكسيسيلين 500', "
             "'M-501')");
    firm.Run("insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", "
             "\"PrscDate\") values (8000000001, 31, 21, 11, '2026-12-31'), (8000000002, 31, 21, 11, '2026-12-30')");
    // One prescription gets a line and the other none, so the next query covers both sides of the
    // join to the lines.
    firm.Run("insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") values "
             "(8000000001, 1, 501, 'ثلاث مرات يوميا')");
    TSQLGather prescriptions;
    // The second row shows its id, two empty line columns and then the doctor's code, which comes
    // from the prescription and is there without any line.
    EXPECT_EQ(Rows(firm, medClasses::GatherPntPrescriptionsSQL(prescriptions),
                   "\"PrscID\" || '|' || coalesce(\"medName\", '') || '|' || coalesce(\"PctmUsing\", '') || '|' || "
                   "\"DrCode\"",
                   "\"PrscAccount\" = 31", "\"PrscID\""),
              "8000000001|أموكسيسيلين 500|ثلاث مرات يوميا|D-21;8000000002|||D-21")
        << "a prescription without lines: one row of empty line columns";

    firm.Run("insert into \"MedPreviews\" (\"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvDate\", "
             "\"MprvName\", \"MprvText\") values (31, 21, 11, '2026-12-31', 'فحص دوري', 'لا شيء يذكر'), "
             "(32, 21, 11, '2026-12-31', 'فحص', '')");
    TSQLGather previews;
    // The condition names no patient. Both examinations have the same doctor and clinic, and it is
    // the pattern that leaves one out: it asks for a space after the first word, and the second
    // name is that word alone.
    EXPECT_EQ(Rows(firm, medClasses::GatherPntMedPreviewsSQL(previews),
                   "\"MprvName\" || '|' || \"DrName\" || '|' || \"ClncName\"", "\"MprvDoctor\" = 21 and "
                   "\"MprvClinic\" = 11 and \"MprvName\" like 'فحص %'",
                   "\"MprvID\""),
              "فحص دوري|د. سامي الحربي|عيادة الأسنان");

    // Attachments: the patient's account, a document of the patient, and a
    // document of another account (not the patient's).
    const std::string mine = firm.Sql("insert into \"Journals\" (\"JurElement\", \"JurDate\") values (31, "
                                      "'2026-12-31') returning \"JurID\"");
    const std::string theirs = firm.Sql("insert into \"Journals\" (\"JurElement\", \"JurDate\") values (32, "
                                        "'2026-12-31') returning \"JurID\"");
    // Attachment 41 hangs on the account itself, 42 on a journal of patient 31 and 43 on a journal
    // of patient 32. AttGuid tells which table AttRefID points into.
    firm.Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\") "
             "values (41, 'Elements', 31, 'بطاقة الهوية', '.png'), (42, 'Journals', " +
             mine + ", 'أشعة', '.jpg'), (43, 'Journals', " + theirs + ", 'تقرير', '.pdf')");
    TSQLGather attachments;
    // The filter on ElmID finds both 41 and 42, so the list resolves a document to the account it
    // belongs to. The .png and the .jpg both count as images.
    EXPECT_EQ(Rows(firm, medClasses::GatherPntAttachmentsSQL(attachments),
                   "\"AttID\" || ':' || \"AttDisplayName\" || ':' || \"AttIsImage\"", "\"ElmID\" = 31", "\"AttID\""),
              "41:بطاقة الهوية:true;42:أشعة:true");
    // The patients' own kind is expected in the last place, with at least one other kind before
    // it.
    EXPECT_EQ(medClasses::DscSetPatients().back(), "Patients");
    EXPECT_GT(medClasses::DscSetPatients().size(), 1u) << "after the accounts' kinds";
}
