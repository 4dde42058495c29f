/*
 * Builds the till's touch controls on Qt: a private widget turns Qt events into calls on its
 * frame, and the frame draws itself through a canvas. Layout comes first: measuring docks the
 * outer sub-frames, takes off border and padding, then docks the inner ones, and painting and
 * hit-testing reuse the stored rectangles. Setters ask for a repaint or a new layout, and both
 * requests are held back while an update is open. Mouse input goes to the frame under the pointer
 * and on to its sub-frames, while keys go through one shared engine that remembers a single
 * focused frame.
 */
#include "modules/pos/tillcore/posClasses.h"

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

// Only the two explicit modes override Value; any other mode hands the caller's own direction back
// unchanged.
bool RTLModeToRTL(bool Value, TRightToLeftMode Mode) {
    switch (Mode) {
    case rtlLeftToRight:
        return false;
    case rtlRightToLeft:
        return true;
    default:
        return Value;
    }
}

namespace {

// The frame's widget: paints through the frame and hands it the mouse.
// Never takes the focus: keys reach frames through their touch form.
class TposFrameWidget : public QWidget {
public:
    explicit TposFrameWidget(TposFrame* Owner) : FOwner(Owner) {
        setFocusPolicy(Qt::NoFocus);
        // A frame may leave pixels untouched, such as the margin when fsFocused is not in its
        // style, so Qt has to go on supplying the background beneath it.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        // Without tracking, Qt reports moves only while a button is held, so MouseMove is a drag
        // and not a hover.
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FOwner->PaintOn(painter);
    }
    void mousePressEvent(QMouseEvent* E) override {
        FOwner->MouseDown(tkControls::ButtonOf(E->button()), tkControls::ShiftStateOf(E->modifiers(), E->buttons()),
                          Integer(E->position().x()), Integer(E->position().y()));
    }
    void mouseMoveEvent(QMouseEvent* E) override {
        FOwner->MouseMove(tkControls::ShiftStateOf(E->modifiers(), E->buttons()), Integer(E->position().x()),
                          Integer(E->position().y()));
    }
    void mouseReleaseEvent(QMouseEvent* E) override {
        FOwner->MouseUp(tkControls::ButtonOf(E->button()), tkControls::ShiftStateOf(E->modifiers(), E->buttons()),
                        Integer(E->position().x()), Integer(E->position().y()));
    }
    // Qt sends a double-click event in place of the second press. Replaying it as a press sets up
    // the capture again, so the second release still clicks: a double tap on a clickable frame
    // gives Click, DblClick, Click.
    void mouseDoubleClickEvent(QMouseEvent* E) override {
        mousePressEvent(E);
        FOwner->DblClick();
    }
    // An ignored wheel event travels on to the parent widget, so a frame that doesn't scroll
    // leaves the wheel to whatever contains it.
    void wheelEvent(QWheelEvent* E) override {
        if (FOwner->MouseWheel(tkControls::ShiftStateOf(E->modifiers(), E->buttons()), E->angleDelta().y()))
            E->accept();
        else
            E->ignore();
    }
    void enterEvent(QEnterEvent*) override { FOwner->MouseEnter(); }
    void leaveEvent(QEvent*) override { FOwner->MouseLeave(); }
    void resizeEvent(QResizeEvent*) override { FOwner->Resize(); }
    // Sub-frames draw a disabled state, so a change of the enabled flag needs a repaint. Going
    // through the frame's Invalidate respects an open update.
    void changeEvent(QEvent* E) override {
        QWidget::changeEvent(E);
        if (E->type() == QEvent::EnabledChange) FOwner->Invalidate();
    }

private:
    TposFrame* FOwner;
};

// Right and Bottom are exclusive: with Left 0 and Right 60, X 59 is inside and X 60 is not.
// Neighbouring sub-frames that share an edge therefore never both claim a point.
bool PointIn(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Returns a reference so that posEngine can fill the slot, while posEngineExists can look at it
// without creating the engine.
TposEngine*& EngineSlot() {
    static TposEngine* engine = nullptr;
    return engine;
}

} // namespace

// ---------------------------------------------------------------- sub-frames

TposSubFrame::TposSubFrame(TposSubFrames* ASubFrames, TposWinFrame* AParentFrame) : FParentFrame(AParentFrame) {
    if (ASubFrames) ASubFrames->Add(this);
}

// The shared click sound. Overrides in this unit call this first and then do their own action.
void TposSubFrame::Click() {
    posThemes::Themes().PlaySound("CLICK", true, false);
}

bool TposSubFrame::UseRightToLeft() const {
    return FParentFrame && FParentFrame->UseRightToLeft();
}

// Answers with the sub-frame to be pressed, which for a container is one of its children and not
// itself.
TposSubFrame* TposSubFrame::FrameAt(Integer X, Integer Y) {
    return PointIn(FBoundRect, X, Y) ? this : nullptr;
}

void TposSubFrame::Invalidate() {
    if (FParentFrame) FParentFrame->InvalidateRect(FBoundRect);
}

// Takes a strip of GetSize() from the docked side and spans Rect fully in the other direction;
// sbpClient takes all of Rect. It returns only the sub-frame's own area, and the caller works out
// what is left.
TRect TposSubFrame::MeasureRect(const TRect& Rect) {
    TRect b = Rect;
    switch (FSide) {
    case sbpLeft:
        b.Right = b.Left + GetSize();
        break;
    case sbpRight:
        b.Left = b.Right - GetSize();
        break;
    case sbpTop:
        b.Bottom = b.Top + GetSize();
        break;
    case sbpBottom:
        b.Top = b.Bottom - GetSize();
        break;
    case sbpClient:
        break;
    }
    // Left and right docking swap sides in right-to-left layouts. Top and bottom strips span the
    // full width, so there is nothing to mirror.
    if (UseRightToLeft() && (FSide == sbpLeft || FSide == sbpRight)) posDraws::FlipRect(Rect, b);
    // Stored before DoUpdateMeasure, because containers lay out their children from that hook.
    FBoundRect = b;
    DoUpdateMeasure(Rect, b);
    return b;
}

Integer TposSubFrames::IndexOf(const TposSubFrame* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item) return Integer(i);
    return -1;
}

