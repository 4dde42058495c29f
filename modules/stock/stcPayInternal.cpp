// The internal payment dialog of a new bill.

#include "modules/stock/stcPayInternal.h"

#include "modules/stock/stcClassesAgent.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkKeys.h"

#include <initializer_list>
#include <memory>

using prmLangs::_;

namespace {

// The dialog's fixed layout builds on these sizes: with the buttons at 288 and 32 high, the lowest
// control ends at 320, inside the height of 330.
constexpr Integer cPinWidth = 600;
constexpr Integer cPinHeight = 330;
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

// Empty text while the payment is short, so the change label stays blank instead of showing a
// negative amount. For 100 required, 150 paid gives the text of 50, exactly 100 gives the text of
// zero, and 80 gives nothing.
std::string ChangeText(Currency vRequire, Currency vPaid) {
    if (vPaid < vRequire) return {};
    return rtl::CurrToStr(vPaid - vRequire);
}

// The form takes keys first (key preview), which is what lets the form's KeyDown see Enter while
// the amount box has the focus. At a width of 600 the two labels span 8 to 296 and 304 to 592, a
// gap of 8 under the full-width box.
void PlaceAmounts(TvqForm& vForm, Integer vWidth, TprmEdit& vPaid, TprmLabel& vRequire, TprmLabel& vRemain) {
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
    PinAmountLabel(vRequire, &vForm, "RequireValueLbl", "المطلوب", cPinGreen, TRect{8, 68, vWidth / 2 - 4, 112});
    PinAmountLabel(vRemain, &vForm, "RemainValueLbl", "الباقي", cPinMaroon,
                   TRect{vWidth / 2 + 4, 68, vWidth - 8, 112});
}

// Both buttons hang from the right edge: at a width of 600, OK spans 400 to 492 and Cancel 500 to
// 592, each 92 wide with 8 between them.
void PlaceButtons(TvqForm& vForm, Integer vWidth, Integer vTop, TButton& vOK, TButton& vCancel) {
    vqeScreensLayout::PlaceButton(vOK, &vForm, "OKBtn", _("موافق"),
                                  TRect{vWidth - 2 * 96 - 8, vTop, vWidth - 96 - 12, vTop + 32});
    vqeScreensLayout::PlaceButton(vCancel, &vForm, "CancelBtn", _("إلغاء"),
                                  TRect{vWidth - 96 - 4, vTop, vWidth - 8, vTop + 32});
    vOK.SetModalResult(mrOk);
    vCancel.SetModalResult(mrCancel);
    vCancel.SetCancel(true);
}

// Called last by the constructor, since mirroring works on controls that already have their parent
// and bounds; a control placed afterwards would keep its unmirrored position.
void FinishLayout(TvqForm& vForm, TprmEdit& vPaid) {
    // The amounts read left to right in either direction.
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
    vPaid.SetBiDiMode(bdLeftToRight);
    vPaid.SetFocus();
}

// True for a plain Enter in the amount box, with no shift key held. The key is zeroed so that
// nothing further acts on it; closing the form is left to the caller. Enter on another control is
// left alone.
bool TakeConfirmKey(Word& Key, TShiftState Shift, TprmEdit& vPaid) {
    if (Key != tkKeys::VkReturn || !Shift.Empty() || !vPaid.Focused()) return false;
    Key = 0;
    return true;
}

bool DoPayInternal(TInternalPayData& vData) {
    auto* form = TprmForm::CreateModal<TstcPayInternalForm>();
    form->Init(vData);
    if (form->ShowModal() != mrOk) {
        // On anything but OK the caller's data is cleared, so vData holds a usable payment just
        // when the result is true.
        vData.Clear();
        return false;
    }
    // Zero when the user typed an amount and confirmed without choosing a payment kind.
    vData.PayMun = form->PayMun();
    vData.Paid = form->PayValueEdit.AsCurrency();
    return true;
}

} // namespace stcPayInternal

