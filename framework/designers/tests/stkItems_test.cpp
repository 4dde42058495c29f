/*
 * Checks the stickers themselves: the bars their encoders produce, and what each kind paints while
 * designing, in preview and in print. Encoder tests compare element strings, or draw a symbol into
 * an image and let an outside barcode reader decode it. Painting tests place an item at fixed
 * bounds, paint it on a slightly larger image and count or compare pixels. Several compare two
 * paintings of different items, so the expected text need not be known as pixels. Checks that need
 * a reader are skipped where the tool is absent.
 */
#include "framework/designers/stkItems.h"

#include "framework/designers/stkDesigner.h"
#include "framework/designers/tests/stkTesting.h"
#include "framework/objects/prmUtilsImages.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using B = TBaseBarCodeType;

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker is told to pass over them (once for the whole program).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The result is a string with one character for each bar or space. The class name passed last is
// what encoding errors begin with, as the Code 93 refusal below shows.
std::string Encode(B Type, const std::string& Text) { return stkItems::EncodeBarcode(Type, Text, "TBarcodeSticker"); }

// The bars of Text drawn at Modul 3 with a quiet zone of 40 pixels on each side.
QImage DrawBars(B Type, const std::string& Text, Integer Modul = 3) {
    TBarcodeSticker sticker;
    sticker.SetBarCodeType(Type);
    sticker.SetCaption(Text);
    sticker.SetModul(Modul);
    // The width depends on type, text and module, so it is asked for only after all three are set.
    // An EAN-13 at Modul 3 is 95 * 3 = 285 pixels, which makes the image 365 wide.
    const Integer width = sticker.BarCodeWidth();
    QImage image = stktest::WhiteImage(width + 80, 160);
    TCanvas canvas(&image);
    sticker.DrawBarcode(canvas, TRect{40, 20, 40 + width, 140});
    // The painter is released before the image leaves the function, so that the drawing is
    // finished when a caller saves or compares it.
    canvas.ReleasePainter();
    return image;
}

// A painter holding one item of class T placed at (10, 10), 300 x 120.
template <typename T> T* Place(TDesignerPainter& Painter) {
    auto* item = dynamic_cast<T*>(Painter.AddItem(T().ClassName()));
    // AddItem gives no T for a class that is not registered. The class is then registered here and
    // the item added a second time.
    if (item == nullptr) {
        stkClasses::RegisterDesignerItems<T>();
        item = dynamic_cast<T*>(Painter.AddItem(T().ClassName()));
    }
    item->SetBounds(10, 10, 300, 120);
    return item;
}

// The image leaves a margin of 10 pixels around an item placed by Place, so painting outside the
// bounds can be noticed. A coloured Background separates white that was painted from pixels that
// were left alone.
QImage PaintItem(TCustomDesignerItem& Item, TStickerPaintState State, QRgb Background = qRgb(255, 255, 255)) {
    QImage image(320, 140, QImage::Format_RGB32);
    image.fill(Background);
    TCanvas canvas(&image);
    Item.Paint(canvas, State);
    canvas.ReleasePainter();
    return image;
}

class TValueField : public TSupplierField {
public:
    TValueField(TDataSupplier* ASupplier, std::string AName, std::string ACaption, std::string AValue)
        : TSupplierField(ASupplier) {
        SetName(std::move(AName));
        SetCaption(std::move(ACaption));
        SetText(std::move(AValue));
    }
    // Only the exact text "1" counts as true; the check sticker's preview relies on it.
    bool GetAsBoolean() const override { return GetText() == "1"; }
};

} // namespace

// --- encoders ------------------------------------------------------------------------------------

