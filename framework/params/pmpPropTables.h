#pragma once

// Property tables: the published properties and the methods of classes,
// declared by hand, for the code that read them from the compiler's run-time
// type information (objects to JSON, methods found by name).
//
// A class declares one table: its name, its parent's table, its published
// properties in declaration order (name, type, getter, setter) and the methods
// that may be looked up (name, visibility, a caller). The unit registers the
// table under the class name from a static TPropTableRegistrar; an object's
// table is found by its ClassName(). Walks run ancestors first; look-ups
// ignore ASCII case.
//
//   const TPropTable TPoint::Table{"TPoint", &TBase::Table,
//       {pmpPropTables::MakeProp("X", &TPoint::X, &TPoint::SetX)},
//       {pmpPropTables::MakeMethod("Move", mvPublic, &TPoint::Move)}};
//   static TPropTableRegistrar registrar(&TPoint::Table);
//
// This layer belongs to the runtime library (beside rtlRtti's field
// descriptions); it lives with its first user until it moves there.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlRtti.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

enum TMemberVisibility : int { mvPrivate, mvProtected, mvPublic, mvPublished };

struct TPropInfo {
    std::string Name;
    const TTypeInfo* PropType = nullptr;
    // The property's value on an instance of the class (or a descendant).
    std::function<TValue(const TObject* Instance)> GetValue;
    // Empty for a read-only property.
    std::function<void(TObject* Instance, const TValue& Value)> SetValue;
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

namespace pmpPropTables {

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

// The instance as Owner; EInvalidCast when it is not one.
template <typename Owner> const Owner* InstanceAs(const TObject* Instance) {
    const auto* owner = dynamic_cast<const Owner*>(Instance);
    if (owner == nullptr) throw EInvalidCast("Invalid class typecast");
    return owner;
}

// A read-only property read through a const getter.
template <typename Owner, typename R> TPropInfo MakeProp(std::string Name, R (Owner::*Getter)() const) {
    using T = std::remove_cvref_t<R>;
    TPropInfo info;
    info.Name = std::move(Name);
    info.PropType = rtl::TypeInfo<T>();
    info.GetValue = [Getter](const TObject* Instance) {
        return TValue::From<T>((InstanceAs<Owner>(Instance)->*Getter)());
    };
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

} // namespace pmpPropTables

// Registers a table from a unit's source file.
class TPropTableRegistrar {
public:
    explicit TPropTableRegistrar(const TPropTable* Table) { pmpPropTables::RegisterPropTable(Table); }
};
