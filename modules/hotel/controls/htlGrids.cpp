/*
 * Grids for a hotel's booking charges: they query charge lines for a date window, let the user
 * tick and discount them, and store the ticked ones as debit entries in BokEntries. A column
 * object has no row argument: it reads and writes the grid's active row, so the loops here call
 * SetActiveRow before touching cells. Values without a column, such as keys, journals and
 * references, travel as named row parameters, set on load and read back when a line is written,
 * clicked or opened. In ThtlDueItemsGrid, LoadDues or DoReadGrid fills the lines, DoWriteGrid
 * inserts the ticked ones and then hands over to the hotel agent for billing. TxxhtlDueItemsGrid
 * shows entries together with their booking's state and checks discounts.
 */
#include "modules/hotel/controls/htlGrids.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/controls/vqaGrids.h"
#include "modules/stock/agent/stcClassesAgent.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkTypes.h"

ThtlEscortsGrid::~ThtlEscortsGrid() = default;

// The descriptor list is loaded first because the extra columns are built from it, and it is kept
// in a member rather than a local. A DcgEscorts option of 0 means no extra columns are configured.
// Without a transaction only the base set-up runs.
void ThtlEscortsGrid::InitDBInfo() {
    TvqeJsonGrid::InitDBInfo();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    FDscList = std::make_unique<TvqeDescriptorsList>();
    FDscList->ReLoad(*transaction);
    const ThtlOptions options = ThtlOptions::Create(*transaction);
    if (options.DcgEscorts != 0)
        FDscCols = vqaGrids::CreateDcgColumns(*this, *FDscList, *transaction, options.DcgEscorts);
}

// ============================================================================
// ThtlDueItemsGrid
// ============================================================================

namespace {

constexpr const char* kDueTable = "BokEntries";

std::string Text(TkvcSQLCommand& vCmd, const char* vField) {
    return kvFields::ReadAsString(vCmd.Field(vField));
}

Integer Id(TkvcSQLCommand& vCmd, const char* vField) {
    return kvFields::ReadAsInteger(vCmd.Field(vField));
}

// Keeps a value on the row itself, for data that has no visible column; RowParam reads it back
// under the same name.
void SetParam(TprmRow& vRow, const char* vName, const std::string& vValue) {
    vRow.GetParams(vName).SetAsString(vValue);
}

} // namespace

// BkenParent, not the entry's own key, is set as the ID field: the grid's rows are the entries
// sharing one parent, and the parent is what reading, writing and deleting select by.
void ThtlDueItemsGrid::DoInitDBInfo() {
    ThtlDBGrid::DoInitDBInfo();
    SetTableName(kDueTable);
    SetIDFld("BkenParent");
    const auto column = [this](const TprmColumnClass& vClass, const char* vName, const char* vTitle, Integer vWidth,
                               const char* vField) {
        return CreateDBColumn(vClass, vName, prmLangs::_(vTitle), vWidth, kDueTable, vField);
    };
    // The tick is bound to no table field, so it lives only in the grid and has to be set by
    // whichever method loads the rows.
    CheckedCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(this, "Checked", prmLangs::_("تحديد"), 80, "");
    DateCol = column(prmGrids::ColumnClassOf<TprmDBDateColumn>(), "Date", "التاريخ", 80, "BkenDate");
    GuestCol = column(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "Guest", "النزيل", 100, "BkenGuest");
    AccountCol = column(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "Account", "الحساب", 130, "BkenAccount");
    RoomCol = column(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "Room", "الغرفه", 80, "BkenRoom");
    ServiceCol = column(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "Service", "الخدمه", 80, "BkenElement");
    CurCol = column(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "Cur", "العمله", 80, "BkenCur");
    EquCol = column(prmGrids::ColumnClassOf<TprmDBDoubleColumn>(), "Equ", "التحويل", 60, "BkenEqu");
    NoteCol = column(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "Note", "ملاحظات", 160, "BkenNote");
    PriceCol = column(prmGrids::ColumnClassOf<TprmDBCurrencyColumn>(), "Price", "السعر", 60, "BkenCurDebit");
    DiscountRateCol =
        column(prmGrids::ColumnClassOf<TprmDBCurrencyColumn>(), "DiscountRate", "الخصم", 60, "BkenDiscountRate");
    // Checked and DiscountRate are the two columns missing from this list, so a user can choose a
    // line and change its discount but not its date, price or parties.
    SetColsReadOnly({DateCol, GuestCol, AccountCol, RoomCol, ServiceCol, CurCol, EquCol, NoteCol, PriceCol}, true);
}

