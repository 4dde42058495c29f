#include "base/web/kvWebElementsHTML.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvMIME.h"

using kvWebElements::EscapeHTML;

// --- the page frame -------------------------------------------------------------------------------

void THTML::Created() {
    TkvwSchema::Created();
    FDocument = New<TDocument>(this, TkvwElementKinds{elEmbed});
}

void THTML::TDocument::Created() {
    TAssets::Created();
    FBody = New<TBody>(this, TkvwElementKinds{elEmbed, elInternal});
}

THTML::TBody::TBody(TkvwElement* AParent, TkvwElementKinds AKind) : THTMLElement(AParent, AKind) {
    const TkvwWeb* web = Schema() ? Schema()->Web() : nullptr;
    const TkvwAppOptions options = web ? web->Options : TkvwAppOptions{apoHeader, apoSideBar, apoFooter};
    using kvWebElements::When;
    FHeader = New<THeader>(this, TkvwElementKinds{elNoRespond, elEmbed} + When(!options.Contains(apoHeader), elNoRender));
    FHeader->Priority = priorityStart;
    FContent = New<TContent>(this, TkvwElementKinds{elNoRespond, elEmbed});
    FSideBar = New<TSideBar>(FContent,
                             TkvwElementKinds{elNoRespond, elEmbed} + When(!options.Contains(apoSideBar), elNoRender));
    FSideBar->Priority = priorityStart;
    FMain = New<TMain>(FContent, TkvwElementKinds{elEmbed});
    FFooter = New<TFooter>(this, TkvwElementKinds{elNoRender, elNoRespond, elEmbed});
    FFooter->Priority = priorityEnd;
    FToast = New<TToast>(this, TkvwElementKinds{elNoRespond, elEmbed});
    FToast->Priority = priorityEnd;
}

void THTML::THeader::Created() {
    THTMLControl::Created();
    if (ID.empty()) ID = "header";
}

void THTML::TSideBar::Created() {
    THTMLControl::Created();
    // One side bar per page: a fixed id keeps the toggler's target stable
    // and leaves the schema's handle counter to the application's elements.
    if (ID.empty()) ID = "sidebar";
    Shadow = shadowEnd;
    Theme = themeUndefined;
}

std::string THTML::TAssets::GetContentType(const std::string& ARoute) {
    return kvMIME::DocumentToContentType(ARoute);
}

void THTML::TAssets::DoRespond(TkvwContext& Ctx) {
    THTMLElement::DoRespond(Ctx);
    if (!Schema()) return;
    const std::string home = PublicPath.empty() ? Schema()->PublicPath() : PublicPath;
    ServeFile(home, nullptr, TmodServeFiles{serveDefault}, Ctx);
}

// --- compose blocks --------------------------------------------------------------------------------

void THTML::TCompose::TInner::AttachTo(TkvwElement* Block) {
    SetParentOnly(Block);
}

void THTML::TCompose::DoRespond(TkvwContext& Ctx) {
    THTMLElement::DoRespond(Ctx);
    auto inner = std::make_unique<TInner>(nullptr, TkvwElementKinds{});
    inner->AttachTo(this);
    inner->IsRoot = Ctx.Element == this;
    InnerCompose(inner.get(), Ctx);
    if (OnCompose) OnCompose(inner.get(), Ctx);
    inner->Compose(Ctx);
    inner->Render(Ctx);
}

// --- the HTML renderer -----------------------------------------------------------------------------

void TkvwHTMLRenderer::RegisterElements(TkvwElementRenderers& Registry) {
    Registry.RegisterRenderer<THTML::THTMLElement, TkvwHTMLRenderer::THTMLElement>();
    Registry.RegisterRenderer<THTML::TComment, TkvwHTMLRenderer::TComment>();
    Registry.RegisterRenderer<THTML::TJSScript, TkvwHTMLRenderer::TJSScript>();
    Registry.RegisterRenderer<THTML::TDocument, TkvwHTMLRenderer::TDocument>();
    Registry.RegisterRenderer<THTML::TBody, TkvwHTMLRenderer::TBody>();
    Registry.RegisterRenderer<THTML::TOutput, TkvwHTMLRenderer::TOutput>();
    Registry.RegisterRenderer<THTML::TCompose, TkvwHTMLRenderer::TCompose>();
    Registry.RegisterRenderer<THTML::TIntervalCompose, TkvwHTMLRenderer::TIntervalCompose>();
    Registry.RegisterRenderer<TkvwSchema::TFile, TkvwHTMLRenderer::TFile>();
    Registry.RegisterRenderer<THTML::TJSFile, TkvwHTMLRenderer::TJSFile>();
    Registry.RegisterRenderer<THTML::TCSSFile, TkvwHTMLRenderer::TCSSFile>();
}

