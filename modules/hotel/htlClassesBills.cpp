// The dues and sales of a booking written as stock bills (part of the unit
// htlClasses; declared in htlClassesAgent.h and htlUtils.h).
//
// One due or sale is one bill of one line: the line priced from its
// tax-inclusive amount by htlUtils::PriceDue, its taxes those of the
// element's class (their parts summing to the line's tax), then the bill,
// its voucher and, for a new bill of a room, the room's descriptor value, in
// a level of the caller's transaction of its own. Each bill has a journal of
// its own under the booking's, so cancelling a due takes its bill's voucher
// and journal and leaves the booking's.

#include "modules/hotel/htlClassesAgent.h"
#include "modules/hotel/htlUtils.h"

#include "modules/stock/stcClasses.h"

#include "framework/database/prmDB.h"
#include "framework/params/pmpClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <map>
#include <memory>
#include <utility>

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

// The due's bill as it stands under its row's lock: -1 when the due is no
// longer live (cancelled since it was selected), else its bill, 0 for none.
Int64 LockDue(TkvcSQLTransaction& vTR, const std::string& vEntry) {
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"BkenState\", coalesce(\"BkenRefID\", 0) from \"BokEntries\" where \"BkenUID\" = ?UID for update");
    kvFields::WriteAsString(command->Param("UID"), vEntry);
    if (!command->Execute(true) || command->Done() || kvFields::ReadAsInteger(command->Fields()->Items(0)) != 0)
        return -1;
    return kvFields::ReadAsInt64(command->Fields()->Items(1));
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
        std::unique_ptr<TkvcSQLCommand> select = vTR.CreateCommand(vGather.MakeSelectSQL().str());
        if (vBind) vBind(*select);
        for (bool more = select->Execute(true); more && !select->Done(); more = select->Next()) {
            ThtlDueRow row;
            row.Entry = TBokEntriesRec::Create(*select);
            row.RomName = kvFields::ReadAsString(select->Fields()->FieldByName("BkenRomName"));
            row.BokCode = kvFields::ReadAsString(select->Fields()->FieldByName("BokCode"));
            row.BokJournal = kvFields::ReadAsInt64(select->Fields()->FieldByName("BokJournal"));
            dues.push_back(std::move(row));
        }
    }
    ThtlBillContext context(*stock, vTR);
    for (const ThtlDueRow& due : dues) {
        const TBokEntriesRec& entry = due.Entry;
        prmDB::TRExecute(vTR, [&] {
            // Under the row's lock the due is read again: another session may have billed or cancelled it.
            const Int64 billed = LockDue(vTR, entry.UID);
            if (billed < 0) return;
            TstcBaseBillMuniment* kind = stock->FindBilMuniment(entry.RefMuniment);
            if (kind == nullptr) kind = dueKind;
            TBilWriter writer(billed);
            writer.SetDate(entry.Date);
            writer.SetMuniment(kind->ID());
            writer.SetWarehouse(kind->MunWarehouse());
            writer.SetRefID(htlUtils::DueOfParent(entry.Parent));
            writer.SetRefUID(entry.Booking);
            writer.SetCur(entry.Cur);
            writer.SetEqu(entry.Equ);
            writer.SetAccount(entry.Account);
            writer.SetSubAccount(entry.Guest);
            writer.SetDoc(due.BokCode);
            writer.SetNote(RoomNote(due.RomName));
            context.AddLine(writer, *kind, entry.Element, entry.CurDebit, entry.DiscountRate, std::string());
            const Int64 bill = writer.Write(vTR);
            if (bill == 0) throw Exception("Cannot bill the due " + entry.UID + ": the bill was not stored");
            context.WriteVoucher(writer, bill);
            if (billed == 0) LinkJournal(vTR, writer.Journal(), due.BokJournal);
            bills.push_back(bill);
            SetDueBill(vTR, entry.UID, billed, bill, kind->ID());
            if (billed == 0) WriteRoomDescriptor(vTR, bill, options.DscRoom, entry.Room);
        });
    }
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
