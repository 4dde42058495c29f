// The annexes grid of a calculation way and the contracts browse (unit salGrids).

#include "modules/salaries/salGrids.h"

#include "modules/salaries/EditEmpContract.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

namespace {

// Shared by the read loops of both salary grids below, so field access by name and its conversion
// to text stay in one place.
std::string SalWayText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

// The callers rely on a null field coming back as 0, as happens for columns of a left join that
// found no match.
Integer SalWayInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

} // namespace

// ============================================================================
// TsalCcwAnnexesGrid
// ============================================================================

TsalCcwAnnexesGrid::TsalCcwAnnexesGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
    // Row order is data here: DoWriteGrid numbers the ticked rows by their position, so moving a
    // row changes the stored order of the annexes.
    SetAllowMoveRows(true);
}

void TsalCcwAnnexesGrid::DoInitDBInfo() {
    TsalDBGrid::DoInitDBInfo();
    SetTableName("CcwAnnexes");
    SetIDFld("CwaMaster");
    // The rows come from the annexes list that DoReadGrid selects, so the user ticks existing rows
    // and does not add new ones.
    SetDenyAppend(true);
    // The tick is no column of the table: a row is stored when it is ticked.
    CheckedCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "CwaChecked", "CwaChecked", 60, "");
    AnnexCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "CcwAnnexes", "CwaAnnex", 140);
    // The annex itself is fixed for its row; the tick and the value are what the user changes.
    AnnexCol->SetReadOnly(true);
    ValueCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmCurrencyColumn>(), "CcwAnnexes", "CwaValue", 80);
    // Runs last, when all three columns and their titles exist.
    TranslateTitles();
}

// Clearing does not leave the grid blank. The read with -1 is meant to match no way in the join,
// so the annexes are listed again with no ticks and no values.
void TsalCcwAnnexesGrid::ClearData() {
    TsalDBGrid::ClearData();
    ReadGrid(-1, prmClasses::MakeParams());
}

// Lists the annexes that can belong to a way, not just those stored for it. The left join keeps an
// annex without a CcwAnnexes row for vID, and such an annex shows up unticked.
void TsalCcwAnnexesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    // A read can arrive before a transaction or the columns exist; it then leaves the grid
    // untouched.
    if (transaction == nullptr || AnnexCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TSQLGather gather(TSQLName("Annexes"));
    gather.RegisterField({"AnxID", "CwaAnnex", "CwaValue", "AnxName"});
    // The way's id enters the join as a number.
    gather.RegisterJoin(TSQLText::Trusted("left join \"CcwAnnexes\" on \"CwaAnnex\" = \"AnxID\" and \"CwaMaster\" = " +
                                          prmSQL::SQLNumber(vID).str()));
    // A null flag counts as not manual. The filter acts on the whole query, so a manual annex is
    // not listed even when the way has a stored row for it.
    gather.FilterCustom(TSQLText("not coalesce(\"AnxIsManual\", false)"), "and");
    // A null class is treated like class 0.
    gather.FilterCustom(TSQLText("coalesce(\"AnxClass\", 0) = 0"), "and");
    // Stored annexes come first in their saved order, then the rest by id. If annex 7 has number
    // 0, annex 3 has number 1, and annexes 1 and 5 are not stored, the rows read 7, 3, 1, 5.
    gather.RegisterOrder(TSQLText("\"CwaNumber\" nulls last, \"AnxID\""), {}, false);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        // CwaAnnex comes from the joined table and is null when the way lacks this annex, so a
        // non-zero value means a stored row. AnxID could not serve here, as it is filled on every
        // row.
        CheckedCol->SetAsBoolean(SalWayInteger(*command, "CwaAnnex") != 0);
        AnnexCol->SetDataInfo(SalWayInteger(*command, "AnxID"), SalWayText(*command, "AnxName"));
        ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("CwaValue")));
    }
}

