// The internal payment dialog of a new bill.

#include "modules/stock/forms/stcPayInternal.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlScope.h"
#include "platform/toolkit/tkKeys.h"

#include <initializer_list>
#include <memory>
#include <string>

using prmLangs::_;

namespace {

// Runs a payment dialog in which the paid amount can come from three places: typing, a click on a
// payment chip, or a cash count. All three end in PayValueEdit, whose change handler refreshes the
// change shown, and the close validators compare that edit with the amount due before OK is let
// through. A count that yields no amount leaves a refusal in FCountRefusal, which those validators
// report first. The layout and key helpers in the namespace take the form and controls as
// arguments, so they do not depend on this form's class.
constexpr Integer cPinWidth = 820;
constexpr Integer cPinHeight = 420;
// The cash count stands beside the chips, below the amounts.
constexpr Integer cPinCountWidth = 250;
constexpr Integer cPinBodyTop = 120;
constexpr Integer cPinButtonsTop = 380;
constexpr TColor cPinGreen = 32768; // white on green: the amount due
constexpr TColor cPinMaroon = 128;  // white on maroon: the change
constexpr TColor cPinWhite = 16777215;

// A coloured amount label of the payment dialogs: its label text on the
// left, the amount centred in large bold figures.
void PinAmountLabel(TprmLabel& vLabel, TWinControl* vParent, const char* vName, const char* vLabelText, TColor vColor,
                    const TRect& vBounds) {
    vLabel.SetName(vName);
    vLabel.SetParent(vParent);
    vLabel.SetLabelStyle(elsLabel);
    vLabel.SetLabelWidth(130);
    vLabel.SetLabelText(_(vLabelText));
    vLabel.SetColor(vColor);
    vLabel.Font().SetColor(cPinWhite);
    vLabel.Font().SetHeight(24);
    vLabel.Font().SetStyle({fsBold});
    vLabel.SetAlignment(taCenter);
    vLabel.SetLayout(tlCenter);
    vLabel.SetBounds(vBounds.Left, vBounds.Top, vBounds.Width(), vBounds.Height());
}

} // namespace

namespace stcPayInternal {

// With 50 due, 40 paid gives an empty text, 50 gives a change of zero and 70 gives 20. The empty
// text keeps a short payment from showing as negative change.
std::string ChangeText(Currency vRequire, Currency vPaid) {
    if (vPaid < vRequire) return {};
    return rtl::CurrToStr(vPaid - vRequire);
}

void PlaceAmounts(TvqForm& vForm, Integer vWidth, TprmEdit& vPaid, TprmLabel& vRequire, TprmLabel& vRemain) {
    // Key preview lets the form's KeyDown see Return while the paid edit has the focus, which
    // TakeConfirmKey counts on.
    vForm.SetKeyPreview(true);
    vForm.Font().SetHeight(16);
    vForm.Font().SetStyle({fsBold});
    vPaid.SetName("PayValueEdit");
    vPaid.SetParent(&vForm);
    vPaid.SetLabelStyle(elsLabel);
    vPaid.SetLabelWidth(230);
    vPaid.SetLabelText(_("المقبوض"));
    vPaid.SetAlignment(eaCenter);
    vPaid.Font().SetName("Courier New");
    vPaid.Font().SetHeight(32);
    vPaid.Font().SetStyle({fsBold});
    vPaid.SetBounds(8, 8, vWidth - 16, 52);
    // The halves keep a gap of 8 between them: at a width of 820 the amount due runs from 8 to 406
    // and the change from 414 to 812.
    PinAmountLabel(vRequire, &vForm, "RequireValueLbl", "المطلوب", cPinGreen, TRect{8, 68, vWidth / 2 - 4, 112});
    PinAmountLabel(vRemain, &vForm, "RemainValueLbl", "الباقي", cPinMaroon,
                   TRect{vWidth / 2 + 4, 68, vWidth - 8, 112});
}

// At a width of 820 OK runs from 620 to 712 and Cancel from 720 to 812. OK is not made the default
// button: Return is handled by TakeConfirmKey, which takes it just while the paid edit has the
// focus.
void PlaceButtons(TvqForm& vForm, Integer vWidth, Integer vTop, TButton& vOK, TButton& vCancel) {
    vqeScreensLayout::PlaceButton(vOK, &vForm, "OKBtn", _("موافق"),
                                  TRect{vWidth - 2 * 96 - 8, vTop, vWidth - 96 - 12, vTop + 32});
    vqeScreensLayout::PlaceButton(vCancel, &vForm, "CancelBtn", _("إلغاء"),
                                  TRect{vWidth - 96 - 4, vTop, vWidth - 8, vTop + 32});
    vOK.SetModalResult(mrOk);
    vCancel.SetModalResult(mrCancel);
    vCancel.SetCancel(true);
}

// Call this last, once the controls have their bounds, since the mirroring works on the layout as
// it stands.
void FinishLayout(TvqForm& vForm, TprmEdit& vPaid) {
    // The amounts read left to right in either direction.
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
    vPaid.SetBiDiMode(bdLeftToRight);
    vPaid.SetFocus();
}

bool TakeConfirmKey(Word& Key, TShiftState Shift, TprmEdit& vPaid) {
    if (Key != tkKeys::VkReturn || !Shift.Empty() || !vPaid.Focused()) return false;
    // Key is a reference, so clearing it marks the Return as used for whoever handles the key
    // next.
    Key = 0;
    return true;
}

bool DoPayInternal(TInternalPayData& vData) {
    auto* form = TprmForm::CreateModal<TstcPayInternalForm>();
    form->Init(vData);
    if (form->ShowModal() != mrOk) {
        // Clearing drops BillMun and Require along with the result, so a caller that wants to ask
        // again must fill vData anew.
        vData.Clear();
        return false;
    }
    vData.PayMun = form->PayMun();
    vData.Paid = form->PayValueEdit.AsCurrency();
    return true;
}

} // namespace stcPayInternal

