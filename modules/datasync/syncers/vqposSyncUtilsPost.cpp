// The posting pass of the own POS synchroniser (part of the unit
// vqposSyncUtils): the staged bills become ERP bills, vouchers and payments.
//
// The staged rows are grouped in the database (point, bill day, account,
// user, warehouse, sub-account, dealer, branch, entry kind, currency, rate)
// and each group's lines summed per material, so that a day of a point's
// bills becomes one bill with one line per material. Every group of a pass
// is posted in one firm transaction, under the transaction lock -70: the
// stamp of its staged rows (CpblBilID or CpblPayID) is written in the same
// transaction as its documents, so a staged bill is posted once.
//
// A pass that fails is rolled back and posted again group by group, each
// group in a transaction of its own: a group that fails is tried bill by
// bill, and a bill that still fails is set aside with its reason
// (DasSetAsides), so one bill the firm cannot post never holds back the
// others; the bills viewer shows it to be released, re-mapped or dropped.

#include "modules/datasync/records/dasPosting.h"
#include "modules/datasync/syncers/vqposSyncUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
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

Integer FieldInteger(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInteger(vRow.Field(vName));
}

Currency FieldMoney(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsCurrency(vRow.Field(vName));
}

bool IsBillKind(Integer vKind) {
    switch (vKind) {
    case dasClasses::knSale:
    case dasClasses::knRetSale:
    case dasClasses::knBuy:
    case dasClasses::knRetBuy:
    case dasClasses::knDeliver:
        return true;
    default:
        return false;
    }
}

bool IsPaymentKind(Integer vKind) {
    return vKind == dasClasses::knReceive || vKind == dasClasses::knPay || vKind == dasClasses::knSpend;
}

const char* const sPendingGroups =
    "select \"CpblPos\", \"CpblBilDate\", \"CpblAccount\", \"CpblUser\", \"CpblWarehouse\", \"CpblSubAccount\", "
    "\"CpblDealer\", \"CpblBranch\", \"CpblMuniment\", \"CpblCur\", \"CpblEqu\", array_agg(\"CpblID\" order by "
    "\"CpblID\")::text \"IDs\", sum(\"CpblTotal\") \"CpblTotal\", sum(\"CpblDiscount\") \"CpblDiscount\", "
    "sum(\"CpblPaid\") \"CpblPaid\", sum(\"CpblBank\") \"CpblBank\", sum(\"CpblCash\") \"CpblCash\", sum(\"CpblDebt\") "
    "\"CpblDebt\", sum(\"CpblRound\") \"CpblRound\", sum(\"CpblCommission\") \"CpblCommission\", "
    "sum(\"CpblItemsCount\") \"CpblItemsCount\" from \"viewVqposBills\" where \"CpblBilID\" is null and "
    "\"CpblPayID\" is null and (cast(?Only as bigint) is null or \"CpblID\" = cast(?Only as bigint)) and "
    "not exists (select 1 from \"DasSetAsides\" where \"DsaKind\" = 'vqpos' and \"DsaStaged\" = \"CpblID\") group by \"CpblPos\", \"CpblBilDate\", \"CpblAccount\", \"CpblUser\", \"CpblWarehouse\", "
    "\"CpblSubAccount\", \"CpblDealer\", \"CpblBranch\", \"CpblMuniment\", \"CpblCur\", \"CpblEqu\" order by "
    "\"CpblPos\", \"CpblBilDate\", \"CpblAccount\", \"CpblUser\", \"CpblWarehouse\", \"CpblSubAccount\", "
    "\"CpblDealer\", \"CpblBranch\", \"CpblMuniment\", \"CpblCur\", \"CpblEqu\"";

// Only the stamps' own condition keeps a staged bill from a second posting:
// a row stamped since the groups were read is left alone.
const char* const sStillWaiting =
    "select count(*) = cardinality(cast(?IDs as bigint[])) \"Waiting\" from \"VqposBills\" where \"CpblID\" = "
    "any(cast(?IDs as bigint[])) and \"CpblBilID\" is null and \"CpblPayID\" is null";

const char* const sStampGroup =
    "update \"VqposBills\" set \"CpblBilID\" = ?CpblBilID, \"CpblPayID\" = ?CpblPayID where \"CpblID\" = "
    "any(cast(?IDs as bigint[])) and \"CpblBilID\" is null and \"CpblPayID\" is null";

