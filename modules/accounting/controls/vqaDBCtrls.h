#pragma once

// The accounting module's data-aware controls: the look-up edits through
// which every accounting screen (and the document screens of the modules
// that post to the ledger) picks accounts, sub-accounts, branches,
// currencies, batches and the other accounting elements; the account pop-up
// list with its balance column; the accounts tree; the account-group check
// list; the boxes of account types and operation directions; the document
// kind check lists; and the SQL filter kinds of the accounting fields.
//
// Limits: the look-ups of accounts, sub-accounts, branches, final and dealer
// accounts and operations keep the user's departments, and the account
// look-up also the user's access levels; an administrator is never limited.
// What the user types reaches SQL only as bound values.
//
// The unit registers, once when the library loads: the editors of the
// descriptor type 300 "Element" (sub-types "Accounts", "SubAccounts",
// "Regions"), the edit classes by name, the filter kinds 30 to 49, and the
// in-cell editors of the accounting grids' look-up columns
// (vqaGrids::RegisterLookupEdit, set from each column's properties).
//
// Main thread only; every statement runs on the ERP session's transaction.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrlsBases.h"
// TPayLeach, shared with the payment-kind column.
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/agenda/agnDBCtrls.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeFilters.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBEditDroopy.h"
#include "framework/dbcontrols/prmDateFilters.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQLUserFilters.h"

#include <memory>
#include <string>
#include <vector>

class TprmDBSQLHelper;

namespace vqaDBCtrls {

// The filter kinds' ids, stored in saved filter lists: they never change.
inline constexpr Integer CurrencyFilterID = 30;
inline constexpr Integer BranchFilterID = 31;
inline constexpr Integer SubAccountFilterID = 32;
inline constexpr Integer DealerFilterID = 33;
inline constexpr Integer VouDocFilterID = 34;
inline constexpr Integer VouNoteFilterID = 35;
inline constexpr Integer ItmDocFilterID = 36;
inline constexpr Integer ItmNoteFilterID = 37;
inline constexpr Integer CycleFilterID = 39;
inline constexpr Integer AccDscFilterID = 40;
inline constexpr Integer SbaDscFilterID = 41;
inline constexpr Integer ItmDscFilterID = 43;
inline constexpr Integer PayDocFilterID = 45;
inline constexpr Integer PayNoteFilterID = 46;
inline constexpr Integer PayFromDueDateFilterID = 47;
inline constexpr Integer PayToDueDateFilterID = 48;
inline constexpr Integer PayGroupGuidFilterID = 49;

// The lookup window over "Accounts" / "SubAccounts" (key, name, code and
// parent of the elements) with the caller's extra condition, shown modally
// on the session's transaction. OK: true with the chosen id and its text
// ("code name"); any other close: false, id 0 and an empty name. Pending
// window messages are processed after the window closes.
bool AccLookup(Integer& vID, std::string& vName, const std::string& vCondition = {});
bool SbaLookup(Integer& vID, std::string& vName, const std::string& vCondition = {});

// One condition per word of vText, joined by "and": the word is the batch's
// barcode (the field vBarcodeField) or is found in its search data or its
// note, its wild cards plain; each in one bracket, so the conditions already
// in vGather still hold. The words are bound through vHelper.
void FilterBatchWords(TprmDBSQLHelper& vHelper, TSQLGather& vGather, const std::string& vText,
                      const std::string& vBarcodeField);

} // namespace vqaDBCtrls

// ---------------------------------------------------------------- bases

class TvqaTableGrid : public TvqrTableGrid {
public:
    std::string ClassName() const override { return "TvqaTableGrid"; }
};

class TvqaReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TvqaReportForm"; }
};

// ---------------------------------------------------------------- the balance column and the pop-up list

// An account's balance (TvqaBalanceColumn).
class TvqaAccBalanceColumn : public TvqaBalanceColumn {
public:
    std::string ClassName() const override { return "TvqaAccBalanceColumn"; }
};

// The pop-up list of the account and batch look-ups: with the privilege
// "AccBalances" a balance column "الرصيد" (60 pixels) after the framework's.
class TvqaAccDroopyGrid : public TprmDBEditDroopyGrid {
public:
    using TprmDBEditDroopyGrid::TprmDBEditDroopyGrid;
    std::string ClassName() const override { return "TvqaAccDroopyGrid"; }
    TvqaAccBalanceColumn* BalanceCol() const { return FBalanceCol; }

protected:
    void CreateColumns() override;
    void DoLoadItem(TkvcSQLCommand& vCommand) override;

