// The statement description: registration, select and view text, JSON form.

#include "framework/sql/prmSQL.h"

#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char CR = '\r';

bool Contains(std::string_view Text, std::string_view Part) {
    return Text.find(Part) != std::string_view::npos;
}

// A whole number, or a "?Name" parameter.
TSQLText CheckedCount(std::string_view Text, const char* What) {
    // Starting with false for empty text sends it to the error below. A sign or a blank also
    // fails, so "-5" is refused.
    bool digits = !Text.empty();
    for (char c : Text)
        digits = digits && c >= '0' && c <= '9';
    if (digits) return TSQLText::Trusted(std::string(Text));
    // A "?" alone has no name and is refused. The name goes through ParamName, so it is spelled
    // like the parameters of FilterParam and MakeSelectSQL.
    if (Text.size() > 1 && Text[0] == '?') {
        const std::string name = TSQLName(std::string(Text.substr(1))).ParamName();
        return TSQLText::Trusted("?" + name);
    }
    throw ESQLTextError("Cannot use \"" + std::string(Text) + "\" as a " + What + ": it is not a whole number");
}

// Identifiers joined by points: "b.BilID".
bool IsQualifiedName(std::string_view Text) {
    // True while the next character must begin an identifier: at the start and after each point.
    // That rules out ".x", "b..x" and names starting with a digit; the final test rules out "b."
    // and empty text.
    bool atStart = true;
    for (char c : Text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (c == '.') {
            if (atStart) return false;
            atStart = true;
        } else if (letter || (!atStart && c >= '0' && c <= '9')) {
            atStart = false;
        } else {
            return false;
        }
    }
    return !atStart;
}

// Where can hold text with the keyword, from AddWhere, or without it, from the filters;
// MakeSelectSQL uses this to write it exactly once. Leading blanks and letter case do not matter.
bool StartsWithWhere(std::string_view Text) {
    const size_t start = Text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || Text.size() - start < 5) return false;
    std::string word(Text.substr(start, 5));
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    return word == "where";
}

} // namespace

// --- creation, dialect and names ---------------------------------------------

void TSQLGather::Create(const TSQLName& vTableName) {
    Clear();
    TableName = vTableName;
}

void TSQLGather::Create(const TSQLText& vName, TSQLArgs vArgs) {
    Create(TSQLName(prmSQL::FormatSQL(vName, vArgs)));
}

// Assigning a fresh object resets private state too, such as an open bracket group, and covers
// members added later.
void TSQLGather::Clear() {
    *this = TSQLGather();
}

// An engine without a name means that none was set, and the process's dialect applies. The pointer
// may lead into this gather, so it must not be kept longer than the gather.
const TSQLEngine* TSQLGather::SQLEngine() const {
    return FSQLEngine.Name.empty() ? &prmSQL::Default_SQL_Engine() : &FSQLEngine;
}

TSQLText TSQLGather::DBName(const TSQLName& vName) const {
    return SQLEngine()->DBName(vName);
}

// Writes a select-list entry. A plain name goes through the dialect; text with a quote, colon,
// point or bracket counts as an expression and is written as it stands, provided it came in as
// code or is a pure dotted name. So "b.BilID" passes as an ordinary string, while "count(x)" has
// to be given as TSQLText.
TSQLText TSQLGather::DBName(const TSQLName& vField, const TSQLName& vAlias) const {
    const std::string_view field = vField.View();
    const bool expression =
        Contains(field, "\"") || Contains(field, ":") || Contains(field, ".") || Contains(field, "(");
    TSQLText result;
    if (!expression)
        result = DBName(vField);
    else if (vField.IsCode())
        result = TSQLText::Trusted(std::string(field));
    else if (IsQualifiedName(field))
        result = TSQLText::Trusted(std::string(field));
    else
        throw ESQLTextError("Cannot use \"" + std::string(field) + "\" as an SQL name: it is not a plain name");
    // The blank is written even without an alias, so results of this overload end in one.
    result += " ";
    if (!vAlias.empty()) result += DBName(vAlias);
    return result;
}

TSQLText TSQLGather::DBName(Integer vIndex) const {
    // An index out of range throws; a negative one becomes a huge unsigned number in the cast and
    // throws as well.
    const TSQLFieldInfo& field = Fields.at(static_cast<size_t>(vIndex));
    return DBName(field.Name, field.Alias);
}

TSQLText TSQLGather::DBName(const std::vector<TSQLName>& vNames) const {
    TSQLText result;
    for (size_t i = 0; i < vNames.size(); ++i) {
        if (i > 0) result += ", ";
        result += DBName(vNames[i]);
    }
    return result;
}

