// The material balance reports (part of the unit stcReports).

#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/stock/agent/stcClasses.h"

#include "core/model/vqeBuffers.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkTypes.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the material reports: balances, the full tree, a comparison across the values of one bill
// line dimension, barcodes and supplier prices. Start fills the figures or runs the query,
// DetailFetch steps to the next row and makes its material current, and the cells read that
// material or the current row of the detail command. The material buffers outlive a run, so old
// balances are cleared before new ones are filled. Barcodes and supplier prices reuse the start
// and cells of the balance report but walk their own detail command instead of the index.
const TpmrReportTable stcrbMatBalancesTable("TrepMatBalances", &TpmrCustomReport::Table);
const TpmrReportTable stcrbMatTreeTable("TrepMatTree", &TpmrCustomReport::Table);

// Light grey, the row colour of a book.
constexpr TColor stcrbBookColor = 0xEEEEEE;

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> stcrbParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner gives a pointer that counts no references and
    // deletes nothing. A copy must therefore not be kept longer than the report.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// Moves vIndex to the fetch's material (the first on the first fetch, else
// the next) and makes it vBuffers' current one. False, with the index left
// as it is or the fetch ended, when there is no row to fill: the index ran
// out or the fetch does not take the row.
bool stcrbStepToMaterial(TkvrFetch& Fetch, TBufIndexer& vIndex, TMatBuffers& vBuffers) {
    if (Fetch.IsFirst())
        vIndex.First();
    else
        vIndex.Next();
    if (vIndex.Eof()) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    // The index has already moved at this point, so a row that is not taken leaves the current
    // material unchanged and the next fetch goes on with the material after it.
    if (!Fetch.Accepted()) return false;
    // Both the acceptance test and the cells ask for the current material, so it has to be set
    // before either of them runs.
    vBuffers.SetCurrent(static_cast<TMatBuffer*>(vIndex.Current()));
    return true;
}

// The row of material vMaterial, books shaded.
void stcrbFillMaterialRow(TkvrFetch& Fetch, const TMatBuffer& vMaterial) {
    pmrClasses::FillRowData(Fetch.Data, 0, 0, vMaterial.ID, 0, vMaterial.IsBook ? stcrbBookColor : clNone, clNone,
                            false);
}

} // namespace

// ---- the services among the materials ----------------------------------------------------------

namespace stcReports {

// Adds a buffer for each service of the view that the buffers do not hold yet. A service kept from
// an earlier run is left alone, so calling this at every start makes no duplicates.
void AddServiceBuffers(TMatBuffers& vBuffers, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction* transaction = vBuffers.Transaction();
    if (transaction == nullptr) return;
    TvqaGather gather("viewMatServices");
    for (const char* field :
         {"ElmID", "ElmName", "ElmCode", "ElmIsBook", "ElmParent", "ElmBarcode", "ElmDepartment", "AttName", "AttOID",
          "MtuUnity"})
        gather.RegisterField(TSQLName(field));
    // These three columns give a service row the names a material row has: the service flag is
    // fixed to true, the class comes from MtsClass and the cost way is 0. LoadInfo reads the
    // buffer from this same command.
    gather.RegisterField(TSQLName(TSQLText("true \"ElmIsService\"")));
    gather.RegisterField(TSQLName(TSQLText("\"MtsClass\" \"MatClass\"")));
    gather.RegisterField(TSQLName(TSQLText("0 \"ElmCostWay\"")));
    // An absent or blank list restricts nothing. A criterion that nothing passes arrives as {-1},
    // which leaves no service.
    for (const char* key : {"MaterialsArr", "BilMaterialsArr", "DscMatFilter"}) {
        const IParamItem* item = vParams ? vParams->ItemOfName(key) : nullptr;
        const std::string text = item != nullptr ? rtl::Trim(item->GetAsString()) : std::string();
        if (!text.empty())
            gather.FilterCustom(TSQLText("\"ElmID\" = any(") +
                                gather.BindIntArray(vqaClasses::ReadIntArray(text, key)) + ")");
    }
    // Left joins, so a service without a unit of exchange 1 or without an image still gets its
    // row. If several units have exchange 1, the service comes back several times and the Find
    // below keeps the first row.
    gather.RegisterJoin("left join \"MatUnits\" on \"MtuElement\" = \"ElmID\" and \"MtuExchange\" = 1");
    gather.RegisterJoin("left join \"Attachments\" on \"AttID\" = \"ElmImage\"");
    gather.RegisterOrder(TSQLName("ElmID"));
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        if (vBuffers.Find(kvFields::ReadAsInteger(command->Field("ElmID"))) != nullptr) continue;
        std::unique_ptr<TElmBuffer> buffer = vBuffers.CreateBuffer();
        buffer->LoadInfo(*command);
        (void)vBuffers.Add(std::move(buffer));
    }
}

} // namespace stcReports

// ---- TrepMatBalances ---------------------------------------------------------------------------

void TrepMatBalances::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    // The base has read these options with false for a missing one. Reading them again with true
    // makes a bag that names none of them show books, materials, services and every kind of
    // balance.
    SetParam("ShowBooks", prmShowBooks, true);
    SetParam("ShowEmpty", prmShowEmpty, true);
    SetParam("ShowZero", prmShowZero, true);
    SetParam("ShowDebit", prmShowDebit, true);
    SetParam("ShowCredit", prmShowCredit, true);
    SetParam("ShowMaterials", prmShowMaterials, true);
    SetParam("ShowServices", prmShowServices, true);
    SetParam("AccLevel", prmAccLevel);
    SetParam("BalanceByType", prmBalanceByType, false);
}

void TrepMatBalances::InitCache() {
    TCustomBillsReport::InitCache();
}

void TrepMatBalances::Start() {
    TCustomBillsReport::Start();
    TMatBuffers* buffers = GetMatBuffers();
    // Services have to be in the buffers before the balances are filled and the index is made. One
    // added later would have neither figures nor a place in the walk.
    if (prmShowServices) stcReports::AddServiceBuffers(*buffers, stcrbParamsRef(*this));
    // Materials without lines in this run must not keep an earlier run's figures.
    for (Integer i = 0; i < buffers->Count(); ++i) {
        TMatBuffer* buffer = buffers->Items(i);
        buffer->Balance = TBalance();
        buffer->PriorBalance = TBalance();
        buffer->AfterBalance = TBalance();
    }
    buffers->FillBalances(stcrbParamsRef(*this));
    FIndex = CreateIndexer();
}

