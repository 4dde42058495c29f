// Part of the unit stcGrids: the count sheet grid, the reconciled lines
// grid and the stock import parsers 42 and 43.

#include "modules/stock/grids/stcGridsCounts.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/grids/stcGridsBase.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlPropTables.h"
#include "platform/rtl/rtlUnicode.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A look-up cell holds the id as its data and the name as its text. A missing column or cell reads
// as 0, the value the code here takes for "nothing chosen".
Integer sgcCellID(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
}

std::string sgcCellText(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsString() : std::string();
}

Currency sgcCellMoney(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsCurrency() : Currency();
}

// Writes name and id together, so a look-up cell does not show one entry while a save stores
// another. A null column is skipped; a missing cell is created.
void sgcSetData(TprmCustomColumn* vColumn, Integer vRow, Int64 vID, const std::string& vText) {
    if (vColumn == nullptr) return;
    TprmGridCell* cell = vColumn->GetForceCells(vRow);
    cell->SetAsString(vText);
    cell->SetAsData64(vID);
}

void sgcSetMoney(TprmCustomColumn* vColumn, Integer vRow, Currency vValue) {
    if (vColumn != nullptr) vColumn->GetForceCells(vRow)->SetAsCurrency(vValue);
}

std::string sgcText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Integer sgcID(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Field(vName));
}

// The arrays are indexed by id, and entry 0 stands for no entry. An array of 50 answers for ids 1
// to 49; other ids give an empty name instead of reading past the end.
std::string sgcEntryName(const TKeyArray& vArr, Integer vID) {
    if (vID <= 0 || vID >= static_cast<Integer>(vArr.size())) return {};
    return vArr[static_cast<size_t>(vID)].Name;
}

std::string sgcEntryCodeName(const TKeyArray& vArr, Integer vID) {
    if (vID <= 0 || vID >= static_cast<Integer>(vArr.size())) return {};
    return vArr[static_cast<size_t>(vID)].CodeName();
}

// Throws instead of returning null, so callers can use the reference without a check of their own.
TstcAgent& sgcAgent() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw EprmException("Cannot use the stock count grids: the stock agent is not open");
    return *agent;
}

// One error per empty material, unit and size of the rows that are not
// empty, the row numbered from 1.
void sgcLineValidators(TprmCustomGrid* vGrid, const TprmCustomColumn* vMaterial, const TprmCustomColumn* vUnit,
                       const TprmCustomColumn* vSize) {
    Integer number = 0;
    for (Integer row = 0; row < vGrid->RowCount(); ++row) {
        if (vGrid->Columns()->GetIsEmpty(row)) continue;
        ++number;
        // Registers an item for passing checks as well, with vFailed false; the row number is
        // copied into it, so later rows do not change earlier messages.
        const auto check = [&](bool vFailed, const char* vMessage) {
            TprmValidateItem::Create(vFailed, "%s: %d{$t-}", {prmLangs::_(vMessage), number}, vkError, vGrid);
        };
        check(sgcCellID(vMaterial, row) == 0, "stocks->msgEmptyElemnt");
        check(sgcCellID(vUnit, row) == 0, "stocks->msgEmptyUnity");
        check(sgcCellMoney(vSize, row) == Currency(), "stocks->msgEmptySize");
    }
}

} // namespace

// ============================================================================
// TSrtmMatGrid
// ============================================================================

TSrtmMatGrid::TSrtmMatGrid() = default;

// The columns are null until this has run. The id field names just the master, but a master can
// have several sheets told apart by "StmatNumber", so the read, write and delete statements of
// this grid carry that number too.
void TSrtmMatGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("SrtmMaterials");
    SetIDFld("StmatMaster");
    BarcodeCol = CreateDBColumn<TprmDBStringColumn>("SrtmMaterials", "StmatBarcode", 140);
    BtmElementCol = CreateDBColumn<TBtmElementCol>("SrtmMaterials", "StmatElement", 240);
    UnityCol = CreateDBColumn<TUnityCol>("SrtmMaterials", "StmatUnity", 100);
    SizeCol = CreateDBColumn<TprmDBCurrencyColumn>("SrtmMaterials", "StmatSize", 80);
    CategoryCol = CreateDBColumn<TCategoriesCol>("SrtmMaterials", "StmatCategory", 100);
    VarietyCol = CreateDBColumn<TVarietiesCol>("SrtmMaterials", "StmatVariety", 100);
    QntCol = CreateDBColumn<TprmDBCurrencyColumn>("SrtmMaterials", "StmatQnt", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>("SrtmMaterials", "StmatNote", 160);
}

