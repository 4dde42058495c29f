// The store's settings profiles on a firm database of the test PostgreSQL,
// its administrator logged in: "WebSettings", "dashSettings" and
// "PactOptions" saved and read back, and a site's settings with its payment
// lists (Base64 of UTF-16LE JSON, as base64 and iconv read them) and its
// region table, loaded with the sites from WebSites.
#include "modules/store/stfClasses.h"
#include "modules/store/tests/stfFirmDatabase.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Gives each test a fresh firm database, a connection of its own for direct SQL, and a logged-in
// session through which the store's classes read and save.
class TstfClassesTest : public ::testing::Test {
protected:
    // The steps depend on each other: the database must exist before the connection, the
    // administrator before the login, and the session must be registered before vqeSession() is
    // used to connect it. A failed ASSERT ends the set-up, and the test body is then not run.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create(stftest::StoreResourceFolder()));
        Admin = Firm.Connect();
        {
            // The block ends the transaction's life before the session below logs in as the
            // administrator created here.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, vqetest::sAdminName, vqetest::sAdminPassword);
        }
        prmEngines::Core()->Sessions()->Add(rtl::New<TvqeSession>());
        ASSERT_TRUE(vqeSession()->Connect(vqetest::AdministratorParams(Firm)));
    }
    // Runs before the fixture's members are destroyed, so the session is gone while its database
    // still exists. It also runs when the set-up has failed part of the way.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }
    // Reads a single value as text over the test's own connection rather than through the session,
    // so it checks what was really stored.
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }

    // Members are destroyed in reverse order, so the Admin connection declared below is closed
    // before the firm database goes. Keep this order.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
};

// The members of "WebSettings" as names and the values a test gives them.
#define STF_TEST_MEMBER_NAME(Type, Name) #Name,
// Expanding the shared member list turns each member into its quoted name and a comma. A member
// added to that list is therefore counted here without a change to the test.
const char* const kWebSettingsMembers[] = {STF_WEB_SETTINGS_MEMBERS(STF_TEST_MEMBER_NAME)};
#undef STF_TEST_MEMBER_NAME

// Called for every member, whatever its type. The type is deduced from the getter's result, and
// for anything but an Integer the body is dropped at compile time, so the text members are
// skipped.
template <typename T> void StfCollect(std::vector<Integer>& vValues, const T& vValue) {
    if constexpr (std::is_same_v<T, Integer>) vValues.push_back(vValue);
}

// The type is passed explicitly and must match the setter's parameter. vNext is taken by reference
// and goes down only for an Integer member, so text members leave no gaps in the values.
template <typename T> void StfAssign(TwebSettings& vSettings, void (TwebSettings::*vSet)(const T&), Integer& vNext) {
    if constexpr (std::is_same_v<T, Integer>) (vSettings.*vSet)(vNext--);
}

// Every integer member of the settings, in their order.
std::vector<Integer> StfIntegers(const TwebSettings& vSettings) {
    std::vector<Integer> values;
// Becomes one StfCollect call per member, in the order of the shared list. That order makes two
// results comparable position by position.
#define STF_TEST_INTEGER(Type, Name) StfCollect(values, vSettings.Name());
    STF_WEB_SETTINGS_MEMBERS(STF_TEST_INTEGER)
#undef STF_TEST_INTEGER
    return values;
}

// Each integer member a value of its own, from the largest integer down.
void StfSetIntegers(TwebSettings& vSettings) {
    // Counting down from the largest 32-bit value gives 2147483647 to the first of the 21 integers
    // and 2147483627 to the last. As no two are equal, members swapped in saving or loading show
    // up.
    Integer next = 2147483647;
// Set##Name joins the member's name to its setter: a member AccParent is written through
// SetAccParent.
#define STF_TEST_SET_INTEGER(Type, Name) StfAssign<Type>(vSettings, &TwebSettings::Set##Name, next);
    STF_WEB_SETTINGS_MEMBERS(STF_TEST_SET_INTEGER)
#undef STF_TEST_SET_INTEGER
}

} // namespace

