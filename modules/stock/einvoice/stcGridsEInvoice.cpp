// The e-invoicing grids.

#include "modules/stock/einvoice/stcGridsEInvoice.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/forms/stcDBForms.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

namespace {

// UploadSelected hands this one value to the try-lock and to both unlocks; an unlock with a
// different number would leave the lock held.
constexpr Integer cEinvLockClass = -99;
// The date column's width against the others', enough for "31/12/2026".
constexpr Integer cEinvDateWidth = 130;

// Raises instead of returning null, so callers use the reference untested. LoadData and DoLoad
// call it after BeginUpdate but inside their try, so the raise still passes through EndUpdate.
TkvcSQLTransaction& EinvGridTransaction() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) throw EprmException("The e-invoice grids need an open session");
    return *transaction;
}

// T picks the column class. The title goes through prmLangs::_ here, so callers pass the
// untranslated text.
template <typename T> T* EinvColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

// A missing member and one of the plain dkValue kind both read as "". LoadData turns that into
// kind 0, which matches no row, or into an empty agent.
std::string EinvMember(const TDON_Value* vObject, std::string_view vName) {
    const TDON_Value* value = TDON_Value::Values(vObject, vName);
    return value != nullptr && value->DONKind() != TDON_Value::dkValue ? value->ToString() : std::string();
}

} // namespace

namespace stcGridsEInvoice {

// The list is built on the first call and lives as long as the program, so the returned reference
// may be kept.
const std::vector<std::string>& SaleGuids() {
    static const std::vector<std::string> guids{"SaleBill",       "SaleBackBill",     "SaleDebitNote",
                                                "SaleCreditNote", "SaleDiscountNote", "SaleAutoProdBill",
                                                "ordSaleRequest", "ordSaleDeliver",   "ordSaleRepeal"};
    return guids;
}

} // namespace stcGridsEInvoice

// ---------------------------------------------------------------- TEInvoicesColumn

void TEInvoicesColumn::DoCreateRuntimeItems() {
    TprmDBListEditColumn::DoCreateRuntimeItems();
    // Tests the pointer itself instead of calling EinvGridTransaction: without a session the
    // column can still be created, just without agents in its list.
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    // The name is added as the shown text and the UUID as the stored value. LoadData therefore
    // writes UUIDs into EInvoiceCol, and CreateData reads UUIDs back from it.
    for (TManagedParams row :
         prmDB::LookupRows(*transaction, TSQLName("EinvAgents"), {TSQLName("EnvgUUID"), TSQLName("EnvgName")},
                           TSQLName(), 0, TSQLName("EnvgCreateDate")))
        (void)Items().Add(row.GetData("EnvgName").AsString(), row.GetData("EnvgUUID").AsString());
}

// ---------------------------------------------------------------- TMunEInvoiceGrid

TMunEInvoiceGrid::TMunEInvoiceGrid() {
    SetShowFooter(true);
    SetSkinStyle(sknNone);
    SetSolid(true);
}

// The three column pointers are null until this has run, and LoadData and CreateData use them
// untested. Kind and count are read-only; the agent is the one column of the three left open to
// editing.
void TMunEInvoiceGrid::CreateColumns() {
    TstcGrid::CreateColumns();
    MunCol = EinvColumn<TprmDataColumn>(this, "MunCol", "المستند", 240);
    MunCol->SetReadOnly(true);
    CountCol = EinvColumn<TprmIntegerColumn>(this, "Count", "العدد", 80);
    CountCol->SetReadOnly(true);
    EInvoiceCol = EinvColumn<TEInvoicesColumn>(this, "EInvoiceCol", "النوع", 120);
}

// An empty text, a text that does not parse and JSON that is no array all end as a null array, so
// the kinds are still listed, without agents. The parsed tree is owned here and lives until
// LoadData has copied its strings into the cells.
void TMunEInvoiceGrid::SetMunData(const std::string& vText) {
    std::unique_ptr<TDON_Value> value;
    try {
        if (!vText.empty()) value = kvDON::JsonParseValueString(vText, {});
    } catch (...) {
        value.reset(); // no JSON: no mapping
    }
    LoadData(dynamic_cast<const TDON_Array*>(value.get()));
}