// --- registration ---------------------------------------------------------------

void TSQLGather::RegisterField(const TSQLName& vField, bool vIsKey, const TSQLName& vAlias, const TSQLName& vSource) {
    if (vField.empty()) return;
    Fields.push_back({vField, vAlias, vIsKey, vSource});
}

void TSQLGather::RegisterField(const std::vector<TSQLName>& vFields) {
    for (const TSQLName& field : vFields)
        RegisterField(field);
}

void TSQLGather::RegisterField(const TSQLText& vField, TSQLArgs vArgs, bool vIsKey, const TSQLName& vAlias) {
    RegisterField(TSQLName(prmSQL::FormatSQL(vField, vArgs)), vIsKey, vAlias);
}

// The field itself, not its alias, goes into the group and order lists.
void TSQLGather::RegisterFieldGroupBy(const TSQLName& vField, bool vOrderBy, const TSQLName& vAlias) {
    if (vField.empty()) return;
    RegisterField(vField, false, vAlias);
    RegisterGroup(vField);
    if (vOrderBy) RegisterOrder(vField);
}

void TSQLGather::RegisterFieldGroupBy(const std::vector<TSQLName>& vFields, bool vOrderBy) {
    for (const TSQLName& field : vFields)
        RegisterFieldGroupBy(field, vOrderBy);
}

void TSQLGather::RegisterAggregate(const TSQLText& vName, const TSQLName& vField, const TSQLName& vAlias,
                                   const TSQLText& vFilter) {
    // The overload with an alias is used, with an empty one, because it lets expressions through
    // that the plain overload would treat as a single name.
    TSQLText text = vName + " (" + DBName(vField, TSQLName()) + ")";
    if (!vFilter.empty()) text += " filter (where " + vFilter + ")";
    TSQLName alias = vAlias;
    // A plain field lends its name to the result, so a sum over Amount still arrives as Amount. An
    // expression with a bracket is no usable alias and gets none unless the caller gives one.
    if (!Contains(vField.View(), "(") && alias.empty()) alias = vField;
    RegisterField(TSQLName(text), false, alias);
}

void TSQLGather::RegisterAggregate(const TSQLText& vName, const std::vector<TSQLName>& vFields) {
    for (const TSQLName& field : vFields)
        RegisterAggregate(vName, field);
}

void TSQLGather::RegisterGroup(const TSQLName& vGroup) {
    if (vGroup.empty()) return;
    if (!GroupBy.empty()) GroupBy += ", ";
    GroupBy += DBName(vGroup);
}

void TSQLGather::RegisterGroup(const std::vector<TSQLName>& vGroups) {
    for (const TSQLName& group : vGroups)
        RegisterGroup(group);
}

// Each condition gets its own brackets before being joined with "and", so an "or" inside one stays
// inside it.
void TSQLGather::RegisterHaving(const TSQLText& vHaving) {
    if (vHaving.empty()) return;
    if (!Having.empty()) Having += " and ";
    Having += " ( " + vHaving + " ) ";
}

void TSQLGather::RegisterHaving(const TSQLText& vHaving, TSQLArgs vArgs) {
    RegisterHaving(prmSQL::FormatSQL(vHaving, vArgs));
}

// Joins are written in this order, and an "on" condition can use only tables already named.
// vAddFirst is for a table that earlier registered joins depend on.
void TSQLGather::RegisterJoin(const TSQLText& vJoin, bool vAddFirst) {
    if (vJoin.empty()) return;
    if (vAddFirst)
        Joins = vJoin + "\r\n" + Joins;
    else
        Joins += "\r\n" + vJoin;
}

void TSQLGather::RegisterJoin(const TSQLText& vJoin, TSQLArgs vArgs, bool vAddFirst) {
    RegisterJoin(prmSQL::FormatSQL(vJoin, vArgs), vAddFirst);
}

void TSQLGather::RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld, TJoinType vType,
                              bool vAddFirst, const TSQLName& vSource) {
    const TSQLText join = TSQLText::Trusted(TJoinTypeHelper::SQL(vType)) + " join " + DBName(vTable);
    // vSource names the joined table within the statement, and only vField is qualified with it:
    // join T s on s.F = L. Without it both names stand bare, so they must be unambiguous among the
    // joined tables.
    if (!vSource.empty()) {
        const TSQLText source = vSource.Identifier();
        RegisterJoin(join + " " + source + " on " + source + "." + DBName(vField) + " = " + DBName(vLinkFld),
                     vAddFirst);
    } else {
        RegisterJoin(join + " on " + DBName(vField) + " = " + DBName(vLinkFld), vAddFirst);
    }
}

