/*
 * Checks the picture functions of prmUtils, the octree quantizer and the JPEG optimiser on small
 * images drawn in code, so each expected pixel can be worked out by hand. Pictures are encoded and
 * loaded back first, which gives them a real format, and then go through text, files, streams or a
 * control before their pixels are compared. Lossless paths are compared exactly and JPEG paths
 * within a tolerance. The optimiser tests use a noisy image where the JPEG has to win and flat or
 * already squeezed input where it has to lose.
 */
#include "framework/objects/prmUtils.h"

#include "framework/objects/prmClassesEncoding.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <set>

namespace {

// The toolkit's application object is ensured before each test, because Qt needs one for fonts and
// controls. The call therefore has to stand being repeated.
class PrmUtilsImages : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    kvtest::TempDir FDir;
};

// Left half red, right half blue, 8 x 4.
QImage TwoColours() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) image.setPixelColor(x, y, Qt::blue);
    return image;
}

// Assign hands over pixels only. Encoding them and loading the bytes into a second picture gives
// one that reports the wanted format, as the Format() checks expect.
TPicture PictureOf(const QImage& Image, std::string_view Format) {
    TPicture source;
    source.Assign(Image);
    TPicture picture;
    picture.LoadFromBytes(source.SaveToBytes(Format));
    return picture;
}

