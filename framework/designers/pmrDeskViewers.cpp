/*
 * Lays the rows of a report out on recorded pages and shows, prints or exports them. A preview
 * viewer puts a pager in a window, while a print viewer makes a second viewer as its browser,
 * whose ReportFinish builds a pager and prints or writes a file. The pager makes one page at a
 * time: DoGetNewPage paints cover and border, LayOutColumns divides the page, and PaintPage fills
 * each column with header, rows and footer. FromLine and ToLine of a page carry the position among
 * the rows, so each page needs its prior one finished.
 */
#include "framework/designers/pmrDeskViewers.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/designers/pmrEditPrintOptions.h"
#include "framework/designers/pmrPagerPreview.h"
#include "framework/designers/pmrSimpleChart.h"

#include "framework/reports/pmrPrinters.h"
#include "framework/reports/pmrViewers.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <filesystem>

namespace {
const TClassRegistrar<TpmrMetaPage, TReportMetaPage> ReportMetaPageClass("TReportMetaPage");

// The seven viewers, once per process, in the order the viewer menus show them.
const bool ViewersRegistered = [] {
    // The constant exists to run these calls while the program's static objects are initialised.
    // Their order is the menu order, so a new viewer goes where it should appear.
    pmrViewers::RegisterpmrViewer<TpmrBrowserViewer>();
    pmrViewers::RegisterpmrViewer<TpmrPreviewViewer>();
    pmrViewers::RegisterpmrViewer<TpmrPrintViewer>();
    pmrViewers::RegisterpmrViewer<TpmrPDFPrintViewer>();
    pmrViewers::RegisterpmrViewer<TpmrImagePrintViewer>();
    pmrViewers::RegisterpmrViewer<TpmrSimpleChartViewer>();
    pmrViewers::RegisterpmrViewer<TpmrPieChartViewer>();
    return true;
}();

// A row without a section matches no class. Such a header row is painted on number 1 alone, and
// such a footer row on the last page alone.
bool IsSection(const TpmrRow* Row, TkvrSectionClassID ClassID) {
    const TpmrSection* section = Row->Section();
    return section != nullptr && section->ClassID() == ClassID;
}
} // namespace

namespace pmrDeskViewers {
const char* const PagesFileExt = ".drep";

std::string PagesFileFilter() {
    return std::string("*") + PagesFileExt;
}

// The comparison ignores case and looks at the last extension alone: "a.DREP" stays as it is,
// while "a.txt" becomes "a.txt.drep".
std::string PagesFileName(const std::string& FileName) {
    const std::string ext = std::filesystem::path(FileName).extension().string();
    return rtl::SameText(ext, PagesFileExt) ? FileName : FileName + PagesFileExt;
}

// One handler for the whole process, made on the first call and returned by reference so that
// callers can assign it. While it is empty, a print whose PrintInfo asks for confirmation ends
// without printing.
TConfirmPrintInfo& ConfirmPrintInfo() {
    static TConfirmPrintInfo confirm;
    return confirm;
}
} // namespace pmrDeskViewers

// --- the report pager -----------------------------------------------------------------------------

TpmrReportPager::TpmrReportPager() {
    SetPageDPI(tkGraphics::ScreenPixelsPerInch());
}

void TpmrReportPager::SetViewer(TpmrViewer* AViewer) {
    FViewer = AViewer;
    if (TpmrCustomReport* report = Report())
        PagerParams()->AddValue("Title", TValue::From<std::string>(report->ReportCaption()));
    Prepare();
}

// The pager works on its own converted copy of the print settings, so later changes to the
// report's settings need another Prepare to reach it. FirstPage comes last, once the parameters
// and settings it may depend on are in place.
void TpmrReportPager::Prepare() {
    if (TpmrCustomReport* report = Report()) {
        PagerParams()->Merge(report->Params());
        PrintInfo = pmrPrinters::ToUnits(report->PrintInfo(), suHiEnglish);
    }
    FirstPage();
}

