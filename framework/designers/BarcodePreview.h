#pragma once

// The barcode preview window (unit BarcodePreview): the browser of the
// barcode viewer. While the report runs it waits; once the report has
// finished it draws the labels of every row into the preview's own pager,
// and the user pages, zooms, prints them through the report's
// "pmrBarcodePrintViewer" (passing the current page's index as
// "CurrentPage"), calibrates (the label designer) and saves a page as a
// cover page file.
//
// A closed window frees itself and leaves its report's browsers.
//
// Main thread only.

#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrPreview.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <functional>
#include <string>

class TpmrBarcodeViewer;
class TpmrViewer;

class TPreviewForm : public TpmrForm, public IReportBrowser {
public:
    TPreviewForm();
    ~TPreviewForm() override;
    std::string ClassName() const override { return "TPreviewForm"; }

    TpmrCustomReport* Report() const { return FReport; }
    // The report's "pmrBarcodePrintViewer"; nullptr when it has none.
    TpmrViewer* PrintViewer() const { return FPrintViewer; }
    TpmrBarcodeViewer* Viewer() const { return FViewer; }
    void SetViewer(TpmrBarcodeViewer* Value) { FViewer = Value; }

    // ---- IReportBrowser
    void SetReport(TpmrCustomReport* Value) override;
    // Only the commands' state follows a running report.
    void NewRow(TpmrRow* Row) override;
    void ReportFinish() override;

    // The commands' state, the labels drawn again, the preview repainted.
    void ReportChanged();
    // Print once the report has finished and has a print viewer, Stop while
    // it works, Close without a report or once it has finished.
    void UpdateEnabled();
    // The labels of the report's rows into the preview's pager, fitted.
    void PaintBarcode();

    // ---- the commands
    void PrintClick();
    void StopClick();
    void CalibrateClick();
    // The current page as a cover page file (".dpg"); nothing without one.
    void SaveAsCoverPageClick();

    // Shown as the engine's windows are, fitted, with the application's icons.
    void ShowNormal();

    TPanel TopPanel;
    TTBXToolbar Toolbar;
    TpmrPagerPreview Preview;
    TPanel InfoBar;
    TPanel InfoPanel0;
    TPanel InfoPanel1;
    TPanel InfoPanel2;
    TPanel InfoPanel3;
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
    TTBXItem* ZoomEditMnu = nullptr;
    TTBXItem* SaveReportMnu = nullptr;
    TTBXItem* LoadReportMnu = nullptr;
    TTBXItem* SaveAsCoverPageMnu = nullptr;

protected:
    void DoClose(TCloseAction& Action) override;
    void BiDiModeChanged() override;

private:
    using TCommand = std::function<void(TPreviewForm&)>;
    TTBXItem* AddItem(TTBCustomItem& Parent, const char* Name, const char* Caption, const TCommand& Click);
    void ArrangeInfoBar();
    void SetIcons();
    // Leaves the report's browsers.
    void Detach();
    // Moving past the last page answers no page: the last one stays in sight.
    void KeepPageShown();
    void PageChanged(Integer PageNumber);
    void ZoomChanged(Integer Zoom);

    TpmrCustomReport* FReport = nullptr;
    TpmrViewer* FPrintViewer = nullptr;
    TpmrBarcodeViewer* FViewer = nullptr;
};
