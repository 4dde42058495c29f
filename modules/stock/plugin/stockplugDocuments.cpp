/*
 * Builds the stock document screens for returns, transfers and bill notes, and registers them with
 * the other document screens as seeds. A return or a note starts from an earlier bill:
 * TakeSoldBill checks the bill's kind, fills the header and has the grid read that bill's lines.
 * On save the validators require the reference, DoBeforePost fills the header's amounts from the
 * grid, and DoWriteData, after its first pass, writes what depends on the stored row: a return's
 * alteration in "BilAlters" or a note's voucher. Those writes run on the save's own transaction,
 * and deleting the document removes them too.
 */
#include "modules/stock/plugin/stockplugDocuments.h"
#include "modules/stock/plugin/stockplugBills.h"
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesNotes.h"
#include "modules/stock/forms/stcSelectBills.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmMoneyRate.h"
#include "framework/params/pmpClasses.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <algorithm>
#include <functional>

namespace {

constexpr Integer cDocumentsWidth = 960;
// The header rows left free above the first grid, numbered 0 to 2. A control placed in row 3 would
// lie under the grid, so this has to grow with the header.
constexpr Integer cDocumentsHeaderRows = 3;
constexpr Integer cDocumentsGridHeight = 340;

// The JSON key of a return's alteration that names the return's bill.
constexpr const char* cReturnBillKey = "Bill";

// The kinds of the session of the identifiers vGuids.
std::vector<Integer> stockplugKindsOf(const std::vector<std::string>& vGuids) {
    std::vector<Integer> kinds;
    TvqeSession* session = vqeSession();
    // Without a session the list is empty, so stockplugKindAmong finds no match and TakeSoldBill
    // refuses the bill.
    if (session == nullptr) return kinds;
    const TArrList<Integer> found = session->Muniments().EnumGuids(vGuids);
    for (Int64 i = 0; i < found.FCount; ++i)
        kinds.push_back(found.FList[static_cast<size_t>(i)]);
    return kinds;
}

// The bill picker over account vAccount's bills of the kinds vKinds; the
// chosen bill, 0 when none was chosen.
Int64 stockplugPickBill(Int64 vAccount, const std::vector<Integer>& vKinds) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Account")->SetAsInteger(static_cast<Integer>(vAccount));
    params->GetParam("Warehouse")->SetAsInteger(0);
    // The kinds travel as one comma separated text: 3, 7 and 9 become "3,7,9", and a single kind
    // has no comma.
    std::string kinds;
    for (const Integer kind : vKinds)
        kinds += (kinds.empty() ? "" : ",") + std::to_string(kind);
    params->GetParam("Muniments")->SetAsString(kinds);
    return stcSelectBills::DoSelectBill(params);
}

// What a return or a note takes of the bill it refers to.
struct TstockplugReferred {
    // Stays false when the bill has no row; the other values are then plain zeros and must not be
    // used.
    bool Found = false;
    Integer Kind = 0, Account = 0, Warehouse = 0, Cur = 0;
    double Equ = 0;
};

// Reads the header on the caller's transaction and takes the first row only. No row leaves Found
// false, which both TakeSoldBill methods test before they use the rest.
TstockplugReferred stockplugReadReferred(TkvcSQLTransaction& vTransaction, Int64 vBill) {
    TstockplugReferred referred;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilCur\", \"BilEqu\" from \"Bills\" where "
        "\"BilID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vBill);
    if (!command->Execute(true) || command->Done()) return referred;
    referred.Found = true;
    referred.Kind = kvFields::ReadAsInteger(command->Field("BilMuniment"));
    referred.Account = kvFields::ReadAsInteger(command->Field("BilAccount"));
    referred.Warehouse = kvFields::ReadAsInteger(command->Field("BilWarehouse"));
    referred.Cur = kvFields::ReadAsInteger(command->Field("BilCur"));
    referred.Equ = kvFields::ReadAsDouble(command->Field("BilEqu"));
    return referred;
}

bool stockplugKindAmong(Integer vKind, const std::vector<Integer>& vKinds) {
    return std::find(vKinds.begin(), vKinds.end(), vKind) != vKinds.end();
}

// The sale kinds a sale return or a note refers to.
const std::vector<std::string>& stockplugSaleGuids() {
    // Built on first use and kept for the program's life, so the reference returned stays valid.
    // One list serves the sale return and the note, which keeps both open to the same kinds.
    static const std::vector<std::string> guids{"SaleBill", "PosSaleBill", "SaleAutoProdBill"};
    return guids;
}

