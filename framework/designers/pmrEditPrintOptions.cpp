/*
 * Lets the user edit a TPrintInfo in a dialog and hands the result back only when it is accepted.
 * EditPrintInfo makes the form, Fill copies the record into the controls, and Apply reads the
 * controls into a copy that replaces the caller's record on mrOk. In between, the form keeps
 * FUnits, the units the length fields are currently written in, and FPaperSize, which no control
 * shows. Changing the units or choosing a paper rewrites the length fields, so numbers and units
 * must change together.
 */
#include "framework/designers/pmrEditPrintOptions.h"

#include "framework/designers/pmrSelectPaper.h"

#include "platform/toolkit/tkForms.h"

#include <string_view>

namespace pmrEditPrintOptions {

// Each item's tag is its position in Captions, counted from 0. Fill selects by casting an enum
// value to that tag and Apply casts it back, so the captions must stand in the order of the enum's
// values.
void FillBox(TprmComboBox& Box, const std::vector<std::string>& Captions) {
    Box.SetAllowEdit(false);
    Box.Items()->Clear();
    for (size_t i = 0; i < Captions.size(); ++i)
        Box.Items()->Add(Captions[i], {}, static_cast<Int64>(i));
}

void FillPrinters(TprmListBox& Box) {
    Box.SetShowCheckBoxes(true);
    Box.SetBiDiMode(bdLeftToRight);
    Box.Clear();
    TStrings& printers = pmrPrinters::pmrPrinter().Printers();
    for (Integer i = 0; i < printers.Count(); ++i)
        Box.Items()->Add(printers[i], printers[i], i);
}

// Empty pieces are dropped: "A;;B;" gives "A" and "B", and an empty string gives no names.
std::vector<std::string> SplitNames(const std::string& Names) {
    std::vector<std::string> names;
    std::string_view rest = Names;
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        if (end != 0) names.emplace_back(rest.substr(0, end));
        // The last piece has no separator after it. Without the npos case, end + 1 would wrap to 0
        // and the loop would take the same piece forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return names;
}

// Only adds check marks. Marks already in the box stay, so Fill clears them first.
void CheckPrinters(TprmListBox& Box, const std::string& Names) {
    for (const std::string& name : SplitNames(Names))
        Box.Items()->SetChecked(name, true);
}

// The reverse of SplitNames: checked "A" and "B" give "A;B", with no separator at either end, and
// no checked printer gives an empty string.
std::string CheckedPrinters(const TprmListBox& Box) {
    std::string names;
    for (const std::string& name : Box.CheckedNames())
        names += (names.empty() ? "" : ";") + name;
    return names;
}

} // namespace pmrEditPrintOptions

using pmrEditPrintOptions::Place;

namespace {

// Row n starts at 10 + n * 30, so row 3 is at 100. A field is 24 high, which leaves 6 between
// rows.
constexpr Integer RowStep = 30;
constexpr Integer FieldHeight = 24;
constexpr Integer LabelWidth = 110;

// A null Text leaves the edit's text alone, as for the combo boxes, whose items are filled later.
void PlaceField(TprmCustomEdit& Edit, TWinControl* Parent, const char* Name, const char* Caption, Integer Left,
                Integer Row, const char* Text = nullptr) {
    Place(Edit, Parent, Name, Left, 10 + Row * RowStep, 260, FieldHeight);
    Edit.SetLabelStyle(elsLabel);
    Edit.SetLabelWidth(LabelWidth);
    Edit.SetLabelText(Caption);
    if (Text != nullptr) Edit.SetText(Text);
}

} // namespace

