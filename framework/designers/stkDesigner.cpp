/*
 * Draws a sheet of stickers and edits its settings. TStickersPainter lays the items out on one
 * sticker, repeats it over the pages of a pager for the records of a data supplier, and notifies
 * through DoPaperChanged when a sheet value changes. TStickerOptionsForm works on copies of the
 * settings, which go back to the painter after an OK. TStickersDesigner supplies the ruler step
 * and the item dialog, and both dialogs run through stkDesigner::ShowDialog, where a hook can take
 * the place of the modal loop. Static objects at the end register the painter's property table and
 * class at program start.
 */
#include "framework/designers/stkDesigner.h"
#include "framework/designers/pmrPlace.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/stkItemForms.h"
#include "framework/designers/stkUtils.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrPreview.h"
#include "framework/reports/pmrPrinters.h"

#include "platform/rtl/rtlStrings.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

// Ties property names to accessors, with the base painter's table as parent; several entries bind
// accessors of TDesignerPainter itself.
const TPropTable TStickersPainter::Table{
    "TStickersPainter",
    &TDesignerPainter::Table,
    {rtl::MakeProp("ScaleUnit", &TDesignerPainter::ScaleUnit, &TDesignerPainter::SetScaleUnit).WithDefault(suLoMetric),
     rtl::MakeProp("RepeatCount", &TStickersPainter::RepeatCount, &TStickersPainter::SetRepeatCount).WithDefault(1),
     rtl::MakeProp("CountField", &TStickersPainter::CountField, &TStickersPainter::SetCountField),
     rtl::MakeProp("VSpaces", &TStickersPainter::VSpaces, &TStickersPainter::SetVSpaces).WithDefault(197),
     rtl::MakeProp("HSpaces", &TStickersPainter::HSpaces, &TStickersPainter::SetHSpaces).WithDefault(197),
     rtl::MakeProp("DrawFrame", &TStickersPainter::DrawFrame, &TStickersPainter::SetDrawFrame),
     rtl::MakeProp("MouseTrace", &TStickersPainter::MouseTrace, &TStickersPainter::SetMouseTrace).WithDefault(0),
     rtl::MakeProp("StartFrom", &TStickersPainter::StartFrom, &TStickersPainter::SetStartFrom).WithDefault(1),
     rtl::MakeProp("Zoom", &TStickersPainter::Zoom, &TStickersPainter::SetZoom),
     rtl::MakeProp("PrinterName", &TStickersPainter::PrinterName, &TStickersPainter::SetPrinterName),
     rtl::MakeProp("PageDPI", &TDesignerPainter::PageDPI, &TDesignerPainter::SetPageDPI).WithDefault(360),
     rtl::MakeProp("PaperWidth", &TDesignerPainter::PaperWidth, &TDesignerPainter::SetPaperWidth).WithDefault(8268),
     rtl::MakeProp("PaperHeight", &TDesignerPainter::PaperHeight, &TDesignerPainter::SetPaperHeight)
         .WithDefault(11693),
     rtl::MakeProp("MarginLeft", &TDesignerPainter::MarginLeft, &TDesignerPainter::SetMarginLeft),
     rtl::MakeProp("MarginTop", &TDesignerPainter::MarginTop, &TDesignerPainter::SetMarginTop),
     rtl::MakeProp("MarginRight", &TDesignerPainter::MarginRight, &TDesignerPainter::SetMarginRight),
     rtl::MakeProp("MarginBottom", &TDesignerPainter::MarginBottom, &TDesignerPainter::SetMarginBottom)},
    {}};

TStickersPainter::TStickersPainter() {
    // These five values repeat the WithDefault values in Table; change them together, or a new
    // painter no longer starts at its declared defaults.
    Info.RepeatCount = 1;
    Info.StartFrom = 1;
    Info.VSpaces = 197;
    Info.HSpaces = 197;
    Info.MouseTrace = false;
}

