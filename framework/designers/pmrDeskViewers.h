#pragma once

// The report pagers: a generated report's rows laid out on printable pages.
//
// TpmrReportPager works for one viewer and lays out its report; the base
// class makes a single page. TpmrReportPreviewPager (and the PDF and image
// pagers, which lay out the same way) fills each page column by column: the
// header band at the top (every header row on page number 1, the page header
// rows elsewhere), the page footer rows reserved at the bottom, the body rows
// from where the previous page stopped, and the footer band stacked upwards
// from the bottom (every footer row on the last page). Columns run right to
// left on a right-to-left pager. Lengths are in page units (PageDPI, the
// screen's dots per inch); the print information is held in thousandths of
// an inch.
//
// Main thread only.

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrPreview.h"

#include <functional>
#include <memory>
#include <string>

// A page made by a report pager: the body rows [FromLine, ToLine) of the
// report's Items it holds (in its current column while it is laid out).
class TReportMetaPage : public TpmrMetaPage {
public:
    std::string ClassName() const override { return "TReportMetaPage"; }

    Integer FromLine = 0;
    Integer ToLine = 0;
    TpmrRow* FromRow = nullptr;
    TpmrRow* ToRow = nullptr;
    Integer FromIndex = 0;

    // The page number cells show: page index times the columns, plus the column, plus one.
    Integer Number() const { return FNumber; }

private:
    friend class TpmrReportPager;
    Integer FNumber = 0;
};

class TpmrReportPager : public TpmrPager {
public:
    // The page scale is the screen's dots per inch.
    TpmrReportPager();
    std::string ClassName() const override { return "TpmrReportPager"; }

    // A pager of class T for the viewer, titled after its report and prepared.
    template <std::derived_from<TpmrReportPager> T> static std::unique_ptr<T> CreateWith(TpmrViewer* AViewer) {
        auto pager = std::make_unique<T>();
        pager->SetViewer(AViewer);
        return pager;
    }

    TpmrViewer* Viewer() const { return FViewer; }
    TpmrCustomReport* Report() const { return FViewer != nullptr ? FViewer->Report() : nullptr; }
    // Takes the report's parameters and print information (in thousandths of
    // an inch) and moves to the first page.
    void Prepare();

    // Whether Page is the document's last page.
    virtual bool EOP(TReportMetaPage* Page);
    virtual void InitPaintInfo(TReportMetaPage* Page, TPaintInfo& Info);
    // Lays out one column of Page inside R.
    virtual void PaintPage(TReportMetaPage* /*Page*/, const TRect& /*R*/) {}
    bool Calibrate() override;

    // Saves every page into a page file; a name without the page file's
    // extension gets it. Answers the name written.
    std::string SaveReportPages(const std::string& FileName);

protected:
    std::unique_ptr<TpmrMetaPage> CreatePage() override;
    TpmrMetaPage* DoGetNewPage(TpmrMetaPage* Prior, Integer Index) override;
    void DoPrinted() override;
    bool DoAllowPrint() override;
    // The cover a report shows without a cover file (none here).
    virtual void LoadCoverPage(TCanvas& /*Canvas*/, const TRect& /*R*/) {}

private:
    void SetViewer(TpmrViewer* AViewer);
    void PaintCover(TpmrMetaPageCanvas& Canvas, const TRect& R);
    void LayOutColumns(TReportMetaPage* Page, Integer Index);

    TpmrViewer* FViewer = nullptr;
};

class TpmrReportPreviewPager : public TpmrReportPager {
public:
    std::string ClassName() const override { return "TpmrReportPreviewPager"; }
    bool EOP(TReportMetaPage* Page) override;
    void PaintPage(TReportMetaPage* Page, const TRect& R) override;

protected:
    std::unique_ptr<TpmrMetaPage> CreatePage() override;
    void DoClear() override;

    // The bands (the charts paint them too): the header rows at the top of R,
    // which moves down; the footer rows stacked up from R's bottom.
    Integer RowHeight(TCanvas& Canvas, TpmrRow* Row, const TRect& R, const TPaintInfo& Info) const;
    void PaintHeaderBand(TCanvas& Canvas, TReportMetaPage* Page, TRect& R, TPaintInfo& Info);
    void PaintFooterBand(TCanvas& Canvas, bool LastPage, TRect R, TPaintInfo& Info);

private:
    // Paints a band row at the top of R and moves the top down.
    Integer PaintBandRow(TCanvas& Canvas, TpmrRow* Row, TRect& R, TPaintInfo& Info);
    Integer SumFooterHeights(TCanvas& Canvas, const TRect& R, const TPaintInfo& Info, TkvrSectionClassID ClassID) const;
    void PaintDetailTitles(TCanvas& Canvas, TpmrRow* First, TRect& R, TPaintInfo& Info);
    // True when the row opens a new group of a split section.
    bool StartsNewGroup(TpmrRow* Row);

