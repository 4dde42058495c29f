/*
 * Lets a user list offers, edit an offer's own data and maintain the items that belong to it. Two
 * list windows show rows read from the database and keep the record's id as the row's tag;
 * DoEditTrvOffer and DoEditShofItem turn such an id into a modal editor, with 0 meaning a new
 * record. An editor is loaded, shown, and written after it closes with OK, and a true result makes
 * the list read its rows again. Reads and writes share the session's transaction, so they need a
 * logged-in user.
 */
#include "modules/datasync/plugin/TrvOffers.h"

#include "modules/datasync/records/dasClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// Used where a missing login must stop the work. The two Reload methods test the session
// themselves instead and leave an empty grid, so a list can be built without a login.
TkvcSQLTransaction& trvofTransaction() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot use the offers: no user is logged in");
    return *session->Transaction();
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TtrvofModal {
    // Created with the holder and freed in its destructor, so an exception from Load or Write also
    // frees the form.
    TForm* Form = TprmForm::CreateModal<TForm>();
    ~TtrvofModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

template <class TColumn>
TColumn* trvofColumn(TprmCustomGrid& vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vName, vTitle, vWidth, "");
}

// An empty edit is null; a null column an empty edit.
void trvofWriteMoney(TkvCustomField* vParam, const TprmNumberEdit& vEdit) {
    // Blank and zero differ: a text of "0" stores 0, while an empty or spaces-only text stores
    // null. A column written with the money or integer helper must be read back in Load with the
    // helper of the same type.
    if (rtl::Trim(vEdit.Text()).empty())
        vParam->Clear();
    else
        kvFields::WriteAsCurrency(vParam, vEdit.AsCurrency());
}
void trvofWriteInteger(TkvCustomField* vParam, const TprmNumberEdit& vEdit) {
    if (rtl::Trim(vEdit.Text()).empty())
        vParam->Clear();
    else
        kvFields::WriteAsInteger(vParam, vEdit.AsInteger());
}
void trvofReadMoney(TprmNumberEdit& vEdit, const TkvCustomField* vField) {
    // A null field pointer is treated like a null value. The edit is blanked rather than set to 0,
    // so saving it unchanged stores null again.
    if (vField == nullptr || vField->GetIsNull())
        vEdit.SetText("");
    else
        vEdit.SetAsCurrency(kvFields::ReadAsCurrency(vField));
}
void trvofReadInteger(TprmNumberEdit& vEdit, const TkvCustomField* vField) {
    if (vField == nullptr || vField->GetIsNull())
        vEdit.SetText("");
    else
        vEdit.SetAsInteger(kvFields::ReadAsInteger(vField));
}

