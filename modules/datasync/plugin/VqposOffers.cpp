/*
 * Lists the stored offers in a grid and edits them through two nested modal dialogs, one for an
 * offer and one for a single item of it. The list reads rows straight from SQL, but creates, posts
 * and deletes offers through the data-sync agent inside a transaction. An offer object passes by
 * reference from the list into the offer editor, and its items pass on into the item editor, so
 * item changes land in memory at once and reach the database only when the list posts the offer.
 * After each confirmed change the grid concerned is rebuilt from its source rather than patched.
 */
#include "modules/datasync/plugin/VqposOffers.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/records/dasElements.h"

#include "modules/pos/vqposSyncClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <algorithm>
#include <initializer_list>

using prmLangs::_;

namespace {

// Checks the transaction as well as the session, so callers can dereference Transaction() without
// a test of their own. It throws, which suits actions the user started; the list's Reload makes
// the same test itself and just returns.
TvqeSession& vqofSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot use the offers: no user is logged in");
    return *session;
}

// Turns a missing agent into an exception, so callers get a usable reference or stop before they
// change anything.
TdasAgent& vqofAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("Cannot use the offers: the data-sync agent is not open");
    return *agent;
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TvqofModal {
    // Created with the wrapper and freed in its destructor, so an exception from loading, showing
    // or saving still frees the form. Don't copy the wrapper: each copy would free the same form.
    TForm* Form = TprmForm::CreateModal<TForm>();
    ~TvqofModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

// A zero date stands for "no date" and gives an empty cell; other dates give text such as
// 2024-03-05, whatever the user's locale.
std::string vqofDate(TDateTime vDate) {
    return vDate.Value == 0 ? std::string() : rtl::FormatDateTime("yyyy-mm-dd", vDate);
}

// Folds every unusable position into -1, so callers need only one test. An empty grid gives -1,
// and so does a current row of 3 in a grid of 3 rows, whose last index is 2.
Integer vqofCurrent(const TprmCustomGrid& vGrid) {
    const Integer row = vGrid.CurRow();
    return row >= 0 && row < vGrid.RowCount() ? row : -1;
}

} // namespace

// ---------------------------------------------------------------- the list

TVqposOffersForm::TVqposOffersForm() : OffersGridOwned(rtl::New<TVqposOffersGrid>()), OffersGrid(*OffersGridOwned) {
    // OffersGrid is a reference bound to *OffersGridOwned in the initializer list, so the class
    // must go on declaring the owner before the reference.
    SetName("VqposOffersForm");
    SetCaption("العروض");
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(720, 440);
    OffersGrid.SetName("OffersGrid");
    OffersGrid.SetParent(this);
    OffersGrid.SetReadOnly(true);
    OffersGrid.SetRowSelect(true);
    OffersGrid.SetAlign(alClient);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&OffersGrid, "NameCol", "الاسم", 200, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&OffersGrid, "CodeCol", "الرمز", 90, "");
    FromDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&OffersGrid, "FromDateCol", "من التاريخ", 100, "");
    ToDateCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&OffersGrid, "ToDateCol", "الى التاريخ", 100, "");
    NoteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&OffersGrid, "NoteCol", "ملاحظات", 140, "");
    InActiveCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&OffersGrid, "InActiveCol", "غير فعال", 70, "");
    // The grid is read-only, so a double click opens the editor on the current row instead of
    // editing a cell.
    OffersGrid.OnDoubleClick = [this] { EditOffer(); };
    FindPanel.SetName("FindPanel");
    FindPanel.SetParent(this);
    // 400 + 40 fills the client height of 440 exactly; the bottom alignment then keeps the panel
    // there while the grid takes the rest.
    FindPanel.SetBounds(0, 400, 720, 40);
    FindPanel.SetAlign(alBottom);
    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(&FindPanel);
    FindEdit.SetLabelStyle(elsLabel);
    FindEdit.SetLabelWidth(60);
    FindEdit.SetLabelText("بحث");
    FindEdit.SetBounds(8, 8, 320, 24);
    // Runs the query again at every change of the text, so the filter works without a search
    // button.
    FindEdit.OnChange = [this] { Reload(); };
    // Mirroring comes after all bounds are set, because it works on the positions the controls
    // have by then.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The find edit is a child of the panel, not of the form, so the panel's children get a flip
    // of their own, and only for right-to-left reading.
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(FindPanel, false);
    Reload();
}

