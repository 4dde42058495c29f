#pragma once

// The HTML element set (a topic header of kvWebElements.h): the element classes
// pages are built from, nested in THTML beside the page frame. They hold data
// and small behaviours (defaults, live-update messages, answers to requests);
// the Bootstrap renderer (kvBootstraps.h) writes their markup.

#include "base/web/kvWebElementsHTML.h"

// --- bases ------------------------------------------------------------------------------------

class THTML::TCustomFormControl : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TCustomFormControl, "THTML.TCustomFormControl", THTMLControl)
public:
    using THTMLControl::THTMLControl;
    bool Required = false;
};

// A form control with a label; its caption changes send nothing.
class THTML::THTMLFormControl : public THTML::TCustomFormControl {
    KVW_ELEMENT_CLASS(THTMLFormControl, "THTML.THTMLFormControl", TCustomFormControl)
public:
    using TCustomFormControl::TCustomFormControl;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& S) {
        if (S != FCaption) FCaption = S;
    }
    TkvwLabelLayout LabelLayout = lfUndefined;

protected:
    std::string FCaption;
};

// An item with a caption: a changed caption of a composed element is sent
// to the attached browsers.
class THTML::THTMLItem : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(THTMLItem, "THTML.THTMLItem", THTMLControl)
public:
    using THTMLControl::THTMLControl;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& S);
    TImageLocation Image;
    bool AutoHideText = false;

protected:
    std::string FCaption;
};

class THTML::TClickable : public THTML::THTMLItem {
    KVW_ELEMENT_CLASS(TClickable, "THTML.TClickable", THTMLItem)
public:
    using THTMLItem::THTMLItem;
    TClickType ClickType = clickNavigate;
    // "click" runs Execute; "change" takes a new caption.
    void ReceiveMessage(TDON_Pair* Pair) override;
};

class THTML::THTMLLayout : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(THTMLLayout, "THTML.THTMLLayout", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    TColSize Size;
    TGap Gap = 0;
    Integer Padding = 0;
};

// Rendered only when it holds something.
class THTML::THTMLGroup : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(THTMLGroup, "THTML.THTMLGroup", THTMLControl)
public:
    using THTMLControl::THTMLControl;
    bool CanRender() override { return RenderIt() && Count() > 0; }
};

// --- the page frame's bars ------------------------------------------------------------------------

class THTML::TNavTools : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TNavTools, "THTML.TNavTools", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
};

class THTML::TNavDropdown : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TNavDropdown, "THTML.TNavDropdown", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
    TDropdownOptions Options;
    std::string Caption;
    TImageLocation Image;
};

class THTML::TNavBar : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TNavBar, "THTML.TNavBar", THTMLComponent, TID_Extension)
public:
    // Makes the logo and the tools part.
    TNavBar(TkvwElement* AParent, TkvwElementKinds AKind);
    TNavTools* Tools() const { return FTools; }
    TImageFile* Logo() const { return FLogo; }
    TkvwFixed Fixed = fixedNone;
    std::string Title;

private:
    TNavTools* FTools;
    TImageFile* FLogo;
};

class THTML::TMenuBar : public THTML::TNavBar {
    KVW_ELEMENT_CLASS(TMenuBar, "THTML.TMenuBar", TNavBar)
public:
    using TNavBar::TNavBar;
};

// --- layout, panels, accordions, menus and groups ----------------------------------------------------

class THTML::TBox : public THTML::THTMLLayout {
    KVW_ELEMENT_CLASS(TBox, "THTML.TBox", THTMLLayout)
public:
    using THTMLLayout::THTMLLayout;
    void Created() override;
    TColCount Columns = 0;
};

class THTML::TBar : public THTML::THTMLLayout {
    KVW_ELEMENT_CLASS(TBar, "THTML.TBar", THTMLLayout)
public:
    using THTMLLayout::THTMLLayout;
    TkvwFixed Fixed = fixedNone;
    bool Wrap = false;
    TkvwAlign AlignItems = alDefault;
    TkvwJustify JustifyItems = jstDefault;
};

