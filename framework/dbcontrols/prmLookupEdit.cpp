#include "framework/dbcontrols/prmLookupEdit.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/dbcontrols/prmDBEditDroopy.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/grids/prmGridsKeys.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"


namespace {

constexpr std::string_view NameCodeSeparator = "\xE2\x80\x93"; // U+2013

// The UTF-16 position as a byte offset into the UTF-8 text.
size_t ByteOffset(const std::string& vText, Integer vUnits) {
    const std::u16string wide = rtl::Utf8ToUtf16(vText);
    const size_t units = std::min<size_t>(size_t(std::max<Integer>(vUnits, 0)), wide.size());
    return rtl::Utf16ToUtf8(std::u16string_view(wide).substr(0, units)).size();
}

} // namespace

// ---------------------------------------------------------------- data edit

void TprmDBDataEdit::ReadData(Int64 /*vID*/, TkvcSQLCommand* vCmd, TkvcField* vField) {
    FReadingData = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FReadingData};
    Reading([&] {
        if (!FFieldData.empty()) {
            SetInternalData(vField && !vField->GetIsNull() ? vField->GetAsInt64() : 0);
            TkvcField* text = !FieldText().empty() && vCmd ? vCmd->Field(FieldText()) : nullptr;
            if (text)
                SetText(text->GetIsNull() ? std::string() : text->GetAsString());
            else
                Lookup(Data());
        } else if (vField) {
            SetText(vField->GetIsNull() ? std::string() : vField->GetAsString());
        }
    });
}

void TprmDBDataEdit::WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam,
                               TkvcSQLTransaction* /*vTransaction*/) {
    if (vParam == nullptr) return;
    if (!FFieldData.empty()) {
        if (Data() != 0)
            vParam->SetAsInt64(Data());
        else
            vParam->Clear();
        return;
    }
    const std::string text = rtl::Trim(Text());
    if (text.empty())
        vParam->Clear();
    else
        vParam->SetAsString(text);
}

void TprmDBDataEdit::ClearData() {
    Reading([&] { SetInfo(std::string(), 0); });
}

void TprmDBDataEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmDBEditBase<TprmDataEdit>::GatherParams(Params);
    if (!Params) return;
    const std::string field = GetDBField();
    if (field.empty()) return;
    Params->GetParam(field)->SetAsInt64(Data());
    Params->GetParam(field + "_Text")->SetAsString(Text());
}

bool TprmDBDataEdit::IsError() const {
    if (!FFieldData.empty()) return TprmDataEdit::IsError() || (FRequire && Text().empty());
    return FRequire && Text().empty();
}

void TprmDBDataEdit::InternalUpdateData() {
    if (ReadOnly() || InRead()) return;
    Complete(true);
    ValidateEdit();
    if (FRequire) CheckData();
}

void TprmDBDataEdit::ValidateEdit() {
    TprmDBEditBase<TprmDataEdit>::ValidateEdit();
    if (FRequire && !FReadingData && !InRead()) CheckData();
}

// ---------------------------------------------------------------- popup edit

void TprmDBPopupEdit::DoDropDown() {
    TprmDBDataEdit::DoDropDown();
    if (DBReadOnly()) return;
    std::unique_ptr<TprmEditDroopyGrid> made = CreatePopupGrid();
    if (!made) return;
    TprmEditDroopyGrid* grid = prmPopups::Adopt(std::move(made));
    grid->SetOldValue(Text());
    grid->SetRowHeight(Height());
    grid->SetColor(clWhite);
    grid->Font().Assign(Font());
    grid->SetBiDiMode(BiDiMode());
    grid->SetBounds(0, 0, FDropWidth > 0 ? FDropWidth : DroopyWidth(), DroopyHeight());
    SetDroopyControl(grid);
    FPopupGrid = grid;
    grid->BeginUpdate();
    PrepareDataGrid(*grid);
    grid->Prepare();
    grid->EndUpdate();
    const TRect r = prmPopups::PopupRect(*this, grid->GetSize());
    grid->ShowDropDown(r.Left, r.Top);
}

void TprmDBPopupEdit::DoCloseUp(bool Accept) {
    TprmDBDataEdit::DoCloseUp(Accept);
}

void TprmDBPopupEdit::DoClosedUp(bool Accept) {
    TprmDBDataEdit::DoClosedUp(Accept);
    FPopupGrid = nullptr;
    UnprepareDataGrid();
}

// ---------------------------------------------------------------- helper of the edit

