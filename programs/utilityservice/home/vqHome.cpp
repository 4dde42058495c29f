// The page frame of the utility service, the home module and its account
// pages: sign-in, change of password and the About card.

#include "programs/utilityservice/home/vqHome.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"

#include "platform/rtl/rtlStrings.h"

namespace {

TCore& Core() {
    return vqCore::Core();
}

TmodModuleServer* ServerOf(const TkvwContext& Ctx) {
    const TkvwWeb* web = Ctx.Web();
    return web && web->Module() ? web->Module()->Server() : nullptr;
}

// The path of a web module's default page: "/" alias "/" default schema;
// empty for a module without pages.
std::string ModulePagePath(TkvwWebModule& Module) {
    const TkvwRegisterdSchema* page = Module.Web().DefaultSchema();
    if (page == nullptr) return {};
    const std::string alias = Module.AliasName();
    return (alias.empty() ? "" : "/" + alias) + "/" + page->Name();
}

bool IsSafeMethod(const std::string& Method) {
    return Method.empty() || rtl::SameText(Method, "GET") || rtl::SameText(Method, "HEAD") ||
           rtl::SameText(Method, "OPTIONS");
}

// Refuses a request that changes something from another site's page.
bool RefuseCrossSite(TkvwContext& Ctx) {
    if (vqHome::SameOriginRequest(Ctx)) return false;
    if (TkvwResponse* response = Ctx.Response())
        response->RespondJSON("error", "403", "cross-site request refused", hrForbidden);
    return true;
}

} // namespace

// --- helpers ------------------------------------------------------------------------------------

namespace vqHome {

void RespondError(TkvwContext& Ctx, std::string_view State, std::string_view Message) {
    if (TkvwResponse* response = Ctx.Response()) response->RespondJSON("error", State, Message, hrOK);
}

void RespondSuccess(TkvwContext& Ctx, std::string_view Message, std::string_view Redirect) {
    if (TkvwResponse* response = Ctx.Response()) response->RespondJSON("success", "200", Message, Redirect, hrOK);
}

std::string HomePath(const TkvwContext& Ctx) {
    TmodModuleServer* server = ServerOf(Ctx);
    if (server == nullptr) return {};
    const TmodModule* home = server->Modules().Find("home");
    if (home == nullptr || home->AliasName().empty()) return {};
    return "/" + home->AliasName();
}

std::string ModulePath(const TkvwContext& Ctx) {
    std::string base = Ctx.Web() && Ctx.Web()->Module() ? Ctx.GetBasePath() : std::string();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/";
}

std::string PageLink(const TkvwContext& Ctx, std::string_view Page) {
    return ModulePath(Ctx) + std::string(Page) + "/";
}

bool SameOriginRequest(const TkvwContext& Ctx) {
    const TwebRequest* request = Ctx.GetRequest();
    if (request == nullptr || IsSafeMethod(request->Method())) return true;
    const std::string origin = rtl::Trim(request->Header().Values("Origin"));
    if (!origin.empty()) {
        // Without a configured domain a page of this host names the scheme
        // and Host of its own request.
        std::string own = Ctx.GetHostURL();
        if (own.empty()) own = std::string(request->IsSecure() ? "https://" : "http://") + request->Host;
        if (rtl::SameText(origin, own)) return true;
        const TkvwWebModule* module = Ctx.Web() ? Ctx.Web()->Module() : nullptr;
        for (int32_t i = 0; module && i < module->AllowedOrigins.Count(); ++i)
            if (rtl::SameText(origin, module->AllowedOrigins[i])) return true;
        return false;
    }
    const std::string site = rtl::Trim(request->Header().Values("Sec-Fetch-Site"));
    if (!site.empty()) return rtl::SameText(site, "same-origin") || rtl::SameText(site, "none");
    return !request->Header().Values("X-Form-Submit").empty();
}

bool SignedInByCookie(const TkvwContext& Ctx, const std::string& Token) {
    const TwebRequest* request = Ctx.GetRequest();
    return request && !Token.empty() && request->Cookies().Values("session") == Token;
}

std::string Member(const TkvwContext& Ctx, std::string_view Name) {
    const TDON_Value* member = Ctx.Data ? Ctx.Data->FindItem(Name) : nullptr;
    return member ? member->GetAsString() : std::string();
}

bool HasMember(const TkvwContext& Ctx, std::string_view Name) {
    return Ctx.Data && Ctx.Data->FindItem(Name);
}

bool MemberFlag(const TkvwContext& Ctx, std::string_view Name) {
    return kvUtils::BooleanOf(Member(Ctx, Name));
}

std::string EscapeHTML(std::string_view S) {
    return kvUtils::HTMLEncode(S);
}

std::string URLEncode(std::string_view S) {
    return kvUtils::URLEncodeComponent(S);
}

} // namespace vqHome

