/*
 * Holds the store's settings objects and moves them between memory and storage: TwebSettings and
 * TdashSettings as JSON in shared user options, the production options as a session profile, and a
 * site's settings as JSON in its WebSites row. The property tables name the members with their
 * getters and setters. Without a connected session the option loaders get nothing to read, while
 * saving throws. TwebSites::Load reads the sites first and then builds each site's region table,
 * which GetRegionData indexes by region id.
 */
#include "modules/store/stfClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesEncoding.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvTypes.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

// --- the property tables ------------------------------------------------------------------------

#define STF_PROFILE_PROP(Class, Type, Name) rtl::MakeProp(#Name, &Class::Name, &Class::Set##Name),
// An entry named AccParent expands to rtl::MakeProp("AccParent", &TwebSettings::AccParent,
// &TwebSettings::SetAccParent) and a comma. Type is not used in the expansion, and the member's
// name becomes the property's name, so renaming a member renames the property.
#define STF_WEB_SETTINGS_PROP(Type, Name) STF_PROFILE_PROP(TwebSettings, Type, Name)
#define STF_SITES_DATA_PROP(Type, Name) STF_PROFILE_PROP(TwebSitesData, Type, Name)

const TPropTable TwebSettings::Table{"TwebSettings", nullptr, {STF_WEB_SETTINGS_MEMBERS(STF_WEB_SETTINGS_PROP)}, {}};

const TPropTable TdashSettings::Table{
    "TdashSettings", nullptr, {rtl::MakeProp("AccGroup", &TdashSettings::AccGroup, &TdashSettings::SetAccGroup)}, {}};

// PaysData and PayMunsData are added by hand, as their accessors convert a list to text and back.
// No comma follows the member macro because each of its entries already ends with one.
const TPropTable TwebSitesData::Table{
    "TwebSitesData",
    nullptr,
    {STF_SITES_DATA_MEMBERS(STF_SITES_DATA_PROP)
         rtl::MakeProp("PaysData", &TwebSitesData::PaysData, &TwebSitesData::SetPaysData),
     rtl::MakeProp("PayMunsData", &TwebSitesData::PayMunsData, &TwebSitesData::SetPayMunsData)},
    {}};

#undef STF_SITES_DATA_PROP
#undef STF_WEB_SETTINGS_PROP
#undef STF_PROFILE_PROP

namespace {

// After the tables: registered once they are made.
TPropTableRegistrar stfWebSettingsTable(&TwebSettings::Table);
TPropTableRegistrar stfDashSettingsTable(&TdashSettings::Table);
TPropTableRegistrar stfSitesDataTable(&TwebSitesData::Table);

// The shared user option's text; empty without a connected session.
std::string stfReadOption(std::string_view vName) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return {};
    return TvqeUserOptions(*session).GetUserAsString(0, std::string(vName));
}

// Throws where stfReadOption answers empty text: a silent return would let the caller believe that
// the settings were saved.
void stfWriteOption(std::string_view vName, const std::string& vText) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected())
        throw Exception("Cannot save the store settings \"" + std::string(vName) + "\": no session");
    TvqeUserOptions(*session).SetUserAsString(0, std::string(vName), vText);
}

// The cast is needed because JSONString is not const, while the getters used by the property table
// are.
std::string stfListData(const TJsonDataItems& vList) {
    return prmClasses::prmBase64EncodeText(const_cast<TJsonDataItems&>(vList).JSONString());
}

// The list of Base64 text of its UTF-16LE JSON text; empty when either fails.
void stfSetListData(TJsonDataItems& vList, const std::string& vValue) {
    // Cleared before the empty test, so an empty value empties the list instead of leaving the old
    // items.
    vList.Clear();
    if (vValue.empty()) return;
    // Decoding and parsing errors both end here, so one unreadable list does not stop the rest of
    // a site's settings from loading.
    try {
        vList.SetJSONString(prmClasses::prmBase64DecodeText(vValue));
    } catch (const std::exception&) {
        vList.Clear(); // a broken text gives no methods, not half of them
    }
}

} // namespace

// --- the shared options -------------------------------------------------------------------------

void TwebSettings::AfterConstruction() {
    // The base finishes first, then the stored values are applied. This is why the agent can read
    // settings straight after rtl::New without calling Load.
    TJsonProfile::AfterConstruction();
    Load();
}

void TwebSettings::Load() {
    SetJSONString(stfReadOption(OptionName));
}

void TwebSettings::Save() {
    // The whole object is stored as one text, so change a property on a loaded object; saving
    // replaces all the others too.
    stfWriteOption(OptionName, JSONString());
}

void TdashSettings::AfterConstruction() {
    TJsonProfile::AfterConstruction();
    Load();
}

void TdashSettings::Load() {
    SetJSONString(stfReadOption(OptionName));
}

void TdashSettings::Save() {
    stfWriteOption(OptionName, JSONString());
}

// --- the production options ---------------------------------------------------------------------

const std::vector<std::string>& TPactOptionsHelper::Names() {
    // These are the options that Save stores as integers; a new integer option has to be added
    // here to be typed there.
    static const std::vector<std::string> names{"DevParent",       "MdlParent",        "EmpParent",       "MdlCountDsc",
                                                "UpCostDsc",       "DownCostDsc",      "DepreciationDsc", "WeightDsc",
                                                "StandardTimeDsc", "StandardCountDsc", "UpTimeMat",       "DownTimeMat",
                                                "PactDays"};
    return names;
}

