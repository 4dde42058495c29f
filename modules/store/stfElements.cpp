/*
 * Defines Table() and References() for the production and mobile customer records by expanding
 * STF_TABLE once per record. Both functions walk the same column list with a different per-column
 * macro, so the field map and the list of reference columns cannot drift apart.
 */
#include "modules/store/stfElements.h"

// --- the column tables -------------------------------------------------------------------------

#define STF_NO_COLUMNS(C)
// Relies on the alias R that Table() declares, and pairs the column's quoted name with a pointer
// to its member.
#define STF_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
// Kind is pasted onto STF_REFERENCE_, so Ref adds the quoted name and a comma while Val adds
// nothing. A new kind needs its own macro here.
#define STF_REFERENCE_Ref(Column) #Column,
#define STF_REFERENCE_Val(Column)
#define STF_REFERENCE(Column, Field, Type, Kind) STF_REFERENCE_##Kind(Column)

// Lead is itself a column-list macro, expanded before the record's own columns. The statics are
// built on the first call and returned by reference.
#define STF_TABLE(Name, NAME, Lead)                                                                                    \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{                                                               \
            R::SourceName, R::IsKeyed, {Lead(STF_TABLE_COLUMN) STF_##NAME##_COLUMNS(STF_TABLE_COLUMN)}};               \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{Lead(STF_REFERENCE) STF_##NAME##_COLUMNS(STF_REFERENCE)};          \
        return names;                                                                                                  \
    }

STF_TABLE(ProdActivities, PRODACTIVITIES, STF_NO_COLUMNS)
STF_TABLE(PactDevices, PACTDEVICES, STF_NO_COLUMNS)
STF_TABLE(ProdCycles, PRODCYCLES, STF_NO_COLUMNS)
STF_TABLE(PcycDevices, PCYCDEVICES, STF_NO_COLUMNS)
STF_TABLE(PactDepreciations, PACTDEPRECIATIONS, STF_NO_COLUMNS)
STF_TABLE(PactInfo, PACTINFO, STF_NO_COLUMNS)
STF_TABLE(MobCustomers, MOBCUSTOMERS, STC_ELEMENT_COLUMNS)

#undef STF_TABLE
#undef STF_REFERENCE
#undef STF_REFERENCE_Val
#undef STF_REFERENCE_Ref
#undef STF_TABLE_COLUMN
#undef STF_NO_COLUMNS
