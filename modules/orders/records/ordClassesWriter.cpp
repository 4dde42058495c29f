#include "modules/orders/records/ordClassesWriter.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesItems.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The columns of "OrdItems" a line writes after its master and kind, with
// the types of their arrays: the run the stock bill lines store too, between
// the order's own.
const stcClasses::TStcColumns& OrdLineColumns() {
    static const stcClasses::TStcColumns columns = [] {
        stcClasses::TStcColumns all = {{"OtmNumber", "integer"},
                                       {"OtmFace", "integer"},
                                       {"OtmModel", "bigint"},
                                       {"OtmRefID", "bigint"},
                                       {"OtmBatch", "integer"}};
        for (auto& column : stcClasses::BandAmountColumns("Otm"))
            all.push_back(std::move(column));
        for (auto& column :
             stcClasses::TStcColumns{{"OtmNote", "text"}, {"OtmKind", "integer"}, {"OtmIsAuto", "boolean"}})
            all.push_back(std::move(column));
        return all;
    }();
    return columns;
}

// Runs a command; a failure logs it with its parameters and propagates.
bool OrdExecute(TkvcSQLCommand& vCommand, bool vLoadFirst) {
    try {
        return vCommand.Execute(vLoadFirst);
    } catch (...) {
        prmDB::LogQuery(vCommand);
        throw;
    }
}

// A date of the header; 0 (none) is null.
void OrdWriteDate(TkvCustomField* vField, TDateTime vValue) {
    if (vValue == 0)
        vField->Clear();
    else
        kvFields::WriteAsDateTime(vField, vValue);
}

// The values of an order's insert and update beside the header's shared ones.
void OrdHeaderValues(TkvcSQLCommand& vCommand, TOrdWriter& vWriter) {
    kvFields::WriteAsDateTime(vCommand.Param("OrdDate"), vWriter.Date());
    OrdWriteDate(vCommand.Param("OrdDeliverDate"), vWriter.DeliverDate());
    OrdWriteDate(vCommand.Param("OrdEndDate"), vWriter.EndDate());
    kvFields::WriteAsInteger(vCommand.Param("OrdCount"), vWriter.Count() - vWriter.AutoCount());
}

} // namespace

// ============================================================================
// The side rows' statements
// ============================================================================

std::unique_ptr<TStcBoundRows> TOtmSerialsBuffer::DoInitBuffer() const {
    return std::make_unique<TStcBoundRows>(
        stcClasses::BoundRowsSQL(
            "OtmSerials", "OtsMaster",
            {{"OtsNumber", "integer"}, {"OtsIndex", "integer"}, {"OtsSerial", "text"}, {"OtsSerialID", "bigint"}}),
        std::vector<std::string>{"OtsNumber", "OtsIndex", "OtsSerial", "OtsSerialID"});
}

std::unique_ptr<TStcBoundRows> TOtmTaxesBuffer::DoInitBuffer() const {
    return std::make_unique<TStcBoundRows>(
        stcClasses::BoundRowsSQL(
            "OtmTaxes", "OtxMaster",
            {{"OtxNumber", "integer"}, {"OtxTax", "integer"}, {"OtxTaxRate", "numeric"}, {"OtxTaxValue", "numeric"}}),
        std::vector<std::string>{"OtxNumber", "OtxTax", "OtxTaxRate", "OtxTaxValue"});
}

// ============================================================================
// TOrdWriter
// ============================================================================

TOrdWriter::TOrdWriter(Int64 vID)
    : TCustomBilWriter(vID), FDscBuffer(std::make_unique<TOtmDescriptorsBuffer>()),
      FSerBuffer(std::make_unique<TOtmSerialsBuffer>()), FTaxBuffer(std::make_unique<TOtmTaxesBuffer>()),
      FAutoProdBuffer(std::make_unique<TAutoProdsBuffer>()) {}

TOrdWriter::~TOrdWriter() = default;

Currency TOrdWriter::SrvTotal() const {
    Currency total;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->IsService) total += Items(i)->CurTotal();
    return total;
}

Currency TOrdWriter::SrvTaxTotal() const {
    Currency total;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->IsService) total += Items(i)->Tax;
    return total;
}

Currency TOrdWriter::InCurTotal() const {
    Currency total;
    for (Integer i = 0; i < Count(); ++i)
        if (!Items(i)->IsService && Items(i)->IsDebit()) total += Items(i)->CurTotal();
    return total;
}

