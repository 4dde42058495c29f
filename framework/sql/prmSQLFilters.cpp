// Where-conditions of the statement description: connectors, bracket groups
// and the value filters.

#include "framework/sql/prmSQL.h"

#include "framework/sql/prmSQLChecks.h"

#include "framework/objects/prmStrings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// The comparisons below use a lowered copy, so "AND" and "Like" are recognised whatever case the
// caller uses.
std::string Lowered(std::string_view Text) {
    std::string result(Text);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// The result is a view into the caller's storage, so it must not outlive that text. Blanks inside
// the text stay.
std::string_view Trimmed(std::string_view Text) {
    const size_t first = Text.find_first_not_of(" \t\r\n");
    // Text made of blanks alone ends here; going on with npos would make substr throw.
    if (first == std::string_view::npos) return {};
    const size_t last = Text.find_last_not_of(" \t\r\n");
    return Text.substr(first, last - first + 1);
}

// Connectors and operators are written as the caller passes them, so only
// the fixed set passes.
TSQLText CheckedConnector(std::string_view vAndOr) {
    const std::string word = Lowered(Trimmed(vAndOr));
    // The test runs on the trimmed, lowered copy, but the text goes out exactly as passed, so "
    // AND " keeps its blanks and capitals. An empty connector is allowed because FilterLikeWords
    // writes its own connector and then adds each word with "".
    if (word.empty() || word == "and" || word == "or") return TSQLText::Trusted(std::string(vAndOr));
    throw ESQLTextError("Cannot use \"" + std::string(vAndOr) + "\" as an SQL connector: it is not and/or");
}

// Entries must be lower case with single inner blanks, since they are compared with a lowered word
// trimmed only at its ends: " NOT LIKE " is found, but two blanks between the words are not.
constexpr std::string_view Operators[] = {
    "=",
    "<>",
    "!=",
    "<",
    ">",
    "<=",
    ">=",
    "like",
    "not like",
    "ilike",
    "not ilike",
    "~",
    "~*",
    "!~",
    "!~*",
    "&&",
    "@>",
    "<@",
    "is",
    "is not",
    "is distinct from",
    "is not distinct from",
    "similar to",
    "not similar to",
};

// An empty operator is not in the list and throws, so callers that allow one put "=" in its place
// first. The returned text keeps the caller's outer blanks, which matters where a filter writes
// field, operator and value without separators: a word operator then has to arrive as " like ".
TSQLText CheckedOperator(std::string_view vEqual) {
    const std::string word = Lowered(Trimmed(vEqual));
    if (std::find(std::begin(Operators), std::end(Operators), word) != std::end(Operators))
        return TSQLText::Trusted(std::string(vEqual));
    throw ESQLTextError("Cannot use \"" + std::string(vEqual) + "\" as an SQL operator: it is not a comparison");
}

// There is no default here: an empty vIn throws like any other unknown word.
TSQLText CheckedIn(std::string_view vIn) {
    const std::string word = Lowered(Trimmed(vIn));
    if (word == "in" || word == "not in") return TSQLText::Trusted(std::string(vIn));
    throw ESQLTextError("Cannot use \"" + std::string(vIn) + "\" as an SQL list test: it is not in/not in");
}

// A like pattern as a literal. PostgreSQL reads a backslash in a pattern as
// its escape character, so a value's backslashes are doubled there to match
// themselves; "%" and "_" stay wildcards.
TSQLText LikeLiteral(const TSQLEngine& Engine, std::string_view Prefix, std::string_view Value,
                     std::string_view Suffix) {
    std::string pattern(Prefix);
    for (char c : Value) {
        // On PostgreSQL the value a\b becomes a\\b in the pattern. Only Value is treated this way;
        // Prefix and Suffix go in unchanged, so their "%" works as a wildcard.
        if (c == '\\' && Engine.Name == "postgresql") pattern += '\\';
        pattern += c;
    }
    pattern += Suffix;
    // Quoting comes last and covers the whole pattern, wildcards included, so the result is one
    // complete literal.
    return prmSQL::SQLStr(pattern, Engine);
}

// A whole non-zero integer, or nothing.
bool ReadWholeNumber(std::string_view Text, Int64& Value) {
    Text = Trimmed(Text);
    // from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!Text.empty() && Text[0] == '+') Text.remove_prefix(1);
    if (Text.empty()) return false;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return error == std::errc() && end == Text.data() + Text.size() && Value != 0;
}

} // namespace

