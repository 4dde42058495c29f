#pragma once

// The sheet options of the barcode designer (unit BarcodeDesignerOptions):
// the sticker's size, the gaps between stickers, the copies per row or the
// data field that gives them, the first position on the sheet, the zoom, the
// unit of measure and the outline.
//
// The painter keeps its lengths in thousandths of an inch; the four length
// edits show them in CurrentUnit, and a change of unit converts what they
// hold. Nothing reaches the painter before the dialog ends with OK
// (EditsToPainter). The copies field is kept by name: the dialog never reads
// a supplier field after it was filled, so a supplier that goes while the
// dialog is open leaves nothing behind to follow.

#include "framework/designers/stkDesigner.h"
#include "framework/designers/stkItemForms.h"

#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>

class TprmComboBox;
class TprmEdit;

class TDesignerOptionsForms : public TpmrForm {
public:
    TDesignerOptionsForms();
    ~TDesignerOptionsForms() override;
    std::string ClassName() const override { return "TDesignerOptionsForms"; }

    TStickersPainter* Painter() const { return FPainter; }
    // Keeps the painter (not owned), lists its supplier's fields after a
    // blank entry and shows its values in its own unit.
    void SetPainter(TStickersPainter* Value);
    TScaleUnits CurrentUnit() const { return FCurrentUnit; }
    // Another unit converts the four length edits to it.
    void SetCurrentUnit(TScaleUnits Value);

    // The painter's values into the edits; an edit already showing its
    // value is left as it is.
    void PainterToEdits();
    // The edits into the painter, lengths back in thousandths of an inch.
    // An edit that holds no number keeps the painter's value.
    void EditsToPainter();
    // The four length edits from one unit to the other.
    void UpdateEdits(TScaleUnits FromUnit, TScaleUnits ToUnit);

private:
    std::unique_ptr<TprmEdit> FPainterWidthEdit;
    std::unique_ptr<TprmEdit> FPainterHeightEdit;
    std::unique_ptr<TprmEdit> FHSpaceEdit;
    std::unique_ptr<TprmEdit> FVSpaceEdit;
    std::unique_ptr<TprmEdit> FNumEdit;
    std::unique_ptr<TprmComboBox> FCountFromCellBox;
    std::unique_ptr<TprmEdit> FFromStickerEdit;
    std::unique_ptr<TprmComboBox> FZoomBox;
    std::unique_ptr<TprmComboBox> FUnitsBox;

public:
    TLabel PainterWidthLabel;
    TprmEdit& PainterWidthEdit;
    TLabel PainterHeightLabel;
    TprmEdit& PainterHeightEdit;
    TLabel HSpaceLabel;
    TprmEdit& HSpaceEdit;
    TLabel VSpaceLabel;
    TprmEdit& VSpaceEdit;
    TLabel NumLabel;
    TprmEdit& NumEdit;
    TLabel CountFromCellLabel;
    TprmComboBox& CountFromCellBox;
    TLabel FromStickerLabel;
    TprmEdit& FromStickerEdit;
    TLabel ZoomLabel;
    TprmComboBox& ZoomBox;
    TLabel UnitsLabel;
    TprmComboBox& UnitsBox;
    TprmCheckBox DrawFraneChk;
    TButton OkBtn;
    TButton CloseBtn;

protected:
    void BiDiModeChanged() override;

private:
    stkItemForms::TLayout FLayout;
    TStickersPainter* FPainter = nullptr;
    TScaleUnits FCurrentUnit = suLoMetric;
};

namespace BarcodeDesignerOptions {
// The dialog for the painter, modal (through stkDesigner::ShowDialog); OK
// writes it into the painter. Whether it ended with OK.
bool EditPainterOptions(TStickersPainter& Painter);
} // namespace BarcodeDesignerOptions
