/*
 * Defines the two static lookups of the eleven order records: Table(), which pairs each column
 * name with the member that holds it, and References(), which names the columns of kind Ref. Both
 * expand the same ORD_..._COLUMNS lists the header makes the fields from, so a column added there
 * reaches fields, table and references together. Each list is a function-local static, built on
 * first call and shared after that.
 */
#include "modules/orders/records/ordElements.h"

// --- the column tables -------------------------------------------------------------------------

#define ORD_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
// Gives the quoted name with its comma, while the Val twin gives nothing, so Val columns vanish
// from the list. A third kind would not compile without its own macro.
#define ORD_REFERENCE_Ref(Column) #Column,
#define ORD_REFERENCE_Val(Column)
#define ORD_REFERENCE(Column, Field, Type, Kind) ORD_REFERENCE_##Kind(Column)

// The alias R is needed by ORD_TABLE_COLUMN, which writes each member pointer as &R::Field.
#define ORD_TABLE(Name, NAME)                                                                                          \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{#Name, R::IsKeyed, {ORD_##NAME##_COLUMNS(ORD_TABLE_COLUMN)}};  \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{ORD_##NAME##_COLUMNS(ORD_REFERENCE)};                              \
        return names;                                                                                                  \
    }

ORD_TABLE(Orders, ORDERS)
ORD_TABLE(OrdInfo, ORDINFO)
ORD_TABLE(OrdItems, ORDITEMS)
ORD_TABLE(OrdStages, ORDSTAGES)
ORD_TABLE(OrdTotals, ORDTOTALS)
ORD_TABLE(OtmSerials, OTMSERIALS)
ORD_TABLE(OtmTaxes, OTMTAXES)
ORD_TABLE(OrdDayLimits, ORDDAYLIMITS)
ORD_TABLE(OrdStates, ORDSTATES)
ORD_TABLE(OrdMatConvert, ORDMATCONVERT)
ORD_TABLE(OrdMatModels, ORDMATMODELS)

#undef ORD_TABLE
#undef ORD_REFERENCE
#undef ORD_REFERENCE_Val
#undef ORD_REFERENCE_Ref
#undef ORD_TABLE_COLUMN
