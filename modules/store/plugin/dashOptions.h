#pragma once

// The dashboard's options dialog ("خيارات", seed "dashOptions" of the menu
// "DashBoard", modal): the profile "dashSettings", whose one member is the
// account group the dashboard shows (0 when cleared). OK saves, Close saves
// nothing. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsPages.h"

#include "framework/controls/prmLabelControl.h"

#include <string>

class TSeedItems;

namespace dashOptions {

inline constexpr const char* SeedName = "dashOptions";
// The dialog, modal; true when OK saved the profile.
bool DodashOptions();
// The seed under "DashBoard"; nothing when there.
void RegisterSeed(TSeedItems* vSeeds);

} // namespace dashOptions

class TdashOptionsForm : public TstfForm {
public:
    TdashOptionsForm();
    ~TdashOptionsForm() override;
    std::string ClassName() const override { return "TdashOptionsForm"; }

    void LoadData();
    void SaveData();

    TprmPageControl PageControl;
    TvqaAccGroupsEdit AcgEdit;
    TprmLabelControl StatusBar;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoStartUp() override;
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
};
