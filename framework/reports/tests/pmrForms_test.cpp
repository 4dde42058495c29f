/*
 * Exercises the report forms, the cell property pages, the drag node of the designer and the page
 * class list, using small test doubles in place of the desktop, the stored designs and the
 * selection dialogs. A test that needs a report form gets it from the fixture's SalesForm, which
 * also points the shared Designs list at the fixture and installs a chooser that answers by
 * itself. Clicking a button makes the form gather parameters and call its report factory; the
 * double keeps those parameters in Made, where the test reads them. Forms are handed back through
 * Application()->FreeForm, while pages, reports and drags end with their scope.
 */
#include "framework/reports/pmrForms.h"

#include "framework/reports/pmrManageReports.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

// Windows virtual-key codes, the form in which IsKeyDown receives a key.
constexpr int VkControl = 0x11;
constexpr int VkShift = 0x10;

// A desktop whose Ctrl and Shift keys the test holds down.
class THeldKeysDesktop : public osDesktop::TDefaultDesktop {
public:
    bool Ctrl = false;
    bool Shift = false;
    // A key other than these two reads as up, so the real keyboard cannot influence a test while
    // this desktop is installed.
    bool IsKeyDown(int VirtualKey) const override {
        return (VirtualKey == VkControl && Ctrl) || (VirtualKey == VkShift && Shift);
    }
};

// Installs the desktop for one test and puts the previous one back.
class TDesktopScope {
public:
    // FDesktop must stay declared before FPrevious: members are initialised in declaration order,
    // and the initialiser of FPrevious installs FDesktop and keeps what was there before.
    TDesktopScope() : FDesktop(std::make_shared<THeldKeysDesktop>()), FPrevious(osDesktop::SetDesktop(FDesktop)) {}
    ~TDesktopScope() { osDesktop::SetDesktop(FPrevious); }
    THeldKeysDesktop& operator*() { return *FDesktop; }
    THeldKeysDesktop* operator->() { return FDesktop.get(); }

private:
    std::shared_ptr<THeldKeysDesktop> FDesktop;
    std::shared_ptr<osDesktop::IDesktop> FPrevious;
};

// A design cell that counts how many of its kind were freed.
class TCountedCell : public TpmrDesignCell {
public:
    using TpmrDesignCell::TpmrDesignCell;
    ~TCountedCell() override { ++Freed; }
    // Shared by the whole test program, so SetUp sets it back to 0 before each test.
    static inline Integer Freed = 0;
};

// Records the order in which its two hooks run and whether the page was locked at that moment. The
// entries can only get there if the hooks are called after construction, since a call from a base
// constructor would not reach these overrides.
class TTracePage : public TpmrCellForm {
public:
    std::string ClassName() const override { return "TTracePage"; }
    std::vector<std::string> Trace;
    void InitData() override { Trace.push_back(Locked() ? "init locked" : "init"); }
    void ReadData() override { Trace.push_back(Locked() ? "read locked" : "read"); }
};

// A page for money cells only.
class TMoneyPage : public TpmrCellForm {
public:
    std::string ClassName() const override { return "TMoneyPage"; }
    // Answers false for a null layout as well, because dynamic_cast of null gives null.
    static bool Support(const TpmrLayout* Layout) { return dynamic_cast<const TpmrCurrencyLayout*>(Layout) != nullptr; }
};

// Gives the test a public way to the language source the form reports.
class TProbeForm : public TpmrForm {
public:
    std::string LangSource() { return SupportLangSource(); }
};

// The stored designs of the sales report.
std::vector<std::string>* Designs = nullptr;

