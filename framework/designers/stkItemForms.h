#pragma once

// The sticker item property dialog and its option pages.
//
// TCustomStickerForm edits what every item has (text, format text, data
// field, position and size in the painter's unit of measure, rotation,
// frame) and embeds below it the option pages the item makes for itself
// (TCustomSticker::CreateOptions): a text page, then the page of the item's
// kind. Every form loads the item into its controls (LoadItem) and writes
// them back (SaveItem); the dialog loads when it is shown and saves on Apply,
// or after OK through the designer that opened it.
//
// Lengths: the item holds page pixels at the painter's PageDPI; the edits
// show thousandths of an inch or tenths of a millimetre (PixelsToScale,
// ScaleToPixcels). A length edit that holds no number keeps the item's
// value; so does the angle edit.

#include "framework/designers/stkClassesDesigner.h"
#include "framework/designers/stkItems.h"

#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TprmComboBox;
class TprmColorCombobox;
class TprmEdit;
class TprmPageControl;
class TStickersDesigner;

namespace stkItemForms {
// Lays controls out from the right edge in right-to-left forms and from the
// left edge otherwise; Arrange places them again after a change of direction.
class TLayout {
public:
    void Place(TControl& Control, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
               Integer Height);
    void Arrange(TWinControl& Owner);

private:
    struct TEntry {
        TControl* Control;
        TRect Bounds; // from the right edge
    };
    std::vector<TEntry> FEntries;
};
// The angle shown with at most four decimals, cut (not rounded), trailing zeros left out.
std::string FormatAngle(double Angle);
} // namespace stkItemForms

// A control whose painting is the caller's.
class TStickerSampleBox : public TCustomControl {
public:
    std::string ClassName() const override { return "TStickerSampleBox"; }
    std::function<void(TCanvas& Canvas, const TRect& Rect)> OnPaint;
    void Paint() override {
        if (OnPaint && Canvas()) OnPaint(*Canvas(), ClientRect());
    }
};

// An option page laid out by TLayout.
class TStickerOptionsPage : public TItemOptionsForm {
public:
    explicit TStickerOptionsPage(TCustomDesignerItem* AItem);
    std::string ClassName() const override { return "TStickerOptionsPage"; }

protected:
    void BiDiModeChanged() override;
    stkItemForms::TLayout FLayout;
};

class TTextItemOptionsForm : public TStickerOptionsPage {
public:
    explicit TTextItemOptionsForm(TTextSticker* AItem);
    ~TTextItemOptionsForm() override;
    std::string ClassName() const override { return "TTextItemOptionsForm"; }

private:
    std::unique_ptr<TprmComboBox> FVAlignBox;
    std::unique_ptr<TprmComboBox> FHAlignBox;

public:
    TLabel VAlignLabel;
    TprmComboBox& VAlignBox;
    TLabel HAlignLabel;
    TprmComboBox& HAlignBox;
    TprmCheckBox NumbersLatinChk;
    TprmCheckBox WordBreakChk;
    TprmCheckBox RtlReadingChk;
    TprmCheckBox ClipsChk;
    TButton FontBtn;
    TStickerSampleBox SampleBox;

    std::string FontName;
    TColor FontColor = clBlack;
    TFontStyles FontStyle;
    Integer FontSize = 8;

    void LoadItem() override;
    void SaveItem() override;
    void CaptionChanged(const std::string& Text) override;
    // The flags the controls choose.
    TTextFlags BuildFormat() const;
    // The caption last told, or the translated sample when that is empty.
    std::string SampleText() const;
    // Opens the font dialog with the page's font and takes the choice.
    void ChooseFont();
    void PaintSample(TCanvas& Canvas, const TRect& Rect) const;

private:
    TTextSticker* TextItem() const { return static_cast<TTextSticker*>(Item()); }
    std::string FCaption;
};

class TBarcodeStickerForm : public TStickerOptionsPage {
public:
    explicit TBarcodeStickerForm(TBarcodeSticker* AItem);
    ~TBarcodeStickerForm() override;
    std::string ClassName() const override { return "TBarcodeStickerForm"; }

private:
    std::unique_ptr<TprmComboBox> FTypesBox;
    std::unique_ptr<TprmColorCombobox> FBkColorBox;
    std::unique_ptr<TprmColorCombobox> FBarColorBox;
    std::unique_ptr<TprmEdit> FModulEdit;

public:
    TLabel TypesLabel;
    TprmComboBox& BarcodeTypesComboBox;
    TLabel BkColorLabel;
    TprmColorCombobox& BkColorBox;
    TLabel BarColorLabel;
    TprmColorCombobox& BarColorBox;
    TLabel ModulLabel;
    TprmEdit& ModulEdit;
    TprmCheckBox ShowTextChk;

    void LoadItem() override;
    void SaveItem() override;

private:
    TBarcodeSticker* BarcodeItem() const { return static_cast<TBarcodeSticker*>(Item()); }
};

class TImageStickerForm : public TStickerOptionsPage {
public:
    explicit TImageStickerForm(TImageSticker* AItem);
    std::string ClassName() const override { return "TImageStickerForm"; }

    TImage Image;
    TprmCheckBox CenterChk;
    TprmCheckBox StretchChk;
    TButton LoadBtn;

