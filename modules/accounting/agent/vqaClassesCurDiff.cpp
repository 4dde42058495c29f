// Exchange differences, the reconcilement line lists and the balances per
// currency; part of the unit vqaClasses.

#include "modules/accounting/agent/vqaClassesCurDiff.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Turns voucher lines into three in-memory results: exchange differences, lists of lines open for
// reconcilement, and a balance table indexed by account and currency. The loaders share one path:
// a TvqaGather collects fields, joins, filters and bound values, a command is made from it on the
// agent's transaction, and a loop turns rows into items. TCustomVouItemList::Load fixes the order
// of that path, and its descendants add to the statement and to the new item through hooks. The
// balance table must be sized by Load before Put can store a row.
TkvcSQLTransaction& cdfTransaction(TAccAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) throw EprmException("The accounting agent's session has no transaction");
    return *transaction;
}

// Null params give 0, which the reconcilement conditions take as no restriction on the account's
// currency or branch.
Integer cdfInt(const vqaClasses::TParamsPtr& vParams, const char* vName) {
    return vParams ? vParams->GetParam(vName)->GetAsInteger() : 0;
}

// The kept rows of "ItmAccount" among the accounts the selection keys give;
// nothing when they restrict nothing.
void cdfSelectAccounts(const vqaClasses::TParamsPtr& vParams, TvqaGather& vGather) {
    const std::string accounts = vqaClasses::AccArrayAgg(vParams ? vParams : prmClasses::MakeParams());
    // An empty text has to end here: comparing with any() of an empty array matches no row, so "no
    // restriction" would turn into "no lines".
    if (accounts.empty()) return;
    // The ids are bound in the same gather that takes the condition, since the text holds only
    // their placeholder.
    vGather.FilterCustom(TSQLText("\"ItmAccount\" = any(") +
                         vGather.BindIntArray(vqaClasses::ReadIntArray(accounts, "accounts")) + ")");
}

// The ids of the session's document kinds of those classes.
std::vector<Int64> cdfKindsOf(const std::vector<std::string>& vGuids) {
    std::vector<Int64> ids;
    TvqeSession* session = vqaClasses::CurrentAccAgent().Session();
    // Without a session the list is empty, which callers read as no such document kinds.
    if (session == nullptr) return ids;
    const TArrList<Integer> kinds = session->Muniments().EnumGuids(vGuids);
    for (Int64 i = 0; i < kinds.FCount; ++i)
        ids.push_back(kinds.FList[static_cast<size_t>(i)]);
    return ids;
}

// The lines already taken into a reconcilement of vGuid's kinds, and the
// conditions every reconcilement list shares: vField (the account's own
// currency or branch) equal to vValue (none for 0) and other than the
// line's vLineField, a currency amount, not reconciled, and no line of a
// reconcilement itself. An empty kind list is the empty array: nothing is
// reconciled yet, nothing excluded.
void cdfReconcilementSQL(TvqaGather& vGather, const char* vGuid, const TSQLText& vField, const TSQLText& vLineField,
                         Integer vValue) {
    // The kinds are bound even when there are none: the CTE then has no rows, the left join below
    // finds no partner, and all lines count as open.
    const std::vector<Int64> kinds = cdfKindsOf({vGuid});
    vGather.RegisterWithStatement(
        TSQLText("\"AccrCTE\" as (select \"AcrtmMaster\", \"AcrtmRefMaster\", \"AcrtmRefNumber\" from \"AcrcItems\" "
                 "inner join \"AccReconcilement\" on \"AccrID\" = \"AcrtmMaster\" and \"AccrMuniment\" = any(") +
        vGather.BindIntArray(kinds) + "))");
    // Together with the "AcrtmMaster" is null condition this is an anti-join: a line already taken
    // up finds its partner here and is then dropped, while an open line keeps nulls and stays.
    // Voucher and line number must both match, as a voucher can have some lines taken and others
    // open.
    vGather.RegisterJoin("left join \"AccrCTE\" on \"AcrtmRefMaster\" = \"ItmMaster\" and \"AcrtmRefNumber\" = "
                         "\"ItmNumber\"");
    if (vValue != 0) vGather.FilterCustom(vField + " = " + prmSQL::SQLNumber(Int64{vValue}));
    // A null on either side makes the comparison null, so a line whose account has no own currency
    // or branch is left out. For an account of currency 2, a line in currency 1 stays and one in
    // currency 2 goes.
    vGather.FilterCustom(vField + "<>" + vLineField);
    vGather.FilterCustom("(\"ItmCurDebit\"-\"ItmCurCredit\")<>0");
    vGather.FilterCustom("\"AcrtmMaster\" is null");
    // Both kinds are excluded from either list. The coalesce keeps lines without a document kind:
    // for them any() gives null, and "not null" would drop the line.
    const std::vector<Int64> excluded = cdfKindsOf({"AccCurReconcilements", "AccBrnReconcilements"});
    if (!excluded.empty())
        vGather.FilterCustom(TSQLText("not coalesce(\"ItmMuniment\" = any(") + vGather.BindIntArray(excluded) +
                             "), false)");
    vGather.RegisterOrder(std::vector<TSQLName>{"ItmAccount", "ItmDate", "ItmMaster", "ItmNumber"}, false);
}