TprmLookupDBSQLHelper::TprmLookupDBSQLHelper(TprmLookupEdit* vEdit) : FEdit(vEdit) {
    TableName = vEdit->TableName();
    KeyField = vEdit->KeyField;
    NameField = vEdit->NameField;
    CodeField = vEdit->CodeField;
    ParentField = vEdit->ParentField;
    IsBookField = vEdit->IsBookField;
    LevelField = vEdit->LevelField;
    FindField = vEdit->FindField;
    ExactFind = vEdit->ExactFind;
    MatchFunction = vEdit->MatchFunction;
}

void TprmLookupDBSQLHelper::DoGatherSQL(TSQLGather& vGather) {
    FEdit->DoGatherSQL(vGather);
}

TLeachData TprmLookupDBSQLHelper::DoGetLeach() {
    return FEdit->Leach();
}

TkvcSQLTransaction* TprmLookupDBSQLHelper::DoGetTransaction() {
    return FEdit->Transaction();
}

void TprmLookupDBSQLHelper::DoUpdateBrowseSQL(const std::string& vText, Integer vOffset, Integer vCount,
                                              TSQLGather& vGather) {
    FEdit->DoUpdateSQL(vText, vOffset, vCount, false, vGather);
}

void TprmLookupDBSQLHelper::DoUpdateDroopySQL(const std::string& vText, Integer vOffset, Integer vCount,
                                              TSQLGather& vGather) {
    FEdit->DoUpdateSQL(vText, vOffset, vCount, true, vGather);
}

void TprmLookupDBSQLHelper::DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) {
    FEdit->DoUpdateFindSQL(vField, vGather);
}

// ---------------------------------------------------------------- lookup edit

TprmLookupEdit::TprmLookupEdit() {
    SetButtonStyle(ebsArrow);
}

TprmLookupEdit::~TprmLookupEdit() {
    if (DroopyControl()) CloseUp(false);
}

TprmDBSQLHelper& TprmLookupEdit::DBSQLHelper() {
    if (!FDBSQLHelper) FDBSQLHelper = rtl::New<TprmLookupDBSQLHelper>(this);
    return *FDBSQLHelper;
}

std::unique_ptr<TprmEditDroopyGrid> TprmLookupEdit::CreatePopupGrid() {
    return rtl::New<TprmDBEditDroopyGrid>(this);
}

void TprmLookupEdit::GatherSQL(TSQLGather& vGather, const TSQLText& vWhere) {
    vGather.Create(TSQLName(FTableName));
    vGather.RegisterField(TSQLName(KeyField), true);
    for (const std::string* field : {&NameField, &CodeField, &BarcodeField, &ParentField, &IsBookField})
        if (!field->empty()) vGather.RegisterField(TSQLName(*field));
    vGather.FilterCustom(vWhere, "and");
    if (!IsBookField.empty()) {
        if (FLeach == lchParents) vGather.FilterBool(TSQLName(IsBookField), true, "and");
        if (FLeach == lchChilds) vGather.FilterBool(TSQLName(IsBookField), false, "and");
    }
    if (!ParentField.empty() && FLeach == lchRoot) vGather.FilterNumber(TSQLName(ParentField), Int64(0));
    if (!FShowIgnored && !IsIgnoredField.empty()) vGather.FilterNumber(TSQLName(IsIgnoredField), Int64(0));
    DoGatherSQL(vGather);
}

TprmLookupStatement TprmLookupEdit::GetDroopySQL(Integer vOffset, Integer vCount) {
    const std::string text = LookupText(true);
    const bool nothing = text.size() >= 2 && text.compare(text.size() - 2, 2, "  ") == 0;
    return DBSQLHelper().GetDroopySQL(nothing ? std::string(NothingText) : text, vOffset, vCount);
}

std::string TprmLookupEdit::LookupText(bool vSmart) {
    if (!vSmart || Parent() == nullptr) return GetNamePart();
    const std::string whole = Text();
    const bool selected = SelLength() > 0;
    const std::string s = selected ? SelText() : whole;
    if (!(Data() == 0 || (!s.empty() && s != whole))) return {};
    const size_t separator = s.find(NameCodeSeparator);
    if (separator == std::string::npos) return s;
    if (selected) return s.substr(0, separator) + " " + s.substr(separator + NameCodeSeparator.size());
    const size_t caret = ByteOffset(whole, SelStart());
    return caret <= separator ? rtl::Trim(s.substr(0, separator))
                              : rtl::Trim(s.substr(separator + NameCodeSeparator.size()));
}