namespace prmSQLChecks {

// These wrappers give code outside this file the same checks that the filters here use, so the
// lists of allowed words exist only once.
TSQLText Connector(std::string_view vAndOr) {
    return CheckedConnector(vAndOr);
}

TSQLText Operator(std::string_view vEqual) {
    return CheckedOperator(vEqual);
}

std::string_view Trimmed(std::string_view Text) {
    // The leading :: is required: without it the name would resolve to this very function and call
    // itself without end.
    return ::Trimmed(Text);
}

TSQLText Like(const TSQLEngine& Engine, std::string_view Prefix, std::string_view Value, std::string_view Suffix) {
    return LikeLiteral(Engine, Prefix, Value, Suffix);
}

} // namespace prmSQLChecks

// --- connectors and brackets -------------------------------------------------------

void TSQLGather::JoinAndOr(std::string_view vAndOr) {
    // The check comes before the empty test, so a wrong connector throws even for the first
    // condition, where it would not be written.
    const TSQLText connector = CheckedConnector(vAndOr);
    // The first condition gets no connector. Inside a group this also holds for the group's first
    // condition, because OpenBrackets empties Where.
    if (Where.empty()) return;
    Where += InBrackets ? TSQLText(" ") : TSQLText("\r      ");
    Where += connector;
}

// Sets the conditions gathered so far aside in FStackWhere and starts an empty Where for the
// group. Groups do not nest: a second call before CloseBrackets does nothing, and the conditions
// go on into the open group.
void TSQLGather::OpenBrackets() {
    if (InBrackets) return;
    InBrackets = true;
    FStackWhere = Where;
    Where = {};
}

void TSQLGather::CloseBrackets(std::string_view vAndOr) {
    if (!InBrackets) return;
    // Checked before any state changes, so when it throws the group stays open and both texts are
    // intact.
    const TSQLText connector = CheckedConnector(vAndOr);
    InBrackets = false;
    // A group that received no conditions vanishes and the earlier text comes back unchanged.
    // Otherwise both sides are bracketed, so neither side's "and" or "or" can regroup the other: "
    // (a = 1)", then a group " (b = 2)" closed with "or", gives "( (a = 1)) or ( (b = 2))".
    if (Where.empty())
        Where = FStackWhere;
    else if (!FStackWhere.empty())
        Where = "(" + FStackWhere + ") " + connector + " (" + Where + ")";
    else
        Where = " (" + Where + ")";
    FStackWhere = {};
}

void TSQLGather::AppendBrackets() {
    // Makes everything gathered so far one operand, so that a condition joined later applies to
    // the whole and not just to the last part.
    if (!Where.empty()) Where = "(" + Where + ")";
}

// Unlike the filters, this writes the "where" keyword into Where itself: "a = 1" with Brackets on
// an empty Where gives "where (a = 1)". MakeSelectSQL looks for that keyword and does not write it
// a second time.
void TSQLGather::AddWhere(const TSQLText& vWhere, bool Brackets) {
    if (vWhere.empty()) return;
    if (!Where.empty())
        Where += " and";
    else
        Where = "where";
    const char first = vWhere.View()[0];
    // Text that begins with a blank or a line break brings its own separator.
    if (first != ' ' && first != '\r') Where += " ";
    Where += Brackets ? "(" + vWhere + ")" : vWhere;
}

// Expects conditions without their own keyword and is meant to run once, since "where" is put in
// front without looking for one already there.
void TSQLGather::AppendWhere() {
    if (!Where.empty()) Where = "\rwhere " + Where;
}

// Leaves the gather as it is and writes only to vSQL; with no conditions vSQL stays unchanged too.
void TSQLGather::AppendWhere(TSQLText& vSQL) const {
    if (!Where.empty()) vSQL += "\rwhere " + Where;
}

// Changes the stored Where as well as returning it, so text built afterwards also has the
// single-line form.
TSQLText TSQLGather::PlainWhere() {
    Where = TSQLText::Trusted(prmStrings::ToSingleLine(Where.View()));
    return Where;
}