std::string cdfText(TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsString(vCommand.Fields()->FieldByName(vName));
}

} // namespace

// ============================================================================
// TCurDiffItem, TCurDiffList
// ============================================================================

std::string TCurDiffItem::AccCodeName() const {
    return prmStrings::MergeCode(FAccCode, FAccName);
}

// Works in two levels: the inner statement sums the lines by account, branch and currency, and the
// outer one joins names to the few summed rows. The client loop then drops groups that have no
// rate, no notable difference or, on request, an open currency balance.
void TCurDiffList::Load(const vqaClasses::TParamsPtr& vParams) {
    Clear();
    FMissingRates.clear();
    TAccAgent& agent = vqaClasses::CurrentAccAgent();

    TvqaGather inner("VouItems");
    inner.RegisterFieldGroupBy(std::vector<TSQLName>{"ItmAccount", "ItmBranch", "ItmCur"}, true);
    for (const char* field : {"ItmCurDebit", "ItmCurCredit", "ItmDebit", "ItmCredit"})
        inner.RegisterAggregate("sum", TSQLName(std::string(field)), TSQLName(std::string(field)));
    inner.RegisterField("sum(\"ItmCurDebit\" / \"CurEqu\") \"ExnDebit\"");
    inner.RegisterField("sum(\"ItmCurCredit\" / \"CurEqu\") \"ExnCredit\"");
    // Base balance less the currency balance revalued at the present rate. With a base debit of
    // 1000, a currency debit of 100, "CurToEqu" 12 and "CurEqu" 1, the revalued balance is 1200
    // and the difference -200, which the item shows as a DebitDiff of 200.
    inner.RegisterField("sum((\"ItmDebit\"-\"ItmCredit\")-((\"ItmCurDebit\"-\"ItmCurCredit\") * \"CurToEqu\" / "
                        "\"CurEqu\")) \"LocalDiff\"");
    // A currency without a usable rate has no CurEqu (the view divides
    // through nullif): its lines cannot be valued, and are reported.
    inner.RegisterField("bool_or(\"CurEqu\" is null) \"NoRate\"");
    inner.RegisterJoin("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"");
    // The left join keeps lines whose currency has no rate row, so that "NoRate" can report them.
    // The sums rely on at most one row per pair of currencies; a second would count the lines
    // twice.
    inner.RegisterJoin("left join \"viewCurRates\" on \"CurFromID\" = \"ItmCur\" and \"CurToID\" = %d",
                       {agent.BaseCur().ID});
    cdfSelectAccounts(vParams, inner);
    const TDateTime toDate = vParams ? vParams->GetParam("ToDate")->GetAsDateTime() : TDateTime();
    if (toDate.Value != 0) inner.FilterCustom(TSQLText("\"ItmDate\" <= ") + prmSQL::DateToSqlDate(toDate));

    TvqaGather outer("ItmCTE");
    outer.RegisterWithStatement("\"ItmCTE\" as (%s)", {inner.MakeSelectSQL()}, false);
    // The inner text is pasted in with its placeholders, so its bound values must move along with
    // it.
    outer.AddBinds(inner);
    outer.RegisterField(std::vector<TSQLName>{"ItmAccount", "ItmBranch", "ItmCur", "ItmCurDebit", "ItmCurCredit",
                                              "ItmDebit", "ItmCredit", "ExnDebit", "ExnCredit", "LocalDiff", "NoRate"});
    outer.RegisterField("aa.\"ElmCode\" \"AccCode\"");
    outer.RegisterField("aa.\"ElmName\" \"AccName\"");
    outer.RegisterField("bb.\"ElmName\" \"BrnName\"");
    outer.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"ItmAccount\"");
    outer.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"ItmBranch\"");

    const bool onlyZero = vParams && vParams->GetParam("OnlyZeroBalance")->GetAsBoolean();
    const TCurInfArray currencies = agent.GetCurrencies();
    // A currency can lack a rate in many account and branch groups; the set names it once and
    // gives the ascending order MissingRates promises.
    std::set<Integer> missing;
    std::unique_ptr<TkvcSQLCommand> command = outer.CreateCommand(cdfTransaction(agent));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto* fields = command->Fields();
        const Integer cur = kvFields::ReadAsInteger(fields->FieldByName("ItmCur"));
        // The rate depends on the currency alone, so a group is either wholly valued or not at
        // all. This test comes before "LocalDiff" is read, because that sum is null for a group
        // without a rate.
        if (kvFields::ReadAsBoolean(fields->FieldByName("NoRate"))) {
            missing.insert(cur);
            continue;
        }
        const double diff = kvFields::ReadAsDouble(fields->FieldByName("LocalDiff"));
        // The revaluation divides, so a settled group can keep a tiny remainder; this keeps such
        // remainders from becoming rows.
        if (std::fabs(diff) < 0.0001) continue;
        const Currency curDebit = kvFields::ReadAsCurrency(fields->FieldByName("ItmCurDebit"));
        const Currency curCredit = kvFields::ReadAsCurrency(fields->FieldByName("ItmCurCredit"));
        // Compares the currency sums exactly. Debit and credit of 100 each, with base sums of 1000
        // and 980, pass and leave a difference of 20 to clear.
        if (onlyZero && curDebit != curCredit) continue;
        auto item = rtl::New<TCurDiffItem>();
        item->FAccount = kvFields::ReadAsInteger(fields->FieldByName("ItmAccount"));
        item->FBranch = kvFields::ReadAsInteger(fields->FieldByName("ItmBranch"));
        item->FCur = cur;
        // Currencies are looked up by id as index. A row whose id is outside the array is still
        // listed, with an empty name and a rate of 0.
        if (cur > 0 && static_cast<size_t>(cur) < currencies.size()) {
            item->FCurName = currencies[static_cast<size_t>(cur)].Name;
            item->FEqu = currencies[static_cast<size_t>(cur)].Equ;
        }
        item->FCurDebit = curDebit;
        item->FCurCredit = curCredit;
        item->FDebit = kvFields::ReadAsDouble(fields->FieldByName("ItmDebit"));
        item->FCredit = kvFields::ReadAsDouble(fields->FieldByName("ItmCredit"));
        item->FAccCode = cdfText(*command, "AccCode");
        item->FAccName = cdfText(*command, "AccName");
        item->FBrnName = cdfText(*command, "BrnName");
        item->FDiff = diff;
        // All rows carry the limit date of the load, which is 0 when no limit was given.
        item->FDateTime = toDate;
        Add(std::move(item));
    }
    FMissingRates.assign(missing.begin(), missing.end());
    if (!FMissingRates.empty())
        prmClasses::LogWriteln("Exchange differences: %d currencies without a rate",
                               {static_cast<Integer>(FMissingRates.size())});
}

