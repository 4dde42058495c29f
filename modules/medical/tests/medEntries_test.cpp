// A patient's visit on a firm of the test PostgreSQL: the log-in, transfer
// and log-out entries (read back with SQL: action, nulls for doctor and
// clinic of 0, the day only), the check-up bill and its payment of a log-in,
// a log-in rolled back with the caller's transaction, the treatments (the
// opening day, the closing time kept), the prescription headers and the
// examinations.

#include "modules/medical/medClassesEntries.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace medtest;

// Adds one row reader to the visit fixture, so the tests compare a stored entry as a single
// string.
class TmedEntriesTest : public TmedVisitTest {
protected:
    // The entry as "kind|action|patient|doctor|clinic|treatment|date|doc|note", null as "-".
    std::string EntryRow(Int64 vEntry) {
        // concat_ws drops null arguments together with their separator, so a bare null doctor
        // would shift the later fields one place left. The coalesce keeps the places and tells a
        // stored null, "-", from a stored 0. The date is printed to the second so that a time of
        // day left in it would show.
        return Sql("select concat_ws('|', \"PteMuniment\", \"PteAction\", \"PteAccount\", "
                   "coalesce(\"PteDoctor\"::text, '-'), coalesce(\"PteClinic\"::text, '-'), "
                   "coalesce(\"PteTreatment\"::text, '-'), to_char(\"PteDate\", 'YYYY-MM-DD HH24:MI:SS'), "
                   "coalesce(\"PteDoc\", ''), coalesce(\"PteNote\", '')) from \"PntEntry\" where \"PteID\" = " +
                   Id(vEntry));
    }
};

} // namespace

// Each entry writer writes its one row whatever the patient's state.
TEST_F(TmedEntriesTest, EachEntryWriterStoresItsActionTheDayAndNullsForNoDoctorOrClinic) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    const std::string k = std::to_string(kind);
    // Write is a function so that the entry is written inside the loop, after the rows were
    // counted, and not while the array is being built.
    struct TCase {
        const char* Name;
        std::function<Int64()> Write;
        std::string Row;
    };
    // The order matters: the checks after the loop depend on which action came last for a patient.
    // The expected dates end in 00:00:00 although the writers are handed times of day;
    // NextEvening() is 2027-01-01 16:45:30, as the closing of a treatment further down shows.
    const TCase cases[] = {
        {"a log-in with check-up 0",
         [&] {
             const TmedLoginWritten written = medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0,
                                                                   Afternoon(), "REF-1", "مراجعة", 0);
             EXPECT_EQ(written.Bill, 0);
             EXPECT_EQ(written.Payment, 0);
             return written.Entry;
         },
         k + "|1|31|21|11|-|2026-12-31 00:00:00|REF-1|مراجعة"},
        {"a transfer: the new doctor and clinic, no treatment",
         [&] {
             return medClasses::PntTransfer(agent, kind, kFatima, kInternist, kInternalClinic, Afternoon(), "", "");
         },
         k + "|2|31|22|12|-|2026-12-31 00:00:00||"},
        {"a log-out of a patient not logged in",
         [&] {
             // Khalid has no log-in before this. The writer does not look at the patient's state
             // and stores the log-out all the same.
             return medClasses::PntLogout(agent, kind, kKhalid, kDentist, kDentalClinic, NextEvening(), "OUT-7",
                                          "خرج دون دخول");
         },
         k + "|-1|32|21|11|-|2027-01-01 00:00:00|OUT-7|خرج دون دخول"},
        {"doctor and clinic 0 stored null",
         [&] {
             return medClasses::PntLogin(agent, kind, kAbdulrahman, 0, 0, 0, Afternoon(), "", "", 0).Entry;
         },
         k + "|1|33|-|-|-|2026-12-31 00:00:00||"},
        {"a log-out with doctor and clinic 0",
         [&] { return medClasses::PntLogout(agent, kind, kAbdulrahman, 0, 0, Afternoon(), "", ""); },
         k + "|-1|33|-|-|-|2026-12-31 00:00:00||"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The count is pasted into the query after the write, so that query yields the difference.
        // It must be 1 for a transfer or log-out as well as for a log-in.
        const std::string before = Sql("select count(*) from \"PntEntry\"");
        const Int64 entry = c.Write();
        ASSERT_GT(entry, 0);
        EXPECT_EQ(EntryRow(entry), c.Row);
        EXPECT_EQ(Sql("select count(*) - " + before + " from \"PntEntry\""), "1") << "one row each";
    }
    Commit();
    EXPECT_EQ(Sql("select count(*) from \"SrvBills\""), "0") << "no check-up service, no bill";
    // Fatima's entries are 1 then 2, and a transfer keeps her logged in. Abdulrahman's are 1 then
    // -1, Khalid has only a -1, and patient 0 has none, so these three count as not logged in.
    EXPECT_TRUE(medClasses::PntIsLogged(agent, kFatima)) << "logged in, then transferred";
    EXPECT_FALSE(medClasses::PntIsLogged(agent, kAbdulrahman)) << "logged in, then out";
    EXPECT_FALSE(medClasses::PntIsLogged(agent, kKhalid));
    EXPECT_FALSE(medClasses::PntIsLogged(agent, 0));
}

