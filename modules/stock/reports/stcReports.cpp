// The unit stcReports: the stock report base, its section shapes, the bill
// reports' base and the cost reports' base (this file); the shared records
// are in stcReportsRecords.cpp, the bills report in stcReportsBills.cpp.

#include "modules/stock/reports/stcReports.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stccross.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmPostgreOriginal.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcPGHeader.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {

// Namespace-scope objects, so each class name is paired with its table function during static
// initialisation and no report has to call anything. All five names share TpmrCustomReport::Table.
const TpmrReportTable stcrReportTable("TstcReport", &TpmrCustomReport::Table);
const TpmrReportTable stcrDetailReportTable("TstcDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable stcrHeaderDetailReportTable("TstcHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable stcrCustomBillsReportTable("TCustomBillsReport", &TpmrCustomReport::Table);
const TpmrReportTable stcrMatCostingTable("TrepMatCosting", &TpmrCustomReport::Table);

// Ids above this one are not kept in a report's id-indexed arrays.
constexpr Integer stcrMaxKeyArrayID = 1 << 20;

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> stcrParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner gives a pointer with no control block: copies
    // count nothing and the last one deletes nothing. In return, a copy kept after the report is
    // gone would dangle, so hand it only to objects the report itself owns or to calls that end
    // before it does.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// A key array of the rows (id, name) of vSQL, sized to the highest id + 1;
// ids below 0 or above stcrMaxKeyArrayID are left out and logged.
void stcrFillKeyArray(TkvcSQLTransaction* vTransaction, const std::string& vSQL, TKeyArray& vArray) {
    // Cleared before any early return, so a missing transaction or a failed Execute leaves an
    // empty array and never the rows of an earlier fill.
    vArray.clear();
    if (vTransaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction->CreateCommand(vSQL);
    if (!command->Execute(true)) return;
    for (; !command->Done(); command->Next()) {
        const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
        // Tested on the 64-bit value before the cast and the resize, because the array's size
        // follows the highest id: one row with id 2,000,000,000 would otherwise ask for that many
        // entries. The highest id kept is 1,048,576.
        if (id < 0 || id > stcrMaxKeyArrayID) {
            prmClasses::LogWrite("Report key array: id " + std::to_string(id) + " left out of \"" + vSQL + "\"");
            continue;
        }
        // Grows only when needed, so rows may come in any order. Ids 3 and then 7 give sizes 4 and
        // 8; slots 4 to 6 are default entries, which readers must tell from loaded ones with
        // HasHit. A repeated id overwrites the earlier name.
        if (static_cast<size_t>(id) >= vArray.size()) vArray.resize(static_cast<size_t>(id) + 1);
        TKeyRec& entry = vArray[static_cast<size_t>(id)];
        entry.Name = kvFields::ReadAsString(command->Fields()->Items(1));
        entry.Hit = 1;
    }
}

// The detail statement of a report over many rows, read through a cursor
// of the server a chunk at a time, so that the client holds one chunk of
// the result and never the whole of it. To its callers it is the command
// they know: Execute positions on the first row, Next walks every row of
// every chunk, Done is the end of the rows, and the fields stay the same
// objects from the first chunk to the last. Between two chunks the session
// is free, so the report's other statements (look-ups, payments of a line)
// run on it as before. A cursor lives in a transaction: one is started on
// the report's transaction when none is open, and ended with the command
// (committed, or rolled back after a failed statement).
class TstcrStreamedCommand : public prmPostgreOriginal::TkvcPGCursorCommand {
public:
    // A chunk of a wide line's statement holds some 1.6 KB a row in the
    // client (libpq's result): 2,000 rows keep it near 3 MB beside the
    // report's rows, for some 500 fetches a million rows.
    static constexpr int kChunkRows = 2000;

    using prmPostgreOriginal::TkvcPGCursorCommand::TkvcPGCursorCommand;
    // Covers a command dropped without Close, for instance while an error unwinds. The cursor goes
    // before its transaction, and an exception from the commit is logged here because it must not
    // leave a destructor.
    ~TstcrStreamedCommand() override {
        ReleaseChunk();
        CloseCursor();
        try {
            EndTransaction();
        } catch (const std::exception& e) {
            prmClasses::LogWrite(std::string("Cannot end the report's transaction: ") + e.what());
        }
    }
    std::string ClassName() const override { return "TstcrStreamedCommand"; }

protected:
    void DoExecute() override {
        ReleaseChunk();
        // Left over from an earlier run, a true FLast would end the next run after its first
        // chunk.
        FLast = false;
        // A transaction that is already open belongs to someone else: FStarted then stays false
        // and EndTransaction leaves it alone. The flag is set after Start returns, so a Start that
        // raises leaves nothing to end.
        if (TkvcTransaction* transaction = Transaction(); transaction != nullptr && !transaction->Active()) {
            transaction->Start();
            FStarted = true;
        }
        prmPostgreOriginal::TkvcPGCursorCommand::DoExecute();
    }

    void DoNext() override {
        // FRow is the row already delivered, so the next one exists only while FRow + 1 is below
        // FRows. For 4,500 rows the chunks are 2,000, 2,000 and 500; the third is short and no
        // fourth fetch is made. For exactly 4,000 rows a third fetch comes back empty and ends the
        // walk.
        if (FChunk != nullptr && FRow + 1 < FRows) {
            FetchValues(FChunk, ++FRow);
            return;
        }
        if (FLast) {
            ReleaseChunk();
            HitDone();
            return;
        }
        FetchChunk();
    }

    // The order matters: the cursor can be closed only while its transaction still runs, and
    // EndTransaction comes last because it is the step that may raise.
    void DoClose() override {
        ReleaseChunk();
        CloseCursor();
        EndTransaction();
    }

private:
    void FetchChunk() {
        // The old chunk is freed before the new one is asked for, so two chunks are never held at
        // once.
        ReleaseChunk();
        TkvcPGConnection* connection = Connection();
        if (connection == nullptr) throw EkvcException("Connection is not connected");
        PGconn* session = WaitingSession();
        {
            // The braces end the lock as soon as PQexec returns. PQexec has the whole chunk in
            // client memory by then, so reading its rows needs no further traffic on the
            // connection.
            auto lock = connection->LockCalls();
            // A forward fetch moves the server's cursor, so each one carries on after the last row
            // of the previous chunk and no offset has to be kept here.
            FChunk = kvcPGHeader::PQexec(session,
                                         ("fetch forward " + std::to_string(kChunkRows) + " from " + Handle()).c_str());
        }
        // PQresultStatus reports a null result as a fatal error, so a PQexec that returned nothing
        // takes the failure path too.
        const bool rows = kvcPGHeader::PQresultStatus(FChunk) == PGRES_TUPLES_OK;
        FRows = rows ? kvcPGHeader::PQntuples(FChunk) : 0;
        FRow = 0;
        // HitDone comes before the check, so the command already stands at its end if CheckResult
        // raises. In that case the release below is skipped, and the chunk stays in FChunk until
        // the next execute, the close or the destructor frees it.
        if (FRows == 0) {
            HitDone();
            // A failed fetch is an error, not the end of the rows.
            if (!rows) connection->CheckResult(FChunk, session);
            ReleaseChunk();
            return;
        }
        // A chunk of 1,999 rows proves that the cursor is exhausted; a full one of 2,000 proves
        // nothing, so another fetch must follow it.
        FLast = FRows < kChunkRows;
        // Later chunks skip this and only refill the values. Building the fields again for each
        // chunk would break callers that hold a field across Next.
        if (Ready() || Fields() == nullptr) FetchFields(FChunk);
        // Loads row 0 at once, in step with FRow, so the command stands on a row both after
        // Execute and after a Next that crosses into a new chunk.
        FetchValues(FChunk, 0);
    }

    // Can be called with no chunk held, and any number of times; the close, the destructor and
    // each fetch rely on that. Every path that drops a result goes through here, so FChunk, FRows
    // and FRow stay in step.
    void ReleaseChunk() noexcept {
        if (FChunk != nullptr) ReleaseResult(FChunk);
        FChunk = nullptr;
        FRows = 0;
        FRow = 0;
    }

    // PostgreSQL refuses further statements in a failed transaction, so closing the cursor can
    // itself raise. Swallowing that lets the destructor and DoClose go on to EndTransaction, which
    // does the rollback.
    void CloseCursor() noexcept {
        try {
            prmPostgreOriginal::TkvcPGCursorCommand::DoClose();
        } catch (...) {
            // The cursor ends with its transaction anyway.
        }
    }

    // Commits what the run wrote meanwhile (a print's count), raising what
    // the commit raises; rolls back after a failed statement or while an
    // error unwinds.
    void EndTransaction() {
        // The flag is taken and cleared before the work, so DoClose followed by the destructor
        // ends the transaction once, even when the commit raised in between.
        if (!std::exchange(FStarted, false)) return;
        TkvcTransaction* transaction = Transaction();
        // The transaction may have been ended elsewhere since the cursor was opened; there is then
        // nothing left to commit.
        if (transaction == nullptr || !transaction->Active()) return;
        // The count of uncaught exceptions is above zero when the destructor runs during
        // unwinding. A report that broke off half way is thus rolled back, although no statement
        // of its own failed.
        if (transaction->Failed() || std::uncaught_exceptions() > 0)
            transaction->Rollback();
        else
            transaction->Commit();
    }

    // Owned by this command and freed only through ReleaseChunk; null between runs and after the
    // last row.
    PGresult* FChunk = nullptr;
    int FRows = 0;
    // Zero-based row within the chunk, not within the whole result.
    int FRow = 0;
    // The last chunk came short: no fetch follows it.
    bool FLast = false;
    // The transaction was started for the cursor.
    bool FStarted = false;
};

const TKeyRec* stcrKey(const TKeyArray& vArray, Integer vID) {
    // Id 0 and negative ids stand for no key, and the sign is tested before the cast, which would
    // turn -1 into a huge index. The pointer returned points into vArray and is lost when the
    // array is filled again.
    if (vID <= 0 || static_cast<size_t>(vID) >= vArray.size() || !vArray[static_cast<size_t>(vID)].HasHit())
        return nullptr;
    return &vArray[static_cast<size_t>(vID)];
}

Integer stcrParamInt(const IMiscParams* vParams, const char* vName) {
    return vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName(vName)) : 0;
}

} // namespace

