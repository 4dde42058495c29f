#pragma once

// The sticker design surface (unit stkClasses, the designer control): a
// scrolling control that shows the painter's page one page pixel to one
// screen pixel, centred with at least 30 pixels of margin, with rulers along
// the top and the side. Items are selected, moved and sized with the mouse
// and the keyboard, added from the context menu's New entries (the item
// classes in registration order), deleted, restacked and edited.
//
// The selection is a non-owning list in the order the items were selected;
// its items show eight handle squares (FSizeInfoArr gives their cursors and
// the edges they move). What a drag would do is drawn over the page as an
// inverting overlay: the moved or sized outlines, and the marching rubber
// band, whose dashes advance every 60 ms while the band is open. Nothing is
// drawn outside a paint: every change repaints.
//
// Descendants choose the painter (CreatePainter, called from Created, so
// make designers with rtl::New), its size on screen and the ruler step.

#include "framework/designers/stkClasses.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/reports/pmrForms.h"

#include "platform/rtl/rtlSet.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkMenus.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomStickerDesigner;

enum TDragAction : int { daNone, daMoving, daSizing, daSelecting };
enum TSizingFlagItem : int { sfLeft, sfTop, sfRight, sfBottom };
using TSizingFlag = TSet<TSizingFlagItem>;
enum TDrawFrameFlag : int { dfFrame, dfSequares };
using TDrawFrameFlags = TSet<TDrawFrameFlag>;
// The pointer shapes over the handles.
enum TDesignerCursor : int { dcDefault, dcSizeNWSE, dcSizeNS, dcSizeNESW, dcSizeWE };

struct TSizeInfoRec {
    TDesignerCursor Cursor = dcDefault;
    TSizingFlag Flag;
};

namespace stkClasses {
// The eight handles, top left first and clockwise: cursor and moved edges.
const std::array<TSizeInfoRec, 8>& FSizeInfoArr();
// R with the edges of Flag moved by Dx (left, right) and Dy (top, bottom).
TRect SizedRect(const TRect& R, TSizingFlag Flag, Integer Dx, Integer Dy);
} // namespace stkClasses

using TDsnItemsList = std::vector<TCustomDesignerItem*>;

// A menu item that carries one value: the New menu keeps the item class's name in it.
class TExMenuItem : public TMenuItem {
public:
    std::string ClassName() const override { return "TExMenuItem"; }
    std::string Data;
};

// --- item forms ----------------------------------------------------------------------------------

// An item's property form. It loads the item when shown; the one who shows
// it saves it after an OK. Neither the item nor the designer is owned.
class TDesignerItemForm : public TpmrForm {
public:
    explicit TDesignerItemForm(TCustomDesignerItem* AItem = nullptr) : FItem(AItem) {}
    std::string ClassName() const override { return "TDesignerItemForm"; }

    TCustomDesignerItem* Item() const { return FItem; }
    TCustomStickerDesigner* StickerDesigner() const { return FStickerDesigner; }
    void SetStickerDesigner(TCustomStickerDesigner* Value) { FStickerDesigner = Value; }
    virtual bool Embedded() const { return true; }

    virtual void LoadItem() {}
    virtual void SaveItem() {}
    virtual void CaptionChanged(const std::string& /*Text*/) {}

protected:
    void DoShow() override;

private:
    TCustomDesignerItem* FItem;
    TCustomStickerDesigner* FStickerDesigner = nullptr;
};

// A form embedded as a page of another: no border, filling its parent.
class TItemOptionsForm : public TDesignerItemForm {
public:
    explicit TItemOptionsForm(TCustomDesignerItem* AItem = nullptr);
    std::string ClassName() const override { return "TItemOptionsForm"; }
};

namespace stkClasses {
using TItemFormFactory = std::function<std::unique_ptr<TDesignerItemForm>(TCustomDesignerItem* Item)>;
// The edit form of an item class; a name already present keeps its form.
void RegisterDesignerForm(const std::string& ItemClassName, TItemFormFactory Factory);
// The registered form for the item's class, or none.
std::unique_ptr<TDesignerItemForm> CreateEditForm(TCustomDesignerItem* Item);
} // namespace stkClasses

// --- the designer control ------------------------------------------------------------------------

class TCustomStickerDesigner : public TprmCustomScrollControl {
public:
    TCustomStickerDesigner();
    ~TCustomStickerDesigner() override;
    std::string ClassName() const override { return "TCustomStickerDesigner"; }

    TDesignerPainter& Painter() const { return *FPainter; }
    TDesignerItems& Items() const { return *FPainter; }
    const TDsnItemsList& Selection() const { return FSelection; }
    bool IsSelected(const TCustomDesignerItem* Item) const;
    // Appends Item to the selection when it is not in it.
    void SelectItem(TCustomDesignerItem* Item);
    void ClearSelection();
    void SelectAll();
    TDragAction DragAction() const { return FDragAction; }
    TSizingFlag SizingFlag() const { return FSizingFlag; }
    TPoint Bias() const { return FBias; }
    TRect FocusRect() const { return FFocusRect; }
    Integer DrawCount() const { return FDrawCount; }
    bool BandTimerRunning() const { return FTimer.Enabled(); }
    // One step of the rubber band (what the timer does every 60 ms).
    void BandTimerTick();

