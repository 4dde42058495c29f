#pragma once

// Run-time type information and TValue: what the old code read from the
// compiler's type information, declared here by hand.
//
// - TTypeInfo describes a type: its kind, name, float kind, enumeration
//   names, element type. rtl::TypeInfo<T>() gives the one description of T for
//   the scalar types, std::string, Variant, object pointers, shared interfaces
//   and std::vector<T>; an enumeration E gets one when its unit declares
//   `const TTypeInfo* RttiEnumTypeInfo(E)` (rtl::MakeEnumTypeInfo builds it).
//   TDate and TTime have no C++ type of their own: rtl::DateTypeInfo() and
//   rtl::TimeTypeInfo() describe them, and TValue::FromFloat makes such values.
// - TValue holds one value together with its type: an ordinal (integers,
//   enumerations and Booleans), a float (dates and Currency included), a
//   string, an object, a shared interface, a variant, an array of TValues or
//   a record seen through a pointer to it. It converts only where the kinds
//   agree; any other read raises EInvalidCast.
// - TRttiType and TRttiField describe the fields of a record or a class with
//   their attributes and a reader of each field's value. A class registers its
//   description under its class name (TRttiRegistrar), so the type of an object
//   is found from ClassName().

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlVariant.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The kinds of types, in the old order.
enum TTypeKind : int {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
    tkClassRef,
    tkPointer,
    tkProcedure,
    tkMRecord
};

enum TFloatType : int { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TRttiType;

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    std::string Name;
    size_t Size = 0;                        // bytes of one value in memory
    TFloatType FloatType = ftDouble;        // tkFloat
    std::vector<std::string> EnumNames;     // tkEnumeration, by ordinal
    const TTypeInfo* ElementType = nullptr; // tkArray, tkDynArray
    const TRttiType* Rtti = nullptr;        // tkRecord, tkClass: the fields, when declared
};

class TValue;

namespace rtl {

template <typename T> struct TypeInfoOf;

template <typename T> const TTypeInfo* TypeInfo() {
    return TypeInfoOf<std::remove_cvref_t<T>>::Get();
}

// TDate and TTime: float types of their own over the day number.
const TTypeInfo* DateTypeInfo();
const TTypeInfo* TimeTypeInfo();

// A description of an enumeration whose ordinals run 0 .. Names.size() - 1.
TTypeInfo MakeEnumTypeInfo(std::string Name, std::vector<std::string> Names, size_t Size = sizeof(int));
// The identifier of an ordinal; the ordinal in decimal when it has none.
std::string GetEnumName(const TTypeInfo* Type, Int64 Ordinal);
// The ordinal of an identifier (ASCII case ignored), -1 when it has none.
Int64 GetEnumValue(const TTypeInfo* Type, std::string_view Name);

} // namespace rtl

namespace rtl {

// The descriptions of the built-in types.
#define RTL_DECLARE_TYPEINFO(Type)                                                                                     \
    template <> struct TypeInfoOf<Type> { static const TTypeInfo* Get(); }
RTL_DECLARE_TYPEINFO(bool);
RTL_DECLARE_TYPEINFO(int8_t);
RTL_DECLARE_TYPEINFO(uint8_t);
RTL_DECLARE_TYPEINFO(int16_t);
RTL_DECLARE_TYPEINFO(uint16_t);
RTL_DECLARE_TYPEINFO(int32_t);
RTL_DECLARE_TYPEINFO(uint32_t);
RTL_DECLARE_TYPEINFO(int64_t);
RTL_DECLARE_TYPEINFO(uint64_t);
RTL_DECLARE_TYPEINFO(float);
RTL_DECLARE_TYPEINFO(double);
RTL_DECLARE_TYPEINFO(Currency);
RTL_DECLARE_TYPEINFO(TDateTime);
RTL_DECLARE_TYPEINFO(std::string);
RTL_DECLARE_TYPEINFO(Variant);
RTL_DECLARE_TYPEINFO(TObject*);
#undef RTL_DECLARE_TYPEINFO

template <typename E>
requires std::is_enum_v<E>
struct TypeInfoOf<E> {
    static const TTypeInfo* Get() { return RttiEnumTypeInfo(E{}); }
};

// Pointers to objects share the description of TObject*.
template <typename T>
requires(std::derived_from<T, TObject> && !std::is_same_v<T, TObject>) struct TypeInfoOf<T*> {
    static const TTypeInfo* Get() { return TypeInfo<TObject*>(); }
};

// Shared interfaces: one description per interface type.
template <typename T> struct TypeInfoOf<std::shared_ptr<T>> {
    static const TTypeInfo* Get() {
        static const TTypeInfo info = [] {
            TTypeInfo result;
            result.Kind = tkInterface;
            result.Name = "IInterface";
            result.Size = sizeof(std::shared_ptr<T>);
            return result;
        }();
        return &info;
    }
};

template <typename T> struct TypeInfoOf<std::vector<T>> {
    static const TTypeInfo* Get() {
        static const TTypeInfo info = [] {
            TTypeInfo result;
            result.Kind = tkDynArray;
            result.Name = "TArray<" + TypeInfo<T>()->Name + ">";
            result.Size = sizeof(std::vector<T>);
            result.ElementType = TypeInfo<T>();
            return result;
        }();
        return &info;
    }
};

template <typename T> inline constexpr bool IsSharedPtr = false;
template <typename T> inline constexpr bool IsSharedPtr<std::shared_ptr<T>> = true;

} // namespace rtl

