#pragma once

// The web shop's sub-items (unit webSubMaterials, "المواد الفرعيه", seed
// "webSubMaterials"): for each barcode of the firm's items, the other
// barcodes the online store offers with it, each with its own price and a
// required mark, stored per main barcode as a JSON array in
// WsubMaterials.WsmatItems ([{"Barcode":"…","Price":12.5,"Require":true}]).
// The left list holds every barcode (red when it has a stored list), the
// right grid the candidates of the current one, its stored ones ticked and
// at the top. Leaving a barcode (another row, a filter change, closing)
// saves it: its ticked rows upserted on the barcode, or its row deleted when
// none is ticked. The grid's menu copies the ticked codes to the clipboard
// as a JSON array and ticks the codes of such an array. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include "modules/datasync/controls/dasDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSeedItems;

namespace webSubMaterials {

inline constexpr const char* SeedName = "webSubMaterials";
// The seed under "WebStores"; nothing when there.
void RegisterSeed(TSeedItems* vSeeds);

} // namespace webSubMaterials

// The candidate sub-items, with the two entries of its menu.
class TwsmDataGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TwsmDataGrid"; }
    std::function<void()> OnCopySelected;
    std::function<void()> OnPasteSelected;

protected:
    void BuildGridMenu() override;
};

class TwebSubMaterialsForm : public TdasForm {
    std::unique_ptr<TstfGrid> FMaterialsGrid;
    std::unique_ptr<TwsmDataGrid> FDataGrid;

public:
    // One barcode of the firm.
    struct TBarcode {
        Int64 ElmdID = 0;
        std::string ElmdName;
        std::string MbrBarcode;
        std::string WsmatBarcode;
        std::string CatName;
        std::string UntName;
        std::string VarName;
        std::string BatName;
    };

    TwebSubMaterialsForm();
    ~TwebSubMaterialsForm() override;
    std::string ClassName() const override { return "TwebSubMaterialsForm"; }

    // The main barcode saved, then the list rebuilt under the filter and its
    // current row loaded.
    void LoadMaterials();
    // The main barcode on screen; "" for none.
    const std::string& Barcode() const { return FBarcode; }
    // Saves the sub-items of the one on screen, then shows vBarcode's.
    void SwitchBarcode(const std::string& vBarcode);
    // The ticked rows' codes as a JSON array on the clipboard; nothing when none is ticked.
    void CopySelected();
    // Ticks the first row of each code of the clipboard's JSON array.
    void PasteSelected();
    // The barcodes, read on first use.
    const std::vector<TBarcode>& MatBarcodes();

    TstfGrid& MaterialsGrid;
    TprmCustomColumn* MatCol = nullptr;
    TvqeFilterEdit FilterEdit;
    TwsmDataGrid& _DataGrid;
    TprmCustomColumn* SelectCol = nullptr;
    TprmCustomColumn* CodeCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* UntCol = nullptr;
    TprmCustomColumn* CatCol = nullptr;
    TprmCustomColumn* VarCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;
    TprmCustomColumn* RequireCol = nullptr;

protected:
    void DoStartUp() override;
    void DoClose(TCloseAction& Action) override;

private:
    void MaterialsRowChanged();
    void LoadSubItems();
    void SaveSubItems();

    std::string FBarcode;
    std::unique_ptr<std::vector<TBarcode>> FMatBarcodes;
    bool FClosed = false;
};
