#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrManageReports.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/graphics/prmControlsCustom.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include <QWidget>

namespace {

constexpr int VkShift = 0x10;
constexpr int VkControl = 0x11;
constexpr Integer ReportButtonHeight = 26;
constexpr Integer ButtonMargin = 1;

void ShowWithoutActivating(TControl* Control) {
    if (QWidget* widget = Control->Widget()) widget->setAttribute(Qt::WA_ShowWithoutActivating);
    Control->SetVisible(true);
    if (auto* container = dynamic_cast<TWinControl*>(Control))
        for (int i = 0; i < container->ControlCount(); ++i)
            if (auto* child = dynamic_cast<TWinControl*>(container->Controls(i))) ShowWithoutActivating(child);
}

} // namespace

// --- TpmrForm ---------------------------------------------------------------------------------

void TpmrForm::ShowNormal() {
    if (TCustomControlHelper(*this).DesigningState()) return;
    TApplication* app = Application();
    TCustomForm* main = app != nullptr ? app->MainForm() : nullptr;
    if (main != nullptr && main != this && main->FormStyle() == fsMDIForm && FormStyle() == fsNormal) {
        SetFormStyle(fsMDIChild);
        FitToClient();
    }
    Show();
}

void TpmrForm::NoActivate() {
    ShowWithoutActivating(this);
}

// --- report buttons ---------------------------------------------------------------------------

TpmrReportForm* TprmReportButton::ParentReportForm() const {
    return dynamic_cast<TpmrReportForm*>(TCustomForm::GetParentForm(this));
}

void TBrowseReportBtn::DoClick() {
    if (TpmrReportForm* form = ParentReportForm()) form->BrowseReport();
}
void TPreviewReportBtn::DoClick() {
    if (TpmrReportForm* form = ParentReportForm()) form->PreviewReport();
}
void TPrintReportBtn::DoClick() {
    if (TpmrReportForm* form = ParentReportForm()) form->PrintReport();
}
void TDesignReportBtn::DoClick() {
    if (TpmrReportForm* form = ParentReportForm()) form->DesignReport();
}
void TSelectReportBtn::DoClick() {
    if (TpmrReportForm* form = ParentReportForm()) form->DoSelectReport();
}

// --- TpmrReportForm ---------------------------------------------------------------------------

TpmrReportForm::TpmrReportForm() {
    SetBorderStyle(bsSingle);
}

TpmrReportForm::~TpmrReportForm() = default;

namespace {

template <typename T>
T* PlaceReportButton(std::unique_ptr<T>& Field, TWinControl* Parent, const char* Name, const char* CaptionID,
                     const char* IconName, TAlign Align, Integer TabOrder) {
    Field = std::make_unique<T>();
    T* button = Field.get();
    button->SetName(Name);
    button->SetCaption(prmLangs::_(CaptionID));
    button->SetHint(IconName);
    button->SetHotColor(clHighlight);
    if (TprmAppResources* resources = prmEngines::AppRes()) {
        button->SetImages(resources->Icons());
        button->SetImageIndex(resources->FindIconIndex(IconName, ""));
    }
    button->SetParent(Parent);
    // A margin of 1 on every side: the column keeps its place in the
    // parent as it is resized, at the top or at the bottom.
    const Integer slot = ReportButtonHeight + 2 * ButtonMargin;
    const Integer top =
        Align == alBottom ? Parent->ClientHeight() - slot + ButtonMargin : TabOrder * slot + ButtonMargin;
    button->SetBounds(ButtonMargin, top, Parent->ClientWidth() - 2 * ButtonMargin, ReportButtonHeight);
    if (Align == alBottom)
        button->SetAnchors({akLeft, akRight, akBottom});
    else
        button->SetAnchors({akLeft, akTop, akRight});
    button->SetTabOrder(TabOrder);
    button->Loaded();
    return button;
}

} // namespace

