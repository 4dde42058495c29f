#pragma once

// JSON helpers: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpClassesContainers.h"

// --- JSON helpers ----------------------------------------------------------------------------

class TManagedParams;

using TJSONValue = TDON_Value;
using TJSONObject = TDON_Object;
using TJSONArray = TDON_Array;
// An array of cell objects, each with "name", "text" and "data".
using TJSONCells = TDON_Array;

// Takes a parsed value by reference; setting it to nullptr takes it over.
using TJsonValueVarProc = std::function<void(std::unique_ptr<TJSONValue>& Value)>;

// A JSON number that keeps its text: the text it was read from, or the exact
// decimal text of the integer, amount or float it was made from. Its readers
// and writers see that text; the double of TDON_Number follows it.
class TJSONNumber : public TDON_Number {
public:
    // Text must be a JSON number text; other text raises EConvertError.
    TJSONNumber(TDON_Parent* AParent, std::string AText);
    std::string ClassName() const override { return "TJSONNumber"; }

    const std::string& Text() const { return FText; }

    std::string GetAsString() const override { return FText; }
    // A JSON number text is kept; any other text stores 0.
    void SetAsString(const std::string& Value) override;
    // Exact for integer texts; other numbers are truncated.
    Int64 GetAsInt64() const override;
    void SetValue(const Variant& Value) override;
    void SetAsInteger(Integer Value) override { SetAsInt64(Value); }
    void SetAsInt64(Int64 Value) override;
    void SetAsDouble(double Value) override;
    void SetAsBoolean(bool Value) override { SetAsInt64(Value ? 1 : 0); }
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override { SetAsDouble(Value.Value); }

private:
    std::string FText;
};

// The options of the JSON readers below: IsUTF8 reads the bytes as UTF-8 (else
// in the system ANSI code page), UseBool is accepted (true and false are always
// Boolean nodes), RaiseExc raises parse errors instead of answering nothing.
enum TJSONObjectParseOption : int { jpoIsUTF8, jpoUseBool, jpoRaiseExc };
using TJSONObjectParseOptions = TSet<TJSONObjectParseOption, 8>;

namespace pmpClasses {

// Whether the text is a number as JSON writes one: -?(0|[1-9]d*)(.d+)?([eE][+-]?d+)?
bool IsJsonNumberText(std::string_view Text);
// A new number node of an integer, an amount (up to four decimals) or a
// float (the general form; NaN and infinities cannot be written in JSON and
// give nothing).
std::unique_ptr<TJSONNumber> NewJsonNumber(Int64 Value);
std::unique_ptr<TJSONNumber> NewJsonNumber(UInt64 Value);
std::unique_ptr<TJSONNumber> NewJsonNumber(Currency Value);
std::unique_ptr<TJSONNumber> NewJsonNumber(double Value);
std::unique_ptr<TJSONValue> NewJsonNull();

// Strict JSON: one value (any kind) with nothing but blanks around it; the
// words true, false and null; numbers as JSON writes them. Answers nothing for
// empty text and, unless jpoRaiseExc, for text that is not JSON; with it a
// parse error raises Exception "JSON: <what> [line: l, column: c]".
std::unique_ptr<TJSONValue> ParseJSONValue(const Byte* Data, Int64 Size, TJSONObjectParseOptions Options);
std::unique_ptr<TJSONValue> ParseJSONValue(std::string_view Utf8Text, bool RaiseExc = false);

// The compact JSON text of a value (no blanks); "null" for nullptr.
std::string JsonText(const TJSONValue* Value);
// Indented by Indentation blanks a level, lines ended with LF, ": " after names.
std::string JsonFormatted(const TJSONValue* Value, int Indentation);
// A string's characters, a number's text, "true"/"false", "null" for null,
// empty text for an object or an array.
std::string JsonValueText(const TJSONValue* Value);
// True for the null word.
bool JsonIsNull(const TJSONValue* Value);

} // namespace pmpClasses

