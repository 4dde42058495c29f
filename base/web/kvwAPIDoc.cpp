#include "base/web/kvwAPIDoc.h"
#include "base/web/kvBootstrapsWriting.h"

#include "base/commons/kvUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using kvBootstraps::writing::As;
using kvBootstraps::writing::W;
using kvWebElements::ScriptJsonString;

namespace {

// The configuration keys of the options, in the order the configuration
// object lists them.
struct TOptionKey {
    TAPIDocOption Option;
    const char* Key;
};
constexpr TOptionKey OptionKeys[] = {
    {adoShowSidebar, "sidebar"},         {adoShowSearch, "search"},
    {adoShowTryIt, "tryIt"},             {adoShowDownload, "download"},
    {adoFillBodyExample, "fillBody"},    {adoShowCurl, "showCurl"},
    {adoBodyFields, "bodyFields"},       {adoExpandSections, "expandSections"},
    {adoExpandOperations, "expandOperations"}, {adoExpandSchemas, "expandSchemas"},
    {adoHideModels, "hideModels"},       {adoSortTags, "sortTags"},
    {adoSortOperations, "sortOperations"},
};

std::string ReplaceAll(std::string Text, std::string_view From, std::string_view To) {
    if (From.empty()) return Text;
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
    return Text;
}

// The document as written into its template script: it cannot end the
// script, nor open a comment that would swallow the script's end. Both
// sequences can stand only inside JSON strings, where the escapes keep the
// value.
std::string DocumentForScript(const std::string& Content) {
    return ReplaceAll(kvWebElements::EscapeScriptEnd(Content), "<!--", "<\\u0021--");
}

const char* ThemeText(TAPIDocTheme Theme) {
    switch (Theme) {
    case adtLight: return "light";
    case adtDark: return "dark";
    default: return "auto";
    }
}

} // namespace

// --- the element ----------------------------------------------------------------------------------

void TAPIDoc::Created() {
    THTMLControl::Created();
    Options = {adoShowSidebar, adoShowSearch, adoShowTryIt, adoShowDownload, adoFillBodyExample};
    Theme = adtAuto;
    BootstrapTheme = true;
}

void TAPIDoc::DoRequired(TkvwContext& Ctx) {
    THTMLControl::DoRequired(Ctx);
    Ctx.Require<TBootstrap_Library>();
    Ctx.Require<TBootstrapIcons_Library>();
    Ctx.Require<TAPIDoc_Library>();
    Ctx.Require<THighlightJS_Library>();
}

void TAPIDoc::LoadFromFile(const std::string& FileName) {
    std::error_code error;
    if (std::filesystem::is_regular_file(FileName, error)) {
        std::ifstream file(FileName, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::string content = text.str();
        if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
        SpecContent = ReplaceAll(std::move(content), "@BASEURL@", BaseURL);
        return;
    }
    SpecContent = "{\"openapi\":\"3.0.0\",\"info\":{\"title\":\"Notes API\",\"version\":\"1.0.0\",\"description\":\"" +
                  kvUtils::EscapeJSONString("Missing " + FileName + ", the API documentation is empty") +
                  "\"},\"servers\":[{\"url\":\"" + kvUtils::EscapeJSONString(BaseURL) + "\"}],\"paths\":{}}";
}

std::string TAPIDoc::ConfigJSON() const {
    std::vector<std::string> members;
    const auto text = [&](const char* Key, const std::string& Value) {
        members.push_back(ScriptJsonString(Key) + ": " + ScriptJsonString(Value));
    };
    const auto flag = [&](const char* Key, bool Value) {
        members.push_back(ScriptJsonString(Key) + ": " + (Value ? "true" : "false"));
    };
    if (!SpecURL.empty())
        text("url", SpecURL);
    else if (!SpecContent.empty())
        text("contentElementId", ID + "_spec");
    for (const TOptionKey& option : OptionKeys)
        flag(option.Key, Options.Contains(option.Option));
    text("theme", ThemeText(Theme));
    flag("bootstrapTheme", BootstrapTheme);
    const std::pair<const char*, const std::string*> optional[] = {
        {"headingText", &HeadingText}, {"serverUrl", &ServerURL}, {"proxyUrl", &ProxyURL},
        {"height", &Height},           {"credentials", &FetchCredentials}, {"customCss", &CustomCSS},
    };
    for (const auto& [key, value] : optional)
        if (!value->empty()) text(key, *value);
    std::string json = "{";
    for (size_t i = 0; i < members.size(); ++i)
        json += (i ? ", " : "") + members[i];
    return json + "}";
}

// --- the renderer ----------------------------------------------------------------------------------

void TAPIDocRenderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    // The viewer is left-to-right whatever the page's direction.
    Scope.Attributes.Add("dir", "ltr", ssOuter);
    Scope.Classes.Add("kvw-apidoc-container", ssOuter);
    Scope.Classes.Add("w-100", ssOuter);
}

void TAPIDocRenderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoInnerRender(Scope, Ctx);
    auto* doc = As<TAPIDoc>(Scope);
    if (!doc) return;
    if (doc->ID.empty()) throw EkvException("ID is required for: " + doc->ClassName());
    const std::string config = doc->ConfigJSON();
    W(Ctx).WriteLn("<div" + Scope.ToString(true) + "></div>");
    if (doc->SpecURL.empty() && !doc->SpecContent.empty())
        W(Ctx).WriteLn("<script type=\"text/template\" id=\"" + kvWebElements::EscapeAttr(doc->ID + "_spec") + "\">" +
                       DocumentForScript(doc->SpecContent) + "</script>");
    W(Ctx).AddEmbedScript("(function () {\n"
                          "  function init() {\n"
                          "    var target = document.getElementById(" + ScriptJsonString(doc->ID) + ");\n"
                          "    if (target && window.kvwAPIDoc && typeof kvwAPIDoc.render === \"function\")\n"
                          "      kvwAPIDoc.render(target, " + config + ");\n"
                          "  }\n"
                          "  if (document.readyState === \"loading\") document.addEventListener(\"DOMContentLoaded\", init);\n"
                          "  else init();\n"
                          "})();",
                          false);
}

// --- the library -------------------------------------------------------------------------------------

void TAPIDoc_Library::Created() {
    Sources().Add(stScript, stResource, "apidoc.js", "?kivolib\\web\\source\\kvwAPIDoc.js", "", {libDefer, libCross});
}

namespace {

struct TRegistrar {
    TRegistrar() {
        if (!kvWebElements::Libraries().FindLibrary<TAPIDoc_Library>())
            kvWebElements::Libraries().RegisterLibrary<TAPIDoc_Library>(0);
        TBSRenderer::ClassElementRenderers().RegisterRenderer<TAPIDoc, TAPIDocRenderer>();
    }
} registrar;

} // namespace