void WriteBytes(const std::string& Name, const TBytes& Bytes) {
    std::ofstream(Name, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// The tolerance holds for each channel by itself, not for their sum, and alpha is not compared.
bool Near(QColor A, QColor B, int Tolerance) {
    return std::abs(A.red() - B.red()) <= Tolerance && std::abs(A.green() - B.green()) <= Tolerance &&
           std::abs(A.blue() - B.blue()) <= Tolerance;
}

std::unique_ptr<TBitmap> BitmapOf(const QImage& Image) {
    auto bitmap = std::make_unique<TBitmap>(0, 0, pf24bit);
    bitmap->Assign(Image);
    return bitmap;
}


// FF C2 is the marker that opens a progressive frame. Within the compressed data an FF byte is
// followed by 00 or a restart marker, so the pair does not turn up there by chance. Writing the
// bound as i + 1 keeps the loop from running on empty input, where size() - 1 would wrap.
bool IsProgressiveJpeg(const TBytes& Bytes) {
    for (size_t i = 0; i + 1 < Bytes.size(); ++i)
        if (Bytes[i] == 0xFF && Bytes[i + 1] == 0xC2) return true;
    return false;
}

} // namespace

TEST_F(PrmUtilsImages, ImageTextRoundTripsPngExactlyAndJpegClosely) {
    const TPicture png = PictureOf(TwoColours(), "PNG");
    const std::string pngText = prmUtils::ImageToText(&png, "png");
    ASSERT_EQ(pngText.rfind("png:", 0), 0u);
    std::string ext;
    const auto pngBack = prmUtils::TextToImage(pngText, ext);
    ASSERT_NE(pngBack, nullptr);
    EXPECT_EQ(ext, "png");
    EXPECT_EQ(pngBack->Format(), "PNG");
    // QImage also compares the pixel format, so the loaded picture is converted before the exact
    // comparison.
    EXPECT_EQ(pngBack->Image().convertToFormat(QImage::Format_RGB32), TwoColours());

    const TPicture jpeg = PictureOf(TwoColours(), "JPEG");
    const std::string jpegText = prmUtils::ImageToText(&jpeg, "jpg");
    const auto jpegBack = prmUtils::TextToImage(jpegText, ext);
    ASSERT_NE(jpegBack, nullptr);
    EXPECT_EQ(ext, "jpg");
    EXPECT_EQ(jpegBack->Format(), "JPEG");
    // The whole 8 x 4 picture fits in a single JPEG block, so the red and blue halves bleed into
    // each other. The samples are taken away from the edge at x = 4 and with a wide tolerance.
    EXPECT_TRUE(Near(jpegBack->Image().pixelColor(1, 1), Qt::red, 40));
    EXPECT_TRUE(Near(jpegBack->Image().pixelColor(6, 2), Qt::blue, 40));

    // Without a prefix the text is read as PNG; with none the result is empty.
    const std::string bare = prmUtils::ImageToText(&png, "");
    EXPECT_NE(prmUtils::TextToImage(bare), nullptr);
    EXPECT_EQ(prmUtils::ImageToText(nullptr, "png"), "");
    EXPECT_EQ(prmUtils::TextToImage(""), nullptr);
}

// The prefix is matched without regard to letter case and comes back in lower case, with "jpeg"
// staying "jpeg". ext is filled in even when the picture does not load, so a caller must test the
// pointer and not the extension.
TEST_F(PrmUtilsImages, TextToImageKnowsItsKindsByPrefix) {
    const TPicture png = PictureOf(TwoColours(), "PNG");
    const TPicture jpeg = PictureOf(TwoColours(), "JPEG");
    const std::string pngBody = prmUtils::ImageToText(&png, "");
    const std::string jpegBody = prmUtils::ImageToText(&jpeg, "");
    struct Case {
        std::string Text;
        std::string Ext;
        bool Loads;
    } cases[] = {
        {"JPG:" + jpegBody, "jpg", true},
        {"Png:" + pngBody, "png", true},
        {"jpeg:" + jpegBody, "jpeg", true},
        {"gif:" + pngBody, "gif", false},
        {"wmf:" + pngBody, "wmf", false},
        {"emf:" + pngBody, "emf", false},
        {"png:" + jpegBody, "png", false},  // the bytes of another kind do not load
        {"bmp:" + pngBody, "bmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 5));
        std::string ext;
        const auto picture = prmUtils::TextToImage(c.Text, ext);
        EXPECT_EQ(ext, c.Ext);
        EXPECT_EQ(picture != nullptr, c.Loads);
    }
}

// The prefix comes out in one spelling: both photo.JPEG and photo.jpg give "jpg:", whatever the
// case or length of the file's extension.
TEST_F(PrmUtilsImages, ImageToTextOfAFileWritesAnExtensionThatReadsBack) {
    struct Case {
        std::string Name;
        std::string Format;
        std::string Prefix;
    } cases[] = {{"photo.JPEG", "JPEG", "jpg:"}, {"photo.jpg", "JPEG", "jpg:"}, {"image.PNG", "PNG", "png:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPicture picture = PictureOf(TwoColours(), c.Format);
        WriteBytes(FDir.File(c.Name), picture.SaveToBytes());
        const std::string text = prmUtils::ImageToText(FDir.File(c.Name));
        EXPECT_EQ(text.rfind(c.Prefix, 0), 0u);
        const auto back = prmUtils::TextToImage(text);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Width(), 8);
    }
    // A missing file raises here, while prmImageBase64Text gives an empty string and prmLoadImage
    // a null pointer for one.
    EXPECT_THROW(prmUtils::ImageToText(FDir.File("missing.png")), Exception);
}

// The argument has to be the bare extension with its dot. "image.png" and "png" are both refused,
// so callers must cut the extension out first.
TEST_F(PrmUtilsImages, IsImageFileTakesAnExtensionOnly) {
    struct Case {
        const char* Ext;
        bool Image;
    } cases[] = {{".PNG", true},  {".bmp", true},      {".Jpeg", true}, {".jpg", true}, {".tiff", true},
                 {".gif", false}, {"image.png", false}, {"png", false},  {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ext);
        EXPECT_EQ(prmUtils::IsImageFile(c.Ext), c.Image);
    }
}

TEST_F(PrmUtilsImages, Base64FindsTheClassAndSwallowsBadText) {
    const TPicture jpeg = PictureOf(TwoColours(), "JPEG");
    const TPicture png = PictureOf(TwoColours(), "PNG");
    TBytesStream jpegStream(jpeg.SaveToBytes());
    // The stream is left in the middle on purpose: the signature has to be looked for at the
    // start, not at the current position.
    jpegStream.SetPosition(10);
    EXPECT_EQ(prmUtils::FindImageClass(jpegStream), "JPEG");
    TBytesStream pngStream(png.SaveToBytes());
    EXPECT_EQ(prmUtils::FindImageClass(pngStream), "PNG");
    TBytesStream other(TBytes{'G', 'I', 'F', '8', '9', 'a'});
    EXPECT_EQ(prmUtils::FindImageClass(other), "");

    const auto back = prmUtils::prmBase64Image(prmUtils::prmImageBase64Text(&png));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Image().pixelColor(6, 1), QColor(Qt::blue));
    // The Base64 itself is good here, but the bytes are no picture, and that gives null without an
    // exception.
    EXPECT_EQ(prmUtils::prmBase64Image(prmClasses::prmBase64EncodeText("not a picture")), nullptr);
    EXPECT_EQ(prmUtils::prmBase64Image(""), nullptr);
    EXPECT_EQ(prmUtils::prmImageBase64Text(FDir.File("none.png")), "");
    EXPECT_EQ(prmUtils::prmLoadImage(FDir.File("none.png")), nullptr);

    WriteBytes(FDir.File("a.png"), png.SaveToBytes());
    // The text holds the file's own bytes, without encoding the picture again.
    EXPECT_EQ(prmClasses::prmBase64Decode(prmUtils::prmImageBase64Text(FDir.File("a.png"))), png.SaveToBytes());
    EXPECT_NE(prmUtils::prmLoadImage(FDir.File("a.png")), nullptr);
}

TEST_F(PrmUtilsImages, ImageControlTakesAndGivesBase64) {
    TImage image;
    // The control is exactly as large as the picture, so the grabbed pixels match the picture's
    // one to one.
    image.SetBounds(0, 0, 8, 4);
    TImageHelper helper(image);
    EXPECT_EQ(helper.AsBase64(), "");
    const TPicture picture = PictureOf(TwoColours(), "PNG");
    helper.SetAsBase64(prmUtils::prmImageBase64Text(&picture));
    const QImage shown = image.Grab();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(6, 3), QColor(Qt::blue));
    const auto again = prmUtils::prmBase64Image(helper.AsBase64());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Image().convertToFormat(QImage::Format_RGB32), TwoColours());
    // "@" is not a Base64 character. Bad text clears the picture shown before and does not leave
    // the old one standing.
    helper.SetAsBase64("@@@");
    EXPECT_TRUE(image.Picture().Empty());
}