void TposSubFrames::Paint(TposSubFramePlace Place, TCanvas& Canvas, const TRect& /*Rect*/, TColor Color) {
    for (auto& item : FItems)
        if (item->Place() == Place && item->Visible()) item->Paint(Canvas, Color);
}

// Items are tried in the order they were added, so the earlier one wins where two overlap. A
// container with no child at the point returns nullptr and the search goes on.
TposSubFrame* TposSubFrames::GetByXY(const TRect& /*Rect*/, Integer X, Integer Y) {
    for (auto& item : FItems)
        if (item->Visible() && item->Interactive())
            if (TposSubFrame* found = item->FrameAt(X, Y)) return found;
    return nullptr;
}

TRect TposSubFrames::GetRect(const TposSubFrame* Item, const TRect& /*Rect*/) const {
    // IndexOf compares addresses only and comes first, so a null or foreign Item yields an empty
    // rectangle without being dereferenced.
    if (IndexOf(Item) >= 0 && Item->Visible() && Item->Interactive()) return Item->BoundRect();
    return {};
}

// Docks the items one after another, each into what the earlier ones left, so the order of adding
// decides the position. In a rectangle from 0 to 100, left items of 30 and 20 get 0 to 30 and 30
// to 50, and the client item gets 50 to 100. Hidden items take no room. The return value is the
// remaining rectangle.
TRect TposSubFrames::MeasureRect(TposSubFramePlace Place, const TRect& Rect) {
    TRect r = Rect;
    for (auto& item : FItems) {
        if (item->Side() == sbpClient || item->Place() != Place || !item->Visible()) continue;
        const TRect b = item->MeasureRect(r);
        const bool rtl = item->UseRightToLeft();
        switch (item->Side()) {
        case sbpLeft:
            // A mirrored left item sits at the right edge, so the free space shrinks from that
            // side: with 0 to 100 and a size of 30 it occupies 70 to 100, and Right becomes 70.
            // The min and max calls keep an edge from ever moving outwards.
            if (rtl)
                r.Right = std::min(r.Right, b.Left);
            else
                r.Left = std::max(r.Left, b.Right);
            break;
        case sbpRight:
            if (rtl)
                r.Left = std::max(r.Left, b.Right);
            else
                r.Right = std::min(r.Right, b.Left);
            break;
        case sbpTop:
            r.Top = std::max(r.Top, b.Bottom);
            break;
        case sbpBottom:
            r.Bottom = std::min(r.Bottom, b.Top);
            break;
        case sbpClient:
            break;
        }
    }
    // Client items need a second pass because their area is known only after all the docked ones
    // are placed, wherever they stand in the list. Several client items would share the same
    // rectangle.
    for (auto& item : FItems)
        if (item->Side() == sbpClient && item->Place() == Place && item->Visible()) item->MeasureRect(r);
    return r;
}

void TposCustomShapeSubFrame::ChangeScale(Integer M, Integer D) {
    FSize = tkGraphics::MulDiv(FSize, M, D);
}

void TposCustomShapeSubFrame::Paint(TCanvas& Canvas, TColor BackColor) {
    if (!Visible()) return;
    TposDrawStates states{pdsBorder};
    if (!Enabled()) states.Include(pdsDisabled);
    TposWinFrame* parent = ParentFrame();
    // The pressed look needs both conditions: this is the sub-frame the press began on, and the
    // pointer is still over it. The parent's mouse handling keeps both up to date.
    if (parent && parent->ActiveSubFrame() == this && parent->ActiveSubFrameDown()) states.Include(pdsDown);
    if (UseRightToLeft()) states.Include(pdsRightToLeft);
    TRect glyph = BoundRect();
    if (auto* pair = dynamic_cast<TposPairFrame*>(parent))
        posUtils::InflateRect(glyph, -pair->TextMargin(), -pair->TextMargin());
    // Runs after the standard states are collected, so a subclass can still add or remove any of
    // them before drawing.
    DoUpdatePaintState(states);
    TposTheme& theme = posThemes::Theme();
    theme.PaintButton(Canvas, {}, GetShape(), BoundRect(), glyph, theme.CalcTextColor(BackColor), BackColor, clDefault,
                      theme.BorderSize(), states);
}

void TposButtonSubFrame::Click() {
    TposSubFrame::Click();
    if (auto* pair = dynamic_cast<TposPairFrame*>(ParentFrame())) pair->ButtonClick();
}

// A size of 0 means automatic: the button takes the parent's content height as its extent, so one
// docked at the side follows the height of the frame.
Integer TposButtonSubFrame::GetSize() {
    if (Size() != 0) return Size();
    return ParentFrame() ? ParentFrame()->ContentHeight() : 0;
}

void TposCustomTextSubFrame::ChangeScale(Integer M, Integer D) {
    FSize = tkGraphics::MulDiv(FSize, M, D);
}

void TposCustomTextSubFrame::Paint(TCanvas& Canvas, TColor BackColor) {
    // The size also acts as a switch: at zero or below nothing is drawn, even for a client item
    // whose area doesn't depend on its size.
    if (FSize <= 0) return;
    TposTextStyle style = ParentFrame() ? ParentFrame()->GetTextStyle() : TposTextStyle{};
    style.ParagraphStyle = psFootnote;
    TposTheme& theme = posThemes::Theme();
    if (theme.OpaqueLabels()) theme.PaintBackground(Canvas, BoundRect(), BackColor, {pdsSolid});
    theme.PaintText(Canvas, GetText(), BoundRect(), theme.CalcTextColor(BackColor), BackColor, style);
}

std::string TposTextSubFrame::GetText() {
    // The status text belongs to the navigated frame and is fetched at each paint, so nothing is
    // cached here. Under any other parent the text is empty.
    auto* nav = dynamic_cast<TposNavigatedFrame*>(ParentFrame());
    return nav ? nav->GetStatusText() : std::string();
}