// The barcode text of a synchronised barcode; empty for 0 or none.
std::string trvofBarcode(Int64 vID) {
    // Answered before the transaction is asked for, so clearing a material needs no query.
    if (vID == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command =
        trvofTransaction().CreateCommand("select \"DbarBarcode\" from \"DasBarcodes\" where \"DbarID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    return command->Execute(true) ? kvFields::ReadAsString(command->Field("DbarBarcode")) : std::string();
}

Int64 trvofCurrentTag(TprmCustomGrid& vGrid) {
    const Integer row = vGrid.CurRow();
    // The row can lie outside the grid, as when the grid is empty; 0 then stands for no record.
    // Deleting and DoEditTrvOfferItems stop on 0, while the two record editors open it as a new
    // record.
    return row >= 0 && row < vGrid.RowCount() ? vGrid.Columns()->GetRowsTag(row) : 0;
}

void trvofRestoreRow(TprmCustomGrid& vGrid, Integer vRow) {
    // After the last of 5 rows is deleted, the old index 4 is clamped to 3, and a remembered -1
    // becomes 0. An empty grid is skipped because the upper bound would be -1, below the lower
    // one, which std::clamp doesn't allow.
    if (vGrid.RowCount() > 0) vGrid.SetCurRow(std::clamp<Integer>(vRow, 0, vGrid.RowCount() - 1));
}

// A check box of the item editor, its caption translated.
void trvofCheck(TprmCheckBox& vCheck, TWinControl* vParent, const char* vName, const char* vCaption, Integer vColumn,
                Integer vRow) {
    vqaPlace::Labelled(vCheck, vParent, vName, nullptr, prmLangs::_(vCaption).c_str(), vColumn, vRow);
}

} // namespace

// ---------------------------------------------------------------- the list

TtrvOffersGrid::TtrvOffersGrid() {
    // Both lists use this grid: changes go through the editors, not the cells.
    SetReadOnly(true);
    SetRowSelect(true);
}

void TtrvOffersGrid::DblClick() {
    TdasGrid::DblClick();
    // The hook may be empty, as the forms clear it in their destructors. It runs last, since it
    // can open a modal window and return much later.
    if (OnDoubleClick) OnDoubleClick();
}

TTrvOffersForm::TTrvOffersForm() : DataGridOwned(rtl::New<TtrvOffersGrid>()), DataGrid(*DataGridOwned) {
    vqeDialogControls::Frame(*this, "TrvOffersForm", "العروض", 720, 420, false);
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetAlign(alClient);
    NameCol = trvofColumn<TprmStringColumn>(DataGrid, "NameCol", "الاسم", 200);
    CodeCol = trvofColumn<TprmStringColumn>(DataGrid, "CodeCol", "الرمز", 80);
    FromDateCol = trvofColumn<TprmDateColumn>(DataGrid, "FromDateCol", "من التاريخ", 90);
    ToDateCol = trvofColumn<TprmDateColumn>(DataGrid, "ToDateCol", "الى التاريخ", 90);
    IsActiveCol = trvofColumn<TprmBooleanColumn>(DataGrid, "IsActiveCol", "فعال", 50);
    NoteCol = trvofColumn<TprmStringColumn>(DataGrid, "NoteCol", "ملاحظات", 160);
    DataGrid.OnDoubleClick = [this] { EditItems(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    Reload();
}

TTrvOffersForm::~TTrvOffersForm() {
    BeforeDestruction();
    // The hook captures this form, and the grid belongs to DataGridOwned, so both ties are cut
    // before the members are destroyed.
    DataGrid.OnDoubleClick = nullptr;
    DataGrid.SetParent(nullptr);
}

void TTrvOffersForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("&جديد", [this](TToolLink*) { NewOffer(); });
    (void)RegisterToolLink("&تعديل", [this](TToolLink*) { EditOffer(); });
    (void)RegisterToolLink("ح&ذف", [this](TToolLink*) { DeleteOffer(); });
    (void)RegisterToolLink("تحرير العناصر", [this](TToolLink*) { EditItems(); });
    (void)RegisterToolLink("اغلاق", [this](TToolLink*) { Close(); });
}

// Rebuilds the list, highest id first. The cursor returns to the same position, not the same
// offer: with ids 9, 8, 7 and the cursor on row 1 (id 8), adding offer 10 leaves the cursor on row
// 1, now id 9.
void TTrvOffersForm::Reload() {
    const Integer current = DataGrid.CurRow();
    {
        // The inner block ends the update scope before the cursor is restored. The early return
        // below also closes it, with the grid already cleared.
        const prmGrids::TUpdateScope update(DataGrid);
        DataGrid.Clear();
        TvqeSession* session = vqeSession();
        if (session == nullptr || session->Transaction() == nullptr) return;
        std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(
            "select \"ShofID\", \"ShofName\", \"ShofCode\", \"ShofFromDate\", \"ShofToDate\", \"ShofIsActive\" from "
            "\"TrvOffers\" order by \"ShofID\" desc");
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            // The id goes into the row's tag, where trvofCurrentTag finds it. The column setters
            // take no row number, so the row is made active before they run; row++ passes the
            // current index and then moves on.
            DataGrid.Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("ShofID")));
            DataGrid.SetActiveRow(row++);
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("ShofName")));
            CodeCol->SetAsString(kvFields::ReadAsString(command->Field("ShofCode")));
            FromDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("ShofFromDate")));
            ToDateCol->SetAsDateTime(kvFields::ReadAsDateTime(command->Field("ShofToDate")));
            IsActiveCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("ShofIsActive")));
        }
    }
    trvofRestoreRow(DataGrid, current);
}

