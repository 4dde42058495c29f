// A visit and the world outside, on a firm of the test PostgreSQL with the
// agenda's queue, templates and SMS queue: the clinic's queue called and the
// patient announced (CallData rows read back), the entry's SMS notices (one
// SMSs row per phone number, the dates in both systems), and the prints,
// which run the report seeds by name: the reports are the screens', so the
// tests list stand-in seeds that keep what they were run with.

#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesNotices.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/UniDates.h"

#include "platform/rtl/rtlFormat.h"

#include "testing/kvScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace medtest;

// Ids of the rows QueueTheDentalClinic inserts and then links to the dental clinic.
constexpr Integer kDentalQueue = 5;
constexpr Integer kCallTemplate = 3;

// A report seed of a given name that keeps each run's parameters.
struct TmedPrintRun {
    std::string Seed;
    // Shared with the run, so the parameters can still be read after the print function has
    // returned.
    std::shared_ptr<IMiscParams> Params;
    std::string Param(const char* vName) const { return prmClasses::ParamAsString(Params->ItemOfName(vName)); }
};

// Takes the place of a real report: executing it prints nothing and appends its name and
// parameters to the fixture's Runs, where the test looks for them.
class TmedStandInReport : public TSeedItem {
public:
    TmedStandInReport(const std::string& vName, std::vector<TmedPrintRun>* vRuns) : TSeedItem(vName), FRuns(vRuns) {}
    std::string ClassName() const override { return "TmedStandInReport"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        FRuns->push_back({Name(), vParams});
        // The run counts as successful, which the tests expect the print functions to return.
        vResult = true;
    }
    // The copy gets the same list, so a run is recorded in Runs whether the listed seed or a new
    // instance of it executes.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TmedStandInReport>(Name(), FRuns); }

private:
    // Not owned: it points at the fixture's Runs, which has to outlive any run of the seed.
    std::vector<TmedPrintRun>* FRuns;
};

class TmedNoticesTest : public TmedVisitTest {
protected:
    // The dental clinic draws tickets A001... of queue item 5 and announces them with template 3.
    void QueueTheDentalClinic() {
        Firm->Run("insert into \"QueItems\" (\"QtmID\", \"QtmName\", \"QtmFromCode\", \"QtmToCode\") values (" +
                  Id(kDentalQueue) + ", 'عيادة الأسنان', 'A001', 'A999')");
        Firm->Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values (" +
                  Id(kCallTemplate) + ", 'نداء العيادة', 'المريض %Patient% إلى %Clinic% رقم %Number%')");
        // The clinic is linked last, once the queue item and the template exist. Tests look the
        // clinic up after this call, because a TClinicsRec taken earlier would not carry the new
        // QueItem.
        Firm->Run("update \"Clinics\" set \"ClncQueItem\" = " + Id(kDentalQueue) +
                  ", \"ClncHTMLTemplate\" = " + Id(kCallTemplate) + " where \"ClncID\" = " + Id(kDentalClinic));
    }
    // "guid|name|text" of each announcement, in order.
    std::string Calls() {
        // string_agg over no rows gives null, and coalesce turns it into the empty string the
        // tests compare with.
        return Sql("select coalesce(string_agg(concat_ws('|', \"CldGuid\", \"CldName\", \"CldText\"), E'\\n' order by "
                   "\"CldID\"), '') from \"CallData\"");
    }
    // The doctor is kDentist whatever the clinic, so an entry of the internal clinic made here has
    // him too.
    Int64 LogInto(TmedAgent& vAgent, Integer vKind, Integer vPatient, Integer vClinic) {
        return medClasses::PntLogin(vAgent, vKind, vPatient, kDentist, vClinic, 0, Afternoon(), "", "", 0).Entry;
    }
    // Stand-ins for the reports, in place of any seed of their names (the
    // agenda's ticket "repQueue" would print on the printer).
    void ListStandInReports() {
        TSeedItems& seeds = *Session->Capsules();
        for (const char* name : {"repQueue", "repmedServices", "repDoctorServices", "repPrescriptions"}) {
            // Counting down keeps the indexes still to be visited valid after a Delete. The index
            // is signed, so an empty list starts at -1 and the loop does not run.
            for (Int64 i = seeds.Count() - 1; i >= 0; --i)
                if (seeds.Items(i)->Name() == name) seeds.Delete(i);
            seeds.AddNew(rtl::New<TmedStandInReport>(name, &Runs));
        }
    }

