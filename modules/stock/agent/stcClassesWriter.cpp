/*
 * Turns a bill held in memory, a header with its lines, taxes and other side buffers, into rows of
 * "Bills", "BilItems" and "BtmTaxes". Write first prepares the balances, bill discount shares and
 * taxes, then inserts or updates depending on whether FID is zero. A plain new bill goes out as
 * one statement; a bill with a discount or other buffers stores its header first and its rows
 * under the resulting FID. InsertMany extends the single statement to a batch of plain new bills.
 * Line values are bound by position, so column lists and binding code must keep the same order.
 */
#include "modules/stock/agent/stcClassesWriter.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMoney.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// A double as money, to the nearest ten-thousandth with ties to even.
Currency WriterMoney(double vValue) {
    return Currency::FromDouble(vValue);
}

// The base amount of a currency amount at a rate, exact and rounded to money.
Currency WriterBase(Currency vValue, double vEqu) {
    return stcClasses::MoneyProduct(vValue, vEqu);
}

// Turns a null agent into an exception, so that callers can work with a reference and need no
// check of their own.
TstcAgent& WriterAgent() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw Exception("Cannot price the bill's lines: the stock agent is not open");
    return *agent;
}

// The id set text of the ids, "" for none.
std::string WriterIdSet(const std::vector<Integer>& vIDs) {
    // The ids keep their order and repeats: 3 and 7 give "{3,7}". An empty list gives an empty
    // text and not "{}".
    if (vIDs.empty()) return {};
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(vIDs[i]);
    }
    return text + "}";
}

// The columns of "BilItems" a line writes after its master and kind, with
// the types of their arrays.
const stcClasses::TStcColumns& WriterLineColumns() {
    // Built once on first use and shared by the array inserts and PostBands2. WriterLineValues
    // binds by position, so a column added, moved or removed here needs the same change there at
    // the same place.
    static const stcClasses::TStcColumns columns = [] {
        stcClasses::TStcColumns all = {{"BtmNumber", "integer"},      {"BtmFace", "integer"},
                                       {"BtmDate", "timestamp"},      {"BtmAccount", "integer"},
                                       {"BtmBranch", "integer"},      {"BtmSubAccount", "integer"},
                                       {"BtmBatch", "integer"},       {"BtmWarehouse", "integer"},
                                       {"BtmCur", "integer"},         {"BtmEqu", "double precision"}};
        // The amount columns sit between BtmEqu and BtmCurTotal because WriterLineValues calls
        // BindBandAmounts at exactly that point.
        for (auto& column : stcClasses::BandAmountColumns("Btm"))
            all.push_back(std::move(column));
        for (auto& column : stcClasses::TStcColumns{{"BtmCurTotal", "numeric"},
                                                    {"BtmTotal", "numeric"},
                                                    {"BtmNote", "text"},
                                                    {"BtmKind", "integer"},
                                                    {"BtmIsService", "boolean"},
                                                    {"BtmIsAuto", "boolean"},
                                                    {"BtmBilDiscount", "numeric"}})
            all.push_back(std::move(column));
        return all;
    }();
    return columns;
}

// Line vBand's values of WriterLineColumns into vRows, the sum factor
// vSumFactor; the index of the column after them.
size_t WriterLineValues(TStcBoundRows& vRows, const TBtmBand& vBand, Currency vSumFactor) {
    // The index moves by one per bound value and must stay in step with WriterLineColumns. A
    // skipped or swapped line would put each later value under the wrong column name and type.
    size_t c = 0;
    vRows.Column(c++).Int(vBand.Number);
    vRows.Column(c++).Int(vBand.Face);
    vRows.Column(c++).Date(vBand.Date);
    vRows.Column(c++).Key(vBand.Account);
    vRows.Column(c++).Key(vBand.Branch);
    vRows.Column(c++).Key(vBand.SubAccount);
    vRows.Column(c++).Key(vBand.Batch);
    vRows.Column(c++).Key(vBand.Warehouse);
    vRows.Column(c++).Key(vBand.Cur);
    vRows.Column(c++).Double(vBand.Equ, adFinite);
    // Binding goes on from the index handed back, so the number of amount columns is not repeated
    // here.
    c = stcClasses::BindBandAmounts(vRows, c, vBand, vSumFactor);
    // Read once, so that the currency total and the base total of the row come from the same
    // amount.
    const Currency total = vBand.CurTotal();
    vRows.Column(c++).Money(total);
    vRows.Column(c++).Money(WriterBase(total, vBand.Equ));
    vRows.Column(c++).Text(vBand.Note255());
    vRows.Column(c++).Int(vBand.Kind);
    vRows.Column(c++).Bool(vBand.IsService);
    vRows.Column(c++).Bool(vBand.Auto);
    vRows.Column(c++).Money(vBand.BilDiscount);
    return c;
}

// Runs a command; a failure logs it with its parameters and propagates.
bool WriterExecute(TkvcSQLCommand& vCommand, bool vLoadFirst) {
    try {
        return vCommand.Execute(vLoadFirst);
    } catch (...) {
        // Logged while the command still holds its parameters; the bare throw then passes on the
        // original exception with its type unchanged.
        prmDB::LogQuery(vCommand);
        throw;
    }
}

} // namespace

// ============================================================================
// TCustomBilWriter
// ============================================================================

TstcBaseBillMuniment* TCustomBilWriter::GetBilMunItem() {
    // The kind is looked up on first need and then kept. While the agent is not open or the kind
    // is not found the pointer stays null, so the next call tries again; callers must be ready for
    // null.
    if (FBilMunItem == nullptr && FMuniment != 0) {
        if (TstcAgent* agent = stcClasses::stcAgent()) FBilMunItem = agent->FindBilMuniment(FMuniment);
    }
    return FBilMunItem;
}

