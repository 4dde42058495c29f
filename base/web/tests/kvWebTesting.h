#pragma once

// Helpers of the web element tests: an HTML renderer with test elements, and
// a page rendered into memory without a server.

#include "base/web/kvWebElements.h"

#include "platform/rtl/rtlStreams.h"

#include <string>

namespace kvwtest {

// An element whose renderer raises "boom".
class TBoom : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TBoom, "TBoom", THTML::THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

class TBoomRenderer : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TBoomRenderer, "TBoomRenderer", TkvwHTMLRenderer::THTMLElement)
protected:
    void DoEnterRender(TkvwScope&, TkvwContext&) override { throw EkvException("boom"); }
};

// An input-like element that carries the id extension.
class TInput : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TInput, "THTML.TInput", THTML::THTMLElement, TID_Extension)
public:
    using THTMLElement::THTMLElement;
};

// Writes its name and its scope's attributes: "<p name a=..>".
class TTagRenderer : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TTagRenderer, "TTagRenderer", TkvwHTMLRenderer::THTMLElement)
protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override {
        Ctx.Writer()->WriteLn("<p" + Scope.ToString(true) + ">" + kvWebElements::EscapeHTML(Scope.Element->Name) + "</p>");
        THTMLElement::DoInnerRender(Scope, Ctx);
    }
};

class TTag : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TTag, "TTag", THTML::THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

class TTestRenderer : public TkvwHTMLRenderer {
    KVW_RENDERER_CLASS(TTestRenderer, "TTestRenderer")
public:
    using TkvwHTMLRenderer::TkvwHTMLRenderer;
    static void RegisterElements(TkvwElementRenderers& Registry) {
        TkvwHTMLRenderer::RegisterElements(Registry);
        Registry.RegisterRenderer<TBoom, TBoomRenderer>();
        Registry.RegisterRenderer<TTag, TTagRenderer>();
    }
};

// A page of a web without a module, rendered into memory.
struct TPage {
    TPage() : Web(rtl::New<TkvwWeb>(nullptr)), Schema(rtl::New<THTML>(Web.get(), "page", "page")) {}

    std::string Render(TDirection Direction = dirLeftToRight, const std::string& Language = "en") {
        auto renderer = rtl::New<TTestRenderer>(nullptr);
        TMemoryStream memory;
        TkvTidyWriter writer("", &memory);
        TkvwContext ctx(nullptr, Web.get(), renderer.get(), &writer);
        ctx.Schema = Schema.get();
        ctx.Element = Schema.get();
        ctx.Direction = Direction;
        ctx.Language = Language;
        if (!Schema->State().Contains(estComposed)) Schema->Compose(ctx);
        Schema->PrepareRenderer(ctx);
        for (auto& require : Requires)
            require(*renderer);
        Schema->Render(ctx);
        return std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
    }

    std::unique_ptr<TkvwWeb> Web;
    std::unique_ptr<THTML> Schema;
    std::vector<std::function<void(TkvwRenderer&)>> Requires;
};

} // namespace kvwtest