TEST_F(TstfClassesTest, WebSettingsWithEveryDescriptorAreSavedAndReadBackEqual) {
    // 1 + 20 + 2 = 23. The last two are texts, which leaves the 21 integers expected below.
    EXPECT_EQ(std::size(kWebSettingsMembers), 23u)
        << "the parent account, 20 descriptors, the key and the world web API's address";
    const std::unique_ptr<TwebSettings> empty = rtl::New<TwebSettings>();
    EXPECT_EQ(StfIntegers(*empty), std::vector<Integer>(21, 0)) << "nothing stored: every member at its default";
    EXPECT_EQ(empty->WorldAPIKey(), "");

    const std::unique_ptr<TwebSettings> settings = rtl::New<TwebSettings>();
    StfSetIntegers(*settings);
    settings->SetWorldAPIKey("Ab3$x9Z");
    settings->SetWorldAPIURL("https://world.example:8443/world");
    settings->Save();
    // Saving the same object again must replace its row and not add a second one; the count that
    // follows checks this.
    settings->Save();
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = 'UserOption' and \"RegData\" = 0 and "
                  "\"RegName\" = 'WebSettings'"),
              "1")
        << "one row however often it is saved";

    // A newly made object has the stored values without a separate load call. Comparing it with
    // the object that was saved covers all integers at once.
    const std::unique_ptr<TwebSettings> loaded = rtl::New<TwebSettings>();
    EXPECT_EQ(StfIntegers(*loaded), StfIntegers(*settings));
    EXPECT_EQ(loaded->AccParent(), 2147483647);
    // The last integer in the list: after 20 steps down from the first, it holds 2147483627.
    EXPECT_EQ(loaded->DscBilCoupon(), 2147483647 - 20);
    EXPECT_EQ(loaded->WorldAPIKey(), "Ab3$x9Z");
    EXPECT_EQ(loaded->WorldAPIURL(), "https://world.example:8443/world");

    const std::unique_ptr<TdashSettings> dash = rtl::New<TdashSettings>();
    EXPECT_EQ(dash->AccGroup(), 0);
    dash->SetAccGroup(118);
    dash->Save();
    // Read from another new object, so the value comes from the store and not from the one that
    // was just set.
    EXPECT_EQ(rtl::New<TdashSettings>()->AccGroup(), 118);
}

TEST_F(TstfClassesTest, TheProductionOptionsKeepTheirThirteenIntegers) {
    EXPECT_EQ(TPactOptionsHelper::Load().Count(), 0) << "nothing stored";
    TPactOptions options;
    // The options get 1000001 to 1000013 in the order of Names(), so each value identifies its
    // option.
    Integer value = 1000001;
    for (const std::string& name : TPactOptionsHelper::Names())
        options.GetData(name).SetAsInteger(value++);
    TPactOptionsHelper::Save(options);
    // Looks at the stored JSON itself: thirteen times "number" means that the values are kept as
    // JSON numbers and not as quoted text, which reading them back as integers might hide.
    EXPECT_EQ(Sql("select string_agg(jsonb_typeof(value), ',') from \"Registry\", jsonb_each(\"RegValue\"::jsonb) "
                  "where \"RegGuid\" = 'Profile' and \"RegData\" = 0 and \"RegName\" = 'PactOptions'"),
              "number,number,number,number,number,number,number,number,number,number,number,number,number");

    TPactOptions loaded = TPactOptionsHelper::Load();
    EXPECT_EQ(loaded.Count(), 13);
    // Starts again from the first value, so the loop expects the same pairing of names and numbers
    // that was saved.
    value = 1000001;
    for (const std::string& name : TPactOptionsHelper::Names()) {
        SCOPED_TRACE(name);
        // Stops here when the option is missing, before its value is read on the next line.
        ASSERT_TRUE(loaded.Find(name));
        EXPECT_EQ(loaded.Find(name).AsInteger(), value++);
    }
}

