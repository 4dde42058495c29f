// The administration agent's menu and its two database actions: making a new
// firm database through the template chooser and the connection editor, and
// rebuilding the local recent databases through the rebuild dialog, on the
// test PostgreSQL.

#include "core/admin/plugin/vqdbaSeeds.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"

#include "core/screens/tests/vqeDscCardsTesting.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeDscCards.h"
#include "core/screens/vqeDscControls.h"
#include "core/shell/EditConnection.h"
#include "core/shell/tests/vqmShellTesting.h"
#include "core/users/vqSelectDBTemplate.h"

#include "framework/database/prmScriptor.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkAppEvents.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vqetest::TFirmDatabase;

using vqmtest::TDialogDriver;

// ---- the menu -------------------------------------------------------------------------------

struct TSeedRow {
    // The key of the row: seeds are found and granted by it, and for a report seed it also gives
    // the report's class name, "T" in front.
    const char* Name;
    // The seed's expected class; the tests also use it to tell submenus and report seeds from the
    // rest.
    const char* Class;
    const char* Caption;
    // The name of the submenu that holds the entry, empty at the top level.
    const char* Parent;
    // slNone is reached without a grant, slUser with one, and slAdmin not even with one unless the
    // user is an administrator.
    TSecurityLevel Level;
    // The name of a second grant that a user needs besides the seed's own; empty when there is
    // none.
    const char* Privilege;
    const char* Icon;
};

// The menu in registration order.
const TSeedRow cMenu[] = {
    {"General", "TSubMenuSeed", "عام", "", slNone, "", ""},
    {"GeneralCards", "TSubMenuSeed", "بطاقات", "General", slNone, "", "Cards"},
    {"GeneralTables", "TSubMenuSeed", "جداول", "General", slNone, "", "Tables"},
    {"GeneralReports", "TSubMenuSeed", "تقارير", "General", slNone, "", "Reports"},
    {"GeneralTools", "TSubMenuSeed", "ادوات", "General", slNone, "", "Tools"},
    {"UserCategoryTbl", "TprmFormSeed", "فئات المستخدمين", "GeneralTables", slAdmin, "", ""},
    {"UserCategoryGroupsCard", "TvqeElmGroupsSeed", "مجموعات فئات المستخدمين", "GeneralTables", slAdmin, "Cards", ""},
    {"UsersTbl", "TprmFormSeed", "المستخدمين", "GeneralTables", slAdmin, "", ""},
    {"ManaeLevels", "TprmFormSeed", "المستويات", "GeneralCards", slAdmin, "", ""},
    {"DepartmentsCard", "TprmFormSeed", "الاقسام", "GeneralCards", slAdmin, "", ""},
    {"DepartmentGroupsCard", "TvqeElmGroupsSeed", "مجموعات الاقسام", "GeneralCards", slAdmin, "Cards", ""},
    {"UsersCard", "TprmFormSeed", "المستخدمين", "GeneralCards", slAdmin, "", "UserCard"},
    {"UsersRules", "TprmFormSeed", "صلاحيات المستخدمين", "GeneralCards", slUser, "", ""},
    {"UserGroupsCard", "TvqeElmGroupsSeed", "مجموعات المستخدمين", "GeneralCards", slAdmin, "Cards", "UserGroups"},
    {"DescriptorsCard", "TprmSingleFormSeed", "بطاقة الواصفات", "GeneralCards", slUser, "Cards", ""},
    {"UsersTree", "TvqeTreeSeed", "دليل المستخدمين", "GeneralCards", slAdmin, "", ""},
    {"repUsers", "TvqeReportSeed", "المستخدمين", "GeneralReports", slAdmin, "Reports", ""},
    {"repIdleItems", "TvqeReportSeed", "سجل التوقفات", "GeneralReports", slAdmin, "Reports", ""},
    {"repUserIdleItems", "TvqeReportSeed", "حركه المستخدمين اليوميه", "GeneralReports", slAdmin, "Reports", ""},
    {"repActivities", "TvqeReportSeed", "الفعاليات", "GeneralReports", slUser, "Reports", ""},
    {"repBonds", "TvqeReportSeed", "روابط", "GeneralReports", slAdmin, "Reports", ""},
    {"repAppLogs", "TvqeReportSeed", "سجل البرنامج", "GeneralReports", slUser, "Reports", ""},
    {"repDBActions", "TvqeReportSeed", "عمليات المستخدمين", "GeneralReports", slUser, "Reports", ""},
    {"repDBViewReports", "TvqeReportSeed", "تقارير المستخدمين", "GeneralReports", slAdmin, "", ""},
    {"repElements", "TvqeReportSeed", "العناصر", "GeneralReports", slAdmin, "", ""},
    {"repUsersTree", "TvqeReportSeed", "دليل المستخدمين", "GeneralReports", slAdmin, "", ""},
    {"repChats", "TvqeReportSeed", "تقرير المحادثة", "GeneralReports", slAdmin, "Reports", ""},
    {"repAudits", "TvqeReportSeed", "سجل العمليات", "GeneralReports", slUser, "Reports", ""},
    {"Maintenance", "TprmFormSeed", "صيانة", "GeneralTools", slAdmin, "", ""},
    {"OptionsViewer", "TProcSeed", "خيارات", "GeneralTools", slAdmin, "", ""},
};

