// The ledger builder: the balance statement for the opening rows, the line
// statement that gives each of an account's lines once per line of its
// entry, and the turning of each entry into result rows by its shape.

#include "modules/accounting/agent/vqaClassesLedger.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"

#include <cmath>
#include <exception>
#include <future>
#include <utility>

namespace {

constexpr size_t sLedgerEntryGrowth = 100;
constexpr size_t sLedgerRowsGrowth = 1000;
// Where the parts of an account's lines end, as shares of its days: four
// parts about alike, run at once.
const std::vector<double> sLedgerPartEnds = {1.0 / 4, 2.0 / 4, 3.0 / 4};

bool ldgBool(const std::shared_ptr<IMiscParams>& vParams, std::string_view vName) {
    IParamItem* item = vParams ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr && !item->GetIsEmpty() && item->GetAsBoolean();
}

Integer ldgInt(const std::shared_ptr<IMiscParams>& vParams, std::string_view vName) {
    IParamItem* item = vParams ? vParams->ItemOfName(vName) : nullptr;
    return item != nullptr && !item->GetIsEmpty() ? item->GetAsInteger() : 0;
}

// A copy of the params that selects no accounts of its own: the statements
// take the account as a bound parameter.
std::shared_ptr<IMiscParams> ldgStatementParams(const std::shared_ptr<IMiscParams>& vParams) {
    std::shared_ptr<IMiscParams> copy = prmClasses::MakeParams();
    if (vParams) copy->Merge(vParams.get());
    for (const char* name : {"Account", "AccRegion", "AccGroup", "AccDealer"})
        copy->GetParam(name)->SetAsInteger(0);
    copy->GetParam("IgnoreLevels")->SetAsBoolean(true);
    copy->GetParam("AccountsArr")->SetAsString(std::string());
    return copy;
}

// The row of vItem seen from the other side: debit and credit swapped.
void ldgSwap(TLedgerCacheItem& vItem) {
    std::swap(vItem.ItmDebit, vItem.ItmCredit);
    std::swap(vItem.ItmCurDebit, vItem.ItmCurCredit);
}

bool ldgHasDebit(const TLedgerCacheItem& vItem) {
    return vItem.ItmDebit != Currency();
}

bool ldgHasCredit(const TLedgerCacheItem& vItem) {
    return vItem.ItmCredit != Currency();
}

// Whether only a cell of the layout of that name reads the voucher or line
// column ("ItmDescriptors" the lines' descriptor texts); the builder itself
// reads the others (the entry's keys, accounts, amounts, currencies, kinds).
bool ldgShownOnly(std::string_view vColumn) {
    static constexpr std::string_view columns[] = {
        "JurMuniment", "JurRefID", "JurDate",       "JurMunNumber", "VouAccount",    "VouBranch", "VouDate",
        "VouNote",     "VouRefID", "VouCreateDate", "VouIsHold",    "VouDoc",        "ItmBranch", "ItmAccDealer",
        "ItmEqu",      "ItmKind",  "ItmNote",       "ItmDoc",       "ItmDescriptors"};
    for (std::string_view column : columns)
        if (column == vColumn) return true;
    return false;
}

// Whether any voucher line of the firm has a descriptor value (one probe of
// the descriptor values' index).
bool ldgLinesHaveDescriptors() {
    TkvcSQLTransaction* transaction = vqaClasses::CurrentAccAgent().Transaction();
    if (transaction == nullptr) throw EprmException("The ledger needs a session with a transaction");
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select exists (select 1 from \"DscData\" where \"DscdGuid\" = 'VouItems')");
    return command->Execute(true) && !command->Done() && kvFields::ReadAsBoolean(command->Fields()->Items(0));
}

} // namespace

std::vector<TDateTime> vqaClasses::AccLinesPartBounds(TkvcSQLTransaction& vTransaction, Integer vAccount,
                                                      Integer vLines, const std::vector<double>& vEnds) {
    if (vLines < 1 || vEnds.empty()) return {};
    // The first and last dates from the account's index; its lines counted
    // only up to the number that makes parts worth their statements.
    std::unique_ptr<TkvcSQLCommand> span = vTransaction.CreateCommand(
        "select min(\"ItmDate\") \"First\", max(\"ItmDate\") \"Last\", (select count(*) from (select 1 from "
        "\"VouItems\" where \"ItmAccount\" = ?CountAccount limit ?Lines) \"Some\") \"Lines\" from \"VouItems\" where "
        "\"ItmAccount\" = ?ItmAccount");
    kvFields::WriteAsInteger(span->Param("ItmAccount"), vAccount);
    kvFields::WriteAsInteger(span->Param("CountAccount"), vAccount);
    kvFields::WriteAsInteger(span->Param("Lines"), vLines);
    if (!span->Execute(true) || span->Done()) return {};
    const Int64 lines = kvFields::ReadAsInt64(span->Field("Lines"));
    if (lines < vLines || span->Field("First")->GetIsNull()) return {};
    const double first = std::floor(kvFields::ReadAsDateTime(span->Field("First")).Value);
    const double days = std::floor(kvFields::ReadAsDateTime(span->Field("Last")).Value) + 1 - first;
    std::vector<TDateTime> bounds;
    for (const double end : vEnds) {
        const double bound = first + std::floor(days * end);
        if (bound > (bounds.empty() ? first : bounds.back().Value)) bounds.emplace_back(bound);
    }
    return bounds;
}

TAccLinesSpan vqaClasses::AccLinesPartSpan(size_t vIndex, size_t vCount) {
    if (vCount < 2) return TAccLinesSpan::All;
    return vIndex == 0 ? TAccLinesSpan::Before : vIndex + 1 < vCount ? TAccLinesSpan::Between : TAccLinesSpan::From;
}