// The "pick a bill" button beside the header's second row, as both the return
// and the note screens place it.
void stockplugPlaceSoldBillButton(TButton& vButton, TWinControl* vParent, std::function<void()> vOnClick) {
    vButton.SetName("SoldBillButton");
    vButton.SetParent(vParent);
    vButton.SetCaption(prmLangs::_("اختيار فاتورة"));
    // The second column of header row 1: one column and a gap of 16 to the right of FirstLeft. The
    // position is given for left to right reading, since PlaceGrids mirrors the form afterwards.
    vButton.SetBounds(vqaPlace::FirstLeft + vqaPlace::ColumnWidth + 16, vqaPlace::FirstTop + vqaPlace::RowHeight,
                      vqaPlace::ColumnWidth, 24);
    vButton.OnClick = std::move(vOnClick);
}

// The lines grid under the header's rows.
void stockplugPlaceLinesGrid(TWinControl& vGrid, const char* vName, TCustomForm& vForm) {
    stockplugDocuments::PlaceGrids(vForm, {{&vGrid, vName, cDocumentsGridHeight}});
}

} // namespace

// Stacks the grids in the order given, each as wide as the form, then sizes the form to end under
// the last. Grids of 200 and 140 start at the first top and 200 below it, and the client height is
// that first top plus 340. The header's controls must already be on the form and its reading
// direction set, since mirroring is the last step and works on what is there by then.
void stockplugDocuments::PlaceGrids(TCustomForm& vForm, std::initializer_list<TGridPlace> vGrids) {
    // The 6 parts the header's last row from the first grid.
    Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight * cDocumentsHeaderRows + 6;
    for (const TGridPlace& place : vGrids) {
        place.Grid->SetName(place.Name);
        place.Grid->SetParent(&vForm);
        place.Grid->SetBounds(0, top, cDocumentsWidth, place.Height);
        top += place.Height;
        // A bill's lines keep their columns' widths and scroll sideways (see
        // stockplugBills.cpp).
        if (auto* lines = dynamic_cast<TstcBilItemsGrid*>(place.Grid)) lines->SetFullWidth(false);
    }
    // The last grid takes what the form grows by.
    if (vGrids.size() != 0) (vGrids.end() - 1)->Grid->SetAlign(alBottom);
    vForm.SetClientSize(cDocumentsWidth, top);
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
}

// Has the stock agent write the voucher for the note's id, so the note's row must already be
// written on vTransaction. A missing agent or a result of 0 throws, which fails the save instead
// of leaving a note without its voucher.
void stockplugDocuments::WriteNoteVoucher(Int64 vNote, TkvcSQLTransaction& vTransaction) {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw EprmException("Cannot save the note: the stock agent is not open");
    if (stcClasses::WriteBilNoteVoucher(*agent, vTransaction, vNote) == 0)
        throw EprmException("Cannot save the note \"" + std::to_string(vNote) + "\": its voucher was not written");
}

// The voucher is found by the document's kind and id together. A caller may pass its Transaction()
// unchecked: null deletes nothing.
void stockplugDocuments::DeleteNoteVoucher(TkvcSQLTransaction* vTransaction, Integer vKind, Int64 vNote) {
    if (vTransaction != nullptr) vqaClasses::DeleteVoucher(*vTransaction, vKind, vNote);
}

void stockplugDocuments::PlaceSideButton(TButton& vButton, TWinControl* vParent, const char* vName,
                                         const char* vCaption, Integer vRow, std::function<void()> vOnClick) {
    // Two columns and their gaps along, which is the third column, beside the header's fields. Row
    // 0 is level with the first row of fields.
    constexpr Integer left = vqaPlace::FirstLeft + 2 * (vqaPlace::ColumnWidth + 16);
    vButton.SetName(vName);
    vButton.SetParent(vParent);
    vButton.SetCaption(prmLangs::_(vCaption));
    vButton.SetBounds(left, vqaPlace::FirstTop + vqaPlace::RowHeight * vRow, 150, 24);
    vButton.OnClick = std::move(vOnClick);
}

// ============================================================================
// TstockplugReturnGrid
// ============================================================================

void TstockplugReturnGrid::ReadSold(Int64 vSold, const std::shared_ptr<IMiscParams>& vParams) {
    // Marks vSold as the sold bill itself. DoReadGrid would otherwise take the id for a stored
    // return and look for its alteration.
    FReadingSold = true;
    // Cleared on leaving the scope, also when the read throws; a flag left set would make the next
    // load of a stored return skip its alteration.
    const prmDBCtrls::TScopeEnd done([this] { FReadingSold = false; });
    ReadGrid(vSold, vParams);
}

// Sold() is 0 from here on, which the form's post validator refuses until another bill is taken.
void TstockplugReturnGrid::ForgetSold() {
    FSold = 0;
    FAlterID = 0;
}