TEST_F(PrmUtilsImages, GreyUsesTheLumaWeights) {
    QImage image(2, 1, QImage::Format_RGB32);
    // 0.299 x 10 + 0.587 x 200 + 0.114 x 50 = 2.99 + 117.4 + 5.7 = 126.09, which is stored as 126.
    // The weights add up to 1, so white keeps its value.
    image.setPixelColor(0, 0, QColor(10, 200, 50));   // 126.09
    image.setPixelColor(1, 0, QColor(255, 255, 255)); // stays white
    auto bitmap = BitmapOf(image);
    TOptimizeImage::ConvertToGrayscale(*bitmap);
    EXPECT_EQ(bitmap->Image().pixelColor(0, 0), QColor(126, 126, 126));
    EXPECT_EQ(bitmap->Image().pixelColor(1, 0), QColor(255, 255, 255));
}

TEST_F(PrmUtilsImages, ChromaIsAveragedOverWholeBlocksOnly) {
    // An odd size leaves one whole 2 x 2 block, with row 2 and column 2 outside any block.
    QImage image(3, 3, QImage::Format_RGB32);
    const QColor colours[3][3] = {{QColor(140, 100, 100), QColor(100, 140, 100), QColor(10, 20, 200)},
                                  {QColor(100, 100, 140), QColor(130, 130, 100), QColor(200, 30, 90)},
                                  {QColor(30, 180, 60), QColor(90, 10, 140), QColor(5, 250, 250)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) image.setPixelColor(x, y, colours[y][x]);
    auto bitmap = BitmapOf(image);
    TOptimizeImage::ApplyChromaSubsampling(*bitmap);
    const QImage out = bitmap->Image();
    // Row 2 and column 2 keep their own chroma: the colour comes back.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // One level of tolerance allows for rounding on the way to luma and chroma and back.
        EXPECT_TRUE(Near(out.pixelColor(2, i), colours[i][2], 1));
        EXPECT_TRUE(Near(out.pixelColor(i, 2), colours[2][i], 1));
    }
    // The block of rows 0-1, columns 0-1 shares the mean chroma: each pixel is
    // its own luma with the block's Cb and Cr.
    const QColor block[2][2] = {{QColor(113, 113, 105), QColor(124, 124, 117)},
                                {QColor(105, 105, 98), QColor(127, 127, 120)}};
    // Worked for the first pixel (140, 100, 100): its luma is 111.96. Over the block, red minus
    // luma averages 0.855 and blue minus luma -6.645, so red becomes 112.8 and blue 105.3, stored
    // as 113 and 105. Green follows from the same two means and also comes to 113.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            SCOPED_TRACE(x + 2 * y);
            EXPECT_EQ(out.pixelColor(x, y), block[y][x]);
        }
}

