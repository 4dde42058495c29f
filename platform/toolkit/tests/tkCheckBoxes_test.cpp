/*
 * Checks the states of a check box under mouse, space key and code, and the OnClick calls that go
 * with them. The mouse and key methods are called directly, without window events, so a press is a
 * MouseDown and then a MouseUp.
 */
#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

namespace {

class TkCheckBoxes : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
};

TEST_F(TkCheckBoxes, APressTogglesThroughTheAllowedStates) {
    TCheckBox box;
    box.SetBounds(0, 0, 120, 20);
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    const auto press = [&](Integer X) {
        box.MouseDown(mbLeft, {ssLeft}, X, 5);
        box.MouseUp(mbLeft, {}, X, 5);
    };
    press(5);
    EXPECT_EQ(box.State(), cbChecked);
    press(5);
    EXPECT_EQ(box.State(), cbUnchecked);
    // With grayed allowed the cycle is unchecked, checked, grayed, unchecked, so two presses from
    // unchecked end at grayed.
    box.SetAllowGrayed(true);
    press(5);
    press(5);
    EXPECT_EQ(box.State(), cbGrayed);
    press(5);
    EXPECT_EQ(box.State(), cbUnchecked);
    EXPECT_EQ(clicks, 5);
    // A press released outside, or by another button, does nothing.
    box.MouseDown(mbLeft, {ssLeft}, 5, 5);
    box.MouseUp(mbLeft, {}, 400, 5);
    box.MouseDown(mbRight, {ssRight}, 5, 5);
    box.MouseUp(mbRight, {}, 5, 5);
    EXPECT_EQ(box.State(), cbUnchecked);
    Word space = tkKeys::VkSpace;
    box.KeyUp(space, {});
    EXPECT_TRUE(box.Checked());
    // Changes made in code click too, unless clicks are disabled.
    box.SetClicksDisabled(true);
    box.SetChecked(false);
    // Five presses and one space make 6; the change in code adds none.
    EXPECT_EQ(clicks, 6);
    box.SetEnabled(false);
    box.KeyUp(space, {});
    EXPECT_FALSE(box.Checked());
}

} // namespace
