/*
 * Runs the browser window of a report: feeds the grid while rows arrive, builds the toolbar from
 * the report's viewers and actions, and carries out exporting, finding and refilling. The report
 * calls in through the link, SetReport before the rows, NewRow for them and ReportFinish at the
 * end. NewRow lets pending events run, so commands can arrive in the middle of a generation; the
 * checks of Working and FRefilling keep them from starting a second run or closing the window.
 * Toolbar items hold plain pointers into the report, which is why SetReport rebuilds the menu each
 * time.
 */
#include "framework/designers/pmrBrowser.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmUtilsProcesses.h"
#include "framework/reports/pmrViewers.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr Word VkF3 = 0x72;
constexpr Word VkF5 = 0x74;
constexpr Word VkF11 = 0x7A;
constexpr Integer RowsPerHandOver = 1000;
constexpr Int64 DisplayEveryMs = 250;
constexpr Integer FindWidth = 400;

// A refill's state on the window and the grid, restored however it ends.
class TRefillScope {
public:
    TRefillScope(TpmrBrowserForm& AForm, const std::string& Message) : FForm(AForm), FWatch(TStopwatch::StartNew()) {
        FForm.RefillReportMnu()->SetEnabled(false);
        FForm.BrowseGrid.BeginUpdate(Message);
    }
    ~TRefillScope() {
        FForm.BrowseGrid.EndUpdate();
        // The item is asked for again, not remembered from the start: a SetReport during the
        // refill rebuilds the menu and replaces it.
        FForm.RefillReportMnu()->SetEnabled(true);
        prmClasses::LogWriteln("Refill " + std::to_string(FWatch.ElapsedMilliseconds()) + " ms");
    }
    TRefillScope(const TRefillScope&) = delete;
    TRefillScope& operator=(const TRefillScope&) = delete;

private:
    TpmrBrowserForm& FForm;
    TStopwatch FWatch;
};

