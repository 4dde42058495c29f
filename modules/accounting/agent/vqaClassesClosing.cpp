// The year closing: the account tree, the period's balances, the closing
// ledger and its vouchers.

#include "modules/accounting/agent/vqaClassesClosing.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_set>

namespace {

constexpr const char* sClosingAccountsSQL =
    "select \"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", \"AccIsFinal\", \"AccFinal\" "
    "from \"Accounts\" order by \"ElmCode\", \"ElmID\"";

[[noreturn]] void ClosingUnknownAccount(Integer vID) {
    throw EprmException(rtl::Format(prmLangs::_("accounts->msgClosingUnknownAccount"), {vID}));
}

// The whole days from vFrom to vTo, an end of 0 open.
std::string ClosingBalancesSQL(TDateTime vFrom, TDateTime vTo) {
    std::string sql = "select \"ItmAccount\", \"ItmBranch\", \"ItmCur\", sum(\"ItmDebit\"), sum(\"ItmCredit\"), "
                      "sum(\"ItmCurDebit\"), sum(\"ItmCurCredit\") from \"VouItems\"";
    std::string where;
    if (static_cast<double>(vFrom) != 0) where += "\"ItmDate\" >= ?FromDate";
    if (static_cast<double>(vTo) != 0) where += std::string(where.empty() ? "" : " and ") + "\"ItmDate\" < ?ToDate";
    if (!where.empty()) sql += " where " + where;
    return sql + " group by \"ItmAccount\", \"ItmBranch\", \"ItmCur\" order by \"ItmAccount\", \"ItmBranch\", "
                 "\"ItmCur\"";
}

// The summaries of the entries that pass vTake: one per branch and currency
// (and face, when vKeepFace), in order of first appearance.
TBalanceDetailArray ClosingSummaries(const TBalanceDetailArray& vLedger,
                                     const std::function<bool(const TBalanceDetail&)>& vTake, Integer vAccount,
                                     bool vKeepFace, Integer vFace) {
    TBalanceDetailArray summaries;
    for (const TBalanceDetail& entry : vLedger)
        if (entry.CurBalance() != Currency() && vTake(entry))
            TAccLedgerItemsHelper::Merge(summaries, vAccount, vKeepFace ? entry.FFace : vFace, entry, true);
    return summaries;
}

} // namespace

// --- records ------------------------------------------------------------------------------------

TAccItem TAccItem::Create(Integer vID) {
    TAccItem item;
    item.FID = vID;
    return item;
}

std::string TAccItem::CodeName() const {
    return prmStrings::MergeCode(FCode, FName);
}

TBalanceDetail TBalanceDetail::Create(Integer vAccount, Integer vBranch, Integer vCur) {
    TBalanceDetail detail;
    detail.FID = vAccount;
    detail.FBranch = vBranch;
    detail.FCur = vCur;
    return detail;
}

double TBalanceDetail::Equ() const {
    const Currency cur = CurBalance();
    if (cur == Currency()) return 0;
    return Balance().ToDouble() / cur.ToDouble();
}

TBalanceDetail TBalanceDetail::CloseDetail() const {
    TBalanceDetail detail = *this;
    std::swap(detail.FCurDebit, detail.FCurCredit);
    std::swap(detail.FDebit, detail.FCredit);
    detail.FNote = "Closing";
    return detail;
}

TAccBalanceItem TAccBalanceItem::Create(Integer vID) {
    TAccBalanceItem item;
    item.FID = vID;
    return item;
}

void TAccBalanceItem::AddDetail(const TBalanceDetail& vDetail) {
    FArr.push_back(vDetail);
    FDebit += vDetail.FDebit;
    FCredit += vDetail.FCredit;
}

void TAccBalanceItem::Merge(const TAccBalanceItem& vItem) {
    FDebit += vItem.FDebit;
    FCredit += vItem.FCredit;
    for (const TBalanceDetail& other : vItem.FArr) {
        bool found = false;
        for (TBalanceDetail& own : FArr) {
            if (own.FNote != other.FNote || own.FBranch != other.FBranch || own.FCur != other.FCur) continue;
            own.FCurDebit += other.FCurDebit;
            own.FCurCredit += other.FCurCredit;
            own.FDebit += other.FDebit;
            own.FCredit += other.FCredit;
            found = true;
            break;
        }
        if (!found) FArr.push_back(other);
    }
}

