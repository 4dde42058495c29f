// The batch sales report and its up-cost allocation (part of the unit stcReports).

#include "modules/stock/reports/stcReportsBatches.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Spreads up-cost payments over sold batch lines and keeps the profit left on each line. Start
// makes a new TUpCostList for the run; for an accepted row DetailFetch sets the profit to the
// line's absolute total, fills the list with Load and extends it with AppendSale. UpCostFetch
// steps through the list by SubPos and takes each share off the profit, while the cells read the
// same item through Current. Load must come before AppendSale, since it refills the list from
// index 0 and sets the total that the shares divide by.
const TpmrReportTable stcrbsBatchSalesTable("TrepBatchSales", &TpmrCustomReport::Table);

constexpr Integer stcrbsUpCostID = 20012;
// The kind of sale bills.
constexpr Byte stcrbsSaleKind = 11;

// a x b / c in double precision, to four decimals; 0 for c = 0.
Currency stcrbsShare(Currency vA, Currency vB, Currency vC) {
    // The test keeps the division defined, and callers take the 0 as no share. Multiplying first
    // and rounding once at the end keeps small shares: 300 x 50 / 1000 gives 15.
    if (vC == Currency()) return {};
    return Currency::FromDouble(vA.ToDouble() * vB.ToDouble() / vC.ToDouble());
}

Currency stcrbsMoney(const TkvcSQLCommand& vCommand, const char* vName) {
    return kvFields::ReadAsCurrency(vCommand.Fields()->Find(vName));
}

// "PayValue" x "PayEqu" (a rate of 0 counts as 1), to four decimals.
Currency stcrbsPayValue(const TkvcSQLCommand& vCommand) {
    double equ = kvFields::ReadAsDouble(vCommand.Fields()->Find("PayEqu"));
    if (equ == 0) equ = 1;
    return Currency::FromDouble(stcrbsMoney(vCommand, "PayValue").ToDouble() * equ);
}

// The payment of the command's row: its id, journal, kind, document, note and value.
std::unique_ptr<TUpCostItem> stcrbsPayment(const TkvcSQLCommand& vCommand) {
    // Items made here go into the read caches and get no list. FList is set on the copies that Put
    // makes, so BtmPayTotal gives a purchase-side share on those copies and 0 on a cached item.
    std::unique_ptr<TUpCostItem> item = rtl::New<TUpCostItem>(nullptr);
    const auto& fields = *vCommand.Fields();
    item->FID = kvFields::ReadAsInt64(fields.Find("PayID"));
    item->FJournal = kvFields::ReadAsInt64(fields.Find("PayJournal"));
    item->FMuniment = kvFields::ReadAsInteger(fields.Find("PayMuniment"));
    item->FDoc = kvFields::ReadAsString(fields.Find("PayDoc"));
    item->FNote = kvFields::ReadAsString(fields.Find("PayNote"));
    item->FPayValue = stcrbsPayValue(vCommand);
    return item;
}

} // namespace

// ---- TUpCostItem ---------------------------------------------------------------------------------

void TUpCostItem::Assign(const TUpCostItem& vSource) {
    // FList stays as it is, because BtmPayTotal needs the target's own list for its total. A field
    // added to the class must be added here too, or a reused item keeps the value of the line
    // before.
    FID = vSource.FID;
    FJournal = vSource.FJournal;
    FMuniment = vSource.FMuniment;
    FDoc = vSource.FDoc;
    FNote = vSource.FNote;
    FPayValue = vSource.FPayValue;
    FIsSale = vSource.FIsSale;
    FBilDebit = vSource.FBilDebit;
    FBilCredit = vSource.FBilCredit;
    FBtmQnt = vSource.FBtmQnt;
    FBtmTotal = vSource.FBtmTotal;
    FBtmFactor = vSource.FBtmFactor;
    FBtmSumFactor = vSource.FBtmSumFactor;
}

Currency TUpCostItem::BilValue() const {
    return (FBilDebit - FBilCredit).Abs();
}

Currency TUpCostItem::UpCostValue() const {
    if (FIsSale) return FPayValue;
    // Example: a line of 300 on a bill of 1000 takes 300 x 50 / 1000 = 15 of a payment of 50. For
    // a bill value of 0 the factors decide: factor 2 of a sum of 8 takes 12.5.
    if (const Currency value = BilValue(); value != Currency()) return stcrbsShare(FBtmTotal, FPayValue, value).Abs();
    if (FBtmSumFactor != Currency()) return stcrbsShare(FBtmFactor, FPayValue, FBtmSumFactor).Abs();
    return {};
}

