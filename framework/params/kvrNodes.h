#pragma once

// The value types of report cells and the layouts that make them.
//
// A report declares each field with one of the layout classes here; when a
// row is filled the layout makes a cell of the matching type, the request
// handler stores the value through any typed setter, and engines, grids and
// exports read it through any typed getter or as display text. Every cell
// converts between its stored value and all sixteen value operations; texts of
// numbers, amounts and dates follow the process-wide format settings, with the
// fixed forms "yyyy-mm-dd hh:nn:ss" and "hh:nn:ss" for date-time and time
// cells and "-1"/"0" for Booleans.
//
// Number layouts (integer, currency, double) add their cells into their design
// cells' running totals; the currency layout adds exact amounts. The totals
// rows of the report use the currency cell and the three total cells, which
// read their design cell's totals whenever they are read.

#include "framework/params/kvrClasses.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// --- cells ----------------------------------------------------------------------------

// The text lies in a block the cell's leaf word points at: its size (and,
// for bytes of the cell's own, the room they may take in place) before its
// bytes. The block lies in the report's pool for a cell of a report's run
// filled there (kvrLists::PoolBytes; a short text once, size and all, for all
// the cells of its column that show it: kvrLists::PoolInternText), else on
// the heap, owned by the cell: the many text cells of a large report hold one
// pointer each, cost no heap call, and the classes below them keep their own
// values in the bytes a size and a room took.
class TkvrTextReportCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    ~TkvrTextReportCell() override;
    std::string ClassName() const override { return "TkvrTextReportCell"; }

    // The longest text a report's pool keeps once for many cells (with its size).
    static constexpr size_t LongestSharedText = kvrLists::LargestInterned - sizeof(uint32_t);

    bool GetAsBoolean() const override;
    Currency GetAsCurrency() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsDouble() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override { return std::string(Text()); }
    // The stored text, without a copy (what AsString answers here); valid
    // until the text is set again.
    std::string_view Text() const {
        const char* block = Block();
        if (block == nullptr) return {};
        const uint32_t head = HeadOf(block);
        return {block + ((head & Shared) != 0 ? SharedHead : OwnHead), head & SizeMask};
    }
    // Where the text lies (nullptr for none), for a walk that asks for its
    // memory ahead of reading it.
    const void* TextPlace() const { return Block(); }
    Variant GetAsVariant() const override { return Variant(std::string(Text())); }
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override;
    void SetAsString(const std::string& Value) override { SetText(Value); }
    void SetAsVariant(const Variant& Value) override;
    bool GetIsNull() const override { return Text().empty(); }

protected:
    void SetText(std::string_view Value);

private:
    // A block starts with a 32-bit word: the text's size, and Shared for a
    // block kept once for many cells (its bytes follow at once, and are never
    // written in place). A block of the cell's own has a second word, the
    // room its bytes may take, and OnHeap there when the heap holds it.
    static constexpr uint32_t Shared = uint32_t(1) << 30;
    static constexpr uint32_t OnHeap = uint32_t(1) << 31;
    static constexpr uint32_t SizeMask = Shared - 1;
    static constexpr size_t SharedHead = sizeof(uint32_t);
    static constexpr size_t OwnHead = 2 * sizeof(uint32_t);
    static uint32_t HeadOf(const char* Block) {
        uint32_t head;
        std::memcpy(&head, Block, sizeof head);
        return head;
    }
    // The block is the leaf's word (see TkvrNode::TLeaf); nullptr: no text.
    char* Block() const { return LeafWord<char*>(); }
    // The room of the cell's own block, and whether the heap holds it; 0 and
    // false for a shared block or none.
    uint32_t OwnRoom() const;
    // The block given replaces the cell's; the old one freed when the cell owned it.
    void SetBlock(char* ABlock);
};

// A text with an integer data value beside it, kept apart from the cell
// (see TkvrCell::KeptData).
class TkvrDataReportCell : public TkvrTextReportCell {
public:
    using TkvrTextReportCell::TkvrTextReportCell;
    std::string ClassName() const override { return "TkvrDataReportCell"; }

    Integer GetAsData() const override { return KeptData(); }
    void SetAsData(Integer Value) override { SetKeptData(Value); }

protected:
    void DoSetDataID(Int64 Value) override { SetDataIDKeepingData(Value); }
};

class TkvrIntegerReportCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    std::string ClassName() const override { return "TkvrIntegerReportCell"; }

    bool GetAsBoolean() const override { return FValue != 0; }
    Currency GetAsCurrency() const override { return Currency(FValue); }
    TDateTime GetAsDateTime() const override { return TDateTime(FValue); }
    double GetAsDouble() const override { return FValue; }
    Integer GetAsInteger() const override { return FValue; }
    std::string GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(FValue); }
    // Amounts and fractions are cut towards zero; a value beyond the Integer
    // range raises ERangeError.
    void SetAsBoolean(bool Value) override { FValue = Value ? 1 : 0; }
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override { FValue = Value; }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override { FValue = Value.AsInteger(); }
    bool GetIsNull() const override { return false; }