// Deletes one numbered sheet and leaves the master's other sheets alone; without parameters that
// is sheet 0. DoWriteGrid only inserts, so the old lines have to be gone before it runs.
void TSrtmMatGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("delete from \"SrtmMaterials\" where \"StmatMaster\" = ?ID and \"StmatNumber\" = ?Number"),
        "delete");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    kvFields::WriteAsInteger(command->Param("Number"), vParams ? vParams->GetParam("Number")->GetAsInteger() : 0);
    (void)command->Execute(false);
}

void TSrtmMatGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The left joins keep a line that has no category or variety, or whose entry no longer exists;
    // its name then comes back empty. Ordering by "StmatIndex" restores the order in which
    // DoWriteGrid saved the lines.
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted(
            "select \"StmatElement\", \"StmatBarcode\", \"StmatUnity\", \"StmatCategory\", \"StmatVariety\", "
            "\"StmatQnt\", \"StmatSize\", \"StmatNote\", mm.\"ElmName\", mm.\"ElmCode\", uu.\"SelmName\" \"UntName\", "
            "vv.\"SelmName\" \"VarName\", cc.\"ElmName\" \"CatName\"\r\nfrom \"SrtmMaterials\"\r\n"
            "left join \"viewMatElements\" mm on mm.\"ElmID\" = \"StmatElement\"\r\n"
            "left join \"Units\" uu on uu.\"SelmID\" = \"StmatUnity\"\r\n"
            "left join \"Varieties\" vv on vv.\"SelmID\" = \"StmatVariety\"\r\n"
            "left join \"Categories\" cc on cc.\"ElmID\" = \"StmatCategory\"\r\n"
            "where \"StmatMaster\" = ?ID and \"StmatNumber\" = ?Number\r\norder by \"StmatIndex\""),
        "read");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    kvFields::WriteAsInteger(command->Param("Number"), vParams ? vParams->GetParam("Number")->GetAsInteger() : 0);
    Integer row = 0;
    // The loop is entered only when the query succeeded and has a first record, so an empty sheet
    // adds no row.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        BarcodeCol->GetForceCells(row)->SetAsString(sgcText(*command, "StmatBarcode"));
        sgcSetData(BtmElementCol, row, sgcID(*command, "StmatElement"),
                   prmStrings::MergeCode(sgcText(*command, "ElmCode"), sgcText(*command, "ElmName")));
        sgcSetData(UnityCol, row, sgcID(*command, "StmatUnity"), sgcText(*command, "UntName"));
        sgcSetMoney(SizeCol, row, kvFields::ReadAsCurrency(command->Field("StmatSize")));
        sgcSetData(CategoryCol, row, sgcID(*command, "StmatCategory"), sgcText(*command, "CatName"));
        sgcSetData(VarietyCol, row, sgcID(*command, "StmatVariety"), sgcText(*command, "VarName"));
        NoteCol->GetForceCells(row)->SetAsString(sgcText(*command, "StmatNote"));
        sgcSetMoney(QntCol, row, kvFields::ReadAsCurrency(command->Field("StmatQnt")));
        ++row;
    }
}

void TSrtmMatGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("insert into \"SrtmMaterials\" (\"StmatMaster\", \"StmatNumber\", \"StmatIndex\", "
                          "\"StmatElement\", \"StmatBarcode\", \"StmatUnity\", \"StmatCategory\", \"StmatVariety\", "
                          "\"StmatQnt\", \"StmatSize\", \"StmatNote\") values (?Master, ?Number, ?Index, ?Element, "
                          "?Barcode, ?Unity, ?Category, ?Variety, ?Qnt, ?Size, ?Note)"),
        "write");
    // Prepared once and executed per row. Master and number are bound before the loop and stay;
    // the loop binds the values that change.
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    kvFields::WriteAsInteger(command->Param("Number"), vParams ? vParams->GetParam("Number")->GetAsInteger() : 0);
    Integer index = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        // The index advances for saved rows only. Filled rows 0, 2 and 3 are stored as 0, 1 and 2,
        // so the blank row is gone when the sheet is read again.
        kvFields::WriteAsInteger(command->Param("Index"), index++);
        kvFields::WriteAsForeign(command->Param("Element"), sgcCellID(BtmElementCol, row));
        kvFields::WriteAsString(command->Param("Barcode"), sgcCellText(BarcodeCol, row));
        kvFields::WriteAsForeign(command->Param("Unity"), sgcCellID(UnityCol, row));
        kvFields::WriteAsForeign(command->Param("Category"), sgcCellID(CategoryCol, row));
        kvFields::WriteAsForeign(command->Param("Variety"), sgcCellID(VarietyCol, row));
        kvFields::WriteAsCurrency(command->Param("Qnt"), sgcCellMoney(QntCol, row));
        kvFields::WriteAsCurrency(command->Param("Size"), sgcCellMoney(SizeCol, row));
        kvFields::WriteAsString(command->Param("Note"), sgcCellText(NoteCol, row));
        (void)command->Execute(false);
    }
}