TEST_F(PrmUtilsImages, QuantizerKeepsAtMostItsMaximumOfLeaves) {
    TOctreeQuantizer quantizer(256);
    for (int i = 0; i < 300; ++i) {
        quantizer.AddColor(Byte(i * 7), Byte(i * 13), Byte(i));
        // The limit has to hold after each added colour, not just once Quantize has run.
        ASSERT_LE(quantizer.LeafCount(), 256);
    }
    quantizer.Quantize();
    quantizer.BuildPalette();
    EXPECT_LE(quantizer.PaletteCount, 256);
    EXPECT_GT(quantizer.PaletteCount, 100);
    // A colour the tree never saw below a reduced leaf maps to that leaf's average;
    // one whose path is missing maps to itself.
    TOctreeQuantizer small(2);
    small.AddColor(0, 0, 0);
    small.AddColor(0, 0, 2);
    EXPECT_EQ(small.GetQuantizedColor(0, 0, 2).Color(), tkGraphics::RGB(0, 0, 2));
    // The third colour is one too many for two leaves, so the two dark ones are merged. Their blue
    // values 0 and 2 average to 1, which is why (0, 0, 0) now maps to (0, 0, 1) while white keeps
    // a leaf of its own.
    small.AddColor(255, 255, 255);
    EXPECT_EQ(small.LeafCount(), 2);
    EXPECT_EQ(small.GetQuantizedColor(0, 0, 0).Color(), tkGraphics::RGB(0, 0, 1));
    EXPECT_EQ(small.GetQuantizedColor(255, 255, 255).Color(), tkGraphics::RGB(255, 255, 255));
}

TEST_F(PrmUtilsImages, ColourReductionLeavesAtMostMaxColours) {
    QImage gradient(60, 20, QImage::Format_RGB32);
    // The largest values are 59 x 4 = 236 and 19 x 12 = 228, so red and green stay within a byte,
    // and blue is wrapped by the modulo.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) gradient.setPixelColor(x, y, QColor(x * 4, y * 12, (x * y) % 256));
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither);
        auto bitmap = BitmapOf(gradient);
        TOptimizeImage::QuantizeWithDithering(*bitmap, 8, dither);
        std::set<QRgb> colours;
        const QImage out = bitmap->Image();
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) colours.insert(out.pixel(x, y));
        // Dithering spreads the error over neighbouring pixels but must still pick from the
        // palette, so the limit of 8 is the same with and without it. The lower bound rules out a
        // picture flattened to one colour.
        EXPECT_LE(colours.size(), 8u);
        EXPECT_GE(colours.size(), 2u);
    }
    // The reduction changes the bitmap in place, so each run needs its own fresh copy of the
    // gradient.
    auto plain = BitmapOf(gradient), dithered = BitmapOf(gradient);
    TOptimizeImage::QuantizeWithDithering(*plain, 8, false);
    TOptimizeImage::QuantizeWithDithering(*dithered, 8, true);
    EXPECT_NE(plain->Image(), dithered->Image());
}