class TValue {
public:
    TValue() = default; // empty: no type, no value

    // A value of a described type: integers, Booleans, enumerations, floats,
    // Currency, TDateTime, strings, Variants, object pointers, shared
    // interfaces and vectors of these.
    template <typename T> static TValue From(const T& Value);
    static TValue From(const char* Value) { return From(std::string(Value ? Value : "")); }
    static TValue FromOrdinal(const TTypeInfo* Type, Int64 Ordinal);
    // A float of a float type (TDate, TTime, a Currency given as a number).
    static TValue FromFloat(const TTypeInfo* Type, double Value);
    static TValue FromArray(const TTypeInfo* Type, std::vector<TValue> Items);
    // A record read through a pointer that must stay valid while the value is used.
    static TValue FromRecord(const TTypeInfo* Type, const void* Data);

    bool IsEmpty() const { return FType == nullptr; }
    const TTypeInfo* TypeInfo() const { return FType; }
    TTypeKind Kind() const { return FType ? FType->Kind : tkUnknown; }
    // Integers, characters, enumerations (Booleans among them) and Int64.
    bool IsOrdinal() const;

    // Reads; EInvalidCast when the kind does not fit.
    Int64 AsOrdinal() const;
    Integer AsInteger() const;
    Int64 AsInt64() const;
    bool AsBoolean() const;
    double AsExtended() const; // floats and ordinals
    Currency AsCurrency() const;
    std::string AsString() const; // strings and characters
    // The held text of a string kind, without a copy; nullptr for any other
    // kind (characters among them: AsString makes their text).
    const std::string* StringPtr() const noexcept {
        return Kind() == tkString || Kind() == tkLString || Kind() == tkWString || Kind() == tkUString
                   ? std::get_if<std::string>(&FData)
                   : nullptr;
    }
    TObject* AsObject() const;    // objects; nullptr for the empty value
    Variant AsVariant() const;
    const std::shared_ptr<void>& AsInterface() const;
    const void* RecordData() const;
    Int64 GetArrayLength() const;
    const TValue& GetArrayElement(Int64 Index) const;

    // The value as a C++ type, through the reads above.
    template <typename T> T AsType() const;

    // The plain text of any value: numbers in the general form, Booleans and
    // enumerations by identifier, strings as they are, objects as
    // "(ClassName @ address)", arrays as "[a, b]", records as "(record)",
    // the empty value as "(empty)".
    std::string ToString() const;

private:
    using Items = std::shared_ptr<const std::vector<TValue>>;
    const TTypeInfo* FType = nullptr;
    std::variant<std::monostate, Int64, double, Currency, std::string, TObject*, std::shared_ptr<void>, Variant, Items,
                 const void*>
        FData;
};

// --- fields and attributes --------------------------------------------------------

// The base of attributes that mark fields and types.
class TCustomAttribute {
public:
    virtual ~TCustomAttribute() = default;
};

using TAttributes = std::vector<std::shared_ptr<const TCustomAttribute>>;

namespace rtl {
// The first attribute of class A, nullptr when none.
template <typename A> const A* FindAttribute(const TAttributes& Attributes) {
    for (const auto& attribute : Attributes)
        if (const auto* found = dynamic_cast<const A*>(attribute.get())) return found;
    return nullptr;
}
} // namespace rtl

struct TRttiField {
    std::string Name;
    const TTypeInfo* FieldType = nullptr;
    TAttributes Attributes;
    // The field's value in an instance: the object as a const TObject*, or
    // the record's data.
    std::function<TValue(const void* Instance)> GetValue;

    template <typename A> const A* GetAttribute() const { return rtl::FindAttribute<A>(Attributes); }
};

struct TRttiType {
    std::string Name;
    TTypeKind Kind = tkRecord;
    size_t InstanceSize = 0;
    TAttributes Attributes;
    std::vector<TRttiField> Fields;

    template <typename A> const A* GetAttribute() const { return rtl::FindAttribute<A>(Attributes); }
};