void TpmrReportForm::DoCreateSidesControls(TprmPanel* vPanel) {
    FAlignmentPanel = rtl::New<TprmPanel>();
    TprmPanel* panel = FAlignmentPanel.get();
    panel->SetName("_AlignmentPanelUp");
    panel->SetCaption("");
    panel->SetShowCaption(false);
    panel->SetSkinStyle(sknNone);
    panel->SetParentColor(true);
    panel->SetBiDiMode(vPanel->BiDiMode());
    panel->SetParent(vPanel);
    panel->SetBounds(0, 0, vPanel->ClientWidth(), 5 * (ReportButtonHeight + 2 * ButtonMargin));
    panel->SetAlign(alTop);
    panel->SetAutoSize(true);
    panel->SetTabOrder(0);
    PlaceReportButton(FBrowseBtn, panel, "_BrowseBtn", "reports->msgBrowseReport", "Browse", alTop, 0);
    PlaceReportButton(FPreviewBtn, panel, "_PreviewBtn", "reports->msgPreviewReport", "Preview", alTop, 1);
    PlaceReportButton(FPrintBtn, panel, "_PrintBtn", "reports->msgPrintReport", "Print", alTop, 2);
    PlaceReportButton(FDesignBtn, panel, "_DesignBtn", "reports->msgDesignReport", "Design", alTop, 3);
    PlaceReportButton(FSelectReportBtn, panel, "_SelectReportBtn", "reports->msgSelectReport", "Select", alTop, 4);
    PlaceReportButton(FCloseBtn, vPanel, "_CloseBtn", "reports->msgClose", "Close", alBottom, 5);
}

bool TpmrReportForm::AcceptReportAction(TReportAction Action) {
    // The edit in progress commits as it loses the focus.
    if (QWidget* widget = Widget()) widget->setFocus();
    if (!GetReportClass()) return false;
    return DoAcceptReportAction(Action);
}

std::string TpmrReportForm::Extension() {
    return Params()->GetParam("_Extension")->GetAsString();
}

void TpmrReportForm::SetExtension(const std::string& Value) {
    Params()->GetParam("_Extension")->SetAsString(Value);
}

void TpmrReportForm::GatherReportParams(const std::shared_ptr<IMiscParams>& Params) {
    Params->GetParam("SeedName")->SetAsString(GetSeedName());
    Params->GetParam("_Conditions")->SetAsString(GatherParams()->GetText());
    // Shift held: the report asks for its design.
    if (!osDesktop::Desktop().IsKeyDown(VkShift)) Params->GetParam("_Extension")->SetAsString(Extension());
    DoGatherReportParams(Params);
}

std::shared_ptr<IMiscParams> TpmrReportForm::GatherReportParams() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    GatherReportParams(params);
    return params;
}

void TpmrReportForm::ViewReport(const std::shared_ptr<IMiscParams>& Params) {
    const TpmrReportClass reportClass = GetReportClass();
    if (!reportClass) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (Params != nullptr) params->Merge(Params.get());
    GatherReportParams(params);
    try {
        pmrViewers::ViewReport(reportClass, params);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        // The form stays as it was, and the user is told why nothing shows.
        const std::string message = "Cannot view the report \"" + MenuCaption() + "\": " + error.what();
        prmClasses::LogErr(message);
        prmClasses::MsgBox()->MsgError(message);
        return;
    }
    SetExtension(params->GetParam("_Extension")->GetAsString());
    UpdateCaption();
}

void TpmrReportForm::ViewReport(const std::vector<std::string>& Keys, const std::vector<TValue>& Values) {
    ViewReport(prmClasses::MakeParams(Keys, Values));
}

void TpmrReportForm::BrowseReport() {
    if (AcceptReportAction(raBrowse)) ViewReport(prmClasses::MakeParams());
}

void TpmrReportForm::PreviewReport() {
    if (AcceptReportAction(raPreview)) ViewReport({"Viewer"}, {TValue::From(std::string("pmrPreviewViewer"))});
}

void TpmrReportForm::PrintReport() {
    if (AcceptReportAction(raPrint)) ViewReport({"Viewer"}, {TValue::From(std::string("pmrPrintViewer"))});
}

void TpmrReportForm::DesignReport() {
    if (!AcceptReportAction(raDesign)) return;
    std::shared_ptr<IMiscParams> params = GatherReportParams();
    pmrViewers::DesginpmrReport(GetReportClass(), params);
    SetExtension(params->GetParam("_Extension")->GetAsString());
}

