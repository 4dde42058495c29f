// The grid designer.

#include "framework/grids/prmDesignGrids.h"

#include "framework/engines/prmLangs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>

namespace {

// Builds a modal dialog that edits a grid's columns and display settings through a working copy.
// Revert reads the grid into the rows and side controls and records the listed columns in
// FColumns; a row carries its position there as its tag, which is how RowColumn finds the column
// again after rows have moved. Apply writes the other way, so it must follow a Revert for the same
// grid. DesignGrid runs the whole sequence: SetGrid, Revert, the modal loop, then Apply on OK.
const std::string CaptionText = "\u062a\u0635\u0645\u064a\u0645 \u0627\u0644\u062c\u062f\u0648\u0644"; // تصميم الجدول
const std::string ColumnText = "\u0627\u0644\u0639\u0645\u0648\u062f";                                 // العمود
const std::string VisibleText = "\u0645\u0631\u0626\u064a";                                            // مرئي
const std::string CaptionColText = "\u0627\u0644\u062a\u0633\u0645\u064a\u0629";                       // التسمية
const std::string WidthText = "\u0627\u0644\u0639\u0631\u0636";                                        // العرض
const std::string OddColorText = "\u0627\u0644\u0644\u0648\u0646 \u0627\u0644\u0645\u0641\u0631\u062f"; // اللون المفرد
const std::string EvenColorText =
    "\u0627\u0644\u0644\u0648\u0646 \u0627\u0644\u0645\u0632\u062f\u0648\u062c";        // اللون المزدوج
const std::string RowsText = "\u0639\u062f\u062f \u0627\u0644\u0623\u0633\u0637\u0631"; // عدد الأسطر
const std::string ReturnColumnsText =
    "\u0639\u062f\u062f \u0623\u0639\u0645\u062f\u0629 \u0627\u0644\u0639\u0648\u062f\u0629"; // عدد أعمدة العودة
const std::string GridLinesText = "\u062e\u0637\u0648\u0637 \u0627\u0644\u062c\u062f\u0648\u0644"; // خطوط الجدول
const std::string FullWidthText = "\u0627\u062d\u062a\u0648\u0627\u0621 \u062a\u0644\u0642\u0627\u0626\u064a "
                                  "\u0644\u0644\u0627\u0639\u0645\u062f\u0629"; // احتواء تلقائي للاعمدة
const std::string MoveVerticalText =
    "\u0627\u0646\u062a\u0642\u0627\u0644 \u0639\u0645\u0648\u062f\u064a"; // انتقال عمودي
const std::string CalcColumnsText =
    "\u0627\u0639\u0645\u062f\u0629 \u0627\u062d\u062a\u0633\u0627\u0628\u064a\u0629"; // اعمدة احتسابية
const std::string ColumnPropertyText =
    "\u062e\u0635\u0627\u0626\u0635 \u0627\u0644\u0639\u0645\u0648\u062f";   // خصائص العمود
const std::string ApplyText = "\u062a\u0637\u0628\u064a\u0642";              // تطبيق
const std::string RevertText = "\u0625\u0633\u062a\u0631\u062c\u0627\u0639"; // إسترجاع

constexpr Integer FormWidth = 560;
constexpr Integer FormHeight = 360;
constexpr Integer SideLeft = 300; // the settings beside the list

// The handler lives in a function-local static, built on the first call. Another unit can
// therefore install its handler during its own static initialisation, whichever unit is
// initialised first.
prmDesignGrids::TEditCalcItems& EditCalcItemsHandler() {
    static prmDesignGrids::TEditCalcItems handler;
    return handler;
}

void Labelled(TprmCustomEdit& Edit, const std::string& Label) {
    Edit.SetLabelStyle(elsLabel);
    Edit.SetLabelText(Label);
}

} // namespace

// ---------------------------------------------------------------- the list of columns

