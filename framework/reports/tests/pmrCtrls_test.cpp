// The report browse grid, the design grid and the property combo boxes:
// their models headless, what they draw from grabs of offscreen widgets with
// a fixed font height.

#include "framework/reports/pmrCtrls.h"
#include "framework/reports/pmrPrinters.h"
#include "framework/reports/pmrUtils.h"
#include "framework/reports/tests/pmrTestCups.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkStdCtrls.h"

#include "testing/kvPictureChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// English and Arabic (right to left), so that reports paint in both directions.
class TCtrlsLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TCtrlsLangProvider"; }

protected:
    // The menu entries translate to their own ids, the section captions to
    // their English or Arabic names.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        // One row per language: its ID, the name a report selects it by and its reading direction.
        // The loop below builds both languages from these rows and makes the one with ID 1033 the
        // default.
        struct TRow {
            Cardinal ID;
            const char* Name;
            bool RightToLeft;
        };
        // Since an id is stored as its own text in both languages, a test can look up a caption
        // with a call such as prmLangs::_("reports->mnuSortUp") and get "mnuSortUp" whichever
        // language a report uses. An id dropped from this list loses its entry in both languages.
        static const char* const entries[] = {"CopyCellMnu",
                                              "CopyRowMnu",
                                              "CopyAllMnu",
                                              "DeleteRowMnu",
                                              "mnuGroupBy",
                                              "mnuSort",
                                              "mnuSortUp",
                                              "mnuSortDown",
                                              "mnuSelect",
                                              "mnuSelectCurrent",
                                              "mnuSelectAll",
                                              "mnuSelectText",
                                              "mnuSelectFromCurrent",
                                              "mnuSelectLike",
                                              "mnuUnSelect",
                                              "mnuUnSelectAll",
                                              "mnuSelectInverse",
                                              "mnuDeleteSelected",
                                              "mnuDeleteUnSelected",
                                              "mnuHide",
                                              "mnuShow",
                                              "msgEnterText",
                                              "MakeEqualMnu",
                                              "AlignCellsMnu",
                                              "AlignCellsAsUpMnu",
                                              "AlignCellsAsDownMnu",
                                              "LineUpMnu",
                                              "LineDownMnu",
                                              "LineDeleteMnu",
                                              "SectionsMnu",
                                              "msgDeleteCurrentRow"};
        // Column 0 is the key, column 1 the English text and column 2 the Arabic one. The loop
        // below picks column 2 for the right-to-left row and column 1 for the other, so the order
        // of the columns matters.
        static const char* const sections[][3] = {{"Section.Detail", "Details", "التفاصيل"},
                                                  {"Section.HeaderReport", "Report header", "رأس التقرير"},
                                                  {"Section.FooterReport", "Report footer", "أسفل التقرير"}};
        for (const TRow& row : {TRow{1033, "English", false}, TRow{1025, "Arabic", true}}) {
            auto lang = rtl::New<TprmLanguage>();
            lang->SetLangID(row.ID);
            lang->SetLangName(row.Name);
            lang->SetLocalName(row.Name);
            lang->SetIsRightToLeft(row.RightToLeft);
            lang->SetIsDefault(row.ID == 1033);
            // The plain pointer is taken before the move, because lang is empty once vLangs has
            // taken the object over, and the AddTrans calls still need the language they add to.
            TprmLanguage* made = lang.get();
            vLangs.Add(std::move(lang));
            for (const char* entry : entries)
                vTrans.AddTrans(made, "reports", entry, entry, TDateTime(0.0));
            for (const auto& section : sections)
                vTrans.AddTrans(made, "reports", section[0], section[row.RightToLeft ? 2 : 1], TDateTime(0.0));
        }
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
// The name registered here is the one SetUp passes to InitprmLanguages and ClassName returns. The
// three strings must be changed together.
const TClassRegistrar<TCustomLangProvider, TCtrlsLangProvider> CtrlsLangProvider("TCtrlsLangProvider");

// Font metrics fixed at 16 pixels, so rows are 18 pixels high at 96 dpi.
constexpr Integer FixedFontHeight = 16;

// A report grid with the fixed font whose menu a test builds without showing it.
template <typename Grid> class TFixedFontGrid : public Grid {
public:
    // Calls the grid's protected menu hook directly, with a made-up click position, and expects
    // the grid to report the request as handled. The items go to the shared menu holder, where a
    // TMenuRecorder picks them up; without a recorder a test sees nothing of them.
    void BuildMenu() {
        TPoint at{5, 5};
        bool handled = false;
        // The explicit this-> is required: the base class is a template parameter, so the compiler
        // does not look into it for a plain DoBuildMenu.
        this->DoBuildMenu(at, handled);
        EXPECT_TRUE(handled);
    }

protected:
    // Takes the place of measuring a real font. Row heights, page sizes and pixel positions in the
    // tests below are worked out from this value, for example 16 + 2 = 18 pixels a row, and would
    // otherwise vary with the fonts installed.
    void DoCalcFontHeight(Integer& Height) override { Height = FixedFontHeight; }
};

class TTestBrowseGrid : public TFixedFontGrid<TpmrBrowseGrid> {
public:
    // Bare pointers to cells that belong to the report, in the order the grid announced them. They
    // are compared with the grid's current cell and not followed, so they need no lifetime of
    // their own.
    std::vector<TkvrCell*> Changes;
    TTestBrowseGrid() {
        // The handler captures this, so the grid has to stay at one address. The fixture sees to
        // that by holding it through a unique_ptr.
        OnCellChanged = [this](TControl*, TkvrCell* Cell) { Changes.push_back(Cell); };
    }
};

// One item of the menu the holder was handed.
struct TMenuEntry {
    std::string Caption;
    std::string Name;
    // The parent item's name as the control passed it, such as "Hide", "Sort" or "Select", and not
    // a translated caption. Find compares the caption and this field; Name plays no part in the
    // search.
    std::string Parent;
    TNotifyEvent OnClick;
};

// Records what a control puts into the shared menu holder.
class TMenuRecorder {
public:
    // Puts its own handler into the menu holder, which the whole program shares, and keeps the one
    // that was there. While a recorder lives, items go into Entries instead of to the earlier
    // handler.
    TMenuRecorder() {
        FBefore = prmEngines::MenuHolder()->OnAddMenuItem();
        prmEngines::MenuHolder()->SetOnAddMenuItem([this](TObject*, TMenuItemWrapper* Item, bool) {
            Entries.push_back({Item->Caption, Item->Name, Item->ParentName, Item->OnClick});
        });
    }
    // Without this step the holder would keep a lambda whose captured this is gone, and the next
    // menu built would write into a dead recorder.
    ~TMenuRecorder() { prmEngines::MenuHolder()->SetOnAddMenuItem(FBefore); }
    // A copy would share the one installed handler, which writes to the first recorder, and its
    // destructor would put the earlier handler back while the first recorder is still in use.
    TMenuRecorder(const TMenuRecorder&) = delete;
    TMenuRecorder& operator=(const TMenuRecorder&) = delete;

    // The control's menu built (not shown).
    template <typename T> void Build(T& Control) {
        // Entries describe the latest build alone. A pointer obtained from Find before this call
        // is invalid after it.
        Entries.clear();
        Control.BuildMenu();
    }
    // An empty Parent accepts an item under whatever parent, and the first match in build order
    // wins. Tests name the parent where the same caption can turn up in two submenus: the column
    // "Amount" is listed under "Hide" or under "Show".
    const TMenuEntry* Find(const std::string& Caption, const std::string& Parent = {}) const {
        for (const TMenuEntry& entry : Entries)
            if (entry.Caption == Caption && (Parent.empty() || entry.Parent == Parent)) return &entry;
        return nullptr;
    }
    // The ASSERT checks leave this helper and not the calling test: when the item is missing the
    // failure is recorded, nothing is clicked, and the test goes on with its next statement.
    void Click(const std::string& Caption, const std::string& Parent = {}) const {
        const TMenuEntry* entry = Find(Caption, Parent);
        ASSERT_NE(entry, nullptr) << Caption;
        ASSERT_TRUE(entry->OnClick) << Caption;
        entry->OnClick(nullptr);
    }
    std::vector<TMenuEntry> Entries;

private:
    TOnAddMenuItem FBefore;
};

// Answers every input question with a fixed text (or cancels).
class TInputAnswer : public IMsgBoxer {
public:
    // Answer is the text InputMsg hands back, Confirm decides between OK and Cancel, and Asked
    // gathers the questions of both kinds in the order they were put.
    std::string Answer;
    bool Confirm = true;
    std::vector<std::string> Asked;
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice DefaultChoice, TMsgChoice, TMsgKind,
                   Integer) override {
        // A yes or no question gets the caller's own default choice as its answer; Confirm has no
        // influence here. The row deletion test relies on this, since the grid offers deletion as
        // the default.
        Asked.push_back(Msg);
        return ModalResultOf(DefaultChoice);
    }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Asked.push_back(Msg);
        // The text is filled in even when the answer is Cancel. A caller that looked at the text
        // and ignored the returned choice would therefore act on it, which the cancelled "depot"
        // step of the selection test would show.
        vResult = Answer;
        return ModalResultOf(Confirm ? mcOK : mcCancel);
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
};

