#pragma once

// Two more modal choosers of payments, called through plain routines:
//
// - vqaSelectPayValue: how much of a required amount is paid now, on which
//   date, with which document and note (the repeal of a payment asks it).
//   Ctrl+Enter, or the full-payment button, pays the whole amount and closes.
// - vqaSelectMunPays: one payment group of a document kind (a row of
//   "MunPays"), on a day and of a dealer when they are chosen; its id, date,
//   dealer and location handed back in the caller's parameters.
//
// Main thread only; the statements run on the session's transaction with
// their values bound, and a database error while loading goes to the caller.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TprmCurrencyColumn;
class TprmDataColumn;
class TprmDateColumn;
class TprmIntegerColumn;
class TprmStringColumn;

// ---------------------------------------------------------------- paid value

class TvqaSelectPayValueForm : public TvqrForm {
public:
    TvqaSelectPayValueForm();
    ~TvqaSelectPayValueForm() override;
    std::string ClassName() const override { return "TvqaSelectPayValueForm"; }

    // Fills the dialog: the two accounts, the required amount, the currency
    // at vEqu; the date the server's.
    void Init(Integer vAcc, Integer vAccCash, Currency vRequired, Integer vCur, double vEqu);
    // The remaining amount again for a rate not 0 that differs from the last
    // applied one by more than 1e-10; the rate is then kept.
    void UpdateEqu(double vRate);
    // The required amount paid, and the dialog closed with OK.
    void PayEntier();
    // The last rate applied.
    double AppliedEqu() const { return FEqu; }

    TvqaAccountsEdit AccEdit;
    TvqaAccountsEdit AccCashEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmEdit EquEdit;
    TprmEdit RequireValueEdit;
    TprmEdit RemainValueEdit;
    TprmEdit PayValueEdit;
    TprmDateEdit DateEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TButton PayFullBtn;
    TButton OKBtn;
    TButton CancelBtn;

    // Ctrl+Enter pays in full.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string SupportLangSource() override { return "Accounts"; }

private:
    void UpdateRemain();

    Integer FCur = 0;
    double FEqu = 0;
    // While true, rate changes are ignored.
    bool FInit = false;
};

// ---------------------------------------------------------------- payment groups of a kind

class TvqaSelectMunPaysForm : public TvqrForm {
public:
    TvqaSelectMunPaysForm();
    ~TvqaSelectMunPaysForm() override;
    std::string ClassName() const override { return "TvqaSelectMunPaysForm"; }

    // The caller's parameters: "MnpyMuniment" the kind listed, "MnpyDate"
    // and "MnpyDealer" the first day and dealer chosen (none: every one).
    std::shared_ptr<IMiscParams> FParams;
    // The day (0: every day) and dealer (0: every dealer); a change reloads.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime vDate);
    Integer Dealer() const { return FDealer; }
    void SetDealer(Integer vDealer);

    // The groups of the kind again, newest first, their dealers within the
    // user's departments.
    void Reload();
    // Of the current row; 0, 0, 0, "" without one.
    Int64 CurrentID() const;
    TDateTime CurrentDate() const;
    Integer CurrentDealer() const;
    std::string CurrentLocation() const;

    TPanel ClientPanel;
    TprmDateEdit DateEdit;
    TvqaAccDealersEdit AccDealerEdit;
    std::unique_ptr<TvqBrowseGrid> PayGroupsGridOwned;
    TvqBrowseGrid& PayGroupsGrid;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* MunimentCol = nullptr;
    TprmDataColumn* AccDealerCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmCurrencyColumn* TotalCol = nullptr;

    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }

private:
    TDateTime FDate = 0;
    Integer FDealer = 0;
    std::vector<TDateTime> FDates;
    std::vector<Integer> FDealers;
};

namespace vqaSelectPayValue {

inline constexpr std::string_view Caption = "التسديد";
inline constexpr std::string_view PayFullCaption = "تسديد كامل  CTRL+ENTER";

// Shows the dialog for the required amount vRequired (in currency vCur at
// vEqu) paid from vAcc against vAccCash; on OK the paid amount, the date,
// the document and the note, and true. False on Cancel, the outputs untouched.
bool DoSelectPayValue(Integer vAcc, Integer vAccCash, Currency vRequired, Integer vCur, double vEqu, Currency& vPaid,
                      TDateTime& vDate, std::string& vDoc, std::string& vNote);

} // namespace vqaSelectPayValue

namespace vqaSelectMunPays {

inline constexpr std::string_view Caption = "اختيار المجموعة";

// Shows the groups of the kind vParams' "MnpyMuniment"; on OK writes the
// chosen group's "MnpyID" (0 for an empty list), "MnpyDate", "MnpyDealer"
// and "MnpyLocation" into vParams. Whether it closed with OK.
bool DoSelectMunPays(const std::shared_ptr<IMiscParams>& vParams);

} // namespace vqaSelectMunPays