void TDesignGridsGrid::DblClick() {
    TprmGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

// The form's handler sees the key first and sets Key to 0 to consume it; the base grid then gets
// no call for that key.
void TDesignGridsGrid::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(Key, Shift);
    if (Key != 0) TprmGrid::KeyDown(Key, Shift);
}

// ---------------------------------------------------------------- the form

TprmButton* TDesignGridsForm::AddButton(const std::string& Name, const std::string& Caption,
                                        std::function<void()> Click) {
    TprmButton* button = Own(std::make_unique<TprmButton>(), Name);
    button->SetCaption(Caption);
    button->OnClick = std::move(Click);
    return button;
}

TDesignGridsForm::TDesignGridsForm() : FColumns(rtl::New<TprmColumnsList>()) {
    InitDialog("DesignGridsForm", CaptionText, FormWidth, FormHeight);
    // Hidden when it closes: DesignGrid still reads it after the modal loop.
    SetCloseAction(caHide);

    ColumnsGrid = Own(rtl::New<TDesignGridsGrid>(), "ColumnsGrid");
    TDesignGridsGrid& grid = *ColumnsGrid;
    grid.SetReadOnly(true);
    // Moving rows is how the user sets the column order: Apply reads the rows from top to bottom.
    grid.SetAllowMoveRows(true);
    grid.SetRowSelect(true);
    grid.SetFullWidth(true);
    grid.SetSolid(true);
    grid.SetRowHeight(21);
    grid.SetIndicatorWidth(26);
    grid.SetAllowProperties(false);
    grid.SetShowFooter(false);
    ColumnCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(&grid, "ColumnCol", ColumnText, 100, "");
    IsVisibleCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&grid, "IsVisibleCol", VisibleText, 30, "");
    CaptionCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(&grid, "CaptionCol", CaptionColText, 97, "");
    WidthCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(&grid, "WidthCol", WidthText, 40, "");
    for (TprmCustomColumn* column :
         std::initializer_list<TprmCustomColumn*>{ColumnCol, IsVisibleCol, CaptionCol, WidthCol})
        column->SetReadOnly(true);
    grid.OnDblClick = [this] { ColumnsProperty(); };
    // Only a plain space on the visible column toggles the mark. Zeroing Key keeps
    // TDesignGridsGrid::KeyDown from passing the space on to the base grid.
    grid.OnKeyDown = [this](Word& Key, TShiftState Shift) {
        if (Key != tkKeys::VkSpace || !Shift.Empty() || ColumnsGrid->CurColumn() != IsVisibleCol) return;
        ToggleVisible(ColumnsGrid->CurRow());
        Key = 0;
    };
    // Clicks outside the normal cell area, or where there is no row object, leave the marks alone.
    grid.OnClickArea = [this](TprmCustomGrid*, Integer Row, Integer, TGridArea Area, TprmRow* RowObject,
                              TprmCustomColumn* Column) {
        if (Area == garNormal && RowObject != nullptr && Column == IsVisibleCol) ToggleVisible(Row);
    };

    OddColorBox = Own(std::make_unique<TprmColorCombobox>(), "OddColorBox");
    EvenColorBox = Own(std::make_unique<TprmColorCombobox>(), "EvenColorBox");
    for (auto [box, label] : {std::pair{OddColorBox, OddColorText}, std::pair{EvenColorBox, EvenColorText}}) {
        box->SetShowNone(false);
        box->SetShowDefault(false);
        Labelled(*box, label);
        box->Loaded();
    }
    RowsEdit = Own(std::make_unique<TprmEdit>(), "RowsEdit");
    Labelled(*RowsEdit, RowsText);
    ReturnColumnsEdit = Own(std::make_unique<TprmEdit>(), "ReturnColumnsEdit");
    Labelled(*ReturnColumnsEdit, ReturnColumnsText);
    GridLinesBox = Own(std::make_unique<TprmComboBox>(), "GridLinesBox");
    Labelled(*GridLinesBox, GridLinesText);
    LoadGridLines();
    FullWidthChk = Own(std::make_unique<TprmCheckBox>(), "FullWidthChk");
    FullWidthChk->SetCaption(FullWidthText);
    MoveVerticalChk = Own(std::make_unique<TprmCheckBox>(), "MoveVerticalChk");
    MoveVerticalChk->SetCaption(MoveVerticalText);

    CalcColumnsBtn = AddButton("CalcColumnsBtn", CalcColumnsText, [this] { CalcColumnsBtnClick(); });
    ColumnPropertyBtn = AddButton("ColumnPropertyBtn", ColumnPropertyText, [this] { ColumnsProperty(); });
    ApplyBtn = AddButton("ApplyBtn", ApplyText, [this] { Apply(); });
    RevertBtn = AddButton("RevertBtn", RevertText, [this] { Revert(); });
    AddOkCloseButtons();
    Arrange();
}

