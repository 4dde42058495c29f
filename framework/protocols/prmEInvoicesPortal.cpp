/*
 * Sends requests to the ZATCA e-invoicing gateway and hands the answers back as JSON objects. A
 * request method builds header fields and a compact JSON body, Send puts them on a client inside
 * Execute, and ParseAnswer turns the returned text into an object or null. Platform exceptions
 * caught in Execute and ExecuteEx come back as JSON text with an Exception member, so a non-null
 * answer can still be a failure. The gateway address is shared by the whole process and read anew
 * whenever a portal address is built.
 */
#include "framework/protocols/prmEInvoices.h"

#include "base/net/kvHttpClient.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

// PortalAPI appends its path directly to this text, so it has to end with a slash.
std::string Gateway = "https://gw-fatoora.zatca.gov.sa/";

std::string JsonObjectText(const std::vector<std::pair<std::string, std::string>>& Members) {
    TDON_Object object(nullptr);
    for (const auto& [name, value] : Members) object.Add(name, value);
    return kvDON::JsonSaveString(&object, {sroCompact});
}

std::unique_ptr<TDON_Value> ParseAnswer(const std::string& Text) {
    try {
        std::unique_ptr<TDON_Value> value = kvDON::JsonParseValueString(Text, {});
        // Valid JSON that is not an object, such as [1] or 42, ends in null just like text that
        // fails to parse.
        if (value && value->DONKind() == TDON_Value::dkObject) return value;
    } catch (const Exception&) {
        // not JSON
    }
    return nullptr;
}

} // namespace

namespace prmEInvoices {

void SetZatcaGateway(const std::string& Address) {
    Gateway = Address;
}

std::string ZatcaGateway() {
    return Gateway;
}

std::string PortalAPI(TZatcaPortal Portal) {
    // A value other than 1 or 2 lands on the developer portal, so an unknown portal does not reach
    // the core service. OPTMsg makes the same three-way choice; a new portal value needs a branch
    // in both.
    switch (Portal) {
    case 1:
        return Gateway + "e-invoicing/simulation/";
    case 2:
        return Gateway + "e-invoicing/core/";
    default:
        return Gateway + "e-invoicing/developer-portal/";
    }
}

std::string OPTMsg(TZatcaPortal Portal) {
    return Portal == 1 ? "OTP-Simulation" : Portal == 2 ? "OTP-Core" : "OTP-Sandbox";
}

std::string TemplateName(TZatcaPortal Portal) {
    return Portal == 1 ? "PREZATCA-Code-Signing" : "ZATCA-Code-Signing";
}

} // namespace prmEInvoices

std::string TEInvoiceAPI::ExceptionText(const std::string& Message) {
    // Gives a failure the shape of an answer: {"Exception":"No Response"} parses as an object, so
    // ParseAnswer passes it on instead of returning null.
    return JsonObjectText({{"Exception", Message}});
}

std::string TEInvoiceAPI::Execute(const std::function<void(TkvHttpClient&)>& vProc) const {
    // vProc has to send the request itself, because status and body are read from the same client
    // as soon as it returns. Exceptions of the platform's Exception type end here as text; other
    // types pass through to the caller.
    try {
        auto client = rtl::New<TkvHttpClient>();
        client->SetContext(FContext);
        client->Request()->UserAgent = "curl/7.55.1";
        vProc(*client);
        const Integer status = client->Response()->StatusCode();
        if (status == 0) return ExceptionText("No Response");
        TMemoryStream body;
        client->ReceiveMemoryStream(body);
        std::string text(static_cast<const char*>(body.Memory()), static_cast<size_t>(body.Size()));
        // An error status with a body returns that body, so the gateway's own error JSON reaches
        // the caller. A 400 without text gives the response head, while a 200 or 202 without text
        // gives an empty string.
        if (status != 200 && status != 202 && text.empty()) return ExceptionText(client->Response()->Head());
        return text;
    } catch (const Exception& E) {
        prmClasses::LogWriteln(E.Message());
        return ExceptionText(E.Message());
    }
}

