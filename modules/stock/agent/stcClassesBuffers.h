#pragma once

// The side rows of bill lines (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h").
//
// Besides its "BilItems" row a bill line may own descriptor values
// ("DscData" of 'BilItems'), serials ("BtmSerials"), taxes ("BtmTaxes") and
// automatic-production items ("BtmAutoProd"). While a bill is put together
// they are collected here keyed by the line's Number, and once the bill's id
// is known each buffer writes all its rows in one statement.
//
// TprmSQLBufferList<T> is that statement: DoInitBuffer names the table and
// its columns, DoWriteItem adds one item's values, and the statement inserts
// them all from one bound array per column through unnest; no value is ever
// pasted into the SQL text, so serials, barcodes and descriptor texts reach
// the table exactly as given, whatever they hold, and a bill of any size is
// one round trip. WriteData refuses a statement that stored fewer rows than
// it sent. A buffer is not emptied by WriteData: a writer writes each once.
//
// A bound column's array text is a TprmDBArrayText; numbers that are not
// finite are refused and a negative zero is written as 0 (adFinite).
//
// Main thread only; a buffer belongs to the one writer that made it.

#include "framework/database/prmDBArrayText.h"
#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TkvcSQLCommand;
class TkvcSQLTransaction;
struct TBtmBand;

// A statement that inserts rows from bound column arrays: its text with one
// parameter per column, and the arrays.
class TStcBoundRows {
public:
    // vParams: the array parameters' names, in the order DoWriteItem fills them.
    TStcBoundRows(std::string vSQL, std::vector<std::string> vParams);

    const std::string& SQL() const { return FSQL; }
    TprmDBArrayText& Column(size_t vIndex) { return FColumns.at(vIndex).second; }
    // Items added (NextRow once per item).
    Int64 RowCount() const { return FRows; }
    void NextRow() { ++FRows; }
    // A parameter of one value for every row, bound as text.
    void SetScalar(std::string vName, std::string vValue);
    // Binds every array and scalar.
    void Bind(TkvcSQLCommand& vCommand) const;
    // Runs the statement on vTR with vMaster bound as ?Master; raises unless
    // it stored RowCount rows. A failing statement is logged with its
    // parameters first.
    void Execute(TkvcSQLTransaction& vTR, Int64 vMaster, const char* vWhat) const;
    // Raises unless vStored, the rows a statement says it stored of vWhat,
    // is RowCount.
    void CheckStored(Int64 vStored, const char* vWhat) const;
    // The statement's insert alone (of a statement made by
    // stcClasses::BoundRowsSQL), its master the expression vMaster over the
    // relation vFrom: a part of one statement that writes a bill's header
    // and its rows together.
    std::string InsertSQL(std::string_view vMaster, std::string_view vFrom) const;

private:
    std::string FSQL;
    std::vector<std::pair<std::string, TprmDBArrayText>> FColumns;
    std::vector<std::pair<std::string, std::string>> FScalars;
    Int64 FRows = 0;
};

namespace stcClasses {
// One column of a bound insert: its name and its type (for an array column)
// or its value expression (for a leading column).
using TStcColumns = std::vector<std::pair<std::string, std::string>>;
// The text of "insert into vTable(<leading>, <arrays>) select <leading
// expressions>, r.<arrays> from unnest(cast(?<column> as <type>[]), ...)"
// answering how many rows it stored; each array's parameter is named after
// its column.
std::string BoundRowsSQL(std::string_view vTable, const TStcColumns& vLeading, const TStcColumns& vArrays);
// The same with one leading column, the master taking ?Master.
std::string BoundRowsSQL(std::string_view vTable, std::string_view vMasterColumn, const TStcColumns& vArrays);
// The columns' names: the array parameters of a TStcBoundRows, in order.
std::vector<std::string> ColumnNames(const TStcColumns& vColumns);

// The run of columns a stock bill line and an order line both store, from
// the base quantities to the list's factor, named with the table's prefix
// ("Btm", "Otm"): <prefix>Debit, Credit, Barcode, Element, Unity, Category,
// Variety, Qnt, UntSize, Price, TaxRate, Tax, DiscountRate, Discount,
// IncrementRate, Increment, Factor, SumFactor, with their array types.
TStcColumns BandAmountColumns(std::string_view vPrefix);
// Line vBand's values of those columns into vRows from column vFirst, the
// sum factor vSumFactor; the index of the column after them.
size_t BindBandAmounts(TStcBoundRows& vRows, size_t vFirst, const TBtmBand& vBand, Currency vSumFactor);
} // namespace stcClasses

