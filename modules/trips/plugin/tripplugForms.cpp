/*
 * Builds the trips reports' parameter forms and the screens for a trip order, for activating buses
 * and for paying their expenses. Controls are laid out in code on the rows and columns of
 * vqaPlace, and a form's size follows from its row count or from fixed constants. Report values
 * flow from the edits into named parameters, with derived forms adding to what the base form
 * wrote. The activation and payment screens share one cycle: read the grid, validate, write inside
 * an exception guard, read again. Destructors unhook the controls before the members that hold
 * them are destroyed.
 */
#include "modules/trips/plugin/tripplugForms.h"

#include "modules/trips/trsClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <exception>

namespace {

// With these sizes the order's legs grid is 960 - 220 - 4 = 736 wide and the bus grid starts at
// 740, which leaves a gap of 4 and ends flush with the form at 960.
constexpr Integer cTripsWidth = 960;
constexpr Integer cTripsHeight = 520;
// The top of the legs and bus grids is worked out from this count, so a further row of edits needs
// it raised or the grids would cover them. cDayHeaderRows does the same for the activation and
// payment screens.
constexpr Integer cOrderHeaderRows = 3;
constexpr Integer cBusesWidth = 220;
constexpr Integer cDayHeaderRows = 1;

// The caller sets the bounds afterwards, and the row count where it needs one. vHint goes through
// the language look-up, while vName is used as it stands.
void PlaceGrid(TprmCustomGrid& vGrid, TWinControl* vParent, const char* vName, const char* vHint) {
    vGrid.SetName(vName);
    vGrid.SetParent(vParent);
    vGrid.SetHint(prmLangs::_(vHint));
    vGrid.SetRowHeight(21);
    vGrid.SetScrollBars(TprmCustomScrollControl::ssBoth);
}

// vWork, or the user told why it was refused; whether it ran through.
bool ShownWhenRefused(const std::function<void()>& vWork) {
    // Only exceptions derived from std::exception are turned into a message; others pass on to the
    // caller. Nothing is undone here, so false just means that vWork stopped part way.
    try {
        vWork();
        return true;
    } catch (const std::exception& error) {
        prmClasses::MsgBox()->MsgError(error.what());
        return false;
    }
}

} // namespace

// ---- the reports' parameters ----------------------------------------------------------------

TtripplugReportForm::TtripplugReportForm() : FKindsBox(rtl::New<TTripsMunListBox>()), KindsBox(*FKindsBox) {
    // KindsBox refers to the object that FKindsBox owns. Members are initialised in the order of
    // their declaration, so FKindsBox must stay declared above KindsBox in the class.
    SetName("tripplugReportForm");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "العميل", 0, 0);
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 1);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 0, 2);
    // The list box's label is not looked up with the edits' ones.
    vqaPlace::Labelled(KindsBox, this, "KindsBox", nullptr, prmLangs::_("المستندات").c_str(), 1, 0);
    // The list box fills column 1 beside rows 0 to 2 (the customer and the two dates). The next
    // edit of that column therefore starts on row 3.
    KindsBox.SetBounds(KindsBox.Left(), KindsBox.Top(), KindsBox.Width(), vqaPlace::RowHeight * 2 + 24);
    vqaPlace::Labelled(NumberEdit, this, "NumberEdit", nullptr, "الرقم", 0, 3);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", nullptr, "الوثيقة", 1, 3);
    vqaPlace::Labelled(FromEdit, this, "FromEdit", nullptr, "من", 0, 4);
    vqaPlace::Labelled(ToEdit, this, "ToEdit", nullptr, "الى", 1, 4);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", nullptr, "ملاحظات", 0, 5, 2 * vqaPlace::ColumnWidth + 16);
    // Rows 0 to 5 are taken above. Derived constructors run after this one and go on from row 6,
    // so a filter row added here must raise this number too.
    FRow = 6;
    Finish();
}

// The edits are members of this class and are destroyed before the base form's destructor runs.
// Detaching them first keeps the form from holding on to controls that no longer exist; a control
// added to the class belongs in this list as well.
TtripplugReportForm::~TtripplugReportForm() {
    BeforeDestruction();
    vqaPlace::Detach(
        {&AccEdit, &FromDateEdit, &ToDateEdit, &KindsBox, &NumberEdit, &DocEdit, &FromEdit, &ToEdit, &NoteEdit});
}

