#include "modules/stock/plugin/stockplugBills.h"
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmMoneyRate.h"

#include "platform/rtl/rtlCurrency.h"

namespace {

constexpr Integer cBillsWidth = 960;
constexpr Integer cBillsHeaderRows = 5;
constexpr Integer cBillsGridHeight = 340;
// The totals under the header: a row of captions, the bill's currency, the base currency.
constexpr Integer cBillsTotalRows = 3;
constexpr Integer cBillsTotalHeight = 22;
constexpr Integer cBillsTotalNameWidth = 120;
constexpr Integer cBillsTotalWidth = 200;
// The room left empty between two columns of the totals.
constexpr Integer cBillsTotalGap = 16;

std::string BillsMoneyText(Currency vValue) {
    return rtl::FormatCurr("#,##0.00##", vValue);
}

// A new bill starts in the warehouse its kind's settings give (else the
// user's own) and in that warehouse's branch, where the header shows none yet.
void StartInKindsWarehouse(const TstcBaseBillMuniment* vKind, TprmDataEdit& vWarehouse, TprmDataEdit& vBranch) {
    if (vKind == nullptr) return;
    if (const Integer warehouse = vKind->MunWarehouse(); warehouse != 0 && vWarehouse.Data() == 0)
        vWarehouse.SetData(warehouse);
    if (const Integer branch = vKind->MunBranch(); branch != 0 && vBranch.Data() == 0) vBranch.SetData(branch);
}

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
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "BilCur", "العملة", 0, 2);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", "BilEqu", "التحويل", 1, 2);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "BilBranch", "الفرع", 0, 3);
    vqaPlace::Labelled(ToWarehouseEdit, this, "ToWarehouseEdit", "BilToWarehouse", "الى المستودع", 1, 3);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BilNote", "ملاحظات", 0, 4, vqaPlace::ColumnWidth * 2 + 16);
    // The chosen currency brings its rate; either reprices the lines.
    CurEdit.SetEquEdit(&EquEdit);
    CurEdit.OnDataChanged = [this] {
        BillCurChanged();
        TotalsChanged();
    };
    EquEdit.OnChange = [this] {
        BillCurChanged();
        TotalsChanged();
    };
    DiscountEdit.OnChange = [this] { TotalsChanged(); };
    const Integer totalsTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cBillsHeaderRows;
    PlaceTotals(totalsTop);
    const Integer gridTop = totalsTop + cBillsTotalHeight * cBillsTotalRows + 6;
    BilItemsGrid.SetName("BilItemsGrid");
    BilItemsGrid.SetParent(this);
    BilItemsGrid.SetBounds(0, gridTop, cBillsWidth, cBillsGridHeight);
    BilItemsGrid.SetAlign(alBottom);
    // The lines keep their columns' widths and scroll sideways: a new firm's
    // bill shows more columns than the screen is wide, and squeezed into its
    // width their titles were cut. The grid's designer stretches them again
    // ("احتواء تلقائي للاعمدة").
    BilItemsGrid.SetFullWidth(false);
    BilItemsGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) { TotalsChanged(); };
    BilItemsGrid.OnDeleteRow = [this](TprmCustomGrid*, Integer) { TotalsChanged(); };
    SetClientSize(cBillsWidth, gridTop + cBillsGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&BilItemsGrid);
}

TstockplugBillsForm::~TstockplugBillsForm() {
    BeforeDestruction();
    CurEdit.OnDataChanged = nullptr;
    CurEdit.SetEquEdit(nullptr);
    EquEdit.OnChange = nullptr;
    DiscountEdit.OnChange = nullptr;
    BilItemsGrid.OnCellChanged = nullptr;
    BilItemsGrid.OnDeleteRow = nullptr;
    vqaPlace::Detach({&AccEdit, &WarehouseEdit, &DateEdit, &DiscountEdit, &CurEdit, &EquEdit, &BranchEdit,
                      &ToWarehouseEdit, &NoteEdit, &BilItemsGrid, &CurNameLbl, &BaseNameLbl});
    for (size_t i = 0; i < TotalCount; ++i)
        vqaPlace::Detach({&TotalCaptions[i], &CurTotals[i], &BaseTotals[i]});
}