std::unique_ptr<TpmrMetaPage> TpmrReportPager::CreatePage() {
    return std::make_unique<TReportMetaPage>();
}

// A pager without a report may print; with one, the report decides.
bool TpmrReportPager::DoAllowPrint() {
    TpmrCustomReport* report = Report();
    return report == nullptr || report->AllowPrint();
}

void TpmrReportPager::DoPrinted() {
    TpmrPager::DoPrinted();
    if (TpmrCustomReport* report = Report()) report->HitPrinted();
}

bool TpmrReportPager::Calibrate() {
    return FViewer != nullptr && FViewer->Calibrate();
}

// The base pager treats whatever page it has as the end, so it makes one page with one column. A
// descendant with rows to continue must override this, as the preview pager does.
bool TpmrReportPager::EOP(TReportMetaPage* /*Page*/) {
    return true;
}

// Starts from a fresh TPaintInfo, so nothing set while painting an earlier column leaks into this
// one. Page->Number() must already be set, which LayOutColumns does before each PaintPage.
void TpmrReportPager::InitPaintInfo(TReportMetaPage* Page, TPaintInfo& Info) {
    Info = TPaintInfo();
    Info.Options = {pntPrint};
    TpmrCustomReport* report = Report();
    pmrClasses::IncludePaintOption(Info.Options, pntWrapWord, report != nullptr && report->WrapWord());
    pmrClasses::IncludePaintOption(Info.Options, pntRightToLeft, UseRightToLeft());
    Info.PaintMode = pmColor;
    Info.FirstRow = Info.CurRow = Info.CurCol = -1;
    Info.PenWidth = 1;
    Info.PageNumber = Page->Number();
    Info.PageCount = Count();
    Info.PixelsPerInch = PageDPI();
}

// Returns the name really written, which differs from the one passed in when the extension had to
// be added.
std::string TpmrReportPager::SaveReportPages(const std::string& FileName) {
    const std::string name = pmrDeskViewers::PagesFileName(FileName);
    SavePages(name);
    return name;
}

// The engine passes the index of the page it is heading for, which may lie
// pages ahead (or be INT_MAX for the last page): the new page's own index
// comes from the prior page, so that its numbers stay those of its place.
TpmrMetaPage* TpmrReportPager::DoGetNewPage(TpmrMetaPage* Prior, Integer /*Index*/) {
    // Merged page files end the document: nothing is laid out after them.
    if (Report() == nullptr || Merged()) return nullptr;
    // The first page has no prior and skips both tests, so even a report without rows gets a page.
    // A prior page of a foreign class has no ToLine to continue from and ends the document, just
    // as one at EOP does.
    auto* prior = dynamic_cast<TReportMetaPage*>(Prior);
    if (Prior != nullptr && (prior == nullptr || EOP(prior))) return nullptr;
    // The cast is unchecked and relies on CreatePage making TReportMetaPage objects; a descendant
    // that overrides CreatePage must keep to that class or one derived from it.
    auto* page = static_cast<TReportMetaPage*>(NewPage());
    TpmrMetaPageCanvas& canvas = page->Canvas();
    // The cover is painted before the border and the rows, so that they lie on top of it.
    PaintCover(canvas, {0, 0, PageWidth(), PageHeight()});
    if (Report()->Border()) {
        canvas.Pen().SetColor(clBlack);
        canvas.Pen().SetStyle(psSolid);
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(MarginLeft() - 1, MarginTop() - 1, PageWidth() - MarginRight() + 1,
                         PageHeight() - MarginBottom() + 1);
    }
    // A prior page that stopped with ToLine 40 makes this one start at row 40, since ToLine is the
    // first row not yet painted. Both start equal, so a page on which no row is painted claims
    // none.
    page->FromLine = prior != nullptr ? prior->ToLine : 0;
    page->ToLine = page->FromLine;
    LayOutColumns(page, page->PageIndex());
    page->EndPage();
    return page;
}

