#pragma once

// Property tables: the published properties and the methods of classes,
// declared by hand, for the code that read them from the compiler's run-time
// type information (objects to JSON, the object text filers, methods found by
// name).
//
// A class declares one table: its name, its parent's table, its published
// properties in declaration order and the methods that may be looked up (name,
// visibility, a caller). The unit registers the table under the class name
// from a static TPropTableRegistrar; an object's table is found by its
// ClassName(). Walks run ancestors first; look-ups ignore ASCII case.
//
// A property has a name, a type (whose kind, enumeration or set names and
// float type the filers read), a getter, an optional setter, an optional
// stored test, a declared default (rtl::NoDefault when none; meaningful for
// the ordinal kinds) and, for integer types, an optional table of named
// constants:
//
//   const TPropTable TPoint::Table{"TPoint", &TBase::Table,
//       {rtl::MakeProp("X", &TPoint::X, &TPoint::SetX).WithDefault(0),
//        rtl::MakeProp("Tag", &TPoint::Tag, &TPoint::SetTag).WithStored(&TPoint::IsTagStored)},
//       {rtl::MakeMethod("Move", mvPublic, &TPoint::Move)}};
//   static TPropTableRegistrar registrar(&TPoint::Table);

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlSet.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

enum TMemberVisibility : int { mvPrivate, mvProtected, mvPublic, mvPublished };

namespace rtl {
// The declared default of a property that declares none.
inline constexpr int32_t NoDefault = INT32_MIN; // 0x80000000

namespace detail {
// The run-time classes already found to be Owners whose Owner part and
// TObject part both sit at the start of the object. A property's getter or
// setter checks its instance on every call; across libraries a dynamic_cast
// compares class names up the hierarchy, so each class is checked that way
// once and then known by its type_info's address. A slot holds one class;
// classes that share a slot take turns, each found again by a dynamic_cast.
template <typename Owner> struct TKnownOwners {
    static constexpr size_t Slots = 8;
    static inline std::atomic<const std::type_info*> Classes[Slots] = {};

    static std::atomic<const std::type_info*>& SlotOf(const std::type_info* Class) {
        return Classes[(reinterpret_cast<uintptr_t>(Class) >> 4) % Slots];
    }
};

// Whether Owner can be reached from TObject by a static_cast (no virtual
// inheritance on the way).
template <typename Owner>
concept StaticallyDerived = requires(const TObject* Instance) { static_cast<const Owner*>(Instance); };
} // namespace detail

// The instance as Owner; nullptr when it is nullptr or no Owner.
template <typename Owner> const Owner* TryInstanceAs(const TObject* Instance) {
    if constexpr (std::is_same_v<Owner, TObject>) {
        return Instance;
    } else if constexpr (detail::StaticallyDerived<Owner>) {
        if (Instance == nullptr) return nullptr;
        const std::type_info* type = &typeid(*Instance);
        // The object's start costs a read of its class's table, no search.
        const bool atStart = dynamic_cast<const void*>(Instance) == static_cast<const void*>(Instance);
        auto& slot = detail::TKnownOwners<Owner>::SlotOf(type);
        if (atStart && slot.load(std::memory_order_relaxed) == type) return static_cast<const Owner*>(Instance);
        const auto* owner = dynamic_cast<const Owner*>(Instance);
        if (owner != nullptr && atStart && static_cast<const void*>(owner) == static_cast<const void*>(Instance))
            slot.store(type, std::memory_order_relaxed);
        return owner;
    } else {
        return dynamic_cast<const Owner*>(Instance);
    }
}

// The instance as Owner; EInvalidCast when it is not one.
template <typename Owner> const Owner* InstanceAs(const TObject* Instance) {
    const Owner* owner = TryInstanceAs<Owner>(Instance);
    if (owner == nullptr) throw EInvalidCast("Invalid class typecast");
    return owner;
}
} // namespace rtl

// A named integer constant of an integer type ("clRed" = 0x0000FF).
struct TIdentMapEntry {
    int32_t Value = 0;
    std::string Name;
};
using TIdentMap = std::vector<TIdentMapEntry>;

struct TPropInfo {
    std::string Name;
    const TTypeInfo* PropType = nullptr;
    // The property's value on an instance of the class (or a descendant).
    // Empty for a property without a getter.
    std::function<TValue(const TObject* Instance)> GetValue;
    // For a getter that returns a reference to a std::string: that string
    // itself, read without a copy. Empty for other getters.
    std::function<const std::string*(const TObject* Instance)> GetStringRef;
    // Empty for a read-only property.
    std::function<void(TObject* Instance, const TValue& Value)> SetValue;
    // The stored test; empty means stored.
    std::function<bool(const TObject* Instance)> StoredProc;
    // The declared default, rtl::NoDefault when none is declared.
    int32_t Default = rtl::NoDefault;
    // Named constants of an integer type (both ways), nullptr when none.
    const TIdentMap* Constants = nullptr;

    TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
    bool HasGetter() const { return static_cast<bool>(GetValue); }
    bool HasSetter() const { return static_cast<bool>(SetValue); }
    bool HasDefault() const { return Default != rtl::NoDefault; }
    bool IsStored(const TObject* Instance) const { return !StoredProc || StoredProc(Instance); }
    bool IsCurrency() const { return Kind() == tkFloat && PropType->FloatType == ftCurr; }
    // The element names of an enumeration or set type; empty for other kinds.
    const std::vector<std::string>& ElementNames() const;

    TPropInfo WithDefault(int32_t Value) && {
        Default = Value;
        return std::move(*this);
    }
    TPropInfo WithConstants(const TIdentMap* Map) && {
        Constants = Map;
        return std::move(*this);
    }
    TPropInfo WithStored(std::function<bool(const TObject* Instance)> Test) && {
        StoredProc = std::move(Test);
        return std::move(*this);
    }
    // A stored test that is a const member function of Owner.
    template <typename Owner> TPropInfo WithStored(bool (Owner::*Test)() const) && {
        StoredProc = [Test](const TObject* Instance) {
            const auto* owner = rtl::TryInstanceAs<Owner>(Instance);
            return owner != nullptr && (owner->*Test)();
        };
        return std::move(*this);
    }
    // A constant stored flag (stored false: never written).
    TPropInfo WithStored(bool Stored) && {
        if (Stored)
            StoredProc = nullptr;
        else
            StoredProc = [](const TObject*) { return false; };
        return std::move(*this);
    }
    // Another description of the same C++ type (TDate over TDateTime, a
    // character over an integer code).
    TPropInfo WithType(const TTypeInfo* Type) && {
        PropType = Type;
        return std::move(*this);
    }
};

// Calls a method on an instance with its arguments; the empty value for a
// method without a result.
using TMethodCode = std::function<TValue(TObject* Instance, const std::vector<TValue>& Args)>;

struct TMethodInfo {
    std::string Name;
    TMemberVisibility Visibility = mvPublic;
    TMethodCode Code;
};

struct TPropTable {
    std::string ClassName;
    const TPropTable* Parent = nullptr;
    std::vector<TPropInfo> Properties; // published, in declaration order
    std::vector<TMethodInfo> Methods;
};

