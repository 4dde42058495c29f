#pragma once

// The grid control of the forms and the drop-down grids of the edits (unit
// prmCtrlsDropGrids).
// - TprmGrid: the basic grid plus its framework form and the names under
//   which its columns appear in the rights screens.
// - TprmEditDroopyGrid: a grid shown as the drop-down of a framework edit. It
//   never takes the focus: the edit keeps it and hands over the paging keys
//   and the wheel; a click on a row applies, a release outside cancels, a
//   release on the size grip does neither.
// - TprmComboGrid: the combo box's drop-down, one row per item.
// - TprmListEditDroopy: the list edit's drop-down, the items that hold every
//   typed word, refiltered while typing.
// The drop-downs are frameless tool windows shown without activation (the
// toolkit's ShowDropDown), kept by prmPopups until their release message.
// Main thread only.

#include "framework/grids/prmGrids.h"

#include <string>

class TprmForm;
class TprmCustomEdit;
class TprmCustomComboBox;
class TprmCustomListEdit;
class TPrivileges;

// The hit codes of a drop-down's resizing corner.
inline constexpr Integer HTBOTTOMLEFT = 16;
inline constexpr Integer HTBOTTOMRIGHT = 17;

namespace prmDropDowns {
// Whether Control is Popup or one of its controls.
bool IsWithin(const TControl* Control, const TControl* Popup);
// Frees a kept drop-down when its posted release message arrives.
void Release(TControl* Popup);
} // namespace prmDropDowns

class TprmGrid : public TprmBasicGrid {
public:
    std::string ClassName() const override { return "TprmGrid"; }

    // The framework form among the parents, kept once found; nullptr for none.
    TprmForm* ParentForm();
    void LoadSecurity(TPrivileges* Privileges) { DoLoadSecurity(Privileges); }
    // The grid's name, after "<seed name>." on a form with a seed.
    std::string SecurityName();
    // The column's name less a leading "col" (case counts); "" past the columns.
    std::string VirtualName(Integer Index) const;
    // VirtualName after "<seed name>." on a form with a seed; "" past the columns.
    std::string SecurityName(Integer Index);

protected:
    virtual void DoLoadSecurity(TPrivileges* /*Privileges*/) {}

private:
    std::string SeedPrefix();

    TprmForm* FParentForm = nullptr;
};

class TprmEditDroopyGrid : public TprmGrid, public IDroopyControl {
public:
    // Raises "not prmCustomEdit" for any other owner.
    explicit TprmEditDroopyGrid(TControl* Owner);
    ~TprmEditDroopyGrid() override;
    std::string ClassName() const override { return "TprmEditDroopyGrid"; }

    // The edit; nullptr once it let the drop-down go.
    TprmCustomEdit* EditControl() const { return FEdit; }
    const std::string& OldValue() const { return FOldValue; }
    void SetOldValue(const std::string& Value) { FOldValue = Value; }
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    // The 5 x 5 corner at the bottom right (bottom left in right to left);
    // empty without a grip.
    TRect SizeGripRect();

    // The edit calls it once, inside BeginUpdate / EndUpdate, before showing.
    void Prepare() { DoPrepare(); }
    void DoApply();
    void DoCancel();

    // ---- IDroopyControl
    // PageUp, PageDown, Up and Down move the rows; the other keys stay with
    // the edit.
    void DropperKeyDown(Word& Key, TShiftState Shift) override;
    bool DropperMouseWheel(Integer WheelDelta, TShiftState Shift, TPoint MousePos) override;
    bool IsDropped(const TControl* Control) override;
    // The current row becomes active; the edit gets GetDisplayText, or its
    // text back without Accept.
    void CloseUp(bool Accept) override;
    void Release() override;
    void DropperChanged() override {}
    QWidget* GetHandle() const override { return Widget(); }
    TSize GetSize() const override { return {Width(), Height()}; }

    bool IsPopup() const override { return true; }
    Integer NCHitTest(Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;

protected:
    virtual std::string GetDisplayText() { return {}; }
    virtual void DoPrepare() {}
    // The row made current; none for a row outside the rows.
    void ShowCurrent(Integer Row);
    void Created() override;
    // No row is current until the prepare step or the mouse sets one.
    void DoResetCurrentPos(Integer& Row, Integer& Col) override;

private:
    TprmCustomEdit* FEdit;
    std::string FOldValue;
    bool FSizeGrip = false;
};

class TprmComboGrid : public TprmEditDroopyGrid {
public:
    explicit TprmComboGrid(TControl* Owner) : TprmEditDroopyGrid(Owner) {}
    std::string ClassName() const override { return "TprmComboGrid"; }
    TprmCustomComboBox* ComboBox() const;
    TprmCustomColumn* TextCol() const { return FTextCol; }
    // With Accept the combo box selects the current row, forced.
    void CloseUp(bool Accept) override;

protected:
    void CreateColumns() override;
    // One row per item; the current row is the combo box's ItemIndex, else
    // the last row that shows its text.
    void DoPrepare() override;

private:
    TprmCustomColumn* FTextCol = nullptr;
};

class TprmListEditDroopy : public TprmEditDroopyGrid {
public:
    explicit TprmListEditDroopy(TControl* Owner) : TprmEditDroopyGrid(Owner) {}
    std::string ClassName() const override { return "TprmListEditDroopy"; }
    TprmCustomListEdit* ListEdit() const;
    TprmCustomColumn* TextCol() const { return FTextCol; }
    // The rows again: the items holding every word of the edit's text (all
    // for an empty text); the row of the edit's id current.
    void Reload();
    void DropperChanged() override { Reload(); }
    // With Accept the edit's id becomes the current row's item.
    void CloseUp(bool Accept) override;

protected:
    void CreateColumns() override;
    void DoPrepare() override { Reload(); }

private:
    TprmCustomColumn* FTextCol = nullptr;
};