protected:
    // Empty for 0.
    std::string DoGetDisplayText() const override;
    void DoSumCell(const TkvrCell* Cell) override;

private:
    Integer FValue = 0;
};

class TkvrDateTimeReportCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    std::string ClassName() const override { return "TkvrDateTimeReportCell"; }

    bool GetAsBoolean() const override { return Own() != 0; }
    Currency GetAsCurrency() const override { return Currency(Own()); }
    TDateTime GetAsDateTime() const override { return TDateTime(Own()); }
    double GetAsDouble() const override { return Own(); }
    Integer GetAsInteger() const override;
    // "yyyy-mm-dd hh:nn:ss".
    std::string GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(TDateTime(Own())); }
    void SetAsBoolean(bool Value) override { SetOwn(Value ? 1.0 : 0.0); }
    void SetAsCurrency(Currency Value) override { SetOwn(Value.ToDouble()); }
    void SetAsDateTime(TDateTime Value) override { SetOwn(Value.Value); }
    void SetAsDouble(double Value) override { SetOwn(Value); }
    void SetAsInteger(Integer Value) override { SetOwn(Value); }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override { SetOwn(Value.AsDouble()); }
    // The value 0 is no date.
    bool GetIsNull() const override { return Own() == 0; }

protected:
    // Empty for 0.
    std::string DoGetDisplayText() const override;

    // The value is the leaf's word (see TkvrNode::TLeaf).
    double Own() const { return LeafWord<double>(); }
    void SetOwn(double Value) { SetLeafWord(Value); }
};

// A date-time cell shown as a time of day.
class TkvrTimeReportCell : public TkvrDateTimeReportCell {
public:
    using TkvrDateTimeReportCell::TkvrDateTimeReportCell;
    std::string ClassName() const override { return "TkvrTimeReportCell"; }

    // "hh:nn:ss".
    std::string GetAsString() const override;
};

// The money family: every value goes through AsCurrency / SetAsCurrency. This
// base holds only an integer data value and reads 0.
class TkvrBaseCurrencyReportCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    std::string ClassName() const override { return "TkvrBaseCurrencyReportCell"; }

    bool GetAsBoolean() const override { return AsCurrency() != Currency(); }
    Currency GetAsCurrency() const override { return Currency(); }
    TDateTime GetAsDateTime() const override { return TDateTime(AsCurrency().ToDouble()); }
    double GetAsDouble() const override { return AsCurrency().ToDouble(); }
    Integer GetAsInteger() const override;
    std::string GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(AsCurrency()); }
    // The data value is kept apart from the cell (see TkvrCell::KeptData).
    Integer GetAsData() const override { return KeptData(); }
    void SetAsBoolean(bool Value) override { SetAsCurrency(Currency(Value ? 1 : 0)); }
    void SetAsCurrency(Currency) override {}
    // To the nearest ten-thousandth.
    void SetAsDateTime(TDateTime Value) override { SetAsCurrency(Currency(Value.Value)); }
    void SetAsDouble(double Value) override { SetAsCurrency(Currency(Value)); }
    void SetAsInteger(Integer Value) override { SetAsCurrency(Currency(Value)); }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override { SetAsCurrency(Value.AsCurrency()); }
    void SetAsData(Integer Value) override { SetKeptData(Value); }
    bool GetIsNull() const override { return false; }

protected:
    void DoSumCell(const TkvrCell* Cell) override;
    void DoSetDataID(Int64 Value) override { SetDataIDKeepingData(Value); }
};

class TkvrCurrencyReportCell : public TkvrBaseCurrencyReportCell {
public:
    using TkvrBaseCurrencyReportCell::TkvrBaseCurrencyReportCell;
    std::string ClassName() const override { return "TkvrCurrencyReportCell"; }

    Currency GetAsCurrency() const override { return Own(); }
    void SetAsCurrency(Currency Value) override { SetOwn(Value); }

private:
    // The value is the leaf's word (see TkvrNode::TLeaf).
    Currency Own() const { return LeafWord<Currency>(); }
    void SetOwn(Currency Value) { SetLeafWord(Value); }
};

// Total cells keep no value: they read their design cell's total (as Currency,
// exact for money columns) at every call and ignore every setter.
class TkvrReportTotalCell : public TkvrBaseCurrencyReportCell {
public:
    using TkvrBaseCurrencyReportCell::TkvrBaseCurrencyReportCell;
    std::string ClassName() const override { return "TkvrReportTotalCell"; }
    Currency GetAsCurrency() const override;
};

