#pragma once

// Records of the core tables of the firm database (schema: resource/core.psq).
//
// A record is a plain struct of one field per column, in column order, plus
// the bookkeeping fields _Hit, _Tag and _Data of its base, which hold no
// column. One table of (column name, member) per record says which column
// fills which member; every way of making a record walks that table:
//
//   TJournalsRec a = TJournalsRec::Create(transaction, 42); // select by "JurID"; cleared for 0 or no row
//   TJournalsRec b = TJournalsRec::Create(command);         // the columns present in the current row
//   TJournalsRec c = TJournalsRec::Create(params);          // LoadData: the bag's values by column name
//   TJournalsRec d = TJournalsRec::Create(json);            // the object's members by column name
//
// Every reader is null-safe: a missing or null value gives the member's zero
// value. Integers, 64-bit ids and Currency amounts are read exactly from each
// source (JSON numbers by their text); doubles read from JSON are rounded to
// four decimals; a text column takes a nested JSON object or array as its
// JSON text; date-times in JSON and in bags are Unix seconds or ISO text.

#include "framework/params/pmpClasses.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <array>
#include <type_traits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vqeElements {

// The member a column fills; its type is the column's type.
template <typename TRec>
using TMember = std::variant<Integer TRec::*, Int64 TRec::*, double TRec::*, Currency TRec::*, bool TRec::*,
                             TDateTime TRec::*, std::string TRec::*>;

template <typename TRec> struct TColumn {
    const char* Name;
    TMember<TRec> Member;
};

template <typename TRec> struct TRecordTable {
    const char* TableName;
    // The first column is the table's key, read by Create(transaction, id).
    bool KeyFirst;
    std::vector<TColumn<TRec>> Columns;

    std::vector<std::string> ColumnNames() const {
        std::vector<std::string> names;
        for (const TColumn<TRec>& column : Columns)
            names.emplace_back(column.Name);
        return names;
    }
};

// --- one value from each source (null-safe) ----------------------------------------------------

void ReadField(const TkvCustomField* Field, Integer& Value);
void ReadField(const TkvCustomField* Field, Int64& Value);
void ReadField(const TkvCustomField* Field, double& Value);
void ReadField(const TkvCustomField* Field, Currency& Value);
void ReadField(const TkvCustomField* Field, bool& Value);
void ReadField(const TkvCustomField* Field, TDateTime& Value);
void ReadField(const TkvCustomField* Field, std::string& Value);

void ReadParam(PDataString Data, Integer& Value);
void ReadParam(PDataString Data, Int64& Value);
void ReadParam(PDataString Data, double& Value);
void ReadParam(PDataString Data, Currency& Value);
void ReadParam(PDataString Data, bool& Value);
void ReadParam(PDataString Data, TDateTime& Value);
void ReadParam(PDataString Data, std::string& Value);

void ReadJson(const TJSONValue* Node, Integer& Value);
void ReadJson(const TJSONValue* Node, Int64& Value);
void ReadJson(const TJSONValue* Node, double& Value);
void ReadJson(const TJSONValue* Node, Currency& Value);
void ReadJson(const TJSONValue* Node, bool& Value);
void ReadJson(const TJSONValue* Node, TDateTime& Value);
void ReadJson(const TJSONValue* Node, std::string& Value);

// The field named Name (ASCII case ignored): the one at Place when its name
// is Name, else the one the look-up finds, whose index is left in Place (-1
// when there is none).
const TkvcField* FindField(const TkvcFields& Fields, const char* Name, Int64& Place);

// The member of the object named Name (ASCII case ignored); nullptr when
// there is none or Json is no object.
const TJSONValue* JsonMember(const TJSONValue* Json, std::string_view Name);

// A new command of the transaction over the row of Table whose key column
// (the first of Columns) equals ID, executed with its first row loaded;
// nullptr when no row matches. Database errors propagate.
std::unique_ptr<TkvcSQLCommand> OpenRow(TkvcSQLTransaction& Transaction, const std::string& Table,
                                        const std::vector<std::string>& Columns, Int64 ID);
// Raises for a record whose table is not keyed by its first column.
[[noreturn]] void RaiseNotKeyed(const std::string& Table);

inline bool SameValue(const TDateTime& A, const TDateTime& B) {
    return A.Value == B.Value;
}
template <typename T> bool SameValue(const T& A, const T& B) {
    return A == B;
}

} // namespace vqeElements

