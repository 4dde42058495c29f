// The ERP core's report parameters form (unit vqeDBCtrls).

#include "core/screens/vqeReportForm.h"

#include "core/model/vqeDscData.h"
#include "core/screens/vqeFiltersGrid.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <functional>

namespace {

// The core's filters grid behind the form's view of it.
class TCoreFiltersGrid : public IvqeReportFiltersGrid {
public:
    // CreateFilters and SetCaptions reach through the column getters without a null test, so the
    // grid must have its columns as soon as it is made.
    TCoreFiltersGrid() : FGrid(rtl::New<TvqeFiltersGrid>()) {}
    // The pointer is only lent: this adapter keeps owning the grid even after the form becomes its
    // parent.
    TWinControl* Control() override { return FGrid.get(); }
    void CreateFilters(const TprmIntegerList& vFilterIDs) override { FGrid->FiltersCol()->CreateFilters(vFilterIDs); }
    std::string VQLString() override { return FGrid->VQLString(); }
    void SetVQLString(const std::string& vText) override { FGrid->SetVQLString(vText); }
    std::string FiltersVQLString() override { return FGrid->FiltersVQLString(); }
    void SetCaptions(const std::string& vGrid, const std::string& vFilterCol, const std::string& vValueCol,
                     const std::string& vCompareCol) override {
        FGrid->SetCaption(vGrid);
        FGrid->FiltersCol()->SetTitle(vFilterCol);
        FGrid->ValueCol()->SetTitle(vValueCol);
        FGrid->CompareCol()->SetTitle(vCompareCol);
    }

private:
    std::unique_ptr<TvqeFiltersGrid> FGrid;
};

} // namespace

namespace vqeReportForm {

// Returned by reference, so assigning to it replaces the grid class for report forms that make
// their grid afterwards. The core's class is only the initial value, set on the first call.
TFiltersGridClass& FiltersGridClass() {
    static TFiltersGridClass gridClass = CoreFiltersGridClass();
    return gridClass;
}

TFiltersGridClass CoreFiltersGridClass() {
    // The first function makes the grid, the second loads the descriptors it lists;
    // InitFiltersGrid calls them in the opposite order.
    return {[] { return std::unique_ptr<IvqeReportFiltersGrid>(std::make_unique<TCoreFiltersGrid>()); },
            [] {
                // Without a connected session there are no descriptors to list.
                if (TvqeSession* session = vqeSession(); session != nullptr && session->Transaction() != nullptr)
                    (void)vqeDscData::DescriptorsCache();
            }};
}

} // namespace vqeReportForm

namespace {

// Every control below vRoot, parents before their children, each parent's
// children in the order they were added.
void WalkControlsInOrder(const TWinControl* vRoot, const std::function<bool(TControl*)>& vVisit, bool& vStopped) {
    // vStopped is shared by all levels of the recursion, so a hit deep in one branch also ends the
    // loops of its ancestors. A child for which vVisit returns true is not descended into.
    for (int i = 0; i < vRoot->ControlCount() && !vStopped; ++i) {
        TControl* child = vRoot->Controls(i);
        if (vVisit(child)) {
            vStopped = true;
            return;
        }
        if (auto* parent = dynamic_cast<TWinControl*>(child)) WalkControlsInOrder(parent, vVisit, vStopped);
    }
}

// Anchored to both the left and the right edge; a control docked to the top,
// the bottom or the whole client area is, as docking sets those anchors.
bool StretchesAcross(const TControl& vControl) {
    switch (vControl.Align()) {
    case alTop:
    case alBottom:
    case alClient:
        return true;
    case alNone:
        return vControl.Anchors().Contains(akLeft) && vControl.Anchors().Contains(akRight);
    // Controls docked left or right do not span the form, so they do not push the filters grid
    // down.
    default:
        return false;
    }
}

} // namespace

TvqeReportForm::TvqeReportForm() = default;

TvqeReportForm::~TvqeReportForm() = default;

TvqeSession* TvqeReportForm::ErpSession() {
    // The form's own session is preferred; the global one serves when that is missing or of
    // another type.
    if (auto* session = dynamic_cast<TvqeSession*>(GetSession())) return session;
    return vqeSession();
}

bool TvqeReportForm::IsAllow(const std::string& vPrivilege) {
    return vqeDBCtrls::FormIsAllow(ErpSession(), this, vPrivilege);
}

bool TvqeReportForm::DoAcceptReportAction(TReportAction vAction) {
    // The inherited form can only veto: its yes still has to be matched by the user's right for
    // the action.
    if (!TvqReportForm::DoAcceptReportAction(vAction)) return false;
    switch (vAction) {
    case raDesign:
        return IsAllow("Design");
    case raBrowse:
        return IsAllow("pmrBrowserViewer");
    case raPreview:
        return IsAllow("pmrPreviewViewer");
    case raPrint:
        return IsAllow("pmrPrintViewer");
    }
    return false;
}

// ---- the filters grid -----------------------------------------------------------------

void TvqeReportForm::DoUpdateFiltersGridBoundsRect(TRect& vRect) {
    vRect.Top += 20;
}

