#pragma once

// The code dialog (unit SelectCode): a start code and a code length from 2
// to 10, as the chart-of-accounts re-coding asks for them. An empty code is
// refused on OK and the dialog stays open. Main thread only.

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>

class TSelectCodeForm : public TvqrForm {
public:
    TSelectCodeForm();
    ~TSelectCodeForm() override;
    std::string ClassName() const override { return "TSelectCodeForm"; }

    TprmEdit CodeEdit;
    TprmSpinEdit CodeLengthEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoInitCloseValidators(Integer vCloseMode) override;
};

namespace SelectCode {
inline constexpr const char* Caption = "اختيار الرمز";
inline constexpr const char* EmptyCodeMsg = "يجب ادخال اسم الرمز";

// On OK the code typed and its length; on Cancel "" and 0.
bool DoSelectCode(std::string& vCode, Integer& vLength);
} // namespace SelectCode