std::string vqaClasses::AccLinesSpanFilter(TAccLinesSpan vSpan) {
    switch (vSpan) {
    case TAccLinesSpan::All:
        break;
    case TAccLinesSpan::Before:
        return "\"ItmDate\" < ?ItmTo";
    case TAccLinesSpan::Between:
        return "\"ItmDate\" >= ?ItmFrom and \"ItmDate\" < ?ItmTo";
    case TAccLinesSpan::From:
        return "(\"ItmDate\" >= ?ItmFrom or \"ItmDate\" is null)";
    }
    return {};
}

void vqaClasses::BindAccLinesSpan(TkvcSQLCommand& vCommand, TAccLinesSpan vSpan, TDateTime vFrom, TDateTime vTo) {
    if (vSpan == TAccLinesSpan::Between || vSpan == TAccLinesSpan::From)
        kvFields::WriteAsDateTime(vCommand.Param("ItmFrom"), vFrom);
    if (vSpan == TAccLinesSpan::Before || vSpan == TAccLinesSpan::Between)
        kvFields::WriteAsDateTime(vCommand.Param("ItmTo"), vTo);
}

void vqaClasses::TAccSharedSnapshot::Open(TkvcSQLTransaction& vSession) {
    Close();
    vSession.Start();
    FSession = &vSession;
    // Allowed until the transaction's first query, the export.
    vSession.Execute("set transaction isolation level repeatable read");
    std::unique_ptr<TkvcSQLCommand> exported = vSession.CreateCommand("select pg_export_snapshot()");
    if (!exported->Execute(true) || exported->Done()) throw EprmException("The server exported no snapshot");
    FSnapshot = kvFields::ReadAsString(exported->Fields()->Items(0));
    // The server names it in hex digits and dashes; it goes into the text
    // of a statement, so nothing else passes.
    if (FSnapshot.empty() || FSnapshot.find_first_not_of("0123456789ABCDEFabcdef-") != std::string::npos)
        throw EprmException("The server exported a snapshot of an unknown name");
    if (OnExported) OnExported();
}

void vqaClasses::TAccSharedSnapshot::Join(TkvcSQLTransaction& vSide) {
    if (FSession == nullptr) throw EprmException("No snapshot to join");
    vSide.Start();
    FJoined.push_back(&vSide);
    vSide.Execute("set transaction isolation level repeatable read");
    vSide.Execute("set transaction snapshot '" + FSnapshot + "'");
}

namespace {

void snpEnd(TkvcSQLTransaction& vTransaction, bool vCommit) noexcept {
    try {
        if (!vTransaction.Active()) return;
        if (vCommit)
            vTransaction.Commit();
        else
            vTransaction.Rollback();
    } catch (const std::exception& vError) {
        (void)prmClasses::LogError(true, std::string("Cannot end a transaction of a report: ") + vError.what());
    }
}

} // namespace

void vqaClasses::TAccSharedSnapshot::Leave(TkvcSQLTransaction& vSide) noexcept {
    for (auto it = FJoined.begin(); it != FJoined.end(); ++it)
        if (*it == &vSide) {
            snpEnd(vSide, false);
            FJoined.erase(it);
            return;
        }
}

bool vqaClasses::TAccSharedSnapshot::TryJoin(TkvcSQLTransaction& vSide, std::string_view vFailure) noexcept {
    try {
        Join(vSide);
        return true;
    } catch (const std::exception& vError) {
        (void)prmClasses::LogError(true, std::string(vFailure) + vError.what());
        Leave(vSide);
        return false;
    }
}

void vqaClasses::TAccSharedSnapshot::Close() noexcept {
    for (TkvcSQLTransaction* side : FJoined)
        snpEnd(*side, false);
    FJoined.clear();
    // The session's transaction may hold what the report's other
    // statements did on it.
    if (FSession != nullptr) snpEnd(*FSession, true);
    FSession = nullptr;
    FSnapshot.clear();
}

TAccLedgerManager::TAccLedgerManager(const std::shared_ptr<IMiscParams>& vParams,
                                     std::function<bool(std::string_view)> vShown) {
    FParams = prmClasses::MakeParams();
    if (vParams) FParams->Merge(vParams.get());
    FShowItemsDetail = ldgBool(FParams, "ShowItemsDetail");
    FShowDescLeadAccount = ldgBool(FParams, "ShowDescLeadAccount");
    SetCrossAccount(ldgInt(FParams, "CrossAccount"));

    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    if (ldgBool(FParams, "PriorBalance")) {
        IParamItem* item = FParams->ItemOfName("FilterData");
        auto* filters = item != nullptr ? dynamic_cast<TCustomSQLFilters*>(item->GetAsObject()) : nullptr;
        if (filters != nullptr && filters->Count() > 0) {
            TDateTime from = filters->MinDate("FromDate");
            TDateTime to;
            if (const std::string cycles = filters->DataArr("Cycle"); !cycles.empty())
                agent.AccyUpdateFromTo(cycles, from, to);
            FPriorDate = from;
        } else if (IParamItem* fromItem = FParams->ItemOfName("FromDate");
                   fromItem != nullptr && !fromItem->GetIsEmpty()) {
            FPriorDate = fromItem->GetAsDateTime();
        }
    }
    BuildBalanceCommand();
    BuildLineCommand(vShown);
    TkvcSQLTransaction* transaction = agent.Transaction();
    if (transaction == nullptr) throw EprmException("The ledger needs a session with a transaction");
    FBalanceCMD = FBalanceGather.CreateCommand(*transaction);
    FBalanceCMD->Prepare();
    FLineCMD = FLineGather.CreateCommand(*transaction);
    FLineCMD->Prepare();
    FVouCMD = FVouGather.CreateCommand(*transaction);
    FVouCMD->Prepare();
    OpenSideLink(*transaction);
}