namespace {

// Header fields whose values are credentials: logged by name only.
bool IsCredential(const std::string& Name) {
    // The comparison ignores case, as HTTP does for field names. A new field that carries a secret
    // has to be added here, or LoggedHeaders puts its value in the log.
    return rtl::SameText(Name, "Authorization") || rtl::SameText(Name, "OTP");
}

std::string LoggedHeaders(const TNetHeaders& Headers) {
    std::string lines;
    for (const auto& [name, value] : Headers) {
        if (!lines.empty()) lines += "\n";
        lines += name + "=" + (IsCredential(name) ? std::string() : value);
    }
    return lines;
}

std::string AnswerHeaders(const TwebResponse& Response) {
    std::string lines;
    for (Integer i = 0; i < Response.Header().Count(); ++i) {
        if (!lines.empty()) lines += "\n";
        lines += Response.Header().Items(i)->Name() + "=" + Response.Header().Items(i)->GetAsString();
    }
    return lines;
}

} // namespace

std::string TEInvoiceAPI::ExecuteEx(const TGatherProc& vProc) const {
    // Here vProc just fills in address, data and headers, and PostData does the sending. Unlike in
    // Execute, a 202 takes the error path below, though its body is still returned when there is
    // one.
    try {
        auto client = rtl::New<TkvHttpClient>();
        client->SetContext(FContext);
        client->Request()->UserAgent = "curl/7.55.1";
        std::string url, data;
        TNetHeaders headers;
        vProc(url, data, headers);
        std::string result;
        THTTPClientHelper::PostData(*client, url, data, headers, [&](TwebResponse& Response, TMemoryStream& Body) {
            const std::string body(static_cast<const char*>(Body.Memory()), static_cast<size_t>(Body.Size()));
            if (Response.StatusCode() == 200) {
                for (const std::string& line :
                     {std::string("request"), LoggedHeaders(headers), std::string("data"), data,
                      std::string("respons"), AnswerHeaders(Response)})
                    prmClasses::LogWriteln(line);
                result = body;
                return;
            }
            result = body.empty() ? ExceptionText(prmClasses::StatusText(Response)) : body;
            prmClasses::LogWriteln(result);
        });
        return result;
    } catch (const Exception& E) {
        prmClasses::LogWriteln(E.Message());
        return ExceptionText(E.Message());
    }
}

std::string TZatcaAPI::ZatcaAPI() const {
    return prmEInvoices::PortalAPI(FZatcaPortal);
}

std::string TZatcaAPI::Send(const std::string& Method, const std::string& Path, const THeaders& Headers,
                            const std::string& Body, const std::string& FallbackPath) const {
    return Execute([&](TkvHttpClient& Client) {
        for (const auto& [name, value] : Headers) {
            prmClasses::CheckHeader(name, value);
            Client.Request()->PutHeader(name, value);
        }
        Client.Execute(ZatcaAPI() + Path, Method, Body);
        // A 303 on the first path repeats the same method and body on the fallback path, and
        // Execute then reads the second answer. A caller that gives no fallback gets the 303
        // answer itself.
        if (!FallbackPath.empty() && Client.Response()->StatusCode() == 303) {
            // The request keeps its header fields on the new connection.
            Client.Disconnect();
            Client.Execute(ZatcaAPI() + FallbackPath, Method, Body);
        }
    });
}

std::unique_ptr<TDON_Value> TZatcaAPI::Compliance(const std::string& vCSR, const std::string& vOTP) const {
    return ParseAnswer(Send("POST", "compliance",
                            {{"accept", "application/json"},
                             {"OTP", vOTP},
                             {"Accept-Version", "V2"},
                             {"Content-Type", "application/json"}},
                            JsonObjectText({{"csr", Base64Str(vCSR)}})));
}

std::unique_ptr<TDON_Value> TZatcaAPI::Production(const std::string& vUser, const std::string& vPass,
                                                  const std::string& vID) const {
    return ParseAnswer(Send("POST", "production/csids",
                            {{"accept", "application/json"},
                             {"Authorization", prmClasses::BasicAuthentication(vUser, vPass)},
                             {"Accept-Version", "V2"},
                             {"Content-Type", "application/json"}},
                            JsonObjectText({{"compliance_request_id", vID}})));
}

