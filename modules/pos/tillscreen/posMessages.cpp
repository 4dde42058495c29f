#include "modules/pos/tillscreen/posMessages.h"

#include "platform/rtl/rtlObjects.h"

#include <QTimer>
#include <QWidget>

namespace {
std::function<void(TposMessagesForm&)>& ShownHook() {
    static std::function<void(TposMessagesForm&)> hook;
    return hook;
}
} // namespace

TposMessagesForm::TposMessagesForm() {
    SetName("TposMessagesForm");
    SetCaption("اختيار");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 420, 220);
    _MsgLbl.SetName("_MsgLbl");
    _MsgLbl.SetParent(this);
    _MsgLbl.SetAutoSize(false);
    _MsgLbl.SetParentFont(false);
    _MsgLbl.Font().SetSize(16);
    _MsgLbl.SetBounds(10, 10, 394, 120);
    _MsgLbl.SetWordWrap(true);
    _MsgLbl.SetAlignment(taCenter);
    _MsgLbl.SetLayout(tlCenter);
    // Right to left: OK on the right, the second button on its left.
    OkBtn.SetName("OkBtn");
    OkBtn.SetParent(this);
    OkBtn.SetBounds(214, 140, 190, 56);
    OkBtn.SetCaption("موافق");
    OkBtn.SetThemeID("Ok");
    OkBtn.SetTabStop(true);
    OkBtn.OnClick = [this] { SetModalResult(mrOk); };
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetBounds(10, 140, 190, 56);
    CancelBtn.SetCaption("إلغاء");
    CancelBtn.SetThemeID("Cancel");
    CancelBtn.SetTabStop(true);
    CancelBtn.OnClick = [this] { SetModalResult(mrCancel); };
}

namespace posMessages {

void SetShownHook(std::function<void(TposMessagesForm&)> Hook) {
    ShownHook() = std::move(Hook);
}

bool ShowMessage(const std::string& vMsg, const std::string& vOkCaption, const std::string& vCancelCaption,
                 TColor vColor) {
    auto form = rtl::New<TposMessagesForm>();
    form->_MsgLbl.SetCaption(vMsg);
    form->OkBtn.SetCaption(vOkCaption);
    form->CancelBtn.SetCaption(vCancelCaption);
    form->CancelBtn.SetVisible(!vCancelCaption.empty());
    if (vColor != clDefault) form->SetColor(vColor);
    const TColor text = posThemes::Theme().CalcTextColor(form->Color());
    form->Font().SetColor(text);
    form->_MsgLbl.Font().SetColor(text);
    if (ShownHook()) {
        TposMessagesForm* shown = form.get();
        QTimer::singleShot(0, form->Widget(), [shown] { ShownHook()(*shown); });
    }
    return form->ShowModal() == mrOk;
}

} // namespace posMessages
