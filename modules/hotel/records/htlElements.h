#pragma once

// Records of the hotel tables (unit htlElements; schema: resource/hotel.psq):
// one plain struct per table, one field per column in column order, made from
// the column tables of htlConsts.h on the core records' base TvqeRecord, so
// every record is made the same ways and reads every type as the core
// records do:
//
//   TRomStatesRec a = TRomStatesRec::Create(transaction, 4);     // by "RmstID"; cleared for 0 (no query) or no row
//   TBookingsRec b = TBookingsRec::Create(transaction, uid);     // by "BokUID", the text bound; cleared for ""
//   TBookingsRec c = TBookingsRec::Create(command);              // the names present in the command's row
//   TBookingsRec d = TBookingsRec::Create(params);               // LoadData: the bag's values by name
//   TBookingsRec e = TBookingsRec::Create(json);                 // the object's members by name
//
// A record keyed by an integer has UID(), its key as decimal text; one keyed
// by a text has the field UID; TBokPricesRec has neither and no read by key.
// A read by key selects the table's own columns (s<Table>Fields), so the
// names Bookings and BokStates rows carry only through the views stay
// cleared. Every reader leaves _Hit, _Tag and _Data 0 and nil.

#include "modules/hotel/records/htlConsts.h"

#include "modules/stock/records/stcElements.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace htlElements {

// A new command of the transaction over the row of Table whose first column
// of Columns equals Key (bound as a parameter), executed with its first row
// loaded; nullptr for an empty key (no statement) or no row. A number key is
// vqeElements::OpenRow's.
std::unique_ptr<TkvcSQLCommand> OpenRow(TkvcSQLTransaction& Transaction, const std::string& Table,
                                        const std::vector<std::string>& Columns, const std::string& Key);

} // namespace htlElements

template <typename TRec, ThtlKey Key> struct ThtlRecord : TvqeRecord<TRec> {
    using TBase = TvqeRecord<TRec>;
    // Keyed by a number (UID() and the read by an Int64 key).
    static constexpr bool IsKeyed = Key == HtlKeyInteger;

    std::string UID() const requires(Key == HtlKeyInteger) { return TBase::UID(); }

    static TRec Create() { return TRec(); }
    static TRec Create(bool) { return TRec(); }
    static TRec Create(TManagedParams& Params) { return TBase::Create(Params); }
    static TRec Create(const TkvcSQLCommand& Command) { return TBase::Create(Command); }
    static TRec Create(const TJSONValue* Json) { return TBase::Create(Json); }

    // The table's row of that key on the caller's transaction; database
    // errors propagate after the command is freed.
    static TRec Create(TkvcSQLTransaction& Transaction, Int64 ID) requires(Key == HtlKeyInteger) {
        if (ID == 0) return TRec();
        return FromRow(vqeElements::OpenRow(Transaction, TRec::SourceName, TRec::Fields(), ID));
    }
    static TRec Create(TkvcSQLTransaction& Transaction, const std::string& UID) requires(Key == HtlKeyText) {
        return FromRow(htlElements::OpenRow(Transaction, TRec::SourceName, TRec::Fields(), UID));
    }

private:
    static TRec FromRow(const std::unique_ptr<TkvcSQLCommand>& Command) {
        return Command ? TBase::Create(*Command) : TRec();
    }
};

#define HTL_NO_COLUMNS(C)
#define HTL_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

// The record T<Name>Rec of a table and its pointer type P<Name>Rec: the
// columns of Lead (the sub-account columns, or none), the table's own, then
// the names of More that only views or documents carry.
#define HTL_RECORD(Name, NAME, Lead, More)                                                                             \
    struct T##Name##Rec : ThtlRecord<T##Name##Rec, HTL_##NAME##_KEY> {                                                 \
        Lead(HTL_RECORD_FIELD) HTL_##NAME##_COLUMNS(HTL_RECORD_FIELD) More(HTL_RECORD_FIELD) static const              \
            vqeElements::TRecordTable<T##Name##Rec>& Table();                                                          \
        static const std::vector<std::string>& Fields();                                                               \
        static constexpr const char* SourceName = #Name;                                                               \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

HTL_RECORD(Hotels, HOTELS, HTL_SUBACCOUNT_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(Guests, GUESTS, HTL_SUBACCOUNT_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(RomStates, ROMSTATES, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(RomClasses, ROMCLASSES, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(RomData, ROMDATA, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(BokGroups, BOKGROUPS, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(Bookings, BOOKINGS, HTL_NO_COLUMNS, HTL_BOOKINGS_MORE);
HTL_RECORD(BokStates, BOKSTATES, HTL_NO_COLUMNS, HTL_BOKSTATES_MORE);
HTL_RECORD(BokActions, BOKACTIONS, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(BokClasses, BOKCLASSES, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(BokPrices, BOKPRICES, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(BokContracts, BOKCONTRACTS, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(BokEntries, BOKENTRIES, HTL_NO_COLUMNS, HTL_NO_COLUMNS);
HTL_RECORD(BokDues, BOKDUES, HTL_NO_COLUMNS, HTL_NO_COLUMNS);

#undef HTL_RECORD
#undef HTL_RECORD_FIELD
#undef HTL_NO_COLUMNS