// The test registers nothing itself: the agent must already stand in the process's list under its
// class name.
TEST(vqdbaSeeds, TheAgentIsRegisteredWithItsPriority) {
    const TvqeAgentClass* agent = vqeSessions::AgentClasses().Find("TvqdbaAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Priority, 2);
    EXPECT_EQ(agent->ClassGuid(), "vqdbaAgent");
}

// InitSeeds fills two lists: the menu goes to the list passed in, the two database actions to a
// list of the whole process. The test checks the first by position and the second by how much it
// grew.
TEST(vqdbaSeeds, TheSeedsComeInTableOrderWithTheirLevelsAndPrivilegesThenTheTwoActions) {
    TSeedItems seeds;
    // Counted before the call, since an earlier test in the same process may have added the
    // actions already.
    const Integer actions = vqmClasses::DBSeeds()->Count();
    TvqdbaAgent::InitSeeds(&seeds);
    // The menu, the descriptor classes' entries, then the descriptor groups card.
    Integer classes = 0;
    // Entries with an empty Guid get no menu entries, so they are left out of the count.
    for (Integer i = 0; i < vqeDscGuids().Count(); ++i)
        if (!vqeDscGuids().Items(i).Guid.empty()) ++classes;
    // Each class brings two entries, its groups card and its table. Three more are shared by the
    // classes: their two submenus and the descriptors table form. The last 1 is the groups card.
    // With the 30 rows above and two classes that makes 30 + 3 + 4 + 1 = 38. It is an ASSERT
    // because the loop below reads by position.
    ASSERT_EQ(seeds.Count(), static_cast<Integer>(std::size(cMenu)) + 3 + 2 * classes + 1);
    for (Integer i = 0; i < static_cast<Integer>(std::size(cMenu)); ++i) {
        // Rows are matched by position and not by name, so an entry moved in the menu fails here
        // even if nothing else about it changed.
        const TSeedRow& row = cMenu[i];
        SCOPED_TRACE(row.Name);
        const TSeedItem* seed = seeds.Items(i);
        EXPECT_EQ(seed->Name(), row.Name);
        EXPECT_EQ(seed->ClassName(), row.Class);
        EXPECT_EQ(seed->Caption(), row.Caption);
        EXPECT_EQ(seed->Parent(), row.Parent);
        EXPECT_EQ(seed->SecurityLevel(), row.Level);
        EXPECT_EQ(seed->Privilege(), row.Privilege);
        EXPECT_EQ(seed->Info().IconName, row.Icon);
        // Submenus carry the one option that marks them; the other rows must have an empty set,
        // which also shows that none of them is internal.
        EXPECT_EQ(seed->Options(), std::string(row.Class) == "TSubMenuSeed" ? TSeedOptions{doSubMenu} : TSeedOptions{});
    }
    // What the opened screens are handed.
    auto* groups = dynamic_cast<TvqeElmGroupsSeed*>(seeds.Find("UserCategoryGroupsCard"));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->TableName, "viewCategoryUsers");
    EXPECT_EQ(groups->ChainGuid, "Users");
    groups = dynamic_cast<TvqeElmGroupsSeed*>(seeds.Find("DepartmentGroupsCard"));
    EXPECT_EQ(groups->TableName, "Departments");
    EXPECT_EQ(groups->ChainGuid, "Departments");
    auto* tree = dynamic_cast<TvqeTreeSeed*>(seeds.Find("UsersTree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->TableName, "viewUsersTree");
    EXPECT_EQ(tree->ReportName, "repUsersTree");
    EXPECT_EQ(tree->ChainGuid, "Users");
    // Modal and single opening are properties of the form seeds and have no column in the table,
    // so they are checked by name.
    EXPECT_TRUE(dynamic_cast<TFormSeed*>(seeds.Find("Maintenance"))->IsModal());
    EXPECT_TRUE(dynamic_cast<TFormSeed*>(seeds.Find("UsersRules"))->IsModal());
    EXPECT_TRUE(dynamic_cast<TFormSeed*>(seeds.Find("DescriptorsCard"))->IsSingle());
    // Each report seed opens its report by the seed's name.
    for (const TSeedRow& row : cMenu) {
        // Other kinds of seed have no report to ask for.
        if (std::string(row.Class) != "TvqeReportSeed") continue;
        auto* report = dynamic_cast<TvqeReportSeed*>(seeds.Find(row.Name));
        ASSERT_NE(report, nullptr) << row.Name;
        // The rule is the seed's name with "T" in front: repUsers has to open TrepUsers.
        EXPECT_EQ(report->Report().Name(), "T" + std::string(row.Name));
    }
    EXPECT_FALSE(dynamic_cast<TFormSeed*>(seeds.Find("ManaeLevels"))->IsModal());
    EXPECT_EQ(seeds.Find("ManageLevels"), nullptr) << "the stored name keeps its spelling";

    // The groups card: no menu entry and nobody's right; the class seeds run it.
    const TSeedItem* groupsCard = seeds.Items(seeds.Count() - 1);
    EXPECT_EQ(groupsCard->Name(), "DscGroupsCard");
    EXPECT_EQ(groupsCard->ClassName(), "TFormSeed");
    EXPECT_EQ(groupsCard->Caption(), "مجموعات الواصفات");
    EXPECT_EQ(groupsCard->Parent(), "");
    EXPECT_EQ(groupsCard->Options(), TSeedOptions{doInternal});
    EXPECT_EQ(groupsCard->SecurityLevel(), slAdmin);
    EXPECT_FALSE(groupsCard->Active());

    // The two database actions, in this order, found by key in any case.
    ASSERT_EQ(vqmClasses::DBSeeds()->Count(), actions + 2);
    EXPECT_EQ(vqmClasses::DBSeeds()->Items(actions)->Key(), "CreateDB");
    EXPECT_EQ(vqmClasses::DBSeeds()->Items(actions + 1)->Key(), "RebuildDB");
    ASSERT_NE(vqmClasses::DBSeeds()->Find("createdb"), nullptr);
    EXPECT_EQ(vqmClasses::DBSeeds()->Find("createdb")->ClassName(), "TCreateDB");
    EXPECT_EQ(vqmClasses::DBSeeds()->Find("REBUILDDB")->ClassName(), "TRebuildDB");
}

// The grants allow everything by name, so what is still refused is refused for its level alone.
TEST(vqdbaSeeds, AUserWhoIsNoAdministratorReachesOnlyTheUserSeedsAndTheSubmenus) {
    TSeedItems seeds;
    TvqdbaAgent::InitSeeds(&seeds);
    // Grants that allow every seed and both privileges.
    TGrants grants;
    // Seeds and privileges are granted through the same call and told apart by name only.
    for (Integer i = 0; i < seeds.Count(); ++i)
        grants.SetSecurity(seeds.Items(i)->Name(), gsAllow);
    grants.SetSecurity("Cards", gsAllow);
    grants.SetSecurity("Reports", gsAllow);
    std::set<std::string> reached, expected;
    for (Integer i = 0; i < seeds.Count(); ++i)
        if (grants.IsAllow(seeds.Items(i))) reached.insert(seeds.Items(i)->Name());
    // The expected names come from the table's levels. The descriptor entries are not in the
    // table, so one of them being reached would also fail the comparison.
    for (const TSeedRow& row : cMenu)
        if (row.Level != slAdmin) expected.insert(row.Name);
    EXPECT_EQ(reached, expected);
    // The same set written out by hand: a level changed by mistake in both the menu and the table
    // would pass the first comparison but not this one.
    EXPECT_EQ(reached, (std::set<std::string>{"General", "GeneralCards", "GeneralTables", "GeneralReports",
                                              "GeneralTools", "UsersRules", "DescriptorsCard", "repActivities",
                                              "repAppLogs", "repDBActions", "repAudits"}));

    // A user seed also needs its privilege; the submenus need nothing.
    TGrants none;
    // The seed itself is allowed, but its "Reports" privilege is not, and that is enough to refuse
    // it. The submenus pass with no grant at all.
    none.SetSecurity("repAudits", gsAllow);
    EXPECT_FALSE(none.IsAllow(seeds.Find("repAudits")));
    EXPECT_TRUE(none.IsAllow(seeds.Find("General")));
    EXPECT_TRUE(none.IsAllow(seeds.Find("GeneralTools")));
}

// The classes have to be known before InitSeeds runs, because it makes the per-class entries from
// that list during the call.
TEST(vqdbaSeeds, EachDescriptorClassHasAGroupsCardAndATableEntryForAdministrators) {
    vqetest::EnsureDscGuids({"Contacts", "Materials"});
    TSeedItems seeds;
    TvqdbaAgent::InitSeeds(&seeds);
    const TSeedItem* groupsMenu = seeds.Find(vqdbaSeeds::DscGroupsMenu);
    const TSeedItem* tablesMenu = seeds.Find(vqdbaSeeds::DscTablesMenu);
    ASSERT_NE(groupsMenu, nullptr);
    ASSERT_NE(tablesMenu, nullptr);
    EXPECT_EQ(groupsMenu->Parent(), "GeneralCards");
    EXPECT_EQ(tablesMenu->Parent(), "GeneralTables");
    for (const char* guid : {"Contacts", "Materials"}) {
        SCOPED_TRACE(guid);
        // The names are built from the class's Guid by the same helpers the program offers, so the
        // test does not repeat how they are spelled.
        const TSeedItem* groups = seeds.Find(TvqeDscGroupSeedItem::SeedNameOf(guid));
        const TSeedItem* table = seeds.Find(vqdbaSeeds::DscTableSeedOf(guid));
        ASSERT_NE(groups, nullptr);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(groups->Parent(), vqdbaSeeds::DscGroupsMenu);
        EXPECT_EQ(table->Parent(), vqdbaSeeds::DscTablesMenu);
        EXPECT_EQ(table->Caption(), groups->Caption()) << "both named by the class's title";
        EXPECT_EQ(groups->SecurityLevel(), slAdmin);
        EXPECT_EQ(table->SecurityLevel(), slAdmin);
    }
    // One table form seed serves the classes. It is internal because it needs to be told which
    // class to show, and the class entries do that.
    const TSeedItem* tableForm = seeds.Find(vqdbaSeeds::DescriptorsTblSeed);
    ASSERT_NE(tableForm, nullptr);
    EXPECT_EQ(tableForm->Options(), TSeedOptions{doInternal}) << "opened with a class only";
}

// ---- the descriptor groups card on the test PostgreSQL -----------------------------------------

// The agent's groups card seed listed in the process's seed list while the
// test runs, where the class seeds find it.
class TDscGroupsCardSeedTest : public vqetest::TScreensTest {
protected:
    // The base SetUp may skip the test, but a skip returns from that function only; without the
    // check the rest would run on a fixture that is not ready.
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        if (IsSkipped()) return;
        vqetest::EnsureDscGuids({"Contacts", "Materials"});
        // A seed of this name already in the process's list would make it unclear which one the
        // class seeds find, and TearDown would leave it behind.
        ASSERT_EQ(prmEngines::SeedList()->Find("DscGroupsCard"), nullptr);
        TSeedItems menu;
        TvqdbaAgent::InitSeeds(&menu);
        TSeedItem* listed = menu.Find("DscGroupsCard");
        ASSERT_NE(listed, nullptr) << "the agent lists the card's seed";
        // The seed is taken out of the local menu, which ends with this function, and handed to
        // the process's list. The pointer returned is kept to remove it again.
        CardSeed = prmEngines::SeedList()->AddNew(menu.Extract(listed));
    }
    // The order matters: the forms go first, while their session and database are still there,
    // then the events they left pending are handled, then the seed is removed, and the base class
    // clears up last. The loop ends because each FreeForm takes one form off the list.
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // Null when SetUp skipped or stopped before the seed was listed.
        if (CardSeed != nullptr) (void)prmEngines::SeedList()->Remove(CardSeed);
        vqetest::TScreensTest::TearDown();
    }

    // Belongs to the process's seed list; this is a plain pointer for taking it out.
    TSeedItem* CardSeed = nullptr;
};

