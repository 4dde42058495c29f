/*
 * Fills, edits and saves four grids: the legs of a trip order, its bus counts per type, the buses
 * still to be activated and the buses whose expense is unpaid. The first two are saved with the
 * order; the last two run their own queries and write vouchers. Column values belong to the active
 * row, so loops call SetActiveRow before touching a cell. Rows of the last two point at TTripInfo
 * objects held by FTrips, so both are cleared together. Saves of legs, activations and payments
 * check the database again for changes since the read.
 */
#include "modules/trips/trsGrids.h"

#include "modules/trips/trsClasses.h"
#include "modules/trips/trsDBCtrls.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

std::unique_ptr<TprmCustomEdit> TtrsBusTypeCol::CreateDataEdit() {
    return std::make_unique<TtrsBusTypesEdit>();
}

// The edit takes the bus type the column holds when it is created. The grids keep FBusType in step
// with the active row through SetBusType, so the filter suits the row being edited.
std::unique_ptr<TprmCustomEdit> TtrsBusCol::CreateDataEdit() {
    auto edit = std::make_unique<TtrsBusesEdit>();
    edit->SetBusType(FBusType);
    // Only the leaf sub-accounts are buses.
    edit->SetLeach(lchChilds);
    return edit;
}

std::unique_ptr<TprmCustomEdit> TtrsDriverCol::CreateDataEdit() {
    return std::make_unique<TtrsDriversEdit>();
}

// ============================================================================
// The legs and bus counts of a trip order
// ============================================================================

namespace {

// These three helpers look a field up by name in the command's current row, so a query's column
// order doesn't matter. Order, journal and bus record ids go through GridInt64, because an id such
// as 5000000001 doesn't fit in 32 bits.
std::string GridText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer GridInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

Int64 GridInt64(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInt64(vCommand.Field(vField));
}

// The name of entry vID of a key array; empty outside it.
std::string KeyName(const TKeyArray& vArray, Int64 vID) {
    // Key arrays are indexed by the id itself and id 0 stands for no choice, so an array of 5
    // entries answers for ids 1 to 4. The comparison is done in Int64 so that a large id isn't cut
    // short before the test.
    if (vID <= 0 || vID >= static_cast<Int64>(vArray.size())) return {};
    return vArray[static_cast<size_t>(vID)].Name;
}

// Same bounds as KeyName, but gives the whole record, whose Tag and Data the caller needs. The
// pointer goes into the array itself, so it holds only until the array is filled again.
const TKeyRec* KeyEntry(const TKeyArray& vArray, Int64 vID) {
    if (vID <= 0 || vID >= static_cast<Int64>(vArray.size())) return nullptr;
    return &vArray[static_cast<size_t>(vID)];
}

// The numbers of the legs of order vID on which buses are activated, in order.
std::vector<Integer> ActivatedLegs(TkvcSQLTransaction& vTransaction, Int64 vID) {
    // The distinct drops repeats when a leg has several TptmInfo rows, and the ordering makes the
    // result comparable with the sorted list that DeleteItems builds from the locked rows.
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select distinct \"TptmfNumber\" from \"TptmInfo\" where \"TptmfMaster\" = ?Master and \"TptmfCount\" <> 0 "
        "order by 1");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    std::vector<Integer> legs;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        legs.push_back(kvFields::ReadAsInteger(command->Fields()->Items(0)));
    return legs;
}

template <typename T>
T* GridColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

// The locked legs' colour: red, lightened.
constexpr Integer cLockedLighten = 222;

// Turns a missing connection into an exception that names the task, such as "Cannot pay the buses:
// not connected", so callers can go on with a reference and need no null test.
TkvcSQLTransaction& GridTransaction(TkvcSQLTransaction* vTransaction, const char* vWhat) {
    if (vTransaction == nullptr) throw Exception(std::string("Cannot ") + vWhat + ": not connected");
    return *vTransaction;
}

// The next vCount ids of the orders' sequence (which the activated buses
// share), taken in one statement.
std::vector<Int64> NextActivatedIDs(TkvcSQLTransaction& vTransaction, Integer vCount) {
    std::vector<Int64> ids;
    if (vCount <= 0) return ids;
    // generate_series gives one row per wanted id, so a count of 3 calls nextval three times in
    // one statement. A rollback doesn't give sequence numbers back, so a failed batch leaves gaps
    // and nothing may rely on consecutive ids.
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("select nextval('SeqTpoID') from generate_series(1, ?Count)");
    kvFields::WriteAsInteger(command->Param("Count"), vCount);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        ids.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
    // The ids are handed out by position later, so a short result has to stop the batch before its
    // first voucher.
    if (ids.size() != static_cast<size_t>(vCount))
        throw Exception("Cannot activate the trips: the orders' sequence gave " + std::to_string(ids.size()) +
                        " ids of " + std::to_string(vCount));
    return ids;
}

// Refuses one more bus of vType on leg vNumber of order vMaster once every
// bus the order asks for of that type is activated. The leg is locked first,
// so two sessions activating the same leg count one after the other: the
// second counts after the first has committed (a new statement, a new view).
void RefuseBeyondOrdered(TkvcSQLTransaction& vTransaction, Int64 vMaster, Integer vNumber, Int64 vType,
                         const std::string& vTypeName) {
    // This lock mode blocks another session asking for the same lock on the leg, yet lets foreign
    // key checks against the leg proceed. It lasts until the transaction ends, so the count below
    // still holds while the caller writes its bus.
    std::unique_ptr<TkvcSQLCommand> lock = vTransaction.CreateCommand(
        "select 1 from \"TpoItems\" where \"TptmMaster\" = ?Master and \"TptmNumber\" = ?Number for no key update");
    kvFields::WriteAsInt64(lock->Param("Master"), vMaster);
    kvFields::WriteAsInteger(lock->Param("Number"), vNumber);
    (void)lock->Execute(true);
    // The first value is the ordered count, the second the activated one. TpoBuses holds a row of
    // type ids and a row of counts, and unnesting the two slices together pairs them:
    // {{1,3},{2,1}} gives (1,2) and (3,1), so type 3 has 1 bus ordered. The coalesce turns a type
    // the order lacks into 0, which refuses any bus of that type.
    std::unique_ptr<TkvcSQLCommand> count = vTransaction.CreateCommand(
        "select (select coalesce(sum(u.c), 0) from \"TripOrders\" o cross join lateral unnest(o.\"TpoBuses\"[1:1], "
        "o.\"TpoBuses\"[2:2]) u(t, c) where o.\"TpoID\" = ?Master and u.t = ?Type), (select count(*) from "
        "\"TptmBuses\" where \"TptmbMaster\" = ?Master and \"TptmbNumber\" = ?Number and \"TptmbType\" = ?Type)");
    kvFields::WriteAsInt64(count->Param("Master"), vMaster);
    kvFields::WriteAsInteger(count->Param("Number"), vNumber);
    kvFields::WriteAsInt64(count->Param("Type"), vType);
    if (!count->Execute(true) || count->Done()) return;
    const Int64 ordered = kvFields::ReadAsInt64(count->Fields()->Items(0));
    const Int64 activated = kvFields::ReadAsInt64(count->Fields()->Items(1));
    // With 3 ordered, 2 activated lets one more through and 3 activated throws. Buses inserted
    // earlier in the same transaction count too, so a single batch can't exceed the order either.
    if (activated < ordered) return;
    throw Exception("Cannot activate another bus of the type " + vTypeName + " on leg " + std::to_string(vNumber) +
                    " of the trip order " + std::to_string(vMaster) + ": its " + std::to_string(ordered) +
                    " ordered are all activated");
}

