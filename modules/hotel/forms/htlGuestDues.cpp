/*
 * Lists the nights of one booking that are not yet on a due document, and either writes a document
 * for the ticked ones or cancels them. DoCheckBokDues looks the booking up, passes on the
 * departure, loads the form, shows it modally and saves only after mrOk. The departure must be set
 * before Load, which derives the shown end date and the last night from it. Load also fills the
 * booking id and date fields that LoadDueItems reads again after a cancellation. Saving and
 * cancelling both find their nights by moving the grid's active row and reading its tick, and each
 * writes within a single TRExecute.
 */
#include "modules/hotel/forms/htlGuestDues.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr Integer cHgdWidth = 839;
constexpr Integer cHgdHeight = 432;
constexpr Integer cHgdRowHeight = 30;
constexpr Integer cHgdLabelWidth = 70;
// Three edits and four gaps of 8 fill the width: (839 - 32) / 3 = 269, and 3 * 269 + 32 = 839.
constexpr Integer cHgdEditWidth = (cHgdWidth - 32) / 3;

// The session, its connection and its transaction are tested in that order, so the dereference
// below cannot meet a null pointer.
TkvcSQLTransaction& HgdTransaction() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected() || session->Transaction() == nullptr)
        throw Exception("Cannot reach the guest dues: no database session");
    return *session->Transaction();
}

} // namespace

// DueItemsGrid is a reference to the object FDueItemsGrid holds, so FDueItemsGrid must be declared
// first in the class: members are initialised in declaration order.
ThtlGuestDuesForm::ThtlGuestDuesForm() : FDueItemsGrid(rtl::New<ThtlDueItemsGrid>()), DueItemsGrid(*FDueItemsGrid) {
    vqeDialogControls::Frame(*this, "htlGuestDuesForm", prmLangs::_(std::string(htlGuestDues::Caption)), cHgdWidth,
                             cHgdHeight, true);
    Integer place = 0;
    // Each edit is passed twice, once as a plain window control for name and bounds, and once in
    // its own type for the label setters.
    const auto put = [this, &place](TWinControl& vEdit, const char* vName, const char* vLabel, auto& vLabelled) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vLabelled.SetLabelStyle(elsLabel);
        vLabelled.SetLabelWidth(cHgdLabelWidth);
        vLabelled.SetLabelText(prmLangs::_(vLabel));
        // Places run three to a row. AccEdit has place 4, so it goes in column 1 of row 1: left 8
        // + 277 = 285, top 8 + 30 = 38.
        vEdit.SetBounds(8 + (place % 3) * (cHgdEditWidth + 8), 8 + (place / 3) * cHgdRowHeight, cHgdEditWidth, 24);
        vEdit.SetTabOrder(place++);
    };
    put(BokCodeEdit, "BokCodeEdit", "الحجز", BokCodeEdit);
    put(FromDateEdit, "FromDateEdit", "من تاريخ", FromDateEdit);
    put(ToDateEdit, "ToDateEdit", "الى تاريخ", ToDateEdit);
    put(GuestsEdit, "GuestsEdit", "النزيل", GuestsEdit);
    put(AccEdit, "AccEdit", "الحساب", AccEdit);
    RoomsEdit.SetLeach(lchChilds);
    put(RoomsEdit, "RoomsEdit", "الغرفه", RoomsEdit);
    BokCodeEdit.SetReadOnly(true);
    FromDateEdit.SetReadOnly(true);
    ToDateEdit.SetReadOnly(true);
    GuestsEdit.SetReadOnly(true);
    AccEdit.SetReadOnly(true);
    RoomsEdit.SetReadOnly(true);

    DueItemsGrid.SetName("DueItemsGrid");
    DueItemsGrid.SetParent(this);
    DueItemsGrid.SetSolid(true);
    DueItemsGrid.SetReadOnly(true);
    DueItemsGrid.SetRowSelect(true);
    DueItemsGrid.SetRows(9999);
    // Leaves room for the two rows of edits: 16 + 60 = 76, which gives the grid a height of 432 -
    // 76 - 8 = 348.
    const Integer top = 16 + 2 * cHgdRowHeight;
    DueItemsGrid.SetBounds(8, top, cHgdWidth - 16, cHgdHeight - top - 8);
    // A fixed dialog: the grid keeps its place when the side panel widens the
    // window (anchored to both sides it would run under the panel right to left).
    DueItemsGrid.SetAnchors({akLeft, akTop});
    // Comes last, when all the controls have their bounds.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The edits are members, destroyed after this body but before the form's base part. Taking them