// Stores one CcwAnnexes row per ticked grid row. It only inserts, so rows already stored for vID
// are not removed here.
void TsalCcwAnnexesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("CcwAnnexes", {"CwaMaster", "CwaNumber", "CwaAnnex", "CwaValue"}), "write");
    // Bound once before the loop, because the way is the same for every insert; the other three
    // parameters change with each row.
    kvFields::WriteAsInt64(command->Param("CwaMaster"), vID);
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        // The column getters below read from the active row, so it must be set before the tick is
        // tested.
        SetActiveRow(row);
        if (!CheckedCol->AsBoolean()) continue;
        // The counter moves only for ticked rows, which keeps the numbers free of gaps: ticked,
        // unticked, ticked gives 0 and 1. DoReadGrid sorts by this number.
        kvFields::WriteAsInteger(command->Param("CwaNumber"), number++);
        kvFields::WriteAsForeign(command->Param("CwaAnnex"), AnnexCol->AsData64());
        kvFields::WriteAsCurrency(command->Param("CwaValue"), ValueCol->AsCurrency());
        (void)command->Execute(false);
    }
}

// ============================================================================
// TsalEmpContractsGrid
// ============================================================================

TsalEmpContractsGrid::TsalEmpContractsGrid() {
    SetSolid(true);
    SetRowSelect(true);
}

void TsalEmpContractsGrid::CreateColumns() {
    TvqeGrid::CreateColumns();
    // T appears in none of the parameters and cannot be deduced, hence the explicit operator()
    // calls below. Titles go through prmLangs::_ here, so callers pass the untranslated text.
    const auto column = [this]<class T>(const char* vName, const char* vTitle, Integer vWidth) -> TprmCustomColumn* {
        TprmCustomColumn* result = TprmCustomColumn::AutoCreate<T>(this, vName, prmLangs::_(vTitle), vWidth, "");
        return result;
    };
    CheckedCol = column.operator()<TprmSelectColumn>("Checked", "تحديد", 60);
    IDCol = column.operator()<TprmIntegerColumn>("ID", "#", 60);
    EmployeeCol = column.operator()<TprmDataColumn>("EmpcEmployee", "الموظف", 160);
    BranchCol = column.operator()<TprmDataColumn>("EmpcBranch", "الفرع", 120);
    CalcWayCol = column.operator()<TprmDataColumn>("EmpcCalcWay", "طريقه الاحتساب", 120);
    DateCol = column.operator()<TprmDateColumn>("EmpcDate", "التاريخ", 80);
    ToDateCol = column.operator()<TprmDateColumn>("EmpcToDate", "الى التاريخ", 80);
    EndDateCol = column.operator()<TprmDateColumn>("EmpcEndDate", "تاريخ الانهاء", 80);
    EndCauseCol = column.operator()<TprmStringColumn>("EmpcEndCause", "سبب الانهاء", 200);
    // The tick column alone takes clicks; the list itself is not edited.
    for (TprmCustomColumn* col :
         {IDCol, EmployeeCol, BranchCol, CalcWayCol, DateCol, ToDateCol, EndDateCol, EndCauseCol})
        col->SetReadOnly(true);
    // The first read waits until all columns exist. A filter set earlier is kept in its field and
    // takes effect now, since ReadData returns early while EmployeeCol is null.
    if (Transaction() != nullptr) ReadData();
}

// Setting the same text again does not query the database; any change reads the whole list anew.
void TsalEmpContractsGrid::SetFilterName(const std::string& Value) {
    if (Value == FFilterName) return;
    FFilterName = Value;
    ReadData();
}

void TsalEmpContractsGrid::SetOnlyActive(bool Value) {
    FOnlyActive = Value;
    ReadData();
}

// Returns 0 when the grid is empty or no valid row is current. The id comes from the row tag that
// ReadData sets, not from the visible ID column.
Int64 TsalEmpContractsGrid::SelectedID() const {
    if (RowCount() == 0 || CurRow() < 0 || CurRow() >= RowCount()) return 0;
    return Columns()->GetRowsTag(CurRow());
}

