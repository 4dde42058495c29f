#pragma once

// Web API clients and HTTP headers: part of the unit prmClasses; include
// "framework/objects/prmClasses.h".
//
// TprmWebAPI sends one GET or form POST through the HTTP client (certificates
// checked against the system's trust store unless a caller gives its own TLS
// context) and answers the body as text or as a parsed JSON object. Header
// names and values holding CR or LF are refused, so no outside value can add a
// header line; form fields are name/value pairs encoded whole, so no value can
// add a field.

#include "framework/objects/prmClassesRoot.h"

#include "base/commons/kvDON.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TContext;
class TkvHttpClient;
class TMemoryStream;
class TStrings;
class TwebResponse;

// The HTTP client's name/value pair and header array.
using TNameValuePair = std::pair<std::string, std::string>;
using TNetHeaders = std::vector<TNameValuePair>;
// Form fields of a POST, in order.
using TprmFormFields = std::vector<TNameValuePair>;

// A fixed array of 256 header pairs; a 257th AddHeader raises EprmException
// "Too many headers", and a name or value holding CR or LF raises
// "Invalid header".
struct TprmWebHeaders {
    static constexpr Integer Capacity = 256;
    std::array<TNameValuePair, Capacity> Headers;
    Integer Count = 0;

    static TprmWebHeaders Create() { return {}; }
    void Clear() { Count = 0; }
    void AddHeader(const std::string& AName, const std::string& AValue);
    TNetHeaders NetHeaders() const;
};

// Headers keyed by name, ignoring letter case.
struct THttpHeaders {
    TNetHeaders FItems;

    Integer IndexOf(std::string_view Name) const;
    std::string GetData(std::string_view Name) const;
    void SetData(const std::string& Name, const std::string& Value);
};

namespace prmClasses {

// "Basic " and the Base64 of the UTF-8 bytes of user name, ":" and password.
std::string BasicAuthentication(std::string_view UserName, std::string_view Password);

// The header array operations (TNetHeadersHelper).
Integer IndexOf(const TNetHeaders& Headers, std::string_view Name);
std::string GetData(const TNetHeaders& Headers, std::string_view Name);
void SetData(TNetHeaders& Headers, const std::string& Name, const std::string& Value);
// name=value and a carriage return for each pair.
std::string ToString(const TNetHeaders& Headers);
// Raises EprmException "Invalid header" for a name or value holding CR or LF,
// or an empty name.
void CheckHeader(std::string_view Name, std::string_view Value);
// The fields as application/x-www-form-urlencoded text.
std::string FormEncode(const TprmFormFields& Fields);
// The reason phrase of a received status line, all its words ("Bad Request").
std::string StatusText(const TwebResponse& Response);

} // namespace prmClasses

// Called with the response and its body, positioned at 0.
using THTTPClientPostProc = std::function<void(TwebResponse& vRespons, TMemoryStream& vResponsStream)>;

// Plain exchanges on an HTTP client (GET and POST returning text). Header
// fields go through prmClasses::CheckHeader; a request that gets no answer
// raises EprmException "No response from "<host>"", and transport failures
// raise the client's exceptions.
struct THTTPClientHelper {
    // GET: the body whatever the status.
    static std::string GetData(TkvHttpClient& Self, const std::string& AURL);
    // POST of AData with the header fields: the body for status 200; for
    // another status the status text, a carriage return and the body.
    static std::string PostData(TkvHttpClient& Self, const std::string& AURL, const TNetHeaders& AHeaders,
                                const std::string& AData);
    static std::string PostData(TkvHttpClient& Self, const std::string& AURL, const std::string& AData);
    // POST of the lines (name=value) as form fields: the body.
    static std::string PostData1(TkvHttpClient& Self, const std::string& AURL, const TStrings& ASource);
    // POST of AData with the header fields; vProc gets the response and its body.
    static void PostData(TkvHttpClient& Self, const std::string& AURL, const std::string& AData,
                         const TNetHeaders& AHeaders, const THTTPClientPostProc& vProc);
    static void PostData(TkvHttpClient& Self, const std::string& AURL, const std::string& AData,
                         const THTTPClientPostProc& vProc);
};

class TprmWebAPI : public TObject {
public:
    std::string ClassName() const override { return "TprmWebAPI"; }

    const std::string& UserName() const { return FUserName; }
    void SetUserName(const std::string& Value) { FUserName = Value; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }
    // The TLS context of the requests (not owned); none: the client's own,
    // which checks the peer against the system's trust store.
    void SetContext(TContext* Value) { FContext = Value; }

    std::string BasicAuth() const { return prmClasses::BasicAuthentication(FUserName, FPassword); }

    // One exchange: a form POST of Data when it has fields, else a GET. The
    // body whatever the status; transport failures raise.
    std::string GetResponse(const std::string& URI, const TprmWebHeaders& Headers, const TprmFormFields& Data);
    // The body parsed when it is a JSON object; nothing for an empty or
    // non-JSON body; EInvalidCast for JSON that is not an object.
    std::unique_ptr<TDON_Object> GetJson(const std::string& URI, const TprmWebHeaders& Headers,
                                         const TprmFormFields& Data);
    std::unique_ptr<TDON_Object> GetJson(const std::string& URI, const TprmWebHeaders& Headers) {
        return GetJson(URI, Headers, {});
    }
    std::unique_ptr<TDON_Object> GetJson(const std::string& URI) { return GetJson(URI, TprmWebHeaders{}, {}); }
    void ClearHeaders() {}

protected:
    // Called with every non-empty body.
    virtual void DoGetResponse(std::string& /*Response*/) {}

private:
    std::string FUserName;
    std::string FPassword;
    TContext* FContext = nullptr; // not owned
};
