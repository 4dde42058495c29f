#pragma once

// What a stay costs, in the hotel menu: the contracts screen ("عقود
// الاسعار", seed "htlContracts") lists the price contracts with accounts,
// newest first, the active ones only when asked, searched by the filter's
// text; its links make a new contract (a copy of the cursor one while Ctrl
// is held), edit it and cancel it, each a right of the seed ("Insert",
// "Edit", "Cancel"). The booking-class prices screen ("اسعار فئات الحجز",
// seed "htlBokPrices") shows the price list of the class picked; the
// prices of the class shown are saved when another class is picked and
// when the screen closes. The group bookings screen ("حجوزات المجموعات", seed
// "htlBokGroups") lists the groups newest first; its links make a new group
// (of the first reception kind), edit it, void a temporary one and turn it
// into its bookings, each a right of the seed ("Insert", "Edit", "Void",
// "CreateBookings"). Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/controls/htlGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace hotelplugPrices {

inline constexpr std::string_view ContractsCaption = "عقود الاسعار";
inline constexpr const char* ContractsSeed = "htlContracts";
inline constexpr std::string_view BokPricesCaption = "اسعار فئات الحجز";
inline constexpr const char* BokPricesSeed = "htlBokPrices";
inline constexpr std::string_view BokGroupsCaption = "حجوزات المجموعات";
inline constexpr const char* BokGroupsSeed = "htlBokGroups";

} // namespace hotelplugPrices

class ThotelplugContractsForm : public ThtlForm {
    std::unique_ptr<TBokContractsGrid> FContractsGrid;

public:
    ThotelplugContractsForm();
    ~ThotelplugContractsForm() override;
    std::string ClassName() const override { return "ThotelplugContractsForm"; }
    static void ClassEnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges);
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    // The list again: the check's and the filter's.
    void Reload();

    TprmCheckBox ActiveCheck;
    TvqeFilterEdit FilterEdit;
    TBokContractsGrid& ContractsGrid;

protected:
    void DoBuildLinks() override;
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};

class ThotelplugBokPricesForm : public ThtlForm {
    std::unique_ptr<ThtlBkprGrid> FPricesGrid;

public:
    ThotelplugBokPricesForm();
    ~ThotelplugBokPricesForm() override;
    std::string ClassName() const override { return "ThotelplugBokPricesForm"; }

    ThtlBokClassesEdit BokClassesEdit;
    ThtlBkprGrid& PricesGrid;

protected:
    // The prices of the class shown are saved before the screen goes.
    void DoClose(TCloseAction& Action) override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};

class ThotelplugBokGroupsForm : public ThtlForm {
    std::unique_ptr<ThtlBokGroupsGrid> FGroupsGrid;

public:
    ThotelplugBokGroupsForm();
    ~ThotelplugBokGroupsForm() override;
    std::string ClassName() const override { return "ThotelplugBokGroupsForm"; }
    static void ClassEnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges);
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    void Reload();
    // The first reception kind of the session; 0 for none.
    static Integer ReceptionKind();

    TvqeFilterEdit FilterEdit;
    ThtlBokGroupsGrid& GroupsGrid;

protected:
    void DoBuildLinks() override;
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};
