/*
 * Shows Markdown by leaving the conversion to the browser. The renderer writes an empty div, the
 * Markdown as a JSON data block beside it, and a script that parses the block with marked and puts
 * the HTML into the div. The element's ID links the three, and its options decide whether
 * DOMPurify runs in between. The library supplies both scripts and the style sheet, and a static
 * object registers it together with the renderer.
 */
#include "base/webservices/kvwMarked.h"
#include "base/web/kvBootstrapsWriting.h"

using kvBootstraps::writing::As;
using kvBootstraps::writing::W;
using kvWebElements::ScriptJsonString;

void TMarked::Created() {
    THTMLControl::Created();
    // Sanitising is on unless the owner changes Options after this call.
    Options = {mdoSanitize};
}

void TMarked::DoRequired(TkvwContext& Ctx) {
    THTMLControl::DoRequired(Ctx);
    Ctx.Require<TBootstrap_Library>();
    Ctx.Require<TBootstrapIcons_Library>();
    Ctx.Require<TMarked_Library>();
}

void TMarkedRenderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("markdown-body", ssOuter);
    Scope.Classes.Add("m-1", ssOuter);
}

void TMarkedRenderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoInnerRender(Scope, Ctx);
    auto* marked = As<TMarked>(Scope);
    if (!marked) return;
    // An ID "doc" names the output div, and "doc_src" names the data block; without an ID the
    // script could find neither.
    if (marked->ID.empty()) throw EkvException("ID is required for: " + marked->ClassName());
    W(Ctx).WriteLn("<div" + Scope.ToString(true) + "></div>");
    // A JSON text whose < and > are escapes: the source can neither end the
    // element nor move the tokenizer into an escaped state ("<!--<script>").
    W(Ctx).WriteLn("<script type=\"application/json\" id=\"" + kvWebElements::EscapeAttr(marked->ID + "_src") +
                   "\">" + ScriptJsonString(marked->Source) + "</script>");
    // Waiting for DOMContentLoaded means that the elements above have been parsed. JSON.parse
    // undoes the escaping of the data block, so marked receives the Markdown as it was in Source.
    std::string script = "document.addEventListener(\"DOMContentLoaded\", function () {\n"
                         "  var src = document.getElementById(" + ScriptJsonString(marked->ID + "_src") + ");\n"
                         "  var out = document.getElementById(" + ScriptJsonString(marked->ID) + ");\n"
                         "  if (!src || !out) return;\n"
                         "  var html = marked.parse(JSON.parse(src.textContent));\n";
    // This works on the HTML that marked produced, so it has to stand after the parse and before
    // the assignment to innerHTML.
    if (marked->Options.Contains(mdoSanitize)) script += "  html = DOMPurify.sanitize(html);\n";
    script += "  out.innerHTML = html;\n"
              "});";
    W(Ctx).AddEmbedScript(script, false);
}

void TMarked_Library::Created() {
    const std::string npm = std::string(kvWebElements::NpmCDN) + "/npm/";
    // The package has no minified sheet; marked is pinned, as its copy is.
    Sources().Add(stStyle, npm + "github-markdown-css@5.9.0/", "github-markdown.css", TLibraryOptions{});
    Sources().Add(stScript, npm + "marked@15.0.12/", "marked.min.js", TLibraryOptions{});
    Sources().Add(stScript, std::string(kvWebElements::LibraryCDN) + "/ajax/libs/dompurify/3.2.4/", "purify.min.js",
                  TLibraryOptions{});
}

namespace {

// Registers during static set-up, before main begins; the lookup keeps the library from being
// added twice.
struct TRegistrar {
    TRegistrar() {
        if (!kvWebElements::Libraries().FindLibrary<TMarked_Library>())
            kvWebElements::Libraries().RegisterLibrary<TMarked_Library>(0);
        TBSRenderer::ClassElementRenderers().RegisterRenderer<TMarked, TMarkedRenderer>();
    }
} registrar;

} // namespace
