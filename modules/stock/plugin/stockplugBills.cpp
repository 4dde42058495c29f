#include "modules/stock/plugin/stockplugBills.h"
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/stock/stcClassesAgent.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"

namespace {

constexpr Integer cBillsWidth = 960;
constexpr Integer cBillsHeaderRows = 3;
constexpr Integer cBillsGridHeight = 340;

} // namespace

TstockplugBillsForm::TstockplugBillsForm()
    : FBilItemsGrid(rtl::New<TstcBilItemsGrid>()), BilItemsGrid(*FBilItemsGrid) {
    SetName("stockplugBillsForm");
    SetCaption("فاتورة");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BilAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "BilWarehouse", "المستودع", 1, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BilDate", "التاريخ", 0, 1);
    vqaPlace::Labelled(DiscountEdit, this, "DiscountEdit", "BilDiscount", "الحسم", 1, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BilNote", "ملاحظات", 0, 2, vqaPlace::ColumnWidth * 2 + 16);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cBillsHeaderRows + 6;
    BilItemsGrid.SetName("BilItemsGrid");
    BilItemsGrid.SetParent(this);
    BilItemsGrid.SetBounds(0, gridTop, cBillsWidth, cBillsGridHeight);
    BilItemsGrid.SetAlign(alBottom);
    SetClientSize(cBillsWidth, gridTop + cBillsGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&BilItemsGrid);
}

TstockplugBillsForm::~TstockplugBillsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &WarehouseEdit, &DateEdit, &DiscountEdit, &NoteEdit, &BilItemsGrid});
}

void TstockplugBillsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcBilMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState == dbsNew) DateEdit.LoadServerDate();
}

// Every bill kind's seed opens this screen with its number ("Muniment"):
// internal, so it is never a menu entry of its own.
void stockplugBills::RegisterSeed(TSeedItems* vSeeds) {
    if (vSeeds->Find(stockplugBills::SeedName) != nullptr) return;
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, stockplugBills::SeedName,
                                                   TprmFormSeed::FormClassOf<TstockplugBillsForm>());
    seed->SetCaption("فاتورة");
    // The kinds' entries sit in the stock menu's documents group.
    seed->SetParent(stockplugMenu::DocumentsMenu);
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetOptions(TSeedOptions{doInternal});
}

namespace {

struct TstockplugBillsRegistrar {
    TstockplugBillsRegistrar() { stcClasses::AddSeedsStep(stockplugBills::RegisterSeed); }
} stockplugBillsRegistrar;

} // namespace
