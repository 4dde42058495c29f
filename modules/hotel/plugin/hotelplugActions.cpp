/*
 * Turns a menu entry into a booking action: RegisterSeeds ties each action kind to a procedure
 * that calls RunAction with it. RunAction checks the session and the user's right, collects the
 * kind, the booking and its document kind in one parameter bag, and passes that to DoBokAction.
 * Except for "Register", the booking comes from the picker, limited to the states PickStates
 * gives.
 */
#include "modules/hotel/plugin/hotelplugActions.h"

#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/controls/htlClassesKinds.h"
#include "modules/hotel/controls/htlSelectBookings.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/sql/prmSQL.h"

#include <map>

namespace {

// The captions of the entries, by kind.
const std::map<std::string, const char*>& HpaCaptions() {
    // Keys must match the kinds' texts exactly, "Cnacel" included. RegisterSeeds reads the map
    // with at(), which throws for an absent key, so a kind added to ActionKinds needs a caption
    // here too.
    static const std::map<std::string, const char*> captions{
        {"Register", "تسجيل حجز"},          {"CheckIn", "تسجيل دخول"},       {"CheckOut", "تسجيل خروج"},
        {"ChangeRoom", "تغيير الغرفه"},      {"ChangeAccount", "تغيير الحساب"}, {"ChangeDate", "تغيير التاريخ"},
        {"ChangeEscorts", "تعديل المرافقين"}, {"ChangeNote", "تعديل الملاحظات"}, {"Cnacel", "الغاء الحجز"}};
    return captions;
}

// The first reception kind the user may use; 0 for none.
Integer HpaReceptionKind() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return 0;
    const TMuniments& kinds = session->Muniments();
    // The order of the session's kinds decides which one wins. The cast comes before IsAllow, so
    // the right is asked only for reception kinds.
    for (Integer i = 0; i < kinds.Count(); ++i)
        if (TCustomMunimentItem* kind = kinds.Items(i);
            dynamic_cast<ThtlReceptionMuniment*>(kind) != nullptr && session->IsAllow(kind))
            return kind->ID();
    return 0;
}

} // namespace

namespace hotelplugActions {

// The two special lists split the general one: {1,4,200} and {100} together make {1,4,100,200}. A
// kind not named here gets the general list.
std::string PickStates(const std::string& vKind) {
    if (vKind == "CheckIn") return "{1,4,200}";
    if (vKind == "CheckOut") return "{100}";
    return "{1,4,100,200}";
}

bool RunAction(const std::string& vKind) {
    TvqeSession* session = vqeSession();
    // Refused before any window opens, so a user without the right never sees the picker.
    if (session == nullptr || session->Transaction() == nullptr || !htlBokActions::IsAllowed(vKind)) return false;
    TManagedParams params;
    params.Force("BkactGuid").SetAsString(vKind);
    params.Force("SeedName").SetAsString(htlBokActions::SeedName(vKind));
    Int64 kind = HpaReceptionKind();
    if (vKind != "Register") {
        TManagedParams filter;
        filter.Force("BkstStates").SetAsString(PickStates(vKind));
        const std::string booking = htlSelectBookings::DoSelectBooking(filter);
        if (booking.empty()) return false;
        params.Force("BokUID").SetAsString(booking);
        TManagedParams row = prmDB::LookupRowEx(*session->Transaction(), TSQLName("Bookings"), TSQLName("BokUID"),
                                                booking, {TSQLName("BokMuniment")});
        // The booking's own document kind beats the default: with default 12, a BokMuniment of 15
        // gives 15 and one of 0 keeps 12. If both are 0, the parameter is left out of the bag.
        if (const Int64 own = row.GetData("BokMuniment").AsInt64(); own != 0) kind = own;
    }
    if (kind != 0) params.Force("BokMuniment").SetAsInt64(kind);
    return htlBokActions::DoBokAction(params);
}

void RegisterSeeds(TSeedItems* vSeeds, const char* vMenu) {
    if (vSeeds == nullptr) return;
    for (const std::string& kind : htlBokActions::ActionKinds()) {
        const std::string name = htlBokActions::SeedName(kind);
        if (vSeeds->Find(name) != nullptr) continue;
        // The lambda copies kind, since it runs long after the loop variable is gone.
        auto* seed = TSeedItem::Create<TProcSeed>(
            vSeeds, name, [kind](TSeedItem*, const std::shared_ptr<IMiscParams>&) { (void)RunAction(kind); });
        seed->SetCaption(HpaCaptions().at(kind));
        seed->SetParent(vMenu);
        seed->SetSecurityLevel(slUser);
    }
}

} // namespace hotelplugActions