// off the form first keeps the base from still holding them as children by then.
ThtlGuestDuesForm::~ThtlGuestDuesForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&BokCodeEdit, &FromDateEdit, &ToDateEdit, &GuestsEdit,
                                                              &AccEdit, &RoomsEdit, &DueItemsGrid})
        control->SetParent(nullptr);
}

void ThtlGuestDuesForm::DoBuildLinks() {
    ThtlForm::DoBuildLinks();
    // The cancel link is registered only when the CancelDues right is granted; CancelDueClick does
    // not test the right itself.
    if (IsAllow("CancelDues")) (void)RegisterToolLink(prmLangs::_("الغاء الاستحقاق"), [this](TToolLink*) { CancelDueClick(); });
}

void ThtlGuestDuesForm::Load(TManagedParams& vParams) {
    UpdateParams({"SeedName"}, {TValue::From(vParams.GetData("SeedName").AsString())});
    FUID = vParams.GetData("BkstUID").AsString();
    BokCodeEdit.SetText(vParams.GetData("BokCode").AsString());
    FromDateEdit.SetAsDate(vParams.GetData("BkstFromDate").AsDateTime());
    // A departure of zero means none was given, and the booking's own end date is shown instead.
    ToDateEdit.SetAsDate(FDeparture.Value != 0 ? FDeparture : vParams.GetData("BkstToDate").AsDateTime());
    AccEdit.SetInfo(vParams.GetData("BkstAccName").AsString(), vParams.GetData("BkstAccount").AsInt64());
    GuestsEdit.SetInfo(vParams.GetData("BkstGuestName").AsString(), vParams.GetData("BkstGuest").AsInt64());
    RoomsEdit.SetInfo(vParams.GetData("BkstRomName").AsString(), vParams.GetData("BkstRoom").AsInt64());
    // The booking names its guest and account above.
    DueItemsGrid.GuestCol->SetVisible(false);
    DueItemsGrid.AccountCol->SetVisible(false);
    LoadDueItems();
    BuildLinks();
}

void ThtlGuestDuesForm::LoadDueItems() {
    TManagedParams params;
    params.Force("BkstUID").SetAsString(FUID);
    params.Force("BkstFromDate").SetAsDateTime(FromDateEdit.AsDate());
    // No night is due on the day the guest leaves.
    const TDateTime last = FDeparture.Value != 0 ? TDateTime(rtl::DateOf(FDeparture) - 1) : ToDateEdit.AsDate();
    params.Force("BkstToDate").SetAsDateTime(last);
    DueItemsGrid.LoadDues(params);
}

// Returns the new document's id, or 0 when no night is ticked, in which case nothing is written.
Int64 ThtlGuestDuesForm::Save() {
    bool ticked = false;
    // Stops at the first tick, since one is enough to need a document.
    for (Integer row = 0; row < DueItemsGrid.RowCount() && !ticked; ++row) {
        DueItemsGrid.SetActiveRow(row);
        ticked = DueItemsGrid.CheckedCol->AsBoolean();
    }
    if (!ticked) return 0;
    TkvcSQLTransaction& transaction = HgdTransaction();
    Int64 id = 0;
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            prmSQL::ForInsert("BokDues", {"BkduFromDate", "BkduToDate", "BkduNote", "BkduItems", "BkduDebit", "BkduCredit"},
                              {"BkduID"})
                .str());
        kvFields::WriteAsDateTime(command->Param("BkduFromDate"), FromDateEdit.AsDate());
        kvFields::WriteAsDateTime(command->Param("BkduToDate"), ToDateEdit.AsDate());
        kvFields::WriteAsString(command->Param("BkduNote"), std::string());
        kvFields::WriteAsString(command->Param("BkduItems"), std::string());
        kvFields::WriteAsCurrency(command->Param("BkduDebit"), DueItemsGrid.Total());
        kvFields::WriteAsCurrency(command->Param("BkduCredit"), Currency());
        // Throwing inside TRExecute gives up the whole document, as the lines written below need
        // its id.
        if (!command->Execute(true) || command->Done()) throw Exception("Cannot write the due document: no id returned");
        id = kvFields::ReadAsInt64(command->Field("BkduID"));
        // The id has been read, so the command is released before WriteGrid works on the same
        // session.
        command.reset();
        // Inside the same TRExecute as the insert, so a failure here does not leave a document
        // without its lines.
        DueItemsGrid.WriteGrid(id, prmClasses::MakeParams());
    });
    return id;
}

