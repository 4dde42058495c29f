/*
 * Gives the record structs their column tables, each the table's name, its keyed flag and pairs of
 * column name and member pointer. The macros expand the same column lists that declare the struct
 * fields, so the two cannot drift apart.
 */
#include "modules/salaries/salElements.h"

namespace salElements {

TDateTime TimeOfDay(TDateTime vValue) {
    return rtl::TimeOf(vValue);
}

} // namespace salElements

// --- the column tables -------------------------------------------------------------------------

#define SAL_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},

// Name is pasted into the record's type and quoted as the table's name, while the capital NAME
// picks the column list and so must name the same table. The table is a local static, built at the
// first call, which keeps it usable from other static initialisers in whatever order they run.
#define SAL_TABLE(Name, NAME)                                                                                          \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{#Name, R::IsKeyed, {SAL_##NAME##_COLUMNS(SAL_TABLE_COLUMN)}};  \
        return table;                                                                                                  \
    }

SAL_TABLE(AnxTypes, ANXTYPES)
SAL_TABLE(Annexes, ANNEXES)
SAL_TABLE(CalcWays, CALCWAYS)
SAL_TABLE(CcwAnnexes, CCWANNEXES)
SAL_TABLE(Employees, EMPLOYEES)
SAL_TABLE(EmpContracts, EMPCONTRACTS)
SAL_TABLE(Shifts, SHIFTS)
SAL_TABLE(ShfItems, SHFITEMS)
SAL_TABLE(EmpShifts, EMPSHIFTS)
SAL_TABLE(EshfItems, ESHFITEMS)
SAL_TABLE(EmpTimes, EMPTIMES)
SAL_TABLE(EptItems, EPTITEMS)
SAL_TABLE(FurKinds, FURKINDS)
SAL_TABLE(EmpFurloughs, EMPFURLOUGHS)
SAL_TABLE(EpfItems, EPFITEMS)
SAL_TABLE(AttendClocks, ATTENDCLOCKS)
SAL_TABLE(AttcItems, ATTCITEMS)
SAL_TABLE(Incidents, INCIDENTS)
SAL_TABLE(IncdItems, INCDITEMS)
SAL_TABLE(Payrolls, PAYROLLS)
SAL_TABLE(ProlItems, PROLITEMS)
SAL_TABLE(ProlAnnexes, PROLANNEXES)

#undef SAL_TABLE
#undef SAL_TABLE_COLUMN
