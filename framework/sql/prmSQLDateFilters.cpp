// Date and time filters, conditions typed in by users with an operator in
// front, and the filter taken from a JSON object of field values.

#include "framework/sql/prmSQL.h"

#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQLChecks.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvDON.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

using prmSQL::DateTimeToSqlDateTime;
using prmSQL::DateToSqlDate;

// The value 0 is the marker for a missing date throughout these filters. A bare time of midnight
// is also 0 and so counts as missing too.
bool Given(TDateTime D) {
    return D.Value != 0;
}

// 23:59:59.999 of the date's day.
TDateTime EndOfDay(TDateTime D) {
    // The floor drops the time of day, then all but one millisecond of a day is added: 45000.5
    // becomes 45000 + 86399999/86400000. The result stays within the same day, so an inclusive
    // upper bound does not take in midnight of the next one.
    return TDateTime(std::floor(D.Value) + (86400000.0 - 1) / 86400000.0);
}

// Both dates missing, or only an upper one standing at the open end.
bool RangeNotGiven(TDateTime From, TDateTime To) {
    // The comparison with FinalDate is exact and matters only without a lower date. With From
    // given and To at FinalDate the range counts as given, and callers write both bounds.
    return (!Given(From) && !Given(To)) || (!Given(From) && To.Value == UniDates::FinalDate.Value);
}

// "hh:nn:ss" of the time of day, in single quotes.
TSQLText SqlTime(TDateTime T) {
    // Milliseconds are decoded but not written, so 10:00:00.900 gives '10:00:00'. The format can
    // yield only digits, colons and the two quotes, which is what allows the text to go to
    // Trusted.
    Word hour = 0, minute = 0, second = 0, msec = 0;
    rtl::DecodeTime(T, hour, minute, second, msec);
    char text[32];
    std::snprintf(text, sizeof text, "'%02u:%02u:%02u'", unsigned(hour), unsigned(minute), unsigned(second));
    return TSQLText::Trusted(text);
}

// A real number written plainly ("-12.5", "3e2"), nothing else: no sign
// twice, no comment, no other text after it.
bool IsRealNumber(std::string_view Text) {
    // The character set keeps out "inf", "nan" and hex forms before from_chars sees them. The end
    // check then refuses a number with a tail: "1-2" parses as 1 and stops early. A leading plus
    // ("+5") is refused by from_chars, and "1e999" fails as out of range.
    if (Text.empty() || Text.find_first_not_of("0123456789.eE-+") != std::string_view::npos) return false;
    double value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    return error == std::errc() && end == Text.data() + Text.size() && std::isfinite(value);
}

// The typed operator when it is a comparison ("<<" and ">>" are not).
bool TypedComparison(const std::string& Op) {
    return Op == "=" || Op == "<" || Op == ">" || Op == "<=" || Op == ">=" || Op == "<>";
}

} // namespace

// --- date and time filters -------------------------------------------------------------

void TSQLGather::AddBlankJoined(std::string_view vAndOr, const TSQLText& Condition) {
    // The empty test has to come before JoinAndOr, so that no connector is asked for when no
    // condition follows it.
    if (Condition.empty()) return;
    JoinAndOr(vAndOr);
    Where += " " + Condition;
}

void TSQLGather::FilterDate(const TSQLName& vFieldName, TDateTime vDate, std::string_view vEqual,
                            std::string_view vAndOr, bool vTime) {
    // A missing date, or one at or past FinalDate, means no limit and adds nothing. This return
    // comes before the operator check, so a bad vEqual raises only when there is a date to
    // compare.
    if (!Given(vDate) || vDate.Value >= UniDates::FinalDate.Value) return;
    const TSQLText date = vTime ? DateTimeToSqlDateTime(vDate) : DateToSqlDate(vDate);
    AddCondition(vAndOr, DBName(vFieldName) + prmSQLChecks::Operator(vEqual) + date);
}

void TSQLGather::FilterRangeDate(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate) {
    // Each bound is dropped on its own: with vToDate at FinalDate only the ">=" condition is
    // written, and with both missing Where stays as it was.
    FilterDate(vFieldName, vFromDate, ">=", "and", false);
    FilterDate(vFieldName, vToDate, "<=", "and", false);
}