namespace rtl {

// Registering a class name twice keeps the first table.
void RegisterPropTable(const TPropTable* Table);
const TPropTable* FindPropTable(std::string_view ClassName);
// The table of the object's class; nullptr for nullptr or a class without one.
const TPropTable* GetPropTable(const TObject* Object);
// The published properties of the class and its ancestors, ancestors first.
std::vector<const TPropInfo*> GetPropList(const TPropTable* Table);
// The first property of that name, the class's own before its ancestors'.
const TPropInfo* FindProp(const TPropTable* Table, std::string_view Name);
// The first method of that name whose visibility is at least MinVisibility,
// the class's own before its ancestors'.
const TMethodInfo* FindMethod(const TPropTable* Table, std::string_view Name,
                              TMemberVisibility MinVisibility = mvPublic);


// A read-only property read through a const getter.
template <typename Owner, typename R> TPropInfo MakeProp(std::string Name, R (Owner::*Getter)() const) {
    using T = std::remove_cvref_t<R>;
    TPropInfo info;
    info.Name = std::move(Name);
    info.PropType = rtl::TypeInfo<T>();
    info.GetValue = [Getter](const TObject* Instance) {
        return TValue::From<T>((InstanceAs<Owner>(Instance)->*Getter)());
    };
    if constexpr (std::is_same_v<R, const std::string&>)
        info.GetStringRef = [Getter](const TObject* Instance) { return &(InstanceAs<Owner>(Instance)->*Getter)(); };
    return info;
}

// A property with a getter and a setter.
template <typename Owner, typename R, typename S>
TPropInfo MakeProp(std::string Name, R (Owner::*Getter)() const, void (Owner::*Setter)(S)) {
    TPropInfo info = MakeProp(std::move(Name), Getter);
    info.SetValue = [Setter](TObject* Instance, const TValue& Value) {
        auto* owner = const_cast<Owner*>(InstanceAs<Owner>(Instance));
        (owner->*Setter)(Value.AsType<std::remove_cvref_t<S>>());
    };
    return info;
}

namespace detail {
template <typename Owner, typename Method, typename R, typename... A, size_t... I>
TValue CallMethod(TObject* Instance, Method M, const std::vector<TValue>& Args, std::index_sequence<I...>) {
    if (Args.size() != sizeof...(A)) throw EArgumentException("Wrong number of arguments");
    auto* owner = const_cast<Owner*>(InstanceAs<Owner>(Instance));
    if constexpr (std::is_void_v<R>) {
        (owner->*M)(Args[I].template AsType<std::remove_cvref_t<A>>()...);
        return TValue();
    } else {
        return TValue::From<std::remove_cvref_t<R>>((owner->*M)(Args[I].template AsType<std::remove_cvref_t<A>>()...));
    }
}
} // namespace detail

template <typename Owner, typename R, typename... A>
TMethodInfo MakeMethod(std::string Name, TMemberVisibility Visibility, R (Owner::*Method)(A...)) {
    TMethodCode code = [Method](TObject* Instance, const std::vector<TValue>& Args) {
        return detail::CallMethod<Owner, decltype(Method), R, A...>(Instance, Method, Args,
                                                                    std::index_sequence_for<A...>());
    };
    return TMethodInfo{std::move(Name), Visibility, std::move(code)};
}

template <typename Owner, typename R, typename... A>
TMethodInfo MakeMethod(std::string Name, TMemberVisibility Visibility, R (Owner::*Method)(A...) const) {
    TMethodCode code = [Method](TObject* Instance, const std::vector<TValue>& Args) {
        return detail::CallMethod<Owner, decltype(Method), R, A...>(Instance, Method, Args,
                                                                    std::index_sequence_for<A...>());
    };
    return TMethodInfo{std::move(Name), Visibility, std::move(code)};
}

// Whether the property's current value is its default, which the object
// text writers leave out: true without a getter; true without a setter unless
// the kind is object or interface; for the ordinal kinds (integer, character,
// enumeration, set, wide character) true when a default is declared and the
// value equals it; floats when 0.0; strings when empty; objects and
// interfaces when nil; variants when unassigned; Int64 when 0; false for
// methods; true for every other kind.
bool IsDefaultValue(const TObject* Instance, const TPropInfo& Prop);
// The same for a value already read through the property's getter (a
// property that has a getter, and a setter unless it is an object or interface).
bool IsDefaultPropValue(const TPropInfo& Prop, const TValue& Value);

// A set property over TSet<E, N> of at most 64 members: the value is the
// bit mask of the members, SetType a tkSet description with the element names.
template <typename Owner, typename E, size_t N>
TPropInfo MakeSetProp(std::string Name, const TTypeInfo* SetType, TSet<E, N> (Owner::*Getter)() const,
                      void (Owner::*Setter)(TSet<E, N>) = nullptr) {
    static_assert(N <= 64, "a set property holds at most 64 members");
    TPropInfo info;
    info.Name = std::move(Name);
    info.PropType = SetType;
    info.GetValue = [Getter, SetType](const TObject* Instance) {
        const TSet<E, N> set = (InstanceAs<Owner>(Instance)->*Getter)();
        Int64 mask = 0;
        for (size_t i = 0; i < N; ++i)
            if (set.Contains(static_cast<E>(i))) mask |= Int64{1} << i;
        return TValue::FromOrdinal(SetType, mask);
    };
    if (Setter != nullptr)
        info.SetValue = [Setter](TObject* Instance, const TValue& Value) {
            const Int64 mask = Value.AsOrdinal();
            TSet<E, N> set;
            for (size_t i = 0; i < N; ++i)
                if (mask & (Int64{1} << i)) set.Include(static_cast<E>(i));
            (const_cast<Owner*>(InstanceAs<Owner>(Instance))->*Setter)(set);
        };
    return info;
}

// A tkSet description whose members are named Names, in element order.
TTypeInfo MakeSetTypeInfo(std::string Name, std::vector<std::string> Names);
// The description of a 16-bit character held as its code (tkWChar).
const TTypeInfo* WideCharTypeInfo();

// The name of a constant of the table, false when the value has none.
bool IntToIdent(const TIdentMap* Map, int32_t Value, std::string& Ident);
// The value of a named constant (ASCII case ignored), false when unknown.
bool IdentToInt(const TIdentMap* Map, std::string_view Ident, int32_t& Value);

} // namespace rtl

// Registers a table from a unit's source file.
class TPropTableRegistrar {
public:
    explicit TPropTableRegistrar(const TPropTable* Table) { rtl::RegisterPropTable(Table); }
};