TstcPayInternalForm::TstcPayInternalForm() : FPayTags(rtl::New<TTagsControl>()) {
    vqeDialogControls::Frame(*this, "stcPayInternalForm", _(std::string(stcPayInternal::Caption)), cPinWidth,
                             cPinHeight, true);
    stcPayInternal::PlaceAmounts(*this, cPinWidth, PayValueEdit, RequireValueLbl, RemainValueLbl);
    PaymentsLbl.SetName("PaymentsLbl");
    PaymentsLbl.SetParent(this);
    PaymentsLbl.SetCaption(_("التسديد"));
    PaymentsLbl.SetBounds(8, 120, cPinWidth - 16, 22);
    // Hidden until Init has asked which payment kinds the bill offers.
    PaymentsLbl.SetVisible(false);
    TCustomTagsControl& tags = *FPayTags;
    tags.SetName("PayTagsControl");
    tags.SetParent(this);
    tags.SetHint(_("تسديد كامل"));
    tags.SetTagSize(120);
    tags.SetBounds(8, 144, cPinWidth - 16, 132);
    tags.OnTagClick = [this](TCustomTagsControl*, TCustomTag* vTag) { PayTagClick(vTag); };
    stcPayInternal::PlaceButtons(*this, cPinWidth, 288, OKBtn, CancelBtn);
    // Attached after the box is set up, so placing it cannot call the handler while the form is
    // half built.
    PayValueEdit.OnChange = [this] { PayValueEditChange(); };
    stcPayInternal::FinishLayout(*this, PayValueEdit);
}

// The controls are members, so they are destroyed before the base form. They leave the form first,
// or the base would still list children that no longer exist; the two handlers go too because they
// capture this form.
TstcPayInternalForm::~TstcPayInternalForm() {
    BeforeDestruction();
    PayValueEdit.OnChange = nullptr;
    FPayTags->OnTagClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&PayValueEdit, &RequireValueLbl, &RemainValueLbl,
                                                              &PaymentsLbl, FPayTags.get(), &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Must run before the dialog is shown: it sets the required amount that the change label, the tags
// and the closing check all compare with, and drops any earlier choice of kind.
void TstcPayInternalForm::Init(const TInternalPayData& vData) {
    FPayMun = 0;
    FRequireValue = vData.Require;
    RequireValueLbl.SetCaption(rtl::CurrToStr(FRequireValue));
    RemainValueLbl.SetCaption("");
    FPayTags->Items()->Clear();
    bool any = false;
    // Without a stock agent no tags are made, and the dialog still takes a typed amount.
    if (TstcAgent* agent = stcClasses::stcAgent()) {
        const std::unique_ptr<TMunList> kinds = agent->EnumPayMuniments(vData.BillMun);
        any = kinds->Count() > 0;
        for (Int64 i = 0; i < kinds->Count(); ++i) {
            const TCustomMunimentItem* kind = kinds->Items(i);
            // Linked kinds get no tag, so a user cannot pick them here.
            if (kind->MunData().Linkage) continue;
            TCustomTag* tag = FPayTags->Items()->AddTag();
            tag->SetID(kind->ID());
            tag->SetName(kind->Name());
        }
    }
    PaymentsLbl.SetVisible(any);
    FPayTags->SetVisible(FPayTags->Items()->Count() > 0);
}

void TstcPayInternalForm::PayValueEditChange() {
    RemainValueLbl.SetCaption(stcPayInternal::ChangeText(FRequireValue, PayValueEdit.AsCurrency()));
}

void TstcPayInternalForm::PayTagClick(TCustomTag* vTag) {
    if (vTag == nullptr) return;
    // A tag pays the bill in full. The amount is set before the modal result so that the closing
    // check finds it sufficient: for 250 required, 250 is not below 250 and the form closes.
    PayValueEdit.SetAsCurrency(FRequireValue);
    FPayMun = vTag->ID();
    SetModalResult(mrOk);
}

void TstcPayInternalForm::KeyDown(Word& Key, TShiftState Shift) {
    // The base goes first; if it consumes the key by zeroing it, the Enter test below no longer
    // matches.
    TvqForm::KeyDown(Key, Shift);
    if (stcPayInternal::TakeConfirmKey(Key, Shift, PayValueEdit)) SetModalResult(mrOk);
}

void TstcPayInternalForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqForm::DoInitCloseValidators(vCloseMode);
    // The amount is checked on OK alone, so a short payment never blocks Cancel. For 100 required,
    // 99.99 is refused with the error tied to the amount box, while 100 or more passes.
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(PayValueEdit.AsCurrency() < FRequireValue,
                             _(std::string(stcPayInternal::MsgInvalidPayment)), vkError, &PayValueEdit);
}
