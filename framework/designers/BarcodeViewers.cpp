#include "framework/designers/BarcodeViewers.h"

#include "framework/designers/BarcodeDesigner.h"
#include "framework/designers/BarcodePreview.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/reports/pmrPrinters.h"
#include "framework/reports/pmrViewers.h"

#include "platform/toolkit/tkGraphics.h"

namespace {

// The two viewers, once per process, in this order.
const bool ViewersRegistered = [] {
    pmrViewers::RegisterpmrViewer<TpmrBarcodeViewer>();
    pmrViewers::RegisterpmrViewer<TpmrBarcodePrintViewer>();
    return true;
}();

// The status text while labels are drawn, hidden however the drawing ends.
class TLabelsStatus {
public:
    TLabelsStatus() { prmEngines::ShowStatus("جاري توليد الباركود"); }
    ~TLabelsStatus() { prmEngines::HideStatus(); }
    TLabelsStatus(const TLabelsStatus&) = delete;
    TLabelsStatus& operator=(const TLabelsStatus&) = delete;
};

// Takes the supplier back from the painter (its items let go of the fields first).
class TSupplierScope {
public:
    TSupplierScope(TStickersPainter& APainter, std::unique_ptr<TDataSupplier> Supplier) : FPainter(APainter) {
        (void)FPainter.SetSupplier(std::move(Supplier));
    }
    ~TSupplierScope() { (void)FPainter.SetSupplier(nullptr); }
    TSupplierScope(const TSupplierScope&) = delete;
    TSupplierScope& operator=(const TSupplierScope&) = delete;

private:
    TStickersPainter& FPainter;
};

// Takes a print browser off its report when it is done, however it ends.
class TLeaveReportScope {
public:
    TLeaveReportScope(TpmrCustomReport* AReport, IReportBrowser* ABrowser) : FReport(AReport), FBrowser(ABrowser) {}
    ~TLeaveReportScope() { FReport->RemoveBrowser(FBrowser); }
    TLeaveReportScope(const TLeaveReportScope&) = delete;
    TLeaveReportScope& operator=(const TLeaveReportScope&) = delete;

private:
    TpmrCustomReport* FReport;
    IReportBrowser* FBrowser;
};

} // namespace

namespace BarcodeViewers {

void DrawLabels(TpmrCustomReport* Report, const std::string& ItemsData, TpmrPager& Pager) {
    const TLabelsStatus status;
    auto painter = rtl::New<TStickersPainter>();
    if (!ItemsData.empty()) painter->SetAsString(ItemsData);
    painter->SetPageDPI(360);
    Pager.SetPageDPI(tkGraphics::ScreenPixelsPerInch());
    painter->Paper = Pager.PrintInfo;
    const TSupplierScope supplier(*painter, std::make_unique<TpmrReportSupplier>(Report));
    painter->PrintTo(Pager, false);
}

} // namespace BarcodeViewers

// --- the barcode viewer ---------------------------------------------------------------------------

const TPropTable TpmrBarcodeViewer::Table{
    "TpmrBarcodeViewer",
    nullptr,
    {rtl::MakeProp("RepeatCount", &TpmrBarcodeViewer::RepeatCount, &TpmrBarcodeViewer::SetRepeatCount).WithDefault(1),
     rtl::MakeProp("CountField", &TpmrBarcodeViewer::CountField, &TpmrBarcodeViewer::SetCountField),
     rtl::MakeProp("VSpaces", &TpmrBarcodeViewer::VSpaces, &TpmrBarcodeViewer::SetVSpaces).WithDefault(197),
     rtl::MakeProp("HSpaces", &TpmrBarcodeViewer::HSpaces, &TpmrBarcodeViewer::SetHSpaces).WithDefault(197),
     rtl::MakeProp("DrawFrame", &TpmrBarcodeViewer::DrawFrame, &TpmrBarcodeViewer::SetDrawFrame).WithDefault(0),
     rtl::MakeProp("MouseTrace", &TpmrBarcodeViewer::MouseTrace, &TpmrBarcodeViewer::SetMouseTrace).WithDefault(0),
     rtl::MakeProp("StartFrom", &TpmrBarcodeViewer::StartFrom, &TpmrBarcodeViewer::SetStartFrom).WithDefault(1),
     rtl::MakeProp("Zoom", &TpmrBarcodeViewer::Zoom, &TpmrBarcodeViewer::SetZoom).WithDefault(100),
     rtl::MakeProp("ItemsData", &TpmrBarcodeViewer::ItemsData, &TpmrBarcodeViewer::SetItemsData)},
    {}};

