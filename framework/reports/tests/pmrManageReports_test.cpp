/*
 * Drives the report dialog through SelectReport and ManageReports without a user, then checks the
 * name returned, the designs stored and the look of the form. A profiler made for the test writes
 * what the dialog asks into the fixture's store, while a message boxer answers questions from
 * preset fields. A modal dialog blocks its caller, so a test hands its clicks to DriveDialogs,
 * whose hook queues them before it opens the form. Hook, boxer and store pointer outlive a single
 * test object, so SetUp and TearDown must set and clear them.
 */
#include "framework/reports/pmrManageReports.h"

#include "framework/reports/tests/pmrTestReport.h"

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

// The designs a report kind has, and what the dialog asked of them.
struct TStore {
    // Entries are full, such as reports/Sales.vql; the dialog shows the bare name Sales for it.
    std::vector<std::string> Entries;
    // One line per call, in order. Tests compare the whole vector, so an extra call fails as well
    // as a lacking one.
    std::vector<std::string> Calls;
};
// The report hands out a profiler class, not an instance, so a test has no object to pass its
// store to; the profiler reaches it through this pointer.
TStore* Store = nullptr;

class TTestProfiler : public TkvrProfiler {
public:
    using TkvrProfiler::TkvrProfiler;
    std::string ClassName() const override { return "TTestProfiler"; }
    void NewReport(const std::string& Name) override { Store->Calls.push_back("new " + Name); }
    // Name comes as the listed entry and NewName bare. Copying reports/Sales.vql to Sales1 adds
    // reports/Sales1.vql, which the next enumeration then lists.
    void CopyReport(const std::string& Name, const std::string& NewName) override {
        Store->Calls.push_back("copy " + Name + " > " + NewName);
        Store->Entries.push_back("reports/" + NewName + ".vql");
    }
    void DeleteReport(const std::string& Name) override {
        Store->Calls.push_back("delete " + Name);
        // The whole string must match: a bare Sales would leave reports/Sales.vql in the store.
        std::erase(Store->Entries, Name);
    }
    void SaveReport() override { Store->Calls.push_back("save"); }

protected:
    void DoEnumReports(TStrings& List) override {
        for (const std::string& entry : Store->Entries)
            List.Add(entry);
    }
};

class TManagedReport : public TTestReport {
public:
    using TTestReport::TTestReport;

protected:
    TkvrProfilerClass DoGetProfilerClass() const override { return kvrClasses::ProfilerClassOf<TTestProfiler>(); }
};

// Answers the input box with the proposal (or Typed) and confirmations with Answer.
class TAnsweringBoxer : public IMsgBoxer {
public:
    // What the input box held when it opened, before Typed replaces it.
    std::vector<std::string> Proposed;
    std::vector<std::string> Asked;
    // Empty means the proposal is accepted, so an emptied input can't be played through this
    // field.
    std::string Typed;
    Integer InputAnswer = mrOk;
    // Read at the moment of each question, so a driver can change it between two clicks in one
    // dialog.
    Integer Answer = mrYes;

    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Asked.push_back(Msg);
        return Answer;
    }
    Integer InputMsg(std::string& Result, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Asked.push_back(Msg);
        Proposed.push_back(Result);
        if (!Typed.empty()) Result = Typed;
        return InputAnswer;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
};

class pmrManageReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        Store = &FStore;
        FBoxer = std::make_shared<TAnsweringBoxer>();
        // The boxer is shared: the fixture keeps its own reference to read Proposed and to change
        // the answers later.
        prmClasses::MsgBox()->SetMsgBoxer(FBoxer);
        FReport = rtl::New<TManagedReport>(nullptr);
        FReport->Prepare();
    }
    void TearDown() override {
        // The hook captures this fixture and must not outlast it.
        pmrManageReports::ShowDialogHook() = nullptr;
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        FReport.reset();
        // Handles messages still pending while Store is set, so that none of them runs in a later
        // test or meets a null store.
        Application()->ProcessMessages();
        Store = nullptr;
    }
    // Each shown dialog runs Drive inside its modal loop.
    void DriveDialogs(std::function<void(TpmrManageReportsForm*)> Drive) {
        // Drive is captured by copy because DriveDialogs returns before a dialog opens. The call
        // is queued first, since ShowModal returns only after the form is closed; Drive therefore
        // has to close it, or the test hangs.
        pmrManageReports::ShowDialogHook() = [this, Drive](TpmrManageReportsForm* Form) {
            ++FShown;
            TThread::Queue([Form, Drive] { Drive(Form); });
            return Form->ShowModal();
        };
    }
    TStore FStore;
    std::shared_ptr<TAnsweringBoxer> FBoxer;
    std::unique_ptr<TManagedReport> FReport;
    Integer FShown = 0;
};