TEST(TBarcodeSticker, ZbarReadsTheSymbols) {
    if (!kvtest::HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    struct Case {
        const char* Name;
        B Type;
        std::string Text;
        std::string Expected;
        std::vector<std::string> Options;
    };
    // Text and Expected differ where the encoder completes the data. An odd count gets a zero in
    // front, so Code 128 C turns "12345" into "012345", and twelve EAN-13 digits get a thirteenth.
    // Codabar is read with its start and stop letters, "A40156B". The UPC-E text "6543214" is read
    // as "06543217", with a leading 0 and the last digit 7. The options switch on symbologies in
    // zbar; without the UPC-A one it reports such a symbol as an EAN-13 with a leading zero.
    const Case cases[] = {
        {"EAN-8", B::bcCodeEAN8, "55123457", "55123457", {}},
        {"EAN-13", B::bcCodeEAN13, "4006381333931", "4006381333931", {}},
        {"EAN-13 from 12 digits", B::bcCodeEAN13, "012345678905", "0123456789050", {}},
        {"UPC-A", B::bcCodeUPC_A, "012345678905", "012345678905", {"-Supca.enable"}},
        {"UPC-E", B::bcCodeUPC_E0, "1234505", "01234505", {"-Supce.enable"}},
        {"UPC-E last digit 4", B::bcCodeUPC_E0, "6543214", "06543217", {"-Supce.enable"}},
        {"Code 39", B::bcCode39, "CODE-39 $/+%.", "CODE-39 $/+%.", {}},
        {"Code 93", B::bcCode93, "HELLO-93 $/+%.", "HELLO-93 $/+%.", {}},
        {"Code 93 of 20 characters", B::bcCode93, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", {}},
        {"Code 128 A", B::bcCode128A, "ABC-123", "ABC-123", {}},
        {"Code 128 B", B::bcCode128B, "Invoice #42, 7", "Invoice #42, 7", {}},
        {"Code 128 C", B::bcCode128C, "123456", "123456", {}},
        {"Code 128 C odd", B::bcCode128C, "12345", "012345", {}},
        {"GS1-128 C", B::bcCodeEAN128C, "0106291041500213", "0106291041500213", {}},
        {"GS1-128 B", B::bcCodeEAN128B, "10ABC123", "10ABC123", {}},
        {"Interleaved 2 of 5", B::bcCode_2_5_interleaved, "12345678", "12345678", {"-Si25.enable"}},
        {"Interleaved 2 of 5 odd", B::bcCode_2_5_interleaved, "1234567", "01234567", {"-Si25.enable"}},
        {"Codabar", B::bcCodeCodabar, "40156", "A40156B", {"-Scodabar.enable"}},
    };
    const kvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.File(std::string(c.Name) + ".png");
        ASSERT_TRUE(DrawBars(c.Type, c.Text).save(QString::fromStdString(file), "PNG"));
        EXPECT_EQ(stktest::Zbar(file, c.Options), c.Expected);
    }
}

// MakeData fills the module table, so it is called again after each change and before Modules is
// read. The four entries are the widths in pixels of elements one to four steps wide.
TEST(TBarcodeSticker, ModuleTableFollowsTheRatio) {
    TBarcodeSticker sticker;
    sticker.SetCaption("12");
    (void)sticker.MakeData();
    EXPECT_EQ(sticker.Modules(), (std::array<Integer, 4>{3, 6, 9, 12}));
    sticker.SetBarCodeType(B::bcCode_2_5_matrix);
    (void)sticker.MakeData();
    // The numbers fit a wide element of 2.25 modules: 3 * 2.25 = 6.75 rounds to 7, one and a half
    // times 7 is cut to 10, and twice 7 is 14. With the usual ratio of 2 the row is 3, 6, 9, 12.
    EXPECT_EQ(sticker.Modules(), (std::array<Integer, 4>{3, 7, 10, 14}));
    sticker.SetBarCodeType(B::bcCodeEAN13);
    (void)sticker.MakeData();
    // The wider ratio belongs to the matrix type alone and must not stay behind when the type
    // changes.
    EXPECT_EQ(sticker.Modules(), (std::array<Integer, 4>{3, 6, 9, 12}));
    // Widths are not held in 8 bits: wide modules keep their true widths.
    sticker.SetModul(40);
    (void)sticker.MakeData();
    EXPECT_EQ(sticker.Modules(), (std::array<Integer, 4>{40, 80, 120, 160}));
    sticker.SetBarCodeType(B::bcCode_2_5_matrix);
    sticker.SetModul(29);
    (void)sticker.MakeData();
    // The same steps at Modul 29: 65.25 rounds to 65, 97.5 is cut to 97, and 65 doubles to 130.
    EXPECT_EQ(sticker.Modules(), (std::array<Integer, 4>{29, 65, 97, 130}));
    sticker.SetModul(0);
    (void)sticker.MakeData();
    EXPECT_EQ(sticker.Modules()[0], 1) << "a module below 1 reads as 1";
    // An EAN-13 is 95 modules wide.
    sticker.SetBarCodeType(B::bcCodeEAN13);
    sticker.SetModul(2);
    // The 95 modules are two guards of 3, a centre of 5 and twelve digits of 7. At 2 pixels each
    // they make 190.
    EXPECT_EQ(sticker.BarCodeWidth(), 190);
}

TEST(TBarcodeSticker, EncodersKeepTheirDataRules) {
    EXPECT_EQ(Encode(B::bcCodeEAN13, "400638133393"), Encode(B::bcCodeEAN13, "4006381333931"))
        << "twelve digits: the check digit computed";
    // Data longer than thirteen digits is cut at the end, so the last 0 is dropped before the
    // check digit is looked at.
    EXPECT_EQ(Encode(B::bcCodeEAN13, "40063813339310"), Encode(B::bcCodeEAN13, "4006381333931"));
    // Empty data is filled with zeros, whose check digit is 0 as well.
    EXPECT_EQ(Encode(B::bcCodeEAN13, ""), Encode(B::bcCodeEAN13, "0000000000000"));
    EXPECT_EQ(Encode(B::bcCode128C, "123"), Encode(B::bcCode128C, "0123"));
    // Code 128 replaces a character its set lacks with a space: a tab in set B, a lower-case
    // letter in set A. The length of the text is kept.
    EXPECT_EQ(Encode(B::bcCode128B, "\t"), Encode(B::bcCode128B, " "));
    EXPECT_EQ(Encode(B::bcCode128A, "a"), Encode(B::bcCode128A, " "));
    // Code 39 instead leaves such characters out, so a text of nothing but lower-case letters
    // encodes like an empty one.
    EXPECT_EQ(Encode(B::bcCode39, "abc"), Encode(B::bcCode39, ""));
    // The extended set writes a lower-case letter as a pair from the basic set, a shift sign and
    // the capital.
    EXPECT_EQ(Encode(B::bcCode93Extended, "a"), Encode(B::bcCode93, "}A"));
    const B digitsOnly[] = {B::bcCode_2_5_interleaved, B::bcCode_2_5_industrial, B::bcCode_2_5_matrix,
                            B::bcCode128C,  B::bcCodeMSI,  B::bcCodePostNet,  B::bcCodeEAN8,
                            B::bcCodeEAN13, B::bcCodeUPC_A, B::bcCodeUPC_E0, B::bcCodeUPC_E1,
                            B::bcCodeUPC_Supp2, B::bcCodeUPC_Supp5, B::bcCodeEAN128C};
    for (B type : digitsOnly) {
        SCOPED_TRACE(FBaseBarCodeTypeNames[size_t(type)]);
        // One letter spoils the whole text: the result is the fixed string "0000", not the bars of
        // the remaining digits. The digits-only text after it shows that the string comes from the
        // letter and not from the length.
        EXPECT_EQ(Encode(type, "12A4"), "0000");
        EXPECT_NE(Encode(type, "1234"), "0000");
    }
}

// What the zxing-cpp reader beside the test program reads in an image of
// the formats given ("EAN-13"), as text; empty when it finds nothing.
std::string Zxing(const std::string& File, const std::string& Format) {
    // The reader is looked for in the directory of the running test, found through Linux's
    // /proc/self/exe, so the working directory does not matter.
    int status = -1;
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zxing_barcode").string();
    const std::string out = kvtest::RunTool({program, "read", File, Format}, status);
    const size_t line = out.find('\n');
    if (status != 0 || line == std::string::npos) return "";
    std::string text;
    // The text is taken from the second line of output as two hex digits a byte: "34303036"
    // becomes "4006". The loop needs a full pair before it reads, and stops at the end of the
    // line.
    for (size_t i = line + 1; i + 1 < out.size() && out[i] != '\n'; i += 2)
        text += static_cast<char>(std::stoi(out.substr(i, 2), nullptr, 16));
    return text;
}

bool HaveZxing() {
    return std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zxing_barcode");
}

TEST(TBarcodeSticker, EanAndUpcDataWithoutItsCheckDigitGetsItComputed) {
    if (!kvtest::HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    struct Case {
        const char* Name;
        B Type;
        std::string Text;
        std::string Read;
        const char* ZxingFormat;
        std::vector<std::string> ZbarOptions;
    };
    // Short data is filled with zeros on the left and then gets its check digit. For EAN-8 "123"
    // becomes 0000123, whose weighted sum is 1 * 3 + 2 * 1 + 3 * 3 = 14, so the digit is 6. EAN-13
    // "12345" sums to 33 and gets 7, and UPC-A "4321" sums to 18 and gets 2. Fourteen digits lose
    // the last one, and the thirteenth is then a correct check digit.
    const Case cases[] = {
        {"EAN-8 of 7 digits", B::bcCodeEAN8, "5512345", "55123457", "EAN-8", {}},
        {"EAN-8 of 3 digits", B::bcCodeEAN8, "123", "00001236", "EAN-8", {}},
        {"EAN-8 with its digit", B::bcCodeEAN8, "96385074", "96385074", "EAN-8", {}},
        {"EAN-13 of 12 digits", B::bcCodeEAN13, "629104150021", "6291041500213", "EAN-13", {}},
        {"EAN-13 of 5 digits", B::bcCodeEAN13, "12345", "0000000123457", "EAN-13", {}},
        {"EAN-13 empty", B::bcCodeEAN13, "", "0000000000000", "EAN-13", {}},
        {"EAN-13 of 14 digits", B::bcCodeEAN13, "62910415002139", "6291041500213", "EAN-13", {}},
        {"UPC-A of 11 digits", B::bcCodeUPC_A, "03600029145", "036000291452", "UPC-A", {"-Supca.enable"}},
        {"UPC-A of 4 digits", B::bcCodeUPC_A, "4321", "000000043212", "UPC-A", {"-Supca.enable"}},
        {"UPC-A with its digit", B::bcCodeUPC_A, "012345678905", "012345678905", "UPC-A", {"-Supca.enable"}},
    };
    const bool zxing = HaveZxing();
    const kvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.File(std::string(c.Name) + ".png");
        ASSERT_TRUE(DrawBars(c.Type, c.Text).save(QString::fromStdString(file), "PNG"));
        EXPECT_EQ(stktest::Zbar(file, c.ZbarOptions), c.Read);
        // The second reader confirms the first where it was built, and its absence does not stop
        // the loop.
        if (zxing) {
            EXPECT_EQ(Zxing(file, c.ZxingFormat), c.Read);
        }
    }
    // The skip comes after all cases were read with zbar, so it only reports that the second
    // reading is absent. A failure recorded earlier still fails the test.
    if (!zxing) GTEST_SKIP() << "read with zbar only: zxing_barcode was not built";
}

TEST(TBarcodeSticker, EanAndUpcDataWithAWrongCheckDigitIsRefused) {
    struct Case {
        B Type;
        std::string Text;
        const char* Message;
    };
    // The digit in each message is the one computed from the data before it. For 5512345 the
    // weighted sum is 53, which needs 7 to reach 60. The fourteen-digit text is cut to thirteen
    // before the comparison, but the message quotes it whole.
    const Case cases[] = {
        {B::bcCodeEAN8, "55123458", "Cannot encode \"55123458\" as EAN-8: its check digit should be 7"},
        {B::bcCodeEAN13, "4006381333932", "Cannot encode \"4006381333932\" as EAN-13: its check digit should be 1"},
        {B::bcCodeEAN13, "40063813339320", "Cannot encode \"40063813339320\" as EAN-13: its check digit should be 1"},
        {B::bcCodeUPC_A, "012345678900", "Cannot encode \"012345678900\" as UPC-A: its check digit should be 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            (void)Encode(c.Type, c.Text);
            // ADD_FAILURE records the failure and lets the loop go on, so one type that accepts
            // wrong data does not hide the others.
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_STREQ(E.what(), c.Message);
        }
    }
    // The designer shows the refusal where the bars would be; a print passes it on.
    TBarcodeSticker sticker;
    sticker.SetBarCodeType(B::bcCodeEAN13);
    sticker.SetCaption("4006381333932");
    sticker.SetBounds(10, 10, 300, 120);
    QImage shown;
    EXPECT_NO_THROW(shown = PaintItem(sticker, psDesigning));
    // The image starts out white, so a pixel darker than mid-grey means that something was drawn.
    // The wording itself is not checked.
    int darkest = 255;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    EXPECT_LT(darkest, 128) << "the message is not drawn";
    // In print the error has to reach the caller, because a message in place of the bars would end
    // up on the label.
    EXPECT_THROW((void)PaintItem(sticker, psPrinting), Exception);
}

// Unlike Code 39, which drops unknown characters, Code 93 and Codabar stop with an error. The
// first quotes the class and all of the data, the second only the character at fault.
TEST(TBarcodeSticker, Code93RefusesWhatItsSetLacks) {
    try {
        (void)Encode(B::bcCode93, "AB-c");
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "TBarcodeSticker:Code93 bad Data <AB-c>");
    }
    try {
        (void)Encode(B::bcCodeCodabar, "12X");
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "invalida charX");
    }
}

