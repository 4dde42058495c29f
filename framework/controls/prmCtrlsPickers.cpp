/*
 * Fills drop-down lists from fixed tables, engine registries, fontconfig, Qt and the desktop, and
 * paints colour and font samples. The lists are built in overridden DoCreateRuntimeItems methods,
 * where an item gets a caption and, as needed, a name, a numeric tag or an object through which
 * the selection is read back. The colour combo box also keeps pointers to its optional items,
 * which are null when an option is off. Its selected colour is the selected item's tag, so
 * clipboard, chooser and painting all meet in that tag.
 */
#include "framework/controls/prmCtrlsPickers.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesDevices.h"
#include "framework/engines/prmEnginesSMS.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "base/commons/UniDates.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkKeys.h"

#include <QColor>
#include <QColorDialog>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cstdio>
#include <utility>

namespace {

// Virtual key codes of letters equal their upper-case ASCII codes, so these compare directly with
// Key in KeyDown.
constexpr Word VkC = 'C';
constexpr Word VkV = 'V';

// Caption doubles as the translation key given to prmLangs::_, and Color becomes the item's tag.
// Red is the low byte: 0x0000FF is red, 0xFF0000 blue.
struct TColorEntry {
    const char* Caption;
    TColor Color;
};

// The fixed colours, blue-green-red, between the none/default and custom items.
constexpr std::array<TColorEntry, 17> FixedColors{{
    {"أسود", 0x000000},
    {"أحمر بني", 0x000080},
    {"أخضر", 0x008000},
    {"زيتي", 0x008080},
    {"أزرق داكن", 0x800000},
    {"أرجواني", 0x800080},
    {"أزرق مخضر", 0x808000},
    {"رمادي", 0x808080},
    {"فضي", 0xC0C0C0},
    {"فضي فاتح", 0xE6E6E6},
    {"أحمر", 0x0000FF},
    {"ليموني", 0x00FF00},
    {"أصفر", 0x00FFFF},
    {"أزرق", 0xFF0000},
    {"فوشيا", 0xFF00FF},
    {"تركواز", 0xFFFF00},
    {"أبيض", 0xFFFFFF},
}};

// Added untranslated and in this order. Semicolons part the sections for positive, negative and
// zero numbers, so the first pattern brackets negatives and shows zero as nothing.
constexpr std::array<const char*, 12> CurrencyFormatPatterns{"#,###0.##;(#,###0.##);\"\"",
                                                             "#,###0.####;(#,###0.####);\"\"",
                                                             "#,###0;(#,###0);\"\"",
                                                             "#,##0.######",
                                                             "#,##0.00",
                                                             "#,##0.00;(#,##0.00)",
                                                             "#,##0.00;;Zero",
                                                             "#.##",
                                                             "#.###E-0",
                                                             "0",
                                                             "0.00",
                                                             "0.000E+00"};

// Each entry is also parsed with std::stoll for its tag, so it has to start with a decimal number
// or building the list would throw.
constexpr std::array<const char*, 15> BaudRates{"110",   "300",   "600",    "1200",   "2400",
                                                "4800",  "9600",  "14400",  "19200",  "38400",
                                                "56000", "57600", "115200", "128000", "256000"};

// The translated name of an enumeration value ("prim-><name>", else the name).
std::string EnumText(const std::string& Name) {
    return prmLangs::_("prim->" + Name);
}

prmColorChooser::TChooser& InstalledChooser() {
    static prmColorChooser::TChooser chooser;
    return chooser;
}

bool SystemColorDialog(TColor& Color) {
    // Unpacks the low three bytes: 0x000080 starts the dialog at red 128, green 0, blue 0. Bits
    // above the 24th are dropped.
    const QColor start(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start);
    // Qt answers an invalid colour on cancel; Color then keeps its value.
    if (!chosen.isValid()) return false;
    // The reverse packing: red 255, green 128, blue 0 gives 0x0080FF.
    Color = TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    return true;
}

} // namespace