// What a cell leaves around its text: its border and inset on each side,
// and a little air.
constexpr Integer cCellMargin = 12;

Integer CellTextWidth(TprmCustomGrid& vGrid, const std::string& vText) {
    return vText.empty() ? 0 : prmControls::GetTextExtent(vText, vGrid.Font()).cx + cCellMargin;
}

} // namespace

// Widens a column until its display text, a sample date in its format and the text of each row
// fit. It never narrows: a column 120 wide that needs 105 stays at 120, and one that needs 135
// becomes 135. Only rows already present are measured, so the readers call it after filling the
// grid.
void trsGrids::FitDateColumn(TprmCustomGrid& vGrid, TprmDateColumn& vColumn) {
    // The column's format as its cells take it.
    std::string format = vColumn.FormatText().empty() ? vColumn.Format() : vColumn.FormatText();
    // With no format set, a time column is measured as a clock time and any other as a plain date.
    // The run-time type tells them apart, because both arrive here as TprmDateColumn.
    if (format.empty()) format = dynamic_cast<TprmTimeColumn*>(&vColumn) != nullptr ? "hh:nn am/pm" : "dd-mm-yyyy";
    // The sample has a two-digit day and month and an afternoon time, so the column gets room for
    // a full date even while the grid has no rows.
    const TDateTime widest = rtl::EncodeDateTime(2026, 12, 28, 18, 30, 0, 0);
    Integer width = std::max(CellTextWidth(vGrid, vColumn.DisplayText()),
                             CellTextWidth(vGrid, rtl::FormatDateTime(format, widest)));
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        width = std::max(width, CellTextWidth(vGrid, vColumn.GetText(row)));
    if (width > vColumn.Width()) vColumn.SetWidth(width);
}

void TtrsTpoItemsGrid::FitDateColumns() {
    for (TprmDateColumn* column : std::initializer_list<TprmDateColumn*>{DateCol, TimeCol, FlyTimeCol})
        if (column != nullptr) trsGrids::FitDateColumn(*this, *column);
}

// Binds the grid to "TpoItems", tied to its order by "TptmMaster", and creates the columns.
// DoReadGrid and DoWriteGrid use the column pointers unchecked, so this has to run before them.
void TtrsTpoItemsGrid::DoInitDBInfo() {
    TtrsDBGrid::DoInitDBInfo();
    SetTableName("TpoItems");
    SetIDFld("TptmMaster");
    // The class passed in and the type in the cast around each call have to agree, because
    // static_cast doesn't check it at run time.
    auto column = [this](const TprmColumnClass& vClass, const char* vName, const char* vTitle, Integer vWidth) {
        return CreateDBColumn(vClass, vName, prmLangs::_(vTitle), vWidth, "TpoItems", vName);
    };
    // The date and the time are two views of the leg's one "TptmDate".
    DateCol = static_cast<TprmDBDateColumn*>(
        column(prmGrids::ColumnClassOf<TprmDBDateColumn>(), "TptmDateCol", "التاريخ", 120));
    TimeCol = static_cast<TprmDBTimeColumn*>(
        column(prmGrids::ColumnClassOf<TprmDBTimeColumn>(), "TptmTimeCol", "الوقت", 80));
    FromRgnCol = static_cast<TvqaRegionCol*>(column(prmGrids::ColumnClassOf<TvqaRegionCol>(), "TptmFrom", "من", 120));
    ToRgnCol = static_cast<TvqaRegionCol*>(column(prmGrids::ColumnClassOf<TvqaRegionCol>(), "TptmTo", "الى", 120));
    const TprmColumnClass text = prmGrids::ColumnClassOf<TprmDBStringColumn>();
    NoteCol = static_cast<TprmDBStringColumn*>(column(text, "TptmNote", "ملاحظات", 240));
    HotelNameCol = static_cast<TprmDBStringColumn*>(column(text, "TptmHotelName", "الفندق", 120));
    PlaceCol = static_cast<TprmDBStringColumn*>(column(text, "TptmPlace", "المكان", 120));
    FlyNameCol = static_cast<TprmDBStringColumn*>(column(text, "TptmFlyName", "الرحلة", 120));
    FlyCodeCol = static_cast<TprmDBStringColumn*>(column(text, "TptmFlyCode", "رقم الرحلة", 80));
    FlyTimeCol = static_cast<TprmDBTimeColumn*>(
        column(prmGrids::ColumnClassOf<TprmDBTimeColumn>(), "TptmFlyTime", "وقت الرحلة", 80));
    // The columns keep their widths and the grid scrolls sideways: shared
    // out over the screen's width, the dates and times would not fit.
    SetFullWidth(false);
    FitDateColumns();
}

