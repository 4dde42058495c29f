// The cost reports (part of the unit stcReports).

#include "modules/stock/reports/stcReportsCosts.h"

#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesLedger.h"

#include "core/model/vqeFilters.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkTypes.h"

#include <cmath>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

const TpmrReportTable stcrcCostBilItemsTable("TrepCostBilItems", &TpmrCustomReport::Table);
const TpmrReportTable stcrcSerialsTable("TrepSerials", &TpmrCustomReport::Table);

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> stcrcParamsRef(const TpmrCustomReport& vReport) {
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// The kinds whose lines carry purchase prices: opening stock, purchases and
// purchase returns.
const std::vector<Byte>& stcrcCostKinds() {
    static const std::vector<Byte> kinds{1, 10, 12};
    return kinds;
}

// Whether the session's user may see cost prices.
bool stcrcSeesCosts() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() && session->IsAllow("stcReportCostPrices");
}

// The costing flag of a line: a transfer takes no part when the costing runs
// over all warehouses together.
TSQLText stcrcCostingFlag(bool vBypassWarehouses) {
    return vBypassWarehouses ? TSQLText("case when \"BtmcMnoKind\" = 14 then 0 else \"BtmcMnoCosting\" end")
                             : TSQLText("\"BtmcMnoCosting\"");
}

// The window the costing runs over: per material and warehouse (or per
// material), in date, bill and line order.
TSQLText stcrcCostWindow(bool vBypassWarehouses) {
    return vBypassWarehouses
               ? TSQLText("window w as (partition by \"BtmcElement\" order by \"BtmcDate\", \"BtmcMaster\", "
                          "\"BtmcNumber\")")
               : TSQLText("window w as (partition by \"BtmcWarehouse\", \"BtmcElement\" order by \"BtmcDate\", "
                          "\"BtmcMaster\", \"BtmcNumber\")");
}

// vqeCost of the line under way vWay (0, 1, 2) over the window w.
TSQLText stcrcCostCall(bool vBypassWarehouses, Integer vWay) {
    return prmSQL::FormatSQL(TSQLText("vqeCost((%s, %d, \"BtmcMnoKind\", \"BtmcDebit\", \"BtmcCredit\", \"BtmcPrice\", "
                                      "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '{}')) over w"),
                             {stcrcCostingFlag(vBypassWarehouses), vWay});
}

// The members of the costing result; the quantities are not cost figures.
struct TStcrcCostColumn {
    const char* Name;
    bool Quantity;
    bool Text;
};
const TStcrcCostColumn stcrcCostColumns[] = {
    {"Debit", true, false},  {"Credit", true, false},      {"SumDebit", true, false},     {"SumCredit", true, false},
    {"Price", false, false}, {"TotalDebit", false, false}, {"TotalCredit", false, false}, {"CostPrice", false, false},
    {"Stock", false, false}, {"SumStock", false, false},   {"Profit", false, false},      {"SumProfit", false, false},
    {"Serial", true, false}, {"Stack", false, true},
};

} // namespace

// ---- TrepCostBilItems ----------------------------------------------------------------------------

void TrepCostBilItems::DoGatherReportParams() {
    TrepBilItems::DoGatherReportParams();
    SetParam("CostID", prmCostID);
    SetParam("BypassWarehouseCosting", prmBypassWarehouseCosting, false);
}

