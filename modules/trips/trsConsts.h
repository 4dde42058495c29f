/*
 * Describes the trips tables as macros that call a macro supplied by the caller once per column,
 * so one list can yield names, record fields or other per-column code that stays in step.
 * TRS_TABLES walks the tables and hands on two spellings of each name, the second of which selects
 * that table's column macro. The end of the file uses both levels once, to build the name arrays.
 * Position carries meaning throughout: it fixes the index of a name in its array, and it decides
 * which column a KEYED flag speaks of. The kind of a column decides whether a zero survives in the
 * database.
 */
#pragma once

// The trips tables (schema: resource/trips.psq): one column table per table
// and the column names of each as a constant array s<Table>Fields.
//
// A table TRS_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind) once per
// column, in column order, as the stock tables do (modules/stock/records/stcConsts.h):
// the column's full name, the record field it fills (the name without the
// table's prefix; BusType, TptmfType and TptmbType fill TypeFld, TppFrom and
// TptmFrom FromFld, TppTo and TptmTo ToFld), the field's type (Integer,
// Int64, Money, Double, DateTime, Text) and its kind: Ref for an id naming
// another row (null in the database, 0 in the record), Val for any other
// value. TRS_<TABLE>_KEYED says whether the first column alone is the table's
// key (UID and the read by id).
//
// Two columns have a type of the database's own: TpoBuses is an integer array
// (the bus counts "{{types}, {counts}}") read and written as its text, and
// TptmFlyTime a time of day kept as a date and time whose fraction alone
// counts.

#include <array>
#include <string_view>

// One driver has one row, so DrvID alone finds it. The agent turns an existing account into a
// driver by adding a row here, and refuses account 0 and grouping accounts.
#define TRS_DRIVERS_KEYED true
// DrvID is Val although it comes from an account: it is the row's own key, and as a Ref a 0 would
// become null.
#define TRS_DRIVERS_COLUMNS(C)                                                                                         \
    C(DrvID, ID, Integer, Val)                                                                                         \
    C(DrvCommissionRate, CommissionRate, Money, Val)

#define TRS_BUSTYPES_KEYED true
// Bus type numbers also serve as array indexes when an order's bus-count text is read. A text
// naming type 12 sets nothing in an array of ten entries, so an array must be sized past the
// highest type before it is filled.
#define TRS_BUSTYPES_COLUMNS(C)                                                                                        \
    C(BstID, ID, Integer, Val)                                                                                         \
    C(BstCode, Code, Text, Val)                                                                                        \
    C(BstName, Name, Text, Val)

#define TRS_BUSES_KEYED true
// The bus type lands in TypeFld here, whereas in TripPrices, TptmInfo and TptmBuses it lands in
// BusType. Code written over the record fields of several tables must not treat TypeFld as the
// same thing in each. The three Ref columns may be left at 0, which is stored as null.
#define TRS_BUSES_COLUMNS(C)                                                                                           \
    C(BusID, ID, Integer, Val)                                                                                         \
    C(BusType, TypeFld, Integer, Ref)                                                                                  \
    C(BusDriver, Driver, Integer, Ref)                                                                                 \
    C(BusAccount, Account, Integer, Ref)

#define TRS_TRIPDEALERS_KEYED true
// The dealer look-up edit names TdrID, TdrName and TdrTel as plain strings, with TdrTel as its
// code field. Renaming one of them here does not reach that edit, and the compiler will not notice
// the difference.
#define TRS_TRIPDEALERS_COLUMNS(C)                                                                                     \
    C(TdrID, ID, Integer, Val)                                                                                         \
    C(TdrName, Name, Text, Val)                                                                                        \
    C(TdrTel, Tel, Text, Val)                                                                                          \
    C(TdrMobile, Mobile, Text, Val)                                                                                    \
    C(TdrAddress, Address, Text, Val)                                                                                  \
    C(TdrNote, Note, Text, Val)

