// The Aldelo synchroniser's posting (part of the unit aldSyncUtils): every
// point's waiting orders become sale bills with their vouchers, and the
// cashier sessions' cash discrepancies vouchers.
//
// The waiting orders are grouped in the database (point, business day,
// customer, employee, warehouse, sub-account, dealer, branch; voided orders
// never), each group's lines summed per material, unit, category and
// variety, so that a day of a point's orders becomes one bill with one line
// per article at its average net price. The whole posting is one firm
// transaction under the transaction lock (aldSyncUtils::PostingLockKey, -1):
// the staged rows are stamped with their document in it, so a row is posted
// once.
//
// A pass that fails is rolled back and posted again group by group, each
// group in a transaction of its own under the same lock: a group that fails
// is tried order by order, and an order that still fails is logged with its
// point, staged id and reason and left waiting for the next run, so one
// order the firm cannot post never holds back the others.

#include "modules/datasync/syncers/aldSyncUtils.h"
#include "modules/datasync/records/dasPosting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"

namespace {

using dasPosting::FirstOf;

Integer aldpInteger(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInteger(vRow.Field(vName));
}

const char* const sAldPendingGroups =
    "select \"AdbPos\", \"AdbAccount\", \"AdbEmployee\", \"AdbDate\", \"AdbWarehouse\", \"AdbSubAccount\", "
    "\"AdbAccDealer\", \"AdbBranch\", array_agg(\"AdbID\" order by \"AdbID\")::text \"AdbID\", sum(\"AdbDue\") "
    "\"AdbDue\", sum(\"AdbDiscount\") \"AdbDiscount\" from \"AldBills\" where \"AdbBill\" is null and \"AdbIsVoid\" = "
    "false and (cast(?Only as bigint) is null or \"AdbID\" = cast(?Only as bigint)) group by \"AdbPos\", "
    "\"AdbDate\", \"AdbAccount\", \"AdbEmployee\", \"AdbWarehouse\", \"AdbSubAccount\", "
    "\"AdbAccDealer\", \"AdbBranch\" order by \"AdbPos\", \"AdbDate\", \"AdbAccount\", \"AdbEmployee\", "
    "\"AdbWarehouse\", \"AdbSubAccount\", \"AdbAccDealer\", \"AdbBranch\"";

// Only the stamp's own condition keeps an order from a second posting.
const char* const sAldStampGroup = "update \"AldBills\" set \"AdbBill\" = ?AdbBill where \"AdbID\" = "
                                   "any(cast(?IDs as bigint[])) and \"AdbBill\" is null";

// Whether every order of ?IDs still waits (another client may have posted
// them since the groups were read).
const char* const sAldStillWaiting =
    "select count(*) = cardinality(cast(?IDs as bigint[])) \"Waiting\" from \"AldBills\" where \"AdbID\" = "
    "any(cast(?IDs as bigint[])) and \"AdbBill\" is null";

const char* const sAldGroupLines =
    "with \"BtmCTE\" as (select \"AdtmElement\", \"AdtmUnity\", \"AdtmCategory\", \"AdtmVariety\", sum(\"AdtmQnt\") "
    "\"AdtmQnt\", sum((\"AdtmQnt\" * \"AdtmPrice\") - \"AdtmDiscount\") \"AdtmTotal\" from \"AdbItems\" where "
    "\"AdtmMaster\" = any(cast(?IDs as bigint[])) group by \"AdtmElement\", \"AdtmUnity\", \"AdtmCategory\", "
    "\"AdtmVariety\") select \"BtmCTE\".*, \"ElmIsService\", \"ElmAccount\", \"ElmAccTax\", \"ElmDirection\", "
    "\"MatClass\", \"MdlData\" from \"BtmCTE\" left join \"viewMatElements\" on \"ElmID\" = \"AdtmElement\" left join "
    "\"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"AdtmElement\" order by \"AdtmElement\", "
    "\"AdtmUnity\", \"AdtmCategory\", \"AdtmVariety\"";

const char* const sAldPendingDiscrepancies =
    "select \"AdcPos\", \"AdcDate\", \"AdcEmployee\", sum(\"AdcDiscrepancy\") \"AdcDiscrepancy\" from \"AldCashiers\" "
    "where \"AdcVoucher\" is null group by \"AdcPos\", \"AdcDate\", \"AdcEmployee\" order by \"AdcPos\", \"AdcDate\", "
    "\"AdcEmployee\"";

const char* const sAldStampDiscrepancies =
    "update \"AldCashiers\" set \"AdcVoucher\" = ?AdcVoucher where \"AdcVoucher\" is null and \"AdcPos\" = ?AdcPos";

TaldBillInfo aldpReadGroup(const TkvcSQLCommand& vRow, const TaldPoses& vPoses) {
    TaldBillInfo info;
    info.IDs = kvFields::ReadAsString(vRow.Field("AdbID"));
    info.PosID = aldpInteger(vRow, "AdbPos");
    info.Account = aldpInteger(vRow, "AdbAccount");
    info.Employee = aldpInteger(vRow, "AdbEmployee");
    info.Date = kvFields::ReadAsDateTime(vRow.Field("AdbDate"));
    info.Warehouse = aldpInteger(vRow, "AdbWarehouse");
    info.SubAccount = aldpInteger(vRow, "AdbSubAccount");
    info.AccDealer = aldpInteger(vRow, "AdbAccDealer");
    info.Branch = aldpInteger(vRow, "AdbBranch");
    info.Due = kvFields::ReadAsCurrency(vRow.Field("AdbDue"));
    info.Discount = kvFields::ReadAsCurrency(vRow.Field("AdbDiscount"));
    if (info.PosID > 0 && static_cast<size_t>(info.PosID) < vPoses.size())
        info.Pos = vPoses[static_cast<size_t>(info.PosID)];
    return info;
}

// The accounting module's base currency (0 and 1 without it).
std::pair<Integer, double> aldpBaseCurrency() {
    if (TAccAgent* accounting = vqaClasses::AccAgent()) {
        const double equ = accounting->BaseCur().Equ;
        return {accounting->BaseCur().ID, equ != 0 ? equ : 1};
    }
    return {0, 1};
}

} // namespace

