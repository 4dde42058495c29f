/*
 * Builds, for each services record, the table that ties column names to record fields and the list
 * of columns that refer to other rows. Both come from the column lists in the header, expanded
 * through different macros, so a column added there reaches them without an edit here. Each is a
 * function-local static, made on its first call and shared by later ones. IsReference searches
 * such a list on behalf of the records' own test of a column name.
 */
#include "modules/services/srvElements.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace srvElements {

bool IsReference(const std::vector<std::string>& References, std::string_view Column) {
    return std::any_of(References.begin(), References.end(),
                       [&](const std::string& Name) { return rtl::SameText(Name, Column); });
}

} // namespace srvElements

namespace {

// The element columns open the services record in the core's order.
constexpr bool SrvElementColumnsAreTheCoresOrder() {
    constexpr std::array<std::string_view, 15> names{SRV_ELEMENT_COLUMNS(SRV_COLUMN_NAME)};
    // Compared position by position at compile time, so a renamed or reordered element column
    // stops the build at the static_assert below.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] != sElementsFields[i]) return false;
    return true;
}
static_assert(SrvElementColumnsAreTheCoresOrder());

} // namespace

// --- the column tables -------------------------------------------------------------------------

#define SRV_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
#define SRV_REFERENCE_Ref(Column) #Column,
#define SRV_REFERENCE_Val(Column)
// Pastes Kind into a macro name: Ref yields the quoted column with its comma, Val yields nothing.
// SrvDescriptors thus lists "SdscMaster" and "SdscDescriptor", while SdscNumber drops out.
#define SRV_REFERENCE(Column, Field, Type, Kind) SRV_REFERENCE_##Kind(Column)

#define SRV_TABLE(Name, Lead, Own)                                                                                     \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{                                                               \
            #Name, R::IsKeyed, {Lead(SRV_TABLE_COLUMN) Own(SRV_TABLE_COLUMN)}};                                        \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{Lead(SRV_REFERENCE) Own(SRV_REFERENCE)};                           \
        return names;                                                                                                  \
    }

SRV_TABLE(Services, SRV_ELEMENT_COLUMNS, SRV_SERVICES_COLUMNS)
SRV_TABLE(SrvDescriptors, SRV_NO_COLUMNS, SRV_SRVDESCRIPTORS_COLUMNS)
SRV_TABLE(SrvAccExpense, SRV_NO_COLUMNS, SRV_SRVACCEXPENSE_COLUMNS)
SRV_TABLE(SrvBills, SRV_NO_COLUMNS, SRV_SRVBILLS_COLUMNS)
SRV_TABLE(SbilAccExpense, SRV_NO_COLUMNS, SRV_SBILACCEXPENSE_COLUMNS)

#undef SRV_TABLE
#undef SRV_REFERENCE
#undef SRV_REFERENCE_Val
#undef SRV_REFERENCE_Ref
#undef SRV_TABLE_COLUMN
