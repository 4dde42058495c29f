// The store agent on a firm database of the test PostgreSQL, its
// administrator logged in with the agent registered as the store plug-in
// registers its descendant: stfAgent() only while the session is open, the
// production activities' descriptor class, personal coupons with codes of
// their own, the rejection entry of a web order, and the deletes and writes
// that leave alone what they are not given.
#include "modules/store/tests/stfSessionTesting.h"

#include "core/model/vqeClasses.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {
using TstfAgentTest = stftest::TstfSessionTest;
} // namespace

// Asks for the agent before the log-in, during the session and after the sessions are cleared. The
// pointer from LogIn is not used once they are cleared.
TEST_F(TstfAgentTest, ItIsTheStoreAgentOnlyWhileTheSessionIsOpen) {
    EXPECT_EQ(stfClasses::stfAgent(), nullptr) << "none before the log-in";
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(stfClasses::stfAgent(), agent);
    EXPECT_EQ(TstfAgent::Priority(), 9999) << "opened after every other module's agent";
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(stfClasses::stfAgent(), nullptr) << "none after the log-out";

    // Looked up after the sessions are gone, so the registration does not depend on an open
    // session.
    const TvqeDscGuidItem* activities = vqeDscGuids().Find("ProdActivities");
    ASSERT_NE(activities, nullptr) << "the library registers the production activities' descriptor class";
    EXPECT_EQ(activities->Kind, dckEntry);
}

TEST_F(TstfAgentTest, PersonalCouponsGetACodeEachFromTheTemplate) {
    Exec("insert into \"WebSites\" (\"WsitID\", \"WsitName\") values (3, 'متجر الرياض')");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The template also carries a code, a user and a group, which must not reach the coupons.
    // Element, member group and department are left unset to show how an empty id is stored.
    TWsitCouponsRec coupon;
    coupon.Site = 3;
    coupon.Code = "WEB10";
    coupon.Name = "خصم الربيع";
    coupon.User = 12;
    coupon.UserGroup = 4;
    coupon.Barcode = "6281000000017";
    coupon.FromDate = rtl::EncodeDate(2026, 3, 1);
    coupon.ToDate = rtl::EncodeDate(2026, 3, 31);
    coupon.DiscountRate = Currency(12.5);
    coupon.Note = "قسيمة شخصية";
    agent->CreateUserCoupon(coupon, 0);
    agent->CreateUserCoupon(coupon, -2);
    EXPECT_EQ(Sql("select count(*) from \"WsitCoupons\""), "0") << "a count of 0 or less makes none";

    agent->CreateUserCoupon(coupon, 5);
    // The total stands beside the number of distinct codes, so 5/5 means that no two coupons share
    // one.
    EXPECT_EQ(Sql("select count(*) || '/' || count(distinct \"WcopCode\") from \"WsitCoupons\""), "5/5");
    EXPECT_EQ(Sql("select count(*) from \"WsitCoupons\" where \"WcopCode\" ~ '^[A-Za-z0-9]{12}$'"), "5")
        << "twelve letters and digits each";
    // distinct folds equal rows together, so one text without a comma shows that all five coupons
    // are alike apart from their codes. WcopForUser is true although the test never sets ForUser
    // on the template.
    EXPECT_EQ(Sql("select string_agg(distinct concat_ws('|', \"WcopSite\", \"WcopName\", \"WcopBarcode\", "
                  "\"WcopFromDate\"::date, \"WcopToDate\"::date, \"WcopDiscountRate\", \"WcopNote\", "
                  "\"WcopForUser\", coalesce(\"WcopUser\"::text, 'null'), coalesce(\"WcopUserGroup\"::text, "
                  "'null'), coalesce(\"WcopElement\"::text, 'null'), coalesce(\"WcopMbrGroup\"::text, 'null'), "
                  "coalesce(\"WcopDepartment\"::text, 'null')), ',') from \"WsitCoupons\""),
              "3|خصم الربيع|6281000000017|2026-03-01|2026-03-31|12.5000|قسيمة شخصية|t|null|null|null|null|null")
        << "the template's own code, user and group are not used; element, group and department 0 are null";

    const Integer first = std::stoi(Sql("select min(\"WcopID\") from \"WsitCoupons\""));
    const TWsitCouponsRec read = agent->LookupWsitCoupon(first);
    EXPECT_EQ(read.ID, first);
    EXPECT_TRUE(read.ForUser);
    EXPECT_EQ(read.DiscountRate, Currency(12.5));
    // Id 0 and an id without a row both give a default record, so a caller can recognise a miss by
    // comparing with one.
    EXPECT_EQ(agent->LookupWsitCoupon(0), TWsitCouponsRec());
    EXPECT_EQ(agent->LookupWsitCoupon(first + 100), TWsitCouponsRec()) << "no row";

    // Returns the id of the new UserCoupons row, not the coupon's. The user is the 44 passed here;
    // the template's 12 was never stored.
    const Int64 activated = agent->ActivateUserCoupon(first, 44);
    EXPECT_EQ(Sql("select \"UcopCoupon\" || '/' || \"UcopUser\" || '/' || (\"UcopAppSession\" = " + LoginSession() +
                  ") from \"UserCoupons\" where \"UcopID\" = " + std::to_string(activated)),
              std::to_string(first) + "/44/true");
}

