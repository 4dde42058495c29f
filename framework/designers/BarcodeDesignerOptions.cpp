/*
 * Builds the dialog that edits a label painter's options and carries the values both ways between
 * its controls and the painter. EditPainterOptions sets the order: SetPainter fills the controls,
 * the modal run lets the user change them, and EditsToPainter follows only on mrOk. FCurrentUnit
 * names the unit the four length edits are written in, so their text and that field have to change
 * together. Text that is no number counts as no value: a change of unit skips it, and the
 * write-back keeps what the painter has.
 */
#include "framework/designers/BarcodeDesignerOptions.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrPrinters.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <optional>

namespace {

// The edits are labelled by labels of their own.
std::unique_ptr<TprmEdit> MakeEdit() {
    auto edit = std::make_unique<TprmEdit>();
    edit->SetLabelStyle(elsNone);
    return edit;
}

std::unique_ptr<TprmComboBox> MakeBox() {
    auto box = std::make_unique<TprmComboBox>();
    box->SetLabelStyle(elsNone);
    return box;
}

// The number the edit holds; none for an empty or non-numeric text.
std::optional<Integer> EditNumber(const TprmEdit& Edit) {
    // Blanks around the digits are dropped first, so a text of nothing but blanks reads like an
    // empty one.
    const std::string text = rtl::Trim(Edit.Text());
    Integer value = 0;
    if (!rtl::TryStrToInt(text, value)) return std::nullopt;
    return value;
}

// For the plain counts: a text without a number gives Default, while a typed 0 is a value and is
// returned.
Integer EditNumber(const TprmEdit& Edit, Integer Default) { return EditNumber(Edit).value_or(Default); }

// Compares numbers, not text: an edit holding " 50 " is left alone when Value is 50. An edit
// without a number differs from every Value and is written.
void ShowNumber(TprmEdit& Edit, Integer Value) {
    if (EditNumber(Edit) != Value) Edit.SetText(std::to_string(Value));
}

// Percentages offered by the zoom box. Each one is also its entry's tag, which EditsToPainter
// reads back as the zoom.
constexpr Integer Zooms[] = {10, 25, 50, 75, 100, 200};
constexpr Integer DefaultZoom = 100;

} // namespace