// An account set on the writer itself wins over the one of the bill's kind. The result is 0 when
// neither is known.
Integer TCustomBilWriter::MunAccMaterial() {
    if (FAccMaterial != 0) return FAccMaterial;
    const TstcBaseBillMuniment* kind = GetBilMunItem();
    return kind != nullptr ? kind->AccMaterial() : 0;
}

// Same precedence as MunAccMaterial. InsertBill and InsertMany store FAccRaw directly, so the
// account taken from the kind here does not reach the header through them.
Integer TCustomBilWriter::MunAccRaw() {
    if (FAccRaw != 0) return FAccRaw;
    const TstcBaseBillMuniment* kind = GetBilMunItem();
    return kind != nullptr ? kind->AccRaw() : 0;
}

// Each class appears once, in the order its first line appears, and lines without a class are
// passed over: 5, 0, 7, 5 gives 5, 7. The set only answers whether an id was seen; the vector
// keeps the order.
std::vector<Integer> TCustomBilWriter::EnumMatClasses() const {
    std::vector<Integer> classes;
    std::unordered_set<Integer> seen;
    for (Integer i = 0; i < Count(); ++i) {
        const Integer id = Items(i)->ElmClassID;
        if (id != 0 && seen.insert(id).second) classes.push_back(id);
    }
    return classes;
}

// A bill without a known kind still gets a note, with an empty name before the dash: for the id 12
// the bracket reads "[ - 12]".
std::string TCustomBilWriter::TaxesNote(Int64 vID) {
    const TstcBaseBillMuniment* kind = GetBilMunItem();
    return rtl::Format("%s [%s - %d]",
                       {prmLangs::_("stocks->msgTaxes"), kind != nullptr ? kind->Name() : std::string(), vID});
}

void TCustomBilWriter::DoClear() {
    // Only the identity is reset here; lines, accounts and amounts are not touched by this method.
    // With FID at zero the next Write takes the insert path.
    FID = 0;
    FJournal = 0;
    FInsertedID = 0;
}

// ============================================================================
// TBilWriter
// ============================================================================

TBilWriter::TBilWriter(Int64 vID)
    : TCustomBilWriter(vID), FDscBuffer(std::make_unique<TBtmDescriptorsBuffer>()),
      FSerBuffer(std::make_unique<TBtmSerialsBuffer>()), FTaxBuffer(std::make_unique<TBtmTaxesBuffer>()),
      FAutoProdBuffer(std::make_unique<TAutoProdsBuffer>()) {}

TBilWriter::~TBilWriter() = default;

void TBilWriter::DoClear() {
    TCustomBilWriter::DoClear();
}

// Adds the taxes with the sign they carry, so service lines of opposite signs offset each other.
Currency TBilWriter::SrvTaxTotal() const {
    Currency total;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->IsService) total += Items(i)->Tax;
    return total;
}

// Automatic lines count here, unlike in GetBandsCurTotal; only service and credit lines are left
// out.
Currency TBilWriter::InCurTotal() const {
    Currency total;
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand* band = Items(i);
        if (!band->IsService && band->IsDebit()) total += band->CurTotal();
    }
    return total;
}

// Subtracts instead of adding, so credit lines whose totals are negative give a positive sum: -30
// and -20 make 50.
Currency TBilWriter::OutCurTotal() const {
    Currency total;
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand* band = Items(i);
        if (!band->IsService && !band->IsDebit()) total -= band->CurTotal();
    }
    return total;
}

// Counts by direction alone, so service and automatic lines on the debit side are included.
Integer TBilWriter::InCount() const {
    Integer count = 0;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->IsDebit()) ++count;
    return count;
}

Integer TBilWriter::AutoCount() const {
    Integer count = 0;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Auto) ++count;
    return count;
}

// The count stored in the header. For a production bill it is the number of debit lines; for
// another kind, or when the kind is unknown, automatic lines are taken off: five lines of which
// two are automatic give 3.
Integer TBilWriter::BilCount() {
    const TstcBaseBillMuniment* kind = GetBilMunItem();
    if (kind != nullptr && rtl::SameText(kind->Guid(), "ProdBill")) return InCount();
    return Count() - AutoCount();
}

// Sums absolute totals, so both sides of the balance grow upwards whatever the signs of the lines.
// For a production bill the credit side stays zero, since its credit lines are passed over.
TBalance TBilWriter::GetBandsCurTotal() {
    const TstcBaseBillMuniment* kind = GetBilMunItem();
    const bool production = kind != nullptr && rtl::SameText(kind->Guid(), "ProdBill");
    TBalance balance;
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand* band = Items(i);
        if (band->Auto || band->IsService) continue;
        if (band->IsDebit())
            balance.Debit += band->AbsCurTotal();
        else if (!production)
            balance.Credit += band->AbsCurTotal();
    }
    return balance;
}

// Stamps a line with its place in the bill and adds it. With vFix the header's account, branch,
// date, currency and rate overwrite the line's own values, so set those fields on the writer
// before registering lines this way.
void TBilWriter::RegisterBand(TBtmBand& vBand, bool vFix) {
    vBand.Face = Face();
    if (vFix) {
        vBand.Account = FAccount;
        vBand.Branch = FBranch;
        vBand.SubAccount = FSubAccount;
        vBand.Date = FDate;
        vBand.Cur = FCur;
        vBand.Equ = FEqu;
        // The warehouse is the exception among the fixed fields: one already set on the line is
        // kept, and the header's only fills a gap.
        if (vBand.Warehouse == 0) vBand.Warehouse = FWarehouse;
    }
    // Read before Add, so numbering starts at zero: the third line gets 2. TaxDiscountedBands
    // finds a line's taxes by this number, so a tax item must carry the same one.
    vBand.Number = Count();
    vBand.Index = Count();
    (void)Add(vBand);
}

