// Part of the unit stcClasses: the opening bills of a new year's database,
// the closing-stock entries and the stock items of the statements.

#include "modules/stock/agent/stcClassesYearEnd.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClassesClosing.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlPropTables.h"

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The texts of a JSON array of strings as PostgreSQL's to_json writes them;
// empty for null or no array.
std::vector<std::string> syeJsonTexts(const std::string& vText) {
    std::vector<std::string> texts;
    // Text ahead of the bracket is skipped, and a text without one gives an empty list, so a
    // position without serials needs no case of its own.
    size_t i = vText.find('[');
    if (i == std::string::npos) return texts;
    while (true) {
        // Jumps to the next opening quote, so commas and blanks between the strings need no
        // parsing. When no quote is left, the array is done.
        i = vText.find('"', i);
        if (i == std::string::npos) break;
        std::string text;
        // Only an unescaped quote ends the string: a backslash takes the character after it along
        // in the branch below, so "a\"b" is read as one text of three characters.
        for (++i; i < vText.size() && vText[i] != '"'; ++i) {
            char c = vText[i];
            if (c == '\\' && i + 1 < vText.size()) {
                const char e = vText[++i];
                switch (e) {
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'u':
                    if (i + 4 < vText.size()) {
                        const unsigned long code = std::stoul(vText.substr(i + 1, 4), nullptr, 16);
                        i += 4;
                        c = static_cast<char>(code & 0x7F);
                    }
                    break;
                // A quote, backslash or slash after a backslash stands for itself.
                default: c = e;
                }
            }
            text += c;
        }
        texts.push_back(std::move(text));
        // Steps past the closing quote. Without it the next find would take that quote for an
        // opening one and read the comma between two strings as a text.
        ++i;
    }
    return texts;
}

// The average cost per base unit of every material in warehouse vWarehouse
// of the source: stock value over quantity on hand, 0 for none on hand.
std::unordered_map<Integer, double> syeCosts(TkvcSQLTransaction& vSource, Integer vWarehouse) {
    std::unordered_map<Integer, double> costs;
    // There is no date limit: the sums cover every cost row of the warehouse, over all its
    // branches. A material without a cost row there gets no entry in the map, and the caller has
    // to allow for that.
    std::unique_ptr<TkvcSQLCommand> command = vSource.CreateCommand(
        "select \"BmcElement\", sum(\"BmcDebit\") - sum(\"BmcCredit\"), sum(\"BmcStock\") from \"BtmCosts\"\r\n"
        "where \"BmcWarehouse\" = ?Warehouse group by \"BmcElement\"");
    kvFields::WriteAsInteger(command->Param("Warehouse"), vWarehouse);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Currency onHand = kvFields::ReadAsCurrency(command->Fields()->Items(1));
        const Currency value = kvFields::ReadAsCurrency(command->Fields()->Items(2));
        // With 10 in, 4 out and a stock value of 30, 6 are on hand at 5 each. Nothing on hand is
        // caught first, as it would divide by zero.
        costs[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
            onHand == Currency() ? 0.0 : value.ToDouble() / onHand.ToDouble();
    }
    return costs;
}

// A parameter that is absent or empty counts as false.
bool syeFlag(IMiscParams& vParams, std::string_view vName) {
    const IParamItem* item = vParams.ItemOfName(vName);
    return item != nullptr && !item->GetIsEmpty() && item->GetAsBoolean();
}

// Absent or empty gives 0, which the caller takes as "not chosen".
Integer syeInteger(IMiscParams& vParams, std::string_view vName) {
    const IParamItem* item = vParams.ItemOfName(vName);
    return item != nullptr && !item->GetIsEmpty() ? item->GetAsInteger() : 0;
}

// The statement's parameter as a date; 0 when absent.
TDateTime syeDate(const vqaSheetClasses::TParamsPtr& vParams, std::string_view vName) {
    // Unlike the two readers above, this one also accepts a null parameter set, which reads as if
    // the parameter were absent.
    const IParamItem* item = vParams ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr && !item->GetIsEmpty() ? item->GetAsDateTime() : TDateTime(0);
}

Integer syeSheetInteger(const vqaSheetClasses::TParamsPtr& vParams, std::string_view vName) {
    const IParamItem* item = vParams ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr && !item->GetIsEmpty() ? item->GetAsInteger() : 0;
}

