/*
 * Gives report cells their ordering and display text, and gives layouts the way they make, fill
 * and sum those cells. A layout creates a cell in CreateCell and fills it from its request in
 * DoReadRequest or by its own rule in DoRequest; ScaleCell adds numbers to the design cell's
 * totals, extremes and reference total. Display text is worked out from the stored value when
 * asked for, with options taken from the design cell's Info. Percentages divide by a reference
 * total, so their text depends on what that total holds at that moment. A cell can lack a design
 * cell of the expected type, so the code tests for it before reading options.
 */
#include "framework/reports/pmrNodes.h"

#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>
#include <limits>
#include <typeinfo>

// A report of a million rows makes as many text and data cells as it has
// rows: they stay within a leaf's bytes on 64-bit systems.
static_assert(sizeof(void*) != 8 || (sizeof(TpmrTextReportCell) <= 40 && sizeof(TpmrDataCell) <= 40),
              "the report's text and data cells grew");

namespace {

// The name-code separator, U+2013.
constexpr std::string_view EnDash = "\xE2\x80\x93";

const TpmrDesignCell* DesignOf(const TkvrCell* Cell) {
    return kvrLists::NodeCast<const TpmrDesignCell>(Cell->DesignCell());
}

// NaN is neither above nor below zero, so it gives 0 and compares as equal where a difference of
// doubles is passed in.
template <typename T> Integer Sign(T Value) {
    return Value > T{} ? 1 : (Value < T{} ? -1 : 0);
}

// -1, 0 or 1 as A is below, equal to or above B; no difference is taken, so
// values at the ends of their range compare without overflowing.
template <typename T> Integer CompareValues(T A, T B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// One pair of surrounding double quotes removed.
std::string Unquoted(std::string Text) {
    // The size test keeps a lone quote, which is both front and back, from being taken as a pair.
    if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"') return Text.substr(1, Text.size() - 2);
    return Text;
}

std::string ValueText(const TDON_Value* Value) {
    return Unquoted(pmpClasses::JsonText(Value));
}

// The amount a percentage is taken of: the cell's group reference total.
Currency ReferenceTotal(const TkvrCell* Cell) {
    // Without a reference the total is zero, so callers test for zero before they divide by it.
    return Cell->Reference() != nullptr ? Cell->Reference()->Total() : Currency();
}

// Puts the debit or credit word before the text, for balance columns in the cfFigure format alone.
// Callers pass Debit as "above zero", so a zero amount gets the credit word.
std::string BalanceWord(const TpmrDesignCell* DesignCell, bool Debit, std::string Text) {
    if (DesignCell == nullptr || !DesignCell->Info().BalanceForm || DesignCell->Info().CurrencyFormat != cfFigure)
        return Text;
    return (Debit ? prmUtils::CustomDebit : prmUtils::CustomCredit) + " " + Text;
}

std::string FormatAmount(const TkvrCell* Cell, Integer CurrencyNumber, Currency Amount) {
    const TpmrDesignCell* designCell = DesignOf(Cell);
    TFormatCurrencyData data;
    // A cell without a currency number is formatted as currency 1.
    data.ID = CurrencyNumber != 0 ? CurrencyNumber : 1;
    data.Value = Amount;
    if (designCell != nullptr) {
        data.Flags = designCell->CurrFormatFlags();
        data.Format = designCell->Info().CurrencyFormat;
        data.CustomFormat = designCell->Info().CurrencyFormatStr;
        if (const TpmrCustomReport* report = const_cast<TpmrDesignCell*>(designCell)->Report())
            data.NumToWords = report->NumToWords();
    }
    return prmUtils::CurrToFormat(data);
}

// The cell's data number doubles as its currency number.
std::string FormatAmount(const TkvrCell* Cell, Currency Amount) {
    return FormatAmount(Cell, Cell->AsData(), Amount);
}

// Whether an amount (ten-thousandths in 64 bits) holds the value, rounded as
// Currency rounds it.
bool FitsAnAmount(double Value) {
    if (!std::isfinite(Value)) return false;
    // The upper bound is exclusive because 2^63 is one past the largest 64-bit number, while -2^63
    // itself still fits. For example 1e15 scales to 1e19, above about 9.22e18, and does not fit;
    // 9e14 scales to 9e18 and does.
    const long double scaled = std::nearbyint(static_cast<long double>(Value) * 10000);
    return scaled < 9223372036854775808.0L && scaled >= -9223372036854775808.0L;
}

// A fraction's data number is its whole part; one past the 32-bit range names
// no currency, as the nearest 32-bit number does not either.
Integer WholeNumberOf(double Value) {
    // NaN is dealt with first because it would fail both range tests and reach the cast. Casting a
    // double outside the integer's range is undefined in C++, hence the clamping. Truncation goes
    // towards zero: 3.9 gives 3 and -3.9 gives -3.
    if (std::isnan(Value)) return 0;
    const double whole = std::trunc(Value);
    if (whole >= std::numeric_limits<Integer>::max()) return std::numeric_limits<Integer>::max();
    if (whole <= std::numeric_limits<Integer>::min()) return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(whole);
}

} // namespace

// --- cells --------------------------------------------------------------------------------------

Integer TpmrTextReportCell::DoCompare(const TkvrCell* Cell) const {
    const Currency mine = AsCurrency();
    const Currency theirs = Cell->AsCurrency();
    // One nonzero amount is enough to compare as numbers, so 10 sorts after 9, where their texts
    // would sort the other way. Texts decide when both amounts are zero.
    if (mine != Currency() || theirs != Currency()) return CompareValues(mine.Raw(), theirs.Raw());
    return Sign(AsString().compare(Cell->AsString()));
}

// Reduces JSON to readable text before storing it. A field name in the design picks that one
// field; otherwise an object's pairs are joined, so {"a":1,"b":"x"} becomes "a: 1" and "b: x",
// parted by a carriage return or, with JsonSingleLine, by a comma. JsonValues drops the names.
// Text that does not parse is stored as it came, since stored starts out as a copy of it.
void TpmrJsonReportCell::SetAsString(const std::string& Value) {
    std::string stored = Value;
    try {
        const TpmrDesignCell* designCell = DesignOf(this);
        pmpClasses::JsonHandle(std::string_view(Value), [&](TJSONValue* Parsed) {
            if (designCell != nullptr && !designCell->Info().FieldName.empty()) {
                stored = TJSONValueHelper::GetAsString(Parsed, designCell->Info().FieldName);
                return;
            }
            if (const auto* object = dynamic_cast<const TJSONObject*>(Parsed)) {
                const bool single = designCell != nullptr && designCell->Info().JsonSingleLine;
                const bool values = designCell != nullptr && designCell->Info().JsonValues;
                std::string text;
                for (Int64 i = 0; i < object->Count(); ++i) {
                    const TDON_Pair* pair = object->Items(i);
                    if (!text.empty()) text += single ? ", " : "\r";
                    text +=
                        values ? ValueText(pair->Value()) : std::string(pair->Name()) + ": " + ValueText(pair->Value());
                }
                stored = text;
                return;
            }
            // JSON that is not an object, such as an array, just loses its quotes and braces:
            // ["a","b"] becomes [a,b].
            stored.clear();
            for (char c : Value)
                if (c != '"' && c != '{' && c != '}') stored += c;
        });
    } catch (const Exception&) {
        // The callback may have changed stored before it threw, so the original text is put back.
        stored = Value;
    }
    TkvrTextReportCell::SetAsString(stored);
}

Integer TpmrDataCell::DoCompare(const TkvrCell* Cell) const {
    // Equal texts are told apart by their data number, so two entries with the same name but
    // different numbers do not compare as equal.
    const Integer byText = Sign(AsString().compare(Cell->AsString()));
    return byText != 0 ? byText : CompareValues(AsData(), Cell->AsData());
}

// Splits the text at its first en dash: "12 – Cash" shows "12" for the code part and "Cash" for
// the name part, and any later dash stays in the name. With neither option set the name part is
// shown. Text without a dash counts as all name, so the code part alone is then empty.
std::string TpmrCodeNameCell::DoGetDisplayText() const {
    const std::string text = AsString();
    const TpmrDesignCell* designCell = DesignOf(this);
    const bool code = designCell != nullptr && designCell->Info().ShowCodePart;
    const bool name = designCell != nullptr && designCell->Info().ShowNamePart;
    const size_t dash = text.find(EnDash);
    if (code && name) return text;
    if (code) return dash == std::string::npos ? std::string() : rtl::Trim(std::string_view(text).substr(0, dash));
    if (dash == std::string::npos) return text;
    // The dash takes three bytes in UTF-8, so its whole size is skipped, not one character.
    return rtl::Trim(std::string_view(text).substr(dash + EnDash.size()));
}

Integer TpmrIntegerCell::DoCompare(const TkvrCell* Cell) const {
    return CompareValues(AsInteger(), Cell->AsInteger());
}

std::string TpmrIntegerCell::DoGetDisplayText() const {
    double value = AsInteger();
    // Zero shows as blank. The test comes before the percentage, so a nonzero number over a zero
    // total still shows as 0.
    if (value == 0) return {};
    const TpmrDesignCell* designCell = DesignOf(this);
    if (designCell != nullptr && designCell->Info().IsPercent) {
        const Currency total = ReferenceTotal(this);
        // A fraction of the total (0.25 for a quarter), not a percentage.
        value = total == Currency() ? 0 : value / total.ToDouble();
    }
    if (designCell != nullptr && designCell->Info().IsSize)
        return prmUtils::FormatFileSize(static_cast<Int64>(std::llround(value)));
    return rtl::CurrToStr(Currency(value));
}

Integer TpmrDateTimeCell::DoCompare(const TkvrCell* Cell) const {
    return Sign(AsDateTime().Value - Cell->AsDateTime().Value);
}

std::string TpmrDateTimeCell::DoGetDisplayText() const {
    // A stored zero means no date here and shows as blank.
    if (Own() == 0) return {};
    const TpmrDesignCell* designCell = DesignOf(this);
    // No second calendar is configured here: the alternative date is empty.
    if (designCell != nullptr && designCell->Info().AlterDate) return {};
    const std::string format = designCell != nullptr ? designCell->GetDateFormat() : std::string();
    return rtl::FormatDateTime(format.empty() ? "yyyy-mm-dd" : format, TDateTime(Own()));
}

// Zero is a valid time, midnight, so unlike a date it is shown. The format comes straight from
// DateFormat, not through GetDateFormat; in the default "hh:nn" the nn stands for minutes.
std::string TpmrTimeCell::DoGetDisplayText() const {
    const TpmrDesignCell* designCell = DesignOf(this);
    const std::string format = designCell != nullptr ? designCell->Info().DateFormat : std::string();
    return rtl::FormatDateTime(format.empty() ? "hh:nn" : format, TDateTime(Own()));
}

Integer TpmrBooleanCell::DoCompare(const TkvrCell* Cell) const {
    // False sorts before true.
    return (AsBoolean() ? 1 : 0) - (Cell->AsBoolean() ? 1 : 0);
}

std::string TpmrBooleanCell::DoGetDisplayText() const {
    const TpmrDesignCell* designCell = DesignOf(this);
    const bool value = AsBoolean();
    if (designCell != nullptr) {
        const std::string& text = value ? designCell->Info().TrueText : designCell->Info().FalseText;
        // An empty text in the design falls through to the library's own word for the value.
        if (!text.empty()) return text;
    }
    return rtl::BoolToStr(value, true);
}

Integer TpmrCurrencyReportCell::DoCompare(const TkvrCell* Cell) const {
    return CompareValues(AsCurrency().Raw(), Cell->AsCurrency().Raw());
}

std::string TpmrCurrencyReportCell::DoGetDisplayText() const {
    Currency amount = AsCurrency();
    const TpmrDesignCell* designCell = DesignOf(this);
    if (designCell != nullptr && designCell->Info().IsPercent) {
        const Currency total = ReferenceTotal(this);
        // Here a percentage is out of a hundred: 50 of a total of 200 shows 25, where the integer
        // cell would show 0.25. A zero total gives zero instead of a division by zero.
        amount = total == Currency() ? Currency() : Currency(amount.ToDouble() * 100 / total.ToDouble());
    }
    // The debit or credit word follows the sign of the amount shown, so under IsPercent it is the
    // percentage that decides.
    return BalanceWord(designCell, amount > Currency(), FormatAmount(this, amount));
}

// Blank unless the column keeps totals.
std::string TpmrCurrencyTotalCell::DoGetDisplayText() const {
    if (DesignCell() == nullptr || !DesignCell()->AppendTotals()) return {};
    return TpmrCurrencyReportCell::DoGetDisplayText();
}

Integer TpmrDoubleReportCell::DoCompare(const TkvrCell* Cell) const {
    return Sign(AsDouble() - Cell->AsDouble());
}

std::string TpmrDoubleReportCell::DoGetDisplayText() const {
    double value = AsDouble();
    const TpmrDesignCell* designCell = DesignOf(this);
    if (designCell != nullptr && designCell->Info().IsPercent) {
        const Currency total = ReferenceTotal(this);
        value = total == Currency() ? 0 : value * 100 / total.ToDouble();
    }
    // A value no amount holds (past some 922 trillion, or no number at all)
    // shows the number in the general float text.
    const std::string text =
        FitsAnAmount(value) ? FormatAmount(this, WholeNumberOf(AsDouble()), Currency(value)) : rtl::FloatToStr(value);
    return BalanceWord(designCell, value > 0, text);
}

// --- layouts ------------------------------------------------------------------------------------

std::unique_ptr<TkvrCell> TpmrTextLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrTextReportCell>();
}
void TpmrTextLayout::DoSetRequestData(TkvrCell* Cell, Integer Data) {
    // The exact type is compared, so these three cells drop the data number while a class derived
    // from one of them still goes to the inherited handling. A dynamic_cast would match the
    // derived ones too.
    const std::type_info& type = typeid(*Cell);
    if (type == typeid(TpmrTextReportCell) || type == typeid(TpmrColorTextCell) || type == typeid(TpmrJsonReportCell))
        return;
    TpmrLayout::DoSetRequestData(Cell, Data);
}
void TpmrTextLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsString(RefRequest()->GetAsString());
}

