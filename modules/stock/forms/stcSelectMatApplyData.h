#pragma once

// The dialog that asks for a category, a material class and a department to
// apply to materials (unit stcSelectMatApplyData). DoSelectMatApplyData shows
// it modally; OK hands the three choices back, an empty one as 0, and leaves
// the cost way alone; Cancel changes nothing. Main thread only.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include "platform/rtl/rtlTypes.h"

#include <string>

// What is applied to materials; 0 is "not chosen".
struct TMatApplyData {
    Integer Category = 0;
    Integer MatClass = 0;
    Integer CostWay = 0;
    Integer Department = 0;

    // Nothing chosen of category, class and department (the cost way aside).
    bool Empty() const { return Category == 0 && MatClass == 0 && Department == 0; }
};

class TstcSelectMatApplyDataForm : public TstcForm {
public:
    TstcSelectMatApplyDataForm();
    ~TstcSelectMatApplyDataForm() override;
    std::string ClassName() const override { return "TstcSelectMatApplyDataForm"; }

    TCategoriesEdit CategoryEdit;
    TMatClassesEdit MatClassesEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TButton OKBtn;
    TButton CancelBtn;
};

namespace stcSelectMatApplyData {

inline constexpr const char* Caption = "اختيار البيانات";

} // namespace stcSelectMatApplyData

// True on OK, vData's category, class and department then set from the dialog.
bool DoSelectMatApplyData(TMatApplyData& vData);