// Raises a flag for its own lifetime and lowers it on every way out, exceptions included. It
// writes false, not the earlier value, so two scopes on one flag must not nest.
class TFlagScope {
public:
    explicit TFlagScope(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

// Filter holds description and pattern pairs split by bars, Extension has no dot. Export indexes
// the table with the kind itself, so a new TExportKind needs its row at the same position, or the
// lookup takes the wrong row or runs past the end.
struct TExportFormat {
    const char* Filter;
    const char* Extension;
};

// The dialog of each export, in the order of TExportKind.
constexpr TExportFormat ExportFormats[] = {{"CSV file|*.csv", "csv"},
                                           {"CSV file|*.csv", "csv"},
                                           {"CSV file|*.csv|TSV file|*.tsv", "csv"},
                                           {"XLSX file|*.xlsx", "xlsx"},
                                           {"HTML file|*.html", "html"}};

// The item's icon in the application's 24-pixel list: by Name, else by Fallback.
void SetIcon(TTBCustomItem& Item, const std::string& Name, const std::string& Fallback) {
    TprmAppResources* resources = prmEngines::AppRes();
    // Without application resources the item is left as it is, with its caption and hint.
    if (resources == nullptr) return;
    Item.SetImageIndex(resources->FindIconIndex(Name, Fallback));
}

} // namespace

namespace pmrBrowser {

// The static is built on the first call and returned by reference, so assigning to the result
// changes the opener for the whole process. Export tests it before the call: an empty function
// means the file is written but not opened.
TOpenExport& OpenExportHook() {
    static TOpenExport hook = [](const std::string& FileName) { prmUtils::ShellFile(FileName); };
    return hook;
}

TColor NoMatchColor() {
    return tkGraphics::RGB(182, 99, 99);
}

std::string FigureText(double Value) {
    return rtl::CurrToStr(Currency::FromDouble(Value));
}

TExportStatus::TExportStatus() {
    prmEngines::ShowStatus(prmLangs::_("Exporting ....{$t-}"));
}

TExportStatus::~TExportStatus() {
    prmEngines::HideStatus();
}

} // namespace pmrBrowser

// --- the link the report holds ------------------------------------------------------------------

void TpmrBrowserLink::SetReport(TpmrCustomReport* Report) {
    // The report shares ownership of the link and may keep it longer than the window lives. The
    // window's destructor sets FForm to null, and from then on this call and the two below do
    // nothing.
    if (FForm != nullptr) FForm->SetReport(Report);
}

void TpmrBrowserLink::NewRow(TpmrRow* Row) {
    if (FForm != nullptr) FForm->NewRow(Row);
}

void TpmrBrowserLink::ReportFinish() {
    if (FForm != nullptr) FForm->ReportFinish();
}

// --- the window -------------------------------------------------------------------------------

TpmrBrowserForm::TpmrBrowserForm() : FLink(std::make_shared<TpmrBrowserLink>(this)) {
    SetName("pmrBrowserForm");
    SetCaption("Browser");
    // Key preview gives PreviewKeyDown the keys before the focused control, so F3, F5 and F11 also
    // work from the find field.
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    // 70 by 75 percent of the primary screen: 1920 x 1080 gives a window of 1344 x 810. Without a
    // screen the form keeps its default size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        SetBounds(Left(), Top(), static_cast<Integer>(std::lround(area.width() * 0.70)),
                  static_cast<Integer>(std::lround(area.height() * 0.75)));
    }

    FindPanel.SetParent(this);
    FindPanel.SetName("FindPanel");
    FindPanel.SetAlign(alTop);
    FindPanel.SetBevelOuter(bvNone);
    FindPanel.SetBounds(0, 0, Width(), 34);

    Standard.SetParent(&FindPanel);
    Standard.SetName("Standard");
    Standard.SetCaption("Standard");
    Standard.SetAlign(alClient);
    if (TprmAppResources* resources = prmEngines::AppRes()) Standard.SetImages(resources->Icons24());

    FindEdit.SetParent(&FindPanel);
    FindEdit.SetName("FindEdit");
    FindEdit.SetAlign(alRight);
    FindEdit.SetBounds(0, 0, FindWidth, 26);
    FindEdit.OnChange = [this] { FindChanged(); };
    ShowFindFound(true);
    QObject::connect(FindEdit.LineEdit(), &QLineEdit::returnPressed, [this] { AcceptFind(); });

    FindLabel.SetParent(&FindPanel);
    FindLabel.SetName("FindLabel");
    FindLabel.SetAlign(alRight);
    FindLabel.SetCaption(prmLangs::_("&بحث"));
    FindLabel.SetBounds(0, 0, 40, 26);

    StatusBar.SetParent(this);
    StatusBar.SetName("StatusBar");
    StatusBar.SetAlign(alBottom);
    StatusBar.SetBounds(0, 0, Width(), 24);
    struct TPanelSpec {
        Integer Width;
        TAlignment Alignment;
        bool Bold;
        TColor Color;
        bool Spring;
    };
    // One row for each TStatusPanel, in the enum's order, because texts are set by index: row 0 is
    // spAlias, row 7 spRows. A panel put in between needs its enum name at the same place.
    const TPanelSpec panels[] = {{100, taLeftJustify, true, clWindowText, false},
                                 {150, taLeftJustify, true, clWindowText, false},
                                 {100, taLeftJustify, true, clWindowText, true},
                                 {100, taCenter, true, clNavy, false},
                                 {100, taCenter, true, clRed, false},
                                 {100, taCenter, true, clGreen, false},
                                 {100, taLeftJustify, false, clBlack, false},
                                 {100, taLeftJustify, false, clWindowText, false}};
    for (const TPanelSpec& spec : panels) {
        TpmrStatusBar::TPanel& panel = StatusBar.AddPanel();
        panel.Width = spec.Width;
        panel.Alignment = spec.Alignment;
        panel.Bold = spec.Bold;
        panel.TextColor = spec.Color;
        panel.Spring = spec.Spring;
    }

    BrowseGrid.SetParent(this);
    BrowseGrid.SetName("BrowseGrid");
    BrowseGrid.SetAlign(alClient);
    BrowseGrid.OnCellChanged = [this](TControl*, TkvrCell* Cell) { CellChanged(Cell); };

    RefillTimer.SetEnabled(false);
    // A tick that falls into a running generation or refill is dropped by DoRefillReport, not
    // queued.
    RefillTimer.OnTimer = [this] { DoRefillReport(); };
    // The window's own controls read in the application's direction; the
    // grid follows its report.
    if (const TApplication* application = Application();
        application != nullptr && application->BiDiMode() == bdRightToLeft) {
        SetBiDiMode(bdRightToLeft);
        for (TControl* control :
             std::initializer_list<TControl*>{&FindPanel, &Standard, &FindEdit, &FindLabel, &StatusBar})
            control->SetBiDiMode(bdRightToLeft);
        // The find field and its label change sides, so they stay at the far end of a toolbar that
        // now starts at the right.
        FindLabel.SetAlign(alLeft);
        FindEdit.SetAlign(alLeft);
    }
    // With no report yet this gives only the fixed items: stop, the exports and the refresh
    // choices. SetReport builds the menu again with the report's own.
    BuildMenu();
}

