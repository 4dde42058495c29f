#include "base/web/kvwControls.h"

#include "base/web/kvBootstrapsWriting.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlStrings.h"

using kvBootstraps::writing::As;
using kvBootstraps::writing::W;
using kvWebElements::Attr;
using kvWebElements::EscapeHTML;

// --- items ----------------------------------------------------------------------------------------

TkvwDataListItem* TkvwDataListItems::Add(const std::string& ATitle, const std::string& AValue, bool Checked) {
    auto item = std::make_unique<TkvwDataListItem>();
    item->SetName(ATitle);
    item->Value = AValue;
    item->Checked = Checked;
    TkvwDataListItem* added = item.get();
    TkvNamedObjectList<TkvwDataListItem>::Add(std::move(item));
    return added;
}

TkvwDataListItem* TkvwDataListItems::FindByValue(const std::string& AValue) const {
    for (TkvwDataListItem* item : *this)
        if (rtl::SameText(item->Value, AValue)) return item;
    return nullptr;
}

namespace {

// A lookup request's filter and, for inputs, its search flag.
std::string RequestParam(TkvwContext& Ctx, std::string_view Name) {
    TwebRequest* request = Ctx.GetRequest();
    const TkvField* field = request ? request->Param(Name) : nullptr;
    return field ? field->GetAsString() : std::string();
}

bool Answered(const TkvwContext& Ctx) {
    const TkvwResponse* response = Ctx.Response();
    return !response || response->IsResponded() || response->IsHeaderSent();
}

// The answer of a lookup that nobody answered: no suggestions.
void AnswerEmpty(TkvwContext& Ctx) {
    if (!Answered(Ctx)) Ctx.Response()->RespondJSON(std::string_view("[]"));
}

void RequireID(const TkvwElement& Element) {
    if (Element.ID.empty()) throw EkvException("ID is required for: " + Element.ClassName());
}

// A data list of the page: one option per item, the caption as its value.
void WriteDataList(TkvwContext& Ctx, const std::string& ID, const TkvwDataListItems& Items) {
    W(Ctx).OpenTag("datalist", "id=" + Attr(ID), "");
    for (const TkvwDataListItem* item : Items)
        W(Ctx).WriteLn("<option value=" + Attr(item->Name()) + " data-id=" + Attr(item->Value) + "></option>");
    W(Ctx).CloseTag("datalist");
}

} // namespace

// --- the cookie drop-down -----------------------------------------------------------------------------

void TkvwCookieDropDown::Created() {
    THTML::TNavDropdown::Created();
    Options = {THTML::dropArrow};
    // The rest of the element's path is the value chosen.
    EndRoute = true;
}

std::string TkvwCookieDropDown::SelectedValue(const TkvwContext& Ctx) const {
    if (FCookieName.empty()) return {};
    const TwebRequest* request = Ctx.GetRequest();
    return request ? request->Cookies().Values(FCookieName) : std::string();
}

TkvwDataListItem* TkvwCookieDropDown::SelectedItem(const TkvwContext& Ctx) const {
    return FItems.FindByValue(SelectedValue(Ctx));
}

void TkvwCookieDropDown::DoRequired(TkvwContext& Ctx) {
    THTML::TNavDropdown::DoRequired(Ctx);
    Ctx.Require<TkvwControls_Library>();
}

void TkvwCookieDropDown::DoRespond(TkvwContext& Ctx) {
    THTML::TNavDropdown::DoRespond(Ctx);
    if (Answered(Ctx)) return;
    TkvwResponse* response = Ctx.Response();
    TwebRequest* request = Ctx.GetRequest();
    std::string value = Ctx.CurrentPath;
    while (!value.empty() && value.front() == '/')
        value.erase(0, 1);
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    if (!value.empty() && !FCookieName.empty())
        response->Cookies().SetCookie(Ctx.GetDomain(), Ctx.GetBasePath(), FCookieName, value, {},
                                      FCookieAge >= 0 ? FCookieAge : -1);
    // Back to the page only when it is one of this site.
    std::string target;
    if (request)
        target = kvWebElements::RefererPath(request->Header().Values("Referer"), request->Header().Values("Host"));
    if (target.empty()) target = Ctx.GetDefaultPath();
    response->RespondRedirectTo(target, false);
}

