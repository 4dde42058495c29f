// The serial numbers grid and the serials column.

#include "modules/stock/grids/stcGridsSerials.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/agent/stcClassesMatData.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <memory>
#include <set>
#include <string>

namespace {

// The counts of every serial (its kinds' directions summed over the lines
// that carry it; the direction option is read from the kind's own row, as
// the kinds' view does not carry it), then each serial's material, category, variety and the
// material's base unit. The serial text is bound as "Serial".
std::string sgsSelect(Integer vElement, bool vSerial, bool vPositiveOnly) {
    // Both filters are optional and joined by "and": element 12 with a serial gives "BtmElement" =
    // 12 and a like test that matches the serial anywhere in the text, so searching 23 finds
    // A1234. With neither, no where clause is added and every serial is selected.
    std::string where;
    if (vElement != 0) where = "\"BtmElement\" = " + std::to_string(vElement);
    if (vSerial) {
        // This adds the ?Serial parameter, so whoever runs the statement must bind it exactly when
        // vSerial is true. The element is an integer and can go into the text directly.
        if (!where.empty()) where += " and ";
        where += "\"BtsSerial\" like '%' || ?Serial || '%'";
    }
    std::string sql =
        "with \"SerCTE\" as (select \"BtsSerial\", \"BtmElement\", \"BtmCategory\", \"BtmVariety\", "
        "sum((mnd.\"MunData\"->'Options'->>'MnoDirection')::integer) \"BtsCount\"\r"
        "  from \"BtmSerials\"\r"
        "  left join \"BilItems\" on \"BtmMaster\" = \"BtsMaster\" and \"BtmNumber\" = \"BtsNumber\"\r"
        "  left join \"Muniments\" mnd on mnd.\"MunID\" = \"BtmMuniment\"\r";
    if (!where.empty()) sql += "  where " + where + "\r";
    // Grouping by element, category and variety as well as serial means one serial text used for
    // two materials gives two rows with separate counts. The inner join drops groups without a
    // material, while the left joins keep a serial whose category, variety or unit is missing. The
    // unit join expects at most one "MtuExchange" = 1 row per material, as a second would repeat
    // the serial's row.
    sql += "  group by \"BtsSerial\", \"BtmElement\", \"BtmCategory\", \"BtmVariety\")\r"
           "select \"BtsSerial\", \"BtmElement\", \"BtmCategory\", \"BtmVariety\", \"BtsCount\",\r"
           "  aa.\"ElmID\", aa.\"ElmName\", aa.\"ElmCode\", aa.\"MatClass\", cc.\"ElmID\" \"CatID\", "
           "cc.\"ElmName\" \"CatName\",\r"
           "  vv.\"SelmID\" \"VarID\", vv.\"SelmName\" \"VarName\", uu.\"SelmID\" \"UntID\", uu.\"SelmName\" "
           "\"UntName\"\r"
           "from \"SerCTE\"\r"
           "inner join \"Materials\" aa on aa.\"ElmID\" = \"BtmElement\"\r"
           "left join \"Categories\" cc on cc.\"ElmID\" = \"BtmCategory\"\r"
           "left join \"Varieties\" vv on vv.\"SelmID\" = \"BtmVariety\"\r"
           "left join \"MatUnits\" on \"MtuElement\" = \"BtmElement\" and \"MtuExchange\" = 1\r"
           "left join \"Units\" uu on uu.\"SelmID\" = \"MtuUnity\"";
    // The test sits outside the CTE because "BtsCount" is a sum that exists only after grouping.
    // Directions of 1 and -1 add up to 0, so that serial is left out, as is one whose count is
    // null because no line or direction was found.
    if (vPositiveOnly) sql += "\rwhere \"BtsCount\" > 0";
    return sql;
}

std::string sgsText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Integer sgsInt(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInteger(vCommand.Field(vName));
}

// Reads the id stored beside a cell's display text. A missing column or cell gives 0, the same
// value as a cell holding no id, and the 64-bit data is narrowed to Integer.
Integer sgsData(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
}

std::string sgsCellText(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsString() : std::string();
}

} // namespace

// ---------------------------------------------------------------- the serials grid

TMatSerialsGrid::TMatSerialsGrid() {
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
    SetMoveVertical(true);
}