Currency TOrdWriter::OutCurTotal() const {
    Currency total;
    for (Integer i = 0; i < Count(); ++i)
        if (!Items(i)->IsService && !Items(i)->IsDebit()) total -= Items(i)->CurTotal();
    return total;
}

Integer TOrdWriter::AutoCount() const {
    Integer count = 0;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Auto) ++count;
    return count;
}

TCustomOrderMuniment* TOrdWriter::OrdMunItem() {
    if (FOrdMunItem == nullptr && FMuniment != 0) {
        if (TordAgent* agent = ordClasses::ordAgent()) FOrdMunItem = agent->FindOrdMuniment(FMuniment);
    }
    return FOrdMunItem;
}

void TOrdWriter::RegisterBand(TBtmBand& vBand, bool vFix) {
    if (vFix) {
        vBand.Account = FAccount;
        vBand.Branch = FBranch;
        vBand.SubAccount = FSubAccount;
        vBand.Warehouse = FWarehouse;
        vBand.Date = FDate;
        vBand.Cur = FCur;
        vBand.Equ = FEqu;
        if (vBand.RefID == 0) vBand.RefID = FRefID;
    }
    const TCustomOrderMuniment* kind = OrdMunItem();
    vBand.IgnoreTax = kind == nullptr || kind->AccTax() == 0;
    vBand.Number = Count();
    vBand.Index = Count();
    (void)Add(vBand);
}

void TOrdWriter::LoadCostPrice() {
    const TCustomOrderMuniment* kind = OrdMunItem();
    if (kind == nullptr || kind->MunData().Kind != 14) return;
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw Exception("Cannot price the order's lines: the stock agent is not open");
    TStackElementsArr stacks = stcClasses::LookupStackElements(*agent, FBilID, FWarehouse, FDate, BtmElements());
    const std::vector<double> costs =
        stcClasses::LookupCosts(*agent, std::string_view(), FDate, stcClasses::IdSetOf(FWarehouse), FBilID);
    // A price is a magnitude: the cost taken off a stack over the quantity
    // carries the quantity's sign, and an order line of the kind's direction
    // is positive.
    for (Integer i = 0; i < Count(); ++i) {
        TBtmBand& band = *Items(i);
        band.Price = std::fabs(stcClasses::LineCostPrice(band, stacks, costs, FEqu));
    }
    BalancesChanged();
}

Int64 TOrdWriter::Write(TkvcSQLTransaction& vTR) {
    UpdateBalances();
    return FID != 0 ? UpdateOrder(vTR) : InsertOrder(vTR);
}

Int64 TOrdWriter::InsertOrder(TkvcSQLTransaction& vTR) {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        prmSQL::ForInsert("Orders",
                          {"OrdJournal", "OrdMuniment", "OrdAccount", "OrdWarehouse", "OrdToWarehouse", "OrdBranch",
                           "OrdToBranch", "OrdAccDealer", "OrdSubAccount", "OrdDate", "OrdCurDebit", "OrdCurCredit",
                           "OrdCur", "OrdEqu", "OrdDebit", "OrdCredit", "OrdDiscount", "OrdNote", "OrdDoc",
                           "OrdDeliverDate", "OrdEndDate", "OrdRefID", "OrdDocType", "OrdCount"},
                          {"OrdID", "OrdJournal"})
            .str());
    kvFields::WriteAsForeign(command->Param("OrdJournal"), FJournal);
    kvFields::WriteAsInteger(command->Param("OrdMuniment"), FMuniment);
    // Order ids are 64-bit: a reference to another order is never cut to 32 bits.
    kvFields::WriteAsForeign(command->Param("OrdRefID"), FRefID);
    kvFields::WriteAsForeign(command->Param("OrdDocType"), FDocType);
    WriteHeaderValues(*command, "Ord");
    OrdHeaderValues(*command, *this);
    if (!OrdExecute(*command, true) || command->Done()) return 0;
    FID = kvFields::ReadAsInt64(command->Fields()->FieldByName("OrdID"));
    FJournal = kvFields::ReadAsInt64(command->Fields()->FieldByName("OrdJournal"));
    command.reset();
    if (Count() > 0) PostBands(vTR);
    return FID;
}

