#include "framework/database/prmDataSetBase.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

// --- fields ----------------------------------------------------------------------------------------

TField::TField(TDataSet* vDataSet, std::string vFieldName, TFieldType vDataType, TFieldKind vKind)
    : FDataSet(vDataSet), FFieldName(std::move(vFieldName)), FDataType(vDataType), FFieldKind(vKind) {}

TField::~TField() {
    // Handed over first: a notified owner may remove its own entry.
    const auto notifications = std::move(FFreeNotifications);
    for (const auto& [owner, proc] : notifications)
        if (proc) proc();
}

Variant TField::Value() const {
    Variant value = Variant::Null();
    if (FDataSet == nullptr || !FDataSet->GetFieldData(const_cast<TField*>(this), value)) return Variant::Null();
    return value.IsEmpty() ? Variant::Null() : value;
}

void TField::SetValue(const Variant& Value) {
    if (FDataSet == nullptr) throw EDatabaseError("Field '" + FFieldName + "' has no dataset");
    FDataSet->SetFieldData(this, Value);
}

std::string TField::AsString() const {
    return Value().AsString();
}

Integer TField::AsInteger() const {
    const Variant value = Value();
    return value.IsNull() ? 0 : value.AsInteger();
}

double TField::AsFloat() const {
    const Variant value = Value();
    return value.IsNull() ? 0 : value.AsDouble();
}

Currency TField::AsCurrency() const {
    const Variant value = Value();
    return value.IsNull() ? Currency() : value.AsCurrency();
}

TDateTime TField::AsDateTime() const {
    const Variant value = Value();
    return value.IsNull() ? TDateTime() : value.AsDateTime();
}

bool TField::AsBoolean() const {
    const Variant value = Value();
    return !value.IsNull() && value.AsBoolean();
}

void TField::Validate(const Variant& Value) {
    if (OnValidate) OnValidate(this, Value);
}

void TField::FreeNotification(const void* Owner, std::function<void()> Proc) {
    RemoveFreeNotification(Owner);
    FFreeNotifications.emplace_back(Owner, std::move(Proc));
}

void TField::RemoveFreeNotification(const void* Owner) {
    std::erase_if(FFreeNotifications, [Owner](const auto& Entry) { return Entry.first == Owner; });
}

// --- dataset: state -----------------------------------------------------------------------------

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // Closing is the descendant's work, done in its own destructor.
    FFields.clear();
}

void TDataSet::DatabaseError(const std::string& Message) {
    throw EDatabaseError(Message);
}

void TDataSet::Notify(const TDataSetNotifyEvent& Event) {
    if (Event) Event(this);
}

void TDataSet::SetActive(bool Value) {
    if (Value == Active()) return;
    if (Value) {
        Notify(BeforeOpen);
        OpenCursor();
        Notify(AfterOpen);
    } else {
        Notify(BeforeClose);
        CloseCursor();
        Notify(AfterClose);
    }
}

void TDataSet::OpenCursor() {
    FState = dsOpening;
    try {
        InternalOpen();
        FActiveBuffer = AllocRecordBuffer();
    } catch (...) {
        FState = dsInactive;
        if (IsCursorOpen()) InternalClose();
        throw;
    }
    FState = dsBrowse;
    InternalFirst();
    FRecordValid = ReadRecord(gmNext);
    FBOF = true;
    FEOF = !FRecordValid;
}

void TDataSet::CloseCursor() {
    if (FActiveBuffer != nullptr) FreeRecordBuffer(FActiveBuffer);
    FActiveBuffer = nullptr;
    FState = dsInactive;
    FRecordValid = false;
    FBOF = FEOF = true;
    InternalClose();
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) Post();
}

void TDataSet::DataEvent(TDataEvent Event, TField* Field) {
    if (OnDataEvent) OnDataEvent(Event, Field);
}

// --- dataset: navigation ------------------------------------------------------------------------

bool TDataSet::ReadRecord(TGetMode Mode) {
    return GetRecord(FActiveBuffer, Mode, false) == grOK;
}

void TDataSet::First() {
    CheckBrowseMode();
    Notify(BeforeScroll);
    InternalFirst();
    FRecordValid = ReadRecord(gmNext);
    FBOF = true;
    FEOF = !FRecordValid;
    Notify(AfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    Notify(BeforeScroll);
    InternalLast();
    FRecordValid = ReadRecord(gmPrior);
    FEOF = true;
    FBOF = !FRecordValid;
    Notify(AfterScroll);
}

void TDataSet::Next() {
    CheckBrowseMode();
    if (FEOF) return;
    Notify(BeforeScroll);
    if (FRecordValid) InternalSetToRecord(FActiveBuffer);
    // At the end the cursor stays on the last record.
    if (GetRecord(FActiveBuffer, gmNext, false) == grOK) {
        FRecordValid = true;
        FBOF = false;
    } else {
        FEOF = true;
    }
    Notify(AfterScroll);
}

void TDataSet::Prior() {
    CheckBrowseMode();
    if (FBOF) return;
    Notify(BeforeScroll);
    if (FRecordValid) InternalSetToRecord(FActiveBuffer);
    if (GetRecord(FActiveBuffer, gmPrior, false) == grOK) {
        FRecordValid = true;
        FEOF = false;
    } else {
        FBOF = true;
    }
    Notify(AfterScroll);
}

TBookmark TDataSet::GetBookmark() const {
    if (!FRecordValid || FActiveBuffer == nullptr) return nullptr;
    return const_cast<TDataSet*>(this)->GetBookmarkData(FActiveBuffer);
}

void TDataSet::GotoBookmark(TBookmark Bookmark) {
    CheckBrowseMode();
    Notify(BeforeScroll);
    InternalGotoBookmark(Bookmark);
    Resync();
    Notify(AfterScroll);
}

// The record the cursor stands on into the active buffer; when it is gone,
// the one before it, else the one after it.
void TDataSet::Resync() {
    FRecordValid = GetRecord(FActiveBuffer, gmCurrent, false) == grOK;
    if (!FRecordValid) FRecordValid = GetRecord(FActiveBuffer, gmPrior, false) == grOK;
    if (!FRecordValid) FRecordValid = GetRecord(FActiveBuffer, gmNext, false) == grOK;
    FBOF = FEOF = !FRecordValid;
}

bool TDataSet::Locate(const std::string&, const Variant&, TLocateOptions) {
    return false;
}

// --- dataset: editing ---------------------------------------------------------------------------

void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) return;
    if (!FRecordValid) {
        Insert();
        return;
    }
    Notify(BeforeEdit);
    InternalEdit();
    FState = dsEdit;
    DataEvent(deRecordChange, nullptr);
    Notify(AfterEdit);
}

