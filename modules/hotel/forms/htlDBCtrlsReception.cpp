// The database room plan of htlDBCtrls: TvqeReceptionManager and its bars.

#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/controls/htlClassesKinds.h"
#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/forms/htlEditRomClass.h"
#include "modules/hotel/forms/htlEditRomState.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

namespace {

// Gives nullptr without a connected session; callers test for it and leave the plan empty instead
// of failing.
TkvcSQLTransaction* HrmTransaction() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session->Transaction() : nullptr;
}

std::string HrmText(TkvcSQLCommand& vCmd, const char* vName) { return kvFields::ReadAsString(vCmd.Field(vName)); }
Integer HrmInt(TkvcSQLCommand& vCmd, const char* vName) { return kvFields::ReadAsInteger(vCmd.Field(vName)); }

// Each row of vSQL, vBind binding its parameters first.
void HrmEach(TkvcSQLTransaction& vTR, const std::string& vSQL, const std::function<void(TkvcSQLCommand&)>& vBind,
             const std::function<void(TkvcSQLCommand&)>& vRow) {
    // The binder runs before Execute and may be null for a statement without parameters. When
    // Execute returns false or the result is already done, vRow is not called at all.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(vSQL);
    if (vBind) vBind(*command);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) vRow(*command);
}

TvqeReceptionManager* HrmPlan(TReceptionPlan* vPlan) { return dynamic_cast<TvqeReceptionManager*>(vPlan); }

} // namespace

// Opens the booking behind a bar. In room class mode a bar is a day's count and its UID holds a
// date text, not a booking id, so the click is ignored there.
void TvqeReceptionItem::DblClick() {
    TvqeReceptionManager* plan = HrmPlan(Manager());
    if (plan == nullptr || plan->ShowRomClasses()) return;
    (void)htlBokActions::DoViewBooking(UID);
}

// The class names are read once here and serve the class menu and SelectedPartClassName; DoReload
// does not refresh them. Without a session the list stays empty and the class menu has no entries.
TvqeReceptionManager::TvqeReceptionManager()
    : FRomStatePopupMenu(std::make_unique<TTBXPopupMenu>()), FRomClassPopupMenu(std::make_unique<TTBXPopupMenu>()) {
    if (TkvcSQLTransaction* transaction = HrmTransaction())
        HrmEach(*transaction, "select \"RmcsID\", \"RmcsName\" from \"RomClasses\"", nullptr,
                [this](TkvcSQLCommand& vCmd) { FRomClasses.emplace_back(HrmInt(vCmd, "RmcsID"), HrmText(vCmd, "RmcsName")); });
}

TvqeReceptionManager::~TvqeReceptionManager() = default;

// Looks the kind up on each call, so a new Muniment value counts at once. A Muniment of 0 or a
// kind of another type gives nullptr, which LoadRooms takes as no hotel filter.
ThtlReceptionMuniment* TvqeReceptionManager::MunItem() const {
    TvqeSession* session = vqeSession();
    if (session == nullptr || Muniment == 0) return nullptr;
    return dynamic_cast<ThtlReceptionMuniment*>(session->Muniments().Find(Muniment));
}

void TvqeReceptionManager::UpdateParams(const TManagedParams& vParams) {
    FParams.Assign(vParams);
    Reload();
}

// A missing parameter counts as false, so rooms are the default view. DoReload and both
// double-click handlers branch on this, because it decides whether part ids are rooms or room
// classes.
bool TvqeReceptionManager::ShowRomClasses() const {
    TManagedParams params;
    params.Assign(FParams);
    return params.Exists("ShowRomClasses") && params.GetData("ShowRomClasses").AsBoolean();
}

void TvqeReceptionManager::DoReload() {
    // The plan is emptied before the session is checked, so a lost connection shows an empty plan
    // rather than stale bars.
    ClearPartStates();
    ClearParts();
    ClearSections();
    ClearItems();
    TkvcSQLTransaction* transaction = HrmTransaction();
    if (transaction == nullptr) return;
    if (ShowRomClasses())
        LoadRomClasses(*transaction);
    else
        LoadRooms(*transaction);
}

