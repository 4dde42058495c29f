#pragma once

// The report browser window: the default way a report is shown. The browser
// viewer opens it and registers it with the report; the report fills its
// browse grid while it generates. The window adds a toolbar built from the
// report (the other viewers, the exports, the report's actions, refreshing),
// a find field, a status bar with the current column's figures and the row
// count, and refilling by hand or on a timer.
//
// The report holds the window's browser link, not the window: the link
// forwards to the window while it lives, so a report that walks its
// browsers never reaches a freed window. Closing while the report generates
// or refills cancels the generation and keeps the window; destroying it
// takes it off the report, which frees the report when no browser remains.
//
// Main thread only.

#include "framework/designers/pmrStatusBar.h"
#include "framework/reports/pmrCtrls.h"
#include "framework/reports/pmrForms.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkMDIHandler.h"
#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include "framework/objects/prmClassesLogger.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TpmrBrowserForm;

// What the report holds of a browser window.
class TpmrBrowserLink : public IReportBrowser {
public:
    explicit TpmrBrowserLink(TpmrBrowserForm* AForm) : FForm(AForm) {}
    TpmrBrowserForm* Form() const { return FForm; }
    void SetReport(TpmrCustomReport* Report) override;
    void NewRow(TpmrRow* Row) override;
    void ReportFinish() override;

private:
    friend class TpmrBrowserForm;
    TpmrBrowserForm* FForm;
};

class TpmrBrowserForm : public TpmrForm {
public:
    // The export commands of the Actions submenu, in their order.
    enum TExportKind : int { ekCSV, ekFullCSV, ekTSV, ekXLSX, ekHTML };

    TpmrBrowserForm();
    ~TpmrBrowserForm() override;
    std::string ClassName() const override { return "TpmrBrowserForm"; }

    // What the report registers.
    std::shared_ptr<IReportBrowser> Browser() const { return FLink; }
    TpmrCustomReport* Report() const { return FReport; }

    // The browser calls (through the link).
    // Takes the report (nullptr lets it go), gives it to the grid and builds the toolbar.
    void SetReport(TpmrCustomReport* Value);
    // Hands the grid every thousandth row; every 250 ms shows the count and
    // lets pending events run.
    void NewRow(TpmrRow* Row);
    void ReportFinish();

    // The grid's match string; writing a non-empty one moves to its first match.
    std::string FindText() const;
    void SetFindText(const std::string& Value);

    // The commands.
    // Cancels a generating report, else closes the window.
    void StopClick();
    // Writes the export chosen in the save dialog and opens it.
    void Export(TExportKind Kind);
    // Prints through "pmrPrintViewer" once the report has finished.
    void Print();
    // Regenerates a finished report; nothing while it generates.
    void DoRefillReport();
    // The refresh interval of the checked refresh item (0: by hand).
    void SetRefreshInterval(Cardinal Milliseconds);
    bool Refilling() const { return FRefilling; }

    // The panel holds the toolbar and the find field: it goes after them.
    TPanel FindPanel;
    TTBXToolbar Standard;
    TLabel FindLabel;
    TEdit FindEdit;
    TpmrBrowseGrid BrowseGrid;
    TpmrStatusBar StatusBar;
    TTimer RefillTimer;
    // Shows Standard's items in a document main window's bar while this window is its active document.
    TTBXMDIHandler MDIHandler{*this, Standard};

    TTBCustomItem* StopMnu() const { return FStopMnu; }
    TTBCustomItem* RefillReportMnu() const { return FRefillReportMnu; }
    TTBCustomItem* Refresh00sMnu() const { return FRefresh00sMnu; }
    TTBCustomItem* Refresh05sMnu() const { return FRefresh05sMnu; }
    TTBCustomItem* Refresh20sMnu() const { return FRefresh20sMnu; }
    TTBCustomItem* Refresh60sMnu() const { return FRefresh60sMnu; }

    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    bool CloseQuery() override;
    void DoLanguageChanged(const TprmLanguageInfo& Info) override;

private:
    void BuildMenu();
    TTBCustomItem* AddItem(TTBCustomItem& Parent, std::unique_ptr<TTBCustomItem> Item, const std::string& BaseName,
                           const std::string& Hint);
    void AddRefreshItem(TTBCustomItem& Parent, TTBCustomItem*& Field, const std::string& BaseName,
                        const std::string& Hint, Cardinal Interval);
    void CellChanged(TkvrCell* Cell);
    void FindChanged();
    void AcceptFind();
    // F3 and Enter: the next match, else the first; false when there is none at all.
    bool FindNextMatch();
    void ShowFindFound(bool Found);
    void ShowRowCount(Integer Count);
    void ClearCellPanels();

    std::shared_ptr<TpmrBrowserLink> FLink;
    TpmrCustomReport* FReport = nullptr;
    TStopwatch FStopwatch;
    bool FRefilling = false;
    TTBCustomItem* FStopMnu = nullptr;
    TTBCustomItem* FRefillReportMnu = nullptr;
    TTBCustomItem* FRefresh00sMnu = nullptr;
    TTBCustomItem* FRefresh05sMnu = nullptr;
    TTBCustomItem* FRefresh20sMnu = nullptr;
    TTBCustomItem* FRefresh60sMnu = nullptr;
};

namespace pmrBrowser {
// The panels of the status bar.
enum TStatusPanel : int { spAlias, spTitle, spValue, spTotal, spMin, spMax, spLoading, spRows };
// Opens a written export with the desktop's program for it; the default is
// prmUtils::ShellFile. Tests put a recorder in its place.
using TOpenExport = std::function<void(const std::string& FileName)>;
TOpenExport& OpenExportHook();
// The colour of a find field whose text matches nothing.
TColor NoMatchColor();
// A money-like figure as the status bar shows it: up to four decimals.
std::string FigureText(double Value);
// Shows "Exporting ...." while it lives; the status text goes however the export ends.
class TExportStatus {
public:
    TExportStatus();
    ~TExportStatus();
    TExportStatus(const TExportStatus&) = delete;
    TExportStatus& operator=(const TExportStatus&) = delete;
};
} // namespace pmrBrowser
