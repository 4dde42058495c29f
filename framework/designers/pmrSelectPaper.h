#pragma once

// The paper selection dialog: one row per paper of the report engine's paper
// table (caption, width and height in the dialog's units); Enter or a double
// click takes the current row. The print options dialog opens it from its
// paper size button.
//
// Main thread only.

#include "framework/grids/prmColumns.h"
#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrPrinters.h"

#include <functional>
#include <memory>
#include <string>

// The papers grid: a double click accepts the dialog.
class TSelectPaperGrid : public TprmBasicGrid {
public:
    std::string ClassName() const override { return "TSelectPaperGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

class TSelectPaperForm : public TpmrForm {
public:
    TSelectPaperForm();
    ~TSelectPaperForm() override;
    std::string ClassName() const override { return "TSelectPaperForm"; }

    TSelectPaperGrid& PapersGrid() const { return *FPapersGrid; }
    TprmDataColumn& NameCol() const { return *FNameCol; }
    TprmIntegerColumn& WidthCol() const { return *FWidthCol; }
    TprmIntegerColumn& HeightCol() const { return *FHeightCol; }

    TScaleUnits Units() const { return FUnits; }
    // Loads one row per paper of the table, its sizes converted to Value;
    // the first row becomes current.
    void SetUnits(TScaleUnits Value);
    // The first row whose paper has that size number becomes current; none
    // matching leaves the current row.
    void SetPaperSize(Integer Value);
    // The paper of the current row; nullptr without rows.
    TPaper* Selected();

    // Enter accepts, Escape cancels.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

private:
    std::unique_ptr<TSelectPaperGrid> FPapersGrid;
    TprmDataColumn* FNameCol = nullptr;
    TprmIntegerColumn* FWidthCol = nullptr;
    TprmIntegerColumn* FHeightCol = nullptr;
    TScaleUnits FUnits = suLoMetric;
};

namespace pmrSelectPaper {
// The paper the user takes, in the table's own units, for a dialog whose rows
// show Units and start at the paper of that size number; nullptr when the
// dialog was closed otherwise or no row was current.
TPaper* SelectPaper(Integer PaperSize, TScaleUnits Units);

// Runs a shown dialog modally and answers its modal result; tests answer the
// dialog through it.
using TShowDialog = std::function<Integer(TSelectPaperForm* Form)>;
TShowDialog& ShowDialogHook();

// How the print dialogs run: through their hook when one is installed, else modally.
template <typename TForm> Integer RunDialog(TForm& Form, const std::function<Integer(TForm*)>& Hook) {
    return Hook ? Hook(&Form) : Form.ShowModal();
}
} // namespace pmrSelectPaper
