#pragma once

// Control bases. Every control wraps one QWidget whose objectName is the
// control's Name. TWinControl keeps a frame around its client area (what the
// original called the non-client area): Qt windows have none, so the frame is
// painted and hit-tested inside the widget and the client area is inset by
// NCInsets. TCustomControl is the base of custom-drawn controls: its widget's
// paint, mouse, key, focus and wheel events call the control's virtual
// operations. Its standard scroll bars (ShowScrollBar, SetScrollInfo) sit on
// a QAbstractScrollArea over the client area, inside the frame; user actions
// on them arrive at Scroll as the classic scroll codes. Drop-down windows
// (MakeDropDown) are frameless tool windows shown without activation.
// Main thread only: a control changed from another thread aborts the program.

#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkTypes.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

// Hit-test answers for points of a window.
inline constexpr Integer HTNOWHERE = 0;
inline constexpr Integer HTCLIENT = 1;
inline constexpr Integer HTCAPTION = 2;
inline constexpr Integer HTBORDER = 18;

class TWinControl;

class TControl {
public:
    TControl();
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    virtual std::string ClassName() const { return "TControl"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* Value);

    Integer Left() const;
    Integer Top() const;
    Integer Width() const;
    Integer Height() const;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    TRect BoundsRect() const;
    // The client area in client coordinates: (0, 0, client width, height).
    virtual TRect ClientRect() const;

