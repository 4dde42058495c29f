// The work card.

#include "modules/agenda/agnEditWork.h"
#include "modules/agenda/agnClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

TagnEditWorksForm::TagnEditWorksForm() {
    // The layout is fixed and written for left to right: rows are 30 apart from 46 on, and the two
    // time edits share one row, 8 to 206 and 214 to 412.
    vqeDialogControls::Frame(*this, "agnEditWorksForm", agnEditWork::Caption, 420, 330, true);
    WorkKindLbl.SetName("WorkKindLbl");
    WorkKindLbl.SetParent(this);
    WorkKindLbl.SetBounds(8, 8, 404, 30);
    WorkKindLbl.SetAlignment(taCenter);
    WorkKindLbl.Font().SetStyle(TFontStyles{fsBold});
    WorkKindLbl.Font().SetSize(14);
    agnDBForms::PlaceEdit(DateEdit, this, "DateEdit", "التاريخ", 8, 46, 404);
    agnDBForms::PlaceEdit(FromTimeEdit, this, "FromTimeEdit", "من الساعه", 8, 76, 198);
    agnDBForms::PlaceEdit(ToTimeEdit, this, "ToTimeEdit", "الى الساعه", 214, 76, 198);
    agnDBForms::PlaceEdit(ContactEdit, this, "ContactEdit", "جهه الاتصال", 8, 106, 404);
    ContactEdit.SetLeach(lchChilds);
    agnDBForms::PlaceEdit(NameEdit, this, "NameEdit", "الاسم", 8, 136, 404);
    agnDBForms::PlaceControl(NoteEdit, this, "NoteEdit", {98, 166, 412, 250});
    agnDBForms::PlaceEdit(UserEdit, this, "UserEdit", "", 8, 258, 200, 0);
    UserEdit.SetLabelStyle(elsNone);
    UserEdit.SetAlignment(eaCenter);
    // The user is shown but never edited; SetID has to disable this edit again after it enables
    // the others.
    prmCtrls::EnableControls({&UserEdit}, false);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {204, 292, 304, 320});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {312, 292, 412, 320});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // This must follow the last placement, as a control placed afterwards would keep its
    // unmirrored position.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnEditWorksForm::~TagnEditWorksForm() {
    BeforeDestruction();
    // The list names the ten controls that the constructor placed on the form. They are members,
    // not heap objects, so a control added to the card belongs in this list too.
    agnDBForms::Detach({&WorkKindLbl, &DateEdit, &FromTimeEdit, &ToTimeEdit, &ContactEdit, &NameEdit, &NoteEdit,
                        &UserEdit, &OKBtn, &CancelBtn});
}

void TagnEditWorksForm::SetWorkKind(Integer vKind) {
    if (vKind == FWorkKind) return;
    FWorkKind = vKind;
    const TKeyArray kinds = agnDBForms::Agent().BuildWorkKindsArr(vKind);
    // A kind outside the array gives an empty record instead of an out-of-range read: with three
    // kinds, 0 to 2 are looked up, while -1 and 3 give an empty name and no colour.
    const TKeyRec kind =
        vKind >= 0 && vKind < TKeyArrayHelper::Length(kinds) ? kinds[static_cast<size_t>(vKind)] : TKeyRec();
    WorkKindLbl.SetCaption(kind.Name + std::string(agnDBForms::Untranslated));
    // The kind's Tag carries its colour; 0 and clNone both mean that there is none to apply.
    if (kind.Tag != 0 && static_cast<TColor>(kind.Tag) != clNone)
        WorkKindLbl.Font().SetColor(static_cast<TColor>(kind.Tag));
}