// The dialog as an English screen shows it: mirrored, English captions.
void ToLeftToRight(TpmrManageReportsForm& Form) {
    Form.SetBiDiMode(bdLeftToRight);
    Form.SetCaption("Choose a report");
    const std::pair<TButton*, const char*> buttons[] = {{&Form.NewBtn, "New"},
                                                        {&Form.CopyBtn, "Copy"},
                                                        {&Form.DeleteBtn, "Delete"},
                                                        {&Form.OKBtn, "OK"},
                                                        {&Form.CancelBtn, "Cancel"}};
    for (const auto& [button, caption] : buttons) {
        button->SetBiDiMode(bdLeftToRight);
        button->SetCaption(caption);
        // Mirrors the button: the gap on its right becomes its new left. In a client width of 400,
        // a button 100 wide at 295 moves to 400 - 295 - 100 = 5.
        button->SetBounds(Form.ClientWidth() - button->Left() - button->Width(), button->Top(), button->Width(),
                          button->Height());
    }
    Form.ReportsList.SetBiDiMode(bdLeftToRight);
    Form.ReportsList.SetCaption("Reports");
    TControl& list = Form.ReportsList;
    list.SetBounds(Form.ClientWidth() - list.Left() - list.Width(), list.Top(), list.Width(), list.Height());
}

} // namespace

TEST_F(pmrManageReportsTest, OneDesignIsTakenWithoutADialog) {
    FStore.Entries = {"reports/Sales.vql"};
    // Set up before the first call too: had that call opened a dialog, the cancel would make it
    // return false and raise FShown.
    DriveDialogs([](TpmrManageReportsForm* Form) { Form->SetModalResult(mrCancel); });
    std::string name;
    EXPECT_TRUE(pmrManageReports::SelectReport(FReport.get(), name, false));
    EXPECT_EQ(name, "reports/Sales.vql");
    EXPECT_EQ(FShown, 0);
    // Asked to, the dialog shows even for one; a cancel empties the name.
    EXPECT_FALSE(pmrManageReports::SelectReport(FReport.get(), name, true));
    EXPECT_EQ(name, "");
    EXPECT_EQ(FShown, 1);
}

TEST_F(pmrManageReportsTest, NoDesignManagesAtOnceAndSelectsNothing) {
    // Starts filled, so a call that leaves the name untouched is noticed. With no designs both
    // calls empty it, but managing returns true and selecting false.
    std::string name = "Old";
    EXPECT_TRUE(pmrManageReports::ManageReports(FReport.get(), name));
    EXPECT_EQ(name, "");
    name = "Old";
    EXPECT_FALSE(pmrManageReports::SelectReport(FReport.get(), name, false));
    EXPECT_EQ(name, "");
    EXPECT_EQ(FShown, 0);
}

TEST_F(pmrManageReportsTest, TheChoiceIsTheListedEntryWhenViewingAndThePureNameWhenManaging) {
    FStore.Entries = {"reports/Sales.vql", "reports/تقرير المبيعات.vql"};
    std::vector<bool> buttonsShown;
    DriveDialogs([&](TpmrManageReportsForm* Form) {
        buttonsShown.push_back(Form->NewBtn.Visible());
        EXPECT_EQ(Form->ReportsList.Count(), 2);
        // The full name passed in selects the second item, not the first, and the list shows it
        // without folder and extension.
        EXPECT_EQ(Form->ReportsList.SelectedText(), "تقرير المبيعات");
        Form->OKBtn.Click();
    });
    std::string name = "reports/تقرير المبيعات.vql";
    EXPECT_TRUE(pmrManageReports::SelectReport(FReport.get(), name, false));
    EXPECT_EQ(name, "reports/تقرير المبيعات.vql");
    EXPECT_TRUE(pmrManageReports::ManageReports(FReport.get(), name));
    EXPECT_EQ(name, "تقرير المبيعات");
    EXPECT_EQ(buttonsShown, (std::vector<bool>{false, true}));
}

