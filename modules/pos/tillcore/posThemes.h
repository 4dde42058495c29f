/*
 * Gives touch frames one object to ask for colours, sizes and painting, with the differences
 * between looks held in virtual overrides. The theme list owns the themes and each theme owns its
 * attributes, while the pointers going back up, from attribute to theme and from theme to list,
 * are plain and own nothing. A theme is constructed first and completed by Created, which brings
 * in the subclass's Init. After that, callers resolve a colour through the Calc functions and hand
 * it to a Paint function. The theme's own setters that are defined inline only store a value, so a
 * repaint has to be asked for separately.
 */
#pragma once

// The touch toolkit's themes: named colour attributes (a back and a text
// colour each, found by a frame's ThemeID), the colours derived from them,
// the insets and switches every frame reads, and the painting operations
// (buttons, texts, backgrounds, borders) that frames call instead of drawing
// themselves. Six themes live in one process-wide list, which also keeps the
// shared settings (sounds, font, scale); switching the current one
// re-measures and repaints every frame of the main form.

#include "base/commons/kvClasses.h"
#include "modules/pos/tillcore/posDraws.h"
#include "modules/pos/tillcore/posUtils.h"
#include "platform/rtl/rtlGeometry.h"
#include "platform/toolkit/tkTypes.h"

#include <memory>
#include <string>

// Forward declarations are enough here because these types appear only as references and pointers.
// TposThemes has to be announced early, as a theme points to its list while the list class at the
// end needs the complete theme type.
class TCanvas;
class TCustomIniFile;
class TposTheme;
class TposThemes;

// One back and text colour pair belonging to a theme. The constructor adds the new object to that
// theme's attribute list, which then owns it, so code that creates one must not delete it as well.
class TposThemeAttribute : public TkvNamedObject {
public:
    // Named, both colours clDefault, added to the theme's attributes.
    TposThemeAttribute(const std::string& AName, TposTheme* ATheme);
    std::string ClassName() const override { return "TposThemeAttribute"; }

    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);
    // Returns the stored value as it is, which may still be clDefault. Pass it through the theme's
    // CalcBackColor to get a colour that can be painted.
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor Value);
    TposTheme* Theme() const { return FTheme; }

private:
    // Not owned. The theme owns the list that holds this attribute, so the pointer stays good for
    // as long as the attribute itself lives there.
    TposTheme* FTheme;
    TColor FTextColor = clDefault;
    TColor FBackColor = clDefault;
};

// Owns its attributes; a name is found ignoring case, the one added last
// answering when two bear it.
class TposThemeAttributes : public TkvNamedObjectList<TposThemeAttribute> {
public:
    TposThemeAttributes() : TkvNamedObjectList<TposThemeAttribute>(1024) {}
    std::string ClassName() const override { return "TposThemeAttributes"; }
};

class TposTheme : public TkvNamedObject {
public:
    // The resolution the themes' sizes are written for.
    static inline Integer CurrentPPI = 96;

    explicit TposTheme(TposThemes* AThemes);
    ~TposTheme() override;
    std::string ClassName() const override { return "TposTheme"; }
    // Init (the class's own changes), Refresh and the scale to the screen.
    void Created() override;

    TposThemes* Themes() const { return FThemes; }
    // Gives the list itself, by reference, so attributes can be added or walked. It lives inside
    // the theme and must not be kept beyond it.
    TposThemeAttributes& Attributes() { return *FAttributes; }
    TposThemeAttribute* Attribute(const std::string& Name) const { return FAttributes->Find(Name); }

    // This accessor and the ones after it return cached pointers to particular attributes, which
    // spares frames a search by name on each paint. They are borrowed: they end with the theme,
    // and removing such an attribute from the list would leave its pointer dangling.
    TposThemeAttribute* Control() const { return FControl; }
    TposThemeAttribute* Background() const { return FBackground; }
    TposThemeAttribute* Item() const { return FItem; }
    TposThemeAttribute* OkAttribute() const { return FOkAttribute; }
    TposThemeAttribute* TextAttribute() const { return FTextAttribute; }
    TposThemeAttribute* CancelAttribute() const { return FCancelAttribute; }
    TposThemeAttribute* ExitAttribute() const { return FExitAttribute; }
    TposThemeAttribute* CautionAttribute() const { return FCautionAttribute; }
    TposThemeAttribute* NewAttribute() const { return FNewAttribute; }
    TposThemeAttribute* SaveAttribute() const { return FSaveAttribute; }
    TposThemeAttribute* ResultAttribute() const { return FResultAttribute; }
    TposThemeAttribute* InfoAttribute() const { return FInfoAttribute; }
    TposThemeAttribute* QuantityAttribute() const { return FQuantityAttribute; }
    TposThemeAttribute* MessageAttribute() const { return FMessageAttribute; }
    TposThemeAttribute* UnmatterAttribute() const { return FUnmatterAttribute; }
    TposThemeAttribute* MoneyAttribute() const { return FMoneyAttribute; }
    TposThemeAttribute* DocumentAttribute() const { return FDocumentAttribute; }
    TposThemeAttribute* HighlightAttribute() const { return FHighlightAttribute; }
    TposThemeAttribute* ListAttribute() const { return FListAttribute; }

