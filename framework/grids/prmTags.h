/*
 * Shows a list of tags as square tiles and tracks which one is selected and which one is under the
 * mouse. Ownership runs downwards, from the control to its list and from the list to its tags,
 * while the pointers back up and those for hover and selection are borrowed. The list's Notify
 * keeps them valid by setting a tag's list on adding and making the control forget the tag on
 * leaving. A control becomes usable in Created, which sets the defaults, makes the list, ties it
 * to the control and loads the tags. Mouse and keys change the selection or the top row, and
 * painting derives each tile's place from its list position and TopIndex.
 */
#pragma once

// The tags control: tags (tiles with an id, a code, a name and optional
// colours) in a grid of equal squares that flows row by row, scrolls by whole
// rows and can show two scroll buttons in a 32-pixel strip on one side.
// Modules derive from the tag, the list (its reload hook loads their tags) and
// the control (its defaults hook sets their look).
//
// Main (user-interface) thread only.

#include "framework/graphics/prmControls.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

class TCustomTags;
class TCustomTagsControl;

// The setters only store their value. A change to a tag already on screen shows after Invalidate
// or the next repaint.
class TCustomTag : public TprmObject {
public:
    TCustomTag() = default;
    std::string ClassName() const override { return "TCustomTag"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    TCustomTags* Items() const { return FItems; }
    // Called by the list's Notify. Calling it directly changes the back pointer without moving the
    // tag into or out of a list.
    void SetItems(TCustomTags* Value) { FItems = Value; }
    TCustomTagsControl* Control() const;

    // Repaints the tag's tile when it has a control.
    void Invalidate();
    TColor ColorTag() const;
    TColor ColorSelected() const;
    TColor ColorInfo() const;
    TColor ColorOuter() const;
    // Fill of the main part of the tile; the code strip uses ColorInfo instead.
    TColor PaintColor() const { return IsSelected() ? ColorSelected() : ColorTag(); }
    bool IsOver() const;
    bool IsSelected() const;
    bool IsFocused() const;
    bool ShowInfo() const;
    // The fixed frame around DoPaint: it adds the margin and protects the painted tile. Derived
    // tags change their look through the virtual methods below.
    void Paint(TCanvas& Canvas, const TRect& Rect);

protected:
    // An override should keep excluding the text it has drawn from the clip region, since the
    // painting after it relies on that.
    virtual void DoPaintText(TCanvas& Canvas, const std::string& Text, const TRect& Rect, TTextFlags Flags,
                             TColor Color);
    virtual void DoPaintTagCode(TCanvas& Canvas, const TRect& Rect);
    virtual void DoPaintTagInfo(TCanvas& Canvas, const TRect& Rect);
    virtual void DoPaint(TCanvas& Canvas, const TRect& Rect);

private:
    std::string FName;
    Integer FID = 0;
    // clNone means no own colour, and the control's colours are used.
    TColor FColor = clNone;
    // Borrowed, and null while the tag is in no list.
    TCustomTags* FItems = nullptr;
    std::string FCode;
    // clNone leaves the name in the colour of the control's font.
    TColor FFontColor = clNone;
    Int64 FTag = 0;
};

class TCustomTags : public TprmObjectList<TCustomTag> {
public:
    // The argument makes the list own its tags, so removing or clearing frees them.
    TCustomTags() : TprmObjectList<TCustomTag>(true) {}
    std::string ClassName() const override { return "TCustomTags"; }