// Rebuilds the list from the database with the current filters. Conditions are gathered first,
// then the command is created, and only then can its parameters be bound.
void TsalEmpContractsGrid::ReadData() {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || EmployeeCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // Puts the active row before the first one, so that the first ActivateNextRow in the loop
    // lands on row 0.
    SetActiveRow(-1);
    TSQLGather gather(TSQLName("viewEmpContracts"));
    gather.RegisterField({"EmpcID", "EmpcEmployee", "EmpcBranch", "EmpcCalcWay", "EmpcDate", "EmpcToDate",
                          "EmpcEndDate", "EmpcEndCause", "CcwName"});
    // Accounts and Branches both have an ElmName column, so each is qualified and given its own
    // alias for the read loop.
    gather.RegisterField(TSQLText("aa.\"ElmName\""), {}, false, TSQLName("AccName"));
    gather.RegisterField(TSQLText("aa.\"ElmCode\""), {}, false, TSQLName("AccCode"));
    gather.RegisterField(TSQLText("bb.\"ElmName\""), {}, false, TSQLName("BrnName"));
    // Left joins keep a contract in the list even when its employee or branch has no matching row.
    gather.RegisterJoin(TSQLText("left join \"Accounts\" aa on aa.\"ElmID\" = \"EmpcEmployee\""));
    gather.RegisterJoin(TSQLText("left join \"Branches\" bb on bb.\"ElmID\" = \"EmpcBranch\""));
    TDateTime today;
    if (FOnlyActive) {
        TvqeSession* session = vqeSession();
        // The server's date is preferred to the local clock. DateOf drops the time, so a contract
        // whose last day is today still passes: at 15:00 the comparison uses midnight of the same
        // day.
        today = rtl::DateOf(session != nullptr ? session->ServerDate() : rtl::Now());
        // A null EmpcToDate means no last day is set, and such a contract counts as active.
        gather.FilterCustom(TSQLText("(\"EmpcToDate\" is null or \"EmpcToDate\" >= ?Today)"), "and");
        gather.FilterCustom(TSQLText("\"EmpcEndDate\" is null"), "and");
    }
    // A leading '-' keeps ended contracts and '+' those not ended; the rest is the search text. "-
    // Sara" finds ended contracts containing "Sara", and "-" alone lists all ended ones. Combined
    // with FOnlyActive, '-' yields no rows, as the two conditions exclude each other.
    std::string search = FFilterName;
    if (!search.empty() && (search[0] == '-' || search[0] == '+')) {
        gather.FilterCustom(
            search[0] == '-' ? TSQLText("\"EmpcEndDate\" is not null") : TSQLText("\"EmpcEndDate\" is null"), "and");
        search = rtl::Trim(search.substr(1));
    }
    // Tests the text left after the prefix was removed. concat_ws skips nulls, so a contract
    // without a branch or last day can still match, and like makes the match case-sensitive.
    if (!search.empty())
        gather.FilterCustom(TSQLText("concat_ws(' ', aa.\"ElmName\", bb.\"ElmName\", \"CcwName\", \"EmpcDate\"::text, "
                                     "\"EmpcToDate\"::text) like '%' || ?Search || '%'"),
                            "and");
    gather.RegisterOrder(TSQLName("EmpcID"), true);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    // ?Today and ?Search are in the SQL only when their conditions were added, so these two tests
    // must stay in step with the ones above.
    if (FOnlyActive) kvFields::WriteAsDate(command->Param("Today"), today);
    if (!search.empty()) kvFields::WriteAsString(command->Param("Search"), search);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        ActivateNextRow();
        const Int64 id = kvFields::ReadAsInt64(command->Field("EmpcID"));
        // The tag ties the row to its contract; SelectedID and DeleteSelected both depend on it.
        Columns()->SetActiveTag(id);
        // The cell shows code and name but also carries the employee's id, which DoIndicatorClick
        // uses.
        EmployeeCol->SetDataInfo(
            SalWayInteger(*command, "EmpcEmployee"),
            prmStrings::MergeCode(SalWayText(*command, "AccCode"), SalWayText(*command, "AccName")));
        BranchCol->SetDataInfo(SalWayInteger(*command, "EmpcBranch"), SalWayText(*command, "BrnName"));
        CalcWayCol->SetDataInfo(SalWayInteger(*command, "EmpcCalcWay"), SalWayText(*command, "CcwName"));
        IDCol->SetAsInt64(id);
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("EmpcDate")));
        ToDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("EmpcToDate")));
        const TDateTime ended = kvFields::ReadAsDateTime(command->Field("EmpcEndDate"));
        EndDateCol->SetAsDateTime(ended);
        EndCauseCol->SetAsString(SalWayText(*command, "EmpcEndCause"));
        // A null end date is read as 0, so only ended contracts are coloured.
        if (ended.Value != 0) Columns()->SetActiveFontColor(clMaroon);
    }
    if (RowCount() > 0) SetCurRow(0);
}

