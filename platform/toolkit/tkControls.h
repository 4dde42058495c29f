#pragma once

// Control bases. Every control wraps one QWidget whose objectName is the
// control's Name. TWinControl keeps a frame around its client area (what the
// original called the non-client area): Qt windows have none, so the frame is
// painted and hit-tested inside the widget and the client area is inset by
// NCInsets. TCustomControl is the base of custom-drawn controls: its widget's
// paint, mouse, key, focus and wheel events call the control's virtual
// operations. Main thread only.

#include "platform/toolkit/tkGraphics.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : int { tlTop, tlCenter, tlBottom };
enum TCheckBoxState : int { cbUnchecked, cbChecked, cbGrayed };
enum TBiDiMode : int { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TMouseButton : int { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem : int { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem, 8>;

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

    void Invalidate();
    void Repaint();
    // The widget; it is freed with the control unless a Qt parent freed it first.
    QWidget* Widget() const { return FWidget; }
    // Renders the whole widget into an image (tests, previews).
    QImage Grab();

protected:
    // Descendants that wrap another widget hand it over here, once, from their
    // constructor.
    void SetWidget(QWidget* Widget);
    virtual void FontChanged();
    virtual void ParentFontChanged();

private:
    friend class TWinControl;

    QPointer<QWidget> FWidget;
    std::string FName;
    TWinControl* FParent = nullptr;
    TFont FFont;
    bool FParentFont = true;
    bool FApplyingParentFont = false;
    TColor FColor = clBtnFace;
    TBiDiMode FBiDiMode = bdLeftToRight;
    std::string FHint;
};

class TWinControl : public TControl {
public:
    TWinControl();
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

    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int Index) const { return FControls.at(size_t(Index)); }

    // Paints the frame (PaintNC) and then the client area (PaintClient) with
    // the widget's painter; the widget's paint event calls it.
    void PaintWindow(QPainter& Painter);

protected:
    virtual void PaintNC(TCanvas& /*WindowCanvas*/) {}
    virtual void PaintClient(TCanvas& /*Canvas*/) {}
    void ParentFontChanged() override;

private:
    friend class TControl;

    TRect FNCInsets;
    TCanvas* FWindowCanvas = nullptr;
    bool FVertScrollBar = false;
    std::vector<TControl*> FControls;
};

class TCustomControl : public TWinControl {
public:
    TCustomControl();
    std::string ClassName() const override { return "TCustomControl"; }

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

protected:
    void PaintClient(TCanvas& Canvas) override;

private:
    TCanvas* FCanvas = nullptr;
};

namespace tkControls {
// The virtual-key number of a Qt key (VK_LEFT for Qt::Key_Left ...); 0 when
// the key has none.
Word VirtualKeyOf(int QtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
} // namespace tkControls