// The group's lines summed per material line (apart per barcode when the
// point keeps barcodes apart).
std::string LinesSQL(bool vByBarcode) {
    const std::string prefix = vByBarcode ? "\"CbltmBarcode\", " : "";
    const std::string key =
        prefix + "\"CbltmElement\", \"CbltmUnity\", \"CbltmCategory\", \"CbltmVariety\", \"CbltmSize\"";
    return "with \"BtmCTE\" as (select " + key +
           ", sum(\"CbltmQnt\") \"CbltmQnt\", sum(\"CbltmTotal\") \"CbltmTotal\", sum(\"CbltmDiscount\") "
           "\"CbltmDiscount\", sum(\"CbltmTax\") \"CbltmTax\" from \"CpblItems\" where \"CbltmMaster\" = "
           "any(cast(?IDs as bigint[])) group by " +
           key +
           ") select \"BtmCTE\".*, \"ElmIsService\", \"ElmName\", \"ElmAccount\", \"ElmAccTax\", \"ElmDirection\", "
           "\"MatClass\", \"MdlData\" from \"BtmCTE\" left join \"viewMatElements\" on \"ElmID\" = \"CbltmElement\" "
           "left join \"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"CbltmElement\" order by " +
           key;
}

const char* const sBankPayments =
    "select \"CpayMuniment\", sum(\"CpayValue\") \"CpayValue\" from \"VqposPayments\" where \"CpayIsBank\" and "
    "(\"CpayMaster\" = any(cast(?IDs as bigint[]))) group by \"CpayMuniment\" order by \"CpayMuniment\"";

TvqposEntryInfo ReadEntry(const TkvcSQLCommand& vRow, const TVqePoses& vPoses, Integer vBaseCur, double vBaseEqu) {
    TvqposEntryInfo entry;
    entry.IDs = kvFields::ReadAsString(vRow.Field("IDs"));
    entry.PosID = FieldInteger(vRow, "CpblPos");
    entry.Account = FieldInteger(vRow, "CpblAccount");
    entry.Employee = FieldInteger(vRow, "CpblUser");
    entry.Date = kvFields::ReadAsDateTime(vRow.Field("CpblBilDate"));
    entry.Cur = FieldInteger(vRow, "CpblCur");
    if (entry.Cur == 0) entry.Cur = vBaseCur;
    entry.Equ = kvFields::ReadAsDouble(vRow.Field("CpblEqu"));
    if (entry.Equ == 0) entry.Equ = vBaseEqu;
    entry.Warehouse = FieldInteger(vRow, "CpblWarehouse");
    entry.Branch = FieldInteger(vRow, "CpblBranch");
    entry.SubAccount = FieldInteger(vRow, "CpblSubAccount");
    entry.AccDealer = FieldInteger(vRow, "CpblDealer");
    entry.Muniment = FieldInteger(vRow, "CpblMuniment");
    entry.Total = FieldMoney(vRow, "CpblTotal");
    entry.Discount = FieldMoney(vRow, "CpblDiscount");
    entry.Paid = FieldMoney(vRow, "CpblPaid");
    entry.Bank = FieldMoney(vRow, "CpblBank");
    entry.Cash = FieldMoney(vRow, "CpblCash");
    entry.Debt = FieldMoney(vRow, "CpblDebt");
    entry.Round = FieldMoney(vRow, "CpblRound");
    entry.Commission = FieldMoney(vRow, "CpblCommission");
    entry.Count = FieldInteger(vRow, "CpblItemsCount");
    if (entry.PosID > 0 && static_cast<size_t>(entry.PosID) < vPoses.size())
        entry.Pos = vPoses[static_cast<size_t>(entry.PosID)];
    return entry;
}

} // namespace

// ---- the group ----------------------------------------------------------------------------------

Currency TvqposEntryInfo::AbsCashReturn() const {
    if (AbsTotal() - AbsCash() >= AbsBank()) return Currency();
    return AbsBank() + AbsCash() - AbsTotal();
}

