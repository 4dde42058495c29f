#pragma once

// The pager preview window: a report's pages in the engine's preview
// control, with the toolbar of page, zoom, print and page-file commands and
// a status bar whose first panel shows the page position. The preview
// viewers make it, hand it a pager and register it with the report as a
// browser; when the report finishes (or its print options change) the pages
// are laid out again from the report's rows.
//
// Closing: while the pager makes or prints pages a close only breaks that
// work; during the report's generation a close cancels the generation and
// the window stays, unless Shift is held. A closed window frees itself, its
// pager, and leaves its report's browsers.
//
// Main thread only.

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrPreview.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <functional>
#include <memory>
#include <string>

class TpmrPagerPreviewForm : public TpmrForm, public IReportBrowser {
public:
    TpmrPagerPreviewForm();
    ~TpmrPagerPreviewForm() override;
    std::string ClassName() const override { return "TpmrPagerPreviewForm"; }

    TpmrCustomReport* Report() const { return FReport; }
    TpmrPager* Pager() const { return Preview.Pager(); }
    // Takes the pager over, gives it to the preview and takes its title as caption.
    void SetPager(std::unique_ptr<TpmrPager> Value);

    // ---- IReportBrowser
    void SetReport(TpmrCustomReport* Value) override;
    // Only the commands' state follows a running report.
    void NewRow(TpmrRow* Row) override;
    // The report has its rows: the pages are laid out.
    void ReportFinish() override;

    // The pages laid out again: the report's print information (in
    // thousandths of an inch) and the window's direction go to the pager,
    // which makes its first page anew; the preview shows it fitted.
    void ReportChanged();
    // Print only once the report has finished generating, Stop only while
    // it generates, Close when there is no report or it has finished.
    void UpdateState();

    // ---- the commands
    // The pages straight to the printer, when the report has a "pmrPrintViewer".
    void PrintClick();
    void StopClick();
    void PrintOptionsClick();
    void CalibrateClick();
    // The pages into a page file (".drep"); merging reads one in.
    void SaveReportBtnClick();
    void MergeReportBtnClick();
    // The current page as a cover page file (".dpg"); nothing without one.
    void SaveAsCoverPageClick();
    // Panel 0's text.
    std::string PagePosition() const { return StatusPanel0.Caption(); }

    TPanel TopPanel;
    TTBXToolbar Toolbar;
    TpmrPreview Preview;
    TPanel StatusBar;
    TPanel StatusPanel0;
    TPanel StatusPanel1;
    TPanel StatusPanel2;
    TprmSpinEdit ZoomEditMnu;
    TTBXItem* CloseMnu = nullptr;
    TTBXItem* StopMnu = nullptr;
    TTBXItem* PrintMnu = nullptr;
    TTBXItem* FirstPageMnu = nullptr;
    TTBXItem* PriorPageMnu = nullptr;
    TTBXItem* NextPageMnu = nullptr;
    TTBXItem* LastPageMnu = nullptr;
    TTBXItem* TBXItem7 = nullptr;
    TTBXItem* TBXItem6 = nullptr;
    TTBXItem* ZoomInMnu = nullptr;
    TTBXItem* ZoomOutMnu = nullptr;
    TTBXSubmenuItem* ToolsBtn = nullptr;
    TTBXItem* TBXItem1 = nullptr;
    TTBXItem* SaveReportMnu = nullptr;
    TTBXItem* LoadReportMnu = nullptr;
    TTBXItem* SaveAsCoverPageMnu = nullptr;

    // Shown as the engine's windows are, fitted, with the application's icons.
    void ShowNormal();

protected:
    bool CloseQuery() override;
    void DoClose(TCloseAction& Action) override;
    void BiDiModeChanged() override;

private:
    using TCommand = std::function<void(TpmrPagerPreviewForm&)>;
    TTBXItem* AddItem(TTBCustomItem& Parent, const char* Name, const char* Caption, const TCommand& Click);
    void ArrangeStatusBar();
    void KeepPageShown();
    // Drops the pager and leaves the report's browsers.
    void Detach();
    void PageChanged(Integer PageNumber);
    void ZoomChanged(Integer Zoom);
    void SetIcons();

    TpmrCustomReport* FReport = nullptr;
    // The report finished a generation since it was set.
    bool FGenerated = false;
    std::unique_ptr<TpmrPager> FPager;
    // Set while the zoom field shows the preview's zoom.
    bool FShowingZoom = false;
};

namespace pmrPagerPreview {

// Gives a preview toolbar's items their icons from the application's 24-pixel
// set: an item named "<Key>Mnu" takes the icon of <Key>, else of its own name.
void SetToolbarIcons(TTBXToolbar& Toolbar);
// Saves Page alone as a cover page file (".dpg") through a save dialog with
// Filter; nothing without a page or when the dialog is cancelled.
void SaveCoverPage(TpmrMetaPage* Page, const std::string& Filter);

} // namespace pmrPagerPreview
