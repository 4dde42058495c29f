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
// transaction, so an entry is posted once, and any failure rolls the whole
// pass back for the next run to post again.

#include "modules/datasync/dasPosting.h"
#include "modules/datasync/trvSyncUtils.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesKinds.h"
#include "modules/accounting/vqaClassesPayments.h"

#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"

#include <memory>

namespace {

using dasPosting::FirstOf;

Integer trvpInteger(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInteger(vRow.Field(vName));
}

Currency trvpMoney(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsCurrency(vRow.Field(vName));
}

// The kind alone chooses a group's path. These four kinds go to SyncBill, and the kinds of
// trvpIsPaymentKind go to SyncVoucher. A kind in neither list is skipped by SyncTrvBills, so a new
// kind has to be added to one of them before its entries can be posted.
bool trvpIsBillKind(Integer vKind) {
    return vKind == dasClasses::knSale || vKind == dasClasses::knRetSale || vKind == dasClasses::knBuy ||
           vKind == dasClasses::knRetBuy;
}

bool trvpIsPaymentKind(Integer vKind) {
    return vKind == dasClasses::knReceive || vKind == dasClasses::knPay || vKind == dasClasses::knSpend;
}

// A row is pending while both stamps are null. The cast to date drops the time, so entries at
// 09:10 and 17:45 of one parcel day share a group. Rows with a null in a key column group together
// too. The text IDs, such as {4,7,9}, is an array literal which the stamp, line and bank queries
// cast back to bigint[] to reach exactly these rows.
const char* const sTrvPendingGroups =
    "select \"ShbPos\", cast(\"ShbPrclDate\" as date) \"ShbPrclDate\", \"ShbAccount\", \"ShbUser\", "
    "\"ShbWarehouse\", \"ShbSubAccount\", \"ShbDealer\", \"ShbBranch\", \"ShbKind\", \"ShbIsCash\", "
    "array_agg(\"ShbID\" order by \"ShbID\")::text \"IDs\", sum(\"ShbTotal\") \"ShbTotal\", sum(\"ShbDiscount\") "
    "\"ShbDiscount\", sum(\"ShbOffers\") \"ShbOffers\", sum(\"ShbAddition\") \"ShbAddition\", sum(\"ShbCash\") "
    "\"ShbCash\", sum(\"ShbPaid\") \"ShbPaid\", sum(\"ShbDebt\") \"ShbDebt\", sum(\"ShbItemsCount\") "
    "\"ShbItemsCount\" from \"TrvBills\" where \"ShbBilID\" is null and \"ShbPayID\" is null group by \"ShbPos\", "
    "cast(\"ShbPrclDate\" as date), \"ShbAccount\", \"ShbUser\", \"ShbWarehouse\", \"ShbSubAccount\", \"ShbDealer\", "
    "\"ShbBranch\", \"ShbKind\", \"ShbIsCash\" order by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10";

// Only the stamps' own condition keeps an entry from a second posting: a row
// stamped since the groups were read is left alone.
const char* const sTrvStampGroup =
    "update \"TrvBills\" set \"ShbBilID\" = ?ShbBilID, \"ShbPayID\" = ?ShbPayID where \"ShbID\" = "
    "any(cast(?IDs as bigint[])) and \"ShbBilID\" is null and \"ShbPayID\" is null";

// The group's lines summed per article (apart per barcode when the point
// keeps barcodes apart).
std::string trvpLinesSQL(bool vByBarcode) {
    // The same key list serves the select, the group by and the order by, so a column added here
    // reaches all three. Two staged lines of one article, 2 pieces with barcode A and 3 with
    // barcode B, give one row of 5 without the barcode in the key, and rows of 2 and 3 with it.
    const std::string key = std::string(vByBarcode ? "\"SbtmBarcode\", " : "") +
                            "\"SbtmElement\", \"SbtmUnity\", \"SbtmCategory\", \"SbtmVariety\", \"SbtmSize\"";
    // The sums are taken in the CTE before the joins, so the article and model columns need not be
    // grouped. Both joins are left joins: a line whose article is missing from the view, or has no
    // AutoProd model, still comes back, with nulls in those columns.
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

// One row per bank account over the whole group: card payments of 30 and 70 to the same account
// come back as a single 100, with their commissions summed likewise.
const char* const sTrvBankPayments =
    "select \"SbptAccount\", sum(\"SbptCurValue\") \"SbptCurValue\", sum(\"SbptCommission\") \"SbptCommission\" "
    "from \"ShbPayments\" where \"SbptMaster\" = any(cast(?IDs as bigint[])) group by \"SbptAccount\" order by "
    "\"SbptAccount\"";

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
    // A point's ID is its index in vPoses, and 0 is never looked up. With five elements, IDs 1 to
    // 4 find their point; for others Pos stays as TtrvEntryInfo created it. The test for a
    // positive ID comes first because a negative one would turn into a huge size_t.
    if (info.PosID > 0 && static_cast<size_t>(info.PosID) < vPoses.size())
        info.Pos = vPoses[static_cast<size_t>(info.PosID)];
    return info;
}

TAccAgent& trvpAccounting() {
    TAccAgent* accounting = vqaClasses::AccAgent();
    // SyncTrvBills can start without the accounting agent, so the lack of one shows only here, at
    // the first payment. The exception then rolls back the whole pass.
    if (accounting == nullptr) throw Exception("The points' payments need the accounting agent");
    return *accounting;
}

// A payment of the bill or group: one kind, two accounts, one value.
struct TtrvPayment {
    // The record is kept between calls. Write replaces just the kind, the two accounts and the
    // value, so one TtrvPayment can write several payments that share their journal, bill, date
    // and currency.
    TPaymentInfo Info;
    void Write(Integer vMun, Integer vBenefit, Integer vMove, Currency vValue) {
        Info.Mun = vMun;
        Info.AccBenefit = vBenefit;
        Info.AccMove = vMove;
        Info.Value = vValue;
        (void)vqaClasses::WritePayment(trvpAccounting(), Info);
    }
};

// The payment record of a bill as every payment of it starts.
TtrvPayment trvpBillPayment(const TBilWriter& vWriter, Int64 vBill, TDateTime vDate) {
    // The fields come from the writer and not from the group, so the payments carry the values the
    // bill was really written with, after the fallbacks to the point and the bill kind.
    TtrvPayment payment;
    payment.Info.Jur = vWriter.Journal();
    payment.Info.RefID = vBill;
    payment.Info.AccDealer = vWriter.AccDealer();
    payment.Info.Branch = vWriter.Branch();
    payment.Info.SubAccount = vWriter.SubAccount();
    payment.Info.Date = vDate;
    payment.Info.Cur = vWriter.Cur();
    payment.Info.Equ = vWriter.Equ();
    return payment;
}

} // namespace

