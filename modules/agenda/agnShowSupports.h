#pragma once

// The support view: a support's contact, opening and closing with their
// notes, and the time between them; nothing is editable. Main thread only.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnDBForms.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsTime.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string_view>

namespace agnShowSupports {

inline constexpr std::string_view Caption = "دعم";

// The support vID in the view; true when closed with OK.
bool DoShowSupport(Int64 vID);

} // namespace agnShowSupports

class TagnShowSupportsForm : public TagnForm {
public:
    TagnShowSupportsForm();
    ~TagnShowSupportsForm() override;
    std::string ClassName() const override { return "TagnShowSupportsForm"; }

    // The support into the view; nothing when the agent answers another one.
    void LoadID(Int64 vID);

    TagnContactsEdit ContactEdit;
    TprmDateEdit FromDateEdit;
    TprmTimeEdit FromTimeEdit;
    TprmMemo SppsNoteEdit;
    TprmDateEdit ToDateEdit;
    TprmTimeEdit ToTimeEdit;
    TprmMemo SppcNoteEdit;
    TprmLabel PeriodLbl;
    TButton OKBtn;

protected:
    void DoParamsUpdated() override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
