#pragma once

// The accounting grids' shared pieces (unit vqaGrids): the data-grid bases
// of the line grids, the descriptor columns of a document kind's descriptor
// group, the look-up columns whose in-cell editors are the accounting look-up
// edits, the rate column that shows a rate below 1 as "1 / x", and the small
// grids that edit the descriptor values of accounts, batches and sub-accounts.
// The voucher lines grid, built on these, is in vqaGridsVouItems.h.
//
// Look-up edits: each look-up column asks vqaGrids::CreateLookupEdit for the
// editor of its edit class by name ("TvqaAccountsEdit" ...), which the unit
// of the look-up edits installs with RegisterLookupEdit; a column whose edit
// class is not installed opens no editor.
//
// Descriptor values are written as DscData stores them (text), with bound
// parameters only. Main thread only; every statement runs on the grid's
// transaction (the ERP session's).

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrGrids.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDscDataGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TprmCustomEdit;
class TkvcSQLCommand;
class TkvcSQLTransaction;

// Which payment kinds a payment-kind look-up offers.
enum TPayLeach : int { plAll, plDebit, plCredit };

namespace vqaGrids {

// ---- the look-up edits of the columns
// Makes the in-cell editor of a look-up column, set from the column's own
// properties (Leach, Account ...).
using TLookupEditMaker = std::function<std::unique_ptr<TprmCustomEdit>(TprmCustomColumn& vColumn)>;
// Installs (or, with an empty maker, removes) the maker of an edit class;
// answers the maker it replaces (empty for none).
TLookupEditMaker RegisterLookupEdit(const std::string& vEditClass, TLookupEditMaker vMaker);
// The editor of that class for the column; nullptr while none is installed.
std::unique_ptr<TprmCustomEdit> CreateLookupEdit(const std::string& vEditClass, TprmCustomColumn& vColumn);

// ---- descriptors
// The descriptor types the columns and the value encoding know.
inline constexpr Integer DscTypeBoolean = 1;
inline constexpr Integer DscTypeNumber = 2;
inline constexpr Integer DscTypeDate = 3;
inline constexpr Integer DscTypeTime = 4;
inline constexpr Integer DscTypeList = 100;
inline constexpr Integer DscTypeMulti = 200;
inline constexpr Integer DscTypeElement = 300;

// One column per descriptor of group vGroup, made through the grid's
// CreateDBColumn: named and bound "_DSC<id>" (table "Descriptors"), titled
// with the descriptor's name, width 80, of the class the descriptor's type
// gives. The result is indexed by descriptor id (length: the highest id of
// the group + 1), nullptr for ids outside the group; empty for group 0.
std::vector<TprmCustomColumn*> CreateDcgColumns(TprmDBGrid& vGrid, const TvqeDescriptorsList& vDscList,
                                                TkvcSQLTransaction& vTransaction, Integer vGroup);

// The text of a rate below 1 (the sign ignored): "1 / x", x the inverse
// rate rounded to four decimals in the money format; empty for 0 and for a
// rate from 1 up (which a rate cell shows as its plain number).
std::string EquText(double vRate);

} // namespace vqaGrids

// ---------------------------------------------------------------- the rate column

// A rate: below 1 it reads as "1 / <inverse rate>".
class TprmEquCell : public TprmDoubleCell {
public:
    using TprmDoubleCell::TprmDoubleCell;
    std::string ClassName() const override { return "TprmEquCell"; }
    std::string DisplayText() const override;
};

// A bound rate column of TprmEquCell cells; its digits are drawn as
// European digits in every language.
class TprmEquColumn : public TprmDBDoubleColumn {
public:
    TprmEquColumn();
    std::string ClassName() const override { return "TprmEquColumn"; }

protected:
    TTextFlags DoGetTextFlags() override;
};

// ---------------------------------------------------------------- look-up columns