// Lists the names in Designs as the stored designs and turns creating, copying, deleting and
// saving into no-ops, so a test changes nothing outside its own list.
class TDesignsProfiler : public TkvrProfiler {
public:
    using TkvrProfiler::TkvrProfiler;
    std::string ClassName() const override { return "TDesignsProfiler"; }
    void NewReport(const std::string&) override {}
    void CopyReport(const std::string&, const std::string&) override {}
    void DeleteReport(const std::string&) override {}
    void SaveReport() override {}

protected:
    void DoEnumReports(TStrings& List) override {
        // Designs is dereferenced without a check, so SalesForm has to run before a report
        // enumerates its designs; it sets the pointer and TearDown clears it.
        for (const std::string& entry : *Designs)
            List.Add(entry);
    }
};

class TSalesReport : public TTestReport {
public:
    using TTestReport::TTestReport;

protected:
    // Swaps in the profiler above, which is how the manage dialog comes to list the fixture's
    // FDesigns.
    TkvrProfilerClass DoGetProfilerClass() const override { return kvrClasses::ProfilerClassOf<TDesignsProfiler>(); }
};

// A module's report form: one filter edit, the sales report when it has one.
class TSalesForm : public TpmrReportForm {
public:
    // The name given to the edit matters beyond lookup: the gathered conditions build their keys
    // from it, as in Store_Text and Store_Caption.
    TSalesForm() {
        SetBiDiMode(NextBiDiMode);
        Store.SetBiDiMode(NextBiDiMode);
        Store.SetParent(this);
        Store.SetName("Store");
        Store.SetLabelText("المخزن");
        Store.SetText("Main store");
        Store.SetBounds(8, 8, 200, 24);
    }
    // Called here, while the Store member and the overrides of this class still exist; by the time
    // the base destructor runs, virtual calls no longer reach TSalesForm.
    ~TSalesForm() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TSalesForm"; }

    // The direction of the forms made next (before their side column is built).
    static inline TBiDiMode NextBiDiMode = bdLeftToRight;
    // Held by value, so the form object itself owns the edit, although it is also parented to the
    // form.
    TprmEdit Store;
    bool HasReport = true;
    // Every parameter set a report was made with.
    std::vector<std::shared_ptr<IMiscParams>> Made;

    // Returns an empty class when HasReport is off, which the form has to treat as having nothing
    // to show. Otherwise the factory captures this form and must not be called after the form is
    // freed.
    TpmrReportClass GetReportClass() override {
        if (!HasReport) return nullptr;
        return [this](std::shared_ptr<IMiscParams> Params) -> std::unique_ptr<TpmrCustomReport> {
            // Keeps a share of the parameters, so a test can still read them once the report made
            // from them is gone.
            Made.push_back(Params);
            return rtl::New<TSalesReport>(Params);
        };
    }

protected:
    // Leaves a marker that proves the form called this hook while gathering.
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& Params) override {
        Params->GetParam("Gathered")->SetAsString("yes");
    }
};

std::string ParamText(const std::shared_ptr<IMiscParams>& Params, const char* Name) {
    IParamItem* item = Params->ItemOfName(Name);
    return item != nullptr ? item->GetAsString() : "<none>";
}

class pmrFormsTest : public ::testing::Test {
protected:
    // The application must exist before a test creates its first form or control.
    void SetUp() override {
        tkForms::EnsureApplication();
        TCountedCell::Freed = 0;
    }
    void TearDown() override {
        pmrManageReports::ShowDialogHook() = nullptr;
        pmrViewers::SelectReportHook() = FSelect;
        // Lets pending messages run while Designs still points at the fixture's list; the pointer
        // is dropped only afterwards.
        Application()->ProcessMessages();
        Designs = nullptr;
    }
    // The sales form with its menu entry's name and caption, remembering Design.
    TSalesForm* SalesForm(const std::string& Design = "") {
        Designs = &FDesigns;
        FSelect = pmrViewers::SelectReportHook();
        // Stands in for the chooser: it notes which mode was asked for and accepts with the name
        // "Chosen". An empty FChooser therefore shows that a report was viewed without a question.
        pmrViewers::SelectReportHook() = [this](TpmrCustomReport*, std::string& Name, bool Manage) {
            FChooser.push_back(Manage ? "manage" : "select");
            Name = "Chosen";
            return true;
        };
        // The caller gets a plain pointer and has to free the form through
        // Application()->FreeForm.
        auto* form = TprmForm::CreateAs<TSalesForm>();
        form->Params()->GetParam("SeedName")->SetAsString("SalesReportSeed");
        form->Params()->GetParam("Seed.Caption")->SetAsString("تقرير المبيعات");
        form->Params()->GetParam("_Extension")->SetAsString(Design);
        return form;
    }
    std::vector<std::string> FDesigns;
    std::vector<std::string> FChooser;
    pmrViewers::TSelectReport FSelect;
};

} // namespace