// Base of the grid and combo box tests. It starts the application and the languages around each
// test, builds generated reports and a browse grid of an exact client size, and turns rows and
// painted widgets into plain values to compare. A test makes the report first, then the grid on
// it.
class pmrCtrlsTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget exists, so that comes first. The
    // languages have to be there before a test picks one by name for its report.
    void SetUp() override {
        tkForms::EnsureApplication();
        prmLangs::InitprmLanguages("TCtrlsLangProvider", prmClasses::MakeParams());
    }
    void TearDown() override {
        // Tests of the combo boxes make no grid, hence the check for null.
        if (FGrid) FGrid->SetReport(nullptr);
        FGrid.reset();
        prmLangs::FinalizeLanguages();
    }

    // A report of the lines with the cells Name, Amount and Qty (300 design
    // units each); with Bands a report header row and a report footer row.
    static std::unique_ptr<TTestReport> Report(std::vector<TTestLine> Lines, bool RightToLeft = false,
                                               bool Bands = false,
                                               const std::function<void(TTestReport&)>& BeforeGenerate = nullptr) {
        // The language is chosen before cells are added and rows generated, so that the whole
        // report is built for one reading direction.
        auto report = MakeReport(std::move(Lines));
        report->SetLangName(RightToLeft ? "Arabic" : "English");
        report->LanguageChanged();
        // Three cells of 300 make 900 design units. On the usual client width of 600 pixels a
        // column is 200 pixels wide and one pixel stands for 1.5 units; the sizing tests count on
        // these numbers.
        for (const char* name : {"Name", "Amount", "Qty"})
            report->AddCell(report->Detail, 0, name)->SetWidth(300);
        // The second cell, Amount, is the one that sums its column. The deletion test reads that
        // sum back through Total().
        report->Detail->DesignRows()->First()->First()->Next()->SetAppendTotals(true);
        if (Bands) {
            auto* header = static_cast<TpmrSection*>(report->HeaderReport());
            auto* footer = static_cast<TpmrSection*>(report->FooterReport());
            report->AddCell(header, 0, "Name")->Info().Title = "Header";
            report->AddCell(footer, 0, "Name")->Info().Title = "Footer";
        }
        // The hook runs on the finished design, just before the rows are made from it. This is the
        // place for settings that Generate has to see, such as column titles or the detail titles
        // row.
        if (BeforeGenerate) BeforeGenerate(*report);
        report->Generate();
        return report;
    }

    // Replaces the fixture's grid, so a reference returned by an earlier call is dead after the
    // next one. A test that needs something from the old grid has to copy it first.
    TTestBrowseGrid& Grid(TpmrCustomReport* Report, bool RightToLeft = false, Integer Width = 600,
                          Integer Height = 200) {
        FGrid = rtl::New<TTestBrowseGrid>();
        // Without scroll bars the client area keeps the full width and height asked for, on which
        // the pixel numbers in the tests are based.
        FGrid->SetScrollBars(TprmCustomScrollControl::ssNone);
        if (RightToLeft) FGrid->SetBiDiMode(bdRightToLeft);
        // The client area (inside the frame) gets the size asked for.
        FGrid->SetBounds(0, 0, Width, Height);
        // The first SetBounds shows how much the frame takes, the second adds it. If a grid 600
        // wide has a client area of 596, the new width is 2 * 600 - 596 = 604 and the client area
        // becomes 600.
        FGrid->SetBounds(0, 0, 2 * Width - FGrid->ClientRect().Width(), 2 * Height - FGrid->ClientRect().Height());
        FGrid->CalcFontHeight();
        FGrid->SetReport(Report);
        return *FGrid;
    }

    static std::string CellText(TpmrRow* Row, Integer Col) {
        TkvrCell* cell = Row != nullptr ? Row->GetCellByIndex(Col) : nullptr;
        return cell != nullptr ? cell->DisplayText() : std::string("<none>");
    }

    static std::vector<std::string> Names(TpmrRows* Rows) {
        std::vector<std::string> names;
        for (TpmrRow* row = Rows->First(); row != nullptr; row = row->Next())
            names.push_back(CellText(row, 0));
        return names;
    }

    static std::vector<bool> Selection(TpmrRows* Rows) {
        std::vector<bool> selected;
        for (TpmrRow* row = Rows->First(); row != nullptr; row = row->Next())
            selected.push_back(row->Selected());
        return selected;
    }

    // The client area as the widget shows it.
    static QImage Grab(TprmCustomControl& Control) {
        Control.Widget()->show();
        // grab() takes the whole widget with its frame. Cutting out the client area puts pixel 0,0
        // of the picture at the client origin, so rectangles from CellRect or RowsRect can be used
        // as picture coordinates without an offset.
        const QImage image = Control.Widget()->grab().toImage();
        Control.Widget()->hide();
        const TRect c = Control.ClientRectInWindow();
        return image.copy(c.Left, c.Top, c.Width(), c.Height());
    }

    // The folder is made on first use and kept, files included, after the run. Later runs
    // overwrite pictures of the same name.
    static std::filesystem::path PicturesFolder() {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrCtrls";
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::unique_ptr<TTestBrowseGrid> FGrid;
};

// Turns Qt's colour order into that of TColor, which has red in the lowest byte. Pure red is
// 0x0000FF here, the value the ruler test expects for the pointer's mark.
TColor Pixel(const QImage& Image, Integer X, Integer Y) {
    const QRgb rgb = Image.pixel(X, Y);
    return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

} // namespace

// ---------------------------------------------------------------- shared sizing rules

TEST(pmrCtrls, ResizingKeepsBothCellsAboveTenDesignUnits) {
    struct TCase {
        Integer First, Second, Delta;
        bool RightToLeft;
        bool Changed;
        Integer NewFirst, NewSecond;
    };
    // What one cell gains the other loses. With 100 and 100 a change of 89 leaves 11 and is
    // accepted, while 90 would leave exactly 10 and is refused outright, not cut down to fit.
    // Right to left turns the sign around, so 20 gives 80 and 120. A change of 0 counts as no
    // change.
    const TCase cases[] = {
        {100, 100, 20, false, true, 120, 80},    {100, 100, 20, true, true, 80, 120},
        {100, 100, 89, false, true, 189, 11},    {100, 100, 90, false, false, 100, 100},
        {100, 100, -90, false, false, 100, 100}, {100, 100, -89, false, true, 11, 189},
        {100, 100, 0, false, false, 100, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Delta << (c.RightToLeft ? " rtl" : " ltr"));
        auto row = rtl::New<TpmrDesignRow>();
        TkvrDesignCell* first = row->Add();
        TkvrDesignCell* second = row->Add();
        first->SetWidth(c.First);
        second->SetWidth(c.Second);
        EXPECT_EQ(pmrCtrls::ResizeCells(first, c.Delta, c.RightToLeft), c.Changed);
        EXPECT_EQ(first->Width(), c.NewFirst);
        EXPECT_EQ(second->Width(), c.NewSecond);
        EXPECT_FALSE(pmrCtrls::ResizeCells(second, 5, false)); // the last cell has no neighbour
    }
    // Pixels become design units by the ratio of the two widths: 10 * 900 / 600 = 15. A half is
    // rounded away from zero, so -1.5 becomes -2. A client width of 0 gives 0 and is not divided
    // by.
    EXPECT_EQ(pmrCtrls::DesignDelta(10, 900, 600), 15);
    EXPECT_EQ(pmrCtrls::DesignDelta(-1, 900, 600), -2);
    EXPECT_EQ(pmrCtrls::DesignDelta(5, 900, 0), 0);
}

// ---------------------------------------------------------------- browse grid

TEST_F(pmrCtrlsTest, FindNextFromTheLastCellGoesOnInTheNextRow) {
    auto report = Report(Numbered(5));
    TTestBrowseGrid& grid = Grid(report.get());
    struct TCase {
        std::string Text;
        Integer Row, Col;
        bool Found;
        Integer AtRow, AtCol;
    };
    // The search begins at the cell after the given column, so a start at 0,0 skips that cell and
    // finds row 1, whereas column -1 includes column 0. With five rows, index 5 lies behind the
    // end.
    const TCase cases[] = {
        {"Item", 0, 0, true, 1, 0},                                   // past the only matching cell of row 0
        {"Item", 2, 2, true, 3, 0},                                   // from the last cell
        {"Item", -4, -1, true, 0, 0},                                 // a negative row counts as 0
        {"Item 3", 0, -1, true, 2, 0},   {"Item", 4, 0, false, 0, 0}, // nothing after the last row's match
        {"Item", 5, 0, false, 0, 0},                                  // past the end
        {"Nothing", 0, -1, false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Text << " from " << c.Row << "," << c.Col);
        // The cursor is put back to 0,0 before each case. The cases that find nothing expect it
        // still there, which shows that a failed search does not move it.
        grid.SetCurCell(0, 0);
        EXPECT_EQ(grid.FindNextFrom(c.Text, c.Row, c.Col), c.Found);
        EXPECT_EQ(grid.CurRow(), c.AtRow);
        EXPECT_EQ(grid.CurCol(), c.AtCol);
    }
    EXPECT_TRUE(grid.FindFirst("Item 4"));
    EXPECT_EQ(grid.CurRow(), 3);
    // "Item 4" occurs in one row, so after FindFirst has stopped on it there is no further match.
    EXPECT_FALSE(grid.FindNext("Item 4"));
}

TEST_F(pmrCtrlsTest, DeletingTheCurrentRowKeepsTheIndexAndLeavesTheTotals) {
    auto report = Report(Numbered(4));
    TTestBrowseGrid& grid = Grid(report.get());
    auto* amount = report->Detail->DesignRows()->First()->First()->Next();
    // The amounts are 10, 20, 30 and 40. Deleting "Item 2" takes 20 off and leaves 80; deleting
    // "Item 4" later takes off 40 and leaves 40. The total has to follow the rows that are left.
    ASSERT_DOUBLE_EQ(amount->Total(), 100.0);
    grid.SetCurCell(1, 1);
    grid.DeleteRow();
    EXPECT_EQ(grid.CurRow(), 1);
    // The index stays at 1, and the row that moved up into that place, "Item 3", becomes the
    // current one.
    EXPECT_EQ(CellText(grid.Row(), 0), "Item 3");
    EXPECT_DOUBLE_EQ(amount->Total(), 80.0);
    EXPECT_EQ(Names(report->Items()), (std::vector<std::string>{"Item 1", "Item 3", "Item 4"}));
    // A row is reachable through the report's items, its row index and its section's own rows. A
    // deletion has to take it out of the three together, or one of them keeps a pointer to a row
    // that is gone.
    EXPECT_EQ(report->RowsIndex()->Count(), 3);
    EXPECT_EQ(report->Detail->Rows()->Count(), 3);
    // The last row deleted: the cursor stays on the new last row.
    grid.SetCurCell(2, 0);
    grid.DeleteRow();
    EXPECT_EQ(grid.CurRow(), 1);
    EXPECT_DOUBLE_EQ(amount->Total(), 40.0);
}