void TSQLGather::FilterEqualDateTime(const TSQLName& vFieldName, TDateTime vDate, std::string_view vAndOr) {
    if (!Given(vDate) || vDate.Value >= UniDates::FinalDate.Value) return;
    // Truncating the field to midnight makes any time on that day match: a stored 2024-03-05 14:30
    // is compared as 2024-03-05 00:00.
    AddCondition(vAndOr, " date_trunc('day', " + DBName(vFieldName) + ") = " + DateToSqlDate(vDate) + " ");
}

void TSQLGather::FilterToDateTime(const TSQLName& vFieldName, TDateTime vDate, std::string_view vAndOr) {
    if (!Given(vDate) || vDate.Value >= UniDates::FinalDate.Value) return;
    AddCondition(vAndOr, DBName(vFieldName) + "<=" + DateTimeToSqlDateTime(EndOfDay(vDate)));
}

void TSQLGather::AddDateRange(std::string_view vAndOr, const TSQLText& Field, const TSQLText& From, const TSQLText& To,
                              const TDateRangeWords& Words) {
    // At least one of From and To must be filled. The last branch takes To without testing it, so
    // two empty literals would leave an operator with nothing after it; callers rule that out with
    // RangeNotGiven first.
    if (!From.empty() && !To.empty())
        AddBlankJoined(vAndOr, "(" + Field + Words.Between + From + " and " + To + ")");
    else if (!From.empty())
        AddBlankJoined(vAndOr, "(" + Field + Words.FromOp + From + ")");
    else
        AddBlankJoined(vAndOr, "(" + Field + Words.ToOp + To + ")");
}

namespace {

// The words are glued straight between field and literal, so "between" needs its own blanks while
// the symbols do not.
const TSQLGather::TDateRangeWords InRange{" between ", ">=", "<="};
// Each entry negates its counterpart in InRange: outside a range open at the top means before From
// ("<"), outside one open at the bottom means after To (">").
const TSQLGather::TDateRangeWords OutOfRange{" not between ", "<", ">"};

// The literal of a given date, empty for a missing one.
TSQLText DateOrNone(TDateTime D) {
    // The empty text is the signal by which AddDateRange picks the one-sided forms, so a missing
    // date must not be turned into a literal here.
    return Given(D) ? DateToSqlDate(D) : TSQLText();
}

TSQLText DateTimeOrNone(TDateTime D) {
    return Given(D) ? DateTimeToSqlDateTime(D) : TSQLText();
}

} // namespace

void TSQLGather::FilterDateEx(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                              std::string_view vAndOr, bool vCastToDate) {
    if (RangeNotGiven(vFromDate, vToDate)) return;
    // With the cast, the field's time of day no longer counts, so rows from any hour of the last
    // day fall within the range. Without it the field is compared as stored.
    const TSQLText field = vCastToDate ? "cast(" + DBName(vFieldName) + " as Date)" : DBName(vFieldName);
    AddDateRange(vAndOr, field, DateOrNone(vFromDate), DateOrNone(vToDate), InRange);
}

void TSQLGather::FilterDateTime(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                                std::string_view vAndOr) {
    if (RangeNotGiven(vFromDate, vToDate)) return;
    // The upper date is moved to the end of its day so that the whole day is included, whatever
    // time it came with. The lower one is written as a plain date. A missing upper date must stay
    // empty, since EndOfDay would turn 0 into a given value.
    const TSQLText to = Given(vToDate) ? DateTimeToSqlDateTime(EndOfDay(vToDate)) : TSQLText();
    AddDateRange(vAndOr, DBName(vFieldName), DateOrNone(vFromDate), to, InRange);
}

void TSQLGather::FilterBetweenDateTime(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                                       std::string_view vAndOr) {
    if (RangeNotGiven(vFromDate, vToDate)) return;
    // Both bounds keep the time of day they were passed with; nothing is widened to whole days as
    // in FilterDateTime.
    AddDateRange(vAndOr, DBName(vFieldName), DateTimeOrNone(vFromDate), DateTimeOrNone(vToDate), InRange);
}

void TSQLGather::FilterNotDate(const TSQLName& vFieldName, TDateTime vFromDate, TDateTime vToDate,
                               std::string_view vAndOr) {
    if (RangeNotGiven(vFromDate, vToDate)) return;
    // From alone gives "field<From" and To alone "field>To". Rows whose field is null match none
    // of the forms, because SQL comparisons with null are not true.
    AddDateRange(vAndOr, DBName(vFieldName), DateOrNone(vFromDate), DateOrNone(vToDate), OutOfRange);
}