void TposLabelSubFrame::Paint(TCanvas& Canvas, TColor BackColor) {
    if (FSize <= 0) return;
    TRect r = BoundRect();
    TposTextStyle style = ParentFrame() ? ParentFrame()->GetTextStyle() : TposTextStyle{};
    style.Alignment = taCenter;
    TposTheme& theme = posThemes::Theme();
    TColor text;
    // An opaque label fills its own area with BackColor and picks a text colour to match.
    // Otherwise the theme's background shows through, so the text colour has to come from that
    // background.
    if (theme.OpaqueLabels()) {
        theme.PaintBackground(Canvas, r, BackColor, {pdsSolid});
        text = theme.CalcTextColor(BackColor);
    } else {
        text = theme.Background()->TextColor();
    }
    if (auto* pair = dynamic_cast<TposPairFrame*>(ParentFrame()))
        posUtils::InflateRect(r, -pair->TextMargin(), -pair->TextMargin());
    r = TposTheme::CalcTextMargin(r, 0);
    theme.PaintText(Canvas, FCaption, r, text, BackColor, style);
    if (FDots) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(text);
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetColor(text);
        // Three dots, each 3 pixels wide and 5 apart, start 1, 6 and 11 pixels from the left of
        // the text area.
        for (Integer i = 0; i < 3; ++i) {
            const Integer x = r.Left + 1 + 5 * i;
            Canvas.Ellipse(x, r.Top + 1, x + 3, r.Top + 4);
        }
    }
}

TposCustomContainerFrame::TposCustomContainerFrame(TposSubFrames* ASubFrames, TposWinFrame* AParentFrame)
    : TposSubFrame(ASubFrames, AParentFrame), FSubFrames(std::make_unique<TposSubFrames>()) {
    // Its children are hit-tested through it.
    SetInteractive(true);
}

void TposCustomContainerFrame::ChangeScale(Integer M, Integer D) {
    FSize = tkGraphics::MulDiv(FSize, M, D);
}

// Children are placed inside the container's own rectangle, so their bounds are in the coordinates
// of the frame and can be invalidated and hit-tested directly. Only children with place sbpInner
// are laid out.
void TposCustomContainerFrame::DoUpdateMeasure(const TRect& /*OuterRect*/, const TRect& BoundRect) {
    FSubFrames->MeasureRect(sbpInner, BoundRect);
}

// The container never returns itself, so a tap in a gap between its children falls through to the
// body of the frame.
TposSubFrame* TposCustomContainerFrame::FrameAt(Integer X, Integer Y) {
    return FSubFrames->GetByXY(BoundRect(), X, Y);
}

void TposCustomContainerFrame::Paint(TCanvas& Canvas, TColor BackColor) {
    for (Integer i = 0; i < FSubFrames->Count(); ++i) {
        TposSubFrame* child = FSubFrames->Items(i);
        if (child->Visible()) child->Paint(Canvas, BackColor);
    }
}

// ---------------------------------------------------------------- frame

TposFrame::TposFrame() : FSubFrames(std::make_unique<TposSubFrames>()) {
    SetWidget(new TposFrameWidget(this));
    SetColor(clDefault);
    SetBounds(0, 0, 60, 22);
}

TposFrame::~TposFrame() {
    MarkDestroying();
    // Asking whether the engine exists keeps the destruction of a frame from creating it. The
    // engine and the form both have to forget this pointer before the object is gone.
    if (posEngineExists()) posEngine().FrameFreed(this);
    if (TposForm* form = ParentPosFrom()) form->FrameFreed(this);
    if (FHandler) {
        // Handlers can be shared between frames and are counted by UseCount. The last frame to let
        // go deletes the handler, but only if it was marked FreeOnRelease.
        --FHandler->UseCount;
        if (FHandler->UseCount <= 0 && FHandler->FreeOnRelease()) delete FHandler;
        FHandler = nullptr;
    }
    FSubFrames.reset();
}

// Updates nest, and only the outermost EndUpdate acts; a call with no open update is ignored.
// However many requests arrived in between, there is at most one layout.
void TposFrame::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount > 0) return;
    const TposFrameUpdateFlags flags = FUpdateFlags;
    // Cleared before the work starts, so requests raised during the layout are not wiped out
    // afterwards.
    FUpdateFlags.Clear();
    if (flags.Contains(uflgMeasure))
        Measure(flags.Contains(uflgInvalidate));
    else if (flags.Contains(uflgInvalidate))
        Invalidate();
}

void TposFrame::Measure(bool InvalidateIt) {
    if (InUpdating()) {
        FUpdateFlags.Include(uflgMeasure);
        return;
    }
    UpdateColors();
    DoMeasure();
    if (InvalidateIt) Invalidate();
}

void TposFrame::Invalidate() {
    if (InUpdating()) {
        FUpdateFlags.Include(uflgInvalidate);
        return;
    }
    TControl::Invalidate();
}

// Inside an update the rectangle is not remembered: the request widens to a repaint of the whole
// frame when the update ends.
void TposFrame::InvalidateRect(const TRect& R) {
    if (InUpdating()) {
        FUpdateFlags.Include(uflgInvalidate);
        return;
    }
    if (Widget()) Widget()->update(QRect(R.Left, R.Top, R.Width(), R.Height()));
}

void TposFrame::SetBorderSize(Integer Value) {
    if (FBorderSize == Value) return;
    FBorderSize = Value;
    Measure(true);
}

void TposFrame::SetMargin(Integer Value) {
    if (FMargin == Value) return;
    FMargin = Value;
    if (!Loading()) {
        // Inside the update Measure only sets a flag, and EndUpdate then carries out the layout,
        // or leaves it to an outer update that is still open.
        BeginUpdate();
        Measure(false);
        EndUpdate();
        Invalidate();
    }
}