// Fills the active row from either of two queries whose field names differ mainly in prefix:
// field("GstName") gives BesvGstName for dues still to be written and BkenGstName for stored
// entries. The date, price and currency name break that pattern and are chosen one by one. The
// caller must set the active row first, and its query must select the names used here.
void ThtlDueItemsGrid::FillRow(TkvcSQLCommand& vCmd, bool vDues) {
    const char* const prefix = vDues ? "Besv" : "Bken";
    const auto field = [prefix](const char* vName) { return std::string(prefix) + vName; };
    DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCmd.Field(vDues ? "BesvDueDate" : "BkenDate")));
    EquCol->SetAsDouble(kvFields::ReadAsDouble(vCmd.Field(field("Equ"))));
    DiscountRateCol->SetAsCurrency(kvFields::ReadAsCurrency(vCmd.Field(field("DiscountRate"))));
    PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(vCmd.Field(vDues ? "BesvPrice" : "BkenCurDebit")));
    // The dues query selects no note, so the cell is cleared instead of read.
    NoteCol->SetAsString(vDues ? std::string() : Text(vCmd, "BkenNote"));
    GuestCol->SetDataInfo(Id(vCmd, field("Guest").c_str()), Text(vCmd, field("GstName").c_str()));
    AccountCol->SetDataInfo(Id(vCmd, field("Account").c_str()), Text(vCmd, field("AccName").c_str()));
    RoomCol->SetDataInfo(Id(vCmd, field("Room").c_str()), Text(vCmd, field("RomName").c_str()));
    ServiceCol->SetDataInfo(Id(vCmd, field("Element").c_str()), Text(vCmd, field("ElmName").c_str()));
    CurCol->SetDataInfo(Id(vCmd, field("Cur").c_str()), Text(vCmd, vDues ? "CurName" : "BkenCurName"));
}

// Offers the dues that can still be written, limited to the date window and, when BkstUID is
// filled, to one booking. The grid is cleared before the transaction is checked, so without a
// transaction it ends up empty instead of keeping old lines.
void ThtlDueItemsGrid::LoadDues(TManagedParams& vParams) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TSQLGather gather("viewBesvBokDues");
    gather.RegisterField(std::vector<TSQLName>{"BesvEntry", "BesvBooking", "BesvGuest", "BesvAccount", "BesvRoom",
                                               "BesvElement", "BesvFromDate", "BesvCur", "BesvEqu", "BesvDiscountRate",
                                               "BesvPrice", "BesvState", "BesvCreateDate", "BesvToDate", "BesvDueDate",
                                               "CurName", "BesvGstName", "BesvAccName", "BesvRomName", "BesvElmName",
                                               "BokMuniment", "BokJournal", "BokCode"});
    gather.RegisterJoin("Bookings", "BokUID", "BesvBooking", jtLeft);
    // A service that already has a due UID is left out, so it is not offered a second time.
    gather.AddWhere("\"BesvDueUID\" is null");
    gather.FilterBetweenDateTime("BesvDueDate", vParams.GetData("BkstFromDate").AsDateTime(),
                                 vParams.GetData("BkstToDate").AsDateTime());
    const std::string booking = vParams.GetData("BkstUID").AsString();
    // The condition and its parameter depend on the same test. They must stay paired, or the SQL
    // would hold an unbound parameter or the code would bind one the SQL lacks.
    if (!booking.empty()) gather.AddWhere("\"BesvBooking\" = ?Booking");
    gather.RegisterOrder(std::vector<TSQLName>{"BesvDueDate", "BesvCreateDate"}, false);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    if (!booking.empty()) kvFields::WriteAsString(command->Param("Booking"), booking);
    Integer row = 0;
    // Testing Done() as well as the result of Execute keeps the body from running when the query
    // succeeds but finds no rows.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row);
        TprmRow& gridRow = *Columns()->GetForceRows(row++);
        // New dues start ticked, so DoWriteGrid stores them all unless the user clears some.
        // DoReadGrid starts its rows unticked, so entries already stored are not inserted again.
        CheckedCol->SetAsBoolean(true);
        FillRow(*command, true);
        // The row is named after its booking, as no entry exists yet; rows from DoReadGrid are
        // named after the entry's own UID.
        gridRow.SetName(Text(*command, "BesvBooking"));
        SetParam(gridRow, "BkenBooking", Text(*command, "BesvBooking"));
        // The source service's entry goes under the name BkenRefUID because WriteEntryParams
        // stores that parameter, which ties the new entry back to its service.
        SetParam(gridRow, "BkenRefUID", Text(*command, "BesvEntry"));
        SetParam(gridRow, "BesvBooking", Text(*command, "BesvBooking"));
        SetParam(gridRow, "BokMuniment", Text(*command, "BokMuniment"));
        SetParam(gridRow, "BokJournal", Text(*command, "BokJournal"));
        SetParam(gridRow, "BokCode", Text(*command, "BokCode"));
    }
}

