/*
 * Fills the grids of the medical screens and writes the editable ones back: patients now in the
 * clinics, a patient's file, users' options, doctors' limits, prescriptions and the dental maps.
 * Columns are made first, by CreateColumns or DoInitDBInfo; a read then clears the grid under an
 * update scope and adds its rows. Cells are reached through the active row, so SetActiveRow has to
 * come before the column getters and setters. Where a row's tag and number are set, they keep ids
 * that are needed after the read, for instance by the click handlers.
 */
#include "modules/medical/medGrids.h"

#include "modules/medical/medClassesBills.h"

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/documents/vqrUtils.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <string>
#include <vector>

TmedPteDescriptorsGrid::TmedPteDescriptorsGrid() {
    SetSolid(true);
}

void TmedDescriptorsGrid::DoInitDBInfo() {
    TsrvDescriptorsGrid::DoInitDBInfo();
    // The column is made by the base, so the base has to run first; without a descriptor column
    // there is nothing to extend.
    if (DescriptorCol != nullptr) DescriptorCol->IncludeDscGuids({"Medicals"});
}

// The base's groups stay in the list and the doctors' group is added, so the grid offers
// descriptors of accounts and of doctors. The patients' and the medical grids below extend their
// bases in the same way, with a group of their own.
void TmedDrDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TaccDescriptorsGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Doctors");
}

void TmedPntDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TaccDescriptorsGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Patients");
}

void TmedSQLDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TsrvSQLDescriptorsGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Medicals");
}

void TmedPteDescriptorsGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const prmGrids::TUpdateScope update(*this);
    // Cleared before the check below, so that an entry without a group shows an empty grid and not
    // the rows of the entry read before it.
    Clear();
    // The base reads the group's members only, entry and group bound; without
    // a group it would list every descriptor.
    if (DscGroup() == 0 || Transaction() == nullptr) return;
    TvqeDscDataGrid::DoReadDescriptors(vID, vParams);
}

// ---- the patients in the clinics --------------------------------------------------------------

namespace {

// The bills' ids are 64-bit: wide enough for one in the grids' bold font,
// where a narrower cell shows the marks of a number that does not fit.
constexpr Integer cMedIDWidth = 140;

// At least as wide as its title in the user's language, in the headers'
// bold: an English title is often longer than the Arabic one.
template <typename T> T* MedColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    // The title is translated first because the width depends on the text the user will see. It is
    // measured in a bold copy of the grid's font; the grid's own font is left as it is.
    const std::string title = prmLangs::_(vTitle);
    TFont header;
    header.Assign(vGrid->Font());
    header.SetStyle(header.Style() + TFontStyles{fsBold});
    // The text's width plus 12 is the least the column gets. A title 95 wide with a requested
    // width of 80 gives 107; a title 40 wide needs 52 and the requested 80 stands.
    const Integer needed = prmControls::GetTextExtent(title, header).cx + 12;
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, title, std::max(vWidth, needed), "");
}

std::string MedText(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsString(vCommand.Field(vField));
}

Integer MedInteger(TkvcSQLCommand& vCommand, const char* vField) {
    return kvFields::ReadAsInteger(vCommand.Field(vField));
}

} // namespace

TmedPatientEntryGrid::TmedPatientEntryGrid() {
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetSkinStyle(sknNone);
}

// ReadData uses the column pointers set here without testing them, so the columns have to exist
// before the first read. A column's name is its key in the grid, while its title goes through the
// translation in MedColumn.
void TmedPatientEntryGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    IDCol = MedColumn<TprmIntegerColumn>(this, "ID", "المتسلسل", 80);
    MunimentCol = MedColumn<TprmDataColumn>(this, "Muniment", "المستند", 80);
    PntCodeCol = MedColumn<TprmStringColumn>(this, "PntCode", "الرمز", 80);
    PatientCol = MedColumn<TvqaAccountCol>(this, "Patient", "المريض", 230);
    DoctorCol = MedColumn<TprmDataColumn>(this, "Doctor", "الطبيب", 100);
    ClinicCol = MedColumn<TprmDataColumn>(this, "Clinic", "العياده", 100);
    DateCol = MedColumn<TprmDateColumn>(this, "Date", "التاريخ", 100);
    DocCol = MedColumn<TprmStringColumn>(this, "Doc", "الوثيقة", 80);
    NoteCol = MedColumn<TprmStringColumn>(this, "Note", "ملاحظات", 160);
    QueNumberCol = MedColumn<TprmStringColumn>(this, "QueNumber", "الدور", 80);
    BalanceCol = MedColumn<TprmCurrencyColumn>(this, "Balance", "الرصيد", 80);
    // As wide as the visit's date column: at 80 the list's bold date read "###".
    LoginDateCol = MedColumn<TprmDateColumn>(this, "LoginDate", "تاريخ الدخول", 100);
    PeriodCol = MedColumn<TprmPeriodColumn>(this, "Period", "المده", 80);
    // The period is worked out from the log-in date column, which therefore has to be made first.
    // ReadData sets no value in PeriodCol itself.
    PeriodCol->SetDateTimeColumn(LoginDateCol);
}