// Fills the grid with the legs of order vID, taking region names from one lookup table rather than
// a query per leg. Legs are sorted by date first, so a row's position says nothing about its
// "TptmNumber"; the number is therefore stored on the row.
void TtrsTpoItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = GridTransaction(Transaction(), "read the trip legs");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TKeyArray regions;
    vqClasses::FillKeyArray(&transaction, "Regions", "ElmID", "ElmName", regions);
    TSQLGather gather(TSQLName("TpoItems"));
    gather.RegisterField(std::vector<TSQLName>{"TptmNumber", "TptmDate", "TptmFrom", "TptmTo", "TptmNote",
                                               "TptmHotelName", "TptmPlace", "TptmFlyName", "TptmFlyCode",
                                               "TptmFlyTime", "TptmfCount"});
    // The counts are summed per leg before the join. Joined directly, a leg with two TptmInfo rows
    // would come back twice and show as two legs. The left join keeps legs that have no row there.
    gather.RegisterWithStatement(TSQLText("\"TPTMFCTE\" as (select \"TptmfMaster\", \"TptmfNumber\", "
                                          "sum(\"TptmfCount\") \"TptmfCount\" from \"TptmInfo\" group by "
                                          "\"TptmfMaster\", \"TptmfNumber\")"));
    gather.RegisterJoin(TSQLText("left join \"TPTMFCTE\" on \"TptmfMaster\" = \"TptmMaster\" and \"TptmfNumber\" = "
                                 "\"TptmNumber\""));
    gather.FilterNumber(TSQLName("TptmMaster"), vID, "=", "and");
    gather.RegisterOrder(std::vector<TSQLName>{"TptmDate", "TptmMaster", "TptmNumber"}, false);
    // DoGatherSQL has to see the gather before MakeSelectSQL turns it into text, or what it
    // changes would not reach the command.
    DoGatherSQL(gather);
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const TDateTime date = kvFields::ReadAsDateTime(command->Field("TptmDate"));
        // One stored moment feeds both cells: 2026-12-28 18:30 gives its date to the first and its
        // time to the second. DoWriteGrid joins the halves again.
        DateCol->SetAsDateTime(rtl::DateOf(date));
        TimeCol->SetAsDateTime(date);
        const Integer from = GridInteger(*command, "TptmFrom");
        const Integer to = GridInteger(*command, "TptmTo");
        FromRgnCol->SetDataInfo(from, KeyName(regions, from));
        ToRgnCol->SetDataInfo(to, KeyName(regions, to));
        NoteCol->SetAsString(GridText(*command, "TptmNote"));
        HotelNameCol->SetAsString(GridText(*command, "TptmHotelName"));
        PlaceCol->SetAsString(GridText(*command, "TptmPlace"));
        FlyNameCol->SetAsString(GridText(*command, "TptmFlyName"));
        FlyCodeCol->SetAsString(GridText(*command, "TptmFlyCode"));
        if (!command->Field("TptmFlyTime")->GetIsNull())
            FlyTimeCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("TptmFlyTime")));
        TprmRow* gridRow = Columns()->GetForceRows(ActiveRow());
        // The number is kept to tell, at the save, which legs were locked.
        gridRow->SetNumber(GridInteger(*command, "TptmNumber"));
        // A leg with activated buses is coloured and locked. The lock is more than display:
        // DoWriteGrid skips locked rows and DeleteItems compares them with the database.
        if (GridInteger(*command, "TptmfCount") != 0) {
            gridRow->SetColor(prmGraphics::LightenColor(clRed, cLockedLighten));
            gridRow->SetLocked(true);
        }
    }
    FitDateColumns();
}

// Deletes the order's legs that have no activated buses, to make room for DoWriteGrid. It has to
// run before the inserts; run after them, it would delete the new legs too, since nothing is
// activated on them yet.
void TtrsTpoItemsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = GridTransaction(Transaction(), "write the trip legs");
    // A leg activated since the read would be written again as a new leg
    // beside the one kept: the order must be read again first.
    std::vector<Integer> locked;
    for (Integer row = 0; row < RowCount(); ++row)
        if (Columns()->GetIsLocked(row)) locked.push_back(Columns()->GetRowsNumber(row));
    std::sort(locked.begin(), locked.end());
    // If rows 1 and 3 are locked but the database now says 1, 2 and 3, a bus was activated on leg
    // 2 after the read and the save stops. A leg no longer activated stops it too: the delete
    // below would remove it, and DoWriteGrid would skip its locked row, so the leg would be lost.
    if (ActivatedLegs(transaction, vID) != locked) throw Exception(prmDBCtrls::RecordChangedText());
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText("delete from \"TpoItems\" where \"TptmMaster\" = ?Master and \"TptmNumber\" not in (select "
                 "\"TptmfNumber\" from \"TptmInfo\" where \"TptmfMaster\" = ?Master and \"TptmfCount\" <> 0)"),
        "write");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    (void)command->Execute(false);
}

// Inserts each unlocked, non-empty row as a new leg of order vID. These legs get new numbers at
// each save, as DeleteItems has removed their old records, while locked legs keep both record and
// number.
void TtrsTpoItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TtrsAgent* agent = trsClasses::trsAgent();
    if (agent == nullptr) throw Exception("Cannot write the trip legs: the trips agent is not open");
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("TpoItems", {"TptmMaster", "TptmNumber", "TptmMuniment", "TptmDate",
                                                     "TptmFrom", "TptmTo", "TptmNote", "TptmHotelName", "TptmPlace",
                                                     "TptmFlyName", "TptmFlyCode", "TptmFlyTime"}),
                      "write");
    // Prepared once and run per row: the order and document kind are set before the loop and keep
    // their values while the loop changes the rest.
    command->Prepare();
    // Numbering goes on from the agent's answer, so new legs don't collide with the kept ones: if
    // it answers 3, the rows become legs 4, 5 and so on.
    Integer number = agent->MaxTripItemsNumber(vID);
    kvFields::WriteAsInt64(command->Param("TptmMaster"), vID);
    kvFields::WriteAsForeign(command->Param("TptmMuniment"),
                             vParams != nullptr ? prmClasses::ParamAsInteger(vParams->ItemOfName("Muniment")) : 0);
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row) || Columns()->GetIsLocked(row)) continue;
        SetActiveRow(row);
        kvFields::WriteAsInteger(command->Param("TptmNumber"), ++number);
        // A TDateTime counts days in its whole part and holds the time in its fraction. Day
        // 46384.75 in the date cell and 0.3125 (07:30) in the time cell give 46384.3125: the date
        // cell's time and the time cell's day are dropped.
        const double day = std::floor(DateCol->AsDateTime().Value);
        const double time = rtl::TimeOf(TimeCol->AsDateTime()).Value;
        kvFields::WriteAsDateTime(command->Param("TptmDate"), TDateTime(day + time));
        kvFields::WriteAsForeign(command->Param("TptmFrom"), FromRgnCol->AsData64());
        kvFields::WriteAsForeign(command->Param("TptmTo"), ToRgnCol->AsData64());
        kvFields::WriteAsString(command->Param("TptmNote"), NoteCol->AsString());
        kvFields::WriteAsString(command->Param("TptmHotelName"), HotelNameCol->AsString());
        kvFields::WriteAsString(command->Param("TptmPlace"), PlaceCol->AsString());
        kvFields::WriteAsString(command->Param("TptmFlyName"), FlyNameCol->AsString());
        kvFields::WriteAsString(command->Param("TptmFlyCode"), FlyCodeCol->AsString());
        kvFields::WriteAsDateTime(command->Param("TptmFlyTime"), rtl::TimeOf(FlyTimeCol->AsDateTime()));
        (void)command->Execute(false);
    }
}

TtrsTpoBusesGrid::TtrsTpoBusesGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
}