// Works on the ticked rows, whereas EditSelected and EndSelected use the current row. All
// deletions run inside one TRExecute call, and an exception for one contract stops the whole
// batch.
void TsalEmpContractsGrid::DeleteSelected() {
    TkvcSQLTransaction* transaction = Transaction();
    // ReadData quietly returns in this case; a deletion that cannot run has to be reported.
    if (transaction == nullptr) throw Exception("Cannot delete the contracts: no session is open");
    const prmGrids::TUpdateScope update(*this);
    prmDB::TRExecute(*transaction, [&] {
        // Both commands are created once and run again for each ticked row with a new id.
        std::unique_ptr<TkvcSQLCommand> used = transaction->CreateCommand(
            "select exists (select 1 from \"ProlItems\" where \"PltmContract\" = ?EmpcID) \"Used\"");
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("delete from \"EmpContracts\" where \"EmpcID\" = ?EmpcID");
        for (Integer row = 0; row < RowCount(); ++row) {
            const TprmGridCell* cell = CheckedCol->GetCells(row);
            // A row without a tick cell counts as unticked.
            if (cell == nullptr || !cell->GetAsBoolean()) continue;
            const Int64 id = Columns()->GetRowsTag(row);
            // A contract that payroll lines were paid by stays, and so do all
            // the others ticked with it.
            kvFields::WriteAsInt64(used->Param("EmpcID"), id);
            if (used->Execute(true) && !used->Done() && kvFields::ReadAsBoolean(used->Field("Used")))
                throw Exception(rtl::Format(prmLangs::_("لا يمكن حذف العقد %d لان مسيرات الرواتب تستخدمه"), {id}));
            kvFields::WriteAsInt64(command->Param("EmpcID"), id);
            (void)command->Execute(false);
        }
    });
    // Reached only when the deletion went through. After an exception the list is not read again,
    // so the ticks remain as the user set them.
    ReadData();
}

// Passes 0 when no row is selected. The list is read again only if the edit reports success, and
// the result tells the caller whether that happened.
bool TsalEmpContractsGrid::EditSelected() {
    if (!EditEmpContract::DoEditEmpcContract(SelectedID())) return false;
    ReadData();
    return true;
}

// Same pattern as EditSelected; after a success the new read also applies the colour and the
// active filter to the ended contract.
bool TsalEmpContractsGrid::EndSelected() {
    if (!EditEmpContract::DoEndEmpcContract(SelectedID())) return false;
    ReadData();
    return true;
}

// Needs no selected row. The new contract appears after the read only if it passes the current
// filters.
bool TsalEmpContractsGrid::NewEmpcContract() {
    if (!EditEmpContract::DoNewEmpcContract()) return false;
    ReadData();
    return true;
}

// Opens the employee's card for the clicked row, after the base class has handled the click.
void TsalEmpContractsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqeGrid::DoIndicatorClick(Row, RowObject, Point);
    // Clicks may come before the columns exist or outside the data rows; these are ignored.
    if (EmployeeCol == nullptr || Row < 0 || Row >= RowCount()) return;
    const TprmGridCell* cell = EmployeeCol->GetCells(Row);
    // Takes the id that ReadData stored with the cell, not its text. With no cell or no employee
    // it is 0 and no card is opened.
    const Int64 employee = cell != nullptr ? cell->GetAsData64() : 0;
    if (employee != 0) (void)prmEngines::SeedList()->Execute("EmployeesCard", employee);
}

// ============================================================================
// The audit grids
// ============================================================================

void TsalIncdAuditsGrid::CreateColumns() {
    TvqaAuditsGrid::CreateColumns();
    DateCol = AdtColumn<TprmDateColumn>("Date", prmLangs::_("التاريخ"), 80);
    NoteCol = AdtColumn<TprmStringColumn>("Note", prmLangs::_("ملاحظات"), 160);
}

// The base class fills in the common part of the query first; the view name is set afterwards so
// that it is the one that stands.
void TsalIncdAuditsGrid::DoGatherSQL(TSQLGather& vGather, Int64 vID) {
    TvqaAuditsGrid::DoGatherSQL(vGather, vID);
    vGather.TableName = TSQLName("viewIncdAudits");
    vGather.RegisterField({TSQLName("IncdDate"), TSQLName("IncdNote")});
}

// Reads the fields registered in DoGatherSQL by the same names, so the two methods must change
// together.
void TsalIncdAuditsGrid::DoReadData(TkvcSQLCommand& vCommand) {
    TvqaAuditsGrid::DoReadData(vCommand);
    DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("IncdDate")));
    NoteCol->SetAsString(AdtText(vCommand, "IncdNote"));
}

