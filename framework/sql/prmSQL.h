#pragma once

// SQL text: dialects, names and literals; the statement description TSQLGather
// with its select text and where-conditions; the "^"-separated script buffer;
// the process-wide recent-SQL log. Nothing here opens a connection: it only
// writes text that the database layer runs.
//
// Code and data are kept apart by type. SQL fragments (joins, conditions,
// order lists, with-statements ...) are TSQLText, which only a string literal
// of the program or an explicit TSQLText::Trusted makes; a value that comes
// from outside reaches SQL only as a literal (single quotes, inner quotes
// doubled), a number, or a "?Name" parameter. A name held in a std::string is
// taken as a plain name: the dialect quotes it, or it is refused when it could
// change what the statement does. Operators and connectors come from a fixed set.

#include "framework/objects/prmClassesBuffer.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TStrings;
class IprmStrings;
class TDON_Object;

// Raised for text that would change what a statement does: a name that is not
// a plain name, an operator or connector outside the fixed set, a limit that
// is not a number, a text value holding a NUL, an update or delete that no key
// narrows.
RTL_DECLARE_EXCEPTION(ESQLTextError, Exception);

// A piece of SQL that is code: made from a string literal of the program (at
// compile time), from other TSQLText, or by TSQLText::Trusted for text the
// program built itself from checked parts.
class TSQLText {
public:
    TSQLText() = default;
    template <std::size_t N> consteval TSQLText(const char (&Code)[N]) : FView(Code, N - 1) {}
    // Text the caller vouches for: built by the program, never taken from a
    // user, a file or a peer without checking.
    static TSQLText Trusted(std::string Text);

    std::string_view View() const { return FView; }
    std::string str() const { return std::string(FView); }
    bool empty() const { return FView.empty(); }
    TSQLText& operator+=(const TSQLText& Other);
    friend TSQLText operator+(const TSQLText& A, const TSQLText& B) {
        TSQLText result = A;
        result += B;
        return result;
    }
    friend bool operator==(const TSQLText& A, std::string_view B) { return A.FView == B; }

private:
    std::shared_ptr<std::string> FOwned; // shared between copies until one appends
    std::string_view FView;
};

// A name in a statement: a table, field or alias. From a string literal or a
// TSQLText it is code and may be an expression ("count(*)", "b.BilID"), kept
// as the program wrote it; from a std::string it is a plain name, which the
// dialect quotes and which must not hold the quote character or a bracket.
class TSQLName {
public:
    TSQLName() = default;
    template <std::size_t N> consteval TSQLName(const char (&Code)[N]) : FText(Code), FIsCode(true) {}
    TSQLName(const TSQLText& Code) : FText(Code), FIsCode(true) {}
    TSQLName(const std::string& Name) : FText(TSQLText::Trusted(Name)) {}
    TSQLName(std::string&& Name) : FText(TSQLText::Trusted(std::move(Name))) {}

    std::string_view View() const { return FText.View(); }
    std::string str() const { return FText.str(); }
    bool empty() const { return FText.empty(); }
    bool IsCode() const { return FIsCode; }
    // The text written where the name is used without dialect quoting (a
    // table alias before a point, a parameter name): code as it stands, a
    // plain name only when it is an identifier ([A-Za-z_][A-Za-z0-9_]*).
    TSQLText Identifier() const;
    // The plain name of a "?Name" parameter: letters, digits and "_" only.
    std::string ParamName() const;

private:
    TSQLText FText;
    bool FIsCode = false;
};

// One argument of the format overloads: numbers, or SQL code. Text values
// have no form here; write them with prmSQL::SQLStr (a literal) or as a
// "?Name" parameter.
class TSQLArg {
public:
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) TSQLArg(T Value)
        : FArg(Value) {}
    TSQLArg(double Value) : FArg(Value) {}
    TSQLArg(const Currency& Value) : FArg(Value) {}
    TSQLArg(const TSQLText& Code) : FArg(Code.str()) {}
    const FormatArg& Arg() const { return FArg; }

private:
    FormatArg FArg;
};
using TSQLArgs = std::initializer_list<TSQLArg>;

// ============================================================================
// Dialects
// ============================================================================