void TposFrame::SetPadding(Integer Value) {
    if (FPadding == Value) return;
    FPadding = Value;
    if (!Loading()) {
        BeginUpdate();
        Measure(false);
        EndUpdate();
    }
}

void TposFrame::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    Invalidate();
}
void TposFrame::SetDown(bool Value) {
    if (FDown == Value) return;
    FDown = Value;
    Invalidate();
}
void TposFrame::SetPending(bool Value) {
    if (FPending == Value) return;
    FPending = Value;
    Invalidate();
}
void TposFrame::SetOpaque(bool Value) {
    if (FOpaque == Value) return;
    FOpaque = Value;
    Invalidate();
}

// The colour of the theme entry is cached in FThemeColor, so a new ID has to refresh it before the
// next paint reads it.
void TposFrame::SetThemeID(const std::string& Value) {
    if (FThemeID == Value) return;
    FThemeID = Value;
    UpdateColors();
    Measure(true);
}

void TposFrame::SetParentBiDiMode(bool Value) {
    if (FParentBiDiMode == Value) return;
    FParentBiDiMode = Value;
    Measure(true);
}

// While the frame follows its parent, the question climbs through nested frames until one decides
// for itself or the parent is another kind of control.
bool TposFrame::UseRightToLeft() const {
    if (FParentBiDiMode && Parent() != nullptr) {
        if (const auto* frameParent = dynamic_cast<const TposFrame*>(Parent())) return frameParent->UseRightToLeft();
        return Parent()->UseRightToLeftAlignment();
    }
    return UseRightToLeftAlignment();
}

void TposFrame::BiDiModeChanged() {
    Measure(true);
}

void TposFrame::SetFocused(bool Value) {
    if (FFocused == Value) return;
    FFocused = Value;
    // The callback fires only on gaining the focus, not on losing it, and runs before the repaint
    // is requested.
    if (Value && OnFocused) OnFocused();
    Invalidate();
}

// Asks the form instead of reading FFocused, so the answer is false for a frame that is not on a
// TposForm.
bool TposFrame::Focused() const {
    const TposForm* form = ParentPosFrom();
    return form != nullptr && form->FocusedFrame() == this;
}

TCustomForm* TposFrame::ParentFrom() const {
    return TCustomForm::GetParentForm(this);
}

TposForm* TposFrame::ParentPosFrom() const {
    return dynamic_cast<TposForm*>(ParentFrom());
}

void TposFrame::SetHandler(TposHandler* Value) {
    if (FHandler == Value) return;
    if (FHandler) --FHandler->UseCount;
    FHandler = Value;
    // The new handler is counted before HandlerChanged runs, so overrides see the final state.
    if (FHandler) ++FHandler->UseCount;
    HandlerChanged();
}

namespace {
// Zero means the element is switched off, and the theme must not bring it back. With an extra of
// 2, a value of 3 becomes 5 but 0 stays 0.
Integer WithExtra(Integer Value, Integer Extra) {
    return Value == 0 ? 0 : Value + Extra;
}
} // namespace

Integer TposFrame::GetMargin() const {
    return WithExtra(FMargin, posThemes::Theme().ExtraMargin());
}
Integer TposFrame::GetBorderSize() const {
    return WithExtra(FBorderSize, posThemes::Theme().ExtraBorderSize());
}
Integer TposFrame::GetPadding() const {
    return WithExtra(FPadding, posThemes::Theme().ExtraPadding());
}

TRect TposFrame::GetFrameRect() const {
    TRect r = ClientRect();
    const Integer m = GetMargin();
    posUtils::InflateRect(r, -m, -m);
    return r;
}

// The colour falls back in steps: theme entry if an ID is set, then the control's own colour, then
// the theme's control colour. clDefault at any step means undecided.
TColor TposFrame::GetBackColor() const {
    TColor c = !FThemeID.empty() ? FThemeColor : Color();
    if (c == clDefault) c = Color();
    if (c == clDefault) c = posThemes::Theme().Control()->BackColor();
    return c;
}

void TposFrame::UpdateColors() {
    const std::string id = FThemeID.empty() ? GetDefaultThemeID() : FThemeID;
    if (!id.empty()) {
        TposThemeAttribute* attribute = posThemes::Theme().Attribute(id);
        FThemeColor = attribute ? attribute->BackColor() : clDefault;
    } else {
        FThemeColor = Color();
    }
}

TposTextStyle TposFrame::GetTextStyle() const {
    TposTextStyle style;
    style.SingleLine = true;
    style.Opaque = false;
    style.Clipping = false;
    style.Layout = tlCenter;
    style.RightToLeft = UseRightToLeft();
    style.Alignment = taLeftJustify;
    // Subclasses adjust the defaults here. BidiAlignment has to come after it, so that it works on
    // the alignment they finally chose.
    DoGetTextStyle(style);
    posUtils::BidiAlignment(style);
    return style;
}

TposDrawStates TposFrame::GetState() const {
    TposDrawStates states;
    DoGetState(states);
    return states;
}

bool TposFrame::KeyDown(Word& Key, TShiftState Shift) {
    return FHandler ? FHandler->KeyDown(this, Key, Shift) : false;
}

bool TposFrame::KeyPress(char16_t& Key) {
    return FHandler ? FHandler->KeyPress(this, Key) : false;
}

// The frame's own event runs before the shared handler.
void TposFrame::Click() {
    if (OnClick) OnClick();
    if (FHandler) FHandler->Click(this);
}

void TposFrame::DblClick() {
    if (OnDblClick) OnDblClick();
}

void TposFrame::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseDown) OnMouseDown(Button, Shift, X, Y);
}

void TposFrame::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseMove) OnMouseMove(Shift, X, Y);
}

void TposFrame::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseUp) OnMouseUp(Button, Shift, X, Y);
}

void TposFrame::Resize() {
    Measure(false);
}

void TposFrame::Loaded() {
    Measure(false);
    UpdateColors();
}