// ---- the caches -------------------------------------------------------------------------------

TstcReport::~TstcReport() {
    // The caches are released in this fixed order, whatever the order in which the members are
    // declared. The base destructors have not run yet, so the transaction and the parameter bag
    // lent to the buffers are still there.
    FMatClasses.reset();
    FMatBuffers.reset();
    FBatBuffers.reset();
    FMatPrices.reset();
}

// Built on first use and kept for the report's life, with the transaction the report has at that
// moment. The bag is only borrowed, which holds because the report owns the buffers.
TMatBuffers* TstcReport::GetMatBuffers() {
    if (!FMatBuffers) {
        FMatBuffers = rtl::New<TMatBuffers>(Transaction(), stcrParamsRef(*this));
    }
    return FMatBuffers.get();
}

TBatBuffers* TstcReport::GetBatBuffers() {
    if (!FBatBuffers) {
        FBatBuffers = rtl::New<TBatBuffers>(Transaction(), stcrParamsRef(*this));
    }
    return FBatBuffers.get();
}

TMatClassesItems* TstcReport::GetMatClasses() {
    if (!FMatClasses) FMatClasses = std::make_unique<TMatClassesItems>(Transaction());
    return FMatClasses.get();
}

// Unlike the other caches this one can be null. Without a transaction nothing is stored, so a
// later call tries again; once loaded, the prices are kept and not read anew.
TMatPriceItems* TstcReport::MatPrices() {
    if (!FMatPrices) {
        TkvcSQLTransaction* transaction = Transaction();
        if (transaction == nullptr) return nullptr;
        FMatPrices = rtl::New<TMatPriceItems>(*transaction);
        FMatPrices->LoadPrices();
    }
    return FMatPrices.get();
}

