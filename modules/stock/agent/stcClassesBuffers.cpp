/*
 * Builds the insert statements for a bill's side rows and fills their column arrays from the
 * buffered items. A Register method makes an item and adds it to its list; at writing time
 * DoInitBuffer creates a TStcBoundRows, DoWriteItem puts each item's values into its columns, and
 * Execute binds, runs and checks the row count. The SQL and the arrays meet by name at the
 * parameters but by position in DoWriteItem, so column lists and Column indexes must be changed
 * together. The serial and automatic-production buffers also remember the last line number, which
 * makes their indexes depend on the order of registration.
 */
#include "modules/stock/agent/stcClassesBuffers.h"

#include "modules/stock/agent/stcClassesBills.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

// ============================================================================
// TStcBoundRows
// ============================================================================

TStcBoundRows::TStcBoundRows(std::string vSQL, std::vector<std::string> vParams) : FSQL(std::move(vSQL)) {
    // A name's place in vParams becomes its index for Column, which raises for an index past the
    // end. The names must equal the parameters in the SQL, since Bind looks each one up by name.
    FColumns.reserve(vParams.size());
    for (std::string& name : vParams)
        FColumns.emplace_back(std::move(name), TprmDBArrayText());
}

// A scalar is not part of the arrays and has no Column index; the SQL must hold a parameter of
// this name outside unnest, as ?DscdGuid is for descriptors.
void TStcBoundRows::SetScalar(std::string vName, std::string vValue) {
    FScalars.emplace_back(std::move(vName), std::move(vValue));
}

// Leaves ?Master alone: Execute binds it first, and text from InsertSQL no longer holds it. Code
// that runs such text itself still calls this for the arrays and scalars.
void TStcBoundRows::Bind(TkvcSQLCommand& vCommand) const {
    // Each array travels as one string, and the cast in the SQL, such as cast(?BtxTax as
    // integer[]), turns it into a typed array.
    for (const auto& [name, values] : FColumns)
        kvFields::WriteAsString(vCommand.Param(name), values.Done());
    for (const auto& [name, value] : FScalars)
        kvFields::WriteAsString(vCommand.Param(name), value);
}

void TStcBoundRows::Execute(TkvcSQLTransaction& vTR, Int64 vMaster, const char* vWhat) const {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(FSQL);
    kvFields::WriteAsInt64(command->Param("Master"), vMaster);
    Bind(*command);
    // Stays 0 when the statement answers no row, so CheckStored then raises if any item was sent.
    Int64 stored = 0;
    try {
        if (command->Execute(true) && !command->Done()) stored = kvFields::ReadAsInt64(command->Fields()->Items(0));
    } catch (...) {
        // Logged here because the command, with its bound parameters, is gone once the exception
        // leaves this method. The bare throw passes the same exception on with its type intact.
        prmDB::LogQuery(*command);
        throw;
    }
    // Outside the try, so a count mismatch raises without logging the query. The inserted rows are
    // not undone here; that is left to whoever owns vTR.
    CheckStored(stored, vWhat);
}

// Compares for equality, so too many rows raise as well as too few. With three items and two rows
// stored the message ends "2 of 3 were stored". A value left out of one column is not noticed
// here: unnest pads the shorter array with null and the count still matches.
void TStcBoundRows::CheckStored(Int64 vStored, const char* vWhat) const {
    if (vStored != FRows)
        throw Exception(
            rtl::Format("Cannot write the rows of \"%s\": %d of %d were stored", {std::string(vWhat), vStored, FRows}));
}

namespace {
// The frame BoundRowsSQL puts around its insert, and its master.
constexpr std::string_view sBoundRowsHead = "with s as (";
// The count runs over what the insert returns, one row for each row stored.
constexpr std::string_view sBoundRowsTail = ")\r\nselect count(*) from s";
// InsertSQL finds the master by this exact text, so every statement given to it must spell the
// expression the same way, spaces included.
constexpr std::string_view sBoundRowsMaster = "cast(?Master as bigint)";
// The leading line break is part of the match, and BoundRowsSQL writes this same constant, so the
// two cannot drift apart.
constexpr std::string_view sBoundRowsFrom = "\r\nfrom unnest(";
} // namespace

