/*
 * Builds the type descriptions, reads TValues back by kind, and keeps the register of class
 * descriptions. A TValue pairs a description pointer with a payload: the description's kind says
 * which payload alternative to expect, and a read checks that kind before taking the payload.
 * Descriptions are compared by address as well as by content, so a type must keep one description
 * for the whole run. The class register is separate shared state behind a mutex, filled through
 * RegisterRttiType and searched by class name.
 */
#include "platform/rtl/rtlRtti.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Being noreturn, it can end the default branches of AsString and AsVariant, which have no value
// to return.
[[noreturn]] void InvalidCast() {
    throw EInvalidCast("Invalid class typecast");
}

// FloatType carries meaning for tkFloat alone; other kinds simply keep the ftDouble default.
TTypeInfo Scalar(TTypeKind Kind, std::string Name, size_t Size, TFloatType FloatType = ftDouble) {
    TTypeInfo info;
    info.Kind = Kind;
    info.Name = std::move(Name);
    info.Size = Size;
    info.FloatType = FloatType;
    return info;
}

} // namespace

// The function-local static is built on the first call, so a description can be requested while
// other source files are still initialising. Its address then stays fixed, which the pointer
// comparisons in AsVariant depend on.
#define RTL_DEFINE_TYPEINFO(Type, ...)                                                                                 \
    const TTypeInfo* rtl::TypeInfoOf<Type>::Get() {                                                                    \
        static const TTypeInfo info = __VA_ARGS__;                                                                     \
        return &info;                                                                                                  \
    }

RTL_DEFINE_TYPEINFO(bool, rtl::MakeEnumTypeInfo("Boolean", {"False", "True"}, sizeof(bool)))
RTL_DEFINE_TYPEINFO(int8_t, Scalar(tkInteger, "ShortInt", 1))
RTL_DEFINE_TYPEINFO(uint8_t, Scalar(tkInteger, "Byte", 1))
RTL_DEFINE_TYPEINFO(int16_t, Scalar(tkInteger, "SmallInt", 2))
RTL_DEFINE_TYPEINFO(uint16_t, Scalar(tkInteger, "Word", 2))
RTL_DEFINE_TYPEINFO(int32_t, Scalar(tkInteger, "Integer", 4))
RTL_DEFINE_TYPEINFO(uint32_t, Scalar(tkInteger, "Cardinal", 4))
RTL_DEFINE_TYPEINFO(int64_t, Scalar(tkInt64, "Int64", 8))
RTL_DEFINE_TYPEINFO(uint64_t, Scalar(tkInt64, "UInt64", 8))
RTL_DEFINE_TYPEINFO(float, Scalar(tkFloat, "Single", sizeof(float), ftSingle))
RTL_DEFINE_TYPEINFO(double, Scalar(tkFloat, "Double", sizeof(double), ftDouble))
RTL_DEFINE_TYPEINFO(Currency, Scalar(tkFloat, "Currency", sizeof(Currency), ftCurr))
RTL_DEFINE_TYPEINFO(TDateTime, Scalar(tkFloat, "TDateTime", sizeof(TDateTime), ftDouble))
RTL_DEFINE_TYPEINFO(std::string, Scalar(tkUString, "string", sizeof(std::string)))
RTL_DEFINE_TYPEINFO(Variant, Scalar(tkVariant, "Variant", sizeof(Variant)))
RTL_DEFINE_TYPEINFO(TObject*, Scalar(tkClass, "TObject", sizeof(TObject*)))

#undef RTL_DEFINE_TYPEINFO

namespace rtl {

// A description apart from TDateTime's, though both are 8-byte ftDouble floats: the distinct
// address is what tells the types apart. With ftDouble, FromFloat stores a plain day number.
const TTypeInfo* DateTypeInfo() {
    static const TTypeInfo info = Scalar(tkFloat, "TDate", sizeof(double));
    return &info;
}

const TTypeInfo* TimeTypeInfo() {
    static const TTypeInfo info = Scalar(tkFloat, "TTime", sizeof(double));
    return &info;
}

// The position in Names is the ordinal, so the order of the list matters: {"False", "True"} gives
// False 0 and True 1.
TTypeInfo MakeEnumTypeInfo(std::string Name, std::vector<std::string> Names, size_t Size) {
    TTypeInfo info = Scalar(tkEnumeration, std::move(Name), Size);
    info.EnumNames = std::move(Names);
    return info;
}

std::string GetEnumName(const TTypeInfo* Type, Int64 Ordinal) {
    // The sign is tested before the cast to size_t, which would turn a negative ordinal into a
    // huge index. With two names, ordinal 1 gives the second name and ordinal 5 gives "5".
    if (Type != nullptr && Ordinal >= 0 && Ordinal < static_cast<Int64>(Type->EnumNames.size()))
        return Type->EnumNames[static_cast<size_t>(Ordinal)];
    return IntToStr(Ordinal);
}

Int64 GetEnumValue(const TTypeInfo* Type, std::string_view Name) {
    if (Type == nullptr) return -1;
    // The scan runs from ordinal 0, so if a name occurs twice the lower ordinal wins.
    for (size_t i = 0; i < Type->EnumNames.size(); ++i)
        if (SameText(Type->EnumNames[i], Name)) return static_cast<Int64>(i);
    return -1;
}

} // namespace rtl