// The common end of most filters. The brackets keep an "or" within Condition from reaching its
// neighbours: after " (a = 1)", joining "b = 2" with "and" outside a group appends a line break,
// the indent and "and (b = 2)".
void TSQLGather::AddCondition(std::string_view vAndOr, const TSQLText& Condition) {
    JoinAndOr(vAndOr);
    Where += " (" + Condition + ")";
}

TSQLText TSQLGather::LikePattern(std::string_view Value) const {
    return LikeLiteral(*SQLEngine(), "%", Value, "%");
}

// --- value filters -------------------------------------------------------------------

void TSQLGather::FilterText(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr) {
    // An empty value means that the user set no filter, not a search for empty text; the other
    // text filters follow the same rule.
    if (vFieldName.empty() || Value.empty()) return;
    AddCondition(vAndOr, DBName(vFieldName) + " = " + prmSQL::SQLStr(Value, *SQLEngine()));
}

void TSQLGather::FilterStr(const TSQLName& vFieldName, std::string_view Value, std::string_view vEqual,
                           std::string_view vAndOr) {
    if (Value.empty()) return;
    const TSQLText op = CheckedOperator(vEqual.empty() ? "=" : vEqual);
    // Nothing is put around the operator here, so its blanks are the ones the caller passed.
    AddCondition(vAndOr, DBName(vFieldName) + op + prmSQL::SQLStr(Value, *SQLEngine()));
}

void TSQLGather::FilterLike(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr,
                            const TSQLText& vFunction) {
    if (vFieldName.empty() || Value.empty()) return;
    // With a function, both sides go through it, so they are compared in the same form: "lower"
    // and the value Ab give lower(field) like lower('%Ab%').
    if (vFunction.empty())
        AddCondition(vAndOr, DBName(vFieldName) + " like " + LikePattern(Value));
    else
        AddCondition(vAndOr,
                     vFunction + "(" + DBName(vFieldName) + ") like " + vFunction + "(" + LikePattern(Value) + ")");
}

// Searches the fields as one text joined by blanks, so a value may match across the end of one
// field and the start of the next. An empty field list adds no condition; an empty Value is caught
// by the overload called at the end.
void TSQLGather::FilterLike(const std::vector<TSQLName>& vFields, std::string_view Value, std::string_view vAndOr,
                            const TSQLText& vFunction) {
    const TSQLText concat = LikeConcat(vFields);
    if (concat.empty()) return;
    FilterLike(TSQLName(concat), Value, vAndOr, vFunction);
}

void TSQLGather::FilterLeftLike(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr) {
    if (Value.empty()) return;
    // With no "%" in front, the value must stand at the start of the field: ab becomes 'ab%'.
    AddCondition(vAndOr, DBName(vFieldName) + " like " + LikeLiteral(*SQLEngine(), "", Value, "%"));
}

// By SQL's rules for null, rows whose field is null do not pass this condition either.
void TSQLGather::FilterNotLike(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr) {
    if (Value.empty()) return;
    AddCondition(vAndOr, DBName(vFieldName) + " not like " + LikePattern(Value));
}

// vAndOr does two jobs: it joins the whole bracketed group to the earlier conditions and it joins
// the words to each other. With "and" each word must occur in the field, in any order; with "or"
// one is enough.
void TSQLGather::FilterLikeWords(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr) {
    const std::vector<std::string> words = prmSQL::SQLExtractParts(Value);
    if (words.empty()) return;
    const TSQLText connector = CheckedConnector(vAndOr);
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == 0) {
            JoinAndOr(vAndOr);
            Where += "(";
        } else {
            Where += " " + connector;
        }
        // The connector is already written at this point, so an empty one is passed; JoinAndOr
        // then adds only its separator.
        FilterLike(vFieldName, words[i], "");
    }
    Where += ")";
}

// Value goes between the brackets as SQL, so it can be a ready list or a subselect.
void TSQLGather::FilterIn(const TSQLName& vFieldName, const TSQLText& Value, std::string_view vIn,
                          std::string_view vAndOr) {
    if (Value.empty()) return;
    AddCondition(vAndOr, DBName(vFieldName) + " " + CheckedIn(vIn) + " (" + Value + ")");
}

void TSQLGather::FilterIn(const TSQLName& vFieldName, const TSQLText& Value, TSQLArgs vArgs, std::string_view vIn,
                          std::string_view vAndOr) {
    FilterIn(vFieldName, prmSQL::FormatSQL(Value, vArgs), vIn, vAndOr);
}

