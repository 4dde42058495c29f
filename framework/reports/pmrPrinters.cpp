/*
 * Chooses a print queue, keeps its settings and turns each drawing session into one queue job.
 * Choosing a printer builds a settings device for the queue, which calls for paper, orientation
 * and copies then adjust. BeginDoc copies the layout of that device to a second one that writes a
 * temporary PDF, the canvas draws into it, and EndDoc hands the file to lp. Settings therefore
 * have to be in place before BeginDoc. The printer, the paper table and the progress window are
 * shared by the whole process.
 */
#include "framework/reports/pmrPrinters.h"

#include "framework/engines/prmLangs.h"

#include "platform/os/osProcess.h"
#include "platform/rtl/rtlUnicode.h"

#include <QDir>
#include <QTemporaryFile>

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>

namespace {

// Width and Height are in the row's own Units, thousandths of an inch or tenths of a millimetre:
// LETTER is 8500 by 11000, so 8.5 by 11 inches, and A4 is 2100 by 2970, so 210 by 297 mm.
struct TPaperRow {
    const char* Caption;
    Integer Size;
    Integer Width;
    Integer Height;
    TScaleUnits Units;
};

constexpr TScaleUnits In = suHiEnglish;
constexpr TScaleUnits Mm = suLoMetric;

// The stored paper identifiers with their published sizes, in the stored order.
constexpr TPaperRow PaperRows[] = {
    {"User", 256, 2100, 2970, Mm},
    {"A4", 9, 2100, 2970, Mm},
    {"LETTER", 1, 8500, 11000, In},
    {"TABLOID", 3, 11000, 17000, In},
    {"LEDGER", 4, 17000, 11000, In},
    {"LEGAL", 5, 8500, 14000, In},
    {"STATEMENT", 6, 5500, 8500, In},
    {"EXECUTIVE", 7, 7250, 10500, In},
    {"A3", 8, 2970, 4200, Mm},
    {"A4SMALL", 10, 2100, 2970, Mm},
    {"A5", 11, 1480, 2100, Mm},
    {"B4", 12, 2500, 3540, Mm},
    {"B5", 13, 1820, 2570, Mm},
    {"FOLIO", 14, 8500, 13000, In},
    {"QUARTO", 15, 2150, 2750, Mm},
    {"10X14", 16, 10000, 14000, In},
    {"11X17", 17, 11000, 17000, In},
    {"NOTE", 18, 8500, 11000, In},
    {"ENV_9", 19, 3875, 8875, In},
    {"ENV_10", 20, 4125, 9500, In},
    {"ENV_11", 21, 4500, 10375, In},
    {"ENV_12", 22, 4750, 11000, In},
    {"ENV_14", 23, 5000, 11500, In},
    {"CSHEET", 24, 17000, 22000, In},
    {"DSHEET", 25, 22000, 34000, In},
    {"ESHEET", 26, 34000, 44000, In},
    {"ENV_DL", 27, 1100, 2200, Mm},
    {"ENV_C5", 28, 1620, 2290, Mm},
    {"ENV_C3", 29, 3240, 4580, Mm},
    {"ENV_C4", 30, 2290, 3240, Mm},
    {"ENV_C6", 31, 1140, 1620, Mm},
    {"ENV_C65", 32, 1140, 2290, Mm},
    {"ENV_B4", 33, 2500, 3530, Mm},
    {"ENV_B5", 34, 1760, 2500, Mm},
    {"ENV_B6", 35, 1760, 1250, Mm},
    {"ENV_ITALY", 36, 1100, 2300, Mm},
    {"ENV_MONARCH", 37, 3875, 7500, In},
    {"ENV_PERSONAL", 38, 3625, 6500, In},
    {"FANFOLD_US", 39, 14875, 11000, In},
    {"FANFOLD_STD_GERMAN", 40, 8500, 12000, In},
    {"FANFOLD_LGL_GERMAN", 41, 8500, 13000, In},
    {"ISO_B4", 42, 2500, 3530, Mm},
    {"JAPANESE_POSTCARD", 43, 1000, 1480, Mm},
    {"9X11", 44, 9000, 11000, In},
    {"10X11", 45, 10000, 11000, In},
    {"15X11", 46, 15000, 11000, In},
    {"ENV_INVITE", 47, 2200, 2200, Mm},
    {"LETTER_EXTRA", 50, 9500, 12000, In},
    {"LEGAL_EXTRA", 51, 9500, 15000, In},
    {"TABLOID_EXTRA", 52, 11690, 18000, In},
    {"A4_EXTRA", 53, 9270, 12690, In},
    {"LETTER_TRANSVERSE", 54, 8500, 11000, In},
    {"A4_TRANSVERSE", 55, 2100, 2970, Mm},
    {"LETTER_EXTRA_TRANSVERSE", 56, 9500, 12000, In},
    {"A_PLUS", 57, 2270, 3560, Mm},
    {"B_PLUS", 58, 3050, 4870, Mm},
    {"LETTER_PLUS", 59, 8500, 12690, In},
    {"A4_PLUS", 60, 2100, 3300, Mm},
    {"A5_TRANSVERSE", 61, 1480, 2100, Mm},
    {"B5_TRANSVERSE", 62, 1820, 2570, Mm},
    {"A3_EXTRA", 63, 3220, 4450, Mm},
    {"A5_EXTRA", 64, 1740, 2350, Mm},
    {"B5_EXTRA", 65, 2010, 2760, Mm},
    {"A2", 66, 4200, 5940, Mm},
    {"A3_TRANSVERSE", 67, 2970, 4200, Mm},
    {"A3_EXTRA_TRANSVERSE", 68, 3220, 4450, Mm},
    {"DMPAPER_DBL_JAPANESE_POSTCARD", 69, 2000, 1480, Mm},
    {"DMPAPER_A6", 70, 1050, 1480, Mm},
    {"DMPAPER_A3_ROTATED", 76, 4200, 2970, Mm},
    {"DMPAPER_A4_ROTATED", 77, 2970, 2100, Mm},
    {"DMPAPER_A5_ROTATED", 78, 2100, 1480, Mm},
    {"DMPAPER_B4_JIS_ROTATED", 79, 3640, 2570, Mm},
    {"DMPAPER_B5_JIS_ROTATED", 80, 2570, 1820, Mm},
    {"DMPAPER_JAPANESE_POSTCARD_ROTATED", 81, 1480, 1000, Mm},
    {"DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED", 82, 1480, 2000, Mm},
    {"DMPAPER_A6_ROTATED", 83, 1480, 1050, Mm},
};

// Printer and Papers stay null until their accessors are first called, Progress until a caller
// installs one.
struct TPrintersUnit {
    std::unique_ptr<TpmrPrinter> Printer;
    std::unique_ptr<TpmrPapers> Papers;
    std::shared_ptr<IPrintProgress> Progress;
};

// The static inside the function is built on the first call, so other static initialisers can
// already use it.
TPrintersUnit& Unit() {
    static TPrintersUnit unit;
    return unit;
}

// The enumerations of print settings offered for translation.
struct TPrintersRegistrar {
    // Runs during static initialisation, through the constant below, so RegisterLangEnum has to
    // work before main starts.
    TPrintersRegistrar() {
        prmLangs::RegisterLangEnum<TScaleUnits>("types");
        prmLangs::RegisterLangEnum<TpmrPrintOrientation>("types");
        prmLangs::RegisterLangEnum<TPrintPages>("types");
        prmLangs::RegisterLangEnum<TPageNumberingPos>("types");
    }
};
const TPrintersRegistrar PrintersRegistrar;

// Values other than poLandscape count as portrait.
QPageLayout::Orientation ToQOrientation(TpmrPrintOrientation Value) {
    return Value == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

// ---------------------------------------------------------------- papers and units

TPaper* TpmrPapers::GetItem(Integer Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
}

// The list takes ownership. The returned pointer survives later additions, because growing the
// vector moves the smart pointers and not the papers.
TPaper* TpmrPapers::Add(std::unique_ptr<TPaper> Paper) {
    FItems.push_back(std::move(Paper));
    return FItems.back().get();
}

// Returns the first paper with this identifier, or null, which callers have to test.
TPaper* TpmrPapers::FindSize(Integer Size) const {
    for (const auto& paper : FItems)
        if (paper->Size() == Size) return paper.get();
    return nullptr;
}

namespace pmrPrinters {

TpmrPrinter& pmrPrinter() {
    auto& unit = Unit();
    if (!unit.Printer) unit.Printer = std::make_unique<TpmrPrinter>();
    return *unit.Printer;
}

// The table is turned into TPaper objects once, on the first call, and the same list is returned
// from then on.
TpmrPapers& pmrPapers() {
    auto& unit = Unit();
    if (!unit.Papers) {
        unit.Papers = std::make_unique<TpmrPapers>();
        for (const TPaperRow& row : PaperRows)
            unit.Papers->Add(std::make_unique<TPaper>(row.Caption, row.Size, row.Width, row.Height, row.Units));
    }
    return *unit.Papers;
}

// An inch is 254 tenths of a millimetre, so 1000 becomes 254, and 2100 tenths of a millimetre
// become about 8268 thousandths of an inch.
Integer ConvertUnits(Integer Value, TScaleUnits From, TScaleUnits To) {
    if (From == To) return Value;
    if (From == suHiEnglish && To == suLoMetric) return tkGraphics::MulDiv(Value, 254, 1000);
    if (From == suLoMetric && To == suHiEnglish) return tkGraphics::MulDiv(Value, 1000, 254);
    // No other pair of units has a rule; the result is then 0, not the unchanged value.
    return 0;
}

// Converts the paper size and the four margins only. SpaceColumns and the Units tag keep their old
// values; ToUnits converts those too.
TPrintInfo ConvertUnits(const TPrintInfo& Info, TScaleUnits From, TScaleUnits To) {
    TPrintInfo result = Info;
    for (Integer TPrintInfo::*field : {&TPrintInfo::PaperWidth, &TPrintInfo::PaperHeight, &TPrintInfo::MarginLeft,
                                       &TPrintInfo::MarginTop, &TPrintInfo::MarginRight, &TPrintInfo::MarginBottom})
        result.*field = ConvertUnits(Info.*field, From, To);
    return result;
}

// Units is updated together with the lengths, so a second call with the same target returns the
// data unchanged instead of converting twice.
TPrintInfo ToUnits(const TPrintInfo& Info, TScaleUnits Units) {
    if (Info.Units == Units) return Info;
    TPrintInfo result = ConvertUnits(Info, Info.Units, Units);
    result.SpaceColumns = ConvertUnits(Info.SpaceColumns, Info.Units, Units);
    result.Units = Units;
    return result;
}

// Units other than suHiEnglish are read as tenths of a millimetre, so 2100 / 10 gives 210 mm,
// while 8268 / 1000 gives 8.268 inches.
QPageSize PageSizeOf(const TPrintInfo& Info) {
    const bool inch = Info.Units == suHiEnglish;
    const double scale = inch ? 1000.0 : 10.0;
    const QSizeF size(Info.PaperWidth / scale, Info.PaperHeight / scale);
    // A paper without a positive width and height falls back to A4, so the device gets a usable
    // page size.
    if (size.width() <= 0 || size.height() <= 0) return QPageSize(QPageSize::A4);
    // The fuzzy match lets Qt take a standard size for nearly equal numbers, so 8.268 by 11.693
    // inches is recognised as A4 despite rounding.
    return QPageSize(size, inch ? QPageSize::Inch : QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// Returned by reference so that a caller can install a window. While it is null, the pager prints
// without one.
std::shared_ptr<IPrintProgress>& PrintProgress() {
    return Unit().Progress;
}

} // namespace pmrPrinters

// ---------------------------------------------------------------- printer list

bool TPrinterDevice::IsEqual(std::string_view /*ADriver*/, std::string_view ADevice, std::string_view APort) const {
    // The driver is ignored, and a stored empty port matches any port. Entries read from the
    // system have no port, so SetPrinter can find them by name and fill the port in.
    return Device == ADevice && (Port.empty() || Port == APort);
}

TpmrPrinter::TpmrPrinter() {
    SetDefaults();
}

// A job still running when the printer goes is dropped unsent.
TpmrPrinter::~TpmrPrinter() {
    DropJob();
}

// A4 in thousandths of an inch: 2100 * 1000 / 254 is 8267.7, stored as 8268. The margins of 394
// are 10 mm.
void TpmrPrinter::SetDefaults() {
    Paper.PaperSize = pmrPrinters::PaperA4;
    Paper.PaperWidth = 8268;
    Paper.PaperHeight = 11693;
    Paper.MarginLeft = Paper.MarginTop = Paper.MarginRight = Paper.MarginBottom = 394;
    Paper.Units = suHiEnglish;
    FOrientation = poPortrait;
}

// Value is the state the caller needs: true for calls that belong inside a job, false for those
// that must stay outside one.
void TpmrPrinter::CheckPrinting(bool Value) const {
    if (FPrinting == Value) return;
    throw EpmrPrinter(Value ? pmrPrinters::MsgNotPrinting : pmrPrinters::MsgPrinting);
}

// The queue names are read once and kept until FreePrinters. Each entry carries a TPrinterDevice,
// which the casts in Device and PrinterName depend on.
TStrings& TpmrPrinter::Printers() {
    if (!FPrinters) {
        FPrinters = std::make_unique<TStringList>(true);
        for (const QString& name : QPrinterInfo::availablePrinterNames()) {
            const std::string device = name.toStdString();
            FPrinters->AddObject(device, new TPrinterDevice("", device, ""));
        }
    }
    return *FPrinters;
}

void TpmrPrinter::FreePrinters() {
    FPrinters.reset();
}

void TpmrPrinter::Refresh() {
    FreeFonts();
    FreePrinters();
}

TPrinterDevice* TpmrPrinter::Device(Integer Index) {
    return static_cast<TPrinterDevice*>(Printers().Objects(Index));
}

// -1 stands for no printer chosen yet, so this getter may itself choose the default one, and it
// throws when there is none.
Integer TpmrPrinter::PrinterIndex() {
    if (FPrinterIndex == -1) SetToDefaultPrinter();
    return FPrinterIndex;
}

// Unlike PrinterIndex, this chooses and loads nothing; it gives an empty name when the list is not
// loaded or the index lies outside it.
std::string TpmrPrinter::PrinterName() const {
    if (!FPrinters || FPrinterIndex < 0 || FPrinterIndex >= FPrinters->Count()) return {};
    return static_cast<TPrinterDevice*>(FPrinters->Objects(FPrinterIndex))->Device;
}

void TpmrPrinter::SetToDefaultPrinter() {
    const std::string name = QPrinterInfo::defaultPrinterName().toStdString();
    if (name.empty()) throw EpmrPrinter(pmrPrinters::MsgNoDefaultPrinter);
    TStrings& list = Printers();
    // A default name that is not in the list is refused rather than added, so the printer chosen
    // here is one the system listed.
    for (Integer i = 0; i < list.Count(); ++i) {
        TPrinterDevice* device = Device(i);
        if (rtl::SameText(device->Device, name)) {
            SetPrinter(device->Device, device->Driver, device->Port);
            return;
        }
    }
    throw EpmrPrinter(pmrPrinters::MsgNoDefaultPrinter);
}

void TpmrPrinter::SetPrinterIndex(Integer Index) {
    CheckPrinting(false);
    // The current index as its getter gives it: the default printer once chosen.
    if (Index == -1 || PrinterIndex() == -1) {
        SetToDefaultPrinter();
    } else if (Index < 0 || Index >= Printers().Count()) {
        throw EpmrPrinter(pmrPrinters::MsgPrinterIndexError);
    } else {
        FPrinterIndex = Index;
    }
    FreeFonts();
    SetState(psNoHandle);
    // SetPrinter opens the device of the chosen entry; with the index changed alone, FDevMode
    // would still belong to the former queue.
    if (FPrinterIndex >= 0) {
        TPrinterDevice* device = Device(FPrinterIndex);
        SetPrinter(device->Device, device->Driver, device->Port);
    }
}

// Makes a queue current and builds its settings device. An unlisted printer is added to the list,
// so FPrinterIndex always points at an entry afterwards.
void TpmrPrinter::SetPrinter(const std::string& DeviceName, const std::string& Driver, const std::string& Port) {
    CheckPrinting(false);
    FreeFonts();
    SetState(psNoHandle);
    TStrings& list = Printers();
    Integer found = -1;
    for (Integer i = 0; i < list.Count() && found < 0; ++i) {
        if (Device(i)->IsEqual(Driver, DeviceName, Port)) {
            Device(i)->Port = Port;
            found = i;
        }
    }
    if (found < 0) {
        const std::string shown = Port.empty() ? DeviceName : DeviceName + " on " + Port;
        found = list.AddObject(shown, new TPrinterDevice(Driver, DeviceName, Port));
    }
    FPrinterIndex = found;
    // A queue CUPS does not know is still chosen, without device settings.
    FDevMode.reset();
    FCapabilities = {};
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(DeviceName));
    if (info.isNull()) return;
    FDevMode = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Full page mode puts the origin at the paper's corner instead of at the margins; the job
    // device in BeginDoc is set the same way.
    FDevMode->setFullPage(true);
    FDevMode->setPageSize(pmrPrinters::PageSizeOf(Paper));
    FCapabilities = TpmrPrinterCapabilities{pcCopies, pcOrientation, pcCollation};
    // The new device does not know the orientation chosen earlier, so it is applied again.
    ApplyOrientation();
}

// Raises the state to at least psHandleIC, which chooses a printer if needed and throws without a
// device, so the result is not null.
QPrinter* TpmrPrinter::Handle() {
    SetState(psHandleIC);
    return FDevMode.get();
}

// Tracks how far the printer is in use. psNoHandle does not release FDevMode, so setters can drop
// to it and go on using the device.
void TpmrPrinter::SetState(TpmrPrinterState Value) {
    if (Value == FState) return;
    switch (Value) {
    case psNoHandle:
        CheckPrinting(false);
        FState = psNoHandle;
        break;
    case psHandleIC:
        // A job already holds the stronger state, so measuring during a job must not lower it.
        if (FState == psHandleDC) return;
        PrinterIndex();
        if (!FDevMode) throw EpmrPrinter(pmrPrinters::MsgInvalidPrinter);
        FState = psHandleIC;
        break;
    case psHandleDC:
        // This may choose the default printer, which resets FState to psNoHandle, so the new state
        // is written only afterwards.
        PrinterIndex();
        if (!FDevMode) throw EpmrPrinter(pmrPrinters::MsgInvalidPrinter);
        FState = psHandleDC;
        break;
    }
}

// This count belongs to the queue's settings and reaches lp in EndDoc; the pager's own copies are
// separate jobs.
Integer TpmrPrinter::Copies() {
    PrinterIndex();
    if (!FDevMode) throw EpmrPrinter(pmrPrinters::MsgNotSupported);
    return FDevMode->copyCount();
}

void TpmrPrinter::SetCopies(Integer Value) {
    CheckPrinting(false);
    PrinterIndex();
    if (!FDevMode) throw EpmrPrinter(pmrPrinters::MsgNotSupported);
    SetState(psNoHandle);
    FDevMode->setCopyCount(Value);
}

void TpmrPrinter::ApplyOrientation() {
    if (FDevMode) FDevMode->setPageOrientation(ToQOrientation(FOrientation));
}

// Brings the device back in line if its layout has drifted from FOrientation, which is the value
// that counts.
TpmrPrintOrientation TpmrPrinter::Orientation() {
    if (FDevMode && FDevMode->pageLayout().orientation() != ToQOrientation(FOrientation)) ApplyOrientation();
    return FOrientation;
}

// Without a device the value is only stored, and SetPrinter applies it once there is one.
void TpmrPrinter::SetOrientation(TpmrPrintOrientation Value) {
    if (FDevMode) {
        CheckPrinting(false);
        SetState(psNoHandle);
    }
    FOrientation = Value;
    ApplyOrientation();
}

// Has to be called after Paper is changed, since Paper is a plain field. With UsePrinterDefaults
// the device keeps its own size.
void TpmrPrinter::UpdatePaper() {
    if (Paper.UsePrinterDefaults || !FDevMode) return;
    FDevMode->setPageSize(pmrPrinters::PageSizeOf(Paper));
    ApplyOrientation();
}

Integer TpmrPrinter::PageWidth() {
    return Handle()->width();
}
Integer TpmrPrinter::PageHeight() {
    return Handle()->height();
}
Integer TpmrPrinter::PixelsPerInchX() {
    return Handle()->logicalDpiX();
}
Integer TpmrPrinter::PixelsPerInchY() {
    return Handle()->logicalDpiY();
}

// The left and top gap between the paper and the page area in device pixels, with fractions cut
// off.
TPoint TpmrPrinter::PhysicalOffset() {
    const QRectF paper = Handle()->paperRect(QPrinter::DevicePixel);
    const QRectF page = Handle()->pageRect(QPrinter::DevicePixel);
    return {static_cast<Integer>(page.left() - paper.left()), static_cast<Integer>(page.top() - paper.top())};
}

// The reference is good only until the next NewPage or the end of the job, because the canvas is
// replaced or destroyed there.
TPrinterCanvas& TpmrPrinter::Canvas() {
    if (!FPrinting || !FCanvas) throw EpmrPrinter(pmrPrinters::MsgNotPrinting);
    return *FCanvas;
}

const TStrings& TpmrPrinter::Fonts() {
    if (!FFonts) {
        auto list = std::make_unique<TStringList>();
        // Family names are cut to 32 characters, so a longer one is listed shortened. The list is
        // kept until FreeFonts.
        for (const QString& family : QFontDatabase::families())
            list->Add(family.left(32).toStdString());
        FFonts = std::move(list);
    }
    return *FFonts;
}

// ---------------------------------------------------------------- the print job

void TpmrPrinter::BeginDoc() {
    CheckPrinting(false);
    // Done before the file is made, as it guarantees the FDevMode used below or throws.
    SetState(psHandleDC);
    // The job is drawn into a PDF file of its own and handed to the queue at
    // EndDoc, so that an aborted job never reaches the queue.
    QTemporaryFile spool(QDir::tempPath() + "/pmr-job-XXXXXX.pdf");
    // The file has to outlive this object: the job writes to it by name, and DropJob removes it.
    spool.setAutoRemove(false);
    if (!spool.open()) throw EpmrPrinter("Cannot print \"" + FTitle + "\": " + spool.errorString().toStdString());
    FSpoolFile = spool.fileName().toStdString();
    spool.close();
    FJob = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FJob->setOutputFormat(QPrinter::PdfFormat);
    FJob->setOutputFileName(QString::fromStdString(FSpoolFile));
    FJob->setFullPage(true);
    FJob->setPageLayout(FDevMode->pageLayout());
    FJob->setDocName(QString::fromStdString(FTitle));
    FJob->setCreator("Velqor");
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FJob.get())) {
        // FPrinting is already true, so the job is dropped here to remove the file and let the
        // next BeginDoc through.
        DropJob();
        FState = psNoHandle;
        throw EpmrPrinter("Cannot print \"" + FTitle + "\": the print job did not start");
    }
    FCanvas = std::make_unique<TPrinterCanvas>(this, *FPainter);
}

// Releases in order of use: the canvas draws through the painter, and the painter must go before
// the device it paints on. The file is removed once the device is gone. With no job it does
// nothing harmful, so the destructor can call it.
void TpmrPrinter::DropJob() {
    FCanvas.reset();
    FPainter.reset();
    FJob.reset();
    if (!FSpoolFile.empty()) std::remove(FSpoolFile.c_str());
    FSpoolFile.clear();
    FPrinting = false;
    FPageNumber = 0;
}

QPrinter* TpmrPrinter::JobDevice() const {
    return FJob.get();
}

void TpmrPrinter::NewPage() {
    CheckPrinting(true);
    // Each page gets a fresh canvas over the same painter. If no page can be added, there is no
    // canvas and Canvas throws.
    FCanvas.reset();
    if (!FJob->newPage()) throw EpmrPrinter("Cannot print \"" + FTitle + "\": the printer took no new page");
    ++FPageNumber;
    FCanvas = std::make_unique<TPrinterCanvas>(this, *FPainter);
}

void TpmrPrinter::EndDoc() {
    CheckPrinting(true);
    FCanvas.reset();
    // Ending the painter completes the PDF, which must happen before lp reads the file.
    FPainter->end();
    const bool send = !FAborted;
    const std::string file = FSpoolFile;
    const std::string queue = PrinterName();
    const Integer copies = FDevMode ? FDevMode->copyCount() : 1;
    // Runs on each way out, also when sending throws, so the temporary file is removed and a new
    // job can start. It comes after SendToQueue because lp still needs the file.
    struct TJobEnd {
        TpmrPrinter* Self;
        ~TJobEnd() {
            Self->DropJob();
            Self->FAborted = false;
            Self->FState = psHandleIC;
        }
    } end{this};
    if (send) SendToQueue(queue, file, copies);
}

// Runs lp and tells two failures apart: a command that did not start, and one that ran but was
// refused, for which its error text is passed on.
void TpmrPrinter::SendToQueue(const std::string& Queue, const std::string& File, Integer Copies) {
    osProcess::TCommand command;
    command.Args = {"lp", "-d", Queue, "-t", FTitle.empty() ? std::string("pmr Document") : FTitle};
    // One copy is lp's default, so -n is given only from 2 up.
    if (Copies > 1) command.Args.insert(command.Args.end(), {"-n", std::to_string(Copies)});
    command.Args.push_back(File);
    const osProcess::TResult result = osProcess::Run(command);
    if (!result.Started()) throw EpmrPrinter("Cannot print \"" + FTitle + "\": " + result.StartErrorText);
    if (!result.Succeeded())
        throw EpmrPrinter("Cannot print \"" + FTitle + "\" on \"" + Queue + "\": " + rtl::Trim(result.StdErr));
}

// Ends the job through EndDoc with the flag set, so the file is dropped instead of sent.
void TpmrPrinter::Abort() {
    CheckPrinting(true);
    FAborted = true;
    EndDoc();
    // EndDoc clears the flag on its way out; setting it again lets it show the abort until the
    // next BeginDoc.
    FAborted = true;
}
