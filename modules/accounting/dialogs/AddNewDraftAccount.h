#pragma once

// The quick draft-account dialog (unit AddNewDraftAccount): what a look-up
// of accounts and drafts opens for a name it does not know. A draft account
// is a placeholder a clerk may make without the right to open accounts; the
// draft box chooses between a draft and a regular account, and a user
// without the accounts card's insert right gets the box checked and locked.
// OK creates the record with its descriptor values in one transaction of the
// session and puts it into the look-up that asked.
//
// The seed is internal, so the dialog checks the rights itself: a draft
// needs "DraftAccountsCard.Insert", an account "AccountsCard.Insert".
// Main thread only.

#include "modules/accounting/dialogs/vqaAddNewBase.h"
#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include <memory>
#include <string>
#include <string_view>

class TSeedItem;
class TSeedItems;

namespace AddNewDraftAccount {

inline constexpr std::string_view Seed = "AddNewDraftAccount";
inline constexpr const char* LastAccIsDraft = "LastAccIsDraft";

// Lists the internal modal seed that opens TAddNewDraftAccountForm, once.
TSeedItem* RegisterSeed(TSeedItems* vItems);

} // namespace AddNewDraftAccount

class TAddNewDraftAccountForm : public TAddNewElementForm {
public:
    TAddNewDraftAccountForm();
    ~TAddNewDraftAccountForm() override;
    std::string ClassName() const override { return "TAddNewDraftAccountForm"; }

    // Whether the user may add regular accounts; drafts only otherwise.
    bool CanInsertAccount() const;
    // Whether the user may add what the draft box asks for now.
    bool CanInsert() const override;

    TvqaAccountsEdit AccParentEdit;
    TprmCheckBox IsDraftChk;
    TprmCheckBox IsContactChk;
    std::unique_ptr<TaccDescriptorsGrid> AccDescriptorsGridOwned;
    TaccDescriptorsGrid& AccDescriptorsGrid;

protected:
    void DoParamsChanged() override;
    void SaveOptions() override;
    void InsertRecord() override;
};