void TSQLGather::FilterIn(const TSQLName& vFieldName, const std::vector<std::string>& Values, std::string_view vIn,
                          std::string_view vAndOr) {
    // An empty list adds no condition at all, so the statement is not narrowed; a caller that
    // wants no rows for an empty list has to handle that itself.
    if (Values.empty()) return;
    TSQLText list;
    for (const std::string& value : Values) {
        if (!list.empty()) list += ", ";
        // Each value is quoted separately: the values a and b give in ('a', 'b').
        list += prmSQL::SQLStr(value, *SQLEngine());
    }
    FilterIn(vFieldName, list, vIn, vAndOr);
}

// Value is the text of a whole array, such as {1,2}, quoted as one literal for "any".
void TSQLGather::FilterAny(const TSQLName& vFieldName, std::string_view Value, std::string_view vEqual,
                           std::string_view vAndOr) {
    if (Value.empty()) return;
    const std::string_view equal = vEqual.empty() ? "=" : vEqual;
    const TSQLText op = CheckedOperator(equal);
    // "x <> any(list)" is true as soon as one element differs, so it would hold for nearly every
    // row. "Not in the list" is therefore written as not (x = any(list)).
    if (Trimmed(equal) != "<>") {
        AddCondition(vAndOr, DBName(vFieldName) + " " + op + " any(" + prmSQL::SQLStr(Value, *SQLEngine()) + ")");
    } else {
        JoinAndOr(vAndOr);
        Where += " not (" + DBName(vFieldName) + " = " + " any(" + prmSQL::SQLStr(Value, *SQLEngine()) + "))";
    }
}

void TSQLGather::FilterAny(const TSQLName& vFieldName, const TSQLText& Value, TSQLArgs vArgs, std::string_view vEqual,
                           std::string_view vAndOr) {
    FilterAny(vFieldName, prmSQL::FormatSQL(Value, vArgs).View(), vEqual, vAndOr);
}

// Builds the array text itself: 3 and 7 become {3,7}. As with FilterIn, an empty list adds no
// condition.
void TSQLGather::FilterAny(const TSQLName& vFieldName, const std::vector<Int64>& Value, std::string_view vEqual,
                           std::string_view vAndOr) {
    if (Value.empty()) return;
    std::string list = "{";
    for (size_t i = 0; i < Value.size(); ++i) {
        if (i > 0) list += ',';
        list += std::to_string(Value[i]);
    }
    list += '}';
    FilterAny(vFieldName, std::string_view(list), vEqual, vAndOr);
}

void TSQLGather::FilterCustom(const TSQLText& vCustStr, std::string_view vAndOr) {
    if (vCustStr.empty()) return;
    AddCondition(vAndOr, vCustStr);
}

void TSQLGather::FilterCustom(const TSQLText& vCustStr, TSQLArgs vArgs, std::string_view vAndOr) {
    FilterCustom(prmSQL::FormatSQL(vCustStr, vArgs), vAndOr);
}

// With vCheck false the text is not even formatted, so its arguments play no part.
void TSQLGather::FilterCustom(bool vCheck, const TSQLText& vCustStr, TSQLArgs vArgs, std::string_view vAndOr) {
    if (vCheck) FilterCustom(vCustStr, vArgs, vAndOr);
}

// Zero is a real value here and is compared like any other number, unlike in FilterData. vEqual
// has no default in the body, so an empty one throws.
void TSQLGather::FilterNumber(const TSQLName& vFieldName, Int64 vNumber, std::string_view vEqual,
                              std::string_view vAndOr) {
    FilterCustom(DBName(vFieldName) + CheckedOperator(vEqual) + prmSQL::SQLNumber(vNumber), vAndOr);
}

void TSQLGather::FilterNumber(const TSQLName& vFieldName, Currency vNumber, std::string_view vEqual,
                              std::string_view vAndOr) {
    FilterCustom(DBName(vFieldName) + CheckedOperator(vEqual) + prmSQL::SQLNumber(vNumber), vAndOr);
}