TpmrBrowserForm::~TpmrBrowserForm() {
    // The order matters. The timer, the link and FReport are cut first, so no call can come back
    // into a window being destroyed; then the grid lets the report go, while it still exists.
    // RemoveBrowser comes last because it may free the report, and it still needs FLink as the key
    // of what to remove.
    RefillTimer.SetEnabled(false);
    FLink->FForm = nullptr;
    TpmrCustomReport* report = FReport;
    FReport = nullptr;
    BrowseGrid.SetReport(nullptr);
    // The report may be freed now: nothing touches it afterwards.
    if (report != nullptr) report->RemoveBrowser(FLink.get());
}

std::string TpmrBrowserForm::FindText() const {
    return BrowseGrid.MatchString();
}

void TpmrBrowserForm::SetFindText(const std::string& Value) {
    BrowseGrid.SetMatchString(Value);
    // An empty value only clears the match string and moves nothing. The text in FindEdit is not
    // changed by either case.
    if (!Value.empty()) BrowseGrid.FindFirst(Value);
}

// --- as the report's browser ------------------------------------------------------------------

void TpmrBrowserForm::SetReport(TpmrCustomReport* Value) {
    FReport = Value;
    // Starts the interval that NewRow measures for its display.
    TStopwatchHelper::Restart(FStopwatch);
    BrowseGrid.SetReport(Value);
    // Stands before the null check on purpose: when the report is let go, the items pointing at
    // its viewers and actions must go too, or a later click would use freed objects.
    BuildMenu();
    if (Value == nullptr) return;
    BrowseGrid.SetBiDiMode(Value->UseRightToLeftAlignment() ? bdRightToLeft : bdLeftToRight);
    SetCaption(Value->Translate("reports->msgBrowser") + " – " + Value->ReportCaption());
    // Stays until ReportFinish empties the panel.
    StatusBar.SetText(pmrBrowser::spLoading, prmLangs::_("msgLoading"));
}

// The engine adds a row to the report before it tells the browsers, so the
// count already holds this row.
void TpmrBrowserForm::NewRow(TpmrRow* Row) {
    if (FReport == nullptr) return;
    const Integer count = FReport->Items()->Count();
    // A report of 2500 rows calls the grid at counts 1000 and 2000; for the last 500 the grid gets
    // no further NewRow, only ReportFinish.
    if (count % RowsPerHandOver == 0) BrowseGrid.NewRow(Row);
    // Time paces the display, so fast and slow reports update equally often. ProcessMessages can
    // run any command of the window, even one that changes FReport, so it comes last and nothing
    // after it uses the report.
    if (FStopwatch.ElapsedMilliseconds() > DisplayEveryMs) {
        TStopwatchHelper::Restart(FStopwatch);
        ShowRowCount(count);
        if (TApplication* application = Application()) application->ProcessMessages();
    }
}

