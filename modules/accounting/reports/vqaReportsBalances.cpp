// The trial balance (part of the unit vqaReports).

#include "modules/accounting/reports/vqaReports.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Lists the accounts as rows with their balances and serves the cells from the cached account that
// is current. Start fills the balances when a layout needs them and builds a tree index;
// DetailFetch then walks that index, makes each account current and drops the ones AccAccepted
// refuses. The cell handlers read the current account, so they depend on DetailFetch having moved
// there first. The file also gives reports their design profiler, which falls back to a design
// file in the resource folder when none is stored.
const TpmrReportTable vqarBalancesTable("TrepAccBalances", &TpmrCustomReport::Table);

// The light grey of book accounts.
constexpr TColor vqarBookColor = 0xEEEEEE;

// vPart * 100 / vWhole, rounded to four decimals (halves to even); vWhole is not 0.
Currency vqarPercentOf(Currency vPart, Currency vWhole) {
    // Both raw values carry Currency::Scale and the division cancels it, so the product is scaled
    // once more: 50 of 200 gives 25, and 1 of 3 gives 33.3333. The product can pass 64 bits, hence
    // the 128-bit arithmetic.
    const __int128 raw = rtl::DivideRoundingToEven(static_cast<__int128>(vPart.Raw()) * 100 * Currency::Scale,
                                                   static_cast<__int128>(vWhole.Raw()));
    // A large part of a tiny whole can exceed the raw range; it throws here because the cast below
    // would otherwise change the value.
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
        throw EOverflow("Cannot compute the share of the parent's balance: the result is out of range");
    return Currency::FromRaw(static_cast<int64_t>(raw));
}

// The names of the layouts vMake adds to group vGroup.
std::vector<std::string> vqarLayoutsMadeIn(TpmrGroups* vGroups, const std::string& vGroup,
                                           const std::function<void()>& vMake) {
    // The count is taken before vMake runs, and a group that does not exist yet counts as 0. With
    // 3 layouts before and 5 after, the nodes at index 3 and 4 are named. This relies on new
    // layouts joining at the end of the group.
    const TkvrLayouts* before = vGroups->Find(vGroup);
    const Integer known = before != nullptr ? before->Count() : 0;
    vMake();
    std::vector<std::string> names;
    const TkvrLayouts* group = vGroups->Find(vGroup);
    Integer index = 0;
    for (const TkvrNode* node = group != nullptr ? group->First() : nullptr; node != nullptr;
         node = node->Next(), ++index)
        if (const auto* layout = dynamic_cast<const TkvrLayout*>(node); layout != nullptr && index >= known)
            names.push_back(layout->Name());
    return names;
}

} // namespace

void TrepAccBalances::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("ShowBooks", prmShowBooks, false);
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
    SetParam("ShowHasBalance", prmShowHasBalance, false);
    SetParam("AccLevel", prmAccLevel);
    SetParam("AccFinal", prmAccFinal);
    SetParam("IsContact", prmIsContact, false);
}

void TrepAccBalances::InitCache() {
    TCustomVoucherReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciLevels});
}

void TrepAccBalances::Start() {
    // Cleared before anything can return early, so a run without account buffers ends at once in
    // DetailFetch instead of walking an old index.
    FIndex = nullptr;
    TCustomVoucherReport::Start();
    TAccBuffers* buffers = AccBuffers();
    if (buffers == nullptr) return;
    // The balances must be in place before the first fetch, because AccAccepted filters on them.
    if (DoNeedsAccBalances()) buffers->FillBalances(prmShowBooks);
    FIndex = TTreeIndexer::Create(*buffers);
}

void TrepAccBalances::Finish() {
    // The index belongs to the account cache, which the base frees.
    FIndex = nullptr;
    TCustomVoucherReport::Finish();
}

