/*
 * Carries the toolkit's controls on Qt widgets: a control holds a widget, and the widget class
 * defined here turns Qt events into calls on its control. Position, size, visibility and enabled
 * state are read back from the widget, while parent, tab order, alignment, anchors and font are
 * kept in the control. Changes of size, alignment or parent lead to the parent's Realign, which
 * docks the children and then applies their anchors. Painting runs from the widget into
 * PaintWindow, first the frame in window coordinates, then the client area in its own.
 */
#include "platform/toolkit/tkControls.h"

#include "platform/toolkit/tkForms.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlThreads.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <functional>

namespace {

// The widget of a control: forwards its events to the control's virtual
// operations.
class TControlWidget : public QWidget {
public:
    explicit TControlWidget(TWinControl* Owner) : FOwner(Owner) {
        // Qt no longer clears the background before a paint event, so the control has to cover its
        // whole area itself; PaintClientArea starts with a fill for that reason.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt sends mouse moves only while a button is held, and MouseMove would
        // miss plain hovering.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FOwner->PaintWindow(painter);
    }
    void mousePressEvent(QMouseEvent* Event) override {
        auto* c = Custom();
        if (!c)
            return;
        const Integer x = Integer(Event->position().x()), y = Integer(Event->position().y());
        // The hit test and the NC calls take window coordinates; the client calls below take
        // coordinates relative to the client area.
        const Integer hit = c->NCHitTest(x, y);
        if (hit != HTCLIENT) {
            FNCPressed = true;
            c->NCMouseDown(ButtonOf(Event->button()), hit, x, y);
            return;
        }
        c->MouseDown(ButtonOf(Event->button()), tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()),
                     ClientX(x), ClientY(y));
    }
    void mouseMoveEvent(QMouseEvent* Event) override {
        if (auto* c = Custom())
            c->MouseMove(tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()),
                         ClientX(Event->position().x()), ClientY(Event->position().y()));
    }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        auto* c = Custom();
        if (c && FNCPressed) {
            // The press began in the frame: its release is the frame's too.
            FNCPressed = false;
            // The spot is tested again at the release, so NCMouseUp learns where the button was
            // let go, which may differ from where it was pressed.
            const Integer x = Integer(Event->position().x()), y = Integer(Event->position().y());
            c->NCMouseUp(ButtonOf(Event->button()), c->NCHitTest(x, y), x, y);
            return;
        }
        if (c)
            c->MouseUp(ButtonOf(Event->button()), tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()),
                       ClientX(Event->position().x()), ClientY(Event->position().y()));
    }
    // Qt sends this event in place of the second press. The control therefore gets DblClick and
    // then a MouseDown marked with ssDouble, so code that counts on a press before each release
    // still sees one.
    void mouseDoubleClickEvent(QMouseEvent* Event) override {
        if (auto* c = Custom()) {
            c->DblClick();
            c->MouseDown(ButtonOf(Event->button()),
                         tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()).Include(ssDouble),
                         ClientX(Event->position().x()), ClientY(Event->position().y()));
        }
    }
    void keyPressEvent(QKeyEvent* Event) override {
        auto* c = Custom();
        if (!c)
            return QWidget::keyPressEvent(Event);
        // One Qt event can lead to two calls: the A key gives KeyDown with 0x41, then KeyPress
        // with "a". A key without a virtual code skips KeyDown but may still type text.
        Word key = tkControls::VirtualKeyOf(Event->key());
        if (key != 0)
            c->KeyDown(key, tkControls::ShiftStateOf(Event->modifiers()));
        std::string text = Event->text().toStdString();
        // Control characters, such as those of Enter (13) and Backspace (8), go to KeyDown only.
        // The cast matters for UTF-8: the first byte of a non-ASCII character is above 127 and
        // would be negative as a signed char, failing the test.
        if (!text.empty() && static_cast<unsigned char>(text[0]) >= 32)
            c->KeyPress(text);
    }
    void keyReleaseEvent(QKeyEvent* Event) override {
        if (auto* c = Custom()) {
            Word key = tkControls::VirtualKeyOf(Event->key());
            if (key != 0)
                c->KeyUp(key, tkControls::ShiftStateOf(Event->modifiers()));
        }
    }
    void wheelEvent(QWheelEvent* Event) override {
        auto* c = Custom();
        // A wheel turn the control does not take goes to QWidget's handler, which ignores the
        // event so that Qt offers it to the parent widget.
        if (!c || !c->DoMouseWheel(tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()),
                                   Event->angleDelta().y(), ClientX(Event->position().x()),
                                   ClientY(Event->position().y())))
            QWidget::wheelEvent(Event);
    }
    void focusInEvent(QFocusEvent* Event) override {
        QWidget::focusInEvent(Event);
        if (auto* c = Custom())
            c->DoEnter();
    }
    void focusOutEvent(QFocusEvent* Event) override {
        QWidget::focusOutEvent(Event);
        if (auto* c = Custom())
            c->DoExit();
    }
    void resizeEvent(QResizeEvent* Event) override {
        QWidget::resizeEvent(Event);
        // The children are laid out first, so WidgetResized finds them at their new places.
        FOwner->Realign();
        if (auto* c = Custom())
            c->WidgetResized();
    }
    void showEvent(QShowEvent* Event) override {
        QWidget::showEvent(Event);
        if (auto* c = Custom())
            c->ShowingChanged(true);
    }
    void hideEvent(QHideEvent* Event) override {
        QWidget::hideEvent(Event);
        if (auto* c = Custom())
            c->ShowingChanged(false);
    }
    void contextMenuEvent(QContextMenuEvent* Event) override {
        auto* c = Custom();
        bool handled = false;
        if (c)
            c->ContextPopup({ClientX(Event->pos().x()), ClientY(Event->pos().y())}, handled);
        // An ignored event travels on to the parent widget, which can then show its own menu.
        if (!handled)
            Event->ignore();
    }

