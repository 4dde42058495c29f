// The Bootstrap renderers of forms, buttons, links, drop-downs, panels,
// layouts, text and images.

#include "base/web/kvBootstraps.h"
#include "base/web/kvBootstrapsWriting.h"

#include "platform/rtl/rtlUnicode.h"

using kvWebElements::Attr;
using kvWebElements::EscapeAttr;
using kvWebElements::EscapeHTML;
using namespace kvBootstraps;
using namespace kvBootstraps::writing;

namespace {

bool GapOrForced(TGap Gap) {
    return Gap != 0 || ForceGap.load();
}

} // namespace

// The element renderers' own inner render, reachable from the helpers above.
#define KVW_CHILDREN(Base) [&] { Base::DoInnerRender(Scope, Ctx); }

namespace {

template <typename F> void Wrap(std::string_view Tag, TkvwScope& Scope, TkvwContext& Ctx, F Children) {
    OpenWith(Ctx, Tag, Scope.ToString());
    Children();
    W(Ctx).CloseTag(Tag);
}

} // namespace

// --- form controls --------------------------------------------------------------------------------------------

void TBSRenderer::THTMLFormControl::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* control = As<THTML::THTMLFormControl>(Scope);
    if (control && !control->Caption().empty()) Scope.State.Include(sstSize);
    Scope.Classes.Add("p-1", ssOuter);
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("form-control", ssInner);
    if (control && control->Required) Scope.Attributes.AddProp("required", ssInner);
}

namespace {

// The label's extra class of a layout other than floating.
std::string LabelExtra(THTML::TkvwLabelLayout Layout) {
    return Layout == THTML::lfAbove ? "mb-1" : "mx-2";
}

} // namespace

void TBSRenderer::THTMLFormControl::DoEnterRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* control = As<THTML::THTMLFormControl>(Scope);
    const bool captioned = control && !control->Caption().empty();
    if (captioned) {
        if (control->Size.Kind != cskUndefined) Scope.Classes.Append(ColSizeToString(control->Size), ssOuter);
        switch (control->LabelLayout) {
        case THTML::lfFloating: Scope.Classes.Add("form-floating", ssOuter); break;
        case THTML::lfAbove: Scope.Classes.Append("col align-items-center px-0", ssOuter); break;
        default: Scope.Classes.Append("d-flex align-items-center px-0", ssOuter); break;
        }
    }
    OpenWith(Ctx, "div", Scope.ToString({ssOuter}, false));
    if (captioned && control->LabelLayout != THTML::lfFloating)
        W(Ctx).WriteLn("<label id=" + Attr(control->ID + "_label") +
                       " class=" + Attr("form-label p-0 my-auto text-nowrap " + LabelExtra(control->LabelLayout)) +
                       " for=" + Attr(control->ID) + ">" + EscapeHTML(control->Caption()) + "</label>");
    THTMLControl::DoEnterRender(Scope, Ctx);
}

void TBSRenderer::THTMLFormControl::DoLeaveRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* control = As<THTML::THTMLFormControl>(Scope);
    if (control && !control->Caption().empty() && control->LabelLayout == THTML::lfFloating)
        W(Ctx).WriteLn("<label id=" + Attr(control->ID + "_label") + " class=\"form-label\" for=" +
                       Attr(control->ID) + ">" + EscapeHTML(control->Caption()) + "</label>");
    W(Ctx).CloseTag("div");
    THTMLControl::DoLeaveRender(Scope, Ctx);
}

void TBSRenderer::TInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* input = As<THTML::TInput>(Scope)) {
        Scope.Attributes.AddIf(!input->EditType.empty(), "type", input->EditType, ssInner);
        Scope.Attributes.Add("placeholder", input->PlaceHolder, ssInner);
        if (input->AutoFocus) Scope.Attributes.AddProp("autofocus", ssInner);
        Scope.Attributes.Add("autocomplete", input->AutoComplete ? "on" : "off", ssInner);
        Scope.Attributes.Add("value", input->Value(), ssInner);
    }
    THTMLFormControl::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TInput::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    if (Interactive(Ctx))
        Scope.Attributes.Add("onchange", "kvw.send(" + kvWebElements::SQ(Scope.Element->ID) + ", 'change',this.value)",
                             ssInner);
    W(Ctx).WriteLn("<input " + Scope.ToString({ssInner}, false) + ">");
    THTMLFormControl::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TPassword::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TInput::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "password", ssInner);
    if (auto* password = As<THTML::TPassword>(Scope); password && !password->Token.empty())
        Scope.Attributes.Add("data-token", password->Token, ssInner);
}

