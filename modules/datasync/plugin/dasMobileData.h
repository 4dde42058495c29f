#pragma once

// The mobile devices' uploads ("فواتير الجوال", seed "MobileBills"): the rows
// of MobileData, filtered by device, account, today, synchronised or not,
// deleted and a find text, newest first and only of the user's departments;
// a row is maroon when the device deleted it, else green once synchronised.
// The box "معلومات" totals the listed rows per document kind. Clicking a
// row's indicator opens the journal made from it; "تزامن" runs the mobile
// devices' synchroniser and lists the rows again, also when it failed.
// Columns the user may not see are hidden by the form's privileges; without
// "MbdtTotal" the totals box goes too.

#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/controls/prmLabelControl.h"
#include "framework/grids/prmColumns.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkExtCtrls.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// The date column's format: en dashes between the date's parts.
inline constexpr const char* cdasMobileDateFormat = "yyyy\u2013mm\u2013dd hh:nn:ss";

class TdasMobileDataGrid : public TdasGrid {
public:
    TdasMobileDataGrid();
    std::string ClassName() const override { return "TdasMobileDataGrid"; }
    // The row's number (its journal; 0 for none).
    std::function<void(Integer vNumber)> OnIndicator;

protected:
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
};

class TdasMobileDataForm : public TdasForm {
public:
    TdasMobileDataForm();
    ~TdasMobileDataForm() override;
    std::string ClassName() const override { return "TdasMobileDataForm"; }

    // A kind's tally while the rows load.
    struct TKindTotal {
        bool Hit = false;
        Currency Total;
    };

    TPanel TopPanel;
    TdasMobileDevicesEdit DevicesEdit;
    TvqaAccountsEdit AccEdit;
    TprmCheckBox TodayChk, SyncedChk, UnSyncedChk, IsDeletedChk;
    TprmLabelControl InfoControl;
    std::unique_ptr<TdasMobileDataGrid> vqfxDataGridOwned;
    TdasMobileDataGrid& vqfxDataGrid;
    TprmCustomColumn *DeviceNameCol = nullptr, *MunCol = nullptr, *AccountCol = nullptr, *TotalCol = nullptr,
                     *ItemsCountCol = nullptr, *CreateDateCol = nullptr, *DocCol = nullptr, *NoteCol = nullptr,
                     *NumberIDCol = nullptr, *EinvStatusCol = nullptr;
    TPanel FindPanel;
    TprmEdit FindEdit;

    void Reload();
    void RefreshClick() { Reload(); }
    // The synchroniser's run; the rows again whether it succeeded or raised.
    void SyncDataClick();
    void ImportClick() {}
    const std::array<TKindTotal, 20>& Totals() const { return FTotals; }

protected:
    void DoStartUp() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    std::array<TKindTotal, 20> FTotals{};
    bool FCreating = true;
};
