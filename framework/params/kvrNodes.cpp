/*
 * Holds the typed values of report cells and converts each one to and from text, numbers, money,
 * dates and Booleans. Text that does not parse reads as zero or False, while a number too large
 * for an Integer raises. A text cell keeps its characters in a block reached through one word:
 * either a shared block interned in the pool, or a block of its own from the pool or the heap.
 * Layouts create the cells and feed their values into the totals, minimum and maximum of a design
 * cell, from which the total cells read.
 */
#include "framework/params/kvrNodes.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <limits>

namespace {

// The whole part of a value as an Integer; beyond the Integer range raises
// rather than wrapping.
Integer WholeInteger(double Value) {
    // The fraction goes before the range test, towards zero: 2.9 gives 2 and -2.9 gives -2, and a
    // value less than one above the maximum still fits.
    const double whole = std::trunc(Value);
    // Written as a negated "in range" test so that NaN, for which both comparisons are false,
    // raises too instead of reaching the cast.
    if (!(whole >= std::numeric_limits<Integer>::min() && whole <= std::numeric_limits<Integer>::max()))
        throw ERangeError("Range check error");
    return static_cast<Integer>(whole);
}

Integer WholeInteger(Int64 Value) {
    if (Value < std::numeric_limits<Integer>::min() || Value > std::numeric_limits<Integer>::max())
        throw ERangeError("Range check error");
    return static_cast<Integer>(Value);
}

// Text read as a value of a kind; 0 (False) when it is not one.
Integer TextAsInteger(std::string_view Text) {
    Integer value = 0;
    // The failure branch gives its own 0, so the result does not depend on what a failed parse
    // left in value. A caller cannot tell unreadable text from a real "0".
    return rtl::TryStrToInt(Text, value) ? value : 0;
}

double TextAsDouble(std::string_view Text) {
    double value = 0;
    return rtl::TryStrToFloat(Text, value, rtl::FormatSettings()) ? value : 0;
}

Currency TextAsCurrency(std::string_view Text) {
    Currency value;
    return rtl::TryStrToCurr(Text, value, rtl::FormatSettings()) ? value : Currency();
}

TDateTime TextAsDateTime(std::string_view Text) {
    TDateTime value;
    return rtl::TryStrToDateTime(Text, value, rtl::FormatSettings()) ? value : TDateTime(0.0);
}

bool TextAsBoolean(std::string_view Text) {
    bool value = false;
    return rtl::TryStrToBool(Text, value) && value;
}

// Fixed forms: the invariant settings keep ":" whatever the process uses.
std::string FixedDateTimeText(std::string_view Format, double Value) {
    return rtl::FormatDateTime(Format, TDateTime(Value), rtl::InvariantFormatSettings());
}

} // namespace

// --- text ------------------------------------------------------------------------------

TkvrTextReportCell::~TkvrTextReportCell() {
    // Only a heap block is freed here; pool and shared blocks belong to the pool.
    if ((OwnRoom() & OnHeap) != 0) std::free(Block());
}

// Returns the room word as stored, OnHeap flag included, so callers mask the flag off for a size
// or test it for ownership. A shared block has no such word: its text starts right after the head,
// and reading it as a room could show a false OnHeap flag.
uint32_t TkvrTextReportCell::OwnRoom() const {
    const char* block = Block();
    if (block == nullptr || (HeadOf(block) & Shared) != 0) return 0;
    uint32_t room;
    std::memcpy(&room, block + SharedHead, sizeof room);
    return room;
}