void TStickersPainter::SetSheetValue(Integer& Field, Integer Value) {
    // Field is a reference to the value to change. An equal value returns early, so a notification
    // means a real change, and the store comes before the call so that a handler reads the new
    // value.
    if (Field == Value) return;
    Field = Value;
    DoPaperChanged(this, ckPaper);
}

namespace stkDesigner {

// Rotation by Angle degrees about the centre of R, counterclockwise on a canvas whose y grows
// downwards. The matrix turns about the origin; eDx and eDy then bring the centre back, to within
// half a unit because r is rounded. For R = 0, 0, 60, 80 and 90 degrees the centre is 30, 40 and r
// is 50, so eDx = 30 - 40 = -10 and eDy = 40 + 30 = 70: the centre stays at 30, 40 and the top
// left corner goes to -10, 70.
TXForm ItemRotation(const TRect& R, double Angle) {
    const double a = -Angle * std::numbers::pi / 180;
    const double cx = R.Left + R.Width() / 2;
    const double cy = R.Top + R.Height() / 2;
    const double r = std::round(std::hypot(cx, cy));
    const double phi = std::atan2(cy, cx);
    TXForm x;
    x.eM11 = std::cos(a);
    x.eM12 = std::sin(a);
    x.eM21 = -std::sin(a);
    x.eM22 = std::cos(a);
    x.eDx = cx - r * std::cos(phi + a);
    x.eDy = cy - r * std::sin(phi + a);
    return x;
}

} // namespace stkDesigner

// Items earlier in the list end up on top: each is drawn first and then cut out of the clip, so
// later ones cannot paint over it. This is the same order in which ItemAt picks the item under the
// mouse.
void TStickersPainter::Paint(TCanvas& Canvas, TStickerPaintState State) {
    const TCanvasInfo saved = stkUtils::SaveCanvas(Canvas);
    for (Integer i = 0; i < Count(); ++i) {
        TCustomDesignerItem* item = Item(i);
        // An item's Paint may change the canvas settings; restoring them here gives the next item,
        // and its FillRect, the state the caller passed in.
        stkUtils::RestoreCanvas(Canvas, saved);
        const TRect r = item->ClientRect();
        Canvas.SetWorldTransform(stkDesigner::ItemRotation(r, item->Angle()));
        Canvas.FillRect(r);
        if (item->DrawFrame()) stkUtils::DrawStickerFrame(Canvas, r);
        item->Paint(Canvas, State);
        Canvas.ResetWorldTransform();
        // Must follow ResetWorldTransform: what leaves the clip is the item's unrotated rectangle.
        Canvas.ExcludeClipRect(r);
    }
    if (DrawFrame()) {
        // A clear brush makes Rectangle draw just the outline and leaves the items visible.
        Canvas.Brush().SetStyle(bsClear);
        Canvas.Rectangle(0, 0, GetWidth(), GetHeight());
    }
}

namespace {

// Runs a step when the scope ends, also through an exception.
class TAtExit {
public:
    explicit TAtExit(std::function<void()> AStep) : FStep(std::move(AStep)) {}
    ~TAtExit() {
        if (FStep) FStep();
    }
    // A copy would run the step a second time.
    TAtExit(const TAtExit&) = delete;
    TAtExit& operator=(const TAtExit&) = delete;

private:
    std::function<void()> FStep;
};

} // namespace

void TStickersPainter::PrintTo(TpmrPager& Pager, bool Sample) {
    TDesignerPainter::PrintTo(Pager, Sample);
    UpdatePager(Pager);
    // Comes after UpdatePager so that a printer named in the painter has the last word; an empty
    // name keeps what the pager holds.
    if (!PrinterName().empty()) Pager.PrintInfo.PrinterNames = PrinterName();
    if (Pager.OnNewPrinting) Pager.OnNewPrinting(this);
    // Created after OnNewPrinting, so OnEndPrinting runs only when that call has returned, and
    // then also if DrawPages throws.
    const TAtExit ended([&] {
        if (Pager.OnEndPrinting) Pager.OnEndPrinting(this);
    });
    DrawPages(Pager, Sample);
}

