// Part of the unit ordClasses: the orders' year roll-over and the bare line
// list (ordClassesRounders.h).

#include "modules/orders/records/ordClassesRounders.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesWriter.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// How a field of a source row is read.
enum class TorrType { Int, Money, Real, Date, Text };

// The fields the rounders read of a source row, by name, with their types.
const std::vector<std::pair<const char*, TorrType>>& orrFields() {
    // The type given here decides which member of a row's value is filled, so it has to agree with
    // the accessor used later: Int("OtmQnt") would give 0 because that field is stored as money. A
    // column that a rounder starts to use must be added here first, or it reads as 0 or empty. The
    // table is built once and shared.
    static const std::vector<std::pair<const char*, TorrType>> fields = {
        {"OtmMaster", TorrType::Int},        {"OtmNumber", TorrType::Int},        {"OtmElement", TorrType::Int},
        {"OtmUnity", TorrType::Int},         {"OtmCategory", TorrType::Int},      {"OtmVariety", TorrType::Int},
        {"OtmBatch", TorrType::Int},         {"OtmUntSize", TorrType::Real},      {"OtmPrice", TorrType::Real},
        {"OtmDiscountRate", TorrType::Real}, {"OtmDiscount", TorrType::Real},     {"OtmIncrementRate", TorrType::Real},
        {"OtmIncrement", TorrType::Real},    {"OtmTaxRate", TorrType::Real},      {"OtmQnt", TorrType::Money},
        {"OtmTax", TorrType::Money},         {"OtmNote", TorrType::Text},         {"OrdID", TorrType::Int},
        {"OrdAccount", TorrType::Int},       {"OrdMuniment", TorrType::Int},      {"OrdCur", TorrType::Int},
        {"OrdSubAccount", TorrType::Int},    {"OrdAccDealer", TorrType::Int},     {"OrdBranch", TorrType::Int},
        {"OrdToBranch", TorrType::Int},      {"OrdWarehouse", TorrType::Int},     {"OrdToWarehouse", TorrType::Int},
        {"OrdDocType", TorrType::Int},       {"OrdEqu", TorrType::Real},          {"OrdDoc", TorrType::Text},
        {"OrdNote", TorrType::Text},         {"OrdDate", TorrType::Date},         {"OrdDeliverDate", TorrType::Date},
        {"OrdEndDate", TorrType::Date},      {"BtmElement", TorrType::Int},       {"MatClass", TorrType::Int},
        {"BtmDebit", TorrType::Money},       {"BtmCredit", TorrType::Money},      {"SumDictate", TorrType::Money},
        {"SumRepeal", TorrType::Money},      {"SumReceipt", TorrType::Money}};
    return fields;
}

// One row of a source statement: the fields of orrFields it has (the
// first of a name), null read as 0 or empty.
class TorrRow {
public:
    // Copies the values out of the command, so a row stays valid after the command has moved on or
    // been destroyed.
    explicit TorrRow(TkvcSQLCommand& vCommand) {
        for (const auto& [name, type] : orrFields()) {
            // The source statements select different columns. One that the current statement lacks
            // is passed over, and its accessor later gives the default.
            const TkvCustomField* field = vCommand.Field(name);
            if (field == nullptr) continue;
            TValue& value = FValues[name];
            switch (type) {
            case TorrType::Int: value.I = kvFields::ReadAsInt64(field); break;
            case TorrType::Money: value.M = kvFields::ReadAsCurrency(field); break;
            case TorrType::Real: value.R = kvFields::ReadAsDouble(field); break;
            // A null date is turned into the zero date here explicitly, before the reader is
            // called.
            case TorrType::Date: value.D = field->GetIsNull() ? TDateTime(0) : kvFields::ReadAsDateTime(field); break;
            case TorrType::Text: value.T = kvFields::ReadAsString(field); break;
            }
        }
    }
    Int64 Int(const std::string& vName) const { return Get(vName).I; }
    Currency Money(const std::string& vName) const { return Get(vName).M; }
    double Real(const std::string& vName) const { return Get(vName).R; }
    TDateTime Date(const std::string& vName) const { return Get(vName).D; }
    std::string Text(const std::string& vName) const { return Get(vName).T; }

private:
    // One entry per field, of which the constructor fills only the member that matches the field's
    // type; the others keep their defaults.
    struct TValue {
        Int64 I = 0;
        Currency M;
        double R = 0;
        TDateTime D = 0;
        std::string T;
    };
    // An unknown name gives the shared empty value instead of an error, so a misspelt field name
    // shows up only as zeros in the written documents. The reference stays valid as long as the
    // row does.
    const TValue& Get(const std::string& vName) const {
        static const TValue none;
        const auto found = FValues.find(vName);
        return found != FValues.end() ? found->second : none;
    }
    std::map<std::string, TValue> FValues;
};

