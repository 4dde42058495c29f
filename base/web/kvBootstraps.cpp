#include "base/web/kvBootstraps.h"
#include "base/web/kvBootstrapsWriting.h"

#include "platform/rtl/rtlUnicode.h"

#include <sstream>

using kvWebElements::Attr;
using kvWebElements::EscapeHTML;

namespace kvBootstraps {

std::atomic<bool> ForceGap{false};

namespace {

std::string WithPrefix(std::string_view Prefix, std::string_view Word, bool WithSpace) {
    if (Word.empty()) return "";
    return std::string(WithSpace ? " " : "") + std::string(Prefix) + std::string(Word);
}

std::string NumberText(double V) {
    std::ostringstream out;
    out << V;
    return out.str();
}

} // namespace

std::string BSRowAlignToStr(std::string_view Prefix, TkvwAlign Align, bool WithSpace) {
    static constexpr const char* words[] = {"", "start", "center", "stretch", "end"};
    return WithPrefix(Prefix, words[Align], WithSpace);
}

std::string BSColumnAlignToStr(std::string_view Prefix, TkvwAlign Align, bool WithSpace) {
    static constexpr const char* words[] = {"", "top", "center", "stretch", "bottom"};
    return WithPrefix(Prefix, words[Align], WithSpace);
}

std::string BSJustifyToStr(std::string_view Prefix, TkvwJustify Justify, bool WithSpace) {
    static constexpr const char* words[] = {"", "start", "center", "between", "around", "evenly", "end"};
    return WithPrefix(Prefix, words[Justify], WithSpace);
}

std::string BSFixedToStr(TkvwFixed Fixed, bool WithSpace) {
    static constexpr const char* words[] = {"", "fixed-top", "fixed-bottom", "fixed-start", "fixed-end"};
    return WithPrefix("", words[Fixed], WithSpace);
}

std::string BSSizeToStr(std::string_view Prefix, TWidthSize Size, bool WithSpace) {
    static constexpr const char* words[] = {"", "xxs", "xs", "sm", "md", "lg", "xl", "xxl"};
    return WithPrefix(Prefix, words[Size], WithSpace);
}

std::string BSControlStyleToStr(std::string_view Prefix, TItemStyle Style, bool WithSpace) {
    static constexpr const char* words[] = {"",      "primary", "secondary", "success", "danger",        "warning",
                                            "info",  "light",   "dark",      "link",    "bg-transparent"};
    return WithPrefix(Prefix, words[Style], WithSpace);
}

void AddRowClasses(TElementClasses& Classes, bool Wrap) {
    Classes.Add("d-flex", ssInner);
    Classes.Add(Wrap ? "flex-wrap" : "flex-nowrap", ssInner);
}

void AddColumnClasses(TElementClasses& Classes) {
    Classes.Add("d-flex", ssInner);
    Classes.Add("flex-column", ssInner);
}

std::string ColSizeToString(const TColSize& Size) {
    switch (Size.Kind) {
    case cskNumber: return "col-md-" + std::to_string(Size.Columns);
    case cskAuto: return "col-md";
    case cskFit: return "col-md-auto";
    case cskMax: return "col-md-12" + BSSizeToStr(" max-w-", Size.Max, false);
    default: return "";
    }
}

bool IsUniform(const TkvwBounding& B) {
    return B.Top == B.Bottom && B.Top == B.Left && B.Top == B.Right;
}

bool IsUniformSides(const TkvwBounding& B) {
    return B.Top == B.Bottom && B.Left == B.Right;
}

std::string ToBSString(const TkvwBounding& B, std::string_view Prefix) {
    const std::string prefix(Prefix);
    if (IsUniform(B)) return B.Top >= 0 ? prefix + "-" + NumberText(B.Top) : "";
    std::vector<std::string> parts;
    const auto pair = [&](double First, double Second, const char* FirstKey, const char* SecondKey,
                          const char* BothKey) {
        if (First >= 0) {
            if (First != Second) {
                parts.push_back(prefix + FirstKey + NumberText(First));
                if (Second >= 0) parts.push_back(prefix + SecondKey + NumberText(Second));
            } else {
                parts.push_back(prefix + BothKey + NumberText(First));
            }
        } else if (Second >= 0) {
            parts.push_back(prefix + SecondKey + NumberText(Second));
        }
    };
    pair(B.Top, B.Bottom, "t-", "b-", "y-");
    pair(B.Left, B.Right, "s-", "e-", "x-");
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

} // namespace kvBootstraps

using namespace kvBootstraps;
using namespace kvBootstraps::writing;

namespace {

// The body of the page the element belongs to (nullptr outside THTML).
THTML::TBody* PageBody(const TkvwElement* Element) {
    auto* html = dynamic_cast<THTML*>(Element->Schema());
    return html && html->Document() ? html->Document()->Body() : nullptr;
}

bool HeaderCanRender(const TkvwElement* Element) {
    THTML::TBody* body = PageBody(Element);
    return body && body->Header() && body->Header()->CanRender();
}

bool SideBarCanRender(const TkvwElement* Element) {
    THTML::TBody* body = PageBody(Element);
    return body && body->SideBar() && body->SideBar()->CanRender();
}

// "kvw.send('ID', 'click')" for interactive pages; empty otherwise.
std::string ClickSend(const TkvwContext& Ctx, const TkvwElement* Element) {
    if (!Interactive(Ctx)) return "";
    return " onclick=" + Attr("kvw.send(" + kvWebElements::SQ(Element->ID) + ", 'click')");
}


} // namespace

// --- the renderer and its libraries ---------------------------------------------------------------------

void TBSRenderer::Created() {
    TkvwHTMLRenderer::Created();
    Require<TBootstrap_Library>();
    Require<TBootstrapIcons_Library>();
}

void TBSRenderer::RegisterElements(TkvwElementRenderers& Registry) {
    TkvwHTMLRenderer::RegisterElements(Registry);
    Registry.RegisterRenderer<THTML::TDocument, TBSRenderer::TDocument>(true);
    Registry.RegisterRenderer<THTML::TBody, TBSRenderer::TBody>(true);
    Registry.RegisterRenderer<THTML::TParagraph, TBSRenderer::TParagraph>();
    Registry.RegisterRenderer<THTML::THeading, TBSRenderer::THeading>();
    Registry.RegisterRenderer<THTML::TBreak, TBSRenderer::TBreak>();
    Registry.RegisterRenderer<THTML::THorzLine, TBSRenderer::THorzLine>();
    Registry.RegisterRenderer<THTML::TNavTools, TBSRenderer::TNavTools>();
    Registry.RegisterRenderer<THTML::TNavDropdown, TBSRenderer::TNavDropdown>();
    Registry.RegisterRenderer<THTML::TNavBar, TBSRenderer::TNavBar>();
    Registry.RegisterRenderer<THTML::TMenuBar, TBSRenderer::TMenuBar>();
    Registry.RegisterRenderer<THTML::THeader, TBSRenderer::THeader>();
    Registry.RegisterRenderer<THTML::TContent, TBSRenderer::TContent>();
    Registry.RegisterRenderer<THTML::TSideBar, TBSRenderer::TSideBar>();
    Registry.RegisterRenderer<THTML::TAccordion, TBSRenderer::TAccordion>();
    Registry.RegisterRenderer<THTML::TAccordionSection, TBSRenderer::TAccordionSection>();
    Registry.RegisterRenderer<THTML::TMain, TBSRenderer::TMain>();
    Registry.RegisterRenderer<THTML::TToast, TBSRenderer::TToast>();
    Registry.RegisterRenderer<THTML::TLink, TBSRenderer::TLink>();
    Registry.RegisterRenderer<THTML::TSpan, TBSRenderer::TSpan>();
    Registry.RegisterRenderer<THTML::TBadge, TBSRenderer::TBadge>();
    Registry.RegisterRenderer<THTML::TButton, TBSRenderer::TButton>();
    Registry.RegisterRenderer<THTML::TToolButton, TBSRenderer::TToolButton>();
    Registry.RegisterRenderer<THTML::TSubmitForm, TBSRenderer::TSubmitForm>();
    Registry.RegisterRenderer<THTML::TLinkButton, TBSRenderer::TLinkButton>();
    Registry.RegisterRenderer<THTML::TResetForm, TBSRenderer::TResetForm>();
    Registry.RegisterRenderer<THTML::TActionForm, TBSRenderer::TActionForm>();
    Registry.RegisterRenderer<THTML::TNavItem, TBSRenderer::TNavItem>();
    Registry.RegisterRenderer<THTML::TMenuItem, TBSRenderer::TMenuItem>();
    Registry.RegisterRenderer<THTML::TDropdownItem, TBSRenderer::TDropdownItem>();
    Registry.RegisterRenderer<THTML::TInput, TBSRenderer::TInput>();
    Registry.RegisterRenderer<THTML::TUsername, TBSRenderer::TUsername>();
    Registry.RegisterRenderer<THTML::TPassword, TBSRenderer::TPassword>();
    Registry.RegisterRenderer<THTML::TNewPassword, TBSRenderer::TNewPassword>();
    Registry.RegisterRenderer<THTML::TIntegerInput, TBSRenderer::TIntegerInput>();
    Registry.RegisterRenderer<THTML::TCountInput, TBSRenderer::TCountInput>();
    Registry.RegisterRenderer<THTML::TDateInput, TBSRenderer::TDateInput>();
    Registry.RegisterRenderer<THTML::TTimeInput, TBSRenderer::TTimeInput>();
    Registry.RegisterRenderer<THTML::TDateTimeInput, TBSRenderer::TDateTimeInput>();
    Registry.RegisterRenderer<THTML::TMaskInput, TBSRenderer::TMaskInput>();
    Registry.RegisterRenderer<THTML::TSelect, TBSRenderer::TSelect>();
    Registry.RegisterRenderer<THTML::TTextArea, TBSRenderer::TTextArea>();
    Registry.RegisterRenderer<THTML::TCheckbox, TBSRenderer::TCheckbox>();
    Registry.RegisterRenderer<THTML::THiddenInput, TBSRenderer::THiddenInput>();
    Registry.RegisterRenderer<THTML::TImage, TBSRenderer::TImage>();
    Registry.RegisterRenderer<THTML::TImageFile, TBSRenderer::TImageFile>();
    Registry.RegisterRenderer<THTML::TImageMemory, TBSRenderer::TImageMemory>();
    Registry.RegisterRenderer<THTML::TCardHeader, TBSRenderer::TCardHeader>();
    Registry.RegisterRenderer<THTML::TCard, TBSRenderer::TCard>();
    Registry.RegisterRenderer<THTML::TCardFooter, TBSRenderer::TCardFooter>();
    Registry.RegisterRenderer<THTML::TDropdown, TBSRenderer::TDropdown>();
    Registry.RegisterRenderer<THTML::TPopupMenu, TBSRenderer::TPopupMenu>();
    Registry.RegisterRenderer<THTML::TGroup, TBSRenderer::TGroup>();
    Registry.RegisterRenderer<THTML::TGroupButtons, TBSRenderer::TGroupButtons>();
    Registry.RegisterRenderer<THTML::TToolbar, TBSRenderer::TToolbar>();
    Registry.RegisterRenderer<THTML::TCollapseCaption, TBSRenderer::TCollapseCaption>();
    Registry.RegisterRenderer<THTML::TForm, TBSRenderer::TForm>();
    Registry.RegisterRenderer<THTML::TBox, TBSRenderer::TBox>();
    Registry.RegisterRenderer<THTML::TBar, TBSRenderer::TBar>();
    Registry.RegisterRenderer<THTML::TRow, TBSRenderer::TRow>();
    Registry.RegisterRenderer<THTML::TColumn, TBSRenderer::TColumn>();
    Registry.RegisterRenderer<THTML::TPanel, TBSRenderer::TPanel>();
    Registry.RegisterRenderer<THTML::TCode, TBSRenderer::TCode>();
    Registry.RegisterRenderer<THTML::TMultilineCode, TBSRenderer::TMultilineCode>();
    Registry.RegisterRenderer<THTML::THTMLComponent, TBSRenderer::THTMLComponent>();
    Registry.RegisterRenderer<THTML::THTMLFormControl, TBSRenderer::THTMLFormControl>();
    Registry.RegisterRenderer<THTML::THTMLControl, TBSRenderer::THTMLControl>();
    Registry.RegisterRenderer<THTML::TThemeButton, TBSRenderer::TThemeButton>();
}

namespace {

const std::string BootstrapFolder = std::string(kvWebElements::NpmCDN) + "/npm/bootstrap@5.3.8/dist/";

} // namespace

void TBootstrap_Library::Created() {
    // The published sha384 digests of these files, kept as the record of the
    // copies the build embeds (package-lock.json pins the same release).
    Sources()
        .Add(stStyle, BootstrapFolder + "css/bootstrap.rtl.min.css", "",
             "sha384-CfCrinSRH2IR6a4e6fy2q6ioOX7O6Mtm1L9vRvFZ1trBncWmMePhzvafv7oIcWiW", {libCross})
        ->Direction = dirRightToLeft;
    Sources()
        .Add(stStyle, BootstrapFolder + "css/bootstrap.min.css", "",
             "sha384-sRIl4kxILFvY47J16cr9ZwB07vP4J8+LH7qKQnuqkuIAvNWLzeN8tE5YBujZqJLB", {libCross})
        ->Direction = dirLeftToRight;
    Sources().Add(stScript, BootstrapFolder + "js/bootstrap.bundle.min.js", "",
                  "sha384-FKyoEForCGlyvwx9Hj09JcYn3nv7wiPVlz7YYwJrWVcXK/BmnVDxM+D2scQbITxI", {libDefer, libCross});
}

void TBootstrapIcons_Library::Created() {
    Sources().Add(stStyle, std::string(kvWebElements::NpmCDN) + "/npm/bootstrap-icons@1.11.3/font/bootstrap-icons.min.css",
                  "", "", {libCross});
}

namespace {

struct TBootstrapRegistrar {
    TBootstrapRegistrar() {
        (void)kvWebElements::Libraries().RegisterLibrary<TBootstrap_Library>(0);
        (void)kvWebElements::Libraries().RegisterLibrary<TBootstrapIcons_Library>(0);
        (void)kvWebElements::Renderers().RegisterRenderer("Bootstrap", TBSRenderer::StaticClass());
    }
};
const TBootstrapRegistrar BootstrapRegistrar;

} // namespace

// --- shared base renderers ----------------------------------------------------------------------------

void TBSRenderer::THTMLComponent::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* component = As<THTML::THTMLComponent>(Scope); component && component->Active)
        Scope.Classes.Add("active", ssOuter);
    TkvwHTMLRenderer::THTMLElement::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::THTMLControl::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* control = As<THTML::THTMLControl>(Scope)) {
        if (!control->Hint.empty()) {
            Scope.Attributes.Add("data-bs-toggle", "tooltip", ssInner);
            Scope.Attributes.Add("data-bs-placement", "top", ssInner);
            Scope.Attributes.Add("title", control->Hint, ssInner);
        }
        if (!Scope.State.Contains(sstSize) && control->Size.Kind != cskUndefined)
            Scope.Classes.Append(ColSizeToString(control->Size), ssOuter);
        static constexpr const char* shadows[] = {"", "shadow-hairline", "shadow-thin", "shadow-thick", "shadow-end",
                                                  "shadow-bottom"};
        Scope.Classes.AddIf(shadows[control->Shadow], ssOuter);
    }
    THTMLComponent::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::THTMLControl::RenderImageLocation(TkvwContext& Ctx, const TImageLocation& Image) {
    if (Image.Location() == imgSymbol && !Image.GetSymbol().empty())
        W(Ctx).WriteLn("<span class=" + Attr(Image.GetSymbol()) + "></span>");
    else if (Image.Location() == imgPath && !Image.GetPath().empty())
        W(Ctx).WriteLn("<img src=" + Attr(Image.GetPath()) + " alt=\"\">");
}

