/*
 * Points framework look-up edits at the hotel's tables and views, and fills the lists of booking
 * states, entry kinds and bill kinds. The constructors set the table and field names; the
 * overrides that gather SQL or load items call the base first and then add one condition or their
 * own entries. SetHtlClass and SetUData go through LookupNumber on the control's own transaction,
 * the first to check the shown room against the new filter, the second to turn a group's UID into
 * the key the edit holds.
 */
#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/hotel/records/htlConsts.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <memory>
#include <vector>

namespace {

// The first column of the first row of vSQL with ?Key bound by vBind; 0 when none.
Int64 LookupNumber(TkvcSQLTransaction* vTR, const std::string& vSQL, const std::function<void(TkvcSQLCommand&)>& vBind) {
    // No transaction, a failed statement and an empty result all give 0, so callers cannot tell
    // them from a stored 0 and must read 0 as no match.
    if (vTR == nullptr) return 0;
    std::unique_ptr<TkvcSQLCommand> command = vTR->CreateCommand(vSQL);
    vBind(*command);
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

} // namespace

// ---------------------------------------------------------------- rooms and guests

THotelsEdit::THotelsEdit() {
    SetTableName("Hotels");
}

void THotelsEdit::SetHtlClass(Integer vValue) {
    FHtlClass = vValue;
    // The filter is stored before this exit, so the next gather uses it even when no room is
    // shown. Class 0 lifts the filter and keeps the shown room.
    if (vValue == 0 || Data() == 0) return;
    const Int64 shown = Data();
    const Int64 roomClass = LookupNumber(Transaction(), "select \"HtlClass\" from \"Hotels\" where \"ElmID\" = ?Key",
                                         [&](TkvcSQLCommand& Command) { kvFields::WriteAsInt64(Command.Param("Key"), shown); });
    // Under filter 5 a room of class 5 stays; under filter 3 it is cleared. A failed look-up gives
    // 0, which differs from vValue here, and clears the room too.
    if (roomClass == vValue) return;
    SetData(0);
    SetText(std::string());
}

void THotelsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaSubAccountsEdit::DoGatherSQL(vGather);
    if (FHtlClass != 0) vGather.FilterCustom("%s = %d", {vGather.DBName(TSQLName("HtlClass")), FHtlClass}, "and");
}

ThtlGuestsEdit::ThtlGuestsEdit() {
    SetTableName("Guests");
}

std::string ThtlGuestsEdit::DoGetAddNewGuid() {
    const TvqeSession* session = vqeSession();
    // Both rights are needed, and no session counts as no right.
    if (session == nullptr || !session->IsAllow("htlGuests") || !session->IsAllow("htlGuests.Insert")) return {};
    return "AddNewGuest";
}

// ---------------------------------------------------------------- the hotel's tables

ThtlRomStatesEdit::ThtlRomStatesEdit() {
    SetTableName("RomStates");
    KeyField = "RmstID";
    NameField = "RmstName";
}

ThtlRomClassesEdit::ThtlRomClassesEdit() {
    SetTableName("RomClasses");
    KeyField = "RmcsID";
    NameField = "RmcsName";
}

void ThtlRomClassesEdit::LoadFromRoom(Integer vRoom) {
    TkvcSQLTransaction* transaction = Transaction();
    // The early returns leave the edit as it was: a class shown earlier is not cleared when the
    // room is 0, has no row or has class 0.
    if (vRoom == 0 || transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"HtlClass\", \"RmcsName\" from \"viewHtlClasses\" where \"ElmID\" = ?Room");
    kvFields::WriteAsInteger(command->Param("Room"), vRoom);
    if (!command->Execute(true) || command->Done()) return;
    const Integer roomClass = kvFields::ReadAsInteger(command->Fields()->Items(0));
    if (roomClass == 0) return;
    const std::string name = kvFields::ReadAsString(command->Fields()->Items(1));
    SetData(roomClass);
    SetText(name);
}