void TstockplugBillsForm::PlaceTotals(Integer vTop) {
    static constexpr const char* captions[TotalCount] = {"قبل الضريبة", "الحسم", "الضريبة", "الصافي"};
    static constexpr const char* names[TotalCount] = {"PreTax", "Discount", "Tax", "Net"};
    // Each caption stands centred over its amounts, in a column of its own
    // with a gap before the next, so a currency's name never runs into the
    // first amount whichever way the screen reads.
    const auto place = [this](TLabel& vLabel, const std::string& vName, Integer vLeft, Integer vTop, Integer vWidth) {
        vLabel.SetName(vName);
        vLabel.SetParent(this);
        vLabel.SetAutoSize(false);
        vLabel.SetAlignment(taCenter);
        vLabel.SetBounds(vLeft, vTop, vWidth - cBillsTotalGap, cBillsTotalHeight);
    };
    place(CurNameLbl, "CurNameLbl", vqaPlace::FirstLeft, vTop + cBillsTotalHeight, cBillsTotalNameWidth);
    place(BaseNameLbl, "BaseNameLbl", vqaPlace::FirstLeft, vTop + cBillsTotalHeight * 2, cBillsTotalNameWidth);
    for (size_t i = 0; i < TotalCount; ++i) {
        const Integer left = vqaPlace::FirstLeft + cBillsTotalNameWidth + static_cast<Integer>(i) * cBillsTotalWidth;
        place(TotalCaptions[i], std::string(names[i]) + "CaptionLbl", left, vTop, cBillsTotalWidth);
        TotalCaptions[i].SetCaption(prmLangs::_(captions[i]));
        place(CurTotals[i], std::string(names[i]) + "CurLbl", left, vTop + cBillsTotalHeight, cBillsTotalWidth);
        place(BaseTotals[i], std::string(names[i]) + "BaseLbl", left, vTop + cBillsTotalHeight * 2,
              cBillsTotalWidth);
    }
}

void TstockplugBillsForm::TotalsChanged() {
    if (FTotalsDue) return;
    FTotalsDue = true;
    PostCall([this] {
        FTotalsDue = false;
        UpdateTotals();
    });
}

void TstockplugBillsForm::UpdateTotals() {
    const TCurrencyInfo currency = BillCur();
    const double equ = currency.Equ == 0 ? 1.0 : currency.Equ;
    const Currency values[TotalCount] = {ItemsPreTax(), BillCurDiscount(), ItemsStoredTax(), InternalBillCurValue()};
    for (size_t i = 0; i < TotalCount; ++i) {
        CurTotals[i].SetCaption(BillsMoneyText(values[i]));
        BaseTotals[i].SetCaption(BillsMoneyText(prmMoneyRate::TimesRate(values[i], equ)));
    }
    CurNameLbl.SetCaption(currency.Name);
    const TAccAgent* accounts = vqaClasses::AccAgent();
    BaseNameLbl.SetCaption(accounts != nullptr ? accounts->BaseCur().Name : std::string());
}

void TstockplugBillsForm::ShowKindEdits() {
    const TstcBaseBillMuniment* kind = GetMunItem();
    BranchEdit.SetVisible(kind != nullptr && kind->UseBranch());
    ToWarehouseEdit.SetVisible(dynamic_cast<const TTransBillMuniment*>(kind) != nullptr ||
                               (kind != nullptr && kind->ToWarehouse() != 0));
}

void TstockplugBillsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcBilMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState == dbsNew) {
        DateEdit.LoadServerDate();
        StartInKindsWarehouse(GetMunItem(), WarehouseEdit, BranchEdit);
    }
    ShowKindEdits();
    TotalsChanged();
}

// Every bill kind's seed opens this screen with its number ("Muniment"):
// internal, so it is never a menu entry of its own.
void stockplugBills::RegisterSeed(TSeedItems* vSeeds) {
    if (vSeeds->Find(stockplugBills::SeedName) != nullptr) return;
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, stockplugBills::SeedName,
                                                   TprmFormSeed::FormClassOf<TstockplugBillsForm>());
    stockplugMenu::PlaceDocumentSeed(*seed, "فاتورة");
}

namespace {

struct TstockplugBillsRegistrar {
    TstockplugBillsRegistrar() { stcClasses::AddSeedsStep(stockplugBills::RegisterSeed); }
} stockplugBillsRegistrar;

} // namespace