TEST_F(pmrCtrlsTest, SortingKeepsTheHeaderAndFooterRows) {
    auto report = Report({{1, "Beta", Currency(2)}, {2, "Alpha", Currency(1)}, {3, "Gamma", Currency(3)}}, false, true);
    // The band rows live in lists of their own. Names(report->Items()) therefore shows detail rows
    // alone, and sorting them cannot carry a header or footer row along.
    ASSERT_EQ(report->HeaderItems()->Count(), 1);
    ASSERT_EQ(report->FooterItems()->Count(), 1);
    TTestBrowseGrid& grid = Grid(report.get());
    grid.SetCurCell(0, 0);
    // The argument asks for descending order: false sorts Alpha, Beta, Gamma by the column the
    // cursor is in, true the other way round.
    grid.SortCurrent(false);
    EXPECT_EQ(Names(report->Items()), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    grid.SortCurrent(true);
    EXPECT_EQ(Names(report->Items()), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(report->HeaderItems()->Count(), 1);
    EXPECT_EQ(report->FooterItems()->Count(), 1);
    EXPECT_EQ(report->HeaderItems()->First()->DesignRow()->Section(), report->HeaderReport());
    EXPECT_EQ(report->FooterItems()->First()->DesignRow()->Section(), report->FooterReport());
    // The bands keep their places: header at the top, footer at the bottom, the rows between.
    EXPECT_EQ(grid.HeaderRect().Top, 0);
    EXPECT_EQ(grid.HeaderRect().Height(), grid.RowHeight());
    // The rows area begins on the last pixel line of the header band, so the two share one line.
    // With rows of 18 pixels the header covers 0 to 18, the rows begin at 17 and end at 182, and
    // the footer fills the rest down to 200.
    EXPECT_EQ(grid.RowsRect().Top, grid.RowHeight() - 1);
    EXPECT_EQ(grid.FooterRect().Bottom, 200);
    EXPECT_EQ(grid.YToRow(grid.RowsRect().Top), 0);
    // A point in the header or footer band belongs to no row and gives -1. Otherwise a click on a
    // band would select the detail row lying next to it.
    EXPECT_EQ(grid.YToRow(grid.RowsRect().Top - 1), -1);
    EXPECT_EQ(grid.YToRow(grid.FooterRect().Top), -1);
    EXPECT_EQ(grid.RowsRect().Bottom, 200 - grid.RowHeight());
}

TEST_F(pmrCtrlsTest, AColumnHiddenFromTheMenuIsListedUnderShow) {
    auto report = Report(Numbered(3));
    TTestBrowseGrid& grid = Grid(report.get());
    TMenuRecorder menu;
    menu.Build(grid);
    const std::string amount = prmLangs::_("Amount{$t-}");
    // The menu comparisons below need the caption in the form the grid shows it. The suffix leaves
    // the text unchanged here, and this check makes sure of it before the name is used.
    ASSERT_EQ(amount, "Amount"); // shown as it stands
    ASSERT_NE(menu.Find(amount, "Hide"), nullptr);
    EXPECT_EQ(menu.Find(amount, "Show"), nullptr);
    ASSERT_EQ(prmLangs::_("reports->mnuSortUp"), "mnuSortUp"); // the provider's translation
    EXPECT_NE(menu.Find(prmLangs::_("reports->mnuSortUp"), "Sort"), nullptr);
    EXPECT_NE(menu.Find(prmLangs::_("reports->mnuSelectInverse"), "Select"), nullptr);
    menu.Click(amount, "Hide");
    EXPECT_TRUE(report->Detail->DesignRows()->First()->First()->Next()->Hidden());
    // The recorder holds a snapshot, so the menu has to be built anew to see the column move from
    // "Hide" to "Show".
    menu.Build(grid);
    EXPECT_NE(menu.Find(amount, "Show"), nullptr);
    EXPECT_EQ(menu.Find(amount, "Hide"), nullptr);
    EXPECT_NE(menu.Find("Name", "Hide"), nullptr);
    menu.Click(amount, "Show");
    EXPECT_FALSE(report->Detail->DesignRows()->First()->First()->Next()->Hidden());
}

TEST_F(pmrCtrlsTest, TheSelectEntriesSelectByTextLikenessPositionAndInversion) {
    auto report = Report({{1, "North store"}, {2, "South store"}, {3, "North depot"}, {4, "East depot"}});
    TTestBrowseGrid& grid = Grid(report.get());
    auto answer = std::make_shared<TInputAnswer>();
    // The message box object is shared by the program. The boxer is taken off again at the end of
    // the test, so that later questions do not get these prepared answers.
    prmClasses::MsgBox()->SetMsgBoxer(answer);
    TMenuRecorder menu;
    struct TStep {
        const char* Entry;
        Integer CurRow;
        std::string Input;
        bool Confirm;
        std::vector<bool> Selected;
    };
    // The steps build on each other: each one expects the selection of the four rows that results
    // from those before it. After "mnuSelectFromCurrent" on row 2 the rows 2 and 3 are selected,
    // "mnuSelectCurrent" adds row 0, and "mnuUnSelect" takes row 2 away. The first step also shows
    // that "north" finds "North".
    const TStep steps[] = {
        {"reports->mnuSelectText", 0, "north", true, {true, false, true, false}},
        {"reports->mnuSelectText", 0, "", true, {true, false, true, false}},       // empty: no change
        {"reports->mnuSelectText", 0, "depot", false, {true, false, true, false}}, // cancelled
        {"reports->mnuSelectInverse", 0, "", true, {false, true, false, true}},
        {"reports->mnuUnSelectAll", 0, "", true, {false, false, false, false}},
        {"reports->mnuSelectLike", 2, "", true, {false, false, true, false}}, // "North depot": all its words
        {"reports->mnuUnSelectAll", 0, "", true, {false, false, false, false}},
        {"reports->mnuSelectFromCurrent", 2, "", true, {false, false, true, true}},
        {"reports->mnuSelectCurrent", 0, "", true, {true, false, true, true}},
        {"reports->mnuUnSelect", 2, "", true, {true, false, false, true}},
        {"reports->mnuSelectAll", 0, "", true, {true, true, true, true}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Entry);
        // The cursor is set for each step, because selecting the current row moves it on and the
        // next step would otherwise start from a different row.
        grid.SetCurCell(step.CurRow, 0);
        answer->Answer = step.Input;
        answer->Confirm = step.Confirm;
        menu.Build(grid);
        menu.Click(prmLangs::_(step.Entry), "Select");
        EXPECT_EQ(Selection(report->Items()), step.Selected);
    }
    // Selecting the current row moves the cursor down.
    grid.SetCurCell(1, 0);
    grid.SelectCurrent(true);
    EXPECT_EQ(grid.CurRow(), 2);
    EXPECT_EQ(answer->Asked.front(), prmLangs::_("reports->msgEnterText"));
    // Delete selected, then delete unselected.
    grid.SelectAll(false);
    // With the first and last rows selected, deleting the selected ones leaves the middle two.
    // Then "South store" alone is selected and deleting the unselected ones leaves just that row.
    report->Items()->First()->SetSelected(true);
    report->Items()->Last()->SetSelected(true);
    menu.Build(grid);
    menu.Click(prmLangs::_("reports->mnuDeleteSelected"), "Select");
    EXPECT_EQ(Names(report->Items()), (std::vector<std::string>{"South store", "North depot"}));
    report->Items()->First()->SetSelected(true);
    menu.Build(grid);
    menu.Click(prmLangs::_("reports->mnuDeleteUnSelected"), "Select");
    EXPECT_EQ(Names(report->Items()), (std::vector<std::string>{"South store"}));
    EXPECT_EQ(report->RowsIndex()->Count(), 1);
    // The cursor has to be brought back inside the one row that remains.
    EXPECT_EQ(grid.CurRow(), 0);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

TEST_F(pmrCtrlsTest, AClickTwoPixelsInsideATrailingEdgeSizesAndFourSelects) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto report = Report(Numbered(3), rtl);
        TTestBrowseGrid& grid = Grid(report.get(), rtl);
        const Integer y = grid.RowRect(1).Top + 5;
        const TRect first = grid.CellRect(1, 0);
        ASSERT_EQ(first.Width(), 200);
        // The trailing edge is where reading a cell ends: its right side from left to right, its
        // left side from right to left. Together with inward, which points from that edge into the
        // cell, one set of offsets serves both directions.
        const Integer edge = rtl ? first.Left : first.Right;
        const Integer inward = rtl ? 1 : -1;
        grid.MouseDown(mbLeft, {ssLeft}, edge + 4 * inward, y);
        EXPECT_EQ(grid.State(), pgsDown);
        EXPECT_EQ(grid.CurRow(), 1);
        EXPECT_EQ(grid.CurCol(), 0);
        grid.MouseUp(mbLeft, {}, edge + 4 * inward, y);
        // The cursor is moved to 2,2 first, away from the row pressed next. If a press for sizing
        // also selected a cell, the check of CurRow below would see 1 instead of 2.
        grid.SetCurCell(2, 2);
        grid.MouseDown(mbLeft, {ssLeft}, edge + 2 * inward, y);
        EXPECT_EQ(grid.State(), pgsResizeCol);
        EXPECT_EQ(grid.CurRow(), 2); // sizing does not move the cursor
        // Two lines are drawn while sizing. The last one in the list follows the pointer, as the
        // check after the move shows; the painting test finds the other at the start of the cell
        // being sized.
        EXPECT_EQ(grid.SizeGuides().size(), 2u);
        // 20 pixels outward: the first cell grows by 20 * 900 / 600 design units.
        grid.MouseMove({ssLeft}, edge - 20 * inward, y);
        EXPECT_EQ(grid.SizeGuides().back(), edge - 20 * inward);
        // The distance counts from the cell's edge and not from the point pressed two pixels
        // inside it. 20 pixels give 20 * 1.5 = 30 units and so 330 and 270; measured from the
        // press it would be 22 pixels and 33 units.
        grid.MouseUp(mbLeft, {}, edge - 20 * inward, y);
        EXPECT_EQ(grid.State(), pgsNone);
        EXPECT_TRUE(grid.SizeGuides().empty());
        auto* designRow = report->Detail->DesignRows()->First();
        EXPECT_EQ(designRow->First()->Width(), 330);
        EXPECT_EQ(designRow->First()->Next()->Width(), 270);
        // Near the leading edge of the second cell the first one sizes too.
        const TRect second = grid.CellRect(1, 1);
        // This point lies two pixels inside the second cell, on the other side of the shared edge.
        // Both sides have to start a sizing.
        grid.MouseDown(mbLeft, {ssLeft}, (rtl ? second.Right : second.Left) - inward * 2, y);
        EXPECT_EQ(grid.State(), pgsResizeCol);
        grid.MouseUp(mbLeft, {}, (rtl ? second.Right : second.Left) - inward * 2, y);
    }
}

TEST_F(pmrCtrlsTest, ASizingThatLeavesTenDesignUnitsOrLessIsRefused) {
    auto report = Report(Numbered(2));
    TTestBrowseGrid& grid = Grid(report.get());
    auto* designRow = report->Detail->DesignRows()->First();
    const TRect first = grid.CellRect(0, 0);
    const Integer y = first.Top + 5;
    // 194 pixels are 291 units: the second cell would keep 9.
    grid.MouseDown(mbLeft, {ssLeft}, first.Right - 1, y);
    grid.MouseMove({ssLeft}, first.Right + 194, y);
    grid.MouseUp(mbLeft, {}, first.Right + 194, y);
    EXPECT_EQ(designRow->First()->Width(), 300);
    EXPECT_EQ(designRow->First()->Next()->Width(), 300);
    // The refused attempt changed no width, so the rectangle read at the start still holds and the
    // second try can use it.
    grid.MouseDown(mbLeft, {ssLeft}, first.Right - 1, y);
    // There is no MouseMove before this release, so the release point itself decides the size. 192
    // pixels are 288 units, and 300 + 288 = 588.
    grid.MouseUp(mbLeft, {}, first.Right + 192, y); // 288 units leave 12
    EXPECT_EQ(designRow->First()->Width(), 588);
    EXPECT_EQ(designRow->First()->Next()->Width(), 12);
}

TEST_F(pmrCtrlsTest, KeysMoveTheCursorAndRightToLeftMirrorsLeftAndRight) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto report = Report(Numbered(30), rtl);
        TTestBrowseGrid& grid = Grid(report.get(), rtl);
        // Setting up the grid may already have announced a cell. Clearing the list leaves what the
        // keys cause.
        grid.Changes.clear();
        const Integer page = 200 / 18; // rows of 18 pixels that fit the rows area
        struct TKey {
            Word Key;
            TShiftState Shift;
            Integer Row, Col;
        };
        // Each key starts where the one before left the cursor. Left at column 0 stays there from
        // left to right but goes to column 1 from right to left, and Right then does the opposite.
        // Home and End go by column order and are not mirrored. Page down moves 200 / 18 = 11
        // rows, from 1 to 12.
        const TKey keys[] = {
            {tkKeys::VkLeft, {}, 0, rtl ? 1 : 0},
            {tkKeys::VkRight, {}, 0, rtl ? 0 : 1},
            {tkKeys::VkEnd, {}, 0, 2},
            {tkKeys::VkHome, {}, 0, 0},
            {tkKeys::VkDown, {}, 1, 0},
            {tkKeys::VkPageDown, {}, 1 + page, 0},
            {tkKeys::VkEnd, {ssCtrl}, 29, 0},
            {tkKeys::VkUp, {}, 28, 0},
            {tkKeys::VkHome, {ssCtrl}, 0, 0},
            {tkKeys::VkPageUp, {}, 0, 0},
        };
        for (const TKey& k : keys) {
            SCOPED_TRACE(k.Key);
            // KeyDown takes the key by reference and sets it to 0 when it has used it, so it needs
            // a variable. The 0 is expected even where the cursor cannot move, as for page up in
            // the first row.
            Word key = k.Key;
            grid.KeyDown(key, k.Shift);
            EXPECT_EQ(key, 0);
            EXPECT_EQ(grid.CurRow(), k.Row);
            EXPECT_EQ(grid.CurCol(), k.Col);
        }
        EXPECT_FALSE(grid.Changes.empty());
        EXPECT_EQ(grid.Changes.back(), grid.Cell());
        EXPECT_EQ(grid.RowHeight(), 18);
        EXPECT_EQ(grid.GetVCompletedItems(), page);
    }
}