void TpmrBrowserForm::ReportFinish() {
    FStopwatch.Stop();
    BrowseGrid.ReportFinish();
    // Only the look of the button changes here. StopClick asks the report whether it is working,
    // so the same handler cancels before this point and closes after it.
    if (FStopMnu != nullptr) {
        FStopMnu->SetCaption(FReport != nullptr ? FReport->Translate("إغلاق") : prmLangs::_("إغلاق"));
        SetIcon(*FStopMnu, "Close", "Close");
        Standard.Rebuild();
    }
    ShowRowCount(FReport != nullptr ? FReport->Items()->Count() : 0);
    StatusBar.SetText(pmrBrowser::spLoading, "");
}

// The count is of the rows read: the column titles heading them are no row of data.
void TpmrBrowserForm::ShowRowCount(Integer Count) {
    // The min keeps the count from going below zero while the titles are still arriving: with 2
    // title rows, a count of 1 shows 0 and a count of 102 shows 100.
    if (FReport != nullptr && FReport->DetailTitles() != nullptr)
        Count -= std::min<Integer>(Count, FReport->DetailTitles()->Rows()->Count());
    StatusBar.SetText(pmrBrowser::spRows, prmLangs::_("%d [Rows]", {Count}));
}

// --- the toolbar ------------------------------------------------------------------------------

TTBCustomItem* TpmrBrowserForm::AddItem(TTBCustomItem& Parent, std::unique_ptr<TTBCustomItem> Item,
                                        const std::string& BaseName, const std::string& Hint) {
    // One base name yields everything: "Stop" gives the item name "StopMnu" and the caption key
    // "reports->msgStop". A plain item looks for the icon "Stop" and then "StopMnu", a submenu
    // only for the name with "Mnu". Parent owns the item; the returned pointer is good until the
    // menu is cleared.
    const std::string name = BaseName + "Mnu";
    Item->SetName(name);
    Item->SetCaption(pmrClasses::Translate("reports->msg" + BaseName, FReport));
    Item->SetHint(Hint);
    if (Item->IsSubmenu())
        SetIcon(*Item, name, name);
    else
        SetIcon(*Item, BaseName, name);
    return Parent.Add(std::move(Item));
}

// Field is the member that remembers the item, passed by reference so that it is filled here and
// can be compared in the click handler. Interval is in milliseconds, and 0 marks the item for
// refreshing by hand, which starts checked.
void TpmrBrowserForm::AddRefreshItem(TTBCustomItem& Parent, TTBCustomItem*& Field, const std::string& BaseName,
                                     const std::string& Hint, Cardinal Interval) {
    Field = AddItem(Parent, std::make_unique<TTBXItem>(), BaseName, Hint);
    // Radio items of one group: the clicked one is checked and sets the timer.
    Field->SetChecked(Interval == 0);
    // Captures this and reads the four members at the click, because the later items do not exist
    // yet when the first handler is made.
    Field->OnClick = [this, Interval](TTBCustomItem* Sender) {
        for (TTBCustomItem* item : {FRefresh00sMnu, FRefresh05sMnu, FRefresh20sMnu, FRefresh60sMnu})
            if (item != nullptr) item->SetChecked(item == Sender);
        SetRefreshInterval(Interval);
        Standard.Rebuild();
    };
}

