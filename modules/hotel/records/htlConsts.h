#pragma once

// The hotel's tables (unit htlConsts; schema: resource/hotel.psq): one column
// table per table, the column names of each as a constant array
// s<Table>Fields, and the booking and booking-entry state codes with their
// names, titles and colours.
//
// A table HTL_<TABLE>_COLUMNS(C) calls C(Column, Field, Type, Kind) once per
// column, in column order, as the stock tables do (modules/stock/records/stcConsts.h):
// the column's full name, the record field it fills (the name without the
// table's prefix; a column ending in Class or Type fills ClassFld or
// TypeFld), the field's type (Integer, Int64, Money, Double, DateTime, Text,
// Boolean) and its kind: Ref for an id naming another row (null in the
// database, 0 in the record), Val for any other value. <TABLE>_KEY says how
// the table is keyed by its first column: HtlKeyInteger, HtlKeyText, or
// HtlKeyNone (BokPrices).
//
// Hotels and Guests are sub-accounts: they open with the element and
// sub-account columns (HTL_SUBACCOUNT_COLUMNS). Bookings and BokStates rows
// read through the views carry more names than their tables have columns
// (HTL_BOOKINGS_MORE, HTL_BOKSTATES_MORE): their records read them where a
// row or an object has them, and their arrays list the table's own columns.

#include "modules/stock/records/stcConsts.h"

#include "platform/rtl/rtlTypes.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

enum ThtlKey { HtlKeyNone, HtlKeyInteger, HtlKeyText };

#define HTL_SUBACCOUNT_COLUMNS(C)                                                                                      \
    STC_ELEMENT_COLUMNS(C)                                                                                             \
    C(SbaType, TypeFld, Integer, Val)                                                                                  \
    C(SbaAccount, Account, Integer, Ref)                                                                               \
    C(SbaIsContact, IsContact, Boolean, Val)

// --- rooms and guests ---------------------------------------------------------------------------

#define HTL_HOTELS_KEY HtlKeyInteger
#define HTL_HOTELS_COLUMNS(C)                                                                                          \
    C(HtlClass, ClassFld, Integer, Ref)                                                                                \
    C(HtlState, State, Integer, Ref)                                                                                   \
    C(HtlIndex, Index, Integer, Val)                                                                                   \
    C(HtlSrvParent, SrvParent, Integer, Ref)                                                                           \
    C(HtlSrvGroup, SrvGroup, Integer, Ref)

#define HTL_GUESTS_KEY HtlKeyInteger
#define HTL_GUESTS_COLUMNS(C)                                                                                          \
    C(GstBirthday, Birthday, DateTime, Val)                                                                            \
    C(GstIsAgency, IsAgency, Boolean, Val)

#define HTL_ROMSTATES_KEY HtlKeyInteger
#define HTL_ROMSTATES_COLUMNS(C)                                                                                       \
    C(RmstID, ID, Integer, Val)                                                                                        \
    C(RmstName, Name, Text, Val)                                                                                       \
    C(RmstColor, Color, Integer, Val)                                                                                  \
    C(RmstNote, Note, Text, Val)                                                                                       \
    C(RmstHidden, Hidden, Boolean, Val)                                                                                \
    C(RmstDenyRegister, DenyRegister, Boolean, Val)                                                                    \
    C(RmstDenyCheckIn, DenyCheckIn, Boolean, Val)

#define HTL_ROMCLASSES_KEY HtlKeyInteger
#define HTL_ROMCLASSES_COLUMNS(C)                                                                                      \
    C(RmcsID, ID, Integer, Val)                                                                                        \
    C(RmcsCode, Code, Text, Val)                                                                                       \
    C(RmcsName, Name, Text, Val)                                                                                       \
    C(RmcsColor, Color, Integer, Val)                                                                                  \
    C(RmcsNote, Note, Text, Val)                                                                                       \
    C(RmcsPrice, Price, Double, Val)

