/*
 * Builds the cell editors of the material and order columns and fills the side grids for order
 * descriptors, day limits and order audits. The two columns pass their settings on in
 * CreateDataEdit, so a setting must be in place before the editor is built. The day limits and the
 * audits add columns and joins to what their base classes do, while the descriptors grid runs a
 * query and a row loop of its own. Field aliases tie the methods together: a name selected in one
 * place is looked up in another, so both must change together.
 */
#include "modules/orders/controls/ordGridsSide.h"

#include "modules/orders/records/ordClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <string>
#include <utility>

// ---------------------------------------------------------------- the material column

void TordExBtmElementsEdit::DoGatherSQL(TSQLGather& vGather) {
    // With FProdDictate set, the inner join leaves just the materials that have a production
    // model. Otherwise the left join keeps every material and merely makes the model's fields
    // available. Neither repeats a material.
    TExBtmElementsEdit::DoGatherSQL(vGather);
    // A material has at most one production model ("OmmElement" is the key).
    vGather.RegisterJoin(FProdDictate ? TSQLText("inner join \"OrdMatModels\" on \"OmmElement\" = \"ElmID\"")
                                      : TSQLText("left join \"OrdMatModels\" on \"OmmElement\" = \"ElmID\""));
}

void TordExBtmElementsEdit::DoShowInfo(Integer vID) {
    TordAgent::ShowInfo(vID);
}

void TordBtmElementCol::DoRowChanged(Integer OldRow, Integer NewRow) {
    // Hands the new row to DoShowMatInfo for the length of the base call. On a move from row 2 to
    // row 5 it holds 5 meanwhile; the -1 afterwards sends DoShowMatInfo back to the grid's active
    // row.
    FShownRow = NewRow;
    TBtmElementCol::DoRowChanged(OldRow, NewRow);
    FShownRow = -1;
}

void TordBtmElementCol::DoShowMatInfo() {
    TprmCustomGrid* grid = Grid();
    // A grid without the focus leaves the shown material alone, for instance while it is being
    // filled from code.
    if (grid == nullptr || !grid->Focused()) return;
    const TprmGridCell* cell = GetCells(FShownRow >= 0 ? FShownRow : grid->ActiveRow());
    // A missing cell is passed on as 0. The cell's 64-bit id is narrowed here, so material ids
    // have to fit an Integer.
    TordAgent::ShowInfo(cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0);
}

std::unique_ptr<TprmCustomEdit> TordBtmElementCol::CreateDataEdit() {
    auto edit = std::make_unique<TordExBtmElementsEdit>();
    // The quick material dialog finds the cell's editor by its name.
    edit->SetName("BtmElementEdit");
    edit->SetLeach(lchChilds);
    edit->SetMatGroup(MatGroup());
    edit->SetDiretion(Direction());
    // The two flags have opposite senses, hence the negation.
    edit->SetHideAssets(!ShowAssets());
    // This is how the column's flag reaches the editor's DoGatherSQL, where it chooses the join.
    edit->SetProdDictate(FProdDictate);
    edit->HideInactive = true;
    return edit;
}

// Leach and direction are copied once, at creation. TordRequestsGrid sets the first when it
// creates the column and the second whenever the order's kind changes.
std::unique_ptr<TprmCustomEdit> TOrdersCol::CreateDataEdit() {
    auto edit = std::make_unique<TOrdersEdit>();
    edit->SetOrdLeach(FOrdLeach);
    edit->SetDirection(FDirection);
    return edit;
}

// ---------------------------------------------------------------- order descriptors

void TordDescriptorsGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const Integer group = vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName("DscGroup")) : 0;
    SetDscGroup(group);
    (void)DscList();
    {
        // The inner block ends the update scope right after Clear, so the rows below are filled
        // outside it.
        const prmGrids::TUpdateScope<TordDescriptorsGrid> update(*this);
        Clear();
    }
    // Named as the columns' fields.
    const std::string sql = "select \"DscID\", \"DscName\", \"DscdValue\" as \"DscValue\", \"DscdText\"\r\n"
                            "from \"Descriptors\"\r\n"
                            "inner join \"DscGroups\" on \"DcgID\" = ?DcgID and \"DscID\" = any(\"DcgItems\")\r\n"
                            "left join \"viewDscData\" on \"DscdGuid\" = 'Orders' and \"DscdDescriptor\" = \"DscID\" "
                            "and \"DscdID\" = ?DscdID\r\n"
                            "order by array_position(\"DcgItems\", \"DscID\")";
    // The group's item array does two jobs in this query: it picks the descriptors and gives their
    // order, so items {7, 3} put descriptor 7 in row 0 and 3 in row 1. The values are left-joined,
    // so a descriptor the order has no value for still gets its row. The test on 'Orders' belongs
    // to the join as well: in a where condition it would drop those rows.
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(sql);
    kvFields::WriteAsInteger(command->Param("DcgID"), group);
    kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    prmSQL::RecentSQL(sql);
    Integer row = 0;
    // When the query finds nothing the loop does not run, and the grid stays cleared.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // The row is made active first, as ReadColumns is given the command but no row number.
        SetActiveRow(row++);
        ReadColumns(*command);
    }
}

// ---------------------------------------------------------------- day limits

void TordDayLimitTable::DoInitDBInfo() {
    TordTableGrid::DoInitDBInfo();
    SetTableName("OrdDayLimits");
    SetIDFld("OdlID");
    SetIDGenName("SeqOdlID");
    ElementCol = CreateDBColumn<TBtmElementCol>("OrdDayLimits", "OdlElement", 260);
    // This is the alias that DoUpdateSelectGather registers for the joined code and name; the two
    // spellings must agree.
    ElementCol->FieldText = "ElmCodeName";
    QntCol = CreateDBColumn<TprmDBQntColumn>("OrdDayLimits", "OdlQnt", 120);
}

void TordDayLimitTable::DoUpdateSelectGather(TSQLGather& vGather) {
    TordTableGrid::DoUpdateSelectGather(vGather);
    // A left join, so a limit whose material is not found is still listed.
    vGather.RegisterJoin(TSQLText("left join \"viewMatElements\" on \"ElmID\" = \"OdlElement\""));
    // In SQL the || operator yields null when either side is null, so a material lacking its code
    // or its name gives no text at all.
    vGather.RegisterField(TSQLName(TSQLText("\"ElmCode\" || ' \xE2\x80\x93 ' || \"ElmName\"")), false,
                          TSQLName("ElmCodeName"));
}

// ---------------------------------------------------------------- the order audits

namespace {

// A name the audit row shows: the alias's "ElmName" of the table's row
// whose "ElmID" is the order's field, read as the field As.
struct TOadName {
    // Alias must be unique within the list, and As must match the name DoReadData looks up.
    const char* Alias;
    const char* Table;
    const char* Field;
    const char* As;
};
// Accounts, Warehouses and Branches appear twice each, because an order points to two rows of
// them; the separate aliases keep the two joins apart.
constexpr TOadName cOadNames[] = {
    {"aa", "Accounts", "OrdAccount", "AccName"},     {"dd", "Accounts", "OrdAccDealer", "DlrName"},
    {"ww", "Warehouses", "OrdWarehouse", "WhrName"}, {"wt", "Warehouses", "OrdToWarehouse", "WrtName"},
    {"bb", "Branches", "OrdBranch", "BrnName"},      {"bt", "Branches", "OrdToBranch", "BntName"},
    {"ss", "SubAccounts", "OrdSubAccount", "SbaName"},
};

// The template parameter sets both the column's class and the returned pointer's type, so the
// members are assigned without a cast. Read-only is set here once for all the columns made this
// way.
template <class T> T* oadColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    T* column = TprmCustomColumn::AutoCreate<T>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
    column->SetReadOnly(true);
    return column;
}

} // namespace

