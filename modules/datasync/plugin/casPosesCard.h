#pragma once

// The Casio registers' card ("نقطة بيع كاسيو", seed "casPosesCard"): a row of
// CasPoses with its work folder, register model, sale account, warehouse,
// branch, sub-account and sale kind, and the register's payment codes with
// the payment kind each stands for, saved with the point.

#include "modules/datasync/controls/dasGrids.h"
#include "modules/datasync/plugin/TrvPosesCard.h"

#include "framework/dbcontrols/prmDBCtrls.h"

#include <memory>

#include <string>

class TcasPosesCardForm : public TdasDBForm {
public:
    TcasPosesCardForm();
    ~TcasPosesCardForm() override;
    std::string ClassName() const override { return "TcasPosesCardForm"; }

    TvqeDBEdit NameEdit;
    TprmDBDirEdit WorkDirEdit;
    TCasioDevicesBox DeviceBox;
    // Data page.
    TvqaAccountsEdit AccSaleEdit;
    TWarehousesEdit WarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TstcSaleMunimentsEdit SaleMunimentEdit;
    // Documents page: the payment codes.
    std::unique_ptr<TcasPaymentsGrid> PaymentsGridOwned;
    TcasPaymentsGrid& PaymentsGrid;

    TtrvCardPages Pages;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};
