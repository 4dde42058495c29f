// The account ledger: a header per account with ledger rows, the rows of the
// ledger builder with their running balance, and the summary per cross
// account.

#include "modules/accounting/reports/vqaReportsLedger.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "core/model/vqeBuffers.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// The report's own settings (direction, language, paper) stored with its designs.
const TpmrReportTable vqarLedgerTable("TrepAccLedger", &TpmrCustomReport::Table);

// The three ids are handed to RegisterSection in DoInitSections: accounts as the outer section,
// rows and summary nested inside it.
constexpr Integer sLedgerAccountsID = 10000;
constexpr Integer sLedgerItemsID = 10003;
constexpr Integer sLedgerSummaryID = 10004;

} // namespace

// Defined here rather than in the header because the unique_ptr members need the complete types of
// what they delete, and the header of the account buffers is included in this unit.
TrepAccLedger::~TrepAccLedger() = default;

std::unique_ptr<TAccBuffers> TrepAccLedger::CreateAccBuffers() {
    // Every account is cached, also the cross accounts the filters leave out.
    FBufferParams = prmClasses::MakeParams();
    // The merge must come before the loop below: merged afterwards, the report's own account
    // filters would overwrite the zeroes. The zeroes go into this separate set, which only the
    // buffers are built from, while AccountsFetch still applies the report's selection through
    // FAcceptedAccounts and the index.
    FBufferParams->Merge(Params());
    for (const char* name : {"Account", "AccRegion", "AccGroup", "AccDealer"})
        FBufferParams->GetParam(name)->SetAsInteger(0);
    return rtl::New<TAccBuffers>(FBufferParams, Transaction());
}

void TrepAccLedger::DoGatherReportParams() {
    TrepAccBalances::DoGatherReportParams();
    // VouItemsFetch reads this flag for each row to choose the summary key.
    SetParam("UseSummaryAccParent", prmUseSummaryAccParent, false);
}

void TrepAccLedger::InitCache() {
    TrepAccBalances::InitCache();
    // The kind cells of DoInitLayouts look their names up in MunimentsArr(), and the branch and
    // dealer cells ask ElementsCacheItems(), so a cache left out here would leave those cells
    // without names.
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    // A line's dealer is an account: the names of all accounts serve the
    // dealers' cells (the schema has no view of dealers).
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts});
}

// Stops at the first balance layout that is shown; with none shown, or an empty list of balance
// layouts, the answer is false.
bool TrepAccLedger::DoNeedsAccBalances() {
    const TShownLayouts shown(*this);
    return std::ranges::any_of(AccBalanceLayouts(), [&](const std::string& vLayout) { return shown(vLayout); });
}

// Gives FRecord something to point at whenever no row is current, so the pointer is never null.
// The static is built on first use, which lets the member initialiser in the header call this for
// the first report created.
const TLedgerCacheItem& TrepAccLedger::NoRecord() {
    static const TLedgerCacheItem none;
    return none;
}

void TrepAccLedger::Start() {
    TrepAccBalances::Start();
    // The voucher and line columns no shown layout reads are left out of
    // the lines statement, whose rows the server sorts and sends.
    const TShownLayouts shown(*this);
    // The shared_ptr made from an empty one owns nothing: it only carries the pointer of Params(),
    // so the parameters must outlive the builder, which Finish releases. The predicate refers to
    // the local "shown" and is valid only until Start returns, so the builder may call it in its
    // constructor but must not keep it.
    FManager =
        std::make_unique<TAccLedgerManager>(std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), Params()),
                                            [&shown](std::string_view vLayout) { return shown(vLayout); });
    // The pseudo-account stands outside the cached buffers. VouItemsFetch uses it for rows whose
    // ItmAccount is 0, and AccSummaryFetch for summary key 0.
    FNoneAccBuf = rtl::New<TAccBuffer>();
    FNoneAccBuf->ID = 0;
    FNoneAccBuf->Name = prmLangs::_("المذكورين");
    // Indexed by account id. AccountsFetch takes an empty array as "no restriction", not as "no
    // account".
    FAcceptedAccounts = vqaClasses::AccountsKeyArr(prmAccountsArr);
}

// Releases what Start made, in an order that leaves no pointer behind. The buffers may still have
// the pseudo-account as their current one after the last summary row, so they let go of it before
// it is deleted.
void TrepAccLedger::Finish() {
    if (TAccBuffers* buffers = AccBuffers(); buffers != nullptr && buffers->Current() == FNoneAccBuf.get())
        buffers->SetCurrent(nullptr);
    FNoneAccBuf.reset();
    // FRecord points into the builder's FAccArr, so it goes back to the empty record before the
    // builder is destroyed.
    FRecord = &NoRecord();
    FManager.reset();
    TrepAccBalances::Finish();
}