void TrepMatBalances::Finish() {
    TCustomBillsReport::Finish();
}

std::unique_ptr<TBufIndexer> TrepMatBalances::CreateIndexer() {
    TMatBuffers& buffers = *GetMatBuffers();
    // With books the rows follow the material tree. Without them a flat list is enough, and only
    // that list takes a sort order.
    if (prmShowBooks) return rtl::New<TTreeIndexer>(buffers);
    std::unique_ptr<TListIndexer> list = rtl::New<TListIndexer>(buffers);
    // Only the low byte chooses the order, so a sort id of 0x103 sorts as 3.
    list->SetSortID(prmMatSortID & 0xFF);
    return list;
}

// Decides whether the current material gets a row. The balance options are tested first, and the
// later tests for services, level and department can only turn a yes into a no.
bool TrepMatBalances::MatAccepted() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    if (material == nullptr) return false;
    const TBalance& balance = material->Balance;
    bool accepted;
    // A book needs ShowBooks, and with an empty balance ShowEmpty as well. Any other material
    // needs one option that fits its balance: with a value of -20 it is ShowCredit that lets it
    // in.
    if (material->IsBook)
        accepted = prmShowBooks && (prmShowEmpty || !balance.IsEmpty());
    else
        accepted = (prmShowEmpty && balance.IsEmpty()) || (prmShowZero && balance.IsZero()) ||
                   (prmShowDebit && balance.GetValue() > Currency()) ||
                   (prmShowCredit && balance.GetValue() < Currency());
    // ShowMaterials off leaves the services only and ShowServices off leaves the others only. With
    // both off no row remains.
    if (!prmShowMaterials) accepted = accepted && material->IsService;
    if (!prmShowServices) accepted = accepted && !material->IsService;
    // The comparison is strict and top rows have level 0, so an AccLevel of 2 keeps levels 0 and
    // 1. An AccLevel of 0 sets no limit.
    if (prmAccLevel != 0) accepted = accepted && material->Level < prmAccLevel;
    if (prmDepartment != 0) accepted = accepted && material->Department == prmDepartment;
    return accepted;
}

void TrepMatBalances::DetailFetch(TkvrFetch& Fetch) {
    // Start makes the index. Without one the section ends at once instead of walking nothing.
    if (!FIndex) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    TMatBuffers* buffers = GetMatBuffers();
    if (!stcrbStepToMaterial(Fetch, *FIndex, *buffers)) return;
    if (!MatAccepted()) {
        // The index stays on the refused material, and the next fetch moves on from it.
        Fetch.AcceptMode = acmSkip;
        return;
    }
    const TMatBuffer* material = buffers->Current();
    stcrbFillMaterialRow(Fetch, *material);
    if (prmShowBooks) Fetch.Locked = material->Level > 0;
}

TkvrProfilerClass TrepMatBalances::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

void TrepMatBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Tag 0 registers the material descriptors along with the material cells.
    RegisterMatLayout(AGroups, 0);
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass text = kvrClasses::LayoutClassOf<TpmrTextLayout>();
    // A cell of the current material (every row has one).
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName,
                         std::function<void(TMatBuffer&, TkvrCell*)> vFill) {
        // The request runs long after this method has returned. It therefore captures only the
        // report and its own copy of vFill, never the locals that the helper itself sees by
        // reference.
        AGroups->CreateLayout(
            "Materials", vClass, vName,
            [this, vFill = std::move(vFill)](TkvrCell* Cell) {
                if (TMatBuffer* material = GetMatBuffers()->Current()) vFill(*material, Cell);
            },
            0, 0, nullptr, {}, {}, "", "");
    };
    const auto amount = [&](const char* vName, std::function<Currency(const TMatBuffer&)> vValue) {
        add(money, vName,
            [vValue = std::move(vValue)](TMatBuffer& m, TkvrCell* Cell) { Cell->SetAsCurrency(vValue(m)); });
    };
    using M = const TMatBuffer&;
    amount("MatDebit", [](M m) { return m.Balance.Debit; });
    amount("MatCredit", [](M m) { return m.Balance.Credit; });
    amount("MatBalance", [](M m) { return m.Balance.GetValue(); });
    // The quantity is split into units by the buffers for their current material, which is why the
    // material passed in is not used here.
    add(text, "MatBalanceByUnits",
        [this](TMatBuffer&, TkvrCell* Cell) { Cell->SetAsString(GetMatBuffers()->DecodeQnt()); });
    add(text, "MatBalanceByDefUnit",
        [this](TMatBuffer&, TkvrCell* Cell) { Cell->SetAsString(GetMatBuffers()->DecodeQntDefUnity()); });
    amount("MatHoldDebit", [](M m) { return m.Balance.HoldDebit; });
    amount("MatHoldCredit", [](M m) { return m.Balance.HoldCredit; });
    amount("MatHoldBalance", [](M m) { return m.Balance.HoldBalance(); });
    amount("MatAvailableDebit", [](M m) { return m.Balance.AvailableDebit(); });
    amount("MatAvailableCredit", [](M m) { return m.Balance.AvailableCredit(); });
    amount("MatAvailableBalance", [](M m) { return m.Balance.AvailableBalance(); });
    amount("MatPriorDebit", [](M m) { return m.PriorBalance.Debit; });
    amount("MatPriorCredit", [](M m) { return m.PriorBalance.Credit; });
    amount("MatPriorBalance", [](M m) { return m.PriorBalance.GetValue(); });
    amount("MatAfterDebit", [](M m) { return m.AfterBalance.Debit; });
    amount("MatAfterCredit", [](M m) { return m.AfterBalance.Credit; });
    amount("MatAfterBalance", [](M m) { return m.AfterBalance.GetValue(); });
    amount("MatCurrentDebit", [](M m) { return m.CurrentDebit(); });
    amount("MatCurrentCredit", [](M m) { return m.CurrentCredit(); });
    amount("MatCurrentBalance", [](M m) { return m.CurrentBalance(); });
    // The balance goes to one side and the other side shows zero. Debit 50 and credit 30 give
    // BalanceDebit 20 and BalanceCredit 0; debit 30 and credit 50 give 0 and 20. Equal sides give
    // zero in both.
    amount("BalanceDebit", [](M m) { return m.Balance.Debit > m.Balance.Credit ? m.Balance.GetValue() : Currency(); });
    amount("BalanceCredit",
           [](M m) { return m.Balance.Debit > m.Balance.Credit ? Currency() : m.Balance.Credit - m.Balance.Debit; });

    // One cell per unit of measure: the exchange of that unit for the material.
    TvqeSession* session = vqeSession();
    // The unit cells depend on the units stored in the database, so a report laid out without a
    // connection offers only the fixed cells above.
    if (session == nullptr || !session->Connected()) return;
    std::vector<std::string> units;
    stcReports::LoadIDNames(*session, units, "Units", "SelmID", "SelmName");
    // The array is indexed by unit id. Index 0 is no unit, and ids without a row have an empty
    // name, so neither gets a cell.
    for (size_t id = 1; id < units.size(); ++id) {
        const std::string name = rtl::Trim(units[id]);
        if (name.empty()) continue;
        const auto unit = static_cast<Integer>(id);
        // The cell's name is built from the id, for example MatUnity4 for unit 4, so renaming a
        // unit does not change the name a design refers to.
        AGroups->CreateLayout(
            "Materials", money, "MatUnity" + std::to_string(id),
            [this, unit](TkvrCell* Cell) {
                const TMatBuffer* material = GetMatBuffers()->Current();
                if (material == nullptr) return;
                // A material that does not have this unit leaves the cell unset rather than
                // showing zero.
                if (const TUnityItem* item = GetMatBuffers()->GetElmUnits().Unity(material->ID, unit))
                    Cell->SetAsCurrency(item->Exchange);
            },
            unit, 0, nullptr, {}, {}, "", name);
    }
}