TvqaGather TrepCostBilItems::MakeGather() {
    const Integer way = prmCostID == 1 || prmCostID == 2 ? prmCostID : 0;
    const bool sees = stcrcSeesCosts();

    TvqaGather inner(TSQLName("BilItems"));
    inner.RegisterField(std::vector<TSQLName>{"SesUser", "JurIsLocked", "JurElmDebit", "JurElmCredit", "BilID",
                                              "BilJournal", "BilMuniment", "JurMunNumber", "BilDate", "BilAccount",
                                              "BilBranch", "BilToBranch", "BilSubAccount", "BilWarehouse",
                                              "BilToWarehouse", "BilDoc", "BilNote", "BilRefID"});
    inner.RegisterField(std::vector<TSQLName>{"BilCost", "BilDebit", "BilCredit", "BilCurDebit", "BilCurCredit",
                                              "BilCur", "BilEqu", "BilDiscountRate", "BilDiscount", "BilCommission",
                                              "BilAccDealer", "BilCount", "BilRound", "BilCreateDate"});
    // The bill's taxes, internal payment and prints, which the bill lines'
    // cells read as they read them in the lines report.
    inner.RegisterField(std::vector<TSQLName>{"BtxdRates", "BtxdValue", "BiplValue", "BiplPay", "BiplPayMuniment",
                                              "PrntCount"});
    inner.RegisterField(std::vector<TSQLName>{
        "BtmMaster",     "BtmNumber",   "BtmMuniment",     "BtmBarcode", "BtmBranch",    "BtmElement",
        "BtmUnity",      "BtmCategory", "BtmVariety",      "BtmBatch",   "BtmWarehouse", "BtmAccount",
        "BtmSubAccount", "BtmDate",     "BtmQnt",          "BtmUntSize", "BtmDebit",     "BtmCredit",
        "BtmCur",        "BtmEqu",      "BtmDiscountRate", "BtmNote",    "BtmIsAuto"});
    inner.RegisterField(std::vector<TSQLName>{"BtmIncrementRate", "BtmTaxRate", "BtsSerial"});
    DoGatherSerialsSQL(inner);
    // The purchase side of the trade only for users with the right.
    const char* const prices[] = {"BtmPrice", "BtmDiscount", "BtmIncrement", "BtmTax", "BtmTotal", "BtmCurTotal"};
    if (sees) {
        for (const char* name : prices)
            inner.RegisterField(TSQLName(std::string(name)));
    } else {
        std::string kinds;
        if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
            for (const Integer kind : session->Muniments().EnumKinds(stcrcCostKinds()))
                kinds += (kinds.empty() ? "" : ",") + std::to_string(kind);
        const TSQLText array = TSQLText::Trusted("{" + kinds + "}");
        for (const char* name : prices) {
            const TSQLText field = TSQLText::Trusted(name);
            inner.RegisterField(TSQLText("case when \"BtmMuniment\" = any ('%s') then 0 else \"%s\" end \"%s\""),
                                {array, field, field});
        }
    }
    // The costing: every member for users who see costs, else the quantities alone.
    const TSQLText cost = stcrcCostCall(prmBypassWarehouseCosting, way);
    if (sees) {
        inner.RegisterField(TSQLText("(%s).*"), {cost});
    } else {
        for (const TStcrcCostColumn& column : stcrcCostColumns) {
            const TSQLText name = TSQLText::Trusted(column.Name);
            if (column.Quantity)
                inner.RegisterField(TSQLText("(%s).\"%s\" \"%s\""), {cost, name, name});
            else
                inner.RegisterField(column.Text ? TSQLText("''::text \"%s\"") : TSQLText("0::numeric \"%s\""), {name});
        }
    }
    inner.RegisterJoin(TSQLText("left join \"viewBtmCostCTE\" on \"BtmcMaster\" = \"BtmMaster\" and \"BtmcNumber\" = "
                                "\"BtmNumber\""));
    inner.RegisterJoin(TSQLText("left join \"viewBillsEX\" on \"BilID\" = \"BtmMaster\""));
    (void)GatherDescSQL(inner, "BilItems", "BilItems", "BtmMaster", "BtmNumber");
    if (!rtl::Trim(prmMaterialsArr).empty())
        inner.FilterCustom(TSQLText("\"BtmElement\" = any(") +
                           inner.BindIntArray(vqaClasses::ReadIntArray(prmMaterialsArr, "MaterialsArr")) + ")");
    inner.RegisterWindow(stcrcCostWindow(prmBypassWarehouseCosting));

    // The lines the report lists: the bill-line filters with every join they
    // need, on a statement of their own.
    TvqaGather keys(TSQLName("BilItems"));
    keys.RegisterField(std::vector<TSQLName>{"BtmMaster", "BtmNumber"});
    keys.RegisterJoin(TSQLText("left join \"viewBills\" on \"BilID\" = \"BtmMaster\""));
    stcClasses::ApplyBilItemsParams(keys, stcrcParamsRef(*this));

    TvqaGather gather(TSQLName("BtmView"));
    gather.RegisterWithStatement(TSQLText("\"BtmView\" as (%s)"), {inner.MakeSelectSQL()}, false);
    gather.AddBinds(inner);
    gather.RegisterField(TSQLName("*"));
    if (!keys.Where.empty()) {
        gather.FilterCustom(TSQLText("(\"BtmMaster\", \"BtmNumber\") in (%s)"), {keys.MakeSelectSQL()});
        gather.AddBinds(keys);
    }
    gather.RegisterOrder(std::vector<TSQLName>{"BtmDate", "BtmMaster", "BtmNumber"}, false);
    DoGatherSQL(gather);
    return gather;
}

void TrepCostBilItems::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    for (const char* name : {"BilCost", "SumDebit", "SumCredit", "TotalDebit", "TotalCredit", "CostPrice", "Stock",
                             "SumStock", "Profit", "SumProfit"})
        if (AGroups->FindLayout(name) == nullptr)
            AGroups->CreateLayout("Bills", money, name, nullptr, 0, 0, nullptr, {}, {}, "", name);
    AGroups->CreateLayout("Bills", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "Stack", nullptr, 0, 0, nullptr, {}, {},
                          "", "Stack");
    // The material's quantity after the line, over every line of the costing.
    if (TkvrLayout* balance = AGroups->FindLayout("MatBalance"))
        balance->SetOnRequest([this](TkvrCell* Cell) {
            if (HasRow()) Cell->SetAsCurrency(MoneyOf("SumDebit") - MoneyOf("SumCredit"));
        });
}

void TrepCostBilItems::DoInitRequests() {
    TrepBilItems::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name : {"BilCost", "SumDebit", "SumCredit", "TotalDebit", "TotalCredit", "CostPrice", "Stock",
                             "SumStock", "Profit", "SumProfit", "Stack"})
        (void)TvqDBRequest::Create(this, name, command);
}

// ---- TrepSerials ---------------------------------------------------------------------------------

void TrepSerials::DoGatherReportParams() {
    TrepBilItems::DoGatherReportParams();
    SetParam("Serial", prmSerial);
}

void TrepSerials::DoGatherSQL(TvqaGather& vGather) {
    // One row per serial: the serials are the main table, their lines joined first.
    vGather.TableName = TSQLName("BtmSerials");
    vGather.RegisterField(std::vector<TSQLName>{"BtsIndex", "BtsSerialID"});
    vGather.RegisterJoin(TSQLText("inner join \"BilItems\" on \"BtmMaster\" = \"BtsMaster\" and \"BtmNumber\" = "
                                  "\"BtsNumber\""),
                         true);
    stcReports::FilterLike(vGather, TSQLName("BtsSerial"), prmSerial);
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"BtmDate", "BtmMaster", "BtmNumber", "BtsIndex"}, false);
}

