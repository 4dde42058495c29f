// The patient's file of a visit and the medical file browser on a firm of the
// test PostgreSQL: the clinic's services as the menu bar (the whole tree for
// a clinic without a group, a service whose group lies outside at the top),
// the side links in their order with the conditional ones absent, the lists
// of the visit's patient, the bill printed only once its journal is locked
// when its kind asks for it, the lock asked first; the browser empty with no
// patient and showing the chosen patient's birthday and age; both pictured
// in both reading directions.

#include "modules/medical/medClassesBills.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/plugin/medDrDesk.h"
#include "modules/medical/plugin/medPntFile.h"
#include "modules/medical/plugin/tests/medPicturesTesting.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include "base/db/kvcPGHeader.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace medtest;

// A report seed that only counts its runs (the printer is not the test's).
class TmedCountingReport : public TSeedItem {
public:
    TmedCountingReport(const std::string& vName, int* vRuns) : TSeedItem(vName), FRuns(vRuns) {}
    std::string ClassName() const override { return "TmedCountingReport"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>&, bool& vResult) override {
        ++*FRuns;
        vResult = true;
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TmedCountingReport>(Name(), FRuns); }

private:
    int* FRuns;
};

// Every statement the client sends to the server while a scope lives,
// counted at libpq's entries (plain, with parameters, prepared; waited for
// or sent).
int gStatementsSent = 0;

template <auto* vEntry, typename TProc> struct TmedCountedEntry;
template <auto* vEntry, typename R, typename... A> struct TmedCountedEntry<vEntry, R (*)(A...)> {
    static inline R (*Original)(A...) = nullptr;
    static R Call(A... vArgs) {
        ++gStatementsSent;
        return Original(vArgs...);
    }
    static void Swap() {
        Original = vEntry->Address();
        if (Original != nullptr) vEntry->Address() = &Call;
    }
    static void Restore() {
        if (Original != nullptr) vEntry->Address() = Original;
    }
};

template <auto* vEntry>
using TmedCounted = TmedCountedEntry<vEntry, typename std::remove_pointer_t<decltype(vEntry)>::TProc>;

class TmedStatementsSent {
    using TExec = TmedCounted<&kvcPGHeader::PQexec>;
    using TExecParams = TmedCounted<&kvcPGHeader::PQexecParams>;
    using TExecPrepared = TmedCounted<&kvcPGHeader::PQexecPrepared>;
    using TSend = TmedCounted<&kvcPGHeader::PQsendQuery>;
    using TSendParams = TmedCounted<&kvcPGHeader::PQsendQueryParams>;
    using TSendPrepared = TmedCounted<&kvcPGHeader::PQsendQueryPrepared>;

public:
    TmedStatementsSent() {
        gStatementsSent = 0;
        TExec::Swap();
        TExecParams::Swap();
        TExecPrepared::Swap();
        TSend::Swap();
        TSendParams::Swap();
        TSendPrepared::Swap();
    }
    ~TmedStatementsSent() {
        TExec::Restore();
        TExecParams::Restore();
        TExecPrepared::Restore();
        TSend::Restore();
        TSendParams::Restore();
        TSendPrepared::Restore();
    }
    TmedStatementsSent(const TmedStatementsSent&) = delete;
    TmedStatementsSent& operator=(const TmedStatementsSent&) = delete;
    int Count() const { return gStatementsSent; }
};

