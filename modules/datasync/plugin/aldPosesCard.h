#pragma once

// The Aldelo points' card ("نقطة بيع الديلو", seed "aldPosesCard"): a row of
// AldPoses with its host, warehouse, branch, sub-account, the employees'
// group and the account descriptors of their job, rights, access code and
// second language, the materials' group and descriptors, the sale price
// kind, the cash, differences and bills accounts, the sale and differences
// kinds and the hour shift. A post needs a cash and a differences account
// and a host, as on the Tarvel card.

#include "modules/datasync/plugin/TrvPosesCard.h"

#include <string>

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
