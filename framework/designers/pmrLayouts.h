#pragma once

// The layout palette of the report designer: the report's layout groups on
// one side, the layouts of the chosen group (or of all groups) on the other,
// narrowed by the text of the search edit above them. A double click, Enter
// in the search edit or a drag puts the chosen layout into the design: the
// first two through the report's designer (ProcessDrop), a drag as a new
// design cell carried to the design grid (TpmrDragNode).
//
// Main thread only.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>

// The palette's search edit: its keys go to the palette first.
class TpmrLayoutsFindEdit : public TprmEdit {
public:
    std::string ClassName() const override { return "TpmrLayoutsFindEdit"; }
    // Answers true when the palette took the key (it is then consumed).
    std::function<bool(Word Key, TShiftState Shift)> OnPaletteKey;
    void KeyDown(Word& Key, TShiftState Shift) override;
};

// A list of the designer's windows (the palette, the script editor); a
// double click reaches OnDblClick.
class TpmrClickListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TpmrClickListBox"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

// The palette's layout list: a drag from it carries a new design cell of the
// selected layout (OnStartDrag) to whatever drop target takes it.
class TpmrLayoutListBox : public TpmrClickListBox {
public:
    std::string ClassName() const override { return "TpmrLayoutListBox"; }
    TDragGesture& Drag() { return FDrag; }

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // Once a drag is under way the list itself no longer follows the pointer.
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // Escape ends a drag without a drop.
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    TDragGesture FDrag;
};

class TpmrLayoutsForm : public TpmrForm {
public:
    TpmrLayoutsForm();
    ~TpmrLayoutsForm() override;
    std::string ClassName() const override { return "TpmrLayoutsForm"; }

    TpmrCustomReport* Report() const { return FReport; }
    // Stores the report and lists its groups (LoadGroups).
    void SetReport(TpmrCustomReport* Value);
    // The layout of the selected item of LayoutList; nullptr without one.
    TpmrLayout* Layout() const;

    // "AllItems" (no data), then one item per group of the report, the first
    // one selected; then LoadLayouts. Nothing without a report.
    void LoadGroups();
    // The layouts of the selected group (all groups for "AllItems"), in
    // order, those whose display text holds the search text (case-sensitive)
    // when there is one; the first one selected.
    void LoadLayouts();
    // A new design cell of the selected layout in no row; nullptr without a selection.
    std::unique_ptr<TpmrDesignCell> CreateDesignCell() const;
    // Hands the selected layout to the report's designer; nothing without
    // a selection or a designer.
    void DropItem();
    // The drag of the selected layout: a new design cell of it, which the
    // design grid takes (TpmrDesignGrid::DragDrop); nullptr without a selection.
    std::unique_ptr<TpmrDragNode> StartDrag() const;
    // The text of a status bar panel (0 or 1).
    std::string StatusText(Integer Panel) const;

    TpmrLayoutsFindEdit& FindEdit() const { return *FFindEdit; }
    TpmrClickListBox& GroupsList() const { return *FGroupsList; }
    TpmrLayoutListBox& LayoutList() const { return *FLayoutList; }
    TPanel& StatusBar() { return FStatusBar; }

protected:
    void DoLanguageChanged(const TprmLanguageInfo& Info) override;
    // The search edit takes the focus.
    void DoShow() override;

private:
    bool PaletteKey(Word Key);
    void LayoutChanged();

    TpmrCustomReport* FReport = nullptr;
    std::unique_ptr<TpmrLayoutsFindEdit> FFindEdit;
    std::unique_ptr<TpmrClickListBox> FGroupsList;
    std::unique_ptr<TpmrLayoutListBox> FLayoutList;
    TPanel FStatusBar;
    TPanel FStatusPanels[2];
};
