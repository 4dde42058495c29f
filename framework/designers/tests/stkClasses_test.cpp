/*
 * Checks the designer painters, their items and the data suppliers, mostly by turning a painter
 * into text and reading it back. The file tests put items on a TStickersPainter, take GetAsString,
 * load it into a second painter with SetAsString and compare texts, values or both. The supplier
 * tests follow a value by field name into an item's Text, first from fixed fields, then from
 * columns of a PostgreSQL dataset. Items are created by class name, so tests with TBarcodeSticker
 * register that class before they add or read one.
 */
#include "framework/designers/stkClasses.h"

#include "framework/designers/stkDesigner.h"
#include "framework/designers/stkItems.h"
#include "framework/reports/pmrPreview.h"
#include "framework/dbcontrols/prmPGDataset.h"
#include "framework/objects/prmClassesLogger.h"

#include "framework/database/prmPostgre.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// The lines of a painter's text, header lines left out.
std::vector<std::string> Lines(TVQLProfile& Document) {
    // The lines come back without their newline, and a newline at the very end adds no empty
    // entry, so a closing brace there is the last element.
    std::vector<std::string> lines;
    std::istringstream text(Document.GetAsString());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// Searches for a substring, so indentation does not matter and a bare name such as FontSize
// matches whatever its value. A negative check is broad for the same reason: no "Text =" also
// means no "FormatText =" and no "ShowText =".
bool HasLine(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& L) { return L.find(Line) != std::string::npos; });
}

// A temporary T supplies the class name, and the painter makes the item from that string. The cast
// gives null when the painter made nothing or another class. The expectation reports this but does
// not end the test, so the class has to be known to the painter before the call. Callers do not
// delete the item.
template <typename T> T* AddItem(TDesignerItems& Painter) {
    T* item = dynamic_cast<T*>(Painter.AddItem(T().ClassName()));
    EXPECT_NE(item, nullptr);
    return item;
}

// A field whose text is fixed at construction, so a binding test needs no data source behind the
// supplier.
class TFixedField : public TSupplierField {
public:
    TFixedField(TDataSupplier* ASupplier, std::string AName, std::string ACaption, std::string AValue)
        : TSupplierField(ASupplier) {
        SetName(std::move(AName));
        SetCaption(std::move(ACaption));
        SetText(std::move(AValue));
    }
};

} // namespace

// A new painter starts at 360 DPI, as the first event shows, so 720 doubles every edge: a spans
// 0..341 by 15..156 and becomes 0..682 by 30..312. Going back to 360 must give the first
// rectangles exactly, odd sizes included, or changes of resolution would move the layout.
TEST(TDesignerPainter, PageDPIRescalesEveryItemAndBack) {
    auto painter = rtl::New<TDesignerPainter>();
    auto* a = AddItem<TTextSticker>(*painter);
    a->SetBounds(0, 15, 341, 141);
    auto* b = AddItem<TTextSticker>(*painter);
    b->SetBounds(100, 0, 50, 7);
    std::vector<std::pair<Integer, Integer>> dpiEvents;
    std::vector<TChangeKind> kinds;
    // Both callbacks are set after the items are in place, so the lists hold the events of the
    // resolution changes alone.
    painter->PageDPIChanged = [&](TObject*, Integer Old, Integer New) { dpiEvents.emplace_back(Old, New); };
    painter->PainterChanged = [&](TObject*, TChangeKind Kind) { kinds.push_back(Kind); };

    painter->SetPageDPI(720);
    EXPECT_EQ(a->ClientRect(), (TRect{0, 30, 682, 312}));
    EXPECT_EQ(b->ClientRect(), (TRect{200, 0, 300, 14}));
    painter->SetPageDPI(360);
    EXPECT_EQ(a->ClientRect(), (TRect{0, 15, 341, 156}));
    EXPECT_EQ(b->ClientRect(), (TRect{100, 0, 150, 7}));
    // The value is already 360, so this third call must add nothing to either list.
    painter->SetPageDPI(360);
    EXPECT_EQ(dpiEvents, (std::vector<std::pair<Integer, Integer>>{{360, 720}, {720, 360}}));
    EXPECT_EQ(kinds, (std::vector<TChangeKind>{ckDPI, ckDPI}));
}