// Close to TpmrJsonReportCell::SetAsString but with other results: values without names are joined
// by a space, so {"a":1,"b":2} gives "1 2" and JsonSingleLine has no say; JSON that is not an
// object is kept whole; text that does not parse gives an empty string.
std::string TpmrJsonLayout::ProcessJsonString(const TpmrDesignCell* DesignCell, const std::string& Text) {
    std::string result;
    const bool parsed = pmpClasses::JsonHandle(std::string_view(Text), [&](TJSONValue* Value) {
        if (DesignCell != nullptr && !DesignCell->Info().FieldName.empty()) {
            result = TJSONValueHelper::GetAsString(Value, DesignCell->Info().FieldName);
            return;
        }
        const auto* object = dynamic_cast<const TJSONObject*>(Value);
        if (object == nullptr) {
            result = Text;
            return;
        }
        const bool values = DesignCell != nullptr && DesignCell->Info().JsonValues;
        const bool single = DesignCell != nullptr && DesignCell->Info().JsonSingleLine;
        for (Int64 i = 0; i < object->Count(); ++i) {
            const TDON_Pair* pair = object->Items(i);
            if (values) {
                if (!result.empty()) result += " ";
                result += ValueText(pair->Value());
            } else {
                if (!result.empty()) result += single ? ", " : "\r";
                result += std::string(pair->Name()) + ": " + ValueText(pair->Value());
            }
        }
    });
    return parsed ? result : std::string();
}