void TrepSerials::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Serial ids are 64-bit: the id as text and as the cell's data.
    AGroups->CreateLayout(
        "Bills", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "BtsSerialID",
        [this](TkvrCell* Cell) {
            if (!HasRow()) return;
            const Int64 id = Int64Of("BtsSerialID");
            Cell->SetAsString(std::to_string(id));
            Cell->SetDataID(id);
        },
        0, 0, nullptr, {}, {}, "", "BtsSerialID");
}

void TrepSerials::DoInitRequests() {
    TrepBilItems::DoInitRequests();
}

// ---- the material cost reports ---------------------------------------------------------------------

namespace {

const TpmrReportTable stcrcMatCostCompareTable("TrepMatCostCompare", &TpmrCustomReport::Table);
const TpmrReportTable stcrcMatCostBalancesTable("TrepMatCostBalances", &TpmrCustomReport::Table);

constexpr TColor stcrcBookColor = 0xEEEEEE;

// Shows the status text while it lives.
class TStcrcStatus {
public:
    explicit TStcrcStatus(const std::string& vText) { prmEngines::ShowStatus(vText); }
    ~TStcrcStatus() { prmEngines::HideStatus(); }
    TStcrcStatus(const TStcrcStatus&) = delete;
    TStcrcStatus& operator=(const TStcrcStatus&) = delete;
};

// The statements of a report run at once: each but the one the report
// runs itself on a further connection of its own, and every one reading the
// snapshot of the session's transaction, so that a bill committed while
// they run is in none of them. Inside an open transaction of the session,
// or where the server refuses a further connection or the snapshot, a
// statement runs on the session's connection in its turn. The session's
// transaction ends with this (the commands' rows stay with them).
class TStcrcStatements {
public:
    // Up to vSides further connections.
    TStcrcStatements(TkvcSQLTransaction& vSession, size_t vSides) : FSession(vSession) {
        const TkvcSQLConnection* own = vSession.Connection();
        TAccAgent* agent = vqaClasses::AccAgent();
        if (own == nullptr || agent == nullptr || vSession.Active() || own->StartCount() > 0) return;
        try {
            for (size_t i = 0; i < vSides; ++i) {
                FConnections.push_back(agent->CreateConnection());
                FSides.push_back(FConnections.back()->CreateTransaction());
            }
            FSnapshot.Open(vSession);
        } catch (const std::exception& vError) {
            (void)prmClasses::LogError(true, std::string("The cost report runs its statements one after the other "
                                                         "on the session's connection: ") +
                                                 vError.what());
            FSnapshot.Close();
            FSides.clear();
            FConnections.clear();
        }
    }
    ~TStcrcStatements() {
        // The threads end before their commands, the commands before the
        // transactions they ran on.
        for (TStatement& statement : FStatements)
            if (statement.Run.valid()) statement.Run.wait();
        FStatements.clear();
        FSnapshot.Close();
    }
    TStcrcStatements(const TStcrcStatements&) = delete;
    TStcrcStatements& operator=(const TStcrcStatements&) = delete;