struct TSQLEngine {
    std::string Name;   // "postgresql", "firebird", "sqlite", "plan"; empty: none chosen
    char16_t Quote = 0; // identifier quote; 0: none
    bool UseQuote = false;
    std::array<std::string, 2> Bools{"False", "True"}; // [false], [true]
    bool IsoSQL = true;                                // ISO dates and limit/offset; else month-first dates and "first"

    // The name as this dialect writes it: quoted when UseQuote, the quote is
    // set and the name is not "*". A plain name holding the quote character
    // or a bracket raises ESQLTextError; so does, without quoting, a plain
    // name that is not an identifier (points between identifiers allowed).
    TSQLText DBName(const TSQLName& vName) const;
    std::string DateFormat() const;
    std::string DateTimeFormat() const;
    // The text of true is "1".
    bool NumericBoolean() const;
    // A select of Fields from Table keyed by "Key = ?Key" for each key, in
    // this dialect, ordered by Order when given.
    TSQLText ForSelect(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                       const std::vector<TSQLName>& Order = {}) const;
};

enum TJoinType : int { jtLeft, jtRight, jtInner };

struct TJoinTypeHelper {
    // "left", "right", "inner"; empty for any other value.
    static std::string SQL(TJoinType Self);
};

namespace prmSQL {

// The clipboard format of copied schema items ("SQL Item"); 0 until the
// controls library registers it when it loads.
inline uint16_t CF_SQLITEM = 0;

TSQLEngine pgSQLEngine(bool UseQuote);
TSQLEngine fbSQLEngine(bool UseQuote);
TSQLEngine sqliteSQLEngine();
TSQLEngine planSQLEngine();

// The dialect of the database the process talks to. Assigned once at
// start-up, on the main thread, before any thread builds SQL; read without a
// lock afterwards.
const TSQLEngine& Default_SQL_Engine();
void SetDefault_SQL_Engine(const TSQLEngine& Engine);

// S unchanged when Q is 0, S holds Q or S holds "("; else Q + S + Q. Text
// only: callers pass names already checked (TSQLEngine::DBName does).
std::string QuotedName(std::string_view S, char16_t Q);
TSQLText GDBName(const TSQLName& vName);
TSQLText GDBName(const TSQLName& vName, const TSQLEngine& Engine);
// The non-empty names, each through GDBName, joined by ", ".
TSQLText GDBNames(const std::vector<TSQLName>& Names);
// " ?A,  ?B" for A and B: each non-empty name as a parameter, the leading
// blank of each item kept. Names must be parameter names.
TSQLText GDBParams(const std::vector<TSQLName>& Names);
std::string DBBool(bool Value);
std::string DBBool(bool Value, const TSQLEngine& Engine);
// The date (date-time) in single quotes, in the default dialect's format.
TSQLText DateToSqlDate(TDateTime D);
TSQLText DateTimeToSqlDateTime(TDateTime D);
std::string BoolToSqlText(bool Value);

// A text value as an SQL string literal of the default dialect (see below).
TSQLText SQLStr(std::string_view Value);
// A text value as a string literal of Engine: single quotes, inner quotes
// doubled. For PostgreSQL a value holding a backslash is written E'...' with
// the backslashes doubled, which reads the same whether the server's
// standard_conforming_strings is on or off. A NUL, which no SQL text can
// carry, raises ESQLTextError.
TSQLText SQLStr(std::string_view Value, const TSQLEngine& Engine);
// Integers and amounts as SQL numbers ("-12", "3.25").
TSQLText SQLNumber(Int64 Value);
TSQLText SQLNumber(Currency Value);
// The code text formatted with the arguments (rtl::Format).
TSQLText FormatSQL(const TSQLText& Text, TSQLArgs Args);

} // namespace prmSQL

// ============================================================================
// The statement description
// ============================================================================

struct TSQLFieldInfo {
    TSQLName Name;
    TSQLName Alias;
    bool IsKey = false;
    TSQLName Source; // a table alias written before the name with a point
    TSQLName DisplayName() const { return Alias.empty() ? Name : Alias; }
};

// JSON that may set a gather's SQL fragments (SetAsJson): only from the
// program's own, trusted sources, never from a request or a peer.
struct TSQLTrustedJson {
    explicit TSQLTrustedJson(const TDON_Object* AJson) : Json(AJson) {}
    const TDON_Object* Json;
};