void TAccBalanceItem::ForEach(const TBalanceDetailProc& vProc) const {
    for (const TBalanceDetail& detail : FArr) vProc(detail);
}

const TBalanceDetail* TAccBalanceItem::Items(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= Count()) return nullptr;
    return &FArr[static_cast<size_t>(vIndex)];
}

TAccBalanceItem* TAccBalanceItems::Items(Integer vIndex) {
    if (vIndex < 0 || vIndex >= Count()) return nullptr;
    return &FArr[static_cast<size_t>(vIndex)];
}

Integer TAccBalanceItems::IndexOf(Integer vID) const {
    for (size_t i = 0; i < FArr.size(); ++i)
        if (FArr[i].FID == vID) return static_cast<Integer>(i);
    return -1;
}

void TAccBalanceItems::Merge(const TAccBalanceItem& vItem) {
    const Integer index = IndexOf(vItem.FID);
    if (index < 0)
        FArr.push_back(vItem);
    else
        FArr[static_cast<size_t>(index)].Merge(vItem);
}

void TAccBalanceItems::ForEach(const TAccBalanceItemsProc& vProc) const {
    for (const TAccBalanceItem& item : FArr) vProc(item);
}

TAccFinal TAccFinal::Create(Integer vID) {
    TAccFinal final;
    final.ID = vID;
    return final;
}

void TActmMapDictionary::Add(Integer vTreeIndex, const TAccItem* vAccount) {
    if (vAccount == nullptr) return;
    for (const TActmMapItem& item : FItems)
        if (item.ID == vAccount->FID) return;
    FItems.push_back(TActmMapItem{vAccount->FID, vAccount, vTreeIndex});
}

void TActmMapDictionary::Build() {
    FMap.clear();
    FMap.reserve(FItems.size());
    for (const TActmMapItem& item : FItems) FMap.emplace(item.ID, &item);
}

const TActmMapItem* TActmMapDictionary::Find(Integer vID) const {
    const auto found = FMap.find(vID);
    return found == FMap.end() ? nullptr : found->second;
}

// --- the ledger ---------------------------------------------------------------------------------

void TAccLedgerItemsHelper::Merge(TBalanceDetailArray& vLedger, Integer vID, Integer vFace,
                                  const TBalanceDetail& vDetail, bool vIgnoreNote) {
    for (TBalanceDetail& entry : vLedger) {
        if (entry.FID != vID || entry.FFace != vFace || entry.FCur != vDetail.FCur ||
            entry.FBranch != vDetail.FBranch)
            continue;
        if (!vIgnoreNote && entry.FNote != vDetail.FNote) continue;
        entry.FCurDebit += vDetail.FCurDebit;
        entry.FCurCredit += vDetail.FCurCredit;
        entry.FDebit += vDetail.FDebit;
        entry.FCredit += vDetail.FCredit;
        return;
    }
    TBalanceDetail copy = vDetail;
    copy.FID = vID;
    copy.FFace = vFace;
    vLedger.push_back(std::move(copy));
}

void TAccLedgerItemsHelper::Merge(TBalanceDetailArray& vLedger, Integer vID, Integer vFace,
                                  const TAccBalanceItem& vItem) {
    for (const TBalanceDetail& detail : vItem.FArr) Merge(vLedger, vID, vFace, detail, false);
}

void TAccLedgerItemsHelper::FixAccounts(TBalanceDetailArray& vLedger, const TActmMapDictionary& vMap) {
    for (TBalanceDetail& entry : vLedger) {
        const TActmMapItem* account = vMap.Find(entry.FID);
        const TActmMapItem* face = vMap.Find(entry.FFace);
        entry.FAccount = account != nullptr ? account->Account : nullptr;
        entry.FFaceAccount = face != nullptr ? face->Account : nullptr;
    }
}

// --- the accounts -------------------------------------------------------------------------------

TAccItems::TAccItems(TkvcSQLTransaction& vTR, bool vForFinal) : FTR(vTR), FForFinal(vForFinal) {
    Load();
}