namespace {
// After the table it names: tables register under their class name.
const TPropTableRegistrar BarcodeViewerTable(&TpmrBarcodeViewer::Table);
} // namespace

TpmrBarcodeViewer::TpmrBarcodeViewer(TpmrCustomReport* AReport) : TpmrViewer(AReport) {
    Info.RepeatCount = 1;
    Info.VSpaces = 197;
    Info.HSpaces = 197;
    Info.DrawFrame = false;
    Info.MouseTrace = false;
    Info.StartFrom = 1;
    Info.Zoom = 100;
}

void TpmrBarcodeViewer::UpdateFromParams(IMiscParams* Params) {
    if (Params == nullptr) return;
    if (!Params->IsEmpty("BarcodeCount")) Info.RepeatCount = Params->GetParam("BarcodeCount")->GetAsInteger();
    if (!Params->IsEmpty("BarcodeFrom")) Info.StartFrom = Params->GetParam("BarcodeFrom")->GetAsInteger();
}

std::shared_ptr<IReportBrowser> TpmrBarcodeViewer::DoCreateBrowser() {
    auto* form = TprmForm::CreateAs<TPreviewForm>();
    form->SetReport(Report());
    form->SetViewer(this);
    form->ShowNormal();
    // The application owns the window; the report only refers to it until it closes.
    return std::shared_ptr<IReportBrowser>(form, [](IReportBrowser*) {});
}

bool TpmrBarcodeViewer::DoCalibrate() {
    (void)BarcodeDesigner::BarcodeDesignReport(Report(), Info);
    return true;
}

// --- the barcode print viewer ---------------------------------------------------------------------

std::shared_ptr<TpmrPrintViewer> TpmrBarcodePrintViewer::NewInstance() const {
    return std::shared_ptr<TpmrPrintViewer>(rtl::New<TpmrBarcodePrintViewer>(Report()));
}

void TpmrBarcodePrintViewer::ReportFinish() {
    TpmrCustomReport* report = BrowsedReport();
    if (report == nullptr) return;
    // The report may be freed once this browser leaves it: nothing after the scope touches it.
    const TLeaveReportScope leave(report, this);
    std::unique_ptr<TpmrReportPager> pager = TpmrReportPager::CreateWith<TpmrReportPager>(this);
    pager->PagerParams()->Merge(Params());
    pager->PrintInfo = pmrPrinters::ToUnits(report->PrintInfo(), suHiEnglish);
    if (pager->PrintInfo.ShowConfirm) {
        const pmrDeskViewers::TConfirmPrintInfo& confirm = pmrDeskViewers::ConfirmPrintInfo();
        if (!confirm || !confirm(pager->PrintInfo)) return;
    }
    (void)PrintBarcode(*pager);
}

bool TpmrBarcodePrintViewer::PrintBarcode(TpmrReportPager& Pager) {
    TpmrCustomReport* report = Report();
    auto* viewer =
        report != nullptr ? dynamic_cast<TpmrBarcodeViewer*>(report->FindViewer("pmrBarcodeViewer")) : nullptr;
    if (viewer == nullptr) return false;
    BarcodeViewers::DrawLabels(report, viewer->Info.ItemsData, Pager);
    // No label, no sheet: the report pager would lay out a blank page of its own.
    if (Pager.Count() > 0) Pager.Print();
    return true;
}
