#pragma once

// The coupons' screens of the store plug-in (unit WsitCoupons):
//   - TWsitCouponsForm ("متجر الكتروني"): one site's coupons newest first,
//     by a text over name and code and a choice of all, active, inactive
//     site coupons or user coupons; a user coupon in orange, an inactive
//     site coupon in red; new, edit, delete (asking first) and the batch of
//     user coupons, delete and batch under their rights.
//   - TEditWsitCouponForm ("قسيمه"): one site coupon; a new one proposes a
//     random code of 12 characters; name and code are required.
//   - TEditUserCouponsForm ("قسيمه"): a batch of 1 to 1000 user coupons,
//     each with its own code (the store agent's CreateUserCoupon); name and
//     a discount rate are required.
//   - TWsitUserCouponsForm ("تفعيل قسائم", seed "WsitUserCoupons"): the user
//     coupons of every site within the user's departments, a filter link
//     per coupon name and site "<count> – <name> [<site>]", and the
//     activation of the current one for a web user (under its right).
//   - TActivateCouponsForm ("قسيمه"): the coupon shown read-only and the web
//     user to activate it for, who is required.
// The Do… routines open the dialogs modally; every write is one bound
// statement on the session's transaction. Main thread only.

#include "modules/store/stfDBCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSeedItems;

namespace WsitCoupons {

inline constexpr const char* UserCouponsSeed = "WsitUserCoupons";
// The rights the lists check, on the seed that opened them.
inline constexpr const char* RightUserCoupons = "CreateUserCoupons";
inline constexpr const char* RightActivate = "ActivateCoupon";
inline constexpr TColor UserCouponColor = 42495; // orange
inline constexpr TColor InactiveColor = 255;     // red

// The coupons of site vSite, modally; nothing for site 0.
void DoEditWsitCoupons(Integer vSite);
// Coupon vID (0: a new one) of site vSite; true when saved.
bool DoEditWsitCoupon(Integer vSite, Integer vID);
// A batch of user coupons of site vSite; true when made.
bool DoEditUserCoupons(Integer vSite);
// Activates coupon vID for the web user chosen; true when activated.
bool DoActivateCoupon(Integer vID);
// The seed "WsitUserCoupons" under "WebStores".
void RegisterSeed(TSeedItems* vSeeds);

} // namespace WsitCoupons

// A read-only list of coupons; a double click acts on the current row.
class TWsitCouponsGrid : public TstfGrid {
public:
    std::string ClassName() const override { return "TWsitCouponsGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override {
        TstfGrid::DblClick();
        if (OnDblClick) OnDblClick();
    }
};

class TWsitCouponsForm : public TstfForm {
    std::unique_ptr<TWsitCouponsGrid> FCouponsGrid;

public:
    TWsitCouponsForm();
    ~TWsitCouponsForm() override;
    std::string ClassName() const override { return "TWsitCouponsForm"; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    Integer WebSite() const { return FWebSite; }
    void SetWebSite(Integer vSite);
    void Reload();
    void NewClick();
    void EditClick();
    void DeleteClick();
    void UserCouponsClick();
    Integer CurrentID() const;

    TWebSitesEdit WebSitesEdit;
    TprmComboBox ShowBox;
    TvqeFilterEdit FilterEdit;
    TWsitCouponsGrid& CouponsGrid;
    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* CodeCol = nullptr;
    TprmCustomColumn* DepartmentCol = nullptr;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    Integer FWebSite = 0;
};

// The fields a site coupon and a batch share.
class TWsitCouponFieldsForm : public TstfForm {
public:
    ~TWsitCouponFieldsForm() override;
    std::string ClassName() const override { return "TWsitCouponFieldsForm"; }

    TprmEdit NameEdit;
    TprmEdit NoteEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TprmEdit BarcodeEdit;
    TBtmElementsEdit MaterialEdit;
    TMbrGroupsEdit MbrGroupsEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit DiscountRateEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    // The dialog framed for vRows rows.
    void Frame(const char* vName, Integer vRows);
};

class TEditWsitCouponForm : public TWsitCouponFieldsForm {
public:
    TEditWsitCouponForm();
    ~TEditWsitCouponForm() override;
    std::string ClassName() const override { return "TEditWsitCouponForm"; }

    // Coupon vID of site vSite into the controls; a new one (vID 0) gets a code.
    void LoadData(Integer vSite, Integer vID);
    // The coupon's id once saved.
    Integer SaveData();

    TprmEdit CodeEdit;
    TWebUsersEdit UserEdit;
    TWbusGroupsEdit WbusGroupEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Integer FID = 0;
    Integer FSite = 0;
};

class TEditUserCouponsForm : public TWsitCouponFieldsForm {
public:
    TEditUserCouponsForm();
    ~TEditUserCouponsForm() override;
    std::string ClassName() const override { return "TEditUserCouponsForm"; }

    void SetSite(Integer vSite) { FSite = vSite; }
    // CountEdit user coupons of the dialog's fields.
    void SaveData();

    TprmSpinEdit CountEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Integer FSite = 0;
};

class TWsitUserCouponsForm : public TstfForm {
    std::unique_ptr<TWsitCouponsGrid> FCouponsGrid;

public:
    TWsitUserCouponsForm();
    ~TWsitUserCouponsForm() override;
    std::string ClassName() const override { return "TWsitUserCouponsForm"; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    void Reload();
    void ActivateCoupon();
    // The filter link at vIndex: its coupon name into the filter box.
    void FilterLinkClick(Integer vIndex);
    const std::vector<std::string>& UserCoupons() const { return FUserCoupons; }
    Integer CurrentID() const;

    TvqeFilterEdit FilterEdit;
    TWsitCouponsGrid& CouponsGrid;
    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* SiteCol = nullptr;
    TprmCustomColumn* DepartmentCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* CodeCol = nullptr;

protected:
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    std::vector<std::string> FUserCoupons;
    bool FStarted = false;
};

class TActivateCouponsForm : public TstfForm {
public:
    TActivateCouponsForm();
    ~TActivateCouponsForm() override;
    std::string ClassName() const override { return "TActivateCouponsForm"; }

    // Coupon vID shown; false without such a coupon.
    bool LoadData(Integer vID);
    void SaveData();

    TWebUsersEdit UserEdit;
    TWebSitesEdit WebSitesEdit;
    TprmEdit CodeEdit;
    TprmEdit NameEdit;
    TprmEdit NoteEdit;
    TprmEdit BarcodeEdit;
    TBtmElementsEdit MaterialEdit;
    TMbrGroupsEdit MbrGroupsEdit;
    TprmEdit DiscountRateEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    Integer FID = 0;
};