TDesignGridsForm::~TDesignGridsForm() {
    // The list's handlers reach the form: silence them first.
    ColumnsGrid->OnDblClick = nullptr;
    ColumnsGrid->OnKeyDown = nullptr;
    ColumnsGrid->OnClickArea = nullptr;
}

// Refills the box with captions in the current language. The items come back in the same order, so
// the index saved before Clear still points to the same choice afterwards.
void TDesignGridsForm::LoadGridLines() {
    // The tags are the values of TGridLines.
    const char* ids[] = {"prim->glNone", "prim->glVertical", "prim->glHorizontal", "prim->glBoth"};
    const Integer selected = GridLinesBox->ItemIndex();
    GridLinesBox->Items()->Clear();
    for (Integer i = 0; i < 4; ++i)
        GridLinesBox->Items()->Add(prmLangs::_(ids[i]), "", i);
    GridLinesBox->SetItemIndex(selected);
}

void TDesignGridsForm::DoLanguageChanged(const TprmLanguageInfo& Info) {
    TprmForm::DoLanguageChanged(Info);
    LoadGridLines();
}

// Rectangles are left, top, right, bottom, worked out from the form's size. With 560 by 360 the
// list spans 8 to 292 across and 8 to 312 down, the settings run from 300 to 552, and the bottom
// buttons take 324 to 352.
std::vector<std::pair<TControl*, TRect>> TDesignGridsForm::Places() {
    const Integer side = FormWidth - 8;
    return {
        {ColumnsGrid, {8, 8, SideLeft - 8, FormHeight - 48}},
        {OddColorBox, {SideLeft, 8, side, 32}},
        {EvenColorBox, {SideLeft, 38, side, 62}},
        {RowsEdit, {SideLeft, 68, side, 92}},
        {ReturnColumnsEdit, {SideLeft, 98, side, 122}},
        {GridLinesBox, {SideLeft, 128, side, 152}},
        {FullWidthChk, {SideLeft, 160, side, 180}},
        {MoveVerticalChk, {SideLeft, 184, side, 204}},
        {CalcColumnsBtn, {SideLeft, 214, side, 240}},
        {ColumnPropertyBtn, {SideLeft, 246, side, 272}},
        {ApplyBtn, {8, FormHeight - 36, 92, FormHeight - 8}},
        {RevertBtn, {96, FormHeight - 36, 180, FormHeight - 8}},
        {OkBtn, {FormWidth - 176, FormHeight - 36, FormWidth - 92, FormHeight - 8}},
        {CloseBtn, {FormWidth - 88, FormHeight - 36, side, FormHeight - 8}},
    };
}

// Maps a list row to its grid column through the row's tag, not its present place: a row tagged 2
// that was moved to the top still yields FColumns entry 2. Answers null for an absent row or a tag
// outside FColumns, so callers must test the result. The range is checked on the 64-bit value
// before it is narrowed.
TprmCustomColumn* TDesignGridsForm::RowColumn(Integer Row) {
    const Int64 position = ColumnsGrid->Columns()->GetRowsTag(Row);
    if (ColumnsGrid->Columns()->GetRows(Row) == nullptr || position < 0 || position >= FColumns->Count())
        return nullptr;
    return FColumns->Column(static_cast<Integer>(position));
}

