#pragma once

// The gateway's send log (unit stcUploaderLogs): ShowUploaderLogs asks the
// bill-sending gateway for its log entries and pages through them in a modal
// dialog, one entry at a time; paging wraps round at both ends. Nothing is
// shown when the settings are incomplete, the gateway does not answer or it
// has no entries. Main thread only.

#include "modules/stock/controls/stcCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsImageButtons.h"

#include "platform/rtl/rtlTypes.h"

class TDON_Array;

namespace stcUploaderLogs {
inline constexpr std::string_view Caption = "تصدير الفواتير";
} // namespace stcUploaderLogs

class TstcUploaderLogsForm : public TstcForm {
public:
    TstcUploaderLogsForm();
    ~TstcUploaderLogsForm() override;
    std::string ClassName() const override { return "TstcUploaderLogsForm"; }

    // The entries shown (not owned; read while the dialog is shown) and the
    // position; Load shows entry Index.
    void SetData(const TDON_Array* vData) { FData = vData; }
    Integer Index() const { return FIndex; }
    void SetIndex(Integer vIndex) { FIndex = vIndex; }
    void Load();
    // The next entry, the first after the last; the previous one, the last
    // before the first.
    void IncIndex();
    void DecIndex();
    void NextBtnClick() { IncIndex(); }
    void PriorBtnClick() { DecIndex(); }

    TprmEdit IDEdit;
    TprmEdit UIDEdit;
    TprmEdit NameEdit;
    TprmEdit APINameEdit;
    TprmEdit CreateDateEdit;
    TprmMemo MsgMemo;
    TprmButton NextBtn;
    TprmButton PriorBtn;
    TprmCloseBtn prmCloseBtn1;

protected:
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    Integer Count() const;
    Integer FIndex = 0;
    const TDON_Array* FData = nullptr;
};

// The log of the gateway whose settings the session's firm keeps, in the
// dialog; false when nothing was shown.
bool ShowUploaderLogs();