// The id kept here is what the next save passes to its lock check and its upsert, and what
// DoAfterDelete deletes by.
void TstockplugReturnGrid::KeepAlterID(Int64 vAlterID) {
    FAlterID = vAlterID;
}

// Reads in two ways. From ReadSold, vID is the sold bill. Otherwise it is the return's own bill,
// say 52 referring to bill 40: the alteration with "BaltRefID" 40 and "Bill" 52 in its data is
// looked up, FSold becomes 40, and the base grid reads the lines of bill 40 instead of those of
// 52.
void TstockplugReturnGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    FSold = vID;
    FAlterID = 0;
    if (!FReadingSold) {
        // The form reads its own bill: the alteration naming it holds the
        // returned bill and the quantities.
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
            TSQLText::Trusted("select a.\"BaltID\", a.\"BaltRefID\", a.\"BaltData\" from \"BilAlters\" a join \"Bills\" "
                              "b on b.\"BilID\" = ?ID and a.\"BaltRefID\" = b.\"BilRefID\" where "
                              "fnBaltJson(a.\"BaltData\") ->> 'Bill' = ?Bill order by a.\"BaltID\" limit 1"),
            "read the alteration of");
        kvFields::WriteAsInt64(command->Param("ID"), vID);
        // The ->> operator gives text, so the id is compared as text: 52 is bound as "52".
        kvFields::WriteAsString(command->Param("Bill"), std::to_string(vID));
        if (command->Fetch()) {
            FAlterID = kvFields::ReadAsInt64(command->Field("BaltID"));
            FSold = kvFields::ReadAsInt64(command->Field("BaltRefID"));
            // The stored quantities reach the base grid through vParams, so they must be set
            // before its read below.
            vParams->GetParam("BaltData")->SetAsString(kvFields::ReadAsString(command->Field("BaltData")));
        }
    }
    TstcSalesBackGrid::DoReadGrid(FSold, vParams);
}

// ============================================================================
// TstockplugReturnForm
// ============================================================================

TstockplugReturnForm::TstockplugReturnForm(Integer vTaxDirection, std::vector<std::string> vSoldGuids)
    : FReturnGrid(rtl::New<TstockplugReturnGrid>(vTaxDirection)), ReturnGrid(*FReturnGrid),
      FSoldGuids(std::move(vSoldGuids)) {
    // The direction is set before the controls are laid out, because PlaceGrids mirrors them by it
    // at the end of the layout. Without an application the form keeps its default.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BilAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "BilWarehouse", "المستودع", 1, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BilDate", "التاريخ", 0, 1);
    stockplugPlaceSoldBillButton(SoldBillButton, this, [this] { PickSoldBill(); });
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BilNote", "ملاحظات", 0, 2, vqaPlace::ColumnWidth * 2 + 16);
    stockplugPlaceLinesGrid(ReturnGrid, "ReturnGrid", *this);
    SetItemsGrid(&ReturnGrid);
}

// The controls are members, and C++ destroys members before the base form. They are detached first
// so that the form does not hold on to destroyed controls; a control added to the screen belongs
// in this list too.
TstockplugReturnForm::~TstockplugReturnForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &WarehouseEdit, &DateEdit, &SoldBillButton, &NoteEdit, &ReturnGrid});
}

// Looked up at each call, so the kinds are those of the session at that moment.
std::vector<Integer> TstockplugReturnForm::SoldKinds() {
    return stockplugKindsOf(FSoldGuids);
}

void TstockplugReturnForm::PickSoldBill() {
    // A bill can be picked only while the return is new; a stored return keeps the one it was
    // saved with.
    if (DBState() != dbsNew) return;
    if (const Int64 chosen = stockplugPickBill(AccEdit.Data(), SoldKinds()); chosen != 0) (void)TakeSoldBill(chosen);
}

// Returns false and leaves the form untouched when there is no transaction, the form is not new,
// the bill is not found or its kind is not among SoldKinds; only the wrong kind shows a message.
// The kind is checked here although the picker is given the same kinds, since the method accepts
// any id.
bool TstockplugReturnForm::TakeSoldBill(Int64 vSold) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || DBState() != dbsNew) return false;
    const TstockplugReferred sold = stockplugReadReferred(*transaction, vSold);
    if (!sold.Found) return false;
    if (!stockplugKindAmong(sold.Kind, SoldKinds())) {
        stcDBForms::ShowError("stocks->msgReturnNotSoldKind");
        return false;
    }
    // Only empty fields are filled, so a choice already made stays: with warehouse 3 in the header
    // and 5 on the bill, the return keeps 3.
    if (AccEdit.Data() == 0) AccEdit.SetData(sold.Account);
    if (WarehouseEdit.Data() == 0) WarehouseEdit.SetData(sold.Warehouse);
    // Taken from the control and not from the bill, so the grid gets the warehouse the header
    // really shows, and set before the lines are read.
    ReturnGrid.SetBilWarehouse(static_cast<Integer>(WarehouseEdit.Data()));
    ReturnGrid.ReadSold(vSold, GatherParams());
    ShowSoldBill(vSold);
    return true;
}