// The owning pointers are declared ahead of the public references and so are initialised first.
// Moving a reference above its pointer in the class would bind it through a pointer not yet
// constructed.
TDesignerOptionsForms::TDesignerOptionsForms()
    : FPainterWidthEdit(MakeEdit()), FPainterHeightEdit(MakeEdit()), FHSpaceEdit(MakeEdit()),
      FVSpaceEdit(MakeEdit()), FNumEdit(MakeEdit()), FCountFromCellBox(MakeBox()), FFromStickerEdit(MakeEdit()),
      FZoomBox(MakeBox()), FUnitsBox(MakeBox()), PainterWidthEdit(*FPainterWidthEdit),
      PainterHeightEdit(*FPainterHeightEdit), HSpaceEdit(*FHSpaceEdit), VSpaceEdit(*FVSpaceEdit), NumEdit(*FNumEdit),
      CountFromCellBox(*FCountFromCellBox), FromStickerEdit(*FFromStickerEdit), ZoomBox(*FZoomBox),
      UnitsBox(*FUnitsBox) {
    SetName("DesignerOptionsForms");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetCaption("خيارات");
    Font().SetName("Tahoma");
    SetClientSize(440, 366);
    SetPosition(poScreenCenter);

    // Bounds as a right-to-left dialog shows them; the layout mirrors them otherwise.
    struct TRow {
        TLabel& Label;
        const char* LabelName;
        const char* Caption;
        TControl& Edit;
        const char* EditName;
    };
    const TRow rows[] = {
        {PainterWidthLabel, "PainterWidthLabel", "عرض اللصاقة", PainterWidthEdit, "PainterWidthEdit"},
        {PainterHeightLabel, "PainterHeightLabel", "ارتفاع اللصاقة", PainterHeightEdit, "PainterHeightEdit"},
        {HSpaceLabel, "HSpaceLabel", "الفاصل  الافقي بين اللصاقات", HSpaceEdit, "HSpaceEdit"},
        {VSpaceLabel, "VSpaceLabel", "الفاصل الشاقولي بين اللصاقات", VSpaceEdit, "VSpaceEdit"},
        {NumLabel, "NumLabel", "عدد اللصاقات", NumEdit, "NumEdit"},
        {CountFromCellLabel, "CountFromCellLabel", "حقل عدد اللصاقات", CountFromCellBox, "CountFromCellBox"},
        {FromStickerLabel, "FromStickerLabel", "بدءا من اللصاقة", FromStickerEdit, "FromStickerEdit"},
        {ZoomLabel, "ZoomLabel", "التكبير", ZoomBox, "ZoomBox"},
        {UnitsLabel, "UnitsLabel", "وحدة القياس", UnitsBox, "UnitsBox"},
    };
    // Nine rows of 30 starting at 10 put the last edit at 250 and leave 280 for the check box,
    // which ends at 302, above the buttons at 326. A tenth row would move it to 310 and into them.
    Integer top = 10;
    for (const TRow& row : rows) {
        // The label starts 2 lower and is 2 shorter than its edit, so both end level, at 34 in the
        // first row.
        FLayout.Place(row.Label, this, row.LabelName, 230, top + 2, 200, 22);
        row.Label.SetCaption(row.Caption);
        FLayout.Place(row.Edit, this, row.EditName, 10, top, 210, 24);
        top += 30;
    }
    FLayout.Place(DrawFraneChk, this, "DrawFraneChk", 10, top, 420, 22);
    DrawFraneChk.SetCaption("رسم إطار حول اللصاقة");
    FLayout.Place(OkBtn, this, "OkBtn", 250, 326, 85, 28);
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    // The one result on which EditPainterOptions writes to the painter.
    OkBtn.SetModalResult(mrOk);
    FLayout.Place(CloseBtn, this, "CloseBtn", 345, 326, 85, 28);
    CloseBtn.SetCaption("إغلاق");
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);

    // The tag is the unit's own enum value: SelectByTag finds the entry by it and OnClick casts it
    // back, so a further unit needs its TScaleUnits value here.
    UnitsBox.Items()->Add(prmLangs::_("types->suHiEnglish"), "suHiEnglish", suHiEnglish);
    UnitsBox.Items()->Add(prmLangs::_("types->suLoMetric"), "suLoMetric", suLoMetric);
    UnitsBox.OnClick = [this] {
        if (UnitsBox.ItemIndex() >= 0) SetCurrentUnit(static_cast<TScaleUnits>(UnitsBox.SelectedTag()));
    };
    for (const Integer zoom : Zooms)
        ZoomBox.Items()->Add(std::to_string(zoom) + "%", std::to_string(zoom), zoom);
}

TDesignerOptionsForms::~TDesignerOptionsForms() = default;

void TDesignerOptionsForms::BiDiModeChanged() {
    TpmrForm::BiDiModeChanged();
    FLayout.Arrange(*this);
}

// The field list is refilled from nothing, so a second painter shows no fields of the first. With
// nullptr only the blank entry remains and the edits keep their text.
void TDesignerOptionsForms::SetPainter(TStickersPainter* Value) {
    FPainter = Value;
    CountFromCellBox.Items()->Clear();
    // Index 0 stands for no count field. Fields start at 1, which is why the code that shows or
    // stores the choice tests for an index above 0.
    CountFromCellBox.Items()->Add(" ", "", -1);
    if (FPainter == nullptr) return;
    // PainterToEdits writes the lengths in the painter's unit, so FCurrentUnit has to match it;
    // otherwise EditsToPainter would convert them back from the wrong unit.
    FCurrentUnit = FPainter->ScaleUnit();
    if (TDataSupplier* supplier = FPainter->Supplier())
        for (Integer i = 0; i < supplier->Fields().Count(); ++i) {
            TSupplierField* field = supplier->Fields().Items(i);
            CountFromCellBox.Items()->Add(field->Caption(), field->Name(), i, field);
        }
    // Blank is the choice until PainterToEdits finds the painter's field. A name that is not among
    // the supplier's fields therefore shows as blank.
    CountFromCellBox.SetItemIndex(0);
    PainterToEdits();
    (void)UnitsBox.SelectByTag(FCurrentUnit);
}

