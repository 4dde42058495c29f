// The bill audit-log grid and the bill descriptors grid.

#include "modules/stock/grids/stcGridsBilAudits.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <memory>
#include <string>

using prmLangs::_;

namespace {

// Creates a column of type T with a translated title and locks it, since the log is there to be
// read, not edited.
template <class T> T* BadColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    T* column = TprmCustomColumn::AutoCreate<T>(vGrid, vName, _(vTitle), vWidth, "");
    column->SetReadOnly(true);
    return column;
}

// Reads a field by the name it has in the result, so a joined name is asked for by its alias.
std::string BadText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

} // namespace

// ============================================================================
// TstcBilAuditsGrid
// ============================================================================

void TstcBilAuditsGrid::CreateColumns() {
    // The base class goes first here, in DoGatherSQL and in DoReadData, so the log's common
    // columns, fields and values are in place before those of the bill.
    TvqaAuditsGrid::CreateColumns();
    DateCol = BadColumn<TprmDateColumn>(this, "Date", "التاريخ", 80);
    // The columns for accounts, warehouses and branches are data columns, yet DoReadData gives
    // them the joined names as text and no id.
    AccMaterialCol = BadColumn<TprmDataColumn>(this, "AccMaterial", "حساب الحركه", 100);
    AccRawCol = BadColumn<TprmDataColumn>(this, "AccRaw", "حساب الاولي", 100);
    AccountCol = BadColumn<TprmDataColumn>(this, "Account", "الحساب", 230);
    AccDealerCol = BadColumn<TprmDataColumn>(this, "AccDealer", "المندوب", 100);
    WarehouseCol = BadColumn<TprmDataColumn>(this, "Warehouse", "المستودع", 100);
    ToWarehouseCol = BadColumn<TprmDataColumn>(this, "ToWarehouse", "الى المستودع", 100);
    BranchCol = BadColumn<TprmDataColumn>(this, "Branch", "الفرع", 100);
    ToBranchCol = BadColumn<TprmDataColumn>(this, "ToBranch", "الى الفرع", 100);
    SubAccountCol = BadColumn<TprmDataColumn>(this, "SubAccount", "الحساب الثانوي", 100);
    DebitCol = BadColumn<TprmCurrencyColumn>(this, "Debit", "مدين", 80);
    CreditCol = BadColumn<TprmCurrencyColumn>(this, "Credit", "دائن", 80);
    DiscountCol = BadColumn<TprmCurrencyColumn>(this, "Discount", "الحسم", 80);
    CountCol = BadColumn<TprmIntegerColumn>(this, "Count", "العدد", 80);
    DocCol = BadColumn<TprmStringColumn>(this, "Doc", "الوثيقة", 80);
    NoteCol = BadColumn<TprmStringColumn>(this, "Note", "ملاحظات", 160);
}

// Adds the bill's fields and the names behind its ids to the query the base class has begun. What
// is registered here must match what DoReadData reads, alias for alias.
void TstcBilAuditsGrid::DoGatherSQL(TSQLGather& vGather, Int64 vID) {
    TvqaAuditsGrid::DoGatherSQL(vGather, vID);
    // Set after the base call so that this view is the one the query reads from.
    vGather.TableName = TSQLName("viewBilAudits");
    vGather.RegisterField({TSQLName("BilDate"), TSQLName("BilDebit"), TSQLName("BilCredit"), TSQLName("BilDiscount"),
                           TSQLName("BilCount"), TSQLName("BilDoc"), TSQLName("BilNote")});
    // Each name through a left join on the table's "ElmID".
    vGather.RegisterField(TSQLName("aa.\"ElmName\""), false, TSQLName("AccName"));
    // Only the main account brings its code along, because its column shows code and name
    // together.
    vGather.RegisterField(TSQLName("aa.\"ElmCode\""), false, TSQLName("AccCode"));
    // Several names come from the same table and the same column, so each needs its own table
    // alias and its own result name. Thus mm."ElmName" arrives as "MatName" and rr."ElmName" as
    // "RawName".
    vGather.RegisterField(TSQLName("mm.\"ElmName\""), false, TSQLName("MatName"));
    vGather.RegisterField(TSQLName("rr.\"ElmName\""), false, TSQLName("RawName"));
    vGather.RegisterField(TSQLName("dd.\"ElmName\""), false, TSQLName("DlrName"));
    vGather.RegisterField(TSQLName("ww.\"ElmName\""), false, TSQLName("WhrName"));
    vGather.RegisterField(TSQLName("wt.\"ElmName\""), false, TSQLName("WrtName"));
    vGather.RegisterField(TSQLName("bb.\"ElmName\""), false, TSQLName("BrnName"));
    vGather.RegisterField(TSQLName("bt.\"ElmName\""), false, TSQLName("BntName"));
    vGather.RegisterField(TSQLName("ss.\"ElmName\""), false, TSQLName("SbaName"));
    // Left joins keep a log entry whose id is empty or points to a deleted element. With inner
    // joins one such id would hide the whole entry.
    vGather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"BilAccount\"");
    vGather.RegisterJoin("left join \"Accounts\" mm on mm.\"ElmID\" = \"BilAccMaterial\"");
    vGather.RegisterJoin("left join \"Accounts\" rr on rr.\"ElmID\" = \"BilAccRaw\"");
    vGather.RegisterJoin("left join \"Accounts\" dd on dd.\"ElmID\" = \"BilAccDealer\"");
    // The warehouses are joined twice, once for the bill's own and once for the one it moves to.
    // The branches below follow the same pattern.
    vGather.RegisterJoin("left join \"Warehouses\" ww on ww.\"ElmID\" = \"BilWarehouse\"");
    vGather.RegisterJoin("left join \"Warehouses\" wt on wt.\"ElmID\" = \"BilToWarehouse\"");
    vGather.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"BilBranch\"");
    vGather.RegisterJoin("left join \"Branches\" bt on bt.\"ElmID\" = \"BilToBranch\"");
    vGather.RegisterJoin("left join \"SubAccounts\" ss on ss.\"ElmID\" = \"BilSubAccount\"");
}