void TkvwCookieDropDown_Renderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLComponent::DoCollectAttributes(Scope, Ctx);
    Scope.WrapClasses.Add("dropdown");
}

void TkvwCookieDropDown_Renderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* dropdown = As<TkvwCookieDropDown>(Scope);
    if (!dropdown) return;
    const auto options = dropdown->Options;
    Scope.Classes.Add("nav-link", ssOuter);
    Scope.Classes.AddIf(options.Contains(THTML::dropArrow), "dropdown-toggle", ssOuter);
    Scope.Classes.AddIf(options.Contains(THTML::dropSplit), "dropdown-toggle-split", ssOuter);
    Scope.Attributes.Add("data-bs-toggle", "dropdown", ssOuter);
    Scope.Attributes.Add("aria-expanded", "false", ssOuter);
    const std::string selected = dropdown->SelectedValue(Ctx);
    const TkvwDataListItem* item = dropdown->Items().FindByValue(selected);
    const std::string caption = dropdown->ShowSelected() && item ? item->Name() : dropdown->Caption;
    W(Ctx).WriteLn("<a href=\"#\"" + Scope.ToString(true) + ">" + EscapeHTML(caption) + "</a>");
    W(Ctx).OpenTag("ul",
                   std::string("class=\"dropdown-menu") +
                       (options.Contains(THTML::dropEnd) ? " dropdown-menu-end" : "") + "\"",
                   "");
    const std::string path = Ctx.GetPath(dropdown);
    for (const TkvwDataListItem* entry : dropdown->Items()) {
        const bool active = !selected.empty() && rtl::SameText(entry->Value, selected);
        W(Ctx).WriteLn("<li><a class=" + Attr(std::string("dropdown-item") + (active ? " active" : "")) +
                       " href=" + Attr(path + "/" + entry->Value) + ">" + EscapeHTML(entry->Name()) + "</a></li>");
    }
    W(Ctx).CloseTag("ul");
}

// --- the lookup input ---------------------------------------------------------------------------------

void TkvwLookupInput::Created() {
    THTML::TCustomInput::Created();
    DebounceDelay = 300;
    MinLength = 2;
    CacheSize = 32;
    ViewStyle = lvsList;
    ShowCheck = false;
}

void TkvwLookupInput::DoRequired(TkvwContext& Ctx) {
    THTML::TCustomInput::DoRequired(Ctx);
    Ctx.Require<TkvwControls_Library>();
}

void TkvwLookupInput::DoRespond(TkvwContext& Ctx) {
    THTML::TCustomInput::DoRespond(Ctx);
    if (Answered(Ctx)) return;
    const std::string filter = RequestParam(Ctx, "filter");
    const bool search = kvUtils::StrToBoolean(RequestParam(Ctx, "search"), false);
    DoFetch(Ctx, filter, search);
    if (!Answered(Ctx) && OnFetch) OnFetch(Ctx, filter);
    AnswerEmpty(Ctx);
}

namespace {

// The id of the data list an element uses: its items' name, or one made from
// the element's id when it has items and no name; empty when it has none.
std::string DataListID(const TkvwElement& Element, const TkvwDataListItems& Items) {
    if (!Items.Name().empty()) return Items.Name();
    return Items.Count() > 0 ? Element.ID + "_datalist" : std::string();
}

} // namespace

void TkvwLookupInput_Renderer::DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLFormControl::DoEnterChildRender(Scope, Ctx);
    // Buttons and texts beside the input sit in the input group.
    Scope.Classes.Add("input-group-text", ssOuter);
    Scope.Classes.Remove("btn");
}

void TkvwLookupInput_Renderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLFormControl::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("kvw-lookup-input", ssInner);
}

