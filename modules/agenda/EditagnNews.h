#pragma once

// The news card: an item's text, group code, priority and active flag. A
// new item belongs to the news list (GUID) it was made from. Main thread only.

#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace EditagnNews {

inline constexpr std::string_view Caption = "الخبر";
inline constexpr std::string_view TextEmptyMsg = "يجب ادخال نص";

// The card of the item vID (0: a new item of the list vGuid); true when
// closed with OK, the item then written.
bool DoEditNews(Int64 vID, const std::string& vGuid);

} // namespace EditagnNews

class TEditagnNewsForm : public TvqeForm {
public:
    TEditagnNewsForm();
    ~TEditagnNewsForm() override;
    std::string ClassName() const override { return "TEditagnNewsForm"; }

    // The item into the card (nothing read for 0).
    void Load(Int64 vID, const std::string& vGuid);
    // Updates the item, or inserts it into the list's GUID.
    void Write();
    Int64 ID() const { return FID; }

    TprmEdit TextEdit;
    TprmEdit GroupCodeEdit;
    TprmSpinEdit PriorityEdit;
    TprmCheckBox IsActiveChk;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    Int64 FID = 0;
    std::string FGuid;
};