class TSQLGather {
public:
    TSQLGather() = default;
    explicit TSQLGather(const TSQLName& vTableName) { Create(vTableName); }

    std::vector<TSQLFieldInfo> Fields;
    std::string Params; // the caller's own text; the builder never reads it
    TSQLText Joins;     // lines separated by CR LF
    TSQLText Where;
    TSQLText Window; // lines separated by CR
    TSQLText WithStatement;
    TSQLText Limit;
    TSQLText Skip;
    TSQLText OrderBy;
    TSQLText GroupBy;
    TSQLText Having;
    TSQLName TableName;
    bool InBrackets = false;
    Int64 Tag = 0;

    // --- creation, dialect and names
    void Create(const TSQLName& vTableName);
    void Create(const TSQLText& vName, TSQLArgs vArgs);
    void Clear();
    void SetSQLEngine(const TSQLEngine& vEngine) { FSQLEngine = vEngine; }
    // The gather's own dialect when it has a name, else the default dialect.
    const TSQLEngine* SQLEngine() const;
    TSQLText DBName(const TSQLName& vName) const;
    // The field part, a blank, and the alias part (nothing without alias).
    TSQLText DBName(const TSQLName& vField, const TSQLName& vAlias) const;
    TSQLText DBName(Integer vIndex) const;
    TSQLText DBName(const std::vector<TSQLName>& vNames) const;
    TSQLGather* Pointer() { return this; }

