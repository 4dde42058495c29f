#pragma once

// The production quantity dialog of the store plug-in ("اختيار"): how much
// of an activity's material to produce, with the activity's scrap balance
// shown beside it, or how much scrap to record and why. A negative entry
// counts as its absolute value; a quantity and scrap that add up to 0 are
// refused ("msgInvalidQnt") and the dialog stays open. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <string_view>

namespace SelectPactQnt {

// The quantity to produce of vMaterial with the scrap balance vBalance
// shown (not editable); on OK vQnt is |the typed quantity| (0 otherwise)
// and the answer true.
bool SelectProdQuantity(Integer vMaterial, Currency& vQnt, Currency vBalance);
// The scrap to record of vMaterial; on OK vQnt is |the typed scrap| and
// vReason the reason typed, and the answer true. Both are cleared first.
bool SelectScrapQuantity(Integer vMaterial, Currency& vQnt, std::string& vReason);
// A typed number to four decimals; 0 for text that is no number.
Currency ReadQnt(std::string_view vText);

} // namespace SelectPactQnt

class TSelectPactQntForm : public TstfForm {
public:
    TSelectPactQntForm();
    ~TSelectPactQntForm() override;
    std::string ClassName() const override { return "TSelectPactQntForm"; }

    TMaterialsEdit MatEdit;
    TprmEdit QntEdit;
    TprmEdit DepreciationEdit;
    TprmEdit DepNoteEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;
};