// ============================================================================
// TVouItemData, TCustomVouItemList and its kinds
// ============================================================================

std::string TVouItemData::AccCodeName() const {
    return prmStrings::MergeCode(FAccCode, FAccName);
}

void TCustomVouItemList::Load(const vqaClasses::TParamsPtr& vParams) {
    Clear();
    const vqaClasses::TParamsPtr params = prmClasses::MakeParams(vParams, "");
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    // Stands outside the try: when this hook itself raises, DoAfterLoad does not run, so an
    // override must undo its own partial work.
    DoBeforeLoad();
    try {
        TvqaGather gather("VouItems");
        gather.RegisterField(std::vector<TSQLName>{
            "ItmMaster",     "ItmNumber",    "ItmMuniment", "ItmJournal", "ItmDate",     "ItmAccount",   "ItmBranch",
            "ItmSubAccount", "ItmAccDealer", "ItmCur",      "ItmEqu",     "ItmCurDebit", "ItmCurCredit", "ItmDebit",
            "ItmCredit",     "ItmNote",      "ItmDoc",      "ItmFace",    "ItmKind",     "ItmIsAuto"});
        gather.RegisterField("aa.\"ElmCode\" \"AccCode\"");
        gather.RegisterField("aa.\"ElmName\" \"AccName\"");
        gather.RegisterField("bb.\"ElmName\" \"BrnName\"");
        gather.RegisterField("ss.\"ElmName\" \"SbaName\"");
        gather.RegisterField("dd.\"ElmName\" \"DlrName\"");
        // The descendants' hooks name the alias aa to reach the account's own currency and branch;
        // renaming it breaks their SQL.
        gather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"ItmAccount\"");
        gather.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"ItmBranch\"");
        gather.RegisterJoin("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"ItmSubAccount\"");
        gather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"ItmAccDealer\"");
        cdfSelectAccounts(params, gather);
        gather.RegisterOrder(std::vector<TSQLName>{"ItmMaster", "ItmNumber"}, false);
        // The hook runs after the common parts are registered and before the command is made, the
        // last point where it can still change the statement.
        DoGatherSQL(params, gather);

        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(cdfTransaction(agent));
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            auto item = rtl::New<TVouItemData>();
            item->FRec = TVouItemsRec::Create(*command);
            item->FAccCode = cdfText(*command, "AccCode");
            item->FAccName = cdfText(*command, "AccName");
            item->FBrnName = cdfText(*command, "BrnName");
            item->FSbaName = cdfText(*command, "SbaName");
            item->FDlrName = cdfText(*command, "DlrName");
            // The pointer is given up by the move into the list, so the hook gets the item through
            // this reference. It is called while the command still stands on the item's row, which
            // lets it read columns it added itself.
            TVouItemData& added = *item;
            Add(std::move(item));
            DoItemCreated(added, *command);
        }
    } catch (...) {
        // Rows added before the error stay in the list; only the closing hook runs before the
        // error goes on.
        DoAfterLoad();
        throw;
    }
    DoAfterLoad();
}

