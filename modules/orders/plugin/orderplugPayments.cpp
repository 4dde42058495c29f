// The order payments screen of the orders plug-in (orderplugPayments.h).
#include "modules/orders/plugin/orderplugPayments.h"

#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <vector>

namespace {

constexpr Integer cOrdersPayWidth = 960;
constexpr Integer cOrdersPayHeaderRows = 2;
constexpr Integer cOrdersPayGridHeight = 340;

} // namespace

// FOrdersGrid is declared before the OrdersGrid reference, so the grid exists when the reference
// is bound to it. Mirroring comes last because it needs the reading direction set and the controls
// at their places.
TorderplugOrdersPayForm::TorderplugOrdersPayForm()
    : FOrdersGrid(rtl::New<TOrdersPayGrid>()), OrdersGrid(*FOrdersGrid) {
    SetName("orderplugOrdersPayForm");
    SetCaption(prmLangs::_("تسديد الطلبيات"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 1, 0);
    WriteBtn.SetName("WriteBtn");
    WriteBtn.SetParent(this);
    WriteBtn.SetCaption(prmLangs::_("تخزين الدفعات"));
    WriteBtn.SetBounds(vqaPlace::FirstLeft + 2 * (vqaPlace::ColumnWidth + 16), vqaPlace::FirstTop, 150, 24);
    WriteBtn.OnClick = [this] { (void)WritePayments(); };
    // The rectangle is left, top, right, bottom: with WriteBtn 150 wide, this button starts 158 to
    // the right of WriteBtn's left edge and ends at 258, so it is 100 wide.
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", prmLangs::_("اغلاق"),
                                  {WriteBtn.Left() + WriteBtn.Width() + 8, vqaPlace::FirstTop,
                                   WriteBtn.Left() + WriteBtn.Width() + 8 + 100, vqaPlace::FirstTop + 24});
    CloseBtn.SetCancel(true);
    CloseBtn.OnClick = [this] { Close(); };
    // The chosen account's open orders join the list.
    AccEdit.OnDataChanged = [this] { LoadOrders(); };
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cOrdersPayHeaderRows + 6;
    OrdersGrid.SetName("OrdersGrid");
    OrdersGrid.SetParent(this);
    OrdersGrid.SetBounds(0, gridTop, cOrdersPayWidth, cOrdersPayGridHeight);
    OrdersGrid.SetAlign(alBottom);
    // Its many columns keep their widths and scroll.
    OrdersGrid.SetFullWidth(false);
    SetClientSize(cOrdersPayWidth, gridTop + cOrdersPayGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this, and the controls are members, gone before the base destructor runs.
// So the handlers are cleared first and the controls are detached while they still exist.
TorderplugOrdersPayForm::~TorderplugOrdersPayForm() {
    BeforeDestruction();
    AccEdit.OnDataChanged = nullptr;
    WriteBtn.OnClick = nullptr;
    CloseBtn.OnClick = nullptr;
    vqaPlace::Detach({&DateEdit, &AccEdit, &WriteBtn, &CloseBtn, &OrdersGrid});
}

void TorderplugOrdersPayForm::DoParamsChanged() {
    TstcForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    FMuniment = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    TvqeSession* session = vqeSession();
    // The cast gives null for an item of another class, as do a missing session and a zero kind;
    // WritePayments then returns false at once.
    FMunItem = session != nullptr && FMuniment != 0
                   ? dynamic_cast<TBillsPayMuniment*>(session->Muniments().GetMunItem(FMuniment))
                   : nullptr;
    OrdersGrid.SetMuniment(FMunItem);
    if (FMunItem != nullptr && !FMunItem->Name().empty()) SetCaption(FMunItem->Name());
    if (session != nullptr) DateEdit.SetAsDate(session->ServerDate());
}

// Adds to the grid without emptying it, so choosing a second account keeps the rows of the first,
// and an account of 0 changes nothing. With orders 11 and 12 shown and 12 and 13 read, 12 is
// skipped and 13 is loaded at row 2.
void TorderplugOrdersPayForm::LoadOrders() {
    const auto account = static_cast<Integer>(AccEdit.Data());
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (account == 0 || transaction == nullptr) return;
    std::vector<Int64> ids;
    const TSQLText sql = TOrdersPayGrid::DoGatherAccBills(account).MakeSelectSQL();
    // The ids are collected first and the command is released when the lambda ends, so the lookups
    // below start with this read finished.
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            ids.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
    });
    const prmGrids::TUpdateScope update(OrdersGrid);
    for (const Int64 id : ids) {
        bool shown = false;
        for (Integer row = 0; row < OrdersGrid.RowCount() && !shown; ++row)
            shown = OrdersGrid.RowRecordID(row) == id;
        if (shown) continue;
        // What the user may not see of the account's orders is left out.
        const TBilPayItem item = OrdersGrid.DoLookupBilPayInfo(id);
        if (item.ID != id) continue;
        // LoadPayItems gets no row number, so the active row is first moved to the index just past
        // the last row.
        OrdersGrid.SetActiveRow(OrdersGrid.RowCount());
        OrdersGrid.LoadPayItems(item);
    }
}

bool TorderplugOrdersPayForm::WritePayments() {
    if (FMunItem == nullptr) return false;
    // This date check and the grid's own checks are registered before Validate runs, so one pass
    // covers both, and the user is asked to confirm only when it succeeds.
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, prmLangs::_("stocks->msgInvalidDate"), vkError, &DateEdit);
    OrdersGrid.InitWriteValidators();
    if (!prmEngines::Validator()->Validate()) return false;
    if (!prmClasses::MsgBox()->MsgYes(prmLangs::_("accounts->msgSaveData"))) return false;
    TManagedParams params;
    params.Force("MnpyMuniment").SetAsInteger(FMuniment);
    params.Force("MnpyDate").SetAsDateTime(DateEdit.AsDate());
    params.Force("MnpyDealer").SetAsString({});
    params.Force("SinglePrint").SetAsBoolean(false);
    OrdersGrid.WriteData(params);
    // Taken before Clear and LoadOrders change the grid, so the result speaks of this write alone.
    const bool written = OrdersGrid.LastMunPays() != 0;
    // What is still open of the account's orders, read again.
    OrdersGrid.Clear();
    // LoadOrders skips ids already shown, so without the Clear before it a paid order would keep
    // its old row. Rows of other accounts are not read back.
    LoadOrders();
    return written;
}
