#pragma once

// Message senders: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A sender kind sends one short message on one channel: a GSM modem on a
// serial port, or a request to an SMS or WhatsApp gateway. The registry
// (prmEngines::SMSSenders) holds one sender of each kind, which is both the
// kind and the carrier of its settings: its published properties, saved and
// read as VQL text. Secrets (Token, Password) are kept enciphered in that text
// (a plain value of an older text is still read), travel only to the gateway,
// over HTTPS, and are never written to a log. Gateway addresses are settings
// (Endpoint, scheme and host); a web kind counts a message as sent only when
// the gateway answered 2xx without an error object (OUR: exactly 200).

#include "framework/engines/prmVQL.h"

#include "base/commons/kvCommClasses.h"

#include <memory>
#include <string>
#include <typeinfo>

class TContext;
class TkvHttpClient;
class TkvSMSStream;
class TprmCustomSMSSender;

const TTypeInfo* RttiEnumTypeInfo(TDataBits);
const TTypeInfo* RttiEnumTypeInfo(TParityBits);
const TTypeInfo* RttiEnumTypeInfo(TStopBits);
const TTypeInfo* RttiEnumTypeInfo(THandshake);

// Shows a sender's settings for editing; whether the user accepted them.
using TSMSSenderEditProc = bool (*)(TprmCustomSMSSender* vSender);

class TprmCustomSMSSender : public TVQLItem {
public:
    std::string ClassName() const override { return "TprmCustomSMSSender"; }

    // The class name without its first letter ("prmGSMSMSSender").
    std::string Name() const { return ClassName().substr(1); }
    // The translation of "msg" + Name.
    std::string Caption() const;
    TSMSSenderEditProc EditProc() const { return FEditProc; }

    // Normalises the number, sends; whether the kind counts the message as sent.
    [[nodiscard]] bool SendSMS(const std::string& vNumber, const std::string& vMsg);
    std::string FixNumber(const std::string& vNumber);
    // The edit procedure's answer; false when none is set.
    [[nodiscard]] bool Edit();

protected:
    virtual void DoEdit(bool& vResult);
    virtual void DoFixNumber(std::string& /*vNumber*/) {}
    virtual void DoSendSMS(const std::string& /*vNumber*/, const std::string& /*vText*/, bool& /*vResult*/) {}

private:
    friend class TprmSMSSenders;
    TSMSSenderEditProc FEditProc = nullptr;
};

class TprmGSMSMSSender : public TprmCustomSMSSender {
public:
    std::string ClassName() const override { return "TprmGSMSMSSender"; }
    static const TPropTable Table;

    Int64 BaudRate() const { return FBaudRate; }
    void SetBaudRate(Int64 Value) { FBaudRate = Value; }
    TDataBits DataBits() const { return FDataBits; }
    void SetDataBits(TDataBits Value) { FDataBits = Value; }
    THandshake Handshake() const { return FHandshake; }
    void SetHandshake(THandshake Value) { FHandshake = Value; }
    TParityBits Parity() const { return FParity; }
    void SetParity(TParityBits Value) { FParity = Value; }
    // The serial port: a device path, or a name under /dev.
    const std::string& Port() const { return FPort; }
    void SetPort(const std::string& Value) { FPort = Value; }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits Value) { FStopBits = Value; }

    // The modem stream on Port with these settings, not opened yet.
    std::unique_ptr<TkvSMSStream> CreateStream() const;

protected:
    void DoSendSMS(const std::string& vNumber, const std::string& vText, bool& vResult) override;

private:
    Int64 FBaudRate = 9600;
    TDataBits FDataBits = dbEight;
    THandshake FHandshake = hsHardware;
    TParityBits FParity = prNone;
    std::string FPort;
    TStopBits FStopBits = sbOneAndHalfStopBits;
};

// The web kinds: local numbers completed with LocalCode.
class TprmHTTPSMSSender : public TprmCustomSMSSender {
public:
    std::string ClassName() const override { return "TprmHTTPSMSSender"; }
    static const TPropTable Table;

    const std::string& LocalCode() const { return FLocalCode; }
    void SetLocalCode(const std::string& Value) { FLocalCode = Value; }
    // The gateway's address ("https://host[:port]"), a deployment setting; not
    // part of the saved text.
    const std::string& Endpoint() const { return FEndpoint; }
    void SetEndpoint(const std::string& Value) { FEndpoint = Value; }
    // The TLS context of the requests (not owned); none: the system's trust store.
    TContext* Context() const { return FContext; }
    void SetContext(TContext* Value) { FContext = Value; }

protected:
    void DoFixNumber(std::string& vNumber) override;
    void DoSendSMS(const std::string& vNumber, const std::string& vText, bool& vResult) override;
    virtual void DoSendHTPSMS(TkvHttpClient& /*vClient*/, const std::string& /*vNumber*/,
                              const std::string& /*vText*/, bool& /*vResult*/) {}

private:
    std::string FLocalCode;
    std::string FEndpoint;
    TContext* FContext = nullptr; // not owned
};