// The unit and category columns each hold one material for the whole grid, not one per row. They
// have to be told again when another row is edited or the row's material changes, or their
// look-ups would serve the previous material.
void TSrtmMatGrid::TellMaterial(Integer vRow) {
    const Integer material = sgcCellID(BtmElementCol, vRow);
    if (UnityCol != nullptr) UnityCol->SetBtmElement(material);
    if (CategoryCol != nullptr) CategoryCol->SetBtmElement(material);
}

void TSrtmMatGrid::DoBeforeEdit(TprmEditAction Action, Integer Parameter) {
    TstcDBGrid::DoBeforeEdit(Action, Parameter);
    // The row may have changed since the last edit, so the look-ups are set to its material before
    // the editor opens.
    TellMaterial(CurRow());
}

void TSrtmMatGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcDBGrid::DoCellChanged(Column, Cell);
    const Integer row = ActiveRow();
    if (Column == BarcodeCol) {
        // A barcode decides the whole line: material, unit, category, variety and size are all
        // overwritten from what it finds. A barcode that finds nothing therefore empties these
        // cells as well.
        const TMatInfo info = TMatData::CreateInfo(sgcAgent(), sgcCellText(BarcodeCol, row));
        sgcSetData(BtmElementCol, row, info.ID, prmStrings::MergeCode(info.Code, info.Name));
        sgcSetData(UnityCol, row, info.UntID, info.UntName);
        sgcSetData(CategoryCol, row, info.CatID, info.CatName);
        sgcSetData(VarietyCol, row, info.VarID, info.VarName);
        sgcSetMoney(SizeCol, row, Currency(info.UntSize));
        // An unknown barcode leaves the row without one.
        if (info.ID == 0) BarcodeCol->GetForceCells(row)->SetAsString("");
        TellMaterial(row);
    } else if (Column == BtmElementCol) {
        // The barcode stood for the former material. Choosing another by hand would leave the two
        // contradicting each other, so the barcode goes, and unit, category and size are taken
        // from the new material.
        BarcodeCol->GetForceCells(row)->SetAsString("");
        const TMatInfo info = TMatData::CreateInfo(sgcAgent(), sgcCellID(BtmElementCol, row), 0);
        sgcSetData(UnityCol, row, info.UntID, info.UntName);
        sgcSetData(CategoryCol, row, info.CatID, info.CatName);
        sgcSetMoney(SizeCol, row, Currency(info.UntSize));
        TellMaterial(row);
    } else if (Column == UnityCol) {
        BarcodeCol->GetForceCells(row)->SetAsString("");
        // A unit's size belongs to the material, so the look-up needs both ids. If a box of this
        // material holds 12, choosing the box sets the size to 12.
        const TUnityInfo unit =
            stcClasses::LookupUntInfo(sgcAgent(), sgcCellID(BtmElementCol, row), sgcCellID(UnityCol, row));
        sgcSetMoney(SizeCol, row, unit.UntSize);
    } else if (Column == CategoryCol || Column == VarietyCol) {
        // A barcode can also name a category and a variety, so it no longer fits once one of them
        // is changed by hand.
        BarcodeCol->GetForceCells(row)->SetAsString("");
    } else if (Column == QntCol) {
        // A new quantity changes no other cell of the line; it just brings up the information on
        // the material for that quantity.
        TellMaterial(row);
        stcClasses::ShowMatInfo(sgcCellID(BtmElementCol, row), sgcCellMoney(QntCol, row));
    }
}

void TSrtmMatGrid::DoInitPostValidators() {
    TstcDBGrid::DoInitPostValidators();
    sgcLineValidators(this, BtmElementCol, UnityCol, SizeCol);
}

Integer TSrtmMatGrid::AppendRow(Integer vMat, const std::string& vMatName, Integer vUnt, const std::string& vUntName,
                             Currency vSize, Integer vCat, const std::string& vCatName, Integer vVar,
                             const std::string& vVarName) {
    // Finds the first row after the last filled one. With ten rows of which 0 to 3 are filled, the
    // count goes down from 10 to 4 and row 4 is used. A blank row between filled ones is passed
    // over.
    Integer row = RowCount();
    while (row > 0 && Columns()->GetIsEmpty(row - 1))
        --row;
    sgcSetData(BtmElementCol, row, vMat, vMatName);
    sgcSetData(UnityCol, row, vUnt, vUntName);
    sgcSetData(CategoryCol, row, vCat, vCatName);
    sgcSetData(VarietyCol, row, vVar, vVarName);
    sgcSetMoney(SizeCol, row, vSize);
    // The quantity is not written here: AppendLine adds it, and LoadMaterials leaves it for the
    // count.
    TellMaterial(row);
    return row;
}