void TBSRenderer::TNewPassword::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TPassword::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("autocomplete", "new-password", ssInner);
}

void TBSRenderer::TIntegerInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TInput::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "number", ssInner);
    Scope.Attributes.Add("step", "1", ssInner);
}

void TBSRenderer::TCountInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TIntegerInput::DoCollectAttributes(Scope, Ctx);
    if (auto* count = As<THTML::TCountInput>(Scope)) {
        Scope.Attributes.Add("min", std::to_string(count->Min), ssInner);
        Scope.Attributes.Add("max", std::to_string(count->Max), ssInner);
    }
}

void TBSRenderer::TDateInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TInput::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "date", ssInner);
}

void TBSRenderer::TTimeInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TInput::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "time", ssInner);
}

void TBSRenderer::TDateTimeInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TInput::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "datetime-local", ssInner);
}

void TBSRenderer::TMaskInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TInput::DoCollectAttributes(Scope, Ctx);
    if (auto* mask = As<THTML::TMaskInput>(Scope); mask && !mask->Format.empty())
        Scope.Attributes.Add("data-mask", mask->Format, ssInner);
}

void TBSRenderer::TSelect::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLFormControl::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Remove("form-control");
    Scope.Classes.Add("form-select", ssInner);
    if (auto* select = As<THTML::TSelect>(Scope)) {
        if (select->Multiple) Scope.Attributes.AddProp("multiple", ssInner);
        Scope.Attributes.AddIf(!select->ChangeScript.empty(), "onchange", select->ChangeScript, ssInner);
    }
}

void TBSRenderer::TSelect::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLFormControl::DoInnerRender(Scope, Ctx);
    auto* select = As<THTML::TSelect>(Scope);
    OpenWith(Ctx, "select", Scope.ToString({ssInner}, false));
    if (select)
        for (TkvNameValueObject* item : select->Items()) {
            const std::string value = item->Value().empty() ? item->Name() : item->Value();
            W(Ctx).WriteLn("<option value=" + Attr(value) +
                           (rtl::SameText(value, select->SelectedValue) ? " selected" : "") + ">" +
                           EscapeHTML(item->Name()) + "</option>");
        }
    W(Ctx).CloseTag("select");
}

void TBSRenderer::TTextArea::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLFormControl::DoCollectAttributes(Scope, Ctx);
    if (auto* area = As<THTML::TTextArea>(Scope); area && area->Rows > 0)
        Scope.Attributes.Add("rows", std::to_string(area->Rows), ssInner);
}

void TBSRenderer::TTextArea::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* area = As<THTML::TTextArea>(Scope);
    W(Ctx).WriteLn("<textarea " + Scope.ToString({ssInner}, false) + ">" + EscapeAttr(area ? area->Text : "") +
                   "</textarea>");
    THTMLFormControl::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TCheckbox::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Remove("form-control");
    Scope.Classes.Append("align-items-center p-1", ssOuter);
    Scope.Classes.Add("form-check-input", ssInner);
    Scope.Attributes.Add("type", "checkbox", ssInner);
    if (auto* box = As<THTML::TCheckbox>(Scope)) {
        Scope.Attributes.AddIf(!box->Value.empty(), "value", box->Value, ssInner);
        if (box->Checked) Scope.Attributes.AddProp("checked", ssInner);
    }
}

