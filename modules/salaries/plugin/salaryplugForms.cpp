/*
 * Builds the payroll, furlough, incident and attendance documents, and the card of the attendance
 * clocks. On a document, a tool link registered in DoBuildLinks calls a click method, which puts a
 * browsed form into editing if it changes lines, lets the grid load or compute them and then
 * repaints. The grid holds the document's lines and adds its own checks to the form's before a
 * save. Two helpers are shared: one turns an exception into a message and a false result, the
 * other brings picked employees into a grid. The clocks card has no grid and guards one field with
 * a privilege.
 */
#include "modules/salaries/plugin/salaryplugForms.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/salaries/salClasses.h"
#include "modules/salaries/salIncdAudis.h"
#include "modules/salaries/salProlAudis.h"
#include "modules/salaries/salSelectEmployees.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace {

// This size is shared by the payroll, furlough, incident and attendance forms, so a change here
// resizes all four; the clocks card has its own.
constexpr Integer cPayrollWidth = 1000;
constexpr Integer cPayrollHeight = 560;
// DateEdit, EmployeeEdit and NoteEdit each begin a row of the payroll header; a fourth row needs
// this raised so that the grid starts below it.
constexpr Integer cPayrollHeaderRows = 3;

// vWork, or the user told why it was refused; whether it ran through.
bool SalToldWhenRefused(const std::function<void()>& vWork) {
    // Nothing is undone on a failure: what vWork changed before it threw stays changed. An
    // exception not derived from std::exception is not caught and passes through to the caller.
    try {
        vWork();
        return true;
    } catch (const std::exception& error) {
        prmClasses::MsgBox()->MsgError(error.what());
        return false;
    }
}

// The employees ticked in the picker appended to vGrid, the form put into editing first.
bool SalPickEmployees(TvqeMunimentForm& vForm, TsalDBGrid& vGrid) {
    TKeyArray picked;
    // A cancelled picker leaves here, before Edit, so a document that was only being browsed stays
    // in browse.
    if (!salSelectEmployees::DoSelectEmployees(picked)) return false;
    // Only a browsed form needs Edit; one already being edited or newly inserted is left in its
    // state.
    if (vForm.DBState() == dbsBrowse) vForm.Edit();
    vGrid.LoadEmployees(picked);
    // The lines came from code and not from typing, so the grid is marked changed by hand;
    // otherwise the new lines could be passed over at save.
    vGrid.SetModified(true);
    vGrid.Invalidate();
    return true;
}

} // namespace

// ---- the payroll --------------------------------------------------------------------------------

TsalaryplugPayrollForm::TsalaryplugPayrollForm() : FGrid(rtl::New<TsalPayrollGrid>()), Grid(*FGrid) {
    // These tell the base document form which columns of Payrolls hold the journal and the
    // muniment. They carry the same prefix as the ID field, and the other documents set their own
    // pair in the same way.
    FJournalField = "ProlJournal";
    FMunimentField = "ProlMuniment";
    SetName("PayrollForm");
    SetCaption(prmLangs::_("مسير الرواتب"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "ProlDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(CalcWayEdit, this, "CalcWayEdit", "ProlCalcWay", "طريقة الاحتساب", 1, 0);
    vqaPlace::Labelled(EmployeeEdit, this, "EmployeeEdit", "ProlEmployee", "الموظف", 0, 1);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "ProlBranch", "الفرع", 1, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "ProlNote", "ملاحظات", 0, 2, 2 * vqaPlace::ColumnWidth + 16);
    EmployeeEdit.SetLeach(lchChilds);
    // The grid starts 4 units below the three header rows and takes the height that is left, 560
    // less gridTop, so it reaches the bottom edge of the form.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cPayrollHeaderRows + 4;
    SetClientSize(cPayrollWidth, cPayrollHeight);
    Grid.SetName("PayrollGrid");
    Grid.SetParent(this);
    Grid.SetBounds(0, gridTop, cPayrollWidth, cPayrollHeight - gridTop);
    // Called once the edits and the grid have their places, since it works from those positions
    // and from the BiDiMode set above.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The edits and the grid are members and are destroyed before the base form, so they are taken off
// it here, after BeforeDestruction has run with the whole object still alive.
TsalaryplugPayrollForm::~TsalaryplugPayrollForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &CalcWayEdit, &EmployeeEdit, &BranchEdit, &NoteEdit, &Grid});
}