// What the statement's amounts are divided by. A missing or zero rate becomes 1, so the amounts
// then stay in the base currency and no division by zero arises.
double syeRate(const vqaSheetClasses::TParamsPtr& vParams) {
    const IParamItem* item = vParams ? vParams->ItemOfName("CurEqu") : nullptr;
    const double rate = item != nullptr && !item->GetIsEmpty() ? item->GetAsDouble() : 0.0;
    return rate == 0 ? 1.0 : rate;
}

// The statement items are given no transaction by their caller, so they read through the one of
// the current session. It stays the session's. Without it this throws, so callers can use the
// reference unchecked.
TkvcSQLTransaction& syeTransaction() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) throw EprmException("The stock items need a session with a transaction");
    return *transaction;
}

} // namespace

// ============================================================================
// The opening bills
// ============================================================================

void stcClasses::RoundOpenBills(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) {
    // Reads the stock left in vSource with one query, then writes one opening bill with its
    // voucher to vTarget for each pair of warehouse and branch. It neither commits nor rolls back
    // either transaction, so after an exception the caller has to roll back the bills already
    // written.
    TstcAgent* agent = stcClasses::stcAgent();
    TvqeSession* session = agent != nullptr ? agent->Session() : nullptr;
    if (session == nullptr) throw EprmException("Cannot write the opening bills: the stock agent is not open");
    const TArrList<Integer> kinds = session->Muniments().EnumGuid("OpenBill");
    // Without an opening bill kind nothing is written and no error is raised. When several kinds
    // carry the guid, the first one listed is used.
    if (kinds.FCount == 0) return;
    const Integer kindID = kinds.FList[0];
    const TstcBaseBillMuniment* kind = agent->FindBilMuniment(kindID);
    // A flag that is off adds up over that property: 3 of one variety and 4 of another become a
    // single line of 7. With it on they stay two lines.
    const bool byCategory = syeFlag(vParams, "SortCategory");
    const bool byVariety = syeFlag(vParams, "SortVariety");
    const bool byBatch = syeFlag(vParams, "SortBatch");
    // The account given in the parameters comes first, then the one of the bill kind, and 0 if the
    // kind is not found.
    const Integer account = syeInteger(vParams, "AccProfitLoss") != 0 ? syeInteger(vParams, "AccProfitLoss")
                            : kind != nullptr                       ? kind->Account()
                                                                    : 0;

    // The positions kept apart: always material, branch and warehouse.
    std::string keys = "\"BtmElement\", \"BtmBranch\", \"BtmWarehouse\"";
    // The same positions under the names of the serials query. Both lists must name the same
    // properties in the same order, since the serials are joined to the quantities on them.
    std::string serKeys = "\"BtsElement\", \"BtsBranch\", \"BtsWarehouse\"";
    std::string extra;
    std::string join;
    // Adds one optional property to all four pieces of the query at once, so that grouping, output
    // columns and join cannot drift apart.
    const auto keep = [&](bool vOn, const char* vBtm, const char* vBts) {
        if (!vOn) return;
        keys += std::string(", \"") + vBtm + "\"";
        serKeys += std::string(", \"") + vBts + "\"";
        extra += std::string(", b.\"") + vBtm + "\"";
        // Null never equals null in SQL. Without the coalesce a line with no category, variety or
        // batch would lose its serials.
        join += std::string(" and coalesce(b.\"") + vBtm + "\", 0) = coalesce(s.\"" + vBts + "\", 0)";
    };
    keep(byCategory, "BtmCategory", "BtsCategory");
    keep(byVariety, "BtmVariety", "BtsVariety");
    keep(byBatch, "BtmBatch", "BtsBatch");
    // Positions with more in than out are kept, and warehouses marked as broker are left out. A
    // serial counts as in stock when it stands on more lines of positive quantity than of
    // negative: received and sold is 1 against 1 and drops out, received, sold and returned is 2
    // against 1 and stays. The serials of a position come back as one JSON text. The order by
    // warehouse and branch is what the grouping loop below relies on.
    const std::string sql =
        "with \"BtmCTE\" as (select " + keys +
        ", sum(\"BtmDebit\") \"BtmDebit\", sum(\"BtmCredit\") \"BtmCredit\"\r\nfrom \"BilItems\"\r\n"
        "inner join \"Materials\" mm on mm.\"ElmID\" = \"BtmElement\"\r\n"
        "inner join \"Warehouses\" ww on ww.\"ElmID\" = \"BtmWarehouse\" and coalesce(ww.\"WhrIsBroker\", false) = "
        "false\r\ngroup by " +
        keys + "\r\nhaving sum(\"BtmDebit\") > sum(\"BtmCredit\")),\r\n"
               "\"SerCTE\" as (select \"BtsSerial\", \"BtmElement\" \"BtsElement\", \"BtmBranch\" \"BtsBranch\", "
               "\"BtmWarehouse\" \"BtsWarehouse\", \"BtmCategory\" \"BtsCategory\", \"BtmVariety\" \"BtsVariety\", "
               "\"BtmBatch\" \"BtsBatch\"\r\nfrom \"BtmSerials\" left join \"BilItems\" on \"BtmMaster\" = "
               "\"BtsMaster\" and \"BtmNumber\" = \"BtsNumber\"\r\ngroup by 1, 2, 3, 4, 5, 6, 7\r\n"
               "having sum(case when \"BtmQnt\" > 0 then 1 else 0 end) > sum(case when \"BtmQnt\" < 0 then 1 else 0 "
               "end)),\r\n\"SerialCTE\" as (select " +
        serKeys + ", to_json(array_agg(\"BtsSerial\"::text order by \"BtsSerial\"))::text \"BtsSerial\"\r\n"
                  "from \"SerCTE\" group by " +
        serKeys +
        ")\r\nselect b.\"BtmElement\", coalesce(b.\"BtmBranch\", 0), b.\"BtmWarehouse\", b.\"BtmDebit\", "
        "b.\"BtmCredit\", s.\"BtsSerial\", coalesce(m.\"MatClass\", 0)" +
        extra +
        "\r\nfrom \"BtmCTE\" b\r\nleft join \"Materials\" m on m.\"ElmID\" = b.\"BtmElement\"\r\n"
        "left join \"SerialCTE\" s on s.\"BtsElement\" = b.\"BtmElement\" and coalesce(s.\"BtsBranch\", 0) = "
        "coalesce(b.\"BtmBranch\", 0) and s.\"BtsWarehouse\" = b.\"BtmWarehouse\"" +
        join + "\r\norder by b.\"BtmWarehouse\", coalesce(b.\"BtmBranch\", 0), b.\"BtmElement\"";

    // One position left in stock, which becomes one bill line. A property that is not kept apart
    // stays 0.
    struct TsyeRow {
        Integer Element = 0, Branch = 0, Warehouse = 0, Class = 0, Category = 0, Variety = 0, Batch = 0;
        Currency Qnt;
        std::vector<std::string> Serials;
    };
    // All rows are held in memory and the query's command is gone before the first bill is
    // written.
    std::vector<TsyeRow> rows;
    {
        std::unique_ptr<TkvcSQLCommand> command = vSource.CreateCommand(sql);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const auto field = [&](Integer vIndex) { return command->Fields()->Items(vIndex); };
            TsyeRow row;
            row.Element = kvFields::ReadAsInteger(field(0));
            row.Branch = kvFields::ReadAsInteger(field(1));
            row.Warehouse = kvFields::ReadAsInteger(field(2));
            // Above 0 for every row, because the query keeps only positions whose debit exceeds
            // their credit.
            row.Qnt = kvFields::ReadAsCurrency(field(3)) - kvFields::ReadAsCurrency(field(4));
            row.Serials = syeJsonTexts(kvFields::ReadAsString(field(5)));
            row.Class = kvFields::ReadAsInteger(field(6));
            // The optional columns follow the seven fixed ones, and only those switched on exist,
            // in the order of the keep calls. With variety and batch on but category off, variety
            // is column 7 and batch column 8.
            Integer next = 7;
            if (byCategory) row.Category = kvFields::ReadAsInteger(field(next++));
            if (byVariety) row.Variety = kvFields::ReadAsInteger(field(next++));
            if (byBatch) row.Batch = kvFields::ReadAsInteger(field(next++));
            rows.push_back(std::move(row));
        }
    }
    // Must stay ahead of the code below, which reads the first row without checking.
    if (rows.empty()) return;

    // Units come from the source, material classes from the target. The ids of materials,
    // branches, warehouses and units are carried over unchanged, so the target has to know them
    // under the same ids.
    TElmUnits units(vSource);
    units.LoadData();
    const TMatClassesItems classes(&vTarget);
    const TAccExpensesArr expenses = agent->BuildAccExpenses();
    const TAccAgent* accounts = vqaClasses::AccAgent();
    const Integer baseCur = accounts != nullptr ? accounts->BaseCur().ID : 0;
    // Taken once, so that all the opening bills carry the same moment.
    const TDateTime now = rtl::Now();
    // Costs are loaded per warehouse and kept while the warehouse stays the same. As the rows are
    // sorted by warehouse first, each one is queried once, and its branches share the same average
    // cost.
    std::unordered_map<Integer, double> costs = syeCosts(vSource, rows.front().Warehouse);
    Integer costsOf = rows.front().Warehouse;
    // Each turn handles one run of rows with equal warehouse and branch. Rows of (1, 1), (1, 1)
    // and (1, 2) give two bills, with two lines and one. The inner loop always takes at least the
    // row it starts on, so the outer one moves forward.
    for (size_t first = 0; first < rows.size();) {
        const Integer branch = rows[first].Branch;
        const Integer warehouse = rows[first].Warehouse;
        if (warehouse != costsOf) {
            costs = syeCosts(vSource, warehouse);
            costsOf = warehouse;
        }
        TBilWriter writer(0);
        // The header is filled before any line is registered, since RegisterBand copies the
        // account, branch, date, currency and rate from the writer into each line.
        writer.SetAccount(account);
        writer.SetMuniment(kindID);
        writer.SetJournal(0);
        writer.SetRefID(0);
        writer.SetDate(now);
        writer.SetCur(baseCur);
        // The bill is in the base currency, so one unit of it is worth one.
        writer.SetEqu(1);
        writer.SetSubAccount(0);
        writer.SetAccDealer(0);
        writer.SetBranch(branch);
        writer.SetWarehouse(warehouse);
        size_t row = first;
        for (; row < rows.size() && rows[row].Branch == branch && rows[row].Warehouse == warehouse; ++row) {
            const TsyeRow& item = rows[row];
            TBtmBand band = TBtmBand::Create(item.Element);
            const TUnityItem* base = units.BaseUnity(item.Element);
            // A material without a base unit still gets its line, with unit 0.
            band.Unity = base != nullptr ? base->UntID : 0;
            band.Qnt = item.Qnt;
            // The quantity is stated in the base unit, so it needs no conversion, and the average
            // cost per base unit can serve as the price.
            band.UntSize = 1;
            const auto cost = costs.find(item.Element);
            // A material with no cost row in this warehouse is opened at price 0 instead of being
            // left out.
            band.Price = cost != costs.end() ? cost->second : 0.0;
            band.ElmClassID = item.Class;
            band.ElmDirection = 1;
            band.Category = item.Category;
            band.Variety = item.Variety;
            band.Batch = item.Batch;
            (void)band.Fixup(1);
            // Comes after Fixup, as the writer expects lines already fixed up for their direction,
            // and it stores a copy: a change made to the band after this call would not reach the
            // bill.
            writer.RegisterBand(band, true);
            // The serials are keyed by the line's Number, which RegisterBand has just set on this
            // band. Registered any earlier they would not belong to the line.
            for (const std::string& serial : item.Serials)
                writer.SerBuffer().RegisterSerial(band.Number, serial, 0);
        }
        // The bill goes first, because the voucher is written for the id that Write returns.
        const Int64 id = writer.Write(vTarget);
        writer.WriteVoucher(vTarget, id, classes, expenses);
        first = row;
    }
}

