// The material conversions, production models and production dictates
// grids (ordGridsProduction.h).

#include "modules/orders/controls/ordGridsProduction.h"

#include "modules/orders/records/ordClasses.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesProduction.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Throws when there is no session or no transaction, so the callers can use the reference without
// a test of their own.
TkvcSQLTransaction& ogpTransaction() {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) throw Exception("Cannot reach the production settings: no session is open");
    return *transaction;
}

// The text holds digits and at most a minus sign, which is why the statements below can take it in
// without quotes or a parameter.
std::string ogpInt(Int64 vValue) {
    return std::to_string(vValue);
}

// The documents filed under the dictate's journal, the stock movement of the
// dictate's materials over every bill and warehouse, and their movement in
// the dictate's own bills (a bill counts when its journal names it).
void ogpProductionCTEs(TSQLGather& vGather, Int64 vID) {
    // Both callers join these statements through ogpProductionJoins, so the column names here and
    // in those joins must change together.
    const std::string id = ogpInt(vID);
    // Keeps the kind beside the reference id, because JurRefID alone does not tell which kind of
    // document it points to; JtmCTE matches on both.
    vGather.RegisterWithStatement(TSQLText::Trusted(
        "\"JurCTE\" as (select \"JurRefID\", \"JurMuniment\" from \"Journals\" where \"JurParent\" = (select "
        "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
        id + "))"));
    // Summed per material before it is joined, so a material with many bill lines still adds one
    // row and does not multiply the order lines.
    vGather.RegisterWithStatement(TSQLText::Trusted(
        "\"BtmCTE\" as (select \"BtmElement\", sum(\"BtmDebit\") \"BtmDebit\", sum(\"BtmCredit\") \"BtmCredit\" from "
        "\"BilItems\" where \"BtmElement\" in (select \"OtmElement\" from \"OrdItems\" where \"OtmMaster\" = " +
        id + ") group by \"BtmElement\")"));
    // Reads JurCTE, so it is registered after it: a plain WITH query sees only the statements
    // listed before it. The columns are renamed to Jur names to stay apart from those of BtmCTE in
    // the same select.
    vGather.RegisterWithStatement(TSQLText(
        "\"JtmCTE\" as (select \"BtmElement\" \"JurElement\", sum(\"BtmDebit\") \"JurDebit\", sum(\"BtmCredit\") "
        "\"JurCredit\" from \"BilItems\" inner join \"Bills\" on \"BilID\" = \"BtmMaster\" inner join \"JurCTE\" on "
        "\"JurRefID\" = \"BtmMaster\" and \"JurMuniment\" = \"BilMuniment\" group by \"BtmElement\")"));
}

// Left joins, so a material that no bill has touched keeps its line; its sums are null then and
// ogpMoney reads them as zero. "OtmElement" is the order line's column in the one query and that
// of OrdCTE in the other.
void ogpProductionJoins(TSQLGather& vGather) {
    vGather.RegisterJoin(TSQLText("left join \"BtmCTE\" on \"BtmCTE\".\"BtmElement\" = \"OtmElement\""));
    vGather.RegisterJoin(TSQLText("left join \"JtmCTE\" on \"JurElement\" = \"OtmElement\""));
}

// A field the query does not have and a null sum both count as zero, so the differences taken from
// these figures need no null test.
Currency ogpMoney(TkvcSQLCommand& vCommand, const char* vName) {
    TkvCustomField* field = vCommand.Field(vName);
    return field != nullptr && !field->GetIsNull() ? kvFields::ReadAsCurrency(field) : Currency();
}

} // namespace

// ---------------------------------------------------------------- conversions

TOrdMatConvertGrid::TOrdMatConvertGrid() {
    // A new grid has no target, and rows typed now would belong to none; SetToMaterial unlocks it
    // when a target is set.
    SetReadOnly(true);
}

void TOrdMatConvertGrid::CreateColumns() {
    TordGrid::CreateColumns();
    FromElementCol =
        TprmCustomColumn::AutoCreate<TordBtmElementCol>(this, "OmcFromElement", prmLangs::_("من الماده"), 280, "");
}

