/*
 * Shows one report's labels as pages and keeps the toolbar in step with the report's state. After
 * construction SetReport and SetViewer attach the window, and ReportFinish has the labels drawn.
 * Drawing goes through ReportChanged to PaintBarcode, which empties the preview's pager and fills
 * it afresh. UpdateEnabled works out Print, Stop and Close from the report at each call rather
 * than tracking them. Detach drops the link to the report on closing and again on destruction,
 * where it finds nothing left to do if closing already did it.
 */
#include "framework/designers/BarcodePreview.h"

#include "framework/designers/BarcodeViewers.h"
#include "framework/designers/pmrPagerPreview.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClasses.h"
#include "framework/reports/pmrPrinters.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

namespace {

// Added to or taken from the current zoom by one click, so 100 becomes 110 or 90.
constexpr Integer ZoomStep = 10;

void Separate(TTBCustomItem& Parent) {
    Parent.Add(std::make_unique<TTBXSeparatorItem>());
}

} // namespace

TPreviewForm::TPreviewForm() {
    // Members are not made through rtl::New: their construction hook runs here.
    Preview.AfterConstruction();
    SetName("PreviewForm");
    SetCaption("معاينة");
    SetBiDiMode(bdRightToLeft);
    SetPosition(poMainFormCenter);
    SetClientSize(900, 640);
    // A closed window frees itself.
    SetCloseAction(caFree);

    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetAlign(alTop);
    TopPanel.SetBounds(0, 0, 900, 34);
    TopPanel.SetBevelOuter(bvNone);
    Toolbar.SetName("Toolbar");
    Toolbar.SetParent(&TopPanel);
    Toolbar.SetAlign(alClient);
    TTBRootItem& items = Toolbar.Items();
    Toolbar.BeginUpdate();
    CloseMnu = AddItem(items, "CloseMnu", "إغلاق", [](TPreviewForm& F) { F.Close(); });
    StopMnu = AddItem(items, "StopMnu", "توقف", &TPreviewForm::StopClick);
    PrintMnu = AddItem(items, "PrintMnu", "طباعة", &TPreviewForm::PrintClick);
    Separate(items);
    FirstPageMnu = AddItem(items, "FirstPageMnu", "اول صفحة", [](TPreviewForm& F) { F.Preview.FirstPage(); });
    PriorPageMnu = AddItem(items, "PriorPageMnu", "الصفحة السابقة", [](TPreviewForm& F) { F.Preview.PriorPage(); });
    NextPageMnu = AddItem(items, "NextPageMnu", "الصفحة التالية", [](TPreviewForm& F) {
        F.Preview.NextPage();
        F.KeepPageShown();
    });
    LastPageMnu = AddItem(items, "LastPageMnu", "اخر صفحة", [](TPreviewForm& F) {
        F.Preview.LastPage();
        F.KeepPageShown();
    });
    Separate(items);
    TBXItem7 = AddItem(items, "TBXItem7", "معايرة", &TPreviewForm::CalibrateClick);
    TBXItem6 = AddItem(items, "TBXItem6", "خيارات الطباعة", nullptr);
    Separate(items);
    ZoomInMnu =
        AddItem(items, "ZoomInMnu", "تكبير", [](TPreviewForm& F) { F.Preview.SetZoom(F.Preview.Zoom() + ZoomStep); });
    ZoomOutMnu = AddItem(items, "ZoomOutMnu", "تصغير",
                         [](TPreviewForm& F) { F.Preview.SetZoom(F.Preview.Zoom() - ZoomStep); });
    Separate(items);
    auto tools = std::make_unique<TTBXSubmenuItem>();
    tools->SetName("ToolsBtn");
    tools->SetCaption("أدوات");
    // The toolbar takes over the submenu here; ToolsBtn is a plain pointer to it, used as the
    // parent of the entries below.
    ToolsBtn = items.Add(std::move(tools));
    TBXItem1 = AddItem(*ToolsBtn, "TBXItem1", "ضبط", nullptr);
    ZoomEditMnu = AddItem(*ToolsBtn, "ZoomEditMnu", "التكبير", nullptr);
    Separate(*ToolsBtn);
    SaveReportMnu = AddItem(*ToolsBtn, "SaveReportMnu", "حفظ تقرير", nullptr);
    LoadReportMnu = AddItem(*ToolsBtn, "LoadReportMnu", "دمج تقرير", nullptr);
    SaveAsCoverPageMnu =
        AddItem(*ToolsBtn, "SaveAsCoverPageMnu", "حفظ كصفحة غلاف", &TPreviewForm::SaveAsCoverPageClick);
    Toolbar.EndUpdate();

    InfoBar.SetName("InfoBar");
    InfoBar.SetParent(this);
    InfoBar.SetAlign(alBottom);
    InfoBar.SetBounds(0, 616, 900, 24);
    InfoBar.SetBevelOuter(bvNone);
    const std::pair<TPanel*, Integer> panels[] = {
        {&InfoPanel0, 120}, {&InfoPanel1, 200}, {&InfoPanel2, 120}, {&InfoPanel3, 200}};
    Integer index = 0;
    for (const auto& [panel, width] : panels) {
        panel->SetName("InfoPanel" + std::to_string(index++));
        panel->SetParent(&InfoBar);
        // Only the width matters here: ArrangeInfoBar aligns the panels to one side of the bar,
        // and the alignment then sets their position and height.
        panel->SetBounds(0, 0, width, 24);
        panel->SetBevelOuter(bvLowered);
    }

    Preview.SetName("Preview");
    Preview.SetParent(this);
    Preview.SetAlign(alClient);
    Preview.OnPageChange = [this](Integer PageNumber) { PageChanged(PageNumber); };
    Preview.OnZoom = [this](TObject*, Integer Zoom) { ZoomChanged(Zoom); };

    ArrangeInfoBar();
    // Dereferences PrintMnu, StopMnu and CloseMnu, so it has to follow the AddItem calls. With no
    // report yet it turns Print and Stop off and leaves Close on.
    UpdateEnabled();
}

