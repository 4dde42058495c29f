// The dues and sales of a booking written as stock bills (part of the unit
// htlClasses; declared in htlClassesAgent.h and htlUtils.h).
//
// One due or sale is one bill of one line: the line priced from its
// tax-inclusive amount by htlUtils::PriceDue, its taxes those of the
// element's class (their parts summing to the line's tax), then the bill,
// its voucher and, for a new bill of a room, the room's descriptor value, in
// a level of the caller's transaction of its own (the dues of one call share
// one: the new bills of a night's dues go together, a statement for each
// kind of row, as writing them one by one stores them). Each bill has a
// journal of its own under the booking's, so cancelling a due takes its
// bill's voucher and journal and leaves the booking's.

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlUtils.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/agent/stcClassesWriter.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/params/pmpClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// What one call of the writers shares: the class taxes, the expense
// definitions and the elements it met.
class ThtlBillContext {
public:
    ThtlBillContext(TstcAgent& vStock, TkvcSQLTransaction& vTR)
        : FStock(vStock), FTR(vTR), FClasses(&vTR), FExpenses(vStock.BuildAccExpenses()) {}

    const TMatInfo& Element(Integer vID) {
        auto found = FElements.find(vID);
        if (found == FElements.end()) found = FElements.emplace(vID, LoadElement(vID)).first;
        return found->second;
    }

    // The bill's one line for vElement at the tax-inclusive vAmount, its taxes
    // in the writer's buffer.
    void AddLine(TBilWriter& vWriter, TstcBaseBillMuniment& vKind, Integer vElement, Currency vAmount,
                 Currency vDiscountRate, const std::string& vNote) {
        const TMatInfo& element = Element(vElement);
        const Integer direction = vKind.GetDirection();
        const htlUtils::TDuePrice price =
            htlUtils::PriceDue(vAmount, vDiscountRate, FClasses.OutTaxRate(element.ClassID));
        TBtmBand band = TBtmBand::Create(vElement);
        band.Unity = element.UntID;
        // A service has no unit: one night is one base unit.
        band.UntSize = element.UntSize != 0 ? element.UntSize : 1;
        band.Qnt = Currency(1);
        band.IsService = element.IsService;
        band.ElmAccount = element.Account;
        band.ElmAccTax = element.AccTax;
        band.ElmClassID = element.ClassID;
        band.ElmDirection = element.Direction;
        band.MdlData = element.MdlData;
        band.ElmName = element.Name;
        band.TaxRate = price.TaxRate.ToDouble();
        band.DiscountRate = price.DiscountRate.ToDouble();
        band.Price = price.Price.ToDouble();
        band.Discount = price.Discount.ToDouble();
        band.Tax = price.Tax;
        band.Note = vNote;
        (void)band.Fixup(direction);
        vWriter.RegisterBand(band, true);
        RegisterTaxes(vWriter, vKind, band, price.Price - price.Discount);
    }

    // The bill's voucher, its lines under the bill's sub-account (the guest),
    // as the booking's payments carry him: his balance is the sum of both.
    void WriteVoucher(TBilWriter& vWriter, Int64 vBill) { vWriter.WriteVoucher(FTR, vBill, FClasses, FExpenses); }
    // The same voucher of a bill just inserted, built for TVouWriter::InsertMany.
    TVouWriter NewVoucher(TBilWriter& vWriter, Int64 vBill) { return vWriter.NewVoucher(FTR, vBill, FClasses, FExpenses); }

private:
    // The class's taxes of the pre-tax amount, signed as the line; the last
    // takes what the line's tax leaves, so the buffer adds up to it.
    void RegisterTaxes(TBilWriter& vWriter, TstcBaseBillMuniment& vKind, const TBtmBand& vBand, Currency vPreTax) {
        const Integer direction = vKind.GetDirection();
        const TDataKeyArray taxes = FClasses.CalcTaxes(direction, vKind.Region(), vBand.ElmClassID, vPreTax, false);
        const Currency sign = direction == -1 ? Currency(-1) : Currency(1);
        std::vector<std::pair<TTaxRatePair, Currency>> applied;
        for (const TTaxRatePair& pair : FClasses.EnumTaxRates(direction, vKind.Region(), vBand.ElmClassID)) {
            const size_t at = static_cast<size_t>(pair.Tax);
            if (at < taxes.size() && taxes[at].Hit != 0) applied.emplace_back(pair, taxes[at].Value);
        }
        if (applied.empty()) return;
        Currency sum;
        for (const auto& item : applied) sum += item.second;
        applied.back().second += vBand.Tax.Abs() - sum;
        for (const auto& [pair, value] : applied)
            vWriter.TaxBuffer().RegisterTax(vBand.Number, pair.Tax, pair.Rate, value * sign);
    }