    // --- registration (appends; nothing is de-duplicated)
    void RegisterField(const TSQLName& vField, bool vIsKey = false, const TSQLName& vAlias = {},
                       const TSQLName& vSource = {});
    void RegisterField(const std::vector<TSQLName>& vFields);
    void RegisterField(const TSQLText& vField, TSQLArgs vArgs, bool vIsKey = false, const TSQLName& vAlias = {});
    void RegisterFieldGroupBy(const TSQLName& vField, bool vOrderBy = false, const TSQLName& vAlias = {});
    void RegisterFieldGroupBy(const std::vector<TSQLName>& vFields, bool vOrderBy = false);
    // vName is the function ("sum"), vFilter a condition of "filter (where ...)".
    void RegisterAggregate(const TSQLText& vName, const TSQLName& vField, const TSQLName& vAlias = {},
                           const TSQLText& vFilter = {});
    void RegisterAggregate(const TSQLText& vName, const std::vector<TSQLName>& vFields);
    void RegisterGroup(const TSQLName& vGroup);
    void RegisterGroup(const std::vector<TSQLName>& vGroups);
    void RegisterHaving(const TSQLText& vHaving);
    void RegisterHaving(const TSQLText& vHaving, TSQLArgs vArgs);
    void RegisterJoin(const TSQLText& vJoin, bool vAddFirst = false);
    void RegisterJoin(const TSQLText& vJoin, TSQLArgs vArgs, bool vAddFirst = false);
    void RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld, TJoinType vType,
                      bool vAddFirst = false, const TSQLName& vSource = {});
    void RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld,
                      const TSQLText& vAndCustom, TJoinType vType, bool vAddFirst = false);
    void RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld,
                      const TSQLText& vAndCustom, TSQLArgs vArgs, TJoinType vType, bool vAddFirst = false);
    void RegisterJoin(const TSQLName& vTable, const TSQLName& vField, const TSQLName& vLinkFld,
                      const TSQLName& vExField, const TSQLName& vExLinkFld, TJoinType vType, bool vAddFirst = false,
                      const TSQLName& vSource = {});
    void RegisterLimit(Integer vLimit);
    // A whole number or a "?Name" parameter; anything else raises ESQLTextError.
    void RegisterLimit(std::string_view vLimit);
    void RegisterSkip(Integer vSkip);
    void RegisterSkip(std::string_view vSkip);
    // A leading "-" of a plain name means descending.
    void RegisterOrder(const TSQLName& vField);
    void RegisterOrder(const TSQLName& vField, bool vDesc);
    void RegisterOrder(const TSQLText& vField, TSQLArgs vArgs, bool vDesc);
    void RegisterOrder(const std::vector<TSQLName>& vOrderBy, bool vDesc);
    void RegisterWithStatement(const TSQLText& vWith, bool vRecursive = false);
    void RegisterWithStatement(const TSQLName& vName, const TSQLText& vSQL, bool vRecursive);
    void RegisterWithStatement(const TSQLText& vWith, TSQLArgs vArgs, bool vRecursive);
    void RegisterWindow(const TSQLText& vWindow);
    void RegisterWindow(const TSQLText& vWindow, TSQLArgs vArgs);

    // --- queries
    Integer FieldsCount() const { return static_cast<Integer>(Fields.size()); }
    // "1,2,3" for three fields: grouping and ordering by position.
    TSQLText FieldsAsNumbers() const;
    bool FindField(std::string_view vField, std::string_view vSource) const;

    // --- text (the gather is left unchanged; selects go to the recent-SQL log)
    TSQLText MakeSelectSQL() const { return MakeSelectSQL(false, false, false); }
    TSQLText MakeSelectSQL(bool WithKeys, bool ForUpdate) const { return MakeSelectSQL(WithKeys, ForUpdate, false); }
    TSQLText MakeSelectSQL(bool WithKeys, bool ForUpdate, bool NoWait) const;
    TSQLText FlatSelectSQL() const;
    TSQLText AsWithStatment(const TSQLName& vName, bool vFlat) const;
    TSQLText MakeViewSQL(const TSQLName& vName, bool vIsReplace = false, bool vIsTemp = false) const;
    // Insert of the registered fields as "?Name" parameters, then each extra
    // field with its value (an SQL expression of the program), then
    // "returning" the non-empty Returns.
    TSQLText MakeInsertSQL() const { return MakeInsertSQL({}, {}, {}); }
    TSQLText MakeInsertSQL(const std::vector<TSQLName>& vFields, const std::vector<TSQLText>& Values) const {
        return MakeInsertSQL(vFields, Values, {});
    }
    TSQLText MakeInsertSQL(const std::vector<TSQLName>& vFields, const std::vector<TSQLText>& Values,
                           const std::vector<TSQLName>& Returns) const;
    // Update and delete of the row the key fields choose ("Key = ?Key"); the
    // gather's Where is not used. Extra values of an update are written as
    // literals. Without a key field they would reach every row of the table,
    // so they raise ESQLTextError.
    TSQLText MakeUpdateSQL() const { return MakeUpdateSQL({}, {}); }
    TSQLText MakeUpdateSQL(const std::vector<TSQLName>& vFields, const std::vector<std::string>& Values) const;
    TSQLText MakeDeleteSQL() const;

    // --- date and time filters (a date of 0 is not given; an upper bound at
    // UniDates::FinalDate is not given where it stands alone)
    void FilterDate(const TSQLName& vFieldName, TDateTime vDate, std::string_view vEqual = "=",
                    std::string_view vAndOr = "and", bool vTime = false);
    void FilterRangeDate(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate);
    void FilterEqualDateTime(const TSQLName& vFieldName, TDateTime vDate, std::string_view vAndOr = "and");
    void FilterToDateTime(const TSQLName& vFieldName, TDateTime vDate, std::string_view vAndOr = "and");
    void FilterDateEx(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                      std::string_view vAndOr = "and", bool vCastToDate = false);
    // The upper bound takes the whole last day (23:59:59).
    void FilterDateTime(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                        std::string_view vAndOr = "and");
    void FilterBetweenDateTime(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                               std::string_view vAndOr = "and");
    void FilterNotDate(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                       std::string_view vAndOr = "and");
    // The stored period from vFromFieldName to the end of vToFieldName's day contains vDate.
    void FilterDateTime(TDateTime vDate, const TSQLName& vFromFieldName, const TSQLName& vToFieldName,
                        std::string_view vAndOr = "and");
    // Times of day ("hh:nn:ss"); 0 is not given.
    void FilterTime(const TSQLName& vFieldName, TDateTime vFromTime, TDateTime vToTime,
                    std::string_view vAndOr = "and");
    // Rows whose stored period (two fields) overlaps the asked one.
    void FilterOverlaps(const TSQLName& vFromFieldName, const TSQLName& vToFieldName, TDateTime vFromDate,
                        TDateTime vToDate, bool vDateTime, bool vForce, std::string_view vAndOr = "and");
    // FilterRangeDate, or FilterDate "=" without an upper date; the whole Where.
    TSQLText SqlFormatDate(const TSQLName& FieldName, TDateTime FromDate, TDateTime ToDate);

    // --- typed-in conditions: a user's text with an optional operator in front
    // The operator in front of Value ("=", "<", ">", "<=", ">=", "<>"), removed from it.
    static std::string CheckEquals(std::string& Value);
    // The rest must be a real number; otherwise nothing is added.
    void AddNumber(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value);
    // The absolute value compared through squares.
    void AddAbsolute(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value);
    // "=": like, "<>": not like; any other operator adds nothing.
    void AddLike(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value);
    void AddData(std::string_view vAndOr, const TSQLName& vFieldName, Integer Value);
    // The rest as an ISO date in the user's current calendar; nothing when empty.
    void AddDate(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value);
    static void AddAndOr(TSQLText& vSQL, const TSQLText& S, std::string_view vAndOr);
    TSQLText SqlFormatData(const TSQLName& FieldName, Integer vData, std::string_view vEqual = "=");
    TSQLText SqlFormatNumber(const TSQLName& FieldName, Integer vData, std::string_view vEqual = "=");

    // --- a filter from a JSON object of field values, in one bracket group
    void FilterParam(const std::vector<TSQLName>& vFields, const std::vector<TSQLName>& vDateFields,
                     const TDON_Object* vData, std::string_view vAndOr = "and");
    void FilterParam(const std::vector<TSQLName>& vFields, const TDON_Object* vData, std::string_view vAndOr = "and") {
        FilterParam(vFields, {}, vData, vAndOr);
    }

    // --- JSON form
    void CopyToJson(TDON_Object* vJson) const;
    std::unique_ptr<TDON_Object> GetAsJson() const;
    void SetAsJson(const TSQLTrustedJson& vJson);

    // --- connectors and brackets ("and", "or" or empty)
    void JoinAndOr(std::string_view vAndOr);
    void OpenBrackets();
    void CloseBrackets(std::string_view vAndOr = "and");
    void AppendBrackets();
    void AddWhere(const TSQLText& vWhere, bool Brackets = false);
    void AppendWhere();
    void AppendWhere(TSQLText& vSQL) const;
    TSQLText PlainWhere();

    // --- value filters (a value not given adds nothing). Operators: = <> !=
    // < > <= >= and the like/regex/range operators; connectors: and, or.
    void FilterText(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr = "and");
    void FilterStr(const TSQLName& vFieldName, std::string_view Value, std::string_view vEqual = "=",
                   std::string_view vAndOr = "and");
    void FilterLike(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr = "and",
                    const TSQLText& vFunction = {});
    void FilterLike(const std::vector<TSQLName>& vFields, std::string_view Value, std::string_view vAndOr = "and",
                    const TSQLText& vFunction = {});
    void FilterLeftLike(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr = "and");
    void FilterNotLike(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr = "and");
    void FilterLikeWords(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr = "and");
    // Value is a ready list (code); vIn is "in" or "not in".
    void FilterIn(const TSQLName& vFieldName, const TSQLText& Value, std::string_view vIn = "in",
                  std::string_view vAndOr = "and");
    void FilterIn(const TSQLName& vFieldName, const TSQLText& Value, TSQLArgs vArgs, std::string_view vIn = "in",
                  std::string_view vAndOr = "and");
    // Each value as a literal.
    void FilterIn(const TSQLName& vFieldName, const std::vector<std::string>& Values, std::string_view vIn = "in",
                  std::string_view vAndOr = "and");
    // Value is an array text such as "{1,2,3}", written as a literal.
    void FilterAny(const TSQLName& vFieldName, std::string_view Value, std::string_view vEqual = "=",
                   std::string_view vAndOr = "and");
    void FilterAny(const TSQLName& vFieldName, const TSQLText& Value, TSQLArgs vArgs, std::string_view vEqual = "=",
                   std::string_view vAndOr = "and");
    void FilterAny(const TSQLName& vFieldName, const std::vector<Int64>& Value, std::string_view vEqual = "=",
                   std::string_view vAndOr = "and");
    void FilterCustom(const TSQLText& vCustStr, std::string_view vAndOr = "and");
    void FilterCustom(const TSQLText& vCustStr, TSQLArgs vArgs, std::string_view vAndOr = "and");
    void FilterCustom(bool vCheck, const TSQLText& vCustStr, TSQLArgs vArgs, std::string_view vAndOr = "and");
    void FilterNumber(const TSQLName& vFieldName, Int64 vNumber, std::string_view vEqual = "=",
                      std::string_view vAndOr = "and");
    void FilterNumber(const TSQLName& vFieldName, Currency vNumber, std::string_view vEqual = "=",
                      std::string_view vAndOr = "and");
    void FilterRangeNumber(const TSQLName& vFieldName, Integer vFromNumber, Integer vToNumber);
    // -1024: the field has a value; -2048: it has none; 0 adds nothing.
    void FilterData(const TSQLName& vFieldName, Int64 Value, std::string_view vEqual = "=",
                    std::string_view vAndOr = "and");
    void FilterData(const TSQLName& vFieldName, Int64 vFrom, Int64 vTo, std::string_view vAndOr);
    void FilterRangeData(const TSQLName& vFieldName, Integer vFromNumber, Integer vToNumber);
    void FilterBool(const TSQLName& vFieldName, bool vCheck, bool AValue, std::string_view vAndOr = "and");
    void FilterBool(const TSQLName& vFieldName, bool AValue, std::string_view vAndOr = "and") {
        FilterBool(vFieldName, true, AValue, vAndOr);
    }
    // Keeps FilterBool(F, true, "or") from reading "or" as a Boolean.
    template <std::size_t N> void FilterBool(const TSQLName& vFieldName, bool AValue, const char (&vAndOr)[N]) {
        FilterBool(vFieldName, true, AValue, std::string_view(vAndOr, N - 1));
    }
    // F vEqual ?F: a parameter named after the field.
    void FilterParam(const TSQLName& vFieldName, std::string_view vEqual = "=", std::string_view vAndOr = "and");
    void FilterParam(const std::vector<TSQLName>& vFields, std::string_view vEqual = "=",
                     std::string_view vAndOr = "and");
    // "5" equal, "5-" at least, "-9" at most, "5-9" between.
    void FilterFromTo(const TSQLName& vField, std::string_view Text, std::string_view vAndOr = "and");
    // PostgreSQL range overlap against a range text.
    void FilterOverlaps(const TSQLName& vFieldName, std::string_view Value, std::string_view vAndOr = "and");

    // --- text functions over the default dialect
    static TSQLText JoinFields(const std::vector<TSQLName>& vFields);
    static TSQLText LikeConcat(const std::vector<TSQLName>& vFields);
    static TSQLText LikeConcat(const std::vector<TSQLName>& vFields, std::string_view Value);