void TkvrTextReportCell::SetText(std::string_view Value) {
    const size_t size = Value.size();
    const uint32_t room = OwnRoom() & ~OnHeap;
    // The first two tests matter for an empty text: with no block or a shared one the room is 0,
    // so size <= room would hold and the head would be written through null or into bytes other
    // cells show.
    if (Block() != nullptr && (HeadOf(Block()) & Shared) == 0 && size <= room) {
        // The text's own bytes, or a part of them, may be given: moved, not copied.
        if (size > 0) std::memmove(Block() + OwnHead, Value.data(), size);
        // Only the size changes and the room word stays, so a block with room for 80 bytes takes
        // texts of 50, 10 and then 70 bytes in place.
        const auto head = static_cast<uint32_t>(size);
        std::memcpy(Block(), &head, sizeof head);
        return;
    }
    // An empty text gets here only when the cell has no block of its own; one that has keeps it,
    // with size 0, for later use.
    if (size == 0) {
        SetBlock(nullptr);
        return;
    }
    if (size > SizeMask) throw ERangeError("A report text cannot hold " + std::to_string(size) + " bytes");
    // A short text is kept once in the pool, with its size, for the many
    // cells of its column that show it.
    if (size <= LongestSharedText) {
        // The blob is laid out exactly as a shared block, head first and then the text, so the
        // interned bytes can serve as the cell's block unchanged.
        char blob[kvrLists::LargestInterned];
        const uint32_t head = static_cast<uint32_t>(size) | Shared;
        std::memcpy(blob, &head, sizeof head);
        std::memcpy(blob + SharedHead, Value.data(), size);
        const std::string_view kept(blob, size + SharedHead);
        if (const char* shared = kvrLists::PoolInternText(this, kept, DesignCell())) {
            // The const is cast away only to fit the leaf word. The Shared flag in the head keeps
            // SetText from writing to these bytes and SetBlock from freeing them.
            SetBlock(const_cast<char*>(shared));
            return;
        }
    }
    // A text that grows gets twice the room it had, so that a cell summed
    // up again and again leaves few bytes behind.
    const size_t wanted = std::min<size_t>(std::max<size_t>(size, size_t(room) * 2), SizeMask);
    // With a room of 40, a text of 50 bytes gets 80; a cell without its own block has room 0 and
    // gets just the size. When the pool gives no bytes, the heap does, and the OnHeap flag records
    // that the cell must free them.
    char* block = static_cast<char*>(kvrLists::PoolBytes(this, wanted + OwnHead, alignof(uint32_t)));
    bool onHeap = false;
    if (block == nullptr) {
        block = static_cast<char*>(std::malloc(wanted + OwnHead));
        // Thrown before SetBlock, so the cell still holds its old text.
        if (block == nullptr) throw std::bad_alloc();
        onHeap = true;
    }
    const auto head = static_cast<uint32_t>(size);
    const uint32_t ownRoom = static_cast<uint32_t>(wanted) | (onHeap ? OnHeap : 0);
    std::memcpy(block, &head, sizeof head);
    std::memcpy(block + SharedHead, &ownRoom, sizeof ownRoom);
    std::memcpy(block + OwnHead, Value.data(), size);
    SetBlock(block);
}

// Value's bytes may lie in the old block: it is freed once the new one holds the text.
void TkvrTextReportCell::SetBlock(char* ABlock) {
    // Must come before SetLeafWord, since both OwnRoom and Block read the word about to be
    // replaced.
    if ((OwnRoom() & OnHeap) != 0) std::free(Block());
    SetLeafWord(ABlock);
}

bool TkvrTextReportCell::GetAsBoolean() const {
    return TextAsBoolean(Text());
}
Currency TkvrTextReportCell::GetAsCurrency() const {
    return TextAsCurrency(Text());
}
TDateTime TkvrTextReportCell::GetAsDateTime() const {
    return TextAsDateTime(Text());
}
double TkvrTextReportCell::GetAsDouble() const {
    return TextAsDouble(Text());
}
Integer TkvrTextReportCell::GetAsInteger() const {
    return TextAsInteger(Text());
}
void TkvrTextReportCell::SetAsBoolean(bool Value) {
    SetText(Value ? "-1" : "0");
}
void TkvrTextReportCell::SetAsCurrency(Currency Value) {
    SetText(rtl::CurrToStr(Value, rtl::FormatSettings()));
}
void TkvrTextReportCell::SetAsDateTime(TDateTime Value) {
    SetText(rtl::DateTimeToStr(Value, rtl::FormatSettings()));
}
void TkvrTextReportCell::SetAsDouble(double Value) {
    SetText(rtl::FloatToStr(Value, rtl::FormatSettings()));
}
void TkvrTextReportCell::SetAsInteger(Integer Value) {
    SetText(rtl::IntToStr(Value));
}
void TkvrTextReportCell::SetAsVariant(const Variant& Value) {
    SetText(rtl::VarToStr(Value));
}

// --- integer ---------------------------------------------------------------------------

std::string TkvrIntegerReportCell::GetAsString() const {
    return rtl::IntToStr(FValue);
}
void TkvrIntegerReportCell::SetAsCurrency(Currency Value) {
    FValue = WholeInteger(Value.Trunc());
}
void TkvrIntegerReportCell::SetAsDateTime(TDateTime Value) {
    // The whole part of a date value is its day number; the time of day is dropped.
    FValue = WholeInteger(Value.Value);
}
void TkvrIntegerReportCell::SetAsDouble(double Value) {
    FValue = WholeInteger(Value);
}
void TkvrIntegerReportCell::SetAsString(const std::string& Value) {
    FValue = TextAsInteger(Value);
}
std::string TkvrIntegerReportCell::DoGetDisplayText() const {
    // Zero displays as blank, though AsString still gives "0".
    return FValue == 0 ? std::string() : AsString();
}
void TkvrIntegerReportCell::DoSumCell(const TkvrCell* Cell) {
    // Added as Int64 so that the sum itself cannot wrap. A total outside the Integer range raises
    // before SetAsInteger, leaving the cell at its previous value.
    SetAsInteger(WholeInteger(Int64{AsInteger()} + Cell->AsInteger()));
}

// --- date and time ---------------------------------------------------------------------

Integer TkvrDateTimeReportCell::GetAsInteger() const {
    return WholeInteger(Own());
}
std::string TkvrDateTimeReportCell::GetAsString() const {
    return FixedDateTimeText("yyyy-mm-dd hh:nn:ss", Own());
}
void TkvrDateTimeReportCell::SetAsString(const std::string& Value) {
    SetOwn(TextAsDateTime(Value).Value);
}
std::string TkvrDateTimeReportCell::DoGetDisplayText() const {
    return Own() == 0 ? std::string() : AsString();
}

