#pragma once

// Viewers, browsers, report actions and the entry points that show a report.
//
// A viewer class registers once (RegisterpmrViewer); every report makes one
// viewer of each registered class (InitViewers). Show picks the viewer named
// by the parameter "Viewer", the stored Viewer or "pmrBrowserViewer" (case
// ignored), whose ViewReport attaches a browser and generates. ViewReport
// (the unit routine) makes, prepares and shows a report; a report that keeps
// browsers belongs to them afterwards, and the last one to detach has it
// freed on the pool's worker thread (TpmrFreePool), so report objects hold
// nothing tied to the main thread.
//
// The sources: pmrViewers.cpp holds the viewer contract of TpmrViewer, the
// browser list and the report's browser operations declared in pmrClasses.h.

#include "framework/reports/pmrClasses.h"

#include "framework/params/pmpClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomPrivileges;

using TpmrReportClass = std::function<std::unique_ptr<TpmrCustomReport>(std::shared_ptr<IMiscParams> Params)>;

namespace pmrViewers {

template <std::derived_from<TpmrCustomReport> T> TpmrReportClass ReportClassOf() {
    return [](std::shared_ptr<IMiscParams> Params) -> std::unique_ptr<TpmrCustomReport> {
        return rtl::New<T>(std::move(Params));
    };
}

// Adds a viewer class under the viewer's name (its class name without the first letter).
void RegisterpmrViewer(const std::string& Name, TpmrViewerClass Class);
template <std::derived_from<TpmrViewer> T> void RegisterpmrViewer() {
    RegisterpmrViewer(rtl::New<T>(nullptr)->Name(),
                      [](TpmrCustomReport* Report) -> std::unique_ptr<TpmrViewer> { return rtl::New<T>(Report); });
}
// Drops a registered class (plug-ins that unload).
void UnregisterpmrViewer(const std::string& Name);
// A viewer of the first class registered under exactly that name; nullptr when none.
std::unique_ptr<TpmrViewer> CreateViewer(std::string_view Name, TpmrCustomReport* Report);
// "Design", then one privilege per viewer class, in registration order.
void CreatePrivilages(TCustomPrivileges* Privileges);

// The design chooser: ViewReport asks it (Manage false) when "_Extension" is
// empty, DesginpmrReport (Manage true: the designs may be added, copied and
// deleted too). The report, the design name (in and out); false cancels.
// The management dialog installs it; until then the name stays as it is and
// the answer is true.
using TSelectReport = std::function<bool(TpmrCustomReport* Report, std::string& Name, bool Manage)>;
TSelectReport& SelectReportHook();

// Makes a report of the class with the parameters, lets the user pick a
// design when "_Extension" is empty, writes the choice to the report's and
// the caller's "_Extension", prepares and shows it. A report no viewer shows,
// or one with "AutoFree", is freed before the call returns; errors free it
// and reach the caller.
void ViewReport(const TpmrReportClass& ReportClass, const std::shared_ptr<IMiscParams>& Params);
void ViewReport(const TpmrReportClass& ReportClass, const std::vector<std::string>& Keys,
                const std::vector<TValue>& Values);
// Makes the report, lets the user pick its design and hands it to its
// designer; a cancel, a report without designer or an error frees it (the
// error is logged, not passed on).
void DesginpmrReport(const TpmrReportClass& ReportClass, const std::shared_ptr<IMiscParams>& Params);

// An action's name from its class name: without the leading "T" and the
// lower-case letters before the first other letter (TrepPrintAction is
// PrintAction); the whole class name when no such letter follows.
std::string ActionName(std::string_view ClassName);

} // namespace pmrViewers

// The pool job that frees a report its browsers gave up, on the pool's worker.
class TpmrFreePool : public TPoolObject {
public:
    explicit TpmrFreePool(std::unique_ptr<TpmrCustomReport> AReport);
    std::string ClassName() const override { return "TpmrFreePool"; }

protected:
    // Frees the report and logs "Free <name>" with the time it took.
    void DoProcess() override;

private:
    std::unique_ptr<TpmrCustomReport> FReport;
};

// A named command a report offers its browsers.
class TpmrAction : public TObject {
public:
    explicit TpmrAction(TpmrCustomReport* AReport) : FReport(AReport) {}
    std::string ClassName() const override { return "TpmrAction"; }

    // An action of class T added to the report's actions, which own it.
    template <std::derived_from<TpmrAction> T, typename... Args>
    static T* Create(TpmrCustomReport* AReport, Args&&... args) {
        return static_cast<T*>(AReport->Actions()->Add(rtl::New<T>(AReport, std::forward<Args>(args)...)));
    }

    TpmrCustomReport* Report() const { return FReport; }
    std::string Name() const { return GetName(); }
    // "reports-><name>" in the report's language.
    std::string Caption() const;
    void Execute() { DoExecute(); }

protected:
    virtual void DoExecute() {}
    virtual std::string GetName() const { return pmrViewers::ActionName(ClassName()); }

private:
    TpmrCustomReport* FReport;
};
