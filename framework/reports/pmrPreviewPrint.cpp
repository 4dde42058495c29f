// The pager's output: page selection, printing on the process-wide printer,
// PDF and JPEG export.

#include "framework/reports/pmrPreview.h"

#include "framework/reports/pmrClasses.h"

#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <climits>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// The marks a page number format may contain; DrawPageNumber replaces each with a decimal number.
// Print and Print1 read different sets, so a mark written for one is printed as plain text by the
// other.
struct TPlaceholders {
    const char* Position;
    const char* Number;
    const char* Copy;
    const char* Total;
};
constexpr TPlaceholders PrintPlaceholders{"#01#", "#02#", "#03#", "#04#"};
constexpr TPlaceholders Print1Placeholders{"%1", "%2", "%3", "%4"};

// The search resumes after the inserted text, so a To that contains From is not replaced again and
// the loop ends. From must not be empty, because an empty string is found at every position.
std::string ReplaceAll(std::string Text, std::string_view From, const std::string& To) {
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
    return Text;
}

// DrawString gets one rectangle for the whole page inside its border, so these flags alone put the
// number in a corner or in the middle. DrawPageNumber returns before this call for pnpNone.
TTextFlags PageNumberFlags(TPageNumberingPos Pos) {
    switch (Pos) {
    case pnpTopLeft:
        return TTextFlags{txtSingleLine, txtLeft, txtTop};
    case pnpTopCenter:
        return TTextFlags{txtSingleLine, txtCenter, txtTop};
    case pnpTopRight:
        return TTextFlags{txtSingleLine, txtRight, txtTop};
    case pnpBottomLeft:
        return TTextFlags{txtSingleLine, txtLeft, txtBottom};
    case pnpBottomCenter:
        return TTextFlags{txtSingleLine, txtCenter, txtBottom};
    case pnpBottomRight:
        return TTextFlags{txtSingleLine, txtRight, txtBottom};
    case pnpNone:
        break;
    }
    return TTextFlags{txtSingleLine};
}

// Names split at ";" as they stand; no names give one empty name (the default printer).
std::vector<std::string> SplitPrinterNames(const std::string& Names) {
    // For "A;B" the loop stores "A" and moves start to 2, then the rest, "B", is added after it. A
    // trailing ";" leaves an empty last name, which adds a run on the default printer.
    std::vector<std::string> list;
    size_t start = 0;
    for (size_t at = Names.find(';'); at != std::string::npos; at = Names.find(';', start)) {
        list.push_back(Names.substr(start, at - start));
        start = at + 1;
    }
    list.push_back(Names.substr(start));
    return list;
}

// Chooses the queue whose name equals Name, case ignored; the default one otherwise.
void ChoosePrinter(TpmrPrinter& Printer, const std::string& Name) {
    TStrings& list = Printer.Printers();
    for (Integer i = 0; i < list.Count(); ++i) {
        if (!Name.empty() && rtl::SameText(list.Strings(i), Name)) {
            Printer.SetPrinterIndex(i);
            return;
        }
    }
    // An empty name gets here as well, since it skips the comparison; -1 makes SetPrinterIndex
    // choose the default printer.
    Printer.SetPrinterIndex(-1);
}