// Loads in dependency order: states, sections, rooms, then bookings, since a room names its
// section and state by id and a bar names its room. The kind's hotel limits sections and rooms,
// while the bookings are limited by the separate "Root" parameter.
void TvqeReceptionManager::LoadRooms(TkvcSQLTransaction& vTR) {
    // A kind that names no reception kind shows every hotel, as a kind of hotel 0 does.
    const ThtlReceptionMuniment* kind = MunItem();
    const Integer hotel = kind != nullptr ? kind->Hotel() : 0;
    HrmEach(vTR,
            "select \"RmstID\", \"RmstName\", \"RmstDenyCheckIn\", \"RmstDenyRegister\", \"RmstColor\" from \"RomStates\" "
            "order by \"RmstID\"",
            nullptr, [this](TkvcSQLCommand& vCmd) {
                (void)RegisterPartState(HrmInt(vCmd, "RmstID"), HrmText(vCmd, "RmstName"),
                                        kvFields::ReadAsBoolean(vCmd.Field("RmstDenyCheckIn")),
                                        kvFields::ReadAsBoolean(vCmd.Field("RmstDenyRegister")),
                                        static_cast<TColor>(HrmInt(vCmd, "RmstColor")));
            });
    // The groups in the order they were made (the hotel before its floors).
    HrmEach(vTR, "select \"ID\", \"Name\", \"Code\", \"Root\", \"RootName\" from \"viewHtlGroups\" order by \"ID\"", nullptr,
            [&](TkvcSQLCommand& vCmd) {
                // With hotel 5 only groups whose Root is 5 are registered; with 0 the test is
                // skipped and every group is.
                if (hotel != 0 && HrmInt(vCmd, "Root") != hotel) return;
                (void)RegisterSection(HrmInt(vCmd, "ID"), HrmText(vCmd, "Code"), HrmText(vCmd, "Name"),
                                      HrmText(vCmd, "RootName"), 0);
            });
    HrmEach(vTR,
            "select \"ElmID\", \"ElmParent\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"HtlClass\", \"RmcsName\", \"RmcsColor\", "
            "\"RmdtState\", \"Root\" from \"viewHtlRooms\" order by \"ElmCode\", \"ElmName\"",
            nullptr, [&](TkvcSQLCommand& vCmd) {
                if (hotel != 0 && HrmInt(vCmd, "Root") != hotel) return;
                // Rows flagged ElmIsBook get no part in the plan.
                if (kvFields::ReadAsBoolean(vCmd.Field("ElmIsBook"))) return;
                // A room is shown by its code; one without a code by its name.
                const std::string code = HrmText(vCmd, "ElmCode");
                TPartItem* part = RegisterPart(HrmInt(vCmd, "ElmParent"), HrmInt(vCmd, "ElmID"), HrmInt(vCmd, "RmdtState"),
                                               code.empty() ? HrmText(vCmd, "ElmName") : code, HrmText(vCmd, "RmcsName"),
                                               static_cast<TColor>(HrmInt(vCmd, "RmcsColor")));
                // Tag carries the room's class id for RomClassPopupMenu and SelectedPartClassName,
                // which match it against the loaded classes; 0 means no class.
                part->Tag = HrmInt(vCmd, "HtlClass");
            });

    TManagedParams params;
    params.Assign(FParams);
    const Integer root = params.GetData("Root").AsInteger();
    const std::string text = params.GetData("Text").AsString();
    const bool showDone = params.GetData("ShowDone").AsBoolean();
    // A stay not checked in yet (or not out) is placed by its booked dates.
    std::string sql =
        "select b.\"BokUID\", b.\"BokCode\", b.\"BokGuestName\", b.\"BkstRoom\", b.\"BkstState\", b.\"BkstFromDate\", "
        "b.\"BkstToDate\", b.\"BkstNote\", b.\"BokJournal\", b.\"BkstGuest\", b.\"BokGuestAccount\", b.\"BkstAccount\", "
        "b.\"BokAccName\" from \"viewBookings\" b left join \"viewHtlTree\" t on t.\"ID\" = b.\"BkstRoom\" where "
        "coalesce(b.\"BkstCheckOutDate\", b.\"BkstToDate\")::date >= ?From::date and "
        "coalesce(b.\"BkstCheckInDate\", b.\"BkstFromDate\")::date <= ?To::date";
    // Filters are added only when set, and the binder below repeats the same tests, so a parameter
    // is bound exactly when the statement names it. With a root given, a booking whose room has no
    // row in the tree drops out, because its joined Root is null.
    if (root != 0) sql += " and t.\"Root\" = ?Root";
    // The guest name is matched case-sensitively; the code is searched for the upper-cased text,
    // so abc finds the code ABC12.
    if (!text.empty()) sql += " and (strpos(b.\"BokGuestName\", ?Text) > 0 or strpos(b.\"BokCode\", upper(?Text)) > 0)";
    if (!showDone) sql += " and b.\"BkstVisible\"";
    sql += " order by b.\"BkstFromDate\", b.\"BokCreateDate\"";
    HrmEach(
        vTR, sql,
        [&](TkvcSQLCommand& vCmd) {
            // The window opens a day early: for a plan starting on the 10th, From is the 9th, so a
            // stay that ended on the 9th is still fetched. The To day itself is included as well.
            kvFields::WriteAsDateTime(vCmd.Param("From"), StartDate() - 1);
            kvFields::WriteAsDateTime(vCmd.Param("To"), EndDate());
            if (root != 0) kvFields::WriteAsInteger(vCmd.Param("Root"), root);
            if (!text.empty()) kvFields::WriteAsString(vCmd.Param("Text"), text);
        },
        [this](TkvcSQLCommand& vCmd) {
            TCustomReceptionItem* item = Add(std::make_unique<TvqeReceptionItem>());
            item->UID = HrmText(vCmd, "BokUID");
            item->Code = HrmText(vCmd, "BokCode");
            item->Name = HrmText(vCmd, "BokGuestName");
            item->SetPart(HrmInt(vCmd, "BkstRoom"));
            item->SetState(HrmInt(vCmd, "BkstState"));
            item->SetStartDate(kvFields::ReadAsDateTime(vCmd.Field("BkstFromDate")));
            item->SetEndDate(kvFields::ReadAsDateTime(vCmd.Field("BkstToDate")));
            item->Note = HrmText(vCmd, "BkstNote");
            item->Params["BokJournal"] = HrmText(vCmd, "BokJournal");
            item->Params["BokGuest"] = HrmText(vCmd, "BkstGuest");
            item->Params["BokGuestAccount"] = HrmText(vCmd, "BokGuestAccount");
            item->Params["BokAccount"] = HrmText(vCmd, "BkstAccount");
            item->Params["BokAccName"] = HrmText(vCmd, "BokAccName");
        });
}

