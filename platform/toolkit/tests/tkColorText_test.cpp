/*
 * Checks the text form of colours with a table: a colour that has a name gives the name, another
 * gives "$" and eight hex digits. ColorToString is called without an application being set up.
 */
#include "platform/toolkit/tkColorText.h"

#include <gtest/gtest.h>

namespace {

TEST(tkColorText, AStandardColourShowsItsNameAnyOtherItsHexDigits) {
    // The hex digits are the stored value: RGB(1, 2, 3) keeps red in the lowest byte, hence
    // $00030201.
    struct Case {
        TColor Color;
        const char* Text;
    } const cases[] = {
        {clRed, "clRed"},
        {clBlack, "clBlack"},
        {clWhite, "clWhite"},
        {0xF0FBFF, "clCream"},
        {clBtnFace, "clBtnFace"},
        {clWindowText, "clWindowText"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {0x00A0B0C0, "$00A0B0C0"}, // blue-green-red, as stored
        {tkGraphics::RGB(1, 2, 3), "$00030201"},
        {0x0000FE, "$000000FE"},           // one step off red has no name
        {clSystemColor | 25, "$FF000019"}, // an index without a system colour
        {static_cast<TColor>(0x80000000), "$80000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(tkGraphics::ColorToString(c.Color), c.Text);
    }
}

} // namespace
