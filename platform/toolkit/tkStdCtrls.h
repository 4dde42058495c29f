#pragma once

// The standard native controls: push button, single-line edit and label, each
// wrapping the matching Qt widget behind the names the framework uses.

#include "platform/toolkit/tkControls.h"

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

using TNotifyProc = std::function<void()>;

// A push button. A click runs OnClick, then hands a non-zero ModalResult to
// its form (which ends a modal form's loop). Default: Enter in its form
// presses it; Cancel: Escape does.
class TButton : public TWinControl {
public:
    TButton();
    ~TButton() override;
    std::string ClassName() const override { return "TButton"; }

    std::string Caption() const;
    void SetCaption(const std::string& Value);
    Integer ModalResult() const { return FModalResult; }
    void SetModalResult(Integer Value) { FModalResult = Value; }
    bool Default() const { return FDefault; }
    // Also makes it its form's default button.
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value);
    // What a user's press does (and Enter or Escape on the form).
    virtual void Click();

    TNotifyProc OnClick;

    QPushButton* Button() const;
    void SetParent(TWinControl* Value) override;

private:
    void RegisterWithForm();

    Integer FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
};

// A single-line edit. A PasswordChar other than NUL shows that mark for every
// character.
class TEdit : public TWinControl {
public:
    TEdit();
    std::string ClassName() const override { return "TEdit"; }

    std::string Text() const;
    void SetText(const std::string& Value);
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    void SelectAll();

    TNotifyProc OnChange;

    QLineEdit* LineEdit() const;

protected:
    // A descendant's own line edit (which it owns); no change event is wired.
    explicit TEdit(QLineEdit* Widget);

private:
    char FPasswordChar = '\0';
};

// A text label. With AutoSize it takes the size of its text, wrapping long
// lines at its current width when WordWrap is set. A caption's "&" marks an
// access key and is not shown ("&&" shows as "&").
class TLabel : public TControl {
public:
    TLabel();
    std::string ClassName() const override { return "TLabel"; }

    std::string Caption() const;
    void SetCaption(const std::string& Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    // The label fits its text now (AutoSize does it on each change).
    void AdjustBounds();

    QLabel* Label() const;

protected:
    void FontChanged() override;
    void BiDiModeChanged() override;

private:
    void ApplyAlignment();

    std::string FCaption; // as set, with its access-key marks
    bool FWordWrap = false;
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
};