    TColor HighlightColor() const { return FHighlightColor; }
    // Stores the colour and nothing more: no other colour is recalculated and no frame is
    // repainted. The same holds for the other setters below that are written inline.
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    TColor DisbabledTextColor() const { return FDisbabledTextColor; }
    // Has no setter, like DisbabledTextColor and SolidBackColor. The fields behind them are
    // private, so even a subclass cannot assign them directly.
    TColor ActiveBackColor() const { return FActiveBackColor; }
    TColor SolidBackColor() const { return FSolidBackColor; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { FBorderColor = Value; }
    Integer BorderSize() const { return FBorderSize; }
    void SetBorderSize(Integer Value) { FBorderSize = Value; }
    Integer ExtraBorderSize() const { return FExtraBorderSize; }
    void SetExtraBorderSize(Integer Value) { FExtraBorderSize = Value; }
    Integer ExtraMargin() const { return FExtraMargin; }
    void SetExtraMargin(Integer Value) { FExtraMargin = Value; }
    Integer ExtraPadding() const { return FExtraPadding; }
    void SetExtraPadding(Integer Value) { FExtraPadding = Value; }
    bool FlatButtons() const { return FFlatButtons; }
    void SetFlatButtons(bool Value) { FFlatButtons = Value; }
    bool OpaqueLabels() const { return FOpaqueLabels; }
    void SetOpaqueLabels(bool Value) { FOpaqueLabels = Value; }
    Integer NavButtonSize() const { return FNavButtonSize; }
    void SetNavButtonSize(Integer Value) { FNavButtonSize = Value; }
    Integer ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(Integer Value) { FButtonHeight = Value; }
    // Kept in the owning list.
    const std::string& SoundDirectory() const;
    // Writes to the list shared by all themes, so setting it through one theme changes it for the
    // others too. The value therefore survives a change of theme.
    void SetSoundDirectory(const std::string& Value);
    Integer ScaleFactor() const;
    // Shared in the same way as the sound directory: there is one factor for the whole list, and
    // 100 leaves sizes unscaled.
    void SetScaleFactor(Integer Value);

    // Colour rules; clDefault stands for the Control back colour.
    TColor CalcBackColor(TColor C) const;
    TColor CalcTextColor(TColor C) const;
    TColor CalcBorderColor(TColor C) const;
    TColor CalcActiveColor(TColor C) const;
    TColor CalcSolidColor(TColor C) const;
    // Size scaled by the current theme's ScaleFactor (per cent).
    static Integer CalcScale(Integer Size);
    // R shrunk by its height div 8 when it is more than 8 pixels high, then
    // by TextMargin.
    static TRect CalcTextMargin(const TRect& R, Integer TextMargin);

    // Locks nest, since this is a counter and not a flag. After two calls to Lock, Locked stays
    // true until the count is back at zero, so each Lock needs its own Unlock, also on early
    // returns and exceptions.
    void Lock() { ++FLockCount; }
    void Unlock();
    bool Locked() const { return FLockCount > 0; }
    void Refresh();

    virtual void Regenerate();
    // Empty here and overridden by the themes that differ from the base. It cannot be called
    // usefully from the TposTheme constructor, because at that point a virtual call would still
    // reach this empty body and not the subclass's version. That is why the step belongs to
    // Created.
    virtual void Init() {}
    virtual void ChangeScale(Integer M, Integer D);
    void LoadFromFile(const std::string& FileName);
    // Virtual together with SaveToIni, so a subclass can keep settings of its own. Override the
    // two as a pair and call the inherited versions, otherwise whatever the base class reads or
    // writes is dropped.
    virtual void LoadFromIni(const TCustomIniFile& Ini);
    virtual void SaveToIni(TCustomIniFile& Ini);
    void SaveToFile(const std::string& FileName);

    // The virtual painting functions are where a look can be changed. They receive canvas,
    // rectangle, colours and states as arguments, so one theme object can serve many frames
    // without holding anything about them.
    virtual void PaintStuff(TCanvas& Canvas, const std::string& Caption, TposShapeKind Shape, const TRect& R,
                            const TRect& TextRect, TColor TextColor, TColor BackColor, TColor BorderColor,
                            Integer BorderSize, TposDrawStates States);
    virtual void PaintText(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor TextColor, TColor BackColor,
                           TposTextStyle Style);
    virtual void PaintTextButton(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor TextColor,
                                 TColor BackColor, TposDrawStates States);
    virtual void PaintButton(TCanvas& Canvas, const std::string& Caption, TposShapeKind Shape, const TRect& R,
                             const TRect& TextRect, TColor TextColor, TColor BackColor, TColor BorderColor,
                             Integer BorderSize, TposDrawStates States);
    // Shorthand for a caption that may use the whole button: R is passed twice, as the shape and
    // as the text rectangle. It is not virtual, so a theme changes both forms by overriding the
    // longer one. Such an override hides this overload in the subclass unless a using declaration
    // brings it back.
    void PaintButton(TCanvas& Canvas, const std::string& Caption, TposShapeKind Shape, const TRect& R, TColor TextColor,
                     TColor BackColor, TColor BorderColor, Integer BorderSize, TposDrawStates States) {
        PaintButton(Canvas, Caption, Shape, R, R, TextColor, BackColor, BorderColor, BorderSize, States);
    }
    virtual void PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                                 TColor BackColor, TposDrawStates States);
    virtual void PaintFrameRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                                TposDrawStates States);
    // Passes Color for both colours, which gives a frame without an alternate colour. The rule on
    // hiding given for the short PaintButton applies here too.
    void PaintFrameRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TposDrawStates States) {
        PaintFrameRect(Canvas, R, Size, Color, Color, States);
    }
    // Not virtual, and neither is PaintBorder: a subclass that declares its own version would not
    // be reached by frames calling through a TposTheme reference.
    void PaintBackground(TCanvas& Canvas, const TRect& R, TColor Color, TposDrawStates States);
    void PaintBorder(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor BackColor,
                     TposDrawStates States);
    // The base returns the colour unchanged, so only a theme that overrides this alters it.
    // TposDarkTheme does so.
    virtual TColor CalcSuiteColor(TColor C) const { return C; }

