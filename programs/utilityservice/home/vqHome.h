#pragma once

// The "home" web module (empty alias) and the page frame that every page of
// the utility service is built in.
//
// A page of any module derives from one of the frame's schemas and builds
// its content in DoComposePage, its side bar in BuildSideBar:
//
//   class TMyPage : public TSessionSchema {                // signed-in users
//       KVW_SCHEMA_CLASS(TMyPage, "TMyPage", TSessionSchema)
//   public:
//       using TSessionSchema::TSessionSchema;
//   protected:
//       void DoComposePage(TkvwContext& Ctx) override;    // into Main()
//       void BuildSideBar(TkvwContext& Ctx) override;     // into SideBar()
//   };
//   Web().RegisterSchema<TMyPage>("mine", true);           // in InitItems
//
// The frame (TCustomSchema) writes the brand, one navigation entry for each
// web module of the server that has a default page (caption T("nav." +
// module name, alias), link "/" alias "/" default page), the theme button,
// the language drop-down and the user menu, whose entries always point at
// the home module's pages. A page whose access check fails shows the sign-in
// prompt instead of its content, linking to the home module's "auth" with
// the page's address to come back to.
//
// Safety. A request's caller comes from the session cookie, a bearer token
// or an X-API-Key header, never from the query, and no token is ever put
// into a cookie but by signing in. A request that changes something (any
// method but GET, HEAD and OPTIONS) and is signed in by the cookie must
// come from a page of this site: its Origin names this host (or, without
// Origin, it carries the page script's X-Form-Submit header or a same-origin
// Sec-Fetch-Site); anything else is refused ("403") before any handler runs,
// so no other site can act with a visitor's cookie.

#include "programs/utilityservice/vqCore.h"

#include "base/web/kvWebElements.h"

#include <string>
#include <string_view>

// --- the frame ----------------------------------------------------------------------------------

class TCustomSchema : public THTMLSchema {
    KVW_SCHEMA_CLASS(TCustomSchema, "TCustomSchema", THTMLSchema)
public:
    using THTMLSchema::THTMLSchema;
    // Serves the files of the public folder below the page.
    void Created() override;
    // Echoes the trimmed text with " OK!" to the schema's live connections.
    void AttachedMessage(const std::string& S) override;

    // The access check of the page; the frame alone answers false.
    virtual bool HasAccess(TkvwContext& Ctx);
    // Runs the access check; when it fails answers 401 {"type": "error",
    // "state": "401", "message": "unauthorized"} and returns false.
    bool CheckAccess(TkvwContext& Ctx);

    // The caller as DoAccept found him (empty in a page of no session).
    const TSessionData& User() const { return FUser; }

    TkvwElement* Main() const { return Document()->Body()->Main(); }
    TkvwElement* SideBar() const { return Document()->Body()->SideBar(); }

protected:
    // Public path: the web's public path + "web/".
    void DoPrepare() override;
    // The frame, then the page (BuildSideBar, DoComposePage) or the sign-in
    // prompt.
    void DoCompose(TkvwContext& Ctx) override;
    // The page's actions (THTML::TAction, by route): built for every
    // caller, whatever the access check says, so each handler checks its
    // caller itself and answers "401" JSON rather than "not found".
    virtual void BuildActions(TkvwContext& /*Ctx*/) {}
    // The page's own content, into Main(), when the access check passes.
    virtual void DoComposePage(TkvwContext& /*Ctx*/) {}
    // The user name the menu shows to a signed-in caller.
    virtual std::string MenuUserName() const { return "Username"; }

    TSessionData FUser;

private:
    void BuildNavigation(TkvwContext& Ctx);
    void BuildTools(TkvwContext& Ctx);
};

// A page for signed-in callers: DoAccept finds the caller of the request.
class TSessionSchema : public TCustomSchema {
    KVW_SCHEMA_CLASS(TSessionSchema, "TSessionSchema", TCustomSchema)
public:
    using TCustomSchema::TCustomSchema;
    // A caller was found (and, with AdminOnly, is an administrator; with
    // !AllowAPIKeys, signed in himself rather than through a key).
    bool HasAccess(TkvwContext& Ctx) override;

protected:
    // The page is for administrators only.
    virtual bool AdminOnly() const { return false; }
    // API keys count as their owner here.
    virtual bool AllowAPIKeys() const { return true; }
    // Finds the caller; refuses a cross-site change signed in by the cookie.
    void DoAccept(TkvwContext& Ctx, bool& Accept) override;
    std::string MenuUserName() const override { return FUser.UserName; }

    // The token that found the caller (empty without one).
    std::string FToken;
};

// The home module's pages with its administration side bar.
class THomeLayoutSchema : public TSessionSchema {
    KVW_SCHEMA_CLASS(THomeLayoutSchema, "THomeLayoutSchema", TSessionSchema)
public:
    using TSessionSchema::TSessionSchema;
    void BuildSideBar(TkvwContext& Ctx) override;
};

class TAdminPageSchema : public THomeLayoutSchema {
    KVW_SCHEMA_CLASS(TAdminPageSchema, "TAdminPageSchema", THomeLayoutSchema)
public:
    using THomeLayoutSchema::THomeLayoutSchema;

protected:
    bool AdminOnly() const override { return true; }
};