class THTML::TRow : public THTML::THTMLLayout {
    KVW_ELEMENT_CLASS(TRow, "THTML.TRow", THTMLLayout)
public:
    using THTMLLayout::THTMLLayout;
    void Created() override;
    TkvwFixed Fixed = fixedNone;
    bool Wrap = false;
    TkvwAlign AlignItems = alDefault;
    TkvwJustify JustifyItems = jstDefault;
};

class THTML::TColumn : public THTML::THTMLLayout {
    KVW_ELEMENT_CLASS(TColumn, "THTML.TColumn", THTMLLayout)
public:
    using THTMLLayout::THTMLLayout;
    TkvwFixed Fixed = fixedNone;
    bool Reverse = false;
};

class THTML::TCustomPanel : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TCustomPanel, "THTML.TCustomPanel", THTMLControl)
public:
    using THTMLControl::THTMLControl;
    void Created() override;
    TDirection Direction = dirUndefined;
    TGap Gap = 0;
    bool Solitary = false;
    TkvwAlign AlignItems = alDefault;
    bool NoWrap = false;
    TPanelMode Mode = emdUndefined;
};

class THTML::TPanel : public THTML::TCustomPanel {
    KVW_ELEMENT_CLASS(TPanel, "THTML.TPanel", TCustomPanel)
public:
    using TCustomPanel::TCustomPanel;
    TkvwSticky Sticky = stickyNone;
};

class THTML::TCardHeader : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TCardHeader, "THTML.TCardHeader", THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

class THTML::TCardFooter : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TCardFooter, "THTML.TCardFooter", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    bool Sticky = false;
};

class THTML::TCard : public THTML::TCustomPanel {
    KVW_ELEMENT_CLASS(TCard, "THTML.TCard", TCustomPanel, TID_Extension)
public:
    // Makes the footer, then the header.
    TCard(TkvwElement* AParent, TkvwElementKinds AKind);
    TCardHeader* Header() const { return FHeader; }
    TCardFooter* Footer() const { return FFooter; }
    bool Rounded = true;
    std::string Caption;
    bool Collapse = false;

private:
    TCardFooter* FFooter;
    TCardHeader* FHeader;
};

class THTML::TAccordion : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TAccordion, "THTML.TAccordion", THTMLElement, TID_Extension)
public:
    using THTMLElement::THTMLElement;
    bool AlwaysOpen = false;
};

class THTML::TAccordionSection : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TAccordionSection, "THTML.TAccordionSection", THTMLElement, TID_Extension)
public:
    using THTMLElement::THTMLElement;
    TImageLocation Image;
    std::string Caption;
    bool Expanded = false;
    bool SaveState = false;
    bool CanRender() override { return Count() > 0; }
};

class THTML::TCollapseCaption : public THTML::THTMLItem {
    KVW_ELEMENT_CLASS(TCollapseCaption, "THTML.TCollapseCaption", THTMLItem, TID_Extension)
public:
    using THTMLItem::THTMLItem;
};

class THTML::TDropdown : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TDropdown, "THTML.TDropdown", THTMLControl, TID_Extension)
public:
    using THTMLControl::THTMLControl;
    void Created() override;
    TDropdownOptions Options;
    std::string Caption;
    TImageLocation Image;
};

class THTML::TPopupMenu : public THTML::THTMLControl {
    KVW_ELEMENT_CLASS(TPopupMenu, "THTML.TPopupMenu", THTMLControl, TID_Extension)
public:
    using THTMLControl::THTMLControl;
    TStringList& Items() { return FItems; }
    std::string Caption;
    TImageLocation Image;

private:
    TStringList FItems;
};

class THTML::TGroupButtons : public THTML::THTMLGroup {
    KVW_ELEMENT_CLASS(TGroupButtons, "THTML.TGroupButtons", THTMLGroup, TID_Extension)
public:
    using THTMLGroup::THTMLGroup;
};

class THTML::TToolbar : public THTML::THTMLGroup {
    KVW_ELEMENT_CLASS(TToolbar, "THTML.TToolbar", THTMLGroup, TID_Extension)
public:
    using THTMLGroup::THTMLGroup;
};

class THTML::TGroup : public THTML::THTMLGroup {
    KVW_ELEMENT_CLASS(TGroup, "THTML.TGroup", THTMLGroup)
public:
    using THTMLGroup::THTMLGroup;
};

