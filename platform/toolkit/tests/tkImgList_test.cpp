/*
 * Checks picture round trips through bytes and files, and image list drawing on a canvas, with
 * pixel values as the evidence. The picture tests load encoded data into a TPicture and read back
 * its format name, size and pixels. The drawing test puts one list entry on a white image twice,
 * enabled and greyed, and inspects the result.
 */
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkImgList.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace tkGraphics;

namespace {

// Pixel (0, 0) is opaque, (1, 1) half transparent and (2, 2) fully transparent, so one image
// covers three alpha cases.
QImage Sample() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40, 255));
    image.setPixel(1, 1, qRgba(0, 0, 255, 128));
    image.setPixel(2, 2, qRgba(0, 0, 0, 0));
    return image;
}

} // namespace

TEST(tkImgList, PngThroughPictureKeepsPixelsAndAlpha) {
    tkForms::EnsureApplication();
    TPicture picture;
    picture.Assign(Sample());
    TPicture loaded;
    loaded.LoadFromBytes(picture.SaveToBytes("PNG"));
    EXPECT_EQ(loaded.Format(), "PNG");
    ASSERT_EQ(loaded.Width(), 4);
    const QImage image = loaded.Image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgba(200, 30, 40, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgba(0, 0, 255, 128));
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
}

TEST(tkImgList, JpegLoadsFromAFile) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    QImage source(16, 8, QImage::Format_RGB32);
    source.fill(QColor(0, 128, 255));
    const std::string path = dir.File("p.jpg");
    ASSERT_TRUE(source.save(QString::fromStdString(path), "JPG"));
    TPicture picture;
    picture.LoadFromFile(path);
    EXPECT_EQ(picture.Format(), "JPEG");
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Height(), 8);
    // JPEG is lossy, so the blue of 255 may come back up to 8 lower.
    EXPECT_NEAR(qBlue(picture.Image().pixel(4, 4)), 255, 8);
}

TEST(tkImgList, BadPictureRaisesWithTheReason) {
    tkForms::EnsureApplication();
    TPicture picture;
    EXPECT_THROW(picture.LoadFromBytes(TBytes{1, 2, 3}), Exception);
    EXPECT_TRUE(picture.Empty());
}

TEST(tkImgList, DrawsAnIndexEnabledAndGreyed) {
    tkForms::EnsureApplication();
    TImageList list(4, 4);
    EXPECT_EQ(list.Add(Sample()), 0);
    QImage image(10, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the canvas before the image's pixels are read.
        TCanvas canvas(&image);
        list.Draw(canvas, 0, 0, 0, true);
        list.Draw(canvas, 5, 0, 0, false);
        list.Draw(canvas, 5, 0, 7, true); // no such index: nothing
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(200, 30, 40));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255)); // transparent pixel
    const QRgb grey = image.pixel(5, 0);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
    // The greyed copy starts at x = 5, so its transparent pixel (2, 2) lands on (7, 2).
    EXPECT_EQ(image.pixel(7, 2), qRgb(255, 255, 255));
    // Half-transparent pixel blends with the white below.
    EXPECT_GT(qRed(image.pixel(1, 1)), 100);
}