private:
    // A key condition list ("K = ?K" joined by " and "); raises without keys.
    TSQLText KeyConditions(std::string_view vStatement) const;
    // The typed-in connector, then "(" + C + ")".
    void AddTyped(std::string_view vAndOr, const TSQLText& Condition);

public:
    // The words of a date range: both bounds, the lower one, the upper one.
    struct TDateRangeWords {
        TSQLText Between, FromOp, ToOp;
    };

private:
    // "(F between A and B)", "(F>=A)" or "(F<=B)" (as Words say) for the bounds given (not empty).
    void AddDateRange(std::string_view vAndOr, const TSQLText& Field, const TSQLText& From, const TSQLText& To,
                      const TDateRangeWords& Words);
    // " " + C after the connector, when C is not empty.
    void AddBlankJoined(std::string_view vAndOr, const TSQLText& Condition);
    // " (" + C + ")" after the connector.
    void AddCondition(std::string_view vAndOr, const TSQLText& Condition);
    // A like pattern of the value for this gather's dialect.
    TSQLText LikePattern(std::string_view Pattern) const;

    TSQLEngine FSQLEngine;
    TSQLText FStackWhere;
};

namespace prmSQL {

// The words of S: split at blanks, CR and LF, a stretch in single or double
// quotes kept whole (with its quotes), each trimmed, empty words dropped.
std::vector<std::string> SQLExtractParts(std::string_view S);
// Every word of Value as a case-insensitive regular-expression match of the
// field, joined by " and ". The words are matched as plain text: regular
// expression characters are escaped and the quotes around a stretch dropped.
TSQLText pg_like(const TSQLName& vField, std::string_view Value);

// --- one-shot statements over Default_SQL_Engine ("?Name" parameters)

// Extra fields "function->Field": the field written from function(?Field).
using TExFieldsProc = std::function<void(const std::string& Function, const std::string& Field)>;
// Calls Proc for each item with a function and a field around "->".
void ProcessExFields(const std::vector<std::string>& ExFields, const TExFieldsProc& Proc);

TSQLText ForSelect(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                   const std::vector<TSQLName>& Order = {});
// Keyed by the id when the id field is given and the id is not 0.
TSQLText ForSelectID(const TSQLName& Table, const std::vector<TSQLName>& Fields, const TSQLName& IDField, Integer ID,
                     bool Lock = false);
TSQLText SelectFields(const std::vector<TSQLName>& Fields);
TSQLText ForInsert(const TSQLName& Table, const std::vector<TSQLName>& Fields,
                   const std::vector<TSQLName>& Returns = {}, const std::vector<std::string>& ExFields = {});
// Empty key names are skipped; without a key left it raises ESQLTextError,
// since an update without a where-clause changes every row.
TSQLText ForUpdate(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                   const std::vector<TSQLName>& Returns = {}, const std::vector<std::string>& ExFields = {});
// Insert, and on a conflict of the keys update the other fields (only the
// UpdateFields when given) from "excluded", or do nothing.
TSQLText ForUpsert(const TSQLName& Table, const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                   bool DoNothing = false, const std::vector<TSQLName>& Returns = {},
                   const std::vector<TSQLName>& UpdateFields = {});
// The update form is ForUpdate's, and raises as it does without a key.
TSQLText ForUpdateOrInsert(bool Update, bool Returning, const TSQLName& Table, const std::vector<TSQLName>& Fields,
                           const std::vector<TSQLName>& Keys);
// Empty key names are skipped; without a key left it raises ESQLTextError,
// since a delete without a where-clause empties the table.
TSQLText ForDelete(const TSQLName& Table, const std::vector<TSQLName>& Keys);

} // namespace prmSQL

