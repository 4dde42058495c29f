#pragma once

// The editor of one production cycle entered by hand ("دورات الانتاج"): a
// device's shots and running minutes at a date and time. A machine's own
// cycles are never edited here; the period must be a whole number of
// minutes above 0 and the count above 0. Main thread only; everything runs
// on the session's transaction.

#include "modules/store/stfDBCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"

#include <string>

namespace PactEditCycle {

// A new manual cycle of vDevice, now; false at once for device 0.
bool DoNewCycle(Integer vDevice);
// Cycle vID when it exists and was entered by hand; false otherwise.
bool DoEditCycle(Int64 vID);

} // namespace PactEditCycle

class TPactEditCycleForm : public TstfForm {
public:
    TPactEditCycleForm();
    ~TPactEditCycleForm() override;
    std::string ClassName() const override { return "TPactEditCycleForm"; }

    Int64 PcycID() const { return FPcycID; }
    // The cycle row vID into the controls; false without such a row.
    bool LoadData(Int64 vID);
    void SaveData();

    TstcAssetsEdit DeviceEdit;
    TprmDateEdit FromDateEdit;
    TprmTimeEdit FromTimeEdit;
    TprmEdit MPeriodEdit;
    TprmEdit CountEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Int64 FPcycID = 0;
};