namespace prmColorChooser {

TChooser SetChooser(TChooser Chooser) {
    return std::exchange(InstalledChooser(), std::move(Chooser));
}

bool Choose(TColor& Color) {
    // Calls a copy, so the chooser may be replaced while it runs. With none installed, Qt's own
    // dialog is used.
    const TChooser chooser = InstalledChooser();
    return chooser ? chooser(Color) : SystemColorDialog(Color);
}

} // namespace prmColorChooser

namespace prmCtrlsPickers {

// The table is indexed by the enumerator's ordinal, so its order and length have to follow the
// enumeration; at() throws std::out_of_range for an ordinal beyond it. The three conversions below
// work the same way.
std::string ParityToStr(TParityBits Value) {
    static constexpr std::array<const char*, 5> texts{"None", "Odd", "Even", "Mark", "Space"};
    return texts.at(size_t(Value));
}

std::string DataBitsToStr(TDataBits Value) {
    static constexpr std::array<const char*, 4> texts{"5", "6", "7", "8"};
    return texts.at(size_t(Value));
}

std::string StopBitsToStr(TStopBits Value) {
    static constexpr std::array<const char*, 3> texts{"1", "1.5", "2"};
    return texts.at(size_t(Value));
}

std::string HandshakeToStr(THandshake Value) {
    static constexpr std::array<const char*, 4> texts{"None", "Hardware", "Software", "Both"};
    return texts.at(size_t(Value));
}

std::string ColorToText(TColor Color) {
    // Room for '#', eight digits and the terminator. The digits keep TColor's byte order, so red
    // comes out as "#000000FF", not in the web's red-first order.
    char text[16];
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(Color));
    return text;
}

// Reads what ColorToText writes, with the '#' optional, surrounding blanks ignored and either
// letter case accepted. Empty, overlong or non-hexadecimal text answers 0, which is also the value
// of black.
TColor TextToColor(const std::string& Text) {
    std::string digits = rtl::Trim(Text);
    if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
    // Eight hexadecimal digits fill 32 bits exactly, so this limit keeps the loop below from
    // overflowing.
    if (digits.empty() || digits.size() > 8) return 0;
    uint32_t value = 0;
    for (char c : digits) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            return 0;
        // "1F" goes from 0 to 1, then to 1 * 16 + 15 = 31.
        value = value * 16 + digit;
    }
    return TColor(value);
}