void TpmrBrowserForm::BuildMenu() {
    Standard.BeginUpdate();
    TTBRootItem& root = Standard.Items();
    // Clearing destroys the old items, so the six remembered pointers are set to null at once,
    // before new items are added.
    root.Clear();
    FStopMnu = FRefillReportMnu = FRefresh00sMnu = FRefresh05sMnu = FRefresh20sMnu = FRefresh60sMnu = nullptr;

    FStopMnu = AddItem(root, std::make_unique<TTBXItem>(), "Stop", "ايقاف");
    FStopMnu->OnClick = [this](TTBCustomItem*) { StopClick(); };
    root.Add(std::make_unique<TTBXSeparatorItem>());

    if (FReport != nullptr)
        for (const std::unique_ptr<TpmrViewer>& viewer : FReport->Viewers()) {
            // Viewers that cannot browse get no button.
            if (!viewer->GetCapabilites().Contains(vcapBrowse)) continue;
            TTBCustomItem* item = AddItem(root, std::make_unique<TTBXItem>(),
                                          pmrViewers::ActionName(viewer->ClassName()), viewer->Title());
            // The tag is a plain pointer to a viewer the report owns, and the action items below
            // do the same with their actions. Such an item must not outlive its report's viewers
            // and actions.
            item->SetTagObject(viewer.get());
            item->OnClick = [](TTBCustomItem* Sender) {
                static_cast<TpmrViewer*>(Sender->TagObject())->CreateBrowser(prmClasses::MakeParams().get());
            };
        }
    root.Add(std::make_unique<TTBXSeparatorItem>());

    TTBCustomItem* actions = AddItem(root, std::make_unique<TTBXSubmenuItem>(), "Actions", "");
    actions->SetHint(actions->Caption());
    const struct {
        const char* BaseName;
        const char* Hint;
        TExportKind Kind;
    } exports[] = {{"ExportCSV", "Export CSV", ekCSV},
                   {"ExportFullCSV", "Export Full CSV", ekFullCSV},
                   {"ExportTSV", "Export TSV/CSV for Excel", ekTSV},
                   {"ExportXLS", "تصدير Excel (XLSX)", ekXLSX},
                   {"ExportHTML", "Export HTML", ekHTML}};
    for (const auto& entry : exports) {
        // A copy for the handler, which runs long after the loop and its table are gone.
        const TExportKind kind = entry.Kind;
        AddItem(*actions, std::make_unique<TTBXItem>(), entry.BaseName, entry.Hint)->OnClick =
            [this, kind](TTBCustomItem*) { Export(kind); };
    }
    if (FReport != nullptr)
        for (Integer i = 0; i < FReport->Actions()->Count(); ++i) {
            TpmrAction* action = FReport->Actions()->Items(i);
            TTBCustomItem* item = AddItem(*actions, std::make_unique<TTBXItem>(), action->Name(), action->Caption());
            item->SetTagObject(action);
            item->OnClick = [](TTBCustomItem* Sender) { static_cast<TpmrAction*>(Sender->TagObject())->Execute(); };
        }

    TTBCustomItem* refresh = AddItem(root, std::make_unique<TTBXSubmenuItem>(), "Refresh", "");
    refresh->SetHint(refresh->Caption());
    FRefillReportMnu = AddItem(*refresh, std::make_unique<TTBXItem>(), "RefreshNow", "الان");
    FRefillReportMnu->SetShortCut(VkF5);
    FRefillReportMnu->OnClick = [this](TTBCustomItem*) { DoRefillReport(); };
    refresh->Add(std::make_unique<TTBXSeparatorItem>());
    AddRefreshItem(*refresh, FRefresh00sMnu, "Refresh00s", "يدوي", 0);
    AddRefreshItem(*refresh, FRefresh05sMnu, "Refresh05s", "كل 05 ثانيه", 5000);
    AddRefreshItem(*refresh, FRefresh20sMnu, "Refresh20s", "كل 20 ثانيه", 20000);
    AddRefreshItem(*refresh, FRefresh60sMnu, "Refresh60s", "كل 60 ثانيه", 60000);
    // A new report starts refreshed by hand.
    RefillTimer.SetEnabled(false);
    Standard.EndUpdate();
}

// Works on the timer alone. The check marks are moved by the click handler in AddRefreshItem, so a
// call from other code leaves them where they were.
void TpmrBrowserForm::SetRefreshInterval(Cardinal Milliseconds) {
    if (Milliseconds == 0) {
        RefillTimer.SetEnabled(false);
        return;
    }
    RefillTimer.SetInterval(Milliseconds);
    RefillTimer.SetEnabled(true);
}

// --- commands ---------------------------------------------------------------------------------

void TpmrBrowserForm::StopClick() {
    // Cancel leaves the window open; a further click, once the report no longer works, reaches
    // Close and with it CloseQuery.
    if (FReport != nullptr && FReport->Working()) {
        FReport->Cancel();
        return;
    }
    Close();
}