// --- page frame -------------------------------------------------------------------------------------------

void TBSRenderer::TBody::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvwHTMLRenderer::TBody::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("body-bg", ssOuter);
    if (auto* body = As<THTML::TBody>(Scope); body && body->Theme != themeUndefined) {
        const std::string theme = kvWebElements::ThemeToStr(body->Theme);
        Scope.Attributes.Add("data-bs-theme", theme, ssInner);
        Scope.Attributes.Add("data-theme", theme, ssInner);
    }
}

void TBSRenderer::TBody::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* body = As<THTML::TBody>(Scope);
    OpenWith(Ctx, "body", Scope.ToString());
    W(Ctx).OpenTag("script");
    W(Ctx).WriteLn(std::string("const theme = localStorage.getItem(\"kvw-theme\") || \"") +
                   (body && body->Theme == themeDark ? "dark" : "light") + "\";");
    W(Ctx).WriteLn("kvw.set_theme(theme);");
    W(Ctx).WriteLn("var kvw_zoom = localStorage.getItem(\"kvw-zoom\");");
    W(Ctx).WriteLn("if (kvw_zoom) document.documentElement.setAttribute(\"data-kvw-zoom\", kvw_zoom);");
    W(Ctx).CloseTag("script");
    TkvwHTMLRenderer::TBody::DoInnerRender(Scope, Ctx);
    if (Ctx.Web() && Ctx.Web()->ShowVersion)
        W(Ctx).WriteLn("<div class=\"version\">" + EscapeHTML(Ctx.Web()->Version) + " kvw: v1.85</div>");
    W(Ctx).CloseTag("body");
}

