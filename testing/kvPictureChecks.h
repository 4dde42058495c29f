#pragma once

// What a picture test asserts of a window it grabbed, beside saving the
// picture: the grab is not blank, and the caption its title bar shows, read
// back from the window as the user sees it, is text (not empty, without the
// untranslated-text mark, not a bare message key). The screens' tests add the
// form's direction and its expected caption (core/screens/tests/vqePictureChecks.h).

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <string>
#include <unordered_set>

namespace kvtest {

// The number of colours in the picture, counted up to vEnough: a window that
// drew nothing is one flat colour, one that drew a frame and text has many.
inline size_t PictureColours(const QImage& vImage, size_t vEnough = 16) {
    std::unordered_set<QRgb> colours;
    for (int y = 0; y < vImage.height(); ++y)
        for (int x = 0; x < vImage.width(); ++x)
            if (colours.insert(vImage.pixel(x, y)).second && colours.size() >= vEnough) return colours.size();
    return colours.size();
}

// A blank picture (a flat colour, or a frame with nothing in it) fails.
inline void ExpectNotBlank(const QImage& vImage, const std::string& vName = {}) {
    ASSERT_FALSE(vImage.isNull()) << vName;
    EXPECT_GE(PictureColours(vImage), 3u) << vName << ": the picture is blank";
}

// A bare message key ("capAccounts", "msgNoRights") that the language store
// did not turn into text.
inline bool IsMessageKey(const QString& vText) {
    static const QRegularExpression key(QStringLiteral("^[a-z]+[A-Z][A-Za-z0-9_]*$"));
    return key.match(vText).hasMatch();
}

// The caption vWindow's title bar shows: not empty, without the
// untranslated-text mark, and not a message key.
inline void ExpectShownCaption(const QWidget& vWindow) {
    const QString shown = vWindow.windowTitle();
    const std::string title = shown.toStdString();
    SCOPED_TRACE(vWindow.objectName().toStdString() + " \"" + title + "\"");
    EXPECT_FALSE(title.empty()) << "the title bar shows a caption";
    EXPECT_EQ(title.find("{$"), std::string::npos) << "without the untranslated-text mark";
    EXPECT_FALSE(IsMessageKey(shown)) << "a caption, not its message key";
}

} // namespace kvtest
