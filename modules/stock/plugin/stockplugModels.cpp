/*
 * Registers the two seeds of the production models and runs the editor of one model. The window
 * seed opens the general models form for a default kind of model. The editor form moves a model
 * through three steps: its controls are filled when the parameters arrive, checked when the user
 * presses OK, and written back once the close is accepted. Both grids work as a pair, since the
 * products' grid carries the raw materials when it loads and saves. Until OK is accepted the model
 * object is left as it was.
 */
#include "modules/stock/plugin/stockplugModels.h"

#include "modules/stock/agent/stcClassesBills.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeManageModels.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <tuple>

namespace {

constexpr Integer cModelWidth = 860;
constexpr Integer cModelGridHeight = 190;
// The grids stack from here: products at 40 to 230, raw materials at 230 to 420. The buttons then
// take 432 to 460 in a frame 40 + 2 * 190 + 48 = 468 high, which leaves 8 below them.
constexpr Integer cModelGridsTop = 40;

// The models window of the production models: the window's kind is its parameter "ModelClass".
class TstockplugModelsSeed : public TprmSingleFormSeed {
public:
    using TprmSingleFormSeed::TprmSingleFormSeed;
    std::string ClassName() const override { return "TstockplugModelsSeed"; }

protected:
    // A caller's own "ModelClass" wins; "ProdBill" is filled in only when the parameter is absent,
    // as when the window is opened from its menu entry.
    void DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TprmSingleFormSeed::DoUpdateExecuteParams(vParams);
        if (!vParams->IsExist("ModelClass")) vParams->GetParam("ModelClass")->SetAsString("ProdBill");
    }
    // An instance of this class and not of its base, so that it too fills in the default
    // "ModelClass".
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TstockplugModelsSeed>(Name()); }
};

// The firm's first production kind; 0 when it has none.
Integer FirstProductionKind() {
    // Without a session the answer is also 0, so callers need no check of their own. "First" means
    // first in the order EnumGuid lists the kinds.
    TvqeSession* session = vqeSession();
    if (session == nullptr) return 0;
    const TArrList<Integer> found = session->Muniments().EnumGuid("ProdBill");
    return found.FCount != 0 ? found.FList[0] : 0;
}

// Blank rows do not count, so the row count alone would not tell whether a product was entered.
bool HasLines(TstcBilItemsGrid& vGrid) {
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        if (!vGrid.Columns()->GetIsEmpty(row)) return true;
    return false;
}

} // namespace

// Each seed has its own lookup, so a second call adds nothing, and finding one seed does not keep
// the other from being added.
void stockplugModels::RegisterSeeds(TSeedItems* vSeeds, const char* vParent) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(EditorSeed) == nullptr) {
        auto* editor =
            TSeedItem::Create<TprmFormSeed>(vSeeds, EditorSeed, TprmFormSeed::FormClassOf<TstockplugProdModelForm>());
        editor->SetCaption("نموذج انتاج");
        editor->SetSecurityLevel(slUser);
        editor->SetIsModal(true);
        editor->SetOptions(TSeedOptions{doInternal});
    }
    if (vSeeds->Find(WindowSeed) == nullptr) {
        auto* window = TSeedItem::Create<TstockplugModelsSeed>(vSeeds, WindowSeed,
                                                               TprmFormSeed::FormClassOf<TvqeManageModelsForm>());
        window->SetCaption("نماذج الانتاج");
        window->SetParent(vParent);
        window->SetPrivilege("Cards");
        window->SetSecurityLevel(slUser);
    }
}

