#pragma once

// The work card: a work of a kind (its name and colour across the top) on a
// day with its times, contact, name and note, and the user who entered it.
// Opened from a seed it checks that seed's "Update" (changing an existing
// work) and "Date" (changing the day); opened without a seed it only shows
// the work. Main thread only.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string_view>

class TSeedItem;

namespace agnEditWork {

inline constexpr std::string_view Caption = "عمل";
inline constexpr const char* InvalidNameMsg = "agenda->msgInvalidName";
inline constexpr const char* InvalidDateMsg = "agenda->msgInvalidDate";

// A new work of the kind on vDate; its id once saved (committed), 0 when cancelled.
Int64 DoNewWork(const TSeedItem* vSeed, Integer vKind, TDateTime vDate);
// The work in the card; true when closed with OK (and saved).
bool DoEditWork(const TSeedItem* vSeed, Int64 vID);
// The work shown, nothing editable; true when closed with OK.
bool DoShowWork(Int64 vID);

} // namespace agnEditWork

class TagnEditWorksForm : public TagnForm {
public:
    TagnEditWorksForm();
    ~TagnEditWorksForm() override;
    std::string ClassName() const override { return "TagnEditWorksForm"; }

    TprmLabel WorkKindLbl;
    TprmDateEdit DateEdit;
    TprmTimeEdit FromTimeEdit;
    TprmTimeEdit ToTimeEdit;
    TagnContactsEdit ContactEdit;
    TprmEdit NameEdit;
    TprmMemo NoteEdit;
    TvqeUsersEdit UserEdit;
    TButton OKBtn;
    TButton CancelBtn;

    // The work vID into the card; an unknown one leaves FID 0.
    void SetID(Int64 vID);
    // The kind's name and colour in the label.
    void SetWorkKind(Integer vKind);
    // Writes the work (TagnAgent.WriteWokData); its id.
    Int64 Save();

    Integer FWorkKind = 0;
    Int64 FID = 0;

protected:
    void DoParamsUpdated() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
