// Insert, update, upsert and delete text: the gather's statements and the
// one-shot builders over the process's dialect.

#include "framework/sql/prmSQL.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char CR[] = "\r";

TSQLText Param(const TSQLName& Name) {
    return TSQLText::Trusted("?" + Name.ParamName());
}

bool Contains(const std::vector<TSQLName>& Names, const TSQLName& Name) {
    return std::any_of(Names.begin(), Names.end(), [&](const TSQLName& n) { return n.View() == Name.View(); });
}

// "Name= ?Name" as the one-shot builders write a field or key.
TSQLText Assignment(const TSQLName& Name) {
    return prmSQL::GDBName(Name) + "= " + Param(Name);
}

// An ex-field's function is written before a bracket, so it must be a
// function name and nothing more.
TSQLText CheckedFunction(const std::string& Function) {
    bool plain = !Function.empty() && !(Function[0] >= '0' && Function[0] <= '9');
    for (char c : Function)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.');
    if (!plain) throw ESQLTextError("Cannot use \"" + Function + "\" as an SQL function: it is not a plain name");
    return TSQLText::Trusted(Function);
}

} // namespace

// --- the gather's statements -----------------------------------------------------

TSQLText TSQLGather::MakeInsertSQL(const std::vector<TSQLName>& vFields, const std::vector<TSQLText>& Values,
                                   const std::vector<TSQLName>& Returns) const {
    if (Values.size() < vFields.size())
        throw ESQLTextError("Cannot write an insert into \"" + TableName.str() + "\": an extra field has no value");
    TSQLText fieldList, paramList;
    for (const TSQLFieldInfo& field : Fields) {
        if (!fieldList.empty()) {
            fieldList += ",";
            paramList += ",";
        }
        fieldList += DBName(field.Name);
        paramList += Param(field.Name);
    }
    for (size_t i = 0; i < vFields.size(); ++i) {
        fieldList += "," + DBName(vFields[i]);
        paramList += "," + Values[i];
    }
    TSQLText sql = "insert into " + DBName(TableName) + " (" + fieldList + ") values (" + paramList + ")";
    TSQLText returns;
    for (const TSQLName& name : Returns) {
        if (name.empty()) continue;
        if (!returns.empty()) returns += ",";
        returns += DBName(name);
    }
    if (!returns.empty()) sql += "returning " + returns;
    prmSQL::RecentSQL(sql.View());
    return sql;
}

TSQLText TSQLGather::KeyConditions(std::string_view vStatement) const {
    TSQLText keys;
    for (const TSQLFieldInfo& field : Fields) {
        if (!field.IsKey) continue;
        if (!keys.empty()) keys += " and ";
        keys += DBName(field.Name) + " = " + Param(field.Name);
    }
    if (keys.empty())
        throw ESQLTextError("Cannot write " + std::string(vStatement) + " \"" + TableName.str() +
                            "\": no key field chooses the row");
    return keys;
}

TSQLText TSQLGather::MakeUpdateSQL(const std::vector<TSQLName>& vFields, const std::vector<std::string>& Values) const {
    if (Values.size() < vFields.size())
        throw ESQLTextError("Cannot write an update of \"" + TableName.str() + "\": an extra field has no value");
    const TSQLText keys = KeyConditions("an update of");
    TSQLText setList;
    for (const TSQLFieldInfo& field : Fields) {
        if (field.IsKey) continue;
        if (!setList.empty()) setList += ",";
        setList += DBName(field.Name) + " = " + Param(field.Name);
    }
    for (size_t i = 0; i < vFields.size(); ++i) {
        if (!setList.empty()) setList += ",";
        setList += DBName(vFields[i]) + " = " + prmSQL::SQLStr(Values[i], *SQLEngine());
    }
    const TSQLText sql = "update " + DBName(TableName) + " set " + setList + " where " + keys + " ";
    prmSQL::RecentSQL(sql.View());
    return sql;
}

TSQLText TSQLGather::MakeDeleteSQL() const {
    const TSQLText sql = "delete from " + DBName(TableName) + " where " + KeyConditions("a delete from");
    prmSQL::RecentSQL(sql.View());
    return sql;
}

TSQLText TSQLEngine::ForSelect(const TSQLName& Table, const std::vector<TSQLName>& Fields,
                               const std::vector<TSQLName>& Keys, const std::vector<TSQLName>& Order) const {
    TSQLGather gather(Table);
    gather.SetSQLEngine(*this);
    gather.RegisterField(Fields);
    gather.FilterParam(Keys, "=", "and");
    if (!Order.empty()) gather.RegisterOrder(Order, false);
    return gather.MakeSelectSQL();
}

// --- one-shot builders -----------------------------------------------------------