// ============================================================================
// The closing-stock entries
// ============================================================================

void TstcCloseBalanceAlter::DoAlter(TkvcSQLTransaction& vTR, TAccBalanceItems& vBalances, TManagedParams& vParams) {
    // Values the stock per material class and branch from the cost rows of the period and merges
    // one entry for each into vBalances, after the base class has done its part. The database is
    // only read here.
    TAccBalanceAlter::DoAlter(vTR, vBalances, vParams);
    // A parameter that is not there reads as 0, which below means no such account or, for a date,
    // no limit on that side.
    const auto integer = [&](std::string_view vName) {
        const PDataString value = vParams.Find(vName);
        return value != nullptr ? value.AsInteger() : 0;
    };
    const auto date = [&](std::string_view vName) {
        const PDataString value = vParams.Find(vName);
        return value != nullptr ? value.AsDateTime() : TDateTime(0);
    };
    const TDateTime from = date("FromDate");
    const TDateTime to = date("ToDate");
    std::string sql = "select coalesce(mm.\"MatClass\", 0), coalesce(\"BmcBranch\", 0), sum(\"BmcDebit\") "
                      "\"BmcDebit\", sum(\"BmcCredit\") \"BmcCredit\", sum(\"BmcStock\") \"BmcStock\"\r\n"
                      "from \"BtmCosts\" inner join \"Materials\" mm on mm.\"ElmID\" = \"BmcElement\"\r\nwhere true";
    // Each limit is added to the text only when given, and the same conditions guard the binding
    // below. The two have to be changed together.
    if (from.Value != 0) sql += " and \"BmcDate\" >= ?FromDate";
    if (to.Value != 0) sql += " and \"BmcDate\" < ?ToDate";
    sql += "\r\ngroup by 1, 2\r\norder by 1, 2";
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(sql);
    if (from.Value != 0) kvFields::WriteAsDateTime(command->Param("FromDate"), TDateTime(std::floor(from.Value)));
    // The limit is the start of the day after ToDate and is itself excluded, so the whole last day
    // counts: 45000.75 becomes "before 45001".
    if (to.Value != 0) kvFields::WriteAsDateTime(command->Param("ToDate"), TDateTime(std::floor(to.Value) + 1));
    const TMatClassesItems classes(&vTR);
    const TAccAgent* accounts = vqaClasses::AccAgent();
    const Integer baseCur = accounts != nullptr ? accounts->BaseCur().ID : 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Integer classID = kvFields::ReadAsInteger(command->Fields()->Items(0));
        const Integer branch = kvFields::ReadAsInteger(command->Fields()->Items(1));
        const Currency value = kvFields::ReadAsCurrency(command->Fields()->Items(4));
        std::string note = prmLangs::_("stocks->msgInventoryProof");
        // Read again for every row, so accounts taken from one class do not carry over to the
        // next. A class that is not found keeps these defaults and the plain note.
        Integer close = integer("AccClose");
        Integer final = integer("AccFinal");
        if (const TMatClassesItem* item = classes.GetMatClasses(classID)) {
            // Classes in perpetual inventory have their cost posted by the vouchers of the bills.
            // A closing entry would count it a second time.
            if (item->IsPerpetual()) continue;
            // An account set on the class wins over the parameter, separately for each of the two.
            if (item->MatClass().AccClose != 0) close = item->MatClass().AccClose;
            if (item->MatClass().AccFinal != 0) final = item->MatClass().AccFinal;
            note += " " + rtl::Format("[%s]", {item->Name()});
        }
        // An entry needs a value and both accounts. If one is missing the row is passed over
        // without an error.
        if (value == Currency() || close == 0 || final == 0) continue;
        // The detail stands on the closing account, while the balance item that holds it below
        // stands on the final account.
        TBalanceDetail detail = TBalanceDetail::Create(close, branch, baseCur);
        // The sign chooses the side and the amount itself stays positive: 250 is credited as 250,
        // -250 is debited as 250. Both amounts of a side are equal because the detail is in the
        // base currency.
        if (value < Currency()) {
            detail.FDebit = -value;
            detail.FCurDebit = -value;
        } else {
            detail.FCredit = value;
            detail.FCurCredit = value;
        }
        detail.FNote = note;
        TAccBalanceItem balance = TAccBalanceItem::Create(final);
        balance.AddDetail(detail);
        vBalances.Merge(balance);
    }
}

