#pragma once

// The HTML schema (a topic header of kvWebElements.h): the schema class of HTML
// pages, the page frame (document, body and its parts), and the element
// classes the HTML renderer draws: comments, scripts, script and style
// files, outputs and compose blocks. The rest of the element set builds on
// these.

#include "base/web/kvWebElementsSchemas.h"

using TRenderProc = std::function<void(TkvwScope& Scope, TkvwContext& Ctx)>;

class THTML : public TkvwSchema {
    KVW_SCHEMA_CLASS(THTML, "THTML", TkvwSchema)
public:
    using TkvwSchema::TkvwSchema;
    // Builds the document (and so the page frame).
    void Created() override;

    enum TClickType : int { clickNavigate, clickNewWindow, clickAction, clickNone };
    enum TPanelMode : int { emdUndefined, emdColumn, emdRow };
    enum TDropdownOption : int { dropArrow, dropSplit, dropEnd };
    using TDropdownOptions = TSet<TDropdownOption, 3>;
    enum TkvwLabelLayout : int { lfUndefined, lfSide, lfAbove, lfFloating };
    using THeadingLevel = Integer; // 1..6
    enum THeadingStyleItem : int { hsMuted };
    using THeadingStyle = TSet<THeadingStyleItem, 1>;
    using TComposeProc = std::function<void(TkvwElement* Inner, TkvwContext& Ctx)>;

    class THTMLElement;
    class THTMLComponent;
    class THTMLControl;
    class TCustomFormControl;
    class THTMLFormControl;
    class THTMLItem;
    class TClickable;
    class THTMLLayout;
    class THTMLGroup;
    class TNavBar;
    class TMenuBar;
    class TNavTools;
    class TNavDropdown;
    class TBox;
    class TBar;
    class TRow;
    class TColumn;
    class TCustomPanel;
    class TPanel;
    class TCard;
    class TCardHeader;
    class TCardFooter;
    class TAccordion;
    class TAccordionSection;
    class TCollapseCaption;
    class TDropdown;
    class TPopupMenu;
    class TGroupButtons;
    class TToolbar;
    class TGroup;
    class TParagraph;
    class THeading;
    class TCode;
    class TMultilineCode;
    class TSpan;
    class TSpanButton;
    class TBadge;
    class TBreak;
    class THorzLine;
    class TTag;
    class TLink;
    class TDropdownItem;
    class TNavItem;
    class TMenuItem;
    class TSubMenu;
    class TCustomButton;
    class TButton;
    class TToolButton;
    class TThemeButton;
    class TFormButton;
    class TSubmitForm;
    class TResetForm;
    class TLinkButton;
    class TActionForm;
    class TCookieButton;
    class TCookieButtons;
    class TForm;
    class TCustomInput;
    class TInput;
    class TUsername;
    class TPassword;
    class TNewPassword;
    class TIntegerInput;
    class TDateInput;
    class TTimeInput;
    class TDateTimeInput;
    class TCountInput;
    class TMaskInput;
    class TSelect;
    class TTextArea;
    class TCheckbox;
    class THiddenInput;
    class TCustomImage;
    class TImage;
    class TImageFile;
    class TImageMemory;
    class TFolder;
    class TAction;
    class TAssets;
    class TDocument;
    class TBody;
    class THeader;
    class TContent;
    class TSideBar;
    class TMain;
    class TFooter;
    class TToast;
    class TComment;
    class TJSScript;
    class TJSFile;
    class TCSSFile;
    class TOutput;
    class TCompose;
    class TIntervalCompose;

    TDocument* Document() const { return FDocument; }

private:
    TDocument* FDocument = nullptr;
};

class THTML::THTMLElement : public TkvwElement {
    KVW_ELEMENT_CLASS(THTMLElement, "THTML.THTMLElement", TkvwElement)
public:
    using TkvwElement::TkvwElement;
    TkvwBind Bind;
};

class THTML::THTMLComponent : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(THTMLComponent, "THTML.THTMLComponent", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    bool Active = false;
    bool Disabled = false;
};

class THTML::THTMLControl : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(THTMLControl, "THTML.THTMLControl", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
    TColSize Size;
    TkvwShadow Shadow = shadowUndefined;
    std::string Hint;
    TItemStyle Style = styleUndefined;
};

// Serves the files of the schema's public folder under its path.
class THTML::TAssets : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TAssets, "THTML.TAssets", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    std::string PublicPath;
    TmodServeFiles ServeFiles;
    std::string GetContentType(const std::string& ARoute) override;

protected:
    void DoRespond(TkvwContext& Ctx) override;
};

