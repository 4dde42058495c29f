#pragma once

// The text of one attachment in a small dialog from which it is copied:
// pictures read through the OCR dialog, other files through the extractor
// the core's indexing service keeps for their extension.

#include "modules/documents/vqrDBCtrls.h"

#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkMemo.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace ViewAttText {

inline constexpr std::string_view Caption = "النص";

} // namespace ViewAttText

// Fixed, right to left, 610 x 454: the read-only memo over 610 x 401 (each
// paragraph in the direction of its own script, from that side), a status
// bar of two panels, "اغلاق" (cancel) and "نسخ" (copy, then OK).
class TViewAttTextForm : public TvqrForm {
public:
    TViewAttTextForm();
    ~TViewAttTextForm() override;
    std::string ClassName() const override { return "TViewAttTextForm"; }

    // The memo's whole text on the clipboard, then the dialog closes with OK.
    void CopyBtnClick();

    TMemo Memo;
    TpmrStatusBar StatusBar;
    TButton CloseBtn;
    TButton CopyBtn;

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    static void FollowTextDirection(QPlainTextEdit& vEdit);
};

namespace ViewAttText {

// The text of attachment vID in the dialog; true when the user copied it.
// Nothing is shown (false) for 0, no row, empty bytes or no text. Errors of
// the statement, the download or the extractor reach the caller.
bool DoViewAttText(Int64 vID);
// vText in the dialog; true when the user copied it.
bool DoViewAttText(const std::string& vText);

} // namespace ViewAttText