void TOrdMatConvertGrid::SetToMaterial(Integer vMaterial) {
    // Reading the same target again would replace edits not yet saved, so nothing happens.
    if (vMaterial == FToMaterial) return;
    // Must run before FToMaterial changes, because WriteData stores the rows under that field.
    // Going from 5 to 9, the rows on screen are saved for 5, then those of 9 are read. If the save
    // throws, the grid still stands on 5.
    if (FToMaterial != 0) WriteData();
    FToMaterial = vMaterial;
    if (vMaterial != 0) {
        SetReadOnly(false);
        ReadData();
    } else {
        Clear();
        // The old list is already saved at this point and the empty grid has nothing to write.
        SetModified(false);
        SetReadOnly(true);
    }
}

void TOrdMatConvertGrid::ReadData() {
    TkvcSQLTransaction& transaction = ogpTransaction();
    // Lives to the end of the method, so the clearing and the filling fall into one update of the
    // grid.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            "select \"OmcFromElement\", \"ElmCode\", \"ElmName\" from \"OrdMatConvert\"\r\n"
            "left join \"Materials\" on \"ElmID\" = \"OmcFromElement\"\r\n"
            "where \"OmcToElement\" = ?OmcToElement order by \"OmcIndex\"");
        kvFields::WriteAsInteger(command->Param("OmcToElement"), FToMaterial);
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const Integer material = kvFields::ReadAsInteger(command->Field("OmcFromElement"));
            SetActiveRow(row++);
            // InsertMaterials looks at this tag to see which materials are already listed.
            Columns()->SetActiveTag(material);
            FromElementCol->SetDataInfo(material, kvFields::ReadAsString(command->Field("ElmCode")),
                                        kvFields::ReadAsString(command->Field("ElmName")));
        }
    });
    SetModified(false);
}

void TOrdMatConvertGrid::WriteData() {
    // Without a target the delete and the inserts below would work on target 0.
    if (FToMaterial == 0) return;
    std::vector<Integer> materials;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TprmGridCell* cell = FromElementCol->GetCells(row);
        // A row may have no cell in this column; it counts as having no material and is skipped.
        const Integer material = cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
        if (material != 0) materials.push_back(material);
    }
    TkvcSQLTransaction& transaction = ogpTransaction();
    prmDB::TRExecute(transaction, [&] {
        // The old rows go first, so a material taken out of the grid also leaves the table. Delete
        // and inserts share one TRExecute, so they stand or fall together.
        std::unique_ptr<TkvcSQLCommand> command =
            transaction.CreateCommand("delete from \"OrdMatConvert\" where \"OmcToElement\" = ?OmcToElement");
        kvFields::WriteAsInteger(command->Param("OmcToElement"), FToMaterial);
        (void)command->Execute(true);
        // A material converts to one target: listed here, it leaves another.
        command = transaction.CreateCommand(
            "insert into \"OrdMatConvert\" (\"OmcFromElement\", \"OmcToElement\", \"OmcIndex\") values "
            "(?OmcFromElement, ?OmcToElement, ?OmcIndex)\r\non conflict (\"OmcFromElement\") do update set "
            "\"OmcToElement\" = excluded.\"OmcToElement\", \"OmcIndex\" = excluded.\"OmcIndex\"");
        // Counts stored materials, not grid rows: rows 7, empty, 9 are stored as 7 at 0 and 9 at
        // 1. A material listed twice keeps its later place, since its second insert updates the
        // first: 7, 8, 7 leaves 8 at 1 and 7 at 2.
        Integer index = 0;
        for (const Integer material : materials) {
            kvFields::WriteAsInteger(command->Param("OmcIndex"), index++);
            kvFields::WriteAsInteger(command->Param("OmcFromElement"), material);
            kvFields::WriteAsInteger(command->Param("OmcToElement"), FToMaterial);
            (void)command->Execute(true);
        }
    });
    // Reached only when the writing did not throw, so after a failure the grid still counts as
    // modified.
    SetModified(false);
}

