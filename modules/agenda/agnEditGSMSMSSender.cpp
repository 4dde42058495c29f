// The GSM modem sender's settings dialog.

#include "modules/agenda/agnEditGSMSMSSender.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"

// Shows a GSM modem sender's six serial settings in combo boxes and writes the choices back. The
// constructor sets up the boxes, SetSender selects the items that match the sender, and DoAccept
// stores the selection in that same sender through FSender. SetSender has to come before Execute,
// because DoAccept does nothing without a sender, and the sender must outlive the dialog.
TagnEditGSMSMSSenderForm::TagnEditGSMSMSSenderForm() {
    AddCombo(PortBox, "PortBox", "Port", cpPort);
    AddCombo(BaudRateBox, "BaudRateBox", "Baud rate", cpBaudRate);
    AddCombo(DataBitsBox, "DataBitsBox", "Data bits", cpDataBits);
    AddCombo(StopBitsBox, "StopBitsBox", "Stop bits", cpStopBits);
    AddCombo(ParityBox, "ParityBox", "Parity", cpParity);
    AddCombo(HandshakeBox, "HandshakeBox", "Hand Shake", cpHandShake);
    Finish("agnEditGSMSMSSenderForm", agnEditGSMSMSSender::Caption);
}

void TagnEditGSMSMSSenderForm::SetSender(TprmGSMSMSSender* vSender) {
    FSender = vSender;
    if (vSender == nullptr) return;
    const std::string port = vSender->Port();
    // If "COM7" is saved but not listed, it is added and then selected; an empty port adds
    // nothing.
    if (!PortBox.SelectByName(port) && !port.empty()) {
        // Kept as it is: a modem unplugged now is still the configured one.
        PortBox.Items()->Add(port, port);
        (void)PortBox.SelectByName(port);
    }
    (void)BaudRateBox.SelectByTag(vSender->BaudRate());
    (void)DataBitsBox.SelectByTag(vSender->DataBits());
    (void)StopBitsBox.SelectByTag(vSender->StopBits());
    (void)ParityBox.SelectByTag(vSender->Parity());
    (void)HandshakeBox.SelectByTag(vSender->Handshake());
}

// A box with no item chosen has a negative index and leaves its setting in the sender unchanged.
void TagnEditGSMSMSSenderForm::DoAccept() {
    if (FSender == nullptr) return;
    if (PortBox.ItemIndex() >= 0) FSender->SetPort(rtl::Trim(PortBox.SelectedName()));
    if (BaudRateBox.ItemIndex() >= 0) FSender->SetBaudRate(BaudRateBox.SelectedTag());
    // The tag is cast without a check, so the items' tags must be values of the enum.
    if (DataBitsBox.ItemIndex() >= 0) FSender->SetDataBits(static_cast<TDataBits>(DataBitsBox.SelectedTag()));
    if (StopBitsBox.ItemIndex() >= 0) FSender->SetStopBits(static_cast<TStopBits>(StopBitsBox.SelectedTag()));
    if (ParityBox.ItemIndex() >= 0) FSender->SetParity(static_cast<TParityBits>(ParityBox.SelectedTag()));
    if (HandshakeBox.ItemIndex() >= 0) FSender->SetHandshake(static_cast<THandshake>(HandshakeBox.SelectedTag()));
}

namespace agnEditGSMSMSSender {

bool DoEditGSMSMSSender(TprmCustomSMSSender* vSender) {
    // Cast before the form is made, so a sender of the wrong class raises with no dialog created.
    auto& sender = agnEditSMSSender::SenderAs<TprmGSMSMSSender>(vSender);
    auto* form = TprmForm::CreateModal<TagnEditGSMSMSSenderForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetSender(&sender);
    return form->Execute();
}

} // namespace agnEditGSMSMSSender