// Works the size out afresh from FRow, so a derived constructor can call it again after adding
// rows: the height covers 6 rows here, 7 on the schedule form and 9 on the buses form. The width
// is two columns, the gap of 16 between them and FirstLeft on both sides.
void TtripplugReportForm::Finish() {
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  vqaPlace::FirstTop + vqaPlace::RowHeight * FRow + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TtripplugReportForm::DoShow() {
    TtrsReportForm::DoShow();
    // The kinds are loaded when the form is shown, so building the form alone does not load them.
    KindsBox.LoadItems();
}

// Derived forms call this before they add their own values. The parameter names are the link to
// the reports, so one renamed here must be renamed where the report reads it. A look-up edit with
// nothing picked gives the id 0, and the texts lose their outer blanks.
void TtripplugReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TtrsReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Account")->SetAsInteger(static_cast<Integer>(AccEdit.Data()));
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    vParams->GetParam("Number")->SetAsString(rtl::Trim(NumberEdit.Text()));
    vParams->GetParam("Doc")->SetAsString(rtl::Trim(DocEdit.Text()));
    vParams->GetParam("Note")->SetAsString(rtl::Trim(NoteEdit.Text()));
    vParams->GetParam("From")->SetAsInteger(static_cast<Integer>(FromEdit.Data()));
    vParams->GetParam("To")->SetAsInteger(static_cast<Integer>(ToEdit.Data()));
    // The kinds travel as a piece of SQL made by the list box, not as an id like the look-ups
    // above.
    vParams->GetParam("Muniments")->SetAsString(KindsBox.GetSQL());
}

// The base constructor has already run and left FRow at 6, so both controls here share row 6, and
// Finish then sizes the form for 7 rows.
TtripplugScheduleReportForm::TtripplugScheduleReportForm() {
    SetName("tripplugScheduleReportForm");
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "يوم الرحلات", 0, FRow);
    DateEdit.SetAsDate(rtl::Date());
    vqaPlace::Labelled(RepeatCountChk, this, "RepeatCountChk", nullptr, "سطر لكل حافلة", 1, FRow);
    ++FRow;
    Finish();
}

// Detaches this level's two controls; the base destructor runs next and detaches the filters it
// placed itself.
TtripplugScheduleReportForm::~TtripplugScheduleReportForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &RepeatCountChk});
}

void TtripplugScheduleReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TtripplugReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Date")->SetAsDateTime(DateEdit.AsDate());
    vParams->GetParam("RepeatCount")->SetAsBoolean(RepeatCountChk.Checked());
}

// Adds rows 6, 7 and 8 below the common filters, which leaves FRow at 9 for Finish.
TtripplugBusesReportForm::TtripplugBusesReportForm() {
    SetName("tripplugBusesReportForm");
    vqaPlace::Labelled(BusTypeEdit, this, "BusTypeEdit", nullptr, "النوع", 0, FRow);
    vqaPlace::Labelled(BusEdit, this, "BusEdit", nullptr, "الحافلة", 1, FRow);
    BusEdit.SetLeach(lchChilds);
    // Picking a bus type hands its id on to the bus look-up, so the two filters stay in step.
    BusTypeEdit.OnDataChanged = [this] { BusEdit.SetBusType(static_cast<Integer>(BusTypeEdit.Data())); };
    ++FRow;
    vqaPlace::Labelled(DriverEdit, this, "DriverEdit", nullptr, "السائق", 0, FRow);
    vqaPlace::Labelled(ShowAllChk, this, "ShowAllChk", nullptr, "المسارات بلا حافلات", 1, FRow);
    ++FRow;
    vqaPlace::Labelled(TripFromDateEdit, this, "TripFromDateEdit", nullptr, "رحلات من", 0, FRow);
    vqaPlace::Labelled(TripToDateEdit, this, "TripToDateEdit", nullptr, "رحلات الى", 1, FRow);
    ++FRow;
    Finish();
}

TtripplugBusesReportForm::~TtripplugBusesReportForm() {
    BeforeDestruction();
    // The handler reaches BusEdit, which is declared after BusTypeEdit and so is destroyed before
    // it. Clearing the handler first means a late change of the type cannot call into a destroyed
    // control.
    BusTypeEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&BusTypeEdit, &BusEdit, &DriverEdit, &ShowAllChk, &TripFromDateEdit, &TripToDateEdit});
}

void TtripplugBusesReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TtripplugReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("BusType")->SetAsInteger(static_cast<Integer>(BusTypeEdit.Data()));
    vParams->GetParam("Bus")->SetAsInteger(static_cast<Integer>(BusEdit.Data()));
    vParams->GetParam("Driver")->SetAsInteger(static_cast<Integer>(DriverEdit.Data()));
    vParams->GetParam("TripFromDate")->SetAsDateTime(TripFromDateEdit.AsDate());
    // The picked day is passed on as it is; stretching it to the end of that day is not done here.
    vParams->GetParam("TripToDate")->SetAsDateTime(TripToDateEdit.AsDate());
    vParams->GetParam("ShowAll")->SetAsBoolean(ShowAllChk.Checked());
}

// ---- the trip order ------------------------------------------------------------------------

TtripplugOrderForm::TtripplugOrderForm()
    : FItemsGrid(rtl::New<TtrsTpoItemsGrid>()), FBusesGrid(rtl::New<TtrsTpoBusesGrid>()), ItemsGrid(*FItemsGrid),
      BusesGrid(*FBusesGrid) {
    // These fields belong to the base form and name the order's own columns for the journal and
    // the kind.
    FJournalField = "TpoJournal";
    FMunimentField = "TpoMuniment";
    SetName("TripOrderForm");
    SetCaption(prmLangs::_("امر رحلة"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // The fourth argument names the column of the order that the edit shows and stores. The report
    // forms pass nullptr there, as their edits belong to no record.
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "TpoDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "TpoAccount", "العميل", 1, 0);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DealerEdit, this, "DealerEdit", "TpoDealer", "الوكيل", 0, 1);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "TpoDoc", "الوثيقة", 1, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "TpoNote", "ملاحظات", 0, 2, 2 * vqaPlace::ColumnWidth + 16);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cOrderHeaderRows + 4;
    SetClientSize(cTripsWidth, cTripsHeight);
    PlaceGrid(ItemsGrid, this, "ItemsGrid", "المسارات");
    // The legs grid gets a fixed number of rows, unlike the activation and payment grids, whose
    // row count is set from their data after each read.
    ItemsGrid.SetRows(9999);
    ItemsGrid.SetBounds(0, gridTop, cTripsWidth - cBusesWidth - 4, cTripsHeight - gridTop);
    PlaceGrid(BusesGrid, this, "BusesGrid", "الحافلات");
    BusesGrid.SetBounds(cTripsWidth - cBusesWidth, gridTop, cBusesWidth, cTripsHeight - gridTop);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugOrderForm::~TtripplugOrderForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &AccEdit, &DealerEdit, &DocEdit, &NoteEdit, &ItemsGrid, &BusesGrid});
}

// The base fills Info first and the order's values are set on top; in the reverse order the base
// could overwrite them.
void TtripplugOrderForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "TripOrders";
    Info.IDField = "TpoID";
    Info.DefaultControl = &AccEdit;
}

void TtripplugOrderForm::DoStartUp() {
    TvqaMunimentForm::DoStartUp();
    // A new order made on a screen that holds none is not cleared first.
    if (ID() == 0) BusesGrid.FillGrid({});
    ItemsGrid.FitDateColumns();
}

// Puts the legs grid's checks beside the form's own, so a bad leg is caught by the same validation
// as a bad header.
void TtripplugOrderForm::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    ItemsGrid.InitPostValidators();
}

// ---- activating a day's buses ------------------------------------------------------------------

