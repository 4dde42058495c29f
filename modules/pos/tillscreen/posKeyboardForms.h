#pragma once

// The touch text keyboard: a display of the text typed over an on-screen
// keyboard, with OK and Cancel, and a search and an apply button shown only
// with their handlers. Typed from the on-screen keys or the physical
// keyboard; Tab ends it with Ignore (accept and go on).

#include "modules/pos/tillcore/posCtrls.h"
#include "modules/pos/tillcore/posKeyboards.h"

#include <functional>
#include <string>

enum TposProcessResult : int { prorNone, prorEnter, prorContinue, prorEscape };

// Looks vFind up and sets vNameItem to the name of the item found (empty for none).
using TOnSearchEvent = std::function<void(const std::string& vFind, bool Multi, std::string& vNameItem)>;
// Acts on the item found.
using TOnApplyEvent = std::function<void(bool& Resume, const std::string& vNameItem)>;

class TposKeyboardForm : public TposForm {
public:
    TposKeyboardForm();
    std::string ClassName() const override { return "TposKeyboardForm"; }

    TposEdit DisplayEdit;
    TposKeyboard POSKeyboard;
    TposButton OkBtn;
    TposButton CancelBtn;
    TposButton ApplyBtn;
    TposButton SearchBtn;

    const std::string& Text() const { return FText; }
    // The text typed so far, shown.
    void SetText(const std::string& Value);
    const std::string& NameItem() const { return FNameItem; }
    // The handlers; the search and apply buttons show only with theirs.
    void SetHandlers(TOnSearchEvent OnSearch, TOnApplyEvent OnApply);

    // Backspace removes the last character; a text from the space up is
    // appended; then the text is shown and searched.
    void KeyPressed(const std::string& S);
    // With a search handler: the name found for the text (empty for none).
    void Search();
    // With an apply handler and a name found: applies it and empties the text.
    void Apply();
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;

private:
    void OkClick();
    void SearchClick();
    void ScreenKey(const std::string& Value);

    std::string FNameItem;
    std::string FText;
    TOnSearchEvent FOnSearchEvent;
    TOnApplyEvent FOnApplyEvent;
    char16_t FHighSurrogate = 0;
};

namespace posKeyboardForms {
// vText without its last character (a whole surrogate pair), as backspace
// leaves it; empty stays empty.
std::string WithoutLastCharacter(const std::string& vText);
// The keyboard dialogs' common face on vForm: the green display at the top,
// the on-screen keyboard vKeyboardTop from the top, and the row of OK,
// apply, search and cancel buttons vButtonsTop from the top.
void PlaceKeyboardFace(TposForm& vForm, TposEdit& vDisplay, TposKeyboard& vKeyboard, Integer vKeyboardTop,
                       TposButton& vOk, TposButton& vApply, TposButton& vSearch, TposButton& vCancel,
                       Integer vButtonsTop);
// The search-and-apply keyboard: true when it ended with OK or Ignore, and
// then vNameItem is the name found last.
bool ShowKeyboardForm(const std::string& vText, std::string& vNameItem, const std::string& vCaption,
                      TOnSearchEvent OnSearch, TOnApplyEvent OnApply);
// The plain keyboard: on OK (vResult prorEnter) or Ignore (prorContinue)
// vText is the text typed and the answer true; else vResult is prorEscape.
bool ShowKeyboardForm(std::string& vText, TposProcessResult& vResult, const std::string& vCaption);
// Edits the edit's text (a password edit's hidden); true on OK.
bool ShowKeyboardForm(TposEdit& Edit);
// True only when the text was confirmed with OK.
bool DoGetString(const std::string& vCaption, std::string& vText);
} // namespace posKeyboardForms
