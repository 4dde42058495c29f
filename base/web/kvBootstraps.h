#pragma once

// The Bootstrap renderer: the element set of THTML written as Bootstrap 5
// markup (classes, data attributes and, on interactive pages, calls of the
// client script). It keeps the HTML renderer's document, comment, script,
// file, output and compose renderers and adds one element renderer per
// element class, a nested class of the same name. Registered under the name
// "Bootstrap"; its pages link the local copies of Bootstrap and its icons.
//
// Texts and attribute values are escaped: captions, titles and paragraph
// texts as element text, attributes inside double quotes.

#include "base/web/kvWebElements.h"

#include <atomic>

class TBSRenderer : public TkvwHTMLRenderer {
    KVW_RENDERER_CLASS(TBSRenderer, "TBSRenderer")
public:
    using TkvwHTMLRenderer::TkvwHTMLRenderer;
    // Requires Bootstrap and its icons.
    void Created() override;
    void AddHead(TkvwContext& /*Ctx*/) override {}
    static void RegisterElements(TkvwElementRenderers& Registry);

    class THTMLComponent;
    class THTMLControl;
    class THTMLFormControl;
    class THTMLItem;
    class TDocument;
    class TBody;
    class THeader;
    class TNavBar;
    class TMenuBar;
    class TNavTools;
    class TNavDropdown;
    class TNavItem;
    class TMenuItem;
    class TContent;
    class TSideBar;
    class TMain;
    class TToast;
    class TAccordion;
    class TAccordionSection;
    class TInput;
    class TUsername;
    class TPassword;
    class TNewPassword;
    class TIntegerInput;
    class TCountInput;
    class TDateInput;
    class TTimeInput;
    class TDateTimeInput;
    class TMaskInput;
    class TSelect;
    class TTextArea;
    class TCheckbox;
    class THiddenInput;
    class TForm;
    class TButton;
    class TToolButton;
    class TThemeButton;
    class TSubmitForm;
    class TResetForm;
    class TActionForm;
    class TLinkButton;
    class TLink;
    class TDropdownItem;
    class TDropdown;
    class TPopupMenu;
    class TSubMenu;
    class TCustomPanel;
    class TPanel;
    class TCard;
    class TCardHeader;
    class TCardFooter;
    class TCollapseCaption;
    class THTMLLayout;
    class TBox;
    class TBar;
    class TRow;
    class TColumn;
    class TGroup;
    class TGroupButtons;
    class TToolbar;
    class TParagraph;
    class THeading;
    class TSpan;
    class TSpanButton;
    class TBadge;
    class TCode;
    class TMultilineCode;
    class TBreak;
    class THorzLine;
    class TImage;
    class TImageFile;
    class TImageMemory;};

class TBootstrap_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TBootstrap_Library"; }
    void Created() override;
};

class TBootstrapIcons_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TBootstrapIcons_Library"; }
    void Created() override;
};