// Reads back the entries stored for vID, in date order and then in order of creation.
void ThtlDueItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    TSQLGather gather("viewBokEntries");
    gather.RegisterField(std::vector<TSQLName>{
        "BkenUID", "BkenBooking", "BkenDate", "BkenNote", "BkenCur", "BkenEqu", "BkenDiscountRate", "BkenElement",
        "BkenCurDebit", "BkenCurCredit", "BkenRefUID", "BkenGuest", "BkenAccount", "BkenRoom", "BkenState",
        "BkenRefID", "BkenRefMuniment", "BkenGstName", "BkenAccName", "BkenRomName", "BkenElmName", "BkenCurName",
        "BokCode", "BokJournal", "BokMuniment"});
    gather.RegisterJoin("Bookings", "BokUID", "BkenBooking", jtLeft);
    // 'Due' is the same marker that DoWriteGrid puts in BkenGuid, so the two must change together.
    // State -1024 hides an entry completely, while other negative states, such as -1, are still
    // listed and coloured red below.
    gather.AddWhere("\"BkenGuid\" = 'Due' and \"BkenParent\" = ?Parent and \"BkenState\" <> -1024");
    gather.RegisterOrder(std::vector<TSQLName>{"BkenDate", "BkenCreateDate"}, false);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    // The stored parent is a text key derived from vID, not vID itself. Reading, writing, updating
    // and deleting all build it with DueParent, so they address the same set of entries.
    kvFields::WriteAsString(command->Param("Parent"), htlUtils::DueParent(vID));
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row);
        TprmRow& gridRow = *Columns()->GetForceRows(row++);
        CheckedCol->SetAsBoolean(false);
        FillRow(*command, false);
        gridRow.SetName(Text(*command, "BkenUID"));
        // BkenRefMuniment and BkenRefID are needed later by DoIndicatorClick and ShowJurVouchers
        // to open the document behind the line.
        for (const char* name : {"BkenUID", "BkenRefUID", "BkenRefID", "BkenRefMuniment", "BkenBooking", "BokMuniment",
                                 "BokJournal", "BokCode"})
            SetParam(gridRow, name, Text(*command, name));
        // A cancelled due shows in red.
        if (kvFields::ReadAsInteger(command->Field("BkenState")) < 0) gridRow.SetFontColor(clRed);
    }
}