    // The statement of vGather, on the next further connection that joins
    // the snapshot, else on the session's; its index.
    size_t Add(TvqaGather vGather) {
        TStatement& statement = FStatements.emplace_back();
        statement.Gather = std::move(vGather);
        TkvcSQLTransaction* on = &FSession;
        while (FJoined < FSides.size() && on == &FSession) {
            TkvcSQLTransaction& side = *FSides[FJoined++];
            if (FSnapshot.TryJoin(side, "The cost report runs a statement on the session's connection: ")) on = &side;
        }
        statement.Aside = on != &FSession;
        statement.Command = statement.Gather.CreateCommand(*on);
        return FStatements.size() - 1;
    }
    // Runs the statements of the further connections, each on a thread of its own.
    void Start() {
        for (TStatement& statement : FStatements)
            if (statement.Aside)
                statement.Run = std::async(std::launch::async,
                                           [command = statement.Command.get()] { (void)command->Execute(true); });
    }
    // Waits for them, then runs the session's. One whose connection failed
    // (the server dropped it) runs again on the session's connection: it
    // reads what the session's transaction reads.
    void Finish() {
        for (TStatement& statement : FStatements) {
            if (statement.Run.valid()) {
                try {
                    statement.Run.get();
                    continue;
                } catch (const std::exception& vError) {
                    (void)prmClasses::LogError(true, std::string("The cost report runs a statement again on the "
                                                                 "session's connection: ") +
                                                         vError.what());
                    statement.Command = statement.Gather.CreateCommand(FSession);
                }
            }
            (void)statement.Command->Execute(true);
        }
    }
    TkvcSQLCommand& Command(size_t vIndex) { return *FStatements[vIndex].Command; }

private:
    struct TStatement {
        TvqaGather Gather;
        bool Aside = false;
        std::unique_ptr<TkvcSQLCommand> Command;
        std::future<void> Run;
    };
    TkvcSQLTransaction& FSession;
    std::vector<std::unique_ptr<TkvcSQLConnection>> FConnections;
    std::vector<std::unique_ptr<TkvcSQLTransaction>> FSides;
    vqaClasses::TAccSharedSnapshot FSnapshot;
    size_t FJoined = 0;
    std::vector<TStatement> FStatements;
};

// Every buffer's balances cleared.
void stcrcClearBalances(TMatBuffers& vBuffers) {
    for (Integer i = 0; i < vBuffers.Count(); ++i) {
        TMatBuffer* buffer = vBuffers.Items(i);
        buffer->Balance = TBalance();
        buffer->PriorBalance = TBalance();
        buffer->AfterBalance = TBalance();
        buffer->Total = TBalance();
    }
}

// The buffers' balance statement for the report's bag (that of
// TMatBuffers::FillBalances), added to vStatements.
size_t stcrcAddBalances(TStcrcStatements& vStatements, const TMatBuffers& vBuffers,
                        const std::shared_ptr<IMiscParams>& vParams) {
    TvqaGather gather = stcClasses::GatherMatBalancesSQL(vParams);
    if (vBuffers.GetFilterDescriptors())
        gather.FilterCustom(TSQLText("\"BtmElement\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(vBuffers.ElmStringArr(), "materials")) + ")");
    return vStatements.Add(std::move(gather));
}

// The rows of that statement into the cached materials.
void stcrcLoadBalances(TMatBuffers& vBuffers, TkvcSQLCommand& vCommand) {
    const TkvcField* element = vCommand.Field("BtmElement");
    for (; !vCommand.Done(); (void)vCommand.Next()) {
        TMatBuffer* buffer = vBuffers.Find(kvFields::ReadAsInteger(element));
        if (buffer != nullptr) buffer->LoadBalance(vCommand);
    }
}

// The ids of the filter items named vName that keep their value (not the
// "other than" ones), as array text; "" when there are none.
std::string stcrcFilterIDs(const TCustomSQLFilters& vFilters, const std::string& vName) {
    std::vector<Int64> ids;
    for (Integer i = 0; i < vFilters.Count(); ++i) {
        const TCustomSQLFilter* filter = vFilters.Items(i);
        if (filter->Name() != vName || filter->Compare() == 5 || filter->AsData() == 0) continue;
        ids.push_back(filter->AsData());
    }
    return ids.empty() ? std::string() : vqaClasses::IntArrayText(ids);
}

// The acceptance of the cost reports: books by ShowBooks, materials by
// their balance, then the level (vKinds: goods or services first).
bool stcrcAccepted(const TrepMatCosting& vReport, const TMatBuffer& vMaterial, bool vKinds) {
    const TBalance& balance = vMaterial.Balance;
    bool accepted;
    if (vMaterial.IsBook)
        accepted = vReport.prmShowBooks && (vReport.prmShowEmpty || !balance.IsEmpty());
    else
        accepted = (vReport.prmShowEmpty && balance.IsEmpty()) || (vReport.prmShowZero && balance.IsZero()) ||
                   (vReport.prmShowDebit && balance.GetValue() > Currency()) ||
                   (vReport.prmShowCredit && balance.GetValue() < Currency());
    if (vKinds) {
        if (!vReport.prmShowMaterials) accepted = accepted && vMaterial.IsService;
        if (!vReport.prmShowServices) accepted = accepted && !vMaterial.IsService;
    }
    if (vReport.prmAccLevel != 0) accepted = accepted && vMaterial.Level < vReport.prmAccLevel;
    return accepted;
}

// A currency layout of group "Materials" reading the current material.
void stcrcMatLayout(TstcReport& vReport, TpmrGroups* vGroups, const TkvrLayoutClass& vClass, const char* vName,
                    std::function<void(TMatBuffer&, TkvrCell*)> vFill) {
    vGroups->CreateLayout(
        "Materials", vClass, vName,
        [&vReport, vFill = std::move(vFill)](TkvrCell* Cell) {
            if (TMatBuffer* material = vReport.GetMatBuffers()->Current()) vFill(*material, Cell);
        },
        0, 0, nullptr, {}, {}, "", "");
}

void stcrcMoney(TstcReport& vReport, TpmrGroups* vGroups, const char* vName,
                std::function<Currency(const TMatBuffer&)> vValue) {
    stcrcMatLayout(vReport, vGroups, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), vName,
                   [vValue = std::move(vValue)](TMatBuffer& m, TkvrCell* Cell) { Cell->SetAsCurrency(vValue(m)); });
}

// The balance and value layouts both cost reports show, in their order.
void stcrcBalanceLayouts(TstcReport& vReport, TpmrGroups* vGroups) {
    using M = const TMatBuffer&;
    const TkvrLayoutClass text = kvrClasses::LayoutClassOf<TpmrTextLayout>();
    stcrcMoney(vReport, vGroups, "MatDebit", [](M m) { return m.Balance.Debit; });
    stcrcMoney(vReport, vGroups, "MatCredit", [](M m) { return m.Balance.Credit; });
    stcrcMoney(vReport, vGroups, "MatBalance", [](M m) { return m.Balance.GetValue(); });
    stcrcMatLayout(vReport, vGroups, text, "MatBalanceByUnits", [&vReport](TMatBuffer&, TkvrCell* Cell) {
        Cell->SetAsString(vReport.GetMatBuffers()->DecodeQnt());
    });
    stcrcMatLayout(vReport, vGroups, text, "MatBalanceByDefUnit", [&vReport](TMatBuffer&, TkvrCell* Cell) {
        Cell->SetAsString(vReport.GetMatBuffers()->DecodeQntDefUnity());
    });
    stcrcMoney(vReport, vGroups, "MatTotalDebit", [](M m) { return m.Total.Debit; });
    stcrcMoney(vReport, vGroups, "MatTotalCredit", [](M m) { return m.Total.Credit; });
    stcrcMoney(vReport, vGroups, "MatTotal", [](M m) { return m.Total.GetValue(); });
}

// The row data of a material row; rows below the top level are locked with the tree.
void stcrcRowData(TkvrFetch& Fetch, const TMatBuffer& vMaterial, bool vShowBooks) {
    pmrClasses::FillRowData(Fetch.Data, 0, 0, vMaterial.ID, 0, vMaterial.IsBook ? stcrcBookColor : clNone, clNone,
                            false);
    if (vShowBooks) Fetch.Locked = vMaterial.Level != 0;
}

// The costing members of a cost compare row, by way, under the names its
// fetch reads them: the first in first out way's with the suffix "_1", the
// last in first out way's with "_2".
struct TStcrcCompareColumn {
    const char* Way;
    const char* Member;
    const char* Name;
};
const TStcrcCompareColumn stcrcCompareColumns[] = {
    {"WACost", "TotalDebit", "TotalDebit"},    {"WACost", "TotalCredit", "TotalCredit"},
    {"WACost", "CostPrice", "CostPrice"},      {"WACost", "SumStock", "SumStock"},
    {"WACost", "SumProfit", "SumProfit"},      {"FIFOCost", "CostPrice", "CostPrice_1"},
    {"FIFOCost", "SumStock", "SumStock_1"},    {"FIFOCost", "SumProfit", "SumProfit_1"},
    {"FIFOCost", "Stack", "Stack_1"},          {"LIFOCost", "CostPrice", "CostPrice_2"},
    {"LIFOCost", "SumStock", "SumStock_2"},    {"LIFOCost", "SumProfit", "SumProfit_2"},
    {"LIFOCost", "Stack", "Stack_2"},
};

} // namespace

