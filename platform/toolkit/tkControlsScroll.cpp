// The standard scroll bars of a custom control: a QAbstractScrollArea laid
// over the client area (inside the frame the control paints), whose viewport
// shows the client area. The control keeps the classic scroll information
// (range, page, position) and hears user actions as scroll codes; the bars
// never scroll pixels themselves.

#include "platform/toolkit/tkControls.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// The first call that needs a scroll bar puts this area over the client area; from then on its
// viewport, not the control's own widget, paints there and receives the mouse, and hands both to
// the control's virtual operations. FInfo is the shared state: SetScrollInfo bounds and stores it,
// then Apply copies it to the Qt bar. User actions run the other way, through the connections made
// in Wire to the control's Scroll, and the thumb stays where it was unless the control answers by
// storing a new position.
class TItemScrollArea : public QAbstractScrollArea {
public:
    TItemScrollArea(TCustomControl* Owner, QWidget* Parent) : QAbstractScrollArea(Parent), FOwner(Owner) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setFocusPolicy(Qt::NoFocus);
        // Qt no longer erases the viewport before painting, so PaintClientArea has to cover every
        // pixel of it.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, MouseMove would arrive only while a button is held.
        viewport()->setMouseTracking(true);
        // The policies switch between AlwaysOff and AlwaysOn, never AsNeeded, so a new range
        // cannot show or hide a bar by itself.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Wire(sbVertical);
        Wire(sbHorizontal);
    }

    QScrollBar* Bar(TScrollBarKind Kind) const {
        return Kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
    }
    TScrollInfo& Info(TScrollBarKind Kind) { return FInfo[Kind]; }

    // Puts the classic information on the Qt bar: Qt's maximum is the
    // highest thumb position, Max - Page + 1.
    void Apply(TScrollBarKind Kind, bool DisableNoScroll) {
        const TScrollInfo& info = FInfo[Kind];
        QScrollBar* bar = Bar(Kind);
        const Integer page = std::max(0, info.Page);
        // With Min 0, Max 99 and Page 10 the highest thumb position is 99 - 9 = 90; with Page 0 it
        // is 99.
        const Integer top = std::max(info.Min, info.Max - std::max(page - 1, 0));
        // Keeps valueChanged and rangeChanged from reaching the scroll area while the bar is only
        // being brought in line with FInfo.
        const QSignalBlocker block(bar);
        bar->setRange(info.Min, top);
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(1);
        bar->setValue(info.Pos);
        // Min 0, Max 9 and Page 10 give 10 > 10, so everything fits and the bar cannot scroll. The
        // second test covers Page 0 with Max equal to Min, where 1 > 0 alone would pass.
        const bool scrollable = info.Max - info.Min + 1 > page && info.Max > info.Min;
        bar->setEnabled(scrollable || !DisableNoScroll);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        TCanvas canvas(painter);
        canvas.Font().Assign(FOwner->Font());
        canvas.Brush().SetColor(FOwner->Color());
        FOwner->PaintClientArea(canvas);
    }
    // Replaces the base behaviour of updating the viewport: a control that changes its position
    // must invalidate what it wants redrawn.
    void scrollContentsBy(int, int) override {}
    // Qt reports the viewport's size here, so Resize also runs when a bar appears or goes and
    // changes the room left.
    void resizeEvent(QResizeEvent* Event) override {
        QAbstractScrollArea::resizeEvent(Event);
        FOwner->Resize();
    }
    void mousePressEvent(QMouseEvent* Event) override {
        FOwner->MouseDown(tkControls::ButtonOf(Event->button()), Shift(Event), X(Event), Y(Event));
    }
    void mouseMoveEvent(QMouseEvent* Event) override { FOwner->MouseMove(Shift(Event), X(Event), Y(Event)); }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        FOwner->MouseUp(tkControls::ButtonOf(Event->button()), Shift(Event), X(Event), Y(Event));
    }
    // Qt sends this event in place of the second press, so MouseDown is called from here too;
    // otherwise the control would get a MouseUp without its press.
    void mouseDoubleClickEvent(QMouseEvent* Event) override {
        FOwner->DblClick();
        FOwner->MouseDown(tkControls::ButtonOf(Event->button()), Shift(Event).Include(ssDouble), X(Event), Y(Event));
    }
    // An ignored event is offered on to the parent widget, so a control returns true only for
    // wheel turns it has used.
    void wheelEvent(QWheelEvent* Event) override {
        if (!FOwner->DoMouseWheel(tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()),
                                  Event->angleDelta().y(), Integer(Event->position().x()),
                                  Integer(Event->position().y())))
            Event->ignore();
    }
    void contextMenuEvent(QContextMenuEvent* Event) override {
        bool handled = false;
        FOwner->ContextPopup({Event->pos().x(), Event->pos().y()}, handled);
        if (!handled) Event->ignore();
    }
    // Keys belong to the control's own widget, which holds the focus.
    void keyPressEvent(QKeyEvent* Event) override { Event->ignore(); }

