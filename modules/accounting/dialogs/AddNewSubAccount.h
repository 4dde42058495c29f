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

#include "modules/accounting/dialogs/vqaAddNewBase.h"
#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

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

class TAddNewSubAccountForm : public TAddNewElementForm {
public:
    TAddNewSubAccountForm();
    ~TAddNewSubAccountForm() override;
    std::string ClassName() const override { return "TAddNewSubAccountForm"; }

    // Whether the user may add sub-accounts (the sub-accounts card's insert right).
    bool CanInsert() const override;
    // The code edit gets the next code under the chosen book.
    void CodeEditButtonClick();

    TprmEdit CodeEdit;
    TvqaSubAccountsEdit ParentEdit;
    TvqaAccountsEdit SbaAccountEdit;
    std::unique_ptr<TsbaDescriptorsGrid> sbaDescriptorsGridOwned;
    TsbaDescriptorsGrid& sbaDescriptorsGrid;
    TprmCheckBox IsContactChk;

protected:
    void DoParamsChanged() override;
    // Opened from a list there is no look-up to fill: the dialog still creates.
    bool MayCreate() const override { return CanInsert(); }
    void SaveOptions() override;
    void InsertRecord() override;
};