void TsalaryplugPayrollForm::InitDBInfo(TprmDBInfo& Info) {
    TsalMunimentForm::InitDBInfo(Info);
    Info.TableName = "Payrolls";
    Info.IDField = "ProlID";
    Info.DefaultControl = &DateEdit;
}

void TsalaryplugPayrollForm::InitPostValidators() {
    TsalMunimentForm::InitPostValidators();
    // A date value of 0 counts as no date, and the check fails when the condition is true. The
    // grid's checks follow, so a payroll has to pass both.
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_(salGrids::PayrollNoDateMessage), vkError,
                             &DateEdit);
    Grid.InitPostValidators();
}

// Computes the lines from the header: the date, calculation way, employee and branch are passed as
// they stand, with 0 for a lookup left empty. Editing begins before the computation, so the form
// stays in editing even when Fill is refused and the method returns false.
bool TsalaryplugPayrollForm::FillClick() {
    if (DBState() == dbsBrowse) Edit();
    const bool filled = SalToldWhenRefused([this] {
        Grid.Fill(DateEdit.AsDate(), static_cast<Integer>(CalcWayEdit.Data()),
                  static_cast<Integer>(EmployeeEdit.Data()), static_cast<Integer>(BranchEdit.Data()));
    });
    // Runs after a refusal as well, so the grid shows whatever state Fill left. At least one row
    // is kept: a count of 0 becomes 1, which leaves a line to type in, while a count of 7 stays 7.
    Grid.SetRows(std::max<Integer>(Grid.RowCount(), 1));
    Grid.Invalidate();
    return filled;
}

// The base registers its own tools first and these follow. The handlers capture this form and drop
// the click's result, as a link has no use for it.
void TsalaryplugPayrollForm::DoBuildLinks(TprmDBState State) {
    TsalMunimentForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "احتساب", [this](TToolLink*) { (void)FillClick(); }, Int64(0), true);
    (void)RegisterToolLink(
        "العمليات", [this](TToolLink*) { (void)AuditsClick(); }, Int64(0), true);
}

// A document not yet saved has ID 0 and no entries to show, so the answer is false and no window
// is opened.
bool TsalaryplugPayrollForm::AuditsClick() {
    return ID() != 0 && salProlAudis::DoShowProlAudits(ID());
}

// ---- the furloughs -------------------------------------------------------------------------------

