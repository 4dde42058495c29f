// The data-sync plug-in's menu as its table makes it: the 63 seeds in
// order, compared row by row (kind, parent, privilege, security level, modal,
// single), made once however often the list is filled; the barcode and
// replication actions for administrators only; each device kind keeps its
// own card while a placeholder serves only its own seed.

#include "modules/datasync/plugin/dasSeedsTable.h"
#include "modules/datasync/plugin/MobileDevicesCard.h"

#include "modules/agenda/agnClassesWorks.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeDBCtrls.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesPlugins.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvPluginFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

// One expected seed. IsModal and IsSingle are meaningful for form seeds; for a menu or an action
// both are false.
struct TSeedRow {
    const char* Name;
    const char* Kind; // the seed's class
    const char* Parent;
    const char* Privilege;
    TSecurityLevel Level;
    bool IsModal, IsSingle;
};

// Short names for the class names that ClassName() returns, so that a table row fits on one line.
// A kind that occurs in a single row is written out there instead.
constexpr const char* M = "TSubMenuSeed";
constexpr const char* A = "TProcSeed";
constexpr const char* F = "TdasPlaceholderSeed";
constexpr const char* R = "TdasReportSeed";
constexpr const char* D = "TdasMobileDevicesFormSeed";
constexpr const char* S = "TprmSingleFormSeed";

// Compared with the seeds by position, so a new seed needs its row at the same place as in the
// plug-in's table, and the count 63 in the test has to follow. Each parent stands above its
// children, and only the root "Syncplug" has none. "trvSessionSummary" is the one modal form.
const TSeedRow cSeeds[] = {
    {"Syncplug", M, "", "", slNone, false, false},
    {"vqeSyncs", M, "Syncplug", "", slNone, false, false},
    {"Aldelo", M, "Syncplug", "", slNone, false, false},
    {"CasioPos", M, "Syncplug", "", slNone, false, false},
    {"TarvelPos", M, "Syncplug", "", slNone, false, false},
    {"shpCards", M, "TarvelPos", "", slNone, false, false},
    {"shpReports", M, "TarvelPos", "", slNone, false, false},
    {"shpTools", M, "TarvelPos", "", slNone, false, false},
    {"vqePos", M, "Syncplug", "", slNone, false, false},
    {"vqposCards", M, "vqePos", "", slNone, false, false},
    {"vqposReports", M, "vqePos", "", slNone, false, false},
    {"vqposTools", M, "vqePos", "", slNone, false, false},
    {"dasMobile", M, "Syncplug", "", slNone, false, false},
    {"MakeMasterDB", A, "vqeSyncs", "", slAdmin, false, false},
    {"CreateSaleDB", A, "vqeSyncs", "", slAdmin, false, false},
    {"ImportTarvelModels", A, "Syncplug", "", slNone, false, false},
    {"vqeSyncplug", S, "vqeSyncs", "Cards", slUser, false, true},
    {"shpPosesCard", S, "shpCards", "Cards", slUser, false, true},
    {"shpSync", S, "shpCards", "", slUser, false, true},
    {"shpSubMaterials", S, "shpCards", "", slUser, false, true},
    {"TrvGroupsColors", S, "shpCards", "", slUser, false, true},
    {"TrvUsers", S, "shpCards", "", slUser, false, true},
    {"TrvAccounts", S, "shpCards", "", slUser, false, true},
    {"TrvBanks", S, "shpCards", "", slUser, false, true},
    {"ShbkGroupsCard", "TvqeElmGroupsSeed", "shpCards", "Cards", slUser, false, true},
    {"TrvOffers", S, "shpCards", "", slUser, false, true},
    {"trvSessionSummary", S, "shpReports", "", slUser, true, true},
    {"reptrvEntiers", R, "shpReports", "Reports", slUser, false, false},
    {"reptrvPrintEntiers", R, "shpReports", "Reports", slUser, false, false},
    {"shpFixMatCodeBarcodes", A, "shpTools", "", slAdmin, false, false},
    {"ViewTrvBills", S, "shpTools", "", slUser, false, true},
    {"aldPosesCard", S, "Aldelo", "Cards", slUser, false, true},
    {"aldSync", S, "Aldelo", "", slUser, false, true},
    {"casPosesCard", S, "CasioPos", "Cards", slUser, false, true},
    {"casSync", S, "CasioPos", "Cards", slUser, false, true},
    {"VqePosesCard", S, "vqposCards", "Cards", slUser, false, true},
    {"vqposRules", S, "vqposCards", "", slUser, false, true},
    {"vqposUsers", S, "vqposCards", "", slUser, false, true},
    {"vqposTables", S, "vqposCards", "", slUser, false, true},
    {"VqposPayMuniments", S, "vqposCards", "", slUser, false, true},
    {"VqposAccInfo", S, "vqposCards", "", slUser, false, true},
    {"vqposAccMatPrices", S, "vqposCards", "", slUser, false, true},
    {"VqposMatPrinters", S, "vqposCards", "Cards", slUser, false, true},
    {"VqposTblGroups", S, "vqposCards", "Cards", slUser, false, true},
    {"VqposMatGroups", S, "vqposCards", "Cards", slUser, false, true},
    {"VqposModifiersCard", S, "vqposCards", "Cards", slUser, false, true},
    {"CbokResourcesCard", S, "vqposCards", "Cards", slUser, false, true},
    {"VqposBookings", S, "vqposCards", "Cards", slUser, false, true},
    {"VqposPmnGroups", S, "vqposCards", "", slUser, false, true},
    {"vqposNews", "TagnNewsSeed", "vqposCards", "", slUser, false, true},
    {"VqposOffers", S, "vqposCards", "", slUser, false, true},
    {"ViewVqposBills", S, "vqposTools", "", slUser, false, true},
    {"vqposFixMatCodeBarcodes", A, "vqposTools", "", slAdmin, false, false},
    {"VqposSessionSummary", S, "vqposReports", "", slUser, false, true},
    {"repvqposBookings", R, "vqposReports", "Reports", slUser, false, false},
    {"repvqposBills", R, "vqposReports", "Reports", slUser, false, false},
    {"repvqposPrintBills", R, "vqposReports", "Reports", slUser, false, false},
    {"vqposSync", S, "vqePos", "", slUser, false, true},
    {"QueryDevicesCard", D, "dasMobile", "Cards", slUser, false, true},
    {"BillDevicesCard", D, "dasMobile", "Cards", slUser, false, true},
    {"MobileBills", S, "dasMobile", "", slUser, false, true},
    {"ERPDevicesCard", D, "dasMobile", "Cards", slUser, false, true},
    {"WebDevicesCard", D, "dasMobile", "Cards", slUser, false, true},
};

} // namespace