// Twenty characters are enough for the weights of K to start over: with C there are 21 values, so
// the leftmost six get weights 1 to 6 again.
TEST(TBarcodeSticker, Code93CheckWeightsWrap) {
    // C weights run 1..20, K weights 1..15 (from the rightmost, C included).
    const std::string data = "ABCDEFGHIJKLMNOPQRST";
    std::vector<Integer> values;
    // A letter's value is 10 plus its place in the alphabet, so A is 10 and T is 29.
    for (char c : data)
        values.push_back(10 + (c - 'A'));
    auto check = [](const std::vector<Integer>& V, Integer Max) {
        Integer sum = 0;
        // Weights run from the right, starting at 1, and return to 1 after Max values.
        for (size_t i = 0; i < V.size(); ++i)
            sum += V[V.size() - 1 - i] * Integer(i % size_t(Max) + 1);
        return sum % 47;
    };
    // C joins the values before K is computed, since K covers it too. Here C is 3430 % 47 = 46 and
    // K is 2741 % 47 = 15. With weights that did not wrap K would be 12, so the test can tell the
    // two apart.
    values.push_back(check(values, 20));
    const Integer k = check(values, 15);
    const std::string pattern = Encode(B::bcCode93, data);
    // Start (6 elements), 20 data, C, K, stop (7): K's six elements before the stop.
    const std::string kPattern = pattern.substr(pattern.size() - 7 - 6, 6);
    // Start, 20 data characters, C and K are 23 characters of six elements, and the stop has
    // seven: 145 in all.
    EXPECT_EQ(pattern.size(), size_t(6 * 23 + 7));
    std::string expected;
    static const char* table[] = {"131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
                                  "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
                                  "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
                                  "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
                                  "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
                                  "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
    const char* widths = table[k];
    // Bars stand at even places and are written from '5' up, spaces at odd places from '0' up,
    // each by its width less one. K = 15 has the widths 231111 and so becomes "625050".
    for (int i = 0; i < 6; ++i)
        expected += static_cast<char>((i % 2 == 0 ? '5' : '0') + (widths[i] - '1'));
    EXPECT_EQ(kPattern, expected);
}

TEST(TBarcodeSticker, BarsAndSpacesTakeTheirColours) {
    TBarcodeSticker sticker;
    sticker.SetBarCodeType(B::bcCode_2_5_industrial);
    sticker.SetCaption("1");
    sticker.SetBarColor(clRed);
    sticker.SetBkColor(clBlue);
    const std::string data = sticker.MakeData();
    // The digits are start, data and stop. '6' is a bar of two modules, '5' a bar of one and '0' a
    // space of one, which at the default module of 3 gives 6, 3 and 3 pixels.
    EXPECT_EQ(data, "606050" "6050505060" "605060");
    QImage image = stktest::WhiteImage(200, 60);
    TCanvas canvas(&image);
    // The rectangle is wider than the 84 pixels of the symbol. The bars keep their module widths
    // from the left edge and are not stretched to fill it.
    sticker.DrawBarcode(canvas, TRect{0, 0, 200, 50});
    canvas.ReleasePainter();
    // The first bar is 6 wide, the space after it 3, then 6 of bar again.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(image.pixel(x, 25), qRgb(255, 0, 0)) << x;
    for (int x = 6; x < 9; ++x)
        EXPECT_EQ(image.pixel(x, 25), qRgb(0, 0, 255)) << x;
    EXPECT_EQ(image.pixel(9, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(9, 50), qRgb(255, 0, 0)) << "polygons fill their outline: H + 1 rows";
    EXPECT_EQ(image.pixel(9, 51), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.Pen().Color(), clBlack) << "the canvas's pen is kept";

    // POSTNET's short bars stand on the bottom line, two fifths high.
    sticker.SetBarCodeType(B::bcCodePostNet);
    // The digit 1 is three short bars and two tall ones. 'A' marks a short bar, '5' a tall one and
    // '1' the space between, with a tall frame bar at either end.
    sticker.SetCaption("1");
    EXPECT_EQ(sticker.MakeData(), "51" "A1A1A15151" "5");
}

// --- items ---------------------------------------------------------------------------------------

TEST(TTextSticker, ABoundTextShowsItsFieldsCaptionWhileDesigning) {
    // The field's name and caption differ on purpose, so the painting shows which of them is used.
    // The item is bound by name first and finds its field when the supplier arrives.
    auto painter = rtl::New<TStickersPainter>();
    auto* bound = Place<TTextSticker>(*painter);
    bound->SetFieldName("Price_1");
    auto supplier = rtl::New<TDataSupplier>();
    supplier->AddField(std::make_unique<TValueField>(supplier.get(), "Price_1", "Price", "19.95"));
    (void)painter->SetSupplier(std::move(supplier));

    // A second painter holds unbound texts at the same bounds. Equal images then mean that the
    // bound item showed exactly that text.
    auto other = rtl::New<TStickersPainter>();
    auto* placeholder = Place<TTextSticker>(*other);
    placeholder->SetCaption("[Price]");
    auto* value = Place<TTextSticker>(*other);
    value->SetCaption("19.95");

    EXPECT_EQ(PaintItem(*bound, psDesigning), PaintItem(*placeholder, psDesigning));
    EXPECT_EQ(PaintItem(*bound, psPreview), PaintItem(*value, psPreview));
    EXPECT_NE(PaintItem(*bound, psPreview), PaintItem(*placeholder, psPreview));
}

TEST(TCounterSticker, CopiesCountOnAndEveryPreviewRestarts) {
    auto painter = rtl::New<TStickersPainter>();
    auto* counter = Place<TCounterSticker>(*painter);
    counter->SetStart(5);
    counter->SetFormatText("No. #");
    counter->BeginPreview();
    std::vector<std::string> shown;
    // Text() only reads the number and painting a preview moves it on, so each pass reads first
    // and paints after.
    for (int copy = 0; copy < 3; ++copy) {
        shown.push_back(counter->Text());
        (void)PaintItem(*counter, psPreview);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"No. 5", "No. 6", "No. 7"}));
    // A new preview starts again from Start, not from the 8 the last copy left behind.
    counter->BeginPreview();
    EXPECT_EQ(counter->Text(), "No. 5");
    (void)PaintItem(*counter, psPreview);
    (void)PaintItem(*counter, psDesigning);
    EXPECT_EQ(counter->Text(), "No. 5") << "designing shows the start";
}