TsalaryplugFurloughsForm::TsalaryplugFurloughsForm(std::unique_ptr<TsalEpfItemsGrid> vGrid, const char* vCaption)
    : FGrid(std::move(vGrid)), Grid(*FGrid) {
    // The grid is handed in by the derived form and owned from here on. It must not be null,
    // because the Grid reference is bound to it at once.
    FJournalField = "EpfJournal";
    FMunimentField = "EpfMuniment";
    SetName("FurloughsForm");
    SetCaption(prmLangs::_(vCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "EpfDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "EpfNote", "ملاحظات", 1, 0);
    // New lines take the document's date.
    DateEdit.OnChange = [this] { Grid.SetEpfDate(DateEdit.AsDate()); };
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight + 4;
    SetClientSize(cPayrollWidth, cPayrollHeight);
    Grid.SetName("FurloughsGrid");
    Grid.SetParent(this);
    Grid.SetBounds(0, gridTop, cPayrollWidth, cPayrollHeight - gridTop);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugFurloughsForm::~TsalaryplugFurloughsForm() {
    BeforeDestruction();
    // The handler reaches the grid through this form, so it is removed before the controls are
    // detached; a change raised during teardown then has nowhere to go.
    DateEdit.OnChange = nullptr;
    vqaPlace::Detach({&DateEdit, &NoteEdit, &Grid});
}

void TsalaryplugFurloughsForm::InitDBInfo(TprmDBInfo& Info) {
    TsalMunimentForm::InitDBInfo(Info);
    Info.TableName = "EmpFurloughs";
    Info.IDField = "EpfID";
    Info.DefaultControl = &DateEdit;
}

void TsalaryplugFurloughsForm::InitPostValidators() {
    TsalMunimentForm::InitPostValidators();
    Grid.InitPostValidators();
}

// The change handler covers later edits of the date. The grid is also given the date once here,
// after the base start-up, so its first new lines do not depend on a change event having been
// raised.
void TsalaryplugFurloughsForm::DoStartUp() {
    TsalMunimentForm::DoStartUp();
    Grid.SetEpfDate(DateEdit.AsDate());
}

// Each employee picked becomes lines of the grid through the shared helper; false means that the
// picker was cancelled and nothing was touched.
bool TsalaryplugFurloughsForm::PickEmployeesClick() {
    return SalPickEmployees(*this, Grid);
}

void TsalaryplugFurloughsForm::DoBuildLinks(TprmDBState State) {
    TsalMunimentForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "اختيار الموظف", [this](TToolLink*) { (void)PickEmployeesClick(); }, Int64(0), true);
}

// The hour and day forms differ only in the grid they pass and in the caption. The table, the
// columns and the form name come from the base, so both kinds are kept in EmpFurloughs.
TsalaryplugHourFurloughsForm::TsalaryplugHourFurloughsForm()
    : TsalaryplugFurloughsForm(rtl::New<TsalEpfHourItemsGrid>(), "اجازات بالساعات") {}

TsalaryplugDayFurloughsForm::TsalaryplugDayFurloughsForm()
    : TsalaryplugFurloughsForm(rtl::New<TsalEpfDayItemsGrid>(), "اجازات بالايام") {}

// ---- the incidents -------------------------------------------------------------------------------

TsalaryplugIncidentsForm::TsalaryplugIncidentsForm() : FGrid(rtl::New<TsalIncidentsGrid>()), Grid(*FGrid) {
    FJournalField = "IncdJournal";
    FMunimentField = "IncdMuniment";
    SetName("IncidentsForm");
    SetCaption(prmLangs::_("مؤثرات الرواتب"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "IncdDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "IncdNote", "ملاحظات", 1, 0);
    // One header row is enough here, as the date and the note share it; the grid takes the rest of
    // the form.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight + 4;
    SetClientSize(cPayrollWidth, cPayrollHeight);
    Grid.SetName("IncidentsGrid");
    Grid.SetParent(this);
    Grid.SetBounds(0, gridTop, cPayrollWidth, cPayrollHeight - gridTop);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugIncidentsForm::~TsalaryplugIncidentsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &NoteEdit, &Grid});
}

void TsalaryplugIncidentsForm::InitDBInfo(TprmDBInfo& Info) {
    TsalMunimentForm::InitDBInfo(Info);
    Info.TableName = "Incidents";
    Info.IDField = "IncdID";
    Info.DefaultControl = &DateEdit;
}

// The form adds no check of its own beyond the base's; what makes an incident line acceptable is
// decided by the grid.
void TsalaryplugIncidentsForm::InitPostValidators() {
    TsalMunimentForm::InitPostValidators();
    Grid.InitPostValidators();
}

bool TsalaryplugIncidentsForm::PickEmployeesClick() {
    return SalPickEmployees(*this, Grid);
}

// As on the payroll, a document with ID 0 has not been saved and has no entries to open.
bool TsalaryplugIncidentsForm::AuditsClick() {
    return ID() != 0 && salIncdAudis::DoShowIncdAudits(ID());
}

void TsalaryplugIncidentsForm::DoBuildLinks(TprmDBState State) {
    TsalMunimentForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "اختيار الموظف", [this](TToolLink*) { (void)PickEmployeesClick(); }, Int64(0), true);
    (void)RegisterToolLink(
        "العمليات", [this](TToolLink*) { (void)AuditsClick(); }, Int64(0), true);
}

// ---- the employee times --------------------------------------------------------------------------

TsalaryplugAttendsForm::TsalaryplugAttendsForm() : FGrid(rtl::New<TsalEptItemsGrid>()), Grid(*FGrid) {
    FJournalField = "EptJournal";
    FMunimentField = "EptMuniment";
    SetName("EmpAttendsForm");
    SetCaption(prmLangs::_("دوام الموظفين"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "EptDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "EptNote", "ملاحظات", 1, 0);
    // These two dates and the employee below have no field name, so they are not bound to a
    // column. They only set the range for the two loading tools and are not saved with the
    // document.
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 1);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 1, 1);
    vqaPlace::Labelled(EmployeeEdit, this, "EmployeeEdit", nullptr, "الموظف", 0, 2);
    EmployeeEdit.SetLeach(lchChilds);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * 3 + 4;
    SetClientSize(cPayrollWidth, cPayrollHeight);
    Grid.SetName("EptItemsGrid");
    Grid.SetParent(this);
    Grid.SetBounds(0, gridTop, cPayrollWidth, cPayrollHeight - gridTop);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugAttendsForm::~TsalaryplugAttendsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &NoteEdit, &FromDateEdit, &ToDateEdit, &EmployeeEdit, &Grid});
}