// Checks the whole table first, then how a single-window seed decides whether an open form is its
// own. The second part uses forms that are never shown: they only receive their parameters.
TEST(syncplugSeeds, TheTableMakesTheSixtyThreeSeedsInOrderOnceAndTheCardsKeepTheirKinds) {
    tkForms::EnsureApplication();
    TSeedItems items;
    dasSeedsTable::InitSeeds(&items);
    // The second call on the same list must add nothing; otherwise the count below would exceed
    // 63.
    dasSeedsTable::InitSeeds(&items);
    // Fatal, as is the check after it, because the loop reads cSeeds by the item's index: with
    // more items than rows it would run past the array's end.
    ASSERT_EQ(items.Count(), 63) << "made once";
    ASSERT_EQ(std::size(cSeeds), 63u);
    for (Int64 i = 0; i < items.Count(); ++i) {
        const TSeedRow& expected = cSeeds[i];
        const TSeedItem& seed = *items.Items(i);
        // The trace counts from 1, so it names the row's place in the table and not its index.
        SCOPED_TRACE(std::to_string(i + 1) + " " + expected.Name);
        EXPECT_EQ(seed.Name(), expected.Name);
        EXPECT_EQ(seed.ClassName(), expected.Kind);
        EXPECT_EQ(seed.Parent(), expected.Parent);
        EXPECT_EQ(seed.Privilege(), expected.Privilege);
        EXPECT_EQ(seed.SecurityLevel(), expected.Level);
        // Only asked to be there; the wording is not fixed by this table.
        EXPECT_FALSE(seed.Caption().empty());
        // A seed that is no TFormSeed gives nullptr here and counts as neither modal nor single,
        // which is what the table holds for menus and actions.
        const auto* form = dynamic_cast<const TFormSeed*>(&seed);
        EXPECT_EQ(form != nullptr && form->IsModal(), expected.IsModal);
        EXPECT_EQ(form != nullptr && form->IsSingle(), expected.IsSingle);
    }
    // These casts are not checked at run time. They rest on the class names that the table gives
    // for "vqposNews" and "ShbkGroupsCard".
    EXPECT_EQ(static_cast<const TagnNewsSeed*>(items.Find("vqposNews"))->NewsGuid(), "vqePoses");
    EXPECT_TRUE(static_cast<bool>(static_cast<const TagnNewsSeed*>(items.Find("vqposNews"))->FormClass()));
    EXPECT_EQ(static_cast<const TvqeElmGroupsSeed*>(items.Find("ShbkGroupsCard"))->TableName, "TrvBanks");

    // The query devices' card and the bill devices' card are two windows;
    // the query devices' seed finds its own again.
    auto query = std::make_unique<TMobileDevicesCardForm>();
    // Both windows have the same class, so the class alone cannot tell the query devices from the
    // bill devices; the device kind in the parameters has to.
    auto bills = std::make_unique<TMobileDevicesCardForm>();
    // Gives a form the seed name and device kind it would be opened with.
    const auto open = [](TMobileDevicesCardForm& vForm, const char* vSeed, const char* vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("SeedName")->SetAsString(vSeed);
        params->GetParam("DeviceGuid")->SetAsString(vKind);
        vForm.UpdateParams(params);
    };
    open(*query, "QueryDevicesCard", "QueryDevice");
    open(*bills, "BillDevicesCard", "BillDevice");
    // Makes the seed's decision callable from the test. The inherited constructors keep it an
    // ordinary seed otherwise.
    struct TAccept : TdasMobileDevicesFormSeed {
        using TdasMobileDevicesFormSeed::TdasMobileDevicesFormSeed;
        bool Accepts(TCustomForm& vForm) { return DoAcceptSingleForm(&vForm, nullptr); }
    };
    TAccept querySeed("QueryDevicesCard");
    // Written in lower case on purpose, while the form was given "QueryDevice": the two must still
    // match.
    querySeed.SetDeviceGuid("querydevice");
    EXPECT_TRUE(querySeed.Accepts(*query)) << "the kind compared without regard to case";
    EXPECT_FALSE(querySeed.Accepts(*bills));
    struct TPlaceholderAccept : TdasPlaceholderSeed {
        using TdasPlaceholderSeed::TdasPlaceholderSeed;
        bool Accepts(TCustomForm& vForm) { return DoAcceptSingleForm(&vForm, nullptr); }
    };
    // The form carries the seed name "QueryDevicesCard", so a placeholder named "vqposRules"
    // refuses it.
    EXPECT_FALSE(TPlaceholderAccept("vqposRules").Accepts(*query)) << "a placeholder serves its own seed only";
    // The matching name is accepted although its case differs. No device kind is set on the
    // placeholder: the seed name decides.
    EXPECT_TRUE(TPlaceholderAccept("querydevicescard").Accepts(*query));
}