    TMatInfo LoadElement(Integer vID) {
        TMatInfo info;
        std::unique_ptr<TkvcSQLCommand> command =
            FTR.CreateCommand("select \"ElmName\", \"ElmCode\", \"SrvAccount\", \"SrvDirection\", \"MtsClass\" from "
                              "\"viewMatServices\" where \"ElmID\" = ?ID");
        kvFields::WriteAsInteger(command->Param("ID"), vID);
        if (command->Execute(true) && !command->Done()) {
            info.ID = vID;
            info.Name = kvFields::ReadAsString(command->Fields()->Items(0));
            info.Code = kvFields::ReadAsString(command->Fields()->Items(1));
            info.Account = kvFields::ReadAsInteger(command->Fields()->Items(2));
            info.Direction = kvFields::ReadAsInteger(command->Fields()->Items(3));
            info.ClassID = kvFields::ReadAsInteger(command->Fields()->Items(4));
            info.IsService = true;
            return info;
        }
        return TMatData::CreateInfo(FStock, vID, 0);
    }

    TstcAgent& FStock;
    TkvcSQLTransaction& FTR;
    TMatClassesItems FClasses;
    TAccExpensesArr FExpenses;
    std::map<Integer, TMatInfo> FElements;
};

std::string RoomNote(const std::string& vRoomName) {
    return vRoomName.empty() ? std::string() : "[" + vRoomName + "]";
}

// The room of a new bill as the value of descriptor vDescriptor, through the
// bill's transaction (as the session's InsertDscData writes it).
void WriteRoomDescriptor(TkvcSQLTransaction& vTR, Int64 vBill, Integer vDescriptor, Integer vRoom) {
    if (vDescriptor == 0 || vRoom == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values ('Bills', 0, ?ID, 0, ?Descriptor, ?Value)");
    kvFields::WriteAsInt64(command->Param("ID"), vBill);
    kvFields::WriteAsInteger(command->Param("Descriptor"), vDescriptor);
    kvFields::WriteAsString(command->Param("Value"), std::to_string(vRoom));
    command->Execute(false);
}

// The bill's journal under the booking's.
void LinkJournal(TkvcSQLTransaction& vTR, Int64 vJournal, Int64 vBookingJournal) {
    if (vJournal == 0 || vBookingJournal == 0 || vJournal == vBookingJournal) return;
    std::unique_ptr<TkvcSQLCommand> command =
        vTR.CreateCommand("update \"Journals\" set \"JurParent\" = ?Parent where \"JurID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("Parent"), vBookingJournal);
    kvFields::WriteAsInt64(command->Param("ID"), vJournal);
    command->Execute(false);
}

// A due as the selection gives it.
struct ThtlDueRow {
    TBokEntriesRec Entry;
    std::string RomName;
    std::string BokCode;
    Int64 BokJournal = 0;
};

// The live dues among vDues locked, in UID order (so that two sessions
// billing the same dues take their locks alike), each read again under its
// lock: another session may have billed or cancelled it since it was
// selected. Each live due's bill, 0 for none; a due no longer live is absent.
std::map<std::string, Int64> LockDues(TkvcSQLTransaction& vTR, const std::vector<ThtlDueRow>& vDues) {
    std::map<std::string, Int64> live;
    if (vDues.empty()) return live;
    TprmDBArrayText uids;
    for (const ThtlDueRow& due : vDues)
        uids.Text(due.Entry.UID, aetEmpty);
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"BkenUID\", coalesce(\"BkenRefID\", 0) from \"BokEntries\" where \"BkenUID\" = any(cast(?UIDs as "
        "text[])) and \"BkenState\" = 0 order by \"BkenUID\" for update");
    kvFields::WriteAsString(command->Param("UIDs"), uids.Done());
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        live.emplace(kvFields::ReadAsString(command->Fields()->Items(0)),
                     kvFields::ReadAsInt64(command->Fields()->Items(1)));
    return live;
}

// The due's bill and kind, only over the bill it had when locked.
void SetDueBill(TkvcSQLTransaction& vTR, const std::string& vEntry, Int64 vOld, Int64 vBill, Integer vKind) {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "update \"BokEntries\" set \"BkenRefID\" = ?Bill, \"BkenRefMuniment\" = ?Kind where \"BkenUID\" = ?UID and "
        "coalesce(\"BkenRefID\", 0) = ?Old returning \"BkenUID\"");
    kvFields::WriteAsInt64(command->Param("Bill"), vBill);
    kvFields::WriteAsInteger(command->Param("Kind"), vKind);
    kvFields::WriteAsString(command->Param("UID"), vEntry);
    kvFields::WriteAsInt64(command->Param("Old"), vOld);
    if (!command->Execute(true) || command->Done())
        throw Exception("Cannot bill the due " + vEntry + ": another session billed it");
}

