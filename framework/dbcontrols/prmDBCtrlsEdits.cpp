// The data-aware edits of unit prmDBCtrls.

#include "framework/dbcontrols/prmDBCtrls.h"

#include "framework/engines/prmEnginesSeeds.h"

#include "base/commons/kvFields.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"

#include <optional>
#include <string>

namespace {

constexpr const char* MidnightText = "00:00:00";

TkvDataType ColumnTypeOf(const TkvcField& vField) {
    return vField.Column() != nullptr ? vField.Column()->DataType() : vField.DataType();
}

} // namespace

TprmDBForm* prmDBCtrls::DBFormOf(const TControl* vControl) {
    return dynamic_cast<TprmDBForm*>(TCustomForm::GetParentForm(vControl));
}

void prmDBCtrls::ApplyDBReadOnly(TprmCustomEdit& vEdit, bool vDBReadOnly, bool& vOwnReadOnly) {
    if (!vEdit.Widget()) return;
    if (vDBReadOnly) {
        vOwnReadOnly = vEdit.ReadOnly();
        vEdit.SetReadOnly(true);
    } else {
        vEdit.SetReadOnly(vOwnReadOnly);
    }
}

void prmDBCtrls::TReadValue::Keep(const TkvcField& vField, const std::string& vShown) {
    FValue = vField.GetIsNull() ? Variant::Null() : vField.GetValue();
    FShown = vShown;
    FKept = true;
}

bool prmDBCtrls::TReadValue::WriteBack(TkvcParam& vParam, const std::string& vShown) const {
    if (!FKept || vShown != FShown) return false;
    if (FValue.IsNull())
        vParam.SetIsNull(true);
    else
        vParam.SetValue(FValue);
    return true;
}

// ---------------------------------------------------------------- TprmDBEdit

TprmDBEdit::TprmDBEdit() {
    SetAllowNull(true);
    SetButtonWidth(16);
    SetLabelStyle(elsLabel);
    SetLabelWidth(95);
    SetLabelColor(16381425);
    SetLabelTextColor(2758415);
}

void TprmDBEdit::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] {
        if (vField->GetIsNull())
            SetText("");
        else
            ShowField(*vField);
    });
    FRead.Keep(*vField, Text());
}

void TprmDBEdit::ShowField(TkvcField& vField) {
    switch (ColumnTypeOf(vField)) {
    case dtInteger:
    case dtBig: {
        const Int64 value = vField.GetAsInt64();
        SetText(std::to_string(FAbsoluteValue && value < 0 ? -value : value));
        break;
    }
    case dtCurrency: {
        // A numeric or floating column: digits that Currency would round or
        // overflow on are shown as the field holds them.
        const std::optional<std::string> decimal = prmEditText::PlainDecimal(vField.GetAsString());
        Currency value;
        if (decimal && !prmEditText::ExactCurrency(*decimal, value)) {
            SetText(FAbsoluteValue && decimal->front() == '-' ? decimal->substr(1) : *decimal);
            break;
        }
        value = vField.GetAsCurrency();
        SetAsCurrency(FAbsoluteValue ? value.Abs() : value);
        break;
    }
    case dtFloat: {
        const double value = vField.GetAsDouble();
        SetAsDouble(FAbsoluteValue && value < 0 ? -value : value);
        break;
    }
    case dtDate:
        SetAsDate(vField.GetAsDate());
        break;
    case dtTime:
        SetText(rtl::FormatDateTime("hh:nn:ss", vField.GetAsDateTime()));
        break;
    case dtDateTime:
        SetText(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", vField.GetAsDateTime()));
        break;
    default:
        SetText(vField.GetAsText());
        break;
    }
}

void TprmDBEdit::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam == nullptr || FRead.WriteBack(*vParam, Text())) return;
    const std::string text = rtl::Trim(Text());
    if (text.empty())
        vParam->SetIsNull(true);
    else
        vParam->SetAsString(text);
}

void TprmDBEdit::ClearData() {
    FRead.Forget();
    Reading([this] { SetText(""); });
}

void TprmDBEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmEdit::GatherParams(Params);
    if (Params && !FieldText().empty() && !Text().empty()) Params->GetParam(FieldText())->SetAsString(Text());
}

// ---------------------------------------------------------------- TprmDBDirEdit

TprmDBDirEdit::TprmDBDirEdit() {
    SetButtonStyle(ebsEllipsis);
    SetAlignment(eaLeftJustify);
    SetBounds(Left(), Top(), 145, 18);
}