void TposFrame::ChangeScale(Integer M, Integer D, bool DpiChange) {
    // Snapping works on the bounds as they were before scaling.
    Snap();
    TControl::ChangeScale(M, D, DpiChange);
    for (Integer i = 0; i < FSubFrames->Count(); ++i)
        FSubFrames->Items(i)->ChangeScale(M, D);
    Measure(true);
}

// Pulls the edges inwards onto the grid. With a grid of 8, a left edge at 13 moves to 16 and a
// right edge at 61 moves to 56; values already on the grid stay. Nothing happens while designing
// or without a positive grid size.
void TposFrame::Snap() {
    TposEngine& engine = posEngine();
    if (!engine.SnapToGrid() || Designing() || engine.GridSize() <= 0) return;
    const Integer g = engine.GridSize();
    auto round = [g](Integer v, bool up) {
        const Integer d = Integer(std::trunc(double(v) / g)) * g;
        if (d == v) return v;
        return up ? d + g : d;
    };
    const TRect b = BoundsRect();
    const TRect s{round(b.Left, true), round(b.Top, true), round(b.Right, false), round(b.Bottom, false)};
    SetBounds(s.Left, s.Top, s.Width(), s.Height());
}

void TposFrame::ExcludeClipRect(TCanvas& Canvas, const TRect& R) {
    if (Parent() != nullptr) Canvas.ExcludeClipRect(R);
}

void TposFrame::EnsureMeasured() const {
    // The layout stays valid as long as the client rectangle is the one it was computed for.
    if (ClientRect() == FMeasuredClient) return;
    // Inside an update the last rings stand, unless there are none yet.
    if (InUpdating() && FMeasuredClient.Right >= 0) return;
    // Calls DoMeasure directly, not Measure, so a const reader gets its rectangles at once without
    // requesting a repaint or being held back by an open update.
    const_cast<TposFrame*>(this)->DoMeasure();
}

// Works from the outside in. For a 60 by 22 client with margin 1, border 1, padding 2, no theme
// extras and an outer label 20 wide on the left, the outer rectangle is 21,1 to 59,21 and the
// inner one 24,4 to 56,18. What the inner sub-frames leave becomes FInnerRect.
void TposFrame::DoMeasure() {
    FMeasuredRightToLeft = UseRightToLeft();
    FMeasuredClient = ClientRect();
    TRect r = GetFrameRect();
    FOuterRect = FSubFrames->MeasureRect(sbpOuter, r);
    r = FOuterRect;
    if (FStyle.Contains(fsBorder)) {
        const Integer b = GetBorderSize();
        const Integer p = GetPadding();
        posUtils::InflateRect(r, -b, -b);
        posUtils::InflateRect(r, -p, -p);
    }
    FInnerRect = FSubFrames->MeasureRect(sbpInner, r);
}

void TposFrame::PaintOuter(TCanvas& Canvas, const TRect& R, TColor Color) {
    FSubFrames->Paint(sbpOuter, Canvas, R, Color);
}

void TposFrame::PaintInner(TCanvas& Canvas, const TRect& R, TColor Color) {
    FSubFrames->Paint(sbpInner, Canvas, R, Color);
}

void TposFrame::PaintBackground(TCanvas& Canvas, const TRect& R, TColor Color) {
    TposTheme& theme = posThemes::Theme();
    if (Color == clDefault) Color = FOpaque ? GetBackColor() : theme.Background()->BackColor();
    TposDrawStates states;
    if (Focused()) states.Include(pdsFocused);
    if (FActive) states.Include(pdsActive);
    theme.PaintBackground(Canvas, R, Color, states);
}

void TposFrame::PaintBorder(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color) {
    posThemes::Theme().PaintBorder(Canvas, R, Size, Color, clNone, {});
}

void TposFrame::Paint(TCanvas& Canvas) {
    // The direction can change through a parent while the client size stays the same, which the
    // size check in EnsureMeasured can't notice.
    if (FMeasuredRightToLeft != UseRightToLeft()) DoMeasure();
    TposTheme& theme = posThemes::Theme();
    const TColor back = GetBackColor();
    Canvas.Font().Assign(Font());
    if (Canvas.Font().Color() == clDefault) Canvas.Font().SetColor(theme.Control()->TextColor());
    Canvas.Brush().SetStyle(bsSolid);
    TRect r = ClientRect();
    const Integer margin = GetMargin();
    if (margin > 0) {
        // The margin doubles as the focus ring: highlighted with the focus, and otherwise painted
        // in the background colour, which wipes out an earlier ring.
        if (FStyle.Contains(fsFocused))
            theme.PaintFrameRect(Canvas, r, margin,
                                 Focused() ? theme.HighlightColor() : theme.Background()->BackColor(), {});
        posUtils::InflateRect(r, -margin, -margin);
    }
    // opqOpaque fills everything inside the margin, including the area under the outer sub-frames,
    // so it must come before PaintOuter. opqInner further down fills only the part inside the
    // border.
    if (FOpaque && FOpaqueStyle == opqOpaque) PaintBackground(Canvas, r, clDefault);
    PaintOuter(Canvas, r, back);
    r = GetOuterRect();
    if (FStyle.Contains(fsBorder)) {
        const Integer b = GetBorderSize();
        PaintBorder(Canvas, r, b, theme.CalcBorderColor(back));
        posUtils::InflateRect(r, -b, -b);
    }
    if (FOpaque && FOpaqueStyle == opqInner) PaintBackground(Canvas, r, clDefault);
    if (FStyle.Contains(fsBorder) && FPadding > 0) {
        if (FOpaque && FOpaqueStyle != opqNone)
            theme.PaintBorder(Canvas, r, FPadding, theme.CalcBackColor(back), clNone, {});
        posUtils::InflateRect(r, -FPadding, -FPadding);
    }
    const std::optional<QRegion> clip = Canvas.ClipRegion();
    TFont font;
    font.Assign(Canvas.Font());
    const TPen pen = Canvas.Pen();
    const TBrush brush = Canvas.Brush();
    // Brings the canvas back on every way out, exceptions included, because PaintInner and
    // PaintContent may alter it. The guard captures by reference, so it has to be declared after
    // the saved values to run before they are destroyed.
    const rtl::TScopeExit restore([&]() noexcept {
        Canvas.SetClipRegion(clip);
        Canvas.Font().Assign(font);
        Canvas.Pen().Assign(pen);
        Canvas.Brush().Assign(brush);
    });
    PaintInner(Canvas, GetInnerRect(), back);
    const TRect content = GetContentRect();
    // The clip is narrowed only after PaintInner, since the inner sub-frames lie outside the
    // content and would be cut off.
    Canvas.IntersectClipRect(content);
    PaintContent(Canvas, content, back);
}