bool TprmLookupEdit::ShowBrowser(Int64& vData, std::string& vText) {
    bool picked = false;
    DoStartBrowser(vData, vText);
    struct TEnd {
        TprmLookupEdit& Edit;
        Int64& Data;
        std::string& Text;
        ~TEnd() { Edit.DoEndBrowser(Data, Text); }
    } end{*this, vData, vText};
    DoShowBrowser(vData, vText, picked);
    return picked;
}

void TprmLookupEdit::DoLookup(Int64 vData, std::string& vText) {
    TprmDBPopupEdit::DoLookup(vData, vText);
    if (vData == 0) {
        vText.clear();
        return;
    }
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TSQLGather gather{TSQLName(FTableName)};
    gather.RegisterField(TSQLName(KeyField), true);
    if (!CodeField.empty()) gather.RegisterField(TSQLName(CodeField));
    gather.RegisterField(TSQLName(NameField));
    DoGatherSQL(gather);
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL(true, false).str());
        command->Param(TSQLName(KeyField).ParamName())->SetAsInt64(vData);
        if (command->Execute(true))
            vText = prmDBSQLHelper::RecordText(*command, CodeField, NameField);
        else
            vText = std::string(MissingText);
    });
}

void TprmLookupEdit::DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume,
                                    bool& More) {
    TprmDBPopupEdit::DoCompleteText(Full, Text, Data, Len, Resume, More);
    TprmCompleteOptions options;
    if (Full) options.Include(coFull);
    if (UseOnlyCode()) options.Include(coUseCodeOnly);
    if (FindNameFirst()) options.Include(coNameFirst);
    FCompletedData = 0;
    Resume = DBSQLHelper().CompleteText(Text, FCompletedData, Len, options, More);
    Data = Integer(FCompletedData); // the 64-bit key stays in FCompletedData
}

void TprmLookupEdit::DoAfterComplete(bool Full, const std::string& Text, Integer Data, bool Resume, bool& More) {
    TprmCompleteEdit::DoAfterComplete(Full, Text, Data, Resume, More);
    if (!Resume) {
        SetInternalData(0);
        return;
    }
    // A browse after an ambiguous completion leaves its pick in the edit.
    const Int64 key = More ? this->Data() : FCompletedData;
    const Int64 before = this->Data();
    SetInternalData(key);
    if (this->Data() != before) DataChanged();
    Invalidate();
}

void TprmLookupEdit::DoBrowse(bool Smart, bool& Handled) {
    std::string text = LookupText(Smart);
    Int64 data = 0;
    if (ShowBrowser(data, text)) {
        SetInfo(UseOnlyCode() ? rtl::Trim(prmDBCtrls::ExtractCodePart(text)) : text, data);
        if (TprmDBForm* form = ParentDBForm()) form->Edit();
        DataChanged();
        Handled = true;
        return;
    }
    if (text.empty()) text = LookupText(false);
    if (!text.empty()) DoAddNew(Handled, text);
}

void TprmLookupEdit::DoAddNew(bool& vDone, const std::string& vText) {
    const std::string guid = DoGetAddNewGuid();
    if (guid.empty()) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("EditText")->SetAsString(vText.empty() ? Text() : vText);
    // Controls are not objects of the parameter bags: the seed gets the edit by name.
    params->GetParam("EditControl")->SetAsString(Name());
    if (prmEngines::SeedList()->Execute(guid, params)) vDone = true;
}

void TprmLookupEdit::KeyDown(Word& Key, TShiftState Shift) {
    TprmDBPopupEdit::KeyDown(Key, Shift);
    if (Inplacer() != nullptr || Key != prmGrids::VkF12) return;
    bool done = false;
    if (Shift == TShiftState{ssCtrl}) {
        DoAddNew(done, {});
        Key = 0;
    } else if (Shift.Empty()) {
        DoRunAssociate();
        Key = 0;
    }
}

bool TprmLookupEdit::CanSendEvent() {
    return Focused() && !Text().empty() && Data() != 0;
}

void TprmLookupEdit::InternalDataChanged() {
    TprmDBPopupEdit::InternalDataChanged();
    if (CanSendEvent()) SendEvent();
}

void TprmLookupEdit::DoEnter() {
    TprmDBPopupEdit::DoEnter();
    if (CanSendEvent()) SendEvent();
}

void TprmLookupEdit::CheckData() {
    if (Data() != 0) return;
    prmClasses::MsgBox()->MsgError(std::string(NoDataText) + Text());
    if (Enabled() && Visible()) SetFocus();
    throw EAbort("");
}
