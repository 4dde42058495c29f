#pragma once

// The data keyboard of a data-aware touch edit: the text typed, the row of
// the edit's table it finds (touched, its text is typed), an on-screen
// keyboard, and OK, Cancel, search and apply buttons.

#include "modules/pos/tillcore/posCtrls.h"
#include "modules/pos/tillcore/posKeyboards.h"
#include "modules/pos/tilldata/posDBCtrls.h"
#include "modules/pos/tillscreen/posKeyboardForms.h"

#include <functional>
#include <string>

class TposDBKeyboardForm : public TposForm {
public:
    TposDBKeyboardForm();
    std::string ClassName() const override { return "TposDBKeyboardForm"; }

    TposEdit DisplayEdit;
    TposEdit FoundEdit;
    TposKeyboard POSKeyboard;
    TposButton SearchBtn;
    TposButton ApplyBtn;
    TposButton CancelBtn;
    TposButton OkBtn;

    TposDBEdit* Edit() const { return FEdit; }
    // The edit whose table is searched (not owned), its text shown.
    void SetEdit(TposDBEdit* Value);
    const std::string& Text() const { return FText; }
    const TposLookupItem& Item() const { return FItem; }

    // Backspace removes the last character, anything else is appended; then
    // the text is shown and searched.
    void KeyPressed(const std::string& S);
    // The row the edit finds for the text, shown below it.
    void Search();
    void KeyPress(char16_t& Key) override;

    // Set by nobody here; the search and apply buttons act only with them.
    TOnSearchEvent FOnSearchEvent;
    std::function<void(bool& Resume, const TposLookupItem& vNameItem)> FOnApplyEvent;

private:
    TposLookupItem FItem;
    std::string FText;
    TposDBEdit* FEdit = nullptr;
};

namespace posDBKeyboardForms {
// True when the dialog ended with OK; the edit's text is then the text shown.
bool ShowDBKeyboardForm(TposDBEdit& Edit);
} // namespace posDBKeyboardForms