// Lists the patients present now, one row for each PntInfo record, with the visit it refers to.
// Two clinic filters can apply together: the grid's own Clinic matches one clinic exactly, while
// the Clinic parameter matches the clinic and what lies under it in the element tree.
void TmedPatientEntryGrid::ReadData(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot read the patients in the clinics: not connected");
    const Integer clinic = vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName("Clinic")) : 0;
    // The text is cast to integer[] in the query, so it has to be a PostgreSQL array literal, such
    // as {12,15,18}. It stays empty when the parameter is missing or 0, and then no tree condition
    // is added.
    const std::string tree = clinic != 0 && session != nullptr ? session->LookupElmTree(clinic) : std::string();
    // Voucher items are summed for each patient's account inside the CTE, before the join. Joining
    // the items directly would repeat a visit once for each item. The left joins keep a present
    // patient in the list even when the visit, its doctor, its clinic or any voucher item is
    // missing.
    std::string sql =
        "with \"PntCTE\" as (select \"ItmAccount\" \"Account\", sum(\"ItmDebit\") \"Debit\", sum(\"ItmCredit\") "
        "\"Credit\" from \"VouItems\" inner join \"Patients\" on \"PntID\" = \"ItmAccount\" group by \"ItmAccount\")\n"
        "select \"PteID\", \"PteMuniment\", \"PteDate\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDoc\", "
        "\"PteNote\", \"PteCreateDate\", \"Debit\", \"Credit\", \"MunName\", \"QedNumber\", aa.\"ElmName\" \"PntName\", "
        "aa.\"ElmCode\" \"PntCode\", dd.\"ElmName\" \"DrName\", cc.\"ElmName\" \"ClncName\"\n"
        "from \"PntInfo\"\n"
        "left join \"PntCTE\" on \"Account\" = \"PtiPatient\"\n"
        "left join \"PntEntry\" on \"PteID\" = \"PtiRefID\"\n"
        "left join \"Muniments\" on \"MunID\" = \"PteMuniment\"\n"
        "left join \"QueData\" on \"QedID\" = \"PteQueData\"\n"
        "left join \"viewPatients\" aa on aa.\"ElmID\" = \"PteAccount\"\n"
        "left join \"viewDoctors\" dd on dd.\"ElmID\" = \"PteDoctor\"\n"
        "left join \"viewClinics\" cc on cc.\"ElmID\" = \"PteClinic\"\n"
        "where true";
    // The query ends in "where true", so each condition can start with "and" whichever of the
    // others are set. A parameter is in the text only when its filter is set; the binding below
    // repeats the same three tests, and the two places have to change together.
    if (Doctor != 0) sql += " and \"PteDoctor\" = ?Doctor";
    if (Clinic != 0) sql += " and \"PteClinic\" = ?Clinic";
    if (!tree.empty()) sql += " and \"PteClinic\" = any(cast(?Tree as integer[]))";
    // Earliest visit first; the entry's id settles the order within the same date.
    sql += "\norder by \"PteDate\", \"PteID\"";
    // The transaction check and the look-up of the clinic tree are done by now, so a failure in
    // either leaves the rows shown before untouched.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
    if (Doctor != 0) kvFields::WriteAsInteger(command->Param("Doctor"), Doctor);
    if (Clinic != 0) kvFields::WriteAsInteger(command->Param("Clinic"), Clinic);
    if (!tree.empty()) kvFields::WriteAsString(command->Param("Tree"), tree);
    Integer row = 0;
    // The body reads the current record before Next is called, so Execute(true) has to stand on
    // the first one already. The readers below use the same loop.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Int64 entry = kvFields::ReadAsInt64(command->Field("PteID"));
        const Integer patient = MedInteger(*command, "PteAccount");
        // The tag keeps the 64-bit entry id and the number keeps the patient's account.
        // DoIndicatorClick relies on the number to open the patient's card.
        Columns()->SetActiveTag(entry);
        Columns()->SetActiveNumber(patient);
        IDCol->SetAsInt64(entry);
        MunimentCol->SetDataInfo(MedInteger(*command, "PteMuniment"), MedText(*command, "MunName"));
        PntCodeCol->SetAsString(MedText(*command, "PntCode"));
        PatientCol->SetDataInfo(patient, MedText(*command, "PntName"));
        DoctorCol->SetDataInfo(MedInteger(*command, "PteDoctor"), MedText(*command, "DrName"));
        ClinicCol->SetDataInfo(MedInteger(*command, "PteClinic"), MedText(*command, "ClncName"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("PteDate")));
        LoginDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("PteCreateDate")));
        DocCol->SetAsString(MedText(*command, "PteDoc"));
        NoteCol->SetAsString(MedText(*command, "PteNote"));
        QueNumberCol->SetAsString(MedText(*command, "QedNumber"));
        // Debit less credit: items of 300 debit and 120 credit show 180, and a patient who has
        // paid 50 too much shows -50. The sign is kept here, unlike in the remainder column of the
        // bills grid.
        BalanceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("Debit")) -
                                  kvFields::ReadAsCurrency(command->Field("Credit")));
    }
}

// Takes the text as the grid displays it from the current row's patient cell. The result is empty
// before the columns are made, with no current row, or when the row has no such cell.
std::string TmedPatientEntryGrid::CurrentPatientName() const {
    if (PatientCol == nullptr || CurrGridRow() == nullptr) return {};
    const TprmGridCell* cell = PatientCol->GetCells(static_cast<Integer>(CurrGridRow()->RowIndex()));
    return cell != nullptr ? cell->DisplayText() : std::string();
}

void TmedPatientEntryGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TmedGrid::DoIndicatorClick(Row, RowObject, Point);
    // The number is the patient's account set by ReadData; 0 means that the row has no patient
    // whose card could be opened.
    if (RowObject == nullptr || RowObject->Number() == 0) return;
    (void)prmEngines::SeedList()->Execute("PatientsCard", Int64{RowObject->Number()});
}

TmedUserOptionsGrid::TmedUserOptionsGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
}

void TmedUserOptionsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    UserCol = MedColumn<TprmDataColumn>(this, "User", "المستخدم", 230);
    // The user identifies the row when WriteData reads it back, so this cell must not be edited.
    UserCol->SetReadOnly(true);
    DoctorCol = MedColumn<TmedDoctorsCol>(this, "Doctor", "الطبيب", 180);
    ClinicCol = MedColumn<TmedClinicsCol>(this, "Clinic", "العياده", 180);
    AccCashCol = MedColumn<TvqaAccountCol>(this, "AccCash", "حـ النقديه", 160);
}

// Starts from Users and joins the options to it, so a user without saved options still gets a row
// to fill in. Users marked as categories are left out; the coalesce treats a null mark as not a
// category.
void TmedUserOptionsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot read the users' medical options: not connected");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"UmoDoctor\", \"UmoClinic\", \"UmoAccCash\", uu.\"ElmID\" \"UsrID\", uu.\"ElmName\" \"UsrName\", "
        "dd.\"ElmName\" \"DrName\", dd.\"ElmCode\" \"DrCode\", ss.\"ElmName\" \"ClncName\", ac.\"ElmName\" \"AcsName\", "
        "ac.\"ElmCode\" \"AcsCode\" from \"Users\" uu left join \"UsrMedOptions\" on \"UmoUser\" = uu.\"ElmID\" "
        "left join \"viewDoctors\" dd on dd.\"ElmID\" = \"UmoDoctor\" left join \"viewClinics\" ss on ss.\"ElmID\" = "
        "\"UmoClinic\" left join \"Accounts\" ac on ac.\"ElmID\" = \"UmoAccCash\" where not coalesce(uu.\"UsrIsCategory\", "
        "false) order by uu.\"ElmID\"");
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        UserCol->SetDataInfo(MedInteger(*command, "UsrID"), MedText(*command, "UsrName"));
        // The doctor's and the cash account's cells show code and name merged into one text; the
        // stored value is the id passed beside it. The user's and the clinic's cells show the name
        // alone.
        DoctorCol->SetDataInfo(MedInteger(*command, "UmoDoctor"),
                               prmStrings::MergeCode(MedText(*command, "DrCode"), MedText(*command, "DrName")));
        ClinicCol->SetDataInfo(MedInteger(*command, "UmoClinic"), MedText(*command, "ClncName"));
        AccCashCol->SetDataInfo(MedInteger(*command, "UmoAccCash"),
                                prmStrings::MergeCode(MedText(*command, "AcsCode"), MedText(*command, "AcsName")));
    }
    // The rows now equal the tables, so filling them must not count as the user's edit.
    SetModified(false);
}