private:
    static TShiftState Shift(QMouseEvent* Event) {
        return tkControls::ShiftStateOf(Event->modifiers(), Event->buttons());
    }
    static Integer X(QMouseEvent* Event) { return Integer(Event->position().x()); }
    static Integer Y(QMouseEvent* Event) { return Integer(Event->position().y()); }

    void Wire(TScrollBarKind Kind) {
        QScrollBar* bar = Bar(Kind);
        bar->setFocusPolicy(Qt::NoFocus);
        // Qt emits this after moving sliderPosition but before changing value, which is why
        // resetting the slider at the end still decides where the thumb lands. Scroll must
        // therefore store the new position before it returns.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, Kind, bar](int Action) {
            switch (Action) {
            case QAbstractSlider::SliderSingleStepSub:
                FOwner->Scroll(Kind, scLineUp, 0);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                FOwner->Scroll(Kind, scLineDown, 0);
                break;
            case QAbstractSlider::SliderPageStepSub:
                FOwner->Scroll(Kind, scPageUp, 0);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                FOwner->Scroll(Kind, scPageDown, 0);
                break;
            case QAbstractSlider::SliderToMinimum:
                FOwner->Scroll(Kind, scTop, 0);
                break;
            case QAbstractSlider::SliderToMaximum:
                FOwner->Scroll(Kind, scBottom, 0);
                break;
            case QAbstractSlider::SliderMove:
                FOwner->Scroll(Kind, scTrack, Integer(int16_t(bar->sliderPosition())));
                break;
            default:
                return;
            }
            // Qt applies the slider's own position after this signal: keep
            // the one the control set.
            bar->setSliderPosition(FInfo[Kind].Pos);
        });
        // Only a drag ends with scPosition and scEndScroll; line and page steps send neither. Each
        // drag step has already reset the slider to FInfo, so Pos is the position the control last
        // stored.
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, Kind, bar] {
            FOwner->Scroll(Kind, scPosition, Integer(int16_t(bar->sliderPosition())));
            FOwner->Scroll(Kind, scEndScroll, 0);
        });
    }

    TCustomControl* FOwner;
    // Indexed by TScrollBarKind, and the reference for both bars: the Qt bars are only copies of
    // it.
    TScrollInfo FInfo[2];
};

TCustomControl::~TCustomControl() {
    // The area calls back into this control; it goes before the control does.
    delete FScrollArea;
    FScrollArea = nullptr;
}

TItemScrollArea* TCustomControl::ScrollArea() {
    if (!FScrollArea) {
        FScrollArea = new TItemScrollArea(this, Widget());
        // Needs FScrollArea already set, since ClientAreaChanged does nothing without it. The
        // explicit show that follows is needed because a child added to a visible widget stays
        // hidden.
        ClientAreaChanged();
        FScrollArea->show();
    }
    return FScrollArea;
}

void TCustomControl::ClientAreaChanged() {
    if (!FScrollArea) return;
    const TRect r = ClientRectInWindow();
    FScrollArea->setGeometry(r.Left, r.Top, r.Width(), r.Height());
}

// Moving the area can already trigger Resize through its resizeEvent, so Resize may run twice for
// one change and must tolerate that.
void TCustomControl::WidgetResized() {
    ClientAreaChanged();
    Resize();
}