void TBSRenderer::THeader::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Append("header sticky-top d-flex align-items-center py-0 px-1", ssOuter);
    Scope.Classes.Append("navbar-dark bg-black", ssOuter);
    Scope.Classes.Add("shadow-header", ssOuter);
    Scope.Attributes.Add("data-bs-theme", "dark", ssOuter);
    OpenWith(Ctx, "header", Scope.ToString());
    THTMLControl::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("header");
}

void TBSRenderer::TNavBar::DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) {
    const std::string wrap = Scope.WrapClasses.ToString();
    W(Ctx).OpenTag("li", "class=" + Attr(wrap.empty() ? "nav-item" : "nav-item " + wrap), "");
}

void TBSRenderer::TNavBar::DoLeaveChildRender(TkvwScope& /*Scope*/, TkvwContext& Ctx) {
    W(Ctx).CloseTag("li");
}

void TBSRenderer::TNavBar::DoRenderBrand(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* bar = As<THTML::TNavBar>(Scope);
    std::string home = Ctx.GetDefaultPath();
    if (home.empty() || home.back() != '/') home += "/";
    W(Ctx).OpenTag("a", "class=\"logo d-flex navbar-brand align-items-center p-0 me-auto\" href=" + Attr(home), "");
    if (bar && bar->Logo()) {
        TkvwContext inner = Ctx;
        inner.ParentRenderer = nullptr;
        bar->Logo()->Render(inner);
    }
    if (bar && !bar->Title.empty())
        W(Ctx).WriteLn("<span class=\"d-none d-sm-inline\">" + EscapeHTML(bar->Title) + "</span>");
    W(Ctx).CloseTag("a");
}