class THTML::TDocument : public THTML::TAssets {
    KVW_ELEMENT_CLASS(TDocument, "THTML.TDocument", TAssets)
public:
    using TAssets::TAssets;
    // Creates the body.
    void Created() override;
    std::string Title;
    TBody* Body() const { return FBody; }

private:
    TBody* FBody = nullptr;
};

class THTML::THeader : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(THeader, "THTML.THeader", THTMLControl)
public:
    using THTMLControl::THTMLControl;
    void Created() override;
    // Both bars are made on first use.
    TNavBar* NavBar();
    TMenuBar* MenuBar();

private:
    TNavBar* FNavBar = nullptr;
    TMenuBar* FMenuBar = nullptr;
};

class THTML::TContent : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TContent, "THTML.TContent", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
    bool Wide = false;
};

class THTML::TSideBar : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TSideBar, "THTML.TSideBar", THTMLControl, TID_Extension)
public:
    using THTMLControl::THTMLControl;
    void Created() override;
    TTheme Theme = themeUndefined;
    bool CanRender() override { return RenderIt() && Count() > 0; }
};

class THTML::TMain : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TMain, "THTML.TMain", THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

class THTML::TFooter : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TFooter, "THTML.TFooter", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
};

class THTML::TToast : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TToast, "THTML.TToast", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
};

// The page's body with its parts (header, content with side bar and main
// area, footer, toast area).
class THTML::TBody : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TBody, "THTML.TBody", THTMLElement)
public:
    TBody(TkvwElement* AParent, TkvwElementKinds AKind);
    THeader* Header() const { return FHeader; }
    TSideBar* SideBar() const { return FSideBar; }
    TMain* Main() const { return FMain; }
    TFooter* Footer() const { return FFooter; }
    TToast* Toast() const { return FToast; }
    TTheme Theme = themeUndefined;
    std::string FontName;
    bool Wide() const { return FContent->Wide; }
    void SetWide(bool Value) { FContent->Wide = Value; }

private:
    THeader* FHeader;
    TContent* FContent;
    TSideBar* FSideBar;
    TMain* FMain;
    TFooter* FFooter;
    TToast* FToast;
};

class THTML::TComment : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TComment, "THTML.TComment", THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

class THTML::TJSScript : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TJSScript, "THTML.TJSScript", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    TJSScript(TkvwElement* AParent, const std::string& AScript) : THTMLElement(AParent, {}), Script(AScript) {}
    std::string Script;
};

class THTML::TJSFile : public TkvwSchema::TFile {
    KVW_ELEMENT_CLASS(TJSFile, "THTML.TJSFile", TkvwSchema::TFile)
public:
    using TkvwSchema::TFile::TFile;
    bool Defer = false;
};

class THTML::TCSSFile : public TkvwSchema::TFile {
    KVW_ELEMENT_CLASS(TCSSFile, "THTML.TCSSFile", TkvwSchema::TFile)
public:
    using TkvwSchema::TFile::TFile;
};

// Writes what its procedure writes.
class THTML::TOutput : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TOutput, "THTML.TOutput", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    TOutput(TkvwElement* AParent, TRenderProc AOnOutput) : THTMLElement(AParent, {}), OnOutput(std::move(AOnOutput)) {}
    TRenderProc OnOutput;
};

using TComposeProc = std::function<void(TkvwElement* Inner, TkvwContext& Ctx)>;

// A block whose content is built afresh by each request that reaches it.
class THTML::TCompose : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TCompose, "THTML.TCompose", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    TCompose(TkvwElement* AParent, TComposeProc AOnCompose)
        : THTMLElement(AParent, {}), OnCompose(std::move(AOnCompose)) {}
    TComposeProc OnCompose;

    class TInner : public TkvwElement {
        KVW_ELEMENT_CLASS(TInner, "THTML.TCompose.TInner", TkvwElement)
    public:
        using TkvwElement::TkvwElement;
        void AttachTo(TkvwElement* Block);
    };

protected:
    virtual void InnerCompose(TkvwElement* /*Inner*/, TkvwContext& /*Ctx*/) {}
    void DoRespond(TkvwContext& Ctx) override;
};

class THTML::TIntervalCompose : public THTML::TCompose {
    KVW_ELEMENT_CLASS(TIntervalCompose, "THTML.TIntervalCompose", TCompose, TID_Extension, TRoute_Extension)
public:
    using TCompose::TCompose;
    std::string Code;
};

class THTMLSchema : public THTML {
    KVW_SCHEMA_CLASS(THTMLSchema, "THTMLSchema", THTML)
public:
    using THTML::THTML;
    // A warning card in the main area linking to LoginPath with the whole
    // request address as "redirect".
    virtual void BuildLoginRequired(TkvwContext& Ctx, const std::string& LoginPath);
    virtual void BuildSideBar(TkvwContext& /*Ctx*/) {}
};

