/*
 * Provides the order entry screens and the menu seeds that open them. A common form lays out the
 * header edits, a lines grid and a strip of information labels; the derived forms choose the grid
 * passed to its constructor and add their own links and loading steps. A change of currency or
 * rate is passed to the grid, and a change in the grid refreshes the labels. Screens made against
 * a source order fill their header and lines from it through LoadSource. The forms own their
 * controls as members, so the destructors drop the handlers and detach the controls before the
 * base form goes.
 */
#include "modules/orders/plugin/orderplugOrders.h"
#include "modules/orders/plugin/orderplugPayments.h"
#include "modules/orders/plugin/orderplugProduction.h"

#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/controls/ordGridsQuotations.h"
#include "modules/orders/controls/ordGridsRequests.h"
#include "modules/orders/records/ordClassesAgent.h"

#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

constexpr Integer cOrdersWidth = 960;
// Header rows run from 0 to 6. The grid's top is worked out from this count, so a control in a
// further row needs a larger number here or the grid would cover it.
constexpr Integer cOrdersHeaderRows = 7;
constexpr Integer cOrdersGridHeight = 320;
// The information labels stand four to a row.
constexpr Integer cOrdersInfoColumns = 4;

// The screens of the order kinds' lines.
enum TOrderplugScreen : uint8_t {
    // The general screen, which no entry of the browser table names; OrderplugScreen falls back to
    // it.
    osOrders,
    osQuotations,
    osRequests,
    osDictates,
    osDelivers,
    osRepeals,
    osRetSales,
    osSaleBacks,
    osTransDelivers,
    osTransDeliverRepeals,
    osTransReceipts,
    osOrdersPay,
    osProdDictates
};

// The browser seed names of the order kinds, as the kinds give them, and
// the screen each opens.
struct TOrderplugBrowser {
    const char* Name;
    TOrderplugScreen Screen;
};
// Several names may share a screen, as the three quotation entries do, but each name must be
// unique: RegisterSeeds skips a name that is already in the list.
constexpr TOrderplugBrowser cOrderplugBrowsers[] = {
    {"ordBuyDictates", osDictates},
    {"ordBuyQuotations", osQuotations},
    {"ordBuyRequests", osRequests},
    {"ordBuyDelivers", osDelivers},
    {"ordBuyRepeals", osRepeals},
    {"ordSaleQuotations", osQuotations},
    {"ordBillQuotations", osQuotations},
    {"ordSaleRequests", osRequests},
    {"ordSaleDelivers", osDelivers},
    {"ordRetSales", osRetSales},
    {"ordSaleBacks", osSaleBacks},
    {"ordSaleRepeals", osRepeals},
    {"ordTransDictates", osDictates},
    {"ordTransDelivers", osTransDelivers},
    {"ordTransDeliverRepeals", osTransDeliverRepeals},
    {"ordTransReceipts", osTransReceipts},
    {"ordProdDictates", osProdDictates},
    // The order payment kind pays orders as the bills are paid.
    {"OrdersPay", osOrdersPay}};

// There is no default label, so a compiler can warn when a new screen value has no case. Such a
// value would open the general order screen.
TFormClass OrderplugScreen(TOrderplugScreen vScreen) {
    switch (vScreen) {
    case osQuotations:
        return TprmFormSeed::FormClassOf<TorderplugQuotationsForm>();
    case osRequests:
        return TprmFormSeed::FormClassOf<TorderplugRequestsForm>();
    case osDictates:
        return TprmFormSeed::FormClassOf<TorderplugDictatesForm>();
    case osDelivers:
        return TprmFormSeed::FormClassOf<TorderplugDeliversForm>();
    case osRepeals:
        return TprmFormSeed::FormClassOf<TorderplugRepealsForm>();
    case osRetSales:
        return TprmFormSeed::FormClassOf<TorderplugRetSalesForm>();
    case osSaleBacks:
        return TprmFormSeed::FormClassOf<TorderplugSaleBacksForm>();
    case osTransDelivers:
        return TprmFormSeed::FormClassOf<TorderplugTransDeliversForm>();
    case osTransDeliverRepeals:
        return TprmFormSeed::FormClassOf<TorderplugTransDeliverRepealsForm>();
    case osTransReceipts:
        return TprmFormSeed::FormClassOf<TorderplugTransReceiptsForm>();
    case osOrdersPay:
        return TprmFormSeed::FormClassOf<TorderplugOrdersPayForm>();
    case osProdDictates:
        return TprmFormSeed::FormClassOf<TorderplugProdDictatesForm>();
    case osOrders:
        break;
    }
    return TprmFormSeed::FormClassOf<TorderplugOrdersForm>();
}

} // namespace

