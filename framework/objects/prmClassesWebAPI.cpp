#include "framework/objects/prmClasses.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvHttpClient.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

void TprmWebHeaders::AddHeader(const std::string& AName, const std::string& AValue) {
    prmClasses::CheckHeader(AName, AValue);
    if (Count >= Capacity) throw EprmException("Too many headers");
    Headers[static_cast<size_t>(Count)] = {AName, AValue};
    ++Count;
}

TNetHeaders TprmWebHeaders::NetHeaders() const {
    return TNetHeaders(Headers.begin(), Headers.begin() + Count);
}

Integer THttpHeaders::IndexOf(std::string_view Name) const {
    return prmClasses::IndexOf(FItems, Name);
}

std::string THttpHeaders::GetData(std::string_view Name) const {
    return prmClasses::GetData(FItems, Name);
}

void THttpHeaders::SetData(const std::string& Name, const std::string& Value) {
    prmClasses::SetData(FItems, Name, Value);
}

namespace prmClasses {

std::string BasicAuthentication(std::string_view UserName, std::string_view Password) {
    std::string credentials(UserName);
    credentials += ':';
    credentials += Password;
    return "Basic " + rtl::Base64Encode(credentials.data(), credentials.size());
}

Integer IndexOf(const TNetHeaders& Headers, std::string_view Name) {
    for (size_t i = 0; i < Headers.size(); ++i)
        if (rtl::SameText(Headers[i].first, Name)) return static_cast<Integer>(i);
    return -1;
}

std::string GetData(const TNetHeaders& Headers, std::string_view Name) {
    const Integer index = IndexOf(Headers, Name);
    return index < 0 ? "" : Headers[static_cast<size_t>(index)].second;
}

void SetData(TNetHeaders& Headers, const std::string& Name, const std::string& Value) {
    const Integer index = IndexOf(Headers, Name);
    if (index < 0)
        Headers.emplace_back(Name, Value);
    else
        Headers[static_cast<size_t>(index)].second = Value;
}

std::string ToString(const TNetHeaders& Headers) {
    std::string text;
    for (const auto& [name, value] : Headers) text += name + "=" + value + "\r";
    return text;
}

void CheckHeader(std::string_view Name, std::string_view Value) {
    const auto breaks = [](std::string_view S) { return S.find_first_of("\r\n") != std::string_view::npos; };
    if (Name.empty() || breaks(Name) || breaks(Value)) throw EprmException("Invalid header");
}

std::string FormEncode(const TprmFormFields& Fields) {
    std::string text;
    for (const auto& [name, value] : Fields) {
        if (!text.empty()) text += '&';
        text += kvUtils::URLEncodeComponent(name) + "=" + kvUtils::URLEncodeComponent(value);
    }
    return text;
}

std::string StatusText(const TwebResponse& Response) {
    // "HTTP/1.1 400 Bad Request": what follows the version and the code.
    const std::string& line = Response.Head();
    const size_t code = line.find(' ');
    const size_t reason = code == std::string::npos ? code : line.find(' ', code + 1);
    return reason == std::string::npos ? std::string() : rtl::Trim(line.substr(reason + 1));
}

} // namespace prmClasses

std::string TprmWebAPI::GetResponse(const std::string& URI, const TprmWebHeaders& Headers,
                                    const TprmFormFields& Data) {
    auto client = rtl::New<TkvHttpClient>();
    client->SetContext(FContext);
    if (!client->Connect(URI)) throw EprmException("Cannot connect to \"" + kvHttpClient::SplitURL(URI).Host + "\"");
    for (const auto& [name, value] : Headers.NetHeaders()) client->Request()->PutHeader(name, value);
    bool answered;
    if (Data.empty()) {
        answered = client->Get();
    } else {
        client->Request()->PutHeader("Content-Type", "application/x-www-form-urlencoded");
        answered = client->Post(prmClasses::FormEncode(Data));
    }
    if (!answered) throw EprmException("No response from \"" + kvHttpClient::SplitURL(URI).Host + "\"");
    TMemoryStream body;
    client->ReceiveMemoryStream(body);
    std::string result(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size()));
    if (!result.empty()) DoGetResponse(result);
    return result;
}