// The controls are members and die before the base class destructor runs. Their handlers, which
// capture this, are cleared first, then each control leaves its parent, the find edit before the
// panel that holds it, so nothing reaches a half-destroyed form.
TVqposOffersForm::~TVqposOffersForm() {
    BeforeDestruction();
    OffersGrid.OnDoubleClick = nullptr;
    FindEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&OffersGrid, &FindEdit, &FindPanel})
        control->SetParent(nullptr);
}

void TVqposOffersForm::DoParamsChanged() {
    TvqeForm::DoParamsChanged();
    BuildLinks();
}

// Passing 0 asks the agent for a new offer, while the call without an argument takes the id from
// the current row and does nothing when there is none.
void TVqposOffersForm::DoBuildLinks() {
    TvqeForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("جديد", [this](TToolLink*) { EditOffer(0); });
    (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditOffer(); });
    (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
}

// Returns quietly without a session, because the constructor and each change of the find text call
// it too. The current row is read before Clear, which would lose it.
void TVqposOffersForm::Reload() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    const Integer current = OffersGrid.CurRow();
    {
        // The inner block ends the update scope before the current row is set below, so the
        // selection is applied to the finished grid.
        const prmGrids::TUpdateScope update(OffersGrid);
        OffersGrid.Clear();
        TSQLGather gather{TSQLName("VqposOffers")};
        gather.RegisterField({TSQLName("CofrID"), TSQLName("CofrName"), TSQLName("CofrCode"), TSQLName("CofrFromDate"),
                              TSQLName("CofrToDate"), TSQLName("CofrInActive")});
        // This goes into the statement as raw SQL with its own quotes, so it must stay a fixed
        // literal and never take in user text.
        gather.OrderBy = TSQLText::Trusted("\"CofrID\"");
        // The find text reaches the statement as a quoted literal only.
        gather.FilterLike({TSQLName("CofrID"), TSQLName("CofrName"), TSQLName("CofrCode")}, FindEdit.Text(), "and");
        std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(gather.MakeSelectSQL().str());
        Integer row = 0;
        // Done is tested before each pass, so an empty result runs the body not even once and
        // leaves the grid cleared.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            // No column shows the id, so the row's tag carries it; EditOffer and DeleteClick read
            // it back from there. GetForceRows also makes the row when the grid does not have it
            // yet.
            OffersGrid.Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("CofrID")));
            // The columns write into the active row, so it must be set before the cell values
            // below.
            OffersGrid.SetActiveRow(row++);
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("CofrName")));
            CodeCol->SetAsString(kvFields::ReadAsString(command->Field("CofrCode")));
            FromDateCol->SetAsString(vqofDate(kvFields::ReadAsDateTime(command->Field("CofrFromDate"))));
            ToDateCol->SetAsString(vqofDate(kvFields::ReadAsDateTime(command->Field("CofrToDate"))));
            InActiveCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("CofrInActive")));
        }
    }
    // Keeps the selection near its old place. With old row 5 and 3 rows left, min(max(5, 0), 2)
    // selects row 2; an old row of -1 selects row 0. An empty grid is skipped, as its upper bound
    // would be -1.
    if (OffersGrid.RowCount() > 0) OffersGrid.SetCurRow(std::min(std::max(current, 0), OffersGrid.RowCount() - 1));
}

void TVqposOffersForm::EditOffer() {
    const Integer row = vqofCurrent(OffersGrid);
    if (row >= 0) EditOffer(OffersGrid.Columns()->GetRowsTag(row));
}

// The agent is fetched first, so a missing one throws before the user types anything. The offer
// belongs to this call: a cancelled editor returns early and the object goes with its item
// changes, unposted.
void TVqposOffersForm::EditOffer(Int64 vID) {
    TdasAgent& agent = vqofAgent();
    const std::unique_ptr<TvqposOffer> offer = agent.CreateVqposOffer(vID);
    if (!VqposOffers::DoEditOffer(*offer)) return;
    prmDB::TRExecute(*vqofSession().Transaction(), [&] { (void)agent.PostVqposOffer(*offer); });
    Reload();
}

// The tests run in order, so no question is asked when no row is current. The deletion has its own
// transaction, and the list is read again only after that call returns.
void TVqposOffersForm::DeleteClick() {
    const Integer row = vqofCurrent(OffersGrid);
    if (row < 0 || !prmEngines::MsgYes("accounts->msgDeleteSelected")) return;
    const Int64 id = OffersGrid.Columns()->GetRowsTag(row);
    TdasAgent& agent = vqofAgent();
    prmDB::TRExecute(*vqofSession().Transaction(), [&] { agent.DeleteVqposOffer(id); });
    Reload();
}