// The entry, its bill of one check-up at 100 with 15 % and the payment of
// 115 into the user's cash account, all in the caller's transaction.
TEST_F(TmedEntriesTest, ALogInWithACheckUpBillsAndPaysItInTheCallersTransaction) {
    TmedAgent& agent = LogIn();
    // Checked first because the payment row below is expected to move the money through account
    // 900; with another cash account that later comparison would fail for a less obvious reason.
    ASSERT_EQ(agent.AccCash(), 900);
    const Integer kind = BillingEntryKind();
    const TmedLoginWritten written = medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0,
                                                          Afternoon(), "", "", kEntryCheckup);
    Commit();
    ASSERT_GT(written.Entry, 0);
    ASSERT_GT(written.Bill, 0);
    ASSERT_GT(written.Payment, 0);
    EXPECT_EQ(EntryRow(written.Entry), std::to_string(kind) + "|1|31|21|11|-|2026-12-31 00:00:00||");
    // One unit at 100.0000 gives a tax of 15.0000 and a total of 115.0000. The note is looked up
    // through prmLangs instead of being spelled out, so the check follows the language in use.
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilQnt\", "
                  "\"SbilPrice\", \"SbilTax\", \"SbilTotal\", \"SbilNote\") from \"SrvBills\" where \"SbilID\" = " +
                  Id(written.Bill)),
              "41|31|100|1.0000|100.0000|15.0000|115.0000|" + prmLangs::_("medicals->msgSrvCheckup"));
    // PayRefID holds the bill's id and is the link between the two rows; PayAccount is the patient
    // and PayAccMove the cash account.
    EXPECT_EQ(Sql("select concat_ws('|', \"PayValue\", \"PayAccMove\", \"PayAccount\", \"PayRefID\") from "
                  "\"Payments\" where \"PayID\" = " +
                  Id(written.Payment)),
              "115.0000|900|31|" + Id(written.Bill));

    // A kind without a bill kind, or no check-up service: the entry alone.
    const Integer plain = PlainEntryKind();
    // The same check-up service is passed as in the billed log-in, so the missing bill comes from
    // the entry's kind alone.
    const TmedLoginWritten unbilled =
        medClasses::PntLogin(agent, plain, kKhalid, kDentist, kDentalClinic, 0, Afternoon(), "", "", kEntryCheckup);
    EXPECT_GT(unbilled.Entry, 0);
    EXPECT_EQ(unbilled.Bill, 0);
    EXPECT_EQ(unbilled.Payment, 0);
    Commit();
    EXPECT_EQ(Sql("select count(*) from \"SrvBills\""), "1");

    // The log-in itself commits nothing, its payment neither (the services agent's level inside the
    // caller's ends only itself): rolled back by the caller, the entry, the bill and the payment are gone.
    agent.StartTransaction();
    const TmedLoginWritten undone =
        medClasses::PntLogin(agent, kind, kAbdulrahman, kInternist, kInternalClinic, 0, Afternoon(), "", "", kEntryCheckup);
    ASSERT_GT(undone.Entry, 0);
    ASSERT_GT(undone.Payment, 0);
    // The payment has ended its own transaction level by now. Were the caller's transaction ended
    // with it, the rollback below would have nothing left to undo, so this is asserted before
    // going on.
    ASSERT_TRUE(Transaction().Active());
    agent.RollbackTransaction();
    EXPECT_EQ(Sql("select count(*) from \"PntEntry\" where \"PteAccount\" = 33"), "0");
    // The two committed log-ins remain, Fatima's with its bill and payment and Khalid's without,
    // hence 2 entries, 1 bill and 1 payment.
    EXPECT_EQ(Sql("select count(*) from \"PntEntry\""), "2");
    EXPECT_EQ(Sql("select count(*) from \"SrvBills\""), "1");
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "1");
}

