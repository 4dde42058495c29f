// The store's client of the maker's world web API: the states of a country
// and the names of state codes. A request is a JSON POST whose body carries
// the firm's access key, so the body is never written to the log.
#include "modules/store/stfAgent.h"
#include "modules/store/stfClassesLists.h"

#include "framework/objects/prmClasses.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlUnicode.h"

#include <memory>
#include <string>

namespace {

constexpr const char* kDefaultScheme = "http";
constexpr const char* kDefaultPort = "82";
constexpr const char* kDefaultPath = "/world";

// The answer's error (when refused) and its notice, to the log.
void LogAnswer(TRespondResult& vAnswer) {
    if (vAnswer.GetData() != nullptr && !vAnswer.IsOk())
        prmClasses::LogErr("world web API: " + vAnswer.ErrMessage());
    const std::string notice = vAnswer.NoticeMessage();
    if (!notice.empty()) prmClasses::LogWriteln("world web API: " + notice);
}

} // namespace

namespace stfClasses {

std::string WorldAPIAddress(const std::string& vSetting) {
    std::string rest = rtl::Trim(vSetting);
    if (rest.empty()) return {};
    std::string scheme = kDefaultScheme;
    if (const size_t mark = rest.find("://"); mark != std::string::npos) {
        scheme = rest.substr(0, mark);
        rest = rest.substr(mark + 3);
    }
    std::string path = kDefaultPath;
    if (const size_t slash = rest.find('/'); slash != std::string::npos) {
        if (slash + 1 < rest.size()) path = rest.substr(slash);
        rest = rest.substr(0, slash);
    }
    // The host's own colon ends an IPv6 literal's brackets; a port follows the last colon.
    const size_t colon = rest.rfind(':');
    const bool hasPort = colon != std::string::npos && rest.find(']', colon) == std::string::npos;
    if (rest.empty() || (hasPort && colon == 0)) return {};
    return scheme + "://" + rest + (hasPort ? "" : std::string(":") + kDefaultPort) + path;
}

} // namespace stfClasses

std::unique_ptr<TJSONObject> TstfAgent::WebWorldAPIRequest(const std::string& vCommand, const std::string& vMethod,
                                                           const std::vector<std::string>& vKeys,
                                                           const std::vector<std::string>& vValues) const {
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    auto request = std::make_unique<TJSONObject>(nullptr);
    request->AddPair("accesskey", settings->WorldAPIKey());
    request->AddPair("command", vCommand);
    request->AddPair("method", vMethod);
    TJSONObject* params = request->AddObject("params");
    for (size_t i = 0; i < vKeys.size() && i < vValues.size(); ++i)
        params->AddPair(vKeys[i], vValues[i]);
    return request;
}

std::unique_ptr<TJSONObject> TstfAgent::WebStatesRequest(const std::string& vCountry) const {
    return WebWorldAPIRequest("List", "States", {"CntCode"}, {vCountry});
}

TRespondResult TstfAgent::PostWorldAPI(const TJSONObject& vRequest) const {
    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    TprmRestRequest request = TprmRestRequest::Create(stfClasses::WorldAPIAddress(settings->WorldAPIURL()));
    if (request.URL.empty()) {
        prmClasses::LogErr(std::string("world web API: no address is set (WebSettings' WorldAPIURL)"));
        return {};
    }
    request.Data = &vRequest;
    // The REST client posts once more on a connection the peer dropped.
    TRespondResult answer = RESTRespond(request);
    LogAnswer(answer);
    return answer;
}

std::string TstfAgent::WebStateNames(const std::string& vCountry, const std::string& vCodes) const {
    if (vCodes.empty()) return vCodes;
    const std::unique_ptr<TJSONObject> request =
        WebWorldAPIRequest("List", "StaNames", {"CntCode", "StaCodes"}, {vCountry, vCodes});
    TRespondResult answer = PostWorldAPI(*request);
    if (!answer.IsOk() || answer.Count() == 0) return vCodes;
    const auto* names = dynamic_cast<const TJSONObject*>(answer.GetItems(0));
    if (names == nullptr) return vCodes;
    return TJSONValueHelper::GetAsString(names, "StaNames");
}

void TstfStates::Load(const std::string& vCountry) {
    Clear();
    TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr) return;
    const std::unique_ptr<TJSONObject> request = agent->WebStatesRequest(vCountry);
    if (request == nullptr) return;
    TRespondResult answer = agent->PostWorldAPI(*request);
    if (!answer.IsOk()) return;
    for (Integer i = 0; i < answer.Count(); ++i) {
        // An element that is no object is no state.
        const auto* state = dynamic_cast<const TJSONObject*>(answer.GetItems(i));
        if (state == nullptr) continue;
        auto item = std::make_unique<TstfStateItem>();
        item->Country = TJSONValueHelper::GetAsString(state, "StaCountry");
        item->Code = TJSONValueHelper::GetAsString(state, "StaCode");
        item->Name = TJSONValueHelper::GetAsString(state, "StaName");
        Add(std::move(item));
    }
}