// ---- TrepMatCostCompare ----------------------------------------------------------------------------

void TrepMatCostCompare::InitCache() {
    TrepMatCosting::InitCache();
    InitCacheArrays(TvqaCacheItems{ccaBranches});
}

TvqaGather TrepMatCostCompare::MakeGather() {
    const bool bypass = prmBypassWarehouseCosting;
    // The costing of every line of the materials, in the costing's order,
    // and whether the line is the latest the filters keep of its material
    // (and warehouse): the rows kept are those lines', in the window's order,
    // so that the server sorts the lines once, before the costing, and never
    // the costing's records.
    TvqaGather inner(TSQLName("viewBtmCostCTE"));
    inner.RegisterField(bypass ? std::vector<TSQLName>{"BtmcElement"}
                               : std::vector<TSQLName>{"BtmcWarehouse", "BtmcElement"});
    const char* const names[] = {"WACost", "FIFOCost", "LIFOCost"};
    for (Integer way = 0; way < 3; ++way)
        inner.RegisterField(TSQLText("%s \"%s\""), {stcrcCostCall(bypass, way), TSQLText::Trusted(names[way])});
    if (!rtl::Trim(prmMaterialsArr).empty())
        inner.FilterCustom(TSQLText("\"BtmcElement\" = any(") +
                           inner.BindIntArray(vqaClasses::ReadIntArray(prmMaterialsArr, "MaterialsArr")) + ")");
    inner.RegisterWindow(stcrcCostWindow(bypass));

    TvqaGather gather(TSQLName("BtmcCTE"));
    if (const TvqaGather filters = stcClasses::ApplyBilItemsParams(stcrcParamsRef(*this));
        filters.Where.empty() && filters.Joins.empty() && filters.WithStatement.empty()) {
        // Every line is kept: the last of each window.
        inner.RegisterField(TSQLText("lead(true) over w is null \"BtmcIsLast\""), {});
    } else {
        // The latest line the filters keep, by its keys, with the bills'
        // view the filters read.
        TvqaGather last(TSQLName("BilItems"));
        last.RegisterField(
            bypass ? TSQLText("distinct on (\"BtmElement\") \"BtmMaster\", \"BtmNumber\"")
                   : TSQLText("distinct on (\"BtmWarehouse\", \"BtmElement\") \"BtmMaster\", \"BtmNumber\""),
            {});
        last.RegisterJoin(TSQLText("left join \"viewBills\" on \"BilID\" = \"BtmMaster\""));
        stcClasses::ApplyBilItemsParams(last, stcrcParamsRef(*this));
        if (!bypass) last.RegisterOrder(TSQLName("BtmWarehouse"));
        last.RegisterOrder(TSQLName("BtmElement"));
        last.RegisterOrder(std::vector<TSQLName>{"BtmDate", "BtmMaster", "BtmNumber"}, true);
        gather.RegisterWithStatement(TSQLName("BtmcLast"), last.MakeSelectSQL(), false);
        gather.AddBinds(last);
        inner.RegisterField(TSQLText("\"BtmMaster\" is not null \"BtmcIsLast\""), {});
        inner.RegisterJoin(TSQLText(
            "left join \"BtmcLast\" on \"BtmMaster\" = \"BtmcMaster\" and \"BtmNumber\" = \"BtmcNumber\""));
    }
    gather.RegisterWithStatement(TSQLName("BtmcCTE"), inner.MakeSelectSQL(), false);
    gather.AddBinds(inner);
    if (!bypass) gather.RegisterField(TSQLText("\"BtmcWarehouse\" \"BtmWarehouse\""), {});
    gather.RegisterField(TSQLText("\"BtmcElement\" \"BtmElement\""), {});
    // The members DetailFetch reads, each turned into text once a row by
    // the server: the costing's record has fourteen a way.
    for (const TStcrcCompareColumn& column : stcrcCompareColumns)
        gather.RegisterField(TSQLText("(\"%s\"::CostData).\"%s\" \"%s\""),
                             {TSQLText::Trusted(column.Way), TSQLText::Trusted(column.Member),
                              TSQLText::Trusted(column.Name)});
    gather.FilterCustom(TSQLText("\"BtmcIsLast\""));
    if (!bypass) gather.RegisterOrder(TSQLName("BtmcWarehouse"));
    gather.RegisterOrder(TSQLName("BtmcElement"));
    return gather;
}