TAccLedgerManager::~TAccLedgerManager() = default;

void TAccLedgerManager::SetCrossAccount(Integer vValue) {
    FCrossAccount = vValue;
    if (vValue != 0 && !FCrossBuilt) {
        FCrossAccounts = vqaClasses::AccountsKeyArr(vValue, 0, 0, 0, 0);
        FCrossBuilt = true;
    }
}

bool TAccLedgerManager::CrossMarked(Integer vAccount) const {
    return vAccount >= 0 && static_cast<size_t>(vAccount) < FCrossAccounts.size() &&
           FCrossAccounts[static_cast<size_t>(vAccount)].HasHit();
}

void TAccLedgerManager::BuildBalanceCommand() {
    std::shared_ptr<IMiscParams> copy = ldgStatementParams(FParams);
    copy->GetParam("FilterCurrency")->SetAsBoolean(true);
    FBalanceGather = vqaClasses::GatherAccBalancesSQL(copy);
    FBalanceGather.FilterCustom(TSQLText("\"ItmAccount\" = ?ItmAccount"));
    FBalanceGather.RegisterOrder(TSQLName("ItmCur"));
}

void TAccLedgerManager::BuildLineCommand(const std::function<bool(std::string_view)>& vShown) {
    // The account's lines of a span of dates (all of them for one statement).
    const auto accountLines = [&](TAccLinesSpan vSpan) {
        TvqaGather own("VouItems");
        own.RegisterField(TSQLText("\"ItmMaster\" \"Master\", \"ItmNumber\" \"Number\", \"ItmFace\" \"Face\", "
                                   "\"ItmDate\" \"Date\""),
                          {});
        own.RegisterJoin("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"");
        vqaClasses::ApplyVouItemsParams(ldgStatementParams(FParams), own);
        own.FilterCustom(TSQLText("\"ItmAccount\" = ?ItmAccount"));
        if (const std::string span = vqaClasses::AccLinesSpanFilter(vSpan); !span.empty())
            own.FilterCustom(TSQLText::Trusted(span));
        // Every line of an entry is of one voucher: the account's lines of held
        // vouchers are the entries of held vouchers.
        if (ldgBool(FParams, "OnlyIsHold")) own.FilterCustom(TSQLText("\"VouIsHold\" = true"));
        return own;
    };
    const TvqaGather own = accountLines(TAccLinesSpan::All);

    const auto selected = [&vShown](std::string_view vColumn) {
        return !vShown || !ldgShownOnly(vColumn) || vShown(vColumn);
    };
    // The account's lines are read inline where they are used rather than
    // materialised first: the planner then joins them to the entry lines by
    // hashing the few lines of the account instead of every voucher line.
    // The lines' descriptor texts are joined only when the firm's voucher
    // lines have descriptor values at all: their view decodes list values by
    // a function the server may not run in parallel workers, and a statement
    // that names it runs in one process, about 1.6 times as long on a year's lines.
    const bool descriptors = selected("ItmDescriptors") && ldgLinesHaveDescriptors();
    const auto entryLines = [&](const TvqaGather& vOwn, bool vLookedUp) {
        TvqaGather lines("AccVouItemsCTE");
        TSQLText with = TSQLText("\"AccVouItemsCTE\" as not materialized (") + vOwn.MakeSelectSQL() + TSQLText(")");
        if (descriptors)
            with += TSQLText(", \"ItmDescriptorsCTE\" as (select \"DscdID\", \"DscdNumber\", "
                             "string_agg(\"DscdDscName\"||'=['||\"DscdText\"||']', '  ') \"DscdText\" from "
                             "\"viewDscData\" inner join \"AccVouItemsCTE\" on \"Master\" = \"DscdID\" and "
                             "\"Number\" = \"DscdNumber\" where \"DscdGuid\" = 'VouItems' group by \"DscdID\", "
                             "\"DscdNumber\")");
        lines.RegisterWithStatement(with);
        lines.AddBinds(vOwn);
        // The entry's key is the line's own voucher, face and date: of the
        // account's line only its number is sent.
        lines.RegisterField(TSQLName("Number"));
        if (descriptors) lines.RegisterField(TSQLName("DscdText"));
        std::vector<TSQLName> columns;
        for (const char* column : {"ItmMaster", "ItmNumber", "ItmMuniment", "ItmAccount", "ItmDate", "ItmCurDebit",
                                   "ItmCurCredit", "ItmCur", "ItmEqu", "ItmDebit", "ItmCredit", "ItmBranch",
                                   "ItmSubAccount", "ItmAccDealer", "ItmFace", "ItmKind", "ItmNote", "ItmDoc"})
            if (selected(column)) columns.emplace_back(column);
        lines.RegisterField(columns);
        if (descriptors)
            lines.RegisterJoin(
                "left join \"ItmDescriptorsCTE\" on \"DscdID\" = \"Master\" and \"DscdNumber\" = \"Number\"");
        if (vLookedUp) {
            // A part's entry lines by the index of their voucher's key: a
            // hash of the part's lines would be probed by every voucher line
            // of the firm in each part.
            lines.RegisterJoin("cross join lateral (select * from \"VouItems\" where \"ItmMaster\" = \"Master\" and "
                               "\"ItmFace\" = \"Face\" and \"ItmDate\" = \"Date\" offset 0) \"VouItems\"");
        } else {
            // Every line of the account is a line of its own entry, so the join
            // loses none of them; an inner join lets the planner hash the account's
            // lines and scan the others (a left join had the server hash every
            // voucher line of the firm, which at a year's lines spills to disk).
            lines.RegisterJoin("inner join \"VouItems\" on \"ItmMaster\" = \"Master\" and \"ItmFace\" = \"Face\" and "
                               "\"ItmDate\" = \"Date\"");
        }
        lines.RegisterOrder(std::vector<TSQLName>{"ItmDate", "ItmMaster", "Number", "ItmNumber"}, false);
        return lines;
    };
    FLineGather = entryLines(own, false);
    FPartGathers.clear();
    if (!descriptors)
        for (const TAccLinesSpan span : {TAccLinesSpan::Before, TAccLinesSpan::Between, TAccLinesSpan::From})
            FPartGathers.push_back(entryLines(accountLines(span), true));

    // The vouchers of the account's lines, each once: joined to the lines
    // statement they were looked up for every line of every entry, twice the
    // rows the account has (with their journals), and a voucher's texts were
    // sent once per line.
    FVouGather = TvqaGather("Vouchers");
    FVouGather.RegisterWithStatement(TSQLText("\"AccVouItemsCTE\" as not materialized (") + own.MakeSelectSQL() +
                                     TSQLText(")"));
    FVouGather.AddBinds(own);
    std::vector<TSQLName> vouColumns{"VouID", "JurID"};
    for (const char* column : {"JurMuniment", "JurRefID", "JurDate", "JurMunNumber", "VouAccount", "VouBranch",
                               "VouDate", "VouNote", "VouRefID", "VouCreateDate", "VouIsHold", "VouDoc"})
        if (selected(column)) vouColumns.emplace_back(column);
    FVouGather.RegisterField(vouColumns);
    FVouGather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"VouJournal\"");
    FVouGather.FilterCustom(TSQLText("\"VouID\" in (select \"Master\" from \"AccVouItemsCTE\")"));
}