TEST_F(pmrCtrlsTest, TheWordKeysWidenAndNarrowTheCurrentColumnInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto report = Report(Numbered(2), rtl);
        TTestBrowseGrid& grid = Grid(report.get(), rtl);
        auto* designRow = report->Detail->DesignRows()->First();
        grid.SetCurCell(0, 0);
        // Ctrl with Left widens and Ctrl with Right narrows in both reading directions, unlike the
        // plain arrow keys, which are mirrored.
        Word key = tkKeys::VkLeft;
        grid.KeyDown(key, {ssCtrl});
        EXPECT_EQ(designRow->First()->Width(), 302); // one pixel is 1.5 units, rounded away from zero
        key = tkKeys::VkRight;
        grid.KeyDown(key, {ssCtrl});
        // The key is set again because the call before may have cleared it. Each press changes the
        // width by one pixel, 1.5 units rounded to 2: 300 goes to 302, then by way of 300 to 298.
        grid.KeyDown(key = tkKeys::VkRight, {ssCtrl});
        EXPECT_EQ(designRow->First()->Width(), 298);
        EXPECT_EQ(grid.State(), pgsDown);
    }
}

TEST_F(pmrCtrlsTest, TheGridPaintsItsBandsTheCursorAndTheSizingGuides) {
    auto report = Report(Numbered(20), false, true);
    TTestBrowseGrid& grid = Grid(report.get());
    grid.SetCurCell(2, 1);
    QImage image = Grab(grid);
    ASSERT_EQ(image.width(), 600);
    const Integer h = grid.RowHeight();
    // The current cell in the highlight colour, its row's other cells mixed toward it.
    const TRect cursor = grid.CellRect(2, 1);
    EXPECT_EQ(Pixel(image, cursor.Left + 30, cursor.Top + 3), tkGraphics::ColorToRGB(clHighlight));
    // The same column one row further down must not be highlighted, so the colour belongs to the
    // cell under the cursor and not to its column.
    EXPECT_NE(Pixel(image, grid.CellRect(3, 1).Left + 30, cursor.Top + h + 3), tkGraphics::ColorToRGB(clHighlight));
    // The row's other cells keep their dark text on the mixed colour.
    const TRect other = grid.CellRect(2, 0);
    // Looks for the darkest pixel inside the cell, leaving out a border of one pixel so that grid
    // lines are not taken for text. Text painted in a light colour on the mixed background would
    // keep the value above 100.
    int darkest = 255;
    for (Integer y = other.Top + 1; y < other.Bottom - 1; ++y)
        for (Integer x = other.Left + 1; x < other.Right - 1; ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_LT(darkest, 100) << "the current row's text is not dark";
    // While an edge is dragged its guides lie across the whole height.
    const TRect first = grid.CellRect(0, 0);
    grid.MouseDown(mbLeft, {ssLeft}, first.Right - 1, first.Top + 3);
    grid.MouseMove({ssLeft}, first.Right + 40, first.Top + 3);
    image = Grab(grid);
    // The three heights fall into the header band, the rows area and the footer band. A guide that
    // stopped at the edge of the rows area would fail at 1 or 198.
    for (const Integer y : {1, 100, 198}) {
        EXPECT_EQ(Pixel(image, first.Right + 40, y), tkGraphics::ColorToRGB(clBtnShadow)) << y;
        EXPECT_EQ(Pixel(image, first.Left, y), tkGraphics::ColorToRGB(clBtnShadow)) << y;
    }
    grid.MouseUp(mbLeft, {}, first.Right + 40, first.Top + 3);
    image = Grab(grid);
    // After the release the column is 360 of 900 units wide, which is 240 pixels, so its new edge
    // lies where the guide was. The check is that the guide's colour is gone from there.
    EXPECT_NE(Pixel(image, first.Right + 40, 100), tkGraphics::ColorToRGB(clBtnShadow));
    // Without a report only the background.
    grid.SetReport(nullptr);
    image = Grab(grid);
    EXPECT_EQ(Pixel(image, 300, 100), tkGraphics::ColorToRGB(grid.Color()));
}

TEST_F(pmrCtrlsTest, TheBrowseGridRendersRightToLeftAndLeftToRight) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        std::vector<TTestLine> lines;
        for (Integer n = 1; n <= 12; ++n)
            lines.push_back(
                {n, rtl ? "صنف رقم " + std::to_string(n) : "Item " + std::to_string(n), Currency(n * 125), n});
        // Column titles as the detail titles row.
        auto report = Report(lines, rtl, true, [rtl](TTestReport& Report) {
            const char* titles[] = {"الصنف", "المبلغ", "الكمية", "Item", "Amount", "Quantity"};
            Integer index = rtl ? 0 : 3;
            // Gives the three columns their titles from one list, Arabic from index 0 and English
            // from index 3. The list holds exactly three for each direction, so it has to grow
            // along with the columns of the report.
            for (auto* cell = static_cast<TpmrDesignRows*>(Report.Detail->DesignRows())->First()->First();
                 cell != nullptr; cell = cell->Next())
                cell->Info().Title = titles[index++];
            Report.Detail->SetAppendDetailTitles(true);
        });
        TTestBrowseGrid& grid = Grid(report.get(), rtl, 600, 260);
        grid.SetMatchString(rtl ? "رقم 7" : "Item 7");
        grid.SetCurCell(3, 1);
        const QImage image = Grab(grid);
        EXPECT_TRUE(image.save(
            QString::fromStdString((PicturesFolder() / (rtl ? "browse-rtl.png" : "browse-ltr.png")).string())));
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectLaidOut(*grid.Widget(), rtl);
        // The current row's name, as the grid shows it.
        const std::string shown = CellText(grid.Row(), 0);
        kvtest::ExpectShownText(QString::fromStdString(shown), "the current row's name");
        // rfind with position 0 can match at the very start alone, so this tests for the prefix.
        EXPECT_EQ(shown.rfind(rtl ? "صنف رقم " : "Item ", 0), 0u) << shown;
        // The name column lies on the reading side's start.
        const TRect name = grid.CellRect(0, 0);
        // The first column starts at x = 0 from left to right and ends at x = 600 from right to
        // left.
        EXPECT_EQ(rtl ? name.Right : name.Left, rtl ? 600 : 0);
    }
}

TEST_F(pmrCtrlsTest, ThePartlyHiddenLastRowIsDrawnOnceAndOnlyInTheRowsArea) {
    for (const bool bands : {false, true}) {
        SCOPED_TRACE(bands ? "with a header and a footer" : "rows only");
        std::vector<TTestLine> lines;
        for (Integer n = 1; n <= 30; ++n)
            lines.push_back({n, "صنف رقم " + std::to_string(n), Currency(n * 125), n});
        auto report = Report(lines, true, bands);
        // What the rows look like with room for all of them.
        TTestBrowseGrid& tall = Grid(report.get(), true, 600, 800);
        // At a height of 800 the 30 rows of 18 pixels, 540 together, fit even with both bands.
        // This picture is the reference against which the cut-off grids are compared.
        const QImage full = Grab(tall);
        const TRect fullRows = tall.RowsRect();
        const TRect fullFooter = tall.FooterRect();
        const Integer h = tall.RowHeight();
        // The picture, the rectangles and the row height have been copied by now. The next call of
        // Grid frees this grid, and tall must not be used after that.
        tall.SetReport(nullptr);
        // A height whose last row is cut about in half.
        Integer height = 200;
        // Tries heights one pixel at a time until the strip left under the last whole row is
        // between a third and two thirds of a row, 6 to 12 pixels of 18. With bands, a height of
        // 200 has a rows area of 165 pixels and a rest of 3; 203 gives 168 and a rest of 6, which
        // ends the search. The rest grows by one per step, so the loop does end.
        for (;; ++height) {
            TTestBrowseGrid& probe = Grid(report.get(), true, 600, height);
            const Integer rest = probe.RowsRect().Height() % h;
            probe.SetReport(nullptr);
            if (rest >= h / 3 && rest <= 2 * h / 3) break;
        }
        for (const Integer top : {0, 4}) {
            SCOPED_TRACE(top);
            TTestBrowseGrid& grid = Grid(report.get(), true, 600, height);
            grid.SetTopIndex(top);
            ASSERT_EQ(grid.GetTopIndex(), top);
            const QImage image = Grab(grid);
            const TRect rows = grid.RowsRect();
            // Where the first visible row lies in the reference picture. With a top index of 4
            // that is 4 * 18 = 72 pixels below the start of the rows area.
            const Integer from = fullRows.Top + top * h;
            // Below its first line, which the header band's last line covers.
            EXPECT_EQ(image.copy(0, rows.Top + 1, 600, rows.Height() - 1),
                      full.copy(0, from + 1, 600, rows.Height() - 1))
                << "the rows area differs from the same rows with room for all";
            const TRect footer = grid.FooterRect();
            // Without bands there is no footer and the rows run down to the lower edge. With them
            // the footer strip must equal the one in the reference, which it would not if the cut
            // last row were painted into it.
            EXPECT_EQ(footer.Height(), bands ? h : 0);
            if (bands)
                EXPECT_EQ(image.copy(0, footer.Top, 600, footer.Height()),
                          full.copy(0, fullFooter.Top, 600, fullFooter.Height()))
                    << "the footer band shows more than the footer row";
            else
                EXPECT_EQ(rows.Bottom, height);
            const std::string name =
                std::string("browse-cut-") + (bands ? "bands" : "rows") + "-" + std::to_string(top) + ".png";
            EXPECT_TRUE(image.save(QString::fromStdString((PicturesFolder() / name).string())));
            grid.SetReport(nullptr);
        }
    }
}