// Lengths are converted from thousandths of an inch: a width of 1000 shows as 254 in tenths of a
// millimetre. The counts have no unit and are written as they are.
void TDesignerOptionsForms::PainterToEdits() {
    if (FPainter == nullptr) return;
    const TScaleUnits unit = FPainter->ScaleUnit();
    auto show = [unit](TprmEdit& Edit, Integer Value) {
        ShowNumber(Edit, pmrPrinters::ConvertUnits(Value, suHiEnglish, unit));
    };
    show(PainterWidthEdit, FPainter->Width());
    show(PainterHeightEdit, FPainter->Height());
    show(HSpaceEdit, FPainter->HSpaces());
    show(VSpaceEdit, FPainter->VSpaces());
    NumEdit.SetText(std::to_string(FPainter->RepeatCount()));
    DrawFraneChk.SetChecked(FPainter->DrawFrame());
    FromStickerEdit.SetText(std::to_string(FPainter->StartFrom()));
    (void)ZoomBox.SelectByTag(FPainter->Zoom());
    if (!FPainter->CountField().empty()) {
        const Integer index = CountFromCellBox.Items()->IndexOfName(FPainter->CountField());
        // The blank entry's empty name never matches a field.
        if (index > 0) CountFromCellBox.SetItemIndex(index);
    }
}

// Converts what the edits hold, not the painter's values, so typing not yet confirmed survives a
// change of unit. Results are whole numbers: 197 thousandths of an inch become 50 tenths of a
// millimetre.
void TDesignerOptionsForms::UpdateEdits(TScaleUnits FromUnit, TScaleUnits ToUnit) {
    for (TprmEdit* edit : {&PainterWidthEdit, &PainterHeightEdit, &HSpaceEdit, &VSpaceEdit})
        if (const std::optional<Integer> value = EditNumber(*edit))
            edit->SetText(std::to_string(pmrPrinters::ConvertUnits(*value, FromUnit, ToUnit)));
}

void TDesignerOptionsForms::SetCurrentUnit(TScaleUnits Value) {
    if (Value == FCurrentUnit) return;
    // Needs the old unit as its source, so it runs before FCurrentUnit changes. The other way
    // round both arguments would be equal and the old numbers would stand under the new unit.
    UpdateEdits(FCurrentUnit, Value);
    // Set before the box is moved: should selecting the entry raise OnClick, the equality test
    // above ends that inner call.
    FCurrentUnit = Value;
    (void)UnitsBox.SelectByTag(Value);
}

void TDesignerOptionsForms::EditsToPainter() {
    if (FPainter == nullptr) return;
    auto length = [this](const TprmEdit& Edit, Integer Current) {
        const std::optional<Integer> value = EditNumber(Edit);
        // Current comes from the painter and is already in thousandths of an inch, so only the
        // typed number is converted.
        return value ? pmrPrinters::ConvertUnits(*value, FCurrentUnit, suHiEnglish) : Current;
    };
    FPainter->SetVSpaces(length(VSpaceEdit, FPainter->VSpaces()));
    FPainter->SetHSpaces(length(HSpaceEdit, FPainter->HSpaces()));
    FPainter->SetWidth(length(PainterWidthEdit, FPainter->Width()));
    FPainter->SetHeight(length(PainterHeightEdit, FPainter->Height()));
    FPainter->SetRepeatCount(EditNumber(NumEdit, FPainter->RepeatCount()));
    FPainter->SetDrawFrame(DrawFraneChk.Checked());
    FPainter->SetStartFrom(EditNumber(FromStickerEdit, FPainter->StartFrom()));
    // The name the entry was filled with: the field itself may be gone by now.
    FPainter->SetCountField(CountFromCellBox.ItemIndex() > 0 ? CountFromCellBox.SelectedName() : std::string());
    // A zoom box without a selected entry has no tag to read, so the painter gets 100.
    FPainter->SetZoom(ZoomBox.ItemIndex() >= 0 ? ZoomBox.SelectedTag() : DefaultZoom);
    // SetPainter reads this unit back, so the next dialog for the same painter opens in the unit
    // chosen here.
    FPainter->SetScaleUnit(FCurrentUnit);
}

namespace BarcodeDesignerOptions {

// The painter is only borrowed and must outlive the modal run. Any result but mrOk returns false
// before anything is written.
bool EditPainterOptions(TStickersPainter& Painter) {
    auto form = std::make_unique<TDesignerOptionsForms>();
    form->SetPainter(&Painter);
    if (stkDesigner::ShowDialog(*form) != mrOk) return false;
    form->EditsToPainter();
    return true;
}

} // namespace BarcodeDesignerOptions
