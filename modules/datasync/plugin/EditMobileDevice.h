#pragma once

// The mobile devices' settings editors ("الجهاز"): the query device editor
// (kinds "QueryDevice" and "ERPDevice": department group, book, dealer and
// warehouse) and the bill device editor (kind "BillDevice": every setting of
// the device profile TvqfxDeviceData on the pages "عام", "الصلاحيات",
// "المستندات" and "معلومات", and the links that copy the settings to the
// clipboard as "text/json" and paste them from it). Both write the device's
// name, suspension and settings text (MobileDevices.MbdvData); the device's
// own identity fields are shown read-only and never written. A save builds
// the settings from the editor's controls alone, so a setting it has no
// control for is written with its initial value.

#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/syncers/vqfxSyncClassesDevices.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>
#include <vector>

namespace EditMobileDevice {
inline constexpr const char* PasteQuestion = "syncplug->msgPasteData";
// The editors on device vID, modally; false at once for 0. On OK the
// editor writes the device and the call answers true.
bool EditQueryDevice(Integer vID);
bool EditBillDevice(Integer vID);
} // namespace EditMobileDevice

// What both editors show of a device: its name and suspension, and the
// three fields the device reported, read-only, left to right.
class TEditMobileDeviceForm : public TdasForm {
public:
    std::string ClassName() const override { return "TEditMobileDeviceForm"; }
    Integer ID() const { return FID; }

    TprmEdit NameEdit;
    TprmCheckBox SuspendChk;
    TprmEdit DeviceUserNameEdit, DeviceIDEdit, DeviceInfoEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    // The device's row into the shared controls; its settings text.
    std::string LoadRow(Integer vID);
    // Name, suspension and vData written to the device's row.
    void WriteRow(const std::string& vData);
    void DetachShared();

    Integer FID = 0;
};

class TEditQueryDeviceForm : public TEditMobileDeviceForm {
public:
    TEditQueryDeviceForm();
    ~TEditQueryDeviceForm() override;
    std::string ClassName() const override { return "TEditQueryDeviceForm"; }

    TvqeDepGroupsEdit DepartmentsEdit;
    TvqaAccountsEdit AccParentEdit;
    TvqaAccDealersEdit DealerEdit;
    TWarehousesEdit WarehouseEdit;

    void Load(Integer vID);
    void Write();
};

class TEditBillDeviceForm : public TEditMobileDeviceForm {
public:
    TEditBillDeviceForm();
    ~TEditBillDeviceForm() override;
    std::string ClassName() const override { return "TEditBillDeviceForm"; }

    TprmPageControl PageControl;
    // "عام"
    TvqeDepGroupsEdit DepartmentsEdit;
    TvqaAccountsEdit AccParentEdit;
    TvqaAccDealersEdit DealerEdit;
    TvqeUsersEdit UserEdit;
    TWarehousesEdit WarehouseEdit;
    TprmNumberEdit DiscountRateEdit;
    TMbrGroupsEdit MbrGroupEdit;
    TprmCheckBox PrintAfterPostChk, ShareAfterPostChk, UseAccPriceChk, UseAccDiscountChk, UseBilDocChk, FastBillsChk,
        PrintFullSizeChk, MaterialsExChk;
    // "الصلاحيات": one item per privilege, its name the item's value.
    std::unique_ptr<TprmListBox> RulesListOwned;
    TprmListBox& RulesList;
    // "المستندات"
    TstcSaleMunimentsEdit MunSaleEdit;
    TstcRetSaleMunimentsEdit MunRetSaleEdit;
    TstcBuyMunimentsEdit MunBuyEdit;
    TstcRetBuyMunimentsEdit MunRetBuyEdit;
    TvqeMunimentsEdit MunQuotationEdit;
    TvqaPayMunimentsEdit MunDebitPaymentEdit, MunCreditPaymentEdit, MunBankPaymentEdit;
    TvqaAccountsEdit AccCashEdit, AccDefaultEdit;

    void Load(Integer vID);
    void Write();
    // The controls as the settings' JSON text (the ticked privileges in
    // list order, joined by single spaces, as Rules).
    std::string SettingsToText();
    // The text's settings into the controls; a privilege is ticked exactly
    // when Rules holds its name as a whole word in that letter case.
    void TextToSettings(const std::string& vText);
    // The settings text onto the clipboard under "text/json".
    void CopyClick();
    // The clipboard's "text/json" text into the controls after the user
    // agreed; nothing for an empty text. Nothing is saved before OK.
    void PasteClick();

protected:
    void DoBuildLinks() override;

private:
    std::vector<TprmPageItem*> FPages;
};