std::unique_ptr<TkvrCell> TpmrJsonLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrJsonReportCell>();
}

// The extracted text is stored through the cell's SetAsString, which for a TpmrJsonReportCell
// tries it as JSON once more and keeps it unchanged when it does not parse.
void TpmrJsonLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsString(
        ProcessJsonString(dynamic_cast<TpmrDesignCell*>(Cell->DesignCell()), RefRequest()->GetAsString()));
}

std::unique_ptr<TkvrCell> TpmrColorTextLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrColorTextCell>();
}

// "TpmrSysTextLayout" gives "SysTextLayout"; a class without that prefix loses its first letter
// alone. The length test keeps a name of just the prefix from becoming empty, and an empty name
// stays empty.
std::string TpmrSystemLayout::GetName() const {
    const std::string name = ClassName();
    if (name.size() > 4 && rtl::SameText(std::string_view(name).substr(0, 4), "Tpmr")) return name.substr(4);
    return name.substr(name.empty() ? 0 : 1);
}

void TpmrConditionLayout::DoRequest(TkvrCell* Cell) {
    Cell->SetAsString(FValue);
}

void TpmrSysTextLayout::DoRequest(TkvrCell* Cell) {
    // Without a design cell the cell is left untouched.
    if (const TpmrDesignCell* designCell = DesignOf(Cell)) Cell->SetAsString(designCell->Info().Text);
}

