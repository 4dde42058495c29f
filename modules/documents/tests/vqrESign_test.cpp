// Electronic signatures: the value and its check hash, the object form bound
// to a workflow move, and the signature dialog driven as a user draws in it.
#include "modules/documents/vqrESign.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/objects/prmClassesEncoding.h"
#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlStreams.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>

namespace {

// The eight bytes every PNG file begins with.
const TBytes sPngSignatureBytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// The default pen of the drawings and of the dialog runs. As a masked Qt pixel it reads 0x002080,
// since 32 is 0x20 and 128 is 0x80.
constexpr TColor sESignInk = tkGraphics::RGB(0, 32, 128);

// Kind 3, record 12, stage 4 to 5, sign 2.
TDocStateInfo ESignMove() {
    // The literal hashes in these tests were taken with exactly these values. The tests below
    // alter RefID, Sign or ToStage on a copy and expect the binding to break, so a changed value
    // here means new literals.
    TDocStateInfo info;
    info.Muniment = 3;
    info.RefID = 12;
    info.Stage = 4;
    info.ToStage = 5;
    info.Sign = 2;
    info.Name = "مذكرة داخلية رقم ١٢";
    return info;
}

// A drawn signature: white with three ink strokes.
std::unique_ptr<TBitmap> ESignDrawing(Integer vWidth = 560, Integer vHeight = 192) {
    auto bitmap = std::make_unique<TBitmap>(vWidth, vHeight, pf24bit);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Pen().SetColor(sESignInk);
    canvas.Pen().SetWidth(2);
    // Integer division places the points. At the default 560 x 192 the line runs (56,96),
    // (186,38), (280,153), (504,64), so the drawing scales with its size and stays inside the
    // bitmap.
    canvas.MoveTo(vWidth / 10, vHeight / 2);
    canvas.LineTo(vWidth / 3, vHeight / 5);
    canvas.LineTo(vWidth / 2, vHeight * 4 / 5);
    canvas.LineTo(vWidth * 9 / 10, vHeight / 3);
    return bitmap;
}

// Brings pictures from different sources to one 32-bit format, so that two images compare by their
// pixels and a pixel masked with 0xFFFFFF gives the plain colour.
QImage ESignPixels(const TBitmap& vBitmap) {
    return vBitmap.ToImage().convertToFormat(QImage::Format_RGB32);
}

// Turns the Data text back into the bytes it was made from, under the cipher key in force at the
// time of the call. A test that switches the key must do so with this in mind.
TBytes ESignDeciphered(const std::string& vData) {
    TBytesStream stream;
    prmClasses::prmTextDecrypt(vData, stream);
    return stream.Bytes();
}

// Pins the hash to fixed literals, so that a change of the algorithm shows even when making and
// checking still agree with each other. One added space in the binding must already give another
// hash.
TEST(vqrESign, TheCheckHashBindsThePicturesDigestToTheText) {
    const std::string binding = ESignMove().Hash();
    // Asserted first because the next literal was computed from this binding. If it differs, the
    // comparison after it says nothing.
    ASSERT_EQ(binding, "1505832f9370653a4a06587c5546b209");
    EXPECT_EQ(vqrESign::CheckHash(sPngSignatureBytes, binding), "f21495aad682c83ad88791bcdbc689d1");
    EXPECT_NE(vqrESign::CheckHash(sPngSignatureBytes, binding + " "), "f21495aad682c83ad88791bcdbc689d1");
}

TEST(vqrESign, APictureMadeIntoASignatureReadsBackFromItsTexts) {
    // The owner stays in scope for the whole test, because the reference taken from it is compared
    // again at the end.
    const auto drawingOwned = ESignDrawing();
    const TBitmap& drawing = *drawingOwned;
    const std::string binding = ESignMove().Hash();
    const TvqrESignEx made(binding, drawing);
    EXPECT_TRUE(made.IsValide());
    ASSERT_NE(made.Image(), nullptr);
    EXPECT_EQ(ESignPixels(*made.Image()), ESignPixels(drawing)) << "the value holds a copy of the picture";
    // The data is the PNG under the text cipher, the hash binds those bytes.
    const TBytes png = ESignDeciphered(made.Data());
    // Stops the test before std::equal, which reads eight bytes from the start of png and would
    // run past the end of a shorter one.
    ASSERT_GT(png.size(), sPngSignatureBytes.size());
    EXPECT_TRUE(std::equal(sPngSignatureBytes.begin(), sPngSignatureBytes.end(), png.begin()));
    // The hash is taken over the deciphered PNG bytes, not over the cipher text held in Data.
    EXPECT_EQ(made.DataHash(), vqrESign::CheckHash(png, binding));
    EXPECT_EQ(made.DataHash().size(), 32u);
    EXPECT_EQ(made.DataHash(), rtl::LowerCase(made.DataHash()));

    // The second value gets nothing but the three texts, as when a record is loaded, so its
    // picture can come only from deciphering Data.
    const TvqrESignEx read(binding, made.Data(), made.DataHash());
    EXPECT_TRUE(read.IsValide());
    ASSERT_NE(read.Image(), nullptr);
    EXPECT_EQ(ESignPixels(*read.Image()), ESignPixels(drawing));
    EXPECT_EQ(read.Data(), made.Data());
    EXPECT_EQ(read.DataHash(), made.DataHash());
}

// Each refused row spoils one thing and leaves the rest as stored, so a failure points at one
// check. Validity and the presence of a picture must go together in every row.
TEST(vqrESign, AStoredSignatureShowsOnlyWhenItsTextsMatchTheBinding) {
    const auto drawing = ESignDrawing(300, 100);
    const std::string binding = ESignMove().Hash();
    const TvqrESignEx made(binding, *drawing);
    // The copies differ from the move in one field each. Their Hash() therefore gives another
    // binding, while the stored data and hash remain those of the original move.
    TDocStateInfo otherSign = ESignMove();
    otherSign.Sign = 3;
    TDocStateInfo otherRecord = ESignMove();
    otherRecord.RefID = 13;
    // The eight PNG bytes alone, bound to the move: the hash matches, yet
    // they are no picture.
    TBytesStream signatureOnly(sPngSignatureBytes);
    // These are the same bytes and binding as in the first test, so the literal hash used in the
    // last row matches. Only the step that reads the picture is left to refuse the value.
    const std::string signatureOnlyData = prmClasses::prmTextEncrypt(signatureOnly);
    // The texts are held as strings of their own, because some rows take them from temporaries
    // that are gone once the array is built.
    struct TStoredSignatureCase {
        const char* Why;
        std::string Binding, Data, Hash;
        bool Valid;
    };
    const TStoredSignatureCase cases[] = {
        {"as stored", binding, made.Data(), made.DataHash(), true},
        {"the hash in upper case", binding, made.Data(), rtl::UpperCase(made.DataHash()), true},
        {"the move's sign changed", otherSign.Hash(), made.Data(), made.DataHash(), false},
        {"copied to another record", otherRecord.Hash(), made.Data(), made.DataHash(), false},
        {"no data", binding, "", made.DataHash(), false},
        {"no hash", binding, made.Data(), "", false},
        {"another picture's hash", binding, made.Data(), TvqrESignEx(binding, *ESignDrawing()).DataHash(), false},
        {"data that is no cipher text", binding, "<encrypt>zz-not-hex", made.DataHash(), false},
        {"a matching hash over bytes that are no picture", binding, signatureOnlyData,
         "f21495aad682c83ad88791bcdbc689d1", false},
    };
    for (const TStoredSignatureCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // A fresh value for each row, so that a picture or a result from the row before cannot
        // pass for this one.
        TvqrESignEx read;
        // Text that cannot be deciphered must end as a value that is not valid, not as an
        // exception, so that a caller can load whatever was stored and then ask IsValide().
        ASSERT_NO_THROW(read.ProcessData(c.Binding, c.Data, c.Hash));
        EXPECT_EQ(read.IsValide(), c.Valid);
        EXPECT_EQ(read.Data(), c.Data) << "the stored texts are kept as given";
        EXPECT_EQ(read.DataHash(), c.Hash);
        // A refused value still has a bitmap object, only an empty one. A null Image() belongs to
        // a value whose picture was detached.
        ASSERT_NE(read.Image(), nullptr);
        EXPECT_EQ(read.Image()->Empty(), !c.Valid) << "a picture only when valid";
    }
}

// Binding, data and hash all stay the same here, and the cipher key alone changes. The key
// therefore takes part in verification just as the binding does.
TEST(vqrESign, ASignatureMadeUnderAnotherKeyDoesNotVerify) {
    // The key is shared by the whole process. The destructor puts the default one back even when a
    // check leaves the test early, so that later tests still decipher their data.
    struct TKeyBack {
        ~TKeyBack() { prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey()); }
    } keyBack;
    const std::string binding = ESignMove().Hash();
    const TvqrESignEx made(binding, *ESignDrawing());
    TprmCipherKey other = prmClasses::DefaultTextCipherKey();
    // Flipping bits in a single byte is enough to make another key. 0x5A is not zero, so the byte
    // is sure to change.
    other[0] ^= 0x5A;
    prmClasses::SetTextCipherKey(other);
    EXPECT_FALSE(TvqrESignEx(binding, made.Data(), made.DataHash()).IsValide());
    // The other key is still in force, so a value both made and read now is valid. This shows that
    // the refusal above comes from the mismatch and not from the key itself.
    const TvqrESignEx madeUnderOther(binding, *ESignDrawing());
    EXPECT_TRUE(TvqrESignEx(binding, madeUnderOther.Data(), madeUnderOther.DataHash()).IsValide());
    EXPECT_NE(madeUnderOther.Data(), made.Data()) << "the key in force enciphers";
}

