#include "base/web/kvWebElementsAuth.h"
#include "base/web/kvWebElementsModule.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

const TDON_Value* DataMember(const TkvwContext& Ctx, std::string_view Name) {
    return Ctx.Data ? Ctx.Data->FindItem(Name) : nullptr;
}

// The redirect the request asks for, when it is a path of this site.
std::string RedirectTarget(const TkvwContext& Ctx) {
    std::string target;
    if (const TDON_Value* member = DataMember(Ctx, "redirect"))
        target = member->GetAsString();
    else if (const TwebRequest* request = Ctx.GetRequest())
        if (const TkvField* param = request->Param("redirect")) target = param->GetAsString();
    return kvWebElements::SameSitePath(target);
}

// The request carries a password: a member of the posted JSON, or a field of
// the request's parameters (a plain form post).
bool HasPassword(const TkvwContext& Ctx) {
    if (DataMember(Ctx, "password")) return true;
    const TwebRequest* request = Ctx.GetRequest();
    return request && request->Param("password");
}

bool IsLoopback(const std::string& Address) {
    return Address.rfind("127.", 0) == 0 || Address == "::1" || Address.rfind("::ffff:127.", 0) == 0;
}

} // namespace

bool kvWebElements::IsSecureOrLoopback(const TkvwContext& Ctx) {
    const TwebRequest* request = Ctx.GetRequest();
    if (!request) return true; // rendered without a connection
    return request->IsSecure() || IsLoopback(request->Client());
}

// --- the form holder ----------------------------------------------------------------------------------

void TkvwAuthForm::Created() {
    THTMLItem::Created();
    FForm = New<THTML::TForm>(this, TkvwElementKinds{});
}

void TkvwAuthForm::DoCompose(TkvwContext& Ctx) {
    SetCaption(Ctx._T("login", "Login"));
    FForm->SetRoute("login");
    FForm->Name = "login-form";
    FForm->Endpoint.Where = toElement;
    FForm->CallScript = "kvw.formPost(event)";

    auto* user = New<THTML::TUsername>(FForm, TkvwElementKinds{});
    user->LabelLayout = THTML::lfFloating;
    user->ID = user->Name = "username";
    user->SetCaption(Ctx._T("username", "Username"));
    user->PlaceHolder = Ctx._T("type.user.name", "Type user name");
    user->AutoFocus = true;
    user->Required = true;

    auto* password = New<THTML::TPassword>(FForm, TkvwElementKinds{});
    password->LabelLayout = THTML::lfFloating;
    password->ID = password->Name = "password";
    password->SetCaption(Ctx._T("password", "Password"));
    password->Token = Ctx.Web() ? Ctx.Web()->PasswordToken : std::string();

    New<THTML::TParagraph>(FForm, Ctx._T("you.need.numbers", "You need to use letters numbers"));
    if (JWTMode || (Ctx.Web() && Ctx.Web()->JWTmode)) New<THTML::THiddenInput>(FForm, "JWTMode", "True");
    if (const TwebRequest* request = Ctx.GetRequest())
        if (const TkvField* redirect = request->Param("redirect"))
            New<THTML::THiddenInput>(FForm, "redirect", redirect->GetAsString());

    FForm->Submit.Caption = Ctx._T("submit", "Submit");
    FForm->Reset.Caption = Ctx._T("reset", "Reset");
    FForm->Cancel.Caption = Ctx._T("cancel", "Cancel");
    THTMLItem::DoCompose(Ctx);
}

// --- the schema ------------------------------------------------------------------------------------------

void TkvwAuthSchema::Created() {
    THTML::Created();
    FLoginCard = New<THTML::TCard>(Document()->Body()->Main(), TkvwElementKinds{});
    FAuth = New<TkvwAuthForm>(FLoginCard, TkvwElementKinds{});
    FAuth->Form()->CancelTo = TLocation(toDefault);
}

void TkvwAuthSchema::DoCompose(TkvwContext& Ctx) {
    THTML::DoCompose(Ctx);
    Document()->Title = "Login";
    New<THTML::TAction>(Document(), "login", "login", [this](TkvwContext& C) { UserLogin(C); });
    New<THTML::TAction>(Document(), "logout", "logout", [this](TkvwContext& C) { UserLogout(C); });
    Document()->Body()->Header()->SetRenderIt(false);
    FLoginCard->Solitary = true;
    FLoginCard->Size = TColSize(szSmall);
    FLoginCard->Mode = THTML::emdColumn;
    FLoginCard->Caption = Ctx._T("login", "Login");
}

void TkvwAuthSchema::DoRespondHeader(TkvwContext& Ctx) {
    if (HasPassword(Ctx)) UserLogin(Ctx);
    THTML::DoRespondHeader(Ctx);
}

void TkvwAuthSchema::DoChildRespond(TkvwElement* Element, TkvwContext& Ctx) {
    THTML::DoChildRespond(Element, Ctx);
    if (Element && Element->Name == "login-form" && HasPassword(Ctx)) UserLogin(Ctx);
}

void TkvwAuthSchema::UserLogin(TkvwContext& Ctx) {
    TkvwResponse* response = Ctx.Response();
    if (!response) return;
    if (!kvWebElements::IsSecureOrLoopback(Ctx)) {
        response->RespondJSON(R"({"type": "error", "state": "403", "message": "Log-in needs a secure connection (HTTPS)." })",
                              hrForbidden);
        return;
    }
    bool success = false;
    std::string errorMsg;
    std::string sessionID;
    DoLogin(Ctx, success, errorMsg, sessionID);
    if (!success) {
        response->RespondJSON(R"({"type": "error", "state": "301", "message": )" +
                                  kvWebElements::JsonString(errorMsg) + " }",
                              hrUnauthorized);
        return;
    }
    response->Session().SetID(sessionID);
    std::string target = RedirectTarget(Ctx);
    if (target.empty()) target = Ctx.GetDefaultPath();
    const TwebRequest* request = Ctx.GetRequest();
    if (request && request->RequestType == rtJSONData)
        response->RespondJSON(R"({"type": "success", "state": "200", "message": "Login successed.", "redirect": )" +
                                  kvWebElements::JsonString(target) + " }",
                              hrOK);
    else
        response->RespondRedirectTo(target, false);
}

void TkvwAuthSchema::UserLogout(TkvwContext& Ctx) {
    DoLogout(Ctx);
    TkvwResponse* response = Ctx.Response();
    if (!response) return;
    response->Session().SetID("");
    response->RespondRedirectTo(Ctx.GetDefaultPath(), false);
}

// --- pages that need a signed-in user -----------------------------------------------------------------

void THTMLSchema::BuildLoginRequired(TkvwContext& Ctx, const std::string& LoginPath) {
    const std::string& language = Ctx.Language;
    auto* card = New<THTML::TCard>(Document()->Body()->Main(), TkvwElementKinds{});
    card->Solitary = true;
    card->Style = styleWarning;
    card->Mode = THTML::emdColumn;
    card->AlignItems = alCenter;
    card->Size = TColSize(szSmall);
    card->Caption = kvWebElements::_T("login_required", language, "Login Required");
    New<THTML::TParagraph>(card, kvWebElements::_T("please_login", language, "Please login"));
    const TwebRequest* request = Ctx.GetRequest();
    const std::string uri = request ? request->URI() : std::string();
    New<THTML::TLink>(card, LoginPath + "?redirect=" + kvUtils::URLEncodeComponent(uri),
                      kvWebElements::_T("login", language, "Login"));
}

// The virtual constructors of the classes this source implements, made here once.
KVW_AUTH_ELEMENTS(KVW_ELEMENT_FACTORY_INSTANCE)