void TSQLGather::RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld,
                              const TSQLText& vAndCustom, TJoinType vType, bool vAddFirst) {
    // Without an extra condition the text would end in a dangling "and", so the simple overload
    // takes over.
    if (vAndCustom.empty()) {
        RegisterJoin(vTable, vField, vLinkFld, vType, vAddFirst);
        return;
    }
    // vAndCustom follows "and" without brackets of its own. If it contains an "or", the caller has
    // to bracket it, because "and" binds tighter.
    RegisterJoin(TSQLText::Trusted(TJoinTypeHelper::SQL(vType)) + " join " + DBName(vTable) + " on " + DBName(vField) +
                     " = " + DBName(vLinkFld) + " and " + vAndCustom,
                 vAddFirst);
}

void TSQLGather::RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld,
                              const TSQLText& vAndCustom, TSQLArgs vArgs, TJoinType vType, bool vAddFirst) {
    RegisterJoin(vTable, vField, vLinkFld, prmSQL::FormatSQL(vAndCustom, vArgs), vType, vAddFirst);
}

void TSQLGather::RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld,
                              const TSQLName& vExField, const TSQLName& vExLinkFld, TJoinType vType, bool vAddFirst,
                              const TSQLName& vSource) {
    // The second pair counts only when both names are given; with one of them missing the join
    // falls back to the first pair alone.
    if (vExField.empty() || vExLinkFld.empty()) {
        RegisterJoin(vTable, vField, vLinkFld, vType, vAddFirst, vSource);
        return;
    }
    const TSQLText join = TSQLText::Trusted(TJoinTypeHelper::SQL(vType)) + " join " + DBName(vTable);
    if (!vSource.empty()) {
        const TSQLText source = vSource.Identifier();
        RegisterJoin(join + " " + source + " on " + source + "." + DBName(vField) + " = " + DBName(vLinkFld) + " and " +
                         source + "." + DBName(vExField) + " = " + DBName(vExLinkFld),
                     vAddFirst);
    } else {
        RegisterJoin(join + " on " + DBName(vField) + " = " + DBName(vLinkFld) + " and " + DBName(vExField) + " = " +
                         DBName(vExLinkFld),
                     vAddFirst);
    }
}

// Replaces an earlier limit. Zero is stored as the text "0", which is not empty, so it is written
// as a limit and does not mean unlimited.
void TSQLGather::RegisterLimit(Integer vLimit) {
    Limit = TSQLText::Trusted(std::to_string(vLimit));
}

// Takes digits or a "?Name" parameter and throws for anything else, in which case the earlier
// limit stays.
void TSQLGather::RegisterLimit(std::string_view vLimit) {
    Limit = CheckedCount(vLimit, "row limit");
}

void TSQLGather::RegisterSkip(Integer vSkip) {
    Skip = TSQLText::Trusted(std::to_string(vSkip));
}

void TSQLGather::RegisterSkip(std::string_view vSkip) {
    Skip = CheckedCount(vSkip, "row skip");
}

void TSQLGather::RegisterOrder(const TSQLName& vField) {
    if (vField.empty()) return;
    const std::string_view field = vField.View();
    // A leading minus asks for descending order: "-Name" becomes Name desc. The empty test above
    // makes reading the first character valid.
    if (field[0] == '-') {
        const std::string rest(field.substr(1));
        // The shortened name must keep its kind. An ordinary name turned into code would skip the
        // dialect's naming, and code turned into an ordinary name would no longer be written as it
        // stands.
        RegisterOrder(vField.IsCode() ? TSQLName(TSQLText::Trusted(rest)) : TSQLName(rest), true);
    } else {
        RegisterOrder(vField, false);
    }
}

void TSQLGather::RegisterOrder(const TSQLName& vField, bool vDesc) {
    if (vField.empty()) return;
    if (!OrderBy.empty()) OrderBy += ", ";
    OrderBy += DBName(vField);
    if (vDesc) OrderBy += " desc";
}

// The direction comes from vDesc alone; a leading minus in the text is not interpreted here.
void TSQLGather::RegisterOrder(const TSQLText& vField, TSQLArgs vArgs, bool vDesc) {
    RegisterOrder(TSQLName(prmSQL::FormatSQL(vField, vArgs)), vDesc);
}

void TSQLGather::RegisterOrder(const std::vector<TSQLName>& vOrderBy, bool vDesc) {
    for (const TSQLName& field : vOrderBy)
        RegisterOrder(field, vDesc);
}

