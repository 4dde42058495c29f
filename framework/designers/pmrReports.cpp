/*
 * Connects a report to its standard data sections, the system layouts, the designer, the group-by
 * dialog and the progress window. DoInitSections registers the sections that ReportMode asks for
 * and ties each to a virtual fetch handler, which the engine then calls for rows. Overrides that
 * extend the base class call it first and add their part afterwards. FixupParams stores the seed
 * name, which the seed lookup and through it the caption depend on, so it has to run before them.
 */
#include "framework/designers/pmrReports.h"

#include "framework/designers/pmrDesigner.h"
#include "framework/designers/pmrGroupBy.h"
#include "framework/designers/pmrPrintProgress.h"

#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

namespace {

// The design filers find the stored properties by class name.
const TpmrReportTable DesignReportTable("TpmrDesignReport");

} // namespace

// ---------------------------------------------------------------- sections

void TpmrDesignReport::DoInitSections(TkvrSections* ASections) {
    TpmrCustomReport::DoInitSections(ASections);
    // Calling through a member pointer still dispatches virtually: a module report that overrides
    // DetailFetch gets its own version, although the pointer names this class. The closure keeps a
    // plain this, so the report must outlive the use of its sections.
    const auto fetch = [this](void (TpmrDesignReport::*Handler)(TkvrFetch&)) -> TOnFetch {
        return [this, Handler](TkvrFetch& Fetch) { (this->*Handler)(Fetch); };
    };
    const auto add = [&](TkvrSections* Into, const char* Name, const char* Caption, TkvrSectionClassID ClassID,
                         Integer ID, void (TpmrDesignReport::*Handler)(TkvrFetch&)) {
        // The cast is unchecked and relies on the list creating TpmrSection objects.
        return static_cast<TpmrSection*>(Into->RegisterSection(Name, Caption, ClassID, ID, fetch(Handler), slwAuto));
    };
    // With rmHeaderDetail the details and their footer are nested in the header detail's own
    // section list; with rmDetail both sit directly in the report's list. IDs 7 and 8 stay the
    // same either way. In other modes the three pointers remain nullptr.
    switch (ReportMode()) {
    case rmHeaderDetail:
        FHeaderDetail =
            add(ASections, "HeaderDetail", "راس التفصيل", sciHeaderDetails, 6, &TpmrDesignReport::HeaderDetailFetch);
        FDetail = add(FHeaderDetail->Sections(), "Detail", "التفصيل", sciDetails, 7, &TpmrDesignReport::DetailFetch);
        FFooterDetail = add(FHeaderDetail->Sections(), "FooterDetail", "اسفل التفصيل", sciFooterDetails, 8,
                            &TpmrDesignReport::FooterDetailFetch);
        break;
    case rmDetail:
        FDetail = add(ASections, "Detail", "التفصيل", sciDetails, 7, &TpmrDesignReport::DetailFetch);
        FFooterDetail =
            add(ASections, "FooterDetail", "اسفل التفصيل", sciFooterDetails, 8, &TpmrDesignReport::FooterDetailFetch);
        break;
    default:
        break;
    }
}

void TpmrDesignReport::HeaderDetailFetch(TkvrFetch& Fetch) {
    Fetch.AcceptMode = acmEof;
}

void TpmrDesignReport::DetailFetch(TkvrFetch& Fetch) {
    Fetch.AcceptMode = acmEof;
}

void TpmrDesignReport::FooterDetailFetch(TkvrFetch& Fetch) {
    // The first fetch is not fmNext and passes unchanged, which yields the one row; the fmNext
    // after it ends the section.
    if (Fetch.FetchMode == fmNext) Fetch.AcceptMode = acmEof;
}

// ---------------------------------------------------------------- creation and parameters

void TpmrDesignReport::Created() {
    TpmrCustomReport::Created();
    // The window needs the windowing of the main thread; a report made
    // elsewhere (a service, a worker) prints without progress.
    if (Application() != nullptr && rtl::IsMainThread()) pmrPrintProgress::InitPrintProgress();
}

void TpmrDesignReport::FixupParams() {
    TpmrCustomReport::FixupParams();
    FSeedName = Params()->GetParam("SeedName")->GetAsString();
}

TSeedItem* TpmrDesignReport::GetSeedItem() const {
    // The global list wins when both lists know the name. The session is optional: without one, or
    // without its capsules, the answer is nullptr.
    if (TSeedItem* seed = prmEngines::SeedList()->Find(FSeedName)) return seed;
    TprmSession* session = prmEngines::prmSession();
    if (session == nullptr || session->Capsules() == nullptr) return nullptr;
    return session->Capsules()->Find(FSeedName);
}

std::string TpmrDesignReport::DoGetReportCaption() const {
    const TSeedItem* seed = GetSeedItem();
    // A seed captioned "Sales" with the design "Monthly" gives "Sales [Monthly]", and plain
    // "Sales" without a design. If no seed is found, ReportName takes the caption's place.
    const std::string name = seed != nullptr ? seed->Caption() : ReportName();
    const std::string design = Params()->GetParam("_Extension")->GetAsString();
    return design.empty() ? name : name + " [" + design + "]";
}

// ---------------------------------------------------------------- layouts

void TpmrDesignReport::CreateSystemLayouts(TpmrGroups* AGroups) {
    TpmrCustomReport::CreateSystemLayouts(AGroups);
    for (const auto& [name, layoutClass] : pmrNodes::SystemNodes())
        AGroups->CreateLayout("System", layoutClass, "", nullptr, 0, 0, nullptr, {}, {}, "", "");
}

void TpmrDesignReport::DoUpdateDesignLayouts() {
    TpmrCustomReport::DoUpdateDesignLayouts();
    const std::unique_ptr<TkvrLayoutList> layouts = Groups()->EnumLayouts();
    const std::unique_ptr<TkvrDesignCellList> cells = Sections()->EnumCells();
    TkvrLayoutList* used = DesignLayouts();
    for (Int64 i = 0; i < layouts->Count(); ++i) {
        TkvrLayout* layout = layouts->Items(i);
        // Skips layouts already in the list, including those the base class has just added.
        // Together with the break below, a layout named by three cells is added once.
        if (used->IndexOf(layout) >= 0) continue;
        for (Int64 j = 0; j < cells->Count(); ++j)
            if (cells->Items(j)->HasName(layout->Name())) {
                used->Add(layout);
                break;
            }
    }
}

// ---------------------------------------------------------------- designer and group-by

std::shared_ptr<IkvrReportDesigner> TpmrDesignReport::DoCreateReportDesgin() {
    return pmrDesigner::CreateDesignerForm();
}

void TpmrDesignReport::DoGroupBy(TkvrCell* Cell, bool& Handled) {
    TpmrCustomReport::DoGroupBy(Cell, Handled);
    const std::unique_ptr<TkvrDesignCellList> cells = pmrGroupBy::DoGetGroupByList(Cell);
    // A missing or empty list means nothing was picked, so Handled keeps the value the base class
    // left.
    if (cells == nullptr || cells->Count() == 0) return;
    // The cell list is freed when this method returns; GroupBy works on it by reference until
    // then.
    GroupBy(*cells);
    Handled = true;
}