// The base of every record: the bookkeeping fields and the ways of making
// and comparing records, all driven by TRec::Table().
template <typename TRec> struct TvqeRecord {
    uint8_t _Hit = 0;
    Int64 _Tag = 0;
    TObject* _Data = nullptr; // not owned

    // Every field zero, empty, false or none, the bookkeeping fields too.
    void Clear() { static_cast<TRec&>(*this) = TRec(); }

    // Each column from the bag's value of its name; the bookkeeping fields 0.
    void LoadData(TManagedParams& Params) {
        TRec& self = static_cast<TRec&>(*this);
        for (const auto& column : TRec::Table().Columns)
            std::visit([&](auto Member) { vqeElements::ReadParam(Params.Find(column.Name), self.*Member); },
                       column.Member);
        ClearBookkeeping();
    }

    // The key as decimal text (records keyed by their first column).
    std::string UID() const {
        const auto& table = TRec::Table();
        if (!table.KeyFirst) vqeElements::RaiseNotKeyed(table.TableName);
        const TRec& self = static_cast<const TRec&>(*this);
        return std::visit(
            [&](auto Member) -> std::string {
                const auto& value = self.*Member;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                    return value;
                else if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>)
                    return std::to_string(value);
                else
                    return {};
            },
            table.Columns.front().Member);
    }

    static TRec Create() { return TRec(); }

    static TRec Create(TManagedParams& Params) {
        TRec rec;
        rec.LoadData(Params);
        return rec;
    }

    // The columns present in the command's current row, by name. Where each
    // column stood in the last row read (on this thread) is tried first, so
    // that a loop over the rows of one command finds them without look-ups.
    static TRec Create(const TkvcSQLCommand& Command) {
        TRec rec;
        const TkvcFields* fields = Command.Fields();
        if (fields == nullptr) return rec;
        const auto& columns = TRec::Table().Columns;
        static thread_local std::vector<Int64> places;
        places.resize(columns.size(), -1);
        for (size_t i = 0; i < columns.size(); ++i)
            if (const TkvcField* field = vqeElements::FindField(*fields, columns[i].Name, places[i]))
                std::visit([&](auto Member) { vqeElements::ReadField(field, rec.*Member); }, columns[i].Member);
        return rec;
    }

    // The members of a JSON object named as the columns.
    static TRec Create(const TJSONValue* Json) {
        TRec rec;
        for (const auto& column : TRec::Table().Columns)
            if (const TJSONValue* node = vqeElements::JsonMember(Json, column.Name))
                std::visit([&](auto Member) { vqeElements::ReadJson(node, rec.*Member); }, column.Member);
        return rec;
    }

    // The table's row of that key: cleared for 0 and when there is no row.
    static TRec Create(TkvcSQLTransaction& Transaction, Int64 ID) {
        const auto& table = TRec::Table();
        if (!table.KeyFirst) vqeElements::RaiseNotKeyed(table.TableName);
        if (ID == 0) return TRec();
        static const std::vector<std::string> names = table.ColumnNames();
        const std::unique_ptr<TkvcSQLCommand> command = vqeElements::OpenRow(Transaction, table.TableName, names, ID);
        return command ? Create(*command) : TRec();
    }

    // The columns and the bookkeeping fields are equal.
    friend bool operator==(const TRec& A, const TRec& B) {
        if (A._Hit != B._Hit || A._Tag != B._Tag || A._Data != B._Data) return false;
        for (const auto& column : TRec::Table().Columns)
            if (!std::visit([&](auto Member) { return vqeElements::SameValue(A.*Member, B.*Member); }, column.Member))
                return false;
        return true;
    }

private:
    void ClearBookkeeping() {
        _Hit = 0;
        _Tag = 0;
        _Data = nullptr;
    }
};

// --- the records ---------------------------------------------------------------------------------

// The element columns every element table begins with, in order.
inline constexpr std::array<std::string_view, 15> sElementsFields{
    "ElmID",    "ElmClassName", "ElmCode",       "ElmName", "ElmIsBook", "ElmParent",   "ElmBarcode",   "ElmRefID",
    "ElmLevel", "ElmInactive",  "ElmDepartment", "ElmInfo", "ElmImage",  "ElmLocation", "ElmCreateDate"};

struct TElementsRec : TvqeRecord<TElementsRec> {
    Integer ID = 0;
    std::string ClassName;
    std::string Code;
    std::string Name;
    bool IsBook = false;
    Integer Parent = 0;
    std::string Barcode;
    Integer RefID = 0;
    Integer Level = 0;
    bool Inactive = false;
    Integer Department = 0;
    std::string Info;
    Int64 Image = 0;
    std::string Location;
    TDateTime CreateDate;
    static const vqeElements::TRecordTable<TElementsRec>& Table();
};

