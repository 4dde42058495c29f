#pragma once

// The items a sticker is made of (unit stkItems): text, picture, check box,
// running counter and two barcodes, one over the framework's barcodes
// (TExBarcodeSticker) and one with encoders of its own (TBarcodeSticker,
// stkItemsBarcodes.cpp).
//
// TCustomSticker publishes the properties every item writes to the file; each
// class adds its own in its table. Text-based items draw into their
// ClientRect shrunk by 3 pixels and take what they paint out of the clip, so
// that items later in the painter's list never paint over them. A bound text
// shows "[" + the field's caption + "]" while designing.
//
// Loading the library registers, in the New menu's order, TTextSticker,
// TImageSticker, TCheckSticker, TExBarcodeSticker and TCounterSticker.
// TBarcodeSticker is left to code that registers it.
//
// The own encoders turn Text into a bar pattern, one character per element:
// "0".."3" spaces, "5".."8" bars, "A".."D" bars two fifths high, each of the
// width of module table entry 0..3 (Modul, Modul x ratio rounded half to
// even, that x 3 div 2, that x 2; the ratio is 2.0, 2.25 for Matrix 2 of 5).
// Widths are 32-bit: a Modul below 1 reads as 1, one past MaxModul as
// MaxModul, others draw their true widths; a symbol ends at MaxSymbolWidth.
// Digits-only types give "0000" (nothing visible) for other text. No quiet
// zone is added around the symbol.

#include "framework/designers/stkClasses.h"

#include "framework/graphics/prmBarcodes.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkGraphics.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDesignerItemForm;

class TCustomSticker : public TCustomDesignerItem {
public:
    TCustomSticker();
    ~TCustomSticker() override;
    std::string ClassName() const override { return "TCustomSticker"; }
    static const TPropTable Table;

    // Hears each option page as soon as the item made it (stkItemForms).
    using TCreateOptionsForm = std::function<void(TCustomSticker* Sender, TDesignerItemForm* Form)>;
    TCreateOptionsForm CreateOptionsForm;
    // The item's option pages for the property dialog, in the order shown;
    // none in the base.
    virtual std::vector<std::unique_ptr<TDesignerItemForm>> CreateOptions();

protected:
    // Announces Form through CreateOptionsForm and appends it to Pages.
    void AddOptions(std::vector<std::unique_ptr<TDesignerItemForm>>& Pages, std::unique_ptr<TDesignerItemForm> Form);
};

class TTextSticker : public TCustomSticker {
public:
    std::string ClassName() const override { return "TTextSticker"; }
    static const TPropTable Table;
    std::vector<std::unique_ptr<TDesignerItemForm>> CreateOptions() override;
    std::string Description() const override { return "لصاقة نص"; }

    const std::string& FontName() const { return FFontName; }
    void SetFontName(const std::string& Value) { FFontName = Value; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles Value) { FFontStyle = Value; }
    Integer FontSize() const { return FFontSize; }
    // Within 1..pmrClasses::MaxFontSize points.
    void SetFontSize(Integer Value) { FFontSize = pmrClasses::ClampSize(Value, 1, pmrClasses::MaxFontSize); }
    bool Clips() const { return FClips; }
    void SetClips(bool Value) { FClips = Value; }
    bool NumbersLatin() const { return FNumbersLatin; }
    void SetNumbersLatin(bool Value) { FNumbersLatin = Value; }
    TTextFlags Format() const { return FFormat; }
    void SetFormat(TTextFlags Value) { FFormat = Value; }

    // Name, colour, style and size (points at the painter's page resolution).
    void AssignToFont(TFont& Font) const;
    // The text to paint.
    virtual std::string DisplayText() const { return Text(); }
    void Paint(TCanvas& Canvas, TStickerPaintState State) override;

protected:
    // ClientRect shrunk by 3 pixels on every side.
    TRect DrawRect() const;
    // Text by Format in Rect on a clear background; its box leaves the clip.
    void PaintText(TCanvas& Canvas, const std::string& AText, const TRect& Rect) const;

private:
    std::string FFontName = "Tahoma";
    TColor FFontColor = clBlack;
    TFontStyles FFontStyle;
    Integer FFontSize = 8;
    bool FClips = false;
    bool FNumbersLatin = false;
    TTextFlags FFormat{txtCenter, txtMiddle};
};

class TImageSticker : public TCustomSticker {
public:
    std::string ClassName() const override { return "TImageSticker"; }
    static const TPropTable Table;
    std::vector<std::unique_ptr<TDesignerItemForm>> CreateOptions() override;
    std::string Description() const override { return "لصاقة صورة"; }

    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { FCenter = Value; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { FStretch = Value; }
    // The picture as its type word in lower case, ":" and the enciphered bytes.
    const std::string& ImageData() const { return FImageData; }
    void SetImageData(const std::string& Value) { FImageData = Value; }
    void Paint(TCanvas& Canvas, TStickerPaintState State) override;

private:
    bool FCenter = false;
    bool FStretch = false;
    std::string FImageData;
};

class TCheckSticker : public TTextSticker {
public:
    std::string ClassName() const override { return "TCheckSticker"; }
    static const TPropTable Table;
    std::vector<std::unique_ptr<TDesignerItemForm>> CreateOptions() override;
    std::string Description() const override { return "لصاقة تحديد"; }

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value) { FShowText = Value; }
    void Paint(TCanvas& Canvas, TStickerPaintState State) override;

private:
    bool FChecked = false;
    bool FShowText = false;
};

// Shows Start while designing; each copy drawn in a preview shows the next number.
class TCounterSticker : public TTextSticker {
public:
    std::string ClassName() const override { return "TCounterSticker"; }
    static const TPropTable Table;
    std::vector<std::unique_ptr<TDesignerItemForm>> CreateOptions() override;
    std::string Description() const override { return "لصاقة عداد"; }

