// The medical screens' look-ups, boxes, data-aware dental chart and filter,
// on a firm of the test PostgreSQL in a logged-in session: what each
// look-up's drop-down offers, the charts box's items, the treatments the
// chart reads for a patient (none for patient 0), the patients' descriptor
// filter, and the forms' translation sections and clinics list.

#include "modules/medical/medCharts.h"
#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medDBForms.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace medtest;

class TmedDBCtrlsTest : public TmedVisitTest {};

// The sorted keys of the edit's drop-down page on the session.
std::vector<Int64> Offered(TprmLookupEdit& vEdit, const std::string& vKey) {
    // The edit builds the statement from its present settings, so a test sets the clinic, patient
    // or leach before calling Offered. The statement runs in the session's transaction, which
    // means LogIn must have come first.
    const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL("", 0, 100);
    std::vector<Int64> keys = vqetest::Keys(*vqeSession()->GetTransaction(), statement, vKey);
    // Sorting makes the result independent of the drop-down's own order. Expected lists must
    // therefore be written in rising key order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// For checks on single keys where the test does not fix the whole list.
bool Holds(const std::vector<Int64>& vKeys, Int64 vKey) {
    return std::find(vKeys.begin(), vKeys.end(), vKey) != vKeys.end();
}

// Builds the parameters TmedDBDenture reloads from. Patient 0 is a valid value and stands for no
// patient.
std::shared_ptr<IMiscParams> PatientParams(Integer vPatient) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Patient", TValue::From(vPatient));
    return params;
}

// Registered in the middle of the charts box test to show that a box built afterwards picks it up;
// it is listed as "TestChart".
class TTestChart : public TmedCustomChart {
public:
    std::string ClassName() const override { return "TTestChart"; }
};

} // namespace

TEST_F(TmedDBCtrlsTest, TheDoctorsOfAClinicAreItsDoctorGroupsMembersOrEveryDoctor) {
    TmedAgent& agent = LogIn();
    (void)agent;
    // Only account 23 gets a Doctors row. Account 24 becomes a book and 25 stays a plain account,
    // so neither may appear among the doctors themselves.
    Firm->Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (23, 'د. ريم القحطاني'), "
              "(24, 'الأطباء'), (25, 'محاسب')");
    Firm->Run("update \"Accounts\" set \"ElmIsBook\" = true where \"ElmID\" = 24");
    Firm->Run("insert into \"Doctors\" (\"DrID\") values (23)");
    // The group lists its members in EmgItems, and the clinic points to it through ClncDrGroup.
    // Clinic 11 thus offers 21 and 23 but not 22, which is a doctor outside the group.
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (51, "
              "'أطباء الأسنان', 'viewDoctors', '{21,23}')");
    Firm->Run("update \"Clinics\" set \"ClncDrGroup\" = 51 where \"ClncID\" = 11");
    struct TCase {
        const char* Trace;
        Integer Clinic;
        std::vector<Int64> Doctors;
    };
    // Apart from the clinic with a group, every case falls back to the full list, even clinic 99,
    // which has no row: an unknown clinic does not empty the drop-down.
    const TCase cases[] = {
        {"no clinic: every doctor", 0, {21, 22, 23}},
        {"a clinic with a doctor group: its members", kDentalClinic, {21, 23}},
        {"a clinic without doctor group: every doctor", kInternalClinic, {21, 22, 23}},
        {"a clinic not on file: every doctor", 99, {21, 22, 23}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        TmedDoctorsEdit doctors;
        doctors.SetClinic(c.Clinic);
        // Leaves the books out. Without this call, as in the look-up of all below, book 24 is
        // offered too and the exact lists would not match.
        doctors.SetLeach(lchChilds);
        EXPECT_EQ(Offered(doctors, "ElmID"), c.Doctors);
    }
    TmedDoctorsEdit all;
    // Checked by single keys, since this list also holds the books above the doctors.
    const std::vector<Int64> books = Offered(all, "ElmID");
    EXPECT_TRUE(Holds(books, 24)) << "the books above the doctors, for a look-up of all";
    EXPECT_FALSE(Holds(books, 25)) << "an account that is no doctor";
}

