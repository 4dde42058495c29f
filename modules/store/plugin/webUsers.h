#pragma once

// The web shop's users on the back office (unit webUsers):
//   - TwebUsersCardForm ("المستخدمين", seed "WebUsers"): one web user at a
//     time, read-only; every change is one of its links: the account's card
//     and the user's class (always), and under their rights the accounts'
//     synchronisation, the user's groups, linking the account whose e-mail
//     is the user's, a new user by e-mail, deleting an unconfirmed user and
//     making or unmaking an administrator (asking first).
//   - TwebUserClassesCardForm ("الفئات", seed "webUserClasses"): the user
//     classes with their code and discount rate.
//   - TWbusGroupsForm ("مجموعات المستخدمين", seed "WbusGroups"): a user
//     group and its users (ticked, kept in WugpItems).
//   - TWebEditUserGroupsForm ("مجموعات العناصر"): the groups of one user,
//     ticked; OK writes every group in one transaction (a failure undoes
//     them all and reaches the caller).
//   - TWebUserAddressesForm ("عناوين المستخدمين", seed
//     "WebUserAddressesForm"): the users' delivery addresses, filtered.
// Statements run on the session's transaction with bound values. Main
// thread only.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGridsChecks.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmLabelControl.h"

#include <memory>
#include <string>

class TSeedItems;

namespace webUsers {

// The rights of the user card's links, in their order.
inline constexpr const char* RightSyncWebAccounts = "SyncWebAccounts";
inline constexpr const char* RightEditWebUserGroups = "EditWebUserGroups";
inline constexpr const char* RightLinkAccount = "LinkAccount";
inline constexpr const char* RightAddWebUser = "AddWebUser";
inline constexpr const char* RightDeleteWebUser = "DeleteWebUser";
inline constexpr const char* RightMakeAdmin = "MakeAdmin";

// The groups of web user vUser, modally, written on OK; false for 0 or cancel.
bool DoEditWebUserGroups(Int64 vUser);

// The seeds of the screens, each once: "WebUsers", "WebUserAddressesForm",
// "webUserClasses" and "WbusGroups", under "WebStores".
void RegisterUsersSeed(TSeedItems* vSeeds);
void RegisterAddressesSeed(TSeedItems* vSeeds);
void RegisterClassesSeed(TSeedItems* vSeeds);
void RegisterGroupsSeed(TSeedItems* vSeeds);

} // namespace webUsers

class TwebUsersCardForm : public TstfDBForm {
public:
    TwebUsersCardForm();
    ~TwebUsersCardForm() override;
    std::string ClassName() const override { return "TwebUsersCardForm"; }
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    void SyncWebAccountsClick();
    void AccountsCardClick();
    void WusrClassClick();
    void EditWebUserGroupsClick();
    void LinkAccountClick();
    void AddWebUserClick();
    void DeleteWebUserClick();
    void MakeAdminClick();

    TvqeDBEdit EmailEdit;
    TvqeDBEdit NameEdit;
    TvqeDBEdit PhoneEdit;
    TvqeDBEdit CountryEdit;
    TvqeDBEdit CityEdit;
    TvqeDBEdit BirthdayEdit;
    TvqaAccountsEdit AccEdit;
    TWusrClassesEdit WusrClassesEdit;
    TvqeDBCheckBox AdminChk;
    TvqeDBCheckBox IsConfirmedChk;
    // Closes the card; Escape clicks it.
    TprmButton CloseBtn;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // Shown only: the links make every change.
    bool DoGetReadOnly() override { return true; }
    void DoBuildLinks(TprmDBState State) override;

private:
    // The current record read again.
    void Reload();
};

class TwebUserClassesCardForm : public TstfDBForm {
public:
    TwebUserClassesCardForm();
    ~TwebUserClassesCardForm() override;
    std::string ClassName() const override { return "TwebUserClassesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBNumberEdit DiscountRateEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
};

class TWbusGroupsForm : public TstfDBForm {
    std::unique_ptr<TwebUsersGrid> FWugpGrid;

public:
    TWbusGroupsForm();
    ~TWbusGroupsForm() override;
    std::string ClassName() const override { return "TWbusGroupsForm"; }

    TvqeDBEdit NameEdit;
    TprmLabelControl WugpLbl;
    TwebUsersGrid& WugpGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoStartUp() override;
};

class TWebEditUserGroupsForm : public TstfForm {
    std::unique_ptr<TprmListBox> FGroupsList;

public:
    TWebEditUserGroupsForm();
    ~TWebEditUserGroupsForm() override;
    std::string ClassName() const override { return "TWebEditUserGroupsForm"; }

    // The user shown and every group, ticked where the user belongs.
    void LoadItems(Int64 vUser);
    // Every group written: the user added to the ticked ones (once), taken
    // out of the others.
    void SaveElmGroups();

    TWebUsersEdit ElmEdit;
    TprmListBox& GroupsList;
    TprmButton OkBtn;
    TprmButton CloseBtn;
    TprmLabelControl StatusBar;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNone; }
    std::string DefaultsProfileName() override { return {}; }
    void DoLoadUserGroups();

private:
    Int64 FUser = 0;
};

class TWebUserAddressesForm : public TstfForm {
    std::unique_ptr<TstfGrid> FwebAddressesGrid;

public:
    TWebUserAddressesForm();
    ~TWebUserAddressesForm() override;
    std::string ClassName() const override { return "TWebUserAddressesForm"; }

    void Reload();

    TvqeFilterEdit FilterEdit;
    TstfGrid& webAddressesGrid;
    TprmCustomColumn* UserCol = nullptr;
    TprmCustomColumn* NameCol = nullptr;
    TprmCustomColumn* UserNameCol = nullptr;
    TprmCustomColumn* CountryCol = nullptr;
    TprmCustomColumn* StateCol = nullptr;
    TprmCustomColumn* CityCol = nullptr;
    TprmCustomColumn* DistrictCol = nullptr;
    TprmCustomColumn* PhoneCol = nullptr;
    TprmCustomColumn* PostCodeCol = nullptr;
    TprmCustomColumn* AddressCol = nullptr;
    TprmCustomColumn* IsBusinessCol = nullptr;
    TprmCustomColumn* TaxNumberCol = nullptr;
    TprmCustomColumn* TaxRegionCol = nullptr;
    TprmCustomColumn* IDNumberCol = nullptr;
    TprmCustomColumn* CompanyCol = nullptr;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoStartUp() override;
    void DoBuildLinks() override;
};
