/*
 * Builds a preview window around a pager it owns and a report it merely points at. Toolbar items
 * run commands on the form, while page and zoom changes come back from the preview through
 * callbacks that update the status panel and the zoom field. A running report calls NewRow and
 * then ReportFinish, which goes through ReportChanged to renew the pages and through UpdateState
 * to set the commands. Closing and destruction both pass through Detach, whose order of steps
 * keeps the preview and the report from using something already freed.
 */
#include "framework/designers/pmrPagerPreview.h"

#include "framework/designers/pmrDeskViewers.h"
#include "framework/designers/pmrEditPrintOptions.h"

#include "framework/engines/prmEngines.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <cmath>

namespace {

// The virtual key of Shift.
constexpr int ShiftKey = 0x10;
// Added to or taken from the current zoom by one click: 50 becomes 60 or 40. No limit is applied
// on this side.
constexpr Integer ZoomStep = 10;

// Separators get no name, which makes SetToolbarIcons pass them by.
void Separate(TTBCustomItem& Parent) {
    Parent.Add(std::make_unique<TTBXSeparatorItem>());
}

} // namespace

TpmrPagerPreviewForm::TpmrPagerPreviewForm() {
    // Members are not made through rtl::New: their construction hook runs here.
    Preview.AfterConstruction();
    SetName("pmrPagerPreviewForm");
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
    CloseMnu = AddItem(items, "CloseMnu", "إغلاق", [](TpmrPagerPreviewForm& F) { F.Close(); });
    StopMnu = AddItem(items, "StopMnu", "توقف", &TpmrPagerPreviewForm::StopClick);
    PrintMnu = AddItem(items, "PrintMnu", "طباعة", &TpmrPagerPreviewForm::PrintClick);
    Separate(items);
    FirstPageMnu = AddItem(items, "FirstPageMnu", "اول صفحة", [](TpmrPagerPreviewForm& F) { F.Preview.FirstPage(); });
    PriorPageMnu =
        AddItem(items, "PriorPageMnu", "الصفحة السابقة", [](TpmrPagerPreviewForm& F) { F.Preview.PriorPage(); });
    NextPageMnu = AddItem(items, "NextPageMnu", "الصفحة التالية", [](TpmrPagerPreviewForm& F) {
        F.Preview.NextPage();
        F.KeepPageShown();
    });
    LastPageMnu = AddItem(items, "LastPageMnu", "اخر صفحة", [](TpmrPagerPreviewForm& F) {
        F.Preview.LastPage();
        F.KeepPageShown();
    });
    Separate(items);
    TBXItem7 = AddItem(items, "TBXItem7", "معايرة", &TpmrPagerPreviewForm::CalibrateClick);
    TBXItem6 = AddItem(items, "TBXItem6", "خيارات الطباعة", &TpmrPagerPreviewForm::PrintOptionsClick);
    Separate(items);
    ZoomInMnu = AddItem(items, "ZoomInMnu", "تكبير",
                        [](TpmrPagerPreviewForm& F) { F.Preview.SetZoom(F.Preview.Zoom() + ZoomStep); });
    ZoomOutMnu = AddItem(items, "ZoomOutMnu", "تصغير",
                         [](TpmrPagerPreviewForm& F) { F.Preview.SetZoom(F.Preview.Zoom() - ZoomStep); });
    Separate(items);
    auto tools = std::make_unique<TTBXSubmenuItem>();
    tools->SetName("ToolsBtn");
    tools->SetCaption("أدوات");
    // The submenu joins the toolbar first and is filled afterwards through the returned pointer,
    // since the unique_ptr is given away here.
    ToolsBtn = items.Add(std::move(tools));
    TBXItem1 = AddItem(*ToolsBtn, "TBXItem1", "ضبط", [](TpmrPagerPreviewForm& F) { F.Preview.ZoomToFit(); });
    Separate(*ToolsBtn);
    SaveReportMnu = AddItem(*ToolsBtn, "SaveReportMnu", "حفظ تقرير", &TpmrPagerPreviewForm::SaveReportBtnClick);
    LoadReportMnu = AddItem(*ToolsBtn, "LoadReportMnu", "دمج تقرير", &TpmrPagerPreviewForm::MergeReportBtnClick);
    SaveAsCoverPageMnu =
        AddItem(*ToolsBtn, "SaveAsCoverPageMnu", "حفظ كصفحة غلاف", &TpmrPagerPreviewForm::SaveAsCoverPageClick);
    Toolbar.EndUpdate();

    // The zoom field ("التكبير") stands at the end of the toolbar's row.
    ZoomEditMnu.SetName("ZoomEditMnu");
    ZoomEditMnu.SetParent(&TopPanel);
    ZoomEditMnu.SetBounds(0, 4, 150, 26);
    ZoomEditMnu.SetLabelStyle(elsLabel);
    ZoomEditMnu.SetLabelWidth(60);
    ZoomEditMnu.SetLabelText("التكبير");
    ZoomEditMnu.SetMin(1);
    ZoomEditMnu.SetMax(TpmrPreview::MaxZoom);
    // Set before OnChange is installed, so this starting value does not reach the preview as a
    // zoom.
    ZoomEditMnu.SetPosition(1);
    ZoomEditMnu.OnChange = [this] {
        if (FShowingZoom) return;
        // The field can hold a fraction but the preview takes whole numbers; lround takes halves
        // away from zero, so 74.5 becomes 75.
        Preview.SetZoom(static_cast<Integer>(std::lround(ZoomEditMnu.AsDouble())));
    };

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetAlign(alBottom);
    StatusBar.SetBounds(0, 616, 900, 24);
    StatusBar.SetBevelOuter(bvNone);
    const std::pair<TPanel*, Integer> panels[] = {{&StatusPanel0, 120}, {&StatusPanel1, 120}, {&StatusPanel2, 300}};
    Integer index = 0;
    for (const auto& [panel, width] : panels) {
        panel->SetName("StatusPanel" + std::to_string(index++));
        panel->SetParent(&StatusBar);
        panel->SetBounds(0, 0, width, 24);
        panel->SetBevelOuter(bvLowered);
    }

    Preview.SetName("Preview");
    Preview.SetParent(this);
    Preview.SetAlign(alClient);
    Preview.OnPageChange = [this](Integer PageNumber) { PageChanged(PageNumber); };
    Preview.OnZoom = [this](TObject*, Integer Zoom) { ZoomChanged(Zoom); };

    ArrangeStatusBar();
    // Has to follow the creation of the items, whose pointers it uses without a test. With no
    // report yet, Print and Stop start disabled and Close enabled.
    UpdateState();
}

