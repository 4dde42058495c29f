/*
 * Converts field values between a Variant and the typed forms callers want, and keeps named fields
 * in a list. A safe reader first settles nil and null, then calls the field's virtual getter; a
 * safe writer rejects nil, then calls the virtual setter. The base getters and setters all end in
 * GetValue and SetValue, so a descendant can supply just those two, plus SetIsNull if it is to be
 * clearable. Some members call back into the safe accessors to gain their null handling, so
 * control passes both ways between the class and the free functions.
 */
#include "base/commons/kvFields.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstdint>

namespace {

[[noreturn]] void RaiseNotImplemented() {
    throw Exception("Not implemented yet");
}

} // namespace

// --- TkvCustomField ------------------------------------------------------------

void TkvCustomField::Assign(const TObject* Source) {
    // A null Source also fails this cast and goes to the inherited Assign. The value travels as a
    // Variant through virtual calls, so the two fields may be of different classes; a TkvField's
    // name is not copied.
    if (const auto* field = dynamic_cast<const TkvCustomField*>(Source)) {
        SetValue(field->GetValue());
        return;
    }
    TkvInterfacedPersistent::Assign(Source);
}

std::string TkvCustomField::GetAsText() const {
    // Going through ReadAsString keeps the null test even where a descendant's GetAsString has
    // none, as in TkvField.
    return kvFields::ReadAsString(this);
}
void TkvCustomField::SetAsText(const std::string& Value) {
    kvFields::WriteAsString(this, Value);
}

std::string TkvCustomField::GetAsString() const {
    const Variant value = GetValue();
    return value.IsNull() ? std::string() : value.AsString();
}
void TkvCustomField::SetAsString(const std::string& Value) {
    SetValue(Variant(Value));
}

Integer TkvCustomField::GetAsInteger() const {
    // No null test here: what a null value converts to is left to the Variant. ReadAsInteger is
    // the form that gives 0 for null.
    return GetValue().AsInteger();
}
// g++ 12 takes the integer constructors of Variant for reads of uninitialised
// string storage once inlined here (a known false positive of std::variant).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void TkvCustomField::SetAsInteger(Integer Value) {
    SetValue(Variant(Value));
}

Int64 TkvCustomField::GetAsInt64() const {
    return GetValue().AsInt64();
}
void TkvCustomField::SetAsInt64(Int64 Value) {
    SetValue(Variant(Value));
}
#pragma GCC diagnostic pop

double TkvCustomField::GetAsDouble() const {
    return GetValue().AsDouble();
}
void TkvCustomField::SetAsDouble(double Value) {
    SetValue(Variant(Value));
}

bool TkvCustomField::GetAsBoolean() const {
    // Any non-zero integer counts as true, so 2 reads as true; a null field reads as false because
    // ReadAsInteger turns it into 0.
    return kvFields::ReadAsInteger(this) != 0;
}
void TkvCustomField::SetAsBoolean(bool Value) {
    kvFields::WriteAsInteger(this, Value ? 1 : 0);
}

Currency TkvCustomField::GetAsCurrency() const {
    return GetValue().AsCurrency();
}
void TkvCustomField::SetAsCurrency(Currency Value) {
    SetValue(Variant(Value));
}

TDateTime TkvCustomField::GetAsDate() const {
    // For a stored 45000.75 this gives 45000, and GetAsTime gives 0.75, which is 18:00.
    return rtl::DateOf(kvFields::ReadAsDateTime(this));
}
void TkvCustomField::SetAsDate(TDateTime Value) {
    // Unlike SetAsDateTime, a zero result is stored as a value and does not make the field null.
    // The same holds for midnight in SetAsTime.
    SetValue(Variant(rtl::DateOf(Value)));
}

TDateTime TkvCustomField::GetAsDateTime() const {
    return TDateTime(GetValue().AsDouble());
}
void TkvCustomField::SetAsDateTime(TDateTime Value) {
    // Only exactly 0.0 means no date-time. A value of 0.25, six o'clock on day zero, is stored.
    if (Value.Value == 0.0)
        Clear();
    else
        SetValue(Variant(Value));
}

TDateTime TkvCustomField::GetAsTime() const {
    return rtl::TimeOf(kvFields::ReadAsDateTime(this));
}
void TkvCustomField::SetAsTime(TDateTime Value) {
    SetValue(Variant(rtl::TimeOf(Value)));
}

TBytes TkvCustomField::GetAsBytes() const {
    return GetValue().AsBytes();
}
void TkvCustomField::SetAsBytes(const TBytes& Value) {
    // The cleared field still reads back as an empty array through ReadAsBytes, since null gives
    // that default.
    if (Value.empty())
        Clear();
    else
        SetValue(Variant(Value));
}