void TOrdMatConvertGrid::InsertMaterials(const std::vector<Integer>& vList) {
    if (vList.empty()) return;
    // A row read or appended carries its material as its tag; one picked
    // in the cell has it as the cell's data.
    std::set<Int64> listed;
    for (Integer row = 0; row < RowCount(); ++row) {
        // Tag and cell are both collected because they can differ: a row picked by hand may have
        // data but no tag yet.
        if (const Int64 tag = Columns()->GetRowsTag(row); tag != 0) listed.insert(tag);
        if (const TprmGridCell* cell = FromElementCol->GetCells(row); cell != nullptr && cell->GetAsData64() != 0)
            listed.insert(cell->GetAsData64());
    }
    // Packs the ids into one array parameter, so a single statement serves a list of whatever
    // length.
    TprmDBArrayText ids;
    for (const Integer id : vList)
        ids.Int(id);
    TkvcSQLTransaction& transaction = ogpTransaction();
    {
        const prmGrids::TUpdateScope update(*this);
        prmDB::TRExecute(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command =
                transaction.CreateCommand("select \"ElmID\", \"ElmCode\", \"ElmName\" from \"viewMatElements\" where "
                                          "\"ElmID\" = any(?IDs::integer[]) order by \"ElmID\"");
            kvFields::WriteAsString(command->Param("IDs"), ids.Done());
            // After the last row that holds a material.
            Integer row = RowCount();
            // Steps back over empty rows at the end, so the new ones follow the last filled row.
            // With 5 rows of which the last two are empty, row goes from 5 to 3 and the first
            // material lands in row 3. Empty rows between filled ones are left as they are.
            while (row > 0 && Columns()->GetIsEmpty(row - 1))
                --row;
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
                const Integer material = kvFields::ReadAsInteger(command->Field("ElmID"));
                // Tests and records in one step, so a material is added once even if the result
                // repeats it. No row is used up for a skipped one, because row advances only
                // below.
                if (!listed.insert(material).second) continue;
                SetActiveRow(row++);
                Columns()->SetActiveTag(material);
                FromElementCol->SetDataInfo(material, kvFields::ReadAsString(command->Field("ElmCode")),
                                            kvFields::ReadAsString(command->Field("ElmName")));
            }
        });
    }
    // Nothing is written here; the appended rows reach the table with the next WriteData.
    SetModified(true);
}

// ---------------------------------------------------------------- production models

void TOrdMatModelGrid::CreateColumns() {
    TordGrid::CreateColumns();
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "OmmElmID", "ID", 60, "");
    // The column only mirrors the material: DoCellChanged and ReadData fill it, and WriteData
    // takes the id from ElementCol.
    IDCol->SetReadOnly(true);
    ElementCol = TprmCustomColumn::AutoCreate<TordBtmElementCol>(this, "OmmElement", prmLangs::_("الماده"), 280, "");
    ModelCol = TprmCustomColumn::AutoCreate<TvqeModelCol>(this, "OmmModel", prmLangs::_("النموذج"), 200, "");
    ModelCol->MdlGuid = "ProdBill";
    MunCol = TprmCustomColumn::AutoCreate<TvqeMunimentCol>(this, "OmmMuniment", prmLangs::_("المستند"), 200, "");
    MunCol->MunGuids = "ProdBill";
}

void TOrdMatModelGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TordGrid::DoCellChanged(Column, Cell);
    // Setting the id below changes a cell of IDCol; should that be reported here as well, it ends
    // at this test.
    if (Column != ElementCol || Cell == nullptr) return;
    const Integer row = Cell->Row();
    // Takes the row from the changed cell and not from the active row. A cleared material gives 0,
    // so the id shown goes to 0 with it.
    if (TprmGridCell* id = IDCol->GetCells(row)) id->SetAsInteger(static_cast<Integer>(Cell->GetAsData64()));
}

void TOrdMatModelGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TordGrid::DoIndicatorClick(Row, RowObject, Point);
    // ReadData sets the tag, so a row typed since then has none and opens no card until the table
    // is read again.
    if (RowObject != nullptr && RowObject->Tag() != 0)
        (void)prmEngines::SeedList()->Execute("MaterialsCard", RowObject->Tag());
}

void TOrdMatModelGrid::ReadData() {
    TkvcSQLTransaction& transaction = ogpTransaction();
    const prmGrids::TUpdateScope update(*this);
    Clear();
    prmDB::TRExecute(transaction, [&] {
        // Left joins keep a row in the grid when its material, kind or model has no record any
        // more. An inner join would hide it, and the next WriteData, which replaces the whole
        // table, would then drop it.
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            "select \"OmmElement\", \"OmmModel\", \"OmmMuniment\", \"ElmName\", \"ElmCode\", \"MdlName\", "
            "\"MunName\" from \"OrdMatModels\"\r\n"
            "left join \"Materials\" on \"ElmID\" = \"OmmElement\"\r\n"
            "left join \"Muniments\" on \"MunID\" = \"OmmMuniment\"\r\n"
            "left join \"Models\" on \"MdlID\" = \"OmmModel\"\r\norder by \"OmmElement\"");
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const auto text = [&](const char* vName) { return kvFields::ReadAsString(command->Field(vName)); };
            const auto number = [&](const char* vName) { return kvFields::ReadAsInteger(command->Field(vName)); };
            const Integer material = number("OmmElement");
            SetActiveRow(row++);
            Columns()->SetActiveTag(material);
            IDCol->SetAsInteger(material);
            ElementCol->SetDataInfo(material, text("ElmCode"), text("ElmName"));
            ModelCol->SetDataInfo(number("OmmModel"), text("MdlName"));
            MunCol->SetDataInfo(number("OmmMuniment"), text("MunName"));
        }
    });
    SetModified(false);
}

void TOrdMatModelGrid::WriteData() {
    struct TRow {
        Integer Material, Model, Muniment;
    };
    std::vector<TRow> rows;
    for (Integer row = 0; row < RowCount(); ++row) {
        const auto data = [&](TprmCustomColumn* vColumn) {
            const TprmGridCell* cell = vColumn->GetCells(row);
            return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
        };
        const TRow item{data(ElementCol), data(ModelCol), data(MunCol)};
        // A row with a material but no model is not stored, and its earlier record goes with the
        // delete below. The kind may be missing.
        if (item.Material != 0 && item.Model != 0) rows.push_back(item);
    }
    TkvcSQLTransaction& transaction = ogpTransaction();
    prmDB::TRExecute(transaction, [&] {
        // Has no condition: the entire table is emptied and filled from the grid. The grid must
        // therefore hold the full table, so ReadData has to come before WriteData.
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand("delete from \"OrdMatModels\"");
        (void)command->Execute(true);
        command = transaction.CreateCommand(
            "insert into \"OrdMatModels\" (\"OmmElement\", \"OmmModel\", \"OmmMuniment\") values (?OmmElement, "
            "?OmmModel, ?OmmMuniment)\r\non conflict (\"OmmElement\") do update set \"OmmModel\" = "
            "excluded.\"OmmModel\", \"OmmMuniment\" = excluded.\"OmmMuniment\"");
        // Runs in grid order, which decides between two rows of one material: with model 3 in row
        // 0 and model 4 in row 5, the table ends with 4.
        for (const TRow& row : rows) {
            kvFields::WriteAsInteger(command->Param("OmmElement"), row.Material);
            kvFields::WriteAsInteger(command->Param("OmmModel"), row.Model);
            // Written as a foreign key so that a missing kind, 0 in the grid, is stored as null
            // and not as a reference to a record 0.
            kvFields::WriteAsForeign(command->Param("OmmMuniment"), row.Muniment);
            (void)command->Execute(true);
        }
    });
    SetModified(false);
}

// ---------------------------------------------------------------- production dictates