TLedgerCacheItem& TAccLedgerManager::NewRow() {
    if (static_cast<size_t>(FCount) >= FAccArr.size()) FAccArr.resize(FAccArr.size() + sLedgerRowsGrowth);
    TLedgerCacheItem& row = FAccArr[static_cast<size_t>(FCount++)];
    return row;
}

void TAccLedgerManager::AddPriorBalance(Integer vAccount) {
    if (FPriorDate.Value == 0) return;
    FBalanceCMD->Close();
    FBalanceGather.Bind(*FBalanceCMD);
    kvFields::WriteAsInteger(FBalanceCMD->Param("ItmAccount"), vAccount);
    const TDateTime day(FPriorDate.Value - 1);
    FPriorVoucher = TLedgerVoucher();
    FPriorVoucher.VouDate = day;
    FPriorVoucher.VouNote = prmLangs::_("accounts->msgAccLedgerPriorBalance");
    for (bool more = FBalanceCMD->Execute(true); more && !FBalanceCMD->Done(); more = FBalanceCMD->Next()) {
        const Currency curDebit = kvFields::ReadAsCurrency(FBalanceCMD->Field("PriorDebitCur"));
        const Currency curCredit = kvFields::ReadAsCurrency(FBalanceCMD->Field("PriorCreditCur"));
        const Currency debit = kvFields::ReadAsCurrency(FBalanceCMD->Field("PriorDebit"));
        const Currency credit = kvFields::ReadAsCurrency(FBalanceCMD->Field("PriorCredit"));
        // A currency whose lines all fall in or after the period opens nothing.
        if (curDebit == Currency() && curCredit == Currency() && debit == Currency() && credit == Currency())
            continue;
        TLedgerCacheItem& row = NewRow();
        row = TLedgerCacheItem();
        row.Voucher = &FPriorVoucher;
        row.ItmDate = day;
        row.ItmNote = FPriorVoucher.VouNote;
        row.ItmCurDebit = curDebit;
        row.ItmCurCredit = curCredit;
        row.ItmCur = kvFields::ReadAsInteger(FBalanceCMD->Field("ItmCur"));
        row.ItmDebit = debit;
        row.ItmCredit = credit;
    }
    FBalanceCMD->Close();
}

TLedgerRelation TAccLedgerManager::Classify(Integer vCount, Integer vDebits, Integer vCredits, bool vLeadDebit) {
    if (vCount == 2) return lrOneToOne;
    if (vDebits > 1 && vCredits > 1) return lrManyToMany;
    if (vDebits > 1 && vCredits == 1) return vLeadDebit ? lrManyToOne : lrOneToMany;
    return vLeadDebit ? lrOneToMany : lrManyToOne;
}

void TAccLedgerManager::OpenSideLink(TkvcSQLTransaction& vSession) {
    const TkvcSQLConnection* own = vSession.Connection();
    if (own == nullptr || vSession.Active() || own->StartCount() > 0) return;
    try {
        FSideConnection = vqaClasses::CurrentAccAgent().CreateConnection();
        FSideTransaction = FSideConnection->CreateTransaction();
        FSideVouCMD = FVouGather.CreateCommand(*FSideTransaction);
        FSideVouCMD->Prepare();
    } catch (const std::exception& vError) {
        CloseSideLink(vError);
    }
}

void TAccLedgerManager::CloseSideLink(const std::exception& vError) {
    (void)prmClasses::LogError(true, std::string("The ledger reads its vouchers on the session's connection: ") +
                                         vError.what());
    FSideVouCMD.reset();
    if (FSideTransaction) FSnapshot.Leave(*FSideTransaction);
    FSideTransaction.reset();
    FSideConnection.reset();
}

