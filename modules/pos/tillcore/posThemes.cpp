/*
 * Holds the colours, sizes and painting code of the till's themes, and the list that picks the
 * current one. A theme builds its attributes while locked, lets its descendant adjust them, then
 * derives the border, active, solid and disabled colours from the Control back colour in one pass.
 * A later colour change repeats that pass, at once or when the last lock is released. Button
 * painting runs from PaintStuff to PaintButton, which calls PaintButtonRect, the step some
 * descendants replace, then PaintTextButton and PaintText. Choosing another current theme walks
 * the control tree under the main form so that frames measure themselves again and forms update.
 */
#include "modules/pos/tillcore/posThemes.h"

#include "modules/pos/tillcore/posClasses.h"
#include "platform/os/osModuleVersion.h"
#include "platform/rtl/rtlIniFiles.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkSound.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using posUtils::MixColors;

// ---------------------------------------------------------------- attributes

TposThemeAttribute::TposThemeAttribute(const std::string& AName, TposTheme* ATheme) : FTheme(ATheme) {
    // With a theme, the attribute hands itself to the theme's list as a unique_ptr, so it must
    // have been created with new and the caller must not delete it. Without a theme nothing takes
    // it over and it stays the caller's.
    FName = AName;
    if (FTheme) FTheme->Attributes().Add(std::unique_ptr<TposThemeAttribute>(this));
}

// An unchanged value returns early and costs no refresh. A new one asks the theme to refresh,
// which a locked theme only notes for later.
void TposThemeAttribute::SetTextColor(TColor Value) {
    if (FTextColor == Value) return;
    FTextColor = Value;
    if (FTheme) FTheme->Refresh();
}

void TposThemeAttribute::SetBackColor(TColor Value) {
    if (FBackColor == Value) return;
    FBackColor = Value;
    if (FTheme) FTheme->Refresh();
}

// ---------------------------------------------------------------- theme

namespace {

// Both setters below trigger a refresh of the theme, so the caller should hold the theme's lock
// while it makes a batch. The pointer returned is a plain view, good for as long as the theme's
// list lives.
TposThemeAttribute* MakeAttribute(TposTheme* Theme, const char* Name, TColor Back, TColor Text = clDefault) {
    auto* attribute = new TposThemeAttribute(Name, Theme); // owned by the theme's list
    attribute->SetBackColor(Back);
    attribute->SetTextColor(Text);
    return attribute;
}

// A program at /opt/till/bin/till gives /opt/till/bin/sounds/, with the trailing slash included.
std::string ProgramSoundFolder() {
    std::filesystem::path program(osModuleVersion::RunningProgram());
    return (program.parent_path() / "sounds").string() + "/";
}

} // namespace