namespace {

// The overloads let one deleter serve the three fontconfig types, each needing its own destroy
// function. unique_ptr skips the deleter for null.
struct TFcDeleter {
    void operator()(FcPattern* P) const { FcPatternDestroy(P); }
    void operator()(FcObjectSet* O) const { FcObjectSetDestroy(O); }
    void operator()(FcFontSet* S) const { FcFontSetDestroy(S); }
};
template <typename T> using TFcPtr = std::unique_ptr<T, TFcDeleter>;

// Takes the first value of the property, or "" when it is missing. The bytes belong to the
// pattern, so they are copied into the result.
std::string FcText(FcPattern* Pattern, const char* Object) {
    FcChar8* value = nullptr;
    return FcPatternGetString(Pattern, Object, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value) : "";
}

// The first generic family that the configuration's substitution rules put
// after the family: fontconfig's own classing of a face ("sans-serif" is
// what it appends to a family it knows nothing about).
std::string GenericFamilyOf(const std::string& Family) {
    TFcPtr<FcPattern> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    // The null configuration means the current one. The rules extend the pattern's family list in
    // place, which is why the loop below reads the same pattern again.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    static constexpr std::array<std::string_view, 5> generics{"serif", "sans-serif", "monospace", "cursive", "fantasy"};
    FcChar8* value = nullptr;
    // An index past the last family gives another result than FcResultMatch and ends the loop. For
    // a list "X", "Y", "serif", "sans-serif" the answer is "serif", as the first generic name
    // wins.
    for (int i = 0; FcPatternGetString(pattern.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        const std::string_view name = reinterpret_cast<char*>(value);
        if (std::find(generics.begin(), generics.end(), name) != generics.end()) return std::string(name);
    }
    // A family for which the rules name no generic counts as sans-serif and so stays in the list
    // UIFontFamilies builds.
    return "sans-serif";
}

// Accepts scalable TrueType or CFF faces with proportional spacing, which keeps bitmap and
// fixed-width fonts out.
bool SuitsUserInterfaces(FcPattern* Face) {
    FcBool outline = FcFalse;
    if (FcPatternGetBool(Face, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) return false;
    const std::string format = FcText(Face, FC_FONTFORMAT);
    if (format != "TrueType" && format != "CFF") return false;
    int spacing = FC_PROPORTIONAL;
    // A face without a spacing value passes as proportional, whereas one without an outline value
    // was already turned down above.
    if (FcPatternGetInteger(Face, FC_SPACING, 0, &spacing) == FcResultMatch && spacing != FC_PROPORTIONAL) return false;
    return true;
}

} // namespace

std::vector<std::string> UIFontFamilies() {
    std::vector<std::string> families;
    // When fontconfig cannot start, the list is empty and the combo box shows only its blank item.
    if (!FcInit()) return families;
    TFcPtr<FcPattern> all(FcPatternCreate());
    // Listed faces carry only the properties named here. A further test in SuitsUserInterfaces
    // needs its property added, or it will find it missing.
    TFcPtr<FcObjectSet> objects(FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, FC_FONTFORMAT, FC_SPACING, nullptr));
    TFcPtr<FcFontSet> faces(FcFontList(nullptr, all.get(), objects.get()));
    for (int i = 0; faces && i < faces->nfont; ++i) {
        FcPattern* face = faces->fonts[i];
        const std::string family = FcText(face, FC_FAMILY);
        // Tested before GenericFamilyOf, which runs the whole substitution for a family.
        if (family.empty() || !SuitsUserInterfaces(face)) continue;
        if (GenericFamilyOf(family) != "sans-serif") continue;
        families.push_back(family);
    }
    // Compares through QString, so letter case is also ignored outside ASCII.
    const auto lessIgnoringCase = [](const std::string& A, const std::string& B) {
        return QString::fromStdString(A).compare(QString::fromStdString(B), Qt::CaseInsensitive) < 0;
    };
    std::sort(families.begin(), families.end(), lessIgnoringCase);
    // unique drops only neighbours, so the sort has to come first and use the same comparison.
    // Names are equal when neither is less: a family listed once for its regular and once for its
    // bold face leaves one entry.
    families.erase(std::unique(families.begin(), families.end(),
                               [&](const std::string& A, const std::string& B) {
                                   return !lessIgnoringCase(A, B) && !lessIgnoringCase(B, A);
                               }),
                   families.end());
    return families;
}

} // namespace prmCtrlsPickers

// ---------------------------------------------------------------- sample columns

namespace {
// The text cell of the combo grid's row, or nullptr.
TprmGridCell* TextCellOf(const TprmCustomColumn& Column, Integer Row) {
    // Null when the column sits in another kind of grid or the grid has no text column; both Paint
    // methods check for it.
    const auto* grid = dynamic_cast<const TprmComboGrid*>(Column.Grid());
    return grid && grid->TextCol() ? grid->TextCol()->GetCells(Row) : nullptr;
}
} // namespace

void TprmColorComboColumn::Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    if (Info.Area != garNormal) {
        TprmDrawColumn::Paint(Canvas, Info);
        return;
    }
    // The colour comes from the data of the text cell in the same row. Without a cell, the brush
    // keeps the colour it already has.
    if (const TprmGridCell* cell = TextCellOf(*this, Info.Row)) Canvas.Brush().SetColor(TColor(cell->GetAsData()));
    // One pixel stays free on each side: a cell from 0,0 to 20,16 is filled from 1,1 to 19,15.
    Canvas.FillRect({Info.Rect.Left + 1, Info.Rect.Top + 1, Info.Rect.Right - 1, Info.Rect.Bottom - 1});
}