void TBSRenderer::TCheckbox::DoEnterRender(TkvwScope& Scope, TkvwContext& Ctx) {
    OpenWith(Ctx, "div", "id=" + Attr(Scope.Element->ID + "-outter") + Scope.ToString({ssOuter}, true));
    THTMLControl::DoEnterRender(Scope, Ctx);
}

void TBSRenderer::TCheckbox::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* box = As<THTML::TCheckbox>(Scope);
    W(Ctx).WriteLn("<input " + Scope.ToString({ssInner}, false) + ">");
    if (box && !box->Caption.empty())
        W(Ctx).WriteLn("<label id=" + Attr(box->ID + "-label") +
                       " class=\"form-check-label p-0 my-auto text-nowrap\" for=" + Attr(box->ID) + ">" +
                       EscapeHTML(box->Caption) + "</label>");
    THTMLControl::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TCheckbox::DoLeaveRender(TkvwScope& Scope, TkvwContext& Ctx) {
    W(Ctx).CloseTag("div");
    THTMLControl::DoLeaveRender(Scope, Ctx);
}

void TBSRenderer::THiddenInput::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvwHTMLRenderer::THTMLElement::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "hidden", ssInner);
    if (auto* hidden = As<THTML::THiddenInput>(Scope)) Scope.Attributes.Add("value", hidden->Value, ssInner);
}

void TBSRenderer::THiddenInput::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    W(Ctx).WriteLn("<input " + Scope.ToString() + ">");
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TForm::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* form = As<THTML::TForm>(Scope)) {
        Scope.Classes.AddIf(GapOrForced(form->Gap), "m-childs", ssInner);
        Scope.Attributes.Add("method", "post", ssOuter);
        const std::string action = Ctx.GetLocationPath(form, form->Endpoint);
        Scope.Attributes.AddIf(!action.empty(), "action", action, ssOuter);
        Scope.Attributes.AddIf(!form->CallScript.empty(), "onsubmit", form->CallScript, ssOuter);
        Scope.Attributes.Add("enctype", "multipart/form-data", ssOuter);
    }
    TkvwHTMLRenderer::THTMLElement::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TForm::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* form = As<THTML::TForm>(Scope);
    OpenWith(Ctx, "form", Scope.ToString());
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    if (form) {
        if (!form->RedirectTo.empty())
            W(Ctx).WriteLn("<input type=\"hidden\" name=\"redirect\" value=" + Attr(form->RedirectTo) + ">");
        if (form->CallScript.empty()) W(Ctx).WriteLn("<input type=\"hidden\" name=\"execute\" value=\"true\">");
        if (!form->Submit.Caption.empty() || !form->Reset.Caption.empty() || !form->Cancel.Caption.empty())
            W(Ctx).WriteLn("<hr>");
        if (!form->Submit.Caption.empty())
            W(Ctx).WriteLn("<button class=\"btn btn-success\" type=\"submit\" form=" + Attr(form->ID) +
                           " value=\"Submit\">" + EscapeHTML(form->Submit.Caption) + "</button>");
        if (!form->Reset.Caption.empty())
            W(Ctx).WriteLn("<button class=\"btn btn-secondary\" type=\"reset\" form=" + Attr(form->ID) +
                           " value=\"Reset\">" + EscapeHTML(form->Reset.Caption) + "</button>");
        if (!form->Cancel.Caption.empty() && form->CancelTo.IsDefined())
            W(Ctx).WriteLn("<a class=\"btn btn-primary\" href=" + Attr(Ctx.GetLocationPath(form, form->CancelTo)) +
                           ">" + EscapeHTML(form->Cancel.Caption) + "</a>");
    }
    W(Ctx).CloseTag("form");
}

// --- buttons --------------------------------------------------------------------------------------------

void TBSRenderer::THTMLItem::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* item = As<THTML::THTMLItem>(Scope);
    if (item) RenderImageLocation(Ctx, item->Image);
    THTMLControl::DoInnerRender(Scope, Ctx);
    if (!item || item->Caption().empty()) return;
    if (item->AutoHideText)
        W(Ctx).Write("<span class=\"autohide\">" + EscapeHTML(item->Caption()) + "</span>");
    else
        W(Ctx).WriteLn(EscapeHTML(item->Caption()));
}