TstcPayInternalForm::TstcPayInternalForm()
    : FPayTags(rtl::New<TTagsControl>()), FCurCatGrid(rtl::New<TstcCurCategoriesGrid>()) {
    vqeDialogControls::Frame(*this, "stcPayInternalForm", _(std::string(stcPayInternal::Caption)), cPinWidth,
                             cPinHeight, true);
    stcPayInternal::PlaceAmounts(*this, cPinWidth, PayValueEdit, RequireValueLbl, RemainValueLbl);
    PaymentsLbl.SetName("PaymentsLbl");
    PaymentsLbl.SetParent(this);
    PaymentsLbl.SetCaption(_("التسديد"));
    // 820 - 16 - 250 - 8 = 546: the chips run from 8 to 554 and the count starts at 562. Both end
    // at 368, 12 above the buttons.
    const Integer chipsWidth = cPinWidth - 16 - cPinCountWidth - 8;
    PaymentsLbl.SetBounds(8, cPinBodyTop, chipsWidth, 22);
    PaymentsLbl.SetVisible(false);
    TCustomTagsControl& tags = *FPayTags;
    tags.SetName("PayTagsControl");
    tags.SetParent(this);
    tags.SetHint(_("تسديد كامل"));
    tags.SetTagSize(120);
    tags.SetBounds(8, cPinBodyTop + 24, chipsWidth, cPinButtonsTop - cPinBodyTop - 24 - 12);
    tags.OnTagClick = [this](TCustomTagsControl*, TCustomTag* vTag) { PayTagClick(vTag); };
    TstcCurCategoriesGrid& count = *FCurCatGrid;
    count.SetName("CurCatGrid");
    count.SetParent(this);
    count.SetHint(_("فئات العمله"));
    count.SetBounds(cPinWidth - 8 - cPinCountWidth, cPinBodyTop, cPinCountWidth, cPinButtonsTop - cPinBodyTop - 12);
    count.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) { CurCatGridChange(); };
    stcPayInternal::PlaceButtons(*this, cPinWidth, cPinButtonsTop, OKBtn, CancelBtn);
    // Wired after the controls are built; from here on any change of the amount refreshes the
    // change label.
    PayValueEdit.OnChange = [this] { PayValueEditChange(); };
    stcPayInternal::FinishLayout(*this, PayValueEdit);
}

