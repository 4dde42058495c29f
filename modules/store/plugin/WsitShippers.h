#pragma once

// A web site's shipping (unit WsitShippers): its shippers (a name, a logo
// and the service item that bills the shipping), its shipping zones
// (countries, shippers and states of the site's default country) and each
// zone's rates per shipper.
//   - TWsitShippersForm ("شركات الشحن") lists the site's shippers;
//     TWsitEditShipperForm edits one (name and item required, the logo as
//     Base64, empty without one).
//   - TWsitZonesForm ("المناطق") lists the zones with their countries and
//     shippers; TWsitEditZoneForm edits one (the default country is never
//     offered among its countries); TWsitEditStatesForm picks the states.
//   - TWsitEditZoneRatesForm ("الاسعار"): the rates of one zone and shipper;
//     switching the shipper, and closing, save the rates on screen (rows
//     whose range is 0 are not stored; the others keep their row index).
// States travel as "{AB, C}": a state is ticked when its code is one of the
// codes of that text, exactly. The lists' deletes ask first and need the
// right "Delete". Main thread only.

#include "modules/store/plugin/EditWsitPosters.h"
#include "modules/store/stfClassesLists.h"
#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGridsChecks.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TwebSitesData;

namespace WsitShippers {

void DoEditWsitShippers(Integer vSite);
bool DoEditWsitShipper(Integer vSite, const std::string& vUUID);
void DoEditWsitZones(Integer vSite);
bool DoEditWsitZone(Integer vSite, const std::string& vUUID);
void DoEditWsitZoneRates(Integer vSite, const std::string& vZone);
// The states picked for the country; vStates unchanged without a country or on Close.
std::string DoEditWsitStates(const std::string& vCountry, const std::string& vStates);
// The codes of a states text ("{AB, C}" gives AB and C), each trimmed.
std::vector<std::string> ParseStates(const std::string& vStates);
// "{" the codes joined by ", " "}"; "" for none.
std::string StatesText(const std::vector<std::string>& vCodes);

} // namespace WsitShippers

// A read-only whole-row list whose double click edits.
class TWsitListGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TWsitListGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override {
        TstfGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }
    // The current row's name (a UUID); "" without one.
    std::string CurrentName(TprmCustomColumn* vNameCol) const;
};

// The two lists' common part: the site shown, the grid, new, edit, delete.
class TWsitShippingListForm : public TstfForm {
    std::unique_ptr<TWsitListGrid> FListGrid;

public:
    TWsitShippingListForm();
    ~TWsitShippingListForm() override;
    std::string ClassName() const override { return "TWsitShippingListForm"; }

    void SetWebSite(Integer vSite);
    Integer WebSite() const { return FWebSite; }
    virtual void Reload() = 0;
    std::string CurrentUUID() const;
    void NewClick();
    void EditClick();
    void DeleteClick();

    TWebSitesEdit WebSitesEdit;
    TWsitListGrid& ListGrid;
    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    // The row's UUID, hidden.
    TprmCustomColumn* UUIDCol = nullptr;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoBuildLinks() override;
    virtual bool DoEditRow(const std::string& vUUID) = 0;
    virtual const char* DoTable() const = 0;
    virtual const char* DoKeyField() const = 0;
    void Frame(const char* vName, const char* vCaption, const char* vGridCaption);

private:
    Integer FWebSite = 0;
};

class TWsitShippersForm : public TWsitShippingListForm {
public:
    TWsitShippersForm();
    std::string ClassName() const override { return "TWsitShippersForm"; }
    void Reload() override;

protected:
    bool DoEditRow(const std::string& vUUID) override;
    const char* DoTable() const override { return "WsitShippers"; }
    const char* DoKeyField() const override { return "WshprUUID"; }
};

class TWsitZonesForm : public TWsitShippingListForm {
public:
    TWsitZonesForm();
    std::string ClassName() const override { return "TWsitZonesForm"; }
    void Reload() override;
    void RatesClick();

