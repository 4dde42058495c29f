#include "framework/engines/prmEngines.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpUtils.h"
#include "framework/protocols/prmSMS.h"

#include "base/net/kvHttpClient.h"
#include "platform/rtl/rtlUnicode.h"

#include <chrono>
#include <thread>

const TTypeInfo* RttiEnumTypeInfo(TDataBits) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TDataBits", {"dbFive", "dbSix", "dbSeven", "dbEight"});
    return &info;
}

const TTypeInfo* RttiEnumTypeInfo(TParityBits) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TParityBits", {"prNone", "prOdd", "prEven", "prMark", "prSpace"});
    return &info;
}

const TTypeInfo* RttiEnumTypeInfo(TStopBits) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TStopBits", {"sbOneStopBit", "sbOneAndHalfStopBits", "sbTwoStopBits"});
    return &info;
}

const TTypeInfo* RttiEnumTypeInfo(THandshake) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("THandshake", {"hsNone", "hsHardware", "hsSoftware", "hsBoth"});
    return &info;
}

const TPropTable TprmGSMSMSSender::Table{
    "TprmGSMSMSSender",
    nullptr,
    {rtl::MakeProp("BaudRate", &TprmGSMSMSSender::BaudRate, &TprmGSMSMSSender::SetBaudRate),
     rtl::MakeProp("DataBits", &TprmGSMSMSSender::DataBits, &TprmGSMSMSSender::SetDataBits),
     rtl::MakeProp("Handshake", &TprmGSMSMSSender::Handshake, &TprmGSMSMSSender::SetHandshake),
     rtl::MakeProp("Parity", &TprmGSMSMSSender::Parity, &TprmGSMSMSSender::SetParity),
     rtl::MakeProp("Port", &TprmGSMSMSSender::Port, &TprmGSMSMSSender::SetPort),
     rtl::MakeProp("StopBits", &TprmGSMSMSSender::StopBits, &TprmGSMSMSSender::SetStopBits)},
    {}};

const TPropTable TprmHTTPSMSSender::Table{
    "TprmHTTPSMSSender",
    nullptr,
    {rtl::MakeProp("LocalCode", &TprmHTTPSMSSender::LocalCode, &TprmHTTPSMSSender::SetLocalCode)},
    {}};

// The secrets' saved forms are enciphered.
const TPropTable TprmTwilioSMSSender::Table{
    "TprmTwilioSMSSender",
    &TprmHTTPSMSSender::Table,
    {rtl::MakeProp("Account", &TprmTwilioSMSSender::Account, &TprmTwilioSMSSender::SetAccount),
     rtl::MakeProp("Number", &TprmTwilioSMSSender::Number, &TprmTwilioSMSSender::SetNumber),
     rtl::MakeProp("Token", &TprmTwilioSMSSender::StoredToken, &TprmTwilioSMSSender::SetStoredToken)},
    {}};

const TPropTable TprmSIPSMSSender::Table{
    "TprmSIPSMSSender",
    &TprmHTTPSMSSender::Table,
    {rtl::MakeProp("From", &TprmSIPSMSSender::From, &TprmSIPSMSSender::SetFrom),
     rtl::MakeProp("Host", &TprmSIPSMSSender::Host, &TprmSIPSMSSender::SetHost),
     rtl::MakeProp("Password", &TprmSIPSMSSender::StoredPassword, &TprmSIPSMSSender::SetStoredPassword),
     rtl::MakeProp("UserName", &TprmSIPSMSSender::UserName, &TprmSIPSMSSender::SetUserName)},
    {}};

const TPropTable TprmURLSMSSender::Table{
    "TprmURLSMSSender",
    &TprmHTTPSMSSender::Table,
    {rtl::MakeProp("From", &TprmURLSMSSender::From, &TprmURLSMSSender::SetFrom),
     rtl::MakeProp("Password", &TprmURLSMSSender::StoredPassword, &TprmURLSMSSender::SetStoredPassword),
     rtl::MakeProp("UserName", &TprmURLSMSSender::UserName, &TprmURLSMSSender::SetUserName)},
    {}};