private:
    // The cast is made at each event and not kept from the constructor: the widget is created
    // inside TWinControl's constructor, when the owner is not yet a TCustomControl and the cast
    // would give null. Controls of other kinds get null here, and their input events are not
    // forwarded.
    TCustomControl* Custom() const { return dynamic_cast<TCustomControl*>(FOwner); }
    // With a left inset of 2, window position 10 becomes client position 8; a point in the left
    // frame comes out negative.
    Integer ClientX(double X) const { return Integer(X) - FOwner->ClientRectInWindow().Left; }
    Integer ClientY(double Y) const { return Integer(Y) - FOwner->ClientRectInWindow().Top; }
    static TMouseButton ButtonOf(Qt::MouseButton Button) { return tkControls::ButtonOf(Button); }

    TWinControl* FOwner;
    bool FNCPressed = false;
};

} // namespace

// ---------------------------------------------------------------- TControl

TControl::TControl() : FCurrentPPI(tkGraphics::ScreenPixelsPerInch()) {
    // The application's font is copied before OnChange is set, so this first assignment does not
    // clear FParentFont or call FontChanged.
    if (TApplication* app = Application())
        FFont.Assign(app->Font());
    // A change made directly to the font means the control now has its own, so it stops following
    // the parent. FApplyingParentFont marks the changes that ParentFontChanged makes, which must
    // not have that effect.
    FFont.OnChange = [this] {
        if (!FApplyingParentFont)
            FParentFont = false;
        FontChanged();
    };
}

TControl::~TControl() {
    MarkDestroying();
    if (FParent) {
        // The parent holds plain pointers in both lists, so they have to go before this object
        // does.
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& tabs = FParent->FTabList;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->FControls)
            child->FParent = nullptr;
    delete FWidget.data();
}

// Takes over a widget, which must not be null, and brings it up to date with the name and font the
// control already has. The control deletes it in its destructor.
void TControl::SetWidget(QWidget* Widget) {
    FWidget = Widget;
    FWidget->setObjectName(QString::fromStdString(FName));
    FWidget->setFont(FFont.ToQFont());
}

