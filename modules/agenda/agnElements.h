#pragma once

// Records of the agenda tables (unit agnElements): one plain struct per table,
// one field per column in column order, made from the column tables of
// agnConsts.h, where each record's fields are listed with their columns and
// types. Every record is made the same ways:
//
//   TSMSsRec a = TSMSsRec::Create(transaction, 42); // select by "SmsID"; empty for 0 (no query) or no row
//   TSMSsRec b = TSMSsRec::Create(command);         // the columns present in the command's current row
//   TSMSsRec c = TSMSsRec::Create(params);          // LoadData: the bag's values by column name
//   TSMSsRec d = TSMSsRec::Create(json);            // the object's members by column name
//
// Only a table with a key of its own (its first column) gives its record UID()
// and Create(transaction, id); the others (Emails, the link and summary
// tables) have neither. Fields missing from the source, null columns, null or
// missing members and missing names read as the field's empty value: 0, empty
// text, false, date 0. Every load leaves _Hit, _Tag and _Data 0 and nil.
//
// The types read from each source:
//   Integer, Int64  exact from a row, from a JSON number or text, from a bag's decimal text (0 when not one)
//   Text            a nested JSON object or array gives its JSON text
//   Boolean         a JSON true/false; a text is true when it starts with 1, T or Y, any case
//   DateTime        JSON and bag: an integer is Unix seconds, another number a day number, a text ISO 8601
//   Time            a row's time of day; JSON: Unix seconds as a date-time; a bag: the time of day of
//                   the DateTime reading. Two Time values are the same when their times of day are.
// Unix seconds carry no time-zone shift.
//
// The records only read: the agent and the screens write the tables with
// statements of their own.

#include "modules/agenda/agnConsts.h"

#include "core/session/vqeElements.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

// A date-time value kept for its time of day (the works' WkdFromTime and WkdToTime).
struct TagnTime : TDateTime {
    using TDateTime::TDateTime;
    constexpr TagnTime() = default;
    constexpr TagnTime(TDateTime Value) : TDateTime(Value) {}
};

namespace agnElements {

// The field types the column tables name.
namespace types {
using Integer = ::Integer;
using Int64 = ::Int64;
using Text = std::string;
using Boolean = bool;
using DateTime = TDateTime;
using Time = TagnTime;
} // namespace types

// The member a column fills; its type is the column's type.
template <typename TRec>
using TMember = std::variant<Integer TRec::*, Int64 TRec::*, bool TRec::*, TDateTime TRec::*, TagnTime TRec::*,
                             std::string TRec::*>;

template <typename TRec> struct TColumn {
    const char* Name;
    TMember<TRec> Member;
};

// A record's table and its columns in order; a keyed table's first column is its key.
template <typename TRec> struct TTable {
    const char* TableName;
    std::vector<TColumn<TRec>> Columns;

    std::vector<std::string> ColumnNames() const {
        std::vector<std::string> names;
        for (const TColumn<TRec>& column : Columns)
            names.emplace_back(column.Name);
        return names;
    }
};

// The readers of one value from each source: the core records' ones, and
// those of the Time type.
using vqeElements::ReadField;
using vqeElements::ReadJson;
using vqeElements::ReadParam;
void ReadField(const TkvCustomField* Field, TagnTime& Value);
void ReadParam(PDataString Data, TagnTime& Value);
void ReadJson(const TJSONValue* Node, TagnTime& Value);

// The bag's value of the name (ASCII case ignored) as a text; empty when the bag has none.
std::string ParamText(const TManagedParams& Params, const char* Name);

using vqeElements::SameValue;
bool SameValue(const TagnTime& A, const TagnTime& B);

} // namespace agnElements