void TMatSerialsGrid::CreateColumns() {
    // The column members set below are dereferenced by FillRow and DoCellChanged without a null
    // check, so this method has to run before either of them.
    TstcDBGrid::CreateColumns();
    SetTableName("BilItems");
    SetIDFld("BtmMaster");
    SerialCol = CreateDBColumn<TMatSerialsCol>("BilItems", "BtsSerial", 140);
    MatCodeCol = CreateDBColumn<TprmDBStringColumn>("BilItems", "BtmElementCode", 120);
    MatCol = CreateDBColumn<TBtmElementCol>("BilItems", "BtmElement", 180);
    UnityCol = CreateDBColumn<TUnityCol>("BilItems", "BtmUnity", 80);
    CategoryCol = CreateDBColumn<TCategoriesCol>("BilItems", "BtmCategory", 80);
    VarietyCol = CreateDBColumn<TVarietiesCol>("BilItems", "BtmVariety", 80);
    CountCol = CreateDBColumn<TprmDBIntegerColumn>("BilItems", "BtsCount", 80);
    // Only the serial stays editable. The other columns describe the serial and are filled from
    // the query or from a lookup, never typed.
    for (TprmCustomColumn* column : std::initializer_list<TprmCustomColumn*>{MatCodeCol, MatCol, UnityCol,
                                                                             CategoryCol, VarietyCol, CountCol})
        column->SetReadOnly(true);
    CountCol->SetFooterInfo(true);
}

// Stores each name as the cell's text and its id as the cell's data, which is the layout RowSerial
// reads back. A change to where a value is kept must be made in both methods.
void TMatSerialsGrid::FillRow(Integer vRow, const TMatSerialInfo& vInfo, Int64 vCount) {
    // The material's class has no column of its own, so it travels in the row's tag.
    Columns()->GetForceRows(vRow)->SetTag(vInfo.ClassID);
    SerialCol->GetForceCells(vRow)->SetAsString(vInfo.Serial);
    TprmGridCell* material = MatCol->GetForceCells(vRow);
    material->SetAsString(vInfo.ElmName);
    material->SetAsData64(vInfo.ElmID);
    MatCodeCol->GetForceCells(vRow)->SetAsString(vInfo.ElmCode);
    TprmGridCell* unit = UnityCol->GetForceCells(vRow);
    unit->SetAsString(vInfo.UntName);
    unit->SetAsData64(vInfo.UntID);
    TprmGridCell* category = CategoryCol->GetForceCells(vRow);
    category->SetAsString(vInfo.CatName);
    category->SetAsData64(vInfo.CatID);
    TprmGridCell* variety = VarietyCol->GetForceCells(vRow);
    variety->SetAsString(vInfo.VarName);
    variety->SetAsData64(vInfo.VarID);
    CountCol->GetForceCells(vRow)->SetAsInt64(vCount);
}

// Replaces the grid's rows with the serials matching the filters. When the serial is empty and the
// element is 0 the grid is only cleared, so an unfiltered read of the whole table never starts
// from here.
void TMatSerialsGrid::Reload(Integer vElement, const std::string& vSerial, bool vPositiveOnly) {
    BeginUpdate();
    prmClasses::Log()->BeginTick();
    // Stops DoCellChanged from treating each serial written by FillRow as user input and looking
    // it up again.
    FFilling = true;
    Integer rows = 0;
    try {
        Clear();
        if (!vSerial.empty() || vElement != 0) {
            TstcAgent* agent = stcClasses::stcAgent();
            // Thrown inside the try block, so the catch still resets the flag and closes the
            // update and the log tick.
            if (agent == nullptr) throw Exception("Cannot read the serials: the stock agent is not open");
            std::unique_ptr<TkvcSQLCommand> command =
                agent->SessionTransaction().CreateCommand(sgsSelect(vElement, !vSerial.empty(), vPositiveOnly));
            // The condition must match the vSerial argument given to sgsSelect, since the
            // parameter is in the statement only in that case.
            if (!vSerial.empty()) kvFields::WriteAsString(command->Param("Serial"), vSerial);
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
                TMatSerialInfo info;
                info.Serial = sgsText(*command, "BtsSerial");
                info.ElmID = sgsInt(*command, "ElmID");
                info.ElmName = sgsText(*command, "ElmName");
                info.ElmCode = sgsText(*command, "ElmCode");
                info.ClassID = sgsInt(*command, "MatClass");
                info.UntID = sgsInt(*command, "UntID");
                info.UntName = sgsText(*command, "UntName");
                info.CatID = sgsInt(*command, "CatID");
                info.CatName = sgsText(*command, "CatName");
                info.VarID = sgsInt(*command, "VarID");
                info.VarName = sgsText(*command, "VarName");
                FillRow(rows, info, kvFields::ReadAsInt64(command->Field("BtsCount")));
                ++rows;
            }
        }
    } catch (...) {
        // A flag left set would make DoCellChanged ignore later edits, and BeginUpdate and
        // BeginTick each need their matching end, so the clean-up is repeated here before
        // rethrowing. The logged number counts only rows filled completely.
        FFilling = false;
        EndUpdate();
        prmClasses::Log()->EndTick(rtl::Format("loading %d serials", {rows}));
        throw;
    }
    FFilling = false;
    EndUpdate();
    prmClasses::Log()->EndTick(rtl::Format("loading %d serials", {rows}));
}