std::string TkvrTimeReportCell::GetAsString() const {
    return FixedDateTimeText("hh:nn:ss", Own());
}

// --- money -----------------------------------------------------------------------------

Integer TkvrBaseCurrencyReportCell::GetAsInteger() const {
    return WholeInteger(AsCurrency().Trunc());
}
std::string TkvrBaseCurrencyReportCell::GetAsString() const {
    return rtl::CurrToStr(AsCurrency(), rtl::FormatSettings());
}
void TkvrBaseCurrencyReportCell::SetAsString(const std::string& Value) {
    SetAsCurrency(TextAsCurrency(Value));
}
void TkvrBaseCurrencyReportCell::DoSumCell(const TkvrCell* Cell) {
    SetAsCurrency(AsCurrency() + Cell->AsCurrency());
}

Currency TkvrReportTotalCell::GetAsCurrency() const {
    // Nothing is stored in the cell: the total is fetched at each read, so the answer follows the
    // design cell's running total at that moment. Without a design cell it is zero.
    return DesignCell() != nullptr ? DesignCell()->TotalCurrency() : Currency();
}
Currency TkvrPageTotalCell::GetAsCurrency() const {
    return DesignCell() != nullptr ? DesignCell()->PageTotalCurrency() : Currency();
}
Currency TkvrToPageTotalCell::GetAsCurrency() const {
    return DesignCell() != nullptr ? DesignCell()->ToPageTotalCurrency() : Currency();
}

// --- double and Boolean ----------------------------------------------------------------

Integer TkvrDoubleReportCell::GetAsInteger() const {
    return WholeInteger(Own());
}
std::string TkvrDoubleReportCell::GetAsString() const {
    return rtl::FloatToStr(Own(), rtl::FormatSettings());
}
void TkvrDoubleReportCell::SetAsString(const std::string& Value) {
    SetOwn(TextAsDouble(Value));
}
void TkvrDoubleReportCell::DoSumCell(const TkvrCell* Cell) {
    SetAsDouble(AsDouble() + Cell->AsDouble());
}

void TkvrBooleanReportCell::SetAsString(const std::string& Value) {
    FValue = TextAsBoolean(Value);
}

// --- layouts ---------------------------------------------------------------------------

std::unique_ptr<TkvrCell> TkvrTextLayout::CreateCell(TkvrRow*) {
    // The row is not used. The new cell passes to the caller, who owns it until it is placed.
    return rtl::New<TkvrTextReportCell>();
}
std::unique_ptr<TkvrCell> TkvrDataLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrDataReportCell>();
}
std::unique_ptr<TkvrCell> TkvrIntegerLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrIntegerReportCell>();
}
std::unique_ptr<TkvrCell> TkvrCurrencyLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrCurrencyReportCell>();
}
std::unique_ptr<TkvrCell> TkvrDoubleLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrDoubleReportCell>();
}
std::unique_ptr<TkvrCell> TkvrDateTimeLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrDateTimeReportCell>();
}
std::unique_ptr<TkvrCell> TkvrTimeLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrTimeReportCell>();
}
std::unique_ptr<TkvrCell> TkvrBooleanLayout::CreateCell(TkvrRow*) {
    return rtl::New<TkvrBooleanReportCell>();
}

void TkvrIntegerLayout::ScaleCell(TkvrCell* Cell, bool Reverse) {
    TkvrDesignCell* designCell = Cell->DesignCell();
    if (designCell == nullptr) return;
    double value = Cell->AsDouble();
    if (designCell->AppendTotals()) {
        if (Reverse) value = -value;
        if (SumsMoney()) {
            // Money is added as Currency rather than through the double, which cannot hold most
            // decimal fractions exactly.
            const Currency amount = Cell->AsCurrency();
            designCell->AddToTotals(Reverse ? -amount : amount);
        } else {
            designCell->AddToTotals(value);
        }
    }
    // Count is the number of cells before this one.
    if (designCell->Count() == 0 || designCell->MinValue() > value) designCell->SetMinValue(value);
    // The first cell sets both bounds, whatever they held before. For 5 and then 3, both start at
    // 5, then the minimum becomes 3 and the maximum stays. Count is not raised here, so the caller
    // must do that after this call.
    if (designCell->Count() == 0 || value > designCell->MaxValue()) designCell->SetMaxValue(value);
}

namespace {

// The text cell is the cell of a row's Add, once this unit is loaded.
struct TDefaultCellClassRegistrar {
    TDefaultCellClassRegistrar() { kvrClasses::DefaultCellClass() = kvrClasses::CellClassOf<TkvrTextReportCell>(); }
    // Cleared on unload so that no reference to a class of this unit stays behind.
    ~TDefaultCellClassRegistrar() { kvrClasses::DefaultCellClass() = nullptr; }
};
const TDefaultCellClassRegistrar DefaultCellClassRegistrar;

} // namespace