void TAccItems::Load() {
    FArr.clear();
    std::unique_ptr<TkvcSQLCommand> command = FTR.CreateCommand(sClosingAccountsSQL);
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next() && !command->Done()) {
        const TkvcFields* fields = command->Fields();
        TAccItem item = TAccItem::Create(kvFields::ReadAsInteger(fields->Items(0)));
        item.FName = kvFields::ReadAsString(fields->Items(1));
        item.FCode = kvFields::ReadAsString(fields->Items(2));
        item.FIsBook = kvFields::ReadAsBoolean(fields->Items(3));
        item.FParent = kvFields::ReadAsInteger(fields->Items(4));
        item.FIsFinal = kvFields::ReadAsBoolean(fields->Items(5));
        item.FFinal = kvFields::ReadAsInteger(fields->Items(6));
        item.FMaster = FForFinal ? item.FFinal : item.FParent;
        item.FIsMaster = FForFinal ? item.FIsFinal : item.FIsBook;
        FArr.push_back(std::move(item));
    }
    FTreeMap = CreateTreeArray();
}

std::vector<Integer> TAccItems::CreateTreeArray() {
    ++FHit;
    const Byte hit = static_cast<Byte>(FHit);
    std::vector<Integer> tree;
    tree.reserve(FArr.size());
    // Children of each master in index (code) order, walked depth first
    // without recursion: a deep chart does not exhaust the stack.
    std::unordered_map<Integer, std::vector<Integer>> children;
    for (size_t i = 0; i < FArr.size(); ++i) children[FArr[i].FMaster].push_back(static_cast<Integer>(i));
    struct TLevel {
        const std::vector<Integer>* Items;
        size_t Next;
    };
    std::vector<TLevel> stack;
    if (const auto top = children.find(0); top != children.end()) stack.push_back({&top->second, 0});
    while (!stack.empty()) {
        TLevel& level = stack.back();
        if (level.Next >= level.Items->size()) {
            stack.pop_back();
            continue;
        }
        TAccItem& item = FArr[static_cast<size_t>((*level.Items)[level.Next++])];
        if (item.FHit == hit) continue;
        item.FHit = hit;
        tree.push_back(static_cast<Integer>(&item - FArr.data()));
        if (!item.FIsMaster || item.FID == 0) continue;
        if (const auto sub = children.find(item.FID); sub != children.end()) stack.push_back({&sub->second, 0});
    }
    for (size_t i = 0; i < FArr.size(); ++i) {
        if (FArr[i].FHit == hit) continue;
        FArr[i].FHit = hit;
        tree.push_back(static_cast<Integer>(i));
        prmClasses::LogWriteln("ID [%d] not hitted", {FArr[i].FID});
    }
    return tree;
}

const TAccItem* TAccItems::GetItems(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= GetCount()) return nullptr;
    return &FArr[static_cast<size_t>(vIndex)];
}

const TAccItem* TAccItems::GetTree(Integer vIndex) const {
    if (vIndex < 0 || static_cast<size_t>(vIndex) >= FTreeMap.size()) return nullptr;
    return GetItems(FTreeMap[static_cast<size_t>(vIndex)]);
}

const TAccItem* TAccItems::Find(Integer vID) const {
    if (vID == 0) return nullptr;
    for (const TAccItem& item : FArr)
        if (item.FID == vID) return &item;
    return nullptr;
}

std::unordered_map<Integer, Integer> TAccItems::CreateAccMap() const {
    std::unordered_map<Integer, Integer> map;
    for (size_t i = 0; i < FArr.size(); ++i) map.emplace(FArr[i].FID, static_cast<Integer>(i));
    return map;
}

TActmMapDictionary TAccItems::CreateActmMap() const {
    TActmMapDictionary map;
    for (size_t i = 0; i < FTreeMap.size(); ++i) map.Add(static_cast<Integer>(i), GetTree(static_cast<Integer>(i)));
    map.Build();
    return map;
}

// --- the computation ----------------------------------------------------------------------------