// Reads the whole result into memory and closes the command before returning. The rounders can
// therefore run further statements on the source, and write to the target, while they walk the
// rows. The SQL text is run as given, with no parameters bound.
std::vector<TorrRow> orrRead(TkvcSQLTransaction& vSource, const std::string& vSQL) {
    std::vector<TorrRow> rows;
    std::unique_ptr<TkvcSQLCommand> command = vSource.CreateCommand(vSQL);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        rows.emplace_back(*command);
    return rows;
}

// The consecutive runs of vRows that vSame keeps together, each handed to vWrite.
void orrGroups(const std::vector<TorrRow>& vRows, const std::function<bool(const TorrRow&, const TorrRow&)>& vSame,
               const std::function<void(size_t First, size_t Last)>& vWrite) {
    // Only neighbours are compared, each with the first row of its run, so rows that belong
    // together have to be adjacent in vRows. Last is exclusive: for the masters 7, 7, 9 the calls
    // are (0, 2) and (2, 3). A run holds at least one row, so rows[First] can be read without a
    // test, and an empty vRows leads to no call.
    for (size_t first = 0; first < vRows.size();) {
        size_t last = first + 1;
        while (last < vRows.size() && vSame(vRows[first], vRows[last]))
            ++last;
        vWrite(first, last);
        first = last;
    }
}

// A parameter that is missing and one that is present but empty both count as 0, meaning not
// given.
Integer orrParam(IMiscParams& vParams, std::string_view vName) {
    const IParamItem* item = vParams.ItemOfName(vName);
    return item != nullptr && !item->GetIsEmpty() ? item->GetAsInteger() : 0;
}

// The session is checked along with the agent because the broker rounder goes straight on to the
// kinds of that session. Raising here stops a roll-over before it has read or written anything.
TordAgent& orrAgent() {
    TordAgent* agent = ordClasses::ordAgent();
    if (agent == nullptr || agent->Session() == nullptr)
        throw Exception("Cannot roll the orders over: the orders agent is not open");
    return *agent;
}

// The stock agent supplies the expense accounts for the vouchers, and to the broker rounder also
// the bill kind, so both rounders that write vouchers pass through here.
TstcAgent& orrStock() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw Exception("Cannot roll the orders over: the stock agent is not open");
    return *agent;
}

// Every line the rounders write: no barcode, no element accounts, no
// service, no factor, no model.
TBtmBand orrBand(const TorrRow& vRow) {
    // Copies what the line-based rounders share. Quantity and tax are left out on purpose: the
    // quantity differs by rounder, and only quotations carry the tax. Callers set these first,
    // then call Fixup, and register the band last.
    TBtmBand band = TBtmBand::Create(static_cast<Integer>(vRow.Int("OtmElement")));
    band.Unity = static_cast<Integer>(vRow.Int("OtmUnity"));
    band.Category = static_cast<Integer>(vRow.Int("OtmCategory"));
    band.Variety = static_cast<Integer>(vRow.Int("OtmVariety"));
    band.Batch = static_cast<Integer>(vRow.Int("OtmBatch"));
    band.UntSize = vRow.Real("OtmUntSize");
    band.Price = vRow.Real("OtmPrice");
    band.DiscountRate = vRow.Real("OtmDiscountRate");
    band.Discount = vRow.Real("OtmDiscount");
    band.IncrementRate = vRow.Real("OtmIncrementRate");
    band.Increment = vRow.Real("OtmIncrement");
    band.Note = vRow.Text("OtmNote");
    // A default only; the request rounder replaces it with the direction of its target kind.
    band.ElmDirection = 1;
    return band;
}

