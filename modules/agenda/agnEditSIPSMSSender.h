#pragma once

// The settings dialog of the SIP SMS sender: "Host", "User Name",
// "Password" (masked), "From" and "Local Code". OK needs a "Local Code" that
// is empty or begins with "+" ("agenda->msgInvalidLocalCode").

#include "modules/agenda/agnEditSMSSender.h"

class TprmSIPSMSSender;

class TagnEditSIPSMSSenderForm : public TagnEditSMSSenderForm {
public:
    TagnEditSIPSMSSenderForm();
    std::string ClassName() const override { return "TagnEditSIPSMSSenderForm"; }

    // Shows the sender's values; not owned.
    void SetSender(TprmSIPSMSSender* vSender);

    TprmEdit HostEdit;
    TprmEdit UserNameEdit;
    TprmEdit PasswordEdit;
    TprmEdit FromEdit;
    TprmEdit LocalCodeEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoAccept() override;

private:
    TprmSIPSMSSender* FSender = nullptr;
};

namespace agnEditSIPSMSSender {

// The dialog on vSender (a TprmSIPSMSSender, else EInvalidCast); true after OK.
bool DoEditSIPSMSSender(TprmCustomSMSSender* vSender);

} // namespace agnEditSIPSMSSender