TAccBalanceItems TAccItems::ComputeBalances(TManagedParams& vParams) {
    const TDateTime from = vParams.GetData("FromDate").AsDateTime();
    const TDateTime to = vParams.GetData("ToDate").AsDateTime();
    std::unique_ptr<TkvcSQLCommand> command = FTR.CreateCommand(ClosingBalancesSQL(from, to));
    if (static_cast<double>(from) != 0)
        kvFields::WriteAsDateTime(command->Param("FromDate"), TDateTime(std::floor(static_cast<double>(from))));
    if (static_cast<double>(to) != 0)
        kvFields::WriteAsDateTime(command->Param("ToDate"), TDateTime(std::floor(static_cast<double>(to)) + 1));
    const std::string note = prmLangs::_("accounts->msgCloseAccount");
    TAccBalanceItems balances;
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next() && !command->Done()) {
        const TkvcFields* fields = command->Fields();
        const Integer account = kvFields::ReadAsInteger(fields->Items(0));
        if (balances.FArr.empty() || balances.FArr.back().FID != account)
            balances.FArr.push_back(TAccBalanceItem::Create(account));
        TBalanceDetail detail = TBalanceDetail::Create(account, kvFields::ReadAsInteger(fields->Items(1)),
                                                       kvFields::ReadAsInteger(fields->Items(2)));
        detail.FDebit = kvFields::ReadAsCurrency(fields->Items(3));
        detail.FCredit = kvFields::ReadAsCurrency(fields->Items(4));
        detail.FCurDebit = kvFields::ReadAsCurrency(fields->Items(5));
        detail.FCurCredit = kvFields::ReadAsCurrency(fields->Items(6));
        detail.FNote = note;
        balances.FArr.back().AddDetail(detail);
    }
    return balances;
}

void TAccItems::CloseFinals(const TActmMapDictionary& vMap, Integer vFace, const TBalanceDetail& vDetail) {
    if (vMap.Find(vDetail.FID) == nullptr) ClosingUnknownAccount(vDetail.FID);
    const TActmMapItem* face = vMap.Find(vFace);
    if (face == nullptr) ClosingUnknownAccount(vFace);
    TAccLedgerItemsHelper::Merge(FLedger, vDetail.FID, vFace, vDetail, false);
    TBalanceDetail carried = vDetail;
    carried.FNote = prmLangs::_("accounts->msgAccRounding");
    // Up the chain of final accounts; an account met twice is a cycle.
    std::unordered_set<Integer> chain{vDetail.FID, vFace};
    while (face->Account->FMaster != 0) {
        const Integer master = face->Account->FMaster;
        if (!chain.insert(master).second)
            throw EprmException(rtl::Format(prmLangs::_("accounts->msgClosingCycle"), {master}));
        const TActmMapItem* next = vMap.Find(master);
        if (next == nullptr) ClosingUnknownAccount(master);
        TAccLedgerItemsHelper::Merge(FLedger, face->ID, master, carried, false);
        face = next;
    }
}

void TAccItems::CloseFinals(const TActmMapDictionary& vMap, Integer vFace, const TAccBalanceItem& vItem) {
    for (const TBalanceDetail& detail : vItem.FArr) CloseFinals(vMap, vFace, detail);
}

TAccBalanceItems* TAccItems::ComputeFinals(TManagedParams& vParams) {
    FAccBalances.Clear();
    if (FArr.empty()) return &FAccBalances;
    const TActmMapDictionary map = CreateActmMap();
    // A refused computation leaves the ledger as it was.
    const size_t before = FLedger.size();
    struct TLedgerGuard {
        TBalanceDetailArray& Ledger;
        size_t Size;
        bool Done = false;
        ~TLedgerGuard() {
            if (!Done) Ledger.resize(Size);
        }
    } guard{FLedger, before};
    prmClasses::LogTick("ComputeBalances", [&] {
        const TAccBalanceItems balances = ComputeBalances(vParams);
        for (const TAccBalanceItem& item : balances.FArr) {
            const TActmMapItem* account = map.Find(item.FID);
            if (account == nullptr || account->Account->FMaster == 0) continue;
            CloseFinals(map, account->Account->FMaster, item);
        }
    });
    prmClasses::LogTick("ComputeAlters", [&] {
        TAccBalanceAlters& alters = vqaClasses::AccBalanceAlters();
        for (Integer i = 0; i < alters.Count(); ++i) {
            TAccBalanceItems items;
            alters.Items(i)->Alter(FTR, items, vParams);
            for (const TAccBalanceItem& item : items.FArr) CloseFinals(map, item.FID, item);
        }
    });
    TAccLedgerItemsHelper::FixAccounts(FLedger, map);
    guard.Done = true;
    return &FAccBalances;
}

