/*
 * Lets the user drag a bar that resizes the control docked next to it. MouseDown finds that
 * control and fixes the starting position, starting size and upper limit; MouseMove works out each
 * new size from these, and MouseUp ends the drag. FControl is the drag's state: it is non-null
 * only between a left press that found a control and the next release.
 */
#include "platform/toolkit/tkSplitter.h"

#include "platform/toolkit/tkGraphics.h"

#include <QWidget>

#include <algorithm>

TSplitter::TSplitter() {
    SetBounds(0, 0, 3, 3);
    SetAlign(alLeft);
    if (QWidget* widget = Widget()) widget->setCursor(Qt::SplitHCursor);
}

// The edges must meet exactly: beside an alLeft splitter at Left 100, only a control whose Right
// is 100 counts. If several do, the first in the parent's order is taken.
TControl* TSplitter::ResizedControl() const {
    TWinControl* parent = Parent();
    if (parent == nullptr) return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* control = parent->Controls(i);
        if (control == this || control->Align() != Align() || !control->Visible()) continue;
        const TRect r = control->BoundsRect();
        const TRect own = BoundsRect();
        switch (Align()) {
        case alLeft:
            if (r.Right == own.Left) return control;
            break;
        case alRight:
            if (r.Left == own.Right) return control;
            break;
        case alTop:
            if (r.Bottom == own.Top) return control;
            break;
        case alBottom:
            if (r.Top == own.Bottom) return control;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// Screen coordinates are used because the bar moves during the drag, and positions relative to it
// would shift along with it.
Integer TSplitter::ScreenPos(Integer X, Integer Y) const {
    const QPoint global = Widget()->mapToGlobal(QPoint(X, Y));
    return Horizontal() ? global.y() : global.x();
}

Integer TSplitter::SizeFor(Integer Delta) const {
    // The left and top controls grow with the pointer; the right and bottom ones shrink.
    const bool grows = Align() == alLeft || Align() == alTop;
    // With a starting size of 100 and a Delta of 20, an alLeft control becomes 120 and an alRight
    // one 80.
    const Integer size = FDownSize + (grows ? Delta : -Delta);
    // std::clamp needs its lower bound not above the upper. A control of 20 with no room to grow
    // has FMaxSize 20, so the bound drops from 30 to 20.
    return std::clamp(size, std::min(FMinSize, FMaxSize), FMaxSize);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    FControl = Button == mbLeft ? ResizedControl() : nullptr;
    if (FControl == nullptr) return;
    FDownPos = ScreenPos(X, Y);
    FDownSize = Horizontal() ? FControl->Height() : FControl->Width();
    // The client-aligned control gives up room down to MinSize; without one, the parent's free room.
    Integer room = 0;
    const TRect client = Parent()->ClientRect();
    const Integer parentSize = Horizontal() ? client.Height() : client.Width();
    bool hasClient = false;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* control = Parent()->Controls(i);
        if (control->Align() != alClient || !control->Visible()) continue;
        hasClient = true;
        // A client control 200 wide with MinSize 30 gives 170, so a control of 100 may grow to
        // 270.
        room = (Horizontal() ? control->Height() : control->Width()) - FMinSize;
    }
    if (!hasClient) room = parentSize - FDownSize - (Horizontal() ? Height() : Width());
    // A client control already below MinSize makes room negative; the limit is then the present
    // size, and the control can only shrink.
    FMaxSize = FDownSize + std::max<Integer>(room, 0);
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (FControl == nullptr) {
        // Set while hovering because Align may have changed since the constructor chose the cursor
        // for a left-docked bar.
        if (QWidget* widget = Widget()) widget->setCursor(Horizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
        return;
    }
    if (!Shift.Contains(ssLeft)) return;
    // Measured from the press, not from the last move, so a pointer that overshoots a limit has to
    // come back to it before the size changes again.
    const Integer size = SizeFor(ScreenPos(X, Y) - FDownPos);
    // Moves that leave the size alone, as at a limit, cause no new layout and no OnMoved.
    if (size == (Horizontal() ? FControl->Height() : FControl->Width())) return;
    if (Horizontal())
        FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), size);
    else
        FControl->SetBounds(FControl->Left(), FControl->Top(), size, FControl->Height());
    // Lets the bar and the client-aligned control follow the new edge before OnMoved runs.
    Parent()->Realign();
    if (OnMoved) OnMoved();
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FControl = nullptr;
}

void TSplitter::Paint() {
    if (TCanvas* canvas = Canvas()) {
        canvas->Brush().SetColor(Color());
        canvas->FillRect(ClientRect());
    }
}