Int64 TOrdWriter::UpdateOrder(TkvcSQLTransaction& vTR) {
    // The old lines go first; their serials, taxes and descriptor values go
    // with them in the same statement (the schema's cascades), so the
    // rewritten side rows never meet the old ones.
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("delete from \"OrdItems\" where \"OtmMaster\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), FID);
    (void)OrdExecute(*command, false);
    // The discount is the one the new lines and voucher carry.
    command = vTR.CreateCommand(
        prmSQL::ForUpdate("Orders",
                          {"OrdAccount", "OrdWarehouse", "OrdToWarehouse", "OrdBranch", "OrdToBranch", "OrdSubAccount",
                           "OrdAccDealer", "OrdDate", "OrdCurDebit", "OrdCurCredit", "OrdCur", "OrdEqu", "OrdDebit",
                           "OrdCredit", "OrdNote", "OrdDoc", "OrdDeliverDate", "OrdEndDate", "OrdCount", "OrdDiscount"},
                          {"OrdID"}, {"OrdJournal"})
            .str());
    WriteHeaderValues(*command, "Ord");
    OrdHeaderValues(*command, *this);
    kvFields::WriteAsInt64(command->Param("OrdID"), FID);
    if (!OrdExecute(*command, true) || command->Done())
        throw Exception(rtl::Format("Cannot rewrite the order %d: it does not exist", {FID}));
    if (FJournal == 0) FJournal = kvFields::ReadAsInt64(command->Fields()->FieldByName("OrdJournal"));
    command.reset();
    if (Count() > 0) PostBands(vTR);
    return FID;
}

bool TOrdWriter::TakesFromSource(const TCustomOrderMuniment& vKind) {
    return vKind.IsOrdDelivers() || vKind.IsOrdRepeals() || vKind.IsOrdRetSales() || vKind.IsOrdSaleBack() ||
           vKind.IsTransDelivers() || vKind.IsTransDeliverRepeals() || vKind.IsTransReceipts();
}

void TOrdWriter::LockSources(TkvcSQLTransaction& vTR) {
    const TCustomOrderMuniment* kind = OrdMunItem();
    if (kind == nullptr || !TakesFromSource(*kind)) return;
    std::vector<Int64> sources;
    for (Integer i = 0; i < Count(); ++i)
        if (const Int64 ref = Items(i)->RefID; ref != 0 && std::find(sources.begin(), sources.end(), ref) == sources.end())
            sources.push_back(ref);
    if (sources.empty()) return;
    // In id order, so that two sessions locking the same sources never
    // wait on each other crosswise.
    std::sort(sources.begin(), sources.end());
    std::string ids = "{";
    for (size_t i = 0; i < sources.size(); ++i)
        ids += (i != 0 ? "," : "") + std::to_string(sources[i]);
    ids += "}";
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("select \"OrdID\" from \"Orders\" where \"OrdID\" = any(cast(?IDs as bigint[])) "
                          "order by \"OrdID\" for update");
    kvFields::WriteAsString(command->Param("IDs"), ids);
    (void)OrdExecute(*command, true);
}

void TOrdWriter::CheckRemainders(TkvcSQLTransaction& vTR) {
    const TCustomOrderMuniment* kind = OrdMunItem();
    if (kind == nullptr || FID == 0 || !TakesFromSource(*kind)) return;
    const bool returns = kind->IsOrdRetSales() || kind->IsOrdSaleBack();
    // Per source line this order takes from: what was ordered, what the
    // later orders took ("Used", "Delivered" of it by deliveries), gave back
    // as sale-backs ("Back") and returned for good ("Returned"), each in the
    // source line's unit, and this order's own part of it ("Own"), as the
    // database counts them.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select s.\"OtmNumber\", coalesce(e.\"ElmName\", ''), abs(coalesce(s.\"OtmQnt\", 0)), u.\"Used\", "
        "u.\"Back\", u.\"Returned\", u.\"Own\", u.\"Delivered\" "
        "from (select distinct \"OtmRefID\", \"OtmNumber\" from \"OrdItems\" where \"OtmMaster\" = ?ID and "
        "\"OtmRefID\" is not null and coalesce(\"OtmQnt\", 0) <> 0) o "
        "join \"OrdItems\" s on s.\"OtmMaster\" = o.\"OtmRefID\" and s.\"OtmNumber\" = o.\"OtmNumber\" "
        "left join \"Elements\" e on e.\"ElmID\" = s.\"OtmElement\" "
        "cross join lateral (select "
        "coalesce(round(sum(q.\"Qnt\") filter (where q.\"Guid\" not in ('ordsaleback', 'ordretsale'))::numeric, 4), 0) "
        "as \"Used\", "
        "coalesce(round(sum(q.\"Qnt\") filter (where q.\"Guid\" = 'ordsaleback')::numeric, 4), 0) as \"Back\", "
        "coalesce(round(sum(q.\"Qnt\") filter (where q.\"Guid\" = 'ordretsale')::numeric, 4), 0) as \"Returned\", "
        "coalesce(round(sum(q.\"Qnt\") filter (where q.\"Master\" = ?ID)::numeric, 4), 0) as \"Own\", "
        "coalesce(round(sum(q.\"Qnt\") filter (where q.\"Guid\" in ('ordsaledeliver', 'ordbuydeliver'))::numeric, 4), "
        "0) as \"Delivered\" "
        "from (select l.\"OtmMaster\" as \"Master\", lower(m.\"MunGuid\") as \"Guid\", "
        "abs(coalesce(l.\"OtmQnt\", 0)) * coalesce(nullif(l.\"OtmUntSize\", 0), 1) / "
        "coalesce(nullif(s.\"OtmUntSize\", 0), 1) as \"Qnt\" "
        "from \"OrdItems\" l left join \"Muniments\" m on m.\"MunID\" = l.\"OtmMuniment\" "
        "where l.\"OtmRefID\" = s.\"OtmMaster\" and l.\"OtmMaster\" <> s.\"OtmMaster\" and "
        "l.\"OtmNumber\" = s.\"OtmNumber\" and l.\"OtmElement\" is not distinct from s.\"OtmElement\") q) u "
        "order by s.\"OtmMaster\", s.\"OtmNumber\"");
    kvFields::WriteAsInt64(command->Param("ID"), FID);
    for (bool more = OrdExecute(*command, true); more && !command->Done(); more = command->Next()) {
        const auto money = [&](Integer vIndex) { return kvFields::ReadAsCurrency(command->Fields()->Items(vIndex)); };
        const Currency ordered = money(2);
        const Currency used = money(3);
        const Currency back = money(4);
        const Currency returned = money(5);
        const Currency own = money(6);
        const Currency delivered = money(7);
        // What may come back is what was delivered and not yet taken back;
        // what may be served, what was ordered and not yet served.
        const bool over = returns ? back + returned > delivered : used - back > ordered;
        if (!over) continue;
        const Currency left = returns ? delivered - back - returned + own : ordered - used + back + own;
        const Integer line = kvFields::ReadAsInteger(command->Fields()->Items(0)) + 1;
        const std::string material = kvFields::ReadAsString(command->Fields()->Items(1));
        throw EprmException(rtl::Format(prmLangs::_("orders->msgOrdOverRemainder"),
                                        {line, material, rtl::CurrToStr(std::max(left, Currency()),
                                                                        rtl::InvariantFormatSettings())}));
    }
}