// ---- the group ------------------------------------------------------------------------------------

Integer TtrvEntryInfo::AccKind() const {
    // The account the point sets for this kind of bill, or 0 for the payment kinds. BuildBill
    // offers it after the group's own account and before the bill kind's.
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

// Sales, buy returns and receipts take the receipt kind, while sale returns, buys, payments and
// spendings take the pay kind. Both the cash part of a bill and a separate voucher use this
// choice, and it tells the two directions apart where the value is passed as an absolute amount.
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
        // The try form does not wait. If another session holds the lock, this run only logs,
        // commits an empty transaction and leaves the entries pending. The lock belongs to the
        // transaction, so PostgreSQL frees it at commit or rollback and no unlock call is needed.
        if (prmPostgre::pgTryAdvisoryXactLock(firm, trvSyncUtils::PostingLockKey))
            SyncTrvBills();
        else
            prmClasses::LogWriteln("TrvData Lock Fail");
        // The commit stands inside the try, so a failure of the commit itself is also logged and
        // passed on to the caller.
        firm.Commit();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("SyncTrvBills [%s] ................. Error", {std::string(E.what())});
        // The transaction may already have ended when the error arrives, for instance in Commit,
        // so it is rolled back only while still active.
        if (firm.Active()) firm.Rollback();
        // SyncTrvBills drops this cache only at its normal end. After an exception it would still
        // point to the transaction that has just been rolled back.
        FMatClasses.reset();
        prmEngines::HideStatus();
        throw;
    }
    prmEngines::HideStatus();
}

