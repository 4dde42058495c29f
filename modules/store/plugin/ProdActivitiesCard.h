#pragma once

// The production activities' card of the store plug-in ("فعاليات الانتاج",
// seed "ProdActivities"): the activities (TPactGrid), filtered by a text and
// a production dictate, with the counters and the equipment effectiveness
// of the current one in the information panel. From it activities are
// opened, edited, closed and deleted, cycles entered by hand, scrap recorded
// and production bills made; the links lead to the dictate, the activity's
// cycles and scrap, and the bills filed under the dictate's journal, newest
// first. Each action needs its right on the seed and a current row; scrap
// needs a scrap material, and a closed activity makes nothing. Main thread
// only; everything runs on the session's transaction.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGrids.h"
#include "modules/store/stfcross.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmLabelControl.h"

#include <memory>
#include <string>

class TSeedItems;

namespace ProdActivitiesCard {

inline constexpr const char* SeedName = "ProdActivities";
// The card's own rights, offered on its seed beside the base's.
inline constexpr const char* RightGenerateDepreciation = "GenerateDepreciation";
inline constexpr const char* RightGenerateProd = "GenerateProd";
inline constexpr const char* RightCreateCycle = "CreateCycle";
inline constexpr const char* RightPactClose = "PactClose";
inline constexpr const char* RightEditDepreciation = "EditDepreciation";

// The effectiveness of an activity row (its parameters as TPactGrid keeps
// them): the activity's own reject count, not the scrap ledger's.
TOEEData RowOEE(TprmRow& vRow);

// The production seeds "ProdActivities", "ProdCycles" and "ProdDepreciations"
// in the tools menu, for users granted "Cards"; nothing for those there.
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace ProdActivitiesCard

class TProdActivitiesCardForm : public TstfForm {
    std::unique_ptr<TPactGrid> FPactGrid;

public:
    TProdActivitiesCardForm();
    ~TProdActivitiesCardForm() override;
    std::string ClassName() const override { return "TProdActivitiesCardForm"; }

    // The current activity's id; 0 without one.
    Int64 CurrentID() const;

    void ReloadClick();
    void NewClick();
    void EditClick();
    void CloseClick();
    void DeleteClick();
    void NewPcycClick();
    void GenerateProdClick();
    void GenerateDepreciationClick();
    void ProdDictateClick();
    void ProdCyclesClick();
    void DepreciationsClick();
    void ShowBillClick(Int64 vBill);
    // Asks the activity's reject count again; needs "EditDepreciation".
    void EditDepreciation();
    // The information panel from the current row (left as it is without one).
    void UpdateInfo();

    TPactGrid& PactGrid;
    TvqeFilterEdit FilterEdit;
    TprmEdit DictateEdit;
    TprmLabelControl LabelControl;

protected:
    void DoStartUp() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
    void DoGetActivityData(TvqeActivityData& vData) override;

private:
    bool FStarted = false;
    bool IsClosedRow();
};
