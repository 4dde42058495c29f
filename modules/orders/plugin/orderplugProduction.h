#pragma once

// The production screens of the orders plug-in:
// - TorderplugMatModelsForm ("OrdMatModels", "نماذج انتاج المواد"): every
//   material's production model and the production kind that makes it; OK
//   stores the table, any other close nothing;
// - TorderplugMatConvertForm ("OrdMatConvert", "تحويل المواد"): the
//   materials that convert to the target material chosen above the list;
//   choosing another target stores the list of the one before, OK the
//   current one;
// - TorderplugProdDictatesForm: the production dictate screen, its lines
//   with their models and stock, and on a saved dictate the link
//   "msgMakeProduct", which makes a production bill of the active line's
//   material from what is still to make.
// Main thread only.

#include "modules/orders/controls/ordGridsProduction.h"
#include "modules/orders/plugin/orderplugOrders.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>

class TSeedItems;

class TorderplugMatModelsForm : public TvqrForm {
public:
    TorderplugMatModelsForm();
    ~TorderplugMatModelsForm() override;
    std::string ClassName() const override { return "TorderplugMatModelsForm"; }

    // With OK the rows replace the stored table (a failure keeps the form
    // open with its rows and raises); any other close writes nothing.
    bool CloseQuery() override;

    std::unique_ptr<TOrdMatModelGrid> ModelsGridOwned;
    TOrdMatModelGrid& ModelsGrid;

protected:
    std::string SupportLangSource() override { return "Orders"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    // Enter stays in the grid.
    void DoCreateSidesControls(TprmPanel* vPanel) override;
    void DoParamsChanged() override;
};

class TorderplugMatConvertForm : public TvqrForm {
public:
    TorderplugMatConvertForm();
    ~TorderplugMatConvertForm() override;
    std::string ClassName() const override { return "TorderplugMatConvertForm"; }

    // With OK the current target's list is stored; any other close leaves it.
    bool CloseQuery() override;

    TPanel TopPanel;
    TMaterialsEdit ToMaterialEdit;
    std::unique_ptr<TOrdMatConvertGrid> ConvertGridOwned;
    TOrdMatConvertGrid& ConvertGrid;

protected:
    std::string SupportLangSource() override { return "Orders"; }
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoCreateSidesControls(TprmPanel* vPanel) override;
};

class TorderplugProdDictatesForm : public TorderplugOrdersForm {
public:
    TorderplugProdDictatesForm();
    std::string ClassName() const override { return "TorderplugProdDictatesForm"; }

    TordProdDictatesGrid& ProdGrid();
    // MakeProduct of the grid on the saved dictate; false when nothing was made.
    bool MakeProduct();

protected:
    // The order's links, then "msgMakeProduct" on a saved dictate.
    void DoBuildLinks(TprmDBState State) override;
};

namespace orderplugProduction {

// The seeds of the two settings screens, in the orders menu, for administrators.
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace orderplugProduction