// The public constructors differ in the grid they create. The protected constructor takes
// ownership of it and builds the rest of the screen around it.
TorderplugOrdersForm::TorderplugOrdersForm() : TorderplugOrdersForm(rtl::New<TordBaseGrid>()) {}

TorderplugQuotationsForm::TorderplugQuotationsForm() : TorderplugOrdersForm(rtl::New<TordQuotationsGrid>()) {}

TorderplugRequestsForm::TorderplugRequestsForm() : TorderplugOrdersForm(rtl::New<TordRequestsGrid>()) {}

TorderplugDictatesForm::TorderplugDictatesForm() : TorderplugOrdersForm(rtl::New<TordDictatesGrid>()) {}

// Screens with a source order need a grid derived from TordDeliverGrid; the parameter type of the
// TorderplugSourcedForm constructor enforces this.
TorderplugDeliversForm::TorderplugDeliversForm() : TorderplugSourcedForm(rtl::New<TordDeliverGrid>()) {}

TorderplugRepealsForm::TorderplugRepealsForm() : TorderplugSourcedForm(rtl::New<TordRepealGrid>()) {}

TorderplugRetSalesForm::TorderplugRetSalesForm() : TorderplugSourcedForm(rtl::New<TordRetSaleGrid>()) {}

TorderplugSaleBacksForm::TorderplugSaleBacksForm() : TorderplugSourcedForm(rtl::New<TordSaleBackGrid>()) {}

TorderplugTransDeliversForm::TorderplugTransDeliversForm()
    : TorderplugSourcedForm(rtl::New<TordTransDeliverGrid>()) {}

TorderplugTransDeliverRepealsForm::TorderplugTransDeliverRepealsForm()
    : TorderplugSourcedForm(rtl::New<TordTransDeliverRepealGrid>()) {}

TorderplugTransReceiptsForm::TorderplugTransReceiptsForm()
    : TorderplugSourcedForm(rtl::New<TordTransReceiptGrid>()) {}

namespace {

// The order whose lines vGrid was made for (it stays alive in the form).
TordDeliverGrid& orderplugDeliverGrid(TordBaseGrid& vGrid) {
    // The base form knows the grid only as a TordBaseGrid, and this gets the fuller type back
    // without a second owner. A cast to a reference throws std::bad_cast on a mismatch, which
    // cannot happen for a grid that came in as a TordDeliverGrid.
    return dynamic_cast<TordDeliverGrid&>(vGrid);
}

} // namespace