// Columns from the first (rightmost on a right-to-left pager) to the last,
// each continuing where the one before stopped, until the rows run out.
void TpmrReportPager::LayOutColumns(TReportMetaPage* Page, Integer Index) {
    const Integer left = MarginLeft();
    const Integer right = PageWidth() - MarginRight();
    // Counts of 0 and 1 both mean a single column without a gap, which also keeps zero out of the
    // division below.
    const Integer count = Report()->PrintInfo().NumberColumns;
    const bool several = count >= 2;
    const Integer columns = several ? count : 1;
    // With 800 units between the margins, two columns and a gap of 20, each column gets 400 and
    // paints on 380 of them. The gap comes off every column, the last included, on the side where
    // the next column follows. A remainder of the division stays unused.
    const Integer width = several ? (right - left) / count : right - left;
    const Integer gap = several ? ToPageScale(PrintInfo.SpaceColumns) : 0;
    const bool rightToLeft = UseRightToLeft();
    TRect r{rightToLeft ? right - width : left, MarginTop(), rightToLeft ? right : left + width,
            PageHeight() - MarginBottom()};
    for (Integer i = 0; i < columns; ++i) {
        TRect column = r;
        if (rightToLeft)
            column.Left += gap;
        else
            column.Right -= gap;
        // The number counts columns, not sheets: with three columns, the page of index 2 gets 7, 8
        // and 9 in turn. PaintHeaderBand and the paint info read it, so it must be set before
        // PaintPage. Afterwards the page keeps the number of its last painted column.
        Page->FNumber = Index * columns + i + 1;
        PaintPage(Page, column);
        if (EOP(Page)) break;
        const Integer shift = rightToLeft ? -width : width;
        r.Left += shift;
        r.Right += shift;
        // The next column starts where this one stopped. After the loop FromLine is therefore not
        // the first row of the whole page when there were several columns; the following page
        // continues from ToLine.
        Page->FromLine = Page->ToLine;
    }
}

// The cover file is a page file of the preview's own; its first page is
// played over the whole page.
void TpmrReportPager::PaintCover(TpmrMetaPageCanvas& Canvas, const TRect& R) {
    TpmrCustomReport* report = Report();
    if (!report->CoverPage()) return;
    const std::string& file = report->CoverPageData();
    // With the error code, a path that cannot be examined counts as no file instead of raising,
    // and LoadCoverPage takes over.
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        LoadCoverPage(Canvas, R);
        return;
    }
    TPages cover;
    cover.LoadFromFile(file);
    if (TpmrMetaPage* first = cover.GetItem(0)) {
        // The first page is rendered at the size of the target rectangle and drawn as an image; a
        // cover file without pages leaves the page without a cover.
        const QImage image = first->Render(R.Width(), R.Height());
        Canvas.Recorder().drawImage(QPoint(R.Left, R.Top), image);
    }
}

// --- the preview pager ----------------------------------------------------------------------------

std::unique_ptr<TpmrMetaPage> TpmrReportPreviewPager::CreatePage() {
    return std::make_unique<TReportMetaPage>();
}

// The remembered reference row belongs to the layout being dropped. Clearing it lets the next
// layout take its first group from its own rows.
void TpmrReportPreviewPager::DoClear() {
    TpmrReportPager::DoClear();
    FReferencesRow = nullptr;
}

// ToLine is the index after the last painted row, so reaching the row count means all are done. A
// report with no rows ends after its first page, since 0 >= 0.
bool TpmrReportPreviewPager::EOP(TReportMetaPage* Page) {
    if (Page == nullptr) return false;
    TpmrCustomReport* report = Report();
    return report == nullptr || Page->ToLine >= report->Items()->Count();
}

Integer TpmrReportPreviewPager::RowHeight(TCanvas& Canvas, TpmrRow* Row, const TRect& R, const TPaintInfo& Info) const {
    return Row->MaxHeight(Canvas, R, PageDPI(), Info);
}

