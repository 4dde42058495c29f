#include "modules/pos/tillcore/posThemes.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlIniFiles.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkSound.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

namespace {

// Puts the theme of that name in use for the test and "Default" back after it.
struct TUseTheme {
    explicit TUseTheme(const std::string& Name) { posThemes::Themes().SetThemeName(Name); }
    ~TUseTheme() { posThemes::Themes().SetThemeName("Default"); }
};

} // namespace

TEST(posThemes, TheSixThemesInOrderAndTheirNames) {
    TposThemes& themes = posThemes::Themes();
    std::vector<std::string> names;
    for (TposTheme* theme : themes)
        names.push_back(theme->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "Shadow", "Flat", "Rounded", "Dark", "Blue"}));
    EXPECT_EQ(themes.ThemeName(), "Default");

    themes.SetThemeName("blue");
    EXPECT_EQ(themes.ThemeName(), "Blue") << "names ignore case";
    themes.Next();
    EXPECT_EQ(themes.ThemeName(), "Default") << "Next wraps from the last";
    themes.SetThemeName("Dark");
    try {
        themes.SetThemeName("Neon");
        ADD_FAILURE() << "an unknown theme is refused";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "POS Theme not found: Neon");
    }
    EXPECT_EQ(themes.ThemeName(), "Dark") << "the current theme stays";
    themes.SetThemeName("");
    EXPECT_EQ(themes.ThemeName(), "Dark") << "an empty name changes nothing";
    themes.SetThemeName("Default");
}

TEST(posThemes, ThemesColoursAndInsets) {
    TposThemes& themes = posThemes::Themes();
    TposTheme* dark = themes.Find("Dark");
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->Control()->BackColor(), 0x5C432A);
    EXPECT_EQ(dark->Item()->BackColor(), 0x5C432A) << "the item takes the control colour when regenerated";
    EXPECT_EQ(dark->Background()->BackColor(), 0x2D2D2D);
    EXPECT_EQ(dark->Background()->TextColor(), clWhite) << "white on the dark background";
    // Every other colour is pulled halfway to the background: green $008000 mixed with $2D2D2D.
    EXPECT_EQ(dark->OkAttribute()->BackColor(), posUtils::MixColors(0x2D2D2D, 0x008000, 128));

    const struct {
        const char* Name;
        Integer ExtraMargin, ExtraBorder;
        bool Flat, OpaqueLabels;
        TColor Background, Control;
    } cases[] = {{"Default", 0, 0, false, true, clWhite, 0xDE8660},
                 {"Shadow", 1, 2, true, true, clWhite, 0xDE8660},
                 {"Flat", 0, 0, true, true, clWhite, 0xDE8660},
                 {"Rounded", 0, 1, true, false, 0xE5E5E5, 0xD08521},
                 {"Blue", 0, 0, false, true, 0xB77A00, 0xFFBF00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TposTheme* theme = themes.Find(c.Name);
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->ExtraMargin(), c.ExtraMargin);
        EXPECT_EQ(theme->ExtraBorderSize(), c.ExtraBorder);
        EXPECT_EQ(theme->FlatButtons(), c.Flat);
        EXPECT_EQ(theme->OpaqueLabels(), c.OpaqueLabels);
        EXPECT_EQ(theme->Background()->BackColor(), c.Background);
        EXPECT_EQ(theme->Control()->BackColor(), c.Control);
        EXPECT_EQ(theme->HighlightColor(), clRed);
        EXPECT_EQ(theme->Attribute("quantity")->BackColor(), 0x255AB4) << "attributes found ignoring case";
    }
}