void TpmrBrowserForm::Export(TExportKind Kind) {
    if (FReport == nullptr) return;
    const TExportFormat& format = ExportFormats[Kind];
    TSaveDialog dialog;
    dialog.SetFilter(format.Filter);
    dialog.SetDefaultExt(format.Extension);
    dialog.SetFileName(FReport->ReportName());
    if (!dialog.Execute()) return;
    const std::string file = dialog.FileName();
    // Created only after the dialog is accepted, so cancelling shows no status. It lives to the
    // end of the method and therefore also covers opening the file.
    const pmrBrowser::TExportStatus status;
    switch (Kind) {
    case ekCSV:
        FReport->ExportCSV(file, {});
        break;
    case ekFullCSV:
        FReport->ExportCSV(file, {kvrExportDisplayText});
        break;
    case ekTSV:
        // Tabs and the byte-order mark whichever type the user picked.
        FReport->ExportCSV(file, {kvrExportDisplayText, kvrTAB, kvrBOM});
        break;
    case ekXLSX:
        FReport->ExportXLSX(file, {kvrExportDisplayText, kvrTAB, kvrBOM});
        break;
    case ekHTML:
        FReport->ExportHTML(file);
        break;
    }
    // Replaces the export text while the file is opened; the destructor of status hides this one
    // too.
    prmEngines::ShowStatus("Executing ....");
    if (const pmrBrowser::TOpenExport& open = pmrBrowser::OpenExportHook()) open(file);
}

void TpmrBrowserForm::Print() {
    // Printing needs the complete report, so an unfinished one is ignored. A report without the
    // named viewer prints nothing, and no message is shown.
    if (FReport == nullptr || !FReport->Finished()) return;
    if (TpmrViewer* viewer = FReport->FindViewer("pmrPrintViewer"))
        viewer->CreateBrowser(prmClasses::MakeParams().get());
}

// The window holds the report while it refills: should its last browser
// leave meanwhile, the report goes to the pool only once this is done.
void TpmrBrowserForm::DoRefillReport() {
    // Working alone would not do: FRefilling also covers the stretch below in which events run
    // before the report has started, where F5 or a timer tick could enter a second time.
    if (FReport == nullptr || FReport->Working() || FRefilling) return;
    TpmrCustomReport* report = FReport;
    // The three guards are undone in reverse order: first the grid and the menu item are restored,
    // then the flag falls, and the hold goes last, so the report still exists while the grid
    // finishes its update.
    const TpmrReportHold hold(report);
    const TFlagScope refilling(FRefilling);
    const TRefillScope scope(*this, report->Translate("reports->msgRefill"));
    if (TApplication* application = Application()) application->ProcessMessages();
    // The events just run may have given the window another report or started this one. The local
    // pointer is still valid because of the hold, which makes the comparison possible.
    if (FReport != report || report->Working()) return;
    report->RefillReport();
}

// --- find -------------------------------------------------------------------------------------

void TpmrBrowserForm::ShowFindFound(bool Found) {
    FindEdit.SetColor(Found ? clWindow : pmrBrowser::NoMatchColor());
    QPalette palette = FindEdit.LineEdit()->palette();
    palette.setColor(QPalette::Base, tkGraphics::ToQColor(Found ? clWindow : pmrBrowser::NoMatchColor()));
    FindEdit.LineEdit()->setPalette(palette);
}

void TpmrBrowserForm::FindChanged() {
    // Runs at each change of the text. Blanks around it do not count, and a field of blanks only
    // becomes an empty match string, which is shown as found and not in the no-match colour.
    const std::string text = rtl::Trim(FindEdit.Text());
    BrowseGrid.SetMatchString(text);
    ShowFindFound(text.empty() || BrowseGrid.FindFirst(text));
}

void TpmrBrowserForm::AcceptFind() {
    // Does not search again, since FindChanged has already moved to the first match. With the
    // focus on the grid, the next Enter goes on to the following match.
    BrowseGrid.SetMatchString(rtl::Trim(FindEdit.Text()));
    BrowseGrid.SetFocus();
}

