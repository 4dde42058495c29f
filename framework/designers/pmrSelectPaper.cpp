/*
 * Lets the user pick a paper from a grid filled out of the report engine's paper table. SetUnits
 * writes the rows and keeps each paper's table index as the name cell's data; SetPaperSize and
 * Selected go back to the table through that index, so the displayed text never identifies a
 * paper. Cells are read and written through the grid's active row, while its current row is the
 * user's choice.
 */
#include "framework/designers/pmrSelectPaper.h"

#include "framework/grids/prmGridsKeys.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

void TSelectPaperGrid::DblClick() {
    TprmBasicGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

TSelectPaperForm::TSelectPaperForm() {
    SetName("SelectPaperForm");
    SetCaption("تحديد ورق");
    SetBiDiMode(bdRightToLeft);
    SetPosition(poScreenCenter);
    SetClientSize(340, 420);
    SetKeyPreview(true);
    // Its caller owns the dialog.
    SetCloseAction(caHide);

    FPapersGrid = rtl::New<TSelectPaperGrid>();
    TSelectPaperGrid& grid = *FPapersGrid;
    grid.SetName("PapersGrid");
    grid.SetParent(this);
    grid.SetAlign(alClient);
    grid.SetBiDiMode(bdRightToLeft);
    grid.SetReadOnly(true);
    grid.SetRowSelect(true);
    grid.SetShowIndicator(false);
    grid.SetShowFooter(false);
    grid.SetRowHeight(21);
    grid.OnDblClick = [this] { SetModalResult(mrOk); };
    FNameCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&grid, "NameCol", "Name", 160, "");
    FWidthCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&grid, "WidthCol", "Width", 80, "");
    FHeightCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&grid, "HeightCol", "Height", 80, "");
    for (TprmCustomColumn* column :
         {static_cast<TprmCustomColumn*>(FNameCol), static_cast<TprmCustomColumn*>(FWidthCol),
          static_cast<TprmCustomColumn*>(FHeightCol)})
        column->SetReadOnly(true);
}

TSelectPaperForm::~TSelectPaperForm() = default;

void TSelectPaperForm::SetUnits(TScaleUnits Value) {
    FUnits = Value;
    TSelectPaperGrid& grid = *FPapersGrid;
    const TpmrPapers& papers = pmrPrinters::pmrPapers();
    {
        // The scope covers the clearing and refilling; it ends before the current row is set.
        const prmGrids::TUpdateScope update(grid);
        grid.Clear();
        grid.SetActiveRow(-1);
        for (Integer i = 0; i < papers.Count(); ++i) {
            const TPaper* paper = papers.GetItem(i);
            grid.ActivateNextRow();
            FNameCol->SetAsString(paper->Caption());
            FNameCol->SetAsData(i);
            // Only the displayed numbers are converted; the paper keeps its own units.
            FWidthCol->SetAsInteger(pmrPrinters::ConvertUnits(paper->Width(), paper->Units(), Value));
            FHeightCol->SetAsInteger(pmrPrinters::ConvertUnits(paper->Height(), paper->Units(), Value));
        }
    }
    grid.SetCurRow(0);
}

void TSelectPaperForm::SetPaperSize(Integer Value) {
    TSelectPaperGrid& grid = *FPapersGrid;
    const TpmrPapers& papers = pmrPrinters::pmrPapers();
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        // The name column answers for the active row, so each row is activated before its index is
        // read.
        grid.SetActiveRow(row);
        const TPaper* paper = papers.GetItem(FNameCol->AsData());
        if (paper != nullptr && paper->Size() == Value) {
            grid.SetCurRow(row);
            return;
        }
    }
}

TPaper* TSelectPaperForm::Selected() {
    TSelectPaperGrid& grid = *FPapersGrid;
    // SetUnits asks for row 0 even when the table is empty, so the range is tested before a row is
    // activated.
    if (grid.RowCount() == 0 || grid.CurRow() < 0 || grid.CurRow() >= grid.RowCount()) return nullptr;
    grid.ActivateCurrentRow();
    return pmrPrinters::pmrPapers().GetItem(FNameCol->AsData());
}

bool TSelectPaperForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    switch (Key) {
    case tkKeys::VkReturn:
        SetModalResult(mrOk);
        return true;
    case tkKeys::VkEscape:
        SetModalResult(mrCancel);
        return true;
    default:
        return TpmrForm::PreviewKeyDown(Key, Shift);
    }
}

namespace pmrSelectPaper {

TShowDialog& ShowDialogHook() {
    static TShowDialog hook;
    return hook;
}

TPaper* SelectPaper(Integer PaperSize, TScaleUnits Units) {
    auto form = std::make_unique<TSelectPaperForm>();
    // The rows must exist before a size can be searched, and SetUnits ends on row 0: called the
    // other way round, it would undo the preselection. A size without a match therefore leaves the
    // first row chosen.
    form->SetUnits(Units);
    form->SetPaperSize(PaperSize);
    const Integer result = RunDialog(*form, ShowDialogHook());
    // The pointer comes from the paper table, not from the form, which is destroyed on return.
    return result == mrOk ? form->Selected() : nullptr;
}

} // namespace pmrSelectPaper
