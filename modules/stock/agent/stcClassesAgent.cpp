// The stock agent, the unit's hooks and what the library registers when it
// loads.

#include "modules/stock/agent/stcClasses.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

#include <utility>

namespace {

// The open stock agent.
TstcAgent*& OpenStcAgent() {
    // The slot does not own the agent. It is returned by reference because DoOpen assigns it,
    // while DoClose and the destructor reset it.
    static TstcAgent* agent = nullptr;
    return agent;
}

// The steps added by AddSeedsStep. The list is built on first use, so a unit may add to it from
// its own static initialisation, whatever order the units are initialised in.
std::vector<stcClasses::TSeedsStep>& StcSeedsSteps() {
    static std::vector<stcClasses::TSeedsStep> steps;
    return steps;
}

// The classes added by AddDataRounder, built on first use for the same reason as the seed steps.
std::vector<TvqeDataRounderClass>& StcDataRounders() {
    static std::vector<TvqeDataRounderClass> rounders;
    return rounders;
}

// The steps added by AddDBCustomRound, also built on first use.
std::vector<stcClasses::TDBCustomRound>& StcDBCustomRounds() {
    static std::vector<stcClasses::TDBCustomRound> steps;
    return steps;
}

// The price kinds, read once for the privileges of every agent that asks
// within the cache's 10 seconds.
class TstcPriceKindsCacheItem : public TprmCacheItem {
public:
    static constexpr const char* sGroup = "Privileges";
    std::string ClassName() const override { return "TstcPriceKindsCacheItem"; }

    // The names of the price kinds of "Prices", by id.
    void Load(TkvcSQLTransaction& vTransaction) {
        SetGroup(sGroup);
        // Emptied first so that a second Load replaces the names instead of doubling them.
        Names.clear();
        std::unique_ptr<TkvcSQLCommand> command =
            vTransaction.CreateCommand("select \"SelmName\" from \"Prices\" order by \"SelmID\"");
        // An empty table ends the loop before a field is read: both the result of Execute and Done
        // are tested first.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            Names.push_back(kvFields::ReadAsString(command->Fields()->Items(0)));
    }
    std::vector<std::string> Names;
};

// The valid entry of the cache list, searched from the last entry down (the
// expired ones removed on the way), else a new one loaded and added.
TstcPriceKindsCacheItem& PriceKindsCache(TkvcSQLTransaction& vTransaction) {
    TprmCaches* caches = prmEngines::prmCaches();
    // Going down keeps the index right after a Delete: with 5 entries, removing entry 3 moves
    // entry 4 into its place, and the loop goes on at 2, having already seen the moved one.
    for (Integer i = caches->Count() - 1; i >= 0; --i) {
        TprmCacheItem* item = caches->Items(i);
        if (!item->IsValid()) {
            caches->Delete(i);
            continue;
        }
        if (item->Group() != TstcPriceKindsCacheItem::sGroup) continue;
        // The group name alone does not prove the class, since another kind of item may use the
        // same group; the cast decides.
        if (auto* found = dynamic_cast<TstcPriceKindsCacheItem*>(item)) return *found;
    }
    const std::string name =
        rtl::Format("CacheItem[%s] %s", {TstcPriceKindsCacheItem::sGroup, "TstcPriceKindsCacheItem"});
    // The tick count is unsigned, so the difference taken below stays right even if the counter
    // wraps to 0 during the load.
    const Cardinal started = TprmCacheItem::CurrentTick();
    std::unique_ptr<TstcPriceKindsCacheItem> item = rtl::New<TstcPriceKindsCacheItem>();
    // Loaded before it is added, so a query that raises leaves no half-filled entry in the list.
    item->Load(vTransaction);
    prmClasses::LogWriteln(
        rtl::Format("%s: %d ms", {name, static_cast<Integer>(TprmCacheItem::CurrentTick() - started)}));
    // The reference is taken before the move, which leaves item empty. The list owns the object
    // from then on, so the result is good only while the entry stays there: use it at once and do
    // not store it.
    TstcPriceKindsCacheItem& added = *item;
    caches->Add(std::move(item));
    return added;
}

} // namespace

// --- the user's options -------------------------------------------------------------------------

void TstcUserOptions::Clear() {
    *this = TstcUserOptions();
}