// Two descriptors belong to Contacts and one to Materials, and each class has a group, so a card
// that ignored its class would show too many rows or load the wrong group.
TEST_F(TDscGroupsCardSeedTest, AClassSeedOpensTheGroupsCardOfItsClass) {
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(7101, 'رقم الهاتف المحمول للعميل الرئيسي', 'MOB', 0, 'Text', 'Phone', 1, '{Contacts}'), "
        "(7102, 'البريد', 'MAIL', 0, 'Text', 'Email', 2, '{Contacts}'), "
        "(7103, 'المقاس', 'SZ', 2, 'Number', '', 3, '{Materials}')");
    // The Contacts group names its items as 7102 then 7101, the reverse of their DscIndex, so that
    // the order in the card can be told from the table's order.
    Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
        "(61, 'بيانات الاتصال', 'Contacts', '{7102,7101}'), (62, 'Sizes', 'Materials', '{7103}')");
    TvqeSession* session = LogInManager();
    ASSERT_NE(session, nullptr);
    TDscGroupsCardForm* card = vqetest::RunClassGroupsSeed(session, "Contacts");
    ASSERT_NE(card, nullptr) << "the class seed found the agent's card seed";
    EXPECT_EQ(card->DscGuid(), "Contacts");
    EXPECT_TRUE(card->LoadID(61));
    EXPECT_EQ(card->NameEdit.Text(), "بيانات الاتصال");
    EXPECT_EQ(card->ItemsGrid.RowCount(), 2) << "the class's descriptors only";
    // The group's own order is kept; sorting by DscIndex would give {7101,7102}.
    EXPECT_EQ(card->ItemsGrid.AsTagArray(), "{7102,7101}");
    EXPECT_FALSE(card->LoadID(62)) << "another class's group is out of reach";
}

