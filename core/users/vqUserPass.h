#pragma once

// The client's log-in dialog (unit vqUserPass).
//
// vqUserPass::SelectUserPass asks for a user name and a password before the
// caller opens a database session: the server and the database of the bag
// stand in the status bar, its "UserName" prefills the user-name edit. A
// finger checked on the active fingerprint device while the dialog is the
// active form closes it as OK does; the caller then finds the device and the
// captured sample in the bag as "FPDevice" (object) and "FPFMD" (text) and
// has the session verify the sample against the user's enrolled templates.
//
// The dialog remembers nothing: it keeps no defaults profile, writes no
// option or file, and hands the password only to its caller. OK is refused
// while the user name is empty ("يجب ادخال اسم المستخدم"); an empty password is
// accepted. TvqCustomUserPassForm holds what this dialog and the larger one
// of vqDBUserPass share. Main thread only.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <array>
#include <memory>
#include <string>

// The user-name and password edits, OK and Cancel, the fingerprint that
// closes the dialog and the check of the user name on OK.
class TvqCustomUserPassForm : public TvqForm {
public:
    ~TvqCustomUserPassForm() override;
    std::string ClassName() const override { return "TvqCustomUserPassForm"; }

    TLabel* UserPassLbl() const { return FUserPassLbl.get(); }
    TprmEdit* UserNameEdit() const { return FUserNameEdit.get(); }
    TprmEdit* PasswordEdit() const { return FPasswordEdit.get(); }
    TButton* OKButton() const { return FOKBtn.get(); }
    TButton* CancelButton() const { return FCancelBtn.get(); }
    // The device that reported the last checked finger (not owned); nullptr
    // until a finger is checked.
    TCustomFingerPrintDevice* Device() const { return FDevice; }
    // The sample that device captured; empty until a finger is checked.
    const std::string& FMD() const { return FFMD; }
    // The edit that takes the focus when the dialog shows: the password edit
    // when a user name is filled in, else the user-name edit.
    TprmEdit* FirstFocus() const;

    // The forms keep no saved defaults.
    std::string DefaultsProfileName() override { return {}; }

    // Shows the form modally. On OK: vUserName and vPassword get the edits'
    // texts, the bag "FPDevice" (the device, null without a finger) and
    // "FPFMD" (the sample); true. Any other result changes nothing; false.
    bool Execute(std::string& vUserName, std::string& vPassword, IMiscParams& vParams);

protected:
    // Caption "دخول", a dialog centred on the main form, the shared controls
    // made and named; the derived form places them.
    TvqCustomUserPassForm();

    // The hook's work, then the device and sample kept and the result OK,
    // which closes the dialog through the close check.
    void DoFPCheck(TCustomFingerPrintDevice* vDevice, const std::string& vData, Integer vQuality) override;
    // On OK: an error item "يجب ادخال اسم المستخدم" on the user-name edit while it is empty.
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoShow() override;
    // Gives every control the form's reading order and mirrors the layout
    // when it reads right to left (the forms place their controls left to right).
    void MirrorForReading();

private:
    std::unique_ptr<TLabel> FUserPassLbl;
    std::unique_ptr<TprmEdit> FUserNameEdit;
    std::unique_ptr<TprmEdit> FPasswordEdit;
    std::unique_ptr<TButton> FOKBtn;
    std::unique_ptr<TButton> FCancelBtn;
    TCustomFingerPrintDevice* FDevice = nullptr;
    std::string FFMD;
};

// The log-in dialog of the client: heading, the two edits, OK and Cancel, and
// a status bar whose panel 0 shows the server and panel 1 the database.
class TvqUserPassForm : public TvqCustomUserPassForm {
public:
    TvqUserPassForm();
    ~TvqUserPassForm() override;
    std::string ClassName() const override { return "TvqUserPassForm"; }

    TPanel* StatusBar() const { return FStatusBar.get(); }
    // The text of status panel 0, 1 or 2.
    std::string StatusText(Integer vIndex) const;
    void SetStatusText(Integer vIndex, const std::string& vText);

private:
    std::unique_ptr<TPanel> FStatusBar;
    std::array<std::unique_ptr<TPanel>, 3> FPanels;
};

namespace vqUserPass {

// The dialog for the bag's "DBHost", "DBName" (upper case) and "UserName";
// see TvqCustomUserPassForm::Execute.
bool SelectUserPass(std::string& vUserName, std::string& vPassword, const std::shared_ptr<IMiscParams>& vParams);

} // namespace vqUserPass