void TtrvSyncer::SyncTrvBills() {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    // Built anew for each pass and bound to the firm transaction. BuildBill and BuildBillVoucher
    // dereference it, so it must exist before the first group.
    FMatClasses = std::make_unique<TMatClassesItems>(&firm);
    Integer baseCur = 0;
    double baseEqu = 1;
    if (TAccAgent* accounting = vqaClasses::AccAgent()) {
        baseCur = accounting->BaseCur().ID;
        // A base currency rate of 0 counts as not set and leaves the rate at 1.
        if (accounting->BaseCur().Equ != 0) baseEqu = accounting->BaseCur().Equ;
    }
    std::unique_ptr<TkvcSQLCommand> groups = CreateCMD(firm);
    groups->SetSQLText(sTrvPendingGroups);
    std::unique_ptr<TkvcSQLCommand> stamp;
    while (CurlCMD(*groups)) {
        // Prepared at the first group, so a pass with nothing pending builds neither the stamp
        // command nor the expense accounts. The later groups reuse both.
        if (stamp == nullptr) {
            stamp = CreateCMD(firm);
            stamp->SetSQLText(sTrvStampGroup);
            if (TstcAgent* stock = stcClasses::stcAgent()) FAccExpenses = stock->BuildAccExpenses();
        }
        TtrvEntryInfo info = trvpReadGroup(*groups, FtrvPoses, baseCur, baseEqu);
        // The group is not stamped, so it stays pending and is read again by the next pass.
        if (!trvpIsBillKind(info.Kind) && !trvpIsPaymentKind(info.Kind)) continue;
        try {
            Int64 bill = 0;
            Int64 payment = 0;
            if (trvpIsBillKind(info.Kind))
                bill = SyncBill(info);
            else
                payment = SyncVoucher(info);
            // Nothing was written: a bill group without lines, a voucher with nothing paid, or a
            // voucher whose payment was not stored. Stamping is skipped so that the entries stay
            // pending.
            if (bill == 0 && payment == 0) continue;
            // Exactly one of the two numbers is nonzero here, since a group goes either to
            // SyncBill or to SyncVoucher.
            kvFields::WriteAsForeign(stamp->Param("ShbBilID"), bill);
            kvFields::WriteAsForeign(stamp->Param("ShbPayID"), payment);
            kvFields::WriteAsString(stamp->Param("IDs"), info.IDs);
            ExecuteCMD(*stamp);
            stamp->Close();
        } catch (...) {
            // ExecData logs only the error's message, so the staged IDs are logged here, where the
            // group is still known. The rethrow also undoes the groups already posted in this
            // pass.
            prmClasses::LogWriteln("SyncIDs................. Error [%s]", {info.IDs});
            throw;
        }
        (void)rtl::CheckSynchronize();
    }
    FMatClasses.reset();
}

Int64 TtrvSyncer::SyncBill(TtrvEntryInfo& vInfo) {
    std::unique_ptr<TkvcSQLCommand> lines = CreateCMD(*FAgent.Transaction());
    lines->SetSQLText(trvpLinesSQL(vInfo.Pos.Data.FilterBarcode));
    kvFields::WriteAsString(lines->Param("IDs"), vInfo.IDs);
    return BuildBill(*lines, vInfo);
}