#define HTL_ROMDATA_KEY HtlKeyText
#define HTL_ROMDATA_COLUMNS(C)                                                                                         \
    C(RmdtUID, UID, Text, Val)                                                                                         \
    C(RmdtGuid, Guid, Text, Val)                                                                                       \
    C(RmdtSession, Session, Int64, Val)                                                                                \
    C(RmdtRoom, Room, Integer, Ref)                                                                                    \
    C(RmdtID, ID, Integer, Ref)                                                                                        \
    C(RmdtNote, Note, Text, Val)                                                                                       \
    C(RmdtCreateDate, CreateDate, DateTime, Val)

// --- bookings ------------------------------------------------------------------------------------

#define HTL_BOKGROUPS_KEY HtlKeyText
#define HTL_BOKGROUPS_COLUMNS(C)                                                                                       \
    C(BkgUID, UID, Text, Val)                                                                                          \
    C(BkgMuniment, Muniment, Integer, Ref)                                                                             \
    C(BkgState, State, Integer, Val)                                                                                   \
    C(BkgGuest, Guest, Integer, Ref)                                                                                   \
    C(BkgAccount, Account, Integer, Ref)                                                                               \
    C(BkgSession, Session, Int64, Val)                                                                                 \
    C(BkgCode, Code, Text, Val)                                                                                        \
    C(BkgCur, Cur, Integer, Ref)                                                                                       \
    C(BkgFromDate, FromDate, DateTime, Val)                                                                            \
    C(BkgToDate, ToDate, DateTime, Val)                                                                                \
    C(BkgAdults, Adults, Integer, Val)                                                                                 \
    C(BkgChildren, Children, Integer, Val)                                                                             \
    C(BkgNote, Note, Text, Val)                                                                                        \
    C(BkgIsVoid, IsVoid, Boolean, Val)                                                                                 \
    C(BkgRomCount, RomCount, Integer, Val)                                                                             \
    C(BkgDebit, Debit, Money, Val)                                                                                     \
    C(BkgCredit, Credit, Money, Val)                                                                                   \
    C(BkgItems, Items, Text, Val)                                                                                      \
    C(BkgCreateDate, CreateDate, DateTime, Val)

#define HTL_BOOKINGS_KEY HtlKeyText
#define HTL_BOOKINGS_COLUMNS(C)                                                                                        \
    C(BokUID, UID, Text, Val)                                                                                          \
    C(BokGroup, Group, Text, Val)                                                                                      \
    C(BokJournal, Journal, Int64, Ref)                                                                                 \
    C(BokMuniment, Muniment, Integer, Ref)                                                                             \
    C(BokAccount, Account, Integer, Ref)                                                                               \
    C(BokSession, Session, Int64, Val)                                                                                 \
    C(BokCode, Code, Text, Val)                                                                                        \
    C(BokRomClass, RomClass, Integer, Ref)                                                                             \
    C(BokRoom, Room, Integer, Ref)                                                                                     \
    C(BokGuest, Guest, Integer, Ref)                                                                                   \
    C(BokDate, Date, Double, Val)                                                                                      \
    C(BokInDate, InDate, DateTime, Val)                                                                                \
    C(BokOutDate, OutDate, DateTime, Val)                                                                              \
    C(BokAdults, Adults, Integer, Val)                                                                                 \
    C(BokChildren, Children, Integer, Val)                                                                             \
    C(BokNote, Note, Text, Val)                                                                                        \
    C(BokIsVoid, IsVoid, Boolean, Val)                                                                                 \
    C(BokDebit, Debit, Money, Val)                                                                                     \
    C(BokCredit, Credit, Money, Val)                                                                                   \
    C(BokCreateDate, CreateDate, DateTime, Val)                                                                        \
    C(BokID, ID, Int64, Val)
