// The support view.

#include "modules/agenda/agnShowSupports.h"
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnReports.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/UniDates.h"

#include "platform/toolkit/tkForms.h"

namespace {

// The report's drill-down opens the view.
struct TAgnShowSupportsRegistrar {
    // Runs during static initialisation, before main, and stores DoShowSupport in the slot that
    // agnReports hands out by reference. The reports can then open the view through that slot
    // without naming this form.
    TAgnShowSupportsRegistrar() { agnReports::ShowSupportEntry() = agnShowSupports::DoShowSupport; }
} gAgnShowSupportsRegistrar;

} // namespace

TagnShowSupportsForm::TagnShowSupportsForm() {
    vqeDialogControls::Frame(*this, "agnShowSupportsForm", agnShowSupports::Caption, 460, 330, true);
    agnDBForms::PlaceEdit(ContactEdit, this, "ContactEdit", "جهه الاتصال", 8, 8, 444);
    agnDBForms::PlaceEdit(FromDateEdit, this, "FromDateEdit", "من التاريخ", 8, 38, 250);
    agnDBForms::PlaceEdit(FromTimeEdit, this, "FromTimeEdit", "من الساعه", 266, 38, 186, 70);
    // The four numbers are edges, not a size: left 98, top 68, right 452, bottom 128. The right
    // edge meets that of ContactEdit, 8 + 444 = 452.
    agnDBForms::PlaceControl(SppsNoteEdit, this, "SppsNoteEdit", {98, 68, 452, 128});
    agnDBForms::PlaceEdit(ToDateEdit, this, "ToDateEdit", "الى التاريخ", 8, 136, 250);
    agnDBForms::PlaceEdit(ToTimeEdit, this, "ToTimeEdit", "الى الساعه", 266, 136, 186, 70);
    agnDBForms::PlaceControl(SppcNoteEdit, this, "SppcNoteEdit", {98, 166, 452, 226});
    agnDBForms::PlaceControl(PeriodLbl, this, "PeriodLbl", {8, 292, 120, 320});
    PeriodLbl.SetColor(TColor(0xF0F0F0));
    PeriodLbl.Font().SetSize(8);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {352, 292, 452, 320});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    // The edits are disabled, while the two memos are only read-only, so a long note can still be
    // scrolled and selected.
    prmCtrls::EnableControls({&ContactEdit, &FromDateEdit, &FromTimeEdit, &ToDateEdit, &ToTimeEdit}, false);
    SppsNoteEdit.SetReadOnly(true);
    SppcNoteEdit.SetReadOnly(true);
    // Last, so that every control already has its place when the layout is mirrored.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnShowSupportsForm::~TagnShowSupportsForm() {
    BeforeDestruction();
    // The controls are members and are destroyed before the base class, so they leave the form
    // first.
    agnDBForms::Detach({&ContactEdit, &FromDateEdit, &FromTimeEdit, &SppsNoteEdit, &ToDateEdit, &ToTimeEdit,
                        &SppcNoteEdit, &PeriodLbl, &OKBtn});
}

void TagnShowSupportsForm::DoParamsUpdated() {
    TagnForm::DoParamsUpdated();
    // DoShowSupport passes the key only as the parameter ID; this hook reads it back and starts
    // the loading.
    LoadID(prmClasses::ParamAsInt64(Params()->ItemOfName("ID")));
}

void TagnShowSupportsForm::LoadID(Int64 vID) {
    const TSupportData support = agnDBForms::Agent().LookupSupports(vID);
    // The test for 0 stands on its own because an empty record may carry the key 0 and would then
    // count as a match.
    if (support.SppsID != vID || vID == 0) return;
    ContactEdit.SetData(support.SppsContact);
    FromDateEdit.SetAsDate(support.SppsCreateDate);
    // One timestamp feeds both edits, the date here above and the time in this one.
    FromTimeEdit.SetAsTime(support.SppsCreateDate);
    SppsNoteEdit.SetText(support.SppsNote);
    // A closing time of 0 means the support is still open: the closing fields and the period stay
    // blank.
    if (double(support.SppcCreateDate) == 0) return;
    ToDateEdit.SetAsDate(support.SppcCreateDate);
    ToTimeEdit.SetAsTime(support.SppcCreateDate);
    SppcNoteEdit.SetText(support.SppcNote);
    PeriodLbl.SetCaption(UniDates::udtPeriodToString(support.SppsCreateDate, support.SppcCreateDate, false));
}

namespace agnShowSupports {

bool DoShowSupport(Int64 vID) {
    auto* form = TprmForm::CreateModal<TagnShowSupportsForm>();
    form->UpdateParams({"ID"}, {TValue::From(vID)});
    return form->ShowModal() == mrOk;
}

} // namespace agnShowSupports