Int64 TBilWriter::Write(TkvcSQLTransaction& vTR) {
    (void)PrepareBands();
    // The bands are prepared first because both paths write totals and discount into the header.
    // The answer of PrepareBands can be dropped here: no header of this run is stored yet, so
    // there are no totals to correct.
    return FID != 0 ? UpdateBill(vTR) : InsertBill(vTR);
}

namespace {

// The values of a bill's insert and update beside the header's shared ones.
void WriterHeaderValues(TkvcSQLCommand& vCommand, TBilWriter& vWriter) {
    kvFields::WriteAsForeign(vCommand.Param("BilAccMaterial"), vWriter.AccMaterial());
    kvFields::WriteAsDate(vCommand.Param("BilDate"), vWriter.Date());
    kvFields::WriteAsInteger(vCommand.Param("BilCount"), vWriter.BilCount());
}

} // namespace

// Parameter names are the prefix plus a fixed ending, so "Bil" and "Account" address "BilAccount".
// A statement used with this method must have a parameter for every ending written below.
void TCustomBilWriter::WriteHeaderValues(TkvcSQLCommand& vCommand, const std::string& vPrefix) {
    const auto param = [&](const char* vName) { return vCommand.Param(vPrefix + vName); };
    const auto key = [&](const char* vName, Int64 vValue) { kvFields::WriteAsForeign(param(vName), vValue); };
    key("Account", Account());
    key("Warehouse", Warehouse());
    key("ToWarehouse", ToWarehouse());
    key("Branch", Branch());
    key("ToBranch", ToBranch());
    key("SubAccount", SubAccount());
    key("AccDealer", AccDealer());
    key("Cur", Cur());
    const Currency curDebit = CurDebit();
    const Currency curCredit = CurCredit();
    kvFields::WriteAsCurrency(param("CurDebit"), curDebit);
    kvFields::WriteAsCurrency(param("CurCredit"), curCredit);
    kvFields::WriteAsDouble(param("Equ"), Equ());
    // The base totals are converted from the header's currency totals, not added up from the
    // lines, so they can differ from the lines' sum by rounding. Two lines of 0.0001 at the rate
    // 1.4 store 0.0001 each, while the header's 0.0002 gives 0.0003.
    kvFields::WriteAsCurrency(param("Debit"), WriterBase(curDebit, Equ()));
    kvFields::WriteAsCurrency(param("Credit"), WriterBase(curCredit, Equ()));
    kvFields::WriteAsCurrency(param("Discount"), Discount());
    kvFields::WriteAsString(param("Note"), Note());
    kvFields::WriteAsString(param("Doc"), Doc());
}

namespace {

// The columns of a new bill's header row.
const std::vector<TSQLName>& WriterHeaderColumns() {
    // The names also serve as parameter names, so a column added here needs a value in InsertBill,
    // an entry at the same place in WriterManyHeaderColumns and a value at that position in
    // InsertMany.
    static const std::vector<TSQLName> columns{
        "BilJournal",   "BilMuniment",   "BilWarehouse", "BilToWarehouse", "BilAccount", "BilAccRaw",
        "BilAccMaterial", "BilAccDealer", "BilBranch",    "BilToBranch",    "BilSubAccount", "BilDate",
        "BilCurDebit",  "BilCurCredit",  "BilCur",       "BilEqu",         "BilDebit",   "BilCredit",
        "BilDiscount",  "BilRefUID",     "BilNote",      "BilDoc",         "BilRefID",   "BilCount"};
    return columns;
}

// The new bill's header, its lines and their taxes in one statement: the
// rows take the id the header's insert gave it. It answers the id, the
// journal (numbered by the header's trigger when none is given) and how many
// lines and taxes it stored.
std::string WriterNewBillSQL(const TStcBoundRows& vLines, const TStcBoundRows* vTaxes) {
    // The inserts are chained through b, so lines and taxes can use an id that exists only once
    // the header row is inserted. As a single statement it stores everything or, on an error,
    // nothing.
    std::string sql = "with b as (" + prmSQL::ForInsert("Bills", WriterHeaderColumns(), {"BilID", "BilJournal"}).str() +
                      "),\r\nl as (" + vLines.InsertSQL("b.\"BilID\"", "b") + ")";
    if (vTaxes != nullptr) sql += ",\r\nt as (" + vTaxes->InsertSQL("b.\"BilID\"", "b") + ")";
    // The result has the same four columns with or without taxes; a constant 0 takes the place of
    // the count, so the reader needs no second form.
    return sql + "\r\nselect b.\"BilID\", b.\"BilJournal\", (select count(*) from l) as \"Lines\", " +
           (vTaxes != nullptr ? "(select count(*) from t)" : "0") + " as \"Taxes\" from b";
}

} // namespace

