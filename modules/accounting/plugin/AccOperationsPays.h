#pragma once

// The operation payments board ("ادراج عمليات"), the target seed
// "AcopPayment" of the operation-payment kinds: a day-by-day board where one
// click on an operation tag records one payment of that operation through
// the entry dialog. The books strip picks the book whose operations show;
// an operation shows only to a user who holds the privilege named after it.
// The grid lists the day's payments of the kind; each operation tag shows
// the day's count and total of its payments.
//
// The entry dialog (TEditAppyItemForm) writes one payment in one session
// transaction through WriteAcopPayment and remembers, per user, the account
// last used with each operation ("LastAppyAccount_<operation id>").
// Main thread only.

#include "modules/accounting/kinds/vqaClassesOperations.h"
#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/grids/vqaGridsOperations.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TAcopPaymentsMuniment;

namespace AccOperationsPays {

inline constexpr std::string_view SeedName = "AcopPayment";
inline constexpr std::string_view Caption = "ادراج عمليات";
// The report the kinds print their payments with.
inline constexpr std::string_view ReportName = "repAcopPayments";

// The user option holding the account last used with operation vOperation.
std::string LastAccountOption(Integer vOperation);

// A new payment of operation vOperation on day vDate under kind vMuniment;
// true when the user confirmed it, with its id in vID.
bool DoNewAppyItem(Integer vMuniment, Integer vOperation, TDateTime vDate, Int64& vID);
// Payment vID edited; false when there is none or the user cancelled.
bool DoEditAppyItem(Int64 vID);

} // namespace AccOperationsPays

class TEditAppyItemForm : public TvqrForm {
public:
    TEditAppyItemForm();
    ~TEditAppyItemForm() override;
    std::string ClassName() const override { return "TEditAppyItemForm"; }

    // The dialog on a new payment of operation vOperation on day vDate
    // under kind vKind; false for an unknown kind or operation.
    bool LoadNew(Integer vKind, Integer vOperation, TDateTime vDate);
    // The dialog on stored payment vID; false when there is none.
    bool LoadPayment(Int64 vID);
    // The payment written in one session transaction; its id.
    Int64 WriteData();

    Int64 ID() const { return FID; }
    Integer Muniment() const { return FMuniment; }
    TAcopPaymentsMuniment* MunItem() const { return FMunItem; }
    TAccOperationItem* Operation() const;

    TPanel OperationLbl;
    TPanel DateLbl;
    TprmNumberEdit ValueEdit;
    TvqaAccountsEdit AccEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmNumberEdit EquEdit;
    TvqaSubAccountsEdit SubAccountsEdit;
    TvqaAccDealersEdit DealerEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
    // F9 closes as OK, the checks still run.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

private:
    bool LoadOperation(Integer vKind, Integer vOperation, TDateTime vDate);

    std::unique_ptr<TAccOperations> FOperations;
    Integer FMuniment = 0;
    TAcopPaymentsMuniment* FMunItem = nullptr;
    Int64 FID = 0;
    TDateTime FDate;
    Integer FOperation = 0;
};

// The routine the board records a new payment with (DoNewAppyItem).
using TNewAppyItemProc = std::function<bool(Integer vMuniment, Integer vOperation, TDateTime vDate, Int64& vID)>;

class TEditAcopPaymentsForm : public TvqrForm {
    std::unique_ptr<TvqaAcopBooksTagControl> FAcopBooksTagControl;
    std::unique_ptr<TvqaOperationsTagControl> FAcopControl;
    std::unique_ptr<TAcopPaymentsGrid> FAcopPaymentsGrid;

public:
    TEditAcopPaymentsForm();
    ~TEditAcopPaymentsForm() override;
    std::string ClassName() const override { return "TEditAcopPaymentsForm"; }

    Integer Muniment() const { return FMuniment; }
    TAcopPaymentsMuniment* MunItem() const { return FMunItem; }

    // The day's payments of the kind read again, then the tags' figures.
    void Reload();
    // Each operation tag's count and total of the day.
    void UpdateTags();
    // The books and the operations of the selected book read again.
    void ReloadTags();
    // The current row's payment deleted, after the question.
    void DeletePayment();
    // The current row's payment in the entry dialog.
    void EditPayment();
    // New payments of operation vOperation, one dialog after another while
    // the kind asks for it, until one is cancelled; printed first when the
    // kind prints on its own.
    void InsertPayments(Integer vOperation);
    // The posted voucher of the current row.
    void ShowVoucherClick();
    std::shared_ptr<IMiscParams> MakeReportParams();

    virtual void PreviewClick();
    virtual void PrintClick();
    virtual void DesignClick();

    // How a new payment is entered; DoNewAppyItem unless replaced.
    TNewAppyItemProc NewAppyItem;

    TvqaAcopBooksTagControl& AcopBooksTagControl;
    TvqaOperationsTagControl& AcopControl;
    TprmDateGrid DateGrid;
    TAcopPaymentsGrid& AcopPaymentsGrid;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoParamsUpdated() override;
    void DoBuildLinks() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

private:
    void RunReport(const std::shared_ptr<IMiscParams>& vParams);

    Integer FMuniment = 0;
    TAcopPaymentsMuniment* FMunItem = nullptr;
};