namespace {

TPropTableRegistrar gsmTable(&TprmGSMSMSSender::Table);
TPropTableRegistrar httpTable(&TprmHTTPSMSSender::Table);
TPropTableRegistrar twilioTable(&TprmTwilioSMSSender::Table);
TPropTableRegistrar sipTable(&TprmSIPSMSSender::Table);
TPropTableRegistrar urlTable(&TprmURLSMSSender::Table);
// The three URL kinds add no properties: their tables are the URL kind's under their names.
const TPropTable saGatewayTable{"TprmSAGatewaySMSSender", &TprmURLSMSSender::Table, {}, {}};
const TPropTable ourTable{"TprmOURSMSSender", &TprmURLSMSSender::Table, {}, {}};
const TPropTable whatsTable{"TprmTwilioWhatsSender", &TprmURLSMSSender::Table, {}, {}};
TPropTableRegistrar saGatewayRegistrar(&saGatewayTable);
TPropTableRegistrar ourRegistrar(&ourTable);
TPropTableRegistrar whatsRegistrar(&whatsTable);

std::string Encipher(const std::string& Secret) {
    return Secret.empty() ? std::string() : prmClasses::prmTextEncrypt(Secret);
}

// An enciphered value, or a plain one that an older text kept.
std::string Decipher(const std::string& Stored) {
    return prmClasses::prmIsEncryptedText(Stored) ? prmClasses::prmTextDecrypt(Stored) : Stored;
}

// Spaces out the messages of a batch.
void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::string BodyText(TkvHttpClient& Client) {
    TMemoryStream body;
    Client.ReceiveMemoryStream(body);
    return std::string(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size()));
}

Integer StatusOf(TkvHttpClient& Client) {
    return Client.Response() ? Client.Response()->StatusCode() : 0;
}

void Connect(TkvHttpClient& Client, const std::string& URL) {
    if (!Client.Reconnect(URL))
        throw EprmException("Cannot connect to \"" + kvHttpClient::SplitURL(URL).Host + "\"");
}

// GET of URL; the body is written to the application log (never the URL, which carries credentials).
bool GetAndJudge(TkvHttpClient& Client, const std::string& URL) {
    Connect(Client, URL);
    if (!Client.Get()) throw EprmException("No response from \"" + kvHttpClient::SplitURL(URL).Host + "\"");
    const std::string body = BodyText(Client);
    pmpUtils::LogAppMsg(body);
    return prmEngines::IsGatewaySuccess(StatusOf(Client), body);
}

bool IsErrorObject(const TJSONObject* Answer) {
    if (!Answer) return false;
    const auto present = [Answer](std::string_view Name) {
        const TJSONValue* value = Answer->FindItem(Name);
        return value != nullptr && !value->GetIsNull();
    };
    return present("error") || present("errors") || present("error_code") || (present("code") && present("message"));
}

} // namespace

// --- TprmCustomSMSSender ----------------------------------------------------------------

std::string TprmCustomSMSSender::Caption() const {
    return prmLangs::_("msg" + Name());
}

bool TprmCustomSMSSender::SendSMS(const std::string& vNumber, const std::string& vMsg) {
    const std::string number = FixNumber(vNumber);
    bool result = false;
    DoSendSMS(number, vMsg, result);
    return result;
}

std::string TprmCustomSMSSender::FixNumber(const std::string& vNumber) {
    std::string number = vNumber;
    DoFixNumber(number);
    return number;
}

bool TprmCustomSMSSender::Edit() {
    bool result = false;
    DoEdit(result);
    return result;
}

void TprmCustomSMSSender::DoEdit(bool& vResult) {
    if (FEditProc) vResult = FEditProc(this);
}

// --- GSM modem --------------------------------------------------------------------------

std::unique_ptr<TkvSMSStream> TprmGSMSMSSender::CreateStream() const {
    return rtl::New<TkvSMSStream>(true, FPort, FBaudRate, FDataBits, FParity, FStopBits, FHandshake);
}

