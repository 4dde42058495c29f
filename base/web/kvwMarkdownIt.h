#pragma once

// The markdown element: markdown text converted to HTML in the browser by
// markdown-it, optionally sanitised (DOMPurify) and highlighted
// (highlight.js). MarkdownItWrite writes the same block without an element.

#include "base/web/kvBootstraps.h"

enum TMarkdownItOption : int {
    mioHTML,
    mioXHTMLOut,
    mioBreaks,
    mioLinkify,
    mioTypographer,
    mioSanitize,
    mioTaskLists,
    mioHighlight
};
using TMarkdownItOptions = TSet<TMarkdownItOption, 8>;

class TMarkdownIt : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TMarkdownIt, "TMarkdownIt", THTML::THTMLControl)
public:
    using THTMLControl::THTMLControl;
    void Created() override;

    std::string Source;
    TMarkdownItOptions Options;

protected:
    void DoRequired(TkvwContext& Ctx) override;
};

class TMarkdownItRenderer : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TMarkdownItRenderer, "TMarkdownItRenderer", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TMarkdownIt_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TMarkdownIt_Library"; }
    void Created() override;
};

namespace kvwMarkdownIt {

// Requires Bootstrap, its icons, markdown-it and highlight.js.
void MarkdownItRequire(TkvwContext& Ctx);
// A markdown block for ID (raises "ID is required for markdown block" when
// it is empty): the container, its source template and its render script.
void MarkdownItWrite(TkvwContext& Ctx, const std::string& ID, const std::string& Source, TMarkdownItOptions Options,
                     const std::string& ExtraClasses);
void MarkdownItWrite(TkvwContext& Ctx, const std::string& ID, const std::string& Source);

// The source template and the render script of a block whose container is
// written (the element renderer writes its own container).
void WriteSourceAndScript(TkvwContext& Ctx, const std::string& ID, const std::string& Source,
                          TMarkdownItOptions Options);

} // namespace kvwMarkdownIt