void TTrvOffersForm::NewOffer() {
    if (TrvOffers::DoEditTrvOffer(0)) Reload();
}

void TTrvOffersForm::EditOffer() {
    if (TrvOffers::DoEditTrvOffer(trvofCurrentTag(DataGrid))) Reload();
}

void TTrvOffersForm::DeleteOffer() {
    const Int64 id = trvofCurrentTag(DataGrid);
    if (id == 0 || !prmEngines::MsgYes("accounts->msgDeleteSelected")) return;
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    // The offer's items go with it, in the same level of the transaction.
    prmDB::TRExecute(trvofTransaction(), [&] { agent->DeleteTrvOffer(id); });
    Reload();
}

// An offer's items don't appear in this list, so the result is dropped and nothing is reloaded.
void TTrvOffersForm::EditItems() {
    (void)TrvOffers::DoEditTrvOfferItems(trvofCurrentTag(DataGrid));
}

// ---------------------------------------------------------------- the offer editor

TEditTrvOfferForm::TEditTrvOfferForm() {
    vqeDialogControls::Frame(*this, "EditTrvOfferForm", "العرض", 2 * (vqaPlace::ColumnWidth + 16) + 16, 130, true);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", nullptr, "الرمز", 1, 0);
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من التاريخ", 0, 1);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى التاريخ", 1, 1);
    trvofCheck(IsActiveChk, this, "IsActiveChk", "فعال", 0, 2);
    // The start value for a new offer; Load replaces it for a stored one.
    IsActiveChk.SetChecked(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditTrvOfferForm::~TEditTrvOfferForm() {
    BeforeDestruction();
    // The controls are members, so the form must let go of them before they die. A control added
    // in the constructor belongs in this list too.
    vqaPlace::Detach({&NameEdit, &CodeEdit, &FromDateEdit, &ToDateEdit, &IsActiveChk});
}

// FID is set even for 0, since Write uses it to choose between insert and update; for 0 the
// constructor's values stay as the new offer's defaults.
void TEditTrvOfferForm::Load(Int64 vID) {
    FID = vID;
    if (vID == 0) return;
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    const TTrvOffersRec offer = agent->LookupTrvOffer(vID);
    NameEdit.SetText(offer.Name);
    CodeEdit.SetText(offer.Code);
    FromDateEdit.SetAsDate(offer.FromDate);
    ToDateEdit.SetAsDate(offer.ToDate);
    IsActiveChk.SetChecked(offer.IsActive);
}

bool TEditTrvOfferForm::CloseQuery() {
    // Only an OK is checked, so cancelling works with a blank name. A name of spaces counts as
    // blank, matching the trim in Write. Returning false keeps the editor open with what was
    // typed.
    if (ModalResult() == mrOk && rtl::Trim(NameEdit.Text()).empty()) {
        (void)prmEngines::MsgError(prmLangs::_(TrvOffers::NoNameMsg));
        return false;
    }
    return TdasForm::CloseQuery();
}

// Stores the fields in one statement, an update when FID is set and an insert when it is 0. Both
// end in a returning clause, so the id is read the same way and a new offer's FID stops being 0.
void TEditTrvOfferForm::Write() {
    TkvcSQLTransaction& transaction = trvofTransaction();
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            FID != 0 ? "update \"TrvOffers\" set \"ShofName\" = ?Name, \"ShofCode\" = ?Code, \"ShofFromDate\" = "
                       "?FromDate, \"ShofToDate\" = ?ToDate, \"ShofIsActive\" = ?IsActive where \"ShofID\" = ?ID "
                       "returning \"ShofID\""
                     : "insert into \"TrvOffers\" (\"ShofName\", \"ShofCode\", \"ShofFromDate\", \"ShofToDate\", "
                       "\"ShofIsActive\") values (?Name, ?Code, ?FromDate, ?ToDate, ?IsActive) returning \"ShofID\"");
        // The insert text has no ?ID, so it is bound for an update alone.
        if (FID != 0) kvFields::WriteAsInt64(command->Param("ID"), FID);
        kvFields::WriteAsString(command->Param("Name"), rtl::Trim(NameEdit.Text()));
        kvFields::WriteAsNullString(command->Param("Code"), rtl::Trim(CodeEdit.Text()));
        // The same rule for both dates: a value of 0 counts as no date and is stored as null, so
        // an offer may lack either one.
        for (const auto& [name, edit] : {std::pair{"FromDate", &FromDateEdit}, std::pair{"ToDate", &ToDateEdit}}) {
            if (edit->AsDate().Value == 0)
                command->Param(name)->Clear();
            else
                kvFields::WriteAsDate(command->Param(name), edit->AsDate());
        }
        kvFields::WriteAsBoolean(command->Param("IsActive"), IsActiveChk.Checked());
        if (command->Execute(true)) FID = kvFields::ReadAsInt64(command->Field("ShofID"));
    });
}

