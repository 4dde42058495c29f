/*
 * Turns the schema's column lists into the run-time tables by which the web records are read. Each
 * WEB_TABLE line defines the two static functions its record declares: Table() pairs column names
 * with pointers to the record's fields, and References() names the columns marked Ref. The
 * record's fields come from the same list, so names, fields and order cannot drift apart. Both
 * results are built on the first call and shared afterwards.
 */
#include "modules/store/webElements.h"

// --- the column tables -------------------------------------------------------------------------

#define WEB_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
// The column's kind picks the macro by its name: Ref adds the quoted column name and a comma, Val
// adds nothing. A column of another kind does not compile until it gets a macro here.
#define WEB_REFERENCE_Ref(Column) #Column,
#define WEB_REFERENCE_Val(Column)
#define WEB_REFERENCE(Column, Field, Type, Kind) WEB_REFERENCE_##Kind(Column)

// The table is named twice because the preprocessor cannot change case: WebOrders gives
// TWebOrdersRec and the SQL name, WEBORDERS gives WEB_WEBORDERS_COLUMNS. The alias R must stay,
// since WEB_TABLE_COLUMN takes its field pointers through it.
#define WEB_TABLE(Name, NAME)                                                                                          \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{#Name, R::IsKeyed, {WEB_##NAME##_COLUMNS(WEB_TABLE_COLUMN)}};  \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::References() {                                                       \
        static const std::vector<std::string> names{WEB_##NAME##_COLUMNS(WEB_REFERENCE)};                              \
        return names;                                                                                                  \
    }

WEB_TABLE(WebSites, WEBSITES)
WEB_TABLE(WebRegistry, WEBREGISTRY)
WEB_TABLE(WebSessions, WEBSESSIONS)
WEB_TABLE(WebLogs, WEBLOGS)
WEB_TABLE(WebCarts, WEBCARTS)
WEB_TABLE(WebUsers, WEBUSERS)
WEB_TABLE(WusrClasses, WUSRCLASSES)
WEB_TABLE(WbusGroups, WBUSGROUPS)
WEB_TABLE(WusrAddresses, WUSRADDRESSES)
WEB_TABLE(WebOrders, WEBORDERS)
WEB_TABLE(WordItems, WORDITEMS)
WEB_TABLE(WordPayments, WORDPAYMENTS)
WEB_TABLE(WordLogs, WORDLOGS)
WEB_TABLE(WordCoupons, WORDCOUPONS)
WEB_TABLE(WsitCoupons, WSITCOUPONS)
WEB_TABLE(UserCoupons, USERCOUPONS)
WEB_TABLE(WsitShippers, WSITSHIPPERS)
WEB_TABLE(WsitZones, WSITZONES)
WEB_TABLE(WzonRates, WZONRATES)
WEB_TABLE(WebCountries, WEBCOUNTRIES)
WEB_TABLE(WbcnGroups, WBCNGROUPS)
WEB_TABLE(WsitImages, WSITIMAGES)
WEB_TABLE(WsitMatCountries, WSITMATCOUNTRIES)
WEB_TABLE(WsitMbrDiscounts, WSITMBRDISCOUNTS)
WEB_TABLE(WsubMaterials, WSUBMATERIALS)

#undef WEB_TABLE
#undef WEB_REFERENCE
#undef WEB_REFERENCE_Val
#undef WEB_REFERENCE_Ref
#undef WEB_TABLE_COLUMN