// vGrid is empty once it has moved into the base, so FDeliverGrid is taken from LinesGrid, which
// the base constructor has bound by then.
TorderplugSourcedForm::TorderplugSourcedForm(std::unique_ptr<TordDeliverGrid> vGrid)
    : TorderplugOrdersForm(std::move(vGrid)), FDeliverGrid(orderplugDeliverGrid(LinesGrid)) {
    // Column 1 of row 6 is the place the order screen leaves free beside ToWarehouseEdit.
    vqaPlace::Labelled(SourceEdit, this, "SourceEdit", "OrdRefID", "الطلبية المصدر", 1, 6);
    SourceEdit.OnDataChanged = [this] {
        // Lines are loaded only for a choice made on a new order. Without this test, reading a
        // saved order into the screen could replace its lines with the source's.
        if (DBState() != dbsNew || SourceEdit.ReadingData()) return;
        // A choice in the look-up: what fails is told, the screen stays.
        try {
            (void)LoadSource(SourceEdit.Data());
        } catch (const std::exception& e) {
            (void)prmEngines::MsgError(std::string(e.what()));
        }
    };
    // Placed as the order screen placed its header, mirrored for reading.
    SourceEdit.SetBiDiMode(BiDiMode());
    // The base constructor mirrored its controls before this edit was placed, so the same is done
    // here by hand. In a client width of 960, an edit at left 500 and 400 wide moves to 960 - 500
    // - 400 = 60.
    if (BiDiMode() == bdRightToLeft)
        SourceEdit.SetBounds(ClientWidth() - SourceEdit.Left() - SourceEdit.Width(), SourceEdit.Top(),
                             SourceEdit.Width(), SourceEdit.Height());
}

// SourceEdit is a member of this class and is gone before the base destructor starts, so its
// handler is dropped and it is detached here.
TorderplugSourcedForm::~TorderplugSourcedForm() {
    SourceEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&SourceEdit});
}

// Checks everything that can refuse the source before it touches the screen, then fills the
// header, and reads the lines last.
bool TorderplugSourcedForm::LoadSource(Int64 vSource) {
    TordAgent* agent = ordClasses::ordAgent();
    if (DBState() != dbsNew || agent == nullptr || vSource == 0) return false;
    const TOrdersRec source = agent->LookupOrderInfo(vSource);
    // A record that comes back with another id means the order was not found.
    if (source.ID != vSource) return false;
    if (SourceEdit.Data() != vSource) SourceEdit.SetData(vSource);
    // What the header has no value of yet comes from the source.
    const auto take = [](TprmDataEdit& vEdit, Int64 vValue) {
        // Fills only an empty edit and never writes a 0. An account of 15 stays when the source
        // has 20, while an empty one becomes 20.
        if (vEdit.Data() == 0 && vValue != 0) vEdit.SetData(vValue);
    };
    take(AccEdit, source.Account);
    take(WarehouseEdit, source.Warehouse);
    take(ToWarehouseEdit, source.ToWarehouse);
    take(BranchEdit, source.Branch);
    take(SubAccountEdit, source.SubAccount);
    take(DealerEdit, source.AccDealer);
    // Unlike the fields above, a currency already chosen is replaced when the source names a
    // different one, since a new order starts with a default currency. The rate is the one stored
    // on the source order, not the one in the currency table. When the currencies are equal, the
    // rate on the screen stays.
    if (source.Cur != 0 && CurEdit.Data() != source.Cur) {
        const TCurInf currency = CurArr.Lookup(source.Cur);
        CurEdit.SetInfo(TCurrencyInfo{source.Cur, currency.Name, currency.Code, source.Equ});
        EquEdit.SetAsDouble(source.Equ);
    }
    // Set after the header has been filled and before the lines are read, so the grid works with
    // the final warehouse.
    LinesGrid.SetBilWarehouse(static_cast<Integer>(WarehouseEdit.Data()));
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // The source's id is passed both as the order to read and as a parameter, together with the
    // mark that the lines are for a new order.
    params->AddValue("OrdRefID", TValue::From(vSource));
    params->AddValue("NewDeliver", TValue::From(true));
    LinesGrid.ReadGrid(vSource, params);
    // The lines came from another order, so the grid is marked as changed although the user has
    // typed nothing.
    LinesGrid.SetModified(true);
    ShowInfo();
    return true;
}

void TorderplugSourcedForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TorderplugOrdersForm::DoDBStateChanged(OldState, NewState);
    // The lines are the source's: a saved order keeps its source.
    SourceEdit.SetReadOnly(NewState != dbsNew);
}

