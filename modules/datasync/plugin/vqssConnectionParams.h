#pragma once

// The connection data of one kind of mobile device ("البيانات"): the data key
// the firm holds for the kind, and the database server's data the devices
// are to reach, registered anew with the mobile-data registry
// (TvqMobileDataManager), which answers a key or an error. Address, port and
// user are kept as firm-wide profile values ("vqssHost", "vqssPort",
// "vqssUser"); database name, password and service port are not kept.
//
// Safety: the password edit starts empty (the session's own password is
// never offered to be sent away); a login that is, or belongs (however
// indirectly) to, a superuser or a role that may create roles, replicate,
// pass row security or read, write or run server files is refused before
// anything is sent, so the devices get a login of their own; the registered
// set is never logged.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <string>

namespace vqssConnectionParams {
inline constexpr const char* HostProfile = "vqssHost";
inline constexpr const char* PortProfile = "vqssPort";
inline constexpr const char* UserProfile = "vqssUser";
inline constexpr const char* CopiedText = "Copied ....";
inline constexpr const char* StrongLoginMsg = "syncplug->msgMobileLoginTooStrong";
// The dialog for device kind vGuid, modally; true when it closed with OK.
bool EditConnectionParams(const std::string& vGuid);
} // namespace vqssConnectionParams

// The key's label: a press reaches OnPress.
class TvqssKeyLabel : public TprmLabel {
public:
    std::string ClassName() const override { return "TvqssKeyLabel"; }
    std::function<void(TMouseButton)> OnPress;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        TprmLabel::MouseDown(Button, Shift, X, Y);
        if (OnPress) OnPress(Button);
    }
};

class TvqssConnectionParamsForm : public TvqeForm {
public:
    TvqssConnectionParamsForm();
    ~TvqssConnectionParamsForm() override;
    std::string ClassName() const override { return "TvqssConnectionParamsForm"; }

    std::string FGuid;
    TvqssKeyLabel DataKeyLbl;
    TprmEdit ServerDataEdit, ServerHostEdit, ServerPortEdit, ServerUserEdit, ServerPassEdit, ServicePortEdit;

    // The stored key and the connection's data into the controls.
    void FormShow();
    // A left press on a label holding a key copies the key as text.
    void DataKeyLblMouseDown(TMouseButton vButton);
    // Each empty required field is reported; with none, Save.
    void UpdateConnectionDataClick();
    void Save();

protected:
    std::string SupportLangSource() override { return "Syncplug"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
};
