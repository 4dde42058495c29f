// The posting pass of the own POS synchroniser (part of the unit
// vqposSyncUtils): the staged bills become ERP bills, vouchers and payments.
//
// The staged rows are grouped in the database (point, bill day, account,
// user, warehouse, sub-account, dealer, branch, entry kind, currency, rate)
// and each group's lines summed per material, so that a day of a point's
// bills becomes one bill with one line per material. Every group of a pass
// is posted in one firm transaction, under the transaction lock -70: the
// stamp of its staged rows (CpblBilID or CpblPayID) is written in the same
// transaction as its documents, so a staged bill is posted once. The pass
// reads every group's lines and card payments in one statement each, writes
// each bill as it comes, the vouchers of the bills whose kind's voucher reads
// nothing but its bill and every payment together (TVouWriter::InsertMany,
// vqaClasses::WritePayments), and stamps each group's staged rows in one
// update at the end, the updates sent together;
// automatic production, perpetual costing or a kind whose voucher reads the
// firm writes what was gathered first and goes on its own. The pass's
// settings (the points, unless read already, and the material classes) are
// read on a further connection of the session while the pass takes its lock
// and reads the pending groups on the session's.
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
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"

#include <cstdint>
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

using TvqpsBanks = std::vector<std::pair<Integer, Currency>>;

TAccAgent& vqpsAccounting() {
    TAccAgent* accounting = vqaClasses::AccAgent();
    if (accounting == nullptr) throw Exception("The points' payments need the accounting agent");
    return *accounting;
}

// A group's card payments summed by the point's payment kind.
TvqpsBanks GroupBanks(TvqposSyncer& vSyncer, TkvcSQLTransaction& vFirm, const std::string& vIDs) {
    TvqpsBanks banks;
    std::unique_ptr<TkvcSQLCommand> command = vSyncer.CreateCMD(vFirm);
    command->SetSQLText(sBankPayments);
    kvFields::WriteAsString(command->Param("IDs"), vIDs);
    while (vSyncer.CurlCMD(*command))
        banks.emplace_back(FieldInteger(*command, "CpayMuniment"), FieldMoney(*command, "CpayValue"));
    return banks;
}

// A pending group of the row, without its point.
TvqposEntryInfo ReadEntry(const TkvcSQLCommand& vRow, Integer vBaseCur, double vBaseEqu) {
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
    return entry;
}

} // namespace

