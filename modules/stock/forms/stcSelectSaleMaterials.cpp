/*
 * Adds materials to a bill's item grid by typed or scanned barcode or by a click on a material
 * chip. Both ways meet in SetBarcode, which registers the barcode in the grid and refreshes the
 * info panels. Choosing a group chip loads that group's material chips, and LoadQnt then copies
 * their quantities from the grid. The grid belongs to the caller and must be set before the form
 * is shown; without one the form still opens but registers nothing. Lines enter the grid at once,
 * so the modal result only tells how the dialog was closed.
 */
#include "modules/stock/forms/stcSelectSaleMaterials.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/agent/stcClassesParsers.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

constexpr Integer cSsmWidth = 960;
constexpr Integer cSsmHeight = 620;
constexpr Integer cSsmSide = 220;
constexpr Integer cSsmInfo = 250;
constexpr Word cSsmVkF9 = 0x78;

// The %g format drops trailing zeros: 2.5000 shows as 2.5 and 3.0000 as 3.
std::string ssmFigure(Currency vValue) {
    return rtl::Format("%g", {vValue.ToDouble()});
}

} // namespace

TstcSelectSaleMaterialsForm::TstcSelectSaleMaterialsForm() {
    SetName("stcSelectSaleMaterialsForm");
    SetCaption(_(std::string(stcSelectSaleMaterials::Caption)));
    SetPosition(poMainFormCenter);
    SetClientSize(cSsmWidth, cSsmHeight);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    // Lets the form see F9 and Enter before the focused control does.
    SetKeyPreview(true);

    BarcodesEdit.SetName("BarcodesEdit");
    BarcodesEdit.SetParent(this);
    BarcodesEdit.SetLabelStyle(elsNone);
    BarcodesEdit.SetBounds(8, 8, cSsmWidth - 16, 40);
    BarcodesEdit.Font().SetName("Courier New");
    BarcodesEdit.Font().SetSize(18);
    TFontStyles bold;
    bold.Include(fsBold);
    BarcodesEdit.Font().SetStyle(bold);

    const Integer top = 56;
    // Top of the button row, 620 - 42 = 578; the panels and chips above it end at 570.
    const Integer bottom = cSsmHeight - 8 - 34;
    // Laid out left to right; right to left the form mirrors it.
    FMatGroupsTags = rtl::New<TstcMatGroupsTags>();
    FMatItemsTags = rtl::New<TstcMatItemsTags>();
    TstcMatGroupsTags& groups = *FMatGroupsTags;
    TstcMatItemsTags& items = *FMatItemsTags;
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(this);
    InfoControl.SetBounds(8, top, cSsmInfo, 120);
    BarcodeInfoControl.SetName("BarcodeInfoControl");
    BarcodeInfoControl.SetParent(this);
    BarcodeInfoControl.SetBounds(8, top + 128, cSsmInfo, bottom - top - 128 - 8);
    items.SetName("MatItemsTags");
    items.SetParent(this);
    // Takes what the side columns leave: 960 - 250 - 220 - 32 = 458, from 266 to 724, with the
    // groups starting at 732.
    items.SetBounds(8 + cSsmInfo + 8, top, cSsmWidth - cSsmInfo - cSsmSide - 32, bottom - top - 8);
    items.SetTagSize(128);
    groups.SetName("MatGroupsTags");
    groups.SetParent(this);
    groups.SetBounds(cSsmWidth - cSsmSide - 8, top, cSsmSide, bottom - top - 8);
    groups.SetTagSize(96);
    groups.SetShowTagInfo(false);
    items.SetShowTagInfo(true);
    // Group chips act on selection, so SelectFirst and SelectID load a group as well. Material
    // chips act on a click, since that registers a sale.
    groups.OnSelectTag = [this](TCustomTagsControl*, TCustomTag* vTag) { GroupSelected(vTag); };
    items.OnTagClick = [this](TCustomTagsControl*, TCustomTag* vTag) { MatTagClick(vTag); };

    const auto button = [&](TButton& vButton, const char* vName, const char* vCaption, Integer vLeft) {
        vButton.SetName(vName);
        vButton.SetParent(this);
        vButton.SetCaption(_(vCaption));
        vButton.SetBounds(vLeft, bottom, 120, 30);
    };
    button(DocSaveBtn, "DocSaveBtn", "تخزين [F9]", cSsmWidth - 2 * 128 - 8);
    // Left 832 and width 120 end at 952, in line with the group chips.
    button(CloseBtn, "CloseBtn", "اغلاق", cSsmWidth - 128 - 8 + 8);
    DocSaveBtn.SetModalResult(mrOk);
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The barcodes are Latin digits: typed and shown left to right.
    BarcodesEdit.SetBiDiMode(bdLeftToRight);
}