void TBSRenderer::TButton::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("btn", ssOuter);
    Scope.Attributes.Add("type", "button", ssInner);
    if (auto* button = As<THTML::TCustomButton>(Scope); button && !button->ConfirmMessage.empty())
        Scope.Attributes.Add("data-kvw-confirm", button->ConfirmMessage, ssInner);
    THTMLItem::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TButton::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* button = As<THTML::TCustomButton>(Scope);
    std::string handler;
    if (button) {
        if (button->Style != styleUndefined)
            Scope.Classes.Add(BSControlStyleToStr(button->Outline ? "btn-outline-" : "btn-", button->Style), ssOuter);
        if (!button->CallScript.empty())
            handler = " onclick=" + Attr(button->CallScript);
        else if (Interactive(Ctx))
            handler = " onclick=" + Attr("kvw.send(" + kvWebElements::SQ(button->ID) + ", 'click')");
    }
    OpenWith(Ctx, "button", Scope.ToString() + handler);
    THTMLItem::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("button");
}

void TBSRenderer::TToolButton::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TButton::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("d-block", ssOuter);
    Scope.Attributes.Add("aria-label", "Toggle navigation", ssOuter);
}

void TBSRenderer::TThemeButton::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TToolButton::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("aria-label", "Toggle theme", ssInner);
}

namespace {

void AddFormID(TkvwScope& Scope) {
    if (auto* button = dynamic_cast<THTML::TFormButton*>(Scope.Element); button && !button->FormID.empty())
        Scope.Attributes.Add("form", button->FormID, ssInner);
}

} // namespace

void TBSRenderer::TSubmitForm::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TButton::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("btn-success", ssOuter);
    Scope.Attributes.Add("type", "submit", ssInner);
    AddFormID(Scope);
}

void TBSRenderer::TResetForm::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TButton::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "reset", ssInner);
    AddFormID(Scope);
}

void TBSRenderer::TActionForm::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TButton::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Add("type", "submit", ssInner);
    if (auto* action = As<THTML::TActionForm>(Scope)) Scope.Attributes.Add("data-action", action->Action, ssInner);
    AddFormID(Scope);
}

void TBSRenderer::TLinkButton::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLItem::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Append("btn-secondary btn", ssOuter);
}

void TBSRenderer::TLinkButton::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* link = As<THTML::TLinkButton>(Scope);
    const std::string href = link && !link->Location.empty() ? link->Location : "#";
    OpenWith(Ctx, "a", "href=" + Attr(href) + Scope.ToString(true));
    THTMLItem::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("a");
}

// --- links and drop-downs ---------------------------------------------------------------------------------

void TBSRenderer::TLink::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    if (auto* link = As<THTML::TLink>(Scope); link && link->NoDecoration)
        Scope.Classes.Add("text-decoration-none", ssOuter);
}

void TBSRenderer::TLink::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* link = As<THTML::TLink>(Scope);
    if (!link) return;
    std::string click;
    if (link->ClickType == THTML::clickAction) click = " onclick=\"kvw.click(event)\"";
    if (link->ClickType == THTML::clickNewWindow) click = " target=\"_blank\"";
    W(Ctx).OpenTag("a", "href=" + Attr(link->Location.empty() ? "#" : link->Location) + click + Scope.ToString(true),
                   "");
    RenderImageLocation(Ctx, link->Image);
    if (!link->Caption().empty()) W(Ctx).WriteLn(EscapeHTML(link->Caption()));
    THTMLControl::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("a");
}

void TBSRenderer::TDropdownItem::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* item = As<THTML::TDropdownItem>(Scope);
    if (item && item->Caption() == "-") {
        Scope.Classes.Remove("dropdown-item");
        Scope.Classes.Add("dropdown-divider", ssOuter);
        W(Ctx).WriteLn("<div" + Scope.ToString(true) + "></div>");
        return;
    }
    TLink::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TDropdown::DoEnterChildRender(TkvwScope& Scope, TkvwContext& /*Ctx*/) {
    Scope.Classes.Add("dropdown-item", ssOuter);
}

