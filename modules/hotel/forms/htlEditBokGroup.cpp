/*
 * Edits one row of "BokGroups" with its room lines in a modal dialog and writes it back. The two
 * entry functions create the form, load a row into it, show it and call Save after mrOk. The
 * loaded row stays in FBkg from Load to Save: its BkgUID chooses between insert and update, and
 * its BkgState says whether the group may still change. Changes of account or currency are passed
 * on to the grid, which prices its lines again.
 */
#include "modules/hotel/forms/htlEditBokGroup.h"

#include "modules/hotel/records/htlClassesAgent.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr Integer cHegWidth = 720;
constexpr Integer cHegHeight = 420;
constexpr Integer cHegLabelWidth = 80;
// Two columns and three gaps of 8: (720 - 24) / 2 = 348, so the columns start at 8 and 364 and the
// right one ends at 712.
constexpr Integer cHegEditWidth = (cHegWidth - 24) / 2;

TkvcSQLTransaction& HegTransaction() {
    TvqeSession* session = vqeSession();
    // Throws instead of handing back nothing, so callers use the reference unchecked. The
    // transaction stays the session's own and is asked for again on every use.
    if (session == nullptr || !session->Connected() || session->Transaction() == nullptr)
        throw Exception("Cannot reach the group bookings: no database session");
    return *session->Transaction();
}

// The day number without the time of day: 45000.25 and 45000.75 are both day 45000.
Integer HegDay(TDateTime vDate) { return static_cast<Integer>(std::floor(vDate.Value)); }

} // namespace

// FItemsGrid is declared ahead of the reference BkgItemsGrid, so the grid exists when the
// reference binds to it. Moving the declarations would break that.
ThtlEditBokGroupForm::ThtlEditBokGroupForm() : FItemsGrid(rtl::New<TBkgItemsGrid>()), BkgItemsGrid(*FItemsGrid) {
    vqeDialogControls::Frame(*this, "htlEditBokGroupForm", prmLangs::_(std::string(htlEditBokGroup::Caption)),
                             cHegWidth, cHegHeight, true);
    // vPlace numbers the cells from left to right and then down, 30 apart, and is the tab order
    // too. Place 4 lands at (8, 68) and place 7 at (364, 98). Place 5 is skipped below because the
    // note takes it.
    const auto put = [this](auto& vEdit, const char* vName, const char* vLabel, Integer vPlace) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(cHegLabelWidth);
        vEdit.SetLabelText(prmLangs::_(vLabel));
        vEdit.SetBounds(8 + (vPlace % 2) * (cHegEditWidth + 8), 8 + (vPlace / 2) * 30, cHegEditWidth, 24);
        vEdit.SetTabOrder(vPlace);
    };
    AccEdit.SetLeach(lchChilds);
    GuestsEdit.SetLeach(lchChilds);
    put(CodeEdit, "CodeEdit", "الرمز", 0);
    put(MunimentsEdit, "MunimentsEdit", "المستند", 1);
    put(GuestsEdit, "GuestsEdit", "النزيل", 2);
    put(AccEdit, "AccEdit", "الحساب", 3);
    put(CurEdit, "CurEdit", "العملة", 4);
    put(FromDateEdit, "FromDateEdit", "من تاريخ", 6);
    put(ToDateEdit, "ToDateEdit", "الى تاريخ", 7);
    // These two are for display. The code is not written by Save at all, and the document kind is
    // written from FBkg, not from its edit.
    for (TvqeDBEdit* edit : {&CodeEdit, &MunimentsEdit}) {
        edit->SetReadOnly(true);
        edit->SetColor(clBtnFace);
    }
    MunimentsEdit.SetEnabled(false);
    NoteEdit.SetName("NoteEdit");
    htlDBCtrls::PlaceNote(NoteLabel, NoteEdit, *this, 8 + cHegEditWidth + 8, 68, cHegEditWidth, cHegLabelWidth);
    NoteEdit.SetTabOrder(5);
    BkgItemsGrid.SetName("BkgItemsGrid");
    BkgItemsGrid.SetParent(this);
    BkgItemsGrid.SetRows(9999);
    // The last row of edits ends at 98 + 24 = 122, so the grid starts at 128; its height of 420 -
    // 136 = 284 leaves a margin of 8 below.
    BkgItemsGrid.SetBounds(8, 128, cHegWidth - 16, cHegHeight - 136);
    BkgItemsGrid.SetTabOrder(8);
    ThtlAgent* hotel = htlClasses::htlAgent();
    // Without a hotel agent the parent is 0 and the form still opens.
    AccEdit.ParentID = hotel != nullptr ? hotel->Options()->BusinessBook : 0;
    // The grid prices nothing until it has both an account and a currency, so it does not matter
    // which of the two handlers runs first.
    AccEdit.OnDataChanged = [this] { BkgItemsGrid.SetAcc(static_cast<Integer>(AccEdit.Data())); };
    CurEdit.OnDataChanged = [this] { BkgItemsGrid.SetCur(static_cast<Integer>(CurEdit.Data())); };
    for (TControl* control : std::initializer_list<TControl*>{&CodeEdit, &MunimentsEdit, &GuestsEdit, &AccEdit,
                                                              &CurEdit, &FromDateEdit, &ToDateEdit, &NoteLabel,
                                                              &NoteEdit, &BkgItemsGrid})
        control->SetBiDiMode(BiDiMode());
    // Comes last, once every control has its parent, bounds and reading direction.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThtlEditBokGroupForm::~ThtlEditBokGroupForm() {
    BeforeDestruction();
    // The handlers capture this form and reach into the grid, so they are dropped before the
    // teardown starts changing the controls.
    AccEdit.OnDataChanged = nullptr;
    CurEdit.OnDataChanged = nullptr;
    // The controls are members, destroyed after this body but before the base class. Taking them
    // off the form here keeps the base from being left with children that are already gone. A
    // control added to the form belongs in this list too.
    for (TControl* control : std::initializer_list<TControl*>{&CodeEdit, &MunimentsEdit, &GuestsEdit, &AccEdit,
                                                              &CurEdit, &FromDateEdit, &ToDateEdit, &NoteLabel,
                                                              &NoteEdit, &BkgItemsGrid})
        control->SetParent(nullptr);
}