// --- text and markup ----------------------------------------------------------------------------------

class THTML::TParagraph : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TParagraph, "THTML.TParagraph", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    TParagraph(TkvwElement* AParent, const std::string& AText) : THTMLElement(AParent, {}), Text(AText) {}
    std::string Text;
};

class THTML::THeading : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(THeading, "THTML.THeading", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    THeading(TkvwElement* AParent, THeadingLevel ALevel, const std::string& AText, THeadingStyle AStyle = {})
        : THTMLElement(AParent, {}), Level(ALevel), Text(AText), Style(AStyle) {}
    THeadingLevel Level = 1;
    std::string Text;
    THeadingStyle Style;
};

class THTML::TCode : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TCode, "THTML.TCode", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
    TCode(TkvwElement* AParent, const std::string& AText, const std::string& ALanguage = {})
        : THTMLComponent(AParent, {}), Language(ALanguage), Text(AText) {}
    std::string Language;
    std::string Text;
};

class THTML::TMultilineCode : public THTML::TCode {
    KVW_ELEMENT_CLASS(TMultilineCode, "THTML.TMultilineCode", TCode)
public:
    using TCode::TCode;
};

class THTML::TSpan : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TSpan, "THTML.TSpan", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    TSpan(TkvwElement* AParent, const std::string& AText) : THTMLElement(AParent, {}), Text(AText) {}
    std::string Text;
};

class THTML::TSpanButton : public THTML::TSpan {
    KVW_ELEMENT_CLASS(TSpanButton, "THTML.TSpanButton", TSpan)
public:
    using TSpan::TSpan;
};

class THTML::TBadge : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TBadge, "THTML.TBadge", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    TBadge(TkvwElement* AParent, const std::string& AText, TItemStyle AStyle = styleUndefined)
        : THTMLElement(AParent, {}), Text(AText), Style(AStyle) {}
    std::string Text;
    TItemStyle Style = styleUndefined;
};

class THTML::TBreak : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TBreak, "THTML.TBreak", THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

class THTML::THorzLine : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(THorzLine, "THTML.THorzLine", THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

class THTML::TTag : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TTag, "THTML.TTag", THTMLElement)
public:
    using THTMLElement::THTMLElement;
};

// --- links and buttons ------------------------------------------------------------------------------

class THTML::TLink : public THTML::TClickable {
    KVW_ELEMENT_CLASS(TLink, "THTML.TLink", TClickable)
public:
    using TClickable::TClickable;
    // The caption is stored as is (nothing is sent).
    TLink(TkvwElement* AParent, const std::string& ALocation, const std::string& ACaption)
        : TClickable(AParent, {}), Location(ALocation) {
        FCaption = ACaption;
    }
    std::string Location;
    bool NoDecoration = false;
};

class THTML::TDropdownItem : public THTML::TLink {
    KVW_ELEMENT_CLASS(TDropdownItem, "THTML.TDropdownItem", TLink)
public:
    using TLink::TLink;
};

class THTML::TNavItem : public THTML::TClickable {
    KVW_ELEMENT_CLASS(TNavItem, "THTML.TNavItem", TClickable)
public:
    using TClickable::TClickable;
    std::string LinkTo;
};

class THTML::TMenuItem : public THTML::TClickable {
    KVW_ELEMENT_CLASS(TMenuItem, "THTML.TMenuItem", TClickable)
public:
    using TClickable::TClickable;
};

class THTML::TSubMenu : public THTML::TClickable {
    KVW_ELEMENT_CLASS(TSubMenu, "THTML.TSubMenu", TClickable)
public:
    using TClickable::TClickable;
};

class THTML::TCustomButton : public THTML::TClickable {
    KVW_ELEMENT_CLASS(TCustomButton, "THTML.TCustomButton", TClickable)
public:
    using TClickable::TClickable;
    TCustomButton(TkvwElement* AParent, const std::string& ACaption) : TClickable(AParent, {}) { SetCaption(ACaption); }
    void Created() override;
    std::string CallScript;
    std::string ConfirmMessage;
    bool Outline = false;
};