// Runs one offer through the editor. Write comes after the window has closed, so an exception from
// it reaches the caller instead of true, and the list isn't reloaded.
bool TrvOffers::DoEditTrvOffer(Int64 vID) {
    const TtrvofModal<TEditTrvOfferForm> form;
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(vID);
    if (form->ShowModal() != mrOk) return false;
    form->Write();
    return true;
}

// ---------------------------------------------------------------- the items list

TEditTrvOfferItemForm::TEditTrvOfferItemForm()
    : ItemsGridOwned(rtl::New<TtrvOffersGrid>()), ItemsGrid(*ItemsGridOwned) {
    vqeDialogControls::Frame(*this, "EditTrvOfferItemForm", "العرض", 560, 400, false);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0);
    NameEdit.SetReadOnly(true);
    NameEdit.SetAlign(alTop);
    ItemsGrid.SetName("ItemsGrid");
    ItemsGrid.SetParent(this);
    ItemsGrid.SetCaption("عناصر العرض");
    ItemsGrid.SetAlign(alClient);
    NameCol = trvofColumn<TprmStringColumn>(ItemsGrid, "NameCol", "الاسم", 180);
    MaterialCol = trvofColumn<TprmStringColumn>(ItemsGrid, "MaterialCol", "الماده", 220);
    IsActiveCol = trvofColumn<TprmBooleanColumn>(ItemsGrid, "IsActiveCol", "فعال", 50);
    ItemsGrid.OnDoubleClick = [this] { EditShofItem(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // FOffer is assigned after construction, so DoEditTrvOfferItems calls Reload again to show the
    // right items.
    Reload();
}

TEditTrvOfferItemForm::~TEditTrvOfferItemForm() {
    BeforeDestruction();
    ItemsGrid.OnDoubleClick = nullptr;
    vqaPlace::Detach({&NameEdit, &ItemsGrid});
}

void TEditTrvOfferItemForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("&جديد", [this](TToolLink*) { EditShofItem(true); });
    (void)RegisterToolLink("&تعديل", [this](TToolLink*) { EditShofItem(); });
    (void)RegisterToolLink("ح&ذف", [this](TToolLink*) { DeleteShofItem(); });
    (void)RegisterToolLink("تحديث جدول الباركود", [this](TToolLink*) { UpdateBarcodesClick(); });
}

