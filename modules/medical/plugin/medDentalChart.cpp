/*
 * Shows a patient's teeth, the treatments of the selected tooth and a menu of the clinic's
 * services, and creates or edits bills from them. DoParamsUpdated takes the visit's values from
 * the parameters, then builds the menu and loads the denture. Selecting a tooth fills the grid
 * through ToothChanged; a menu click makes a bill for that tooth, a double click in the grid edits
 * one, and a successful change reloads the denture. A chart object registered at load opens this
 * form or its calibration.
 */
#include "modules/medical/plugin/medDentalChart.h"

#include "modules/medical/medClasses.h"
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medEditDentalChart.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "platform/toolkit/tkForms.h"

#include <string>

TmedToothBillsGrid::TmedToothBillsGrid() {
    SetSolid(true);
    SetReadOnly(true);
    SetRowSelect(true);
    SetFullWidth(true);
}

void TmedToothBillsGrid::CreateColumns() {
    TmedGrid::CreateColumns();
    IDColCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "IDCol", "IDCol", 100, "");
    IDColCol->SetReadOnly(true);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Name", "Name", 260, "");
    NameCol->SetReadOnly(true);
}

TmedDentalChartForm::TmedDentalChartForm()
    : FChart(rtl::New<TmedDBDenture>()), FGrid(rtl::New<TvqeDblClickable<TmedToothBillsGrid>>()), medDBDenture(*FChart),
      mdsvGrid(*FGrid) {
    SetName("medDentalChartForm");
    SetCaption(prmLangs::_("مخطط الاسنان"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(1057, 461);
    Toolbar.SetName("Toolbar");
    Toolbar.SetParent(this);
    Toolbar.SetBounds(0, 0, 1057, 28);
    Toolbar.SetAlign(alTop);
    medDBDenture.SetName("medDBDenture");
    medDBDenture.SetParent(this);
    medDBDenture.SetBounds(0, 30, 724, 406);
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(this);
    InfoControl.SetCaption(prmLangs::_("معلومات"));
    InfoControl.SetBounds(727, 30, 329, 112);
    InfoControl.SetItemHeight(24);
    mdsvGrid.SetName("mdsvGrid");
    mdsvGrid.SetParent(this);
    mdsvGrid.SetShowCaption(true);
    mdsvGrid.SetBounds(727, 142, 329, 294);
    medDBDenture.OnToothChanged = [this](TCustomDentures*, TToothIndex, TTooth& vTooth) { ToothChanged(vTooth); };
    mdsvGrid.OnDblClick = [this] { mdsvGridDblClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TmedDentalChartForm::~TmedDentalChartForm() {
    BeforeDestruction();
    // The callbacks hold this form, so they are cut before the controls are taken off it; a late
    // event then finds nothing to call.
    medDBDenture.OnToothChanged = nullptr;
    mdsvGrid.OnDblClick = nullptr;
    mdsvGrid.SetParent(nullptr);
    medDBDenture.SetParent(nullptr);
    InfoControl.SetParent(nullptr);
    Toolbar.SetParent(nullptr);
}

void TmedDentalChartForm::DoParamsUpdated() {
    TmedForm::DoParamsUpdated();
    const std::shared_ptr<IMiscParams>& params = Params();
    // Missing parameters give 0 here and an empty text below, so the form also opens without a
    // visit.
    const auto integer = [&params](const char* vName) {
        return params ? prmClasses::ParamAsInteger(params->ItemOfName(vName)) : 0;
    };
    const auto text = [&params](const char* vName) {
        return params ? prmClasses::ParamAsString(params->ItemOfName(vName)) : std::string();
    };
    TmedAgent* agent = medClasses::medAgent();
    // The map is emptied first, so without an agent no organs remain from an earlier call.
    FMapArr = TTeethArray();
    if (agent != nullptr) FMapArr = agent->BuildTeethMapArray();
    FPatient = integer("Patient");
    FDoctor = integer("Doctor");
    FClinic = integer("Clinic");
    FmsrvBills = integer("msrvBills");
    FReceiptMuniment = integer("ReceiptMuniment");
    FJournal = integer("Journal");
    // Needs FClinic from above, and BuildMenu below needs the group. A clinic of 0 is not looked
    // up.
    FSrvGroup = agent != nullptr && FClinic != 0 ? agent->LookupClncInfo(FClinic).SrvGroup : 0;
    const std::string age = agent != nullptr && FPatient != 0 ? agent->LookupPntAge(FPatient) : std::string();
    const std::string patient = text("PntName"), doctor = text("DrName"), clinic = text("ClncName");
    InfoControl.Fill([&](TLabelItems& Items) {
        Items.CreateLabel(prmLangs::_("Patient"), patient);
        Items.CreateLabel(prmLangs::_("Age"), age, clNone, clMaroon, true);
        Items.CreateLabel(prmLangs::_("Doctor"), doctor);
        Items.CreateLabel(prmLangs::_("Clinic"), clinic);
    });
    BuildMenu();
    Reload();
}

void TmedDentalChartForm::BuildMenu() {
    Toolbar.BeginUpdate();
    struct TEndUpdate {
        TTBXToolbar& Bar;
        ~TEndUpdate() { Bar.EndUpdate(); }
    } endUpdate{Toolbar};
    Toolbar.Items().Clear();
    TmedAgent* agent = medClasses::medAgent();
    // No visit's clinic, or a clinic without a service group: no services.
    if (agent == nullptr || FClinic == 0 || FSrvGroup == 0) return;
    // Data is the record's own id and Tag that of its parent, with 0 at the top level. A record
    // with Data 12 and Tag 5 is named _Item12 and goes under _Item5. Parents have to come before
    // their children, since a parent that is not found leaves the child on the bar itself.
    for (const TKeyRec& rec : agent->BuildMdsvTree(FSrvGroup)) {
        std::unique_ptr<TTBCustomItem> item;
        if (rec.HasHit())
            item = std::make_unique<TTBXSubmenuItem>();
        else
            item = std::make_unique<TTBXItem>();
        item->SetName("_Item" + std::to_string(rec.Data));
        // A service's own name, as the bar shows it.
        item->SetCaption(rec.Name);
        item->SetTag(rec.Data);
        item->SetDisplayMode(nbdmImageAndText);
        item->SetVisible(true);
        if (rec.HasHit() && rec.Tag == 0) {
            item->SetMinWidth(56);
            item->SetMinHeight(24);
        }
        // Only a service at the end of a branch makes a bill; a submenu just opens. The id travels
        // in the item's Tag.
        if (!rec.HasHit()) item->OnClick = [this](TTBCustomItem* Sender) { MdsvClick(Sender); };
        TTBCustomItem* parent = rec.Tag != 0 ? Toolbar.Items().Find("_Item" + std::to_string(rec.Tag)) : nullptr;
        (parent != nullptr ? static_cast<TTBCustomItem&>(*parent) : Toolbar.Items()).Add(std::move(item));
    }
}

void TmedDentalChartForm::Reload() {
    medDBDenture.Reload(Params());
}

// The organ of the selected tooth as the agent's map gives it, or 0 when no valid tooth is
// selected. The range is checked before the id is used as an index.
Integer TmedDentalChartForm::CurrentOrgan() const {
    const TToothID tooth = medDBDenture.Tooth().ToothID();
    return TTeethArray::IsToothID(tooth) ? FMapArr[tooth].ID : 0;
}

void TmedDentalChartForm::MdsvClick(TTBCustomItem* Sender) {
    const Integer service = Sender != nullptr ? static_cast<Integer>(Sender->Tag()) : 0;
    // The whole visit goes into the bill. The denture is reloaded only if one was made, so a
    // cancelled dialog leaves the view alone.
    if (medBillsCard::DoNewmedBill(FmsrvBills, FReceiptMuniment, FJournal, service, FPatient, FDoctor, FClinic,
                                   CurrentOrgan(), false, Params()))
        Reload();
}

void TmedDentalChartForm::mdsvGridDblClick() {
    // An empty grid has no active row to take a bill id from.
    if (mdsvGrid.RowCount() == 0) return;
    const Int64 bill = mdsvGrid.IDColCol->AsInt64();
    if (medBillsCard::DoEditmedBill(bill, FmsrvBills, FReceiptMuniment, Params())) Reload();
}

// Replaces the grid's rows with the treatments of the tooth just selected. The ids written here
// are the ones mdsvGridDblClick later passes on as bills.
void TmedDentalChartForm::ToothChanged(TTooth& vTooth) {
    const prmGrids::TUpdateScope update(mdsvGrid);
    mdsvGrid.Clear();
    mdsvGrid.SetCaption(vTooth.Data().Name);
    const TTreatments& treatments = vTooth.Treatments();
    for (Integer i = 0; i < treatments.Count(); ++i) {
        // The columns write into the active row, so it is set before the values.
        mdsvGrid.SetActiveRow(i);
        mdsvGrid.IDColCol->SetAsInt64(treatments.Items(i)->ID());
        mdsvGrid.NameCol->SetAsString(treatments.Items(i)->Name());
    }
}

bool medDentalChart::DoViewtDentalChart(const std::shared_ptr<IMiscParams>& vParams) {
    auto* form = TprmForm::CreateModal<TmedDentalChartForm>();
    // The parameters come before ShowModal, so the menu and the teeth are in place when the form
    // appears. The result true says that the chart was shown, not that a bill was changed.
    form->UpdateParams(vParams);
    (void)form->ShowModal();
    return true;
}

void TDentalChart::DoCalibrate(bool& vAccepted) {
    // Calibration opens the chart's editor, and its answer decides whether the call counts as
    // accepted.
    vAccepted = medEditDentalChart::DoEditDentalChart();
}

void TDentalChart::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vAccepted) {
    vAccepted = medDentalChart::DoViewtDentalChart(vParams);
}

namespace {

// The dental chart is the plug-in's one medical chart: made when it loads,
// and taken off the registry before its code goes.
struct TDentalChartRegistrar {
    TDentalChartRegistrar() {
        // A chart already registered under this name is left alone, and Chart then stays null.
        if (medClasses::medCharts().Find("DentalChart") == nullptr) Chart = medClasses::RegisterChart<TDentalChart>();
    }
    ~TDentalChartRegistrar() { medClasses::medCharts().Remove(Chart); }
    // This initial value is set before the constructor's body runs, so it does not overwrite the
    // registered chart.
    TDentalChart* Chart = nullptr;
} sDentalChartRegistrar;

} // namespace