void TprmGSMSMSSender::DoSendSMS(const std::string& vNumber, const std::string& vText, bool& vResult) {
    const std::unique_ptr<TkvSMSStream> stream = CreateStream();
    stream->SetTimeout(60000);
    stream->SetUseOverlapped(true);
    stream->Connect();
    vResult = stream->SendSMS(vNumber, vText, smPDU, "");
}

// --- web kinds --------------------------------------------------------------------------

void TprmHTTPSMSSender::DoFixNumber(std::string& vNumber) {
    vNumber = prmStrings::FixPhoneNumber(vNumber, FLocalCode);
}

void TprmHTTPSMSSender::DoSendSMS(const std::string& vNumber, const std::string& vText, bool& vResult) {
    const std::unique_ptr<TkvHttpClient> client = rtl::New<TkvHttpClient>();
    client->SetContext(FContext);
    DoSendHTPSMS(*client, vNumber, vText, vResult);
}

TprmTwilioSMSSender::TprmTwilioSMSSender() {
    SetEndpoint("https://api.twilio.com");
}

std::string TprmTwilioSMSSender::StoredToken() const {
    return Encipher(FToken);
}

void TprmTwilioSMSSender::SetStoredToken(const std::string& Value) {
    FToken = Decipher(Value);
}

void TprmTwilioSMSSender::DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                                       bool& vResult) {
    prmClasses::CheckSecureURL(Endpoint());
    const std::string url =
        Endpoint() + "/2010-04-01/Accounts/" + kvUtils::URLEncodeComponent(FAccount) + "/Messages.json";
    Connect(vClient, url);
    vClient.Request()->PutHeader("Authorization", prmClasses::BasicAuthentication(FAccount, FToken));
    vClient.Request()->PutHeader("Content-Type", "application/x-www-form-urlencoded");
    if (!vClient.Post(prmClasses::FormEncode({{"From", FNumber}, {"To", vNumber}, {"Body", vText}})))
        throw EprmException("No response from \"" + kvHttpClient::SplitURL(url).Host + "\"");
    const std::string body = BodyText(vClient);
    pmpUtils::LogAppMsg(body);
    vResult = prmEngines::IsGatewaySuccess(StatusOf(vClient), body);
    Pause();
}

std::string TprmSIPSMSSender::StoredPassword() const {
    return Encipher(FPassword);
}

void TprmSIPSMSSender::SetStoredPassword(const std::string& Value) {
    FPassword = Decipher(Value);
}

std::string TprmSIPSMSSender::FixHost(const std::string& vHost) {
    if (vHost.empty() || vHost.starts_with("www")) return vHost;
    return std::count(vHost.begin(), vHost.end(), '.') == 1 ? "www." + vHost : vHost;
}

std::string TprmSIPSMSSender::SendURL(const std::string& vNumber, const std::string& vText) const {
    const auto encode = [](const std::string& Value) { return kvUtils::URLEncodeComponent(Value); };
    return "https://" + FixHost(FHost) + "/myaccount/sendsms.php?username=" + encode(FUserName) +
           "&password=" + encode(FPassword) + "&from=" + encode(FFrom.empty() ? FUserName : FFrom) +
           "&to=" + encode(vNumber) + "&text=" + encode(vText);
}

void TprmSIPSMSSender::DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                                    bool& vResult) {
    vResult = GetAndJudge(vClient, SendURL(vNumber, vText));
    Pause();
}

std::string TprmURLSMSSender::StoredPassword() const {
    return Encipher(FPassword);
}

void TprmURLSMSSender::SetStoredPassword(const std::string& Value) {
    FPassword = Decipher(Value);
}

void TprmURLSMSSender::DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                                    bool& vResult) {
    const std::string url = DoCreateURL(vNumber, kvUtils::URLEncodeComponent(vText));
    if (url.empty()) return;
    prmClasses::CheckSecureURL(url);
    vResult = GetAndJudge(vClient, url);
    Pause();
}