TposTheme::TposTheme(TposThemes* AThemes) : FThemes(AThemes), FAttributes(std::make_unique<TposThemeAttributes>()) {
    FName = "Default";
    // This lock outlasts the constructor: Created releases it. Until then colour changes only mark
    // the theme, so nothing is derived from attributes that don't exist yet.
    Lock();
    FBackground = MakeAttribute(this, "Background", clWhite);
    FControl = MakeAttribute(this, "Control", 0xDE8660);
    // Must come after Control, whose colours it reads. Regenerate copies them again later, so Item
    // follows Control.
    FItem = MakeAttribute(this, "Item", FControl->BackColor(), FControl->TextColor());
    FOkAttribute = MakeAttribute(this, "Ok", 0x008000);
    FTextAttribute = MakeAttribute(this, "Text", 0x008000);
    FCancelAttribute = MakeAttribute(this, "Cancel", 0x000080);
    FExitAttribute = MakeAttribute(this, "Exit", 0x000080);
    FCautionAttribute = MakeAttribute(this, "Caution", 0x000080);
    FNewAttribute = MakeAttribute(this, "New", 0x00509F);
    FSaveAttribute = MakeAttribute(this, "Save", 0x008000);
    FResultAttribute = MakeAttribute(this, "Result", 0x0000BF);
    FInfoAttribute = MakeAttribute(this, "Info", 0xC08000);
    FQuantityAttribute = MakeAttribute(this, "Quantity", 0x255AB4);
    FMessageAttribute = MakeAttribute(this, "Message", 0xC08000);
    FUnmatterAttribute = MakeAttribute(this, "Unmatter", clSilver);
    // The text is silver blended with its own contrasting colour, which makes it fainter than
    // normal text. It replaces the clDefault that MakeAttribute left.
    FUnmatterAttribute->SetTextColor(MixColors(clSilver, CalcTextColor(clSilver), 128));
    FMoneyAttribute = MakeAttribute(this, "Money", 0x457E41);
    FDocumentAttribute = MakeAttribute(this, "Document", 0xC0DCC0);
    FHighlightAttribute = MakeAttribute(this, "Highlight", clDefault);
    FListAttribute = MakeAttribute(this, "List", clDefault);
    FDisbabledTextColor = clDefault;
    FHighlightColor = clDefault;
    FActiveBackColor = clDefault;
    FSolidBackColor = clDefault;
    FBorderSize = 1;
    FNavButtonSize = 48;
    FButtonHeight = 48;
    FOpaqueLabels = true;
    // The sound folder belongs to the list and is shared. The first theme built fills it in, and
    // later ones find it set and leave it alone.
    if (FThemes && FThemes->SoundDirectory().empty()) FThemes->SetSoundDirectory(ProgramSoundFolder());
}

// The attributes die here with the list that owns them. FControl, FBackground and the other named
// pointers refer into that list and must not be used afterwards.
TposTheme::~TposTheme() {
    FAttributes.reset();
}

// Second stage of construction, run once the object is complete, because a virtual Init called
// from the constructor would not reach the descendant. Init and Refresh still run under the
// constructor's lock, so Refresh only leaves a mark; the final Unlock then derives the colours
// once, from what Init has set. An override must call this first stage or the theme stays locked.
void TposTheme::Created() {
    Init();
    Refresh();
    ChangeScale(CurrentPPI, tkGraphics::ScreenPixelsPerInch());
    Unlock();
}

const std::string& TposTheme::SoundDirectory() const {
    // The function returns a reference, so the empty result for a theme without a list must
    // outlive the call.
    static const std::string none;
    return FThemes ? FThemes->SoundDirectory() : none;
}
void TposTheme::SetSoundDirectory(const std::string& Value) {
    if (FThemes) FThemes->SetSoundDirectory(Value);
}
// A theme without a list counts as unscaled, 100 per cent.
Integer TposTheme::ScaleFactor() const {
    return FThemes ? FThemes->ScaleFactor() : 100;
}
void TposTheme::SetScaleFactor(Integer Value) {
    if (FThemes) FThemes->SetScaleFactor(Value);
}

TColor TposTheme::CalcBackColor(TColor C) const {
    return C == clDefault ? FControl->BackColor() : C;
}

// clDefault stands for the Control back colour, so the result is the colour that contrasts with
// what is really painted.
TColor TposTheme::CalcTextColor(TColor C) const {
    return posUtils::OppositeColor(C == clDefault ? FControl->BackColor() : C);
}

TColor TposTheme::CalcBorderColor(TColor C) const {
    // Resolved before mixing, because clDefault is a marker and not a colour that can be blended.
    if (C == clDefault) C = FControl->BackColor();
    return MixColors(CalcTextColor(C), C, 50);
}

// C is blended as passed, without resolving clDefault; PaintButton replaces that marker before it
// calls here.
TColor TposTheme::CalcActiveColor(TColor C) const {
    return MixColors(CalcTextColor(C), C, 128);
}

TColor TposTheme::CalcSolidColor(TColor C) const {
    return MixColors(posUtils::ConsolidateColor(C), C, 25);
}

// Takes the factor from the current theme of the global list, whichever theme the call is made on.
// At 150 per cent, a size of 2 becomes 3.
Integer TposTheme::CalcScale(Integer Size) {
    return tkGraphics::MulDiv(Size, posThemes::Theme().ScaleFactor(), 100);
}

