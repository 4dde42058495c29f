#pragma once

// The web sites' card (unit webSitesCard, seed "WebSites" under
// "WebStores"): the sites by id with New, Edit and Delete, each under its
// right, and for the current site the links to its pictures, posters,
// barcode offers, coupons, shippers and shipping zones. The site editor is
// EditWebSite's; the right "PaySecrets" lets the user see and change the
// site's keys and its payment methods' secrets. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include <functional>
#include <memory>
#include <string>

class TSeedItems;

namespace webSitesCard {

inline constexpr const char* Seed = "WebSites";
inline constexpr const char* RightSecrets = "PaySecrets";

// The seed "WebSites" under "WebStores".
void RegisterSeed(TSeedItems* vSeeds);

} // namespace webSitesCard

class TwebSitesGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TwebSitesGrid"; }
    std::function<void()> OnDblClick;
    std::function<void()> OnRowChanged;
    void DblClick() override {
        TstfGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }

protected:
    void DoRowChanged(Integer vOldRow, Integer vNewRow) override {
        TstfGrid::DoRowChanged(vOldRow, vNewRow);
        if (OnRowChanged) OnRowChanged();
    }
};

class TwebSitesCardForm : public TstfForm {
    std::unique_ptr<TwebSitesGrid> FSitesGrid;

public:
    TwebSitesCardForm();
    ~TwebSitesCardForm() override;
    std::string ClassName() const override { return "TwebSitesCardForm"; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    void Reload();
    // The current row's WsitID; 0 without one.
    Integer CurrentID() const;
    std::string CurrentName() const;
    void NewClick();
    void EditClick();
    void DeleteClick();
    void EditImagesClick();
    void EditPostersClick();
    void EditMbrDiscountClick();
    void EditCouponsClick();
    void EditShippersClick();
    void EditZonesClick();

    TwebSitesGrid& SitesGrid;
    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* CodeCol = nullptr;

protected:
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
};