std::string TprmSAGatewaySMSSender::DoCreateURL(const std::string& vNumber, const std::string& vEncodedText) {
    if (Endpoint().empty()) return "";
    const auto encode = [](const std::string& Value) { return kvUtils::URLEncodeComponent(Value); };
    return Endpoint() + "/vendorsms/pushsms.aspx?user=" + encode(UserName()) + "&password=" + encode(Password()) +
           "&msisdn=" + encode(vNumber) + "&sid=" + encode(From()) + "&msg=" + vEncodedText + "&fl=0&dc=8";
}

std::string TprmOURSMSSender::MessageJson(const std::string& vNumber, const std::string& vText) const {
    TJSONObject message(nullptr);
    if (!Sender().empty()) message.Add("src", Sender());
    auto dests = std::make_unique<TJSONArray>(nullptr);
    dests->Add(vNumber);
    message.Add("dests", std::move(dests));
    if (!vText.empty()) message.Add("body", vText);
    return pmpClasses::JsonText(&message);
}

void TprmOURSMSSender::DoSendHTPSMS(TkvHttpClient& vClient, const std::string& vNumber, const std::string& vText,
                                    bool& vResult) {
    if (Endpoint().empty()) return;
    prmClasses::CheckSecureURL(Endpoint());
    const std::string json = MessageJson(vNumber, vText);
    pmpUtils::LogAppMsg(json);
    const std::string url = Endpoint() + "/msgs/sms";
    Connect(vClient, url);
    vClient.Request()->PutHeader("Authorization", "Bearer " + Password());
    vClient.Request()->PutHeader("Content-Type", "application/json; charset=utf-8");
    if (!vClient.Post(json)) throw EprmException("No response from \"" + kvHttpClient::SplitURL(url).Host + "\"");
    vResult = StatusOf(vClient) == 200;
    if (!vResult) pmpUtils::LogAppMsg(BodyText(vClient));
    Pause();
}

TprmTwilioWhatsSender::TprmTwilioWhatsSender() {
    SetEndpoint(std::string(TprmTwilioWhatsapp::DefaultHost));
}

void TprmTwilioWhatsSender::DoSendHTPSMS(TkvHttpClient& /*vClient*/, const std::string& vNumber,
                                         const std::string& vText, bool& vResult) {
    TprmTwilioWhatsapp client;
    client.SetHost(Endpoint());
    client.SetContext(Context());
    client.SetUserName(UserName());
    client.SetPassword(Password());
    const std::unique_ptr<TDON_Object> answer = client.SendSMS(From(), vNumber, vText, "");
    pmpUtils::LogAppMsg(pmpClasses::JsonText(answer.get()));
    vResult = !IsErrorObject(answer.get());
}

// --- the registry -----------------------------------------------------------------------

TprmCustomSMSSender* TprmSMSSenders::Find(const std::string& vName) const {
    if (vName.empty()) return nullptr;
    for (Int64 i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

TprmCustomSMSSender* TprmSMSSenders::Find(const std::type_info& vClass) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (typeid(*Items(i)) == vClass) return Items(i);
    return nullptr;
}

void TprmSMSSenders::RegisterEditProc(const std::type_info& vClass, TSMSSenderEditProc vProc) {
    if (TprmCustomSMSSender* sender = Find(vClass)) sender->FEditProc = vProc;
}

namespace prmEngines {

TprmSMSSenders* SMSSenders() {
    return static_cast<TprmSMSSenders*>(RegistryObject(TEngineRegistry::SMSSenders, [] {
        auto senders = rtl::New<TprmSMSSenders>();
        senders->Add(rtl::New<TprmGSMSMSSender>());
        senders->Add(rtl::New<TprmTwilioSMSSender>());
        senders->Add(rtl::New<TprmTwilioWhatsSender>());
        senders->Add(rtl::New<TprmSIPSMSSender>());
        senders->Add(rtl::New<TprmSAGatewaySMSSender>());
        senders->Add(rtl::New<TprmOURSMSSender>());
        return std::unique_ptr<TObject>(std::move(senders));
    }));
}

bool IsGatewaySuccess(Integer Status, const std::string& Body) {
    if (Status < 200 || Status > 299) return false;
    return !IsErrorObject(TJSONObjectHelper::ParseJSONObject(Body, false, false).get());
}

} // namespace prmEngines
