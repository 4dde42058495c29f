/*
 * Provides the editable tables of bus types, dealers, prices, drivers and buses, and the screens
 * that show them. TtripplugTableForm owns the table, reads it at start-up and posts the row being
 * typed before the screen closes. Drivers and buses are existing accounts and sub-accounts, so
 * their rows are not typed into the table but added and removed through the trips agent, after
 * which the table is read again. Database work started by these screens runs inside a guard that
 * turns exceptions into messages.
 */
#include "modules/trips/plugin/tripplugTables.h"

#include "modules/trips/trsClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <functional>
#include <utility>

namespace {

// Common height of the table screens; the widths are given by the individual constructors.
constexpr Integer cTableHeight = 460;

// Hands the column back with its own type, so that creating, titling and storing it fit in one
// statement.
template <class TColumn> TColumn* TitledColumn(TprmDBGrid& /*vGrid*/, TColumn* vColumn, const char* vTitle) {
    vColumn->SetTitle(prmLangs::_(vTitle));
    return vColumn;
}

// A row whose text cell is empty is refused with the empty-name message.
void RequireText(TprmDBStringColumn* vColumn, Integer vRow, TprmDBGrid& vGrid) {
    // A missing cell counts as empty, and so does one holding just blanks, since the text is
    // trimmed before the test.
    const TprmGridCell* cell = vGrid.Columns()->GetCells(vRow, vColumn->GetIndex());
    const bool empty = cell == nullptr || rtl::Trim(cell->AsString()).empty();
    (void)TprmValidateItem::Create(empty, prmLangs::_("messages->msgEmptyName"), vkError, &vGrid);
}

// vWork, or the user told why it was refused; whether it ran through.
bool ToldWhenRefused(const std::function<void()>& vWork) {
    // Lets exceptions not derived from std::exception through. False tells the caller that the
    // work broke off, so steps that depend on it must be skipped.
    try {
        vWork();
        return true;
    } catch (const std::exception& error) {
        prmClasses::MsgBox()->MsgError(error.what());
        return false;
    }
}

// Rows of the drivers' and buses' tables come only from the screen's links.
void OnlyEdits(TprmDBAction vAction, bool& vAccept) {
    // Only ever turns an acceptance into a refusal, so a refusal already made by the base class
    // stands.
    if (vAction == pdaNew || vAction == pdaDelete) vAccept = false;
}

} // namespace

// ---- the tables ------------------------------------------------------------------------------

void TtripplugBusTypesTable::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("BusTypes");
    SetIDFld("BstID");
    SetIDGenName("SeqBstID");
    CodeCol = TitledColumn(*this, CreateDBColumn<TprmDBStringColumn>("BusTypes", "BstCode", 120), "الرمز");
    NameCol = TitledColumn(*this, CreateDBColumn<TprmDBStringColumn>("BusTypes", "BstName", 260), "الاسم");
}

void TtripplugBusTypesTable::DoInitRowPostValidators(Integer vRow) {
    TvqeTableGrid::DoInitRowPostValidators(vRow);
    // Only the name is checked here; a bus type may be stored without a code as far as this class
    // is concerned.
    RequireText(NameCol, vRow, *this);
}

void TtripplugDealersTable::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("TripDealers");
    SetIDFld("TdrID");
    SetIDGenName("SeqTdrID");
    NameCol = TitledColumn(*this, CreateDBColumn<TprmDBStringColumn>("TripDealers", "TdrName", 220), "الاسم");
    TelCol = TitledColumn(*this, CreateDBColumn<TprmDBStringColumn>("TripDealers", "TdrTel", 120), "الهاتف");
    MobileCol = TitledColumn(*this, CreateDBColumn<TprmDBStringColumn>("TripDealers", "TdrMobile", 120), "جوال");
    AddressCol = TitledColumn(*this, CreateDBColumn<TprmDBStringColumn>("TripDealers", "TdrAddress", 220), "عنوان");
    NoteCol = TitledColumn(*this, CreateDBColumn<TprmDBStringColumn>("TripDealers", "TdrNote", 220), "ملاحظات");
}

void TtripplugDealersTable::DoInitRowPostValidators(Integer vRow) {
    TvqeTableGrid::DoInitRowPostValidators(vRow);
    // Of the dealer's columns only the name is required here.
    RequireText(NameCol, vRow, *this);
}

void TtripplugDriversTable::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("Drivers");
    // No sequence is named, as a driver's id is the id of an account that already exists.
    SetIDFld("DrvID");
    DriverCol = TitledColumn(*this, CreateDBColumn<TprmDBDataColumn>("Drivers", "DrvID", 300), "السائق");
    // The column holds the id but shows the text of this field, so the name must match the alias
    // registered in DoUpdateSelectGather. It is read-only because changing it would turn the row
    // into another driver.
    DriverCol->FieldText = "DrvName";
    DriverCol->SetReadOnly(true);
    RateCol =
        TitledColumn(*this, CreateDBColumn<TprmDBCurrencyColumn>("Drivers", "DrvCommissionRate", 140), "نسبة العمولة");
}