// Answers the new id, or 0 when the insert gives no row back. On success FID is set, so a later
// Write of the same writer updates this bill and does not insert another.
Int64 TBilWriter::InsertBill(TkvcSQLTransaction& vTR) {
    // Every parameter of the header is written, so that a kept command run
    // again holds nothing of the bill before.
    const auto header = [&](TkvcSQLCommand& vCommand) {
        kvFields::WriteAsForeign(vCommand.Param("BilJournal"), FJournal);
        kvFields::WriteAsInteger(vCommand.Param("BilMuniment"), FMuniment);
        kvFields::WriteAsForeign(vCommand.Param("BilAccRaw"), FAccRaw);
        kvFields::WriteAsForeign(vCommand.Param("BilRefID"), FRefID);
        kvFields::WriteAsString(vCommand.Param("BilRefUID"), FRefUID);
        WriteHeaderValues(vCommand, "Bil");
        WriterHeaderValues(vCommand, *this);
    };
    // Must run while the command is still on its returned row. The journal is read back too,
    // because the database may have numbered it.
    const auto stored = [&](TkvcSQLCommand& vCommand) {
        FID = kvFields::ReadAsInt64(vCommand.Fields()->FieldByName("BilID"));
        FJournal = kvFields::ReadAsInt64(vCommand.Fields()->FieldByName("BilJournal"));
        FInsertedID = FID;
    };
    // A bill of lines and taxes alone without a discount of its own (whose
    // lines' taxes then stand as the header states them) goes in one
    // statement; any other as a header and then its rows.
    if (!InsertsInOneStatement()) {
        std::unique_ptr<TkvcSQLCommand> command =
            vTR.CreateCommand(prmSQL::ForInsert("Bills", WriterHeaderColumns(), {"BilID", "BilJournal"}).str());
        header(*command);
        // Without a returned row there is no id to hang lines on, so the method leaves before any
        // of them is written.
        if (!WriterExecute(*command, true) || command->Done()) return 0;
        stored(*command);
        command.reset();
        // FID has to be set by now, as the lines and buffers are stored under it. A header without
        // lines skips PostBands, and the buffers with it.
        if (Count() > 0) PostBands(vTR);
        return FID;
    }
    // The lines as PostBands writes them after the header (without a bill
    // discount nothing is taxed again, so the header's totals stand).
    const bool retaxed = PrepareBands();
    const std::unique_ptr<TStcBoundRows> lines = LineRows();
    // When this is null the statement is built without its tax part, and the binding and the count
    // check below are skipped to match.
    const std::unique_ptr<TStcBoundRows> taxes = FTaxBuffer->CreateSQLScriptBuffer(0);
    const std::string sql = WriterNewBillSQL(*lines, taxes.get());
    Int64 lineCount = 0;
    Int64 taxCount = 0;
    {
        // Within a run that keeps its documents' statements (an import's
        // bills one after another) the statement is parsed and planned once.
        const TVouKeptCommand command(vTR, sql);
        // Header, lines and taxes fill different parameters of the same command, so all of them
        // must be bound before it runs.
        header(*command);
        lines->Bind(*command);
        if (taxes != nullptr) taxes->Bind(*command);
        if (prmClasses::IsDebugMode()) prmSQL::RecentSQL(sql);
        if (!WriterExecute(*command, true) || command->Done()) return 0;
        stored(*command);
        lineCount = kvFields::ReadAsInt64(command->Fields()->FieldByName("Lines"));
        taxCount = kvFields::ReadAsInt64(command->Fields()->FieldByName("Taxes"));
    }
    // The counts come from the rows the statement itself returned as inserted, not from the number
    // of rows bound.
    lines->CheckStored(lineCount, "BilItems");
    if (taxes != nullptr) taxes->CheckStored(taxCount, "BtmTaxes");
    if (retaxed) UpdateHeaderTotals(vTR);
    return FID;
}

// The other buffers are written by WriteData under a known FID, so a bill holding any of them
// cannot use the single statement. Taxes need no test, since the statement carries them. A bill
// without lines also takes the header path.
bool TBilWriter::InsertsInOneStatement() const {
    return FID == 0 && Count() > 0 && FDiscount == Currency() && FDscBuffer->Count() == 0 &&
           FSerBuffer->Count() == 0 && FAutoProdBuffer->Count() == 0;
}

