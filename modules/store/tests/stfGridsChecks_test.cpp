// The web check lists on the store firm: a country or user group's rows and
// their integer array, the site currencies as a JSON array of ids or of
// objects with code and rounding (0 and empty members left out, text that
// is no array unchecks all), and a site's shippers named by UUID.
#include "modules/store/stfGridsChecks.h"
#include "modules/store/tests/stfSessionTesting.h"

#include "platform/rtl/rtlObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TstfGridsChecksTest : public stftest::TstfSessionTest {
protected:
    void SetUp() override {
        stftest::TstfSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("delete from \"Currencies\" where \"CurID\" not in (1, 2, 5)");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (1, 'ريال', "
             "'SAR', 1), (2, 'دولار', 'USD', 3.75), (5, 'يورو', 'EUR', 4.1) on conflict (\"CurID\") do update set "
             "\"CurName\" = excluded.\"CurName\", \"CurCode\" = excluded.\"CurCode\"");
    }
    static std::vector<std::string> Names(TvqeArrayDBGrid& vGrid) {
        std::vector<std::string> names;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            names.push_back(vGrid.CodeCol()->GetText(row) + "|" + vGrid.NameCol()->GetText(row));
        return names;
    }
};

} // namespace

TEST_F(TstfGridsChecksTest, AGroupListsItsCandidatesInIdOrderAndKeepsItsSetAsAnIntegerArray) {
    Exec("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\", \"WbcnCode\") values (966, 'السعودية', 'SA'), "
         "(20, 'مصر', 'EG'), (971, 'الإمارات', 'AE')");
    Exec("insert into \"WebUsers\" (\"WusrID\", \"WusrEmail\", \"WusrName\") values (21, 'sara@example.sa', "
         "'سارة العتيبي'), (7, 'omar@example.sa', 'عمر')");
    ASSERT_NE(LogIn(), nullptr);
    auto countries = rtl::New<TwebCountriesGrid>();
    EXPECT_EQ(countries->DataField(), "WcgpItems");
    countries->InitGridData();
    EXPECT_EQ(Names(*countries), (std::vector<std::string>{"EG|مصر", "SA|السعودية", "AE|الإمارات"}));
    countries->SetAsTagArray("{971,20}");
    EXPECT_EQ(countries->AsTagArray(), "{971,20}");

    auto users = rtl::New<TwebUsersGrid>();
    EXPECT_EQ(users->DataField(), "WugpItems");
    users->InitGridData();
    EXPECT_EQ(Names(*users), (std::vector<std::string>{"omar@example.sa|عمر", "sara@example.sa|سارة العتيبي"}))
        << "the e-mail is the code";
}

TEST_F(TstfGridsChecksTest, TheCurrencyGridChecksTheArraysIntegersAndWritesThemInRowOrder) {
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TstfWCurrencyGrid>();
    grid->InitGridData();
    ASSERT_EQ(grid->RowCount(), 3);
    const struct {
        const char* Read;
        const char* Written;
    } cases[] = {{"[5,\"x\",2]", "[2,5]"},  {"[2,\"5\",7,{\"CurID\":1}]", "[2]"}, {"[]", "[]"},
                 {"{\"CurID\":2}", "[]"}, {"not json", "[]"},                      {"", "[]"}};
    for (const auto& check : cases) {
        SCOPED_TRACE(check.Read);
        grid->SetAsJsonArray("[1,2,5]");
        grid->SetAsJsonArray(check.Read);
        EXPECT_EQ(grid->AsJsonArray(), check.Written);
    }
    // A currency added later shows at the next InitGridData.
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (9, 'درهم', 'AED', 1)");
    grid->InitGridData();
    EXPECT_EQ(grid->RowCount(), 4);
}

TEST_F(TstfGridsChecksTest, TheSiteCurrenciesWriteCodeAndRoundingOnlyWhenSet) {
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TstfWcurgpGrid>();
    grid->InitGridData();
    ASSERT_EQ(grid->RowCount(), 3);
    grid->SetAsJsonArray("[{\"CurID\":5,\"CurCode\":\"EUR\",\"CurRound\":\"0.05\"},{\"CurID\":3},"
                         "{\"CurID\":2,\"CurCode\":\"US\\\"D\"},7]");
    EXPECT_EQ(grid->AsJsonArray(), "[{\"CurID\":2,\"CurCode\":\"US\\\"D\"},{\"CurID\":5,\"CurCode\":\"EUR\","
                                   "\"CurRound\":\"0.05\"}]")
        << "no row of currency 3; no CurRound member for currency 2";
    grid->SetAsJsonArray("[{\"CurID\":1}]");
    EXPECT_EQ(grid->AsJsonArray(), "[{\"CurID\":1}]") << "the codes and roundings of before are cleared";
    grid->SetAsJsonArray("[1]");
    EXPECT_EQ(grid->AsJsonArray(), "[]") << "elements that are no objects";
}