void TBSRenderer::TNavBar::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* bar = As<THTML::TNavBar>(Scope);
    Scope.Classes.Add("navbar", ssOuter);
    Scope.Classes.AddIf(bar && bar->Fixed == fixedTop, "fixed-top", ssOuter);
    Scope.Classes.Append("navbar-expand-md navbar-dark m-childs flex-nowrap w-100 py-0 px-1", ssOuter);
    OpenWith(Ctx, "nav", Scope.ToString());
    const THTML::TBody* body = PageBody(Scope.Element);
    if (SideBarCanRender(Scope.Element)) {
        const std::string target = body->SideBar()->ID + "-body";
        W(Ctx).OpenTag("button",
                       "class=\"navbar-toggler my-0 py-0 px-1 border-0\" type=\"button\" data-bs-toggle=\"offcanvas\" "
                       "data-bs-target=" + Attr("#" + target) + " aria-controls=" + Attr(target) +
                           " aria-expanded=\"false\" aria-label=\"Toggle Sidebar\"",
                       "");
        W(Ctx).WriteLn("<span class=\"icon kvw-list\"></span>");
        W(Ctx).CloseTag("button");
    }
    DoRenderBrand(Scope, Ctx);
    const std::string items = Scope.Element->ID + "-items";
    std::string classes = "offcanvas-md offcanvas-end";
    if (HeaderCanRender(Scope.Element)) classes += " content-top";
    classes += " navbar-dark bg-black";
    W(Ctx).OpenTag("div",
                   "id=" + Attr(items) + " class=" + Attr(classes) +
                       " data-bs-scroll=\"true\" data-bs-backdrop=\"true\" data-bs-keyboard=\"false\" tabindex=\"-1\"",
                   "");
    W(Ctx).OpenTag("ul", "class=\"navbar-nav me-auto m-2 m-md-0\"", "");
    THTMLComponent::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("ul");
    W(Ctx).CloseTag("div");
    if (bar && bar->Tools() && bar->Tools()->Count() > 0) {
        TkvwContext inner = Ctx;
        inner.ParentRenderer = nullptr;
        bar->Tools()->Render(inner);
    }
    if (Scope.Element->CountComposed() > 0) {
        W(Ctx).OpenTag("button",
                       "class=\"navbar-toggler p-0 border-0\" type=\"button\" data-bs-toggle=\"offcanvas\" "
                       "data-bs-target=" + Attr("#" + items) + " aria-controls=" + Attr(items) +
                           " aria-expanded=\"false\" aria-label=\"Toggle navigation\"",
                       "");
        W(Ctx).WriteLn("<span class=\"bi bi-chevron-down\"></span>");
        W(Ctx).CloseTag("button");
    }
    W(Ctx).CloseTag("nav");
}