// A data column whose editor is the look-up edit of the class it names.
class TvqaLookupColumn : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TvqaLookupColumn"; }
    // The class name of its editor.
    virtual std::string EditClassName() const { return {}; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// Accounts; a row change shows the row account's information panel.
class TvqaAccountCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaAccountCol"; }
    std::string EditClassName() const override { return "TvqaAccountsEdit"; }
    TLeachData Leach() const { return FLeach; }
    void SetLeach(TLeachData Value) { FLeach = Value; }

protected:
    std::string DoGetChainGuid() const override { return "Accounts"; }
    void DoRowChanged(Integer OldRow, Integer NewRow) override;

private:
    TLeachData FLeach = lchChilds;
};

// The account of a line, its text from the lines query's "ElmName".
class TvqaItmAccountCol : public TvqaAccountCol {
public:
    TvqaItmAccountCol() { FieldText = "ElmName"; }
    std::string ClassName() const override { return "TvqaItmAccountCol"; }
};

class TvqaBranchCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaBranchCol"; }
    std::string EditClassName() const override { return "TvqaBranchesEdit"; }
};

class TvqaItmBranchCol : public TvqaBranchCol {
public:
    TvqaItmBranchCol() { FieldText = "ElmName"; }
    std::string ClassName() const override { return "TvqaItmBranchCol"; }
};

class TvqaCurrencyCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaCurrencyCol"; }
    std::string EditClassName() const override { return "TvqaCurrenciesEdit"; }
};

class TvqaItmCurrCol : public TvqaCurrencyCol {
public:
    TvqaItmCurrCol() { FieldText = "CurName"; }
    std::string ClassName() const override { return "TvqaItmCurrCol"; }
};

// The descriptors of accounts.
class TvqaDescriptorCol : public TvqaLookupColumn {
public:
    TvqaDescriptorCol() { FieldText = "DscName"; }
    std::string ClassName() const override { return "TvqaDescriptorCol"; }
    std::string EditClassName() const override { return "TaccDescriptorsEdit"; }
};

// The descriptors of sub-accounts.
class TsbaDescriptorCol : public TvqaLookupColumn {
public:
    TsbaDescriptorCol() { FieldText = "DscName"; }
    std::string ClassName() const override { return "TsbaDescriptorCol"; }
    std::string EditClassName() const override { return "TsbaDescriptorsEdit"; }
};

// The list values of one list descriptor (the core's list edit).
class TvqaDscListColumn : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TvqaDscListColumn"; }
    Integer Descriptor() const { return FDescriptor; }
    void SetDescriptor(Integer Value) { FDescriptor = Value; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;

private:
    Integer FDescriptor = 0;
};

// The sub-accounts of one account. Setting another account clears the
// sub-account of the row being edited (the active one; unless the grid is
// updating); a row change shows the row sub-account's information panel.
class TvqaSubAccountCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaSubAccountCol"; }
    std::string EditClassName() const override { return "TvqaSubAccountsEdit"; }
    Integer Account() const { return FAccount; }
    void SetAccount(Integer Value);
    // The account whose sub-accounts the look-up offers, no cell cleared
    // (moving to a row, reading rows).
    void FollowAccount(Integer Value) { FAccount = Value; }

protected:
    std::string DoGetChainGuid() const override { return "SubAccounts"; }
    void DoRowChanged(Integer OldRow, Integer NewRow) override;

private:
    Integer FAccount = 0;
};

class TvqaBatchesCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaBatchesCol"; }
    std::string EditClassName() const override { return "TvqaBatchesEdit"; }
    Integer ItmElement() const { return FItmElement; }
    void SetItmElement(Integer Value) { FItmElement = Value; }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value) { FFiltered = Value; }

protected:
    std::string DoGetChainGuid() const override { return "Batches"; }

private:
    Integer FItmElement = 0;
    bool FFiltered = false;
};

class TvqaRegionCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaRegionCol"; }
    std::string EditClassName() const override { return "TvqaRegionsEdit"; }
};

// Dealer accounts; a row change shows the dealer's information panel.
class TvqaDealerCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaDealerCol"; }
    std::string EditClassName() const override { return "TvqaAccDealersEdit"; }