void TordProdDictatesGrid::DoInitColumns() {
    // Comes first because the base makes the columns; BtmElementCol is used further down.
    TordDictatesGrid::DoInitColumns();
    ModelCol = static_cast<TprmDBDataColumn*>(CreateDBColumn(prmGrids::ColumnClassOf<TprmDBDataColumn>(),
                                                             "colOtmModel", prmLangs::_("النموذج"), 120, "OrdItems",
                                                             "OtmModel"));
    BalanceCol = static_cast<TprmDBCurrencyColumn*>(CreateDBColumn(prmGrids::ColumnClassOf<TprmDBCurrencyColumn>(),
                                                                   "colOtmBalance", prmLangs::_("الرصيد"), 80,
                                                                   "OrdItems", "OtmBalance"));
    // Neither is typed by the user: the model follows from the material in DoCellChanged, and the
    // balance is worked out while reading.
    SetColsReadOnly({ModelCol, BalanceCol}, true);
    // The cast is checked because the member has a more general type; a column of another class
    // just does without the setting.
    if (auto* material = dynamic_cast<TordBtmElementCol*>(BtmElementCol)) material->SetProdDictate(true);
}

void TordProdDictatesGrid::DoGatherOrdSQL(TSQLGather& vGather, Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The base select has to exist first: the fields and joins added here hang on its "OtmElement"
    // column.
    TordDictatesGrid::DoGatherOrdSQL(vGather, vID, vParams);
    ogpProductionCTEs(vGather, vID);
    for (const char* field : {"\"BtmCTE\".\"BtmDebit\"", "\"BtmCTE\".\"BtmCredit\"", "\"JurDebit\"", "\"JurCredit\""})
        vGather.RegisterField(TSQLName(TSQLText::Trusted(field)));
    ogpProductionJoins(vGather);
}

void TordProdDictatesGrid::DoReadColumns(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TMatData& vData,
                                         TkvcSQLCommand& vCommand) {
    TordDictatesGrid::DoReadColumns(vID, vParams, vData, vCommand);
    ModelCol->SetDataInfo(kvFields::ReadAsInteger(vCommand.Field("OtmModel")),
                          kvFields::ReadAsString(vCommand.Field("MdlName")));
    // Stock of the material over all bills, not just this dictate's: 120 in and 45 out shows 75. A
    // material without bill lines shows 0, since both sums are read as zero.
    BalanceCol->SetAsCurrency(ogpMoney(vCommand, "BtmDebit") - ogpMoney(vCommand, "BtmCredit"));
}

void TordProdDictatesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TordDictatesGrid::DoReadGrid(vID, vParams);
    // The lines show figures per row, while MakeProduct needs them per material, so they are
    // loaded separately once the lines are read.
    LoadProdMaterials(vID);
}

void TordProdDictatesGrid::LoadProdMaterials(Int64 vID) {
    // Destroys the items, so a pointer got from CurrProdInfo before this call must not be used
    // after it. With no transaction or no dictate the dictionary simply stays empty.
    FProdMaterialsDic.clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || vID == 0) return;
    TSQLGather gather;
    // The select runs on the grouped OrdCTE in place of the order lines, so each material comes
    // back as one row.
    gather.Create(TSQLName(std::string("OrdCTE")));
    // Adds up the lines of a material in base units: 3 packs of 12 and 5 single pieces give 3*12 +
    // 5*1 = 41. Produced amounts are compared with this sum, not with one line.
    gather.RegisterWithStatement(TSQLText::Trusted(
        "\"OrdCTE\" as (select \"OtmElement\", sum(\"OtmQnt\"*\"OtmUntSize\") \"OtmQnt\" from \"OrdItems\" where "
        "\"OtmMaster\" = " +
        ogpInt(vID) + " group by \"OtmElement\")"));
    ogpProductionCTEs(gather, vID);
    for (const char* field : {"\"OtmElement\"", "\"OtmQnt\"", "\"BtmCTE\".\"BtmDebit\"", "\"BtmCTE\".\"BtmCredit\"",
                              "\"JurDebit\"", "\"JurCredit\""})
        gather.RegisterField(TSQLName(TSQLText::Trusted(field)));
    ogpProductionJoins(gather);
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const Integer material = kvFields::ReadAsInteger(command->Field("OtmElement"));
            FProdMaterialsDic[material] = std::make_unique<TProdInfoItem>(
                material, ogpMoney(*command, "OtmQnt"), ogpMoney(*command, "BtmDebit"),
                ogpMoney(*command, "BtmCredit"), ogpMoney(*command, "JurDebit"), ogpMoney(*command, "JurCredit"));
        }
    });
}

