// Part of the unit stcClasses: the report caches of materials and batches.

#include "modules/stock/agent/stcClassesMatBuffers.h"
#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesPrices.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/records/stcConsts.h"

#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlVariant.h"

namespace {

Currency mbfMoney(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsCurrency(vCommand.Field(vName));
}

// The prefix picks the columns: "Prior" reads PriorDebit and PriorCredit, and an empty prefix
// reads Debit and Credit.
TBalance mbfPair(const TkvcSQLCommand& vCommand, const std::string& vPrefix) {
    return TBalance(mbfMoney(vCommand, vPrefix + "Debit"), mbfMoney(vCommand, vPrefix + "Credit"));
}

// A key that can't be read as an integer becomes 0, so Find looks up id 0 and the conversion error
// does not reach the caller.
Integer mbfKey(const Variant& vKey) {
    try {
        return vKey.AsInteger();
    } catch (const Exception&) {
        return 0;
    }
}

} // namespace

// ---- TMatBuffer -----------------------------------------------------------------------------------

void TMatBuffer::DoLoadInfo(const TkvcSQLCommand& vCommand) {
    // The names must match the columns registered in GatherMatBuffersSQL; a field added here has
    // to be added there too. MtuUnity comes from the unit joined with exchange 1, which is why it
    // serves as the base unit.
    Department = kvFields::ReadAsInteger(vCommand.Field("ElmDepartment"));
    ImageOID = kvFields::ReadAsString(vCommand.Field("AttOID"));
    ImageName = kvFields::ReadAsString(vCommand.Field("AttName"));
    MatClass = kvFields::ReadAsInteger(vCommand.Field("MatClass"));
    BaseUnity = kvFields::ReadAsInteger(vCommand.Field("MtuUnity"));
    CostWay = kvFields::ReadAsInteger(vCommand.Field("ElmCostWay"));
    IsService = kvFields::ReadAsBoolean(vCommand.Field("ElmIsService"));
}

// Zeroes the three balances, holds included; the descriptive fields from DoLoadInfo are not
// touched here.
void TMatBuffer::DoClear() {
    Balance = TBalance();
    PriorBalance = TBalance();
    AfterBalance = TBalance();
}

// Replaces what the buffer held, so a second row for the same material would overwrite the first;
// IncBalance is the one that adds up.
void TMatBuffer::LoadBalance(const TkvcSQLCommand& vCommand) {
    Balance = mbfPair(vCommand, "");
    // The holds are set after the pair, since assigning the new TBalance overwrites the whole
    // balance.
    Balance.HoldDebit = mbfMoney(vCommand, "HoldDebit");
    Balance.HoldCredit = mbfMoney(vCommand, "HoldCredit");
    PriorBalance = mbfPair(vCommand, "Prior");
    AfterBalance = mbfPair(vCommand, "After");
}

void TMatBuffer::IncBalance(const TkvcSQLCommand& vCommand) {
    Balance.Inc(mbfPair(vCommand, ""));
    // mbfPair reads no holds, so they are added in a step of their own.
    Balance.IncHold(mbfMoney(vCommand, "HoldDebit"), mbfMoney(vCommand, "HoldCredit"));
    PriorBalance.Inc(mbfPair(vCommand, "Prior"));
    AfterBalance.Inc(mbfPair(vCommand, "After"));
}

// Adds the movement before, within and after the period: 10, 5 and 2 give 17. Holds are not
// counted.
Currency TMatBuffer::CurrentDebit() const {
    return PriorBalance.Debit + Balance.Debit + AfterBalance.Debit;
}

Currency TMatBuffer::CurrentCredit() const {
    return PriorBalance.Credit + Balance.Credit + AfterBalance.Credit;
}

Currency TMatBuffer::CurrentBalance() const {
    return PriorBalance.GetValue() + Balance.GetValue() + AfterBalance.GetValue();
}

std::string TMatBuffer::CostWayName() const {
    return stcConsts::CostWayNames(CostWay);
}

// ---- TMatBuffers ----------------------------------------------------------------------------------

TMatBuffers::TMatBuffers(TkvcSQLTransaction* vTransaction, const stcClasses::TParamsPtr& vParams)
    : TElmBuffers(vParams, vTransaction) {}

// Defined here, where TMatPriceItems and TElmUnits are complete types, as a unique_ptr needs when
// it destroys its object.
TMatBuffers::~TMatBuffers() = default;

void TMatBuffers::Created() {
    TElmBuffers::Created();
    // Without a transaction no price reader is made yet; GetCurrentCost makes it on first use.
    // Either way it reads through the agent's session transaction, not the one given to these
    // buffers.
    if (Transaction() != nullptr)
        FMatPrices = std::make_unique<TMatPriceItems>(stcClasses::CurrentStcAgent().SessionTransaction());
}

TMatBuffer* TMatBuffers::Find(const Variant& vKey) const {
    return Find(mbfKey(vKey));
}

void TMatBuffers::DoGetDscGUIDs(std::vector<std::string>& vGuids) {
    TElmBuffers::DoGetDscGUIDs(vGuids);
    vGuids.push_back(stcClasses::DscGuidMaterials);
}