namespace vqposSyncUtils {

// The staged rows not posted yet come by the table's index of them; a row set
// aside is looked for only while some row of the points is set aside.
const char* const PendingGroupsSQL =
    "select \"CpblPos\", \"CpblBilDate\", \"CpblAccount\", \"CpblUser\", \"CpblWarehouse\", \"CpblSubAccount\", "
    "\"CpblDealer\", \"CpblBranch\", \"CpblMuniment\", \"CpblCur\", \"CpblEqu\", array_agg(\"CpblID\" order by "
    "\"CpblID\")::text \"IDs\", sum(\"CpblTotal\") \"CpblTotal\", sum(\"CpblDiscount\") \"CpblDiscount\", "
    "sum(\"CpblPaid\") \"CpblPaid\", sum(\"CpblBank\") \"CpblBank\", sum(\"CpblCash\") \"CpblCash\", sum(\"CpblDebt\") "
    "\"CpblDebt\", sum(\"CpblRound\") \"CpblRound\", sum(\"CpblCommission\") \"CpblCommission\", "
    "sum(\"CpblItemsCount\") \"CpblItemsCount\" from \"viewVqposBills\" where \"CpblBilID\" is null and "
    "\"CpblPayID\" is null and (cast(?Only as bigint) is null or \"CpblID\" = cast(?Only as bigint)) and "
    "(not exists (select 1 from \"DasSetAsides\" where \"DsaKind\" = 'vqpos') or not exists (select 1 from "
    "\"DasSetAsides\" where \"DsaKind\" = 'vqpos' and \"DsaStaged\" = \"CpblID\")) group by \"CpblPos\", "
    "\"CpblBilDate\", \"CpblAccount\", \"CpblUser\", \"CpblWarehouse\", \"CpblSubAccount\", \"CpblDealer\", "
    "\"CpblBranch\", \"CpblMuniment\", \"CpblCur\", \"CpblEqu\" order by \"CpblPos\", \"CpblBilDate\", "
    "\"CpblAccount\", \"CpblUser\", \"CpblWarehouse\", \"CpblSubAccount\", \"CpblDealer\", \"CpblBranch\", "
    "\"CpblMuniment\", \"CpblCur\", \"CpblEqu\"";

// The same of the pass's groups at once: ?IDs holds each group's staged ids
// (an array text, "{}" for a group posting no bill), ?ByBarcode whether its
// point keeps barcodes apart; each row names its group's position from 1
// ("Group") and the rows go group by group in the order of LinesSQL.
const char* const GroupsLinesSQL =
    "with g as (select u.\"Group\", unnest(cast(u.\"IDs\" as bigint[])) as \"ID\", u.\"ByBarcode\" from "
    "unnest(cast(?IDs as text[]), cast(?ByBarcode as boolean[])) with ordinality as u(\"IDs\", \"ByBarcode\", "
    "\"Group\")), \"BtmCTE\" as (select g.\"Group\", case when g.\"ByBarcode\" then \"CbltmBarcode\" end as "
    "\"CbltmBarcode\", \"CbltmElement\", \"CbltmUnity\", \"CbltmCategory\", \"CbltmVariety\", \"CbltmSize\", "
    "sum(\"CbltmQnt\") \"CbltmQnt\", sum(\"CbltmTotal\") \"CbltmTotal\", sum(\"CbltmDiscount\") \"CbltmDiscount\", "
    "sum(\"CbltmTax\") \"CbltmTax\" from g join \"CpblItems\" on \"CbltmMaster\" = g.\"ID\" group by 1, 2, 3, 4, "
    "5, 6, 7) select \"BtmCTE\".*, \"ElmIsService\", \"ElmName\", \"ElmAccount\", \"ElmAccTax\", \"ElmDirection\", "
    "\"MatClass\", \"MdlData\" from \"BtmCTE\" left join \"viewMatElements\" on \"ElmID\" = \"CbltmElement\" left "
    "join \"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"CbltmElement\" order by \"Group\", "
    "\"CbltmBarcode\", \"CbltmElement\", \"CbltmUnity\", \"CbltmCategory\", \"CbltmVariety\", \"CbltmSize\"";

// The card payments of the pass's groups at once, summed per kind: ?IDs as
// for GroupsLinesSQL.
const char* const GroupsBankPaymentsSQL =
    "with g as (select u.\"Group\", unnest(cast(u.\"IDs\" as bigint[])) as \"ID\" from unnest(cast(?IDs as "
    "text[])) with ordinality as u(\"IDs\", \"Group\")) select g.\"Group\", \"CpayMuniment\", sum(\"CpayValue\") "
    "\"CpayValue\" from g join \"VqposPayments\" on \"CpayMaster\" = g.\"ID\" where \"CpayIsBank\" group by 1, 2 "
    "order by 1, 2";

} // namespace vqposSyncUtils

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
    ReadSettingsAside();
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    firm.Start();
    bool posted = false;
    try {
        if (prmPostgre::pgTryAdvisoryXactLock(firm, vqposSyncUtils::PostingLockKey))
            SyncvqposBills();
        else
            prmClasses::LogWriteln("VQPOSData Lock Fail");
        firm.Commit();
        posted = true;
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("SyncvqposBills [%s] ................. Error", {std::string(E.what())});
        if (firm.Active()) firm.Rollback();
        FMatClasses.reset();
    }
    EndSettingsAside();
    if (!posted) PostGroupByGroup();
}

void TvqposSyncer::PreparePosting() {
    FMatClasses = TakeMatClasses();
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
    groups->SetSQLText(vqposSyncUtils::PendingGroupsSQL);
    kvFields::WriteAsForeign(groups->Param("Only"), vOnly);
    while (CurlCMD(*groups))
        pending.push_back(ReadEntry(*groups, baseCur, baseEqu));
    // The points come after the groups: a further connection may be reading them.
    const TVqePoses& points = Points();
    for (TvqposEntryInfo& entry : pending)
        if (entry.PosID > 0 && static_cast<size_t>(entry.PosID) < points.size())
            entry.Pos = points[static_cast<size_t>(entry.PosID)];
    return pending;
}