bool TkvCustomField::GetIsNull() const {
    const Variant value = GetValue();
    // Unassigned counts as null here, whereas TkvField overrides this to accept only the null
    // value.
    return value.IsEmpty() || value.IsNull();
}
// This class has no storage to mark, so Clear() has no effect on a descendant until it overrides
// this.
void TkvCustomField::SetIsNull(bool /*Value*/) {}

TkvcFieldMemory TkvCustomField::GetMemory() const {
    return {};
}

void TkvCustomField::LoadFromStream(TStream& /*Stream*/) {
    RaiseNotImplemented();
}
void TkvCustomField::SaveToStream(TStream& /*Stream*/) {
    RaiseNotImplemented();
}

void TkvCustomField::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    // LoadFromStream is virtual, so a descendant that overrides it gets file loading too. The
    // stream is a local object and is released even when the call raises.
    LoadFromStream(stream);
}

void TkvCustomField::SaveToFile(const std::string& FileName) {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(stream);
}

void TkvCustomField::Clear() {
    kvFields::WriteIsNull(this, true);
}
void TkvCustomField::Empty() {
    // Differs from Clear(): after Empty() a TkvField holds the unassigned value and GetIsNull() is
    // false, after Clear() it is true.
    SetValue(Variant());
}

// --- TkvField ------------------------------------------------------------------

void TkvField::SetIsNull(bool /*Value*/) {
    FValue = Variant::Null();
}

std::string TkvField::GetNameValue(std::string_view Seperator) const {
    std::string result = FName;
    result += Seperator;
    // A null value adds nothing, so a field named Age gives "Age=" with the separator "=".
    result += kvFields::ReadAsString(this);
    return result;
}

std::string TkvField::GetFullString() const {
    return GetNameValue("=");
}

// --- TkvFields -----------------------------------------------------------------

std::unique_ptr<TkvField> TkvFields::CreateField() const {
    return rtl::New<TkvField>();
}

// This is the one place where names are compared. The other look-ups here go through it, so an
// override changes removal, Put and SetValue as well. Empty slots in the list are skipped.
TkvField* TkvFields::FindField(std::string_view vName) const {
    for (TkvField* field : *this)
        if (field != nullptr && rtl::SameText(field->Name(), vName)) return field;
    return nullptr;
}

TkvField* TkvFields::FindByName(std::string_view vName) const {
    TkvField* field = FindField(vName);
    if (field == nullptr) throw Exception("Field \"" + std::string(vName) + "\" not found");
    return field;
}

Int64 TkvFields::IndexOfName(std::string_view vName) const {
    const TkvField* field = FindField(vName);
    return field == nullptr ? -1 : IndexOf(field);
}

bool TkvFields::RemoveByName(std::string_view vName) {
    const Int64 index = IndexOfName(vName);
    if (index < 0) return false;
    // Only the first match goes. If the name was duplicated, the next field of that name is what
    // FindField returns from now on.
    Delete(index);
    return true;
}

TkvField* TkvFields::Add(const std::string& AName, const std::string& AValue) {
    std::unique_ptr<TkvField> field = CreateField();
    // The value is written straight to FValue, so a descendant's SetValue does not run. No look-up
    // is made either, so adding an existing name creates a duplicate.
    field->FValue = AValue;
    field->FName = AName;
    // Taken before the move, which leaves the unique_ptr empty.
    TkvField* added = field.get();
    TkvCustomFields<TkvField>::Add(std::move(field));
    return added;
}

TkvField* TkvFields::Put(const std::string& AName, const std::string& AValue) {
    TkvField* field = FindField(AName);
    if (field == nullptr) {
        std::unique_ptr<TkvField> created = CreateField();
        field = created.get();
        TkvCustomFields<TkvField>::Add(std::move(created));
        field->FName = AName;
    }
    // An existing field keeps the spelling of its name: Put("age", "5") on a field named "Age"
    // changes only the value. Like Add, this bypasses the virtual SetValue.
    field->FValue = AValue;
    return field;
}

TkvField* TkvFields::SetValue(const std::string& Name, const Variant& Value) {
    TkvField* field = FindField(Name);
    if (field == nullptr) {
        std::unique_ptr<TkvField> created = CreateField();
        created->FName = Name;
        field = created.get();
        TkvCustomFields<TkvField>::Add(std::move(created));
    }
    // The virtual call lets a descendant's field convert or check the value, which Put and Add do
    // not offer.
    field->SetValue(Value);
    return field;
}