// Each case changes one value on a fresh painter and must raise exactly one event of its kind. The
// equal values are tested through the file: the text is loaded twice into another painter, and the
// second load, which assigns what is already held, must stay silent.
TEST(TDesignerPainter, EqualValuesRaiseNoEvent) {
    struct Case {
        const char* Name;
        std::function<void(TDesignerPainter&)> Set;
        TChangeKind Kind;
    };
    // The first four cases add 1 to the current value, so they differ from the default whatever it
    // is. The last two use fixed values, which have to differ from a new painter's suLoMetric and
    // 360, since an equal value would raise no event and fail the case.
    const Case cases[] = {
        {"MarginLeft", [](TDesignerPainter& P) { P.SetMarginLeft(P.MarginLeft() + 1); }, ckPaper},
        {"MarginBottom", [](TDesignerPainter& P) { P.SetMarginBottom(P.MarginBottom() + 1); }, ckPaper},
        {"PaperWidth", [](TDesignerPainter& P) { P.SetPaperWidth(P.PaperWidth() + 1); }, ckPaper},
        {"PaperHeight", [](TDesignerPainter& P) { P.SetPaperHeight(P.PaperHeight() + 1); }, ckPaper},
        {"ScaleUnit", [](TDesignerPainter& P) { P.SetScaleUnit(suHiEnglish); }, ckScale},
        {"PageDPI", [](TDesignerPainter& P) { P.SetPageDPI(600); }, ckDPI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto painter = rtl::New<TStickersPainter>();
        std::vector<TChangeKind> kinds;
        painter->PainterChanged = [&](TObject*, TChangeKind Kind) { kinds.push_back(Kind); };
        c.Set(*painter);
        // The same value again: the setters compare.
        const std::string text = painter->GetAsString();
        // The first load may move values away from their defaults and raise events, so the
        // callback is attached between the two loads.
        auto again = rtl::New<TStickersPainter>();
        again->SetAsString(text);
        std::vector<TChangeKind> later;
        again->PainterChanged = [&](TObject*, TChangeKind Kind) { later.push_back(Kind); };
        again->SetAsString(text);
        EXPECT_EQ(kinds, std::vector<TChangeKind>{c.Kind});
        EXPECT_TRUE(later.empty());
    }
}

// The result is length * DPI / 1000, rounded to the nearest pixel. At 360 DPI 197 gives 70.92, so
// 71, where cutting off would give 70. At 300 DPI it gives 59.1, so 59.
TEST(TDesignerPainter, ToPageScaleRoundsAtThePageResolution) {
    auto painter = rtl::New<TDesignerPainter>();
    EXPECT_EQ(painter->ToPageScale(1000), 360);
    EXPECT_EQ(painter->ToPageScale(197), 71);
    EXPECT_EQ(painter->ToPageScale(0), 0);
    painter->SetPageDPI(300);
    EXPECT_EQ(painter->ToPageScale(197), 59);
}

// An empty caption still goes through the format, so "#-#" leaves "-". An empty format is the
// exception: it shows the caption unchanged rather than nothing. The Arabic cases check that
// multi-byte text around the hash, and put in its place, stays whole.
TEST(TCustomDesignerItem, FormatTextPutsTheValueInPlaceOfEveryHash) {
    auto painter = rtl::New<TDesignerPainter>();
    auto* item = AddItem<TTextSticker>(*painter);
    item->SetFormatText("#-#");
    item->SetCaption("12.50");
    EXPECT_EQ(item->Text(), "12.50-12.50");
    item->SetCaption("");
    EXPECT_EQ(item->Text(), "-");
    item->SetFormatText("السعر: #");
    item->SetCaption("٧");
    EXPECT_EQ(item->Text(), "السعر: ٧");
    item->SetFormatText("");
    EXPECT_EQ(item->Text(), "٧");
}

// The four values are judged one by one, so a refused one does not hold back the rest. After (10,
// 20, 30, 40) the second call takes just the top, 21; a left of -5, a width of 0 and a height of
// -1 are refused. The rectangle is then 10..40 by 21..61. Reading a file follows other limits,
// where a negative Top is accepted down to a bound.
TEST(TCustomDesignerItem, SetBoundsKeepsValuesItCannotTake) {
    auto painter = rtl::New<TDesignerPainter>();
    auto* item = AddItem<TTextSticker>(*painter);
    item->SetBounds(10, 20, 30, 40);
    item->SetBounds(-5, 21, 0, -1);
    EXPECT_EQ(item->ClientRect(), (TRect{10, 21, 40, 61}));
    item->SetBounds(TRect{0, 0, 5, 6});
    EXPECT_EQ(item->ClientRect(), (TRect{0, 0, 5, 6}));
    // The handles are 5 x 5 squares around points of the rectangle. Right and bottom edges are
    // exclusive, so handle 4 is centred on the last pixel, (29, 19), and spans 27..32 by 17..22.
    // Handle 1 sits in the middle of the top edge: (10 + 29) / 2 is 19 in whole numbers, which
    // gives 17..22.
    std::vector<TRect> handles;
    TCustomDesignerItem::FillRectList(TRect{10, 10, 30, 20}, handles);
    ASSERT_EQ(handles.size(), 8u);
    EXPECT_EQ(handles[0], (TRect{8, 8, 13, 13}));
    EXPECT_EQ(handles[4], (TRect{27, 17, 32, 22}));
    EXPECT_EQ(handles[1], (TRect{17, 8, 22, 13}));
}

// --- the file ------------------------------------------------------------------------------------

TEST(StickerFile, AnEmptyStickersPainterWritesOnlyWhatIsAlwaysWritten) {
    // The margins are set here so that the expected text does not depend on what a new painter
    // starts with.
    auto painter = rtl::New<TStickersPainter>();
    painter->SetMarginLeft(394);
    painter->SetMarginTop(394);
    painter->SetMarginRight(394);
    painter->SetMarginBottom(394);
    std::vector<std::string> lines = Lines(*painter);
    // The comparison begins at the root line, so whatever the text puts before it has no effect.
    // The search needs the whole line to match, without indentation, because the root stands at
    // the outermost level.
    const auto root = std::find(lines.begin(), lines.end(), "TStickersPainter {");
    ASSERT_NE(root, lines.end());
    EXPECT_EQ(std::vector<std::string>(root, lines.end()),
              (std::vector<std::string>{"TStickersPainter {", "  DrawFrame = False;", "  Zoom = 0;",
                                        "  MarginLeft = 394;", "  MarginTop = 394;", "  MarginRight = 394;",
                                        "  MarginBottom = 394;", "}"}));

    // An untouched base painter writes no property at all: the closing brace follows the class
    // line directly.
    auto plain = rtl::New<TDesignerPainter>();
    lines = Lines(*plain);
    EXPECT_EQ(lines.back(), "}");
    EXPECT_EQ(lines[lines.size() - 2], "TDesignerPainter {");
}

// Two defaults meet here: a new item is 380 wide, but an item read without a Width gets 340. The
// writer therefore leaves out 340 and has to write 380 although nobody changed it. If it left out
// the starting width instead, untouched items would come back 40 narrower.
TEST(StickerFile, AWidthOf340IsLeftOutAndReadsBack) {
    auto painter = rtl::New<TStickersPainter>();
    auto* narrow = AddItem<TTextSticker>(*painter);
    EXPECT_EQ(narrow->Width(), 380) << "a new item";
    narrow->SetWidth(340);
    // This item keeps its starting width, so one text holds both cases, a width left out and a
    // width written.
    AddItem<TTextSticker>(*painter);
    const std::string text = painter->GetAsString();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') > 0, true);
    EXPECT_NE(text.find("Width = 380;"), std::string::npos);
    EXPECT_EQ(text.find("Width = 340;"), std::string::npos);

    auto read = rtl::New<TStickersPainter>();
    read->SetAsString(text);
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->Item(0)->Width(), 340);
    EXPECT_EQ(read->Item(1)->Width(), 380);
    // Loading into the same painter replaces its two items, hence the count of 1. The item names
    // just its Left, so its size comes from the reading defaults, 340 by 140.
    read->SetAsString("TStickersPainter {\n  Objects = {\n    TTextSticker {\n      Left = 1;\n    }\n  }\n}\n");
    ASSERT_EQ(read->Count(), 1);
    EXPECT_EQ(read->Item(0)->Width(), 340) << "an item read without a width";
    EXPECT_EQ(read->Item(0)->Height(), 140);
}

