// The posting pass of the outside POS synchroniser (part of the unit
// trvSyncUtils): the pending staged entries become ERP bills, vouchers and
// payments.
//
// The pending rows are grouped in the database (point, parcel day, account,
// user, warehouse, sub-account, dealer, branch, entry kind, cash flag) and
// each group's lines summed per material, so that a day of a point's sales
// becomes one bill with one line per article. The whole pass is one firm
// transaction under the transaction lock (trvSyncUtils::PostingLockKey, -1):
// a group's staged rows are stamped with its document in the same
// transaction, so an entry is posted once. A pass that fails is rolled back
// and posted again group by group, each in a transaction of its own: a
// failing group entry by entry, and an entry that still fails is set aside
// with its reason (DasSetAsides) while the others post.

#include "modules/datasync/records/dasPosting.h"
#include "modules/datasync/syncers/trvSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstdint>
#include <memory>

namespace {

using dasPosting::FirstOf;

Integer trvpInteger(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInteger(vRow.Field(vName));
}

Currency trvpMoney(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsCurrency(vRow.Field(vName));
}

// A kind listed here goes to SyncBill. The payment kinds go to SyncVoucher, and PendingGroups
// drops a group of any other kind, so its rows get no stamp and stay pending.
bool trvpIsBillKind(Integer vKind) {
    return vKind == dasClasses::knSale || vKind == dasClasses::knRetSale || vKind == dasClasses::knBuy ||
           vKind == dasClasses::knRetBuy;
}

bool trvpIsPaymentKind(Integer vKind) {
    return vKind == dasClasses::knReceive || vKind == dasClasses::knPay || vKind == dasClasses::knSpend;
}

// A row is pending while both its stamps are null and it is not set aside. With ?Only null the
// whole backlog is read, with an id just that one staged row. Three sales 7, 9 and 12 with equal
// keys, made at 09:15, 13:00 and 18:40 of one day, come back as one row with IDs "{7,9,12}" and
// their money summed. The order by posts a point's earlier days before its later ones.
const char* const sTrvPendingGroups =
    "select \"ShbPos\", cast(\"ShbPrclDate\" as date) \"ShbPrclDate\", \"ShbAccount\", \"ShbUser\", "
    "\"ShbWarehouse\", \"ShbSubAccount\", \"ShbDealer\", \"ShbBranch\", \"ShbKind\", \"ShbIsCash\", "
    "array_agg(\"ShbID\" order by \"ShbID\")::text \"IDs\", sum(\"ShbTotal\") \"ShbTotal\", sum(\"ShbDiscount\") "
    "\"ShbDiscount\", sum(\"ShbOffers\") \"ShbOffers\", sum(\"ShbAddition\") \"ShbAddition\", sum(\"ShbCash\") "
    "\"ShbCash\", sum(\"ShbPaid\") \"ShbPaid\", sum(\"ShbDebt\") \"ShbDebt\", sum(\"ShbItemsCount\") "
    "\"ShbItemsCount\" from \"TrvBills\" where \"ShbBilID\" is null and \"ShbPayID\" is null and (cast(?Only as "
    "bigint) is null or \"ShbID\" = cast(?Only as bigint)) and not exists (select 1 from \"DasSetAsides\" where "
    "\"DsaKind\" = 'trv' and \"DsaStaged\" = \"ShbID\") group by \"ShbPos\", "
    "cast(\"ShbPrclDate\" as date), \"ShbAccount\", \"ShbUser\", \"ShbWarehouse\", \"ShbSubAccount\", \"ShbDealer\", "
    "\"ShbBranch\", \"ShbKind\", \"ShbIsCash\" order by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10";

// Only the stamps' own condition keeps an entry from a second posting: a row
// stamped since the groups were read is left alone.
const char* const sTrvStillWaiting =
    "select count(*) = cardinality(cast(?IDs as bigint[])) \"Waiting\" from \"TrvBills\" where \"ShbID\" = "
    "any(cast(?IDs as bigint[])) and \"ShbBilID\" is null and \"ShbPayID\" is null";

// The ids go in as the array text the group query returned. The two null tests keep a row that
// already has a document from being given another.
const char* const sTrvStampGroup =
    "update \"TrvBills\" set \"ShbBilID\" = ?ShbBilID, \"ShbPayID\" = ?ShbPayID where \"ShbID\" = "
    "any(cast(?IDs as bigint[])) and \"ShbBilID\" is null and \"ShbPayID\" is null";

// The group's lines summed per article (apart per barcode when the point
// keeps barcodes apart).
std::string trvpLinesSQL(bool vByBarcode) {
    // One list serves the select, the group by and the order by, so the three cannot drift apart.
    // Without vByBarcode the barcode column is missing from the result altogether, and two
    // barcodes of one article fall into one line.
    const std::string key = std::string(vByBarcode ? "\"SbtmBarcode\", " : "") +
                            "\"SbtmElement\", \"SbtmUnity\", \"SbtmCategory\", \"SbtmVariety\", \"SbtmSize\"";
    // The lines are summed before the joins, so article and model columns stay out of the
    // grouping. Both are left joins: a line whose article has no view row or no 'AutoProd' model
    // still comes back, with nulls in those columns.
    return "with \"BtmCTE\" as (select " + key +
           ", sum(\"SbtmQnt\") \"SbtmQnt\", sum(\"SbtmTotal\") \"SbtmTotal\", sum(\"SbtmDiscount\") \"SbtmDiscount\", "
           "sum(\"SbtmTax\") \"SbtmTax\" from \"ShbItems\" where \"SbtmMaster\" = any(cast(?IDs as bigint[])) group "
           "by " +
           key +
           ") select \"BtmCTE\".*, \"ElmIsService\", \"ElmName\", \"ElmAccount\", \"ElmAccTax\", \"ElmDirection\", "
           "\"MatClass\", \"MdlData\" from \"BtmCTE\" left join \"viewMatElements\" on \"ElmID\" = \"SbtmElement\" "
           "left join \"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"SbtmElement\" order by " +
           key;
}

// The same of many groups at once, for the pass's groups written together:
// ?IDs holds each group's staged ids (an array text, "{}" for a payment
// group), ?ByBarcode whether its point keeps barcodes apart; each row
// names its group's position from 1 ("Group") and the rows go group by group
// in the order of trvpLinesSQL.
const char* const sTrvGroupsLines =
    "with g as (select u.\"Group\", unnest(cast(u.\"IDs\" as bigint[])) as \"ID\", u.\"ByBarcode\" from "
    "unnest(cast(?IDs as text[]), cast(?ByBarcode as boolean[])) with ordinality as u(\"IDs\", \"ByBarcode\", "
    "\"Group\")), \"BtmCTE\" as (select g.\"Group\", case when g.\"ByBarcode\" then \"SbtmBarcode\" end as "
    "\"SbtmBarcode\", \"SbtmElement\", \"SbtmUnity\", \"SbtmCategory\", \"SbtmVariety\", \"SbtmSize\", "
    "sum(\"SbtmQnt\") \"SbtmQnt\", sum(\"SbtmTotal\") \"SbtmTotal\", sum(\"SbtmDiscount\") \"SbtmDiscount\", "
    "sum(\"SbtmTax\") \"SbtmTax\" from g join \"ShbItems\" on \"SbtmMaster\" = g.\"ID\" group by 1, 2, 3, 4, 5, 6, "
    "7) select \"BtmCTE\".*, \"ElmIsService\", \"ElmName\", \"ElmAccount\", \"ElmAccTax\", \"ElmDirection\", "
    "\"MatClass\", \"MdlData\" from \"BtmCTE\" left join \"viewMatElements\" on \"ElmID\" = \"SbtmElement\" left "
    "join \"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"SbtmElement\" order by \"Group\", "
    "\"SbtmBarcode\", \"SbtmElement\", \"SbtmUnity\", \"SbtmCategory\", \"SbtmVariety\", \"SbtmSize\"";

// One row per group and bank account: card payments of 40 and 60 to the same account in one group
// become a single 100. A "{}" entry unnests to no rows but still uses up its position, so "Group"
// keeps matching the caller's vector. PostTogether relies on the rows coming group by group.
const char* const sTrvGroupsBankPayments =
    "with g as (select u.\"Group\", unnest(cast(u.\"IDs\" as bigint[])) as \"ID\" from unnest(cast(?IDs as "
    "text[])) with ordinality as u(\"IDs\", \"Group\")) select g.\"Group\", \"SbptAccount\", sum(\"SbptCurValue\") "
    "\"SbptCurValue\", sum(\"SbptCommission\") \"SbptCommission\" from g join \"ShbPayments\" on \"SbptMaster\" = "
    "g.\"ID\" group by 1, 2 order by 1, 2";

// The stamps of many groups, a staged row each (?IDs, ?Bills and ?Payments:
// its id and documents, null for none). A row stamped since the groups were
// read keeps its stamps; the test is in the values, not the rows' filter,
// so that the plan never rests on a guess of how many rows are pending.
const char* const sTrvStampGroups =
    "update \"TrvBills\" t set \"ShbBilID\" = case when t.\"ShbBilID\" is null and t.\"ShbPayID\" is null then "
    "g.\"Bill\" else t.\"ShbBilID\" end, \"ShbPayID\" = case when t.\"ShbBilID\" is null and t.\"ShbPayID\" is "
    "null then g.\"Payment\" else t.\"ShbPayID\" end from unnest(cast(?IDs as bigint[]), cast(?Bills as bigint[]), "
    "cast(?Payments as bigint[])) as g(\"ID\", \"Bill\", \"Payment\") where t.\"ShbID\" = g.\"ID\"";

// The same sums for a single group, used when bills are posted one at a time through
// BuildBillPayments.
const char* const sTrvBankPayments =
    "select \"SbptAccount\", sum(\"SbptCurValue\") \"SbptCurValue\", sum(\"SbptCommission\") \"SbptCommission\" "
    "from \"ShbPayments\" where \"SbptMaster\" = any(cast(?IDs as bigint[])) group by \"SbptAccount\" order by "
    "\"SbptAccount\"";

// Turns the current row of sTrvPendingGroups into an entry. Currency and rate come from the
// caller, not from the row: the staged sums are taken to be in the base currency.
TtrvEntryInfo trvpReadGroup(const TkvcSQLCommand& vRow, const TtrvPoses& vPoses, Integer vBaseCur, double vBaseEqu) {
    TtrvEntryInfo info;
    info.IDs = kvFields::ReadAsString(vRow.Field("IDs"));
    info.PosID = trvpInteger(vRow, "ShbPos");
    info.Account = trvpInteger(vRow, "ShbAccount");
    info.Employee = trvpInteger(vRow, "ShbUser");
    info.Date = kvFields::ReadAsDateTime(vRow.Field("ShbPrclDate"));
    info.Cur = vBaseCur;
    info.Equ = vBaseEqu;
    info.Warehouse = trvpInteger(vRow, "ShbWarehouse");
    info.Branch = trvpInteger(vRow, "ShbBranch");
    info.SubAccount = trvpInteger(vRow, "ShbSubAccount");
    info.AccDealer = trvpInteger(vRow, "ShbDealer");
    info.Kind = trvpInteger(vRow, "ShbKind");
    info.IsCash = kvFields::ReadAsBoolean(vRow.Field("ShbIsCash"));
    info.Total = trvpMoney(vRow, "ShbTotal");
    info.Discount = trvpMoney(vRow, "ShbDiscount");
    info.Offers = trvpMoney(vRow, "ShbOffers");
    info.Addition = trvpMoney(vRow, "ShbAddition");
    info.Cash = trvpMoney(vRow, "ShbCash");
    info.Paid = trvpMoney(vRow, "ShbPaid");
    info.Debt = trvpMoney(vRow, "ShbDebt");
    info.Count = trvpInteger(vRow, "ShbItemsCount");
    // The points are indexed by their id and slot 0 is not used: with four slots, ids 1 to 3 are
    // accepted. For any other id the entry keeps a default Pos, and the cast to size_t is only
    // reached by a positive id.
    if (info.PosID > 0 && static_cast<size_t>(info.PosID) < vPoses.size())
        info.Pos = vPoses[static_cast<size_t>(info.PosID)];
    return info;
}

TAccAgent& trvpAccounting() {
    TAccAgent* accounting = vqaClasses::AccAgent();
    // PendingGroups can do without the agent, but writing a payment cannot. Throwing here undoes
    // the bill along with its missing payments, instead of leaving a bill stored without them.
    if (accounting == nullptr) throw Exception("The points' payments need the accounting agent");
    return *accounting;
}

// The payment record of a bill as every payment of it starts.
TPaymentInfo trvpBillPayment(TBilWriter& vWriter, Int64 vBill, TDateTime vDate) {
    // Mun, AccBenefit, AccMove and Value are left open here; the add lambda in BillPayments sets
    // them for each payment.
    TPaymentInfo payment;
    payment.Jur = vWriter.Journal();
    payment.RefID = vBill;
    payment.AccDealer = vWriter.AccDealer();
    payment.Branch = vWriter.Branch();
    payment.SubAccount = vWriter.SubAccount();
    payment.Date = vDate;
    payment.Cur = vWriter.Cur();
    payment.Equ = vWriter.Equ();
    return payment;
}

// The caller must already stand on the first row, since the loop reads before it moves. vNext
// moves on and tells whether the new row still belongs to the same group, so on return the command
// stands on the first row after the group, or at the end.
std::vector<TtrvCardPayment> trvpReadCards(TkvcSQLCommand& vRows, const std::function<bool()>& vNext) {
    std::vector<TtrvCardPayment> cards;
    do
        cards.push_back({trvpInteger(vRows, "SbptAccount"), trvpMoney(vRows, "SbptCurValue"),
                         trvpMoney(vRows, "SbptCommission")});
    while (vNext());
    return cards;
}

} // namespace