// The plug-in built beside the test program, loaded twice from a folder of
// its own as the start-up loads its plug-ins: its agent and its report forms
// are registered once.
TEST(syncplugSeeds, LoadingThePluginTwiceRegistersItsAgentOnce) {
    tkForms::EnsureApplication();
    // Declared before the plug-in is loaded, and therefore destroyed last, after the plug-in
    // folder below.
    const vqetest::TRegisteredTakenBack takenBack;
    // On Linux this link leads to the running program, so the library is found beside it whatever
    // the working directory is.
    const std::filesystem::path built =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "plugins" / "libsyncplug.so";
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    const kvtest::PluginFolder plugins(built.string(), "libsyncplug.so");
    // Counts the entries by name instead of looking for one, so a double registration shows as 2.
    const auto agents = [] {
        Integer count = 0;
        for (Integer i = 0; i < vqeSessions::AgentClasses().Count(); ++i)
            if (vqeSessions::AgentClasses().Items(i).Name == "TGuidasAgent") ++count;
        return count;
    };
    // The starting point must be zero: with the agent already registered, the count of 1 below
    // would say nothing about the load.
    ASSERT_EQ(agents(), 0);
    prmEngines::Core()->LoadPlugins(plugins.Path());
    // Load failures are collected in a list, so they are checked apart from the agent's count; a
    // failed load is then reported as such.
    EXPECT_TRUE(prmEngines::PluginFailures().empty());
    EXPECT_EQ(agents(), 1);
    // The same folder again, in the same process, so whatever the first load registered is still
    // there.
    prmEngines::Core()->LoadPlugins(plugins.Path());
    EXPECT_EQ(agents(), 1) << "a second load registers nothing again";
}