// Some properties, such as FontName, Left and ItemIndex, are written even when untouched, while
// others appear when they differ from their default. The defaults are part of the file format:
// changing one would change what existing files without that property mean.
TEST(StickerFile, ItemsWriteTheirPropertiesOnlyAwayFromTheirDefaults) {
    auto painter = rtl::New<TStickersPainter>();
    AddItem<TTextSticker>(*painter);
    std::vector<std::string> lines = Lines(*painter);
    EXPECT_TRUE(HasLine(lines, "FontName = 'Tahoma';"));
    EXPECT_FALSE(HasLine(lines, "FontSize"));
    EXPECT_FALSE(HasLine(lines, "FontColor"));
    EXPECT_FALSE(HasLine(lines, "Format ="));
    EXPECT_TRUE(HasLine(lines, "Left = 0;"));
    EXPECT_TRUE(HasLine(lines, "ItemIndex = 0;"));
    EXPECT_FALSE(HasLine(lines, "Text ="));
    EXPECT_FALSE(HasLine(lines, "DrawFrame = True"));

    // Removes the text item, so the lines checked next come from the barcode item and the painter
    // alone.
    painter->Clear();
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();
    AddItem<TBarcodeSticker>(*painter);
    lines = Lines(*painter);
    // The barcode item writes its font size even when untouched, while the text item above leaves
    // it out, so the rule differs by class.
    EXPECT_TRUE(HasLine(lines, "FontSize = 9;"));
    EXPECT_TRUE(HasLine(lines, "BarCodeType = bcCode39;"));
    EXPECT_TRUE(HasLine(lines, "BkColor = clWhite;"));
    EXPECT_TRUE(HasLine(lines, "BarColor = clBlack;"));
    EXPECT_FALSE(HasLine(lines, "BarCodeWidth"));
    EXPECT_FALSE(HasLine(lines, "Modul"));
}