// Typed reads at a path, stream input and output. Paths are member names
// joined by "." with array elements as [index] (a name may also be written
// ['name']), relative to the value; names compare exactly. Readers never
// raise: an empty path, a path that finds nothing and null give the default.
struct TJSONValueHelper {
    // The separators as written to a stream: [false] UTF-16LE, [true] UTF-8.
    static constexpr std::string_view sObjectStart[2] = {std::string_view("{\0", 2), "{"};
    static constexpr std::string_view sObjectEnd[2] = {std::string_view("}\0", 2), "}"};
    static constexpr std::string_view sArrayStart[2] = {std::string_view("[\0", 2), "["};
    static constexpr std::string_view sArrayEnd[2] = {std::string_view("]\0", 2), "]"};
    static constexpr std::string_view sComma[2] = {std::string_view(",\0", 2), ","};
    static constexpr std::string_view sColon[2] = {std::string_view(":\0", 2), ":"};

    // The value at the path (null included); nothing for an empty path.
    static TJSONValue* FindValue(const TJSONValue* Self, std::string_view Path);

    // Empty for nothing or null; the compact text of an object or an array;
    // else the value's text.
    static std::string GetAsString(const TJSONValue* Self, std::string_view Path);
    static std::string GetAsUTF8(const TJSONValue* Self, std::string_view Path) { return GetAsString(Self, Path); }
    // true and false read as 1 and 0; numbers and strings by their text as
    // the type (12.5 is no Integer); anything else gives the default.
    static Integer GetAsInteger(const TJSONValue* Self, std::string_view Path);
    static Int64 GetAsInt64(const TJSONValue* Self, std::string_view Path);
    static Byte GetAsByte(const TJSONValue* Self, std::string_view Path);
    // true/false, the texts true and false in any case, and numbers (0 is false).
    static bool GetAsBoolean(const TJSONValue* Self, std::string_view Path);
    static Currency GetAsCurrency(const TJSONValue* Self, std::string_view Path);
    // The number read as a double, rounded to the nearest 0.0001.
    static Currency GetAsDouble(const TJSONValue* Self, std::string_view Path);
    // The value itself (owned by its parent); nothing for null.
    static TJSONValue* GetAsJson(const TJSONValue* Self, std::string_view Path);
    static TJSONArray* GetAsJsonArray(const TJSONValue* Self, std::string_view Path);
    static TJSONCells* GetAsJsonCells(const TJSONValue* Self, std::string_view Path) {
        return GetAsJsonArray(Self, Path);
    }
    // GetAsInt64 taken as the address of an object of this process.
    static TObject* GetAsObject(const TJSONValue* Self, std::string_view Path);
    // A whole number is Unix seconds, a number with a fraction a day number; a
    // text is an ISO 8601 date-time (with a time, milliseconds and a zone as
    // AddIso writes them), else read by the value utilities' date rules.
    static TDateTime GetAsDateTime(const TJSONValue* Self, std::string_view Path);
    // GetAsInt64 as Unix seconds, no time-zone shift.
    static TDateTime GetAsTime(const TJSONValue* Self, std::string_view Path);
    // GetAsDateTime as whole Unix seconds, taken as UTC.
    static Int64 GetEpoch(const TJSONValue* Self, std::string_view Path);
    static Currency GetAsBalance(const TJSONValue* Self, std::string_view DebitPath, std::string_view CreditPath);
    // True for an empty path, nothing found, or null.
    static bool GetIsNull(const TJSONValue* Self, std::string_view Path);
    // A value (null included) at a non-empty path.
    static bool IsExists(const TJSONValue* Self, std::string_view Path);