// ---- the posting ----------------------------------------------------------------------------------

void TaldSyncer::ExecData() {
    (void)rtl::CheckSynchronize();
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    prmEngines::ShowStatus(prmLangs::_("syncplug->msgSyncData"));
    firm.Start();
    try {
        if (prmPostgre::pgTryAdvisoryXactLock(firm, aldSyncUtils::PostingLockKey)) {
            SyncAldBills();
            SyncVouchers();
        } else {
            prmClasses::LogWriteln("AldData Lock Fail");
        }
        firm.Commit();
        prmEngines::HideStatus();
        return;
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("SyncAldBills [%s] ................. Error", {std::string(E.what())});
        if (firm.Active()) firm.Rollback();
        FMatClasses.reset();
    }
    try {
        PostGroupByGroup();
    } catch (...) {
        FMatClasses.reset();
        prmEngines::HideStatus();
        throw;
    }
    prmEngines::HideStatus();
}

void TaldSyncer::PreparePosting() {
    FMatClasses = std::make_unique<TMatClassesItems>(FAgent.Transaction());
    if (TstcAgent* stock = stcClasses::stcAgent()) FAccExpenses = stock->BuildAccExpenses();
}

std::vector<TaldBillInfo> TaldSyncer::PendingGroups(Int64 vOnly) {
    std::unique_ptr<TkvcSQLCommand> groups = CreateCMD(*FAgent.Transaction());
    groups->SetSQLText(sAldPendingGroups);
    kvFields::WriteAsForeign(groups->Param("Only"), vOnly);
    std::vector<TaldBillInfo> pending;
    while (CurlCMD(*groups))
        pending.push_back(aldpReadGroup(*groups, FAldPoses));
    return pending;
}

void TaldSyncer::SyncAldBills() {
    const std::vector<TaldBillInfo> pending = PendingGroups(0);
    if (!pending.empty()) PreparePosting();
    Integer count = 0;
    for (TaldBillInfo info : pending) {
        if (PostGroup(info)) ++count;
        (void)rtl::CheckSynchronize();
    }
    prmClasses::LogWriteln("writing %d Bills", {count});
    FMatClasses.reset();
}

bool TaldSyncer::PostGroup(TaldBillInfo& vInfo) {
    if (vInfo.Pos.munSale == nullptr) {
        prmClasses::LogWriteln("Pos [%s] ................. Invalid Sale Muniment", {vInfo.Pos.Data.Name});
        return false;
    }
    const Int64 bill = SyncBill(vInfo);
    if (bill == 0) return false;
    std::unique_ptr<TkvcSQLCommand> stamp = CreateCMD(*FAgent.Transaction());
    stamp->SetSQLText(sAldStampGroup);
    kvFields::WriteAsInt64(stamp->Param("AdbBill"), bill);
    kvFields::WriteAsString(stamp->Param("IDs"), vInfo.IDs);
    ExecuteCMD(*stamp);
    return true;
}