// 0 stands for no bill and brings back the button's first caption; bill 40 shows the word for a
// bill followed by 40.
void TstockplugReturnForm::ShowSoldBill(Int64 vSold) {
    SoldBillButton.SetCaption(vSold == 0 ? prmLangs::_("اختيار فاتورة")
                                         : prmLangs::_("الفاتورة") + " " + std::to_string(vSold));
}

// The grid lists the sold bill's lines, so rows whose returned quantity is zero are left out: five
// sold lines of which two are returned count as 2.
Integer TstockplugReturnForm::ReturnedLines() {
    Integer count = 0;
    for (Integer row = 0; row < ReturnGrid.RowCount(); ++row)
        if (ReturnGrid.BakQntCol->ReadRowValue<Currency>(row) != Currency()) ++count;
    return count;
}

void TstockplugReturnForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcBilMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState == dbsNew) DateEdit.LoadServerDate();
    SoldBillButton.SetEnabled(NewState == dbsNew);
    // A new return starts without a bill and browsing shows the one the grid holds. Other states
    // leave the caption alone, as the bill does not change in them.
    if (NewState == dbsBrowse || NewState == dbsNew) ShowSoldBill(NewState == dbsNew ? 0 : ReturnGrid.Sold());
}

// The bill and the alteration's id are dropped whatever KeepControls says, so that neither carries
// over into another return.
void TstockplugReturnForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TstcBilMunimentForm::DoClearData(Action, KeepControls);
    ReturnGrid.ForgetSold();
}

void TstockplugReturnForm::InitPostValidators() {
    TstcBilMunimentForm::InitPostValidators();
    // The first argument is the failing condition: true raises the error, shown at the button.
    // This keeps a return without a sold bill from reaching DoWriteData, which stores the
    // reference.
    TprmValidateItem::Create(ReturnGrid.Sold() == 0, prmLangs::_("stocks->msgReturnNoSoldBill"), vkError,
                             &SoldBillButton);
}

void TstockplugReturnForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    // First of all the save's statements: the sold lines stay locked to the
    // commit, and what the other returns took is read under that lock.
    ReturnGrid.LockAndCheckReturnable(ReturnGrid.AlterID());
    TstcBilMunimentForm::DoBeforePost(vID, Command);
    // The header holds the returned part, not the sold lines' totals.
    const Currency total = ReturnGrid.BakTotalCol->Total();
    TstcBaseBillMuniment* kind = GetMunItem();
    // 1 puts the returned total on the debit side, -1 on the credit side, and 0, as when no kind
    // is found, on neither. With direction 1, a total of 115 and a rate of 2, "BilCurDebit" is
    // 115, "BilDebit" is 230 and both credits are 0.
    const Integer direction = kind != nullptr ? kind->GetDirection() : 0;
    const Currency debit = direction == 1 ? total : Currency();
    const Currency credit = direction == -1 ? total : Currency();
    const double equ = BillCur().Equ;
    // Written after the base's DoBeforePost, so these values replace whatever it may have put in
    // the same parameters.
    kvFields::WriteAsCurrency(Command.Param("BilCurDebit"), debit);
    kvFields::WriteAsCurrency(Command.Param("BilCurCredit"), credit);
    kvFields::WriteAsCurrency(Command.Param("BilDebit"), prmMoneyRate::TimesRate(debit, equ));
    kvFields::WriteAsCurrency(Command.Param("BilCredit"), prmMoneyRate::TimesRate(credit, equ));
    kvFields::WriteAsInteger(Command.Param("BilCount"), ReturnedLines());
}