void TBSRenderer::TNavTools::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLComponent::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TNavDropdown::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLComponent::DoCollectAttributes(Scope, Ctx);
    Scope.WrapClasses.Add("dropdown");
}

void TBSRenderer::TNavDropdown::DoEnterChildRender(TkvwScope& /*Scope*/, TkvwContext& Ctx) {
    W(Ctx).OpenTag("li", "class=\"dropdown-item\"", "");
}

void TBSRenderer::TNavDropdown::DoLeaveChildRender(TkvwScope& /*Scope*/, TkvwContext& Ctx) {
    W(Ctx).CloseTag("li");
}

void TBSRenderer::TNavDropdown::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* dropdown = As<THTML::TNavDropdown>(Scope);
    const auto options = dropdown ? dropdown->Options : THTML::TDropdownOptions{};
    Scope.Classes.Add("nav-link", ssOuter);
    Scope.Classes.AddIf(options.Contains(THTML::dropArrow), "dropdown-toggle", ssOuter);
    Scope.Classes.AddIf(options.Contains(THTML::dropSplit), "dropdown-toggle-split", ssOuter);
    Scope.Attributes.Add("data-bs-toggle", "dropdown", ssOuter);
    Scope.Attributes.Add("aria-expanded", "false", ssOuter);
    W(Ctx).WriteLn("<a href=\"#\"" + Scope.ToString(true) + ">" + EscapeHTML(dropdown ? dropdown->Caption : "") +
                   "</a>");
    W(Ctx).OpenTag("ul", std::string("class=\"dropdown-menu") +
                             (options.Contains(THTML::dropEnd) ? " dropdown-menu-end" : "") + "\"",
                   "");
    THTMLComponent::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("ul");
}