TPreviewForm::~TPreviewForm() {
    // The info panels are declared after Preview and so are destroyed before it. A page or zoom
    // event raised while Preview goes down would otherwise write to a panel that no longer exists.
    Preview.OnPageChange = nullptr;
    Preview.OnZoom = nullptr;
    Detach();
}

void TPreviewForm::Detach() {
    if (TpmrCustomReport* report = FReport) {
        // The fields are cleared before the report is left, so a call back into the form during
        // RemoveBrowser finds no report, and a second Detach does nothing.
        FReport = nullptr;
        FPrintViewer = nullptr;
        FViewer = nullptr;
        // May free the report when this was its last browser.
        report->RemoveBrowser(this);
    }
}

void TPreviewForm::DoClose(TCloseAction& Action) {
    // Runs first because it receives Action by reference and may change it. A window that ends up
    // merely hidden keeps its report.
    TpmrForm::DoClose(Action);
    // The freed window goes once pending events run: it leaves its report now.
    if (Action == caFree) Detach();
}

// The parent owns the new item and the form keeps only the returned pointer. Click is copied into
// the handler, so a temporary passed by the caller may go; an empty one leaves OnClick unset.
TTBXItem* TPreviewForm::AddItem(TTBCustomItem& Parent, const char* Name, const char* Caption, const TCommand& Click) {
    auto item = std::make_unique<TTBXItem>();
    item->SetName(Name);
    item->SetCaption(Caption);
    if (Click) item->OnClick = [this, Click](TTBCustomItem*) { Click(*this); };
    return Parent.Add(std::move(item));
}

void TPreviewForm::SetIcons() {
    pmrPagerPreview::SetToolbarIcons(Toolbar);
}

void TPreviewForm::ShowNormal() {
    TpmrForm::ShowNormal();
    // Fitting waits until the base has shown the window, so that it works from the size the window
    // then has.
    Preview.ZoomToFit();
    SetIcons();
}

void TPreviewForm::SetReport(TpmrCustomReport* Value) {
    FReport = Value;
    // Looked up once and kept, so PrintClick and UpdateEnabled need no search of their own.
    FPrintViewer = FReport != nullptr ? FReport->FindViewer("pmrBarcodePrintViewer") : nullptr;
    // FViewer arrives separately through SetViewer, but it goes together with the report.
    if (FReport == nullptr) FViewer = nullptr;
    UpdateEnabled();
}

void TPreviewForm::NewRow(TpmrRow* /*Row*/) {
    // Runs for each row, so the toolbar is rebuilt only when Stop disagrees with the report. The
    // first row of a running report turns Stop on; later rows find both sides true and do nothing.
    if (StopMnu->Enabled() != (FReport != nullptr && FReport->Working())) UpdateEnabled();
}