void TaldSyncer::PostGroupByGroup() {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    std::vector<TaldBillInfo> pending;
    prmDB::TRExecute(firm, [&] { pending = PendingGroups(0); });
    for (TaldBillInfo& info : pending)
        if (!PostAlone(info, true)) return;
    // The discrepancies once the bills are done, in a transaction of their own.
    firm.Start();
    try {
        if (prmPostgre::pgTryAdvisoryXactLock(firm, aldSyncUtils::PostingLockKey))
            SyncVouchers();
        else
            prmClasses::LogWriteln("AldData Lock Fail");
        firm.Commit();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("SyncVouchers [%s] ................. Error", {std::string(E.what())});
        if (firm.Active()) firm.Rollback();
        throw;
    }
}

bool TaldSyncer::PostAlone(TaldBillInfo& vInfo, bool vSplit) {
    static const dasPosting::TAloneSettings settings{"ald", aldSyncUtils::PostingLockKey, "AldData Lock Fail",
                                                     sAldStillWaiting};
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    std::string reason;
    const dasPosting::TAloneState state = dasPosting::PostInTransaction(
        firm, settings, vInfo.IDs,
        [&] {
            PreparePosting();
            (void)PostGroup(vInfo);
            FMatClasses.reset();
        },
        reason);
    FMatClasses.reset();
    if (state != dasPosting::asFailed) return state == dasPosting::asPosted;
    const std::vector<Int64> ids = dasPosting::StagedIDs(vInfo.IDs);
    if (!vSplit || ids.size() < 2) {
        prmClasses::LogWriteln("ald Pos-%d [%s] %s left waiting: %s",
                               {vInfo.PosID, vInfo.Pos.Data.Name, vInfo.IDs, reason});
        return true;
    }
    for (const Int64 id : ids) {
        std::vector<TaldBillInfo> one;
        prmDB::TRExecute(firm, [&] { one = PendingGroups(id); });
        for (TaldBillInfo& order : one)
            if (!PostAlone(order, false)) return false;
    }
    return true;
}

Int64 TaldSyncer::SyncBill(TaldBillInfo& vInfo) {
    std::unique_ptr<TkvcSQLCommand> lines = CreateCMD(*FAgent.Transaction());
    lines->SetSQLText(sAldGroupLines);
    kvFields::WriteAsString(lines->Param("IDs"), vInfo.IDs);
    if (!CurlCMD(*lines)) return 0;
    return BuildBill(*lines, vInfo);
}

Int64 TaldSyncer::BuildBill(TkvcSQLCommand& vLines, TaldBillInfo& vInfo) {
    TstcBaseBillMuniment* kind = vInfo.Pos.munSale;
    const TAldPosesRec& point = vInfo.Pos.Data;
    const auto [cur, equ] = aldpBaseCurrency();
    (void)equ;
    TBilWriter writer;
    writer.SetMuniment(kind->ID());
    writer.SetAccount(FirstOf({vInfo.Account, point.AccSale, kind->Account()}));
    writer.SetDate(vInfo.Date);
    writer.SetWarehouse(FirstOf({vInfo.Warehouse, kind->Warehouse()}));
    writer.SetBranch(FirstOf({vInfo.Branch, kind->Branch()}));
    writer.SetSubAccount(vInfo.SubAccount);
    writer.SetAccDealer(vInfo.Employee);
    writer.SetDiscount(vInfo.Discount * Currency(kind->GetDirection()));
    writer.SetCur(cur);
    writer.SetEqu(1);

    // A kind asking for automatic production makes each sold material from
    // its saved model.
    TSaleAutoProdBillMuniment* autoProd =
        kind->AutoProd() ? dynamic_cast<TSaleAutoProdBillMuniment*>(kind) : nullptr;
    std::vector<double> costs;
    if (autoProd != nullptr && autoProd->UseCostPrice())
        costs = stcClasses::LookupCosts(*stcClasses::stcAgent(), {}, writer.Date(),
                                        writer.Warehouse() != 0 ? std::to_string(writer.Warehouse()) : std::string(),
                                        0);
    do {
        const Currency qnt = kvFields::ReadAsCurrency(vLines.Field("AdtmQnt"));
        if (qnt == Currency()) continue;
        const Integer material = aldpInteger(vLines, "AdtmElement");
        if (autoProd != nullptr)
            dasPosting::RegisterProductionBands(FMatModels, *autoProd, writer, material, qnt, costs);
        TBtmBand band;
        band.Element = material;
        band.Unity = aldpInteger(vLines, "AdtmUnity");
        band.Category = aldpInteger(vLines, "AdtmCategory");
        band.Variety = aldpInteger(vLines, "AdtmVariety");
        band.Qnt = qnt;
        band.UntSize = 1;
        // The line's net total over its quantity: 3 at 10 less 3 is 9 each.
        band.Price = kvFields::ReadAsCurrency(vLines.Field("AdtmTotal")).ToDouble() / qnt.ToDouble();
        band.IsService = kvFields::ReadAsBoolean(vLines.Field("ElmIsService"));
        band.ElmAccount = aldpInteger(vLines, "ElmAccount");
        band.ElmAccTax = aldpInteger(vLines, "ElmAccTax");
        band.ElmClassID = aldpInteger(vLines, "MatClass");
        band.ElmDirection = aldpInteger(vLines, "ElmDirection");
        band.MdlData = kvFields::ReadAsString(vLines.Field("MdlData"));
        (void)band.Fixup(-1);
        writer.RegisterBand(band, true);
        if (autoProd != nullptr) writer.IncFace();
    } while (CurlCMD(vLines));

    const Int64 bill = writer.Write(*FAgent.Transaction());
    if (bill == 0) throw Exception(rtl::Format("Pos [%s]: the bill was not stored", {point.Name}));
    BuildVoucher(vInfo, writer, bill);
    return bill;
}

