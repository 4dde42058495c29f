#pragma once

// The internal payment of a new bill ("المقبوض", unit stcPayInternal): the
// amount due, the amount the customer hands over and the change, one chip
// per payment kind of the bill kind that pays the whole amount by that kind
// at once, and a cash count over the bill kind's denominations whose total
// becomes the amount handed over. The bill form runs it through
// stcDBForms::Dialogs() (InstallBillDialogs, stcBillDialogs.h) while it
// posts a new bill.
// Main thread only.

#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/grids/stcGridsLimits.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/grids/prmTags.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace stcPayInternal {

inline constexpr std::string_view Caption = "المقبوض";
// The error of an amount below the one due.
inline constexpr std::string_view MsgInvalidPayment = "accounts->msgInvalidPayment";
// The errors of a cash count that gives no amount: a count below zero, a
// total beyond the largest amount.
inline constexpr std::string_view MsgNegativeCashCount = "stocks->msgNegativeCashCount";
inline constexpr std::string_view MsgCashCountOutOfRange = "stocks->msgCashCountOutOfRange";

// The change as the dialogs show it: empty while vPaid is below vRequire,
// else vPaid - vRequire as currency text.
std::string ChangeText(Currency vRequire, Currency vPaid);

// Shows the dialog for vData (BillMun and Require set). OK: PayMun := the
// chip's kind (0 when the amount was typed) and Paid := the amount; any
// other close clears vData. True for OK.
bool DoPayInternal(TInternalPayData& vData);

// The top of a payment dialog vForm, vWidth wide: the form's bold font and
// key preview, the paid-amount edit vPaid across the top, and below it the
// amount due vRequire (green, left half) and the change vRemain (maroon,
// right half).
void PlaceAmounts(TvqForm& vForm, Integer vWidth, TprmEdit& vPaid, TprmLabel& vRequire, TprmLabel& vRemain);
// OK (closing with OK) and Cancel (the cancel button) at the right end of
// the row from vTop to vTop + 32 of a dialog vWidth wide.
void PlaceButtons(TvqForm& vForm, Integer vWidth, Integer vTop, TButton& vOK, TButton& vCancel);
// Mirrors vForm for reading, the paid amount vPaid left to right, focused.
void FinishLayout(TvqForm& vForm, TprmEdit& vPaid);
// True for a plain Return while vPaid has the focus, and then clears Key:
// the dialogs close with OK.
bool TakeConfirmKey(Word& Key, TShiftState Shift, TprmEdit& vPaid);

} // namespace stcPayInternal

class TstcPayInternalForm : public TvqForm {
public:
    TstcPayInternalForm();
    ~TstcPayInternalForm() override;
    std::string ClassName() const override { return "TstcPayInternalForm"; }

    // Shows vData's amount due, lists the chips of its bill kind's payment
    // kinds (those not linked to another document) and the kind's cash
    // denominations in the count.
    void Init(const TInternalPayData& vData);
    // A chip tapped: the whole amount by the chip's kind, closed with OK.
    void PayTagClick(TCustomTag* vTag);
    void PayValueEditChange();
    // A count changed: its total is the amount handed over. A count that
    // gives no amount (below zero, beyond the range) empties the amount.
    void CurCatGridChange();

    Integer PayMun() const { return FPayMun; }
    Currency RequireValue() const { return FRequireValue; }
    TCustomTagsControl& PayTagsControl() { return *FPayTags; }
    TstcCurCategoriesGrid& CurCatGrid() { return *FCurCatGrid; }

    TprmEdit PayValueEdit;
    TprmLabel RequireValueLbl;
    TprmLabel RemainValueLbl;
    // "التسديد" above the chips; hidden when the kind has no payment kinds.
    TprmLabel PaymentsLbl;
    TButton OKBtn;
    TButton CancelBtn;

    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string SupportLangSource() override { return "stocks"; }

private:
    std::unique_ptr<TTagsControl> FPayTags;
    std::unique_ptr<TstcCurCategoriesGrid> FCurCatGrid;
    Integer FPayMun = 0;
    Currency FRequireValue;
    // The refusal of the last count when it gave no amount; emptied by a
    // count that gives one or by an amount typed.
    std::string_view FCountRefusal;
    // Set while a count writes the amount.
    bool FCounting = false;
};