void TpmrReportForm::DoSelectReport() {
    const TpmrReportClass reportClass = GetReportClass();
    if (!reportClass) return;
    std::unique_ptr<TpmrCustomReport> report = reportClass(GatherReportParams());
    std::string name = Extension();
    if (!pmrManageReports::ManageReports(report.get(), name)) return;
    SetExtension(name);
    UpdateCaption();
}

std::string TpmrReportForm::MenuCaption() {
    if (TSeedItem* seed = GetSeedItem()) return seed->Caption();
    return Params()->GetParam("Seed.Caption")->GetAsString();
}

void TpmrReportForm::UpdateCaption() {
    const std::string design = Extension();
    const std::string menu = MenuCaption();
    SetCaption(design.empty() ? menu : design + " \u2013 " + menu);
}

void TpmrReportForm::DoDefaultsLoaded() {
    TpmrForm::DoDefaultsLoaded();
    UpdateCaption();
}

// --- TpmrCellForm -----------------------------------------------------------------------------

TpmrCellForm::TpmrCellForm() {
    SetVisible(false);
}

void TpmrCellForm::AttachCell(TpmrDesignCell* Cell, TWinControl* Parent) {
    SetParent(Parent);
    FCell = Cell;
    if (FCell != nullptr) {
        InitData();
        const bool wasLocked = FLock;
        Lock();
        ReadData();
        FLock = wasLocked;
    }
    SetParentFont(true);
    if (TFrameheart* core = prmEngines::Core()) core->ScaleControl(this);
}

void TpmrCellFormClassList::Add(TpmrCellFormClass Class) {
    const std::string key = rtl::ClassNameKey(Class.Name);
    for (const TpmrCellFormClass& item : FItems)
        if (rtl::ClassNameKey(item.Name) == key)
            throw EInvalidOperation("A class named " + Class.Name + " already exists");
    FItems.push_back(std::move(Class));
}

void TpmrCellFormClassList::Unregister(const std::string& Name) {
    const std::string key = rtl::ClassNameKey(Name);
    std::erase_if(FItems, [&key](const TpmrCellFormClass& Item) { return rtl::ClassNameKey(Item.Name) == key; });
}

std::vector<const TpmrCellFormClass*> TpmrCellFormClassList::Supporting(const TpmrLayout* Layout) const {
    std::vector<const TpmrCellFormClass*> result;
    for (const TpmrCellFormClass& item : FItems)
        if (item.Support(Layout)) result.push_back(&item);
    return result;
}

namespace pmrForms {

TpmrCellFormClassList& LayoutFormClasses() {
    static TpmrCellFormClassList classes;
    return classes;
}

} // namespace pmrForms

// --- TpmrDragNode -----------------------------------------------------------------------------

TpmrDragNode::TpmrDragNode(TpmrDesignCell* ANode)
    : FImageList(std::make_unique<TCustomImageList>(10, 10)), FNode(ANode) {}

TpmrDragNode::TpmrDragNode(std::unique_ptr<TpmrDesignCell> ANewNode)
    : FImageList(std::make_unique<TCustomImageList>(10, 10)), FNode(ANewNode.get()), FNewNode(std::move(ANewNode)) {}

// A new cell no drop took is freed with FNewNode.
TpmrDragNode::~TpmrDragNode() = default;

bool TpmrDragNode::IsNewNode() const {
    return FNode != nullptr && FNode->Row() == nullptr;
}

std::unique_ptr<TpmrDesignCell> TpmrDragNode::TakeNewNode() {
    return std::move(FNewNode);
}

bool TpmrDragNode::Copying() {
    return osDesktop::Desktop().IsKeyDown(VkControl);
}

Qt::CursorShape TpmrDragNode::GetDragCursor(bool Accepted, Integer /*X*/, Integer /*Y*/) {
    if (!Accepted) return Qt::ForbiddenCursor;
    FTargetShowsDragImages = true;
    return Copying() ? Qt::DragCopyCursor : Qt::DragMoveCursor;
}