// ---------------------------------------------------------------- the offer editor

TEditVqposOfferForm::TEditVqposOfferForm()
    : OfrItemsGridOwned(rtl::New<TVqposOffersGrid>()), OfrItemsGrid(*OfrItemsGridOwned) {
    vqeDialogControls::Frame(*this, "EditVqposOfferForm", VqposOffers::OfferCaption, 560, 400, true);
    // Generic because text and date edits are different types with the same setters.
    const auto place = [this](auto& vControl, const char* vName, const char* vLabel, Integer vColumn, Integer vRow) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(70);
        vControl.SetLabelText(vLabel);
        // A grid of two columns and rows 30 apart: column 1, row 1 lies at left 284, top 38, and
        // its right edge of 552 leaves the same margin of 8 in the width of 560.
        vControl.SetBounds(8 + vColumn * 276, 8 + 30 * vRow, 268, 24);
    };
    place(NameEdit, "NameEdit", "الاسم", 0, 0);
    place(CodeEdit, "CodeEdit", "الرمز", 1, 0);
    place(FromDateEdit, "FromDateEdit", "من تاريخ", 0, 1);
    place(ToDateEdit, "ToDateEdit", "الى تاريخ", 1, 1);
    InActiveChk.SetName("InActiveChk");
    InActiveChk.SetParent(this);
    InActiveChk.SetCaption(_("غير فعال"));
    InActiveChk.SetBounds(78, 8 + 30 * 2, 200, 22);
    ItemsLbl.SetName("ItemsLbl");
    ItemsLbl.SetParent(this);
    ItemsLbl.SetCaption(_("عناصر العرض"));
    ItemsLbl.SetBounds(8, 8 + 30 * 3, 200, 20);
    OfrItemsGrid.SetName("OfrItemsGrid");
    OfrItemsGrid.SetParent(this);
    OfrItemsGrid.SetReadOnly(true);
    OfrItemsGrid.SetRowSelect(true);
    // The top is 8 + 90 + 22 = 120, just below the heading, and the bottom is 382, inside the
    // height of 400.
    OfrItemsGrid.SetBounds(8, 8 + 30 * 3 + 22, 544, 262);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&OfrItemsGrid, "NameCol", "الاسم", 300, "");
    InActiveCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&OfrItemsGrid, "InActiveCol", " غير فعال", 90, "");
    OfrItemsGrid.OnDoubleClick = [this] { EditShofItem(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Same order as in the list form: handlers off first, then the member controls leave the form
// before they are destroyed.
TEditVqposOfferForm::~TEditVqposOfferForm() {
    BeforeDestruction();
    OfrItemsGrid.OnDoubleClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &CodeEdit, &FromDateEdit, &ToDateEdit,
                                                              &InActiveChk, &ItemsLbl, &OfrItemsGrid})
        control->SetParent(nullptr);
}

// The label takes the offer's name at the moment the links are built, so FOffer must be set by
// then; later typing in the name edit does not change it.
void TEditVqposOfferForm::DoBuildLinks() {
    TvqeForm::DoBuildLinks();
    (void)RegisterToolLabel((FOffer != nullptr ? FOffer->Name : std::string()) + "{$t-}");
    (void)RegisterToolLink("جديد", [this](TToolLink*) { NewItemClick(); });
    (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditShofItem(); });
    (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteItemClick(); });
    (void)RegisterToolLink("تحديث جدول الباركود", [this](TToolLink*) { UpdateBarcodesClick(); });
}

// Fills only the header controls from the offer; the items are shown by Reload, which reads them
// from the same object.
void TEditVqposOfferForm::Load() {
    if (FOffer == nullptr) return;
    NameEdit.SetText(FOffer->Name);
    CodeEdit.SetText(FOffer->Code);
    FromDateEdit.SetAsDate(FOffer->FromDate);
    ToDateEdit.SetAsDate(FOffer->ToDate);
    InActiveChk.SetChecked(FOffer->InActive);
    Reload();
}

