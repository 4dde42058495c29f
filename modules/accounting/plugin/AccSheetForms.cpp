// The financial statements' parameter forms.

#include "modules/accounting/plugin/AccSheetForms.h"

#include "modules/accounting/forms/SheetsParams.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>

namespace {

// The header's two columns, as wide as the frame's.
constexpr Integer cAsfColumnWidth = 330;
// The label's share of a control's 330, not an addition to it: place hands both widths to the
// control, so a longer caption takes room from the edit.
constexpr Integer cAsfLabelWidth = 110;
constexpr Integer cAsfRowHeight = 30;
// A margin of 8 and three rows of 30 make 98. The lowest controls sit in row 2, from 68 to 92, so
// a fourth row needs a larger factor here or it falls below the panel.
constexpr Integer cAsfHeaderHeight = 8 + 3 * cAsfRowHeight;

// Constructed with the program's other globals, which registers the forms without a call from
// elsewhere. The order among source files is not fixed at that stage, so the registration must not
// lean on another file's globals.
struct TAccSheetFormsRegistrar {
    TAccSheetFormsRegistrar() { AccSheetForms::RegisterReportForms(); }
} gAccSheetFormsRegistrar;

template <class TForm> void asfRegister(const char* vName) {
    // The first registration of a name wins. A second pass finds the names taken and changes
    // nothing, so RegisterReportForms may be called again.
    if (vqClasses::repForms()->FindForm(std::string(vName)) == nullptr)
        vqClasses::RegisterReportForm<TForm>(std::string(vName));
}

// Narrows the edit's data to the type the parameters are written in. The checks on a choice read 0
// as nothing chosen.
Integer asfID(const TprmDataEdit& vEdit) {
    return static_cast<Integer>(vEdit.GetData());
}

} // namespace

namespace AccSheetForms {

void RegisterReportForms() {
    // The plug-in and the tests that link its units register into one list.
    asfRegister<TrepAccSheetsForm>("repAccSheets");
    asfRegister<TrepAccBudgetSheetsForm>("repAccBudgetSheets");
    asfRegister<TrepAccFinalSheetsForm>("repAccFinalSheets");
    asfRegister<TrepBrnSheetsForm>("repBrnSheets");
    asfRegister<TrepDateSheetsForm>("repDateSheets");
}

} // namespace AccSheetForms

// ---------------------------------------------------------------- a statement with its frame

TrepAccSheetsForm::TrepAccSheetsForm() : TrepAccSheetsForm("repAccSheetsForm", "القوائم المالية", shsSheet) {}

// Shared by the three styles: the same controls are created and placed whatever the style, which
// here settles only what is visible and how high the form is.
TrepAccSheetsForm::TrepAccSheetsForm(const char* vName, const char* vCaption, TFormSheetStyle vStyle)
    : TAccFiltersReportForm(vName, vCaption, false), FFormSheetStyle(vStyle) {
    // The account filters sit in the header, beside the statement.
    FAccounts = true;
    // Both sizes are read before the frame gets a parent and alClient. From then on its size
    // follows the form, while the form's client size is still to be worked out from the frame's
    // own.
    const Integer frameWidth = SheetParamsFrame.Width();
    const Integer frameHeight = SheetParamsFrame.Height();
    HeaderPanel.SetName("HeaderPanel");
    HeaderPanel.SetBevelOuter(bvNone);
    HeaderPanel.SetBounds(0, 0, frameWidth, cAsfHeaderHeight);
    HeaderPanel.SetParent(this);
    HeaderPanel.SetAlign(alTop);
    // Columns and rows count from 0: column 1, row 2 gives left 8 + 338 = 346 and top 8 + 60 = 68.
    // The bounds are for left-to-right reading and are mirrored at the end of the constructor.
    const auto place = [this](auto& vControl, const char* vName, const char* vLabel, Integer vColumn, Integer vRow) {
        vControl.SetName(vName);
        vControl.SetParent(&HeaderPanel);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(cAsfLabelWidth);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(8 + vColumn * (cAsfColumnWidth + 8), 8 + cAsfRowHeight * vRow, cAsfColumnWidth, 24);
    };
    place(SheetsEdit, "SheetsEdit", "القائمة", 0, 0);
    // Takes the same cell as SheetsEdit, which works because the visibility set below never shows
    // both.
    place(AccFinalEdit, "AccFinalEdit", "الحساب الختامي", 0, 0);
    place(AccEdit, "AccEdit", "الحساب", 1, 0);
    place(RgnEdit, "RgnEdit", "المنطقة", 0, 1);
    place(AcgEdit, "AcgEdit", "مجموعة الحساب", 1, 1);
    place(AccDealerEdit, "AccDealerEdit", "موزع الحساب", 0, 2);
    SheetsEdit.SetVisible(vStyle == shsSheet);
    AccFinalEdit.SetVisible(vStyle == shsFinal);
    HeaderPanel.SetVisible(vStyle != shsBudget);
    SheetParamsFrame.SetParent(this);
    SheetParamsFrame.SetVisible(true);
    SheetParamsFrame.SetAlign(alClient);
    SetClientSize(frameWidth, frameHeight + (vStyle != shsBudget ? cAsfHeaderHeight : 0));
    SheetParamsFrame.SetID(-1);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The children of the frame and of the header are flipped separately from the form. This has
    // to follow the last place call, since a control placed later would keep its left-to-right
    // position.
    if (BiDiMode() == bdRightToLeft) {
        SheetParamsFrame.FlipChildren(false);
        tkFrames::FlipChildControls(HeaderPanel, false);
    }
}