namespace {

// The columns of new bills' headers as bound arrays, in WriterHeaderColumns' order.
const stcClasses::TStcColumns& WriterManyHeaderColumns() {
    // The type beside each name becomes the element type of an array cast, and the name is both
    // the column and the parameter. InsertMany fills these by position.
    static const stcClasses::TStcColumns columns = {
        {"BilJournal", "bigint"},      {"BilMuniment", "integer"},      {"BilWarehouse", "integer"},
        {"BilToWarehouse", "integer"}, {"BilAccount", "integer"},       {"BilAccRaw", "integer"},
        {"BilAccMaterial", "integer"}, {"BilAccDealer", "integer"},     {"BilBranch", "integer"},
        {"BilToBranch", "integer"},    {"BilSubAccount", "integer"},    {"BilDate", "timestamp"},
        {"BilCurDebit", "numeric"},    {"BilCurCredit", "numeric"},     {"BilCur", "integer"},
        {"BilEqu", "double precision"}, {"BilDebit", "numeric"},        {"BilCredit", "numeric"},
        {"BilDiscount", "numeric"},    {"BilRefUID", "text"},           {"BilNote", "text"},
        {"BilDoc", "text"},            {"BilRefID", "bigint"},          {"BilCount", "integer"}};
    return columns;
}

// "cast(?<column> as <type>[]), ..." and the columns' quoted names.
std::pair<std::string, std::string> WriterArrays(const stcClasses::TStcColumns& vColumns) {
    // Each piece ends in a comma and a space, so that callers can append one more column; those
    // that do not must cut the last two characters. BilDate alone gives "cast(?BilDate as
    // timestamp[]), ".
    std::string arrays;
    std::string names;
    for (const auto& [column, type] : vColumns) {
        arrays += "cast(?" + column + " as " + type + "[]), ";
        names += "\"" + column + "\", ";
    }
    return {arrays, names};
}

// The insert of the rows of many bills into vTable: each row's bill is its
// position in the bills' statement (?<vBill>), its master that bill's id
// from n, its leading columns vLeading (expressions over n and the header
// rows h); the rows go in the order given.
std::string WriterManyRowsSQL(std::string_view vTable, const stcClasses::TStcColumns& vLeading,
                              const stcClasses::TStcColumns& vArrays, const std::string& vBill) {
    std::string columns;
    std::string values;
    for (const auto& [column, expression] : vLeading) {
        columns += "\"" + column + "\", ";
        values += expression + ", ";
    }
    std::string selected;
    for (const auto& column : vArrays)
        selected += ", r.\"" + column.first + "\"";
    const auto [arrays, names] = WriterArrays(vArrays);
    // The names' trailing separator is cut for the column list, while the uncut text is still used
    // below, where "Bill" and "At" follow it.
    std::string quoted = names.substr(0, names.size() - 2);
    columns += quoted;
    // Each row finds its header's id by joining on the bill's position; a row naming a position
    // that does not exist would drop out and show up in the counts. The constant in "returning 1"
    // only gives count(*) rows to count.
    return "insert into \"" + std::string(vTable) + "\"(" + columns + ")\r\nselect " + values + selected.substr(2) +
           "\r\nfrom unnest(" + arrays + "cast(?" + vBill + " as bigint[])) with ordinality as r(" + names +
           "\"Bill\", \"At\")\r\njoin n on n.\"Bill\" = r.\"Bill\" join h on h.\"Bill\" = r.\"Bill\"\r\norder by r.\"At\"\r\nreturning 1";
}

// New bills' headers, lines and taxes in one statement: the headers go in
// the order given, so their ids (from the bills' sequence) rise in that
// order and a header's rank among them is its position, which its rows name.
std::string WriterManyBillsSQL() {
    const auto [arrays, names] = WriterArrays(WriterManyHeaderColumns());
    std::string columns = names.substr(0, names.size() - 2);
    std::string values;
    for (const auto& column : WriterManyHeaderColumns())
        values += (values.empty() ? "h.\"" : ", h.\"") + column.first + "\"";
    // Ordinality numbers the headers from 1 and row_number ranks the new ids from 1, so the two
    // agree. If three headers get the ids 101, 102 and 103, a line bound with bill 2 is stored
    // under 102. The ranking is by id because the order of returned rows is not something to rely
    // on.
    return "with h as (select * from unnest(" + arrays.substr(0, arrays.size() - 2) + ") with ordinality as h(" + names +
           "\"Bill\")),\r\nb as (insert into \"Bills\"(" + columns + ")\r\nselect " + values +
           " from h order by h.\"Bill\"\r\nreturning \"BilID\", \"BilJournal\"),\r\n"
           "n as (select \"BilID\", \"BilJournal\", row_number() over (order by \"BilID\") as \"Bill\" from b),\r\n"
           "l as (" +
           WriterManyRowsSQL("BilItems",
                             {{"BtmMaster", "n.\"BilID\""}, {"BtmMuniment", "nullif(h.\"BilMuniment\", 0)"}},
                             WriterLineColumns(), "BtmBill") +
           "),\r\nt as (" +
           WriterManyRowsSQL("BtmTaxes", {{"BtxMaster", "n.\"BilID\""}}, TBtmTaxesBuffer::Columns(), "BtxBill") +
           ")\r\nselect n.\"BilID\", n.\"BilJournal\", (select count(*) from l) as \"Lines\", (select count(*) from t) "
           "as \"Taxes\" from n order by n.\"Bill\"";
}

// The arrays' parameters of a statement of WriterManyRowsSQL: the columns', then the bill's.
std::vector<std::string> WriterManyParams(const stcClasses::TStcColumns& vArrays, const std::string& vBill) {
    // The bill's parameter goes last, so its index equals the number of columns, which is how
    // InsertMany addresses it.
    std::vector<std::string> params = stcClasses::ColumnNames(vArrays);
    params.push_back(vBill);
    return params;
}

} // namespace

