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
#include "platform/toolkit/tkForms.h"

#include <exception>

namespace {

constexpr Integer cTripsWidth = 960;
constexpr Integer cTripsHeight = 520;
constexpr Integer cOrderHeaderRows = 3;
constexpr Integer cBusesWidth = 220;
constexpr Integer cDayHeaderRows = 1;

void PlaceGrid(TprmCustomGrid& vGrid, TWinControl* vParent, const char* vName, const char* vHint) {
    vGrid.SetName(vName);
    vGrid.SetParent(vParent);
    vGrid.SetHint(prmLangs::_(vHint));
    vGrid.SetRowHeight(21);
    vGrid.SetScrollBars(TprmCustomScrollControl::ssBoth);
}

// vWork, or the user told why it was refused; whether it ran through.
bool ShownWhenRefused(const std::function<void()>& vWork) {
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

TtripplugReportForm::TtripplugReportForm() {
    SetName("tripplugReportForm");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(560, 320);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// ---- the trip order ------------------------------------------------------------------------

TtripplugOrderForm::TtripplugOrderForm()
    : FItemsGrid(rtl::New<TtrsTpoItemsGrid>()), FBusesGrid(rtl::New<TtrsTpoBusesGrid>()), ItemsGrid(*FItemsGrid),
      BusesGrid(*FBusesGrid) {
    FJournalField = "TpoJournal";
    FMunimentField = "TpoMuniment";
    SetName("TripOrderForm");
    SetCaption(prmLangs::_("امر رحلة"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "TpoDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "TpoAccount", "العميل", 1, 0);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DealerEdit, this, "DealerEdit", "TpoDealer", "الوكيل", 0, 1);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "TpoDoc", "الوثيقة", 1, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "TpoNote", "ملاحظات", 0, 2, 2 * vqaPlace::ColumnWidth + 16);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cOrderHeaderRows + 4;
    SetClientSize(cTripsWidth, cTripsHeight);
    PlaceGrid(ItemsGrid, this, "ItemsGrid", "المسارات");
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

void TtripplugOrderForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "TripOrders";
    Info.IDField = "TpoID";
    Info.DefaultControl = &AccEdit;
}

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
    DateEdit.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugActivateForm::~TtripplugActivateForm() {
    BeforeDestruction();
    DateEdit.OnChange = nullptr;
    vqaPlace::Detach({&DateEdit, &Grid});
}

void TtripplugActivateForm::DoStartUp() {
    TtrsForm::DoStartUp();
    BuildLinks();
    Reload();
}

void TtripplugActivateForm::Reload() {
    if (Starting()) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Date", TValue::From(DateEdit.AsDate()));
    (void)ShownWhenRefused([&] { Grid.ReadData(params); });
    // A solid grid shows the rows it holds and no empty ones.
    Grid.SetRows(std::max<Integer>(Grid.RowCount(), 1));
    Grid.Invalidate();
}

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
    (void)RegisterToolLink("تخزين", [this](TToolLink*) { (void)SaveClick(); }, Int64(0), true);
    (void)RegisterToolLink("تحديث", [this](TToolLink*) { Reload(); }, Int64(0), true);
}

// ---- paying the buses' expenses ------------------------------------------------------------------

TtripplugPayForm::TtripplugPayForm() : FGrid(rtl::New<TtrsTripsPayGrid>()), Grid(*FGrid) {
    SetName("TripsPayForm");
    SetCaption(prmLangs::_("تسديد مصاريف الحافلات"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cTripsWidth, cTripsHeight);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 0);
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

void TtripplugPayForm::DoParamsChanged() {
    TtrsForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    const Integer kind = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    TvqeSession* session = vqeSession();
    const auto* item = session != nullptr && kind != 0
                           ? dynamic_cast<const TTripsPayMuniment*>(session->Muniments().GetMunItem(kind))
                           : nullptr;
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
    Grid.SetRows(std::max<Integer>(Grid.RowCount(), 1));
    Grid.Invalidate();
}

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
    (void)RegisterToolLink("تسديد", [this](TToolLink*) { (void)PayClick(); }, Int64(0), true);
    (void)RegisterToolLink("تحديد الكل", [this](TToolLink*) { Grid.UpdateRowsSelected(true); }, Int64(0), true);
    (void)RegisterToolLink("الغاء التحديد", [this](TToolLink*) { Grid.UpdateRowsSelected(false); }, Int64(0), true);
}
