#pragma once

// The dialog in which the back office edits the options profile of one POS
// point (TvqposOptions): four pages of controls, one for each of the
// profile's 46 properties, so that a profile read and saved unchanged keeps
// every value. The data-sync screens open it through DoEditOptions.

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/dbcontrols/prmExtend.h"

#include <string>
#include <vector>

class TvqposOptions;

class TvqposOptionsForm : public TprmExForm {
public:
    TvqposOptionsForm();
    ~TvqposOptionsForm() override;
    std::string ClassName() const override { return "TvqposOptionsForm"; }

    // Fills the five report boxes with an empty entry and vReportNames (the
    // caller's list is left as it is) and every control from vOptions. A
    // fingerprint device, font or report name that is not offered here is
    // added to its box and selected, so that saving keeps it.
    void Load(const std::vector<std::string>& vReportNames, const std::string& vOptions);
    // The text of a new profile set from every control.
    std::string Save();

    TprmLabel _NameLbl;
    TprmPageControl Pages;

    TprmEdit CompanyNameEdit, WelcomeMsgEdit, CurrCategoriesEdit, NewsFormatEdit, BranchEdit, AddressEdit, PhoneEdit,
        CustomerMonitorIndexEdit, LanguageEdit;
    TprmComboBox FPDevicesBox;
    TprmCheckBox AllowExitChk, HideMaterialsChk, UseGroupMaterialsChk, UseDealerChk, DeliverShowAccDeliverChk,
        AutoModifiersChk, UseCashTrayChk, UserCashTrayChk, UseLastAccDeliverChk;

    TprmEdit RoundEdit, DebtPayCodeEdit, CreditPayCodeEdit, FromNumberEdit, ToNumberEdit, BillsCountEdit,
        ReturnDaysEdit, ReturnRoundEdit;
    TprmLabel _BilMarksLbl;
    TprmMemo BilMarksMemo;
    TprmCheckBox TaxPriceChk, QntAfterMaterialChk, UseBillInReturnsChk, ReturnsNeedModeratorChk;

    TprmEdit ScaleEdit, ScaleCustomerEdit, GroupsSizeEdit, MaterialsSizeEdit, FontSizeEdit, MatFontSizeEdit;
    TprmFontsCombobox FontsBox;

    TprmCheckBox ConfirmPrintChk, DeliverPrintDeliveredChk;
    TprmComboBox PrintReportBox, PrepareReportBox, UnPrepareReportBox, DeliverReportBox, ReturnReportBox;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }

private:
    std::vector<TControl*> FOwnControls;
};

namespace vqposOptions {

// Opens the dialog for the point vName; with OK vOptions becomes the edited
// profile's text and the answer is true, else vOptions stays as it was.
bool DoEditOptions(const std::string& vName, const std::vector<std::string>& vReportNames, std::string& vOptions);

} // namespace vqposOptions