// Rows and summary are children of the account section, so both run for the account AccountsFetch
// has just prepared. The summary shows the totals VouItemsFetch collects and therefore has to
// follow the rows.
void TrepAccLedger::DoInitSections(TkvrSections* ASections) {
    TrepAccBalances::DoInitSections(ASections);
    FAccSection = ASections->RegisterSection(
        "AccountsHeader", prmLangs::_("الحساب"), sciHeaderDetails, sLedgerAccountsID,
        [this](TkvrFetch& vFetch) { AccountsFetch(vFetch); }, slwAuto);
    FItmSection = FAccSection->Sections()->RegisterSection(
        "ItmDetails", prmLangs::_("السندات"), sciDetails, sLedgerItemsID,
        [this](TkvrFetch& vFetch) { VouItemsFetch(vFetch); }, slwAuto);
    FAccSummarySection = FAccSection->Sections()->RegisterSection(
        "AccSummary", prmLangs::_("خلاصة الحسابات"), sciDetails, sLedgerSummaryID,
        [this](TkvrFetch& vFetch) { AccSummaryFetch(vFetch); }, slwAuto);
}

// A position outside the array gives a zero balance, which also covers the time before the first
// account, when the array is empty. With 51 entries, positions 0 to 50 are read and 51 yields
// zero.
TBalance TrepAccLedger::SummaryAt(Integer vIndex) const {
    return vIndex >= 0 && static_cast<size_t>(vIndex) < FAccBalances.size() ? FAccBalances[static_cast<size_t>(vIndex)]
                                                                            : TBalance();
}

