#include "framework/reports/pmrViewers.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

namespace {

// Writes the generation's log line when it goes out of scope, also after a failure.
class TGenerateLog {
public:
    explicit TGenerateLog(const TpmrCustomReport* AReport) : FReport(AReport), FWatch(TStopwatch::StartNew()) {}
    TGenerateLog(const TGenerateLog&) = delete;
    TGenerateLog& operator=(const TGenerateLog&) = delete;
    ~TGenerateLog() {
        prmClasses::LogWriteln(FReport->ClassName() + " [Generate \"" + std::to_string(FReport->Items()->Count()) +
                               " Rows\"] " + std::to_string(FWatch.ElapsedMilliseconds()) + " ms");
    }

private:
    const TpmrCustomReport* FReport;
    TStopwatch FWatch;
};

void SetExtension(IMiscParams* Params, const std::string& Name) {
    if (Params != nullptr) Params->GetParam("_Extension")->SetAsString(Name);
}

// Whether a section of the list, or one nested in it, has a design row.
bool SectionsHaveDesign(const TkvrSections* Sections) {
    if (Sections == nullptr) return false;
    for (const TkvrSection* section = Sections->First(); section != nullptr; section = section->Next())
        if (section->DesignRows()->Count() > 0 || SectionsHaveDesign(section->Sections())) return true;
    return false;
}

// The layouts the report declares itself: every group but the engine's own.
std::vector<TkvrLayout*> OwnLayouts(const TpmrCustomReport& Report) {
    std::vector<TkvrLayout*> layouts;
    for (TkvrLayouts* group = Report.Groups()->First(); group != nullptr; group = group->Next()) {
        if (rtl::SameText(group->Name(), "System") || rtl::SameText(group->Name(), "Conditions")) continue;
        for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next())
            layouts.push_back(layout);
    }
    return layouts;
}

// A default cell reads in the user's language: its column title is the
// field's name from the language store ("fields-><layout name>", the name
// itself when the store has none), a date and time shows its time, and a
// yes-or-no field says so in words.
void DescribeDefaultCell(const TpmrCustomReport& Report, TkvrLayout& Layout, TkvrDesignCell* Cell) {
    auto* cell = dynamic_cast<TpmrDesignCell*>(Cell);
    if (cell == nullptr) return;
    const std::string title = Report.Translate("fields->" + Layout.Name());
    if (!title.empty()) cell->Info().Title = title;
    if (typeid(Layout) == typeid(TpmrDateTimeLayout)) {
        cell->Info().DateFormat = "yyyy-mm-dd hh:nn";
        cell->SetWidth(cell->Width() * 8 / 5); // room for the time beside the date
    }
    if (dynamic_cast<TpmrBooleanLayout*>(&Layout) != nullptr) {
        cell->Info().TrueText = Report.Translate("reports->txtYes");
        cell->Info().FalseText = Report.Translate("reports->txtNo");
    }
}

// Titled: whether a details section above already heads the columns with
// their titles; only the first one does, so nested details add no second row.
void AddDefaultDetails(const TpmrCustomReport& Report, TkvrSections* Sections, const std::vector<TkvrLayout*>& Layouts,
                       bool& Titled) {
    if (Sections == nullptr) return;
    for (TkvrSection* section = Sections->First(); section != nullptr; section = section->Next()) {
        if (section->ClassID() == sciDetails && section->DesignRows()->Count() == 0) {
            // The engine's own rows, which paint and measure themselves.
            auto* rows = dynamic_cast<TpmrDesignRows*>(section->DesignRows());
            TkvrDesignRow* row = rows != nullptr ? rows->Add() : section->DesignRows()->Add();
            for (TkvrLayout* layout : Layouts)
                if (!layout->ExcludeSections().Contains(sciDetails))
                    DescribeDefaultCell(Report, *layout, layout->CreateDesignCell(row, true));
            if (!Titled) section->SetAppendDetailTitles(true);
            Titled = true;
        }
        AddDefaultDetails(Report, section->Sections(), Layouts, Titled);
    }
}

} // namespace

// --- browsers ----------------------------------------------------------------------------------

TpmrReportBrowsers::~TpmrReportBrowsers() {
    for (const auto& browser : FItems)
        browser->SetReport(nullptr);
}

bool TpmrReportBrowsers::Remove(const IReportBrowser* Browser) {
    auto found =
        std::find_if(FItems.begin(), FItems.end(), [Browser](const auto& Item) { return Item.get() == Browser; });
    if (found == FItems.end()) return false;
    FItems.erase(found);
    return true;
}

// A browser may remove itself while it is told (a print browser is done once
// the report is printed): the walk goes over a copy, which also keeps each
// browser alive until its call returns.
void TpmrReportBrowsers::NewRow(TpmrRow* Row) {
    const std::vector<std::shared_ptr<IReportBrowser>> browsers = FItems;
    for (const auto& browser : browsers)
        browser->NewRow(Row);
}