// The base runs first so that the derived key set here is the value that remains. A command
// without a BkenParent parameter is left alone.
void ThtlDueItemsGrid::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    ThtlDBGrid::DoUpdateParams(vID, vCmd, vState);
    if (TkvcParam* param = vCmd.Params().Param("BkenParent")) param->SetAsString(htlUtils::DueParent(vID));
}

// Deletion is all or nothing: one entry with a reference or in state -1 blocks the whole set. With
// ten entries of which one has BkenRefID filled, the count is 1, the exception is thrown and the
// base never gets to delete the other nine.
void ThtlDueItemsGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        "select count(*) from \"BokEntries\" where \"BkenParent\" = ?Parent and (\"BkenRefID\" is not null or "
        "\"BkenState\" = -1)",
        "read");
    kvFields::WriteAsString(command->Param("Parent"), htlUtils::DueParent(vID));
    if (command->Execute(true) && !command->Done() && kvFields::ReadAsInteger(command->Fields()->Items(0)) != 0)
        throw Exception(prmLangs::_("msgHtlDuesBilled"));
    ThtlDBGrid::DeleteItems(vID, vParams);
}

namespace {

// The columns of a due entry the grid writes, in the order it writes them.
const std::vector<TSQLName>& DueEntryColumns() {
    // Built once and shared by both insert paths. The callers bind BkenGuid and BkenParent, and
    // WriteEntryParams binds the other thirteen, so a column added here also needs a value written
    // there.
    static const std::vector<TSQLName> columns = {
        "BkenGuid", "BkenParent", "BkenBooking", "BkenGuest", "BkenAccount", "BkenRoom", "BkenElement", "BkenDate",
        "BkenNote", "BkenCur",   "BkenEqu",    "BkenDiscountRate", "BkenCurDebit", "BkenRefUID", "BkenCurCredit"};
    return columns;
}

} // namespace

// Binds one grid row to an insert built from DueEntryColumns. The cells come from the columns, the
// booking and source entry from the row's parameters. It leaves vRow active, and it does no range
// check, so the caller must pass an existing row.
void ThtlDueItemsGrid::WriteEntryParams(TkvcSQLCommand& vCommand, Integer vRow) {
    SetActiveRow(vRow);
    TprmRow& gridRow = *Columns()->GetForceRows(vRow);
    kvFields::WriteAsString(vCommand.Param("BkenBooking"), gridRow.GetParams("BkenBooking").AsString());
    kvFields::WriteAsForeign(vCommand.Param("BkenGuest"), GuestCol->AsData64());
    kvFields::WriteAsForeign(vCommand.Param("BkenAccount"), AccountCol->AsData64());
    kvFields::WriteAsForeign(vCommand.Param("BkenRoom"), RoomCol->AsData64());
    kvFields::WriteAsForeign(vCommand.Param("BkenElement"), ServiceCol->AsData64());
    kvFields::WriteAsDateTime(vCommand.Param("BkenDate"), DateCol->AsDateTime());
    kvFields::WriteAsString(vCommand.Param("BkenNote"), NoteCol->AsString());
    kvFields::WriteAsForeign(vCommand.Param("BkenCur"), CurCol->AsData64());
    kvFields::WriteAsDouble(vCommand.Param("BkenEqu"), EquCol->AsDouble());
    kvFields::WriteAsCurrency(vCommand.Param("BkenDiscountRate"), DiscountRateCol->AsCurrency());
    kvFields::WriteAsCurrency(vCommand.Param("BkenCurDebit"), PriceCol->AsCurrency());
    kvFields::WriteAsString(vCommand.Param("BkenRefUID"), gridRow.GetParams("BkenRefUID").AsString());
    // The amount goes on the debit side; the credit gets a default Currency.
    kvFields::WriteAsCurrency(vCommand.Param("BkenCurCredit"), Currency());
}