// The base of every agenda record: the bookkeeping fields and the ways of
// making and comparing records, all driven by TRec::Table(). Keyed says
// whether the table's first column is a key of its own.
template <typename TRec, bool Keyed> struct TagnRecord {
    static constexpr bool IsKeyed = Keyed;

    uint8_t _Hit = 0;
    Int64 _Tag = 0;
    TObject* _Data = nullptr; // not owned, never freed by the record

    // Every field zero, empty, false or none, the bookkeeping fields too.
    void Clear() { static_cast<TRec&>(*this) = TRec(); }

    // Every field from the bag's value of its column's name (a missing name
    // reads as an empty text); the bookkeeping fields 0 and nil.
    void LoadData(const TManagedParams& Params) {
        TRec& self = static_cast<TRec&>(*this);
        for (const auto& column : TRec::Table().Columns) {
            std::string text = agnElements::ParamText(Params, column.Name);
            std::visit([&](auto Member) { agnElements::ReadParam(PDataString(&text), self.*Member); }, column.Member);
        }
        _Hit = 0;
        _Tag = 0;
        _Data = nullptr;
    }

    // The key as decimal text ("0" for an empty record).
    std::string UID() const requires Keyed {
        const TRec& self = static_cast<const TRec&>(*this);
        return std::visit(
            [&](auto Member) -> std::string {
                const auto& value = self.*Member;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Integer> ||
                              std::is_same_v<std::decay_t<decltype(value)>, Int64>)
                    return std::to_string(value);
                else
                    return {}; // every key column is an integer
            },
            TRec::Table().Columns.front().Member);
    }

    static TRec Create() { return TRec(); }

    static TRec Create(const TManagedParams& Params) {
        TRec rec;
        rec.LoadData(Params);
        return rec;
    }

    // The columns present in the command's current row, by name (ASCII case
    // ignored); an unexecuted command gives an empty record. Where each column
    // stood in the last row read on this thread is tried first, so that a loop
    // over the rows of one command finds them without look-ups.
    static TRec Create(const TkvcSQLCommand& Command) {
        TRec rec;
        const TkvcFields* fields = Command.Fields();
        if (fields == nullptr) return rec;
        const auto& columns = TRec::Table().Columns;
        static thread_local std::vector<Int64> places;
        places.resize(columns.size(), -1);
        for (size_t i = 0; i < columns.size(); ++i)
            if (const TkvcField* field = vqeElements::FindField(*fields, columns[i].Name, places[i]))
                std::visit([&](auto Member) { agnElements::ReadField(field, rec.*Member); }, columns[i].Member);
        return rec;
    }

    // The members of a JSON object named as the columns (ASCII case ignored);
    // a value that is no object, or none, gives an empty record.
    static TRec Create(const TJSONValue* Json) {
        TRec rec;
        for (const auto& column : TRec::Table().Columns)
            if (const TJSONValue* node = vqeElements::JsonMember(Json, column.Name))
                std::visit([&](auto Member) { agnElements::ReadJson(node, rec.*Member); }, column.Member);
        return rec;
    }

    // The table's row of that key, read on the caller's transaction: empty
    // for 0, which sends no statement, and when there is no row. Database
    // errors propagate.
    static TRec Create(TkvcSQLTransaction& Transaction, Int64 ID) requires Keyed {
        if (ID == 0) return TRec();
        const auto& table = TRec::Table();
        static const std::vector<std::string> names = table.ColumnNames();
        const std::unique_ptr<TkvcSQLCommand> command = vqeElements::OpenRow(Transaction, table.TableName, names, ID);
        return command ? Create(*command) : TRec();
    }

    // The columns and the bookkeeping fields are equal.
    friend bool operator==(const TRec& A, const TRec& B) {
        if (A._Hit != B._Hit || A._Tag != B._Tag || A._Data != B._Data) return false;
        for (const auto& column : TRec::Table().Columns)
            if (!std::visit([&](auto Member) { return agnElements::SameValue(A.*Member, B.*Member); }, column.Member))
                return false;
        return true;
    }
};

// --- the records ---------------------------------------------------------------------------------