void TBSRenderer::TNavItem::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* item = As<THTML::TNavItem>(Scope);
    Scope.Classes.Add("nav-link", ssOuter);
    const std::string href = item && !item->LinkTo.empty() ? item->LinkTo : "#";
    W(Ctx).WriteLn("<a href=" + Attr(href) + ClickSend(Ctx, Scope.Element) + Scope.ToString(true) + ">" +
                   EscapeHTML(item ? item->Caption() : "") + "</a>");
    THTMLComponent::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TMenuItem::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* item = As<THTML::TMenuItem>(Scope);
    W(Ctx).WriteLn("<button role=\"menu\" type=\"button\"" + ClickSend(Ctx, Scope.Element) + Scope.ToString(true) +
                   ">" + EscapeHTML(item ? item->Caption() : "") + "</button>");
    THTMLComponent::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TContent::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* content = As<THTML::TContent>(Scope);
    Scope.Classes.Add(content && content->Wide ? "container-fluid" : "container", ssOuter);
    OpenWith(Ctx, "div", Scope.ToString());
    W(Ctx).OpenTag("div", "id=\"content\" class=\"content row\"", "");
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
}

void TBSRenderer::TSideBar::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* side = As<THTML::TSideBar>(Scope);
    const bool header = HeaderCanRender(Scope.Element);
    Scope.Classes.Add("sidebar", ssOuter);
    Scope.Classes.AddIf(header, "min-content-height", ssOuter);
    Scope.Classes.Append("p-0 m-0", ssOuter);
    if (side && side->Theme == themeDark) {
        Scope.Classes.Add("bg-dark", ssOuter);
        Scope.Attributes.Add("data-bs-theme", "dark", ssOuter);
    } else if (side && side->Theme == themeLight) {
        Scope.Classes.Add("bg-light", ssOuter);
        Scope.Attributes.Add("data-bs-theme", "light", ssOuter);
    }
    OpenWith(Ctx, "aside", Scope.ToString());
    const std::string id = Scope.Element->ID;
    W(Ctx).OpenTag("div",
                   "id=" + Attr(id + "-content") + " class=" +
                       Attr(std::string("sidebar-content") + (header ? " min-content-height" : "") + " fixed"),
                   "");
    W(Ctx).OpenTag("div",
                   "id=" + Attr(id + "-body") +
                       " class=\"sidebar-body offcanvas-md offcanvas-start px-0\" data-bs-scroll=\"true\" "
                       "data-bs-backdrop=\"false\" data-bs-keyboard=\"false\" aria-controls=\"header\"",
                   "");
    THTMLControl::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("aside");
}

