#include "modules/orders/plugin/orderplugOrders.h"

#include "modules/orders/ordClassesKinds.h"
#include "modules/orders/ordGridsQuotations.h"
#include "modules/orders/ordGridsRequests.h"

#include "modules/stock/stcClassesKinds.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

constexpr Integer cOrdersWidth = 960;
constexpr Integer cOrdersHeaderRows = 7;
constexpr Integer cOrdersGridHeight = 320;
// The information labels stand four to a row.
constexpr Integer cOrdersInfoColumns = 4;

// The screens of the order kinds' lines.
enum TOrderplugScreen : uint8_t { osOrders, osQuotations, osRequests, osDictates };

// The browser seed names of the order kinds, as the kinds give them, and
// the screen each opens.
struct TOrderplugBrowser {
    const char* Name;
    TOrderplugScreen Screen;
};
constexpr TOrderplugBrowser cOrderplugBrowsers[] = {
    {"ordBuyDictates", osDictates},        {"ordBuyQuotations", osQuotations}, {"ordBuyRequests", osRequests},
    {"ordBuyDelivers", osOrders},        {"ordBuyRepeals", osOrders},        {"ordSaleQuotations", osQuotations},
    {"ordBillQuotations", osQuotations}, {"ordSaleRequests", osRequests},    {"ordSaleDelivers", osOrders},
    {"ordRetSales", osOrders},           {"ordSaleBacks", osOrders},         {"ordSaleRepeals", osOrders},
    {"ordTransDictates", osDictates},      {"ordTransDelivers", osOrders},     {"ordTransDeliverRepeals", osOrders},
    {"ordTransReceipts", osOrders},      {"ordProdDictates", osOrders}};

TFormClass OrderplugScreen(TOrderplugScreen vScreen) {
    switch (vScreen) {
    case osQuotations:
        return TprmFormSeed::FormClassOf<TorderplugQuotationsForm>();
    case osRequests:
        return TprmFormSeed::FormClassOf<TorderplugRequestsForm>();
    case osDictates:
        return TprmFormSeed::FormClassOf<TorderplugDictatesForm>();
    case osOrders:
        break;
    }
    return TprmFormSeed::FormClassOf<TorderplugOrdersForm>();
}

} // namespace

TorderplugOrdersForm::TorderplugOrdersForm() : TorderplugOrdersForm(rtl::New<TordBaseGrid>()) {}

TorderplugQuotationsForm::TorderplugQuotationsForm() : TorderplugOrdersForm(rtl::New<TordQuotationsGrid>()) {}

TorderplugRequestsForm::TorderplugRequestsForm() : TorderplugOrdersForm(rtl::New<TordRequestsGrid>()) {}

TorderplugDictatesForm::TorderplugDictatesForm() : TorderplugOrdersForm(rtl::New<TordDictatesGrid>()) {}

void TorderplugQuotationsForm::DoBuildLinks(TprmDBState State) {
    TorderplugOrdersForm::DoBuildLinks(State);
    const TCustomOrderMuniment* kind = GetOrdMunItem();
    if (kind == nullptr || kind->SaleMuniment() == 0) return;
    (void)RegisterToolLink(
        "msgMakeSaleBill", [this](TToolLink*) { (void)MakeSaleBill(); }, Int64(0), State == dbsBrowse && ID() != 0);
}

Int64 TorderplugQuotationsForm::MakeSaleBill() {
    auto* grid = dynamic_cast<TordQuotationsGrid*>(&LinesGrid);
    if (grid == nullptr || ID() == 0 || DBState() != dbsBrowse) return 0;
    try {
        FSaleBill = grid->WriteSaleBill(ID(), GatherParams());
    } catch (const Exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
        return 0;
    }
    BuildLinks(DBState());
    return FSaleBill;
}

TorderplugOrdersForm::TorderplugOrdersForm(std::unique_ptr<TordBaseGrid> vGrid)
    : FLinesGrid(std::move(vGrid)), LinesGrid(*FLinesGrid) {
    SetName("orderplugOrdersForm");
    SetCaption("طلبية");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "OrdAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "OrdWarehouse", "المستودع", 1, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "OrdDate", "التاريخ", 0, 1);
    vqaPlace::Labelled(DeliverDateEdit, this, "DeliverDateEdit", "OrdDeliverDate", "تاريخ التسليم", 1, 1);
    vqaPlace::Labelled(DiscountEdit, this, "DiscountEdit", "OrdDiscount", "الحسم", 0, 2);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "OrdDoc", "الوثيقة", 1, 2);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "OrdCur", "العملة", 0, 3);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", "OrdEqu", "التحويل", 1, 3);
    vqaPlace::Labelled(DealerEdit, this, "DealerEdit", "OrdAccDealer", "المندوب", 0, 4);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "OrdBranch", "الفرع", 1, 4);
    vqaPlace::Labelled(SubAccountEdit, this, "SubAccountEdit", "OrdSubAccount", "الحساب الثانوي", 0, 5);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "OrdNote", "ملاحظات", 1, 5);
    vqaPlace::Labelled(ToWarehouseEdit, this, "ToWarehouseEdit", "OrdToWarehouse", "الى المستودع", 0, 6);
    CurEdit.SetEquEdit(&EquEdit);
    CurEdit.OnDataChanged = [this] { CurChanged(); };
    EquEdit.OnChange = [this] { CurChanged(); };
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cOrdersHeaderRows + 8;
    LinesGrid.SetName("OrdItemsGrid");
    LinesGrid.SetParent(this);
    LinesGrid.SetBounds(0, gridTop, cOrdersWidth, cOrdersGridHeight);
    LinesGrid.SetAlign(alBottom);
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(this);
    InfoControl.SetDrawCells(true);
    InfoControl.SetItemWidth(cOrdersWidth / cOrdersInfoColumns);
    const Integer infoHeight = 2 * InfoControl.ItemHeight() + 4;
    InfoControl.SetBounds(0, gridTop + cOrdersGridHeight, cOrdersWidth, infoHeight);
    InfoControl.SetAlign(alBottom);
    LinesGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) { ShowInfo(); };
    LinesGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) { ShowInfo(); };
    SetClientSize(cOrdersWidth, gridTop + cOrdersGridHeight + infoHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&LinesGrid);
}

