#pragma once

// What a picture test asserts of a window it grabbed, beside saving the
// picture: the grab is not blank, and the caption its title bar shows, read
// back from the window as the user sees it, is text (not empty, without the
// untranslated-text mark, not a bare message key), and any other text a
// control shows, read back the same way. The screens' tests add the
// form's direction and its expected caption (core/screens/tests/vqePictureChecks.h).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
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

// A text shown to the user, read back from a widget (vWhat names it): not
// empty, without the untranslated-text mark, and not a message key.
inline void ExpectShownText(const QString& vText, const std::string& vWhat) {
    const std::string text = vText.toStdString();
    SCOPED_TRACE(vWhat + " \"" + text + "\"");
    EXPECT_FALSE(text.empty()) << vWhat << " shows a text";
    EXPECT_EQ(text.find("{$"), std::string::npos) << "without the untranslated-text mark";
    EXPECT_FALSE(IsMessageKey(vText)) << "a text, not its message key";
}

// The caption vWindow's title bar shows: not empty, without the
// untranslated-text mark, and not a message key.
inline void ExpectShownCaption(const QWidget& vWindow) {
    ExpectShownText(vWindow.windowTitle(), vWindow.objectName().toStdString() + "'s title bar");
}

// The text the edit of vWidget shows (vWidget itself or the first line edit
// inside it), read back from the edit; empty when there is none.
inline QString ShownEditText(const QWidget& vWidget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(&vWidget)) return edit->text();
    if (const auto* edit = vWidget.findChild<QLineEdit*>()) return edit->text();
    return {};
}

// The text a button or label shows, read back from vWidget; else its edit's.
inline QString ShownText(const QWidget& vWidget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&vWidget)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(&vWidget)) return label->text();
    return ShownEditText(vWidget);
}

// vWidget is laid out in the direction asked for.
inline void ExpectLaidOut(const QWidget& vWidget, bool vRightToLeft) {
    EXPECT_EQ(vWidget.layoutDirection(), vRightToLeft ? Qt::RightToLeft : Qt::LeftToRight)
        << vWidget.objectName().toStdString() << " is laid out " << (vRightToLeft ? "right to left" : "left to right");
}

} // namespace kvtest
