/*
 * Generates, from the column lists of the medical tables, two static members of each record:
 * Table() pairs the column names with their fields, and References() lists the columns whose kind
 * is Ref.
 */
#include "modules/medical/medElements.h"

#define MED_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
#define MED_REFERENCE_Ref(Column) #Column,
#define MED_REFERENCE_Val(Column)
// The kind is pasted onto the macro's name: Ref gives the quoted column and a comma, Val gives
// nothing and so leaves the column out.
#define MED_REFERENCE(Column, Field, Type, Kind) MED_REFERENCE_##Kind(Column)

// Function-local statics are built on the first call, so other static objects can use them during
// start-up.
#define MED_TABLE(Name, NAME)                                                                                          \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{#Name, R::IsKeyed, {MED_##NAME##_COLUMNS(MED_TABLE_COLUMN)}};  \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{MED_##NAME##_COLUMNS(MED_REFERENCE)};                              \
        return names;                                                                                                  \
    }

MED_TABLES(MED_TABLE)
MED_TABLE(Organs, ORGANS)

#undef MED_TABLE
#undef MED_REFERENCE
#undef MED_REFERENCE_Val
#undef MED_REFERENCE_Ref
#undef MED_TABLE_COLUMN