// The type column is read-only because the rows are the known bus types and just their counts are
// entered. FillGrid fills both cells from a single array text and BusesText gathers them again.
void TtrsTpoBusesGrid::DoInitDBInfo() {
    TtrsDBGrid::DoInitDBInfo();
    SetTableName("TripOrders");
    SetIDFld("TpoID");
    BusTypeCol = static_cast<TprmDBStringColumn*>(CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(),
                                                                 "TpoBusType", prmLangs::_("النوع"), 120,
                                                                 "TripOrders", "TpoBusType"));
    BusTypeCol->SetReadOnly(true);
    CountCol = static_cast<TprmDBCurrencyColumn*>(CreateDBColumn(prmGrids::ColumnClassOf<TprmDBCurrencyColumn>(),
                                                                 "TpoBusCount", prmLangs::_("العدد"), 80,
                                                                 "TripOrders", "TpoBusCount"));
}

// Loads the type names once. The flag is set only after the query, so a call made without a
// connection leaves it unset and a later FillGrid tries again. A type added to the table
// afterwards doesn't show in this grid instance.
void TtrsTpoBusesGrid::LoadBusTypes() {
    if (FBusTypesLoaded || ComponentState().Contains(csDesigning)) return;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    vqClasses::FillKeyArray(transaction, "BusTypes", "BstID", "BstName", FBusTypes);
    FBusTypesLoaded = true;
}

// Lists the known bus types, one per row, with the count vStr holds for each, so a type the order
// lacks can still be given one. The type id goes into the row's tag, where BusesText finds it.
void TtrsTpoBusesGrid::FillGrid(const std::string& vStr) {
    LoadBusTypes();
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::vector<Integer> counts(FBusTypes.size(), 0);
    trsClasses::FillTripBuses(vStr, counts);
    Integer row = 0;
    for (Integer type = 0; type < static_cast<Integer>(FBusTypes.size()); ++type) {
        // Ids may have gaps: with types 1 and 3 the array has slots 0 to 3, and rows 0 and 1 get
        // the tags 1 and 3.
        if (!TKeyArrayHelper::IsExists(FBusTypes, type)) continue;
        SetActiveRow(row++);
        Columns()->SetActiveTag(type);
        BusTypeCol->SetAsString(FBusTypes[static_cast<size_t>(type)].Name);
        CountCol->SetAsCurrency(Currency(counts[static_cast<size_t>(type)]));
    }
    // One row stays even with no bus types, so that the cell selected next exists.
    SetRows(std::max<Integer>(row, 1));
    SetCurCell(0, 0, false, false);
}

// Builds the array text that FillGrid reads, type ids first and then their counts in the same
// order: rows tagged 1, 2 and 3 with counts 2, 0 and 1 give {{1,3}, {2,1}}. It moves the active
// row.
std::string TtrsTpoBusesGrid::BusesText() {
    std::string types;
    std::string counts;
    for (Integer row = 0; row < RowCount(); ++row) {
        const Int64 tag = Columns()->GetRowsTag(row);
        SetActiveRow(row);
        // Counts are whole buses.
        const Int64 count = CountCol->AsCurrency().Raw() / Currency::Scale;
        // The division above cuts off any fraction, so 2.9 counts as 2 and 0.5 as nothing. A
        // skipped row adds to neither list, which keeps both equally long.
        if (tag == 0 || count == 0) continue;
        types += (types.empty() ? "" : ",") + std::to_string(tag);
        counts += (counts.empty() ? "" : ",") + std::to_string(count);
    }
    if (types.empty() || counts.empty()) return {};
    return "{{" + types + "}, {" + counts + "}}";
}

void TtrsTpoBusesGrid::ReadData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcField* vField) {
    FillGrid(vField != nullptr ? kvFields::ReadAsString(vField) : std::string());
}

void TtrsTpoBusesGrid::WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam,
                                 TkvcSQLTransaction* /*vTransaction*/) {
    if (vParam == nullptr) return;
    const std::string text = BusesText();
    // With no buses at all the parameter gets null, because an empty string is not a valid
    // PostgreSQL array.
    if (text.empty())
        kvFields::WriteIsNull(vParam, true);
    else
        kvFields::WriteAsString(vParam, text);
}

// Refills the grid rather than emptying it, so a blank order still lists the bus types.
void TtrsTpoBusesGrid::ClearData() {
    FillGrid({});
}

// ============================================================================
// Activating buses
// ============================================================================

TtrsTripActivateGrid::TtrsTripActivateGrid() {
    // The columns keep their widths and the grid scrolls sideways: shared
    // out over the screen's width, the dates would not fit.
    SetFullWidth(false);
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetSolid(true);
}

TtrsTripActivateGrid::~TtrsTripActivateGrid() = default;

void TtrsTripActivateGrid::CreateColumns() {
    TtrsGrid::CreateColumns();
    WtaDateCol = GridColumn<TprmDateColumn>(this, "WtaDate", "التاريخ", 130);
    WtaDateCol->SetFormatText("yyyy-mm-dd hh:nn am/pm");
    FitDateColumns();
    WtaMunimentCol = GridColumn<TprmDataColumn>(this, "WtaMuniment", "المستند", 80);
    WtaMunNumberCol = GridColumn<TprmDataColumn>(this, "WtaCode", "الرقم", 80);
    WtaTpoAccountCol = GridColumn<TvqaAccountCol>(this, "WtaTpoAccount", "العميل", 120);
    WtaFromCol = GridColumn<TprmDataColumn>(this, "WtaFrom", "من", 80);
    WtaToCol = GridColumn<TprmDataColumn>(this, "WtaTo", "الى", 80);
    WtaTypeCol = GridColumn<TprmDataColumn>(this, "WtaType", "النوع", 80);
    WtaDebit = GridColumn<TprmCurrencyColumn>(this, "WtaDebit", "مدين", 80);
    WtaCredit = GridColumn<TprmCurrencyColumn>(this, "WtaCredit", "دائن", 80);
    WtaBusTypeCol = GridColumn<TtrsBusTypeCol>(this, "WtaBusType", "النوع", 80);
    WtaBusCol = GridColumn<TtrsBusCol>(this, "WtaBus", "الحافلة", 80);
    WtaDriverCol = GridColumn<TtrsDriverCol>(this, "WtaDriver", "السائق", 80);
    WtaAccountCol = GridColumn<TvqaAccountCol>(this, "WtaAccount", "الحساب", 80);
    WtaValueCol = GridColumn<TprmCurrencyColumn>(this, "WtaValue", "القيمة", 80);
    WtaExpenseCol = GridColumn<TprmCurrencyColumn>(this, "WtaExpense", "المصروف", 80);
    WtaCommissionRateCol = GridColumn<TprmCurrencyColumn>(this, "WtaCommissionRate", "نسبة العمولة", 80);
    WtaCommissionCol = GridColumn<TprmCurrencyColumn>(this, "WtaCommission", "العمولة", 80);
    WtaNoteCol = GridColumn<TprmStringColumn>(this, "WtaNote", "ملاحظات", 120);
    SetColsReadOnly({WtaDateCol, WtaMunimentCol, WtaMunNumberCol, WtaTpoAccountCol, WtaFromCol, WtaToCol, WtaTypeCol,
                     WtaCommissionCol},
                    true);
    TkvcSQLTransaction* transaction = Transaction();
    // At design time or without a connection the lookups stay empty: choosing a bus then finds no
    // driver or account, and the value comes out as 0.
    if (transaction == nullptr || ComponentState().Contains(csDesigning)) return;
    // The last two names put each bus's driver in Tag and its account in Data, which is where
    // DoCellChanged looks for them.
    vqClasses::FillKeyArray(transaction, "viewBuses", "ElmID", "ElmName", FBuses, {}, "BusDriver", "BusAccount");
    vqClasses::FillKeyArray(transaction, "viewDrivers", "ElmID", "ElmName", FDrivers);
    vqClasses::FillDataKeyArray(transaction, "Drivers", "DrvID", "DrvID", FCommissions, {}, "DrvCommissionRate");
    if (TtrsAgent* agent = trsClasses::trsAgent()) FPrices = std::make_unique<TtrsPrices>(*agent);
}