TEST_F(pmrFormsTest, ReportFormIsWhiteAndTranslatedUnderReports) {
    auto* form = TprmForm::CreateAs<TProbeForm>();
    EXPECT_EQ(form->Color(), clWhite);
    EXPECT_EQ(form->LangSource(), "Reports");
    Application()->FreeForm(form);
}

// Covers three cases of ShowNormal: a main window that is no MDI form, one that is, and a form in
// design mode. Only the second turns the shown form into a child window and stretches it.
TEST_F(pmrFormsTest, ShowNormalFillsAMainWindowThatHoldsChildWindows) {
    auto* main = TprmForm::CreateAs<TpmrForm>();
    main->SetClientSize(640, 480);
    TCustomForm* previousMain = Application()->MainForm();
    Application()->SetMainForm(main);

    auto* single = TprmForm::CreateAs<TpmrForm>();
    single->SetBounds(10, 10, 200, 100);
    single->ShowNormal();
    EXPECT_EQ(single->FormStyle(), fsNormal) << "a main window without child windows";
    EXPECT_TRUE(single->Visible());

    main->SetFormStyle(fsMDIForm);
    auto* child = TprmForm::CreateAs<TpmrForm>();
    child->SetBounds(10, 10, 200, 100);
    child->ShowNormal();
    EXPECT_EQ(child->FormStyle(), fsMDIChild);
    // The bounds of 200 by 100 set above have given way to the client area of the main window.
    EXPECT_EQ(child->Width(), main->ClientWidth());
    EXPECT_EQ(child->Height(), main->ClientHeight());

    auto* designed = TprmForm::CreateAs<TpmrForm>();
    // In design mode ShowNormal leaves the form hidden and its style untouched, even though the
    // main window is an MDI form by now.
    designed->SetDesigning(true);
    designed->ShowNormal();
    EXPECT_FALSE(designed->Visible());
    EXPECT_EQ(designed->FormStyle(), fsNormal);

    // The former main form goes back before the forms are freed, so the application does not keep
    // a freed form as its main one. The main window is freed last, after the child it holds.
    Application()->SetMainForm(previousMain);
    for (TCustomForm* form : std::initializer_list<TCustomForm*>{designed, child, single, main})
        Application()->FreeForm(form);
}

TEST_F(pmrFormsTest, CellPageReadsItsCellLockedAfterInit) {
    std::unique_ptr<TTestReport> report = MakeReport();
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Name");
    TWinControl parent;

    // The report and the parent are declared earlier and so outlive the page, which refers to
    // both.
    std::unique_ptr<TTracePage> page = TpmrCellForm::CreateWithCell<TTracePage>(cell, &parent);
    EXPECT_EQ(page->Trace, (std::vector<std::string>{"init", "read locked"}));
    EXPECT_EQ(page->Cell(), cell);
    EXPECT_EQ(page->Parent(), &parent);
    EXPECT_FALSE(page->Locked()) << "the handlers may write once the cell is read";
    EXPECT_FALSE(page->Visible());
    page->Lock();
    EXPECT_TRUE(page->Locked());
    page->UnLock();

    // A null cell still gives a page, but neither hook runs on it and its lock stays on.
    std::unique_ptr<TTracePage> empty = TpmrCellForm::CreateWithCell<TTracePage>(nullptr, &parent);
    EXPECT_TRUE(empty->Trace.empty());
    EXPECT_TRUE(empty->Locked()) << "without a cell nothing may be written";
}