class THTML::TButton : public THTML::TCustomButton {
    KVW_ELEMENT_CLASS(TButton, "THTML.TButton", TCustomButton)
public:
    using TCustomButton::TCustomButton;
};

class THTML::TToolButton : public THTML::TButton {
    KVW_ELEMENT_CLASS(TToolButton, "THTML.TToolButton", TButton)
public:
    using TButton::TButton;
};

class THTML::TThemeButton : public THTML::TToolButton {
    KVW_ELEMENT_CLASS(TThemeButton, "THTML.TThemeButton", TToolButton)
public:
    using TToolButton::TToolButton;
    void Created() override;
};

class THTML::TFormButton : public THTML::TCustomButton {
    KVW_ELEMENT_CLASS(TFormButton, "THTML.TFormButton", TCustomButton)
public:
    using TCustomButton::TCustomButton;
    std::string FormID;
};

class THTML::TSubmitForm : public THTML::TFormButton {
    KVW_ELEMENT_CLASS(TSubmitForm, "THTML.TSubmitForm", TFormButton)
public:
    using TFormButton::TFormButton;
};

class THTML::TResetForm : public THTML::TFormButton {
    KVW_ELEMENT_CLASS(TResetForm, "THTML.TResetForm", TFormButton)
public:
    using TFormButton::TFormButton;
};

class THTML::TLinkButton : public THTML::TFormButton {
    KVW_ELEMENT_CLASS(TLinkButton, "THTML.TLinkButton", TFormButton)
public:
    using TFormButton::TFormButton;
    TLinkButton(TkvwElement* AParent, const std::string& ALocation, const std::string& ACaption)
        : TFormButton(AParent, ACaption), Location(ALocation) {}
    std::string Location;
};

class THTML::TActionForm : public THTML::TFormButton {
    KVW_ELEMENT_CLASS(TActionForm, "THTML.TActionForm", TFormButton)
public:
    using TFormButton::TFormButton;
    std::string Action;
};

class THTML::TCookieButton : public THTML::TCustomButton {
    KVW_ELEMENT_CLASS(TCookieButton, "THTML.TCookieButton", TCustomButton)
public:
    using TCustomButton::TCustomButton;
    std::string Value;
};

class THTML::TCookieButtons : public THTML::TGroupButtons {
    KVW_ELEMENT_CLASS(TCookieButtons, "THTML.TCookieButtons", TGroupButtons)
public:
    using TGroupButtons::TGroupButtons;
};

// --- forms and inputs --------------------------------------------------------------------------------

class THTML::TForm : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TForm, "THTML.TForm", THTMLElement, TID_Extension, TRoute_Extension)
public:
    using THTMLElement::THTMLElement;
    struct TFormButton {
        std::string Caption;
    };
    void Created() override;
    TGap Gap = 0;
    TLocation Endpoint;
    TLocation CancelTo;
    std::string CallScript;
    std::string RedirectTo;
    TFormButton Submit;
    TFormButton Reset;
    TFormButton Cancel;

protected:
    // Posts to its own path unless told otherwise.
    void DoComposed() override;
    // Redirects to RedirectTo when nothing else answered.
    void DoRespondHeader(TkvwContext& Ctx) override;
};

class THTML::TCustomInput : public THTML::THTMLFormControl {
    KVW_ELEMENT_CLASS(TCustomInput, "THTML.TCustomInput", THTMLFormControl, TID_Extension)
public:
    using THTMLFormControl::THTMLFormControl;
    void Created() override;
    const std::string& Value() const { return FValue; }
    // A changed value of a composed element is sent to the attached browsers.
    void SetValue(const std::string& S);
    std::string PlaceHolder;
    std::string EditType;
    // "change" from the browser takes "content" and "caption" as they are,
    // sending nothing back.
    void ReceiveMessage(TDON_Pair* Pair) override;

protected:
    std::string FValue;
};

class THTML::TInput : public THTML::TCustomInput {
    KVW_ELEMENT_CLASS(TInput, "THTML.TInput", TCustomInput)
public:
    using TCustomInput::TCustomInput;
    TInput(TkvwElement* AParent, const std::string& ACaption, const std::string& AValue);
    bool AutoFocus = false;
    bool AutoComplete = false;
};