    bool ShowRulers() const { return FShowRulers; }
    void SetShowRulers(bool Value);
    bool MouseTrace() const { return FMouseTrace; }
    void SetMouseTrace(bool Value);

    // A popup of the host whose items lead the context menu; not owned.
    TPopupMenu* PopupMenu() const { return FHostMenu; }
    void SetPopupMenu(TPopupMenu* Value) { FHostMenu = Value; }
    // The context menu as last built.
    TPopupMenu& DesignerMenu() { return FPopup; }
    // Rebuilds the context menu for the current selection.
    void BuildMenu();

    TPainterChanged PainterChanged;
    std::function<void(TCustomStickerDesigner* Sender)> OnPaint;

    void LoadFromFile(const std::string& FileName);
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const std::string& FileName);
    void SaveToStream(TStream& Stream);

    // The item's registered edit form, modal; OK saves it and repaints.
    virtual void EditItem(TCustomDesignerItem* Item);
    // EditItem of the one selected item; nothing otherwise.
    void EditPainter();
    // Frees the selected items.
    void DeleteSelected();
    void BringToFront(TCustomDesignerItem* Item);
    void SendToBack(TCustomDesignerItem* Item);
    // A new item of a registered class appended at 0, 0; nullptr for another name.
    TCustomDesignerItem* NewItem(const std::string& ItemClassName);

    // ---- geometry (client coordinates)
    TRect CornerRect() const;
    TRect UpperRulerRect() const;
    TRect SideRulerRect() const;
    Integer SideMargin() const;
    Integer UpperMargin() const;
    // The page on screen.
    TRect DesignerRect() const;
    TRect ItemScreenRect(const TCustomDesignerItem* Item) const;
    // The handle (1..8) under the point of the last selected item that has
    // one there; 0 for none. Hit, when given, gets a selected item whose
    // rectangle holds the point.
    Integer HandleAt(Integer X, Integer Y, TCustomDesignerItem** Hit = nullptr) const;
    // The first item in list order whose rectangle holds the point.
    TCustomDesignerItem* ItemAt(Integer X, Integer Y) const;
    TDesignerCursor CursorAt(Integer X, Integer Y) const;
    // The outlines a drag would leave at the current bias (screen rectangles).
    std::vector<TRect> DragRects() const;

    // Outline of R in red 203, green 213, blue 225 (dfFrame); the eight
    // handles in red 37, green 99, blue 235, each taken out of the clip (dfSequares).
    virtual void DrawFrame(TCanvas& Canvas, const TRect& R, TDrawFrameFlags Flags);
    virtual void DrawRulers(TCanvas& Canvas);
    // Page pixels per ruler tick; the base gives a centimetre.
    virtual double RulerStep();
    virtual Integer PainterWidth();
    virtual Integer PainterHeight();

    // ---- the scrolled area: one position a pixel
    Integer VirtualWidth() override;
    Integer VirtualHeight() override;
    bool HScrollVisible() override;
    bool VScrollVisible() override;
    Integer GetVCompletedItems(Integer Height) override;
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override;
    Integer GetHCompletedItems() override;
    Integer GetHCount() override;

    // ---- toolkit events
    void Paint() override;
    void PaintOver() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void ContextPopup(TPoint MousePos, bool& Handled) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;

protected:
    void Created() override;
    virtual std::unique_ptr<TDesignerPainter> CreatePainter();
    // The document's options (the menu's Properties without a selection).
    virtual void EditDocument() { FPainter->EditPainter(nullptr); }
    void VMove(Integer Delta) override;
    void HMove(Integer Delta) override;

private:
    // Applies a drag of dx, dy for the current action.
    void ApplyDrag(Integer Dx, Integer Dy);
    void MoveSelection(Integer Dx, Integer Dy);
    void SizeSelection(TSizingFlag Flag, Integer Dx, Integer Dy);
    void StopTimer();
    void PainterChangedHandler(TObject* Sender, TChangeKind Kind);
    void UpdateCursor(Integer X, Integer Y);
    void DrawBand(TCanvas& Canvas) const;
    void DrawTrace(TCanvas& Canvas) const;

    std::unique_ptr<TDesignerPainter> FPainter;
    TDsnItemsList FSelection;
    TDragAction FDragAction = daNone;
    TSizingFlag FSizingFlag;
    TPoint FDownPoint;
    TPoint FBias;
    TRect FFocusRect;
    Integer FDrawCount = 0;
    TTimer FTimer;
    TPopupMenu FPopup;
    TPopupMenu* FHostMenu = nullptr;
    bool FTraceDrawn = false;
    TPoint FTracePoint;
    bool FShowRulers = true;
    bool FMouseTrace = false;
    TDesignerCursor FCursor = dcDefault;
};