void TAccrItmList::DoGatherSQL(const vqaClasses::TParamsPtr& vParams, TvqaGather& vGather) {
    TCustomVouItemList::DoGatherSQL(vParams, vGather);
    vGather.RegisterWithStatement("\"CurCTE\" as (select * from fnCurHistory())");
    vGather.RegisterField("aa.\"AccCurID\" \"AccCurID\"");
    vGather.RegisterField("\"Equ\"");
    // Joined on currency and day, so the rate is that of the line's own date. The left join keeps
    // lines of days without a rate.
    vGather.RegisterJoin("left join \"CurCTE\" on \"Cur\" = aa.\"AccCurID\" and \"Date\" = \"ItmDate\"");
    // The "Cur" key restricts the account's currency, not the line's: with 2, lines in other
    // currencies on accounts kept in currency 2 are listed.
    cdfReconcilementSQL(vGather, "AccCurReconcilements", "aa.\"AccCurID\"", "\"ItmCur\"", cdfInt(vParams, "Cur"));
}

void TAccrItmList::DoItemCreated(TVouItemData& vItem, TkvcSQLCommand& vCommand) {
    TCustomVouItemList::DoItemCreated(vItem, vCommand);
    vItem.Rec()._Tag = kvFields::ReadAsInteger(vCommand.Fields()->FieldByName("AccCurID"));
    vItem.SetCurEqu(kvFields::ReadAsDouble(vCommand.Fields()->FieldByName("Equ")));
}

