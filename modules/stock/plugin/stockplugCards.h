#pragma once

// The stock plug-in's reference cards, each a record card of one table that
// loads, saves, deletes and finds its records: units ("Units"), price kinds
// ("Prices"), varieties ("Varieties"), categories ("Categories"),
// warehouses ("Warehouses"), taxes ("MatTaxes") and material classes
// ("MatClasses", with the class's taxes). A record that documents or other
// records use is not deleted: the card refuses before the database is
// asked, naming in the user's language what uses it. Main thread only; every
// statement runs on the session's transaction.

#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsLimits.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A table whose column holds a card's record id, and the name of what it is
// (a text of the language store), for the refusal of a delete.
struct TstockplugRowUse {
    const char* Table;
    const char* Column;
    const char* What;
};

namespace stockplugCards {
// The refusal's text, followed by the names of what uses the record.
inline constexpr std::string_view RecordInUseMsg = "لا يمكن حذف السجل لانه مستخدم في:";
// The cards' labels are wider than the ledger cards': their texts are longer.
inline constexpr Integer LabelWidth = 120;

// The control on vParent at row vRow of column vColumn, as the ledger cards
// place theirs (vqaPlace::Labelled), with the cards' wider label.
template <class TControl>
void Place(TControl& vControl, TWinControl* vParent, const char* vName, const char* vField, const char* vLabel,
           Integer vColumn, Integer vRow, Integer vWidth = vqaPlace::ColumnWidth) {
    vqaPlace::Labelled(vControl, vParent, vName, vField, vLabel, vColumn, vRow, vWidth);
    if constexpr (requires { vControl.SetLabelWidth(Integer()); }) vControl.SetLabelWidth(LabelWidth);
}
} // namespace stockplugCards

class TstockplugCardForm : public TstcDBForm {
public:
    std::string ClassName() const override { return "TstockplugCardForm"; }
    // The names of what uses record vID, translated, in the order of
    // RowUses; empty when nothing does.
    std::vector<std::string> UsesOf(Int64 vID);

protected:
    virtual std::vector<TstockplugRowUse> RowUses() const { return {}; }
    // A used record: the refusal, and no statement; else the framework's question.
    bool DoBeforeDelete(Int64 vID) override;
    // The card's controls laid out for the reading direction, vHeight tall.
    void FinishCard(Integer vWidth, Integer vHeight);
};

class TUnitsCardForm : public TstockplugCardForm {
public:
    TUnitsCardForm();
    ~TUnitsCardForm() override;
    std::string ClassName() const override { return "TUnitsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit BarcodeEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
};

class TPricesCardForm : public TstockplugCardForm {
public:
    TPricesCardForm();
    ~TPricesCardForm() override;
    std::string ClassName() const override { return "TPricesCardForm"; }

    TvqeDBEdit NameEdit;
    TPriceTypeBox PriceTypeBox;
    // The price kind a calculated one starts from, with its percent and value.
    TPricesEdit BasePriceEdit;
    TvqeDBNumberEdit PercentEdit;
    TvqeDBNumberEdit ValueEdit;
    TvqeDBEdit RoundEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
};

class TVarietiesCardForm : public TstockplugCardForm {
public:
    TVarietiesCardForm();
    ~TVarietiesCardForm() override;
    std::string ClassName() const override { return "TVarietiesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit BarcodeEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
};

class TCategoriesCardForm : public TstockplugCardForm {
public:
    TCategoriesCardForm();
    ~TCategoriesCardForm() override;
    std::string ClassName() const override { return "TCategoriesCardForm"; }

    TvqeDBEdit NameEdit;
    TCategoriesEdit ParentEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBCheckBox IsBookChk;
    TvqeDBEdit BarcodeEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
};

class TWarehousesCardForm : public TstockplugCardForm {
public:
    TWarehousesCardForm();
    ~TWarehousesCardForm() override;
    std::string ClassName() const override { return "TWarehousesCardForm"; }

    TvqeDBEdit NameEdit;
    TWarehousesEdit ParentEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBCheckBox IsBookChk;
    TvqaBranchesEdit BranchEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqeDBCheckBox IsBrokerChk;
    TvqeDBCheckBox DenyNegativeChk;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
};

class TMatTaxesCardForm : public TstockplugCardForm {
public:
    TMatTaxesCardForm();
    ~TMatTaxesCardForm() override;
    std::string ClassName() const override { return "TMatTaxesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBNumberEdit RateEdit;
    TTaxTypeBox DirectionBox;
    TvqaAccountsEdit AccountEdit;
    TvqaAccountsEdit AccReturnEdit;
    // What the tax authority's e-invoice names the tax, and why a line is exempt.
    TvqeDBEdit TaxCodeEdit;
    TvqeDBEdit TaxNameEdit;
    TvqeDBEdit ExemptionEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
};

class TMatClassesCardForm : public TstockplugCardForm {
    std::unique_ptr<TstcMtcsTaxesGrid> FTaxesGrid;

public:
    TMatClassesCardForm();
    ~TMatClassesCardForm() override;
    std::string ClassName() const override { return "TMatClassesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqaAccountsEdit AccSaleEdit;
    TvqaAccountsEdit AccBuyEdit;
    TvqaAccountsEdit AccRejectSaleEdit;
    TvqaAccountsEdit AccRejectBuyEdit;
    TvqaAccountsEdit AccSaleCostEdit;
    TvqaAccountsEdit AccMaterialEdit;
    // Every tax, the class's ticked with their rates.
    TstcMtcsTaxesGrid& TaxesGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
    // A new class starts with every tax listed, none ticked.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};