std::unique_ptr<TDON_Value> TZatcaAPI::ProductionRenews(const std::string& vUser, const std::string& vPass,
                                                        const std::string& vCSR, const std::string& vOTP) const {
    return ParseAnswer(Send("PATCH", "production/csids",
                            {{"accept", "application/json"},
                             {"OTP", vOTP},
                             {"accept-language", "en"},
                             {"Accept-Version", "V2"},
                             {"Authorization", prmClasses::BasicAuthentication(vUser, vPass)},
                             {"Content-Type", "application/json"}},
                            JsonObjectText({{"csr", vCSR}})));
}

std::unique_ptr<TDON_Value> TZatcaAPI::Upload(const std::string& vUser, const std::string& vPass,
                                              const std::string& vUUID, const std::string& vHash,
                                              const std::string& vXML, bool vIsStandard, bool vCheck) const {
    const THeaders headers{{"accept", "application/json"},
                           {"Content-Type", "application/json"},
                           {"accept-language", "en"},
                           {"Clearance-Status", "0"},
                           {"Authorization", prmClasses::BasicAuthentication(vUser, vPass)},
                           {"Accept-Version", "V2"}};
    const std::string body =
        JsonObjectText({{"invoiceHash", vHash}, {"uuid", rtl::LowerCase(vUUID)}, {"invoice", Base64Str(vXML)}});
    // vCheck wins over vIsStandard: a check goes to the compliance path for both kinds of invoice.
    // Otherwise a standard invoice goes to clearance, with reporting as its fallback, and the rest
    // go straight to reporting.
    if (vCheck) return ParseAnswer(Send("POST", "compliance/invoices", headers, body));
    if (vIsStandard)
        return ParseAnswer(Send("POST", "invoices/clearance/single", headers, body, "invoices/reporting/single"));
    return ParseAnswer(Send("POST", "invoices/reporting/single", headers, body));
}

std::string TZatcaAPI::Base64Str(std::string_view Text) {
    return rtl::Base64Encode(Text.data(), Text.size());
}

std::string TZatcaAPI::CorrectText(std::string_view Text) {
    // Joins the lines of a PEM-like text and drops those that start with two dashes. The lines
    // "--BEGIN", "AB", "CD", "--END" give "ABCD". CR, LF and CRLF all count as line breaks.
    std::string result;
    size_t start = 0;
    // When start equals the size, as after a final line break or for empty text, one more pass
    // handles an empty line, and start then moves past the size and ends the loop.
    while (start <= Text.size()) {
        size_t end = Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = Text.size();
        const std::string_view line = Text.substr(start, end - start);
        if (!line.starts_with("--")) result += line;
        if (end < Text.size() && Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return result;
}

std::unique_ptr<TDON_Value> ZatcaApiCompliance(const std::string& CSR, const std::string& OTP, TZatcaPortal Portal,
                                               TContext* Context) {
    TZatcaAPI api(Portal);
    api.SetContext(Context);
    std::unique_ptr<TDON_Value> answer = api.Compliance(CSR, OTP);
    // Null means the text was not a JSON object. A failed exchange arrives as an object with an
    // Exception member and is sorted out by the disposition test below.
    if (!answer) {
        prmClasses::LogWriteln(std::string("nil response"));
        return nullptr;
    }
    const TDON_Value* disposition = answer->FindItem("dispositionMessage");
    // The match is exact, so a non-null result of this function is an issued one; other answers
    // are logged whole and dropped.
    if (!disposition || disposition->ToString() != "ISSUED") {
        prmClasses::LogWriteln(kvDON::JsonSaveString(answer.get(), {}));
        return nullptr;
    }
    return answer;
}

std::unique_ptr<TDON_Value> ZatcaApiProduction(const std::string& User, const std::string& Password,
                                               const std::string& /*CSR*/, const std::string& ID,
                                               const std::string& /*OTP*/, TZatcaPortal Portal, TContext* Context) {
    TZatcaAPI api(Portal);
    api.SetContext(Context);
    // The answer is returned without a look at its content, so the caller has to tell a result
    // from an error object.
    return api.Production(User, Password, ID);
}
