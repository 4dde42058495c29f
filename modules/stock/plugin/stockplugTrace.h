#pragma once

// Drug track and trace in the client (the stock menu's tools): the screen of
// the firm's track-and-trace settings and the screen of the answers the
// service gave for the firm's bills.
//
// - TstockplugTraceSettingsForm: which descriptors hold a material's GTIN,
//   an account's GLN and a bill's doctor and patient ids, from which bill
//   date on bills are reported, and the login of each reporting warehouse
//   (its GLN, user, password and whether it reports as a distributor). A
//   password typed is kept enciphered by the settings and never shown; a
//   login saved again without one keeps the password it had.
// - TstockplugTraceBondsForm: the answers of one kind (sent, refused, without
//   barcodes, packages, transfer cancellations) stored with the bills dated
//   in a range, one row per product (TsfdaBondsGrid); the bills not reported
//   yet are sent from there (TsfdaSyncer), and a row's indicator opens its bill.
//
// Main thread only; statements run on the ERP session's transaction.

#include "modules/stock/controls/stcCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <vector>

class TSeedItems;
class TsfdaBondsGrid;
class TsfdaSettings;

namespace stockplugTrace {

inline constexpr const char* SettingsSeed = "stockplugTraceSettings";
inline constexpr const char* SettingsCaption = "اعدادات التتبع الدوائي";
inline constexpr const char* BondsSeed = "stockplugTraceBonds";
inline constexpr const char* BondsCaption = "نتائج التتبع الدوائي";

// The two screens' entries in the stock menu's tools, once.
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace stockplugTrace

class TstockplugTraceSettingsForm : public TstcForm {
    std::unique_ptr<TsfdaSettings> FSettings;
    // Made first: LoginsList names it.
    std::unique_ptr<TprmListBox> FLoginsList;

public:
    TstockplugTraceSettingsForm();
    ~TstockplugTraceSettingsForm() override;
    std::string ClassName() const override { return "TstockplugTraceSettingsForm"; }

    // The stored settings again, shown.
    void LoadSettings();
    // The chosen warehouse's login shown in the login's edits (the password left empty).
    void ShowLogin();
    // The login's edits become the chosen warehouse's login.
    void SetLoginClick();
    // The chosen warehouse has no login any more.
    void DeleteLoginClick();
    // The descriptors, the start date and the logins stored.
    void SaveClick();
    // The settings as the screen holds them.
    const TsfdaSettings& Settings() const { return *FSettings; }

    TprmComboBox GTINBox, GLNBox, DoctorBox, NationalBox;
    TprmDateEdit StartDateEdit;
    TprmComboBox WarehouseBox;
    TprmEdit WhrGLNEdit, UserEdit, PassEdit;
    TprmCheckBox IsWarehouseChk;
    TButton SetLoginBtn, DeleteLoginBtn, SaveBtn;
    TprmListBox& LoginsList;

protected:
    void DoShow() override;

private:
    void ShowLogins();
    // The logins but the chosen warehouse's, each as its JSON text; vOld
    // gets that warehouse's stored password.
    std::vector<std::string> OtherLogins(Integer vWarehouse, std::string& vOld) const;
};

class TstockplugTraceBondsForm : public TstcForm {
    std::unique_ptr<TsfdaBondsGrid> FGrid;

public:
    TstockplugTraceBondsForm();
    ~TstockplugTraceBondsForm() override;
    std::string ClassName() const override { return "TstockplugTraceBondsForm"; }

    // The chosen kind of answers of the bills dated in the range.
    void LoadClick();
    // The bills not reported yet sent to the service, then the answers again.
    void SyncClick();

    TprmComboBox NameBox;
    TprmDateEdit FromDateEdit, ToDateEdit;
    TButton LoadBtn, SyncBtn;
    TsfdaBondsGrid& Grid;

protected:
    void DoShow() override;
};