TEST_F(pmrFormsTest, PageClassesKeepTheirOrderAndAnswerByLayout) {
    std::unique_ptr<TTestReport> report = MakeReport();
    TpmrCellFormClassList list;
    list.Register<TTracePage>("TTracePage");
    list.Register<TMoneyPage>("TMoneyPage");
    // Names are compared without regard to case, so "tmoneypage" collides with "TMoneyPage". The
    // refused entry is not added and the count stays at 2.
    EXPECT_THROW(list.Register<TMoneyPage>("tmoneypage"), EInvalidOperation);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).Name, "TTracePage");

    const struct {
        const char* Layout;
        // TTracePage has no Support of its own and is offered for both layouts, while TMoneyPage
        // joins only for Amount. The names come back in registration order.
        std::vector<std::string> Pages;
    } cases[] = {{"Name", {"TTracePage"}}, {"Amount", {"TTracePage", "TMoneyPage"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Layout);
        std::vector<std::string> names;
        for (const TpmrCellFormClass* item : list.Supporting(report->Layout(c.Layout)))
            names.push_back(item->Name);
        EXPECT_EQ(names, c.Pages);
    }

    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Amount");
    TWinControl parent;
    // Index 1 is the second class registered. The entry builds the concrete page although the
    // caller sees only the base type.
    std::unique_ptr<TpmrCellForm> page = list.Items(1).CreateWithCell(cell, &parent);
    EXPECT_EQ(page->ClassName(), "TMoneyPage");
    EXPECT_EQ(page->Cell(), cell);
    list.Unregister("TTRACEPAGE");
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(pmrFormsTest, CancelledDragOfANewCellFreesTheCell) {
    std::unique_ptr<TTestReport> report = MakeReport();
    auto cell = rtl::New<TCountedCell>(nullptr);
    cell->SetLayout(report->Layout("Name"));
    {
        // The drag takes over the new cell. Nobody calls TakeNewNode before the block ends, so the
        // drag's destructor frees the cell and Freed goes from 0 to 1.
        TpmrDragNode drag(std::move(cell));
        EXPECT_TRUE(drag.IsNewNode());
        EXPECT_EQ(drag.ImageList().Width(), 10);
        EXPECT_EQ(drag.ImageList().Height(), 10);
    }
    EXPECT_EQ(TCountedCell::Freed, 1);
}

TEST_F(pmrFormsTest, DroppedNewCellBelongsToItsRow) {
    std::unique_ptr<TTestReport> report = MakeReport();
    report->AddCell(report->Detail, 0, "Name");
    auto* row = static_cast<TkvrDesignRow*>(report->Detail->DesignRows()->GetByIndex(0));
    TCountedCell* dropped = nullptr;
    {
        auto cell = rtl::New<TCountedCell>(nullptr);
        // The address is noted before the move empties the unique_ptr.
        dropped = cell.get();
        TpmrDragNode drag(std::move(cell));
        // TakeNewNode gives up ownership and the row takes it on. The drag still points at the
        // cell afterwards but no longer counts it as new, so its end leaves the cell alone.
        row->Adopt(drag.TakeNewNode());
        EXPECT_FALSE(drag.IsNewNode());
        EXPECT_EQ(drag.Node(), dropped);
    }
    EXPECT_EQ(TCountedCell::Freed, 0);
    EXPECT_EQ(dropped->Row(), row);
    // One cell from AddCell and one dropped.
    EXPECT_EQ(row->Count(), 2);
    // Frees the report, its row and with it the dropped cell; from here on the dropped pointer
    // dangles and only the counter may be read.
    report.reset();
    EXPECT_EQ(TCountedCell::Freed, 1) << "the row frees it";
}

TEST_F(pmrFormsTest, DragOfARowCellLeavesItToTheRow) {
    std::unique_ptr<TTestReport> report = MakeReport();
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Name");
    {
        // Built from a plain pointer, the drag only refers to the cell. There is no ownership to
        // hand out, hence the null from TakeNewNode.
        TpmrDragNode drag(cell);
        EXPECT_FALSE(drag.IsNewNode());
        EXPECT_EQ(drag.TakeNewNode(), nullptr);
    }
    EXPECT_EQ(cell->Row(), report->Detail->DesignRows()->GetByIndex(0));
}

TEST_F(pmrFormsTest, DragCursorTellsRefusalMoveAndCopy) {
    // Declared first, so it is destroyed last and the test's keys stay in force for the life of
    // the drag.
    TDesktopScope desktop;
    std::unique_ptr<TTestReport> report = MakeReport();
    TpmrDragNode drag(report->AddCell(report->Detail, 0, "Name"));
    const struct {
        bool Accepted;
        bool Ctrl;
        Qt::CursorShape Cursor;
    } cases[] = {{false, false, Qt::ForbiddenCursor},
                 {false, true, Qt::ForbiddenCursor},
                 {true, false, Qt::DragMoveCursor},
                 {true, true, Qt::DragCopyCursor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "accepted " << c.Accepted << " ctrl " << c.Ctrl);
        desktop->Ctrl = c.Ctrl;
        EXPECT_EQ(drag.GetDragCursor(c.Accepted, 5, 5), c.Cursor);
        EXPECT_EQ(TpmrDragNode::Copying(), c.Ctrl);
    }
    EXPECT_TRUE(drag.TargetShowsDragImages());
}

TEST_F(pmrFormsTest, ReportFormHasSixButtonsInOrder) {
    TSalesForm* form = SalesForm();
    TprmPanel* side = form->SideControlsPanel();
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(form->AlignmentPanel()->Name(), "_AlignmentPanelUp");
    EXPECT_EQ(form->AlignmentPanel()->Parent(), side);

    const struct {
        TprmReportButton* Button;
        const char* Name;
        const char* Class;
        const char* Hint;
    } buttons[] = {{form->BrowseBtn(), "_BrowseBtn", "TBrowseReportBtn", "Browse"},
                   {form->PreviewBtn(), "_PreviewBtn", "TPreviewReportBtn", "Preview"},
                   {form->PrintBtn(), "_PrintBtn", "TPrintReportBtn", "Print"},
                   {form->DesignBtn(), "_DesignBtn", "TDesignReportBtn", "Design"},
                   {form->SelectReportBtn(), "_SelectReportBtn", "TSelectReportBtn", "Select"}};
    // Expected offset of the next button, growing by the height of 26: 0, 26, 52, 78, 104.
    Integer top = 0;
    std::vector<std::string> tabs;
    for (TWinControl* control : form->AlignmentPanel()->TabList())
        tabs.push_back(control->Name());
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Name);
        EXPECT_EQ(b.Button->Name(), b.Name);
        EXPECT_EQ(b.Button->ClassName(), b.Class);
        EXPECT_EQ(b.Button->Hint(), b.Hint);
        EXPECT_EQ(b.Button->Height(), 26);
        EXPECT_EQ(b.Button->Top(), top) << "one under the other, in creation order";
        EXPECT_EQ(b.Button->ParentReportForm(), form);
        top += 26;
    }
    EXPECT_EQ(tabs,
              (std::vector<std::string>{"_BrowseBtn", "_PreviewBtn", "_PrintBtn", "_DesignBtn", "_SelectReportBtn"}));
    TprmCloseBtn* close = form->CloseBtn();
    EXPECT_EQ(close->Name(), "_CloseBtn");
    EXPECT_EQ(close->Height(), 26);
    // The close button is a child of the side panel and not of the alignment panel, so it is
    // missing from the first tab list and follows that panel in the second.
    EXPECT_EQ(close->Parent(), side);
    EXPECT_EQ(close->Top() + close->Height(), side->ClientHeight()) << "at the bottom of the side area";
    std::vector<std::string> sideTabs;
    for (TWinControl* control : side->TabList())
        sideTabs.push_back(control->Name());
    EXPECT_EQ(sideTabs, (std::vector<std::string>{"_AlignmentPanelUp", "_CloseBtn"}));
    Application()->FreeForm(form);
}