// An owning list of buffered rows that writes itself as one statement.
template <typename T> class TprmSQLBufferList : public TprmObjectList<T> {
public:
    std::string ClassName() const override { return "TprmSQLBufferList"; }

    // The statement with every item's values for bill vBill; nullptr for an
    // empty list.
    std::unique_ptr<TStcBoundRows> CreateSQLScriptBuffer(Int64 vBill) const {
        if (this->Count() == 0) return nullptr;
        std::unique_ptr<TStcBoundRows> rows = DoInitBuffer();
        for (Int64 i = 0; i < this->Count(); ++i) {
            DoWriteItem(*rows, vBill, *this->Items(i));
            rows->NextRow();
        }
        return rows;
    }
    // The statement's text; empty for an empty list or bill 0.
    std::string GetAsSQL(Int64 vBill) const {
        if (vBill == 0 || this->Count() == 0) return {};
        return DoInitBuffer()->SQL();
    }
    // Adds every item's values to vRows, a statement of this buffer's
    // columns and one more, vBillColumn, which each row gets vBill in: the
    // rows of many bills in one statement.
    void AppendRows(TStcBoundRows& vRows, size_t vBillColumn, Int64 vBill) const {
        for (Int64 i = 0; i < this->Count(); ++i) {
            DoWriteItem(vRows, vBill, *this->Items(i));
            vRows.Column(vBillColumn).Int(vBill);
            vRows.NextRow();
        }
    }
    // Runs the statement for bill vBill on vTR; nothing for an empty list or
    // bill 0. Database errors propagate, the statement logged first.
    void WriteData(TkvcSQLTransaction& vTR, Int64 vBill) const {
        if (vBill == 0 || this->Count() == 0) return;
        CreateSQLScriptBuffer(vBill)->Execute(vTR, vBill, DoGetTableName());
    }

protected:
    // The statement with empty arrays.
    virtual std::unique_ptr<TStcBoundRows> DoInitBuffer() const = 0;
    // Adds the values of one item to the arrays.
    virtual void DoWriteItem(TStcBoundRows& vRows, Int64 vBill, const T& vItem) const = 0;
    // The table written, for messages.
    virtual const char* DoGetTableName() const = 0;
};

// ---- the items --------------------------------------------------------------------------------

struct TDscBufferItem : TObject {
    Integer FNumber = 0; // the line's Number
    Integer FDsc = 0;    // the descriptor
    std::string FValue;  // the value as text
};

struct TTaxBufferItem : TObject {
    Integer FNumber = 0;
    Integer FTax = 0;
    Currency FValue; // the tax amount
    Currency FRate;  // in percent
};

struct TSerBufferItem : TObject {
    Integer FNumber = 0;
    std::string FSerial;
    Int64 FSerNumber = 0; // the serial record's id, 0 for none
    Integer FIndex = 0;   // the serial's position in its line, from 0

    // FSerNumber in decimal, "null" for 0.
    std::string SerNumberStr() const;
};

struct TAutoProdBufferItem : TObject {
    Integer FNumber = 0;
    Integer FIndex = 0;
    TDateTime FDate = 0;
    Currency FTaxRate;
    Currency FIncrement;
    Currency FPrice;
    Currency FDiscount;
    Currency FIncrementRate;
    Integer FUnity = 0;
    Integer FWarehouse = 0;
    Integer FToWarehouse = 0;
    Integer FElement = 0;
    Integer FCategory = 0;
    Currency FSize;
    Currency FTax;
    Currency FQnt;
    Integer FVariety = 0;
    Currency FDiscountRate;
};

// ---- the buffers ------------------------------------------------------------------------------