void TOrdWriter::PostBands(TkvcSQLTransaction& vTR) {
    UpdateBalances();
    LockSources(vTR);
    if (Count() > 0) {
        TStcBoundRows rows(stcClasses::BoundRowsSQL("OrdItems",
                                                    {{"OtmMaster", "cast(?Master as bigint)"},
                                                     {"OtmMuniment", "nullif(cast(?OtmMuniment as integer), 0)"}},
                                                    OrdLineColumns()),
                           stcClasses::ColumnNames(OrdLineColumns()));
        rows.SetScalar("OtmMuniment", std::to_string(FMuniment));
        const Currency sumFactor = Factor();
        for (Integer i = 0; i < Count(); ++i) {
            const TBtmBand& band = *Items(i);
            size_t c = 0;
            rows.Column(c++).Int(band.Number);
            rows.Column(c++).Int(band.Face);
            rows.Column(c++).Key(band.Model);
            rows.Column(c++).Key(band.RefID);
            rows.Column(c++).Key(band.Batch);
            c = stcClasses::BindBandAmounts(rows, c, band, sumFactor);
            rows.Column(c++).Text(band.Note);
            rows.Column(c++).Int(band.Kind);
            rows.Column(c++).Bool(band.Auto);
            rows.NextRow();
        }
        if (prmClasses::IsDebugMode()) prmSQL::RecentSQL(rows.SQL());
        rows.Execute(vTR, FID, "OrdItems");
    }
    FDscBuffer->WriteData(vTR, FID);
    FSerBuffer->WriteData(vTR, FID);
    FTaxBuffer->WriteData(vTR, FID);
    FAutoProdBuffer->WriteData(vTR, FID);
    WriteBill(vTR);
}