// The header copied from the first row of an order: its kind and account,
// dates, currency, document, dealer, branches and warehouses.
void orrHeader(TOrdWriter& vWriter, const TorrRow& vRow) {
    // Kind, account, dealer, branch and warehouse ids are carried over unchanged, so they have to
    // mean the same in the target as in the source. End date and document type are not set here;
    // the rounders that need them add them afterwards.
    vWriter.SetAccount(static_cast<Integer>(vRow.Int("OrdAccount")));
    vWriter.SetMuniment(static_cast<Integer>(vRow.Int("OrdMuniment")));
    // The new order is tied to no journal entry and no other order, since ids of source records
    // would not lead to the right records in the target.
    vWriter.SetJournal(0);
    vWriter.SetRefID(0);
    vWriter.SetDate(vRow.Date("OrdDate"));
    vWriter.SetCur(static_cast<Integer>(vRow.Int("OrdCur")));
    vWriter.SetEqu(vRow.Real("OrdEqu"));
    vWriter.SetDoc(vRow.Text("OrdDoc"));
    // The old id is kept at the front of the note, as the new order is saved as a new record.
    // Order 152 with the note "urgent" gets "[152] urgent"; with an empty note the trim leaves
    // "[152]".
    vWriter.SetNote(rtl::Trim(rtl::Format("[%d] %s", {vRow.Int("OrdID"), vRow.Text("OrdNote")})));
    vWriter.SetSubAccount(static_cast<Integer>(vRow.Int("OrdSubAccount")));
    vWriter.SetAccDealer(static_cast<Integer>(vRow.Int("OrdAccDealer")));
    vWriter.SetBranch(static_cast<Integer>(vRow.Int("OrdBranch")));
    vWriter.SetToBranch(static_cast<Integer>(vRow.Int("OrdToBranch")));
    vWriter.SetWarehouse(static_cast<Integer>(vRow.Int("OrdWarehouse")));
    vWriter.SetToWarehouse(static_cast<Integer>(vRow.Int("OrdToWarehouse")));
    vWriter.SetDeliverDate(vRow.Date("OrdDeliverDate"));
}

// The average cost per base unit of every material in warehouse vWarehouse
// of the source: stock value over quantity on hand, 0 for none on hand.
std::unordered_map<Integer, double> orrCosts(TkvcSQLTransaction& vSource, Integer vWarehouse) {
    // A material without cost rows in the warehouse gets no entry at all, so callers need a lookup
    // that copes with a missing key.
    std::unordered_map<Integer, double> costs;
    std::unique_ptr<TkvcSQLCommand> command = vSource.CreateCommand(
        "select \"BmcElement\", sum(\"BmcDebit\") - sum(\"BmcCredit\"), sum(\"BmcStock\") from \"BtmCosts\"\r\n"
        "where \"BmcWarehouse\" = ?Warehouse group by \"BmcElement\"");
    kvFields::WriteAsInteger(command->Param("Warehouse"), vWarehouse);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Currency onHand = kvFields::ReadAsCurrency(command->Fields()->Items(1));
        const Currency value = kvFields::ReadAsCurrency(command->Fields()->Items(2));
        // With 10 in, 4 out and a stock value of 90, the cost is 90 / (10 - 4) = 15. The zero test
        // comes first because the division has no meaning with nothing on hand.
        costs[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
            onHand == Currency() ? 0.0 : value.ToDouble() / onHand.ToDouble();
    }
    return costs;
}

} // namespace

// ---------------------------------------------------------------- broker warehouses