TRect TCustomControl::ClientRect() const {
    if (!FScrollArea) return TWinControl::ClientRect();
    const QWidget* viewport = FScrollArea->viewport();
    // The viewport follows the area's layout lazily; compute it from the
    // shown bars so that the answer holds at once.
    const TRect r = TWinControl::ClientRect();
    Integer w = r.Width(), h = r.Height();
    if (ScrollBarShown(sbVertical)) w -= FScrollArea->verticalScrollBar()->sizeHint().width();
    if (ScrollBarShown(sbHorizontal)) h -= FScrollArea->horizontalScrollBar()->sizeHint().height();
    (void)viewport;
    // A 200 by 100 client area with a vertical bar 16 wide gives 184 by 100; a control narrower
    // than its bar gives width 0, not a negative one.
    return {0, 0, std::max(0, w), std::max(0, h)};
}

void TCustomControl::InvalidateClientRect(const TRect& R) {
    tkControls::CheckMainThread("InvalidateClientRect");
    const QRect q(R.Left, R.Top, R.Width(), R.Height());
    if (FScrollArea) {
        FScrollArea->viewport()->update(q);
        return;
    }
    const TRect c = ClientRectInWindow();
    // The viewport starts at the client origin, but the control's widget starts at the frame,
    // hence the shift by the client area's corner.
    if (Widget()) Widget()->update(q.translated(c.Left, c.Top));
}

void TCustomControl::ShowScrollBar(TScrollBarKind Kind, bool Show) {
    tkControls::CheckMainThread("ShowScrollBar");
    const Qt::ScrollBarPolicy policy = Show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    TItemScrollArea* area = ScrollArea();
    if (Kind == sbVertical)
        area->setVerticalScrollBarPolicy(policy);
    else
        area->setHorizontalScrollBarPolicy(policy);
    // Read back after the policy is set, because ScrollBarShown answers from the policy. Hiding
    // both bars keeps the area and its FInfo.
    SetHasVerticalScrollBar(ScrollBarShown(sbVertical));
}

bool TCustomControl::ScrollBarShown(TScrollBarKind Kind) const {
    if (!FScrollArea) return false;
    const Qt::ScrollBarPolicy policy =
        Kind == sbVertical ? FScrollArea->verticalScrollBarPolicy() : FScrollArea->horizontalScrollBarPolicy();
    return policy == Qt::ScrollBarAlwaysOn;
}

void TCustomControl::SetScrollInfo(TScrollBarKind Kind, const TScrollInfo& Info, bool DisableNoScroll) {
    tkControls::CheckMainThread("SetScrollInfo");
    TItemScrollArea* area = ScrollArea();
    TScrollInfo info = Info;
    // Max is raised first so that the clamps below have valid bounds. Min 0, Max 99, Page 10 and
    // Pos 95 store Pos 90; Min 10 with Max 5 becomes the single position 10.
    info.Max = std::max(info.Min, info.Max);
    info.Page = std::clamp(info.Page, 0, info.Max - info.Min + 1);
    const Integer top = std::max(info.Min, info.Max - std::max(info.Page - 1, 0));
    info.Pos = std::clamp(info.Pos, info.Min, top);
    area->Info(Kind) = info;
    area->Apply(Kind, DisableNoScroll);
}

TScrollInfo TCustomControl::GetScrollInfo(TScrollBarKind Kind) const {
    // Returns the bounded values, which may differ from those passed to SetScrollInfo.
    return FScrollArea ? FScrollArea->Info(Kind) : TScrollInfo{};
}

bool TCustomControl::ScrollBarEnabled(TScrollBarKind Kind) const {
    return FScrollArea && FScrollArea->Bar(Kind)->isEnabled();
}

QWidget* TCustomControl::ScrollBarWidget(TScrollBarKind Kind) const {
    return FScrollArea ? FScrollArea->Bar(Kind) : nullptr;
}

QWidget* TCustomControl::ClientWidget() const {
    // The answer changes once the first bar is used, so a pointer fetched earlier no longer names
    // the widget showing the client area.
    return FScrollArea ? FScrollArea->viewport() : Widget();
}
