// The hotel plug-in: what it adds to the program when it is loaded, in one
// list. The hotel library registers its kinds itself but not its agent; this
// unit registers the one descendant the session makes after log-in (priority
// 600, after the accounting, stock and services agents whose bills and
// vouchers the hotel writes), the hotel menu "الفنادق" with the hotel kinds',
// the hotel options', the guests' dues and the bookings' screens, the cards of
// the rooms, guests, classes and services, the contracts, the booking
// classes' prices, the group bookings, the quick guest dialog of the guests
// look-up's add-new, the booking actions (one entry and right per kind), a
// booking's dues, services and sales, the hotel reports, the reception
// kinds' settings page (their sale kind), and the bookings' section of the
// information panel.

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/controls/htlClassesKinds.h"
#include "modules/hotel/records/htlClassesStatistics.h"
#include "modules/hotel/plugin/hotelplugActions.h"
#include "modules/hotel/plugin/hotelplugAddNewGuest.h"
#include "modules/hotel/plugin/hotelplugBookings.h"
#include "modules/hotel/plugin/hotelplugCards.h"
#include "modules/hotel/plugin/hotelplugCharges.h"
#include "modules/hotel/plugin/hotelplugDues.h"
#include "modules/hotel/plugin/hotelplugMunProps.h"
#include "modules/hotel/plugin/hotelplugOptions.h"
#include "modules/hotel/plugin/hotelplugPrices.h"
#include "modules/hotel/plugin/hotelplugReception.h"
#include "modules/hotel/plugin/hotelplugReports.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"

#include <string>
#include <vector>

namespace {

constexpr const char* cHotelplugMenu = "htlMenu";
constexpr const char* cHotelplugKindsSeed = "htlKinds";

// The hotel kinds' screen (group "Hotels": the reception and the hotel
// bill kinds), in the hotel menu, for administrators.
class ThotelplugKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "ThotelplugKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Hotels"}; }
};

void HotelplugSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(cHotelplugMenu) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, cHotelplugMenu, "الفنادق", std::string(), TSeedOptions{doSubMenu});
    if (vSeeds->Find(cHotelplugKindsSeed) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, cHotelplugKindsSeed,
                                                           TprmFormSeed::FormClassOf<ThotelplugKindsForm>());
        seed->SetCaption("انواع مستندات الفنادق");
        seed->SetParent(cHotelplugMenu);
        seed->SetSecurityLevel(slAdmin);
    }
    if (vSeeds->Find(hotelplugOptions::SeedName) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, hotelplugOptions::SeedName,
                                                           TprmFormSeed::FormClassOf<ThotelplugOptionsForm>());
        seed->SetCaption(std::string(hotelplugOptions::Caption));
        seed->SetParent(cHotelplugMenu);
        seed->SetSecurityLevel(slAdmin);
    }
    // The guests' dues: a booking's unbilled nights billed, for the users granted it.
    if (vSeeds->Find(hotelplugDues::SeedName) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, hotelplugDues::SeedName,
                                                           TprmFormSeed::FormClassOf<ThotelplugDuesForm>());
        seed->SetCaption(std::string(hotelplugDues::Caption));
        seed->SetParent(cHotelplugMenu);
        seed->SetSecurityLevel(slUser);
    }
    // The room states', room classes' and booking classes' cards, for the users granted them.
    const auto card = [vSeeds](const char* vName, TFormClass vClass, const char* vCaption) {
        if (vSeeds->Find(vName) != nullptr) return;
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, std::move(vClass));
        seed->SetCaption(vCaption);
        seed->SetParent(cHotelplugMenu);
        seed->SetSecurityLevel(slUser);
    };
    card(hotelplugCards::RomStatesSeed, TprmFormSeed::FormClassOf<ThotelplugRomStatesCardForm>(), "حالات الغرف");
    card(hotelplugCards::RomClassesSeed, TprmFormSeed::FormClassOf<ThotelplugRomClassesCardForm>(), "فئات الغرف");
    card(hotelplugCards::BokClassesSeed, TprmFormSeed::FormClassOf<ThotelplugBokClassesCardForm>(), "فئات الحجز");
    card(hotelplugCards::RoomsSeed, TprmFormSeed::FormClassOf<ThotelplugRoomsCardForm>(), "الفنادق والغرف");
    card(hotelplugCards::GuestsSeed, TprmFormSeed::FormClassOf<ThotelplugGuestsCardForm>(), "النزلاء");
    card(hotelplugCards::ServicesSeed, TprmFormSeed::FormClassOf<ThotelplugServicesCardForm>(), "خدمات الفنادق");
    // What a stay costs: the contracts with accounts and the booking classes' prices.
    card(hotelplugPrices::ContractsSeed, TprmFormSeed::FormClassOf<ThotelplugContractsForm>(),
         hotelplugPrices::ContractsCaption.data());
    card(hotelplugPrices::BokPricesSeed, TprmFormSeed::FormClassOf<ThotelplugBokPricesForm>(),
         hotelplugPrices::BokPricesCaption.data());
    card(hotelplugPrices::BokGroupsSeed, TprmFormSeed::FormClassOf<ThotelplugBokGroupsForm>(),
         hotelplugPrices::BokGroupsCaption.data());
    // The guests look-up's add-new: the quick guest dialog.
    (void)hotelplugAddNewGuest::RegisterSeed(vSeeds);
    // The booking actions, one entry and one right per kind.
    hotelplugActions::RegisterSeeds(vSeeds, cHotelplugMenu);
    // A live booking's nightly dues and sales, each a right of its own.
    hotelplugCharges::RegisterSeeds(vSeeds, cHotelplugMenu);
    // The bookings list, which the reports' rows drill down to with a "BokUID".
    if (vSeeds->Find(hotelplugBookings::SeedName) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, hotelplugBookings::SeedName,
                                                           TprmFormSeed::FormClassOf<ThotelplugBookingsForm>());
        seed->SetCaption(std::string(hotelplugBookings::Caption));
        seed->SetParent(cHotelplugMenu);
        seed->SetSecurityLevel(slUser);
    }
    // The reception's room plan, with the rights to change a room's state and class from it.
    if (vSeeds->Find(hotelplugReception::SeedName) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, hotelplugReception::SeedName,
                                                           TprmFormSeed::FormClassOf<ThotelplugReceptionForm>());
        seed->SetCaption(std::string(hotelplugReception::Caption));
        seed->SetParent(cHotelplugMenu);
        seed->SetSecurityLevel(slUser);
    }
    hotelplugReports::RegisterSeeds(vSeeds, cHotelplugMenu);
}

// The hotel agent as the client's session makes it.
class ThotelplugAgent : public ThtlAgent {
public:
    using ThtlAgent::ThtlAgent;
    static void InitSeeds(TSeedItems* vSeeds) {
        ThtlAgent::InitSeeds(vSeeds);
        HotelplugSeeds(vSeeds);
    }
};

struct THotelplugRegistrar {
    THotelplugRegistrar() {
        // ---- Innkeep: its kinds (the library's own registration), the hotel agent
        // (priority 600), the hotel menu and its screens ----
        htlClasses::RegisterHtlKinds();
        // The reception kinds' own settings page (their sale kind).
        hotelplugMunProps::Register();
        htlClasses::RegisterSheetItems();
        RegisterAgents<ThotelplugAgent>("ThtlAgent");
        hotelplugReports::RegisterForms();
        // ---- The bookings' section of the information panel ----
        if (InfoProviders().Find("Bookings") == nullptr) (void)InfoProviders().Add(rtl::New<TBokInfoProvider>());
    }
} hotelplugRegistrar;

} // namespace