void TordAuditsGrid::CreateColumns() {
    TvqaAuditsGrid::CreateColumns();
    DateCol = oadColumn<TprmDateColumn>(this, "Date", "التاريخ", 80);
    DeliverDateCol = oadColumn<TprmDateColumn>(this, "DeliverDate", "تاريخ التسليم", 80);
    // From here to SubAccountCol the columns take looked-up text; DoReadData puts no ids in them.
    AccountCol = oadColumn<TprmDataColumn>(this, "Account", "الحساب", 230);
    AccDealerCol = oadColumn<TprmDataColumn>(this, "AccDealer", "المندوب", 100);
    WarehouseCol = oadColumn<TprmDataColumn>(this, "Warehouse", "المستودع", 100);
    ToWarehouseCol = oadColumn<TprmDataColumn>(this, "ToWarehouse", "الى المستودع", 100);
    BranchCol = oadColumn<TprmDataColumn>(this, "Branch", "الفرع", 100);
    ToBranchCol = oadColumn<TprmDataColumn>(this, "ToBranch", "الى الفرع", 100);
    SubAccountCol = oadColumn<TprmDataColumn>(this, "SubAccount", "الحساب الثانوي", 100);
    DebitCol = oadColumn<TprmCurrencyColumn>(this, "Debit", "مدين", 80);
    CreditCol = oadColumn<TprmCurrencyColumn>(this, "Credit", "دائن", 80);
    DiscountCol = oadColumn<TprmCurrencyColumn>(this, "Discount", "الحسم", 80);
    CountCol = oadColumn<TprmIntegerColumn>(this, "Count", "العدد", 80);
    DocCol = oadColumn<TprmStringColumn>(this, "Doc", "الوثيقة", 80);
    NoteCol = oadColumn<TprmStringColumn>(this, "Note", "ملاحظات", 160);
}

void TordAuditsGrid::DoGatherSQL(TSQLGather& vGather, Int64 vID) {
    TvqaAuditsGrid::DoGatherSQL(vGather, vID);
    // Set after the base call, so that this view is the table name that stands.
    vGather.TableName = TSQLName("viewOrdAudits");
    vGather.RegisterField({TSQLName("OrdDate"), TSQLName("OrdDeliverDate"), TSQLName("OrdDebit"), TSQLName("OrdCredit"),
                           TSQLName("OrdDiscount"), TSQLName("OrdCount"), TSQLName("OrdDoc"), TSQLName("OrdNote")});
    // The alias "aa" comes from the first entry of cOadNames; without that entry this field would
    // refer to nothing.
    vGather.RegisterField(TSQLName("aa.\"ElmCode\""), false, TSQLName("AccCode"));
    // The entry "ww", for example, adds ww."ElmName" as "WhrName" and joins "Warehouses" where
    // ww."ElmID" equals "OrdWarehouse". The joins are left joins, so an audit row without a
    // warehouse or branch is still shown.
    for (const TOadName& name : cOadNames) {
        const std::string alias = name.Alias;
        vGather.RegisterField(TSQLName(TSQLText::Trusted(alias + ".\"ElmName\"")), false, TSQLName(name.As));
        vGather.RegisterJoin(TSQLText::Trusted("left join \"" + std::string(name.Table) + "\" " + alias + " on " + alias +
                                               ".\"ElmID\" = \"" + name.Field + "\""));
    }
}

void TordAuditsGrid::DoReadData(TkvcSQLCommand& vCommand) {
    TvqaAuditsGrid::DoReadData(vCommand);
    const auto text = [&](const char* vField) { return kvFields::ReadAsString(vCommand.Field(vField)); };
    const auto money = [&](const char* vField) { return kvFields::ReadAsCurrency(vCommand.Field(vField)); };
    DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("OrdDate")));
    DeliverDateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("OrdDeliverDate")));
    // The account is shown with its code as well as its name, which is why it stays out of the
    // loop below.
    AccountCol->SetAsString(CodeName(vCommand, "AccCode", "AccName"));
    // The field names are the As values of cOadNames. Pairing them with their columns here means
    // that a new name needs an entry in both lists, and a column of the same type as these.
    for (const auto& [column, field] : {std::pair{AccDealerCol, "DlrName"}, std::pair{WarehouseCol, "WhrName"},
                                        std::pair{ToWarehouseCol, "WrtName"}, std::pair{BranchCol, "BrnName"},
                                        std::pair{ToBranchCol, "BntName"}, std::pair{SubAccountCol, "SbaName"}})
        column->SetAsString(text(field));
    DebitCol->SetAsCurrency(money("OrdDebit"));
    CreditCol->SetAsCurrency(money("OrdCredit"));
    DiscountCol->SetAsCurrency(money("OrdDiscount"));
    CountCol->SetAsInteger(kvFields::ReadAsInteger(vCommand.Field("OrdCount")));
    DocCol->SetAsString(text("OrdDoc"));
    NoteCol->SetAsString(text("OrdNote"));
}