TEditPrintOptionsForm::TEditPrintOptionsForm() {
    // Members are not made through rtl::New: their construction hook runs here.
    PrintersBox.AfterConstruction();
    SetName("EditPrintOptionsForm");
    SetCaption("خيارات الطباعة");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(560, 400);
    // Its caller owns the dialog.
    SetCloseAction(caHide);

    // The first column stands on the right of the right-to-left window.
    constexpr Integer first = 290;
    // Fields are 260 wide, so the columns span 10 to 270 and 290 to 550 in a window 560 wide.
    constexpr Integer second = 10;
    PlaceField(UnitsBox, this, "UnitsBox", "الوحدات", first, 0);
    PlaceField(PaperWidthEdit, this, "PaperWidthEdit", "عرض الصفحة", first, 1, "2100");
    PlaceField(PaperHeightEdit, this, "PaperHeightEdit", "ارتفاع الصفحة", first, 2, "2970");
    Place(PaperSizeBtn, this, "PaperSizeBtn", first + LabelWidth, 10 + 3 * RowStep, 260 - LabelWidth, FieldHeight);
    PaperSizeBtn.SetCaption("حجم الصفحة");
    PlaceField(OrientationBox, this, "OrientationBox", "اتجاه الطباعة", first, 4);
    PlaceField(NumberColumnsEdit, this, "NumberColumnsEdit", "عدد الاعمدة", first, 5, "1");
    PlaceField(SpaceColumnsEdit, this, "SpaceColumnsEdit", "فاصل الاعمدة", first, 6, "38");
    PlaceField(CopiesEdit, this, "CopiesEdit", "عدد النسخ", first, 7, "1");

    PlaceField(LeftMarginEdit, this, "LeftMarginEdit", "هامش يساري", second, 0, "100");
    PlaceField(RightMarginEdit, this, "RightMarginEdit", "هامش يميني", second, 1, "100");
    PlaceField(TopMarginEdit, this, "TopMarginEdit", "هامش علوي", second, 2, "100");
    PlaceField(BottomMarginEdit, this, "BottomMarginEdit", "هامش سفلي", second, 3, "100");
    PlaceField(PageNumberingPosBox, this, "PageNumberingPosBox", "ترقيم الصفحات", second, 4);
    PlaceField(PageNumberingFormatEdit, this, "PageNumberingFormatEdit", "نص الترقيم", second, 5);
    // Takes the height of rows 6 to 8: from 190, 84 high, down to 274.
    Place(PrintersBox, this, "PrintersBox", second, 10 + 6 * RowStep, 260, 2 * RowStep + FieldHeight);

    const std::pair<TprmCheckBox*, std::pair<const char*, const char*>> checks[] = {
        {&ShowConfirmChk, {"ShowConfirmChk", "إظهار شاشة التأكيد قبل الطباعة"}},
        {&ShowProgressChk, {"ShowProgressChk", "إظهار عملية تقدم الطباعة"}},
        {&UsePrinterDefaultsChk, {"UsePrinterDefaultsChk", "إعتماد خيارات الطابعة الافتراضية"}}};
    // Just below row 7, which ends at 244: the check boxes start at 260, 286 and 312, and the last
    // ends at 334, above the buttons at 362.
    Integer top = 10 + 8 * RowStep + 10;
    for (const auto& [check, texts] : checks) {
        Place(*check, this, texts.first, first, top, 260, 22);
        check->SetCaption(texts.second);
        top += 26;
    }

    Place(OkBtn, this, "OkBtn", 560 - 10 - 100, 400 - 38, 100, 28);
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(mrOk);
    Place(CloseBtn, this, "CloseBtn", 560 - 10 - 210, 400 - 38, 100, 28);
    CloseBtn.SetCaption("إغلاق");
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);

    using pmrEditPrintOptions::EnumCaptions;
    pmrEditPrintOptions::FillBox(OrientationBox, EnumCaptions<TpmrPrintOrientation>(2));
    pmrEditPrintOptions::FillPrinters(PrintersBox);
    pmrEditPrintOptions::FillBox(UnitsBox, EnumCaptions<TScaleUnits>(2));
    pmrEditPrintOptions::FillBox(PageNumberingPosBox, EnumCaptions<TPageNumberingPos>(7));

    // Connected after the boxes are filled, so filling them cannot start a conversion of the
    // lengths.
    UnitsBox.OnClick = [this] { UnitsChanged(); };
    // As the dialog has always been wired: the page-numbering box converts
    // too, which changes nothing while the units stay.
    PageNumberingPosBox.OnClick = [this] { UnitsChanged(); };
    PaperSizeBtn.OnClick = [this] { PaperSizeClick(); };
}

// The handlers hold this and reach the length edits through UnitsChanged. Clearing them first
// keeps a click raised during the members' destruction from touching edits already destroyed.
TEditPrintOptionsForm::~TEditPrintOptionsForm() {
    UnitsBox.OnClick = nullptr;
    PageNumberingPosBox.OnClick = nullptr;
}

// The fields whose numbers depend on the units. A new length field must be added here, or it would
// keep its old number when the units change; copies and the column count are plain counts and stay
// out.
std::vector<TprmEdit*> TEditPrintOptionsForm::LengthEdits() {
    return {&PaperWidthEdit,  &PaperHeightEdit,  &LeftMarginEdit,  &TopMarginEdit,
            &RightMarginEdit, &BottomMarginEdit, &SpaceColumnsEdit};
}

// With nothing selected the answer is FUnits, so a conversion runs between equal units and Apply
// keeps the units last in force.
TScaleUnits TEditPrintOptionsForm::SelectedUnits() const {
    return UnitsBox.ItemIndex() < 0 ? FUnits : static_cast<TScaleUnits>(UnitsBox.SelectedTag());
}