// The inset is an eighth of the height on all four sides, plus TextMargin. A 100 by 40 rectangle
// with a TextMargin of 2 loses 5 and then 2 on each side, leaving 86 by 26. At a height of 8 or
// less only TextMargin is taken off, so small buttons keep room for text.
TRect TposTheme::CalcTextMargin(const TRect& R, Integer TextMargin) {
    TRect result = R;
    if (result.Height() > 8) {
        const Integer d = result.Height() / 8;
        posUtils::InflateRect(result, -d, -d);
    }
    posUtils::InflateRect(result, -TextMargin, -TextMargin);
    return result;
}

// Locks nest, and the refresh held back runs when the outermost one is released. A surplus call
// leaves the count at zero instead of driving it negative.
void TposTheme::Unlock() {
    if (FLockCount > 0) --FLockCount;
    if (FLockCount == 0 && FNeedRefresh) Refresh();
}

// Any number of calls under a lock collapse into one mark, and so into one Regenerate at the end.
void TposTheme::Refresh() {
    if (Locked()) {
        FNeedRefresh = true;
        return;
    }
    FNeedRefresh = false;
    Regenerate();
}

void TposTheme::Regenerate() {
    // The attributes' setters would refresh again: the lock holds them.
    Lock();
    // Background and Control get their text colour from their back colour here, replacing whatever
    // was set before. Control's must be ready before the lines below copy it to Item and blend it
    // into the disabled text colour.
    FBackground->SetTextColor(CalcTextColor(FBackground->BackColor()));
    FControl->SetTextColor(CalcTextColor(FControl->BackColor()));
    FItem->SetBackColor(FControl->BackColor());
    FItem->SetTextColor(FControl->TextColor());
    FBorderColor = CalcBorderColor(FControl->BackColor());
    FActiveBackColor = CalcActiveColor(FControl->BackColor());
    FSolidBackColor = CalcSolidColor(FControl->BackColor());
    FDisbabledTextColor = MixColors(FControl->TextColor(), FControl->BackColor(), 128);
    FHighlightColor = clRed;
    // The count is lowered by hand because Unlock would find the mark left by the setters above
    // and run the whole pass again. The mark is cleared right after for the same reason.
    --FLockCount;
    FNeedRefresh = false;
}

// Multiplies the present sizes by M / D: a height of 48 with 144 and 96 becomes 72. Calls build on
// each other, so a second one with the same values scales again. A zero divisor leaves the sizes
// alone.
void TposTheme::ChangeScale(Integer M, Integer D) {
    if (D == 0) return;
    FNavButtonSize = tkGraphics::MulDiv(FNavButtonSize, M, D);
    FButtonHeight = tkGraphics::MulDiv(FButtonHeight, M, D);
}

// An empty name, a missing file or a folder leaves the theme as it is. The error_code form keeps
// the file check from throwing.
void TposTheme::LoadFromFile(const std::string& FileName) {
    std::error_code error;
    if (FileName.empty() || !std::filesystem::is_regular_file(FileName, error)) return;
    TMemIniFile ini(FileName);
    LoadFromIni(ini);
}

void TposTheme::LoadFromIni(const TCustomIniFile& Ini) {
    const std::string s = "Options";
    // Quality and font are kept by the list, so loading them through one theme changes them for
    // all its themes. A missing key keeps the present value.
    if (FThemes) {
        FThemes->SetHighQuality(Ini.ReadBool(s, "HighQuality", FThemes->HighQuality()));
        FThemes->SetFontName(Ini.ReadString(s, "FontName", FThemes->FontName()));
        FThemes->SetFontSize(Ini.ReadInteger(s, "FontSize", FThemes->FontSize()));
    }
    // Unlike the other options, a missing Scale key goes back to 100 and not to the present
    // factor.
    SetScaleFactor(Ini.ReadInteger(s, "Scale", 100));
    // Holds the refresh so that the colours below lead to one Regenerate and not one per setter.
    Lock();
    FBackground->SetBackColor(Ini.ReadInteger(s, "BackgroundColor", FBackground->BackColor()));
    FControl->SetTextColor(Ini.ReadInteger(s, "TextColor", FControl->TextColor()));
    FControl->SetBackColor(Ini.ReadInteger(s, "BackColor", FControl->BackColor()));
    Unlock();
    // Derives the colours even when no colour differed and Unlock had nothing pending.
    Refresh();
}