TpmrPagerPreviewForm::~TpmrPagerPreviewForm() {
    // Detach takes the pager from the preview, which may raise page or zoom events. Clearing the
    // handlers first keeps those from running into a form that is being destroyed.
    ZoomEditMnu.OnChange = nullptr;
    Preview.OnPageChange = nullptr;
    Preview.OnZoom = nullptr;
    Detach();
}

void TpmrPagerPreviewForm::Detach() {
    // The preview holds a plain pointer to the pager, so it must let go before the reset frees it.
    Preview.SetPager(nullptr);
    FPager.reset();
    if (TpmrCustomReport* report = FReport) {
        // Cleared before the call below, because the report may be gone when that returns. It also
        // makes a second Detach harmless: the destructor runs one after DoClose already has.
        FReport = nullptr;
        // May free the report when this was its last browser.
        report->RemoveBrowser(this);
    }
}

void TpmrPagerPreviewForm::DoClose(TCloseAction& Action) {
    TpmrForm::DoClose(Action);
    // The freed window goes once pending events run, which may be while its
    // report still generates or pages are made: it leaves both now.
    if (Action == caFree) Detach();
}

TTBXItem* TpmrPagerPreviewForm::AddItem(TTBCustomItem& Parent, const char* Name, const char* Caption,
                                        const TCommand& Click) {
    auto item = std::make_unique<TTBXItem>();
    item->SetName(Name);
    item->SetCaption(Caption);
    // Click is captured by value, as the parameter is gone by the time the item is clicked.
    // TCommand takes the form as its argument, so lambdas without captures and member functions
    // such as StopClick both fit.
    item->OnClick = [this, Click](TTBCustomItem*) { Click(*this); };
    // The parent item owns the new item; the form's fields just keep the pointer returned here.
    return Parent.Add(std::move(item));
}