// --- TValue ------------------------------------------------------------------------

TValue TValue::FromOrdinal(const TTypeInfo* Type, Int64 Ordinal) {
    TValue result;
    // Type must be of a kind IsOrdinal accepts, since nothing is checked here and later reads pick
    // the payload by kind. A null Type gives a value that counts as empty, whatever the ordinal.
    result.FType = Type;
    result.FData = Ordinal;
    return result;
}

TValue TValue::FromFloat(const TTypeInfo* Type, double Value) {
    TValue result;
    result.FType = Type;
    // An ftCurr value is held as Currency, not double, because the float reads look for a Currency
    // payload first.
    if (Type != nullptr && Type->FloatType == ftCurr)
        result.FData = Currency::FromDouble(Value);
    else
        result.FData = Value;
    return result;
}

TValue TValue::FromArray(const TTypeInfo* Type, std::vector<TValue> Items) {
    TValue result;
    result.FType = Type;
    // The items are shared and const, so copying the TValue copies a pointer and not the elements.
    result.FData = std::make_shared<const std::vector<TValue>>(std::move(Items));
    return result;
}

TValue TValue::FromRecord(const TTypeInfo* Type, const void* Data) {
    TValue result;
    result.FType = Type;
    result.FData = Data;
    return result;
}

bool TValue::IsOrdinal() const {
    // These are the kinds whose payload is an Int64. AsOrdinal, AsExtended and AsCurrency take the
    // Int64 on the strength of this answer, so a kind added here must be stored that way too.
    switch (Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: // the bit mask of the members
    case tkInt64:
        return true;
    default:
        return false;
    }
}

Int64 TValue::AsOrdinal() const {
    if (!IsOrdinal()) InvalidCast();
    return std::get<Int64>(FData);
}

Integer TValue::AsInteger() const {
    return static_cast<Integer>(AsOrdinal());
}

Int64 TValue::AsInt64() const {
    return AsOrdinal();
}

bool TValue::AsBoolean() const {
    // Any enumeration is accepted, not just Boolean: ordinal 0 reads as false and the rest as
    // true. Integers raise.
    if (Kind() != tkEnumeration) InvalidCast();
    return std::get<Int64>(FData) != 0;
}

double TValue::AsExtended() const {
    if (IsOrdinal()) return static_cast<double>(std::get<Int64>(FData));
    if (Kind() != tkFloat) InvalidCast();
    // Currency shares the kind tkFloat with the doubles, so the payload itself decides;
    // std::get<double> would throw on a Currency.
    if (const auto* money = std::get_if<Currency>(&FData)) return money->ToDouble();
    return std::get<double>(FData);
}

Currency TValue::AsCurrency() const {
    // Tested first so that a held Currency comes back exactly, without a trip through double.
    if (const auto* money = std::get_if<Currency>(&FData)) return *money;
    if (IsOrdinal()) return Currency(std::get<Int64>(FData));
    if (Kind() != tkFloat) InvalidCast();
    return Currency::FromDouble(std::get<double>(FData));
}

std::string TValue::AsString() const {
    switch (Kind()) {
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        return std::get<std::string>(FData);
    case tkChar:
    case tkWChar: {
        std::string text;
        // A character is held as its code, so ordinal 65 gives "A".
        rtl::Utf8Encode(static_cast<char32_t>(std::get<Int64>(FData)), text);
        return text;
    }
    default:
        InvalidCast();
    }
}

TObject* TValue::AsObject() const {
    // Must precede the kind test, since the empty value has kind tkUnknown and would raise.
    if (IsEmpty()) return nullptr;
    if (Kind() != tkClass) InvalidCast();
    return std::get<TObject*>(FData);
}

Variant TValue::AsVariant() const {
    // Covers tkVariant, which therefore has no case in the switch below. Sets, objects, arrays,
    // records and interfaces fall to the default and raise.
    if (const auto* variant = std::get_if<Variant>(&FData)) return *variant;
    switch (Kind()) {
    case tkUnknown:
        return Variant();
    case tkEnumeration:
        // Recognised by the address of the bool description; another enumeration becomes its
        // ordinal number.
        if (FType == rtl::TypeInfo<bool>()) return Variant(AsBoolean());
        return Variant(std::get<Int64>(FData));
    case tkInteger:
        return Variant(static_cast<Integer>(std::get<Int64>(FData)));
    case tkInt64:
        return Variant(std::get<Int64>(FData));
    case tkFloat:
        if (const auto* money = std::get_if<Currency>(&FData)) return Variant(*money);
        // Dates are stored as plain doubles, so the description's address is the one sign that the
        // number is a date: 1.5 under TDate becomes a date variant, under Double a number.
        if (FType == rtl::TypeInfo<TDateTime>() || FType == rtl::DateTypeInfo() || FType == rtl::TimeTypeInfo())
            return Variant(TDateTime(std::get<double>(FData)));
        return Variant(std::get<double>(FData));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
    case tkChar:
    case tkWChar:
        return Variant(AsString());
    default:
        InvalidCast();
    }
}