void TposTheme::SaveToIni(TCustomIniFile& /*Ini*/) {}

void TposTheme::SaveToFile(const std::string& FileName) {
    TMemIniFile ini(FileName);
    SaveToIni(ini);
    ini.UpdateFile();
}

void TposTheme::PaintBackground(TCanvas& Canvas, const TRect& R, TColor Color, TposDrawStates States) {
    TColor c;
    // Solid wins when both solid and active are set. For clDefault the colours stored by
    // Regenerate are used, so a paint needs no mixing.
    if (Color == clDefault) {
        if (States.Contains(pdsSolid))
            c = FSolidBackColor;
        else if (States.Contains(pdsActive))
            c = FActiveBackColor;
        else
            c = FControl->BackColor();
    } else {
        if (States.Contains(pdsSolid))
            c = CalcSolidColor(Color);
        else if (States.Contains(pdsActive))
            c = CalcActiveColor(FControl->BackColor());
        else
            c = Color;
    }
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(c);
    Canvas.FillRect(R);
}

void TposTheme::PaintBorder(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor /*BackColor*/,
                            TposDrawStates States) {
    // Focus outranks the caller's colour. clDefault means the border colour that Regenerate
    // derived.
    TColor c = States.Contains(pdsFocused) ? FHighlightColor : (Color == clDefault ? FBorderColor : Color);
    // -1 asks for the theme's own border size; 0 is passed on as it is.
    if (Size == -1) Size = FBorderSize;
    PaintFrameRect(Canvas, R, Size, c, States);
}

void TposTheme::PaintFrameRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                               TposDrawStates /*States*/) {
    posDraws::DrawFrameRect(Canvas, R, Size, Color, AlterColor, clNone);
}

// The outline step that the shadow, rounded and dark themes replace. PaintButton comes here only
// for states with pdsBorder; without it the button is a plain fill.
void TposTheme::PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                                TColor BackColor, TposDrawStates /*States*/) {
    posDraws::DrawFrameRect(Canvas, R, Size, Color, AlterColor, BackColor);
}

