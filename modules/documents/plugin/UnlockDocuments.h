#pragma once

// The unlock dialog: the records users hold checked out, and on OK the
// check-outs of the ticked rows released (for a user who may release them:
// an administrator or the holder of "UnlockDocuments"). Cancel releases
// nothing. Main thread only.

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrDBCtrlsWorkflow.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace UnlockDocuments {
inline constexpr std::string_view Caption = "الغاء حجز الوثائق";
} // namespace UnlockDocuments

class TUnlockDocumentsForm : public TvqrForm {
    std::unique_ptr<TvqrMunLockedGrid> FDlgGrid;

public:
    TUnlockDocumentsForm();
    ~TUnlockDocumentsForm() override;
    std::string ClassName() const override { return "TUnlockDocumentsForm"; }

    // The number the last OK released.
    Integer Released() const { return FReleased; }

    TLabel GridLabel;
    TvqrMunLockedGrid& DlgGrid;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoShow() override;
    // With OK pressed the ticked rows are released; a refusal is told and the dialog stays.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    Integer FReleased = 0;
};
