/*
 * Builds a modal message box and answers true only for its OK button. The constructor sets the
 * fixed layout and default captions; ShowMessage then replaces the texts and colours before
 * showing it.
 */
#include "modules/pos/tillscreen/posMessages.h"

#include "platform/rtl/rtlObjects.h"

TposMessagesForm::TposMessagesForm() {
    SetName("TposMessagesForm");
    SetCaption("اختيار");
    FollowApplicationBiDiMode();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(414, 206);
    _MsgLbl.SetName("_MsgLbl");
    _MsgLbl.SetParent(this);
    // Keeps the label at the size placed below, so that a long message wraps inside it.
    _MsgLbl.SetAutoSize(false);
    // Detached from the form's font, so the label keeps its own size; its colour must therefore be
    // set separately too.
    _MsgLbl.SetParentFont(false);
    _MsgLbl.Font().SetSize(16);
    PlaceControl(_MsgLbl, 10, 10, 394, 120);
    _MsgLbl.SetWordWrap(true);
    _MsgLbl.SetAlignment(taCenter);
    _MsgLbl.SetLayout(tlCenter);
    // OK on the reading side, the second button after it.
    OkBtn.SetName("OkBtn");
    OkBtn.SetParent(this);
    PlaceControl(OkBtn, 10, 140, 190, 56);
    OkBtn.SetCaption("موافق");
    OkBtn.SetThemeID("Ok");
    OkBtn.SetTabStop(true);
    OkBtn.OnClick = [this] { SetModalResult(mrOk); };
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    PlaceControl(CancelBtn, 214, 140, 190, 56);
    CancelBtn.SetCaption("إلغاء");
    CancelBtn.SetThemeID("Cancel");
    CancelBtn.SetTabStop(true);
    CancelBtn.OnClick = [this] { SetModalResult(mrCancel); };
}

namespace posMessages {

bool ShowMessage(const std::string& vMsg, const std::string& vOkCaption, const std::string& vCancelCaption,
                 TColor vColor) {
    auto form = rtl::New<TposMessagesForm>();
    form->_MsgLbl.SetCaption(vMsg);
    form->OkBtn.SetCaption(vOkCaption);
    form->CancelBtn.SetCaption(vCancelCaption);
    form->CancelBtn.SetVisible(!vCancelCaption.empty());
    if (vColor != clDefault) form->SetColor(vColor);
    // Calculated from the form's colour, so it has to follow SetColor; done earlier, the text
    // would be matched to the old background.
    const TColor text = posThemes::Theme().CalcTextColor(form->Color());
    form->Font().SetColor(text);
    form->_MsgLbl.Font().SetColor(text);
    return form->ShowModal() == mrOk;
}

} // namespace posMessages