void TprmFontComboColumn::Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    if (Info.Area == garNormal)
        if (const TprmGridCell* cell = TextCellOf(*this, Info.Row); cell && !cell->GetAsString().empty()) {
            // Has to precede the base painting for the sample to appear in the row's own font, two
            // sizes smaller.
            Canvas.Font().SetName(cell->GetAsString());
            Canvas.Font().SetSize(Canvas.Font().Size() - 2);
        }
    TprmDrawColumn::Paint(Canvas, Info);
}

void TprmFontComboColumn::DoGetRowText(Integer /*Row*/, std::string& Text) {
    // The same text for every row; the rows differ by font.
    Text = prmLangs::_("msgSampleText");
}

// ---------------------------------------------------------------- fonts

void TprmFontsCombobox::DoCreateRuntimeItems() {
    Items()->Add("");
    for (const QString& family : QFontDatabase::families())
        Items()->Add(family.toStdString(), family.toStdString());
}

void TprmUIFontsCombobox::DoCreateRuntimeItems() {
    Items()->Add("");
    for (const std::string& family : prmCtrlsPickers::UIFontFamilies())
        Items()->Add(family);
}

void TprmFontComboList::DrawItem(Integer Index, TCanvas& Canvas, const TRect& Rect, TDrawStates State) {
    // An index outside the list gives null, and the item is then drawn by the base in the list's
    // own font, as is one with an empty name.
    const TprmListItem* item =
        Items() != nullptr && Index >= 0 && Index < Items()->Count() ? Items()->Items(Index) : nullptr;
    if (item == nullptr || item->Name().empty()) return TprmComboList::DrawItem(Index, Canvas, Rect, State);
    // A copy of the name, put back after drawing so that the next item does not inherit this
    // item's font.
    const std::string listFont = Canvas.Font().Name();
    Canvas.Font().SetName(item->Name());
    TprmComboList::DrawItem(Index, Canvas, Rect, State);
    Canvas.Font().SetName(listFont);
}

// ---------------------------------------------------------------- colours

void TprmColorCombobox::DoCreateRuntimeItems() {
    TprmListItems& items = *Items();
    // Each build assigns the three item pointers anew, so an option that is off leaves null here,
    // not a pointer to an item of an earlier build. The tag carries the colour.
    FNoneColorItem = FShowNone ? items.Add(prmLangs::_("بدون"), {}, clNone) : nullptr;
    FDefaultColorItem = FShowDefault ? items.Add(prmLangs::_("الافتراضي"), {}, FDefaultColor) : nullptr;
    for (const TColorEntry& entry : FixedColors)
        items.Add(prmLangs::_(entry.Caption), {}, entry.Color);
    FCustomColorItem = FShowCustom ? items.Add(prmLangs::_("مخصص"), {}, FCustomColor) : nullptr;
}

TRect TprmColorCombobox::SwatchRect() const {
    const Integer frame = prmGraphics::NCSize(SkinStyle());
    const Integer button = ButtonStyle() != ebsNone ? ButtonWidth() : 0;
    // The swatch is twice as wide as the space inside the frame is high. With height 24, width
    // 145, frame 2 and button 17 it is 40 wide and starts at 145 - 2 - 17 - 40 = 86, or at 2 + 17
    // = 19 when reading right to left.
    const Integer width = (Height() - 2 * frame) * 2;
    const Integer left = UseRightToLeftReading() ? frame + button : Width() - frame - button - width;
    return {left, frame, left + width, Height() - frame};
}

void TprmColorCombobox::DoAdjustNCInsets(TRect& Insets) {
    TprmComboBox::DoAdjustNCInsets(Insets);
    // Uses the top and bottom insets the base has just set, so the base call has to come first.
    // Height 24 with insets of 2 reserves 40, the 2:1 shape SwatchRect uses.
    const Integer width = (Height() - Insets.Top - Insets.Bottom) * 2;
    bool atLeft = false;
    switch (LabelAlign()) {
    case rlaRight:
        atLeft = true;
        break;
    case rlaLeft:
        atLeft = false;
        break;
    case rlaDefault:
        atLeft = UseRightToLeftReading();
        break;
    }
    (atLeft ? Insets.Left : Insets.Right) += width;
}