void TrepMatCostCompare::Start() {
    TrepMatCosting::Start();
    TMatBuffers& buffers = *GetMatBuffers();
    stcrcClearBalances(buffers);
    TkvcSQLCommand* command = DetailCMD();
    TkvcSQLTransaction* transaction = command != nullptr ? command->Transaction() : nullptr;
    if (transaction == nullptr) throw Exception("Cannot compute the costs: not connected");
    // The quantities are read on a further connection while the session's
    // computes the costs.
    TStcrcStatements statements(*transaction, 1);
    const size_t balances = stcrcAddBalances(statements, buffers, stcrcParamsRef(*this));
    statements.Start();
    {
        const TStcrcStatus status("compute costs");
        const TvqaGather gather = MakeGather();
        command->SetSQLText(gather.MakeSelectSQL().str());
        gather.Bind(*command);
        (void)command->Execute(true);
    }
    statements.Finish();
    stcrcLoadBalances(buffers, statements.Command(balances));
}

void TrepMatCostCompare::Finish() {
    TrepMatCosting::Finish();
}

bool TrepMatCostCompare::MatAccepted() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    return material != nullptr && stcrcAccepted(*this, *material, false);
}

void TrepMatCostCompare::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    SetMaterial(kvFields::ReadAsInteger(command->Field("BtmElement")));
    if (!MatAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    TMatBuffer* m = GetMatBuffers()->Current();
    const auto money = [command](const char* vName) { return kvFields::ReadAsCurrency(command->Field(vName)); };
    m->Total = TBalance(money("TotalDebit"), money("TotalCredit"));
    m->WACost = money("CostPrice");
    m->WAStockValue = money("SumStock");
    m->WAProfit = money("SumProfit");
    m->FIFOCost = money("CostPrice_1");
    m->FIFOStockValue = money("SumStock_1");
    m->FIFOProfit = money("SumProfit_1");
    m->FIFOStack = kvFields::ReadAsString(command->Field("Stack_1"));
    m->LIFOCost = money("CostPrice_2");
    m->LIFOStockValue = money("SumStock_2");
    m->LIFOProfit = money("SumProfit_2");
    m->LIFOStack = kvFields::ReadAsString(command->Field("Stack_2"));
    stcrcRowData(Fetch, *m, prmShowBooks);
}

void TrepMatCostCompare::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatCosting::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using M = const TMatBuffer&;
    AGroups->CreateLayout(
        "Materials", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "BtmWarehouse",
        [this](TkvrCell* Cell) {
            const TkvcSQLCommand* command = DetailCMD();
            if (prmBypassWarehouseCosting || command == nullptr || command->Done()) return;
            const Integer warehouse = kvFields::ReadAsInteger(command->Field("BtmWarehouse"));
            if (warehouse == 0) return;
            Cell->SetAsString(ElementsCacheItems(warehouse));
            Cell->SetDataID(warehouse);
        },
        0, 0, nullptr, {}, {}, "", "");
    stcrcBalanceLayouts(*this, AGroups);
    // The material's own way: 1 FIFO, 2 LIFO, else weighted average.
    const auto own = [](M m, Currency vWA, Currency vFIFO, Currency vLIFO) {
        return m.CostWay == 1 ? vFIFO : m.CostWay == 2 ? vLIFO : vWA;
    };
    stcrcMoney(*this, AGroups, "MatCost", [own](M m) { return own(m, m.WACost, m.FIFOCost, m.LIFOCost); });
    stcrcMoney(*this, AGroups, "MatStockValue",
               [own](M m) { return own(m, m.WAStockValue, m.FIFOStockValue, m.LIFOStockValue); });
    stcrcMoney(*this, AGroups, "MatProfit", [own](M m) { return own(m, m.WAProfit, m.FIFOProfit, m.LIFOProfit); });
    stcrcMoney(*this, AGroups, "MatWACost", [](M m) { return m.WACost; });
    stcrcMoney(*this, AGroups, "MatWAStockValue", [](M m) { return m.WAStockValue; });
    stcrcMoney(*this, AGroups, "MatWAProfit", [](M m) { return m.WAProfit; });
    const TkvrLayoutClass text = kvrClasses::LayoutClassOf<TpmrTextLayout>();
    stcrcMoney(*this, AGroups, "MatFIFOCost", [](M m) { return m.FIFOCost; });
    stcrcMoney(*this, AGroups, "MatFIFOStockValue", [](M m) { return m.FIFOStockValue; });
    stcrcMoney(*this, AGroups, "MatFIFOProfit", [](M m) { return m.FIFOProfit; });
    stcrcMatLayout(*this, AGroups, text, "MatFIFOStack",
                   [](TMatBuffer& m, TkvrCell* Cell) { Cell->SetAsString(m.FIFOStack); });
    stcrcMoney(*this, AGroups, "MatLIFOCost", [](M m) { return m.LIFOCost; });
    stcrcMoney(*this, AGroups, "MatLIFOStockValue", [](M m) { return m.LIFOStockValue; });
    stcrcMoney(*this, AGroups, "MatLIFOProfit", [](M m) { return m.LIFOProfit; });
    stcrcMatLayout(*this, AGroups, text, "MatLIFOStack",
                   [](TMatBuffer& m, TkvrCell* Cell) { Cell->SetAsString(m.LIFOStack); });
}

void TrepMatCostCompare::DoInitRequests() {
    TrepMatCosting::DoInitRequests();
}

// ---- TrepMatCostBalances ---------------------------------------------------------------------------

void TrepMatCostBalances::InitCache() {
    TrepMatCosting::InitCache();
    InitCacheArrays(TvqaCacheItems{ccaCurrencies});
}