// The writer of a due's bill (vBilled, 0 for a new one) of kind vKind, its one line registered.
std::unique_ptr<TBilWriter> DueBillWriter(ThtlBillContext& vContext, const ThtlDueRow& vDue, Int64 vBilled,
                                          TstcBaseBillMuniment& vKind) {
    const TBokEntriesRec& entry = vDue.Entry;
    auto writer = std::make_unique<TBilWriter>(vBilled);
    writer->SetDate(entry.Date);
    writer->SetMuniment(vKind.ID());
    writer->SetWarehouse(vKind.MunWarehouse());
    writer->SetRefID(htlUtils::DueOfParent(entry.Parent));
    writer->SetRefUID(entry.Booking);
    writer->SetCur(entry.Cur);
    writer->SetEqu(entry.Equ);
    writer->SetAccount(entry.Account);
    writer->SetSubAccount(entry.Guest);
    writer->SetDoc(vDue.BokCode);
    writer->SetNote(RoomNote(vDue.RomName));
    vContext.AddLine(*writer, vKind, entry.Element, entry.CurDebit, entry.DiscountRate, std::string());
    return writer;
}

// A live due under its lock with the writer of its bill, and its place
// among the bills answered.
struct ThtlDueBill {
    const ThtlDueRow* Due = nullptr;
    Int64 Billed = 0;
    TstcBaseBillMuniment* Kind = nullptr;
    std::unique_ptr<TBilWriter> Writer;
    size_t Slot = 0;
};

// The new bills of dues that had none, written together: the bills, then
// their vouchers, the journals under the bookings', the dues' bills and the
// rooms' descriptor values, each a statement for all (each due's rows as
// writing it alone gives them). Each bill's id goes to its slot of vBills.
void WriteNewDueBills(TkvcSQLTransaction& vTR, ThtlBillContext& vContext, std::vector<ThtlDueBill>& vNew,
                      Integer vDscRoom, std::vector<Int64>& vBills) {
    if (vNew.empty()) return;
    std::vector<TBilWriter*> writers;
    writers.reserve(vNew.size());
    for (ThtlDueBill& pending : vNew)
        writers.push_back(pending.Writer.get());
    const std::vector<Int64> ids = TBilWriter::InsertMany(vTR, writers);
    std::vector<TVouWriter> vouchers;
    vouchers.reserve(vNew.size());
    for (size_t i = 0; i < vNew.size(); ++i) {
        if (i >= ids.size() || ids[i] == 0)
            throw Exception("Cannot bill the due " + vNew[i].Due->Entry.UID + ": the bill was not stored");
        vouchers.push_back(vContext.NewVoucher(*vNew[i].Writer, ids[i]));
        vBills[vNew[i].Slot] = ids[i];
    }
    (void)TVouWriter::InsertMany(vTR, vouchers);

    TprmDBArrayText journals, parents;
    TprmDBArrayText uids, dueBills, kinds;
    TprmDBArrayText rooms, roomBills;
    for (size_t i = 0; i < vNew.size(); ++i) {
        const ThtlDueBill& pending = vNew[i];
        const Int64 journal = pending.Writer->Journal();
        if (journal != 0 && pending.Due->BokJournal != 0 && journal != pending.Due->BokJournal) {
            journals.Int(journal);
            parents.Int(pending.Due->BokJournal);
        }
        uids.Text(pending.Due->Entry.UID, aetEmpty);
        dueBills.Int(ids[i]);
        kinds.Int(pending.Kind->ID());
        if (vDscRoom != 0 && pending.Due->Entry.Room != 0) {
            roomBills.Int(ids[i]);
            rooms.Text(std::to_string(pending.Due->Entry.Room));
        }
    }
    if (journals.Count() > 0) {
        std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
            "update \"Journals\" j set \"JurParent\" = u.p from unnest(cast(?Journals as bigint[]), cast(?Parents as "
            "bigint[])) as u(j, p) where j.\"JurID\" = u.j");
        kvFields::WriteAsString(command->Param("Journals"), journals.Done());
        kvFields::WriteAsString(command->Param("Parents"), parents.Done());
        command->Execute(false);
    }
    {
        // Only over no bill, as each was locked: a due billed since raises.
        std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
            "with u as (update \"BokEntries\" e set \"BkenRefID\" = u.b, \"BkenRefMuniment\" = u.k from "
            "unnest(cast(?UIDs as text[]), cast(?Bills as bigint[]), cast(?Kinds as integer[])) as u(uid, b, k) "
            "where e.\"BkenUID\" = u.uid and coalesce(e.\"BkenRefID\", 0) = 0 returning 1) select count(*) from u");
        kvFields::WriteAsString(command->Param("UIDs"), uids.Done());
        kvFields::WriteAsString(command->Param("Bills"), dueBills.Done());
        kvFields::WriteAsString(command->Param("Kinds"), kinds.Done());
        const Int64 set =
            command->Execute(true) && !command->Done() ? kvFields::ReadAsInt64(command->Fields()->Items(0)) : 0;
        if (set != uids.Count())
            throw Exception("Cannot bill the dues: another session billed " + std::to_string(uids.Count() - set) +
                            " of them");
    }
    if (rooms.Count() > 0) {
        std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
            "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") select 'Bills', 0, d.id, 0, ?Descriptor, d.v from unnest(cast(?IDs as bigint[]), "
            "cast(?Values as text[])) as d(id, v)");
        kvFields::WriteAsString(command->Param("IDs"), roomBills.Done());
        kvFields::WriteAsInteger(command->Param("Descriptor"), vDscRoom);
        kvFields::WriteAsString(command->Param("Values"), rooms.Done());
        command->Execute(false);
    }
}

} // namespace