TrepAccSheetsForm::~TrepAccSheetsForm() {
    BeforeDestruction();
    // The account filters are the base's members: off the header before it goes.
    for (TControl* control : std::initializer_list<TControl*>{&SheetsEdit, &AccFinalEdit, &AccEdit, &RgnEdit, &AcgEdit,
                                                              &AccDealerEdit, &HeaderPanel, &SheetParamsFrame})
        control->SetParent(nullptr);
}

bool TrepAccSheetsForm::DoAcceptReportAction(TReportAction vAction) {
    if (!TAccFiltersReportForm::DoAcceptReportAction(vAction)) return false;
    // A design passes before the choices are looked at. The balance style matches neither test
    // below, so the base's consent is enough for it.
    if (vAction == raDesign) return true;
    if (FFormSheetStyle == shsSheet && asfID(SheetsEdit) == 0) {
        (void)prmEngines::MsgError(SheetsParams::NoSheetMsg, &SheetsEdit);
        return false;
    }
    if (FFormSheetStyle == shsFinal && asfID(AccFinalEdit) == 0) {
        (void)prmEngines::MsgError(SheetsParams::NoFinalMsg, &AccFinalEdit);
        return false;
    }
    return true;
}

void TrepAccSheetsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    // One key is written per style: a stored statement sets "Sheet" alone, a final account sets
    // "AccFaced" to its ID, and the balance sheet sets "AccFaced" to 0.
    if (FFormSheetStyle != shsSheet)
        vParams->GetParam("AccFaced")->SetAsInteger(FFormSheetStyle == shsFinal ? asfID(AccFinalEdit) : 0);
    else
        vParams->GetParam("Sheet")->SetAsInteger(asfID(SheetsEdit));
    SheetParamsFrame.GatherParams(*vParams);
}

TrepAccFinalSheetsForm::TrepAccFinalSheetsForm()
    : TrepAccSheetsForm("repAccFinalSheetsForm", "الحساب الختامي", shsFinal) {}

TrepAccFinalSheetsForm::~TrepAccFinalSheetsForm() {
    BeforeDestruction();
}

TrepAccBudgetSheetsForm::TrepAccBudgetSheetsForm()
    : TrepAccSheetsForm("repAccBudgetSheetsForm", "الميزانية", shsBudget) {}

TrepAccBudgetSheetsForm::~TrepAccBudgetSheetsForm() {
    BeforeDestruction();
}

// ---------------------------------------------------------------- by branches and by dates

TrepBrnSheetsForm::TrepBrnSheetsForm() : TrepBrnSheetsForm("repBrnSheetsForm", "القوائم المالية حسب الفروع") {
    PlacePeriod();
    // Comes after the last row. The protected constructor leaves it out, so that a derived form
    // can still add rows of its own.
    Finish();
}

TrepBrnSheetsForm::TrepBrnSheetsForm(const char* vName, const char* vCaption)
    : TAccFiltersReportForm(vName, vCaption, false) {
    Place(SheetsEdit, "SheetsEdit", "القائمة");
}

// Kept apart from the constructor so that the form by dates can put its branch row between the
// statement and the period.
void TrepBrnSheetsForm::PlacePeriod() {
    Place(FromDateEdit, "FromDateEdit", "من تاريخ");
    Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
}

TrepBrnSheetsForm::~TrepBrnSheetsForm() {
    BeforeDestruction();
    ReleaseRows();
}

bool TrepBrnSheetsForm::DoAcceptReportAction(TReportAction vAction) {
    if (!TAccFiltersReportForm::DoAcceptReportAction(vAction)) return false;
    return vAction == raDesign || asfID(SheetsEdit) != 0;
}

void TrepBrnSheetsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAccFiltersReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Sheet")->SetAsInteger(asfID(SheetsEdit));
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
}

TrepDateSheetsForm::TrepDateSheetsForm() : TrepBrnSheetsForm("repDateSheetsForm", "عنصر قائمة مالية") {
    Place(BranchEdit, "BranchEdit", "الفرع");
    PlacePeriod();
    Place(PeriodBox, "PeriodBox", "الفترة");
    // The items must exist before one is selected. Index 2 is the third item, the month the form
    // opens with, so this depends on the order of the box's items.
    PeriodBox.RebuildItems();
    PeriodBox.SetItemIndex(2);
    Finish();
}

TrepDateSheetsForm::~TrepDateSheetsForm() {
    BeforeDestruction();
    // Needed here as well as in the base: BranchEdit and PeriodBox belong to this class and are
    // already destroyed when the base destructor releases its rows.
    ReleaseRows();
}

void TrepDateSheetsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TrepBrnSheetsForm::DoGatherReportParams(vParams);
    vParams->GetParam("Branch")->SetAsInteger(asfID(BranchEdit));
    vParams->GetParam("Period")->SetAsInteger(static_cast<Integer>(PeriodBox.SelectedTag()));
}