// Discards the working copy and rebuilds it from the grid, including any moves and marks not yet
// applied. Without a grid it only empties FColumns. The cursor returns to the row of the grid's
// current column, or to row 0 when that column is not listed.
void TDesignGridsForm::Revert() {
    FColumns->Clear();
    if (FGrid == nullptr) return;
    TprmCustomColumn* current = FGrid->CurColumn();
    Integer currentRow = 0;
    {
        const prmGrids::TUpdateScope update(*ColumnsGrid);
        ColumnsGrid->Clear();
        Integer row = 0;
        for (Integer i = 0; i < FGrid->Columns()->Count(); ++i) {
            TprmCustomColumn* column = FGrid->GetColumn(i);
            // A Hidden column gets no row and does not advance row, so rows and FColumns stay in
            // step. With columns A, B (Hidden) and C, A gets tag 0 and C gets tag 1. A column that
            // is merely not Visible is still listed, with its mark off.
            if (column->Hidden()) continue;
            // The cell, tag and data writes below go to the active row, so it has to be chosen
            // first.
            ColumnsGrid->SetActiveRow(row);
            FColumns->Add(column);
            ColumnCol->SetAsString(column->Title());
            IsVisibleCol->SetAsBoolean(column->Visible());
            WidthCol->SetAsString(std::to_string(column->Width()));
            CaptionCol->SetAsString(column->Caption());
            ColumnsGrid->Columns()->SetActiveTag(row);
            ColumnsGrid->Columns()->SetActiveData(column);
            if (column == current) currentRow = row;
            ++row;
        }
    }
    ReturnColumnsEdit->SetAsInteger(FGrid->ReturnColumns());
    RowsEdit->SetAsInteger(FGrid->Rows());
    (void)GridLinesBox->SelectByTag(FGrid->GridLines());
    OddColorBox->SetSelectedColor(FGrid->OddColor());
    EvenColorBox->SetSelectedColor(FGrid->EvenColor());
    FullWidthChk->SetChecked(FGrid->FullWidth());
    MoveVerticalChk->SetChecked(FGrid->MoveVertical());
    ColumnsGrid->SetCurRow(currentRow);
}

// Writes the settings first, then each row's caption, visible mark and width, and finally the
// column order. FColumns is left as it was, so the row tags stay valid and Apply can run again
// without a Revert.
void TDesignGridsForm::Apply() {
    if (FGrid == nullptr) return;
    FGrid->SetFullWidth(FullWidthChk->GetChecked());
    FGrid->SetOddColor(OddColorBox->SelectedColor());
    FGrid->SetEvenColor(EvenColorBox->SelectedColor());
    FGrid->SetReturnColumns(prmDesignColumns::ReadIntegerOr(*ReturnColumnsEdit, FGrid->ReturnColumns()));
    FGrid->SetRows(prmDesignColumns::ReadIntegerOr(*RowsEdit, FGrid->Rows()));
    // With no item selected the grid keeps its present lines.
    if (GridLinesBox->Selected() != nullptr) FGrid->SetGridLines(static_cast<TGridLines>(GridLinesBox->SelectedTag()));
    FGrid->SetMoveVertical(MoveVerticalChk->GetChecked());

    // The listed columns take the designer's order in the listedSlots they hold;
    // Hidden columns keep their places.
    std::vector<TprmCustomColumn*> order;
    // The new order is worked out in a separate vector, since changing indexes while reading the
    // grid would disturb the positions still to be read.
    for (Integer i = 0; i < FGrid->Columns()->Count(); ++i)
        order.push_back(FGrid->GetColumn(i));
    std::vector<size_t> listedSlots;
    // Collects the positions held by listed columns. For a grid A, H, B, C with H Hidden these are
    // 0, 2 and 3; rows ordered C, A, B then give C, H, A, B.
    for (size_t i = 0; i < order.size(); ++i)
        if (FColumns->IndexOf(order[i]) >= 0) listedSlots.push_back(i);
    size_t next = 0;
    // Rows fill the listed positions from the top. This relies on one row for each listed column;
    // a row without a column uses up no position.
    for (Integer row = 0; row < ColumnsGrid->RowCount(); ++row) {
        TprmCustomColumn* column = RowColumn(row);
        if (column == nullptr || next >= listedSlots.size()) continue;
        order[listedSlots[next++]] = column;
        // The column objects read their values from the active row, so it must follow the loop.
        ColumnsGrid->SetActiveRow(row);
        column->SetCaption(CaptionCol->AsString());
        column->SetVisible(IsVisibleCol->AsBoolean());
        // Text that is no number leaves the column's width unchanged.
        Integer width = column->Width();
        if (rtl::TryStrToInt(WidthCol->AsString(), width)) column->SetWidth(width);
    }
    // Indexes are assigned from the first upward out of the finished vector, so columns shifting
    // in the grid meanwhile cannot alter the plan.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->SetIndex(static_cast<Integer>(i));
    // Comes last, once the visible marks and the indexes have their final values.
    FGrid->HitVisibleColumns();
}