// Hides the progress window when printing ends, however it ends.
class TProgressScope {
public:
    // A null progress is allowed and makes the scope do nothing.
    explicit TProgressScope(IPrintProgress* AProgress) : FProgress(AProgress) {}
    ~TProgressScope() {
        if (FProgress) FProgress->Hide();
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    IPrintProgress* FProgress;
};

// Ends the job of one copy: sent when it ran through, dropped unsent when an
// error left it; the printer's title is emptied either way.
class TJobScope {
public:
    // The number of errors in flight is kept at the start, so that only an error thrown later
    // marks this job as failed, even if the scope is made while another error unwinds.
    explicit TJobScope(TpmrPrinter& APrinter) : FPrinter(APrinter), FErrors(std::uncaught_exceptions()) {}
    // EndDoc can throw when the queue refuses the job, and that error must reach the caller, so
    // the destructor may throw. It does so only when no new error is unwinding, as a second one
    // would end the program.
    ~TJobScope() noexcept(false) {
        const bool failed = std::uncaught_exceptions() > FErrors;
        // After a cancel, CheckCancel has already aborted the job and printing is over, so there
        // is nothing left to end here.
        if (FPrinter.Printing()) {
            if (failed) {
                try {
                    FPrinter.Abort();
                } catch (...) {
                    // The error that left the job is the one the caller sees.
                }
            } else {
                FPrinter.EndDoc();
            }
        }
        FPrinter.SetTitle({});
    }
    TJobScope(const TJobScope&) = delete;
    TJobScope& operator=(const TJobScope&) = delete;

private:
    TpmrPrinter& FPrinter;
    int FErrors;
};

// A page size in points, rounded, swapped for landscape; the writer's own for other values.
std::optional<QSize> PdfPageSize(const TPrintInfo& Info) {
    // Lengths count as thousandths of an inch: 8268 by 11693 gives 595.3 by 841.9, rounded to 595
    // by 842 points.
    const auto points = [](Integer V) { return static_cast<int>(std::lround(V * 72.0 / 1000.0)); };
    if (Info.Orientation == poPortrait) return QSize(points(Info.PaperWidth), points(Info.PaperHeight));
    if (Info.Orientation == poLandscape) return QSize(points(Info.PaperHeight), points(Info.PaperWidth));
    return std::nullopt;
}

} // namespace

// Pages are made on demand: the producer is asked, with the last page and the present count, until
// Index exists. Null means a negative index or a producer with no more pages, and SelectPages
// takes it as the end.
TpmrMetaPage* TpmrPager::FetchPage(Integer Index) {
    if (Index < 0) return nullptr;
    while (Index >= Count()) {
        const Integer before = Count();
        TpmrMetaPage* made = DoGetNewPage(FPages->Last(), before);
        // A producer that added no page has nothing more to give.
        if (made == nullptr || Count() == before) return nullptr;
    }
    return FPages->GetItem(Index);
}

// Gathers the pages chosen in PrintInfo, making missing ones on the way. The selection points at
// the pages held in FPages, so it must not be used once those are gone.
std::unique_ptr<TPages> TpmrPager::SelectPages(bool FetchBeforeRangeTest) {
    // A cancel left over from an earlier run would otherwise stop this one at its first page.
    FCancel = false;
    auto selection = std::make_unique<TPages>(false);
    const auto walk = [&](Integer From, Integer To) {
        Integer index = From;
        TpmrMetaPage* page = FetchPage(index);
        while (page != nullptr) {
            selection->Add(page);
            pmrPreview::ProcessMessages();
            if (FCancel) throw EAbort("");
            ++index;
            // To is the index after the last wanted page. For pages 2 to 3, From is 1 and To is 3:
            // indexes 1 and 2 are added, then index reaches 3. With the flag set, page index 3 is
            // still fetched, and perhaps produced, before the loop stops; without it, the loop
            // stops first.
            if (FetchBeforeRangeTest) {
                page = FetchPage(index);
                if (index >= To) break;
            } else {
                if (index >= To) break;
                page = FetchPage(index);
            }
        }
    };
    switch (PrintInfo.PrintPages) {
    case ppAll:
        walk(0, INT_MAX);
        break;
    case ppRange:
        // FromPage counts from 1. A FromPage of 0 gives index -1, for which FetchPage returns
        // null, so nothing is selected.
        walk(PrintInfo.FromPage - 1, PrintInfo.ToPage);
        break;
    case ppCurrent: {
        // CurrentPage is an index from 0, and without the parameter the first page is taken.
        IParamItem* item = FPagerParams->ItemOfName("CurrentPage");
        if (TpmrMetaPage* page = FetchPage(item ? item->GetAsInteger() : 0)) selection->Add(page);
        break;
    }
    case ppOddEven:
        // Offered by the page selection, but it selects no page.
        break;
    }
    // An empty selection is reported as null, so callers need one test and start no job or file
    // for it.
    if (selection->Count() == 0) return nullptr;
    return selection;
}

std::unique_ptr<TPages> TpmrPager::BuildPages() {
    return SelectPages(false);
}

// Leaves by EAbort after a cancel. The running job is aborted before the throw, so that nothing of
// it reaches the queue.
void TpmrPager::CheckCancel() {
    pmrPreview::ProcessMessages();
    if (!FCancel) return;
    TpmrPrinter& printer = pmrPrinters::pmrPrinter();
    if (printer.Printing()) printer.Abort();
    throw EAbort("");
}