// ---- TrepMatTree --------------------------------------------------------------------------------

void TrepMatTree::DoGatherReportParams() {
    TrepMatBalances::DoGatherReportParams();
    // Set after the base has read the bag, so whatever the bag says about these options is
    // overruled. The limits on level and department still apply.
    prmShowBooks = true;
    prmShowEmpty = true;
    prmShowZero = true;
    prmShowDebit = true;
    prmShowCredit = true;
    prmShowMaterials = true;
    prmShowServices = true;
}

void TrepMatTree::FixupParams() {
    TrepMatBalances::FixupParams();
    IMiscParams* params = Params();
    if (params == nullptr) return;
    const IParamItem* materials = params->ItemOfName("Materials");
    // Material is written only when Materials has a value. Otherwise a Material already in the bag
    // stays as it is.
    if (!prmClasses::ParamIsEmpty(materials))
        params->GetParam("Material")->SetAsInteger(prmClasses::ParamAsInteger(materials));
}

void TrepMatTree::InitCache() {
    TrepMatBalances::InitCache();
    // The department and group cells look names up while rows are being filled, so both caches
    // have to be loaded before the first row.
    InitCacheArrays(TvqeCacheItems{cciDepartments, cciEglGroups});
}

void TrepMatTree::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatBalances::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const TkvrLayoutClass text = kvrClasses::LayoutClassOf<TpmrTextLayout>();
    const auto add = [&](const char* vName, std::function<std::string(const TMatBuffer&)> vText) {
        AGroups->CreateLayout(
            "Materials", text, vName,
            [this, vText = std::move(vText)](TkvrCell* Cell) {
                if (const TMatBuffer* material = GetMatBuffers()->Current()) Cell->SetAsString(vText(*material));
            },
            0, 0, nullptr, {}, {}, "", "");
    };
    // Department 0 means none and gives an empty text without a lookup, here and in DepGroups.
    add("MatDepartment",
        [this](const TMatBuffer& m) { return m.Department != 0 ? ElementsCacheItems(m.Department) : std::string(); });
    add("MatGroups", [this](const TMatBuffer& m) { return GetEglNames(m.ID); });
    add("DepGroups",
        [this](const TMatBuffer& m) { return m.Department != 0 ? GetEglNames(m.Department) : std::string(); });
}

// ---- TrepMatBalanceCompare -----------------------------------------------------------------------

const TMatBalanceFilterInfo TMatBalanceFilterField[8] = {
    {"BtmMuniment", "Muniments", "MunID", "MunName"},  {"BtmBranch", "Branches", "ElmID", "ElmName"},
    {"BtmBatch", "Batches", "ElmID", "ElmCode"},       {"BtmSubAccount", "SubAccounts", "ElmID", "ElmName"},
    {"BtmCategory", "Categories", "ElmID", "ElmName"}, {"BtmVariety", "Varieties", "SelmID", "SelmName"},
    {"BtmUnity", "Units", "SelmID", "SelmName"},       {"BtmWarehouse", "Warehouses", "ElmID", "ElmName"},
};

namespace {

const TpmrReportTable stcrbMatBalanceCompareTable("TrepMatBalanceCompare", &TpmrCustomReport::Table);

// Key ids above this one are not kept in the report's id-indexed arrays.
constexpr Int64 stcrbMaxKeyID = 1 << 20;

// FilterID is used directly as an index into TMatBalanceFilterField, so this test has to come
// before each such use. The rows of that table must keep the order of the bf values.
bool stcrbValidFilter(Integer vFilter) {
    return vFilter >= bfMuniment && vFilter <= bfWarehouse;
}

} // namespace

void TrepMatBalanceCompare::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    // A missing option is false here, unlike in the balance report. Unless one of ShowEmpty,
    // ShowZero, ShowDebit and ShowCredit is set, no material other than a book gets a row.
    SetParam("ShowBooks", prmShowBooks, false);
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
    SetParam("UseUnity", prmUseUnity, false);
    SetParam("UseTotal", prmUseTotal, false);
    SetParam("IgnoreTax", prmIgnoreTax, false);
    SetParam("IDs", prmIDs);
    Integer filter = 0;
    SetParam("FilterID", filter);
    // Only the eight dimensions: any other value shows no column.
    FilterID = filter & 0xFF;
    // An empty field name tells MakeGather not to split the sums by a dimension.
    FilterField = stcrbValidFilter(FilterID) ? TMatBalanceFilterField[FilterID].Field : "";
}