void TvqposSyncer::SyncvqposBills() {
    // The groups first: the settings may still be coming on a further connection.
    std::vector<TvqposEntryInfo> pending = PendingGroups(0);
    if (!pending.empty()) {
        PreparePosting();
        prmClasses::LogWrite("SyncBills ");
        PostTogether(pending);
    }
    prmClasses::LogWriteln("***");
    FMatClasses.reset();
}

void TvqposSyncer::PostTogether(std::vector<TvqposEntryInfo>& vGroups) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    // Each bill group's staged ids by its position from 1, "{}" for the others.
    TprmDBArrayText ids;
    TprmDBArrayText byBarcode;
    for (const TvqposEntryInfo& entry : vGroups) {
        ids.Text(IsBillKind(entry.Muniment) ? entry.IDs : std::string("{}"), aetEmpty);
        byBarcode.Bool(entry.Pos.Data.FilterBarcode);
    }
    std::vector<TvqpsBanks> banks(vGroups.size() + 1);
    {
        std::unique_ptr<TkvcSQLCommand> command = CreateCMD(firm);
        command->SetSQLText(vqposSyncUtils::GroupsBankPaymentsSQL);
        kvFields::WriteAsString(command->Param("IDs"), ids.Done());
        while (CurlCMD(*command))
            banks.at(static_cast<size_t>(FieldInteger(*command, "Group")))
                .emplace_back(FieldInteger(*command, "CpayMuniment"), FieldMoney(*command, "CpayValue"));
    }
    std::unique_ptr<TkvcSQLCommand> lines = CreateCMD(firm);
    lines->SetSQLText(vqposSyncUtils::GroupsLinesSQL);
    kvFields::WriteAsString(lines->Param("IDs"), ids.Done());
    kvFields::WriteAsString(lines->Param("ByBarcode"), byBarcode.Done());
    bool more = CurlCMD(*lines);
    const auto lineGroup = [&] { return static_cast<size_t>(FieldInteger(*lines, "Group")); };

    // The groups gathered since the last flush: bills written with their
    // vouchers built, and payment groups; every stamp waits for the end.
    struct TGathered {
        TvqposEntryInfo* Entry = nullptr;
        std::unique_ptr<TBilWriter> Writer; // nullptr: a payment group
        size_t Group = 0;
    };
    std::vector<TGathered> gathered;
    std::vector<TVouWriter> vouchers;
    struct TStamp {
        const std::string* IDs = nullptr;
        Int64 Bill = 0;
        Int64 Payment = 0;
    };
    std::vector<TStamp> stamps;
    const auto stamp = [&](const std::string& vIDs, Int64 vBill, Int64 vPayment) {
        stamps.push_back({&vIDs, vBill, vPayment});
    };
    const auto flush = [&] {
        if (gathered.empty()) return;
        try {
            (void)TVouWriter::InsertMany(firm, vouchers);
            std::vector<TPaymentInfo> payments;
            std::vector<size_t> paymentOf(gathered.size(), SIZE_MAX);
            for (size_t i = 0; i < gathered.size(); ++i) {
                const TGathered& group = gathered[i];
                if (group.Writer != nullptr) {
                    for (TPaymentInfo& payment :
                         BillPayments(*group.Entry, *group.Writer, group.Writer->ID(), banks[group.Group]))
                        payments.push_back(std::move(payment));
                } else {
                    paymentOf[i] = payments.size();
                    payments.push_back(VoucherPayment(*group.Entry));
                }
            }
            TAccAgent& accounting = vqpsAccounting();
            const std::vector<Int64> written =
                payments.empty() ? std::vector<Int64>() : vqaClasses::WritePayments(accounting, payments);
            for (size_t i = 0; i < gathered.size(); ++i) {
                const TvqposEntryInfo& entry = *gathered[i].Entry;
                const Int64 payment = paymentOf[i] != SIZE_MAX ? written.at(paymentOf[i]) : 0;
                if (paymentOf[i] != SIZE_MAX && payment == 0)
                    throw Exception(rtl::Format("Pos-%d: the payment was not stored", {entry.PosID}));
                stamp(entry.IDs, gathered[i].Writer != nullptr ? gathered[i].Writer->ID() : 0, payment);
            }
        } catch (...) {
            std::string all;
            for (const TGathered& group : gathered)
                all += group.Entry->IDs;
            prmClasses::LogWriteln("SyncIDs................. Error [%s]", {all});
            throw;
        }
        gathered.clear();
        vouchers.clear();
    };

    Integer index = 0;
    for (size_t g = 1; g <= vGroups.size(); ++g) {
        TvqposEntryInfo& entry = vGroups[g - 1];
        const Integer kind = entry.Muniment;
        if (!(IsBillKind(kind) && entry.MunItem() != nullptr) && !IsPaymentKind(kind)) {
            prmClasses::LogErr("Pos-%d[%s - %d]: not set", {entry.PosID, dasClasses::vqposKindStr(kind), kind});
            continue;
        }
        try {
            if (!IsBillKind(kind)) {
                if (entry.Paid != Currency()) gathered.push_back({&entry, nullptr, g});
            } else {
                while (more && lineGroup() < g)
                    more = CurlCMD(*lines);
                // A group without lines has no bill and stays pending.
                if (more && lineGroup() == g) {
                    // Automatic production costs what it consumes from the
                    // stock the bills before it leave.
                    TstcBaseBillMuniment* billKind = entry.stcMunItem();
                    const bool saleKind = kind == dasClasses::knSale || kind == dasClasses::knDeliver;
                    const bool autoProd = (saleKind && billKind != nullptr && billKind->AutoProd()) ||
                                          (entry.Pos.munSale != nullptr && entry.Pos.munSale->AutoProd());
                    if (autoProd) flush();
                    auto writer = std::make_unique<TBilWriter>();
                    FillBill(entry, *lines, [&] {
                        more = CurlCMD(*lines);
                        return more && lineGroup() == g;
                    }, *writer);
                    const TstcBaseBillMuniment* written = writer->GetBilMunItem();
                    const bool alone = autoProd || written == nullptr || !dasPosting::VoucherOfBillAlone(*written) ||
                                       FMatClasses->HasPerpetual(writer->EnumMatClasses());
                    if (alone) flush();
                    const Int64 bill = writer->Write(firm);
                    if (bill == 0) throw Exception(rtl::Format("Pos-%d: the bill was not stored", {entry.PosID}));
                    if (alone) {
                        BuildBillVoucher(entry, *writer, bill, banks[g]);
                        stamp(entry.IDs, bill, 0);
                    } else {
                        vouchers.push_back(writer->NewVoucher(firm, bill, *FMatClasses, FAccExpenses));
                        gathered.push_back({&entry, std::move(writer), g});
                    }
                }
            }
        } catch (...) {
            prmClasses::LogWriteln("SyncIDs................. Error [%s]", {entry.IDs});
            throw;
        }
        prmClasses::LogWrite(index % 25 == 0 ? "*" : "-");
        ++index;
        (void)rtl::CheckSynchronize();
    }
    lines.reset();
    flush();
    // A group's stamp a statement, the same statement for every group: after
    // the first, the transaction sends them without waiting for their answers
    // (the pass's commit takes them, and raises an error of theirs).
    if (stamps.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(firm);
    command->SetSQLText(sStampGroup);
    for (const TStamp& group : stamps) {
        kvFields::WriteAsForeign(command->Param("CpblBilID"), group.Bill);
        kvFields::WriteAsForeign(command->Param("CpblPayID"), group.Payment);
        kvFields::WriteAsString(command->Param("IDs"), *group.IDs);
        ExecuteCMD(*command);
    }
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
    TBilWriter writer;
    FillBill(vEntry, vLines, [&] { return CurlCMD(vLines); }, writer);
    const Int64 bill = writer.Write(*FAgent.Transaction());
    if (bill == 0) throw Exception(rtl::Format("Pos-%d: the bill was not stored", {vEntry.PosID}));
    BuildBillVoucher(vEntry, writer, bill, GroupBanks(*this, *FAgent.Transaction(), vEntry.IDs));
    return bill;
}