Variant TkvFields::Values(std::string_view Name) const {
    const TkvField* field = FindField(Name);
    // A missing field and a field holding the unassigned value give the same answer; IsExists
    // tells them apart.
    return field == nullptr ? Variant() : field->GetValue();
}

TkvField* TkvFields::AddItem(std::string_view S, std::string_view Seperator, bool TrimIt) {
    // Positions count UTF-16 units, so a one-character separator outside ASCII
    // is skipped whole.
    const int position = rtl::Pos(Seperator, S);
    std::string name;
    std::string value;
    // Pos counts from 1, so 0 means the separator was not found.
    if (position == 0) {
        value = std::string(S);
    } else {
        // With "=" the line " Age = 42 " has its separator at 6: the first five units trim to
        // "Age", and the value starts at unit 7 as " 42 ", or "42" with TrimIt. Later separators
        // stay in the value, so "a=b=c" gives "a" and "b=c".
        name = rtl::Trim(rtl::Copy(S, 1, position - 1));
        value = rtl::Copy(S, position + 1, INT32_MAX);
    }
    if (TrimIt) value = rtl::Trim(value);
    return Add(name, value);
}

std::string TkvFields::ToString() const {
    std::string result;
    for (const TkvField* field : *this) {
        result += field->Name();
        result += '=';
        result += kvFields::ReadAsString(field);
        // The carriage return ends each entry and does not just separate them: two fields give
        // "A=1\rB=2\r", and an empty list gives an empty string.
        result += '\r';
    }
    return result;
}

void TkvFields::LoadFromStream(TStream& /*Stream*/) {
    RaiseNotImplemented();
}
void TkvFields::SaveToStream(TStream& /*Stream*/) {
    RaiseNotImplemented();
}

void TkvFields::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TkvFields::SaveToFile(const std::string& FileName) {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(stream);
}

// --- the safe accessors ----------------------------------------------------------