TEST_F(pmrCtrlsTest, AGridWhoseReportWasSetToNoneNeverTouchesIt) {
    auto report = Report(Numbered(40), false, true);
    TTestBrowseGrid& grid = Grid(report.get());
    grid.SetCurCell(12, 1);
    grid.SetReport(nullptr);
    report.reset(); // freed: any later touch would be a use after free
    EXPECT_EQ(grid.Row(), nullptr);
    EXPECT_EQ(grid.Cell(), nullptr);
    EXPECT_EQ(grid.DetailCount(), 0);
    EXPECT_FALSE(grid.FindFirst("Item"));
    for (const Word k : {tkKeys::VkDown, tkKeys::VkEnd, tkKeys::VkLeft}) {
        // A copy, because KeyDown takes the key by reference and may change it.
        Word key = k;
        grid.KeyDown(key, {});
    }
    // Ctrl+C reaches the copy code with neither a row nor a cell to copy.
    Word copy = 'C';
    grid.KeyDown(copy, {ssCtrl});
    grid.MouseDown(mbLeft, {ssLeft}, 100, 50);
    grid.MouseUp(mbLeft, {}, 100, 50);
    grid.DblClick();
    grid.DeleteRow();
    grid.SelectAll(true);
    grid.DeleteSelected(true);
    grid.SortCurrent(false);
    TMenuRecorder menu;
    menu.Build(grid);
    // The menu can still be built, and DoBuildMenu still reports it as handled, but no columns are
    // there to be listed under "Hide".
    EXPECT_EQ(menu.Find("Name", "Hide"), nullptr);
    const QImage image = Grab(grid);
    EXPECT_EQ(Pixel(image, 300, 100), tkGraphics::ColorToRGB(grid.Color()));
}

TEST_F(pmrCtrlsTest, ADoubleClickRunsTheDefaultChainOfTheCurrentCell) {
    auto report = Report(Numbered(3));
    TTestBrowseGrid& grid = Grid(report.get());
    std::vector<std::string> ran;
    // The action is put on one cell of the second row. A double-click takes no position of its
    // own, so the cursor has to be on that cell for the action to run.
    report->Items()->First()->Next()->GetCellByIndex(0)->SetAction(
        [&](TkvrCell* Cell) { ran.push_back(Cell->DisplayText()); });
    grid.SetCurCell(1, 0);
    grid.DblClick();
    EXPECT_EQ(ran, (std::vector<std::string>{"Item 2"}));
    grid.SetReport(nullptr);
    grid.DblClick(); // no report: nothing to run
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(pmrCtrlsTest, CopyEntriesPutTabSeparatedTextOnTheClipboard) {
    auto report = Report({{1, "Alpha", Currency(5), 2}, {2, "Beta", Currency(7), 3}});
    TTestBrowseGrid& grid = Grid(report.get());
    grid.SetCurCell(1, 0);
    grid.CopyCell();
    EXPECT_EQ(prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT), "Beta");
    grid.CopyRow();
    const std::string row = prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT);
    EXPECT_EQ(row.substr(0, 5), "Beta\t");
    // Three cells give two tabs: the tab stands between cells and does not follow the last one. In
    // the copy of the whole report rows are parted by a carriage return and a line feed.
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 2);
    grid.CopyAll();
    const std::string all = prmUtils::GetClipboardText(osDesktop::CF_UNICODETEXT);
    EXPECT_EQ(all.substr(0, 6), "Alpha\t");
    EXPECT_NE(all.find("\r\nBeta\t"), std::string::npos);
}

// ---------------------------------------------------------------- combo boxes

TEST_F(pmrCtrlsTest, APenStyleWithoutAnItemKeepsThePreviousSelection) {
    TprmPenStyleComboBox pens;
    pens.Loaded();
    ASSERT_EQ(pens.Items()->Count(), 5);
    EXPECT_EQ(pens.Items()->Items(0)->Text(), prmLangs::_("الافتراضي"));
    EXPECT_EQ(pens.PenStyle(), ppsDefault);
    for (const TpmrPenStyle style : {ppsNone, ppsLine, ppsDash, ppsDot, ppsDefault}) {
        pens.SetPenStyle(style);
        EXPECT_EQ(pens.PenStyle(), style);
    }
    pens.SetPenStyle(ppsDash);
    // These styles have no item in the list of five. Setting one leaves both the index and the
    // style that is read back at the dash, instead of clearing the selection.
    for (const TpmrPenStyle style : {ppsDouble, ppsSilver, ppsTriple}) {
        pens.SetPenStyle(style);
        EXPECT_EQ(pens.PenStyle(), ppsDash);
        EXPECT_EQ(pens.ItemIndex(), 3);
    }
}

