// Dialects, names and literals of the SQL builder.

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <cstdio>

// ============================================================================
// Code text and names
// ============================================================================

TSQLText TSQLText::Trusted(std::string Text) {
    TSQLText result;
    result.FOwned = std::make_shared<std::string>(std::move(Text));
    // The view points into the heap string held by FOwned, not into this object, so it stays valid
    // when the TSQLText is copied or returned. Setting FView before FOwned has its final text
    // would leave it dangling.
    result.FView = *result.FOwned;
    return result;
}

TSQLText& TSQLText::operator+=(const TSQLText& Other) {
    // Leaving early keeps a view of a literal or of shared text as it is, without an allocation.
    if (Other.empty()) return *this;
    // Copies share their text until one of them grows; then it takes its own.
    if (!FOwned || FOwned.use_count() > 1) {
        auto own = std::make_shared<std::string>();
        // The 64 spare bytes let the next few appends extend the same string instead of
        // reallocating, since statements are built from many short pieces.
        own->reserve(FView.size() + Other.FView.size() + 64);
        own->append(FView);
        FOwned = std::move(own);
    }
    FOwned->append(Other.FView);
    // The append may have moved the characters and has changed the length, so the view must be
    // taken again after each growth.
    FView = *FOwned;
    return *this;
}

namespace {

// Plain range tests keep the result independent of the C locale and reject each byte of a
// multi-byte UTF-8 character.
bool IsAsciiLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}
bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

bool IsIdentifier(std::string_view S) {
    // A leading digit is refused here, although the loop below accepts digits in later positions.
    if (S.empty() || !(IsAsciiLetter(S[0]) || S[0] == '_')) return false;
    for (char c : S)
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == '_')) return false;
    return true;
}