void TSrtmMatGrid::LoadMaterials(const TSrtmDataArr& vArr) {
    {
        // Groups the appended rows into one update of the grid; the inner braces end it before the
        // grid is marked as modified.
        prmGrids::TUpdateScope<TSrtmMatGrid> update(*this);
        for (const TSrtmDataRec& rec : vArr)
            AppendRow(rec.MatID, rec.MatName, rec.UntID, rec.UntName, rec.UntSize, rec.CatID, rec.CatName, rec.VarID,
                      rec.VarName);
    }
    SetModified(true);
}

void TSrtmMatGrid::AppendLine(const TKeyRec& vElement, const TKeyRec& vCategory, const TKeyRec& vVariety,
                              const TUnityItem& vUnit, Currency vQnt) {
    // The keys carry their ids in Data, and the unit's exchange becomes the size of the line.
    const Integer row =
        AppendRow(vElement.Data, prmStrings::MergeCode(vElement.Code, vElement.Name), vUnit.UntID, vUnit.UntName,
                  vUnit.Exchange, vCategory.Data, vCategory.Name, vVariety.Data, vVariety.Name);
    sgcSetMoney(QntCol, row, vQnt);
}

// ============================================================================
// TSrecMatGrid
// ============================================================================

TSrecMatGrid::TSrecMatGrid() = default;

// Gives null when the grid's document kind is not a bill kind; BuildReconcilement then passes 0 as
// the price.
TstcBaseBillMuniment* TSrecMatGrid::MunItem() {
    return dynamic_cast<TstcBaseBillMuniment*>(TstcDBGrid::MunItem());
}

void TSrecMatGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("SrecMaterials");
    SetIDFld("ScmatMaster");
    BtmElementCol = CreateDBColumn<TBtmElementCol>("SrecMaterials", "ScmatElement", 240);
    UnityCol = CreateDBColumn<TUnityCol>("SrecMaterials", "ScmatUnity", 100);
    SizeCol = CreateDBColumn<TprmDBCurrencyColumn>("SrecMaterials", "ScmatSize", 80);
    CategoryCol = CreateDBColumn<TCategoriesCol>("SrecMaterials", "ScmatCategory", 100);
    VarietyCol = CreateDBColumn<TVarietiesCol>("SrecMaterials", "ScmatVariety", 100);
    QntCol = CreateDBColumn<TprmDBCurrencyColumn>("SrecMaterials", "ScmatQnt", 80);
    InvQntCol = CreateDBColumn<TprmDBCurrencyColumn>("SrecMaterials", "ScmatInvQnt", 80);
    DiffQntCol = CreateDBColumn<TprmDBCurrencyColumn>("SrecMaterials", "ScmatDiffQnt", 80);
    PriceCol = CreateDBColumn<TprmDBCurrencyColumn>("SrecMaterials", "ScmatPrice", 80);
    TotalCol = CreateDBColumn<TprmDBCurrencyColumn>("SrecMaterials", "ScmatTotal", 80);
    NoteCol = CreateDBColumn<TprmDBStringColumn>("SrecMaterials", "ScmatNote", 160);
    DefUnityCol = CreateDBColumn<TUnityCol>("SrecMaterials", "ScmatDefUnity", 100);
    DefDiffQntCol = CreateDBColumn<TprmDBCurrencyColumn>("SrecMaterials", "ScmatDefDiffQnt", 80);
    // Price and note are the columns left open for typing. The others come from the count and the
    // stock or are computed, so an edit there would contradict the figures they rest on.
    SetColsReadOnly({BtmElementCol, UnityCol, SizeCol, CategoryCol, VarietyCol, QntCol, InvQntCol, DiffQntCol,
                     TotalCol, DefUnityCol, DefDiffQntCol},
                    true);
    PriceCol->SetIsAbsolute(true);
    InvQntCol->SetIsAbsolute(false);
    // A difference falls below zero when less was counted than expected, so its sign has to be
    // kept.
    DiffQntCol->SetIsAbsolute(false);
    TkvcSQLTransaction* transaction = Transaction();
    // Without a transaction the columns exist but the name arrays stay empty, and ShowLine then
    // writes ids with empty names.
    if (transaction == nullptr) return;
    vqClasses::FillKeyArray(transaction, "Materials", "ElmID", "ElmName", FMaterials, "ElmCode");
    vqClasses::FillKeyArray(transaction, "Categories", "ElmID", "ElmName", FCategories);
    // Units and varieties are both looked up in this one array by ShowLine, so it is filled from
    // the table "StockElements" rather than from one of the two kinds.
    vqClasses::FillKeyArray(transaction, "StockElements", "SelmID", "SelmName", FSElments);
}