std::unique_ptr<TkvrCell> TpmrSysEmptyLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrCell>();
}

void TpmrSysTextFormulaLayout::DoRequest(TkvrCell* Cell) {
    auto* designCell = dynamic_cast<TpmrDesignCell*>(Cell->DesignCell());
    // An empty formula returns before CellTextFormula is asked for, and the cell keeps its text.
    if (designCell == nullptr || designCell->TextFormula().empty()) return;
    Cell->SetAsString(designCell->CellTextFormula()->Calc());
}

std::unique_ptr<TkvrCell> TpmrGraphicsLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrGraphicsCell>();
}

std::unique_ptr<TkvrCell> TpmrImageLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrImageCell>();
}

std::unique_ptr<TkvrCell> TpmrIntegerLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrIntegerCell>();
}
void TpmrIntegerLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsInteger(RefRequest()->GetAsInteger());
}

namespace {

// Currency(Value), made without the extended product for a whole number
// well inside the range (every count is one), which it is exactly.
Currency WholeOrScaled(double Value) {
    // The bound keeps the product inside 64 bits: 9.0e14 times 10000 is 9.0e18, below the limit of
    // about 9.22e18. A whole 3 becomes raw 30000. NaN fails the first test and goes to the
    // ordinary conversion.
    if (Value == std::trunc(Value) && std::fabs(Value) <= 9.0e14)
        return Currency::FromRaw(static_cast<Int64>(Value) * 10000);
    return Currency(Value);
}

} // namespace