TEST_F(TstfAgentTest, ARejectionIsAStateEntryOfTheLogInThatTheStateRuleApplies) {
    // The order id is 2^53 + 1, which a double can't hold: on a way through one it would become
    // 9007199254740992 and the look-ups would miss the row.
    Exec("insert into \"WebOrders\" (\"WordID\", \"WordSite\", \"WordState\", \"WordTotal\") values "
         "(9007199254740993, 3, 1, 132.25)");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The agent writes a log entry and returns its id; the order's own state then follows from
    // that entry by the rule in the database.
    const Int64 entry = agent->RejectWebOrder(9007199254740993LL);
    EXPECT_GT(entry, 0);
    // The session is compared inside the query, so the text holds a t and no changing id.
    // concat_ws would skip a null WorlgRefID, hence the coalesce.
    EXPECT_EQ(Sql("select concat_ws('|', \"WorlgOrder\", \"WorlgClass\", \"WorlgData\", \"WorlgGUID\", "
                  "coalesce(\"WorlgRefID\"::text, 'null'), \"WorlgAppSession\" = " +
                  LoginSession() + ", \"WorlgNote\") from \"WordLogs\" where \"WorlgID\" = " + std::to_string(entry)),
              "9007199254740993|100|-1|ORVIK|null|t|ERP Rejected [Manager]");
    const TWebOrdersRec order = agent->LookupWebOrder(9007199254740993LL);
    // The order started in state 1 and now has the -1 of the entry's WorlgData, with StateID
    // pointing at that entry. The total is as inserted.
    EXPECT_EQ(order.State, -1) << "the schema's state rule";
    EXPECT_EQ(order.StateID, entry);
    EXPECT_EQ(order.Total, Currency(132.25));
    EXPECT_EQ(agent->LookupWebOrder(0), TWebOrdersRec());
}

TEST_F(TstfAgentTest, DeletesTouchOnlyWhatTheyAreGiven) {
    Exec("insert into \"WebUsers\" (\"WusrID\", \"WusrName\", \"WusrEmail\") values (21, 'سارة العتيبي', "
         "'sara@example.sa'), (22, 'خالد', 'khalid@example.sa')");
    // The third key is the text x' or '1'='1. Bound as a value it matches one shipper; pasted into
    // a statement it would change the condition.
    Exec("insert into \"WsitShippers\" (\"WshprUUID\", \"WshprSite\", \"WshprName\") values ('ship-1', 3, "
         "'أرامكس'), ('ship-2', 3, 'سمسا'), ('x'' or ''1''=''1', 3, 'مفتاح غريب')");
    Exec("insert into \"WsitZones\" (\"WzonUUID\", \"WzonSite\", \"WzonName\") values ('zone-1', 3, 'الخليج'), "
         "('zone-2', 3, 'الشام')");
    Exec("insert into \"WzonRates\" (\"WznrZone\", \"WznrShipper\", \"WznrNumber\", \"WznrPrice\") values "
         "('zone-1', 'ship-1', 0, 25), ('zone-1', 'ship-1', 1, 35), ('zone-1', 'ship-2', 0, 15), "
         "('zone-2', 'ship-1', 0, 45), ('zone-1', 'x'' or ''1''=''1', 0, 5)");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);

    // Id 0 deletes nothing and returns false, and the count below shows both users still there.
    EXPECT_FALSE(agent->DeleteWebUser(0));
    EXPECT_EQ(Sql("select count(*) from \"WebUsers\""), "2");
    EXPECT_TRUE(agent->DeleteWebUser(21));
    EXPECT_EQ(Sql("select string_agg(\"WusrID\"::text, ',') from \"WebUsers\""), "22");

    struct TRatesCase {
        const char* Zone;
        const char* Shipper;
        const char* Left;
    };
    // The cases share one table and are not reset, so their order matters: five rates remain after
    // the first two, four after the third and two after the last, which removes both rows of
    // zone-1 and ship-1. An empty zone or shipper matches nothing; it does not stand for all of
    // them.
    const TRatesCase cases[] = {
        {"", "ship-1", "zone-1/ship-1,zone-1/ship-1,zone-1/ship-2,zone-1/x' or '1'='1,zone-2/ship-1"},
        {"zone-1", "", "zone-1/ship-1,zone-1/ship-1,zone-1/ship-2,zone-1/x' or '1'='1,zone-2/ship-1"},
        {"zone-1", "x' or '1'='1", "zone-1/ship-1,zone-1/ship-1,zone-1/ship-2,zone-2/ship-1"},
        {"zone-1", "ship-1", "zone-1/ship-2,zone-2/ship-1"},
    };
    for (const TRatesCase& c : cases) {
        SCOPED_TRACE(std::string(c.Zone) + " " + c.Shipper);
        agent->DeleteWzonRates(c.Zone, c.Shipper);
        // Sorted by both columns, since string_agg without an order may return the rows in any
        // sequence.
        EXPECT_EQ(Sql("select string_agg(\"WznrZone\" || '/' || \"WznrShipper\", ',' order by \"WznrZone\", "
                      "\"WznrShipper\") from \"WzonRates\""),
                  c.Left);
    }
}