// Saves by replacing the whole table. The rights are checked first, then the grid's rows are
// collected in memory, and the database is touched last, so a refusal or a failure while reading
// the cells changes nothing stored.
void TmedUserOptionsGrid::WriteData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = Transaction();
    if (session == nullptr || transaction == nullptr) throw Exception("Cannot write the users' medical options: not connected");
    // Every user's doctor link and cash account: an administrator's change.
    const TUserItem* user = session->LoginUser();
    if (user == nullptr || !user->IsAdmin) throw Exception(prmLangs::_("medicals->msgAdminOnly"));
    struct TOptions {
        Int64 User, Doctor, Clinic, AccCash;
    };
    std::vector<TOptions> rows;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const TOptions options{UserCol->AsData64(), DoctorCol->AsData64(), ClinicCol->AsData64(), AccCashCol->AsData64()};
        // A row is kept only with both a user and a doctor. User 7 with clinic 3 but no doctor
        // gives no record, so clearing the doctor cell also removes that user's clinic and cash
        // account on saving.
        if (options.User != 0 && options.Doctor != 0) rows.push_back(options);
    }
    // The delete and the inserts form one unit: when an insert fails, the rows deleted before it
    // come back and the old options stand.
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> clear = transaction->CreateCommand("delete from \"UsrMedOptions\"");
        (void)clear->Execute(false);
        // One command is made for all rows; the loop binds all four parameters anew before each
        // run, so no value is carried over from the row before.
        std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand(
            "insert into \"UsrMedOptions\" (\"UmoUser\", \"UmoDoctor\", \"UmoClinic\", \"UmoAccCash\") values (?User, "
            "?Doctor, ?Clinic, ?AccCash)");
        for (const TOptions& options : rows) {
            kvFields::WriteAsForeign(insert->Param("User"), options.User);
            kvFields::WriteAsForeign(insert->Param("Doctor"), options.Doctor);
            kvFields::WriteAsForeign(insert->Param("Clinic"), options.Clinic);
            kvFields::WriteAsForeign(insert->Param("AccCash"), options.AccCash);
            (void)insert->Execute(false);
        }
    });
    // Reached only when the write has succeeded. After an exception the grid still counts as
    // modified and the edits can be saved again.
    SetModified(false);
}

TDrSrvLimitsGrid::TDrSrvLimitsGrid() {
    SetSkinStyle(sknNone);
    // Without a doctor there is nobody to own the limits; SetDoctor opens the grid for editing
    // once one is given.
    SetReadOnly(true);
}

void TDrSrvLimitsGrid::DoInitDBInfo() {
    TmedDBGrid::DoInitDBInfo();
    SetTableName("DrSrvLimits");
    // The rows belong to the doctor in DslDoctor. That id is the vID which DoReadGrid filters by
    // and DoWriteGrid stores in each row.
    SetIDFld("DslDoctor");
    ServiceCol = CreateDBColumn<TmedServicesCol>("DrSrvLimits", "DslService", 120);
    PriceCol = CreateDBColumn<TprmDBCurrencyColumn>("DrSrvLimits", "DslPrice", 80);
    MinCol = CreateDBColumn<TprmDBCurrencyColumn>("DrSrvLimits", "DslMin", 80);
    MaxCol = CreateDBColumn<TprmDBCurrencyColumn>("DrSrvLimits", "DslMax", 80);
    const std::pair<TprmCustomColumn*, const char*> titles[] = {
        {ServiceCol, "الخدمة"}, {PriceCol, "السعر"}, {MinCol, "الحد الادنى"}, {MaxCol, "الحد الاعلى"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
    // The price is shown for comparison with the limits. It comes from the service, and
    // DoWriteGrid does not store it.
    PriceCol->SetReadOnly(true);
}

// Shows the price of a newly chosen service. Changes in other columns are ignored, and so are
// those made during an update, as when DoReadGrid fills the rows and takes the prices from its own
// query.
void TDrSrvLimitsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TmedDBGrid::DoCellChanged(Column, Cell);
    if (Column != ServiceCol || IsUpdating()) return;
    TmedAgent* agent = medClasses::medAgent();
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    // The column getters and setters act on the active row, which need not be the changed one.
    // With row 2 active and a change in row 5, row 5 is made active for the look-up and row 2
    // again afterwards.
    if (row != active) SetActiveRow(row);
    const auto service = static_cast<Integer>(ServiceCol->AsData64());
    // Without the medical agent the price becomes zero, so the former service's price does not
    // stay beside the new service.
    PriceCol->SetAsCurrency(agent != nullptr ? medClasses::LookupServiceInfo(*agent, service).Price : Currency());
    if (row != active) SetActiveRow(active);
}

// Reads a doctor's limits in the order of DslNumber, the sequence DoWriteGrid gave them. The left
// join keeps a limit whose service is not found; its name and price then have no source. Without a
// transaction the grid is left as it was.
void TDrSrvLimitsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"DslService\", \"DslMin\", \"DslMax\", ss.\"ElmName\" \"SrvName\", ss.\"SrvPrice\" \"SrvPrice\" from "
        "\"DrSrvLimits\" left join \"Services\" ss on ss.\"ElmID\" = \"DslService\" where \"DslDoctor\" = ?Doctor order "
        "by \"DslNumber\"");
    kvFields::WriteAsInt64(command->Param("Doctor"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        ServiceCol->SetDataInfo(MedInteger(*command, "DslService"), MedText(*command, "SrvName"));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("SrvPrice")));
        MinCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("DslMin")));
        MaxCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("DslMax")));
    }
}

// Inserts one record for each filled row of the grid. The doctor is bound once before the loop and
// keeps its value for all rows, while the other parameters change with each row. Removing records
// saved earlier is no part of this method.
void TDrSrvLimitsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert("DrSrvLimits", {"DslDoctor", "DslService", "DslNumber", "DslMin", "DslMax"}), "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("DslDoctor"), vID);
    // Counts the rows written, not the rows of the grid, so the stored order has no gaps: with
    // rows 0, 1 and 3 filled and row 2 empty, the numbers are 0, 1 and 2.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        // Also when the save did not run the checks (a switch of doctors).
        if (MinCol->AsCurrency() > MaxCol->AsCurrency()) throw Exception(prmLangs::_("medicals->msgInvalidLimits"));
        kvFields::WriteAsForeign(command->Param("DslService"), ServiceCol->AsData64());
        kvFields::WriteAsInteger(command->Param("DslNumber"), number++);
        kvFields::WriteAsCurrency(command->Param("DslMin"), MinCol->AsCurrency());
        kvFields::WriteAsCurrency(command->Param("DslMax"), MaxCol->AsCurrency());
        (void)command->Execute(false);
    }
}