// Builds one row for each bus still missing on a leg. Rows come with the order's details, the
// ordered type and the list price, while bus, driver and account stay blank, so ActiveRowIsEmpty
// holds until the user fills something in.
void TtrsTripActivateGrid::ReadData(const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = GridTransaction(Transaction(), "read the trips to activate");
    TtrsAgent* agent = trsClasses::trsAgent();
    if (agent == nullptr) throw Exception("Cannot read the trips to activate: the trips agent is not open");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // Comes after Clear(), because the rows point at these objects and must be gone before the
    // objects are.
    FTrips.Clear();
    TKeyArray kinds;
    TKeyArray regions;
    TKeyArray busTypes;
    vqClasses::FillKeyArray(&transaction, "Muniments", "MunID", "MunName", kinds);
    vqClasses::FillKeyArray(&transaction, "Regions", "ElmID", "ElmName", regions);
    vqClasses::FillKeyArray(&transaction, "BusTypes", "BstID", "BstName", busTypes);
    // TpoCount, TptmfCount, TpoType, ElmName, Debit and Credit are read below without being
    // registered here, so GatherTripsSchedule has to supply them.
    TSQLGather gather = agent->GatherTripsSchedule(vParams.get());
    gather.RegisterField(std::vector<TSQLName>{"JurMunNumber", "TpoJournal", "TpoAccount", "TpoMuniment",
                                               "TptmMaster", "TptmNumber", "TptmDate", "TptmFrom", "TptmTo",
                                               "TptmNote"});
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // With 5 ordered and 2 activated the record gives 3 rows; with a difference of 0 or less
        // the loop doesn't run.
        const Integer missing = GridInteger(*command, "TpoCount") - GridInteger(*command, "TptmfCount");
        for (Integer bus = 0; bus < missing; ++bus) {
            SetActiveRow(row++);
            const Int64 order = GridInt64(*command, "TptmMaster");
            const Integer kind = GridInteger(*command, "TpoMuniment");
            const Integer type = GridInteger(*command, "TpoType");
            const Integer from = GridInteger(*command, "TptmFrom");
            const Integer to = GridInteger(*command, "TptmTo");
            Columns()->SetActiveTag(order);
            // FTrips owns the object and the row keeps a pointer to it, from which WriteTrips
            // takes the order, leg, document kind and journal.
            Columns()->SetActiveData(FTrips.Items(FTrips.Add(std::make_unique<TTripInfo>(
                GridInt64(*command, "TpoJournal"), order, GridInteger(*command, "TptmNumber"), kind))));
            WtaDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("TptmDate")));
            WtaMunimentCol->SetDataInfo(kind, KeyName(kinds, kind));
            WtaMunNumberCol->SetAsString(GridText(*command, "JurMunNumber"));
            WtaTpoAccountCol->SetDataInfo(GridInteger(*command, "TpoAccount"), GridText(*command, "ElmName"));
            // The ordered type goes into two cells: this one is read-only and is counted against
            // the order at the save, while WtaBusTypeCol can be changed to use a bus of another
            // type.
            WtaTypeCol->SetDataInfo(type, KeyName(busTypes, type));
            WtaDebit->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("Debit")));
            WtaCredit->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("Credit")));
            WtaBusTypeCol->SetDataInfo(type, KeyName(busTypes, type));
            WtaFromCol->SetDataInfo(from, KeyName(regions, from));
            WtaToCol->SetDataInfo(to, KeyName(regions, to));
            WtaValueCol->SetAsCurrency(FPrices != nullptr ? FPrices->GetPrice(from, to, type) : Currency());
        }
    }
    FitDateColumns();
    SetCurCell(0, 0, false, false);
}

void TtrsTripActivateGrid::FitDateColumns() {
    if (WtaDateCol != nullptr) trsGrids::FitDateColumn(*this, *WtaDateCol);
}

Currency TtrsTripActivateGrid::DriverRate(Integer vDriver) const {
    if (vDriver <= 0 || vDriver >= static_cast<Integer>(FCommissions.size())) return Currency();
    return FCommissions[static_cast<size_t>(vDriver)].Value;
}

// A value of 0 gives 0 at once, so an expense on its own never reaches the commission formula.
Currency TtrsTripActivateGrid::ActiveCommission() const {
    const Currency value = WtaValueCol->AsCurrency();
    if (value == Currency()) return Currency();
    return trsClasses::Commission(value, WtaExpenseCol->AsCurrency(), WtaCommissionRateCol->AsCurrency());
}

void TtrsTripActivateGrid::RecalcCommission() {
    WtaCommissionCol->SetAsCurrency(ActiveCommission());
}