TEST(TExBarcodeSticker, AnEmptyTextPaintsOnlyWhite) {
    auto painter = rtl::New<TStickersPainter>();
    auto* barcode = Place<TExBarcodeSticker>(*painter);
    const QImage image = PaintItem(*barcode, psPreview, qRgb(255, 0, 0));
    // The drawing rectangle (13, 13, 307, 127) is white, the rest untouched.
    EXPECT_EQ(stktest::CountColour(image, qRgb(255, 255, 255), 13, 13, 307, 127), 294 * 114);
    // The whole image holds as many white pixels as the drawing rectangle alone, 294 * 114, so
    // none were painted outside it. The rectangle is the item's bounds less 3 pixels on each side.
    EXPECT_EQ(stktest::CountColour(image, qRgb(255, 255, 255), 0, 0, 320, 140), 294 * 114);

    barcode->SetBarcodeType(bcEAN_13);
    barcode->SetBarWidth(10);
    barcode->SetCaption("4006381333931");
    // The spaces between the bars keep what was below; around the symbol it is white.
    const QImage drawn = PaintItem(*barcode, psPreview, qRgb(255, 0, 0));
    // The limits are loose on purpose: they show that bars and a white surround are there without
    // fixing the exact layout.
    EXPECT_GT(stktest::CountColour(drawn, qRgb(0, 0, 0), 13, 13, 307, 127), 500);
    EXPECT_GT(stktest::CountColour(drawn, qRgb(255, 255, 255), 13, 13, 307, 127), 1000);

    // No supplier is set, so there is no field caption to show and the name itself stands in the
    // brackets.
    barcode->SetFieldName("Code");
    auto* text = Place<TTextSticker>(*painter);
    text->SetCaption("[Code]");
    EXPECT_EQ(PaintItem(*barcode, psDesigning, qRgb(255, 0, 0)), PaintItem(*text, psDesigning, qRgb(255, 0, 0)))
        << "a bound barcode shows its field name while designing";
}

