#include "base/web/kvWebElementsHTMLSet.h"
#include "base/web/kvWebElementsModule.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvMIME.h"

#include "platform/rtl/rtlUnicode.h"

#include <filesystem>

namespace {

std::string FilePartOf(const std::string& Path) {
    const size_t slash = Path.find_last_of("/\\");
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

std::string MemberText(const TDON_Pair* Pair, std::string_view Name, bool& Present) {
    const TDON_Value* member = Pair ? Pair->FindItem(Name) : nullptr;
    Present = member != nullptr;
    return member ? member->GetAsString() : std::string();
}

// "command" of a live message.
std::string CommandOf(const TDON_Pair* Pair) {
    bool present = false;
    return MemberText(Pair, "command", present);
}

// The change message of a live element, sent only while it is composed and
// its schema has a live connection.
void SendChange(TkvwElement* Element, const std::string& Content) {
    if (!Element->State().Contains(estComposed)) return;
    if (!Element->Schema() || !Element->Schema()->Attached()) return;
    Element->SendInteractive("\"command\": \"change\", \"content\": " + kvWebElements::JsonString(Content));
}

} // namespace

namespace kvWebElements {

std::string SameSitePath(std::string_view Target) {
    const std::string path = rtl::Trim(std::string(Target));
    if (path.empty() || path[0] != '/') return "";
    if (path.size() > 1 && path[1] == '/') return "";
    if (path.find_first_of("\\\r\n") != std::string::npos) return "";
    return path;
}

} // namespace kvWebElements

// --- bases ------------------------------------------------------------------------------------

void THTML::THTMLItem::SetCaption(const std::string& S) {
    if (S == FCaption) return;
    FCaption = S;
    SendChange(this, S);
}

void THTML::TClickable::ReceiveMessage(TDON_Pair* Pair) {
    const std::string command = CommandOf(Pair);
    if (command == "click") {
        Execute();
    } else if (command == "change") {
        bool present = false;
        const std::string caption = MemberText(Pair, "caption", present);
        if (present) FCaption = caption;
    }
}

// --- the page frame's bars -------------------------------------------------------------------------

THTML::TNavBar* THTML::THeader::NavBar() {
    if (!FNavBar) FNavBar = New<TNavBar>(this, TkvwElementKinds{elEmbed});
    return FNavBar;
}

THTML::TMenuBar* THTML::THeader::MenuBar() {
    if (!FMenuBar) FMenuBar = New<TMenuBar>(this, TkvwElementKinds{elEmbed});
    return FMenuBar;
}

THTML::TNavBar::TNavBar(TkvwElement* AParent, TkvwElementKinds AKind) : THTMLComponent(AParent, AKind) {
    FLogo = New<TImageFile>(this, TkvwElementKinds{elEmbed, elInternal});
    FLogo->SetRoute("logo");
    const TkvwWeb* web = Schema() ? Schema()->Web() : nullptr;
    if (web && web->Assets()) FLogo->FileName = web->Assets()->LogoFile;
    FTools = New<TNavTools>(this, TkvwElementKinds{elEmbed, elInternal});
}

// --- layout and panels ------------------------------------------------------------------------------

void THTML::TBox::Created() {
    THTMLLayout::Created();
    Columns = 3;
}

void THTML::TRow::Created() {
    THTMLLayout::Created();
    Wrap = true;
}

void THTML::TCustomPanel::Created() {
    THTMLControl::Created();
    Size = TColSize(8);
    Shadow = shadowHairline;
}

THTML::TCard::TCard(TkvwElement* AParent, TkvwElementKinds AKind) : TCustomPanel(AParent, AKind) {
    FFooter = New<TCardFooter>(this, TkvwElementKinds{elEmbed, elInternal});
    FHeader = New<TCardHeader>(this, TkvwElementKinds{elEmbed, elInternal});
}

void THTML::TDropdown::Created() {
    THTMLControl::Created();
    Options = TDropdownOptions{dropArrow};
}

// --- buttons -----------------------------------------------------------------------------------------

void THTML::TCustomButton::Created() {
    TClickable::Created();
    Style = stylePrimary;
}

void THTML::TThemeButton::Created() {
    TToolButton::Created();
    Style = styleUndefined;
    Image.SetSymbol("icon kvw-theme");
    CallScript = "kvw.switch_theme(event)";
}

// --- forms and inputs -----------------------------------------------------------------------------------

void THTML::TForm::Created() {
    THTMLElement::Created();
    Endpoint.Where = toElement;
    CallScript = "kvw.formPost(event)";
}

void THTML::TForm::DoComposed() {
    THTMLElement::DoComposed();
    if (Endpoint.Where == toElement && GetRoute().empty()) FRoute = GenRoute();
}

void THTML::TForm::DoRespondHeader(TkvwContext& Ctx) {
    THTMLElement::DoRespondHeader(Ctx);
    TkvwResponse* response = Ctx.Response();
    if (RedirectTo.empty() || !response || response->Answer() != hrNone) return;
    response->SetAnswer(hrRedirect);
    response->Redirect = RedirectTo;
}

void THTML::TCustomInput::Created() {
    THTMLFormControl::Created();
    EditType = "text";
}

void THTML::TCustomInput::SetValue(const std::string& S) {
    if (S == FValue) return;
    FValue = S;
    SendChange(this, S);
}

void THTML::TCustomInput::ReceiveMessage(TDON_Pair* Pair) {
    if (CommandOf(Pair) != "change") return;
    bool present = false;
    const std::string content = MemberText(Pair, "content", present);
    if (present) FValue = content;
    const std::string caption = MemberText(Pair, "caption", present);
    if (present) FCaption = caption;
}

THTML::TInput::TInput(TkvwElement* AParent, const std::string& ACaption, const std::string& AValue)
    : TCustomInput(AParent, {}) {
    SetValue(AValue);
    SetCaption(ACaption);
    AutoComplete = false;
}

void THTML::TUsername::Created() {
    TInput::Created();
    AutoComplete = true;
}

void THTML::TPassword::Created() {
    TInput::Created();
    AutoComplete = true;
}

void THTML::TCountInput::Created() {
    TIntegerInput::Created();
    Min = 0;
    Max = 100;
}

void THTML::TCheckbox::Created() {
    TCustomFormControl::Created();
    Value = "true";
}

// --- images, folders and actions ----------------------------------------------------------------------

std::string THTML::TImageFile::GetRoute() const {
    return FileName.empty() ? TCustomImage::GetRoute() : FilePartOf(FileName);
}

std::string THTML::TImageFile::GetContentType(const std::string& /*ARoute*/) {
    return kvMIME::DocumentToContentType(FileName);
}

void THTML::TImageFile::DoRespond(TkvwContext& Ctx) {
    TCustomImage::DoRespond(Ctx);
    if (Ctx.Response()) (void)Ctx.Response()->SendFile(FileName);
}

std::string THTML::TImageMemory::GetRoute() const {
    return FileName.empty() ? TCustomImage::GetRoute() : FilePartOf(FileName);
}

std::string THTML::TImageMemory::GetContentType(const std::string& /*ARoute*/) {
    return kvMIME::DocumentToContentType(FileName);
}

void THTML::TImageMemory::LoadFromFile(const std::string& F) {
    FData.LoadFromFile(F);
    FileName = FilePartOf(F);
}

void THTML::TImageMemory::LoadFromStream(TStream& S) {
    FData.LoadFromStream(S);
}

void THTML::TImageMemory::DoRespond(TkvwContext& Ctx) {
    TCustomImage::DoRespond(Ctx);
    if (!Ctx.Response()) return;
    FData.SetPosition(0);
    (void)Ctx.Response()->SendStream(FData, FileName, FData.Size(), kvUtils::InstanceDate(), {});
}

std::string THTML::TFolder::GetContentType(const std::string& ARoute) {
    return kvMIME::DocumentToContentType(ARoute);
}

void THTML::TFolder::DoRespond(TkvwContext& Ctx) {
    THTMLElement::DoRespond(Ctx);
    ServeFile(PublicPath, nullptr, ServeFiles, Ctx);
}

THTML::TAction::TAction(TkvwElement* AParent, const std::string& AName, const std::string& ARoute,
                        TRespondProc ActionProc)
    : THTMLElement(AParent, {}) {
    Name = AName;
    FRoute = ARoute;
    OnRespond = std::move(ActionProc);
}

void THTML::TAction::DoRespond(TkvwContext& Ctx) {
    THTMLElement::DoRespond(Ctx);
    Execute();
    if (Ctx.Writer()) Ctx.Writer()->WriteLn("Executed");
}

// --- unit-level elements ------------------------------------------------------------------------------

void TZoomButtons::Created() {
    TGroupButtons::Created();
    struct TZoom {
        const char* Value;
        const char* Symbol;
    };
    static constexpr TZoom zooms[] = {{"small", "icon kvw-scale-down"},
                                      {"normal", "icon kvw-scale-reset"},
                                      {"large", "icon kvw-scale-up"}};
    for (const TZoom& zoom : zooms) {
        auto* button = New<THTML::TToolButton>(this, TkvwElementKinds{elEmbed});
        button->Data = zoom.Value;
        button->Style = styleUndefined;
        button->Image.SetSymbol(zoom.Symbol);
        button->CallScript = "kvw.switch_zoom(event)";
    }
}

void TLangDropdown::DoCompose(TkvwContext& Ctx) {
    THTML::TDropdown::DoCompose(Ctx);
    const bool arabic = Ctx.Language == "ar";
    Image.SetSymbol(arabic ? "icon kvw-lang-arabic" : "icon kvw-lang-english");
    const std::string url = Ctx.GetURL(this);
    auto* ar = New<THTML::TDropdownItem>(this, url + "?lang=ar", "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A");
    ar->Image.SetSymbol("icon kvw-lang-arabic");
    auto* en = New<THTML::TDropdownItem>(this, url + "?lang=en", "English");
    en->Image.SetSymbol("icon kvw-lang-english");
}

namespace kvWebElements {

std::string RefererPath(const std::string& Referer, const std::string& Host) {
    if (!Referer.empty() && Referer[0] == '/') return kvWebElements::SameSitePath(Referer);
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix = scheme;
        if (Referer.compare(0, prefix.size(), prefix) != 0) continue;
        const size_t pathStart = Referer.find('/', prefix.size());
        const std::string authority =
            Referer.substr(prefix.size(), pathStart == std::string::npos ? std::string::npos : pathStart - prefix.size());
        if (Host.empty() || !rtl::SameText(authority, Host)) return "";
        return kvWebElements::SameSitePath(pathStart == std::string::npos ? "/" : Referer.substr(pathStart));
    }
    return "";
}

} // namespace kvWebElements

void TLangDropdown::DoRespond(TkvwContext& Ctx) {
    THTML::TDropdown::DoRespond(Ctx);
    TkvwResponse* response = Ctx.Response();
    TwebRequest* request = Ctx.GetRequest();
    if (!response || !request) return;
    std::string language;
    if (const TkvField* param = request->Param("lang")) language = param->GetAsString();
    if (language.empty() && Ctx.Web()) language = Ctx.Web()->Language;
    if (!kvWebElements::IsLanguageTag(language)) language = Ctx.Web() ? Ctx.Web()->Language : "en";
    response->Cookies().SetCookie(Ctx.GetDomain(), Ctx.GetBasePath(), "language", language, {}, 31536000);
    std::string target = kvWebElements::RefererPath(request->Header().Values("Referer"), request->Header().Values("Host"));
    if (target.empty()) target = Ctx.GetURL();
    response->RespondRedirectTo(target, false);
}

// The virtual constructors of the classes this source implements, made here once.
KVW_HTMLSET_ELEMENTS(KVW_ELEMENT_FACTORY_INSTANCE)