// Inserts one entry for each ticked row, reusing a single prepared command: marker and parent are
// bound once, the rest are bound again for each row. With rows 0, 1 and 2 and row 1 unticked, two
// entries are written under the same parent.
void ThtlDueItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(prmSQL::ForInsert("BokEntries", DueEntryColumns()), "write");
    command->Prepare();
    kvFields::WriteAsString(command->Param("BkenGuid"), "Due");
    kvFields::WriteAsString(command->Param("BkenParent"), htlUtils::DueParent(vID));
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (!CheckedCol->AsBoolean()) continue;
        WriteEntryParams(*command, row);
        (void)command->Execute(false);
    }
    // The insert command is released before the agent works on the transaction. WriteDueBills
    // comes after the last insert so that it finds the complete set of entries for vID, and it is
    // called even if no row was ticked.
    command.reset();
    if (ThtlAgent* agent = htlClasses::htlAgent(); agent != nullptr && Transaction() != nullptr)
        (void)agent->WriteDueBills(*Transaction(), vID);
}

// Stores a single row at once, whether it is ticked or not, and returns the new entry's UID. It
// uses no DueParent key and starts no billing, unlike DoWriteGrid. A row out of range or a missing
// transaction gives an empty string, while an insert that returns no row throws, so callers have
// two outcomes to handle.
std::string ThtlDueItemsGrid::WriteNightEntry(Integer vRow) {
    if (vRow < 0 || vRow >= RowCount() || Transaction() == nullptr) return std::string();
    std::unique_ptr<TkvcSQLCommand> command =
        Transaction()->CreateCommand(prmSQL::ForInsert("BokEntries", DueEntryColumns(), {"BkenUID"}).str());
    // The extra BkenUID list makes the insert return its key, which is why the command is run with
    // Execute(true) and then read like a query.
    kvFields::WriteAsString(command->Param("BkenGuid"), "Due");
    kvFields::WriteAsString(command->Param("BkenParent"), std::string());
    WriteEntryParams(*command, vRow);
    if (!command->Execute(true) || command->Done())
        throw Exception("Cannot write the due of the night " + DateCol->AsString() + ": no entry returned");
    return kvFields::ReadAsString(command->Field("BkenUID"));
}

// Adds up the ticked rows, each as price after discount times the exchange rate. A row with a net
// of 180 and a rate of 1.5 adds 270. Reading the cells moves the active row, so it is remembered
// and put back at the end.
Currency ThtlDueItemsGrid::Total() {
    Currency total;
    const Integer active = ActiveRow();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (!CheckedCol->AsBoolean()) continue;
        const Currency net = htlUtils::NetOfDiscount(PriceCol->AsCurrency(), DiscountRateCol->AsCurrency());
        total += net * Currency::FromDouble(EquCol->AsDouble());
    }
    SetActiveRow(active);
    return total;
}

// An absent or empty parameter becomes 0, which DoIndicatorClick takes to mean that there is no
// reference.
Int64 ThtlDueItemsGrid::RowParamInt64(Integer vRow, const std::string& vName) const {
    std::string text = RowParam(vRow, vName);
    return text.empty() ? 0 : PDataString(&text).AsInt64();
}

// A row out of range or a null row object gives an empty string, so callers can pass an unchecked
// index.
std::string ThtlDueItemsGrid::RowParam(Integer vRow, const std::string& vName) const {
    if (vRow < 0 || vRow >= RowCount()) return std::string();
    TprmRow* row = Columns()->GetRows(vRow);
    return row != nullptr ? row->GetParams(vName).AsString() : std::string();
}

// A negative vRow stands for the current row. The range test comes after that substitution, so it
// also covers a grid that has no current row.
void ThtlDueItemsGrid::ShowJurVouchers(Integer vRow) {
    const Integer row = vRow < 0 ? CurRow() : vRow;
    if (row < 0 || row >= RowCount()) return;
    TAccAgent* accounts = vqaClasses::AccAgent();
    if (accounts == nullptr) return;
    vqaClasses::ShowJurVouchers(*accounts, RowParamInt64(row, "BokJournal"),
                                static_cast<Integer>(RowParamInt64(row, "BkenRefMuniment")),
                                RowParamInt64(row, "BkenRefID"));
}