void TBrokerWarhousesRounder::DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget,
                                          IMiscParams& vParams) {
    // Carries the goods still lying in broker warehouses into the target as opening bills with
    // their vouchers. The agent comes first because the kind of bill to write is looked up in its
    // session.
    TordAgent& agent = orrAgent();
    const TArrList<Integer> kinds = agent.Session()->Muniments().EnumGuid("OpenBill");
    // Without an opening bill kind there is nothing to write the stock as, so the rounder ends
    // quietly. If there are several, the first is taken.
    if (kinds.FCount == 0) return;
    const Integer kindID = kinds.FList[0];
    TstcAgent& stock = orrStock();
    // May be null. It is used only for the fallback account below, which allows for that.
    const TstcBaseBillMuniment* kind = stock.FindBilMuniment(kindID);
    // The bills counted are those made from an order of the same kind, with lines in a warehouse
    // marked as a broker's. Quantities are summed by the order's branch and warehouse and by
    // material, and the having clause keeps only what has more in than out, so the quantities
    // computed below are positive.
    const std::vector<TorrRow> rows = orrRead(
        vSource,
        "with \"BtmCTE\" as (select \"OrdBranch\", \"OrdWarehouse\", \"BtmElement\", sum(\"BtmDebit\") \"BtmDebit\", "
        "sum(\"BtmCredit\") \"BtmCredit\" from \"BilItems\"\r\n"
        "left join \"Bills\" on \"BilID\" = \"BtmMaster\"\r\n"
        "inner join \"Orders\" on \"OrdID\" = \"BilRefID\" and \"OrdMuniment\" = \"BilMuniment\"\r\n"
        "inner join \"Warehouses\" ww on ww.\"ElmID\" = \"BtmWarehouse\" and ww.\"WhrIsBroker\" = True\r\n"
        "group by \"OrdBranch\", \"OrdWarehouse\", \"BtmElement\"\r\nhaving sum(\"BtmDebit\")>sum(\"BtmCredit\"))\r\n"
        "select \"BtmElement\", \"OrdBranch\", \"OrdWarehouse\", \"BtmDebit\", \"BtmCredit\", \"MatClass\" from "
        "\"BtmCTE\"\r\nleft join \"Materials\" on \"ElmID\" = \"BtmElement\"\r\norder by \"OrdWarehouse\", "
        "\"BtmElement\"");
    // Besides saving work, this guarantees the first row that is read further down to choose the
    // initial cost table.
    if (rows.empty()) return;
    // The account given for the roll-over wins; next comes the account of the bill kind, and 0 if
    // that kind was not found.
    const Integer account = orrParam(vParams, "AccProfitLoss") != 0 ? orrParam(vParams, "AccProfitLoss")
                            : kind != nullptr                       ? kind->Account()
                                                                    : 0;
    // Expenses and material classes are the same for all bills, so they are built once here and
    // handed to each voucher.
    const TAccExpensesArr expenses = stock.BuildAccExpenses();
    const TMatClassesItems classes(&vSource);
    TElmUnits units(vSource);
    // The units have to be loaded before the loop asks for base units.
    units.LoadData();
    const TAccAgent* accounts = vqaClasses::AccAgent();
    // Without an accounting agent the currency stays 0 and the bills are still written.
    const Integer baseCur = accounts != nullptr ? accounts->BaseCur().ID : 0;
    Integer costsOf = static_cast<Integer>(rows.front().Int("OrdWarehouse"));
    // The cost table of one warehouse is kept at a time. As the rows are sorted by warehouse
    // first, it is loaded once for each warehouse rather than once for each bill.
    std::unordered_map<Integer, double> costs = orrCosts(vSource, costsOf);
    orrGroups(
        rows,
        [](const TorrRow& a, const TorrRow& b) {
            return a.Int("OrdBranch") == b.Int("OrdBranch") && a.Int("OrdWarehouse") == b.Int("OrdWarehouse");
        },
        [&](size_t vFirst, size_t vLast) {
            const Integer warehouse = static_cast<Integer>(rows[vFirst].Int("OrdWarehouse"));
            // costsOf has to change together with costs; otherwise the next bill would be priced
            // from the wrong warehouse.
            if (warehouse != costsOf) {
                costs = orrCosts(vSource, warehouse);
                costsOf = warehouse;
            }
            // A fresh writer for each run, so no header value or line of the previous bill carries
            // over.
            TBilWriter writer(0);
            writer.SetMuniment(kindID);
            writer.SetAccount(account);
            writer.SetJournal(0);
            writer.SetRefID(0);
            // The bill sums up many earlier ones and has no date of its own to inherit, so it
            // takes the moment of the roll-over.
            writer.SetDate(rtl::Now());
            writer.SetCur(baseCur);
            // The rate 1 belongs to the base currency set just above.
            writer.SetEqu(1);
            writer.SetDoc({});
            writer.SetNote("[Orders]");
            writer.SetSubAccount(0);
            writer.SetAccDealer(0);
            writer.SetBranch(static_cast<Integer>(rows[vFirst].Int("OrdBranch")));
            writer.SetWarehouse(warehouse);
            for (size_t i = vFirst; i < vLast; ++i) {
                const TorrRow& row = rows[i];
                const Integer element = static_cast<Integer>(row.Int("BtmElement"));
                TBtmBand band = TBtmBand::Create(element);
                const TUnityItem* base = units.BaseUnity(element);
                // A material without a base unit gets unit 0 and its line is still written.
                band.Unity = base != nullptr ? base->UntID : 0;
                // Only what is left is carried over: 10 in and 4 out give a line of 6. The unit
                // size is 1 because quantity and cost are both counted in base units.
                band.Qnt = row.Money("BtmDebit") - row.Money("BtmCredit");
                band.UntSize = 1;
                const auto cost = costs.find(element);
                // A material with stock but no cost entry is carried over at price 0 rather than
                // being dropped.
                band.Price = cost != costs.end() ? cost->second : 0.0;
                band.ElmClassID = static_cast<Integer>(row.Int("MatClass"));
                band.ElmDirection = 1;
                (void)band.Fixup(1);
                writer.RegisterBand(band, true);
            }
            // The bill has to be written first: the voucher needs the id that Write returns. Both
            // go through the target transaction.
            const Int64 id = writer.Write(vTarget);
            writer.WriteVoucher(vTarget, id, classes, expenses);
        });
}