// ---- the group ------------------------------------------------------------------------------------

Integer TtrvEntryInfo::AccKind() const {
    // The point's account for this kind of bill, which FillBill tries after the group's own
    // account and before the bill kind's. Payment kinds have none and give 0.
    switch (Kind) {
    case dasClasses::knSale:
        return Pos.Data.AccSale;
    case dasClasses::knRetSale:
        return Pos.Data.AccRetSale;
    case dasClasses::knBuy:
        return Pos.Data.AccBuy;
    case dasClasses::knRetBuy:
        return Pos.Data.AccRetBuy;
    default:
        return 0;
    }
}

TstcBaseBillMuniment* TtrvEntryInfo::MunItem() const {
    switch (Kind) {
    case dasClasses::knSale:
        return Pos.munSale;
    case dasClasses::knRetSale:
        return Pos.munRetSale;
    case dasClasses::knBuy:
        return Pos.munBuy;
    case dasClasses::knRetBuy:
        return Pos.munRetBuy;
    default:
        return nullptr;
    }
}

// The kind decides which way the money goes: sales, buy returns and receipts take the point's
// receipt kind, the others its pay kind. That is why the payments built with it carry absolute
// values. A kind not listed gives 0.
Integer TtrvEntryInfo::PayMunID() const {
    switch (Kind) {
    case dasClasses::knSale:
    case dasClasses::knRetBuy:
    case dasClasses::knReceive:
        return Pos.Data.ReceiptMuniment;
    case dasClasses::knRetSale:
    case dasClasses::knBuy:
    case dasClasses::knPay:
    case dasClasses::knSpend:
        return Pos.Data.PayMuniment;
    default:
        return 0;
    }
}