// Names of the views, the hotel information document and the action data.
// Price and DiscountRate are amounts the action data carries as currency.
#define HTL_BOOKINGS_MORE(C)                                                                                           \
    C(BokGuestName, GuestName, Text, Val)                                                                              \
    C(BokGuestAccount, GuestAccount, Integer, Ref)                                                                     \
    C(BokAccName, AccName, Text, Val)                                                                                  \
    C(BokEscorts, Escorts, Text, Val)                                                                                  \
    C(BokCount, Count, Integer, Val)                                                                                   \
    C(BokActiveCount, ActiveCount, Integer, Val)                                                                       \
    C(BokDoneCount, DoneCount, Integer, Val)                                                                           \
    C(BokCheckInCount, CheckInCount, Integer, Val)                                                                     \
    C(BokCheckOutCount, CheckOutCount, Integer, Val)                                                                   \
    C(BokClass, ClassFld, Integer, Ref)                                                                                \
    C(BokCur, Cur, Integer, Ref)                                                                                       \
    C(BokEqu, Equ, Double, Val)                                                                                        \
    C(BokPrice, Price, Money, Val)                                                                                     \
    C(BokDiscountRate, DiscountRate, Money, Val)

#define HTL_BOKSTATES_KEY HtlKeyText
#define HTL_BOKSTATES_COLUMNS(C)                                                                                       \
    C(BkstUID, UID, Text, Val)                                                                                         \
    C(BkstGroup, Group, Text, Val)                                                                                     \
    C(BkstState, State, Integer, Val)                                                                                  \
    C(BkstRoom, Room, Integer, Ref)                                                                                    \
    C(BkstGuest, Guest, Integer, Ref)                                                                                  \
    C(BkstAccount, Account, Integer, Ref)                                                                              \
    C(BkstFromDate, FromDate, DateTime, Val)                                                                           \
    C(BkstCheckInDate, CheckInDate, DateTime, Val)                                                                     \
    C(BkstCheckOutDate, CheckOutDate, DateTime, Val)                                                                   \
    C(BkstToDate, ToDate, DateTime, Val)                                                                               \
    C(BkstAdults, Adults, Integer, Val)                                                                                \
    C(BkstChildren, Children, Integer, Val)                                                                            \
    C(BkstBokClass, BokClass, Integer, Ref)                                                                            \
    C(BkstRomClass, RomClass, Integer, Ref)                                                                            \
    C(BkstCur, Cur, Integer, Ref)                                                                                      \
    C(BkstPrice, Price, Money, Val)                                                                                    \
    C(BkstDiscountRate, DiscountRate, Money, Val)                                                                      \
    C(BkstEscorts, Escorts, Text, Val)                                                                                 \
    C(BkstNote, Note, Text, Val)
// Names of the views, and the pickers' filter of state codes (array text).
#define HTL_BOKSTATES_MORE(C)                                                                                          \
    C(BkstGuestName, GuestName, Text, Val)                                                                             \
    C(BkstGuestAccount, GuestAccount, Integer, Ref)                                                                    \
    C(BkstAccName, AccName, Text, Val)                                                                                 \
    C(BkstRomName, RomName, Text, Val)                                                                                 \
    C(BkstStates, States, Text, Val)

#define HTL_BOKACTIONS_KEY HtlKeyText
#define HTL_BOKACTIONS_COLUMNS(C)                                                                                      \
    C(BkactUID, UID, Text, Val)                                                                                        \
    C(BkactSession, Session, Int64, Val)                                                                               \
    C(BkactMuniment, Muniment, Integer, Ref)                                                                           \
    C(BkactBooking, Booking, Text, Val)                                                                                \
    C(BkactGuid, Guid, Text, Val)                                                                                      \
    C(BkactData, Data, Text, Val)                                                                                      \
    C(BkactNote, Note, Text, Val)                                                                                      \
    C(BkactCreateDate, CreateDate, DateTime, Val)

// --- prices, contracts, entries and dues ------------------------------------------------------------