void TvqposSyncer::FillBill(TvqposEntryInfo& vEntry, TkvcSQLCommand& vLines, const std::function<bool()>& vNext,
                            TBilWriter& vWriter) {
    TstcBaseBillMuniment* kind = vEntry.stcMunItem();
    if (kind == nullptr) throw Exception(rtl::Format("Pos-%d: no bill kind", {vEntry.PosID}));
    const TVqePosesRec& point = vEntry.Pos.Data;
    const Integer direction = kind->GetDirection();
    TBilWriter& writer = vWriter;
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
    dasPosting::RegisterSoldLines(vLines, vNext, "Cbltm", point.FilterBarcode, *FMatClasses,
                                  *kind, autoProd != nullptr ? MatModels() : FMatModels, autoProd, facePerLine,
                                  writer);
}

void TvqposSyncer::BuildBillVoucher(TvqposEntryInfo& vEntry, TBilWriter& vWriter, Int64 vBill,
                                    const std::vector<std::pair<Integer, Currency>>& vBanks) {
    vWriter.WriteVoucher(*FAgent.Transaction(), vBill, *FMatClasses, FAccExpenses);
    TAccAgent& accounting = vqpsAccounting();
    for (const TPaymentInfo& payment : BillPayments(vEntry, vWriter, vBill, vBanks))
        (void)vqaClasses::WritePayment(accounting, payment);
}

