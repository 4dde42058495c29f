#pragma once

// What a picture test asserts of the form it pictured, beside saving the
// picture: the grab is not blank, the form reads in the direction asked for,
// and its title bar shows the caption expected, read back from the window as
// the user sees it (a message key or an empty title there fails).

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <string>
#include <unordered_set>

namespace vqetest {

// The number of colours in the picture, counted up to vEnough: a form that
// drew nothing is one flat colour, one that drew a frame and text has many.
inline size_t PictureColours(const QImage& vImage, size_t vEnough = 16) {
    std::unordered_set<QRgb> colours;
    for (int y = 0; y < vImage.height(); ++y)
        for (int x = 0; x < vImage.width(); ++x)
            if (colours.insert(vImage.pixel(x, y)).second && colours.size() >= vEnough) return colours.size();
    return colours.size();
}

// Asserts what vImage, a grab of vForm, shows: not blank, vForm and its window
// laid out in vDirection, and vCaption in its title bar.
inline void ExpectPictured(TCustomForm& vForm, const QImage& vImage, TBiDiMode vDirection,
                           const std::string& vCaption) {
    const std::string side = vDirection == bdRightToLeft ? "right to left" : "left to right";
    SCOPED_TRACE(vForm.ClassName() + " " + side);
    ASSERT_FALSE(vImage.isNull());
    EXPECT_GT(vImage.width(), 1);
    EXPECT_GT(vImage.height(), 1);
    EXPECT_GE(PictureColours(vImage), 3u) << "the picture is blank";
    EXPECT_EQ(vForm.BiDiMode(), vDirection) << "the form reads " << side;
    EXPECT_EQ(vForm.Widget()->layoutDirection(), vDirection == bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight)
        << "its window is laid out " << side;
    EXPECT_EQ(vForm.Widget()->windowTitle().toStdString(), vCaption) << "the caption its title bar shows";
}

// SaveShownPicture, with the picture asserted as ExpectPictured does.
inline void SaveShownPicture(TCustomForm& vForm, const kvtest::TempDir& vDir, const std::string& vName,
                             TBiDiMode vDirection, const std::string& vCaption) {
    vForm.Show();
    prmdbformtest::Drain();
    const QImage image = vForm.Widget()->grab().toImage();
    ExpectPictured(vForm, image, vDirection, vCaption);
    SavePicture(image, vDir, vName);
    vForm.Hide();
}

} // namespace vqetest