void TorderplugSourcedForm::DoMunimentChanged() {
    TorderplugOrdersForm::DoMunimentChanged();
    const TCustomOrderMuniment* kind = GetOrdMunItem();
    // Without a kind the guid is empty and the look-up ends up offering all orders.
    const std::string guid = kind != nullptr ? kind->Guid() : std::string();
    // Deliveries and repeals serve requests of their side, and sale-backs
    // and returned sales take back what was delivered of a sale request; a
    // transfer receipt or repeal serves a transfer delivery; the others any
    // order.
    if (kind != nullptr && (kind->IsOrdDelivers() || kind->IsOrdRepeals() || kind->IsOrdSaleBack() ||
                            kind->IsOrdRetSales())) {
        SourceEdit.SetOrdLeach(olOrders);
        // The sale side is -1 and the purchase side 1. A guid starting with "ordSale" gives -1,
        // "ordBuyDeliver" gives 1, and a returned sale is -1 whatever its guid.
        SourceEdit.SetDirection(guid.rfind("ordSale", 0) == 0 || kind->IsOrdRetSales() ? -1 : 1);
    } else if (kind != nullptr && (kind->IsTransReceipts() || kind->IsTransDeliverRepeals())) {
        SourceEdit.SetOrdLeach(olTrans);
    } else {
        SourceEdit.SetOrdLeach(olAll);
    }
}

void TorderplugQuotationsForm::DoBuildLinks(TprmDBState State) {
    TorderplugOrdersForm::DoBuildLinks(State);
    const TCustomOrderMuniment* kind = GetOrdMunItem();
    // A kind with no sale bill kind set has nothing to make, so it gets no link.
    if (kind == nullptr || kind->SaleMuniment() == 0) return;
    (void)RegisterToolLink(
        "msgMakeSaleBill", [this](TToolLink*) { (void)MakeSaleBill(); }, Int64(0), State == dbsBrowse && ID() != 0);
}

// The link works for both new and edited requests, since taking lines from a quotation here does
// not need LoadSource and its new-order rule.
void TorderplugRequestsForm::DoBuildLinks(TprmDBState State) {
    TorderplugOrdersForm::DoBuildLinks(State);
    (void)RegisterToolLink(
        "ادراج من عرض سعر", [this](TToolLink*) { InsertFromQuotationClick(nullptr); }, Int64(0),
        State == dbsNew || State == dbsEdit);
}

void TorderplugRequestsForm::DoLoadQuotation(const TOrdersRec& vOrder) {
    TorderplugOrdersForm::DoLoadQuotation(vOrder);
    // Account and warehouse are taken only where the header is empty, so what the user chose
    // stays.
    if (AccEdit.Data() == 0 && vOrder.Account != 0) AccEdit.SetData(vOrder.Account);
    if (WarehouseEdit.Data() == 0 && vOrder.Warehouse != 0) WarehouseEdit.SetData(vOrder.Warehouse);
    auto* grid = dynamic_cast<TordRequestsGrid*>(&LinesGrid);
    // Without the order column there is nothing to mark, and the lines stay as the base class
    // loaded them.
    if (grid == nullptr || grid->OrderCol == nullptr) return;
    // Every line names the quotation it was taken from, which counts it as
    // used by this request.
    TvqeSession* session = vqeSession();
    const std::string kind = session != nullptr ? session->Muniments().GetMunName(vOrder.Muniment) : std::string();
    // A kind named "Quote" and order 42 give "Quote[42]"; without a session the kind part is empty
    // and the caption is "[42]".
    const std::string caption = rtl::Format("%s[%d]", {kind, vOrder.ID});
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        // The column writes to the active row, so each row is activated first. Rows that cannot be
        // activated and blank rows are passed over, which keeps an empty line from naming a
        // quotation.
        if (!grid->ActivateRow(row) || grid->ActiveRowIsEmpty()) continue;
        grid->OrderCol->SetDataInfo(0, caption);
        grid->OrderCol->SetAsData64(vOrder.ID);
    }
    ShowInfo();
}