void TMunEInvoiceGrid::LoadData(const TDON_Array* vData) {
    TvqeSession* session = vqeSession();
    std::string ids;
    // Without a session the id list stays empty, and the condition built from it matches no kind.
    if (session != nullptr) {
        const TArrList<Integer> kinds = session->Muniments().EnumGuids(stcGridsEInvoice::SaleGuids());
        for (Int64 i = 0; i < kinds.Count(); ++i) {
            if (!ids.empty()) ids.push_back(',');
            ids.append(std::to_string(kinds.GetItems(i)));
        }
    }
    TSQLGather gather("Muniments");
    // One row per kind: its bills and its changes counted together.
    gather.RegisterWithStatement(
        "\"BtmCTE\" as (select \"BilMuniment\", sum(\"MunCount\") \"MunCount\" from (select "
        "\"BilMuniment\", count(*) \"MunCount\" from \"Bills\" group by \"BilMuniment\" union "
        "all select \"BaltMuniment\", count(*) from \"BilAlters\" group by \"BaltMuniment\") u "
        "group by \"BilMuniment\")");
    gather.RegisterField(std::vector<TSQLName>{"MunID", "MunName", "MunCount"});
    // A left join, so a kind without bills or changes still gets a row in which an agent can be
    // chosen.
    gather.RegisterJoin("left join \"BtmCTE\" on \"BilMuniment\" = \"MunID\"");
    // The list holds nothing but integers written by std::to_string, so the array literal needs no
    // quoting. Kinds 3 and 7 give "MunID" = any('{3,7}'::int[]); no kinds give '{}', which is
    // valid SQL and matches nothing.
    std::string kindsCondition = "\"MunID\" = any('{";
    kindsCondition.append(ids).append("}'::int[])");
    gather.AddWhere(TSQLText::Trusted(std::move(kindsCondition)));
    gather.RegisterOrder("MunGuid");
    // Each BeginUpdate needs its EndUpdate, so the catch below closes the update before it passes
    // the exception on.
    BeginUpdate();
    try {
        Clear();
        Integer row = 0;
        // Called once per result row; row lives outside the lambda and is captured by reference,
        // so it counts on from call to call.
        prmDB::LookupRows(EinvGridTransaction(), gather, [&](const TManagedParams& Values) {
            TManagedParams item = Values;
            const Integer kind = item.GetData("MunID").AsInteger();
            TprmRow* gridRow = Columns()->GetForceRows(row);
            // The kind is stored twice: the row's number is what the loop below matches, and its
            // tag is what CreateData writes as "MunID".
            gridRow->SetTag(kind);
            gridRow->SetNumber(kind);
            CountCol->GetForceCells(row)->SetAsInteger(item.GetData("MunCount").AsInteger());
            TprmGridCell* cell = MunCol->GetForceCells(row);
            cell->SetAsData64(kind);
            cell->SetAsString(item.GetData("MunName").AsString());
            ++row;
        });
        // Runs after the rows exist, since agents are matched against them. A null vData ends the
        // loop at its first test.
        for (Int64 i = 0; vData != nullptr && i < vData->Count(); ++i) {
            const TDON_Value* object = vData->Item(i);
            // strtol gives 0 for an empty or non-numeric text, and the kind == 0 test below keeps
            // such an entry from matching a row.
            const Integer kind = static_cast<Integer>(std::strtol(EinvMember(object, "MunID").c_str(), nullptr, 10));
            for (Integer r = 0; r < RowCount(); ++r) {
                const TprmRow* gridRow = Columns()->GetRows(r);
                // An entry for kind 7 goes to the first row numbered 7. An entry whose kind has no
                // row is dropped, so the next CreateData no longer holds it; of two entries for
                // one kind the later one wins.
                if (gridRow == nullptr || gridRow->Number() != kind || kind == 0) continue;
                EInvoiceCol->GetForceCells(r)->SetAsString(EinvMember(object, "EnvgUUID"));
                break;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Walks the rows in grid order and writes an object for each row with an agent. The objects belong
// to the returned array.
std::unique_ptr<TDON_Array> TMunEInvoiceGrid::CreateData() {
    auto data = std::make_unique<TDON_Array>(nullptr);
    for (Integer r = 0; r < RowCount(); ++r) {
        // GetCells, unlike the GetForceCells used for loading, can give null here; that counts as
        // no agent, and the row is left out.
        const TprmGridCell* cell = EInvoiceCol->GetCells(r);
        const std::string uuid = cell != nullptr ? cell->GetAsString() : std::string();
        if (uuid.empty()) continue;
        TDON_Object* object = TJSONArrayHelper::AddJsonObject(data.get());
        object->Add("MunID", Columns()->GetRowsTag(r));
        object->Add("EnvgUUID", uuid);
    }
    return data;
}

std::string TMunEInvoiceGrid::GetMunData() {
    const std::unique_ptr<TDON_Array> data = CreateData();
    // No agents gives "" and not "[]"; SetMunData reads that "" back as no mapping.
    return data->Count() == 0 ? std::string() : kvDON::JsonSaveString(data.get(), {sroCompact});
}

// ---------------------------------------------------------------- TstcEInvoicesGrid

TstcEInvoicesGrid::TstcEInvoicesGrid() {
    SetReadOnly(true);
}

void TstcEInvoicesGrid::CreateColumns() {
    TvqaCustomJurItemsGrid::CreateColumns();
    // The columns share the grid's width: the date's part must still hold a
    // whole date, which the base's width gave to "###" beside the accounts.
    DateCol->SetWidth(cEinvDateWidth);
    JurLockedCol = EinvColumn<TprmBooleanColumn>(this, "JurLocked", "مثبت", 60);
    WarehouseCol = EinvColumn<TprmDataColumn>(this, "Warehouse", "المستودع", 100);
}

// The public entry to the virtual DoLoad, so a descendant can change the loading without its
// callers noticing.
void TstcEInvoicesGrid::Load(const TManagedParams& vParams) {
    DoLoad(vParams);
}

void TstcEInvoicesGrid::DoLoad(const TManagedParams& vParams) {
    TManagedParams params = vParams;
    TSQLGather gather("Bills");
    // The lateral select folds the account's tax number descriptors with max into one row, so
    // several of them cannot double the bill. A descriptor is recognised by its code or, when the
    // code is null or empty, by its subtype name, in any letter case.
    gather.RegisterWithStatement(
        "\"EinvBills\" as (select b.\"BilID\" \"ID\", b.\"BilMuniment\" \"Muniment\", b.*, m.\"MunName\", "
        "a.\"ElmName\" \"AccName\", t.\"DscTaxNumber\" from \"Bills\" b left join \"Muniments\" m on m.\"MunID\" = "
        "b.\"BilMuniment\" left join \"Elements\" a on a.\"ElmID\" = b.\"BilAccount\" left join lateral (select "
        "max(d.\"DscdValue\") \"DscTaxNumber\" from \"viewDscData\" d where d.\"DscdGuid\" = 'Elements' and "
        "d.\"DscdID\" = b.\"BilAccount\" and lower(coalesce(nullif(d.\"DscdDscCode\", ''), "
        "d.\"DscdDscSubTypeName\")) = 'taxnumber') t on true)");
    // Selects from the CTE instead of the plain table, so that the conditions and joins below can
    // use "DscTaxNumber", "ID" and "Muniment" like ordinary columns.
    gather.TableName = TSQLName("EinvBills");
    gather.RegisterField("\"EinvBills\".*", false);
    gather.RegisterField("JurIsLocked");
    gather.RegisterField("JurMunNumber");
    // "Elements" is joined four times, so each name needs its own output name; DoLoad reads the
    // cells by these names below.
    gather.RegisterField("dlr.\"ElmName\"", false, "DlrName");
    gather.RegisterField("brn.\"ElmName\"", false, "BrnName");
    gather.RegisterField("sba.\"ElmName\"", false, "SbaName");
    gather.RegisterField("whr.\"ElmName\"", false, "WhrName");
    gather.RegisterJoin("left join \"Elements\" dlr on dlr.\"ElmID\" = \"BilAccDealer\"");
    gather.RegisterJoin("left join \"Elements\" brn on brn.\"ElmID\" = \"BilBranch\"");
    gather.RegisterJoin("left join \"Elements\" sba on sba.\"ElmID\" = \"BilSubAccount\"");
    gather.RegisterJoin("left join \"Elements\" whr on whr.\"ElmID\" = \"BilWarehouse\"");
    // A left join: a bill without an e-invoice row must stay in the list, as it is the usual
    // candidate.
    gather.RegisterJoin("left join \"EInvoices\" on \"EinvRefID\" = \"ID\" and \"EinvRefMuniment\" = \"Muniment\"");
    gather.RegisterJoin("left join \"Journals\" on \"JurID\" = \"BilJournal\"");
    // Only bills of kinds with an e-invoice agent are candidates.
    gather.AddWhere("\"Muniment\" in (select \"EnvgMuniment\" from \"viewEnvgMuniments\")");
    const bool simple = params.GetData("SimpleBills").AsBoolean();
    const bool standard = params.GetData("StandardBills").AsBoolean();
    // Filters when exactly one of the two is set. Simple alone keeps bills without a tax number,
    // standard alone those with one; both or neither keep all.
    if (simple != standard)
        gather.AddWhere(simple ? TSQLText("coalesce(\"DscTaxNumber\", '') = ''")
                               : TSQLText("coalesce(\"DscTaxNumber\", '') <> ''"));
    if (params.GetData("Locked").AsBoolean()) gather.AddWhere("\"JurIsLocked\" = true");
    const TDateTime toDate = params.GetData("ToDate").AsDateTime();
    // A zero date means no upper limit.
    if (toDate != 0) gather.FilterDate("BilDate", toDate, "<=", "and", false);
    const Int64 branch = params.GetData("Branch").AsInt64();
    // The ?Branch parameter exists in the SQL just under this test, so the binding below repeats
    // the same test.
    if (branch != 0) gather.AddWhere("\"BilBranch\" = ?Branch");
    // A bill without an e-invoice row has a null "EinvReported"; coalesce turns it into False,
    // since a plain "not null" would drop the bill.
    gather.AddWhere("not coalesce(\"EinvReported\", False)");
    // DoUploadSelected walks the rows from the top, so this order is also the order in which
    // e-invoices are created: by bill date, then by bill id within a day.
    gather.RegisterOrder("BilDate");
    gather.RegisterOrder("ID");
    BeginUpdate();
    try {
        Clear();
        SetActiveRow(-1);
        std::unique_ptr<TkvcSQLCommand> command = EinvGridTransaction().CreateCommand(gather.MakeSelectSQL().str());
        if (branch != 0) kvFields::WriteAsInt64(command->Param("Branch"), branch);
        Integer row = 0;
        // The row number steps together with Next. An empty result skips the body and leaves the
        // grid cleared.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
            const auto text = [&](const char* Name) { return kvFields::ReadAsString(command->Field(Name)); };
            const auto id = [&](const char* Name) { return kvFields::ReadAsInt64(command->Field(Name)); };
            TprmRow* gridRow = Columns()->GetForceRows(row);
            // The row carries the bill's key: its id as the tag and its kind as the number.
            // DoIndicatorClick opens the bill from these two.
            gridRow->SetTag(id("ID"));
            gridRow->SetNumber(static_cast<Integer>(id("Muniment")));
            IDCol->GetForceCells(row)->SetAsInt64(id("ID"));
            MunNumberCol->GetForceCells(row)->SetAsString(text("JurMunNumber"));
            DateCol->GetForceCells(row)->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("BilDate")));
            DocCol->GetForceCells(row)->SetAsString(text("BilDoc"));
            NoteCol->GetForceCells(row)->SetAsString(text("BilNote"));
            JurLockedCol->GetForceCells(row)->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("JurIsLocked")));
            // Puts the id into the cell's data and the name into its text. DoUploadSelected
            // depends on this for MunimentCol, whose data it reads as the kind.
            const auto data = [&](TprmCustomColumn* Column, const char* IDName, const char* Name) {
                TprmGridCell* cell = Column->GetForceCells(row);
                cell->SetAsData64(id(IDName));
                cell->SetAsString(text(Name));
            };
            data(MunimentCol, "Muniment", "MunName");
            data(AccountCol, "BilAccount", "AccName");
            data(BranchCol, "BilBranch", "BrnName");
            data(DealerCol, "BilAccDealer", "DlrName");
            data(SubAccountCol, "BilSubAccount", "SbaName");
            data(WarehouseCol, "BilWarehouse", "WhrName");
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The lock is tried, not waited for, so a second session gets an answer at once. True means that
// the batch ran, not that each e-invoice was made; the row colours tell that.
bool TstcEInvoicesGrid::UploadSelected() {
    TkvcSQLTransaction& transaction = EinvGridTransaction();
    if (!prmPostgre::pgTryAdvisoryLock(transaction, cEinvLockClass)) {
        prmClasses::LogErr(std::string("Lock Failed"));
        return false;
    }
    try {
        DoUploadSelected();
    } catch (...) {
        (void)prmPostgre::pgAdvisoryUnlock(transaction, cEinvLockClass);
        throw;
    }
    (void)prmPostgre::pgAdvisoryUnlock(transaction, cEinvLockClass);
    return true;
}

void TstcEInvoicesGrid::DoUploadSelected() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) return;
    BeginUpdate();
    try {
        for (Integer row = 0; row < RowCount(); ++row) {
            TprmRow* gridRow = Columns()->GetRows(row);
            const TprmGridCell* tick = CheckedCol != nullptr ? CheckedCol->GetCells(row) : nullptr;
            // Passes over rows that are unticked or already locked by an earlier batch.
            if (gridRow == nullptr || gridRow->Locked() || tick == nullptr || !tick->GetAsBoolean()) continue;
            // Locked before the attempt, so a row whose creation raises is not tried again by the
            // next batch either. The raise ends the batch; rows done before it keep their colours.
            gridRow->SetLocked(true);
            const TprmGridCell* kindCell = MunimentCol->GetCells(row);
            const TprmGridCell* idCell = IDCol->GetCells(row);
            // A missing kind cell looks up kind 0.
            TstcBaseBillMuniment* kind =
                agent->FindBilMuniment(kindCell != nullptr ? static_cast<Integer>(kindCell->GetAsData64()) : 0);
            // The kind may have no driver, or one that cannot create e-invoices; the row is then
            // passed over without a colour.
            auto* creator = kind != nullptr ? dynamic_cast<stcDBForms::IEInvoiceCreator*>(kind->EInvoice()) : nullptr;
            if (creator == nullptr) continue;
            const bool made =
                creator->CreateEInvoice(agent->SessionTransaction(), idCell != nullptr ? idCell->GetAsInt64() : 0);
            gridRow->SetColor(made ? stcGridsEInvoice::CreatedColor : stcGridsEInvoice::FailedColor);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TstcEInvoicesGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqaCustomJurItemsGrid::DoIndicatorClick(Row, RowObject, Point);
    TvqeSession* session = vqeSession();
    if (session == nullptr || RowObject == nullptr) return;
    // Number is the kind and Tag the bill's id, as DoLoad set them.
    session->RunMuniment(RowObject->Number(), RowObject->Tag());
}