// Opens the document the entry refers to, which takes both its kind and its ID. LoadDues sets
// neither parameter, so for a due not yet written the click does nothing beyond the base handling.
void ThtlDueItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    ThtlDBGrid::DoIndicatorClick(Row, RowObject, Point);
    const Integer kind = static_cast<Integer>(RowParamInt64(Row, "BkenRefMuniment"));
    const Int64 id = RowParamInt64(Row, "BkenRefID");
    if (kind == 0 || id == 0) return;
    if (TvqeSession* session = vqeSession(); session != nullptr) session->RunMuniment(kind, id);
}

// ============================================================================
// ThtlDuesGrid
// ============================================================================

ThtlDuesGrid::ThtlDuesGrid() {
    SetReadOnly(true);
    SetSolid(true);
}

// The last argument is empty, so these columns are tied to no table field and Reload has to fill
// them by hand.
void ThtlDuesGrid::CreateColumns() {
    ThtlDBGrid::CreateColumns();
    DateCol = TprmCustomColumn::AutoCreate<TprmDateColumn>(this, "Date", prmLangs::_("التاريخ"), 80, "");
    DebitCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "Debit", prmLangs::_("مدين"), 80, "");
    CreditCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "Credit", prmLangs::_("دائن"), 80, "");
    CountCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(this, "Count", prmLangs::_("العدد"), 80, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Note", prmLangs::_("ملاحظات"), 200, "");
}

// Lists the entries of every booking, newest first. The parameters are ignored, so neither a date
// window nor a booking narrows the result.
void ThtlDuesGrid::Reload(TManagedParams& /*vParams*/) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"BkenUID\", \"BkenSession\", \"BkenNote\", \"BkenCurDebit\", \"BkenCurCredit\", \"BkenCreateDate\" "
        "from \"BokEntries\" order by \"BkenCreateDate\" desc");
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row);
        Columns()->GetForceRows(row++)->SetName(Text(*command, "BkenUID"));
        DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("BkenCurDebit")));
        CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("BkenCurCredit")));
        NoteCol->SetAsString(Text(*command, "BkenNote"));
    }
}

// ============================================================================
// TxxhtlDueItemsGrid
// ============================================================================

TxxhtlDueItemsGrid::TxxhtlDueItemsGrid() {
    SetFieldData("BkduItems");
    SetSolid(true);
    SetRowSelect(true);
}

// The lambda takes its column class as an explicit template argument. No parameter mentions T, so
// it cannot be deduced, hence the operator()<...> call form.
void TxxhtlDueItemsGrid::CreateColumns() {
    TvqeJsonGrid::CreateColumns();
    const auto column = [this]<class T>(const char* vName, const char* vTitle, Integer vWidth) -> TprmCustomColumn* {
        return TprmCustomColumn::AutoCreate<T>(this, vName, prmLangs::_(vTitle), vWidth, "");
    };
    CheckedCol = column.operator()<TprmSelectColumn>("Checked", "تحديد", 80);
    // The date column keeps the due day (date and time) as a date cell does.
    DateCol = column.operator()<TprmDBDateColumn>("Date", "التاريخ", 80);
    GuestCol = column.operator()<TprmDBDataColumn>("Guest", "النزيل", 100);
    AccountCol = column.operator()<TprmDBDataColumn>("Account", "الحساب", 130);
    RoomCol = column.operator()<TprmDBDataColumn>("Room", "الغرفه", 80);
    ServiceCol = column.operator()<TprmDBDataColumn>("Service", "الخدمه", 80);
    CurCol = column.operator()<TprmDBDataColumn>("Cur", "العمله", 80);
    EquCol = column.operator()<TprmDBDoubleColumn>("Equ", "التحويل", 60);
    NoteCol = column.operator()<TprmDBStringColumn>("Note", "ملاحظات", 160);
    PriceCol = column.operator()<TprmDBCurrencyColumn>("Price", "السعر", 60);
    DiscountRateCol = column.operator()<TprmDBCurrencyColumn>("DiscountRate", "الخصم", 60);
    // As in ThtlDueItemsGrid, the tick and the discount stay editable.
    SetColsReadOnly({DateCol, GuestCol, AccountCol, RoomCol, ServiceCol, CurCol, EquCol, NoteCol, PriceCol}, true);
}