// Registers the cells of the rows and of the summary. Nothing is read here: each callback captures
// the report and looks at FRecord, FSumBalance or FSummaryPos when its cell is filled, so the
// fetch methods must have set these for the row first.
void TrepAccLedger::DoInitLayouts(TpmrGroups* AGroups) {
    TrepAccBalances::DoInitLayouts(AGroups);
    RegisterSbaLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // For texts made on the spot, such as an id turned into digits; "stored" below is for those
    // that already exist as strings.
    const auto text = [this](std::function<std::string(const TLedgerCacheItem&)> vValue) {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsString(vValue(*FRecord)); };
    };
    // A text the line or its voucher holds, set from where it lies (no copy a cell).
    const auto stored = [this](std::function<const std::string&(const TLedgerCacheItem&)> vValue) {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsString(vValue(*FRecord)); };
    };
    const auto money = [this](std::function<Currency(const TLedgerCacheItem&)> vValue) {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsCurrency(vValue(*FRecord)); };
    };
    const auto date = [this](std::function<TDateTime(const TLedgerCacheItem&)> vValue) {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsDateTime(vValue(*FRecord)); };
    };
    // Id 0 means there is none and shows as an empty cell rather than "0".
    const auto id64 = [](Int64 vID) { return vID != 0 ? std::to_string(vID) : std::string(); };
    // Uses find so that a lookup never adds an entry to the kinds; an unknown id gives an empty
    // name.
    const auto kind = [this](Int64 vID) {
        const auto found = MunimentsArr().find(vID);
        return found != MunimentsArr().end() ? found->second : std::string();
    };
    // Joins a way to get an id from the row with a way to name it. Id 0 is not looked up and shows
    // blank, and the cell's data id is set in either case, so a nonzero id without a name is still
    // carried by the cell.
    const auto named = [this](std::function<Int64(const TLedgerCacheItem&)> vID, std::function<std::string(Int64)> vName) {
        return [this, vID = std::move(vID), vName = std::move(vName)](TkvrCell* vCell) {
            const Int64 id = vID(*FRecord);
            vCell->SetAsString(id != 0 ? vName(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    const auto element = [this](Int64 vID) { return ElementsCacheItems(vID); };
    // The currency id is itself the index into CurrenciesArr; 0, negative ids and ids past the end
    // give an empty name instead of a read outside the array.
    const auto currency = [this](Int64 vID) {
        return vID > 0 && static_cast<size_t>(vID) < CurrenciesArr.size() ? CurrenciesArr[static_cast<size_t>(vID)].Name
                                                                          : std::string();
    };
    const TkvrLayoutClass textClass = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass moneyClass = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass dateClass = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass dataClass = LayoutClassOf<TpmrDataLayout>();
    // Voucher, journal and reference ids are 64-bit: they show as text.
    add("Vouchers", textClass, "VouID", text([id64](const TLedgerCacheItem& v) { return id64(v.ItmMaster); }));
    add("Vouchers", textClass, "VouRefID",
        text([id64](const TLedgerCacheItem& v) { return id64(v.Voucher->VouRefID); }));
    add("Vouchers", textClass, "JurRefID",
        text([id64](const TLedgerCacheItem& v) { return id64(v.Voucher->JurRefID); }));
    add("Vouchers", dataClass, "JurMuniment",
        named([](const TLedgerCacheItem& v) { return v.Voucher->JurMuniment; }, kind));
    add("Vouchers", dateClass, "VouDate", date([](const TLedgerCacheItem& v) { return v.Voucher->VouDate; }));
    add("Vouchers", textClass, "VouNote",
        stored([](const TLedgerCacheItem& v) -> const std::string& { return v.Voucher->VouNote; }));
    add("Vouchers", textClass, "VouDoc",
        stored([](const TLedgerCacheItem& v) -> const std::string& { return v.Voucher->VouDoc; }));
    add("Vouchers", LayoutClassOf<TpmrBooleanLayout>(), "VouIsHold",
        [this](TkvrCell* vCell) { vCell->SetAsBoolean(FRecord->Voucher->VouIsHold); });
    add("Vouchers", textClass, "JurMunNumber",
        stored([](const TLedgerCacheItem& v) -> const std::string& { return v.Voucher->VouMunNumber; }));
    add("Vouchers", dateClass, "JurDate", date([](const TLedgerCacheItem& v) { return v.Voucher->JurDate; }));
    add("Vouchers", dateClass, "VouCreateDate",
        date([](const TLedgerCacheItem& v) { return v.Voucher->VouCreateDate; }));
    add("Vouchers", moneyClass, "ItmCurDebit", money([](const TLedgerCacheItem& v) { return v.ItmCurDebit; }));
    add("Vouchers", moneyClass, "ItmCurCredit", money([](const TLedgerCacheItem& v) { return v.ItmCurCredit; }));
    add("Vouchers", dataClass, "ItmMuniment", named([](const TLedgerCacheItem& v) { return v.ItmMuniment; }, kind));
    add("Vouchers", dataClass, "ItmBranch", named([](const TLedgerCacheItem& v) { return v.ItmBranch; }, element));
    add("Vouchers", dataClass, "ItmAccDealer",
        named([](const TLedgerCacheItem& v) { return v.ItmAccDealer; }, element));
    add("Vouchers", dateClass, "ItmDate", date([](const TLedgerCacheItem& v) { return v.ItmDate; }));
    add("Vouchers", dataClass, "ItmCur", named([](const TLedgerCacheItem& v) { return v.ItmCur; }, currency));
    // The rate is a double but shows in a money cell, so it is scaled to the raw units of Currency
    // and rounded to the nearest: 0.26667 becomes 2666.7, then raw 2667, shown as 0.2667.
    add("Vouchers", moneyClass, "ItmEqu", money([](const TLedgerCacheItem& v) {
            return Currency::FromRaw(static_cast<Int64>(std::llround(v.ItmEqu * 10000.0)));
        }));
    add("Vouchers", moneyClass, "ItmDebit", money([](const TLedgerCacheItem& v) { return v.ItmDebit; }));
    add("Vouchers", moneyClass, "ItmCredit", money([](const TLedgerCacheItem& v) { return v.ItmCredit; }));
    add("Vouchers", textClass, "ItmNote",
        stored([](const TLedgerCacheItem& v) -> const std::string& { return v.ItmNote; }));
    add("Vouchers", textClass, "ItmDoc",
        stored([](const TLedgerCacheItem& v) -> const std::string& { return v.ItmDoc; }));
    add("Vouchers", textClass, "ItmDescriptors",
        stored([](const TLedgerCacheItem& v) -> const std::string& { return v.ItmDescriptors; }));
    // VouItemsFetch adds the row's amounts before its cells are filled, so the balance shown
    // already includes the row itself.
    add("Vouchers", moneyClass, "SumBalance",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(FSumBalance.GetValue()); });
    add("AccSummary", moneyClass, "SaccDebit",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(SummaryAt(FSummaryPos).Debit); });
    add("AccSummary", moneyClass, "SaccCredit",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(SummaryAt(FSummaryPos).Credit); });
    add("AccSummary", moneyClass, "SaccBalance",
        [this](TkvrCell* vCell) { vCell->SetAsCurrency(SummaryAt(FSummaryPos).GetValue()); });
}