// The framework's encoder decides as the stickers' own: short data gets its
// check digit, a wrong one is refused, shown while designing, raised in print.
TEST(TExBarcodeSticker, EanDataGetsItsCheckDigitAndAWrongOneIsRefused) {
    auto painter = rtl::New<TStickersPainter>();
    auto* barcode = Place<TExBarcodeSticker>(*painter);
    barcode->SetBarcodeType(bcEAN_13);
    barcode->SetBarWidth(15);
    barcode->SetCaption("4006381333932");
    QImage shown;
    EXPECT_NO_THROW(shown = PaintItem(*barcode, psDesigning));
    // All pixels less the white ones are those the message inked; one is enough here.
    EXPECT_GT(320 * 140 - stktest::CountColour(shown, qRgb(255, 255, 255), 0, 0, 320, 140), 0)
        << "the message is not drawn";
    EXPECT_THROW((void)PaintItem(*barcode, psPrinting), Exception);

    // The twelve digits lack the check digit, and the reader at the end must find it as the final
    // 1.
    barcode->SetCaption("400638133393");
    const QImage printed = PaintItem(*barcode, psPrinting);
    // The checks above need no reader and have already run; only the decoding is skipped.
    if (!kvtest::HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    const kvtest::TempDir dir;
    const std::string file = dir.File("ean13.png");
    ASSERT_TRUE(printed.save(QString::fromStdString(file), "PNG"));
    EXPECT_EQ(stktest::Zbar(file), "4006381333931");
}

TEST(TCheckSticker, RightAlignmentPutsTheBoxAtTheRight) {
    auto painter = rtl::New<TStickersPainter>();
    auto* check = Place<TCheckSticker>(*painter);
    check->SetChecked(true);
    check->SetFormat(TTextFlags{txtRight, txtMiddle});
    const QImage right = PaintItem(*check, psDesigning);
    check->SetFormat(TTextFlags{txtLeft, txtMiddle});
    const QImage left = PaintItem(*check, psDesigning);
    // Counts what is not white in a strip 45 pixels wide over the item's full height of 120. The
    // strips used below lie at the item's two ends, so the box must ink one and leave the other
    // empty.
    auto inked = [](const QImage& Image, int L, int R) {
        return 45 * 120 - stktest::CountColour(Image, qRgb(255, 255, 255), L, 10, R, 130);
    };
    EXPECT_GT(inked(right, 265, 310), 20);
    EXPECT_EQ(inked(right, 10, 55), 0);
    EXPECT_GT(inked(left, 10, 55), 20);
    EXPECT_EQ(inked(left, 265, 310), 0);

    // Bound: the field's Boolean in preview, Checked while designing.
    check->SetChecked(false);
    auto supplier = rtl::New<TDataSupplier>();
    // The field's text "1" reads as true while Checked is false, so a preview that ignored the
    // field would look the same as the design view.
    supplier->AddField(std::make_unique<TValueField>(supplier.get(), "Taxed", "Taxed", "1"));
    (void)painter->SetSupplier(std::move(supplier));
    check->SetFieldName("Taxed");
    EXPECT_NE(PaintItem(*check, psPreview), PaintItem(*check, psDesigning));
}

TEST(TImageSticker, APictureIsCentredOrKeepsItsCorner) {
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(qRgb(0, 128, 0));
    TPicture picture;
    picture.Assign(small);
    auto painter = rtl::New<TStickersPainter>();
    auto* image = Place<TImageSticker>(*painter);
    // The picture travels as text, the same form in which the item stores it.
    image->SetImageData(prmUtils::ImageToText(&picture, "png"));
    image->SetCenter(true);
    QImage drawn = PaintItem(*image, psPreview);
    // Drawing rectangle 13..307 x 13..127: centred at 13 + 137, 13 + 52.
    EXPECT_EQ(drawn.pixel(150, 65), qRgb(0, 128, 0));
    EXPECT_EQ(drawn.pixel(149, 65), qRgb(255, 255, 255));
    // Exactly 20 * 10 = 200 green pixels: the picture is drawn at its own size and neither
    // stretched nor cut.
    EXPECT_EQ(stktest::CountColour(drawn, qRgb(0, 128, 0), 0, 0, 320, 140), 200);

    QImage large(400, 200, QImage::Format_RGB32);
    large.fill(qRgb(0, 0, 128));
    picture.Assign(large);
    image->SetImageData(prmUtils::ImageToText(&picture, "png"));
    // Center is still on, but the picture is larger than the rectangle. Centring would start it at
    // 13 - 53 = -40 and lose its left part, so it is held at the top left corner instead.
    drawn = PaintItem(*image, psPreview);
    EXPECT_EQ(drawn.pixel(13, 13), qRgb(0, 0, 128));
    // The column just left of the drawing rectangle must stay white, so a large picture does not
    // spill over the edge.
    EXPECT_EQ(drawn.pixel(12, 13), qRgb(255, 255, 255));

    // Text that cannot be decoded must not raise an error. It also replaces the earlier picture,
    // so the image stays entirely white.
    image->SetImageData("bmp:not a picture");
    EXPECT_EQ(stktest::CountColour(PaintItem(*image, psPreview), qRgb(255, 255, 255), 0, 0, 320, 140), 320 * 140);
}