TAccFinalArray TAccItems::FinalAccounts() const {
    TAccFinalArray finals;
    std::unordered_map<Integer, size_t> index;
    for (size_t i = 0; i < FTreeMap.size(); ++i) {
        const TAccItem* account = GetTree(static_cast<Integer>(i));
        if (account == nullptr || !account->FIsMaster) continue;
        TAccFinal final = TAccFinal::Create(account->FID);
        final.Account = account;
        index.emplace(account->FID, finals.size());
        finals.push_back(final);
    }
    for (const TBalanceDetail& entry : FLedger) {
        const auto found = index.find(entry.FFace);
        if (found == index.end()) continue;
        TAccFinal& final = finals[found->second];
        ++final.Count;
        final.Debit += entry.FDebit;
        final.Credit += entry.FCredit;
    }
    return finals;
}

void TAccItems::LedgerForEach(const TBalanceDetailProc& vProc) const {
    for (const TBalanceDetail& entry : FLedger) vProc(entry);
}

// --- the vouchers -------------------------------------------------------------------------------

namespace {

void ClosingWriterHeader(TVouWriter& vWriter, Integer vMun, TDateTime vDate, const std::string& vNote) {
    vWriter.SetDate(vDate);
    vWriter.SetMuniment(vMun);
    vWriter.SetJournal(0);
    vWriter.SetRefID(0);
    vWriter.SetBranch(0);
    vWriter.SetSubAccount(0);
    vWriter.SetNote(vNote);
    vWriter.SetItemKind(vqaClasses::CloseItemKind);
}

void ClosingLine(TVouWriter& vWriter, Currency vValue, Integer vAccount, const TBalanceDetail& vDetail,
                 TDateTime vDate, const std::string& vNote) {
    (void)vWriter.RegisterBand(vValue, vAccount, vDetail.FBranch, 0, 0, vDate, vDetail.FCur, vDetail.Equ(), "",
                               vNote, false);
}

} // namespace

Int64 TAccItems::WriteCloseVoucher(const TAccFinal& vFinal, Integer vMun, TDateTime vDate) {
    TVouWriter writer;
    ClosingWriterHeader(writer, vMun, vDate, vFinal.Account != nullptr ? vFinal.Account->FName : std::string());
    const TBalanceDetailArray summaries = ClosingSummaries(
        FLedger, [&](const TBalanceDetail& Entry) { return Entry.FFace == vFinal.ID; }, vFinal.ID, false, vFinal.ID);
    for (const TBalanceDetail& summary : summaries) {
        if (summary.IsDebit()) ClosingLine(writer, summary.CurBalance(), vFinal.ID, summary, vDate, summary.FNote);
        for (const bool debitSide : {false, true})
            for (const TBalanceDetail& entry : FLedger) {
                if (entry.FFace != vFinal.ID || entry.CurBalance() == Currency() || entry.FCur != summary.FCur ||
                    entry.FBranch != summary.FBranch || entry.IsDebit() != debitSide)
                    continue;
                ClosingLine(writer, -entry.CurBalance(), entry.FID, entry, vDate, entry.FNote);
            }
        if (!summary.IsDebit()) ClosingLine(writer, summary.CurBalance(), vFinal.ID, summary, vDate, summary.FNote);
        writer.IncFace();
    }
    if (writer.Count() == 0) return 0;
    return writer.Write(FTR, 0);
}

