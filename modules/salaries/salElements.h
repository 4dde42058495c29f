#pragma once

// Records of the salaries tables (unit salElements; schema:
// resource/salaries.psq): one plain struct per table, one field per column
// in column order, made from the column tables of salConsts.h on the core
// records' base TvqeRecord, so every record is made the same ways and reads
// every type as the core records do:
//
//   TAnxTypesRec a = TAnxTypesRec::Create(transaction, 7);   // by "AntID"; cleared for 0 (no query) or no row
//   TAnxTypesRec b = TAnxTypesRec::Create(command);          // the names present in the command's row
//   TAnxTypesRec c = TAnxTypesRec::Create(params);           // LoadData: the bag's values by name
//   TAnxTypesRec d = TAnxTypesRec::Create(json);             // the object's members by name
//
// A master table's record (keyed by its first column) has UID(), its key as
// decimal text, and the read by an Int64 key; an item table's record (keyed
// by its master and number) has neither. Every reader leaves _Hit, _Tag and
// _Data 0, 0 and nil. The shift items' two times keep only the time of day
// when read from a bag; from a row they are what the time column holds, and
// from JSON Unix seconds (28800 is 1970-01-01 08:00).

#include "modules/salaries/salConsts.h"

#include "core/session/vqeElements.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

namespace salElements {

namespace types {
using Integer = ::Integer;
using Int64 = ::Int64;
using Money = Currency;
using Double = double;
using DateTime = TDateTime;
using Time = TDateTime;
using Text = std::string;
using Boolean = bool;
} // namespace types

// The time of day of Value (its date dropped).
TDateTime TimeOfDay(TDateTime Value);

} // namespace salElements

template <typename TRec, bool Keyed> struct TsalRecord : TvqeRecord<TRec> {
    using TBase = TvqeRecord<TRec>;
    static constexpr bool IsKeyed = Keyed;

    // The key as decimal text ("0" for an empty record).
    std::string UID() const requires Keyed { return TBase::UID(); }

    // Each column from the bag's value of its name, a time column's time of
    // day only; the bookkeeping fields 0.
    void LoadData(TManagedParams& Params) {
        TBase::LoadData(Params);
        TRec::KeepTimesOfDay(static_cast<TRec&>(*this));
    }

    static TRec Create() { return TRec(); }
    static TRec Create(TManagedParams& Params) {
        TRec rec;
        rec.LoadData(Params);
        return rec;
    }
    static TRec Create(const TkvcSQLCommand& Command) { return TBase::Create(Command); }
    static TRec Create(const TJSONValue* Json) { return TBase::Create(Json); }
    // The row of that key on the caller's transaction: cleared for 0, which
    // sends no statement, and when there is no row. Database errors propagate
    // after the command is freed.
    static TRec Create(TkvcSQLTransaction& Transaction, Int64 ID) requires Keyed {
        return TBase::Create(Transaction, ID);
    }
};

#define SAL_RECORD_FIELD(Column, Field, Type, Kind) salElements::types::Type Field{};
#define SAL_TIME_OF_DAY_Time(Field) Record.Field = salElements::TimeOfDay(Record.Field);
#define SAL_TIME_OF_DAY_Integer(Field)
#define SAL_TIME_OF_DAY_Int64(Field)
#define SAL_TIME_OF_DAY_Money(Field)
#define SAL_TIME_OF_DAY_Double(Field)
#define SAL_TIME_OF_DAY_DateTime(Field)
#define SAL_TIME_OF_DAY_Text(Field)
#define SAL_TIME_OF_DAY_Boolean(Field)
#define SAL_TIME_OF_DAY(Column, Field, Type, Kind) SAL_TIME_OF_DAY_##Type(Field)

// The record T<Name>Rec of a table and its pointer type P<Name>Rec.
#define SAL_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TsalRecord<T##Name##Rec, SAL_##NAME##_KEYED> {                                               \
        SAL_##NAME##_COLUMNS(SAL_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();          \
        static void KeepTimesOfDay([[maybe_unused]] T##Name##Rec& Record) { SAL_##NAME##_COLUMNS(SAL_TIME_OF_DAY) }    \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

SAL_RECORD(AnxTypes, ANXTYPES);
SAL_RECORD(Annexes, ANNEXES);
SAL_RECORD(CalcWays, CALCWAYS);
SAL_RECORD(CcwAnnexes, CCWANNEXES);
SAL_RECORD(Employees, EMPLOYEES);
SAL_RECORD(EmpContracts, EMPCONTRACTS);
SAL_RECORD(Shifts, SHIFTS);
SAL_RECORD(ShfItems, SHFITEMS);
SAL_RECORD(EmpShifts, EMPSHIFTS);
SAL_RECORD(EshfItems, ESHFITEMS);
SAL_RECORD(EmpTimes, EMPTIMES);
SAL_RECORD(EptItems, EPTITEMS);
SAL_RECORD(FurKinds, FURKINDS);
SAL_RECORD(EmpFurloughs, EMPFURLOUGHS);
SAL_RECORD(EpfItems, EPFITEMS);
SAL_RECORD(AttendClocks, ATTENDCLOCKS);
SAL_RECORD(AttcItems, ATTCITEMS);
SAL_RECORD(Incidents, INCIDENTS);
SAL_RECORD(IncdItems, INCDITEMS);
SAL_RECORD(Payrolls, PAYROLLS);
SAL_RECORD(ProlItems, PROLITEMS);
SAL_RECORD(ProlAnnexes, PROLANNEXES);

#undef SAL_RECORD
#undef SAL_TIME_OF_DAY
#undef SAL_TIME_OF_DAY_Boolean
#undef SAL_TIME_OF_DAY_Text
#undef SAL_TIME_OF_DAY_DateTime
#undef SAL_TIME_OF_DAY_Double
#undef SAL_TIME_OF_DAY_Money
#undef SAL_TIME_OF_DAY_Int64
#undef SAL_TIME_OF_DAY_Integer
#undef SAL_TIME_OF_DAY_Time
#undef SAL_RECORD_FIELD