void TkvwHTMLRenderer::THTMLElement::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvwElementRenderer::DoCollectAttributes(Scope, Ctx);
    if (auto* element = dynamic_cast<THTML::THTMLElement*>(Scope.Element)) {
        const TkvwBind& bind = element->Bind;
        if (!bind.Group.empty()) {
            if (bind.Action != bindNone) {
                Scope.Attributes.Add("data-bind-group", bind.Group, ssInner);
                Scope.Attributes.Add("data-bind-action", kvWebElements::BindActionToStr(bind.Action), ssInner);
            } else {
                Scope.Attributes.Add("data-bind-group", bind.Group, ssOuter);
            }
            Scope.Attributes.AddIf(!bind.Name.empty(), "data-bind-name", bind.Name, ssOuter);
        }
    }
    Scope.Attributes.AddIf(!Scope.Element->Data.empty(), "data-kvw-value", Scope.Element->Data, ssInner);
}

void TkvwHTMLRenderer::THTMLElement::DoEnterRender(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvwElementRenderer::DoEnterRender(Scope, Ctx);
    // A comment must not end early: "--" inside it is broken up.
    std::string comment = Scope.Element->Comment;
    for (size_t at = comment.find("--"); at != std::string::npos; at = comment.find("--", at + 2))
        comment.replace(at, 2, "- -");
    if (!comment.empty() && Ctx.Writer()) Ctx.Writer()->WriteLn("<!-- " + comment + " -->");
}

void TkvwHTMLRenderer::TComment::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLElement::DoInnerRender(Scope, Ctx);
    std::string comment = Scope.Element->Comment;
    for (size_t at = comment.find("--"); at != std::string::npos; at = comment.find("--", at + 2))
        comment.replace(at, 2, "- -");
    if (Ctx.Writer()) Ctx.Writer()->AddComment(comment);
}

void TkvwHTMLRenderer::TJSScript::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvTidyWriter* writer = Ctx.Writer();
    if (!writer) return;
    writer->OpenTag("script type=\"text/javascript\"" + Scope.ToString(true));
    THTMLElement::DoInnerRender(Scope, Ctx);
    if (auto* script = dynamic_cast<THTML::TJSScript*>(Scope.Element)) writer->WriteLines(script->Script);
    writer->CloseTag("script");
}

void TkvwHTMLRenderer::TDocument::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLElement::DoCollectAttributes(Scope, Ctx);
    const std::string direction = kvWebElements::DirectionToStr(Ctx.Direction);
    Scope.Attributes.AddIf(!direction.empty(), "dir", direction);
    Scope.Attributes.Add("lang", Ctx.Language.empty() ? std::string("en") : Ctx.Language);
}

void TkvwHTMLRenderer::TDocument::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvTidyWriter* writer = Ctx.Writer();
    if (!writer) return;
    auto* document = dynamic_cast<THTML::TDocument*>(Scope.Element);
    Scope.Attributes.Delete("name");
    writer->WriteLn("<!DOCTYPE html>");
    writer->OpenTag("html", Scope.ToString(), "");
    writer->OpenTag("head");
    writer->AddTag("title", "", EscapeHTML(document ? document->Title : std::string()));
    writer->AddShortTag("link", "rel=\"icon\" href=\"data:,\"");
    writer->AddShortTag("meta", "charset=\"UTF-8\"");
    writer->AddShortTag("meta", "name=\"viewport\" content=\"width=device-width, initial-scale=1\"");
    if (Scope.Element->Parent()) {
        AddHead(Scope, Ctx);
        if (Ctx.Renderer()) {
            for (TkvwLibrary* library : Ctx.Renderer()->Requires())
                library->AddHead(Ctx);
            Ctx.Renderer()->AddHead(Ctx);
        }
    }
    writer->CloseTag("head");
    if (document && document->Body()) {
        TkvwContext inner = Ctx;
        inner.ParentRenderer = this;
        document->Body()->Render(inner);
    }
    writer->CloseTag("html");
}