// ---- the posting pass -----------------------------------------------------------------------------

void TtrvSyncer::ExecData() {
    (void)rtl::CheckSynchronize();
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    prmEngines::ShowStatus(prmLangs::_("syncplug->msgSyncData"));
    firm.Start();
    try {
        // The lock belongs to the transaction, so the commit or rollback below releases it. The
        // call does not wait: if another session holds the lock, this pass only logs the fact,
        // commits without posting and leaves the entries pending.
        if (prmPostgre::pgTryAdvisoryXactLock(firm, trvSyncUtils::PostingLockKey))
            SyncTrvBills();
        else
            prmClasses::LogWriteln("TrvData Lock Fail");
        firm.Commit();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("SyncTrvBills [%s] ................. Error", {std::string(E.what())});
        // The documents and their stamps go back together, so the second attempt finds the same
        // rows pending. The test covers a transaction that has already ended by the time the error
        // arrives.
        if (firm.Active()) firm.Rollback();
        // The classes were loaded through the transaction that has just failed; each later post
        // loads its own.
        FMatClasses.reset();
        try {
            PostGroupByGroup();
        } catch (...) {
            // The status must be taken down on this way out too, as the rethrow skips the call at
            // the end.
            prmEngines::HideStatus();
            throw;
        }
    }
    prmEngines::HideStatus();
}

// Must run inside the posting transaction and before any bill is filled, because FillBill and the
// voucher calls dereference FMatClasses. Without a stock agent FAccExpenses keeps what it held.
void TtrvSyncer::PreparePosting() {
    FMatClasses = std::make_unique<TMatClassesItems>(FAgent.Transaction());
    if (TstcAgent* stock = stcClasses::stcAgent()) FAccExpenses = stock->BuildAccExpenses();
}