TEST_F(TmedDBCtrlsTest, PatientsArePresentOrNotAsTheEditAsks) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    // The log-in is written in a transaction of its own and committed before any edit reads who is
    // present.
    Transaction().Start();
    (void)medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0);
    Commit();
    struct TCase {
        const char* Trace;
        // Held by the base edit's type, so the In and Out edits run through the same steps as the
        // plain one.
        std::unique_ptr<TmedPatientsEdit> Edit;
        TPntLeach Leach;
        std::vector<Int64> Patients;
    };
    TCase cases[] = {
        {"every patient, no other account", std::make_unique<TmedPatientsEdit>(), plcAll, {kFatima, kKhalid, kAbdulrahman}},
        {"the present one", std::make_unique<TmedPatientsEdit>(), plcLogged, {kFatima}},
        {"never a present one", std::make_unique<TmedPatientsEdit>(), plcLoggedOut, {kKhalid, kAbdulrahman}},
        {"present now", std::make_unique<TmedPatientsInEdit>(), plcAll, {kFatima}},
        {"not present", std::make_unique<TmedPatientsOutEdit>(), plcAll, {kKhalid, kAbdulrahman}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        // The last two cases pass plcAll and still offer only present or only absent patients: the
        // In and Out edits apply their own limit whatever leach is set.
        c.Edit->SetPntLeach(c.Leach);
        c.Edit->SetLeach(lchChilds);
        EXPECT_EQ(Offered(*c.Edit, "ElmID"), c.Patients);
    }
    // The log-out names the same kind, patient, doctor and clinic as the log-in, with a later
    // time. Being present depends on the visit still being open, so patient 31 returns to the list
    // of those not present.
    Transaction().Start();
    (void)medClasses::PntLogout(agent, kind, kFatima, kDentist, kDentalClinic, NextEvening(), "", "");
    Commit();
    // A new edit with no patient leach set: the Out edit needs only lchChilds to give its list.
    TmedPatientsOutEdit out;
    out.SetLeach(lchChilds);
    EXPECT_EQ(Offered(out, "ElmID"), (std::vector<Int64>{kFatima, kKhalid, kAbdulrahman})) << "after her log-out";
}

TEST_F(TmedDBCtrlsTest, TreatmentsAreOfOnePatientOrEveryPatientOpenOrClosed) {
    LogIn();
    // The database assigns the treatment ids, so each insert returns its own for use in the
    // expected lists. A treatment counts as closed when it has a TrtCloseDate.
    const std::string open31 = Sql("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDate\") values "
                                   "('تقويم', 31, '2026-11-01') returning \"TrtID\"");
    const std::string closed31 = Sql("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDate\", "
                                     "\"TrtCloseDate\") values ('علاج عصب', 31, '2026-10-01', '2026-10-20') "
                                     "returning \"TrtID\"");
    const std::string open32 = Sql("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDate\") values "
                                   "('متابعة سكري', 32, '2026-12-01') returning \"TrtID\"");
    // The lists below are written as a, b, c32 and compared with sorted keys, so they count on ids
    // that rise in the order of the inserts.
    const Int64 a = std::stoll(open31), b = std::stoll(closed31), c32 = std::stoll(open32);
    struct TCase {
        Integer Patient;
        TTrtLeach Leach;
        std::vector<Int64> Treatments;
    };
    // Patient 0 means every patient here, unlike in the dental chart, where it means none. The
    // last case is empty because patient 32 has only an open treatment.
    const TCase cases[] = {
        {0, tlcOpen, {a, c32}}, {0, tlcAll, {a, b, c32}}, {0, tlcClosed, {b}},
        {kFatima, tlcOpen, {a}}, {kFatima, tlcAll, {a, b}}, {kKhalid, tlcClosed, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Patient) + " leach " + std::to_string(c.Leach));
        TmedTreatmentsEdit treatments;
        treatments.SetPatient(c.Patient);
        treatments.SetTrtLeach(c.Leach);
        EXPECT_EQ(Offered(treatments, "TrtID"), c.Treatments);
    }
}