// A log-in reads its check-up's service and the service's class with its
// entry: each log-in bills them as they stand then (price, discount, tax
// rate), in exact money, and a check-up service that is gone bills nothing.
TEST_F(TmedEntriesTest, ACheckUpIsBilledFromTheServiceAndItsClassAsTheyStandAtEachLogIn) {
    TmedAgent& agent = LogIn();
    const Integer kind = BillingEntryKind();
    // The cases share one firm and their changes add up: the price and discount set in the second
    // case still hold in the third and fourth. Reordering them, or running one alone, changes the
    // expected figures.
    struct TCase {
        const char* Name;
        const char* Change;
        Integer Patient;
        Integer Service;
        const char* Bill; // price|discount|tax|total, the tax rows, the payment
    };
    // Second case: 25 % of 2000.0004 is 500.0001, leaving 1500.0003; 15 % of that is 225.000045,
    // kept as 225.0000, and the total is 1725.0003. The tax is thus taken after the discount and
    // rounded to four decimals. At 5 % it is 75.0000 and the total 1575.0003. In the last case the
    // tax itself still says 5, but the class's rate of 10 wins: 150.0000 and 1650.0003.
    const TCase cases[] = {
        {"as set up", "", kFatima, kEntryCheckup, "100.0000|0.0000|15.0000|115.0000|21:15.0000:15.0000|115.0000"},
        {"a price of four decimals with a quarter off",
         "update \"Services\" set \"SrvPrice\" = 2000.0004, \"SrvDiscountRate\" = 25 where \"ElmID\" = 100", kKhalid,
         kEntryCheckup, "2000.0004|500.0001|225.0000|1725.0003|21:15.0000:225.0000|1725.0003"},
        {"the tax's rate changed since", "update \"MatTaxes\" set \"MtxRate\" = 5 where \"MtxID\" = 21", kAbdulrahman,
         kEntryCheckup, "2000.0004|500.0001|75.0000|1575.0003|21:5.0000:75.0000|1575.0003"},
        {"the class's own rate over the tax's since",
         "update \"MtcsTaxes\" set \"MstxRate\" = 10 where \"MstxTax\" = 21", kFatima, kEntryCheckup,
         "2000.0004|500.0001|150.0000|1650.0003|21:10.0000:150.0000|1650.0003"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The first case has no change, and an empty statement is not sent.
        if (*c.Change != '\0') Firm->Run(c.Change);
        const TmedLoginWritten written =
            medClasses::PntLogin(agent, kind, c.Patient, kDentist, kDentalClinic, 0, Afternoon(), "", "", c.Service);
        Commit();
        ASSERT_GT(written.Bill, 0);
        ASSERT_GT(written.Payment, 0);
        // The tax rows are joined into one field as tax:rate:value with commas between them, so a
        // second tax row would lengthen the text and fail the comparison. The inner join to the
        // payment yields no row at all if the bill was not paid.
        EXPECT_EQ(Sql("select concat_ws('|', b.\"SbilPrice\", b.\"SbilDiscount\", b.\"SbilTax\", b.\"SbilTotal\", "
                      "(select string_agg(concat_ws(':', \"MbtxTax\", \"MbtxTaxRate\", \"MbtxTaxValue\"), ',') from "
                      "\"MdblTaxes\" where \"MbtxMaster\" = b.\"SbilID\"), p.\"PayValue\") from \"SrvBills\" b join "
                      "\"Payments\" p on p.\"PayRefID\" = b.\"SbilID\" where b.\"SbilID\" = " +
                      Id(written.Bill)),
                  c.Bill);
        // Two things at once: the voucher balances, and its credits to accounts 40 and 41 together
        // equal the bill's total, 1725.0003 in the second case. The join repeats the bill on each
        // voucher line, so min() merely picks its one total. Without a voucher the sums are null
        // and the result is not "true".
        EXPECT_EQ(
            Sql("select (sum(i.\"ItmDebit\") = sum(i.\"ItmCredit\") and sum(i.\"ItmCredit\") filter (where "
                "i.\"ItmAccount\" in (40, 41)) = min(b.\"SbilTotal\"))::text from \"VouItems\" i join \"Vouchers\" v "
                "on v.\"VouID\" = i.\"ItmMaster\" join \"SrvBills\" b on b.\"SbilID\" = v.\"VouRefID\" where "
                "v.\"VouMuniment\" = 41 and b.\"SbilID\" = " +
                Id(written.Bill)),
            "true")
            << "the bill's voucher credits the income and the tax with what the patient owes";
    }
    // Service 999 does not exist. The log-in still writes its entry and reports bill 0 instead of
    // failing.
    const TmedLoginWritten unbilled =
        medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 999);
    Commit();
    EXPECT_GT(unbilled.Entry, 0);
    EXPECT_EQ(unbilled.Bill, 0) << "no such service";
    // Four bills from the four cases, and five entries because the unbilled log-in counts too.
    EXPECT_EQ(Sql("select count(*) || '/' || (select count(*) from \"PntEntry\") from \"SrvBills\""), "4/5");
}