namespace rtl {

// The instance a field reader gets: a class's readers get the object as a
// const TObject*, a record's readers the record's data.
template <typename Owner> const Owner* RttiOwner(const void* Instance) {
    if constexpr (std::derived_from<Owner, TObject>)
        return dynamic_cast<const Owner*>(static_cast<const TObject*>(Instance));
    else
        return static_cast<const Owner*>(Instance);
}

// The description of Owner's field Member, read through the member pointer.
template <typename Owner, typename T>
TRttiField MakeField(std::string Name, T Owner::*Member, TAttributes Attributes = {}) {
    TRttiField field;
    field.Name = std::move(Name);
    field.FieldType = rtl::TypeInfo<T>();
    field.Attributes = std::move(Attributes);
    field.GetValue = [Member](const void* Instance) { return TValue::From(rtl::RttiOwner<Owner>(Instance)->*Member); };
    return field;
}

// A record field of Owner: the value points into the instance.
template <typename Owner, typename T>
TRttiField MakeRecordField(std::string Name, T Owner::*Member, const TTypeInfo* RecordType,
                           TAttributes Attributes = {}) {
    TRttiField field;
    field.Name = std::move(Name);
    field.FieldType = RecordType;
    field.Attributes = std::move(Attributes);
    field.GetValue = [Member, RecordType](const void* Instance) {
        return TValue::FromRecord(RecordType, &(rtl::RttiOwner<Owner>(Instance)->*Member));
    };
    return field;
}

// The process-wide descriptions of classes, by class name (ASCII case
// ignored). Registering a name twice keeps the first description.
void RegisterRttiType(const TRttiType* Type);
const TRttiType* FindRttiType(std::string_view ClassName);
// The description of the object's class, nullptr when none is registered.
const TRttiType* GetRttiType(const TObject* Object);

} // namespace rtl

// Registers a class description from a unit's source file.
class TRttiRegistrar {
public:
    explicit TRttiRegistrar(const TRttiType* Type) { rtl::RegisterRttiType(Type); }
};

// --- TValue::From and AsType ------------------------------------------------------------

template <typename T> TValue TValue::From(const T& Value) {
    using V = std::remove_cvref_t<T>;
    TValue result;
    result.FType = rtl::TypeInfo<V>();
    if constexpr (std::is_same_v<V, bool>) {
        result.FData = Int64{Value ? 1 : 0};
    } else if constexpr (std::is_enum_v<V>) {
        result.FData = static_cast<Int64>(Value);
    } else if constexpr (std::is_integral_v<V>) {
        result.FData = static_cast<Int64>(Value);
    } else if constexpr (std::is_same_v<V, Currency>) {
        result.FData = Value;
    } else if constexpr (std::is_same_v<V, TDateTime>) {
        result.FData = Value.Value;
    } else if constexpr (std::is_floating_point_v<V>) {
        result.FData = static_cast<double>(Value);
    } else if constexpr (std::is_same_v<V, std::string>) {
        result.FData = Value;
    } else if constexpr (std::is_same_v<V, Variant>) {
        result.FData = Value;
    } else if constexpr (std::is_pointer_v<V>) {
        result.FData = static_cast<TObject*>(const_cast<std::remove_const_t<std::remove_pointer_t<V>>*>(Value));
    } else if constexpr (rtl::IsSharedPtr<V>) {
        using E = std::remove_const_t<typename V::element_type>;
        result.FData = std::static_pointer_cast<void>(std::const_pointer_cast<E>(Value));
    } else {
        // std::vector<E>
        std::vector<TValue> items;
        items.reserve(Value.size());
        for (const auto& item : Value)
            items.push_back(From(static_cast<const typename V::value_type&>(item)));
        result.FData = std::make_shared<const std::vector<TValue>>(std::move(items));
    }
    return result;
}

template <typename T> T TValue::AsType() const {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return AsBoolean();
    } else if constexpr (std::is_enum_v<V>) {
        return static_cast<V>(AsOrdinal());
    } else if constexpr (std::is_integral_v<V>) {
        return static_cast<V>(AsOrdinal());
    } else if constexpr (std::is_same_v<V, Currency>) {
        return AsCurrency();
    } else if constexpr (std::is_same_v<V, TDateTime>) {
        return TDateTime(AsExtended());
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<V>(AsExtended());
    } else if constexpr (std::is_same_v<V, std::string>) {
        return AsString();
    } else if constexpr (std::is_same_v<V, Variant>) {
        return AsVariant();
    } else if constexpr (std::is_pointer_v<V>) {
        return dynamic_cast<V>(AsObject());
    } else if constexpr (rtl::IsSharedPtr<V>) {
        return std::static_pointer_cast<typename V::element_type>(AsInterface());
    } else {
        V items;
        const Int64 count = GetArrayLength();
        items.reserve(static_cast<size_t>(count));
        for (Int64 i = 0; i < count; ++i)
            items.push_back(GetArrayElement(i).template AsType<typename V::value_type>());
        return items;
    }
}