// Building, reading and repricing all show their lines through here. Differences and total are
// asked from the line instead of being passed in, so they cannot disagree with the quantities and
// price beside them.
void TSrecMatGrid::ShowLine(Integer vRow, const stcClasses::TSrecLine& vLine) {
    sgcSetData(BtmElementCol, vRow, vLine.Element, sgcEntryCodeName(FMaterials, vLine.Element));
    sgcSetData(UnityCol, vRow, vLine.Unity, sgcEntryName(FSElments, vLine.Unity));
    sgcSetMoney(SizeCol, vRow, vLine.Size);
    sgcSetData(CategoryCol, vRow, vLine.Category, sgcEntryName(FCategories, vLine.Category));
    sgcSetData(VarietyCol, vRow, vLine.Variety, sgcEntryName(FSElments, vLine.Variety));
    sgcSetMoney(QntCol, vRow, vLine.Qnt);
    sgcSetMoney(InvQntCol, vRow, vLine.InvQnt);
    sgcSetMoney(DiffQntCol, vRow, vLine.DiffQnt());
    sgcSetMoney(PriceCol, vRow, vLine.Price);
    sgcSetMoney(TotalCol, vRow, vLine.Total());
    NoteCol->GetForceCells(vRow)->SetAsString(vLine.Note);
    sgcSetData(DefUnityCol, vRow, vLine.DefUnity, sgcEntryName(FSElments, vLine.DefUnity));
    sgcSetMoney(DefDiffQntCol, vRow, vLine.DefDiffQnt());
}

// Replaces the whole content: without the clearing, a shorter list would leave old rows below the
// new ones.
void TSrecMatGrid::LoadLines(const stcClasses::TSrecLines& vLines) {
    prmGrids::TUpdateScope<TSrecMatGrid> update(*this);
    Clear();
    for (size_t i = 0; i < vLines.size(); ++i)
        ShowLine(static_cast<Integer>(i), vLines[i]);
}

// Computes the lines afresh, so prices and notes typed before are replaced. The result is in the
// grid only, and marking it modified is what tells that it still has to be saved.
void TSrecMatGrid::BuildReconcilement(Int64 vID) {
    TstcBaseBillMuniment* kind = MunItem();
    LoadLines(stcClasses::BuildReconcilementLines(sgcAgent(), vID, kind != nullptr ? kind->Price() : 0));
    SetModified(true);
}

// The reverse of ShowLine, used for saving and for repricing. A field written there but not read
// here would be lost on the next save or price change. The differences and the total are left out
// because the line derives them.
stcClasses::TSrecLines TSrecMatGrid::Lines() {
    stcClasses::TSrecLines lines;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        stcClasses::TSrecLine line;
        line.Element = sgcCellID(BtmElementCol, row);
        line.Unity = sgcCellID(UnityCol, row);
        line.Size = sgcCellMoney(SizeCol, row);
        line.Category = sgcCellID(CategoryCol, row);
        line.Variety = sgcCellID(VarietyCol, row);
        line.Qnt = sgcCellMoney(QntCol, row);
        line.InvQnt = sgcCellMoney(InvQntCol, row);
        line.Price = sgcCellMoney(PriceCol, row);
        line.Note = sgcCellText(NoteCol, row);
        line.DefUnity = sgcCellID(DefUnityCol, row);
        lines.push_back(std::move(line));
    }
    return lines;
}

void TSrecMatGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The names are not read with the lines; ShowLine takes them from the arrays filled in
    // DoInitDBInfo, which must have run before.
    const stcClasses::TSrecLines lines = stcClasses::ReadReconcilementLines(sgcAgent(), vID);
    for (size_t i = 0; i < lines.size(); ++i)
        ShowLine(static_cast<Integer>(i), lines[i]);
}

void TSrecMatGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Lines() skips blank rows, so they are not passed on to be saved.
    stcClasses::SaveReconcilement(sgcAgent(), vID, Lines());
}

void TSrecMatGrid::DoBeforeEdit(TprmEditAction Action, Integer Parameter) {
    TstcDBGrid::DoBeforeEdit(Action, Parameter);
    const Integer material = sgcCellID(BtmElementCol, CurRow());
    UnityCol->SetBtmElement(material);
    CategoryCol->SetBtmElement(material);
}

void TSrecMatGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcDBGrid::DoCellChanged(Column, Cell);
    // Of the two columns open for typing, just the price feeds a computed cell. With a difference
    // of -3, a price of 2.5 sets the total to -7.5.
    if (Column != PriceCol) return;
    const Integer row = ActiveRow();
    // The total shown follows the price as typed.
    sgcSetMoney(TotalCol, row, sgcCellMoney(DiffQntCol, row) * sgcCellMoney(PriceCol, row));
}

void TSrecMatGrid::DoInitPostValidators() {
    TstcDBGrid::DoInitPostValidators();
    sgcLineValidators(this, BtmElementCol, UnityCol, SizeCol);
    // Counts the filled rows in the same way as sgcLineValidators, so both name the same line by
    // the same number.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        ++number;
        // A price of 0 passes; just a price below zero is an error.
        TprmValidateItem::Create(sgcCellMoney(PriceCol, row) < Currency(), "%s: %d{$t-}",
                                 {prmLangs::_("stocks->msgNegativePrice"), number}, vkError, this);
    }
}

TColor TSrecMatGrid::GetRowColor(Integer Row) {
    // The colour follows the line's difference. Where that gives no colour, the inherited row
    // colour applies.
    const TColor color = stcClasses::stcDiffToColor(sgcCellMoney(DiffQntCol, Row));
    return color == clNone ? TstcDBGrid::GetRowColor(Row) : color;
}

void TSrecMatGrid::BuildGridMenu() {
    TstcDBGrid::BuildGridMenu();
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddMenuItem("-", "");
    // تطبيق سعر
    holder->AddSubMenuItem("\xD8\xAA\xD8\xB7\xD8\xA8\xD9\x8A\xD9\x82 \xD8\xB3\xD8\xB9\xD8\xB1", "ApplyPrice", "");
    // The cost price entry hangs on its own right and is not opened by the "Supervisor" check,
    // which is used for the named prices below.
    if (IsAllow("PriceCost"))
        holder->AddMenuItem("stocks->msgPriceCost", [this](TObject*) { ApplyCostPriceClick(); }, "", "ApplyPrice",
                            false, -1, 0);
    const TPrices& prices = Prices();
    const bool supervisor = IsAllow("Supervisor");
    for (Int64 i = 0; i < prices.Count(); ++i) {
        const TPriceItem* price = prices.Items(i);
        // A named price is offered to a user who holds the right of the same name; "Supervisor"
        // opens them all.
        if (!supervisor && !IsAllow(price->Name)) continue;
        // The handler runs long after this loop, so it captures the id by value rather than the
        // pointer to the price item.
        const Integer id = price->ID;
        holder->AddMenuItem(price->Name + "{$t-}", [this, id](TObject*) { ApplyPriceClick(id); }, "", "ApplyPrice",
                            false, id, 0);
    }
}

void TSrecMatGrid::ApplyPriceClick(Integer vPrice) {
    if (vPrice == 0) return;
    // Takes the lines out of the grid, lets the agent's routine set their prices, and shows them
    // again, which also renews the totals. Prices typed by hand are subject to that routine too.
    // Blank rows drop out on the way.
    stcClasses::TSrecLines lines = Lines();
    stcClasses::ApplyKindPrices(sgcAgent(), lines, vPrice);
    LoadLines(lines);
    SetModified(true);
}

void TSrecMatGrid::ApplyCostPriceClick() {
    stcClasses::TSrecLines lines = Lines();
    // Costs are asked for the reconcilement in SrecID, so that field has to hold its id before the
    // menu entry is used.
    stcClasses::ApplyCostPrices(sgcAgent(), SrecID, lines);
    LoadLines(lines);
    SetModified(true);
}

// ============================================================================
// The import parsers
// ============================================================================

TstcCustomParser::TstcCustomParser() = default;
TstcCustomParser::~TstcCustomParser() = default;

// Barcode, code and name are three ways to find the material, and an import needs just one of them
// beside the quantity; DoBeginChops picks which.
void TstcCustomParser::DoInitFields() {
    TvqeCustomParser::DoInitFields();
    RegisterField("ElmName", prmLangs::_("ElmName"), 0, 1);
    RegisterField("ElmCode", prmLangs::_("ElmCode"), 0, 1);
    RegisterField("ElmBarcode", prmLangs::_("ElmBarcode"), 0, 1);
    RegisterField("Qnt", prmLangs::_("Qnt"), 0, 4);
}