// --- the frame ----------------------------------------------------------------------------------

void TCustomSchema::Created() {
    THTMLSchema::Created();
    ServeFiles = {serveEnabled, serveDefault};
}

void TCustomSchema::DoPrepare() {
    THTMLSchema::DoPrepare();
    if (Web() && !Web()->PublicPath.empty())
        SetPublicPath(kvUtils::IncludePathDelimiter(Web()->PublicPath, true) + "web/");
}

bool TCustomSchema::HasAccess(TkvwContext&) {
    return false;
}

bool TCustomSchema::CheckAccess(TkvwContext& Ctx) {
    if (HasAccess(Ctx)) return true;
    if (TkvwResponse* response = Ctx.Response()) response->RespondJSON("error", "401", "unauthorized", hrUnauthorized);
    return false;
}

void TCustomSchema::AttachedMessage(const std::string& S) {
    THTMLSchema::AttachedMessage(S);
    Attachments().SendMessage(rtl::Trim(S) + " OK!");
}

void TCustomSchema::DoCompose(TkvwContext& Ctx) {
    Prepare();
    THTMLSchema::DoCompose(Ctx);
    Document()->Title = Ctx._T("title.brand", "Velqor - Tasks");
    THTML::TBody* body = Document()->Body();
    body->SetWide(true);
    body->Header()->SetRenderIt(true);
    body->Header()->NavBar()->Title = Ctx._T("nav.brand", "Velqor");
    BuildNavigation(Ctx);
    BuildTools(Ctx);
    BuildActions(Ctx);
    if (HasAccess(Ctx)) {
        body->SideBar()->SetRenderIt(true);
        BuildSideBar(Ctx);
        DoComposePage(Ctx);
    } else {
        body->SideBar()->SetRenderIt(false);
        BuildLoginRequired(Ctx, vqHome::HomePath(Ctx) + "/auth");
    }
}

void TCustomSchema::BuildNavigation(TkvwContext& Ctx) {
    TmodModuleServer* server = ServerOf(Ctx);
    if (server == nullptr) return;
    THTML::TNavBar* bar = Document()->Body()->Header()->NavBar();
    for (TmodModule* module : server->Modules()) {
        auto* web = dynamic_cast<TkvwWebModule*>(module);
        if (web == nullptr) continue;
        const std::string link = ModulePagePath(*web);
        if (link.empty()) continue;
        auto* item = New<THTML::TNavItem>(bar, TkvwElementKinds{});
        // The empty alias of the home module is no caption: its name is.
        std::string caption = module->AliasName();
        if (caption.empty() && !module->Name().empty())
            caption = rtl::UpperCase(module->Name().substr(0, 1)) + module->Name().substr(1);
        item->SetCaption(Ctx._T("nav." + module->Name(), caption));
        item->LinkTo = link;
        item->Active = Ctx.Web() && Ctx.Web()->Module() == web;
    }
}

void TCustomSchema::BuildTools(TkvwContext& Ctx) {
    THTML::TNavTools* tools = Document()->Body()->Header()->NavBar()->Tools();
    New<THTML::TThemeButton>(tools, TkvwElementKinds{})->ID = "theme";
    auto* language = New<TLangDropdown>(tools, TkvwElementKinds{});
    language->ID = "language";
    language->SetRoute("language");
    language->Options = {THTML::dropEnd};

    auto* user = New<THTML::TDropdown>(tools, TkvwElementKinds{});
    user->ID = "user-menu";
    user->Options = {THTML::dropEnd};
    user->Image.SetSymbol("bi bi-person");
    const std::string home = vqHome::HomePath(Ctx) + "/";
    // Signed in, whether or not this page is for him: his name and the way out.
    if (!FUser.UserID.empty()) {
        New<THTML::TDropdownItem>(user, "#", MenuUserName())->ID = "user-name";
        New<THTML::TDropdownItem>(user, "", "-");
        New<THTML::TDropdownItem>(user, home + "chpwd", Ctx._T("nav.changepassword", "Change Password"));
        New<THTML::TDropdownItem>(user, home + "auth/logout", Ctx._T("nav.logout", "Sign Out"));
    } else {
        New<THTML::TDropdownItem>(user, home + "auth", Ctx._T("nav.login", "Login"));
    }
    New<THTML::TDropdownItem>(user, home + "about", Ctx._T("nav.about", "About"));
}

// --- the session page ------------------------------------------------------------------------------

