#pragma once

// The sticker-sheet painter (unit stkDesigner): one designed sticker printed
// again and again on pages, a number of copies per data record (or the
// number a count field reads), left to right and top to bottom inside the
// margins with gaps between stickers, starting at a chosen position of the
// first sheet so that a partly used label sheet can be used up.
//
// The painter's Width, Height, gaps, paper and margins are thousandths of an
// inch; GetWidth, GetHeight, GetVSpaces and GetHSpaces give them in page
// pixels. Items are painted in list order, each turned by its Angle about its
// centre through the canvas's world transformation and then taken out of the
// clip, so that an earlier item stays on top of a later one.
//
// Pages are made only when a sticker is about to be drawn on them: a sheet
// that ends at the bottom of a page leaves no empty page, and a supplier with
// no records gives no page. The supplier's Finish runs, and the pager hears
// the end of printing, also when drawing fails.

#include "framework/designers/stkClasses.h"
#include "framework/designers/stkClassesDesigner.h"

#include "framework/controls/prmCtrls.h"

#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>

class TprmComboBox;
class TprmEdit;

// The sheet settings that travel with a barcode report.
struct TStickersInfo {
    Integer RepeatCount = 0;
    Integer VSpaces = 0; // thousandths of an inch
    Integer HSpaces = 0;
    bool DrawFrame = false;
    bool MouseTrace = false;
    Integer StartFrom = 0; // 1-based position of the first sticker on the first page
    Integer Zoom = 0;      // designer zoom, percent
    std::string ItemsData; // the painter's object text
    std::string CountField;
    std::string PrinterName;
};

class TStickersPainter : public TDesignerPainter {
public:
    TStickersPainter();
    std::string ClassName() const override { return "TStickersPainter"; }
    static const TPropTable Table;

    TStickersInfo Info;

    Integer RepeatCount() const { return Info.RepeatCount; }
    Integer VSpaces() const { return Info.VSpaces; }
    Integer HSpaces() const { return Info.HSpaces; }
    // A different value is reported as ckPaper.
    // Copies within 0..MaxCopies, gaps within 0..MaxPaperSize.
    void SetRepeatCount(Integer Value) {
        SetSheetValue(Info.RepeatCount, pmrClasses::ClampSize(Value, 0, stkClasses::MaxCopies));
    }
    void SetVSpaces(Integer Value) {
        SetSheetValue(Info.VSpaces, pmrClasses::ClampSize(Value, 0, pmrClasses::MaxPaperSize));
    }
    void SetHSpaces(Integer Value) {
        SetSheetValue(Info.HSpaces, pmrClasses::ClampSize(Value, 0, pmrClasses::MaxPaperSize));
    }
    const std::string& CountField() const { return Info.CountField; }
    void SetCountField(const std::string& Value) { Info.CountField = Value; }
    bool DrawFrame() const { return Info.DrawFrame; }
    void SetDrawFrame(bool Value) { Info.DrawFrame = Value; }
    bool MouseTrace() const { return Info.MouseTrace; }
    void SetMouseTrace(bool Value) { Info.MouseTrace = Value; }
    Integer StartFrom() const { return Info.StartFrom; }
    // Within 1..MaxCopies.
    void SetStartFrom(Integer Value) { Info.StartFrom = pmrClasses::ClampSize(Value, 1, stkClasses::MaxCopies); }
    Integer Zoom() const { return Info.Zoom; }
    // Within 0..1000 percent.
    void SetZoom(Integer Value) { Info.Zoom = pmrClasses::ClampSize(Value, 0, 1000); }
    const std::string& PrinterName() const { return Info.PrinterName; }
    void SetPrinterName(const std::string& Value) { Info.PrinterName = Value; }

    // Sizes in page pixels.
    Integer GetWidth() const { return ToPageScale(Width()); }
    Integer GetHeight() const { return ToPageScale(Height()); }
    Integer GetVSpaces() const { return ToPageScale(VSpaces()); }
    Integer GetHSpaces() const { return ToPageScale(HSpaces()); }

    // Draws the sticker at the canvas's origin.
    void Paint(TCanvas& Canvas, TStickerPaintState State) override;
    // Draws the sheets into the pager (only the first full page with Sample).
    void PrintTo(TpmrPager& Pager, bool Sample) override;
    // The sticker options dialog, modal; OK stores what it shows.
    void EditPainter(TObject* Designer) override;
    // The same; OK also gives Designer (when there is one) the mouse trace.
    bool EditOptions(TCustomStickerDesigner* Designer);

private:
    void SetSheetValue(Integer& Field, Integer Value);
    void DrawPages(TpmrPager& Pager, bool Sample);
};

// The sticker options: the unit of measure, the sticker's size in that unit
// and the mouse trace. Changing the unit converts both sizes.
class TStickerOptionsForm : public TprmForm {
public:
    TStickerOptionsForm();
    ~TStickerOptionsForm() override;
    std::string ClassName() const override { return "TStickerOptionsForm"; }

private:
    std::unique_ptr<TprmComboBox> FUnitsBox;
    std::unique_ptr<TprmEdit> FWidthEdit;
    std::unique_ptr<TprmEdit> FHeightEdit;

public:
    TprmComboBox& UnitsBox;
    TprmEdit& PainterWidthEdit;
    TprmEdit& PainterHeightEdit;
    TCheckBox MouseTraceChk;
    TLabel UnitsLabel;
    TLabel WidthLabel;
    TLabel HeightLabel;
    TButton OKBtn;
    TButton CancelBtn;

    // The painter's unit, its size in that unit and its mouse trace.
    void LoadFrom(const TStickersPainter& Painter);
    // The selected unit, the sizes back in thousandths of an inch, the trace.
    void SaveTo(TStickersPainter& Painter) const;
    TScaleUnits SelectedUnit() const { return FUnit; }

private:
    void UnitChanged();

    TScaleUnits FUnit = suLoMetric;
};

// The sticker-sheet designer: its painter is a TStickersPainter measured in
// thousandths of an inch; the rulers tick tenths of an inch or millimetres
// by the painter's unit; items open the item property dialog.
class TStickersDesigner : public TCustomStickerDesigner {
public:
    std::string ClassName() const override { return "TStickersDesigner"; }
    TStickersPainter& Painter() const { return static_cast<TStickersPainter&>(TCustomStickerDesigner::Painter()); }

    double RulerStep() override;
    Integer PainterWidth() override { return Painter().GetWidth(); }
    Integer PainterHeight() override { return Painter().GetHeight(); }
    // The item property dialog, modal; OK saves it into the item and repaints.
    void EditItem(TCustomDesignerItem* Item) override;

protected:
    std::unique_ptr<TDesignerPainter> CreatePainter() override { return std::make_unique<TStickersPainter>(); }
    void EditDocument() override { Painter().EditOptions(this); }
};

namespace stkDesigner {
// Shows the sticker options and the item property dialogs: ShowModal unless
// a hook is set (tests, scripted runs); answers the modal result.
using TShowDialog = std::function<Integer(TprmForm& Dialog)>;
TShowDialog& ShowDialogHook();
Integer ShowDialog(TprmForm& Dialog);
// The world transformation that turns a rectangle by Angle degrees
// counter-clockwise on screen about its centre.
TXForm ItemRotation(const TRect& R, double Angle);
} // namespace stkDesigner