// Gives the column of a key read from the query, or -1 when the key is negative, beyond the array
// or not chosen. Hit is needed beside Tag because 0 is a valid column, so Tag alone could not say
// that a key has none.
Integer TrepMatBalanceCompare::KeyToIndex(Int64 vKey) const {
    if (vKey < 0 || static_cast<size_t>(vKey) >= KeyArray.size()) return -1;
    const TKeyRec& key = KeyArray[static_cast<size_t>(vKey)];
    return key.Hit == -1 ? -1 : key.Tag;
}

// The reverse of KeyToIndex. Tag holds the key in ConvArray but the column in KeyArray, so the two
// arrays must not be mixed up.
Int64 TrepMatBalanceCompare::IndexToKey(Integer vColumn) const {
    if (vColumn < 0 || static_cast<size_t>(vColumn) >= ConvArray.size()) return -1;
    return ConvArray[static_cast<size_t>(vColumn)].Tag;
}

// Builds the map between keys and columns and returns the number of columns. For the chosen ids 7
// and 3, ConvArray[0].Tag is 7 and ConvArray[1].Tag is 3, while KeyArray[7].Tag is 0 and
// KeyArray[3].Tag is 1. Without a valid dimension or a transaction both arrays stay empty, and
// every key then maps to -1.
Integer TrepMatBalanceCompare::InitKeyArray() {
    KeyArray.clear();
    ConvArray.clear();
    if (!stcrbValidFilter(FilterID)) return 0;
    const TMatBalanceFilterInfo& info = TMatBalanceFilterField[FilterID];
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return 0;
    // The names of the dimension's values by id, from 0 to the highest id.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        rtl::Format("select \"%s\", \"%s\" from \"%s\" where \"%s\" between 0 and %d",
                    {info.KeyField, info.NameField, info.Table, info.KeyField, static_cast<Integer>(stcrbMaxKeyID)}));
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
        // The rows come in no fixed order, so the array grows to the highest id met so far and the
        // ids between stay without a name. The range in the query keeps negative ids away from
        // these casts and limits the array to 1048577 entries.
        if (static_cast<size_t>(id) >= KeyArray.size()) KeyArray.resize(static_cast<size_t>(id) + 1);
        KeyArray[static_cast<size_t>(id)].Name = kvFields::ReadAsString(command->Fields()->Items(1));
    }
    // Key 0 has to exist even when the table gave no row, because the next line writes its name.
    // That name replaces one read from the table.
    if (KeyArray.empty()) KeyArray.resize(1);
    KeyArray[0].Name = prmLangs::_("بدون");
    // Having a name does not make a key a column. Every entry starts as not chosen, including the
    // gaps, and only the ids of the list are marked below.
    for (TKeyRec& key : KeyArray)
        key.Hit = -1;
    // The chosen values in list order; an id beyond the table gets no column.
    std::vector<Int64> ids;
    if (!rtl::Trim(prmIDs).empty()) ids = vqaClasses::ReadIntArray(prmIDs, "IDs");
    for (const Int64 id : ids) {
        // A dropped id leaves no gap, since the column number is the current size of ConvArray. An
        // id inside the array that has no row of its own still gets a column, with an empty name.
        if (id < 0 || static_cast<size_t>(id) >= KeyArray.size()) continue;
        const auto column = static_cast<Integer>(ConvArray.size());
        TKeyRec entry;
        entry.Tag = static_cast<Integer>(id);
        ConvArray.push_back(entry);
        KeyArray[static_cast<size_t>(id)].Tag = column;
        KeyArray[static_cast<size_t>(id)].Hit = 1;
    }
    return static_cast<Integer>(ConvArray.size());
}

// Sums the bill lines per material and per value of the dimension. Debit and Credit feed the
// columns and may be amounts or quantities, while QntDebit and QntCredit are plain quantities in
// every mode and feed the material's total. UseTotal is tested before UseUnity, so amounts win
// when both are set.
TvqaGather TrepMatBalanceCompare::MakeGather() {
    TvqaGather gather(TSQLName("BilItems"));
    gather.RegisterFieldGroupBy(TSQLName("BtmElement"));
    // Without a dimension FilterValue is a constant 0 and each material has one row. FillBalances
    // finds no column for it, so only the totals are filled.
    if (!FilterField.empty())
        gather.RegisterFieldGroupBy(TSQLName(FilterField), false, TSQLName("FilterValue"));
    else
        gather.RegisterField(TSQLText("0 \"FilterValue\""), {});
    // The tax comes off before the sign is turned. A total of 115 with tax 15 counts as debit 100,
    // and a total of -115 with tax -15 as credit 100. A line without tax counts in full.
    if (prmUseTotal && prmIgnoreTax) {
        gather.RegisterField(
            TSQLText("sum(case when \"BtmTotal\" > 0 then \"BtmTotal\" - coalesce(\"BtmTax\", 0) else 0 "
                     "end) \"Debit\""),
            {});
        gather.RegisterField(TSQLText("sum(case when \"BtmTotal\" < 0 then -(\"BtmTotal\" - coalesce(\"BtmTax\", 0)) "
                                      "else 0 end) \"Credit\""),
                             {});
    } else if (prmUseTotal) {
        gather.RegisterField(TSQLText("sum(case when \"BtmTotal\" > 0 then \"BtmTotal\" else 0 end) \"Debit\""), {});
        gather.RegisterField(TSQLText("sum(case when \"BtmTotal\" < 0 then -\"BtmTotal\" else 0 end) \"Credit\""), {});
    } else if (FilterID == bfUnity && prmUseUnity) {
        // In the line's own unit; a unit size of 0 counts as 1.
        gather.RegisterField(TSQLText("sum(\"BtmDebit\" / coalesce(nullif(\"BtmUntSize\", 0), 1)) \"Debit\""), {});
        // A credit of 24 in a unit of size 12 counts as 2.
        gather.RegisterField(TSQLText("sum(\"BtmCredit\" / coalesce(nullif(\"BtmUntSize\", 0), 1)) \"Credit\""), {});
    } else {
        gather.RegisterField(TSQLText("sum(\"BtmDebit\") \"Debit\""), {});
        gather.RegisterField(TSQLText("sum(\"BtmCredit\") \"Credit\""), {});
    }
    gather.RegisterField(TSQLText("sum(\"BtmDebit\") \"QntDebit\""), {});
    gather.RegisterField(TSQLText("sum(\"BtmCredit\") \"QntCredit\""), {});
    // The inner join drops lines whose element has no row in Materials. The bill is joined from
    // the left, so it removes no line itself; that is left to the filters applied after it.
    gather.RegisterJoin(TSQLText("inner join \"Materials\" on \"ElmID\" = \"BtmElement\""));
    gather.RegisterJoin(TSQLText("left join \"viewBills\" on \"BilID\" = \"BtmMaster\""));
    stcClasses::ApplyBilItemsParams(gather, stcrbParamsRef(*this));
    return gather;
}