void TAcbnItmList::DoGatherSQL(const vqaClasses::TParamsPtr& vParams, TvqaGather& vGather) {
    TCustomVouItemList::DoGatherSQL(vParams, vGather);
    vGather.RegisterField("aa.\"AccBrnID\" \"AccBrnID\"");
    // Here the account's branch is compared with the line's. The shared conditions still apply, so
    // a line without a currency amount is left out of this list too.
    cdfReconcilementSQL(vGather, "AccBrnReconcilements", "aa.\"AccBrnID\"", "\"ItmBranch\"", cdfInt(vParams, "Branch"));
}

void TAcbnItmList::DoItemCreated(TVouItemData& vItem, TkvcSQLCommand& vCommand) {
    TCustomVouItemList::DoItemCreated(vItem, vCommand);
    vItem.Rec()._Tag = kvFields::ReadAsInteger(vCommand.Fields()->FieldByName("AccBrnID"));
}

// ============================================================================
// Balances per account and currency
// ============================================================================

void TAccCurBalancesInfo::Clear() {
    // Resetting the whole record would also zero the tag, which tells which currency the entry
    // belongs to.
    const Integer tag = Tag;
    *this = TAccCurBalancesInfo();
    Tag = tag;
}

bool TAccCurBalancesDataHelper::Put(Integer vAcc, Integer vCur, const TAccCurBalancesInfo& vRow) {
    if (vAcc < 0 || static_cast<size_t>(vAcc) >= Self.size()) return false;
    TAccCurBalancesArr& entries = Self[static_cast<size_t>(vAcc)];
    if (vCur < 0) return false;
    // The account's array is made at its first row, at the length Load has set; with Currencies
    // still 0 it stays empty and the row is refused below.
    if (entries.empty()) entries.resize(Currencies);
    if (static_cast<size_t>(vCur) >= entries.size()) return false;
    TAccCurBalancesInfo& entry = entries[static_cast<size_t>(vCur)];
    // Assignment replaces the entry while the totals below add up, so Put counts on getting an
    // account and currency pair once per load.
    entry = vRow;
    entry.Hit = 1;
    entry.Tag = vCur;
    // Debits of 100 in currency 1 and 50 in currency 2 make 150 in entry 0. These are base
    // amounts; the amounts in the currencies themselves have no common unit and are not summed,
    // nor are the prior and after amounts.
    entries[0].Debit += vRow.Debit;
    entries[0].Credit += vRow.Credit;
    return true;
}

void TAccCurBalancesDataHelper::Init(const vqaClasses::TParamsPtr& vParams) {
    prmClasses::LogTick("load AccCurBalancesData", [&] { Load(vParams); });
}