bool TpmrBrowserForm::FindNextMatch() {
    const std::string& text = BrowseGrid.MatchString();
    // No text counts as success; otherwise F3 with an empty field would paint it as a failed find.
    if (text.empty()) return true;
    // The search wraps: after the last match FindNext fails and FindFirst starts again from the
    // top. Only when both fail does the text occur nowhere.
    return BrowseGrid.FindNext(text) || BrowseGrid.FindFirst(text);
}

// --- keys, closing, language ------------------------------------------------------------------

bool TpmrBrowserForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // A key dealt with here is set to 0 and answered with true. The window's own keys are tested
    // first, the grid gets what is left.
    const bool plain = Shift.Empty();
    if (Key == tkKeys::VkReturn && plain) {
        if (FindEdit.Focused()) {
            AcceptFind();
        } else {
            // Enter ignores the result, while F3 below shows a failed search in the field's
            // colour.
            static_cast<void>(FindNextMatch());
        }
        Key = 0;
        return true;
    }
    if (Key == VkF3) {
        // Ctrl must be the only modifier to reach the find field; F3 with another combination,
        // such as Shift, searches on like F3 alone.
        if (Shift == TShiftState{ssCtrl}) {
            FindEdit.SetFocus();
        } else if (!FindNextMatch()) {
            ShowFindFound(false);
        }
        Key = 0;
        return true;
    }
    if (Key == VkF11) {
        // Only Shift+F11 prints, but F11 is consumed with every modifier and never reaches the
        // grid.
        if (Shift == TShiftState{ssShift}) Print();
        Key = 0;
        return true;
    }
    if (Key == VkF5 && plain) {
        DoRefillReport();
        Key = 0;
        return true;
    }
    // While the user types a search, the grid must not take the keys, or they would move its cell
    // instead of editing the text.
    if (FindEdit.Focused()) return false;
    return BrowseGrid.ProcessKey(Key, Shift);
}

// Closing while the report generates (or refills) stops it and keeps the window.
bool TpmrBrowserForm::CloseQuery() {
    // FRefilling is needed beside Working: DoRefillReport runs events before the report starts,
    // and a close accepted there could destroy the window while that method is still using it.
    if (FReport != nullptr && (FReport->Working() || FRefilling)) {
        FReport->Cancel();
        return false;
    }
    return TpmrForm::CloseQuery();
}

void TpmrBrowserForm::DoLanguageChanged(const TprmLanguageInfo& Info) {
    TpmrForm::DoLanguageChanged(Info);
    if (FReport != nullptr) FReport->LanguageChanged();
}

void TpmrBrowserForm::CellChanged(TkvrCell* Cell) {
    // Most panels describe the column: alias, title, total, minimum and maximum come from the
    // design cell, only the value from the cell itself. No cell, or one without a design cell,
    // empties them all, so no figures of an earlier column remain.
    TkvrDesignCell* design = Cell != nullptr ? Cell->DesignCell() : nullptr;
    if (design == nullptr) {
        ClearCellPanels();
        return;
    }
    StatusBar.SetText(pmrBrowser::spAlias, design->AliasName());
    StatusBar.SetText(pmrBrowser::spTitle, design->DisplayText());
    StatusBar.SetText(pmrBrowser::spValue, Cell->AsString());
    StatusBar.SetText(pmrBrowser::spTotal, pmrBrowser::FigureText(design->Total()));
    StatusBar.SetText(pmrBrowser::spMin, pmrBrowser::FigureText(design->MinValue()));
    StatusBar.SetText(pmrBrowser::spMax, pmrBrowser::FigureText(design->MaxValue()));
}

void TpmrBrowserForm::ClearCellPanels() {
    // Relies on the enum running without gaps from spAlias (0) to spMax (5). The loading and row
    // count panels, 6 and 7, belong to the report and keep their text.
    for (Integer i = pmrBrowser::spAlias; i <= pmrBrowser::spMax; ++i)
        StatusBar.SetText(i, "");
}