TEST_F(pmrFormsTest, FormWithoutReportClassDoesNothing) {
    // A design is remembered here, so the missing report class alone is what stops the actions.
    TSalesForm* form = SalesForm("Sales");
    form->HasReport = false;
    EXPECT_FALSE(form->AcceptReportAction(raBrowse));
    for (TprmButton* button : std::initializer_list<TprmButton*>{
             form->BrowseBtn(), form->PreviewBtn(), form->PrintBtn(), form->DesignBtn(), form->SelectReportBtn()})
        button->Click();
    // The direct call has to be as harmless as the clicks: no report made, no chooser asked.
    form->ViewReport(prmClasses::MakeParams());
    EXPECT_TRUE(form->Made.empty());
    EXPECT_TRUE(FChooser.empty());
    Application()->FreeForm(form);
}

TEST_F(pmrFormsTest, GatheredParametersAndShiftLeavesTheDesignOut) {
    TDesktopScope desktop;
    TSalesForm* form = SalesForm("Sales");
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        desktop->Shift = shift;
        std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        EXPECT_EQ(ParamText(params, "SeedName"), "SalesReportSeed");
        EXPECT_EQ(ParamText(params, "_Extension"), shift ? "<none>" : "Sales");
        EXPECT_EQ(ParamText(params, "Gathered"), "yes");
        // The filter values travel as one text parameter, which MakeParams turns back into a
        // parameter set.
        std::shared_ptr<IMiscParams> conditions = prmClasses::MakeParams(ParamText(params, "_Conditions"));
        EXPECT_EQ(ParamText(conditions, "Store_Text"), "Main store");
        EXPECT_EQ(ParamText(conditions, "Store_Caption"), "المخزن");
    }
    Application()->FreeForm(form);
}