void TControl::SetName(const std::string& Value) {
    tkControls::CheckMainThread("SetName");
    FName = Value;
    if (FWidget)
        FWidget->setObjectName(QString::fromStdString(Value));
}

void TControl::SetParent(TWinControl* Value) {
    tkControls::CheckMainThread("SetParent");
    if (FParent == Value)
        return;
    // Null when this control is not a TWinControl. The tab list holds TWinControls only, so the
    // removal below then finds nothing.
    auto* win = dynamic_cast<TWinControl*>(this);
    if (FParent) {
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& tabs = FParent->FTabList;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), win), tabs.end());
        // The old parent closes the gap while this control is already out of its list.
        FParent->Realign();
    }
    FParent = Value;
    if (FParent) {
        FParent->FControls.push_back(this);
        if (win)
            FParent->FTabList.push_back(win);
    }
    if (FWidget) {
        // A Qt child stays hidden until shown, unlike the toolkit's controls.
        const bool hidden = FWidget->isHidden() && FWidget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // The hidden state had to be read before this call, because setParent itself hides the
        // widget. A widget that was explicitly hidden stays hidden under the new parent.
        FWidget->setParent(FParent ? FParent->Widget() : nullptr);
        if (FParent && !hidden)
            FWidget->show();
    }
    if (FParentFont)
        ParentFontChanged();
    if (FParent) {
        // This has to follow the widget's move: Qt links the tab order only between widgets of the
        // same window.
        FParent->ApplyTabOrder();
        FParent->Realign();
    }
}

Integer TControl::Left() const { return FWidget ? FWidget->x() : 0; }
Integer TControl::Top() const { return FWidget ? FWidget->y() : 0; }
Integer TControl::Width() const { return FWidget ? FWidget->width() : 0; }
Integer TControl::Height() const { return FWidget ? FWidget->height() : 0; }

// Negative sizes become 0. For a docked control the parent's Realign then overrides the position,
// but it uses the new height (top, bottom) or width (left, right).
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    tkControls::CheckMainThread("SetBounds");
    if (!FWidget)
        return;
    FWidget->setGeometry(ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight));
    // A hidden widget hears of its new size only once shown: lay out now.
    if (auto* win = dynamic_cast<TWinControl*>(this))
        win->Realign();
    if (FParent) {
        const TRect client = FParent->ClientRect();
        // The distances to the right and bottom edges are noted for Realign. In a client 200 wide,
        // a control at 10 with width 50 gets 200 - 60 = 140.
        FAnchorRight = client.Width() - (ALeft + std::max(0, AWidth));
        FAnchorBottom = client.Height() - (ATop + std::max(0, AHeight));
        if (FAlign != alNone)
            FParent->Realign();
    }
}

void TControl::SetAlign(TAlign Value) {
    tkControls::CheckMainThread("SetAlign");
    if (FAlign == Value)
        return;
    FAlign = Value;
    if (FParent)
        FParent->Realign();
}

void TControl::SetFullHeight(bool Value) {
    if (FFullHeight == Value)
        return;
    FFullHeight = Value;
    if (FParent)
        FParent->Realign();
}

void TControl::SetAnchors(TAnchors Value) {
    tkControls::CheckMainThread("SetAnchors");
    // The distances are measured again from the current place, so new anchors hold the control
    // where it is now and not where SetBounds last put it.
    FAnchors = Value;
    if (FParent) {
        const TRect client = FParent->ClientRect();
        FAnchorRight = client.Width() - (Left() + Width());
        FAnchorBottom = client.Height() - (Top() + Height());
    }
}

bool TControl::Focused() const { return FWidget && FWidget->hasFocus(); }

void TControl::SetFocus() {
    tkControls::CheckMainThread("SetFocus");
    if (FWidget)
        FWidget->setFocus(Qt::OtherFocusReason);
}

TRect TControl::BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }

TRect TControl::ClientRect() const { return {0, 0, Width(), Height()}; }

// Turning this on copies the parent's font at once; turning it off keeps the present font as the
// control's own.
void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value)
        ParentFontChanged();
}

// Copies the font of the parent or, without a parent, of the application. With neither, the font
// stays as it is.
void TControl::ParentFontChanged() {
    if (!FParentFont)
        return;
    const TFont* source = nullptr;
    if (FParent)
        source = &FParent->Font();
    else if (Application())
        source = &Application()->Font();
    if (!source)
        return;
    // Assign can fire OnChange, which would clear FParentFont and end the inheritance after the
    // first copy if this flag were not set.
    FApplyingParentFont = true;
    FFont.Assign(*source);
    FApplyingParentFont = false;
}

void TControl::FontChanged() {
    if (FWidget)
        FWidget->setFont(FFont.ToQFont());
    Invalidate();
}

void TControl::SetColor(TColor Value) {
    tkControls::CheckMainThread("SetColor");
    if (FColor != Value) {
        FColor = Value;
        Invalidate();
    }
}

// Qt also reports a widget as disabled when one of its ancestors is, so this can be false although
// SetEnabled(true) was called here.
bool TControl::Enabled() const { return FWidget ? FWidget->isEnabled() : true; }

void TControl::SetEnabled(bool Value) {
    tkControls::CheckMainThread("SetEnabled");
    if (FWidget)
        FWidget->setEnabled(Value);
}

// Tells whether the control itself is hidden, not whether it can be seen: a shown child of a
// window that is not on screen still counts as visible.
bool TControl::Visible() const { return FWidget ? !FWidget->isHidden() : false; }

