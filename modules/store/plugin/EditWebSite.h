#pragma once

// The web site editor and the payment method chooser (unit EditWebSite).
//   - TEditWebSiteForm: one site's name, code and settings (WsitData, the
//     JSON profile TwebSitesData) on eight side pages: general, materials,
//     countries, currencies, colours, payment methods, documents, customers.
//     The payment methods are the site's entries (a name and the method
//     data the payment dialog writes); the documents grid lists every
//     registered method with the receipt document kind chosen for it, from
//     the kinds of exactly the credit payment class. The site is written
//     when OK is pressed, before the dialog closes: a write the database
//     refuses shows its error and keeps the dialog open with its edits.
//   - TSelectWebPayForm ("اختيار"): one of the registered methods and the
//     name of the new entry.
// An entry's name may not be empty nor begin with "_" (the settings' list
// would drop it). The site's API keys are shown masked and read-only
// without the right to see secrets. Main thread only.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGridsChecks.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkMenus.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TwebSitesData;

namespace EditWebSite {

// The editor of site vID (0: a new site), modal; true when it was saved
// (the site is written by OK itself). vSecrets: the user may see the
// site's and its payment methods' secrets.
bool DoEditWebSite(Integer vID, bool vSecrets = true);
// The chooser: on OK true with the method's GUID and the typed name, else
// false with both empty.
bool DoSelectWebPay(std::string& vGuid, std::string& vName);
// Whether an entry may be named so: not empty, not beginning with "_".
bool IsValidPayName(const std::string& vName);

} // namespace EditWebSite

using TstfPaysListBox = TvqeDblClickable<TprmListBox>;

// The documents grid: a double click opens its menu of receipt kinds.
class TstfPayMunGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TstfPayMunGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override {
        TstfGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }
};

class TEditWebSiteForm : public TvqeForm {
    std::unique_ptr<TstfPayMunGrid> FPayMunGrid;

public:
    TEditWebSiteForm();
    ~TEditWebSiteForm() override;
    std::string ClassName() const override { return "TEditWebSiteForm"; }

    // Site vID into the controls (0: a new site, the lists empty).
    void Load(Integer vID);
    // Writes the site in one transaction; its WsitID. A failure is rolled
    // back and raised.
    Integer Write();
    // The settings the controls hold.
    std::unique_ptr<TwebSitesData> EditorData();
    Integer ID() const { return FID; }
    // Masks and locks the API keys without the right.
    void SetSecretsAllowed(bool vAllowed);

    // --- the payment list
    void AddWebPayBtnClick();
    void EditSelectedWebPay();
    void DeleteWebPayBtnClick();
    // --- the documents grid's menu: "-", none (0), then each credit
    // payment kind (tag its ID).
    TPopupMenu& PayMunGridBuildMenu();
    // The kind into the current row; nothing without one.
    void PayMunClick(Int64 vTag);
    // The kind chosen for the row.
    Integer PayMunOf(Integer vRow) const;

    TprmPageControl PageControl;
    TprmButton OkBtn;
    TprmButton CancelBtn;
    // "عام"
    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBEdit FooterTextEdit;
    TvqeDBEdit NewsFormatEdit;
    TvqeDBEdit NewsGroupEdit;
    TWbcnGroupsEdit WbcnGroupsEdit;
    TvqeDBEdit GoogleAPIEdit;
    TvqeDBEdit SnapchatApiEdit;
    TvqeDBEdit SiteDescriptionEdit;
    TvqeDBEdit MbrDiscountTextEdit;
    TvqeDBEdit MbrDiscountDaysEdit;
    // "المواد"
    TstcMatGroupsEdit MatGroupsEdit;
    TstcDescriptorsEdit DscDescEdit;
    TstcDescriptorsEdit DscLimitEdit;
    TstcDescriptorsEdit DscPrivateEdit;
    TstcDescriptorsEdit DscRecommendedEdit;
    TvqeDscGroupsEdit MatDscGroupsEdit;
    TvqeDscGroupsEdit MatDscFiltersEdit;
    // "البلدان"
    TWebCountriesEdit DefCountryEdit;
    TvqeDBEdit FreeShippingLimitEdit;
    TprmCheckBox FreeShippingChk;
    std::unique_ptr<TstfWebCountriesGrid> WebCountriesGrid;
    // "عملات"
    TvqaCurrenciesEdit DefCurrEdit;
    TprmNumberEdit DefEquEdit;
    TprmCheckBox AllowCurrencyChk;
    std::unique_ptr<TstfWcurgpGrid> WcurgpGrid;
    // "الوان"
    TprmColorCombobox SiteColorBox;
    TprmColorCombobox MatColorEdit;
    TprmColorCombobox NewsColorEdit;
    TprmColorCombobox MbrDiscountColorBox;
    // "طرق الدفع"
    TstfPaysListBox WebPaysList;
    TprmButton AddWebPayBtn;
    TprmButton EditWebPayBtn;
    TprmButton DeleteWebPayBtn;
    // "المستندات"
    TstcSaleMunimentsEdit SaleMunimentsEdit;
    TvqaAccountsEdit AccCashEdit;
    TstfPayMunGrid& PayMunGrid;
    TprmCustomColumn* PayNameCol = nullptr;
    TprmCustomColumn* PayTitleCol = nullptr;
    TprmCustomColumn* PayMunCol = nullptr;
    // "العملاء"
    TvqaSbaGroupsEdit ClientsGroupEdit;
    TsbaDescriptorsEdit ClientsDscNameEdit;
    TsbaDescriptorsEdit ClientsDscCityEdit;
    TsbaDescriptorsEdit ClientsDscJobEdit;

    bool ValidateClose(Integer vCloseMode) override;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }

private:
    std::unique_ptr<TPopupMenu> FPayMunMenu;
    std::vector<TControl*> FPlaced;
    Integer FID = 0;
};

class TSelectWebPayForm : public TstfForm {
public:
    TSelectWebPayForm();
    ~TSelectWebPayForm() override;
    std::string ClassName() const override { return "TSelectWebPayForm"; }

    TprmEdit NameEdit;
    TprmListBox PaysList;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;
};