void TSQLGather::RegisterWithStatement(const TSQLText& vWith, bool vRecursive) {
    if (vWith.empty()) return;
    if (!WithStatement.empty()) WithStatement += ",\r";
    // The keyword belongs once, directly after "with", and covers the whole list, so it goes in
    // front of entries already there: "a as (...)" followed by a recursive b becomes " recursive a
    // as (...)", a comma and b.
    if (vRecursive && !Contains(WithStatement.View(), "recursive")) WithStatement = " recursive " + WithStatement;
    WithStatement += vWith;
}

void TSQLGather::RegisterWithStatement(const TSQLName& vName, const TSQLText& vSQL, bool vRecursive) {
    RegisterWithStatement(DBName(vName) + " as (" + vSQL + ")", vRecursive);
}

void TSQLGather::RegisterWithStatement(const TSQLText& vWith, TSQLArgs vArgs, bool vRecursive) {
    RegisterWithStatement(prmSQL::FormatSQL(vWith, vArgs), vRecursive);
}

// Pieces are separated by a line break only, and MakeSelectSQL adds no keyword for them, so
// vWindow has to bring "window" and any commas itself.
void TSQLGather::RegisterWindow(const TSQLText& vWindow) {
    if (!Window.empty()) Window += "\r";
    Window += vWindow;
}

void TSQLGather::RegisterWindow(const TSQLText& vWindow, TSQLArgs vArgs) {
    RegisterWindow(prmSQL::FormatSQL(vWindow, vArgs));
}

// --- queries ----------------------------------------------------------------------

TSQLText TSQLGather::FieldsAsNumbers() const {
    std::string result;
    for (size_t i = 1; i <= Fields.size(); ++i) {
        if (i > 1) result += ',';
        result += std::to_string(i);
    }
    return TSQLText::Trusted(std::move(result));
}

// Both name and source must match exactly, letter case included. An empty vSource finds only
// fields registered without a source, and aliases are not looked at.
bool TSQLGather::FindField(std::string_view vField, std::string_view vSource) const {
    return std::any_of(Fields.begin(), Fields.end(), [&](const TSQLFieldInfo& field) {
        return field.Name.View() == vField && field.Source.View() == vSource;
    });
}

// --- text -----------------------------------------------------------------------------

TSQLText TSQLGather::MakeSelectSQL(bool WithKeys, bool ForUpdate, bool NoWait) const {
    // Row limits follow the process's dialect, not the gather's own.
    const TSQLEngine& process = prmSQL::Default_SQL_Engine();
    TSQLText sql;
    if (!WithStatement.empty()) sql += "with " + WithStatement + "\r";
    sql += "select ";
    // Dialects without ISO syntax take the limit as "first n" right after "select"; the others get
    // "limit" and "offset" near the end of the statement.
    if (!process.IsoSQL && !Limit.empty()) sql += " first " + Limit + " ";

    TSQLText fieldList;
    // Key conditions are added to a copy, so they do not pile up in Where from one call to the
    // next.
    TSQLText where = Where;
    for (const TSQLFieldInfo& field : Fields) {
        if (!fieldList.empty()) fieldList += ",\r";
        fieldList += "  ";
        if (!field.Source.empty()) fieldList += field.Source.Identifier() + ".";
        fieldList += DBName(field.Name, field.Alias);
        // Each key field adds a comparison with a parameter named after it, so the caller has to
        // supply one value per key.
        if (WithKeys && field.IsKey) {
            if (!where.empty()) where += " and ";
            where += DBName(field.Name) + " = ?" + TSQLText::Trusted(field.Name.ParamName());
        }
    }
    sql += "\r" + fieldList;
    sql += "\rfrom " + DBName(TableName);
    if (!Joins.empty()) sql += "\r" + Joins;
    // Text that came from AddWhere already carries the keyword.
    if (!where.empty()) sql += StartsWithWhere(where.View()) ? "\r" + where : "\rwhere " + where;
    if (!Window.empty()) sql += "\r" + Window;
    if (!GroupBy.empty()) sql += "\rgroup by " + GroupBy;
    if (!Having.empty()) sql += "\rhaving " + Having;
    if (!OrderBy.empty()) sql += "\rorder by " + OrderBy;
    if (!Limit.empty() && process.IsoSQL) sql += "\r limit " + Limit + " ";
    if (!Skip.empty() && process.IsoSQL) sql += "\r offset " + Skip + " ";
    if (ForUpdate) {
        sql += "\rfor update";
        // "nowait" only has a meaning for the row lock, so NoWait has no effect without ForUpdate.
        if (NoWait) sql += " nowait";
    }
    // This happens before any flattening, so for FlatSelectSQL the text passed on here still has
    // its line breaks.
    prmSQL::RecentSQL(sql.View());
    return sql;
}