#define HTL_BOKCLASSES_KEY HtlKeyInteger
#define HTL_BOKCLASSES_COLUMNS(C)                                                                                      \
    C(BkcsID, ID, Integer, Val)                                                                                        \
    C(BkcsName, Name, Text, Val)                                                                                       \
    C(BkcsNote, Note, Text, Val)                                                                                       \
    C(BkcsElement, Element, Integer, Ref)

#define HTL_BOKPRICES_KEY HtlKeyNone
#define HTL_BOKPRICES_COLUMNS(C)                                                                                       \
    C(BkprClass, ClassFld, Integer, Ref)                                                                               \
    C(BkprRomClass, RomClass, Integer, Ref)                                                                            \
    C(BkprCur, Cur, Integer, Ref)                                                                                      \
    C(BkprPrice, Price, Money, Val)                                                                                    \
    C(BkprAccPrice, AccPrice, Money, Val)

#define HTL_BOKCONTRACTS_KEY HtlKeyText
#define HTL_BOKCONTRACTS_COLUMNS(C)                                                                                    \
    C(BkcntUID, UID, Text, Val)                                                                                        \
    C(BkcntSession, Session, Int64, Val)                                                                               \
    C(BkcntCode, Code, Text, Val)                                                                                      \
    C(BkcntAccount, Account, Integer, Ref)                                                                             \
    C(BkcntCur, Cur, Integer, Ref)                                                                                     \
    C(BkcntFromDate, FromDate, DateTime, Val)                                                                          \
    C(BkcntToDate, ToDate, DateTime, Val)                                                                              \
    C(BkcntNote, Note, Text, Val)                                                                                      \
    C(BkcntItems, Items, Text, Val)                                                                                    \
    C(BkcntIsCancelled, IsCancelled, Boolean, Val)                                                                     \
    C(BkcntCreateDate, CreateDate, DateTime, Val)

#define HTL_BOKENTRIES_KEY HtlKeyText
#define HTL_BOKENTRIES_COLUMNS(C)                                                                                      \
    C(BkenUID, UID, Text, Val)                                                                                         \
    C(BkenGuid, Guid, Text, Val)                                                                                       \
    C(BkenSession, Session, Int64, Val)                                                                                \
    C(BkenBooking, Booking, Text, Val)                                                                                 \
    C(BkenGuest, Guest, Integer, Ref)                                                                                  \
    C(BkenAccount, Account, Integer, Ref)                                                                              \
    C(BkenRoom, Room, Integer, Ref)                                                                                    \
    C(BkenElement, Element, Integer, Ref)                                                                              \
    C(BkenDate, Date, DateTime, Val)                                                                                   \
    C(BkenNote, Note, Text, Val)                                                                                       \
    C(BkenCur, Cur, Integer, Ref)                                                                                      \
    C(BkenEqu, Equ, Double, Val)                                                                                       \
    C(BkenDiscountRate, DiscountRate, Money, Val)                                                                      \
    C(BkenCurDebit, CurDebit, Money, Val)                                                                              \
    C(BkenCurCredit, CurCredit, Money, Val)                                                                            \
    C(BkenRefMuniment, RefMuniment, Integer, Ref)                                                                      \
    C(BkenRefID, RefID, Int64, Ref)                                                                                    \
    C(BkenRefUID, RefUID, Text, Val)                                                                                   \
    C(BkenParent, Parent, Text, Val)                                                                                   \
    C(BkenCreateDate, CreateDate, DateTime, Val)                                                                       \
    C(BkenState, State, Integer, Val)                                                                                  \
    C(BkenStateSession, StateSession, Int64, Val)