class TmedPntFileTest : public TmedVisitTest {
protected:
    // The services tree: a book of two services, a book inside it with one,
    // the check-up at the top.
    void Services() {
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"SrvClass\") values (200, "
                  "'خدمات الأسنان', true, 150), (203, 'التقويم', true, 150)");
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"SrvPrice\", \"SrvClass\") "
                  "values (201, 'حشوة', 200, 310.5, 150), (202, 'خلع', 200, 150, 150), (204, 'تقويم ثابت', 203, "
                  "5000, 150)");
        Firm->Run("update \"Services\" set \"ElmParent\" = 200 where \"ElmID\" = 203");
        Firm->Run("insert into \"MedServices\" (\"MdsvID\") values (200), (201), (202), (203), (204)");
    }
    // The names of the bar's items, each item's children in brackets.
    static std::string Menu(TTBCustomItem& vItems) {
        std::string text;
        for (Integer i = 0; i < vItems.Count(); ++i) {
            TTBCustomItem* item = vItems.Items(i);
            text += (i == 0 ? "" : " ") + item->Name();
            if (item->Count() > 0) text += "[" + Menu(*item) + "]";
        }
        return text;
    }
    // The side links' captions, in their order.
    static std::vector<std::string> Links(TPntFileForm& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links())
            if (const auto* link = dynamic_cast<const TToolLink*>(control)) captions.push_back(link->Caption());
        return captions;
    }

    vqusertest::TBoxerScope Boxer;
};