TtripplugActivateForm::TtripplugActivateForm() : FGrid(rtl::New<TtrsTripActivateGrid>()), Grid(*FGrid) {
    SetName("TripActivateForm");
    SetCaption(prmLangs::_("تفعيل الرحلات"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cTripsWidth, cTripsHeight);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 0);
    DateEdit.SetAsDate(rtl::Date());
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cDayHeaderRows + 4;
    PlaceGrid(Grid, this, "ActivateGrid", "الحافلات");
    Grid.SetBounds(0, gridTop, cTripsWidth, cTripsHeight - gridTop);
    // Hooked up after today's date has been set above, so that first value does not start a read.
    DateEdit.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugActivateForm::~TtripplugActivateForm() {
    BeforeDestruction();
    // The handler runs Reload, which uses the grid, so it is cleared before the controls are
    // detached.
    DateEdit.OnChange = nullptr;
    vqaPlace::Detach({&DateEdit, &Grid});
}

void TtripplugActivateForm::DoStartUp() {
    TtrsForm::DoStartUp();
    BuildLinks();
    Reload();
}

// Does nothing while the form is starting. A failed read is shown to the user, and the grid is
// still resized and repainted with whatever rows it holds.
void TtripplugActivateForm::Reload() {
    if (Starting()) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Date", TValue::From(DateEdit.AsDate()));
    (void)ShownWhenRefused([&] { Grid.ReadData(params); });
    // A solid grid shows the rows it holds and no empty ones.
    Grid.SetRows(std::max<Integer>(Grid.RowCount(), 1));
    Grid.Invalidate();
}

// The grid's checks are registered first, then run together by the validator; a failed check stops
// the save before anything is written. After a write the day is read again, so that the list shows
// what is still to activate.
bool TtripplugActivateForm::SaveClick() {
    Grid.InitPostValidators();
    if (!prmEngines::Validator()->Validate()) return false;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Date", TValue::From(DateEdit.AsDate()));
    if (!ShownWhenRefused([&] { Grid.WriteData(params); })) return false;
    Reload();
    return true;
}

void TtripplugActivateForm::DoBuildLinks() {
    TtrsForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink(
        "تخزين", [this](TToolLink*) { (void)SaveClick(); }, Int64(0), true);
    (void)RegisterToolLink(
        "تحديث", [this](TToolLink*) { Reload(); }, Int64(0), true);
}

// ---- paying the buses' expenses ------------------------------------------------------------------

TtripplugPayForm::TtripplugPayForm() : FGrid(rtl::New<TtrsTripsPayGrid>()), Grid(*FGrid) {
    SetName("TripsPayForm");
    SetCaption(prmLangs::_("تسديد مصاريف الحافلات"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cTripsWidth, cTripsHeight);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 0);
    // The date is only the day the payment is written on. ReadData takes no date, so a change here
    // needs no handler and starts no read, unlike on the activation screen.
    DateEdit.SetAsDate(rtl::Date());
    vqaPlace::Labelled(CashEdit, this, "CashEdit", nullptr, "الصندوق", 1, 0);
    CashEdit.SetLeach(lchChilds);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cDayHeaderRows + 4;
    PlaceGrid(Grid, this, "PayGrid", "الحافلات");
    Grid.SetBounds(0, gridTop, cTripsWidth, cTripsHeight - gridTop);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugPayForm::~TtripplugPayForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &CashEdit, &Grid});
}

// Offers the cash account of the payment kind that opened the screen. Without parameters, without
// a session, or with a kind that is not a trips payment kind, item stays null and the edit is left
// alone.
void TtripplugPayForm::DoParamsChanged() {
    TtrsForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    const Integer kind = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    TvqeSession* session = vqeSession();
    const auto* item = session != nullptr && kind != 0
                           ? dynamic_cast<const TTripsPayMuniment*>(session->Muniments().GetMunItem(kind))
                           : nullptr;
    // An account of 0 means the kind names none, so it must not wipe out a choice already in the
    // edit.
    if (item != nullptr && item->AccCash() != 0) CashEdit.SetData(item->AccCash());
}

void TtripplugPayForm::DoStartUp() {
    TtrsForm::DoStartUp();
    BuildLinks();
    Reload();
}

void TtripplugPayForm::Reload() {
    if (Starting()) return;
    (void)ShownWhenRefused([&] { Grid.ReadData(); });
    // An empty result still leaves one row: 0 rows read gives 1, 5 rows read gives 5.
    Grid.SetRows(std::max<Integer>(Grid.RowCount(), 1));
    Grid.Invalidate();
}

// The first argument of Create is the condition that counts as an error, here a cash account of 0.
// The check is registered against CashEdit and stops the payment before WriteData is reached. True
// means the write ran without an exception and the list was read again.
bool TtripplugPayForm::PayClick() {
    TprmValidateItem::Create(CashEdit.Data() == 0, prmLangs::_("Empty Account"), vkError, &CashEdit);
    if (!prmEngines::Validator()->Validate()) return false;
    if (!ShownWhenRefused([&] { Grid.WriteData(static_cast<Integer>(CashEdit.Data()), DateEdit.AsDate()); }))
        return false;
    Reload();
    return true;
}

void TtripplugPayForm::DoBuildLinks() {
    TtrsForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink(
        "تسديد", [this](TToolLink*) { (void)PayClick(); }, Int64(0), true);
    (void)RegisterToolLink(
        "تحديد الكل", [this](TToolLink*) { Grid.UpdateRowsSelected(true); }, Int64(0), true);
    (void)RegisterToolLink(
        "الغاء التحديد", [this](TToolLink*) { Grid.UpdateRowsSelected(false); }, Int64(0), true);
}