private:
    // Lets an attribute reach the private state of its theme, such as the lock count and the
    // refresh flag, without making that state public.
    friend class TposThemeAttribute;

    TposThemes* FThemes;
    Integer FExtraMargin = 0;
    Integer FExtraPadding = 0;
    Integer FBorderSize = 1;
    TColor FHighlightColor = clDefault;
    TColor FActiveBackColor = clDefault;
    TColor FSolidBackColor = clDefault;
    TColor FDisbabledTextColor = clDefault;
    Integer FExtraBorderSize = 0;
    TColor FBorderColor = clDefault;
    bool FFlatButtons = false;
    Integer FLockCount = 0;
    bool FNeedRefresh = false;
    // The sole owner of the attributes. The raw attribute pointers that follow point at objects
    // this list should hold, so the list has to exist before they are filled and must not be
    // replaced while they are in use.
    std::unique_ptr<TposThemeAttributes> FAttributes;
    TposThemeAttribute* FControl = nullptr;
    TposThemeAttribute* FBackground = nullptr;
    TposThemeAttribute* FItem = nullptr;
    TposThemeAttribute* FOkAttribute = nullptr;
    TposThemeAttribute* FCancelAttribute = nullptr;
    TposThemeAttribute* FHighlightAttribute = nullptr;
    TposThemeAttribute* FListAttribute = nullptr;
    bool FOpaqueLabels = true;
    TposThemeAttribute* FExitAttribute = nullptr;
    TposThemeAttribute* FTextAttribute = nullptr;
    TposThemeAttribute* FMoneyAttribute = nullptr;
    TposThemeAttribute* FDocumentAttribute = nullptr;
    Integer FNavButtonSize = 48;
    Integer FButtonHeight = 48;
    TposThemeAttribute* FInfoAttribute = nullptr;
    TposThemeAttribute* FUnmatterAttribute = nullptr;
    TposThemeAttribute* FMessageAttribute = nullptr;
    TposThemeAttribute* FQuantityAttribute = nullptr;
    TposThemeAttribute* FNewAttribute = nullptr;
    TposThemeAttribute* FResultAttribute = nullptr;
    TposThemeAttribute* FCautionAttribute = nullptr;
    TposThemeAttribute* FSaveAttribute = nullptr;
};

// Overrides neither Init nor any painting function, so it shows the base class's look. Changes
// made to the TposTheme drawing appear here directly.
class TposDefaultTheme : public TposTheme {
public:
    explicit TposDefaultTheme(TposThemes* AThemes) : TposTheme(AThemes) {}
    std::string ClassName() const override { return "TposDefaultTheme"; }
    void Created() override;
};

// Changes starting values through Init and replaces only the drawing of the button rectangle.
// Captions, frames and backgrounds still come from the base class.
class TposShadowTheme : public TposTheme {
public:
    explicit TposShadowTheme(TposThemes* AThemes) : TposTheme(AThemes) {}
    std::string ClassName() const override { return "TposShadowTheme"; }
    void Created() override;
    void Init() override;
    void PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                         TColor BackColor, TposDrawStates States) override;
};