void TkvwLookupInput_Renderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* input = As<TkvwLookupInput>(Scope);
    if (!input) return;
    RequireID(*input);
    const std::string& id = input->ID;
    const std::string listID = DataListID(*input, input->DataItems());
    W(Ctx).OpenTag("div", "class=\"input-group\"", "");
    Scope.Attributes.Add("data-bs-auto-close", "outside", ssInner);
    Scope.Attributes.Add("aria-controls", id + "_list", ssInner);
    std::string attributes = "autocomplete=\"off\" value=" + Attr(input->Value());
    if (!input->DataName.empty()) attributes += " data-field-name=" + Attr(input->DataName);
    attributes += " data-field-value=" + Attr(input->DataID);
    attributes += " aria-describedby=" + Attr(id + "_button");
    if (!listID.empty())
        attributes += " data-datalist-id=" + Attr(listID);
    else
        attributes += " data-fetch-url=" + Attr(Ctx.GetPath(input));
    attributes += " data-debounce-delay=" + Attr(input->DebounceDelay);
    attributes += " data-min-length=" + Attr(input->MinLength);
    attributes += " data-cache-size=" + Attr(input->CacheSize);
    if (!input->Caption().empty()) attributes += " data-caption=" + Attr(input->Caption());
    if (!input->SelectAction.empty()) attributes += " data-select-action=" + Attr(input->SelectAction);
    if (input->ViewStyle == lvsGrid) attributes += " data-view-style=\"grid\"";
    if (input->ShowCheck) attributes += " data-show-check=\"true\"";
    if (!input->PlaceHolder.empty()) attributes += " placeholder=" + Attr(input->PlaceHolder);
    W(Ctx).WriteLn("<input " + attributes + Scope.ToString({ssInner}, true) + ">");
    W(Ctx).WriteLn("<div class=\"dropdown-menu\" id=" + Attr(id + "_list") +
                   " role=\"menu\" aria-labelledby=" + Attr(id) + "></div>");
    W(Ctx).WriteLn("<div id=" + Attr(id + "_button") +
                   " class=\"input-group-text\"><span class=\"search bi bi-search\"></span>"
                   "<span class=\"spinner spinner-border spinner-border-sm\" role=\"status\"></span></div>");
    THTMLFormControl::DoInnerRender(Scope, Ctx);
    W(Ctx).CloseTag("div");
    if (input->DataItems().Count() > 0) WriteDataList(Ctx, listID, input->DataItems());
}

// --- the lookup list -----------------------------------------------------------------------------------

void TLookupList::Created() {
    THTML::THTMLFormControl::Created();
    PostMode = llCheckedAsJSON;
    ShowDelete = false;
    ShowCheck = false;
    DebounceDelay = 300;
    MinLength = 2;
    CacheSize = 32;
    ViewStyle = lvsList;
}

void TLookupList::DoRequired(TkvwContext& Ctx) {
    THTML::THTMLFormControl::DoRequired(Ctx);
    Ctx.Require<TkvwControls_Library>();
}

void TLookupList::DoRespond(TkvwContext& Ctx) {
    THTML::THTMLFormControl::DoRespond(Ctx);
    if (Answered(Ctx)) return;
    if (OnFetch) OnFetch(Ctx, RequestParam(Ctx, "filter"));
    AnswerEmpty(Ctx);
}

std::string TLookupList::PostedValue() const {
    const bool pairs = PostMode == llAllPairsAsJSON || PostMode == llCheckedPairsAsJSON;
    const bool checkedOnly = PostMode == llCheckedAsJSON || PostMode == llCheckedPairsAsJSON;
    std::string json = "[";
    for (const TkvwDataListItem* item : FDataItems) {
        if (checkedOnly && !item->Checked) continue;
        if (json.size() > 1) json += ",";
        const std::string value = "\"" + kvUtils::EscapeJSONString(item->Value) + "\"";
        json += pairs ? "{\"id\":" + value + ",\"name\":\"" + kvUtils::EscapeJSONString(item->Name()) + "\"}" : value;
    }
    return json + "]";
}

void TLookupList_Renderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLFormControl::DoCollectAttributes(Scope, Ctx);
    auto* list = As<TLookupList>(Scope);
    const bool grid = list && list->ViewStyle == lvsGrid;
    Scope.Classes.Add(grid ? "grid-view" : "list-view", ssInner);
    Scope.Classes.Add(grid ? "g-columns-md" : "list-group-flush", ssInner);
}

