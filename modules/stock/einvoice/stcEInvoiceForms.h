#pragma once

// The screens of the tax authority's e-invoicing (unit stcEInvoiceForms):
//
// - TEditZatcaOptionsForm, the agent options (the driver's calibration): the
//   company identity and national address kept in the agent's parameters
//   ("EinvAgents"."EnvgParams"), the portal's address (shown as the default
//   one when the agent keeps none; only https:// is taken) and environment, and the three
//   onboarding steps (compliance certificate, compliance test invoices,
//   production certificate). Its edits become the parameters only on OK (or
//   when the compliance certificate is asked for, which stores them first);
//   Paste takes settings copied from another agent but keeps this one's
//   branch and branch code.
// - TviewEInvoiceInfoForm, a read-only view of one stored e-invoice: UUID,
//   number, hash, creation time and the signed XML re-indented.
//
// Both are right-to-left modal dialogs; main thread only. The unit fills the
// hooks stcEInvoice::EditZatcaOptions and ViewEInvoiceInfo when the library
// loads.

#include "modules/stock/controls/stcCtrls.h"

#include "core/session/vqeElements.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/toolkit/tkMemo.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class QSyntaxHighlighter;

namespace stcEInvoiceForms {

inline constexpr std::string_view OptionsCaption = "معايره الضريبه السعوديه";
inline constexpr std::string_view InfoCaption = "الفاتوره الالكترونيه";

// The options form of the agent vUUID; true when it was closed with OK.
// False without showing anything for an unknown agent.
bool DoEditZatcOptions(const std::string& vUUID);
// The information window of the stored e-invoice, queued to the main
// thread so that it opens after the running event: vInfo holds the
// "EInvoices" row ("EinvID" 0: nothing); or the row of an EinvID; or the
// row of a bill and its kind.
void DoviewEInvoiceInfo(const TManagedParams& vInfo);
void DoviewEInvoiceInfo(Int64 vEinvID);
void DoviewEInvoiceInfo(Int64 vBilID, Integer vMunID);
// The "EInvoices" row as parameters ("EinvID" 0 when there is none).
TManagedParams LookupEInvoice(Int64 vEinvID);
TManagedParams LookupEInvoice(Int64 vBilID, Integer vMunID);

} // namespace stcEInvoiceForms

class TEditZatcaOptionsForm : public TstcForm {
public:
    TEditZatcaOptionsForm();
    ~TEditZatcaOptionsForm() override;
    std::string ClassName() const override { return "TEditZatcaOptionsForm"; }

    // The agent's row; the form's parameters follow FAgent.Params.
    void Load(const TEinvAgentsRec& vAgent);
    void ReadData();
    // The edits from vParams; branch and branch code only when vFull.
    void ReadData(TManagedParams& vParams, bool vFull);
    // EinvParams stored as the agent's EnvgParams (its UUID bound).
    void WriteData();
    // Every edit under its key, "UUID" and "_Portal" (0 without a choice).
    TManagedParams& EinvParams(TManagedParams& vParams);
    void CopyClick();
    void PasteClick();
    void saGenerateCABtnClick();
    void ClearanceInvoicesBtnClick();
    void saGenerateCSIDSBtnClick();
    // "" when the typed portal address may be stored; else why not.
    std::string GatewayRefusal() const;

    TEinvAgentsRec FAgent;
    TprmEdit CompanyNameEdit, BusinessCategoryEdit, BranchEdit, BranchCodeEdit, TaxNumberEdit, PhoneEdit, EmailEdit,
        CommercialNumberEdit, AddressCodeEdit, CountrySubentityEdit, CityEdit, CitySubdivisionEdit, StreetEdit,
        BuildingNumberEdit, PlotIdentificationEdit, PostalZoneEdit, GatewayEdit, UUIDEdit;
    TLabel NationalAddressLbl;
    TprmComboBox PortalComboBox;
    TprmButton saGenerateCABtn, ClearanceInvoicesBtn, saGenerateCSIDSBtn;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoStartUp() override;
    void DoBuildLinks() override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
    bool CloseQuery() override;
};

class TviewEInvoiceInfoForm : public TstcForm {
public:
    TviewEInvoiceInfoForm();
    ~TviewEInvoiceInfoForm() override;
    std::string ClassName() const override { return "TviewEInvoiceInfoForm"; }

    void Load(TManagedParams& vInfo);

    TprmEdit UIDEdit, NumberEdit, HashEdit, CreateDateEdit;
    TMemo XMLMemo;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }

private:
    std::unique_ptr<QSyntaxHighlighter> FHighlighter;
};
