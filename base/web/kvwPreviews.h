#pragma once

// File previews: links and table cells marked so that the page script
// (browser/kvwPreviews.js, built in as "kvwPreviews.js") opens the file in a
// preview window (image, video, audio, PDF, text) instead of following the
// link. The server writes data attributes only; the script reads them and the
// translated texts of the "kvw-preview-config" JSON script in the head.
//
//   W(Ctx).WriteLn("<a href=\"...\" " + TkvwPreview::Attributes(Ctx, url, name, mime, size, download) + ">");
//   auto* link = TkvwElement::New<TkvwPreviewLink>(Parent, url, caption);

#include "base/web/kvBootstraps.h"

enum TkvwPreviewKind : int { pkAuto, pkImage, pkVideo, pkAudio, pkPDF, pkText, pkOther };

// The class operations of previews.
class TkvwPreview {
public:
    // "auto", "image", "video", "audio", "pdf", "text", "other".
    static std::string KindToStr(TkvwPreviewKind AKind);
    // Makes the page include the preview library.
    static void Require(TkvwContext& Ctx);
    // The HTML attributes of a preview trigger: data-kvw-preview-url always,
    // then -name, -mime, -size and -download when not empty and -kind when
    // not pkAuto; values escaped and in double quotes.
    static std::string AttributesOf(const std::string& AURL, const std::string& AName = {},
                                    const std::string& AMime = {}, const std::string& ASize = {},
                                    const std::string& ADownloadURL = {}, TkvwPreviewKind AKind = pkAuto);
    // Require, then AttributesOf.
    static std::string Attributes(TkvwContext& Ctx, const std::string& AURL, const std::string& AName = {},
                                  const std::string& AMime = {}, const std::string& ASize = {},
                                  const std::string& ADownloadURL = {}, TkvwPreviewKind AKind = pkAuto);
};

// A link that opens its file in the preview window; without a URL it is a
// plain link.
class TkvwPreviewLink : public THTML::TLink {
    KVW_ELEMENT_CLASS(TkvwPreviewLink, "TkvwPreviewLink", THTML::TLink)
public:
    using THTML::TLink::TLink;
    TkvwPreviewLink(TkvwElement* AParent, const std::string& AURL, const std::string& ACaption)
        : THTML::TLink(AParent, AURL, ACaption) {
        SetURL(AURL);
    }

    const std::string& URL() const { return FURL; }
    // Both the preview address and the link's location.
    void SetURL(const std::string& Value) {
        FURL = Value;
        Location = Value;
    }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    const std::string& Mime() const { return FMime; }
    void SetMime(const std::string& Value) { FMime = Value; }
    // The size as shown ("1.5 KB").
    const std::string& FileSize() const { return FFileSize; }
    void SetFileSize(const std::string& Value) { FFileSize = Value; }
    const std::string& DownloadURL() const { return FDownloadURL; }
    void SetDownloadURL(const std::string& Value) { FDownloadURL = Value; }
    TkvwPreviewKind Kind() const { return FKind; }
    void SetKind(TkvwPreviewKind Value) { FKind = Value; }

protected:
    void DoRequired(TkvwContext& Ctx) override;

private:
    std::string FURL;
    std::string FTitle;
    std::string FMime;
    std::string FFileSize;
    std::string FDownloadURL;
    TkvwPreviewKind FKind = pkAuto;
};

class TkvwPreviewLink_Renderer : public TBSRenderer::TLink {
    KVW_ELEMENT_RENDERER_CLASS(TkvwPreviewLink_Renderer, "TkvwPreviewLink_Renderer", TBSRenderer::TLink)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

// The preview window's script and style, and its translated texts.
class TkvwPreview_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TkvwPreview_Library"; }
    void Created() override;
    // The sources, then the "kvw-preview-config" JSON script.
    void AddHead(TkvwContext& Ctx) override;
};