// Section keywords and the other token kinds of NextSQLToken.
enum TSQLToken : int {
    stUnknown,
    stSelect,
    stFrom,
    stWhere,
    stGroupBy,
    stHaving,
    stUnion,
    stPlan,
    stOrderBy,
    stForUpdate,
    stEnd,
    stLimit,      // LIMIT, OFFSET or FETCH: ends the section before it
    stWord,       // a name or another keyword
    stQuotedName, // "name"
    stString,     // 'text', E'text' or $tag$text$tag$
    stNumber,
    stComment, // -- line or /* block */
    stSymbol,  // operators, brackets, commas ...
};

namespace prmSQL {

// --- surgery on finished select texts

// The token at Pos (blanks skipped), Pos moved past it. Keywords only count
// outside brackets: Depth carries the bracket depth from call to call.
std::string NextSQLToken(std::string_view SQL, size_t& Pos, TSQLToken& Token, Integer& Depth);
// Str trimmed, without a leading "Reserved " (ignoring case).
std::string RemoveReserved(std::string_view Str, std::string_view Reserved);
// The section's keyword offset and the offset of the next section keyword (or
// the end), in UTF-16 units; false when the text has no such section.
[[nodiscard]] bool GetSqlSectionRange(std::string_view SQL, TSQLToken Section, Integer& StartPos, Integer& EndPos);
// The where-condition replaced, or joined to the old one with AND.
TSQLText ChangeWhereSql(const TSQLText& SQL, const TSQLText& Where, bool Replace);
// The order-by list replaced or added; an empty order drops the section.
TSQLText ChangeOrderBySql(const TSQLText& SQL, const TSQLText& Order);

} // namespace prmSQL

