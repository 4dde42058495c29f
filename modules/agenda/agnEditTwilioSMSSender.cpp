// The Twilio SMS sender's settings dialog.

#include "modules/agenda/agnEditTwilioSMSSender.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"

// The order of these calls is the order of the rows and of the tab stops. Finish must stay last,
// since it measures the rows and then places the buttons under them.
TagnEditTwilioSMSSenderForm::TagnEditTwilioSMSSenderForm() {
    AddEdit(AccountEdit, "AccountEdit", "Account");
    AddEdit(TokenEdit, "TokenEdit", "Token");
    // A secret: masked as the passwords of the other kinds are.
    TokenEdit.SetPasswordChar('*');
    AddEdit(NumberEdit, "NumberEdit", "Number");
    AddEdit(LocalCodeEdit, "LocalCodeEdit", "Local Code");
    Finish("agnEditTwilioSMSSenderForm", agnEditSMSSender::OptionsCaption);
}

void TagnEditTwilioSMSSenderForm::SetSender(TprmTwilioSMSSender* vSender) {
    FSender = vSender;
    // Without a sender the edits keep their texts, and DoAccept later finds the same null and
    // writes nothing.
    if (vSender == nullptr) return;
    AccountEdit.SetText(vSender->Account());
    TokenEdit.SetText(vSender->Token());
    NumberEdit.SetText(vSender->Number());
    LocalCodeEdit.SetText(vSender->LocalCode());
}

void TagnEditTwilioSMSSenderForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnEditSMSSenderForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const std::string number = rtl::Trim(NumberEdit.Text());
    // Unlike the local code, an empty number is an error. Testing empty() first also keeps front()
    // off an empty string: "" and "0020" fail, " +20" passes.
    TprmValidateItem::Create(number.empty() || number.front() != '+', prmLangs::_(agnEditSMSSender::InvalidNumberMsg),
                             vkError, &NumberEdit);
    CheckLocalCode(LocalCodeEdit);
}

void TagnEditTwilioSMSSenderForm::DoAccept() {
    if (FSender == nullptr) return;
    // The texts are trimmed as in the checks, so the stored number begins with the "+" that was
    // tested.
    FSender->SetAccount(rtl::Trim(AccountEdit.Text()));
    FSender->SetToken(rtl::Trim(TokenEdit.Text()));
    FSender->SetNumber(rtl::Trim(NumberEdit.Text()));
    FSender->SetLocalCode(rtl::Trim(LocalCodeEdit.Text()));
}

namespace agnEditTwilioSMSSender {

bool DoEditTwilioSMSSender(TprmCustomSMSSender* vSender) {
    // The cast comes before the form is created, so a null or wrong sender throws with no dialog
    // made.
    auto& sender = agnEditSMSSender::SenderAs<TprmTwilioSMSSender>(vSender);
    auto* form = TprmForm::CreateModal<TagnEditTwilioSMSSenderForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetSender(&sender);
    return form->Execute();
}

} // namespace agnEditTwilioSMSSender
