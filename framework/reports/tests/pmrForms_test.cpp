#include "framework/reports/pmrForms.h"

#include "framework/reports/tests/pmrTestReport.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

namespace {

constexpr int VkControl = 0x11;
constexpr int VkShift = 0x10;

// A desktop whose Ctrl and Shift keys the test holds down.
class THeldKeysDesktop : public osDesktop::TDefaultDesktop {
public:
    bool Ctrl = false;
    bool Shift = false;
    bool IsKeyDown(int VirtualKey) const override {
        return (VirtualKey == VkControl && Ctrl) || (VirtualKey == VkShift && Shift);
    }
};

// Installs the desktop for one test and puts the previous one back.
class TDesktopScope {
public:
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
    static inline Integer Freed = 0;
};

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
    static bool Support(const TpmrLayout* Layout) { return dynamic_cast<const TpmrCurrencyLayout*>(Layout) != nullptr; }
};

class TProbeForm : public TpmrForm {
public:
    std::string LangSource() { return SupportLangSource(); }
};

class pmrFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        TCountedCell::Freed = 0;
    }
    void TearDown() override { Application()->ProcessMessages(); }
};

} // namespace

TEST_F(pmrFormsTest, ReportFormIsWhiteAndTranslatedUnderReports) {
    auto* form = TprmForm::CreateAs<TProbeForm>();
    EXPECT_EQ(form->Color(), clWhite);
    EXPECT_EQ(form->LangSource(), "Reports");
    Application()->FreeForm(form);
}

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
    EXPECT_EQ(child->Width(), main->ClientWidth());
    EXPECT_EQ(child->Height(), main->ClientHeight());

    auto* designed = TprmForm::CreateAs<TpmrForm>();
    designed->SetDesigning(true);
    designed->ShowNormal();
    EXPECT_FALSE(designed->Visible());
    EXPECT_EQ(designed->FormStyle(), fsNormal);

    Application()->SetMainForm(previousMain);
    for (TCustomForm* form : std::initializer_list<TCustomForm*>{designed, child, single, main})
        Application()->FreeForm(form);
}

TEST_F(pmrFormsTest, CellPageReadsItsCellLockedAfterInit) {
    std::unique_ptr<TTestReport> report = MakeReport();
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Name");
    TWinControl parent;

    std::unique_ptr<TTracePage> page = TpmrCellForm::CreateWithCell<TTracePage>(cell, &parent);
    EXPECT_EQ(page->Trace, (std::vector<std::string>{"init", "read locked"}));
    EXPECT_EQ(page->Cell(), cell);
    EXPECT_EQ(page->Parent(), &parent);
    EXPECT_FALSE(page->Locked()) << "the handlers may write once the cell is read";
    EXPECT_FALSE(page->Visible());
    page->Lock();
    EXPECT_TRUE(page->Locked());
    page->UnLock();

    std::unique_ptr<TTracePage> empty = TpmrCellForm::CreateWithCell<TTracePage>(nullptr, &parent);
    EXPECT_TRUE(empty->Trace.empty());
    EXPECT_TRUE(empty->Locked()) << "without a cell nothing may be written";
}

TEST_F(pmrFormsTest, PageClassesKeepTheirOrderAndAnswerByLayout) {
    std::unique_ptr<TTestReport> report = MakeReport();
    TpmrCellFormClassList list;
    list.Register<TTracePage>("TTracePage");
    list.Register<TMoneyPage>("TMoneyPage");
    EXPECT_THROW(list.Register<TMoneyPage>("tmoneypage"), EInvalidOperation);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).Name, "TTracePage");

    const struct {
        const char* Layout;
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
        dropped = cell.get();
        TpmrDragNode drag(std::move(cell));
        row->Adopt(drag.TakeNewNode());
        EXPECT_FALSE(drag.IsNewNode());
        EXPECT_EQ(drag.Node(), dropped);
    }
    EXPECT_EQ(TCountedCell::Freed, 0);
    EXPECT_EQ(dropped->Row(), row);
    EXPECT_EQ(row->Count(), 2);
    report.reset();
    EXPECT_EQ(TCountedCell::Freed, 1) << "the row frees it";
}

TEST_F(pmrFormsTest, DragOfARowCellLeavesItToTheRow) {
    std::unique_ptr<TTestReport> report = MakeReport();
    TpmrDesignCell* cell = report->AddCell(report->Detail, 0, "Name");
    {
        TpmrDragNode drag(cell);
        EXPECT_FALSE(drag.IsNewNode());
        EXPECT_EQ(drag.TakeNewNode(), nullptr);
    }
    EXPECT_EQ(cell->Row(), report->Detail->DesignRows()->GetByIndex(0));
}

TEST_F(pmrFormsTest, DragCursorTellsRefusalMoveAndCopy) {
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
