#pragma once

// The dialog that edits one payment method entry of a web site (unit
// EditWebPayment): its display name, the country group and user group it
// is offered to, the text shown with the order and the currencies it takes.
// The entry's method data is rewritten from the dialog: "Guid", then
// "WbcnGroups", "WbusGroups", "OrderText" and "WCurrency" (each left out
// when empty), then the method's own settings: those its settings form (a
// TstfWebPayForm registered for the method's GUID, embedded in the page
// "خيارات") writes, or, for a method without one, those the data held.
// Main thread only.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGridsChecks.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPages.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>

class IMiscParams;

// The base of a payment method's settings form: shown inside the payment
// dialog, without a frame or side panel of its own.
class TstfWebPayForm : public TvqeForm {
public:
    std::string ClassName() const override { return "TstfWebPayForm"; }
    // The GUID of the method the form edits.
    std::string Guid() const { return DoGetGuid(); }
    void ReadPayData(IMiscParams& vParams) { DoReadPayData(vParams); }
    void WritePayData(IMiscParams& vParams) { DoWritePayData(vParams); }
    // The settings as method data: what WritePayData writes, "Guid" set to the
    // form's; written, the text read into the controls.
    std::string PayData();
    void SetPayData(const std::string& vData);
    // Whether the user may see and change the method's secrets (passwords,
    // tokens): without it the secret edits are read-only and stay masked.
    virtual void SetSecretsAllowed(bool /*vAllowed*/) {}

protected:
    virtual std::string DoGetGuid() const = 0;
    virtual void DoReadPayData(IMiscParams& vParams) = 0;
    virtual void DoWritePayData(IMiscParams& vParams) = 0;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNone; }
    std::string DefaultsProfileName() override { return {}; }
};

namespace EditWebPayment {

// Makes the settings form of one method.
using TWebPayFormClass = std::function<std::unique_ptr<TstfWebPayForm>()>;
// Registers the settings form of the method vGuid (the first one registered
// for a GUID serves it).
void RegisterWebPayForm(const std::string& vGuid, TWebPayFormClass vClass);
// A new settings form for the method; nullptr for a method without one.
std::unique_ptr<TstfWebPayForm> CreateWebPayForm(const std::string& vGuid);
// Whether the dialogs opened next let the user see and change secrets (on
// by default); the site editor sets it from its user's right.
void SetSecretsAllowed(bool vAllowed);
bool SecretsAllowed();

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
    TPanel PropPnl;
    // The method's settings form in PropPnl; nullptr for a method without one.
    TstfWebPayForm* PayForm() const { return FPayForm.get(); }

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    // OK needs a name the site's list keeps: not empty, not beginning with "_".
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    std::unique_ptr<TstfWebPayForm> FPayForm;
    std::string FGuid;
    // The items of the loaded data the dialog does not edit.
    std::string FData;
};
