/*
 * Keeps one shared index of property tables by class name and answers questions about what those
 * tables describe. Static registrars fill the index; a reader gets from an object to its table
 * through ClassName(), then follows the Parent links to properties and methods. The lock covers
 * the index alone: tables are held by pointer and read outside it, so they must outlive their use
 * and stay unchanged.
 */
#include "platform/rtl/rtlPropTables.h"

#include "platform/rtl/rtlUnicode.h"

#include <map>
#include <mutex>

namespace {

struct TPropTables {
    std::mutex Lock;
    // By lower-cased class name; names that differ only in letter case
    // ("TVQLDataItem", "TvqlDataItem") share a key in registration order.
    std::multimap<std::string, const TPropTable*> ByName;
};

TPropTables& PropTables() {
    // Built on the first call, so registrars that run during static initialisation find it ready
    // in whatever order they come.
    static TPropTables tables;
    return tables;
}

} // namespace

namespace rtl {

void RegisterPropTable(const TPropTable* Table) {
    if (Table == nullptr) return;
    TPropTables& tables = PropTables();
    std::lock_guard guard(tables.Lock);
    const std::string key = rtl::ClassNameKey(Table->ClassName);
    const auto [first, last] = tables.ByName.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second->ClassName == Table->ClassName) return;
    // A multimap puts an equal key after those present, which keeps the registration order that
    // FindPropTable's fallback relies on.
    tables.ByName.emplace(key, Table);
}

const TPropTable* FindPropTable(std::string_view ClassName) {
    TPropTables& tables = PropTables();
    std::lock_guard guard(tables.Lock);
    // The table of exactly that name, else the first one registered under it ignoring case.
    const auto [first, last] = tables.ByName.equal_range(rtl::ClassNameKey(ClassName));
    for (auto it = first; it != last; ++it)
        if (it->second->ClassName == ClassName) return it->second;
    return first == last ? nullptr : first->second;
}

const TPropTable* GetPropTable(const TObject* Object) {
    // A class that does not override ClassName() gets the table of the ancestor whose name it
    // reports.
    return Object ? FindPropTable(Object->ClassName()) : nullptr;
}

std::vector<const TPropInfo*> GetPropList(const TPropTable* Table) {
    std::vector<const TPropTable*> chain;
    for (; Table != nullptr; Table = Table->Parent)
        chain.push_back(Table);
    std::vector<const TPropInfo*> list;
    // The chain was collected from the class upwards, hence the reverse walk. A property declared
    // again in a descendant is listed twice.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TPropInfo& info : (*it)->Properties)
            list.push_back(&info);
    return list;
}

const TPropInfo* FindProp(const TPropTable* Table, std::string_view Name) {
    for (; Table != nullptr; Table = Table->Parent)
        for (const TPropInfo& info : Table->Properties)
            if (rtl::SameText(info.Name, Name)) return &info;
    return nullptr;
}

// A method below MinVisibility is skipped without ending the search, so a protected one does not
// hide an ancestor's public one of the same name.
const TMethodInfo* FindMethod(const TPropTable* Table, std::string_view Name, TMemberVisibility MinVisibility) {
    for (; Table != nullptr; Table = Table->Parent)
        for (const TMethodInfo& info : Table->Methods)
            if (info.Visibility >= MinVisibility && rtl::SameText(info.Name, Name)) return &info;
    return nullptr;
}

bool IsDefaultValue(const TObject* Instance, const TPropInfo& Prop) {
    // Must come before GetValue is called: calling an empty std::function throws.
    if (!Prop.HasGetter()) return true;
    const TTypeKind kind = Prop.Kind();
    if (!Prop.HasSetter() && kind != tkClass && kind != tkInterface) return true;
    return IsDefaultPropValue(Prop, Prop.GetValue(Instance));
}

bool IsDefaultPropValue(const TPropInfo& Prop, const TValue& Value) {
    switch (Prop.Kind()) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
        // Without a declared default even 0 is not a default. Sets compare as bit masks: elements
        // 0 and 2 give 5, which matches a Default of 5.
        return Prop.HasDefault() && Value.AsOrdinal() == Prop.Default;
    case tkFloat:
        // Negative zero also passes; NaN does not.
        return Value.AsExtended() == 0.0;
    case tkString:
    case tkLString:
    case tkUString:
    case tkWString:
        if (const std::string* text = Value.StringPtr()) return text->empty();
        return Value.AsString().empty();
    case tkClass:
        return Value.AsObject() == nullptr;
    case tkMethod:
        return false;
    case tkVariant:
        return Value.AsVariant().IsEmpty();
    case tkInterface:
        return Value.IsEmpty() || Value.AsInterface() == nullptr;
    case tkInt64:
        return Value.AsInt64() == 0;
    default:
        return true;
    }
}

TTypeInfo MakeSetTypeInfo(std::string Name, std::vector<std::string> Names) {
    TTypeInfo info;
    info.Kind = tkSet;
    info.Name = std::move(Name);
    // Set values travel as a 64-bit mask, in which the name at index i belongs to bit i.
    info.Size = sizeof(Int64);
    info.EnumNames = std::move(Names);
    return info;
}

const TTypeInfo* WideCharTypeInfo() {
    static const TTypeInfo info = [] {
        TTypeInfo result;
        result.Kind = tkWChar;
        result.Name = "WideChar";
        result.Size = 2;
        return result;
    }();
    return &info;
}

bool IntToIdent(const TIdentMap* Map, int32_t Value, std::string& Ident) {
    if (Map == nullptr) return false;
    // Where entries share a value the earliest wins; Ident is left untouched when none matches.
    for (const TIdentMapEntry& entry : *Map)
        if (entry.Value == Value) {
            Ident = entry.Name;
            return true;
        }
    return false;
}

bool IdentToInt(const TIdentMap* Map, std::string_view Ident, int32_t& Value) {
    if (Map == nullptr) return false;
    for (const TIdentMapEntry& entry : *Map)
        if (SameText(entry.Name, Ident)) {
            Value = entry.Value;
            return true;
        }
    return false;
}

} // namespace rtl

const std::vector<std::string>& TPropInfo::ElementNames() const {
    // The result is a reference, so the empty list has to outlive the call.
    static const std::vector<std::string> none;
    if (PropType != nullptr && (PropType->Kind == tkEnumeration || PropType->Kind == tkSet)) return PropType->EnumNames;
    return none;
}
