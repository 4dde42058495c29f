#pragma once

// The material card ("بطاقة مادة"): a material or a book of materials, its
// class, category, tax account, cost method and flags, and on its pages the
// grids of a material: its units and their prices, its quantity prices, its
// barcodes and its serial numbers; the firm's material discounts, one
// account's agreed prices and one warehouse's stock limits, each saved with
// the card; and the taxes of its class, shown. Units, prices, quantity
// prices and barcodes are read and written with the material; the serials
// are only shown. A material that bills or other materials use is not
// deleted (stockplugCards.h). Main thread only; every statement runs on the
// session's transaction.

#include "modules/stock/plugin/stockplugCards.h"

#include "modules/stock/grids/stcGridsBarcodes.h"
#include "modules/stock/grids/stcGridsLimits.h"
#include "modules/stock/grids/stcGridsMatUnits.h"
#include "modules/stock/grids/stcGridsPriceRules.h"
#include "modules/stock/grids/stcGridsSerials.h"

#include "framework/controls/prmCtrlsPages.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace MaterialsCard {
inline constexpr std::string_view Caption = "بطاقة مادة";
} // namespace MaterialsCard

// A grid of the card whose rows belong to another master than the material
// (or to none): the card reads and writes it through these hooks, never as
// a detail of the material. With KeepReadOnly it only shows.
template <class TGrid> class TstockplugHostedGrid : public TGrid {
public:
    std::function<void(Int64 vMaterial)> OnRead;
    std::function<void()> OnWrite;
    std::function<void()> OnClear;
    bool KeepReadOnly = false;

    void ReadData(Int64 vID, TkvcSQLCommand*, TkvcField*) override {
        if (OnRead) OnRead(vID);
    }
    void WriteData(Int64, TkvcSQLCommand*, TkvcParam*, TkvcSQLTransaction*) override {
        if (OnWrite) OnWrite();
    }
    void ClearData() override {
        if (OnClear) OnClear();
    }
    void UpdateReadOnly(bool vValue) override { TGrid::UpdateReadOnly(vValue || KeepReadOnly); }
};

class TMaterialsCardForm : public TstockplugCardForm {
    std::unique_ptr<TMatUnityGrid> FUnitsGrid;
    std::unique_ptr<TMatPricesGrid> FPricesGrid;
    std::unique_ptr<TMatQntPricesGrid> FQntPricesGrid;
    std::unique_ptr<TMatBarcodesGrid> FBarcodesGrid;
    std::unique_ptr<TstockplugHostedGrid<TMatSerialsGrid>> FSerialsGrid;
    std::unique_ptr<TstockplugHostedGrid<TMatDiscountsGrid>> FDiscountsGrid;
    std::unique_ptr<TstockplugHostedGrid<TAccMatPricesGrid>> FAccPricesGrid;
    std::unique_ptr<TstockplugHostedGrid<TMatWhrLimitsGrid>> FLimitsGrid;
    std::unique_ptr<TstockplugHostedGrid<TstcMtcsTaxesGrid>> FClassTaxesGrid;

public:
    TMaterialsCardForm();
    ~TMaterialsCardForm() override;
    std::string ClassName() const override { return "TMaterialsCardForm"; }

    TvqeDBEdit NameEdit;
    TMaterialsEdit ParentEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBCheckBox IsBookChk;
    TprmPageControl PageControl;
    // page "عام"
    TMatClassesEdit ClassEdit;
    TCategoriesEdit CategoryEdit;
    TvqaAccountsEdit AccTaxEdit;
    TstcCostWayBox CostWayBox;
    TvqeDBNumberEdit DiscountRateEdit;
    TvqeDBEdit BarcodeEdit;
    TvqeDBNumberEdit MinBalanceEdit;
    TvqeDBNumberEdit MaxBalanceEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqeDBCheckBox IsAssetChk;
    TvqeDBCheckBox IsSerialChk;
    TvqeDBCheckBox IsBatchChk;
    TvqeDBCheckBox IsQntPricesChk;
    TvqeDBCheckBox InactiveChk;
    // the grids' pages
    TMatUnityGrid& UnitsGrid;
    TMatPricesGrid& PricesGrid;
    TMatQntPricesGrid& QntPricesGrid;
    TMatBarcodesGrid& BarcodesGrid;
    TMatSerialsGrid& SerialsGrid;
    TMatDiscountsGrid& DiscountsGrid;
    TvqaAccountsEdit PricesAccountEdit;
    TAccMatPricesGrid& AccPricesGrid;
    TWarehousesEdit LimitsWarehouseEdit;
    TMatWhrLimitsGrid& LimitsGrid;
    TstcMtcsTaxesGrid& ClassTaxesGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
    // The material is not offered as its own book.
    void DoStartReadingData(Int64 vID) override;
    // A new material starts under the same book.
    void DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action, bool& Accept) override;

private:
    TprmPageItem* AddPage(const char* vCaption);
    void PlaceGrid(TprmDBGrid& vGrid, TWinControl* vPage, const char* vName, Integer vTop, Integer vHeight);
    void HostGrids();
};
