#pragma once

// The designable report: the base of every module report that users shape in
// the report designer.
//
// TpmrDesignReport gives a report the standard data sections its report mode
// asks for ("HeaderDetail", "Detail", "FooterDetail"), the engine's system
// layouts in the group "System", the caption "<menu entry> [<design>]", the
// group-by of result rows through the group-by dialog, and the designer
// window when the engine asks for one. Creating one ensures the print
// progress window (on the main thread of a windowed program only).
//
// A module report overrides ReportMode and the fetch handlers; one that
// needs further sections overrides DoInitSections, calls this one first and
// registers its own in the same list.

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrViewers.h"

#include "framework/engines/prmEngines.h"

#include <memory>
#include <string>

class TpmrDesignReport : public TpmrCustomReport {
public:
    using TpmrCustomReport::TpmrCustomReport;
    std::string ClassName() const override { return "TpmrDesignReport"; }

    // The menu entry (seed) the report belongs to: the parameter "SeedName".
    const std::string& SeedName() const { return FSeedName; }
    // The seed named SeedName in the global seed list, else in the current
    // session's own copies; nullptr when none. Looked up on every call.
    TSeedItem* SeedItem() const { return GetSeedItem(); }
    TSeedItem* GetSeedItem() const;

    // The standard data sections; nullptr when the report mode has none.
    TpmrSection* HeaderDetail() const { return FHeaderDetail; }
    TpmrSection* Detail() const { return FDetail; }
    TpmrSection* FooterDetail() const { return FFooterDetail; }

    // Which standard data sections the report has; none here.
    virtual TpmrReportMode ReportMode() const { return rmCustom; }
    // The fetch handlers of the standard sections. Header details and details
    // end at once here (no rows); the footer details give one row.
    virtual void HeaderDetailFetch(TkvrFetch& Fetch);
    virtual void DetailFetch(TkvrFetch& Fetch);
    virtual void FooterDetailFetch(TkvrFetch& Fetch);

protected:
    // The engine's sections, then those of the report mode.
    void DoInitSections(TkvrSections* ASections) override;
    // Then the print progress window, once per process.
    void Created() override;
    // "<seed caption or report name> [<_Extension>]", without the brackets when no design is named.
    std::string DoGetReportCaption() const override;
    // A new designer window owned by the application (a child window of a
    // main window that holds child windows).
    std::shared_ptr<IkvrReportDesigner> DoCreateReportDesgin() override;
    // Adds to DesignLayouts every layout a design cell names (by name or alias) once.
    void DoUpdateDesignLayouts() override;
    // Every system layout class, in registry order, in the group "System".
    void CreateSystemLayouts(TpmrGroups* AGroups) override;
    // Then SeedName from the parameters.
    void FixupParams() override;
    // Merges the rows by the design cells the user picks in the group-by
    // dialog; handled only when at least one cell was picked.
    void DoGroupBy(TkvrCell* Cell, bool& Handled) override;

private:
    std::string FSeedName;
    TpmrSection* FHeaderDetail = nullptr;
    TpmrSection* FDetail = nullptr;
    TpmrSection* FFooterDetail = nullptr;
};

// A report action whose report is a designable one.
class TpmrDesignReportAction : public TpmrAction {
public:
    using TpmrAction::TpmrAction;
    std::string ClassName() const override { return "TpmrDesignReportAction"; }
    TpmrDesignReport* Report() const { return dynamic_cast<TpmrDesignReport*>(TpmrAction::Report()); }
};