bool TAccLedgerManager::ExecuteBeside(TkvcSQLCommand& vLines, Integer vAccount) {
    if (FSideVouCMD) {
        // The server answers both at once: the vouchers' statement (the
        // journals hashed) takes longer than the lines', whose rows are made
        // meanwhile.
        TkvcSQLCommand& side = *FSideVouCMD;
        side.Close();
        FVouGather.Bind(side);
        kvFields::WriteAsInteger(side.Param("ItmAccount"), vAccount);
        FVouRun = std::async(std::launch::async, [this, &side] {
            (void)side.Execute(true);
            ReadVouchers(side);
        });
        // The thread is waited for when the lines statement raises.
        const rtl::TScopeFail wait([this]() noexcept { FVouRun.wait(); });
        return vLines.Execute(true) && !vLines.Done();
    }
    (void)FVouCMD->Execute(true);
    ReadVouchers(*FVouCMD);
    return vLines.Execute(true) && !vLines.Done();
}

void TAccLedgerManager::TakeVouchers() {
    if (!FVouRun.valid()) return;
    try {
        FVouRun.get();
        return;
    } catch (const std::exception& vError) {
        // A further connection the server has dropped: the statement
        // reads nothing it changes, so it runs again on the session's.
        CloseSideLink(vError);
    }
    (void)FVouCMD->Execute(true);
    ReadVouchers(*FVouCMD);
}

void TAccLedgerManager::ReadVouchers(TkvcSQLCommand& vCmd) {
    FVouCount = 0;
    FVouSlots.clear();
    TkvcSQLCommand& cmd = vCmd;
    bool more = cmd.Executed() && !cmd.Done();
    if (!more) return;
    TkvcField* const vouID = cmd.Field("VouID");
    TkvcField* const jurID = cmd.Field("JurID");
    TkvcField* const jurMuniment = cmd.Field("JurMuniment");
    TkvcField* const jurRefID = cmd.Field("JurRefID");
    TkvcField* const jurDate = cmd.Field("JurDate");
    TkvcField* const jurMunNumber = cmd.Field("JurMunNumber");
    TkvcField* const vouAccount = cmd.Field("VouAccount");
    TkvcField* const vouBranch = cmd.Field("VouBranch");
    TkvcField* const vouDate = cmd.Field("VouDate");
    TkvcField* const vouNote = cmd.Field("VouNote");
    TkvcField* const vouRefID = cmd.Field("VouRefID");
    TkvcField* const vouCreateDate = cmd.Field("VouCreateDate");
    TkvcField* const vouIsHold = cmd.Field("VouIsHold");
    TkvcField* const vouDoc = cmd.Field("VouDoc");
    while (more) {
        if (FVouCount >= FVouchers.size()) {
            FVouchers.resize(FVouchers.size() + sLedgerRowsGrowth);
            FVouIDs.resize(FVouchers.size());
        }
        TLedgerVoucher& voucher = FVouchers[FVouCount];
        voucher.JurID = kvFields::ReadAsInt64(jurID);
        voucher.JurMuniment = kvFields::ReadAsInteger(jurMuniment);
        voucher.JurRefID = kvFields::ReadAsInt64(jurRefID);
        voucher.JurDate = kvFields::ReadAsDateTime(jurDate);
        voucher.VouMunNumber = kvFields::ReadAsString(jurMunNumber);
        voucher.VouAccount = kvFields::ReadAsInteger(vouAccount);
        voucher.VouBranch = kvFields::ReadAsInteger(vouBranch);
        voucher.VouDate = kvFields::ReadAsDateTime(vouDate);
        voucher.VouNote = kvFields::ReadAsString(vouNote);
        voucher.VouRefID = kvFields::ReadAsInt64(vouRefID);
        voucher.VouCreateDate = kvFields::ReadAsDateTime(vouCreateDate);
        voucher.VouIsHold = kvFields::ReadAsBoolean(vouIsHold);
        voucher.VouDoc = kvFields::ReadAsString(vouDoc);
        FVouIDs[FVouCount++] = kvFields::ReadAsInt64(vouID);
        more = cmd.Next() && !cmd.Done();
    }
    cmd.Close();
    IndexVouchers();
}

// A table of at least twice as many slots as vouchers, each voucher in the
// first free slot from its id's hash on: a look-up reads a slot or two
// where a node map took a node of its own for every voucher.
void TAccLedgerManager::IndexVouchers() {
    unsigned bits = 4;
    while ((size_t(1) << bits) < 2 * FVouCount) ++bits;
    FVouShift = 64 - bits;
    const size_t mask = (size_t(1) << bits) - 1;
    FVouSlots.assign(size_t(1) << bits, 0);
    for (size_t i = 0; i < FVouCount; ++i) {
        size_t slot = static_cast<size_t>((static_cast<uint64_t>(FVouIDs[i]) * 0x9E3779B97F4A7C15ULL) >> FVouShift);
        while (FVouSlots[slot] != 0)
            slot = (slot + 1) & mask;
        FVouSlots[slot] = static_cast<uint32_t>(i + 1);
    }
}

const TLedgerVoucher& TAccLedgerManager::FindVoucher(Int64 vID) const {
    if (FVouSlots.empty()) return TLedgerVoucher::None();
    const size_t mask = FVouSlots.size() - 1;
    size_t slot = static_cast<size_t>((static_cast<uint64_t>(vID) * 0x9E3779B97F4A7C15ULL) >> FVouShift);
    for (uint32_t position; (position = FVouSlots[slot]) != 0; slot = (slot + 1) & mask)
        if (FVouIDs[position - 1] == vID) return FVouchers[position - 1];
    return TLedgerVoucher::None();
}