TEST_F(TmedPntFileTest, TheFileOfAVisitBillsFromItsMenuShowsItsListsAndPrintsALockedBillOnly) {
    Services();
    TmedAgent& agent = LogIn();
    // A reception kind billing in kind 41, whose kind prints only once locked.
    const Integer receipt = ReceiptKind();
    const Integer reception =
        NewKind<TmedPatientEntryMuniment>("PatientEntry", "استقبال الأسنان", [&](TmedPatientEntryMuniment& vKind) {
            vKind.SetmsrvBills(kEntryBillKind);
            vKind.SetReceiptMuniment(receipt);
        });
    const Int64 entry =
        medClasses::PntLogin(agent, reception, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0).Entry;
    Firm->Run("update \"Patients\" set \"PntBirthday\" = '1990-05-14' where \"PntID\" = 31");
    const std::string journal = Sql("insert into \"Journals\" (\"JurElement\", \"JurDate\") values (31, '2026-12-31') "
                                    "returning \"JurID\"");
    Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilJournal\", \"SbilMuniment\", \"SbilAccount\", "
              "\"SbilAccDealer\", \"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilQnt\", \"SbilPrice\", "
              "\"SbilTotal\") values (7000000001, " +
              journal + ", 41, 31, 21, 11, 201, '2026-12-31', 1, 310.5, 310.5)");
    Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\") values (7000000001, 31)");
    Firm->Run("insert into \"Treatments\" (\"TrtName\", \"TrtAccount\", \"TrtDoctor\", \"TrtClinic\", \"TrtDate\", "
              "\"TrtCloseDate\") values ('تقويم الأسنان', 31, 21, 11, '2026-11-01', null), ('علاج العصب', 31, 21, 11, "
              "'2026-10-01', '2026-10-20')");
    Commit();
    TmedSrvBillsMuniment* bills = agent.FindMedBillMuniment(kEntryBillKind);
    ASSERT_NE(bills, nullptr);
    bills->SetSupportLock(true);
    bills->SetDenyPrintWithoutLock(true);
    bills->SetPrintAfterLock(true);
    int prints = 0;
    TSeedItems& seeds = *Session->Capsules();
    for (Int64 i = seeds.Count() - 1; i >= 0; --i)
        if (seeds.Items(i)->Name() == "repmedServices") seeds.Delete(i);
    seeds.AddNew(rtl::New<TmedCountingReport>("repmedServices", &prints));

    struct TSeen {
        std::string Menu;
        std::vector<std::string> Texts;
        Integer Bills = -1, Courses = -1, InfoHeight = 0;
        bool AppointmentsShown = false;
        std::string Age;
        int PrintsBeforeLock = -1, PrintsAfterLock = -1;
        bool LockAsked = false;
    } seen;
    vqetest::OnDialog<TPntFileForm>([&](TPntFileForm& vForm) {
        seen.Menu = Menu(vForm.Toolbar.Items());
        seen.Texts = Links(vForm);
        seen.Bills = vForm.SrvBillsGrid.RowCount();
        seen.Courses = vForm.TreatmentsGrid.RowCount();
        seen.InfoHeight = vForm.InfoPageControl.Height();
        seen.AppointmentsShown =
            vForm.Page("PntAppointmentsPage") != nullptr && vForm.Page("PntAppointmentsPage")->Visible();
        seen.Age = vForm.StatusBar.Text(1);
        vForm.PrintCurrentBill();
        seen.PrintsBeforeLock = prints;
        vForm.LockCurrentBill();
        seen.LockAsked = !Boxer.Boxer->Messages.empty();
        seen.PrintsAfterLock = prints;
        vForm.PrintCurrentBill();
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(medPntFile::DoPntFile(0, prmClasses::MakeParams())) << "no entry, no file";
    EXPECT_FALSE(medPntFile::DoPntFile(entry, prmClasses::MakeParams())) << "closed without a transfer or log-out";
    // The clinic has no group: the whole tree, groups as submenus, the
    // check-up (a service of no group) at the top.
    EXPECT_EQ(seen.Menu, "_Item100 _Item200[_Item201 _Item202 _Item203[_Item204]]");
    EXPECT_EQ(seen.Bills, 1);
    EXPECT_EQ(seen.Courses, 1) << "open courses only";
    EXPECT_EQ(seen.InfoHeight, 250);
    EXPECT_TRUE(seen.AppointmentsShown) << "the administrator holds the appointments' right";
    EXPECT_FALSE(seen.Age.empty());
    EXPECT_EQ(seen.PrintsBeforeLock, 0) << "the kind denies printing before the lock";
    EXPECT_TRUE(seen.LockAsked);
    EXPECT_EQ(seen.PrintsAfterLock, 1) << "locked and printed after the lock";
    EXPECT_EQ(prints, 2) << "a locked bill prints";
    EXPECT_TRUE(Session->LookupJurIsLocked(std::stoll(journal)));
    const auto has = [&](const char* vText) {
        for (const std::string& text : seen.Texts)
            if (text == prmLangs::_(vText)) return true;
        return false;
    };
    for (const char* link :
         {"واصفات المعالجه", "تسديد الخدمات", "اضافه موعد", "تقرير المعاينه", "تثبيت المعالجه", "طباعه المعالجه",
          "طباعه المعالجات", "اضافه جوله علاجيه", "تعديل جوله علاجيه", "انهاء جوله علاجيه", "تحويل مريض", "خروج مريض"})
        EXPECT_TRUE(has(link)) << link;
    EXPECT_FALSE(has("وصفه طبيه")) << "the kind names no prescription kind: the link is absent";
    std::vector<std::string> order;
    for (const std::string& text : seen.Texts)
        if (text == prmLangs::_("تسديد الخدمات") || text == prmLangs::_("تثبيت المعالجه") ||
            text == prmLangs::_("انهاء جوله علاجيه") || text == prmLangs::_("خروج مريض"))
            order.push_back(text);
    EXPECT_EQ(order, (std::vector<std::string>{prmLangs::_("تسديد الخدمات"), prmLangs::_("تثبيت المعالجه"),
                                               prmLangs::_("انهاء جوله علاجيه"), prmLangs::_("خروج مريض")}))
        << "in the links' order";

    // The browser: nobody chosen, every list empty and the status bar blank;
    // then the patient's file with his birthday written with en dashes.
    EXPECT_EQ(medPntFile::BirthdayText(rtl::EncodeDate(1990, 5, 14)), "1990\u201305\u201314");
    auto* browser = TprmForm::CreateAs<TviewPntFileForm>();
    browser->UpdateParams(prmClasses::MakeParams());
    EXPECT_EQ(browser->Patient(), -100);
    EXPECT_EQ(browser->SrvBillsGrid.RowCount() + browser->TreatmentsGrid.RowCount() + browser->PntLoginsGrid.RowCount(),
              0);
    EXPECT_EQ(browser->StatusBar.Text(0) + browser->StatusBar.Text(1), "");
    browser->PatientsEdit.SetData(kFatima);
    EXPECT_EQ(browser->Patient(), kFatima);
    EXPECT_EQ(browser->TreatmentsGrid.RowCount(), 2) << "every course";
    EXPECT_EQ(browser->PntLoginsGrid.RowCount(), 1);
    EXPECT_EQ(browser->StatusBar.Text(0), "1990\u201305\u201314");
    EXPECT_FALSE(browser->StatusBar.Text(1).empty());
    std::vector<std::string> pages;
    for (Integer i = 0; i < browser->InfoPageControl.Items().Count(); ++i)
        pages.push_back(browser->InfoPageControl.Items().Items(i)->Name());
    EXPECT_EQ(pages, (std::vector<std::string>{"TreatmentsPage", "AttachmentsPage", "PntFileDescriptorsPage",
                                               "PntPrescriptionsPage", "PntAppointmentsPage", "PntLoginsPage",
                                               "PntMedPreviews"}));
    Application()->FreeForm(browser);

    // Both screens pictured in both reading directions, no message key shown.
    medtest::InBothDirections([&](const medtest::TPictureLook& vLook) {
        vqetest::OnDialog<TPntFileForm>([&](TPntFileForm& vForm) {
            vLook(vForm, "patient-file");
            vForm.SetModalResult(mrCancel);
        });
        (void)medPntFile::DoPntFile(entry, prmClasses::MakeParams());
        auto* shown = TprmForm::CreateAs<TviewPntFileForm>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("ID")->SetAsInteger(kFatima);
        shown->UpdateParams(params);
        shown->SetClientSize(1000, 660);
        shown->Show();
        prmdbformtest::Drain();
        vLook(*shown, "medical-file");
        if (shown->UseRightToLeftAlignment())
            EXPECT_GT(shown->PatientsEdit.Left(), shown->HeaderPanel.Width() / 2) << "the patient at the right";
        else
            EXPECT_LT(shown->PatientsEdit.Left(), shown->HeaderPanel.Width() / 2) << "the patient at the left";
        shown->Hide();
        Application()->FreeForm(shown);
        prmdbformtest::Drain();
    });
}

} // namespace