TEST_F(pmrCtrlsTest, TextAlignmentSelectsTheItemOfExactlyTheSet) {
    TprmTextAlignmentComboBox alignment;
    alignment.Loaded();
    ASSERT_EQ(alignment.Items()->Count(), 5);
    struct TCase {
        TTextFlags Flags;
        Integer Index;
    };
    // The whole set has to match an item. {txtLeft} is item 4 and {txtLeft, txtDefaultReading}
    // item 3, while a set with one flag more or fewer than an item, such as {txtRight}, falls back
    // to item 0.
    const TCase cases[] = {
        {{txtDefault}, 0},
        {{txtRight, txtDefaultReading}, 1},
        {{txtCenter, txtDefaultReading}, 2},
        {{txtLeft, txtDefaultReading}, 3},
        {{txtLeft}, 4},
        {{txtRight}, 0},
        {{txtCenter}, 0},
        {{}, 0},
        {{txtLeft, txtDefaultReading, txtRtlReading}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        // Each case starts from item 2, so a result of 0 comes from the call and not from what was
        // selected before.
        alignment.SetItemIndex(2);
        alignment.SetTextFlags(c.Flags);
        EXPECT_EQ(alignment.ItemIndex(), c.Index);
        // A set that fell back to item 0 cannot be read back, since the item's own flags are
        // returned. {txtRight}, for one, comes back as {txtDefault}, as checked after the loop.
        if (c.Index != 0) {
            EXPECT_EQ(alignment.TextFlags(), c.Flags);
        }
    }
    alignment.SetTextFlags({txtRight});
    EXPECT_EQ(alignment.TextFlags(), (TTextFlags{txtDefault}));
}

TEST_F(pmrCtrlsTest, FontSizesAreListedInOrderAndTypedSizesAllowed) {
    TprmFontSizesComboBox sizes;
    sizes.Loaded();
    ASSERT_EQ(sizes.Items()->Count(), 27);
    EXPECT_EQ(sizes.Items()->Items(0)->Text(), "0");
    EXPECT_EQ(sizes.Items()->Items(11)->Text(), "19");
    EXPECT_EQ(sizes.Items()->Items(26)->Text(), "70");
    EXPECT_TRUE(sizes.AllowEdit());
}

TEST_F(pmrCtrlsTest, TheSameReportSetTwiceDoesNotReloadTheDesignCells) {
    auto report = Report(Numbered(1));
    TpmrDesignCellsComboBox cells;
    cells.SetReport(report.get());
    ASSERT_EQ(cells.Items()->Count(), 3);
    auto* name = static_cast<TpmrDesignCell*>(report->Detail->DesignRows()->First()->First());
    EXPECT_EQ(cells.Items()->Items(0)->Text(), "Name");
    EXPECT_EQ(cells.Items()->Items(0)->Data(), name);
    // Changed after the list was filled, this value serves as a marker: an item's Name shows it as
    // soon as the list has been loaded again, and the old one until then.
    name->Info().Guid = "{0D2E5A58-6C3B-4C55-9E3E-2B6F0F6B4D11}";
    TprmListItem* first = cells.Items()->Items(0);
    const std::string oldGuid = first->Name();
    // If the old and the new value were equal, the checks for a reload below would prove nothing.
    ASSERT_NE(oldGuid, name->Info().Guid);
    cells.SetReport(report.get());
    EXPECT_EQ(cells.Items()->Items(0), first);
    EXPECT_EQ(cells.Items()->Items(0)->Name(), oldGuid); // not reloaded: the new GUID is not there
    // Setting none empties nothing, but the box forgets which report it had. The same report set
    // afterwards counts as a new one and is loaded again, which the marker shows.
    cells.SetReport(nullptr);
    EXPECT_EQ(cells.Items()->Count(), 3); // none keeps the items
    cells.SetReport(report.get());
    EXPECT_EQ(cells.Items()->Items(0)->Name(), name->Info().Guid);
}

// The test's CUPS server holds pmrA and pmrB; without it there is no
// printer and the list is the empty item alone.
TEST_F(pmrCtrlsTest, ThePrinterListStartsWithAnEmptyItem) {
    const bool cups = pmrtest::TTestCups::Instance().Running();
    // The refresh has to come before the box loads, because its items are compared with the queues
    // the printer object holds at that moment.
    pmrPrinters::pmrPrinter().Refresh();
    TpmrPrintersComboBox printers;
    printers.Loaded();
    ASSERT_GE(printers.Items()->Count(), 1);
    EXPECT_EQ(printers.Items()->Items(0)->Text(), "");
    TStrings& queues = pmrPrinters::pmrPrinter().Printers();
    // The empty item takes index 0, so queue i is item i + 1 and the list is one longer than the
    // number of queues. This holds with no printer too.
    ASSERT_EQ(printers.Items()->Count(), queues.Count() + 1);
    for (Integer i = 0; i < queues.Count(); ++i) {
        EXPECT_EQ(printers.Items()->Items(i + 1)->Text(), queues.Strings(i));
        EXPECT_EQ(printers.Items()->Items(i + 1)->Name(), queues.Strings(i));
    }
    // The skip comes after the checks that hold without a server, so those run in either case. The
    // names below need the test's own two queues, which with the empty item make three.
    if (!cups) GTEST_SKIP() << "no CUPS server for the test: " << pmrtest::TTestCups::Instance().Error();
    ASSERT_EQ(printers.Items()->Count(), 3);
    EXPECT_EQ(printers.Items()->Items(1)->Name(), "pmrA");
    EXPECT_EQ(printers.Items()->Items(2)->Name(), "pmrB");
}

// ---------------------------------------------------------------- design grid

namespace {

// The three lists record the grid's events: a request to edit a section, a request to edit a cell,
// and a move to another cell. The pointers belong to the report and are only compared.
class TTestDesignGrid : public TFixedFontGrid<TpmrDesignGrid> {
public:
    std::vector<TpmrSection*> EditedSections;
    std::vector<TpmrDesignCell*> EditedCells;
    std::vector<TpmrDesignCell*> Changes;
    TTestDesignGrid() {
        OnEditSection = [this](TControl*, TpmrSection* Section) { EditedSections.push_back(Section); };
        OnEditCell = [this](TControl*, TpmrDesignCell* Cell) { EditedCells.push_back(Cell); };
        OnCellChanged = [this](TControl*, TpmrDesignCell* Cell) { Changes.push_back(Cell); };
    }
};

// Adds a design grid to the base fixture, along with reports that have a design and no generated
// rows, and helpers that read row widths and layout names in order. Comparing those lists tells a
// test where a dragged, deleted or aligned cell ended up.
class pmrCtrlsDesignTest : public pmrCtrlsTest {
protected:
    void TearDown() override {
        // The design grid goes first, since the base class's TearDown finalizes the languages.
        if (FDesign) FDesign->SetReport(nullptr);
        FDesign.reset();
        pmrCtrlsTest::TearDown();
    }

    // A report whose Detail section has design rows of the given widths
    // (cells Name, Amount, Qty, Price, Name ... in turn); the report header
    // and footer sections are visible too, the header without rows.
    static std::unique_ptr<TTestReport> Design(const std::vector<std::vector<Integer>>& Rows,
                                               bool RightToLeft = false) {
        // Generate is not called here: the design grid works on design rows, and the two lines of
        // data serve just to make a report.
        auto report = MakeReport(Numbered(2));
        report->SetLangName(RightToLeft ? "Arabic" : "English");
        report->LanguageChanged();
        const char* layouts[] = {"Name", "Amount", "Qty", "Price"};
        for (size_t r = 0; r < Rows.size(); ++r)
            for (size_t c = 0; c < Rows[r].size(); ++c)
                report->AddCell(report->Detail, Integer(r), layouts[c % 4])->SetWidth(Rows[r][c]);
        // The three sections are made visible one by one, the header although it has no cells.
        // Tests use it as the example of an empty section.
        for (TpmrSection* section : {report->Detail, static_cast<TpmrSection*>(report->HeaderReport()),
                                     static_cast<TpmrSection*>(report->FooterReport())})
            section->HitVisible();
        return report;
    }

    TTestDesignGrid& DesignGrid(TpmrCustomReport* Report, bool RightToLeft = false, Integer Width = 600,
                                Integer Height = 300) {
        FDesign = rtl::New<TTestDesignGrid>();
        if (RightToLeft) FDesign->SetBiDiMode(bdRightToLeft);
        FDesign->SetBounds(0, 0, Width, Height);
        // Corrects the size for the frame in the same way as Grid does, so that the client area
        // comes out at Width by Height.
        FDesign->SetBounds(0, 0, 2 * Width - FDesign->ClientRect().Width(),
                           2 * Height - FDesign->ClientRect().Height());
        FDesign->CalcFontHeight();
        FDesign->SetReport(Report);
        return *FDesign;
    }

    static TpmrDesignRow* DesignRow(TTestReport& Report, Integer Index) {
        return dynamic_cast<TpmrDesignRow*>(Report.Detail->DesignRows()->GetByIndex(Index));
    }
    static std::vector<Integer> Widths(const TkvrDesignRow* Row) {
        std::vector<Integer> widths;
        for (TkvrDesignCell* cell = Row->First(); cell != nullptr; cell = cell->Next())
            widths.push_back(cell->Width());
        return widths;
    }
    static std::vector<std::string> Layouts(const TkvrDesignRow* Row) {
        std::vector<std::string> names;
        for (TkvrDesignCell* cell = Row->First(); cell != nullptr; cell = cell->Next())
            names.push_back(cell->Layout() != nullptr ? cell->Layout()->Name() : "?");
        return names;
    }
    // A point inside cell Col of the row, at Fraction of its width from its left.
    TPoint At(const TpmrDesignRow* Row, Integer Col, double Fraction) const {
        // Asks the fixture's design grid for the rectangle, so DesignGrid must have been called
        // before. The point follows the present layout and has to be taken again after a change of
        // cells or widths.
        const TRect r = FDesign->CellRect(Row, Col);
        return {r.Left + Integer((r.Right - r.Left) * Fraction), r.Top + 5};
    }

    std::unique_ptr<TTestDesignGrid> FDesign;
};

} // namespace

TEST_F(pmrCtrlsDesignTest, PageValuesComeFromTheReportOrAnA4Page) {
    TTestDesignGrid& empty = DesignGrid(nullptr);
    // Without a report the sizes are in thousandths of an inch: 210 by 297 millimetres are 8.268
    // by 11.693 inches, and the margin of 394 is 10 millimetres.
    EXPECT_EQ(empty.PageWidth(), 8268);
    EXPECT_EQ(empty.PageHeight(), 11693);
    EXPECT_EQ(empty.MarginLeft(), 394);
    EXPECT_EQ(empty.MarginRight(), 394);
    EXPECT_EQ(empty.UnitScale(), 100);
    auto report = Design({{300, 300}});
    TTestDesignGrid& grid = DesignGrid(report.get());
    // The report counts in tenths of a millimetre, so the width of 210 millimetres is 2100.
    EXPECT_EQ(grid.PageWidth(), 2100);
    EXPECT_EQ(grid.UnitScale(), 10);
    report->PrintInfo().Units = suHiEnglish;
    EXPECT_EQ(grid.UnitScale(), 100);
    // 600 pixels over 2100 units: zoom 28 %, margins of 28 pixels, the ruler above.
    EXPECT_EQ(grid.Zoom(), 28);
    // 600 / 2100 is 0.2857, cut down to 28 percent. A margin of 100 units then takes 28 pixels on
    // each side, which leaves 572 - 28 = 544 pixels for the rows; the test of live sizing uses
    // that width.
    EXPECT_EQ(grid.RowsRect().Left, 28);
    EXPECT_EQ(grid.RowsRect().Right, 572);
    EXPECT_EQ(grid.RowsRect().Top, grid.RulerHeight());
    grid.SetShowRuler(false);
    EXPECT_EQ(grid.RowsRect().Top, 0);
    // The first section with rows is current; a section is its caption row, its rows and one empty row.
    EXPECT_EQ(grid.Section(), report->Detail);
    EXPECT_EQ(grid.SectionHeight(report->Detail), 3 * grid.RowHeight());
    EXPECT_EQ(grid.SectionHeight(static_cast<TpmrSection*>(report->HeaderReport())), 2 * grid.RowHeight());
    EXPECT_EQ(grid.Caption(), report->Detail->Caption());
}

TEST_F(pmrCtrlsDesignTest, ADropOnACellsRightHalfPutsTheCellBeforeItAndOnTheLeftHalfAfterIt) {
    // The halves are those of the screen, left and right, and not of the reading direction. The
    // same fractions have to give the same order of cells in both passes.
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto report = Design({{250, 250, 250, 250}}, rtl);
        TTestDesignGrid& grid = DesignGrid(report.get(), rtl);
        TpmrDesignRow* row = DesignRow(*report, 0);
        ASSERT_EQ(Layouts(row), (std::vector<std::string>{"Name", "Amount", "Qty", "Price"}));
        // Name onto Qty's right half: before Qty.
        TPoint p = At(row, 2, 0.75);
        // A node made from a cell that already sits in a row stands for moving that cell. A node
        // that is handed a newly made cell, as in the test for the column list, stands for adding
        // it.
        TpmrDragNode name(static_cast<TpmrDesignCell*>(row->First()));
        ASSERT_TRUE(grid.DragOver(&name, p.X, p.Y));
        grid.DragDrop(name, p.X, p.Y, false);
        EXPECT_EQ(Layouts(row), (std::vector<std::string>{"Amount", "Name", "Qty", "Price"}));
        // Price onto Amount's left half: after Amount.
        p = At(row, 0, 0.25);
        // The last cell is asked for through the base class by name. The point was taken anew
        // before this, because the first drop has changed which cell lies where.
        TpmrDragNode price(static_cast<TpmrDesignCell*>(row->TkvrDesignRow::Last()));
        grid.DragDrop(price, p.X, p.Y, false);
        EXPECT_EQ(Layouts(row), (std::vector<std::string>{"Amount", "Price", "Name", "Qty"}));
        // With Ctrl a new cell of the dragged layout follows the cell under the point.
        p = At(row, 3, 0.75);
        TpmrDragNode amount(static_cast<TpmrDesignCell*>(row->First()));
        // The last argument stands for the Ctrl key. With it the dragged cell stays where it is
        // and the row grows from four cells to five.
        grid.DragDrop(amount, p.X, p.Y, true);
        EXPECT_EQ(Layouts(row), (std::vector<std::string>{"Amount", "Price", "Name", "Qty", "Amount"}));
    }
}

TEST_F(pmrCtrlsDesignTest, DraggingTheLastCellOutOfARowFreesTheRowAndCtrlCopies) {
    auto report = Design({{500, 500}, {1000}});
    TTestDesignGrid& grid = DesignGrid(report.get());
    TpmrDesignRow* first = DesignRow(*report, 0);
    TpmrDesignRow* second = DesignRow(*report, 1);
    const TPoint target = At(first, 0, 0.5);
    {
        TpmrDragNode copy(static_cast<TpmrDesignCell*>(second->First()));
        // The row the copy came from keeps its cell, so there are still two rows. The copy ends up
        // last in the row, although the point lies in the first cell.
        grid.DragDrop(copy, target.X, target.Y, true);
    }
    EXPECT_EQ(Layouts(first), (std::vector<std::string>{"Name", "Amount", "Name"}));
    ASSERT_EQ(report->Detail->DesignRows()->Count(), 2);
    {
        TpmrDragNode move(static_cast<TpmrDesignCell*>(second->First()));
        // This takes the only cell out of the second row, and the row is freed with it. The
        // pointer second must not be used from here on.
        grid.DragDrop(move, target.X, target.Y, false);
    }
    ASSERT_EQ(report->Detail->DesignRows()->Count(), 1);
    EXPECT_EQ(Layouts(DesignRow(*report, 0)), (std::vector<std::string>{"Name", "Amount", "Name", "Name"}));
    // Below the section's rows a new row takes the cell.
    const TRect band = grid.SectionRect(report->Detail);
    {
        TpmrDragNode move(static_cast<TpmrDesignCell*>(first->First()));
        // Two pixels above the lower edge of the section lies its empty row, which accepts a cell
        // by becoming a new design row.
        grid.DragDrop(move, 300, band.Bottom - 2, false);
    }
    ASSERT_EQ(report->Detail->DesignRows()->Count(), 2);
    EXPECT_EQ(Layouts(DesignRow(*report, 1)), (std::vector<std::string>{"Name"}));
}