// Counts a cell into the design cell's sums, or takes it out again with Descale. On the way in the
// cell itself is rewritten by the design's options; on the way out the stored result is just
// negated, so the options must not be applied twice. With IsAbsolute and IsInverse, -12 is stored
// and added as -12, and Descale adds 12. Money sums as Currency throughout, other numbers as
// double.
void TpmrIntegerLayout::ScaleCell(TkvrCell* Cell, bool Descale) {
    auto* designCell = kvrLists::NodeCast<TpmrDesignCell>(Cell->DesignCell());
    if (designCell == nullptr) return;
    const TpmrDesignCellInfo& info = designCell->Info();
    const bool money = SumsMoney();
    if (!Descale) {
        if (money) {
            Currency amount = Cell->AsCurrency();
            // The absolute value is taken before the inversion, so both options together give a
            // value that is not positive; the other order would undo the inversion. Rounding comes
            // last.
            if (info.IsAbsolute && amount < Currency()) amount = -amount;
            if (info.IsInverse) amount = -amount;
            if (!info.RoundText.empty()) amount = prmUtils::prmRoundTo(amount, info.RoundText);
            Cell->SetAsCurrency(amount);
        } else {
            double value = Cell->AsDouble();
            if (info.IsAbsolute && value < 0) value = -value;
            if (info.IsInverse) value = -value;
            if (!info.RoundText.empty()) value = prmUtils::prmRoundTo(Currency(value), info.RoundText).ToDouble();
            // The cell is written back only when an option could have changed its value.
            if (info.IsAbsolute || info.IsInverse || !info.RoundText.empty()) Cell->SetAsDouble(value);
        }
    }
    // The amount is read only where the layout sums money; a count's cell
    // would make it from its number through a double on every row.
    const Currency amount = !money ? Currency() : Descale ? -Cell->AsCurrency() : Cell->AsCurrency();
    const double value = Descale ? -Cell->AsDouble() : Cell->AsDouble();
    if (designCell->AppendTotals()) {
        if (money)
            designCell->AddToTotals(amount);
        else
            designCell->AddToTotals(value);
        if (!Descale) {
            // At a count of zero the value is taken whatever the stored extremes are, so their
            // starting values do not matter.
            if (designCell->Count() == 0 || designCell->MinValue() > value) designCell->SetMinValue(value);
            if (designCell->Count() == 0 || value > designCell->MaxValue()) designCell->SetMaxValue(value);
        }
    }
    // Added after the sign and rounding steps, so the reference total is the sum of the values as
    // stored in the cells, not as read from the request.
    if (TkvrReference* reference = designCell->Reference())
        reference->SetTotal(reference->Total() + (money ? amount : WholeOrScaled(value)));
    // Outside the totals test, so a column without totals keeps its extremes too. Descale does not
    // touch them: a row taken out leaves the minimum and maximum as they were, since the next
    // lower or higher value is not kept.
    if (!Descale) {
        if (value > designCell->MaxValue()) designCell->SetMaxValue(value);
        if (designCell->MinValue() > value) designCell->SetMinValue(value);
    }
}

