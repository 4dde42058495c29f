#include "framework/params/pmpPropTables.h"

#include "platform/rtl/rtlUnicode.h"

#include <map>
#include <mutex>

namespace {

struct TPropTables {
    std::mutex Lock;
    std::map<std::string, const TPropTable*> ByName; // lower-cased class names
};

TPropTables& PropTables() {
    static TPropTables tables;
    return tables;
}

} // namespace

namespace pmpPropTables {

void RegisterPropTable(const TPropTable* Table) {
    if (Table == nullptr) return;
    TPropTables& tables = PropTables();
    std::lock_guard guard(tables.Lock);
    tables.ByName.emplace(rtl::ClassNameKey(Table->ClassName), Table);
}

const TPropTable* FindPropTable(std::string_view ClassName) {
    TPropTables& tables = PropTables();
    std::lock_guard guard(tables.Lock);
    const auto found = tables.ByName.find(rtl::ClassNameKey(ClassName));
    return found == tables.ByName.end() ? nullptr : found->second;
}

const TPropTable* GetPropTable(const TObject* Object) {
    return Object ? FindPropTable(Object->ClassName()) : nullptr;
}

std::vector<const TPropInfo*> GetPropList(const TPropTable* Table) {
    std::vector<const TPropTable*> chain;
    for (; Table != nullptr; Table = Table->Parent)
        chain.push_back(Table);
    std::vector<const TPropInfo*> list;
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

const TMethodInfo* FindMethod(const TPropTable* Table, std::string_view Name, TMemberVisibility MinVisibility) {
    for (; Table != nullptr; Table = Table->Parent)
        for (const TMethodInfo& info : Table->Methods)
            if (info.Visibility >= MinVisibility && rtl::SameText(info.Name, Name)) return &info;
    return nullptr;
}

} // namespace pmpPropTables