void TAccLedgerManager::OpenSnapshot() {
    try {
        FSnapshot.Open(*FLineCMD->Transaction());
    } catch (const std::exception& vError) {
        // Without a snapshot to share every statement runs on the session's connection.
        FSnapshot.Close();
        CloseSideLink(vError);
        return;
    }
    try {
        FSnapshot.Join(*FSideTransaction);
    } catch (const std::exception& vError) {
        CloseSideLink(vError);
    }
}

void TAccLedgerManager::CloseSnapshot() noexcept {
    // The parts' commands end before their transactions.
    FPartCMDs.clear();
    FLineSources.clear();
    if (FSideVouCMD) FSideVouCMD->Close();
    FSnapshot.Close();
}

bool TAccLedgerManager::ProcessAccLedger(Integer vAccount) {
    FCount = 0;
    // Beside the session's connection, every statement of the account
    // reads one snapshot, from the prior balance on.
    if (FSideVouCMD) OpenSnapshot();
    const rtl::TScopeExit closeSnapshot([this]() noexcept { CloseSnapshot(); });
    AddPriorBalance(vAccount);
    FVouCMD->Close();
    FVouGather.Bind(*FVouCMD);
    kvFields::WriteAsInteger(FVouCMD->Param("ItmAccount"), vAccount);
    FLineCMD->Close();
    FLineGather.Bind(*FLineCMD);
    kvFields::WriteAsInteger(FLineCMD->Param("ItmAccount"), vAccount);
    // A statement in parts only beside the vouchers' (which tells that
    // further connections can be had and see what the session sees).
    std::vector<TDateTime> bounds;
    if (FSideVouCMD && !FPartGathers.empty() && !FPartFailed && !(FPartTried && FPartTransactions.empty()))
        bounds = vqaClasses::AccLinesPartBounds(*FLineCMD->Transaction(), vAccount, PartedLines, sLedgerPartEnds);
    if (!bounds.empty() && !OpenPartLinks()) bounds.clear();
    if (bounds.size() > FPartTransactions.size()) bounds.resize(FPartTransactions.size());
    FLineSources.assign(1, FLineCMD.get());
    // The rows of the lines from here on point at their vouchers once these
    // are read; the vouchers' thread is waited for also when a statement or
    // making the rows raises.
    const Integer firstLineRow = FCount;
    const size_t vouchersBefore = FVouCount;
    const rtl::TScopeExit waitVouchers([this]() noexcept {
        if (FVouRun.valid()) FVouRun.wait();
    });
    bool more = bounds.empty() ? ExecuteBeside(*FLineCMD, vAccount) : ExecuteParts(vAccount, bounds);
    // Mostly one row for each voucher of the account's lines: room for as
    // many as the account before had (its vouchers may still be read here),
    // so that the rows are not moved again and again as they grow.
    if (const size_t rows = static_cast<size_t>(FCount) + vouchersBefore + sLedgerRowsGrowth; FAccArr.capacity() < rows)
        FAccArr.reserve(rows);
    if (!more) {
        TakeVouchers();
        return false;
    }
    // The columns, found once: a field lives as long as the execution.
    struct TLedgerLineFields {
        TkvcField* Number;
        TkvcField* ItmMaster;
        TkvcField* ItmFace;
        TkvcField* ItmDate;
        TkvcField* ItmNumber;
        TkvcField* ItmMuniment;
        TkvcField* ItmAccount;
        TkvcField* ItmCurDebit;
        TkvcField* ItmCurCredit;
        TkvcField* ItmCur;
        TkvcField* ItmEqu;
        TkvcField* ItmDebit;
        TkvcField* ItmCredit;
        TkvcField* ItmBranch;
        TkvcField* ItmSubAccount;
        TkvcField* ItmAccDealer;
        TkvcField* ItmKind;
        TkvcField* ItmNote;
        TkvcField* ItmDoc;
        TkvcField* DscdText;
    };
    const auto fieldsOf = [](TkvcSQLCommand& cmd) {
        return TLedgerLineFields{
        cmd.Field("Number"),
        cmd.Field("ItmMaster"),
        cmd.Field("ItmFace"),
        cmd.Field("ItmDate"),
        cmd.Field("ItmNumber"),
        cmd.Field("ItmMuniment"),
        cmd.Field("ItmAccount"),
        cmd.Field("ItmCurDebit"),
        cmd.Field("ItmCurCredit"),
        cmd.Field("ItmCur"),
        cmd.Field("ItmEqu"),
        cmd.Field("ItmDebit"),
        cmd.Field("ItmCredit"),
        cmd.Field("ItmBranch"),
        cmd.Field("ItmSubAccount"),
        cmd.Field("ItmAccDealer"),
        cmd.Field("ItmKind"),
        cmd.Field("ItmNote"),
        cmd.Field("ItmDoc"),
        cmd.Field("DscdText"),
        };
    };
    // The lines come from each source in turn (the parts in date order).
    size_t source = 0;
    TkvcSQLCommand* cmd = FLineSources[0];
    TLedgerLineFields field = fieldsOf(*cmd);
    const auto nextSource = [&]() {
        while (source + 1 < FLineSources.size()) {
            cmd = FLineSources[++source];
            if (cmd->Executed() && !cmd->Done()) {
                field = fieldsOf(*cmd);
                return true;
            }
        }
        return false;
    };
    if (!cmd->Executed() || cmd->Done()) (void)nextSource();
    // Reads the current row into vItem (its voucher is set once the
    // vouchers are read, below); gives the row's lead line number.
    const auto read = [&](TLedgerCacheItem& item) {
        item.ItmMaster = kvFields::ReadAsInt64(field.ItmMaster);
        item.Voucher = &TLedgerVoucher::None();
        item.ItmNumber = kvFields::ReadAsInteger(field.ItmNumber);
        item.ItmMuniment = kvFields::ReadAsInteger(field.ItmMuniment);
        item.ItmAccount = kvFields::ReadAsInteger(field.ItmAccount);
        item.ItmDate = kvFields::ReadAsDateTime(field.ItmDate);
        item.ItmCurDebit = kvFields::ReadAsCurrency(field.ItmCurDebit);
        item.ItmCurCredit = kvFields::ReadAsCurrency(field.ItmCurCredit);
        item.ItmCur = kvFields::ReadAsInteger(field.ItmCur);
        item.ItmEqu = kvFields::ReadAsDouble(field.ItmEqu);
        item.ItmDebit = kvFields::ReadAsCurrency(field.ItmDebit);
        item.ItmCredit = kvFields::ReadAsCurrency(field.ItmCredit);
        item.ItmBranch = kvFields::ReadAsInteger(field.ItmBranch);
        item.ItmSubAccount = kvFields::ReadAsInteger(field.ItmSubAccount);
        item.ItmAccDealer = kvFields::ReadAsInteger(field.ItmAccDealer);
        item.ItmFace = kvFields::ReadAsInteger(field.ItmFace);
        item.ItmKind = kvFields::ReadAsInteger(field.ItmKind);
        item.ItmNote = kvFields::ReadAsString(field.ItmNote);
        item.ItmDoc = kvFields::ReadAsString(field.ItmDoc);
        item.ItmDescriptors = kvFields::ReadAsString(field.DscdText);
        const Integer number = kvFields::ReadAsInteger(field.Number);
        more = (cmd->Next() && !cmd->Done()) || nextSource();
        return number;
    };
    // An entry is the rows of one lead line: its number, voucher, face and
    // date. Each row is read once; the first row of the next entry, read
    // while looking for the end of this one, moves to the entry's start.
    if (FEntry.empty()) FEntry.resize(sLedgerEntryGrowth);
    Integer number = read(FEntry[0]);
    for (bool pending = true; pending;) {
        pending = false;
        Integer lines = 0;
        Integer lead = -1;
        Integer debits = 0;
        Integer credits = 0;
        bool used = FCrossAccount == 0;
        const auto add = [&](const TLedgerCacheItem& vItem) {
            if (ldgHasDebit(vItem)) ++debits;
            if (ldgHasCredit(vItem)) ++credits;
            if (vItem.ItmNumber == number) lead = lines;
            if (!used && CrossMarked(vItem.ItmAccount)) used = true;
            ++lines;
        };
        add(FEntry[0]);
        Integer next = 0;
        while (more) {
            if (static_cast<size_t>(lines) >= FEntry.size()) FEntry.resize(FEntry.size() + sLedgerEntryGrowth);
            TLedgerCacheItem& item = FEntry[static_cast<size_t>(lines)];
            next = read(item);
            const TLedgerCacheItem& first = FEntry[0];
            if (next != number || item.ItmMaster != first.ItmMaster || item.ItmFace != first.ItmFace ||
                item.ItmDate.Value != first.ItmDate.Value) {
                pending = true;
                break;
            }
            add(item);
        }
        if (used && lead >= 0) ProcessEntry(lines, lead, debits, credits);
        if (pending) {
            std::swap(FEntry[0], FEntry[static_cast<size_t>(lines)]);
            number = next;
        }
    }
    FLineCMD->Close();
    FPartCMDs.clear();
    FLineSources.clear();
    // Every row made of the lines points at the voucher of its line's
    // voucher id (a line whose voucher is gone shows none, as the left join
    // of the vouchers did).
    TakeVouchers();
    const TLedgerVoucher* voucher = nullptr;
    Int64 voucherID = 0;
    for (size_t i = static_cast<size_t>(firstLineRow); i < static_cast<size_t>(FCount); ++i) {
        TLedgerCacheItem& row = FAccArr[i];
        if (voucher == nullptr || row.ItmMaster != voucherID) {
            voucher = &FindVoucher(row.ItmMaster);
            voucherID = row.ItmMaster;
        }
        row.Voucher = voucher;
    }
    return FCount > 0;
}

