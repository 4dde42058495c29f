#pragma once

// Typed value holders and the list that holds them by name.
//
// TkvCustomField is an abstract field whose value is a Variant, with typed
// getters and setters (GetAsString, SetAsInteger ...) that descendants
// override where they keep a value natively. TkvField is the concrete named
// field that keeps its value itself; TkvFields is an owning list of TkvField
// with look-up by name (ASCII letters compare ignoring case, the first match
// wins).
//
// The safe accessors. Code everywhere reads fields it has looked up by name
// without checking that the look-up found one, so reading and writing go
// through free functions of namespace kvFields that take the field as a
// pointer and accept nullptr:
//
//   kvFields::ReadAsString(Fields.FindField("Name"))       // "" when missing
//   kvFields::WriteAsInteger(Fields.FindField("Age"), 42)  // raises when missing
//
// - Read*(field): a nil field, or one whose GetIsNull() is true, gives the
//   type's default ("", 0, false, an empty array); otherwise the virtual
//   getter's answer. ReadAsAnsiString, ReadAsWideString and ReadAsUtf8String
//   give "" for nil and otherwise convert GetAsString(). A value that does not
//   convert raises the Variant's conversion error.
// - Write*(field, value): a nil field raises Exception "Field is nil" and
//   changes nothing; otherwise the operation's own rule (an empty string, "0",
//   a zero id, a zero date-time or an empty array clears the field) and then
//   the virtual setter.
// The member getters and setters (GetAsString ...) are the raw virtual
// operations, without nil or null handling.

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <memory>
#include <string>
#include <string_view>

// The raw memory of a field that keeps its value as bytes.
struct TkvcFieldMemory {
    Cardinal Size = 0;
    const Byte* Data = nullptr;
};

// A field seen through an interface: the raw getters and setters. An
// interface pointer never owns or keeps alive the field; its owner frees it.
// The interface is the persistent base of every field, so that a field
// carries one table pointer rather than one per base: JSON trees hold
// millions of fields.
class IField : public TkvInterfacedPersistent {
public:
    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual Integer GetAsInteger() const = 0;
    virtual void SetAsInteger(Integer Value) = 0;
    virtual bool GetAsBoolean() const = 0;
    virtual void SetAsBoolean(bool Value) = 0;
    virtual std::string GetAsString() const = 0;
    virtual void SetAsString(const std::string& Value) = 0;
    virtual Currency GetAsCurrency() const = 0;
    virtual void SetAsCurrency(Currency Value) = 0;
    virtual TDateTime GetAsDateTime() const = 0;
    virtual void SetAsDateTime(TDateTime Value) = 0;
    virtual Variant GetValue() const = 0;
    virtual void SetValue(const Variant& Value) = 0;

protected:
    ~IField() override = default;
};

class TkvCustomField : public IField {
public:
    std::string ClassName() const override { return "TkvCustomField"; }

    // A field copies the value of another field; anything else raises
    // EConvertError "Cannot assign a <source> to a <field class>".
    void Assign(const TObject* Source) override;

    Variant GetValue() const override = 0;
    void SetValue(const Variant& Value) override = 0;

    // ReadAsString / WriteAsString of this field.
    virtual std::string GetAsText() const;
    virtual void SetAsText(const std::string& Value);
    // "" for a null value, else the value as text.
    std::string GetAsString() const override;
    void SetAsString(const std::string& Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override;
    virtual Int64 GetAsInt64() const;
    virtual void SetAsInt64(Int64 Value);
    virtual double GetAsDouble() const;
    virtual void SetAsDouble(double Value);
    // ReadAsInteger is not 0.
    bool GetAsBoolean() const override;
    // Stores the integer 1 or 0.
    void SetAsBoolean(bool Value) override;
    Currency GetAsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    // The date part of ReadAsDateTime; stores the date part (0 is stored).
    virtual TDateTime GetAsDate() const;
    virtual void SetAsDate(TDateTime Value);
    // The value as a number of days; exactly 0 clears the field.
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;
    // The time part of ReadAsDateTime; stores the time part.
    virtual TDateTime GetAsTime() const;
    virtual void SetAsTime(TDateTime Value);
    // An empty array clears the field.
    virtual TBytes GetAsBytes() const;
    virtual void SetAsBytes(const TBytes& Value);
    // Null when the value is empty or null.
    virtual bool GetIsNull() const;
    // Does nothing here; TkvField stores the null value.
    virtual void SetIsNull(bool Value);

    virtual TkvcFieldMemory GetMemory() const;
    TkvcFieldMemory Memory() const { return GetMemory(); }

    // Raise "Not implemented yet" here.
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    // Opens the file for reading (others may read, not write) / creates or
    // truncates it, and calls the stream operation.
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);