// Offered on a new delivery only, because LoadSource refuses any other state.
void TorderplugTransDeliversForm::DoBuildLinks(TprmDBState State) {
    TorderplugSourcedForm::DoBuildLinks(State);
    (void)RegisterToolLink(
        "ادراج من امر مناقلة", [this](TToolLink*) { InsertFromTransDictateClick(nullptr); }, Int64(0),
        State == dbsNew);
}

void TorderplugTransDeliversForm::DoLoadTransDictate(const TOrdersRec& vOrder) {
    TorderplugSourcedForm::DoLoadTransDictate(vOrder);
    // The dictate becomes the delivery's source: its lines with what is
    // left of each.
    (void)LoadSource(vOrder.ID);
}

Int64 TorderplugQuotationsForm::MakeSaleBill() {
    auto* grid = dynamic_cast<TordQuotationsGrid*>(&LinesGrid);
    // The bill is made from a saved quotation that is not being edited; in other states the answer
    // is 0.
    if (grid == nullptr || ID() == 0 || DBState() != dbsBrowse) return 0;
    try {
        // If this throws, the assignment does not take place: the call returns 0 while SaleBill()
        // still gives the id of an earlier success.
        FSaleBill = grid->WriteSaleBill(ID(), GatherParams());
    } catch (const Exception& e) {
        (void)prmEngines::MsgError(std::string(e.what()));
        return 0;
    }
    // The links are built again for the same state once the bill exists.
    BuildLinks(DBState());
    return FSaleBill;
}

// FLinesGrid is declared before LinesGrid and so is ready when the reference is bound to the grid
// it owns. Binding to vGrid instead would fail, as it is empty after the move.
TorderplugOrdersForm::TorderplugOrdersForm(std::unique_ptr<TordBaseGrid> vGrid)
    : FLinesGrid(std::move(vGrid)), LinesGrid(*FLinesGrid) {
    SetName("orderplugOrdersForm");
    SetCaption("طلبية");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // The last two numbers are column and row, both from 0: DeliverDateEdit at 1, 1 stands in the
    // second column of the second row.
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
    // Currency and rate both lead to CurChanged, since either of them alters what the lines are
    // priced in.
    CurEdit.OnDataChanged = [this] { CurChanged(); };
    EquEdit.OnChange = [this] { CurChanged(); };
    // Seven header rows and a gap of 8 lie above the grid.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cOrdersHeaderRows + 8;
    LinesGrid.SetName("OrdItemsGrid");
    LinesGrid.SetParent(this);
    LinesGrid.SetBounds(0, gridTop, cOrdersWidth, cOrdersGridHeight);
    LinesGrid.SetAlign(alBottom);
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(this);
    InfoControl.SetDrawCells(true);
    // Four labels share the width of 960, so each gets 240.
    InfoControl.SetItemWidth(cOrdersWidth / cOrdersInfoColumns);
    // Room for two rows of labels and 4 to spare.
    const Integer infoHeight = 2 * InfoControl.ItemHeight() + 4;
    InfoControl.SetBounds(0, gridTop + cOrdersGridHeight, cOrdersWidth, infoHeight);
    InfoControl.SetAlign(alBottom);
    LinesGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) { ShowInfo(); };
    LinesGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) { ShowInfo(); };
    SetClientSize(cOrdersWidth, gridTop + cOrdersGridHeight + infoHeight);
    // Runs after every control of this class is placed. A control that a derived constructor adds
    // later has to mirror itself.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&LinesGrid);
}

// BeforeDestruction goes first, while the edits and the grid still exist. Then the handlers and
// the link from CurEdit to EquEdit are cut, so that detaching the controls cannot call back into a
// form that is being taken apart. The detached controls are freed as members, before the base
// destructor runs.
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