void TstcUserOptions::Load(TvqeSession& vSession) {
    Clear();
    // User id 0 means nobody is logged in; the options stay as Clear left them.
    if (vSession.UserID() == 0) return;
    for (const auto& [name, value] :
         vSession.EnumOptions(vSession.UserID(), {"User.DiscountRate", "User.Warehouse", "User.Dealer"})) {
        if (name == "User.DiscountRate") {
            // The presence of the key sets the limit, not its value: a stored "abc" gives
            // LimitDiscount true with a rate of 0.
            LimitDiscount = true;
            // Invariant settings make the stored text read the same under every regional decimal
            // separator.
            if (!rtl::TryStrToCurr(value, DiscountRate, rtl::InvariantFormatSettings())) DiscountRate = Currency();
            continue;
        }
        Integer number = 0;
        if (!vqeSessions::TextAsInteger(value, number)) number = 0;
        if (name == "User.Warehouse")
            Warehouse = number;
        else if (name == "User.Dealer")
            Dealer = number;
    }
}

// --- the agent ----------------------------------------------------------------------------------

TstcAgent::~TstcAgent() {
    // Covers an agent freed without DoClose. The comparison keeps an older agent from clearing the
    // slot after a newer one has taken it.
    if (OpenStcAgent() == this) OpenStcAgent() = nullptr;
}

// Static, like DoInitSeeds, so the call below runs this class's DoInitSeeds even if a descendant
// declares its own.
void TstcAgent::InitSeeds(TSeedItems* vSeeds) {
    TvqeAgent::InitSeeds(vSeeds);
    DoInitSeeds(vSeeds);
}

void TstcAgent::DoInitSeeds(TSeedItems* vSeeds) {
    // The kinds are named before the steps run, so a step can count on these six numbers.
    vqClasses::RegisterMunKind(10, "mkBuy");
    vqClasses::RegisterMunKind(11, "mkSale");
    vqClasses::RegisterMunKind(12, "mkRetBuy");
    vqClasses::RegisterMunKind(13, "mkRetSale");
    vqClasses::RegisterMunKind(14, "mkTrans");
    vqClasses::RegisterMunKind(15, "mkProd");
    for (const stcClasses::TSeedsStep& step : StcSeedsSteps())
        step(vSeeds);
}

void TstcAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    // Set before the options are read, so stcAgent() already answers this agent during the load.
    // If another agent was open, this one replaces it.
    OpenStcAgent() = this;
    if (vSession != nullptr)
        UserOptions.Load(*vSession);
    else
        UserOptions.Clear();
}

void TstcAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    // Cleared after the base has closed, so code the base runs while closing still finds this
    // agent.
    if (OpenStcAgent() == this) OpenStcAgent() = nullptr;
}

void TstcAgent::DoEnumPrivileges(TCustomPrivileges* vItems) {
    TvqeAgent::DoEnumPrivileges(vItems);
    TPrivilege::Create(vItems, stcClasses::sMatBalancesPrivilege);
    TPrivilege::Create(vItems, stcClasses::sPriceCostPrivilege);
    TPrivilege::Create(vItems, stcClasses::sPriceAccountPrivilege);
    TkvcSQLTransaction* transaction = GetTransaction();
    // Without a transaction the list is just shorter: the three fixed privileges are there, the
    // price kinds are not, and nothing raises.
    if (transaction == nullptr) return;
    for (const std::string& name : PriceKindsCache(*transaction).Names)
        vItems->Add(std::make_unique<TUserPrivilege>(name, std::string(), std::string()));
}

void TstcAgent::DoEnumDataRounders(TvqeDataRounderClassList& vList) {
    TvqeAgent::DoEnumDataRounders(vList);
    for (const TvqeDataRounderClass& rounder : StcDataRounders())
        vList.Add(rounder);
}

void TstcAgent::DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) {
    TvqeAgent::DoDBCustomRound(vSource, vTarget, vParams);
    // The steps get the two transactions alone; vParams goes to the base only.
    for (const stcClasses::TDBCustomRound& step : StcDBCustomRounds())
        step(vSource, vTarget);
}

void TstcAgent::DoReload() {
    TvqeAgent::DoReload();
    UpdateMunEInvoices();
}

// For callers that cannot work without a transaction: it returns a reference, so they need no null
// test. DoEnumPrivileges, which can do without one, uses GetTransaction instead.
TkvcSQLTransaction& TstcAgent::SessionTransaction() const {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) throw Exception("The stock agent has no session transaction");
    return *transaction;
}

void TstcAgent::FilterDepartments(TSQLGather& vGather, const TSQLName& vField) const {
    // Without a session no condition is added to vGather.
    if (const TvqeSession* session = Session()) session->FilterDepartments(vGather, vField);
}