Integer TvqposEntryInfo::AccKind() const {
    switch (Muniment) {
    case dasClasses::knSale:
    case dasClasses::knDeliver:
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

TstcBaseBillMuniment* TvqposEntryInfo::MunItem() const {
    TstcBaseBillMuniment* kind = Pos.MunItem(Muniment);
    if (kind == nullptr) prmClasses::LogWriteln("%s[%d]: is null", {dasClasses::vqposKindStr(Muniment), Muniment});
    return kind;
}

Integer TvqposEntryInfo::PayMunID() const {
    const Integer id = Pos.PayMunID(Muniment);
    if (id == 0) prmClasses::LogWriteln("%s[%d]: not defined", {dasClasses::vqposKindStr(Muniment), Muniment});
    return id;
}

Integer TvqposEntryInfo::RetPayMunID() const {
    const Integer id = Pos.RetPayMunID(Muniment);
    if (id == 0) prmClasses::LogWriteln("%s[%d]: not set", {dasClasses::vqposKindStr(Muniment), Muniment});
    return id;
}

// ---- the posting pass ---------------------------------------------------------------------------

TPaymentMuniment* TvqposSyncer::PayMuniment(Integer vPosPayKind) const {
    if (vPosPayKind <= 0 || static_cast<size_t>(vPosPayKind) >= FVqposPayMuniments.size()) return nullptr;
    const TDataKeyArrayRec& kind = FVqposPayMuniments[static_cast<size_t>(vPosPayKind)];
    if (kind.Hit == 0) return nullptr;
    return reinterpret_cast<TPaymentMuniment*>(static_cast<intptr_t>(kind.Tag));
}

void TvqposSyncer::ExecData() {
    (void)rtl::CheckSynchronize();
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    firm.Start();
    try {
        if (prmPostgre::pgTryAdvisoryXactLock(firm, vqposSyncUtils::PostingLockKey))
            SyncvqposBills();
        else
            prmClasses::LogWriteln("VQPOSData Lock Fail");
        firm.Commit();
        return;
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("SyncvqposBills [%s] ................. Error", {std::string(E.what())});
        if (firm.Active()) firm.Rollback();
        FMatClasses.reset();
    }
    PostGroupByGroup();
}

void TvqposSyncer::PreparePosting() {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    FMatClasses = std::make_unique<TMatClassesItems>(&firm);
    FVqposPayMuniments = FAgent.BuildVqposPayments();
    if (TstcAgent* stock = stcClasses::stcAgent()) FAccExpenses = stock->BuildAccExpenses();
}

std::vector<TvqposEntryInfo> TvqposSyncer::PendingGroups(Int64 vOnly) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    Integer baseCur = FBaseCur;
    double baseEqu = 1;
    if (TAccAgent* accounting = vqaClasses::AccAgent()) {
        baseCur = accounting->BaseCur().ID;
        if (accounting->BaseCur().Equ != 0) baseEqu = accounting->BaseCur().Equ;
    }
    std::vector<TvqposEntryInfo> pending;
    std::unique_ptr<TkvcSQLCommand> groups = CreateCMD(firm);
    groups->SetSQLText(sPendingGroups);
    kvFields::WriteAsForeign(groups->Param("Only"), vOnly);
    while (CurlCMD(*groups))
        pending.push_back(ReadEntry(*groups, FvqposPoses, baseCur, baseEqu));
    return pending;
}

void TvqposSyncer::SyncvqposBills() {
    PreparePosting();
    const std::vector<TvqposEntryInfo> pending = PendingGroups(0);
    if (!pending.empty()) prmClasses::LogWrite("SyncBills ");
    Integer index = 0;
    for (TvqposEntryInfo entry : pending) {
        try {
            if (!PostGroup(entry)) continue;
        } catch (...) {
            prmClasses::LogWriteln("SyncIDs................. Error [%s]", {entry.IDs});
            throw;
        }
        prmClasses::LogWrite(index % 25 == 0 ? "*" : "-");
        ++index;
        (void)rtl::CheckSynchronize();
    }
    prmClasses::LogWriteln("***");
    FMatClasses.reset();
}

bool TvqposSyncer::PostGroup(TvqposEntryInfo& vEntry) {
    const Integer kind = vEntry.Muniment;
    if (!(IsBillKind(kind) && vEntry.MunItem() != nullptr) && !IsPaymentKind(kind)) {
        prmClasses::LogErr("Pos-%d[%s - %d]: not set", {vEntry.PosID, dasClasses::vqposKindStr(kind), kind});
        return false;
    }
    Int64 bill = 0;
    Int64 payment = 0;
    if (IsBillKind(kind))
        bill = SyncBill(vEntry);
    else
        payment = SyncVoucher(vEntry);
    if (bill != 0 || payment != 0) {
        std::unique_ptr<TkvcSQLCommand> stamp = CreateCMD(*FAgent.Transaction());
        stamp->SetSQLText(sStampGroup);
        kvFields::WriteAsForeign(stamp->Param("CpblBilID"), bill);
        kvFields::WriteAsForeign(stamp->Param("CpblPayID"), payment);
        kvFields::WriteAsString(stamp->Param("IDs"), vEntry.IDs);
        ExecuteCMD(*stamp);
    }
    return true;
}

void TvqposSyncer::PostGroupByGroup() {
    std::vector<TvqposEntryInfo> pending;
    prmDB::TRExecute(*FAgent.Transaction(), [&] { pending = PendingGroups(0); });
    for (TvqposEntryInfo& entry : pending)
        if (!PostAlone(entry)) break;
}

bool TvqposSyncer::PostAlone(TvqposEntryInfo& vEntry) {
    static const dasPosting::TAloneSettings settings{dasPosting::SetAsideVqpos, vqposSyncUtils::PostingLockKey,
                                                     "VQPOSData Lock Fail", sStillWaiting};
    const auto post = [this](TvqposEntryInfo& vGroup) {
        PreparePosting();
        (void)PostGroup(vGroup);
        FMatClasses.reset();
    };
    const auto one = [this](Int64 vID) {
        std::vector<TvqposEntryInfo> group;
        prmDB::TRExecute(*FAgent.Transaction(), [&] { group = PendingGroups(vID); });
        return group;
    };
    const bool go = dasPosting::PostAlone<TvqposEntryInfo>(*FAgent.Transaction(), settings, vEntry, true, post, one);
    FMatClasses.reset();
    return go;
}

Int64 TvqposSyncer::SyncBill(TvqposEntryInfo& vEntry) {
    std::unique_ptr<TkvcSQLCommand> lines = CreateCMD(*FAgent.Transaction());
    lines->SetSQLText(LinesSQL(vEntry.Pos.Data.FilterBarcode));
    kvFields::WriteAsString(lines->Param("IDs"), vEntry.IDs);
    return BuildBill(*lines, vEntry);
}

Int64 TvqposSyncer::BuildBill(TkvcSQLCommand& vLines, TvqposEntryInfo& vEntry) {
    // The first row tells whether the group has lines at all.
    if (!CurlCMD(vLines)) return 0;
    TstcBaseBillMuniment* kind = vEntry.stcMunItem();
    if (kind == nullptr) throw Exception(rtl::Format("Pos-%d: no bill kind", {vEntry.PosID}));
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    const TVqePosesRec& point = vEntry.Pos.Data;
    const Integer direction = kind->GetDirection();
    TBilWriter writer;
    writer.SetAccount(FirstOf({vEntry.Account, vEntry.AccKind(), kind->Account()}));
    writer.SetMuniment(kind->ID());
    writer.SetWarehouse(FirstOf({vEntry.Warehouse, point.Warehouse, kind->Warehouse()}));
    writer.SetBranch(FirstOf({vEntry.Branch, point.Branch, kind->Branch()}));
    writer.SetDate(vEntry.Date);
    writer.SetSubAccount(FirstOf({vEntry.SubAccount, point.SubAccount}));
    writer.SetAccDealer(vEntry.Employee);
    writer.SetDiscount(vEntry.Discount.Abs() * Currency(direction));
    writer.SetCur(vEntry.Cur);
    writer.SetEqu(vEntry.Equ);

    // A sale (or delivery) of a kind asking for automatic production makes
    // each sold material from its saved model, with the point's sale kind's
    // production settings.
    const bool saleKind = vEntry.Muniment == dasClasses::knSale || vEntry.Muniment == dasClasses::knDeliver;
    TSaleAutoProdBillMuniment* autoProd = nullptr;
    if (saleKind && kind->AutoProd()) {
        autoProd = dynamic_cast<TSaleAutoProdBillMuniment*>(vEntry.Pos.munSale);
        if (autoProd == nullptr)
            throw Exception(rtl::Format("Pos-%d: the sale kind makes no automatic production", {vEntry.PosID}));
    }
    const bool facePerLine = vEntry.Pos.munSale != nullptr && vEntry.Pos.munSale->AutoProd();
    dasPosting::RegisterSoldLines(vLines, [&] { return CurlCMD(vLines); }, "Cbltm", point.FilterBarcode, *FMatClasses,
                                  *kind, FMatModels, autoProd, facePerLine, writer);

    const Int64 bill = writer.Write(firm);
    if (bill == 0) throw Exception(rtl::Format("Pos-%d: the bill was not stored", {vEntry.PosID}));
    BuildBillVoucher(vEntry, writer, bill);
    return bill;
}

void TvqposSyncer::BuildBillVoucher(TvqposEntryInfo& vEntry, TBilWriter& vWriter, Int64 vBill) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    TstcBaseBillMuniment* kind = vWriter.GetBilMunItem();
    const TVqePosesRec& point = vEntry.Pos.Data;
    const Integer cash = FirstOf({point.AccCash, kind != nullptr ? kind->AccCash() : 0});
    vWriter.WriteVoucher(firm, vBill, *FMatClasses, FAccExpenses);
    TAccAgent* accounting = vqaClasses::AccAgent();
    if (accounting == nullptr) throw Exception("The points' payments need the accounting agent");

    TPaymentInfo info;
    info.Jur = vWriter.Journal();
    info.RefID = vBill;
    info.AccDealer = vWriter.AccDealer();
    info.Branch = vWriter.Branch();
    info.SubAccount = vWriter.SubAccount();
    info.Cur = vWriter.Cur();
    info.Equ = vWriter.Equ();
    info.Date = vEntry.Date;
    const auto pay = [&](Integer vMun, Integer vBenefit, Integer vMove, Currency vValue, const std::string& vNote) {
        info.Mun = vMun;
        info.AccBenefit = vBenefit;
        info.AccMove = vMove;
        info.Value = vValue;
        info.Note = vNote;
        (void)vqaClasses::WritePayment(*accounting, info);
    };

    if (vEntry.Cash != Currency()) {
        TPaymentMuniment* cashKind = PayMuniment(vEntry.PayMunID());
        if (cashKind == nullptr) throw Exception("not defined [Cash PayMunID]");
        pay(cashKind->ID(), vWriter.Account(), cash, vEntry.AbsCash(), {});
    }

    std::unique_ptr<TkvcSQLCommand> banks = CreateCMD(firm);
    banks->SetSQLText(sBankPayments);
    kvFields::WriteAsString(banks->Param("IDs"), vEntry.IDs);
    while (CurlCMD(*banks)) {
        TPaymentMuniment* bankKind = PayMuniment(FieldInteger(*banks, "CpayMuniment"));
        if (bankKind == nullptr) continue;
        pay(bankKind->ID(), vWriter.Account(), FirstOf({bankKind->AccMove(), point.AccCash}),
            FieldMoney(*banks, "CpayValue"), {});
    }
    banks.reset();

    if (vEntry.Round != Currency() && point.AttachMuniment != 0) {
        Integer benefit = vWriter.Account();
        Integer move = point.AccRound;
        if (vEntry.Muniment == dasClasses::knRetSale || vEntry.Muniment == dasClasses::knRetBuy)
            std::swap(benefit, move);
        pay(point.AttachMuniment, benefit, move, vEntry.AbsRound(), "[" + prmLangs::_("syncplug->msgRounding") + "]");
    }

    if (vEntry.AbsCashReturn() != Currency()) {
        TPaymentMuniment* returnKind = PayMuniment(vEntry.RetPayMunID());
        if (returnKind == nullptr) throw Exception("not defined [CashReturn PayMunID]");
        pay(returnKind->ID(), vWriter.Account(), cash, vEntry.AbsCashReturn(),
            "[" + prmLangs::_("syncplug->msgCashReturn") + "]");
    }
}