TEST_F(pmrCtrlsDesignTest, ANewCellFromTheColumnListJoinsTheRowUnderThePoint) {
    auto report = Design({{500, 500}});
    TTestDesignGrid& grid = DesignGrid(report.get());
    TpmrDesignRow* row = DesignRow(*report, 0);
    auto made = [&] {
        // The cell is made without a row and belongs to the drag node at first. The drop hands it
        // to a row, after which the node no longer counts as new.
        auto cell = rtl::New<TpmrDesignCell>(nullptr);
        cell->SetLayout(report->Layout("Price"));
        return cell;
    };
    const TPoint p = At(row, 0, 0.9);
    {
        TpmrDragNode drag(made());
        ASSERT_TRUE(drag.IsNewNode());
        // The point is at nine tenths of "Name", in its right half, so the new cell goes before it
        // and becomes the first of the row.
        grid.DragDrop(drag, p.X, p.Y, false);
        EXPECT_FALSE(drag.IsNewNode());
    }
    EXPECT_EQ(Layouts(row), (std::vector<std::string>{"Price", "Name", "Amount"}));
    {
        // Outside every row: a new row of the current section.
        TpmrDragNode drag(made());
        grid.DragDrop(drag, 300, grid.ClientRect().Bottom - 2, false);
    }
    ASSERT_EQ(report->Detail->DesignRows()->Count(), 2);
    EXPECT_EQ(Layouts(DesignRow(*report, 1)), (std::vector<std::string>{"Price"}));
}

TEST_F(pmrCtrlsDesignTest, AligningToTheRowAboveSumsOrSharesTheWidths) {
    struct TCase {
        std::vector<Integer> Above, Current, Expected;
    };
    // Only the number of cells in the current row counts, not their widths. Spare upper widths are
    // summed into the last cell, 300 + 500 = 800. Missing ones are made by dividing the last upper
    // width: 700 / 2 = 350, and 700 / 3 = 233, where the rest is dropped and the row sums to 999.
    const TCase cases[] = {
        {{200, 300, 500}, {400, 600}, {200, 800}},      // two to three: the upper second and third summed
        {{300, 700}, {100, 100, 100}, {300, 350, 350}}, // three to two: the upper second halved
        {{300, 700}, {100, 100, 100, 100}, {300, 233, 233, 233}},
        {{250, 250, 500}, {1, 2, 3}, {250, 250, 500}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Current.size());
        auto report = Design({c.Above, c.Current});
        TTestDesignGrid& grid = DesignGrid(report.get());
        grid.SetCurCell(1, 0);
        // The argument true takes the row above as the model, false the row below. The model row
        // itself must not change.
        grid.AlignCellsAs(true);
        EXPECT_EQ(Widths(DesignRow(*report, 1)), c.Expected);
        EXPECT_EQ(Widths(DesignRow(*report, 0)), c.Above);
        // And the upper row to the one below.
        grid.SetCurCell(0, 0);
        grid.AlignCellsAs(false);
        grid.SetCurCell(1, 0);
        grid.AlignCellsAs(false); // the last row has none below: nothing
        EXPECT_EQ(Widths(DesignRow(*report, 1)), c.Expected);
    }
}

TEST_F(pmrCtrlsDesignTest, TheMenuAlignsEveryRowToAboutAThousandAndMakesARowEqual) {
    auto report = Design({{300, 300, 300}, {1, 2}, {0}});
    DesignRow(*report, 2)->First()->SetWidth(0);
    TTestDesignGrid& grid = DesignGrid(report.get());
    TMenuRecorder menu;
    menu.Build(grid);
    menu.Click(prmLangs::_("reports->AlignCellsMnu"));
    // Each width becomes its share of 1000, brought down to a multiple of ten: 333 gives 330 and
    // 666 gives 660, so a row can end at 990. The row whose widths sum to 0 has no shares and
    // stays as it is.
    EXPECT_EQ(Widths(DesignRow(*report, 0)), (std::vector<Integer>{330, 330, 330}));
    EXPECT_EQ(Widths(DesignRow(*report, 1)), (std::vector<Integer>{330, 660}));
    EXPECT_EQ(Widths(DesignRow(*report, 2)), (std::vector<Integer>{0}));
    grid.SetCurCell(1, 0);
    menu.Build(grid);
    menu.Click(prmLangs::_("reports->MakeEqualMnu"));
    // Each cell of the row gets 1000, not a share of it. Widths count in relation to each other,
    // so a row summing to 2000 still shows two equal halves.
    EXPECT_EQ(Widths(DesignRow(*report, 1)), (std::vector<Integer>{1000, 1000}));
    // The sections sub-menu lists every section; choosing one makes it current.
    menu.Build(grid);
    // The pointers lead into the recorder's list and hold as long as the menu is not built again,
    // so the click below comes before any other build.
    std::vector<const TMenuEntry*> sections;
    for (const TMenuEntry& entry : menu.Entries)
        if (entry.Parent == "Sections") sections.push_back(&entry);
    ASSERT_EQ(Integer(sections.size()), grid.Sections().Count());
    auto* footer = static_cast<TpmrSection*>(report->FooterReport());
    // The items are listed in the order of the grid's sections, so a section's index in the grid
    // also finds its menu item.
    const TMenuEntry* entry = sections[size_t(grid.Sections().IndexOf(footer))];
    EXPECT_EQ(entry->Caption, prmLangs::_(footer->Caption() + "{$t-}"));
    entry->OnClick(nullptr);
    EXPECT_EQ(grid.Section(), footer);
}

TEST_F(pmrCtrlsDesignTest, RowsMoveUpAndDownAndADeletedRowIsAskedFor) {
    auto report = Design({{1000}, {500, 500}, {250, 250, 500}});
    TTestDesignGrid& grid = DesignGrid(report.get());
    grid.SetCurCell(1, 0);
    grid.LineUp();
    // The cursor goes along with the row it moved, so a second call carries on with the same row.
    // In the first place that call does nothing.
    EXPECT_EQ(grid.CurRow(), 0);
    EXPECT_EQ(Widths(DesignRow(*report, 0)), (std::vector<Integer>{500, 500}));
    grid.LineUp(); // the first row stays
    EXPECT_EQ(grid.CurRow(), 0);
    Word key = tkKeys::VkDown;
    grid.KeyDown(key, {ssAlt}); // scroll down: line down
    EXPECT_EQ(grid.CurRow(), 1);
    EXPECT_EQ(Widths(DesignRow(*report, 1)), (std::vector<Integer>{500, 500}));
    auto answer = std::make_shared<TInputAnswer>();
    prmClasses::MsgBox()->SetMsgBoxer(answer);
    // Three rows become two, and the question is recorded once. A grid that deleted without asking
    // would leave Asked empty.
    grid.LineDelete(); // the boxer answers its default, yes
    EXPECT_EQ(answer->Asked, (std::vector<std::string>{prmLangs::_("reports->msgDeleteCurrentRow")}));
    EXPECT_EQ(report->Detail->DesignRows()->Count(), 2);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

TEST_F(pmrCtrlsDesignTest, TheDeleteKeyFreesTheCellAndARowLeftEmpty) {
    auto report = Design({{500, 500}, {1000}});
    TTestDesignGrid& grid = DesignGrid(report.get());
    grid.SetCurCell(0, 1);
    // SetCurCell above may have announced a cell itself. After the clearing, exactly one
    // announcement has to come from the deletion, and it must name the new current cell and not
    // the freed one.
    grid.Changes.clear();
    Word key = tkKeys::VkDelete;
    grid.KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Layouts(DesignRow(*report, 0)), (std::vector<std::string>{"Name"}));
    ASSERT_EQ(grid.Changes.size(), 1u);
    EXPECT_EQ(grid.Changes.back(), grid.CurDesignCell());
    grid.SetCurCell(1, 0);
    // The row had a single cell, so the row goes with it and the cursor moves to the row that is
    // left.
    grid.KeyDown(key = tkKeys::VkDelete, {});
    EXPECT_EQ(report->Detail->DesignRows()->Count(), 1);
    EXPECT_EQ(grid.CurRow(), 0);
}

TEST_F(pmrCtrlsDesignTest, KeysMoveOverTheSectionsRowsAndRightToLeftMirrorsLeftAndRight) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto report = Design({{300, 300, 400}, {500, 500}, {1000}}, rtl);
        TTestDesignGrid& grid = DesignGrid(report.get(), rtl);
        struct TKey {
            Word Key;
            TShiftState Shift;
            Integer Row, Col;
        };
        // The rows have 3, 2 and 1 cells, so the column has to be brought into range on a change
        // of row: from column 2 of the first row Down leads to column 1 of the second, and
        // Ctrl+End to column 0 of the last.
        const TKey keys[] = {
            {tkKeys::VkLeft, {}, 0, rtl ? 1 : 0}, {tkKeys::VkRight, {}, 0, rtl ? 0 : 1}, {tkKeys::VkEnd, {}, 0, 2},
            {tkKeys::VkDown, {}, 1, 1},           {tkKeys::VkEnd, {ssCtrl}, 2, 0},       {tkKeys::VkUp, {}, 1, 0},
            {tkKeys::VkHome, {ssCtrl}, 0, 0},
        };
        for (const TKey& k : keys) {
            SCOPED_TRACE(k.Key);
            Word key = k.Key;
            grid.KeyDown(key, k.Shift);
            EXPECT_EQ(key, 0);
            EXPECT_EQ(grid.CurRow(), k.Row);
            EXPECT_EQ(grid.CurCol(), k.Col);
        }
        EXPECT_EQ(grid.Changes.back(), grid.CurDesignCell());
        // The page keys are not the design grid's: they pass on.
        Word page = tkKeys::VkPageDown;
        grid.KeyDown(page, {});
        // A key the grid does not use keeps its value, which is how a caller can tell it apart
        // from one that was handled.
        EXPECT_EQ(page, tkKeys::VkPageDown);
    }
}