void TstockplugReturnForm::DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First,
                                       TkvcSQLTransaction* vTransaction) {
    TstcBilMunimentForm::DoWriteData(vID, Command, First, vTransaction);
    // The reference and the alteration wait for the pass after the first, since the update below
    // needs the return's row to exist.
    if (First || vTransaction == nullptr) return;
    const Int64 sold = ReturnGrid.Sold();
    // One statement sets the reference and brings back the sold bill's kind. No row returned means
    // that the return's own bill was not found, and the throw fails the save.
    std::unique_ptr<TkvcSQLCommand> ref = vTransaction->CreateCommand(
        "update \"Bills\" set \"BilRefID\" = ?Sold where \"BilID\" = ?ID returning (select s.\"BilMuniment\" from "
        "\"Bills\" s where s.\"BilID\" = ?Sold) as \"SoldKind\"");
    kvFields::WriteAsInt64(ref->Param("Sold"), sold);
    kvFields::WriteAsInt64(ref->Param("ID"), vID);
    if (!ref->Execute(true) || ref->Done())
        throw EprmException("Cannot save the return \"" + std::to_string(vID) + "\": its bill is missing");
    const Integer soldKind = kvFields::ReadAsInteger(ref->Field("SoldKind"));
    // The kind has been read, so the command is released before the upsert runs on the same
    // transaction.
    ref.reset();

    std::unique_ptr<TDON_Object> data = ReturnGrid.DataAsJson(soldKind, sold);
    // DoReadGrid finds the alteration by this key, so its name must match the 'Bill' in that
    // query. Several returns of one bill share a "BaltRefID", and the key tells them apart.
    TJSONObjectHelper::AddData(data.get(), cReturnBillKey, vID);
    const TBilInfo info = BilInfo();
    const TCurrencyInfo currency = BillCur();
    TBilAltersRec alter;
    alter.ID = ReturnGrid.AlterID();
    alter.Muniment = Muniment();
    alter.Account = info.Account;
    alter.Date = info.Date;
    alter.RefID = sold;
    alter.RefMuniment = soldKind;
    alter.Cur = currency.ID;
    alter.Equ = currency.Equ;
    alter.Note = info.Note;
    alter.Doc = info.Doc;
    alter.Count = ReturnedLines();
    alter.Data = pmpClasses::JsonText(data.get());
    // The old id is kept before the upsert's replaces it, so that DoPostError can put it back; on
    // the first save of a new return it is 0.
    FAlterBeforePost = ReturnGrid.AlterID();
    ReturnGrid.KeepAlterID(TBilAltersRecHelper::Upsert(alter, *vTransaction));
}

// After a failed first save the grid must not hold the new id, or the next try would refer to an
// alteration that no longer exists.
void TstockplugReturnForm::DoPostError(const std::exception& E) {
    TstcBilMunimentForm::DoPostError(E);
    // The alteration written went with the rollback.
    ReturnGrid.KeepAlterID(FAlterBeforePost);
}

// The alteration is a row of its own, deleted here by the id the grid holds. The grid forgets that
// id only after the delete has used it.
void TstockplugReturnForm::DoAfterDelete(Int64 vID) {
    TstcBilMunimentForm::DoAfterDelete(vID);
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || ReturnGrid.AlterID() == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"BilAlters\" where \"BaltID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), ReturnGrid.AlterID());
    command->Execute(false);
    ReturnGrid.ForgetSold();
}

TstockplugSaleReturnForm::TstockplugSaleReturnForm() : TstockplugReturnForm(-1, stockplugSaleGuids()) {
    SetName("stockplugSaleReturnForm");
    SetCaption("مرتجع مبيعات");
}

// The "sold" bill of the shared code is here a purchase, of either kind listed. The grid gets tax
// direction 1, where the sale return gives -1.
TstockplugBuyReturnForm::TstockplugBuyReturnForm() : TstockplugReturnForm(1, {"BuyBill", "sfdaBuyBill"}) {
    SetName("stockplugBuyReturnForm");
    SetCaption("مرتجع مشتريات");
}

// ============================================================================
// TstockplugTransferForm
// ============================================================================

TstockplugTransferForm::TstockplugTransferForm()
    : FTransGrid(rtl::New<TstcTransBilItemsGrid>()), TransGrid(*FTransGrid) {
    SetName("stockplugTransferForm");
    SetCaption("مناقلة");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BilAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BilDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "BilWarehouse", "المستودع", 0, 1);
    vqaPlace::Labelled(ToWarehouseEdit, this, "ToWarehouseEdit", "BilToWarehouse", "الى المستودع", 1, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BilNote", "ملاحظات", 0, 2);
    vqaPlace::Labelled(ToBranchEdit, this, "ToBranchEdit", "BilToBranch", "الى الفرع", 1, 2);
    stockplugPlaceLinesGrid(TransGrid, "TransGrid", *this);
    SetItemsGrid(&TransGrid);
}

TstockplugTransferForm::~TstockplugTransferForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &WarehouseEdit, &DateEdit, &ToWarehouseEdit, &ToBranchEdit, &NoteEdit, &TransGrid});
}

void TstockplugTransferForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcBilMunimentForm::DoDBStateChanged(OldState, NewState);
    // Only a new transfer takes the server's date; a stored one keeps its own.
    if (NewState == dbsNew) DateEdit.LoadServerDate();
}