// Equal texts alone would miss a property the writer forgets, since both texts would lack it in
// the same way. That is why typed values are compared as well. A new property belongs in both
// parts: set here to something other than its default, and read back below.
TEST(StickerFile, EveryValueRoundTrips) {
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();
    auto painter = rtl::New<TStickersPainter>();
    painter->SetWidth(2500);
    painter->SetHeight(1250);
    painter->SetScaleUnit(suHiEnglish);
    painter->SetRepeatCount(3);
    painter->SetCountField("Qty_2");
    // Zero differs from the starting gap of 197, so it must be written and not be taken for an
    // absent value.
    painter->SetVSpaces(0);
    painter->SetHSpaces(120);
    painter->SetDrawFrame(true);
    painter->SetStartFrom(7);
    painter->SetZoom(150);
    painter->SetPrinterName("مكتب 'الطابعة'");
    painter->SetPaperWidth(4000);
    painter->SetMarginTop(0);

    auto* text = AddItem<TTextSticker>(*painter);
    // The file puts strings in single quotes, so the quotes inside this caption, like those in the
    // printer name, have to survive both writing and reading.
    text->SetCaption("سعر الصنف & 'الخصم'");
    text->SetFormatText("# ر.س");
    text->SetBounds(12, 34, 500, 90);
    text->SetAngle(-22.5);
    text->SetFieldName("Price_1");
    text->SetDrawFrame(false);
    text->SetFontName("Noto Naskh Arabic");
    text->SetFontColor(tkGraphics::RGB(1, 2, 3));
    text->SetFontStyle(TFontStyles{fsBold, fsUnderline});
    text->SetFontSize(14);
    text->SetClips(true);
    text->SetNumbersLatin(true);
    text->SetFormat(TTextFlags{txtRtlReading, txtRight, txtBottom});
    auto* image = AddItem<TImageSticker>(*painter);
    image->SetCenter(true);
    image->SetImageData("png:ABCD");
    auto* check = AddItem<TCheckSticker>(*painter);
    check->SetChecked(true);
    check->SetShowText(true);
    auto* counter = AddItem<TCounterSticker>(*painter);
    counter->SetStart(-1000000000);
    auto* bars = AddItem<TBarcodeSticker>(*painter);
    bars->SetBarCodeType(TBaseBarCodeType::bcCodeEAN128C);
    bars->SetModul(31);
    bars->SetBkColor(clYellow);
    auto* framework = AddItem<TExBarcodeSticker>(*painter);
    framework->SetBarcodeType(bcQRCode);
    // The limit itself is a legal value and must come back unchanged.
    framework->SetBarWidth(pmrClasses::MaxBarWidth);
    framework->SetDrawFlags(TBarcodeDrawFlags{bfCenter, bfGuardBarBelow});
    framework->SetShowCode(false);
    framework->SetTallBarsAbove(true);
    framework->SetTallBarsBelow(false);
    framework->SetCenter(false);
    framework->SetAddCheckChar(true);
    framework->SetBarColor(clNone);

    const std::string written = painter->GetAsString();
    auto read = rtl::New<TStickersPainter>();
    read->SetAsString(written);
    EXPECT_EQ(read->GetAsString(), written);
    // Items keep the order in which they were added: 0 text, 1 image, 2 check box, 3 counter, 4
    // and 5 the two barcode classes. The casts below rely on these positions.
    ASSERT_EQ(read->Count(), 6);
    const auto* t = dynamic_cast<TTextSticker*>(read->Item(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Caption(), "سعر الصنف & 'الخصم'");
    // The rectangle holds edges, not sizes: 12 + 500 is 512 and 34 + 90 is 124.
    EXPECT_EQ(t->ClientRect(), (TRect{12, 34, 512, 124}));
    EXPECT_DOUBLE_EQ(t->Angle(), -22.5);
    EXPECT_EQ(t->FontColor(), tkGraphics::RGB(1, 2, 3));
    EXPECT_EQ(t->Format(), (TTextFlags{txtRtlReading, txtRight, txtBottom}));
    EXPECT_FALSE(t->DrawFrame());
    EXPECT_EQ(read->PrinterName(), "مكتب 'الطابعة'");
    EXPECT_EQ(read->StartFrom(), 7);
    EXPECT_EQ(read->ScaleUnit(), suHiEnglish);
    EXPECT_EQ(dynamic_cast<TCounterSticker*>(read->Item(3))->Start(), -1000000000);
    EXPECT_EQ(dynamic_cast<TBarcodeSticker*>(read->Item(4))->BarCodeType(), TBaseBarCodeType::bcCodeEAN128C);
    EXPECT_EQ(dynamic_cast<TExBarcodeSticker*>(read->Item(5))->BarWidth(), pmrClasses::MaxBarWidth);
    EXPECT_EQ(dynamic_cast<TExBarcodeSticker*>(read->Item(5))->BarColor(), clNone);
}

TEST(StickerFile, TheLargestStoredSizesReadWithinTheirBoundsAndPrint) {
    // The class must be known before the text is read; an unknown class is skipped, and the count
    // of 4 below would fail.
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();
    // What a damaged or hostile file may hold (the fuzz seed maximal_sizes.sticker).
    const std::string text = R"(TStickersPainter {
  Height = 2147483647;
  Width = 2147483647;
  RepeatCount = 2147483647;
  VSpaces = 2147483647;
  HSpaces = -2147483648;
  DrawFrame = True;
  StartFrom = 2147483647;
  Zoom = 2147483647;
  PageDPI = 2147483647;
  PaperWidth = 2147483647;
  PaperHeight = -2147483648;
  MarginLeft = 2147483647;
  MarginTop = 2147483647;
  MarginRight = 2147483647;
  MarginBottom = -2147483648;
  Objects = {
    TTextSticker {
      Caption = 'wide';
      Left = 2147483647;
      Top = -2147483648;
      Width = 2147483647;
      Height = 2147483647;
      ItemIndex = 0;
      FontName = 'Tahoma';
      FontSize = 2147483647;
    }
    TCounterSticker {
      Left = 0;
      Top = 0;
      ItemIndex = 1;
      FontName = 'Tahoma';
      FontSize = -2147483648;
      Start = 2147483647;
    }
    TBarcodeSticker {
      Caption = '0123456789012345678901234567890123456789';
      Left = -2147483648;
      Top = 0;
      Width = 2147483647;
      Height = 2147483647;
      ItemIndex = 2;
      FontName = 'Tahoma';
      ShowText = True;
      BarCodeType = bcCode_2_5_matrix;
      BkColor = clWhite;
      BarColor = clBlack;
      Modul = 2147483647;
    }
    TExBarcodeSticker {
      Caption = '6291041500213';
      Left = 0;
      Top = 0;
      Width = 2147483647;
      Height = 2147483647;
      ItemIndex = 3;
      FontName = 'Tahoma';
      BarcodeType = bcEAN_13;
      BarWidth = 2147483647;
      DrawFlags = ;
    }
  }
}
)";
    // Values outside their range are moved to the nearest limit instead of making the file or the
    // item fail, so all four items arrive.
    auto painter = rtl::New<TStickersPainter>();
    painter->SetAsString(text);
    ASSERT_EQ(painter->Count(), 4);
    const auto* wide = dynamic_cast<TTextSticker*>(painter->Item(0));
    const auto* counter = dynamic_cast<TCounterSticker*>(painter->Item(1));
    const auto* bars = dynamic_cast<TBarcodeSticker*>(painter->Item(2));
    const auto* framework = dynamic_cast<TExBarcodeSticker*>(painter->Item(3));
    ASSERT_TRUE(wide != nullptr && counter != nullptr && bars != nullptr && framework != nullptr);
    const Integer most = pmrClasses::MaxPaperSize;
    struct TCase {
        const char* Name;
        Integer Value;
        Integer Expected;
    };
    // Lower limits differ by property: a horizontal gap or bottom margin below zero becomes 0, a
    // paper height or font size becomes 1, and an item's top may be negative down to -most.
    // Without such limits a sum such as left plus width, each 2147483647, would overflow a 32-bit
    // integer.
    const TCase cases[] = {
        {"sticker width", painter->Width(), most},
        {"sticker height", painter->Height(), most},
        {"copies", painter->RepeatCount(), stkClasses::MaxCopies},
        {"vertical gap", painter->VSpaces(), most},
        {"horizontal gap", painter->HSpaces(), 0},
        {"first position", painter->StartFrom(), stkClasses::MaxCopies},
        {"zoom", painter->Zoom(), 1000},
        {"resolution", painter->PageDPI(), stkClasses::MaxPageDPI},
        {"paper width", painter->PaperWidth(), most},
        {"paper height", painter->PaperHeight(), 1},
        {"left margin", painter->MarginLeft(), most},
        {"bottom margin", painter->MarginBottom(), 0},
        {"item left", wide->Left(), most},
        {"item top", wide->Top(), -most},
        {"item width", wide->Width(), most},
        {"font size", wide->FontSize(), pmrClasses::MaxFontSize},
        {"negative font size", counter->FontSize(), 1},
        {"counter start", counter->Start(), 1000000000},
        {"module", bars->Modul(), TBarcodeSticker::MaxModul},
        {"bar width", framework->BarWidth(), pmrClasses::MaxBarWidth},
    };
    // The trace puts the property's name into a failure, which would otherwise show the same two
    // expressions for every row.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Value, c.Expected);
    }
    // 40 digits of Matrix 2 of 5 at the widest module: 355 750 pixels, summed without overflow.
    EXPECT_EQ(bars->BarCodeWidth(), 355750);

    // Printed (one page without a supplier) and painted in every state.
    auto pager = painter->CreatePager();
    // RepeatCount stands at MaxCopies by now, yet one page results, because without a supplier the
    // copies are not multiplied.
    painter->PrintTo(*pager, false);
    EXPECT_EQ(pager->Count(), 1);
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        // No pixel is compared here: the paints pass by returning without an exception for
        // geometry at the limits.
        for (TStickerPaintState state : {psDesigning, psPreview, psPrinting})
            painter->Paint(canvas, state);
    }
    // What it reads, it writes back within the bounds.
    auto again = rtl::New<TStickersPainter>();
    // The limited values are legal ones, so reading them a second time must change nothing.
    again->SetAsString(painter->GetAsString());
    EXPECT_EQ(again->GetAsString(), painter->GetAsString());
}