bool TstcCustomParser::DoBeginChops() {
    FQntItem = Find("Qnt");
    // The most exact key wins: barcode, then code, then name. A source with both a code and a name
    // is searched by code alone, and the name is not tried when the code finds nothing.
    FKeyItem = Find("ElmBarcode");
    if (FKeyItem == nullptr) FKeyItem = Find("ElmCode");
    if (FKeyItem == nullptr) FKeyItem = Find("ElmName");
    // Without a quantity or a key column no line could be used, so the import does not start.
    if (FQntItem == nullptr || FKeyItem == nullptr) return false;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw EprmException("Cannot import the lines: there is no session");
    std::string sql;
    // Both queries return the same column names, so HandleChops can read either. A barcode can fix
    // unit, category and variety; a code or name cannot, and gives 0 for them, which sends
    // HandleChops to the texts of the line.
    if (rtl::SameText(FKeyItem->Name(), "ElmBarcode"))
        sql = "select \"ElmID\", \"ElmCode\", \"ElmName\", \"MbrBarcode\" \"ElmBarcode\", coalesce(\"MbrUnity\", 0) "
              "\"Unity\", coalesce(\"MbrCategory\", 0) \"Category\", coalesce(\"MbrVariety\", 0) \"Variety\"\r\n"
              "from \"MatBarcodes\"\r\nleft join \"viewMatElements\" on \"ElmID\" = \"MbrElement\"\r\n"
              "where \"MbrBarcode\" = ?Value";
    else
        sql = std::string("select \"ElmID\", \"ElmCode\", \"ElmName\", ''::text \"ElmBarcode\", 0 \"Unity\", 0 "
                          "\"Category\", 0 \"Variety\"\r\nfrom \"Materials\"\r\nwhere ") +
              (rtl::SameText(FKeyItem->Name(), "ElmCode") ? "\"ElmCode\"" : "\"ElmName\"") + " = ?Value";
    prmSQL::RecentSQL(sql);
    // One command serves the whole import; HandleChops binds a new value for each line.
    FFindCMD = transaction->CreateCommand(sql);
    FElmUntis = std::make_unique<TElmUnits>(*transaction);
    // Units, categories and varieties are loaded once up front, so that a line costs one query,
    // the one that finds its material.
    FElmUntis->LoadData();
    vqClasses::FillKeyArray(transaction, "Categories", "ElmID", "ElmName", FCatArr);
    vqClasses::FillKeyArray(transaction, "Varieties", "SelmID", "SelmName", FVarArr);
    return true;
}

// Runs the same way for a finished and a broken-off import. With the command gone, a later
// HandleChops returns at once.
void TstcCustomParser::DoEndChops(bool /*vCompleted*/) {
    FFindCMD.reset();
    FElmUntis.reset();
    FCatArr.clear();
    FVarArr.clear();
}

TKeyRec TstcCustomParser::FindKey(const TKeyArray& vArr, Integer vID, const std::string& vText) const {
    TKeyRec key;
    // An id from the barcode goes before the text of the line. It is kept even when the array has
    // no entry for it; the key then has the id but no name.
    if (vID != 0) {
        if (vID > 0 && vID < static_cast<Integer>(vArr.size())) key = vArr[static_cast<size_t>(vID)];
        key.Data = vID;
        return key;
    }
    if (vText.empty()) return key;
    // The name exactly as written: "Red" is not "red".
    for (size_t id = 1; id < vArr.size(); ++id) {
        if (!vArr[id].HasHit() || vArr[id].Name != vText) continue;
        key = vArr[id];
        key.Data = static_cast<Integer>(id);
        return key;
    }
    return key;
}

void TstcCustomParser::HandleChops(const std::string& vStr) {
    if (FFindCMD == nullptr) return;
    // A line that was skipped returned without closing its result, so it is closed here before the
    // next value is bound.
    FFindCMD->Close();
    kvFields::WriteAsString(FFindCMD->Param("Value"), FKeyItem->AsString());
    if (!FFindCMD->Execute(true) || FFindCMD->Done()) {
        // An unknown material does not stop the import: the line is logged and the next one
        // follows.
        LogSkipLine(vStr);
        return;
    }
    FElement.Clear();
    // Just the first record found is used. Everything needed from it must be read before the
    // command is closed below.
    FElement.Data = kvFields::ReadAsInteger(FFindCMD->Field("ElmID"));
    FElement.Code = kvFields::ReadAsString(FFindCMD->Field("ElmCode"));
    FElement.Name = kvFields::ReadAsString(FFindCMD->Field("ElmName"));
    const Integer unitID = kvFields::ReadAsInteger(FFindCMD->Field("Unity"));
    const TKeyRec category =
        FindKey(FCatArr, kvFields::ReadAsInteger(FFindCMD->Field("Category")), AsString("Category"));
    const TKeyRec variety = FindKey(FVarArr, kvFields::ReadAsInteger(FFindCMD->Field("Variety")), AsString("Variety"));
    FFindCMD->Close();
    // A barcode's unit id decides; otherwise the unit's text is searched among the material's
    // units.
    const TUnityItem* unit = unitID != 0 ? FElmUntis->Unity(FElement.Data, unitID)
                                         : FElmUntis->FindUnity(FElement.Data, AsString("Unity"));
    // A unit that was not found, by id or by text, falls back to the material's base unit. If
    // there is none either, the handler gets an empty unit instead of a null pointer.
    if (unit == nullptr) unit = FElmUntis->BaseUnity(FElement.Data);
    TUnityItem none;
    DoHandleChops(FElement, category, variety, unit != nullptr ? *unit : none);
}

