#pragma once

// Entitlements (part of the unit stcClasses): instalment plans that hang on a
// document, the ways they are made from and the documents their dues become.
//
// A way ("EnttWays") says how many dues a plan has, how far apart, how they
// are rounded and in which shares. EnttDecode expands a way into dated dues;
// TstcAgent::CreateEntitlement writes a plan head and one "Entitlements" row
// per due, and at once turns the dues already due into documents
// (TstcAgent::CreateEnttDues): a payment of the way's payment kind, or a
// one-line bill of the way's element for a bill kind. "EnttDues" links each
// due to its document, so a due never gets two; "EnttDrops" marks a plan that
// was given up.
//
// Both writers take a transaction-scoped advisory lock first and write
// nothing when it is refused ("Lock Fail" in the log): a plan locks its
// document (a 64-bit key made of the kind and the document id), the due
// documents lock the single key -97. A document has at most one live plan: a
// second one is refused the same way, with "Entitlement Exists" in the log.

#include "modules/stock/records/stcElements.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// --- the tables -------------------------------------------------------------------------------

#define STC_ENTTWAYS_KEYED true
#define STC_ENTTWAYS_COLUMNS(C)                                                                                        \
    C(EntwID, ID, Integer, Val)                                                                                        \
    C(EntwName, Name, Text, Val)                                                                                       \
    C(EntwElement, Element, Integer, Ref)                                                                              \
    C(EntwMuniment, Muniment, Integer, Ref)                                                                            \
    C(EntwInterval, Interval, Text, Val)                                                                               \
    C(EntwCount, Count, Integer, Val)                                                                                  \
    C(EntwRound, Round, Text, Val)                                                                                     \
    C(EntwFactors, Factors, Text, Val)                                                                                 \
    C(EntwIsManual, IsManual, Boolean, Val)                                                                            \
    C(EntwNote, Note, Text, Val)

// The columns of the plan rows but the down payment, which closes the table.
#define STC_ENTITLEMENTS_LISTED(C)                                                                                     \
    C(EnttID, ID, Int64, Val)                                                                                          \
    C(EnttSession, Session, Int64, Ref)                                                                                \
    C(EnttParent, Parent, Int64, Val)                                                                                  \
    C(EnttWay, Way, Integer, Ref)                                                                                      \
    C(EnttAccount, Account, Integer, Ref)                                                                              \
    C(EnttDate, Date, DateTime, Val)                                                                                   \
    C(EnttRefID, RefID, Int64, Ref)                                                                                    \
    C(EnttRefMuniment, RefMuniment, Integer, Ref)                                                                      \
    C(EnttCount, Count, Integer, Val)                                                                                  \
    C(EnttCurDebit, CurDebit, Money, Val)                                                                              \
    C(EnttCurCredit, CurCredit, Money, Val)                                                                            \
    C(EnttCur, Cur, Integer, Ref)                                                                                      \
    C(EnttEqu, Equ, Double, Val)                                                                                       \
    C(EnttDebit, Debit, Money, Val)                                                                                    \
    C(EnttCredit, Credit, Money, Val)                                                                                  \
    C(EnttDoc, Doc, Text, Val)                                                                                         \
    C(EnttNote, Note, Text, Val)                                                                                       \
    C(EnttBranch, Branch, Integer, Ref)                                                                                \
    C(EnttSubAccount, SubAccount, Integer, Ref)                                                                        \
    C(EnttDealer, Dealer, Integer, Ref)                                                                                \
    C(EnttCreateDate, CreateDate, DateTime, Val)
#define STC_ENTITLEMENTS_KEYED true
#define STC_ENTITLEMENTS_COLUMNS(C) STC_ENTITLEMENTS_LISTED(C) C(EnttFirstPay, FirstPay, Money, Val)

#define STC_ENTTDUES_KEYED true
#define STC_ENTTDUES_COLUMNS(C)                                                                                        \
    C(EntdID, ID, Int64, Val)                                                                                          \
    C(EntdParent, Parent, Int64, Ref)                                                                                  \
    C(EntdValue, Value, Money, Val)                                                                                    \
    C(EntdSession, Session, Int64, Ref)                                                                                \
    C(EntdDueID, DueID, Int64, Ref)                                                                                    \
    C(EntdDueMuniment, DueMuniment, Integer, Ref)                                                                      \
    C(EntdCreateDate, CreateDate, DateTime, Val)

