#pragma once

// The API documentation element: an OpenAPI or Swagger document shown as
// browsable API documentation with a try-it panel. The server writes an empty
// container, the document (or its address) and a start-up script; the viewer
// script (browser/kvwAPIDoc.js, built into the library as "apidoc.js") draws
// the page in the browser.

#include "base/web/kvBootstraps.h"

enum TAPIDocOption : int {
    adoShowSidebar,
    adoShowSearch,
    adoShowTryIt,
    adoShowDownload,
    adoFillBodyExample,
    adoShowCurl,
    adoBodyFields,
    adoHideModels,
    adoSortTags,
    adoSortOperations,
    adoExpandOperations,
    adoExpandSchemas,
    adoExpandSections
};
using TAPIDocOptions = TSet<TAPIDocOption, 13>;
enum TAPIDocTheme : int { adtAuto, adtLight, adtDark };

class TAPIDoc : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TAPIDoc, "TAPIDoc", THTML::THTMLControl)
public:
    using THTMLControl::THTMLControl;
    void Created() override;

    std::string SpecURL;
    // The document itself (JSON), used when SpecURL is empty.
    std::string SpecContent;
    TAPIDocOptions Options;
    TAPIDocTheme Theme = adtAuto;
    bool BootstrapTheme = true;
    std::string HeadingText;
    std::string ServerURL;
    // Try-it requests go through it; "{url}" stands for the target address.
    std::string ProxyURL;
    std::string Height;
    std::string FetchCredentials;
    std::string CustomCSS;
    // Replaces "@BASEURL@" in a loaded document.
    std::string BaseURL;

    // SpecContent from the file (UTF-8, a byte-order mark skipped); a
    // missing file gives a small document that names it in its description.
    virtual void LoadFromFile(const std::string& FileName);
    // The viewer's configuration object as JSON text.
    std::string ConfigJSON() const;

protected:
    void DoRequired(TkvwContext& Ctx) override;
};

class TAPIDocRenderer : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TAPIDocRenderer, "TAPIDocRenderer", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

// The viewer script, built into the library.
class TAPIDoc_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TAPIDoc_Library"; }
    void Created() override;
};

namespace kvwAPIDoc {

// The viewer's version, as its script reports it.
inline constexpr const char* ViewerVersion = "1.22";

} // namespace kvwAPIDoc
