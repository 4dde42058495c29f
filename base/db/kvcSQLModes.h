#pragma once

// SQL modes and the statement generator (part of unit kvcSQL; kvcSQL.h
// includes this header).
//
// A mode says how one SQL dialect writes identifiers, strings, other values
// and Booleans. Modes hold no state: the generator makes its mode where it
// needs one. Values reach SQL text only through the mode's quoting: strings
// have their quotes doubled (and, in the PostgreSQL dialect, backslashes in
// the escape-string form), so no value can end its literal early.
//
// The generator assembles select, insert, update and delete statements from a
// table name and a list of fields. A field without a value becomes the named
// parameter "?name", which the SQL layer binds; a field with a value is
// written as the mode's literal.

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlVariant.h"

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

class TkvcSQLMode {
public:
    virtual ~TkvcSQLMode() = default;

    // Null and unassigned give null; a date-time gives its date alone
    // ("yyyy-mm-dd") as a string literal; a string gives its literal; any other
    // value its plain text, numbers with "." as the decimal separator whatever
    // the process format settings say. A byte array has no literal form here
    // and raises the variant's conversion error: it goes as a parameter.
    virtual std::string QuoteValue(const Variant& Value) const;
    // The identifier as the dialect writes it: unchanged here.
    virtual std::string QuoteField(std::string_view Name) const;
    // Text in single quotes, each single quote inside written twice.
    virtual std::string QuoteString(std::string_view Text) const;
    // "1" or "0".
    virtual std::string BoolValue(bool B) const;
};

// Standard SQL: identifiers as given, Booleans true and false.
class TSQLStandardMode : public TkvcSQLMode {
public:
    std::string QuoteField(std::string_view Name) const override;
    std::string BoolValue(bool B) const override;
};

// PostgreSQL: identifiers in double quotes (doubled inside), Booleans true and
// false. A string holding a backslash is written in the escape-string form
// E'...' with the backslashes doubled, so it reads the same whether or not the
// server takes backslashes literally in plain strings.
class TPostgreMode : public TkvcSQLMode {
public:
    std::string QuoteField(std::string_view Name) const override;
    std::string QuoteString(std::string_view Text) const override;
    std::string BoolValue(bool B) const override;
};

// SQLite: identifiers in double quotes (doubled inside), Booleans true and false.
class TSQLiteMode : public TkvcSQLMode {
public:
    std::string QuoteField(std::string_view Name) const override;
    std::string BoolValue(bool B) const override;
};

enum TsgFieldFlag : int { fldKey, fldRequired };
using TsgFieldFlags = TSet<TsgFieldFlag>;

// One field of a generated statement. Made without a value, its value is the
// integer 0, which marks it as a parameter (see IsParam).
struct TsgField {
    std::string Name;
    TsgFieldFlags Flags;
    Variant Value;

    TsgField(std::string AName, TsgFieldFlags AFlags) : Name(std::move(AName)), Flags(AFlags), Value(0) {}
    TsgField(std::string AName, Variant AValue, TsgFieldFlags AFlags)
        : Name(std::move(AName)), Flags(AFlags), Value(std::move(AValue)) {}

    bool IsKey() const { return Flags.Contains(fldKey); }
    bool IsRequired() const { return Flags.Contains(fldRequired); }
    // A number equal to 0 (what the constructor without value gives) makes the
    // field a parameter; any other value, a string "0" or a Boolean included,
    // is a literal.
    bool IsParam() const;
};

// The dialect-independent part of TSQLGenerator: the clauses and fields, and
// the statement texts written with a given mode.
class TSQLGeneratorBase {
public:
    std::string Table;
    std::vector<TsgField> Fields;
    std::string Order;
    std::string Where;
    std::vector<std::string> Joins;
    std::string GroupBy;
    std::string Connect;
    std::string Start;
    bool Distinct = false;

    void AddField(const std::string& Name, const Variant& Value, TsgFieldFlags Flags);
    void AddField(const std::string& Name, TsgFieldFlags Flags);
    // One field per name, all with Flags.
    void AddFields(const std::vector<std::string>& Names, TsgFieldFlags Flags);
    // The keys (fldKey), then the names (no flags).
    void AddFields(const std::vector<std::string>& Keys, const std::vector<std::string>& Names);
    // The keys (fldKey), then the required ones (fldRequired), then the others.
    void AddFields(const std::vector<std::string>& Keys, const std::vector<std::string>& Required,
                   const std::vector<std::string>& Others);
    void AddJoin(const std::string& Text);
    // Empties Fields, Joins, Where and Order; the table, grouping, hierarchy
    // clauses and Distinct stay.
    void Clear();

protected:
    // Lines each ended by a carriage return and line feed; field names as given.
    std::string SelectText(bool WithKeys) const;
    std::string InsertText(const TkvcSQLMode& Mode, bool WithKeys) const;
    std::string UpdateText(const TkvcSQLMode& Mode) const;
    std::string DeleteText(const TkvcSQLMode& Mode) const;

private:
    std::vector<const TsgField*> Listed(bool WithKeys) const;
};

template <std::derived_from<TkvcSQLMode> Mode> struct TSQLGenerator : TSQLGeneratorBase {
    std::string AsSelect(bool WithKeys) const { return SelectText(WithKeys); }
    std::string AsInsert(bool WithKeys) const { return InsertText(Mode(), WithKeys); }
    std::string AsUpdate() const { return UpdateText(Mode()); }
    std::string AsDelete() const { return DeleteText(Mode()); }
};