namespace {

// The doctor's desk: a user without a clinic starts on none, the own clinic
// first and the doctor's other clinics after, the queue's links only for a
// clinic with a queue (calling again only with a call template), the next
// patient called and shown on the panels; the clinic's services captioned
// with the state chosen, empty brackets for every state.
TEST_F(TmedPntFileTest, TheDesksFollowTheUsersClinicAndItsQueue) {
    TmedAgent& agent = LogIn();
    const Integer kind = PlainEntryKind();
    (void)medClasses::PntLogin(agent, kind, kFatima, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0);
    (void)medClasses::PntLogin(agent, kind, kKhalid, kDentist, kInternalClinic, 0, Afternoon(), "", "", 0);
    Commit();
    const auto links = [](TprmExForm& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links())
            if (const auto* link = dynamic_cast<const TToolLink*>(control)) captions.push_back(link->Caption());
        return captions;
    };
    {
        auto* desk = TprmForm::CreateAs<TDrPatientsForm>();
        desk->UpdateParams(prmClasses::MakeParams());
        EXPECT_EQ(desk->Clinic(), 0) << "the administrator has no clinic";
        EXPECT_EQ(desk->_ClinicLbl.Caption(), "");
        for (const std::string& caption : links(*desk))
            EXPECT_NE(caption, prmLangs::_("المريض التالي"));
        Application()->FreeForm(desk);
    }
    // The administrator is the dentist of the dental clinic, which calls its queue.
    Firm->Run("insert into \"QueItems\" (\"QtmID\", \"QtmName\", \"QtmFromCode\", \"QtmToCode\") values (5, 'عيادة "
              "الأسنان', 'A001', 'A999')");
    Firm->Run("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values (3, 'نداء', 'المريض "
              "%Patient% رقم %Number%')");
    Firm->Run("update \"UsrMedOptions\" set \"UmoDoctor\" = 21, \"UmoClinic\" = 11");
    prmEngines::Core()->Sessions()->Clear();
    TmedAgent& doctor = LogIn();
    ASSERT_EQ(doctor.Clinic(), kDentalClinic);
    Firm->Run("update \"Clinics\" set \"ClncQueItem\" = 5, \"ClncHTMLTemplate\" = 3 where \"ClncID\" = 11");
    (void)medClasses::PntLogin(doctor, kind, kAbdulrahman, kDentist, kDentalClinic, 0, Afternoon(), "", "", 0);
    (void)medClasses::WriteMedService(doctor, kEntryBillKind, 0, kAbdulrahman, kEntryCheckup, "");
    Commit();
    auto* desk = TprmForm::CreateAs<TDrPatientsForm>();
    desk->UpdateParams(prmClasses::MakeParams());
    EXPECT_EQ(desk->Clinic(), kDentalClinic);
    EXPECT_EQ(desk->_ClinicLbl.Caption(), "عيادة الأسنان") << "the clinic's name, as it is";
    EXPECT_EQ(desk->PatientEntryGrid.RowCount(), 2) << "the dentist's patients in his own clinic, not the other's";
    const std::vector<std::string> shown = links(*desk);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "عيادة الأسنان") << "the own clinic first";
    EXPECT_EQ(shown[1], "عيادة الباطنية") << "then the doctor's other clinic";
    const auto has = [&](const char* vCaption) {
        const std::vector<std::string> now = links(*desk);
        return std::find(now.begin(), now.end(), prmLangs::_(vCaption)) != now.end();
    };
    EXPECT_TRUE(has("المريض التالي"));
    EXPECT_TRUE(has("اعاده نداء"));
    desk->NextPatient();
    EXPECT_EQ(desk->StatusBar.Text(1), "A001") << "the called number";
    EXPECT_EQ(Sql("select count(*) from \"CallData\""), "1");
    // Every ten seconds the waiting times are repainted, and nothing is read.
    EXPECT_EQ(desk->Timer.Interval(), 10000u);
    desk->Show();
    prmdbformtest::Drain();
    {
        const TmedStatementsSent sent;
        ASSERT_TRUE(desk->Timer.OnTimer);
        desk->Timer.OnTimer();
        prmdbformtest::Drain();
        EXPECT_EQ(sent.Count(), 0) << "the timer reads nothing from the database";
        desk->Reload();
        EXPECT_GT(sent.Count(), 0) << "a reload is counted: the count sees the grid's statements";
    }
    desk->Hide();
    desk->SetClinic(kInternalClinic);
    EXPECT_FALSE(has("المريض التالي")) << "a clinic without a queue";
    Application()->FreeForm(desk);

    Firm->Run("insert into \"MedStates\" (\"MdstID\", \"MdstName\") values (1, 'مفتوحة')");
    Commit();
    auto* services = TprmForm::CreateAs<TClncServicesForm>();
    services->UpdateParams(prmClasses::MakeParams());
    EXPECT_EQ(services->SrvBillsGrid.Caption(), prmLangs::_("medicals->msgTreatments") + " []");
    services->SetSrvState(1);
    EXPECT_EQ(services->SrvBillsGrid.Caption(), prmLangs::_("medicals->msgTreatments") + " [مفتوحة]");
    Application()->FreeForm(services);

    // Both screens pictured in both reading directions, no message key shown:
    // the dentist's patients, the clinic's bills of every state.
    medtest::InBothDirections([&](const medtest::TPictureLook& vLook) {
        for (auto* form : std::initializer_list<TmedForm*>{TprmForm::CreateAs<TDrPatientsForm>(),
                                                           TprmForm::CreateAs<TClncServicesForm>()}) {
            form->UpdateParams(prmClasses::MakeParams());
            form->SetClientSize(900, 560);
            form->Show();
            prmdbformtest::Drain();
            vLook(*form, dynamic_cast<TDrPatientsForm*>(form) != nullptr ? "doctors-patients" : "clinic-services");
            form->Hide();
            Application()->FreeForm(form);
            prmdbformtest::Drain();
        }
    });
}

} // namespace