bool TstcAgent::CheckHiddenItems(Int64 vID) {
    const TvqeSession* session = Session();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    // Nothing is hidden from an administrator, so the query is skipped for him, as it is without a
    // login user.
    if (vID == 0 || user == nullptr || user->IsAdmin) return false;
    const Integer group = user->GetDepartments();
    if (group == 0) return false;
    // Each line of the bill is joined to the user's group row only if the group's EmgItems holds
    // the material's department; lines left without a group row are counted. With a group of
    // departments 1 and 2 and lines in 2 and 5, the second line finds no match, the count is 1 and
    // the answer is true. A line whose material has no department, or is not in the view, counts
    // as well.
    const std::string sql = rtl::Format("with \"BtmCTE\" as (select \"BtmElement\" from \"BilItems\" where "
                                        "\"BtmMaster\" = %d)\r\n"
                                        "select count(*)\r\n"
                                        "from \"BtmCTE\"\r\n"
                                        "left join \"viewMatElements\" on \"ElmID\" = \"BtmElement\"\r\n"
                                        "left join \"ElmGroups\" on \"EmgID\" = %d and \"ElmDepartment\" = "
                                        "any(\"EmgItems\")\r\n"
                                        "where \"EmgID\" is null",
                                        {vID, group});
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(sql);
    // The tests run from left to right, so the field is read only when there is a row.
    return command->Execute(true) && !command->Done() && kvFields::ReadAsInt64(command->Fields()->Items(0)) != 0;
}

std::vector<TMatClassesRec> TstcAgent::BuildMatClasses() {
    TkvcSQLTransaction& transaction = SessionTransaction();
    Int64 maxID = 0;
    {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction.CreateCommand("select max(\"MtcsID\") from \"MatClasses\"");
        if (command->Execute(true) && !command->Done()) maxID = kvFields::ReadAsInt64(command->Fields()->Items(0));
    }
    // Keeps the size below at 1 or more, even if the highest id were negative.
    maxID = std::max<Int64>(maxID, 0);
    // The array needs maxID + 1 entries, hence >= and not >. With a limit of 1000, a highest id of
    // 999 fits exactly and 1000 raises. The test stands before the allocation, so one stray huge
    // id cannot claim the memory.
    if (maxID >= vqClasses::MaxKeyArraySize.load())
        throw EvqKeyArrayLimit(rtl::Format("Cannot load the material classes: the highest MtcsID is %d, and the array "
                                           "holds at most %d entries (setting vqClasses::MaxKeyArraySize)",
                                           {maxID, vqClasses::MaxKeyArraySize.load()}));
    std::vector<TMatClassesRec> classes(static_cast<size_t>(maxID) + 1);
    if (maxID == 0) return classes;
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand("select * from \"MatClasses\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TMatClassesRec rec = TMatClassesRec::Create(*command);
        // The size comes from an earlier query, so a row with a higher id that appears in between
        // is skipped instead of written past the end.
        if (rec.ID < 0 || static_cast<size_t>(rec.ID) >= classes.size()) continue;
        classes[static_cast<size_t>(rec.ID)] = std::move(rec);
    }
    return classes;
}

TKeyArray TstcAgent::BuildMatModels() {
    TkvcSQLTransaction& transaction = SessionTransaction();
    TKeyArray models;
    // InitKeyArray sizes the array by the highest ElmID; when it answers false, the models are not
    // queried and the array is returned as it stands.
    if (!vqClasses::InitKeyArray(&transaction, "viewMatElements", "ElmID", models)) return models;
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        rtl::Format("select \"%s\", \"%s\" , \"%s\" from \"%s\"", {"MdlElement", "MdlName", "MdlData", "Models"}));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TkvcFields* fields = command->Fields();
        const Int64 element = kvFields::ReadAsInt64(fields->Items(0));
        // A model may name an element beyond the highest id of the view; it has no slot and is
        // left out.
        if (element < 0 || static_cast<size_t>(element) >= models.size()) continue;
        TKeyRec& entry = models[static_cast<size_t>(element)];
        entry.Name = kvFields::ReadAsString(fields->Items(1));
        entry.Code = kvFields::ReadAsString(fields->Items(2));
        entry.Hit = 1;
    }
    return models;
}

TAccExpensesArr TstcAgent::BuildAccExpenses() {
    TAccExpensesArr expenses;
    std::unique_ptr<TkvcSQLCommand> command = SessionTransaction().CreateCommand(
        rtl::Format("select * from \"%s\" order by \"%s\", \"%s\"", {"SrvAccExpense", "SaceMaster", "SaceNumber"}));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TSrvAccExpenseRec rec = TSrvAccExpenseRec::Create(*command);
        const bool accounted = rec.Account != 0 || rec.AccBenefit != 0;
        const bool valued = rec.Rate != Currency() || rec.Value != Currency() || rec.Price != Currency();
        // Both halves are needed: an account with a price of 5 gives 1, the same account with
        // rate, value and price all 0 gives 0. The row is returned either way, so callers must
        // look at _Hit themselves.
        rec._Hit = accounted && valued ? 1 : 0;
        expenses.push_back(std::move(rec));
    }
    return expenses;
}

