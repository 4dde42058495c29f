#pragma once

// The Aldelo points' screens of the menu "الديلو": the points card
// ("نقطة بيع الديلو", seed "aldPosesCard"; AldPoses with its host, groups,
// descriptors, accounts and kinds, needing a cash and a differences account
// and a host before a post) and the sync screen ("تزامن بيانات الديلو",
// seed "aldSync"): every point, a suspended one unticked, and "تزامن", which
// runs one Aldelo synchroniser of the ticked points (none ticked: every
// point). "تزامن العناصر فقط" is ticked when the screen opens, so that a
// first run sends the master data and imports nothing.

#include "modules/datasync/plugin/TrvPosesCard.h"
#include "modules/datasync/plugin/vqposSync.h"

#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>
#include <vector>

class TaldSyncer;

class TaldPosesCardForm : public TdasDBForm {
public:
    TaldPosesCardForm();
    ~TaldPosesCardForm() override;
    std::string ClassName() const override { return "TaldPosesCardForm"; }

    TvqeDBEdit NameEdit, HostEdit;
    TWarehousesEdit WarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqeDBCheckBox SuspendChk;
    // Accounts page: the employees' group and the account descriptors of their job, rights, code and language.
    TvqaAccGroupsEdit EmpGroupEdit;
    TvqeDescriptorsEdit DscJobEdit, DscSecurityEdit, DscAccessCodeEdit, DscIsSecLangEdit;
    // Materials page.
    TstcMatGroupsEdit MatGroupEdit;
    TstcDescriptorsEdit DscCategoryEdit, DscGroupEdit, DscMatLangEdit, DscIndexEdit;
    TPricesEdit SalePriceEdit;
    // Data page.
    TvqaAccountsEdit AccCashEdit, AccDiffEdit, AccSaleEdit;
    TstcSaleMunimentsEdit SaleMunimentEdit;
    TvqaVouMunimentsEdit VouMunimentEdit;
    TvqeDBNumberEdit HourShiftEdit;

    TtrvCardPages Pages;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
};

class TaldSyncForm : public TdasForm {
public:
    TaldSyncForm();
    ~TaldSyncForm() override;
    std::string ClassName() const override { return "TaldSyncForm"; }

    std::unique_ptr<TvqposPosesGrid> DataGridOwned;
    TvqposPosesGrid& DataGrid;
    TPanel TopPanel;
    TprmCheckBox SyncElementsChk;

    // Every point, a suspended one unticked.
    void LoadData();
    void UpdateAcceptList(std::vector<Integer>& vList);
    // A synchroniser of the check's mode and the ticked points; the caller owns it.
    std::unique_ptr<TaldSyncer> CreateSyncer();
    void SyncDataClick();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoParamsChanged() override;
    void DoBuildLinks() override;
};
