/*
 * Gives each trips record its two static tables by expanding the column lists of trsConsts.h: the
 * record table that maps column names to struct fields, and the list of reference columns.
 */
#include "modules/trips/trsElements.h"

#define TRS_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
// A Ref column adds its quoted name and a comma and a Val column adds nothing, so References()
// lists just the Ref columns.
#define TRS_REFERENCE_Ref(Column) #Column,
#define TRS_REFERENCE_Val(Column)
#define TRS_REFERENCE(Column, Field, Type, Kind) TRS_REFERENCE_##Kind(Column)

// Function-local statics build each table on its first call, so other static initialisers can use
// them.
#define TRS_TABLE(Name, NAME)                                                                                          \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{#Name, R::IsKeyed, {TRS_##NAME##_COLUMNS(TRS_TABLE_COLUMN)}};  \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{TRS_##NAME##_COLUMNS(TRS_REFERENCE)};                              \
        return names;                                                                                                  \
    }

TRS_TABLES(TRS_TABLE)

#undef TRS_TABLE
#undef TRS_REFERENCE
#undef TRS_REFERENCE_Val
#undef TRS_REFERENCE_Ref
#undef TRS_TABLE_COLUMN