TSQLGather ThtlAgent::GatherDuesSQL() {
    TSQLGather gather("viewBokEntries");
    for (const std::string_view field : sBokEntriesFields) gather.RegisterField(TSQLName(std::string(field)));
    gather.RegisterField(std::vector<TSQLName>{"BkenElmName", "BkenRomName", "BokJournal", "BokCode"});
    gather.RegisterJoin("Bookings", "BokUID", "BkenBooking", jtLeft);
    gather.AddWhere("\"BkenGuid\" = 'Due' and \"BkenState\" = 0");
    return gather;
}

std::vector<Int64> ThtlAgent::WriteDueBills(TkvcSQLTransaction& vTR, const std::string& vEntry) {
    if (vEntry.empty()) return {};
    TSQLGather gather = GatherDuesSQL();
    gather.AddWhere("\"BkenUID\" = ?UID");
    return WriteDueBills(vTR, gather, [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("UID"), vEntry); });
}

std::vector<Int64> ThtlAgent::WriteDueBills(TkvcSQLTransaction& vTR, Int64 vDue) {
    if (vDue == 0) return {};
    TSQLGather gather = GatherDuesSQL();
    gather.AddWhere("\"BkenParent\" = ?Parent");
    gather.RegisterOrder(std::vector<TSQLName>{"BkenDate", "BkenCreateDate"}, false);
    return WriteDueBills(vTR, gather, [&](TkvcSQLCommand& Command) {
        kvFields::WriteAsString(Command.Param("Parent"), htlUtils::DueParent(vDue));
    });
}