std::unique_ptr<TDON_Object> TprmWebAPI::GetJson(const std::string& URI, const TprmWebHeaders& Headers,
                                                 const TprmFormFields& Data) {
    const std::string response = GetResponse(URI, Headers, Data);
    if (response.empty()) return nullptr;
    prmClasses::LogWriteln(response);
    std::unique_ptr<TDON_Value> value;
    try {
        value = kvDON::JsonParseValueString(response, {});
    } catch (const Exception&) {
        return nullptr; // not JSON
    }
    if (!value) return nullptr;
    switch (value->DONKind()) {
    case TDON_Value::dkObject:
        break;
    case TDON_Value::dkArray:
    case TDON_Value::dkNumber:
    case TDON_Value::dkString:
    case TDON_Value::dkBoolean:
        throw EInvalidCast("Invalid class typecast"); // JSON, but not an object
    default:
        return nullptr; // a bare word the lenient reader took: not JSON
    }
    return std::unique_ptr<TDON_Object>(static_cast<TDON_Object*>(value.release()));
}

// --- THTTPClientHelper ------------------------------------------------------------------

namespace {

std::string NoResponse(const std::string& URL) {
    return "No response from \"" + kvHttpClient::SplitURL(URL).Host + "\"";
}

std::string BodyText(TkvHttpClient& Client) {
    TMemoryStream body;
    Client.ReceiveMemoryStream(body);
    return std::string(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size()));
}

// A new connection for URL; the client's previous one, if any, is closed.
void Connect(TkvHttpClient& Client, const std::string& URL) {
    if (!Client.Reconnect(URL))
        throw EprmException("Cannot connect to \"" + kvHttpClient::SplitURL(URL).Host + "\"");
}

// Sends Body by POST with the header fields; raises when no answer came.
void Post(TkvHttpClient& Client, const std::string& URL, const TNetHeaders& Headers, std::string_view Body) {
    for (const auto& [name, value] : Headers) prmClasses::CheckHeader(name, value);
    Connect(Client, URL);
    for (const auto& [name, value] : Headers) Client.Request()->PutHeader(name, value);
    if (!Client.Post(Body)) throw EprmException(NoResponse(URL));
}

} // namespace

std::string THTTPClientHelper::GetData(TkvHttpClient& Self, const std::string& AURL) {
    Connect(Self, AURL);
    if (!Self.Get()) throw EprmException(NoResponse(AURL));
    return BodyText(Self);
}

std::string THTTPClientHelper::PostData(TkvHttpClient& Self, const std::string& AURL, const TNetHeaders& AHeaders,
                                        const std::string& AData) {
    Post(Self, AURL, AHeaders, AData);
    const std::string body = BodyText(Self);
    if (Self.Response()->StatusCode() == 200) return body;
    return prmClasses::StatusText(*Self.Response()) + "\r" + body;
}

std::string THTTPClientHelper::PostData(TkvHttpClient& Self, const std::string& AURL, const std::string& AData) {
    return PostData(Self, AURL, TNetHeaders{}, AData);
}

std::string THTTPClientHelper::PostData1(TkvHttpClient& Self, const std::string& AURL, const TStrings& ASource) {
    TprmFormFields fields;
    for (int32_t i = 0; i < ASource.Count(); ++i) fields.emplace_back(ASource.Names(i), ASource.ValueFromIndex(i));
    Post(Self, AURL, {{"Content-Type", "application/x-www-form-urlencoded"}}, prmClasses::FormEncode(fields));
    return BodyText(Self);
}

void THTTPClientHelper::PostData(TkvHttpClient& Self, const std::string& AURL, const std::string& AData,
                                 const TNetHeaders& AHeaders, const THTTPClientPostProc& vProc) {
    Post(Self, AURL, AHeaders, AData);
    TMemoryStream body;
    Self.ReceiveMemoryStream(body);
    body.SetPosition(0);
    vProc(*Self.Response(), body);
}

void THTTPClientHelper::PostData(TkvHttpClient& Self, const std::string& AURL, const std::string& AData,
                                 const THTTPClientPostProc& vProc) {
    PostData(Self, AURL, AData, TNetHeaders{}, vProc);
}
