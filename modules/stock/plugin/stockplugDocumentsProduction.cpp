// The production bill's screen of the stock plug-in (stockplugDocuments.h).
#include "modules/stock/plugin/stockplugDocuments.h"

#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

namespace {

// The two heights are separate, so one grid can be made taller without changing the other.
constexpr Integer cProductionRawHeight = 200;
constexpr Integer cProductionProductsHeight = 200;

} // namespace

TstockplugProductionForm::TstockplugProductionForm()
    : FRawGrid(rtl::New<TstcProdOutBilItemsGrid>()), FProductsGrid(rtl::New<TstcProdInBilItemsGrid>()),
      RawGrid(*FRawGrid), ProductsGrid(*FProductsGrid) {
    SetName("stockplugProductionForm");
    SetCaption("الانتاج");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BilAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BilDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "BilWarehouse", "المستودع", 0, 1);
    vqaPlace::Labelled(ToWarehouseEdit, this, "ToWarehouseEdit", "BilToWarehouse", "الى المستودع", 1, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BilNote", "ملاحظات", 0, 2);
    vqaPlace::Labelled(AccMaterialsEdit, this, "AccMaterialsEdit", "BilAccMaterial", "حساب المنتجات", 1, 2);
    stockplugDocuments::PlaceSideButton(CostBtn, this, "CostBtn", "توزيع التكلفة", 0, [this] { SpreadCost(); });
    // The raw materials' grid first: its save clears the bill's old lines
    // before the products' grid writes both sides.
    stockplugDocuments::PlaceGrids(*this, {{&RawGrid, "RawGrid", cProductionRawHeight},
                                           {&ProductsGrid, "ProductsGrid", cProductionProductsHeight}});
    // The products' grid has to know the raw materials' grid, since it writes the lines of both.
    // The form itself is given only the products' grid as its items grid.
    ProductsGrid.SetOutItemsGrid(&RawGrid);
    SetItemsGrid(&ProductsGrid);
}

// The products' grid lets go of the raw materials' grid before either is detached, so that it
// holds no pointer to a grid that is going away.
TstockplugProductionForm::~TstockplugProductionForm() {
    BeforeDestruction();
    ProductsGrid.SetOutItemsGrid(nullptr);
    vqaPlace::Detach({&AccEdit, &DateEdit, &WarehouseEdit, &ToWarehouseEdit, &NoteEdit, &AccMaterialsEdit, &CostBtn,
                      &RawGrid, &ProductsGrid});
}

// The raw materials' grid is not the form's items grid, so it must be given the kind here.
void TstockplugProductionForm::DoMunimentChanged() {
    TstcBilMunimentForm::DoMunimentChanged();
    RawGrid.SetMuniment(Muniment());
    if (TvqeMunimentItem* kind = MunItem()) SetCaption(kind->Name());
}

// Only a new bill takes the server's date and the kind's account for products, so a stored bill
// keeps its own. A kind whose account is 0 leaves the edit alone.
void TstockplugProductionForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcBilMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState != dbsNew) return;
    DateEdit.LoadServerDate();
    if (TstcBaseBillMuniment* kind = GetMunItem(); kind != nullptr && kind->AccMaterial() != 0)
        AccMaterialsEdit.SetData(kind->AccMaterial());
}

// Does nothing unless the bill is being edited and has at least one product, since there would be
// no row 0 to stand on.
void TstockplugProductionForm::SpreadCost() {
    if (!TprmDBStateHelper::IsEditing(DBState()) || ProductsGrid.RowCount() == 0) return;
    // The completion runs on a cell that may be edited: the first product's price.
    ProductsGrid.SetCurCell(0, ProductsGrid.PriceCol->VisibleIndex(), false, false);
    ProductsGrid.LoComplete();
}

// The bill moves raw materials out and products in, so it needs a warehouse to receive the
// products. The check reads the bill's gathered data and points at the edit.
void TstockplugProductionForm::InitPostValidators() {
    TstcBilMunimentForm::InitPostValidators();
    TprmValidateItem::Create(BilInfo().ToWarehouse == 0, prmLangs::_("stocks->msgProdNoToWarehouse"), vkError,
                             &ToWarehouseEdit);
}