Integer TstcReport::GetMaterial() {
    return GetMatBuffers()->GetElement();
}

void TstcReport::SetMaterial(Integer vID) {
    GetMatBuffers()->SetElement(vID);
}

Integer TstcReport::GetBatch() {
    return GetBatBuffers()->GetElement();
}

void TstcReport::SetBatch(Integer vID) {
    GetBatBuffers()->SetElement(vID);
}

// Gives 0 when there is no current material, so callers must take 0 as no unit.
Integer TstcReport::GetUnity() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    return material != nullptr ? material->Unity() : 0;
}

// Without a current material the value is dropped silently. The unit is kept on the material's own
// buffer, not on the report, so it has to be set after the material.
void TstcReport::SetUnity(Integer vID) {
    if (TMatBuffer* material = GetMatBuffers()->Current()) material->CurrentUnity = vID;
}

// A material with no row in the totals gives a default balance. The look-up uses find and not the
// index operator, which would add an entry for every material asked about.
TBalance TstcReport::MttBalance(Integer vMaterial) const {
    const auto found = FMatTotals.find(vMaterial);
    return found != FMatTotals.end() ? found->second : TBalance();
}

void TstcReport::InitCacheArrays(TstcCacheItems vCaches) {
    // Services are loaded along with materials under the one flag.
    if (vCaches.Contains(ccsMaterials)) {
        CacheData("Services", "ElmID", "ElmName");
        CacheData("Materials", "ElmID", "ElmName");
    }
    // An array filled by an earlier run is kept, so the groups are read once per report; an empty
    // table is simply queried again each time.
    if (vCaches.Contains(ccsMatGroups) && MatGroupsArr.empty())
        stcrFillKeyArray(Transaction(), "select \"EmgID\", \"EmgName\" from \"ElmGroups\"", MatGroupsArr);
    if (vCaches.Contains(ccsWarehouses)) CacheData("Warehouses", "ElmID", "ElmName");
    if (vCaches.Contains(ccsCategories)) CacheData("Categories", "ElmID", "ElmName");
}

