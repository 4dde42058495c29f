#pragma once

// The sale-materials picker (unit stcSelectSaleMaterials): a touch screen on
// which the cashier scans barcodes or taps material chips to fill the lines
// grid of a new sale bill. The barcode groups are chips on one side, the
// barcodes of the chosen group material chips beside them, each showing the
// quantity its barcode already has in the grid; every barcode taken adds a
// unit to its line (or a new line) through the grid's own entry, so the
// picker keeps no lines of its own. F9 closes with OK.
//
// Main thread only.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/controls/stcDBCtrlsTags.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmLabelControl.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TstcBaseGrid;
class TstcBilMunimentForm;

namespace stcSelectSaleMaterials {

inline constexpr std::string_view Caption = "اختيار البيانات";

// The picker over vGrid; true when it closed with OK.
bool DoSelectSaleMaterials(TstcBaseGrid* vGrid);

// The bill form's hook: the picker over the form's lines grid; OK (which
// the form answers by posting the bill) only with a grid.
void InstallSaleMaterialsDialog();

} // namespace stcSelectSaleMaterials

class TstcSelectSaleMaterialsForm : public TstcForm {
public:
    TstcSelectSaleMaterialsForm();
    ~TstcSelectSaleMaterialsForm() override;
    std::string ClassName() const override { return "TstcSelectSaleMaterialsForm"; }

    void SetGrid(TstcBaseGrid* vGrid) { FGrid = vGrid; }
    TstcBaseGrid* Grid() const { return FGrid; }
    const std::string& Barcode() const { return FBarcode; }

    // The groups loaded, the first selected (which loads its chips), the
    // panels drawn.
    void Start();
    // The chips' quantities from the grid's lines of their barcodes (the
    // last line of a barcode wins).
    void LoadQnt();
    // The barcode kept and, when not empty, one unit of it registered with
    // the grid, the sound played and the panels redrawn.
    void SetBarcode(const std::string& vBarcode);
    // Enter in the barcode edit: its trimmed text taken and the edit emptied;
    // the barcode's group and chip selected when it has them.
    void ProcessEditBarcode();
    void UpdateInfo();
    // A tapped material chip: its barcode taken and its quantity up by one.
    void MatTagClick(TCustomTag* vTag);
    void GroupSelected(TCustomTag* vTag);

    TprmEdit BarcodesEdit;
    TstcMatGroupsTags& MatGroupsTags() const { return *FMatGroupsTags; }
    TstcMatItemsTags& MatItemsTags() const { return *FMatItemsTags; }
    TprmLabelControl InfoControl;
    TprmLabelControl BarcodeInfoControl;
    TButton DocSaveBtn;
    TButton CloseBtn;

    // F9 closes with OK; Enter in the barcode edit takes the barcode.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoShow() override;

private:
    std::unique_ptr<TstcMatGroupsTags> FMatGroupsTags;
    std::unique_ptr<TstcMatItemsTags> FMatItemsTags;
    std::string FBarcode;
    TstcBaseGrid* FGrid = nullptr;
    bool FStarted = false;
};