    TvqaAccBalanceColumn* FBalanceCol = nullptr;
};

// The browse window of the account and batch look-ups: 640 wide, with the
// barcode ("_BarcodeCol", 100) and, with "AccBalances", the signed balance
// ("_BalanceCol", 80).
class TvqaAccBrowseForm : public TvqBrowseForm {
public:
    std::string ClassName() const override { return "TvqaAccBrowseForm"; }
    TprmStringColumn* BarcodeCol() const { return FBarcodeCol; }
    TvqaAccBalanceColumn* BalanceCol() const { return FBalanceCol; }

protected:
    void InitControls() override;
    void DoRegisterItem(TkvcSQLCommand& CMD, Integer Index) override;

    TprmStringColumn* FBarcodeCol = nullptr;
    TvqaAccBalanceColumn* FBalanceCol = nullptr;
};

// ---------------------------------------------------------------- look-up edits

// Accounts (as "viewAccElements"), limited to the user's departments and
// levels; the pop-up list at least 400 pixels wide, with balances; typed
// words match the barcode or the search data, every word.
class TvqaAccountsEdit : public TvqeElementsEdit {
public:
    TvqaAccountsEdit();
    std::string ClassName() const override { return "TvqaAccountsEdit"; }

    bool ShowContacts() const { return FShowContacts; }
    // True lists the agenda's contacts beside the accounts ("viewAccContacts").
    void SetShowContacts(bool Value);
    // Whether the chosen account is also a contact (only with ShowContacts).
    bool IsContact() const { return FIsContact; }
    TvqBrowseFormClass BrowserClass() override { return TvqBrowseFormClass::Of<TvqaAccBrowseForm>(); }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override;
    std::string DoGetChainGuid() override;
    std::unique_ptr<TprmEditDroopyGrid> CreatePopupGrid() override;
    void DoDataChanged(Integer vData) override;
    void DoEnter() override;
    // The label painted blue for a contact (or a draft), while no error shows.
    void MarkLabel(bool vMarked);

private:
    bool FIsContact = false;
    bool FShowContacts = false;
    TColor FPlainLabel = clNone;
    bool FPlainSaved = false;
};

class TAccContactsEdit : public TvqaAccountsEdit {
public:
    TAccContactsEdit() { SetShowContacts(true); }
    std::string ClassName() const override { return "TAccContactsEdit"; }
};

// The sub-accounts of the user's departments; with an account (not 0) only
// those it may use: of its sub-account group, else its own, else the ones
// of no account.
class TvqaSubAccountsEdit : public TvqeElementsEdit {
public:
    TvqaSubAccountsEdit();
    std::string ClassName() const override { return "TvqaSubAccountsEdit"; }

    Integer Account() const { return FAccount; }
    // Another account clears the value and reads its group and count.
    void SetAccount(Integer Value);
    Integer SbaGroup() const { return FSbaGroup; }
    Integer SbaCount() const { return FSbaCount; }
    // The field of the data row holding the account; read first by ReadData.
    const std::string& AccountFld() const { return FAccountFld; }
    void SetAccountFld(const std::string& Value) { FAccountFld = Value; }

    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override;
    std::string DoGetChainGuid() override { return "SubAccounts"; }
    void DoDataChanged(Integer vData) override;
    void DoEnter() override;

private:
    Integer FAccount = 0;
    Integer FSbaGroup = 0;
    Integer FSbaCount = 0;
    std::string FAccountFld;
};

// The same, also taking the filter values all, none and any.
class TvqaFilterSubAccountsEdit : public TvqaSubAccountsEdit {
public:
    TvqaFilterSubAccountsEdit();
    std::string ClassName() const override { return "TvqaFilterSubAccountsEdit"; }
};

class TvqaRegionsEdit : public TvqeElementsEdit {
public:
    TvqaRegionsEdit() { SetTableName("Regions"); }
    std::string ClassName() const override { return "TvqaRegionsEdit"; }
};