    TCustomTagsControl* Control() const { return FControl; }
    // Stores the pointer only. Tags look the control up through the list each time, so those
    // already in it see the new one at once.
    void SetControl(TCustomTagsControl* Value) { FControl = Value; }
    // A tag of class T appended to the list; answers it borrowed.
    template <typename T = TCustomTag, typename... Args> T* AddTag(Args&&... args) {
        auto tag = rtl::New<T>(std::forward<Args>(args)...);
        // Taken before the move, which leaves tag empty. The result stays valid as long as the
        // list holds the tag.
        T* result = tag.get();
        Add(std::unique_ptr<TCustomTag>(std::move(tag)));
        return result;
    }
    TCustomTag* Find(Integer vID) const;
    // Exact, case-sensitive.
    TCustomTag* Find(const std::string& vCode) const;
    // Empties the list, then DoReload.
    void Reload();

protected:
    // The single place where tags are tied to the list and released from it; an override must call
    // this one.
    void Notify(TCustomTag* Item, TCollectionNotification Action) override;
    // Does nothing here, so a plain list is empty after Reload. An override adds its tags to the
    // list Reload has just cleared.
    virtual void DoReload() {}

private:
    // Borrowed, and null for a list used without a control; Notify allows for that.
    TCustomTagsControl* FControl = nullptr;
};

// tcbNone stands for no button, both as the hover state and as the answer of ButtonAt.
enum TTagsControlBtn : int { tcbNone, tcbUp, tcbDown };
// tblDefault is resolved by ButtonsSide at each use, so it follows a later change of reading
// direction.
enum TTagsButtonsLocation : int { tblDefault, tblLeft, tblTop, tblRight, tblBottom };

using TOnSelectTag = std::function<void(TCustomTagsControl* Sender, TCustomTag* vTag)>;
using TOnOverTag = std::function<void(TCustomTagsControl* Sender, TCustomTag* vTag)>;
using TOnTagClick = std::function<void(TCustomTagsControl* Sender, TCustomTag* vTag)>;

// Scrolling counts in rows: TopIndex is the first row shown, and GetVCount and Rows give the total
// and the number that fit.
class TCustomTagsControl : public TprmCustomScrollControl {
public:
    static constexpr Word VkReturn = 0x0D, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28;
    // Both the thickness of the strip and the side of each square button.
    static constexpr Integer ButtonSize = 32;

    TCustomTagsControl();
    ~TCustomTagsControl() override;
    std::string ClassName() const override { return "TCustomTagsControl"; }

    // ---- properties
    TCustomTags* Items() const { return FItems.get(); }
    Integer TagSize() const { return FTagSize; }
    void SetTagSize(Integer Value);
    TCustomTag* OverItem() const { return FOverItem; }
    void SetOverItem(TCustomTag* Value);
    TCustomTag* SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TCustomTag* Value);
    bool SelectNull() const { return FSelectNull; }
    // Clearing the flag leaves an empty selection as it is; it only decides whether
    // SetSelectedItem accepts null from then on.
    void SetSelectNull(bool Value) { FSelectNull = Value; }
    TColor ColorInfo() const { return FColorInfo; }
    void SetColorInfo(TColor Value) { SetAndRepaint(FColorInfo, Value); }
    TColor ColorTag() const { return FColorTag; }
    void SetColorTag(TColor Value) { SetAndRepaint(FColorTag, Value); }
    TColor ColorSelected() const { return FColorSelected; }
    void SetColorSelected(TColor Value) { SetAndRepaint(FColorSelected, Value); }
    bool ShowTagInfo() const { return FShowTagInfo; }
    // The strip is cut out of the tile, whose size stays the same, so a repaint is enough and the
    // scroll bars need no update.
    void SetShowTagInfo(bool Value) { SetAndRepaint(FShowTagInfo, Value); }
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    TTagsControlBtn OverButton() const { return FOverButton; }
    void SetOverButton(TTagsControlBtn Value);
    TTagsButtonsLocation ButtonsLocation() const { return FButtonsLocation; }
    void SetButtonsLocation(TTagsButtonsLocation Value);

    // The handlers are optional and tested before each call. OnSelectTag and OnOverTag may get a
    // null tag, OnTagClick does not.
    TOnSelectTag OnSelectTag;
    TOnOverTag OnOverTag;
    TOnTagClick OnTagClick;

    // ---- operations
    void Reload();
    Integer Rows();
    Integer Cols();
    void SelectFirst();
    void SelectNext();
    void SelectPrior();
    void SelectUp();
    void SelectDown();
    // An unknown id, name or code keeps the current selection, even where SelectNull would allow
    // clearing it.
    void SelectID(Integer vID) { SelectIfFound(FindID(vID)); }
    void SelectName(const std::string& vName) { SelectIfFound(FindName(vName)); }
    void SelectCode(const std::string& vCode) { SelectIfFound(FindCode(vCode)); }
    TCustomTag* FindID(Integer vID) const;
    TCustomTag* FindName(const std::string& vName) const;
    TCustomTag* FindCode(const std::string& vCode) const;
    // Answers 0 without a selection, which is also a possible id; SelectedItem tells the two
    // apart.
    Integer SelectedItemID() const { return FSelectedItem ? FSelectedItem->ID() : 0; }
    std::string SelectedItemName() const { return FSelectedItem ? FSelectedItem->Name() : std::string(); }
    std::string SelectedItemCode() const { return FSelectedItem ? FSelectedItem->Code() : std::string(); }