void TMatBuffers::DoLoadBuffers() {
    TElmBuffers::DoLoadBuffers();
    TkvcSQLTransaction* transaction = Transaction();
    // Without a transaction only the inherited loading takes place and no material rows are read.
    if (transaction == nullptr) return;
    const TvqaGather gather = stcClasses::GatherMatBuffersSQL(Params());
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    if (command->Execute(true)) LoadRows(*command);
}

// Takes its own parameters, which may differ from the Params() that chose the materials in
// DoLoadBuffers.
void TMatBuffers::FillBalances(const stcClasses::TParamsPtr& vParams) {
    stcClasses::FillMatBalances(*this, vParams);
}

// Resets the period balance with its holds for the loaded buffers; PriorBalance and AfterBalance
// keep their values.
void TMatBuffers::ClearBalances() {
    for (Integer i = 0; i < Count(); ++i)
        Items(i)->Balance = TBalance();
}

// The cost of the current material, asked for in its base unit; zero when no material is current.
Currency TMatBuffers::GetCurrentCost() {
    const TMatBuffer* current = Current();
    if (current == nullptr) return {};
    if (!FMatPrices) FMatPrices = std::make_unique<TMatPriceItems>(stcClasses::CurrentStcAgent().SessionTransaction());
    return FMatPrices->GetCosts(current->ID, current->BaseUnity);
}

// Made on first use and then kept, so it stays with the transaction found at that moment. The
// reference points into this object and must not outlive it.
TElmUnits& TMatBuffers::GetElmUnits() {
    if (!FElmUnits) {
        TkvcSQLTransaction* transaction = Transaction();
        FElmUnits = std::make_unique<TElmUnits>(transaction != nullptr ? *transaction
                                                                       : stcClasses::CurrentStcAgent().SessionTransaction());
    }
    return *FElmUnits;
}

Integer TMatBuffers::GetMatClass() const {
    const TMatBuffer* current = Current();
    return current != nullptr ? current->MatClass : 0;
}

// The short forms fill in what is missing from the current material and pass on to the form with
// an id. This one shows the period Balance alone, without the prior and after parts; with no
// current material the text is empty.
std::string TMatBuffers::DecodeQnt() {
    const TMatBuffer* current = Current();
    return current != nullptr ? DecodeQnt(current->ID, current->Balance.GetValue()) : std::string();
}

std::string TMatBuffers::DecodeQnt(Currency vQnt) {
    const TMatBuffer* current = Current();
    return current != nullptr ? DecodeQnt(current->ID, vQnt) : std::string();
}

std::string TMatBuffers::DecodeQnt(Integer vMaterial, Currency vQnt) {
    return GetElmUnits().DecodeQnt(vMaterial, vQnt);
}

// The same chain as DecodeQnt, ending in the unit reader's DecodeQntDefUnity.
std::string TMatBuffers::DecodeQntDefUnity() {
    const TMatBuffer* current = Current();
    return current != nullptr ? DecodeQntDefUnity(current->ID, current->Balance.GetValue()) : std::string();
}

std::string TMatBuffers::DecodeQntDefUnity(Currency vQnt) {
    const TMatBuffer* current = Current();
    return current != nullptr ? DecodeQntDefUnity(current->ID, vQnt) : std::string();
}

std::string TMatBuffers::DecodeQntDefUnity(Integer vMaterial, Currency vQnt) {
    return GetElmUnits().DecodeQntDefUnity(vMaterial, vQnt);
}

// ---- TBatBuffer, TBatBuffers --------------------------------------------------------------------------

void TBatBuffer::DoLoadInfo(const TkvcSQLCommand& vCommand) {
    Branch = kvFields::ReadAsInteger(vCommand.Field("BatBranch"));
    ProdDate = kvFields::ReadAsDateTime(vCommand.Field("BatProdDate"));
    ProdEndDate = kvFields::ReadAsDateTime(vCommand.Field("BatProdEndDate"));
    ExpireDate = kvFields::ReadAsDateTime(vCommand.Field("BatExpireDate"));
    Account = kvFields::ReadAsInteger(vCommand.Field("BatAccount"));
    // BatAccName is not a column of Batches but an alias that GatherBatBuffersSQL gives to the
    // joined account name.
    AccName = kvFields::ReadAsString(vCommand.Field("BatAccName"));
    Doc = kvFields::ReadAsString(vCommand.Field("BatDoc"));
    Note = kvFields::ReadAsString(vCommand.Field("BatNote"));
}

TBatBuffer* TBatBuffers::Find(const Variant& vKey) const {
    return Find(mbfKey(vKey));
}

void TBatBuffers::DoGetDscGUIDs(std::vector<std::string>& vGuids) {
    TElmBuffers::DoGetDscGUIDs(vGuids);
    vGuids.push_back("Batches");
}

void TBatBuffers::DoLoadBuffers() {
    TElmBuffers::DoLoadBuffers();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    // Unlike the materials, batches take no parameters, so Params() does not narrow this query.
    const TvqaGather gather = stcClasses::GatherBatBuffersSQL();
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*transaction);
    if (command->Execute(true)) LoadRows(*command);
}