    // Grows with each run; a test clears it before a group of checks that counts from zero.
    std::vector<TmedPrintRun> Runs;
};

} // namespace

// The queue moves and the called patient is announced with the clinic's
// template, his name, the clinic's and his ticket in their places.
TEST_F(TmedNoticesTest, TheNextPatientOfAClinicIsAnnouncedWithItsTemplate) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    QueueTheDentalClinic();
    const TClinicsRec dental = agent.LookupClncInfo(kDentalClinic);
    ASSERT_EQ(dental.QueItem, kDentalQueue);

    // Three reasons for a 0, each checked before anybody logs in at the clinic; the empty Calls()
    // below shows that none of them wrote an announcement.
    EXPECT_EQ(medClasses::QueNext(agent, agent.LookupClncInfo(kInternalClinic)), 0) << "a clinic without queue";
    EXPECT_EQ(medClasses::QueNext(agent, dental), 0) << "nobody waiting";
    EXPECT_EQ(medClasses::ClncCall(agent, dental), 0) << "no current call";
    EXPECT_EQ(Calls(), "");

    // Tickets follow the order of login: Fatima draws A001 and Khalid A002.
    LogInto(agent, kind, kFatima, kDentalClinic);
    LogInto(agent, kind, kKhalid, kDentalClinic);
    EXPECT_GT(medClasses::QueNext(agent, dental), 0);
    // The CldGuid, CldName and CldText of one row: the clinic's name fills the second field and
    // also %Clinic% in the text, and the ticket fills %Number%.
    const std::string fatima = "Medical|عيادة الأسنان|المريض فاطمة الزهراني إلى عيادة الأسنان رقم A001";
    EXPECT_EQ(Calls(), fatima);
    // ClncCall repeats the current call without moving the queue: it adds a second row for A001,
    // and the QueNext after it still gets A002.
    EXPECT_GT(medClasses::ClncCall(agent, dental), 0) << "called again";
    EXPECT_GT(medClasses::QueNext(agent, dental), 0);
    const std::string khalid = "Medical|عيادة الأسنان|المريض خالد العمري إلى عيادة الأسنان رقم A002";
    EXPECT_EQ(Calls(), fatima + "\n" + fatima + "\n" + khalid);
    EXPECT_EQ(medClasses::QueNext(agent, dental), 0) << "the queue is empty again";

    // A name typed at the reception goes into the HTML as text.
    Firm->Run("update \"Accounts\" set \"ElmName\" = 'سارة <b>& أمها</b>' where \"ElmID\" = " + Id(kAbdulrahman));
    LogInto(agent, kind, kAbdulrahman, kDentalClinic);
    ASSERT_GT(medClasses::QueNext(agent, dental), 0);
    // The newest row is the one with the highest CldID. The <, > and & of the name arrive as
    // entities, while the template's own text is unchanged.
    EXPECT_EQ(Sql("select \"CldText\" from \"CallData\" order by \"CldID\" desc limit 1"),
              "المريض سارة &lt;b&gt;&amp; أمها&lt;/b&gt; إلى عيادة الأسنان رقم A003");

    // A patient transferred from a clinic without queue draws a ticket of the dental
    // clinic and is called there, with the doctor he was transferred to.
    LogInto(agent, kind, kKhalid, kInternalClinic);
    // The transfer draws the next number of the dental queue, A004 after the A003 above, though
    // Khalid's login at the internal clinic drew none.
    medClasses::PntTransfer(agent, kind, kKhalid, kInternist, kDentalClinic, Afternoon(), "", "");
    ASSERT_GT(medClasses::QueNext(agent, dental), 0);
    EXPECT_EQ(Sql("select \"CldText\" from \"CallData\" order by \"CldID\" desc limit 1"),
              "المريض خالد العمري إلى عيادة الأسنان رقم A004");

    // Without a template the queue still moves, and nobody is announced.
    const std::string calls = Calls();
    // Kept as text because it is spliced into the later query, which subtracts it from the new
    // count.
    const std::string queueCalls = Sql("select count(*) from \"QueCalls\"");
    Firm->Run("update \"Clinics\" set \"ClncHTMLTemplate\" = null where \"ClncID\" = " + Id(kDentalClinic));
    // Looked up again after the update: the dental record taken at the start still holds template
    // 3.
    const TClinicsRec untemplated = agent.LookupClncInfo(kDentalClinic);
    LogInto(agent, kind, kFatima, kDentalClinic);
    // A 0 here means that nobody was announced, not that the queue stood still, so the QueCalls
    // count is needed to tell the two apart.
    EXPECT_EQ(medClasses::QueNext(agent, untemplated), 0);
    EXPECT_EQ(medClasses::ClncCall(agent, untemplated), 0);
    // One more row over both calls: QueNext added it, and the ClncCall after it did not move the
    // queue.
    EXPECT_EQ(Sql("select count(*) - " + queueCalls + " from \"QueCalls\""), "1") << "the queue moved";
    EXPECT_EQ(Calls(), calls);
}