void TSrtmParser::DoHandleChops(const TKeyRec& vElement, const TKeyRec& vCategory, const TKeyRec& vVariety,
                                const TUnityItem& vUnit) {
    // Lines go into the sheet one by one as they are parsed, so those before an error are already
    // there. Any other grid as target ends the import with an exception.
    auto* grid = dynamic_cast<TSrtmMatGrid*>(Grid());
    if (grid == nullptr) throw EprmException("Cannot import the count lines: no count sheet to import into");
    grid->AppendLine(vElement, vCategory, vVariety, vUnit, QntItem()->AsCurrency());
}

TBilParser::TBilParser() = default;
TBilParser::~TBilParser() = default;

void TBilParser::DoInitFields() {
    TstcCustomParser::DoInitFields();
    RegisterField("Unity", prmLangs::_("Unity"), 0, 3);
    RegisterField("Price", prmLangs::_("Price"), 0, 5);
    RegisterField("Category", prmLangs::_("Category"), 0, 6);
    RegisterField("Variety", prmLangs::_("Variety"), 0, 7);
}

bool TBilParser::DoBeginChops() {
    // The model is made only after the base has accepted the columns, so a refused import leaves
    // none, and DoEndChops checks for that.
    if (!TstcCustomParser::DoBeginChops()) return false;
    FBilModel = rtl::New<TBilModel>();
    return true;
}

void TBilParser::DoHandleChops(const TKeyRec& vElement, const TKeyRec& vCategory, const TKeyRec& vVariety,
                               const TUnityItem& vUnit) {
    // The line is collected in the model and the grid is not touched yet. The unit's exchange
    // becomes the item's size, as in the count sheet.
    std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
    item->SetBarcode(AsString("ElmBarcode"));
    item->SetElement(vElement.Data);
    item->SetUnity(vUnit.UntID);
    item->SetSize(vUnit.Exchange.ToDouble());
    item->SetCategory(vCategory.Data);
    item->SetVariety(vVariety.Data);
    item->SetQnt(QntItem()->AsCurrency());
    // The price column is optional; without it the item has price 0.
    item->SetPrice(Find("Price") != nullptr ? AsCurrency("Price") : Currency());
    FBilModel->Add(std::move(item));
}

void TBilParser::DoEndChops(bool vCompleted) {
    // The collected lines reach the bill grid in one call, which has to come before the model is
    // released. No model or an empty one leaves the grid as it is.
    if (FBilModel != nullptr && FBilModel->Count() > 0) {
        auto* grid = dynamic_cast<TstcBaseGrid*>(Grid());
        if (grid != nullptr) grid->LoadFromModel(*FBilModel);
    }
    FBilModel.reset();
    TstcCustomParser::DoEndChops(vCompleted);
}

// The tables link to their parents by address. They stand before the registrars below because
// objects of one source file are initialised from top to bottom, so each table is complete when it
// is registered.
const TPropTable TstcCustomParser::Table{"TstcCustomParser", &TvqeCustomParser::Table, {}, {}};
const TPropTable TSrtmParser::Table{"TSrtmParser", &TstcCustomParser::Table, {}, {}};
const TPropTable TBilParser::Table{"TBilParser", &TstcCustomParser::Table, {}, {}};

namespace {

const TPropTableRegistrar sgcCustomParserTable(&TstcCustomParser::Table);
const TPropTableRegistrar sgcSrtmParserTable(&TSrtmParser::Table);
const TPropTableRegistrar sgcBilParserTable(&TBilParser::Table);

// Its constructor runs at program start and makes the two usable parsers known to the engine.
// TstcCustomParser is not in the list: it has a table, but serves as their common base.
struct TsgcRegistrar {
    TsgcRegistrar() {
        prmEngines::RegisterParsers({TprmParserClass::Of<TBilParser>(), TprmParserClass::Of<TSrtmParser>()});
    }
};
const TsgcRegistrar sgcRegistrar;

} // namespace