// Adds the account's name to the query. The left join keeps a driver in the list even when no
// account matches the id.
void TtripplugDriversTable::DoUpdateSelectGather(TSQLGather& vGather) {
    TvqeTableGrid::DoUpdateSelectGather(vGather);
    vGather.RegisterField(TSQLName(TSQLText("a.\"ElmName\"")), false, TSQLName("DrvName"));
    vGather.RegisterJoin(TSQLText("left join \"Accounts\" a on a.\"ElmID\" = \"DrvID\""));
    // The base's order is emptied first, so that the rows sort by name alone, with the id settling
    // equal names.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{TSQLName(TSQLText("a.\"ElmName\"")), TSQLName("DrvID")}, false);
}

void TtripplugDriversTable::DoAcceptDBAction(TprmDBAction vAction, bool& vAccept) {
    TvqeTableGrid::DoAcceptDBAction(vAction, vAccept);
    OnlyEdits(vAction, vAccept);
}

void TtripplugBusesTable::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("Buses");
    // As with drivers, the id is not generated: it is the id of a sub-account, whose name is shown
    // for the bus.
    SetIDFld("BusID");
    BusCol = TitledColumn(*this, CreateDBColumn<TprmDBDataColumn>("Buses", "BusID", 220), "الحافلة");
    BusCol->FieldText = "BusName";
    BusCol->SetReadOnly(true);
    TypeCol = TitledColumn(*this, CreateDBColumn<TtrsBusTypeCol>("Buses", "BusType", 160), "النوع");
    TypeCol->FieldText = "BstName";
    DriverCol = TitledColumn(*this, CreateDBColumn<TtrsDriverCol>("Buses", "BusDriver", 200), "السائق");
    DriverCol->FieldText = "DrvName";
    AccountCol = TitledColumn(*this, CreateDBColumn<TvqaAccountCol>("Buses", "BusAccount", 200), "الحساب");
    AccountCol->FieldText = "AccName";
}

// Supplies the texts that the columns show in place of ids: BusName, BstName, DrvName and AccName
// must stay equal to the FieldText values set in DoInitDBInfo. Accounts is joined twice, as d for
// the driver and as c for the bus's account, so the aliases keep the two names apart. Left joins
// keep buses that have no type, driver or account.
void TtripplugBusesTable::DoUpdateSelectGather(TSQLGather& vGather) {
    TvqeTableGrid::DoUpdateSelectGather(vGather);
    vGather.RegisterField(TSQLName(TSQLText("s.\"ElmName\"")), false, TSQLName("BusName"));
    vGather.RegisterField(TSQLName("BstName"));
    vGather.RegisterField(TSQLName(TSQLText("d.\"ElmName\"")), false, TSQLName("DrvName"));
    vGather.RegisterField(TSQLName(TSQLText("c.\"ElmName\"")), false, TSQLName("AccName"));
    vGather.RegisterJoin(TSQLText("left join \"SubAccounts\" s on s.\"ElmID\" = \"BusID\""));
    vGather.RegisterJoin("BusTypes", "BstID", "BusType", jtLeft);
    vGather.RegisterJoin(TSQLText("left join \"Accounts\" d on d.\"ElmID\" = \"BusDriver\""));
    vGather.RegisterJoin(TSQLText("left join \"Accounts\" c on c.\"ElmID\" = \"BusAccount\""));
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{TSQLName(TSQLText("s.\"ElmName\"")), TSQLName("BusID")}, false);
}

void TtripplugBusesTable::DoAcceptDBAction(TprmDBAction vAction, bool& vAccept) {
    TvqeTableGrid::DoAcceptDBAction(vAction, vAccept);
    OnlyEdits(vAction, vAccept);
}

TtripplugNewDriverEdit::TtripplugNewDriverEdit() {
    SetLeach(lchChilds);
}

// Leaves out accounts that are drivers already, so that the look-up offers just the ones that can
// still be added.
void TtripplugNewDriverEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaAccountsEdit::DoGatherSQL(vGather);
    // While data is being read the query stays unfiltered, so an account that is already a driver
    // can still be found by its id.
    if (ReadingData()) return;
    vGather.FilterCustom("not exists (select 1 from \"Drivers\" where \"DrvID\" = %s)",
                         {vGather.DBName(TSQLName("ElmID"))}, "and");
}

TtripplugNewBusEdit::TtripplugNewBusEdit() {
    SetLeach(lchChilds);
}