// Moves R.Top below the painted row, so that the caller's next row, and finally the body, start
// under the band. R must be the caller's running rectangle, not a copy.
Integer TpmrReportPreviewPager::PaintBandRow(TCanvas& Canvas, TpmrRow* Row, TRect& R, TPaintInfo& Info) {
    const Integer height = RowHeight(Canvas, Row, R, Info);
    const TRect row{R.Left, R.Top, R.Right, R.Top + height};
    Row->Paint(Canvas, row, row, Info);
    R.Top += height;
    ++Info.RowIndex;
    return height;
}

// Measures without painting, so that PaintPage can reserve the space before it places rows. It
// uses the same RowHeight as PaintFooterBand, which keeps the reserved and the painted heights in
// step.
Integer TpmrReportPreviewPager::SumFooterHeights(TCanvas& Canvas, const TRect& R, const TPaintInfo& Info,
                                                 TkvrSectionClassID ClassID) const {
    Integer sum = 0;
    for (TpmrRow* row = Report()->FooterItems()->First(); row != nullptr; row = row->Next())
        if (IsSection(row, ClassID)) sum += RowHeight(Canvas, row, R, Info);
    return sum;
}

// Number 1 gets every header row, later ones just the page headers. As the number counts columns,
// the second column of the first sheet already gets page headers alone.
void TpmrReportPreviewPager::PaintHeaderBand(TCanvas& Canvas, TReportMetaPage* Page, TRect& R, TPaintInfo& Info) {
    Info.RowIndex = 0;
    const bool all = Page->Number() == 1;
    for (TpmrRow* row = Report()->HeaderItems()->First(); row != nullptr; row = row->Next())
        if (all || IsSection(row, sciHeaderPage)) PaintBandRow(Canvas, row, R, Info);
}

// A continuation page repeats the titles of the detail section its first row belongs to.
void TpmrReportPreviewPager::PaintDetailTitles(TCanvas& Canvas, TpmrRow* First, TRect& R, TPaintInfo& Info) {
    TpmrSection* section = First->Section();
    if (section == nullptr || section->ClassID() != sciDetails || !section->AppendDetailTitles()) return;
    // A copy, because PaintBandRow advances RowIndex and the body row painted next must keep its
    // own. The loop ends at the first row that is no longer a detail title.
    TPaintInfo info = Info;
    for (auto* title = dynamic_cast<TpmrRow*>(section->TitleRow());
         title != nullptr && IsSection(title, sciDetailTitles); title = title->Next())
        PaintBandRow(Canvas, title, R, info);
}

// Asking changes the answer: a new reference row is remembered at once, so a second call for the
// same row returns false. It must be called once per row, in row order. The first reference seen
// in a layout starts no new group, and sections that don't split their details neither start a
// group nor touch the remembered one.
bool TpmrReportPreviewPager::StartsNewGroup(TpmrRow* Row) {
    TpmrSection* section = Row->Section();
    if (section == nullptr || !section->SplitDetails()) return false;
    TkvrReferencesRow* reference = Row->ReferencesRow();
    if (FReferencesRow == nullptr) {
        FReferencesRow = reference;
        return false;
    }
    if (reference == FReferencesRow) return false;
    FReferencesRow = reference;
    return true;
}

// Stacks the rows upwards from R.Bottom, last row first, so the band sits on the bottom edge
// however tall it is. RowIndex counts from the bottom for the same reason. R is a copy, and the
// last page gets all footer rows, the others just the page footers.
void TpmrReportPreviewPager::PaintFooterBand(TCanvas& Canvas, bool LastPage, TRect R, TPaintInfo& Info) {
    Info.RowIndex = 0;
    for (TpmrRow* row = Report()->FooterItems()->Last(); row != nullptr; row = row->Prior()) {
        if (!LastPage && !IsSection(row, sciFooterPage)) continue;
        const Integer height = RowHeight(Canvas, row, R, Info);
        const TRect r{R.Left, R.Bottom - height, R.Right, R.Bottom};
        row->Paint(Canvas, r, r, Info);
        R.Bottom -= height;
        ++Info.RowIndex;
    }
}

