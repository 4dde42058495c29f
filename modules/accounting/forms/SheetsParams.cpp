// The statement parameters dialog and the statement reports' menu entry.

#include "modules/accounting/forms/SheetsParams.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>

namespace {

// Runs the statement parameters dialog and the menu entry that opens it.
// TvqaSheetsReportSeed::DoExecute decides whether a dialog is needed, trims its questions to what
// the caller has not given, and calls DoCreateSheetParams. That function shapes the form through
// AskFor, shows it, and on OK returns a new bag filled by the header's choices and the parameters
// frame. The seed then merges that bag over the caller's and hands the result to the inherited
// execution. FAsk ties the form's steps together: it drives which controls show, what OK validates
// and which parameters are written.
constexpr Integer spButtonsHeight = 44;
constexpr Integer spHeaderHeight = 40;

} // namespace

TSheetsParamsForm::TSheetsParamsForm() {
    vqeDialogControls::Frame(*this, "SheetsParamsForm", SheetsParams::Caption, SheetParamsFrame.Width(),
                             SheetParamsFrame.Height() + spButtonsHeight, true);
    SetPosition(poScreenCenter);
    ButtonsPanel.SetName("ButtonsPanel");
    ButtonsPanel.SetBevelOuter(bvNone);
    ButtonsPanel.SetBounds(0, 0, SheetParamsFrame.Width(), spButtonsHeight);
    ButtonsPanel.SetParent(this);
    ButtonsPanel.SetAlign(alBottom);
    // The four numbers are left, top, right and bottom: each button is 96 wide and 28 high, with 6
    // between them, and ends 8 above the bottom of the 44 high panel.
    vqeScreensLayout::PlaceButton(OKBtn, &ButtonsPanel, "OKBtn", "موافق", {8, 8, 104, 36});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, &ButtonsPanel, "CancelBtn", "إلغاء", {110, 8, 206, 36});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // The header of the choices a menu entry asks for; hidden until asked.
    HeaderPanel.SetName("HeaderPanel");
    HeaderPanel.SetBevelOuter(bvNone);
    HeaderPanel.SetBounds(0, 0, SheetParamsFrame.Width(), spHeaderHeight);
    HeaderPanel.SetParent(this);
    HeaderPanel.SetAlign(alTop);
    HeaderPanel.SetVisible(false);
    const auto place = [this](auto& vControl, const char* vName, const char* vLabel, Integer vLeft) {
        vControl.SetName(vName);
        vControl.SetParent(&HeaderPanel);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(110);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(vLeft, 8, 330, 24);
    };
    // Both edits take the same place at left 8, so at most one of them may be visible; AskFor sees
    // to that. The period box starts at 346, just right of them.
    place(SheetsEdit, "SheetsEdit", "القائمة", 8);
    place(AccFinalEdit, "AccFinalEdit", "الحساب الختامي", 8);
    place(PeriodBox, "PeriodBox", "الفترة", 8 + 330 + 8);
    // The items have to exist before one can be selected, so the list is built first.
    PeriodBox.RebuildItems();
    PeriodBox.SetItemIndex(2);
    // The frame's own size, before it fills what the panels leave.
    FFrameWidth = SheetParamsFrame.Width();
    FFrameHeight = SheetParamsFrame.Height();
    SheetParamsFrame.SetParent(this);
    SheetParamsFrame.SetVisible(true);
    SheetParamsFrame.SetAlign(alClient);
    // The header is still hidden here, so the client height is the frame plus 44; AskFor adds the
    // other 40 when something is asked.
    ButtonsPanel.SetBounds(0, FFrameHeight, FFrameWidth, spButtonsHeight);
    SetClientSize(FFrameWidth, FFrameHeight + spButtonsHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) {
        SheetParamsFrame.FlipChildren(false);
        tkFrames::FlipChildControls(HeaderPanel, false);
    }
}

// The controls are members of the form, so they are taken off their parents here, while every one
// of them still exists. Those inside a panel leave before the panel itself does.
TSheetsParamsForm::~TSheetsParamsForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&SheetsEdit, &AccFinalEdit, &PeriodBox, &HeaderPanel,
                                                              &OKBtn, &CancelBtn, &ButtonsPanel, &SheetParamsFrame})
        control->SetParent(nullptr);
}

// Sizes are worked out from the stored frame size, not from the current one, so a second call does
// not add the header height twice. With a frame 300 high the client height is 344 without a header
// and 384 with one.
void TSheetsParamsForm::AskFor(const TSheetsParamsAsk& vAsk) {
    FAsk = vAsk;
    SheetsEdit.SetVisible(vAsk.Sheet);
    // The design wins over the final account when both are asked, as they share one place in the
    // header.
    AccFinalEdit.SetVisible(vAsk.Final && !vAsk.Sheet);
    PeriodBox.SetVisible(vAsk.Period);
    HeaderPanel.SetVisible(vAsk.Any());
    const Integer header = vAsk.Any() ? spHeaderHeight : 0;
    HeaderPanel.SetBounds(0, 0, FFrameWidth, spHeaderHeight);
    ButtonsPanel.SetBounds(0, FFrameHeight + header, FFrameWidth, spButtonsHeight);
    SetClientSize(FFrameWidth, FFrameHeight + spButtonsHeight + (vAsk.Any() ? spHeaderHeight : 0));
}