// Fills the pages place by place, left to right and then down. Without a supplier a single copy
// goes to the top left of one page, and StartFrom and RepeatCount play no part.
void TStickersPainter::DrawPages(TpmrPager& Pager, bool Sample) {
    Pager.Clear();
    const Integer left = Pager.MarginLeft();
    const Integer top = Pager.MarginTop();
    Integer x = left;
    Integer y = top;
    TpmrMetaPage* page = nullptr;
    auto startPage = [&] { page = Pager.NewPage(); };
    auto endPage = [&] {
        // Does nothing without an open page, so it can run again at the end after a full page was
        // already closed.
        if (page != nullptr) page->EndPage();
        page = nullptr;
    };
    // Each copy starts with the whole page as its clip (a recording page
    // cannot tell its size until it is played), so that what one copy takes
    // out of the clip does not weigh on every later drawing call of the page.
    auto paintAt = [&] {
        TCanvas& canvas = page->Canvas();
        canvas.SetViewportOrg(0, 0);
        canvas.SetClipRect({0, 0, Pager.PageWidth(), Pager.PageHeight()});
        canvas.SetViewportOrg(x, y);
        Paint(canvas, psPreview);
    };

    TDataSupplier* supplier = Supplier();
    if (supplier == nullptr) {
        startPage();
        paintAt();
        endPage();
        return;
    }

    const Integer cellWidth = ToPageScale(Width() + HSpaces());
    const Integer cellHeight = ToPageScale(Height() + VSpaces());
    const Integer hGap = GetHSpaces();
    const Integer vGap = GetVSpaces();
    const Integer rightLimit = Pager.PageWidth() - Pager.MarginRight();
    const Integer bottomLimit = Pager.PageHeight() - Pager.MarginBottom();
    // Moves to the next place; true when the page is full (back at its top left).
    auto advance = [&] {
        x += cellWidth;
        // The gap after the last column need not fit. With left 10, cellWidth 110, hGap 10 and
        // rightLimit 330, x = 230 still fits (230 + 100 = 330) but 340 does not, which gives three
        // stickers a row.
        if (x + cellWidth - hGap <= rightLimit) return false;
        x = left;
        y += cellHeight;
        // Rows follow the same rule, with one pixel of tolerance at the bottom.
        if (y + cellHeight - vGap <= bottomLimit + 1) return false;
        y = top;
        return true;
    };
    // StartFrom counts places from 1: 3 skips two, 1 or less skips none. A value beyond one page
    // wraps to its top left without producing a page.
    for (Integer i = 1; i < StartFrom(); ++i)
        (void)advance();

    TSupplierField* countField = CountField().empty() ? nullptr : supplier->Fields().Find(CountField());
    // Closes a partly filled page and then tells the supplier, also after an exception. Both
    // happen before PrintTo raises OnEndPrinting.
    const TAtExit finished([&] {
        endPage();
        supplier->Finish(this);
    });
    TAcceptedMode mode = TAcceptedMode::acmEof;
    TLoopState state = lpFirst;
    bool stop = false;
    bool eof = false;
    do {
        // Reset before each call, so a supplier that leaves the mode alone ends the run.
        mode = TAcceptedMode::acmEof;
        supplier->Loop(this, mode, state);
        state = lpNext;
        if (mode == TAcceptedMode::acmAccept) {
            for (Integer i = 0; i < Count(); ++i) {
                TCustomDesignerItem* item = Item(i);
                if (item->FieldName().empty()) continue;
                TSupplierField* field = supplier->Fields().Find(item->FieldName());
                // A field name the supplier does not know is still queried, with ID -1 and a null
                // field.
                supplier->QueryData(this, field != nullptr ? field->ID() : -1, field, item);
            }
            // A count of -3 prints three copies and 0 prints none. RepeatCount applies when no
            // count field is named or the name is not found.
            const Integer copies = countField != nullptr ? std::abs(countField->GetAsInteger()) : RepeatCount();
            for (Integer copy = 0; copy < copies && !stop; ++copy) {
                // Pages open only when a copy needs one, so a last copy that exactly fills a page
                // leaves no blank page behind it.
                if (page == nullptr) startPage();
                paintAt();
                // A demo supplier gets one copy; the loop condition below then ends the run.
                if (supplier->Demo()) break;
                if (advance()) {
                    endPage();
                    // A sample stops after its first full page.
                    stop = Sample;
                }
            }
        }
        // Asked after drawing, so a record accepted together with the end of the data is still
        // printed.
        eof = supplier->Eof(this);
    } while (!stop && !supplier->Demo() && !eof &&
             (mode == TAcceptedMode::acmSkip || mode == TAcceptedMode::acmAccept));
}

