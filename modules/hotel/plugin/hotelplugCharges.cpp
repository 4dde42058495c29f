/*
 * Opens the dialogs that charge a booking, for the hotel menu and for the bookings screen alike.
 * Each Run function checks the booking and the user's right, reads what its dialog needs from the
 * database and returns the dialog's result. The menu's seeds pick a booking with HpcPick and pass
 * it to the same Run functions, so both ways in meet the same checks. The menu drops the result;
 * the screen uses it to decide on a reload.
 */
#include "modules/hotel/plugin/hotelplugCharges.h"

#include "modules/hotel/forms/htlCreateDueService.h"
#include "modules/hotel/forms/htlCreateDues.h"
#include "modules/hotel/forms/htlCreateSales.h"
#include "modules/hotel/controls/htlSelectBookings.h"
#include "modules/hotel/controls/htlSelectEntries.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

namespace {

// The live bookings' states, among which the menu's entries pick.
constexpr const char* cHpcLiveStates = "{1,4,100,200}";

// An entry that runs a routine and lists the rights its dialog asks for.
class ThotelplugChargeSeed : public TProcSeed {
public:
    using TProcSeed::TProcSeed;
    std::vector<std::string> Rights;

protected:
    // The base lists its own privileges first; a right already in the list is skipped, so a second
    // call adds no duplicates.
    void DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) override {
        TProcSeed::DoEnumPrivileges(vSeed, vItems);
        if (vItems == nullptr) return;
        for (const std::string& right : Rights)
            if (vItems->Find(right) == nullptr) TPrivilege::Create(vItems, right);
    }
};

// Gives the picked booking's UID. An empty one needs no check by the menu's entries, as the Run
// functions return false or 0 on it.
std::string HpcPick() {
    TManagedParams filter;
    filter.Force("BkstStates").SetAsString(cHpcLiveStates);
    return htlSelectBookings::DoSelectBooking(filter);
}

} // namespace

namespace hotelplugCharges {

// A seed's name is also the name of its right. Without a session nobody is logged in, so the
// answer is no.
bool IsAllowed(const char* vSeed) {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->GetSecurity(vSeed) == gsAllow;
}

bool RunDues(const std::string& vBokUID) {
    TvqeSession* session = vqeSession();
    if (vBokUID.empty() || session == nullptr || session->Transaction() == nullptr || !IsAllowed(DuesSeed))
        return false;
    // The nights are charged with the booking class's element.
    TManagedParams row = prmDB::LookupRowEx(*session->Transaction(), TSQLName("viewBokStates"), TSQLName("BkstUID"),
                                            vBokUID, {TSQLName("BkstBokClass")});
    // Second of two steps: the booking gives its class, the class its element. A booking of class
    // 3 is charged with the BkcsElement of the BokClasses row whose BkcsID is 3.
    TManagedParams bokClass = prmDB::LookupRowEx(*session->Transaction(), TSQLName("BokClasses"), TSQLName("BkcsID"),
                                                 row.GetData("BkstBokClass").AsInt64(), {TSQLName("BkcsElement")});
    return htlCreateDues::DoCreateDues(DuesSeed, vBokUID, bokClass.GetData("BkcsElement").AsInteger());
}

// No transaction is asked for here, unlike in RunDues and RunDueSale, because this function looks
// nothing up itself.
Int64 RunSales(const std::string& vBokUID) {
    if (vBokUID.empty() || !IsAllowed(SalesSeed)) return 0;
    return htlCreateSales::DoCreateSales(SalesSeed, vBokUID, 0);
}

bool RunService(const std::string& vBokUID) {
    if (vBokUID.empty() || !IsAllowed(ServiceSeed)) return false;
    return htlCreateDueService::DoCreateDueService(ServiceSeed, vBokUID, 0);
}

bool RunEditService(const std::string& vBokUID) {
    if (vBokUID.empty() || !IsAllowed(EditServiceSeed)) return false;
    TManagedParams filter;
    filter.Force("BokUID").SetAsString(vBokUID);
    // Narrows the pick to this booking's entries of state 0, the live ones.
    filter.Force("BkenState").SetAsInteger(0);
    const std::string entry = htlSelectEntries::DoSelectEntry(filter);
    // No entry picked ends here with false, before the edit dialog opens.
    return !entry.empty() && htlCreateDueService::DoEditDueService(EditServiceSeed, entry);
}

Int64 RunDueSale(const std::string& vBokUID) {
    TvqeSession* session = vqeSession();
    if (vBokUID.empty() || session == nullptr || session->Transaction() == nullptr || !IsAllowed(DueSaleSeed)) return 0;
    // The sale dialog takes the booking's BokMuniment, so it is read before the dialog opens.
    TManagedParams row = prmDB::LookupRowEx(*session->Transaction(), TSQLName("Bookings"), TSQLName("BokUID"), vBokUID,
                                            {TSQLName("BokMuniment")});
    return htlCreateDueService::DoCreateSale(DueSaleSeed, vBokUID, row.GetData("BokMuniment").AsInteger(), 0);
}

void RegisterSeeds(TSeedItems* vSeeds, const char* vMenu) {
    if (vSeeds == nullptr) return;
    const auto add = [&](const char* vName, const char* vCaption, TExecuteProc vRun, std::vector<std::string> vRights) {
        // A name already listed is left as it is, with its caption and rights, so calling
        // RegisterSeeds again changes nothing.
        if (vSeeds->Find(vName) != nullptr) return;
        auto* seed = TSeedItem::Create<ThotelplugChargeSeed>(vSeeds, vName, std::move(vRun));
        seed->Rights = std::move(vRights);
        seed->SetCaption(vCaption);
        seed->SetParent(vMenu);
        seed->SetSecurityLevel(slUser);
    };
    add(DuesSeed, "توليد الاستحقاقات",
        [](TSeedItem*, const std::shared_ptr<IMiscParams>&) { (void)RunDues(HpcPick()); }, {});
    add(SalesSeed, "بيع للحجز",
        [](TSeedItem*, const std::shared_ptr<IMiscParams>&) { (void)RunSales(HpcPick()); },
        {"BtmDate", "BtmCur", "BtmEqu", "BtmPrice"});
    add(ServiceSeed, "خدمة للحجز",
        [](TSeedItem*, const std::shared_ptr<IMiscParams>&) { (void)RunService(HpcPick()); }, {});
    // These rights cover single fields of an entry, and CancelDues its cancelling; they are listed
    // under the seed's own right, which RunEditService checks.
    add(EditServiceSeed, "تعديل استحقاق",
        [](TSeedItem*, const std::shared_ptr<IMiscParams>&) { (void)RunEditService(HpcPick()); },
        {"BkenGuest", "BkenAccount", "BkenRoom", "BkenElement", "BkenCur", "BkenEqu", "BkenCurDebit", "BkenDate",
         "BkenDiscountRate", "CancelDues"});
    add(DueSaleSeed, "بيع مباشر للنزيل",
        [](TSeedItem*, const std::shared_ptr<IMiscParams>&) { (void)RunDueSale(HpcPick()); },
        {"BtmDate", "BtmCur", "BtmEqu", "BtmPrice"});
}

} // namespace hotelplugCharges