// Cuts the frame off and swaps two pieces. For "BtmTaxes" the result is the insert and its column
// list, select, vMaster in place of the cast, the r columns, then from vFrom, unnest(...) and
// returning 1. vMaster and vFrom enter the text as they are, so they must be SQL written by code,
// not data.
std::string TStcBoundRows::InsertSQL(std::string_view vMaster, std::string_view vFrom) const {
    const std::string_view sql(FSQL);
    const size_t master = sql.find(sBoundRowsMaster);
    const size_t from = sql.find(sBoundRowsFrom);
    // The last test also guards the arithmetic below: with the master behind the from, from -
    // master would wrap round, size_t being unsigned.
    if (!sql.starts_with(sBoundRowsHead) || !sql.ends_with(sBoundRowsTail) || master == std::string_view::npos ||
        from == std::string_view::npos || master > from)
        throw Exception("Cannot write the rows beside their bill: their statement is not one of bound rows");
    std::string insert(sql.substr(sBoundRowsHead.size(), master - sBoundRowsHead.size()));
    insert += vMaster;
    insert += sql.substr(master + sBoundRowsMaster.size(), from - master - sBoundRowsMaster.size());
    insert += "\r\nfrom ";
    insert += vFrom;
    // The comma is a cross join, so vFrom has to yield exactly one row: two would store each item
    // twice, none would store nothing.
    insert += ", unnest(";
    const size_t rest = from + sBoundRowsFrom.size();
    // Runs from the first array cast up to the tail, keeping "returning 1", so the insert can be a
    // with-part whose rows are counted.
    insert += sql.substr(rest, sql.size() - sBoundRowsTail.size() - rest);
    return insert;
}

// Table names, column names, types and leading expressions are pasted into the text and must come
// from code; only item values go through parameters. Leading columns take one expression for all
// rows, array columns take r's value for each row.
std::string stcClasses::BoundRowsSQL(std::string_view vTable, const TStcColumns& vLeading, const TStcColumns& vArrays) {
    std::string columns;
    std::string values;
    for (const auto& [column, expression] : vLeading) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += "\"" + column + "\"";
        values += expression;
    }
    std::string arrays;
    std::string names;
    for (const auto& [column, type] : vArrays) {
        // The comma is unconditional, so vLeading must hold at least one column; an empty one
        // would start the list with a comma.
        columns += ", \"" + column + "\"";
        values += ", r.\"" + column + "\"";
        // These two lists leave out the leading columns and so need their own test for the first
        // entry.
        if (!arrays.empty()) {
            arrays += ", ";
            names += ", ";
        }
        arrays += "cast(?" + column + " as " + type + "[])";
        names += "\"" + column + "\"";
    }
    // Without "returning 1" the outer select could not read from s, as a data-changing with-part
    // offers only its returned rows.
    return std::string(sBoundRowsHead) + "insert into \"" + std::string(vTable) + "\"(" + columns + ")\r\nselect " +
           values + std::string(sBoundRowsFrom) + arrays + ") as r(" + names + ")\r\nreturning 1" +
           std::string(sBoundRowsTail);
}

std::string stcClasses::BoundRowsSQL(std::string_view vTable, std::string_view vMasterColumn,
                                     const TStcColumns& vArrays) {
    // Has to match sBoundRowsMaster letter for letter, or InsertSQL refuses the statement.
    return BoundRowsSQL(vTable, {{std::string(vMasterColumn), "cast(?Master as bigint)"}}, vArrays);
}

std::vector<std::string> stcClasses::ColumnNames(const TStcColumns& vColumns) {
    std::vector<std::string> names;
    names.reserve(vColumns.size());
    for (const auto& column : vColumns)
        names.push_back(column.first);
    return names;
}

stcClasses::TStcColumns stcClasses::BandAmountColumns(std::string_view vPrefix) {
    // Built once without prefix; each call copies it with the prefix added, so "Btm" gives
    // "BtmDebit". The order is the one BindBandAmounts writes in, and a column added here needs
    // its value at the same place there.
    static const TStcColumns columns = {
        {"Debit", "numeric"},       {"Credit", "numeric"},          {"Barcode", "text"},
        {"Element", "integer"},     {"Unity", "integer"},           {"Category", "integer"},
        {"Variety", "integer"},     {"Qnt", "numeric"},             {"UntSize", "double precision"},
        {"Price", "double precision"}, {"TaxRate", "numeric"},      {"Tax", "numeric"},
        {"DiscountRate", "double precision"}, {"Discount", "double precision"},
        {"IncrementRate", "double precision"}, {"Increment", "double precision"},
        {"Factor", "numeric"},      {"SumFactor", "numeric"}};
    TStcColumns named;
    named.reserve(columns.size());
    for (const auto& [column, type] : columns)
        named.emplace_back(std::string(vPrefix) + column, type);
    return named;
}