void TBSRenderer::TMain::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("main", ssOuter);
    Scope.Classes.AddIf(HeaderCanRender(Scope.Element), "max-content-height", ssOuter);
    const TkvwElement* content = Scope.Element->Parent();
    auto* body = content ? dynamic_cast<THTML::TBody*>(content->Parent()) : nullptr;
    Scope.Classes.AddIf(body && body->SideBar() && body->SideBar()->CanRender(), "col-md", ssOuter);
    Scope.Classes.Append("p-1 p-sm-2 m-0", ssOuter);
    OpenWith(Ctx, "main", Scope.ToString());
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("main");
}

void TBSRenderer::TToast::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    W(Ctx).OpenTag("div", "aria-live=\"polite\" aria-atomic=\"true\"", "");
    W(Ctx).OpenTag("div",
                   "id=\"toast-container\" class=\"toast-container position-fixed bottom-0 end-0 p-2\" "
                   "style=\"z-index:1056;\"",
                   "");
    THTMLComponent::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
}

void TBSRenderer::TAccordion::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Append("accordion accordion-flush", ssOuter);
    OpenWith(Ctx, "div", Scope.ToString());
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
}

void TBSRenderer::TAccordionSection::DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) {
    const std::string wrap = Scope.WrapClasses.ToString();
    W(Ctx).OpenTag("li", "class=" + Attr("nav-item bg-transparent" + (wrap.empty() ? "" : " " + wrap)), "");
    if (Scope.Element->ElementClass()->InheritsFrom(THTML::TLink::StaticClass())) Scope.Classes.Add("nav-link", ssOuter);
}