TstockplugProdModelForm::TstockplugProdModelForm()
    : FProductsGrid(rtl::New<TstcProdInBilItemsGrid>()), FRawGrid(rtl::New<TstcProdOutBilItemsGrid>()),
      ProductsGrid(*FProductsGrid), RawGrid(*FRawGrid) {
    vqeDialogControls::Frame(*this, "stockplugProdModelForm", "نموذج انتاج", cModelWidth,
                             cModelGridsTop + 2 * cModelGridHeight + 48, false);
    SetKeyPreview(true);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0);
    InactiveChk.SetName("InactiveChk");
    InactiveChk.SetParent(this);
    InactiveChk.SetCaption(prmLangs::_("غير فعال"));
    InactiveChk.SetBounds(vqaPlace::FirstLeft + vqaPlace::ColumnWidth + 16, vqaPlace::FirstTop + 2, 160, 22);
    Integer top = cModelGridsTop;
    for (auto [grid, name, caption] : {std::tuple<TstcBilItemsGrid*, const char*, const char*>{
                                           &ProductsGrid, "ProductsGrid", "المنتجات"},
                                       {&RawGrid, "RawGrid", "المواد الخام"}}) {
        grid->SetName(name);
        grid->SetParent(this);
        grid->SetCaption(prmLangs::_(caption));
        grid->SetShowCaption(true);
        grid->SetFullWidth(false);
        grid->SetBounds(8, top, cModelWidth - 16, cModelGridHeight);
        top += cModelGridHeight;
    }
    // Must be linked before any model is loaded or saved: the raw materials reach RawGrid only
    // through ProductsGrid.
    ProductsGrid.SetOutItemsGrid(&RawGrid);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {cModelWidth - 212, top + 12, cModelWidth - 112, top + 40});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {cModelWidth - 108, top + 12, cModelWidth - 8, top + 40});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // Comes last because the mirror works on bounds already set; a control placed after it would
    // stay on the wrong side.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TstockplugProdModelForm::~TstockplugProdModelForm() {
    BeforeDestruction();
    // Members go in reverse order of declaration, so the raw grid is destroyed before the
    // products' grid. Cutting the link first keeps the latter from holding a dead pointer.
    ProductsGrid.SetOutItemsGrid(nullptr);
    for (TControl* control :
         std::initializer_list<TControl*>{&NameEdit, &InactiveChk, &ProductsGrid, &RawGrid, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TstockplugProdModelForm::DoParamsUpdated() {
    TstcForm::DoParamsUpdated();
    const std::shared_ptr<IMiscParams>& params = Params();
    // No parameters, or an object of another class, gives nullptr; the dialog then stays blank and
    // OK writes nothing.
    FItem = params ? dynamic_cast<TProdBilModel*>(prmClasses::ParamAsObject(params->ItemOfName("Model"))) : nullptr;
    const Integer kind = FirstProductionKind();
    // Both grids get their kind before the lines are loaded, so that the lines are read on that
    // kind.
    ProductsGrid.SetMuniment(kind);
    RawGrid.SetMuniment(kind);
    if (FItem == nullptr) return;
    NameEdit.SetText(FItem->Name());
    InactiveChk.SetChecked(FItem->Inactive());
    // The products' grid reads the model's raw materials into its raw grid.
    if (FItem->Count() > 0) ProductsGrid.LoadFromModel(*FItem);
    // Loaded lines are the starting state and not the user's changes.
    ProductsGrid.SetModified(false);
    RawGrid.SetModified(false);
}

void TstockplugProdModelForm::DoInitCloseValidators(Integer vCloseMode) {
    TstcForm::DoInitCloseValidators(vCloseMode);
    // Cancel adds no checks, so an unfinished model can always be left. The raw materials are not
    // checked: a product alone is enough.
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_("الاسم فارغ"), vkError, &NameEdit);
    TprmValidateItem::Create(!HasLines(ProductsGrid), prmLangs::_("النموذج بلا منتج"), vkError, &ProductsGrid);
}

void TstockplugProdModelForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TstcForm::DoAcceptClose(vCloseMode, vCanClose);
    // The base may already have refused the close, and the model must not be touched then.
    if (!vCanClose || vCloseMode != mrOk || FItem == nullptr) return;
    // Emptied first, so that lines the user removed do not survive. The name and the inactive flag
    // are set after this, so whatever Clear resets, they end as entered.
    FItem->Clear();
    // The products, then (through the products' grid) the raw materials.
    ProductsGrid.SaveToModel(*FItem);
    FItem->SetName(rtl::Trim(NameEdit.Text()));
    FItem->SetInactive(InactiveChk.Checked());
}
