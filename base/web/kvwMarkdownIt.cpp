/*
 * Writes a markdown block as three parts: an empty container, a JSON script element with the
 * source, and a script that renders that source into the container in the browser. MarkdownItWrite
 * and TMarkdownItRenderer both end in WriteSourceAndScript, so they share the script and differ in
 * how the container is written. The ID ties the parts together: the source's id is the container's
 * plus "_src". The page also needs the libraries of MarkdownItRequire; the element asks for them
 * in DoRequired, while a caller of MarkdownItWrite must ask itself.
 */
#include "base/web/kvwMarkdownIt.h"
#include "base/web/kvBootstrapsWriting.h"

using kvBootstraps::writing::As;
using kvBootstraps::writing::W;
using kvWebElements::EscapeAttr;
using kvWebElements::ScriptJsonString;

namespace {

std::string Flag(bool Value) {
    return Value ? "true" : "false";
}

// The options object handed to markdownit().
std::string OptionsJSON(TMarkdownItOptions Options) {
    // Holds just the options that markdown-it reads itself; mioSanitize, mioTaskLists and
    // mioHighlight become script lines in WriteSourceAndScript instead. For {mioHTML} the text
    // starts {"html": true, "xhtmlOut": false.
    return "{\"html\": " + Flag(Options.Contains(mioHTML)) + ", \"xhtmlOut\": " + Flag(Options.Contains(mioXHTMLOut)) +
           ", \"breaks\": " + Flag(Options.Contains(mioBreaks)) + ", \"linkify\": " +
           Flag(Options.Contains(mioLinkify)) + ", \"typographer\": " + Flag(Options.Contains(mioTypographer)) + "}";
}

// The highlight function: the language name is cut to safe characters; an
// unknown language (or no highlight.js) gives the text escaped.
const char* const HighlightFunction =
    "    mdOptions.highlight = function (str, lang) {\n"
    "      var name = String(lang || \"\").replace(/[^A-Za-z0-9_+#.\\-]/g, \"\");\n"
    "      if (name && window.hljs && hljs.getLanguage(name)) {\n"
    "        try {\n"
    "          return '<pre><code class=\"hljs language-' + name + '\">' +\n"
    "            hljs.highlight(str, { language: name, ignoreIllegals: true }).value + '</code></pre>';\n"
    "        } catch (e) {}\n"
    "      }\n"
    "      return '<pre><code class=\"hljs\">' + str.replace(/&/g, \"&amp;\").replace(/</g, \"&lt;\").replace(/>/g, \"&gt;\") + '</code></pre>';\n"
    "    };\n";

} // namespace

namespace kvwMarkdownIt {

void MarkdownItRequire(TkvwContext& Ctx) {
    Ctx.Require<TBootstrap_Library>();
    Ctx.Require<TBootstrapIcons_Library>();
    Ctx.Require<TMarkdownIt_Library>();
    Ctx.Require<THighlightJS_Library>();
}

void WriteSourceAndScript(TkvwContext& Ctx, const std::string& ID, const std::string& Source,
                          TMarkdownItOptions Options) {
    // The source travels as a JSON text whose < and > are escapes: no text of a
    // note can end the element or move the tokenizer into an escaped state
    // ("<!--<script>"), which would swallow the rest of the page.
    W(Ctx).WriteLn("<script type=\"application/json\" id=\"" + EscapeAttr(ID + "_src") + "\">" +
                   ScriptJsonString(Source) + "</script>");
    // Without the container or the source element the script does nothing; without markdown-it it
    // shows the source as plain text. The IDs go in as JSON strings, quotes included.
    std::string script = "(function () {\n"
                         "  var out = document.getElementById(" + ScriptJsonString(ID) + ");\n"
                         "  if (!out) return;\n"
                         "  function render() {\n"
                         "    var src = document.getElementById(" + ScriptJsonString(ID + "_src") + ");\n"
                         "    if (!src) return;\n"
                         "    var text = JSON.parse(src.textContent);\n"
                         "    if (typeof window.markdownit !== \"function\") { out.textContent = text; return; }\n"
                         "    var mdOptions = " + OptionsJSON(Options) + ";\n";
    // Must stand between the creation of mdOptions and the markdownit(mdOptions) call, because the
    // function is assigned to that object.
    if (Options.Contains(mioHighlight)) script += HighlightFunction;
    script += "    var md = window.markdownit(mdOptions);\n";
    if (Options.Contains(mioTaskLists))
        script += "    if (window.markdownitTaskLists) md.use(window.markdownitTaskLists);\n";
    script += "    var html = md.render(text);\n";
    // Without DOMPurify the block falls back to plain text, so unsanitised HTML never reaches
    // innerHTML when mioSanitize is set. This step has to stay before the assignment below.
    if (Options.Contains(mioSanitize))
        script += "    if (!window.DOMPurify) { out.textContent = text; return; }\n"
                  "    html = DOMPurify.sanitize(html);\n";
    // The libraries load deferred, and deferred scripts run before DOMContentLoaded, so a page
    // still loading waits for that event. A block added later renders at once.
    script += "    out.innerHTML = html;\n"
              "  }\n"
              "  if (document.readyState === \"loading\") document.addEventListener(\"DOMContentLoaded\", render);\n"
              "  else render();\n"
              "})();";
    W(Ctx).AddEmbedScript(script, false);
}

void MarkdownItWrite(TkvwContext& Ctx, const std::string& ID, const std::string& Source, TMarkdownItOptions Options,
                     const std::string& ExtraClasses) {
    // Checked before the writer, so an empty ID raises even when there is nothing to write to.
    if (ID.empty()) throw EkvException("ID is required for markdown block");
    if (!Ctx.Writer()) return;
    const std::string classes = ExtraClasses.empty() ? "markdown-body" : "markdown-body " + ExtraClasses;
    W(Ctx).WriteLn("<div class=\"" + EscapeAttr(classes) + "\" id=\"" + EscapeAttr(ID) + "\" dir=\"auto\"></div>");
    WriteSourceAndScript(Ctx, ID, Source, Options);
}

void MarkdownItWrite(TkvwContext& Ctx, const std::string& ID, const std::string& Source) {
    // The same options as TMarkdownIt::Created sets; change both together.
    MarkdownItWrite(Ctx, ID, Source, {mioHTML, mioLinkify, mioSanitize}, "");
}

} // namespace kvwMarkdownIt