// ============================================================================
// The statement items
// ============================================================================

void TOpenStockSheetItem::DoCompute(TSheetData& /*vData*/, const vqaSheetClasses::TParamsPtr& vParams) {
    const TDateTime from = syeDate(vParams, "FromDate");
    const double rate = syeRate(vParams);
    const Integer branch = syeSheetInteger(vParams, "Branch");
    // Cleared first, so that a query giving no row leaves 0 and not the value of an earlier
    // computation.
    FItemValue = Currency();
    std::string sql;
    // With a start date the opening stock is the cost of everything before that day plus the
    // opening bills dated on the day itself: for 1 January, an opening bill entered that morning
    // counts and a purchase of the same day does not. Without a start date it is the total of the
    // opening bills.
    if (from.Value != 0)
        sql = "select sum(\"BmcStock\") \"BmcSumStock\" from \"BtmCosts\"\r\n"
              "left join \"BilItems\" on \"BtmMaster\" = \"BmcMaster\" and \"BtmNumber\" = \"BmcNumber\"\r\n"
              "left join \"Muniments\" on \"MunID\" = \"BtmMuniment\"\r\n"
              "inner join \"Materials\" on \"ElmID\" = \"BtmElement\"\r\n"
              "where (\"BtmDate\" < ?From or (\"BtmDate\" >= ?From and \"BtmDate\" < ?Next and \"MunGuid\" = "
              "'OpenBill'))";
    else
        sql = "select sum(\"BtmTotal\") \"BmcSumStock\" from \"BilItems\"\r\n"
              "inner join \"Muniments\" on \"MunID\" = \"BtmMuniment\" and \"MunGuid\" = 'OpenBill'\r\n"
              "inner join \"Materials\" on \"ElmID\" = \"BtmElement\"\r\nwhere true";
    // Works for both texts because each ends inside a where clause, the second one thanks to its
    // "where true".
    if (branch != 0) sql += " and \"BtmBranch\" = ?Branch";
    std::unique_ptr<TkvcSQLCommand> command = syeTransaction().CreateCommand(sql);
    if (from.Value != 0) {
        // The time of day is cut off, so From and Next enclose exactly the first day of the
        // period.
        kvFields::WriteAsDateTime(command->Param("From"), TDateTime(std::floor(from.Value)));
        kvFields::WriteAsDateTime(command->Param("Next"), TDateTime(std::floor(from.Value) + 1));
    }
    if (branch != 0) kvFields::WriteAsInteger(command->Param("Branch"), branch);
    // The sum is in the base currency and is brought to the statement's by division: 1000 at a
    // rate of 4 shows as 250.
    if (command->Execute(true) && !command->Done())
        FItemValue = stcClasses::MoneyQuotient(kvFields::ReadAsCurrency(command->Fields()->Items(0)), rate);
}

