/*
 * Turns field lists and clauses into SQL text, with the differences between dialects left to the
 * mode objects. The generator's Add methods fill Fields, and the text methods read that list
 * without changing it, so one list can serve several statements. Insert, update and delete pass
 * identifiers through the mode, and a field's value is written by FieldValue, which picks a
 * parameter or a literal. Select takes no mode and writes its names and clauses exactly as they
 * were given.
 */
#include "base/db/kvcSQLModes.h"

#include "base/db/kvcCommons.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include <variant>

namespace {

// The lower-case words shared by the three modes that override BoolValue.
std::string TrueFalse(bool B) {
    return B ? "true" : "false";
}

} // namespace

// --- modes ----------------------------------------------------------------------

std::string TkvcSQLMode::QuoteValue(const Variant& Value) const {
    // The return type is spelled out because std::visit needs the same type from every branch, and
    // the first one returns a plain character literal. QuoteString is virtual, so dates and
    // strings get the quoting of the actual dialect.
    return std::visit(
        [this, &Value](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Variant::NullValue>)
                return "null";
            else if constexpr (std::is_same_v<T, TDateTime>)
                return QuoteString(kvUtils::ISODateToStr(held, '-'));
            else if constexpr (std::is_same_v<T, std::string>)
                return QuoteString(held);
            else if constexpr (std::is_same_v<T, double>)
                return rtl::FloatToStr(held, rtl::InvariantFormatSettings());
            else if constexpr (std::is_same_v<T, Currency>)
                return rtl::CurrToStr(held, rtl::InvariantFormatSettings());
            else
                return Value.AsString();
        },
        Value.Value());
}

std::string TkvcSQLMode::QuoteField(std::string_view Name) const {
    return std::string(Name);
}

std::string TkvcSQLMode::QuoteString(std::string_view Text) const {
    return kvcCommons::EncloseInQuotes(Text, '\'');
}

std::string TkvcSQLMode::BoolValue(bool B) const {
    return B ? "1" : "0";
}

std::string TSQLStandardMode::QuoteField(std::string_view Name) const {
    return std::string(Name);
}

std::string TSQLStandardMode::BoolValue(bool B) const {
    return TrueFalse(B);
}

// PostgreSQL folds unquoted identifiers to lower case but keeps quoted ones as written, so names
// must be spelled as the database has them. A dotted name such as a.b becomes one identifier, not
// a qualified one.
std::string TPostgreMode::QuoteField(std::string_view Name) const {
    return kvcCommons::EncloseInQuotes(Name, '"');
}

std::string TPostgreMode::QuoteString(std::string_view Text) const {
    // Text without a backslash means the same in either form, so it keeps the plain literal.
    if (Text.find('\\') == std::string_view::npos) return TkvcSQLMode::QuoteString(Text);
    std::string escaped = "E'";
    for (char ch : Text) {
        // Quotes and backslashes are written twice, everything else once: a\b's becomes
        // E'a\\b''s'.
        if (ch == '\'' || ch == '\\') escaped += ch;
        escaped += ch;
    }
    escaped += '\'';
    return escaped;
}

std::string TPostgreMode::BoolValue(bool B) const {
    return TrueFalse(B);
}

// Quoting lets a keyword serve as a name; SQLite still compares the name without regard to ASCII
// case.
std::string TSQLiteMode::QuoteField(std::string_view Name) const {
    return kvcCommons::EncloseInQuotes(Name, '"');
}

std::string TSQLiteMode::BoolValue(bool B) const {
    return TrueFalse(B);
}

// --- fields ---------------------------------------------------------------------

bool TsgField::IsParam() const {
    // The test is on the held type as well as the value: integer 0, 0.0 and a zero Currency answer
    // true, while null and strings fall to the last branch and stay literals.
    return std::visit(
        [](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, double>)
                return held == 0;
            else if constexpr (std::is_same_v<T, Currency>)
                return held == Currency();
            else
                return false;
        },
        Value.Value());
}

// --- generator ------------------------------------------------------------------

void TSQLGeneratorBase::AddField(const std::string& Name, const Variant& Value, TsgFieldFlags Flags) {
    // A Value that is a numeric zero makes the field a parameter, just as the overload without a
    // value does; a literal 0 cannot be written this way.
    Fields.emplace_back(Name, Value, Flags);
}

void TSQLGeneratorBase::AddField(const std::string& Name, TsgFieldFlags Flags) {
    Fields.emplace_back(Name, Flags);
}

void TSQLGeneratorBase::AddFields(const std::vector<std::string>& Names, TsgFieldFlags Flags) {
    for (const std::string& name : Names)
        AddField(name, Flags);
}

void TSQLGeneratorBase::AddFields(const std::vector<std::string>& Keys, const std::vector<std::string>& Names) {
    AddFields(Keys, TsgFieldFlags{fldKey});
    // The flags type is named because a bare {} could also mean an empty list of names, which the
    // two-list overload takes.
    AddFields(Names, TsgFieldFlags{});
}

