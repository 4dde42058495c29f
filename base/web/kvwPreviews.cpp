/*
 * Marks links and other elements as preview triggers by writing data-kvw-preview-* attributes, and
 * brings the script, style and translated texts that act on them into the page. There are two ways
 * to the same attributes: TkvwPreview builds them as text for hand-written markup, while
 * TkvwPreviewLink_Renderer adds them to the scope of a link element. A new attribute therefore has
 * to be added in both places. Either way the page must require TkvwPreview_Library, which
 * Attributes and the link's DoRequired do and AttributesOf does not.
 */
#include "base/web/kvwPreviews.h"

#include "base/web/kvBootstrapsWriting.h"

using kvBootstraps::writing::As;
using kvWebElements::EscapeAttr;
using kvWebElements::ScriptJsonString;

namespace {

std::string Quoted(const std::string& Value) {
    return "\"" + EscapeAttr(Value) + "\"";
}

} // namespace

// --- the class operations ---------------------------------------------------------------------------

std::string TkvwPreview::KindToStr(TkvwPreviewKind AKind) {
    switch (AKind) {
    case pkImage:
        return "image";
    case pkVideo:
        return "video";
    case pkAudio:
        return "audio";
    case pkPDF:
        return "pdf";
    case pkText:
        return "text";
    case pkOther:
        return "other";
    // Covers pkAuto and any value outside the enumeration.
    default:
        return "auto";
    }
}

void TkvwPreview::Require(TkvwContext& Ctx) {
    Ctx.Require<TkvwPreview_Library>();
}

std::string TkvwPreview::AttributesOf(const std::string& AURL, const std::string& AName, const std::string& AMime,
                                      const std::string& ASize, const std::string& ADownloadURL,
                                      TkvwPreviewKind AKind) {
    // The address is written even when empty. For example "/f/1", name "a.png" and pkImage give
    // data-kvw-preview-url="/f/1" data-kvw-preview-name="a.png" data-kvw-preview-kind="image".
    std::string text = "data-kvw-preview-url=" + Quoted(AURL);
    // Each name starts with its separating space, so a skipped value leaves no gap. The pointers
    // refer to the parameters and are valid for this call.
    const std::pair<const char*, const std::string*> optional[] = {
        {" data-kvw-preview-name=", &AName},
        {" data-kvw-preview-mime=", &AMime},
        {" data-kvw-preview-size=", &ASize},
        {" data-kvw-preview-download=", &ADownloadURL},
    };
    for (const auto& [attribute, value] : optional)
        if (!value->empty()) text += attribute + Quoted(*value);
    if (AKind != pkAuto) text += " data-kvw-preview-kind=" + Quoted(KindToStr(AKind));
    return text;
}

std::string TkvwPreview::Attributes(TkvwContext& Ctx, const std::string& AURL, const std::string& AName,
                                    const std::string& AMime, const std::string& ASize, const std::string& ADownloadURL,
                                    TkvwPreviewKind AKind) {
    Require(Ctx);
    return AttributesOf(AURL, AName, AMime, ASize, ADownloadURL, AKind);
}

// --- the link ------------------------------------------------------------------------------------------

void TkvwPreviewLink::DoRequired(TkvwContext& Ctx) {
    THTML::TLink::DoRequired(Ctx);
    TkvwPreview::Require(Ctx);
}

void TkvwPreviewLink_Renderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TBSRenderer::TLink::DoCollectAttributes(Scope, Ctx);
    auto* link = As<TkvwPreviewLink>(Scope);
    // Without an address the link keeps the attributes of its base class and gets no trigger
    // class.
    if (!link || link->URL().empty()) return;
    Scope.Classes.Add("kvw-preview-trigger", ssOuter);
    // The attribute list escapes the values when it writes them.
    Scope.Attributes.Add("data-kvw-preview-url", link->URL());
    // The title wins over the caption; when both are empty the name attribute is left out.
    const std::string name = link->Title().empty() ? link->Caption() : link->Title();
    Scope.Attributes.AddIf(!name.empty(), "data-kvw-preview-name", name);
    Scope.Attributes.AddIf(!link->Mime().empty(), "data-kvw-preview-mime", link->Mime());
    Scope.Attributes.AddIf(!link->FileSize().empty(), "data-kvw-preview-size", link->FileSize());
    Scope.Attributes.AddIf(!link->DownloadURL().empty(), "data-kvw-preview-download", link->DownloadURL());
    Scope.Attributes.AddIf(link->Kind() != pkAuto, "data-kvw-preview-kind", TkvwPreview::KindToStr(link->Kind()));
}

// --- the library ---------------------------------------------------------------------------------------

void TkvwPreview_Library::Created() {
    Sources().Add(stScript, stResource, "kvwPreviews.js", "?Weblet/source/kvwPreviews.js", "", {libDefer, libCross});
    Sources().Add(stStyle, stResource, "kvwPreviews.css", "?Weblet/source/kvwPreviews.css", "", {libDefer, libCross});
}

void TkvwPreview_Library::AddHead(TkvwContext& Ctx) {
    TkvwLibrary::AddHead(Ctx);
    // The base class has already done its part here; without a writer just the texts are skipped.
    if (!Ctx.Writer()) return;
    // The member names are read by the browser script and also end the translation keys: "close"
    // is looked up as "kvw.preview.close", with the English text passed along.
    static constexpr std::pair<const char*, const char*> texts[] = {
        {"close", "Close"},
        {"download", "Download"},
        {"open", "Open in a new tab"},
        {"loading", "Loading..."},
        {"unsupported", "This file type cannot be previewed"},
        {"failed", "Failed to load the file"},
    };
    std::string json = "{";
    for (const auto& [member, text] : texts) {
        // A size of 1 means that just the opening brace is there, so the first member gets no
        // comma.
        if (json.size() > 1) json += ",";
        // Translations may hold quotes or angle brackets; ScriptJsonString keeps them from ending
        // the string or the script element.
        json += ScriptJsonString(member) + ":" + ScriptJsonString(Ctx._T(std::string("kvw.preview.") + member, text));
    }
    json += "}";
    Ctx.Writer()->WriteLn("<script type=\"application/json\" id=\"kvw-preview-config\">" + json + "</script>");
}

namespace {

struct TRegistrar {
    TRegistrar() {
        if (!kvWebElements::Libraries().FindLibrary<TkvwPreview_Library>())
            kvWebElements::Libraries().RegisterLibrary<TkvwPreview_Library>(2010);
        TBSRenderer::ClassElementRenderers().RegisterRenderer<TkvwPreviewLink, TkvwPreviewLink_Renderer>();
    }
} registrar;

} // namespace