TEST_F(pmrCtrlsDesignTest, TabSkipsSectionsWithoutRows) {
    auto report = Design({{1000}});
    auto* footer = static_cast<TpmrSection*>(report->FooterReport());
    // This cell gives the footer a row, so Detail and the footer have rows and the header has
    // none. Tab then goes back and forth between the two, wrapping round at the end.
    report->AddCell(footer, 0, "Name");
    TTestDesignGrid& grid = DesignGrid(report.get());
    ASSERT_EQ(grid.Section(), report->Detail);
    std::vector<TpmrSection*> visited;
    for (int i = 0; i < 3; ++i) {
        Word key = tkKeys::VkTab;
        grid.KeyDown(key, {});
        EXPECT_EQ(key, 0);
        visited.push_back(grid.Section());
    }
    EXPECT_EQ(visited, (std::vector<TpmrSection*>{footer, report->Detail, footer}));
    // On a window with another control a real tab key press reaches the
    // grid; the window's focus chain does not take it.
    TCustomForm form;
    TEdit edit;
    // The edit gives the window a second control to which Tab could move the focus. The grid's
    // section changing from the footer back to Detail shows that the key reached the grid instead.
    edit.SetParent(&form);
    grid.SetParent(&form);
    form.Widget()->show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(grid.Widget(), &press);
    EXPECT_EQ(grid.Section(), report->Detail);
    form.Widget()->hide();
    // The grid belongs to the fixture and outlives the form, which is a local of this test, so it
    // is taken off the form before the form goes.
    grid.SetParent(nullptr);
    edit.SetParent(nullptr);
}

TEST_F(pmrCtrlsDesignTest, ADoubleClickOnACaptionRowEditsThatSection) {
    auto report = Design({{500, 500}});
    auto* footer = static_cast<TpmrSection*>(report->FooterReport());
    TTestDesignGrid& grid = DesignGrid(report.get());
    const TRect band = grid.SectionRect(footer);
    // The first click of the double-click makes the section current.
    grid.MouseDown(mbLeft, {ssLeft}, 300, band.Top + 3);
    grid.MouseUp(mbLeft, {}, 300, band.Top + 3);
    EXPECT_EQ(grid.Section(), footer);
    // DblClick takes no coordinates. It acts on what the press before it made current: the section
    // after a press on a caption row, the cell after a press on a cell.
    grid.DblClick();
    EXPECT_EQ(grid.EditedSections, (std::vector<TpmrSection*>{footer}));
    // On a cell the cell's editor opens.
    const TPoint p = At(DesignRow(*report, 0), 1, 0.5);
    grid.MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
    grid.MouseUp(mbLeft, {}, p.X, p.Y);
    grid.DblClick();
    ASSERT_EQ(grid.EditedCells.size(), 1u);
    EXPECT_EQ(grid.EditedCells[0], DesignRow(*report, 0)->First()->Next());
    EXPECT_EQ(grid.Section(), report->Detail);
}

TEST_F(pmrCtrlsDesignTest, EdgesSizeLiveAndADragFromTheGridMovesTheCell) {
    auto report = Design({{500, 500}, {1000}});
    TTestDesignGrid& grid = DesignGrid(report.get());
    TpmrDesignRow* row = DesignRow(*report, 0);
    const TRect first = grid.CellRect(row, 0);
    grid.MouseDown(mbLeft, {ssLeft}, first.Right - 2, first.Top + 5);
    EXPECT_EQ(grid.State(), pgsResizeCol);
    grid.MouseMove({ssLeft}, first.Right + 8, first.Top + 5); // 10 pixels of 544 over 1000 units
    // Here the widths change during the move, without waiting for the release, and the distance
    // counts from the point pressed: from 2 pixels inside the edge to 8 outside it. 10 * 1000 /
    // 544 is 18.4, rounded to 18.
    EXPECT_EQ(Widths(row), (std::vector<Integer>{518, 482}));
    grid.MouseUp(mbLeft, {}, first.Right + 8, first.Top + 5);
    EXPECT_EQ(grid.State(), pgsNone);
    // A press on a cell and a move past 3 pixels drag it; the release drops it.
    const TPoint from = At(DesignRow(*report, 1), 0, 0.5);
    grid.MouseDown(mbLeft, {ssLeft}, from.X, from.Y);
    EXPECT_EQ(grid.State(), pgsDown);
    // Two pixels are not enough to begin a drag, so a slightly unsteady click still counts as a
    // click.
    grid.MouseMove({ssLeft}, from.X + 2, from.Y);
    EXPECT_EQ(grid.Dragging(), nullptr);
    // Taken after the sizing, because the second cell has moved and become narrower by then.
    const TPoint to = At(row, 1, 0.75);
    grid.MouseMove({ssLeft}, to.X, to.Y);
    ASSERT_NE(grid.Dragging(), nullptr);
    EXPECT_EQ(grid.State(), pgsDrag);
    grid.MouseUp(mbLeft, {}, to.X, to.Y);
    EXPECT_EQ(grid.Dragging(), nullptr);
    EXPECT_EQ(report->Detail->DesignRows()->Count(), 1);
    // The cell from the other row ends up behind "Amount", as the last of the row. The row it came
    // from is empty and gone.
    EXPECT_EQ(Layouts(DesignRow(*report, 0)), (std::vector<std::string>{"Name", "Amount", "Name"}));
}

TEST_F(pmrCtrlsDesignTest, TheRulerShowsTheMarginsAndFollowsThePointer) {
    auto report = Design({{500, 500}});
    TTestDesignGrid& grid = DesignGrid(report.get());
    // A move with no button down is enough to set the ruler's mark.
    grid.MouseMove({}, 200, 100);
    const QImage image = Grab(grid);
    const Integer middle = grid.RulerHeight() / 2;
    EXPECT_EQ(Pixel(image, 5, 2), pmrUtils::MarginColor);   // the left margin, 28 pixels
    EXPECT_EQ(Pixel(image, 595, 2), pmrUtils::MarginColor); // the right margin
    EXPECT_EQ(Pixel(image, 107, 2), TColor(0xFFFFFF));      // the page between
    // The mark lies around x = 200 and is wide enough to cover both 198 and 201.
    EXPECT_EQ(Pixel(image, 198, middle), TColor(0x0000FF)); // the pointer's red mark
    EXPECT_EQ(Pixel(image, 201, middle), TColor(0x0000FF));
    grid.SetShowRuler(false);
    EXPECT_EQ(grid.RulerRect().Height(), 0);
}

TEST_F(pmrCtrlsDesignTest, ARowWithoutWidthShowsItsSumAndTheGridRendersBothDirections) {
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl);
        auto report = Design({{400, 300, 300}, {200, 800}, {0}}, rtl);
        DesignRow(*report, 2)->First()->SetWidth(0);
        const char* titles[] = {"الاسم", "المبلغ", "الكمية", "Name", "Amount", "Quantity"};
        Integer index = rtl ? 0 : 3;
        for (TkvrDesignCell* cell = DesignRow(*report, 0)->First(); cell != nullptr; cell = cell->Next())
            static_cast<TpmrDesignCell*>(cell)->Info().Title = titles[index++];
        TTestDesignGrid& grid = DesignGrid(report.get(), rtl, 600, 220);
        grid.SetCurCell(0, 1);
        const QImage image = Grab(grid);
        EXPECT_TRUE(image.save(
            QString::fromStdString((PicturesFolder() / (rtl ? "design-rtl.png" : "design-ltr.png")).string())));
        // The current section's tag at the trailing end of its caption row.
        const TRect band = grid.SectionRect(report->Detail);
        // The trailing end is on the left when reading from right to left. Five pixels in from it
        // lies inside the tag, whose colour tells the current section, red 255 and green 69, from
        // another one, a grey of 119, 136, 153.
        const Integer tagX = rtl ? band.Left + 5 : band.Right - 5;
        EXPECT_EQ(Pixel(image, tagX, band.Top + 2), TColor(255 | (69 << 8)));
        const TRect header = grid.SectionRect(static_cast<TpmrSection*>(report->HeaderReport()));
        EXPECT_EQ(Pixel(image, rtl ? header.Left + 5 : header.Right - 5, header.Top + 2),
                  TColor(119 | (136 << 8) | (153 << 16)));
        // The current cell in the highlight colour.
        const TRect cursor = grid.CellRect(DesignRow(*report, 0), 1);
        EXPECT_EQ(Pixel(image, cursor.Left + 3, cursor.Top + 3), tkGraphics::ColorToRGB(clHighlight));
        // "[SumWidth = 0]" centred in the row that has no width.
        const TRect empty = grid.DesignRowRect(DesignRow(*report, 2));
        // Counts the pixels on the row's middle line that differ from the background. A row
        // without the text would give few or none, so more than 10 stand for letters.
        Integer ink = 0;
        for (Integer x = empty.Left; x < empty.Right; ++x)
            if (Pixel(image, x, (empty.Top + empty.Bottom) / 2) != tkGraphics::ColorToRGB(grid.Color())) ++ink;
        EXPECT_GT(ink, 10);
        const Integer middle = (empty.Left + empty.Right) / 2;
        EXPECT_NE(Pixel(image, empty.Left + 3, empty.Top + 3), tkGraphics::ColorToRGB(clHighlight));
        (void)middle;
    }
}

// ---------------------------------------------------------------- the apply button

namespace {

// A report form that records the actions asked of it and runs none.
class TApplyForm : public TpmrReportForm {
public:
    // BeforeDestruction is called here, while the object is still a TApplyForm. Once a base class
    // destructor runs, virtual calls no longer reach the overrides in this class.
    ~TApplyForm() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TApplyForm"; }
    std::vector<TReportAction> Asked;
    // Hands out a function that makes the test report from the parameters it is given; nothing is
    // created until the form calls it.
    TpmrReportClass GetReportClass() override {
        return [](std::shared_ptr<IMiscParams> Params) -> std::unique_ptr<TpmrCustomReport> {
            return rtl::New<TTestReport>(Params);
        };
    }

protected:
    bool DoAcceptReportAction(TReportAction Action) override {
        // The action is noted and then declined with false, so a test learns what the button asked
        // for without a report being run.
        Asked.push_back(Action);
        return false;
    }
};

} // namespace

TEST_F(pmrCtrlsTest, TheApplyButtonBrowsesTheReportOfItsReportForm) {
    TApplyForm form;
    TpmrApplyReportBtn button;
    // The parent is the one link between button and form. The button finds the report form through
    // it, and the form outlives the button because it is declared first.
    button.SetParent(&form);
    Integer clicks = 0;
    button.OnClick = [&] { ++clicks; };
    button.Click();
    EXPECT_EQ(clicks, 1); // its own click first
    EXPECT_EQ(form.Asked, (std::vector<TReportAction>{raBrowse}));
    // On any other form only its own click.
    TCustomForm other;
    TpmrApplyReportBtn elsewhere;
    elsewhere.SetParent(&other);
    elsewhere.OnClick = [&] { ++clicks; };
    elsewhere.Click();
    EXPECT_EQ(clicks, 2);
    // The second button adds a click and no action: the first form's list still holds the single
    // browse request from before.
    EXPECT_EQ(form.Asked.size(), 1u);
}