// Reads all pending groups for vOnly 0, or the single staged row with that id as a group of its
// own. It needs a running transaction. An empty result is normal, for example when the row has
// been stamped or set aside in the meantime.
std::vector<TtrvEntryInfo> TtrvSyncer::PendingGroups(Int64 vOnly) {
    Integer baseCur = 0;
    double baseEqu = 1;
    if (TAccAgent* accounting = vqaClasses::AccAgent()) {
        baseCur = accounting->BaseCur().ID;
        // A base currency with rate 0 counts as rate 1, so that no entry carries a zero rate.
        if (accounting->BaseCur().Equ != 0) baseEqu = accounting->BaseCur().Equ;
    }
    std::vector<TtrvEntryInfo> pending;
    std::unique_ptr<TkvcSQLCommand> groups = CreateCMD(*FAgent.Transaction());
    groups->SetSQLText(sTrvPendingGroups);
    kvFields::WriteAsForeign(groups->Param("Only"), vOnly);
    while (CurlCMD(*groups)) {
        TtrvEntryInfo info = trvpReadGroup(*groups, FtrvPoses, baseCur, baseEqu);
        // Groups of a kind this unit does not know are passed over without an error and stay
        // pending.
        if (trvpIsBillKind(info.Kind) || trvpIsPaymentKind(info.Kind)) pending.push_back(std::move(info));
    }
    return pending;
}

void TtrvSyncer::SyncTrvBills() {
    std::vector<TtrvEntryInfo> pending = PendingGroups(0);
    // Leaves before PreparePosting, so a pass with nothing to post loads no material classes or
    // expense accounts.
    if (pending.empty()) return;
    PreparePosting();
    // Two ways to the same documents: PostTogether writes many groups per statement, the loop
    // below writes and stamps each group on its own. Both run in the transaction ExecData opened.
    if (!FPostBillByBill) {
        PostTogether(pending);
        FMatClasses.reset();
        return;
    }
    for (TtrvEntryInfo& info : pending) {
        try {
            PostGroup(info);
        } catch (...) {
            // The log names the staged ids at fault; the rethrow then makes ExecData roll back the
            // groups posted before this one as well.
            prmClasses::LogWriteln("SyncIDs................. Error [%s]", {info.IDs});
            throw;
        }
        (void)rtl::CheckSynchronize();
    }
    FMatClasses.reset();
}

// Writes the group's document first and stamps its rows afterwards, in the caller's transaction.
// At most one of the two ids is set: a bill's own payments point to the bill through RefID and are
// not stamped on the rows.
void TtrvSyncer::PostGroup(TtrvEntryInfo& vInfo) {
    Int64 bill = 0;
    Int64 payment = 0;
    if (trvpIsBillKind(vInfo.Kind))
        bill = SyncBill(vInfo);
    else
        payment = SyncVoucher(vInfo);
    // No document was made: the bill group had no lines, or the voucher had nothing paid or got no
    // payment id. The rows are left unstamped and are read again by the next pass.
    if (bill == 0 && payment == 0) return;
    std::unique_ptr<TkvcSQLCommand> stamp = CreateCMD(*FAgent.Transaction());
    stamp->SetSQLText(sTrvStampGroup);
    kvFields::WriteAsForeign(stamp->Param("ShbBilID"), bill);
    kvFields::WriteAsForeign(stamp->Param("ShbPayID"), payment);
    kvFields::WriteAsString(stamp->Param("IDs"), vInfo.IDs);
    ExecuteCMD(*stamp);
}

// The list is read in a short transaction of its own and may be out of date when a group's turn
// comes. PostAlone is therefore given sTrvStillWaiting to test the rows again. When it returns
// false the loop ends and the groups not yet reached stay pending.
void TtrvSyncer::PostGroupByGroup() {
    std::vector<TtrvEntryInfo> pending;
    prmDB::TRExecute(*FAgent.Transaction(), [&] { pending = PendingGroups(0); });
    for (TtrvEntryInfo& info : pending)
        if (!PostAlone(info)) break;
}

bool TtrvSyncer::PostAlone(TtrvEntryInfo& vInfo) {
    // Static, as the settings are the same for every group: the set-aside kind, the lock key, the
    // text logged when the lock is not had, and the test that the rows still wait.
    static const dasPosting::TAloneSettings settings{dasPosting::SetAsideTrv, trvSyncUtils::PostingLockKey,
                                                     "TrvData Lock Fail", sTrvStillWaiting};
    // Each post runs in a transaction of its own, so the classes are loaded anew for it and
    // dropped after it.
    const auto post = [this](TtrvEntryInfo& vGroup) {
        PreparePosting();
        PostGroup(vGroup);
        FMatClasses.reset();
    };
    // Reads one staged id back as its own group. A failing group "{7,9}" is thus split into "{7}"
    // and "{9}", each with its own sums, and only the one that fails again has to be set aside.
    const auto one = [this](Int64 vID) {
        std::vector<TtrvEntryInfo> group;
        prmDB::TRExecute(*FAgent.Transaction(), [&] { group = PendingGroups(vID); });
        return group;
    };
    const bool go = dasPosting::PostAlone<TtrvEntryInfo>(*FAgent.Transaction(), settings, vInfo, true, post, one);
    // An exception inside post skips the reset there, so the classes are dropped here again,
    // whatever the outcome.
    FMatClasses.reset();
    return go;
}