// One SMS per phone number of the patient, its placeholders filled, due at
// once and referring to the entry; none without a phone, template or entry.
TEST_F(TmedNoticesTest, TheEntryNoticeGoesToEveryPhoneOfThePatientWithTheDatesOfBothSystems) {
    // The expected text has the date as 31/12/2026, so the separator is fixed for this test
    // instead of taken from the machine's settings.
    TFormatSettings settings = rtl::FormatSettings();
    settings.DateSeparator = "/";
    const kvtest::ScopedFormatSettings format(settings);
    TUniviersalDateSystems& systems = UniDates::UniDate();
    // The date systems are shared by the process; both are remembered here to be put back when the
    // test ends.
    TUniviersalDateSystem* const current = systems.Current();
    TUniviersalDateSystem* const correspond = systems.Correspond();
    // Checked before anything is changed, since a failed ASSERT leaves the test at once.
    ASSERT_NE(systems.Find("Hejri"), nullptr);
    systems.SetCurrent(systems.Find("Gregorian"));
    systems.SetCorrespond(systems.Find("Hejri"));
    // Restores in its destructor, so a later ASSERT that returns early still leaves the other
    // tests the date systems they expect.
    struct TRestore {
        TUniviersalDateSystems& Systems;
        TUniviersalDateSystem* Current;
        TUniviersalDateSystem* Correspond;
        ~TRestore() {
            Systems.SetCurrent(Current);
            Systems.SetCorrespond(Correspond);
        }
    } restore{systems, current, correspond};

    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    Firm->Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
              "\"DscSubTypeName\", \"DscGuids\") values (61, 'الجوال', 0, 'Text', 'Phone', '{Accounts}'), "
              "(62, 'البريد', 0, 'Text', 'Email', '{Accounts}')");
    // Patient 31 gets two phone numbers and an e-mail address, patient 32 only an e-mail address.
    // The descriptor's subtype, Phone or Email, is what separates them: 61 is a phone, 62 is not.
    Firm->Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
              "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, 31, 0, 61, '0501234567'), "
              "('Elements', 0, 31, 1, 61, '+966551112233'), ('Elements', 0, 31, 2, 62, 'fatima@example.com'), "
              "('Elements', 0, 32, 0, 62, 'khalid@example.com')");
    // Template 4 has a placeholder, %Other%, that the notice does not know and must leave as it
    // stands; template 5 has none at all.
    Firm->Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values (4, 'دخول', "
              "'%Patient%: موعدك في %Clinic% مع %Doctor% يوم %Date% الموافق %AltDate% %Other%'), "
              "(5, 'شكر', 'شكرا لزيارتكم')");
    const Int64 fatima = LogInto(agent, kind, kFatima, kDentalClinic);
    const Int64 khalid = LogInto(agent, kind, kKhalid, kInternalClinic);

    // The result is the number of messages written: two phones out of three descriptor values.
    EXPECT_EQ(medClasses::SendEntrySMS(agent, fatima, 4), 2);
    const std::string altDate = UniDates::udtISOCorrespondStr(Afternoon(), '-');
    // Compared with a fixed date as well, because the expected text below is built with the same
    // conversion and could not show an error in it.
    EXPECT_EQ(altDate, "1448-07-22") << "the last day of 2026 in the Hijri calendar";
    const std::string text = "فاطمة الزهراني: موعدك في عيادة الأسنان مع د. سامي الحربي يوم 31/12/2026 الموافق " +
                             altDate + " %Other%";
    // concat_ws drops nulls, which would shift the fields after them, so the two columns expected
    // to be null are written as '-'.
    const std::string rows = "select coalesce(string_agg(concat_ws('|', \"SmsNumber\", \"SmsMessage\", "
                             "\"SmsContact\", \"SmsRefMuniment\", \"SmsRefID\", coalesce(\"SmsRefData\"::text, '-'), "
                             "coalesce(\"SmsAutoSendDate\"::text, '-'), \"SmsIsAuto\"), E'\\n' order by \"SmsID\"), '') "
                             "from \"SMSs\"";
    // In the order of the query: the contact 31, the entry's kind and ID, no reference data, no
    // send date, and the automatic flag, which PostgreSQL writes as t.
    const std::string tail = "|31|" + Id(kind) + "|" + Id(fatima) + "|-|-|t";
    EXPECT_EQ(Sql(rows), "0501234567|" + text + tail + "\n+966551112233|" + text + tail);

    EXPECT_EQ(medClasses::SendEntrySMS(agent, khalid, 4), 0) << "no phone, only an e-mail address";
    EXPECT_EQ(medClasses::SendEntrySMS(agent, fatima, 0), 0) << "no template";
    EXPECT_EQ(medClasses::SendEntrySMS(agent, fatima, 99), 0) << "a template that is not there";
    EXPECT_EQ(medClasses::SendEntrySMS(agent, 0, 4), 0);
    // Still the two rows of the first notice, so the calls that returned 0 wrote nothing.
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "2");
    EXPECT_EQ(medClasses::SendEntrySMS(agent, fatima, 5), 2);
    // Skips the first notice's two rows, counting on consecutive IDs: if they are 1 and 2, min + 1
    // is 2 and only later rows are read.
    EXPECT_EQ(Sql("select string_agg(\"SmsMessage\", ',' order by \"SmsID\") from \"SMSs\" where \"SmsID\" > "
                  "(select min(\"SmsID\") + 1 from \"SMSs\")"),
              "شكرا لزيارتكم,شكرا لزيارتكم")
        << "a template without placeholders goes unchanged";
}