TProdInfoItem* TordProdDictatesGrid::CurrProdInfo() {
    if (BtmElementCol == nullptr) return nullptr;
    // The dictionary holds the state of the last load, so a material picked in the grid since then
    // is not found and gives nullptr. The item stays owned by the dictionary.
    const auto found = FProdMaterialsDic.find(BtmElementCol->AsData());
    return found != FProdMaterialsDic.end() ? found->second.get() : nullptr;
}

void TordProdDictatesGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    // Runs first because a barcode sets the material there; the model is looked up below from the
    // material that results.
    TordDictatesGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr || (Column != BtmElementCol && Column != BarcodeCol) || ModelCol == nullptr) return;
    const Integer row = Cell != nullptr ? Cell->Row() : ActiveRow();
    // AsData and SetDataInfo work on the active row, so the changed row has to be the active one
    // before they are used.
    if (row != ActiveRow()) SetActiveRow(row);
    const Integer material = BtmElementCol->AsData();
    const TordAgent* agent = ordClasses::ordAgent();
    // No material or no agent gives model 0, and the line's old model is then cleared at the end
    // with an empty name.
    const Integer model = material != 0 && agent != nullptr ? agent->LookupElmProdModel(material) : 0;
    std::string name;
    if (model != 0) {
        TkvcSQLTransaction& transaction = ogpTransaction();
        prmDB::TRExecute(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command =
                transaction.CreateCommand("select \"MdlName\" from \"Models\" where \"MdlID\" = ?MdlID");
            kvFields::WriteAsInteger(command->Param("MdlID"), model);
            if (command->Execute(true) && !command->Done()) name = kvFields::ReadAsString(command->Fields()->Items(0));
        });
    }
    // Also reached with 0, so a model proposed for the former material never stays beside a new
    // one that has none.
    ModelCol->SetDataInfo(model, name);
}

void TordProdDictatesGrid::ActiveToBand(TBtmBand& vBand) {
    TordDictatesGrid::ActiveToBand(vBand);
    // The base fills the rest of the band; the model is a column of this grid alone, so it is
    // added here.
    if (ModelCol != nullptr) vBand.Model = ModelCol->AsData();
}

void TordProdDictatesGrid::DoInitPostValidators() {
    TordDictatesGrid::DoInitPostValidators();
    if (ModelCol == nullptr) return;
    for (Integer row = 0; row < RowCount(); ++row) {
        // ModelCol->AsData() below reads the active row, so each row is activated first; one that
        // cannot be activated is not checked.
        if (!ActivateRow(row)) continue;
        // Called for each activated line with the fault condition as its first argument. Rows
        // count from 0 but are reported from 1, so a missing model in row 0 reads [1].
        TprmValidateItem::Create(ModelCol->AsData() == 0, "[%d] %s %s",
                                 {row + 1, prmLangs::_("orders->msgNoModel"), std::string("{$t-}")}, vkError, this);
    }
}