class TkvrPageTotalCell : public TkvrBaseCurrencyReportCell {
public:
    using TkvrBaseCurrencyReportCell::TkvrBaseCurrencyReportCell;
    std::string ClassName() const override { return "TkvrPageTotalCell"; }
    Currency GetAsCurrency() const override;
};

class TkvrToPageTotalCell : public TkvrBaseCurrencyReportCell {
public:
    using TkvrBaseCurrencyReportCell::TkvrBaseCurrencyReportCell;
    std::string ClassName() const override { return "TkvrToPageTotalCell"; }
    Currency GetAsCurrency() const override;
};

class TkvrDoubleReportCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    std::string ClassName() const override { return "TkvrDoubleReportCell"; }

    bool GetAsBoolean() const override { return Own() != 0; }
    // To the nearest ten-thousandth.
    Currency GetAsCurrency() const override { return Currency(Own()); }
    TDateTime GetAsDateTime() const override { return TDateTime(Own()); }
    double GetAsDouble() const override { return Own(); }
    Integer GetAsInteger() const override;
    std::string GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(Own()); }
    void SetAsBoolean(bool Value) override { SetOwn(Value ? 1.0 : 0.0); }
    void SetAsCurrency(Currency Value) override { SetOwn(Value.ToDouble()); }
    void SetAsDateTime(TDateTime Value) override { SetOwn(Value.Value); }
    void SetAsDouble(double Value) override { SetOwn(Value); }
    void SetAsInteger(Integer Value) override { SetOwn(Value); }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override { SetOwn(Value.AsDouble()); }
    bool GetIsNull() const override { return false; }

protected:
    void DoSumCell(const TkvrCell* Cell) override;

private:
    // The value is the leaf's word (see TkvrNode::TLeaf).
    double Own() const { return LeafWord<double>(); }
    void SetOwn(double Value) { SetLeafWord(Value); }
};

class TkvrBooleanReportCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    std::string ClassName() const override { return "TkvrBooleanReportCell"; }

    bool GetAsBoolean() const override { return FValue; }
    Currency GetAsCurrency() const override { return Currency(FValue ? 1 : 0); }
    // Always 0.
    TDateTime GetAsDateTime() const override { return TDateTime(0.0); }
    double GetAsDouble() const override { return FValue ? 1 : 0; }
    Integer GetAsInteger() const override { return FValue ? 1 : 0; }
    // "-1" for true, "0" for false.
    std::string GetAsString() const override { return FValue ? "-1" : "0"; }
    Variant GetAsVariant() const override { return Variant(FValue); }
    void SetAsBoolean(bool Value) override { FValue = Value; }
    void SetAsCurrency(Currency Value) override { FValue = Value != Currency(); }
    void SetAsDateTime(TDateTime Value) override { FValue = Value.Value != 0; }
    void SetAsDouble(double Value) override { FValue = Value != 0; }
    void SetAsInteger(Integer Value) override { FValue = Value != 0; }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override { FValue = Value.AsBoolean(); }
    bool GetIsNull() const override { return false; }

protected:
    // Booleans do not add up.
    void DoSumCell(const TkvrCell*) override {}

private:
    bool FValue = false;
};

// --- layouts --------------------------------------------------------------------------

class TkvrTextLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;
    std::string ClassName() const override { return "TkvrTextLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TkvrDataLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;
    std::string ClassName() const override { return "TkvrDataLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

// Adds its cells into the design cell's running totals: with v the cell's
// value (negated when taken out), the totals grow by v when the column sums,
// and MinValue / MaxValue follow v.
class TkvrIntegerLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;
    std::string ClassName() const override { return "TkvrIntegerLayout"; }

    void ScaleCell(TkvrCell* Cell, bool Reverse) override;

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    // Whether the column's totals are money, summed exactly as Currency.
    virtual bool SumsMoney() const { return false; }
};

class TkvrCurrencyLayout : public TkvrIntegerLayout {
public:
    using TkvrIntegerLayout::TkvrIntegerLayout;
    std::string ClassName() const override { return "TkvrCurrencyLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    bool SumsMoney() const override { return true; }
};

class TkvrDoubleLayout : public TkvrIntegerLayout {
public:
    using TkvrIntegerLayout::TkvrIntegerLayout;
    std::string ClassName() const override { return "TkvrDoubleLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TkvrDateTimeLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;
    std::string ClassName() const override { return "TkvrDateTimeLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TkvrTimeLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;
    std::string ClassName() const override { return "TkvrTimeLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TkvrBooleanLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;
    std::string ClassName() const override { return "TkvrBooleanLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};