void TSQLGather::FilterDateTime(TDateTime vDate, const TSQLName& vFromFieldName, const TSQLName& vToFieldName,
                                std::string_view vAndOr) {
    // The roles are swapped here: one literal is tested against two columns. The added 86399
    // seconds bring the upper column to 23:59:59 of its day, so the first and last day both count
    // in full. A null in either column means no match.
    AddBlankJoined(vAndOr, "(" + DateToSqlDate(vDate) + " between (date_trunc('day', " + DBName(vFromFieldName) +
                               ")) and (date_trunc('day', " + DBName(vToFieldName) +
                               ") + (24*60*60 - 1) * interval '1 second'))");
}

void TSQLGather::FilterTime(const TSQLName& vFieldName, TDateTime vFromTime, TDateTime vToTime,
                            std::string_view vAndOr) {
    // Since midnight counts as missing, 00:00 to 08:00 becomes "<= '08:00:00'", which selects the
    // same times.
    if (!Given(vFromTime) && !Given(vToTime)) return;
    const TSQLText field = DBName(vFieldName);
    if (Given(vFromTime) && Given(vToTime))
        AddBlankJoined(vAndOr, "(" + field + " between " + SqlTime(vFromTime) + " and " + SqlTime(vToTime) + ")");
    else if (Given(vFromTime))
        AddBlankJoined(vAndOr, "(" + field + " >= " + SqlTime(vFromTime) + ")");
    else
        AddBlankJoined(vAndOr, "(" + field + " <= " + SqlTime(vToTime) + ")");
}

void TSQLGather::FilterOverlaps(const TSQLName& vFromFieldName, const TSQLName& vToFieldName, TDateTime vFromDate,
                                TDateTime vToDate, bool vDateTime, bool vForce, std::string_view vAndOr) {
    if (!Given(vFromDate) && !Given(vToDate)) return;
    const TSQLText fromField = DBName(vFromFieldName);
    const TSQLText toField = DBName(vToFieldName);
    // Two intervals overlap when each one ends no earlier than the other starts. A row from 10 to
    // 20 meets a filter from 15 to 30 because 20 >= 15 and 10 <= 30. Touching ends count as
    // overlap.
    auto overlap = [&](const TSQLText& From, const TSQLText& To) {
        return "(" + toField + " >= " + From + " and " + fromField + " <= " + To + ")";
    };
    if (Given(vFromDate) && Given(vToDate)) {
        if (vDateTime)
            AddBlankJoined(vAndOr, overlap(DateTimeToSqlDateTime(vFromDate), DateTimeToSqlDateTime(vToDate)));
        else
            AddBlankJoined(vAndOr, overlap(DateToSqlDate(vFromDate), DateToSqlDate(vToDate)));
    } else if (vForce) {
        // With vForce a missing end is taken as the last second of the year 9999, so any row
        // ending at or after vFromDate and starting by then matches. vDateTime is not consulted
        // once a date is missing; the literals carry a time.
        const TDateTime last = rtl::EncodeDate(9999, 12, 31).Value + rtl::EncodeTime(23, 59, 59, 0).Value;
        AddBlankJoined(
            vAndOr, overlap(DateTimeToSqlDateTime(vFromDate), DateTimeToSqlDateTime(Given(vToDate) ? vToDate : last)));
    } else {
        // Without vForce a single date is a moment that must lie inside the row's interval. This
        // is narrower than the forced form: for a start of 15, a row from 20 to 30 matches with
        // vForce but not here.
        const TDateTime moment = Given(vFromDate) ? vFromDate : vToDate;
        AddBlankJoined(vAndOr, "(" + DateTimeToSqlDateTime(moment) + " between " + fromField + " and " + toField + ")");
    }
}

TSQLText TSQLGather::SqlFormatDate(const TSQLName& FieldName, TDateTime FromDate, TDateTime ToDate) {
    // Without an upper date the filter is equality with FromDate, not an open range. The return
    // value is the whole of Where, including conditions gathered before this call.
    if (Given(ToDate))
        FilterRangeDate(FieldName, FromDate, ToDate);
    else
        FilterDate(FieldName, FromDate, "=", "and", false);
    return Where;
}

// --- typed-in conditions ---------------------------------------------------------------

