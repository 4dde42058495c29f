// The SIP SMS sender's settings dialog.

#include "modules/agenda/agnEditSIPSMSSender.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"

// Edits the account settings of a SIP SMS sender as plain text fields. SetSender copies the values
// into the edits and keeps the pointer, DoInitCloseValidators checks the local code, and DoAccept
// writes the trimmed texts back to the same sender. The sender is set before Execute and must
// outlive the dialog.
TagnEditSIPSMSSenderForm::TagnEditSIPSMSSenderForm() {
    AddEdit(HostEdit, "HostEdit", "Host");
    AddEdit(UserNameEdit, "UserNameEdit", "User Name");
    AddEdit(PasswordEdit, "PasswordEdit", "Password");
    PasswordEdit.SetPasswordChar('*');
    AddEdit(FromEdit, "FromEdit", "From");
    AddEdit(LocalCodeEdit, "LocalCodeEdit", "Local Code");
    Finish("agnEditSIPSMSSenderForm", agnEditSMSSender::OptionsCaption);
}

void TagnEditSIPSMSSenderForm::SetSender(TprmSIPSMSSender* vSender) {
    FSender = vSender;
    // With no sender the edits keep their texts, and DoAccept later writes nothing.
    if (vSender == nullptr) return;
    HostEdit.SetText(vSender->Host());
    UserNameEdit.SetText(vSender->UserName());
    PasswordEdit.SetText(vSender->Password());
    FromEdit.SetText(vSender->From());
    LocalCodeEdit.SetText(vSender->LocalCode());
}

void TagnEditSIPSMSSenderForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnEditSMSSenderForm::DoInitCloseValidators(vCloseMode);
    // Checked for OK only, so a wrong code does not hinder cancelling.
    if (vCloseMode == mrOk) CheckLocalCode(LocalCodeEdit);
}

void TagnEditSIPSMSSenderForm::DoAccept() {
    if (FSender == nullptr) return;
    FSender->SetHost(rtl::Trim(HostEdit.Text()));
    FSender->SetUserName(rtl::Trim(UserNameEdit.Text()));
    // The password is trimmed as well: " abc " is stored as "abc", so it cannot begin or end with
    // a blank.
    FSender->SetPassword(rtl::Trim(PasswordEdit.Text()));
    FSender->SetFrom(rtl::Trim(FromEdit.Text()));
    FSender->SetLocalCode(rtl::Trim(LocalCodeEdit.Text()));
}

namespace agnEditSIPSMSSender {

bool DoEditSIPSMSSender(TprmCustomSMSSender* vSender) {
    auto& sender = agnEditSMSSender::SenderAs<TprmSIPSMSSender>(vSender);
    auto* form = TprmForm::CreateModal<TagnEditSIPSMSSenderForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetSender(&sender);
    return form->Execute();
}

} // namespace agnEditSIPSMSSender