// Copies back the header alone. The items need no copying, since the item actions work directly on
// the offer.
void TEditVqposOfferForm::Save() {
    if (FOffer == nullptr) return;
    FOffer->Name = NameEdit.Text();
    FOffer->Code = CodeEdit.Text();
    FOffer->FromDate = FromDateEdit.AsDate();
    FOffer->ToDate = ToDateEdit.AsDate();
    FOffer->InActive = InActiveChk.Checked();
}

// Rebuilds the grid from the offer in memory, not from the database, so unposted items show too.
void TEditVqposOfferForm::Reload() {
    const Integer current = OfrItemsGrid.CurRow();
    {
        const prmGrids::TUpdateScope update(OfrItemsGrid);
        OfrItemsGrid.Clear();
        if (FOffer != nullptr)
            for (Integer i = 0; i < FOffer->Count(); ++i) {
                TvqposOfferItem* item = FOffer->Items(i);
                // The row keeps a plain pointer to an item the offer holds. It is valid only while
                // the item stays in the offer, so every removal must be followed by a Reload.
                OfrItemsGrid.Columns()->GetForceRows(i)->SetData(item);
                OfrItemsGrid.SetActiveRow(i);
                NameCol->SetAsString(item->Name);
                InActiveCol->SetAsBoolean(item->InActive);
            }
    }
    if (OfrItemsGrid.RowCount() > 0)
        OfrItemsGrid.SetCurRow(std::min(std::max(current, 0), OfrItemsGrid.RowCount() - 1));
}

// The new item belongs to this method until the item editor returns OK, and only then moves into
// the offer; a cancelled one is freed here and the offer never sees it.
void TEditVqposOfferForm::NewItemClick() {
    if (FOffer == nullptr) return;
    auto item = std::make_unique<TvqposOfferItem>();
    if (!VqposOffers::DoEditOfrItem(*item)) return;
    FOffer->Add(std::move(item));
    Reload();
}

void TEditVqposOfferForm::EditShofItem() {
    const Integer row = vqofCurrent(OfrItemsGrid);
    // A row without an item gives a null pointer, which the overload below ignores.
    if (row >= 0) EditShofItem(dynamic_cast<TvqposOfferItem*>(OfrItemsGrid.Columns()->GetRowsData(row)));
}

// The item is changed in place, so after OK the offer already holds the new values and only the
// grid needs refreshing.
void TEditVqposOfferForm::EditShofItem(TvqposOfferItem* vItem) {
    if (vItem != nullptr && VqposOffers::DoEditOfrItem(*vItem)) Reload();
}

// The row is resolved to its item before the question is asked. After Delete the row still points
// at the removed item, so the Reload must follow directly.
void TEditVqposOfferForm::DeleteItemClick() {
    const Integer row = vqofCurrent(OfrItemsGrid);
    if (row < 0 || FOffer == nullptr) return;
    auto* item = dynamic_cast<TvqposOfferItem*>(OfrItemsGrid.Columns()->GetRowsData(row));
    if (item == nullptr || !prmEngines::MsgYes("accounts->msgDeleteOffer")) return;
    FOffer->Delete(item);
    Reload();
}

// Works on the database, not on the offer being edited: this editor posts nothing itself, so
// changes still open in it play no part in the update.
void TEditVqposOfferForm::UpdateBarcodesClick() {
    TkvcSQLTransaction& transaction = *vqofSession().Transaction();
    prmDB::TRExecute(transaction, [&] { dasElements::UpdateDasBarcodes(transaction); });
}

// A true condition reports the problem. On OK a name of blanks only trims to empty and counts as
// an error; every other way of closing gives the cancel warning, whether or not anything was
// changed.
void TEditVqposOfferForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode == mrOk)
        TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _(VqposOffers::NoNameMsg), vkError, &NameEdit);
    else
        TprmValidateItem::Create(true, _(VqposOffers::CancelMsg), vkWarning);
}

// The order matters: FOffer must be set before BuildLinks, which shows its name, and before Load,
// which returns without it. After a cancel the header values in vOffer are unchanged, but item
// changes already made remain in it, so the caller must drop the object.
bool VqposOffers::DoEditOffer(TvqposOffer& vOffer) {
    const TvqofModal<TEditVqposOfferForm> form;
    form->FOffer = &vOffer;
    form->UpdateParams(prmClasses::MakeParams());
    form->BuildLinks();
    form->Load();
    if (form->ShowModal() != mrOk) return false;
    form->Save();
    return true;
}

// ---------------------------------------------------------------- the item editor