// ---------------------------------------------------------------- quotations

void TQuotationOrdersRounder::DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget,
                                          IMiscParams& /*vParams*/) {
    // Copies the quotations that are still open as new orders of the same kind. The agent is
    // needed to find each order's kind, whose direction goes into the line calculation.
    TordAgent& agent = orrAgent();
    // A quotation without an end date counts as open, and one that ends today is still taken; the
    // day is that of the source database. Sorting by order and then line number keeps the lines of
    // an order together for orrGroups and in their old sequence.
    const std::vector<TorrRow> rows = orrRead(
        vSource, "select * from \"viewOrdItems\"\r\n"
                 "inner join \"Muniments\" mm on mm.\"MunID\" = \"OtmMuniment\" and mm.\"MunGuid\" = "
                 "any('{ordBuyQuotation, ordSaleQuotation}')\r\n"
                 "where \"OrdEndDate\" is null or \"OrdEndDate\" >= current_date\r\n"
                 "order by \"OtmMuniment\", \"OtmMaster\", \"OtmNumber\"");
    orrGroups(
        rows, [](const TorrRow& a, const TorrRow& b) { return a.Int("OtmMaster") == b.Int("OtmMaster"); },
        [&](size_t vFirst, size_t vLast) {
            const TorrRow& head = rows[vFirst];
            const TCustomOrderMuniment* kind = agent.FindOrdMuniment(static_cast<Integer>(head.Int("OrdMuniment")));
            // An order whose kind is not loaded has no direction to calculate with. It is logged
            // and passed over, and the return leaves only this group, so the remaining quotations
            // are still copied.
            if (kind == nullptr) {
                prmClasses::LogWriteln("[Orders] quotation %d skipped: its kind %d is not loaded",
                                       {head.Int("OrdID"), head.Int("OrdMuniment")});
                return;
            }
            TOrdWriter writer(0);
            orrHeader(writer, head);
            // Set here because the shared header leaves it out; without it a limited quotation
            // would become open-ended in the target.
            writer.SetEndDate(head.Date("OrdEndDate"));
            for (size_t i = vFirst; i < vLast; ++i) {
                TBtmBand band = orrBand(rows[i]);
                // The full quantity is taken, not a remainder, and the line keeps its tax rate and
                // tax amount. No voucher follows, unlike for broker stock and requests.
                band.Qnt = rows[i].Money("OtmQnt");
                band.TaxRate = rows[i].Real("OtmTaxRate");
                band.Tax = rows[i].Money("OtmTax");
                (void)band.Fixup(kind->Direction());
                writer.RegisterBand(band, true);
            }
            (void)writer.Write(vTarget);
        });
}

// ---------------------------------------------------------------- requests