// DetachImage hands the bitmap over through a unique_ptr. The inner block destroys the signature
// first, so the comparison at the end proves that the picture does not depend on it.
TEST(vqrESign, ADetachedPictureBelongsToTheCaller) {
    std::unique_ptr<TBitmap> picture;
    {
        TvqrESignEx made(ESignMove().Hash(), *ESignDrawing());
        picture = made.DetachImage();
        EXPECT_EQ(made.Image(), nullptr);
        // Validity is the outcome of the earlier check and outlives the picture. Code that has
        // detached the image must test the pointer, not IsValide().
        EXPECT_TRUE(made.IsValide());
        EXPECT_EQ(made.DetachImage(), nullptr) << "nothing left to hand out";
    }
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(ESignPixels(*picture), ESignPixels(*ESignDrawing()));
}

// ProcessImage must refuse an empty bitmap before it touches the value, so a caller that catches
// the exception still holds the previous signature with its data and validity.
TEST(vqrESign, AnEmptyPictureMakesNoSignature) {
    TvqrESignEx value(ESignMove().Hash(), *ESignDrawing());
    const std::string data = value.Data();
    EXPECT_THROW(value.ProcessImage(ESignMove().Hash(), TBitmap()), Exception);
    EXPECT_EQ(value.Data(), data) << "the value stays as it was";
    EXPECT_TRUE(value.IsValide());
}