    // Indented by 2.
    static std::string Formated(const TJSONValue* Self) { return pmpClasses::JsonFormatted(Self, 2); }
    // The value flattened into a bag: each scalar under its path of member
    // names joined by "." (array elements named Items0, Items1, ...) with its
    // value text; {"a":{"b":1},"c":[{"d":2},3]} gives a.b, c.Items0.d, c.Items1.
    static TManagedParams AsManagedParams(const TJSONValue* Self);
    // The compact text as UTF-8 or UTF-16LE bytes; Builder is emptied and used as scratch.
    static TBytes AsBytes(const TJSONValue* Self, std::string& Builder, bool UTF8);
    // Writes the compact text piece by piece, UTF-8 or UTF-16LE, no byte-order mark.
    static void SaveToStream(const TJSONValue* Self, TStream& Stream, bool UTF8);
    // Parses Size bytes from the stream's position (the whole stream from its
    // start for Size 0) as UTF-8; nothing when they are no JSON.
    static std::unique_ptr<TJSONValue> CreateFromStream(TStream& Stream, Int64 Size);
    // For Size other than 0: calls Proc with the value CreateFromStream gives,
    // and frees it afterwards.
    static void ProcessFromStream(TStream& Stream, Int64 Size, const std::function<void(TJSONValue* Value)>& Proc);
};

// Member adders that leave out empty values, parsing, and the error envelope.
// Each adder appends one member and answers the object.
struct TJSONObjectHelper {
    // Left out when empty.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, std::string_view Value);
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, const char* Value) {
        return AddData(Self, Name, std::string_view(Value ? Value : ""));
    }
    // Left out when 0 unless AllowZero.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, Integer Value, bool AllowZero = false);
    // Left out when 0.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, Int64 Value);
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, UInt64 Value);
    // Always added.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, bool Value);
    // Up to four decimals; left out when 0.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, Currency Value);
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, double Value);
    // Left out when 0; whole Unix seconds, or with ISO the text
    // 2024-03-05T10:20:30.000Z (the date-time taken as UTC).
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, TDateTime Value, bool ISO = false);
    // The address as a number; left out for nullptr.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, const TObject* Value);
    static TJSONObject* AddForgien(TJSONObject* Self, const std::string& Name, Int64 Value) {
        return AddData(Self, Name, Value);
    }
    static TJSONObject* AddIso(TJSONObject* Self, const std::string& Name, TDateTime Value) {
        return AddData(Self, Name, Value, true);
    }
    // The value itself (nullptr adds null).
    static TJSONObject* AddJson(TJSONObject* Self, const std::string& Name, std::unique_ptr<TJSONValue> Value);
    // Left out for empty text; the parsed value, or null for text that is no JSON.
    static TJSONObject* AddJson(TJSONObject* Self, const std::string& Name, std::string_view Text);
    // A new empty array, answered.
    static TJSONArray* AddJsonArray(TJSONObject* Self, const std::string& Name);
    // A nested object, one member per key with the value at the same index
    // made by pmu::CreateJsonValue (null past the values); always added.
    static TJSONObject* AddData(TJSONObject* Self, const std::string& Name, const std::vector<std::string>& Keys,
                                const std::vector<TValue>& Values);
    // A new object with the one member Name = pmu::CreateJsonValue(Value).
    static std::unique_ptr<TJSONObject> CreateEX(const std::string& Name, const TValue& Value);

    // Replaces the value of the member of exactly that name (true) or adds one (false).
    static bool Force(TJSONObject* Self, const std::string& Name, std::unique_ptr<TJSONValue> Value);
    // A member's name equals Name ignoring case; false for an empty name.
    static bool NameExists(const TJSONObject* Self, std::string_view Name);

    // Nothing for empty text, text that is no JSON (unless RaiseExc) and JSON
    // that is not an object (array).
    static std::unique_ptr<TJSONObject> ParseJSONObject(std::string_view Text, bool UseBool, bool RaiseExc);
    static std::unique_ptr<TJSONObject> ParseJSONObject(const Byte* Bytes, Int64 Size, bool IsUTF8, bool UseBool,
                                                        bool RaiseExc);
    static std::unique_ptr<TJSONArray> ParseJSONArray(std::string_view Text, bool UseBool, bool RaiseExc);

    // The error envelope: "return": "errors" and an array "errors" of objects
    // with "code" (FNV-1a 64 of the name), "name", "action" and "message",
    // empty members left out. A name-less error is "Server.Unknown".
    static void WriteError(TJSONObject* Self, std::string_view Message);
    static void WriteError(TJSONObject* Self, std::string_view Name, std::string_view Message);
    static void WriteError(TJSONObject* Self, std::string_view Name, std::string_view Format,
                           std::initializer_list<FormatArg> Args);
    static void WriteError(TJSONObject* Self, std::string_view Name, std::string_view Message, std::string_view Action);
    // Appends to "notice-message", a TAB between notices.
    static void WriteNotice(TJSONObject* Self, std::string_view Message);
    static bool IsError(const TJSONObject* Self);
    static TJSONArray* Errors(const TJSONObject* Self);
    // The messages of all errors joined by CR.
    static std::string ErrorsMsg(const TJSONObject* Self);
    // One error named Code with Message.
    static std::unique_ptr<TJSONObject> FormatErr(std::string_view Code, std::string_view Message);
    static std::string FormatErrStr(std::string_view Code, std::string_view Message);
};