// Contacts: an element table of the core with no column of its own (its
// fields are those of TElementsRec, in order).
#define AGN_CONTACTS_KEYED true
#define AGN_CONTACTS_COLUMNS(C)                                                                                        \
    C(ElmID, ID, Integer)                                                                                              \
    C(ElmClassName, ClassName, Text)                                                                                   \
    C(ElmCode, Code, Text)                                                                                             \
    C(ElmName, Name, Text)                                                                                             \
    C(ElmIsBook, IsBook, Boolean)                                                                                      \
    C(ElmParent, Parent, Integer)                                                                                      \
    C(ElmBarcode, Barcode, Text)                                                                                       \
    C(ElmRefID, RefID, Integer)                                                                                        \
    C(ElmLevel, Level, Integer)                                                                                        \
    C(ElmInactive, Inactive, Boolean)                                                                                  \
    C(ElmDepartment, Department, Integer)                                                                              \
    C(ElmInfo, Info, Text)                                                                                             \
    C(ElmImage, Image, Int64)                                                                                          \
    C(ElmLocation, Location, Text)                                                                                     \
    C(ElmCreateDate, CreateDate, DateTime)

#define AGN_RECORD_FIELD(Column, Field, Type) agnElements::types::Type Field{};

// The record T<Table>Rec of the table and its pointer type P<Table>Rec, from
// the column table AGN_<TABLE>_COLUMNS.
#define AGN_RECORD(Name, NAME)                                                                                         \
    struct T##Name##Rec : TagnRecord<T##Name##Rec, AGN_##NAME##_KEYED> {                                               \
        AGN_##NAME##_COLUMNS(AGN_RECORD_FIELD) static const agnElements::TTable<T##Name##Rec>& Table();                \
    };                                                                                                                 \
    using P##Name##Rec = T##Name##Rec*

// Contacts, e-mail and SMS.
AGN_RECORD(Contacts, CONTACTS);
AGN_RECORD(EmailAccounts, EMAILACCOUNTS);
AGN_RECORD(HTMLTemplates, HTMLTEMPLATES);
AGN_RECORD(Emails, EMAILS);
AGN_RECORD(UserEmails, USEREMAILS);
AGN_RECORD(EmlStatus, EMLSTATUS);
AGN_RECORD(EmlStates, EMLSTATES);
AGN_RECORD(EmlLinks, EMLLINKS);
AGN_RECORD(SMSs, SMSS);
// Tasks and appointments.
AGN_RECORD(TskStates, TSKSTATES);
AGN_RECORD(TskUsers, TSKUSERS);
AGN_RECORD(Tasks, TASKS);
AGN_RECORD(TskItems, TSKITEMS);
AGN_RECORD(TskInfo, TSKINFO);
AGN_RECORD(ApptUsers, APPTUSERS);
AGN_RECORD(ApptTypes, APPTTYPES);
AGN_RECORD(ApptStates, APPTSTATES);
AGN_RECORD(Appointments, APPOINTMENTS);
AGN_RECORD(AptsItems, APTSITEMS);
// Queue, calls and news.
AGN_RECORD(QueTerminals, QUETERMINALS);
AGN_RECORD(QueItems, QUEITEMS);
AGN_RECORD(QueNumbers, QUENUMBERS);
AGN_RECORD(QueData, QUEDATA);
AGN_RECORD(QueCalls, QUECALLS);
AGN_RECORD(QueItemInfo, QUEITEMINFO);
AGN_RECORD(CallGuids, CALLGUIDS);
AGN_RECORD(CallData, CALLDATA);
AGN_RECORD(NewsData, NEWSDATA);
// Works, supports and CRM.
AGN_RECORD(WokKinds, WOKKINDS);
AGN_RECORD(WokData, WOKDATA);
AGN_RECORD(SublKinds, SUBLKINDS);
AGN_RECORD(SupportBills, SUPPORTBILLS);
AGN_RECORD(Supports, SUPPORTS);
AGN_RECORD(CrmUsers, CRMUSERS);
AGN_RECORD(CrmkGroups, CRMKGROUPS);
AGN_RECORD(CrmMarks, CRMMARKS);
AGN_RECORD(CrmData, CRMDATA);
AGN_RECORD(CrmdStates, CRMDSTATES);
AGN_RECORD(CrmdInfo, CRMDINFO);

#undef AGN_RECORD
#undef AGN_RECORD_FIELD