bool TAccLedgerManager::OpenPartLinks() {
    if (FPartTried) return !FPartTransactions.empty();
    FPartTried = true;
    try {
        FPartConnections = vqaClasses::CurrentAccAgent().CreateConnections(sLedgerPartEnds.size());
        for (const std::unique_ptr<TkvcSQLConnection>& connection : FPartConnections)
            FPartTransactions.push_back(connection->CreateTransaction());
    } catch (const std::exception& vError) {
        (void)prmClasses::LogError(true, std::string("The ledger reads each account's lines by one statement: ") +
                                             vError.what());
        FPartTransactions.clear();
        FPartConnections.clear();
    }
    return !FPartTransactions.empty();
}

bool TAccLedgerManager::ExecuteParts(Integer vAccount, const std::vector<TDateTime>& vBounds) {
    ++FPartedAccounts;
    const size_t count = vBounds.size() + 1;
    TkvcSQLTransaction& session = *FLineCMD->Transaction();
    FPartCMDs.clear();
    FLineSources.clear();
    const auto bind = [&](size_t vIndex, TkvcSQLTransaction& vTransaction) {
        const TAccLinesSpan span = vqaClasses::AccLinesPartSpan(vIndex, count);
        const size_t kind = span == TAccLinesSpan::Before ? 0 : span == TAccLinesSpan::Between ? 1 : 2;
        const TvqaGather& gather = FPartGathers[kind];
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(vTransaction);
        kvFields::WriteAsInteger(command->Param("ItmAccount"), vAccount);
        vqaClasses::BindAccLinesSpan(*command, span, vIndex > 0 ? vBounds[vIndex - 1] : TDateTime(),
                                     vIndex < vBounds.size() ? vBounds[vIndex] : TDateTime());
        return command;
    };
    // A part whose connection cannot join the snapshot runs on the
    // session's after the others.
    std::vector<bool> joined(count, true);
    for (size_t i = 1; i < count; ++i)
        if (!FSnapshot.TryJoin(*FPartTransactions[i - 1], "The ledger reads a part of its lines on the session's "
                                                          "connection: ")) {
            joined[i] = false;
            FPartFailed = true;
        }
    for (size_t i = 0; i < count; ++i)
        FPartCMDs.push_back(bind(i, i == 0 || !joined[i] ? session : *FPartTransactions[i - 1]));
    std::vector<std::future<void>> runs(count);
    {
        // The threads are waited for also when a statement here raises.
        const rtl::TScopeExit wait([&runs]() noexcept {
            for (std::future<void>& run : runs)
                if (run.valid()) run.wait();
        });
        for (size_t i = 1; i < count; ++i)
            if (joined[i])
                runs[i] =
                    std::async(std::launch::async, [command = FPartCMDs[i].get()] { (void)command->Execute(true); });
        (void)ExecuteBeside(*FPartCMDs[0], vAccount);
    }
    for (size_t i = 1; i < count; ++i) {
        if (!joined[i]) {
            (void)FPartCMDs[i]->Execute(true);
            continue;
        }
        try {
            runs[i].get();
        } catch (const std::exception& vError) {
            // A further connection the server has dropped: the part reads
            // nothing it changes, so it runs again on the session's, and the
            // accounts after this one are read by one statement.
            (void)prmClasses::LogError(true, std::string("The ledger reads a part of its lines again on the "
                                                         "session's connection: ") +
                                                 vError.what());
            FPartCMDs[i] = bind(i, session);
            (void)FPartCMDs[i]->Execute(true);
            FPartFailed = true;
        }
    }
    bool rows = false;
    for (const std::unique_ptr<TkvcSQLCommand>& command : FPartCMDs) {
        FLineSources.push_back(command.get());
        rows = rows || (command->Executed() && !command->Done());
    }
    return rows;
}