struct TJSONArrayHelper {
    // A new empty object appended, answered.
    static TJSONObject* AddJsonObject(TJSONArray* Self);
    static TJSONValue* Last(const TJSONArray* Self);
    // True for nullptr or no elements.
    static bool IsEmpty(const TJSONArray* Self) { return Self == nullptr || Self->Count() == 0; }
    // Frees every element, the last first.
    static void Clear(TJSONArray* Self);
    // Empty text for no elements, else the compact text.
    static std::string AsString(const TJSONArray* Self);
    static Integer SumInt(const TJSONArray* Self, std::string_view Path);
    static Currency SumCur(const TJSONArray* Self, std::string_view Path);
    // Over the elements whose GetAsInt64(FilterPath) is Filter.
    static Currency SumCur(const TJSONArray* Self, std::string_view FilterPath, Int64 Filter, std::string_view Path);
    // The non-zero GetAsInt64(Path) of the elements, in order.
    static std::vector<Int64> EnumData(const TJSONArray* Self, std::string_view Path);
    // The first element whose GetAsString(Path) equals Value ignoring case.
    static TJSONValue* Find(const TJSONArray* Self, std::string_view Path, std::string_view Value);
};

struct TJSONCellsHelper {
    // GetAsInt64 of "data" of the first cell whose "name" is exactly Name; 0 when none.
    static Int64 DataOf(const TJSONCells* Self, std::string_view Name);
    // The cells named exactly "_Param_" as pairs of their "text" and "data".
    static TManagedParams EnumParams(const TJSONCells* Self);
};

namespace pmpClasses {

// When Text parses as JSON: Proc(value), the value freed, true; otherwise
// Else (when given) and false.
bool JsonHandle(std::string_view Text, const std::function<void(TJSONValue* Value)>& Proc,
                const std::function<void()>& Else = {});
// The same; Proc may take the value over by moving it out of the reference.
bool JsonHandle(std::string_view Text, const TJsonValueVarProc& Proc, const std::function<void()>& Else = {});
// For a JSON object (array) text: Proc(value), the value freed, true; otherwise false.
bool JsonHandleObject(std::string_view Text, const std::function<void(TJSONObject* Value)>& Proc);
bool JsonHandleArray(std::string_view Text, const std::function<void(TJSONArray* Value)>& Proc);
// The compact text of an object of the names with their values (empty ones,
// and names past the values, left out).
std::string BuildJsonString(const std::vector<std::string>& Names, const std::vector<std::string>& Values);
std::string JsonErr(std::string_view Code, std::string_view Message);
// A new object of the names with the values at the same index (pmu::CreateJsonValue),
// values that are their type's default and names past the values left out.
std::unique_ptr<TJSONObject> MakeJson(const std::vector<std::string>& Names, const std::vector<TValue>& Values);
// The compact text of MakeJson; empty text instead of "{}".
std::string MakeJsonString(const std::vector<std::string>& Names, const std::vector<TValue>& Values);
TJSONObjectParseOptions MakeParseOptions(bool IsUTF8, bool UseBool, bool RaiseExc);

} // namespace pmpClasses