// Fills 18 columns in a row: with vFirst 4 it writes 4 to 21 and returns 22, where the caller's
// next column goes. It does not call NextRow, because the caller may have more columns of the same
// row to fill.
size_t stcClasses::BindBandAmounts(TStcBoundRows& vRows, size_t vFirst, const TBtmBand& vBand, Currency vSumFactor) {
    size_t c = vFirst;
    vRows.Column(c++).Money(vBand.Debit);
    vRows.Column(c++).Money(vBand.Credit);
    vRows.Column(c++).Text(vBand.Barcode);
    vRows.Column(c++).Key(vBand.Element);
    vRows.Column(c++).Key(vBand.Unity);
    vRows.Column(c++).Key(vBand.Category);
    vRows.Column(c++).Key(vBand.Variety);
    vRows.Column(c++).Money(vBand.Qnt);
    vRows.Column(c++).Double(vBand.UntSize, adFinite);
    vRows.Column(c++).Double(vBand.Price, adFinite);
    // Written as a double though the column is numeric; the value travels as text and the
    // statement's cast converts it.
    vRows.Column(c++).Double(vBand.TaxRate, adFinite);
    vRows.Column(c++).Money(vBand.Tax);
    vRows.Column(c++).Double(vBand.DiscountRate, adFinite);
    vRows.Column(c++).Double(vBand.Discount, adFinite);
    vRows.Column(c++).Double(vBand.IncrementRate, adFinite);
    vRows.Column(c++).Double(vBand.Increment, adFinite);
    vRows.Column(c++).Money(vBand.Factor);
    vRows.Column(c++).Money(vSumFactor);
    return c;
}

// ============================================================================
// The items and buffers
// ============================================================================

std::string TSerBufferItem::SerNumberStr() const {
    return FSerNumber == 0 ? std::string("null") : std::to_string(FSerNumber);
}

void TDescriptorsBuffer::RegisterDescriptor(Integer vNumber, Integer vDsc, const TValue& vValue) {
    // Emptiness is tested first, so the default check only sees a value that holds something.
    if (vValue.IsEmpty() || pmu::IsValueDefault(vValue)) return;
    auto item = std::make_unique<TDscBufferItem>();
    item->FNumber = vNumber;
    item->FDsc = vDsc;
    item->FValue = pmu::ValueToString(vValue, true);
    // Catches a value that is not its type's default yet has no text; the item is dropped before
    // reaching the list, so no row is written for it.
    if (item->FValue.empty()) return;
    Add(std::move(item));
}

// Both leading columns are the same for all rows: the class from the scalar set below, the bill's
// id from ?Master, bound in Execute.
std::unique_ptr<TStcBoundRows> TDescriptorsBuffer::DoInitBuffer() const {
    // The class is bound too: a descendant's text never enters the SQL.
    auto rows = std::make_unique<TStcBoundRows>(
        stcClasses::BoundRowsSQL("DscData",
                                 {{"DscdGuid", "cast(?DscdGuid as text)"}, {"DscdID", "cast(?Master as bigint)"}},
                                 {{"DscdNumber", "integer"}, {"DscdDescriptor", "integer"}, {"DscdValue", "text"}}),
        std::vector<std::string>{"DscdNumber", "DscdDescriptor", "DscdValue"});
    rows->SetScalar("DscdGuid", DoGetDscdGuid());
    return rows;
}

// The bill is not needed here, as it reaches the rows through ?Master or, in AppendRows, through a
// column of its own.
void TDescriptorsBuffer::DoWriteItem(TStcBoundRows& vRows, Int64 /*vBill*/, const TDscBufferItem& vItem) const {
    vRows.Column(0).Int(vItem.FNumber);
    vRows.Column(1).Int(vItem.FDsc);
    vRows.Column(2).Text(vItem.FValue, aetEmpty);
}

// Entries are not merged: registering the same tax twice for a line gives two rows, and both
// totals below count both.
void TTaxesBuffer::RegisterTax(Integer vNumber, Integer vTax, Currency vRate, Currency vValue) {
    auto item = std::make_unique<TTaxBufferItem>();
    item->FNumber = vNumber;
    item->FTax = vTax;
    item->FRate = vRate;
    item->FValue = vValue;
    Add(std::move(item));
}