// --- the element and its renderer ----------------------------------------------------------------

void TMarkdownIt::Created() {
    THTMLControl::Created();
    Options = {mioHTML, mioLinkify, mioSanitize};
}

void TMarkdownIt::DoRequired(TkvwContext& Ctx) {
    THTMLControl::DoRequired(Ctx);
    kvwMarkdownIt::MarkdownItRequire(Ctx);
}

void TMarkdownItRenderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("markdown-body", ssOuter);
}

void TMarkdownItRenderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoInnerRender(Scope, Ctx);
    auto* markdown = As<TMarkdownIt>(Scope);
    if (!markdown) return;
    // The script finds its container and source by ID, so an element without one could not be
    // rendered.
    if (markdown->ID.empty()) throw EkvException("ID is required for: " + markdown->ClassName());
    W(Ctx).WriteLn("<div" + Scope.ToString(true) + "></div>");
    kvwMarkdownIt::WriteSourceAndScript(Ctx, markdown->ID, markdown->Source, markdown->Options);
}

// --- the library ---------------------------------------------------------------------------------------

void TMarkdownIt_Library::Created() {
    const std::string npm = kvWebElements::NpmCDN;
    // Applies to blocks that carry both classes, for example through ExtraClasses
    // "markdown-compact"; it drops the outer margins of the first and last child.
    Sources().AddStyle(".markdown-body.markdown-compact > :first-child { margin-top: 0 !important; }\n"
                       ".markdown-body.markdown-compact > :last-child { margin-bottom: 0 !important; }",
                       "markdown-compact.css", dirUndefined);
    Sources().Add(stScript, npm + "/npm/markdown-it@14.3.0/dist/", "markdown-it.min.js", {libDefer, libCross});
    Sources().Add(stScript, std::string(kvWebElements::LibraryCDN) + "/ajax/libs/dompurify/3.2.4/", "purify.min.js",
                  {libDefer, libCross});
    Sources().Add(stScript, npm + "/npm/markdown-it-task-lists@2.1.1/dist/", "markdown-it-task-lists.min.js",
                  {libDefer, libCross});
}

namespace {

struct TRegistrar {
    TRegistrar() {
        // The static object below runs this during program start-up; the lookup keeps the library
        // from being registered twice.
        if (!kvWebElements::Libraries().FindLibrary<TMarkdownIt_Library>())
            kvWebElements::Libraries().RegisterLibrary<TMarkdownIt_Library>(0);
        TBSRenderer::ClassElementRenderers().RegisterRenderer<TMarkdownIt, TMarkdownItRenderer>();
    }
} registrar;

} // namespace