void TposFrame::PaintOn(QPainter& Painter) {
    TCanvas canvas(Painter);
    Paint(canvas);
}

// ---------------------------------------------------------------- focus frame

TposFocusFrame::TposFocusFrame() = default;

TposFocusFrame::~TposFocusFrame() {
    // Done here while the object is still a complete focus frame, because SetFocusedFrame calls
    // Invalidate on the frame that loses the focus.
    if (posEngineExists() && posEngine().FocusedFrame() == this) posEngine().SetFocusedFrame(nullptr);
}

bool TposFocusFrame::KeyDown(Word& Key, TShiftState Shift) {
    // The handler sees the key first and may change it through the reference, but its result is
    // dropped: only DoKeyDown decides whether the key counts as handled. A hidden frame still
    // informs its handler and then returns false.
    TposFrame::KeyDown(Key, Shift);
    return Visible() ? DoKeyDown(Key, Shift) : false;
}

bool TposFocusFrame::KeyPress(char16_t& Key) {
    TposFrame::KeyPress(Key);
    return DoKeyPress(Key);
}

TposFrameInputs TposFocusFrame::GetInputs() const {
    TposFrameInputs inputs = TposFrame::GetInputs();
    if (FTabStop) inputs.Include(fiFocus);
    return inputs;
}

void TposFocusFrame::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // Focus moves before the mouse event is raised, so OnMouseDown already finds it requested.
    TrySetFocus();
    TposFrame::MouseDown(Button, Shift, X, Y);
}

void TposFocusFrame::SetFocus() {
    if (TposForm* form = ParentPosFrom()) form->SetFocusedFrame(this);
}

void TposFocusFrame::TrySetFocus() {
    if (GetInputs().Contains(fiFocus)) SetFocus();
}

void TposFocusFrame::BackSpace() {
    // 8 is the backspace character. Sending it through KeyPress gives the handler its usual first
    // look.
    char16_t key = 8;
    KeyPress(key);
}

// ---------------------------------------------------------------- win frame

TposWinFrame::TposWinFrame() {
    TposFrameStyle style = Style();
    style.Include(fsMouseClick);
    style.Include(fsFocused);
    SetStyle(style);
}

// Only the left button captures and presses; other buttons go straight to the hook. A press on an
// interactive sub-frame belongs to it alone, so the frame doesn't go down and DoMouseDown isn't
// called.
void TposWinFrame::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TposFocusFrame::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        DoMouseDown(Button, Shift, X, Y);
        return;
    }
    FCaptured = true;
    try {
        if (TposSubFrame* sub = SubFrames().GetByXY(ClientRect(), X, Y)) {
            FActiveSubFrame = sub;
            FActiveSubFrameDown = true;
            sub->Invalidate();
            return;
        }
        if (Style().Contains(fsMouseClick)) SetDown(true);
        DoMouseDown(Button, Shift, X, Y);
    } catch (...) {
        // If a hook throws, the pressed look is undone before the exception travels on, so nothing
        // stays drawn as held down.
        FActiveSubFrame = nullptr;
        FActiveSubFrameDown = false;
        SetDown(false);
        throw;
    }
}

void TposWinFrame::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TposFocusFrame::MouseMove(Shift, X, Y);
    if (!FCaptured) {
        DoMouseMove(Shift, X, Y);
        return;
    }
    if (FActiveSubFrame) {
        // Sliding off the pressed sub-frame releases its look and sliding back presses it again.
        // Comparing with the old value repaints only on a crossing, not on each move.
        const bool over = PointIn(FActiveSubFrame->BoundRect(), X, Y);
        if (over != FActiveSubFrameDown) {
            FActiveSubFrameDown = over;
            FActiveSubFrame->Invalidate();
        }
        return;
    }
    if (Style().Contains(fsMouseClick)) SetDown(PointIn(ClientRect(), X, Y));
    DoMouseMove(Shift, X, Y);
}

void TposWinFrame::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TposFocusFrame::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) {
        DoMouseUp(Button, Shift, X, Y);
        return;
    }
    const bool wasCaptured = FCaptured;
    FCaptured = false;
    FActiveSubFrameDown = false;
    if (FActiveSubFrame) {
        TposSubFrame* sub = FActiveSubFrame;
        // The press is fully cleared before Click, and nothing is touched after it, because the
        // action may run a long time or replace the sub-frames.
        FActiveSubFrame = nullptr;
        sub->Invalidate();
        if (PointIn(sub->BoundRect(), X, Y)) sub->Click();
        return;
    }
    if (Style().Contains(fsMouseClick)) {
        SetDown(false);
        // A click needs the press to have begun on this frame and the release to land inside it,
        // so dragging off cancels it. Click runs before DoMouseUp.
        if (wasCaptured && PointIn(ClientRect(), X, Y)) Click();
    }
    DoMouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- pair frame

TposPairFrame::TposPairFrame() {
    // The sub-frame list owns both objects; the members are plain shortcuts to them. The label
    // docks outside the border and the button inside it.
    FLabelFrame = new TposLabelSubFrame(&SubFrames(), this);
    FLabelFrame->SetPlace(sbpOuter);
    FLabelFrame->SetSide(sbpLeft);
    FButtonFrame = new TposButtonSubFrame(&SubFrames(), this);
    FButtonFrame->SetPlace(sbpInner);
    FButtonFrame->SetSide(sbpRight);
    FButtonFrame->SetInteractive(true);
    FButtonFrame->SetVisible(false);
}

