#pragma once

// The voucher model screen ("نموذج سند"): edits a named template of voucher
// lines (TVouModel) that vouchers can start from. The seed "VouModel" opens
// it modally with the model in the object parameter "Model"; OK takes the
// name, the inactive flag and the lines into that model (an empty name
// keeps the dialog open), Cancel leaves the model untouched. The form never
// stores the model: its caller does.

#include "modules/accounting/agent/vqaClassesParsers.h"
#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

class TSeedItems;

namespace VouModel {

inline constexpr std::string_view SeedName = "VouModel";
inline constexpr std::string_view SeedCaption = "نموذج سند";
inline constexpr std::string_view Caption = "سند";

// The internal, modal seed "VouModel" the voucher models' edit runs.
void RegisterSeed(TSeedItems* vSeeds);

} // namespace VouModel

class TVouModelForm : public TvqrForm {
    std::unique_ptr<TvqaVouItemsGrid> FVouItemsGrid;

public:
    TVouModelForm();
    ~TVouModelForm() override;
    std::string ClassName() const override { return "TVouModelForm"; }

    // The model being edited (the parameter "Model"); nullptr for none.
    TVouModel* Item() const { return FItem; }

    TprmEdit NameEdit;
    TCheckBox InactiveChk;
    TvqaVouItemsGrid& VouItemsGrid;
    TButton OKBtn;
    TButton CancelBtn;
    TPanel StatusBar;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoParamsUpdated() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;

private:
    TVouModel* FItem = nullptr;
};