Int64 TtrvSyncer::BuildBill(TkvcSQLCommand& vLines, TtrvEntryInfo& vInfo) {
    // The first row tells whether the group has lines at all.
    if (!CurlCMD(vLines)) return 0;
    // Checked after the lines, so a group without lines is skipped quietly even when its point has
    // no bill kind, while a group with lines stops the pass.
    TstcBaseBillMuniment* kind = vInfo.stcMunItem();
    if (kind == nullptr)
        throw Exception(prmLangs::_("syncplug->msgTrvNoBillKind") +
                        rtl::Format(" [%s: %s]", {vInfo.Pos.NameHost(), dasClasses::trvKindStr(vInfo.Kind)}));
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    const TTrvPosesRec& point = vInfo.Pos.Data;
    const Integer direction = kind->GetDirection();
    TBilWriter writer;
    // The candidates run from the most specific to the most general: the group's own value, then
    // the point's setting, then the bill kind's. Warehouse and branch follow the same order.
    writer.SetAccount(FirstOf({vInfo.Account, vInfo.AccKind(), kind->Account()}));
    writer.SetMuniment(kind->ID());
    writer.SetWarehouse(FirstOf({vInfo.Warehouse, point.Warehouse, kind->Warehouse()}));
    writer.SetBranch(FirstOf({vInfo.Branch, point.Branch, kind->Branch()}));
    writer.SetDate(vInfo.Date);
    writer.SetSubAccount(FirstOf({vInfo.SubAccount, point.SubAccount}));
    writer.SetAccDealer(vInfo.Employee);
    // The discount takes the sign of the kind's direction: 5 stays 5 for a direction of 1 and
    // becomes -5 for -1.
    writer.SetDiscount(vInfo.Discount * Currency(direction));
    writer.SetCur(vInfo.Cur);
    writer.SetEqu(1);

    // A sale of a kind asking for automatic production makes each sold
    // material from its saved model, with the point's sale kind's settings.
    TSaleAutoProdBillMuniment* autoProd = nullptr;
    if (vInfo.Kind == dasClasses::knSale && kind->AutoProd()) {
        // The cast gives null both for a missing sale kind and for one of another class, and
        // either stops the pass. For groups that need no production autoProd stays null.
        autoProd = dynamic_cast<TSaleAutoProdBillMuniment*>(vInfo.Pos.munSale);
        if (autoProd == nullptr)
            throw Exception(rtl::Format("%s: the sale kind makes no automatic production", {vInfo.Pos.NameHost()}));
    }
    const bool facePerLine = vInfo.Pos.munSale != nullptr && vInfo.Pos.munSale->AutoProd();
    // The reader already stands on the first row, fetched by the test at the top, and the lambda
    // moves it to the next one. Calling the lambda before using the current row would lose the
    // first article.
    dasPosting::RegisterSoldLines(vLines, [&] { return CurlCMD(vLines); }, "Sbtm", point.FilterBarcode, *FMatClasses,
                                  *kind, FMatModels, autoProd, facePerLine, writer);

    const Int64 bill = writer.Write(firm);
    // Returning 0 would look to SyncTrvBills like a group without lines, and the pass would go on
    // and commit. Throwing rolls everything back instead.
    if (bill == 0) throw Exception(rtl::Format("%s: the bill was not stored", {vInfo.Pos.NameHost()}));
    BuildBillVoucher(vInfo, writer, bill);
    return bill;
}