namespace {

// The toggle button of a drop-down or popup menu; its scope gets the classes.
void DropdownButton(TkvwScope& Scope, TkvwContext& Ctx, THTML::TDropdownOptions Options, TItemStyle Style,
                    const TImageLocation& Image, const std::string& Caption) {
    Scope.Classes.Add("btn", ssOuter);
    Scope.Classes.AddIf(Options.Contains(THTML::dropArrow), "dropdown-toggle", ssOuter);
    Scope.Classes.AddIf(Options.Contains(THTML::dropSplit), "dropdown-toggle-split", ssOuter);
    Scope.Classes.AddIf(BSControlStyleToStr("btn-", Style), ssOuter);
    Scope.Attributes.Add("data-bs-toggle", "dropdown", ssOuter);
    Scope.Attributes.Add("aria-expanded", "false", ssOuter);
    Scope.Attributes.Add("type", "button", ssOuter);
    W(Ctx).OpenTag("div", "class=\"dropdown\"", "");
    OpenWith(Ctx, "button", Scope.ToString());
    TBSRenderer::THTMLControl::RenderImageLocation(Ctx, Image);
    W(Ctx).WriteLn(EscapeHTML(Caption));
    W(Ctx).CloseTag("button");
}

} // namespace

void TBSRenderer::TDropdown::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* dropdown = As<THTML::TDropdown>(Scope);
    if (!dropdown) return;
    DropdownButton(Scope, Ctx, dropdown->Options, dropdown->Style, dropdown->Image, dropdown->Caption);
    W(Ctx).OpenTag("div",
                   std::string("class=\"dropdown-menu") +
                       (dropdown->Options.Contains(THTML::dropEnd) ? " dropdown-menu-end" : "") +
                       "\" aria-labelledby=" + Attr(dropdown->ID),
                   "");
    THTMLControl::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
}

void TBSRenderer::TPopupMenu::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* menu = As<THTML::TPopupMenu>(Scope);
    if (!menu) return;
    DropdownButton(Scope, Ctx, THTML::TDropdownOptions{THTML::dropArrow}, menu->Style, menu->Image, menu->Caption);
    W(Ctx).OpenTag("ul", "class=\"dropdown-menu\" aria-labelledby=" + Attr(menu->ID), "");
    for (Integer i = 0; i < menu->Items().Count(); ++i) {
        const std::string line = menu->Items()[i];
        if (line == "-") {
            W(Ctx).WriteLn("<li><hr class=\"dropdown-divider\"></li>");
            continue;
        }
        std::string click;
        if (Interactive(Ctx))
            click = " onclick=" + Attr("event.preventDefault(); kvw.send(" + kvWebElements::SQ(menu->ID) +
                                       ", 'click', '" + std::to_string(i) + "')");
        W(Ctx).WriteLn("<li><a class=\"dropdown-item\" href=\"#\"" + click + ">" + EscapeAttr(line) + "</a></li>");
    }
    W(Ctx).CloseTag("ul");
    W(Ctx).CloseTag("div");
}

void TBSRenderer::TSubMenu::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("dropdown", ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(THTMLControl));
}

// --- panels and cards ---------------------------------------------------------------------------------------

void TBSRenderer::TCustomPanel::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    auto* panel = As<THTML::TCustomPanel>(Scope);
    if (!panel) return;
    Scope.Classes.AddIf(GapOrForced(panel->Gap), "m-childs", ssInner);
    const std::string direction = kvWebElements::DirectionToStr(panel->Direction);
    Scope.Attributes.AddIf(!direction.empty(), "dir", direction, ssOuter);
    if (panel->Solitary) Scope.Classes.Append("top-50 start-50 translate-middle", ssOuter);
    if (panel->Mode == THTML::emdColumn) {
        AddColumnClasses(Scope.Classes);
        Scope.Classes.AddIf(BSRowAlignToStr("align-items-", panel->AlignItems), ssInner);
    } else if (panel->Mode == THTML::emdRow) {
        AddRowClasses(Scope.Classes, true);
    }
}