namespace {

// The groups of a pass written together: the bills, vouchers and payments of
// the groups gathered since the last Flush, and every group's stamp, which
// Stamp writes in one statement at the end.
class TtrvTogether {
public:
    TtrvTogether(TtrvSyncer& vSyncer, TkvcSQLTransaction& vFirm, const TMatClassesItems& vClasses,
                 const TAccExpensesArr& vExpenses)
        : FSyncer(vSyncer), FFirm(vFirm), FClasses(vClasses), FExpenses(vExpenses) {}

    void AddBill(TtrvEntryInfo& vInfo, std::unique_ptr<TBilWriter> vWriter, std::vector<TtrvCardPayment> vCards) {
        FGroups.push_back({&vInfo, std::move(vWriter), std::move(vCards)});
    }
    void AddPayment(TtrvEntryInfo& vInfo) { FGroups.push_back({&vInfo, nullptr, {}}); }

    // Writes what was gathered: the bills, their vouchers, then the
    // payments of bills and groups in the groups' order.
    void Flush() {
        // Nothing gathered means no statement, so callers may flush freely before a bill that has
        // to be written alone.
        if (FGroups.empty()) return;
        try {
            // writers and infos are filled side by side, and the bill ids are read at the same
            // index. The infos are there only to name the point in the error below.
            std::vector<TBilWriter*> writers;
            std::vector<const TtrvEntryInfo*> infos;
            for (TGroup& group : FGroups)
                if (group.Writer != nullptr) {
                    writers.push_back(group.Writer.get());
                    infos.push_back(group.Info);
                }
            const std::vector<Int64> bills = TBilWriter::InsertMany(FFirm, writers);
            std::vector<TVouWriter> vouchers;
            vouchers.reserve(writers.size());
            for (size_t i = 0; i < writers.size(); ++i) {
                // An id of 0 means the bill was not stored. The throw ends the whole pass, so no
                // voucher or payment is written for a missing bill.
                if (bills[i] == 0)
                    throw Exception(rtl::Format("%s: the bill was not stored", {infos[i]->Pos.NameHost()}));
                // A voucher needs its bill's id, which is why all bills go in first and the
                // vouchers follow in a second call.
                vouchers.push_back(writers[i]->NewVoucher(FFirm, bills[i], FClasses, FExpenses));
            }
            (void)TVouWriter::InsertMany(FFirm, vouchers);
            std::vector<TPaymentInfo> payments;
            // For each payment group, the index of its payment in the joint list; SIZE_MAX means
            // none. A bill with two payments, then a paid voucher, then a voucher with nothing
            // paid give two bill payments at 0 and 1, and paymentOf {SIZE_MAX, 2, SIZE_MAX}. Bill
            // groups keep SIZE_MAX because their rows are stamped with the bill.
            std::vector<size_t> paymentOf(FGroups.size(), SIZE_MAX);
            for (size_t g = 0; g < FGroups.size(); ++g) {
                TGroup& group = FGroups[g];
                if (group.Writer != nullptr) {
                    for (TPaymentInfo& payment :
                         FSyncer.BillPayments(*group.Info, *group.Writer, group.Writer->ID(), group.Cards))
                        payments.push_back(std::move(payment));
                } else if (group.Info->Paid != Currency()) {
                    paymentOf[g] = payments.size();
                    payments.push_back(TtrvSyncer::VoucherPayment(*group.Info));
                }
            }
            TAccAgent* accounting = vqaClasses::AccAgent();
            // The agent is only required when there is something to pay, so bills without payments
            // can be posted without it.
            if (accounting == nullptr && !payments.empty())
                throw Exception("The points' payments need the accounting agent");
            const std::vector<Int64> ids =
                payments.empty() ? std::vector<Int64>() : vqaClasses::WritePayments(*accounting, payments);
            for (size_t g = 0; g < FGroups.size(); ++g) {
                const TtrvEntryInfo& info = *FGroups[g].Info;
                // The ids come back in the order of the payments handed in. An id of 0 is logged,
                // and AddStamp then passes the group over, so its rows stay pending.
                const Int64 payment = paymentOf[g] != SIZE_MAX ? ids[paymentOf[g]] : 0;
                if (paymentOf[g] != SIZE_MAX && payment == 0)
                    prmClasses::LogWriteln("%s[%s]: no payment kind, left pending",
                                           {info.Pos.NameHost(), dasClasses::trvKindStr(info.Kind)});
                const Int64 bill = FGroups[g].Writer != nullptr ? FGroups[g].Writer->ID() : 0;
                AddStamp(info.IDs, bill, payment);
            }
        } catch (...) {
            // The groups were written in joint statements, so it is not known which one failed;
            // the ids of all gathered groups are logged.
            std::string ids;
            for (const TGroup& group : FGroups)
                ids += group.Info->IDs;
            prmClasses::LogWriteln("SyncIDs................. Error [%s]", {ids});
            throw;
        }
        // Must come last, since the stamps above still read the groups. It also drops the pointers
        // into the caller's vector.
        FGroups.clear();
    }

    // vIDs: the group's staged ids as an array text ("{1,2}").
    void AddStamp(const std::string& vIDs, Int64 vBill, Int64 vPayment) {
        if (vBill == 0 && vPayment == 0) return;
        // Each staged id adds one element to all three arrays, which keeps them equally long for
        // the unnest in sTrvStampGroups. "{1,2}" with bill 50 and no payment adds ids 1 and 2,
        // bill 50 twice and two empty payments.
        for (const Int64 id : dasPosting::StagedIDs(vIDs)) {
            FStampIDs.Int(id);
            FStampBills.Key(vBill);
            FStampPayments.Key(vPayment);
            ++FStamps;
        }
    }