// Writes just the parameters that were asked for, so a value the caller supplied is not
// overwritten when the bags are merged.
void TSheetsParamsForm::GatherChoices(IMiscParams& vParams) const {
    if (FAsk.Sheet) vParams.GetParam("Sheet")->SetAsInteger(static_cast<Integer>(SheetsEdit.GetData()));
    if (FAsk.Final) vParams.GetParam("AccFaced")->SetAsInteger(static_cast<Integer>(AccFinalEdit.GetData()));
    if (FAsk.Period) vParams.GetParam("Period")->SetAsInteger(static_cast<Integer>(PeriodBox.SelectedTag()));
}

void TSheetsParamsForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    // Cancel and other ways of closing need no choice. For OK the branches follow the order of
    // visibility in AskFor, so an error points at the edit the user can see. An id of 0 means
    // nothing is chosen.
    if (vCloseMode != mrOk) return;
    if (FAsk.Sheet)
        TprmValidateItem::Create(SheetsEdit.GetData() == 0, prmLangs::_(SheetsParams::NoSheetMsg), vkError,
                                 &SheetsEdit);
    else if (FAsk.Final)
        TprmValidateItem::Create(AccFinalEdit.GetData() == 0, prmLangs::_(SheetsParams::NoFinalMsg), vkError,
                                 &AccFinalEdit);
}

namespace SheetsParams {

// A null result means the dialog was not confirmed, and callers must test for it.
std::shared_ptr<IMiscParams> DoCreateSheetParams(Integer vID, const TSheetsParamsAsk& vAsk) {
    auto* form = TprmForm::CreateModal<TSheetsParamsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->AskFor(vAsk);
    form->SheetParamsFrame.SetID(vID);
    const bool confirmed = form->ShowModal() == mrOk;
    // The design's settings are kept whether the user confirmed or not.
    form->SheetParamsFrame.SaveSettings();
    if (!confirmed) return nullptr;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    form->GatherChoices(*params);
    form->SheetParamsFrame.GatherParams(*params);
    return params;
}

} // namespace SheetsParams

// ---- TvqaSheetsReportSeed ------------------------------------------------------------------

TvqaSheetsReportSeed::TvqaSheetsReportSeed(std::string vName, TvqReportClass vReport, TSheetsParamsAsk vAsk)
    : TvqeReportSeed(std::move(vName), std::move(vReport)), FAsk(vAsk) {}

void TvqaSheetsReportSeed::Assign(const TSeedItem& Source) {
    TvqeReportSeed::Assign(Source);
    // A source of another seed class has no questions to copy, so FAsk is left as it is.
    if (const auto* other = dynamic_cast<const TvqaSheetsReportSeed*>(&Source)) FAsk = other->FAsk;
}

// The new seed gets just its name; the questions reach it through Assign.
std::unique_ptr<TSeedItem> TvqaSheetsReportSeed::NewInstance() const {
    return rtl::New<TvqaSheetsReportSeed>(Name());
}

void TvqaSheetsReportSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    const std::shared_ptr<IMiscParams> given = vParams ? vParams : prmClasses::MakeParams();
    // Any one of these conditions skips the dialog: the caller wants the design or a direct run,
    // the seed is internal, it has no report, or the report has a registered form.
    const bool direct = prmClasses::ParamAsBoolean(given->ItemOfName("DesignReport")) ||
                        prmClasses::ParamAsBoolean(given->ItemOfName("Run")) || Options().Contains(doInternal) ||
                        !Report() || vqClasses::repForms()->FindForm(Report()) != nullptr;
    if (direct) {
        TvqeReportSeed::DoExecute(given, vResult);
        return;
    }
    // Only what the caller has not given is asked.
    const IParamItem* sheet = given->ItemOfName("Sheet");
    const Integer id = sheet != nullptr ? sheet->GetAsInteger() : 0;
    TSheetsParamsAsk ask = FAsk;
    // A Sheet of 0 or less counts as not given, while for the other two being present is enough,
    // whatever the value. Given Sheet 7 and no Period, a seed asking for both opens on design 7
    // and asks for the period alone.
    ask.Sheet = ask.Sheet && id <= 0;
    ask.Final = ask.Final && given->ItemOfName("AccFaced") == nullptr;
    ask.Period = ask.Period && given->ItemOfName("Period") == nullptr;
    std::shared_ptr<IMiscParams> chosen = SheetsParams::DoCreateSheetParams(id > 0 ? id : -1, ask);
    // On cancel nothing runs and vResult keeps the value it came with.
    if (!chosen) return;
    // The caller's own entries, under the dialog's.
    std::shared_ptr<IMiscParams> run = prmClasses::MakeParams();
    run->Merge(given);
    run->Merge(chosen);
    // With this set, the same bag coming back to this method would take the direct branch and not
    // ask again.
    run->GetParam("Run")->SetAsBoolean(true);
    TvqeReportSeed::DoExecute(run, vResult);
}