// Clears the figures of the last run, reads the query and spreads each row over the material's
// columns, their sum in CurValue and the total in Balance, then adds the sums to the books.
// Returns false without a transaction or without rows, in which case the figures stay cleared.
bool TrepMatBalanceCompare::FillBalances() {
    TMatBuffers& buffers = *GetMatBuffers();
    for (Integer i = 0; i < buffers.Count(); ++i) {
        TMatBuffer* buffer = buffers.Items(i);
        buffer->Balance = TBalance();
        buffer->CurValue = Currency();
        // Flag marks the buffers that have figures in a shown column.
        buffer->Flag = 0;
    }
    Balances.clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return false;
    const TvqaGather gather = MakeGather();
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    if (!command->Execute(true) || command->Done()) return false;
    Integer maxID = 0;
    for (Integer i = 0; i < buffers.Count(); ++i)
        maxID = std::max(maxID, buffers.Items(i)->ID);
    // One entry per id up to the highest material id. An entry stays empty until the material gets
    // its first column, and MatAccepted reads an empty entry as no figures at all.
    Balances.assign(static_cast<size_t>(maxID) + 1, {});
    const size_t columns = ConvArray.size();
    for (; !command->Done(); command->Next()) {
        const Integer id = kvFields::ReadAsInteger(command->Field("BtmElement"));
        TMatBuffer* buffer = buffers.Find(id);
        // A line of a material that the buffers do not hold is passed over, as there is no row to
        // show it in.
        if (buffer == nullptr || id < 0 || id > maxID) continue;
        const Integer column = KeyToIndex(kvFields::ReadAsInt64(command->Field("FilterValue")));
        const Currency debit = kvFields::ReadAsCurrency(command->Field("Debit"));
        const Currency credit = kvFields::ReadAsCurrency(command->Field("Credit"));
        // A value without a column is left out of the columns and of CurValue, but its quantities
        // still go into Balance below.
        if (column != -1) {
            std::vector<TBalance>& entry = Balances[static_cast<size_t>(id)];
            if (entry.empty()) entry.resize(columns);
            buffer->Flag = 1;
            entry[static_cast<size_t>(column)] = TBalance(debit, credit);
            buffer->CurValue = buffer->CurValue + debit - credit;
        }
        buffer->Balance.Inc(kvFields::ReadAsCurrency(command->Field("QntDebit")),
                            kvFields::ReadAsCurrency(command->Field("QntCredit")));
    }
    if (prmShowBooks)
        // Each book takes the sums of the materials below it.
        for (Integer i = 0; i < buffers.Count(); ++i) {
            const TMatBuffer* material = buffers.Items(i);
            // Only materials that are not books pass their sums on. A book flagged during this
            // loop must be skipped when its turn comes, or its sums would be added a second time
            // to the books above it.
            if (material->IsBook || material->Flag == 0) continue;
            const std::vector<TBalance>& own = Balances[static_cast<size_t>(material->ID)];
            Integer parent = material->Parent;
            // Climbs from the material to the top: 5 units of a material in book 20, which lies in
            // book 10, are added to both books. The step limit ends the climb if the parents form
            // a circle, and the test against maxID keeps the index inside Balances.
            for (Integer steps = 0; parent > 0 && parent <= maxID && steps < buffers.Count(); ++steps) {
                TMatBuffer* book = buffers.Find(parent);
                if (book == nullptr) break;
                book->Flag = 1;
                book->Balance.Debit = book->Balance.Debit + material->Balance.Debit;
                book->Balance.Credit = book->Balance.Credit + material->Balance.Credit;
                book->CurValue = book->CurValue + material->CurValue;
                std::vector<TBalance>& sums = Balances[static_cast<size_t>(parent)];
                // A book met for the first time gets a full set of zero columns to add to.
                if (sums.empty()) sums.resize(columns);
                for (size_t c = 0; c < own.size() && c < sums.size(); ++c)
                    sums[c].Inc(own[c].Debit, own[c].Credit);
                parent = book->Parent;
            }
        }
    return true;
}

// Gives the columns of the current material, or nullptr when there is none or its id lies outside
// Balances. The vector it points to may be empty, and the pointer is no longer valid once
// FillBalances runs again. The cast is needed because GetMatBuffers makes the buffers on first use
// and so is not const.
const std::vector<TBalance>* TrepMatBalanceCompare::CurrentBalances() const {
    const TMatBuffer* material = const_cast<TrepMatBalanceCompare*>(this)->GetMatBuffers()->Current();
    if (material == nullptr || material->ID < 0 || static_cast<size_t>(material->ID) >= Balances.size()) return nullptr;
    return &Balances[static_cast<size_t>(material->ID)];
}