TEST_F(TmedDBCtrlsTest, TheKindsTemplatesAndGroupsLookUpsKeepTheirOwn) {
    LogIn();
    // Each insert mixes rows that one look-up must keep with rows it must drop. Here MunGuid
    // decides: 42 is for the payments, 43 for the prescriptions, and 44 belongs to none of the
    // three look-ups.
    Firm->Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (42, 'تسديد خدمات طبية', "
              "'MsrvPay'), (43, 'وصفة طبية', 'medPrescription'), (44, 'فاتورة مبيعات', 'SaleBill')");
    // HtplClass decides: 151 is offered for clinic calls, 155 for entry messages, and 15 by
    // neither, although both numbers begin with it. "overriding system value" lets the test choose
    // ids for an identity column.
    Firm->Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\", \"HtplClass\") overriding system "
              "value values (61, 'نداء العيادة', 'المريض %Patient%', 151), (62, 'ترحيب', 'أهلا %Patient%', 155), "
              "(63, 'تذكير موعد', 'موعدك', 15)");
    // EmgTable parts the groups: the one over viewMedServices goes to the services look-up, the
    // one over viewDoctors to the doctor groups look-up.
    Firm->Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (71, "
              "'خدمات الأسنان', 'viewMedServices', '{100}'), (72, 'أطباء', 'viewDoctors', '{21}')");
    // DcgGuid parts these: only the group marked Medicals is offered.
    Firm->Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (81, 'بيانات "
              "الزيارة', 'Medicals', '{}'), (82, 'بيانات الطلبية', 'Orders', '{}')");
    Firm->Run("insert into \"MdsvClasses\" (\"MvcID\", \"MvcName\") values (5, 'تيجان')");
    Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (601, 'الضرس 36')");
    TmsrvBillsMunimentsEdit bills;
    EXPECT_EQ(Offered(bills, "MunID"), std::vector<Int64>{kEntryBillKind});
    TmsrvPayBillsMunimentsEdit pays;
    EXPECT_EQ(Offered(pays, "MunID"), std::vector<Int64>{42});
    TPrescriptionsMunimentsEdit prescriptions;
    EXPECT_EQ(Offered(prescriptions, "MunID"), std::vector<Int64>{43});
    TmedClinicTEXTTemplatesEdit calls;
    EXPECT_EQ(Offered(calls, "HtplID"), std::vector<Int64>{61});
    TmedEntryTEXTTemplatesEdit sms;
    EXPECT_EQ(Offered(sms, "HtplID"), std::vector<Int64>{62});
    TmedSrvGroupsEdit srvGroups;
    EXPECT_EQ(Offered(srvGroups, "EmgID"), std::vector<Int64>{71});
    TmedDrGroupsEdit drGroups;
    EXPECT_EQ(Offered(drGroups, "EmgID"), std::vector<Int64>{72});
    TmedDscGroupsEdit dscGroups;
    EXPECT_EQ(Offered(dscGroups, "DcgID"), std::vector<Int64>{81});
    TmdsvClassesEdit classes;
    EXPECT_EQ(Offered(classes, "MvcID"), std::vector<Int64>{5});
    TmedOrgansEdit organs;
    EXPECT_EQ(Offered(organs, "ElmID"), std::vector<Int64>{601});
    TmedClinicsEdit clinics;
    EXPECT_EQ(Offered(clinics, "ElmID"), (std::vector<Int64>{kDentalClinic, kInternalClinic}));
    TmedServicesEdit services;
    EXPECT_EQ(Offered(services, "ElmID"), std::vector<Int64>{kEntryCheckup});
    // Both rows are materials, but only 701 also has a Medicines row under the same id, and that
    // makes it a medicine.
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (701, 'أموكسيسيلين 500'), (702, 'ورق A4')");
    Firm->Run("insert into \"Medicines\" (\"MedcID\", \"MedcUsing\") values (701, 'كبسولة كل ٨ ساعات')");
    TmedMedicinesEdit medicines;
    EXPECT_EQ(Offered(medicines, "ElmID"), std::vector<Int64>{701});

    const std::unique_ptr<TmedServicesMunListBox> box = rtl::New<TmedServicesMunListBox>();
    box->LoadItems();
    std::vector<Int64> kinds;
    // The Tag carries the id of the item's kind. Items with no positive Tag are passed over, so
    // the check covers the kinds alone.
    for (Integer i = 0; i < box->Count(); ++i)
        if (box->Items()->Items(i)->Tag() > 0) kinds.push_back(box->Items()->Items(i)->Tag());
    EXPECT_EQ(kinds, std::vector<Int64>{kEntryBillKind});
}

TEST_F(TmedDBCtrlsTest, TheChartsBoxStartsWithNoChartThenTheRegisteredOnes) {
    tkForms::EnsureApplication();
    // The registry is shared by the whole process and other tests may already have added charts,
    // so the counts are taken relative to this one.
    const Integer before = medClasses::medCharts().Count();
    {
        const std::unique_ptr<TmedChartsBox> box = std::make_unique<TmedChartsBox>();
        box->CreateRuntimeItems();
        ASSERT_EQ(box->Items()->Count(), before + 1);
        EXPECT_EQ(box->Items()->Items(0)->Text(), "");
        EXPECT_EQ(box->Items()->Items(0)->Name(), "");
    }
    // Registered after the first box has gone; a second box is built to see it. The empty item
    // takes index 0, so the newest chart sits at before + 1: with 2 charts before, the box has 4
    // items and the new one is at index 3.
    medClasses::RegisterChart<TTestChart>();
    const std::unique_ptr<TmedChartsBox> box = std::make_unique<TmedChartsBox>();
    box->CreateRuntimeItems();
    ASSERT_EQ(box->Items()->Count(), before + 2);
    const TprmListItem* last = box->Items()->Items(before + 1);
    EXPECT_EQ(last->Name(), "TestChart");
    EXPECT_EQ(last->Text(), medClasses::medCharts().Find("testchart")->Caption());
}