TstcPayInternalForm::~TstcPayInternalForm() {
    BeforeDestruction();
    // The three handlers capture this and are dropped before the controls are detached, so none of
    // them can run on a form that is being destroyed.
    PayValueEdit.OnChange = nullptr;
    FPayTags->OnTagClick = nullptr;
    FCurCatGrid->OnCellChanged = nullptr;
    // The edits, labels and buttons are members and the chips and count belong to unique_ptrs; all
    // of them die before the base form, so they must not remain its children.
    for (TControl* control :
         std::initializer_list<TControl*>{&PayValueEdit, &RequireValueLbl, &RemainValueLbl, &PaymentsLbl,
                                          FPayTags.get(), FCurCatGrid.get(), &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Resets what an earlier run could have left (kind, chips, refusal) before filling in the new
// bill. Without a stock agent the dialog still works for a typed amount, with no chips and an
// empty list of denominations.
void TstcPayInternalForm::Init(const TInternalPayData& vData) {
    FPayMun = 0;
    FRequireValue = vData.Require;
    RequireValueLbl.SetCaption(rtl::CurrToStr(FRequireValue));
    RemainValueLbl.SetCaption("");
    FPayTags->Items()->Clear();
    FCountRefusal = {};
    bool any = false;
    std::string categories;
    if (TstcAgent* agent = stcClasses::stcAgent()) {
        if (const TstcBaseBillMuniment* kind = agent->FindBilMuniment(vData.BillMun)) categories = kind->CurCategories();
        // The list is freed at the end of this block, so each chip is given the kind's ID and name
        // instead of a pointer to the item.
        const std::unique_ptr<TMunList> kinds = agent->EnumPayMuniments(vData.BillMun);
        any = kinds->Count() > 0;
        for (Int64 i = 0; i < kinds->Count(); ++i) {
            const TCustomMunimentItem* kind = kinds->Items(i);
            if (kind->MunData().Linkage) continue;
            TCustomTag* tag = FPayTags->Items()->AddTag();
            // The ID is what PayTagClick later hands on as the payment kind.
            tag->SetID(kind->ID());
            tag->SetName(kind->Name());
        }
    }
    PaymentsLbl.SetVisible(any);
    FPayTags->SetVisible(FPayTags->Items()->Count() > 0);
    FCurCatGrid->SetCategories(categories);
}

void TstcPayInternalForm::PayValueEditChange() {
    // An amount typed replaces what a count gave.
    if (!FCounting) FCountRefusal = {};
    RemainValueLbl.SetCaption(stcPayInternal::ChangeText(FRequireValue, PayValueEdit.AsCurrency()));
}

void TstcPayInternalForm::CurCatGridChange() {
    // The total is worked out before the amount is touched; counted is used in the Counted case
    // alone.
    Currency counted;
    const TstcCurCategoriesGrid::TCount count = FCurCatGrid->CountValue(counted);
    FCounting = true;
    // Resets the flag on every way out, an exception included. Left set, it would make later
    // typing look like a count and keep an old refusal alive.
    const rtl::TScopeExit counting([this]() noexcept { FCounting = false; });
    switch (count) {
    case TstcCurCategoriesGrid::TCount::Counted:
        FCountRefusal = {};
        PayValueEdit.SetAsCurrency(counted);
        break;
    case TstcCurCategoriesGrid::TCount::NegativeCount:
        // The view refers to a constant that lives as long as the program, so it can be kept after
        // this call.
        FCountRefusal = stcPayInternal::MsgNegativeCashCount;
        // An emptied edit keeps the amount of an earlier good count from standing beside a count
        // that failed.
        PayValueEdit.SetText("");
        break;
    case TstcCurCategoriesGrid::TCount::OutOfRange:
        FCountRefusal = stcPayInternal::MsgCashCountOutOfRange;
        PayValueEdit.SetText("");
        break;
    }
}

void TstcPayInternalForm::PayTagClick(TCustomTag* vTag) {
    if (vTag == nullptr) return;
    // The amount is written before the close is asked for, because the validators read it from the
    // edit: equal to the amount due, it passes their check.
    PayValueEdit.SetAsCurrency(FRequireValue);
    FPayMun = vTag->ID();
    // Asks for the same close as the OK button, so DoPayInternal picks up the kind and the amount
    // by one path.
    SetModalResult(mrOk);
}

void TstcPayInternalForm::KeyDown(Word& Key, TShiftState Shift) {
    // The base form goes first and gets Key by reference; if it clears the key, TakeConfirmKey no
    // longer sees a Return and the dialog stays open.
    TvqForm::KeyDown(Key, Shift);
    if (stcPayInternal::TakeConfirmKey(Key, Shift, PayValueEdit)) SetModalResult(mrOk);
}

void TstcPayInternalForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    // Cancel and other closes skip the checks, so the user can leave with an empty or short
    // amount.
    if (vCloseMode != mrOk) return;
    // A count that gives no amount is told as such, not as a short payment.
    if (!FCountRefusal.empty()) {
        // The condition is a plain true because the refusal is already known; the count grid is
        // passed as the control concerned. The return keeps the emptied amount from adding a
        // second error.
        TprmValidateItem::Create(true, _(std::string(FCountRefusal)), vkError, FCurCatGrid.get());
        return;
    }
    // Refused when the amount is below the one due: with 50 due, 49.99 is refused, while 50 and 60
    // pass.
    TprmValidateItem::Create(PayValueEdit.AsCurrency() < FRequireValue,
                             _(std::string(stcPayInternal::MsgInvalidPayment)), vkError, &PayValueEdit);
}
