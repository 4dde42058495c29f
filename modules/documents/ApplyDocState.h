#pragma once

// Applying a workflow move to a record and showing a past one: the dialog
// TApplyDocStateForm (the move's note, descriptor values and signature) and
// the routines that run it. A move is one transaction: the stage item
// ("DocStageItems"), its descriptor values under "DocStageItems" and the new
// item's id, its signature bound to the move (TDocStateInfo::Hash), the
// managing form's own writes and the route's document action; any failure
// leaves none of them. Main thread only.

#include "modules/documents/vqrDBCtrlsWorkflow.h"
#include "modules/documents/vqrGrids.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace ApplyDocState {
inline constexpr std::string_view ApplyCaption = "تطبيق حالة";
inline constexpr std::string_view ShowCaption = "الحالة";
// When the user no longer holds the record's check-out.
inline constexpr std::string_view LostCheckOutMessage = "تم تعديل حجز الوثيقة";
} // namespace ApplyDocState

// Right to left, 728 x 410: the move's caption across the top, the record,
// the stages, sign and user (read-only), the note, the descriptor values, the
// signature and its button, OK and Cancel, a status bar of three panels.
class TApplyDocStateForm : public TvqrForm {
public:
    TApplyDocStateForm();
    ~TApplyDocStateForm() override;
    std::string ClassName() const override { return "TApplyDocStateForm"; }

    const TDocStateInfo& DocInfo() const { return FDocInfo; }
    // Shows the record and the move, and lists the descriptors of the move's
    // group (a new move) or of the stage item StageID.
    void SetInfo(const TDocStateInfo& vInfo);
    // The move, in one transaction of the ERP session; its DstmID. On any
    // failure nothing remains and the error propagates.
    Int64 WriteDocState();
    // The stage item StageID into the dialog: stages, sign, user, note,
    // caption, the signature only when it verifies against the item's own
    // move, its descriptor values; nothing for an item that does not exist.
    void ReadDocState();
    // The signature pad in the sign's colour over the present signature.
    void ESignBtnClick();

    // The signature shown; nullptr for none.
    const TBitmap* Signature() const { return FSignature.get(); }
    void SetSignature(std::unique_ptr<TBitmap> vSignature);

    TLabel CaptionLbl;
    TvqeMunimentsEdit MunEdit;
    TprmEdit NameEdit;
    TvqrArcStagesEdit FromStageEdit;
    TvqrArcStagesEdit ToStageEdit;
    TvqrAcsSignsEdit AcsSignsEdit;
    TvqeUsersEdit UserEdit;
    TprmEdit NoteEdit;
    TImage ESignImage;
    TprmImageButton ESignBtn;
    TprmImageButton OKBtn;
    TprmImageButton CancelBtn;
    TpmrStatusBar StatusBar;
    TvqrDurDescriptorsGrid& DurDescriptorsGrid() { return *FDurDescriptorsGrid; }

protected:
    // With OK, the descriptor values must be complete.
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    std::unique_ptr<TvqrDurDescriptorsGrid> FDurDescriptorsGrid;
    std::unique_ptr<TBitmap> FSignature;
    TDocStateInfo FDocInfo;
};

namespace ApplyDocState {
// The move of vInfo in the dialog. Cancel: false, nothing written. OK: the
// move written while the user still holds the record's check-out, else
// "تم تعديل حجز الوثيقة" and nothing written; true in both cases.
bool DoApplyDocState(const TDocStateInfo& vInfo);
// The stage item vInfo.StageID read-only (OK only); false for StageID 0,
// else whether it closed with OK.
bool DoShowDocState(const TDocStateInfo& vInfo);
} // namespace ApplyDocState
