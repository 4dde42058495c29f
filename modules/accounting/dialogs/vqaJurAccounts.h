#pragma once

// The journal-account chooser (unit vqaJurAccounts): the accounts one
// journal touches with their debit, credit and balance in it; the chosen
// row's account. Main thread only; read on the session's transaction.

#include "modules/documents/vqrDBCtrls.h"

#include "core/users/vqClasses.h"

#include <memory>
#include <string>
#include <vector>

class TprmCurrencyColumn;
class TprmStringColumn;

struct TSelectJurAccountInfo {
    explicit TSelectJurAccountInfo(Int64 vJournal = 0) : Journal(vJournal) {}
    Integer ID = 0;     // out: the chosen account
    Integer Parent = 0; // only accounts under it; 0 for all
    Integer Group = 0;  // carried, not used
    Int64 Journal = 0;
};

class TvqaJurAccountsForm : public TvqrForm {
public:
    TvqaJurAccountsForm();
    ~TvqaJurAccountsForm() override;
    std::string ClassName() const override { return "TvqaJurAccountsForm"; }

    void SetInfo(const TSelectJurAccountInfo& vInfo) { FInfo = vInfo; }
    // The journal's accounts again, one row each (row tag the account).
    void Reload();
    // The current row's account; 0 without a row.
    Integer CurrentAccount() const;

    std::unique_ptr<TvqBrowseGrid> JurAccountsGridOwned;
    TvqBrowseGrid& JurAccountsGrid;
    TprmStringColumn* NameCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;

    // Enter accepts, Escape cancels; other keys go to the grid.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }

    TSelectJurAccountInfo FInfo;
    std::vector<std::string> FGuids;
};

namespace vqaJurAccounts {
inline constexpr const char* Caption = "اختيار المجموعة";

// ID 0, the journal's accounts shown; true when closed with OK on a row,
// with ID that row's account.
bool DoSelectJurAccount(TSelectJurAccountInfo& vInfo);
} // namespace vqaJurAccounts
