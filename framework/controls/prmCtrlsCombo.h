#pragma once

// The framework's combo box and list edit (unit prmCtrlsCombo): completing
// edits over a list of TprmListItems.
// - TprmCustomComboBox / TprmComboBox: a current position ItemIndex whose
//   item's text the edit shows; selection by index, tag, name, text or data
//   object; typed prefixes completed on Enter; the wheel steps the selection.
// - TprmCustomListEdit / TprmListEdit: a data edit whose id is the 1-based
//   position of the chosen item; a unique typed prefix completes on Enter, an
//   ambiguous one opens the pick dialog.
// Both browse through the pick dialog, which the grids library installs with
// prmPickListItem::SetHandler (the controls do not link that library; tests
// install a stand-in). Main thread only.

#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsDropGrids.h"

#include <functional>
#include <memory>
#include <string>

namespace prmPickListItem {

// Shows Items filtered by Filter; true with Index the chosen item's position
// when the user confirms.
using THandler = std::function<bool(TprmListItems& Items, const std::string& Filter, Integer& Index)>;

// The dialog that picks; an empty handler removes it. Answers the one before.
THandler SetHandler(THandler Handler);
// False (nothing chosen) while no dialog is installed.
bool Pick(TprmListItems& Items, const std::string& Filter, Integer& Index);

} // namespace prmPickListItem

class TprmCustomComboBox : public TprmCompleteEdit {
public:
    TprmCustomComboBox();
    ~TprmCustomComboBox() override;
    std::string ClassName() const override { return "TprmCustomComboBox"; }

    // nullptr in this class.
    virtual TprmListItems* GetItems() const { return nullptr; }
    TprmListItems* Items() const { return GetItems(); }
    Integer Count() const { return GetItems() ? GetItems()->Count() : 0; }

    Integer ItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value) { ChangeItemIndex(Value, false); }
    // Clamps Index to the items (-1 for none) and selects it: the text
    // becomes the item's, OnClick fires unless read-only or locked. Without
    // Force the same index does nothing. Answers whether it was applied.
    bool ChangeItemIndex(Integer Index, bool Force);
    // DoAcceptChangeIndex unless locked; always true.
    bool AcceptChangeIndex(Integer OldIndex, Integer NewIndex);

    TprmListItem* Selected() const;
    std::string SelectedText() const;
    std::string SelectedName() const;
    Integer SelectedTag() const;
    TObject* SelectedData() const;
    void SetSelectedText(const std::string& Value) { (void)SelectByText(Value); }
    void SetSelectedName(const std::string& Value) { (void)SelectByName(Value); }
    void SetSelectedTag(Int64 Value) { (void)SelectByTag(Value); }
    void SetSelectedData(TObject* Value) { (void)SelectByData(Value); }
    // The selection's tag and data stand for the control's own.
    Integer Tag() const { return SelectedTag(); }
    void SetTag(Int64 Value) { SetSelectedTag(Value); }
    TObject* Data() const { return SelectedData(); }
    void SetData(TObject* Value) { SetSelectedData(Value); }

    // The first match becomes the selection (text and name ignore case);
    // false, the selection kept, when nothing matches. Lock holds change
    // reactions back during the search.
    [[nodiscard]] bool SelectByData(const TObject* Value, bool LockIt = false);
    [[nodiscard]] bool SelectByName(const std::string& Value, bool LockIt = false);
    [[nodiscard]] bool SelectByTag(Int64 Value, bool LockIt = false);
    [[nodiscard]] bool SelectByText(const std::string& Value, bool LockIt = false);

    // Off: typed characters do not change the text, they only gather the
    // prefix that Enter completes, and no caret shows; the edit is not made
    // read-only, so the drop-down, the keys and the wheel keep working.
    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool Value);
    // Whether the edit draws its caret (it follows AllowEdit).
    bool CaretShown() const;
    // With images, the selected item's image beside the text, on the
    // label's side (the right with rlaRight, or rlaDefault right to left).
    void SetImages(TCustomImageList* Value);
    // That strip in window coordinates; empty without images.
    TRect ImageRect() const;
    const std::string& FindStr() const { return FFindStr; }

    // Clears the items, then DoCreateRuntimeItems.
    void CreateRuntimeItems();
    // Outside design mode the run-time items are made, change reactions held.
    void Loaded() override;

    // The base parameters, then <Name> holds ItemIndex.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    // With a drop-down open the wheel goes to it; else down and up step the
    // selection. True when it moved.
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta) override;

    std::function<void()> OnClick;

    // The open drop-down grid, or nullptr.
    TprmComboGrid* PopupGrid() const { return FPopupGrid; }

protected:
    virtual void DoComboGridCreated(TprmComboGrid* /*Grid*/) {}
    // Hides the caret while AllowEdit is off, shows it otherwise.
    virtual void DoHideCaret();
    void DoAdjustNCInsets(TRect& Insets) override;
    void PaintNC(TCanvas& WindowCanvas) override;
    // A new drop-down grid; descendants show samples in theirs.
    virtual std::unique_ptr<TprmComboGrid> CreatePopupGrid();
    virtual void DoCreateRuntimeItems() {}
    virtual void DoItemIndexChanged(Integer /*Index*/) {}
    virtual void DoAcceptChangeIndex(Integer /*OldIndex*/, Integer /*NewIndex*/, bool /*Accept*/) {}
    void DoBrowse(bool Smart, bool& Handled) override;
    void DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume, bool& More) override;
    // The items in a grid under (or above) the combo box, its row height the
    // combo box's, shown without taking the focus.
    void DoDropDown() override;
    void DoCloseUp(bool Accept) override;