class THTML::TUsername : public THTML::TInput {
    KVW_ELEMENT_CLASS(TUsername, "THTML.TUsername", TInput, TID_Extension)
public:
    using TInput::TInput;
    void Created() override;
};

class THTML::TPassword : public THTML::TInput {
    KVW_ELEMENT_CLASS(TPassword, "THTML.TPassword", TInput, TID_Extension)
public:
    using TInput::TInput;
    void Created() override;
    std::string Token;
};

class THTML::TNewPassword : public THTML::TPassword {
    KVW_ELEMENT_CLASS(TNewPassword, "THTML.TNewPassword", TPassword)
public:
    using TPassword::TPassword;
};

class THTML::TIntegerInput : public THTML::TInput {
    KVW_ELEMENT_CLASS(TIntegerInput, "THTML.TIntegerInput", TInput, TID_Extension)
public:
    using TInput::TInput;
};

class THTML::TDateInput : public THTML::TInput {
    KVW_ELEMENT_CLASS(TDateInput, "THTML.TDateInput", TInput, TID_Extension)
public:
    using TInput::TInput;
};

class THTML::TTimeInput : public THTML::TInput {
    KVW_ELEMENT_CLASS(TTimeInput, "THTML.TTimeInput", TInput, TID_Extension)
public:
    using TInput::TInput;
};

class THTML::TDateTimeInput : public THTML::TInput {
    KVW_ELEMENT_CLASS(TDateTimeInput, "THTML.TDateTimeInput", TInput, TID_Extension)
public:
    using TInput::TInput;
};

class THTML::TCountInput : public THTML::TIntegerInput {
    KVW_ELEMENT_CLASS(TCountInput, "THTML.TCountInput", TIntegerInput, TID_Extension)
public:
    using TIntegerInput::TIntegerInput;
    void Created() override;
    Integer Min = 0;
    Integer Max = 0;
};

class THTML::TMaskInput : public THTML::TInput {
    KVW_ELEMENT_CLASS(TMaskInput, "THTML.TMaskInput", TInput, TID_Extension)
public:
    using TInput::TInput;
    std::string Format;
};

class THTML::TSelect : public THTML::THTMLFormControl {
    KVW_ELEMENT_CLASS(TSelect, "THTML.TSelect", THTMLFormControl, TID_Extension)
public:
    using THTMLFormControl::THTMLFormControl;
    TkvNameValueObjectList<TkvNameValueObject>& Items() { return FItems; }
    std::string SelectedValue;
    bool Multiple = false;
    std::string ChangeScript;

private:
    TkvNameValueObjectList<TkvNameValueObject> FItems;
};

class THTML::TTextArea : public THTML::THTMLFormControl {
    KVW_ELEMENT_CLASS(TTextArea, "THTML.TTextArea", THTMLFormControl, TID_Extension)
public:
    using THTMLFormControl::THTMLFormControl;
    TTextArea(TkvwElement* AParent, const std::string& ACaption, const std::string& AText)
        : THTMLFormControl(AParent, {}), Text(AText), Rows(3) {
        SetCaption(ACaption);
    }
    std::string Text;
    Integer Rows = 0;
};

class THTML::TCheckbox : public THTML::TCustomFormControl {
    KVW_ELEMENT_CLASS(TCheckbox, "THTML.TCheckbox", TCustomFormControl, TID_Extension)
public:
    using TCustomFormControl::TCustomFormControl;
    void Created() override;
    bool Checked = false;
    std::string Value;
    std::string Caption;
};

class THTML::THiddenInput : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(THiddenInput, "THTML.THiddenInput", THTMLElement, TName_Extension)
public:
    using THTMLElement::THTMLElement;
    THiddenInput(TkvwElement* AParent, const std::string& AName, const std::string& AValue)
        : THTMLElement(AParent, {}), Value(AValue) {
        Name = AName;
    }
    std::string Value;
};

// --- images, folders and request helpers ---------------------------------------------------------------

class THTML::TCustomImage : public THTML::THTMLComponent {
    KVW_ELEMENT_CLASS(TCustomImage, "THTML.TCustomImage", THTMLComponent)
public:
    using THTMLComponent::THTMLComponent;
    std::string AltText;
};