void TsalaryplugAttendsForm::InitDBInfo(TprmDBInfo& Info) {
    TsalMunimentForm::InitDBInfo(Info);
    Info.TableName = "EmpTimes";
    Info.IDField = "EptID";
    Info.DefaultControl = &DateEdit;
}

void TsalaryplugAttendsForm::InitPostValidators() {
    TsalMunimentForm::InitPostValidators();
    Grid.InitPostValidators();
}

// Brings attendance into the lines for the range in the header. The form enters editing before the
// work starts, so it stays in editing when the load is refused.
bool TsalaryplugAttendsForm::LoadAttendsClick() {
    if (DBState() == dbsBrowse) Edit();
    return SalToldWhenRefused([this] {
        const Integer employee = static_cast<Integer>(EmployeeEdit.Data());
        const TDateTime from = FromDateEdit.AsDate();
        const TDateTime to = ToDateEdit.AsDate();
        TsalAgent* agent = salClasses::salAgent();
        // With an employee chosen the grid does the loading itself. With none, the agent gathers
        // the attendance of the range and the grid is given the result; without an agent the grid
        // is asked even for employee 0. When no employee is chosen and the first date is after the
        // last, neither call is made and the present lines stay.
        if (employee != 0 || agent == nullptr)
            Grid.LoadAttends(employee, from, to);
        else if (from.Value <= to.Value)
            Grid.LoadAttends(agent->CreateAttendsArr(from, rtl::EndOfTheDay(to)), rtl::EndOfTheDay(to));
        // Inside the guarded work, unlike in the payroll's FillClick, so this is skipped when
        // loading throws. An empty result still leaves one row.
        Grid.SetRows(std::max<Integer>(Grid.RowCount(), 1));
        Grid.Invalidate();
    });
}

// Fills lines from the shift instead of from recorded attendance, over the same employee and
// dates. The values are passed unchecked; if the grid refuses them by throwing, the user sees its
// message and the method returns false.
bool TsalaryplugAttendsForm::FillFromShiftClick() {
    if (DBState() == dbsBrowse) Edit();
    return SalToldWhenRefused([this] {
        Grid.FillEmp(static_cast<Integer>(EmployeeEdit.Data()), FromDateEdit.AsDate(), ToDateEdit.AsDate());
        Grid.SetRows(std::max<Integer>(Grid.RowCount(), 1));
        Grid.Invalidate();
    });
}