#define HTL_BOKDUES_KEY HtlKeyInteger
#define HTL_BOKDUES_COLUMNS(C)                                                                                         \
    C(BkduID, ID, Int64, Val)                                                                                          \
    C(BkduSession, Session, Int64, Val)                                                                                \
    C(BkduFromDate, FromDate, DateTime, Val)                                                                           \
    C(BkduToDate, ToDate, DateTime, Val)                                                                               \
    C(BkduDoc, Doc, Text, Val)                                                                                         \
    C(BkduNote, Note, Text, Val)                                                                                       \
    C(BkduItems, Items, Text, Val)                                                                                     \
    C(BkduDebit, Debit, Money, Val)                                                                                    \
    C(BkduCredit, Credit, Money, Val)                                                                                  \
    C(BkduCreateDate, CreateDate, DateTime, Val)

// --- the column names ------------------------------------------------------------------------------

#define HTL_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),

inline constexpr std::array sRomStatesFields{HTL_ROMSTATES_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sRomClassesFields{HTL_ROMCLASSES_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sHotelsFields{HTL_HOTELS_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sGuestsFields{HTL_GUESTS_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sRomDataFields{HTL_ROMDATA_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokClassesFields{HTL_BOKCLASSES_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokPricesFields{HTL_BOKPRICES_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokContractsFields{HTL_BOKCONTRACTS_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokGroupsFields{HTL_BOKGROUPS_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBookingsFields{HTL_BOOKINGS_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokStatesFields{HTL_BOKSTATES_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokEntriesFields{HTL_BOKENTRIES_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokDuesFields{HTL_BOKDUES_COLUMNS(HTL_COLUMN_NAME)};
inline constexpr std::array sBokActionsFields{HTL_BOKACTIONS_COLUMNS(HTL_COLUMN_NAME)};

#undef HTL_COLUMN_NAME

// The booking with its state, as the room plan and the actions form read viewBookings.
inline constexpr std::array<std::string_view, 24> sviewBokStatesFields{
    "BokUID",       "BokGroup",    "BokJournal",   "BokMuniment",     "BokGuest",        "BokAccount",
    "BokSession",   "BokCode",     "BokDebit",     "BokCredit",       "BokCreateDate",   "BokGuestName",
    "BokAccName",   "BkstState",   "BkstRoom",     "BkstGuest",       "BkstFromDate",    "BkstToDate",
    "BkstCheckInDate", "BkstCheckOutDate", "BkstAdults", "BkstChildren", "BkstEscorts", "BkstNote"};

// The bookings list's columns of viewBookings.
inline constexpr std::array<std::string_view, 26> sviewBookingsFields{
    "BokUID",      "BokGroup",     "BokID",           "BokMuniment",      "BokCode",      "BokNote",
    "BokDebit",    "BokCredit",    "BokCreateDate",   "BkstAccount",      "BkstRoom",     "BkstGuest",
    "BkstCheckInDate", "BkstCheckOutDate", "BkstAdults", "BkstChildren",   "BkstBokClass", "BkstCur",
    "BkstPrice",   "BkstDiscountRate", "BkstRomClass", "BkstEscorts",      "BkstNote",     "BkstState",
    "JurElmDebit", "JurElmCredit"};

// The element columns and the sub-account columns, in that order (18): what
// the room plan reads of each room. Filled once when the library loads.
extern const std::vector<std::string> sRoomsAllFields;

// --- state codes -------------------------------------------------------------------------------

using BokState = Integer;
using BkenState = Integer;

namespace htlConsts {

// The colour the toolkit paints as none.
inline constexpr Integer NoColor = 0x1FFFFFFF;

// The codes in the pickers' order: 0, -100, -1, 1, 4, 100, 200, 400.
std::vector<BokState> BokStates();
std::string BokStateName(BokState Code);
// The translation of "msg" + the code's name.
std::string BokStateTitle(BokState Code);
// The colour as stored (0x00BBGGRR); NoColor for none.
Integer BokStateColor(BokState Code);
std::string BkenStateName(BkenState Code);
std::string BkenStateTitle(BkenState Code);

} // namespace htlConsts