protected:
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
};

class TvqaAccOprationCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaAccOprationCol"; }
    std::string EditClassName() const override { return "TvqaAccOperationsEdit"; }

protected:
    std::string DoGetChainGuid() const override { return "AccOperator"; }
};

class TvqaPayMunimentsCol : public TvqaLookupColumn {
public:
    std::string ClassName() const override { return "TvqaPayMunimentsCol"; }
    std::string EditClassName() const override { return "TvqaPayMunimentsEdit"; }
    TPayLeach PayLeach() const { return FPayLeach; }
    void SetPayLeach(TPayLeach Value) { FPayLeach = Value; }

private:
    TPayLeach FPayLeach = plAll;
};

// ---------------------------------------------------------------- grid bases

// The accounting module's data grid.
class TvqaDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TvqaDBGrid"; }
    // The currencies by id, loaded by the line grids on first need.
    TCurInfArray CurArr;

protected:
    void DoInitDBInfo() override { TvqrDBGrid::DoInitDBInfo(); }
};

// A data grid with one column per descriptor of its document kind's
// descriptor group, made once, the first time a kind with a group is set.
class TvqaDscDBGrid : public TvqaDBGrid {
public:
    TvqaDscDBGrid();
    ~TvqaDscDBGrid() override;
    std::string ClassName() const override { return "TvqaDscDBGrid"; }

    // Once, for a group other than 0: the group's columns, then the visible
    // columns again. Later calls do nothing.
    virtual void InitDescriptors(Integer vGroup);
    // One value per non-empty descriptor cell of the active row, in
    // descriptor id order, numbered vNumber.
    virtual std::vector<TDescriptorInfo> CollectDescriptors(Integer vNumber);
    // For each non-empty descriptor cell of the active row, in descriptor id
    // order: "DscdNumber" = vNumber, "DscdDescriptor" and "DscdValue" set,
    // then the command executed. The caller prepared it and set the rest.
    virtual void PostDescriptors(TkvcSQLCommand& vCommand, Integer vNumber);
    // The fields "Dscd<id>" (and "Dscd<id>Text") of the command's row into
    // the active row's descriptor cells, for the descriptors of the group.
    virtual void ReadDescriptors(TkvcSQLCommand& vCommand);

    // The firm's descriptors; loaded with the data binding (or on first use).
    const TvqeDescriptorsList& DscList();
    // The list values of the descriptors; nullptr before the list exists.
    const TvqeDclList* DclList() const { return FDscList ? &FDscList->Lists() : nullptr; }
    Integer Group() const { return FGroup; }
    bool DescriptorsMade() const { return FInitDescriptors; }
    // By descriptor id; nullptr outside the group.
    const std::vector<TprmCustomColumn*>& DscCols() const { return FDscCols; }
    // The type of a descriptor, -1 when unknown.
    Integer DscTypeOf(Integer vDescriptor);

protected:
    void DoInitDBInfo() override;
    void DoMunimentChanged() override;
    // The descriptor's value of the active row as DscData stores it.
    std::string DscValueText(Integer vDescriptor, TprmCustomColumn& vColumn);

    bool FInitDescriptors = false;
    std::vector<TprmCustomColumn*> FDscCols;
    std::unique_ptr<TvqeDescriptorsList> FDscList;
    Integer FGroup = 0;
};

// ---------------------------------------------------------------- descriptor grids

class TaccDescriptorsGrid : public TvqeElmDscDataGrid {
public:
    std::string ClassName() const override { return "TaccDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

class TbatDescriptorsGrid : public TvqeElmDscDataGrid {
public:
    std::string ClassName() const override { return "TbatDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

class TsbaDescriptorsGrid : public TvqeElmDscDataGrid {
public:
    std::string ClassName() const override { return "TsbaDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

class TvqaSQLDescriptorsGrid : public TvqrSQLDescriptorsGrid {
public:
    std::string ClassName() const override { return "TvqaSQLDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};