// --- the home module's pages ----------------------------------------------------------------------

// The sign-in page "auth" (log-in and log-out of TkvwAuthSchema).
class TkvwLoginSchema : public TkvwAuthSchema {
    KVW_SCHEMA_CLASS(TkvwLoginSchema, "TkvwLoginSchema", TkvwAuthSchema)
public:
    using TkvwAuthSchema::TkvwAuthSchema;

protected:
    // Refuses a cross-site log-in post.
    void DoAccept(TkvwContext& Ctx, bool& Accept) override;
    void DoCompose(TkvwContext& Ctx) override;
    void DoLogin(TkvwContext& Ctx, bool& Success, std::string& ErrorMsg, std::string& SessionID) override;
};

// "chpwd": the signed-in user changes his own password.
class TChPwdSchema : public TSessionSchema {
    KVW_SCHEMA_CLASS(TChPwdSchema, "TChPwdSchema", TSessionSchema)
public:
    using TSessionSchema::TSessionSchema;

protected:
    // Only a user who signed in himself changes his password.
    bool AllowAPIKeys() const override { return false; }
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void ChangePasswordAnswer(TkvwContext& Ctx);
};

// "about": the service's name and version, shown to everybody (the caller
// is looked up for the user menu only).
class TAboutSchema : public TSessionSchema {
    KVW_SCHEMA_CLASS(TAboutSchema, "TAboutSchema", TSessionSchema)
public:
    using TSessionSchema::TSessionSchema;
    bool HasAccess(TkvwContext&) override { return true; }

protected:
    void DoComposePage(TkvwContext& Ctx) override;
};

// "users": accounts of the service (administrators only).
class THomeUsersSchema : public TAdminPageSchema {
    KVW_SCHEMA_CLASS(THomeUsersSchema, "THomeUsersSchema", TAdminPageSchema)
public:
    using TAdminPageSchema::TAdminPageSchema;

protected:
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void WriteUsersTable(TkvwContext& Ctx);
    void BuildResetPasswordCard(TkvwContext& Ctx, const std::string& AUserName);
    void BuildCreateUserCard(TkvwContext& Ctx);
    void CreateUser(TkvwContext& Ctx);
    void DeleteUser(TkvwContext& Ctx);
    void ResetPassword(TkvwContext& Ctx);
    void ChangeAdmin(TkvwContext& Ctx);
};

// "keys": API keys of the service (administrators only).
class THomeKeysSchema : public TAdminPageSchema {
    KVW_SCHEMA_CLASS(THomeKeysSchema, "THomeKeysSchema", TAdminPageSchema)
public:
    using TAdminPageSchema::TAdminPageSchema;

protected:
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void BuildNewKeyCard(TkvwContext& Ctx, const std::string& AKey);
    void WriteKeysTable(TkvwContext& Ctx, const std::string& AFilter);
    void BuildCreateKeyCard(TkvwContext& Ctx, const std::string& AFilter);
    void CreateKey(TkvwContext& Ctx);
    void RevokeKey(TkvwContext& Ctx);
};

class THomeModule : public TkvwWebModule {
public:
    THomeModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    std::string ClassName() const override { return "THomeModule"; }
    // The tree's password token := the core's, so log-in forms hash in the
    // browser.
    void Start() override;

protected:
    // Token mode from the core; the five pages; "/" goes to the sign-in page.
    void InitItems() override;
};

// --- helpers of the pages of every module ----------------------------------------------------------

namespace vqHome {

// {"type": "error", "state": State, "message": Message}, HTTP 200.
void RespondError(TkvwContext& Ctx, std::string_view State, std::string_view Message);
// {"type": "success", "state": "200", "message": Message, "redirect": Redirect}, HTTP 200
// ("." reloads the page).
void RespondSuccess(TkvwContext& Ctx, std::string_view Message, std::string_view Redirect);

// The home module's path ("" for the empty alias, else "/" alias) on the
// request's server; "" without a server.
std::string HomePath(const TkvwContext& Ctx);
// The current module's path with a "/" after it ("/" for the empty alias).
std::string ModulePath(const TkvwContext& Ctx);
// ModulePath + Page + "/".
std::string PageLink(const TkvwContext& Ctx, std::string_view Page);

// Whether a request that changes something may act with the session
// cookie: a safe method, or an Origin of this host (or an allowed origin),
// or without Origin the page script's X-Form-Submit or a same-origin
// Sec-Fetch-Site.
bool SameOriginRequest(const TkvwContext& Ctx);
// The request was signed in by the session cookie (rather than a header).
bool SignedInByCookie(const TkvwContext& Ctx, const std::string& Token);

// A posted JSON member as text ("" when missing) and as a yes/no.
std::string Member(const TkvwContext& Ctx, std::string_view Name);
bool HasMember(const TkvwContext& Ctx, std::string_view Name);
bool MemberFlag(const TkvwContext& Ctx, std::string_view Name);

// Text for HTML written by hand (kvUtils::HTMLEncode: &quot; &amp; &lt; &gt; &#39;) and for URLs
// (UTF-8, unreserved characters kept).
std::string EscapeHTML(std::string_view S);
std::string URLEncode(std::string_view S);

} // namespace vqHome