namespace stcClasses {

// Null vParams is allowed and leaves the query without any of the optional filters.
TvqaGather GatherMatBuffersSQL(const TParamsPtr& vParams) {
    TvqaGather gather("viewMatElements");
    for (const char* field : {"ElmID", "ElmName", "ElmCode", "ElmIsBook", "ElmParent", "ElmBarcode", "ElmDepartment",
                              "AttName", "AttOID", "ElmIsService", "MatClass", "ElmCostWay", "MtuUnity"})
        gather.RegisterField(TSQLName(field));
    // Adds a filter on ElmID for a parameter that lists ids. A missing or blank parameter adds
    // nothing, so it means all materials, not none. The ids are bound as an array and do not
    // become part of the SQL text.
    const auto anyOf = [&](const char* vKey) {
        IParamItem* item = vParams ? vParams->ItemOfName(vKey) : nullptr;
        const std::string text = item != nullptr ? rtl::Trim(item->GetAsString()) : std::string();
        if (!text.empty())
            gather.FilterCustom(TSQLText("\"ElmID\" = any(") +
                                gather.BindIntArray(vqaClasses::ReadIntArray(text, vKey)) + ")");
    };
    anyOf("MaterialsArr");
    anyOf("BilMaterialsArr");
    IParamItem* category = vParams ? vParams->ItemOfName("MatCategory") : nullptr;
    // A missing category and id 0 both mean no category filter.
    if (const Integer id = category != nullptr ? category->GetAsInteger() : 0; id != 0) {
        // Starts from the chosen category and keeps adding the categories whose parent is already
        // in the set: for 5 with child 8 and grandchild 9, materials of 5, 8 and 9 qualify. The
        // parent links must not form a circle, because union all drops no repeats and the
        // recursion would not end.
        gather.RegisterWithStatement("\"CatTree\" (\"CID\") as (select \"ElmID\" from \"Categories\" where \"ElmID\" = " +
                                         prmSQL::SQLNumber(id) +
                                         " union all select \"ElmID\" from \"Categories\" join \"CatTree\"  on "
                                         "\"ElmParent\" = \"CID\")",
                                     true);
        gather.FilterCustom("\"MatCategory\" in (select \"CID\" from \"CatTree\")");
    }
    // The exchange test belongs to the join: in a filter it would drop materials that have no such
    // unit. A material with two units of exchange 1 would come back as two rows.
    gather.RegisterJoin("left join \"MatUnits\" on \"MtuElement\" = \"ElmID\" and \"MtuExchange\" = 1");
    gather.RegisterJoin("left join \"Attachments\" on \"AttID\" = \"ElmImage\"");
    anyOf("DscMatFilter");
    return gather;
}

TvqaGather GatherBatBuffersSQL() {
    TvqaGather gather("Batches");
    // Renames the account columns, since ElmID and ElmName also exist in Batches and the plain
    // names would be ambiguous after the join.
    gather.RegisterWithStatement("\"BatAccounts\" as (select \"ElmID\" \"AccID\", \"ElmName\" \"AccName\" from "
                                 "\"Accounts\")");
    for (const char* field : {"ElmID", "ElmName", "ElmCode", "ElmIsBook", "ElmParent", "ElmBarcode",
                              "BatDenyNegativeBalances", "BatBranch", "BatProdDate", "BatProdEndDate", "BatExpireDate",
                              "BatAccount", "BatDoc", "BatNote"})
        gather.RegisterField(TSQLName(field));
    gather.RegisterField(TSQLName(TSQLText("\"AccName\" \"BatAccName\"")));
    // A left join, so a batch without an account still appears.
    gather.RegisterJoin("left join \"BatAccounts\" on \"AccID\" = \"BatAccount\"");
    return gather;
}

// Writes balances into buffers that are already loaded and creates none. A material without a row
// keeps its earlier figures, so call ClearBalances first when old period balances must not remain.
void FillMatBalances(TMatBuffers& vBuffers, const TParamsPtr& vParams) {
    TstcAgent& agent = CurrentStcAgent();
    TvqaGather gather = GatherMatBalancesSQL(vParams);
    // When the buffers are filtered by descriptors, the balance query is limited to their own list
    // of ids, so it does not compute rows that would find no buffer.
    if (vBuffers.GetFilterDescriptors())
        gather.FilterCustom(TSQLText("\"BtmElement\" = any(") +
                            gather.BindIntArray(vqaClasses::ReadIntArray(vBuffers.ElmStringArr(), "materials")) + ")");
    TkvcSQLTransaction& transaction =
        vBuffers.Transaction() != nullptr ? *vBuffers.Transaction() : agent.SessionTransaction();
    prmClasses::LogTick("Fill Mat Balances", [&] {
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(transaction);
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            // SetElement moves the current position, which is not restored afterwards: callers
            // that use Current() must set it again after the fill.
            vBuffers.SetElement(kvFields::ReadAsInteger(command->Field("BtmElement")));
            // A row whose material has no buffer is passed over.
            if (TMatBuffer* buffer = vBuffers.Current()) buffer->LoadBalance(*command);
        }
    });
}

} // namespace stcClasses