void TEditTrvOfferItemForm::Reload() {
    const Integer current = ItemsGrid.CurRow();
    {
        const prmGrids::TUpdateScope update(ItemsGrid);
        ItemsGrid.Clear();
        TvqeSession* session = vqeSession();
        if (session == nullptr || session->Transaction() == nullptr) return;
        // SftmMaterial holds a barcode id: it leads to DasBarcodes, and DbarElement from there to
        // the element's name. The left joins keep an item in the list when it has no material or
        // its barcode has no row; an inner join would hide it.
        std::unique_ptr<TkvcSQLCommand> command = session->Transaction()->CreateCommand(
            "select \"SftmID\", \"SftmName\", \"SftmIsActive\", \"DbarBarcode\", \"ElmName\" from \"ShofItems\" "
            "left join \"DasBarcodes\" on \"DbarID\" = \"SftmMaterial\" left join \"viewMatElements\" on \"ElmID\" = "
            "\"DbarElement\" where \"SftmMaster\" = ?Offer order by \"SftmID\" desc");
        kvFields::WriteAsInt64(command->Param("Offer"), FOffer);
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            ItemsGrid.Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("SftmID")));
            ItemsGrid.SetActiveRow(row++);
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("SftmName")));
            MaterialCol->SetAsString(prmStrings::MergeCode(kvFields::ReadAsString(command->Field("DbarBarcode")),
                                                           kvFields::ReadAsString(command->Field("ElmName"))));
            IsActiveCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("SftmIsActive")));
        }
    }
    trvofRestoreRow(ItemsGrid, current);
}

// vNew sends 0 even when a row is current. FOffer goes along because an inserted item needs its
// offer.
void TEditTrvOfferItemForm::EditShofItem(bool vNew) {
    if (TrvOffers::DoEditShofItem(vNew ? 0 : trvofCurrentTag(ItemsGrid), FOffer)) Reload();
}

void TEditTrvOfferItemForm::DeleteShofItem() {
    const Int64 id = trvofCurrentTag(ItemsGrid);
    if (id == 0 || !prmEngines::MsgYes("accounts->msgDeleteSheet")) return;
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    prmDB::TRExecute(trvofTransaction(), [&] { agent->DeleteShofItem(id); });
    Reload();
}

void TEditTrvOfferItemForm::UpdateBarcodesClick() {
    // Taken before TRExecute starts, so a missing login throws with no work begun.
    TkvcSQLTransaction& transaction = trvofTransaction();
    prmDB::TRExecute(transaction, [&] { dasElements::UpdateDasBarcodes(transaction); });
}

// Opens the items of a stored offer; 0 is refused, as items need an offer to belong to. Adding,
// editing and deleting are written as they happen, so closing this window neither saves nor undoes
// them.
bool TrvOffers::DoEditTrvOfferItems(Int64 vOffer) {
    if (vOffer == 0) return false;
    const TtrvofModal<TEditTrvOfferItemForm> form;
    form->FOffer = vOffer;
    form->UpdateParams(prmClasses::MakeParams());
    if (TdasAgent* agent = dasClasses::dasAgent()) form->NameEdit.SetText(agent->LookupShofName(vOffer));
    form->BuildLinks();
    form->Reload();
    return form->ShowModal() == mrOk;
}

// ---------------------------------------------------------------- the item editor