std::unique_ptr<TkvrCell> TpmrCurrencyLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrCurrencyReportCell>();
}
void TpmrCurrencyLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsCurrency(RefRequest()->GetAsCurrency());
}

// The inherited set-up runs first, so the finance format and the totals set here have the last
// word.
void TpmrMoneyLayout::InitDesignCell(TkvrDesignCell* DesignCell) {
    TpmrCurrencyLayout::InitDesignCell(DesignCell);
    if (auto* cell = dynamic_cast<TpmrDesignCell*>(DesignCell)) cell->Info().CurrencyFormat = cfFinance;
    DesignCell->SetAppendTotals(true);
}

std::unique_ptr<TkvrCell> TpmrColorMoneyLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrColorCurrencyCell>();
}

std::unique_ptr<TkvrCell> TpmrDoubleLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrDoubleReportCell>();
}
void TpmrDoubleLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsDouble(RefRequest()->GetAsDouble());
}

void TpmrSysFormulaLayout::DoRequest(TkvrCell* Cell) {
    auto* designCell = dynamic_cast<TpmrDesignCell*>(Cell->DesignCell());
    if (designCell == nullptr) return;
    // Without a formula the cell keeps the value it had.
    if (TprmFormula* formula = designCell->CellFormula()) Cell->SetAsDouble(formula->AsDouble());
}

void TpmrSysDetailNumberLayout::DoRequest(TkvrCell* Cell) {
    // Row indexes start at 0 and the printed numbers at 1; a cell outside a row gets 1.
    Cell->SetAsInteger(Cell->Row() != nullptr ? Cell->Row()->RowIndex() + 1 : 1);
}