// A photograph's worth of detail: the left half transparent, the right half
// red with a fixed grain of up to 12 levels per channel, 160 x 80.
QImage GrainyPhoto() {
    QImage image(160, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // A fixed seed gives the same grain in every run. The unsigned product wraps by definition,
    // and the value is taken from the upper bits because the low bits of such a generator repeat
    // quickly. The modulo yields 0 to 12.
    uint32_t seed = 12345;
    auto grain = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % 13);
    };
    for (int y = 0; y < 80; ++y)
        for (int x = 80; x < 160; ++x) image.setPixelColor(x, y, QColor(255 - grain(), grain(), grain()));
    return image;
}

TBytes FileBytes(const std::string& Name) {
    TMemoryStream bytes;
    bytes.LoadFromFile(Name);
    // The bytes are copied out because the stream's memory goes away with the stream at return.
    const auto* p = static_cast<const uint8_t*>(bytes.Memory());
    return TBytes(p, p + bytes.Size());
}

TEST_F(PrmUtilsImages, OptimizeWritesAProgressiveJpegOnWhite) {
    TPicture png;
    png.Assign(GrainyPhoto());
    WriteBytes(FDir.File("in.png"), png.SaveToBytes());

    TOptimizeImage options;
    EXPECT_EQ(options.Scale, 1.0);
    options.Quality = 90;
    const TOptimizeResult result = options.OptimizeImage(FDir.File("in.png"), FDir.File("out.jpg"));
    EXPECT_FALSE(result.Kept);
    EXPECT_EQ(result.InputSize, Int64(png.SaveToBytes().size()));
    // Grain packs badly without loss, so the PNG stays large and the JPEG comes out smaller. On
    // flat artwork the comparison would go the other way.
    EXPECT_LT(result.JpegSize, result.InputSize);
    EXPECT_EQ(Int64(FileBytes(FDir.File("out.jpg")).size()), result.JpegSize);
    TPicture out;
    out.LoadFromFile(FDir.File("out.jpg"));
    EXPECT_EQ(out.Format(), "JPEG");
    EXPECT_EQ(out.Width(), 160);
    // This point lies in the transparent half. JPEG has no alpha, so the picture is laid on white
    // first.
    EXPECT_TRUE(Near(out.Image().pixelColor(5, 10), Qt::white, 8));
    EXPECT_TRUE(Near(out.Image().pixelColor(120, 40), Qt::red, 30));
    EXPECT_TRUE(IsProgressiveJpeg(FileBytes(FDir.File("out.jpg"))));

    options.Scale = 0.5;
    options.Grayscale = true;
    TBytesStream in(png.SaveToBytes()), half;
    EXPECT_FALSE(options.OptimizeImage(in, half).Kept);
    TPicture small;
    small.LoadFromBytes(half.Bytes());
    EXPECT_EQ(small.Width(), 80);
    EXPECT_EQ(small.Height(), 40);
    // At half scale the red part starts at x = 40, so this pixel was coloured in the source.
    // Nearly equal red and blue show that the colour is gone, with 2 levels left for JPEG
    // rounding.
    const QColor grey = small.Image().pixelColor(60, 20);
    EXPECT_LE(std::abs(grey.red() - grey.blue()), 2);

    EXPECT_THROW((void)options.OptimizeImage(FDir.File("missing.png"), FDir.File("x.jpg")), Exception);
}