// ============================================================================
// Script buffer and recent-SQL log
// ============================================================================

// An SQL script held as UTF-16 text whose statements are separated by one
// character ("^"), walked statement by statement. A separator inside single
// quotes does not separate.
class TprmSQLScriptBuffer : public TprmBuffer {
public:
    TprmSQLScriptBuffer() = default;
    std::string ClassName() const override { return "TprmSQLScriptBuffer"; }

    char16_t Separator() const { return FSeparator; }
    void SetSeparator(char16_t Value) { FSeparator = Value; }
    Integer StatementLen() const { return FStatementLen; }
    // The first character of the current statement; nullptr before the first.
    const char16_t* Statement() const;
    // 0 for an empty buffer, else the separators in the whole text plus one.
    Integer StatementCount() const;
    // Length 0 or only blanks, CR and LF.
    bool StatementIsEmpty() const;

    void First();
    void Next();
    // The current statement starts at or after the end of the data.
    bool Eof() const;
    std::string SQLStatement() const;

    void WriteSeparate();
    void WriteSQLText(const TSQLText& vData, bool vComma = false);
    // The dialect of the text literals the buffer writes: the default
    // dialect's unless set (a script run on another kind of database).
    const TSQLEngine& Engine() const { return FEngine ? *FEngine : prmSQL::Default_SQL_Engine(); }
    void SetEngine(const TSQLEngine& Value) { FEngine = Value; }
    // "null" for empty text, else the literal (of the default dialect, or of Engine).
    static std::string SqlLiteral(std::string_view vData);
    static std::string SqlLiteral(std::string_view vData, const TSQLEngine& Engine);
    void WriteSQLData(std::string_view vData, bool vComma = false);
    void WriteSQLData(const char* vData, bool vComma = false) { WriteSQLData(std::string_view(vData), vComma); }
    void WriteSQLData(const std::string& vData, bool vComma = false) { WriteSQLData(std::string_view(vData), vComma); }
    void WriteSQLData(bool vData, bool vComma = false);
    void WriteSQLData(Integer vData, bool vComma = false);
    void WriteSQLData(Int64 vData, bool vComma = false);
    void WriteSQLData(Currency vData, bool vComma = false);
    void WriteSQLData(double vData, bool vComma = false);
    // A date (TDate): DateToSqlDate.
    void WriteSQLData(TDateTime vData, bool vComma = false) { WriteSQLData(vData, false, vComma); }
    void WriteSQLData(TDateTime vData, bool vTime, bool vComma);
    // Ids of referenced rows: "null" for none (empty, "0", 0).
    void WriteForeign(std::string_view vData, bool vComma = false);
    void WriteForeign(const char* vData, bool vComma = false) { WriteForeign(std::string_view(vData), vComma); }
    void WriteForeign(Int64 vData, bool vComma = false);
    void WriteForeign(Currency vData, bool vIsNull, bool vComma);

private:
    Integer CurrentStart() const;
    char16_t FSeparator = u'^';
    Integer FStatementLen = 0;
    Integer FStatement = -1; // code-unit index of the current statement; -1: none
    std::optional<TSQLEngine> FEngine;
};