// Builds the warning with one line of date and service for each ticked night, separated by "\r".
// The result is empty when nothing is ticked, which CancelDueClick takes as nothing to do. The
// grid's active row is moved along the way.
std::string ThtlGuestDuesForm::CancelDuesMessage() {
    std::string lines;
    for (Integer row = 0; row < DueItemsGrid.RowCount(); ++row) {
        DueItemsGrid.SetActiveRow(row);
        if (!DueItemsGrid.CheckedCol->AsBoolean()) continue;
        if (!lines.empty()) lines += "\r";
        lines += DueItemsGrid.DateCol->AsString() + "-" + DueItemsGrid.ServiceCol->AsString();
    }
    if (lines.empty()) return {};
    return prmLangs::_("msgCancelDues") + "\r" + lines + "{$t-}";
}

void ThtlGuestDuesForm::CancelDueClick() {
    const std::string message = CancelDuesMessage();
    if (message.empty() || !prmEngines::MsgWarning(message)) return;
    std::string note;
    // A note is required: dismissing the prompt or leaving it empty ends the action before
    // anything is written.
    if (!prmEngines::MsgInput(note, "msgNote") || note.empty()) return;
    ThtlAgent* agent = htlClasses::htlAgent();
    if (agent == nullptr) return;
    TkvcSQLTransaction& transaction = HgdTransaction();
    // A night listed here is not yet on a due document, so it has no entry
    // of its own: it gets one, and cancelling that entry waives the night.
    // The ticked nights are cancelled together or not at all.
    prmDB::TRExecute(transaction, [&] {
        for (Integer row = 0; row < DueItemsGrid.RowCount(); ++row) {
            DueItemsGrid.SetActiveRow(row);
            if (!DueItemsGrid.CheckedCol->AsBoolean()) continue;
            // A row that already carries an entry id uses it; only a row without one gets an entry
            // written first.
            std::string entry = DueItemsGrid.RowParam(row, "BkenUID");
            if (entry.empty()) entry = DueItemsGrid.WriteNightEntry(row);
            // An empty result means the entry was not cancelled. The exception names the night and
            // also drops the nights handled before it in this loop.
            if (agent->CancelDue(transaction, entry, note).empty())
                throw Exception("Cannot cancel the due of the night " + DueItemsGrid.DateCol->AsString() +
                                ": its entry is gone");
        }
    });
    LoadDueItems();
}

namespace htlGuestDues {

// True only when a due document was written. An unknown booking, a dialog closed without mrOk and
// an accepted dialog with no tick all give false. Nights cancelled from within the dialog do not
// affect the result.
bool DoCheckBokDues(const std::string& vSeedName, const std::string& vBooking, TDateTime vDeparture) {
    TManagedParams row = prmDB::LookupRowEx(HgdTransaction(), TSQLName("viewBokStates"), TSQLName("BkstUID"), vBooking);
    if (row.Count() == 0) return false;
    row.Force("SeedName").SetAsString(vSeedName);
    auto* form = TprmForm::CreateModal<ThtlGuestDuesForm>();
    form->SetDeparture(vDeparture);
    form->Load(row);
    if (form->ShowModal() != mrOk) return false;
    return form->Save() != 0;
}

} // namespace htlGuestDues
