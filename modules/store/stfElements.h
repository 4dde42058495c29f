#pragma once

// Records of the production tables and of the mobile customers (unit
// stfElements; schema: resource/store.psq), made from the column tables of
// stfConsts.h on the stock records' base TstcRecord exactly as the web
// records of webElements.h are:
//
//   TProdActivitiesRec a = TProdActivitiesRec::Create(transaction, id); // by "PactID"; cleared for 0 or no row
//   TPactInfoRec info = TPactInfoRec::Create(transaction, id);          // the row of viewPactInfo by "PinfMaster"
//
// ProdActivities, ProdCycles, PactDepreciations, the summary view PactInfo
// and MobCustomers (by ElmID, 32-bit) have UID() and Create(transaction, id);
// PactDevices and PcycDevices have neither. TProdActivitiesRec keeps
// Depreciation as a 32-bit integer and EndDate as the day number the
// database derives (the closing end for a closed activity, past any cycle for
// an open one). TMobCustomersRec opens with the element columns, then its
// Mcust columns; its own creation date is CreateDate_ (column
// McustCreateDate_), read from that member or value only.

#include "modules/store/stfConsts.h"

#include "modules/stock/records/stcConsts.h"
#include "modules/stock/records/stcElements.h"

#define STF_NO_COLUMNS(C)
#define STF_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

// The record T<Name>Rec read from the table or view Source: the columns of
// Lead (the element columns, or none), then its own.
#define STF_RECORD(Name, NAME, Source, Lead)                                                                           \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, STF_##NAME##_KEYED> {                                               \
        Lead(STF_RECORD_FIELD) STF_##NAME##_COLUMNS(STF_RECORD_FIELD) static const vqeElements::TRecordTable<          \
            T##Name##Rec>& Table();                                                                                    \
        static const std::vector<std::string>& References();                                                           \
        static constexpr const char* SourceName = Source;                                                              \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

STF_RECORD(ProdActivities, PRODACTIVITIES, "ProdActivities", STF_NO_COLUMNS);
STF_RECORD(PactDevices, PACTDEVICES, "PactDevices", STF_NO_COLUMNS);
STF_RECORD(ProdCycles, PRODCYCLES, "ProdCycles", STF_NO_COLUMNS);
STF_RECORD(PcycDevices, PCYCDEVICES, "PcycDevices", STF_NO_COLUMNS);
STF_RECORD(PactDepreciations, PACTDEPRECIATIONS, "PactDepreciations", STF_NO_COLUMNS);
STF_RECORD(PactInfo, PACTINFO, "viewPactInfo", STF_NO_COLUMNS);
STF_RECORD(MobCustomers, MOBCUSTOMERS, "MobCustomers", STC_ELEMENT_COLUMNS);

#undef STF_RECORD
#undef STF_RECORD_FIELD
#undef STF_NO_COLUMNS
