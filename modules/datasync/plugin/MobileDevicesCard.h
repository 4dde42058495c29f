#pragma once

// The mobile devices' card ("الاجهزه"): the registered devices of one kind
// (the form parameter "DeviceGuid": "QueryDevice", "BillDevice", "ERPDevice"
// or "WEBDevice"), filtered by a find text over name, device information and
// device user name. From it a device's settings are edited (the query or
// the bill device editor; a web device has none), a device is deleted,
// devices are suspended or activated together (one transaction: all of them
// or none), a newly registered handset takes over an existing device's row
// (its uploads follow it), and the kind's connection data and the devices'
// report settings open. Without a kind the card shows no links and no rows.
//
// The device picker ("تفعيل اجهزه") lists the devices of a kind; the
// replace action takes the new handset from it.

#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MobileDevicesCard {
inline constexpr const char* ActivateQuestion = "syncplug->msgActivateDevices";
inline constexpr const char* DeactivateQuestion = "syncplug->msgDeactivateDevices";
inline constexpr const char* ReplaceQuestion = "syncplug->msgReplace";
inline constexpr const char* DoneMessage = "syncplug->msgDone";
inline constexpr const char* DeleteQuestion = "Delete";
// At most this many devices are named in the suspension question.
inline constexpr size_t ListedDevices = 10;
// The picker for kind vGuid, modally: the chosen device's id, 0 unless OK.
Integer SelectMobileDevice(const std::string& vGuid);
} // namespace MobileDevicesCard

// A grid whose double click calls OnDoubleClick.
class TMobileDevicesGrid : public TdasGrid {
public:
    std::string ClassName() const override { return "TMobileDevicesGrid"; }
    std::function<void()> OnDoubleClick;
    void DblClick() override {
        TdasGrid::DblClick();
        if (OnDoubleClick) OnDoubleClick();
    }
};

class TMobileDevicesCardForm : public TdasForm {
public:
    TMobileDevicesCardForm();
    ~TMobileDevicesCardForm() override;
    std::string ClassName() const override { return "TMobileDevicesCardForm"; }

    const std::string& DeviceGuid() const { return FDeviceGuid; }

    std::unique_ptr<TMobileDevicesGrid> DataGridOwned;
    TMobileDevicesGrid& DataGrid;
    TprmCustomColumn *IDCol = nullptr, *NameCol = nullptr, *UserNameCol = nullptr, *DeviceCol = nullptr,
                     *SuspendCol = nullptr;
    TPanel FindPanel;
    TprmEdit FindEdit;

    // The kind's devices again (nothing without a kind), the current row kept.
    void Reload();
    // The current row's device id; 0 without a row.
    Integer CurrentID();
    void EditClick();
    void DeleteClick();
    void RefreshClick() { Reload(); }
    void ActivateDevicesClick() { ChangeSuspend(true); }
    void DeactivateDevicesClick() { ChangeSuspend(false); }
    // The listed devices whose suspension equals vState get its negation,
    // after the user agreed to the question naming them; nothing is asked
    // when none is listed.
    void ChangeSuspend(bool vState);
    void ReplaceDeviceClick();
    void EditConnectionClick();
    void EditReportClick();

protected:
    void DoParamsUpdated() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    std::string FDeviceGuid;
};

class TSelectMobileDevicesForm : public TdasForm {
public:
    TSelectMobileDevicesForm();
    ~TSelectMobileDevicesForm() override;
    std::string ClassName() const override { return "TSelectMobileDevicesForm"; }

    std::unique_ptr<TMobileDevicesGrid> DataGridOwned;
    TMobileDevicesGrid& DataGrid;
    TprmCustomColumn *NameCol = nullptr, *DeviceCol = nullptr;

    // The devices of kind vGuid in id order.
    void Load(const std::string& vGuid);
    // The current row's device id; 0 without a row.
    Integer SelectedDevice();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
};
