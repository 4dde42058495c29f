#pragma once

// TvqeReportForm, the parameters form of every report of the ERP core and the
// modules: each report action needs a privilege of the form's seed; a report
// that offers filter IDs gets a filters grid beside the form's own controls,
// whose rows go to the report as "Filters" and into the stored defaults; and
// a params item named by a look-up editor's chain GUID preselects that editor.
//
// The form reaches its filters grid through IvqeReportFiltersGrid; the
// process-wide grid class (vqeReportForm::FiltersGridClass) makes the core's
// TvqeFiltersGrid unless replaced; an empty class shows no filters grid.

#include "core/users/vqClasses.h"

#include "framework/objects/prmInterfaces.h"

#include <functional>
#include <memory>
#include <string>

class TWinControl;
class TvqeSession;

// What the report form needs of a filters grid.
class IvqeReportFiltersGrid {
public:
    virtual ~IvqeReportFiltersGrid() = default;
    // The grid as a control; the form parents and places it.
    virtual TWinControl* Control() = 0;
    // Fills the filter column with the filters of these filter IDs.
    virtual void CreateFilters(const TprmIntegerList& vFilterIDs) = 0;
    // The rows, filters with their values, as object text.
    virtual std::string VQLString() = 0;
    // Replaces the rows with those of the object text; "" leaves no rows.
    virtual void SetVQLString(const std::string& vText) = 0;
    // The chosen filters without their values, as object text.
    virtual std::string FiltersVQLString() = 0;
    // The captions of the grid and of its filter, value and comparison columns.
    virtual void SetCaptions(const std::string& vGrid, const std::string& vFilterCol, const std::string& vValueCol,
                             const std::string& vCompareCol) = 0;
};

namespace vqeReportForm {

struct TFiltersGridClass {
    // A new grid; empty: report forms get no filters grid.
    std::function<std::unique_ptr<IvqeReportFiltersGrid>()> Create;
    // Asks for the cached descriptor list so the descriptor filters can be
    // listed; may be empty.
    std::function<void()> RequestDescriptors;
};

// The process-wide grid class, CoreFiltersGridClass until replaced.
TFiltersGridClass& FiltersGridClass();
// The core's filters grid; the cached descriptors are requested when a
// session is connected.
TFiltersGridClass CoreFiltersGridClass();

// The cache group of the descriptor list, dropped after each grid is set up
// so that descriptors added later are listed by the next form.
inline constexpr const char* DescriptorsCacheGroup = "general.descriptors";
// The width of the filters grid in points, before the form's scale.
inline constexpr Integer FiltersGridWidth = 270;

} // namespace vqeReportForm

class TvqeReportForm : public TvqReportForm, public IDefaultsSupport {
public:
    TvqeReportForm();
    ~TvqeReportForm() override;
    std::string ClassName() const override { return "TvqeReportForm"; }

    // Whether the logged-in user holds the privilege on the form's seed (an
    // administrator holds every one); false without an ERP session, so no
    // report runs on rights nobody checked.
    bool IsAllow(const std::string& vPrivilege);
    // The form's ERP session (its "Session" param), else the current one.
    TvqeSession* ErpSession();

    // The filters grid; nullptr when the report offers no filter IDs.
    IvqeReportFiltersGrid* FiltersGrid() const { return FFiltersGrid.get(); }
    // The grid's place: below the lowest child control anchored left and
    // right, 2 points above the client's bottom, on the side the form grew
    // by, FiltersGridWidth points wide at the form's scale.
    TRect FiltersGridBoundsRect();

protected:
    // Empty: called once the grid is placed and filled, before the form keeps it.
    virtual void DoCreateFiltersGrid(IvqeReportFiltersGrid* /*vGrid*/) {}
    // Moves the rectangle's top 20 pixels down; the grid's place passes through it.
    virtual void DoUpdateFiltersGridBoundsRect(TRect& vRect);

    // Sets the filters grid up (once), then the base.
    void DoParamsChanged() override;
    // The base, then the first look-up editor whose chain GUID names a
    // non-empty params item takes its value; then the grid's captions.
    void DoDefaultsLoaded() override;
    void DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    void DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
    // The base, then the action's privilege: design "Design", browse
    // "pmrBrowserViewer", preview "pmrPreviewViewer", print "pmrPrintViewer".
    bool DoAcceptReportAction(TReportAction vAction) override;
    // The filters grid, made before the form took the language's direction,
    // reads the way the form reads.
    void BiDiModeChanged() override;

    bool FInitFiltersGrid = false;

private:
    void InitFiltersGrid();

    std::unique_ptr<IvqeReportFiltersGrid> FFiltersGrid;
};