struct TJournalsRec : TvqeRecord<TJournalsRec> {
    Int64 ID = 0;
    Integer Muniment = 0;
    Int64 RefID = 0;
    std::string Name;
    Int64 Parent = 0;
    Integer Element = 0;
    TDateTime Date;
    Int64 Session = 0;
    Currency Debit;
    Currency Credit;
    std::string Note;
    double ElmDebit = 0;
    double ElmCredit = 0;
    Integer MunNumber = 0;
    TDateTime CreateDate;
    bool IsLocked = false;
    static const vqeElements::TRecordTable<TJournalsRec>& Table();
};

struct TAttachmentsRec : TvqeRecord<TAttachmentsRec> {
    Int64 ID = 0;
    std::string Guid;
    std::string Code;
    Integer RefMuniment = 0;
    Int64 RefID = 0;
    Int64 RefNumber = 0;
    std::string Name;
    Int64 Size = 0;
    std::string Extension;
    Integer TypeFld = 0; // column "AttType"
    std::string OID;     // the store's key of the bytes
    std::string Data;    // the extracted text ("AttData" is its tsvector)
    std::string Caption;
    Integer Number = 0;
    std::string Note;
    TDateTime Date;
    Int64 Session = 0;
    TDateTime CreateDate;
    Int64 xxxOID = 0; // the large object of the old store
    static const vqeElements::TRecordTable<TAttachmentsRec>& Table();
};

struct TActivitiesRec : TvqeRecord<TActivitiesRec> {
    std::string UID;
    Int64 Session = 0;
    std::string Guid;
    std::string RefUID;
    Int64 RefID = 0;
    Integer RefNumber = 0;
    std::string Name;
    TDateTime Date;
    std::string Note;
    Currency Value;
    TDateTime CreateDate;
    static const vqeElements::TRecordTable<TActivitiesRec>& Table();
};

struct TDscDataRec : TvqeRecord<TDscDataRec> {
    std::string Guid;
    Integer Version = 0;
    Int64 ID = 0;
    Integer Number = 0;
    Integer Descriptor = 0;
    std::string Value;
    static const vqeElements::TRecordTable<TDscDataRec>& Table();
};

struct TDscListsRec : TvqeRecord<TDscListsRec> {
    Integer ID = 0;
    std::string Name;
    Integer Descriptor = 0;
    Integer Parent = 0;
    Integer Number = 0;
    static const vqeElements::TRecordTable<TDscListsRec>& Table();
};

struct TMunimentsRec : TvqeRecord<TMunimentsRec> {
    Integer ID = 0;
    std::string Name;
    std::string Code;
    std::string Category;
    Integer DocType = 0;
    std::string Guid;
    std::string SubGuid;
    bool IsInternal = false;
    Integer Number = 0;
    std::string Options;
    Integer Kind = 0;
    Integer Costing = 0;
    std::string Data; // "MunData" (jsonb) as its JSON text
    Integer Color = 0;
    static const vqeElements::TRecordTable<TMunimentsRec>& Table();
};

struct TModelsRec : TvqeRecord<TModelsRec> {
    Integer ID = 0;
    std::string Guid;
    Integer Element = 0;
    std::string Code;
    std::string Name;
    std::string Note;
    TDateTime Date;
    TDateTime CreateDate;
    std::string Data;
    bool Inactive = false;
    Integer Department = 0;
    static const vqeElements::TRecordTable<TModelsRec>& Table();
};

struct TUploadsRec : TvqeRecord<TUploadsRec> {
    std::string UUID;
    Int64 Session = 0;
    std::string Agent;
    std::string Guid;
    Int64 ID = 0;
    Int64 Number = 0;
    std::string Code;
    std::string Message;
    bool IsError = false;
    std::string Key;
    std::string Data;
    Integer Status = 0;
    TDateTime CreateDate;
    static const vqeElements::TRecordTable<TUploadsRec>& Table();
};

struct TRegistryRec : TvqeRecord<TRegistryRec> {
    std::string Guid;
    Int64 Data = 0;
    std::string Name;
    std::string Value;
    TDateTime CreateDate;
    static const vqeElements::TRecordTable<TRegistryRec>& Table();
};

struct TEinvAgentsRec : TvqeRecord<TEinvAgentsRec> {
    std::string UUID;
    std::string Guid;
    std::string Name;
    std::string Domain;
    std::string TaxNumber;
    std::string Params;
    std::string Compliance; // enciphered
    std::string Production; // enciphered
    bool Disabled = false;
    TDateTime CreateDate;
    static const vqeElements::TRecordTable<TEinvAgentsRec>& Table();
};