void TsalProlAuditsGrid::CreateColumns() {
    TvqaAuditsGrid::CreateColumns();
    DateCol = AdtColumn<TprmDateColumn>("Date", prmLangs::_("التاريخ"), 80);
    AccountCol = AdtColumn<TprmDataColumn>("Account", prmLangs::_("الحساب"), 230);
    EmployeeCol = AdtColumn<TprmDataColumn>("Employee", prmLangs::_("الموظف"), 230);
    BranchCol = AdtColumn<TprmDataColumn>("Branch", prmLangs::_("الفرع"), 100);
    CurDebitCol = AdtColumn<TprmCurrencyColumn>("CurDebit", prmLangs::_("مدين العمله"), 80);
    CurCreditCol = AdtColumn<TprmCurrencyColumn>("CurCredit", prmLangs::_("دائن العمله"), 80);
    EquCol = AdtColumn<TprmCurrencyColumn>("Equ", prmLangs::_("تحويل"), 80);
    // The currency's name.
    CurCol = AdtColumn<TprmStringColumn>("Cur", prmLangs::_("العمله"), 80);
    DebitCol = AdtColumn<TprmCurrencyColumn>("Debit", prmLangs::_("مدين"), 80);
    CreditCol = AdtColumn<TprmCurrencyColumn>("Credit", prmLangs::_("دائن"), 80);
    NoteCol = AdtColumn<TprmStringColumn>("Note", prmLangs::_("ملاحظات"), 160);
}

// Extends the base query for payroll lines. The aliases given here are the names that DoReadData
// looks up.
void TsalProlAuditsGrid::DoGatherSQL(TSQLGather& vGather, Int64 vID) {
    TvqaAuditsGrid::DoGatherSQL(vGather, vID);
    vGather.TableName = TSQLName("viewProlAudits");
    vGather.RegisterField({TSQLName("ProlAccount"), TSQLName("ProlEmployee"), TSQLName("ProlBranch"),
                           TSQLName("ProlCalcWay"), TSQLName("ProlDate"), TSQLName("ProlCurDebit"),
                           TSQLName("ProlCurCredit"), TSQLName("ProlCur"), TSQLName("ProlEqu"), TSQLName("ProlDebit"),
                           TSQLName("ProlCredit"), TSQLName("ProlNote"), TSQLName("CurName")});
    // The ElmName of three joined tables is needed at once, so each gets its own alias.
    vGather.RegisterField(TSQLName("aa.\"ElmName\""), false, TSQLName("AccName"));
    vGather.RegisterField(TSQLName("aa.\"ElmCode\""), false, TSQLName("AccCode"));
    vGather.RegisterField(TSQLName("ee.\"ElmName\""), false, TSQLName("EmpName"));
    vGather.RegisterField(TSQLName("bb.\"ElmName\""), false, TSQLName("BrnName"));
    // Supplies CurName. Like the joins below it is a left join, so an audit row is still listed
    // when the record it refers to has no match.
    vGather.RegisterJoin("left join \"Currencies\" on \"CurID\" = \"ProlCur\"");
    vGather.RegisterJoin("left join \"Accounts\" aa on aa.\"ElmID\" = \"ProlAccount\"");
    // The employee's own account row gives his name.
    vGather.RegisterJoin("left join \"Accounts\" ee on ee.\"ElmID\" = \"ProlEmployee\"");
    vGather.RegisterJoin("left join \"Branches\" bb on bb.\"ElmID\" = \"ProlBranch\"");
}

void TsalProlAuditsGrid::DoReadData(TkvcSQLCommand& vCommand) {
    TvqaAuditsGrid::DoReadData(vCommand);
    DateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field("ProlDate")));
    // The account shows code and name; for the employee only the name is selected. These cells get
    // text alone, with no id as in the contracts grid.
    AccountCol->SetAsString(CodeName(vCommand, "AccCode", "AccName"));
    EmployeeCol->SetAsString(AdtText(vCommand, "EmpName"));
    BranchCol->SetAsString(AdtText(vCommand, "BrnName"));
    CurDebitCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("ProlCurDebit")));
    CurCreditCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("ProlCurCredit")));
    EquCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("ProlEqu")));
    CurCol->SetAsString(AdtText(vCommand, "CurName"));
    DebitCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("ProlDebit")));
    CreditCol->SetAsCurrency(kvFields::ReadAsCurrency(vCommand.Field("ProlCredit")));
    NoteCol->SetAsString(AdtText(vCommand, "ProlNote"));
}