// Amounts of 10 and -4 for one tax give 14 here, while NumberTotal gives 6 for the same two on one
// line. As 0 means every tax, items registered with tax 0 cannot be summed on their own.
Currency TTaxesBuffer::TaxTotal(Integer vTax) const {
    Currency total;
    for (Int64 i = 0; i < Count(); ++i) {
        const TTaxBufferItem* item = Items(i);
        if (vTax == 0 || item->FTax == vTax) total += item->FValue.Abs();
    }
    return total;
}

Currency TTaxesBuffer::NumberTotal(Integer vNumber) const {
    Currency total;
    for (Int64 i = 0; i < Count(); ++i) {
        const TTaxBufferItem* item = Items(i);
        // The wildcard is -1 and not 0 as in TaxTotal, so passing 0 here selects line number 0.
        if (vNumber == -1 || item->FNumber == vNumber) total += item->FValue;
    }
    return total;
}

void TTaxesBuffer::DoWriteItem(TStcBoundRows& vRows, Int64 /*vBill*/, const TTaxBufferItem& vItem) const {
    vRows.Column(0).Int(vItem.FNumber);
    vRows.Column(1).Int(vItem.FTax);
    vRows.Column(2).Money(vItem.FRate);
    vRows.Column(3).Money(vItem.FValue);
}

const stcClasses::TStcColumns& TBtmTaxesBuffer::Columns() {
    static const stcClasses::TStcColumns columns = {
        {"BtxNumber", "integer"}, {"BtxTax", "integer"}, {"BtxTaxRate", "numeric"}, {"BtxTaxValue", "numeric"}};
    return columns;
}

// Text and parameter names come from the same list, so a change in Columns() reaches both; only
// the indexes in DoWriteItem must follow by hand.
std::unique_ptr<TStcBoundRows> TBtmTaxesBuffer::DoInitBuffer() const {
    return std::make_unique<TStcBoundRows>(stcClasses::BoundRowsSQL("BtmTaxes", "BtxMaster", Columns()),
                                           stcClasses::ColumnNames(Columns()));
}

void TSerialsBuffer::RegisterSerial(Integer vNumber, const std::string& vSerial, Int64 vSerNumber) {
    if (vNumber != FNumber) {
        FNumber = vNumber;
        FIndex = 0;
    }
    // Comes after the restart and before the increment, so an empty serial leaves no gap in the
    // indexes.
    if (vSerial.empty()) return;
    auto item = std::make_unique<TSerBufferItem>();
    item->FNumber = vNumber;
    item->FSerial = vSerial;
    item->FSerNumber = vSerNumber;
    item->FIndex = FIndex++;
    Add(std::move(item));
}

void TSerialsBuffer::DoWriteItem(TStcBoundRows& vRows, Int64 /*vBill*/, const TSerBufferItem& vItem) const {
    vRows.Column(0).Int(vItem.FNumber);
    vRows.Column(1).Int(vItem.FIndex);
    vRows.Column(2).Text(vItem.FSerial);
    vRows.Column(3).Key(vItem.FSerNumber);
}

// The name list repeats the columns in the same order, since each array's parameter is named after
// its column; rename or reorder both together, along with DoWriteItem.
std::unique_ptr<TStcBoundRows> TBtmSerialsBuffer::DoInitBuffer() const {
    return std::make_unique<TStcBoundRows>(
        stcClasses::BoundRowsSQL(
            "BtmSerials", "BtsMaster",
            {{"BtsNumber", "integer"}, {"BtsIndex", "integer"}, {"BtsSerial", "text"}, {"BtsSerialID", "bigint"}}),
        std::vector<std::string>{"BtsNumber", "BtsIndex", "BtsSerial", "BtsSerialID"});
}