const std::shared_ptr<void>& TValue::AsInterface() const {
    // The method returns a reference, so the empty case needs a null pointer that outlives the
    // call. Otherwise the reference points into this TValue and lasts no longer than its payload.
    static const std::shared_ptr<void> none;
    if (IsEmpty()) return none;
    if (Kind() != tkInterface) InvalidCast();
    return std::get<std::shared_ptr<void>>(FData);
}

const void* TValue::RecordData() const {
    if (Kind() != tkRecord && Kind() != tkMRecord) InvalidCast();
    return std::get<const void*>(FData);
}

Int64 TValue::GetArrayLength() const {
    if (Kind() != tkArray && Kind() != tkDynArray) InvalidCast();
    const auto& items = std::get<Items>(FData);
    return items ? static_cast<Int64>(items->size()) : 0;
}

const TValue& TValue::GetArrayElement(Int64 Index) const {
    // Three items accept 0 to 2. A negative index raises ERangeError before the kind is looked at;
    // with other indexes, a value that is not an array raises EInvalidCast from GetArrayLength.
    if (Index < 0 || Index >= GetArrayLength()) throw ERangeError("Range check error");
    return (*std::get<Items>(FData))[static_cast<size_t>(Index)];
}

std::string TValue::ToString() const {
    switch (Kind()) {
    case tkUnknown:
        return "(empty)";
    case tkInteger:
    case tkInt64:
        return rtl::IntToStr(std::get<Int64>(FData));
    case tkEnumeration:
        return rtl::GetEnumName(FType, std::get<Int64>(FData));
    case tkFloat:
        if (const auto* money = std::get_if<Currency>(&FData)) return rtl::CurrToStr(*money);
        return rtl::FloatToStr(std::get<double>(FData));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
    case tkChar:
    case tkWChar:
        return AsString();
    case tkVariant:
        return std::get<Variant>(FData).AsString();
    case tkClass: {
        const TObject* object = std::get<TObject*>(FData);
        if (object == nullptr) return "(empty)";
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(object));
        std::string text = "(";
        text += object->ClassName();
        text += " @ ";
        text += address;
        text += ')';
        return text;
    }
    case tkArray:
    case tkDynArray: {
        std::string text = "[";
        const Int64 count = GetArrayLength();
        for (Int64 i = 0; i < count; ++i) {
            if (i > 0) text += ", ";
            // Elements are formatted recursively, so nested arrays come out as "[[1, 2], [3]]" and
            // an empty one as "[]".
            text += GetArrayElement(i).ToString();
        }
        return text + "]";
    }
    case tkRecord:
    case tkMRecord:
        return "(record)";
    case tkInterface:
        return std::get<std::shared_ptr<void>>(FData) ? "(interface)" : "(empty)";
    default:
        std::string text = "(";
        // FType cannot be null here, because a null type reports tkUnknown and returned above. A
        // set lands here and shows its type name, not its mask.
        text += FType->Name;
        text += ')';
        return text;
    }
}

// --- class descriptions -------------------------------------------------------------

namespace {

// Lock guards ByName. The map does not own the descriptions, and lookups hand out pointers used
// after the lock is released, so a registered description must stay alive and unchanged.
struct TRttiTypes {
    std::mutex Lock;
    std::map<std::string, const TRttiType*> ByName;
};

// Created on first use, so a TRttiRegistrar in another source file can register during static
// initialisation, whatever the order.
TRttiTypes& RttiTypes() {
    static TRttiTypes types;
    return types;
}

} // namespace

namespace rtl {

void RegisterRttiType(const TRttiType* Type) {
    if (Type == nullptr) return;
    TRttiTypes& types = RttiTypes();
    std::lock_guard<std::mutex> guard(types.Lock);
    // emplace leaves an existing entry alone. Keys must pass through ClassNameKey here and in
    // FindRttiType alike, or lookups would miss.
    types.ByName.emplace(ClassNameKey(Type->Name), Type);
}

const TRttiType* FindRttiType(std::string_view ClassName) {
    TRttiTypes& types = RttiTypes();
    std::lock_guard<std::mutex> guard(types.Lock);
    const auto found = types.ByName.find(ClassNameKey(ClassName));
    return found == types.ByName.end() ? nullptr : found->second;
}

const TRttiType* GetRttiType(const TObject* Object) {
    // Looks up the object's own class name with no fallback to a base class, so a derived class
    // needs its own registration.
    return Object ? FindRttiType(Object->ClassName()) : nullptr;
}

} // namespace rtl