// After a step past the end the preview has no current page while the pager may still have one,
// and that one is put back. If the pager has none either, the preview stays without a page.
void TPreviewForm::KeepPageShown() {
    TpmrPager& pager = Preview.PreviewPager();
    if (Preview.CurrentPage() == nullptr && pager.Current() != nullptr) Preview.SetCurrentPage(pager.Current());
}

void TPreviewForm::ReportFinish() {
    ReportChanged();
}

void TPreviewForm::ReportChanged() {
    UpdateEnabled();
    PaintBarcode();
    Preview.Invalidate();
}

void TPreviewForm::UpdateEnabled() {
    const bool finished = FReport != nullptr && FReport->Finished();
    PrintMnu->SetEnabled(finished && FPrintViewer != nullptr);
    StopMnu->SetEnabled(FReport != nullptr && FReport->Working());
    CloseMnu->SetEnabled(FReport == nullptr || finished);
    Toolbar.Rebuild();
}

void TPreviewForm::PaintBarcode() {
    TpmrPager& pager = Preview.PreviewPager();
    // Let go before the pager is cleared, so the preview does not keep pointing at a page that is
    // being discarded.
    Preview.SetCurrentPage(nullptr);
    pager.Clear();
    if (FReport == nullptr) return;
    // Must be set before drawing: DrawLabels hands the pager's PrintInfo to the painter as its
    // paper. It is converted to thousandths of an inch, the unit of the painter's lengths.
    pager.PrintInfo = pmrPrinters::ToUnits(FReport->PrintInfo(), suHiEnglish);
    // Without a viewer there is no stored design to load, and DrawLabels uses the painter as it
    // was created.
    BarcodeViewers::DrawLabels(FReport, FViewer != nullptr ? FViewer->ItemsData() : std::string(), pager);
    Preview.ZoomToFit();
}

void TPreviewForm::PrintClick() {
    if (FPrintViewer == nullptr) return;
    TpmrMetaPage* page = Preview.CurrentPage();
    auto params = prmClasses::MakeParams();
    // With no page in view the print viewer is given 0.
    params->AddValue("CurrentPage", TValue::From<Integer>(page != nullptr ? page->PageIndex() : 0));
    (void)FPrintViewer->CreateBrowser(params.get());
}

void TPreviewForm::StopClick() {
    // Only asks the report to cancel; the buttons change when a later NewRow or ReportFinish looks
    // at its state again.
    if (FReport != nullptr) FReport->Cancel();
}

void TPreviewForm::CalibrateClick() {
    // A redraw is needed because calibrating may change the design, and PaintBarcode reads the
    // viewer's ItemsData afresh.
    if (FViewer != nullptr && FViewer->Calibrate()) ReportChanged();
}

void TPreviewForm::SaveAsCoverPageClick() {
    pmrPagerPreview::SaveCoverPage(Preview.CurrentPage(), "Pagora Page|*.dpg");
}

void TPreviewForm::PageChanged(Integer PageNumber) {
    // The total is read at the moment of the event, so pages added later show up only at the next
    // page change.
    InfoPanel1.SetCaption(rtl::Format("صفحة : %d من أصل : %d", {PageNumber, Preview.PreviewPager().Count()}));
}

void TPreviewForm::ZoomChanged(Integer Zoom) {
    InfoPanel2.SetCaption(rtl::Format("Zoom = %d", {Zoom}));
}

void TPreviewForm::ArrangeInfoBar() {
    // The panels run from the reading side.
    const TAlign side = UseRightToLeftAlignment() ? alRight : alLeft;
    for (TPanel* panel : {&InfoPanel0, &InfoPanel1, &InfoPanel2, &InfoPanel3})
        panel->SetAlign(side);
}

void TPreviewForm::BiDiModeChanged() {
    TpmrForm::BiDiModeChanged();
    // Comes ahead of the null test because the panels are members and exist even when the
    // constructor sets the direction, whereas the toolbar items are still null then.
    ArrangeInfoBar();
    // Not yet built while the constructor sets the direction.
    if (PrintMnu == nullptr) return;
    // A new direction drops the preview's pages: the labels are drawn again,
    // and the toolbar is laid out anew in the new direction.
    if (FReport != nullptr && FReport->Finished())
        ReportChanged();
    else
        UpdateEnabled();
}