// The log of statement texts built during the run, for a developer's viewer.
// Entries are appended whole under a lock from any thread; when the log would
// grow past its cap the oldest entries are dropped whole.
class TSQLRecent : public TprmBuffer {
public:
    // 58 asterisks.
    static constexpr std::string_view Spacer = "**********************************************************";

    std::string ClassName() const override { return "TSQLRecent"; }
    // Nothing for empty text; else the spacer, an empty line, Str without "^", an empty line.
    void Recent(std::string_view Str);
    void WriteSpacer();
    // The whole log, read under the lock.
    std::string GetAsString() const;
    // The cap in bytes of UTF-16 text.
    Integer Limit() const;
    void SetLimit(Integer Bytes);
    void ClearLog();

private:
    void DropOldest(Integer Needed);
    mutable std::mutex FLock;
    std::deque<Integer> FEntrySizes; // bytes of each entry, oldest first
    Integer FLimit = DefaultLimit;

public:
    static constexpr Integer DefaultLimit = 8 * 1024 * 1024;
};

namespace prmSQL {

// The process-wide log, made on first use.
TSQLRecent& SQLRecent();
void RecentSQL(std::string_view S);
void RecentSQL(const TStrings& vStrings);
void RecentSQL(IprmStrings& vStrings);

} // namespace prmSQL