bool TrepMatBalanceCompare::MatAccepted() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    if (material == nullptr) return false;
    // A book is judged by its total balance, the other materials by their columns.
    if (material->IsBook) return prmShowBooks && (prmShowEmpty || !material->Balance.IsEmpty());
    const std::vector<TBalance>* balances = CurrentBalances();
    const bool none = balances == nullptr || balances->empty();
    const auto any = [&](auto vTest) { return !none && std::any_of(balances->begin(), balances->end(), vTest); };
    const bool empty = none || !any([](const TBalance& b) { return b.Debit > Currency() || b.Credit > Currency(); });
    // all_of is true for an empty range, hence the test for none: a material without figures is
    // empty but not zero. Columns of 5 against 5 and 0 against 0 are zero but not empty. Columns
    // of 5 debit and 3 credit pass both ShowDebit and ShowCredit.
    const bool zero = !none && std::all_of(balances->begin(), balances->end(),
                                           [](const TBalance& b) { return b.GetValue() == Currency(); });
    const bool debit = any([](const TBalance& b) { return b.GetValue() > Currency(); });
    const bool credit = any([](const TBalance& b) { return b.GetValue() < Currency(); });
    return (prmShowEmpty && empty) || (prmShowZero && zero) || (prmShowDebit && debit) || (prmShowCredit && credit);
}

void TrepMatBalanceCompare::Start() {
    TCustomBillsReport::Start();
    FIndex = rtl::New<TTreeIndexer>(*GetMatBuffers());
    // The key map has to come first, since FillBalances sizes its entries by it and looks up each
    // column in it. The layout is exploded last, when the number of columns is known and
    // DoCellExploded can find the titles.
    const Integer columns = InitKeyArray();
    Filled = FillBalances();
    ExplodeLayout("Compare", columns);
}

void TrepMatBalanceCompare::DoCellExploded(TpmrDesignCell* Cell) {
    TCustomBillsReport::DoCellExploded(Cell);
    // Number stands for a column only in cells that come from the Compare layout, so other
    // exploded cells are left as the base made them.
    if (Cell == nullptr || Cell->Layout() == nullptr || Cell->Layout()->Name() != "Compare") return;
    const Int64 key = IndexToKey(Cell->Number());
    // A cell whose number has no column gets key -1 and keeps the title it has.
    if (key >= 0 && static_cast<size_t>(key) < KeyArray.size())
        Cell->Info().Title = KeyArray[static_cast<size_t>(key)].Name;
}