TEST_F(pmrManageReportsTest, CopyProposesTheNextFreeNumber) {
    FStore.Entries = {"reports/Sales.vql", "reports/Annual.vql"};
    std::vector<std::string> names;
    DriveDialogs([&](TpmrManageReportsForm* Form) {
        Form->SelectName("reports/Sales.vql");
        Form->CopyBtn.Click();
        // Selects Sales again so that the second copy starts from it, whatever the first copy left
        // selected.
        Form->SelectName("reports/Sales.vql");
        // Calls the menu's handler directly; it has to act as the button does and go on to Sales2.
        Form->MnuCopyClick();
        for (Integer i = 0; i < Form->ReportsList.Count(); ++i)
            names.push_back(Form->ReportsList.Items()->Items(i)->Text());
        Form->SetModalResult(mrCancel);
    });
    std::string name;
    // A cancel takes back the choice, not the copies: both are already in the store.
    EXPECT_FALSE(pmrManageReports::ManageReports(FReport.get(), name));
    EXPECT_EQ(FBoxer->Proposed, (std::vector<std::string>{"Sales1", "Sales2"}));
    EXPECT_EQ(FStore.Calls,
              (std::vector<std::string>{"copy reports/Sales.vql > Sales1", "copy reports/Sales.vql > Sales2"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Sales", "Annual", "Sales1", "Sales2"}));
}

TEST_F(pmrManageReportsTest, ANewNameThenCancelStoresNothing) {
    FStore.Entries = {"reports/Sales.vql"};
    FBoxer->Typed = "Monthly";
    std::string added;
    DriveDialogs([&](TpmrManageReportsForm* Form) {
        Form->NewBtn.Click();
        added = Form->ReportsList.SelectedText();
        Form->CancelBtn.Click();
    });
    std::string name = "Sales";
    EXPECT_FALSE(pmrManageReports::ManageReports(FReport.get(), name));
    EXPECT_EQ(added, "Monthly");
    // New puts the name into the list only; until the dialog is confirmed the profiler hears
    // nothing.
    EXPECT_TRUE(FStore.Calls.empty());
    EXPECT_EQ(FStore.Entries, (std::vector<std::string>{"reports/Sales.vql"}));
}

TEST_F(pmrManageReportsTest, DeleteHandsTheListedEntryAndReloads) {
    FStore.Entries = {"reports/Annual.vql", "reports/Sales.vql"};
    std::vector<std::string> after;
    // Neither an index nor the usual -1 for no selection, so a driver that never ran can't pass.
    Integer selectedAfter = -2;
    DriveDialogs([&](TpmrManageReportsForm* Form) {
        Form->SelectName("reports/Sales.vql");
        // The click answered with No must leave no trace: Calls ends with one delete, from the
        // second click.
        FBoxer->Answer = mrNo;
        Form->DeleteBtn.Click();
        FBoxer->Answer = mrYes;
        Form->DeleteBtn.Click();
        for (Integer i = 0; i < Form->ReportsList.Count(); ++i)
            after.push_back(Form->ReportsList.Items()->Items(i)->Name());
        selectedAfter = Form->ReportsList.ItemIndex();
        Form->OKBtn.Click();
    });
    std::string name;
    EXPECT_TRUE(pmrManageReports::ManageReports(FReport.get(), name));
    EXPECT_EQ(FStore.Calls, (std::vector<std::string>{"delete reports/Sales.vql"}));
    EXPECT_EQ(after, (std::vector<std::string>{"reports/Annual.vql"}));
    // Sales stood at index 1; after the reload the selection rests on the remaining entry.
    EXPECT_EQ(selectedAfter, 0);
    EXPECT_EQ(name, "Annual");
}

TEST_F(pmrManageReportsTest, EnterConfirmsAndEscapeCancels) {
    FStore.Entries = {"reports/A.vql", "reports/B.vql"};
    Word key = 0x0D;
    DriveDialogs([&](TpmrManageReportsForm* Form) {
        // KeyDown gets a copy, so key keeps its value whatever the handler does to its argument.
        // The driver reads key anew for each dialog.
        Word pressed = key;
        Form->KeyDown(pressed, {});
    });
    std::string name;
    EXPECT_TRUE(pmrManageReports::SelectReport(FReport.get(), name, false));
    EXPECT_EQ(name, "reports/A.vql");
    key = 0x1B;
    EXPECT_FALSE(pmrManageReports::SelectReport(FReport.get(), name, false));
}

TEST_F(pmrManageReportsTest, TheDialogRendersRightToLeftAndLeftToRight) {
    FStore.Entries = {"reports/المبيعات الشهرية.vql", "reports/Sales.vql"};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrManageReports";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        // Made directly instead of through the hook, so it can be grabbed without a modal loop.
        TpmrManageReportsForm form;
        form.SetReport(FReport.get());
        // Runs before Loaded, which thus meets the final captions and bounds.
        if (!rtl) ToLeftToRight(form);
        form.Loaded();
        const QImage shot = form.Grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.width(), 400);
        EXPECT_EQ(shot.height(), 368);
        // The buttons sit on the reading side's end: at the right for Arabic, the left for English.
        EXPECT_EQ(form.OKBtn.Left(), rtl ? 295 : 5);
        EXPECT_EQ(form.ReportsList.Left(), rtl ? 2 : 106);
        // The list is headed by its caption strip, above its first item.
        EXPECT_EQ(form.ReportsList.Caption(), rtl ? "التقارير" : "Reports");
        EXPECT_TRUE(form.ReportsList.ShowCaption());
        EXPECT_GT(form.ReportsList.ClientRectInWindow().Top, 2);
        EXPECT_TRUE(shot.save(QString::fromStdString((folder / (rtl ? "manage-rtl.png" : "manage-ltr.png")).string())));
    }
}