#define TRS_TRIPPRICES_KEYED true
// A row prices a route in both directions: TtrsPrices::Find answers a row from 4 to 9 for 9 to 4
// as well. When two rows fit the same route and bus type, the first one read wins, so entering the
// reverse route with another price does not give a reliable second price. TppMin and TppMax are
// not carried into TtrsPriceItem.
#define TRS_TRIPPRICES_COLUMNS(C)                                                                                      \
    C(TppID, ID, Integer, Val)                                                                                         \
    C(TppFrom, FromFld, Integer, Ref)                                                                                  \
    C(TppTo, ToFld, Integer, Ref)                                                                                      \
    C(TppBusType, BusType, Integer, Ref)                                                                               \
    C(TppValue, Value, Money, Val)                                                                                     \
    C(TppMin, Min, Money, Val)                                                                                         \
    C(TppMax, Max, Money, Val)

#define TRS_TRIPORDERS_KEYED true
// The Ref columns, among them the dealer, currency and the three accounts, hold 0 in the record
// when nothing is chosen and null in the database, so a query has to test them for null and not
// for 0. The Money columns and TpoEqu are Val, where 0 is stored as a real zero. The account
// columns share their names with the settings of the order's kind, but the agent's voucher takes
// its revenue and expense accounts from the kind.
#define TRS_TRIPORDERS_COLUMNS(C)                                                                                      \
    C(TpoID, ID, Int64, Val)                                                                                           \
    C(TpoJournal, Journal, Int64, Ref)                                                                                 \
    C(TpoMuniment, Muniment, Integer, Ref)                                                                             \
    C(TpoMunNumber, MunNumber, Text, Val)                                                                              \
    C(TpoAccount, Account, Integer, Ref)                                                                               \
    C(TpoDealer, Dealer, Integer, Ref)                                                                                 \
    C(TpoDate, Date, DateTime, Val)                                                                                    \
    C(TpoCurDebit, CurDebit, Money, Val)                                                                               \
    C(TpoCurCredit, CurCredit, Money, Val)                                                                             \
    C(TpoCur, Cur, Integer, Ref)                                                                                       \
    C(TpoEqu, Equ, Double, Val)                                                                                        \
    C(TpoDebit, Debit, Money, Val)                                                                                     \
    C(TpoCredit, Credit, Money, Val)                                                                                   \
    C(TpoSession, Session, Int64, Ref)                                                                                 \
    C(TpoNote, Note, Text, Val)                                                                                        \
    C(TpoBuses, Buses, Text, Val)                                                                                      \
    C(TpoDoc, Doc, Text, Val)                                                                                          \
    C(TpoAccRevenue, AccRevenue, Integer, Ref)                                                                         \
    C(TpoAccExpense, AccExpense, Integer, Ref)                                                                         \
    C(TpoAccCash, AccCash, Integer, Ref)                                                                               \
    C(TpoTaxRate, TaxRate, Money, Val)                                                                                 \
    C(TpoTax, Tax, Money, Val)

// TptmMaster repeats for every leg of an order, so it cannot find a row alone; a leg is addressed
// by TptmMaster together with TptmNumber.
#define TRS_TPOITEMS_KEYED false
// TptmNumber has to stay Val because 0 is a genuine leg number: MaxTripItemsNumber gives -1 for an
// order without legs, so the first leg is -1 + 1 = 0, and after legs 0, 1 and 2 the next is 3. As
// a Ref, the first leg would lose its number to null. The column prefix is Tptm, not that of the
// table's name.
#define TRS_TPOITEMS_COLUMNS(C)                                                                                        \
    C(TptmMaster, Master, Int64, Val)                                                                                  \
    C(TptmNumber, Number, Integer, Val)                                                                                \
    C(TptmMuniment, Muniment, Integer, Ref)                                                                            \
    C(TptmDate, Date, DateTime, Val)                                                                                   \
    C(TptmFrom, FromFld, Integer, Ref)                                                                                 \
    C(TptmTo, ToFld, Integer, Ref)                                                                                     \
    C(TptmNote, Note, Text, Val)                                                                                       \
    C(TptmPlace, Place, Text, Val)                                                                                     \
    C(TptmHotelName, HotelName, Text, Val)                                                                             \
    C(TptmFlyName, FlyName, Text, Val)                                                                                 \
    C(TptmFlyCode, FlyCode, Text, Val)                                                                                 \
    C(TptmFlyTime, FlyTime, DateTime, Val)