void TSessionSchema::DoAccept(TkvwContext& Ctx, bool& Accept) {
    const std::string token = TCore::GetRequestToken(Ctx);
    FUser = token.empty() ? TSessionData() : Core().GetSessionUser(token);
    FToken = FUser.UserID.empty() ? std::string() : token;
    // A cookie goes with every request the browser makes, whoever's page
    // asks: a change signed in by it must come from this site.
    if (!FUser.UserID.empty() && vqHome::SignedInByCookie(Ctx, token) && RefuseCrossSite(Ctx)) {
        FUser = TSessionData();
        Accept = false;
        return;
    }
    TCustomSchema::DoAccept(Ctx, Accept);
}

bool TSessionSchema::HasAccess(TkvwContext&) {
    if (FUser.UserID.empty()) return false;
    if (!AllowAPIKeys() && FUser.Permissions.IsAPIKey) return false;
    return !AdminOnly() || FUser.IsAdmin;
}

void THomeLayoutSchema::BuildSideBar(TkvwContext& Ctx) {
    auto* accordion = New<THTML::TAccordion>(SideBar(), TkvwElementKinds{});
    accordion->ID = "home-side";
    accordion->AlwaysOpen = true;
    auto* section = New<THTML::TAccordionSection>(accordion, TkvwElementKinds{});
    section->ID = "home-admin";
    section->Caption = Ctx._T("fs.nav.admin", "Administration");
    section->Image.SetSymbol("bi bi-gear");
    section->Expanded = true;
    const std::string home = vqHome::HomePath(Ctx) + "/";
    auto* users = New<THTML::TLink>(section, home + "users/", Ctx._T("fs.admin.users", "Users"));
    users->Image.SetSymbol("bi bi-people");
    users->Active = rtl::SameText(Name, "users");
    auto* keys = New<THTML::TLink>(section, home + "keys/", Ctx._T("fs.admin.keys", "API Keys"));
    keys->Image.SetSymbol("bi bi-key");
    keys->Active = rtl::SameText(Name, "keys");
}

// --- sign-in ------------------------------------------------------------------------------------

void TkvwLoginSchema::DoAccept(TkvwContext& Ctx, bool& Accept) {
    // A log-in posted by another site's page would sign the visitor in
    // under the other site's account.
    if (RefuseCrossSite(Ctx)) {
        Accept = false;
        return;
    }
    TkvwAuthSchema::DoAccept(Ctx, Accept);
}

void TkvwLoginSchema::DoCompose(TkvwContext& Ctx) {
    TkvwAuthSchema::DoCompose(Ctx);
    Document()->Title = Ctx.Language == "ar" ? "\xD9\x81\xD9\x8A\xD9\x84\xD9\x83\xD9\x88\xD8\xB1 -\xD8\xA7\xD9\x84\xD8"
                                               "\xAE\xD8\xAF\xD9\x85\xD8\xA7\xD8\xAA"
                                             : "Velqor - Utils";
}

void TkvwLoginSchema::DoLogin(TkvwContext& Ctx, bool& Success, std::string& ErrorMsg, std::string& SessionID) {
    Success = false;
    SessionID.clear();
    if (!vqHome::HasMember(Ctx, "password")) {
        ErrorMsg = Ctx._T("auth.login_error", "Username or password is invalid!");
        return;
    }
    TLoginAttempt attempt;
    attempt.UserName = vqHome::Member(Ctx, "username");
    attempt.ClientHash = vqHome::Member(Ctx, "password");
    if (const TwebRequest* request = Ctx.GetRequest()) attempt.Address = request->Client();
    TSessionData user;
    Integer retryAfter = 0;
    switch (Core().LoginUser(attempt, user, retryAfter)) {
    case loSignedIn:
        Success = true;
        SessionID = user.SessionID;
        return;
    case loLocked:
        ErrorMsg = Ctx._T("auth.login_locked", "Too many failed log-ins: try again in") + " " +
                   std::to_string(retryAfter) + " s";
        return;
    case loRefused:
        break;
    }
    ErrorMsg = Ctx._T("auth.login_error", "Uncorrect Password or Username");
}

// --- change of password ---------------------------------------------------------------------------

void TChPwdSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "ChangePassword", "ChangePassword",
                        [this](TkvwContext& C) { ChangePasswordAnswer(C); });
}