TEditVqposOfrItemForm::TEditVqposOfrItemForm() {
    vqeDialogControls::Frame(*this, "EditVqposOfrItemForm", VqposOffers::OfferCaption, 560, 330, true);
    const auto place = [this](auto& vControl, const char* vName, const char* vLabel, Integer vColumn, Integer vRow) {
        vControl.SetName(vName);
        vControl.SetParent(this);
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(100);
        vControl.SetLabelText(vLabel);
        vControl.SetBounds(8 + vColumn * 276, 8 + 30 * vRow, 268, 24);
    };
    const auto check = [this](TprmCheckBox& vCheck, const char* vName, const char* vCaption, Integer vColumn,
                              Integer vRow) {
        vCheck.SetName(vName);
        vCheck.SetParent(this);
        vCheck.SetCaption(_(vCaption));
        // The extra 108 is the label width of 100 plus a gap of 8, which sets the box under the
        // input part of the edits; in column 1 it runs from 392 to 552.
        vCheck.SetBounds(8 + vColumn * 276 + 108, 8 + 30 * vRow + 2, 160, 22);
    };
    const auto section = [this](TLabel& vLabel, const char* vName, const char* vCaption, Integer vRow) {
        vLabel.SetName(vName);
        vLabel.SetParent(this);
        vLabel.SetAutoSize(false);
        vLabel.SetCaption(_(vCaption));
        vLabel.SetColor(16446960);
        vLabel.Font().SetColor(4210752);
        vLabel.SetBounds(8, 8 + 30 * vRow + 2, 544, 20);
    };
    place(NameEdit, "NameEdit", "الاسم", 0, 0);
    check(InActiveChk, "InActiveChk", "غير فعال", 1, 0);
    section(ConditionsLbl, "ConditionsLbl", "الشروط", 1);
    place(MaterialEdit, "MaterialEdit", "الماده", 0, 2);
    place(GroupEdit, "GroupEdit", "المجموعه", 1, 2);
    place(WhenTotalEdit, "WhenTotalEdit", "اجمالي الفاتوره", 0, 3);
    place(WhenMatQntEdit, "WhenMatQntEdit", "كميه الماده", 1, 3);
    place(WhenMatTotalEdit, "WhenMatTotalEdit", "اجمالي الماده", 0, 4);
    check(IsSingleChk, "IsSingleChk", "لمره واحده فقط", 1, 4);
    check(IsByQntTotalChk, "IsByQntTotalChk", "عند كل كميه او اجمالي", 1, 5);
    section(DiscountLbl, "DiscountLbl", VqposOffers::OfferCaption, 6);
    place(DiscountRateEdit, "DiscountRateEdit", "نسبه الحسم", 0, 7);
    place(DiscountEdit, "DiscountEdit", "الحسم", 1, 7);
    check(DiscountTaxChk, "DiscountTaxChk", "حسم الضريبه", 0, 8);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق", {344, 292, 444, 320});
    // The modal result closes the dialog with mrOk, which DoEditOfrItem waits for; Default and
    // Cancel tie the two buttons to Enter and Esc.
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {452, 292, 552, 320});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    for (TprmEdit* edit : {&WhenTotalEdit, &WhenMatQntEdit, &WhenMatTotalEdit})
        edit->OnChange = [this, edit] { ConditionChanged(edit); };
    DiscountRateEdit.OnChange = [this] { DiscountChanged(&DiscountRateEdit); };
    DiscountEdit.OnChange = [this] { DiscountChanged(&DiscountEdit); };
    DiscountTaxChk.OnClick = [this] { DiscountChanged(&DiscountTaxChk); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditVqposOfrItemForm::~TEditVqposOfrItemForm() {
    BeforeDestruction();
    for (TprmEdit* edit : {&WhenTotalEdit, &WhenMatQntEdit, &WhenMatTotalEdit, &DiscountRateEdit, &DiscountEdit})
        edit->OnChange = nullptr;
    DiscountTaxChk.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &NameEdit, &ConditionsLbl, &DiscountLbl, &MaterialEdit, &GroupEdit, &WhenTotalEdit, &WhenMatQntEdit,
             &WhenMatTotalEdit, &IsSingleChk, &IsByQntTotalChk, &DiscountRateEdit, &DiscountEdit, &DiscountTaxChk,
             &InActiveChk, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Clears the two other amounts, whatever value was entered. With a total of 100 stored, typing 5
// as the material quantity leaves 0, 5, 0. The lock makes nested change events return at once;
// otherwise clearing a neighbour could call back here with that neighbour as sender and wipe the
// value just typed.
void TEditVqposOfrItemForm::ConditionChanged(TprmEdit* vSender) {
    if (!LockChange()) return;
    for (TprmEdit* edit : {&WhenTotalEdit, &WhenMatQntEdit, &WhenMatTotalEdit})
        if (edit != vSender) edit->SetAsCurrency(Currency());
    UnLockChange();
}

// The same rule across three kinds of control, so each is cleared in its own way: the rate to 0,
// the amount to zero currency, the tax box to unticked. The sender is compared by address and
// keeps its value.
void TEditVqposOfrItemForm::DiscountChanged(TControl* vSender) {
    if (!LockChange()) return;
    if (vSender != &DiscountRateEdit) DiscountRateEdit.SetAsDouble(0);
    if (vSender != &DiscountEdit) DiscountEdit.SetAsCurrency(Currency());
    if (vSender != &DiscountTaxChk) DiscountTaxChk.SetChecked(false);
    UnLockChange();
}

void TEditVqposOfrItemForm::Load(const TvqposOfferItem& vItem) {
    // The stored values as they are: the rules of exclusion wait.
    (void)LockChange();
    NameEdit.SetText(vItem.Name);
    MaterialEdit.Lookup(vItem.WhenMaterial);
    GroupEdit.Lookup(vItem.WhenGroup);
    // Without the lock, a stored total of 100 set here could be wiped by the next line, when the
    // quantity is set to 0 and its change handler clears the others.
    WhenTotalEdit.SetAsCurrency(vItem.WhenTotal);
    WhenMatQntEdit.SetAsCurrency(vItem.WhenMatQnt);
    WhenMatTotalEdit.SetAsCurrency(vItem.WhenMatTotal);
    IsSingleChk.SetChecked(vItem.IsSingle);
    IsByQntTotalChk.SetChecked(vItem.IsByQntTotal);
    DiscountRateEdit.SetAsDouble(vItem.DiscountRate);
    DiscountEdit.SetAsCurrency(vItem.Discount);
    DiscountTaxChk.SetChecked(vItem.DiscountTax);
    InActiveChk.SetChecked(vItem.InActive);
    UnLockChange();
}

// Writes what the controls show, without applying the exclusion again, so an item loaded with
// several amounts keeps them until one of those controls is changed.
void TEditVqposOfrItemForm::Save(TvqposOfferItem& vItem) const {
    vItem.Name = NameEdit.Text();
    // The lookup's key is cast to Integer, so keys must fit that type.
    vItem.WhenMaterial = static_cast<Integer>(MaterialEdit.Data());
    vItem.WhenGroup = static_cast<Integer>(GroupEdit.Data());
    vItem.WhenTotal = WhenTotalEdit.AsCurrency();
    vItem.WhenMatQnt = WhenMatQntEdit.AsCurrency();
    vItem.WhenMatTotal = WhenMatTotalEdit.AsCurrency();
    vItem.IsSingle = IsSingleChk.Checked();
    vItem.IsByQntTotal = IsByQntTotalChk.Checked();
    vItem.DiscountRate = DiscountRateEdit.AsDouble();
    vItem.Discount = DiscountEdit.AsCurrency();
    vItem.DiscountTax = DiscountTaxChk.Checked();
    vItem.InActive = InActiveChk.Checked();
}

void TEditVqposOfrItemForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _(VqposOffers::NoNameMsg), vkError, &NameEdit);
    // An error only when all three discounts are missing: rate 0, amount 0 and a ticked tax box
    // passes. The conditions are not checked, so an item may have none of them.
    TprmValidateItem::Create(DiscountRateEdit.AsDouble() == 0 && DiscountEdit.AsCurrency() == Currency() &&
                                 !DiscountTaxChk.Checked(),
                             _(VqposOffers::NoValueMsg), vkError, &DiscountRateEdit);
}

// The form works on its own controls and writes to vItem only after OK, so a cancel leaves the
// item as it was. NewItemClick relies on the false result to drop its new item.
bool VqposOffers::DoEditOfrItem(TvqposOfferItem& vItem) {
    const TvqofModal<TEditVqposOfrItemForm> form;
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(vItem);
    if (form->ShowModal() != mrOk) return false;
    form->Save(vItem);
    return true;
}
