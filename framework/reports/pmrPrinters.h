#pragma once

// The report engine's printer and papers.
//
// TpmrPrinter is the one process-wide printer (pmrPrinter()) over Qt's
// printing on CUPS: the list of installed queues, the chosen one with its
// settings (paper, orientation, copies) held in a QPrinter that stands for
// the device settings, and the print job (BeginDoc, NewPage, EndDoc, Abort)
// whose canvas paints on that QPrinter. The state machine of handles stays:
// psNoHandle until a query or a job needs the printer, psHandleIC while the
// QPrinter answers queries, psHandleDC while a job paints on it; any change
// of printer, copies or orientation drops back to psNoHandle.
//
// The paper table (pmrPapers(), 76 rows in their stored order) keeps the
// stored paper identifiers and sizes; QPageSize gets the size itself, so an
// identifier never needs a Qt equivalent. Lengths are in thousandths of an
// inch (suHiEnglish) or tenths of a millimetre (suLoMetric); ConvertUnits
// moves between them with the platform's rounding (MulDiv).
//
// Everything here runs on the main thread.

#include "framework/reports/pmrClasses.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkGraphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;
class QPageSize;
class QPainter;

enum TpmrPrinterState : int { psNoHandle, psHandleIC, psHandleDC };
enum TpmrPrinterCapability : int { pcCopies, pcOrientation, pcCollation };
using TpmrPrinterCapabilities = TSet<TpmrPrinterCapability, 8>;

// Every printer failure; the message names the kind (see pmrPrinters::Msg...).
RTL_DECLARE_EXCEPTION(EpmrPrinter, Exception);

namespace pmrPrinters {
inline constexpr const char* MsgInvalidPrinter = "The selected printer is not valid";
inline constexpr const char* MsgNotPrinting = "The printer is not printing";
inline constexpr const char* MsgPrinting = "Printing is in progress";
inline constexpr const char* MsgPrinterIndexError = "Printer index out of range";
inline constexpr const char* MsgNoDefaultPrinter = "There is no default printer";
inline constexpr const char* MsgNotSupported = "Operation not supported on the selected printer";
inline constexpr Integer PaperUser = 256;
inline constexpr Integer PaperA4 = 9;
} // namespace pmrPrinters

// One paper of the table; portrait sense.
class TPaper : public TObject {
public:
    TPaper(std::string ACaption, Integer ASize, Integer AWidth, Integer AHeight, TScaleUnits AUnits)
        : FCaption(std::move(ACaption)), FSize(ASize), FWidth(AWidth), FHeight(AHeight), FUnits(AUnits) {}
    std::string ClassName() const override { return "TPaper"; }
    const std::string& Caption() const { return FCaption; }
    Integer Size() const { return FSize; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    TScaleUnits Units() const { return FUnits; }

private:
    std::string FCaption;
    Integer FSize;
    Integer FWidth;
    Integer FHeight;
    TScaleUnits FUnits;
};

class TpmrPapers {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TPaper* GetItem(Integer Index) const;
    TPaper* Add(std::unique_ptr<TPaper> Paper);
    // The first paper of that identifier; nullptr.
    TPaper* FindSize(Integer Size) const;

private:
    std::vector<std::unique_ptr<TPaper>> FItems;
};

// The device an entry of the printer list stands for (a CUPS queue name).
class TPrinterDevice : public TObject {
public:
    TPrinterDevice(std::string ADriver, std::string ADevice, std::string APort)
        : Driver(std::move(ADriver)), Device(std::move(ADevice)), Port(std::move(APort)) {}
    std::string ClassName() const override { return "TPrinterDevice"; }
    // Same device, and the stored port empty or equal; the driver is not compared.
    bool IsEqual(std::string_view ADriver, std::string_view ADevice, std::string_view APort) const;

    std::string Driver;
    std::string Device;
    std::string Port;
};

// The print progress window the designer registers (PrintProgress).
class IPrintProgress {
public:
    virtual ~IPrintProgress() = default;
    virtual std::string GetReportName() = 0;
    virtual std::string GetPrintStatus() = 0;
    virtual std::string GetPrinterName() = 0;
    virtual std::string GetPageNumber() = 0;
    virtual std::string GetCopyNumber() = 0;
    virtual std::function<void(TObject*)> GetOnCancel() = 0;
    virtual void SetReportName(const std::string& Value) = 0;
    virtual void SetPrintStatus(const std::string& Value) = 0;
    virtual void SetPrinterName(const std::string& Value) = 0;
    virtual void SetPageNumber(const std::string& Value) = 0;
    virtual void SetCopyNumber(const std::string& Value) = 0;
    virtual void SetOnCancel(std::function<void(TObject*)> Value) = 0;
    virtual void DoCancel() = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
};

class TpmrPrinter;

// The canvas of the running print job.
class TPrinterCanvas : public TCanvas {
public:
    TPrinterCanvas(TpmrPrinter* APrinter, QPainter& Painter)
        : TCanvas(Painter), FPrinter(APrinter), FJobPainter(Painter) {}
    TpmrPrinter* Printer() const { return FPrinter; }
    // The job's painter, for playing recorded pages.
    QPainter& JobPainter() const { return FJobPainter; }

private:
    TpmrPrinter* FPrinter;
    QPainter& FJobPainter;
};

class TpmrPrinter : public TObject {
public:
    TpmrPrinter();
    ~TpmrPrinter() override;
    std::string ClassName() const override { return "TpmrPrinter"; }