// Patient 31 has two bills on the primary tooth 36 (position 4), one on an
// organ mapped past the teeth, one of a service whose class maps to no
// chart class; patient 32 one crown on tooth 3.
TEST_F(TmedDBCtrlsTest, TheDentalChartShowsThePatientsBilledTreatmentsOnly) {
    LogIn();
    Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (636, 'الضرس اللبني 36'), (665, 'الفك'), "
              "(603, 'الضرس 3')");
    // MvcID is the service class that the dntClass rows of the next insert refer to.
    Firm->Run("insert into \"MdsvClasses\" (\"MvcID\", \"MvcName\") values (1, 'تيجان'), (2, 'حشوات'), (3, 'تنظيف')");
    // MmsName says what a row maps: under Tooth, MmsID is the tooth and MmsMapID its organ; under
    // dntClass, MmsID is the chart's class and MmsMapID the service class. Service 101 has class
    // 1, mapped from 0, and is drawn as dtcCrown; service 102 has class 2, mapped from 5, and is
    // drawn as dtcInlay. Class 3 maps from 12, which gives no treatment.
    Firm->Run("insert into \"MedicalMaps\" (\"MmsName\", \"MmsID\", \"MmsMapID\") values ('Tooth', 36, 636), "
              "('Tooth', 65, 665), ('Tooth', 3, 603), ('dntClass', 0, 1), ('dntClass', 5, 2), ('dntClass', 12, 3)");
    Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\") values (101, 'تاج زيركون'), (102, 'حشوة تجميلية'), "
              "(103, 'تنظيف جير')");
    // An MdsvColor of 0 means that no colour was chosen and must reach the chart as clNone, not as
    // black.
    Firm->Run("insert into \"MedServices\" (\"MdsvID\", \"MdsvClass\", \"MdsvColor\") values (101, 1, 49152), "
              "(102, 2, 0), (103, 3, 255)");
    // The ids are past 32 bits on purpose of the check below: cut to 32 bits, 7000000002 would
    // become 2705032706.
    Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilAccount\", \"SbilService\", \"SbilDate\", \"SbilQnt\", "
              "\"SbilPrice\", \"SbilTotal\") values (7000000001, 31, 101, '2026-12-31', 1, 900, 900), "
              "(7000000002, 31, 102, '2026-12-31', 1, 350, 350), (7000000003, 31, 101, '2026-12-31', 1, 900, 900), "
              "(7000000004, 31, 103, '2026-12-31', 1, 150, 150), (7000000005, 32, 101, '2026-12-31', 1, 900, 900)");
    // A MedBills row shares its id with the SrvBills row and adds the organ. Of patient 31's four
    // bills, the first two reach tooth 36; the third fails on its organ and the fourth on its
    // service class.
    Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\", \"MdblOrgan\") values (7000000001, 31, 636), "
              "(7000000002, 31, 636), (7000000003, 31, 665), (7000000004, 31, 636), (7000000005, 32, 603)");
    tkForms::EnsureApplication();
    const std::unique_ptr<TmedDBDenture> chart = rtl::New<TmedDBDenture>();
    Integer notices = 0;
    // Set before the first Reload, so the count includes each notice it raises. Two treatments are
    // added, yet one notice is expected.
    chart->OnToothChanged = [&](TCustomDentures*, TToothIndex, TTooth&) { ++notices; };
    chart->Reload(PatientParams(kFatima));
    EXPECT_EQ(notices, 1) << "one notice for the whole reload";
    const TTreatments& fourth = chart->Teeth().Items(4).Treatments();
    ASSERT_EQ(fourth.Count(), 2) << "the two bills on tooth 36; the unmapped class skipped";
    // The treatments keep the order of their bills: the crown of bill 7000000001, then the inlay
    // of 7000000002.
    EXPECT_EQ(fourth.Items(0)->TrtClass(), dtcCrown);
    EXPECT_EQ(fourth.Items(0)->Name(), "تاج زيركون");
    EXPECT_EQ(fourth.Items(0)->Color(), 49152);
    EXPECT_EQ(fourth.Items(1)->TrtClass(), dtcInlay);
    EXPECT_EQ(fourth.Items(1)->Color(), clNone) << "no colour chosen";
    EXPECT_EQ(fourth.Items(1)->ID(), 7000000002LL) << "the bill id whole, past 32 bits";
    Integer total = 0;
    // Teeth are numbered from 1 up to and including TTeeth::Count. Summing them all shows that the
    // rejected bills did not land on some other tooth.
    for (TToothIndex i = 1; i <= TTeeth::Count; ++i)
        total += chart->Teeth().Items(i).Treatments().Count();
    EXPECT_EQ(total, 2) << "nothing for the organ mapped past the teeth, nothing of another patient";

    // The same chart is loaded again, so this also checks that Reload empties the teeth before it
    // fills them.
    chart->Reload(PatientParams(kKhalid));
    EXPECT_EQ(chart->Teeth().Items(4).Treatments().Count(), 0) << "the last patient's treatments go";
    EXPECT_EQ(chart->Teeth().Items(3).Treatments().Count(), 1);

    chart->Reload(PatientParams(0));
    // The loop below adds to total, so the 2 of the first patient has to be cleared first.
    total = 0;
    for (TToothIndex i = 1; i <= TTeeth::Count; ++i)
        total += chart->Teeth().Items(i).Treatments().Count();
    EXPECT_EQ(total, 0) << "no patient: nobody's treatments";
}