// Keeps dependent cells in step with an edit: a bus brings its driver and account, a driver brings
// a commission rate, a bus type resets the choice and looks up the price, and a changed amount or
// rate recalculates the commission. Changes during an update are ignored, as ReadData sets the
// cells itself.
void TtrsTripActivateGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TtrsGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr || IsUpdating()) return;
    // The setters below write to the active row, so it has to be the row of the changed cell.
    if (Cell != nullptr && Cell->Row() != ActiveRow()) SetActiveRow(Cell->Row());
    if (Column == WtaBusCol) {
        const TKeyRec* bus = KeyEntry(FBuses, WtaBusCol->AsData64());
        const Integer driver = bus != nullptr ? bus->Tag : 0;
        const Integer account = bus != nullptr ? bus->Data : 0;
        if (driver != 0) WtaDriverCol->SetDataInfo(driver, KeyName(FDrivers, driver));
        if (account != 0) {
            // Without an accounts agent the id is still set, with an empty name; WriteTrips stores
            // the id alone.
            TAccAgent* accounts = vqeSession() != nullptr ? vqeSession()->Agents().Find<TAccAgent>() : nullptr;
            WtaAccountCol->SetDataInfo(account, accounts != nullptr ? vqaClasses::LookupName(*accounts, account)
                                                                    : std::string());
        }
        WtaCommissionRateCol->SetAsCurrency(DriverRate(driver));
        RecalcCommission();
    } else if (Column == WtaDriverCol) {
        WtaCommissionRateCol->SetAsCurrency(DriverRate(static_cast<Integer>(WtaDriverCol->AsData64())));
        RecalcCommission();
    } else if (Column == WtaValueCol || Column == WtaExpenseCol || Column == WtaCommissionRateCol) {
        RecalcCommission();
    } else if (Column == WtaBusTypeCol) {
        // The bus chosen so far belongs to the old type, so it is cleared together with its
        // driver, account, rate, commission and expense. The value is then looked up for the same
        // route and the new type. WtaTypeCol keeps the ordered type.
        const Integer type = static_cast<Integer>(WtaBusTypeCol->AsData64());
        WtaBusCol->SetBusType(type);
        WtaBusCol->Clear();
        WtaDriverCol->Clear();
        WtaAccountCol->Clear();
        WtaCommissionRateCol->SetAsCurrency(Currency());
        WtaCommissionCol->SetAsCurrency(Currency());
        WtaExpenseCol->SetAsCurrency(Currency());
        WtaValueCol->SetAsCurrency(FPrices != nullptr ? FPrices->GetPrice(static_cast<Integer>(WtaFromCol->AsData64()),
                                                                          static_cast<Integer>(WtaToCol->AsData64()),
                                                                          type)
                                                      : Currency());
    }
}

// The bus column holds one type filter for all rows, so it has to follow the active row, or the
// edit would be filtered by the row left behind. Testing WtaBusCol covers WtaBusTypeCol as well,
// since CreateColumns creates that one first.
void TtrsTripActivateGrid::DoActiveRowChanged() {
    TtrsGrid::DoActiveRowChanged();
    if (!IsUpdating() && WtaBusCol != nullptr) WtaBusCol->SetBusType(static_cast<Integer>(WtaBusTypeCol->AsData64()));
}

// Tells whether the active row is still unfilled; the caller selects the row first. Type and value
// are not tested because ReadData fills them, and testing them would make untouched rows look
// filled.
bool TtrsTripActivateGrid::ActiveRowIsEmpty() const {
    return WtaBusCol->AsData64() == 0 && WtaDriverCol->AsData64() == 0 && WtaAccountCol->AsData64() == 0 &&
           WtaCommissionRateCol->AsCurrency() == Currency() && WtaNoteCol->AsString().empty();
}

void TtrsTripActivateGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TtrsGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject == nullptr) return;
    SetActiveRow(Row);
    const Integer kind = static_cast<Integer>(WtaMunimentCol->AsData64());
    if (kind != 0 && vqeSession() != nullptr)
        vqeSession()->RunMuniment(kind, {"ID", "Number"},
                                  {TValue::From(RowObject->Tag()), TValue::From(RowObject->Number())});
}

// Empty rows are passed over, since activating just some of the buses is allowed. A started row
// must name a bus, a driver and an account; WriteTrips uses the same test to decide which rows to
// store.
void TtrsTripActivateGrid::InitPostValidators() {
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        TprmValidateItem::Create(WtaBusCol->AsData64() == 0, prmLangs::_("Empty Bus"), vkError, this);
        TprmValidateItem::Create(WtaDriverCol->AsData64() == 0, prmLangs::_("Empty Driver"), vkError, this);
        TprmValidateItem::Create(WtaAccountCol->AsData64() == 0, prmLangs::_("Empty Account"), vkError, this);
    }
}

// The batch goes through one WriteInOneLevel call rather than one per row, so a row that throws
// ends the work for all of them.
void TtrsTripActivateGrid::WriteData(const std::shared_ptr<IMiscParams>& vParams) {
    WriteInOneLevel([&] { WriteTrips(vParams); });
}

void TtrsTripActivateGrid::WriteTrips(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = GridTransaction(Transaction(), "activate the trips");
    TtrsAgent* agent = trsClasses::trsAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr)
        throw Exception("Cannot activate the trips: the trips agent is not open");
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        prmSQL::ForInsert("TptmBuses", {"TptmbID", "TptmbMaster", "TptmbNumber", "TptmbType", "TptmbBusType",
                                        "TptmbBus", "TptmbDriver", "TptmbAccount", "TptmbValue", "TptmbExpense",
                                        "TptmbCommissionRate", "TptmbNote", "TptmbRefID"})
            .str());
    command->Prepare();
    // The filled rows' ids at once, rather than a statement per row.
    Integer filled = 0;
    // This pass has to use the same test as the one below, where each filled row takes one id. If
    // the two drifted apart, ids.at() would throw rather than read past the end.
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (dynamic_cast<const TTripInfo*>(Columns()->ActiveData()) != nullptr && !ActiveRowIsEmpty()) ++filled;
    }
    const std::vector<Int64> ids = NextActivatedIDs(transaction, filled);
    size_t next = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const auto* trip = dynamic_cast<const TTripInfo*>(Columns()->ActiveData());
        if (trip == nullptr || ActiveRowIsEmpty()) continue;
        const Int64 id = ids.at(next++);
        const Integer account = static_cast<Integer>(WtaAccountCol->AsData64());
        const Integer driver = static_cast<Integer>(WtaDriverCol->AsData64());
        const Integer bus = static_cast<Integer>(WtaBusCol->AsData64());
        // Checked per row because the insert at the end of the loop changes the count: with 2
        // ordered, 1 activated and two rows filled, the first passes and the second sees 2 and
        // throws. The type passed is the ordered one, not the one chosen for the bus.
        RefuseBeyondOrdered(transaction, trip->ID(), trip->Number(), WtaTypeCol->AsData64(), WtaTypeCol->AsString());
        // The bus record's id is known before either record exists, so the voucher can be given it
        // and the insert can carry the voucher's id in "TptmbRefID" without a later update.
        const Int64 voucher = agent->WriteTripVoucher(
            id, trip->ID(), 0, trip->Muniment(), trip->Journal(), account, driver, bus, WtaDateCol->AsDateTime(),
            WtaValueCol->AsCurrency(), WtaExpenseCol->AsCurrency(), WtaCommissionRateCol->AsCurrency());
        kvFields::WriteAsInt64(command->Param("TptmbID"), id);
        kvFields::WriteAsInt64(command->Param("TptmbMaster"), trip->ID());
        kvFields::WriteAsInteger(command->Param("TptmbNumber"), trip->Number());
        // Both types are stored: "TptmbType" is what RefuseBeyondOrdered counts against the order,
        // and "TptmbBusType" is the type picked in the row, which the pay grid shows.
        kvFields::WriteAsForeign(command->Param("TptmbType"), WtaTypeCol->AsData64());
        kvFields::WriteAsForeign(command->Param("TptmbBusType"), WtaBusTypeCol->AsData64());
        kvFields::WriteAsForeign(command->Param("TptmbBus"), bus);
        kvFields::WriteAsForeign(command->Param("TptmbDriver"), driver);
        kvFields::WriteAsForeign(command->Param("TptmbAccount"), account);
        kvFields::WriteAsCurrency(command->Param("TptmbValue"), WtaValueCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("TptmbExpense"), WtaExpenseCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("TptmbCommissionRate"), WtaCommissionRateCol->AsCurrency());
        kvFields::WriteAsString(command->Param("TptmbNote"), WtaNoteCol->AsString());
        kvFields::WriteAsInt64(command->Param("TptmbRefID"), voucher);
        (void)command->Execute(false);
    }
}

