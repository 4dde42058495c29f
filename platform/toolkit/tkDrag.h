#pragma once

// Dragging an object from one control to another of the same application.
// The object never leaves the process, so no platform drag session runs: the
// source control feeds its mouse events to a TDragGesture (Qt keeps sending
// them to the control that saw the press while the button is held), which
// finds the control under the pointer among those marked as drop targets,
// asks it whether it takes the object, shows the answer in the cursor and
// hands the object over on release.
//
// Main thread only.

#include "platform/toolkit/tkControls.h"

#include <QPoint>

#include <functional>
#include <memory>

class QWidget;

// What a drag carries. A target tells the kinds it takes by dynamic_cast.
class TDragObject {
public:
    virtual ~TDragObject() = default;
    // The cursor over a target that takes the object (Accepted) or refuses it.
    virtual Qt::CursorShape DragCursor(bool Accepted) { return Accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor; }
};

class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    // Whether a drop at the point (in the target's widget, frame included) would be taken.
    virtual bool DropAccepted(TDragObject& Source, Integer X, Integer Y) = 0;
    // Drops the object at the point; runs only when DropAccepted said yes.
    virtual void DropObject(TDragObject& Source, Integer X, Integer Y, TShiftState Shift) = 0;
};

namespace tkDrag {

// Marks the widget as a drop target served by Target; nullptr clears the mark.
void SetDropTarget(QWidget* Widget, IDropTarget* Target);

struct TDropPoint {
    IDropTarget* Target = nullptr;
    Integer X = 0; // in the target widget's coordinates
    Integer Y = 0;
};
// The innermost marked widget under the screen point (its own or an ancestor
// of the widget there); no target when none is marked.
TDropPoint DropTargetAt(QPoint Global);

// How far the pointer moves with the button down before a press becomes a drag.
constexpr Integer DragThreshold = 3;

} // namespace tkDrag

// The drag gesture of a source control: a left press, a move beyond the
// threshold (which asks OnStartDrag for the object; none: no drag), moves
// over targets, and the release, which drops on a target that takes the
// object. The object goes when the gesture ends, dropped or not.
class TDragGesture {
public:
    std::function<std::unique_ptr<TDragObject>()> OnStartDrag;

    // The mouse events of the source control, in its client coordinates.
    void MouseDown(TWinControl& Source, TMouseButton Button, Integer X, Integer Y);
    void MouseMove(TWinControl& Source, Integer X, Integer Y);
    // True when the object was dropped on a target.
    bool MouseUp(TWinControl& Source, TShiftState Shift, Integer X, Integer Y);
    // Ends a drag without a drop (Escape, the source going away).
    void Cancel(TWinControl& Source);

    bool Dragging() const { return FObject != nullptr; }
    TDragObject* Object() const { return FObject.get(); }

private:
    // The screen point of a point of the source's client area.
    static QPoint ScreenPoint(const TWinControl& Source, Integer X, Integer Y);

    bool FPressed = false;
    Integer FDownX = 0;
    Integer FDownY = 0;
    std::unique_ptr<TDragObject> FObject;
};
