// The URL SMS sender's settings dialog.

#include "modules/agenda/agnEditURLSMSSender.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"

// Four rows are added before Finish, which takes the dialog's height from them and continues their
// tab order with OK and Cancel.
TagnEditURLSMSSenderForm::TagnEditURLSMSSenderForm() {
    AddEdit(UserNameEdit, "UserNameEdit", "User Name");
    AddEdit(PasswordEdit, "PasswordEdit", "Password");
    PasswordEdit.SetPasswordChar('*');
    AddEdit(FromEdit, "FromEdit", "From");
    AddEdit(LocalCodeEdit, "LocalCodeEdit", "Local Code");
    Finish("agnEditURLSMSSenderForm", agnEditSMSSender::OptionsCaption);
}

void TagnEditURLSMSSenderForm::SetSender(TprmURLSMSSender* vSender) {
    // The pointer is kept for DoAccept, so the sender must stay alive for as long as the dialog is
    // open.
    FSender = vSender;
    if (vSender == nullptr) return;
    UserNameEdit.SetText(vSender->UserName());
    PasswordEdit.SetText(vSender->Password());
    FromEdit.SetText(vSender->From());
    LocalCodeEdit.SetText(vSender->LocalCode());
}

void TagnEditURLSMSSenderForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnEditSMSSenderForm::DoInitCloseValidators(vCloseMode);
    // The local code is the one field checked here; user name, password and "From" may be left
    // empty. Cancel adds no check, so a bad code can't hold the dialog open.
    if (vCloseMode == mrOk) CheckLocalCode(LocalCodeEdit);
}

void TagnEditURLSMSSenderForm::DoAccept() {
    if (FSender == nullptr) return;
    FSender->SetUserName(rtl::Trim(UserNameEdit.Text()));
    FSender->SetPassword(rtl::Trim(PasswordEdit.Text()));
    FSender->SetFrom(rtl::Trim(FromEdit.Text()));
    FSender->SetLocalCode(rtl::Trim(LocalCodeEdit.Text()));
}

namespace agnEditURLSMSSender {

bool DoEditURLSMSSender(TprmCustomSMSSender* vSender) {
    // A sender of another kind, or none, throws here before a form exists.
    auto& sender = agnEditSMSSender::SenderAs<TprmURLSMSSender>(vSender);
    auto* form = TprmForm::CreateModal<TagnEditURLSMSSenderForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetSender(&sender);
    return form->Execute();
}

} // namespace agnEditURLSMSSender