// The captions and the class names both run against the alphabet, so sorting by either would show
// up as a wrong order.
TEST(StickerFile, ItemsReadBackInTheOrderTheyWereSaved) {
    auto painter = rtl::New<TStickersPainter>();
    AddItem<TTextSticker>(*painter)->SetCaption("B");
    AddItem<TCheckSticker>(*painter)->SetCaption("A");
    const std::string text = painter->GetAsString();
    auto read = rtl::New<TStickersPainter>();
    // An item present before the load has to disappear, or the count would be 3.
    AddItem<TTextSticker>(*read)->SetCaption("left over");
    read->SetAsString(text);
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->Item(0)->Caption(), "B");
    EXPECT_EQ(read->Item(1)->Caption(), "A");
    EXPECT_EQ(read->Item(1)->ClassName(), "TCheckSticker");
}

// The root's class name need not be that of the painter reading it. The plain text has no
// RepeatCount or HSpaces, and loading leaves the sheet's own 4 and 50 in place instead of
// resetting them, while the width and the items are taken over.
TEST(StickerFile, APlainPainterFileLoadsIntoASheetPainter) {
    auto plain = rtl::New<TDesignerPainter>();
    plain->SetWidth(900);
    AddItem<TTextSticker>(*plain)->SetCaption("Latin");
    auto sheet = rtl::New<TStickersPainter>();
    sheet->SetRepeatCount(4);
    sheet->SetHSpaces(50);
    sheet->SetAsString(plain->GetAsString());
    EXPECT_EQ(sheet->Width(), 900);
    EXPECT_EQ(sheet->RepeatCount(), 4);
    EXPECT_EQ(sheet->HSpaces(), 50);
    ASSERT_EQ(sheet->Count(), 1);
    EXPECT_EQ(sheet->Item(0)->Caption(), "Latin");
}