// Adds one check for each filled row; the first argument is the condition that makes the row
// wrong. Equal limits pass, so 50 and 50 is valid, while 60 and 50 is an error. A maximum of 0 is
// compared like any other number: with a minimum of 10 it is refused.
void TDrSrvLimitsGrid::DoInitPostValidators() {
    TmedDBGrid::DoInitPostValidators();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        TprmValidateItem::Create(MinCol->AsCurrency() > MaxCol->AsCurrency(), prmLangs::_("medicals->msgInvalidLimits"),
                                 vkError, this);
    }
}

// Moves the grid from one doctor to another: save the old rows, change the doctor, then read the
// new rows. Setting the same doctor again does nothing, so it neither saves nor reloads.
void TDrSrvLimitsGrid::SetDoctor(Integer Value) {
    if (Value == FDoctor) return;
    // The rows of the doctor shown are saved first: a switch loses no edit.
    if (FDoctor != 0) WriteGrid(FDoctor, prmClasses::MakeParams());
    // Assigned after the save, which still needs the old doctor. When the save throws, for example
    // on a minimum above its maximum, the old doctor and the unsaved rows stay in place.
    FDoctor = Value;
    if (Value != 0) {
        SetReadOnly(false);
        ReadGrid(Value, prmClasses::MakeParams());
    } else {
        // With no doctor the grid is emptied and locked, so that no row can be entered that would
        // have no owner.
        ClearData();
        SetReadOnly(true);
    }
}

TmedPrescriptionsGrid::TmedPrescriptionsGrid() {
    SetSkinStyle(sknNone);
}

void TmedPrescriptionsGrid::DoInitDBInfo() {
    TmedDBGrid::DoInitDBInfo();
    SetTableName("PrscItems");
    // The items belong to the prescription in PctmMaster, which is the vID of the read and the
    // write below.
    SetIDFld("PctmMaster");
    MedicineCol = CreateDBColumn<TmedMedicinesCol>("PrscItems", "PctmElement", 240);
    UsingCol = CreateDBColumn<TprmDBStringColumn>("PrscItems", "PctmUsing", 160);
    NoteCol = CreateDBColumn<TprmDBStringColumn>("PrscItems", "PctmNote", 80);
    const std::pair<TprmCustomColumn*, const char*> titles[] = {
        {MedicineCol, "الدواء"}, {UsingCol, "الاستخدام"}, {NoteCol, "ملاحظات"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
}

// Puts the medicine's usual directions into the row when its medicine changes. This replaces what
// the user had typed there, and without the medical agent the text is emptied. Filling the grid
// from the database is left out, so the saved directions of a prescription are not overwritten on
// reading.
void TmedPrescriptionsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TmedDBGrid::DoCellChanged(Column, Cell);
    if (Column != MedicineCol || IsUpdating()) return;
    TmedAgent* agent = medClasses::medAgent();
    const Integer active = ActiveRow();
    const Integer row = Cell != nullptr ? Cell->Row() : active;
    // The changed cell's row is made active for the look-up and the former active row is restored
    // after it, as in the limits grid.
    if (row != active) SetActiveRow(row);
    UsingCol->SetAsString(agent != nullptr ? agent->LookupMedcUsing(static_cast<Integer>(MedicineCol->AsData64()))
                                           : std::string());
    if (row != active) SetActiveRow(active);
}

// Reads the items of one prescription in their saved order. The left join keeps an item whose
// medicine is no longer in the view, with its directions and note. Without a transaction the rows
// shown stay as they are.
void TmedPrescriptionsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"PctmElement\", \"PctmUsing\", \"PctmNote\", mm.\"ElmCode\" \"MatCode\", mm.\"ElmName\" \"MatName\" "
        "from \"PrscItems\" left join \"viewMedicines\" mm on mm.\"ElmID\" = \"PctmElement\" where \"PctmMaster\" = "
        "?Master order by \"PctmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        MedicineCol->SetDataInfo(MedInteger(*command, "PctmElement"),
                                 prmStrings::MergeCode(MedText(*command, "MatCode"), MedText(*command, "MatName")));
        UsingCol->SetAsString(MedText(*command, "PctmUsing"));
        NoteCol->SetAsString(MedText(*command, "PctmNote"));
    }
}

// Inserts the filled rows under the prescription's id, which is bound once for the whole loop.
// Like the limits grid, it removes nothing itself.
void TmedPrescriptionsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        prmSQL::ForInsert("PrscItems", {"PctmMaster", "PctmNumber", "PctmElement", "PctmUsing", "PctmNote"}), "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("PctmMaster"), vID);
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        SetActiveRow(row);
        // Numbered by the rows written, so empty rows leave no gap; DoReadGrid sorts by this
        // number to show the items in the order they were entered.
        kvFields::WriteAsInteger(command->Param("PctmNumber"), number++);
        kvFields::WriteAsForeign(command->Param("PctmElement"), MedicineCol->AsData64());
        kvFields::WriteAsString(command->Param("PctmUsing"), UsingCol->AsString());
        kvFields::WriteAsString(command->Param("PctmNote"), NoteCol->AsString());
        (void)command->Execute(false);
    }
}

TmedPntLoginsGrid::TmedPntLoginsGrid() {
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetSkinStyle(sknNone);
}

void TmedPntLoginsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    IDCol = MedColumn<TprmIntegerColumn>(this, "ID", "ID", 80);
    DoctorCol = MedColumn<TprmDataColumn>(this, "Doctor", "Doctor", 80);
    ClinicCol = MedColumn<TprmDataColumn>(this, "Clinic", "Clinic", 80);
    DateCol = MedColumn<TprmDateColumn>(this, "Date", "Date", 120);
}

