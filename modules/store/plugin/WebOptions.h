#pragma once

// The web store's options dialog ("خيارات", seed "WebOptions" of the menu
// "WebStores", modal): the profile "WebSettings" on three side tabs: the
// ledger the web users' accounts are made under and the account descriptors
// that receive a web user's e-mail, name, phone, country, city and
// birthday; the bill descriptors that receive an order's delivery data; and
// the regions request's key, loaded and written back but never shown.
// Every look-up stores its record's id, 0 when cleared; the account
// post-code descriptor has no control and keeps its stored value. OK saves
// (the profile is read again and only the controls' members overwritten);
// Close saves nothing. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPages.h"

#include <string>

class TSeedItems;

namespace WebOptions {

inline constexpr const char* SeedName = "WebOptions";
// The dialog, modal; true when OK saved the profile.
bool DoWebOptions();
// The seed under "WebStores"; nothing when there.
void RegisterSeed(TSeedItems* vSeeds);

} // namespace WebOptions

class TWebOptionsForm : public TstfForm {
public:
    TWebOptionsForm();
    ~TWebOptionsForm() override;
    std::string ClassName() const override { return "TWebOptionsForm"; }

    // The stored profile into the controls.
    void LoadData();
    // The stored profile with the controls' members overwritten, saved.
    void SaveData();

    TprmPageControl PageControl;
    TvqaAccountsEdit AccParentEdit;
    TaccDescriptorsEdit DscAccEmailEdit;
    TaccDescriptorsEdit DscAccNameEdit;
    TaccDescriptorsEdit DscAccPhoneEdit;
    TaccDescriptorsEdit DscAccCountryEdit;
    TaccDescriptorsEdit DscAccCityEdit;
    TaccDescriptorsEdit DscAccBirthdayEdit;
    TstcBilDescriptorsEdit DscBilUserEdit;
    TstcBilDescriptorsEdit DscBilPhoneEdit;
    TstcBilDescriptorsEdit DscBilCountryEdit;
    TstcBilDescriptorsEdit DscBilStateEdit;
    TstcBilDescriptorsEdit DscBilCityEdit;
    TstcBilDescriptorsEdit DscBilDistrictEdit;
    TstcBilDescriptorsEdit DscBilAddressEdit;
    TstcBilDescriptorsEdit DscBilPostCodeEdit;
    TstcBilDescriptorsEdit DscBilCompanyEdit;
    TstcBilDescriptorsEdit DscBilTaxNumberEdit;
    TstcBilDescriptorsEdit DscBilTaxRegionEdit;
    TstcBilDescriptorsEdit DscBilIDNumberEdit;
    TstcBilDescriptorsEdit DscBilCouponEdit;
    // The world web API's address (scheme, host, port, path; "http", 82 and "/world" when left out).
    TprmEdit WorldAPIURLEdit;
    TprmEdit WorldAPIKeyEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoStartUp() override;
    // Accepted with OK: the profile saved.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
};