// Gives what the last DoCompute stored, so it has to be called after it.
TBalance TOpenStockSheetItem::GetValue() const {
    return TBalance(FItemValue);
}

void TFinalStockSheetItem::DoCompute(TSheetData& /*vData*/, const vqaSheetClasses::TParamsPtr& vParams) {
    // Computes two results from one query: the total in FItemValue, and in FAccounts, indexed by
    // account id, the share of each closing account, which DoCollectItems lists later.
    TkvcSQLTransaction& transaction = syeTransaction();
    vqClasses::InitDataKeyArray(&transaction, "Accounts", "ElmID", FAccounts);
    FItemValue.Clear();
    const double rate = syeRate(vParams);
    const Integer branch = syeSheetInteger(vParams, "Branch");
    const TDateTime to = syeDate(vParams, "ToDate");
    // The calendar's last day stands for no end.
    const bool hasTo = to.Value != 0 && to.Value < rtl::EncodeDate(9999, 1, 1).Value;
    // Classes sharing a closing account are summed into one row. The left joins keep materials
    // without a class, and classes without a closing account, as account 0, so their stock is not
    // lost from the total.
    std::string sql = "select coalesce(\"MtcsAccClose\", 0), aa.\"ElmName\", sum(\"BmcStock\") \"BmcStock\"\r\n"
                      "from \"BtmCosts\"\r\nleft join \"BilItems\" on \"BtmMaster\" = \"BmcMaster\" and \"BtmNumber\" "
                      "= \"BmcNumber\"\r\ninner join \"Materials\" mm on mm.\"ElmID\" = \"BmcElement\"\r\n"
                      "left join \"MatClasses\" on \"MtcsID\" = mm.\"MatClass\"\r\n"
                      "left join \"Accounts\" aa on aa.\"ElmID\" = \"MtcsAccClose\"\r\nwhere true";
    if (branch != 0) sql += " and \"BtmBranch\" = ?Branch";
    if (hasTo) sql += " and \"BtmDate\" < ?Next";
    sql += "\r\ngroup by \"MtcsAccClose\", aa.\"ElmName\"";
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(sql);
    if (branch != 0) kvFields::WriteAsInteger(command->Param("Branch"), branch);
    // The start of the day after ToDate, excluded, so that bills of the last day count whatever
    // their time.
    if (hasTo) kvFields::WriteAsDateTime(command->Param("Next"), TDateTime(std::floor(to.Value) + 1));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Integer account = kvFields::ReadAsInteger(command->Fields()->Items(0));
        const Currency value = stcClasses::MoneyQuotient(kvFields::ReadAsCurrency(command->Fields()->Items(2)), rate);
        const TBalance balance(value);
        FItemValue.Init(FItemValue.Debit + balance.Debit, FItemValue.Credit + balance.Credit);
        // Placed after the total is updated: stock without a closing account is part of the total
        // but gets no line of its own. It also keeps a negative id from turning into a huge index
        // below.
        if (account <= 0) continue;
        // The index is the account id itself, so an id past the end makes the array grow to id + 1
        // entries: id 120 needs 121.
        if (static_cast<size_t>(account) >= FAccounts.size()) FAccounts.resize(static_cast<size_t>(account) + 1);
        TDataKeyArrayRec& entry = FAccounts[static_cast<size_t>(account)];
        // Marks the entry as having stock, which is what DoCollectItems goes by.
        entry.Hit = 1;
        entry.Name = kvFields::ReadAsString(command->Fields()->Items(1));
        entry.Value = value;
    }
}