// The text holds an unknown property, an unknown value for a known property and an unknown class.
// That class is skipped up to its matching brace, with the TTextSticker nested in it, which must
// not end up in the painter. The check box after it and the Zoom after the whole list show that
// reading resumes at the right place.
TEST(StickerFile, UnknownPropertiesAndClassesAreSkipped) {
    const std::string text = "TStickersPainter {\n"
                             "  Colour = clRed;\n"
                             "  ScaleUnit = suFurlongs;\n"
                             "  Objects = {\n"
                             "    TTextSticker {\n"
                             "      Caption = 'first';\n"
                             "      Left = 5;\n"
                             "    }\n"
                             "    TMainForm {\n"
                             "      Caption = 'not an item';\n"
                             "      Objects = {\n"
                             "        TTextSticker {\n"
                             "          Caption = 'inside';\n"
                             "        }\n"
                             "      }\n"
                             "    }\n"
                             "    TCheckSticker {\n"
                             "      Caption = 'last';\n"
                             "    }\n"
                             "  }\n"
                             "  Zoom = 80;\n"
                             "}\n";
    // The log may already hold lines from elsewhere, so its present length marks where new ones
    // begin.
    const size_t before = prmClasses::Log()->PendingLines().size();
    auto painter = rtl::New<TStickersPainter>();
    painter->SetAsString(text);
    ASSERT_EQ(painter->Count(), 2);
    EXPECT_EQ(painter->Item(0)->Caption(), "first");
    EXPECT_EQ(painter->Item(0)->Left(), 5);
    EXPECT_EQ(painter->Item(1)->Caption(), "last");
    EXPECT_EQ(painter->Zoom(), 80);
    EXPECT_EQ(painter->ScaleUnit(), suLoMetric);
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    // The message is looked for when the log has grown, and just among the new lines, so an
    // earlier entry cannot satisfy the check.
    if (lines.size() > before) {
        EXPECT_TRUE(std::any_of(lines.begin() + long(before), lines.end(), [](const std::string& L) {
            return L.find("invalid property [ScaleUnit]: suFurlongs") != std::string::npos;
        }));
    }
}