TEditShofItemForm::TEditShofItemForm() {
    // Column 0 takes the conditions and column 1 what the offer gives. The height passed here is
    // replaced by SetClientSize at the end.
    vqeDialogControls::Frame(*this, "EditShofItemForm", "العرض", 2 * (vqaPlace::ColumnWidth + 16) + 16, 330, true);
    using vqaPlace::Labelled;
    Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0);
    trvofCheck(IsActiveChk, this, "IsActiveChk", "فعال", 1, 0);
    IsActiveChk.SetChecked(true);
    Labelled(WhenLbl, this, "WhenLbl", nullptr, "الشروط", 0, 1);
    Labelled(OfferLbl, this, "OfferLbl", nullptr, "العرض", 1, 1);
    Labelled(WhenGroupEdit, this, "WhenGroupEdit", nullptr, "المجموعه", 0, 2);
    // This edit and the barcode edit share a cell, which works because the barcode edit is hidden
    // below. The same goes for the material pair in column 1 and for WhenShareValuesChk on row 9;
    // LimitEdit and IsBonusChk share row 6, both hidden. Showing one of the hidden controls means
    // giving it a cell of its own.
    Labelled(WhenMaterialEdit, this, "WhenMaterialEdit", nullptr, "المادة", 0, 3);
    Labelled(WhenMatBarcodeEdit, this, "WhenMatBarcodeEdit", nullptr, "باركود الماده", 0, 3);
    Labelled(WhenScoresEdit, this, "WhenScoresEdit", nullptr, "نقاط التقدير", 0, 4);
    Labelled(WhenTotalEdit, this, "WhenTotalEdit", nullptr, "اجمالي الفاتوره", 0, 5);
    Labelled(WhenItemTotalEdit, this, "WhenItemTotalEdit", nullptr, "اجمالي النفده", 0, 6);
    Labelled(WhenItemQntEdit, this, "WhenItemQntEdit", nullptr, "الكميه", 0, 7);
    trvofCheck(WhenForEachChk, this, "WhenForEachChk", "لكل قيمه من الكميه او الاجمالي", 0, 8);
    trvofCheck(WhenAnyMaterialChk, this, "WhenAnyMaterialChk", "اي ماده من المجموعه", 0, 9);
    trvofCheck(WhenShareValuesChk, this, "WhenShareValuesChk", "مشاركه القيمه", 0, 9);
    Labelled(MaterialEdit, this, "MaterialEdit", nullptr, "المادة", 1, 2);
    Labelled(MatBarcodeEdit, this, "MatBarcodeEdit", nullptr, "باركود الماده", 1, 2);
    Labelled(PriceEdit, this, "PriceEdit", nullptr, "المبلغ", 1, 3);
    Labelled(QntEdit, this, "QntEdit", nullptr, "الكميه", 1, 4);
    Labelled(DiscountEdit, this, "DiscountEdit", nullptr, "نسبه الحسم", 1, 5);
    Labelled(LimitEdit, this, "LimitEdit", nullptr, "الحد", 1, 6);
    trvofCheck(IsBonusChk, this, "IsBonusChk", "مجاني", 1, 6);
    // The barcodes follow the chosen materials; hidden, never typed.
    for (TprmEdit* barcode : {&WhenMatBarcodeEdit, &MatBarcodeEdit}) {
        barcode->SetReadOnly(true);
        barcode->SetVisible(false);
    }
    // Hidden but not dropped: Load fills them and Write stores them, so the values a record
    // already holds survive an edit here.
    for (TControl* hidden : std::initializer_list<TControl*>{&WhenShareValuesChk, &LimitEdit, &IsBonusChk})
        hidden->SetVisible(false);
    // Keeps the barcode text in step with the material. The edit's data is a barcode id, the
    // DbarID that trvofBarcode looks up; 0 gives a blank text.
    WhenMaterialEdit.OnDataChanged = [this] { WhenMatBarcodeEdit.SetText(trvofBarcode(WhenMaterialEdit.Data())); };
    MaterialEdit.OnDataChanged = [this] { MatBarcodeEdit.SetText(trvofBarcode(MaterialEdit.Data())); };
    // Rows run from 0 to 9, so the height covers ten of them below the first top, plus 8.
    SetClientSize(ClientWidth(), vqaPlace::FirstTop + vqaPlace::RowHeight * 10 + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditShofItemForm::~TEditShofItemForm() {
    BeforeDestruction();
    // Both handlers write to the barcode edits, so they are removed before the controls are
    // detached.
    WhenMaterialEdit.OnDataChanged = nullptr;
    MaterialEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&NameEdit,           &IsActiveChk,        &WhenLbl,
                      &OfferLbl,           &WhenGroupEdit,      &WhenMaterialEdit,
                      &WhenMatBarcodeEdit, &WhenScoresEdit,     &WhenTotalEdit,
                      &WhenItemTotalEdit,  &WhenItemQntEdit,    &WhenForEachChk,
                      &WhenAnyMaterialChk, &WhenShareValuesChk, &MaterialEdit,
                      &MatBarcodeEdit,     &PriceEdit,          &QntEdit,
                      &DiscountEdit,       &LimitEdit,          &IsBonusChk});
}

