#pragma once

// What the settings dialogs of the SMS sender kinds share (units
// agnEditGSMSMSSender, agnEditTwilioSMSSender, agnEditSIPSMSSender and
// agnEditURLSMSSender): a fixed dialog in the reading direction of the
// application with labelled rows, "موافق" and "إلغاء" below them. Text edits
// read left to right whatever the dialog's direction (numbers, hosts and keys
// are Latin). A dialog edits the sender object it is given: OK writes the
// trimmed texts back, Cancel leaves the sender as it was, and nothing is saved
// to the database (the caller stores the sender's settings). Its checks run
// only on OK; their errors keep the dialog open. Main thread only.

#include "modules/agenda/agnDBForms.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPickers.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>
#include <typeinfo>

class TprmCustomSMSSender;

namespace agnEditSMSSender {

inline constexpr std::string_view OptionsCaption = "خيارات";
inline constexpr const char* InvalidNumberMsg = "agenda->msgInvalidNumber";
inline constexpr const char* InvalidLocalCodeMsg = "agenda->msgInvalidLocalCode";

// Whether a "Local Code" is acceptable: empty, or beginning with "+" once
// trimmed.
bool IsValidLocalCode(std::string_view vCode);

// vSender as T; the framework's invalid-cast error for none or another kind.
template <class T> T& SenderAs(TprmCustomSMSSender* vSender) {
    T* sender = dynamic_cast<T*>(vSender);
    if (sender == nullptr) throw EInvalidCast("Invalid class typecast");
    return *sender;
}

} // namespace agnEditSMSSender

class TagnEditSMSSenderForm : public TagnForm {
public:
    ~TagnEditSMSSenderForm() override;
    std::string ClassName() const override { return "TagnEditSMSSenderForm"; }

    TButton OKBtn;
    TButton CancelBtn;

    // Shows the dialog modally; true when it closed with OK (the sender then
    // holds the edits).
    bool Execute();

protected:
    TagnEditSMSSenderForm();

    // The next row: a text edit labelled vLabel, read left to right.
    void AddEdit(TprmCustomEdit& vEdit, const char* vName, const char* vLabel);
    // The next row: a combo box of one serial-port setting.
    void AddCombo(TComComboBox& vCombo, const char* vName, const char* vLabel, TComProperty vProperty);
    // Names the dialog, gives it its caption and the size of its rows, puts
    // OK and Cancel below them and mirrors the layout when it reads right to
    // left; the last step of a dialog's constructor.
    void Finish(const char* vName, std::string_view vCaption);
    // An error on vEdit unless it holds an acceptable local code.
    static void CheckLocalCode(TprmEdit& vEdit);

    // Writes the dialog's values into its sender.
    virtual void DoAccept() = 0;
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    Integer FNextTop = 12;
    Integer FOrder = 0;
};