TEST(posThemes, LoadFromIniKeepsTextColoursDerived) {
    auto theme = rtl::New<TposDefaultTheme>(&posThemes::Themes());
    TMemIniFile ini;
    TStringList lines;
    lines.Add("[Options]");
    lines.Add("TextColor=$00FF00");
    lines.Add("BackColor=$202020");
    lines.Add("BackgroundColor=$FAFAFA");
    ini.SetStrings(lines);
    theme->LoadFromIni(ini);
    EXPECT_EQ(theme->Control()->BackColor(), 0x202020);
    EXPECT_EQ(theme->Control()->TextColor(), clWhite) << "the text colour follows the back colour again";
    EXPECT_EQ(theme->Background()->BackColor(), 0xFAFAFA);
    EXPECT_EQ(theme->Background()->TextColor(), clBlack);
    EXPECT_EQ(theme->Item()->BackColor(), 0x202020);
    EXPECT_EQ(theme->ScaleFactor(), 100) << "Scale defaults to 100";
    theme->LoadFromFile("/nonexistent/theme.ini");
    EXPECT_EQ(theme->Control()->BackColor(), 0x202020) << "a missing file changes nothing";
}

TEST(posThemes, SoundsPlayOnlyWhenAskedAndPresent) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    std::ofstream(dir.File("CLICK.wav")) << "RIFF";
    TposThemes& themes = posThemes::Themes();
    const std::string folder = themes.SoundDirectory();
    themes.SetSoundDirectory(dir.Path().string());
    auto* recorder = new TRecordingSoundBackend;
    auto previous = tkSound::SetBackend(std::unique_ptr<TSoundBackend>(recorder));
    themes.SetPlaySounds(false);
    themes.PlaySound("CLICK", true, false);
    EXPECT_TRUE(recorder->Started().empty()) << "PlaySounds false plays nothing";
    themes.SetPlaySounds(true);
    themes.PlaySound("MISSING", true, false);
    EXPECT_TRUE(recorder->Started().empty()) << "a missing file is not played";
    themes.PlaySound("CLICK", true, false);
    ASSERT_EQ(recorder->Started().size(), 1u);
    EXPECT_EQ(recorder->Started()[0], dir.File("CLICK.wav"));
    themes.PlaySound("CLICK", false, false);
    EXPECT_EQ(recorder->Started().size(), 1u) << "a playing sound is not interrupted without StopPrevious";
    themes.PlaySound("CLICK", true, false);
    EXPECT_EQ(recorder->Started().size(), 2u) << "StopPrevious replaces it";
    tkSound::SetBackend(std::move(previous));
    themes.SetSoundDirectory(folder);
}

TEST(posThemes, TextMarginShrinksOnlyTallRectangles) {
    EXPECT_EQ(TposTheme::CalcTextMargin({0, 0, 100, 8}, 2), (TRect{2, 2, 98, 6})) << "8 high: only the margin";
    EXPECT_EQ(TposTheme::CalcTextMargin({0, 0, 100, 40}, 2), (TRect{7, 7, 93, 33})) << "40 high: 5, then 2";
}

TEST(posThemes, AFlatButtonPressedHasBothEdgesLighterThanItsBorder) {
    tkForms::EnsureApplication();
    TUseTheme flat("Flat");
    TposTheme& theme = posThemes::Theme();
    const TColor border = 0x808080;
    for (bool down : {true, false}) {
        SCOPED_TRACE(down ? "down" : "up");
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            TposDrawStates states{pdsBorder};
            if (down) states.Include(pdsDown);
            theme.PaintButton(canvas, {}, shpNone, {0, 0, 40, 20}, clBlack, clSilver, border, 2, states);
        }
        const Integer grey = posUtils::GrayLevelColor(border);
        const Integer topLeft = posUtils::GrayLevelColor(tkGraphics::FromQColor(image.pixelColor(0, 10)));
        const Integer bottomRight = posUtils::GrayLevelColor(tkGraphics::FromQColor(image.pixelColor(39, 10)));
        if (down) {
            EXPECT_GT(topLeft, grey);
            EXPECT_GT(bottomRight, grey);
        } else {
            EXPECT_LT(topLeft, grey);
            EXPECT_LT(bottomRight, grey);
        }
        EXPECT_EQ(tkGraphics::FromQColor(image.pixelColor(20, 10)), clSilver) << "the face";
    }
}