std::string TSQLGather::CheckEquals(std::string& Value) {
    // The operator is cut off the front of Value, which is why callers pass a copy. Text without
    // an operator is left alone and means "=".
    if (Value.empty()) return "=";
    const char first = Value[0];
    if (first != '<' && first != '=' && first != '>') return "=";
    std::string op(1, first);
    // Only "<" and ">" can take a second sign, so "=>5" gives "=" and leaves ">5". Pairs such as
    // "<<" are returned as they are; the callers must refuse them.
    if ((first == '<' || first == '>') && Value.size() > 1 && (Value[1] == '<' || Value[1] == '=' || Value[1] == '>'))
        op += Value[1];
    Value.erase(0, op.size());
    if (op == "><") op = "<>";
    return op;
}

void TSQLGather::AddTyped(std::string_view vAndOr, const TSQLText& Condition) {
    // The connector is checked even when Where is still empty and it will not be used, so a wrong
    // one raises before anything is written.
    const TSQLText connector = prmSQLChecks::Connector(vAndOr);
    if (!connector.empty() && !Where.empty()) Where += " " + connector + " ";
    Where += "(" + Condition + ")";
}

void TSQLGather::AddNumber(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value) {
    std::string rest(Value);
    const std::string op = CheckEquals(rest);
    const std::string_view number = prmSQLChecks::Trimmed(rest);
    if (!TypedComparison(op)) return;
    // Only a real number reaches the text: "", "--1" or "1;drop" add nothing.
    if (!IsRealNumber(number)) return;
    // The number goes in as typed, without a round trip through double, so no digits change: ">=
    // 12.5" ends up as the field, ">=" and "12.5" in brackets.
    AddTyped(vAndOr, DBName(vFieldName) + prmSQLChecks::Operator(op) + TSQLText::Trusted(std::string(number)));
}

void TSQLGather::AddAbsolute(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value) {
    std::string rest(Value);
    const std::string op = CheckEquals(rest);
    if (!TypedComparison(op)) return;
    const double x = prmStrings::StrToFloatEx(rest, 0);
    // Comparing squares compares magnitudes without a function call in the SQL: "<5" becomes
    // field*field<25 and matches values between -5 and 5. The sign of the typed number is lost, so
    // "-5" selects the same rows as "5".
    const double square = x * x;
    // A large input such as 1e200 overflows when squared; the infinity would not print as a
    // number, so no condition is added.
    if (!std::isfinite(square)) return;
    char text[32];
    // Fifteen significant digits hide the rounding of the binary product: 0.1 squared prints as
    // 0.01, not 0.010000000000000002.
    std::snprintf(text, sizeof text, "%.15g", square);
    const TSQLText field = DBName(vFieldName);
    AddTyped(vAndOr, "(" + field + "*" + field + ")" + prmSQLChecks::Operator(op) + TSQLText::Trusted(text));
}

void TSQLGather::AddLike(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value) {
    std::string rest(Value);
    const std::string op = CheckEquals(rest);
    // A text has no order here: "<", ">=" ... before it add nothing, and no connector.
    if (op != "=" && op != "<>") return;
    // The percent signs on both sides make this a search anywhere in the field: "abc" finds values
    // containing it, "<>abc" those that do not.
    const TSQLText pattern = prmSQLChecks::Like(*SQLEngine(), "%", rest, "%");
    if (op == "=")
        AddTyped(vAndOr, DBName(vFieldName) + " like " + pattern);
    else
        AddTyped(vAndOr, " not " + DBName(vFieldName) + " like " + pattern);
}

void TSQLGather::AddData(std::string_view vAndOr, const TSQLName& vFieldName, Integer Value) {
    AddTyped(vAndOr, DBName(vFieldName) + "=" + prmSQL::SQLNumber(Int64(Value)));
}

void TSQLGather::AddDate(std::string_view vAndOr, const TSQLName& vFieldName, std::string_view Value) {
    std::string rest(Value);
    const std::string op = CheckEquals(rest);
    const std::string_view text = prmSQLChecks::Trimmed(rest);
    // Only "yyyy-mm-dd" (parts may be left out) is read as a date.
    if (text.find_first_not_of("0123456789-") != std::string_view::npos ||
        text.find_first_of("0123456789") == std::string_view::npos || !TypedComparison(op))
        return;
    // Read before anything is written, so a date that does not parse leaves Where as it was.
    const TDateTime date = UniDates::udtISOStrToDate(text);
    // For example ">=2024-03-01" reaches this point, while "01.03.2024" has already been turned
    // away because of its dots, and a lone "-" for having no digit.
    AddTyped(vAndOr, DBName(vFieldName) + prmSQLChecks::Operator(op) + DateToSqlDate(date));
}

