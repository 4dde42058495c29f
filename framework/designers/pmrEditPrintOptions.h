#pragma once

// The print options dialog of a report: paper, margins, orientation, columns,
// copies, page numbering, printers and the three switches of the engine's
// print information (TPrintInfo). The seven lengths are shown in the units
// chosen in the dialog; switching the units converts them. EditPrintInfo
// shows it on a record and, when accepted, replaces the record with the one
// rebuilt from the fields.
//
// Main thread only.

#include "framework/designers/pmrPlace.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrPrinters.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <string>
#include <vector>

class TEditPrintOptionsForm : public TpmrForm {
public:
    TEditPrintOptionsForm();
    ~TEditPrintOptionsForm() override;
    std::string ClassName() const override { return "TEditPrintOptionsForm"; }

    // Shows Info: its paper size and units become the dialog's current ones.
    void Fill(const TPrintInfo& Info);
    // Info rebuilt from the fields; FormName, FromPage, ToPage and PrintPages
    // keep the values they have in Info.
    void Apply(TPrintInfo& Info) const;
    // The seven lengths converted from the current units to the selected
    // ones, which become current.
    void UnitsChanged();
    // Paper selection in the selected units: the width and height of the
    // paper taken, converted, and its size number becomes the current one.
    void PaperSizeClick();

    TScaleUnits CurrentUnits() const { return FUnits; }
    Integer CurrentPaperSize() const { return FPaperSize; }
    TScaleUnits SelectedUnits() const;

    TprmComboBox UnitsBox;
    TprmEdit PaperWidthEdit;
    TprmEdit PaperHeightEdit;
    TprmEdit LeftMarginEdit;
    TprmEdit RightMarginEdit;
    TprmEdit TopMarginEdit;
    TprmEdit BottomMarginEdit;
    TprmComboBox OrientationBox;
    TprmEdit NumberColumnsEdit;
    TprmEdit SpaceColumnsEdit;
    TprmEdit CopiesEdit;
    TprmComboBox PageNumberingPosBox;
    TprmEdit PageNumberingFormatEdit;
    TprmListBox PrintersBox;
    TprmCheckBox ShowConfirmChk;
    TprmCheckBox ShowProgressChk;
    TprmCheckBox UsePrinterDefaultsChk;
    TButton PaperSizeBtn;
    TButton OkBtn;
    TButton CloseBtn;

private:
    // The length fields, in the order the record lists them.
    std::vector<TprmEdit*> LengthEdits();

    Integer FPaperSize = pmrPrinters::PaperA4;
    TScaleUnits FUnits = suLoMetric;
};

namespace pmrEditPrintOptions {
// Shows the dialog on Info; true when accepted, and then Info is the edited record.
bool EditPrintInfo(TPrintInfo& Info);

using TShowDialog = std::function<Integer(TEditPrintOptionsForm* Form)>;
// Runs a shown dialog modally and answers its modal result; tests answer the
// dialog through it.
TShowDialog& ShowDialogHook();
} // namespace pmrEditPrintOptions

namespace pmrEditPrintOptions {
// The system's printers as unchecked items of a check-box list (left to right).
void FillPrinters(TprmListBox& Box);
// The names of a ";"-separated list, empty ones left out.
std::vector<std::string> SplitNames(const std::string& Names);
// Checks every listed printer that Names (split at ";") names.
void CheckPrinters(TprmListBox& Box, const std::string& Names);
// The checked printers joined with ";" in list order; empty when none.
std::string CheckedPrinters(const TprmListBox& Box);
// Captions as the items of a list that is only chosen from, tags 0 to size - 1.
void FillBox(TprmComboBox& Box, const std::vector<std::string>& Captions);
// The translated names of an enumeration's first Count values.
template <typename E> std::vector<std::string> EnumCaptions(Integer Count) {
    std::vector<std::string> captions;
    for (Integer i = 0; i < Count; ++i)
        captions.push_back(prmLangs::_(static_cast<E>(i)));
    return captions;
}
using pmrPlace::Place;
} // namespace pmrEditPrintOptions