void ThtlEditBokGroupForm::Load(const std::string& vUID) {
    // Read from the view, not the table, because the other Load also wants the names beside the
    // ids, such as BkgAccName and BkgGstName.
    Load(prmDB::LookupRowEx(HegTransaction(), TSQLName("viewBokGroups"), TSQLName("BkgUID"), vUID));
}

bool ThtlEditBokGroupForm::Editable() const {
    // A new group has an empty UID and passes whatever its state holds; a stored one passes in
    // state 1.
    return FBkg.GetData("BkgUID").AsString().empty() || FBkg.GetData("BkgState").AsInteger() == 1;
}

void ThtlEditBokGroupForm::Load(const TManagedParams& vParams) {
    FBkg = vParams;
    const Integer muniment = FBkg.GetData("BkgMuniment").AsInteger();
    std::string kind = FBkg.GetData("MunName").AsString();
    // A new group may arrive with nothing but BkgMuniment, as from NewBokGroup, so the name of its
    // kind is looked up here. With a kind of 0 the edit stays empty.
    if (kind.empty() && muniment != 0)
        kind = prmDB::LookupRowEx(HegTransaction(), TSQLName("Muniments"), TSQLName("MunID"), muniment,
                                  {TSQLName("MunName")})
                   .GetData("MunName")
                   .AsString();
    MunimentsEdit.SetText(kind);
    CodeEdit.SetText(FBkg.GetData("BkgCode").AsString());
    FromDateEdit.SetAsDate(FBkg.GetData("BkgFromDate").AsDateTime());
    ToDateEdit.SetAsDate(FBkg.GetData("BkgToDate").AsDateTime());
    NoteEdit.SetText(FBkg.GetData("BkgNote").AsString());
    AccEdit.SetInfo(FBkg.GetData("BkgAccName").AsString(), FBkg.GetData("BkgAccount").AsInt64());
    GuestsEdit.SetInfo(FBkg.GetData("BkgGstName").AsString(), FBkg.GetData("BkgGuest").AsInt64());
    // Only the currency's id is taken from the row, so its name is fetched separately. Without a
    // currency the edit is left as it is.
    if (const Integer cur = FBkg.GetData("BkgCur").AsInteger(); cur != 0) {
        TManagedParams currency =
            prmDB::LookupRowEx(HegTransaction(), TSQLName("Currencies"), TSQLName("CurID"), cur, {TSQLName("CurName")});
        CurEdit.SetInfo(currency.GetData("CurName").AsString(), cur);
    }
    // Account and currency go in before the lines. The repricing they start finds no line with
    // both classes yet, so it does not replace the prices stored in the document read next.
    BkgItemsGrid.SetAcc(static_cast<Integer>(AccEdit.Data()));
    BkgItemsGrid.SetCur(static_cast<Integer>(CurEdit.Data()));
    BkgItemsGrid.SetAsJson(FBkg.GetData("BkgItems").AsString());
    const bool editable = Editable();
    // The button is tested first because the form may have none. Save asks Editable again, so a
    // disabled button is not the only guard.
    if (OKBtn() != nullptr) OKBtn()->SetEnabled(editable);
    if (!editable) {
        for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&FromDateEdit, &ToDateEdit, &AccEdit,
                                                                           &GuestsEdit, &CurEdit}) {
            edit->SetReadOnly(true);
            edit->SetColor(clBtnFace);
        }
        NoteEdit.SetReadOnly(true);
        NoteEdit.SetColor(clBtnFace);
        BkgItemsGrid.BeginUpdate();
        // Solid also takes away the empty row in which a new line would be typed.
        BkgItemsGrid.SetSolid(true);
        BkgItemsGrid.SetReadOnly(true);
        BkgItemsGrid.EndUpdate();
    }
    BuildLinks();
}

void ThtlEditBokGroupForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlForm::DoInitCloseValidators(vCloseMode);
    // Leaving the dialog in any way but OK adds none of the checks below.
    if (vCloseMode != mrOk) return;
    const std::string empty = prmLangs::_("msgEmptyValue");
    // A check reports its message when its first argument is true, so the conditions here describe
    // the wrong value, not the right one.
    TprmValidateItem::Create(GuestsEdit.Data() == 0, empty, vkError, &GuestsEdit);
    TprmValidateItem::Create(AccEdit.Data() == 0, empty, vkError, &AccEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, empty, vkError, &CurEdit);
    TprmValidateItem::Create(FromDateEdit.AsDate().Value == 0, empty, vkError, &FromDateEdit);
    TprmValidateItem::Create(ToDateEdit.AsDate().Value == 0, empty, vkError, &ToDateEdit);
    // Whole days are compared, so a stay needs at least one night: the 10th at 18:00 to the 11th
    // at 09:00 passes, the 10th to the 10th does not. An empty end date counts as day 0 and fails
    // here as well.
    TprmValidateItem::Create(HegDay(ToDateEdit.AsDate()) <= HegDay(FromDateEdit.AsDate()),
                             prmLangs::_("msgInvalidDate"), vkError, &FromDateEdit);
    // The grid adds its own errors for complete lines that have no price.
    BkgItemsGrid.InitPostValidators();
}

bool ThtlEditBokGroupForm::Save() {
    if (!Editable()) return false;
    TkvcSQLTransaction& transaction = HegTransaction();
    const std::string uid = FBkg.GetData("BkgUID").AsString();
    // The columns that insert and update share. Kind and state are added for the insert alone, so
    // saving an existing group cannot change its kind or put its state back to 1.
    const std::vector<TSQLName> columns{"BkgAccount", "BkgGuest", "BkgCur",   "BkgFromDate",
                                        "BkgToDate",  "BkgRomCount", "BkgItems", "BkgNote"};
    std::vector<TSQLName> inserted{"BkgMuniment", "BkgState"};
    inserted.insert(inserted.end(), columns.begin(), columns.end());
    // Both statements give BkgUID back, which the end of this method takes as proof that a row was
    // written.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        uid.empty() ? prmSQL::ForInsert("BokGroups", inserted, {"BkgUID"}).str()
                    : prmSQL::ForUpdate("BokGroups", columns, {"BkgUID"}, {"BkgUID"}).str());
    if (uid.empty()) {
        kvFields::WriteAsForeign(command->Param("BkgMuniment"), FBkg.GetData("BkgMuniment").AsInteger());
        kvFields::WriteAsInteger(command->Param("BkgState"), 1);
    } else {
        kvFields::WriteAsString(command->Param("BkgUID"), uid);
    }
    // The foreign writer stores an id of 0 as NULL, so no reference to a row 0 is attempted.
    kvFields::WriteAsForeign(command->Param("BkgAccount"), static_cast<Integer>(AccEdit.Data()));
    kvFields::WriteAsForeign(command->Param("BkgGuest"), static_cast<Integer>(GuestsEdit.Data()));
    kvFields::WriteAsForeign(command->Param("BkgCur"), static_cast<Integer>(CurEdit.Data()));
    // The time of day is cut off, in keeping with the validator, which compares days.
    kvFields::WriteAsDateTime(command->Param("BkgFromDate"), rtl::DateOf(FromDateEdit.AsDate()));
    kvFields::WriteAsDateTime(command->Param("BkgToDate"), rtl::DateOf(ToDateEdit.AsDate()));
    // The count comes from the same grid as the document, so the two columns agree; the groups'
    // list shows it without opening the document.
    kvFields::WriteAsInteger(command->Param("BkgRomCount"), BkgItemsGrid.RomCount());
    kvFields::WriteAsString(command->Param("BkgItems"), BkgItemsGrid.AsJson());
    kvFields::WriteAsString(command->Param("BkgNote"), NoteEdit.Text());
    // An update whose group has been deleted matches no row and ends here as false, not as an
    // exception.
    if (!command->Execute(true) || command->Done()) return false;
    return !kvFields::ReadAsString(command->Fields()->Items(0)).empty();
}

namespace htlEditBokGroup {

bool DoEditBokGroup(const std::string& vUID) {
    if (vUID.empty()) return false;
    auto* form = TprmForm::CreateModal<ThtlEditBokGroupForm>();
    form->Load(vUID);
    if (form->ShowModal() != mrOk) return false;
    // The dialog is closed by now; Save reads the values still held by its controls.
    return form->Save();
}

bool DoNewBokGroup(TManagedParams vParams) {
    // vParams is a copy, so the caller's values are untouched. The empty UID is what makes the
    // group editable and turns Save into an insert.
    vParams.Force("BkgUID").SetAsString("");
    auto* form = TprmForm::CreateModal<ThtlEditBokGroupForm>();
    form->Load(vParams);
    if (form->ShowModal() != mrOk) return false;
    return form->Save();
}

} // namespace htlEditBokGroup
