#pragma once

// The mobile devices' report settings ("الجهاز"): one firm-wide layout of the
// bills and notices a device prints, kept as the JSON text of a settings list
// (TprmExSettings) in the registry row ("Profile", 0, "DeviceReport"): the
// header text and logo, the QR switches, the printed bill columns, the
// footer, the notices' texts and the account descriptors that give a
// customer's tax name, tax number and address. The company's name and tax
// number are copied from the options when the settings are saved.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/controls/prmLabelControl.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace EditDeviceReport {
inline constexpr const char* RegistrySection = "Profile";
inline constexpr const char* RegistryName = "DeviceReport";
// The editor, modally; written on OK, which the call answers.
bool EditDeviceReport();
} // namespace EditDeviceReport

class TEditDeviceReportForm : public TdasForm {
public:
    TEditDeviceReportForm();
    ~TEditDeviceReportForm() override;
    std::string ClassName() const override { return "TEditDeviceReportForm"; }

    TprmPageControl PageControl;
    // "عام"
    TprmMemo HeaderMemo;
    TLabel HeaderLbl, LogoLbl, CompanyNameLbl, CompanyTaxNumberLbl;
    TImage LogoImage;
    TprmButton LoadLogoBtn, ClearLogoBtn;
    TprmCheckBox BilPrintQRChk, PayPrintQRChk;
    // "الفواتير"
    TaccDescriptorsEdit DscTaxNameEdit, DscTaxNumberEdit, DscAddressEdit;
    TprmEdit DealerTextEdit;
    std::unique_ptr<TprmListBox> ColumnsListOwned;
    TprmListBox& ColumnsList;
    TLabel FooterLbl;
    TprmMemo FooterMemo;
    // "الاشعارات"
    TprmEdit DebitTextEdit, CreditTextEdit;
    TprmLabelControl InfoControl;

    void Load();
    void Write();
    void LoadLogoBtnClick();
    void ClearLogoBtnClick();
    // The picture of that file as the logo; a file that does not load
    // raises and leaves the logo as it was.
    void LoadLogo(const std::string& vFileName);

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }

private:
    std::vector<TprmPageItem*> FPages;
};