namespace kvFields {

namespace {

bool IsNilOrNull(const TkvCustomField* Field) {
    // The nil test must come first, as GetIsNull is a virtual call through the pointer. An
    // unassigned TkvField is not null and passes on to its getter.
    return Field == nullptr || Field->GetIsNull();
}

} // namespace

std::string ReadAsString(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? std::string() : Field->GetAsString();
}
std::string ReadAsText(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? std::string() : Field->GetAsText();
}
std::string ReadAsTrimString(const TkvCustomField* Field) {
    return rtl::Trim(ReadAsString(Field));
}
std::string ReadAsHex(const TkvCustomField* Field) {
    // Two bytes are written per UTF-16 unit, low byte first, so "A" gives "4100".
    return kvUtils::StringToHex(ReadAsString(Field));
}
Integer ReadAsInteger(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? 0 : Field->GetAsInteger();
}
Int64 ReadAsInt64(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? 0 : Field->GetAsInt64();
}
Int64 ReadAsForeign(const TkvCustomField* Field) {
    // Pairs with WriteAsForeign: the null stored for 0 comes back as 0.
    return ReadAsInt64(Field);
}
double ReadAsDouble(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? 0 : Field->GetAsDouble();
}
bool ReadAsBoolean(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? false : Field->GetAsBoolean();
}
Currency ReadAsCurrency(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? Currency() : Field->GetAsCurrency();
}
TDateTime ReadAsDate(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? TDateTime() : Field->GetAsDate();
}
TDateTime ReadAsTime(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? TDateTime() : Field->GetAsTime();
}
TDateTime ReadAsDateTime(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? TDateTime() : Field->GetAsDateTime();
}
TBytes ReadAsBytes(const TkvCustomField* Field) {
    return IsNilOrNull(Field) ? TBytes() : Field->GetAsBytes();
}

TGUID ReadAsGuid(const TkvCustomField* Field) {
    const TBytes bytes = ReadAsBytes(Field);
    // Null and empty are settled before the conversion, which accepts only the 16-byte form.
    return bytes.empty() ? GUID_NULL : rtl::BytesToGUID(bytes);
}

std::string ReadAsAsUID(const TkvCustomField* Field) {
    return ReadAsString(Field);
}

std::string ReadAsAnsiString(const TkvCustomField* Field) {
    // Only nil is caught here, as in the next two readers; a null field reaches its own
    // GetAsString.
    return Field == nullptr ? std::string() : rtl::Utf8ToAnsi(Field->GetAsString());
}
std::u16string ReadAsWideString(const TkvCustomField* Field) {
    return Field == nullptr ? std::u16string() : rtl::Utf8ToUtf16(Field->GetAsString());
}
std::string ReadAsUtf8String(const TkvCustomField* Field) {
    return Field == nullptr ? std::string() : Field->GetAsString();
}

bool ReadIsNull(const TkvCustomField* Field) {
    // A nil field counts as null, so use ReadIsExists to learn whether the look-up found one.
    return IsNilOrNull(Field);
}
bool ReadIsExists(const TkvCustomField* Field) {
    return Field != nullptr;
}
bool ReadIsEmpty(const TkvCustomField* Field) {
    // True for a nil field, a null field and a field holding "" alike.
    return ReadAsString(Field).empty();
}

void CheckIsNil(const TkvCustomField* Field) {
    if (Field == nullptr) throw Exception("Field is nil");
}

namespace {

// The field a writer sets; Exception "Field is nil" for none.
TkvCustomField& Target(TkvCustomField* Field) {
    CheckIsNil(Field);
    return *Field;
}

} // namespace

void WriteAsString(TkvCustomField* Field, const std::string& Value) {
    Target(Field).SetAsString(Value);
}

void WriteAsNullString(TkvCustomField* Field, const std::string& Value) {
    // Checked up front because both branches use the pointer.
    CheckIsNil(Field);
    if (Value.empty())
        Field->Clear();
    else
        Field->SetAsString(Value);
}

void WriteAsText(TkvCustomField* Field, const std::string& Value) {
    Target(Field).SetAsText(Value);
}

void WriteAsTrimString(TkvCustomField* Field, std::string_view Value) {
    // A value of blanks is stored as an empty string, not as null; WriteAsNullString is the one
    // that clears.
    WriteAsString(Field, rtl::Trim(Value));
}

void WriteAsHex(TkvCustomField* Field, std::string_view Value) {
    Target(Field).SetAsString(kvUtils::HexToString(Value));
}

void WriteAsInteger(TkvCustomField* Field, Integer Value) {
    Target(Field).SetAsInteger(Value);
}

void WriteAsInt64(TkvCustomField* Field, Int64 Value) {
    Target(Field).SetAsInt64(Value);
}

void WriteAsForeign(TkvCustomField* Field, Int64 Value) {
    CheckIsNil(Field);
    // A zero becomes null here, while WriteAsInt64 stores it as a real 0.
    if (Value == 0)
        Field->Clear();
    else
        Field->SetAsInt64(Value);
}

void WriteAsDouble(TkvCustomField* Field, double Value) {
    Target(Field).SetAsDouble(Value);
}

void WriteAsBoolean(TkvCustomField* Field, bool Value) {
    Target(Field).SetAsBoolean(Value);
}

void WriteAsCurrency(TkvCustomField* Field, Currency Value) {
    Target(Field).SetAsCurrency(Value);
}

void WriteAsDate(TkvCustomField* Field, TDateTime Value) {
    Target(Field).SetAsDate(Value);
}

void WriteAsTime(TkvCustomField* Field, TDateTime Value) {
    Target(Field).SetAsTime(Value);
}

void WriteAsDateTime(TkvCustomField* Field, TDateTime Value) {
    Target(Field).SetAsDateTime(Value);
}

void WriteAsBytes(TkvCustomField* Field, const TBytes& Value) {
    Target(Field).SetAsBytes(Value);
}

void WriteAsGuid(TkvCustomField* Field, const TGUID& Value) {
    // GUID_NULL is sixteen zero bytes, not an empty array, so writing it leaves the field
    // non-null.
    WriteAsBytes(Field, rtl::GUIDToBytes(Value));
}

void WriteAsUID(TkvCustomField* Field, const std::string& Value) {
    // Only the exact text "0" is mapped to empty and then cleared; "00" or " 0" is stored as it
    // stands.
    WriteAsNullString(Field, Value == "0" ? std::string() : Value);
}

void WriteAsAnsiString(TkvCustomField* Field, std::string_view Value) {
    // Fields hold UTF-8 text, so the other encodings are converted on the way in and
    // WriteAsUtf8String stores its value unchanged.
    Target(Field).SetAsString(rtl::AnsiToUtf8(Value));
}

void WriteAsWideString(TkvCustomField* Field, std::u16string_view Value) {
    Target(Field).SetAsString(rtl::Utf16ToUtf8(Value));
}

void WriteAsUtf8String(TkvCustomField* Field, const std::string& Value) {
    WriteAsString(Field, Value);
}

void WriteIsNull(TkvCustomField* Field, bool Value) {
    // Clear() arrives here with true, so the field's own SetIsNull decides how null is kept.
    Target(Field).SetIsNull(Value);
}

} // namespace kvFields