// The two texts from the JSON, together with the binding, are enough to rebuild a valid value. The
// binding itself is supplied again by the reader.
TEST(vqrESign, TheJsonFormHoldsDataAndHash) {
    const TvqrESignEx made(ESignMove().Hash(), *ESignDrawing());
    const std::string json = made.GetDataJson();
    const std::unique_ptr<TJSONValue> root = pmpClasses::ParseJSONValue(json, true);
    ASSERT_TRUE(root) << json;
    EXPECT_EQ(TJSONValueHelper::GetAsString(root.get(), "Data"), made.Data());
    EXPECT_EQ(TJSONValueHelper::GetAsString(root.get(), "Hash"), made.DataHash());
    const TvqrESignEx read(ESignMove().Hash(), TJSONValueHelper::GetAsString(root.get(), "Data"),
                           TJSONValueHelper::GetAsString(root.get(), "Hash"));
    EXPECT_TRUE(read.IsValide());
    // With no texts the result is an empty string and not an object with empty members, so a
    // reader must allow for text that does not parse as JSON.
    EXPECT_EQ(TvqrESignEx().GetDataJson(), "") << "a value without texts";
}

// A signature stored under the key shipped with the system: a 4 x 2 picture,
// ink at its top-left and bottom-right pixels, bound to kind 3, record 12,
// stage 4 to 5, sign 2. Its hash is MD5 over the UTF-16LE text of the PNG's
// MD5 and the binding text, as any MD5 tool gives it.
TEST(vqrESign, ASignatureStoredEarlierReadsBack) {
    struct TKeyBack {
        ~TKeyBack() { prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey()); }
    } keyBack;
    // The data below was enciphered under the default key, so that key is put in force here
    // whatever ran before.
    prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
    const std::string data = "E158BA13E116378CD8734314B711544B9178D02B81636F86203B231DC2F800AB84C84B03ECE9A76B57729D"
                             "408220C50A8F5248357F1461D38BF6B473D8761395DF0C7721BAFF7E0F16BF70E9D345F520224CF0BA991D"
                             "B9F0D1863E5947578514FBAD9126963B3C252E39";
    const TvqrESignEx stored(ESignMove().Hash(), data, "6b6800939ccdd5e2d73cfb619b08f13e");
    ASSERT_TRUE(stored.IsValide());
    const QImage pixels = ESignPixels(*stored.Image());
    ASSERT_EQ(pixels.size(), QSize(4, 2));
    // The two inks are RGB(0, 32, 128) and RGB(200, 0, 0), since 200 is 0xC8. Different colours in
    // opposite corners would reveal a mirrored picture or swapped red and blue.
    EXPECT_EQ(pixels.pixel(0, 0) & 0xFFFFFF, 0x002080u);
    EXPECT_EQ(pixels.pixel(3, 1) & 0xFFFFFF, 0xC80000u);
    EXPECT_EQ(pixels.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ESignDeciphered(data).size(), 106u);
}