// Works in layers: fill and border, pending frame, caption, then shape. The back colour is settled
// first, since the default border and text colours are computed from it after any solid or active
// shift.
void TposTheme::PaintButton(TCanvas& Canvas, const std::string& Caption, TposShapeKind Shape, const TRect& R,
                            const TRect& TextRect, TColor TextColor, TColor BackColor, TColor BorderColor,
                            Integer BorderSize, TposDrawStates States) {
    TColor text = States.Contains(pdsDisabled) ? FDisbabledTextColor : TextColor;
    if (BorderSize == -1) BorderSize = FBorderSize;
    TColor back = BackColor;
    // clNone means no fill, so it must escape both the default and the state shift, which would
    // turn it into a real colour.
    if (back != clNone) {
        if (back == clDefault) back = FControl->BackColor();
        if (States.Contains(pdsSolid))
            back = CalcSolidColor(back);
        else if (States.Contains(pdsActive))
            back = CalcActiveColor(back);
    }
    if (States.Contains(pdsBorder)) {
        TColor border = BorderColor;
        if (border == clDefault) border = BackColor == clDefault ? FBorderColor : CalcBorderColor(back);
        // The two shades make the bevel: light at top left and dark at bottom right looks raised,
        // and swapping them for pdsDown looks pressed. Flat buttons have one shade all round, dark
        // at rest and light when down. A negative amount to Lighten darkens.
        const TColor light = posUtils::Lighten(border, 50);
        const TColor dark = posUtils::Lighten(border, -50);
        TColor topLeft, bottomRight;
        if (FFlatButtons) {
            topLeft = bottomRight = States.Contains(pdsDown) ? light : dark;
        } else {
            topLeft = States.Contains(pdsDown) ? dark : light;
            bottomRight = States.Contains(pdsDown) ? light : dark;
        }
        PaintButtonRect(Canvas, R, BorderSize, topLeft, bottomRight, back, States);
    } else if (back != clNone) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(back);
        Canvas.FillRect(R);
    }
    // Pending adds a thin frame 4 pixels inside the button. The lines form one continuous path,
    // each starting where the last ended: right and bottom in the lighter pen, then left and top
    // in the darker one. Reordering them would break the frame.
    if (States.Contains(pdsPending)) {
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetWidth(1);
        Canvas.Pen().SetColor(posUtils::Lighten(FBorderColor, 50));
        Canvas.MoveTo(R.Right - 4, R.Top + 4);
        Canvas.LineTo(R.Right - 4, R.Bottom - 4);
        Canvas.LineTo(R.Left + 4, R.Bottom - 4);
        Canvas.Pen().SetColor(posUtils::Lighten(FBorderColor, -100));
        Canvas.LineTo(R.Left + 4, R.Top + 4);
        Canvas.LineTo(R.Right - 4, R.Top + 4);
    }
    // Uses the shifted back colour, so text on an active button contrasts with the active colour
    // and not with the resting one.
    if (text == clDefault) text = CalcTextColor(back);
    if (!Caption.empty()) PaintTextButton(Canvas, Caption, TextRect, text, back, States);
    if (Shape != shpNone)
        posDraws::DrawShape(Canvas, TextRect, Shape, States.Contains(pdsDown), !States.Contains(pdsDisabled),
                            States.Contains(pdsRightToLeft), 0, text);
}

// The border is built from the back colour, not from the BorderColor argument: a coloured button
// gets edges in lighter and darker shades of itself, and a clDefault one gets the theme's border
// colour.
void TposTheme::PaintStuff(TCanvas& Canvas, const std::string& Caption, TposShapeKind Shape, const TRect& R,
                           const TRect& TextRect, TColor TextColor, TColor BackColor, TColor /*BorderColor*/,
                           Integer BorderSize, TposDrawStates States) {
    PaintButton(Canvas, Caption, Shape, R, TextRect, TextColor, BackColor, BackColor, BorderSize, States);
}

void TposTheme::PaintTextButton(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor TextColor,
                                TColor BackColor, TposDrawStates States) {
    TposTextStyle style;
    style.Wordbreak = States.Contains(pdsMultiLine);
    style.SingleLine = !States.Contains(pdsMultiLine);
    style.Layout = tlBottom;
    // pdsFullFit counts only together with pdsAutoFit; alone it leaves the font size unchanged.
    style.AutoFit = States.Contains(pdsAutoFit) ? (States.Contains(pdsFullFit) ? fitFull : fitAuto) : fitNone;
    style.RightToLeft = States.Contains(pdsRightToLeft);
    style.Alignment = States.Contains(pdsTextAlignment) ? taLeftJustify : taCenter;
    posUtils::BidiAlignment(style);
    TRect r = R;
    r.Right -= 1;
    r.Bottom -= 1;
    // A pressed caption moves right and down by the scaled border size, for example 2 pixels for a
    // border of 1 at 200 per cent.
    if (States.Contains(pdsDown)) {
        const Integer d = CalcScale(FBorderSize);
        r.Offset(d, d);
    }
    PaintText(Canvas, Text, r, TextColor, BackColor, style);
}

