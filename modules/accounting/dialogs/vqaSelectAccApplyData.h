#pragma once

// The account attributes that the chart-of-accounts tools apply to many
// accounts at once (TAccApplyData), and the dialog that chooses them
// (DoSelectAccApplyData). Every integer 0 and a grey contact check mean
// "leave unchanged". Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkTypes.h"

#include <string>

struct TAccApplyData {
    Integer AccType = 0;
    Integer AccFinal = 0;
    Integer Region = 0;
    Integer Dealer = 0;
    Integer Level = 0;
    Integer Department = 0;
    Integer SbaGroup = 0;
    Integer CurID = 0;
    Integer BrnID = 0;
    TCheckBoxState IsContact = cbGrayed;

    // Every integer 0 and the contact state grey.
    bool Empty() const;
    // "" for grey, "true" checked, "false" unchecked.
    std::string IsContactText() const;
};

class TvqaSelectAccApplyDataForm : public TvqrForm {
public:
    TvqaSelectAccApplyDataForm();
    ~TvqaSelectAccApplyDataForm() override;
    std::string ClassName() const override { return "TvqaSelectAccApplyDataForm"; }

    // The controls' choice.
    TAccApplyData Choice() const;

    TvqaAccTypeBox AccTypeBox;
    TvqaAccFinalsEdit AccFinalsEdit;
    TvqaAccDealersEdit AccDealersEdit;
    TvqaRegionsEdit AccRegion;
    TvqeLevelsBox LevelsBox;
    TvqeDepartmentsEdit DepartmentsEdit;
    TvqaSbaGroupsEdit SbaGroupsEdit;
    TvqaCurrenciesEdit AccCurIDEdit;
    TvqaBranchesEdit AccBrnIDEdit;
    TCheckBox IsContactChk;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
};

namespace vqaSelectAccApplyData {
inline constexpr const char* Caption = "اختيار البيانات";

// Shows the dialog; on OK fills vData and answers true, else leaves it as it was.
bool DoSelectAccApplyData(TAccApplyData& vData);
} // namespace vqaSelectAccApplyData
