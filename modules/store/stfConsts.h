/*
 * Describes the store's tables once, as macros that hand each column to a macro chosen by the
 * caller, so whatever is built from a table follows the same columns in the same order. The second
 * half applies this itself: a small local macro keeps the column's name and drops the other three
 * arguments, which turns each table into a compile-time array of names. Nothing runs and no state
 * is kept; the row order is the only thing that ties an array index to a column. Changing a row
 * here therefore changes the array and everything else expanded from that table.
 */
#pragma once

// The store's tables (unit stfConsts; schema: resource/store.psq): one column
// table per table, and the column names of each as a constant array
// s<Table>Fields, exported for other libraries.
//
// A table WEB_<TABLE>_COLUMNS(C) (the 25 web tables the outside web shop
// shares) or STF_<TABLE>_COLUMNS(C) (production and mobile customers) calls
// C(Column, Field, Type, Kind) once per column, in column order, as the stock
// and order tables do (modules/stock/records/stcConsts.h): the column's full name,
// the record field it fills (the name without the table's prefix; a column
// ending in Class fills ClassFld), the field's type (Integer, Int64, Money,
// Double, DateTime, Text, Boolean) and its kind: Ref for an id naming another
// row (null in the database, 0 in the record; the schema stores a written 0
// as null), Val for any other value. <TABLE>_KEYED says whether the table's
// first column is its own key.
//
// Columns of another type in the database than in the record: the id arrays
// WugpItems, WcgpItems and WzonCountries (integer[]) and WzonShippers
// (text[]) are read as their array text ("{3,17,42}", "{}", "" for null);
// PactEndDate is a day number (days since 1899-12-30), a double in both.
// MobCustomers opens with the element columns (STC_ELEMENT_COLUMNS of
// stcConsts.h); its table and array hold its eight Mcust columns only.
// PactInfo is the view viewPactInfo, keyed by PinfMaster.

#include <array>
#include <string>
#include <string_view>

// --- the web tables -------------------------------------------------------------------------------

#define WEB_WEBSITES_KEYED true
// The table emits nothing until C is given, and C must accept four arguments. Every row but the
// last ends in a backslash, which splices the rows into one macro; a row added at the end needs a
// backslash put on the row before it. A double-slash comment cannot stand inside, since after
// splicing it would swallow the rows that follow. The token C is replaced wherever it stands
// alone, so no column, field or type may be spelled just C.
#define WEB_WEBSITES_COLUMNS(C)                                                                                        \
    C(WsitID, ID, Integer, Val)                                                                                        \
    C(WsitName, Name, Text, Val)                                                                                       \
    C(WsitCode, Code, Text, Val)                                                                                       \
    C(WsitData, Data, Text, Val)                                                                                       \
    C(WsitGuid, Guid, Text, Val)

// The flags are the plain tokens true and false, so they can be used as template arguments or in
// if constexpr. With false here, WregGuid is an ordinary text value although it comes first, and
// generic code that takes the first column as the row's id must leave this table out.
#define WEB_WEBREGISTRY_KEYED false
// Data is an Integer here, an Int64 in WebLogs and Text in WebSites and WebCarts. A field name
// fixes no type across tables, so code shared between them has to take the type from the row.
#define WEB_WEBREGISTRY_COLUMNS(C)                                                                                     \
    C(WregGuid, Guid, Text, Val)                                                                                       \
    C(WregData, Data, Integer, Val)                                                                                    \
    C(WregName, Name, Text, Val)                                                                                       \
    C(WregValue, Value, Text, Val)                                                                                     \
    C(WregCreateDate, CreateDate, DateTime, Val)