// --- the options dialog ---------------------------------------------------------------------------

namespace {

using pmrPlace::Place;

// Blank or non-numeric text counts as 0.
Integer EditValue(const TprmEdit& Edit) { return rtl::StrToIntDef(rtl::Trim(Edit.Text()), 0); }

} // namespace

// The reference members are bound to the controls behind the unique_ptr members, so those pointers
// must be declared before the references in the class.
TStickerOptionsForm::TStickerOptionsForm()
    : FUnitsBox(std::make_unique<TprmComboBox>()), FWidthEdit(std::make_unique<TprmEdit>()),
      FHeightEdit(std::make_unique<TprmEdit>()),
      UnitsBox(*FUnitsBox), PainterWidthEdit(*FWidthEdit), PainterHeightEdit(*FHeightEdit) {
    SetName("StickerOptionsForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetCaption("خصائص اللصاقة");
    Font().SetName("Tahoma");
    SetClientSize(300, 180);
    SetPosition(poScreenCenter);

    Place(UnitsLabel, this, "UnitsLabel", 190, 12, 100, 22);
    UnitsLabel.SetCaption("الوحدة");
    Place(UnitsBox, this, "UnitsBox", 10, 10, 170, 24);
    // LoadFrom uses the unit's enum value as the item index and UnitChanged casts the tag back to
    // the unit, so position, tag and enum value must agree.
    UnitsBox.Items()->Add(prmLangs::_("types->suHiEnglish"), "suHiEnglish", 0);
    UnitsBox.Items()->Add(prmLangs::_("types->suLoMetric"), "suLoMetric", 1);
    UnitsBox.OnClick = [this] { UnitChanged(); };
    Place(WidthLabel, this, "WidthLabel", 190, 44, 100, 22);
    WidthLabel.SetCaption("عرض اللصاقة");
    Place(PainterWidthEdit, this, "PainterWidthEdit", 10, 42, 170, 24);
    Place(HeightLabel, this, "HeightLabel", 190, 76, 100, 22);
    HeightLabel.SetCaption("ارتفاع اللصاقة");
    Place(PainterHeightEdit, this, "PainterHeightEdit", 10, 74, 170, 24);
    Place(MouseTraceChk, this, "MouseTraceChk", 10, 106, 280, 22);
    MouseTraceChk.SetCaption("تتبع المشيرة");
    Place(OKBtn, this, "OKBtn", 110, 142, 85, 28);
    OKBtn.SetCaption("موافق");
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(mrOk);
    Place(CancelBtn, this, "CancelBtn", 205, 142, 85, 28);
    CancelBtn.SetCaption("إلغاء");
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(mrCancel);
}

TStickerOptionsForm::~TStickerOptionsForm() = default;

void TStickerOptionsForm::LoadFrom(const TStickersPainter& Painter) {
    // Set before the index, so that a UnitChanged caused by the selection finds the same unit and
    // converts nothing.
    FUnit = Painter.ScaleUnit();
    UnitsBox.SetItemIndex(Integer(FUnit));
    PainterWidthEdit.SetText(std::to_string(pmrPrinters::ConvertUnits(Painter.Width(), suHiEnglish, FUnit)));
    PainterHeightEdit.SetText(std::to_string(pmrPrinters::ConvertUnits(Painter.Height(), suHiEnglish, FUnit)));
    MouseTraceChk.SetChecked(Painter.MouseTrace());
}

// Converts the numbers now in the edits, typed ones included, from FUnit to the chosen unit. FUnit
// changes last because both conversions still need the old unit.
void TStickerOptionsForm::UnitChanged() {
    if (UnitsBox.ItemIndex() < 0) return;
    const auto unit = static_cast<TScaleUnits>(UnitsBox.SelectedTag());
    if (unit == FUnit) return;
    PainterWidthEdit.SetText(std::to_string(pmrPrinters::ConvertUnits(EditValue(PainterWidthEdit), FUnit, unit)));
    PainterHeightEdit.SetText(std::to_string(pmrPrinters::ConvertUnits(EditValue(PainterHeightEdit), FUnit, unit)));
    FUnit = unit;
}

// The painter's width and height are in suHiEnglish whatever unit is shown, so the edits are
// converted back from FUnit.
void TStickerOptionsForm::SaveTo(TStickersPainter& Painter) const {
    Painter.SetScaleUnit(FUnit);
    Painter.SetWidth(pmrPrinters::ConvertUnits(EditValue(PainterWidthEdit), FUnit, suHiEnglish));
    Painter.SetHeight(pmrPrinters::ConvertUnits(EditValue(PainterHeightEdit), FUnit, suHiEnglish));
    Painter.SetMouseTrace(MouseTraceChk.Checked());
}

namespace stkDesigner {

TShowDialog& ShowDialogHook() {
    static TShowDialog hook;
    return hook;
}

// A hook, when set, receives the dialog instead of ShowModal, and its result counts as the modal
// result.
Integer ShowDialog(TprmForm& Dialog) { return ShowDialogHook() ? ShowDialogHook()(Dialog) : Dialog.ShowModal(); }

} // namespace stkDesigner

void TStickersPainter::EditPainter(TObject* /*Designer*/) { EditOptions(nullptr); }

// Returns true after an OK; any other result leaves the painter unchanged. The designer keeps its
// own mouse trace flag, so the new value is passed on to it.
bool TStickersPainter::EditOptions(TCustomStickerDesigner* Designer) {
    auto form = std::make_unique<TStickerOptionsForm>();
    form->LoadFrom(*this);
    if (stkDesigner::ShowDialog(*form) != mrOk) return false;
    form->SaveTo(*this);
    if (Designer != nullptr) {
        Designer->SetMouseTrace(MouseTrace());
        Designer->Invalidate();
    }
    return true;
}

// --- the sheet designer ---------------------------------------------------------------------------

double TStickersDesigner::RulerStep() {
    const double dpi = Painter().PageDPI();
    // A tenth of an inch for suHiEnglish, otherwise a centimetre (0.3937 inch): at 360 DPI that is
    // 36 or about 141.7 pixels. A zero DPI gives 1, so the step is never 0.
    const double step = Painter().ScaleUnit() == suHiEnglish ? dpi / 10 : dpi * 3937 / 100000;
    return step == 0 ? 1 : step;
}

// Uses TCustomStickerForm for whatever item it gets, not the forms added with
// RegisterDesignerForm.
void TStickersDesigner::EditItem(TCustomDesignerItem* Item) {
    if (Item == nullptr) return;
    auto form = std::make_unique<TCustomStickerForm>(Item);
    form->SetStickersDesigner(this);
    if (stkDesigner::ShowDialog(*form) == mrOk) {
        form->SaveItem();
        Invalidate();
    }
}

namespace {

// Table is defined earlier in the same source file, so it is already built when this static object
// registers it.
const TPropTableRegistrar StickersPainterTable(&TStickersPainter::Table);

struct TStkDesignerRegistrar {
    TStkDesignerRegistrar() {
        TClassRegistry<TDesignerItems>::Instance().Register<TStickersPainter>("TStickersPainter");
    }
} StkDesignerRegistrar;

} // namespace