TRect TvqeReportForm::FiltersGridBoundsRect() {
    const auto points = [](Integer vPoints) { return prmUtils::PointsToPixels(vPoints); };
    // -1 marks that no stretching control was found. With two of them ending at 40 and 70, lowest
    // becomes 70 and the grid starts one point below that, before the hook adds its offset.
    Integer lowest = -1;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (StretchesAcross(*child)) lowest = std::max(lowest, child->Top() + child->Height());
    }
    const TFrameheart* core = prmEngines::Core();
    // A missing core or a scale of 0 counts as 100 percent; at 150 a width of 200 pixels becomes
    // 300.
    const Integer scale = core != nullptr && core->Scale() != 0 ? core->Scale() : 100;
    const Integer width = tkGraphics::MulDiv(points(vqeReportForm::FiltersGridWidth), scale, 100);
    TRect rect;
    rect.Top = lowest < 0 ? points(1) : lowest + points(1);
    rect.Bottom = ClientHeight() - points(2);
    // Reading left to right, the grid starts one point inside the current right edge and so
    // reaches beyond the client area; InitFiltersGrid passes this width to Inflate to make room.
    rect.Left = UseRightToLeftAlignment() ? points(1) : ClientWidth() - points(1);
    rect.Right = rect.Left + width;
    // The hook runs last, so an override sees and can change the finished rectangle; the version
    // here lowers the top by 20 pixels.
    DoUpdateFiltersGridBoundsRect(rect);
    return rect;
}

void TvqeReportForm::InitFiltersGrid() {
    if (FInitFiltersGrid) return;
    // Set before the early returns, so there is one attempt per form: if the filter list is empty
    // now, later parameter changes do not try again.
    FInitFiltersGrid = true;
    TprmIntegerList* filterIDs = FilterIDs();
    if (filterIDs == nullptr || filterIDs->Count() == 0) return;
    const vqeReportForm::TFiltersGridClass& gridClass = vqeReportForm::FiltersGridClass();
    if (!gridClass.Create) return;
    // Descriptors added while this form is open are listed by the next one.
    struct TDropDescriptors {
        // Runs on every way out from here on, including an exception, so the cached group never
        // outlives this call.
        ~TDropDescriptors() {
            if (TprmCaches* caches = prmEngines::prmCaches()) caches->DeleteGroup(vqeReportForm::DescriptorsCacheGroup);
        }
    } dropDescriptors;
    if (gridClass.RequestDescriptors) gridClass.RequestDescriptors();
    // Measured before Inflate because the rectangle depends on the present client width; measured
    // later, the grid would start at the already widened edge.
    const TRect rect = FiltersGridBoundsRect();
    Inflate(rect.Width());
    SetBounds(Left() + rect.Width(), Top(), Width(), Height());
    std::unique_ptr<IvqeReportFiltersGrid> grid = gridClass.Create();
    TWinControl* control = grid->Control();
    control->SetName("FiltersGrid");
    control->SetBiDiMode(BiDiMode());
    control->SetParent(this);
    grid->CreateFilters(*filterIDs);
    control->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    // Anchoring to top and bottom lets the grid follow the form's height, while the single side
    // anchor keeps its width and holds it to its edge.
    control->SetAnchors(TAnchors{akTop, akBottom, UseRightToLeftAlignment() ? akLeft : akRight});
    DoCreateFiltersGrid(grid.get());
    // FFiltersGrid is still null while DoCreateFiltersGrid runs, so an override must use the
    // pointer it is given.
    FFiltersGrid = std::move(grid);
}

void TvqeReportForm::BiDiModeChanged() {
    TvqReportForm::BiDiModeChanged();
    if (!FFiltersGrid) return;
    TWinControl* control = FFiltersGrid->Control();
    control->SetBiDiMode(BiDiMode());
    // The side anchor depends on the reading direction, so it is chosen again here; the grid's
    // bounds are not recomputed.
    control->SetAnchors(TAnchors{akTop, akBottom, UseRightToLeftAlignment() ? akLeft : akRight});
}

void TvqeReportForm::DoParamsChanged() {
    // The grid comes first, so that overrides reached from the inherited step find it already
    // made.
    InitFiltersGrid();
    TvqReportForm::DoParamsChanged();
}

// ---- params and defaults --------------------------------------------------------------

void TvqeReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqReportForm::DoGatherReportParams(vParams);
    if (FFiltersGrid) vParams->GetParam("Filters")->SetAsString(FFiltersGrid->VQLString());
}

void TvqeReportForm::DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TvqReportForm::DoReadCustomDefaults(vAll, vItems);
    if (FFiltersGrid) FFiltersGrid->SetVQLString(vItems.GetAsString("Filters"));
}

void TvqeReportForm::DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TvqReportForm::DoWriteCustomDefaults(vAll, vItems);
    if (!FFiltersGrid) return;
    // With vAll the whole VQLString is kept, otherwise only what FiltersVQLString returns. Both go
    // under "Filters", the name DoReadCustomDefaults reads back.
    vItems.CreateDefault("Filters", Variant(vAll ? FFiltersGrid->VQLString() : FFiltersGrid->FiltersVQLString()));
}

void TvqeReportForm::DoDefaultsLoaded() {
    TvqReportForm::DoDefaultsLoaded();
    const std::shared_ptr<IMiscParams>& params = Params();
    bool stopped = false;
    WalkControlsInOrder(
        this,
        [&](TControl* vControl) {
            auto* edit = dynamic_cast<TprmLookupEdit*>(vControl);
            if (edit == nullptr) return false;
            const std::string guid = edit->ChainGuid();
            // An edit without a guid, or whose parameter is empty, is passed over and the walk
            // goes on. The first edit that takes a value ends it, so at most one look-up is filled
            // here.
            if (guid.empty() || params->IsEmpty(guid)) return false;
            edit->SetData(params->ItemOfName(guid)->GetAsInt64());
            return true;
        },
        stopped);
    // Captions are looked up each time defaults are loaded; a form without filters has no grid to
    // title.
    if (FFiltersGrid)
        FFiltersGrid->SetCaptions(
            prmLangs::_("reports->FiltersGrid.Caption"), prmLangs::_("reports->FiltersGrid.FilterCol.Title"),
            prmLangs::_("reports->FiltersGrid.ValueCol.Title"), prmLangs::_("reports->FiltersGrid.CompareCol.Title"));
}
