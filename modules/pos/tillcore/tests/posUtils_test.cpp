#include "modules/pos/tillcore/posUtils.h"

#include <gtest/gtest.h>

TEST(posUtils, ColourArithmetic) {
    using namespace posUtils;
    const struct {
        const char* Name;
        TColor Got;
        TColor Expected;
    } cases[] = {
        {"MixColors white over black at 128", MixColors(clWhite, clBlack, 128), 0x7F7F7F},
        {"MixColors black over white at 128", MixColors(clBlack, clWhite, 128), 0x7E7E7E},
        {"Lighten white by 50 stays white", Lighten(clWhite, 50), clWhite},
        {"Lighten black by -50 stays black", Lighten(clBlack, -50), clBlack},
        {"Lighten a colour by 50", Lighten(0x102030, 50), 0x425262},
        {"Lighten a colour by -50 holds at 0", Lighten(0x102030, -50), 0x000000},
        // F 100: (0 x 90 + 255 x 10 + 50) div 100 = 26.
        {"BlendColor 10 per cent of white", BlendColor(clWhite, clBlack, 10), 0x1A1A1A},
        // From 100 on per mille: (0 x 900 + 255 x 100 + 500) div 1000 = 26 again, not all of A.
        {"BlendColor 100 is per mille", BlendColor(clWhite, clBlack, 100), 0x1A1A1A},
        {"BlendColor 1000 is all of A", BlendColor(clWhite, clBlack, 1000), clWhite},
        {"InverseColor", InverseColor(0x00FF10), 0xFF00EF},
        // Grey 160: red 160, green 160, blue 160 gives (160 x 256) >> 8 = 160.
        {"OppositeColor at grey level 160 is black", OppositeColor(0xA0A0A0), clBlack},
        {"OppositeColor at 159 is white", OppositeColor(0x9F9F9F), clWhite},
        {"ConsolidateColor at 160 is black", ConsolidateColor(0xA0A0A0), clBlack},
        {"ConsolidateColor at 161 is white", ConsolidateColor(0xA1A1A1), clWhite},
        {"RGBToColor packs red low", RGBToColor(1, 2, 3), 0x030201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Expected);
    }
    EXPECT_EQ(GrayLevelColor(0x0000FF), (255 * 77) >> 8) << "red weighs 77";
    EXPECT_EQ(GrayLevelColor(0x00FF00), (255 * 151) >> 8) << "green weighs 151";
}

TEST(posUtils, RectangleArithmetic) {
    const TRect bounds{10, 20, 110, 60};
    const struct {
        TAlignment Alignment;
        TTextLayout Layout;
        TRect Expected;
    } cases[] = {{taLeftJustify, tlTop, {10, 20, 30, 30}},
                 {taRightJustify, tlBottom, {90, 50, 110, 60}},
                 {taCenter, tlCenter, {50, 35, 70, 45}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Alignment));
        TRect r{0, 0, 20, 10};
        posUtils::AlignRect(r, bounds, c.Alignment, c.Layout);
        EXPECT_EQ(r, c.Expected);
    }
    // Odd sizes: integer halves of both widths.
    TRect r{0, 0, 5, 3};
    posUtils::CenterRect(r, TRect{0, 0, 10, 10});
    EXPECT_EQ(r, (TRect{3, 4, 8, 7}));
    EXPECT_TRUE(posUtils::CollideRect({0, 0, 10, 10}, {9, 9, 20, 20}));
    EXPECT_FALSE(posUtils::CollideRect({0, 0, 10, 10}, {10, 0, 20, 10})) << "touching edges do not overlap";
}

TEST(posUtils, TextStyleToFormatFlags) {
    using namespace posUtils;
    TposTextStyle plain;
    EXPECT_EQ(TextStyleToFormat(plain), DT_NOCLIP | DT_NOPREFIX) << "no clipping and no prefix unless asked";
    TposTextStyle style;
    style.Alignment = taRightJustify;
    style.Layout = tlCenter;
    style.Wordbreak = true;
    style.SingleLine = true;
    style.Clipping = true;
    style.ShowPrefix = true;
    style.RightToLeft = true;
    style.Opaque = true;
    style.ExpandTabs = true;
    style.AutoFit = fitFull;
    EXPECT_EQ(TextStyleToFormat(style), DT_RIGHT | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_RTLREADING)
        << "tabs, opaque and fitting add nothing";
    style.Alignment = taCenter;
    style.Layout = tlBottom;
    EXPECT_EQ(TextStyleToFormat(style) & (DT_CENTER | DT_RIGHT | DT_BOTTOM | DT_VCENTER), DT_CENTER | DT_BOTTOM);

    TposTextStyle rtl;
    rtl.RightToLeft = true;
    BidiAlignment(rtl);
    EXPECT_EQ(rtl.Alignment, taRightJustify);
    rtl.Alignment = taCenter;
    BidiAlignment(rtl);
    EXPECT_EQ(rtl.Alignment, taCenter);
}