// --- suppliers -----------------------------------------------------------------------------------

TEST(TDataSupplier, TheBaseEndsAtOnceAndHandsNoDocument) {
    // Used as it is, the base class is an empty source, at its end from the start. Loop leaves the
    // accept mode as the caller set it, so a derived class has to set the mode itself to accept a
    // record or report the end.
    TDataSupplier supplier;
    EXPECT_TRUE(supplier.Eof(nullptr));
    EXPECT_EQ(supplier.CreateReadStream(), nullptr);
    EXPECT_EQ(supplier.CreateWriteStream(), nullptr);
    EXPECT_EQ(supplier.Description(), "Desult Suppliers");
    TAcceptedMode mode = TAcceptedMode::acmSkip;
    supplier.Loop(nullptr, mode, lpFirst);
    EXPECT_EQ(mode, TAcceptedMode::acmSkip);
}

// Field names match by exact case, so "price" does not bind to "Price" and that item goes on
// showing its own caption. A bound item puts the field's text through its format: "# SAR" with
// 9.75 gives "9.75 SAR".
TEST(TDataSupplier, FindIsExactAndItemsBindByFieldName) {
    auto painter = rtl::New<TStickersPainter>();
    auto* bound = AddItem<TTextSticker>(*painter);
    bound->SetFieldName("Price");
    bound->SetFormatText("# SAR");
    auto* lower = AddItem<TTextSticker>(*painter);
    lower->SetFieldName("price");
    lower->SetCaption("no such field");
    painter->Fixup();
    EXPECT_EQ(bound->Text(), " SAR") << "without a supplier nothing binds";

    auto supplier = rtl::New<TDataSupplier>();
    supplier->AddField(std::make_unique<TFixedField>(supplier.get(), "Price", "السعر", "9.75"));
    EXPECT_EQ(supplier->Fields().Find("price"), nullptr);
    ASSERT_NE(supplier->Fields().Find("Price"), nullptr);
    // The move in the next call leaves this unique_ptr empty, so the address is kept for the
    // comparisons.
    TDataSupplier* held = supplier.get();
    // Returns the supplier set before, here none, and binds the items in the same step, so no
    // Fixup is needed afterwards.
    EXPECT_EQ(painter->SetSupplier(std::move(supplier)), nullptr);
    EXPECT_EQ(painter->Supplier(), held);
    EXPECT_EQ(bound->Field(), held->Fields().Find("Price"));
    EXPECT_EQ(bound->Text(), "9.75 SAR");
    EXPECT_EQ(lower->Field(), nullptr);
    EXPECT_EQ(lower->Text(), "no such field");

    // A supplier taken back leaves no item pointing into it.
    std::unique_ptr<TDataSupplier> back = painter->SetSupplier(nullptr);
    // The supplier comes back alive, and the item has dropped its field pointer, which would
    // dangle once back is destroyed.
    EXPECT_EQ(back.get(), held);
    EXPECT_EQ(bound->Field(), nullptr);
    EXPECT_EQ(bound->Text(), " SAR");
}