namespace prmSQL {

void ProcessExFields(const std::vector<std::string>& ExFields, const TExFieldsProc& Proc) {
    for (const std::string& item : ExFields) {
        const size_t arrow = item.find("->");
        if (arrow == std::string::npos) continue;
        const std::string function = item.substr(0, arrow);
        const std::string field = item.substr(arrow + 2);
        if (!function.empty() && !field.empty()) Proc(function, field);
    }
}

TSQLText ForSelect(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                   const std::vector<TSQLName>& Order) {
    return Default_SQL_Engine().ForSelect(Table, Fields, Keys, Order);
}

TSQLText ForSelectID(const TSQLName& Table, const std::vector<TSQLName>& Fields, const TSQLName& IDField, Integer ID,
                     bool Lock) {
    TSQLText sql = "select " + GDBNames(Fields) + " from " + GDBName(Table) + " ";
    if (!IDField.empty() && ID != 0) sql += " where " + GDBName(IDField) + " = " + SQLNumber(Int64(ID));
    if (Lock) sql += " for update nowait";
    return sql;
}

TSQLText SelectFields(const std::vector<TSQLName>& Fields) {
    return GDBNames(Fields);
}

TSQLText ForInsert(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Returns,
                   const std::vector<std::string>& ExFields) {
    TSQLText fieldList = GDBNames(Fields);
    TSQLText paramList = GDBParams(Fields);
    ProcessExFields(ExFields, [&](const std::string& function, const std::string& field) {
        fieldList += ", " + GDBName(field);
        paramList += ", " + CheckedFunction(function) + "(" + Param(field) + ")";
    });
    TSQLText sql = "insert into " + GDBName(Table) + "(" + fieldList + ") values (" + paramList + ")";
    if (!Returns.empty()) sql += TSQLText(CR) + "returning " + GDBNames(Returns);
    return sql;
}

TSQLText ForUpdate(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                   const std::vector<TSQLName>& Returns, const std::vector<std::string>& ExFields) {
    TSQLText sql = "update " + GDBName(Table) + " set " + CR;
    TSQLText setList;
    for (const TSQLName& field : Fields) {
        if (field.empty()) continue;
        if (!setList.empty()) setList += ", ";
        setList += Assignment(field);
    }
    sql += setList;
    ProcessExFields(ExFields, [&](const std::string& function, const std::string& field) {
        sql += ", " + GDBName(field) + " = " + CheckedFunction(function) + "(" + Param(field) + ")";
    });
    bool first = true;
    for (const TSQLName& key : Keys) {
        if (key.empty()) continue;
        sql += first ? TSQLText("\rwhere ") : TSQLText(" and ");
        sql += Assignment(key);
        first = false;
    }
    // Without a where-clause the update would reach every row of the table.
    if (first) throw ESQLTextError("Cannot write an update of \"" + Table.str() + "\": no key chooses the rows");
    TSQLText returns;
    for (const TSQLName& name : Returns) {
        if (name.empty()) continue;
        if (!returns.empty()) returns += ",";
        returns += GDBName(name);
    }
    if (!returns.empty()) sql += " returning " + returns;
    return sql;
}

TSQLText ForUpsert(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                   bool DoNothing, const std::vector<TSQLName>& Returns, const std::vector<TSQLName>& UpdateFields) {
    TSQLText sql = "insert into " + GDBName(Table) + "(" + GDBNames(Fields) + ") values (" + GDBParams(Fields) + ")";
    TSQLText updates;
    for (const TSQLName& field : Fields) {
        if (Contains(Keys, field)) continue;
        if (!UpdateFields.empty() && !Contains(UpdateFields, field)) continue;
        if (!updates.empty()) updates += ", ";
        updates += "  " + GDBName(field) + " = excluded." + GDBName(field);
    }
    sql += TSQLText(CR) + "on conflict (" + GDBNames(Keys) + ")";
    if (DoNothing || updates.empty())
        sql += " do nothing";
    else
        sql += " do update set" + TSQLText(CR) + updates;
    if (!Returns.empty()) sql += TSQLText(CR) + "returning " + GDBNames(Returns);
    RecentSQL(sql.View());
    return sql;
}

TSQLText ForUpdateOrInsert(bool Update, bool /*Returning*/, const TSQLName& Table, const std::vector<TSQLName>& Fields,
                           const std::vector<TSQLName>& Keys) {
    if (Update) return ForUpdate(Table, Fields, Keys);
    TSQLText sql = ForInsert(Table, Fields);
    if (!Keys.empty()) sql += TSQLText(CR) + "returning " + GDBNames(Keys);
    return sql;
}

TSQLText ForDelete(const TSQLName& Table, const std::vector<TSQLName>& Keys) {
    TSQLText keys;
    for (const TSQLName& key : Keys) {
        if (key.empty()) continue;
        keys += keys.empty() ? TSQLText("\rwhere ") : TSQLText(" and ");
        keys += Assignment(key);
    }
    if (keys.empty())
        throw ESQLTextError("Cannot write a delete from \"" + Table.str() + "\": no key chooses the rows");
    return "delete from " + GDBName(Table) + CR + keys;
}

} // namespace prmSQL
