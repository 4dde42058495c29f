#pragma once

// Records of the medical tables (unit medElements; schema: resource/medical.psq):
// one plain struct per table, one field per column in column order, made from
// the column tables of medConsts.h on the stock records' base, so every
// record is made the same ways and reads every type as the core records do:
//
//   TClinicsRec a = TClinicsRec::Create(transaction, 12);   // by "ClncID"; cleared for 0 (no query) or no row
//   TPntEntryRec b = TPntEntryRec::Create(command);          // the names present in the command's row
//   TPntEntryRec c = TPntEntryRec::Create(params);           // LoadData: the bag's values by name
//   TMedicalMapsRec d = TMedicalMapsRec::Create(json);       // the object's members by name
//
// The 15 records whose table is keyed by its first column have UID() (the
// key as decimal text, 64-bit ids whole) and the read by id; PntInfo,
// PrscItems, MdblTaxes, UsrMedOptions, DrSrvLimits and MedicalMaps have
// neither. Every reader leaves _Hit, _Tag and _Data 0 and nil.

#include "modules/medical/medConsts.h"

#include "modules/stock/records/stcElements.h"

#include <string>
#include <vector>

#define MED_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

#define MED_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, MED_##NAME##_KEYED> {                                               \
        MED_##NAME##_COLUMNS(MED_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();          \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*;

MED_TABLES(MED_RECORD)
MED_RECORD(Organs, ORGANS)

#undef MED_RECORD
#undef MED_RECORD_FIELD