void TpmrPager::Print() {
    PrintPages(false);
}
void TpmrPager::Print1() {
    PrintPages(true);
}

// Shared by Print and Print1. Only Print, with Second false, asks DoAllowPrint, shows progress and
// reports DoPrinted; an error or cancel leaves before DoPrinted.
void TpmrPager::PrintPages(bool Second) {
    if (!Second && !DoAllowPrint()) return;
    std::unique_ptr<TPages> selection = SelectPages(Second);
    if (!selection || FCancel) return;

    // The PrinterNames parameter wins over the names in PrintInfo.
    std::string names = ParamText("PrinterNames");
    if (names.empty()) names = PrintInfo.PrinterNames;
    IPrintProgress* progress = nullptr;
    if (!Second) {
        IParamItem* show = FPagerParams->ItemOfName("ShowProgress");
        // A missing or empty ShowProgress parameter counts as yes, but PrintInfo.ShowProgress must
        // agree before the window is used.
        const bool wanted = show == nullptr || show->GetAsString().empty() || show->GetAsBoolean();
        if (wanted && PrintInfo.ShowProgress) progress = pmrPrinters::PrintProgress().get();
    }
    TProgressScope progressScope(progress);
    if (progress) {
        progress->SetOnCancel([this](TObject* Sender) { OnCancel(Sender); });
        progress->Show();
        progress->SetReportName(Title());
    }
    const std::vector<std::string> printers = SplitPrinterNames(names);
    if (progress) progress->SetPrintStatus(pmrClasses::Translate("reports->msgPrinting", nullptr));

    TpmrPrinter& printer = pmrPrinters::pmrPrinter();
    for (const std::string& name : printers) {
        ChoosePrinter(printer, name);
        printer.SetOrientation(PrintInfo.Orientation);
        printer.Paper = PrintInfo;
        // Assigning Paper changes only the stored values; this call passes them to the settings
        // device whose layout BeginDoc copies.
        printer.UpdatePaper();
        if (progress) progress->SetPrinterName(name);
        // A count set by a caller stays within what a stored design may hold.
        const Integer copies = pmrClasses::ClampSize(PrintInfo.Copies, 0, pmrClasses::MaxCopies);
        for (Integer copy = 1; copy <= copies; ++copy) {
            PrintCopy(*selection, copy, Second, progress);
            CheckCancel();
        }
    }
    if (!Second) DoPrinted();
}

// Prints one copy as a job of its own, so a failure in copy 2 leaves copy 1 already sent.
void TpmrPager::PrintCopy(TPages& Selection, Integer Copy, bool Second, IPrintProgress* Progress) {
    TpmrPrinter& printer = pmrPrinters::pmrPrinter();
    printer.SetTitle(Title());
    printer.BeginDoc();
    // Made after BeginDoc has succeeded, since it ends a running job, and declared here so that it
    // closes the job after the last check below.
    TJobScope job(printer);
    QPrinter* device = printer.JobDevice();
    // Page coordinates are in FVirtualDPI units. A job device of 1200 dpi with a virtual 300 would
    // give a factor of 4.
    const double scaleX = double(device->logicalDpiX()) / FVirtualDPI;
    const double scaleY = double(device->logicalDpiY()) / FVirtualDPI;
    const Integer total = Selection.Count();
    for (Integer k = 1; k <= total; ++k) {
        TpmrMetaPage* page = Selection.GetItem(k - 1);
        if (Progress) Progress->SetPageNumber(std::to_string(k));
        QPainter& painter = printer.Canvas().JobPainter();
        // One logical unit is 1/VirtualDPI inch from the paper's corner.
        painter.resetTransform();
        painter.scale(scaleX, scaleY);
        page->Play(painter, QRectF(0, 0, page->Width(), page->Height()));
        DrawPageNumber(printer.Canvas(), page, k, Copy, total, Second);
        CheckCancel();
        // Only between pages, as BeginDoc has opened the first one and a call after the last would
        // add a blank sheet.
        if (k < total) printer.NewPage();
    }
    if (Progress) Progress->SetCopyNumber(std::to_string(Copy));
    // The last chance to cancel: after this the scope sends the job.
    CheckCancel();
}