// Copies the current record of the command into the cells of one row. The columns are used without
// a null test, so CreateColumns must have run before.
void TstcBilAuditsGrid::DoReadData(TkvcSQLCommand& vCommand) {
    TvqaAuditsGrid::DoReadData(vCommand);
    DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("BilDate")));
    AccMaterialCol->SetAsString(BadText(vCommand, "MatName"));
    AccRawCol->SetAsString(BadText(vCommand, "RawName"));
    // Built from two fields, unlike the other names, which are taken as they are.
    AccountCol->SetAsString(CodeName(vCommand, "AccCode", "AccName"));
    AccDealerCol->SetAsString(BadText(vCommand, "DlrName"));
    WarehouseCol->SetAsString(BadText(vCommand, "WhrName"));
    ToWarehouseCol->SetAsString(BadText(vCommand, "WrtName"));
    BranchCol->SetAsString(BadText(vCommand, "BrnName"));
    ToBranchCol->SetAsString(BadText(vCommand, "BntName"));
    SubAccountCol->SetAsString(BadText(vCommand, "SbaName"));
    DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("BilDebit")));
    CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("BilCredit")));
    DiscountCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("BilDiscount")));
    CountCol->SetAsInteger(kvFields::ReadAsInteger(vCommand.Field("BilCount")));
    DocCol->SetAsString(BadText(vCommand, "BilDoc"));
    NoteCol->SetAsString(BadText(vCommand, "BilNote"));
}

// ============================================================================
// TstcBilDescriptorsGrid
// ============================================================================

void TstcBilDescriptorsGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // Fills the grid with the descriptors of one group and the values bill vID has for them, one
    // row for each record. Existing rows are lost.
    const prmGrids::TUpdateScope update(*this);
    // Done before the checks below, so a grid that cannot be loaded ends up empty and does not
    // show the descriptors of the bill before.
    Clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || FDescriptorCol == nullptr || FValueCol == nullptr) return;
    (void)DscList();
    // Without parameters the group is 0, and the inner join then yields rows only if a group has
    // that id.
    const Integer group = vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName("DscGroup")) : 0;
    // The group decides which descriptors appear and in what order, the bill only adds values. The
    // tests on the bill belong in the left join: in a where clause they would drop descriptors
    // with no value. For items {7,3} where 3 has two values, the rows are 7, 3 and 3, the last two
    // ordered by "DscdNumber".
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select d.\"DscID\", d.\"DscName\", v.\"DscdValue\", v.\"DscdText\"\r\n"
        "from \"Descriptors\" d\r\n"
        "inner join \"DscGroups\" g on g.\"DcgID\" = ?DcgID and d.\"DscID\" = any(g.\"DcgItems\")\r\n"
        "left join \"viewDscData\" v on v.\"DscdGuid\" = 'Bills' and v.\"DscdDescriptor\" = d.\"DscID\" and "
        "v.\"DscdID\" = ?DscdID\r\n"
        "order by array_position(g.\"DcgItems\", d.\"DscID\"), v.\"DscdNumber\"");
    kvFields::WriteAsInteger(command->Param("DcgID"), group);
    kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    prmDBCtrls::RecentSQL(*command);
    Integer row = 0;
    // A failed Execute skips the loop, and Done is tested before the first read, so an empty
    // result writes no row.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        // Each cell receives two texts, the id or stored value first and the readable form second.
        FDescriptorCol->SetDataStringInfo(BadText(*command, "DscID"), BadText(*command, "DscName"));
        FValueCol->SetDataStringInfo(BadText(*command, "DscdValue"), BadText(*command, "DscdText"));
    }
}
