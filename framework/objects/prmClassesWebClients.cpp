/*
 * Builds WhatsApp template messages from name=value text and posts them, and fetches an access
 * token that then authorises an invoice listing. A send runs from the message text through
 * BodyFields to a list of form pairs, which GetJson of the base class posts, and whatever comes
 * back ends as a JSON object, either the service's or an error object. The invoice path runs from
 * GetAccess to a bearer header on a second request. The host address must pass CheckSecureURL
 * before a header with credentials is built. GetResponse posts when it is given form fields and
 * otherwise sends a GET, so the field list also picks the method.
 */
#include "framework/objects/prmClasses.h"

#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlUnicode.h"

#include <string_view>

namespace prmClasses {

void CheckSecureURL(std::string_view URL) {
    // An address shorter than eight characters just yields a shorter piece, so an empty host fails
    // the comparison and raises too.
    if (!rtl::SameText(URL.substr(0, 8), "https://")) throw EprmException("Credentials are sent over HTTPS only");
}

} // namespace prmClasses

namespace {

// The name=value lines of a message text; lines without a name or a value are left out.
std::vector<TNameValuePair> MessageLines(const std::string& vMsg) {
    std::vector<TNameValuePair> lines;
    size_t start = 0;
    // The bound includes the end of the text, where one last empty line is read before start
    // passes the size. CR and LF each end a line, so a CR LF pair gives an extra empty line, which
    // is dropped for having no "=".
    while (start <= vMsg.size()) {
        size_t end = vMsg.find_first_of("\r\n", start);
        if (end == std::string::npos) end = vMsg.size();
        const std::string_view line(vMsg.data() + start, end - start);
        const size_t equal = line.find('=');
        // Only the first "=" splits: "1=a=b" gives the name "1" and the value "a=b", while "=a"
        // and "1=" are dropped.
        if (equal != std::string_view::npos && equal > 0 && equal + 1 < line.size())
            lines.emplace_back(std::string(line.substr(0, equal)), std::string(line.substr(equal + 1)));
        start = end + 1;
    }
    return lines;
}

// The first of duplicate names wins. MessageLines keeps no empty values, so an empty result for
// its lines means the name is missing.
std::string LineValue(const std::vector<TNameValuePair>& Lines, std::string_view Name) {
    for (const auto& line : Lines)
        if (line.first == Name) return line.second;
    return "";
}

// The path of an address without its leading "/": "media/a.jpg" of "https://h/media/a.jpg".
std::string MediaPath(const std::string& vMedia) {
    size_t path = 0;
    const size_t scheme = vMedia.find("://");
    if (scheme != std::string::npos) {
        // The search starts behind "://", so the slash found is the one that ends the host. An
        // address with a host but no path gives an empty text; one without a scheme is taken as a
        // path from its start.
        path = vMedia.find('/', scheme + 3);
        if (path == std::string::npos) return "";
    }
    std::string result = vMedia.substr(path);
    const size_t query = result.find_first_of("?#");
    if (query != std::string::npos) result.erase(query);
    while (!result.empty() && result.front() == '/') result.erase(0, 1);
    return result;
}

std::string JoinedArguments(const std::string& vFrom, const std::string& vTo, const std::string& vMsg,
                            const std::string& vMedia) {
    return vFrom + "\r" + vTo + "\r" + vMsg + "\r" + vMedia;
}

} // namespace

TprmFormFields TprmTwilioWhatsapp::BodyFields(const std::string& vFrom, const std::string& vTo,
                                              const std::string& vMsg, const std::string& vMedia) {
    const std::vector<TNameValuePair> lines = MessageLines(vMsg);
    const std::string sid = LineValue(lines, "sid");
    if (sid.empty()) return {};
    TDON_Object variables(nullptr);
    Integer number = 1;
    for (;; ++number) {
        const std::string value = LineValue(lines, std::to_string(number));
        if (value.empty()) break;
        variables.Add(std::to_string(number), value);
    }
    if (!vMedia.empty()) variables.Add(std::to_string(number), MediaPath(vMedia));
    return {{"ContentSid", sid},
            {"From", vFrom},
            {"To", "whatsapp:" + vTo},
            {"ContentVariables", pmpClasses::JsonText(&variables)}};
}

std::string TprmTwilioWhatsapp::BuildBody(const std::string& vFrom, const std::string& vTo, const std::string& vMsg,
                                          const std::string& vMedia) {
    std::string body;
    for (const auto& [name, value] : BodyFields(vFrom, vTo, vMsg, vMedia)) {
        if (!body.empty()) body += '\r';
        body += name + "=" + value;
    }
    if (!body.empty()) prmClasses::LogWriteln(body);
    return body;
}