class TprmTwilioSMSSender : public TprmHTTPSMSSender {
public:
    TprmTwilioSMSSender();
    std::string ClassName() const override { return "TprmTwilioSMSSender"; }
    static const TPropTable Table;

    const std::string& Account() const { return FAccount; }
    void SetAccount(const std::string& Value) { FAccount = Value; }
    const std::string& Number() const { return FNumber; }
    void SetNumber(const std::string& Value) { FNumber = Value; }
    const std::string& Token() const { return FToken; }
    void SetToken(const std::string& Value) { FToken = Value; }
    // The token as the saved text keeps it: enciphered.
    std::string StoredToken() const;
    void SetStoredToken(const std::string& Value);

protected:
    void DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                      bool& vResult) override;

private:
    std::string FAccount;
    std::string FNumber;
    std::string FToken;
};

class TprmSIPSMSSender : public TprmHTTPSMSSender {
public:
    std::string ClassName() const override { return "TprmSIPSMSSender"; }
    static const TPropTable Table;

    const std::string& From() const { return FFrom; }
    void SetFrom(const std::string& Value) { FFrom = Value; }
    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& Value) { FHost = Value; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }
    std::string StoredPassword() const;
    void SetStoredPassword(const std::string& Value);
    const std::string& UserName() const { return FUserName; }
    void SetUserName(const std::string& Value) { FUserName = Value; }

    // Empty stays empty; a host of exactly one "." not starting "www" gets "www." before it.
    static std::string FixHost(const std::string& vHost);
    // The send page's address with every value encoded on its own.
    std::string SendURL(const std::string& vNumber, const std::string& vText) const;

protected:
    void DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                      bool& vResult) override;

private:
    std::string FFrom;
    std::string FHost;
    std::string FPassword;
    std::string FUserName;
};

class TprmURLSMSSender : public TprmHTTPSMSSender {
public:
    std::string ClassName() const override { return "TprmURLSMSSender"; }
    static const TPropTable Table;

    const std::string& From() const { return FFrom; }
    void SetFrom(const std::string& Value) { FFrom = Value; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }
    std::string StoredPassword() const;
    void SetStoredPassword(const std::string& Value);
    const std::string& UserName() const { return FUserName; }
    void SetUserName(const std::string& Value) { FUserName = Value; }
    // The first non-empty of From and UserName.
    std::string Sender() const { return FFrom.empty() ? FUserName : FFrom; }

protected:
    void DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                      bool& vResult) override;
    // The request address for the number and the encoded text; empty: nothing is sent.
    virtual std::string DoCreateURL(const std::string& /*vNumber*/, const std::string& /*vEncodedText*/) {
        return "";
    }

private:
    std::string FFrom;
    std::string FPassword;
    std::string FUserName;
};

class TprmSAGatewaySMSSender : public TprmURLSMSSender {
public:
    std::string ClassName() const override { return "TprmSAGatewaySMSSender"; }

protected:
    std::string DoCreateURL(const std::string& vNumber, const std::string& vEncodedText) override;
};

class TprmOURSMSSender : public TprmURLSMSSender {
public:
    std::string ClassName() const override { return "TprmOURSMSSender"; }
    // {"src", "dests": [number], "body"}, src and body left out when empty.
    std::string MessageJson(const std::string& vNumber, const std::string& vText) const;

protected:
    void DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                      bool& vResult) override;
};

class TprmTwilioWhatsSender : public TprmURLSMSSender {
public:
    TprmTwilioWhatsSender();
    std::string ClassName() const override { return "TprmTwilioWhatsSender"; }

protected:
    void DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                      bool& vResult) override;
};

// The registry: one sender of each kind, owned.
class TprmSMSSenders : public TkvObjectList<TprmCustomSMSSender> {
public:
    std::string ClassName() const override { return "TprmSMSSenders"; }
    // Name equal ignoring case, first in order; nullptr for an empty or unknown name.
    TprmCustomSMSSender* Find(const std::string& vName) const;
    // The sender of exactly that class (descendants do not match).
    TprmCustomSMSSender* Find(const std::type_info& vClass) const;
    template <std::derived_from<TprmCustomSMSSender> T> T* Find() const {
        return static_cast<T*>(Find(typeid(T)));
    }
    // Sets the edit procedure of Find(vClass); nothing when none is found.
    void RegisterEditProc(const std::type_info& vClass, TSMSSenderEditProc vProc);
};

namespace prmEngines {

// The registry, filled on first use with the six kinds in order: GSM,
// Twilio SMS, Twilio WhatsApp, SIP, SAGateway, OUR.
TprmSMSSenders* SMSSenders();
// A (web) kind counts as sent: status 2xx and a body that is no JSON object
// holding an error ("error", "errors", a non-null "error_code", or "code"
// with "message").
bool IsGatewaySuccess(Integer Status, const std::string& Body);

} // namespace prmEngines
