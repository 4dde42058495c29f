#pragma once

// The touch number pad: the number typed on a pay edit (with the amount due
// and the change when one is given) over a calculator keyboard, with OK,
// Cancel, and a continue and a per-cent button shown when asked.

#include "modules/pos/tillcore/posCtrls.h"
#include "modules/pos/tillcore/posKeyboards.h"
#include "modules/pos/tillscreen/posExCtrls.h"
#include "platform/rtl/rtlCurrency.h"

#include <string>

enum TNumberShowButton : int { nsbShowPercent, nsbShowContinue, nsbPassword };
using TNumberShowButtons = TSet<TNumberShowButton, 8>;

class TposNumberKeysForm : public TposForm {
public:
    TposNumberKeysForm();
    std::string ClassName() const override { return "TposNumberKeysForm"; }

    TposPayEditEdit DisplayEdit;
    TposKeyboard posKeyboard;
    TposButton OkBtn;
    TposButton CancelBtn;
    TposButton ContinueBtn;
    TposButton PercentValueBtn;

    const std::string& Number() const { return FNumber; }
    // The text the display starts with; the first digit typed replaces it.
    void SetNumber(const std::string& Value);
    // Backspace, Tab (Ignore), Enter (OK), Escape (Cancel), "." once, the
    // digits and "C" (clear); anything else is ignored.
    void ProcessKey(char16_t Key);
    void KeyPress(char16_t& Key) override;

private:
    void ShowNumber();

    std::string FNumber;
    bool FFresh = true;
};

namespace posNumberKeys {
// OK: vText is the number shown ("%" at its end while the per-cent button is
// down); continue: vText is "-1"; both true. vValue is the amount due.
bool DoGetValue(const std::string& vCaption, Currency vValue, std::string& vText, bool vShowPercent);
// vResult is the number typed (-1 for continue), 0 when cancelled.
bool DoGetValue(const std::string& vCaption, Currency vValue, Currency& vResult);
// vNumber is the number typed on OK or Ignore.
bool ShowNumberKeys(std::string& vNumber, const std::string& vCaption, TNumberShowButtons vShow);
// Edits the number edit's text; true on OK.
bool ShowNumberKeys(TposNumberEdit& Edit, bool vShowPercent);
} // namespace posNumberKeys