void TpmrReportPreviewPager::PaintPage(TReportMetaPage* Page, const TRect& Column) {
    TpmrCustomReport* report = Report();
    if (report == nullptr) return;
    TCanvas& canvas = Page->Canvas();
    // Page totals restart with each call, hence with each column, and are filled below by the rows
    // painted in it.
    report->Sections()->ClearPageTotals();
    if (Page->PageIndex() == 0) report->Sections()->ClearToPageTotals();
    TPaintInfo info;
    InitPaintInfo(Page, info);

    TRect r = Column;
    PaintHeaderBand(canvas, Page, r, info);
    // The page footer is taken off the body at once. The report footer is measured apart, as it
    // matters just for the last row.
    const Integer pageFooter = SumFooterHeights(canvas, r, info, sciFooterPage);
    const Integer reportFooter = SumFooterHeights(canvas, r, info, sciFooterReport);
    r.Bottom -= pageFooter;

    const Integer count = report->Items()->Count();
    Integer index = Page->FromLine;
    // Top of the body below headers and repeated titles. It bounds the height of an oversized row
    // even when that row is met halfway down.
    Integer bodyTop = r.Top;
    for (; index < count; ++index) {
        TpmrRow* row = report->GetRows(index);
        if (row == nullptr) break;
        const bool empty = index == Page->FromLine;
        info.RowIndex = index - Page->FromLine;
        if (empty && Page->PageIndex() > 0) {
            PaintDetailTitles(canvas, row, r, info);
            bodyTop = r.Top;
        }
        Integer height = RowHeight(canvas, row, r, info);
        // A row taller than the space left is cut to an empty body, so that
        // it still gets a page of its own; an empty page always takes its
        // first row (a header that leaves no body must not page forever).
        if (height >= r.Bottom - r.Top) height = std::max<Integer>(std::min(height, r.Bottom - bodyTop - 1), 0);
        // The group test stands first on purpose, so that it also runs for the first row of a
        // page. Were !empty tested first, a group beginning at the top of a page would go
        // unnoticed until its second row, which would then be pushed to another page.
        if (StartsNewGroup(row) && !empty) break;
        // A row must end above r.Bottom; one that ends exactly on it moves on. Take a body from
        // 100 to 900 and a row of 1200 met at 500: its height is cut to 799, 500 + 799 passes 900,
        // and it goes to the next page, where as first row it is painted.
        if (!empty && r.Top + height >= r.Bottom) break;
        // The last row stays just if the report footer fits below it. With r.Bottom at 900 and a
        // footer of 60, a last row of 30 at 820 would reach 910, so it moves to the next page
        // together with the footer.
        if (!empty && index == count - 1 && r.Top + height + reportFooter >= r.Bottom) break;
        const TRect rowRect{r.Left, r.Top, r.Right, r.Top + height};
        row->Paint(canvas, rowRect, rowRect, info);
        // Added after all the break tests, so a row that moves to the next page counts there and
        // not here.
        row->AddToPageTotal();
        r.Top += height;
        if (row->Breaker()) {
            // The break skips the loop's own increment. A breaker at index 12 must leave ToLine at
            // 13, or the next page would start with the same row and never get past it.
            ++index;
            break;
        }
    }
    // Set before the footer, which needs it to tell whether this is the last page; EOP and the
    // next page read it as well.
    Page->ToLine = index;

    // Gives back the space reserved above, since the footer band is placed from the true bottom of
    // the column.
    r.Bottom += pageFooter;
    PaintFooterBand(canvas, Page->ToLine >= count, r, info);
}

// --- the preview viewers --------------------------------------------------------------------------