// The form takes the whole move where the plain value takes its hash, and both must produce the
// same check hash for one drawing. Image() gives a reference here, so an absent picture shows as
// an empty bitmap and not as null.
TEST(vqrESign, TheObjectFormIsBoundToItsMove) {
    const auto drawingOwned = ESignDrawing();
    const TBitmap& drawing = *drawingOwned;
    const TxxvqrESign made(ESignMove(), drawing);
    EXPECT_TRUE(made.IsValide());
    EXPECT_EQ(made.Hash(), TvqrESignEx(ESignMove().Hash(), drawing).DataHash());
    EXPECT_EQ(made.Info().Name, ESignMove().Name);
    EXPECT_TRUE(TxxvqrESign(ESignMove(), made.Data(), made.Hash()).IsValide());
    EXPECT_EQ(ESignPixels(TxxvqrESign(ESignMove(), made.Data(), made.Hash()).Image()), ESignPixels(drawing));
    // Only the target stage changes, 5 to 6. The texts stay as made, yet the signature must not
    // carry over to the other move.
    TDocStateInfo otherTarget = ESignMove();
    otherTarget.ToStage = 6;
    const TxxvqrESign moved(otherTarget, made.Data(), made.Hash());
    EXPECT_FALSE(moved.IsValide());
    EXPECT_TRUE(moved.Image().Empty());
    const TxxvqrESign bare(ESignMove());
    EXPECT_FALSE(bare.IsValide());
    EXPECT_TRUE(bare.Image().Empty());
    EXPECT_EQ(bare.ClassName(), "TxxvqrESign");
}

// ---- the dialog ----