TBalance TFinalStockSheetItem::GetValue() const {
    return FItemValue;
}

void TFinalStockSheetItem::DoCollectItems(TSheetData& vData, TSheetElements* vList,
                                          const vqaSheetClasses::TParamsPtr& vParams, Integer vIndex,
                                          Integer vLevel) {
    // The base class collects first, then one line follows for each account with stock, in the
    // order of the account ids. It needs the FAccounts of a DoCompute made before.
    TCustomSheetItem::DoCollectItems(vData, vList, vParams, vIndex, vLevel);
    for (const TDataKeyArrayRec& entry : FAccounts) {
        // The array also holds entries that the query did not fill, such as the gaps left when it
        // grew.
        if (entry.Hit == 0) continue;
        (void)AddLine(vList, entry.Name, TBalance(entry.Value), TBalance(), vqaSheetClasses::clSheetNone,
                      vqaSheetClasses::clSheetNone, vIndex, vLevel, svtNormal);
    }
}

// Both tables chain to the one of TCustomSheetItem, the base of the two items.
const TPropTable TOpenStockSheetItem::Table{"TOpenStockSheetItem", &TCustomSheetItem::Table, {}, {}};
const TPropTable TFinalStockSheetItem::Table{"TFinalStockSheetItem", &TCustomSheetItem::Table, {}, {}};