TEST_F(TstfGridsChecksTest, TheShippersGridListsOneSitesShippersAndANewSiteDropsTheChecks) {
    Exec("insert into \"WsitShippers\" (\"WshprUUID\", \"WshprSite\", \"WshprName\") values "
         "('a0000000-0000-0000-0000-000000000001', 3, 'أرامكس'), ('a0000000-0000-0000-0000-000000000002', 3, "
         "'سمسا'), ('a0000000-0000-0000-0000-000000000003', 4, 'ناقل')");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TstfWsitShippersGrid>();
    EXPECT_FALSE(grid->CodeCol()->Visible());
    grid->SetWebSite(3);
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->NameCol()->GetText(1), "سمسا");
    grid->CheckedCol()->GetForceCells(1)->SetAsBoolean(true);
    EXPECT_EQ(grid->AsUUIDArray(), "{a0000000-0000-0000-0000-000000000002}");
    grid->SetWebSite(4);
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->AsUUIDArray(), "");
    grid->SetWebSite(3);
    EXPECT_EQ(grid->AsUUIDArray(), "") << "the checks are dropped";
}

// Every country is written, also an unchecked one ("CntActive" false); a
// country without region and note has neither member; a region the firm
// lacks reads back without a name; an amount of four decimals stays exact
// (a JSON number is read as a double: past about 15 digits it would not).
TEST_F(TstfGridsChecksTest, TheSiteCountriesWriteEveryRowWithoutEmptyMembers) {
    Exec("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\", \"WbcnCode\") values (966, 'السعودية', 'SA'), "
         "(20, 'مصر', 'EG')");
    Exec("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (4, 'المنطقة الوسطى')");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TstfWebCountriesGrid>();
    grid->InitGridData();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->AsJsonArray(),
              "[{\"CntActive\":false,\"CntID\":20,\"CntLockCurrency\":false},"
              "{\"CntActive\":false,\"CntID\":966,\"CntLockCurrency\":false}]")
        << "unchecked rows are written too, with their two flags";
    const struct {
        const char* Read;
        const char* Written;
        const char* RegionName; // of the Saudi row
    } cases[] = {
        {"[{\"CntActive\":true,\"CntID\":966,\"CntRegion\":4,\"CntUrl\":\"https://shop.example.sa/ar\","
         "\"CntLockCurrency\":true,\"CntMaxOrder\":9999999999.9999,\"CntNote\":\"الشحن خلال يومين\"}]",
         "[{\"CntActive\":false,\"CntID\":20,\"CntLockCurrency\":false},"
         "{\"CntActive\":true,\"CntID\":966,\"CntRegion\":4,\"CntUrl\":\"https:\\/\\/shop.example.sa\\/ar\","
         "\"CntLockCurrency\":true,\"CntMaxOrder\":9999999999.9999,\"CntNote\":\"الشحن خلال يومين\"}]",
         "المنطقة الوسطى"},
        {"[{\"CntActive\":true,\"CntID\":20,\"CntRegion\":99,\"CntMaxOrder\":99.95}]",
         "[{\"CntActive\":true,\"CntID\":20,\"CntRegion\":99,\"CntLockCurrency\":false,\"CntMaxOrder\":99.95},"
         "{\"CntActive\":false,\"CntID\":966,\"CntLockCurrency\":false}]",
         ""},
        {"not json",
         "[{\"CntActive\":false,\"CntID\":20,\"CntLockCurrency\":false},"
         "{\"CntActive\":false,\"CntID\":966,\"CntLockCurrency\":false}]",
         ""},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.Read);
        // Read on a fresh grid: what one text leaves in a row that the next
        // text does not name (its url, lock, amount and note) stays there.
        auto fresh = rtl::New<TstfWebCountriesGrid>();
        fresh->InitGridData();
        fresh->SetAsJsonArray(check.Read);
        EXPECT_EQ(fresh->AsJsonArray(), check.Written);
        EXPECT_EQ(fresh->RegionCol()->GetText(1), check.RegionName);
    }
    // A region given by an earlier text goes when the next one is read.
    grid->SetAsJsonArray("[{\"CntActive\":true,\"CntID\":966,\"CntRegion\":4,\"CntNote\":\"ملاحظة\"}]");
    grid->SetAsJsonArray("[]");
    EXPECT_EQ(grid->AsJsonArray(),
              "[{\"CntActive\":false,\"CntID\":20,\"CntLockCurrency\":false},"
              "{\"CntActive\":false,\"CntID\":966,\"CntLockCurrency\":false,\"CntNote\":\"ملاحظة\"}]")
        << "the check and region go; the rest of an unnamed row stays";
}
