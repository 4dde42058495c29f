/*
 * Mirrors a frame's children and then mirrors them back, checking positions, side alignments and
 * when nested children take part.
 */
#include "platform/toolkit/tkFrames.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <gtest/gtest.h>

namespace {

TEST(TkFrames, FlipChildrenMirrorsPositionsAndSwapsSideAlignments) {
    tkForms::EnsureApplication();
    TFrame frame;
    frame.SetBounds(0, 0, 300, 100);
    TFrame inner;
    inner.SetParent(&frame);
    inner.SetBounds(20, 10, 100, 60);
    TButton deep;
    deep.SetParent(&inner);
    deep.SetBounds(5, 5, 40, 20);
    TButton docked;
    docked.SetParent(&frame);
    docked.SetAlign(alLeft);
    docked.SetBounds(0, 0, 30, 100);

    // A mirrored left edge is the parent's width less the old right edge: 300 - (20 + 100) = 180.
    // With false, the nested button stays at 5.
    frame.FlipChildren(false);
    EXPECT_EQ(inner.Left(), 180);
    EXPECT_EQ(deep.Left(), 5);
    EXPECT_EQ(docked.Align(), alRight);
    EXPECT_EQ(docked.Left(), 270);

    // With true the nested level is mirrored as well: 100 - (5 + 40) = 55.
    frame.FlipChildren(true);
    EXPECT_EQ(inner.Left(), 20);
    EXPECT_EQ(deep.Left(), 55);
    EXPECT_EQ(docked.Align(), alLeft);
    deep.SetParent(nullptr);
    docked.SetParent(nullptr);
    inner.SetParent(nullptr);
}

} // namespace