// Both bounds are inclusive and both are written, zero included; FilterRangeData is the variant
// that leaves out zero bounds.
void TSQLGather::FilterRangeNumber(const TSQLName& vFieldName, Integer vFromNumber, Integer vToNumber) {
    FilterNumber(vFieldName, Int64(vFromNumber), ">=", "and");
    FilterNumber(vFieldName, Int64(vToNumber), "<=", "and");
}

void TSQLGather::FilterData(const TSQLName& vFieldName, Int64 Value, std::string_view vEqual, std::string_view vAndOr) {
    if (vFieldName.empty() || Value == 0) return;
    const TSQLText field = DBName(vFieldName);
    // Two values serve as markers: -1024 asks for any value and -2048 for null. vEqual is ignored
    // for both, and neither can be searched for as a number through this overload.
    if (Value == -1024)
        AddCondition(vAndOr, field + " is not null");
    else if (Value == -2048)
        AddCondition(vAndOr, field + " is null");
    else
        AddCondition(vAndOr, field + CheckedOperator(vEqual.empty() ? "=" : vEqual) + prmSQL::SQLNumber(Value));
}

// Zero leaves a side open and the bounds are inclusive: 5 and 9 give between 5 and 9, 5 and 0 give
// >=5, 0 and 9 give <=9.
void TSQLGather::FilterData(const TSQLName& vFieldName, Int64 vFrom, Int64 vTo, std::string_view vAndOr) {
    if (vFieldName.empty() || (vFrom == 0 && vTo == 0)) return;
    const TSQLText field = DBName(vFieldName);
    if (vFrom != 0 && vTo != 0)
        AddCondition(vAndOr, field + " between " + prmSQL::SQLNumber(vFrom) + " and " + prmSQL::SQLNumber(vTo));
    else if (vFrom != 0)
        AddCondition(vAndOr, field + ">=" + prmSQL::SQLNumber(vFrom));
    else
        AddCondition(vAndOr, field + "<=" + prmSQL::SQLNumber(vTo));
}

// A zero bound drops out because FilterData skips zero, so 5 and 0 leave only the lower condition.
void TSQLGather::FilterRangeData(const TSQLName& vFieldName, Integer vFromNumber, Integer vToNumber) {
    if (vFromNumber == 0 && vToNumber == 0) return;
    FilterData(vFieldName, Int64(vFromNumber), ">=", "and");
    FilterData(vFieldName, Int64(vToNumber), "<=", "and");
}

// vCheck decides whether there is a filter at all, AValue what it looks for.
void TSQLGather::FilterBool(const TSQLName& vFieldName, bool vCheck, bool AValue, std::string_view vAndOr) {
    if (!vCheck) return;
    const TSQLText field = DBName(vFieldName);
    if (!prmSQL::Default_SQL_Engine().NumericBoolean())
        AddCondition(vAndOr, field + " = " + TSQLText::Trusted(prmSQL::DBBool(AValue)));
    else
        AddCondition(vAndOr, field + (AValue ? TSQLText(" <> 0") : TSQLText(" = 0")));
}

// Writes a placeholder in place of a value. The caller must supply the value under the name that
// ParamName gives, the same naming that MakeSelectSQL uses for key fields.
void TSQLGather::FilterParam(const TSQLName& vFieldName, std::string_view vEqual, std::string_view vAndOr) {
    FilterCustom(DBName(vFieldName) + " " + CheckedOperator(vEqual) + " ?" + TSQLText::Trusted(vFieldName.ParamName()),
                 vAndOr);
}

void TSQLGather::FilterParam(const std::vector<TSQLName>& vFields, std::string_view vEqual, std::string_view vAndOr) {
    for (const TSQLName& field : vFields)
        FilterParam(field, vEqual, vAndOr);
}

void TSQLGather::FilterFromTo(const TSQLName& vField, std::string_view Text, std::string_view vAndOr) {
    const std::string_view text = Trimmed(Text);
    if (text.empty()) return;
    Int64 from = 0, to = 0;
    // The dash separates the bounds: "10-20" gives a between, "10-" gives >=10, "-20" gives <=20
    // and "10" alone gives =10. If neither part is a number, no condition is added.
    const bool hasFrom = ReadWholeNumber(prmStrings::GetPartStr(text, u'-', 0, u'"'), from);
    const bool hasTo = ReadWholeNumber(prmStrings::GetPartStr(text, u'-', 1, u'"'), to);
    const TSQLText field = DBName(vField);
    // The numbers are written as read, never as typed.
    if (hasFrom && hasTo)
        FilterCustom(field + " between " + prmSQL::SQLNumber(from) + " and  " + prmSQL::SQLNumber(to), vAndOr);
    else if (hasFrom)
        FilterCustom(field + (text.back() == '-' ? TSQLText(">=") : TSQLText("=")) + prmSQL::SQLNumber(from), vAndOr);
    else if (hasTo)
        FilterCustom(field + "<=" + prmSQL::SQLNumber(to), vAndOr);
}