void TprmDBDirEdit::DoButtonClick() {
    std::string folder = Text();
    if (osDesktop::Desktop().SelectFolder(LabelText(), folder)) SetText(folder);
}

// ---------------------------------------------------------------- TprmDBNumberEdit

void TprmDBNumberEdit::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] {
        const std::optional<std::string> decimal =
            vField->GetIsNull() ? std::nullopt : prmEditText::PlainDecimal(vField->GetAsString());
        if (decimal)
            SetText(prmEditText::WriteDecimal(*decimal, TextFormat()));
        else
            SetAsDouble(vField->GetIsNull() ? 0.0 : vField->GetAsDouble());
    });
    FRead.Keep(*vField, Text());
}

void TprmDBNumberEdit::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam == nullptr || FRead.WriteBack(*vParam, Text())) return;
    const std::string decimal = AsDecimal();
    Currency amount;
    if (prmEditText::ExactCurrency(decimal, amount))
        vParam->SetAsCurrency(amount);
    else
        vParam->SetAsString(decimal);
}

void TprmDBNumberEdit::ClearData() {
    FRead.Forget();
    Reading([this] { SetAsCurrency(Currency()); });
}

void TprmDBNumberEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmNumberEdit::GatherParams(Params);
    if (!Params || FieldText().empty()) return;
    Currency amount;
    if (prmEditText::ExactCurrency(AsDecimal(), amount))
        Params->GetParam(FieldText())->SetAsCurrency(amount);
    else
        Params->GetParam(FieldText())->SetAsDouble(Value());
}

// ---------------------------------------------------------------- TprmDBDateEdit

void TprmDBDateEdit::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] { SetAsDate(vField->GetIsNull() ? TDateTime() : rtl::DateOf(vField->GetAsDateTime())); });
}

void TprmDBDateEdit::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam == nullptr) return;
    const TDateTime date = AsDate();
    if (date.Value == 0)
        vParam->SetIsNull(true);
    else
        vParam->SetAsDate(date);
}

void TprmDBDateEdit::ClearData() {
    Reading([this] { SetAsDate(TDateTime()); });
}

void TprmDBDateEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmDateEdit::GatherParams(Params);
    if (Params && !FieldText().empty()) Params->GetParam(FieldText())->SetAsDateTime(AsDate());
}

// ---------------------------------------------------------------- TprmDBTimeEdit

void TprmDBTimeEdit::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] { SetValue(vField->GetIsNull() ? TDateTime() : rtl::TimeOf(vField->GetAsDateTime())); });
}

void TprmDBTimeEdit::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam == nullptr) return;
    const TDateTime time = Value();
    // A driver takes a date-time of 0 for no value: midnight goes as its
    // text, so the column gets 00:00:00 and not null.
    if (time.Value == 0)
        vParam->SetAsString(MidnightText);
    else
        vParam->SetAsTime(time);
}

void TprmDBTimeEdit::ClearData() {
    Reading([this] { SetValue(TDateTime()); });
}

void TprmDBTimeEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmTimeEdit::GatherParams(Params);
    if (Params && !FieldText().empty()) Params->GetParam(FieldText())->SetAsDateTime(Value());
}

// ---------------------------------------------------------------- TprmDBCheckBox

std::string TprmDBCheckBox::SecurityName() {
    if (FFieldText.empty()) return {};
    if (TprmDBForm* form = ParentDBForm())
        if (TSeedItem* seed = form->GetSeedItem()) return seed->Name() + "." + FFieldText;
    return FFieldText;
}

void TprmDBCheckBox::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    FReading = true;
    prmDBCtrls::TScopeEnd done([this] { FReading = false; });
    SetChecked(kvFields::ReadAsBoolean(vField));
}

void TprmDBCheckBox::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    kvFields::WriteAsBoolean(vParam, Checked());
}

void TprmDBCheckBox::ClearData() {
    FReading = true;
    prmDBCtrls::TScopeEnd done([this] { FReading = false; });
    SetChecked(false);
}

void TprmDBCheckBox::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmCheckBox::GatherParams(Params);
    if (Params && !FFieldText.empty()) Params->GetParam(FFieldText)->SetAsBoolean(Checked());
}

void TprmDBCheckBox::Click() {
    TprmCheckBox::Click();
    if (FReading) return;
    if (TprmDBForm* form = ParentDBForm()) form->Edit();
}