    // Makes the field null through SetIsNull(true).
    virtual void Clear();
    // Stores the empty (unassigned) value.
    virtual void Empty();
};

// A named field that keeps its value itself. A new field holds the empty
// value, which is not null; only the null value is.
class TkvField : public TkvCustomField {
public:
    std::string ClassName() const override { return "TkvField"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

    Variant GetValue() const override { return FValue; }
    void SetValue(const Variant& Value) override { FValue = Value; }
    // The value as text, without a null test of its own.
    std::string GetAsString() const override { return FValue.AsString(); }
    void SetAsString(const std::string& Value) override { FValue = Value; }
    bool GetIsNull() const override { return FValue.IsNull(); }
    // Stores the null value, whatever the flag.
    void SetIsNull(bool Value) override;

    // Name "=" value.
    std::string FullString() const { return GetFullString(); }
    // Name, Seperator, then ReadAsString.
    std::string GetNameValue(std::string_view Seperator) const;

protected:
    virtual std::string GetFullString() const;

private:
    friend class TkvFields; // stores values and names directly
    std::string FName;
    Variant FValue;
};

// An owning list of fields.
template <std::derived_from<TkvCustomField> T> class TkvCustomFields : public TkvObjectList<T> {
public:
    using TkvObjectList<T>::TkvObjectList;
    std::string ClassName() const override { return "TkvCustomFields"; }

    // Clears every field (each value becomes null) and keeps the fields.
    void Clean() {
        for (T* field : *this)
            if (field != nullptr) field->Clear();
    }
};

// A list of fields seen through an interface; it never owns the list.
class IFields {
public:
    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual Variant GetValues(std::string_view Name) const = 0;
    virtual Integer GetCount() const = 0;
    // nullptr when there is no field of that name.
    virtual IField* GetIField(std::string_view Name) const = 0;

protected:
    ~IFields() = default;
};

// Fields by name. Names compare ignoring the case of the ASCII letters, and
// the first field of a name wins in every look-up; duplicated names are
// allowed. The operations that make fields (Add, Put, SetValue, AddItem) need
// a list that owns its fields.
class TkvFields : public TkvCustomFields<TkvField>, public IFields {
public:
    explicit TkvFields(bool AOwnsObjects = true) : TkvCustomFields<TkvField>(AOwnsObjects) {}
    std::string ClassName() const override { return "TkvFields"; }

    // Makes the list's new fields; descendants make their own field class.
    virtual std::unique_ptr<TkvField> CreateField() const;

    // The first field of that name, nullptr when none.
    virtual TkvField* FindField(std::string_view vName) const;
    // FindField, raising Exception 'Field "<name>" not found' when none.
    TkvField* FindByName(std::string_view vName) const;
    Int64 IndexOfName(std::string_view vName) const;
    bool IsExists(std::string_view vName) const { return FindField(vName) != nullptr; }
    // Deletes the first field of that name; false when there is none.
    bool RemoveByName(std::string_view vName);

    // Appends a new field holding the string AValue.
    TkvField* Add(const std::string& AName, const std::string& AValue);
    using TkvCustomFields<TkvField>::Add;
    // The field of that name, or a new one appended; stores the string AValue.
    TkvField* Put(const std::string& AName, const std::string& AValue);
    // The field of that name, or a new one appended; stores Value through the
    // field's SetValue.
    virtual TkvField* SetValue(const std::string& Name, const Variant& Value);
    // The value of the field of that name, the empty value when none.
    Variant Values(std::string_view Name) const;
    void SetValues(const std::string& Name, const Variant& Value) { SetValue(Name, Value); }

    // Splits the line at the first Seperator into a trimmed name and the value
    // after it (trimmed too with TrimIt) and adds them; a line without
    // Seperator gives an empty name and the whole line as value.
    TkvField* AddItem(std::string_view S, std::string_view Seperator, bool TrimIt);

