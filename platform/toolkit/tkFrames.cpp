/*
 * Mirrors a container's children for the other reading direction; the frame's method only forwards
 * to the free function, which serves other containers too.
 */
#include "platform/toolkit/tkFrames.h"

#include <QWidget>

TFrame::TFrame() : TWinControl(new QWidget()) {}

void TFrame::FlipChildren(bool AllLevels) {
    tkFrames::FlipChildControls(*this, AllLevels);
}

namespace tkFrames {

void FlipChildControls(TWinControl& Container, bool AllLevels) {
    const Integer width = Container.ClientWidth();
    for (int i = 0; i < Container.ControlCount(); ++i) {
        TControl* child = Container.Controls(i);
        // Other alignments stay as they are. An unaligned child keeps its size: in a client width
        // of 200, left 10 and width 50 give left 140.
        if (child->Align() == alLeft)
            child->SetAlign(alRight);
        else if (child->Align() == alRight)
            child->SetAlign(alLeft);
        else if (child->Align() == alNone)
            child->SetBounds(width - child->Left() - child->Width(), child->Top(), child->Width(), child->Height());
        if (AllLevels)
            if (auto* inner = dynamic_cast<TWinControl*>(child)) FlipChildControls(*inner, true);
    }
    Container.Realign();
}

} // namespace tkFrames
