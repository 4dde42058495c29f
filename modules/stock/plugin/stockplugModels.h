#pragma once

// The production models of the stock menu: the models window
// ("stcProdModels", the firm's saved production models, from which a model
// is made, edited, deleted and printed) and the editor of one production
// model ("ProdBilModel", the seed the production model kind names): its
// name, the products it makes and the raw materials it takes for one batch.
// The editor's grids are the production bill's, on the firm's first
// production kind, so that a material's units and prices read as on that
// bill. OK takes the name and the lines into the model (an empty name or a
// model without a product keeps the dialog open); its caller stores it.

#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TProdBilModel;
class TSeedItems;

namespace stockplugModels {

inline constexpr const char* EditorSeed = "ProdBilModel";
inline constexpr const char* WindowSeed = "stcProdModels";

// The editor (internal, modal) and the window's entry under vParent.
void RegisterSeeds(TSeedItems* vSeeds, const char* vParent);

} // namespace stockplugModels

class TstockplugProdModelForm : public TstcForm {
    std::unique_ptr<TstcProdInBilItemsGrid> FProductsGrid;
    std::unique_ptr<TstcProdOutBilItemsGrid> FRawGrid;

public:
    TstockplugProdModelForm();
    ~TstockplugProdModelForm() override;
    std::string ClassName() const override { return "TstockplugProdModelForm"; }

    // The model being edited (the parameter "Model"); nullptr for none.
    TProdBilModel* Item() const { return FItem; }

    TprmEdit NameEdit;
    TprmCheckBox InactiveChk;
    TstcProdInBilItemsGrid& ProductsGrid;
    TstcProdOutBilItemsGrid& RawGrid;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoParamsUpdated() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;

private:
    TProdBilModel* FItem = nullptr;
};