void TrepMatCostBalances::Start() {
    TrepMatCosting::Start();
    TMatBuffers& buffers = *GetMatBuffers();
    if (prmShowServices) stcReports::AddServiceBuffers(buffers, stcrcParamsRef(*this));
    stcrcClearBalances(buffers);
    for (Integer i = 0; i < buffers.Count(); ++i) {
        TMatBuffer* m = buffers.Items(i);
        m->Cost = m->StockValue = m->SumStockValue = m->Profit = m->LastBuy = Currency();
        m->LastBuyCur = 0;
    }
    TkvcSQLTransaction* transaction = Transaction();
    TstcAgent* agent = stcClasses::stcAgent();
    if (transaction == nullptr || agent == nullptr) throw Exception("Cannot compute the costs: not connected");
    // The quantities and the last purchase prices are read on further
    // connections while the session's reads the cost rows.
    TStcrcStatements statements(*transaction, 2);
    const size_t balances = stcrcAddBalances(statements, buffers, stcrcParamsRef(*this));
    TvqaGather last(TSQLName("viewBuyLastPrices"));
    last.RegisterField(std::vector<TSQLName>{"BtmElement", "BtmUntSize", "BtmPrice", "BtmCur", "BtmDate"});
    const size_t prices = statements.Add(std::move(last));
    statements.Start();
    ComputeCosts(*transaction, *agent, [&] {
        statements.Finish();
        stcrcLoadBalances(buffers, statements.Command(balances));
    });
    ComputeLastPrices(statements.Command(prices));
    if (prmShowBooks) {
        FIndex = rtl::New<TTreeIndexer>(buffers);
    } else {
        std::unique_ptr<TListIndexer> list = rtl::New<TListIndexer>(buffers);
        list->SetSortID(prmMatSortID & 0xFF);
        FIndex = std::move(list);
    }
}

void TrepMatCostBalances::Finish() {
    TrepMatCosting::Finish();
}

void TrepMatCostBalances::ComputeCosts(TkvcSQLTransaction& vTransaction, TstcAgent& vAgent,
                                       const std::function<void()>& vBalances) {
    TMatBuffers& buffers = *GetMatBuffers();
    prmClasses::LogTick("ComputeCosts", [&] {
        const TStcrcStatus status("compute costs");
        TvqaGather gather(TSQLName("BtmCosts"));
        gather.RegisterFieldGroupBy(TSQLName("BmcElement"));
        // The quantities' sums are exact decimals, whose running sums are the
        // heaviest in the server's hash table (past its memory it spills the
        // groups to disk): only the balance is summed, once.
        gather.RegisterField(TSQLText("sum (\"BmcDebit\" - \"BmcCredit\") \"BmcBalance\""), {});
        gather.RegisterField(TSQLText("sum (\"BmcDebit\" * \"BmcPrice\") \"BmcTotalDebit\""), {});
        gather.RegisterField(TSQLText("sum (\"BmcCredit\" * \"BmcPrice\") \"BmcTotalCredit\""), {});
        gather.RegisterField(TSQLText("sum (\"BmcProfit\") \"BmcSumProfit\""), {});
        gather.RegisterField(TSQLText("sum (\"BmcStock\") \"BmcSumStock\""), {});
        // The cost rows' lines and bills are joined only for the filters that
        // read them: the bills' view joins its accounts and warehouses, which
        // the planner cannot leave out, for every cost row otherwise.
        TvqaGather filters(TSQLName("BtmCosts"));
        stcClasses::ApplyBilItemsParams(filters, stcrcParamsRef(*this));
        const bool filtered = !filters.Where.empty() || !filters.Joins.empty() || !filters.WithStatement.empty();
        std::vector<double> costs;
        if (filtered) {
            costs = stcClasses::LookupCosts(vAgent, prmMaterialsArr, CostsDate(), CostsWarehouses(vAgent), 0);
            gather.RegisterJoin(TSQLText("left join \"BilItems\" on \"BtmMaster\" = \"BmcMaster\" and \"BtmNumber\" = "
                                         "\"BmcNumber\""));
            gather.RegisterJoin(TSQLText("left join \"viewBills\" on \"BilID\" = \"BtmMaster\""));
            stcClasses::ApplyBilItemsParams(gather, stcrcParamsRef(*this));
        } else {
            // Unfiltered, the same scan also sums the rows the average costs
            // are taken from: those of the costs' warehouses and materials up
            // to the end of the costs' day; all rows when none of these is
            // set, whose sums are the whole ones.
            TSQLText point;
            const auto narrow = [&point](const TSQLText& vCondition) {
                point = point.empty() ? vCondition : point + " and " + vCondition;
            };
            if (const std::vector<Int64> ids = stcClasses::ReadIdSet(CostsWarehouses(vAgent)); !ids.empty())
                narrow(TSQLText("\"BmcWarehouse\" = any(") + gather.BindBigintArray(ids) + ")");
            if (const std::vector<Int64> ids = stcClasses::ReadIdSet(prmMaterialsArr); !ids.empty())
                narrow(TSQLText("\"BmcElement\" = any(") + gather.BindBigintArray(ids) + ")");
            if (const TDateTime date = CostsDate(); date != 0)
                narrow(TSQLText("\"BmcDate\" < ") + prmSQL::DateToSqlDate(TDateTime(std::floor(date) + 1)));
            if (!point.empty()) {
                gather.RegisterField(
                    TSQLText("sum (\"BmcDebit\" - \"BmcCredit\") filter (where %s) \"BmcCostBalance\""), {point});
                gather.RegisterField(TSQLText("sum (\"BmcStock\") filter (where %s) \"BmcCostStock\""), {point});
            }
        }
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(vTransaction);
        bool more = command->Execute(true);
        vBalances();
        // The fields stay while the rows pass under them: each is looked up once.
        const auto field = [&command](const char* vName) {
            const TkvcField* found = command->Field(vName);
            if (found == nullptr && !command->Done())
                throw Exception("Cannot read the costs: no field \"" + std::string(vName) + "\"");
            return found;
        };
        const TkvcField *element = field("BmcElement"), *balance = field("BmcBalance"),
                        *totalDebit = field("BmcTotalDebit"), *totalCredit = field("BmcTotalCredit"),
                        *sumStock = field("BmcSumStock"), *sumProfit = field("BmcSumProfit");
        const TkvcField* costBalance = filtered ? nullptr : command->Field("BmcCostBalance");
        const TkvcField* costStock = filtered ? nullptr : command->Field("BmcCostStock");
        if (costBalance == nullptr) costBalance = balance;
        if (costStock == nullptr) costStock = sumStock;
        for (; more && !command->Done(); more = command->Next()) {
            const Integer id = kvFields::ReadAsInteger(element);
            TMatBuffer* m = buffers.Find(id);
            if (m == nullptr) continue;
            m->Total = TBalance(kvFields::ReadAsCurrency(totalDebit), kvFields::ReadAsCurrency(totalCredit));
            double cost = 0;
            if (!filtered)
                cost =
                    stcClasses::AverageCost(kvFields::ReadAsCurrency(costBalance), kvFields::ReadAsCurrency(costStock));
            else if (id >= 0 && static_cast<size_t>(id) < costs.size())
                cost = costs[static_cast<size_t>(id)];
            m->Cost = Currency::FromDouble(cost);
            m->StockValue = m->Cost * m->Balance.GetValue();
            m->SumStockValue = kvFields::ReadAsCurrency(sumStock);
            m->Profit = kvFields::ReadAsCurrency(sumProfit);
            if (kvFields::ReadAsCurrency(balance) != m->Balance.GetValue())
                prmClasses::LogWrite("Element " + std::to_string(id) + " need cost compute");
        }
    });
}