// Works as for the drivers' look-up, with sub-accounts tested against the Buses table.
void TtripplugNewBusEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaSubAccountsEdit::DoGatherSQL(vGather);
    if (ReadingData()) return;
    vGather.FilterCustom("not exists (select 1 from \"Buses\" where \"BusID\" = %s)",
                         {vGather.DBName(TSQLName("ElmID"))}, "and");
}

// ---- the screens -------------------------------------------------------------------------------

TtripplugTableForm::TtripplugTableForm(const char* vName, const char* vCaption, std::unique_ptr<TvqeTableGrid> vTable,
                                       Integer vHeaderRows, Integer vWidth)
    : FTable(std::move(vTable)) {
    // Takes over the table and places it below vHeaderRows rows of edits. Derived constructors add
    // those edits and mirror the layout last, once everything is in place.
    SetName(vName);
    SetCaption(prmLangs::_(vCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(vWidth, cTableHeight);
    // Without header rows the grid starts at 0 and fills the whole 460 of height; with one it
    // starts at FirstTop + RowHeight + 4 and gets what remains.
    const Integer top = vHeaderRows == 0 ? 0 : vqaPlace::FirstTop + vqaPlace::RowHeight * vHeaderRows + 4;
    FTable->SetName("TableGrid");
    FTable->SetParent(this);
    FTable->SetHint(prmLangs::_(vCaption));
    FTable->SetRowHeight(21);
    FTable->SetScrollBars(TprmCustomScrollControl::ssBoth);
    FTable->SetBounds(0, top, vWidth, cTableHeight - top);
}

// Runs after the derived destructor has detached its own edit. The grid is taken off the form
// while both still exist, and FTable deletes it afterwards.
TtripplugTableForm::~TtripplugTableForm() {
    BeforeDestruction();
    FTable->SetParent(nullptr);
}

void TtripplugTableForm::DoStartUp() {
    TtrsForm::DoStartUp();
    BuildLinks();
    (void)ToldWhenRefused([this] { FTable->ReadGrid(); });
}

// Stores the row being typed, if there is one. True also covers the cases with nothing to store,
// so callers may go on; false means the row was refused and is still in the grid.
bool TtripplugTableForm::PostTyped() {
    TvqeTableGrid& table = *FTable;
    table.InitPostValidators();
    const Integer row = table.ActiveRow();
    // The order of the tests matters: the row number is checked before it is used to look up the
    // row, and the row must exist before it is asked whether it is empty. An empty row counts as
    // nothing typed.
    if (!table.Modified() || row < 0 || table.Columns()->GetRows(row) == nullptr || table.Columns()->GetIsEmpty(row))
        return true;
    if (!table.CheckRow(row)) return false;
    if (!ToldWhenRefused([&] { table.PostRow(row); })) return false;
    // Cleared only after a successful post, so a refused row stays marked as modified and is tried
    // again next time.
    table.SetModified(false);
    return true;
}

// The base is asked first; if it refuses to close, the row is not posted.
bool TtripplugTableForm::CloseQuery() {
    return TtrsForm::CloseQuery() && PostTyped();
}

TtripplugBusTypesForm::TtripplugBusTypesForm()
    : TtripplugTableForm("TripBusTypesForm", "انواع الحافلات", rtl::New<TtripplugBusTypesTable>(), 0, 420),
      Grid(static_cast<TtripplugBusTypesTable&>(Table())) {
    // Grid is the table that the constructor has just passed to the base, so the cast to its real
    // type holds. Both must be changed together.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugDealersForm::TtripplugDealersForm()
    : TtripplugTableForm("TripDealersForm", "وكلاء الرحلات", rtl::New<TtripplugDealersTable>(), 0, 940),
      Grid(static_cast<TtripplugDealersTable&>(Table())) {
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugPricesForm::TtripplugPricesForm()
    : TtripplugTableForm("TripPricesForm", "اسعار الرحلات", rtl::New<TtrsTripPricesTable>(), 0, 920),
      Grid(static_cast<TtrsTripPricesTable&>(Table())) {
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugDriversForm::TtripplugDriversForm()
    : TtripplugTableForm("TripDriversForm", "السائقين", rtl::New<TtripplugDriversTable>(), 1, 460),
      Grid(static_cast<TtripplugDriversTable&>(Table())) {
    vqaPlace::Labelled(DriverEdit, this, "DriverEdit", nullptr, "السائق", 0, 0);
    // Mirrored after the edit has been placed, so that the edit is turned together with the grid.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugDriversForm::~TtripplugDriversForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DriverEdit});
}

// Makes the picked account a driver. False covers an unposted row, no agent, an exception or an
// account the agent did not accept.
bool TtripplugDriversForm::AddClick() {
    // The row being typed first: reading the table again would lose it.
    if (!PostTyped()) return false;
    TtrsAgent* agent = trsClasses::trsAgent();
    const Integer account = static_cast<Integer>(DriverEdit.Data());
    bool added = false;
    if (agent == nullptr || !ToldWhenRefused([&] { added = agent->InsertDriver(account); })) return false;
    if (!added) {
        // No account picked, or a book account.
        prmClasses::MsgBox()->MsgError(prmLangs::_("Empty Driver"));
        return false;
    }
    // The look-up is emptied for the next driver. The insert has already gone through by now, so a
    // failed read is shown but does not change the result.
    DriverEdit.SetData(0);
    (void)ToldWhenRefused([this] { Grid.ReadGrid(); });
    return true;
}

// Removes the driver of the active row after a question to the user.
bool TtripplugDriversForm::CancelClick() {
    // The row being typed first: reading the table again would lose it.
    if (!PostTyped()) return false;
    TtrsAgent* agent = trsClasses::trsAgent();
    // The row's tag carries the driver's id; 0 means there is no driver to remove, and the click
    // ends without a question.
    const Integer driver = static_cast<Integer>(Grid.Columns()->GetRowsTag(Grid.ActiveRow()));
    if (agent == nullptr || driver == 0) return false;
    const std::string question =
        rtl::Format("%s [%s] ?{$t-}", {prmLangs::_("الغاء السائق"), Grid.DriverCol->AsString()});
    if (!prmEngines::MsgWarning(question)) return false;
    bool removed = false;
    if (!ToldWhenRefused([&] { removed = agent->RemoveDriver(driver); })) return false;
    (void)ToldWhenRefused([this] { Grid.ReadGrid(); });
    // True only when the agent reported a removal. The table is read again in either case, so the
    // list matches the database.
    return removed;
}

void TtripplugDriversForm::DoBuildLinks() {
    TtripplugTableForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink(
        "اضافة", [this](TToolLink*) { (void)AddClick(); }, Int64(0), true);
    (void)RegisterToolLink(
        "الغاء السائق", [this](TToolLink*) { (void)CancelClick(); }, Int64(0), true);
}

TtripplugBusesForm::TtripplugBusesForm()
    : TtripplugTableForm("TripBusesForm", "الحافلات", rtl::New<TtripplugBusesTable>(), 1, 800),
      Grid(static_cast<TtripplugBusesTable&>(Table())) {
    vqaPlace::Labelled(BusEdit, this, "BusEdit", nullptr, "الحافلة", 0, 0);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugBusesForm::~TtripplugBusesForm() {
    BeforeDestruction();
    // BusEdit belongs to this class and is destroyed before the base form's destructor, which then
    // takes off the grid.
    vqaPlace::Detach({&BusEdit});
}

// Follows the same steps as adding a driver, with a sub-account turned into a bus.
bool TtripplugBusesForm::AddClick() {
    // The row being typed first: reading the table again would lose it.
    if (!PostTyped()) return false;
    TtrsAgent* agent = trsClasses::trsAgent();
    const Integer bus = static_cast<Integer>(BusEdit.Data());
    bool added = false;
    if (agent == nullptr || !ToldWhenRefused([&] { added = agent->InsertBus(bus); })) return false;
    // InsertBus reports a bus it did not take by false, not by an exception, so this case needs a
    // message of its own.
    if (!added) {
        prmClasses::MsgBox()->MsgError(prmLangs::_("Empty Bus"));
        return false;
    }
    BusEdit.SetData(0);
    (void)ToldWhenRefused([this] { Grid.ReadGrid(); });
    return true;
}

// The id is taken from the active row only after the typed row has been posted, and the bus is
// removed only once the user has agreed.
bool TtripplugBusesForm::CancelClick() {
    // The row being typed first: reading the table again would lose it.
    if (!PostTyped()) return false;
    TtrsAgent* agent = trsClasses::trsAgent();
    const Integer bus = static_cast<Integer>(Grid.Columns()->GetRowsTag(Grid.ActiveRow()));
    if (agent == nullptr || bus == 0) return false;
    const std::string question = rtl::Format("%s [%s] ?{$t-}", {prmLangs::_("الغاء الحافلة"), Grid.BusCol->AsString()});
    if (!prmEngines::MsgWarning(question)) return false;
    bool removed = false;
    if (!ToldWhenRefused([&] { removed = agent->RemoveBus(bus); })) return false;
    (void)ToldWhenRefused([this] { Grid.ReadGrid(); });
    return removed;
}

void TtripplugBusesForm::DoBuildLinks() {
    TtripplugTableForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink(
        "اضافة", [this](TToolLink*) { (void)AddClick(); }, Int64(0), true);
    (void)RegisterToolLink(
        "الغاء الحافلة", [this](TToolLink*) { (void)CancelClick(); }, Int64(0), true);
}