    // The control's font: the application's (or parent's) font while
    // ParentFont is set.
    TFont& Font() { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Enabled() const;
    void SetEnabled(bool Value);
    bool Visible() const;
    void SetVisible(bool Value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
    bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    // The caller's number and object; the control never reads them.
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    void* TagObject() const { return FTagObject; }
    void SetTagObject(void* Value) { FTagObject = Value; }

    TAlign Align() const { return FAlign; }
    // The parent lays its children out again.
    void SetAlign(TAlign Value);
    // A control aligned left or right that its parent lays out before the
    // top and bottom ones, so that it runs the parent's full height beside
    // them (a form's side column of links and buttons).
    bool FullHeight() const { return FFullHeight; }
    void SetFullHeight(bool Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    // Whether the keyboard focus is on the control.
    bool Focused() const;
    virtual void SetFocus();

    void Invalidate();
    void Repaint();
    // The widget; it is freed with the control unless a Qt parent freed it first.
    QWidget* Widget() const { return FWidget; }
    // Renders the whole widget into an image (tests, previews).
    QImage Grab();

    TComponentState ComponentState() const { return FComponentState; }
    // A form designer marks the controls it holds.
    void SetDesigning(bool Value);
    // Runs after a form reader has set the properties.
    virtual void Loaded() {}
    // Scales position and size by M / D, and the font when it is the
    // control's own; DpiChange also moves CurrentPPI.
    virtual void ChangeScale(Integer M, Integer D, bool DpiChange);
    // The resolution the control is laid out for (the screen's at first).
    Integer CurrentPPI() const { return FCurrentPPI; }

protected:
    // Descendants that wrap another widget hand it over here, once, from their
    // constructor.
    void SetWidget(QWidget* Widget);
    virtual void FontChanged();
    virtual void ParentFontChanged();
    // After SetBiDiMode changed the mode.
    virtual void BiDiModeChanged() {}
    // Destructors call it first, so that what runs during destruction sees it.
    void MarkDestroying() { FComponentState.Include(csDestroying); }

private:
    friend class TWinControl;

    TComponentState FComponentState;
    Integer FCurrentPPI;

    QPointer<QWidget> FWidget;
    std::string FName;
    TWinControl* FParent = nullptr;
    TFont FFont;
    bool FParentFont = true;
    bool FApplyingParentFont = false;
    TColor FColor = clBtnFace;
    TBiDiMode FBiDiMode = bdLeftToRight;
    std::string FHint;
    Int64 FTag = 0;
    void* FTagObject = nullptr;
    TAlign FAlign = alNone;
    bool FFullHeight = false;
    TAnchors FAnchors{akLeft, akTop};
    // The distances to the parent's right and bottom edges that anchors keep.
    Integer FAnchorRight = 0;
    Integer FAnchorBottom = 0;
};

class TWinControl : public TControl {
public:
    TWinControl();
    // A control that shows Widget (a native Qt control), which it owns.
    explicit TWinControl(QWidget* Widget);
    ~TWinControl() override;
    std::string ClassName() const override { return "TWinControl"; }

    // The frame's widths: left, top, right and bottom.
    TRect NCInsets() const { return FNCInsets; }
    void SetNCInsets(const TRect& Value);
    // The client area in window coordinates.
    TRect ClientRectInWindow() const;
    TRect ClientRect() const override;
    // The canvas over the whole window while the frame is being painted, else
    // nullptr.
    TCanvas* WindowCanvas() const { return FWindowCanvas; }
    bool HasVerticalScrollBar() const { return FVertScrollBar; }
    void SetHasVerticalScrollBar(bool Value) { FVertScrollBar = Value; }

    void ChangeScale(Integer M, Integer D, bool DpiChange) override;

    // Makes the control a drop-down: a frameless top-level tool window that
    // stays on top, is shown without activation and never takes the focus
    // (never a Qt::Popup, which would grab mouse and keyboard). Hidden until
    // ShowDropDown.
    void MakeDropDown();
    bool IsDropDown() const { return FDropDown; }
    // Shows the drop-down with its top-left corner at the screen point.
    void ShowDropDown(Integer ScreenX, Integer ScreenY);
    void CloseDropDown();

    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(size_t(Index)); }

    // Whether Tab reaches the control.
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    // The position among the parent's controls that Tab walks; -1 without a parent.
    int TabOrder() const;
    void SetTabOrder(int Value);
    // The children Tab walks through, in order.
    std::vector<TWinControl*> TabList() const;

    // Docks the aligned children (top, bottom, left, right, then client, each
    // kind in the order added) and keeps the anchored ones' distances; the
    // widget runs it whenever its size changes.
    void Realign();
    // Sets the size so that the client area is Width by Height.
    void SetClientSize(Integer AWidth, Integer AHeight);
    Integer ClientWidth() const { return ClientRect().Width(); }
    Integer ClientHeight() const { return ClientRect().Height(); }

    // Paints the frame (PaintNC) and then the client area (PaintClient) with
    // the widget's painter; the widget's paint event calls it.
    void PaintWindow(QPainter& Painter);

protected:
    virtual void PaintNC(TCanvas& /*WindowCanvas*/) {}
    virtual void PaintClient(TCanvas& /*Canvas*/) {}
    void ParentFontChanged() override;
    // The client area moved inside the window (new frame widths or size).
    virtual void ClientAreaChanged() {}

private:
    friend class TControl;

    void ApplyTabOrder();

    bool FDropDown = false;
    bool FTabStop = true;
    bool FRealigning = false;
    std::vector<TWinControl*> FTabList;
    TRect FNCInsets;
    TCanvas* FWindowCanvas = nullptr;
    bool FVertScrollBar = false;
    std::vector<TControl*> FControls;
};

class TItemScrollArea;

class TCustomControl : public TWinControl {
public:
    TCustomControl();
    ~TCustomControl() override;
    std::string ClassName() const override { return "TCustomControl"; }
    // With scroll bars, the part of the client area they leave.
    TRect ClientRect() const override;
    // Marks a part of the client area (client coordinates) for repainting.
    void InvalidateClientRect(const TRect& R);

    // The standard scroll bars. Shown bars take room from the client area.
    void ShowScrollBar(TScrollBarKind Kind, bool Show);
    bool ScrollBarShown(TScrollBarKind Kind) const;
    // Sets range, page and position (the position kept within Min and
    // Max - Page + 1); a bar that cannot scroll is disabled when
    // DisableNoScroll is set.
    void SetScrollInfo(TScrollBarKind Kind, const TScrollInfo& Info, bool DisableNoScroll);
    TScrollInfo GetScrollInfo(TScrollBarKind Kind) const;
    bool ScrollBarEnabled(TScrollBarKind Kind) const;
    // The bar's widget (tests, styling); nullptr before a bar was used.
    QWidget* ScrollBarWidget(TScrollBarKind Kind) const;
    // The widget that shows the client area.
    QWidget* ClientWidget() const;

    // The client canvas while Paint runs; nullptr otherwise.
    TCanvas* Canvas() const { return FCanvas; }

    // Event entry points of the widget; public so that the widget and tests
    // reach them.
    virtual void Paint() {}
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void MouseMove(TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void DblClick() {}
    virtual void KeyDown(Word& /*Key*/, TShiftState /*Shift*/) {}
    virtual void KeyUp(Word& /*Key*/, TShiftState /*Shift*/) {}
    virtual void KeyPress(std::string& /*Text*/) {}
    virtual bool DoMouseWheel(TShiftState /*Shift*/, Integer /*WheelDelta*/, Integer /*X*/, Integer /*Y*/) {
        return false;
    }
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // The hit code of a point in window coordinates. HTCLIENT in the base:
    // every press reaches MouseDown. Other codes go to NCMouseDown, and the
    // release of such a press to NCMouseUp with the code where it ends.
    virtual Integer NCHitTest(Integer /*X*/, Integer /*Y*/) { return HTCLIENT; }
    virtual void NCMouseDown(TMouseButton /*Button*/, Integer /*HitCode*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void NCMouseUp(TMouseButton /*Button*/, Integer /*HitCode*/, Integer /*X*/, Integer /*Y*/) {}
    // A context-menu request at a client point; Handled stops the toolkit.
    virtual void ContextPopup(TPoint /*MousePos*/, bool& /*Handled*/) {}
    // A user action on a scroll bar; Pos is the thumb position for
    // scPosition and scTrack.
    virtual void Scroll(TScrollBarKind /*Kind*/, TScrollCode /*Code*/, Integer /*Pos*/) {}
    virtual void Resize() {}
    virtual void ShowingChanged(bool /*Showing*/) {}

    // Paints over what Paint left (Canvas() still set); nothing in the base.
    virtual void PaintOver() {}
    // Paints the client area (background fill, Paint, PaintOver) on the canvas.
    void PaintClientArea(TCanvas& Canvas);
    // The widget changed its size: lays the client area out, then Resize.
    void WidgetResized();

protected:
    void PaintClient(TCanvas& Canvas) override;
    void ClientAreaChanged() override;

private:
    TItemScrollArea* ScrollArea();

    TCanvas* FCanvas = nullptr;
    TItemScrollArea* FScrollArea = nullptr;
};

namespace tkControls {
// The virtual-key number of a Qt key (VK_LEFT for Qt::Key_Left ...); 0 when
// the key has none.
Word VirtualKeyOf(int QtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
TMouseButton ButtonOf(Qt::MouseButton Button);
// Whether Control is Ancestor or one of the controls inside it.
bool IsWithin(const TControl* Control, const TControl* Ancestor);
// Aborts with What in the message when the caller is not the main thread
// (in every build): the changing entries of the controls call it.
void CheckMainThread(const char* What);
} // namespace tkControls