// Identifiers joined by points ("b.BilID").
bool IsQualifiedIdentifier(std::string_view S) {
    // For "b.BilID" the first pass checks "b" (start 0, dot 1) and the second checks "BilID"
    // (start 2, no dot). "a..b", "a." and an empty name fail, because IsIdentifier refuses the
    // empty piece.
    size_t start = 0;
    while (true) {
        const size_t dot = S.find('.', start);
        if (!IsIdentifier(S.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

[[noreturn]] void RaiseNotPlainName(std::string_view Name) {
    throw ESQLTextError("Cannot use \"" + std::string(Name) + "\" as an SQL name: it is not a plain name");
}

} // namespace

TSQLText TSQLName::Identifier() const {
    // An empty plain name passes without raising, so callers can use an optional alias without
    // testing it first.
    if (FIsCode || empty()) return FText;
    if (!IsIdentifier(View())) RaiseNotPlainName(View());
    return FText;
}

// Unlike Identifier, this checks code names as well: "b.BilID" or "count(*)" raises here even from
// a literal. A leading digit is accepted.
std::string TSQLName::ParamName() const {
    const std::string_view name = View();
    bool plain = !name.empty();
    for (char c : name)
        plain = plain && (IsAsciiLetter(c) || IsDigit(c) || c == '_');
    if (!plain)
        throw ESQLTextError("Cannot use \"" + std::string(name) + "\" as a parameter name: it is not a plain name");
    return std::string(name);
}

// ============================================================================
// Dialects
// ============================================================================

TSQLText TSQLEngine::DBName(const TSQLName& vName) const {
    const std::string_view name = vName.View();
    // "*" must stay bare, since in quotes it would mean a column with that name.
    const bool quoting = UseQuote && name != "*" && Quote != 0;
    // Code is not checked. QuotedName returns an expression such as "count(*)" unchanged because
    // of its bracket.
    if (vName.IsCode()) return TSQLText::Trusted(quoting ? prmSQL::QuotedName(name, Quote) : std::string(name));
    if (name == "*") return TSQLText::Trusted("*");
    if (quoting) {
        // Inside the quotes any character but the quote itself is a name.
        const std::string quote = rtl::Utf16ToUtf8(std::u16string(1, Quote));
        // This test has to come before QuotedName, which would hand back a name with a quote or
        // "(" unquoted, and so let it into the statement as code.
        if (name.empty() || name.find(quote) != std::string_view::npos || name.find('(') != std::string_view::npos ||
            name.find('\0') != std::string_view::npos)
            RaiseNotPlainName(name);
        return TSQLText::Trusted(prmSQL::QuotedName(name, Quote));
    }
    // With no quotes around it, the name itself must be harmless to the syntax: blanks, signs and
    // empty names raise, while "b.BilID" passes.
    if (!IsQualifiedIdentifier(name)) RaiseNotPlainName(name);
    return TSQLText::Trusted(std::string(name));
}

std::string TSQLEngine::DateFormat() const {
    return IsoSQL ? "yyyy-mm-dd" : "mm/dd/yyyy";
}

std::string TSQLEngine::DateTimeFormat() const {
    // In these patterns "nn" is minutes, as "mm" is already the month. The order of the parts must
    // match what FormatSqlDate writes.
    return IsoSQL ? "yyyy-mm-dd hh:nn:ss" : "mm/dd/yyyy hh:nn:ss";
}

bool TSQLEngine::NumericBoolean() const {
    // Of the dialects built below, this holds just for fbSQLEngine, whose Bools are "0" and "1".
    return Bools[1] == "1";
}

std::string TJoinTypeHelper::SQL(TJoinType Self) {
    switch (Self) {
    case jtLeft:
        return "left";
    case jtRight:
        return "right";
    case jtInner:
        return "inner";
    }
    // Reached when an integer outside the enumeration was cast to TJoinType.
    return "";
}

namespace prmSQL {

namespace {

TSQLEngine& DefaultEngine() {
    // Built on the first call, so code running during static initialisation can already use it.
    // Until SetDefault_SQL_Engine is called it has no name, no quote and ISO dates.
    static TSQLEngine engine;
    return engine;
}

// The date parts of the dialect's pattern, written without the process's
// format settings (their separators must not leak into SQL).
std::string FormatSqlDate(TDateTime D, bool WithTime) {
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    rtl::DecodeDateTime(D, year, month, day, hour, minute, second, msec);
    char text[32];
    // The process default decides the order, even when the caller works with another engine. 5
    // March 2024 gives '2024-03-05' with IsoSQL and '03/05/2024' without.
    if (Default_SQL_Engine().IsoSQL)
        std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(year), unsigned(month), unsigned(day));
    else
        std::snprintf(text, sizeof text, "%02u/%02u/%04u", unsigned(month), unsigned(day), unsigned(year));
    std::string result = text;
    // Milliseconds are decoded but not written, so a time is cut to the whole second, not rounded.
    if (WithTime) {
        std::snprintf(text, sizeof text, " %02u:%02u:%02u", unsigned(hour), unsigned(minute), unsigned(second));
        result += text;
    }
    return "'" + result + "'";
}

} // namespace

TSQLEngine pgSQLEngine(bool UseQuote) {
    TSQLEngine engine;
    // SQLStr compares this exact text to choose the E'...' form, so changing it changes how
    // backslashes are written.
    engine.Name = "postgresql";
    engine.Quote = u'"';
    engine.UseQuote = UseQuote;
    engine.Bools = {"false", "true"};
    return engine;
}

TSQLEngine fbSQLEngine(bool UseQuote) {
    TSQLEngine engine;
    engine.Name = "firebird";
    engine.Quote = u'"';
    engine.UseQuote = UseQuote;
    engine.Bools = {"0", "1"};
    engine.IsoSQL = false;
    return engine;
}

TSQLEngine sqliteSQLEngine() {
    TSQLEngine engine;
    engine.Name = "sqlite";
    return engine;
}

TSQLEngine planSQLEngine() {
    TSQLEngine engine;
    engine.Name = "plan";
    return engine;
}

const TSQLEngine& Default_SQL_Engine() {
    return DefaultEngine();
}

void SetDefault_SQL_Engine(const TSQLEngine& Engine) {
    // Assigns into the one shared object: references obtained earlier remain valid and show the
    // new dialect.
    DefaultEngine() = Engine;
}

std::string QuotedName(std::string_view S, char16_t Q) {
    if (Q == 0) return std::string(S);
    const std::string quote = rtl::Utf16ToUtf8(std::u16string(1, Q));
    // A name already in its quotes also comes back unchanged, so it is not quoted twice.
    if (S.find(quote) != std::string_view::npos || S.find('(') != std::string_view::npos) return std::string(S);
    return quote + std::string(S) + quote;
}

TSQLText GDBName(const TSQLName& vName) {
    return Default_SQL_Engine().DBName(vName);
}

TSQLText GDBName(const TSQLName& vName, const TSQLEngine& Engine) {
    return Engine.DBName(vName);
}

TSQLText GDBNames(const std::vector<TSQLName>& Names) {
    TSQLText result;
    for (const TSQLName& name : Names) {
        if (name.empty()) continue;
        // An empty result marks the first item, so skipped names leave no stray comma.
        if (!result.empty()) result += ", ";
        result += GDBName(name);
    }
    return result;
}

TSQLText GDBParams(const std::vector<TSQLName>& Names) {
    std::string result;
    for (const TSQLName& name : Names) {
        // Skips the same names as GDBNames, which keeps a column list and its parameter list in
        // step.
        if (name.empty()) continue;
        if (!result.empty()) result += ", ";
        result += " ?" + name.ParamName();
    }
    return TSQLText::Trusted(std::move(result));
}

std::string DBBool(bool Value) {
    return Default_SQL_Engine().Bools[Value ? 1 : 0];
}

std::string DBBool(bool Value, const TSQLEngine& Engine) {
    return Engine.Bools[Value ? 1 : 0];
}

TSQLText DateToSqlDate(TDateTime D) {
    return TSQLText::Trusted(FormatSqlDate(D, false));
}

TSQLText DateTimeToSqlDateTime(TDateTime D) {
    return TSQLText::Trusted(FormatSqlDate(D, true));
}

std::string BoolToSqlText(bool Value) {
    // The same for every dialect, unlike DBBool, which follows the engine's Bools.
    return Value ? "TRUE" : "FALSE";
}

TSQLText SQLStr(std::string_view Value) {
    return SQLStr(Value, Default_SQL_Engine());
}

TSQLText SQLStr(std::string_view Value, const TSQLEngine& Engine) {
    // libpq and the engines' C interfaces end the statement at a NUL: what
    // follows it would be lost, or read as more SQL.
    if (Value.find('\0') != std::string_view::npos)
        throw ESQLTextError("Cannot write a text value as an SQL literal: it holds a NUL character");
    // With standard_conforming_strings off, PostgreSQL reads a backslash in
    // '...' as an escape, so that \' would end the literal early. E'...' reads
    // backslashes as escapes whatever the setting: doubled, they stand for
    // themselves.
    const bool escaped = Engine.Name == "postgresql" && Value.find('\\') != std::string_view::npos;
    std::string result;
    result.reserve(Value.size() + 3);
    if (escaped) result += 'E';
    result += '\'';
    for (char c : Value) {
        // Doubles the character by writing it twice: it's becomes 'it''s', and for PostgreSQL a\b
        // becomes E'a\\b'. Going byte by byte is fine in UTF-8, where neither character occurs
        // inside a longer sequence.
        if (c == '\'' || (escaped && c == '\\')) result += c;
        result += c;
    }
    result += '\'';
    return TSQLText::Trusted(std::move(result));
}

TSQLText FormatSQL(const TSQLText& Text, TSQLArgs Args) {
    std::vector<FormatArg> args;
    args.reserve(Args.size());
    for (const TSQLArg& arg : Args)
        args.push_back(arg.Arg());
    // The result may count as code because Text is code and a TSQLArg holds just a number or
    // another TSQLText.
    return TSQLText::Trusted(rtl::Format(Text.View(), args));
}

TSQLText SQLNumber(Int64 Value) {
    return TSQLText::Trusted(std::to_string(Value));
}

TSQLText SQLNumber(Currency Value) {
    // Invariant settings keep the user's decimal separator out: a comma in 3,25 would read as two
    // list items.
    return TSQLText::Trusted(rtl::CurrToStr(Value, rtl::InvariantFormatSettings()));
}

} // namespace prmSQL