// Differs through Created and Init alone, with no painting override, so its look comes from the
// values set there and not from drawing code.
class TposFlatTheme : public TposTheme {
public:
    explicit TposFlatTheme(TposThemes* AThemes) : TposTheme(AThemes) {}
    std::string ClassName() const override { return "TposFlatTheme"; }
    void Created() override;
    void Init() override;
};

class TposRoundedTheme : public TposTheme {
public:
    explicit TposRoundedTheme(TposThemes* AThemes) : TposTheme(AThemes) {}
    std::string ClassName() const override { return "TposRoundedTheme"; }
    void Created() override;
    void Init() override;
    void PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                         TColor BackColor, TposDrawStates States) override;
};

// Overrides again each function that TposRoundedTheme overrides. A change in the rounded theme
// therefore reaches this one only where these overrides call the inherited version.
class TposDarkTheme : public TposRoundedTheme {
public:
    explicit TposDarkTheme(TposThemes* AThemes) : TposRoundedTheme(AThemes) {}
    std::string ClassName() const override { return "TposDarkTheme"; }
    void Created() override;
    void Init() override;
    void PaintButtonRect(TCanvas& Canvas, const TRect& R, Integer Size, TColor Color, TColor AlterColor,
                         TColor BackColor, TposDrawStates States) override;
    // The only override of this hook among the themes declared here.
    TColor CalcSuiteColor(TColor C) const override;
};

// Like the flat theme, it sets itself apart by values and keeps the inherited painting.
class TposBlueTheme : public TposTheme {
public:
    explicit TposBlueTheme(TposThemes* AThemes) : TposTheme(AThemes) {}
    std::string ClassName() const override { return "TposBlueTheme"; }
    void Created() override;
    void Init() override;
};

// The themes of the process (owning them) and the settings they share.
class TposThemes : public TkvNamedObjectList<TposTheme> {
public:
    TposThemes();
    std::string ClassName() const override { return "TposThemes"; }

    // Null as long as no theme has been chosen. ThemeName allows for that and answers an empty
    // string.
    TposTheme* Current() const { return FCurrent; }
    void SetCurrent(TposTheme* Value);
    std::string ThemeName() const { return FCurrent ? FCurrent->Name() : std::string(); }
    // "POS Theme not found: <name>" when no theme bears the name; the current
    // theme stays.
    void SetThemeName(const std::string& Value);
    // The theme after the current one, wrapping to the first.
    void Next();
    // Re-measures and repaints the main form's frames and themes its touch forms.
    void Changed();

    bool PlaySounds() const { return FPlaySounds; }
    void SetPlaySounds(bool Value) { FPlaySounds = Value; }
    const std::string& SoundExt() const { return FSoundExt; }
    // The dot is part of the value, as the file name is formed by plain joining: "beep" with
    // ".wav" gives "beep.wav".
    void SetSoundExt(const std::string& Value) { FSoundExt = Value; }
    bool HighQuality() const { return FHighQuality; }
    void SetHighQuality(bool Value) { FHighQuality = Value; }
    const std::string& FontName() const { return FFontName; }
    void SetFontName(const std::string& Value) { FFontName = Value; }
    Integer FontSize() const { return FFontSize; }
    void SetFontSize(Integer Value) { FFontSize = Value; }
    Integer ScaleFactor() const { return FScaleFactor; }
    // Only stores the factor. Call Changed afterwards to have the frames of the main form measured
    // again.
    void SetScaleFactor(Integer Value) { FScaleFactor = Value; }
    const std::string& SoundDirectory() const { return FSoundDirectory; }
    void SetSoundDirectory(const std::string& Value) { FSoundDirectory = Value; }

    // Plays SoundDirectory/Sound + SoundExt when PlaySounds and the file
    // exists; a sound still playing is interrupted only with StopPrevious.
    virtual void PlaySound(const std::string& Sound, bool StopPrevious, bool Wait);

private:
    bool FPlaySounds = true;
    std::string FSoundExt = ".wav";
    std::string FFontName;
    Integer FFontSize = 0;
    bool FHighQuality = true;
    Integer FScaleFactor = 100;
    // Borrowed from this same list, which owns the theme. Removing the current theme without
    // choosing another first would leave this dangling.
    TposTheme* FCurrent = nullptr;
    std::string FSoundDirectory;
};

namespace posThemes {
// The process's themes: "Default", "Shadow", "Flat", "Rounded", "Dark", "Blue".
TposThemes& Themes();
// The current theme.
TposTheme& Theme();
Integer PointsToPixels(Integer P);
} // namespace posThemes
