#pragma once

// A bar the user drags to resize the control docked beside it. The splitter
// is aligned to the same side as that control and added to the parent after
// it, so that it docks just inside the control's edge; dragging it moves that
// edge. Neither the control nor the client-aligned control that fills the
// rest gets narrower than MinSize.
//
// Main thread only.

#include "platform/toolkit/tkControls.h"

#include <functional>

class TSplitter : public TCustomControl {
public:
    TSplitter();
    std::string ClassName() const override { return "TSplitter"; }

    Integer MinSize() const { return FMinSize; }
    void SetMinSize(Integer Value) { FMinSize = Value; }
    // The visible sibling of the same alignment whose edge meets the
    // splitter's; nullptr when none (or the splitter is not docked to a side).
    TControl* ResizedControl() const;
    // After a drag changed the control's size.
    std::function<void()> OnMoved;

    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    void Paint() override;

private:
    bool Horizontal() const { return Align() == alTop || Align() == alBottom; }
    // The pointer's screen coordinate along the drag (x, or y for a horizontal bar).
    Integer ScreenPos(Integer X, Integer Y) const;
    // The control's size for the drag's distance, kept within the limits.
    Integer SizeFor(Integer Delta) const;

    Integer FMinSize = 30;
    TControl* FControl = nullptr; // the control being resized during a drag
    Integer FDownPos = 0;
    Integer FDownSize = 0;
    Integer FMaxSize = 0;
};