void TstcReport::InitCache() {
    TvqaReport::InitCache();
    if (StockElementsArr.empty())
        stcrFillKeyArray(Transaction(), "select \"SelmID\", \"SelmName\" from \"StockElements\"", StockElementsArr);
}

// Streaming needs both the flag set by Start and a PostgreSQL transaction; otherwise the ordinary
// command is made. The first call uses up the flag whatever the cast gives, so the look-up
// statements of the same run get plain commands.
std::unique_ptr<TkvcSQLCommand> TCustomBillsReport::CreateCMD() {
    // The first command of a run is its detail command.
    if (std::exchange(FStreamNext, false))
        if (auto* transaction = dynamic_cast<prmPostgreOriginal::TkvcPGTransaction*>(Transaction()))
            return rtl::New<TstcrStreamedCommand>(transaction);
    return TstcDetailReport::CreateCMD();
}

void TCustomBillsReport::Start() {
    FStreamNext = DoStreamDetail();
    // Clears the flag when the base Start raises or creates no command at all. Left set, it would
    // turn the next unrelated command into a streamed one.
    const rtl::TScopeExit clear([this]() noexcept { FStreamNext = false; });
    TstcDetailReport::Start();
}

void TCustomBillsReport::Finish() {
    // A streamed detail command ends its cursor's transaction here, where
    // what its commit raises reaches the caller.
    if (TkvcSQLCommand* command = DetailCMD()) command->Close();
    TstcDetailReport::Finish();
}

void TCustomBillsReport::InitCache() {
    TstcDetailReport::InitCache();
    InitCacheArrays(TstcCacheItems{ccsWarehouses, ccsCategories});
}

std::string TCustomBillsReport::BilAccAgg() {
    std::shared_ptr<IMiscParams> copy = prmClasses::MakeParams(Params(), "");
    // Set on the bag that MakeParams returns and not on Params() itself, because only this
    // aggregate is to ignore departments.
    copy->GetParam("IgnoreDepartments")->SetAsBoolean(true);
    return vqaClasses::AccArrayAgg(copy);
}

// ---- parameters ------------------------------------------------------------------------------

void TstcReport::FixupParams() {
    TvqaReport::FixupParams();
    IMiscParams* params = Params();
    if (params == nullptr) return;
    const std::shared_ptr<IMiscParams> bag = stcrParamsRef(*this);
    // These two aggregates are built from the bag after the base has fixed it up.
    // DoGatherReportParams takes them from the bag under the same names, so it has to run later
    // than this.
    params->GetParam("MaterialsArr")->SetAsString(stcClasses::MatArrayAgg(bag));
    params->GetParam("WarehousesArr")->SetAsString(stcClasses::WhrArrayAgg(bag));
    const IParamItem* bill = params->ItemOfName("BilID");
    // A missing and an empty BilID are treated alike. With _GID "125" and no BilID the report gets
    // "125"; a BilID of "7" stays as it is; with neither, BilID becomes an empty string, so the
    // parameter exists in each case.
    if (bill == nullptr || bill->GetAsString().empty()) {
        const IParamItem* gid = params->ItemOfName("_GID");
        params->GetParam("BilID")->SetAsString(gid != nullptr ? gid->GetAsString() : std::string());
    }
}

void TstcReport::DoGatherReportParams() {
    TvqaReport::DoGatherReportParams();
    SetParam("Material", prmMaterial);
    SetParam("MatIsBook", prmMatIsBook, false);
    SetParam("MatGroup", prmMatGroup);
    SetParam("MatClass", prmMatClass);
    SetParam("MatDepth", prmMatDepth);
    SetParam("MatSortID", prmMatSortID);
    SetParam("Warehouse", prmWarehouse);
    SetParam("PriceID", prmPriceID);
    SetParam("Unity", prmUnity);
    SetParam("Category", prmCategory);
    SetParam("Variety", prmVariety);
    SetParam("BilID", prmBilID);
    SetParam("MaterialsArr", prmMaterialsArr);
    SetParam("WarehousesArr", prmWarehousesArr);
}

void TstcReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TvqaReport::DoInitDscFilters(vDscList, vDscFilters);
    prmDscMatFilter = EnumDscIDs(vDscFilters, {"Materials"}, 0, false, "");
    prmDscBilFilter = EnumDscIDs(vDscFilters, {"Bills"}, 0, false, "");
    prmDscBtmFilter = EnumDscIDs(vDscFilters, {"BilItems"}, 0, true, "BilItems");
    // Each filter is kept twice, in a field and in the bag, so that code reading either one sees
    // the same text. Change both together.
    if (IMiscParams* params = Params()) {
        params->GetParam("DscMatFilter")->SetAsString(prmDscMatFilter);
        params->GetParam("DscBilFilter")->SetAsString(prmDscBilFilter);
        params->GetParam("DscBtmFilter")->SetAsString(prmDscBtmFilter);
    }
}

void TrepMatCosting::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    SetParam("ShowBooks", prmShowBooks, false);
    SetParam("ShowEmpty", prmShowEmpty, false);
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
    SetParam("ShowMaterials", prmShowMaterials, false);
    SetParam("ShowServices", prmShowServices, false);
    SetParam("AccLevel", prmAccLevel);
    SetParam("BalanceByType", prmBalanceByType, false);
    SetParam("BypassWarehouseCosting", prmBypassWarehouseCosting, false);
}

// ---- start, finish ---------------------------------------------------------------------------

void TstcReport::Start() {
    TvqaReport::Start();
    // These five columns join the chain "Materials", the name that MatChainStep and DoSendEvent
    // test before they treat a cell's data as a material id.
    ApplyChain({"MatID", "MatName", "MatCode", "MatParent", "MatCodeName"}, "Materials");
    // Cleared on every start, even when totals are not used: LoadMatTotals only adds or overwrites
    // entries and would leave materials that have since gone from the table.
    FMatTotals.clear();
    if (UseMatTotals()) LoadMatTotals();
}

// Reads the whole table once, so that the total cells need no query per row. If there is no
// transaction or Execute fails, the map stays empty and MttBalance answers with default balances.
void TstcReport::LoadMatTotals() {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"MttElement\", \"MttDebit\", \"MttCredit\" from \"MatTotals\"");
    if (!command->Execute(true)) return;
    for (; !command->Done(); command->Next())
        FMatTotals[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
            TBalance(kvFields::ReadAsCurrency(command->Fields()->Items(1)),
                     kvFields::ReadAsCurrency(command->Fields()->Items(2)));
}

void TstcReport::Finish() {
    TvqaReport::Finish();
}

// ---- drill-down and clicks -------------------------------------------------------------------

bool TstcReport::IsService(Integer vID) {
    // A buffered service is answered without the agent. A buffered material not marked as a
    // service still goes on to the agent's look-up, so false from the buffer is not final; without
    // an agent the answer is false.
    if (const TMatBuffer* material = GetMatBuffers()->Find(vID); material != nullptr && material->IsService)
        return true;
    TstcAgent* agent = stcClasses::stcAgent();
    return agent != nullptr && stcClasses::LookupMatIsService(*agent, vID);
}

TvqeChainStep TstcReport::MatChainStep(const TkvrLayout* vLayout, TkvrRow* vRow, Int64 vCellID) {
    // The cell's data is 64 bits wide while material ids are Integer, so the upper bound is
    // checked before the cast; a larger value would otherwise be cut down to some other material's
    // id. Cells that fail the test take the default step.
    if (vLayout != nullptr && vLayout->Chain() == "Materials" && vCellID > 0 &&
        vCellID <= std::numeric_limits<Integer>::max()) {
        if (IsService(static_cast<Integer>(vCellID))) {
            TvqeChainStep step;
            step.Kind = vckCardSeed;
            step.SeedName = "MatServicesCard";
            step.ID = vCellID;
            return step;
        }
    }
    return DefaultChainStep(vLayout, vRow, vCellID);
}

void TstcReport::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    if (Cell != nullptr && Cell->Layout() != nullptr) {
        const TvqeChainStep step = MatChainStep(Cell->Layout(), Row, Cell->DataID());
        // Only the service card is opened here. Any other step is left to the base, which works
        // from the cell again and does not receive the step computed above.
        if (step.SeedName == "MatServicesCard") {
            (void)prmEngines::SeedList()->Execute(step.SeedName, {"ID"}, {TValue::From(step.ID)});
            return;
        }
    }
    TvqaReport::DoPerformDefaultChain(Cell, Row);
}

void TstcReport::DoSendEvent(TkvrCell* Cell) {
    // A click in the materials chain ends here even when the cell has no usable id, so the base
    // does not handle it as well.
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Chain() == "Materials") {
        const Int64 id = Cell->DataID();
        if (id > 0 && id <= std::numeric_limits<Integer>::max()) stcClasses::ShowMatInfo(static_cast<Integer>(id));
        return;
    }
    TvqaReport::DoSendEvent(Cell);
}