#define STC_ENTTDROPS_KEYED true
#define STC_ENTTDROPS_COLUMNS(C)                                                                                       \
    C(EntpID, ID, Int64, Val)                                                                                          \
    C(EntpSession, Session, Int64, Ref)                                                                                \
    C(EntpNote, Note, Text, Val)                                                                                       \
    C(EntpCreateDate, CreateDate, DateTime, Val)

#define STC_ENTT_COLUMN_NAME(Column, Field, Type, Kind) std::string_view(#Column),
inline constexpr std::array sEnttWaysFields{STC_ENTTWAYS_COLUMNS(STC_ENTT_COLUMN_NAME)};
// The plan columns the screens and reports read (without EnttFirstPay).
inline constexpr std::array sEntitlementsFields{STC_ENTITLEMENTS_LISTED(STC_ENTT_COLUMN_NAME)};
inline constexpr std::array sEnttDuesFields{STC_ENTTDUES_COLUMNS(STC_ENTT_COLUMN_NAME)};
inline constexpr std::array sEnttDropsFields{STC_ENTTDROPS_COLUMNS(STC_ENTT_COLUMN_NAME)};
#undef STC_ENTT_COLUMN_NAME

#define STC_ENTT_RECORD_FIELD(Column, Field, Type, Kind) stcElements::types::Type Field{};
#define STC_ENTT_RECORD(Name, NAME)                                                                                    \
    struct T##Name##Rec : TstcRecord<T##Name##Rec, STC_##NAME##_KEYED> {                                               \
        STC_##NAME##_COLUMNS(STC_ENTT_RECORD_FIELD) static const vqeElements::TRecordTable<T##Name##Rec>& Table();     \
        static const std::vector<std::string>& References();                                                           \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

STC_ENTT_RECORD(EnttWays, ENTTWAYS);
STC_ENTT_RECORD(Entitlements, ENTITLEMENTS);
STC_ENTT_RECORD(EnttDues, ENTTDUES);
STC_ENTT_RECORD(EnttDrops, ENTTDROPS);

#undef STC_ENTT_RECORD
#undef STC_ENTT_RECORD_FIELD

// --- the schedule -----------------------------------------------------------------------------

// One due of a schedule.
struct TEnttData {
    Currency Value;
    TDateTime Date;
    static TEnttData Create(Currency AValue, TDateTime ADate) { return TEnttData{AValue, ADate}; }
};
using TEnttDataArr = std::vector<TEnttData>;

struct TEntitlementsRecHelper {
    // |CurDebit - CurCredit|.
    static Currency Value(const TEntitlementsRec& Self) { return (Self.CurDebit - Self.CurCredit).Abs(); }
};

// What CreateEnttDues made of one due: the due row, the document's kind and
// the document's id.
struct TEnttDueDoc {
    Int64 ID = 0;
    Integer Muniment = 0;
    Int64 DueID = 0;
    friend bool operator==(const TEnttDueDoc&, const TEnttDueDoc&) = default;
};
using TEnttDueDocs = std::vector<TEnttDueDoc>;

namespace stcClasses {

// The key the due documents lock.
inline constexpr Integer EnttDuesLockKey = -97;

// The shares of a factor list: "", "{}" and "[]" none; a text opening with
// "[" or "{" loses its first and last characters; the rest split at commas,
// each piece a decimal number (0 when unreadable).
std::vector<Currency> EnttFactors(std::string_view vText);

// Expands way vEntw from vDate over vValue less the down payment vFirstPay:
// the interval's months and days step the dues (calendar months, a day past a
// month's end its last day); none for a count of 0, an interval without
// months or days, or a down payment not below the value. Equal dues, or the
// way's shares of the rest (a list that does not match the count or add up
// to exactly 100 gives one due of the whole value), each rounded to four
// decimals and truncated to the way's step; the first due takes the down
// payment and every remainder.
TEnttDataArr EnttDecode(const TEnttWaysRec& vEntw, TDateTime vDate, Currency vValue, Currency vFirstPay);

// A due row's note from the plan's template: "##0" a carriage return, "##1"
// the due's position from 1, "##2" the schedule's length, "##3" the
// document id, "##4" the document kind's name.
std::string EnttNote(const std::string& vTemplate, Integer vPosition, Integer vCount, Int64 vRefID,
                     const std::string& vMunName);

} // namespace stcClasses