class THTML::TImage : public THTML::TCustomImage {
    KVW_ELEMENT_CLASS(TImage, "THTML.TImage", TCustomImage, TID_Extension)
public:
    using TCustomImage::TCustomImage;
    TLocation Source;
};

// Serves one file under the file's own name.
class THTML::TImageFile : public THTML::TCustomImage {
    KVW_ELEMENT_CLASS(TImageFile, "THTML.TImageFile", TCustomImage, TRoute_Extension)
public:
    using TCustomImage::TCustomImage;
    std::string FileName;
    bool CanRender() override { return RenderIt() && !FileName.empty(); }
    std::string GetContentType(const std::string& ARoute) override;

protected:
    std::string GetRoute() const override;
    void DoRespond(TkvwContext& Ctx) override;
};

// Serves bytes held in memory, dated as the program.
class THTML::TImageMemory : public THTML::TCustomImage {
    KVW_ELEMENT_CLASS(TImageMemory, "THTML.TImageMemory", TCustomImage, TRoute_Extension)
public:
    using TCustomImage::TCustomImage;
    TMemoryStream& Data() { return FData; }
    std::string FileName;
    std::string FilePath;
    void LoadFromFile(const std::string& F);
    void LoadFromStream(TStream& S);
    std::string GetContentType(const std::string& ARoute) override;

protected:
    std::string GetRoute() const override;
    void DoRespond(TkvwContext& Ctx) override;

private:
    TMemoryStream FData;
};

// Serves the files of its own folder.
class THTML::TFolder : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TFolder, "THTML.TFolder", THTMLElement)
public:
    using THTMLElement::THTMLElement;
    std::string PublicPath;
    TmodServeFiles ServeFiles;
    std::string GetContentType(const std::string& ARoute) override;

protected:
    void DoRespond(TkvwContext& Ctx) override;
};

// A named route that runs a procedure and answers "Executed".
class THTML::TAction : public THTML::THTMLElement {
    KVW_ELEMENT_CLASS(TAction, "THTML.TAction", THTMLElement, TRoute_Extension)
public:
    using THTMLElement::THTMLElement;
    TAction(TkvwElement* AParent, const std::string& AName, const std::string& ARoute, TRespondProc ActionProc);
    virtual void Loop() {}

protected:
    void DoRespond(TkvwContext& Ctx) override;
};

// --- unit-level elements ------------------------------------------------------------------------------

// Small, normal and large zoom buttons.
class TZoomButtons : public THTML::TGroupButtons {
    KVW_ELEMENT_CLASS(TZoomButtons, "TZoomButtons", THTML::TGroupButtons)
public:
    using THTML::TGroupButtons::TGroupButtons;
    void Created() override;
};

// Switches the page language through the "language" cookie.
class TLangDropdown : public THTML::TDropdown {
    KVW_ELEMENT_CLASS(TLangDropdown, "TLangDropdown", THTML::TDropdown, TRoute_Extension)
public:
    using THTML::TDropdown::TDropdown;

protected:
    void DoCompose(TkvwContext& Ctx) override;
    // Sets the cookie and goes back to the referring page of this site.
    void DoRespond(TkvwContext& Ctx) override;
};

namespace kvWebElements {

// The address Target when it is a path of this site ("/x"): not "//x", and
// no backslash, carriage return or line feed; else empty. Blanks around it
// are trimmed first.
std::string SameSitePath(std::string_view Target);
// A language tag ("en", "ar", "en-GB"): letters, digits and "-", at most 35.
bool IsLanguageTag(std::string_view Tag);
// The path of a "Referer" of this site: a path itself, or an absolute address
// whose host is Host (the request's own). Anything else is empty.
std::string RefererPath(const std::string& Referer, const std::string& Host);

} // namespace kvWebElements