void TstcReport::DoBuildChainParams(IMiscParams& vParams) {
    TvqaReport::DoBuildChainParams(vParams);
    // Runs after the base has built the bag. With Materials 42 and MatGroup 5 the drilled report
    // gets Material 42 and MatGroup 0, so the group no longer narrows a report on one material.
    vParams.GetParam("Material")->SetAsInteger(stcrParamInt(&vParams, "Materials"));
    vParams.GetParam("MatGroup")->SetAsInteger(0);
}

void TstcReport::DoRequestDescriptor(TkvrCell* Cell) {
    if (Cell == nullptr || Cell->Layout() == nullptr) return;
    const std::string& guid = Cell->Layout()->Guid();
    const Integer descriptor = Cell->Layout()->Number();
    if (guid == "Materials") {
        TMatBuffers* buffers = GetMatBuffers();
        // Without a current element the cell stays empty and the request still ends here; it is
        // not passed to the base. The two names tested are those the layout methods pass to
        // RegisterDescLayouts.
        if (buffers->Current() != nullptr) Cell->SetAsString(buffers->DscValue(descriptor));
        return;
    }
    if (guid == "Batches") {
        TBatBuffers* buffers = GetBatBuffers();
        if (buffers->Current() != nullptr) Cell->SetAsString(buffers->DscValue(descriptor));
        return;
    }
    TvqaReport::DoRequestDescriptor(Cell);
}

// ---- layouts ---------------------------------------------------------------------------------

void TstcReport::DoInitLayouts(TpmrGroups* AGroups) {
    TvqaReport::DoInitLayouts(AGroups);
}

namespace {

// A layout of vGroup whose request gets the current material (or batch);
// its cell stays empty without one.
template <typename L, typename Get, typename F>
void stcrElementLayout(TpmrGroups* vGroups, const std::string& vGroup, const std::string& vName, Integer vTag,
                       Get vCurrent, F vValue) {
    // Both functions are copied into the layout's handler, since it is called long after this
    // function has returned. vCurrent is asked again at every request, so one layout follows the
    // current element from row to row.
    vGroups->CreateLayout(
        vGroup, kvrClasses::LayoutClassOf<L>(), vName,
        [vCurrent, vValue](TkvrCell* Cell) {
            if (auto* current = vCurrent()) vValue(*current, Cell);
        },
        0, vTag, nullptr, {}, {}, "", "");
}

} // namespace

