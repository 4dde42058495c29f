#pragma once

// The text template editor: a name and a multi-line message whose context
// menu offers the variables registered for the template's class; "%" +
// name + "%" goes in at the caret. Main thread only.

#include "modules/agenda/agnDBForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkMenus.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

class TagnHTMLTemplate;

namespace agnTEXTTemplates {

inline constexpr std::string_view Caption = "نموذج";
inline constexpr std::string_view EmptyNameMsg = "agenda->msgEmptyName";
inline constexpr std::string_view EmptyTextMsg = "agenda->msgEmptyText";

} // namespace agnTEXTTemplates

class TagnTEXTTemplatesForm : public TagnForm {
public:
    TagnTEXTTemplatesForm();
    ~TagnTEXTTemplatesForm() override;
    std::string ClassName() const override { return "TagnTEXTTemplatesForm"; }

    TagnHTMLTemplate* TextTemplate() const { return FTemplate; }
    // Shows the template's name and body and fills the variables menu of its
    // class. Not owned.
    void SetTextTemplate(TagnHTMLTemplate* Value);
    // "%" + vName + "%" at the message's caret, replacing a selection.
    void InsertVariable(const std::string& vName);

    TprmEdit NameEdit;
    TprmMemo MessageEdit;
    TButton OKBtn;
    TButton CancelBtn;
    // The message's context menu: one entry per variable of the class, in
    // registration order, captioned with its title.
    TPopupMenu VariablesMenu;

protected:
    // OK: an empty name or message is a warning.
    void DoInitCloseValidators(Integer vCloseMode) override;
    // An accepted OK saves the template (UpdateHTMLTemplate) and the
    // template object takes the name and the message.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    TagnHTMLTemplate* FTemplate = nullptr;
};

namespace agnTEXTTemplates {

// A new empty template of the class in the editor; true when confirmed
// and saved.
bool DoEditTextTemplate(Integer vClass);
// The template in the editor; true when confirmed and saved.
bool DoEditTextTemplate(TagnHTMLTemplate* vTemplate);

} // namespace agnTEXTTemplates