void TsalaryplugAttendsForm::DoBuildLinks(TprmDBState State) {
    TsalMunimentForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "تحميل الحضور", [this](TToolLink*) { (void)LoadAttendsClick(); }, Int64(0), true);
    (void)RegisterToolLink(
        "من الوردية", [this](TToolLink*) { (void)FillFromShiftClick(); }, Int64(0), true);
}

// ---- the clocks card ----------------------------------------------------------------------------

TsalaryplugClocksForm::TsalaryplugClocksForm() {
    SetName("AttendClocksForm");
    SetCaption(prmLangs::_("ساعات الحضور"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "AttcName", "الاسم", 0, 0);
    vqaPlace::Labelled(DriverBox, this, "DriverBox", "AttcGuid", "نوع الساعة", 1, 0);
    vqaPlace::Labelled(HostEdit, this, "HostEdit", "AttcHost", "عنوان الشبكة", 0, 1);
    vqaPlace::Labelled(PortEdit, this, "PortEdit", "AttcPort", "المنفذ", 1, 1);
    vqaPlace::Labelled(BaudEdit, this, "BaudEdit", "AttcBaud", "سرعة الاتصال", 0, 2);
    vqaPlace::Labelled(KeyEdit, this, "KeyEdit", "AttcKey", "مفتاح الساعة", 1, 2);
    vqaPlace::Labelled(SuspendChk, this, "SuspendChk", "AttcSuspend", "موقوفة", 0, 3);
    vqaPlace::Labelled(AutoClearChk, this, "AutoClearChk", "AttcAutoClearLog", "مسح سجل الساعة بعد الجمع", 1, 3);
    // The clock types are put in the box during construction, so they are there to choose from
    // before start-up puts a record on the card.
    DriverBox.RebuildItems();
    SetClientSize(2 * vqaPlace::ColumnWidth + 40, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugClocksForm::~TsalaryplugClocksForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &DriverBox, &HostEdit, &PortEdit, &BaudEdit, &KeyEdit, &SuspendChk, &AutoClearChk});
}

void TsalaryplugClocksForm::InitDBInfo(TprmDBInfo& Info) {
    TsalDBForm::InitDBInfo(Info);
    Info.TableName = "AttendClocks";
    Info.IDField = "AttcID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TAttendClocksEdit>()); };
}

// Two things are required: a name that is more than spaces, and a clock type, where an item index
// below 0 means that none is chosen. The address, port, speed and key are not checked here.
void TsalaryplugClocksForm::InitPostValidators() {
    TsalDBForm::InitPostValidators();
    (void)TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_("messages->msgEmptyName"), vkError,
                                   &NameEdit);
    (void)TprmValidateItem::Create(DriverBox.ItemIndex() < 0, prmLangs::_("اختر نوع الساعة"), vkError, &DriverBox);
}

// The key's privilege is listed only when a collection is given. Its name has to stay the one
// KeyAllowed asks about, or granting it would not open the field.
void TsalaryplugClocksForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TsalDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges != nullptr) TPrivilege::Create(vPrivileges, salaryplugForms::KeyPrivilege);
}

bool TsalaryplugClocksForm::KeyAllowed() {
    return vqeDBCtrls::FormIsAllow(this, salaryplugForms::KeyPrivilege);
}

void TsalaryplugClocksForm::DoStartUp() {
    TsalDBForm::DoStartUp();
    // The key lets anyone who has it read and clear the clock: only users
    // given the privilege see it. It is still read and written back as it
    // was, so a save by another user keeps it.
    const bool allowed = KeyAllowed();
    // The field is both hidden and disabled, so a user without the privilege can neither see it
    // nor reach it with the keyboard. This is decided once, at start-up, so a privilege granted
    // later shows when the card is next opened.
    KeyEdit.SetVisible(allowed);
    KeyEdit.SetEnabled(allowed);
}