void TprmColorCombobox::PaintNC(TCanvas& WindowCanvas) {
    TprmComboBox::PaintNC(WindowCanvas);
    TRect r = SwatchRect();
    // The two frames below take two pixels from each side, so a swatch of 4 or less would have
    // nothing left to fill.
    if (r.Width() <= 4 || r.Height() <= 4) return;
    // Captures r by reference and shrinks it by a pixel on each side, so every call draws inside
    // the one before and the final fill lands inside both.
    const auto frame = [&](TColor Color) {
        WindowCanvas.Brush().SetColor(Color);
        WindowCanvas.FrameRect(r);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    };
    // The outer ring in the control's own colour sets the grey frame off from its surroundings.
    frame(Color());
    frame(clGray);
    // With no selection the swatch takes the control's colour and looks blank, instead of painting
    // clNone.
    WindowCanvas.Brush().SetColor(Selected() ? SelectedColor() : Color());
    WindowCanvas.FillRect(r);
}

void TprmColorCombobox::Resize() {
    TprmComboBox::Resize();
    UpdateNCLayout(); // the swatch follows the height
}

void TprmColorCombobox::DoItemIndexChanged(Integer Index) {
    TprmComboBox::DoItemIndexChanged(Index);
    // The swatch shows the selected item's colour, so a new index needs a repaint.
    Invalidate();
}

void TprmColorCombobox::SetCustomColor(TColor Value) {
    if (Value == FCustomColor) return;
    FCustomColor = Value;
    // Before the list is built there is no item to update; DoCreateRuntimeItems then takes the
    // colour from the field. SetDefaultColor follows the same pattern.
    if (FCustomColorItem) FCustomColorItem->SetTag(Value);
}

void TprmColorCombobox::SetDefaultColor(TColor Value) {
    if (Value == FDefaultColor) return;
    FDefaultColor = Value;
    if (FDefaultColorItem) FDefaultColorItem->SetTag(Value);
}

TColor TprmColorCombobox::SelectedColor() const {
    const TprmListItem* item = Selected();
    // No selection and the "none" item both answer clNone; callers that must tell them apart have
    // to look at Selected().
    return item ? TColor(item->Tag()) : clNone;
}

void TprmColorCombobox::SetSelectedColor(TColor Value) {
    // An item that already has the colour wins, so 0x0000FF selects the fixed red and leaves the
    // custom item alone.
    if (SelectByTag(Value, true)) return;
    // Without a custom item, a colour that is not listed leaves the selection unchanged.
    if (!FShowCustom || !FCustomColorItem) return;
    // Set before the index changes, so that code reacting to the new index already reads the new
    // colour.
    FCustomColorItem->SetTag(Value);
    Lock();
    // Looks for the item itself, since its position depends on which optional items are shown.
    for (Integer i = 0; i < Items()->Count(); ++i)
        if (Items()->Items(i) == FCustomColorItem) SetItemIndex(i);
    UnLock();
}

void TprmColorCombobox::KeyDown(Word& Key, TShiftState Shift) {
    // Compares the whole shift state, so Ctrl+Shift+C is not taken as a copy and goes on to the
    // base.
    const bool ctrl = Shift == TShiftState{ssCtrl};
    const bool shift = Shift == TShiftState{ssShift};
    if (ctrl && (Key == VkC || Key == tkKeys::VkInsert)) {
        prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, prmCtrlsPickers::ColorToText(SelectedColor()));
        // A zero key marks the stroke as handled; the base never sees it.
        Key = 0;
        return;
    }
    if ((ctrl && Key == VkV) || (shift && Key == tkKeys::VkInsert)) {
        PasteColor();
        Key = 0;
        return;
    }
    TprmComboBox::KeyDown(Key, Shift);
}

void TprmColorCombobox::PasteFromClipboard() {
    TprmComboBox::PasteFromClipboard();
    PasteColor();
}

