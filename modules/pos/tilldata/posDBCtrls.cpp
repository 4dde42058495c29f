#include "modules/pos/tilldata/posDBCtrls.h"

#include "modules/pos/tilldata/posDBKeyboardForms.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStrings.h"

void TposDBEdit::GatherSQL(TSQLGather& vGather) {
    vGather.Clear();
    vGather.Create(TSQLName(FTableName));
    vGather.RegisterField(TSQLName(FFieldData), true);
    vGather.RegisterField(TSQLName(FFieldText));
    if (!FFieldIsBook.empty()) vGather.FilterBool(TSQLName(FFieldIsBook), true, false);
    DoGatherSQL(vGather);
}

TposDBForm* TposDBEdit::GetParentDBForm() const {
    return dynamic_cast<TposDBForm*>(TCustomForm::GetParentForm(this));
}

TposLookupItem TposDBEdit::LookupText(const std::string& vText) {
    if (vText.empty() || FTableName.empty() || FFieldData.empty() || FFieldText.empty()) return {};
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    if (!command) return {};
    TSQLGather gather;
    GatherSQL(gather);
    // The typed text is a bound value, never part of the statement.
    gather.FilterCustom(prmDBCtrls::UserLikeWords(TSQLName(FFieldText), TSQLName(std::string("LookupText"))));
    gather.RegisterOrder(TSQLName(FFieldText));
    gather.RegisterLimit(1);
    command->SetSQLText(gather.MakeSelectSQL().View());
    command->Param("LookupText")->SetAsString(vText);
    if (!command->Execute(true)) return {};
    return {command->Field(FFieldText)->GetAsString(), command->Field(FFieldData)->GetAsInteger()};
}

void TposDBEdit::DoLookup(Integer Data, std::string& Text) {
    if (Data == 0 || FTableName.empty() || FFieldData.empty() || FFieldText.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    if (!command) return;
    TSQLGather gather;
    GatherSQL(gather);
    gather.FilterData(TSQLName(FFieldData), Data);
    command->SetSQLText(gather.MakeSelectSQL().View());
    Text = command->Execute(true) ? command->Field(FFieldText)->GetAsString() : std::string();
}

void TposDBEdit::ReadData(Int64 /*vID*/, TkvcSQLCommand* vCmd, TkvcField* vField) {
    FReadingData = true;
    const rtl::TScopeExit done([this]() noexcept { FReadingData = false; });
    if (!FFieldData.empty()) {
        SetInternalData(vField != nullptr && !vField->GetIsNull() ? vField->GetAsInteger() : 0);
        TkvcField* text = !FFieldText.empty() && vCmd != nullptr ? vCmd->Field(FFieldText) : nullptr;
        if (text != nullptr)
            SetText(text->GetIsNull() ? std::string() : text->GetAsString());
        else
            Lookup(Data());
    } else if (vField != nullptr) {
        SetText(vField->GetIsNull() ? std::string() : vField->GetAsString());
    }
}

void TposDBEdit::WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam,
                           TkvcSQLTransaction* /*vTransaction*/) {
    if (vParam == nullptr) return;
    if (!FFieldData.empty()) {
        if (Data() != 0)
            vParam->SetAsInteger(Data());
        else
            vParam->SetIsNull(true);
    } else if (!Text().empty()) {
        vParam->SetAsString(rtl::Trim(Text()));
    } else {
        vParam->SetIsNull(true);
    }
}

void TposDBEdit::ClearData() {
    SetInfo({}, 0);
}

std::string TposDBEdit::GetDBField() {
    return FFieldData.empty() ? FFieldText : FFieldData;
}

bool TposDBEdit::DoShowInput() {
    return !ReadOnly() && posDBKeyboardForms::ShowDBKeyboardForm(*this);
}

bool TposDBTextEdit::DoShowInput() {
    return !ReadOnly() && posDBKeyboardForms::ShowDBKeyboardForm(*this);
}
