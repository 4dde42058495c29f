#pragma once

// The bill descriptors dialog ("واصفات الفواتير", unit EditBilDescriptors):
// the values of the descriptors of the group the bill kind names, edited and
// written for one saved bill. OK needs "EditBilDescriptors" in the bill
// form's seed; without "CancelBilDescriptors" the dialog is left only with
// OK while the group lists a required descriptor.
// Main thread only.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGridsBilAudits.h"

#include <memory>
#include <string>

class TstcBaseBillMuniment;

namespace stcEditBilDescriptors {

inline constexpr std::string_view MsgErrDscEmpty = "msgErrDscEmpty";

// For bill vBilID of kind vKind: false without a dialog for a 0 id, no kind
// or a kind without BilDscGroup. vSeed is the bill form's seed, whose rights
// the dialog follows. True when it closed with OK and the values were
// written. Database errors pass to the caller.
bool DoEditBilDescriptors(Int64 vBilID, const std::string& vSeed, TstcBaseBillMuniment* vKind);
// The same with the kind by its number, or looked up from the bill; the
// kind's own seed.
bool DoEditBilDescriptors(Int64 vBilID, const std::string& vSeed, Integer vKind);
bool DoEditBilDescriptors(Int64 vBilID);

} // namespace stcEditBilDescriptors

class TEditBilDescriptorsForm : public TstcForm {
public:
    TEditBilDescriptorsForm();
    ~TEditBilDescriptorsForm() override;
    std::string ClassName() const override { return "TEditBilDescriptorsForm"; }

    // Reads the values of bill vBilID of group vDscGroup and takes the rights
    // of seed vSeed.
    void Init(Int64 vBilID, const std::string& vSeed, Integer vDscGroup);
    // Writes the values (after OK).
    void Save();

    bool CanCancel() const { return FCanCancel; }
    bool CanEdit() const { return FCanEdit; }
    TstcBilDescriptorsGrid& BilDescriptorsGrid() { return *FGrid; }

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    std::shared_ptr<IMiscParams> GridParams() const;

    std::unique_ptr<TstcBilDescriptorsGrid> FGrid;
    Int64 FBilID = 0;
    Integer FDscGroup = 0;
    bool FCanCancel = false;
    bool FCanEdit = false;
};