// Several rows can share one TptmfMaster, so the first column is no key.
#define TRS_TPTMINFO_KEYED false
// TptmfType and TptmfBusType are separate values, in TypeFld and BusType; only the second names a
// bus type row. The prefix is Tptmf, one letter longer than that of the legs, so stripping just
// Tptm would leave wrong field names such as fCount.
#define TRS_TPTMINFO_COLUMNS(C)                                                                                        \
    C(TptmfMaster, Master, Int64, Val)                                                                                 \
    C(TptmfNumber, Number, Integer, Val)                                                                               \
    C(TptmfType, TypeFld, Integer, Val)                                                                                \
    C(TptmfBusType, BusType, Integer, Ref)                                                                             \
    C(TptmfCount, Count, Integer, Val)

// TptmbID identifies one activated bus by itself: EnumTripBusses hands it out as the object of
// each entry, and WriteTripVoucher takes it back to find the bus.
#define TRS_TPTMBUSES_KEYED true
// TptmbPayID is Val because 0 is the stored mark of an unpaid bus, which DeletePayVoucher writes
// back; as a Ref it would turn into null and a comparison with 0 would miss the row. TptmbMaster
// is a Ref here, though TptmfMaster and TptmMaster are Val. A commission rate is a percentage in
// the agent's formula: value 500, expense 100 and rate 10 give (500 - 100) x 10 / 100 = 40.
#define TRS_TPTMBUSES_COLUMNS(C)                                                                                       \
    C(TptmbID, ID, Int64, Val)                                                                                         \
    C(TptmbMaster, Master, Int64, Ref)                                                                                 \
    C(TptmbNumber, Number, Integer, Val)                                                                               \
    C(TptmbType, TypeFld, Integer, Val)                                                                                \
    C(TptmbBusType, BusType, Integer, Ref)                                                                             \
    C(TptmbBus, Bus, Integer, Ref)                                                                                     \
    C(TptmbDriver, Driver, Integer, Ref)                                                                               \
    C(TptmbAccount, Account, Integer, Ref)                                                                             \
    C(TptmbValue, Value, Money, Val)                                                                                   \
    C(TptmbExpense, Expense, Money, Val)                                                                               \
    C(TptmbCommissionRate, CommissionRate, Money, Val)                                                                 \
    C(TptmbNote, Note, Text, Val)                                                                                      \
    C(TptmbRefID, RefID, Int64, Ref)                                                                                   \
    C(TptmbPayID, PayID, Int64, Val)                                                                                   \
    C(TptmbCreateDate, CreateDate, DateTime, Val)

// The flag goes by position, not by name: setting it to true would make BsaBus the key, although
// the field called ID is the second column.
#define TRS_BUSASSIGNMENTS_KEYED false
#define TRS_BUSASSIGNMENTS_COLUMNS(C)                                                                                  \
    C(BsaBus, Bus, Integer, Val)                                                                                       \
    C(BsaID, ID, Int64, Val)

// The first argument becomes part of the array's name and the second is pasted into
// TRS_..._COLUMNS, since the preprocessor cannot change case. A table left out of this list gets
// no name array, even when its column macro exists.
#define TRS_TABLES(T)                                                                                                  \
    T(Drivers, DRIVERS)                                                                                                \
    T(BusTypes, BUSTYPES)                                                                                              \
    T(Buses, BUSES)                                                                                                    \
    T(TripDealers, TRIPDEALERS)                                                                                        \
    T(TripPrices, TRIPPRICES)                                                                                          \
    T(TripOrders, TRIPORDERS)                                                                                          \
    T(TpoItems, TPOITEMS)                                                                                              \
    T(TptmInfo, TPTMINFO)                                                                                              \
    T(TptmBuses, TPTMBUSES)                                                                                            \
    T(BusAssignments, BUSASSIGNMENTS)

// --- the column names ----------------------------------------------------------------------------

#define TRS_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),
// For Drivers this expands to sDriversFields holding "DrvID" and "DrvCommissionRate", with the
// size 2 deduced from the initialisers. The comma left after the last name is allowed in a braced
// list. The views point at string literals, which live as long as the program.
#define TRS_FIELDS_ARRAY(Name, NAME) inline constexpr std::array s##Name##Fields{TRS_##NAME##_COLUMNS(TRS_COLUMN_NAME)};
// No semicolon follows because each expansion brings its own. The two helper macros are dropped
// afterwards, while the column and table macros stay available to files that include this one.
TRS_TABLES(TRS_FIELDS_ARRAY)
#undef TRS_FIELDS_ARRAY
#undef TRS_COLUMN_NAME