std::shared_ptr<IReportBrowser> TpmrCustomPreviewViewer::DoCreateBrowser() {
    // Without a pager no window is made and there is no browser. Otherwise the form owns the pager
    // and gets it before it is shown.
    std::unique_ptr<TpmrReportPager> pager = CreatePager(this);
    if (!pager) return nullptr;
    auto* form = TprmForm::CreateAs<TpmrPagerPreviewForm>();
    form->SetPager(std::move(pager));
    form->ShowNormal();
    // The application owns the window; the report only refers to it until it closes.
    return std::shared_ptr<IReportBrowser>(form, [](IReportBrowser*) {});
}

// Edits the report's own print settings, not a copy held by the viewer; without a report there is
// nothing to calibrate and the answer is false.
bool TpmrPreviewViewer::DoCalibrate() {
    return Report() != nullptr && pmrEditPrintOptions::EditPrintInfo(Report()->PrintInfo());
}

// --- the print viewers ----------------------------------------------------------------------------

TpmrPrintViewer::TpmrPrintViewer(TpmrCustomReport* AReport) : TpmrViewer(AReport), FParams(prmClasses::MakeParams()) {}

// Replaces the parameters rather than adding to them; null leaves the viewer with none.
void TpmrPrintViewer::UpdateParams(const std::shared_ptr<IMiscParams>& AParams) {
    FParams->Clear();
    if (AParams) FParams->Merge(AParams.get());
}

// Each print viewer overrides this to make its own class. One that did not would have
// DoCreateBrowser return a plain print browser, which prints instead of writing a file.
std::shared_ptr<TpmrPrintViewer> TpmrPrintViewer::NewInstance() const {
    return std::shared_ptr<TpmrPrintViewer>(rtl::New<TpmrPrintViewer>(Report()));
}

// The browser is a separate object with its own merged parameters, so clearing this viewer's
// parameters later does not disturb a print under way. The printing itself waits for ReportFinish.
std::shared_ptr<IReportBrowser> TpmrPrintViewer::DoCreateBrowser() {
    std::shared_ptr<TpmrPrintViewer> browser = NewInstance();
    browser->Params()->Merge(FParams.get());
    return browser;
}

namespace {

// Takes a browser off its report when the browser is done, however it ends.
class TRemoveBrowserScope {
public:
    TRemoveBrowserScope(TpmrCustomReport* AReport, IReportBrowser* ABrowser) : FReport(AReport), FBrowser(ABrowser) {}
    ~TRemoveBrowserScope() { FReport->RemoveBrowser(FBrowser); }
    // A copy would take the browser off the report a second time.
    TRemoveBrowserScope(const TRemoveBrowserScope&) = delete;
    TRemoveBrowserScope& operator=(const TRemoveBrowserScope&) = delete;

private:
    TpmrCustomReport* FReport;
    IReportBrowser* FBrowser;
};

TBiDiMode ApplicationBiDiMode() {
    const TApplication* application = Application();
    return application != nullptr ? application->BiDiMode() : bdLeftToRight;
}

} // namespace

namespace {

// Asks the save dialog for the file of a viewer's output, proposing the
// report's default export name in its folder; "" when the user cancelled.
std::string ChooseOutputFile(TpmrCustomReport* Report, const std::string& Filter, const std::string& Extension) {
    TSaveDialog dialog;
    dialog.SetFilter(Filter);
    dialog.SetDefaultExt(Extension);
    dialog.SetFileName(Report->DefExportFileName());
    return dialog.Execute() ? dialog.FileName() : std::string();
}

} // namespace