void TpmrReportBrowsers::ReportFinish() {
    const std::vector<std::shared_ptr<IReportBrowser>> browsers = FItems;
    for (const auto& browser : browsers)
        browser->ReportFinish();
}

void TpmrCustomReport::RegisterBrowser(TpmrViewer* Viewer, std::shared_ptr<IReportBrowser> Browser) {
    IReportBrowser* browser = Browser.get();
    FBrowsers->Add(std::move(Browser));
    DoRegisterBrowser(Viewer, browser);
}

void TpmrCustomReport::RemoveBrowser(IReportBrowser* Browser) {
    Browser->SetReport(nullptr);
    if (!FBrowsers->Remove(Browser)) return;
    if (FBrowsers->Count() > 0 || !FOwnedByBrowsers) return;
    // A generation or refill still on the stack finishes first.
    if (FHolds > 0) {
        FFreePending = true;
        return;
    }
    // Nothing may use the report after this: the worker frees it.
    pmpClasses::NewPoolObject<TpmrFreePool>(std::unique_ptr<TpmrCustomReport>(this));
}

TpmrReportHold::TpmrReportHold(TpmrCustomReport* AReport) : FReport(AReport) {
    if (FReport != nullptr) ++FReport->FHolds;
}

TpmrReportHold::~TpmrReportHold() {
    if (FReport == nullptr || --FReport->FHolds > 0 || !FReport->FFreePending) return;
    FReport->FFreePending = false;
    if (FReport->FBrowsers->Count() > 0 || !FReport->FOwnedByBrowsers) return;
    pmpClasses::NewPoolObject<TpmrFreePool>(std::unique_ptr<TpmrCustomReport>(FReport));
}

bool TpmrCustomReport::Show() {
    std::string name = FParams->GetParam("Viewer")->GetAsString();
    if (name.empty()) name = FViewer;
    if (name.empty()) name = "pmrBrowserViewer";
    TpmrViewer* viewer = FindViewer(name);
    if (viewer == nullptr) return false;
    viewer->ViewReport();
    return true;
}

// --- viewers -----------------------------------------------------------------------------------

std::string TpmrViewer::Title() const {
    return pmrClasses::Translate("reports->Viewer." + Name(), FReport);
}

std::shared_ptr<IReportBrowser> TpmrViewer::CreateBrowser(const IMiscParams* Params) {
    std::shared_ptr<IMiscParams> copy = prmClasses::MakeParams();
    if (Params != nullptr) copy->Merge(Params);
    std::shared_ptr<IReportBrowser> browser = DoCreateBrowser();
    if (browser == nullptr) return nullptr;
    try {
        browser->SetReport(FReport);
        if (auto* support = dynamic_cast<IMiscParamsSupport*>(browser.get())) support->UpdateParams(copy);
        FReport->RegisterBrowser(this, browser);
        if (FReport->Browsers()->Count() > 1 && FReport->Finished()) browser->ReportFinish();
    } catch (...) {
        // The browser reads what there is and closes.
        browser->ReportFinish();
        throw;
    }
    return browser;
}

void TpmrViewer::ViewReport() {
    std::shared_ptr<IReportBrowser> browser = CreateBrowser();
    if (browser == nullptr || FReport->Browsers()->Count() != 1) return;
    const TpmrReportHold hold(FReport);
    TGenerateLog log(FReport);
    FReport->Generate();
}

bool TpmrViewer::Calibrate() {
    const bool changed = DoCalibrate();
    if (changed && FReport->Designer() != nullptr) FReport->Designer()->UpdateView(nullptr);
    return changed;
}

// --- the registry ------------------------------------------------------------------------------