namespace {

// Does nothing unless both cells exist, so a number cannot be lost by copying it one way.
void SwapNumbers(TkvrCell* Cell1, TkvrCell* Cell2) {
    if (Cell1 == nullptr || Cell2 == nullptr) return;
    const Integer first = Cell1->AsInteger();
    Cell1->SetAsInteger(Cell2->AsInteger());
    Cell2->SetAsInteger(first);
}

} // namespace

// Swaps the numbers of two exchanged cells, so that the numbering keeps to the places in the list
// while the rows trade theirs: cells holding 3 and 7 end up with 7 and 3.
void TpmrSysDetailNumberLayout::DoCellsExchanged(TkvrCell* Cell1, TkvrCell* Cell2) {
    TpmrIntegerLayout::DoCellsExchanged(Cell1, Cell2);
    SwapNumbers(Cell1, Cell2);
}

void TpmrSysItemNumberLayout::DoRequest(TkvrCell* Cell) {
    TpmrCustomReport* report = Report();
    // The count is read at the time of the request, so the number depends on how many items the
    // report holds by then; without a report it is 0.
    Cell->SetAsInteger(report != nullptr ? report->Items()->Count() : 0);
}

void TpmrSysItemNumberLayout::DoCellsExchanged(TkvrCell* Cell1, TkvrCell* Cell2) {
    TpmrIntegerLayout::DoCellsExchanged(Cell1, Cell2);
    SwapNumbers(Cell1, Cell2);
}

std::unique_ptr<TkvrCell> TpmrDateTimeLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrDateTimeCell>();
}
void TpmrDateTimeLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsDateTime(RefRequest()->GetAsDateTime());
}

std::unique_ptr<TkvrCell> TpmrTimeLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrTimeCell>();
}

void TpmrSysCurrentDateLayout::DoRequest(TkvrCell* Cell) {
    // The clock is read for each cell, so cells filled at different moments of a long run can hold
    // different times.
    Cell->SetAsDateTime(rtl::Now());
}

std::unique_ptr<TkvrCell> TpmrDataLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrDataCell>();
}
void TpmrDataLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsString(RefRequest()->GetAsString());
}

std::unique_ptr<TkvrCell> TpmrCodeNameLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrCodeNameCell>();
}

std::unique_ptr<TkvrCell> TpmrBooleanLayout::CreateCell(TkvrRow*) {
    return rtl::New<TpmrBooleanCell>();
}
void TpmrBooleanLayout::DoReadRequest(TkvrCell* Cell) {
    Cell->SetAsBoolean(RefRequest()->GetAsBoolean());
}

namespace pmrNodes {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A new system layout has to be added here to be among those listed.
const std::vector<std::pair<std::string, TkvrLayoutClass>>& SystemNodes() {
    using kvrClasses::LayoutClassOf;
    static const std::vector<std::pair<std::string, TkvrLayoutClass>> nodes{
        {"TpmrSysCurrentDateLayout", LayoutClassOf<TpmrSysCurrentDateLayout>()},
        {"TpmrSysTextLayout", LayoutClassOf<TpmrSysTextLayout>()},
        {"TpmrSysDetailNumberLayout", LayoutClassOf<TpmrSysDetailNumberLayout>()},
        {"TpmrSysItemNumberLayout", LayoutClassOf<TpmrSysItemNumberLayout>()},
        {"TpmrSysEmptyLayout", LayoutClassOf<TpmrSysEmptyLayout>()},
        {"TpmrSysImageLayout", LayoutClassOf<TpmrSysImageLayout>()},
        {"TpmrSysFormulaLayout", LayoutClassOf<TpmrSysFormulaLayout>()},
        {"TpmrSysTextFormulaLayout", LayoutClassOf<TpmrSysTextFormulaLayout>()}};
    return nodes;
}

} // namespace pmrNodes