    // Every staged row of the groups written gets its documents.
    void Stamp() {
        // To be called once, after the last Flush, because Flush is what adds most of the stamps.
        // Until then the documents exist without stamps, which no other session sees as the
        // transaction is still open.
        if (FStamps == 0) return;
        std::unique_ptr<TkvcSQLCommand> stamp = FSyncer.CreateCMD(FFirm);
        stamp->SetSQLText(sTrvStampGroups);
        kvFields::WriteAsString(stamp->Param("IDs"), FStampIDs.Done());
        kvFields::WriteAsString(stamp->Param("Bills"), FStampBills.Done());
        kvFields::WriteAsString(stamp->Param("Payments"), FStampPayments.Done());
        FSyncer.ExecuteCMD(*stamp);
    }

private:
    struct TGroup {
        // Points into the vector given to PostTogether, which must not grow or shrink before the
        // group is flushed.
        TtrvEntryInfo* Info = nullptr;
        std::unique_ptr<TBilWriter> Writer; // nullptr: a payment group
        std::vector<TtrvCardPayment> Cards;
    };
    TtrvSyncer& FSyncer;
    TkvcSQLTransaction& FFirm;
    // A reference to what the syncer's FMatClasses holds: the syncer must not reset or replace it
    // while this object is in use.
    const TMatClassesItems& FClasses;
    const TAccExpensesArr& FExpenses;
    std::vector<TGroup> FGroups;
    TprmDBArrayText FStampIDs, FStampBills, FStampPayments;
    size_t FStamps = 0;
};

// Binds each group's staged ids (bill groups only, when vBillsOnly) and,
// when vByBarcode, whether its point keeps barcodes apart.
void trvpBindGroups(TkvcSQLCommand& vCommand, const std::vector<TtrvEntryInfo>& vGroups, bool vByBarcode) {
    TprmDBArrayText ids;
    TprmDBArrayText byBarcode;
    for (const TtrvEntryInfo& info : vGroups) {
        // A payment group still adds an element, "{}", to hold its place. A bill "{7,9}", a
        // voucher "{10}" and a bill "{12}" are bound as "{7,9}", "{}" and "{12}", so the second
        // bill's rows come back as group 3.
        ids.Text(trvpIsBillKind(info.Kind) ? info.IDs : std::string("{}"), aetEmpty);
        byBarcode.Bool(info.Pos.Data.FilterBarcode);
    }
    kvFields::WriteAsString(vCommand.Param("IDs"), ids.Done());
    // The bank payments query has no such parameter, so it is bound only for the lines.
    if (vByBarcode) kvFields::WriteAsString(vCommand.Param("ByBarcode"), byBarcode.Done());
}

} // namespace

void TtrvSyncer::PostTogether(std::vector<TtrvEntryInfo>& vGroups) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    // Every bill group's card payments, by the group's position from 1.
    std::vector<std::vector<TtrvCardPayment>> cards(vGroups.size() + 1);
    {
        std::unique_ptr<TkvcSQLCommand> banks = CreateCMD(firm);
        banks->SetSQLText(sTrvGroupsBankPayments);
        trvpBindGroups(*banks, vGroups, false);
        // trvpReadCards moves the command on through the lambda, which also sets more. Each round
        // therefore starts on the first row of a new group, and the outer loop has no step of its
        // own.
        for (bool more = CurlCMD(*banks); more;) {
            const size_t group = static_cast<size_t>(trvpInteger(*banks, "Group"));
            cards.at(group) = trvpReadCards(*banks, [&] {
                more = CurlCMD(*banks);
                return more && static_cast<size_t>(trvpInteger(*banks, "Group")) == group;
            });
        }
    }
    std::unique_ptr<TkvcSQLCommand> lines = CreateCMD(firm);
    lines->SetSQLText(sTrvGroupsLines);
    trvpBindGroups(*lines, vGroups, true);
    // From here on the command stands one row ahead: on the first line not yet used, or past the
    // end when more is false. All groups share this one reader, so they must be taken in ascending
    // order.
    bool more = CurlCMD(*lines);
    const auto lineGroup = [&] { return static_cast<size_t>(trvpInteger(*lines, "Group")); };
    TtrvTogether together(*this, firm, *FMatClasses, FAccExpenses);
    for (size_t g = 1; g <= vGroups.size(); ++g) {
        TtrvEntryInfo& info = vGroups[g - 1];
        if (!trvpIsBillKind(info.Kind)) {
            together.AddPayment(info);
            continue;
        }
        // Passes over rows left from earlier groups, so that the comparison below sees either this
        // group's first line or a later group's.
        while (more && lineGroup() < g)
            more = CurlCMD(*lines);
        // A group without lines has no bill and stays pending.
        if (!more || lineGroup() != g) continue;
        try {
            // Automatic production costs what it consumes from the stock
            // the bills before it leave.
            TstcBaseBillMuniment* kind = info.stcMunItem();
            // The second test looks at the point's sale kind whatever this bill's kind is, so a
            // return or a purchase at such a point is also treated as automatic production.
            const bool autoProd = (info.Kind == dasClasses::knSale && kind != nullptr && kind->AutoProd()) ||
                                  (info.Pos.munSale != nullptr && info.Pos.munSale->AutoProd());
            // Must come before FillBill, which works out the costs: the gathered bills have to be
            // in the stock by then.
            if (autoProd) together.Flush();
            auto writer = std::make_unique<TBilWriter>();
            // FillBill begins on the current row and stops when the lambda meets another group's
            // line. That line is not lost, as more and the command's position carry over to the
            // next round.
            FillBill(info, *lines, [&] {
                more = CurlCMD(*lines);
                return more && lineGroup() == g;
            }, *writer);
            const TstcBaseBillMuniment* billKind = writer->GetBilMunItem();
            // A bill can wait for the joint insert only if one statement can store it, its kind's
            // voucher stands for this bill alone, and it holds no material class with perpetual
            // inventory. Failing any of these, it is written at once.
            const bool alone = autoProd || !writer->InsertsInOneStatement() || billKind == nullptr ||
                               !dasPosting::VoucherOfBillAlone(*billKind) ||
                               FMatClasses->HasPerpetual(writer->EnumMatClasses());
            if (!alone) {
                // The writer and the cards are moved away here; neither may be used for this group
                // afterwards.
                together.AddBill(info, std::move(writer), std::move(cards[g]));
                continue;
            }
            // The groups gathered so far go in first, so the documents are still written in the
            // order of the groups.
            together.Flush();
            const Int64 bill = writer->Write(firm);
            if (bill == 0) throw Exception(rtl::Format("%s: the bill was not stored", {info.Pos.NameHost()}));
            writer->WriteVoucher(firm, bill, *FMatClasses, FAccExpenses);
            for (const TPaymentInfo& payment : BillPayments(info, *writer, bill, cards[g]))
                (void)vqaClasses::WritePayment(trvpAccounting(), payment);
            // Only the stamp is handed over, since this bill is already written in full. It goes
            // out with all the others in Stamp.
            together.AddStamp(info.IDs, bill, 0);
        } catch (...) {
            prmClasses::LogWriteln("SyncIDs................. Error [%s]", {info.IDs});
            throw;
        }
        (void)rtl::CheckSynchronize();
    }
    // The reader is finished with before the last joint writes on the same transaction.
    lines.reset();
    // The order matters: this Flush adds the stamps of the last groups, which Stamp then writes.
    together.Flush();
    together.Stamp();
}

