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

namespace AddNewDraftAccount {

inline constexpr std::string_view Seed = "AddNewDraftAccount";
inline constexpr const char* LastAccIsDraft = "LastAccIsDraft";

// Lists the internal modal seed that opens TAddNewDraftAccountForm, once.
TSeedItem* RegisterSeed(TSeedItems* vItems);

} // namespace AddNewDraftAccount

class TAddNewDraftAccountForm : public TvqForm {
public:
    TAddNewDraftAccountForm();
    ~TAddNewDraftAccountForm() override;
    std::string ClassName() const override { return "TAddNewDraftAccountForm"; }

    TprmLookupEdit* EditControl() const { return FEditControl; }
    // The record made by the last OK; 0 before.
    Integer NewID() const { return FNewID; }
    // Whether the user may add regular accounts; drafts only otherwise.
    bool CanInsertAccount() const;
    // Whether the user may add what the draft box asks for now.
    bool CanInsert() const;

    bool CloseQuery() override;

    TprmEdit NameEdit;
    TvqaAccountsEdit AccParentEdit;
    TprmCheckBox IsDraftChk;
    TprmCheckBox IsContactChk;
    std::unique_ptr<TaccDescriptorsGrid> AccDescriptorsGridOwned;
    TaccDescriptorsGrid& AccDescriptorsGrid;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoParamsChanged() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    std::string SupportLangSource() override { return "Accounts"; }

private:
    void SaveOptions();
    void InsertRecord();

    TprmLookupEdit* FEditControl = nullptr;
    Integer FNewID = 0;
};
