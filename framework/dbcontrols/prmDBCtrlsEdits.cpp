// The data-aware edits of unit prmDBCtrls.

#include "framework/dbcontrols/prmDBCtrls.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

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
        const Currency value = vField.GetAsCurrency();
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
    if (vParam == nullptr) return;
    const std::string text = rtl::Trim(Text());
    if (text.empty())
        vParam->SetIsNull(true);
    else
        vParam->SetAsString(text);
}

void TprmDBEdit::ClearData() {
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

double TprmDBNumberEdit::Value() const {
    const std::string text = rtl::Trim(Text());
    const double value = AsDouble();
    const bool bracketed = text.size() >= 2 && text.front() == '(' && text.back() == ')';
    return bracketed && value > 0 ? -value : value;
}

void TprmDBNumberEdit::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    Reading([&] { SetAsDouble(vField->GetIsNull() ? 0.0 : vField->GetAsDouble()); });
}

void TprmDBNumberEdit::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam != nullptr) vParam->SetAsDouble(Value());
}

void TprmDBNumberEdit::ClearData() {
    Reading([this] { SetAsCurrency(Currency()); });
}

void TprmDBNumberEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmNumberEdit::GatherParams(Params);
    if (Params && !FieldText().empty()) Params->GetParam(FieldText())->SetAsDouble(Value());
}