void TBSRenderer::TPanel::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Append("panel p-1 bg-body border rounded overflow-hidden", ssOuter);
    if (auto* panel = As<THTML::TPanel>(Scope)) {
        if (panel->Sticky == stickyTop) Scope.Classes.Append("position-sticky top-0", ssOuter);
        if (panel->Sticky == stickyBottom) Scope.Classes.Append("position-sticky bottom-0", ssOuter);
    }
    Wrap("div", Scope, Ctx, KVW_CHILDREN(TCustomPanel));
}

void TBSRenderer::TCard::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Attributes.AddIf(!Scope.Element->ID.empty(), "id", Scope.Element->ID, ssOuter);
    TCustomPanel::DoCollectAttributes(Scope, Ctx);
    Scope.Attributes.Find("id")->Area = ssOuter;
}

void TBSRenderer::TCard::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* card = As<THTML::TCard>(Scope);
    if (!card) return;
    const std::string id = card->ID;
    Scope.Classes.Append("card p-0", ssOuter);
    Scope.Classes.AddIf(!card->Rounded, "rounded-0", ssOuter);
    OpenWith(Ctx, "div", Scope.ToString({ssOuter}, false));
    TkvwContext inner = Ctx;
    inner.ParentRenderer = this;
    if (!card->Caption.empty() || (card->Header() && card->Header()->Count() > 0)) {
        std::string classes = "card-header align-items-center d-flex";
        if (!card->Rounded) classes += " rounded-0";
        classes += BSControlStyleToStr("text-bg-", card->Style, true) + BSControlStyleToStr("bg-", card->Style, true);
        W(Ctx).OpenTag("h6", "id=" + Attr(id + "-header") + " class=" + Attr(classes), "");
        W(Ctx).WriteLn(EscapeHTML(card->Caption));
        W(Ctx).OpenTag("div", "class=\"d-flex ms-auto\"", "");
        if (card->Header()) card->Header()->Render(inner);
        W(Ctx).CloseTag("div");
        if (card->Collapse)
            W(Ctx).WriteLn("<span class=\"ms-auto my-auto icon-animate icon kvw-chevron-up\" role=\"button\" "
                           "data-bs-toggle=\"collapse\" data-bs-target=" +
                           Attr("#" + id + "-body") + " aria-labelledby=" + Attr(id + "-header") +
                           " aria-expanded=\"true\" aria-controls=" + Attr(id + "-body") + "></span>");
        W(Ctx).CloseTag("h6");
    }
    W(Ctx).OpenTag("div",
                   "id=" + Attr(id + "-body") + " class=\"card-body p-0 collapse show\" aria-labelledby=" +
                       Attr(id + "-header"),
                   "");
    const std::string innerClasses = Scope.Classes.ToString({ssInner});
    W(Ctx).OpenTag("div",
                   "id=" + Attr(id + "-panel") + " class=" +
                       Attr("overflow-hidden p-2" + (innerClasses.empty() ? "" : " " + innerClasses)),
                   "");
    TCustomPanel::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
    if (card->Footer()) card->Footer()->Render(inner);
    W(Ctx).CloseTag("div");
}

void TBSRenderer::TCardFooter::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* footer = As<THTML::TCardFooter>(Scope);
    if (!footer || footer->Count() == 0) return;
    Scope.Classes.Add("card-footer", ssOuter);
    if (footer->Sticky) Scope.Classes.Append("position-sticky bottom-0", ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(TkvwHTMLRenderer::THTMLElement));
}

void TBSRenderer::TCollapseCaption::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* caption = As<THTML::TCollapseCaption>(Scope);
    if (!caption) return;
    const std::string text = caption->ID + "-text";
    W(Ctx).OpenTag("p",
                   "class=\"panel d-flex m-0\" data-bs-toggle=\"collapse\" role=\"button\" data-bs-target=" +
                       Attr("#" + text) + " aria-expanded=\"false\" aria-controls=" + Attr(text),
                   "");
    W(Ctx).WriteLn(EscapeHTML(caption->Caption()));
    W(Ctx).WriteLn("<span class=\"ms-auto p-0 align-bottom icon kvw-three-dots\"></span>");
    W(Ctx).CloseTag("p");
    W(Ctx).OpenTag("div", "id=" + Attr(text) + " class=\"panel-body m-0 collapse\"", "");
    THTMLControl::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
}

