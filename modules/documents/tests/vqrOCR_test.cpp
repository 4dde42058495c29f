// The OCR dialog: a scan read in the language picked, the private copy gone
// afterwards, a language without data that reads nothing, and the dialog's
// picture as the client shows it in Arabic and English.
#include "modules/documents/vqrOCR.h"

#include "modules/documents/vqrUtils.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "platform/rtl/rtlStreams.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A white 1400 x 400 scan of one English line, as a PNG file's bytes.
std::string OCRDialogScan() {
    // The line is drawn at run time, so the test needs no image file, and the expected text stands
    // next to the check that looks for it.
    QImage scan(1400, 400, QImage::Format_RGB32);
    scan.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved: the drawing must be finished
        // when scan.save reads the pixels.
        QPainter painter(&scan);
        painter.setPen(Qt::black);
        QFont latin("Noto Sans");
        // A size in pixels does not change with the screen's resolution, so the letters are
        // equally large wherever the test runs.
        latin.setPixelSize(64);
        painter.setFont(latin);
        painter.drawText(QRect(60, 130, 1280, 130), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Invoice 1234 Riyadh"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "PNG");
    // Copies by length, so the zero bytes within a PNG are kept.
    return bytes.toStdString();
}

class vqrOCRDialog : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        // FreeForm takes the form off the list, so index 0 is the next one each time and the loop
        // ends when the count reaches 0.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
    // ocrExtractText of the scan with vAct on its dialog.
    std::string Read(const std::function<void(TvqrOCRForm&)>& vAct) {
        TStringStream stream(OCRDialogScan());
        // Must be set up before the call below, which returns only once the dialog is closed. vAct
        // therefore has to end the dialog itself, by a read that succeeds or by the close button.
        vqetest::OnDialog<TvqrOCRForm>([&](TvqrOCRForm& Form) { vAct(Form); });
        std::string text = vqrOCR::ocrExtractText("مسح ضوئي", ".png", stream);
        prmdbformtest::Drain();
        return text;
    }
    // Declared before FTemp, whose initial value needs its path. In the reverse order of
    // destruction, TMPDIR is restored before the folder goes.
    kvtest::TempDir Dir;
    kvtest::ScopedEnvironment FTemp{"TMPDIR", Dir.Path().string()};
};

TEST_F(vqrOCRDialog, TheLanguagePickedReadsTheScanAndTheCopyIsDeleted) {
    std::string shown;
    const std::string text = Read([&](TvqrOCRForm& Form) {
        EXPECT_EQ(Form.ClientWidth(), 533);
        EXPECT_EQ(Form.ClientHeight(), 622);
        ASSERT_EQ(Form.LangBox.Count(), 4);
        EXPECT_EQ(Form.LangBox.ItemIndex(), 0) << "Arabic first";
        EXPECT_TRUE(Form.FullImageChk.Checked());
        ASSERT_NE(Form.Pix(), nullptr);
        EXPECT_EQ(Form.Pix()->Count(), 1);
        EXPECT_FALSE(Form.Image.Picture().Empty()) << "the picture is shown";
        // Looked at while the dialog is open, the only time the copy exists. Its name is kept for
        // the check after the dialog, which expects it to begin with the title passed in.
        const fs::path folder = vqrUtils::AttachmentsTempFolder();
        for (const auto& entry : fs::directory_iterator(folder))
            shown = entry.path().filename().string();
        Form.LangBox.SetItemIndex(1);
        Form.FullImageChk.SetChecked(false);
        // No close button is needed here: a read that finds text ends the dialog and gives its
        // text to the caller.
        Form.ReadBtn.Click();
    });
    // Searched for and not compared whole, as recognition may add line breaks or spaces around the
    // line.
    EXPECT_NE(text.find("Invoice 1234 Riyadh"), std::string::npos) << text;
    EXPECT_TRUE(shown.starts_with("مسح ضوئي")) << shown;
    EXPECT_TRUE(fs::is_empty(vqrUtils::AttachmentsTempFolder())) << "the copy is deleted";
}

TEST_F(vqrOCRDialog, ClosedUnreadOrALanguageWithoutDataGivesNothing) {
    EXPECT_EQ(Read([](TvqrOCRForm& Form) { Form.CloseBtn.Click(); }), "");
    // French has no data here: its entry carries no engine and reading does nothing.
    EXPECT_EQ(Read([](TvqrOCRForm& Form) {
                  Form.LangBox.SetItemIndex(2);
                  EXPECT_EQ(Form.LangBox.Items()->Items(2)->Data(), nullptr);
                  Form.ReadBtn.Click();
                  // A read without an engine neither closes the dialog nor sets a text, so the
                  // user can still pick another language. The test has to press the close button.
                  EXPECT_EQ(Form.ModalResult(), mrNone) << "still open";
                  EXPECT_EQ(Form.Text(), "");
                  Form.CloseBtn.Click();
              }),
              "");
    EXPECT_TRUE(fs::is_empty(vqrUtils::AttachmentsTempFolder()));
}

// The dialog as the client shows it: the firm database its first start
// makes, the build's language store, the language of the local options.
struct TOCRLanguageCase {
    const char* Language;
    bool RightToLeft;
    const char* Read;
    const char* Close;
    const char* Picture;
};

// Joins the firm database of the screens' dialog fixture with the language parameter, so that each
// language gets a fixture of its own.
class vqrOCRShown : public vqetest::TScreensDialogTest, public ::testing::WithParamInterface<TOCRLanguageCase> {
protected:
    kvtest::ScopedUserFolders User;
};

TEST_P(vqrOCRShown, TheDialogReadsInTheLanguagesDirection) {
    const TOCRLanguageCase& c = GetParam();
    // The language has to be in place before LoadLanguages runs, and it stays set until the test
    // ends, thus also while the dialog is shown.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    TStringStream stream(OCRDialogScan());
    vqetest::OnDialog<TvqrOCRForm>([&](TvqrOCRForm& Form) {
        prmdbformtest::Drain();
        EXPECT_EQ(Form.Caption(), "OCR");
        EXPECT_EQ(Form.ReadBtn.Caption(), c.Read);
        EXPECT_EQ(Form.CloseBtn.Caption(), c.Close);
        EXPECT_EQ(Form.UseRightToLeftAlignment(), c.RightToLeft);
        // The client width is 533, so the button must start beyond 266 from right to left, and at
        // or before it from left to right.
        EXPECT_EQ(Form.ReadBtn.Left() > Form.ClientWidth() / 2, c.RightToLeft) << "read on the reading side";
        vqetest::SavePicture(Form.Widget()->grab().toImage(), Dir, c.Picture);
        Form.CloseBtn.Click();
    });
    EXPECT_EQ(vqrOCR::ocrExtractText("scan", ".png", stream), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, vqrOCRShown,
                         ::testing::Values(TOCRLanguageCase{"Arabic", true, "قراءة", "اغلاق", "ocr-rtl.png"},
                                           TOCRLanguageCase{"English", false, "Read", "Close", "ocr-ltr.png"}),
                         [](const ::testing::TestParamInfo<TOCRLanguageCase>& vInfo) {
                             // Names each case after its language. A test name allows only
                             // letters, digits and underscores and may not be empty, so a new case
                             // needs a plain word here.
                             return std::string(vInfo.param.Language);
                         });

} // namespace
