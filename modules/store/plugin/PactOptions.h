#pragma once

// The production options dialog of the store plug-in ("خيارات", seed
// "PactOptions", "خيارات فعاليات الانتاج"): the firm-wide profile
// "PactOptions" of the production screens, one control per key: the groups
// of the machines, moulds and employees, the descriptors of a machine's or
// mould's figures, the materials of the running and stopped time lines, and
// how many days back an activity may start. OK saves the thirteen keys as
// the whole profile (a cleared control stores 0, a key of another name is
// dropped); Cancel saves nothing. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsEdit.h"

#include <string>

class TSeedItems;

namespace PactOptions {

inline constexpr const char* SeedName = "PactOptions";
// The dialog, modal; true when OK saved the profile.
bool DoPactOptions();
// The seed in the tools menu, for users granted "Cards"; nothing when there.
void RegisterSeed(TSeedItems* vSeeds);

} // namespace PactOptions

class TPactOptionsForm : public TstfForm {
public:
    TPactOptionsForm();
    ~TPactOptionsForm() override;
    std::string ClassName() const override { return "TPactOptionsForm"; }

    // The stored profile into the controls.
    void LoadData();
    // The thirteen keys from the controls as the whole profile.
    void SaveData();

    TMaterialsEdit DevParentEdit;
    TMaterialsEdit MdlParentEdit;
    TvqaAccountsEdit EmpParentEdit;
    TvqeDescriptorsEdit MdlCountDscEdit;
    TvqeDescriptorsEdit UpCostDscEdit;
    TvqeDescriptorsEdit DownCostDscEdit;
    TvqeDescriptorsEdit DepreciationDscEdit;
    TvqeDescriptorsEdit WeightDscEdit;
    TvqeDescriptorsEdit StandardTimeDscEdit;
    TvqeDescriptorsEdit StandardCountDscEdit;
    TBtmElementsEdit UpTimeMatEdit;
    TBtmElementsEdit DownTimeMatEdit;
    TprmEdit PactDaysEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoStartUp() override;
    // Closed with OK: the profile saved, however the dialog was opened.
    void DoClose(TCloseAction& Action) override;

private:
    bool FSaved = false;
};