void TpmrPrintViewer::ReportFinish() {
    TpmrCustomReport* report = FReport;
    if (report == nullptr) return;
    // The report may be freed once this browser leaves it: nothing after the scope touches it.
    const TRemoveBrowserScope remove(report, this);
    // Declared after the scope and thus destroyed before it: the pager is gone by the time the
    // browser leaves the report.
    std::unique_ptr<TpmrReportPreviewPager> pager = TpmrReportPager::CreateWith<TpmrReportPreviewPager>(this);
    pager->SetBiDiMode(ApplicationBiDiMode());
    pager->PagerParams()->Merge(Params());
    if (pager->PrintInfo.ShowConfirm) {
        const pmrDeskViewers::TConfirmPrintInfo& confirm = pmrDeskViewers::ConfirmPrintInfo();
        if (!confirm || !confirm(pager->PrintInfo)) return;
    }
    try {
        // Just EpmrPrinter leads to the PDF offer; other exceptions pass on to the caller, with
        // the browser still taken off the report.
        pager->Print();
    } catch (const EpmrPrinter& e) {
        // No printer to print on (none installed, or the chosen one gone): the
        // user is told so in his language and offered the pages as a PDF file;
        // nothing is thrown back into the event loop.
        prmClasses::LogWrite(std::string("Print: ") + e.what());
        if (!prmEngines::MsgYes("reports->msgNoPrinterSavePDF")) return;
        const std::string file = ChooseOutputFile(report, "PDFFILE|*.pdf", "pdf");
        if (file.empty()) return;
        // The PDF is laid out anew by a pager of its own, which therefore needs the same reading
        // direction and parameters as the first.
        std::unique_ptr<TpmrPDFReportPager> pdf = TpmrReportPager::CreateWith<TpmrPDFReportPager>(this);
        pdf->SetBiDiMode(ApplicationBiDiMode());
        pdf->PagerParams()->Merge(Params());
        // Made after the dialog has returned a name, so it spans the writing and not the user's
        // choice.
        const pmrBrowser::TExportStatus status;
        pdf->PrintPDF(file);
    }
}

std::shared_ptr<TpmrPrintViewer> TpmrPDFPrintViewer::NewInstance() const {
    return std::shared_ptr<TpmrPrintViewer>(rtl::New<TpmrPDFPrintViewer>(Report()));
}

std::shared_ptr<TpmrPrintViewer> TpmrImagePrintViewer::NewInstance() const {
    return std::shared_ptr<TpmrPrintViewer>(rtl::New<TpmrImagePrintViewer>(Report()));
}


// Shared by both ways of ReportFinish, with a given name and with a chosen one, and leaves the
// browser on its report.
void TpmrPDFPrintViewer::WritePDF(const std::string& FileName) {
    std::unique_ptr<TpmrPDFReportPager> pager = TpmrReportPager::CreateWith<TpmrPDFReportPager>(this);
    pager->SetBiDiMode(ApplicationBiDiMode());
    pager->PagerParams()->Merge(Params());
    pager->PrintPDF(FileName);
}

void TpmrPDFPrintViewer::ReportFinish() {
    TpmrCustomReport* report = BrowsedReport();
    if (report == nullptr) return;
    // A missing parameter and an empty one mean the same: the user is asked for the file.
    IParamItem* item = report->Params()->ItemOfName("PDFExportFileName");
    const std::string given = item != nullptr ? item->GetAsString() : std::string();
    // Written where the caller said: the browser stays and the caller frees the report.
    if (!given.empty()) {
        WritePDF(given);
        return;
    }
    const TRemoveBrowserScope remove(report, this);
    const std::string file = ChooseOutputFile(report, "PDFFILE|*.pdf", "pdf");
    if (file.empty()) return;
    const pmrBrowser::TExportStatus status;
    WritePDF(file);
}

void TpmrImagePrintViewer::ReportFinish() {
    TpmrCustomReport* report = BrowsedReport();
    if (report == nullptr) return;
    const TRemoveBrowserScope remove(report, this);
    const std::string file = ChooseOutputFile(report, "JPG|*.jpg|Png|*.png", "jpg");
    if (file.empty()) return;
    // Left to right, as the pager starts.
    std::unique_ptr<TpmrImageReportPager> pager = TpmrReportPager::CreateWith<TpmrImageReportPager>(this);
    const pmrBrowser::TExportStatus status;
    pager->PagerParams()->Merge(Params());
    pager->PrintImage(file);
}