std::vector<TPaymentInfo> TvqposSyncer::BillPayments(const TvqposEntryInfo& vEntry, TBilWriter& vWriter, Int64 vBill,
                                                     const std::vector<std::pair<Integer, Currency>>& vBanks) const {
    TstcBaseBillMuniment* kind = vWriter.GetBilMunItem();
    const TVqePosesRec& point = vEntry.Pos.Data;
    const Integer cash = FirstOf({point.AccCash, kind != nullptr ? kind->AccCash() : 0});
    TPaymentInfo info;
    info.Jur = vWriter.Journal();
    info.RefID = vBill;
    info.AccDealer = vWriter.AccDealer();
    info.Branch = vWriter.Branch();
    info.SubAccount = vWriter.SubAccount();
    info.Cur = vWriter.Cur();
    info.Equ = vWriter.Equ();
    info.Date = vEntry.Date;
    std::vector<TPaymentInfo> payments;
    const auto pay = [&](Integer vMun, Integer vBenefit, Integer vMove, Currency vValue, const std::string& vNote) {
        TPaymentInfo& payment = payments.emplace_back(info);
        payment.Mun = vMun;
        payment.AccBenefit = vBenefit;
        payment.AccMove = vMove;
        payment.Value = vValue;
        payment.Note = vNote;
    };

    if (vEntry.Cash != Currency()) {
        TPaymentMuniment* cashKind = PayMuniment(vEntry.PayMunID());
        if (cashKind == nullptr) throw Exception("not defined [Cash PayMunID]");
        pay(cashKind->ID(), vWriter.Account(), cash, vEntry.AbsCash(), {});
    }

    for (const auto& [munimentOfPoint, value] : vBanks) {
        TPaymentMuniment* bankKind = PayMuniment(munimentOfPoint);
        if (bankKind == nullptr) continue;
        pay(bankKind->ID(), vWriter.Account(), FirstOf({bankKind->AccMove(), point.AccCash}), value, {});
    }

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
    return payments;
}

TPaymentInfo TvqposSyncer::VoucherPayment(const TvqposEntryInfo& vEntry) const {
    TPaymentMuniment* kind = PayMuniment(vEntry.PayMunID());
    if (kind == nullptr)
        throw Exception(rtl::Format("Pos-%d[%s - %d]: no payment kind",
                                    {vEntry.PosID, dasClasses::vqposKindStr(vEntry.Muniment), vEntry.Muniment}));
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
    return info;
}

Int64 TvqposSyncer::SyncVoucher(TvqposEntryInfo& vEntry) {
    if (vEntry.Paid == Currency()) return 0;
    const TPaymentInfo info = VoucherPayment(vEntry);
    const Int64 payment = vqaClasses::WritePayment(vqpsAccounting(), info);
    if (payment == 0) throw Exception(rtl::Format("Pos-%d: the payment was not stored", {vEntry.PosID}));
    return payment;
}