// --- layout ----------------------------------------------------------------------------------------------------

void TBSRenderer::THTMLLayout::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* layout = As<THTML::THTMLLayout>(Scope)) {
        Scope.Classes.AddIf(GapOrForced(layout->Gap), "m-childs", ssOuter);
        if (layout->Size.Kind != cskUndefined) Scope.Classes.Append(ColSizeToString(layout->Size), ssOuter);
    }
    TkvwHTMLRenderer::THTMLElement::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TBox::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLLayout::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Append("m-0 p-0", ssOuter);
    Scope.Classes.Remove("d-flex");
    Scope.Classes.Add("d-grid", ssOuter);
    if (auto* box = As<THTML::TBox>(Scope); box && box->Columns != 0)
        Scope.Classes.Add("g-cols-" + std::to_string(box->Columns), ssOuter);
}

void TBSRenderer::TBox::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Wrap("div", Scope, Ctx, KVW_CHILDREN(THTMLLayout));
}

void TBSRenderer::TBar::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* bar = As<THTML::TBar>(Scope);
    AddRowClasses(Scope.Classes, bar && bar->Wrap);
    Scope.Classes.Append("align-items-center p-0", ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(THTMLLayout));
}

void TBSRenderer::TRow::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("row", ssInner);
    Scope.Classes.Append("m-0 p-0", ssOuter);
    if (auto* row = As<THTML::TRow>(Scope)) {
        Scope.Classes.AddIf(BSRowAlignToStr("align-items-", row->AlignItems), ssInner);
        Scope.Classes.AddIf(BSJustifyToStr("justify-content-", row->JustifyItems), ssInner);
    }
    THTMLLayout::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TRow::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* row = As<THTML::TRow>(Scope)) Scope.Classes.AddIf(BSFixedToStr(row->Fixed), ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(THTMLLayout));
}

void TBSRenderer::TColumn::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* column = As<THTML::TColumn>(Scope);
    Scope.Classes.Append("d-flex m-0 p-0", ssOuter);
    Scope.Classes.Add(column && column->Reverse ? "flex-column-reverse" : "flex-column", ssOuter);
    THTMLLayout::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TColumn::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* column = As<THTML::TColumn>(Scope)) Scope.Classes.AddIf(BSFixedToStr(column->Fixed), ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(THTMLLayout));
}

// --- groups ------------------------------------------------------------------------------------------------

void TBSRenderer::TGroup::DoEnterChildRender(TkvwScope& Scope, TkvwContext& /*Ctx*/) {
    auto* component = As<THTML::THTMLComponent>(Scope);
    if (!component) return;
    Scope.Classes.Add("list-group-item", ssOuter);
    if (component->Active) Scope.Attributes.Add("aria-current", "true", ssOuter);
}

void TBSRenderer::TGroup::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("list-group", ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(THTMLControl));
}

void TBSRenderer::TGroupButtons::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("btn-group", ssOuter);
    Scope.Attributes.Add("role", "group", ssOuter);
    Scope.Attributes.Add("aria-label", Scope.Element->ID, ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(TkvwHTMLRenderer::THTMLElement));
}

void TBSRenderer::TToolbar::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("btn-toolbar", ssOuter);
    Scope.Attributes.Add("role", "toolbar", ssOuter);
    Scope.Attributes.Add("aria-label", Scope.Element->ID, ssOuter);
    Wrap("div", Scope, Ctx, KVW_CHILDREN(TkvwHTMLRenderer::THTMLElement));
}

// --- text and images ----------------------------------------------------------------------------------------