TorderplugOrdersForm::~TorderplugOrdersForm() {
    BeforeDestruction();
    CurEdit.OnDataChanged = nullptr;
    CurEdit.SetEquEdit(nullptr);
    EquEdit.OnChange = nullptr;
    LinesGrid.OnRowChanged = nullptr;
    LinesGrid.OnCellChanged = nullptr;
    vqaPlace::Detach({&AccEdit, &WarehouseEdit, &DateEdit, &DeliverDateEdit, &DiscountEdit, &DocEdit, &CurEdit,
                      &EquEdit, &DealerEdit, &BranchEdit, &SubAccountEdit, &NoteEdit, &ToWarehouseEdit, &LinesGrid,
                      &InfoControl});
}

TCurrencyInfo TorderplugOrdersForm::OrdCur() {
    TCurrencyInfo currency = TCustomOrdersForm::OrdCur();
    if (const Integer id = static_cast<Integer>(CurEdit.Data()); id != 0 && id != currency.ID) {
        const TCurInf chosen = CurArr.Lookup(id);
        currency = TCurrencyInfo{id, chosen.Name, chosen.Code, chosen.Equ};
    }
    if (!rtl::Trim(EquEdit.Text()).empty()) currency.Equ = EquEdit.AsDouble();
    return currency;
}

void TorderplugOrdersForm::ShowInfo() {
    InfoControl.Fill([this](TLabelItems& Items) {
        BuildOrdLabelItems(Items, LinesGrid.CurrMatData());
        Integer shown = 0;
        for (TLabelItem* item : Items)
            item->SetRow(shown++ / cOrdersInfoColumns);
    });
}

void TorderplugOrdersForm::DoEndReadingData(Int64 vID) {
    TCustomOrdersForm::DoEndReadingData(vID);
    ShowInfo();
}

void TorderplugOrdersForm::CurChanged() {
    LinesGrid.SetCurInfo(OrdCur());
}

void TorderplugOrdersForm::ShowKindEdits() {
    const TCustomOrderMuniment* kind = GetOrdMunItem();
    DealerEdit.SetVisible(kind != nullptr && kind->UseAccDealer());
    BranchEdit.SetVisible(kind != nullptr && kind->UseBranch());
    SubAccountEdit.SetVisible(kind != nullptr && kind->UseSubAccount());
    DocEdit.SetVisible(kind != nullptr && kind->UseDoc());
    ToWarehouseEdit.SetVisible(kind != nullptr && kind->MunData().Guid.rfind("ordTrans", 0) == 0);
}

void TorderplugOrdersForm::DoMunimentChanged() {
    TCustomOrdersForm::DoMunimentChanged();
    if (const TCustomOrderMuniment* kind = GetOrdMunItem(); kind != nullptr && !kind->Name().empty())
        SetCaption(kind->Name());
}

void TorderplugOrdersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TCustomOrdersForm::DoDBStateChanged(OldState, NewState);
    if (NewState == dbsNew) {
        DateEdit.LoadServerDate();
        const TCustomOrderMuniment* kind = GetOrdMunItem();
        if (kind != nullptr && kind->MunWarehouse() != 0 && WarehouseEdit.Data() == 0)
            WarehouseEdit.SetData(kind->MunWarehouse());
        const TCurrencyInfo& currency = DefCur();
        if (CurEdit.Data() == 0) CurEdit.SetInfo(currency);
        if (rtl::Trim(EquEdit.Text()).empty()) EquEdit.SetAsDouble(currency.Equ);
    }
    CurChanged();
    ShowKindEdits();
    ShowInfo();
}

void orderplugOrders::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(MenuName) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, MenuName, "الطلبيات", std::string(), TSeedOptions{doSubMenu});
    for (const TOrderplugBrowser& browser : cOrderplugBrowsers) {
        if (vSeeds->Find(browser.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, browser.Name, OrderplugScreen(browser.Screen));
        seed->SetCaption("طلبية");
        seed->SetParent(MenuName);
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
        seed->SetOptions(TSeedOptions{doInternal});
    }
}
