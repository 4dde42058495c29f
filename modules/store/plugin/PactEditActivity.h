#pragma once

// The production activity editor of the store plug-in ("فعاليات التصنيع"):
// opens an activity of a production dictate on a device with a mould, a
// material of the dictate and an employee from a start, edits it while it
// is open, and closes it at an end with a note; the activity's descriptor
// values beside. A closed activity is only shown. The device, mould and
// employee pickers offer the leaves under the production options' groups;
// with "PactDays" set, a start more days back than that is refused in every
// mode. Main thread only; everything runs on the session's transaction.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"

#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <memory>
#include <string>

namespace PactEditActivity {

// Each true when the user accepted and the activity was saved.
bool DoEditActivity(Int64 vID, bool vForClose);
bool DoNewActivity();
bool DoCloseActivity(Int64 vID);

// The orders picker the dictate box opens ("MunGuid" "ordProdDictate"); the
// chosen order, 0 when cancelled. Tests answer it.
std::function<Int64()>& SelectDictateHook();

} // namespace PactEditActivity

class TPactEditActivityForm : public TstfForm {
    std::unique_ptr<TpactDescriptorsGrid> FPactDSCGrid;

public:
    TPactEditActivityForm();
    ~TPactEditActivityForm() override;
    std::string ClassName() const override { return "TPactEditActivityForm"; }

    Int64 PactID() const { return FPactID; }
    bool ForClose() const { return FForClose; }
    void Init(Int64 vID, bool vForClose);
    void LoadData();
    // Inserts or updates the activity, then its descriptor values.
    void SaveData();
    // The dictate picker, then the dictate's text and the material's limit.
    void ProdDictateEditButtonClick();
    // The dictate shown (0 for none).
    Int64 Dictate() const { return FDictate; }
    void SetDictate(Int64 vID);
    // The from and to instants: the date's whole days plus the time of day.
    TDateTime FromInstant() const;
    TDateTime ToInstant() const;

    TprmEdit ProdDictateEdit;
    TstcAssetsEdit DeviceEdit;
    TstcAssetsEdit ModelEdit;
    TpactMatEdit MatEdit;
    TvqaAccountsEdit EmployeeEdit;
    TprmDateEdit FromDateEdit;
    TprmTimeEdit FromTimeEdit;
    TprmMemo OpenNoteEdit;
    TprmDateEdit ToDateEdit;
    TprmTimeEdit ToTimeEdit;
    TprmMemo CloseNoteEdit;
    TpactDescriptorsGrid& PactDSCGrid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Int64 FPactID = 0;
    bool FForClose = false;
    bool FClosed = false;
    Int64 FDictate = 0;
    Integer FPactDays = 0;
};