void TRequestOrdersRounder::DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget,
                                        IMiscParams& vParams) {
    // Turns the source's open requests into requests of the kinds chosen for the roll-over, one
    // for the buying and one for the selling side. Unlike the quotation rounder, it replaces kind
    // and account.
    TordAgent& agent = orrAgent();
    TCustomOrderMuniment* buyKind = agent.FindOrdMuniment(orrParam(vParams, "OrdBuyRequestMun"));
    TCustomOrderMuniment* saleKind = agent.FindOrdMuniment(orrParam(vParams, "OrdSaleRequestMun"));
    // One kind is enough to go on; requests of the other side are then skipped one by one with a
    // log line.
    if (buyKind == nullptr && saleKind == nullptr) return;
    // The join with the totals is made per line, so a line whose debit equals its credit drops out
    // while the other lines of its order stay. An order with no line left does not appear at all.
    const std::vector<TorrRow> rows = orrRead(
        vSource,
        "select * from \"OrdItems\"\r\n"
        "left join \"viewOrders\" on \"OrdID\" = \"OtmMaster\"\r\n"
        "inner join \"Muniments\" mm on mm.\"MunID\" = \"OtmMuniment\" and mm.\"MunGuid\" = any('{ordBuyRequest, "
        "ordSaleRequest}')\r\n"
        "inner join \"OrdTotals\" on \"OdtMaster\" = \"OtmMaster\" and \"OdtNumber\" = \"OtmNumber\" and "
        "\"OdtDebit\"<>\"OdtCredit\"\r\n"
        "order by mm.\"MunGuid\", \"OtmMaster\", \"OtmNumber\"");
    if (rows.empty()) return;
    // Account labels by id, loaded in one go so that the loop needs no query for each order. They
    // are wanted for the notes, because the new order no longer carries its old account.
    std::map<Int64, std::string> accounts;
    {
        std::unique_ptr<TkvcSQLCommand> command =
            vSource.CreateCommand("select \"ElmID\", \"ElmCode\", \"ElmName\" from \"Accounts\"");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            accounts[kvFields::ReadAsInt64(command->Fields()->Items(0))] =
                prmStrings::MergeCode(kvFields::ReadAsString(command->Fields()->Items(1)),
                                      kvFields::ReadAsString(command->Fields()->Items(2)));
    }
    // Fetched after the test for empty rows, so the stock agent has to be open only when there is
    // something to write.
    const TAccExpensesArr expenses = orrStock().BuildAccExpenses();
    const TMatClassesItems classes(&vSource);
    orrGroups(
        rows, [](const TorrRow& a, const TorrRow& b) { return a.Int("OtmMaster") == b.Int("OtmMaster"); },
        [&](size_t vFirst, size_t vLast) {
            const TorrRow& head = rows[vFirst];
            const TCustomOrderMuniment* kind = agent.FindOrdMuniment(static_cast<Integer>(head.Int("OrdMuniment")));
            if (kind == nullptr || !kind->IsOrdRequests()) return;
            // Direction 1 picks the buying kind, any other direction the selling kind. The side
            // comes from the source order's own kind, not from its quantities.
            TCustomOrderMuniment* target = kind->Direction() == 1 ? buyKind : saleKind;
            if (target == nullptr) {
                // The roll-over named no request kind of this side.
                prmClasses::LogWriteln("[Orders] request %d skipped: no request kind of its side was given",
                                       {head.Int("OrdID")});
                return;
            }
            TOrdWriter writer(0);
            // Account and kind come from the target kind and not from the row, which is why
            // orrHeader is not used here.
            writer.SetAccount(target->Account());
            writer.SetMuniment(target->ID());
            writer.SetJournal(0);
            writer.SetRefID(0);
            writer.SetDate(head.Date("OrdDate"));
            writer.SetCur(static_cast<Integer>(head.Int("OrdCur")));
            writer.SetEqu(head.Real("OrdEqu"));
            writer.SetDoc(head.Text("OrdDoc"));
            const auto account = accounts.find(head.Int("OrdAccount"));
            // The label of the old account goes in front of the note, where the other orders carry
            // their old id. If the account is not found the brackets stay empty, as in "[]
            // urgent".
            writer.SetNote(rtl::Trim(rtl::Format(
                "[%s] %s", {account != accounts.end() ? account->second : std::string(), head.Text("OrdNote")})));
            writer.SetSubAccount(static_cast<Integer>(head.Int("OrdSubAccount")));
            writer.SetAccDealer(static_cast<Integer>(head.Int("OrdAccDealer")));
            writer.SetBranch(static_cast<Integer>(head.Int("OrdBranch")));
            writer.SetWarehouse(static_cast<Integer>(head.Int("OrdWarehouse")));
            writer.SetDeliverDate(head.Date("OrdDeliverDate"));
            for (size_t i = vFirst; i < vLast; ++i) {
                TBtmBand band = orrBand(rows[i]);
                // The sign is removed because the side is expressed by the direction: the target's
                // direction is set on the band, in place of the default from orrBand, and also
                // passed to Fixup.
                band.Qnt = rows[i].Money("OtmQnt").Abs();
                band.ElmDirection = target->Direction();
                (void)band.Fixup(target->Direction());
                writer.RegisterBand(band, true);
            }
            // The order is written before its voucher, which needs the new id.
            const Int64 id = writer.Write(vTarget);
            writer.WriteVoucher(vTarget, id, classes, expenses);
        });
}

// ---------------------------------------------------------------- transfer dictates

