#pragma once

// Markdown text converted to HTML in the browser by marked, styled as GitHub
// markdown and, by default, sanitised with DOMPurify.

#include "base/web/kvBootstraps.h"

enum TMarkedOption : int { mdoSanitize, mdoMermaid, mdoMath };
using TMarkedOptions = TSet<TMarkedOption, 3>;

class TMarked : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TMarked, "TMarked", THTML::THTMLControl)
public:
    using THTMLControl::THTMLControl;
    void Created() override;

    std::string Source;
    // Only mdoSanitize changes the output.
    TMarkedOptions Options;

protected:
    void DoRequired(TkvwContext& Ctx) override;
};

class TMarkedRenderer : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TMarkedRenderer, "TMarkedRenderer", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TMarked_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TMarked_Library"; }
    void Created() override;
};