std::string TprmTwilioWhatsapp::MessagesURL() const {
    prmClasses::CheckSecureURL(FHost);
    // The user name is encoded because it forms one path segment: a "/" or "?" in it would
    // otherwise change the address.
    return FHost + "/2010-04-01/Accounts/" + kvUtils::URLEncodeComponent(UserName()) + "/Messages.json";
}

std::unique_ptr<TDON_Object> TprmTwilioWhatsapp::SendSMS(const std::string& vFrom, const std::string& vTo,
                                                         const std::string& vMsg, const std::string& vMedia) {
    // The body is sent as pairs, so a value holding a line break stays one field.
    const TprmFormFields fields = BodyFields(vFrom, vTo, vMsg, vMedia);
    // BuildBody serves here for its log entry and as the test for a missing "sid"; its text is not
    // what is posted.
    if (BuildBody(vFrom, vTo, vMsg, vMedia).empty())
        return TJSONObjectHelper::FormatErr("error.EmptyBody", JoinedArguments(vFrom, vTo, vMsg, vMedia));
    TprmWebHeaders headers;
    // Must precede BasicAuth, so that a host of another scheme raises before the credentials are
    // put in a header.
    const std::string url = MessagesURL();
    headers.AddHeader("Authorization", BasicAuth());
    std::unique_ptr<TDON_Object> answer;
    try {
        answer = GetJson(url, headers, fields);
    } catch (const EInvalidCast&) {
        answer.reset(); // JSON, but no object
    }
    // Covers an empty body, a body that is not JSON and the reset above. Transport failures are
    // not caught and reach the caller.
    if (!answer) return TJSONObjectHelper::FormatErr("error.respond", JoinedArguments(vFrom, vTo, vMsg, vMedia));
    prmClasses::LogWriteln(pmpClasses::JsonText(answer.get()));
    return answer;
}

std::string TprmTwilioWhatsapp::SendSMSStr(const std::string& vFrom, const std::string& vTo, const std::string& vMsg,
                                           const std::string& vMedia) {
    // The temporary answer lives until the end of this statement, long enough for JsonText to read
    // it.
    const std::string text = pmpClasses::JsonText(SendSMS(vFrom, vTo, vMsg, vMedia).get());
    pmpUtils::LogAppMsg(text);
    return text;
}

std::unique_ptr<TDON_Object> TprmTwilioWhatsapp::EnumMessages(const std::string& /*vSender*/) {
    TprmWebHeaders headers;
    const std::string url = MessagesURL();
    headers.AddHeader("Authorization", BasicAuth());
    try {
        // Without form fields this is a GET on the same address that SendSMS posts to.
        return GetJson(url, headers);
    } catch (const EInvalidCast&) {
        return nullptr;
    }
}

std::string TprmWebPayPal::GetAccess() {
    std::string token;
    // The token starts empty, so a DoGetAccess that leaves it alone reports that there is none.
    DoGetAccess(token);
    return token;
}

std::string TprmWebPayPal::ListInvoices() {
    std::string result;
    DoListInvoices(result);
    return result;
}

void TprmWebPayPal::DoGetAccess(std::string& vToken) {
    prmClasses::CheckSecureURL(FHost);
    TprmWebHeaders headers;
    headers.AddHeader("Content-Type", "application/x-www-form-urlencoded");
    headers.AddHeader("Accept", "application/json");
    headers.AddHeader("Accept-Language", "en_US");
    headers.AddHeader("Authorization", BasicAuth());
    // The answer holds the token: it is read, never logged.
    const std::string answer = GetResponse(FHost + "/v1/oauth2/token", headers, {{"grant_type", "client_credentials"}});
    const auto json = TJSONObjectHelper::ParseJSONObject(answer, false, false);
    if (json) vToken = TJSONValueHelper::GetAsString(json.get(), "access_token");
}

void TprmWebPayPal::DoListInvoices(std::string& /*vResult*/) {
    // Each listing asks for a new token. This call also performs the scheme check on the host, so
    // it has to come before the bearer header is built.
    const std::string token = GetAccess();
    if (token.empty()) return;
    TprmWebHeaders headers;
    headers.AddHeader("Content-Type", "application/json");
    headers.AddHeader("Authorization", "Bearer  " + token);
    const std::string url = FHost + "/v1/invoicing/invoices?page=1&page_size=4&total_count_required=true";
    const std::string answer = GetResponse(url, headers, {});
    prmClasses::LogWriteln(url);
    const auto json = TJSONObjectHelper::ParseJSONObject(answer, false, false);
    // An answer that does not parse is logged as received, which keeps a plain text error
    // readable.
    prmClasses::LogWriteln(json ? pmpClasses::JsonText(json.get()) : answer);
}
