#pragma once

// Sessions: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A session is the run-time context of one user's work: its connection
// state, its own copies of the seeds it allows (the capsules), its
// favourites and a bag for whatever a derived session keeps. The database
// session derives from TprmSession and overrides the Do* operations to
// connect, log the user in, decide on each seed and load the user's settings.
//
// The core makes one session at start-up (prmEngines::AppRun) and keeps it in
// Core()->Sessions(); prmEngines::prmSession() answers it. Main thread only.

#include "framework/engines/prmEnginesFavorites.h"
#include "framework/engines/prmEnginesRecent.h"
#include "platform/toolkit/tkGraphics.h"

class TprmSession : public TprmObject {
public:
    // A new GUID, an empty bag, not connected, closed capsules. Make sessions
    // with rtl::New (a TprmSessionClass): the capsules are loaded once the
    // whole object is built, so a derived session's DoAllowSeed and
    // DoLoadCapsules see its own members.
    TprmSession();
    // Disconnects a connected session (as far as this base can: a derived
    // session that must end its connection does so in its own destructor, or
    // is freed through Close or the core's list, which disconnect first).
    ~TprmSession() override;
    std::string ClassName() const override { return "TprmSession"; }

    // The session's copies of the seeds it allows; open while connected.
    TSeedItems* Capsules() const { return FCapsules.get(); }
    const std::string& Guid() const { return FGuid; }
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }
    std::string Caption() const { return GetCaption(); }
    std::string GetCaption() const { return DoGetCaption(); }
    // Made by CreateFavorites on first use.
    TprmFavoriteItems* Favorites() { return GetFavorites(); }
    TprmFavoriteItems* GetFavorites();

    virtual bool Connected() const { return FConnected; }
    // Disconnects first when connected (a refused disconnect ends here,
    // answering true); DoConnect; a connection not given on the command line
    // joins the recent connections; the capsules open; Reload runs also when
    // DoConnect answered false (not when it raised). Timed as "Connect".
    // Answers the connected state.
    [[nodiscard]] bool Connect(const std::shared_ptr<IMiscParams>& vParams);
    // True when not connected afterwards. The capsules' listeners may refuse
    // the close; then DoDisconnect is not called and the session stays connected.
    [[nodiscard]] bool Disconnect();
    [[nodiscard]] bool Login() { return DoLogin(); }
    [[nodiscard]] bool Logout() { return DoLogout(); }
    // Timed as "Reload": empties the caches, LoadCapsules, DoReload, and tells
    // the seed-list listeners the capsules' state.
    void Reload();
    // Runs the first doMain seed of the seed list with "Session" = this
    // session (in the bag's object slot).
    virtual void Run();
    // Disconnects when connected, then frees the session when the core's list
    // holds it (do not touch it afterwards); a session the list does not hold
    // belongs to its holder, who frees it.
    void Close();
    // DoAllowSeed's answer, starting from true.
    bool AllowSeed(TSeedItem* vSeed);
    // The capsules emptied, a copy of every seed of the seed list that
    // AllowSeed lets through, in order; then DoLoadCapsules.
    void LoadCapsules();
    // A new list, the caller's, filled by DoEnumPrivileges.
    std::unique_ptr<TCustomPrivileges> EnumPrivilege();

    // The application's and the user's logos as PNG pictures; nullptr when none.
    TPicture* AppLogo() const { return FAppLogo.get(); }
    TPicture* UserLogo() const { return FUserLogo.get(); }
    // A logo from the Base64 text of a PNG: empty text keeps the logo as it
    // is; text that gives no PNG leaves no logo, without an error.
    void UpdateAppLogo(const std::string& Value) { UpdateLogo(FAppLogo, Value); }
    void UpdateUserLogo(const std::string& Value) { UpdateLogo(FUserLogo, Value); }

protected:
    virtual void DoAllowSeed(TSeedItem* /*vSeed*/, bool& /*vAllow*/) {}
    virtual bool DoConnect(const std::shared_ptr<IMiscParams>& /*vParams*/) { return false; }
    virtual bool DoDisconnect() { return true; }
    virtual void DoEnumPrivileges(TCustomPrivileges* /*vItems*/) {}
    virtual std::string DoGetCaption() const { return {}; }
    virtual void DoLoadCapsules() {}
    virtual void DoReload() {}
    virtual std::unique_ptr<TprmFavoriteItems> CreateFavorites();
    virtual void DoDisconnected() {}
    virtual bool DoLogin() { return false; }
    virtual bool DoLogout() { return false; }
    void DoCreated() override { LoadCapsules(); }

private:
    static void UpdateLogo(std::unique_ptr<TPicture>& Logo, const std::string& Value);

    std::unique_ptr<TPicture> FAppLogo;
    std::unique_ptr<TSeedItems> FCapsules;
    bool FConnected = false;
    std::unique_ptr<TPicture> FUserLogo;
    std::unique_ptr<TprmFavoriteItems> FFavorites;
    std::string FGuid;
    std::shared_ptr<IMiscParams> FParams;
};

// The core's sessions, owning them. A session leaving the list is
// disconnected (the answer not used) before it is freed.
class TprmSessions : public TkvObjectList<TprmSession> {
public:
    TprmSessions() : TkvObjectList<TprmSession>(true) {}
    ~TprmSessions() override;
    std::string ClassName() const override { return "TprmSessions"; }

    using TkvObjectList<TprmSession>::Add;
    // Makes a session of that class and appends it; its position.
    Integer Add(const TprmSessionClass& vClass);
    // The first session of that GUID, letter case ignored; nullptr for "" or none.
    TprmSession* Find(const std::string& vGuid) const;

protected:
    void Notify(TprmSession* Item, TCollectionNotification Action) override;
};

namespace prmEngines {

// The factory of a session class.
template <std::derived_from<TprmSession> T> TprmSessionClass SessionClass() {
    return [] { return std::unique_ptr<TprmSession>(rtl::New<T>()); };
}

// The first session of the core; nullptr when there is none.
TprmSession* prmSession();
// Core()->RunSession(vClass, ""): makes, lists and runs the session; 1.
Integer AppRun(const TprmSessionClass& vClass);

} // namespace prmEngines