namespace pmrPagerPreview {

void SetToolbarIcons(TTBXToolbar& Toolbar) {
    TprmAppResources* resources = prmEngines::AppRes();
    if (resources == nullptr) return;
    Toolbar.SetImages(resources->Icons24());
    // Held in a std::function so that the lambda can call itself for submenus.
    const std::function<void(TTBCustomItem&)> walk = [&](TTBCustomItem& Item) {
        for (Integer i = 0; i < Item.Count(); ++i) {
            TTBCustomItem& child = *Item.Items(i);
            const std::string& name = child.Name();
            if (!name.empty()) {
                // "PrintMnu" gives the base "Print", while "TBXItem7" is looked up whole. The size
                // test keeps a name that is just "Mnu" from becoming empty.
                const bool hasEnding = name.size() > 3 && name.compare(name.size() - 3, 3, "Mnu") == 0;
                const std::string base = hasEnding ? name.substr(0, name.size() - 3) : name;
                child.SetImageIndex(resources->FindIconIndex(base, name));
            }
            // Outside the name test, so the children of an unnamed item are still reached.
            walk(child);
        }
    };
    walk(Toolbar.Items());
    Toolbar.Rebuild();
}

void SaveCoverPage(TpmrMetaPage* Page, const std::string& Filter) {
    if (Page == nullptr) return;
    // A cover is a new file as a rule: a save dialog, not an open one.
    TSaveDialog dialog;
    dialog.SetFilter(Filter);
    dialog.SetDefaultExt("dpg");
    if (!dialog.Execute()) return;
    TPages cover(false);
    cover.Add(Page);
    cover.SaveToFile(dialog.FileName());
}

} // namespace pmrPagerPreview

void TpmrPagerPreviewForm::SetIcons() {
    pmrPagerPreview::SetToolbarIcons(Toolbar);
}

void TpmrPagerPreviewForm::ShowNormal() {
    TpmrForm::ShowNormal();
    // Fitted after the base class has shown the window, so the fit can use its shown size.
    Preview.ZoomToFit();
    SetIcons();
}

void TpmrPagerPreviewForm::SetPager(std::unique_ptr<TpmrPager> Value) {
    // The preview gets the new pager before the assignment below frees the old one. In the other
    // order it would for a moment point at a freed pager.
    Preview.SetPager(Value.get());
    FPager = std::move(Value);
    if (FPager) SetCaption(FPager->Title());
    UpdateState();
}

void TpmrPagerPreviewForm::SetReport(TpmrCustomReport* Value) {
    // Setting the same report again keeps the flag; another report starts without it, so Print
    // stays off until ReportFinish.
    if (Value != FReport) FGenerated = false;
    FReport = Value;
    UpdateState();
}

void TpmrPagerPreviewForm::NewRow(TpmrRow* /*Row*/) {
    // Pages are made from the finished rows; only the commands follow the run.
    if (StopMnu->Enabled() != (FReport != nullptr && FReport->Working())) UpdateState();
}

void TpmrPagerPreviewForm::ReportFinish() {
    // Set before ReportChanged, which ends in UpdateState and reads this flag there.
    FGenerated = true;
    ReportChanged();
}

void TpmrPagerPreviewForm::ReportChanged() {
    // The shown page is dropped first, so the preview does not hold on to a page that the new
    // layout replaces.
    Preview.SetCurrentPage(nullptr);
    if (TpmrPager* pager = Pager()) {
        // Print information and direction go in before OnEndPrinting is raised, so whatever its
        // handler lays out uses the new values.
        if (FReport != nullptr) pager->PrintInfo = pmrPrinters::ToUnits(FReport->PrintInfo(), suHiEnglish);
        pager->SetBiDiMode(BiDiMode());
        if (pager->OnEndPrinting) pager->OnEndPrinting(pager);
    }
    Preview.Invalidate();
    Preview.ZoomToFit();
    UpdateState();
}

void TpmrPagerPreviewForm::UpdateState() {
    // Both the flag from ReportFinish and the report's own Finished are needed, so a report that
    // has just been set enables neither Print nor Close.
    const bool finished = FReport != nullptr && FGenerated && FReport->Finished();
    PrintMnu->SetEnabled(finished);
    StopMnu->SetEnabled(FReport != nullptr && FReport->Working());
    CloseMnu->SetEnabled(FReport == nullptr || finished);
    Toolbar.Rebuild();
}

void TpmrPagerPreviewForm::PrintClick() {
    TpmrPager* pager = Pager();
    // The viewer is looked up only to see that the report has one; the printing itself is done by
    // the pager.
    if (FReport == nullptr || pager == nullptr || FReport->FindViewer("pmrPrintViewer") == nullptr) return;
    pager->Print();
}

void TpmrPagerPreviewForm::StopClick() {
    if (FReport != nullptr) FReport->Cancel();
}