void ESignMouse(TSignImage& vPad, QEvent::Type vType, Qt::MouseButton vButton, int vX, int vY) {
    // The point is in the pad's own client coordinates. sendEvent delivers at once, so the pad has
    // handled the event by the time this returns.
    QWidget* widget = vPad.ClientWidget();
    const QPointF local(vX, vY);
    // Qt tells the button that caused an event from the buttons held during it. A move has no
    // causing button but keeps the held one, and a release names its button while the held set is
    // already empty.
    QMouseEvent event(vType, local, widget->mapToGlobal(local), vType == QEvent::MouseMove ? Qt::NoButton : vButton,
                      vType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(vButton), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A user's stroke with the left button through the points.
void ESignStroke(TSignImage& vPad, std::initializer_list<TPoint> vPoints) {
    // The list needs at least one point, as the first is read without a check. The points
    // {350,60}, {420,60}, {520,60} give a press at 350, moves to 420 and 520, and a release at
    // 520.
    const TPoint* point = vPoints.begin();
    ESignMouse(vPad, QEvent::MouseButtonPress, Qt::LeftButton, point->X, point->Y);
    for (++point; point != vPoints.end(); ++point)
        ESignMouse(vPad, QEvent::MouseMove, Qt::LeftButton, point->X, point->Y);
    // The loop has left the pointer at end(), so the one before it is the last point.
    ESignMouse(vPad, QEvent::MouseButtonRelease, Qt::LeftButton, (point - 1)->X, (point - 1)->Y);
}

// Counts the pixels of exactly this colour in one column, which gives the thickness of a level
// stroke crossing it. Blended edge pixels would not count.
int ESignInkRows(const QImage& vImage, int vX, TColor vColor) {
    const QRgb rgb = tkGraphics::ToQColor(vColor).rgb() & 0xFFFFFF;
    int rows = 0;
    for (int y = 0; y < vImage.height(); ++y)
        if ((vImage.pixel(vX, y) & 0xFFFFFF) == rgb) ++rows;
    return rows;
}

// The rectangle must lie inside the image. QRect's right and bottom are the last pixels within it,
// hence the inclusive loops: a top of 110 and a height of 82 cover rows 110 to 191.
bool ESignAllWhite(const QImage& vImage, const QRect& vRect) {
    for (int y = vRect.top(); y <= vRect.bottom(); ++y)
        for (int x = vRect.left(); x <= vRect.right(); ++x)
            if ((vImage.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}

// Runs the dialog through EditESign as calling code does, and clears away forms that a failed test
// left open, so that the form count starts at zero for the next one.
class TvqrESignDialogTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        // Freeing a form shortens the list, so the first entry is taken again on each turn.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
    // Runs EditESign with vAct on its dialog; the pad's size as shown.
    QSize Edit(std::unique_ptr<TBitmap>& vBitmap, const std::function<void(TvqrESignForm&)>& vAct,
               TColor vPen = sESignInk) {
        QSize pad;
        // The action is set up before EditESign because that call returns only once the dialog is
        // closed. Every action must therefore end by closing it, through a button or Close().
        vqetest::OnDialog<TvqrESignForm>([&](TvqrESignForm& Form) {
            pad = QSize(Form.SignImage.Width(), Form.SignImage.Height());
            EXPECT_EQ(Form.SignImage.PenColor(), vPen);
            vAct(Form);
        });
        // The result is true for OK, Clear and Cancel alike, so it does not tell them apart. The
        // caller learns the outcome from the bitmap: a new one, null, or the one passed in.
        EXPECT_TRUE(vqrESign::EditESign(vPen, vBitmap));
        prmdbformtest::Drain();
        EXPECT_EQ(Application()->FormCount(), 0) << "the dialog is freed";
        return pad;
    }
};

// Starts with no bitmap at all. OK must still make one, so a blank picture and a null pointer are
// different outcomes.
TEST_F(TvqrESignDialogTest, OKUntouchedGivesABlankBitmapOfThePadsSize) {
    std::unique_ptr<TBitmap> bitmap;
    const QSize pad = Edit(bitmap, [](TvqrESignForm& Form) { Form.OKBtn.Click(); });
    EXPECT_EQ(pad, QSize(560, 192)) << "the pad fills the client area";
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(QSize(bitmap->Width(), bitmap->Height()), pad);
    EXPECT_TRUE(ESignAllWhite(ESignPixels(*bitmap), QRect(QPoint(0, 0), pad)));
}

TEST_F(TvqrESignDialogTest, OKGivesANewBitmapOfThePadHoldingWhatWasShownAndDrawn) {
    // A second, equal drawing serves for comparison, because OK replaces the bitmap that is passed
    // in.
    const auto old = ESignDrawing(300, 100);
    auto bitmap = ESignDrawing(300, 100);
    // Kept for its address alone. The bitmap behind it may be gone after the dialog, so it is not
    // read.
    const TBitmap* passed = bitmap.get();
    const TColor red = tkGraphics::RGB(200, 0, 0);
    Edit(
        bitmap,
        [](TvqrESignForm& Form) {
            // The stroke starts at x 350, to the right of the 300 columns of the old signature, so
            // that corner can be compared pixel by pixel. Column 450, measured below, lies well
            // within the level stroke.
            ESignStroke(Form.SignImage, {{350, 60}, {420, 60}, {520, 60}});
            Form.OKBtn.Click();
        },
        red);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap.get(), passed) << "a new bitmap in place of the one passed in";
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap->Width(), 560);
    EXPECT_EQ(bitmap->Height(), 192);
    const QImage pixels = ESignPixels(*bitmap);
    EXPECT_EQ(pixels.copy(0, 0, 300, 100), ESignPixels(*old)) << "the old signature at the top-left corner";
    EXPECT_EQ(ESignInkRows(pixels, 450, red), 2) << "the stroke, 2 pixels wide in the pen colour";
    EXPECT_TRUE(ESignAllWhite(pixels, QRect(0, 110, 300, 82))) << "blank where nothing was";
}

TEST_F(TvqrESignDialogTest, ClearRemovesTheSignatureAndCancelKeepsTheSameBitmap) {
    struct TDialogCloseCase {
        const char* Why;
        std::function<void(TvqrESignForm&)> Act;
        // True when the caller must get back the bitmap it passed in, false when the bitmap must
        // come back null.
        bool Kept;
    };
    const TDialogCloseCase cases[] = {
        {"Clear", [](TvqrESignForm& Form) { Form.ClearBtn.Click(); }, false},
        {"Clear after drawing",
         [](TvqrESignForm& Form) {
             ESignStroke(Form.SignImage, {{10, 10}, {200, 150}});
             Form.ClearBtn.Click();
         },
         false},
        {"Cancel after drawing",
         [](TvqrESignForm& Form) {
             ESignStroke(Form.SignImage, {{10, 10}, {200, 150}});
             Form.CancelBtn.Click();
         },
         true},
        {"closed by its window", [](TvqrESignForm& Form) { Form.Close(); }, true},
    };
    for (const TDialogCloseCase& c : cases) {
        SCOPED_TRACE(c.Why);
        auto bitmap = ESignDrawing();
        const TBitmap* passed = bitmap.get();
        // Taken before the dialog runs, because the kept bitmap is the same object and could not
        // show a change against itself.
        const QImage before = ESignPixels(*bitmap);
        Edit(bitmap, c.Act);
        if (!c.Kept) {
            EXPECT_EQ(bitmap, nullptr);
            // There is no bitmap left to look at, so the checks that read it are skipped.
            continue;
        }
        ASSERT_EQ(bitmap.get(), passed) << "the very bitmap passed in";
        EXPECT_EQ(ESignPixels(*bitmap), before) << "unchanged";
    }
    // Clear must also cope with a dialog opened without a signature, and leave the pointer null.
    std::unique_ptr<TBitmap> none;
    Edit(none, [](TvqrESignForm& Form) { Form.ClearBtn.Click(); });
    EXPECT_EQ(none, nullptr);
}

// Unlike the Clear button, the middle button leaves the dialog open. It wipes both the loaded
// picture and the new stroke, and OK then returns a blank bitmap, not null.
TEST_F(TvqrESignDialogTest, TheMiddleButtonWipesTheLoadedSignature) {
    auto bitmap = ESignDrawing();
    Edit(bitmap, [](TvqrESignForm& Form) {
        ESignStroke(Form.SignImage, {{30, 170}, {500, 20}});
        ESignMouse(Form.SignImage, QEvent::MouseButtonPress, Qt::MiddleButton, 280, 90);
        ESignMouse(Form.SignImage, QEvent::MouseButtonRelease, Qt::MiddleButton, 280, 90);
        Form.OKBtn.Click();
    });
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(ESignAllWhite(ESignPixels(*bitmap), QRect(0, 0, 560, 192)));
}

// The dialog as the client shows it: the firm database its first start
// makes, the language store of the build loaded and the language chosen in
// the local options, whose direction the dialog takes. Its pictures are kept
// in $KV_PNG_DIR.
struct TESignLanguageCase {
    // Chooses the start language and also names the test case. The captions after it are the texts
    // expected from the language store, and Picture is the file name of the saved image.
    const char* Language;
    bool RightToLeft;
    const char* Caption;
    const char* OK;
    const char* Clear;
    const char* Cancel;
    const char* Picture;
};

class TvqrESignShownTest : public vqetest::TScreensDialogTest,
                           public ::testing::WithParamInterface<TESignLanguageCase> {
protected:
    kvtest::ScopedUserFolders User;
};

TEST_P(TvqrESignShownTest, TheDialogReadsInTheLanguagesDirection) {
    const TESignLanguageCase& c = GetParam();
    // The language is chosen before the store is loaded, and the object stays in scope until the
    // dialog has closed.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // Asserted before the dialog opens, since the mirrored layout checked below follows from this
    // direction.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    auto bitmap = ESignDrawing(420, 150);
    vqetest::OnDialog<TvqrESignForm>([&](TvqrESignForm& Form) {
        // The stroke begins inside the loaded 420 x 150 area's width and ends at x 520 beyond it,
        // so the saved picture shows old and new ink together.
        ESignStroke(Form.SignImage, {{300, 170}, {360, 120}, {420, 150}, {520, 100}});
        prmdbformtest::Drain();
        EXPECT_EQ(Form.Caption(), c.Caption);
        EXPECT_EQ(Form.OKBtn.Caption(), c.OK);
        EXPECT_EQ(Form.ClearBtn.Caption(), c.Clear);
        EXPECT_EQ(Form.CancelBtn.Caption(), c.Cancel);
        EXPECT_EQ(Form.ClientWidth(), 560);
        EXPECT_EQ(Form.ClientHeight(), 192);
        EXPECT_EQ(Form.UseRightToLeftAlignment(), c.RightToLeft);
        // OK, Clear and Cancel in reading order along the bottom edge.
        for (TprmImageButton* button : {&Form.OKBtn, &Form.ClearBtn, &Form.CancelBtn}) {
            EXPECT_EQ(button->Width(), 90);
            EXPECT_EQ(button->Top() + button->Height(), Form.ClientHeight());
        }
        // The buttons touch one another with no gap. In a client width of 560 the right-to-left
        // lefts are 470, 380 and 290, against 0, 90 and 180 from left to right.
        if (c.RightToLeft) {
            EXPECT_EQ(Form.OKBtn.Left() + 90, Form.ClientWidth());
            EXPECT_EQ(Form.ClearBtn.Left() + 90, Form.OKBtn.Left());
            EXPECT_EQ(Form.CancelBtn.Left() + 90, Form.ClearBtn.Left());
        } else {
            EXPECT_EQ(Form.OKBtn.Left(), 0);
            EXPECT_EQ(Form.ClearBtn.Left(), 90);
            EXPECT_EQ(Form.CancelBtn.Left(), 180);
        }
        // The picture has to be taken before Cancel is clicked, while the form is still shown.
        vqetest::SavePicture(Form.Widget()->grab().toImage(), Dir, c.Picture);
        Form.CancelBtn.Click();
    });
    EXPECT_TRUE(vqrESign::EditESign(sESignInk, bitmap));
}

// The language becomes the end of the test's name, so each must be unique and made of letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Languages, TvqrESignShownTest,
    ::testing::Values(TESignLanguageCase{"Arabic", true, "التوقيع الالكترني", "موافق", "مسح", "إلغاء", "esign-rtl.png"},
                      TESignLanguageCase{"English", false, "Electronic signature", "OK", "Clear", "Cancel",
                                         "esign-ltr.png"}),
    [](const ::testing::TestParamInfo<TESignLanguageCase>& vInfo) { return std::string(vInfo.param.Language); });

} // namespace
