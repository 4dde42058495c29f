#pragma once

// The store's settings profiles (unit stfClasses: its profiles so far), all
// JSON text in the firm database:
//
// - "WebSettings" (TwebSettings), the shared user option of user 0: which
//   account and bill descriptors receive web-user and delivery data, the
//   parent of the accounts made for web users, and the access key of the
//   maker's world web API;
// - "dashSettings" (TdashSettings), the shared user option of user 0;
// - "PactOptions" (TPactOptions, a name and value bag), the firm-wide
//   profile (Registry "Profile", 0) of the production screens, 13 integers;
// - per site, TwebSitesData: the JSON profile text of WebSites.WsitData,
//   with the site's payment methods (Pays) and their document kinds
//   (PayMuns), each kept in the text as Base64 of the UTF-16LE bytes of the
//   list's JSON text, as the web shop reads them;
// - TwebSites: the sites with their settings and region tables, which the
//   synchroniser loads per run.
//
// The JSON profiles are the framework's (framework/engines/prmJson.h): a new
// object starts with integers 0, texts empty and Booleans false, and a member
// absent from the stored text leaves its property so.

#include "framework/engines/prmJson.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/params/pmpClasses.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A published property: its field F<Name>, its getter and its setter.
#define STF_PROFILE_MEMBER(Type, Name)                                                                                 \
public:                                                                                                                \
    const Type& Name() const { return F##Name; }                                                                       \
    void Set##Name(const Type& vValue) { F##Name = vValue; }                                                           \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name{};

// The members of "WebSettings", in their order: the parent account, the
// account descriptors (e-mail ... post code), the bill descriptors of the
// delivery data in the synchroniser's numbering (user name 0 ... coupon 12),
// the world web API's access key and its address (stfClasses::WorldAPIAddress).
#define STF_WEB_SETTINGS_MEMBERS(X)                                                                                    \
    X(Integer, AccParent)                                                                                              \
    X(Integer, DscAccEmail)                                                                                            \
    X(Integer, DscAccName)                                                                                             \
    X(Integer, DscAccPhone)                                                                                            \
    X(Integer, DscAccCountry)                                                                                          \
    X(Integer, DscAccCity)                                                                                             \
    X(Integer, DscAccBirthday)                                                                                         \
    X(Integer, DscAccPostCode)                                                                                         \
    X(Integer, DscBilUser)                                                                                             \
    X(Integer, DscBilPhone)                                                                                            \
    X(Integer, DscBilCountry)                                                                                          \
    X(Integer, DscBilState)                                                                                            \
    X(Integer, DscBilCity)                                                                                             \
    X(Integer, DscBilDistrict)                                                                                         \
    X(Integer, DscBilAddress)                                                                                          \
    X(Integer, DscBilPostCode)                                                                                         \
    X(Integer, DscBilCompany)                                                                                          \
    X(Integer, DscBilTaxNumber)                                                                                        \
    X(Integer, DscBilTaxRegion)                                                                                        \
    X(Integer, DscBilIDNumber)                                                                                         \
    X(Integer, DscBilCoupon)                                                                                           \
    X(std::string, WorldAPIKey)                                                                                        \
    X(std::string, WorldAPIURL)

// The members of a site's settings besides its two lists, in their order.
#define STF_SITES_DATA_MEMBERS(X)                                                                                      \
    X(std::string, Name)                                                                                               \
    X(std::string, Code)                                                                                               \
    X(Integer, Warehouse)                                                                                              \
    X(Integer, MatGroups)                                                                                              \
    X(Integer, DscDesc)                                                                                                \
    X(Integer, DscLimit)                                                                                               \
    X(Integer, DscPrivate)                                                                                             \
    X(Integer, DscRecommended)                                                                                         \
    X(Integer, MatDscGroup)                                                                                            \
    X(Integer, MatDscFilter)                                                                                           \
    X(Integer, DefCurr)                                                                                                \
    X(Currency, DefEqu)                                                                                                \
    X(std::string, Currencies)                                                                                         \
    X(std::string, Countries)                                                                                          \
    X(Integer, DefCountry)                                                                                             \
    X(Integer, CntGroup)                                                                                               \
    X(bool, AllowCurrency)                                                                                             \
    X(std::string, GoogleAPI)                                                                                          \
    X(std::string, SnapchatAPI)                                                                                        \
    X(std::string, MbrDiscountText)                                                                                    \
    X(Integer, MbrDiscountDays)                                                                                        \
    X(Integer, MbrDiscountColor)                                                                                       \
    X(bool, FreeShipping)                                                                                              \
    X(std::string, FreeShippingLimit)                                                                                  \
    X(Integer, ClientsGroup)                                                                                           \
    X(Integer, ClientsDscName)                                                                                         \
    X(Integer, ClientsDscCity)                                                                                         \
    X(Integer, ClientsDscJob)                                                                                          \
    X(std::string, NewsFormat)                                                                                         \
    X(std::string, NewsGroup)                                                                                          \
    X(std::string, SiteDescription)                                                                                    \
    X(Integer, SiteColor)                                                                                              \
    X(Integer, MatColor)                                                                                               \
    X(Integer, NewsColor)                                                                                              \
    X(Integer, AccCash)                                                                                                \
    X(Integer, SaleMuniment)                                                                                           \
    X(std::string, FooterText)

// "WebSettings": loaded when made (nothing stored, or no session: every
// member at its default), written only by Save.
class TwebSettings : public TJsonProfile {
public:
    static constexpr std::string_view OptionName = "WebSettings";
    std::string ClassName() const override { return "TwebSettings"; }
    static const TPropTable Table;

    void AfterConstruction() override;
    // Reads the shared user option; an empty text when none is stored.
    void Load();
    // Writes the profile's text as the shared user option; raises without a session.
    void Save();

    STF_WEB_SETTINGS_MEMBERS(STF_PROFILE_MEMBER)
};

// "dashSettings": the dashboard's account group.
class TdashSettings : public TJsonProfile {
public:
    static constexpr std::string_view OptionName = "dashSettings";
    std::string ClassName() const override { return "TdashSettings"; }
    static const TPropTable Table;

    void AfterConstruction() override;
    void Load();
    void Save();

    STF_PROFILE_MEMBER(Integer, AccGroup)
};

// The production options: "DevParent", "MdlParent", "EmpParent" (parents of
// devices, models and employees), the descriptor ids "MdlCountDsc",
// "UpCostDsc", "DownCostDsc", "DepreciationDsc", "WeightDsc",
// "StandardTimeDsc", "StandardCountDsc", the materials "UpTimeMat",
// "DownTimeMat", and "PactDays".
using TPactOptions = TManagedParams;

struct TPactOptionsHelper {
    static constexpr std::string_view ProfileName = "PactOptions";
    // The 13 option names, in their order.
    static const std::vector<std::string>& Names();
    // The stored profile of user 0 (empty without a session or profile).
    static TPactOptions Load();
    // Writes the options as the profile of user 0, each a JSON integer (0 left
    // out); raises without a session.
    static void Save(const TPactOptions& vOptions);
};

// A site's settings, the JSON profile text of WsitData.
class TwebSitesData : public TJsonProfile {
public:
    TwebSitesData();
    std::string ClassName() const override { return "TwebSitesData"; }
    static const TPropTable Table;

    STF_SITES_DATA_MEMBERS(STF_PROFILE_MEMBER)

public:
    // The site's payment methods: an item's name is its display name, its
    // text the method's data (the data-item list whose item "Guid" names the
    // method).
    TJsonDataItems& Pays() const { return *FPays; }
    // The receipt document kind of each method: name a method guid, data the kind.
    TJsonDataItems& PayMuns() const { return *FPayMuns; }
    // The list as Base64 of the UTF-16LE bytes of its JSON text.
    std::string PaysData() const;
    // Decodes and loads the list; a text that does not decode or load leaves
    // it empty, without an error.
    void SetPaysData(const std::string& vValue);
    std::string PayMunsData() const;
    void SetPayMunsData(const std::string& vValue);

    // The region table: indexed by region id (0 .. vLargestRegion), for each
    // region that Countries names the sale document kind of its last entry
    // (Tag), its country (Data) and a set mark (Hit); regions outside the
    // table are left out. Countries that is no JSON array gives empty entries.
    TKeyArray CreateCntRegions(Integer vLargestRegion) const;
    // The same, sized by the largest id of the core's Regions.
    TKeyArray CreateCntRegions(TkvcSQLTransaction& vTransaction) const;

private:
    std::unique_ptr<TJsonDataItems> FPays;
    std::unique_ptr<TJsonDataItems> FPayMuns;
};

// A site as the synchroniser loads it.
class TwebSiteItem : public TprmObject {
public:
    TwebSiteItem();
    std::string ClassName() const override { return "TwebSiteItem"; }

    Integer ID = 0;   // WsitID
    std::string Name; // WsitName
    std::string Code; // WsitCode
    TwebSitesData& Data() const { return *FData; }
    TKeyArray Regions;

    // A copy of the region's entry; an empty entry for an id outside the table.
    TKeyRec GetRegionData(Integer vRegion) const;

private:
    std::unique_ptr<TwebSitesData> FData;
};

// The sites of WebSites, by WsitID.
class TwebSites {
public:
    // Replaces the list by the sites, their settings and region tables. A
    // site's WsitData that the profile reader refuses raises its error.
    void Load(TkvcSQLTransaction& vTransaction);
    // The first site of that id; nullptr when none.
    TwebSiteItem* Find(Integer vID) const;
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TwebSiteItem* Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)).get(); }

private:
    std::vector<std::unique_ptr<TwebSiteItem>> FItems;
};