bool TordProdDictatesGrid::MakeProduct(Int64 vID, Int64 vJur) {
    const TProdInfoItem* info = CurrProdInfo();
    if (info == nullptr) return false;
    // Copied out of the item, because the reload further down destroys what info points to. With
    // 100 ordered and 60 already produced it is 40.
    const Currency remain = info->Remain();
    if (remain <= Currency()) {
        (void)prmEngines::MsgStop("orders->msgNoQntRemain");
        return false;
    }
    const Integer material = BtmElementCol->AsData();
    TordAgent* orders = ordClasses::ordAgent();
    TstcAgent* stock = stcClasses::stcAgent();
    // Found before the user is asked, so nobody types a quantity for a material that no production
    // kind makes.
    const Integer prodKind = orders != nullptr ? orders->LookupProdMuniment(material) : 0;
    if (prodKind == 0 || stock == nullptr) return false;
    const Integer model = ModelCol->AsData();
    // The input box opens with everything that is left, so accepting it unchanged completes the
    // material.
    std::string typed = rtl::CurrToStr(remain);
    const std::string prompt =
        rtl::Format("%s [%s]%s", {prmLangs::_("orders->msgEnterQnt"), ModelCol->AsString(), std::string("{$t-}")});
    // Cancelling and leaving the box blank both end without a message, since neither is a wrong
    // quantity.
    if (!prmEngines::MsgInput(typed, prompt) || rtl::Trim(typed).empty()) return false;
    // Text that is not a number becomes 0 and is refused by the test below like a typed 0.
    const Currency qnt = rtl::StrToCurrDef(rtl::Trim(typed), Currency());
    const auto refuseQnt = [&] {
        (void)prmEngines::MsgStop("orders->msgInvalidQnt", "[%g]", {qnt.ToDouble()});
        return false;
    };
    // A first check against the figures already loaded, which spares a transaction for a plain
    // mistake. With 40 left, 0 and 41 are refused and 40 is accepted.
    if (qnt <= Currency() || qnt > remain) return refuseQnt();

    // What was produced is read again under the dictate's lock, in the
    // transaction that writes the bill: what another making wrote in the
    // meantime counts.
    enum class TOutcome { Made, NoneLeft, TooMuch } outcome = TOutcome::Made;
    // Stays 0 unless a bill is made, which the test after the transaction relies on.
    Int64 bill = 0;
    TkvcSQLTransaction& transaction = ogpTransaction();
    prmDB::TRExecute(transaction, [&] {
        // The row itself is not needed, only its lock: a second making of the same dictate waits
        // here until the first one's transaction ends. The figures must be read after this
        // statement, or they could miss the bill of the one waited for.
        std::unique_ptr<TkvcSQLCommand> command =
            transaction.CreateCommand("select \"OrdID\" from \"Orders\" where \"OrdID\" = ?OrdID for update");
        kvFields::WriteAsInt64(command->Param("OrdID"), vID);
        (void)command->Execute(true);
        // From here on info is dangling; the item is looked up afresh.
        LoadProdMaterials(vID);
        const TProdInfoItem* now = CurrProdInfo();
        // When the material is no longer on the dictate there is no item, and nothing counts as
        // left.
        const Currency left = now != nullptr ? now->Remain() : Currency();
        if (left <= Currency()) {
            // The refusals leave by a plain return with a noted outcome, and their messages come
            // after TRExecute, so no message box waits for the user inside it.
            outcome = TOutcome::NoneLeft;
            return;
        }
        // If 40 were left at the prompt and another making took 15 meanwhile, only 25 remain, and
        // a typed 30 that passed the first check is stopped here.
        if (qnt > left) {
            outcome = TOutcome::TooMuch;
            return;
        }
        bill = stcClasses::MakeProduct(*stock, prodKind, material, model, vID, vJur, qnt);
    });
    if (outcome == TOutcome::NoneLeft) {
        (void)prmEngines::MsgStop("orders->msgNoQntRemain");
        return false;
    }
    if (outcome == TOutcome::TooMuch) return refuseQnt();
    if (bill == 0) return false;
    // The dictionary still holds the figures from before the bill; without this the next call
    // would offer the same quantity again.
    LoadProdMaterials(vID);
    // Comes after TRExecute, so the screen opens on a bill that is already written. The result is
    // true even without a session to show it.
    if (TvqeSession* session = vqeSession()) session->RunMuniment(prodKind, bill);
    return true;
}
