#pragma once

// Any report shown as barcode labels (unit BarcodeViewers): two viewers that
// register, in this order, when the library loads: "pmrBarcodeViewer" keeps
// the label design with the report's viewers, opens the barcode preview
// window (BarcodePreview) as its browser and the label designer when it is
// calibrated; "pmrBarcodePrintViewer" prints the labels of the finished
// report instead of its pages.
//
// Of the sheet settings only ItemsData (the whole sticker-sheet painter in
// object text) is used to draw: every run builds its own painter, report
// supplier and pager and frees them, also after a failure, with the status
// text "جاري توليد الباركود" shown meanwhile. A run that draws no label
// (a report without rows) prints nothing.
//
// Main thread only.

#include "framework/designers/pmrDeskViewers.h"
#include "framework/designers/stkDesigner.h"

#include <memory>
#include <string>

class TpmrBarcodeViewer : public TpmrViewer {
public:
    // RepeatCount 1, VSpaces and HSpaces 197, StartFrom 1, Zoom 100, no design.
    explicit TpmrBarcodeViewer(TpmrCustomReport* AReport = nullptr);
    std::string ClassName() const override { return "TpmrBarcodeViewer"; }
    static const TPropTable Table;

    TStickersInfo Info;

    Integer RepeatCount() const { return Info.RepeatCount; }
    void SetRepeatCount(Integer Value) { Info.RepeatCount = Value; }
    const std::string& CountField() const { return Info.CountField; }
    void SetCountField(const std::string& Value) { Info.CountField = Value; }
    Integer VSpaces() const { return Info.VSpaces; }
    void SetVSpaces(Integer Value) { Info.VSpaces = Value; }
    Integer HSpaces() const { return Info.HSpaces; }
    void SetHSpaces(Integer Value) { Info.HSpaces = Value; }
    bool DrawFrame() const { return Info.DrawFrame; }
    void SetDrawFrame(bool Value) { Info.DrawFrame = Value; }
    bool MouseTrace() const { return Info.MouseTrace; }
    void SetMouseTrace(bool Value) { Info.MouseTrace = Value; }
    Integer StartFrom() const { return Info.StartFrom; }
    void SetStartFrom(Integer Value) { Info.StartFrom = Value; }
    Integer Zoom() const { return Info.Zoom; }
    void SetZoom(Integer Value) { Info.Zoom = Value; }
    const std::string& ItemsData() const { return Info.ItemsData; }
    void SetItemsData(const std::string& Value) { Info.ItemsData = Value; }

    // "BarcodeCount" sets RepeatCount and "BarcodeFrom" StartFrom, each only
    // when the bag holds a non-empty value of it.
    void UpdateFromParams(IMiscParams* Params);

protected:
    // A barcode preview window of the report, shown; the application owns it.
    std::shared_ptr<IReportBrowser> DoCreateBrowser() override;
    // Opens the label designer window on Info (BarcodeDesigner::BarcodeDesignReport); true.
    bool DoCalibrate() override;
};

// Prints the labels of the finished report: the report's print information
// (in thousandths of an inch) and this browser's parameters go to a report
// pager; with ShowConfirm the print confirmation decides. Either way the
// browser then leaves its report.
class TpmrBarcodePrintViewer : public TpmrPrintViewer {
public:
    using TpmrPrintViewer::TpmrPrintViewer;
    std::string ClassName() const override { return "TpmrBarcodePrintViewer"; }

    void ReportFinish() override;
    // Draws the labels of the report's "pmrBarcodeViewer" design into Pager
    // and prints them; false, printing nothing, when the report has no such viewer.
    bool PrintBarcode(TpmrReportPager& Pager);

protected:
    std::shared_ptr<TpmrPrintViewer> NewInstance() const override;
};

namespace BarcodeViewers {
// The label design of the report's barcode viewer drawn into Pager, one
// label per copy of each report row: a painter made from ItemsData at 360
// pixels an inch, the pager at the screen's, the painter's paper that of
// the pager's print information (set by the caller).
void DrawLabels(TpmrCustomReport* Report, const std::string& ItemsData, TpmrPager& Pager);
} // namespace BarcodeViewers
