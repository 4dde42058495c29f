#pragma once

// The accounts card ("بطاقة حساب"): one account of the chart of accounts,
// created, edited, browsed and deleted. A new account keeps the book of the
// record before it; saved under a book, it takes the book's contact flag
// always, and the book's type, final account, sub-account group, currency,
// branch and department wherever it leaves them empty. The records offered
// are those of the user's departments and levels. Every load in browse
// state and every delete tell the other screens ("ElmLoad"), so that trees
// and look-ups follow. Main thread only; every statement runs on the
// session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsPages.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccountsCard {

inline constexpr std::string_view Caption = "بطاقة حساب";
// The event every load in browse state and every delete sends.
inline constexpr std::string_view ElmLoadEvent = "ElmLoad";
inline constexpr std::string_view ElmLoadGuid = "Accounts";
// The confirmation asked before a contact becomes an account.
inline constexpr std::string_view MsgImportContact = "accounts->msgImportContact";

// The field privileges of the card, in the order they are listed.
inline constexpr const char* FieldPrivileges[] = {
    "ElmName",          "ElmCode",         "ElmParent",          "ElmIsBook",       "ElmImage",
    "AccType",          "AccFinal",        "AccDealer",          "AccRegion",       "ElmLevel",
    "AccContact",       "ElmDepartment",   "ElmBarcode",         "ElmLocation",     "AccIsDealer",
    "AccIsFinal",       "AccUseSubAccount", "AccSubAccounts",    "AccSbaGroup",     "AccMinBalance",
    "AccMaxBalance",    "AccCurID",        "AccBrnID",           "AccDescriptorsGrid", "ImportAccounts",
    "ImportContacts",   "EditElmGroups",   "EditSubAccounts",    "Attachments",     "ImportAttachments",
    "EditMemberships",  "MshpEdit",        "MshpChange",         "MshpPoints",      "PntDebitEdit"};

} // namespace AccountsCard

class TAccountsCardForm : public TvqrDBForm {
    std::unique_ptr<TaccDescriptorsGrid> FAccDescriptorsGrid;

public:
    TAccountsCardForm();
    ~TAccountsCardForm() override;
    std::string ClassName() const override { return "TAccountsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqaAccountsEdit AccParentEdit;
    TvqeDBEdit AccCodeEdit;
    TvqeDBCheckBox IsBookChk;
    TprmPageControl PageControl;
    // page "عام"
    TvqaAccTypeBox AccTypeBox;
    TvqaAccFinalsEdit AccFinalsEdit;
    TvqaAccDealersEdit AccDealersEdit;
    TvqaRegionsEdit RegionEdit;
    TvqeLevelsBox LevelsBox;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqeElmImageAttachmentsEdit ElmImageEdit;
    TvqaCurrenciesEdit AccCurIDEdit;
    TvqaBranchesEdit AccBrnIDEdit;
    TvqeDBEdit BarcodeEdit;
    TvqeDBEdit CreateDateEdit;
    // page "خيارات"
    TvqeDBCheckBox IsDealerChk;
    TvqeDBCheckBox IsFinalChk;
    TvqeDBCheckBox IsContactChk;
    TvqeDBCheckBox AccUseSubAccountChk;
    TvqeDBCheckBox InactiveChk;
    TvqaSbaGroupsEdit SbaGroupsEdit;
    TvqeDBEdit AccMinBalanceEdit;
    TvqeDBEdit AccMaxBalanceEdit;
    // page "الواصفات"
    TaccDescriptorsGrid& AccDescriptorsGrid;

    // The side links' commands; each does nothing out of browse state.
    // The element groups of the account; nothing on a book or an unsaved record.
    void ElmGroupsClick();
    // The account's voucher lines (seed "repVouItems"); nothing on an unsaved record.
    void AccMovesClick();
    // The account's sub-accounts and its memberships (nothing for an unsaved record).
    void SubAccountsClick();
    void MembershipsClick();
    // The accounts import under this book (or the account's book); after
    // an import the card moves to the last record.
    void ImportAccountsClick();
    // A contact chosen and confirmed becomes an account under this book (or
    // the account's book).
    void ImportContactClick();
    void AccTreeClick();
    void AccProcsClick();
    void ArchiveClick();
    // The book a new account made from here goes under: the account itself
    // when it is a book, else its book.
    Integer TargetBook();

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    // Without the creation date, which the database gives a new account.
    TSQLText MakeInsertSQL(const TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoStartReadingData(Int64 vID) override;
    void DoLoadID(Int64 vID) override;
    void DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action, bool& Accept) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void InitPostValidators() override;
    void DoAfterDelete(Int64 vID) override;
    void DoGetActivityData(TvqeActivityData& vData) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    // The descriptor rows again for the current record, kept to the group of
    // the book now chosen (unless a record is being read).
    void AccParentEditDataChanged();
    // The scope of the user: his departments and his levels.
    void RestrictToUser(TSQLGather& Gather);
    TprmPageItem* FGeneralPage = nullptr;
    TprmPageItem* FOptionsPage = nullptr;
    TprmPageItem* FDescriptorsPage = nullptr;
    // A new record copies the one before (Ctrl held): its descriptors too.
    bool FCopyDescriptors = false;
    bool FLevelsRead = false;
};