namespace {

// <Tag scope>Text children</Tag>, the text escaped.
template <typename F>
void TextTag(std::string_view Tag, TkvwScope& Scope, TkvwContext& Ctx, const std::string& Text, F Children) {
    W(Ctx).OpenInlineTag(Tag, Scope.ToString(), EscapeHTML(Text));
    Children();
    W(Ctx).CloseTag(Tag);
}

} // namespace

void TBSRenderer::TParagraph::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* paragraph = As<THTML::TParagraph>(Scope);
    TextTag("p", Scope, Ctx, paragraph ? paragraph->Text : "", KVW_CHILDREN(TkvwHTMLRenderer::THTMLElement));
}

void TBSRenderer::THeading::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* heading = As<THTML::THeading>(Scope);
    const Integer level = heading ? std::clamp<Integer>(heading->Level, 1, 6) : 1;
    TextTag("h" + std::to_string(level), Scope, Ctx, heading ? heading->Text : "",
            KVW_CHILDREN(TkvwHTMLRenderer::THTMLElement));
}

void TBSRenderer::TSpan::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* span = As<THTML::TSpan>(Scope);
    const std::string text = span ? span->Text : std::string();
    const std::string attributes = Scope.ToString();
    if (attributes.empty() && text.empty()) {
        TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
        return;
    }
    W(Ctx).OpenInlineTag("span", attributes, EscapeHTML(text));
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("span");
}

void TBSRenderer::TSpanButton::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    Scope.Classes.Add("btn", ssOuter);
    TSpan::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TBadge::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvwHTMLRenderer::THTMLElement::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("badge", ssOuter);
    if (auto* badge = As<THTML::TBadge>(Scope)) Scope.Classes.AddIf(BSControlStyleToStr("bg-", badge->Style), ssOuter);
}

void TBSRenderer::TBadge::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* badge = As<THTML::TBadge>(Scope);
    W(Ctx).OpenInlineTag("span", Scope.ToString(), EscapeHTML(badge ? badge->Text : ""));
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("span");
}

void TBSRenderer::TCode::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* code = As<THTML::TCode>(Scope);
    W(Ctx).OpenInlineTag("code", Scope.ToString(), EscapeAttr(code ? code->Text : ""));
    THTMLComponent::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("code");
}

void TBSRenderer::TMultilineCode::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    Wrap("pre", Scope, Ctx, KVW_CHILDREN(THTMLComponent));
}

void TBSRenderer::TBreak::DoInnerRender(TkvwScope& /*Scope*/, TkvwContext& Ctx) {
    W(Ctx).AddShortTag("br");
}

void TBSRenderer::THorzLine::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    TkvwHTMLRenderer::THTMLElement::DoInnerRender(Scope, Ctx);
    W(Ctx).AddShortTag("hr");
}

void TBSRenderer::TImage::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* image = As<THTML::TImage>(Scope)) {
        Scope.Attributes.Add("src", image->Source.Custom, ssInner);
        Scope.Attributes.Add("alt", image->AltText, ssInner);
    }
    THTMLComponent::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TImage::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    W(Ctx).AddShortTag("img", Scope.ToString());
    THTMLComponent::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TImageFile::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* image = As<THTML::TImageFile>(Scope)) {
        Scope.Attributes.Add("src", Ctx.GetPath(image), ssInner);
        Scope.Attributes.Add("alt", image->AltText.empty() ? image->Name : image->AltText, ssInner);
    }
    THTMLComponent::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TImageFile::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    W(Ctx).AddShortTag("img", Scope.ToString());
    THTMLComponent::DoInnerRender(Scope, Ctx);
}

void TBSRenderer::TImageMemory::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    if (auto* image = As<THTML::TImageMemory>(Scope)) {
        Scope.Attributes.Add("src", Ctx.GetPath(image), ssInner);
        Scope.Attributes.Add("alt", image->AltText, ssInner);
    }
    THTMLComponent::DoCollectAttributes(Scope, Ctx);
}

void TBSRenderer::TImageMemory::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    W(Ctx).AddShortTag("img", Scope.ToString());
    THTMLComponent::DoInnerRender(Scope, Ctx);
}