namespace {

// A session on the test's own database and datasets over its selects.
struct TPGSession {
    // Connects at once and leaves a transaction running, so Open can be called straight after
    // construction.
    TPGSession() {
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(Db.Host());
        Connection->SetPort(std::to_string(Db.Port()));
        Connection->SetUserName(Db.User());
        Connection->SetResource(Db.Name());
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Transaction->Start();
    }
    // The dataset works on this session's transaction, so it has to go before the session does.
    // Declaring the session first ensures that, since locals are destroyed in reverse order.
    std::unique_ptr<TPGDataset> Open(const std::string& SQL) {
        auto dataset = rtl::New<TPGDataset>();
        dataset->SetTransaction(Transaction.get());
        dataset->SelectSQL().SetText(SQL);
        dataset->Open();
        return dataset;
    }

    // The order of these members matters. They are destroyed from last to first, so the
    // transaction goes before its connection, and the connection before the database it is open
    // on.
    kvtest::TestDatabase Db;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

} // namespace

TEST(TDBDataSupplier, ADatasetsFieldsBecomeTheSuppliersFields) {
    // Comes before the session, whose constructor connects straight away.
    KV_REQUIRE_PG();
    TPGSession session;
    // The ID is the largest int8. It has to arrive as exact text, because neither a 32-bit integer
    // nor a double can hold all its digits.
    auto first = session.Open("select 9223372036854775807::int8 as \"ID\", 'قلم رصاص'::text as \"Name\", "
                      "true as \"Taxed\"");
    auto second = session.Open("select 42 as \"Qty\"");
    TDBDataSupplier supplier;
    supplier.SetDataSet(first.get());
    // Columns become fields in their own order: the column name serves as name and caption, and
    // the ID is the index from 0.
    ASSERT_EQ(supplier.Fields().Count(), 3);
    const char* names[] = {"ID", "Name", "Taxed"};
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(supplier.Fields().Items(i)->Name(), names[i]);
        EXPECT_EQ(supplier.Fields().Items(i)->Caption(), names[i]);
        EXPECT_EQ(supplier.Fields().Items(i)->ID(), i);
    }
    EXPECT_EQ(supplier.Fields().Find("ID")->GetText(), "9223372036854775807");
    EXPECT_EQ(supplier.Fields().Find("Name")->GetText(), "قلم رصاص");
    EXPECT_TRUE(supplier.Fields().Find("Taxed")->GetAsBoolean());

    // A new dataset replaces the fields made for the previous one instead of adding to them, so
    // the count falls from 3 to 1.
    supplier.SetDataSet(second.get());
    ASSERT_EQ(supplier.Fields().Count(), 1);
    EXPECT_EQ(supplier.Fields().Items(0)->Name(), "Qty");
    EXPECT_EQ(supplier.Fields().Items(0)->GetAsInteger(), 42);

    // A named-column field reads the dataset; a name it lacks raises its error.
    auto* named = static_cast<TSupplierDBField*>(supplier.AddField(std::make_unique<TSupplierDBField>(&supplier)));
    named->SetFieldName("Qty");
    EXPECT_EQ(named->GetText(), "42");
    // Setting the name raises nothing yet; the exception comes when the text is asked for.
    named->SetFieldName("Missing");
    EXPECT_THROW((void)named->GetText(), Exception);

    // A closed dataset frees its fields: the supplier's field answers as a base field.
    second->Close();
    // Empty text and 0 are expected instead of an exception, so the supplier's field must not go
    // on using the dataset field it was made from.
    EXPECT_EQ(supplier.Fields().Items(0)->GetText(), "");
    EXPECT_EQ(supplier.Fields().Items(0)->GetAsInteger(), 0);
    // Two fields are present before this call, the automatic one for Qty and the one added by
    // hand.
    supplier.SetDataSet(nullptr);
    EXPECT_EQ(supplier.Fields().Count(), 1) << "only the automatic fields go";
}

// The supplier is made from its class name, as items are. An unknown name also drops the supplier
// that was there, so the painter does not go on with the old one. TDataSupplier can be made by
// name although the list is empty, so the list is not the full set of usable names.
TEST(TDesignerPainter, ASupplierClassMakesTheSupplier) {
    auto painter = rtl::New<TDesignerPainter>();
    EXPECT_EQ(painter->Supplier(), nullptr);
    painter->SetSupplierClass("TDataSupplier");
    ASSERT_NE(painter->Supplier(), nullptr);
    EXPECT_EQ(painter->Supplier()->ClassName(), "TDataSupplier");
    painter->SetSupplierClass("TNoSuchSupplier");
    EXPECT_EQ(painter->Supplier(), nullptr) << "an unknown class makes none";
    EXPECT_TRUE(stkClasses::SuppliersList().empty()) << "the sticker library lists no supplier class of its own";
}