void TControl::SetVisible(bool Value) {
    tkControls::CheckMainThread("SetVisible");
    if (FWidget)
        FWidget->setVisible(Value);
    // Docking skips hidden children, so the others have to take over the room or give it back.
    if (FParent && FAlign != alNone)
        FParent->Realign();
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    tkControls::CheckMainThread("SetBiDiMode");
    FBiDiMode = Value;
    if (FWidget)
        FWidget->setLayoutDirection(Value == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    BiDiModeChanged();
    Invalidate();
}

void TControl::SetDesigning(bool Value) {
    if (Value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
}

// Scales by M / D: with 144 and 96, a left position of 10 becomes 15. Only a font of the control's
// own is scaled here, and the stored PPI follows only when the screen's resolution is the cause.
void TControl::ChangeScale(Integer M, Integer D, bool DpiChange) {
    if (M == D || D == 0)
        return;
    using tkGraphics::MulDiv;
    SetBounds(MulDiv(Left(), M, D), MulDiv(Top(), M, D), MulDiv(Width(), M, D), MulDiv(Height(), M, D));
    if (!FParentFont) {
        FApplyingParentFont = true;
        FFont.SetHeight(tkGraphics::MulDiv(FFont.Height(), M, D));
        FApplyingParentFont = false;
    }
    if (DpiChange)
        FCurrentPPI = tkGraphics::MulDiv(FCurrentPPI, M, D);
}

void TControl::SetHint(const std::string& Value) {
    tkControls::CheckMainThread("SetHint");
    FHint = Value;
    if (FWidget)
        FWidget->setToolTip(QString::fromStdString(Value));
}

void TControl::Invalidate() {
    tkControls::CheckMainThread("Invalidate");
    if (!FWidget) return;
    FWidget->update();
    // A scrolled control paints on its scroll area's viewport, which an
    // update of the control's own widget leaves as it was.
    if (const auto* custom = dynamic_cast<const TCustomControl*>(this))
        if (QWidget* client = custom->ClientWidget(); client != nullptr && client != FWidget) client->update();
}

// Paints before returning, while Invalidate only asks Qt for a later paint event.
void TControl::Repaint() {
    tkControls::CheckMainThread("Repaint");
    if (FWidget)
        FWidget->repaint();
}

// Draws the widget and its children into an image of the widget's size. What they leave unpainted
// stays transparent, and without a widget the image is null.
QImage TControl::Grab() {
    if (!FWidget)
        return {};
    QImage image(FWidget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    FWidget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl() { SetWidget(new TControlWidget(this)); }

// For controls that bring a widget of their own. Its events do not pass through TControlWidget, so
// that widget has to do any forwarding itself.
TWinControl::TWinControl(QWidget* Widget) { SetWidget(Widget); }

void TWinControl::SetTabStop(bool Value) {
    FTabStop = Value;
    // Without a tab stop the control can still take the focus by a click. A drop-down is left out,
    // since it must keep the NoFocus policy given by MakeDropDown.
    if (QWidget* w = Widget(); w && !FDropDown)
        w->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const {
    if (!Parent())
        return -1;
    const auto& tabs = Parent()->FTabList;
    const auto found = std::find(tabs.begin(), tabs.end(), this);
    return found == tabs.end() ? -1 : int(found - tabs.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!Parent())
        return;
    auto& tabs = Parent()->FTabList;
    // Removing the control first makes the clamp count only its siblings: in A, B, C, moving C to
    // 0 gives C, A, B, and a value of 99 puts it last.
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    const auto at = std::clamp(Value, 0, int(tabs.size()));
    tabs.insert(tabs.begin() + at, this);
    Parent()->ApplyTabOrder();
}

std::vector<TWinControl*> TWinControl::TabList() const { return FTabList; }

// Qt walks one focus chain per window: the children join it in tab order,
// each followed by its own children.
void TWinControl::ApplyTabOrder() {
    // Shared by all levels of the recursion, so the last grandchild is linked to the next child. A
    // panel holding A and B, followed by a button, gives panel, A, B, button.
    QWidget* previous = nullptr;
    std::function<void(const TWinControl*)> chain = [&](const TWinControl* Control) {
        for (TWinControl* child : Control->FTabList) {
            QWidget* w = child->Widget();
            if (!w)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
            chain(child);
        }
    };
    chain(this);
}

// Lays out the children: docked ones take strips off the edges, alClient ones get what is left,
// and the others follow their anchors. The flag stops a nested call, which would start over with a
// half-used area.
void TWinControl::Realign() {
    if (FRealigning || !Widget())
        return;
    FRealigning = true;
    TRect area = ClientRectInWindow();
    // Sets the widget's geometry directly. SetBounds would note new anchor distances, so a control
    // squeezed by a small parent would not return to its old margin.
    const auto place = [](TControl* Child, const TRect& R) {
        Child->Widget()->setGeometry(R.Left, R.Top, std::max(0, R.Width()), std::max(0, R.Height()));
    };
    // Shrinks the shared area child by child, in the order top, bottom, left, right and, within
    // one kind, in the order of FControls. In a 100 by 80 area, a full-height left panel 30 wide
    // takes all 80 rows, and a top bar 20 high docked in the second pass then spans only 30 to
    // 100.
    const auto dock = [&](bool FullHeight) {
        for (TAlign kind : {alTop, alBottom, alLeft, alRight}) {
            for (TControl* child : FControls) {
                if (child->Align() != kind || child->FullHeight() != FullHeight || !child->Widget() ||
                    child->Widget()->isHidden())
                    continue;
                TRect r = area;
                switch (kind) {
                case alTop:
                    // A child cannot reach beyond the remaining area; when nothing is left it gets
                    // height 0.
                    r.Bottom = std::min(area.Bottom, area.Top + child->Height());
                    area.Top = r.Bottom;
                    break;
                case alBottom:
                    r.Top = std::max(area.Top, area.Bottom - child->Height());
                    area.Bottom = r.Top;
                    break;
                case alLeft:
                    r.Right = std::min(area.Right, area.Left + child->Width());
                    area.Left = r.Right;
                    break;
                default:
                    r.Left = std::max(area.Left, area.Right - child->Width());
                    area.Right = r.Left;
                    break;
                }
                place(child, r);
            }
        }
    };
    // The full-height sides first, then the rest in the usual order.
    dock(true);
    dock(false);
    const TRect client = ClientRect();
    for (TControl* child : FControls) {
        if (!child->Widget())
            continue;
        // The area is not reduced here, so several alClient children share the same rectangle and
        // overlap.
        if (child->Align() == alClient) {
            if (!child->Widget()->isHidden())
                place(child, area);
            continue;
        }
        if (child->Align() != alNone)
            continue;
        // Anchored to the right or bottom: keep the distance to that edge.
        const TAnchors anchors = child->Anchors();
        TRect r = child->BoundsRect();
        if (anchors.Contains(akRight)) {
            // Continues the example of SetBounds: with a distance of 140 and a client now 300
            // wide, the right edge lies at 160. Anchored to the left too, the control stretches
            // from 10 to 160; otherwise it keeps its width of 50 and moves to 110.
            const Integer right = client.Width() - child->FAnchorRight;
            if (anchors.Contains(akLeft))
                r.Right = std::max(r.Left, right);
            else
                r = {right - r.Width(), r.Top, right, r.Bottom};
        }
        if (anchors.Contains(akBottom)) {
            const Integer bottom = client.Height() - child->FAnchorBottom;
            if (anchors.Contains(akTop))
                r.Bottom = std::max(r.Top, bottom);
            else
                r = {r.Left, bottom - r.Height(), r.Right, bottom};
        }
        // Children whose rectangle is the same are left alone, which spares them a needless
        // geometry change.
        if (r != child->BoundsRect())
            place(child, r);
    }
    FRealigning = false;
}

void TWinControl::SetClientSize(Integer AWidth, Integer AHeight) {
    const TRect insets = FNCInsets;
    // The frame is added on top of the wanted client size: 100 with insets of 2 on each side makes
    // a widget 104 wide.
    if (QWidget* w = Widget())
        w->resize(std::max(0, AWidth + insets.Left + insets.Right), std::max(0, AHeight + insets.Top + insets.Bottom));
    Realign();
}

TWinControl::~TWinControl() = default;

// The rectangle holds four frame thicknesses, not two corners.
void TWinControl::SetNCInsets(const TRect& Value) {
    FNCInsets = Value;
    ClientAreaChanged();
    Invalidate();
}

void TWinControl::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TControl::ChangeScale(M, D, DpiChange);
    for (TControl* child : FControls)
        child->ChangeScale(M, D, DpiChange);
}

// Turns the control into a window of its own that takes neither focus nor activation, so the
// keyboard stays with the control that opens it. There is no way back here, and a second call does
// nothing.
void TWinControl::MakeDropDown() {
    QWidget* w = Widget();
    if (!w || FDropDown)
        return;
    SetParent(nullptr);
    // SetParent returns early when the control has no parent, so the widget is detached here in
    // any case.
    w->setParent(nullptr);
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    w->hide();
    FDropDown = true;
}

void TWinControl::ShowDropDown(Integer ScreenX, Integer ScreenY) {
    if (QWidget* w = Widget()) {
        // Moved while still hidden, so it does not appear at its former place first. The position
        // is in screen coordinates, as the widget is a top-level window.
        w->move(ScreenX, ScreenY);
        w->show();
    }
}

void TWinControl::CloseDropDown() {
    if (QWidget* w = Widget())
        w->hide();
}

// The client area inside the frame, never of negative size: with a width of 3 and insets of 2 and
// 2, the right edge is max(2, 1) = 2 and the area is empty.
TRect TWinControl::ClientRectInWindow() const {
    return {FNCInsets.Left, FNCInsets.Top, std::max(FNCInsets.Left, Width() - FNCInsets.Right),
            std::max(FNCInsets.Top, Height() - FNCInsets.Bottom)};
}

TRect TWinControl::ClientRect() const {
    const TRect r = ClientRectInWindow();
    return {0, 0, r.Width(), r.Height()};
}

void TWinControl::ParentFontChanged() {
    // The control's own font comes first because the children copy it. Each child checks for
    // itself whether it follows the parent.
    TControl::ParentFontChanged();
    for (TControl* child : FControls)
        child->ParentFontChanged();
}

void TWinControl::PaintWindow(QPainter& Painter) {
    {
        TCanvas window(Painter);
        window.Font().Assign(Font());
        FWindowCanvas = &window;
        // Declared after the canvas, so it runs before the canvas is destroyed, also when PaintNC
        // throws, and no dangling pointer remains.
        const rtl::TScopeExit unset([this]() noexcept { FWindowCanvas = nullptr; });
        PaintNC(window);
    }
    const TRect client = ClientRectInWindow();
    Painter.save();
    // The clip keeps client drawing off the frame, and the shift makes (0, 0) the client's corner.
    // Both are undone by the restore below.
    Painter.setClipRect(QRect(client.Left, client.Top, client.Width(), client.Height()));
    Painter.translate(client.Left, client.Top);
    {
        TCanvas canvas(Painter);
        canvas.Font().Assign(Font());
        canvas.Brush().SetColor(Color());
        PaintClient(canvas);
    }
    Painter.restore();
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl() = default;

void TCustomControl::PaintClient(TCanvas& ACanvas) {
    // With scroll bars the client widget paints the client area.
    if (!FScrollArea)
        PaintClientArea(ACanvas);
}

// The fill uses the brush the caller has set, the control's colour when called by way of
// PaintWindow. FCanvas is valid only while Paint and PaintOver run; PaintOver comes last and so
// draws on top.
void TCustomControl::PaintClientArea(TCanvas& ACanvas) {
    ACanvas.FillRect(ClientRect());
    FCanvas = &ACanvas;
    const rtl::TScopeExit unset([this]() noexcept { FCanvas = nullptr; });
    Paint();
    PaintOver();
}

// ---------------------------------------------------------------- keys

namespace tkControls {

// Maps Qt's keys to Windows virtual key codes, for instance F5 to 0x70 + 4 = 0x74. The result is 0
// for a key not covered, and the widget then calls neither KeyDown nor KeyUp.
Word VirtualKeyOf(int QtKey) {
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
        return Word('A' + (QtKey - Qt::Key_A));
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return Word('0' + (QtKey - Qt::Key_0));
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return Word(0x70 + (QtKey - Qt::Key_F1));
    switch (QtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and the shift state tells
    // the two apart.
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

TMouseButton ButtonOf(Qt::MouseButton Button) {
    switch (Button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    // Any other button, such as a side button, counts as the left one.
    default:
        return mbLeft;
    }
}

// A control counts as within itself. The walk ends at a control without a parent, and a null
// Control gives false.
bool IsWithin(const TControl* Control, const TControl* Ancestor) {
    for (const TControl* c = Control; c; c = c->Parent())
        if (c == Ancestor)
            return true;
    return false;
}

void CheckMainThread(const char* What) {
    // Qt's widgets are not thread-safe: a change from another thread corrupts
    // them at some later time. Stopping at once names the caller instead; the
    // test costs a comparison of thread ids.
    if (!rtl::IsMainThread()) {
        std::fprintf(stderr, "A control was touched off the main thread (%s)\n", What);
        std::abort();
    }
}

// The key handlers pass the modifiers alone, so their state holds no mouse buttons. On a release,
// Qt's set of held buttons no longer contains the one just let go.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
    TShiftState state;
    if (Modifiers & Qt::ShiftModifier)
        state.Include(ssShift);
    if (Modifiers & Qt::AltModifier)
        state.Include(ssAlt);
    if (Modifiers & Qt::ControlModifier)
        state.Include(ssCtrl);
    if (Buttons & Qt::LeftButton)
        state.Include(ssLeft);
    if (Buttons & Qt::RightButton)
        state.Include(ssRight);
    if (Buttons & Qt::MiddleButton)
        state.Include(ssMiddle);
    return state;
}

} // namespace tkControls