private:
    bool SelectIndex(Integer Index, bool LockIt);
    bool ImageOnRight() const;

    TprmComboGrid* FPopupGrid = nullptr;
    // The line edit's style once the caret was hidden (owned by the line edit).
    class TCaretlessStyle;
    TCaretlessStyle* FCaretlessStyle = nullptr;

    Integer FItemIndex = -1;
    std::string FFindStr;
    bool FAllowEdit = false;
};

class TprmComboBox : public TprmCustomComboBox {
public:
    TprmComboBox();
    ~TprmComboBox() override;
    std::string ClassName() const override { return "TprmComboBox"; }
    TprmListItems* GetItems() const override { return FItems.get(); }

private:
    std::unique_ptr<TprmListItems> FItems;
};

// A list box as the drop-down of a framework edit: never focused, the
// paging keys and the wheel handed over by the edit, the item under the
// mouse selected, a release on an item applies and outside cancels.
class TprmEditDroopyList : public TprmCustomListBox, public IDroopyControl {
public:
    // Raises "not prmCustomEdit" for any other owner.
    explicit TprmEditDroopyList(TControl* Owner);
    std::string ClassName() const override { return "TprmEditDroopyList"; }
    // nullptr once the edit let the drop-down go.
    TprmCustomEdit* EditControl() const { return FEdit; }
    void Prepare() { DoPrepare(); }
    void DoApply();
    void DoCancel();

    // PageUp, PageDown, End, Home, Up and Down move the selection.
    void DropperKeyDown(Word& Key, TShiftState Shift) override;
    bool DropperMouseWheel(Integer WheelDelta, TShiftState Shift, TPoint MousePos) override;
    bool IsDropped(const TControl* Control) override;
    void CloseUp(bool /*Accept*/) override {}
    void Release() override;
    void DropperChanged() override {}
    QWidget* GetHandle() const override { return Widget(); }
    TSize GetSize() const override { return {Width(), Height()}; }
    bool IsPopup() const override { return true; }
    // The selected item's text.
    virtual std::string GetDisplayText() const;

    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    virtual void DoPrepare() {}

private:
    TprmCustomEdit* FEdit;
};

// The list drop-down of a combo box: its items, its ItemIndex selected.
class TprmComboList : public TprmEditDroopyList {
public:
    using TprmEditDroopyList::TprmEditDroopyList;
    std::string ClassName() const override { return "TprmComboList"; }
    TprmCustomComboBox* ComboBox() const;
    // With Accept the combo box selects the list's item.
    void CloseUp(bool Accept) override;

protected:
    void DoPrepare() override;
};

class TprmCustomListEdit : public TprmDataEdit {
public:
    TprmCustomListEdit();
    std::string ClassName() const override { return "TprmCustomListEdit"; }

    // nullptr in this class.
    virtual TprmListItems* GetItems() const { return nullptr; }
    TprmListItems* Items() const { return GetItems(); }
    // The item at position id - 1, or nullptr.
    TprmListItem* ItemOfData() const;
    // The item of the id when it shows the text, else the first item of that
    // text; nullptr for none.
    TprmListItem* Selected() const;
    std::string SelectedText() const;
    // The id of the first item of that text, -1 when no item has it.
    void SetSelectedText(const std::string& Value);
    std::string SelectedName() const;
    // The open drop-down grid, or nullptr.
    TprmListEditDroopy* PopupGrid() const { return FPopupGrid; }
    // Descendants fill Items (not cleared first).
    void CreateRuntimeItems() { DoCreateRuntimeItems(); }
    void Loaded() override;
    // Not for an empty text; else unless the id's item shows the text.
    bool IsError() const override;

protected:
    virtual void DoCreateRuntimeItems() {}
    void DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume, bool& More) override;
    void DoBrowse(bool Smart, bool& Handled) override;
    void DoLookup(Int64 Data, std::string& Text) override;
    // The items holding the typed words in a grid under the edit.
    void DoDropDown() override;
    void DoCloseUp(bool Accept) override;
    // An ambiguous prefix opens the pick dialog once: the data edit's own
    // browse for a text without an id does not follow it.
    void DoEnterPress(bool& Handled) override;
    // A pick dialog that was cancelled leaves no guessed id behind.
    void DoAfterComplete(bool Full, const std::string& Text, Integer Data, bool Resume, bool& More) override;

private:
    TprmListEditDroopy* FPopupGrid = nullptr;
    bool FBrowsed = false;
    bool FBrowseHandled = false;
};

class TprmListEdit : public TprmCustomListEdit {
public:
    TprmListEdit();
    ~TprmListEdit() override;
    std::string ClassName() const override { return "TprmListEdit"; }
    TprmListItems* GetItems() const override { return FItems.get(); }

private:
    std::unique_ptr<TprmListItems> FItems;
};