// Shows each room class as a part under one unnamed section, with a bar for each class and day the
// query returns. Part ids are class ids here, so code that expects a room id must check
// ShowRomClasses first.
void TvqeReceptionManager::LoadRomClasses(TkvcSQLTransaction& vTR) {
    (void)RegisterSection(1, std::string(), std::string(), std::string(), 0);
    HrmEach(vTR, "select \"RmcsID\", \"RmcsCode\", \"RmcsName\", \"RmcsColor\" from \"RomClasses\" order by \"RmcsID\"",
            nullptr, [this](TkvcSQLCommand& vCmd) {
                const std::string code = HrmText(vCmd, "RmcsCode");
                (void)RegisterPart(1, HrmInt(vCmd, "RmcsID"), 0, code.empty() ? HrmText(vCmd, "RmcsName") : code,
                                   HrmText(vCmd, "RmcsName"), static_cast<TColor>(HrmInt(vCmd, "RmcsColor")));
            });
    // The upper bound is the last millisecond of the To day: for the 10th it is 23:59:59.999 on
    // the 10th, so a BkstDate with a time on that day is still found.
    HrmEach(
        vTR,
        "select b.\"BkstDate\", b.\"BkstRomClass\", b.\"BkstRmcsCount\", c.\"RmcsCount\" from \"viewRmcsBookings\" b "
        "left join \"viewRomClasses\" c on c.\"RmcsID\" = b.\"BkstRomClass\" where b.\"BkstDate\" between ?From::date "
        "and ?To::date + interval '1 day' - interval '1 millisecond' order by b.\"BkstDate\", b.\"BkstRomClass\"",
        [this](TkvcSQLCommand& vCmd) {
            kvFields::WriteAsDateTime(vCmd.Param("From"), StartDate());
            kvFields::WriteAsDateTime(vCmd.Param("To"), EndDate());
        },
        [this](TkvcSQLCommand& vCmd) {
            const TDateTime day = kvFields::ReadAsDateTime(vCmd.Field("BkstDate"));
            TCustomReceptionItem* item = Add(std::make_unique<TvqeReceptionItem>());
            // The day text serves as the UID, so bars of different classes on the same day share
            // it; it identifies neither a booking nor a single bar.
            item->UID = rtl::FormatDateTime("yyyy-mm-dd", day);
            // Counts of 3 and 10 give the caption "3 / 10".
            item->Name = std::to_string(HrmInt(vCmd, "BkstRmcsCount")) + " / " + std::to_string(HrmInt(vCmd, "RmcsCount"));
            item->SetPart(HrmInt(vCmd, "BkstRomClass"));
            item->SetState(0);
            item->SetStartDate(day);
            // The end lies one day after the start, so the bar covers a single day.
            item->SetEndDate(day + 1);
            item->Note = "xxx";
            item->Params["IsRomClass"] = "true";
        });
}