TSQLText TSQLGather::FlatSelectSQL() const {
    return TSQLText::Trusted(prmStrings::ToSingleLine(MakeSelectSQL().View()));
}

// Yields a "name as (...)" entry without the "with" keyword, the form in which
// RegisterWithStatement collects its parts.
TSQLText TSQLGather::AsWithStatment(const TSQLName& vName, bool vFlat) const {
    if (vFlat) return DBName(vName) + " as (" + FlatSelectSQL() + ")";
    return DBName(vName) + " as (\r" + MakeSelectSQL() + "\r)";
}

// The order of the optional words is fixed by SQL: with both switches the text begins "create or
// replace temporary view". Without them only extra blanks remain.
TSQLText TSQLGather::MakeViewSQL(const TSQLName& vName, bool vIsReplace, bool vIsTemp) const {
    TSQLText sql = "create ";
    if (vIsReplace) sql += "or replace";
    sql += " ";
    if (vIsTemp) sql += "temporary";
    return sql + " view " + DBName(vName) + " as\r" + MakeSelectSQL();
}

// --- JSON form ----------------------------------------------------------------------

namespace {

// Ties a JSON key to the member it stands for, so that writing and reading run over the same table
// and cannot drift apart.
struct TJsonText {
    const char* Name;
    TSQLText TSQLGather::*Member;
};

// A new text member has to be entered here to appear in the JSON form. The keys are part of the
// stored format, so renaming one makes older JSON lose that text. TableName and Fields have a
// different shape and are handled separately.
constexpr TJsonText JsonTexts[] = {
    {"Joins", &TSQLGather::Joins},     {"Where", &TSQLGather::Where},
    {"Window", &TSQLGather::Window},   {"WithStatement", &TSQLGather::WithStatement},
    {"Limit", &TSQLGather::Limit},     {"Skip", &TSQLGather::Skip},
    {"OrderBy", &TSQLGather::OrderBy}, {"GroupBy", &TSQLGather::GroupBy},
    {"Having", &TSQLGather::Having},
};

} // namespace

// Only name and alias are written for a field. Its key mark and source, the gather's own dialect
// and an open bracket group are not part of the JSON form.
void TSQLGather::CopyToJson(TDON_Object* vJson) const {
    vJson->Add("TableName", TableName.str());
    for (const TJsonText& text : JsonTexts)
        vJson->Add(text.Name, (this->*text.Member).str());
    TDON_Array* fields = TJSONObjectHelper::AddJsonArray(vJson, "Fields");
    for (const TSQLFieldInfo& field : Fields) {
        // The item is created with the array as its parent and then handed over to it, so the
        // array owns it from there on.
        auto item = std::make_unique<TDON_Object>(fields);
        item->Add("Name", field.Name.str());
        item->Add("Alias", field.Alias.str());
        fields->Add(std::move(item));
    }
}

std::unique_ptr<TDON_Object> TSQLGather::GetAsJson() const {
    // The object has no parent; the caller receives sole ownership.
    auto json = std::make_unique<TDON_Object>(nullptr);
    CopyToJson(json.get());
    return json;
}

// Replaces the whole content. Clearing comes before the null test, so a missing object leaves an
// empty gather and not the previous one.
void TSQLGather::SetAsJson(const TSQLTrustedJson& vJson) {
    Clear();
    const TDON_Object* json = vJson.Json;
    if (!json) return;
    // The source is trusted: its texts are the program's own SQL.
    TableName = TSQLName(TSQLText::Trusted(TJSONValueHelper::GetAsString(json, "TableName")));
    for (const TJsonText& text : JsonTexts)
        this->*text.Member = TSQLText::Trusted(TJSONValueHelper::GetAsString(json, text.Name));
    if (const TDON_Array* fields = TJSONValueHelper::GetAsJsonArray(json, "Fields")) {
        for (const TDON_Value* item : *fields) {
            const std::string name = TJSONValueHelper::GetAsString(item, "Name");
            const std::string alias = TJSONValueHelper::GetAsString(item, "Alias");
            // Names come back as code, which lets stored expressions such as aggregates pass
            // through DBName again. No field is marked as a key, so MakeSelectSQL with WithKeys
            // adds no key conditions after loading. Items with an empty name are dropped by
            // RegisterField.
            RegisterField(TSQLName(TSQLText::Trusted(name)), false,
                          alias.empty() ? TSQLName() : TSQLName(TSQLText::Trusted(alias)));
        }
    }
}
