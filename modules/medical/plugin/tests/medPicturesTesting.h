#pragma once

// The medical screens' pictures in both reading directions: a test's forms
// shown in Arabic (right to left) and then in English (left to right), each
// language in its own user folders with the language store loaded, each
// form checked for the language's direction and for message keys shown, and
// its picture kept as "medicals-<name>-rtl.png" or "-ltr.png".

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace medtest {

// What a picture test hands each form to, in one language.
class TPictureLook {
public:
    TPictureLook(const kvtest::TempDir& vPictures, bool vArabic) : FPictures(vPictures), FArabic(vArabic) {}

    bool Arabic() const { return FArabic; }
    // vImage kept as the picture vName of this language.
    void Save(const QImage& vImage, const std::string& vName) const {
        vqetest::SavePicture(vImage, FPictures, "medicals-" + vName + (FArabic ? "-rtl.png" : "-ltr.png"));
    }
    // vForm reads in the language's direction and shows no message key; its picture kept.
    void operator()(TCustomForm& vForm, const std::string& vName) const {
        EXPECT_EQ(vForm.UseRightToLeftAlignment(), FArabic) << vName;
        std::vector<std::string> keys;
        for (const std::string& text : vqmtest::ShownTexts(vForm))
            if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
        EXPECT_EQ(keys, std::vector<std::string>{}) << vName;
        Save(vForm.Widget()->grab().toImage(), vName);
    }

private:
    const kvtest::TempDir& FPictures;
    bool FArabic;
};

// vShow run in Arabic, then in English.
inline void InBothDirections(const std::function<void(const TPictureLook&)>& vShow) {
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const kvtest::ScopedUserFolders user;
        const kvtest::TempDir store;
        const vqetest::TStartLanguage start(language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(store));
        vShow(TPictureLook(pictures, std::string(language) == "Arabic"));
        prmLangs::FinalizeLanguages();
    }
}

} // namespace medtest