void TTransDictateRounder::DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget,
                                       IMiscParams& /*vParams*/) {
    // Each transfer document's dictate ("Link"): a dictate itself, a
    // delivery the dictate it was made from, a receipt or a delivery's
    // repeal the dictate of the delivery it was made from.
    const std::vector<TorrRow> rows = orrRead(
        vSource,
        "with \"LinkCTE\" as (select o.\"OrdID\" \"ID\", case when m.\"MunGuid\" = 'ordTransDictate' then o.\"OrdID\" "
        "when pm.\"MunGuid\" = 'ordTransDictate' then p.\"OrdID\" else p.\"OrdRefID\" end \"Link\" from \"Orders\" o\r\n"
        "inner join \"Muniments\" m on m.\"MunID\" = o.\"OrdMuniment\" and m.\"MunGuid\" like 'ordTrans%'\r\n"
        "left join \"Orders\" p on p.\"OrdID\" = o.\"OrdRefID\"\r\n"
        "left join \"Muniments\" pm on pm.\"MunID\" = p.\"OrdMuniment\"),\r\n"
        "\"OtmCTE\" as (select \"Link\" \"Master\", \"OtmNumber\" \"Number\", sum(\"OtmTransDictate\") "
        "\"OtmTransDictate\", sum(\"OtmTransDeliver\") \"OtmTransDeliver\", sum(\"OtmTransDeliverRepeal\") "
        "\"OtmTransDeliverRepeal\", sum(\"OtmTransReceipt\") \"OtmTransReceipt\" from \"viewOrdItems\"\r\n"
        "inner join \"Materials\" on \"ElmID\" = \"OtmElement\"\r\n"
        "left join \"LinkCTE\" on \"ID\" = \"OtmMaster\"\r\n"
        "group by \"Link\", \"OtmNumber\"\r\n"
        "having sum(\"OtmTransDictate\")<>0 and (sum(\"OtmTransDictate\") - "
        "sum(\"OtmTransDeliverRepeal\"))<>sum(\"OtmTransReceipt\"))\r\n"
        "select \"OtmCTE\".\"OtmTransDictate\" \"SumDictate\", \"OtmCTE\".\"OtmTransDeliverRepeal\" \"SumRepeal\", "
        "\"OtmCTE\".\"OtmTransReceipt\" \"SumReceipt\", v.* from \"OtmCTE\"\r\n"
        "left join \"viewOrdItems\" v on v.\"OtmMaster\" = \"Master\" and v.\"OtmNumber\" = \"Number\"\r\n"
        "order by v.\"OtmMuniment\", \"Master\", \"Number\"");
    // The joined rows are the dictate's own lines, so each run is one dictate. A line remains when
    // its dictated quantity is not 0 and, less the repeals, differs from what was received. The
    // movements are matched to it by line number, so deliveries and receipts count towards the
    // dictate's line of the same number.
    orrGroups(
        rows, [](const TorrRow& a, const TorrRow& b) { return a.Int("OtmMaster") == b.Int("OtmMaster"); },
        [&](size_t vFirst, size_t vLast) {
            const TorrRow& head = rows[vFirst];
            TOrdWriter writer(0);
            orrHeader(writer, head);
            // Added here because the shared header does not copy the document type.
            writer.SetDocType(static_cast<Integer>(head.Int("OrdDocType")));
            for (size_t i = vFirst; i < vLast; ++i) {
                const TorrRow& row = rows[i];
                TBtmBand band = orrBand(row);
                // What is still to arrive: 100 dictated, 20 repealed and 50 received leave 100 -
                // (20 + 50) = 30. Goods delivered but not yet received still count as open. The
                // having clause has already dropped the lines where this comes to 0.
                band.Qnt = (row.Money("SumDictate") - (row.Money("SumRepeal") + row.Money("SumReceipt"))).Abs();
                (void)band.Fixup(1);
                writer.RegisterBand(band, true);
            }
            (void)writer.Write(vTarget);
        });
}

// ---------------------------------------------------------------- the agent's rounders

void TordAgent::DoEnumDataRounders(TvqeDataRounderClassList& vList) {
    // The base agent's rounders are added first, then these four. Each entry pairs a name with a
    // static function, so no rounder object is created; a new rounder has to be added here to be
    // offered.
    TvqeAgent::DoEnumDataRounders(vList);
    vList.Add({"TBrokerWarhousesRounder", &TBrokerWarhousesRounder::DoRoundData});
    vList.Add({"TQuotationOrdersRounder", &TQuotationOrdersRounder::DoRoundData});
    vList.Add({"TRequestOrdersRounder", &TRequestOrdersRounder::DoRoundData});
    vList.Add({"TTransDictateRounder", &TTransDictateRounder::DoRoundData});
}

// ---------------------------------------------------------------- the bare line list

namespace {

// The columns after the order and its kind, with their arrays' types.
const stcClasses::TStcColumns& OtmxxColumns() {
    // The order of this table is binding: CreateBandsScript fills the columns by position, so an
    // added, removed or moved column needs the same change there. Each type has to suit the values
    // written at its position.
    static const stcClasses::TStcColumns columns = {
        {"OtmNumber", "integer"},          {"OtmFace", "integer"},           {"OtmRefID", "bigint"},
        {"OtmBarcode", "text"},            {"OtmElement", "integer"},        {"OtmUnity", "integer"},
        {"OtmCategory", "integer"},        {"OtmVariety", "integer"},        {"OtmUntSize", "double precision"},
        {"OtmQnt", "numeric"},             {"OtmPrice", "double precision"}, {"OtmDiscountRate", "double precision"},
        {"OtmDiscount", "double precision"}, {"OtmIncrementRate", "double precision"},
        {"OtmIncrement", "double precision"}, {"OtmTaxRate", "double precision"}, {"OtmTax", "numeric"},
        {"OtmFactor", "numeric"},          {"OtmSumFactor", "numeric"},      {"OtmKind", "integer"},
        {"OtmNote", "text"},               {"OtmIsAuto", "boolean"}};
    return columns;
}

} // namespace