// ============================================================================
// Paying the buses' expenses
// ============================================================================

TtrsTripsPayGrid::TtrsTripsPayGrid() {
    SetFullWidth(false);
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetSolid(true);
}

TtrsTripsPayGrid::~TtrsTripsPayGrid() = default;

void TtrsTripsPayGrid::CreateColumns() {
    TtrsGrid::CreateColumns();
    WtaCheckedCol = GridColumn<TprmSelectColumn>(this, "WtaChecked", "تحديد", 60);
    WtaDateCol = GridColumn<TprmDateColumn>(this, "WtaDate", "التاريخ", 120);
    WtaMunimentCol = GridColumn<TprmDataColumn>(this, "WtaMuniment", "المستند", 80);
    WtaMunNumberCol = GridColumn<TprmDataColumn>(this, "WtaCode", "الرقم", 80);
    WtaFromCol = GridColumn<TprmDataColumn>(this, "WtaFrom", "من", 80);
    WtaToCol = GridColumn<TprmDataColumn>(this, "WtaTo", "الى", 80);
    WtaBusTypeCol = GridColumn<TprmDataColumn>(this, "WtaBusType", "النوع", 80);
    WtaBusCol = GridColumn<TtrsBusCol>(this, "WtaBus", "الحافلة", 80);
    WtaDriverCol = GridColumn<TtrsDriverCol>(this, "WtaDriver", "السائق", 80);
    WtaExpenseCol = GridColumn<TprmCurrencyColumn>(this, "WtaExpense", "المصروف", 80);
    WtaNoteCol = GridColumn<TprmStringColumn>(this, "WtaNote", "ملاحظات", 120);
    // Only the check box is the user's; the rows are what the database holds.
    for (Integer i = 0; i < Columns()->Count(); ++i)
        Columns()->Column(i)->SetReadOnly(Columns()->Column(i) != WtaCheckedCol);
}

// Lists the activated buses whose expense is unpaid, sorted by leg date and ticked for payment.
// WritePays takes the bus id, expense and note from these rows, not from a second query.
void TtrsTripsPayGrid::ReadData() {
    TkvcSQLTransaction& transaction = GridTransaction(Transaction(), "read the unpaid buses");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    FTrips.Clear();
    TKeyArray kinds, regions, busTypes, buses, drivers;
    vqClasses::FillKeyArray(&transaction, "Muniments", "MunID", "MunName", kinds);
    vqClasses::FillKeyArray(&transaction, "Regions", "ElmID", "ElmName", regions);
    vqClasses::FillKeyArray(&transaction, "BusTypes", "BstID", "BstName", busTypes);
    vqClasses::FillKeyArray(&transaction, "viewBuses", "ElmID", "ElmName", buses);
    vqClasses::FillKeyArray(&transaction, "viewDrivers", "ElmID", "ElmName", drivers);
    TSQLGather gather(TSQLName("TptmBuses"));
    gather.RegisterField(std::vector<TSQLName>{"JurMunNumber", "TpoJournal", "TpoMuniment", "TptmbMaster",
                                               "TptmbNumber", "TptmDate", "TptmFrom", "TptmTo", "TptmNote",
                                               "TptmbID", "TptmbBusType", "TptmbBus", "TptmbDriver", "TptmbExpense",
                                               "TptmbNote"});
    // A leg is known by order and number together; joined on the order alone, a bus would appear
    // once per leg of its order. All three joins are inner, so a bus without its leg, order or
    // journal record is not listed.
    gather.RegisterJoin(TSQLText("inner join \"TpoItems\" on \"TptmMaster\" = \"TptmbMaster\" and \"TptmNumber\" = "
                                 "\"TptmbNumber\""));
    gather.RegisterJoin("TripOrders", "TpoID", "TptmbMaster", jtInner);
    gather.RegisterJoin("Journals", "JurID", "TpoJournal", jtInner);
    // A "TptmbPayID" of 0 marks an unpaid bus, and WritePays replaces it with the voucher's id.
    // WriteTrips doesn't set the column, so a new bus appears here only if the column's default is
    // 0. A bus without an expense has nothing to pay and stays out.
    gather.FilterNumber(TSQLName("TptmbPayID"), Int64(0), "=", "and");
    gather.FilterNumber(TSQLName("TptmbExpense"), Int64(0), "<>", "and");
    gather.RegisterOrder(TSQLName("TptmDate"));
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Integer kind = GridInteger(*command, "TpoMuniment");
        // Here the tag is the bus record's own id, by which WritePays locks and updates it, while
        // the order id is kept in the TTripInfo. In TtrsTripActivateGrid the tag is the order id.
        Columns()->SetActiveTag(GridInt64(*command, "TptmbID"));
        Columns()->SetActiveData(FTrips.Items(FTrips.Add(std::make_unique<TTripInfo>(GridInt64(*command, "TpoJournal"),
                                                                          GridInt64(*command, "TptmbMaster"),
                                                                          GridInteger(*command, "TptmbNumber"), kind))));
        WtaCheckedCol->SetAsBoolean(true);
        WtaDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("TptmDate")));
        WtaMunimentCol->SetDataInfo(kind, KeyName(kinds, kind));
        WtaMunNumberCol->SetAsString(GridText(*command, "JurMunNumber"));
        const auto data = [&](TprmDataColumn* vColumn, const char* vField, const TKeyArray& vNames) {
            const Integer id = GridInteger(*command, vField);
            vColumn->SetDataInfo(id, KeyName(vNames, id));
        };
        data(WtaFromCol, "TptmFrom", regions);
        data(WtaToCol, "TptmTo", regions);
        data(WtaBusTypeCol, "TptmbBusType", busTypes);
        data(WtaBusCol, "TptmbBus", buses);
        data(WtaDriverCol, "TptmbDriver", drivers);
        WtaExpenseCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("TptmbExpense")));
        WtaNoteCol->SetAsString(GridText(*command, "TptmbNote"));
    }
    if (WtaDateCol != nullptr) trsGrids::FitDateColumn(*this, *WtaDateCol);
    SetCurCell(0, 0, false, false);
}