std::vector<Int64> ThtlAgent::WriteDueBills(TkvcSQLTransaction& vTR, const TSQLGather& vGather,
                                            const std::function<void(TkvcSQLCommand&)>& vBind) {
    std::vector<Int64> bills;
    TstcAgent* stock = stcClasses::stcAgent();
    TkvcSQLTransaction* own = Transaction();
    if (stock == nullptr || own == nullptr) return bills;
    const ThtlOptions options = ThtlOptions::Create(*own);
    TstcBaseBillMuniment* dueKind = stock->FindBilMuniment(options.DueMuniment);
    if (dueKind == nullptr) return bills;

    std::vector<ThtlDueRow> dues;
    {
        // A due the view's joins give twice is billed once: two new bills
        // of one due would both claim it.
        std::set<std::string> taken;
        std::unique_ptr<TkvcSQLCommand> select = vTR.CreateCommand(vGather.MakeSelectSQL().str());
        if (vBind) vBind(*select);
        for (bool more = select->Execute(true); more && !select->Done(); more = select->Next()) {
            ThtlDueRow row;
            row.Entry = TBokEntriesRec::Create(*select);
            if (!taken.insert(row.Entry.UID).second) continue;
            row.RomName = kvFields::ReadAsString(select->Fields()->FieldByName("BkenRomName"));
            row.BokCode = kvFields::ReadAsString(select->Fields()->FieldByName("BokCode"));
            row.BokJournal = kvFields::ReadAsInt64(select->Fields()->FieldByName("BokJournal"));
            dues.push_back(std::move(row));
        }
    }
    if (dues.empty()) return bills;
    ThtlBillContext context(*stock, vTR);
    std::vector<Int64> written;
    prmDB::TRExecute(vTR, [&] {
        const std::map<std::string, Int64> live = LockDues(vTR, dues);
        std::vector<ThtlDueBill> fresh;
        for (const ThtlDueRow& due : dues) {
            const auto found = live.find(due.Entry.UID);
            if (found == live.end()) continue;
            ThtlDueBill pending;
            pending.Due = &due;
            pending.Billed = found->second;
            pending.Kind = stock->FindBilMuniment(due.Entry.RefMuniment);
            if (pending.Kind == nullptr) pending.Kind = dueKind;
            pending.Writer = DueBillWriter(context, due, pending.Billed, *pending.Kind);
            pending.Slot = written.size();
            written.push_back(0);
            if (pending.Billed == 0 && pending.Writer->InsertsInOneStatement()) {
                fresh.push_back(std::move(pending));
                continue;
            }
            // A bill rewritten (or one of more than lines and taxes) goes alone.
            const Int64 bill = pending.Writer->Write(vTR);
            if (bill == 0) throw Exception("Cannot bill the due " + due.Entry.UID + ": the bill was not stored");
            context.WriteVoucher(*pending.Writer, bill);
            if (pending.Billed == 0) LinkJournal(vTR, pending.Writer->Journal(), due.BokJournal);
            written[pending.Slot] = bill;
            SetDueBill(vTR, due.Entry.UID, pending.Billed, bill, pending.Kind->ID());
            if (pending.Billed == 0) WriteRoomDescriptor(vTR, bill, options.DscRoom, due.Entry.Room);
        }
        WriteNewDueBills(vTR, context, fresh, options.DscRoom, written);
    });
    bills = std::move(written);
    return bills;
}

namespace htlUtils {

Int64 BokCreateSale(TkvcSQLTransaction& vTR, TManagedParams& vParams) {
    const Integer element = vParams.GetData("BtmElement").AsInteger();
    TstcAgent* stock = stcClasses::stcAgent();
    if (element == 0 || stock == nullptr) return 0;
    TstcBaseBillMuniment* kind = stock->FindBilMuniment(vParams.GetData("BilMuniment").AsInteger());
    if (kind == nullptr) return 0;
    const ThtlOptions options = ThtlOptions::Create(vTR);
    ThtlBillContext context(*stock, vTR);
    TBilWriter writer;
    writer.SetDate(vParams.GetData("BilDate").AsDateTime());
    writer.SetMuniment(kind->ID());
    writer.SetWarehouse(kind->MunWarehouse());
    writer.SetRefUID(vParams.GetData("BkstUID").AsString());
    writer.SetCur(vParams.GetData("BilCur").AsInteger());
    writer.SetEqu(vParams.GetData("BilEqu").AsDouble());
    writer.SetAccount(vParams.GetData("BkstAccount").AsInteger());
    writer.SetSubAccount(vParams.GetData("BkstGuest").AsInteger());
    writer.SetDoc(vParams.GetData("BokCode").AsString());
    writer.SetNote(RoomNote(vParams.GetData("BkstRomName").AsString()));
    context.AddLine(writer, *kind, element, vParams.GetData("BtmPrice").AsCurrency(),
                    vParams.GetData("BtmDiscountRate").AsCurrency(), vParams.GetData("BtmNote").AsString());
    Int64 bill = 0;
    prmDB::TRExecute(vTR, [&] {
        bill = writer.Write(vTR);
        if (bill == 0) return;
        context.WriteVoucher(writer, bill);
        LinkJournal(vTR, writer.Journal(), vParams.GetData("BokJournal").AsInt64());
        WriteRoomDescriptor(vTR, bill, options.DscRoom, vParams.GetData("BkstRoom").AsInteger());
    });
    return bill;
}

} // namespace htlUtils