// Every call adds a row, even with zero quantities. The arguments are seven Integers and then nine
// Currency values, so two swapped ones of the same type still compile; check the order at the
// call.
void TAutoProdsBuffer::RegisterAutoProd(Integer vNumber, Integer vElement, Integer vWarehouse, Integer vToWarehouse,
                                        Integer vUnity, Integer vCategory, Integer vVariety, Currency vQnt,
                                        Currency vSize, Currency vPrice, Currency vTaxRate, Currency vTax,
                                        Currency vDiscountRate, Currency vDiscount, Currency vIncrementRate,
                                        Currency vIncrement, TDateTime vDate) {
    if (vNumber != FNumber) {
        FNumber = vNumber;
        FIndex = 0;
    }
    auto item = std::make_unique<TAutoProdBufferItem>();
    item->FNumber = vNumber;
    item->FIndex = FIndex++;
    item->FElement = vElement;
    item->FWarehouse = vWarehouse;
    item->FToWarehouse = vToWarehouse;
    item->FUnity = vUnity;
    item->FCategory = vCategory;
    item->FVariety = vVariety;
    item->FQnt = vQnt;
    item->FSize = vSize;
    item->FPrice = vPrice;
    item->FTaxRate = vTaxRate;
    item->FTax = vTax;
    item->FDiscountRate = vDiscountRate;
    item->FDiscount = vDiscount;
    item->FIncrementRate = vIncrementRate;
    item->FIncrement = vIncrement;
    item->FDate = vDate;
    Add(std::move(item));
}

namespace {

// The columns of "BtmAutoProd" after its master, in the statement's order.
const std::vector<std::pair<std::string, std::string>>& StcAutoProdColumns() {
    // A column's place here is its index in DoWriteItem, from "BapNumber" at 0 to "BapIncrement"
    // at 17. A column put in the middle moves all the later indexes.
    static const std::vector<std::pair<std::string, std::string>> columns = {{"BapNumber", "integer"},
                                                                             {"BapIndex", "integer"},
                                                                             {"BapElement", "integer"},
                                                                             {"BapDate", "timestamp"},
                                                                             {"BapWarehouse", "integer"},
                                                                             {"BapToWarehouse", "integer"},
                                                                             {"BapUnity", "integer"},
                                                                             {"BapCategory", "integer"},
                                                                             {"BapVariety", "integer"},
                                                                             {"BapQnt", "numeric"},
                                                                             {"BapSize", "numeric"},
                                                                             {"BapPrice", "numeric"},
                                                                             {"BapTaxRate", "numeric"},
                                                                             {"BapTax", "numeric"},
                                                                             {"BapDiscountRate", "double precision"},
                                                                             {"BapDiscount", "numeric"},
                                                                             {"BapIncrementRate", "double precision"},
                                                                             {"BapIncrement", "numeric"}};
    return columns;
}

} // namespace

std::unique_ptr<TStcBoundRows> TAutoProdsBuffer::DoInitBuffer() const {
    std::vector<std::string> params;
    for (const auto& column : StcAutoProdColumns())
        params.push_back(column.first);
    // "BapLink" is left null.
    return std::make_unique<TStcBoundRows>(stcClasses::BoundRowsSQL("BtmAutoProd", "BapMaster", StcAutoProdColumns()),
                                           std::move(params));
}

// Indexes follow StcAutoProdColumns, not the order of the item's fields or of RegisterAutoProd's
// arguments: the date, for example, is the last argument but column 3.
void TAutoProdsBuffer::DoWriteItem(TStcBoundRows& vRows, Int64 /*vBill*/, const TAutoProdBufferItem& vItem) const {
    vRows.Column(0).Int(vItem.FNumber);
    vRows.Column(1).Int(vItem.FIndex);
    vRows.Column(2).Key(vItem.FElement);
    vRows.Column(3).Date(vItem.FDate);
    vRows.Column(4).Key(vItem.FWarehouse);
    vRows.Column(5).Key(vItem.FToWarehouse);
    vRows.Column(6).Key(vItem.FUnity);
    vRows.Column(7).Key(vItem.FCategory);
    vRows.Column(8).Key(vItem.FVariety);
    vRows.Column(9).Money(vItem.FQnt);
    vRows.Column(10).Money(vItem.FSize);
    vRows.Column(11).Money(vItem.FPrice);
    vRows.Column(12).Money(vItem.FTaxRate);
    vRows.Column(13).Money(vItem.FTax);
    // The discount and increment rates have double precision columns, unlike the other amounts, so
    // these two Currency values are converted first.
    vRows.Column(14).Double(vItem.FDiscountRate.ToDouble(), adFinite);
    vRows.Column(15).Money(vItem.FDiscount);
    vRows.Column(16).Double(vItem.FIncrementRate.ToDouble(), adFinite);
    vRows.Column(17).Money(vItem.FIncrement);
}