void TSQLGeneratorBase::AddFields(const std::vector<std::string>& Keys, const std::vector<std::string>& Required,
                                  const std::vector<std::string>& Others) {
    AddFields(Keys, TsgFieldFlags{fldKey});
    AddFields(Required, TsgFieldFlags{fldRequired});
    AddFields(Others, TsgFieldFlags{});
}

void TSQLGeneratorBase::AddJoin(const std::string& Text) {
    Joins.push_back(Text);
}

void TSQLGeneratorBase::Clear() {
    Fields.clear();
    Joins.clear();
    Where.clear();
    Order.clear();
}

// Keeps the order of Fields. The pointers lead into that vector, so they hold only until a field
// is added or removed.
std::vector<const TsgField*> TSQLGeneratorBase::Listed(bool WithKeys) const {
    std::vector<const TsgField*> listed;
    for (const TsgField& field : Fields)
        if (WithKeys || !field.IsKey()) listed.push_back(&field);
    return listed;
}

namespace {

// The right-hand side of a field: its parameter or its literal.
std::string FieldValue(const TkvcSQLMode& Mode, const TsgField& Field) {
    // The parameter name is written bare, without the dialect's quotes: in PostgreSQL a field Qty
    // without a value gives "Qty"=?Qty when assigned.
    return Field.IsParam() ? "?" + Field.Name : Mode.QuoteValue(Field.Value);
}

std::string Assignment(const TkvcSQLMode& Mode, const TsgField& Field) {
    return Mode.QuoteField(Field.Name) + "=" + FieldValue(Mode, Field);
}

} // namespace

std::string TSQLGeneratorBase::SelectText(bool WithKeys) const {
    std::vector<std::string> lines;
    lines.emplace_back(Distinct ? "select distinct" : "select ");
    const std::vector<const TsgField*> listed = Listed(WithKeys);
    // Written as i + 1 < size, since size - 1 would wrap around on an empty list. The last name
    // gets no comma.
    for (size_t i = 0; i < listed.size(); ++i)
        lines.push_back(listed[i]->Name + (i + 1 < listed.size() ? "," : ""));
    lines.push_back("from " + Table);
    lines.insert(lines.end(), Joins.begin(), Joins.end());
    // The order of this table is the order of the clauses in the text; empty ones are left out
    // below.
    const std::pair<const char*, const std::string*> clauses[] = {{"start with ", &Start},
                                                                  {"connect by ", &Connect},
                                                                  {"where ", &Where},
                                                                  {"group by ", &GroupBy},
                                                                  {"order by ", &Order}};
    for (const auto& [keyword, text] : clauses)
        if (!text->empty()) lines.push_back(keyword + *text);
    std::string sql;
    // For Id and Name from T the lines are "select ", "Id,", "Name" and "from T", each with its
    // line end, the last one included.
    for (const std::string& line : lines)
        sql += line + "\r\n";
    return sql;
}

std::string TSQLGeneratorBase::InsertText(const TkvcSQLMode& Mode, bool WithKeys) const {
    std::string names;
    std::string values;
    const char* separator = "";
    // Names and values grow in the same pass, so the two lists always match in position. In
    // SQLite, Id without a value and Name holding Bob give ("Id", "Name") and (?Id, 'Bob').
    for (const TsgField* field : Listed(WithKeys)) {
        names += separator + Mode.QuoteField(field->Name);
        values += separator + FieldValue(Mode, *field);
        separator = ", ";
    }
    return "insert into " + Mode.QuoteField(Table) + " (" + names + ") \rvalues (" + values + ")";
}

std::string TSQLGeneratorBase::UpdateText(const TkvcSQLMode& Mode) const {
    std::string sql = "update " + Mode.QuoteField(Table) + " set \r";
    bool first = true;
    // Fields is walked twice, since keys and other fields may be mixed in it while the assignments
    // must all come before the where clause.
    for (const TsgField& field : Fields) {
        if (field.IsKey()) continue;
        if (!first) sql += ", ";
        sql += Assignment(Mode, field);
        first = false;
    }
    first = true;
    // Keys are joined with "and", so a composite key must match in full. In the standard mode, key
    // Id and field Name, both without values, end as Name=?Name and then where Id=?Id. The where
    // clause comes from key fields alone, so callers need at least one to limit the update.
    for (const TsgField& field : Fields) {
        if (!field.IsKey()) continue;
        sql += first ? "\rwhere " : " and ";
        sql += Assignment(Mode, field);
        first = false;
    }
    return sql;
}

std::string TSQLGeneratorBase::DeleteText(const TkvcSQLMode& Mode) const {
    std::string sql = "delete from " + Mode.QuoteField(Table) + "\r";
    bool first = true;
    // Fields that are not keys are skipped, so the list built for an insert or update can be used
    // unchanged. As in UpdateText, only key fields narrow the statement, and the Where member
    // plays no part.
    for (const TsgField& field : Fields) {
        if (!field.IsKey()) continue;
        sql += first ? "\rwhere " : " and ";
        sql += Mode.QuoteField(field.Name) + "=?" + field.Name;
        first = false;
    }
    return sql;
}
