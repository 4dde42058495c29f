// The attachment text viewer on a firm database: closed and copied, the text
// of a stored file under its caption's name, a picture whose OCR dialog was
// closed unread, and the viewer's picture in Arabic and English, each
// paragraph from the side of its own script.
#include "modules/documents/ViewAttText.h"

#include "modules/documents/vqrOCR.h"
#include "modules/documents/vqrUtils.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessionsIndexing.h"

#include "framework/objects/prmUtilsDesktop.h"

#include "platform/os/osDesktop.h"

#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The names the extractor of ".probe" files was asked for.
std::vector<std::string>& ProbedNames() {
    // One list for the whole test program, because the indexing creates the indexer objects itself
    // and a test has no instance to ask. It keeps its names from test to test until SetUp clears
    // it.
    static std::vector<std::string> names;
    return names;
}

// Stands in for a real extractor so that a test can see both ends of the call: the name it was
// given goes to ProbedNames(), and the size of the stream comes back in the text.
class TViewTextProbeIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    std::string ExtractText(const std::string& vName, TStream& vStream) override {
        ProbedNames().push_back(vName);
        return "probe of " + std::to_string(vStream.Size()) + " bytes";
    }
};

// Registers the probe for each test and removes it again, so the extension is unknown to tests
// outside this fixture. Import gives the tests a stored attachment to view by its id.
class ViewAttTextTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        // A skip in the base's SetUp ends that method but not this one, so it has to be asked for
        // here before the indexing is touched.
        if (IsSkipped()) return;
        vqrIndexing().RegisterIndexer<TViewTextProbeIndexer>(".probe");
        ProbedNames().clear();
    }
    void TearDown() override {
        // Taken out before the base tears down, in the reverse order of SetUp.
        vqrIndexing().UnregisterIndexer(".probe");
        vqetest::TScreensDialogTest::TearDown();
    }
    // Stores the bytes as an attachment of document 5 and gives its id. The highest id is the row
    // just made, which holds as long as ids rise and nothing else imports at the same time. The
    // extension in vName decides how the text is later extracted.
    Int64 Import(const std::string& vName, const std::string& vBytes) {
        const fs::path file = Dir.Path() / vName;
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are on disk before the import reads the file.
        std::ofstream(file, std::ios::binary) << vBytes;
        TAttachmentsInfo target;
        target.Guid = "Documents";
        target.RefID = 5;
        vqrUtils::AttImportList(target, {file.string()});
        return std::stoll(vqetest::Scalar(*Admin, "select max(\"AttID\") from \"Attachments\""));
    }
    // Points temporary files into the test's own folder for as long as the fixture lives. Dir
    // belongs to the base class, which is constructed first, so its path is ready for this
    // initializer.
    kvtest::ScopedEnvironment FTemp{"TMPDIR", Dir.Path().string()};
};

TEST_F(ViewAttTextTest, CloseGivesFalseAndCopyPutsTheTextOnTheClipboard) {
    const std::string text = "فاتورة ضريبية\nTax invoice 1234";
    vqetest::OnDialog<TViewAttTextForm>([&](TViewAttTextForm& Form) {
        EXPECT_EQ(Form.Memo.Text(), text);
        Form.CloseBtn.Click();
    });
    // The result tells which button ended the dialog: false for close, true for copy. The same
    // text is shown twice so that the button is the one difference between the runs.
    EXPECT_FALSE(ViewAttText::DoViewAttText(text));
    EXPECT_EQ(Application()->FormCount(), 0) << "the dialog is freed";
    vqetest::OnDialog<TViewAttTextForm>([](TViewAttTextForm& Form) { Form.CopyBtn.Click(); });
    EXPECT_TRUE(ViewAttText::DoViewAttText(text));
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), text);
    EXPECT_EQ(Application()->FormCount(), 0);
}