// A reception logs one patient after another in on the same statements,
// which the server plans once and then runs with each log-in's values: past
// the server's first few runs each bill still has its own patient, id and
// journal, and a price changed between two log-ins bills the next one at it.
TEST_F(TmedEntriesTest, ManyLogInsOfOneSessionEachBillTheirPatientAtTheServiceAsItStands) {
    TmedAgent& agent = LogIn();
    const Integer kind = BillingEntryKind();
    const Integer patients[] = {kFatima, kKhalid, kAbdulrahman};
    // PostgreSQL by default plans a prepared statement afresh for its first five runs and may then
    // switch to one generic plan, so nine log-ins go past that point. Lowering the count to five
    // or less would lose what this test is for.
    constexpr int kLogIns = 9;
    for (int i = 0; i < kLogIns; ++i) {
        SCOPED_TRACE(i);
        // Only the last log-in, i = 8, sees the new price. No discount is set here: 15 % of
        // 2000.0004 is 300.00006, rounded to 300.0001, which makes the total 2300.0005.
        if (i == kLogIns - 1) Firm->Run("update \"Services\" set \"SrvPrice\" = 2000.0004 where \"ElmID\" = 100");
        // Neighbouring log-ins have different patients, so a value left over from the run before
        // would show up as the wrong account.
        const Integer patient = patients[i % 3];
        const TmedLoginWritten written =
            medClasses::PntLogin(agent, kind, patient, kDentist, kDentalClinic, 0, Afternoon(), "", "", kEntryCheckup);
        ASSERT_GT(written.Bill, 0);
        ASSERT_GT(written.Payment, 0);
        Commit();
        // Entry and bill have no join condition between them; the two ids in the where clause pin
        // one row of each. The patient is read from the entry, the bill and the payment
        // separately, and all three must agree.
        EXPECT_EQ(Sql("select concat_ws('|', e.\"PteAccount\", b.\"SbilAccount\", b.\"SbilTotal\", p.\"PayValue\", "
                      "p.\"PayAccount\") from \"PntEntry\" e, \"SrvBills\" b join \"Payments\" p on p.\"PayRefID\" "
                      "= b.\"SbilID\" where e.\"PteID\" = " +
                      Id(written.Entry) + " and b.\"SbilID\" = " + Id(written.Bill)),
                  std::to_string(patient) + "|" + std::to_string(patient) + "|" +
                      (i == kLogIns - 1 ? "2300.0005|2300.0005|" : "115.0000|115.0000|") + std::to_string(patient));
    }
    // A bill id or journal reused by a later log-in would bring one of the two distinct counts
    // below 9.
    EXPECT_EQ(Sql("select count(distinct \"SbilID\") || '/' || count(distinct \"SbilJournal\") from \"SrvBills\""),
              std::to_string(kLogIns) + "/" + std::to_string(kLogIns));
}

