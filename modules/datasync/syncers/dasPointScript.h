#pragma once

// The scripts the synchronisers write into a point's Firebird database (one
// statement a row, a "^" line after each, which the data server's runner
// splits outside quoted text): literals of the point's dialect (text with
// its quotes doubled and nothing else escaped, empty text as null, flags as
// 1 and 0, ids null for 0), the reading of a firm row, and the "update or
// insert ... matching" and "insert" statements.

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dasPointScript {

// ---- literals of the point's dialect ----------------------------------------------------------

inline const TSQLEngine& PointDialect() {
    static const TSQLEngine engine = prmSQL::fbSQLEngine(true);
    return engine;
}

inline std::string PointText(std::string_view vText) {
    return vText.empty() ? std::string("null") : prmSQL::SQLStr(vText, PointDialect()).str();
}

inline std::string PointInteger(Int64 vValue) {
    return std::to_string(vValue);
}

// An id, null for 0.
inline std::string PointRef(Int64 vValue) {
    return vValue == 0 ? std::string("null") : std::to_string(vValue);
}

inline std::string PointFlag(bool vValue) {
    return vValue ? "1" : "0";
}

inline std::string PointFloat(double vValue) {
    return rtl::FloatToStr(vValue, rtl::InvariantFormatSettings());
}

inline std::string PointMoney(Currency vValue) {
    return prmSQL::SQLNumber(vValue).str();
}

// The export's reading of a firm row.
class TFirmRow {
public:
    explicit TFirmRow(const TkvcSQLCommand& vRow) : FRow(vRow) {}
    Int64 Int(std::string_view vName) const { return kvFields::ReadAsInt64(FRow.Field(vName)); }
    std::string Text(std::string_view vName) const { return kvFields::ReadAsString(FRow.Field(vName)); }
    bool Flag(std::string_view vName) const { return kvFields::ReadAsBoolean(FRow.Field(vName)); }
    bool IsNull(std::string_view vName) const {
        const TkvcField* field = FRow.Field(vName);
        return field == nullptr || field->GetIsNull();
    }
    // Money as a literal; null when the firm's value is null and vNullable.
    std::string Money(std::string_view vName, bool vNullable = false) const {
        if (vNullable && IsNull(vName)) return "null";
        return PointMoney(kvFields::ReadAsCurrency(FRow.Field(vName)));
    }
    std::string Date(std::string_view vName, bool vTime) const {
        if (IsNull(vName)) return "null";
        const TDateTime value = kvFields::ReadAsDateTime(FRow.Field(vName));
        return (vTime ? prmSQL::DateTimeToSqlDateTime(value) : prmSQL::DateToSqlDate(value)).str();
    }

private:
    const TkvcSQLCommand& FRow;
};

// One statement's columns and their literals.
using TPointValues = std::vector<std::pair<std::string, std::string>>;

inline std::string QuotedList(const std::vector<std::string>& vNames) {
    std::string list;
    for (const std::string& name : vNames) {
        if (!list.empty()) list += ", ";
        list += "\"" + name + "\"";
    }
    return list;
}

inline void WriteStatement(TprmSQLScriptBuffer& vScript, const char* vVerb, std::string_view vTable,
                    const TPointValues& vValues, const std::vector<std::string>& vKeys) {
    std::vector<std::string> columns;
    std::string values;
    for (const auto& [column, literal] : vValues) {
        columns.push_back(column);
        if (!values.empty()) values += ", ";
        values += literal;
    }
    vScript.Writeln(std::string(vVerb) + " \"" + std::string(vTable) + "\" (" + QuotedList(columns) + ")");
    vScript.Writeln("values (");
    vScript.Writeln(values);
    vScript.Writeln(vKeys.empty() ? std::string(");") : ") matching (" + QuotedList(vKeys) + ");");
    vScript.WriteSeparate();
}

inline void WriteUpsert(TprmSQLScriptBuffer& vScript, std::string_view vTable, const TPointValues& vValues,
                 const std::vector<std::string>& vKeys) {
    WriteStatement(vScript, "update or insert into", vTable, vValues, vKeys);
}

inline void WriteInsert(TprmSQLScriptBuffer& vScript, std::string_view vTable, const TPointValues& vValues) {
    WriteStatement(vScript, "insert into", vTable, vValues, {});
}

inline void WriteReset(TprmSQLScriptBuffer& vScript, std::string_view vStatement) {
    vScript.Writeln(vStatement);
    vScript.WriteSeparate();
}

// The ids of a database array's text ("{3,4}"), in its order.
inline std::vector<Int64> ArrayIds(const std::string& vText) {
    std::vector<Int64> ids;
    std::string part;
    for (const char c : vText) {
        if (c >= '0' && c <= '9') {
            part += c;
        } else if (!part.empty()) {
            ids.push_back(std::stoll(part));
            part.clear();
        }
    }
    if (!part.empty()) ids.push_back(std::stoll(part));
    return ids;
}

} // namespace dasPointScript
