#pragma once

// The POS user options dialog (unit vqposUserOptions): one POS user's
// password, rule, default document, language, discount rate and flags, as
// the text of his options profile (TvqposUserOptions) that VqposUsers keeps.
// The password is shown masked and stored enciphered; an unchanged password
// is kept as stored. A profile's values the dialog has no control for
// (AllowReturns, AllowDiscount) are kept. Main thread only.

#include "modules/datasync/controls/dasDBCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>

class TUserOptionsForm : public TdasForm {
public:
    TUserOptionsForm();
    ~TUserOptionsForm() override;
    std::string ClassName() const override { return "TUserOptionsForm"; }

    // Fills the controls from the options text vOptions ("" for a new user).
    void Load(const std::string& vOptions);
    // The options text: the loaded profile with the controls' values.
    std::string Save();

    TprmEdit PasswordEdit;
    TVqposRulesEdit RulesEdit;
    TprmComboBox DefMunimentBox;
    TprmEdit LanguageEdit;
    TprmEdit DiscountRateEdit;
    TprmCheckBox AdminChk, ModeratorChk, AllowExitChk, LeftHandedChk, UseForeignNameChk;
    TButton OKBtn;
    TButton CancelBtn;

private:
    void FormCreate();

    std::string FLoaded;        // the options text loaded
    std::string FShownPassword; // the password as the edit was given it
};

namespace vqposUserOptions {

inline constexpr const char* Caption = "خيارات مستخدم";

// Opens the dialog on vOptions; with OK vOptions becomes the edited text and
// the answer is true, else vOptions stays as it was.
bool DoEditUserOptions(std::string& vOptions);

} // namespace vqposUserOptions
