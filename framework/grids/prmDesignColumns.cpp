// The column property dialog.

#include "framework/grids/prmDesignColumns.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

namespace {

const std::string CaptionText = "\u062a\u0635\u0645\u064a\u0645 \u0639\u0645\u0648\u062f"; // تصميم عمود
const std::string TitleText = "\u0627\u0644\u0627\u0633\u0645";                            // الاسم
const std::string CaptionEditText = "\u0627\u0644\u0639\u0646\u0648\u0627\u0646";          // العنوان
const std::string WidthText = "\u0627\u0644\u0639\u0631\u0636";                            // العرض
const std::string ColorText = "\u0627\u0644\u0644\u0648\u0646";                            // اللون
const std::string FormatText = "\u0646\u0635 \u0627\u0644\u062a\u0646\u0633\u064a\u0642";  // نص التنسيق
const std::string VisibleText = "\u0645\u0631\u0626\u064a";                                // مرئي
const std::string AutoDropDownText =
    "\u0627\u0646\u0633\u062f\u0627\u0644 \u062a\u0644\u0642\u0627\u0626\u064a"; // انسدال تلقائي
const std::string OkText = "\u0645\u0648\u0627\u0641\u0642";                     // موافق
const std::string CloseText = "\u0627\u063a\u0644\u0627\u0642";                  // اغلاق

constexpr Integer FormWidth = 340;
constexpr Integer FormHeight = 262;

TprmEdit* Labelled(TprmEdit* Edit, const std::string& Label) {
    Edit->SetLabelStyle(elsLabel);
    Edit->SetLabelText(Label);
    return Edit;
}

} // namespace

// ---------------------------------------------------------------- the dialogs' base

void TprmGridDialog::InitDialog(const std::string& Name, const std::string& Caption, Integer Width, Integer Height) {
    SetName(Name);
    SetCaption(Caption);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(Width, Height);
}

void TprmGridDialog::AddOkCloseButtons() {
    OkBtn = Own(std::make_unique<TprmButton>(), "OkBtn");
    OkBtn->SetCaption(OkText);
    OkBtn->SetDefault(true);
    OkBtn->SetModalResult(mrOk);
    CloseBtn = Own(std::make_unique<TprmButton>(), "CloseBtn");
    CloseBtn->SetCaption(CloseText);
    CloseBtn->SetCancel(true);
    CloseBtn->SetModalResult(mrCancel);
}

void TprmGridDialog::Arrange() {
    FArranged = true;
    if (BiDiMode() != bdRightToLeft)
        SetBiDiMode(bdRightToLeft); // lays out through BiDiModeChanged
    else
        Layout();
}

void TprmGridDialog::BiDiModeChanged() {
    TprmForm::BiDiModeChanged();
    if (FArranged) Layout();
}

void TprmGridDialog::Layout() {
    const bool rtl = UseRightToLeftAlignment();
    const Integer width = ClientWidth();
    for (const auto& [control, r] : Places()) {
        control->SetBounds(rtl ? width - r.Right : r.Left, r.Top, r.Width(), r.Height());
        control->SetBiDiMode(BiDiMode());
    }
}

// ---------------------------------------------------------------- the column dialog

TprmDesignColumnsForm::TprmDesignColumnsForm() {
    InitDialog("prmDesignColumnsForm", CaptionText, FormWidth, FormHeight);

    TitleEdit = Labelled(Own(std::make_unique<TprmEdit>(), "TitleEdit"), TitleText);
    TitleEdit->SetReadOnly(true);
    TitleEdit->SetTabStop(false);
    TitleEdit->SetColor(clBtnFace);
    CaptionEdit = Labelled(Own(std::make_unique<TprmEdit>(), "CaptionEdit"), CaptionEditText);
    WidthEdit = Labelled(Own(std::make_unique<TprmEdit>(), "WidthEdit"), WidthText);
    ColColorBox = Own(std::make_unique<TprmColorCombobox>(), "ColColorBox");
    ColColorBox->SetLabelStyle(elsLabel);
    ColColorBox->SetLabelText(ColorText);
    ColColorBox->Loaded();
    FormatTextEdit = Labelled(Own(std::make_unique<TprmEdit>(), "FormatTextEdit"), FormatText);
    VisibleChk = Own(std::make_unique<TprmCheckBox>(), "VisibleChk");
    VisibleChk->SetCaption(VisibleText);
    AutoDropDownChk = Own(std::make_unique<TprmCheckBox>(), "AutoDropDownChk");
    AutoDropDownChk->SetCaption(AutoDropDownText);
    AddOkCloseButtons();
    Arrange();
}

std::vector<std::pair<TControl*, TRect>> TprmDesignColumnsForm::Places() {
    return {
        {TitleEdit, {8, 8, FormWidth - 8, 32}},
        {CaptionEdit, {8, 38, FormWidth - 8, 62}},
        {WidthEdit, {8, 68, FormWidth - 8, 92}},
        {ColColorBox, {8, 98, FormWidth - 8, 122}},
        {FormatTextEdit, {8, 128, FormWidth - 8, 152}},
        {VisibleChk, {8, 160, FormWidth - 8, 180}},
        {AutoDropDownChk, {8, 184, FormWidth - 8, 204}},
        {OkBtn, {FormWidth - 176, 224, FormWidth - 92, 252}},
        {CloseBtn, {FormWidth - 88, 224, FormWidth - 8, 252}},
    };
}

void TprmDesignColumnsForm::Revert() {
    if (FColumn == nullptr) return;
    TitleEdit->SetText(FColumn->Title());
    CaptionEdit->SetText(FColumn->Caption());
    WidthEdit->SetAsInteger(FColumn->Width());
    VisibleChk->SetChecked(FColumn->Visible());
    ColColorBox->SetSelectedColor(FColumn->CellColor());
    AutoDropDownChk->SetChecked(FColumn->AutoDropDown());
    FormatTextEdit->SetText(FColumn->FormatText());
}

void TprmDesignColumnsForm::Apply() {
    if (FColumn == nullptr) return;
    FColumn->SetCaption(CaptionEdit->Text());
    FColumn->SetWidth(prmDesignColumns::ReadIntegerOr(*WidthEdit, FColumn->Width()));
    FColumn->SetVisible(VisibleChk->GetChecked());
    FColumn->SetCellColor(ColColorBox->SelectedColor());
    FColumn->SetAutoDropDown(AutoDropDownChk->GetChecked());
    FColumn->SetFormatText(FormatTextEdit->Text());
}

namespace prmDesignColumns {

bool DoDesignColumn(TprmCustomColumn* Column) {
    auto* form = TprmForm::CreateModal<TprmDesignColumnsForm>();
    form->SetColumn(Column);
    form->Revert();
    if (form->ShowModal() != mrOk) return false;
    form->Apply();
    return true;
}

Integer ReadIntegerOr(const TprmEdit& Edit, Integer Old) {
    Integer value = 0;
    return rtl::TryStrToInt(rtl::Trim(Edit.Text()), value) ? value : Old;
}

} // namespace prmDesignColumns