// Descriptor values of lines, rows of "DscData" of the class DoGetDscdGuid.
class TDescriptorsBuffer : public TprmSQLBufferList<TDscBufferItem> {
public:
    std::string ClassName() const override { return "TDescriptorsBuffer"; }
    // Nothing for a value that is its type's default (0, 0.0, false, empty
    // text, nothing); else an item whose text is the value's storage form,
    // dates as ISO date or date-time text.
    void RegisterDescriptor(Integer vNumber, Integer vDsc, const TValue& vValue);
    std::string DscdGuid() const { return DoGetDscdGuid(); }

protected:
    std::unique_ptr<TStcBoundRows> DoInitBuffer() const override;
    void DoWriteItem(TStcBoundRows& vRows, Int64 vBill, const TDscBufferItem& vItem) const override;
    const char* DoGetTableName() const override { return "DscData"; }
    virtual std::string DoGetDscdGuid() const = 0;
};

// Taxes of lines.
class TTaxesBuffer : public TprmSQLBufferList<TTaxBufferItem> {
public:
    std::string ClassName() const override { return "TTaxesBuffer"; }
    // Adds an item; an amount of 0 is kept.
    void RegisterTax(Integer vNumber, Integer vTax, Currency vRate, Currency vValue);
    // The sum of the absolute amounts of tax vTax (every tax for 0).
    Currency TaxTotal(Integer vTax) const;
    // The sum of the signed amounts of line vNumber (every line for -1).
    Currency NumberTotal(Integer vNumber) const;

protected:
    void DoWriteItem(TStcBoundRows& vRows, Int64 vBill, const TTaxBufferItem& vItem) const override;
};

// Serials of lines.
class TSerialsBuffer : public TprmSQLBufferList<TSerBufferItem> {
public:
    std::string ClassName() const override { return "TSerialsBuffer"; }
    // A line number other than the last one's restarts the index at 0; an
    // empty serial adds nothing (but restarts the index); otherwise the item
    // takes the current index, which then grows by one.
    void RegisterSerial(Integer vNumber, const std::string& vSerial, Int64 vSerNumber);

protected:
    void DoWriteItem(TStcBoundRows& vRows, Int64 vBill, const TSerBufferItem& vItem) const override;

private:
    Integer FNumber = -1;
    Integer FIndex = 0;
};

class TBtmDescriptorsBuffer : public TDescriptorsBuffer {
public:
    std::string ClassName() const override { return "TBtmDescriptorsBuffer"; }

protected:
    std::string DoGetDscdGuid() const override { return "BilItems"; }
};

class TBtmTaxesBuffer : public TTaxesBuffer {
public:
    std::string ClassName() const override { return "TBtmTaxesBuffer"; }
    // The columns of "BtmTaxes" after its master, in the order of DoWriteItem.
    static const stcClasses::TStcColumns& Columns();

protected:
    std::unique_ptr<TStcBoundRows> DoInitBuffer() const override;
    const char* DoGetTableName() const override { return "BtmTaxes"; }
};

class TBtmSerialsBuffer : public TSerialsBuffer {
public:
    std::string ClassName() const override { return "TBtmSerialsBuffer"; }

protected:
    std::unique_ptr<TStcBoundRows> DoInitBuffer() const override;
    const char* DoGetTableName() const override { return "BtmSerials"; }
};

// Automatic-production items of lines ("BtmAutoProd"; "BapLink" null).
class TAutoProdsBuffer : public TprmSQLBufferList<TAutoProdBufferItem> {
public:
    std::string ClassName() const override { return "TAutoProdsBuffer"; }
    // Restarts the index per line number as for serials, stores every value
    // in the item and advances the index.
    void RegisterAutoProd(Integer vNumber, Integer vElement, Integer vWarehouse, Integer vToWarehouse, Integer vUnity,
                          Integer vCategory, Integer vVariety, Currency vQnt, Currency vSize, Currency vPrice,
                          Currency vTaxRate, Currency vTax, Currency vDiscountRate, Currency vDiscount,
                          Currency vIncrementRate, Currency vIncrement, TDateTime vDate);

protected:
    std::unique_ptr<TStcBoundRows> DoInitBuffer() const override;
    void DoWriteItem(TStcBoundRows& vRows, Int64 vBill, const TAutoProdBufferItem& vItem) const override;
    const char* DoGetTableName() const override { return "BtmAutoProd"; }

private:
    Integer FNumber = -1;
    Integer FIndex = 0;
};