TEST_F(TstfClassesTest, ThePaymentListsTravelAsBase64OfTheirUtf16Json) {
    const std::unique_ptr<TwebSitesData> data = rtl::New<TwebSitesData>();
    // An Arabic name takes the list beyond ASCII, where a wrong encoding would show.
    data->Pays().RegisterItem("مدى", "{\"Guid\":\"{0B2D3E4F-0000-4000-8000-000000000001}\",\"Key\":\"k\"}", 0);
    data->Pays().RegisterItem("PayPal", "{\"Guid\":\"{0B2D3E4F-0000-4000-8000-000000000002}\"}", 0);
    data->PayMuns().RegisterItem("{0B2D3E4F-0000-4000-8000-000000000001}", "", 57);
    const std::string pays = data->PaysData();

    // Starts as a failure, so a run that never sets it cannot look successful. Outside tools do
    // the decoding, which keeps an error shared by the class's own writing and reading from
    // cancelling itself out.
    int status = -1;
    const std::string bytes = kvtest::RunTool({"base64", "-d"}, pays, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(kvtest::RunTool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8"}, bytes, status), data->Pays().JSONString());
    EXPECT_EQ(status, 0);

    const std::unique_ptr<TwebSitesData> back = rtl::New<TwebSitesData>();
    // Takes the whole settings object through its JSON, with both payment lists inside it.
    back->SetJSONString(data->JSONString());
    ASSERT_EQ(back->Pays().Count(), 2);
    EXPECT_EQ(back->Pays().GetItem(0)->Name(), "مدى");
    EXPECT_EQ(back->Pays().GetItem(0)->Text(), data->Pays().GetItem(0)->Text());
    // The item was registered with capital hex digits and is looked up with small ones, so the
    // look-up must ignore case.
    EXPECT_EQ(back->PayMuns().FindData("{0b2d3e4f-0000-4000-8000-000000000001}"), 57);

    // The list holds two items when the first broken text arrives, so the setter must empty it and
    // not keep what it had.
    for (const char* broken : {"not base64 at all!", "QQA=", "////"}) {
        SCOPED_TRACE(broken);
        back->SetPaysData(broken);
        EXPECT_EQ(back->Pays().Count(), 0) << "a broken list is an empty one";
    }
    back->SetPayMunsData("");
    EXPECT_EQ(back->PayMuns().Count(), 0);
}

TEST_F(TstfClassesTest, TheSitesLoadWithTheirSettingsAndRegionTables) {
    // The largest region key, 6, sets the length of each site's region table: entries 0 to 6,
    // seven in all.
    Exec("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (4, 'الرياض'), (6, 'جدة')");
    const std::unique_ptr<TwebSitesData> data = rtl::New<TwebSitesData>();
    data->SetName("متجر الرياض");
    // A raw value counts ten-thousandths, so 36725 stands for 3.6725.
    data->SetDefEqu(Currency::FromRaw(36725));
    data->SetAllowCurrency(true);
    // Countries 1 and 2 share region 4, to show which of them is kept. Country 3 names region 9,
    // which lies past the end of the table and must be left out.
    data->SetCountries(R"([{"CntID": 1, "CntRegion": 4, "CntMuniment": 50}, {"CntID": 2, "CntRegion": 4, )"
                       R"("CntMuniment": 51}, {"CntID": 3, "CntRegion": 9, "CntMuniment": 52}])");
    // Site 2 goes in before site 1, so the order checked below comes from the sort. The JSON
    // passes through SQLStr, which quotes it for the statement, and site 1 has no settings at all.
    Exec("insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\") values (2, 'متجر الرياض', "
         "'RYD', " +
         prmSQL::SQLStr(data->JSONString()).str() + "), (1, 'بلا اعدادات', '', null)");

    TwebSites sites;
    sites.Load(*vqeSession()->GetTransaction());
    ASSERT_EQ(sites.Count(), 2);
    EXPECT_EQ(sites.Items(0)->ID, 1) << "by WsitID";
    EXPECT_EQ(sites.Find(999), nullptr);
    const TwebSiteItem* site = sites.Find(2);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Code, "RYD");
    EXPECT_EQ(site->Data().Name(), "متجر الرياض") << "through WsitData";
    EXPECT_EQ(site->Data().DefEqu(), Currency::FromRaw(36725));
    EXPECT_TRUE(site->Data().AllowCurrency());

    ASSERT_EQ(site->Regions.size(), 7u) << "up to the largest region";
    // The table is indexed by region. The entry holds the country's CntMuniment in Tag and its
    // CntID in Data, here 51 and 2 from the later country.
    const TKeyRec riyadh = site->GetRegionData(4);
    EXPECT_EQ(riyadh.Tag, 51) << "the second country of the region wins";
    EXPECT_EQ(riyadh.Data, 2);
    EXPECT_TRUE(riyadh.HasHit());
    // These are an index below the table, a region in it without a country, the first index past
    // its end, and the region of the country left out. All must answer with an unmarked entry and
    // not read outside the table.
    for (Integer region : {-1, 6, 7, 9}) {
        SCOPED_TRACE(region);
        const TKeyRec entry = site->GetRegionData(region);
        EXPECT_EQ(entry.Tag, 0);
        EXPECT_FALSE(entry.HasHit());
    }
    // The length follows the regions in the database and not the site's own countries, so a site
    // without settings has seven entries too.
    EXPECT_EQ(sites.Find(1)->Regions.size(), 7u);
    EXPECT_FALSE(sites.Find(1)->GetRegionData(4).HasHit()) << "a site without countries marks no region";

    const std::unique_ptr<TwebSitesData> broken = rtl::New<TwebSitesData>();
    broken->SetCountries("not json");
    // The argument is the largest region, so 3 gives entries 0 to 3. Countries that cannot be
    // parsed leave the size as it is.
    EXPECT_EQ(broken->CreateCntRegions(3).size(), 4u);
}