    void SetDefaults();
    // The queues, built once until Refresh; each entry's object is its TPrinterDevice.
    TStrings& Printers();
    void Refresh();
    Integer PrinterIndex();
    void SetPrinterIndex(Integer Index);
    void SetToDefaultPrinter();
    void SetPrinter(const std::string& Device, const std::string& Driver, const std::string& Port);
    // The chosen queue's name; empty before a choice.
    std::string PrinterName() const;

    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    Integer PageNumber() const { return FPageNumber; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TpmrPrinterCapabilities Capabilities() const { return FCapabilities; }
    TpmrPrinterState State() const { return FState; }
    // The QPrinter of the chosen queue (its device settings), nullptr without one.
    QPrinter* PrinterSetup() const { return FDevMode.get(); }
    // The QPrinter answering queries (at least psHandleIC).
    QPrinter* Handle();
    void SetState(TpmrPrinterState Value);

    Integer Copies();
    void SetCopies(Integer Value);
    TpmrPrintOrientation Orientation();
    void SetOrientation(TpmrPrintOrientation Value);
    // Printable size in device pixels.
    Integer PageWidth();
    Integer PageHeight();
    // Horizontal and vertical resolution of the device.
    Integer PixelsPerInchX();
    Integer PixelsPerInchY();
    // Offset of the printable area from the paper's corner, in device pixels.
    TPoint PhysicalOffset();
    // The canvas of the running job; raises the not-printing error outside one.
    TPrinterCanvas& Canvas();
    const TStrings& Fonts();

    TPrintInfo Paper;
    Integer PaperSize() const { return Paper.PaperSize; }
    void SetPaperSize(Integer Value) { Paper.PaperSize = Value; }
    Integer PaperWidth() const { return Paper.PaperWidth; }
    void SetPaperWidth(Integer Value) { Paper.PaperWidth = Value; }
    Integer PaperHeight() const { return Paper.PaperHeight; }
    void SetPaperHeight(Integer Value) { Paper.PaperHeight = Value; }
    Integer MarginLeft() const { return Paper.MarginLeft; }
    Integer MarginTop() const { return Paper.MarginTop; }
    Integer MarginRight() const { return Paper.MarginRight; }
    Integer MarginBottom() const { return Paper.MarginBottom; }
    const std::string& FormName() const { return Paper.FormName; }
    bool UsePrinterDefaults() const { return Paper.UsePrinterDefaults; }
    // Writes Paper's size into the device settings, unless the printer's own are kept.
    void UpdatePaper();

    // A job is drawn into a PDF file and handed to the CUPS queue (lp) by
    // EndDoc; Abort drops it unsent. Copies of the device settings go to lp.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    // The device the running job paints on; nullptr outside a job.
    QPrinter* JobDevice() const;

private:
    void DropJob();
    void SendToQueue(const std::string& Queue, const std::string& File, Integer Copies);
    void CheckPrinting(bool Value) const;
    void FreeFonts() { FFonts.reset(); }
    void FreePrinters();
    void ApplyOrientation();
    TPrinterDevice* Device(Integer Index);

    std::unique_ptr<TPrinterCanvas> FCanvas;
    std::unique_ptr<TStringList> FFonts;
    Integer FPageNumber = 0;
    std::unique_ptr<TStringList> FPrinters;
    Integer FPrinterIndex = -1;
    std::string FTitle;
    bool FPrinting = false;
    bool FAborted = false;
    TpmrPrinterCapabilities FCapabilities;
    TpmrPrinterState FState = psNoHandle;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<QPrinter> FDevMode;
    std::unique_ptr<QPrinter> FJob;
    std::string FSpoolFile;
    TpmrPrintOrientation FOrientation = poPortrait;
};

namespace pmrPrinters {
// The process-wide printer, made on first use.
TpmrPrinter& pmrPrinter();
// The paper table, made on first use.
TpmrPapers& pmrPapers();
// v converted between the units (MulDiv rounding); 0 for an unknown unit.
Integer ConvertUnits(Integer Value, TScaleUnits From, TScaleUnits To);
TPrintInfo ConvertUnits(const TPrintInfo& Info, TScaleUnits From, TScaleUnits To);
// A copy whose lengths are in Units (PaperSize and page numbers unchanged).
TPrintInfo ToUnits(const TPrintInfo& Info, TScaleUnits Units);
// The size of the print information's paper for Qt (portrait sense).
QPageSize PageSizeOf(const TPrintInfo& Info);
// The registered progress window; nullptr when none registered.
std::shared_ptr<IPrintProgress>& PrintProgress();
} // namespace pmrPrinters
