/*
 * Turns a source control's mouse events into a drag and finds the drop target under the pointer. A
 * widget carries its target as an untyped pointer in a dynamic property, and the gesture looks it
 * up afresh on each move past the threshold and again on release, so no target is remembered
 * between events. A press only records its place; the object is fetched once the pointer has moved
 * far enough.
 */
#include "platform/toolkit/tkDrag.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace {

// The property that holds a drop target's IDropTarget pointer.
constexpr const char* DropTargetProperty = "tkDropTarget";

IDropTarget* TargetOf(const QWidget* Widget) {
    const QVariant value = Widget->property(DropTargetProperty);
    return value.isValid() ? static_cast<IDropTarget*>(value.value<void*>()) : nullptr;
}

} // namespace

namespace tkDrag {

void SetDropTarget(QWidget* Widget, IDropTarget* Target) {
    if (Widget == nullptr) return;
    // An invalid QVariant removes the dynamic property, so TargetOf then finds no target here and
    // the search goes on to the parent.
    Widget->setProperty(DropTargetProperty, Target != nullptr ? QVariant::fromValue<void*>(Target) : QVariant());
}

TDropPoint DropTargetAt(QPoint Global) {
    for (QWidget* widget = QApplication::widgetAt(Global); widget != nullptr; widget = widget->parentWidget()) {
        if (IDropTarget* target = TargetOf(widget)) {
            const QPoint local = widget->mapFromGlobal(Global);
            return {target, local.x(), local.y()};
        }
        // A window's parent widget is its owner, not what surrounds it on screen, so the search
        // must not climb further.
        if (widget->isWindow()) break;
    }
    return {};
}

} // namespace tkDrag

QPoint TDragGesture::ScreenPoint(const TWinControl& Source, Integer X, Integer Y) {
    const TRect client = Source.ClientRectInWindow();
    return Source.Widget()->mapToGlobal(QPoint(X + client.Left, Y + client.Top));
}

void TDragGesture::MouseDown(TWinControl& Source, TMouseButton Button, Integer X, Integer Y) {
    Cancel(Source);
    FPressed = Button == mbLeft;
    FDownX = X;
    FDownY = Y;
}

void TDragGesture::MouseMove(TWinControl& Source, Integer X, Integer Y) {
    if (!FPressed || Source.Widget() == nullptr) return;
    if (!FObject) {
        // Each axis is tested alone: with a threshold of 3, a move of (3, 3) is still a press,
        // while (4, 0) starts the drag.
        if (std::abs(X - FDownX) <= tkDrag::DragThreshold && std::abs(Y - FDownY) <= tkDrag::DragThreshold) return;
        if (OnStartDrag) FObject = OnStartDrag();
        if (!FObject) {
            FPressed = false; // this press starts no drag
            return;
        }
    }
    const tkDrag::TDropPoint point = tkDrag::DropTargetAt(ScreenPoint(Source, X, Y));
    const bool accepted = point.Target != nullptr && point.Target->DropAccepted(*FObject, point.X, point.Y);
    Source.Widget()->setCursor(FObject->DragCursor(accepted));
}

bool TDragGesture::MouseUp(TWinControl& Source, TShiftState Shift, Integer X, Integer Y) {
    FPressed = false;
    // Taking the object out first ends the gesture before the target runs: Dragging() is already
    // false inside DropObject, and the object is freed on every return.
    std::unique_ptr<TDragObject> object = std::move(FObject);
    if (!object || Source.Widget() == nullptr) return false;
    Source.Widget()->unsetCursor();
    const tkDrag::TDropPoint point = tkDrag::DropTargetAt(ScreenPoint(Source, X, Y));
    if (point.Target == nullptr || !point.Target->DropAccepted(*object, point.X, point.Y)) return false;
    point.Target->DropObject(*object, point.X, point.Y, Shift);
    return true;
}

void TDragGesture::Cancel(TWinControl& Source) {
    FPressed = false;
    if (FObject && Source.Widget() != nullptr) Source.Widget()->unsetCursor();
    FObject.reset();
}