// The ids come back in the order of vWriters, and each writer also receives its own id and
// journal. An empty list sends nothing.
std::vector<Int64> TBilWriter::InsertMany(TkvcSQLTransaction& vTR, const std::vector<TBilWriter*>& vWriters) {
    if (vWriters.empty()) return {};
    static const std::string sql = WriterManyBillsSQL();
    // Three row sets of different lengths share one statement text, and each supplies only its own
    // array parameters.
    TStcBoundRows headers(sql, stcClasses::ColumnNames(WriterManyHeaderColumns()));
    TStcBoundRows lines(sql, WriterManyParams(WriterLineColumns(), "BtmBill"));
    TStcBoundRows taxes(sql, WriterManyParams(TBtmTaxesBuffer::Columns(), "BtxBill"));
    const size_t lineBill = WriterLineColumns().size();
    const size_t taxBill = TBtmTaxesBuffer::Columns().size();
    Int64 bill = 0;
    for (TBilWriter* writer : vWriters) {
        // Raised before the command is created, so one unsuitable bill stops the whole batch with
        // none of it written.
        if (!writer->InsertsInOneStatement())
            throw Exception("Cannot write the bills together: a bill is not new or has more than lines and taxes");
        // As Write prepares a bill without a discount of its own: nothing is taxed again.
        (void)writer->PrepareBands();
        // Raised before use, so the first bill is 1, matching the ordinality that the statement
        // gives the headers.
        ++bill;
        // Taken after PrepareBands, which brings the balances up to date.
        const Currency curDebit = writer->CurDebit();
        const Currency curCredit = writer->CurCredit();
        size_t c = 0;
        // The calls from here to BilCount follow WriterManyHeaderColumns one for one; their order
        // is what ties a value to its column.
        const auto key = [&](Int64 vValue) { headers.Column(c++).Key(vValue); };
        key(writer->FJournal);
        headers.Column(c++).Int(writer->FMuniment);
        key(writer->Warehouse());
        key(writer->ToWarehouse());
        key(writer->Account());
        key(writer->FAccRaw);
        key(writer->AccMaterial());
        key(writer->AccDealer());
        key(writer->Branch());
        key(writer->ToBranch());
        key(writer->SubAccount());
        headers.Column(c++).Date(writer->Date());
        headers.Column(c++).Money(curDebit);
        headers.Column(c++).Money(curCredit);
        key(writer->Cur());
        headers.Column(c++).Double(writer->Equ(), adFinite);
        headers.Column(c++).Money(WriterBase(curDebit, writer->Equ()));
        headers.Column(c++).Money(WriterBase(curCredit, writer->Equ()));
        headers.Column(c++).Money(writer->Discount());
        headers.Column(c++).Text(writer->FRefUID);
        headers.Column(c++).Text(writer->Note());
        headers.Column(c++).Text(writer->Doc());
        key(writer->FRefID);
        headers.Column(c++).Int(writer->BilCount());
        headers.NextRow();
        // One factor holds for all lines of a bill, so it is read once outside the loop.
        const Currency sumFactor = writer->Factor();
        for (Integer i = 0; i < writer->Count(); ++i) {
            (void)WriterLineValues(lines, *writer->Items(i), sumFactor);
            // Set after the line's own values, in the column just past them, before the row is
            // closed.
            lines.Column(lineBill).Int(bill);
            lines.NextRow();
        }
        writer->FTaxBuffer->AppendRows(taxes, taxBill, bill);
    }
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(sql);
    headers.Bind(*command);
    lines.Bind(*command);
    taxes.Bind(*command);
    if (prmClasses::IsDebugMode()) prmSQL::RecentSQL(sql);
    std::vector<Int64> ids;
    Int64 lineCount = 0;
    Int64 taxCount = 0;
    // Rows arrive in bill order, one per bill, so the number of ids gathered so far is also the
    // index of the writer the current row belongs to.
    for (bool more = WriterExecute(*command, true) && !command->Done(); more; more = command->Next()) {
        // Keeps the index inside vWriters should more rows come back than bills were sent.
        if (ids.size() == vWriters.size()) break;
        TBilWriter& writer = *vWriters[ids.size()];
        writer.FID = kvFields::ReadAsInt64(command->Fields()->FieldByName("BilID"));
        writer.FJournal = kvFields::ReadAsInt64(command->Fields()->FieldByName("BilJournal"));
        writer.FInsertedID = writer.FID;
        // Both counts cover the whole batch and repeat in every row, so overwriting them is
        // enough. If no row comes back they stay 0 for the checks below.
        lineCount = kvFields::ReadAsInt64(command->Fields()->FieldByName("Lines"));
        taxCount = kvFields::ReadAsInt64(command->Fields()->FieldByName("Taxes"));
        ids.push_back(writer.FID);
    }
    command.reset();
    headers.CheckStored(static_cast<Int64>(ids.size()), "Bills");
    lines.CheckStored(lineCount, "BilItems");
    taxes.CheckStored(taxCount, "BtmTaxes");
    return ids;
}

// Replaces the lines instead of comparing them with the stored ones. Nothing is committed or
// rolled back here: if the header turns out to be missing, the delete has already run in vTR, and
// undoing it is up to the owner of the transaction.
Int64 TBilWriter::UpdateBill(TkvcSQLTransaction& vTR) {
    // The old lines go first, their side rows with them.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand("delete from \"BilItems\" where \"BtmMaster\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), FID);
    (void)WriterExecute(*command, false);
    // The bill's discount is the one its lines and voucher now carry.
    command = vTR.CreateCommand(
        prmSQL::ForUpdate("Bills",
                          {"BilWarehouse", "BilToWarehouse", "BilAccount", "BilAccMaterial", "BilBranch", "BilToBranch",
                           "BilSubAccount", "BilAccDealer", "BilDate", "BilCurDebit", "BilCurCredit", "BilCur",
                           "BilEqu", "BilDebit", "BilCredit", "BilNote", "BilDoc", "BilCount", "BilDiscount"},
                          {"BilID"}, {"BilJournal"})
            .str());
    // The kind, journal, raw account and references are not among the updated columns, so the
    // stored bill keeps the ones it has.
    WriteHeaderValues(*command, "Bil");
    WriterHeaderValues(*command, *this);
    kvFields::WriteAsInt64(command->Param("BilID"), FID);
    // The update returns the journal, so an empty result means that no row had this id.
    if (!WriterExecute(*command, true) || command->Done())
        throw Exception(rtl::Format("Cannot rewrite the bill %d: it does not exist", {FID}));
    // A journal already known to the writer is kept; the stored one only fills in a missing
    // number.
    if (FJournal == 0) FJournal = kvFields::ReadAsInt64(command->Fields()->FieldByName("BilJournal"));
    command.reset();
    if (Count() > 0) PostBands(vTR);
    return FID;
}

// The order matters: discount shares are worked out from the current taxable total, and the taxes
// then read each line's share. A true answer means some line's tax moved, so a header already
// stored needs UpdateHeaderTotals.
bool TBilWriter::PrepareBands() {
    UpdateBalances();
    UpdateBtmBilDiscount(TaxableTotal(), FDiscount);
    return TaxDiscountedBands();
}