Currency TUpCostItem::BtmPayTotal() const {
    if (FIsSale) return FPayValue;
    if (FList == nullptr) return {};
    // Example: a line total of 300, a payment of 50 and a list total of 200 give 75. The list
    // total must be complete by then, so the figure holds only once Load has returned.
    return stcrbsShare(FBtmTotal, FPayValue, FList->PayTotal());
}

Currency TUpCostItem::BtmUpCostValue(Currency vSaleQnt) const {
    if (FIsSale) return FPayValue;
    // Both shares are for the whole purchase line, so their sum is scaled by sold over bought
    // quantity: with 75 and 15 on a line of 10, a sale of 4 takes 4 x 90 / 10 = 36. Abs makes the
    // share positive or 0 whatever sign the quantities carry.
    return stcrbsShare(vSaleQnt, BtmPayTotal() + UpCostValue(), FBtmQnt).Abs();
}

// ---- TUpCostList ---------------------------------------------------------------------------------

void TUpCostList::Read(Integer vElement, Integer vBatch) {
    // A row comes back per payment and line of its bill, so a payment on a bill of three lines can
    // yield three items, each with its own line's figures.
    TvqaGather gather(TSQLName("Payments"));
    gather.RegisterField(std::vector<TSQLName>{"PayID", "PayJournal", "PayMuniment", "PayDoc", "PayNote", "PayValue",
                                               "PayEqu", "BilDebit", "BilCredit", "BtmElement", "BtmBatch", "BtmQnt",
                                               "BtmTotal", "BtmFactor", "BtmSumFactor"});
    gather.RegisterJoin(TSQLText("left join \"viewMuniments\" on \"MunID\" = \"PayMuniment\""));
    gather.RegisterJoin(TSQLText("left join \"viewBills\" on \"BilID\" = \"PayRefID\""));
    gather.RegisterJoin(TSQLText("left join \"BilItems\" on \"BtmMaster\" = \"PayRefID\""));
    gather.FilterCustom(TSQLText("\"MunGuid\" = 'UpCostPayments'"));
    if (vElement != 0) gather.FilterCustom(TSQLText("\"BtmElement\" = %d"), {vElement});
    if (vBatch != 0) gather.FilterCustom(TSQLText("\"BtmBatch\" = %d"), {vBatch});
    const std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*FTransaction);
    if (!command->Execute(true)) return;
    // Without a restriction the rows are filed by their line's material and
    // batch; with one, under the key asked for.
    const bool all = vElement == 0 && vBatch == 0 && FReadAll;
    for (; !command->Done(); (void)command->Next()) {
        std::unique_ptr<TUpCostItem> item = stcrbsPayment(*command);
        const auto& fields = *command->Fields();
        item->FBilDebit = stcrbsMoney(*command, "BilDebit");
        item->FBilCredit = stcrbsMoney(*command, "BilCredit");
        item->FBtmQnt = stcrbsMoney(*command, "BtmQnt");
        item->FBtmTotal = stcrbsMoney(*command, "BtmTotal");
        item->FBtmFactor = stcrbsMoney(*command, "BtmFactor");
        item->FBtmSumFactor = stcrbsMoney(*command, "BtmSumFactor");
        // Load looks up exactly the pair it asked for, so a read of material 5 and batch 0 is
        // filed under (5, 0) even where a row's own batch is 7.
        const auto key = all ? std::make_pair(kvFields::ReadAsInteger(fields.Find("BtmElement")),
                                              kvFields::ReadAsInteger(fields.Find("BtmBatch")))
                             : std::make_pair(vElement, vBatch);
        FRead[key].push_back(std::move(item));
    }
}

void TUpCostList::Put(Int64 vIndex, const TUpCostItem& vSource) {
    // Load rewrites the list from index 0 for each sale line, so an index below Count() is an item
    // left from the line before; Assign overwrites it.
    if (vIndex < Count()) {
        Items(vIndex)->Assign(vSource);
        return;
    }
    std::unique_ptr<TUpCostItem> item = rtl::New<TUpCostItem>(this);
    item->Assign(vSource);
    (void)Add(std::move(item));
}

void TUpCostList::KeepFirst(Int64 vCount) {
    while (Count() > vCount)
        Delete(static_cast<Integer>(Count() - 1));
}

