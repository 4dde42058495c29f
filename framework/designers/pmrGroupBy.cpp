#include "framework/designers/pmrGroupBy.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer FormWidth = 320;
constexpr Integer FormHeight = 360;
constexpr Integer ButtonsHeight = 40;

pmrGroupBy::TGroupByAnswer& AnswerHook() {
    static pmrGroupBy::TGroupByAnswer hook;
    return hook;
}

} // namespace

TpmrGroupByForm::TpmrGroupByForm() {
    SetName("pmrGroupByForm");
    SetBiDiMode(bdRightToLeft);
    SetCaption("تجميع");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(FormWidth, FormHeight);

    FCellsGrid = rtl::New<TprmBasicGrid>();
    TprmBasicGrid& grid = *FCellsGrid;
    grid.SetName("CellsGrid");
    grid.SetParent(this);
    grid.SetBounds(8, 8, FormWidth - 16, FormHeight - ButtonsHeight - 16);
    grid.SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    grid.SetBiDiMode(bdRightToLeft);
    grid.SetAllowProperties(false);
    grid.SetAllowMoveRows(true);
    grid.SetSolid(true);
    grid.SetRowHeight(20);
    grid.SetFullWidth(true);
    grid.SetRowSelect(true);
    grid.SetOddColor(clWhite);
    FSelectCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&grid, "SelectCol", "تحديد", 30, "");
    FCaptionCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "CaptionCol", "التسمية", 240, "");
    FCaptionCol->SetReadOnly(true);

    const Integer top = FormHeight - ButtonsHeight + 6;
    OkBtn.SetName("OkBtn");
    OkBtn.SetParent(this);
    OkBtn.SetCaption("موافق");
    OkBtn.SetBounds(FormWidth - 8 - 90, top, 90, 28);
    OkBtn.SetAnchors(TAnchors{akRight, akBottom});
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(mrOk);
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetParent(this);
    CloseBtn.SetCaption("إغلاق");
    CloseBtn.SetBounds(FormWidth - 8 - 90 - 8 - 90, top, 90, 28);
    CloseBtn.SetAnchors(TAnchors{akRight, akBottom});
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);
}

TpmrGroupByForm::~TpmrGroupByForm() = default;

void TpmrGroupByForm::DoShow() {
    TpmrForm::DoShow();
    OkBtn.SetFocus();
}

TpmrDesignCell* TpmrGroupByForm::DesignCell() const {
    return FCell != nullptr ? dynamic_cast<TpmrDesignCell*>(FCell->DesignCell()) : nullptr;
}

TpmrSection* TpmrGroupByForm::Section() const {
    const TpmrDesignCell* cell = DesignCell();
    return cell != nullptr ? dynamic_cast<TpmrSection*>(cell->Section()) : nullptr;
}

TpmrCustomReport* TpmrGroupByForm::Report() const {
    const TpmrDesignCell* cell = DesignCell();
    return cell != nullptr ? dynamic_cast<TpmrCustomReport*>(cell->Report()) : nullptr;
}

void TpmrGroupByForm::LoadFromCell(TkvrCell* ACell) {
    FCell = ACell;
    TprmBasicGrid& grid = *FCellsGrid;
    TkvrDesignCellList cells;
    if (const TpmrSection* section = Section())
        static_cast<const TpmrDesignRows*>(section->DesignRows())->EnumCells(cells);
    const prmGrids::TUpdateScope update(grid);
    grid.Clear();
    grid.SetActiveRow(-1);
    for (Integer i = 0; i < Integer(cells.Count()); ++i) {
        TkvrDesignCell* cell = cells.Items(i);
        grid.ActivateNextRow();
        grid.Columns()->SetActiveData(cell);
        FSelectCol->SetAsBoolean(false);
        FCaptionCol->SetAsString(static_cast<TpmrDesignCell*>(cell)->DisplayText());
    }
}

std::unique_ptr<TpmrDesignCellList> TpmrGroupByForm::GroupByList() const {
    auto list = std::make_unique<TpmrDesignCellList>();
    TprmColumns& columns = *FCellsGrid->Columns();
    for (Integer row = 0; row < columns.RowCount(); ++row) {
        if (!FSelectCol->ReadRowValue<bool>(row)) continue;
        if (auto* cell = dynamic_cast<TkvrDesignCell*>(columns.GetRowsData(row))) list->Add(cell);
    }
    return list;
}

namespace pmrGroupBy {

std::unique_ptr<TpmrDesignCellList> DoGetGroupByList(TkvrCell* Cell) {
    if (Cell == nullptr) return nullptr;
    // The dialog is the caller's for this call only: it goes when the call ends.
    auto form = std::make_unique<TpmrGroupByForm>();
    form->LoadFromCell(Cell);
    const Integer result = AnswerHook() ? AnswerHook()(*form) : form->ShowModal();
    if (result != mrOk) return nullptr;
    return form->GroupByList();
}

TGroupByAnswer SetGroupByAnswer(TGroupByAnswer Hook) {
    TGroupByAnswer before = std::move(AnswerHook());
    AnswerHook() = std::move(Hook);
    return before;
}

} // namespace pmrGroupBy