void TrepMatBalanceCompare::DetailFetch(TkvrFetch& Fetch) {
    // When the fill found nothing, the report ends at the first fetch, so materials without
    // figures are not listed even with ShowEmpty.
    if (!FIndex || (Fetch.IsFirst() && !Filled)) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    TMatBuffers* buffers = GetMatBuffers();
    if (!stcrbStepToMaterial(Fetch, *FIndex, *buffers)) return;
    if (!MatAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    const TMatBuffer* material = buffers->Current();
    stcrbFillMaterialRow(Fetch, *material);
    if (prmShowBooks) Fetch.Locked = material->Level != 0;
}

void TrepMatBalanceCompare::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    AGroups->CreateLayout(
        "Materials", money, "Compare",
        [this](TkvrCell* Cell) {
            const std::vector<TBalance>* balances = CurrentBalances();
            const TkvrDesignCell* design = Cell->DesignCell();
            if (balances == nullptr || design == nullptr) return;
            // The exploded cells share this request and differ only by their number, which is the
            // column to read. For a material without figures the size test fails and the cell
            // stays unset.
            const Integer column = design->Number();
            if (column >= 0 && static_cast<size_t>(column) < balances->size())
                Cell->SetAsCurrency((*balances)[static_cast<size_t>(column)].GetValue());
        },
        0, 0, nullptr, {}, {}, "", "");
    // Balance covers all lines the query returned, SumColumns only the chosen values. With
    // quantities of 10 and 4 in the columns and 6 under a value not chosen, Balance is 20 and
    // SumColumns 14. Balance stays a quantity even when the columns show amounts.
    AGroups->CreateLayout(
        "Materials", money, "Balance",
        [this](TkvrCell* Cell) {
            if (const TMatBuffer* material = GetMatBuffers()->Current())
                Cell->SetAsCurrency(material->Balance.GetValue());
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        "Materials", money, "SumColumns",
        [this](TkvrCell* Cell) {
            if (const TMatBuffer* material = GetMatBuffers()->Current()) Cell->SetAsCurrency(material->CurValue);
        },
        0, 0, nullptr, {}, {}, "", "");
}

// ---- TrepMatBarcodes -----------------------------------------------------------------------------

namespace {

const TpmrReportTable stcrbMatBarcodesTable("TrepMatBarcodes", &TpmrCustomReport::Table);
const TpmrReportTable stcrbMatSupPricesTable("TrepMatSupPrices", &TpmrCustomReport::Table);

// Runs the bound statement on the report's detail command.
void stcrbRunDetail(TvqReport& vReport, const TvqaGather& vGather) {
    TkvcSQLCommand* command = vReport.DetailCMD();
    // A missing command raises an error here, so the user does not take a failed run for an empty
    // report.
    if (command == nullptr) throw Exception("Cannot run the report: not connected");
    command->SetSQLText(vGather.MakeSelectSQL().str());
    // The values belong to the statement just set, so they are bound after the text and before it
    // is executed.
    vGather.Bind(*command);
    (void)command->Execute(true);
}

// The row of the detail command: nullptr at its end.
TkvcSQLCommand* stcrbNextRow(TvqReport& vReport, TkvrFetch& Fetch) {
    TkvcSQLCommand* command = vReport.DetailCMD();
    if (command == nullptr) return nullptr;
    // After Execute the command already stands on its first row. Moving on at the first fetch
    // would lose that row.
    if (!Fetch.IsFirst()) (void)command->Next();
    return command->Done() ? nullptr : command;
}

// The name of a key of vArray; "" for 0 or beyond it.
std::string stcrbKeyName(const TKeyArray& vArray, Integer vID) {
    return vID > 0 && static_cast<size_t>(vID) < vArray.size() ? vArray[static_cast<size_t>(vID)].Name : std::string();
}

} // namespace

void TrepMatBarcodes::DoGatherReportParams() {
    TrepMatBalances::DoGatherReportParams();
    SetParam("MbrBarcode", prmBarcode);
    // The barcode's category and variety go into the inherited prmCategory and prmVariety, where
    // MakeGather picks them up as filters on MatBarcodes.
    SetParam("MbrCategory", prmCategory);
    SetParam("MbrVariety", prmVariety);
}

TvqaGather TrepMatBarcodes::MakeGather() {
    TvqaGather gather(TSQLName("MatBarcodes"));
    gather.RegisterField(std::vector<TSQLName>{"MbrElement", "MbrBarcode", "MbrUnity", "MbrCategory", "MbrVariety",
                                               "MbrBatch", "MbrPrice", "MbrNote", "AttName", "AttOID"});
    gather.RegisterJoin(TSQLText("left join \"Attachments\" on \"AttID\" = \"MbrImage\""));
    if (prmCategory != 0) gather.FilterCustom(TSQLText("\"MbrCategory\" = %d"), {prmCategory});
    if (prmVariety != 0) gather.FilterCustom(TSQLText("\"MbrVariety\" = %d"), {prmVariety});
    // The text is found anywhere in the barcode and taken literally: 10_5 finds A10_57 but not
    // 10X5.
    stcReports::FilterLike(gather, TSQLName("MbrBarcode"), prmBarcode);
    if (!rtl::Trim(prmMaterialsArr).empty())
        gather.FilterCustom(TSQLText("\"MbrElement\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(prmMaterialsArr, "MaterialsArr")) + ")");
    gather.RegisterOrder(std::vector<TSQLName>{"MbrElement", "MbrNumber"}, false);
    return gather;
}

void TrepMatBarcodes::Start() {
    // The start of the balance report is needed although its index is not walked here, because
    // MatAccepted judges each barcode's material by the balances it fills.
    TrepMatBalances::Start();
    InitCacheArrays(TstcCacheItems{ccsCategories});
    stcrbRunDetail(*this, MakeGather());
}

void TrepMatBarcodes::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = stcrbNextRow(*this, Fetch);
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    // The material has to be set before the unit, since SetUnity changes nothing without a current
    // material. MatAccepted below reads the current material too.
    SetMaterial(kvFields::ReadAsInteger(command->Field("MbrElement")));
    SetUnity(kvFields::ReadAsInteger(command->Field("MbrUnity")));
    if (!MatAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetBatch(kvFields::ReadAsInteger(command->Field("MbrBatch")));
    pmrClasses::FillRowData(Fetch.Data, 0, 0, GetMaterial(), 0, clNone, clNone, false);
}

// Sums debit less credit over the bill lines of the row's material, narrowed by the row's category
// and variety where these are not 0. The unit plays no part, so two barcodes of one material that
// differ only in their unit show the same figure. Each cell runs a query of its own on a separate
// command, so the detail rows keep their place, at the cost of one query per row shown.
Currency TrepMatBarcodes::BarcodeBalance() {
    const TkvcSQLCommand* row = DetailCMD();
    TkvcSQLTransaction* transaction = Transaction();
    if (row == nullptr || row->Done() || transaction == nullptr || GetMaterial() == 0) return {};
    const Integer category = kvFields::ReadAsInteger(row->Field("MbrCategory"));
    const Integer variety = kvFields::ReadAsInteger(row->Field("MbrVariety"));
    TvqaGather gather(TSQLName("BilItems"));
    gather.RegisterField(TSQLText("sum(\"BtmDebit\" - \"BtmCredit\") \"Balance\""), {});
    gather.FilterCustom(TSQLText("\"BtmElement\" = %d"), {GetMaterial()});
    if (category != 0) gather.FilterCustom(TSQLText("\"BtmCategory\" = %d"), {category});
    if (variety != 0) gather.FilterCustom(TSQLText("\"BtmVariety\" = %d"), {variety});
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsCurrency(command->Field("Balance"));
}

void TrepMatBarcodes::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatBalances::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Materials", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", "");
    };
    // A cell of the current barcode row; nothing at the end.
    const auto onRow = [this](std::function<void(const TkvcSQLCommand&, TkvrCell*)> vFill) -> TOnRequest {
        // The command is asked for again at every cell, so the function reads the row that is
        // current then and not the one at layout time.
        return [this, vFill = std::move(vFill)](TkvrCell* Cell) {
            const TkvcSQLCommand* command = DetailCMD();
            if (command != nullptr && !command->Done()) vFill(*command, Cell);
        };
    };
    // A cell registered with nullptr gets its value from the request that DoInitRequests makes
    // under the same name.
    add(LayoutClassOf<TpmrTextLayout>(), "MbrBarcode", nullptr);
    add(LayoutClassOf<TpmrDataLayout>(), "MbrUnity", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "MbrCategory", onRow([this](const TkvcSQLCommand& c, TkvrCell* Cell) {
            const Integer id = kvFields::ReadAsInteger(c.Field("MbrCategory"));
            // Category 0 means none, and the cell then keeps neither a text nor an id.
            if (id == 0) return;
            Cell->SetAsString(ElementsCacheItems(id));
            Cell->SetDataID(id);
        }));
    add(LayoutClassOf<TpmrTextLayout>(), "MbrVariety", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "MbrPrice", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "MbrNote", nullptr);
    add(LayoutClassOf<TpmrGraphicsLayout>(), "MbrImage", onRow([](const TkvcSQLCommand& c, TkvrCell* Cell) {
            if (auto* graphics = dynamic_cast<TpmrGraphicsCell*>(Cell)) {
                graphics->Data = kvFields::ReadAsString(c.Field("AttOID"));
                graphics->Tag = kvFields::ReadAsInt64(c.Field("AttOID"));
            }
        }));
    add(LayoutClassOf<TpmrDataLayout>(), "Unity", onRow([this](const TkvcSQLCommand& c, TkvrCell* Cell) {
            // Unlike MbrUnity this cell falls back on the material: a barcode with unit 0 whose
            // material has base unit 3 shows the name of unit 3.
            Integer unit = kvFields::ReadAsInteger(c.Field("MbrUnity"));
            if (unit == 0)
                if (const TMatBuffer* material = GetMatBuffers()->Current()) unit = material->BaseUnity;
            if (unit == 0) return;
            Cell->SetAsString(stcrbKeyName(StockElementsArr, unit));
            Cell->SetAsData(unit);
        }));
    add(LayoutClassOf<TpmrCurrencyLayout>(), "BarcodeBalance",
        [this](TkvrCell* Cell) { Cell->SetAsCurrency(BarcodeBalance()); });
    RegisterBatLayout(AGroups, 0);
}