// Decides whether the current account gets a row. The "Show" options widen the choice, as one
// match is enough, while level, contact, department and final account narrow it, as each one set
// must hold. With no "Show" option set, nothing is accepted.
bool TrepAccBalances::AccAccepted() {
    TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return false;
    const TBalance& balance = account->Balance();
    bool result = false;
    // Books answer to "ShowBooks" and "ShowEmpty" alone; the zero, debit and credit options do not
    // touch them.
    if (prmShowBooks && account->IsBook) {
        result = prmShowEmpty || !balance.IsEmpty();
    } else if (!account->IsBook) {
        // An account counts as empty only if its prior balance is zero too, so one with an opening
        // amount and no movement is not taken for empty. "ShowHasBalance" looks at the current
        // balance, the other options at Balance().
        result = (prmShowEmpty && account->PriorBalance().GetValue() == Currency() && balance.IsEmpty()) ||
                 (prmShowZero && balance.IsZero()) || (prmShowDebit && balance.GetValue() > Currency()) ||
                 (prmShowCredit && balance.GetValue() < Currency()) ||
                 (prmShowHasBalance && account->CurrentBalance().GetValue() != Currency());
    }
    // The limit is exclusive and 0 switches it off: with 2, levels 0 and 1 pass. This and the
    // filters below apply to books as well.
    if (prmAccLevel != 0) result = result && account->Level < prmAccLevel;
    if (prmIsContact) result = result && account->IsContact;
    if (prmDepartment != 0) result = result && account->Department == prmDepartment;
    if (prmAccFinal != 0) result = result && account->AccFinal == prmAccFinal;
    return result;
}

std::unique_ptr<TStream> TvqaDesignProfiler::CreateReportStream() {
    // A stored design wins; the shipped file is looked for only when there is none and the
    // report's UseShippedParam is on.
    if (std::unique_ptr<TStream> stored = TvqeDBProfiler::CreateReportStream()) return stored;
    if (Report() == nullptr || !prmClasses::ParamAsBoolean(Report()->Params()->ItemOfName(UseShippedParam)))
        return nullptr;
    // The design named by "_Extension" when it is a plain name of a shipped
    // file, else the one of the client's reading direction.
    const std::filesystem::path folder = std::filesystem::path(prmEngines::Core()->ResourcePath()) / "designs";
    // The file name is the class name without its first letter, so TrepAccBalances looks for
    // "repAccBalances.ltr" or "repAccBalances.rtl".
    const std::string report = Report()->ClassName().substr(1);
    const std::string named = prmClasses::ParamAsString(Report()->Params()->ItemOfName("_Extension"));
    const bool rightToLeft = Application() != nullptr && Application()->BiDiMode() == bdRightToLeft;
    // With an error code passed, is_regular_file answers false on a file system error instead of
    // throwing.
    std::error_code error;
    std::filesystem::path file = folder / (report + (rightToLeft ? ".rtl" : ".ltr"));
    // A name holding a slash, backslash or dot is ignored, which keeps it a single extension
    // within the folder. "blue" picks "repAccBalances.blue" if that file exists; otherwise the
    // file of the reading direction stays chosen.
    if (!named.empty() && named.find_first_of("/\\.") == std::string::npos &&
        std::filesystem::is_regular_file(folder / (report + "." + named), error))
        file = folder / (report + "." + named);
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    TFileStream source(file.string(), fmOpenRead);
    auto stream = std::make_unique<TMemoryStream>();
    // The design is copied to memory so that the file is closed on return, and the position goes
    // back to 0 for the caller to read from the start.
    stream->CopyFrom(source, 0);
    stream->SetPosition(0);
    return stream;
}

TkvrProfilerClass TvqaReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TvqaDesignProfiler>();
}

