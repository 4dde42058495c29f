#pragma once

// The dialog that edits one payment method entry of a web site (unit
// EditWebPayment): its display name, the country group and user group it
// is offered to, the text shown with the order and the currencies it takes.
// The entry's method data is rewritten from the dialog: "Guid", then
// "WbcnGroups", "WbusGroups", "OrderText" and "WCurrency" (each left out
// when empty); the method's own settings in the data stay as they were.
// Main thread only.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGridsChecks.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPages.h"

#include <memory>
#include <string>

namespace EditWebPayment {

// The dialog for the method vGuid, modal; on OK vName and vData become what
// it saved and the answer is true. False at once for an empty GUID.
bool DoEditWebPayment(const std::string& vGuid, std::string& vName, std::string& vData);
// The same for the method the data's "Guid" names.
bool DoEditWebPayment(std::string& vName, std::string& vData);

} // namespace EditWebPayment

class TEditWebPaymentForm : public TstfForm {
public:
    TEditWebPaymentForm();
    ~TEditWebPaymentForm() override;
    std::string ClassName() const override { return "TEditWebPaymentForm"; }

    // The entry into the controls; data that does not load shows empty ones.
    void LoadData(const std::string& vGuid, const std::string& vName, const std::string& vData);
    // The controls into the entry's name and method data.
    void SaveData(std::string& vName, std::string& vData) const;

    TprmEdit NameEdit;
    TWbcnGroupsEdit WbcnGroupsEdit;
    TprmEdit OrderTextEdit;
    TWbusGroupsEdit WbusGroupsEdit;
    TprmPageControl PageControl;
    std::unique_ptr<TstfWCurrencyGrid> WCurrencyGrid;
    TprmLabel PropLbl;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }

private:
    std::string FGuid;
    // The items of the loaded data the dialog does not edit.
    std::string FData;
};