// The update scope also keeps DoActiveRowChanged from setting the bus filter for each row the loop
// passes.
void TtrsTripsPayGrid::UpdateRowsSelected(bool Value) {
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        WtaCheckedCol->SetAsBoolean(Value);
    }
}

void TtrsTripsPayGrid::WriteData(Integer vAccCash, TDateTime vDate) {
    // A date of 0 stands for now. It is resolved once here, so the vouchers of a batch carry the
    // same moment.
    const TDateTime date = vDate.Value == 0 ? rtl::Now() : vDate;
    WriteInOneLevel([&] { WritePays(vAccCash, date); });
}

// Pays each ticked bus in a fixed order: lock it while unpaid, write its voucher, then mark it
// with the voucher's id. An exception at any row leaves through WriteInOneLevel and stops the
// whole batch.
void TtrsTripsPayGrid::WritePays(Integer vAccCash, TDateTime vDate) {
    TkvcSQLTransaction& transaction = GridTransaction(Transaction(), "pay the buses");
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("Cannot pay the buses: not connected");
    // The condition on "TptmbPayID" repeats the test at the moment of writing, and the returning
    // clause gives a row only if the bus was updated, which is how the loop learns of a miss.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        "update \"TptmBuses\" set \"TptmbPayID\" = ?TptmbPayID where \"TptmbID\" = ?TptmbID and \"TptmbPayID\" = 0 "
        "returning \"TptmbID\"");
    command->Prepare();
    // The bus locked while unpaid before its voucher is written: a second session paying it waits here and
    // then finds it paid.
    std::unique_ptr<TkvcSQLCommand> unpaid = transaction.CreateCommand(
        "select 1 from \"TptmBuses\" where \"TptmbID\" = ?TptmbID and \"TptmbPayID\" = 0 for update");
    TCurrencyInfo base;
    if (const TAccAgent* accounts = session->Agents().Find<TAccAgent>()) base = accounts->BaseCur();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const auto* trip = dynamic_cast<const TTripInfo*>(Columns()->ActiveData());
        if (trip == nullptr || !WtaCheckedCol->AsBoolean()) continue;
        // The cast yields null both for an unknown kind and for a document of another class;
        // either way there is no expense account to book to.
        const auto* kind = dynamic_cast<const TTripOrderMuniment*>(session->Muniments().GetMunItem(trip->Muniment()));
        if (kind == nullptr)
            throw Exception("Cannot pay the bus: no document kind " + std::to_string(trip->Muniment()));
        // Lines on account 0 would stand in the books unexplained.
        if (kind->AccExpense() == 0) throw Exception("AccExpense = 0 [" + kind->Name() + "]");
        const Int64 busID = Columns()->ActiveTag();
        // Runs before the voucher is written, so a bus already paid stops the batch at this point.
        // No row back means that no unpaid bus has this id.
        kvFields::WriteAsInt64(unpaid->Param("TptmbID"), busID);
        if (!unpaid->Execute(true) || unpaid->Done())
            throw Exception("Cannot pay the bus " + std::to_string(busID) + ": it is paid already");
        TVouWriter writer;
        writer.SetDate(vDate);
        writer.SetItemKind(1);
        writer.SetMuniment(trip->Muniment());
        writer.SetJournal(trip->Journal());
        writer.SetRefID(busID);
        writer.SetNote(prmLangs::_("تسديد") + " " + kind->Name() + " [" + std::to_string(trip->ID()) + "] [" +
                       WtaDriverCol->AsString() + "]");
        const Currency expense = WtaExpenseCol->AsCurrency();
        const Integer bus = static_cast<Integer>(WtaBusCol->AsData64());
        TItmBand band = writer.RegisterBand(expense, Currency(), kind->AccExpense(), 0, bus, 0, vDate, base.ID,
                                            base.Equ, Currency(), Currency(), "", WtaNoteCol->AsString(), false);
        // The line just registered is reused for its counterpart: moved to the cash account with
        // its sides swapped, it balances the voucher. An expense of 150 stands on one side of the
        // expense account and 150 on the other side of vAccCash.
        band.Account = vAccCash;
        band.SwapDebitCredit();
        writer.RegisterBand(band);
        const Int64 payID = writer.Write(transaction, 0);
        kvFields::WriteAsInt64(command->Param("TptmbPayID"), payID);
        kvFields::WriteAsInt64(command->Param("TptmbID"), busID);
        // Paid meanwhile by another session: the batch goes back, its vouchers with it.
        if (!command->Execute(true) || command->Done())
            throw Exception("Cannot pay the bus " + std::to_string(busID) + ": it is paid already");
        // Printing comes after the bus is marked as paid, so a row refused above prints nothing.
        if (kind->AutoPrint())
            (void)prmEngines::SeedList()->Execute(
                "repVouPrint",
                std::vector<std::string>{"VouID", "Account", "IgnoreAuto", "Run", "MunGuid", "SeedName", "_Extension",
                                         "Viewer"},
                std::vector<TValue>{TValue::From(payID), TValue::From(kind->AccExpense()), TValue::From(true), TValue::From(true),
                 TValue::From(std::string()), TValue::From(std::string()), TValue::From(std::string()),
                 TValue::From(std::string("pmrPrintViewer"))});
    }
}

// Keeps the bus column's filter on the type of the active row, as in TtrsTripActivateGrid.
void TtrsTripsPayGrid::DoActiveRowChanged() {
    TtrsGrid::DoActiveRowChanged();
    if (!IsUpdating() && WtaBusCol != nullptr) WtaBusCol->SetBusType(static_cast<Integer>(WtaBusTypeCol->AsData64()));
}

void TtrsTripsPayGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TtrsGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject == nullptr) return;
    // The order id is taken from the TTripInfo because the row's tag holds the bus record's id. A
    // row without one opens no document.
    const auto* trip = dynamic_cast<const TTripInfo*>(RowObject->Data());
    SetActiveRow(Row);
    const Integer kind = static_cast<Integer>(WtaMunimentCol->AsData64());
    if (trip != nullptr && kind != 0 && vqeSession() != nullptr)
        vqeSession()->RunMuniment(kind, {"ID", "Number"},
                                  {TValue::From(trip->ID()), TValue::From(RowObject->Number())});
}