// The same idea for the table: one descriptor for each class, and the entry of Contacts must show
// one row.
TEST_F(TDscGroupsCardSeedTest, AClassTableEntryOpensTheDescriptorsTableOfItsClass) {
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(7101, 'رقم الهاتف المحمول للعميل الرئيسي', 'MOB', 0, 'Text', 'Phone', 1, '{Contacts}'), "
        "(7103, 'المقاس', 'SZ', 2, 'Number', '', 3, '{Materials}')");
    TvqeSession* session = LogInManager();
    ASSERT_NE(session, nullptr);
    TSeedItems menu;
    TvqdbaAgent::InitSeeds(&menu);
    // The form seed must be in the process's list before the entry runs, as the entry opens the
    // table through it. The entry itself stays in the local menu, which has to live until Execute
    // is done.
    TSeedItem* tableSeed = prmEngines::SeedList()->AddNew(menu.Extract(menu.Find(vqdbaSeeds::DescriptorsTblSeed)));
    TSeedItem* entry = menu.Find(vqdbaSeeds::DscTableSeedOf("Contacts"));
    ASSERT_NE(entry, nullptr);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // The opened form works on the session handed over in the parameters.
    params->GetParam("Session")->SetAsObject(session);
    EXPECT_TRUE(entry->Execute(params));
    // The events are drained on both sides of the idle step, so that what the idle step itself
    // sets off is also done before the form is looked for.
    prmdbformtest::Drain();
    tkAppEvents::Idle();
    prmdbformtest::Drain();
    TDescriptorsTblForm* table = nullptr;
    // Searches from the newest form backwards and stops at the first match; forms of other classes
    // are passed over.
    for (int i = Application()->FormCount() - 1; i >= 0 && table == nullptr; --i)
        table = dynamic_cast<TDescriptorsTblForm*>(Application()->Forms(i));
    ASSERT_NE(table, nullptr) << "the class's entry opened the descriptors table";
    // The table holds its class in the braces of a PostgreSQL array, unlike the groups card above,
    // which holds the bare name.
    EXPECT_EQ(table->Table.DscGuid(), "{Contacts}");
    ASSERT_EQ(table->Table.RowCount(), 1) << "the class's descriptors only";
    // The column's AsString reads the active row, so a row has to be made active first.
    table->Table.SetActiveRow(0);
    EXPECT_EQ(table->Table.DscNameCol()->AsString(), "رقم الهاتف المحمول للعميل الرئيسي");
    const kvtest::TempDir pictures;
    vqetest::SaveShownPicture(*table, pictures, "adminplug-descriptors-table.png");
    // The forms are closed before the seed that opened them is removed.
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    (void)prmEngines::SeedList()->Remove(tableSeed);
}

// ---- the database actions on the test PostgreSQL ----------------------------------------------