// vSplitName selects how the material cell is read. False takes its text as the name and the code
// from the code column, as FillRow writes them; true expects code and name together in the one
// cell.
TMatSerialInfo TMatSerialsGrid::RowSerial(Integer vRow, bool vSplitName) {
    TMatSerialInfo info;
    info.Serial = sgsCellText(SerialCol, vRow);
    info.ElmID = sgsData(MatCol, vRow);
    const std::string text = sgsCellText(MatCol, vRow);
    if (vSplitName) {
        // The separator is an en dash, not a hyphen: "A1 – Lamp" gives code "A1" and name "Lamp"
        // once trimmed. Text without one is taken whole as the name, and the code keeps its
        // default.
        if (prmStrings::GetPartCount(text, u'\u2013') > 1) {
            info.ElmCode = rtl::Trim(prmStrings::GetPartStr(text, u'\u2013', 0, u'"'));
            info.ElmName = rtl::Trim(prmStrings::GetPartStr(text, u'\u2013', 1, u'"'));
        } else {
            info.ElmName = text;
        }
    } else {
        info.ElmName = text;
        info.ElmCode = sgsCellText(MatCodeCol, vRow);
    }
    info.UntID = sgsData(UnityCol, vRow);
    info.UntName = sgsCellText(UnityCol, vRow);
    info.CatID = sgsData(CategoryCol, vRow);
    info.CatName = sgsCellText(CategoryCol, vRow);
    info.VarID = sgsData(VarietyCol, vRow);
    info.VarName = sgsCellText(VarietyCol, vRow);
    info.ClassID = static_cast<Integer>(Columns()->GetRowsTag(vRow));
    return info;
}

TMatSerialInfo TMatSerialsGrid::CurrentSerial() {
    // With no rows or no valid current row the result is a default-built info, so callers should
    // be ready for an empty serial.
    if (RowCount() == 0 || CurRow() < 0 || CurRow() >= RowCount()) return {};
    return RowSerial(CurRow(), false);
}

std::vector<TMatSerialInfo> TMatSerialsGrid::EnumSerials() {
    std::vector<TMatSerialInfo> result;
    for (Integer row = 0; row < RowCount(); ++row) {
        // Rows without a serial are skipped, so positions in the result need not equal grid row
        // numbers.
        if (sgsCellText(SerialCol, row).empty()) continue;
        result.push_back(RowSerial(row, true));
    }
    return result;
}

void TMatSerialsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcDBGrid::DoCellChanged(Column, Cell);
    // The base class has already handled the change by now. The flag matters most for the clearing
    // of a rejected serial below, because that write is to SerialCol itself and would pass the
    // column test and start another lookup.
    if (FFilling || Column != SerialCol || Cell == nullptr) return;
    const Integer row = Cell->Row();
    TstcAgent* agent = stcClasses::stcAgent();
    TMatSerialInfo info;
    // The agent is tested first because Lookup needs it. A serial that is not found, or a missing
    // agent, leads to the else branch, which empties the typed cell.
    if (agent != nullptr && info.Lookup(*agent, Cell->GetAsString()) && row >= 0) {
        FFilling = true;
        TprmGridCell* material = MatCol->GetForceCells(row);
        // Code and name are merged into one text here, unlike in FillRow, which is why EnumSerials
        // asks RowSerial to split them.
        material->SetAsString(prmStrings::MergeCode(info.ElmCode, info.ElmName));
        material->SetAsData64(info.ElmID);
        TprmGridCell* unit = UnityCol->GetForceCells(row);
        unit->SetAsString(info.UntName);
        unit->SetAsData64(info.UntID);
        TprmGridCell* category = CategoryCol->GetForceCells(row);
        category->SetAsString(info.CatName);
        category->SetAsData64(info.CatID);
        FFilling = false;
    } else {
        FFilling = true;
        Cell->SetAsString(std::string());
        FFilling = false;
    }
}

// ---------------------------------------------------------------- the serials column

TstcMatSerialsColumn::TstcMatSerialsColumn() {
    SetTitle("SN");
    SetWidth(120);
    SetFooterInfo(true);
}

TstcMatSerialsColumn* TstcMatSerialsColumn::Create(TprmCustomGrid& vGrid) {
    auto* column = TprmCustomColumn::AutoCreate<TstcMatSerialsColumn>(&vGrid, "_SerialsCol", "SN", 120, "");
    column->SetFooterInfo(true);
    return column;
}

void TstcMatSerialsColumn::SetMatData(TMatData* vValue) {
    // Setting the same pointer again does not repaint, so changes made inside the current data
    // need their own invalidation. The column keeps the bare pointer and reads through it later;
    // null is accepted and detaches it.
    if (FMatData == vValue) return;
    FMatData = vValue;
    InvalidateGrid();
}