void TUpCostList::Load(Integer vElement, Integer vBatch) {
    FPayTotal = Currency();
    if (FTransaction == nullptr) {
        Clear();
        return;
    }
    const auto key = std::make_pair(vElement, vBatch);
    if (vElement != 0 && vBatch != 0) {
        // A material and batch: every up-cost payment of the run is read once, on the first look-up.
        if (!FAllRead) {
            // Set before the read, so a read that brings nothing is not repeated for each
            // following line.
            FAllRead = true;
            // Tells Read that 0 and 0 mean the bulk read, filed by each row's own pair. Load(0, 0)
            // passes the same arguments with the flag off and gets its rows under the one key (0,
            // 0).
            FReadAll = true;
            Read(0, 0);
            FReadAll = false;
        }
    } else if (FOthers.insert(key).second) {
        // insert reports whether the pair is new, so a look-up with a 0 in it runs its statement
        // once and is answered from FRead afterwards.
        Read(vElement, vBatch);
    }
    const auto found = FRead.find(key);
    Int64 count = 0;
    if (found != FRead.end())
        for (const std::unique_ptr<TUpCostItem>& source : found->second) {
            Put(count++, *source);
            FPayTotal += source->FPayValue;
        }
    // Drops what is left of a longer line before, its sale payments included; for a key without
    // payments count is 0 and the list empties.
    KeepFirst(count);
}

void TUpCostList::ReadSales(const std::string& vKinds) {
    FSales.clear();
    FSalesKinds = vKinds;
    FSalesRead = true;
    TvqaGather gather(TSQLName("Payments"));
    gather.RegisterField(std::vector<TSQLName>{"PayID", "PayJournal", "PayMuniment", "PayDoc", "PayNote", "PayValue",
                                               "PayEqu", "PayRefID"});
    // The kinds go through an integer list: nothing else of the text reaches the statement.
    gather.FilterCustom(TSQLText("\"PayMuniment\" = any(") +
                        gather.BindIntArray(vqaClasses::ReadIntArray(vKinds, "BatchSalePay")) + ")");
    gather.FilterCustom(TSQLText("\"PayRefID\" is not null"));
    const std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*FTransaction);
    if (!command->Execute(true)) return;
    for (; !command->Done(); (void)command->Next()) {
        std::unique_ptr<TUpCostItem> item = stcrbsPayment(*command);
        const auto& fields = *command->Fields();
        // This mark, which Assign carries along, makes the share methods return the whole payment;
        // the purchase fields stay 0 and are not consulted.
        item->FIsSale = true;
        FSales[kvFields::ReadAsInt64(fields.Find("PayRefID"))].push_back(std::move(item));
    }
}

void TUpCostList::AppendSale(Int64 vBillID, const std::string& vKindsArr) {
    const std::string kinds = rtl::Trim(vKindsArr);
    if (kinds.empty() || FTransaction == nullptr) return;
    // The comparison is by trimmed text: stray blanks around it cause no second read, but "{1,2}"
    // and "{2,1}" count as different and do.
    if (!FSalesRead || kinds != FSalesKinds) ReadSales(kinds);
    const auto found = FSales.find(vBillID);
    if (found == FSales.end()) return;
    // Count() is taken anew for each payment, so each lands after the one before. FPayTotal is not
    // touched, so these payments do not thin the purchase-side shares.
    for (const std::unique_ptr<TUpCostItem>& source : found->second)
        Put(Count(), *source);
}

// ---- TrepBatchSales ------------------------------------------------------------------------------

TrepBatchSales::~TrepBatchSales() = default;

void TrepBatchSales::DoInitSections(TkvrSections* ASections) {
    TrepBilItems::DoInitSections(ASections);
    TkvrSection* detail = ASections != nullptr ? ASections->Find("Detail") : nullptr;
    if (detail == nullptr) return;
    FUpCostSection = static_cast<TpmrSection*>(detail->Sections()->RegisterSection(
        "UpCost", prmLangs::_("رفع كلفه"), sciDetails, stcrbsUpCostID,
        [this](TkvrFetch& vFetch) { UpCostFetch(vFetch); }, slwAuto));
}

void TrepBatchSales::DoGatherSQL(TvqaGather& vGather) {
    TrepBilItems::DoGatherSQL(vGather);
    // The session's kinds of sale bills (none without a session).
    std::vector<Int64> kinds;
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        for (const Integer kind : session->Muniments().EnumKinds({stcrbsSaleKind}))
            kinds.push_back(kind);
    // An empty list still makes a condition, and = any of an empty array matches nothing, so
    // without a connected session the report is empty rather than unrestricted.
    vGather.FilterCustom(TSQLText("\"BtmMuniment\" = any(") + vGather.BindIntArray(kinds) + ")");
    // Load takes a batch of 0 as no restriction, so a line without a batch would draw in the
    // payments of its material's other batches.
    vGather.FilterCustom(TSQLText("\"BtmBatch\" is not null and \"BtmBatch\" <> 0"));
}