// A firm database with its administrator and the process's ERP session
// logged in to it; an empty recent list, a "Connect" seed that records its
// runs, and templates in a folder of the test's own.
class TDBActionsTest : public ::testing::Test {
protected:
    // The server is required first, since the steps below need it. The order then runs from the
    // firm database to the scripted message box and the recording seed.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        prmEngines::RecentItems()->Clear();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // Messages and questions go to this object from here on. It records their text and answers
        // by itself, so no box waits for a click.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        // Stands in for the log-in that follows a creation: it notes the database's name and
        // connects to nothing. The function holds a pointer to the fixture, so the seed must be
        // gone before the fixture is.
        ConnectSeed = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "Connect",
                                                   [this](TSeedItem*, const std::shared_ptr<IMiscParams>& Params) {
                                                       Connected.push_back(prmSessions::ParamText(*Params, "DBName"));
                                                   });
    }
    // Forms are freed before the sessions they may use. The process-wide lists, the message box
    // and the direction are then set back, and the administrator's connection is closed before
    // Firm itself is destroyed.
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        (void)prmEngines::SeedList()->Remove(ConnectSeed);
        prmEngines::Core()->Sessions()->Clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmEngines::RecentItems()->Clear();
        Application()->SetBiDiMode(bdLeftToRight);
        Admin.reset();
    }
    // The session passes to the process's list, and the returned pointer stays good until TearDown
    // clears that list. Take database copies before calling this: PostgreSQL refuses to copy a
    // database that has other connections.
    TvqeSession* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return nothing.
        EXPECT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        // The log-in's own recent entry is left out.
        prmEngines::RecentItems()->Clear();
        return session;
    }
    // A copy of the firm database named Firm.Name + vSuffix (dropped with it).
    std::string Copy(const std::string& vSuffix) {
        // PostgreSQL refuses to use a database as a template while others are connected to it, so
        // the administrator's connection is closed for the copy and opened anew afterwards.
        Admin.reset();
        const std::string name = Firm.Name + vSuffix;
        kvtest::ExecOnCluster("CREATE DATABASE \"" + name + "\" TEMPLATE \"" + Firm.Name + "\"");
        Admin = Firm.Connect();
        return name;
    }
    // Opens a connection for one query and closes it on return, so none stays behind to block a
    // later copy or rebuild. The result is text, hence comparisons such as "0" and "1".
    std::string Sql(const std::string& vDatabase, const std::string& vSQL) {
        std::unique_ptr<TprmPGConnection> connection = Firm.Connect(vDatabase);
        return vqetest::Scalar(*connection, vSQL);
    }
    // Like Sql, but for statements without a result.
    void Run(const std::string& vDatabase, const std::string& vSQL) {
        std::unique_ptr<TprmPGConnection> connection = Firm.Connect(vDatabase);
        vqetest::Exec(*connection, vSQL);
    }
    // Asks from the "postgres" database, so it works for a name that does not exist and never
    // connects to the one it asks about.
    bool Exists(const std::string& vName) {
        return Sql("postgres", "select count(*) from pg_database where datname = '" + vName + "'") == "1";
    }
    // The schema's state as the scriptor's check reads it.
    TDatabaseInfoStates State(const std::string& vName) { return Firm.Scriptor()->Check(vName)->State(); }
    // An empty host stands for the test cluster's own, which counts as local; a test passes
    // another host to make an entry that the rebuild dialog must leave out.
    TprmRecentItem* AddRecent(const std::string& vData, const std::string& vHost = {}) {
        return TprmRecentItem::Create(vData, vHost.empty() ? Firm.Db.Host() : vHost, std::to_string(Firm.Db.Port()),
                                      Firm.Db.User(), "", "مدير النظام", "", false, false, false, false);
    }

    // The connection editor's steps: the new database on the test cluster.
    static TDialogDriver::TAnyStep NewConnection(const TFirmDatabase& vFirm, const std::string& vName) {
        // The step runs later, when the editor opens. The name is therefore copied, while the firm
        // is held by reference and has to outlive the driver, as the fixture's member does.
        return TDialogDriver::On<TEditConnectionForm>([&vFirm, vName](TEditConnectionForm& Form) {
            Form.ServerDataEdit()->SetText(vName);
            Form.ServerHostEdit()->SetText(vFirm.Db.Host());
            Form.ServerPortEdit()->SetText(std::to_string(vFirm.Db.Port()));
            Form.ServerUserEdit()->SetText(vFirm.Db.User());
            Form.ServerPassEdit()->SetText("كلمة-سر-2026");
            // Accepts the dialog, which ends its modal run and lets the action go on.
            Form.OkBtn()->Click();
        });
    }
    static TDialogDriver::TAnyStep ChooseTemplate(const std::string& vKey) {
        return TDialogDriver::On<TvqSelectDBTemplateForm>([vKey](TvqSelectDBTemplateForm& Form) {
            // The list is searched by the template's key and not by its shown title; the empty key
            // is the entry for an empty firm database.
            Form.ListBox().SetItemIndex(Form.ListBox().Items()->IndexOfName(vKey));
            Form.OKBtn.Click();
        });
    }
    template <class TForm> static TDialogDriver::TAnyStep Cancel() {
        // Ends the modal run with the cancel result, so it fits forms whatever their buttons are
        // called.
        return TDialogDriver::On<TForm>([](TForm& Form) { Form.SetModalResult(mrCancel); });
    }
    static void Execute(const std::string& vKey, bool vInternal) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // The parameter is added only for an internal call; an ordinary call leaves it out
        // altogether instead of passing false.
        if (vInternal) params->AddValue("Internal", TValue::From(true));
        vqmClasses::DBSeeds()->ExecuteAction(vKey, params);
    }

    // Declared first and so destroyed last, after the connection that uses it.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    // Shared with the process's message box, so the tests can still read the messages and change
    // the answer.
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    TSeedItem* ConnectSeed = nullptr;
    // The databases the "Connect" seed was asked for, in order; empty means that no log-in was
    // tried.
    std::vector<std::string> Connected;
    // Must stand before the two variables below, which read its path. They are destroyed first, so
    // the environment is set back before the folder object goes.
    kvtest::TempDir Home;
    kvtest::ScopedEnvironment DataHome{"XDG_DATA_HOME", Home.Path().string()};
    kvtest::ScopedEnvironment ConfigHome{"XDG_CONFIG_HOME", Home.Path().string()};
};