void TaldSyncer::BuildVoucher(TaldBillInfo& /*vInfo*/, TBilWriter& vWriter, Int64 vBill) {
    vWriter.WriteVoucher(*FAgent.Transaction(), vBill, *FMatClasses, FAccExpenses);
}

void TaldSyncer::SyncVouchers() {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(firm);
    rows->SetSQLText(sAldPendingDiscrepancies);
    if (!CurlCMD(*rows)) return;
    std::unique_ptr<TkvcSQLCommand> stamp = CreateCMD(firm);
    stamp->SetSQLText(sAldStampDiscrepancies);
    const auto [cur, equ] = aldpBaseCurrency();
    (void)equ;
    Integer count = 0;
    bool more = true;
    while (more) {
        const Integer pos = aldpInteger(*rows, "AdcPos");
        const TaldPosesInfo* point =
            pos > 0 && static_cast<size_t>(pos) < FAldPoses.size() ? &FAldPoses[static_cast<size_t>(pos)] : nullptr;
        TVouWriter writer;
        if (point != nullptr) {
            writer.SetMuniment(point->Data.VouMuniment);
            writer.SetNote(point->Data.Name);
        }
        writer.SetDate(rtl::Now());
        writer.SetCur(cur);
        writer.SetEqu(1);
        // The point's rows, one pair of lines for each discrepancy not 0.
        do {
            if (point == nullptr) continue;
            const Currency value = kvFields::ReadAsCurrency(rows->Field("AdcDiscrepancy"));
            if (value == Currency()) continue;
            const Integer cash = point->Data.AccCash;
            const Integer diff = point->Data.AccDiff;
            const Integer debit = value > Currency() ? cash : diff;
            const Integer credit = value > Currency() ? diff : cash;
            const Currency amount = value.Abs();
            const Integer employee = aldpInteger(*rows, "AdcEmployee");
            const TDateTime date = kvFields::ReadAsDateTime(rows->Field("AdcDate"));
            for (const auto& [account, isDebit] : {std::pair{debit, true}, std::pair{credit, false}})
                (void)writer.RegisterBand(isDebit ? amount : Currency(), isDebit ? Currency() : amount, account,
                                          point->Data.Branch, point->Data.SubAccount, employee, date, cur, 1,
                                          isDebit ? amount : Currency(), isDebit ? Currency() : amount, "", "", false);
            ++count;
        } while ((more = CurlCMD(*rows)) && aldpInteger(*rows, "AdcPos") == pos);
        const Int64 voucher = writer.Count() > 0 ? writer.Write(firm, 0) : 0;
        // Rows whose discrepancies were all 0 stay waiting.
        kvFields::WriteAsForeign(stamp->Param("AdcVoucher"), voucher);
        kvFields::WriteAsInteger(stamp->Param("AdcPos"), pos);
        ExecuteCMD(*stamp);
        stamp->Close();
    }
    if (count != 0) prmClasses::LogWriteln("writing %d Discrepancy", {count});
}