// ---------------------------------------------------------------- TprmDBComboBox

Int64 TprmDBComboBox::SelectedTag64() const {
    const TprmListItem* item = Selected();
    return item ? item->Tag() : 0;
}

void TprmDBComboBox::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] { (void)SelectByTag(kvFields::ReadAsInt64(vField)); });
}

void TprmDBComboBox::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    kvFields::WriteAsInt64(vParam, SelectedTag64());
}

void TprmDBComboBox::ClearData() {
    Reading([this] { SetItemIndex(0); });
}

void TprmDBComboBox::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmComboBox::GatherParams(Params);
    if (Params && !FieldText().empty()) Params->GetParam(FieldText())->SetAsInt64(SelectedTag64());
}

// ---------------------------------------------------------------- TprmDBNameComboBox

void TprmDBNameComboBox::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] { (void)SelectByName(kvFields::ReadAsString(vField)); });
}

void TprmDBNameComboBox::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    kvFields::WriteAsString(vParam, SelectedName());
}

// ---------------------------------------------------------------- TprmDBFormulaEdit

void TprmDBFormulaEdit::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] { SetFormulaText(kvFields::ReadAsString(vField)); });
}

void TprmDBFormulaEdit::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam != nullptr) kvFields::WriteAsNullString(vParam, FormulaText());
}

void TprmDBFormulaEdit::ClearData() {
    Reading([this] { SetFormulaText({}); });
}

void TprmDBFormulaEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmFormulaEdit::GatherParams(Params);
    if (Params && !FieldText().empty()) Params->GetParam(FieldText())->SetAsString(FormulaText());
}

void TprmDBFormulaEdit::DoButtonClick() {
    // The edit's own read-only flag always holds (the text is only shown);
    // the form's decides whether the formula may change.
    if (DBReadOnly()) return;
    TprmFormulaEdit::DoButtonClick();
}

// ---------------------------------------------------------------- TprmDBFileEdit

void TprmDBFileEdit::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] { SetText(kvFields::ReadAsString(vField)); });
}

void TprmDBFileEdit::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam != nullptr) kvFields::WriteAsNullString(vParam, Text());
}

void TprmDBFileEdit::ClearData() {
    Reading([this] { SetText(""); });
}

void TprmDBFileEdit::DoButtonClick() {
    if (ReadOnly()) return;
    TprmFileEdit::DoButtonClick();
}

void TprmDBFileEdit::DoFileChanged() {
    TprmFileEdit::DoFileChanged();
    if (TprmDBForm* form = ParentDBForm()) form->Edit();
}

// ---------------------------------------------------------------- TprmDBColorComboBox

void TprmDBColorComboBox::ShowColor(TColor Value) {
    Reading([&] {
        SetSelectedColor(Value);
        if (SelectedColor() != Value) SetItemIndex(-1);
    });
}

void TprmDBColorComboBox::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField != nullptr) ShowColor(vField->GetIsNull() ? clNone : TColor(kvFields::ReadAsInt64(vField)));
}

void TprmDBColorComboBox::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    kvFields::WriteAsInteger(vParam, SelectedColor());
}

void TprmDBColorComboBox::ClearData() {
    ShowColor(clNone);
}

void TprmDBColorComboBox::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmColorCombobox::GatherParams(Params);
    if (Params && !FieldText().empty()) Params->GetParam(FieldText())->SetAsInteger(SelectedColor());
}

// ---------------------------------------------------------------- TprmDBTypeControl

void TprmDBTypeControl::ShowValue(const std::string& Value) {
    SetValue(Value);
    // An open editor would write its old text back when it closes.
    if (auto* box = dynamic_cast<TprmCustomCheckBox*>(EditControl()))
        box->SetChecked(AsBoolean());
    else if (auto* edit = dynamic_cast<TEdit*>(EditControl()))
        edit->SetText(Value);
}

void TprmDBTypeControl::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField != nullptr) ShowValue(kvFields::ReadAsString(vField));
}

void TprmDBTypeControl::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    kvFields::WriteAsString(vParam, AsString());
}

void TprmDBTypeControl::ClearData() {
    ShowValue({});
}

void TprmDBTypeControl::DoValueChanged() {
    TprmTypeControl::DoValueChanged();
    if (TprmDBForm* form = ParentDBForm()) form->Edit();
}