void TDataSet::Insert() {
    CheckBrowseMode();
    Notify(BeforeInsert);
    InternalInsert();
    InternalInitRecord(FActiveBuffer);
    SetBookmarkFlag(FActiveBuffer, bfInserted);
    FState = dsInsert;
    if (OnNewRecord) OnNewRecord(this);
    DataEvent(deRecordChange, nullptr);
    Notify(AfterInsert);
}

void TDataSet::Append() {
    CheckBrowseMode();
    Notify(BeforeInsert);
    InternalLast();
    InternalInsert();
    InternalInitRecord(FActiveBuffer);
    SetBookmarkFlag(FActiveBuffer, bfEOF);
    FState = dsInsert;
    FEOF = true;
    if (OnNewRecord) OnNewRecord(this);
    DataEvent(deRecordChange, nullptr);
    Notify(AfterInsert);
}

void TDataSet::Post() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) return;
    Notify(BeforePost);
    for (TDataAction action = daRetry; action == daRetry;) {
        try {
            InternalPost();
            action = daFail;
        } catch (Exception& E) {
            action = daFail;
            if (OnPostError) OnPostError(this, E, action);
            if (action == daFail) throw;
            if (action == daAbort) throw EAbort("");
        }
    }
    FState = dsBrowse;
    Resync();
    Notify(AfterPost);
}

void TDataSet::Cancel() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) return;
    Notify(BeforeCancel);
    InternalCancel();
    FState = dsBrowse;
    Resync();
    Notify(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (!FRecordValid) DatabaseError("Cannot perform this operation on an empty dataset");
    CheckBrowseMode();
    Notify(BeforeDelete);
    for (TDataAction action = daRetry; action == daRetry;) {
        try {
            InternalSetToRecord(FActiveBuffer);
            InternalDelete();
            action = daFail;
        } catch (Exception& E) {
            action = daFail;
            if (OnDeleteError) OnDeleteError(this, E, action);
            if (action == daFail) throw;
            if (action == daAbort) throw EAbort("");
        }
    }
    FState = dsBrowse;
    Resync();
    Notify(AfterDelete);
}

// --- dataset: fields ----------------------------------------------------------------------------

TField* TDataSet::FindField(const std::string& FieldName) const {
    for (const std::unique_ptr<TField>& field : FFields)
        if (rtl::SameText(field->FieldName(), FieldName)) return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const std::string& FieldName) const {
    TField* field = FindField(FieldName);
    if (field == nullptr) DatabaseError("Field '" + FieldName + "' not found");
    return field;
}

TField* TDataSet::AddField(std::unique_ptr<TField> Field) {
    FFields.push_back(std::move(Field));
    return FFields.back().get();
}

void TDataSet::DestroyFields() {
    FFields.clear();
}

void TDataSet::CreateFields() {
    FDefaultFields = FFields.empty();
    if (!FDefaultFields) return;
    for (const TFieldDef& def : FFieldDefs) {
        auto field = std::make_unique<TField>(this, def.Name, def.DataType);
        field->SetSize(def.Size);
        field->SetRequired(def.Required);
        AddField(std::move(field));
    }
}

void TDataSet::BindFields(bool Binding) {
    for (const std::unique_ptr<TField>& field : FFields) {
        field->SetFieldNo(0);
        if (!Binding || !field->IsDataField()) continue;
        for (size_t i = 0; i < FFieldDefs.size(); ++i)
            if (rtl::SameText(FFieldDefs[i].Name, field->FieldName())) field->SetFieldNo(static_cast<Integer>(i) + 1);
    }
}

Integer TDataSet::CalcFieldsSize() const {
    return static_cast<Integer>(std::count_if(FFields.begin(), FFields.end(), [](const auto& Field) {
        return Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup;
    }));
}

Integer TDataSet::CalcFieldOffset(const TField* Field) const {
    Integer offset = 0;
    for (const std::unique_ptr<TField>& field : FFields) {
        if (field->FieldKind() != fkCalculated && field->FieldKind() != fkLookup) continue;
        if (field.get() == Field) return offset;
        ++offset;
    }
    return -1;
}

bool TDataSet::GetFieldData(TField*, Variant&) {
    return false;
}

void TDataSet::SetFieldData(TField*, const Variant&) {
    DatabaseError("Dataset not in edit or insert mode");
}