// Added up in Currency, not in floating point, so the total agrees with the factors as stored. An
// empty list gives 0.
Currency TOtmxxBandList::SumFactor() const {
    Currency sum;
    for (Integer i = 0; i < Count(); ++i)
        sum += Items(i)->Factor;
    return sum;
}

std::unique_ptr<TStcBoundRows> TOtmxxBandList::CreateBandsScript(Int64 /*vID*/, Int64 vRefID, Integer vMun) const {
    // Null tells WriteOtmData that there is nothing to insert.
    if (Count() == 0) return nullptr;
    // Order id and kind are the same for every line, so they are single parameters and not arrays.
    // The id is bound only when the rows are executed, which is why the vID passed in here is not
    // used.
    auto rows = std::make_unique<TStcBoundRows>(
        stcClasses::BoundRowsSQL("OrdItems",
                                 {{"OtmMaster", "cast(?Master as bigint)"},
                                  {"OtmMuniment", "cast(?OtmMuniment as integer)"}},
                                 OtmxxColumns()),
        stcClasses::ColumnNames(OtmxxColumns()));
    // Handed over as text; the cast in the statement turns it back into an integer.
    rows->SetScalar("OtmMuniment", std::to_string(vMun));
    // Computed once before the loop, as it would otherwise run through the whole list again for
    // each line.
    const Currency sumFactor = SumFactor();
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& band = *Items(i);
        // Counts through the columns in the order of OtmxxColumns. Each line below takes the next
        // position, so none may be skipped, even for an empty value.
        size_t c = 0;
        rows->Column(c++).Int(band.Number);
        rows->Column(c++).Int(band.Face);
        // A line without a reference of its own takes that of the document: with 0 in the band and
        // 88 in vRefID, 88 is stored.
        rows->Column(c++).Key(band.RefID != 0 ? band.RefID : vRefID);
        rows->Column(c++).Text(band.Barcode);
        rows->Column(c++).Key(band.Element);
        rows->Column(c++).Key(band.Unity);
        rows->Column(c++).Key(band.Category);
        rows->Column(c++).Key(band.Variety);
        rows->Column(c++).Double(band.UntSize, adFinite);
        rows->Column(c++).Money(band.Qnt);
        rows->Column(c++).Double(band.Price, adFinite);
        rows->Column(c++).Double(band.DiscountRate, adFinite);
        rows->Column(c++).Double(band.Discount, adFinite);
        rows->Column(c++).Double(band.IncrementRate, adFinite);
        rows->Column(c++).Double(band.Increment, adFinite);
        rows->Column(c++).Double(band.TaxRate, adFinite);
        rows->Column(c++).Money(band.Tax);
        rows->Column(c++).Money(band.Factor);
        // Each line gets the total of the whole list beside its own factor: factors 2 and 3 are
        // stored as 2 with 5 and 3 with 5, so a line's share can be worked out without reading the
        // others.
        rows->Column(c++).Money(sumFactor);
        rows->Column(c++).Int(band.Kind);
        rows->Column(c++).Text(band.Note);
        rows->Column(c++).Bool(band.Auto);
        // Closes the row once all its columns are filled; the next pass starts again at the first
        // column.
        rows->NextRow();
    }
    return rows;
}

// Inserts all the lines with one statement inside the caller's transaction. The order's id has to
// be known already, so the order itself is written first.
void TOtmxxBandList::WriteOtmData(Int64 vID, Int64 vRefID, Integer vMun, TkvcSQLTransaction& vTransaction) const {
    const std::unique_ptr<TStcBoundRows> rows = CreateBandsScript(vID, vRefID, vMun);
    // An empty list sends no statement at all.
    if (!rows) return;
    // Recorded before execution, so in debug mode the statement can still be seen when the insert
    // fails.
    if (prmClasses::IsDebugMode()) prmSQL::RecentSQL(rows->SQL());
    // Here the order's id finally reaches the rows, after CreateBandsScript has left it open.
    rows->Execute(vTransaction, vID, "OrdItems");
}