    // Every field as name "=" value, each followed by a carriage return.
    virtual std::string ToString() const;

    // IFields
    Variant GetValues(std::string_view Name) const override { return Values(Name); }
    Integer GetCount() const override { return static_cast<Integer>(Count()); }
    IField* GetIField(std::string_view Name) const override { return FindField(Name); }

    // Raise "Not implemented yet" here.
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);
};

namespace kvFields {

// --- readers: nil and null give the default --------------------------------
std::string ReadAsString(const TkvCustomField* Field);
std::string ReadAsText(const TkvCustomField* Field);
// Without leading and trailing blanks and control characters.
std::string ReadAsTrimString(const TkvCustomField* Field);
// The text's UTF-16LE bytes as upper-case hex digits.
std::string ReadAsHex(const TkvCustomField* Field);
Integer ReadAsInteger(const TkvCustomField* Field);
Int64 ReadAsInt64(const TkvCustomField* Field);
Int64 ReadAsForeign(const TkvCustomField* Field);
double ReadAsDouble(const TkvCustomField* Field);
bool ReadAsBoolean(const TkvCustomField* Field);
Currency ReadAsCurrency(const TkvCustomField* Field);
TDateTime ReadAsDate(const TkvCustomField* Field);
TDateTime ReadAsTime(const TkvCustomField* Field);
TDateTime ReadAsDateTime(const TkvCustomField* Field);
TBytes ReadAsBytes(const TkvCustomField* Field);
// The GUID whose little-endian 16-byte form the field holds; GUID_NULL for a
// nil or null field; EArgumentException for bytes of another length.
TGUID ReadAsGuid(const TkvCustomField* Field);
std::string ReadAsAsUID(const TkvCustomField* Field);
// GetAsString in the system ANSI code page (rtl::SystemAnsiCodePage,
// Windows-1256 by default; "?" for a character it lacks).
std::string ReadAsAnsiString(const TkvCustomField* Field);
std::u16string ReadAsWideString(const TkvCustomField* Field);
std::string ReadAsUtf8String(const TkvCustomField* Field);
bool ReadIsNull(const TkvCustomField* Field);
// The field is not nil.
bool ReadIsExists(const TkvCustomField* Field);
// ReadAsString is empty.
bool ReadIsEmpty(const TkvCustomField* Field);

// --- writers: nil raises "Field is nil" --------------------------------------
void CheckIsNil(const TkvCustomField* Field);
void WriteAsString(TkvCustomField* Field, const std::string& Value);
// An empty string clears the field.
void WriteAsNullString(TkvCustomField* Field, const std::string& Value);
void WriteAsText(TkvCustomField* Field, const std::string& Value);
void WriteAsTrimString(TkvCustomField* Field, std::string_view Value);
// Stores the text whose UTF-16LE bytes the hex digits give.
void WriteAsHex(TkvCustomField* Field, std::string_view Value);
void WriteAsInteger(TkvCustomField* Field, Integer Value);
void WriteAsInt64(TkvCustomField* Field, Int64 Value);
// 0 clears the field.
void WriteAsForeign(TkvCustomField* Field, Int64 Value);
void WriteAsDouble(TkvCustomField* Field, double Value);
void WriteAsBoolean(TkvCustomField* Field, bool Value);
void WriteAsCurrency(TkvCustomField* Field, Currency Value);
void WriteAsDate(TkvCustomField* Field, TDateTime Value);
void WriteAsTime(TkvCustomField* Field, TDateTime Value);
void WriteAsDateTime(TkvCustomField* Field, TDateTime Value);
void WriteAsBytes(TkvCustomField* Field, const TBytes& Value);
void WriteAsGuid(TkvCustomField* Field, const TGUID& Value);
// An empty string or "0" clears the field.
void WriteAsUID(TkvCustomField* Field, const std::string& Value);
// Value holds text in the system ANSI code page.
void WriteAsAnsiString(TkvCustomField* Field, std::string_view Value);
void WriteAsWideString(TkvCustomField* Field, std::u16string_view Value);
void WriteAsUtf8String(TkvCustomField* Field, const std::string& Value);
void WriteIsNull(TkvCustomField* Field, bool Value);

} // namespace kvFields