    const std::string& ImageText() const { return FImageText; }
    // A different text is kept and, when not empty, its picture shown.
    void SetImageText(const std::string& Value);
    // Asks for a PNG file and shows it.
    void LoadImage();
    void LoadItem() override;
    void SaveItem() override;

private:
    TImageSticker* ImageItem() const { return static_cast<TImageSticker*>(Item()); }
    std::string FImageText;
};

class TCheckStickerForm : public TStickerOptionsPage {
public:
    explicit TCheckStickerForm(TCheckSticker* AItem);
    std::string ClassName() const override { return "TCheckStickerForm"; }

    TprmCheckBox CheckedChk;
    TprmCheckBox ShowTextChk;

    void LoadItem() override;
    void SaveItem() override;

private:
    TCheckSticker* CheckItem() const { return static_cast<TCheckSticker*>(Item()); }
};

class TExBarcodeItemForm : public TStickerOptionsPage {
public:
    explicit TExBarcodeItemForm(TExBarcodeSticker* AItem);
    ~TExBarcodeItemForm() override;
    std::string ClassName() const override { return "TExBarcodeItemForm"; }

private:
    std::unique_ptr<TprmComboBox> FTypeBox;
    std::unique_ptr<TprmEdit> FBarWidthEdit;

public:
    TLabel TypeLabel;
    TprmComboBox& BarcodeTypeBox;
    TLabel BarWidthLabel;
    TprmEdit& BarWidthEdit;
    TprmCheckBox ShowCodeChk;
    TprmCheckBox TallBarsAboveChk;
    TprmCheckBox TallBarsBelowChk;
    TprmCheckBox CenterChk;
    TprmCheckBox AddCheckCharChk;

    void LoadItem() override;
    void SaveItem() override;

private:
    TExBarcodeSticker* BarcodeItem() const { return static_cast<TExBarcodeSticker*>(Item()); }
};

class TCounterStickerForm : public TStickerOptionsPage {
public:
    explicit TCounterStickerForm(TCounterSticker* AItem);
    ~TCounterStickerForm() override;
    std::string ClassName() const override { return "TCounterStickerForm"; }

private:
    std::unique_ptr<TprmEdit> FStartNumEdit;

public:
    TLabel StartNumLabel;
    TprmEdit& StartNumEdit;

    void LoadItem() override;
    void SaveItem() override;

private:
    TCounterSticker* CounterItem() const { return static_cast<TCounterSticker*>(Item()); }
};

// The item property dialog.
class TCustomStickerForm : public TDesignerItemForm {
public:
    explicit TCustomStickerForm(TCustomDesignerItem* AItem);
    ~TCustomStickerForm() override;
    std::string ClassName() const override { return "TCustomStickerForm"; }
    bool Embedded() const override { return false; }

    TStickersDesigner* StickersDesigner() const { return FStickersDesigner; }
    void SetStickersDesigner(TStickersDesigner* Value);

private:
    std::unique_ptr<TprmEdit> FCaptionEdit;
    std::unique_ptr<TprmEdit> FFormatTextEdit;
    std::unique_ptr<TprmComboBox> FFieldsBox;
    std::unique_ptr<TprmEdit> FWidthEdit;
    std::unique_ptr<TprmEdit> FHeightEdit;
    std::unique_ptr<TprmEdit> FLeftEdit;
    std::unique_ptr<TprmEdit> FTopEdit;
    std::unique_ptr<TprmEdit> FAngleEdit;
    std::unique_ptr<TprmPageControl> FPageControl;

public:
    TLabel CaptionLabel;
    TprmEdit& CaptionEdit;
    TLabel FormatTextLabel;
    TprmEdit& FormatTextEdit;
    TLabel FieldsLabel;
    TprmComboBox& FieldsBox;
    TLabel WidthLabel;
    TprmEdit& ItemWidthEdit;
    TLabel HeightLabel;
    TprmEdit& ItemHeightEdit;
    TLabel LeftLabel;
    TprmEdit& ItemLeftEdit;
    TLabel TopLabel;
    TprmEdit& ItemTopEdit;
    TLabel AngleLabel;
    TprmEdit& ItemAngleEdit;
    TprmCheckBox DrawFrameChk;
    TprmPageControl& OptionsPageControl;
    TButton OkBtn;
    TButton CancelBtn;
    TButton ApplyBtn;

    // The option pages in the order the item made them.
    const std::vector<TDesignerItemForm*>& Pages() const { return FPages; }
    // What showing does before loading: the item's pages, the first one
    // selected, the focus on the text, the caption.
    void Open();
    void LoadItem() override;
    void SaveItem() override;
    // Saves and repaints the designer.
    void Apply();

    // Page pixels in the painter's unit, and back.
    Integer PixelsToScale(Integer Pixels) const;
    Integer ScaleToPixcels(Integer Value) const;

protected:
    void DoShow() override;
    void BiDiModeChanged() override;

private:
    TDesignerPainter* CurrentPainter() const;
    void AddPage(std::unique_ptr<TDesignerItemForm> Page);

    TStickersDesigner* FStickersDesigner = nullptr;
    std::vector<TDesignerItemForm*> FPages;
    bool FOpened = false;
    stkItemForms::TLayout FLayout;
};