// Takes the same window and optional booking as LoadDues but does not filter on the due UID, so
// services already linked to a due are listed too. Price, discount and currency come from the
// entry, while guest, account, room and note come from the booking's state.
void TxxhtlDueItemsGrid::Reload(TManagedParams& vParams) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    TSQLGather gather("viewBesvDues");
    gather.RegisterField(std::vector<TSQLName>{
        "BesvDueDate", "BkenUID", "BkenGuid", "BkenSession", "BkenBooking", "BkenDate", "BkenNote", "BkenCur",
        "BkenDiscountRate", "BkenElement", "BkenCurDebit", "BkenCurCredit", "BkenCreateDate", "BokMuniment",
        "BokJournal", "BokCode", "BkstUID", "BkstState", "BkstRoom", "BkstAccount", "BkstGuest", "BkstFromDate",
        "BkstToDate", "BkstCheckInDate", "BkstCheckOutDate", "BkstAdults", "BkstChildren", "BkstBokClass", "BkstCur",
        "BkstPrice", "BkstEscorts", "BkstNote", "BkstGuestName", "BkstAccName", "BkstRomName", "CurName", "CurEqu",
        "ElmdName"});
    // The booking's kind, journal and code come with its state; the entry's
    // currency gives its name and present rate.
    gather.RegisterJoin("BokEntries", "BkenUID", "BesvEntry", jtLeft);
    // The joins are left joins, so a due keeps its line even when its entry, booking state,
    // currency or element is not found. The currency and element joins use fields of BokEntries,
    // so that table has to be joined before them.
    gather.RegisterJoin("viewBokStates", "BkstUID", "BesvBooking", jtLeft);
    gather.RegisterJoin("Currencies", "CurID", "BkenCur", jtLeft);
    gather.RegisterJoin("viewElmdData", "ElmdID", "BkenElement", jtLeft);
    gather.FilterBetweenDateTime("BesvDueDate", vParams.GetData("BkstFromDate").AsDateTime(),
                                 vParams.GetData("BkstToDate").AsDateTime());
    const std::string booking = vParams.GetData("BkstUID").AsString();
    if (!booking.empty()) gather.AddWhere("\"BesvBooking\" = ?Booking");
    gather.RegisterOrder(std::vector<TSQLName>{"BesvDueDate", "BkenCreateDate"}, false);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    if (!booking.empty()) kvFields::WriteAsString(command->Param("Booking"), booking);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row);
        TprmRow& gridRow = *Columns()->GetForceRows(row++);
        CheckedCol->SetAsBoolean(true);
        gridRow.SetName(Text(*command, "BkenUID"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("BesvDueDate")));
        // This rate comes from the currency table, not from the entry's stored BkenEqu, so Total
        // can change between reloads when the table's rate changes.
        EquCol->SetAsDouble(kvFields::ReadAsDouble(command->Field("CurEqu")));
        DiscountRateCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("BkenDiscountRate")));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("BkenCurDebit")));
        NoteCol->SetAsString(Text(*command, "BkstNote"));
        GuestCol->SetDataInfo(Id(*command, "BkstGuest"), Text(*command, "BkstGuestName"));
        AccountCol->SetDataInfo(Id(*command, "BkstAccount"), Text(*command, "BkstAccName"));
        RoomCol->SetDataInfo(Id(*command, "BkstRoom"), Text(*command, "BkstRomName"));
        CurCol->SetDataInfo(Id(*command, "BkenCur"), Text(*command, "CurName"));
        ServiceCol->SetDataInfo(Id(*command, "BkenElement"), Text(*command, "ElmdName"));
        // BkenBooking feeds DoRowChanged, while BokJournal and BkenUID feed ShowJurVouchers.
        for (const char* name : {"BkenUID", "BkenBooking", "BokMuniment", "BokJournal", "BokCode"})
            SetParam(gridRow, name, Text(*command, name));
    }
}