TEST_F(TmedDBCtrlsTest, ThePatientsDescriptorFilterIsRegisteredOnceAndOffersPatientsDescriptors) {
    Integer count = 0;
    const TSQLFilterClasses& filters = prmSQL::SQLFilterClasses();
    // The entry is found by its id, and the filter is then created by class name; the entry's
    // ClassName ties the two together.
    const TSQLFilterClasses::TEntry* entry = filters.Find(medDBCtrls::PntDscFilterID);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ClassName, "TmedAccDscFilter");
    const std::unique_ptr<TCustomSQLFilter> filter = filters.CreateFilter("TmedAccDscFilter");
    for (const char* name : {"TmedAccDscFilter"}) count += filters.Find(std::string_view(name)) != nullptr ? 1 : 0;
    EXPECT_EQ(count, 1);
    // EnumDscGuids is reached through the descriptor filter class. The filter still owns the
    // object, so dsc must not outlive it.
    auto* dsc = dynamic_cast<TvqeCustomDscFilter*>(filter.get());
    ASSERT_NE(dsc, nullptr);
    const std::vector<std::string> guids = dsc->EnumDscGuids();
    // This has to stop the test, because back and front are undefined on an empty vector.
    ASSERT_FALSE(guids.empty());
    EXPECT_EQ(guids.back(), "Patients");
    EXPECT_EQ(guids.front(), "Accounts") << "the accounts' descriptors first";
    // The created object must report the number it is registered under.
    EXPECT_EQ(dsc->FilterID(), 72);
}

TEST_F(TmedDBCtrlsTest, TheFormsTranslateUnderTheirSectionsAndKeepTheClinicsTheyRead) {
    // This small descendant, like the two after it, makes the form's section name readable through
    // Source.
    struct TForm : TmedForm {
        std::string Source() { return SupportLangSource(); }
    };
    struct TDBForm : TmedDBForm {
        std::string Source() { return SupportLangSource(); }
    };
    struct TMunForm : TmedMunimentForm {
        std::string Source() { return SupportLangSource(); }
    };
    LogIn();
    const std::unique_ptr<TForm> form = std::make_unique<TForm>();
    EXPECT_EQ(form->Source(), "Medicals");
    EXPECT_EQ(std::make_unique<TDBForm>()->Source(), "Medicals");
    // The comparison respects case: the muniment form answers in small letters, the other two with
    // a capital.
    EXPECT_EQ(std::make_unique<TMunForm>()->Source(), "medicals");
    // The first call reads the clinics from the firm. The reference is kept to show later that the
    // form still hands out the same list.
    TmedClinics& clinics = form->Clinics();
    ASSERT_EQ(clinics.Count(), 2);
    EXPECT_EQ(clinics.FindName(kDentalClinic), "عيادة الأسنان");
    // Clinic 13 is on file from here on, with a row in both tables like the other clinics. The
    // form's list still holds 2, so it is not read again for as long as the form lives in this
    // test.
    Firm->Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (13, 'عيادة العيون')");
    Firm->Run("insert into \"Clinics\" (\"ClncID\") values (13)");
    EXPECT_EQ(&form->Clinics(), &clinics);
    EXPECT_EQ(form->Clinics().Count(), 2) << "the list it read first";
}