TEST_F(ViewAttTextTest, AStoredFilesTextIsExtractedUnderItsCaptionsName) {
    const Int64 id = Import("scan-001.probe", "12345");
    // The caption gets an ending unlike the file's. The viewer must drop ".final" from the name it
    // passes on, yet still choose the extractor by the stored file's ".probe", or the probe would
    // not be asked at all.
    vqetest::Exec(*Admin, "update \"Attachments\" set \"AttCaption\" = 'عقد الإيجار.final' where \"AttID\" = " +
                              std::to_string(id));
    std::string shown;
    vqetest::OnDialog<TViewAttTextForm>([&](TViewAttTextForm& Form) {
        shown = Form.Memo.Text();
        Form.CopyBtn.Click();
    });
    EXPECT_TRUE(ViewAttText::DoViewAttText(id));
    // The import wrote the five characters "12345", so the 5 proves that the stored bytes came
    // back whole from the database.
    EXPECT_EQ(shown, "probe of 5 bytes");
    // Once at the import (the file's own name), once for the viewer (the caption's).
    EXPECT_EQ(ProbedNames(), (std::vector<std::string>{"scan-001", "عقد الإيجار"}));
}

TEST_F(ViewAttTextTest, NothingIsShownWithoutARowBytesOrText) {
    // The ids cover the ways to have nothing to show: 0 and 987654321 have no row, the first
    // import has no bytes, the second is a PDF without any objects to read, and the third has an
    // extension with no extractor.
    const Int64 empty = Import("empty.txt", "");
    const Int64 blank = Import("broken.pdf", "%PDF-1.4 no objects");
    const Int64 unknown = Import("data.bin", "\x01\x02");
    for (const Int64 id : {Int64{0}, Int64{987654321}, empty, blank, unknown}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ViewAttText::DoViewAttText(id));
        EXPECT_EQ(Application()->FormCount(), 0) << "no dialog";
    }
}

TEST_F(ViewAttTextTest, APictureClosedUnreadInTheOCRDialogShowsNothing) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const fs::path file = Dir.Path() / "scan.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    // The PNG is read back as bytes because Import takes a name and contents. It then writes them
    // as page.png, a second file beside scan.png.
    std::ifstream in(file, std::ios::binary);
    const Int64 id = Import("page.png", std::string(std::istreambuf_iterator<char>(in), {}));
    // Needed because false alone would prove little: an attachment without text gives it too. The
    // flag shows that the OCR dialog did open.
    bool asked = false;
    vqetest::OnDialog<TvqrOCRForm>([&](TvqrOCRForm& Form) {
        asked = true;
        Form.CloseBtn.Click();
    });
    EXPECT_FALSE(ViewAttText::DoViewAttText(id));
    EXPECT_TRUE(asked) << "the OCR dialog came first";
    EXPECT_EQ(Application()->FormCount(), 0) << "no text dialog followed";
}

// The viewer as the client shows it, in the language of the local options.
struct TViewTextLanguageCase {
    const char* Language;
    bool RightToLeft;
    const char* Caption;
    const char* Copy;
    const char* Close;
    const char* Picture;
};