// Works the tax out afresh from the reduced base instead of scaling the old tax. A line of 100
// with a share of 10 and a rate of 15 is taxed on 90, giving 13.5, or -13.5 if its tax was
// negative.
bool TBilWriter::TaxDiscountedBands() {
    bool changed = false;
    for (Integer i = 0; i < Count(); ++i) {
        TBtmBand& band = *Items(i);
        if (band.BilDiscount == Currency() || band.Tax == Currency() || band.IgnoreTax) continue;
        // What is taxed: the line's own taxable amount less its share of the
        // bill's discount, with the line's sign.
        const Currency preTax = band.PreTax();
        const Currency base = preTax.Abs() - band.BilDiscount.Abs();
        // The sign comes from the tax the line already has, which cannot be zero at this point
        // because such lines were skipped above.
        const Currency sign = (band.Tax < Currency()) ? Currency(-1) : Currency(1);
        // Holds pointers into the tax buffer, so the values set below are the ones later written
        // to "BtmTaxes".
        std::vector<TTaxBufferItem*> taxes;
        for (Int64 t = 0; t < FTaxBuffer->Count(); ++t)
            if (TTaxBufferItem* item = FTaxBuffer->Items(t); item->FNumber == band.Number) taxes.push_back(item);
        const Currency before = band.Tax;
        if (taxes.empty()) {
            // With neither tax items nor a rate there is nothing to recompute from, so the tax
            // stands as it was entered.
            if (band.TaxRate == 0) continue;
            band.Tax = stcClasses::PercentOf(base, band.TaxRate) * sign;
        } else {
            // Each tax its part, the last one what is left of the rounded
            // total, as the line's taxes were split.
            std::vector<Currency> ofTaxes;
            for (const TTaxBufferItem* item : taxes)
                ofTaxes.push_back(item->FRate);
            // The parts are matched to the items by index, so the rates must be passed in the
            // order of the collected items.
            const std::vector<Currency> parts = stcClasses::TaxParts(base, ofTaxes);
            Currency total;
            for (size_t t = 0; t < taxes.size(); ++t) {
                taxes[t]->FValue = parts[t] * sign;
                total += parts[t];
            }
            // Set from the sum of the parts, so the line's tax agrees with its stored tax rows.
            band.Tax = total * sign;
        }
        changed = changed || band.Tax != before;
    }
    if (changed) BalancesChanged();
    return changed;
}

// Corrects a header that is already stored, so FID must be set. Only totals and rounding are
// touched.
void TBilWriter::UpdateHeaderTotals(TkvcSQLTransaction& vTR) {
    UpdateBalances();
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("update \"Bills\" set \"BilCurDebit\" = ?BilCurDebit, \"BilCurCredit\" = ?BilCurCredit, "
                          "\"BilDebit\" = ?BilDebit, \"BilCredit\" = ?BilCredit, \"BilRound\" = ?BilRound where "
                          "\"BilID\" = ?BilID");
    kvFields::WriteAsCurrency(command->Param("BilCurDebit"), CurDebit());
    kvFields::WriteAsCurrency(command->Param("BilCurCredit"), CurCredit());
    kvFields::WriteAsCurrency(command->Param("BilDebit"), WriterBase(CurDebit(), FEqu));
    kvFields::WriteAsCurrency(command->Param("BilCredit"), WriterBase(CurCredit(), FEqu));
    // The rounding is what the kind's rule takes off the net: 100.03 rounded to 100 stores 0.03,
    // and rounding upwards stores a negative amount. Without a kind or a rule it is zero.
    const TstcBaseBillMuniment* kind = GetBilMunItem();
    const Currency net = CurDebit() - CurCredit();
    kvFields::WriteAsCurrency(command->Param("BilRound"), kind == nullptr || kind->RoundText().empty()
                                                              ? Currency()
                                                              : net - prmUtils::prmRoundTo(net, kind->RoundText()));
    kvFields::WriteAsInt64(command->Param("BilID"), FID);
    (void)WriterExecute(*command, false);
}

void TBilWriter::PostBands(TkvcSQLTransaction& vTR) {
    // Lines whose taxes the bill's discount lowered change the totals the
    // header was written with.
    if (PrepareBands()) UpdateHeaderTotals(vTR);
    WriteBands(vTR);
}

// Builds the rows without sending them, so that both WriteBands and the single statement of
// InsertBill can use them. The bill's id is not set here: Execute receives it, while InsertSQL is
// given the new header's id as an expression.
std::unique_ptr<TStcBoundRows> TBilWriter::LineRows() {
    auto rows = std::make_unique<TStcBoundRows>(
        stcClasses::BoundRowsSQL("BilItems",
                                 {{"BtmMaster", "cast(?Master as bigint)"},
                                  {"BtmMuniment", "nullif(cast(?BtmMuniment as integer), 0)"}},
                                 WriterLineColumns()),
        stcClasses::ColumnNames(WriterLineColumns()));
    // A zero kind is sent as "0" and becomes null through the nullif above.
    rows->SetScalar("BtmMuniment", std::to_string(FMuniment));
    const Currency sumFactor = Factor();
    for (Integer i = 0; i < Count(); ++i) {
        (void)WriterLineValues(*rows, *Items(i), sumFactor);
        rows->NextRow();
    }
    return rows;
}

// Expects the lines to be prepared and the header stored. The buffers are written even when there
// are no lines.
void TBilWriter::WriteBands(TkvcSQLTransaction& vTR) {
    if (Count() > 0) {
        const std::unique_ptr<TStcBoundRows> rows = LineRows();
        if (prmClasses::IsDebugMode()) prmSQL::RecentSQL(rows->SQL());
        rows->Execute(vTR, FID, "BilItems");
    }
    PostBuffers(vTR);
}

