// The appointment card.

#include "modules/agenda/agnEditAppointment.h"
#include "modules/agenda/agnClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrls.h"
#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

namespace {

// The day's agenda beside the calendars.
constexpr Integer cAgnApptAgendaWidth = 512;

// Clears the loading flag when the scope ends, also by an exception.
class TAgnApptLoading {
public:
    explicit TAgnApptLoading(bool& vFlag) : FFlag(vFlag) { FFlag = true; }
    ~TAgnApptLoading() { FFlag = false; }
    TAgnApptLoading(const TAgnApptLoading&) = delete;
    TAgnApptLoading& operator=(const TAgnApptLoading&) = delete;

private:
    bool& FFlag;
};

} // namespace

TagnEditAppointmentForm::TagnEditAppointmentForm()
    : UserAgendaGridOwned(rtl::New<TagnAgendaGrid>()), UserAgendaGrid(*UserAgendaGridOwned) {
    vqeDialogControls::Frame(*this, "agnEditAppointmentForm", agnEditAppointment::Caption, 980, 540, true);
    // The two month calendars keep the size their painter gives them (the
    // week-day names, six weeks and the buttons): the day's column is as
    // wide as both side by side, and the day's agenda follows it.
    agnDBForms::PlaceControl(DateGrid, this, "DateGrid", {8, 40, 228, 250});
    DateGrid.UpdateBounds();
    const Integer calendar = DateGrid.Width();
    const Integer next = 8 + calendar + 4;
    const Integer day = next + calendar - 8;
    FAgendaLeft = 8 + day + 8;
    SetClientSize(FAgendaLeft + cAgnApptAgendaWidth + 8, 540);
    agnDBForms::PlaceEdit(DateEdit, this, "DateEdit", "التاريخ", 8, 8, day);
    agnDBForms::PlaceControl(NextDateGrid, this, "NextDateGrid", {next, 40, next + calendar, 40 + DateGrid.Height()});
    NextDateGrid.UpdateBounds();
    const Integer times = 40 + DateGrid.Height() + 8;
    agnDBForms::PlaceControl(FromTimeGrid, this, "FromTimeGrid", {8, times, 8 + calendar, times + 48});
    agnDBForms::PlaceControl(ToTimeGrid, this, "ToTimeGrid", {next, times, next + calendar, times + 48});
    const Integer edits = times + 56;
    agnDBForms::PlaceEdit(NameEdit, this, "NameEdit", "الاسم", 8, edits, day);
    agnDBForms::PlaceEdit(ContactEdit, this, "ContactEdit", "جهه الاتصال", 8, edits + 30, day);
    ContactEdit.SetLeach(lchChilds);
    agnDBForms::PlaceEdit(UserEdit, this, "UserEdit", "المستخدم", 8, edits + 60, day);
    UserEdit.SetLeach(lchChilds);
    agnDBForms::PlaceEdit(ApptTypesEdit, this, "ApptTypesEdit", "النوع", 8, edits + 90, day);
    agnDBForms::PlaceEdit(DealerEdit, this, "DealerEdit", "المندوب", 8, edits + 120, day);
    agnDBForms::PlaceEdit(SubAccountEdit, this, "SubAccountEdit", "الثانوي", 8, edits + 150, day);
    DealerEdit.SetVisible(false);
    SubAccountEdit.SetVisible(false);
    const Integer right = FAgendaLeft, third = (cAgnApptAgendaWidth - 8) / 3;
    agnDBForms::PlaceEdit(ApptStatesEdit, this, "ApptStatesEdit", "الحالة", right, 8, cAgnApptAgendaWidth);
    agnDBForms::PlaceEdit(AstmDateEdit, this, "AstmDateEdit", "التاريخ", right, 38, third, 60);
    agnDBForms::PlaceEdit(AstmFromTimeEdit, this, "AstmFromTimeEdit", "من الساعه", right + third + 4, 38, third, 70);
    agnDBForms::PlaceEdit(AstmToTimeEdit, this, "AstmToTimeEdit", "الى الساعه", right + 2 * (third + 4), 38, third, 70);
    agnDBForms::PlaceEdit(AstmNoteEdit, this, "AstmNoteEdit", "الملاحظات", right, 68, cAgnApptAgendaWidth);
    prmCtrls::EnableControls({&ApptStatesEdit, &AstmDateEdit, &AstmFromTimeEdit, &AstmToTimeEdit, &AstmNoteEdit},
                             false);
    prmCtrls::ShowControls({&ApptStatesEdit, &AstmDateEdit, &AstmFromTimeEdit, &AstmToTimeEdit, &AstmNoteEdit}, false);
    agnDBForms::PlaceControl(UserAgendaGrid, this, "UserAgendaGrid", {right, 8, right + cAgnApptAgendaWidth, 492});
    UserAgendaGrid.SetReadOnly(true);
    UserAgendaGrid.SetDateRange(drDay);
    const Integer width = ClientWidth();
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {width - 220, 502, width - 120, 532});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {width - 112, 502, width - 12, 532});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);

    DateEdit.OnChange = [this] { DateEditChange(); };
    DateGrid.OnDateChanged = [this] { DateGridDateChanged(); };
    NextDateGrid.OnDateChanged = [this] { NextDateGridDateChanged(); };
    FromTimeGrid.OnTimeChanged = [this] { FromTimeGridTimeChanged(); };
    UserEdit.OnDataChanged = [this] { UserEditDataChanged(); };
    ApptTypesEdit.OnDataChanged = [this] { ApptTypesEditDataChanged(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnEditAppointmentForm::~TagnEditAppointmentForm() {
    BeforeDestruction();
    DateEdit.OnChange = nullptr;
    DateGrid.OnDateChanged = nullptr;
    NextDateGrid.OnDateChanged = nullptr;
    FromTimeGrid.OnTimeChanged = nullptr;
    UserEdit.OnDataChanged = nullptr;
    ApptTypesEdit.OnDataChanged = nullptr;
    agnDBForms::Detach({&DateEdit, &DateGrid, &NextDateGrid, &FromTimeGrid, &ToTimeGrid, &NameEdit, &ContactEdit,
                        &UserEdit, &ApptTypesEdit, &DealerEdit, &SubAccountEdit, &ApptStatesEdit, &AstmDateEdit,
                        &AstmFromTimeEdit, &AstmToTimeEdit, &AstmNoteEdit, &UserAgendaGrid, &OKBtn, &CancelBtn});
}

TDateTime TagnEditAppointmentForm::FromDate() {
    return agnDBForms::DayAndTime(DateEdit.AsDate(), FromTimeGrid.AsTime());
}

TDateTime TagnEditAppointmentForm::ToDate() {
    TDateTime to = agnDBForms::DayAndTime(DateEdit.AsDate(), ToTimeGrid.AsTime());
    if (ToTimeGrid.AsTime().Value < FromTimeGrid.AsTime().Value) to = rtl::IncDay(to, 1);
    return to;
}

TDateTime TagnEditAppointmentForm::AstmFromDate() {
    return agnDBForms::DayAndTime(AstmDateEdit.AsDate(), AstmFromTimeEdit.Value());
}

TDateTime TagnEditAppointmentForm::AstmToDate() {
    return agnDBForms::DayAndTime(AstmDateEdit.AsDate(), AstmToTimeEdit.Value());
}

void TagnEditAppointmentForm::Reload() {
    if (FIsLoading) return;
    ++FReloads;
    UserAgendaGrid.User = static_cast<Integer>(UserEdit.Data());
    UserAgendaGrid.SetDate(DateEdit.AsDate());
    UserAgendaGrid.Reload();
}

void TagnEditAppointmentForm::DateEditChange() {
    Reload();
}

void TagnEditAppointmentForm::UserEditDataChanged() {
    Reload();
}

void TagnEditAppointmentForm::DateGridDateChanged() {
    if (FStateID == 0) DateEdit.SetAsDate(DateGrid.CurDate());
    NextDateGrid.SetInternalDate(rtl::IncMonth(DateGrid.CurDate(), 1));
}

void TagnEditAppointmentForm::NextDateGridDateChanged() {
    if (NextDateGrid.Focused() && FStateID == 0) DateEdit.SetAsDate(NextDateGrid.CurDate());
}

void TagnEditAppointmentForm::ApptTypesEditDataChanged() {
    FPeriod = 0;
    const Int64 type = ApptTypesEdit.Data();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (type != 0 && transaction != nullptr) {
        TManagedParams row =
            prmDB::LookupRowEx(*transaction, TSQLName("ApptTypes"), TSQLName("AptyID"), type, {TSQLName("AptyPeriod")});
        FPeriod = row.Find("AptyPeriod").AsInteger();
    }
    ToTimeGrid.SetEnabled(FPeriod == 0 && FStateID == 0);
    FromTimeGridTimeChanged();
}

void TagnEditAppointmentForm::FromTimeGridTimeChanged() {
    const Integer minutes = FPeriod != 0 ? FPeriod : agnEditAppointment::DefaultMinutes;
    ToTimeGrid.SetAsTime(rtl::IncMinute(FromTimeGrid.AsTime(), minutes));
}

void TagnEditAppointmentForm::SetID(Int64 vID) {
    FID = vID;
    if (vID == 0) return;
    const TApptInfo info = agnDBForms::Agent().LookupAppointment(vID);
    if (info.Appt.ID != vID) {
        FID = 0;
        return;
    }
    {
        const TAgnApptLoading loading(FIsLoading);
        NameEdit.SetText(info.Appt.Name);
        FStateID = info.State.ID;
        DateGrid.SetCurDate(rtl::DateOf(info.Appt.FromDate));
        if (DateEdit.AsDate() != rtl::DateOf(info.Appt.FromDate)) DateEdit.SetAsDate(info.Appt.FromDate);
        FromTimeGrid.SetAsTime(info.Appt.FromDate);
        ToTimeGrid.SetAsTime(info.Appt.ToDate);
        UserEdit.SetData(info.Appt.User);
        ApptTypesEdit.SetData(info.Appt.TypeFld);
        // The stored end stands: the type's period applies to changes made here.
        ToTimeGrid.SetAsTime(info.Appt.ToDate);
        ContactEdit.SetData(info.Appt.Contact);
        DealerEdit.SetData(info.Appt.Dealer);
        SubAccountEdit.SetData(info.Appt.SubAccount);
        DealerEdit.SetVisible(info.Appt.Dealer != 0);
        SubAccountEdit.SetVisible(info.Appt.SubAccount != 0);
        if (FStateID != 0) {
            ApptStatesEdit.SetData(info.State.State);
            AstmDateEdit.SetAsDate(info.State.FromDate);
            AstmFromTimeEdit.SetAsTime(info.State.FromDate);
            AstmToTimeEdit.SetAsTime(info.State.ToDate);
            AstmNoteEdit.SetText(info.State.Note);
            prmCtrls::ShowControls({&ApptStatesEdit, &AstmDateEdit, &AstmFromTimeEdit, &AstmToTimeEdit, &AstmNoteEdit},
                                   true);
            prmCtrls::EnableControls({&DateEdit, &FromTimeGrid, &ToTimeGrid}, false);
            // The agenda grid gives the state item its place.
            // (on the reading side: the form was mirrored right to left).
            const Integer left =
                UseRightToLeftAlignment() ? ClientWidth() - FAgendaLeft - cAgnApptAgendaWidth : FAgendaLeft;
            UserAgendaGrid.SetBounds(left, 98, cAgnApptAgendaWidth, 394);
        }
    }
    Reload();
}

Int64 TagnEditAppointmentForm::Save() {
    return agnDBForms::Agent().WriteAppointment(
        FID, static_cast<Integer>(ApptTypesEdit.Data()), NameEdit.Text(), FromDate(), ToDate(),
        static_cast<Integer>(UserEdit.Data()), static_cast<Integer>(ContactEdit.Data()),
        static_cast<Integer>(DealerEdit.Data()), static_cast<Integer>(SubAccountEdit.Data()));
}

void TagnEditAppointmentForm::DoInitCloseValidators(Integer vCloseMode) {
    TagnForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty() && ContactEdit.Data() == 0,
                             prmLangs::_(agnEditAppointment::InvalidNameMsg), vkError, &NameEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_(agnEditAppointment::InvalidDateMsg), vkError,
                             &DateEdit);
    TprmValidateItem::Create(UserEdit.Data() == 0, prmLangs::_(agnEditAppointment::InvalidUserMsg), vkError, &UserEdit);
    TprmValidateItem::Create(ApptTypesEdit.Data() == 0, prmLangs::_(agnEditAppointment::InvalidTypeMsg), vkError,
                             &ApptTypesEdit);
}

namespace agnEditAppointment {

Int64 DoNewAppointment(Integer vType, TDateTime vDate, TDateTime vTime, Integer vContact, Integer vDealer,
                       Integer vSubAccount) {
    auto* form = TprmForm::CreateModal<TagnEditAppointmentForm>();
    form->UpdateParams(prmClasses::MakeParams());
    {
        const TAgnApptLoading loading(form->FIsLoading);
        form->DateEdit.SetAsDate(vDate);
        form->DateGrid.SetCurDate(rtl::DateOf(vDate));
        form->FromTimeGrid.SetAsTime(vTime);
        TvqeSession* session = vqeSession();
        form->UserEdit.SetData(session != nullptr ? session->UserID() : 0);
        form->ApptTypesEdit.SetData(vType);
        // A type of 0 runs no change: the end is the default one after the start.
        if (vType == 0) form->ApptTypesEditDataChanged();
        form->ContactEdit.SetData(vContact);
        form->DealerEdit.SetData(vDealer);
        form->SubAccountEdit.SetData(vSubAccount);
        form->DealerEdit.SetVisible(vDealer != 0);
        form->SubAccountEdit.SetVisible(vSubAccount != 0);
    }
    form->Reload();
    if (form->ShowModal() != mrOk) return 0;
    Int64 id = 0;
    agnDBForms::InTransaction([&] { id = form->Save(); });
    return id;
}

Int64 EditAppointment(Int64 vID) {
    auto* form = TprmForm::CreateModal<TagnEditAppointmentForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetID(vID);
    if (form->ShowModal() != mrOk) return 0;
    Int64 id = 0;
    agnDBForms::InTransaction([&] { id = form->Save(); });
    return id;
}

bool DoEditAppointment(Int64 vID) {
    return EditAppointment(vID) != 0;
}

} // namespace agnEditAppointment

namespace {

// The appointment view opens this card.
const bool sAgnApptEntryInstalled = [] {
    agnDBCtrls::EditAppointmentEntry() = [](Int64 vID) { return agnEditAppointment::EditAppointment(vID); };
    return true;
}();

} // namespace
