/*
 * Shows one TrvBills row with its lines and a bar of actions for bills set aside. The bar adds its
 * own columns to the form's select and reads them back from the same command, so it follows the
 * bill that is loaded. Its actions come back through SetAsideAction, which runs them in a
 * transaction and then loads the bill again.
 */
#include "modules/datasync/plugin/ViewTrvBills.h"

#include "modules/datasync/records/dasPosting.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <optional>

TViewTrvBillsForm::TViewTrvBillsForm()
    : ItemsGridOwned(rtl::New<TtrvBilItemsGrid>()), ItemsGrid(*ItemsGridOwned), SetAsideBar(dasPosting::SetAsideTrv) {
    SetName("ViewTrvBillsForm");
    SetCaption("سند");
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    FSessionField = "ShbSession";
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "ShbDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(NumberEdit, this, "NumberEdit", "ShbNumber", "الرقم", 1, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "ShbAccount", "الحساب", 0, 1);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "ShbWarehouse", "المستودع", 1, 1);
    vqaPlace::Labelled(PoseEdit, this, "PoseEdit", "ShbPos", "النقطه", 0, 2);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "ShbNote", "ملاحظات", 1, 2);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * 3;
    // The lines' columns side by side, their notes' among them.
    const Integer width = 1000;
    ItemsGrid.SetName("ItemsGrid");
    ItemsGrid.SetParent(this);
    ItemsGrid.SetBounds(vqaPlace::FirstLeft, gridTop, width, 220);
    // The bar knows neither the form's transaction nor its bill; SetAsideAction supplies both.
    SetAsideBar.Act = [this](const std::function<void(TkvcSQLTransaction&, Int64)>& vAction) {
        SetAsideAction(vAction);
    };
    // No value means that no line is chosen, which the bar can tell apart from a material number.
    SetAsideBar.ChosenMaterial = [this]() -> std::optional<Integer> {
        if (ItemsGrid.BtmElementCol == nullptr || ItemsGrid.ActiveRow() < 0) return std::nullopt;
        return static_cast<Integer>(ItemsGrid.BtmElementCol->AsData64());
    };
    // The bar starts 8 below the grid (228 - 220). Place returns its bottom edge, from which the
    // form's height follows.
    const Integer bottom = SetAsideBar.Place(this, vqaPlace::FirstLeft, gridTop + 228, width, 160);
    SetClientSize(2 * vqaPlace::FirstLeft + width, bottom + 12);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TViewTrvBillsForm::~TViewTrvBillsForm() {
    BeforeDestruction();
    // Both callbacks capture this and are cleared before the controls they use are detached.
    SetAsideBar.Act = nullptr;
    SetAsideBar.ChosenMaterial = nullptr;
    vqaPlace::Detach({&DateEdit, &NumberEdit, &NoteEdit, &AccEdit, &WarehouseEdit, &PoseEdit, &ItemsGrid});
    SetAsideBar.Detach();
}

void TViewTrvBillsForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "TrvBills";
    Info.IDField = "ShbID";
    Info.DefaultControl = &NumberEdit;
}

void TViewTrvBillsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TdasDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges != nullptr) vPrivileges->CreateItems({"Navigate"});
}

TSQLText TViewTrvBillsForm::MakeSelectSQL(const TSQLGather& Gather) {
    // Gather is const, so the join goes into a copy. ShbID is the key the bar joins on, and
    // ReadFrom later relies on the columns added here.
    TSQLGather gather = Gather;
    SetAsideBar.JoinTo(gather, "ShbID");
    return TdasDBForm::MakeSelectSQL(gather);
}

void TViewTrvBillsForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TdasDBForm::DoReadCustomData(vID, Command);
    SetAsideBar.ReadFrom(Command);
    SetAsideBar.Enable();
    BuildLinks(DBState());
}

// The reason is shown only after the base has loaded the row.
void TViewTrvBillsForm::DoLoadID(Int64 vID) {
    TdasDBForm::DoLoadID(vID);
    SetAsideBar.ShowReason();
    SetAsideBar.Enable();
}

void TViewTrvBillsForm::SetAsideAction(const std::function<void(TkvcSQLTransaction&, Int64)>& vAction) {
    TkvcSQLTransaction* transaction = Transaction();
    // An action needs a loaded bill; ID 0 means there is none.
    if (transaction == nullptr || ID() == 0) return;
    prmDB::TRExecute(
        *transaction, [&](TkvcSQLTransaction& vTR) { vAction(vTR, ID()); }, false);
    (void)LoadID(ID());
    SetAsideBar.ShowReason();
    SetAsideBar.Enable();
}
