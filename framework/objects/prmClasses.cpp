#include "framework/objects/prmClasses.h"

#include "framework/params/pmpPropTables.h"

const TPropTable TprmNameObject::Table{
    "TprmNameObject", nullptr, {pmpPropTables::MakeProp("Name", &TprmNameObject::Name, &TprmNameObject::SetName)}, {}};

const TPropTable TprmNameIDObject::Table{
    "TprmNameIDObject",
    &TprmNameObject::Table,
    {pmpPropTables::MakeProp("ID", &TprmNameIDObject::ID, &TprmNameIDObject::SetID)},
    {}};

namespace {
const TPropTableRegistrar NameObjectTable(&TprmNameObject::Table);
const TPropTableRegistrar NameIDObjectTable(&TprmNameIDObject::Table);
} // namespace

namespace prmClasses {

void QuickSortList(std::vector<void*>& List, const TListSortCompare& Compare) {
    if (!List.empty()) QuickSortList(List, 0, static_cast<Int64>(List.size()) - 1, Compare);
}

void QuickSortList(std::vector<void*>& List, Int64 First, Int64 Last, const TListSortCompare& Compare) {
    QuickSortRange(
        First, Last, [&List](Int64 i) { return List.at(static_cast<size_t>(i)); }, Compare,
        [&List](Int64 i, Int64 j) { std::swap(List.at(static_cast<size_t>(i)), List.at(static_cast<size_t>(j))); });
}

} // namespace prmClasses