// "&&" is PostgreSQL's overlap test, so Value must be the text of a whole array or range, not one
// element.
void TSQLGather::FilterOverlaps(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr) {
    if (Value.empty()) return;
    FilterCustom(DBName(vFieldName) + " && " + prmSQL::SQLStr(Value, *SQLEngine()), vAndOr);
}

// --- text functions ------------------------------------------------------------------

TSQLText TSQLGather::JoinFields(const std::vector<TSQLName>& vFields) {
    return prmSQL::GDBNames(vFields);
}

TSQLText TSQLGather::LikeConcat(const std::vector<TSQLName>& vFields) {
    const TSQLText fields = JoinFields(vFields);
    if (fields.empty()) return {};
    // concat_ws skips null fields, so one missing field does not turn the whole text into null.
    return "concat_ws(' ', " + fields + ")";
}

// Returns the condition instead of adding it to Where, and uses the process's dialect because no
// gather's own dialect is involved.
TSQLText TSQLGather::LikeConcat(const std::vector<TSQLName>& vFields, std::string_view Value) {
    if (vFields.empty() || Value.empty()) return {};
    const TSQLText concat = LikeConcat(vFields);
    if (concat.empty()) return {};
    return concat + " like " + LikeLiteral(prmSQL::Default_SQL_Engine(), "%", Value, "%");
}

// --- words and regular-expression search ----------------------------------------------

namespace prmSQL {

// Splits at blanks and line breaks outside quotes and keeps the quotes in the word: red "dark
// blue" gives red and "dark blue" with its quotes. A quote that is never closed runs to the end of
// the text.
std::vector<std::string> SQLExtractParts(std::string_view S) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    auto flush = [&] {
        const std::string_view trimmed = Trimmed(word);
        // Several blanks in a row would otherwise produce empty words.
        if (!trimmed.empty()) words.emplace_back(trimmed);
        word.clear();
    };
    for (char c : S) {
        if (quote) {
            // Only the same kind of quote ends the stretch; the other kind inside it is an
            // ordinary character.
            if (c == quote) quote = 0;
            word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            word += c;
        } else if (c == ' ' || c == '\r' || c == '\n') {
            flush();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it, so it is collected here.
    flush();
    return words;
}

namespace {

// The word without the quotes that enclose all of it ("ab cd" typed to find
// the blank too); a quote inside a word (O'Brien) is one of its characters.
std::string WithoutStretchQuotes(std::string_view Word) {
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (Word.size() >= 2 && (Word.front() == '\'' || Word.front() == '"') && Word.back() == Word.front())
        return std::string(Word.substr(1, Word.size() - 2));
    return std::string(Word);
}

// The text as a regular expression that matches it literally.
std::string RegexEscaped(std::string_view Text) {
    static constexpr std::string_view special = "\\^$.|?*+()[]{}";
    std::string result;
    for (char c : Text) {
        // For example 1.5 becomes 1\.5, so the point no longer matches any character.
        if (special.find(c) != std::string_view::npos) result += '\\';
        result += c;
    }
    return result;
}

} // namespace

// Every word must occur somewhere in the field, in any order, and "~*" ignores case. The result is
// plain condition text, empty when there are no words, so the caller has to test for that before
// joining it.
TSQLText pg_like(const TSQLName& vField, std::string_view Value) {
    TSQLText result;
    for (const std::string& word : SQLExtractParts(Value)) {
        const std::string text = WithoutStretchQuotes(word);
        // A word of two quotes alone is empty once they are removed, and its pattern would match
        // any text.
        if (text.empty()) continue;
        if (!result.empty()) result += " and ";
        result += "(" + GDBName(vField) + " ~* " + SQLStr(".*" + RegexEscaped(text) + ".*") + ")";
    }
    return result;
}

} // namespace prmSQL