class TvqaBranchesEdit : public TvqeElementsEdit {
public:
    TvqaBranchesEdit() { SetTableName("Branches"); }
    std::string ClassName() const override { return "TvqaBranchesEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// Final accounts of the user's departments.
class TvqaAccFinalsEdit : public TvqeElementsEdit {
public:
    TvqaAccFinalsEdit() { SetTableName("Accounts"); }
    std::string ClassName() const override { return "TvqaAccFinalsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// Dealer accounts of the user's departments.
class TvqaAccDealersEdit : public TvqeElementsEdit {
public:
    TvqaAccDealersEdit() { SetTableName("Accounts"); }
    std::string ClassName() const override { return "TvqaAccDealersEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqaDraftAccountsEdit : public TvqeElementsEdit {
public:
    TvqaDraftAccountsEdit() { SetTableName("DraftAccounts"); }
    std::string ClassName() const override { return "TvqaDraftAccountsEdit"; }
};

// Accounts and draft accounts of the session's departments; a draft chosen
// is marked like a contact.
class TAccDraftsEdit : public TvqeElementsEdit {
public:
    TAccDraftsEdit() { SetTableName("Elements"); }
    std::string ClassName() const override { return "TAccDraftsEdit"; }
    bool IsDraft() const { return FIsDraft; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override;
    void DoDataChanged(Integer vData) override;

    bool FIsDraft = false;

private:
    TColor FPlainLabel = clNone;
    bool FPlainSaved = false;
};

// Batches with their balance on one account ("AccBalance"); Filtered keeps
// only batches with lines on it. Typed words also search the batch note.
class TvqaBatchesEdit : public TvqeElementsEdit {
public:
    TvqaBatchesEdit();
    std::string ClassName() const override { return "TvqaBatchesEdit"; }
    Integer ItmElement() const { return FItmElement; }
    void SetItmElement(Integer Value) { FItmElement = Value; }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value) { FFiltered = Value; }
    TvqBrowseFormClass BrowserClass() override { return TvqBrowseFormClass::Of<TvqaAccBrowseForm>(); }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    std::string DoGetChainGuid() override { return "Batches"; }
    std::unique_ptr<TprmEditDroopyGrid> CreatePopupGrid() override;

private:
    Integer FItmElement = 0;
    bool FFiltered = false;
};

// Currencies; the chosen one's rate goes to EquEdit when set.
class TvqaCurrenciesEdit : public TvqrLookupEdit {
public:
    TvqaCurrenciesEdit();
    std::string ClassName() const override { return "TvqaCurrenciesEdit"; }
    TprmCustomEdit* EquEdit() const { return FEquEdit; }
    void SetEquEdit(TprmCustomEdit* Value) { FEquEdit = Value; }
    using TvqrLookupEdit::SetInfo;
    // Shows the currency's name with its id as the data.
    void SetInfo(const TCurrencyInfo& vInfo);

protected:
    void DoDataChanged(Integer vData) override;

private:
    TprmCustomEdit* FEquEdit = nullptr;
};

class TvqaCyclesEdit : public TvqrLookupEdit {
public:
    TvqaCyclesEdit();
    std::string ClassName() const override { return "TvqaCyclesEdit"; }
};

class TvqaMembershipsEdit : public TvqeLookupEdit {
public:
    TvqaMembershipsEdit();
    std::string ClassName() const override { return "TvqaMembershipsEdit"; }
};

class TvqaSheetsEdit : public TvqeLookupEdit {
public:
    TvqaSheetsEdit();
    std::string ClassName() const override { return "TvqaSheetsEdit"; }

protected:
    std::string DoGetChainGuid() override { return "Sheets"; }
};

// Operation templates of the user's departments; every row by default.
class TvqaAccOperationsEdit : public TvqeLookupEdit {
public:
    TvqaAccOperationsEdit();
    std::string ClassName() const override { return "TvqaAccOperationsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TvqaAccGroupsEdit : public TvqeElmGroupsEdit {
public:
    TvqaAccGroupsEdit() { EmgTable = "Accounts"; }
    std::string ClassName() const override { return "TvqaAccGroupsEdit"; }
};

class TvqaSbaGroupsEdit : public TvqeElmGroupsEdit {
public:
    TvqaSbaGroupsEdit() { EmgTable = "SubAccounts"; }
    std::string ClassName() const override { return "TvqaSbaGroupsEdit"; }
};

class TaccDescriptorsEdit : public TvqeDescriptorsEdit {
public:
    TaccDescriptorsEdit() { IncludeDscGuids({"Accounts"}); }
    std::string ClassName() const override { return "TaccDescriptorsEdit"; }
};

class TsbaDescriptorsEdit : public TvqeDescriptorsEdit {
public:
    TsbaDescriptorsEdit() { IncludeDscGuids({"SubAccounts"}); }
    std::string ClassName() const override { return "TsbaDescriptorsEdit"; }
};

class TvqaVouMunimentsEdit : public TvqeMunimentsEdit {
public:
    TvqaVouMunimentsEdit() { MunGuids = "Vouchers"; }
    std::string ClassName() const override { return "TvqaVouMunimentsEdit"; }
};

class TvqaInstMunimentsEdit : public TvqeMunimentsEdit {
public:
    TvqaInstMunimentsEdit() { MunGuids = "Installments"; }
    std::string ClassName() const override { return "TvqaInstMunimentsEdit"; }
};

// The payment kinds of PayLeach: debit and credit ones, debit or credit only.
class TvqaPayMunimentsEdit : public TvqeMunimentsEdit {
public:
    TvqaPayMunimentsEdit() { SetPayLeach(plAll); }
    std::string ClassName() const override { return "TvqaPayMunimentsEdit"; }
    TPayLeach PayLeach() const { return FPayLeach; }
    void SetPayLeach(TPayLeach Value);

private:
    TPayLeach FPayLeach = plAll;
};

class TvqaHTMLTemplatesEdit : public TagnHTMLTemplatesEdit {
public:
    TvqaHTMLTemplatesEdit() { HtplClass = 20; }
    std::string ClassName() const override { return "TvqaHTMLTemplatesEdit"; }
};

class TvqaTEXTTemplatesEdit : public TagnHTMLTemplatesEdit {
public:
    TvqaTEXTTemplatesEdit() { HtplClass = 21; }
    std::string ClassName() const override { return "TvqaTEXTTemplatesEdit"; }
};

// ---------------------------------------------------------------- boxes and lists

// The account type of "AccType": none (0), debit (1), credit (2).
class TvqaAccTypeBox : public TvqeDBComboBox {
public:
    TvqaAccTypeBox() { SetFieldText("AccType"); }
    std::string ClassName() const override { return "TvqaAccTypeBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// An operation's direction: none (0), debit (1), credit (2); none chosen at first.
class TAcopDirectionBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TAcopDirectionBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The document kinds that write vouchers / payments.
class TVouchersMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TVouchersMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TPaymentsMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TPaymentsMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The accounts tree with departments, use and balances; chain "Accounts".
class TvqaAccountsTree : public TvqeElementsTree {
public:
    TvqaAccountsTree();
    std::string ClassName() const override { return "TvqaAccountsTree"; }
};

// The non-group accounts with a check for those in one account group
// ("AcgLists"), in the group's order, then checked first, then by id. The
// space key toggles the current row's check; rows may be moved. Writing
// stores the checked accounts in the shown order as the group's list.
class TAcgListsGrid : public TvqrDBGrid {
public:
    TAcgListsGrid();
    std::string ClassName() const override { return "TAcgListsGrid"; }
    TprmCustomColumn* AglCheckdCol() const { return FAglCheckdCol; }
    TprmCustomColumn* AglNameCol() const { return FAglNameCol; }
    // The checked rows' account ids, in row order.
    std::vector<Int64> CheckedAccounts() const;
    // Toggles the check of a row.
    void ToggleRow(Integer vRow);

    void ClearData() override;
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void CreateColumns() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

    TprmCustomColumn* FAglCheckdCol = nullptr;
    TprmCustomColumn* FAglNameCol = nullptr;
};

// ---------------------------------------------------------------- filters

namespace vqaDBCtrls {
inline constexpr char sCurrency[] = "Currency";
inline constexpr char sCurrenciesEdit[] = "TvqaCurrenciesEdit";
inline constexpr char sBranch[] = "Branch";
inline constexpr char sBranchesEdit[] = "TvqaBranchesEdit";
inline constexpr char sSubAccount[] = "SubAccount";
inline constexpr char sSubAccountsEdit[] = "TvqaFilterSubAccountsEdit";
inline constexpr char sDealer[] = "Dealer";
inline constexpr char sDealersEdit[] = "TvqaAccDealersEdit";
inline constexpr char sCycle[] = "Cycle";
inline constexpr char sCyclesEdit[] = "TvqaCyclesEdit";
} // namespace vqaDBCtrls

VQA_FILTER_CLASS(TvqaCurrencyFilter,
                 TvqaDataFilter<vqaDBCtrls::sCurrency, vqaDBCtrls::CurrencyFilterID, vqaDBCtrls::sCurrenciesEdit>);

// The field within the branch's sub-tree (or, for "not equal", outside it).
class TvqaBranchFilter
    : public TvqaDataFilter<vqaDBCtrls::sBranch, vqaDBCtrls::BranchFilterID, vqaDBCtrls::sBranchesEdit> {
public:
    std::string ClassName() const override { return "TvqaBranchFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;
};

// The field within the sub-account's sub-tree (or outside it).
class TvqaSubAccountFilter
    : public TvqaDataFilter<vqaDBCtrls::sSubAccount, vqaDBCtrls::SubAccountFilterID, vqaDBCtrls::sSubAccountsEdit> {
public:
    std::string ClassName() const override { return "TvqaSubAccountFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;
};

VQA_FILTER_CLASS(TvqaDealerFilter,
                 TvqaDataFilter<vqaDBCtrls::sDealer, vqaDBCtrls::DealerFilterID, vqaDBCtrls::sDealersEdit>);

// The field's date within a financial period, its first and last day included.
class TvqaCycleFilter : public TvqaDataFilter<vqaDBCtrls::sCycle, vqaDBCtrls::CycleFilterID, vqaDBCtrls::sCyclesEdit> {
public:
    std::string ClassName() const override { return "TvqaCycleFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;
};

namespace vqaDBCtrls {
inline constexpr char sVouDoc[] = "VouDoc";
inline constexpr char sVouNote[] = "VouNote";
inline constexpr char sItmDoc[] = "ItmDoc";
inline constexpr char sItmNote[] = "ItmNote";
inline constexpr char sPayDoc[] = "PayDoc";
inline constexpr char sPayNote[] = "PayNote";
inline constexpr char sPayGroupGuid[] = "PayGroupGuid";
inline constexpr char sMunNumber[] = "MunNumber";
inline constexpr char sPayFromDueDate[] = "PayFromDueDate";
inline constexpr char sPayToDueDate[] = "PayToDueDate";
inline constexpr char sAccounts[] = "Accounts";
inline constexpr char sSubAccounts[] = "SubAccounts";
inline constexpr char sVouItems[] = "VouItems";
} // namespace vqaDBCtrls

VQA_FILTER_CLASS(TvqaVouDocFilter, TvqaTextFilter<vqaDBCtrls::sVouDoc, vqaDBCtrls::VouDocFilterID>);
VQA_FILTER_CLASS(TvqaVouNoteFilter, TvqaTextFilter<vqaDBCtrls::sVouNote, vqaDBCtrls::VouNoteFilterID>);
VQA_FILTER_CLASS(TvqaItmDocFilter, TvqaTextFilter<vqaDBCtrls::sItmDoc, vqaDBCtrls::ItmDocFilterID>);
VQA_FILTER_CLASS(TvqaItmNoteFilter, TvqaTextFilter<vqaDBCtrls::sItmNote, vqaDBCtrls::ItmNoteFilterID>);
VQA_FILTER_CLASS(TvqaPayDocFilter, TvqaTextFilter<vqaDBCtrls::sPayDoc, vqaDBCtrls::PayDocFilterID>);
VQA_FILTER_CLASS(TvqaPayNoteFilter, TvqaTextFilter<vqaDBCtrls::sPayNote, vqaDBCtrls::PayNoteFilterID>);
VQA_FILTER_CLASS(TvqaPayGroupGuidFilter, TvqaTextFilter<vqaDBCtrls::sPayGroupGuid, vqaDBCtrls::PayGroupGuidFilterID>);
VQA_FILTER_CLASS(TvqaMunNumberFilter, TvqaTextFilter<vqaDBCtrls::sMunNumber, 0>);

// The due-date pair: the payments report applies them as one range.
VQA_FILTER_CLASS(TvqaPayFromDueDateFilter, TvqaDateFilter<vqaDBCtrls::sPayFromDueDate, vqaDBCtrls::PayFromDueDateFilterID>);
VQA_FILTER_CLASS(TvqaPayToDueDateFilter, TvqaDateFilter<vqaDBCtrls::sPayToDueDate, vqaDBCtrls::PayToDueDateFilterID>);

// The descriptor filters of accounts (40), sub-accounts (41) and voucher lines (43).
VQA_FILTER_CLASS(TvqaAccDscFilter, TvqaGroupDscFilter<TvqaAccDscFilter, vqaDBCtrls::sAccounts, vqaDBCtrls::AccDscFilterID>);
VQA_FILTER_CLASS(TvqaSbaDscFilter,
                 TvqaGroupDscFilter<TvqaSbaDscFilter, vqaDBCtrls::sSubAccounts, vqaDBCtrls::SbaDscFilterID>);
VQA_FILTER_CLASS(TvqaItmDscFilter, TvqaGroupDscFilter<TvqaItmDscFilter, vqaDBCtrls::sVouItems, vqaDBCtrls::ItmDscFilterID>);