void TAccCurBalancesDataHelper::Load(const vqaClasses::TParamsPtr& vParams) {
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    TvqeSession* session = agent.Session();
    if (session == nullptr) throw EprmException("The accounting agent has no session");
    // Init() without arguments passes null here; from this line on there is an object to set the
    // key on.
    const vqaClasses::TParamsPtr params = prmClasses::MakeParams(vParams, "");
    params->GetParam("FilterCurrency")->SetAsBoolean(true);
    // Without the clear, resize would keep the arrays of an earlier load, with their old lengths
    // and totals.
    Self.clear();
    // Ids serve as indexes, hence the extra slot: a highest id of 7 gives slots 0 to 7, and no
    // accounts at all still give one slot.
    Self.resize(static_cast<size_t>(std::max<Int64>(session->MaxID("Accounts", "ElmID"), 0) + 1));
    Currencies = static_cast<size_t>(std::max<Int64>(session->MaxID("Currencies", "CurID"), 0) + 1);

    const TvqaGather gather = vqaClasses::GatherAccBalancesSQL(agent, params);
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(cdfTransaction(agent));
    Integer skipped = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto* fields = command->Fields();
        auto money = [&](const char* vName) { return kvFields::ReadAsCurrency(fields->FieldByName(vName)); };
        TAccCurBalancesInfo row;
        row.PriorCurDebit = money("PriorDebitCur");
        row.PriorCurCredit = money("PriorCreditCur");
        row.PriorDebit = money("PriorDebit");
        row.PriorCredit = money("PriorCredit");
        row.CurDebit = money("DebitCur");
        row.CurCredit = money("CreditCur");
        row.Debit = money("Debit");
        row.Credit = money("Credit");
        row.AfterCurDebit = money("AfterDebitCur");
        row.AfterCurCredit = money("AfterCreditCur");
        row.AfterDebit = money("AfterDebit");
        row.AfterCredit = money("AfterCredit");
        // Sizes and rows come from separate reads. If the highest account id was 7 and a row of
        // account 8 arrives, Put refuses it and the load goes on with the count logged.
        if (!Put(kvFields::ReadAsInteger(fields->FieldByName("ItmAccount")),
                 kvFields::ReadAsInteger(fields->FieldByName("ItmCur")), row))
            ++skipped;
    }
    if (skipped > 0) prmClasses::LogWriteln("load AccCurBalancesData: %d rows outside the table skipped", {skipped});
}

// Hit tells a stored row from a missing one, as both come back as a record. Currency 0 gives the
// account's totals entry.
TAccCurBalancesInfo TAccCurBalancesDataHelper::LookupInfo(Integer vAcc, Integer vCur) const {
    TAccCurBalancesInfo info;
    if (vAcc < 0 || static_cast<size_t>(vAcc) >= Self.size()) return info;
    const TAccCurBalancesArr& entries = Self[static_cast<size_t>(vAcc)];
    if (vCur < 0 || static_cast<size_t>(vCur) >= entries.size()) return info;
    return entries[static_cast<size_t>(vCur)];
}

TBalance TAccCurBalanceArrHelper::Balance() const {
    TBalance sum;
    for (const TAccCurBalanceRec& entry : Self)
        if (entry.Hit != 0) sum = sum + entry.Balance;
    return sum;
}

// Adds the entries' currency balances as they stand, without conversion, so the sum has a meaning
// only when the entries share a currency.
TBalance TAccCurBalanceArrHelper::CurBalance() const {
    TBalance sum;
    for (const TAccCurBalanceRec& entry : Self)
        if (entry.Hit != 0) sum = sum + entry.CurBalance;
    return sum;
}

// Held amounts are taken off entry by entry: balances of 100 with 30 held and 50 with none held
// give 120.
TBalance TAccCurBalanceArrHelper::AvailableBalance() const {
    TBalance sum;
    for (const TAccCurBalanceRec& entry : Self)
        if (entry.Hit != 0) sum = sum + entry.AvailableBalance();
    return sum;
}

// Divides net values, for example 500 base over 20 currency gives 25. The exact zero test guards
// the division, and balances of opposite sign give a negative rate.
double TCurBalanceItem::Equ() const {
    const Currency currency = FAvailableBalanceCur.GetValue();
    if (currency == Currency()) return 0;
    return FAvailableBalance.GetValue().ToDouble() / currency.ToDouble();
}