TEST_F(TstfAgentTest, SiteDataOfNoSiteIsTheDefaults) {
    Exec("insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitData\") values (3, 'متجر الرياض', "
         "'{\"Name\":\"متجر الرياض\",\"Warehouse\":5,\"DefEqu\":3.75}')");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const std::unique_ptr<TwebSitesData> site = agent->LookupSiteData(3);
    EXPECT_EQ(site->Name(), "متجر الرياض");
    EXPECT_EQ(site->Warehouse(), 5);
    EXPECT_EQ(site->DefEqu(), Currency(3.75));
    // 0 stands for no site and 4 has no row. Both give an object with default values and not a
    // null pointer, so the caller can read it without a check.
    for (const Integer id : {0, 4}) {
        SCOPED_TRACE(id);
        const std::unique_ptr<TwebSitesData> none = agent->LookupSiteData(id);
        EXPECT_EQ(none->Name(), "") << "never the first site";
        EXPECT_EQ(none->Warehouse(), 0);
    }
}

TEST_F(TstfAgentTest, ADepreciationWithoutABillStoresNull) {
    // The id is kept as text for building the query and turned into a number for the agent.
    const std::string activity =
        Sql("insert into \"ProdActivities\" (\"PactDevice\") values (7) returning \"PactID\"");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    const Int64 activityID = std::stoll(activity);
    // Bill 0 means no bill and is stored as null. The credit is the largest Currency, 2^63 - 1
    // ten-thousandths or 922337203685477.5807; a double on the way would lose its last digits.
    const Int64 scrap = agent->WritePactDepreciation(activityID, 0, Currency(0), Currency::MaxValue(),
                                                     Currency(3), "هالك التشغيل");
    // A bill id above 2^53 and an amount with four decimals, both of which must come back digit
    // for digit.
    const Int64 billed = agent->WritePactDepreciation(activityID, 9007199254740993LL, Currency(12.3456), Currency(0),
                                                      Currency(0), "");
    // concat_ws skips a null but keeps an empty text, so the second row ends at 0.0000 without a
    // further bar only because its note is null. The bill gets a coalesce so that its null stays
    // visible.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"PtdpActivity\" = " + activity +
                  ", coalesce(\"PtdpBill\"::text, 'null'), \"PtdpDebit\", \"PtdpCredit\", \"PtdpProdQnt\", "
                  "\"PtdpNote\"), ',' order by \"PtdpID\") from \"PactDepreciations\" where \"PtdpID\" in (" +
                  std::to_string(scrap) + ", " + std::to_string(billed) + ")"),
              "t|null|0.0000|922337203685477.5807|3.0000|هالك التشغيل,t|9007199254740993|12.3456|0.0000|0.0000")
        << "an empty note is stored as null";
}