// The way of a single group: its own query for the lines, then the bill, the voucher and the
// payments. Returns 0 when the group has no lines.
Int64 TtrvSyncer::SyncBill(TtrvEntryInfo& vInfo) {
    std::unique_ptr<TkvcSQLCommand> lines = CreateCMD(*FAgent.Transaction());
    lines->SetSQLText(trvpLinesSQL(vInfo.Pos.Data.FilterBarcode));
    kvFields::WriteAsString(lines->Param("IDs"), vInfo.IDs);
    return BuildBill(*lines, vInfo);
}

// Fills the writer without storing anything. Both ways of posting use it, so a bill comes out the
// same from either. vLines must stand on the group's first line, and vNext must return false at
// the group's end.
void TtrvSyncer::FillBill(TtrvEntryInfo& vInfo, TkvcSQLCommand& vLines, const std::function<bool()>& vNext,
                          TBilWriter& vWriter) {
    TstcBaseBillMuniment* kind = vInfo.stcMunItem();
    if (kind == nullptr)
        throw Exception(prmLangs::_("syncplug->msgTrvNoBillKind") +
                        rtl::Format(" [%s: %s]", {vInfo.Pos.NameHost(), dasClasses::trvKindStr(vInfo.Kind)}));
    const TTrvPosesRec& point = vInfo.Pos.Data;
    const Integer direction = kind->GetDirection();
    // The candidates stand in order of preference: what the entry itself says, then the point's
    // setting, then the bill kind's. Warehouse and branch below follow the same order.
    vWriter.SetAccount(FirstOf({vInfo.Account, vInfo.AccKind(), kind->Account()}));
    vWriter.SetMuniment(kind->ID());
    vWriter.SetWarehouse(FirstOf({vInfo.Warehouse, point.Warehouse, kind->Warehouse()}));
    vWriter.SetBranch(FirstOf({vInfo.Branch, point.Branch, kind->Branch()}));
    vWriter.SetDate(vInfo.Date);
    // There is no fallback to the bill kind here, so the sub-account may stay unset.
    vWriter.SetSubAccount(FirstOf({vInfo.SubAccount, point.SubAccount}));
    // The bill's dealer is the entry's user, not its AccDealer field. The bill's payments take it
    // over from the writer, and VoucherPayment uses the same field.
    vWriter.SetAccDealer(vInfo.Employee);
    // The discount takes the sign of the kind's direction: with a direction of -1, a discount of 5
    // is set as -5.
    vWriter.SetDiscount(vInfo.Discount * Currency(direction));
    vWriter.SetCur(vInfo.Cur);
    vWriter.SetEqu(1);

    // A sale of a kind asking for automatic production makes each sold
    // material from its saved model, with the point's sale kind's settings.
    TSaleAutoProdBillMuniment* autoProd = nullptr;
    if (vInfo.Kind == dasClasses::knSale && kind->AutoProd()) {
        // A null munSale also gives null from the cast, so a point without a sale kind ends in the
        // same error as one whose sale kind is of another class.
        autoProd = dynamic_cast<TSaleAutoProdBillMuniment*>(vInfo.Pos.munSale);
        if (autoProd == nullptr)
            throw Exception(rtl::Format("%s: the sale kind makes no automatic production", {vInfo.Pos.NameHost()}));
    }
    // Taken from the point's sale kind for every kind of bill, while autoProd is set for sales
    // only.
    const bool facePerLine = vInfo.Pos.munSale != nullptr && vInfo.Pos.munSale->AutoProd();
    dasPosting::RegisterSoldLines(vLines, vNext, "Sbtm", point.FilterBarcode, *FMatClasses, *kind, FMatModels,
                                  autoProd, facePerLine, vWriter);
}

Int64 TtrvSyncer::BuildBill(TkvcSQLCommand& vLines, TtrvEntryInfo& vInfo) {
    // The first row tells whether the group has lines at all.
    if (!CurlCMD(vLines)) return 0;
    TBilWriter writer;
    // The query holds a single group's lines, so the end of the rows is the end of the group. The
    // first row was already fetched by the test above.
    FillBill(vInfo, vLines, [&] { return CurlCMD(vLines); }, writer);
    const Int64 bill = writer.Write(*FAgent.Transaction());
    // Here 0 is an error and throws, whereas the 0 returned above only says that there were no
    // lines.
    if (bill == 0) throw Exception(rtl::Format("%s: the bill was not stored", {vInfo.Pos.NameHost()}));
    BuildBillVoucher(vInfo, writer, bill);
    return bill;
}