// Rebuilds the one state menu for the selected room; nullptr means nothing is selected and there
// is no menu to show. The entry of the room's current state is disabled, so a click always asks
// for a different state. The manager keeps ownership of the returned menu.
TTBXPopupMenu* TvqeReceptionManager::RomStatePopupMenu() {
    TPartItem* room = SelectedPart();
    if (room == nullptr) return nullptr;
    FRomStatePopupMenu->Items().Clear();
    for (const auto& state : PartStates()) {
        auto* item = FRomStatePopupMenu->Items().Add(std::make_unique<TTBXItem>());
        item->SetCaption(state->Name);
        item->SetTag(state->ID);
        item->SetEnabled(state->ID != room->State);
        // The part is looked up again at click time instead of being captured, because a reload in
        // between clears the parts the menu was built from. The plan reloads only when the change
        // was made, which brings the new state in from the database.
        item->OnClick = [this](TTBCustomItem* vSender) {
            TPartItem* part = SelectedPart();
            if (part != nullptr && DoChangePartState(part, part->State, static_cast<Integer>(vSender->Tag()))) Reload();
        };
    }
    return FRomStatePopupMenu.get();
}

TTBXPopupMenu* TvqeReceptionManager::RomClassPopupMenu() {
    FRomClassPopupMenu->Items().Clear();
    TPartItem* room = SelectedPart();
    if (room == nullptr) return nullptr;
    for (const auto& [id, name] : FRomClasses) {
        auto* item = FRomClassPopupMenu->Items().Add(std::make_unique<TTBXItem>());
        item->SetCaption(name);
        item->SetTag(id);
        // Tag is the class id LoadRooms stored on the room, so the class it already has can't be
        // picked again.
        item->SetEnabled(id != room->Tag);
        item->OnClick = [this](TTBCustomItem* vSender) {
            TPartItem* part = SelectedPart();
            if (part != nullptr &&
                htlEditRomClass::DoEditRomClass(part->ID, static_cast<Integer>(part->Tag), static_cast<Integer>(vSender->Tag())))
                Reload();
        };
    }
    return FRomClassPopupMenu.get();
}

// Resolves the selected part's class id through the names the constructor loaded; no selection, a
// Tag of 0 or an id missing from that list gives an empty string.
std::string TvqeReceptionManager::SelectedPartClassName() const {
    TPartItem* room = SelectedPart();
    if (room == nullptr || room->Tag == 0) return {};
    for (const auto& [id, name] : FRomClasses)
        if (id == room->Tag) return name;
    return {};
}

bool TvqeReceptionManager::CreateItem(Integer vPart, TDateTime vDate) {
    TManagedParams params;
    params.Force("BkactGuid").SetAsString("Register");
    params.Force("BokMuniment").SetAsString(std::to_string(Muniment));
    // The room under the key the booking actions dialog reads.
    params.Force("BkstRoom").SetAsString(std::to_string(vPart));
    // A date of 0 means none was given, so "BokDate" is left out rather than sent as a zero date.
    if (vDate != 0) params.Force("BokDate").SetAsDateTime(vDate);
    return htlBokActions::DoBokAction(params);
}

// The base handling runs first, even for a null part. In class mode it stops there, because the
// part id is a class id and would name the wrong record in the "htlRooms" seed.
void TvqeReceptionManager::DoPartDblClick(TPartItem* vPart) {
    TReceptionManager::DoPartDblClick(vPart);
    if (vPart == nullptr || ShowRomClasses()) return;
    (void)prmEngines::SeedList()->Execute("htlRooms", {"ID"}, {TValue::From(static_cast<Int64>(vPart->ID))});
}

// The state menu reloads the plan when this returns true. A null part gives false without opening
// the dialog.
bool TvqeReceptionManager::DoChangePartState(TPartItem* vPart, Integer vOld, Integer vNew) {
    return vPart != nullptr && htlEditRomState::DoEditRomState(vPart->ID, vOld, vNew);
}
