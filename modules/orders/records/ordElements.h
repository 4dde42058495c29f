#pragma once

// Records of the order tables (unit ordElements; schema: resource/orders.psq):
// one plain struct per table, one field per column in column order, made from
// the column tables of ordConsts.h on the stock records' base TstcRecord
// (modules/stock/records/stcElements.h), so they are made, read and compared exactly
// as the stock and core records are:
//
//   TOrdersRec a = TOrdersRec::Create(transaction, id); // select by "OrdID"; cleared for 0 (no query) or no row
//   TOrdersRec b = TOrdersRec::Create(command);         // the columns present in the command's current row
//   TOrdersRec c = TOrdersRec::Create(params);          // LoadData: the bag's values by column name
//   TOrdersRec d = TOrdersRec::Create(json);            // the object's members by column name
//
// Only Orders, OrdDayLimits and OrdStates have a key of their own; the other
// eight records have neither UID() nor Create(transaction, id), which the
// compiler enforces. Ids of orders, lines' orders, bills, models and
// sessions are 64-bit. The database keeps OrdInfo, OrdTotals and OrdStates;
// the records only read.

#include "modules/orders/records/ordConsts.h"

#include "modules/stock/records/stcElements.h"

#define ORD_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

// The record T<Name>Rec of a table and its pointer type P<Name>Rec.
#define ORD_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, ORD_##NAME##_KEYED> {                                               \
        ORD_##NAME##_COLUMNS(ORD_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();          \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

// Orders, their summaries and lines.
ORD_RECORD(Orders, ORDERS);
ORD_RECORD(OrdInfo, ORDINFO);
ORD_RECORD(OrdItems, ORDITEMS);
ORD_RECORD(OrdStages, ORDSTAGES);
ORD_RECORD(OrdTotals, ORDTOTALS);
ORD_RECORD(OtmSerials, OTMSERIALS);
ORD_RECORD(OtmTaxes, OTMTAXES);
// Day limits, states and the material tables.
ORD_RECORD(OrdDayLimits, ORDDAYLIMITS);
ORD_RECORD(OrdStates, ORDSTATES);
ORD_RECORD(OrdMatConvert, ORDMATCONVERT);
ORD_RECORD(OrdMatModels, ORDMATMODELS);

#undef ORD_RECORD
#undef ORD_RECORD_FIELD