    Integer Start() const { return FStart; }
    // Within +-1,000,000,000, so that counting on never overflows.
    void SetStart(Integer Value) { FStart = pmrClasses::ClampSize(Value, -1000000000, 1000000000); }
    Integer Current() const { return FCurrent; }
    void BeginPreview() override { FCurrent = FStart; }
    void Paint(TCanvas& Canvas, TStickerPaintState State) override;

protected:
    std::string GetText() const override;

private:
    Integer FStart = 1;
    Integer FCurrent = 1;
};

// The framework's barcodes (prmBarcodes).
class TExBarcodeSticker : public TTextSticker {
public:
    std::string ClassName() const override { return "TExBarcodeSticker"; }
    static const TPropTable Table;
    std::vector<std::unique_ptr<TDesignerItemForm>> CreateOptions() override;
    std::string Description() const override { return "لصاقة باركود"; }

    TBarCodeType BarcodeType() const { return FBarcodeType; }
    void SetBarcodeType(TBarCodeType Value) { FBarcodeType = Value; }
    Integer BarWidth() const { return FBarWidth; }
    // Within 1..pmrClasses::MaxBarWidth.
    void SetBarWidth(Integer Value) { FBarWidth = pmrClasses::ClampSize(Value, 1, pmrClasses::MaxBarWidth); }
    TBarcodeDrawFlags DrawFlags() const { return FDrawFlags; }
    void SetDrawFlags(TBarcodeDrawFlags Value) { FDrawFlags = Value; }
    bool ShowCode() const { return FShowCode; }
    void SetShowCode(bool Value) { FShowCode = Value; }
    bool TallBarsAbove() const { return FTallBarsAbove; }
    void SetTallBarsAbove(bool Value) { FTallBarsAbove = Value; }
    bool TallBarsBelow() const { return FTallBarsBelow; }
    void SetTallBarsBelow(bool Value) { FTallBarsBelow = Value; }
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor Value) { FBarColor = Value; }
    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { FCenter = Value; }
    bool AddCheckChar() const { return FAddCheckChar; }
    void SetAddCheckChar(bool Value) { FAddCheckChar = Value; }

    void Paint(TCanvas& Canvas, TStickerPaintState State) override;

private:
    TBarCodeType FBarcodeType = bcUPC_A;
    Integer FBarWidth = 20;
    TBarcodeDrawFlags FDrawFlags;
    bool FShowCode = true;
    bool FTallBarsAbove = false;
    bool FTallBarsBelow = true;
    TColor FBarColor = clBlack;
    bool FCenter = true;
    bool FAddCheckChar = false;
    TBarCodeInfo FBarInfo;
};

// --- the own encoders ----------------------------------------------------------------------------

enum class TBaseBarCodeType : int {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C
};
const TTypeInfo* RttiEnumTypeInfo(TBaseBarCodeType);
// The 23 names in order, for the option page's list.
extern const std::array<const char*, 23> FBaseBarCodeTypeNames;

enum class TBarLineType : int { white, black, black_half };

class TBarcodeSticker : public TTextSticker {
public:
    TBarcodeSticker();
    std::string ClassName() const override { return "TBarcodeSticker"; }
    static const TPropTable Table;
    std::vector<std::unique_ptr<TDesignerItemForm>> CreateOptions() override;
    std::string Description() const override { return "لصاقة باركود"; }

    TBaseBarCodeType BarCodeType() const { return FBarCodeType; }
    void SetBarCodeType(TBaseBarCodeType Value) { FBarCodeType = Value; }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value) { FShowText = Value; }
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor Value) { FBarColor = Value; }
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value) { FBkColor = Value; }
    Integer Modul() const { return FModul; }
    // Within 1..MaxModul page pixels.
    void SetModul(Integer Value) { FModul = pmrClasses::ClampSize(Value, 1, MaxModul); }
    static constexpr Integer MaxModul = 1000;
    // The widest symbol drawn, in page pixels.
    static constexpr Integer MaxSymbolWidth = 1000000;

    // The bar pattern of Text (the module table is computed first).
    std::string MakeData() const;
    // The module table of the last MakeData.
    const std::array<Integer, 4>& Modules() const { return FModules; }
    // The width of all elements in page pixels.
    Integer BarCodeWidth() const;
    // Draws the bars into Rect; the canvas's pen, brush and font are kept.
    void DrawBarcode(TCanvas& Canvas, const TRect& Rect);
    void DrawBarcodeInRect(TCanvas& Canvas, const TRect& Rect) { DrawBarcode(Canvas, Rect); }
    void Paint(TCanvas& Canvas, TStickerPaintState State) override;

private:
    void MakeModules() const;
    // The width and kind of one pattern character.
    void OneBarProps(char Code, Integer& Width, TBarLineType& LineType) const;
    void DoLines(TCanvas& Canvas, const std::string& Data, const TRect& Rect) const;

    TBaseBarCodeType FBarCodeType = TBaseBarCodeType::bcCode39;
    bool FShowText = false;
    TColor FBarColor = clBlack;
    TColor FBkColor = clWhite;
    Integer FModul = 3;
    mutable std::array<Integer, 4> FModules{};
};

namespace stkItems {
// The bar pattern of Text for a type, with its module table's ratio (2.0,
// 2.25 for Matrix 2 of 5). ClassName names the raiser in error texts.
// EAN-8, EAN-13 and UPC-A data shorter than the symbol gets its check digit
// computed (padded with leading zeros to one digit short); data of the full
// length with a wrong check digit raises.
std::string EncodeBarcode(TBaseBarCodeType Type, const std::string& Text, const std::string& ClassName);
double BarcodeRatio(TBaseBarCodeType Type);
} // namespace stkItems
