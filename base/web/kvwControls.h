#pragma once

// Small controls of forms and navigation bars, with their browser side in
// browser/kvwControls.js and .css (built in as "kvw-controls.js" and
// "kvw-controls.css"):
// - TkvwCookieDropDown: a navigation drop-down whose choice is kept in a
//   cookie; choosing an item asks the element's address followed by the
//   item's value, which sets the cookie and goes back to the page.
// - TkvwLookupInput: an input that suggests values while typing, from a
//   data list of the page or from its own address ("?filter=...", answered
//   by its fetch hook or OnFetch with a JSON array, "[]" without one).
// - TLookupList: a list of items to pick and check; the browser keeps the
//   posted value (by data-post-mode) in a hidden input named after the list.

#include "base/web/kvBootstraps.h"

#include <functional>

enum TLookupListPostMode : int { llAllAsJSON, llCheckedAsJSON, llAllPairsAsJSON, llCheckedPairsAsJSON };
enum TLookupViewStyle : int { lvsList, lvsGrid };

// Answers a lookup request (Context, filter text).
using TOnFetch = std::function<void(TkvwContext& Ctx, const std::string& Filter)>;

class TkvwDataListItem : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvwDataListItem"; }
    std::string Value;
    bool Checked = false;
};

// Items of a list; Name, when set, is the id of the page's data list.
class TkvwDataListItems : public TkvNamedObjectList<TkvwDataListItem> {
public:
    std::string ClassName() const override { return "TkvwDataListItems"; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

    // The new item; its name is the title.
    TkvwDataListItem* Add(const std::string& ATitle, const std::string& AValue, bool Checked = false);
    // The first item whose value equals AValue ignoring case, else nullptr.
    TkvwDataListItem* FindByValue(const std::string& AValue) const;

private:
    std::string FName;
};

class TkvwCookieDropDown : public THTML::TNavDropdown {
    KVW_ELEMENT_CLASS(TkvwCookieDropDown, "TkvwCookieDropDown", THTML::TNavDropdown, TRoute_Extension)
public:
    using THTML::TNavDropdown::TNavDropdown;
    void Created() override;

    const std::string& CookieName() const { return FCookieName; }
    void SetCookieName(const std::string& Value) { FCookieName = Value; }
    // Seconds; negative: a cookie of the browser session.
    Integer CookieAge() const { return FCookieAge; }
    void SetCookieAge(Integer Value) { FCookieAge = Value; }
    TkvwDataListItems& Items() { return FItems; }
    const TkvwDataListItems& Items() const { return FItems; }
    bool ShowSelected() const { return FShowSelected; }
    void SetShowSelected(bool Value) { FShowSelected = Value; }

    // The request's cookie CookieName; empty without a cookie name.
    std::string SelectedValue(const TkvwContext& Ctx) const;
    TkvwDataListItem* SelectedItem(const TkvwContext& Ctx) const;

protected:
    void DoRequired(TkvwContext& Ctx) override;
    // The rest of the path (outer slashes removed) becomes the cookie's
    // value when there is one; then back to the referring page of this site.
    void DoRespond(TkvwContext& Ctx) override;

private:
    std::string FCookieName;
    Integer FCookieAge = 2592000;
    TkvwDataListItems FItems;
    bool FShowSelected = true;
};

class TkvwLookupInput : public THTML::TCustomInput {
    KVW_ELEMENT_CLASS(TkvwLookupInput, "TkvwLookupInput", THTML::TCustomInput, TID_Extension, TRoute_Extension)
public:
    using THTML::TCustomInput::TCustomInput;
    void Created() override;

    std::string DataName;
    std::string DataID;
    TOnFetch OnFetch;
    Integer DebounceDelay = 300;
    Integer MinLength = 2;
    Integer CacheSize = 32;
    TkvwDataListItems& DataItems() { return FDataItems; }
    const TkvwDataListItems& DataItems() const { return FDataItems; }
    // Where the browser goes when a suggestion is chosen.
    std::string SelectAction;
    TLookupViewStyle ViewStyle = lvsList;
    bool ShowCheck = false;

protected:
    void DoRequired(TkvwContext& Ctx) override;
    // Answers a lookup (the request's "filter" and "search"); nothing here.
    virtual void DoFetch(TkvwContext& /*Ctx*/, const std::string& /*Filter*/, bool /*Search*/) {}
    void DoRespond(TkvwContext& Ctx) override;

private:
    TkvwDataListItems FDataItems;
};

class TLookupList : public THTML::THTMLFormControl {
    KVW_ELEMENT_CLASS(TLookupList, "TLookupList", THTML::THTMLFormControl, TID_Extension, TRoute_Extension)
public:
    using THTML::THTMLFormControl::THTMLFormControl;
    void Created() override;

    TLookupListPostMode PostMode = llCheckedAsJSON;
    // The value of the active item.
    std::string Value;
    bool ShowDelete = false;
    bool ShowCheck = false;
    TOnFetch OnFetch;
    Integer DebounceDelay = 300;
    Integer MinLength = 2;
    Integer CacheSize = 32;
    std::string DataName;
    std::string DataID;
    TkvwDataListItems& DataItems() { return FDataItems; }
    const TkvwDataListItems& DataItems() const { return FDataItems; }
    std::string SelectAction;
    TLookupViewStyle ViewStyle = lvsList;

    // The value posted for the items as they are now, by PostMode: the
    // values ("AsJSON") or {"id", "name"} objects ("PairsAsJSON") of all or
    // of the checked items, as a JSON array.
    std::string PostedValue() const;

protected:
    void DoRequired(TkvwContext& Ctx) override;
    void DoRespond(TkvwContext& Ctx) override;

private:
    TkvwDataListItems FDataItems;
};

class TkvwCookieDropDown_Renderer : public TBSRenderer::THTMLComponent {
    KVW_ELEMENT_RENDERER_CLASS(TkvwCookieDropDown_Renderer, "TkvwCookieDropDown_Renderer", TBSRenderer::THTMLComponent)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwLookupInput_Renderer : public TBSRenderer::THTMLFormControl {
    KVW_ELEMENT_RENDERER_CLASS(TkvwLookupInput_Renderer, "TkvwLookupInput_Renderer", TBSRenderer::THTMLFormControl)

protected:
    void DoEnterChildRender(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TLookupList_Renderer : public TBSRenderer::THTMLFormControl {
    KVW_ELEMENT_RENDERER_CLASS(TLookupList_Renderer, "TLookupList_Renderer", TBSRenderer::THTMLFormControl)

protected:
    void DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) override;
    void DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) override;
};

class TkvwControls_Library : public TkvwLibrary {
public:
    std::string ClassName() const override { return "TkvwControls_Library"; }
    void Created() override;
};

namespace kvwControls {

// "list", "grid".
std::string ViewStyleToStr(TLookupViewStyle Style);
// "AllAsJSON", "CheckedAsJSON", "AllPairsAsJSON", "CheckedPairsAsJSON".
std::string PostModeToStr(TLookupListPostMode Mode);

} // namespace kvwControls
