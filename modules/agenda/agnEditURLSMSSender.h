#pragma once

// The settings dialog of the URL SMS sender kinds (SAGateway, OUR and
// Twilio WhatsApp): "User Name", "Password" (masked), "From" and "Local
// Code". OK needs a "Local Code" that is empty or begins with "+"
// ("agenda->msgInvalidLocalCode").

#include "modules/agenda/agnEditSMSSender.h"

class TprmURLSMSSender;

class TagnEditURLSMSSenderForm : public TagnEditSMSSenderForm {
public:
    TagnEditURLSMSSenderForm();
    std::string ClassName() const override { return "TagnEditURLSMSSenderForm"; }

    // Shows the sender's values; not owned.
    void SetSender(TprmURLSMSSender* vSender);

    TprmEdit UserNameEdit;
    TprmEdit PasswordEdit;
    TprmEdit FromEdit;
    TprmEdit LocalCodeEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoAccept() override;

private:
    TprmURLSMSSender* FSender = nullptr;
};

namespace agnEditURLSMSSender {

// The dialog on vSender (a URL sender kind, else EInvalidCast); true after OK.
bool DoEditURLSMSSender(TprmCustomSMSSender* vSender);

} // namespace agnEditURLSMSSender
