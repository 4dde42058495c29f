/*
 * Holds dataset records in memory, and maps named values to dataset fields or SQL command fields
 * while building SQL from those names. InternalOpen runs the select command and sets up the record
 * layout; after that the navigation, insert and delete methods share the block list FData and the
 * cursor FCurRec. On the other side a TFieldSupport owns its wrappers and also lists those that
 * have a name, and the SQL generators walk that list and choose by options. A wrapper enters and
 * leaves the list through its name, and its destructor takes it out as well.
 */
#include "framework/database/kvHelpersDataset.h"

#include "base/commons/kvFields.h"

#include <algorithm>

namespace {

const char* const CRLF = "\r\n";

// The name in double quotes, an inner quote doubled.
std::string Quoted(const std::string& Name) {
    // Doubling keeps an inner quote from ending the identifier: A"B becomes "A""B".
    std::string quoted = "\"";
    for (const char c : Name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& Items, const std::string& Separator) {
    std::string text;
    for (size_t i = 0; i < Items.size(); ++i)
        text += (i == 0 ? "" : Separator) + Items[i];
    return text;
}

// Compares option by option over the enumeration from frpKey to frpJoin, so a new option must lie
// between these two to be seen. An empty Wanted is held by every wrapper.
bool HoldsAll(TValueWrapperOption Have, TValueWrapperOption Wanted) {
    for (int i = frpKey; i <= frpJoin; ++i)
        if (Wanted.Contains(static_cast<TValueWrapperOptionItem>(i)) &&
            !Have.Contains(static_cast<TValueWrapperOptionItem>(i)))
            return false;
    return true;
}

[[noreturn]] void AbstractError() {
    throw EAbstractError("Abstract Error");
}

// Equal only when both are of the same kind and compare equal; a failed
// comparison is unequal.
bool SameKindAndEqual(const Variant& A, const Variant& B) {
    // The kinds are compared first, so an integer 1 and a text "1" are different here even if the
    // variant comparison would convert one to the other.
    if (A.Value().index() != B.Value().index()) return false;
    try {
        return A == B;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

// --- the dataset ---------------------------------------------------------------------------------

TprmDataset::TprmDataset() : FStartingCapacity(50) {}

// An exception leaving a destructor would end the program, so errors from closing are swallowed.
// Call Close beforehand where they matter.
TprmDataset::~TprmDataset() {
    try {
        Close();
    } catch (...) {
    }
}

void TprmDataset::SetTransaction(TkvcSQLTransaction* Value) {
    if (Value == FTransaction) return;
    FTransaction = Value;
    // Commands are made on demand, so either may still be null. Those that exist are moved to the
    // new transaction at once.
    for (TkvcSQLCommand* command : {FSelectCMD.get(), FRefreshCMD.get()})
        if (command != nullptr) command->SetLink(Value);
}

TkvcSQLConnection* TprmDataset::Connection() const {
    return FTransaction == nullptr ? nullptr : FTransaction->Connection();
}

// The command is made on first use and kept. When CreateCMD returns null this raises a database
// error, so callers need no null test.
TkvcSQLCommand* TprmDataset::GetSelectCMD() {
    if (!FSelectCMD) FSelectCMD = CreateCMD();
    if (!FSelectCMD) DatabaseError(ClassName() + " makes no commands");
    return FSelectCMD.get();
}

TkvcSQLCommand* TprmDataset::GetRefreshCMD() {
    if (!FRefreshCMD) FRefreshCMD = CreateCMD();
    if (!FRefreshCMD) DatabaseError(ClassName() + " makes no commands");
    return FRefreshCMD.get();
}

TField* TprmDataset::CreateField(const std::string& Name, TFieldType DataType, Integer Size, Integer DisplayWidth,
                                 bool Required) {
    auto field = std::make_unique<TField>(this, Name, DataType);
    // Field numbers start at 1 in order of creation; FieldOffset subtracts 1 again to index
    // FDictionary.
    field->SetFieldNo(FieldCount() + 1);
    if (Size != 0) field->SetSize(Size);
    field->SetDisplayWidth(DisplayWidth);
    field->SetRequired(Required);
    return AddField(std::move(field));
}

// The dataset owns the buffer and hands out a plain pointer, valid until FreeRecordBuffer. Its
// slots start as null variants.
TRecordBufferPtr TprmDataset::AllocRecordBuffer() {
    auto buffer = std::make_unique<TRecordBuffer>();
    buffer->Values.resize(static_cast<size_t>(FRecBufSize), Variant::Null());
    FBuffers.push_back(std::move(buffer));
    return FBuffers.back().get();
}

// Destroys the buffer when it is one of ours and sets the caller's pointer to null in either case.
void TprmDataset::FreeRecordBuffer(TRecordBufferPtr& Buffer) {
    std::erase_if(FBuffers, [Buffer](const auto& Owned) { return Owned.get() == Buffer; });
    Buffer = nullptr;
}

void TprmDataset::SetRecordSize(Integer Value) {
    // The distance between the two offsets is the room for calculated fields, which must survive
    // the change. With 2 calculated slots and a new size of 5, FRecInfoOfs and FRecBufSize both
    // become 7.
    const Integer calc = FRecInfoOfs - FRecordSize;
    FRecordSize = Value;
    FRecInfoOfs = FRecordSize + calc;
    FRecBufSize = FRecInfoOfs;
    for (const std::unique_ptr<TRecordBuffer>& buffer : FBuffers)
        buffer->Values.resize(static_cast<size_t>(FRecBufSize), Variant::Null());
}

void TprmDataset::InternalAddRecord(TRecordBufferPtr Buffer, bool Append) {
    if (Append) InternalLast();
    auto block = std::make_unique<TRecordBuffer>();
    // Only the first FRecordSize values are kept in the stored block; the calculated values behind
    // them stay in the buffer.
    block->Values.assign(Buffer->Values.begin(), Buffer->Values.begin() + FRecordSize);
    // Appending has just set the cursor to RecordCount(), so the block goes to the end. The clamp
    // also turns a cursor of -1 into position 0, and the cursor ends on the new record.
    const Integer at = std::clamp(FCurRec, 0, RecordCount());
    FData->insert(FData->begin() + at, std::move(block));
    FCurRec = at;
}

void TprmDataset::InternalDelete() {
    if (FCurRec < 0 || FCurRec >= RecordCount()) DatabaseError("No Records");
    FData->erase(FData->begin() + FCurRec);
    // After deleting the last of three records the cursor is 2 with two left, so it steps back to
    // 1. Deleting the only record leaves it at -1.
    if (FCurRec >= RecordCount()) --FCurRec;
}

// A bookmark is the address of a record block. Blocks are held by pointer, so inserting or
// deleting other records does not invalidate it; once its own block is gone, the search fails and
// raises an error.
void TprmDataset::InternalGotoBookmark(TBookmark Bookmark) {
    const auto found =
        std::find_if(FData->begin(), FData->end(), [Bookmark](const auto& Block) { return Block.get() == Bookmark; });
    if (found == FData->end()) DatabaseError("Bookmark not found");
    FCurRec = static_cast<Integer>(found - FData->begin());
}

void TprmDataset::InternalInitRecord(TRecordBufferPtr Buffer) {
    std::fill(Buffer->Values.begin(), Buffer->Values.begin() + std::min<Integer>(FRecordSize, FRecBufSize),
              Variant::Null());
}

void TprmDataset::InternalLast() {
    // One past the last record, so that a following gmPrior in GetRecord lands on the last one.
    FCurRec = RecordCount();
}

TGetResult TprmDataset::GetRecord(TRecordBufferPtr Buffer, TGetMode GetMode, bool DoCheck) {
    if (RecordCount() == 0) return grEOF;
    TGetResult result = grOK;
    switch (GetMode) {
    case gmCurrent:
        if (FCurRec < 0 || FCurRec >= RecordCount()) result = grError;
        break;
    // From -1, the place before the first record, this moves to record 0. At either end the cursor
    // stays where it is and only the result tells.
    case gmNext:
        if (FCurRec < RecordCount() - 1)
            ++FCurRec;
        else
            result = grEOF;
        break;
    case gmPrior:
        if (FCurRec > 0)
            --FCurRec;
        else
            result = grBOF;
        break;
    }
    if (result == grOK) {
        const TRecordBuffer& block = *(*FData)[static_cast<size_t>(FCurRec)];
        std::copy(block.Values.begin(), block.Values.begin() + FRecordSize, Buffer->Values.begin());
        Buffer->Info.BookmarkFlag = bfCurrent;
        // The block's own address is the bookmark that InternalGotoBookmark later searches for.
        Buffer->Info.Bookmark = &block;
    } else if (result == grError && DoCheck) {
        DatabaseError("No Records");
    }
    return result;
}

void TprmDataset::InternalClose() {
    FData.reset();
    // Fields generated at opening go with the data, while those the user set up stay for the next
    // opening.
    if (DefaultFields()) DestroyFields();
    FCurRec = -1;
}

void TprmDataset::InternalOpen() {
    FCurRec = -1;
    TkvcSQLCommand* select = GetSelectCMD();
    select->SetSQL(FSelectSQL);
    select->SetLink(FTransaction);
    select->Prepare();
    select->Execute(true);
    FData = std::make_unique<std::vector<std::unique_ptr<TRecordBuffer>>>();
    FData->reserve(static_cast<size_t>(FStartingCapacity));
    InternalInitFieldDefs();
    SetBookmarkSize(sizeof(TBookmark));
    CreateFields();
    BindFields(true);
    FDictionary.clear();
    // Maps field number minus 1 to a value slot, one to one: field 3 uses slot 2.
    for (Integer i = 0; i < static_cast<Integer>(FieldDefs().size()); ++i)
        FDictionary.push_back(i);
    // The record size starts at 0, so the buffer holds calculated fields only. Until SetRecordSize
    // raises it, FieldOffset answers -1 for each data field.
    FRecordSize = 0;
    FRecInfoOfs = CalcFieldsSize();
    FRecBufSize = FRecInfoOfs;
    if (!select->Done()) FCurRec = 0;
}

// With this answer, GetFieldData reports no value and SetFieldData stores nothing.
bool TprmDataset::GetActiveRecBuf(TRecordBufferPtr& Buffer) {
    Buffer = nullptr;
    return false;
}

Integer TprmDataset::FieldOffset(const TField* Field) const {
    if (Field->IsDataField()) {
        const Integer number = Field->FieldNo();
        if (number < 1 || number > static_cast<Integer>(FDictionary.size())) return -1;
        const Integer offset = FDictionary[static_cast<size_t>(number - 1)];
        return offset < FRecordSize ? offset : -1;
    }
    // Calculated fields lie behind the data values: with a record size of 4, calculated offset 1
    // is slot 5.
    const Integer calc = CalcFieldOffset(Field);
    return calc < 0 ? -1 : FRecordSize + calc;
}

// False means that no value is available, but for a null or empty slot Value has still been
// overwritten.
bool TprmDataset::GetFieldData(TField* Field, Variant& Value) {
    TRecordBufferPtr buffer = nullptr;
    if (!GetActiveRecBuf(buffer) || buffer == nullptr) return false;
    const Integer offset = FieldOffset(Field);
    if (offset < 0 || offset >= static_cast<Integer>(buffer->Values.size())) return false;
    Value = buffer->Values[static_cast<size_t>(offset)];
    return !Value.IsNull() && !Value.IsEmpty();
}

void TprmDataset::SetFieldData(TField* Field, const Variant& Value) {
    static const TDataSetState editing[] = {dsEdit,   dsSetKey,   dsInsert,      dsCalcFields,
                                            dsFilter, dsNewValue, dsInternalCalc};
    const bool isEditing = std::find(std::begin(editing), std::end(editing), State()) != std::end(editing);
    if (!isEditing) DatabaseError("Dataset not in edit or insert mode");
    // While calculated fields are being computed, data fields are read-only. Validation runs
    // before the buffer is written, so a value refused by an exception changes nothing.
    if (Field->IsDataField()) {
        if (State() == dsCalcFields) DatabaseError("Dataset not in edit or insert mode");
        Field->Validate(Value);
    }
    TRecordBufferPtr buffer = nullptr;
    if (GetActiveRecBuf(buffer) && buffer != nullptr) {
        const Integer offset = FieldOffset(Field);
        if (offset >= 0 && offset < static_cast<Integer>(buffer->Values.size()))
            buffer->Values[static_cast<size_t>(offset)] = Value;
    }
    // Calculated values raise no change event, so filling them in does not look like an edit by
    // the user.
    if (State() != dsCalcFields) DataEvent(deFieldChange, Field);
}

bool TprmDataset::Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckBrowseMode();
    CursorPosChanged();
    // KeyFields is looked up as one field name, and an unknown name fails before the cursor has
    // moved.
    TField* field = FieldByName(KeyFields);
    const bool textKey = rtl::VarIsStr(KeyValues);
    const std::string key = textKey ? KeyValues.AsString() : std::string();
    const auto matches = [&]() {
        const Variant value = field->Value();
        // Text rules apply only when both sides are text. Otherwise kind and value must match, so
        // a null field never matches a text key.
        if (!textKey || !rtl::VarIsStr(value)) return SameKindAndEqual(value, KeyValues);
        std::string text = value.AsString();
        // The field text is cut to the key's length, so the key "Smi" finds "Smith" but the key
        // "Smith" does not find "Smi".
        if (Options.Contains(loPartialKey)) text = text.substr(0, key.size());
        return Options.Contains(loCaseInsensitive) ? rtl::SameText(text, key) : text == key;
    };
    for (First(); !Eof(); Next())
        if (matches()) return true;
    // A failed search leaves the dataset on its first record, not on the one where the search
    // began.
    First();
    return false;
}

// --- value wrappers -------------------------------------------------------------------------------

TValueWrapper::TValueWrapper(TFieldSupport* Parent, std::string vFieldName, TValueWrapperOption Options)
    : FSupport(Parent), FValueName(std::move(vFieldName)), FOptions(Options), FKeyField(Options.Contains(frpKey)) {}

TValueWrapper::~TValueWrapper() {
    // Without this the list would keep a pointer to a destroyed wrapper.
    if (FSupport != nullptr) FSupport->FFields.Remove(this);
}

TValueWrapper* TValueWrapper::CreateDummy(TFieldSupport* Parent, const std::string& vFieldName,
                                          TValueWrapperOption Options) {
    // The wrapper is built without a name and named by Own, so that SetFieldName sees a change and
    // enters it in the list. Passing the name to the constructor would leave it unlisted.
    return Parent->Own(std::unique_ptr<TValueWrapper>(new TValueWrapper(Parent, {}, Options)), vFieldName);
}

void TValueWrapper::SetFieldName(const std::string& Value) {
    if (Value == FValueName) return;
    // The wrapper leaves the list before the name changes and returns afterwards. An empty name
    // keeps it owned by the support but out of lookups and generated SQL.
    if (FSupport != nullptr && !FValueName.empty()) FSupport->FFields.Remove(this);
    FValueName = Value;
    if (FSupport != nullptr && !FValueName.empty()) FSupport->FFields.Add(this);
}

bool TValueWrapper::GetAsBoolean() {
    // A plain TValueWrapper, as CreateDummy makes, has a name and options for building SQL but no
    // value behind it. This accessor and the ones below fail until a derived class replaces them.
    AbstractError();
}
Currency TValueWrapper::GetAsCurrency() {
    AbstractError();
}
TDateTime TValueWrapper::GetAsDateTime() {
    AbstractError();
}
double TValueWrapper::GetAsFloat() {
    AbstractError();
}
double TValueWrapper::GetAsDouble() {
    AbstractError();
}
Integer TValueWrapper::GetAsInteger() {
    AbstractError();
}
std::string TValueWrapper::GetAsString() {
    AbstractError();
}
Variant TValueWrapper::GetAsVariant() {
    AbstractError();
}
void TValueWrapper::SetAsBoolean(bool) {
    AbstractError();
}
void TValueWrapper::SetAsCurrency(Currency) {
    AbstractError();
}
void TValueWrapper::SetAsDateTime(TDateTime) {
    AbstractError();
}
void TValueWrapper::SetAsFloat(double) {
    AbstractError();
}
void TValueWrapper::SetAsDouble(double) {
    AbstractError();
}
void TValueWrapper::SetAsInteger(Integer) {
    AbstractError();
}
void TValueWrapper::SetAsString(const std::string&) {
    AbstractError();
}
void TValueWrapper::SetAsVariant(const Variant&) {
    AbstractError();
}
bool TValueWrapper::GetIsNull() {
    AbstractError();
}
void TValueWrapper::CheckField() {
    AbstractError();
}
bool TValueWrapper::IsExists() {
    AbstractError();
}
TObject* TValueWrapper::GetWrapper() {
    AbstractError();
}
void TValueWrapper::AssignValue(const Variant&) {
    AbstractError();
}

// --- field wrapper ------------------------------------------------------------------------------------

TFieldWrapper* TFieldWrapper::Create(TFieldSupport* Parent, const std::string& vFieldName,
                                     TValueWrapperOption Options) {
    return Parent->Own(std::unique_ptr<TFieldWrapper>(new TFieldWrapper(Parent, {}, Options)), vFieldName);
}

TFieldWrapper::~TFieldWrapper() {
    // The notification holds a pointer to this wrapper, so it must be withdrawn before the wrapper
    // goes.
    if (FField != nullptr) FField->RemoveFreeNotification(this);
}

void TFieldWrapper::SetField(TField* Value) {
    if (Value == FField) return;
    if (FField != nullptr) FField->RemoveFreeNotification(this);
    FField = Value;
    // The wrapper does not own the field. When the field is destroyed first, the callback clears
    // the pointer, and the next CheckedField looks for a field again.
    if (FField != nullptr) FField->FreeNotification(this, [this] { FField = nullptr; });
}

void TFieldWrapper::SetFieldName(const std::string& Value) {
    TValueWrapper::SetFieldName(Value);
    // Only an empty name lets go of the field; changing to another name keeps the bound one.
    if (Value.empty()) SetField(nullptr);
}

TField& TFieldWrapper::CheckedField() {
    // Gives CheckField one chance to bind a field and throws if there is still none, so the
    // setters can use the reference directly.
    if (FField == nullptr) CheckField();
    if (FField == nullptr) throw EElementException("Field :\"" + FieldName() + "\" has no field");
    return *FField;
}

void TFieldWrapper::SetAsDateTime(TDateTime Value) {
    // With NullIfEmpty the zero date is stored as null. The integer and text setters below treat 0
    // and empty text the same way.
    if (NullIfEmpty() && Value == TDateTime())
        CheckedField().Clear();
    else
        CheckedField().SetAsDateTime(Value);
}

void TFieldWrapper::SetAsInteger(Integer Value) {
    if (NullIfEmpty() && Value == 0)
        CheckedField().Clear();
    else
        CheckedField().SetAsInteger(Value);
}

void TFieldWrapper::SetAsString(const std::string& Value) {
    if (NullIfEmpty() && Value.empty())
        CheckedField().Clear();
    else
        CheckedField().SetAsString(Value);
}

// --- command wrapper ----------------------------------------------------------------------------------

TprmSQLCommandWrapper* TprmSQLCommandWrapper::Create(TFieldSupport* Parent, const std::string& vFieldName,
                                                     TValueWrapperOption Options) {
    return Parent->Own(std::unique_ptr<TprmSQLCommandWrapper>(new TprmSQLCommandWrapper(Parent, {}, Options)),
                       vFieldName);
}

void TprmSQLCommandWrapper::SetField(TkvCustomField* Value) {
    FField = Value;
    // Dropping the field also forgets that it was looked up, so the next use searches again.
    // Setting a field leaves the flag as it is.
    if (Value == nullptr) FFieldChecked = false;
}

void TprmSQLCommandWrapper::SetFieldName(const std::string& Value) {
    TValueWrapper::SetFieldName(Value);
    if (Value.empty()) SetField(nullptr);
}

TkvCustomField* TprmSQLCommandWrapper::UsedField() {
    if (!FFieldChecked) {
        // The flag is set before the lookup, so CheckField runs once even when it finds nothing.
        // Repeated reads of a missing field then cost no further search, and SetField(nullptr)
        // starts over.
        FFieldChecked = true;
        CheckField();
    }
    return FField;
}

// Writing needs a real field and throws without one, whereas the getters hand a null pointer on to
// the read helpers.
TkvCustomField& TprmSQLCommandWrapper::WritableField() {
    TkvCustomField* field = UsedField();
    if (field == nullptr) throw EElementException("Field :\"" + FieldName() + "\" has no field");
    return *field;
}

bool TprmSQLCommandWrapper::GetAsBoolean() {
    // Booleans travel as integers: SetAsBoolean writes 1 or 0, and any value other than 0 reads as
    // true.
    return kvFields::ReadAsInteger(UsedField()) != 0;
}
Currency TprmSQLCommandWrapper::GetAsCurrency() {
    return kvFields::ReadAsCurrency(UsedField());
}
TDateTime TprmSQLCommandWrapper::GetAsDateTime() {
    return kvFields::ReadAsDateTime(UsedField());
}
double TprmSQLCommandWrapper::GetAsFloat() {
    return kvFields::ReadAsDouble(UsedField());
}
double TprmSQLCommandWrapper::GetAsDouble() {
    return kvFields::ReadAsDouble(UsedField());
}
Integer TprmSQLCommandWrapper::GetAsInteger() {
    return kvFields::ReadAsInteger(UsedField());
}
std::string TprmSQLCommandWrapper::GetAsString() {
    return kvFields::ReadAsString(UsedField());
}
Variant TprmSQLCommandWrapper::GetAsVariant() {
    TkvCustomField* field = UsedField();
    // A missing field and a null field both read as a null variant.
    return field == nullptr || field->GetIsNull() ? Variant::Null() : field->GetValue();
}
bool TprmSQLCommandWrapper::GetIsNull() {
    return kvFields::ReadIsNull(UsedField());
}
void TprmSQLCommandWrapper::SetAsBoolean(bool Value) {
    kvFields::WriteAsInteger(&WritableField(), Value ? 1 : 0);
}
void TprmSQLCommandWrapper::SetAsCurrency(Currency Value) {
    kvFields::WriteAsCurrency(&WritableField(), Value);
}
void TprmSQLCommandWrapper::SetAsFloat(double Value) {
    kvFields::WriteAsDouble(&WritableField(), Value);
}
void TprmSQLCommandWrapper::SetAsDouble(double Value) {
    kvFields::WriteAsDouble(&WritableField(), Value);
}
void TprmSQLCommandWrapper::SetAsVariant(const Variant& Value) {
    WritableField().SetValue(Value);
}
void TprmSQLCommandWrapper::SetAsDateTime(TDateTime Value) {
    if (NullIfEmpty() && Value == TDateTime())
        WritableField().Clear();
    else
        kvFields::WriteAsDateTime(&WritableField(), Value);
}
void TprmSQLCommandWrapper::SetAsInteger(Integer Value) {
    if (NullIfEmpty() && Value == 0)
        WritableField().Clear();
    else
        kvFields::WriteAsInteger(&WritableField(), Value);
}
void TprmSQLCommandWrapper::SetAsString(const std::string& Value) {
    // Empty text clears the field without asking NullIfEmpty.
    if (Value.empty())
        WritableField().Clear();
    else
        kvFields::WriteAsString(&WritableField(), Value);
}

// --- field support ------------------------------------------------------------------------------------

TFieldSupport::~TFieldSupport() {
    // Wrappers take themselves out of FFields as they are destroyed, so they must go while that
    // list still exists and not be left to member destruction.
    Clear();
}

template <typename T> T* TFieldSupport::Own(std::unique_ptr<T> Wrapper, const std::string& Name) {
    T* raw = Wrapper.get();
    // Ownership is taken before naming, so the wrapper is already held if SetFieldName throws. The
    // raw pointer returned stays valid until Delete or Clear.
    FOwned.push_back(std::move(Wrapper));
    raw->SetFieldName(Name);
    return raw;
}

void TFieldSupport::Clear() {
    while (!FOwned.empty())
        FOwned.pop_back(); // each leaves the list as it goes
}

void TFieldSupport::Delete(TValueWrapper* Wrapper) {
    // Destroys the wrapper, whose destructor also unlists it. A pointer this support does not own
    // is ignored.
    std::erase_if(FOwned, [Wrapper](const auto& Owned) { return Owned.get() == Wrapper; });
}

// Ignores case and returns the first match, although the generated SQL quotes names with their
// exact spelling. Wrappers without a name are not in the list and cannot be found.
TValueWrapper* TFieldSupport::FindField(const std::string& Name) const {
    for (TValueWrapper* wrapper : FFields)
        if (rtl::SameText(wrapper->FieldName(), Name)) return wrapper;
    return nullptr;
}

TValueWrapper* TFieldSupport::FieldByName(const std::string& Name) const {
    TValueWrapper* wrapper = FindField(Name);
    if (wrapper == nullptr) throw EElementException("Field :\"" + Name + "\" not found");
    return wrapper;
}

// Takes the wrappers holding all the given options, so an empty set lists each named wrapper.
// Names A and B give "A","B" with a line break after the comma.
std::string TFieldSupport::NameList(TValueWrapperOption Options) const {
    std::vector<std::string> names;
    for (TValueWrapper* wrapper : FFields)
        if (HoldsAll(wrapper->Options(), Options)) names.push_back(Quoted(wrapper->FieldName()));
    return Joined(names, std::string(",") + CRLF);
}

// "where" and the key fields, each compared with its parameter.
std::string TFieldSupport::KeyCondition() const {
    std::vector<std::string> keys;
    // For keys ID and LANG the result is where "ID"=:"ID" and "LANG"=:"LANG", so the caller fills
    // parameters that carry the field names.
    for (TValueWrapper* wrapper : FFields)
        if (wrapper->KeyField()) keys.push_back(Quoted(wrapper->FieldName()) + "=:" + Quoted(wrapper->FieldName()));
    if (keys.empty())
        throw EElementException("Table " + Quoted(FTableName) +
                                " has no key field: the statement would reach every row");
    return "where " + Joined(keys, std::string(CRLF) + "and ");
}

std::string TFieldSupport::GenerateSelectSql(TValueWrapperOption Options) const {
    return "SELECT " + NameList(Options) + CRLF + "FROM " + Quoted(FTableName);
}

std::string TFieldSupport::GenerateRefreshSql(TValueWrapperOption Options) const {
    // Built first, so a table without a key field throws before any SQL is put together.
    const std::string condition = KeyCondition();
    return "SELECT " + NameList(Options) + "FROM " + Quoted(FTableName) + CRLF + condition;
}

std::string TFieldSupport::GenerateInsertSql(bool WithKey) const {
    std::vector<std::string> names, params;
    for (TValueWrapper* wrapper : FFields) {
        // Names and parameters are collected in the same pass, which keeps the two lists in step.
        // Key fields are left out unless WithKey is set, even when they carry frpInsert.
        if (!wrapper->Options().Contains(frpInsert) || (wrapper->KeyField() && !WithKey)) continue;
        names.push_back(Quoted(wrapper->FieldName()));
        params.push_back(":" + Quoted(wrapper->FieldName()));
    }
    return "insert into " + Quoted(FTableName) + " (" + CRLF + Joined(names, std::string(",") + CRLF) + CRLF +
           ") VALUES (" + Joined(params, std::string(", ") + CRLF) + ")";
}

std::string TFieldSupport::GenerateUpdateSql(bool WithKey) const {
    const std::string condition = KeyCondition();
    std::vector<std::string> sets;
    for (TValueWrapper* wrapper : FFields) {
        // A key field enters the set list only when it has frpUpdate and WithKey is set; the
        // condition names it in either case.
        if (!wrapper->Options().Contains(frpUpdate) || (wrapper->KeyField() && !WithKey)) continue;
        sets.push_back(Quoted(wrapper->FieldName()) + "=:" + Quoted(wrapper->FieldName()));
    }
    return "update " + Quoted(FTableName) + " set" + CRLF + Joined(sets, std::string(",") + CRLF) + CRLF + condition;
}

// --- command values ---------------------------------------------------------------------------------

namespace kvHelpers {

namespace {
TkvcField* CurrentField(TkvcSQLCommand& Command, const std::string& Name) {
    // A command may have no result fields at all, which counts here as a field that is not there.
    return Command.Fields() == nullptr ? nullptr : Command.Fields()->Field(Name);
}
} // namespace

void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, std::string& Value) {
    TkvcField* field = CurrentField(Command, Name);
    // Value is overwritten in either case: a field that is not found gives empty text, not the
    // caller's earlier value. The other overloads give 0, a zero amount and false.
    Value = field == nullptr ? std::string() : kvFields::ReadAsString(field);
}

void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, Integer& Value) {
    TkvcField* field = CurrentField(Command, Name);
    Value = field == nullptr ? 0 : kvFields::ReadAsInteger(field);
}

void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, Currency& Value) {
    TkvcField* field = CurrentField(Command, Name);
    Value = field == nullptr ? Currency() : kvFields::ReadAsCurrency(field);
}

void SafeAssignCMDValue(TkvcSQLCommand& Command, const std::string& Name, bool& Value) {
    TkvcField* field = CurrentField(Command, Name);
    Value = field != nullptr && kvFields::ReadAsBoolean(field);
}

} // namespace kvHelpers