// A treatment opened on a day, edited, closed at a time of day; the visit's
// prescription and examination.
TEST_F(TmedEntriesTest, ATreatmentOpensOnADayClosesAtItsTimeAndTheVisitsPapersAreWritten) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    const Integer prescriptions = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفة طبية");
    // Treatment ids past 32 bits, as a clinic of many years has them.
    Firm->Run("select setval(coalesce(pg_get_serial_sequence('\"Treatments\"', 'TrtID'), 'seqtrtid'), 5000000000)");
    // The treatment, the prescription and the closing all refer to entries by id, so a log-in has
    // to be written first. Check-up 0 keeps bills out of this test.
    const Int64 login =
        medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0).Entry;
    const Int64 treatment = medClasses::PntOpenTreatment(agent, login, kFatima, kDentist, kDentalClinic, "علاج عصب",
                                                         Afternoon(), "T-1", "الضرس السفلي");
    // setval marks its value as used, so the next id is 5000000001. Cut to 32 bits it would come
    // back as 705032705 and fail here.
    ASSERT_GT(treatment, 5000000000LL) << "a 64-bit id whole";
    // Kept as a string because the same query runs twice, on the open treatment and again after it
    // was closed and edited. The closing columns show "-" while they are null.
    const std::string treatmentRow = "select concat_ws('|', \"TrtEntry\", \"TrtAccount\", \"TrtDoctor\", "
                                     "\"TrtClinic\", \"TrtName\", to_char(\"TrtDate\", 'YYYY-MM-DD HH24:MI:SS'), "
                                     "\"TrtDoc\", coalesce(\"TrtNote\", ''), coalesce(\"TrtCloseEntry\"::text, '-'), "
                                     "coalesce(to_char(\"TrtCloseDate\", 'YYYY-MM-DD HH24:MI:SS'), '-'), "
                                     "coalesce(\"TrtCloseNote\", '-')) from \"Treatments\" where \"TrtID\" = " +
                                     Id(treatment);
    EXPECT_EQ(Sql(treatmentRow), Id(login) + "|31|21|11|علاج عصب|2026-12-31 00:00:00|T-1|الضرس السفلي|-|-|-");

    // A later log-in can continue an open treatment: its id goes into the entry, and has to fit
    // there whole as well.
    const Int64 followUp = medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, treatment,
                                                NextEvening(), "", "", 0)
                               .Entry;
    EXPECT_EQ(Sql("select \"PteTreatment\" from \"PntEntry\" where \"PteID\" = " + Id(followUp)), Id(treatment));

    // Written before the closing because PntCloseTreatment stores this entry's id in
    // TrtCloseEntry.
    const Int64 logout =
        medClasses::PntLogout(agent, kind, kFatima, kDentist, kDentalClinic, NextEvening(), "", "");
    // The closing and the edit below get the same NextEvening(), yet the closing date keeps
    // 16:45:30 while the opening date is cut to 00:00:00.
    EXPECT_EQ(medClasses::PntCloseTreatment(agent, treatment, logout, NextEvening(), "انتهى العلاج"), treatment);
    // Edited after the closing on purpose, so that the row read next can show the closing entry,
    // time and note unchanged.
    EXPECT_EQ(medClasses::PntEditTreatment(agent, treatment, "علاج عصب وتاج", NextEvening(), "T-2", ""), treatment);
    EXPECT_EQ(Sql(treatmentRow), Id(login) + "|31|21|11|علاج عصب وتاج|2027-01-01 00:00:00|T-2||" + Id(logout) +
                                     "|2027-01-01 16:45:30|انتهى العلاج")
        << "the edit leaves the closing alone";
    EXPECT_EQ(medClasses::PntCloseTreatment(agent, 999, logout, NextEvening(), ""), 0) << "no such treatment";
    // Unlike the closing, which gives 0 for an unknown treatment, the edit returns the id it was
    // given. Its result therefore does not tell a caller whether a row was changed.
    EXPECT_EQ(medClasses::PntEditTreatment(agent, 999, "x", NextEvening(), "", ""), 999);

    // The clinic is 0 here and is stored as null, as in the entries; the date again loses its time
    // of day.
    const Int64 prescription = medClasses::PntPrescriptio(agent, prescriptions, login, kFatima, kDentist, 0,
                                                          Afternoon(), "RX-5", "بعد الأكل");
    ASSERT_GT(prescription, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"PrscMuniment\", \"PrscEntry\", \"PrscAccount\", \"PrscDoctor\", "
                  "coalesce(\"PrscClinic\"::text, '-'), to_char(\"PrscDate\", 'YYYY-MM-DD HH24:MI:SS'), \"PrscDoc\", "
                  "\"PrscNote\") from \"Prescriptions\" where \"PrscID\" = " +
                  Id(prescription)),
              std::to_string(prescriptions) + "|" + Id(login) + "|31|21|-|2026-12-31 00:00:00|RX-5|بعد الأكل");

    // An examination needs no visit: entry 0 and doctor 0 both become null, while the patient and
    // the clinic are kept.
    const Int64 preview = medClasses::NewMedPreview(agent, 0, kFatima, 0, kDentalClinic, Afternoon(), "ضغط الدم",
                                                    "120/80");
    ASSERT_GT(preview, 0);
    // Only the name and the text are passed, so the patient, clinic and date in the row below must
    // still be those of the first write.
    EXPECT_EQ(medClasses::UpdateMedPreview(agent, preview, "ضغط الدم بعد الراحة", "118/76"), preview);
    EXPECT_EQ(Sql("select concat_ws('|', coalesce(\"MprvEntry\"::text, '-'), \"MprvAccount\", "
                  "coalesce(\"MprvDoctor\"::text, '-'), \"MprvClinic\", to_char(\"MprvDate\", 'YYYY-MM-DD HH24:MI:SS'), "
                  "\"MprvName\", \"MprvText\") from \"MedPreviews\" where \"MprvID\" = " +
                  Id(preview)),
              "-|31|-|11|2026-12-31 00:00:00|ضغط الدم بعد الراحة|118/76");
    Commit();
    // The calls with treatment 999 must not have added a row either, so the one opened above is
    // the only one.
    EXPECT_EQ(Sql("select count(*) from \"Treatments\""), "1") << "the session wrote what it committed";
}