namespace {

// Stands below the tables on purpose: statics of one source file are initialised from top to
// bottom, so the registrar finds its table ready.
const TPropTableRegistrar syeOpenTable(&TOpenStockSheetItem::Table);
const TPropTableRegistrar syeFinalTable(&TFinalStockSheetItem::Table);

// Hooks this unit into the program: the opening bills as a data rounder, the closing-stock entries
// as a balance alter and the two statement items as kinds of the sheets engine.
struct TsyeRegistrar {
    TsyeRegistrar() {
        stcClasses::AddDataRounder(TvqeDataRounderClass{"TOpenBillRounder", &stcClasses::RoundOpenBills});
        (void)vqaClasses::AccBalanceAlters().RegisterClass<TstcCloseBalanceAlter>();
        // Only the step is stored now and its body runs when the seeding calls it. The sheets
        // engine is thus not touched while statics are still being initialised, where the order
        // between source files is not fixed.
        stcClasses::AddSeedsStep([](TSeedItems* /*Seeds*/) {
            // The engine keeps its kinds for the process: made known once.
            static const bool registered = [] {
                SheetsEngine().RegisterItem<TOpenStockSheetItem>();
                SheetsEngine().RegisterItem<TFinalStockSheetItem>();
                return true;
            }();
            (void)registered;
        });
    }
};
// Constructing this object at program start is what runs the registrations, so it must stay
// although nothing refers to it.
const TsyeRegistrar syeRegistrar;

} // namespace
