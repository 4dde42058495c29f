/*
 * Puts two settings grids into modal dialogs, extends the common orders screen for production
 * dictates, and registers the seeds that open the two dialogs. Each dialog edits its grid in place
 * and writes it from CloseQuery, once the base class has agreed to close and the result is OK. The
 * conversion dialog also passes each newly chosen target to its grid, which makes the grid switch
 * lists while the dialog stays open. The dictate screen adds a tool link that hands the saved
 * record's id and journal to its grid, which does the work.
 */
#include "modules/orders/plugin/orderplugProduction.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer cModelsWidth = 800;
constexpr Integer cModelsHeight = 420;
constexpr Integer cConvertWidth = 560;
constexpr Integer cConvertHeight = 420;

} // namespace

// ---------------------------------------------------------------- production models

TorderplugMatModelsForm::TorderplugMatModelsForm()
    : ModelsGridOwned(rtl::New<TOrdMatModelGrid>()), ModelsGrid(*ModelsGridOwned) {
    vqeDialogControls::Frame(*this, "orderplugMatModelsForm", "نماذج انتاج المواد", cModelsWidth, cModelsHeight,
                             false);
    ModelsGrid.SetName("MatModelsGrid");
    ModelsGrid.SetParent(this);
    ModelsGrid.SetCaption("المواد");
    ModelsGrid.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// ModelsGridOwned frees the grid before the base destructor runs, so the grid leaves its parent
// here, while both are still whole.
TorderplugMatModelsForm::~TorderplugMatModelsForm() {
    BeforeDestruction();
    ModelsGrid.SetParent(nullptr);
}

void TorderplugMatModelsForm::DoCreateSidesControls(TprmPanel* vPanel) {
    TvqrForm::DoCreateSidesControls(vPanel);
    if (TprmButton* ok = OKBtn()) ok->SetDefault(false);
}

void TorderplugMatModelsForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    ModelsGrid.ReadData();
}

// The base class is asked first, so a close it refuses writes nothing. The write comes before the
// return, so an exception from WriteData leaves this method without allowing the close.
bool TorderplugMatModelsForm::CloseQuery() {
    if (!TvqrForm::CloseQuery()) return false;
    if (ModalResult() == mrOk) ModelsGrid.WriteData();
    return true;
}

// ---------------------------------------------------------------- material conversions

TorderplugMatConvertForm::TorderplugMatConvertForm()
    : ConvertGridOwned(rtl::New<TOrdMatConvertGrid>()), ConvertGrid(*ConvertGridOwned) {
    vqeDialogControls::Frame(*this, "orderplugMatConvertForm", "تحويل المواد", cConvertWidth, cConvertHeight, false);
    // The target above the list, the list filling the rest.
    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetBounds(0, 0, cConvertWidth, 40);
    TopPanel.SetAlign(alTop);
    ToMaterialEdit.SetName("ToMaterialEdit");
    ToMaterialEdit.SetParent(&TopPanel);
    ToMaterialEdit.SetLabelStyle(elsLabel);
    ToMaterialEdit.SetLabelWidth(100);
    ToMaterialEdit.SetLabelText("الى الماده");
    ToMaterialEdit.SetBounds(8, 8, 420, 24);
    ToMaterialEdit.SetTabOrder(0);
    ToMaterialEdit.OnDataChanged = [this] {
        // Another target: the list of the one before is stored first.
        try {
            // An exception from the switch, which includes storing the previous list, becomes a
            // message here instead of leaving the edit's event handler.
            ConvertGrid.SetToMaterial(static_cast<Integer>(ToMaterialEdit.Data()));
        } catch (const std::exception& e) {
            (void)prmEngines::MsgError(std::string(e.what()));
        }
    };
    ConvertGrid.SetName("MatConvertGrid");
    ConvertGrid.SetParent(this);
    ConvertGrid.SetCaption("المواد");
    ConvertGrid.SetAlign(alClient);
    ConvertGrid.SetTabOrder(1);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handler goes first, so a change of the edit during teardown can no longer reach the grid.
// The edit then leaves TopPanel before TopPanel leaves the form.
TorderplugMatConvertForm::~TorderplugMatConvertForm() {
    BeforeDestruction();
    ToMaterialEdit.OnDataChanged = nullptr;
    ToMaterialEdit.SetParent(nullptr);
    TopPanel.SetParent(nullptr);
    ConvertGrid.SetParent(nullptr);
}

void TorderplugMatConvertForm::DoCreateSidesControls(TprmPanel* vPanel) {
    TvqrForm::DoCreateSidesControls(vPanel);
    // With OK no longer the default button, Enter in the target edit or the grid does not close
    // the dialog and store the list.
    if (TprmButton* ok = OKBtn()) ok->SetDefault(false);
}

// Only the current target's list is written here. If the user edits the list of target A, chooses
// B and then cancels, A's list is already stored and stays so, while the edits to B's list are
// dropped.
bool TorderplugMatConvertForm::CloseQuery() {
    if (!TvqrForm::CloseQuery()) return false;
    if (ModalResult() == mrOk) ConvertGrid.WriteData();
    return true;
}

// ---------------------------------------------------------------- production dictates

TorderplugProdDictatesForm::TorderplugProdDictatesForm() : TorderplugOrdersForm(rtl::New<TordProdDictatesGrid>()) {}

// The constructor hands the base class a TordProdDictatesGrid, so the cast holds; with another
// grid class it would throw std::bad_cast.
TordProdDictatesGrid& TorderplugProdDictatesForm::ProdGrid() {
    return dynamic_cast<TordProdDictatesGrid&>(LinesGrid);
}

// Tests the id and the state itself, since it is public and can be called without the link. A new
// record (id 0) or one being edited gives false before the grid is touched, and an Exception is
// shown and also gives false.
bool TorderplugProdDictatesForm::MakeProduct() {
    if (ID() == 0 || DBState() != dbsBrowse) return false;
    try {
        return ProdGrid().MakeProduct(ID(), Journal());
    } catch (const Exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
        return false;
    }
}

void TorderplugProdDictatesForm::DoBuildLinks(TprmDBState State) {
    TorderplugOrdersForm::DoBuildLinks(State);
    (void)RegisterToolLink(
        "orders->msgMakeProduct", [this](TToolLink*) { (void)MakeProduct(); }, Int64(0), State == dbsBrowse && ID() != 0);
}

// ---------------------------------------------------------------- seeds

void orderplugProduction::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    struct TScreen {
        const char* Name;
        const char* Caption;
        TFormClass Form;
    };
    const TScreen screens[] = {
        {"OrdMatModels", "نماذج انتاج المواد", TprmFormSeed::FormClassOf<TorderplugMatModelsForm>()},
        {"OrdMatConvert", "تحويل المواد", TprmFormSeed::FormClassOf<TorderplugMatConvertForm>()}};
    for (const TScreen& screen : screens) {
        // Each name is tested on its own, so a second call adds nothing, and one seed already
        // present does not keep the other out.
        if (vSeeds->Find(screen.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, screen.Name, screen.Form);
        seed->SetCaption(screen.Caption);
        seed->SetParent(orderplugOrders::MenuName);
        seed->SetSecurityLevel(slAdmin);
        // The dialogs store their rows only when ModalResult() is mrOk, so they have to be opened
        // modally.
        seed->SetIsModal(true);
    }
}
