#pragma once

// The synchronisation of a slave firm database with its master ("تزامن
// البيانات", seed "vqeSyncplug"): the master's five connection values as
// the slave keeps them (the password deciphered into a masked edit, never
// logged), which the user may correct for one run; "تزامن" hands the edits'
// texts to the session's SyncData and writes nothing back.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include <string>

class TvqeSyncsForm : public TdasForm {
public:
    TvqeSyncsForm();
    ~TvqeSyncsForm() override;
    std::string ClassName() const override { return "TvqeSyncsForm"; }

    TprmEdit MasterNameEdit;
    TprmEdit MasterHostEdit;
    TprmEdit MasterPortEdit;
    TprmEdit MasterUserNameEdit;
    TprmEdit MasterPasswordEdit;

    // The five stored values (empty where there is no row).
    void LoadData();
    // One synchronisation with the edits' values; whether it ran.
    bool SyncDataClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoBuildLinks() override;
};