// Lists the entries of one patient whose PteAction is 1. The shared medClasses gather supplies the
// fields and joins, so the names read in the loop have to be among those it selects.
void TmedPntLoginsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot read a patient's log-ins: not connected");
    TSQLGather gather;
    medClasses::GatherPteSQL(gather);
    gather.FilterCustom(TSQLText("\"PteAction\" = 1"), "and");
    // The patient goes into the text as a named parameter and gets its value once the command has
    // been made from the finished query.
    gather.FilterCustom(TSQLText("\"PteAccount\" = ?Patient"), "and");
    gather.RegisterOrder(TSQLName(std::string("PteID")), true);
    const prmGrids::TUpdateScope update(*this);
    Clear();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    kvFields::WriteAsInteger(command->Param("Patient"), Patient);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Int64 entry = kvFields::ReadAsInt64(command->Field("PteID"));
        Columns()->SetActiveTag(entry);
        // The number keeps the PtoID here, not the patient as in the grid of present patients; the
        // patient is the same for all rows.
        Columns()->SetActiveNumber(MedInteger(*command, "PtoID"));
        IDCol->SetAsInt64(entry);
        DoctorCol->SetDataInfo(MedInteger(*command, "PteDoctor"), MedText(*command, "DrName"));
        ClinicCol->SetDataInfo(MedInteger(*command, "PteClinic"), MedText(*command, "ClncName"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("PteDate")));
    }
}

// ---- a patient's file -----------------------------------------------------------------------

namespace {

// A read-only list of whole rows, as the patient's file shows them.
void MedRecordGrid(TmedGrid& vGrid) {
    vGrid.SetSolid(true);
    vGrid.SetRowSelect(true);
    vGrid.SetReadOnly(true);
    vGrid.SetSkinStyle(sknNone);
    vGrid.SetShowIndicator(false);
}

// Gives the readers below a reference, so that they need no null check of their own. vWhat
// completes the message: "prescriptions" gives "Cannot read a patient's prescriptions: not
// connected". They call it before clearing, so a throw leaves the rows shown in place.
TkvcSQLTransaction& MedRecordTransaction(const char* vWhat) {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) throw Exception(std::string("Cannot read a patient's ") + vWhat + ": not connected");
    return *transaction;
}

} // namespace

TmedTreatmentsGrid::TmedTreatmentsGrid() {
    MedRecordGrid(*this);
}

void TmedTreatmentsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    IDCol = MedColumn<TprmIntegerColumn>(this, "ID", "المتسلسل", 80);
    NameCol = MedColumn<TprmStringColumn>(this, "Name", "الاسم", 230);
    DateCol = MedColumn<TprmDateColumn>(this, "Date", "التاريخ", 100);
    PatientCol = MedColumn<TvqaAccountCol>(this, "Patient", "المريض", 230);
    DoctorCol = MedColumn<TprmDataColumn>(this, "Doctor", "الطبيب", 100);
    ClinicCol = MedColumn<TprmDataColumn>(this, "Clinic", "العياده", 100);
    DocCol = MedColumn<TprmStringColumn>(this, "Doc", "الوثيقة", 80);
    NoteCol = MedColumn<TprmStringColumn>(this, "Note", "ملاحظات", 160);
}

// Lists the patient's treatment courses, those opened last first by their id. The names of
// patient, doctor and clinic come through left joins, so a course is listed even when one of them
// is not found.
void TmedTreatmentsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = MedRecordTransaction("treatment courses");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // No patient, no courses: the file of nobody lists nobody's record.
    if (Patient == 0) return;
    std::string sql =
        "select \"TrtID\", \"TrtName\", \"TrtEntry\", \"TrtDate\", \"TrtAccount\", \"TrtDoctor\", \"TrtClinic\", "
        "\"TrtDoc\", \"TrtNote\", \"TrtCreateDate\", \"TrtCloseEntry\", \"TrtCloseDate\", \"TrtCloseNote\", "
        "aa.\"ElmName\" \"PntName\", aa.\"ElmCode\" \"PntCode\", dd.\"ElmName\" \"DrName\", cc.\"ElmName\" \"ClncName\"\n"
        "from \"Treatments\"\n"
        "left join \"viewPatients\" aa on aa.\"ElmID\" = \"TrtAccount\"\n"
        "left join \"viewDoctors\" dd on dd.\"ElmID\" = \"TrtDoctor\"\n"
        "left join \"viewClinics\" cc on cc.\"ElmID\" = \"TrtClinic\"\n"
        "where \"TrtAccount\" = ?Patient";
    // The closing date alone tells the two states apart. A Leach other than mtlOpen and mtlClose
    // adds no condition and lists both open and closed courses.
    if (Leach == mtlOpen) sql += " and \"TrtCloseDate\" is null";
    if (Leach == mtlClose) sql += " and \"TrtCloseDate\" is not null";
    sql += "\norder by \"TrtID\" desc";
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(sql);
    kvFields::WriteAsInteger(command->Param("Patient"), Patient);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Int64 course = kvFields::ReadAsInt64(command->Field("TrtID"));
        // The tag identifies the course independently of the cells' text.
        Columns()->SetActiveTag(course);
        IDCol->SetAsInt64(course);
        NameCol->SetAsString(MedText(*command, "TrtName"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("TrtDate")));
        PatientCol->SetDataInfo(MedInteger(*command, "TrtAccount"), MedText(*command, "PntName"));
        DoctorCol->SetDataInfo(MedInteger(*command, "TrtDoctor"), MedText(*command, "DrName"));
        ClinicCol->SetDataInfo(MedInteger(*command, "TrtClinic"), MedText(*command, "ClncName"));
        DocCol->SetAsString(MedText(*command, "TrtDoc"));
        NoteCol->SetAsString(MedText(*command, "TrtNote"));
    }
}

TmedPntPrescriptionsGrid::TmedPntPrescriptionsGrid() {
    MedRecordGrid(*this);
}

void TmedPntPrescriptionsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    DoctorCol = MedColumn<TprmDataColumn>(this, "PrscDoctor", "الطبيب", 160);
    DateCol = MedColumn<TprmDateColumn>(this, "PrscDate", "التاريخ", 80);
    MedicineCol = MedColumn<TprmDataColumn>(this, "PctmElement", "الدواء", 160);
    UsingCol = MedColumn<TprmStringColumn>(this, "PctmUsing", "الاستخدام", 300);
    NoteCol = MedColumn<TprmStringColumn>(this, "PctmNote", "ملاحظات", 80);
}