void TstcReport::RegisterMatLayout(TpmrGroups* vGroups, Integer vTag) {
    if (vGroups == nullptr) return;
    const std::string group = "Materials";
    // Captures the report itself, so the layouts must not be asked for values after it is
    // destroyed.
    const auto current = [this]() { return GetMatBuffers()->Current(); };
    using M = TMatBuffer;
    // The units are fetched at each request rather than now, so registering the layouts does not
    // load them.
    const auto units = [this]() -> TElmUnits& { return GetMatBuffers()->GetElmUnits(); };
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "MatCode", vTag, current, [](M& m, TkvrCell* Cell) {
        Cell->SetAsString(m.Code);
        Cell->SetAsData(m.ID);
    });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "MatName", vTag, current, [](M& m, TkvrCell* Cell) {
        Cell->SetAsString(m.Name);
        Cell->SetAsData(m.ID);
    });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "MatCodeName", vTag, current, [](M& m, TkvrCell* Cell) {
        Cell->SetAsString(m.CodeName());
        Cell->SetAsData(m.ID);
    });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "MatParent", vTag, current, [this](M& m, TkvrCell* Cell) {
        if (m.Parent <= 0) return;
        // The books array is tried first and the buffers' parent second. The qualified call picks
        // the TElmBuffers version of GetParent, whatever TMatBuffers declares under that name. If
        // neither knows the parent, the text stays empty but the id below is still stored.
        if (const TKeyRec* book = stcrKey(ElmBooksArr, m.Parent))
            Cell->SetAsString(book->Name);
        else if (const TElmBuffer* parent = GetMatBuffers()->TElmBuffers::GetParent(m.ID))
            Cell->SetAsString(parent->Name);
        Cell->SetAsData(m.Parent);
    });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "MatParentCode", vTag, current, [this](M& m, TkvrCell* Cell) {
        if (m.Parent <= 0) return;
        if (const TKeyRec* book = stcrKey(ElmBooksArr, m.Parent))
            Cell->SetAsString(book->Code);
        else if (const TElmBuffer* parent = GetMatBuffers()->TElmBuffers::GetParent(m.ID))
            Cell->SetAsString(parent->Code);
        Cell->SetAsData(m.Parent);
    });
    stcrElementLayout<TpmrTextLayout>(vGroups, group, "MatCostWay", vTag, current,
                                      [](M& m, TkvrCell* Cell) { Cell->SetAsString(m.CostWayName()); });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "DefaultUnity", vTag, current,
                                      [units](M& m, TkvrCell* Cell) {
                                          if (const TUnityItem* unit = units().DefUnity(m.ID)) {
                                              Cell->SetAsString(unit->UntName);
                                              Cell->SetAsData(unit->UntID);
                                          }
                                      });
    stcrElementLayout<TpmrCurrencyLayout>(vGroups, group, "DefaultUnityExchange", vTag, current,
                                          [units](M& m, TkvrCell* Cell) {
                                              if (const TUnityItem* unit = units().DefUnity(m.ID))
                                                  Cell->SetAsCurrency(unit->Exchange);
                                          });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "BaseUnity", vTag, current, [units](M& m, TkvrCell* Cell) {
        if (const TUnityItem* unit = units().BaseUnity(m.ID)) {
            Cell->SetAsString(unit->UntName);
            Cell->SetAsData(unit->UntID);
        }
    });
    stcrElementLayout<TpmrTextLayout>(vGroups, group, "MatClassName", vTag, current, [this](M& m, TkvrCell* Cell) {
        if (m.MatClass == 0) return;
        if (const TMatClassesItem* item = GetMatClasses()->GetMatClasses(m.MatClass)) Cell->SetAsString(item->Name());
    });
    stcrElementLayout<TpmrGraphicsLayout>(vGroups, group, "MatImage", vTag, current, [](M& m, TkvrCell* Cell) {
        if (auto* graphics = dynamic_cast<TpmrGraphicsCell*>(Cell)) {
            graphics->Data = m.ImageOID;
            // Data keeps the text in any case, while Tag is set only when the text is a whole
            // number: "41" gives Tag 41, and an empty text leaves Tag untouched.
            Int64 oid = 0;
            if (rtl::TryStrToInt64(m.ImageOID, oid)) graphics->Tag = oid;
        }
    });
    stcrElementLayout<TpmrBooleanLayout>(vGroups, group, "MatIsService", vTag, current,
                                         [](M& m, TkvrCell* Cell) { Cell->SetAsBoolean(m.IsService); });
    // Only the set registered with tag 0 brings the descriptor columns, so further sets under
    // other tags do not register them again.
    if (vTag == 0) RegisterDescLayouts(vGroups, group, "Materials", 0);

    // One price cell per price kind the user is granted.
    TvqeSession* session = vqeSession();
    TKeyArray prices;
    stcrFillKeyArray(Transaction(), "select \"SelmID\", \"SelmName\" from \"Prices\"", prices);
    // Starts at 1, as index 0 is no price id here; the gaps between ids are skipped by HasHit.
    // Without a session no price column is created at all.
    for (size_t id = 1; id < prices.size(); ++id) {
        const TKeyRec& price = prices[id];
        if (!price.HasHit() || session == nullptr || !session->IsAllow(price.Name)) continue;
        const std::string name = rtl::Trim(price.Name);
        // A name already taken by a layout is left to it. Two price kinds with the same name
        // therefore share one column, that of the lower id.
        if (name.empty() || vGroups->FindLayout(name) != nullptr) continue;
        const auto priceID = static_cast<Integer>(id);
        vGroups->CreateLayout(
            group, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), name,
            [this, priceID](TkvrCell* Cell) {
                const TMatBuffer* material = GetMatBuffers()->Current();
                // The first price cell requested loads the prices, so registering the columns
                // costs only the query for the price kinds.
                TMatPriceItems* cache = MatPrices();
                if (material == nullptr || cache == nullptr) return;
                Cell->SetAsCurrency(cache->GetValues(material->ID, priceID, material->Unity()));
            },
            priceID, 0, nullptr, {}, {}, "", "");
    }
    // The same switch decides in Start whether the totals are loaded, so these columns exist only
    // when there is something to fill them. New columns that do not depend on totals belong above
    // this line.
    if (!UseMatTotals()) return;
    stcrElementLayout<TpmrMoneyLayout>(vGroups, group, "MttDebit", 0, current, [this](M& m, TkvrCell* Cell) {
        Cell->SetAsCurrency(MttBalance(m.ID).Debit);
    });
    stcrElementLayout<TpmrMoneyLayout>(vGroups, group, "MttCredit", 0, current, [this](M& m, TkvrCell* Cell) {
        Cell->SetAsCurrency(MttBalance(m.ID).Credit);
    });
    stcrElementLayout<TpmrMoneyLayout>(vGroups, group, "MttBalance", 0, current, [this](M& m, TkvrCell* Cell) {
        Cell->SetAsCurrency(MttBalance(m.ID).GetValue());
    });
}