void TprmColorCombobox::PasteColor() {
    const std::string text = osDesktop::Desktop().ClipboardText();
    // An empty clipboard text changes nothing. Text such as "FF00" becomes 0x00FF00 and selects
    // the matching fixed item.
    if (text.empty()) return;
    SetSelectedColor(prmCtrlsPickers::TextToColor(text));
}

void TprmColorCombobox::DoAcceptChangeIndex(Integer OldIndex, Integer NewIndex, bool Accept) {
    TprmComboBox::DoAcceptChangeIndex(OldIndex, NewIndex, Accept);
    // A cleared selection arrives as a negative index, which must not reach Items().
    if (!FShowCustom || !FCustomColorItem || NewIndex < 0 || NewIndex >= Items()->Count()) return;
    if (Items()->Items(NewIndex) != FCustomColorItem) return;
    // The chooser starts from the item's present colour and works on a copy, so cancelling keeps
    // the tag. A confirmed colour goes to the tag alone; FCustomColor stays, and a rebuilt list
    // starts from it again.
    TColor color = TColor(FCustomColorItem->Tag());
    if (prmColorChooser::Choose(color)) FCustomColorItem->SetTag(color);
}

// ---------------------------------------------------------------- formats

void TprmDateFormatsCombobox::DoCreateRuntimeItems() {
    Items()->Add("");
    // Without a format list only the blank item remains.
    if (const TStringList* formats = prmEngines::DateFormats())
        for (Integer i = 0; i < formats->Count(); ++i)
            Items()->Add(formats->Strings(i));
}

void TprmCurrencyFormatComboBox::DoCreateRuntimeItems() {
    // The position becomes the tag, so "cfMoney" gets 1 and "cfCustom" 6. Captions are translated,
    // which leaves the tag as the language-independent value; reordering the names would change
    // what a tag means.
    static constexpr std::array<const char*, 7> names{"cfDefault", "cfMoney",  "cfQuantity", "cfFinance",
                                                      "cfPeriod",  "cfFigure", "cfCustom"};
    for (size_t i = 0; i < names.size(); ++i)
        Items()->Add(EnumText(names[i]), {}, Int64(i));
}

void TprmCurrencyFormatStrComboBox::DoCreateRuntimeItems() {
    for (const char* pattern : CurrencyFormatPatterns)
        Items()->Add(pattern);
}

void TprmFinanceFormatComboBox::DoCreateRuntimeItems() {
    // Tags follow the position here too: 0, 1 and 2.
    static constexpr std::array<const char*, 3> names{"cfkNormal", "cfkBracket", "cfkWords"};
    for (size_t i = 0; i < names.size(); ++i)
        Items()->Add(EnumText(names[i]), {}, Int64(i));
}

// ---------------------------------------------------------------- registries

TprmCustomSMSSender* TprmSMSSendersBox::SelectedData() const {
    // The "none" item is added without an object, so selecting it answers nullptr.
    return dynamic_cast<TprmCustomSMSSender*>(TprmComboBox::SelectedData());
}

void TprmSMSSendersBox::SetSelectedData(TprmCustomSMSSender* Value) {
    TprmComboBox::SetSelectedData(Value);
}

void TprmSMSSendersBox::DoCreateRuntimeItems() {
    Items()->Add(prmLangs::_("messages->msgNone"));
    const TprmSMSSenders* senders = prmEngines::SMSSenders();
    // The registry may be absent; the test in the loop condition then leaves just the "none" item.
    for (Int64 i = 0; senders && i < senders->Count(); ++i) {
        TprmCustomSMSSender* sender = senders->Items(i);
        Items()->Add(sender->Caption(), sender->Name(), 0, sender);
    }
}

void TCashdrawerComboBox::DoCreateRuntimeItems() {
    Items()->Add("");
    const TCashdrawers* drawers = prmEngines::Cashdrawers();
    for (Int64 i = 0; drawers && i < drawers->Count(); ++i) {
        TCustomCashdrawer* drawer = drawers->Items(i);
        // The name serves as caption and identifier, and the drawer itself is attached as the
        // item's data.
        Items()->Add(drawer->Name(), drawer->Name(), 0, drawer);
    }
}

