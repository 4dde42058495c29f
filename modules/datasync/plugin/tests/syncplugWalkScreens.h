#pragma once

// What the data-sync plug-in's client walks share: the two languages a walk
// runs in, the pictures of the screens it passes (under $KV_PNG_DIR, with the
// direction they read in and any key they show), and the side links it clicks.

#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace spwtest {

struct TLanguageCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

inline void PrintTo(const TLanguageCase& vCase, std::ostream* vOut) {
    *vOut << vCase.Suffix;
}

// Arabic right to left and English left to right, named by their suffix.
inline auto Languages() {
    return ::testing::Values(TLanguageCase{"", true, "rtl"}, TLanguageCase{"English", false, "ltr"});
}
inline std::string LanguageName(const ::testing::TestParamInfo<TLanguageCase>& vInfo) {
    return vInfo.param.Suffix;
}

struct TScreen {
    std::string Name, Picture;
    std::vector<std::string> Keys;
    bool RightToLeft = false;
};

// The screen as the walk passed it, pictured as <vPrefix>-<vName>-<suffix>.png.
inline TScreen Shot(TCustomForm& vForm, const std::string& vPrefix, const std::string& vName,
                    const TLanguageCase& vCase) {
    TScreen screen;
    screen.Name = vName;
    screen.RightToLeft = vForm.UseRightToLeftAlignment();
    screen.Keys = stpwtest::KeysShown(vForm);
    screen.Picture = stpwtest::Picture(vForm, vPrefix + "-" + vName + "-" + vCase.Suffix);
    return screen;
}

// Every screen read in the case's direction, showing no key, pictured.
inline void ExpectScreensShown(const std::vector<TScreen>& vScreens, const TLanguageCase& vCase) {
    for (const TScreen& screen : vScreens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, vCase.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
}

// The side link of that caption (in the language shown), or nullptr.
inline TToolLink* Link(TprmLinkOwner& vForm, const std::string& vCaption) {
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == prmLangs::_(vCaption))
            return link;
    return nullptr;
}

} // namespace spwtest