// Lists the patient's prescriptions by item, so a prescription with three medicines takes three
// rows, which repeat its doctor and date.
void TmedPntPrescriptionsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = MedRecordTransaction("prescriptions");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // The check follows Clear, so changing to no patient empties the list and runs no query.
    if (Patient == 0) return;
    TSQLGather gather;
    medClasses::GatherPntPrescriptionsSQL(gather);
    gather.FilterCustom(TSQLText("\"PrscAccount\" = ?Patient"), "and");
    gather.RegisterOrder(TSQLName(std::string("PrscDate")), true);
    // Second sort key: within a date the medicines follow their number in the prescription.
    gather.RegisterOrder(TSQLName(std::string("PctmNumber")));
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
    kvFields::WriteAsInteger(command->Param("Patient"), Patient);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        // The prescription's id, not the item's: rows of the same prescription share the tag.
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("PrscID")));
        DoctorCol->SetDataInfo(MedInteger(*command, "PrscDoctor"), MedText(*command, "DrName"));
        MedicineCol->SetDataInfo(MedInteger(*command, "PctmElement"), MedText(*command, "medName"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("PrscDate")));
        UsingCol->SetAsString(MedText(*command, "PctmUsing"));
        NoteCol->SetAsString(MedText(*command, "PctmNote"));
    }
}

TmedPntMedPreviewsGrid::TmedPntMedPreviewsGrid() {
    MedRecordGrid(*this);
}

void TmedPntMedPreviewsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    DoctorCol = MedColumn<TprmDataColumn>(this, "MprvDoctor", "الطبيب", 120);
    DateCol = MedColumn<TprmDateColumn>(this, "MprvDate", "التاريخ", 80);
    NameCol = MedColumn<TprmStringColumn>(this, "MprvName", "الاسم", 80);
    TextCol = MedColumn<TprmStringColumn>(this, "MprvText", "النص", 400);
}

// Lists the patient's examinations with their text. As in the other lists of the file, patient 0
// leaves the grid empty.
void TmedPntMedPreviewsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = MedRecordTransaction("examinations");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    if (Patient == 0) return;
    TSQLGather gather;
    medClasses::GatherPntMedPreviewsSQL(gather);
    gather.FilterCustom(TSQLText("\"MprvAccount\" = ?Patient"), "and");
    gather.RegisterOrder(TSQLName(std::string("MprvDate")), true);
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
    kvFields::WriteAsInteger(command->Param("Patient"), Patient);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Integer doctor = MedInteger(*command, "MprvDoctor");
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("MprvID")));
        // The number keeps the examining doctor beside the examination's id in the tag, so both
        // can be had from the row without reading its cells.
        Columns()->SetActiveNumber(doctor);
        DoctorCol->SetDataInfo(doctor, MedText(*command, "DrName"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("MprvDate")));
        NameCol->SetAsString(MedText(*command, "MprvName"));
        TextCol->SetAsString(MedText(*command, "MprvText"));
    }
}

TmedPntFileDescriptorsGrid::TmedPntFileDescriptorsGrid() {
    SetSolid(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetSkinStyle(sknNone);
    SetGridLines(glNone);
}

void TmedPntFileDescriptorsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    NameCol = MedColumn<TprmDataColumn>(this, "Name", "الاسم", 230);
    ValueCol = MedColumn<TprmDataColumn>(this, "Value", "القيمه", 380);
}

// Shows the values of the patient's files in groups: a row with the file's date in red, then one
// row for each value of that file. Heading rows are not in the query; the loop adds them, so grid
// rows and records do not have the same numbers.
void TmedPntFileDescriptorsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = MedRecordTransaction("file values");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    if (Patient == 0) return;
    // Sorting by FdscMaster first is needed by the grouping below, which compares a record with
    // the one before it. In another order the same file would get several headings.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        "select * from \"viewPntFileDescriptors\" where \"FdscElement\" = ?Patient order by \"FdscMaster\", "
        "\"FdscIndex\", \"FdscDescriptor\"");
    kvFields::WriteAsInteger(command->Param("Patient"), Patient);
    Integer row = 0;
    Int64 file = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Int64 master = kvFields::ReadAsInt64(command->Field("FdscMaster"));
        // A new master starts a new group. Masters 5, 5, 9 give a heading in row 0, values in rows
        // 1 and 2, a heading in row 3 and a value in row 4. The 0 that file starts with makes the
        // first record open a group.
        if (master != file) {
            SetActiveRow(row++);
            // The date as the grids' date columns show it.
            ValueCol->SetAsString(rtl::FormatDateTime("dd-mm-yyyy", kvFields::ReadAsDateTime(command->Field("FdscDate"))));
            // Colours the heading just made; the value row that follows is a new active row and
            // keeps the normal colour.
            Columns()->SetActiveFontColor(clRed);
            file = master;
        }
        SetActiveRow(row++);
        NameCol->SetAsString(MedText(*command, "FdscName"));
        ValueCol->SetAsString(MedText(*command, "FdscValue"));
    }
}

TmedPntSrvBillsGrid::TmedPntSrvBillsGrid() {
    MedRecordGrid(*this);
}

void TmedPntSrvBillsGrid::CreateColumns() {
    TmedSrvBillsGrid::CreateColumns();
    // Uses the wider cMedIDWidth, as this column shows the 64-bit bill id.
    IDCol = MedColumn<TprmIntegerColumn>(this, "ID", "المتسلسل", cMedIDWidth);
    MunimentCol = MedColumn<TprmDataColumn>(this, "Muniment", "المستند", 80);
    PatientCol = MedColumn<TvqaAccountCol>(this, "Patient", "المريض", 230);
    ServiceCol = MedColumn<TprmDataColumn>(this, "Service", "الخدمه", 140);
    DoctorCol = MedColumn<TprmDataColumn>(this, "Doctor", "الطبيب", 100);
    ClinicCol = MedColumn<TprmDataColumn>(this, "Clinic", "العياده", 100);
    DateCol = MedColumn<TprmDateColumn>(this, "Date", "التاريخ", 100);
    QntCol = MedColumn<TprmQntColumn>(this, "Qnt", "الكميه", 80);
    PriceCol = MedColumn<TprmCurrencyColumn>(this, "Price", "السعر", 80);
    TotalCol = MedColumn<TprmCurrencyColumn>(this, "Total", "الاجمالي", 80);
    RemainCol = MedColumn<TprmCurrencyColumn>(this, "Remain", "الباقي", 80);
    DocCol = MedColumn<TprmStringColumn>(this, "Doc", "الوثيقة", 80);
    NoteCol = MedColumn<TprmStringColumn>(this, "Note", "ملاحظات", 160);
    OrgNameCol = MedColumn<TprmStringColumn>(this, "OrgName", "العضو", 160);
    TrtNameCol = MedColumn<TprmStringColumn>(this, "TrtName", "الجوله العلاجيه", 160);
    StateCol = MedColumn<TprmStringColumn>(this, "State", "الحاله", 80);
}

// Gives the journal of the bill in a grid row, or 0 for a row outside the list, such as -1 or any
// row of an empty grid. FJournals is indexed by the row's position, so it is right as long as the
// rows stay in the order in which ReadData added them.
Int64 TmedPntSrvBillsGrid::RowJournal(Integer vRow) const {
    return vRow >= 0 && static_cast<size_t>(vRow) < FJournals.size() ? FJournals[static_cast<size_t>(vRow)] : 0;
}