// vOffer matters for a new item, where Write stores it as the master, so it is kept before the
// early return. A stored item's own master column isn't read.
void TEditShofItemForm::Load(Int64 vID, Int64 vOffer) {
    FID = vID;
    FOffer = vOffer;
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command =
        trvofTransaction().CreateCommand("select * from \"ShofItems\" where \"SftmID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    if (!command->Execute(true)) return;
    const auto field = [&](const char* vName) { return command->Field(vName); };
    NameEdit.SetText(kvFields::ReadAsString(field("SftmName")));
    IsActiveChk.SetChecked(kvFields::ReadAsBoolean(field("SftmIsActive")));
    WhenGroupEdit.SetData(kvFields::ReadAsInteger(field("SftmWhenGroup")));
    WhenMaterialEdit.SetData(kvFields::ReadAsInteger(field("SftmWhenMaterial")));
    // Set after the material: if SetData runs the change handler, the looked-up barcode is
    // overwritten by the stored one. Swapping the two lines could lose the stored text;
    // MatBarcodeEdit below follows the same order.
    WhenMatBarcodeEdit.SetText(kvFields::ReadAsString(field("SftmWhenMatBarcode")));
    trvofReadInteger(WhenScoresEdit, field("SftmWhenScores"));
    trvofReadMoney(WhenTotalEdit, field("SftmWhenTotal"));
    trvofReadMoney(WhenItemTotalEdit, field("SftmWhenItemTotal"));
    // Quantities use the money helpers, here and in Write, so a quantity such as 1.5 keeps its
    // fraction; scores are whole numbers.
    trvofReadMoney(WhenItemQntEdit, field("SftmWhenItemQnt"));
    WhenForEachChk.SetChecked(kvFields::ReadAsBoolean(field("SftmWhenForEach")));
    WhenAnyMaterialChk.SetChecked(kvFields::ReadAsBoolean(field("SftmWhenAnyMaterial")));
    WhenShareValuesChk.SetChecked(kvFields::ReadAsBoolean(field("SftmWhenShareValues")));
    MaterialEdit.SetData(kvFields::ReadAsInteger(field("SftmMaterial")));
    MatBarcodeEdit.SetText(kvFields::ReadAsString(field("SftmMatBarcode")));
    trvofReadMoney(PriceEdit, field("SftmPrice"));
    trvofReadMoney(QntEdit, field("SftmQnt"));
    trvofReadMoney(DiscountEdit, field("SftmDiscount"));
    trvofReadMoney(LimitEdit, field("SftmLimit"));
    IsBonusChk.SetChecked(kvFields::ReadAsBoolean(field("SftmIsBonus")));
}

bool TEditShofItemForm::CloseQuery() {
    if (ModalResult() == mrOk && rtl::Trim(NameEdit.Text()).empty()) {
        (void)prmEngines::MsgError(prmLangs::_(TrvOffers::NoNameMsg));
        return false;
    }
    return TdasForm::CloseQuery();
}

// Builds the statement from one column list, so insert and update name the same fields. A new
// column needs an entry here, a binding below and a line in Load.
void TEditShofItemForm::Write() {
    static const char* const columns[] = {
        "SftmName",           "SftmIsActive",    "SftmWhenGroup",       "SftmWhenMaterial",
        "SftmWhenMatBarcode", "SftmWhenScores",  "SftmWhenTotal",       "SftmWhenItemTotal",
        "SftmWhenItemQnt",    "SftmWhenForEach", "SftmWhenAnyMaterial", "SftmWhenShareValues",
        "SftmMaterial",       "SftmMatBarcode",  "SftmPrice",           "SftmQnt",
        "SftmDiscount",       "SftmLimit",       "SftmIsBonus"};
    std::string names, values, sets;
    for (const char* column : columns) {
        // Parameter names are the column names without their first four letters: "SftmWhenTotal"
        // gives "WhenTotal", the name the bindings below use. A column with a prefix of another
        // length would break that match.
        const std::string param = std::string(column).substr(4);
        // The comma goes in front of each entry but the first. After two columns, values holds
        // ?Name, ?IsActive and sets holds "SftmName" = ?Name, "SftmIsActive" = ?IsActive.
        names += std::string(names.empty() ? "" : ", ") + "\"" + column + "\"";
        values += std::string(values.empty() ? "" : ", ") + "?" + param;
        sets += std::string(sets.empty() ? "" : ", ") + "\"" + column + "\" = ?" + param;
    }
    TkvcSQLTransaction& transaction = trvofTransaction();
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            FID != 0 ? "update \"ShofItems\" set " + sets + " where \"SftmID\" = ?ID returning \"SftmID\""
                     : "insert into \"ShofItems\" (\"SftmMaster\", " + names + ") values (?Master, " + values +
                           ") returning \"SftmID\"");
        // An item gets its offer at insert and keeps it: the update leaves SftmMaster alone. Each
        // statement contains just one of these two parameters, so the binding follows the same
        // test as the text.
        if (FID != 0)
            kvFields::WriteAsInt64(command->Param("ID"), FID);
        else
            kvFields::WriteAsInt64(command->Param("Master"), FOffer);
        const auto param = [&](const char* vName) { return command->Param(vName); };
        kvFields::WriteAsString(param("Name"), rtl::Trim(NameEdit.Text()));
        kvFields::WriteAsBoolean(param("IsActive"), IsActiveChk.Checked());
        kvFields::WriteAsForeign(param("WhenGroup"), WhenGroupEdit.Data());
        kvFields::WriteAsForeign(param("WhenMaterial"), WhenMaterialEdit.Data());
        kvFields::WriteAsNullString(param("WhenMatBarcode"), WhenMatBarcodeEdit.Text());
        trvofWriteInteger(param("WhenScores"), WhenScoresEdit);
        trvofWriteMoney(param("WhenTotal"), WhenTotalEdit);
        trvofWriteMoney(param("WhenItemTotal"), WhenItemTotalEdit);
        trvofWriteMoney(param("WhenItemQnt"), WhenItemQntEdit);
        kvFields::WriteAsBoolean(param("WhenForEach"), WhenForEachChk.Checked());
        kvFields::WriteAsBoolean(param("WhenAnyMaterial"), WhenAnyMaterialChk.Checked());
        kvFields::WriteAsBoolean(param("WhenShareValues"), WhenShareValuesChk.Checked());
        kvFields::WriteAsForeign(param("Material"), MaterialEdit.Data());
        kvFields::WriteAsNullString(param("MatBarcode"), MatBarcodeEdit.Text());
        trvofWriteMoney(param("Price"), PriceEdit);
        trvofWriteMoney(param("Qnt"), QntEdit);
        trvofWriteMoney(param("Discount"), DiscountEdit);
        trvofWriteMoney(param("Limit"), LimitEdit);
        kvFields::WriteAsBoolean(param("IsBonus"), IsBonusChk.Checked());
        // The id comes back from both statements; after an insert, a further Write would update
        // the same item.
        if (command->Execute(true)) FID = kvFields::ReadAsInt64(command->Field("SftmID"));
    });
}

// Edits a stored item, or adds one to vOffer when vID is 0. True means Write has run, which is the
// caller's cue to reload; cancelling skips Write and leaves the table as it was.
bool TrvOffers::DoEditShofItem(Int64 vID, Int64 vOffer) {
    const TtrvofModal<TEditShofItemForm> form;
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(vID, vOffer);
    if (form->ShowModal() != mrOk) return false;
    form->Write();
    return true;
}