#define WEB_WEBSESSIONS_KEYED true
// ID is 64-bit while User and Site are 32-bit, so a session id must not pass through an Integer on
// its way to another record. User and Site are Ref: a session without a user reads as User 0, but
// its database column is null, so a query for such sessions has to test for null and not compare
// with 0.
#define WEB_WEBSESSIONS_COLUMNS(C)                                                                                     \
    C(WsesID, ID, Int64, Val)                                                                                          \
    C(WsesUser, User, Integer, Ref)                                                                                    \
    C(WsesSite, Site, Integer, Ref)                                                                                    \
    C(WsesIPAddress, IPAddress, Text, Val)                                                                             \
    C(WsesLastAccess, LastAccess, DateTime, Val)                                                                       \
    C(WsesCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(WsesUUID, UUID, Text, Val)                                                                                       \
    C(WsesNote, Note, Text, Val)                                                                                       \
    C(WsesIsClosed, IsClosed, Boolean, Val)                                                                            \
    C(WsesIsPined, IsPined, Boolean, Val)

#define WEB_WEBLOGS_KEYED true
// Holds the same Guid, Data, Name, Value and CreateDate fields as WebRegistry, but adds a key and
// a site and widens Data to Int64. Copying a log's Data into a registry record would cut off
// values beyond the 32-bit range, for example 3000000000.
#define WEB_WEBLOGS_COLUMNS(C)                                                                                         \
    C(WlogID, ID, Int64, Val)                                                                                          \
    C(WlogSite, Site, Integer, Ref)                                                                                    \
    C(WlogGuid, Guid, Text, Val)                                                                                       \
    C(WlogData, Data, Int64, Val)                                                                                      \
    C(WlogName, Name, Text, Val)                                                                                       \
    C(WlogValue, Value, Text, Val)                                                                                     \
    C(WlogCreateDate, CreateDate, DateTime, Val)

#define WEB_WEBCARTS_KEYED false
// Site and User are Val here although they are Ref in WebSessions and WebOrders. A 0 in either one
// is thus an ordinary value and is not turned into null on writing, so a row with User 0 is found
// by comparing with 0. Changing them to Ref would change what is stored for that row.
#define WEB_WEBCARTS_COLUMNS(C)                                                                                        \
    C(WcrtSite, Site, Integer, Val)                                                                                    \
    C(WcrtUser, User, Integer, Val)                                                                                    \
    C(WcrtData, Data, Text, Val)

#define WEB_WEBUSERS_KEYED true
// Country is free text and WebCountry is a reference, two separate columns that nothing here keeps
// in step. The last row is one of the two places where the field name departs from the column:
// WusrClass fills ClassFld, while the array still holds "WusrClass". Code that derives a field
// name by cutting off the prefix has to make this exception.
#define WEB_WEBUSERS_COLUMNS(C)                                                                                        \
    C(WusrID, ID, Integer, Val)                                                                                        \
    C(WusrEmail, Email, Text, Val)                                                                                     \
    C(WusrName, Name, Text, Val)                                                                                       \
    C(WusrPassword, Password, Text, Val)                                                                               \
    C(WusrPhone, Phone, Text, Val)                                                                                     \
    C(WusrBirthday, Birthday, DateTime, Val)                                                                           \
    C(WusrCountry, Country, Text, Val)                                                                                 \
    C(WusrCity, City, Text, Val)                                                                                       \
    C(WusrCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(WusrIsDisabled, IsDisabled, Boolean, Val)                                                                        \
    C(WusrIsConfirmed, IsConfirmed, Boolean, Val)                                                                      \
    C(WusrWebCountry, WebCountry, Integer, Ref)                                                                        \
    C(WusrIsAdmin, IsAdmin, Boolean, Val)                                                                              \
    C(WusrAccount, Account, Integer, Ref)                                                                              \
    C(WusrClass, ClassFld, Integer, Ref)

#define WEB_WUSRCLASSES_KEYED true
// Price is an Integer Val and not a Money amount, so it cannot carry a fraction, and 0 is kept as
// a real value. DiscountRate is Money here and in the coupon tables but Double on an order's
// items, so moving a rate between them needs a conversion.
#define WEB_WUSRCLASSES_COLUMNS(C)                                                                                     \
    C(WuscsID, ID, Integer, Val)                                                                                       \
    C(WuscsName, Name, Text, Val)                                                                                      \
    C(WuscsCode, Code, Text, Val)                                                                                      \
    C(WuscsPrice, Price, Integer, Val)                                                                                 \
    C(WuscsDiscountRate, DiscountRate, Money, Val)

#define WEB_WBUSGROUPS_KEYED true
// Items reaches the record as one string, so a reader has to strip the braces and split on commas
// itself. It must first tell the two empty forms apart: "" has no braces to strip, and "{}" leaves
// nothing between them. Treating either as one element would yield a bogus id.
#define WEB_WBUSGROUPS_COLUMNS(C)                                                                                      \
    C(WugpID, ID, Integer, Val)                                                                                        \
    C(WugpName, Name, Text, Val)                                                                                       \
    C(WugpItems, Items, Text, Val)

#define WEB_WUSRADDRESSES_KEYED true
// State and TaxRegion are Text here, whereas the fields of the same names in WebOrders are an
// Integer Val and an Integer Ref, so an address cannot be copied into an order field by field.
// PostCode, TaxNumber and IDNumber are Text as well, which keeps leading zeros: "01234" stays five
// characters and must not go through a number.
#define WEB_WUSRADDRESSES_COLUMNS(C)                                                                                   \
    C(WusadID, ID, Integer, Val)                                                                                       \
    C(WusadUser, User, Integer, Ref)                                                                                   \
    C(WusadName, Name, Text, Val)                                                                                      \
    C(WusadUserName, UserName, Text, Val)                                                                              \
    C(WusadWebCountry, WebCountry, Integer, Ref)                                                                       \
    C(WusadState, State, Text, Val)                                                                                    \
    C(WusadCity, City, Text, Val)                                                                                      \
    C(WusadDistrict, District, Text, Val)                                                                              \
    C(WusadPhone, Phone, Text, Val)                                                                                    \
    C(WusadPostCode, PostCode, Text, Val)                                                                              \
    C(WusadAddress, Address, Text, Val)                                                                                \
    C(WusadIsBusiness, IsBusiness, Boolean, Val)                                                                       \
    C(WusadTaxNumber, TaxNumber, Text, Val)                                                                            \
    C(WusadTaxRegion, TaxRegion, Text, Val)                                                                            \
    C(WusadIDNumber, IDNumber, Text, Val)                                                                              \
    C(WusadCompany, Company, Text, Val)                                                                                \
    C(WusadData, Data, Text, Val)

// The key is WordID, an Int64. Tables that carry an order's id in an Order field use the same
// width, and any variable that holds an order id needs it too.
#define WEB_WEBORDERS_KEYED true
// The ids mix widths: Session, PayRefID, StateID and Journal are Int64, while Site, User, Cur,
// Warehouse, Branch, Address, TaxRegion and Coupon are Integer. StateID and State stand side by
// side but differ in kind: StateID 0 means no row and is null in the database, while State 0 is a
// stored value. Shipper is Text and Val, so the rule that a written 0 becomes null does not touch
// it.
#define WEB_WEBORDERS_COLUMNS(C)                                                                                       \
    C(WordID, ID, Int64, Val)                                                                                          \
    C(WordSite, Site, Integer, Ref)                                                                                    \
    C(WordUser, User, Integer, Ref)                                                                                    \
    C(WordCode, Code, Text, Val)                                                                                       \
    C(WordCount, Count, Integer, Val)                                                                                  \
    C(WordCur, Cur, Integer, Ref)                                                                                      \
    C(WordEqu, Equ, Double, Val)                                                                                       \
    C(WordTotal, Total, Money, Val)                                                                                    \
    C(WordWarehouse, Warehouse, Integer, Ref)                                                                          \
    C(WordBranch, Branch, Integer, Ref)                                                                                \
    C(WordDoc, Doc, Text, Val)                                                                                         \
    C(WordNote, Note, Text, Val)                                                                                       \
    C(WordSession, Session, Int64, Ref)                                                                                \
    C(WordAddress, Address, Integer, Ref)                                                                              \
    C(WordTaxRegion, TaxRegion, Integer, Ref)                                                                          \
    C(WordCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(WordIsCanceled, IsCanceled, Boolean, Val)                                                                        \
    C(WordIsCompleted, IsCompleted, Boolean, Val)                                                                      \
    C(WordPayRefID, PayRefID, Int64, Ref)                                                                              \
    C(WordStateID, StateID, Int64, Ref)                                                                                \
    C(WordState, State, Integer, Val)                                                                                  \
    C(WordJournal, Journal, Int64, Ref)                                                                                \
    C(WordIsSynced, IsSynced, Boolean, Val)                                                                            \
    C(WordIsDeleted, IsDeleted, Boolean, Val)                                                                          \
    C(WordDeleteDate, DeleteDate, DateTime, Val)                                                                       \
    C(WordCoupon, Coupon, Integer, Ref)                                                                                \
    C(WordShipper, Shipper, Text, Val)                                                                                 \
    C(WordVolumetric, Volumetric, Money, Val)                                                                          \
    C(WordShipperFees, ShipperFees, Money, Val)

// Not keyed: WortmMaster comes first but does not identify an item by itself, so updating or
// deleting by the first column alone is not a way to reach a single row.
#define WEB_WORDITEMS_KEYED false
// Amounts are split between two types. Qnt, TaxRate, Tax, Total, Debit and Credit are Money;
// UntSize, Price, DiscountRate, Discount, IncrementRate and Increment are Double. A calculation
// across them, such as a quantity times a price, mixes both, so the result has to be converted to
// the target field's type before it is stored or compared. Element, Unity, Category, Variety and
// Batch are Ref, so 0 stands for none given, while Master and Number keep a 0 as written.
#define WEB_WORDITEMS_COLUMNS(C)                                                                                       \
    C(WortmMaster, Master, Int64, Val)                                                                                 \
    C(WortmNumber, Number, Integer, Val)                                                                               \
    C(WortmBarcode, Barcode, Text, Val)                                                                                \
    C(WortmElement, Element, Integer, Ref)                                                                             \
    C(WortmUnity, Unity, Integer, Ref)                                                                                 \
    C(WortmCategory, Category, Integer, Ref)                                                                           \
    C(WortmVariety, Variety, Integer, Ref)                                                                             \
    C(WortmBatch, Batch, Integer, Ref)                                                                                 \
    C(WortmUntSize, UntSize, Double, Val)                                                                              \
    C(WortmQnt, Qnt, Money, Val)                                                                                       \
    C(WortmPrice, Price, Double, Val)                                                                                  \
    C(WortmTaxRate, TaxRate, Money, Val)                                                                               \
    C(WortmTax, Tax, Money, Val)                                                                                       \
    C(WortmDiscountRate, DiscountRate, Double, Val)                                                                    \
    C(WortmDiscount, Discount, Double, Val)                                                                            \
    C(WortmIncrementRate, IncrementRate, Double, Val)                                                                  \
    C(WortmIncrement, Increment, Double, Val)                                                                          \
    C(WortmTotal, Total, Money, Val)                                                                                   \
    C(WortmNote, Note, Text, Val)                                                                                      \
    C(WortmDebit, Debit, Money, Val)                                                                                   \
    C(WortmCredit, Credit, Money, Val)                                                                                 \
    C(WortmSerial, Serial, Text, Val)

#define WEB_WORDPAYMENTS_KEYED true
// Order is a Ref here but a Val in WordLogs and WordCoupons. A payment with Order 0 is therefore
// stored with null and belongs to no order, while a 0 in the other two tables stays 0. A join or
// search on Order has to follow the table's own kind. IsOK and IsCash are independent flags, and
// neither is derived from the other here.
#define WEB_WORDPAYMENTS_COLUMNS(C)                                                                                    \
    C(WorpyID, ID, Int64, Val)                                                                                         \
    C(WorpyOrder, Order, Int64, Ref)                                                                                   \
    C(WorpyUser, User, Integer, Ref)                                                                                   \
    C(WorpyCode, Code, Text, Val)                                                                                      \
    C(WorpyPayGuid, PayGuid, Text, Val)                                                                                \
    C(WorpyPayName, PayName, Text, Val)                                                                                \
    C(WorpyCur, Cur, Integer, Ref)                                                                                     \
    C(WorpyEqu, Equ, Double, Val)                                                                                      \
    C(WorpyTotal, Total, Money, Val)                                                                                   \
    C(WorpyDoc, Doc, Text, Val)                                                                                        \
    C(WorpyNote, Note, Text, Val)                                                                                      \
    C(WorpySession, Session, Int64, Ref)                                                                               \
    C(WorpyCreateDate, CreateDate, DateTime, Val)                                                                      \
    C(WorpyIsOK, IsOK, Boolean, Val)                                                                                   \
    C(WorpyIsCash, IsCash, Boolean, Val)                                                                               \
    C(WorpyData, Data, Text, Val)

#define WEB_WORDLOGS_KEYED true
// WorlgClass fills ClassFld, like WusrClass, but as a Val: here 0 is a class value of its own and
// is stored, whereas 0 in a user's class means none. WebSession and AppSession are two distinct
// Int64 references, so a log row can hold either, both or none, with 0 in the record for each one
// that is null. The column WorlgGUID gives the field GUID in capitals, unlike the Guid fields
// elsewhere, and identifiers are case-sensitive.
#define WEB_WORDLOGS_COLUMNS(C)                                                                                        \
    C(WorlgID, ID, Int64, Val)                                                                                         \
    C(WorlgOrder, Order, Int64, Val)                                                                                   \
    C(WorlgClass, ClassFld, Integer, Val)                                                                              \
    C(WorlgData, Data, Integer, Val)                                                                                   \
    C(WorlgGUID, GUID, Text, Val)                                                                                      \
    C(WorlgRefID, RefID, Int64, Ref)                                                                                   \
    C(WorlgNote, Note, Text, Val)                                                                                      \
    C(WorlgWebSession, WebSession, Int64, Ref)                                                                         \
    C(WorlgAppSession, AppSession, Int64, Ref)                                                                         \
    C(WorlgCreateDate, CreateDate, DateTime, Val)

#define WEB_WORDCOUPONS_KEYED false
// Order and Coupon are both Val while Site and User are Ref, so only the latter two read back as 0
// from a null. The table is not keyed, and Order in first place must not be taken for a row id.
// DiscountRate is held in the row itself, so a reader gets it without looking up the coupon.
#define WEB_WORDCOUPONS_COLUMNS(C)                                                                                     \
    C(WocpOrder, Order, Int64, Val)                                                                                    \
    C(WocpSite, Site, Integer, Ref)                                                                                    \
    C(WocpUser, User, Integer, Ref)                                                                                    \
    C(WocpCoupon, Coupon, Integer, Val)                                                                                \
    C(WocpDiscountRate, DiscountRate, Money, Val)

#define WEB_WSITCOUPONS_KEYED true
// Site, User, UserGroup, Element, MbrGroup and Department are Ref, so a 0 in the record means that
// the coupon names none, and a query for such coupons must test for null. ForUser is a separate
// Boolean next to User: setting one does not change the other. Barcode is Text and Val, so it has
// no such 0 form and its empty value is the empty string.
#define WEB_WSITCOUPONS_COLUMNS(C)                                                                                     \
    C(WcopID, ID, Integer, Val)                                                                                        \
    C(WcopSite, Site, Integer, Ref)                                                                                    \
    C(WcopCode, Code, Text, Val)                                                                                       \
    C(WcopName, Name, Text, Val)                                                                                       \
    C(WcopUser, User, Integer, Ref)                                                                                    \
    C(WcopUserGroup, UserGroup, Integer, Ref)                                                                          \
    C(WcopBarcode, Barcode, Text, Val)                                                                                 \
    C(WcopElement, Element, Integer, Ref)                                                                              \
    C(WcopMbrGroup, MbrGroup, Integer, Ref)                                                                            \
    C(WcopFromDate, FromDate, DateTime, Val)                                                                           \
    C(WcopToDate, ToDate, DateTime, Val)                                                                               \
    C(WcopDiscountRate, DiscountRate, Money, Val)                                                                      \
    C(WcopNote, Note, Text, Val)                                                                                       \
    C(WcopForUser, ForUser, Boolean, Val)                                                                              \
    C(WcopDepartment, Department, Integer, Ref)

#define WEB_USERCOUPONS_KEYED true
// Coupon is an Int64 Val here, while WcopID, WordCoupon and WocpCoupon are Integer. Comparing the
// two widths is fine in C++, but assigning this one to an Integer field narrows it, so the range
// has to be known first.
#define WEB_USERCOUPONS_COLUMNS(C)                                                                                     \
    C(UcopID, ID, Int64, Val)                                                                                          \
    C(UcopCoupon, Coupon, Int64, Val)                                                                                  \
    C(UcopUser, User, Integer, Ref)                                                                                    \
    C(UcopNote, Note, Text, Val)                                                                                       \
    C(UcopAppSession, AppSession, Int64, Ref)                                                                          \
    C(UcopCreateDate, CreateDate, DateTime, Val)

#define WEB_WSITSHIPPERS_KEYED false
// UUID comes first and is Text, yet the table counts as not keyed, so generic code for keyed
// tables does not cover it. Text also means that code expecting a numeric first column cannot be
// reused here.
#define WEB_WSITSHIPPERS_COLUMNS(C)                                                                                    \
    C(WshprUUID, UUID, Text, Val)                                                                                      \
    C(WshprSite, Site, Integer, Ref)                                                                                   \
    C(WshprName, Name, Text, Val)                                                                                      \
    C(WshprLogo, Logo, Text, Val)                                                                                      \
    C(WshprElement, Element, Integer, Ref)

#define WEB_WSITZONES_KEYED false
// The two array columns need different readers. Countries holds integers, so splitting on commas
// is enough once the braces are gone. Shippers holds text, and PostgreSQL puts an element in
// double quotes when it contains a comma, brace, quote, backslash or space or is empty: the two
// elements "a,b" and "c" arrive as {"a,b",c}, which a plain split would cut into three. States is
// not an array column, so its text carries no such format.
#define WEB_WSITZONES_COLUMNS(C)                                                                                       \
    C(WzonUUID, UUID, Text, Val)                                                                                       \
    C(WzonSite, Site, Integer, Ref)                                                                                    \
    C(WzonName, Name, Text, Val)                                                                                       \
    C(WzonCountries, Countries, Text, Val)                                                                             \
    C(WzonShippers, Shippers, Text, Val)                                                                               \
    C(WzonStates, States, Text, Val)

#define WEB_WZONRATES_KEYED false
// Zone and Shipper are Text, the type of the UUID columns in WsitZones and WsitShippers, and not
// numeric ids. They are Val, so an empty one is not covered by the rule that turns 0 into null.
// Range, Price, Step and Value are all Money, so they can be compared and added without the
// conversions that an order's items need.
#define WEB_WZONRATES_COLUMNS(C)                                                                                       \
    C(WznrZone, Zone, Text, Val)                                                                                       \
    C(WznrShipper, Shipper, Text, Val)                                                                                 \
    C(WznrNumber, Number, Integer, Val)                                                                                \
    C(WznrRange, Range, Money, Val)                                                                                    \
    C(WznrPrice, Price, Money, Val)                                                                                    \
    C(WznrStep, Step, Money, Val)                                                                                      \
    C(WznrValue, Value, Money, Val)

#define WEB_WEBCOUNTRIES_KEYED true
// The key is an Integer, the same width as the WebCountry references in WebUsers and
// WusrAddresses. Cur is a Ref, so a country without a currency row reads as 0 and has to be
// handled before a lookup by that id.
#define WEB_WEBCOUNTRIES_COLUMNS(C)                                                                                    \
    C(WbcnID, ID, Integer, Val)                                                                                        \
    C(WbcnName, Name, Text, Val)                                                                                       \
    C(WbcnCode, Code, Text, Val)                                                                                       \
    C(WbcnCur, Cur, Integer, Ref)

#define WEB_WBCNGROUPS_KEYED true
// Has the same fields and types as WbusGroups, namely ID, Name and Items, so a template written
// against those field names serves both. Only the column names differ, and these have to come from
// the matching array.
#define WEB_WBCNGROUPS_COLUMNS(C)                                                                                      \
    C(WcgpID, ID, Integer, Val)                                                                                        \
    C(WcgpName, Name, Text, Val)                                                                                       \
    C(WcgpItems, Items, Text, Val)

#define WEB_WSITIMAGES_KEYED false
// The third row passes Kind as a field name, although Kind is also the name of the fourth
// parameter in the macro described above. This does no harm: the preprocessor replaces parameters
// once and does not look for them again in the arguments, so the field stays Kind and its kind
// stays Val. Site is the sole Ref in this table.
#define WEB_WSITIMAGES_COLUMNS(C)                                                                                      \
    C(WsmgUUID, UUID, Text, Val)                                                                                       \
    C(WsmgSite, Site, Integer, Ref)                                                                                    \
    C(WsmgKind, Kind, Integer, Val)                                                                                    \
    C(WsmgName, Name, Text, Val)                                                                                       \
    C(WsmgLink, Link, Text, Val)                                                                                       \
    C(WsmgData, Data, Text, Val)                                                                                       \
    C(WsmgGuid, Guid, Text, Val)

#define WEB_WSITMATCOUNTRIES_KEYED false
// Site and Material are Val and keep a 0 as written; only Group turns 0 into null. A row can
// therefore exist with no group, and it reads back with Group 0, which must not be looked up as an
// id.
#define WEB_WSITMATCOUNTRIES_COLUMNS(C)                                                                                \
    C(WsmcSite, Site, Integer, Val)                                                                                    \
    C(WsmcMaterial, Material, Integer, Val)                                                                            \
    C(WsmcGroup, Group, Integer, Ref)

#define WEB_WSITMBRDISCOUNTS_KEYED false
// Opens with Site as a Val, as WebCarts and WsitMatCountries do, so Site 0 can be stored and is
// not the same as null. The table is not keyed, so several rows may share a site, and code must
// not assume that a site finds a single discount.
#define WEB_WSITMBRDISCOUNTS_COLUMNS(C)                                                                                \
    C(WmbrdSite, Site, Integer, Val)                                                                                   \
    C(WmbrdBarcode, Barcode, Text, Val)                                                                                \
    C(WmbrdFromDate, FromDate, DateTime, Val)                                                                          \
    C(WmbrdToDate, ToDate, DateTime, Val)                                                                              \
    C(WmbrdDiscountRate, DiscountRate, Money, Val)

#define WEB_WSUBMATERIALS_KEYED false
// Items is plain text in the database as well as in the record. It shares its field name with the
// integer arrays of WbusGroups and WbcnGroups, but the brace format described for those does not
// apply to it, so their parsing cannot be taken over by field name.
#define WEB_WSUBMATERIALS_COLUMNS(C)                                                                                   \
    C(WsmatBarcode, Barcode, Text, Val)                                                                                \
    C(WsmatItems, Items, Text, Val)

// --- production and mobile customers -----------------------------------------------------------

#define STF_PRODACTIVITIES_KEYED true
// EndDate is the one date here that is not a DateTime. As a day count, 2 is 1900-01-01 and 2.5 is
// noon of that day, so it has to be converted before it is compared with FromDate, ToDate,
// OpenDate or CloseDate. OpenSession and CloseSession are Ref, so an activity without a closing
// session has CloseSession 0 in the record. IsClosed is stored on its own, so setting CloseDate
// alone does not close the record.
#define STF_PRODACTIVITIES_COLUMNS(C)                                                                                  \
    C(PactID, ID, Int64, Val)                                                                                          \
    C(PactDictate, Dictate, Int64, Ref)                                                                                \
    C(PactDevice, Device, Integer, Ref)                                                                                \
    C(PactModel, Model, Integer, Ref)                                                                                  \
    C(PactMaterial, Material, Integer, Ref)                                                                            \
    C(PactEmployee, Employee, Integer, Ref)                                                                            \
    C(PactFromDate, FromDate, DateTime, Val)                                                                           \
    C(PactToDate, ToDate, DateTime, Val)                                                                               \
    C(PactOpenNote, OpenNote, Text, Val)                                                                               \
    C(PactOpenDate, OpenDate, DateTime, Val)                                                                           \
    C(PactOpenSession, OpenSession, Int64, Ref)                                                                        \
    C(PactCloseNote, CloseNote, Text, Val)                                                                             \
    C(PactCloseDate, CloseDate, DateTime, Val)                                                                         \
    C(PactCloseSession, CloseSession, Int64, Ref)                                                                      \
    C(PactIsClosed, IsClosed, Boolean, Val)                                                                            \
    C(PactDepreciation, Depreciation, Integer, Val)                                                                    \
    C(PactEndDate, EndDate, Double, Val)

#define STF_PACTDEVICES_KEYED false
// A link row made of an Integer device and an Int64 activity, both Val. Device comes first, so
// code that fills the two values by position must not put the activity first: its 64-bit id would
// land in the 32-bit field.
#define STF_PACTDEVICES_COLUMNS(C)                                                                                     \
    C(PtdvDevice, Device, Integer, Val)                                                                                \
    C(PtdvActivity, Activity, Int64, Val)

#define STF_PRODCYCLES_KEYED true
// Number is an Int64 here but an Integer in WordItems and WzonRates. UpTime and DownTime are Money
// although they do not look like amounts, so code that reads them as integers or DateTime values
// does not fit. Date and CreateDate are two separate DateTime columns, and a query has to pick the
// one it means.
#define STF_PRODCYCLES_COLUMNS(C)                                                                                      \
    C(PcycID, ID, Int64, Val)                                                                                          \
    C(PcycDevice, Device, Integer, Ref)                                                                                \
    C(PcycNumber, Number, Int64, Val)                                                                                  \
    C(PcycUpTime, UpTime, Money, Val)                                                                                  \
    C(PcycDownTime, DownTime, Money, Val)                                                                              \
    C(PcycIsManual, IsManual, Boolean, Val)                                                                            \
    C(PcycDate, Date, DateTime, Val)                                                                                   \
    C(PcycCode, Code, Text, Val)                                                                                       \
    C(PcycCount, Count, Integer, Val)                                                                                  \
    C(PcycCreateDate, CreateDate, DateTime, Val)

#define STF_PCYCDEVICES_KEYED false
// Guid comes first but the table is not keyed, so the link is described by Device and Cycle
// together with the Guid. Both ids are Val, and Cycle has the Int64 width of PcycID.
#define STF_PCYCDEVICES_COLUMNS(C)                                                                                     \
    C(PcdvGuid, Guid, Text, Val)                                                                                       \
    C(PcdvDevice, Device, Integer, Val)                                                                                \
    C(PcdvCycle, Cycle, Int64, Val)

#define STF_PACTDEPRECIATIONS_KEYED true
// Activity is a Val while Bill and Session are Ref: a row without a bill reads as Bill 0 and is
// null in the database, but an Activity of 0 is stored as 0. Debit, Credit and ProdQnt share the
// Money type, so a balance such as debit less credit needs no conversion, for example 150 less 40
// gives 110.
#define STF_PACTDEPRECIATIONS_COLUMNS(C)                                                                               \
    C(PtdpID, ID, Int64, Val)                                                                                          \
    C(PtdpActivity, Activity, Int64, Val)                                                                              \
    C(PtdpBill, Bill, Int64, Ref)                                                                                      \
    C(PtdpDebit, Debit, Money, Val)                                                                                    \
    C(PtdpCredit, Credit, Money, Val)                                                                                  \
    C(PtdpProdQnt, ProdQnt, Money, Val)                                                                                \
    C(PtdpNote, Note, Text, Val)                                                                                       \
    C(PtdpSession, Session, Int64, Ref)                                                                                \
    C(PtdpCreateDate, CreateDate, DateTime, Val)

// True although the source is a view: Master serves as the key, so generic code can find a row by
// its first column as with a table. Code that also writes keyed tables has to treat this one
// separately, since the flag does not tell a view from a table.
#define STF_PACTINFO_KEYED true
// Depreciation is Money here but an Integer in ProdActivities, so the two fields of that name
// cannot be exchanged without a conversion. All four dates are DateTime, unlike the EndDate of an
// activity, and can be compared directly with one another.
#define STF_PACTINFO_COLUMNS(C)                                                                                        \
    C(PinfMaster, Master, Int64, Val)                                                                                  \
    C(PinfCount, Count, Integer, Val)                                                                                  \
    C(PinfDepreciation, Depreciation, Money, Val)                                                                      \
    C(PinfUpTime, UpTime, Money, Val)                                                                                  \
    C(PinfDownTime, DownTime, Money, Val)                                                                              \
    C(PinfFromDate, FromDate, DateTime, Val)                                                                           \
    C(PinfMinDate, MinDate, DateTime, Val)                                                                             \
    C(PinfMaxDate, MaxDate, DateTime, Val)                                                                             \
    C(PinfToDate, ToDate, DateTime, Val)

// The flag speaks of the full table, whose first column is an element column. It does not make
// McustPhone a key, although that is the first row of the macro below.
#define STF_MOBCUSTOMERS_KEYED true
// Expanding this alone gives an incomplete record with no id, so a reader of whole rows has to
// expand the element columns first and these after them. The underscore at the end of
// McustCreateDate_ belongs to the column name and the field name alike; dropping it in either
// would name something else.
#define STF_MOBCUSTOMERS_COLUMNS(C)                                                                                    \
    C(McustPhone, Phone, Text, Val)                                                                                    \
    C(McustSupervisor, Supervisor, Text, Val)                                                                          \
    C(McustJob, Job, Text, Val)                                                                                        \
    C(McustNote, Note, Text, Val)                                                                                      \
    C(McustInterested, Interested, Boolean, Val)                                                                       \
    C(McustRegion, Region, Integer, Ref)                                                                               \
    C(McustAccDealer, AccDealer, Integer, Ref)                                                                         \
    C(McustCreateDate_, CreateDate_, DateTime, Val)

// --- the column names ---------------------------------------------------------------------------

#define STF_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),

// STF_COLUMN_NAME stringizes its first argument as written, without expanding it, so each entry is
// the column's exact spelling. Each call leaves a comma behind it, and the last one is allowed as
// a trailing comma in the braces. The array type is deduced: five rows give
// std::array<std::string_view, 5>, with "WsitID" at index 0. Without the string_view cast the
// elements would be const char*, and comparing them would compare addresses. The views point to
// string literals, so they stay valid for the whole run.
inline constexpr std::array sWebSitesFields{WEB_WEBSITES_COLUMNS(STF_COLUMN_NAME)};
// Declared inline, so every source file that includes the header shares one array and the linker
// sees no duplicate definitions. The size is part of the type: this array and sWebSitesFields both
// have five entries and thus one type, but the ten entries of sWebSessionsFields make another. A
// function meant to take any of them needs a template or a std::span<const std::string_view>.
inline constexpr std::array sWebRegistryFields{WEB_WEBREGISTRY_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWebSessionsFields{WEB_WEBSESSIONS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWebLogsFields{WEB_WEBLOGS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWebCartsFields{WEB_WEBCARTS_COLUMNS(STF_COLUMN_NAME)};
// Holds 15 names, with "WusrClass" last at index 14. The entries are column names, so neither
// ClassFld nor any other field name can be found in it.
inline constexpr std::array sWebUsersFields{WEB_WEBUSERS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWusrClassesFields{WEB_WUSRCLASSES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWbusGroupsFields{WEB_WBUSGROUPS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWusrAddressesFields{WEB_WUSRADDRESSES_COLUMNS(STF_COLUMN_NAME)};
// The longest list, with 29 names. A row inserted in the middle of the table moves every later
// index by one, so callers should find a column by its name and not by a fixed number. For
// example, "WordTotal" stands at index 7, and a new row ahead of it would make that 8.
inline constexpr std::array sWebOrdersFields{WEB_WEBORDERS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWordItemsFields{WEB_WORDITEMS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWordPaymentsFields{WEB_WORDPAYMENTS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWordLogsFields{WEB_WORDLOGS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWordCouponsFields{WEB_WORDCOUPONS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWsitCouponsFields{WEB_WSITCOUPONS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sUserCouponsFields{WEB_USERCOUPONS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWsitShippersFields{WEB_WSITSHIPPERS_COLUMNS(STF_COLUMN_NAME)};
// Names alone do not show that a column needs special reading: WzonCountries and WzonShippers look
// like the rest here, and their array format is known only from the note at the top.
inline constexpr std::array sWsitZonesFields{WEB_WSITZONES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWzonRatesFields{WEB_WZONRATES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWebCountriesFields{WEB_WEBCOUNTRIES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWbcnGroupsFields{WEB_WBCNGROUPS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWsitImagesFields{WEB_WSITIMAGES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWsitMatCountriesFields{WEB_WSITMATCOUNTRIES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWsitMbrDiscountsFields{WEB_WSITMBRDISCOUNTS_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sWsubMaterialsFields{WEB_WSUBMATERIALS_COLUMNS(STF_COLUMN_NAME)};
// The names come without type or kind. Code that needs both, for example to write a Ref of 0 as
// null, has to expand the column table with its own macro, where index and row still agree because
// both follow the same order.
inline constexpr std::array sProdActivitiesFields{STF_PRODACTIVITIES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sPactDevicesFields{STF_PACTDEVICES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sProdCyclesFields{STF_PRODCYCLES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sPcycDevicesFields{STF_PCYCDEVICES_COLUMNS(STF_COLUMN_NAME)};
inline constexpr std::array sPactDepreciationsFields{STF_PACTDEPRECIATIONS_COLUMNS(STF_COLUMN_NAME)};
// These are columns of viewPactInfo, so a select built from this list has to name the view as its
// source and not a table called PactInfo.
inline constexpr std::array sPactInfoFields{STF_PACTINFO_COLUMNS(STF_COLUMN_NAME)};
// Not a full column list: a select built from these eight names alone returns neither the id nor
// the other element columns. Index 0 is "McustPhone" here, but in the full row it comes after all
// the element columns, so positions in this array have to be shifted by their number when they are
// matched to a complete row. The helper macro is undefined right after this line, so further
// arrays have to be declared above it.
inline constexpr std::array sMobCustomersFields{STF_MOBCUSTOMERS_COLUMNS(STF_COLUMN_NAME)};

#undef STF_COLUMN_NAME
