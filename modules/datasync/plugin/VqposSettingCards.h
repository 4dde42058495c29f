#pragma once

// The own points' setting cards, each a card over one table that the points
// receive: user categories ("الاصناف", their POS rights in the grants
// editor), tables (a code required), pay kinds and their groups, material
// printers, material groups (colours, kinds, materials), table groups and
// modifiers (their materials). The material lists tick the materials the
// picker returns and gather them at the top.

#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/controls/dasGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/grids/prmPermissionGrids.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <vector>

class TGrants;

namespace VqposSettingCards {
inline constexpr const char* NoCodeMsg = "msgNoCode";
// Ticks the rows whose material (row number) is among vChosen and moves
// them to the top, the one found last uppermost; rows already ticked stay
// ticked. Nothing, and false, for none chosen; else the grid is marked
// modified.
bool InsertMaterials(TvqeArrayDBGrid& vGrid, const std::vector<Integer>& vChosen);
// The grants editor on rule vRule; on OK its grants are stored. True on OK.
bool EditGrants(Integer vRule);
} // namespace VqposSettingCards

// A card's items list under its caption "العناصر".
template <class TGrid> struct TvqposItemsList {
    TLabel Caption;
    std::unique_ptr<TGrid> GridOwned = rtl::New<TGrid>();
    TGrid& Grid = *GridOwned;
};

class TVqposRulesCardForm : public TstcDBForm {
public:
    TVqposRulesCardForm();
    ~TVqposRulesCardForm() override;
    std::string ClassName() const override { return "TVqposRulesCardForm"; }
    TvqeDBEdit NameEdit;
    void GrantsClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
};

class TVqposTablesCardForm : public TstcDBForm {
public:
    TVqposTablesCardForm();
    ~TVqposTablesCardForm() override;
    std::string ClassName() const override { return "TVqposTablesCardForm"; }
    TvqeDBEdit NameEdit, CodeEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
};

class TVqposPayMunimentsCardForm : public TdasDBForm {
public:
    TVqposPayMunimentsCardForm();
    ~TVqposPayMunimentsCardForm() override;
    std::string ClassName() const override { return "TVqposPayMunimentsCardForm"; }
    TvqeDBEdit NameEdit, CodeEdit;
    TvqeDBCheckBox IsBankChk;
    TvqaPayMunimentsEdit MunimentEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class TVqposPmnGroupsCardForm : public TdasDBForm {
public:
    TVqposPmnGroupsCardForm();
    ~TVqposPmnGroupsCardForm() override;
    std::string ClassName() const override { return "TVqposPmnGroupsCardForm"; }
    TvqeDBEdit NameEdit;
    TvqposItemsList<TdasCpngGrid> Items;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // A new record lists every candidate unticked.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};

class TVqposMatPrintersCardForm : public TstcDBForm {
public:
    TVqposMatPrintersCardForm();
    ~TVqposMatPrintersCardForm() override;
    std::string ClassName() const override { return "TVqposMatPrintersCardForm"; }
    TvqeDBEdit NameEdit;
    TVqposMatGroupsEdit GroupEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class TVqposMatGroupsCardForm : public TdasDBForm {
public:
    TVqposMatGroupsCardForm();
    ~TVqposMatGroupsCardForm() override;
    std::string ClassName() const override { return "TVqposMatGroupsCardForm"; }
    TvqeDBEdit NameEdit;
    TprmDBColorComboBox ForeColorBox, BackColorBox;
    TvqeDBCheckBox IsMatGroupChk, IsPrinterGroupChk;
    TvqposItemsList<TdasCmtgGrid> Items;
    void InsertMaterialsClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
    // A new group's colours start black.
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    // A new record lists every candidate unticked.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};

class TVqposTblGroupsCardForm : public TdasDBForm {
public:
    TVqposTblGroupsCardForm();
    ~TVqposTblGroupsCardForm() override;
    std::string ClassName() const override { return "TVqposTblGroupsCardForm"; }
    TvqeDBEdit NameEdit;
    TvqposItemsList<TdasCtbgGrid> Items;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // A new record lists every candidate unticked.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
};

class TVqposModifiersCardForm : public TdasDBForm {
public:
    TVqposModifiersCardForm();
    ~TVqposModifiersCardForm() override;
    std::string ClassName() const override { return "TVqposModifiersCardForm"; }
    TvqeDBEdit NameEdit, PriceEdit;
    TvqposItemsList<TdasCmodiGrid> Items;
    void InsertMaterialsClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // A new record lists every candidate unticked.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoBuildLinks(TprmDBState State) override;
};

// The POS rights of one user category, written into the grants it is given.
class TVqposEditGrantsForm : public TvqeForm {
public:
    TVqposEditGrantsForm();
    ~TVqposEditGrantsForm() override;
    std::string ClassName() const override { return "TVqposEditGrantsForm"; }
    std::unique_ptr<TUserPrivilegesGrid> PrivilegesGridOwned;
    TUserPrivilegesGrid& PrivilegesGrid;
    // The POS privileges listed, the grid editing vGrants (kept by the caller).
    void Load(Integer vRule, TGrants* vGrants);
    // Nothing: the grid writes into the grants at once.
    void Save() {}

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }

private:
    std::unique_ptr<TCustomPrivileges> FPrivileges;
};