void TposPairFrame::SetAutoFit(bool Value) {
    if (FAutoFit == Value) return;
    FAutoFit = Value;
    Invalidate();
}

void TposPairFrame::SetTextMargin(Integer Value) {
    if (FTextMargin == Value) return;
    FTextMargin = Value;
    Repaint();
}

void TposPairFrame::SetLabelHint(bool Value) {
    if (FLabelHint == Value) return;
    FLabelHint = Value;
    Invalidate();
}

void TposPairFrame::SetLabelCaption(const std::string& Value) {
    if (FLabelFrame->Caption() == Value) return;
    FLabelFrame->SetCaption(Value);
    // The caption doesn't affect the layout, since the label's width is set separately, so a
    // repaint is enough.
    Invalidate();
}

void TposPairFrame::SetLabelWidth(Integer Value) {
    if (FLabelFrame->Size() == Value) return;
    FLabelFrame->SetSize(Value);
    Measure(true);
}

void TposPairFrame::SetButtonShow(bool Value) {
    if (FButtonFrame->Visible() == Value) return;
    FButtonFrame->SetVisible(Value);
    // Hidden sub-frames take no room, so showing or hiding the button changes the space left for
    // the content.
    Measure(true);
}

void TposPairFrame::SetButtonShape(TposShapeKind Value) {
    if (FButtonFrame->Shape() == Value) return;
    FButtonFrame->SetShape(Value);
    Invalidate();
}

// Here the handler goes first, through DoButtonClick, and the event follows, the reverse of the
// order in Click.
void TposPairFrame::ButtonClick() {
    DoButtonClick();
    if (OnButtonClick) OnButtonClick();
}

void TposPairFrame::DoButtonClick() {
    if (auto* handler = dynamic_cast<TposPairHandler*>(Handler())) handler->ButtonClick(this);
}

void TposPairFrame::DoGetTextStyle(TposTextStyle& Style) const {
    TposWinFrame::DoGetTextStyle(Style);
    Style.AutoFit = fitAuto;
}

void TposPairFrame::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TposWinFrame::ChangeScale(M, D, DpiChange);
    if (D != 0) SetLabelWidth(tkGraphics::MulDiv(LabelWidth(), M, D));
}

// ---------------------------------------------------------------- navigated frame

TposNavigatedFrame::TposNavigatedFrame()
    : FNavButtonSize(posThemes::Theme().NavButtonSize()), FNavButtonExtent(posThemes::Theme().NavButtonSize()) {
    FContainer = new TposContainerFrame(&SubFrames(), this);
    FContainer->SetPlace(sbpInner);
    FContainer->SetSide(sbpBottom);
    // With size 0 the strip takes no height until navigation buttons are assigned.
    FContainer->SetSize(0);
}

void TposNavigatedFrame::SetNavButtonSize(Integer Value) {
    if (FNavButtonSize == Value) return;
    FNavButtonSize = Value;
    Measure(true);
}

void TposNavigatedFrame::SetNavButtonExtent(Integer Value) {
    if (FNavButtonExtent == Value) return;
    FNavButtonExtent = Value;
    Measure(true);
}

// There is no test for an unchanged value: each call rebuilds the strip. The container is sized
// first, so the layout afterwards already knows its height.
void TposNavigatedFrame::SetNavButtons(TposNavButtons Value) {
    FNavButtons = Value;
    FContainer->SetSize(Value.Empty() ? 0 : FNavButtonSize);
    ReloadNavButtons();
    if (!Loading()) {
        Measure(false);
        Invalidate();
    }
}

void TposNavigatedFrame::ReloadNavButtons() {
    TposSubFrames& strip = FContainer->SubFrames();
    // Clearing the list destroys the old buttons, so pointers to strip items must not be kept
    // across this call.
    strip.Clear();
    // The buttons dock left one after another, so this array sets their order on screen: previous,
    // next, last, first.
    const std::pair<TposNavButton, TposShapeKind> buttons[] = {
        {btnPrevious, shpBack}, {btnNext, shpNext}, {btnLast, shpLast}, {btnFirst, shpFirst}};
    for (const auto& [kind, shape] : buttons) {
        if (!FNavButtons.Contains(kind)) continue;
        auto* button = new TposNavButtonSubFrame(&strip, this);
        button->NavFrame = this;
        button->Kind = kind;
        button->SetShape(shape);
        // Buttons are wider than high: a size of 20 gives 28.6, cut to 28.
        button->SetSize(Integer(FNavButtonSize * 1.43));
        button->SetPlace(sbpInner);
        button->SetSide(sbpLeft);
        button->SetInteractive(true);
    }
    if (FNavButtons.Contains(btnText)) {
        auto* text = new TposTextSubFrame(&strip, this);
        // A client item gets its area from the space left over, but the text is drawn only when
        // its size is above zero.
        text->SetSize(FNavButtonSize);
        text->SetPlace(sbpInner);
        text->SetSide(sbpClient);
        text->SetInteractive(true);
    }
}

// The text sits inside the strip and not directly in the frame's list, so finding the container
// and repainting all of it covers the text. The search stops at the first match.
void TposNavigatedFrame::InvalidateStatusText() {
    for (Integer i = 0; i < SubFrames().Count(); ++i) {
        TposSubFrame* sub = SubFrames().Items(i);
        if (dynamic_cast<TposTextSubFrame*>(sub) || dynamic_cast<TposCustomContainerFrame*>(sub)) {
            sub->Invalidate();
            return;
        }
    }
}

void TposNavigatedFrame::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TposWinFrame::ChangeScale(M, D, DpiChange);
    if (D == 0) return;
    FNavButtonSize = tkGraphics::MulDiv(FNavButtonSize, M, D);
    FNavButtonExtent = tkGraphics::MulDiv(FNavButtonExtent, M, D);
}