// The HTML renderer: documents, bodies, comments, scripts, files, outputs and
// compose blocks; descendants (the Bootstrap renderer) add the rest.
class TkvwHTMLRenderer : public TkvwRenderer {
public:
    using TkvwRenderer::TkvwRenderer;
    std::string ClassName() const override { return "TkvwHTMLRenderer"; }
    static void RegisterElements(TkvwElementRenderers& Registry);

    class THTMLElement;
    class TComment;
    class TJSScript;
    class TDocument;
    class TBody;
    class TOutput;
    class TCompose;
    class TIntervalCompose;
    class TFile;
    class TJSFile;
    class TCSSFile;
};

class TkvwHTMLRenderer::THTMLElement : public TkvwElementRenderer {
    KVW_ELEMENT_RENDERER_CLASS(THTMLElement, "TkvwHTMLRenderer.THTMLElement", TkvwElementRenderer)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoEnterRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TComment : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TComment, "TkvwHTMLRenderer.TComment", THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TJSScript : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TJSScript, "TkvwHTMLRenderer.TJSScript", THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TDocument : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TDocument, "TkvwHTMLRenderer.TDocument", THTMLElement)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TBody : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TBody, "TkvwHTMLRenderer.TBody", THTMLElement)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TOutput : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TOutput, "TkvwHTMLRenderer.TOutput", THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TCompose : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TCompose, "TkvwHTMLRenderer.TCompose", THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TIntervalCompose : public TkvwHTMLRenderer::TCompose {
    KVW_ELEMENT_RENDERER_CLASS(TIntervalCompose, "TkvwHTMLRenderer.TIntervalCompose", TCompose)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TFile : public TkvwElementRenderer {
    KVW_ELEMENT_RENDERER_CLASS(TFile, "TkvwHTMLRenderer.TFile", TkvwElementRenderer)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TJSFile : public TkvwHTMLRenderer::TFile {
    KVW_ELEMENT_RENDERER_CLASS(TJSFile, "TkvwHTMLRenderer.TJSFile", TFile)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwHTMLRenderer::TCSSFile : public TkvwHTMLRenderer::TFile {
    KVW_ELEMENT_RENDERER_CLASS(TCSSFile, "TkvwHTMLRenderer.TCSSFile", TFile)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

// The element classes of the page frame above, whose factories kvWebElementsHTML.cpp instantiates.
#define KVW_HTML_ELEMENTS(X)                                                                                           \
    X(THTML::THTMLElement)                                                                                             \
    X(THTML::THTMLComponent)                                                                                           \
    X(THTML::THTMLControl)                                                                                             \
    X(THTML::TAssets)                                                                                                  \
    X(THTML::TDocument)                                                                                                \
    X(THTML::THeader)                                                                                                  \
    X(THTML::TContent)                                                                                                 \
    X(THTML::TSideBar)                                                                                                 \
    X(THTML::TMain)                                                                                                    \
    X(THTML::TFooter)                                                                                                  \
    X(THTML::TToast)                                                                                                   \
    X(THTML::TBody)                                                                                                    \
    X(THTML::TComment)                                                                                                 \
    X(THTML::TJSScript)                                                                                                \
    X(THTML::TJSFile)                                                                                                  \
    X(THTML::TCSSFile)                                                                                                 \
    X(THTML::TOutput)                                                                                                  \
    X(THTML::TCompose)                                                                                                 \
    X(THTML::TCompose::TInner)                                                                                         \
    X(THTML::TIntervalCompose)
KVW_HTML_ELEMENTS(KVW_EXTERN_ELEMENT_FACTORY)

// The element renderer classes of the HTML renderer above, whose factories kvWebElementsHTML.cpp instantiates.
#define KVW_HTML_ELEMENT_RENDERERS(X)                                                                                  \
    X(TkvwHTMLRenderer::THTMLElement)                                                                                  \
    X(TkvwHTMLRenderer::TComment)                                                                                      \
    X(TkvwHTMLRenderer::TJSScript)                                                                                     \
    X(TkvwHTMLRenderer::TDocument)                                                                                     \
    X(TkvwHTMLRenderer::TBody)                                                                                         \
    X(TkvwHTMLRenderer::TOutput)                                                                                       \
    X(TkvwHTMLRenderer::TCompose)                                                                                      \
    X(TkvwHTMLRenderer::TIntervalCompose)                                                                              \
    X(TkvwHTMLRenderer::TFile)                                                                                         \
    X(TkvwHTMLRenderer::TJSFile)                                                                                       \
    X(TkvwHTMLRenderer::TCSSFile)
KVW_HTML_ELEMENT_RENDERERS(KVW_EXTERN_ELEMENT_RENDERER_FACTORY)