// Changes the canvas's own font and doesn't put it back, so a caller that needs the former size or
// colour must restore it. Footnote text painted twice from 10 points comes out at 6 and then at 3.
// Word-wrapped text is neither fitted nor resized.
void TposTheme::PaintText(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor TextColor, TColor BackColor,
                          TposTextStyle Style) {
    if (TextColor == clDefault) TextColor = CalcTextColor(BackColor);
    if (Style.Wordbreak) {
        Style.SingleLine = false;
    } else {
        TFont& font = Canvas.Font();
        // A font given by its cell height (positive) has no point size: its
        // height in points stands for it.
        const Integer size = font.Size() > 0
                                 ? font.Size()
                                 : std::max(tkGraphics::MulDiv(std::abs(font.Height()), 72, font.PixelsPerInch()), 1);
        // A size of at least one point: a rectangle too small for any text
        // still draws it, clipped.
        auto resize = [&font](double Points) { font.SetSize(std::max(Integer(Points), 1)); };
        // Footnote and header sizes apply only when no fitting is asked for; a fit mode overrules
        // the paragraph style.
        if (Style.AutoFit == fitNone && Style.ParagraphStyle == psFootnote) {
            resize(size * 0.65);
        } else if (Style.AutoFit == fitNone && Style.ParagraphStyle == psHeader) {
            resize(size * 1.3);
        } else if (Style.AutoFit == fitFull) {
            // Full fit takes the tighter of the two ratios. Text measuring 200 by 20 at 12 points
            // in a 100 by 40 rectangle gives 0.5 and 2, so it is drawn at 6 points. Text with no
            // extent is skipped, which avoids dividing by zero.
            const TSize extent = Canvas.TextExtent(Text);
            if (extent.cx * extent.cy != 0)
                resize(size * std::min(double(R.Width()) / extent.cx, double(R.Height()) / extent.cy));
        } else if (Style.AutoFit == fitAuto) {
            // Auto fit looks at the height alone, so long text can become wider than R. A height
            // of 20 at 10 points with an ascent of 12 gives 16.67, and the added 0.5 makes the cut
            // to an integer round to 17.
            const Integer h = Canvas.FontMetrics().ascent();
            if (h != 0) resize(double(R.Height()) * size / h + 0.5);
        }
    }
    Canvas.Font().SetColor(TextColor);
    Cardinal flags = posUtils::TextStyleToFormat(Style);
    if (Style.Wordbreak) {
        // Wrapped text is drawn in two passes: DT_CALCRECT measures the block at R's width without
        // drawing, AlignRect places that block within R, and the second call draws it. The
        // vertical flags are removed because DrawText honours them for single lines only;
        // AlignRect does their work.
        const Cardinal drawFlags = flags & ~(posUtils::DT_VCENTER | posUtils::DT_BOTTOM);
        TRect needed{0, 0, R.Width(), R.Height()};
        posUtils::DrawText(Canvas, Text, needed, drawFlags | posUtils::DT_CALCRECT);
        posUtils::AlignRect(needed, R, TAlignment(Style.Alignment), TTextLayout(Style.Layout));
        posUtils::DrawText(Canvas, Text, needed, drawFlags);
    } else {
        TRect r = R;
        posUtils::DrawText(Canvas, Text, r, flags);
    }
}

// ---------------------------------------------------------------- the six themes

void TposDefaultTheme::Created() {
    // Keeps the name "Default" from the base constructor; the other themes rename themselves at
    // this point. SetThemeName finds themes by these names.
    TposTheme::Created();
    SetExtraBorderSize(0);
    SetExtraMargin(0);
    SetExtraPadding(0);
    SetFlatButtons(false);
}

void TposShadowTheme::Created() {
    TposTheme::Created();
    SetName("Shadow");
}
// Runs inside TposTheme::Created, while the theme is still locked and before the new name is set.
void TposShadowTheme::Init() {
    SetExtraMargin(1);
    SetExtraBorderSize(2);
    SetFlatButtons(true);
}
void TposShadowTheme::PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color,
                                      TColor /*AlterColor*/, TColor BackColor, TposDrawStates /*States*/) {
    Canvas.Brush().SetStyle(BackColor == clNone ? bsClear : bsSolid);
    if (BackColor != clNone) Canvas.Brush().SetColor(BackColor);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(Color);
    // The face stops Size pixels short at the right and bottom to leave room for the shadow: a 100
    // by 50 button with a Size of 2 has a 98 by 48 face. The clear brush used for clNone leaves
    // the inside untouched.
    Canvas.Rectangle(R.Left, R.Top, R.Right - Size, R.Bottom - Size);
    posDraws::DrawShadow(Canvas, R, Size, Color);
}