// Settles the currency in three steps: the base form's, then the chosen one with its table rate,
// then the rate typed. With a table rate of 3.5, a typed 3.6 gives 3.6 and a blank edit leaves
// 3.5. The text is tested and not the number, so a typed 0 counts as a rate.
TCurrencyInfo TorderplugOrdersForm::OrdCur() {
    TCurrencyInfo currency = TCustomOrdersForm::OrdCur();
    if (const Integer id = static_cast<Integer>(CurEdit.Data()); id != 0 && id != currency.ID) {
        const TCurInf chosen = CurArr.Lookup(id);
        currency = TCurrencyInfo{id, chosen.Name, chosen.Code, chosen.Equ};
    }
    if (!rtl::Trim(EquEdit.Text()).empty()) currency.Equ = EquEdit.AsDouble();
    return currency;
}

// Rebuilds the labels from the active line and numbers them in fours: labels 0 to 3 go to row 0
// and 4 to 7 to row 1, which fills the two rows the constructor made room for.
void TorderplugOrdersForm::ShowInfo() {
    InfoControl.Fill([this](TLabelItems& Items) {
        BuildOrdLabelItems(Items, LinesGrid.CurrMatData());
        Integer shown = 0;
        for (TLabelItem* item : Items)
            item->SetRow(shown++ / cOrdersInfoColumns);
    });
}

// The base class finishes the reading first, so the labels are built from the order just loaded.
void TorderplugOrdersForm::DoEndReadingData(Int64 vID) {
    TCustomOrdersForm::DoEndReadingData(vID);
    ShowInfo();
}

// Goes through OrdCur, so the grid receives the chosen currency and the typed rate together and
// never one without the other.
void TorderplugOrdersForm::CurChanged() {
    LinesGrid.SetCurInfo(OrdCur());
}

// Without a kind all five edits are hidden.
void TorderplugOrdersForm::ShowKindEdits() {
    const TCustomOrderMuniment* kind = GetOrdMunItem();
    DealerEdit.SetVisible(kind != nullptr && kind->UseAccDealer());
    BranchEdit.SetVisible(kind != nullptr && kind->UseBranch());
    SubAccountEdit.SetVisible(kind != nullptr && kind->UseSubAccount());
    DocEdit.SetVisible(kind != nullptr && kind->UseDoc());
    // True only when the guid begins with "ordTrans", letter case included; the same text further
    // inside would not count.
    ToWarehouseEdit.SetVisible(kind != nullptr && kind->MunData().Guid.rfind("ordTrans", 0) == 0);
}

// A kind without a name leaves the caption as it was.
void TorderplugOrdersForm::DoMunimentChanged() {
    TCustomOrdersForm::DoMunimentChanged();
    if (const TCustomOrderMuniment* kind = GetOrdMunItem(); kind != nullptr && !kind->Name().empty())
        SetCaption(kind->Name());
}

void TorderplugOrdersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TCustomOrdersForm::DoDBStateChanged(OldState, NewState);
    // Defaults are for new orders only, and the warehouse and currency are filled only where the
    // header has none.
    if (NewState == dbsNew) {
        DateEdit.LoadServerDate();
        const TCustomOrderMuniment* kind = GetOrdMunItem();
        if (kind != nullptr && kind->MunWarehouse() != 0 && WarehouseEdit.Data() == 0)
            WarehouseEdit.SetData(kind->MunWarehouse());
        const TCurrencyInfo& currency = DefCur();
        if (CurEdit.Data() == 0) CurEdit.SetInfo(currency);
        // A screen used before shows its last order cleared, the rate 0.
        if (rtl::Trim(EquEdit.Text()).empty() || EquEdit.AsDouble() == 0) EquEdit.SetAsDouble(currency.Equ);
    }
    // Done in every state, so the grid, the visible edits and the labels match the order even when
    // no edit reported a change.
    CurChanged();
    ShowKindEdits();
    ShowInfo();
}

// Can be called again on the same list: the menu and each browser are looked up by name and left
// alone when present. The menu is added first because the browsers name it as their parent.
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