void TkvwHTMLRenderer::TBody::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLElement::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Delete("name");
    const TkvwSchema* schema = Scope.Element->Schema();
    if (schema && schema->RefreshInterval != 1)
        Scope.Attributes.Add("data-kvw-refresh-interval", std::to_string(schema->RefreshInterval));
    if (Ctx.Schema && Ctx.Schema->Interactive) Scope.Attributes.Add("data-kvw-interactive", "true");
    if (auto* body = dynamic_cast<THTML::TBody*>(Scope.Element); body && !body->FontName.empty())
        Scope.Attributes.Add("style", "font-family: " + kvWebElements::SQ(body->FontName) + "!important;");
}

void TkvwHTMLRenderer::TOutput::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* output = dynamic_cast<THTML::TOutput*>(Scope.Element); output && output->OnOutput)
        output->OnOutput(Scope, Ctx);
    THTMLElement::DoInnerRender(Scope, Ctx);
}

void TkvwHTMLRenderer::TCompose::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvTidyWriter* writer = Ctx.Writer();
    if (!writer) return;
    writer->OpenTag("div" + Scope.Attributes.GetText());
    THTMLElement::DoInnerRender(Scope, Ctx);
    Scope.Element->Respond(Ctx);
    writer->CloseTag("div");
}

void TkvwHTMLRenderer::TIntervalCompose::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TCompose::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("data-kvw-refresh-url", Ctx.GetPath(Scope.Element));
}

void TkvwHTMLRenderer::TFile::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* file = dynamic_cast<TkvwSchema::TFile*>(Scope.Element); file && file->Options.Contains(ftEmbed))
        file->Respond(Ctx);
    TkvwElementRenderer::DoInnerRender(Scope, Ctx);
}

void TkvwHTMLRenderer::TJSFile::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvTidyWriter* writer = Ctx.Writer();
    auto* file = dynamic_cast<THTML::TJSFile*>(Scope.Element);
    if (!writer || !file) return;
    if (file->Options.Contains(ftEmbed)) {
        writer->OpenTag("script type=\"text/javascript\"" + Scope.ToString(true));
        TFile::DoInnerRender(Scope, Ctx);
        writer->WriteLn("");
        writer->CloseTag("script");
        return;
    }
    const std::string src = Ctx.GetPath(file) + "?v=" + std::to_string(Ctx.Web() ? Ctx.Web()->TimeStamp() : 0);
    writer->AddTag("script", std::string("type=\"text/javascript\"") + (file->Defer ? " defer" : "") +
                                 " src=" + kvWebElements::Attr(src));
    TFile::DoInnerRender(Scope, Ctx);
}

void TkvwHTMLRenderer::TCSSFile::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvTidyWriter* writer = Ctx.Writer();
    auto* file = dynamic_cast<THTML::TCSSFile*>(Scope.Element);
    if (!writer || !file) return;
    if (file->Options.Contains(ftEmbed)) {
        writer->OpenTag("style", "type=\"text/css\"" + Scope.ToString(true), "");
        TFile::DoInnerRender(Scope, Ctx);
        writer->WriteLn("");
        writer->CloseTag("style");
        return;
    }
    const std::string href = Ctx.GetPath(file) + "?v=" + std::to_string(Ctx.Web() ? Ctx.Web()->TimeStamp() : 0);
    writer->AddShortTag("link", "rel=\"stylesheet\" href=" + kvWebElements::Attr(href));
    TFile::DoInnerRender(Scope, Ctx);
}

// The virtual constructors of the classes this source implements, made here once.
KVW_HTML_ELEMENTS(KVW_ELEMENT_FACTORY_INSTANCE)
KVW_HTML_ELEMENT_RENDERERS(KVW_ELEMENT_RENDERER_FACTORY_INSTANCE)