void TposFlatTheme::Created() {
    TposTheme::Created();
    SetName("Flat");
}
void TposFlatTheme::Init() {
    SetExtraMargin(0);
    SetExtraBorderSize(0);
    SetFlatButtons(true);
}

void TposRoundedTheme::Created() {
    TposTheme::Created();
    SetName("Rounded");
}
// The colour setters only mark the theme here, because the lock is still held. The dark theme
// calls this too and then replaces both colours.
void TposRoundedTheme::Init() {
    SetExtraMargin(0);
    SetExtraBorderSize(1);
    SetFlatButtons(true);
    SetOpaqueLabels(false);
    Background()->SetBackColor(0xE5E5E5);
    Control()->SetBackColor(0xD08521);
}
void TposRoundedTheme::PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                                       TColor BackColor, TposDrawStates States) {
    // Without a border size the button falls back to the square base drawing. Above zero, Size has
    // no further effect: the outlines below are one pixel wide whatever its value.
    if (Size <= 0) {
        TposTheme::PaintButtonRect(Canvas, R, Size, Color, AlterColor, BackColor, States);
        return;
    }
    Canvas.Brush().SetStyle(BackColor == clNone ? bsClear : bsSolid);
    if (BackColor != clNone) Canvas.Brush().SetColor(BackColor);
    Canvas.Pen().SetStyle(psInsideFrame);
    Canvas.Pen().SetWidth(1);
    // The outer outline is a blend of border and fill, and the inner one, a pixel further in, has
    // the full border colour. Together they soften the rounded edge.
    Canvas.Pen().SetColor(MixColors(Color, BackColor, 128));
    Canvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, 10, 10);
    Canvas.Pen().SetColor(Color);
    Canvas.RoundRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1, 10, 10);
}

void TposDarkTheme::Created() {
    TposTheme::Created();
    SetName("Dark");
}
// The order matters. The background is set first because CalcSuiteColor blends the other colours
// with it, and List gets its yellow before the loop so that it is blended as well. Control is set
// last, or the loop would alter it. Item is blended too, but Regenerate later overwrites it from
// Control.
void TposDarkTheme::Init() {
    TposRoundedTheme::Init();
    Background()->SetBackColor(0x2D2D2D);
    ListAttribute()->SetBackColor(clYellow);
    for (TposThemeAttribute* attribute : Attributes())
        if (attribute != Background()) attribute->SetBackColor(CalcSuiteColor(attribute->BackColor()));
    Control()->SetBackColor(0x5C432A);
}
void TposDarkTheme::PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                                    TColor BackColor, TposDrawStates States) {
    if (Size <= 0) {
        TposRoundedTheme::PaintButtonRect(Canvas, R, Size, Color, AlterColor, BackColor, States);
        return;
    }
    Canvas.Brush().SetStyle(BackColor == clNone ? bsClear : bsSolid);
    if (BackColor != clNone) Canvas.Brush().SetColor(BackColor);
    Canvas.Pen().SetStyle(psInsideFrame);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(Color);
    // A single outline one pixel inside R, so the outermost ring keeps whatever was painted there
    // before.
    Canvas.RoundRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1, 10, 10);
}
TColor TposDarkTheme::CalcSuiteColor(TColor C) const {
    return MixColors(Background()->BackColor(), C, 128);
}

void TposBlueTheme::Created() {
    TposTheme::Created();
    SetName("Blue");
}
void TposBlueTheme::Init() {
    Background()->SetBackColor(0xB77A00);
    Control()->SetBackColor(0xFFBF00);
}

// ---------------------------------------------------------------- the list