void TtrvSyncer::BuildBillVoucher(TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill) {
    vWriter.WriteVoucher(*FAgent.Transaction(), vBill, *FMatClasses, FAccExpenses);
    BuildBillPayments(vInfo, vWriter, vBill);
}

// Writes the payments one by one, from the same list that PostTogether builds for many groups.
void TtrvSyncer::BuildBillPayments(TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill) {
    std::vector<TtrvCardPayment> cards;
    std::unique_ptr<TkvcSQLCommand> banks = CreateCMD(*FAgent.Transaction());
    banks->SetSQLText(sTrvBankPayments);
    kvFields::WriteAsString(banks->Param("IDs"), vInfo.IDs);
    // The first row is fetched here because trvpReadCards reads before it moves; without this test
    // a group with no card payments would be read as if it had one.
    if (CurlCMD(*banks)) cards = trvpReadCards(*banks, [&] { return CurlCMD(*banks); });
    for (const TPaymentInfo& payment : BillPayments(vInfo, vWriter, vBill, cards))
        (void)vqaClasses::WritePayment(trvpAccounting(), payment);
}

// Builds the payments of one bill without writing them, so both ways of posting can share it. The
// order is cash, addition, offers, then each card with its commission; an amount of zero adds
// nothing, except that a card row always adds its payment.
std::vector<TPaymentInfo> TtrvSyncer::BillPayments(const TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill,
                                                   const std::vector<TtrvCardPayment>& vBanks) const {
    TstcBaseBillMuniment* kind = vWriter.GetBilMunItem();
    const TTrvPosesRec& point = vInfo.Pos.Data;
    std::vector<TPaymentInfo> payments;
    const TPaymentInfo base = trvpBillPayment(vWriter, vBill, vInfo.Date);
    // Copies the shared base and fills in the four open fields. The reference is used before the
    // vector can grow again, so it stays valid.
    const auto add = [&](Integer vMun, Integer vBenefit, Integer vMove, Currency vValue) {
        TPaymentInfo& payment = payments.emplace_back(base);
        payment.Mun = vMun;
        payment.AccBenefit = vBenefit;
        payment.AccMove = vMove;
        payment.Value = vValue;
    };
    if (vInfo.Cash != Currency())
        add(vInfo.PayMunID(), vWriter.Account(), FirstOf({point.AccCash, kind != nullptr ? kind->AccCash() : 0}),
            vInfo.AbsCash());
    if (vInfo.Addition != Currency()) {
        // An addition on a sale or a buy return is the customer's debt to
        // the differences account; the other way round on the others.
        const bool toDifferences = vInfo.Kind == dasClasses::knSale || vInfo.Kind == dasClasses::knRetBuy;
        // For an addition of 3 on a sale, AccBenefit is the point's AccDiff and AccMove the bill's
        // account; on a purchase the two change places. The value is absolute, so the accounts
        // alone carry the direction.
        add(point.AttachMuniment, toDifferences ? point.AccDiff : vWriter.Account(),
            toDifferences ? vWriter.Account() : point.AccDiff, vInfo.AbsAddition());
    }
    // Offers on other kinds of bill give no payment. Without an offers kind the payment's AccMove
    // is 0.
    if (vInfo.Offers != Currency() && vInfo.Kind == dasClasses::knSale)
        add(point.OffersMuniment, vWriter.Account(), vInfo.Pos.munOffers != nullptr ? vInfo.Pos.munOffers->AccMove() : 0,
            vInfo.Offers);
    for (const TtrvCardPayment& card : vBanks) {
        // The card's full value goes to the bank first and the commission follows as a second
        // payment out of it. A card of 100 with a commission of 2 gives 100 with AccMove at the
        // bank, then 2 with AccBenefit at the bank and AccMove at the point's AccCommission.
        add(point.BankMuniment, vWriter.Account(), card.Bank, card.Value);
        if (card.Commission != Currency()) add(point.AttachMuniment, card.Bank, point.AccCommission, card.Commission);
    }
    return payments;
}

// The payment of a voucher group stands alone: it has no bill, so RefID is not set. Only Paid
// counts for its value.
TPaymentInfo TtrvSyncer::VoucherPayment(const TtrvEntryInfo& vInfo) {
    TPaymentInfo info;
    info.Mun = vInfo.PayMunID();
    info.AccBenefit = vInfo.Account;
    info.AccMove = vInfo.Pos.Data.AccCash;
    info.AccDealer = vInfo.Employee;
    info.Branch = vInfo.Branch;
    info.SubAccount = vInfo.SubAccount;
    info.Date = vInfo.Date;
    info.Cur = vInfo.Cur;
    info.Equ = vInfo.Equ;
    // The sign is dropped because PayMunID already chose the receipt or the pay kind.
    info.Value = vInfo.Paid.Abs();
    return info;
}

Int64 TtrvSyncer::SyncVoucher(TtrvEntryInfo& vInfo) {
    // Nothing paid means no document; PostGroup gets 0 and leaves the rows pending, as Flush does
    // for such a group.
    if (vInfo.Paid == Currency()) return 0;
    const Int64 payment = vqaClasses::WritePayment(trvpAccounting(), VoucherPayment(vInfo));
    // This is not treated as an error: the other groups go on, and this one is tried again in the
    // next pass.
    if (payment == 0)
        prmClasses::LogWriteln("%s[%s]: no payment kind, left pending",
                               {vInfo.Pos.NameHost(), dasClasses::trvKindStr(vInfo.Kind)});
    return payment;
}