// Handlers that capture the form are cut before the chips are detached and freed. The bill's grid
// is not touched, as the form does not own it.
TstcSelectSaleMaterialsForm::~TstcSelectSaleMaterialsForm() {
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&BarcodesEdit, &InfoControl, &BarcodeInfoControl, &DocSaveBtn, &CloseBtn})
        control->SetParent(nullptr);
    if (FMatGroupsTags != nullptr) {
        FMatGroupsTags->OnSelectTag = nullptr;
        FMatGroupsTags->SetParent(nullptr);
    }
    if (FMatItemsTags != nullptr) {
        FMatItemsTags->OnTagClick = nullptr;
        FMatItemsTags->SetParent(nullptr);
    }
    FMatItemsTags.reset();
    FMatGroupsTags.reset();
}

void TstcSelectSaleMaterialsForm::DoShow() {
    TstcForm::DoShow();
    // The chips are loaded on the first show only, while the focus goes to the barcode edit each
    // time.
    if (!FStarted) Start();
    BarcodesEdit.SetFocus();
}

void TstcSelectSaleMaterialsForm::Start() {
    FStarted = true;
    MatGroupsTags().Reload();
    // Selecting the first group runs GroupSelected, which fills the material chips.
    MatGroupsTags().SelectFirst();
    UpdateInfo();
}

void TstcSelectSaleMaterialsForm::GroupSelected(TCustomTag* vTag) {
    if (vTag == nullptr) return;
    MatItemsTags().SetGroupID(vTag->ID());
    // Must follow SetGroupID, because LoadQnt looks for its chips among those of the group now
    // shown.
    LoadQnt();
}

// Walks the grid's rows and sets the quantity on the chip with the same barcode. Rows without a
// barcode, or whose barcode has no chip in the shown group, are passed over, and a missing
// quantity cell counts as 0.
void TstcSelectSaleMaterialsForm::LoadQnt() {
    if (FGrid == nullptr || FGrid->BarcodeCol == nullptr || FGrid->QntCol == nullptr) return;
    // Paired with EndUpdate below; a return added inside the loop would leave the update open.
    MatItemsTags().BeginUpdate();
    for (Integer row = 0; row < FGrid->RowCount(); ++row) {
        const TprmGridCell* barcode = FGrid->BarcodeCol->GetCells(row);
        if (barcode == nullptr || barcode->GetAsString().empty()) continue;
        if (TstcMatTag* tag = MatItemsTags().FindMatTag(barcode->GetAsString())) {
            const TprmGridCell* qnt = FGrid->QntCol->GetCells(row);
            tag->SetQnt(qnt != nullptr ? qnt->GetAsCurrency() : Currency());
        }
    }
    MatItemsTags().EndUpdate();
}

// An empty barcode is kept too: it registers nothing and plays no sound, but clears the caption in
// the info panel. The panels are refreshed last because they read the row that is active after
// registering.
void TstcSelectSaleMaterialsForm::SetBarcode(const std::string& vBarcode) {
    FBarcode = vBarcode;
    if (!FBarcode.empty() && FGrid != nullptr) {
        FGrid->RegisterMaterial(FBarcode);
        if (prmEngines::Core() != nullptr) prmEngines::Core()->PlaySound(sndSent);
    }
    UpdateInfo();
}

void TstcSelectSaleMaterialsForm::MatTagClick(TCustomTag* vTag) {
    auto* tag = dynamic_cast<TstcMatTag*>(vTag);
    if (tag == nullptr) return;
    SetBarcode(tag->Code());
    // Raises the chip's own figure by one, from 2 to 3 for example, without reading the grid
    // again.
    tag->SetQnt(tag->Qnt() + Currency(1));
}