TposThemes::TposThemes() : TkvNamedObjectList<TposTheme>(1024) {}

// Setting the same theme again does nothing, which spares a walk over all controls. The list keeps
// a plain pointer, and Next relies on it being one of the list's own themes.
void TposThemes::SetCurrent(TposTheme* Value) {
    if (FCurrent == Value) return;
    FCurrent = Value;
    Changed();
}

// An empty name keeps the current theme. An unknown one throws before anything is changed.
void TposThemes::SetThemeName(const std::string& Value) {
    if (Value.empty()) return;
    TposTheme* theme = Find(Value);
    if (theme == nullptr) throw Exception("POS Theme not found: " + Value);
    SetCurrent(theme);
}

// Wraps around at the end: with six themes, index 5 leads to (5 + 1) % 6 = 0. A current theme that
// isn't in the list leaves everything as it is.
void TposThemes::Next() {
    const Int64 index = IndexOf(FCurrent);
    if (index < 0 || Count() == 0) return;
    SetCurrent(Items((index + 1) % Count()));
}

namespace {

// Visits a control before its children. The tests are independent, so a control that is both a
// frame and a window is measured and then descended into.
void ThemeChangedBelow(TControl* Control) {
    if (auto* frame = dynamic_cast<TposFrame*>(Control)) frame->Measure(true);
    if (auto* form = dynamic_cast<TposForm*>(Control)) form->UpdateTheme();
    if (auto* win = dynamic_cast<TWinControl*>(Control))
        for (int i = 0; i < win->ControlCount(); ++i)
            ThemeChangedBelow(win->Controls(i));
}

} // namespace

// Before a main form exists there is nothing to update, which is why a theme can be chosen during
// startup.
void TposThemes::Changed() {
    if (Application() != nullptr && Application()->MainForm() != nullptr) ThemeChangedBelow(Application()->MainForm());
}

// A sound is optional: when sounds are off or the file is missing, it returns silently. The file
// is checked before the backend is touched, so a missing one doesn't disturb what is playing.
// Without StopPrevious a new sound is dropped while another plays, not queued. Wait blocks the
// caller until the sound ends.
void TposThemes::PlaySound(const std::string& Sound, bool StopPrevious, bool Wait) {
    if (!FPlaySounds) return;
    std::string folder = FSoundDirectory;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(folder + Sound + FSoundExt, error);
    if (error || !std::filesystem::is_regular_file(file, error)) return;
    TSoundBackend& backend = tkSound::Backend();
    if (!StopPrevious && backend.IsPlaying()) return;
    backend.Start(file.string());
    if (Wait) backend.WaitForEnd();
}

namespace posThemes {

// The list is built on the first call and kept until the program ends. The order of the Add calls
// is the order Next cycles through. Code that runs during the build, such as a theme's constructor
// or Init, must not call Themes() or Theme(), and so not CalcScale either, because re-entering the
// initialisation of a local static is undefined.
TposThemes& Themes() {
    static std::unique_ptr<TposThemes> themes = [] {
        auto list = std::make_unique<TposThemes>();
        TposTheme* first = list->Items(list->Add(rtl::New<TposDefaultTheme>(list.get())));
        list->SetCurrent(first);
        list->Add(rtl::New<TposShadowTheme>(list.get()));
        list->Add(rtl::New<TposFlatTheme>(list.get()));
        list->Add(rtl::New<TposRoundedTheme>(list.get()));
        list->Add(rtl::New<TposDarkTheme>(list.get()));
        list->Add(rtl::New<TposBlueTheme>(list.get()));
        return list;
    }();
    return *themes;
}

// Themes() has chosen a current theme before it returns, so the reference holds as long as nobody
// passes nullptr to SetCurrent.
TposTheme& Theme() {
    return *Themes().Current();
}

// Integer division cuts the fraction: at 96 pixels per inch, 12 points give 16 pixels and 10
// points give 13.
Integer PointsToPixels(Integer P) {
    return P * tkGraphics::ScreenPixelsPerInch() / 72;
}

} // namespace posThemes
