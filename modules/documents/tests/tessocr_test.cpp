// Text recognition of a scan that Qt renders in the Noto faces: the lines
// Leptonica finds on 32-, 8- and 1-bit copies, Tesseract's Arabic and English
// against the tesseract program, the engines' registry and the picture
// utilities.
#include "modules/documents/tessocr.h"

#include "modules/documents/LibLeptUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <QFont>
#include <QImage>
#include <QBuffer>
#include <QPainter>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Draws two known phrases into one picture with Qt and saves it as a colour and a grey PNG, so
// that line finding and recognition can be checked against text whose wording and place are known.
// The same constants serve as ink in InvoiceScan and as the searched text in the recognition test,
// so a change here alters both sides together.
constexpr const char* sScanArabic = "فاتورة ضريبية مبسطة";
constexpr const char* sScanEnglish = "Invoice 1234 Riyadh";

// A white 1400 x 400 scan with an Arabic line over an English one, black.
QImage InvoiceScan() {
    QImage scan(1400, 400, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the white background has to be painted before
    // any text.
    scan.fill(Qt::white);
    QPainter painter(&scan);
    painter.setPen(Qt::black);
    QFont arabic("Noto Sans Arabic");
    // A size in pixels keeps the glyphs equally high whatever the screen's resolution.
    arabic.setPixelSize(64);
    painter.setFont(arabic);
    painter.setLayoutDirection(Qt::RightToLeft);
    // This rectangle covers rows 40 to 169 and the English one below rows 220 to 349. Row 200
    // therefore lies in the gap, which the line test relies on to tell the two apart.
    painter.drawText(QRect(60, 40, 1280, 130), Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(sScanArabic));
    QFont latin("Noto Sans");
    latin.setPixelSize(64);
    painter.setFont(latin);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QRect(60, 220, 1280, 130), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(sScanEnglish));
    return scan;
}

class TTessOCRTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before it can draw text with fonts, so this comes before
        // InvoiceScan.
        tkForms::EnsureApplication();
        Colour = Dir.File("scan.png");
        Grey = Dir.File("scan-grey.png");
        const QImage scan = InvoiceScan();
        // A fatal failure in SetUp keeps the test body from running on a file that was not
        // written.
        ASSERT_TRUE(scan.save(QString::fromStdString(Colour)));
        ASSERT_TRUE(scan.convertToFormat(QImage::Format_Grayscale8).save(QString::fromStdString(Grey)));
    }
    kvtest::TempDir Dir;
    std::string Colour, Grey;
};

TEST_F(TTessOCRTest, TheLinesOfTheScanAreFoundOnEveryDepth) {
    TPixImage colour(Colour);
    TPixImage grey(Grey);
    ASSERT_NE(colour.GetPix(), nullptr);
    EXPECT_EQ(pixGetDepth(colour.GetPix()), 32);
    EXPECT_EQ(pixGetDepth(grey.GetPix()), 8);
    // Pixels darker than 128 become 1 and the others 0, so the black text is the foreground of the
    // 1-bit copy.
    const LibLeptUtils::TPixPtr binary(pixConvertTo1(grey.GetPix(), 128));
    TPixImage bilevel(LibLeptUtils::ClonePix(binary.get()));
    for (TPixImage* image : {&colour, &grey, &bilevel}) {
        SCOPED_TRACE(pixGetDepth(image->GetPix()));
        // Right and bottom equal the width and height here, one past the last pixel.
        EXPECT_EQ(image->ImageRect(), (TRect{0, 0, 1400, 400}));
        ASSERT_NE(image->Mask(), nullptr);
        EXPECT_EQ(pixGetDepth(image->Mask()), 1);
        // Fatal on a wrong count, because elements 0 and 1 are read without a further check below.
        ASSERT_EQ(image->Count(), 2);
        for (const TLineData& line : image->Lines()) {
            EXPECT_TRUE(line.Hit);
            EXPECT_EQ(line.Box.Left, 0);
            EXPECT_EQ(line.Box.Right, 1400) << "the full width";
            EXPECT_GT(line.Box.Bottom - line.Box.Top, 20);
        }
        EXPECT_LT(image->Lines()[0].Box.Bottom, 200) << "the Arabic line on top";
        EXPECT_GT(image->Lines()[1].Box.Top, 200);
    }
    // The band's reference read as a grey of 150 in each component finds nothing.
    const LibLeptUtils::TPixPtr grey150(pixGenerateMaskByBand32(colour.GetPix(), 0x96969600, 150, 150, 0, 0));
    // Each component of the reference is 0x96, or 150, and the band reaches 150 either way: 0 to
    // 300. That covers every value from 0 to 255, so black text and white paper both fall in the
    // mask and nothing sets the lines apart.
    TPixImage none(LibLeptUtils::ClonePix(grey150.get()));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(TTessOCRTest, ArabicAndEnglishReadAsTheTesseractProgramReadsThem) {
    TOCRManager manager;
    TTessOCR* arabic = manager.GetOCR("ara");
    TTessOCR* english = manager.GetOCR("eng");
    ASSERT_NE(arabic, nullptr) << "tesseract-ocr-ara";
    ASSERT_NE(english, nullptr) << "tesseract-ocr-eng";
    TPixImage scan(Colour);
    const struct {
        TTessOCR* Engine;
        const char* Lang;
        const char* Expected;
    } cases[] = {{arabic, "ara", sScanArabic}, {english, "eng", sScanEnglish}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lang);
        // The command-line program reads the same file first. If it misses the phrase too, the
        // language data or the fonts are the likelier cause, not the engine under test.
        const std::string peer = kvtest::RunTool({"tesseract", Colour, "-", "-l", c.Lang});
        EXPECT_NE(peer.find(c.Expected), std::string::npos) << peer;
        for (const bool full : {true, false}) {
            SCOPED_TRACE(full ? "whole picture" : "line by line");
            const std::string text = c.Engine->Recognize(scan, full);
            // A substring is looked for, not equality, since the picture also holds a line in the
            // other language and the engine may return something for it.
            EXPECT_NE(text.find(c.Expected), std::string::npos) << text;
        }
    }
    TPixImage grey(Grey);
    EXPECT_NE(english->Recognize(grey, false).find(sScanEnglish), std::string::npos);
    EXPECT_NE(scan.Recognize().find(sScanArabic), std::string::npos) << "a picture reads in Arabic by itself";
}