void TEditPrintOptionsForm::Fill(const TPrintInfo& Info) {
    FPaperSize = Info.PaperSize;
    // Set before the box's selection and the lengths, so that the numbers written below count as
    // being in Info's units from the start.
    FUnits = Info.Units;
    UnitsBox.SetSelectedTag(Info.Units);
    PaperWidthEdit.SetAsInteger(Info.PaperWidth);
    PaperHeightEdit.SetAsInteger(Info.PaperHeight);
    LeftMarginEdit.SetAsInteger(Info.MarginLeft);
    RightMarginEdit.SetAsInteger(Info.MarginRight);
    TopMarginEdit.SetAsInteger(Info.MarginTop);
    BottomMarginEdit.SetAsInteger(Info.MarginBottom);
    OrientationBox.SetSelectedTag(Info.Orientation);
    NumberColumnsEdit.SetAsInteger(Info.NumberColumns);
    SpaceColumnsEdit.SetAsInteger(Info.SpaceColumns);
    CopiesEdit.SetAsInteger(Info.Copies);
    PageNumberingPosBox.SetSelectedTag(Info.PageNumberingPos);
    PageNumberingFormatEdit.SetText(Info.PageNumberingFormat);
    ShowConfirmChk.SetChecked(Info.ShowConfirm);
    ShowProgressChk.SetChecked(Info.ShowProgress);
    UsePrinterDefaultsChk.SetChecked(Info.UsePrinterDefaults);
    PrintersBox.UnCheckAll();
    pmrEditPrintOptions::CheckPrinters(PrintersBox, Info.PrinterNames);
    if (PrintersBox.Count() > 0) PrintersBox.SetItemIndex(0);
}

// Writes the lengths as they stand in the fields, together with the units they are in, without
// converting. The paper size comes from FPaperSize: the one Fill took, or that of the paper chosen
// last.
void TEditPrintOptionsForm::Apply(TPrintInfo& Info) const {
    Info.PaperSize = FPaperSize;
    Info.Units = SelectedUnits();
    Info.PaperWidth = PaperWidthEdit.AsInteger();
    Info.PaperHeight = PaperHeightEdit.AsInteger();
    Info.MarginLeft = LeftMarginEdit.AsInteger();
    Info.MarginTop = TopMarginEdit.AsInteger();
    Info.MarginRight = RightMarginEdit.AsInteger();
    Info.MarginBottom = BottomMarginEdit.AsInteger();
    Info.Orientation = static_cast<TpmrPrintOrientation>(OrientationBox.SelectedTag());
    Info.PageNumberingPos = static_cast<TPageNumberingPos>(PageNumberingPosBox.SelectedTag());
    Info.PageNumberingFormat = PageNumberingFormatEdit.Text();
    Info.Copies = CopiesEdit.AsInteger();
    Info.NumberColumns = NumberColumnsEdit.AsInteger();
    Info.SpaceColumns = SpaceColumnsEdit.AsInteger();
    Info.ShowConfirm = ShowConfirmChk.Checked();
    Info.ShowProgress = ShowProgressChk.Checked();
    Info.UsePrinterDefaults = UsePrinterDefaultsChk.Checked();
    Info.PrinterNames = pmrEditPrintOptions::CheckedPrinters(PrintersBox);
}

void TEditPrintOptionsForm::UnitsChanged() {
    const TScaleUnits units = SelectedUnits();
    for (TprmEdit* edit : LengthEdits())
        edit->SetAsInteger(pmrPrinters::ConvertUnits(edit->AsInteger(), FUnits, units));
    // Must come after the loop, since every field is converted from the old units. Once it is set,
    // a second call with the same selection converts between equal units.
    FUnits = units;
}

// The paper's measures come in its own units and are converted to the selected ones before they
// are shown. A null paper leaves both lengths and FPaperSize as they were.
void TEditPrintOptionsForm::PaperSizeClick() {
    const TScaleUnits units = SelectedUnits();
    const TPaper* paper = pmrSelectPaper::SelectPaper(FPaperSize, units);
    if (paper == nullptr) return;
    PaperWidthEdit.SetAsInteger(pmrPrinters::ConvertUnits(paper->Width(), paper->Units(), units));
    PaperHeightEdit.SetAsInteger(pmrPrinters::ConvertUnits(paper->Height(), paper->Units(), units));
    FPaperSize = paper->Size();
}

namespace pmrEditPrintOptions {

// The static is made on the first call, so the hook can be set even while other files' globals are
// being initialised. It is returned by reference for assignment and stays empty until then.
TShowDialog& ShowDialogHook() {
    static TShowDialog hook;
    return hook;
}

// Any result other than mrOk answers false and leaves Info untouched.
bool EditPrintInfo(TPrintInfo& Info) {
    auto form = std::make_unique<TEditPrintOptionsForm>();
    form->Fill(Info);
    const Integer result = pmrSelectPaper::RunDialog(*form, ShowDialogHook());
    if (result != mrOk) return false;
    // Starting from a copy of Info keeps the values of members Apply does not write, and Info
    // changes only once every field has been read.
    TPrintInfo edited = Info;
    form->Apply(edited);
    Info = edited;
    return true;
}

} // namespace pmrEditPrintOptions