class TBSRenderer::THTMLComponent : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(THTMLComponent, "TBSRenderer.THTMLComponent", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THTMLControl : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(THTMLControl, "TBSRenderer.THTMLControl", TBSRenderer::THTMLComponent)

public:
    // The image of an item: a symbol as an empty span, a path as an img.
    static void RenderImageLocation(TkvwContext& Ctx, const TImageLocation& Image);

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THTMLFormControl : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(THTMLFormControl, "TBSRenderer.THTMLFormControl", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoEnterRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoLeaveRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THTMLItem : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(THTMLItem, "TBSRenderer.THTMLItem", TBSRenderer::THTMLControl)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TDocument : public TkvwHTMLRenderer::TDocument {
    KVW_ELEMENT_RENDERER_CLASS(TDocument, "TBSRenderer.TDocument", TkvwHTMLRenderer::TDocument)
};

class TBSRenderer::TBody : public TkvwHTMLRenderer::TBody {
    KVW_ELEMENT_RENDERER_CLASS(TBody, "TBSRenderer.TBody", TkvwHTMLRenderer::TBody)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THeader : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(THeader, "TBSRenderer.THeader", TBSRenderer::THTMLControl)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TNavBar : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TNavBar, "TBSRenderer.TNavBar", TBSRenderer::THTMLComponent)

protected:
    virtual void DoRenderBrand(TkvwScope& Scope, TkvwContext& Ctx);
    void DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoLeaveChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TMenuBar : public TBSRenderer::TNavBar {
    KVW_ELEMENT_RENDERER_CLASS(TMenuBar, "TBSRenderer.TMenuBar", TBSRenderer::TNavBar)
};

class TBSRenderer::TNavTools : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TNavTools, "TBSRenderer.TNavTools", TBSRenderer::THTMLComponent)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TNavDropdown : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TNavDropdown, "TBSRenderer.TNavDropdown", TBSRenderer::THTMLComponent)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoLeaveChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TNavItem : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TNavItem, "TBSRenderer.TNavItem", TBSRenderer::THTMLComponent)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TMenuItem : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TMenuItem, "TBSRenderer.TMenuItem", TBSRenderer::THTMLComponent)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TContent : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TContent, "TBSRenderer.TContent", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TSideBar : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TSideBar, "TBSRenderer.TSideBar", TBSRenderer::THTMLControl)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TMain : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TMain, "TBSRenderer.TMain", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TToast : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TToast, "TBSRenderer.TToast", TBSRenderer::THTMLComponent)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TAccordion : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TAccordion, "TBSRenderer.TAccordion", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TAccordionSection : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TAccordionSection, "TBSRenderer.TAccordionSection", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoLeaveChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TInput : public TBSRenderer::THTMLFormControl {
    KVW_ELEMENT_RENDERER_CLASS(TInput, "TBSRenderer.TInput", TBSRenderer::THTMLFormControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TUsername : public TBSRenderer::TInput {
    KVW_ELEMENT_RENDERER_CLASS(TUsername, "TBSRenderer.TUsername", TBSRenderer::TInput)
};

class TBSRenderer::TPassword : public TBSRenderer::TInput {
    KVW_ELEMENT_RENDERER_CLASS(TPassword, "TBSRenderer.TPassword", TBSRenderer::TInput)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TNewPassword : public TBSRenderer::TPassword {
    KVW_ELEMENT_RENDERER_CLASS(TNewPassword, "TBSRenderer.TNewPassword", TBSRenderer::TPassword)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TIntegerInput : public TBSRenderer::TInput {
    KVW_ELEMENT_RENDERER_CLASS(TIntegerInput, "TBSRenderer.TIntegerInput", TBSRenderer::TInput)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TCountInput : public TBSRenderer::TIntegerInput {
    KVW_ELEMENT_RENDERER_CLASS(TCountInput, "TBSRenderer.TCountInput", TBSRenderer::TIntegerInput)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TDateInput : public TBSRenderer::TInput {
    KVW_ELEMENT_RENDERER_CLASS(TDateInput, "TBSRenderer.TDateInput", TBSRenderer::TInput)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TTimeInput : public TBSRenderer::TInput {
    KVW_ELEMENT_RENDERER_CLASS(TTimeInput, "TBSRenderer.TTimeInput", TBSRenderer::TInput)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TDateTimeInput : public TBSRenderer::TInput {
    KVW_ELEMENT_RENDERER_CLASS(TDateTimeInput, "TBSRenderer.TDateTimeInput", TBSRenderer::TInput)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TMaskInput : public TBSRenderer::TInput {
    KVW_ELEMENT_RENDERER_CLASS(TMaskInput, "TBSRenderer.TMaskInput", TBSRenderer::TInput)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TSelect : public TBSRenderer::THTMLFormControl {
    KVW_ELEMENT_RENDERER_CLASS(TSelect, "TBSRenderer.TSelect", TBSRenderer::THTMLFormControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TTextArea : public TBSRenderer::THTMLFormControl {
    KVW_ELEMENT_RENDERER_CLASS(TTextArea, "TBSRenderer.TTextArea", TBSRenderer::THTMLFormControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TCheckbox : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TCheckbox, "TBSRenderer.TCheckbox", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoEnterRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoLeaveRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THiddenInput : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(THiddenInput, "TBSRenderer.THiddenInput", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TForm : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TForm, "TBSRenderer.TForm", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TButton : public TBSRenderer::THTMLItem {
    KVW_ELEMENT_RENDERER_CLASS(TButton, "TBSRenderer.TButton", TBSRenderer::THTMLItem)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TToolButton : public TBSRenderer::TButton {
    KVW_ELEMENT_RENDERER_CLASS(TToolButton, "TBSRenderer.TToolButton", TBSRenderer::TButton)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TThemeButton : public TBSRenderer::TToolButton {
    KVW_ELEMENT_RENDERER_CLASS(TThemeButton, "TBSRenderer.TThemeButton", TBSRenderer::TToolButton)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TSubmitForm : public TBSRenderer::TButton {
    KVW_ELEMENT_RENDERER_CLASS(TSubmitForm, "TBSRenderer.TSubmitForm", TBSRenderer::TButton)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TResetForm : public TBSRenderer::TButton {
    KVW_ELEMENT_RENDERER_CLASS(TResetForm, "TBSRenderer.TResetForm", TBSRenderer::TButton)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TActionForm : public TBSRenderer::TButton {
    KVW_ELEMENT_RENDERER_CLASS(TActionForm, "TBSRenderer.TActionForm", TBSRenderer::TButton)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TLinkButton : public TBSRenderer::THTMLItem {
    KVW_ELEMENT_RENDERER_CLASS(TLinkButton, "TBSRenderer.TLinkButton", TBSRenderer::THTMLItem)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TLink : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TLink, "TBSRenderer.TLink", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TDropdownItem : public TBSRenderer::TLink {
    KVW_ELEMENT_RENDERER_CLASS(TDropdownItem, "TBSRenderer.TDropdownItem", TBSRenderer::TLink)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TDropdown : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TDropdown, "TBSRenderer.TDropdown", TBSRenderer::THTMLControl)

protected:
    void DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TPopupMenu : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TPopupMenu, "TBSRenderer.TPopupMenu", TBSRenderer::THTMLControl)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TSubMenu : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TSubMenu, "TBSRenderer.TSubMenu", TBSRenderer::THTMLControl)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TCustomPanel : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TCustomPanel, "TBSRenderer.TCustomPanel", TBSRenderer::THTMLControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TPanel : public TBSRenderer::TCustomPanel {
    KVW_ELEMENT_RENDERER_CLASS(TPanel, "TBSRenderer.TPanel", TBSRenderer::TCustomPanel)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TCard : public TBSRenderer::TCustomPanel {
    KVW_ELEMENT_RENDERER_CLASS(TCard, "TBSRenderer.TCard", TBSRenderer::TCustomPanel)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TCardHeader : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TCardHeader, "TBSRenderer.TCardHeader", TkvwHTMLRenderer::THTMLElement)
};

class TBSRenderer::TCardFooter : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TCardFooter, "TBSRenderer.TCardFooter", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TCollapseCaption : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TCollapseCaption, "TBSRenderer.TCollapseCaption", TBSRenderer::THTMLControl)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THTMLLayout : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(THTMLLayout, "TBSRenderer.THTMLLayout", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TBox : public TBSRenderer::THTMLLayout {
    KVW_ELEMENT_RENDERER_CLASS(TBox, "TBSRenderer.TBox", TBSRenderer::THTMLLayout)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TBar : public TBSRenderer::THTMLLayout {
    KVW_ELEMENT_RENDERER_CLASS(TBar, "TBSRenderer.TBar", TBSRenderer::THTMLLayout)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TRow : public TBSRenderer::THTMLLayout {
    KVW_ELEMENT_RENDERER_CLASS(TRow, "TBSRenderer.TRow", TBSRenderer::THTMLLayout)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TColumn : public TBSRenderer::THTMLLayout {
    KVW_ELEMENT_RENDERER_CLASS(TColumn, "TBSRenderer.TColumn", TBSRenderer::THTMLLayout)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TGroup : public TBSRenderer::THTMLControl {
    KVW_ELEMENT_RENDERER_CLASS(TGroup, "TBSRenderer.TGroup", TBSRenderer::THTMLControl)

protected:
    void DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TGroupButtons : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TGroupButtons, "TBSRenderer.TGroupButtons", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TToolbar : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TToolbar, "TBSRenderer.TToolbar", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TParagraph : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TParagraph, "TBSRenderer.TParagraph", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THeading : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(THeading, "TBSRenderer.THeading", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TSpan : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TSpan, "TBSRenderer.TSpan", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TSpanButton : public TBSRenderer::TSpan {
    KVW_ELEMENT_RENDERER_CLASS(TSpanButton, "TBSRenderer.TSpanButton", TBSRenderer::TSpan)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TBadge : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TBadge, "TBSRenderer.TBadge", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TCode : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TCode, "TBSRenderer.TCode", TBSRenderer::THTMLComponent)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TMultilineCode : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TMultilineCode, "TBSRenderer.TMultilineCode", TBSRenderer::THTMLComponent)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TBreak : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(TBreak, "TBSRenderer.TBreak", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::THorzLine : public TkvwHTMLRenderer::THTMLElement {
    KVW_ELEMENT_RENDERER_CLASS(THorzLine, "TBSRenderer.THorzLine", TkvwHTMLRenderer::THTMLElement)

protected:
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TImage : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TImage, "TBSRenderer.TImage", TBSRenderer::THTMLComponent)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TImageFile : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TImageFile, "TBSRenderer.TImageFile", TBSRenderer::THTMLComponent)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TBSRenderer::TImageMemory : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TImageMemory, "TBSRenderer.TImageMemory", TBSRenderer::THTMLComponent)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};
namespace kvBootstraps {

// Forms, panels, cards and layouts get "m-childs" even with no gap.
extern std::atomic<bool> ForceGap;

std::string BSRowAlignToStr(std::string_view Prefix, TkvwAlign Align, bool WithSpace = false);
std::string BSColumnAlignToStr(std::string_view Prefix, TkvwAlign Align, bool WithSpace = false);
std::string BSJustifyToStr(std::string_view Prefix, TkvwJustify Justify, bool WithSpace = false);
std::string BSFixedToStr(TkvwFixed Fixed, bool WithSpace = false);
std::string BSSizeToStr(std::string_view Prefix, TWidthSize Size, bool WithSpace = false);
std::string BSControlStyleToStr(std::string_view Prefix, TItemStyle Style, bool WithSpace = false);
void AddRowClasses(TElementClasses& Classes, bool Wrap);
void AddColumnClasses(TElementClasses& Classes);

// The column classes of a size: "col-md-4", "col-md", "col-md-auto",
// "col-md-12 max-w-lg"; empty when undefined.
std::string ColSizeToString(const TColSize& Size);
bool IsUniform(const TkvwBounding& B);
bool IsUniformSides(const TkvwBounding& B);
// Bootstrap spacing classes of the sides ("p-2", "py-1 ps-2 pe-3"); a
// negative side is not set.
std::string ToBSString(const TkvwBounding& B, std::string_view Prefix);

} // namespace kvBootstraps

// The element renderer classes of the Bootstrap renderer above, whose factories kvBootstraps.cpp instantiates.
#define KVW_BOOTSTRAP_ELEMENT_RENDERERS(X)                                                                             \
    X(TBSRenderer::THTMLComponent)                                                                                     \
    X(TBSRenderer::THTMLControl)                                                                                       \
    X(TBSRenderer::THTMLFormControl)                                                                                   \
    X(TBSRenderer::THTMLItem)                                                                                          \
    X(TBSRenderer::TDocument)                                                                                          \
    X(TBSRenderer::TBody)                                                                                              \
    X(TBSRenderer::THeader)                                                                                            \
    X(TBSRenderer::TNavBar)                                                                                            \
    X(TBSRenderer::TMenuBar)                                                                                           \
    X(TBSRenderer::TNavTools)                                                                                          \
    X(TBSRenderer::TNavDropdown)                                                                                       \
    X(TBSRenderer::TNavItem)                                                                                           \
    X(TBSRenderer::TMenuItem)                                                                                          \
    X(TBSRenderer::TContent)                                                                                           \
    X(TBSRenderer::TSideBar)                                                                                           \
    X(TBSRenderer::TMain)                                                                                              \
    X(TBSRenderer::TToast)                                                                                             \
    X(TBSRenderer::TAccordion)                                                                                         \
    X(TBSRenderer::TAccordionSection)                                                                                  \
    X(TBSRenderer::TInput)                                                                                             \
    X(TBSRenderer::TUsername)                                                                                          \
    X(TBSRenderer::TPassword)                                                                                          \
    X(TBSRenderer::TNewPassword)                                                                                       \
    X(TBSRenderer::TIntegerInput)                                                                                      \
    X(TBSRenderer::TCountInput)                                                                                        \
    X(TBSRenderer::TDateInput)                                                                                         \
    X(TBSRenderer::TTimeInput)                                                                                         \
    X(TBSRenderer::TDateTimeInput)                                                                                     \
    X(TBSRenderer::TMaskInput)                                                                                         \
    X(TBSRenderer::TSelect)                                                                                            \
    X(TBSRenderer::TTextArea)                                                                                          \
    X(TBSRenderer::TCheckbox)                                                                                          \
    X(TBSRenderer::THiddenInput)                                                                                       \
    X(TBSRenderer::TForm)                                                                                              \
    X(TBSRenderer::TButton)                                                                                            \
    X(TBSRenderer::TToolButton)                                                                                        \
    X(TBSRenderer::TThemeButton)                                                                                       \
    X(TBSRenderer::TSubmitForm)                                                                                        \
    X(TBSRenderer::TResetForm)                                                                                         \
    X(TBSRenderer::TActionForm)                                                                                        \
    X(TBSRenderer::TLinkButton)                                                                                        \
    X(TBSRenderer::TLink)                                                                                              \
    X(TBSRenderer::TDropdownItem)                                                                                      \
    X(TBSRenderer::TDropdown)                                                                                          \
    X(TBSRenderer::TPopupMenu)                                                                                         \
    X(TBSRenderer::TSubMenu)                                                                                           \
    X(TBSRenderer::TCustomPanel)                                                                                       \
    X(TBSRenderer::TPanel)                                                                                             \
    X(TBSRenderer::TCard)                                                                                              \
    X(TBSRenderer::TCardHeader)                                                                                        \
    X(TBSRenderer::TCardFooter)                                                                                        \
    X(TBSRenderer::TCollapseCaption)                                                                                   \
    X(TBSRenderer::THTMLLayout)                                                                                        \
    X(TBSRenderer::TBox)                                                                                               \
    X(TBSRenderer::TBar)                                                                                               \
    X(TBSRenderer::TRow)                                                                                               \
    X(TBSRenderer::TColumn)                                                                                            \
    X(TBSRenderer::TGroup)                                                                                             \
    X(TBSRenderer::TGroupButtons)                                                                                      \
    X(TBSRenderer::TToolbar)                                                                                           \
    X(TBSRenderer::TParagraph)                                                                                         \
    X(TBSRenderer::THeading)                                                                                           \
    X(TBSRenderer::TSpan)                                                                                              \
    X(TBSRenderer::TSpanButton)                                                                                        \
    X(TBSRenderer::TBadge)                                                                                             \
    X(TBSRenderer::TCode)                                                                                              \
    X(TBSRenderer::TMultilineCode)                                                                                     \
    X(TBSRenderer::TBreak)                                                                                             \
    X(TBSRenderer::THorzLine)                                                                                          \
    X(TBSRenderer::TImage)                                                                                             \
    X(TBSRenderer::TImageFile)                                                                                         \
    X(TBSRenderer::TImageMemory)
KVW_BOOTSTRAP_ELEMENT_RENDERERS(KVW_EXTERN_ELEMENT_RENDERER_FACTORY)