// The actions are registered once for the program.
void EnsureActions() {
    // InitSeeds adds both actions at each call, so a second call would list them twice. The menu
    // made along the way is thrown away.
    if (vqmClasses::DBSeeds()->Find("CreateDB") != nullptr) return;
    TSeedItems seeds;
    TvqdbaAgent::InitSeeds(&seeds);
}

// The new database comes from the firm schema and not from the test's firm, which has a user of
// its own.
TEST_F(TDBActionsTest, AnEmptyFirmDatabaseIsMadeAndRecordedAndInternalLogsInToNothing) {
    EnsureActions();
    (void)LogIn();
    const std::string name = Firm.Name + "_new";
    // The driver has to exist before the action runs: the dialogs are modal, so Execute does not
    // return until the steps have closed them.
    TDialogDriver driver({ChooseTemplate(""), NewConnection(Firm, name)});
    Execute("createdb", true);
    // Both steps were used, so both dialogs really opened.
    EXPECT_EQ(driver.Played(), 2u);
    ASSERT_TRUE(Exists(name));
    EXPECT_EQ(State(name), TDatabaseInfoStates{}) << "the firm schema, up to date";
    // Zero users, while the test's firm has its administrator: nothing was copied from it.
    EXPECT_EQ(Sql(name, "select count(*) from \"Users\""), "0");
    ASSERT_GE(prmEngines::RecentItems()->Count(), 1);
    // The new entry comes first in the recent list and keeps the password typed in the editor.
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Data(), name);
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Pass(), "كلمة-سر-2026");
    ASSERT_FALSE(Boxer->Messages.empty());
    EXPECT_EQ(Boxer->Messages.back(), prmLangs::_("messages.msgDBCreated") + "\r" + name);
    EXPECT_TRUE(Connected.empty()) << "no log-in for an internal call";
}

// A row put into the firm before the backup serves as a mark: finding it in the new database shows
// that the template was restored and not just an empty schema made.
TEST_F(TDBActionsTest, ATemplateIsRestoredAndTheUserLogsInToTheNewDatabase) {
    EnsureActions();
    vqetest::Exec(*Admin, "insert into \"Levels\" (\"LvlName\") values ('مستوى القالب')");
    // The template: a backup of the firm database with its digest in the index.
    const std::string folder = TvqSelectDBTemplateForm::TemplatesPath();
    int status = 0;
    const std::string out =
        kvtest::RunTool({"pg_dump", "-Fc", "-h", Firm.Db.Host(), "-p", std::to_string(Firm.Db.Port()), "-U",
                         Firm.Db.User(), "-f", folder + "clinic.tpl", Firm.Name},
                        "", status);
    // The tool's output is shown on failure; without the backup file the rest of the test means
    // nothing.
    ASSERT_EQ(status, 0) << out;
    {
        // The inner block closes the stream, so the index is fully written before the chooser
        // reads it.
        std::ofstream index(folder + "templates.ini");
        // The key "clinic" ties three things together: the file clinic.tpl, its title under
        // [files] and its digest under [sha256]. The digest is taken from the file just made,
        // since a backup differs from run to run.
        index << "[files]\nclinic=عيادة\n[sha256]\nclinic=" << vqSelectDBTemplate::FileSHA256(folder + "clinic.tpl")
              << "\n";
    }
    (void)LogIn();
    const std::string name = Firm.Name + "_clinic";
    TDialogDriver driver({ChooseTemplate("clinic"), NewConnection(Firm, name)});
    Execute("CreateDB", false);
    EXPECT_EQ(driver.Played(), 2u);
    ASSERT_TRUE(Exists(name));
    EXPECT_EQ(Sql(name, "select count(*) from \"Levels\" where \"LvlName\" = 'مستوى القالب'"), "1");
    EXPECT_EQ(prmEngines::RecentItems()->Items(0)->Data(), name);
    // An ordinary call goes on to log in, once and to the new database; the internal call in the
    // test before did not.
    EXPECT_EQ(Connected, (std::vector<std::string>{name}));
}

// Cancels at the first dialog and then at the second, where a template is already chosen; neither
// may leave a trace.
TEST_F(TDBActionsTest, ACancelledStepCreatesNothingAndShowsNothing) {
    EnsureActions();
    (void)LogIn();
    const Integer recent = prmEngines::RecentItems()->Count();
    const std::string name = Firm.Name + "_cancelled";
    struct TCase {
        const char* Name;
        std::vector<TDialogDriver::TAnyStep> Steps;
        // How many dialogs should open: a cancelled chooser must not be followed by the connection
        // editor, so the first case stops at 1.
        size_t Played;
    };
    const std::vector<TCase> cases = {
        {"the template chooser", {Cancel<TvqSelectDBTemplateForm>()}, 1},
        {"the connection editor", {ChooseTemplate(""), Cancel<TEditConnectionForm>()}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new driver for each case, gone at the end of the round, so no step carries over.
        TDialogDriver driver(c.Steps);
        Execute("CreateDB", false);
        EXPECT_EQ(driver.Played(), c.Played);
        EXPECT_FALSE(Exists(name));
        EXPECT_EQ(prmEngines::RecentItems()->Count(), recent);
        EXPECT_TRUE(Boxer->Messages.empty());
        EXPECT_TRUE(Connected.empty());
    }
}

// The dialogs are gone through as usual and the failure comes from the server, so it tests what
// happens after the user has confirmed.
TEST_F(TDBActionsTest, AFailedCreationIsRaisedAndRecordsNothing) {
    EnsureActions();
    (void)LogIn();
    const Integer recent = prmEngines::RecentItems()->Count();
    // The firm database exists already: the creation fails.
    TDialogDriver driver({ChooseTemplate(""), NewConnection(Firm, Firm.Name)});
    // The error has to reach the caller; the action neither swallows it nor shows it in a box.
    EXPECT_THROW(Execute("CreateDB", false), std::exception);
    EXPECT_EQ(prmEngines::RecentItems()->Count(), recent);
    // The one user is the firm's administrator: clearing up after the failure must not drop a
    // database that was there before.
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from \"Users\""), "1") << "the firm database is kept";
    EXPECT_TRUE(Boxer->Messages.empty());
    EXPECT_TRUE(Connected.empty());
}