void TrepMatBarcodes::DoInitRequests() {
    TrepMatBalances::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // Only cells without a function of their own are listed here. MbrUnity and MbrVariety hold
    // ids, so they go through key requests, and both find their names in StockElementsArr, which
    // holds units and varieties together.
    for (const char* name : {"MbrBarcode", "MbrPrice", "MbrNote"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "MbrUnity", command, static_cast<const TKeyArray&>(StockElementsArr));
    (void)TvqDBKeyRequest::Create(this, "MbrVariety", command, static_cast<const TKeyArray&>(StockElementsArr));
}

// ---- TrepMatSupPrices ----------------------------------------------------------------------------

void TrepMatSupPrices::InitCache() {
    TrepMatBalances::InitCache();
    InitCacheArrays(TvqaCacheItems{ccaAccounts});
}

TvqaGather TrepMatSupPrices::MakeGather() {
    TvqaGather gather(TSQLName("MatSupPrices"));
    gather.RegisterField(std::vector<TSQLName>{"MspMaster", "MspNumber", "MspIndex", "MspElement", "MspAccount",
                                               "MspUnity", "MspUntSize", "MspValue", "MspDate", "MspNote",
                                               "BilMuniment", "BilRefID"});
    if (!rtl::Trim(prmAccountsArr).empty())
        gather.FilterCustom(TSQLText("\"MspAccount\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(prmAccountsArr, "AccountsArr")) + ")");
    if (!rtl::Trim(prmMaterialsArr).empty())
        gather.FilterCustom(TSQLText("\"MspElement\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(prmMaterialsArr, "MaterialsArr")) + ")");
    // MspNumber is a bill id only when MspMaster is 0. Without that condition a price document
    // with master 12 and number 3 would pick up the kind and reference of bill 3.
    gather.RegisterJoin(TSQLText("left join \"Bills\" on \"MspMaster\" = 0 and \"BilID\" = \"MspNumber\""));
    gather.RegisterOrder(std::vector<TSQLName>{"MspElement", "MspDate", "MspMaster"}, false);
    return gather;
}

void TrepMatSupPrices::Start() {
    TrepMatBalances::Start();
    InitCacheArrays(TvqeCacheItems{cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaAccounts});
    stcrbRunDetail(*this, MakeGather());
}

void TrepMatSupPrices::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = stcrbNextRow(*this, Fetch);
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    // The material is set for the material cells only. MatAccepted is not asked here, so a price
    // is listed whatever the balance of its material.
    SetMaterial(kvFields::ReadAsInteger(command->Field("MspElement")));
    const Int64 master = kvFields::ReadAsInt64(command->Field("MspMaster"));
    if (master != 0) {
        // A price document: its own screen opens it.
        Fetch.ID = master;
        // Returning before FillRowData leaves the row without a document kind.
        // DoPerformDefaultChain relies on this to tell a price document from a bill.
        return;
    }
    const Int64 reference = kvFields::ReadAsInt64(command->Field("BilRefID"));
    // A reference id takes the place of the bill's own id: BilRefID 812 with MspNumber 95 gives
    // 812, while BilRefID 0 gives 95.
    Fetch.ID = reference != 0 ? reference : kvFields::ReadAsInt64(command->Field("MspNumber"));
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(command->Field("BilMuniment")), 0, 0,
                            kvFields::ReadAsInteger(command->Field("MspIndex")), clNone, clNone, false);
}

void TrepMatSupPrices::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    // The row may be left out by the caller, and the cell then supplies it.
    if (Row == nullptr && Cell != nullptr) Row = Cell->Row();
    const TvqeChainStep step = DefaultChainStep(nullptr, Row);
    // An id without a document kind belongs to a price document, which ManageMatSupPrices opens by
    // that id. Everything else, bills among them, is left to the base.
    if (step.Muniment == 0 && step.ID != 0) {
        (void)prmEngines::SeedList()->Execute("ManageMatSupPrices", {"ID"}, {TValue::From(step.ID)});
        return;
    }
    TrepMatBalances::DoPerformDefaultChain(Cell, Row);
}

void TrepMatSupPrices::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatBalances::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("SupPrices", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", "");
    };
    add(LayoutClassOf<TpmrIntegerLayout>(), "MspMaster", nullptr);
    add(LayoutClassOf<TpmrIntegerLayout>(), "MspNumber", nullptr);
    add(LayoutClassOf<TpmrIntegerLayout>(), "MspIndex", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "MspAccount", [this](TkvrCell* Cell) {
        const TkvcSQLCommand* command = DetailCMD();
        if (command == nullptr || command->Done()) return;
        const Integer id = kvFields::ReadAsInteger(command->Field("MspAccount"));
        if (id == 0) return;
        // The account's name comes from the element cache, so the accounts have to be cached
        // before the rows are shown. The id is kept with the cell beside the name.
        Cell->SetAsString(ElementsCacheItems(id));
        Cell->SetDataID(id);
    });
    add(LayoutClassOf<TpmrDataLayout>(), "MspUnity", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "MspUntSize", nullptr);
    add(LayoutClassOf<TpmrDateTimeLayout>(), "MspDate", nullptr);
    add(LayoutClassOf<TpmrCurrencyLayout>(), "MspValue", nullptr);
    add(LayoutClassOf<TpmrTextLayout>(), "MspNote", nullptr);
}

void TrepMatSupPrices::DoInitRequests() {
    TrepMatBalances::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // MspAccount is absent because its layout has a function of its own. MspUnity holds a unit id
    // and needs the key request below to show a name.
    for (const char* name : {"MspMaster", "MspNumber", "MspIndex", "MspUntSize", "MspDate", "MspValue", "MspNote"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "MspUnity", command, static_cast<const TKeyArray&>(StockElementsArr));
}