// Sums the ticked rows in the base currency: nets of 100 at rate 1 and 50 at rate 3 give 250. The
// active row is restored afterwards.
Currency TxxhtlDueItemsGrid::Total() {
    Currency total;
    const Integer active = ActiveRow();
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (!CheckedCol->AsBoolean()) continue;
        const Currency net = htlUtils::NetOfDiscount(PriceCol->AsCurrency(), DiscountRateCol->AsCurrency());
        total += net * Currency::FromDouble(EquCol->AsDouble());
    }
    SetActiveRow(active);
    return total;
}

std::string TxxhtlDueItemsGrid::RowParam(Integer vRow, const std::string& vName) const {
    if (vRow < 0 || vRow >= RowCount()) return std::string();
    TprmRow* row = Columns()->GetRows(vRow);
    return row != nullptr ? row->GetParams(vName).AsString() : std::string();
}

// An unticked row counts as empty, whatever its cells hold. The null test covers a call made
// before CreateColumns has created the tick column.
bool TxxhtlDueItemsGrid::ActiveRowIsEmpty() const {
    return CheckedCol == nullptr || !CheckedCol->AsBoolean();
}

// A negative row is refused here; the overload without arguments supplies the current row instead.
// The voucher is looked up from the entry's UID, since these rows carry no reference ID of their
// own.
void TxxhtlDueItemsGrid::ShowJurVouchers(Integer vRow) {
    if (vRow < 0 || vRow >= RowCount()) return;
    TAccAgent* accounts = vqaClasses::AccAgent();
    if (accounts == nullptr) return;
    std::string journal = RowParam(vRow, "BokJournal");
    const Int64 journalID = journal.empty() ? 0 : PDataString(&journal).AsInt64();
    vqaClasses::ShowJurVouchers(*accounts, journalID, vqaClasses::VouExistsID(*accounts, RowParam(vRow, "BkenUID")));
}

void TxxhtlDueItemsGrid::ShowJurVouchers() {
    ShowJurVouchers(CurRow());
}

// The booking is read from CurRow() once the base has handled the change. With no valid current
// row, RowParam yields an empty string and the agent is still called with it.
void TxxhtlDueItemsGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TvqeJsonGrid::DoRowChanged(OldRow, NewRow);
    if (ThtlAgent* agent = htlClasses::htlAgent()) agent->ShowBokInfo(RowParam(CurRow(), "BkenBooking"));
}

void TxxhtlDueItemsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqeJsonGrid::DoIndicatorClick(Row, RowObject, Point);
    ShowJurVouchers(Row);
}

// Adds discount checks for each ticked row, where a true condition marks the row as failing. The
// first check applies to everyone: 0 and 100 pass, 120 and -5 fail. The loop moves the active row
// because the rate is read through its column.
void TxxhtlDueItemsGrid::DoInitPostValidators() {
    TvqeJsonGrid::DoInitPostValidators();
    const TstcAgent* stock = stcClasses::stcAgent();
    const TvqeSession* session = vqeSession();
    const std::string message = prmLangs::_("تجاوز نسبة الحسم");
    // Only the ticked lines are stored, so only they are checked.
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        const Currency rate = DiscountRateCol->AsCurrency();
        TprmValidateItem::Create(rate > Currency(100) || rate < Currency(), message, vkError, this);
        // The second check applies only when the stock options limit discounts. With a limit of
        // 15, a rate of 15 passes and 20 fails. How severe this is depends on the user's session,
        // with a plain error when there is none, whereas the 0 to 100 range is an error for
        // everybody.
        if (stock != nullptr && stock->UserOptions.LimitDiscount)
            TprmValidateItem::Create(rate > stock->UserOptions.DiscountRate, message,
                                     session != nullptr ? session->GetUserValidateKind() : vkError, this);
    }
}