void TpmrPagerPreviewForm::PrintOptionsClick() {
    // The dialog edits the report's own print information. Pages are laid out again only when it
    // answers true.
    if (FReport != nullptr && pmrEditPrintOptions::EditPrintInfo(FReport->PrintInfo())) ReportChanged();
}

void TpmrPagerPreviewForm::CalibrateClick() {
    if (TpmrPager* pager = Pager(); pager != nullptr && pager->Calibrate()) ReportChanged();
}

void TpmrPagerPreviewForm::SaveReportBtnClick() {
    TpmrPager* pager = Pager();
    if (pager == nullptr) return;
    TSaveDialog dialog;
    dialog.SetFilter(std::string("pmr Report|") + pmrDeskViewers::PagesFileFilter());
    // The default extension goes without its dot: ".drep" becomes "drep".
    dialog.SetDefaultExt(std::string(pmrDeskViewers::PagesFileExt).substr(1));
    if (!dialog.Execute()) return;
    pager->SavePages(pmrDeskViewers::PagesFileName(dialog.FileName()));
}

void TpmrPagerPreviewForm::MergeReportBtnClick() {
    TpmrPager* pager = Pager();
    if (pager == nullptr) return;
    TOpenDialog dialog;
    dialog.SetFilter(std::string("pmr Report|") + pmrDeskViewers::PagesFileFilter());
    if (!dialog.Execute()) return;
    pager->MergePages(dialog.FileName());
    // A repaint is enough here. ReportChanged would lay the pages out from the report's rows
    // again.
    Preview.Invalidate();
}

void TpmrPagerPreviewForm::SaveAsCoverPageClick() {
    TpmrPager* pager = Pager();
    // A missing pager and a pager without a current page both arrive as a null page, for which
    // SaveCoverPage does nothing.
    pmrPagerPreview::SaveCoverPage(pager != nullptr ? pager->Current() : nullptr, "pmr Page|*.dpg");
}

void TpmrPagerPreviewForm::KeepPageShown() {
    // Moving past the last page answers no page: the last one stays in sight.
    TpmrPager* pager = Pager();
    // The pager's Current can still name a page when the preview shows none, and that page is put
    // back. Without one the preview stays empty.
    if (Preview.CurrentPage() == nullptr && pager != nullptr && pager->Current() != nullptr)
        Preview.SetCurrentPage(pager->Current());
}

void TpmrPagerPreviewForm::PageChanged(Integer PageNumber) {
    // The count is read at the moment of the page change; page 3 with 7 pages then shows "Page:3
    // of 7".
    const Integer count = Pager() != nullptr ? Pager()->Count() : 0;
    StatusPanel0.SetCaption(rtl::Format("Page:%d of %d", {PageNumber, count}));
}

void TpmrPagerPreviewForm::ZoomChanged(Integer Zoom) {
    // Writing the field raises its OnChange, which would send the zoom back to the preview. With
    // the flag set, a fitted zoom of 87 appears in the field and goes no further.
    FShowingZoom = true;
    ZoomEditMnu.SetPosition(Zoom);
    FShowingZoom = false;
}

void TpmrPagerPreviewForm::ArrangeStatusBar() {
    // The panels run from the reading side.
    const TAlign side = UseRightToLeftAlignment() ? alRight : alLeft;
    for (TPanel* panel : {&StatusPanel0, &StatusPanel1, &StatusPanel2})
        panel->SetAlign(side);
    // The zoom field takes the side opposite the reading start, and the toolbar fills what is left
    // of the row.
    ZoomEditMnu.SetAlign(UseRightToLeftAlignment() ? alLeft : alRight);
}

void TpmrPagerPreviewForm::BiDiModeChanged() {
    TpmrForm::BiDiModeChanged();
    ArrangeStatusBar();
}

bool TpmrPagerPreviewForm::CloseQuery() {
    // Tested before Shift, so holding Shift does not skip it. The close is refused while the pager
    // breaks off its work, and the window has to be closed again afterwards.
    if (TpmrPager* pager = Pager(); pager != nullptr && pager->Busy()) {
        pager->DoBreak();
        return false;
    }
    // With Shift held the window may close while the report still runs; DoClose then detaches it
    // from that report.
    if (FReport == nullptr || FReport->Finished() || osDesktop::Desktop().IsKeyDown(ShiftKey))
        return TpmrForm::CloseQuery();
    FReport->Cancel();
    return false;
}
