#pragma once

// The run dialog of the bill serials (unit EditSerialCoding): the first
// serial of a numbered run and how many serials it gives. Main thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace EditSerialCoding {

inline constexpr std::string_view Caption = "ترميز";

// The dialog with vSerial and vCount shown; on OK both are taken back and
// the answer is whether the count is not 0; Cancel answers false and
// changes neither.
bool ShowCoding(std::string& vSerial, Integer& vCount);

} // namespace EditSerialCoding

class TEditSerialCodingForm : public TvqeForm {
public:
    TEditSerialCodingForm();
    ~TEditSerialCodingForm() override;
    std::string ClassName() const override { return "TEditSerialCodingForm"; }

    // The count typed; 0 for what is not a whole number.
    Integer Count() const;

    TprmEdit SerialEdit;
    TprmEdit CountEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "stocks"; }
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }
};