TDateTime TrepMatCostBalances::CostsDate() {
    const TvqlFilterDataList& filters = Filters();
    return filters.Count() > 0 ? filters.MaxDate("ToDate") : prmToDate;
}

std::string TrepMatCostBalances::CostsWarehouses(TstcAgent& vAgent) {
    const TvqlFilterDataList& filters = Filters();
    std::string warehouses = stcrcFilterIDs(filters, "Warehouse");
    if (warehouses.empty())
        if (const std::string branches = stcrcFilterIDs(filters, "Branch"); !branches.empty())
            warehouses = stcClasses::LookupBrnWarehouses(vAgent, branches);
    return warehouses.empty() ? prmWarehousesArr : stcClasses::WhrArrayAgg(warehouses);
}

void TrepMatCostBalances::ComputeLastPrices(TkvcSQLCommand& vCommand) {
    TMatBuffers& buffers = *GetMatBuffers();
    prmClasses::LogTick("Compute last prices", [&] {
        TkvcSQLCommand* command = &vCommand;
        const TkvcField *element = command->Field("BtmElement"), *currency = command->Field("BtmCur"),
                        *unitSize = command->Field("BtmUntSize"), *price = command->Field("BtmPrice");
        for (bool more = true; more && !command->Done(); more = command->Next()) {
            TMatBuffer* m = buffers.Find(kvFields::ReadAsInteger(element));
            if (m == nullptr) continue;
            m->LastBuyCur = kvFields::ReadAsInteger(currency);
            double size = kvFields::ReadAsDouble(unitSize);
            if (size == 0) size = 1;
            m->LastBuy = Currency::FromDouble(kvFields::ReadAsDouble(price) / size);
        }
    });
}

bool TrepMatCostBalances::MatAccepted() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    return material != nullptr && stcrcAccepted(*this, *material, true);
}

void TrepMatCostBalances::DetailFetch(TkvrFetch& Fetch) {
    if (!FIndex) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.IsFirst())
        FIndex->First();
    else
        FIndex->Next();
    if (FIndex->Eof()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    GetMatBuffers()->SetCurrent(static_cast<TMatBuffer*>(FIndex->Current()));
    if (!MatAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    stcrcRowData(Fetch, *GetMatBuffers()->Current(), prmShowBooks);
}

void TrepMatCostBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatCosting::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using M = const TMatBuffer&;
    stcrcBalanceLayouts(*this, AGroups);
    stcrcMoney(*this, AGroups, "MatCost", [](M m) { return m.Cost; });
    stcrcMatLayout(*this, AGroups, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), "MatCurrentCost",
                   [this](TMatBuffer&, TkvrCell* Cell) { Cell->SetAsCurrency(GetMatBuffers()->GetCurrentCost()); });
    stcrcMoney(*this, AGroups, "MatStockValue", [](M m) { return m.StockValue; });
    stcrcMoney(*this, AGroups, "MatSumStockValue", [](M m) { return m.SumStockValue; });
    stcrcMoney(*this, AGroups, "MatProfit", [](M m) { return m.Profit; });
    stcrcMoney(*this, AGroups, "MatLastBuy", [](M m) { return m.LastBuy; });
    stcrcMatLayout(*this, AGroups, kvrClasses::LayoutClassOf<TpmrTextLayout>(), "MatLastBuyCur",
                   [this](TMatBuffer& m, TkvrCell* Cell) {
                       if (m.LastBuyCur > 0 && static_cast<size_t>(m.LastBuyCur) < CurrenciesArr.size())
                           Cell->SetAsString(CurrenciesArr[static_cast<size_t>(m.LastBuyCur)].Name);
                   });
}