// Stores the same columns as PostBands, but with one execution per line instead of bound arrays. A
// column added to WriterLineColumns enters this insert too and needs its value set by name in the
// loop.
void TBilWriter::PostBands2(TkvcSQLTransaction& vTR) {
    if (PrepareBands()) UpdateHeaderTotals(vTR);
    if (Count() > 0) {
        std::vector<TSQLName> fields{"BtmMaster", "BtmMuniment"};
        // Unlike the old single-line form, the service mark is written too.
        for (const auto& column : WriterLineColumns())
            fields.emplace_back(column.first);
        std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(prmSQL::ForInsert("BilItems", fields).str());
        // These two belong to the bill, so they are set once and stay in the command through all
        // the executions.
        kvFields::WriteAsInt64(command->Param("BtmMaster"), FID);
        kvFields::WriteAsForeign(command->Param("BtmMuniment"), FMuniment);
        const Currency sumFactor = Factor();
        for (Integer i = 0; i < Count(); ++i) {
            const TBtmBand& band = *Items(i);
            const auto key = [&](const char* vName, Int64 vValue) {
                kvFields::WriteAsForeign(command->Param(vName), vValue);
            };
            const auto money = [&](const char* vName, Currency vValue) {
                kvFields::WriteAsCurrency(command->Param(vName), vValue);
            };
            kvFields::WriteAsInteger(command->Param("BtmNumber"), band.Number);
            kvFields::WriteAsInteger(command->Param("BtmFace"), band.Face);
            kvFields::WriteAsDate(command->Param("BtmDate"), band.Date);
            key("BtmAccount", band.Account);
            key("BtmBranch", band.Branch);
            key("BtmSubAccount", band.SubAccount);
            key("BtmBatch", band.Batch);
            key("BtmWarehouse", band.Warehouse);
            key("BtmCur", band.Cur);
            kvFields::WriteAsDouble(command->Param("BtmEqu"), band.Equ);
            money("BtmDebit", band.Debit);
            money("BtmCredit", band.Credit);
            kvFields::WriteAsString(command->Param("BtmBarcode"), band.Barcode);
            // An empty barcode is stored as null. The flag is written for every line because the
            // command is reused, and a null left from one line must not reach the next.
            kvFields::WriteIsNull(command->Param("BtmBarcode"), band.Barcode.empty());
            key("BtmElement", band.Element);
            key("BtmUnity", band.Unity);
            key("BtmCategory", band.Category);
            key("BtmVariety", band.Variety);
            money("BtmQnt", band.Qnt);
            kvFields::WriteAsDouble(command->Param("BtmUntSize"), band.UntSize);
            kvFields::WriteAsDouble(command->Param("BtmPrice"), band.Price);
            money("BtmTaxRate", WriterMoney(band.TaxRate));
            money("BtmTax", band.Tax);
            money("BtmDiscountRate", WriterMoney(band.DiscountRate));
            money("BtmDiscount", WriterMoney(band.Discount));
            money("BtmIncrementRate", WriterMoney(band.IncrementRate));
            money("BtmIncrement", WriterMoney(band.Increment));
            money("BtmFactor", band.Factor);
            money("BtmSumFactor", sumFactor);
            const Currency total = band.CurTotal();
            money("BtmCurTotal", total);
            money("BtmTotal", WriterBase(total, band.Equ));
            kvFields::WriteAsString(command->Param("BtmNote"), band.Note255());
            // The test is on the full note while the value written is Note255, so an empty note
            // becomes null.
            kvFields::WriteIsNull(command->Param("BtmNote"), band.Note.empty());
            kvFields::WriteAsInteger(command->Param("BtmKind"), band.Kind);
            kvFields::WriteAsBoolean(command->Param("BtmIsService"), band.IsService);
            kvFields::WriteAsBoolean(command->Param("BtmIsAuto"), band.Auto);
            money("BtmBilDiscount", band.BilDiscount);
            (void)WriterExecute(*command, false);
        }
    }
    PostBuffers(vTR);
}

// Each buffer stores its rows under FID, so the bill must have its id before this runs.
void TBilWriter::PostBuffers(TkvcSQLTransaction& vTR) {
    FDscBuffer->WriteData(vTR, FID);
    FSerBuffer->WriteData(vTR, FID);
    FTaxBuffer->WriteData(vTR, FID);
    FAutoProdBuffer->WriteData(vTR, FID);
}

// Throws when the stock agent is not open, since WriterAgent allows no null. One element list
// drives both lookups, which keeps the stacks and the costs about the same goods, warehouse and
// date.
void TBilWriter::LoadCostPrice() {
    TstcAgent& agent = WriterAgent();
    const std::vector<Integer> elements = BtmElements();
    TStackElementsArr stacks = stcClasses::LookupStackElements(agent, FID, FWarehouse, FDate, elements);
    const std::vector<double> costs =
        stcClasses::LookupCosts(agent, WriterIdSet(elements), FDate, stcClasses::IdSetOf(FWarehouse), FID);
    const TstcBaseBillMuniment* kind = GetBilMunItem();
    // The last argument is true only for a known kind whose Kind() is 14; a bill without a known
    // kind is priced as the others are.
    stcClasses::LoadCostPrice(*this, stacks, costs, FEqu, kind != nullptr && kind->Kind() == 14);
}

void TBilWriter::ProdLoComplete() {
    stcClasses::ProdLoComplete(*this);
}