ThtlBokClassesEdit::ThtlBokClassesEdit() {
    SetTableName("BokClasses");
    KeyField = "BkcsID";
    NameField = "BkcsName";
}

ThtlBookingsEdit::ThtlBookingsEdit() {
    SetTableName("viewBookings");
    KeyField = "BokID";
    NameField = "BokGuestName";
    CodeField = "BokCode";
}

ThtlBokGroupsEdit::ThtlBokGroupsEdit() {
    SetTableName("viewBokGroups");
    KeyField = "BkgID";
    NameField = "BkgAccName";
    CodeField = "BkgCode";
}

void ThtlBokGroupsEdit::SetUData(const std::string& vValue) {
    // The text is kept even when no group matches, so UData() can be non-empty while the value is
    // 0.
    FUData = vValue;
    if (vValue.empty() || vValue == "0") {
        SetData(0);
        return;
    }
    SetData(LookupNumber(Transaction(), "select \"BkgID\" from \"viewBokGroups\" where \"BkgUID\" = ?Key",
                         [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("Key"), vValue); }));
}

// ---------------------------------------------------------------- lists

void ThtlBokStatesBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    for (const BokState code : htlConsts::BokStates())
        (void)Items()->Add(htlConsts::BokStateTitle(code), htlConsts::BokStateName(code), code);
    // Index 0 is the "all" entry only as long as BokStates() lists state 0 first and the base adds
    // no item before the loop.
    SetItemIndex(0);
}

void ThtlBokStatesList::LoadItems() {
    TprmListBox::LoadItems();
    for (const BokState code : htlConsts::BokStates())
        if (code != 0) (void)Items()->Add(htlConsts::BokStateTitle(code), htlConsts::BokStateName(code), code);
}

std::string htlDBCtrls::BkenGuidTitle(const std::string& vGuid) {
    return prmLangs::_(std::string("msg") + vGuid);
}

void htlDBCtrls::PlaceNote(TLabel& vLabel, TMemo& vNote, TWinControl& vParent, Integer vLeft, Integer vTop,
                           Integer vWidth, Integer vLabelWidth, Integer vHeight) {
    // The label keeps this height whatever vHeight is, so it stays beside the top of a taller
    // memo. With vLeft 10, vWidth 300 and vLabelWidth 80 the label spans 10 to 90 and the memo 90
    // to 310.
    constexpr Integer cHeight = 24;
    vLabel.SetName("NoteLabel");
    vLabel.SetParent(&vParent);
    vLabel.SetAutoSize(false);
    vLabel.SetCaption(prmLangs::_("ملاحظات"));
    vLabel.SetLayout(tlCenter);
    vLabel.SetBounds(vLeft, vTop, vLabelWidth, cHeight);
    vNote.SetParent(&vParent);
    vNote.SetBounds(vLeft + vLabelWidth, vTop, vWidth - vLabelWidth, vHeight);
}

void ThtlBkenGuidList::LoadItems() {
    TprmListBox::LoadItems();
    // The kind is stored as the item's name beside the translated title, so the choice can be read
    // whatever the user's language.
    for (const char* guid : {"Service", "Due", "Payment", "Bill"})
        (void)Items()->Add(htlDBCtrls::BkenGuidTitle(guid), guid, 0);
}

void ThtlBillsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The option lives in the kind's class, not in the view.
    std::vector<std::string> ids;
    if (TvqeSession* session = vqeSession())
        for (const Integer id : session->Muniments().EnumOption("MnoIshtl"))
            ids.push_back(std::to_string(id));
    // No session or no matching kind gives {-1} instead of dropping the filter, so the list does
    // not widen to kinds that are not hotel bills.
    const std::string kinds = ids.empty() ? std::string("{-1}") : vqeDBCtrls::ArrayText(ids);
    vGather.FilterCustom("%s = any(%s::integer[])", {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(kinds)}, "and");
}