void TstcMatSerialsColumn::DoGetRowText(Integer Row, std::string& Text) {
    TprmDrawColumn::DoGetRowText(Row, Text);
    // The grid row is used directly as the index into the serials. Rows past the last serial, or
    // with no data set, keep the base class's text.
    if (FMatData != nullptr && Row >= 0 && Row < FMatData->Serials().Count())
        Text = FMatData->Serials().Items(Row)->Serial;
}

// The total is the number of serials, not a sum of cell values.
Currency TstcMatSerialsColumn::GetTotal() const {
    return FMatData != nullptr ? Currency(FMatData->Serials().Count()) : Currency();
}

void TstcMatSerialsColumn::DoUpdateDisplayText(std::string& Text) const {
    if (FMatData != nullptr) Text = rtl::Format("SN [%s]", {FMatData->Name()});
}

TTextFlags TstcMatSerialsColumn::DoGetTextFlags() {
    return TTextFlags::FromInt(17732);
}

// ---------------------------------------------------------------- a bill's own serials

namespace stcBillSerials {

// Fills rows from 0 upwards in line and index order. Nothing is cleared first, so rows beyond the
// last serial read keep what they held, and without a transaction the grid is left untouched.
void Read(TprmDBGrid& vGrid, Int64 vBill, TprmCustomColumn& vSerials, TprmCustomColumn* vReferences) {
    TkvcSQLTransaction* transaction = vGrid.Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"BtsSerial\", \"BtsSerialID\" from \"BtmSerials\" where \"BtsMaster\" = ?ID order by \"BtsMaster\", "
        "\"BtsNumber\", \"BtsIndex\"");
    kvFields::WriteAsInt64(command->Param("ID"), vBill);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        (void)vGrid.Columns()->GetForceRows(row);
        // The column setters below take no row and write to the active one, so the row must exist
        // and be made active first. The last row read stays active afterwards.
        vGrid.SetActiveRow(row++);
        vSerials.SetAsString(kvFields::ReadAsString(command->Field("BtsSerial")));
        if (vReferences != nullptr) vReferences->SetAsString(kvFields::ReadAsString(command->Field("BtsSerialID")));
    }
}

// Replaces all the bill's serials by deleting the old ones and writing the grid's rows. Both steps
// use the grid's transaction and nothing is committed here, so they stand or fall together with
// the caller's work.
void Write(TprmDBGrid& vGrid, Int64 vBill, TprmCustomColumn& vSerials, TprmCustomColumn* vReferences) {
    TkvcSQLTransaction* transaction = vGrid.Transaction();
    if (transaction == nullptr) return;
    // Runs even when the grid has no filled rows, which is how removing every serial from a bill
    // gets saved.
    std::unique_ptr<TkvcSQLCommand> clear =
        transaction->CreateCommand("delete from \"BtmSerials\" where \"BtsMaster\" = ?ID");
    kvFields::WriteAsInt64(clear->Param("ID"), vBill);
    clear->Execute(false);
    TBtmSerialsBuffer buffer;
    for (Integer row = 0; row < vGrid.RowCount(); ++row) {
        if (vGrid.Columns()->GetIsEmpty(row)) continue;
        vGrid.SetActiveRow(row);
        Int64 reference = 0;
        // Three cases are kept apart: no reference column gives 0, a column holding 0 gives -1,
        // and any other value, such as 57, is passed on unchanged.
        if (vReferences != nullptr) reference = vReferences->AsInt64() != 0 ? vReferences->AsInt64() : -1;
        buffer.RegisterSerial(0, vSerials.AsString(), reference);
    }
    buffer.WriteData(*transaction, vBill);
}

// Adds one error for each repeat after the first occurrence, so A, B, A, A gives two. The
// comparison is exact, so texts differing in case count as different. Text is read by row number,
// leaving the active row where it was.
void ValidateRepeated(TprmDBGrid& vGrid, TprmCustomColumn& vSerials) {
    std::set<std::string> seen;
    for (Integer row = 0; row < vGrid.RowCount(); ++row) {
        if (vGrid.Columns()->GetIsEmpty(row)) continue;
        const std::string serial = vSerials.GetText(row);
        if (!seen.insert(serial).second) TprmValidateItem::Create(true, "سيريال مكرر " + serial, vkError, &vGrid);
    }
}

// Uses the same emptiness test as Write, so the result equals the number of serials Write would
// register.
Integer Count(TprmDBGrid& vGrid) {
    Integer count = 0;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        if (!vGrid.Columns()->GetIsEmpty(row)) ++count;
    return count;
}

} // namespace stcBillSerials