    TprmCustomColumn* CountriesCol = nullptr;
    TprmCustomColumn* ShippersCol = nullptr;

protected:
    void DoBuildLinks() override;
    bool DoEditRow(const std::string& vUUID) override;
    const char* DoTable() const override { return "WsitZones"; }
    const char* DoKeyField() const override { return "WzonUUID"; }
};

class TWsitEditShipperForm : public TstfForm {
public:
    TWsitEditShipperForm();
    ~TWsitEditShipperForm() override;
    std::string ClassName() const override { return "TWsitEditShipperForm"; }

    void LoadData(Integer vSite, const std::string& vUUID);
    void SaveData();
    void EditBtnClick();
    void ClearBtnClick();

    TWebSitesEdit WebSitesEdit;
    TprmEdit NameEdit;
    TMatServicesEdit ElementsEdit;
    TLabel ImageLbl;
    TstfPicture Image;
    TprmButton EditBtn;
    TprmButton ClearBtn;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Integer FWebSite = 0;
    std::string FUUID;
};

class TWsitEditZoneForm : public TstfForm {
public:
    TWsitEditZoneForm();
    ~TWsitEditZoneForm() override;
    std::string ClassName() const override { return "TWsitEditZoneForm"; }

    void LoadData(Integer vSite, const std::string& vUUID);
    void SaveData();
    // The states text kept, their names shown.
    void SetStates(const std::string& vStates);
    const std::string& States() const { return FStates; }
    const std::string& CntCode() const { return FCntCode; }
    void StatesClick();

    TWebSitesEdit WebSitesEdit;
    TWebCountriesEdit DefCountryEdit;
    TprmEdit NameEdit;
    std::unique_ptr<TwebCountriesGrid> CountriesGrid;
    std::unique_ptr<TstfWsitShippersGrid> WsitShippersGrid;
    TLabel StatesLbl;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoBuildLinks() override;
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Integer FWebSite = 0;
    std::string FUUID;
    std::string FStates;
    std::string FCntCode;
    std::unique_ptr<TwebSitesData> FSiteData;
};

class TWsitEditStatesForm : public TstfForm {
    std::unique_ptr<TstfGrid> FStatesGrid;

public:
    TWsitEditStatesForm();
    ~TWsitEditStatesForm() override;
    std::string ClassName() const override { return "TWsitEditStatesForm"; }

    // The country's states from the world web API, ticked by vStates.
    void LoadData(const std::string& vCountry, const std::string& vStates);
    // The same from a list at hand.
    void LoadStates(const TstfStates& vStates, const std::string& vPicked);
    void SetTicked(Integer vRow, bool vTicked);
    // The ticked codes as a states text.
    std::string Result() const;

    TstfGrid& StatesGrid;
    TprmCustomColumn* SelectCol = nullptr;
    TprmCustomColumn* CodeCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
};

class TWsitEditZoneRatesForm : public TstfForm {
    std::unique_ptr<TstfGrid> FRatesGrid;

public:
    TWsitEditZoneRatesForm();
    ~TWsitEditZoneRatesForm() override;
    std::string ClassName() const override { return "TWsitEditZoneRatesForm"; }

    void Start(Integer vSite, const std::string& vZone);
    // Saves the rates on screen, then shows vShipper's ("" none).
    void SetShipper(const std::string& vShipper);
    const std::string& Shipper() const { return FShipper; }
    void LoadRates();
    void SaveRates();

    TWebSitesEdit WebSitesEdit;
    TprmEdit ZoneEdit;
    TWsitShippersBox ShippersBox;
    TstfGrid& WzonRatesGrid;
    TprmCustomColumn* RangeCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;
    TprmCustomColumn* StepCol = nullptr;
    TprmCustomColumn* ValueCol = nullptr;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    std::string DefaultsProfileName() override { return {}; }

public:
    // Closing saves the rates on screen; a refused save keeps the dialog open.
    bool ValidateClose(Integer vCloseMode) override;

private:
    Integer FWebSite = 0;
    std::string FZone;
    std::string FShipper;
};