// ============================================================================
// The bills made from the order
// ============================================================================

void TOrdWriter::FillBillHeader(TBilWriter& vBill) {
    vBill.SetAccount(FAccount != 0 ? FAccount : MunAccMaterial());
    vBill.SetCur(FCur);
    vBill.SetEqu(FEqu);
    vBill.SetNote(FNote);
    vBill.SetSubAccount(FSubAccount);
    vBill.SetAccDealer(FAccDealer);
    vBill.SetBranch(FBranch);
    vBill.SetWarehouse(FWarehouse);
}

void TOrdWriter::CopyEntries(TBilWriter& vBill, Integer vFrom, Integer vTo) const {
    for (Int64 i = 0; i < FDscBuffer->Count(); ++i)
        if (const TDscBufferItem* item = FDscBuffer->Items(i); item->FNumber == vFrom) {
            auto copy = std::make_unique<TDscBufferItem>();
            copy->FNumber = vTo;
            copy->FDsc = item->FDsc;
            copy->FValue = item->FValue;
            vBill.DscBuffer().Add(std::move(copy));
        }
    for (Int64 i = 0; i < FTaxBuffer->Count(); ++i)
        if (const TTaxBufferItem* item = FTaxBuffer->Items(i); item->FNumber == vFrom)
            vBill.TaxBuffer().RegisterTax(vTo, item->FTax, item->FRate, item->FValue);
    for (Int64 i = 0; i < FSerBuffer->Count(); ++i)
        if (const TSerBufferItem* item = FSerBuffer->Items(i); item->FNumber == vFrom)
            vBill.SerBuffer().RegisterSerial(vTo, item->FSerial, item->FSerNumber);
}

void TOrdWriter::SetSaleBillLinks(TkvcSQLTransaction& vTR, Int64 vJournal, Int64 vBill) {
    if (vJournal != 0 && FJournal != 0) {
        std::unique_ptr<TkvcSQLCommand> command =
            vTR.CreateCommand("update \"Journals\" set \"JurParent\" = ?Parent where \"JurID\" = ?ID");
        kvFields::WriteAsInt64(command->Param("Parent"), FJournal);
        kvFields::WriteAsInt64(command->Param("ID"), vJournal);
        (void)OrdExecute(*command, false);
    }
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("update \"Orders\" set \"OrdBill\" = ?Bill where \"OrdID\" = ?ID");
    kvFields::WriteAsForeign(command->Param("Bill"), vBill);
    kvFields::WriteAsInt64(command->Param("ID"), FID);
    (void)OrdExecute(*command, false);
}

