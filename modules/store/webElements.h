#pragma once

// Records of the web tables (unit webElements; schema: resource/store.psq),
// the tables the outside web shop shares with the back office: one plain
// struct per table, one field per column in column order, made from the
// column tables of stfConsts.h on the stock records' base TstcRecord
// (modules/stock/records/stcElements.h), so they are made, read and compared as the
// stock, order and core records are:
//
//   TWebOrdersRec a = TWebOrdersRec::Create(transaction, id); // select by "WordID"; cleared for 0 (no query) or no row
//   TWebOrdersRec b = TWebOrdersRec::Create(command);         // the columns present in the command's current row
//   TWebOrdersRec c = TWebOrdersRec::Create(params);          // LoadData: the bag's values by column name
//   TWebOrdersRec d = TWebOrdersRec::Create(json);            // the object's members by column name
//
// Only the 14 tables whose first column is their own id (WebSites,
// WebSessions, WebLogs, WebUsers, WusrClasses, WbusGroups, WusrAddresses,
// WebOrders, WordPayments, WordLogs, WsitCoupons, UserCoupons, WebCountries,
// WbcnGroups) have UID() and Create(transaction, id), which the compiler
// enforces; the id parameter is 64-bit for all of them.
//
// TWebUsersRec carries WusrPassword, the user's credential on the web shop,
// as the row holds it: nothing of the back office shows, logs or writes it.
// The records only read; the agent, the synchroniser and the screens write
// the tables with statements of their own.

#include "modules/store/stfConsts.h"

#include "modules/stock/records/stcElements.h"

#define WEB_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};

// The record T<Name>Rec of a table and its pointer type P<Name>Rec.
#define WEB_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, WEB_##NAME##_KEYED> {                                               \
        WEB_##NAME##_COLUMNS(WEB_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();          \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

// Sites and the web shop's own run-time data.
WEB_RECORD(WebSites, WEBSITES);
WEB_RECORD(WebRegistry, WEBREGISTRY);
WEB_RECORD(WebSessions, WEBSESSIONS);
WEB_RECORD(WebLogs, WEBLOGS);
WEB_RECORD(WebCarts, WEBCARTS);
// Web users, their classes, groups and addresses.
WEB_RECORD(WebUsers, WEBUSERS);
WEB_RECORD(WusrClasses, WUSRCLASSES);
WEB_RECORD(WbusGroups, WBUSGROUPS);
WEB_RECORD(WusrAddresses, WUSRADDRESSES);
// Orders, their lines, payments, logs and coupons.
WEB_RECORD(WebOrders, WEBORDERS);
WEB_RECORD(WordItems, WORDITEMS);
WEB_RECORD(WordPayments, WORDPAYMENTS);
WEB_RECORD(WordLogs, WORDLOGS);
WEB_RECORD(WordCoupons, WORDCOUPONS);
// Coupons.
WEB_RECORD(WsitCoupons, WSITCOUPONS);
WEB_RECORD(UserCoupons, USERCOUPONS);
// Shipping and countries.
WEB_RECORD(WsitShippers, WSITSHIPPERS);
WEB_RECORD(WsitZones, WSITZONES);
WEB_RECORD(WzonRates, WZONRATES);
WEB_RECORD(WebCountries, WEBCOUNTRIES);
WEB_RECORD(WbcnGroups, WBCNGROUPS);
// How the site presents the materials.
WEB_RECORD(WsitImages, WSITIMAGES);
WEB_RECORD(WsitMatCountries, WSITMATCOUNTRIES);
WEB_RECORD(WsitMbrDiscounts, WSITMBRDISCOUNTS);
WEB_RECORD(WsubMaterials, WSUBMATERIALS);

#undef WEB_RECORD
#undef WEB_RECORD_FIELD