void TagnEditWorksForm::SetID(Int64 vID) {
    FID = vID;
    if (vID == 0) return;
    const TWkdInfo info = agnDBForms::Agent().LookupWork(vID);
    // An answer with another ID means the work was not found. FID goes back to 0, and
    // DoParamsUpdated then fills the card as it does for a new work.
    if (info.Work.ID != vID) {
        FID = 0;
        return;
    }
    NameEdit.SetText(info.Work.Name);
    // A date or time of 0 counts as not set, so the edit is left as it is.
    if (info.Work.Date.Value != 0) DateEdit.SetAsDate(info.Work.Date);
    if (info.Work.FromTime.Value != 0) FromTimeEdit.SetAsTime(info.Work.FromTime);
    if (info.Work.ToTime.Value != 0) ToTimeEdit.SetAsTime(info.Work.ToTime);
    ContactEdit.SetData(info.Work.Contact);
    UserEdit.SetData(info.User);
    NoteEdit.SetText(info.Work.Note);
    SetWorkKind(info.Work.Kind);
    const bool seeded = GetSeedItem() != nullptr;
    // UserEdit is in this list as well, so a seeded card enables it for a moment; the call that
    // disables it must come after this one.
    prmCtrls::EnableControls({&NameEdit, &DateEdit, &FromTimeEdit, &ToTimeEdit, &ContactEdit, &UserEdit, &NoteEdit},
                             seeded);
    NoteEdit.SetReadOnly(!seeded);
    // The writer stays read-only.
    prmCtrls::EnableControls({&UserEdit}, false);
}

void TagnEditWorksForm::DoParamsUpdated() {
    TagnForm::DoParamsUpdated();
    SetID(prmClasses::ParamAsInt64(Params()->ItemOfName("ID")));
    const bool seeded = GetSeedItem() != nullptr;
    // The test is on FID and not on the parameter, because SetID clears it for an unknown work.
    // DoNewWork passes no "ID" and ends in the second branch.
    if (FID != 0) {
        OKBtn.SetEnabled(seeded && IsAllow("Update"));
    } else {
        TvqeSession* session = GetSession();
        // The current user is filled in for display; Save does not pass this field on.
        UserEdit.SetData(session != nullptr ? session->UserID() : 0);
        DateEdit.SetAsDate(prmClasses::ParamAsDateTime(Params()->ItemOfName("Date")));
        SetWorkKind(prmClasses::ParamAsInteger(Params()->ItemOfName("Kind")));
    }
    // This comes after SetID, which enables the date on any seeded card, and narrows that to seeds
    // with the "Date" right. It applies to new and existing works alike.
    DateEdit.SetEnabled(seeded && IsAllow("Date"));
}

// FID tells the agent which work to write, and is 0 for a new one. The kind comes from FWorkKind,
// since the label holds just its name.
Int64 TagnEditWorksForm::Save() {
    return agnDBForms::Agent().WriteWokData(FID, NameEdit.Text(), static_cast<Integer>(ContactEdit.Data()), FWorkKind,
                                            DateEdit.AsDate(), FromTimeEdit.Value(), ToTimeEdit.Value(),
                                            NoteEdit.Text());
}

void TagnEditWorksForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // A name of blanks counts as empty. The trimming serves this test alone; Save passes the text
    // as typed.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_(agnEditWork::InvalidNameMsg), vkError,
                             &NameEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_(agnEditWork::InvalidDateMsg), vkError,
                             &DateEdit);
}

namespace agnEditWork {

Int64 DoNewWork(const TSeedItem* vSeed, Integer vKind, TDateTime vDate) {
    auto* form = TprmForm::CreateModal<TagnEditWorksForm>();
    // Names and values pair up by position. A null seed becomes an empty "SeedName".
    form->UpdateParams({"SeedName", "Kind", "Date"}, {TValue::From(vSeed != nullptr ? vSeed->Name() : std::string()),
                                                      TValue::From(vKind), TValue::From(vDate)});
    if (form->ShowModal() != mrOk) return 0;
    Int64 id = 0;
    // The transaction opens after the dialog has closed, so it is not held while the user types,
    // and a cancelled card opens none.
    agnDBForms::InTransaction([&] { id = form->Save(); });
    return id;
}

bool DoEditWork(const TSeedItem* vSeed, Int64 vID) {
    auto* form = TprmForm::CreateModal<TagnEditWorksForm>();
    form->UpdateParams({"SeedName", "ID"},
                       {TValue::From(vSeed != nullptr ? vSeed->Name() : std::string()), TValue::From(vID)});
    if (form->ShowModal() != mrOk) return false;
    // The returned id is dropped because the caller already has it.
    agnDBForms::InTransaction([&] { (void)form->Save(); });
    return true;
}

bool DoShowWork(Int64 vID) {
    auto* form = TprmForm::CreateModal<TagnEditWorksForm>();
    // No "SeedName" is passed, so the card finds no seed and SetID disables its fields. Nothing is
    // saved here, whatever closes the card.
    form->UpdateParams({"ID"}, {TValue::From(vID)});
    return form->ShowModal() == mrOk;
}

} // namespace agnEditWork
