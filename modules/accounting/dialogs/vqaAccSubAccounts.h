#pragma once

// The sub-accounts of one account (unit vqaAccSubAccounts): a list the
// accounts card opens, from which a sub-account's card opens (its row
// indicator) or a new sub-account of the account is started ("جديد"). Both
// run their seed queued and close the list with OK. "جديد" is offered only to
// a user who may add sub-accounts; the sub-account dialog checks it again.
// Main thread only; read on the session's transaction.

#include "core/users/vqClasses.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TprmDataColumn;
class TprmStringColumn;

class TvqaAccSubAccountsForm : public TvqForm {
public:
    TvqaAccSubAccountsForm();
    ~TvqaAccSubAccountsForm() override;
    std::string ClassName() const override { return "TvqaAccSubAccountsForm"; }

    // The account whose sub-accounts are listed.
    Integer FAcc = 0;
    // The account's sub-accounts again: row tag the sub-account's id.
    void Reload();
    // The sub-account dialog for FAcc, queued; closes with OK. Nothing for a
    // user who may not add sub-accounts.
    void NewBtnClick();
    // The card of row vRow's sub-account, queued; closes with OK.
    void OpenRow(Integer vRow);

    std::unique_ptr<TvqBrowseGrid> SubAccountsGridOwned;
    TvqBrowseGrid& SubAccountsGrid;
    TprmStringColumn* CodeCol = nullptr;
    TprmDataColumn* NameCol = nullptr;
    TButton NewBtn;
    TButton CancelBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }
    std::string SupportLangSource() override { return "Accounts"; }
};

namespace vqaAccSubAccounts {

inline constexpr std::string_view Caption = "اختيار البيانات";
inline constexpr std::string_view GridCaption = "الحسابات الثانويه";
inline constexpr const char* SubAccountsCardSeed = "SubAccountsCard";

// False at once for account 0; else the list of its sub-accounts, modal;
// whether it closed with OK.
bool DoViewAccSubAccounts(Integer vAccount);

} // namespace vqaAccSubAccounts