// Lists bills by patient, by clinic or by both, and by state when one is set. A state alone is not
// enough to run the query.
void TmedPntSrvBillsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = MedRecordTransaction("medical bills");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // Emptied together with the grid and before the early return, so that RowJournal gives no
    // journal of bills that are no longer shown.
    FJournals.clear();
    // Nobody's bills without a patient or a clinic to keep them to.
    if (Patient == 0 && Clinic == 0) return;
    TSQLGather gather;
    medClasses::GatherPntSrvBillsSQL(gather);
    // Each condition brings its own parameter, which is bound below under the same test. A filter
    // at 0 has neither, and a new filter needs both.
    if (Patient != 0) gather.FilterCustom(TSQLText("\"SbilAccount\" = ?Patient"), "and");
    if (Clinic != 0) gather.FilterCustom(TSQLText("\"SbilSubAccount\" = ?Clinic"), "and");
    if (SrvState != 0) gather.FilterCustom(TSQLText("\"MbstState\" = ?SrvState"), "and");
    // OrderDSC puts the bill with the highest id first.
    gather.RegisterOrder(TSQLName(std::string("SbilID")), OrderDSC);
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
    if (Patient != 0) kvFields::WriteAsInteger(command->Param("Patient"), Patient);
    if (Clinic != 0) kvFields::WriteAsInteger(command->Param("Clinic"), Clinic);
    if (SrvState != 0) kvFields::WriteAsInteger(command->Param("SrvState"), SrvState);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        const Int64 bill = kvFields::ReadAsInt64(command->Field("SbilID"));
        const Integer muniment = MedInteger(*command, "SbilMuniment");
        Columns()->SetActiveTag(bill);
        Columns()->SetActiveNumber(muniment);
        // Added once for each row, in step with SetActiveRow, which makes the entry's index equal
        // to the grid row.
        FJournals.push_back(kvFields::ReadAsInt64(command->Field("SbilJournal")));
        IDCol->SetAsInt64(bill);
        MunimentCol->SetDataInfo(muniment, MedText(*command, "MunName"));
        ServiceCol->SetDataInfo(MedInteger(*command, "SbilService"), MedText(*command, "SrvName"));
        PatientCol->SetDataInfo(MedInteger(*command, "SbilAccount"), MedText(*command, "PntName"));
        DoctorCol->SetDataInfo(MedInteger(*command, "SbilAccDealer"), MedText(*command, "DrName"));
        ClinicCol->SetDataInfo(MedInteger(*command, "SbilSubAccount"), MedText(*command, "ClncName"));
        DateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("SbilDate")));
        QntCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("SbilQnt")));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("SbilPrice")));
        TotalCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("SbilTotal")));
        const Currency remain = kvFields::ReadAsCurrency(command->Field("JurElmDebit")) -
                                kvFields::ReadAsCurrency(command->Field("JurElmCredit"));
        // Shows the size of the difference without its sign: debit 100 and credit 250 give -150,
        // shown as 150. Whether the rest is a debit or a credit cannot be told from this column.
        RemainCol->SetAsCurrency(remain < Currency() ? Currency() - remain : remain);
        DocCol->SetAsString(MedText(*command, "SbilDoc"));
        NoteCol->SetAsString(MedText(*command, "SbilNote"));
        OrgNameCol->SetAsString(MedText(*command, "OrgName"));
        TrtNameCol->SetAsString(MedText(*command, "TrtName"));
        StateCol->SetAsString(MedText(*command, "MdstName"));
    }
}

TmedAttachmentsGrid::TmedAttachmentsGrid() {
    MedRecordGrid(*this);
}

void TmedAttachmentsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    AttNameCol = MedColumn<TprmDataColumn>(this, "Name", "Name", 300);
    AttSizeCol = MedColumn<TprmDataColumn>(this, "Size", "Size", 100);
    AttExtCol = MedColumn<TprmDataColumn>(this, "Ext", "Ext", 100);
}

// Lists the files attached to the patient. The attachment's id goes into the tag, from where the
// double click and the indicator click pass it to Open; the size is turned into readable text, so
// the cell no longer holds the number of bytes.
void TmedAttachmentsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction& transaction = MedRecordTransaction("attachments");
    const prmGrids::TUpdateScope update(*this);
    Clear();
    if (Patient == 0) return;
    TSQLGather gather;
    medClasses::GatherPntAttachmentsSQL(gather);
    gather.FilterCustom(TSQLText("\"ElmID\" = ?Patient"), "and");
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
    kvFields::WriteAsInteger(command->Param("Patient"), Patient);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("AttID")));
        Columns()->SetActiveNumber(MedInteger(*command, "AttRefID"));
        AttNameCol->SetAsString(MedText(*command, "AttDisplayName"));
        AttSizeCol->SetAsString(prmUtils::FormatFileSize(kvFields::ReadAsInt64(command->Field("AttSize"))));
        AttExtCol->SetAsString(MedText(*command, "AttExtension"));
    }
}

// Opens one attachment. A handler set in OpenAttachment takes over completely and the usual
// EditAttachment is then not called; the handler's result is ignored. Id 0 stands for no
// attachment and does nothing.
void TmedAttachmentsGrid::Open(Int64 vID) {
    if (vID == 0) return;
    if (OpenAttachment) {
        (void)OpenAttachment(vID, true);
        return;
    }
    (void)vqrUtils::EditAttachment(vID, true);
}

void TmedAttachmentsGrid::DblClick() {
    TmedGrid::DblClick();
    const TprmRow* row = CurrGridRow();
    // There is no current row in an empty list, for example, and a double click there opens
    // nothing.
    if (row != nullptr) Open(row->Tag());
}

void TmedAttachmentsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TmedGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject != nullptr) Open(RowObject->Tag());
}

// Raises an event with the patient as RefID when the grid gets the focus. It names the patient and
// not the current attachment, so it does not depend on the selected row.
void TmedAttachmentsGrid::DoEnter() {
    TmedGrid::DoEnter();
    prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID"},
                                   {TValue::From(std::string("JurElement")), TValue::From(Patient)});
}

// ---- the dental maps --------------------------------------------------------------------------