Int64 TAccItems::WriteRoundVoucher(Integer vAccRound, Integer vMun, TDateTime vDate) {
    const TAccItem* round = Find(vAccRound);
    if (round == nullptr) return 0;
    TVouWriter writer;
    ClosingWriterHeader(writer, vMun, vDate, round->FName);
    const TBalanceDetailArray summaries = ClosingSummaries(
        FLedger,
        [](const TBalanceDetail& Entry) { return Entry.FFaceAccount != nullptr && Entry.FFaceAccount->FMaster == 0; },
        vAccRound, true, 0);
    for (const TBalanceDetail& summary : summaries) {
        if (summary.IsDebit()) {
            ClosingLine(writer, summary.CurBalance(), vAccRound, summary, vDate, "");
            ClosingLine(writer, -summary.CurBalance(), summary.FFace, summary, vDate, "");
        } else {
            ClosingLine(writer, -summary.CurBalance(), summary.FFace, summary, vDate, "");
            ClosingLine(writer, summary.CurBalance(), vAccRound, summary, vDate, "");
        }
    }
    if (writer.Count() == 0) return 0;
    return writer.Write(FTR, 0);
}

std::vector<Int64> TAccItems::WriteCloseVouchers(Integer vAccyID, Integer vAccRound, Integer vMun, TDateTime vDate) {
    std::vector<Int64> ids;
    if (!FForFinal || FArr.empty()) return ids;
    // The year-end writing is an administrator's.
    TAccAgent* agent = vqaClasses::AccAgent();
    const TUserItem* user = agent != nullptr && agent->Session() != nullptr ? agent->Session()->LoginUser() : nullptr;
    if (user == nullptr || !user->IsAdmin)
        throw EprmException(prmLangs::_("accounts->msgCloseAdminOnly"));
    prmDB::TRExecute(FTR, [&] {
        if (vAccyID != 0) {
            // The period's row stays locked until the closing commits: a
            // second closing waits here and then finds the vouchers.
            std::unique_ptr<TkvcSQLCommand> lock = FTR.CreateCommand(
                "select coalesce(\"AccyVouchers\", '') from \"AccCycles\" where \"AccyID\" = ?ID for update");
            kvFields::WriteAsInteger(lock->Param("ID"), vAccyID);
            if (lock->Execute(true) && !lock->Done() && !vqaClasses::ReadCloseVouchers(
                                                             kvFields::ReadAsString(lock->Fields()->Items(0)))
                                                             .empty())
                throw EprmException(prmLangs::_("accounts->msgHasVouchers"));
        }
        const TAccFinalArray finals = FinalAccounts();
        for (auto final = finals.rbegin(); final != finals.rend(); ++final) {
            if (final->Count == 0) continue;
            if (const Int64 id = WriteCloseVoucher(*final, vMun, vDate); id != 0) ids.push_back(id);
        }
        if (vAccRound != 0)
            if (const Int64 id = WriteRoundVoucher(vAccRound, vMun, vDate); id != 0) ids.push_back(id);
        if (vAccyID != 0) {
            std::unique_ptr<TkvcSQLCommand> update = FTR.CreateCommand(
                "update \"AccCycles\" set \"AccyVouchers\" = coalesce(cast(?Vouchers as text), '') where \"AccyID\" = ?ID returning "
                "\"AccyVouchers\"");
            kvFields::WriteAsString(update->Param("Vouchers"), vqaClasses::CloseVouchersText(ids));
            kvFields::WriteAsInteger(update->Param("ID"), vAccyID);
            (void)update->Execute(true);
        }
    });
    return ids;
}

namespace vqaClasses {

std::string CloseVouchersText(const std::vector<Int64>& vIDs) {
    if (vIDs.empty()) return "";
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i) {
        if (i != 0) text += ',';
        text += std::to_string(vIDs[i]);
    }
    return text + "}";
}

std::vector<Int64> ReadCloseVouchers(const std::string& vText) {
    std::vector<Int64> ids;
    std::string text = vText;
    if (text.empty() || text == "{}" || text == "[]") return ids;
    if (text.front() == '{' || text.front() == '[') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        const size_t first = piece.find_first_not_of(" \t");
        const size_t last = piece.find_last_not_of(" \t");
        if (first != std::string::npos) {
            piece = piece.substr(first, last - first + 1);
            Int64 id = 0;
            const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
            if (ec == std::errc() && ptr == piece.data() + piece.size()) ids.push_back(id);
        }
        start = end + 1;
    }
    return ids;
}

} // namespace vqaClasses