void TstockplugTransferForm::InitPostValidators() {
    TstcBilMunimentForm::InitPostValidators();
    const TBilInfo info = BilInfo();
    TprmValidateItem::Create(info.ToWarehouse == 0, prmLangs::_("stocks->msgTransNoToWarehouse"), vkError,
                             &ToWarehouseEdit);
    // The two checks exclude each other: a missing target raises the first error only, even when
    // the source is empty as well, while a transfer from warehouse 4 to warehouse 4 raises the
    // second.
    TprmValidateItem::Create(info.ToWarehouse != 0 && info.ToWarehouse == info.Warehouse,
                             prmLangs::_("stocks->msgTransSameWarehouse"), vkError, &ToWarehouseEdit);
}

// ============================================================================
// TstockplugNoteForm
// ============================================================================

TstockplugNoteForm::TstockplugNoteForm() : FNotesGrid(rtl::New<TstockplugNotesGrid>()), NotesGrid(*FNotesGrid) {
    // A note is a row of "BilAlters", so the journal and kind columns are given that table's names
    // in place of the base form's.
    FJournalField = "BaltJournal";
    FMunimentField = "BaltMuniment";
    SetName("stockplugNoteForm");
    SetCaption("اشعارات الفواتير");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BaltAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BaltDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "BaltDoc", "المستند", 0, 1);
    stockplugPlaceSoldBillButton(SoldBillButton, this, [this] { PickSoldBill(); });
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BaltNote", "ملاحظات", 0, 2, vqaPlace::ColumnWidth * 2 + 16);
    stockplugPlaceLinesGrid(NotesGrid, "NotesGrid", *this);
}

TstockplugNoteForm::~TstockplugNoteForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &DateEdit, &DocEdit, &SoldBillButton, &NoteEdit, &NotesGrid});
}

// Points the base form at "BilAlters" for its record. What the note holds of each line is kept as
// JSON in "BaltData" of the same row, not in a table of lines.
void TstockplugNoteForm::InitDBInfo(TprmDBInfo& Info) {
    TstcMunimentForm::InitDBInfo(Info);
    Info.TableName = "BilAlters";
    Info.IDField = "BaltID";
}

// These columns have no control on the screen, so they are registered by hand. DoBeforePost fills
// a parameter for each of the eight, and DoReadCustomData reads five back; a column written there
// must therefore be listed here.
void TstockplugNoteForm::DoGatherSQL(TSQLGather& Gather) {
    TstcMunimentForm::DoGatherSQL(Gather);
    for (const char* field : {"BaltRefID", "BaltRefMuniment", "BaltCur", "BaltEqu", "BaltDebit", "BaltCredit",
                              "BaltCount", "BaltData"})
        Gather.RegisterField(TSQLName(std::string(field)));
}

// The sale's id, kind, currency and rate stay in fields because the next save writes them back
// from there. The stored JSON is kept for DoLoadID to hand to the grid.
void TstockplugNoteForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TstcMunimentForm::DoReadCustomData(vID, Command);
    auto* fields = Command.Fields();
    FSold = kvFields::ReadAsInt64(fields->Find("BaltRefID"));
    FSoldKind = kvFields::ReadAsInteger(fields->Find("BaltRefMuniment"));
    FSoldCur = kvFields::ReadAsInteger(fields->Find("BaltCur"));
    FSoldEqu = kvFields::ReadAsDouble(fields->Find("BaltEqu"));
    FStoredData = kvFields::ReadAsString(fields->Find("BaltData"));
}

void TstockplugNoteForm::DoLoadID(Int64 vID) {
    // The base load comes first, since FSold and FStoredData have to hold this note's values
    // before the grid is read with them.
    TstcMunimentForm::DoLoadID(vID);
    if (vID == 0 || FSold == 0) return;
    // The sale's lines beside what the stored note holds of each.
    NotesGrid.ReadGrid(FSold, SoldParams(FStoredData));
    ShowSoldBill(FSold);
}

void TstockplugNoteForm::DoMunimentChanged() {
    TstcMunimentForm::DoMunimentChanged();
    // The grid and the caption follow the note's kind; without a kind item the caption stays as it
    // was.
    NotesGrid.SetMuniment(Muniment());
    if (TvqeMunimentItem* kind = MunItem()) SetCaption(kind->Name());
}

void TstockplugNoteForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcMunimentForm::DoDBStateChanged(OldState, NewState);
    if (NewState == dbsNew) DateEdit.LoadServerDate();
    SoldBillButton.SetEnabled(NewState == dbsNew);
    // Only a new note resets the caption here; for a stored one DoLoadID sets it.
    if (NewState == dbsNew) ShowSoldBill(0);
}

void TstockplugNoteForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TstcMunimentForm::DoClearData(Action, KeepControls);
    // With KeepControls the sale is kept as well, so the values left on the screen still go with
    // the bill they came from.
    if (KeepControls) return;
    FSold = 0;
    FSoldKind = 0;
    FSoldCur = 0;
    FSoldEqu = 0;
    FStoredData.clear();
}

void TstockplugNoteForm::PickSoldBill() {
    if (DBState() != dbsNew) return;
    if (const Int64 chosen = stockplugPickBill(AccEdit.Data(), stockplugKindsOf(stockplugSaleGuids())); chosen != 0)
        (void)TakeSoldBill(chosen);
}

// Checks as the return's TakeSoldBill does, but also keeps the sale's kind, currency and rate,
// which DoBeforePost writes to the note's row. The fields change only after the checks, so a
// refused bill leaves an earlier choice in place.
bool TstockplugNoteForm::TakeSoldBill(Int64 vSold) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || DBState() != dbsNew) return false;
    const TstockplugReferred sold = stockplugReadReferred(*transaction, vSold);
    if (!sold.Found) return false;
    if (!stockplugKindAmong(sold.Kind, stockplugKindsOf(stockplugSaleGuids()))) {
        stcDBForms::ShowError("stocks->msgNoteNotSaleKind");
        return false;
    }
    if (AccEdit.Data() == 0) AccEdit.SetData(sold.Account);
    FSold = vSold;
    FSoldKind = sold.Kind;
    FSoldCur = sold.Cur;
    FSoldEqu = sold.Equ;
    // The note has no warehouse field, so the grid gets the sale's own.
    NotesGrid.SetBilWarehouse(sold.Warehouse);
    NotesGrid.ReadGrid(vSold, SoldParams(std::string()));
    ShowSoldBill(vSold);
    return true;
}

// Both reads of the grid go through here: TakeSoldBill passes no stored data, DoLoadID passes the
// note's.
std::shared_ptr<IMiscParams> TstockplugNoteForm::SoldParams(const std::string& vData) {
    std::shared_ptr<IMiscParams> params = GatherParams();
    // The lines are the sale's "BilItems", not rows of the note's table.
    params->GetParam("TableName")->SetAsString(std::string());
    params->GetParam("BaltData")->SetAsString(vData);
    return params;
}

void TstockplugNoteForm::ShowSoldBill(Int64 vSold) {
    SoldBillButton.SetCaption(vSold == 0 ? prmLangs::_("اختيار فاتورة")
                                         : prmLangs::_("الفاتورة") + " " + std::to_string(vSold));
}

// Counts by the amount noted, where the return counts by quantity: sale lines noted with 10, 0 and
// 5 count as 2.
Integer TstockplugNoteForm::NotedLines() {
    Integer count = 0;
    for (Integer row = 0; row < NotesGrid.RowCount(); ++row)
        if (NotesGrid.ntTotalCol->ReadRowValue<Currency>(row) != Currency()) ++count;
    return count;
}

void TstockplugNoteForm::InitPostValidators() {
    TstcMunimentForm::InitPostValidators();
    TprmValidateItem::Create(FSold == 0, prmLangs::_("stocks->msgNoteNoSoldBill"), vkError, &SoldBillButton);
    TprmValidateItem::Create(AccEdit.Data() == 0, prmLangs::_("stocks->msgNoteNoAccount"), vkError, &AccEdit);
    // The grid's own checks are asked for here, and only once a sale is chosen, since the lines
    // come from it.
    if (FSold != 0) NotesGrid.InitPostValidators();
}

void TstockplugNoteForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TstcMunimentForm::DoBeforePost(vID, Command);
    // The note is stated in the sale's currency; its header holds the whole
    // amount, taxes included, on the side of the kind's direction.
    Currency total;
    for (Integer row = 0; row < NotesGrid.RowCount(); ++row)
        total += NotesGrid.ntTotalCol->ReadRowValue<Currency>(row);
    TstcBaseBillMuniment* kind = GetMunItem();
    const Integer direction = kind != nullptr ? kind->GetDirection() : 0;
    double equ = FSoldEqu;
    Integer cur = FSoldCur;
    // A missing currency or rate is taken from BillCur, each on its own: currency 2 with a rate of
    // 0 keeps the 2 and takes only the rate.
    if (cur == 0 || equ == 0) {
        const TCurrencyInfo base = BillCur();
        if (cur == 0) cur = base.ID;
        if (equ == 0) equ = base.Equ;
    }
    // The header's debit or credit is the total times the rate: lines of 60 and 40 at a rate of
    // 3.75 give 375.
    const Currency value = prmMoneyRate::TimesRate(total, equ);
    kvFields::WriteAsInt64(Command.Param("BaltRefID"), FSold);
    kvFields::WriteAsInteger(Command.Param("BaltRefMuniment"), FSoldKind);
    kvFields::WriteAsForeign(Command.Param("BaltCur"), cur);
    kvFields::WriteAsDouble(Command.Param("BaltEqu"), equ);
    // Direction 1 fills the debit and any other, no kind included, the credit, so one side carries
    // the value and the other is zero.
    kvFields::WriteAsCurrency(Command.Param("BaltDebit"), direction == 1 ? value : Currency());
    kvFields::WriteAsCurrency(Command.Param("BaltCredit"), direction == 1 ? Currency() : value);
    kvFields::WriteAsInteger(Command.Param("BaltCount"), NotedLines());
    // This text returns to the grid through DoReadCustomData and SoldParams when the note is
    // loaded, so a change to its form must still read the notes already stored.
    kvFields::WriteAsString(Command.Param("BaltData"), NotesGrid.DataAsJsonStr(FSoldKind, FSold));
}

void TstockplugNoteForm::DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First,
                                     TkvcSQLTransaction* vTransaction) {
    TstcMunimentForm::DoWriteData(vID, Command, First, vTransaction);
    // The voucher is written for the stored note, so it waits for the pass after the first.
    if (First || vTransaction == nullptr) return;
    stockplugDocuments::WriteNoteVoucher(vID, *vTransaction);
}

void TstockplugNoteForm::DoAfterDelete(Int64 vID) {
    TstcMunimentForm::DoAfterDelete(vID);
    // The voucher is looked up by kind and id, so it can be removed after the note's own row is
    // gone.
    stockplugDocuments::DeleteNoteVoucher(Transaction(), Muniment(), vID);
}

// ============================================================================
// Seeds
// ============================================================================

namespace {

// A documents screen every kind of its browser seed opens with its number
// ("Muniment"): internal, its kinds' entries sit in the documents group.
void stockplugDocumentSeed(TSeedItems* vSeeds, const char* vName, const char* vCaption, TFormClass vForm) {
    // A name already present is left as it is, so registering twice adds nothing and the first
    // form given to a name stays.
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, vName, std::move(vForm));
    stockplugMenu::PlaceDocumentSeed(*seed, vCaption);
}

} // namespace

void stockplugDocuments::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    stockplugDocumentSeed(vSeeds, SaleReturnsSeed, "مرتجع مبيعات",
                          TprmFormSeed::FormClassOf<TstockplugSaleReturnForm>());
    // Both sale return seeds open the same form class; the kind's number tells their documents
    // apart.
    stockplugDocumentSeed(vSeeds, SaleBacksSeed, "مرتجع مبيعات",
                          TprmFormSeed::FormClassOf<TstockplugSaleReturnForm>());
    stockplugDocumentSeed(vSeeds, BuyReturnsSeed, "مرتجع مشتريات", TprmFormSeed::FormClassOf<TstockplugBuyReturnForm>());
    stockplugDocumentSeed(vSeeds, TransfersSeed, "مناقلة", TprmFormSeed::FormClassOf<TstockplugTransferForm>());
    stockplugDocumentSeed(vSeeds, ProductionSeed, "الانتاج", TprmFormSeed::FormClassOf<TstockplugProductionForm>());
    stockplugDocumentSeed(vSeeds, NotesSeed, "اشعارات الفواتير", TprmFormSeed::FormClassOf<TstockplugNoteForm>());
    stockplugDocumentSeed(vSeeds, DiscountNotesSeed, "اشعارات الخصم",
                          TprmFormSeed::FormClassOf<TstockplugDiscountNoteForm>());
    // The opening stock is typed on the bill screen: incoming lines at their cost.
    stockplugDocumentSeed(vSeeds, OpeningSeed, "بضاعة اول المدة", TprmFormSeed::FormClassOf<TstockplugBillsForm>());
    // The counts, simple or not, on the count screen.
    stockplugDocumentSeed(vSeeds, CountsSeed, "مطابقة الجرد", TprmFormSeed::FormClassOf<TstockplugCountForm>());
    stockplugDocumentSeed(vSeeds, SimpleCountsSeed, "مطابقة الجرد", TprmFormSeed::FormClassOf<TstockplugCountForm>());
    stockplugDocumentSeed(vSeeds, BillsPaySeed, "تسديد الفواتير", TprmFormSeed::FormClassOf<TstockplugBillsPayForm>());
}