void TAccLedgerManager::ProcessEntry(Integer vLines, Integer vLead, Integer vDebits, Integer vCredits) {
    const TLedgerCacheItem& lead = FEntry[static_cast<size_t>(vLead)];
    const auto leadAlone = [&]() {
        TLedgerCacheItem& row = NewRow();
        row = lead;
        row.ItmAccount = 0;
    };
    const auto mirror = [&](const TLedgerCacheItem& vLine) {
        TLedgerCacheItem& row = NewRow();
        row = vLine;
        ldgSwap(row);
    };
    switch (Classify(vLines, vDebits, vCredits, ldgHasDebit(lead))) {
    case lrOneToOne:
        mirror(FEntry[static_cast<size_t>(vLead == 0 ? 1 : 0)]);
        break;
    case lrOneToMany:
        if (!FShowItemsDetail) {
            leadAlone();
            break;
        }
        for (Integer i = 0; i < vLines; ++i) {
            if (i == vLead) continue;
            const TLedgerCacheItem& line = FEntry[static_cast<size_t>(i)];
            if (FShrinkLeadAccounts && FCount > 0) {
                TLedgerCacheItem& last = FAccArr[static_cast<size_t>(FCount - 1)];
                if (last.ItmAccount == line.ItmAccount) {
                    last.ItmDebit += line.ItmCredit;
                    last.ItmCredit += line.ItmDebit;
                    last.ItmNote.clear();
                    last.ItmDoc.clear();
                    continue;
                }
            }
            mirror(line);
        }
        break;
    case lrManyToOne: {
        // The first line of the entry on the other side of the lead line; an
        // entry with none (one line, or all on one side) shows the lead line.
        const bool leadDebit = ldgHasDebit(lead);
        const bool leadCredit = ldgHasCredit(lead);
        Integer opposite = -1;
        for (Integer i = 0; i < vLines && opposite < 0; ++i) {
            const TLedgerCacheItem& line = FEntry[static_cast<size_t>(i)];
            if (i == vLead) continue;
            const bool sameSide = (leadDebit && ldgHasDebit(line)) || (leadCredit && ldgHasCredit(line));
            if (!sameSide) opposite = i;
        }
        if (opposite < 0) {
            leadAlone();
            break;
        }
        TLedgerCacheItem& row = NewRow();
        row = FEntry[static_cast<size_t>(opposite)];
        row.ItmCurDebit = lead.ItmCurDebit;
        row.ItmCurCredit = lead.ItmCurCredit;
        row.ItmDebit = lead.ItmDebit;
        row.ItmCredit = lead.ItmCredit;
        if (!FShowDescLeadAccount) {
            row.Voucher = lead.Voucher;
            row.ItmMaster = lead.ItmMaster;
            row.ItmMuniment = lead.ItmMuniment;
            row.ItmDate = lead.ItmDate;
            row.ItmCur = lead.ItmCur;
            row.ItmEqu = lead.ItmEqu;
            row.ItmBranch = lead.ItmBranch;
            row.ItmSubAccount = lead.ItmSubAccount;
            row.ItmAccDealer = lead.ItmAccDealer;
            row.ItmFace = lead.ItmFace;
            row.ItmKind = lead.ItmKind;
            row.ItmNote = lead.ItmNote;
            row.ItmDoc = lead.ItmDoc;
            row.ItmDescriptors = lead.ItmDescriptors;
        }
        break;
    }
    case lrManyToMany:
        leadAlone();
        break;
    }
}