Int64 TvqposSyncer::SyncVoucher(TvqposEntryInfo& vEntry) {
    if (vEntry.Paid == Currency()) return 0;
    TPaymentMuniment* kind = PayMuniment(vEntry.PayMunID());
    if (kind == nullptr)
        throw Exception(rtl::Format("Pos-%d[%s - %d]: no payment kind",
                                    {vEntry.PosID, dasClasses::vqposKindStr(vEntry.Muniment), vEntry.Muniment}));
    TAccAgent* accounting = vqaClasses::AccAgent();
    if (accounting == nullptr) throw Exception("The points' payments need the accounting agent");
    TPaymentInfo info;
    info.Mun = kind->ID();
    info.Value = vEntry.AbsPaid();
    info.AccBenefit = vEntry.Account;
    info.AccMove = FirstOf({vEntry.Pos.Data.AccCash, kind->AccMove()});
    info.AccDealer = vEntry.Employee;
    info.Branch = FirstOf({vEntry.Branch, vEntry.Pos.Data.Branch});
    info.SubAccount = FirstOf({vEntry.SubAccount, vEntry.Pos.Data.SubAccount});
    info.Date = vEntry.Date;
    info.Cur = vEntry.Cur;
    info.Equ = vEntry.Equ;
    const Int64 payment = vqaClasses::WritePayment(*accounting, info);
    if (payment == 0) throw Exception(rtl::Format("Pos-%d: the payment was not stored", {vEntry.PosID}));
    return payment;
}