    // ---- geometry
    TRect ButtonsRect();
    TRect ButtonRect(TTagsControlBtn vButton);
    TRect TagsRect();
    // Empty when there is no such tag or its tile lies below the tags area.
    TRect TagRect(const TCustomTag* vTag);
    // The tile at a list position; empty below the tags area.
    TRect TileRect(Int64 Index);
    // An unknown id gives an empty rectangle, since TagRect accepts null.
    TRect TagRectByID(Integer vID) { return TagRect(FindID(vID)); }
    TRect TagRectByCode(const std::string& vCode) { return TagRect(FindCode(vCode)); }
    TCustomTag* TagAt(Integer X, Integer Y);
    TTagsControlBtn ButtonAt(Integer X, Integer Y);
    // The side the buttons are on, tblDefault resolved.
    TTagsButtonsLocation ButtonsSide() const;

    // ---- scroll control and toolkit events
    TRect VirtualRect() override { return ClientRect(); }
    Integer GetVCompletedItems(Integer Height) override;
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override;
    // The column count follows the width, so there is nothing to scroll sideways.
    Integer GetHCompletedItems() override { return 0; }
    Integer GetHCount() override { return 0; }
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;

    void TagClick();
    void ButtonClick(TTagsControlBtn vButton);

protected:
    // An override has to call this one, because the list exists only after it.
    void Created() override;
    virtual void DrawTags(TCanvas& Canvas);
    virtual void DrawButton(TCanvas& Canvas, TTagsControlBtn vButton);
    virtual void DrawButtons(TCanvas& Canvas);
    // Override to supply a derived list. It is called once, from Created, and the control owns the
    // result.
    virtual std::unique_ptr<TCustomTags> DoCreateTags();
    virtual void DoSelectTag(TCustomTag* /*vTag*/) {}
    virtual void DoOverTag(TCustomTag* /*vTag*/) {}
    // Runs before the list exists, so the properties set here are in force when the first tags
    // load.
    virtual void DoInitDefaults() {}
    virtual void DoReload();
    // All tiles shift when the top row changes, so the whole control is repainted.
    void VMove(Integer /*Delta*/) override { DoInvalidate(); }
    void HMove(Integer /*Delta*/) override {}

private:
    // Keeps a failed search from reaching SetSelectedItem as a request to clear the selection.
    void SelectIfFound(TCustomTag* vTag) {
        if (vTag) SetSelectedItem(vTag);
    }
    void SelectAt(Int64 Index);
    Int64 SelectedIndex() const;
    // For properties that change the look but not the layout; those that move tiles have setters
    // that also update the scroll bars. An equal value costs no repaint.
    template <typename T> void SetAndRepaint(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        DoInvalidate();
    }

    // A tag leaving the list is no longer the selected or the hovered one.
    friend class TCustomTags;
    void ForgetTag(const TCustomTag* vTag);

    // Null until Created; the geometry and paint paths that can run earlier test for it.
    std::unique_ptr<TCustomTags> FItems;
    // Stays above zero, since SetTagSize refuses anything else and the layout divides by it.
    Integer FTagSize = 96;
    // Both pointers are borrowed from FItems and are reset by Reload and ForgetTag before the tag
    // is gone.
    TCustomTag* FOverItem = nullptr;
    TCustomTag* FSelectedItem = nullptr;
    bool FSelectNull = false;
    TColor FColorInfo = tkGraphics::RGB(181, 212, 244);
    TColor FColorTag = tkGraphics::RGB(241, 245, 249);
    bool FShowTagInfo = true;
    bool FShowButtons = true;
    TTagsControlBtn FOverButton = tcbNone;
    TTagsButtonsLocation FButtonsLocation = tblDefault;
    TColor FColorSelected = tkGraphics::RGB(255, 140, 0);
};

// The control for form design; the same control.
class TTagsControl : public TCustomTagsControl {
public:
    std::string ClassName() const override { return "TTagsControl"; }
};