// Finds the next account to show and prepares everything the two nested sections work on: the
// builder's rows, emptied summary entries and a running balance of zero.
void TrepAccLedger::AccountsFetch(TkvrFetch& vFetch) {
    TTreeIndexer* index = Index();
    if (index == nullptr || !FManager) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    if (vFetch.IsFirst())
        index->First();
    else
        index->Next();
    if (index->Eof()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    TElmBuffer* account = index->Current();
    // The id is checked against the array's bounds before it is used as an index. An id outside
    // the array counts as not selected, and the account is skipped while the section goes on.
    if (!FAcceptedAccounts.empty() &&
        (account->ID < 0 || static_cast<size_t>(account->ID) >= FAcceptedAccounts.size() ||
         !FAcceptedAccounts[static_cast<size_t>(account->ID)].HasHit())) {
        vFetch.AcceptMode = acmSkipAll;
        return;
    }
    // The builder's rows are made anew for this account.
    FRecord = &NoRecord();
    // When the builder returns false the account is passed over entirely, with no header, rows or
    // summary.
    if (!FManager->ProcessAccLedger(account->ID)) {
        vFetch.AcceptMode = acmSkipAll;
        return;
    }
    TAccBuffers* buffers = AccBuffers();
    // One entry per possible id, so a key is used as an index directly: a highest id of 50 gives
    // 51 entries, and without accounts there is still entry 0 for the pseudo-account. The assign
    // also wipes the totals and Hit marks of the account before.
    const size_t size = static_cast<size_t>(std::max<Integer>(buffers->MaxID(), 0)) + 1;
    FAccBalances.assign(size, TBalance());
    buffers->SetCurrent(account);
    pmrClasses::FillRowData(vFetch, 0, 0, account->ID, 0, clNone, clNone, false);
    FSumBalance = TBalance();
}

// Shows one row of the builder and books its amounts three times: in the running balance, in the
// summary entry of its cross account and in the currency totals. Each row must pass here just once
// per account, or these sums would count it again.
void TrepAccLedger::VouItemsFetch(TkvrFetch& vFetch) {
    if (!FManager || !vFetch.Step(FItemPos, FManager->Count())) return;
    BigPos = FItemPos;
    FRecord = &FManager->FAccArr[static_cast<size_t>(FItemPos)];
    TAccBuffers* buffers = AccBuffers();
    // A nonzero id the buffers do not know may give no account; such a row still shows and counts
    // in the running balance, but the check below keeps it out of the summary.
    TElmBuffer* cross = FRecord->ItmAccount != 0 ? buffers->Find(FRecord->ItmAccount) : FNoneAccBuf.get();
    buffers->SetCurrent(cross);
    SetSubAccount(FRecord->ItmSubAccount);
    vFetch.ID = FRecord->ItmMaster;
    pmrClasses::FillRowData(vFetch, FRecord->ItmMuniment, FRecord->Voucher->JurID, 0, FRecord->ItmNumber, clNone,
                            GetMunColor(FRecord->ItmMuniment), false);
    const TBalance amounts(FRecord->ItmDebit, FRecord->ItmCredit);
    FSumBalance.Inc(amounts);
    if (cross != nullptr) {
        // With the parent option, cross accounts 12 and 13 under parent 5 both add to entry 5;
        // without it they fill entries 12 and 13.
        const Integer key = prmUseSummaryAccParent ? cross->Parent : cross->ID;
        // A key beyond the cached ids (an account added since) is not summarised.
        if (key >= 0 && static_cast<size_t>(key) < FAccBalances.size()) {
            TBalance& entry = FAccBalances[static_cast<size_t>(key)];
            entry.Inc(amounts);
            // Marks the entry as used whatever its amounts, so a cross account with zero totals
            // still gets its summary line.
            entry.Hit = 1;
        }
    }
    SubPos = FRecord->ItmCur;
    // A currency beyond the report's currencies adds to the total only.
    AddCurBalance(amounts, FRecord->ItmCur, TBalance(FRecord->ItmCurDebit, FRecord->ItmCurCredit));
}

// Walks every key from 0 up and skips those without a Hit, so the lines come in id order. With 51
// entries and hits at 0 and 12 it takes 51 steps and shows two lines.
void TrepAccLedger::AccSummaryFetch(TkvrFetch& vFetch) {
    if (!vFetch.Step(FSummaryPos, static_cast<Integer>(FAccBalances.size()))) return;
    BigPos = FSummaryPos;
    if (FAccBalances[static_cast<size_t>(FSummaryPos)].Hit == 0) {
        vFetch.AcceptMode = acmSkipAll;
        return;
    }
    TAccBuffers* buffers = AccBuffers();
    // Key 0 is the pseudo-account, which is not among the cached buffers and cannot be found
    // there.
    buffers->SetCurrent(FSummaryPos != 0 ? buffers->Find(FSummaryPos) : FNoneAccBuf.get());
}
