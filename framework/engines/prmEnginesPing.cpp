// Host ping and the JSON text of parameter bags: routines of the unit prmEngines.

#include "framework/engines/prmEngines.h"

#include <mutex>

#include "framework/engines/prmJson.h"
#include "framework/objects/prmClasses.h"
#include "platform/os/osPing.h"
#include "platform/rtl/rtlUnicode.h"

namespace prmEngines {

namespace {

constexpr int ShortenedLength = 100; // characters kept of a long value

void LogNoEchoSocketOnce() {
    static std::once_flag logged;
    std::call_once(logged, [] {
        prmClasses::LogWriteln("Ping: no ICMP socket may be opened (net.ipv4.ping_group_range excludes this "
                               "process's group and it lacks CAP_NET_RAW); every ping answers false");
    });
}

} // namespace

bool Ping(const std::string& Host, Cardinal TimeoutMS) {
    const osPing::TEchoResult result = osPing::Echo(Host, TimeoutMS);
    if (result.Resolved && result.Socket == osPing::TEchoSocket::None) LogNoEchoSocketOnce();
    return result.Answered;
}

std::string JsonOfMiscParams(const IMiscParams* Params, bool Shorten) {
    if (Params == nullptr) return {};
    const TMiscParamsList values = Params->EnumItems();
    if (values.Count() == 0) return {};
    auto items = rtl::New<TJsonDataItems>();
    for (Integer i = 0; i < values.Count(); ++i) {
        const IParamItem* value = values.Items(i);
        std::string text = value->GetAsString();
        if (Shorten && rtl::Utf16Length(text) > static_cast<size_t>(ShortenedLength))
            text = rtl::Copy(text, 1, ShortenedLength) + " ...";
        items->RegisterItem(value->GetName(), text, 0);
    }
    return items->JSONString();
}

std::shared_ptr<IMiscParams> JsonToMiscParams(const std::string& Text) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    auto items = rtl::New<TJsonDataItems>();
    try {
        items->SetJSONString(Text);
    } catch (const std::exception&) {
        items->Clear(); // unreadable text gives an empty bag, not half of one
    }
    for (Integer i = 0; i < items->Count(); ++i) {
        const TJsonDataItem* item = items->GetItem(i);
        params->GetParam(item->Name())->SetAsString(item->Text());
    }
    return params;
}

} // namespace prmEngines