// ViewAttTextTest is already a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ViewAttTextShown : public ViewAttTextTest, public ::testing::WithParamInterface<TViewTextLanguageCase> {
protected:
    // In either direction of the window, the Arabic paragraphs start at the
    // right and the Latin one at the left, as the widget laid them out and
    // as the picture shows the first line's ink.
    static void ExpectEachParagraphFromItsOwnSide(TViewAttTextForm& vForm, const QImage& vPicture) {
        const QPlainTextEdit* edit = vForm.Memo.Memo();
        ASSERT_NE(edit, nullptr);
        const qreal width = edit->viewport()->width();
        int arabic = 0, latin = 0;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
            // The shown text has an empty paragraph between the Arabic and the Latin ones. It has
            // no side to check and is passed over.
            if (block.text().isEmpty() || block.layout() == nullptr || block.layout()->lineCount() == 0) continue;
            SCOPED_TRACE(block.text().toStdString());
            // The natural rectangle covers the text itself, not the whole width of the line, so it
            // shows the alignment. In a viewport 600 wide, an Arabic line must end beyond 588 and
            // start beyond 200, and a Latin one must start before 12 and end before 400.
            const QRectF line = block.layout()->lineAt(0).naturalTextRect();
            if (block.text().isRightToLeft()) {
                ++arabic;
                EXPECT_GT(line.right(), width - 12) << "at the right edge of " << width;
                EXPECT_GT(line.left(), width / 3);
            } else {
                ++latin;
                EXPECT_LT(line.left(), 12) << "at the left edge";
                EXPECT_LT(line.right(), width * 2 / 3);
            }
        }
        // Without these counts the loop would pass for a document that was not laid out, since
        // each of its paragraphs would be skipped.
        EXPECT_EQ(arabic, 2);
        EXPECT_EQ(latin, 1);
        // The first line's ink, in the viewport's top rows: at its right part.
        const QPoint origin = edit->viewport()->mapTo(vForm.Widget(), QPoint(0, 0));
        const int rows = edit->fontMetrics().height() + 6;
        // The start values lie outside the picture, so the first dark pixel replaces both. If none
        // is found, inkRight stays at -1 and the check after the loops fails.
        int inkLeft = vPicture.width(), inkRight = -1;
        for (int y = origin.y(); y < origin.y() + rows && y < vPicture.height(); ++y)
            for (int x = origin.x(); x < origin.x() + int(width) && x < vPicture.width(); ++x)
                if (qGray(vPicture.pixel(x, y)) < 128) {
                    // Measured from the viewport's left edge, not the window's, to compare with
                    // width below.
                    inkLeft = std::min(inkLeft, x - origin.x());
                    inkRight = std::max(inkRight, x - origin.x());
                }
        ASSERT_GE(inkRight, 0) << "the first line shows";
        EXPECT_GT(inkRight, int(width) - 16) << "the Arabic line ends at the right";
        EXPECT_GT(inkLeft, int(width) / 3) << "and starts well inside";
    }

    kvtest::ScopedUserFolders User;
};

TEST_P(ViewAttTextShown, TheViewerReadsInTheLanguagesDirection) {
    const TViewTextLanguageCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // Checked before the dialog opens: if the language did not load, the failures below would
    // point at the viewer and not at the cause.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    vqetest::OnDialog<TViewAttTextForm>([&](TViewAttTextForm& Form) {
        prmdbformtest::Drain();
        EXPECT_EQ(Form.Caption(), c.Caption);
        EXPECT_EQ(Form.CopyBtn.Caption(), c.Copy);
        EXPECT_EQ(Form.CloseBtn.Caption(), c.Close);
        EXPECT_EQ(Form.ClientWidth(), 610);
        EXPECT_EQ(Form.ClientHeight(), 454);
        EXPECT_EQ(Form.Memo.Width(), 610);
        EXPECT_EQ(Form.Memo.Height(), 401);
        EXPECT_EQ(Form.UseRightToLeftAlignment(), c.RightToLeft);
        EXPECT_EQ(Form.CopyBtn.Left() > Form.ClientWidth() / 2, c.RightToLeft) << "copy on the reading side";
        const QImage picture = Form.Widget()->grab().toImage();
        vqetest::SavePicture(picture, Dir, c.Picture);
        // A failed ASSERT inside the helper returns from the helper alone, so the click below
        // still ends the modal dialog.
        ExpectEachParagraphFromItsOwnSide(Form, picture);
        Form.CloseBtn.Click();
    });
    EXPECT_FALSE(ViewAttText::DoViewAttText(std::string("فاتورة ضريبية مبسطة رقم 1234\nالرياض، المملكة العربية "
                                                        "السعودية\n\nTax invoice 1234 — Riyadh")));
}

// The language names become the end of the test names, as in
// "TheViewerReadsInTheLanguagesDirection/Arabic". gtest wants them unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Languages, ViewAttTextShown,
    ::testing::Values(TViewTextLanguageCase{"Arabic", true, "النص", "نسخ", "اغلاق", "viewtext-rtl.png"},
                      TViewTextLanguageCase{"English", false, "Text", "Copy", "Close", "viewtext-ltr.png"}),
    [](const ::testing::TestParamInfo<TViewTextLanguageCase>& vInfo) { return std::string(vInfo.param.Language); });

} // namespace