void TBSRenderer::TAccordionSection::DoLeaveChildRender(TkvwScope& /*Scope*/, TkvwContext& Ctx) {
    W(Ctx).CloseTag("li");
}

void TBSRenderer::TAccordionSection::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* section = As<THTML::TAccordionSection>(Scope);
    if (!section) return;
    const std::string id = section->ID;
    W(Ctx).OpenTag("div", "class=\"accordion-item bg-transparent\"", "");
    TkvwScope button(section);
    button.Attributes.Add("id", id + "-button");
    button.Classes.Append(std::string_view("accordion-button p-1"), ssOuter);
    button.Classes.AddIf(!section->Expanded, "collapsed");
    button.Attributes.Add("type", "button");
    button.Attributes.Add("data-bs-toggle", "collapse");
    button.Attributes.Add("data-bs-target", "#" + id);
    button.Attributes.Add("aria-expanded", section->Expanded ? "true" : "false");
    button.Attributes.Add("aria-controls", id);
    button.Attributes.AddIf(section->SaveState, "data-kvw-savestate", "true");
    W(Ctx).OpenTag("h2", "id=" + Attr(id + "-header") + " class=\"accordion-header p-1\"", "");
    OpenWith(Ctx, "button", button.ToString());
    if (section->Image.Location() == imgSymbol && !section->Image.GetSymbol().empty())
        W(Ctx).WriteLn("<span class=" + Attr(section->Image.GetSymbol() + " px-1") + "></span>");
    else if (section->Image.Location() == imgPath && !section->Image.GetPath().empty())
        W(Ctx).WriteLn("<img class=\"p-1\" src=" + Attr(section->Image.GetPath()) + " alt=\"\">");
    W(Ctx).WriteLn(EscapeHTML(section->Caption));
    W(Ctx).CloseTag("button");
    W(Ctx).CloseTag("h2");
    Scope.Classes.Append("accordion-collapse collapse", ssOuter);
    Scope.Classes.AddIf(section->Expanded, "show", ssOuter);
    if (auto* accordion = dynamic_cast<THTML::TAccordion*>(section->Parent()); accordion && !accordion->AlwaysOpen)
        Scope.Attributes.Add("data-bs-parent", "#" + accordion->ID, ssOuter);
    OpenWith(Ctx, "div", Scope.ToString() + " aria-labelledby=" + Attr(id + "-header"));
    W(Ctx).OpenTag("ul", "class=\"accordion-body nav flex-column p-1\"", "");
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("ul");
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
}

// The virtual constructors of the classes this source implements, made here once.
KVW_BOOTSTRAP_ELEMENT_RENDERERS(KVW_ELEMENT_RENDERER_FACTORY_INSTANCE)