void TpmrPager::DrawPageNumber(TCanvas& Canvas, TpmrMetaPage* Page, Integer Position, Integer Copy, Integer Total,
                               bool Second) {
    if (PrintInfo.PageNumberingPos == pnpNone || PrintInfo.PageNumberingFormat.empty()) return;
    const TPlaceholders& marks = Second ? Print1Placeholders : PrintPlaceholders;
    std::string text = PrintInfo.PageNumberingFormat;
    // Position counts within the selection, while Number comes from the page itself: a page with
    // PageIndex 4 that is printed first gives 1 and 5.
    text = ReplaceAll(text, marks.Position, std::to_string(Position));
    text = ReplaceAll(text, marks.Number, std::to_string(Page->PageIndex() + 1));
    text = ReplaceAll(text, marks.Copy, std::to_string(Copy));
    text = ReplaceAll(text, marks.Total, std::to_string(Total));
    TFont& font = Canvas.Font();
    if (Second) font.SetName("Tahoma");
    // The size is 12 or 10 points turned into virtual units; at 360 dpi, 10 points give 50. The
    // minus sign asks for character height rather than line height.
    font.SetHeight(-tkGraphics::MulDiv(Second ? 12 : 10, FVirtualDPI, 72));
    font.SetColor(clBlack);
    const bool landscape = PrintInfo.Orientation == poLandscape;
    const auto length = [this](Integer V) { return static_cast<Integer>(std::lround(V * 360.0 / FVirtualDPI)); };
    const Integer width = length(landscape ? PrintInfo.PaperHeight : PrintInfo.PaperWidth);
    const Integer height = length(landscape ? PrintInfo.PaperWidth : PrintInfo.PaperHeight);
    const TRect area{75, 75, width - 75, height - 75};
    Canvas.Brush().SetStyle(bsClear);
    prmTextUtils::DrawString(Canvas, text, area, PageNumberFlags(PrintInfo.PageNumberingPos));
}

void TpmrPager::PrintPDF(const std::string& FileName) {
    std::unique_ptr<TPages> selection = SelectPages(false);
    if (!selection) return;
    QPdfWriter writer(QString::fromStdString(FileName));
    writer.setResolution(FVirtualDPI);
    writer.setTitle(QString::fromStdString(Title()));
    writer.setCreator("Velqor");
    if (const std::optional<QSize> size = PdfPageSize(PrintInfo))
        writer.setPageSize(QPageSize(*size, QString(), QPageSize::ExactMatch));
    // Set before begin, so that the first page already has the whole sheet as its drawing area and
    // width and height cover the paper.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) throw EFCreateError("Cannot write file \"" + FileName + "\": it cannot be created");
    for (Integer i = 0; i < selection->Count(); ++i) {
        // The writer opens with its first page, so a new one is needed only from the second page
        // on.
        if (i > 0) writer.newPage();
        selection->GetItem(i)->Play(painter, QRectF(0, 0, writer.width(), writer.height()));
    }
    painter.end();
}

// Writes one JPEG file for each selected page, numbered from 1 through ImageFileName. If a page
// fails, the files written before it stay.
void TpmrPager::PrintImage(const std::string& FileName) {
    std::unique_ptr<TPages> selection = SelectPages(false);
    if (!selection) return;
    const auto pixels = [](Integer V) { return static_cast<Integer>(std::lround(V * 72.0 / 255.0)); };
    const bool landscape = PrintInfo.Orientation == poLandscape;
    const Integer width = pixels(landscape ? PrintInfo.PaperHeight : PrintInfo.PaperWidth);
    const Integer height = pixels(landscape ? PrintInfo.PaperWidth : PrintInfo.PaperHeight);
    for (Integer i = 1; i <= selection->Count(); ++i) {
        const QImage image = selection->GetItem(i - 1)->Render(width, height);
        const std::string name = pmrPreview::ImageFileName(FileName, i);
        QImageWriter writer(QString::fromStdString(name), "jpeg");
        writer.setQuality(50);
        if (!writer.write(image))
            throw EFCreateError("Cannot write file \"" + name + "\": " + writer.errorString().toStdString());
    }
}
