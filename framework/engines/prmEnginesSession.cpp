#include "framework/engines/prmEngines.h"

#include "framework/objects/prmUtils.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

// Whether the core (when there is one) lists the session.
bool IsListed(const TprmSession* Session) {
    const auto* core = static_cast<TFrameheart*>(prmEngines::PeekRegistry(TEngineRegistry::Core));
    return core != nullptr && core->Sessions() != nullptr && core->Sessions()->IndexOf(Session) >= 0;
}

// Frees a session that never joined the core's list, disconnected first.
void FreeSession(std::unique_ptr<TprmSession> Session) {
    if (Session && Session->Connected()) {
        try {
            (void)Session->Disconnect();
        } catch (...) {
            // Already on a failure's path: that failure is the one reported.
        }
    }
}

} // namespace

// --- TprmSession -------------------------------------------------------------------------------

TprmSession::TprmSession()
    : FCapsules(std::make_unique<TSeedItems>()), FGuid(prmUtils::prmCreateUUIDText()),
      FParams(prmClasses::MakeParams()) {}

TprmSession::~TprmSession() {
    if (FConnected) {
        try {
            (void)Disconnect();
        } catch (...) {
        }
    }
    // Never still listed when the list freed it; a listed one is let go, not freed twice.
    if (IsListed(this)) (void)prmEngines::Core()->Sessions()->Extract(this).release();
}

TprmFavoriteItems* TprmSession::GetFavorites() {
    if (!FFavorites) FFavorites = CreateFavorites();
    return FFavorites.get();
}

std::unique_ptr<TprmFavoriteItems> TprmSession::CreateFavorites() {
    return rtl::New<TprmFavoriteItems>(this);
}

bool TprmSession::Connect(const std::shared_ptr<IMiscParams>& vParams) {
    if (Connected() && !Disconnect()) return Connected();
    prmClasses::LogTick("Connect", [&] {
        {
            const rtl::TScopeFail unconnected([this]() noexcept { FConnected = false; });
            FConnected = DoConnect(vParams);
        }
        if (FConnected && vParams && !prmEngines::IsCMDConnection()) prmEngines::RecentItems()->Recent(vParams);
        if (FConnected) FCapsules->Open();
        Reload();
    });
    return FConnected;
}

bool TprmSession::Disconnect() {
    if (!Connected()) return true;
    FConnected = false;
    if (FCapsules->Close() && DoDisconnect()) {
        DoDisconnected();
        return true;
    }
    FConnected = true;
    return false;
}

void TprmSession::Reload() {
    prmClasses::LogTick("Reload", [this] {
        prmEngines::prmCaches()->Clear();
        LoadCapsules();
        DoReload();
        FCapsules->Reload();
    });
}

void TprmSession::Run() {
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(this);
    prmEngines::SeedList()->ExecuteMainSeed(params);
}

void TprmSession::Close() {
    if (Connected()) (void)Disconnect();
    if (IsListed(this)) prmEngines::Core()->Sessions()->Remove(this);
}

bool TprmSession::AllowSeed(TSeedItem* vSeed) {
    bool allow = true;
    DoAllowSeed(vSeed, allow);
    return allow;
}

void TprmSession::LoadCapsules() {
    FCapsules->Clear();
    for (TSeedItem* seed : *prmEngines::SeedList())
        if (AllowSeed(seed)) seed->CreateNew(FCapsules.get());
    DoLoadCapsules();
}

void TprmSession::UpdateLogo(std::unique_ptr<TPicture>& Logo, const std::string& Value) {
    if (Value.empty()) return;
    Logo = std::make_unique<TPicture>();
    try {
        Logo->LoadFromBytes(prmClasses::prmBase64Decode(Value), "PNG");
    } catch (const Exception&) {
        // A logo that does not read is no logo; the session goes on without one.
        Logo.reset();
    }
}

std::unique_ptr<TCustomPrivileges> TprmSession::EnumPrivilege() {
    auto list = std::make_unique<TCustomPrivileges>();
    DoEnumPrivileges(list.get());
    return list;
}

// --- TprmSessions ------------------------------------------------------------------------------

TprmSessions::~TprmSessions() {
    Clear();
}

Integer TprmSessions::Add(const TprmSessionClass& vClass) {
    return Add(vClass());
}

TprmSession* TprmSessions::Find(const std::string& vGuid) const {
    if (vGuid.empty()) return nullptr;
    for (TprmSession* session : *this)
        if (rtl::SameText(session->Guid(), vGuid)) return session;
    return nullptr;
}

void TprmSessions::Notify(TprmSession* Item, TCollectionNotification Action) {
    if (Action == cnRemoved && Item->Connected()) {
        try {
            (void)Item->Disconnect();
        } catch (...) {
            // The session is freed all the same.
        }
    }
    TkvObjectList<TprmSession>::Notify(Item, Action);
}

// --- the core's sessions -----------------------------------------------------------------------

Integer TFrameheart::RunSession(const TprmSessionClass& vClass, const std::string& /*vOptionsSeed*/) {
    std::unique_ptr<TprmSession> made = vClass();
    TprmSession* session = made.get();
    FSessions->Add(std::move(made));
    try {
        session->Run();
    } catch (...) {
        FSessions->Remove(session);
        throw;
    }
    return 1;
}

TprmSession* TFrameheart::CreateSession(const std::shared_ptr<IMiscParams>& vParams) {
    if (!FSessionClass) return nullptr;
    std::unique_ptr<TprmSession> session = FSessionClass();
    try {
        if (!session->Login() || !session->Connect(vParams)) {
            FreeSession(std::move(session));
            return nullptr;
        }
    } catch (...) {
        FreeSession(std::move(session));
        throw;
    }
    TprmSession* made = session.get();
    FSessions->Add(std::move(session));
    return made;
}

TprmSession* TFrameheart::CreateSession(const std::string& vDB, const std::string& vUser, const std::string& vPass,
                                        const std::string& vHost) {
    return CreateSession(
        prmClasses::MakeParams({"Host", "DB", "User", "Pass"},
                               {TValue::From(vHost), TValue::From(vDB), TValue::From(vUser), TValue::From(vPass)}));
}

// --- the unit's routines -----------------------------------------------------------------------

namespace prmEngines {

TprmSession* prmSession() {
    return Core()->Sessions()->First();
}

Integer AppRun(const TprmSessionClass& vClass) {
    return Core()->RunSession(vClass, "");
}

} // namespace prmEngines
