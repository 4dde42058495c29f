#pragma once

// The print progress window: the one window of the process through which the
// report engine's printing shows the report, the printer, the page, the copy
// and a status text, with a cancel button. InitPrintProgress makes it and
// publishes it as the engine's PrintProgress; printing without it shows no
// progress.
//
// Main thread only. Each setter repaints its edit at once, so the window
// shows progress while the main thread prints and handles no events.

#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrPrinters.h"

#include "platform/rtl/rtlObjects.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <string>

// Also a TObject: the sender its cancel handler is given.
class TpmrPrintProgressForm : public TpmrForm, public IPrintProgress, public TObject {
public:
    TpmrPrintProgressForm();
    // Clears the engine's PrintProgress when it is this window.
    ~TpmrPrintProgressForm() override;
    std::string ClassName() const override { return "TpmrPrintProgressForm"; }

    std::string GetReportName() override { return ReportNameEdit.Text(); }
    std::string GetPrintStatus() override { return PrintStatusEdit.Text(); }
    std::string GetPrinterName() override { return PrinterNameEdit.Text(); }
    std::string GetPageNumber() override { return PageNumberEdit.Text(); }
    std::string GetCopyNumber() override { return CopyNumberEdit.Text(); }
    std::function<void(TObject*)> GetOnCancel() override { return FOnCancel; }
    void SetReportName(const std::string& Value) override { ShowText(ReportNameEdit, Value); }
    void SetPrintStatus(const std::string& Value) override { ShowText(PrintStatusEdit, Value); }
    void SetPrinterName(const std::string& Value) override { ShowText(PrinterNameEdit, Value); }
    void SetPageNumber(const std::string& Value) override { ShowText(PageNumberEdit, Value); }
    void SetCopyNumber(const std::string& Value) override { ShowText(CopyNumberEdit, Value); }
    void SetOnCancel(std::function<void(TObject*)> Value) override { FOnCancel = std::move(Value); }
    // Calls OnCancel with the window as sender when a handler is set.
    void DoCancel() override;
    void Hide() override { TpmrForm::Hide(); }
    void Show() override { TpmrForm::Show(); }

    // The main window leaves it open when it closes its windows.
    bool AutoClose() override { return false; }

    TPanel BackPanel;
    TLabel PrintLbl;
    TLabel ReportNameLbl;
    TLabel PrinterNameLbl;
    TLabel PageNumberLbl;
    TLabel CopyNumberLbl;
    TLabel PrintStatusLbl;
    TEdit ReportNameEdit;
    TEdit PrinterNameEdit;
    TEdit PageNumberEdit;
    TEdit CopyNumberEdit;
    TEdit PrintStatusEdit;
    TButton CancelBtn;

protected:
    // Closed by the system (Alt+F4): it only hides, and the print is asked to stop.
    void DoClose(TCloseAction& Action) override;

private:
    static void ShowText(TEdit& Edit, const std::string& Value);
    void PlaceEdit(TLabel& Label, TEdit& Edit, const char* Name, const char* Caption, Integer Top);

    std::function<void(TObject*)> FOnCancel;
};

namespace pmrPrintProgress {
// Makes the window, hidden and with no owner, and publishes it as the
// engine's PrintProgress, unless it exists already.
void InitPrintProgress();
// The window; nullptr before InitPrintProgress and after it was freed.
TpmrPrintProgressForm* PrintProgressForm();
// The unit's finalisation: clears the engine's PrintProgress and frees the
// window. Safe to run again.
void FinalizePrintProgress();
} // namespace pmrPrintProgress
