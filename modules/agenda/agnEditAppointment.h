#pragma once

// The appointment card: day, start and end, name, contact, user, type, and
// the dealer and sub-account the caller gave; the chosen user's
// appointments of the day beside them. The end follows the start by the
// type's period (the end picker is then fixed), or by 15 minutes for a type
// without one; an end earlier than the start is on the next day. An
// appointment that already has a state item shows it and keeps its day and
// times. Main thread only.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace agnEditAppointment {

inline constexpr std::string_view Caption = "موعد";
inline constexpr const char* InvalidNameMsg = "agenda->msgInvalidName";
inline constexpr const char* InvalidDateMsg = "agenda->msgInvalidDate";
inline constexpr const char* InvalidUserMsg = "agenda->msgInvalidUser";
inline constexpr const char* InvalidTypeMsg = "agenda->msgInvalidType";
// The end of an appointment whose type has no period.
inline constexpr Integer DefaultMinutes = 15;

// A new appointment of the type on vDate at the time of vTime for the
// logged-in user; its id once saved (committed), 0 when cancelled.
Int64 DoNewAppointment(Integer vType, TDateTime vDate, TDateTime vTime, Integer vContact, Integer vDealer,
                       Integer vSubAccount);
// The appointment in the card (an unknown id shows an empty card, which
// saves a new one); true when closed with OK and saved.
bool DoEditAppointment(Int64 vID);
// The same; the saved id, 0 when cancelled (the appointment view's entry).
Int64 EditAppointment(Int64 vID);

} // namespace agnEditAppointment

class TagnEditAppointmentForm : public TagnForm {
public:
    TagnEditAppointmentForm();
    ~TagnEditAppointmentForm() override;
    std::string ClassName() const override { return "TagnEditAppointmentForm"; }

    TprmDateEdit DateEdit;
    TprmDateGrid DateGrid;
    TprmDateGrid NextDateGrid;
    TprmTimeGrid FromTimeGrid;
    TprmTimeGrid ToTimeGrid;
    TprmEdit NameEdit;
    TagnContactsEdit ContactEdit;
    TagnApptUsersEdit UserEdit;
    TagnApptTypesEdit ApptTypesEdit;
    TagnDealersEdit DealerEdit;
    TagnSubAccountsEdit SubAccountEdit;
    TagnApptStatesEdit ApptStatesEdit;
    TprmDateEdit AstmDateEdit;
    TprmTimeEdit AstmFromTimeEdit;
    TprmTimeEdit AstmToTimeEdit;
    TprmEdit AstmNoteEdit;
    std::unique_ptr<TagnAgendaGrid> UserAgendaGridOwned;
    TagnAgendaGrid& UserAgendaGrid;
    TButton OKBtn;
    TButton CancelBtn;

    // The user's day into the agenda grid; nothing while loading.
    void Reload();
    // Writes the appointment (TagnAgent.WriteAppointment); its id.
    Int64 Save();
    // The appointment vID into the card; an unknown one leaves it empty (FID 0).
    void SetID(Int64 vID);
    TDateTime FromDate();
    TDateTime ToDate();
    TDateTime AstmFromDate();
    TDateTime AstmToDate();

    bool FIsLoading = false;
    Int64 FID = 0;
    Int64 FStateID = 0;
    // Where the day's agenda stands, laid out left to right.
    Integer FAgendaLeft = 0;
    Integer FPeriod = 0;
    // How many times Reload filled the agenda grid.
    Integer Reloads() const { return FReloads; }

    void DateEditChange();
    void DateGridDateChanged();
    void NextDateGridDateChanged();
    void FromTimeGridTimeChanged();
    void UserEditDataChanged();
    void ApptTypesEditDataChanged();

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    Integer FReloads = 0;
    TDateTime FAstmFrom{0};
    TDateTime FAstmTo{0};
};