// The element classes of the element set above, whose factories kvWebElementsHTMLSet.cpp instantiates.
#define KVW_HTMLSET_ELEMENTS(X)                                                                                        \
    X(THTML::TCustomFormControl)                                                                                       \
    X(THTML::THTMLFormControl)                                                                                         \
    X(THTML::THTMLItem)                                                                                                \
    X(THTML::TClickable)                                                                                               \
    X(THTML::THTMLLayout)                                                                                              \
    X(THTML::THTMLGroup)                                                                                               \
    X(THTML::TNavTools)                                                                                                \
    X(THTML::TNavDropdown)                                                                                             \
    X(THTML::TNavBar)                                                                                                  \
    X(THTML::TMenuBar)                                                                                                 \
    X(THTML::TBox)                                                                                                     \
    X(THTML::TBar)                                                                                                     \
    X(THTML::TRow)                                                                                                     \
    X(THTML::TColumn)                                                                                                  \
    X(THTML::TCustomPanel)                                                                                             \
    X(THTML::TPanel)                                                                                                   \
    X(THTML::TCardHeader)                                                                                              \
    X(THTML::TCardFooter)                                                                                              \
    X(THTML::TCard)                                                                                                    \
    X(THTML::TAccordion)                                                                                               \
    X(THTML::TAccordionSection)                                                                                        \
    X(THTML::TCollapseCaption)                                                                                         \
    X(THTML::TDropdown)                                                                                                \
    X(THTML::TPopupMenu)                                                                                               \
    X(THTML::TGroupButtons)                                                                                            \
    X(THTML::TToolbar)                                                                                                 \
    X(THTML::TGroup)                                                                                                   \
    X(THTML::TParagraph)                                                                                               \
    X(THTML::THeading)                                                                                                 \
    X(THTML::TCode)                                                                                                    \
    X(THTML::TMultilineCode)                                                                                           \
    X(THTML::TSpan)                                                                                                    \
    X(THTML::TSpanButton)                                                                                              \
    X(THTML::TBadge)                                                                                                   \
    X(THTML::TBreak)                                                                                                   \
    X(THTML::THorzLine)                                                                                                \
    X(THTML::TTag)                                                                                                     \
    X(THTML::TLink)                                                                                                    \
    X(THTML::TDropdownItem)                                                                                            \
    X(THTML::TNavItem)                                                                                                 \
    X(THTML::TMenuItem)                                                                                                \
    X(THTML::TSubMenu)                                                                                                 \
    X(THTML::TCustomButton)                                                                                            \
    X(THTML::TButton)                                                                                                  \
    X(THTML::TToolButton)                                                                                              \
    X(THTML::TThemeButton)                                                                                             \
    X(THTML::TFormButton)                                                                                              \
    X(THTML::TSubmitForm)                                                                                              \
    X(THTML::TResetForm)                                                                                               \
    X(THTML::TLinkButton)                                                                                              \
    X(THTML::TActionForm)                                                                                              \
    X(THTML::TCookieButton)                                                                                            \
    X(THTML::TCookieButtons)                                                                                           \
    X(THTML::TForm)                                                                                                    \
    X(THTML::TCustomInput)                                                                                             \
    X(THTML::TInput)                                                                                                   \
    X(THTML::TUsername)                                                                                                \
    X(THTML::TPassword)                                                                                                \
    X(THTML::TNewPassword)                                                                                             \
    X(THTML::TIntegerInput)                                                                                            \
    X(THTML::TDateInput)                                                                                               \
    X(THTML::TTimeInput)                                                                                               \
    X(THTML::TDateTimeInput)                                                                                           \
    X(THTML::TCountInput)                                                                                              \
    X(THTML::TMaskInput)                                                                                               \
    X(THTML::TSelect)                                                                                                  \
    X(THTML::TTextArea)                                                                                                \
    X(THTML::TCheckbox)                                                                                                \
    X(THTML::THiddenInput)                                                                                             \
    X(THTML::TCustomImage)                                                                                             \
    X(THTML::TImage)                                                                                                   \
    X(THTML::TImageFile)                                                                                               \
    X(THTML::TImageMemory)                                                                                             \
    X(THTML::TFolder)                                                                                                  \
    X(THTML::TAction)                                                                                                  \
    X(TZoomButtons)                                                                                                    \
    X(TLangDropdown)
KVW_HTMLSET_ELEMENTS(KVW_EXTERN_ELEMENT_FACTORY)