// A picture its JPEG would grow (a small flat PNG, an already tight JPEG) is
// written as it came, and both sizes reach the caller.
TEST_F(PrmUtilsImages, OptimizeKeepsAnInputTheJpegWouldNotShrink) {
    TPicture flat = PictureOf(TwoColours(), "PNG");
    TPicture tight;
    tight.Assign(GrainyPhoto());
    TOptimizeImage squeeze;
    squeeze.Quality = 30;
    // Encoding at quality 30 drops most of the fine detail. Encoding the result again at 95, as
    // the second case does, costs more bytes than it saves.
    const TBytes tightJpeg = squeeze.EncodeJpeg(tight.SaveToBytes());
    const struct {
        const char* name;
        TBytes input;
        Integer quality;
    } cases[] = {{"flat png", flat.SaveToBytes(), 90}, {"jpeg of quality 30", tightJpeg, 95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOptimizeImage options;
        options.Quality = c.quality;
        TBytesStream in(c.input), out;
        const TOptimizeResult result = options.OptimizeImage(in, out);
        EXPECT_TRUE(result.Kept);
        EXPECT_EQ(result.InputSize, Int64(c.input.size()));
        // JpegSize gives the size of the attempt that was dropped, not of what was written.
        EXPECT_GE(result.JpegSize, result.InputSize);
        // The input is passed on byte for byte, so for the flat picture the output is still a PNG.
        // Callers should look at Kept before they treat the result as a JPEG.
        EXPECT_EQ(out.Bytes(), c.input);
    }
}

TEST_F(PrmUtilsImages, IdentifySeesTheOptimisedJpegInterlaced) {
    if (!kvtest::HaveTool("identify")) GTEST_SKIP() << "identify (imagemagick) is not installed";
    TPicture picture;
    picture.Assign(GrainyPhoto());
    WriteBytes(FDir.File("in.png"), picture.SaveToBytes());
    TOptimizeImage options;
    options.Quality = 75;
    // Colour reduction, dithering and chroma averaging are all switched on together here, to show
    // that the combined path still gives a valid progressive file.
    options.MaxColors = 16;
    options.UseDithering = true;
    options.ChromaSubsample = true;
    EXPECT_FALSE(options.OptimizeImage(FDir.File("in.png"), FDir.File("out.jpg")).Kept);
    const std::string verbose = kvtest::RunTool({"identify", "-verbose", FDir.File("out.jpg")});
    // ImageMagick reports a progressive JPEG as "Interlace: JPEG". It estimates the quality from
    // the file's quantisation tables, so this also checks that the option reached the encoder.
    EXPECT_NE(verbose.find("Interlace: JPEG"), std::string::npos) << verbose.substr(0, 400);
    EXPECT_NE(verbose.find("Quality: 75"), std::string::npos);
}

TEST_F(PrmUtilsImages, LoadingImageIsWhiteTransparentWithRedText) {
    const auto picture = prmUtils::CreateLoadingImage(200, 40);
    ASSERT_NE(picture, nullptr);
    const QImage image = picture->Image();
    EXPECT_EQ(image.size(), QSize(200, 40));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(199, 39).alpha(), 0);
    // left and right start at the opposite ends, so the first red pixel sets both. With no red
    // pixel at all they would average (200 + 0) / 2 = 100, so the centre check means something
    // only together with the count before it.
    int red = 0, left = 200, right = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only solid, strong red counts. The soft edges of the letters are partly transparent
            // and are left out.
            if (c.alpha() == 255 && c.red() > 180 && c.green() < 80 && c.blue() < 80) {
                ++red;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GT(red, 20);
    EXPECT_NEAR((left + right) / 2.0, 100, 6);  // centred
    const TBytes png = picture->SaveToBytes("PNG");
    ASSERT_GT(png.size(), 25u);
    // A PNG starts with 8 bytes of signature, then 8 of chunk length and type, then 4 each for
    // width and height, which puts the bit depth at offset 24. The 16 means 16 bits per channel.
    EXPECT_EQ(png[24], 16);  // bit depth in the header
}