void TLookupList_Renderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    auto* list = As<TLookupList>(Scope);
    if (!list) return;
    RequireID(*list);
    const std::string& listID = list->DataItems().Name();
    std::string fetchURL;
    if (listID.empty() && list->DataItems().Count() == 0) fetchURL = Ctx.GetPath(list);
    // The list posts through its hidden input, not as a named element.
    Scope.Attributes.Delete("name");
    Scope.Classes.Add("kvw-lookup-list", ssInner);
    Scope.Attributes.Add("tabindex", "0", ssInner);
    if (!listID.empty())
        Scope.Attributes.Add("data-datalist-id", listID, ssInner);
    else if (!fetchURL.empty())
        Scope.Attributes.Add("data-fetch-url", fetchURL, ssInner);
    Scope.Attributes.Add("data-post-mode", kvwControls::PostModeToStr(list->PostMode), ssInner);
    Scope.Attributes.AddIf(!list->DataName.empty(), "data-field-name", list->DataName, ssInner);
    Scope.Attributes.Add("data-field-value", list->DataID, ssInner);
    if (list->ShowDelete) Scope.Attributes.Add("data-show-delete", "true", ssInner);
    if (list->ShowCheck) Scope.Attributes.Add("data-show-check", "true", ssInner);
    Scope.Attributes.AddIf(!list->SelectAction.empty(), "data-select-action", list->SelectAction, ssInner);
    W(Ctx).OpenTag("div", "role=\"listbox\"" + Scope.ToString({ssInner}, true), "");
    if (listID.empty()) {
        for (const TkvwDataListItem* item : list->DataItems()) {
            std::string classes = "kvw-list-item";
            if (item->Checked) classes += " checked";
            if (item->Value == list->Value) classes += " active";
            W(Ctx).OpenTag("div",
                           "class=" + Attr(classes) + " data-id=" + Attr(item->Value) + " role=\"option\"" +
                               (item->Checked ? " aria-selected=\"true\"" : ""),
                           "");
            if (list->ShowCheck)
                W(Ctx).WriteLn("<button type=\"button\" class=\"kvw-lookup-list-check\" aria-label=\"Check\" "
                               "title=\"Check\"></button>");
            W(Ctx).WriteLn("<span class=\"kvw-list-item-text text-truncate\">" + EscapeHTML(item->Name()) + "</span>");
            if (list->ShowDelete)
                W(Ctx).WriteLn("<button type=\"button\" class=\"kvw-lookup-list-delete btn btn-sm btn-close\" "
                               "aria-label=\"Remove\" title=\"Remove\"></button>");
            W(Ctx).CloseTag("div");
        }
    }
    W(Ctx).CloseTag("div");
    if (!listID.empty() && list->DataItems().Count() > 0) WriteDataList(Ctx, listID, list->DataItems());
    if (!list->Name.empty())
        W(Ctx).WriteLn("<input type=\"hidden\" class=\"kvw-lookup-list-value\" name=" + Attr(list->Name) +
                       " value=" + Attr(list->PostedValue()) + ">");
    THTMLFormControl::DoInnerRender(Scope, Ctx);
}

// --- the library and the names --------------------------------------------------------------------------

void TkvwControls_Library::Created() {
    Sources().Add(stScript, stResource, "kvw-controls.js", "?Weblet/source/kvwControls.js", "", {libDefer, libCross});
    Sources().Add(stStyle, stResource, "kvw-controls.css", "?Weblet/source/kvwControls.css", "", {libDefer, libCross});
}

namespace kvwControls {

std::string ViewStyleToStr(TLookupViewStyle Style) {
    return Style == lvsGrid ? "grid" : "list";
}

std::string PostModeToStr(TLookupListPostMode Mode) {
    switch (Mode) {
    case llAllAsJSON:
        return "AllAsJSON";
    case llAllPairsAsJSON:
        return "AllPairsAsJSON";
    case llCheckedPairsAsJSON:
        return "CheckedPairsAsJSON";
    default:
        return "CheckedAsJSON";
    }
}

} // namespace kvwControls

namespace {

struct TRegistrar {
    TRegistrar() {
        if (!kvWebElements::Libraries().FindLibrary<TkvwControls_Library>())
            kvWebElements::Libraries().RegisterLibrary<TkvwControls_Library>(2010);
        TkvwElementRenderers& renderers = TBSRenderer::ClassElementRenderers();
        renderers.RegisterRenderer<TkvwCookieDropDown, TkvwCookieDropDown_Renderer>();
        renderers.RegisterRenderer<TkvwLookupInput, TkvwLookupInput_Renderer>();
        renderers.RegisterRenderer<TLookupList, TLookupList_Renderer>();
    }
} registrar;

} // namespace
