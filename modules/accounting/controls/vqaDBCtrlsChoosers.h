#pragma once

// Three modal choosers other screens call through plain routines:
//
// - vqaSelectAccParams: a set of account filters (account, region, group,
//   dealer, currency, branch and, in balance mode, a largest balance) handed
//   back as parameters.
// - vqaSelectAccPayments: the open payments (their journal not settled) of
//   one account or of all, with a search box; the chosen payment or its
//   journal.
// - vqaSelectPayGroup: the payment groups (payments written together under
//   one group GUID) of some document kinds on one day, optionally of one
//   dealer; the chosen group's GUID, dealer and date.
//
// Every typed text and every kind GUID reaches the database as a bound value.
// Main thread only; the statements run on the session's transaction and a
// database error while loading goes to the caller.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TprmCurrencyColumn;
class TprmDataColumn;
class TprmDateColumn;
class TprmIntegerColumn;
class TprmStringColumn;

// ---------------------------------------------------------------- account filters

class TvqaSelectAccParamsForm : public TvqrForm {
public:
    TvqaSelectAccParamsForm();
    ~TvqaSelectAccParamsForm() override;
    std::string ClassName() const override { return "TvqaSelectAccParamsForm"; }

    // Shows the largest-balance edit.
    void SetBalanceMode(bool vOn);
    bool BalanceMode() const { return FBalanceMode; }
    // "Account", "AccRegion", "AccGroup", "AccDealer", "Cur", "Branch" (the
    // ids chosen, 0 for none) and, in balance mode only, "MaxBalance".
    std::shared_ptr<IMiscParams> Choice();

    TvqaAccountsEdit AccEdit;
    TvqaRegionsEdit RgnEdit;
    TvqaAccGroupsEdit AcgEdit;
    TvqaAccDealersEdit AccDealerEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqaBranchesEdit BranchEdit;
    TprmEdit MaxBalanceEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }

private:
    bool FBalanceMode = false;
};

// ---------------------------------------------------------------- payments

class TSelectAccPaymentsForm : public TvqrForm {
public:
    TSelectAccPaymentsForm();
    ~TSelectAccPaymentsForm() override;
    std::string ClassName() const override { return "TSelectAccPaymentsForm"; }

    // -1 credit payments, 1 debit payments, anything else both.
    Integer FDirection = 0;
    // The one account; 0 lists every account's payments.
    Integer FAcc = 0;
    // The account column of the all-accounts mode ("AccCol"); made once.
    void AddAccountColumn();
    TprmStringColumn* FAccCol = nullptr;

    // The rows again, newest first: one per open payment matching the
    // account, the direction and the search text (in the note, and in the
    // all-accounts mode also in the account's code and name).
    void LoadData();
    // The current row's payment and journal; 0 without a row.
    Int64 CurrentPayment() const;
    Int64 CurrentJournal() const;

    TPanel ClientPanel;
    TprmEdit FindEdit;
    std::unique_ptr<TvqBrowseGrid> AccPaymentsGridOwned;
    TvqBrowseGrid& AccPaymentsGrid;
    TprmIntegerColumn* IDCol = nullptr;
    TprmStringColumn* MunCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmStringColumn* CurCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;

    // Enter accepts, Escape cancels; the other keys go to the grid.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }

private:
    // The journal of each row, by row.
    std::vector<Int64> FJournals;
};

// ---------------------------------------------------------------- payment groups

class TvqaSelectPayGroupForm : public TvqrForm {
public:
    TvqaSelectPayGroupForm();
    ~TvqaSelectPayGroupForm() override;
    std::string ClassName() const override { return "TvqaSelectPayGroupForm"; }

    // The document kinds' GUIDs whose payments are listed.
    std::vector<std::string> FGuids;
    // The chosen day and dealer (0: every dealer); a change reloads.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime vDate);
    Integer Dealer() const { return FDealer; }
    void SetDealer(Integer vDealer);

    // The rows again: one per group GUID, day and dealer of the kinds' payments
    // on the chosen day (and dealer), the dealers limited to the user's departments.
    void LoadData();
    // Of the current row; empty, 0, 0 without one.
    std::string CurrentGroup() const;
    Integer CurrentDealer() const;
    TDateTime CurrentDate() const;

    TPanel ClientPanel;
    TprmDateEdit DateEdit;
    std::unique_ptr<TvqBrowseGrid> PayGroupsGridOwned;
    TvqBrowseGrid& PayGroupsGrid;
    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* AccDealerCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmCurrencyColumn* TotalCol = nullptr;
    TprmStringColumn* GroupGuidCol = nullptr;

    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }

private:
    TDateTime FDate = 0;
    Integer FDealer = 0;
    std::vector<Integer> FDealers;
    std::vector<TDateTime> FDates;
};

namespace vqaSelectAccParams {

inline constexpr std::string_view Caption = "اختيار البيانات";

// The filters chosen; nullptr when cancelled.
std::shared_ptr<IMiscParams> DoSelectAccParams();
// The same with the largest balance ("MaxBalance") asked too.
std::shared_ptr<IMiscParams> DoSelectAccBalanceParams();

} // namespace vqaSelectAccParams

namespace vqaSelectAccPayments {

inline constexpr std::string_view Caption = "اختيار مستند";

// Payments of every account in that direction; 0 when cancelled.
Int64 DoSelectPayments(Integer vDirection);
// Payments of one account, both directions; 0 at once for account 0, 0 when cancelled.
Int64 DoSelectAccPayments(Integer vAccount);
// The journal of a chosen payment of the account in that direction; 0 at
// once for account 0, 0 when cancelled.
Int64 DoSelectAccPaymentJournals(Integer vAccount, Integer vDirection);

} // namespace vqaSelectAccPayments

namespace vqaSelectPayGroup {

inline constexpr std::string_view Caption = "اختيار المجموعة";

// PostgreSQL's array input text of the texts: each element double-quoted,
// its quotes and backslashes escaped, so that it is bound as one value.
std::string TextArray(const std::vector<std::string>& vTexts);
// True when a group was confirmed: its GUID, dealer and date; otherwise the
// outputs are cleared (empty, 0, 0).
bool DoSelectPayGroup(const std::vector<std::string>& vGuids, std::string& vGroupGuid, Integer& vDealer,
                      TDateTime& vDate);

} // namespace vqaSelectPayGroup
