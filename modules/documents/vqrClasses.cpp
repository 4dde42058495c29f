// The documents library's classes: the client's log-in seed and the list of
// what the library registers.

#include "modules/documents/vqrClasses.h"

#include "core/users/vqUserPass.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesParams.h"

namespace {

TSeedItems* SeedListOf(IMiscParams* vParams) {
    const IParamItem* item = vParams ? vParams->ItemOfName("Seeds") : nullptr;
    return item ? dynamic_cast<TSeedItems*>(item->GetAsObject()) : nullptr;
}

// The session in the bag's "Session", else the application's.
TprmSession* SessionOf(const IMiscParams& vParams) {
    const IParamItem* item = vParams.ItemOfName("Session");
    if (auto* session = item ? dynamic_cast<TprmSession*>(item->GetAsObject()) : nullptr) return session;
    if (TprmSession* session = prmEngines::prmSession()) return session;
    throw EprmException("Cannot log in: there is no session to connect");
}

// The connection of recent entry "Recent" (0 when missing or empty) into
// vParams; an index out of range leaves it as it is.
void FillFromRecent(IMiscParams& vParams, const TprmRecentItems& vRecents) {
    const Integer index = vParams.IsEmpty("Recent") ? 0 : vParams.GetParam("Recent")->GetAsInteger();
    if (index < 0 || index >= vRecents.Count()) return;
    const TprmRecentItem& recent = *vRecents.Items(index);
    const std::pair<const char*, const std::string*> texts[] = {
        {"DBHost", &recent.Host()},     {"DBPort", &recent.Port()}, {"DBUserName", &recent.User()},
        {"DBPassword", &recent.Pass()}, {"DBName", &recent.Data()}, {"UserName", &recent.LoginUser()}};
    for (const auto& [name, value] : texts)
        vParams.AddValue(name, TValue::From(*value));
    vParams.AddValue("IgnoreVersion", TValue::From(recent.IgnoreVersion()));
}

} // namespace

TvqrConnectSeed::TvqrConnectSeed(std::string vName) : TSeedItem(std::move(vName)) {}

void TvqrConnectSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& /*vHandled*/) {
    TprmRecentItems* recents = prmEngines::RecentItems();
    if (recents->Count() == 0) {
        if (TSeedItems* seeds = SeedListOf(vParams.get())) (void)seeds->Execute(vqrClasses::ManageConnectionsSeedName);
        return;
    }
    // The seed's own bag: the caller's stays as it was.
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->Merge(vParams);
    if (params->IsEmpty("DBHost")) FillFromRecent(*params, *recents);
    TprmSession* session = SessionOf(*params);

    std::string user;
    std::string password;
    while (vqUserPass::SelectUserPass(user, password, params)) {
        const bool ignoreVersion = params->GetParam("IgnoreVersion")->GetAsBoolean() ||
                                   prmEngines::OptionManager()->GetOption("IgnoreVersion")->AsBoolean();
        params->AddValue("IgnoreVersion", TValue::From(ignoreVersion));
        params->AddValue("UserName", TValue::From(user));
        params->AddValue("Password", TValue::From(password));
        // Before the attempt, so that a failed one is remembered too.
        prmEngines::OptionManager()->GetOption("LastUser")->SetValue(user);
        try {
            (void)session->Connect(params);
            return;
        } catch (const EAbort&) {
            // An action ended silently: nothing to show, ask again.
        } catch (const std::exception& error) {
            prmEngines::MsgError(error.what());
        }
    }
}

// ---- what the library registers --------------------------------------------------------

namespace {

// The log-in seed in the process-wide list and as the recent list's
// ConnectSeed; both taken back when the library is unloaded.
struct TDocvaultRegistrar {
    TDocvaultRegistrar() {
        TSeedItem::Create<TvqrConnectSeed>(prmEngines::SeedList(), vqrClasses::ConnectSeedName);
        prmEngines::RecentItems()->SetConnectSeed(vqrClasses::ConnectSeedName);
    }
    ~TDocvaultRegistrar() {
        TSeedListItems* seeds = prmEngines::SeedList();
        for (Int64 i = seeds->Count() - 1; i >= 0; --i)
            if (dynamic_cast<TvqrConnectSeed*>(seeds->Items(i)) != nullptr) seeds->Delete(i);
        if (prmEngines::RecentItems()->ConnectSeed() == vqrClasses::ConnectSeedName)
            prmEngines::RecentItems()->SetConnectSeed({});
    }
} registrar;

} // namespace