void TSQLGather::AddAndOr(TSQLText& vSQL, const TSQLText& S, std::string_view vAndOr) {
    if (S.empty()) return;
    const TSQLText connector = prmSQLChecks::Connector(vAndOr);
    // This builds the caller's text, not Where. The brackets keep an "or" inside S together: "a=1"
    // with S "b=2 or c=3" and "and" gives "a=1 and(b=2 or c=3)".
    if (!vSQL.empty()) vSQL += " " + connector;
    vSQL += "(" + S + ")";
}

TSQLText TSQLGather::SqlFormatData(const TSQLName& FieldName, Integer vData, std::string_view vEqual) {
    // The condition is added to the gathered ones and all of Where is returned, so repeated calls
    // accumulate.
    FilterData(FieldName, Int64(vData), vEqual, "and");
    return Where;
}

TSQLText TSQLGather::SqlFormatNumber(const TSQLName& FieldName, Integer vData, std::string_view vEqual) {
    FilterNumber(FieldName, Int64(vData), vEqual, "and");
    return Where;
}

// --- JSON filter ------------------------------------------------------------------------

namespace {

bool Listed(const std::vector<TSQLName>& Names, std::string_view Name) {
    for (const TSQLName& name : Names)
        if (name.View() == Name) return true;
    return false;
}

// A whole number is Unix seconds, a fraction a day number, a text is parsed.
TDateTime MemberDate(const TDON_Value& Member) {
    if (Member.DONKind() == TDON_Value::dkNumber) {
        const double value = Member.GetAsDouble();
        // 1704067200 is read as 2024-01-01 00:00 and 45292.5 as noon of that same day. A day
        // number without a fraction cannot be told from seconds: 45292 gives 12:34:52 on
        // 1970-01-01.
        if (value == std::floor(value)) return rtl::UnixToDateTime(static_cast<Int64>(value));
        return TDateTime(value);
    }
    // ISO 8601 text ("2024-01-02", "2024-01-02T10:00:00") first, then the value's own reading.
    TDateTime date;
    if (Member.DONKind() == TDON_Value::dkString && rtl::TryISO8601ToDate(Member.GetAsString(), date)) return date;
    return Member.GetAsDateTime();
}

} // namespace

void TSQLGather::FilterParam(const std::vector<TSQLName>& vFields, const std::vector<TSQLName>& vDateFields,
                             const TDON_Object* vData, std::string_view vAndOr) {
    // Without vFields nothing is filtered, even if vDateFields has names.
    if (vFields.empty() || vData == nullptr) return;
    // The conditions are joined with "and" inside one bracket; vAndOr is used only when closing
    // it, to tie the group to the text before it.
    OpenBrackets();
    try {
        for (const TSQLName& name : vFields) {
            // A name in both lists is left to the second loop, otherwise its value would be
            // filtered twice, once as a plain number or text.
            if (Listed(vDateFields, name.View())) continue;
            const TDON_Value* member = TDON_Value::Values(vData, name.View());
            if (member == nullptr) continue;
            // The kind of the JSON value, not the column, picks the filter: numbers and booleans
            // compare, texts search with like. Null, arrays and objects add no condition.
            switch (member->DONKind()) {
            case TDON_Value::dkNumber:
                FilterNumber(name, member->GetAsCurrency(), "=", "and");
                break;
            case TDON_Value::dkBoolean:
                FilterBool(name, member->GetAsBoolean(), "and");
                break;
            case TDON_Value::dkString:
                FilterLike(name, member->GetAsString(), "and", {});
                break;
            default:
                break;
            }
        }
        for (const TSQLName& name : vDateFields) {
            const TDON_Value* member = TDON_Value::Values(vData, name.View());
            if (member == nullptr) continue;
            const TDateTime date = MemberDate(*member);
            if (!Given(date)) continue;
            if (date.Value != std::floor(date.Value))
                FilterDateTime(name, date, TDateTime(0), "and");
            else
                FilterDate(name, date, "=", "and", false);
        }
    } catch (...) {
        // Reading a value or adding a filter may raise. The bracket is closed first so that Where
        // stays balanced for a caller that catches the exception; conditions already added remain
        // in it.
        CloseBrackets(vAndOr);
        throw;
    }
    CloseBrackets(vAndOr);
}
