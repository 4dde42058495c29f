#pragma once

// The web shop's countries on the back office (unit webCountries):
//   - TWebCountriesForm ("البلدان", seed "WebCounries"): a country with its
//     code and currency;
//   - TWbcnGroupsForm ("مجموعات البلدان", seed "WbcnGroups"): a group of
//     countries, ticked and kept in WcgpItems;
//   - TWebMatCountriesForm ("بلدان المواد", seed "WebMatCountries"): the
//     country group each material is offered to on one site; read-only
//     until a site is chosen, the rows stored when the site changes and
//     when the screen closes.
// Main thread only.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGrids.h"
#include "modules/store/stfGridsChecks.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmLabelControl.h"

#include <memory>
#include <string>

class TSeedItems;

namespace webCountries {

// The seeds "WebCounries", "WbcnGroups" and "WebMatCountries" under
// "WebStores", each once.
void RegisterCountriesSeed(TSeedItems* vSeeds);
void RegisterGroupsSeed(TSeedItems* vSeeds);
void RegisterMatCountriesSeed(TSeedItems* vSeeds);

} // namespace webCountries

class TWebCountriesForm : public TstfDBForm {
public:
    TWebCountriesForm();
    ~TWebCountriesForm() override;
    std::string ClassName() const override { return "TWebCountriesForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqaCurrenciesEdit CurEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
};

class TWbcnGroupsForm : public TstfDBForm {
    std::unique_ptr<TwebCountriesGrid> FWcgpGrid;

public:
    TWbcnGroupsForm();
    ~TWbcnGroupsForm() override;
    std::string ClassName() const override { return "TWbcnGroupsForm"; }

    TvqeDBEdit NameEdit;
    TprmLabelControl WcgpLbl;
    TwebCountriesGrid& WcgpGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoStartUp() override;
};

class TWebMatCountriesForm : public TstfForm {
    std::unique_ptr<TWsitMatCountriesGrid> FMatCountriesGrid;

public:
    TWebMatCountriesForm();
    ~TWebMatCountriesForm() override;
    std::string ClassName() const override { return "TWebMatCountriesForm"; }

    // The site chosen handed to the grid, which stores the one it leaves.
    void WebSitesEditDataChanged();

    TWebSitesEdit WebSitesEdit;
    TWsitMatCountriesGrid& MatCountriesGrid;
    TprmLabelControl StatusBar;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
    // The last site's rows stored.
    void FormDestroy();
};