    TkvrReferencesRow* FReferencesRow = nullptr;
};

// PDF and image output lay out exactly as the preview does.
class TpmrPDFReportPager : public TpmrReportPreviewPager {
public:
    std::string ClassName() const override { return "TpmrPDFReportPager"; }
};

class TpmrImageReportPager : public TpmrReportPreviewPager {
public:
    std::string ClassName() const override { return "TpmrImageReportPager"; }
};

// --- the viewers ------------------------------------------------------------------------------------
//
// Seven viewer classes register, in this order, when the library loads:
// pmrBrowserViewer, pmrPreviewViewer, pmrPrintViewer, pmrPDFPrintViewer,
// pmrImagePrintViewer, pmrSimpleChartViewer and pmrPieChartViewer. The
// preview and chart viewers show their pages in a pager preview window
// (pmrPagerPreview); the browser viewer opens a browser window (pmrBrowser).

// Shows the report in a browser window (pmrBrowser) owned by the application.
class TpmrBrowserViewer : public TpmrViewer {
public:
    using TpmrViewer::TpmrViewer;
    std::string ClassName() const override { return "TpmrBrowserViewer"; }
    TViewerCapabilites GetCapabilites() const override { return {vcapDesign, vcapPreview}; }

protected:
    // A new window, shown (a child window filling the main window when that
    // is a frame of child windows); the report holds the window's link.
    std::shared_ptr<IReportBrowser> DoCreateBrowser() override;
};

// A viewer whose browser previews the pages of a pager of its class.
class TpmrCustomPreviewViewer : public TpmrViewer {
public:
    using TpmrViewer::TpmrViewer;
    std::string ClassName() const override { return "TpmrCustomPreviewViewer"; }
    // Makes a pager of the viewer's class for Viewer; nullptr when it has none.
    virtual std::unique_ptr<TpmrReportPager> CreatePager(TpmrViewer* /*Viewer*/) const { return nullptr; }

protected:
    // A preview window owned by the application, shown, over a pager of
    // CreatePager; nullptr when the viewer makes no pager.
    std::shared_ptr<IReportBrowser> DoCreateBrowser() override;
};

class TpmrPreviewViewer : public TpmrCustomPreviewViewer {
public:
    using TpmrCustomPreviewViewer::TpmrCustomPreviewViewer;
    std::string ClassName() const override { return "TpmrPreviewViewer"; }
    std::unique_ptr<TpmrReportPager> CreatePager(TpmrViewer* Viewer) const override {
        return TpmrReportPager::CreateWith<TpmrReportPreviewPager>(Viewer);
    }

protected:
    // The print options dialog on the report's print information.
    bool DoCalibrate() override;
};

// What a chart shows of its report: the design cells that label the items
// (X) and give their values (series), and the bar chart's options.
struct TSimpleChartInfo {
    Integer NumberCols = 20; // bars per page
    bool Axis = false;       // the base line in the middle, a ruler below it too
    bool UsedBW = false;     // bar heights on the dBW scale
    bool DrawHLines = false; // silver lines across the chart at the ruler's ticks
    std::string GraphXGuid;
    std::string SeriesGuid;
};

// A chart of the report's detail rows in the preview (pmrSimpleChart).
class TpmrCustomSimpleChartViewer : public TpmrCustomPreviewViewer {
public:
    using TpmrCustomPreviewViewer::TpmrCustomPreviewViewer;
    std::string ClassName() const override { return "TpmrCustomSimpleChartViewer"; }

    TSimpleChartInfo SimpleChartInfo;

    Integer NumberCols() const { return SimpleChartInfo.NumberCols; }
    void SetNumberCols(Integer Value) { SimpleChartInfo.NumberCols = Value; }
    bool Axis() const { return SimpleChartInfo.Axis; }
    void SetAxis(bool Value) { SimpleChartInfo.Axis = Value; }
    bool DrawHLines() const { return SimpleChartInfo.DrawHLines; }
    void SetDrawHLines(bool Value) { SimpleChartInfo.DrawHLines = Value; }
    bool UsedBW() const { return SimpleChartInfo.UsedBW; }
    void SetUsedBW(bool Value) { SimpleChartInfo.UsedBW = Value; }
    const std::string& SeriesGuid() const { return SimpleChartInfo.SeriesGuid; }
    void SetSeriesGuid(const std::string& Value) { SimpleChartInfo.SeriesGuid = Value; }
    const std::string& GraphXGuid() const { return SimpleChartInfo.GraphXGuid; }
    void SetGraphXGuid(const std::string& Value) { SimpleChartInfo.GraphXGuid = Value; }
};