TEST_F(pmrFormsTest, ButtonsViewTheReportThroughTheirViewer) {
    TDesktopScope desktop;
    TSalesForm* form = SalesForm("Sales");
    const struct {
        TprmButton* Button;
        const char* Viewer;
    } cases[] = {
        {form->BrowseBtn(), "<none>"}, {form->PreviewBtn(), "pmrPreviewViewer"}, {form->PrintBtn(), "pmrPrintViewer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Viewer);
        // Emptied before each click, so a size of 1 means that this click made exactly one report.
        form->Made.clear();
        c.Button->Click();
        ASSERT_EQ(form->Made.size(), 1u);
        // Browsing sets no Viewer parameter at all; the other two buttons name theirs.
        EXPECT_EQ(ParamText(form->Made[0], "Viewer"), c.Viewer);
        EXPECT_EQ(ParamText(form->Made[0], "_Extension"), "Sales");
        EXPECT_EQ(ParamText(form->Made[0], "SeedName"), "SalesReportSeed");
    }
    EXPECT_TRUE(FChooser.empty()) << "the remembered design is viewed without asking";
    EXPECT_EQ(form->Caption(), "Sales \u2013 تقرير المبيعات");

    // Shift held: the report asks, and the form remembers the answer.
    desktop->Shift = true;
    form->BrowseBtn()->Click();
    EXPECT_EQ(FChooser, (std::vector<std::string>{"select"}));
    EXPECT_EQ(form->Extension(), "Chosen");
    EXPECT_EQ(form->Caption(), "Chosen \u2013 تقرير المبيعات");
    Application()->FreeForm(form);
}

TEST_F(pmrFormsTest, SelectedDesignShowsInTheCaption) {
    FDesigns = {"reports/Sales.vql", "reports/Annual.vql"};
    TSalesForm* form = SalesForm();
    // With no design chosen the caption is the report's own title, without a dash.
    form->UpdateCaption();
    EXPECT_EQ(form->Caption(), "تقرير المبيعات");
    Integer shown = 0;
    pmrManageReports::ShowDialogHook() = [&shown](TpmrManageReportsForm* Dialog) {
        ++shown;
        // Queued before ShowModal because that call does not return until the dialog closes; the
        // queued step runs inside the modal loop, picks a design and ends it.
        TThread::Queue([Dialog] {
            Dialog->SelectName("reports/Annual.vql");
            Dialog->SetModalResult(mrOk);
        });
        return Dialog->ShowModal();
    };
    form->SelectReportBtn()->Click();
    EXPECT_EQ(shown, 1);
    // The form remembers the bare name: "reports/Annual.vql" loses its folder and its suffix.
    EXPECT_EQ(form->Extension(), "Annual");
    EXPECT_EQ(form->Caption(), "Annual \u2013 تقرير المبيعات");
    EXPECT_EQ(form->Made.size(), 1u) << "the dialog's report, freed afterwards";

    pmrManageReports::ShowDialogHook() = [](TpmrManageReportsForm* Dialog) {
        // The same queued close with mrCancel, which must leave the remembered design as it was.
        TThread::Queue([Dialog] { Dialog->SetModalResult(mrCancel); });
        return Dialog->ShowModal();
    };
    form->SelectReportBtn()->Click();
    EXPECT_EQ(form->Extension(), "Annual") << "a cancel keeps the design";
    Application()->FreeForm(form);
}

TEST_F(pmrFormsTest, ReportFormRendersRightToLeftAndLeftToRight) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrForms";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        // Has to be set before SalesForm, since the form's constructor reads it.
        TSalesForm::NextBiDiMode = rtl ? bdRightToLeft : bdLeftToRight;
        TSalesForm* form = SalesForm("المبيعات الشهرية");
        // The form starts with Arabic texts in either direction; the left-to-right pass replaces
        // them before the caption is rebuilt and the form shown.
        if (!rtl) {
            form->Store.SetLabelText("Store");
            form->Params()->GetParam("Seed.Caption")->SetAsString("Sales report");
            form->Params()->GetParam("_Extension")->SetAsString("Monthly sales");
        }
        // The captions as the translations give them.
        const std::vector<TprmButton*> column{form->BrowseBtn(), form->PreviewBtn(),      form->PrintBtn(),
                                              form->DesignBtn(), form->SelectReportBtn(), form->CloseBtn()};
        const std::vector<const char*> arabic{"عرض", "معاينة", "طباعة", "تصميم", "اختيار تقرير", "إغلاق"};
        const std::vector<const char*> english{"Browse", "Preview", "Print", "Design", "Select", "Close"};
        // Both lists follow the order of column, so index 3 is Design in each language.
        for (size_t i = 0; i < column.size(); ++i)
            column[i]->SetCaption(rtl ? arabic[i] : english[i]);
        form->UpdateCaption();
        form->Show();
        // Pending layout and paint work is handled before the picture is taken.
        Application()->ProcessMessages();
        const QImage shot = form->Grab();
        ASSERT_FALSE(shot.isNull());
        // The column of buttons sits on the reading side's end.
        TprmPanel* side = form->SideControlsPanel();
        // Left to right, the side panel starts at 0; right to left, it starts further in.
        EXPECT_EQ(side->Left() == 0, !rtl);
        // The pictures stay in the temporary folder for viewing, one per direction, under fixed
        // names that a later run writes again.
        EXPECT_TRUE(shot.save(
            QString::fromStdString((folder / (rtl ? "report-form-rtl.png" : "report-form-ltr.png")).string())));
        Application()->FreeForm(form);
    }
    // The setting is static and outlives this test, so the default is put back for forms made
    // later.
    TSalesForm::NextBiDiMode = bdLeftToRight;
}
