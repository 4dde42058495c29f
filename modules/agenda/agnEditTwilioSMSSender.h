#pragma once

// The settings dialog of the Twilio SMS sender: "Account", "Token",
// "Number" and "Local Code". OK needs a "Number" beginning with "+"
// ("agenda->msgInvalidNumber") and a "Local Code" that is empty or begins
// with "+" ("agenda->msgInvalidLocalCode").

#include "modules/agenda/agnEditSMSSender.h"

class TprmTwilioSMSSender;

class TagnEditTwilioSMSSenderForm : public TagnEditSMSSenderForm {
public:
    TagnEditTwilioSMSSenderForm();
    std::string ClassName() const override { return "TagnEditTwilioSMSSenderForm"; }

    // Shows the sender's values; not owned.
    void SetSender(TprmTwilioSMSSender* vSender);

    TprmEdit AccountEdit;
    TprmEdit TokenEdit;
    TprmEdit NumberEdit;
    TprmEdit LocalCodeEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoAccept() override;

private:
    TprmTwilioSMSSender* FSender = nullptr;
};

namespace agnEditTwilioSMSSender {

// The dialog on vSender (a TprmTwilioSMSSender, else EInvalidCast); true after OK.
bool DoEditTwilioSMSSender(TprmCustomSMSSender* vSender);

} // namespace agnEditTwilioSMSSender
