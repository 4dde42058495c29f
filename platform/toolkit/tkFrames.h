#pragma once

// A frame: a container of controls designed once and embedded in forms (or
// other frames). Its caption is kept, not shown.

#include "platform/toolkit/tkControls.h"

#include <string>

class TFrame : public TWinControl {
public:
    TFrame();
    std::string ClassName() const override { return "TFrame"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    // Mirrors the children for the other reading direction: each left edge
    // goes to the same distance from the right one, left and right
    // alignments swap; with AllLevels the children's children too.
    virtual void FlipChildren(bool AllLevels);

private:
    std::string FCaption;
};

namespace tkFrames {
// The mirroring of TFrame::FlipChildren for any container.
void FlipChildControls(TWinControl& Container, bool AllLevels);
} // namespace tkFrames
