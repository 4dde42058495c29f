#pragma once

// Messaging and payment web clients: part of the unit prmClasses; include
// "framework/objects/prmClasses.h".
//
// TprmTwilioWhatsapp sends WhatsApp template messages through the messaging
// service's REST API; TprmWebPayPal asks the payment service for an access
// token and lists invoices. Each service's address is a setting (Host) and
// the credentials come from the caller's settings (UserName, Password). The
// credentials travel only over HTTPS: a request that would carry them to an
// address of another scheme raises EprmException and nothing is sent. No
// credential, token or Authorization value is ever written to a log.

#include "framework/objects/prmClassesWebAPI.h"

#include <memory>
#include <string>

namespace prmClasses {
// Raises EprmException "Credentials are sent over HTTPS only" unless the
// address starts with "https://" (letter case ignored).
void CheckSecureURL(std::string_view URL);
} // namespace prmClasses

class TprmTwilioWhatsapp : public TprmWebAPI {
public:
    static constexpr std::string_view DefaultHost = "https://api.twilio.com";
    std::string ClassName() const override { return "TprmTwilioWhatsapp"; }

    // The service's address (scheme, host and port, no trailing "/").
    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& Value) { FHost = Value; }

    // The form fields of a send: ContentSid, From, To ("whatsapp:" and vTo),
    // ContentVariables; none when vMsg has no "sid" line. vMsg holds
    // name=value lines: "sid" and the variables "1", "2" ... up to the first
    // missing number; vMedia's path (without its leading "/") becomes one
    // more variable.
    static TprmFormFields BodyFields(const std::string& vFrom, const std::string& vTo, const std::string& vMsg,
                                     const std::string& vMedia);
    // The fields as name=value lines ended by carriage returns between them;
    // empty without "sid". A non-empty body is written to the log.
    std::string BuildBody(const std::string& vFrom, const std::string& vTo, const std::string& vMsg,
                          const std::string& vMedia);
    // The service's answer as a JSON object, or the error object
    // "error.EmptyBody" (nothing sent) or "error.respond" (no JSON object came).
    std::unique_ptr<TDON_Object> SendSMS(const std::string& vFrom, const std::string& vTo, const std::string& vMsg,
                                         const std::string& vMedia);
    // SendSMS as JSON text, also written to the application log.
    std::string SendSMSStr(const std::string& vFrom, const std::string& vTo, const std::string& vMsg,
                           const std::string& vMedia);
    // The messages of the account; nothing when the answer is no JSON object.
    std::unique_ptr<TDON_Object> EnumMessages(const std::string& vSender);

private:
    std::string MessagesURL() const;
    std::string FHost{DefaultHost};
};

class TprmWebPayPal : public TprmWebAPI {
public:
    static constexpr std::string_view DefaultHost = "https://api-m.sandbox.paypal.com";
    std::string ClassName() const override { return "TprmWebPayPal"; }

    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& Value) { FHost = Value; }

    // The access token; empty when the service gave none.
    std::string GetAccess();
    // Empty: the invoice list goes to the log only.
    std::string ListInvoices();

protected:
    virtual void DoGetAccess(std::string& vToken);
    virtual void DoListInvoices(std::string& vResult);

private:
    std::string FHost{DefaultHost};
};
