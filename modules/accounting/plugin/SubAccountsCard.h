#pragma once

// The sub-accounts card ("الحسابات الثانوية"): one sub-account, a secondary
// ledger entry that hangs under a book of sub-accounts and belongs to an
// account. A new one saved under a book takes the book's department where it
// leaves it empty; the code button proposes the next code under the book.
// Only the sub-accounts of the user's departments are offered. Main thread
// only; every statement runs on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace SubAccountsCard {

inline constexpr std::string_view Caption = "الحسابات الثانوية";

// The field privileges of the card, in the order they are listed.
inline constexpr const char* FieldPrivileges[] = {"ElmName",    "ElmCode",       "ElmParent",  "ElmIsBook",
                                                  "ElmImage",   "ElmDepartment", "ElmBarcode", "SbaAccount",
                                                  "sbaDescriptorsGrid", "EditElmGroups"};

} // namespace SubAccountsCard

class TSubAccountsForm : public TvqrDBForm {
    std::unique_ptr<TsbaDescriptorsGrid> FSbaDescriptorsGrid;

public:
    TSubAccountsForm();
    ~TSubAccountsForm() override;
    std::string ClassName() const override { return "TSubAccountsForm"; }

    TvqeDBEdit NameEdit;
    TvqaSubAccountsEdit SbaParentEdit;
    TvqeDBEdit AccCodeEdit;
    TvqeDBCheckBox IsBookChk;
    TvqeDBCheckBox IsContactChk;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqeDBEdit BarcodeEdit;
    TvqaAccountsEdit SbaAccountEdit;
    TsbaDescriptorsGrid& sbaDescriptorsGrid;

    // The next code under the chosen book into the code edit.
    void AccCodeEditButtonClick();
    // The element groups of the sub-account; nothing on a book or an unsaved record.
    void ElmGroupsClick();
    void SubAccountsTreeClick();
    // The archive of the account the sub-account belongs to.
    void ArchiveClick();

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) override;
    void DoLoadID(Int64 vID) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void InitPostValidators() override;
    void DoGetActivityData(TvqeActivityData& vData) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoBuildLinks(TprmDBState State) override;
};