// The return value says that the key was a paging key, not that the page really changed.
bool TposNavigatedFrame::PageKey(Word Key) {
    if (Key == tkKeys::VkPageUp)
        PriorPage();
    else if (Key == tkKeys::VkPageDown)
        NextPage();
    else
        return false;
    return true;
}

void TposNavButtonSubFrame::Click() {
    TposSubFrame::Click();
    if (!NavFrame) return;
    switch (Kind) {
    case btnNext:
        NavFrame->NextPage();
        break;
    case btnPrevious:
        NavFrame->PriorPage();
        break;
    case btnFirst:
        NavFrame->FirstItem();
        break;
    case btnLast:
        NavFrame->LastItem();
        break;
    // The text item carries no navigation action.
    case btnText:
        break;
    }
}

// ---------------------------------------------------------------- engine

TposEngine& posEngine() {
    static TposEngine engine;
    // Recorded so that posEngineExists can tell whether the engine has been created. The static is
    // built on the first call to this function.
    EngineSlot() = &engine;
    return engine;
}

bool posEngineExists() {
    return EngineSlot() != nullptr;
}

// A disabled frame can't take the focus: passing one clears it, just as nullptr does. The old and
// the new frame are both repainted.
void TposEngine::SetFocusedFrame(TposFocusFrame* Value) {
    if (FFocusedFrame == Value) return;
    TposFocusFrame* previous = FFocusedFrame;
    FFocusedFrame = Value != nullptr && Value->Enabled() ? Value : nullptr;
    if (previous) previous->Invalidate();
    if (FFocusedFrame) FFocusedFrame->Invalidate();
}

void TposEngine::FrameFreed(const TposFrame* Frame) {
    // Only drops the pointer. The frame is being destroyed, so it must not be asked to repaint.
    if (FFocusedFrame == Frame) FFocusedFrame = nullptr;
}

bool TposEngine::KeyDown(Word& Key, TShiftState Shift) {
    const bool handled = FFocusedFrame ? FFocusedFrame->KeyDown(Key, Shift) : false;
    // A plain Delete that nobody handled becomes control character 24 and takes the KeyPress
    // route, whose result then stands for the key. With a modifier held, the key is left alone.
    if (!handled && Shift.Empty() && Key == tkKeys::VkDelete) {
        char16_t clear = 24;
        return KeyPress(clear);
    }
    return handled;
}

bool TposEngine::KeyPress(char16_t& Key) {
    // Tab moves the focus unless the focused frame claims it through fiTab. It is reported as
    // handled even when no frame has the focus, although FocusNext then does nothing.
    if (Key == 9 && (FFocusedFrame == nullptr || !FFocusedFrame->GetInputs().Contains(fiTab))) {
        FocusNext();
        return true;
    }
    if (FFocusedFrame) {
        TCustomForm* form = FFocusedFrame->ParentFrom();
        auto* posForm = dynamic_cast<TposForm*>(form);
        // Characters are delivered only when the frame's form is active. A TposForm answers that
        // itself; for any other form the application's active form is compared.
        const bool hasKeyboard = form != nullptr && (posForm ? posForm->IsActiveForm()
                                                             : Application() && Application()->ActiveForm() == form);
        if (hasKeyboard) {
            const TposFrameInputs inputs = FFocusedFrame->GetInputs();
            // The frame must accept keys or text and must not be read-only; otherwise the
            // character is reported as not handled.
            if ((inputs.Contains(fiKeys) || inputs.Contains(fiText)) && !inputs.Contains(fiReadOnly))
                return FFocusedFrame->KeyPress(Key);
        }
    }
    return false;
}

void TposEngine::ProcessKeys(const std::string& Keys) {
    // Works in UTF-16 units, so a character outside the basic plane arrives as two KeyPress calls.
    // Each key is a copy, so changes made to it by a receiver don't carry over.
    for (char16_t key : rtl::Utf8ToUtf16(Keys))
        KeyPress(key);
}

void TposEngine::ShortCut(Word Key, TShiftState Shift, bool& Handled) {
    // KeyDown may modify its argument, so it gets a copy, and the caller learns only whether the
    // key was handled.
    Word key = Key;
    Handled = KeyDown(key, Shift);
}

namespace {

// The focus frames of a form, in component order (depth first).
void CollectFocusFrames(TControl* Control, std::vector<TposFocusFrame*>& Frames) {
    if (auto* frame = dynamic_cast<TposFocusFrame*>(Control)) Frames.push_back(frame);
    if (auto* win = dynamic_cast<TWinControl*>(Control))
        for (int i = 0; i < win->ControlCount(); ++i)
            CollectFocusFrames(win->Controls(i), Frames);
}

} // namespace

namespace posClasses {

// The next stop after Current (its TabOrder, -1 for none), wrapping to the
// lowest; nullptr when the form has none.
TposFocusFrame* NextFocusFrame(TCustomForm* Form, const TposFocusFrame* Focused) {
    std::vector<TposFocusFrame*> frames;
    CollectFocusFrames(Form, frames);
    const Integer current = Focused ? Focused->TabOrder() : -1;
    TposFocusFrame* next = nullptr;
    TposFocusFrame* first = nullptr;
    for (TposFocusFrame* frame : frames) {
        // The focused frame itself is never a candidate, and disabled, hidden or non-stop frames
        // are passed over.
        if (frame == Focused || !frame->TabStop() || !frame->Enabled() || !frame->Visible()) continue;
        if (frame->TabOrder() > current && (next == nullptr || frame->TabOrder() < next->TabOrder())) next = frame;
        if (first == nullptr || frame->TabOrder() < first->TabOrder()) first = frame;
    }
    return next ? next : first;
}

} // namespace posClasses

// Moves on from an existing focus only: with no focused frame, or one without a form, nothing
// happens.
void TposEngine::FocusNext() {
    if (!FFocusedFrame) return;
    TCustomForm* form = FFocusedFrame->ParentFrom();
    if (!form) return;
    SetFocusedFrame(posClasses::NextFocusFrame(form, FFocusedFrame));
}