// A bar chart; its calibration is the bar chart dialog. Stores all six settings.
class TpmrSimpleChartViewer : public TpmrCustomSimpleChartViewer {
public:
    using TpmrCustomSimpleChartViewer::TpmrCustomSimpleChartViewer;
    std::string ClassName() const override { return "TpmrSimpleChartViewer"; }
    static const TPropTable Table;
    std::unique_ptr<TpmrReportPager> CreatePager(TpmrViewer* Viewer) const override;

protected:
    bool DoCalibrate() override;
};

// A pie chart; its calibration chooses the two design cells, which it stores.
class TpmrPieChartViewer : public TpmrCustomSimpleChartViewer {
public:
    using TpmrCustomSimpleChartViewer::TpmrCustomSimpleChartViewer;
    std::string ClassName() const override { return "TpmrPieChartViewer"; }
    static const TPropTable Table;
    std::unique_ptr<TpmrReportPager> CreatePager(TpmrViewer* Viewer) const override;

protected:
    bool DoCalibrate() override;
};

// Puts the finished report out (the PDF and image viewers override
// ReportFinish); each browser is a new viewer of the same class holding
// exactly the parameters it was created with. This one prints: at once when
// the print information's ShowConfirm is off, else only when the print
// confirmation accepts; either way the browser then leaves its report.
class TpmrPrintViewer : public TpmrViewer, public IReportBrowser, public IMiscParamsSupport {
public:
    explicit TpmrPrintViewer(TpmrCustomReport* AReport = nullptr);
    std::string ClassName() const override { return "TpmrPrintViewer"; }
    TViewerCapabilites GetCapabilites() const override { return {vcapBrowse, vcapPreview}; }

    IMiscParams* Params() const { return FParams.get(); }
    TpmrCustomReport* BrowsedReport() const { return FReport; }

    void SetReport(TpmrCustomReport* Report) override { FReport = Report; }
    void NewRow(TpmrRow* /*Row*/) override {}
    // Prints the report's pages (the viewer's parameters merged into the
    // pager's, so "PrinterNames" and "ShowProgress" may direct it), then
    // removes this browser from the report, also after an error.
    void ReportFinish() override;
    void UpdateParams(const std::shared_ptr<IMiscParams>& AParams) override;

protected:
    std::shared_ptr<IReportBrowser> DoCreateBrowser() override;
    // A new viewer of this class for the same report.
    virtual std::shared_ptr<TpmrPrintViewer> NewInstance() const;

private:
    TpmrCustomReport* FReport = nullptr;
    std::shared_ptr<IMiscParams> FParams;
};

class TpmrPDFPrintViewer : public TpmrPrintViewer {
public:
    using TpmrPrintViewer::TpmrPrintViewer;
    std::string ClassName() const override { return "TpmrPDFPrintViewer"; }
    // With the report parameter "PDFExportFileName" the PDF is written there
    // and the browser stays registered (its caller frees the report).
    // Otherwise the save dialog asks for the file (DefExportFileName
    // proposed) and the browser leaves its report, whatever the answer.
    void ReportFinish() override;

protected:
    std::shared_ptr<TpmrPrintViewer> NewInstance() const override;

private:
    void WritePDF(const std::string& FileName);
};

class TpmrImagePrintViewer : public TpmrPrintViewer {
public:
    using TpmrPrintViewer::TpmrPrintViewer;
    std::string ClassName() const override { return "TpmrImagePrintViewer"; }
    // Writes the pages as images (the engine's PrintImage, one file a page)
    // named after the file the save dialog gives, never to a printer; then
    // leaves the report, whatever the answer.
    void ReportFinish() override;

protected:
    std::shared_ptr<TpmrPrintViewer> NewInstance() const override;
};

namespace pmrDeskViewers {
// The extension of saved page files (".drep").
extern const char* const PagesFileExt;
// The file dialog filter of saved page files.
std::string PagesFileFilter();
// FileName with PagesFileExt appended unless it already ends in it (case ignored).
std::string PagesFileName(const std::string& FileName);
// The print confirmation a print viewer asks when ShowConfirm is on: true
// prints with the print information as the user left it. Set by the print
// dialogs; while none is set such a print is not confirmed and prints nothing.
using TConfirmPrintInfo = std::function<bool(TPrintInfo& Info)>;
TConfirmPrintInfo& ConfirmPrintInfo();
} // namespace pmrDeskViewers