void TrepAccBalances::DetailFetch(TkvrFetch& Fetch) {
    if (FIndex == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Only the first fetch goes to the start of the tree; each later one moves on a node, also
    // after a skipped account.
    if (Fetch.IsFirst())
        FIndex->First();
    else
        FIndex->Next();
    if (FIndex->Eof()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    TAccBuffers* buffers = AccBuffers();
    // Must come before AccAccepted, which tests the current account, as do the cell handlers after
    // it.
    buffers->SetCurrent(FIndex->GetCurrent());
    if (!AccAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    const TAccBuffer* account = buffers->Current();
    pmrClasses::FillRowData(Fetch, 0, 0, account->ID, 0, account->IsBook ? vqarBookColor : clNone, clNone, false);
    // With books shown, only the top level rows stay unlocked.
    if (prmShowBooks) Fetch.Locked = account->Level > 0;
}

Currency TrepAccBalances::GetCurrentAccAverage() {
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return Currency();
    // The averages of all accounts are looked up once, on the first request. The flag is set
    // before the lookup, so a missing agent or an empty result is not tried again for every cell.
    if (!FAccAverageLoaded) {
        FAccAverageLoaded = true;
        if (TAccAgent* agent = vqaClasses::AccAgent())
            FAccAverage = vqaClasses::LookupAccAverageBalances(
                *agent, std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), Params()));
    }
    // The averages are indexed by account id. The sign is tested first because a negative id would
    // turn into a huge index; an id outside the array reads as zero.
    const auto index = static_cast<size_t>(account->ID);
    return account->ID >= 0 && index < FAccAverage.size() ? FAccAverage[index].Value : Currency();
}

void TrepAccBalances::RequestAccAverage(TkvrCell* Cell) {
    if (CurrentAccount() != nullptr) Cell->SetAsCurrency(GetCurrentAccAverage());
}

void TrepAccBalances::RequestAccLevel(TkvrCell* Cell) {
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return;
    // A level without an entry leaves the cell as it was.
    const auto found = LevelsArr().find(account->ElmLevel);
    if (found != LevelsArr().end()) Cell->SetAsString(found->second);
}

// The account's share of its parent's balance: 150 under a parent of 600 shows 25, and -150 shows
// -25. An account without a parent is its own whole, so it shows 100, or null when its balance is
// zero.
void TrepAccBalances::RequestAccParentPercent(TkvrCell* Cell) {
    TAccBuffers* buffers = AccBuffers();
    const TAccBuffer* account = buffers != nullptr ? buffers->Current() : nullptr;
    if (account == nullptr) return;
    const Currency value = account->Balances.Balance.GetValue();
    if (const TAccBuffer* parent = buffers->Parent()) {
        const Currency whole = parent->Balances.Balance.GetValue();
        // A parent at zero has no share to give; testing it here keeps the divisor of
        // vqarPercentOf from being 0.
        Cell->SetAsCurrency(whole == Currency() ? Currency() : vqarPercentOf(value, whole));
    } else if (value != Currency()) {
        Cell->SetAsCurrency(Currency(100));
    } else {
        Cell->SetIsNull(true);
    }
}

void TrepAccBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    // Collects the names of the layouts that show balances. "AccParentPercent" is added by hand
    // because it reads balances too but is created further down; "AccAverage" and "AccLevel" stay
    // out, as they get their values elsewhere.
    FAccBalanceLayouts = vqarLayoutsMadeIn(AGroups, "Accounts", [&] { RegisterAccBalanceLayout(AGroups); });
    FAccBalanceLayouts.emplace_back("AccParentPercent");
    AGroups->CreateLayout(
        "Accounts", kvrClasses::LayoutClassOf<TpmrMoneyLayout>(), "AccAverage",
        [this](TkvrCell* Cell) { RequestAccAverage(Cell); }, 0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Accounts", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "AccLevel",
        [this](TkvrCell* Cell) { RequestAccLevel(Cell); }, 0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Accounts", kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), "AccParentPercent",
        [this](TkvrCell* Cell) { RequestAccParentPercent(Cell); }, 0, 0, nullptr, {}, {}, "", "");
}
