// The property combo boxes of the report designer's pages and the button
// that applies a report form.

#include "framework/reports/pmrCtrls.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrPrinters.h"

#include <array>

namespace {

// Caption is a language key that passes through prmLangs::_, and Style goes into the list entry as
// its tag. Lookups use that tag, so the order of the table affects only the display.
struct TPenStyleItem {
    const char* Caption;
    TpmrPenStyle Style;
};
constexpr std::array<TPenStyleItem, 5> PenStyleItems{
    {{"الافتراضي", ppsDefault}, {"بدون", ppsNone}, {"خط", ppsLine}, {"مقطع", ppsDash}, {"منقط", ppsDot}}};

// These entries carry no tag. The position in AlignmentItems() is what links a list entry to its
// flags, so the list must be filled in the order of the table.
struct TAlignmentItem {
    const char* Caption;
    TTextFlags Flags;
};
const std::array<TAlignmentItem, 5>& AlignmentItems() {
    static const std::array<TAlignmentItem, 5> items{{{"الافتراضي", {txtDefault}},
                                                      {"يمين", {txtRight, txtDefaultReading}},
                                                      {"متوسط", {txtCenter, txtDefaultReading}},
                                                      {"يسار", {txtLeft, txtDefaultReading}},
                                                      {"يسار قراءة لاتينية", {txtLeft}}}};
    return items;
}

constexpr std::array<const char*, 27> FontSizes{"0",  "6",  "7",  "8",  "9",  "10", "11", "12", "14",
                                                "16", "18", "19", "20", "22", "24", "26", "28", "30",
                                                "32", "36", "40", "44", "46", "48", "56", "66", "70"};

} // namespace

// ---------------------------------------------------------------- pen styles

void TprmPenStyleComboBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    for (const TPenStyleItem& item : PenStyleItems)
        Items()->Add(prmLangs::_(item.Caption), {}, item.Style);
}

TpmrPenStyle TprmPenStyleComboBox::PenStyle() const {
    // With nothing selected there is no tag to read, so the result falls back to ppsDefault.
    return Selected() != nullptr ? static_cast<TpmrPenStyle>(SelectedTag()) : ppsDefault;
}

// The result of the search is dropped on purpose, so a style without an entry raises no error
// here.
void TprmPenStyleComboBox::SetPenStyle(TpmrPenStyle Value) {
    (void)SelectByTag(Value);
}

// ---------------------------------------------------------------- text alignment

void TprmTextAlignmentComboBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    for (const TAlignmentItem& item : AlignmentItems())
        Items()->Add(prmLangs::_(item.Caption));
}

TTextFlags TprmTextAlignmentComboBox::TextFlags() const {
    const Integer index = ItemIndex();
    // Covers an index of -1 as well as one past the table, so the lookup below stays in range.
    if (index < 0 || index >= static_cast<Integer>(AlignmentItems().size())) return {txtDefault};
    return AlignmentItems()[static_cast<size_t>(index)].Flags;
}

void TprmTextAlignmentComboBox::SetTextFlags(TTextFlags Value) {
    // Index 0, the default entry, stands when nothing matches. The whole flag set must be equal:
    // {txtLeft} gives 4, while {txtLeft, txtDefaultReading} gives 3.
    Integer index = 0;
    for (size_t i = 0; i < AlignmentItems().size(); ++i)
        if (AlignmentItems()[i].Flags == Value) index = static_cast<Integer>(i);
    SetItemIndex(index);
}

// ---------------------------------------------------------------- font sizes

TprmFontSizesComboBox::TprmFontSizesComboBox() {
    // The size list is only a suggestion; other values can be typed in.
    SetAllowEdit(true);
}

void TprmFontSizesComboBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    for (const char* size : FontSizes)
        Items()->Add(size);
}

// ---------------------------------------------------------------- design cells

void TpmrDesignCellsComboBox::SetReport(TpmrCustomReport* Value) {
    if (FReport == Value) return;
    // Stored before the rebuild because DoCreateRuntimeItems reads the cells from FReport.
    FReport = Value;
    if (FReport != nullptr) CreateRuntimeItems();
}

void TpmrDesignCellsComboBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    if (FReport == nullptr) return;
    const std::unique_ptr<TkvrDesignCellList> cells = FReport->Sections()->EnumCells();
    // Cells of other classes are skipped. Each entry keeps a plain pointer to its cell, so it may
    // be used only as long as that cell exists.
    for (Int64 i = 0; i < cells->Count(); ++i)
        if (auto* cell = dynamic_cast<TpmrDesignCell*>(cells->Items(i)))
            Items()->Add(cell->DisplayText(), cell->GetGuid(), 0, cell);
}

// ---------------------------------------------------------------- printers

void TpmrPrintersComboBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    // This entry comes ahead of the printers, so printer i is added as the entry after i + 1
    // others at most from here: printer 0 is second.
    Items()->Add("");
    TStrings& printers = pmrPrinters::pmrPrinter().Printers();
    for (Integer i = 0; i < printers.Count(); ++i)
        Items()->Add(printers.Strings(i), printers.Strings(i));
}

// ---------------------------------------------------------------- the apply button

void TpmrApplyReportBtn::Click() {
    TprmImageButton::Click();
    // The form is looked up at each click, so the button can sit on any form; outside a
    // TpmrReportForm it does no more than its base class.
    if (auto* form = dynamic_cast<TpmrReportForm*>(TCustomForm::GetParentForm(this))) form->BrowseReport();
}