// Works like RegisterMatLayout, but on the current batch; the cells stay empty on rows without
// one.
void TstcReport::RegisterBatLayout(TpmrGroups* vGroups, Integer vTag) {
    if (vGroups == nullptr) return;
    const std::string group = "Batches";
    const auto current = [this]() { return GetBatBuffers()->Current(); };
    using B = TBatBuffer;
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "BatCode", vTag, current, [](B& b, TkvrCell* Cell) {
        Cell->SetAsString(b.Code);
        Cell->SetAsData(b.ID);
    });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "BatName", vTag, current, [](B& b, TkvrCell* Cell) {
        Cell->SetAsString(b.Name);
        Cell->SetAsData(b.ID);
    });
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "BatCodeName", vTag, current, [](B& b, TkvrCell* Cell) {
        Cell->SetAsString(b.CodeName());
        Cell->SetAsData(b.ID);
    });
    stcrElementLayout<TpmrDateTimeLayout>(vGroups, group, "BatProdDate", vTag, current,
                                          [](B& b, TkvrCell* Cell) { Cell->SetAsDateTime(b.ProdDate); });
    stcrElementLayout<TpmrDateTimeLayout>(vGroups, group, "BatProdEndDate", vTag, current,
                                          [](B& b, TkvrCell* Cell) { Cell->SetAsDateTime(b.ProdEndDate); });
    stcrElementLayout<TpmrDateTimeLayout>(vGroups, group, "BatExpireDate", vTag, current,
                                          [](B& b, TkvrCell* Cell) { Cell->SetAsDateTime(b.ExpireDate); });
    // Shows the account's name and stores its id, so a drill-down from the cell leads to the
    // account and not to the batch.
    stcrElementLayout<TpmrDataLayout>(vGroups, group, "BatAccount", vTag, current, [](B& b, TkvrCell* Cell) {
        Cell->SetAsString(b.AccName);
        Cell->SetAsData(b.Account);
    });
    stcrElementLayout<TpmrTextLayout>(vGroups, group, "BatDoc", vTag, current,
                                      [](B& b, TkvrCell* Cell) { Cell->SetAsString(b.Doc); });
    stcrElementLayout<TpmrTextLayout>(vGroups, group, "BatNote", vTag, current,
                                      [](B& b, TkvrCell* Cell) { Cell->SetAsString(b.Note); });
    RegisterDescLayouts(vGroups, group, "Batches", 0);
}

// Adds two columns per tax, rate and value, for the taxes known at this moment. Their values come
// from the detail command's current row, not from the material buffers.
void TstcReport::RegisterTaxLayouts(TpmrGroups* vGroups, const std::string& vGroup) {
    if (vGroups == nullptr) return;
    const TMatTaxesItems& taxes = GetMatClasses()->Taxes();
    for (Integer i = 0; i < taxes.Count(); ++i) {
        const TMatTaxesItem* tax = taxes.Items(i);
        // The handlers keep the id and not the pointer, and look the tax up again at each request.
        // A list that was reloaded meanwhile does no harm, and a tax no longer in it leaves the
        // cell empty.
        const Integer id = tax->ID();
        const auto read = [this, id](bool vRate) {
            return [this, id, vRate](TkvrCell* Cell) {
                const TMatTaxesItems& list = GetMatClasses()->Taxes();
                const TMatTaxesItem* item = nullptr;
                for (Integer k = 0; k < list.Count() && item == nullptr; ++k)
                    if (list.Items(k)->ID() == id) item = list.Items(k);
                const TkvcSQLCommand* command = DetailCMD();
                // Before the detail command exists, or once it is past its last row, there is no
                // row to read and the cell stays empty.
                if (item == nullptr || command == nullptr || command->Done()) return;
                const std::string field = vRate ? item->RateFldName() : item->ValueFldName();
                Cell->SetAsCurrency(kvFields::ReadAsCurrency(command->Field(field)));
            };
        };
        // A tax named "Sales" gives the columns "Sales[%]" for the rate and "Sales" for the value;
        // both carry the tax's id as their number.
        vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), tax->Name() + "[%]", read(true),
                              id, 0, nullptr, {}, {}, "", "");
        vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), tax->Name(), read(false), id,
                              0, nullptr, {}, {}, "", "");
    }
}