// ---- rebuilding -----------------------------------------------------------------------------

class TRebuildTest : public TDBActionsTest {
protected:
    // Out of date: the firm schema's version is older than the project's.
    std::string MakeOutOfDate(const std::string& vSuffix) {
        const std::string name = Copy(vSuffix);
        // One version less than the project's is enough for the check to ask for a rebuild. The
        // schema itself is unchanged, so the rebuild has little to do.
        Run(name, "update \"Guids\" set \"GudVersion\" = \"GudVersion\" - 1 where \"GudClassGuid\" = 'Database'");
        return name;
    }
    // Out of date and holding a database the project does not know.
    std::string MakeInvalid(const std::string& vSuffix) {
        // Built on the outdated copy, so both states hold at once, and the dialog has to let the
        // invalid one win.
        const std::string name = MakeOutOfDate(vSuffix);
        Run(name, "insert into \"Guids\" (\"GudName\", \"GudGuid\", \"GudVersion\", \"GudClassGuid\") values "
                  "('قاعدة غريبة', '{00000000-0000-0000-0000-00000000BEEF}', 1, 'Database')");
        return name;
    }
    struct TRow {
        std::string Name, Host, Port, Status;
        bool Checked;
        // The entry's index in the recent list, which can differ from its row in the grid.
        Int64 Tag;
        // Lets whole lists of rows be compared in one step.
        bool operator==(const TRow&) const = default;
    };
    // Reads the grid through its columns, in row order, so the result can be compared with a
    // written list.
    static std::vector<TRow> Rows(TRebuildDataForm& vForm) {
        std::vector<TRow> rows;
        for (Integer i = 0; i < vForm.Grid().RowCount(); ++i)
            rows.push_back({vForm.NameCol->GetText(i), vForm.HostCol->GetText(i), vForm.PortCol->GetText(i),
                            vForm.StatusCol->GetText(i), vForm.CheckedCol->ReadRowValue<bool>(i),
                            vForm.Grid().Columns()->GetRows(i)->Tag()});
        return rows;
    }
};

// Four recent entries, one for each case: up to date, remote, outdated and invalid. The remote one
// gets no row, and a rebuild is offered checked for the outdated one alone.
TEST_F(TRebuildTest, TheDialogListsTheLocalDatabasesAndChecksOnlyThoseThatOnlyNeedARebuild) {
    // The copies are made before LogIn, since an open session on the firm database would make
    // PostgreSQL refuse them.
    const std::string old = MakeOutOfDate("_old");
    const std::string invalid = MakeInvalid("_invalid");
    EXPECT_EQ(State(invalid), (TDatabaseInfoStates{dsInvalid, dsNeedRebuild}));
    (void)LogIn();
    // The order gives the indexes 0 to 3. With the remote entry at 1 left out, the three rows must
    // carry the tags 0, 2 and 3.
    AddRecent(Firm.Name);
    AddRecent(Firm.Name + "_remote", "db.example.test");
    AddRecent(old);
    AddRecent(invalid);

    // The form is made but not run modally, so the test can call its methods directly; Reload
    // fills the grid.
    auto* form = TprmForm::CreateModal<TRebuildDataForm>();
    form->Reload();
    const std::string port = std::to_string(Firm.Db.Port());
    const std::string host = Firm.Db.Host();
    EXPECT_EQ(Rows(*form), (std::vector<TRow>{
                               {Firm.Name, host, port, "", false, 0},
                               {old, host, port, prmLangs::_("Messages->msgNeedRebuild"), true, 2},
                               {invalid, host, port, prmLangs::_("Messages->msgInvalid"), false, 3},
                           }));
    std::unique_ptr<TStringList> list = form->CreateRebuildList();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ((*list)[0], old);
    // The list's object slot carries a number and not an object: the index 2 in the recent list,
    // by which the rebuild finds the entry's connection. It must not be dereferenced.
    EXPECT_EQ(reinterpret_cast<intptr_t>(list->GetObject(0)), 2);
    EXPECT_EQ(form->Caption(), "اعادة بناء البيانات");
    EXPECT_TRUE(form->StartBtn.Default());

    // In both directions, with its Arabic captions.
    kvtest::TempDir dir;
    // The direction is set before each form is made, and the form is freed at the end of its
    // round.
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        Application()->SetBiDiMode(mode);
        auto* shown = TprmForm::CreateModal<TRebuildDataForm>();
        shown->Reload();
        shown->Show();
        prmdbformtest::Drain();
        // One comparison for both directions: the cancel button is in the left half exactly when
        // the form runs right to left.
        EXPECT_EQ(shown->CancelBtn.Left() < shown->ClientWidth() / 2, mode == bdRightToLeft);
        vqetest::SavePicture(shown->Widget()->grab().toImage(), dir,
                             mode == bdLeftToRight ? "rebuild-data-ltr.png" : "rebuild-data-rtl.png");
        Application()->FreeForm(shown);
    }
}