namespace pmrViewers {

void RegisterpmrViewer(const std::string& Name, TpmrViewerClass Class) {
    TpmrCustomReport::ViewerClasses().emplace_back(Name, std::move(Class));
}

void UnregisterpmrViewer(const std::string& Name) {
    auto& classes = TpmrCustomReport::ViewerClasses();
    std::erase_if(classes, [&Name](const auto& Entry) { return Entry.first == Name; });
}

std::unique_ptr<TpmrViewer> CreateViewer(std::string_view Name, TpmrCustomReport* Report) {
    for (const auto& [name, make] : TpmrCustomReport::ViewerClasses())
        if (name == Name) return make(Report);
    return nullptr;
}

void CreatePrivilages(TCustomPrivileges* Privileges) {
    TPrivilege::Create(Privileges, "Design");
    for (const auto& entry : TpmrCustomReport::ViewerClasses())
        TPrivilege::Create(Privileges, entry.first);
}

TSelectReport& SelectReportHook() {
    static TSelectReport hook;
    return hook;
}

namespace {

// Asks the chooser for a design; false when the user cancelled.
bool ChooseDesign(TpmrCustomReport* Report, std::string& Name, bool Manage) {
    const TSelectReport& select = SelectReportHook();
    return !select || select(Report, Name, Manage);
}

// The viewer Show looks for.
std::string ShownViewerName(TpmrCustomReport& Report) {
    std::string name = Report.Params()->GetParam("Viewer")->GetAsString();
    if (name.empty()) name = Report.Viewer();
    return name.empty() ? std::string("pmrBrowserViewer") : name;
}

// A report without any design (none is stored) gets a default one, so that
// viewing it shows its rows rather than nothing: in each details section, one
// row with a cell for every layout the report declares itself, the first one
// headed by the layouts' titles.
void AddDefaultDesign(TpmrCustomReport& Report) {
    if (SectionsHaveDesign(Report.Sections())) return;
    bool titled = false;
    AddDefaultDetails(Report, Report.Sections(), OwnLayouts(Report), titled);
    // The layouts the design uses, as loading a design lists them.
    Report.DesignLayouts()->Clear();
    Report.Sections()->EnumLayouts(*Report.DesignLayouts());
}

} // namespace

void ViewReport(const TpmrReportClass& ReportClass, const std::shared_ptr<IMiscParams>& Params) {
    std::unique_ptr<TpmrCustomReport> report = ReportClass(Params);
    std::string design = report->Params()->GetParam("_Extension")->GetAsString();
    if (design.empty() && !ChooseDesign(report.get(), design, false)) return;
    SetExtension(report->Params(), design);
    SetExtension(Params.get(), design);
    report->Prepare();
    AddDefaultDesign(*report);
    if (!report->Show()) {
        prmClasses::LogErr("Cannot view the report \"" + report->ReportName() + "\": there is no viewer \"" +
                           ShownViewerName(*report) + "\"");
        return;
    }
    bool autoFree = false;
    report->SetParam("AutoFree", autoFree, false);
    if (autoFree) return;
    report->HandOverToBrowsers();
    // A viewer that kept no browser leaves the report to the pool at once.
    if (report->Browsers()->Count() == 0) {
        pmpClasses::NewPoolObject<TpmrFreePool>(std::move(report));
        return;
    }
    static_cast<void>(report.release());
}

void ViewReport(const TpmrReportClass& ReportClass, const std::vector<std::string>& Keys,
                const std::vector<TValue>& Values) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    for (size_t i = 0; i < Keys.size(); ++i)
        params->AddValue(Keys[i], i < Values.size() ? Values[i] : TValue());
    ViewReport(ReportClass, params);
}

void DesginpmrReport(const TpmrReportClass& ReportClass, const std::shared_ptr<IMiscParams>& Params) {
    try {
        std::unique_ptr<TpmrCustomReport> report = ReportClass(Params);
        std::string design = report->Params()->GetParam("_Extension")->GetAsString();
        if (!ChooseDesign(report.get(), design, true)) return;
        std::shared_ptr<IkvrReportDesigner> designer = report->CreateReportDesgin();
        if (designer == nullptr) return;
        SetExtension(report->Params(), design);
        SetExtension(Params.get(), design);
        report->Prepare();
        designer->DesignReport(std::move(report));
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot design report: ") + E.what());
    }
}

std::string ActionName(std::string_view ClassName) {
    std::string_view name = ClassName;
    if (!name.empty() && name.front() == 'T') name.remove_prefix(1);
    size_t first = 0;
    while (first < name.size() && std::islower(static_cast<unsigned char>(name[first])))
        ++first;
    if (first == name.size()) return std::string(ClassName);
    return std::string(name.substr(first));
}

} // namespace pmrViewers

// --- pool job, actions --------------------------------------------------------------------------

TpmrFreePool::TpmrFreePool(std::unique_ptr<TpmrCustomReport> AReport)
    : TPoolObject(AReport->ReportName()), FReport(std::move(AReport)) {}

void TpmrFreePool::DoProcess() {
    const TStopwatch watch = TStopwatch::StartNew();
    FReport.reset();
    prmClasses::LogWriteln("Free " + Name() + " " + std::to_string(watch.ElapsedMilliseconds()) + " ms");
}

TpmrActions::TpmrActions() = default;
TpmrActions::~TpmrActions() = default;

TpmrAction* TpmrActions::Add(std::unique_ptr<TpmrAction> Action) {
    FItems.push_back(std::move(Action));
    return FItems.back().get();
}

TpmrAction* TpmrActions::Find(std::string_view Name) const {
    for (const std::unique_ptr<TpmrAction>& action : FItems)
        if (rtl::SameText(action->Name(), Name)) return action.get();
    return nullptr;
}

std::string TpmrAction::Caption() const {
    return pmrClasses::Translate("reports->" + Name(), FReport);
}
