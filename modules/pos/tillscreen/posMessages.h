#pragma once

// The touch message box: a text filling the dialog and two touch buttons,
// the second shown only when it has a caption.

#include "modules/pos/tillcore/posCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>

class TposMessagesForm : public TposForm {
public:
    TposMessagesForm();
    std::string ClassName() const override { return "TposMessagesForm"; }

    TLabel _MsgLbl;
    TposButton OkBtn;
    TposButton CancelBtn;
};

namespace posMessages {
// Shows vMsg with OK (vOkCaption) and, when vCancelCaption is not empty, a
// second button; vColor (unless clDefault) colours the dialog. True when it
// ended with OK.
bool ShowMessage(const std::string& vMsg, const std::string& vOkCaption, const std::string& vCancelCaption,
                 TColor vColor = clDefault);
} // namespace posMessages