// Changes only the working copy; the grid's column follows at the next Apply. The cell is set
// directly because the column itself is read-only for the user. A missing row or cell is ignored.
void TDesignGridsForm::ToggleVisible(Integer Row) {
    if (ColumnsGrid->Columns()->GetRows(Row) == nullptr) return;
    TprmGridCell* cell = IsVisibleCol->GetCells(Row);
    if (cell != nullptr) cell->SetAsBoolean(!cell->GetAsBoolean());
}

// A non-null column also shows that a grid is set, because Revert lists columns only when it has
// one; hence FGrid is used without a test. If the dialog is cancelled, the rows keep their
// unapplied changes.
void TDesignGridsForm::ColumnsProperty() {
    TprmCustomColumn* column = RowColumn(ColumnsGrid->CurRow());
    if (column == nullptr || !prmDesignColumns::DoDesignColumn(column)) return;
    FGrid->RecreateCalcComumns();
    Revert();
}

// Does nothing without a grid, without an installed handler, or when the handler answers false;
// the tests run in that order, so an empty handler is never called.
void TDesignGridsForm::CalcColumnsBtnClick() {
    const prmDesignGrids::TEditCalcItems& edit = EditCalcItemsHandler();
    if (FGrid == nullptr || !edit || !edit(FGrid)) return;
    FGrid->RecreateCalcComumns();
    Revert();
}

namespace prmDesignGrids {

// The release guard frees the form on both return paths. An answer of false does not mean the grid
// is unchanged: the Apply button and the column dialogs may have written to it while the form was
// open.
bool DesignGrid(TprmCustomGrid* Grid) {
    auto* form = TprmForm::CreateModal<TDesignGridsForm>();
    // Hidden, not freed, when it closes: released when this call ends.
    struct TRelease {
        TDesignGridsForm* Form;
        ~TRelease() { Application()->ReleaseForm(Form); }
    } release{form};
    // Revert reads from the grid, so the grid has to be set first.
    form->SetGrid(Grid);
    form->Revert();
    if (form->ShowModal() != mrOk) return false;
    form->Apply();
    return true;
}

// Replaces the handler set before; an empty one turns the button off again.
void SetEditCalcItems(TEditCalcItems Handler) {
    EditCalcItemsHandler() = std::move(Handler);
}

} // namespace prmDesignGrids

namespace {
// The constant exists for its initialiser, which registers DesignGrid as the grids' designer when
// the unit's statics are set up.
const bool gDesignerInstalled = [] {
    prmGrids::SetDesignGridHandler([](TprmCustomGrid* Grid) { return prmDesignGrids::DesignGrid(Grid); });
    return true;
}();
} // namespace
