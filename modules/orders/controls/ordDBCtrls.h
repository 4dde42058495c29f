#pragma once

// The order reports' filters (unit ordDBCtrls): the text filters on an
// order's and a line's document and note, and the date filters on the
// deliver and end dates, ids 90 to 98 (94 is not used), made on the stock
// filters' templates. The report that offers a filter chooses the column it
// restricts. The unit registers the eight classes when the library loads.

#include "modules/stock/controls/stcDBCtrls.h"

namespace ordDBCtrls {
inline constexpr Integer OrdDocFilterID = 90;
inline constexpr Integer OrdNoteFilterID = 91;
inline constexpr Integer FromDeliverDateFilterID = 92;
inline constexpr Integer ToDeliverDateFilterID = 93;
inline constexpr Integer OtmDocFilterID = 95;
inline constexpr Integer OtmNoteFilterID = 96;
inline constexpr Integer FromEndDateFilterID = 97;
inline constexpr Integer ToEndDateFilterID = 98;

inline constexpr char sOrdDoc[] = "OrdDoc";
inline constexpr char sOrdNote[] = "OrdNote";
inline constexpr char sFromDeliverDate[] = "FromDeliverDate";
inline constexpr char sToDeliverDate[] = "ToDeliverDate";
inline constexpr char sOtmDoc[] = "OtmDoc";
inline constexpr char sOtmNote[] = "OtmNote";
inline constexpr char sFromEndDate[] = "FromEndDate";
inline constexpr char sToEndDate[] = "ToEndDate";
} // namespace ordDBCtrls

#define ORD_FILTER_CLASS(Class, Base, Name, ID)                                                                        \
    class Class : public Base<ordDBCtrls::Name, ordDBCtrls::ID> {                                                      \
    public:                                                                                                            \
        std::string ClassName() const override { return #Class; }                                                      \
    }

ORD_FILTER_CLASS(TstcOrdDocFilter, TstcTextFilter, sOrdDoc, OrdDocFilterID);
ORD_FILTER_CLASS(TstcOrdNoteFilter, TstcTextFilter, sOrdNote, OrdNoteFilterID);
ORD_FILTER_CLASS(TordFromDeliverDateFilter, TstcDateFilter, sFromDeliverDate, FromDeliverDateFilterID);
ORD_FILTER_CLASS(TordToDeliverDateFilter, TstcDateFilter, sToDeliverDate, ToDeliverDateFilterID);
ORD_FILTER_CLASS(TordFromEndDateFilter, TstcDateFilter, sFromEndDate, FromEndDateFilterID);
ORD_FILTER_CLASS(TordToEndDateFilter, TstcDateFilter, sToEndDate, ToEndDateFilterID);
ORD_FILTER_CLASS(TstcOtmDocFilter, TstcTextFilter, sOtmDoc, OtmDocFilterID);
ORD_FILTER_CLASS(TstcOtmNoteFilter, TstcTextFilter, sOtmNote, OtmNoteFilterID);

#undef ORD_FILTER_CLASS