// --- the browser viewer ---------------------------------------------------------------------------

std::shared_ptr<IReportBrowser> TpmrBrowserViewer::DoCreateBrowser() {
    auto* form = TprmForm::CreateAs<TpmrBrowserForm>();
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    if (desktop.HasMdiMainWindow()) {
        // The frame repaints once, with the new child in place.
        desktop.SetMainWindowRedraw(false);
        form->ShowNormal();
        desktop.SetMainWindowRedraw(true);
    } else {
        form->ShowNormal();
    }
    return form->Browser();
}

// --- the chart viewers ----------------------------------------------------------------------------

const TPropTable TpmrSimpleChartViewer::Table{
    "TpmrSimpleChartViewer",
    nullptr,
    {rtl::MakeProp("NumberCols", &TpmrCustomSimpleChartViewer::NumberCols, &TpmrCustomSimpleChartViewer::SetNumberCols)
         .WithDefault(20),
     rtl::MakeProp("Axis", &TpmrCustomSimpleChartViewer::Axis, &TpmrCustomSimpleChartViewer::SetAxis).WithDefault(0),
     rtl::MakeProp("DrawHLines", &TpmrCustomSimpleChartViewer::DrawHLines,
                   &TpmrCustomSimpleChartViewer::SetDrawHLines)
         .WithDefault(0),
     rtl::MakeProp("UsedBW", &TpmrCustomSimpleChartViewer::UsedBW, &TpmrCustomSimpleChartViewer::SetUsedBW)
         .WithDefault(0),
     rtl::MakeProp("SeriesGuid", &TpmrCustomSimpleChartViewer::SeriesGuid,
                   &TpmrCustomSimpleChartViewer::SetSeriesGuid),
     rtl::MakeProp("GraphXGuid", &TpmrCustomSimpleChartViewer::GraphXGuid,
                   &TpmrCustomSimpleChartViewer::SetGraphXGuid)},
    {}};

// Lists just the two guid properties; the column count, axis and drawing switches of the shared
// base are left to the simple chart's table.
const TPropTable TpmrPieChartViewer::Table{
    "TpmrPieChartViewer",
    nullptr,
    {rtl::MakeProp("SeriesGuid", &TpmrCustomSimpleChartViewer::SeriesGuid,
                   &TpmrCustomSimpleChartViewer::SetSeriesGuid),
     rtl::MakeProp("GraphXGuid", &TpmrCustomSimpleChartViewer::GraphXGuid,
                   &TpmrCustomSimpleChartViewer::SetGraphXGuid)},
    {}};

namespace {
// Kept below the tables, because static objects of one source file are initialised in the order
// they are defined.
const TPropTableRegistrar SimpleChartViewerTable(&TpmrSimpleChartViewer::Table);
const TPropTableRegistrar PieChartViewerTable(&TpmrPieChartViewer::Table);
} // namespace

std::unique_ptr<TpmrReportPager> TpmrSimpleChartViewer::CreatePager(TpmrViewer* Viewer) const {
    return TpmrReportPager::CreateWith<TpmrSimpleChartPager>(Viewer);
}

bool TpmrSimpleChartViewer::DoCalibrate() {
    return pmrSimpleChart::EditChartInfo(Report(), SimpleChartInfo);
}

std::unique_ptr<TpmrReportPager> TpmrPieChartViewer::CreatePager(TpmrViewer* Viewer) const {
    return TpmrReportPager::CreateWith<TpmrPieChartPager>(Viewer);
}

// Works on SimpleChartInfo like the simple chart's version but through its own editor; the result
// tells the caller what that editor answered.
bool TpmrPieChartViewer::DoCalibrate() {
    return pmrSimpleChart::EditPiChartInfo(Report(), SimpleChartInfo);
}