// The missing database stands between two good ones, so the second good one shows that the work
// went on after the failure.
TEST_F(TRebuildTest, OneFailingDatabaseDoesNotStopTheOthers) {
    const std::string first = MakeOutOfDate("_a");
    const std::string second = MakeOutOfDate("_b");
    TvqeSession* session = LogIn();
    AddRecent(first);
    AddRecent(Firm.Name + "_missing");
    AddRecent(second);

    TStringList list(false);
    // Puts the index in the object slot, in the form CreateRebuildList gives it: 0, 1 and 2 here.
    for (Integer i = 0; i < 3; ++i)
        list.AddObject(prmEngines::RecentItems()->Items(i)->Data(), reinterpret_cast<TObject*>(intptr_t{i}));
    // Changes the list it is given: the outcome is added to each line, and the same text becomes
    // the message.
    vqdbaSeeds::RebuildDatabases(*session, list);
    EXPECT_FALSE(session->Connected()) << "the session stays disconnected";
    EXPECT_EQ(State(first), TDatabaseInfoStates{});
    EXPECT_EQ(State(second), TDatabaseInfoStates{});
    const std::string ok = " ... " + prmLangs::_("Messages->msgRebuildOK");
    const std::string failed = " ... " + prmLangs::_("Messages->msgRebuildError");
    EXPECT_EQ(list[0], first + ok);
    EXPECT_EQ(list[1], Firm.Name + "_missing" + failed);
    EXPECT_EQ(list[2], second + ok);
    // One message for the whole run, not one for each database.
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], list.Text());
}

// Runs the whole action: the dialog opens with the outdated database already checked, Start asks
// the question, and the scripted box says yes.
TEST_F(TRebuildTest, TheActionRebuildsWhatTheUserKeptCheckedAfterTheQuestion) {
    EnsureActions();
    const std::string old = MakeOutOfDate("_old");
    TvqeSession* session = LogIn();
    AddRecent(old);
    TDialogDriver driver({TDialogDriver::On<TRebuildDataForm>([](TRebuildDataForm& Form) { Form.StartBtn.Click(); })});
    Execute("RebuildDB", false);
    EXPECT_EQ(driver.Played(), 1u);
    EXPECT_EQ(State(old), TDatabaseInfoStates{});
    EXPECT_FALSE(session->Connected());
    // The question comes first and the outcome second. The outcome is a list's text with a line
    // break at its end, hence the Trim.
    ASSERT_EQ(Boxer->Messages.size(), 2u);
    EXPECT_EQ(Boxer->Messages[0], prmLangs::_("messages->msgRebuildSelectedData"));
    EXPECT_EQ(rtl::Trim(Boxer->Messages[1]), old + " ... " + prmLangs::_("Messages->msgRebuildOK"));
}

// The two ways out: closing the dialog at once, and pressing Start but answering no.
TEST_F(TRebuildTest, CancelOrNoLeavesTheSessionAndTheDatabasesAlone) {
    EnsureActions();
    const std::string old = MakeOutOfDate("_old");
    TvqeSession* session = LogIn();
    AddRecent(old);
    {
        TDialogDriver driver({Cancel<TRebuildDataForm>()});
        Execute("RebuildDB", false);
        EXPECT_EQ(driver.Played(), 1u);
    }
    {
        // Set before the dialog opens; from here on the scripted box answers no.
        Boxer->Answer = false;
        // Both clicks go to the same dialog. Had the refused Start closed it, the cancel that
        // follows would come too late.
        TDialogDriver driver({TDialogDriver::On<TRebuildDataForm>([](TRebuildDataForm& Form) {
            Form.StartBtn.Click(); // answered no: the dialog stays
            Form.CancelBtn.Click();
        })});
        Execute("RebuildDB", false);
    }
    // The action disconnects the session only after a yes, so here it is still connected and the
    // database still waits for its rebuild.
    EXPECT_TRUE(session->Connected());
    EXPECT_EQ(State(old), TDatabaseInfoStates{dsNeedRebuild});
    // One question in all: cancelling at once asked nothing, and no outcome was shown.
    EXPECT_EQ(Boxer->Messages, (std::vector<std::string>{prmLangs::_("messages->msgRebuildSelectedData")}));
}

// The only recent entry is on another host, so there is nothing to rebuild, yet the action takes
// its full course.
TEST_F(TRebuildTest, WithoutALocalDatabaseTheGridIsEmptyAndStartStillDisconnects) {
    EnsureActions();
    TvqeSession* session = LogIn();
    AddRecent(Firm.Name, "db.example.test");
    // Starts at a value the empty grid cannot give, so the 0 below shows that the step ran.
    size_t rows = 99;
    TDialogDriver driver({TDialogDriver::On<TRebuildDataForm>([&rows](TRebuildDataForm& Form) {
        rows = static_cast<size_t>(Form.Grid().RowCount());
        Form.StartBtn.Click();
    })});
    Execute("RebuildDB", false);
    EXPECT_EQ(rows, 0u);
    EXPECT_FALSE(session->Connected());
    // The question and then the outcome, which is empty because the list had no lines.
    ASSERT_EQ(Boxer->Messages.size(), 2u);
    EXPECT_EQ(Boxer->Messages[1], "");
}

} // namespace