namespace {

// The map's rows replaced by vRows (key, target) in one level of the
// session's transaction: rolled back whole when any statement fails.
void WriteMedicalMap(TkvcSQLTransaction& vTransaction, const char* vMap,
                     const std::vector<std::pair<Integer, Int64>>& vRows) {
    // Only the rows named vMap are deleted, so the teeth map and the treatments map can share the
    // table without touching each other. An empty vRows leaves that map with no rows at all.
    prmDB::TRExecute(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> clear =
            vTransaction.CreateCommand("delete from \"MedicalMaps\" where \"MmsName\" = ?Name");
        kvFields::WriteAsString(clear->Param("Name"), vMap);
        (void)clear->Execute(false);
        std::unique_ptr<TkvcSQLCommand> insert = vTransaction.CreateCommand(
            "insert into \"MedicalMaps\" (\"MmsName\", \"MmsID\", \"MmsMapID\") values (?Name, ?ID, ?MapID)");
        // The name is the same for all rows but is bound again with each one, together with the
        // key and the target, before the insert runs.
        for (const auto& [key, target] : vRows) {
            kvFields::WriteAsString(insert->Param("Name"), vMap);
            kvFields::WriteAsInteger(insert->Param("ID"), key);
            kvFields::WriteAsInt64(insert->Param("MapID"), target);
            (void)insert->Execute(false);
        }
    });
}

} // namespace

TdntTeethMapsGrid::TdntTeethMapsGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
}

void TdntTeethMapsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    CodeCol = MedColumn<TprmDataColumn>(this, "Code", "الرمز", 80);
    // Code and tooth are fixed by the dental chart; the organ is what the user chooses for them.
    CodeCol->SetReadOnly(true);
    ToothCol = MedColumn<TprmDataColumn>(this, "Tooth", "السن", 230);
    ToothCol->SetReadOnly(true);
    OrganCol = MedColumn<TmedOrgansCol>(this, "Organ", "العضو", 180);
}

// Shows one row for each enabled tooth with the organ it is mapped to. The agent supplies both the
// teeth and their present mapping, so this read needs no query of its own.
void TdntTeethMapsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) throw Exception("Cannot read the teeth map: the medical agent is not open");
    const TTeethArray teeth = agent->BuildTeethMapArray();
    const prmGrids::TUpdateScope update(*this);
    Clear();
    Integer row = 0;
    for (TToothID id = 1; id <= TTeethArray::Count; ++id) {
        const TToothData& tooth = teeth[id];
        // Disabled teeth take no row, so a row's number does not tell its tooth: with tooth 3
        // disabled, tooth 4 stands in row 2. The tooth's id is therefore stored in the cells,
        // where WriteData finds it.
        if (!tooth.Enabled) continue;
        SetActiveRow(row++);
        CodeCol->SetDataInfo(id, tooth.Code);
        ToothCol->SetDataInfo(id, tooth.Name);
        // Here ID is the mapped organ and ForeignCode the text shown for it; 0 means not mapped,
        // and the cell stays empty for the user to fill.
        if (tooth.ID != 0) OrganCol->SetDataInfo(tooth.ID, tooth.ForeignCode);
    }
    SetModified(false);
}

// Collects the mapped teeth from the grid and replaces the stored map with them. A tooth whose
// organ was cleared is left out of the new map, which is how a mapping is removed.
void TdntTeethMapsGrid::WriteData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot write the teeth map: not connected");
    std::vector<std::pair<Integer, Int64>> rows;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const Int64 tooth = ToothCol->AsData64(), organ = OrganCol->AsData64();
        // IsToothID is tested on the 64-bit value before it is narrowed to Integer.
        if (TTeethArray::IsToothID(tooth) && organ > 0) rows.emplace_back(static_cast<Integer>(tooth), organ);
    }
    WriteMedicalMap(*transaction, "Tooth", rows);
    SetModified(false);
}

TdntClassesMapsGrid::TdntClassesMapsGrid() {
    SetSolid(true);
    SetSkinStyle(sknNone);
}

void TdntClassesMapsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    dntClassCol = MedColumn<TprmDataColumn>(this, "dntClass", "المعالجه", 230);
    dntClassCol->SetReadOnly(true);
    mdsvClassCol = MedColumn<TmdsvClassesCol>(this, "mdsvClass", "النوع", 180);
}

// Starts from the fixed list of treatment classes and lays the stored mapping over it, so a class
// without a mapping is shown too. The grid is cleared only after the query has been read, so an
// error there leaves the rows as they were.
void TdntClassesMapsGrid::ReadData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot read the treatments map: not connected");
    TdntTreatmentClassArray classes;
    BuilddntTreatmentClassArray(classes);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"MmsID\", \"MmsMapID\", \"MvcName\" from \"MedicalMaps\" left join \"MdsvClasses\" on \"MvcID\" = "
        "\"MmsMapID\" where \"MmsName\" = 'dntClass'");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Int64 ordinal = kvFields::ReadAsInt64(command->Field("MmsID"));
        // A row of no kind of treatment is not this map's.
        if (ordinal < 0 || ordinal >= dntTreatmentClassCount) continue;
        // The ordinal is the index in the array. Name stays as the array was built with, while
        // Code and Data take the name and the id of the mapped service class.
        TKeyRec& rec = classes[static_cast<size_t>(ordinal)];
        rec.Code = MedText(*command, "MvcName");
        rec.Data = MedInteger(*command, "MmsMapID");
    }
    const prmGrids::TUpdateScope update(*this);
    Clear();
    for (Integer ordinal = 0; ordinal < dntTreatmentClassCount; ++ordinal) {
        const TKeyRec& rec = classes[static_cast<size_t>(ordinal)];
        // The row number equals the class's ordinal, as no class is skipped here. The ordinal is
        // stored in the cell all the same, and WriteData uses the cell.
        SetActiveRow(ordinal);
        dntClassCol->SetDataInfo(ordinal, rec.Name);
        // Data still 0 means that no mapping was read, so the cell is left empty.
        if (rec.Data != 0) mdsvClassCol->SetDataInfo(rec.Data, rec.Code);
    }
    SetModified(false);
}

void TdntClassesMapsGrid::WriteData(const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot write the treatments map: not connected");
    std::vector<std::pair<Integer, Int64>> rows;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        const Int64 ordinal = dntClassCol->AsData64(), serviceClass = mdsvClassCol->AsData64();
        // Rows without a chosen service class are not written, so clearing the cell removes the
        // mapping. Ordinal 0 is a valid class and has to pass, while a service class has to be
        // above 0.
        if (ordinal < 0 || ordinal >= dntTreatmentClassCount || serviceClass <= 0) continue;
        rows.emplace_back(static_cast<Integer>(ordinal), serviceClass);
    }
    WriteMedicalMap(*transaction, "dntClass", rows);
    // Cleared only after the map has been replaced; when the write throws, the edits still count
    // as unsaved.
    SetModified(false);
}