TPactOptions TPactOptionsHelper::Load() {
    // Nothing is cached: each call reads the profile again, and without a connected session gives
    // default-constructed options.
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return {};
    return TPactOptions(session->ReadProfile(0, std::string(ProfileName)));
}

void TPactOptionsHelper::Save(const TPactOptions& vOptions) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) throw Exception("Cannot save the production options: no session");
    // A copy is retyped, so the caller's options stay as they were. Names that are not present are
    // skipped and not added.
    TPactOptions typed = vOptions;
    for (const std::string& name : Names())
        if (typed.Exists(name)) typed.UpdateType(name, dtInteger);
    session->WriteProfile(0, std::string(ProfileName), typed.GetAsJson());
}

// --- a site's settings --------------------------------------------------------------------------

TwebSitesData::TwebSitesData() : FPays(rtl::New<TJsonDataItems>()), FPayMuns(rtl::New<TJsonDataItems>()) {}

std::string TwebSitesData::PaysData() const {
    return stfListData(*FPays);
}

void TwebSitesData::SetPaysData(const std::string& vValue) {
    stfSetListData(*FPays, vValue);
}

std::string TwebSitesData::PayMunsData() const {
    return stfListData(*FPayMuns);
}

void TwebSitesData::SetPayMunsData(const std::string& vValue) {
    stfSetListData(*FPayMuns, vValue);
}

TKeyArray TwebSitesData::CreateCntRegions(Integer vLargestRegion) const {
    // The index is the region id itself, so a largest region of 3 makes 4 entries, 0 to 3. Taking
    // at least -1 keeps the size from going below zero: -5 gives -1 + 1 = 0 entries.
    TKeyArray regions(static_cast<size_t>(std::max<Integer>(vLargestRegion, -1) + 1));
    const std::unique_ptr<TJSONValue> countries = pmpClasses::ParseJSONValue(Countries());
    // Text that is no JSON array leaves all entries as constructed, with none marked.
    if (countries == nullptr || countries->DONKind() != TDON_Value::dkArray) return regions;
    for (TDON_Value* country : *static_cast<TJSONArray*>(countries.get())) {
        const Integer region = TJSONValueHelper::GetAsInteger(country, "CntRegion");
        // A region outside the table is skipped: with 4 entries, a country of region 9 sets
        // nothing.
        if (region < 0 || region >= static_cast<Integer>(regions.size())) continue;
        // When two countries name the same region, the later one in the array overwrites the
        // earlier. HitIt is called only for entries filled here.
        TKeyRec& entry = regions[static_cast<size_t>(region)];
        entry.Tag = TJSONValueHelper::GetAsInteger(country, "CntMuniment");
        entry.Data = TJSONValueHelper::GetAsInteger(country, "CntID");
        entry.HitIt();
    }
    return regions;
}

TKeyArray TwebSitesData::CreateCntRegions(TkvcSQLTransaction& vTransaction) const {
    Integer largest = 0;
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& vCommand) {
            // The largest id sizes the table, so gaps between region ids simply leave unmarked
            // entries. An empty Regions table gives 0 and thus a table of one entry.
            vCommand.SetSQLText("select coalesce(max(\"ElmID\"), 0) from \"Regions\"");
            if (vCommand.Execute(true) && !vCommand.Done())
                largest = kvFields::ReadAsInteger(vCommand.Fields()->Items(0));
        },
        false);
    return CreateCntRegions(largest);
}

// --- the sites ----------------------------------------------------------------------------------

TwebSiteItem::TwebSiteItem() : FData(rtl::New<TwebSitesData>()) {}

TKeyRec TwebSiteItem::GetRegionData(Integer vRegion) const {
    // A region added after the last Load lies past the end and gets a default record, as a
    // negative id does.
    if (vRegion < 0 || vRegion >= static_cast<Integer>(Regions.size())) return {};
    return Regions[static_cast<size_t>(vRegion)];
}

void TwebSites::Load(TkvcSQLTransaction& vTransaction) {
    // Destroys the sites of an earlier load, so pointers that Find gave out before are no longer
    // valid.
    FItems.clear();
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& vCommand) {
            vCommand.SetSQLText(
                "select \"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\" from \"WebSites\" order by "
                "\"WsitID\"");
            for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next()) {
                auto site = rtl::New<TwebSiteItem>();
                TkvcFields* fields = vCommand.Fields();
                // The fields are read by position, so the numbers 0 to 3 must follow the column
                // order of the select.
                site->ID = kvFields::ReadAsInteger(fields->Items(0));
                site->Name = kvFields::ReadAsString(fields->Items(1));
                site->Code = kvFields::ReadAsString(fields->Items(2));
                site->Data().SetJSONString(kvFields::ReadAsString(fields->Items(3)));
                FItems.push_back(std::move(site));
            }
        },
        false);
    // A second pass, because CreateCntRegions runs a query of its own; here the command that read
    // the sites is finished. The query for the largest region runs once for each site.
    for (const std::unique_ptr<TwebSiteItem>& site : FItems)
        site->Regions = site->Data().CreateCntRegions(vTransaction);
}

// Searches the sites one by one. The pointer stays owned by this object and holds until the next
// Load; an unknown id gives nullptr.
TwebSiteItem* TwebSites::Find(Integer vID) const {
    for (const std::unique_ptr<TwebSiteItem>& site : FItems)
        if (site->ID == vID) return site.get();
    return nullptr;
}