// The prints run the report of their name with what it needs, and nothing
// when a setting is missing or no report of that name is listed.
TEST_F(TmedNoticesTest, PrintsRunTheirReportsByNameOnlyWhenTheKindAndTheDataAskForThem) {
    TmedAgent& agent = LogIn();
    QueueTheDentalClinic();
    const Integer billing = BillingEntryKind();
    const Integer plain = PlainEntryKind();
    // The only entry kind here that is given a terminal and a report extension; the ticket checks
    // at the end depend on that difference.
    const Integer ticketing = NewKind<TmedPatientEntryMuniment>(
        "PatientEntry", "دخول بتذكرة", [](TmedPatientEntryMuniment& vKind) {
            vKind.SetQueTerminal(2);
            vKind.SetQueRepExt("80mm");
        });
    // Differs from the bill kind used by the billing entry in its AutoPrint, which decides whether
    // an automatic print goes through.
    const Integer autoBills = NewKind<TmedSrvBillsMuniment>(
        "msrvBill", "فاتورة تطبع تلقائيا", [](TmedSrvBillsMuniment& vKind) { vKind.SetAutoPrint(true); });
    const Integer prescriptions = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفة طبية");

    const TmedLoginWritten billed = medClasses::PntLogin(agent, billing, kFatima, kDentist, kInternalClinic, 0,
                                                         Afternoon(), "", "", kEntryCheckup);
    ASSERT_GT(billed.Bill, 0);
    EXPECT_EQ(medClasses::CountPteBills(agent, billed.Entry), 1);
    EXPECT_EQ(medClasses::CountPteBills(agent, 0), 0);
    EXPECT_FALSE(medClasses::PrintMedBills(agent, billed.Entry)) << "no report of that name: nothing";

    ListStandInReports();
    const Int64 unbilled = LogInto(agent, plain, kKhalid, kInternalClinic);
    EXPECT_EQ(medClasses::CountPteBills(agent, unbilled), 0);
    // The reports are listed by now, so here it is the missing bill that stops the print.
    EXPECT_FALSE(medClasses::PrintMedBills(agent, unbilled)) << "an entry without bills";
    ASSERT_TRUE(medClasses::PrintMedBills(agent, billed.Entry));
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "repmedServices") << "a user without a default doctor";
    EXPECT_EQ(Runs[0].Param("PteID"), Id(billed.Entry));
    EXPECT_EQ(Runs[0].Param("Viewer"), "pmrPrintViewer");
    EXPECT_TRUE(prmClasses::ParamAsBoolean(Runs[0].Params->ItemOfName("Run")));
    // Gives the user a default doctor, which switches the bill print from repmedServices to
    // repDoctorServices. LoadInfo follows so that the agent takes up the changed options.
    Firm->Run("update \"UsrMedOptions\" set \"UmoDoctor\" = " + Id(kDentist));
    agent.LoadInfo();
    ASSERT_TRUE(medClasses::PrintMedBills(agent, billed.Entry));
    EXPECT_EQ(Runs.back().Seed, "repDoctorServices");
    EXPECT_EQ(Runs.back().Param("PteID"), Id(billed.Entry));

    Runs.clear();
    // The last argument marks an automatic print. With true the kind must have AutoPrint; with
    // false any bill kind will do, as the two successful calls below show.
    EXPECT_FALSE(medClasses::PrintMedBill(agent, billed.Bill, kEntryBillKind, true)) << "not an automatic kind";
    EXPECT_FALSE(medClasses::PrintMedBill(agent, billed.Bill, plain, false)) << "an entry kind";
    EXPECT_FALSE(medClasses::PrintMedBill(agent, 0, kEntryBillKind, false));
    EXPECT_TRUE(Runs.empty());
    ASSERT_TRUE(medClasses::PrintMedBill(agent, billed.Bill, kEntryBillKind, false));
    // The same bill printed under another kind: the kind passed in supplies the settings, so the
    // two runs differ in their SeedName.
    ASSERT_TRUE(medClasses::PrintMedBill(agent, billed.Bill, autoBills, true));
    ASSERT_EQ(Runs.size(), 2u);
    // The kind is looked up through the agent, so the expected SeedName is the one the agent holds
    // for that kind.
    const TmedSrvBillsMuniment* billKind = agent.FindMedBillMuniment(kEntryBillKind);
    ASSERT_NE(billKind, nullptr);
    for (const TmedPrintRun& run : Runs) {
        EXPECT_EQ(run.Seed, "repmedServices");
        EXPECT_EQ(run.Param("SbilID"), Id(billed.Bill));
        EXPECT_EQ(run.Param("MunGuid"), "msrvBill");
    }
    EXPECT_EQ(Runs[0].Param("SeedName"), billKind->SeedName());
    EXPECT_EQ(Runs[1].Param("SeedName"), agent.FindMedBillMuniment(autoBills)->SeedName());

    Runs.clear();
    EXPECT_FALSE(medClasses::PrintQueNumber(agent, 0));
    // A ticket print needs both a ticket on the entry and a terminal on its kind. This entry has
    // no ticket, and the next one has a ticket but no terminal.
    EXPECT_FALSE(medClasses::PrintQueNumber(agent, unbilled)) << "no ticket: a clinic without queue";
    const Int64 untermed = LogInto(agent, plain, kAbdulrahman, kDentalClinic);
    EXPECT_FALSE(medClasses::PrintQueNumber(agent, untermed)) << "a ticket, and a kind without terminal";
    EXPECT_TRUE(Runs.empty());
    const Int64 ticketed = LogInto(agent, ticketing, kKhalid, kDentalClinic);
    ASSERT_TRUE(medClasses::PrintQueNumber(agent, ticketed));
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "repQueue");
    // The report gets the ID stored in the entry's PteQueData, not the entry's own ID.
    EXPECT_EQ(Runs[0].Param("QedID"),
              Sql("select \"PteQueData\" from \"PntEntry\" where \"PteID\" = " + Id(ticketed)));
    // Comes from the QueRepExt set on the ticketing kind above.
    EXPECT_EQ(Runs[0].Param("_Extension"), "80mm");

    Runs.clear();
    // Written for the billed entry and its patient; the ID it returns is what the report must
    // receive as PrscID.
    const Int64 prescription =
        medClasses::PntPrescriptio(agent, prescriptions, billed.Entry, kFatima, kDentist, 0, Afternoon(), "", "");
    // The prescription exists, so the false is due to the kind alone; the next call turns this
    // round, with a proper kind and no prescription.
    EXPECT_FALSE(medClasses::PrintPrescription(agent, prescription, kEntryBillKind)) << "a bill kind";
    EXPECT_FALSE(medClasses::PrintPrescription(agent, 0, prescriptions));
    ASSERT_TRUE(medClasses::PrintPrescription(agent, prescription, prescriptions));
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Seed, "repPrescriptions");
    EXPECT_EQ(Runs[0].Param("PrscID"), Id(prescription));
    EXPECT_EQ(Runs[0].Param("MunGuid"), "medPrescription");
    EXPECT_EQ(Runs[0].Param("SeedName"), agent.FindPrscMuniment(prescriptions)->SeedName());
}
