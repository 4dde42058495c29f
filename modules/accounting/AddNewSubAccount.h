#pragma once

// The quick sub-account dialog (unit AddNewSubAccount): what a sub-accounts
// look-up's add-new, or the "جديد" of an account's sub-accounts list, opens.
// It proposes the typed name, the account (the list's, else the last one
// used), the last book and contact flag, a code made on request, and the
// descriptor values; OK creates the sub-account with them in one transaction
// of the session and puts it into the look-up that asked, when one did.
//
// The seed is internal, so the dialog checks the sub-accounts card's insert
// right itself. Main thread only.

#include "modules/accounting/vqaDBCtrls.h"
#include "modules/accounting/vqaGrids.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/prmLookupEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TSeedItem;
class TSeedItems;

namespace AddNewSubAccount {

inline constexpr std::string_view Seed = "AddNewSubAccount";
inline constexpr const char* Table = "SubAccounts";
inline constexpr const char* LastSubAccount = "LastSubAccount";
inline constexpr const char* LastSubAccParent = "LastSubAccParent";
inline constexpr const char* LastSubIsContact = "LastSubIsContact";

// Lists the internal modal seed that opens TAddNewSubAccountForm, once.
TSeedItem* RegisterSeed(TSeedItems* vItems);

} // namespace AddNewSubAccount

class TAddNewSubAccountForm : public TvqForm {
public:
    TAddNewSubAccountForm();
    ~TAddNewSubAccountForm() override;
    std::string ClassName() const override { return "TAddNewSubAccountForm"; }

    TprmLookupEdit* EditControl() const { return FEditControl; }
    Integer NewID() const { return FNewID; }
    // Whether the user may add sub-accounts (the sub-accounts card's insert right).
    bool CanInsert() const;
    // The code edit gets the next code under the chosen book.
    void CodeEditButtonClick();

    bool CloseQuery() override;

    TprmEdit NameEdit;
    TprmEdit CodeEdit;
    TvqaSubAccountsEdit ParentEdit;
    TvqaAccountsEdit SbaAccountEdit;
    std::unique_ptr<TsbaDescriptorsGrid> sbaDescriptorsGridOwned;
    TsbaDescriptorsGrid& sbaDescriptorsGrid;
    TprmCheckBox IsContactChk;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoParamsChanged() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    std::string SupportLangSource() override { return "Accounts"; }

private:
    void SaveOptions();
    void InsertSubAccount();

    TprmLookupEdit* FEditControl = nullptr;
    Integer FNewID = 0;
};