void TCustomerDisplayComboBox::DoCreateRuntimeItems() {
    Items()->Add("");
    const TCustomerDisplays* displays = prmEngines::CustomerDisplays();
    // Displays are listed by name only, with no object attached, so a selection has to be looked
    // up by name.
    for (Integer i = 0; displays && i < displays->Count(); ++i)
        Items()->Add(displays->Items(i).Name, displays->Items(i).Name);
}

void TprmLangsBox::DoCreateRuntimeItems() {
    Items()->Add("");
    const TprmLangs* langs = prmLangs::Langs();
    if (!langs) return; // no translation store: the empty item alone
    const TprmLanguageItems& languages = langs->LangItems();
    // Shows the local name and keeps the language name as the item's identifier.
    for (Int64 i = 0; i < languages.Count(); ++i)
        Items()->Add(languages.Items(i)->LocalName(), languages.Items(i)->LangName());
}

void TprmDateSystemsBox::DoCreateRuntimeItems() {
    const TUniviersalDateSystems& systems = UniDates::UniDate();
    // No blank item is added, unlike in the language list. The title is translated for display,
    // while the name stays the same in every language.
    for (Int64 i = 0; i < systems.Count(); ++i)
        Items()->Add(prmLangs::_(systems.Items(i)->Title()), systems.Items(i)->Name());
}

// ---------------------------------------------------------------- serial ports

void TComComboBox::SetComProperty(TComProperty Value) {
    if (Value == FComProperty) return;
    // Has to be stored before the rebuild, since DoCreateRuntimeItems reads it to choose the list.
    FComProperty = Value;
    CreateRuntimeItems();
}

void TComComboBox::DoCreateRuntimeItems() {
    TprmListItems& items = *Items();
    // First only supplies the enumeration type through decltype; its value is not used, and
    // counting starts at ordinal 0. For the stop bits, i = 1 gives the text "1.5" with tag 1.
    // Count must not exceed the text table, or at() throws.
    const auto addOrdinals = [&items](Integer Count, auto ToStr, auto First) {
        for (Integer i = 0; i < Count; ++i) {
            const std::string text = ToStr(decltype(First)(i));
            items.Add(text, text, i);
        }
    };
    switch (FComProperty) {
    case cpNone:
        break;
    case cpPort:
        items.Add("");
        // Ports are read when the list is built, so one plugged in later appears only after a
        // rebuild. They carry no tag and are identified by name.
        if (const auto ports = prmUtils::EnumComPorts())
            for (Integer i = 0; i < ports->Count(); ++i)
                items.Add(ports->Strings(i), ports->Strings(i));
        break;
    case cpBaudRate:
        // The tag is the rate itself, such as 9600, while the settings below use the enumerator's
        // ordinal.
        for (const char* rate : BaudRates)
            items.Add(rate, rate, std::stoll(rate));
        break;
    case cpDataBits:
        addOrdinals(4, prmCtrlsPickers::DataBitsToStr, dbFive);
        break;
    case cpStopBits:
        addOrdinals(3, prmCtrlsPickers::StopBitsToStr, sbOneStopBit);
        break;
    case cpParity:
        addOrdinals(5, prmCtrlsPickers::ParityToStr, prNone);
        break;
    case cpHandShake:
        addOrdinals(4, prmCtrlsPickers::HandshakeToStr, hsNone);
        break;
    }
}

// ---------------------------------------------------------------- days

void TprmDaysBox::DoCreateRuntimeItems() {
    const auto& names = rtl::FormatSettings().LongDayNames;
    // Tags count from 1: the name at index 0 gets 1, the seventh 7. The names and their order come
    // from the format settings.
    for (size_t i = 0; i < names.size(); ++i)
        Items()->Add(names[i], names[i], Int64(i + 1));
}