TEST_F(TTessOCRTest, EnginesAreMadeOncePerLanguageAndNotWithoutData) {
    TOCRManager manager;
    TTessOCR* english = manager.GetOCR("eng");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(manager.GetOCR("ENG"), english) << "case ignored";
    // Still one engine after two requests, so the upper-case spelling added no second entry.
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(english->DataPath(), tessocr::DataPath());
    // A data folder holding English only.
    fs::create_directories(Dir.Path() / "tessdata");
    // A link makes the English data available in the folder without copying the file.
    fs::create_symlink(fs::path(tessocr::DataPath()) / "eng.traineddata", Dir.Path() / "tessdata" / "eng.traineddata");
    tessocr::SetDataPath((Dir.Path() / "tessdata").string());
    // A second manager is needed, as the first already holds an English engine made with the
    // earlier data path.
    TOCRManager limited;
    EXPECT_EQ(limited.GetOCR("ara"), nullptr);
    EXPECT_EQ(limited.GetOCR("../eng"), nullptr);
    EXPECT_NE(limited.GetOCR("eng"), nullptr);
    // The path is shared by the whole process, so it must not keep pointing into this test's
    // folder.
    tessocr::SetDataPath({});
    // A missing file raises nothing: the picture is empty, has no lines and reads as an empty
    // text.
    TPixImage unreadable(Dir.File("missing.png"));
    EXPECT_EQ(unreadable.GetPix(), nullptr);
    EXPECT_EQ(unreadable.Count(), 0);
    EXPECT_EQ(english->Recognize(unreadable, true), "");
}

TEST(tessocr, LanguagesTranslateBetweenTokensAndNames) {
    const struct {
        const char* Token;
        const char* Name;
    } cases[] = {{"chi_tra", "Chinese (Traditional)"},
                 {"srp", "Serbian (Latin)"},
                 {"eng", "English"},
                 {"cat", "Catalan"},
                 {"ara", ""},
                 {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Token);
        EXPECT_EQ(tessocr::GetLanguageFromToken(c.Token), c.Name);
        // An empty name stands for a token without a translation, such as "ara", so there is no
        // way back to check.
        if (*c.Name != '\0') {
            EXPECT_EQ(tessocr::GetLanguageToken(c.Name), c.Token);
        }
    }
    EXPECT_EQ(tessocr::GetLanguageToken("english"), "") << "exact names only";
}

TEST(LibLeptUtils, PartsBoxesAndScaledBitmaps) {
    tkForms::EnsureApplication();
    const LibLeptUtils::TPixPtr pix(pixCreate(200, 100, 32));
    ASSERT_NE(pix, nullptr);
    // The edges count as part of the rectangle: 59 - 10 + 1 = 50 wide and 39 - 20 + 1 = 20 high.
    // In the second case right 10 lies before left 50. In the third, 200 - 150 = 50 columns and
    // 100 - 80 = 20 rows remain.
    const struct {
        const char* Why;
        TRect Rect;
        int Width, Height;
    } cases[] = {{"inside, right and bottom edges included", {10, 20, 59, 39}, 50, 20},
                 {"not valid: the picture itself", {50, 50, 10, 10}, 200, 100},
                 {"past the picture: clipped", {150, 80, 400, 400}, 50, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        const LibLeptUtils::TPixPtr part = LibLeptUtils::CropPix(pix.get(), c.Rect);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(pixGetWidth(part.get()), c.Width);
        EXPECT_EQ(pixGetHeight(part.get()), c.Height);
    }
    // A Leptonica box holds a corner and a size, so right is 3 + 10 = 13 and bottom 4 + 20 = 24.
    // These edges are exclusive, unlike those CropPix takes.
    const LibLeptUtils::TBoxPtr box(boxCreate(3, 4, 10, 20));
    EXPECT_EQ(LibLeptUtils::BoxToRect(box.get()), (TRect{3, 4, 13, 24}));
    EXPECT_EQ(LibLeptUtils::BoxToRect(nullptr), TRect{});
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)LibLeptUtils::ScaleToBitmap(pix.get(), nullptr, 1.0f); }),
              "bitmap is nil in ScaleToBitmap");
    TBitmap bitmap;
    ASSERT_TRUE(LibLeptUtils::ScaleToBitmap(pix.get(), &bitmap, 0.5f));
    EXPECT_EQ(bitmap.Width(), 100);
    EXPECT_EQ(bitmap.Height(), 50);
    TMemoryStream png;
    const QImage scan = InvoiceScan();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        scan.save(&buffer, "PNG");
    }
    // The test does not rewind the stream after writing, so StreamToPix has to cope with the
    // position it is left at.
    png.WriteBuffer(bytes.constData(), bytes.size());
    const LibLeptUtils::TPixPtr read = LibLeptUtils::StreamToPix(png);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(pixGetWidth(read.get()), 1400);
    TMemoryStream empty;
    // An empty stream gives null, not an exception.
    EXPECT_EQ(LibLeptUtils::StreamToPix(empty), nullptr);
}

} // namespace