void TOrdWriter::WriteBill(TkvcSQLTransaction& vTR) {
    FBilID = 0;
    TCustomOrderMuniment* kind = OrdMunItem();
    if (kind == nullptr) return;
    CheckRemainders(vTR);
    const bool transDeliver = kind->IsTransDelivers();
    const bool transRepeal = kind->IsTransDeliverRepeals();
    const bool receipt = kind->IsTransReceipts();
    const bool transfer = transDeliver || transRepeal || receipt;
    const bool moves = kind->IsOrdDelivers() || kind->IsOrdRetSales() || kind->IsOrdSaleBack() || receipt ||
                       ((transDeliver || transRepeal) && kind->BrokerWarehouse() != 0);
    if (!moves) return;
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw Exception("Cannot write the order's bill: the stock agent is not open");
    TBilWriter bill(agent->BilExists(FMuniment, FID));
    FillBillHeader(bill);
    bill.SetMuniment(FMuniment);
    bill.SetJournal(FJournal);
    bill.SetRefID(FID);
    bill.SetDate(FDate);
    bill.SetDoc(FDoc);
    std::unique_ptr<TordMatCoverts> conversions;
    if (transDeliver) {
        bill.SetToBranch(FBranch);
        bill.SetToWarehouse(kind->BrokerWarehouse());
    } else if (transRepeal) {
        bill.SetToBranch(FBranch);
        bill.SetWarehouse(kind->BrokerWarehouse() != 0 ? kind->BrokerWarehouse() : FToWarehouse);
        bill.SetToWarehouse(FWarehouse);
    } else if (receipt) {
        bill.SetToBranch(FToBranch);
        bill.SetWarehouse(kind->BrokerWarehouse() != 0 ? kind->BrokerWarehouse() : FWarehouse);
        bill.SetToWarehouse(FToWarehouse);
        if (kind->UseMatConvert()) {
            conversions = std::make_unique<TordMatCoverts>();
            conversions->Load(vTR);
        }
    }
    for (Integer i = 0; i < Count(); ++i) {
        const TBtmBand& line = *Items(i);
        if (line.Qnt == Currency()) continue;
        TBtmBand copy = line;
        if (!transfer) {
            bill.RegisterBand(copy);
            CopyEntries(bill, line.Number, copy.Number);
            continue;
        }
        if (transDeliver) copy.SwapDebitCredit();
        TBtmBand out = copy;
        out.Warehouse = bill.Warehouse();
        bill.RegisterBand(out);
        CopyEntries(bill, line.Number, out.Number);
        // The in line mirrors it into the other warehouse, on the kind's
        // material account and the other branch for the moment.
        const Integer account = bill.Account();
        const Integer branch = bill.Branch();
        if (kind->AccMaterial() != 0) bill.SetAccount(kind->AccMaterial());
        bill.SetBranch(bill.ToBranch() != 0 ? bill.ToBranch() : FBranch);
        TBtmBand in = copy;
        in.Warehouse = bill.ToWarehouse();
        in.SwapDebitCredit();
        in.Auto = true;
        if (const TordMatCovertItem* conversion =
                conversions != nullptr ? conversions->Find(in.Element, in.Unity) : nullptr) {
            in.Element = conversion->ToElement();
            in.UntSize = conversion->ToExchange().ToDouble();
            in.Note = "[" + conversion->FromName() + "]" + in.Note;
            // Fixed again on the side the in line now stands on: the sign of
            // its quantity is still the out line's and would undo the mirror.
            (void)in.Fixup(in.IsDebit() ? 1 : -1);
        }
        bill.RegisterBand(in);
        CopyEntries(bill, line.Number, in.Number);
        bill.SetAccount(account);
        bill.SetBranch(branch);
    }
    FBilID = bill.Write(vTR);
}

Int64 TOrdWriter::WriteSaleBill(TkvcSQLTransaction& vTR, const TMatClassesItems& vClasses,
                                const TAccExpensesArr& vExpenses) {
    TCustomOrderMuniment* kind = OrdMunItem();
    const Integer sale = kind != nullptr ? kind->SaleMuniment() : 0;
    if (sale == 0 || FID == 0) return 0;
    vTR.Start();
    try {
        // The order's row is locked first: a second command on the same
        // order waits here, then finds the bill this one wrote.
        std::unique_ptr<TkvcSQLCommand> lock =
            vTR.CreateCommand("select \"OrdBill\" from \"Orders\" where \"OrdID\" = ?ID for update");
        kvFields::WriteAsInt64(lock->Param("ID"), FID);
        const Int64 made =
            OrdExecute(*lock, true) && !lock->Done() ? kvFields::ReadAsInt64(lock->Fields()->Items(0)) : 0;
        lock.reset();
        if (made != 0) {
            vTR.Commit();
            return made;
        }
        TBilWriter bill;
        FillBillHeader(bill);
        bill.SetMuniment(sale);
        bill.SetDate(rtl::Now());
        bill.SetDoc(!FDoc.empty() ? FDoc : rtl::Format("%s[%d]", {kind->Name(), FID}));
        for (Integer i = 0; i < Count(); ++i) {
            TBtmBand copy = *Items(i);
            copy.Auto = false;
            bill.RegisterBand(copy);
            CopyEntries(bill, Items(i)->Number, copy.Number);
        }
        const Int64 id = bill.Write(vTR);
        bill.WriteVoucher(vTR, id, vClasses, vExpenses);
        // Both through vTR, which holds the order's row: a statement of
        // another connection (the session's) would wait on that lock.
        SetSaleBillLinks(vTR, bill.Journal(), id);
        vTR.Commit();
        return id;
    } catch (...) {
        vTR.Rollback();
        throw;
    }
}