void TtrvSyncer::BuildBillVoucher(TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill) {
    TstcBaseBillMuniment* kind = vWriter.GetBilMunItem();
    const TTrvPosesRec& point = vInfo.Pos.Data;
    // The bill must be stored first, because its voucher and every payment below refer to it by
    // vBill.
    vWriter.WriteVoucher(*FAgent.Transaction(), vBill, *FMatClasses, FAccExpenses);
    TtrvPayment payment = trvpBillPayment(vWriter, vBill, vInfo.Date);
    // Each part of the settlement is a payment of its own. A sale of 100 settled with 60 in cash
    // and 40 by card gets a cash payment of 60 here and a bank payment of 40 from
    // BuildBillPayments.
    if (vInfo.Cash != Currency())
        payment.Write(vInfo.PayMunID(), vWriter.Account(),
                      FirstOf({point.AccCash, kind != nullptr ? kind->AccCash() : 0}), vInfo.AbsCash());
    if (vInfo.Addition != Currency()) {
        // An addition on a sale or a buy return is the customer's debt to
        // the differences account; the other way round on the others.
        const bool toDifferences = vInfo.Kind == dasClasses::knSale || vInfo.Kind == dasClasses::knRetBuy;
        // A sale with an addition of 3 writes AccDiff as AccBenefit and the bill's account as
        // AccMove, with the value 3. A sale return swaps the two accounts.
        payment.Write(point.AttachMuniment, toDifferences ? point.AccDiff : vWriter.Account(),
                      toDifferences ? vWriter.Account() : point.AccDiff, vInfo.AbsAddition());
    }
    // Offers are written for sales alone, with the summed value as it stands. When the point has
    // no offers kind, 0 is passed as the second account.
    if (vInfo.Offers != Currency() && vInfo.Kind == dasClasses::knSale)
        payment.Write(point.OffersMuniment, vWriter.Account(),
                      vInfo.Pos.munOffers != nullptr ? vInfo.Pos.munOffers->AccMove() : 0, vInfo.Offers);
    BuildBillPayments(vInfo, vWriter, vBill);
}

void TtrvSyncer::BuildBillPayments(TtrvEntryInfo& vInfo, TBilWriter& vWriter, Int64 vBill) {
    std::unique_ptr<TkvcSQLCommand> banks = CreateCMD(*FAgent.Transaction());
    banks->SetSQLText(sTrvBankPayments);
    kvFields::WriteAsString(banks->Param("IDs"), vInfo.IDs);
    // A group without bank payments ends here. Otherwise the first row is already loaded, which is
    // why the loop below tests at its end.
    if (!CurlCMD(*banks)) return;
    const TTrvPosesRec& point = vInfo.Pos.Data;
    TtrvPayment payment = trvpBillPayment(vWriter, vBill, vInfo.Date);
    do {
        const Integer bank = trvpInteger(*banks, "SbptAccount");
        payment.Write(point.BankMuniment, vWriter.Account(), bank, trvpMoney(*banks, "SbptCurValue"));
        const Currency commission = trvpMoney(*banks, "SbptCommission");
        // The bill's account is settled with the full value, and the commission is a second
        // payment with the bank on the opposite side. For a value of 100 and a commission of 2 the
        // bank gets 100, then 2 goes against AccCommission, leaving a net 98.
        if (commission != Currency()) payment.Write(point.AttachMuniment, bank, point.AccCommission, commission);
    } while (CurlCMD(*banks));
}

Int64 TtrvSyncer::SyncVoucher(TtrvEntryInfo& vInfo) {
    // The test is on the group's sum, so entries of 50 and -50 that cancel out also write no
    // payment and stay pending.
    if (vInfo.Paid == Currency()) return 0;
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
    // The value is stored without its sign: -50 becomes 50, and the kind from PayMunID tells a
    // receipt from a payment.
    info.Value = vInfo.Paid.Abs();
    const Int64 payment = vqaClasses::WritePayment(trvpAccounting(), info);
    // Unlike an unstored bill, this is only logged. The 0 goes back to SyncTrvBills, which leaves
    // the group unstamped and carries on with the others.
    if (payment == 0)
        prmClasses::LogWriteln("%s[%s]: no payment kind, left pending",
                               {vInfo.Pos.NameHost(), dasClasses::trvKindStr(vInfo.Kind)});
    return payment;
}