TstcBaseBillMuniment* TstcAgent::FindBilMuniment(Integer vID) const {
    const TvqeSession* session = Session();
    if (session == nullptr || vID == 0) return nullptr;
    // The cast gives nullptr both for a kind that is not a bill kind and for a null pointer from
    // Find, so the two cases need no separate tests.
    return dynamic_cast<TstcBaseBillMuniment*>(session->Muniments().Find(vID));
}

// --- the dialogs --------------------------------------------------------------------------------

bool TstcDialogs::DostcPayments(const TstcPaymentRequest& vRequest, Int64& vID) const {
    // An empty std::function throws when called, so it is tested first; with no hook set, vID
    // keeps the caller's value.
    return StcPayments && StcPayments(vRequest, vID);
}

bool TstcDialogs::DoBalancePayments(const TstcPaymentRequest& vRequest, const TJurInfo& vChosen, Int64& vID) const {
    return BalancePayments && BalancePayments(vRequest, vChosen, vID);
}

bool TstcDialogs::DoPointPayments(const TstcPaymentRequest& vRequest, Int64& vID) const {
    return PointPayments && PointPayments(vRequest, vID);
}

bool TstcDialogs::DoEditStcReconcilement(Integer vKind, Int64 vID) const {
    // The reconcilement hooks take the id by value, so the answer is their only result.
    return EditStcReconcilement && EditStcReconcilement(vKind, vID);
}

bool TstcDialogs::DoEditStcSimpleReconcilement(Integer vKind, Int64 vID) const {
    return EditStcSimpleReconcilement && EditStcSimpleReconcilement(vKind, vID);
}

// --- the unit's routines ------------------------------------------------------------------------

namespace stcClasses {

// The caller does not own the result and should ask again instead of keeping it, since closing the
// agent resets only the slot.
TstcAgent* stcAgent() {
    return OpenStcAgent();
}

TstcDialogs& Dialogs() {
    // One object for the whole process, so hooks set once also serve the sessions opened later.
    static TstcDialogs dialogs;
    return dialogs;
}

std::vector<std::string> DscSetMaterials() {
    return {DscGuidMaterials};
}

std::vector<std::string> DscSetBills() {
    return {DscGuidBills};
}

std::vector<std::string> DscSetBilItems() {
    return {DscGuidBilItems};
}

TColor stcDiffToColor(Currency vValue) {
    // There is no tolerance: 0.01 is already green and -0.01 already red; only exactly zero
    // reaches clNone.
    if (vValue > Currency()) return prmGraphics::LightenColor(clGreen, 220);
    if (vValue < Currency()) return prmGraphics::LightenColor(clRed, 220);
    return clNone;
}

void AddSeedsStep(TSeedsStep vStep) {
    // Must happen before DoInitSeeds runs; a step added later is not run by that pass.
    StcSeedsSteps().push_back(std::move(vStep));
}

void AddDataRounder(TvqeDataRounderClass vClass) {
    StcDataRounders().push_back(std::move(vClass));
}

void AddDBCustomRound(TDBCustomRound vStep) {
    // The list is read at each rounding, so a step added later takes part from the next one.
    StcDBCustomRounds().push_back(std::move(vStep));
}

} // namespace stcClasses

namespace {

// What the library registers, once per process, in this order: the
// descriptor classes of materials, bills and bill lines, the document kinds
// (stcClassesKinds.h) and the property forms of the payment and drug-purchase kinds. No agent
// class (the host of the stock screens registers its own), no report seed
// and no e-invoice driver.
struct TStockwellRegistrar {
    // Runs during static initialisation, through the object declared with the struct. The
    // descriptor names are compile-time constants and so are ready by then.
    TStockwellRegistrar() {
        // Materials are registered as dckElement, while bills and bill lines are dckEntry.
        vqeClasses::RegisterDscGuid(100, stcClasses::DscGuidMaterials, dckElement);
        vqeClasses::RegisterDscGuid(110, stcClasses::DscGuidBills, dckEntry);
        vqeClasses::RegisterDscGuid(120, stcClasses::DscGuidBilItems, dckEntry);
        // The document kinds (once per process, however many units ask).
        stcClasses::RegisterStcKinds();
        vqClasses::RegisterMunFormSupports("TPaymentsMunPropsForm",
                                           {"stcPayments", "DownCostPayments", "UpCostPayments"});
        vqClasses::RegisterMunFormSupports("TPaymentsMunPropsForm",
                                           {"PointPayments", "DebitBalancePayments", "CreditBalancePayments"});
        // Here one kind gets three forms, where the two calls above give one form to several
        // kinds; hence the vector of form names.
        vqClasses::RegisterMunFormSupports(
            std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm", "TBillPaymentsMunPropsForm"},
            {"sfdaBuyBill"});
    }
} stockwellRegistrar;

} // namespace