// Registers the barcode first and only then brings the chips in line with it, so each early return
// below leaves the sale in place.
void TstcSelectSaleMaterialsForm::ProcessEditBarcode() {
    const std::string barcode = rtl::Trim(BarcodesEdit.Text());
    // Emptied before the work starts, so the next scan does not run on from this one.
    BarcodesEdit.SetText("");
    SetBarcode(barcode);
    if (barcode.empty()) return;
    TstcAgent* agent = stcClasses::stcAgent();
    // Without an agent the barcode is treated as unknown.
    const Integer group = agent != nullptr ? stcClasses::LookupBarcodeGroup(*agent, barcode) : -1;
    // An unknown barcode: the line is in the grid, no chip is chosen.
    if (group == -1) return;
    // The group is already shown, so its chips stay loaded and only the one for this barcode is
    // updated.
    if (MatGroupsTags().SelectedItem() != nullptr && MatGroupsTags().SelectedItemID() == group) {
        MatItemsTags().SelectCode(barcode);
        // The selection is compared with the barcode, so a chip of another material that is still
        // selected does not receive this quantity.
        if (auto* tag = dynamic_cast<TstcMatTag*>(MatItemsTags().SelectedItem());
            tag != nullptr && tag->Code() == barcode && FGrid != nullptr)
            tag->SetQnt(FGrid->ActiveQnt());
        return;
    }
    // A barcode in no group list leaves the chips as they are.
    if (group == 0) return;
    // Another group: its chip (which loads its barcodes), then the barcode's.
    MatGroupsTags().SelectID(group);
    // No quantity is set here: the change of group ran LoadQnt after the line was registered. If
    // the group has no chip, the selection did not move and no material chip is looked for.
    if (MatGroupsTags().SelectedItemID() == group) MatItemsTags().SelectCode(barcode);
}

void TstcSelectSaleMaterialsForm::UpdateInfo() {
    BarcodeInfoControl.Fill([&](TLabelItems& Items) {
        Items.CreateCaption(FBarcode);
        // Material data is asked for only when a row is active; otherwise the panel shows just the
        // barcode.
        const TMatData* data = FGrid != nullptr && FGrid->ActiveRow() >= 0 ? FGrid->ActiveMatData() : nullptr;
        if (data == nullptr) return;
        const Currency qnt = FGrid->ActiveQnt();
        const Currency price = FGrid->PriceCol != nullptr ? FGrid->PriceCol->AsCurrency() : Currency();
        const Currency total = FGrid->TotalCol != nullptr ? FGrid->TotalCol->AsCurrency() : Currency();
        // Reads like 2 * 1.5 = 3, with the total taken from its own column and not worked out
        // here.
        Items.CreateLabel(data->Name(), ssmFigure(qnt) + " * " + ssmFigure(price) + " = " + ssmFigure(total));
    });
    InfoControl.Fill([&](TLabelItems& Items) {
        // The sum over the whole column, unlike the active row's total above; 0 without a grid.
        const Currency total = FGrid != nullptr && FGrid->TotalCol != nullptr ? FGrid->TotalCol->Total() : Currency();
        Items.CreateMoney(_("Total"), total);
        Items.CreateLabel(_("ItemsCount"), FGrid != nullptr ? FGrid->RowCount() : 0);
    });
}

// F9 closes with OK wherever the focus is, while Enter is taken only in the barcode edit.
// Answering true marks the key as handled; other keys go to the base form.
bool TstcSelectSaleMaterialsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (Key == cSsmVkF9) {
        SetModalResult(mrOk);
        return true;
    }
    if (Key == tkKeys::VkReturn && BarcodesEdit.Focused()) {
        ProcessEditBarcode();
        return true;
    }
    return TstcForm::PreviewKeyDown(Key, Shift);
}

namespace stcSelectSaleMaterials {

bool DoSelectSaleMaterials(TstcBaseGrid* vGrid) {
    auto* form = TprmForm::CreateModal<TstcSelectSaleMaterialsForm>();
    // Set before ShowModal, since showing the form already reads quantities and totals from the
    // grid.
    form->SetGrid(vGrid);
    return form->ShowModal() == mrOk;
}

// A bill form without an item grid answers false and no dialog opens.
void InstallSaleMaterialsDialog() {
    stcDBForms::Dialogs().SelectSaleMaterials = [](TstcBilMunimentForm& Form) {
        TstcBilItemsGrid* grid = Form.ItemsGrid();
        return grid != nullptr && DoSelectSaleMaterials(grid);
    };
}

} // namespace stcSelectSaleMaterials
