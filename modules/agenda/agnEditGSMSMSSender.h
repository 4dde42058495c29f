#pragma once

// The settings dialog of the GSM modem sender, caption "بوابة": the serial
// port's combo boxes "Port" (chosen by port name; a saved port the system
// does not list now stays as an item of its own), "Baud rate", "Data bits",
// "Stop bits", "Parity" and "Hand Shake" (chosen by the value each item
// stands for). OK writes the port name and the five values back; there is
// no check.

#include "modules/agenda/agnEditSMSSender.h"

class TprmGSMSMSSender;

namespace agnEditGSMSMSSender {

inline constexpr std::string_view Caption = "بوابة";

} // namespace agnEditGSMSMSSender

class TagnEditGSMSMSSenderForm : public TagnEditSMSSenderForm {
public:
    TagnEditGSMSMSSenderForm();
    std::string ClassName() const override { return "TagnEditGSMSMSSenderForm"; }

    // Shows the sender's values; not owned.
    void SetSender(TprmGSMSMSSender* vSender);

    TComComboBox PortBox;
    TComComboBox BaudRateBox;
    TComComboBox DataBitsBox;
    TComComboBox StopBitsBox;
    TComComboBox ParityBox;
    TComComboBox HandshakeBox;

protected:
    void DoAccept() override;

private:
    TprmGSMSMSSender* FSender = nullptr;
};

namespace agnEditGSMSMSSender {

// The dialog on vSender (a TprmGSMSMSSender, else EInvalidCast); true after OK.
bool DoEditGSMSMSSender(TprmCustomSMSSender* vSender);

} // namespace agnEditGSMSMSSender
