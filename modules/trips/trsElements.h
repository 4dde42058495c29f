#pragma once

// Records of the trips tables (schema: resource/trips.psq): one plain struct
// per table, one field per column in column order, made from the column
// tables of trsConsts.h on the stock records' base, so every record is made
// the same ways and reads every type as the core records do:
//
//   TTripOrdersRec a = TTripOrdersRec::Create(transaction, 5000000001);  // by "TpoID"; cleared for 0 (no query) or no row
//   TTpoItemsRec b = TTpoItemsRec::Create(command);                      // the names present in the command's row
//   TBusesRec c = TBusesRec::Create(params);                             // LoadData: the bag's values by name
//   TTripPricesRec d = TTripPricesRec::Create(json);                     // the object's members by name
//
// Drivers, BusTypes, Buses, TripDealers, TripPrices, TripOrders and TptmBuses
// are keyed by their first column and have UID() (the key as decimal text,
// 64-bit ids whole) and the read by id; TpoItems, TptmInfo and BusAssignments
// have neither. Every reader leaves _Hit, _Tag and _Data 0 and nil; a double
// read from JSON (TpoEqu) keeps four decimals.

#include "modules/trips/trsConsts.h"

#include "modules/stock/records/stcElements.h"

#include <string>
#include <vector>

#define TRS_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

#define TRS_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, TRS_##NAME##_KEYED> {                                               \
        TRS_##NAME##_COLUMNS(TRS_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();          \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*;

TRS_TABLES(TRS_RECORD)

#undef TRS_RECORD
#undef TRS_RECORD_FIELD