void TChPwdSchema::DoComposePage(TkvwContext& Ctx) {
    auto* card = New<THTML::TCard>(Main(), TkvwElementKinds{});
    card->ID = "chpwd-card";
    card->Caption = Ctx._T("chpwd.title", "Change Password");
    card->Size = TColSize(4);
    card->Mode = THTML::emdColumn;

    auto* form = New<THTML::TForm>(card, TkvwElementKinds{});
    form->ID = form->Name = "chpwd-form";
    form->SetRoute("save");
    form->CallScript = "kvw.formPost(event)";
    form->OnRespond = [this](TkvwContext& C) { ChangePasswordAnswer(C); };
    const auto input = [&](auto* Made, const char* Name, const std::string& Caption) {
        Made->ID = Made->Name = Name;
        Made->SetCaption(Caption);
        Made->Required = true;
        return Made;
    };
    input(New<THTML::TPassword>(form, TkvwElementKinds{}), "old_pass", Ctx._T("chpwd.old_password", "Old Password"))
        ->AutoFocus = true;
    input(New<THTML::TNewPassword>(form, TkvwElementKinds{}), "password", Ctx._T("chpwd.new_password", "New Password"));
    input(New<THTML::TNewPassword>(form, TkvwElementKinds{}), "confirm", Ctx._T("chpwd.confirm", "Confirm"));
    New<THTML::THorzLine>(form, TkvwElementKinds{});
    auto* bar = New<THTML::TBar>(form, TkvwElementKinds{});
    auto* submit = New<THTML::TSubmitForm>(bar, Ctx._T("chpwd.submit", "Change Password"));
    submit->ID = "chpwd-submit";
    submit->FormID = "chpwd-form";
    New<THTML::TLinkButton>(bar, vqHome::ModulePath(Ctx), Ctx._T("back", "Back"))->Style = styleSecondary;
}

void TChPwdSchema::ChangePasswordAnswer(TkvwContext& Ctx) {
    if (!CheckAccess(Ctx)) return;
    TkvwResponse* response = Ctx.Response();
    if (response == nullptr || !vqHome::HasMember(Ctx, "password")) return;
    const std::string password = vqHome::Member(Ctx, "password");
    if (password != vqHome::Member(Ctx, "confirm")) {
        vqHome::RespondError(Ctx, "400", Ctx._T("chpwd.mismatch", "Password and confirm do not match..."));
        return;
    }
    if (FUser.UserName.empty()) {
        response->RespondJSON(R"({"error":"error","console":"loginRequired"})", hrOK);
        return;
    }
    bool changed = false;
    try {
        changed = Core().ChangePassword(FUser.UserName, vqHome::Member(Ctx, "old_pass"), password);
    } catch (const std::exception& E) {
        kvLogs::WriteLn(lglWarning, "Cannot change the password of \"" + FUser.UserName + "\": " + E.what());
    }
    response->RespondJSON(changed ? R"({"error":"success","console":"passChanged"})"
                                  : R"({"error":"error","console":"passChangedFail"})",
                          hrOK);
}

// --- about ----------------------------------------------------------------------------------------

void TAboutSchema::DoComposePage(TkvwContext& Ctx) {
    auto* card = New<THTML::TCard>(Main(), TkvwElementKinds{});
    card->ID = "about-card";
    card->Caption = Ctx._T("about.title", "About");
    card->Mode = THTML::emdColumn;
    const auto line = [&](const std::string& Label, const std::string& Value) {
        auto* row = New<THTML::TRow>(card, TkvwElementKinds{});
        New<THTML::TColumn>(row, TkvwElementKinds{})->Size = TColSize(3);
        New<THTML::TSpan>((*row)[0], Label);
        New<THTML::TColumn>(row, TkvwElementKinds{})->Size = TColSize(9);
        New<THTML::TSpan>((*row)[1], Value);
    };
    line(Ctx._T("app.name", "Velqor - Utils"), Ctx._T("title.brand", "Velqor - Utils"));
    line(Ctx._T("about.version", "Version"), "1.2.1");
    New<THTML::TLinkButton>(card, vqHome::ModulePath(Ctx), Ctx._T("back", "Back"))->Style = styleSecondary;
}

// --- the module -----------------------------------------------------------------------------------

THomeModule::THomeModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TkvwWebModule(AServer, AName, AAliasName) {}

void THomeModule::InitItems() {
    TkvwWebModule::InitItems();
    TkvwWeb& web = Web();
    web.JWTmode = Core().JWTMode();
    web.RegisterSchema<THomeKeysSchema>("keys");
    web.RegisterSchema<THomeUsersSchema>("users", true);
    web.RegisterSchema<TkvwLoginSchema>("auth");
    web.RegisterSchema<TChPwdSchema>("chpwd");
    web.RegisterSchema<TAboutSchema>("about");
    // The module's root is the sign-in page, which goes on to the users page.
    web.FallbackTo = "auth";
}

void THomeModule::Start() {
    TkvwWebModule::Start();
    Web().PasswordToken = Core().PasswordToken();
}