void TrepBatchSales::Start() {
    TrepBilItems::Start();
    FList = std::make_unique<TUpCostList>(Transaction());
    FBatchProfit = Currency();
    pmrBatchSaleArr.clear();
    // The kinds of the user's saved group that the filter names, as integers only.
    const TCustomSQLFilter* filter = Filters().Find("BatchSalePay");
    if (filter == nullptr || rtl::Trim(filter->Text()).empty()) return;
    std::string kinds;
    if (const auto* group = dynamic_cast<const TvqeMunGroupFilter*>(filter))
        kinds = group->GroupItems();
    else if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        kinds = session->MunGroupItems(rtl::Trim(filter->Text()));
    // "{}" is an empty array text; leaving the member empty spares AppendSale a statement that
    // could match no payment.
    if (kinds != "{}") pmrBatchSaleArr = kinds;
}

void TrepBatchSales::Finish() {
    FList.reset();
    TrepBilItems::Finish();
}

void TrepBatchSales::DetailFetch(TkvrFetch& Fetch) {
    TrepBilItems::DetailFetch(Fetch);
    if (!Fetch.Accepted() || FList == nullptr) return;
    // The amount UpCostFetch subtracts from. It is set anew for each line, or the costs of the
    // line before would carry on.
    FBatchProfit = MoneyOf("BtmTotal").Abs();
    // The line's own material and batch: a batch the cache lacks never widens the look-up.
    FList->Load(IntOf("BtmElement"), IntOf("BtmBatch"));
    FList->AppendSale(Int64Of("BtmMaster"), pmrBatchSaleArr);
}

void TrepBatchSales::UpCostFetch(TkvrFetch& Fetch) {
    const Integer count = FList != nullptr ? static_cast<Integer>(FList->Count()) : 0;
    if (!Fetch.Step(SubPos, count)) return;
    if (!Fetch.Accepted()) return;
    const TUpCostItem* item = FList->Items(SubPos);
    Fetch.ID = item->FID;
    pmrClasses::FillRowData(Fetch, item->FMuniment, item->FJournal, 0, 0, clNone, clNone, false);
    // Runs once per accepted row, so the profit is a running one: a line of 1000 with shares of 36
    // and 50 shows 964 and then 914.
    FBatchProfit -= item->BtmUpCostValue(MoneyOf("BtmQnt"));
}

const TUpCostItem* TrepBatchSales::Current() const {
    if (FList == nullptr || SubPos < 0 || SubPos >= FList->Count()) return nullptr;
    return FList->Items(SubPos);
}

void TrepBatchSales::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("UpCost", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // A cell of the payment at the sub-position; empty when there is none.
    const auto item = [this](std::function<void(const TUpCostItem&, TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (const TUpCostItem* current = Current()) vFill(*current, vCell);
        };
    };
    const auto amount = [item](std::function<Currency(const TUpCostItem&)> vValue) {
        return item([vValue = std::move(vValue)](const TUpCostItem& vItem, TkvrCell* vCell) {
            vCell->SetAsCurrency(vValue(vItem));
        });
    };
    add(LayoutClassOf<TpmrDataLayout>(), "UPayMuniment", item([this](const TUpCostItem& vItem, TkvrCell* vCell) {
            vCell->SetDataID(vItem.FMuniment);
            const auto found = MunimentsArr().find(vItem.FMuniment);
            vCell->SetAsString(found != MunimentsArr().end() ? found->second : std::string());
        }));
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    add(text, "UPayDoc", item([](const TUpCostItem& vItem, TkvrCell* vCell) { vCell->SetAsString(vItem.FDoc); }));
    add(text, "UPayNote", item([](const TUpCostItem& vItem, TkvrCell* vCell) { vCell->SetAsString(vItem.FNote); }));
    add(money, "UPayValue", amount([](const TUpCostItem& vItem) { return vItem.FPayValue; }));
    add(money, "UBtmQnt", amount([](const TUpCostItem& vItem) { return vItem.FBtmQnt; }));
    add(money, "UBtmTotal", amount([](const TUpCostItem& vItem) { return vItem.FBtmTotal; }));
    add(money, "UBtmPayTotal", amount([](const TUpCostItem& vItem) { return vItem.BtmPayTotal(); }));
    add(money, "UBilValue", amount([](const TUpCostItem& vItem) { return vItem.BilValue(); }));
    add(money, "UpCostValue", amount([](const TUpCostItem& vItem) { return vItem.UpCostValue(); }));
    // Uses the same quantity as UpCostFetch, so the cell shows exactly what was taken off the
    // profit.
    add(money, "BtmUpCostValue",
        amount([this](const TUpCostItem& vItem) { return vItem.BtmUpCostValue(MoneyOf("BtmQnt")); }));
    // Not wrapped in item: the profit has a value on a line without payments too, namely the
    // line's full absolute total.
    add(money, "BatchProfit", [this](TkvrCell* vCell) { vCell->SetAsCurrency(FBatchProfit); });
}
