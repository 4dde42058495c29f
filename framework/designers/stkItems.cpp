/*
 * Describes each sticker item's properties for reading and writing, paints the text, picture,
 * check box, counter and framework barcode items, and builds their option pages. Items share one
 * clip rule: after drawing, a Paint excludes the drawn box from the canvas, so whatever is painted
 * next stays behind it. The text-based Paints set the font with AssignToFont first, because
 * measuring depends on it, then work inside DrawRect and mostly draw through PaintText. The
 * tables, their registrars and the item registrar are static objects that run at load, with the
 * tables defined before the registrars that use them.
 */
#include "framework/designers/stkItems.h"

#include "framework/designers/stkItemForms.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/reports/pmrClasses.h"

#include "platform/toolkit/tkControls.h"

namespace {

// The type info is a function-local static, built on the first call. The property tables below
// call this during static initialisation, so it is ready whenever they need it.
const TTypeInfo* FontStylesType() {
    static const TTypeInfo info =
        rtl::MakeSetTypeInfo("TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return &info;
}

const TTypeInfo* TextFlagsType() {
    static const TTypeInfo info = rtl::MakeSetTypeInfo(
        "TTextFlags", {"txtDefault",     "txtRtlReading",    "txtLeft",          "txtRight",
                       "txtCenter",      "txtTop",           "txtMiddle",        "txtBottom",
                       "txtSingleLine",  "txtWordBreak",     "txtClips",         "txtDefaultReading",
                       "txtEndEllipsis", "txtNumericsLocal", "txtNumericsLatin", "txtIgnoreLanguage",
                       "txtOpaque",      "txtClear",         "txtExpandTabs",    "txtCalcRect",
                       "txtExclude",     "txtDebug"});
    return &info;
}

const TTypeInfo* BarcodeDrawFlagsType() {
    static const TTypeInfo info = rtl::MakeSetTypeInfo(
        "TBarcodeDrawFlags",
        {"bfCenter", "bfCalcRect", "bfShowGuardChars", "bfExtendedSyntax", "bfGuardBarAbove", "bfGuardBarBelow"});
    return &info;
}

// Builds a normal getter and setter property and attaches the shared colour identifiers, so every
// colour property in these tables uses the same set of names.
template <typename Owner>
TPropInfo ColorProp(std::string Name, TColor (Owner::*Getter)() const, void (Owner::*Setter)(TColor)) {
    return rtl::MakeProp(std::move(Name), Getter, Setter).WithConstants(&pmrClasses::ColorIdents());
}

using Item = TCustomDesignerItem;

} // namespace

// --- the file's tables ---------------------------------------------------------------------------

const TPropTable TCustomSticker::Table{"TCustomSticker",
                                       nullptr,
                                       {rtl::MakeProp("Text", &Item::Text),
                                        rtl::MakeProp("Caption", &Item::Caption, &Item::SetCaption),
                                        rtl::MakeProp("FormatText", &Item::FormatText, &Item::SetFormatText),
                                        rtl::MakeProp("Left", &Item::Left, &Item::SetLeft),
                                        rtl::MakeProp("Top", &Item::Top, &Item::SetTop),
                                        rtl::MakeProp("Width", &Item::Width, &Item::SetWidth).WithDefault(340),
                                        rtl::MakeProp("Height", &Item::Height, &Item::SetHeight).WithDefault(140),
                                        rtl::MakeProp("Angle", &Item::Angle, &Item::SetAngle),
                                        rtl::MakeProp("ItemIndex", &TVQLItem::ItemIndex, &TVQLItem::SetItemIndex),
                                        rtl::MakeProp("FieldName", &Item::FieldName, &Item::SetFieldName),
                                        rtl::MakeProp("DrawFrame", &Item::DrawFrame, &Item::SetDrawFrame)
                                            .WithDefault(1)},
                                       {}};

// The defaults repeat the values a new item starts with: black, no style, 8 points, no clipping,
// centred both ways. Change a member initialiser and its default together. The set defaults are
// bit masks with one bit per element, hence the shifts for Format.
const TPropTable TTextSticker::Table{
    "TTextSticker",
    &TCustomSticker::Table,
    {rtl::MakeProp("FontName", &TTextSticker::FontName, &TTextSticker::SetFontName),
     ColorProp("FontColor", &TTextSticker::FontColor, &TTextSticker::SetFontColor).WithDefault(clBlack),
     rtl::MakeSetProp("FontStyle", FontStylesType(), &TTextSticker::FontStyle, &TTextSticker::SetFontStyle)
         .WithDefault(0),
     rtl::MakeProp("FontSize", &TTextSticker::FontSize, &TTextSticker::SetFontSize).WithDefault(8),
     rtl::MakeProp("Clips", &TTextSticker::Clips, &TTextSticker::SetClips).WithDefault(0),
     rtl::MakeProp("NumbersLatin", &TTextSticker::NumbersLatin, &TTextSticker::SetNumbersLatin).WithDefault(0),
     rtl::MakeSetProp("Format", TextFlagsType(), &TTextSticker::Format, &TTextSticker::SetFormat)
         .WithDefault((1 << txtCenter) | (1 << txtMiddle))},
    {}};

// The parent is TCustomSticker rather than TTextSticker, so a picture has no font or format
// properties.
const TPropTable TImageSticker::Table{
    "TImageSticker",
    &TCustomSticker::Table,
    {rtl::MakeProp("Center", &TImageSticker::Center, &TImageSticker::SetCenter),
     rtl::MakeProp("Stretch", &TImageSticker::Stretch, &TImageSticker::SetStretch),
     rtl::MakeProp("ImageData", &TImageSticker::ImageData, &TImageSticker::SetImageData)},
    {}};

// The parent is TTextSticker because the check box needs the font for its size and Format for its
// position.
const TPropTable TCheckSticker::Table{"TCheckSticker",
                                      &TTextSticker::Table,
                                      {rtl::MakeProp("Checked", &TCheckSticker::Checked, &TCheckSticker::SetChecked),
                                       rtl::MakeProp("ShowText", &TCheckSticker::ShowText, &TCheckSticker::SetShowText)},
                                      {}};

// Start is published but the running number is not, so a count in progress is not part of the
// item's properties.
const TPropTable TCounterSticker::Table{
    "TCounterSticker",
    &TTextSticker::Table,
    {rtl::MakeProp("Start", &TCounterSticker::Start, &TCounterSticker::SetStart).WithDefault(1)},
    {}};

// BarCodeWidth has a getter and no setter: it is derived from the other properties and cannot be
// set through the table.
const TPropTable TBarcodeSticker::Table{
    "TBarcodeSticker",
    &TTextSticker::Table,
    {rtl::MakeProp("ShowText", &TBarcodeSticker::ShowText, &TBarcodeSticker::SetShowText),
     rtl::MakeProp("BarCodeType", &TBarcodeSticker::BarCodeType, &TBarcodeSticker::SetBarCodeType).WithDefault(0),
     ColorProp("BkColor", &TBarcodeSticker::BkColor, &TBarcodeSticker::SetBkColor),
     ColorProp("BarColor", &TBarcodeSticker::BarColor, &TBarcodeSticker::SetBarColor),
     rtl::MakeProp("Modul", &TBarcodeSticker::Modul, &TBarcodeSticker::SetModul).WithDefault(3),
     rtl::MakeProp("BarCodeWidth", &TBarcodeSticker::BarCodeWidth)},
    {}};

const TPropTable TExBarcodeSticker::Table{
    "TExBarcodeSticker",
    &TTextSticker::Table,
    {rtl::MakeProp("BarcodeType", &TExBarcodeSticker::BarcodeType, &TExBarcodeSticker::SetBarcodeType)
         .WithDefault(bcUPC_A),
     rtl::MakeProp("BarWidth", &TExBarcodeSticker::BarWidth, &TExBarcodeSticker::SetBarWidth).WithDefault(20),
     rtl::MakeSetProp("DrawFlags", BarcodeDrawFlagsType(), &TExBarcodeSticker::DrawFlags,
                      &TExBarcodeSticker::SetDrawFlags),
     rtl::MakeProp("ShowCode", &TExBarcodeSticker::ShowCode, &TExBarcodeSticker::SetShowCode).WithDefault(1),
     rtl::MakeProp("TallBarsAbove", &TExBarcodeSticker::TallBarsAbove, &TExBarcodeSticker::SetTallBarsAbove)
         .WithDefault(0),
     rtl::MakeProp("TallBarsBelow", &TExBarcodeSticker::TallBarsBelow, &TExBarcodeSticker::SetTallBarsBelow)
         .WithDefault(1),
     ColorProp("BarColor", &TExBarcodeSticker::BarColor, &TExBarcodeSticker::SetBarColor).WithDefault(clBlack),
     rtl::MakeProp("Center", &TExBarcodeSticker::Center, &TExBarcodeSticker::SetCenter).WithDefault(1),
     rtl::MakeProp("AddCheckChar", &TExBarcodeSticker::AddCheckChar, &TExBarcodeSticker::SetAddCheckChar)
         .WithDefault(0)},
    {}};

// --- text ----------------------------------------------------------------------------------------

void TTextSticker::AssignToFont(TFont& Font) const {
    const TDesignerPainter* painter = Painter();
    // An item without a painter still gets a usable font, sized as if the page had 360 dots per
    // inch.
    const Integer dpi = painter != nullptr ? painter->PageDPI() : 360;
    Font.SetName(FFontName);
    Font.SetColor(FFontColor);
    Font.SetStyle(FFontStyle);
    // A negative height asks for the character height without internal leading, which is how point
    // sizes are meant. A point is 1/72 inch, so 8 points at 360 dpi give 8 * 360 / 72 = 40, set as
    // -40.
    Font.SetHeight(-tkGraphics::MulDiv(FFontSize, dpi, 72));
}

TRect TTextSticker::DrawRect() const {
    // A 340 by 140 item leaves 334 by 134 for its content.
    const TRect r = ClientRect();
    return {r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
}

void TTextSticker::PaintText(TCanvas& Canvas, const std::string& AText, const TRect& Rect) const {
    // Empty text leaves the clip untouched, so items painted later can show in this place.
    if (AText.empty()) return;
    // The first call runs with txtCalcRect to get the text's box, the second draws. Both work on
    // copies of the flags, so the stored FFormat, which is published, does not change.
    TTextFlags measure = FFormat;
    measure.Include(txtCalcRect);
    TRect box = Rect;
    prmTextUtils::DrawString(Canvas, AText, Rect, measure, &box);
    Canvas.Brush().SetStyle(bsClear);
    // The box grows by one pixel on the left and right: text measured at 100..180 takes 99..181
    // out of the clip.
    box.Left -= 1;
    box.Right += 1;
    TTextFlags draw = FFormat;
    draw.Include(txtClear);
    prmTextUtils::DrawString(Canvas, AText, Rect, draw);
    // This must follow the drawing call, or the text would be clipped away by its own box.
    Canvas.ExcludeClipRect(box);
}

void TTextSticker::Paint(TCanvas& Canvas, TStickerPaintState State) {
    AssignToFont(Canvas.Font());
    // The placeholder needs both a field name and a field that was found. A name with no matching
    // field falls back to DisplayText, as does any state other than designing.
    const bool placeholder = State == psDesigning && !FieldName().empty() && Field() != nullptr;
    PaintText(Canvas, placeholder ? "[" + Field()->Caption() + "]" : DisplayText(), DrawRect());
}

// --- picture -------------------------------------------------------------------------------------

void TImageSticker::Paint(TCanvas& Canvas, TStickerPaintState /*State*/) {
    if (FImageData.empty()) return;
    const std::unique_ptr<TPicture> picture = prmUtils::TextToImage(FImageData);
    // Data that gives no picture paints nothing and leaves the clip as it was.
    if (!picture || picture->Empty()) return;
    const TRect r = ClientRect();
    const TRect area{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
    // Stretch wins over Center and fills the whole area without keeping the picture's proportions.
    if (FStretch) {
        Canvas.StretchDraw(area, picture->Image());
        Canvas.ExcludeClipRect(area);
        return;
    }
    Integer x = area.Left;
    Integer y = area.Top;
    if (FCenter) {
        const Integer dx = (area.Width() - picture->Width()) / 2;
        const Integer dy = (area.Height() - picture->Height()) / 2;
        // Each direction is centred on its own, and only if the picture fits. In an area 334 wide,
        // a picture of 100 moves right by 117; one of 400 gives -33 and stays at the left edge, so
        // its top left part remains in place.
        if (dx >= 0) x += dx;
        if (dy >= 0) y += dy;
    }
    Canvas.Draw(x, y, picture->Image());
    Canvas.ExcludeClipRect({x, y, x + picture->Width(), y + picture->Height()});
}

// --- check box -----------------------------------------------------------------------------------

void TCheckSticker::Paint(TCanvas& Canvas, TStickerPaintState State) {
    // The bound value counts only outside the designer. While designing, or with no field name,
    // the item's own Checked state is shown.
    const bool value = !FieldName().empty() && State != psDesigning ? AsBoolean() : FChecked;
    AssignToFont(Canvas.Font());
    // The box is a square as high as a line of text, so the font must already be set.
    const Integer side = Canvas.TextHeight("A");
    const TRect area = DrawRect();
    TRect box{area.Left, area.Top, area.Left + side, area.Top + side};
    TRect textArea{area.Left + side, area.Top, area.Right, area.Bottom};
    // Right-aligned text moves the box to the right edge and leaves the rest to the text. With an
    // area of 3..337 and a side of 40, the box takes 297..337 and the text 3..297.
    if (prmTextUtils::HTextFlag(Format()) == txtRight) {
        box.Left = area.Right - side;
        box.Right = area.Right;
        textArea = {area.Left, area.Top, area.Right - side, area.Bottom};
    }
    // Only Top is moved here; Bottom is set again from it below. In an area 134 high, a box of 40
    // in the middle starts 47 pixels down.
    switch (prmTextUtils::VTextFlag(Format())) {
    case txtMiddle:
        box.Top = area.Top + (area.Height() - side) / 2;
        break;
    case txtBottom:
        box.Top = area.Bottom - side;
        break;
    default:
        break;
    }
    box.Bottom = box.Top + side;
    TRect drawn = box;
    prmGraphics::DrawCheckBox(Canvas, drawn, value ? cbChecked : cbUnchecked, true, false);
    Canvas.ExcludeClipRect(box);
    // The label is the Caption, not DisplayText, since a bound field supplies the tick rather than
    // the words.
    if (FShowText) PaintText(Canvas, Caption(), textArea);
}

// --- counter -------------------------------------------------------------------------------------

std::string TCounterSticker::GetText() const { return ApplyFormat(std::to_string(FCurrent)); }

void TCounterSticker::Paint(TCanvas& Canvas, TStickerPaintState State) {
    if (State == psDesigning) {
        // Resetting before painting keeps the designer on Start, however often it repaints.
        FCurrent = FStart;
        TTextSticker::Paint(Canvas, State);
        return;
    }
    TTextSticker::Paint(Canvas, State);
    // Counting after painting makes the first copy show Start itself: 5, then 6, then 7. Every
    // Paint outside the designer uses up a number, so painting one copy twice skips one;
    // BeginPreview starts the count again.
    ++FCurrent;
}

// --- framework barcode ---------------------------------------------------------------------------

void TExBarcodeSticker::Paint(TCanvas& Canvas, TStickerPaintState State) {
    AssignToFont(Canvas.Font());
    // This shows the field name itself, unlike the text item, so the field need not be found. It
    // returns before the white fill at the end.
    if (State == psDesigning && !FieldName().empty()) {
        PaintText(Canvas, "[" + FieldName() + "]", DrawRect());
        return;
    }
    const std::string code = Text();
    if (!code.empty()) {
        TBarcodeDrawInfo info;
        info.Code = code;
        info.R = DrawRect();
        info.BarcodeType = FBarcodeType;
        info.BarColor = FBarColor;
        info.BarWidth = FBarWidth;
        info.BarToSpaceRatio = 1;
        info.ShowCode = FShowCode;
        info.TallGuardBars = true;
        info.BarNarrowToWideRatio = 1;
        info.AddCheckChar = FAddCheckChar;
        info.Center = FCenter;
        info.GuardBarAbove = FTallBarsAbove;
        info.GuardBarBelow = FTallBarsBelow;
        TStDigitArray digits(255);
        if (State == psDesigning) {
            // The designer shows why the data makes no symbol in place of the
            // bars; a print or preview passes the refusal on to its caller.
            try {
                prmBarcodes::CalcBarCode(info, digits, FBarInfo);
            } catch (const Exception& E) {
                PaintText(Canvas, E.what(), DrawRect());
                return;
            }
        } else {
            // CalcBarCode must run before DrawBarcode, which takes the FBarInfo it filled.
            prmBarcodes::CalcBarCode(info, digits, FBarInfo);
        }
        TRect drawn = info.R;
        // The first pass measures the symbol into drawn, the second draws it. CalcRect has to be
        // switched off in between, or the second pass would measure again.
        info.CalcRect = true;
        prmBarcodes::DrawBarcode(Canvas, info, FBarInfo, &drawn);
        info.CalcRect = false;
        prmBarcodes::DrawBarcode(Canvas, info, FBarInfo);
        Canvas.ExcludeClipRect(drawn);
    }
    // The symbol is already out of the clip, so the white reaches only the space around it;
    // without that exclusion the fill would wipe out the bars. With an empty code the whole area
    // turns white. The filled area itself stays in the clip.
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clWhite);
    Canvas.FillRect(DrawRect());
}

// --- unit initialisation -------------------------------------------------------------------------

namespace {

const TPropTableRegistrar CustomStickerTable(&TCustomSticker::Table);
const TPropTableRegistrar TextStickerTable(&TTextSticker::Table);
const TPropTableRegistrar ImageStickerTable(&TImageSticker::Table);
const TPropTableRegistrar CheckStickerTable(&TCheckSticker::Table);
const TPropTableRegistrar CounterStickerTable(&TCounterSticker::Table);
// This table is registered although the class is missing from the item list below: knowing its
// properties and offering it in the designer are separate steps.
const TPropTableRegistrar BarcodeStickerTable(&TBarcodeSticker::Table);
const TPropTableRegistrar ExBarcodeStickerTable(&TExBarcodeSticker::Table);

// The single static object exists for its constructor, which registers the items while the library
// loads.
struct TStkItemsRegistrar {
    TStkItemsRegistrar() {
        stkClasses::RegisterDesignerItems<TTextSticker, TImageSticker, TCheckSticker, TExBarcodeSticker,
                                          TCounterSticker>();
    }
} StkItemsRegistrar;

} // namespace

// --- option pages ---------------------------------------------------------------------------------

TCustomSticker::TCustomSticker() = default;
TCustomSticker::~TCustomSticker() = default;

void TCustomSticker::AddOptions(std::vector<std::unique_ptr<TDesignerItemForm>>& Pages,
                                std::unique_ptr<TDesignerItemForm> Form) {
    // The listener is called before the move, while Form still owns the page. It gets a plain
    // pointer and must not delete it; ownership then passes to Pages.
    if (CreateOptionsForm) CreateOptionsForm(this, Form.get());
    Pages.push_back(std::move(Form));
}

std::vector<std::unique_ptr<TDesignerItemForm>> TCustomSticker::CreateOptions() { return {}; }

// Each call makes new pages, owned by the caller. They are given this item, which must outlive
// them.
std::vector<std::unique_ptr<TDesignerItemForm>> TTextSticker::CreateOptions() {
    std::vector<std::unique_ptr<TDesignerItemForm>> pages;
    AddOptions(pages, std::make_unique<TTextItemOptionsForm>(this));
    return pages;
}

std::vector<std::unique_ptr<TDesignerItemForm>> TImageSticker::CreateOptions() {
    std::vector<std::unique_ptr<TDesignerItemForm>> pages;
    AddOptions(pages, std::make_unique<TImageStickerForm>(this));
    return pages;
}

// Starting from the base class's list puts the text page first and this kind's page second.
// CreateOptionsForm therefore hears two pages, in that order.
std::vector<std::unique_ptr<TDesignerItemForm>> TCheckSticker::CreateOptions() {
    std::vector<std::unique_ptr<TDesignerItemForm>> pages = TTextSticker::CreateOptions();
    AddOptions(pages, std::make_unique<TCheckStickerForm>(this));
    return pages;
}

std::vector<std::unique_ptr<TDesignerItemForm>> TCounterSticker::CreateOptions() {
    std::vector<std::unique_ptr<TDesignerItemForm>> pages = TTextSticker::CreateOptions();
    AddOptions(pages, std::make_unique<TCounterStickerForm>(this));
    return pages;
}

// The text page matters here too: its font and format are used for the field placeholder and for
// an error text shown in place of the bars.
std::vector<std::unique_ptr<TDesignerItemForm>> TExBarcodeSticker::CreateOptions() {
    std::vector<std::unique_ptr<TDesignerItemForm>> pages = TTextSticker::CreateOptions();
    AddOptions(pages, std::make_unique<TExBarcodeItemForm>(this));
    return pages;
}

std::vector<std::unique_ptr<TDesignerItemForm>> TBarcodeSticker::CreateOptions() {
    std::vector<std::unique_ptr<TDesignerItemForm>> pages = TTextSticker::CreateOptions();
    AddOptions(pages, std::make_unique<TBarcodeStickerForm>(this));
    return pages;
}
