// The store's lists over rows written as the web shop writes them: an order's
// lines in line order (order 0 loads none), the order log newest first with
// the web or client user who wrote each entry, the shippers of all sites or
// of one zone, whether an order is finished, and a shipper deleted by its
// text key that reaches no other row.
#include "modules/store/stfClassesLists.h"
#include "modules/store/tests/stfSessionTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using TstfListsTest = stftest::TstfSessionTest;

// Copies the names in list order, so that a single comparison checks which shippers were loaded
// and in what order. An empty list gives an empty vector.
std::vector<std::string> ShipperNames(const TWsitShippers& vList) {
    std::vector<std::string> names;
    for (Int64 i = 0; i < vList.Count(); ++i)
        names.push_back(vList.Items(i)->Name);
    return names;
}
} // namespace

TEST_F(TstfListsTest, AnOrdersLinesComeInLineOrderWithTheirSerials) {
    // The keys lie above 2^40: 1099511627777 is 2^40 + 1, so a key cut to 32 bits would become 1
    // and find no order. The second order is there so that a load without the order filter would
    // bring a fourth line.
    Exec("insert into \"WebOrders\" (\"WordID\", \"WordSite\") values (1099511627777, 3), (1099511627778, 3)");
    // The lines go in as numbers 2, 0, 1, so the order of insertion cannot pass for line order.
    Exec("insert into \"WordItems\" (\"WortmMaster\", \"WortmNumber\", \"WortmBarcode\", \"WortmElement\", "
         "\"WortmQnt\", \"WortmPrice\", \"WortmDiscount\", \"WortmTaxRate\", \"WortmTax\", \"WortmIncrement\", "
         "\"WortmSerial\", \"WortmNote\") values "
         "(1099511627777, 2, '6281000000031', 33, 1, 10, 0, 15, 1.5, 0, '', 'الثالث'), "
         "(1099511627777, 0, '6281000000017', 31, 2, 57.5, 5, 15, 16.5, 2, 'SN-0001', 'عباية سوداء'), "
         "(1099511627777, 1, '6281000000024', 32, 3, 0.3333, 0, 0, 0, 0, 'SN-0002', ''), "
         "(1099511627778, 0, '6281000000048', 34, 9, 1, 0, 0, 0, 0, 'OTHER', '')");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TkvcSQLTransaction& transaction = *agent->Transaction();
    TWortms lines;
    lines.Load(transaction, 1099511627777LL);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Items(0)->Barcode, "6281000000017");
    EXPECT_EQ(lines.Items(0)->Serial, "SN-0001");
    EXPECT_EQ(lines.Items(0)->Note, "عباية سوداء");
    EXPECT_EQ(lines.Items(0)->Element, 31);
    EXPECT_EQ(lines.Items(0)->TaxRate, Currency(15));
    // The quantity times the price: 2 × 57.5 = 115, before the discount of 5 and the increment of
    // 2.
    EXPECT_EQ(lines.Items(0)->PreTotal(), Currency(115));
    // 115 - 5 = 110. Adding the increment as well would give 112.
    EXPECT_EQ(lines.Items(0)->PreTax(), Currency(110)) << "the discount off, the increment not added";
    EXPECT_EQ(lines.Items(1)->Serial, "SN-0002");
    // 3 × 0.3333 = 0.9999, which fits the four decimals that Currency keeps.
    EXPECT_EQ(lines.Items(1)->PreTotal(), Currency(0.9999)) << "rounded to money";
    EXPECT_EQ(lines.Items(2)->Note, "الثالث");

    // The list still holds three lines here, so a count of 0 also shows that Load replaces the
    // former content instead of adding to it.
    lines.Load(transaction, 0);
    EXPECT_EQ(lines.Count(), 0) << "order 0 is no order, not every order's lines";
    lines.Load(transaction, 1099511627779LL);
    EXPECT_EQ(lines.Count(), 0);
}

TEST_F(TstfListsTest, AnOrdersLogIsNewestFirstWithTheNameOfWhoeverWroteIt) {
    Exec("insert into \"WebUsers\" (\"WusrID\", \"WusrName\", \"WusrEmail\") values (21, 'سارة العتيبي', "
         "'sara@example.sa')");
    // The log entries below name only a web session, so the user must be reached through this row:
    // session 4294967301 leads to user 21. The key is 2^32 + 5 and would be cut to 5 in 32 bits.
    Exec("insert into \"WebSessions\" (\"WsesID\", \"WsesUser\", \"WsesSite\") values (4294967301, 21, 3)");
    // Both orders belong to the same user and site, so only the order's key can keep their log
    // entries apart.
    Exec("insert into \"WebOrders\" (\"WordID\", \"WordSite\", \"WordUser\", \"WordState\") values "
         "(1099511627777, 3, 21, 1), (1099511627778, 3, 21, 1)");
    Exec("insert into \"WordLogs\" (\"WorlgOrder\", \"WorlgClass\", \"WorlgData\", \"WorlgGUID\", \"WorlgNote\", "
         "\"WorlgWebSession\") values (1099511627777, 1, 0, 'WEBORD', 'طلب جديد', 4294967301), "
         "(1099511627778, 1, 0, 'WEBORD', 'طلب آخر', 4294967301)");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Rejecting writes the second log entry of this order and returns that entry's key, which the
    // checks below use to recognise it.
    const Int64 rejected = agent->RejectWebOrder(1099511627777LL);
    TkvcSQLTransaction& transaction = *agent->Transaction();

    TWorlgs log;
    log.LoadOrder(transaction, 1099511627777LL);
    ASSERT_EQ(log.Count(), 2);
    // This refers to an item inside the list, as does the web entry below. Both are read before
    // the list is loaded again further down.
    const TWorlgItem& client = *log.Items(0);
    EXPECT_EQ(client.ID, rejected) << "newest first";
    EXPECT_EQ(client.ClassID, 100);
    // The entry carries -1, the same state that the finished-order test below uses for a rejected
    // order.
    EXPECT_EQ(client.Data, -1);
    // An entry written by the client names the application session and user, where the web entry
    // below names a web session and user.
    EXPECT_EQ(client.AppSession, Session->LoginUser()->SessionID);
    EXPECT_EQ(client.AppUser, Session->UserID());
    EXPECT_EQ(client.UserName(), "Manager");
    EXPECT_EQ(client.Info(), "[Manager] ORVIK");
    const TWorlgItem& web = *log.Items(1);
    EXPECT_EQ(web.WebSession, 4294967301LL);
    EXPECT_EQ(web.WebUser, 21);
    EXPECT_EQ(web.WusrEmail, "sara@example.sa");
    EXPECT_EQ(web.UserName(), "سارة العتيبي");
    // The name stands in brackets, followed by the text the row holds in WorlgGUID.
    EXPECT_EQ(web.Info(), "[سارة العتيبي] WEBORD");
    EXPECT_EQ(web.Note, "طلب جديد");
    // The insert above gives no creation date, yet the entry must have one.
    EXPECT_GT(web.CreateDate, 0);

    // Loading by an entry's own key leaves just that entry in the list, though its order has two.
    log.LoadID(transaction, rejected);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Items(0)->Note, "ERP Rejected [Manager]");
    log.LoadOrder(transaction, 0);
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(TstfListsTest, AZoneReloadsOnlyTheShippersItLists) {
    // The third shipper belongs to site 4, while both zones below belong to site 3. This tells a
    // choice by the zone's list apart from a choice by site.
    Exec("insert into \"WsitShippers\" (\"WshprUUID\", \"WshprSite\", \"WshprName\") values "
         "('a0000000-0000-0000-0000-000000000001', 3, 'أرامكس'), ('a0000000-0000-0000-0000-000000000002', 3, "
         "'سمسا'), ('a0000000-0000-0000-0000-000000000003', 4, 'ناقل')");
    // The first zone holds an array of two shipper keys, one of them from the other site. The
    // second holds null instead of an array, which must load as no shippers and not as all of
    // them.
    Exec("insert into \"WsitZones\" (\"WzonUUID\", \"WzonSite\", \"WzonName\", \"WzonShippers\") values "
         "('b0000000-0000-0000-0000-000000000001', 3, 'الخليج', '{a0000000-0000-0000-0000-000000000001,"
         "a0000000-0000-0000-0000-000000000003}'), ('b0000000-0000-0000-0000-000000000002', 3, 'فارغة', null)");
    TstfAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TkvcSQLTransaction& transaction = *agent->Transaction();
    TWsitShippers shippers;
    // Without a zone argument nothing is filtered, so the shippers of sites 3 and 4 come together.
    shippers.Reload(transaction);
    EXPECT_EQ(ShipperNames(shippers), (std::vector<std::string>{"أرامكس", "سمسا", "ناقل"})) << "every site's";
    shippers.Reload(transaction, "b0000000-0000-0000-0000-000000000001");
    EXPECT_EQ(ShipperNames(shippers), (std::vector<std::string>{"أرامكس", "ناقل"})) << "no zone lists سمسا";
    ASSERT_EQ(shippers.Count(), 2);
    EXPECT_EQ(shippers.Items(1)->UUID, "a0000000-0000-0000-0000-000000000003");
    // The shipper keeps its own site 4 although the zone that lists it is of site 3.
    EXPECT_EQ(shippers.Items(1)->Site, 4);
    shippers.Reload(transaction, "b0000000-0000-0000-0000-000000000002");
    EXPECT_EQ(shippers.Count(), 0) << "a zone without shippers";
    shippers.Reload(transaction, "");
    EXPECT_EQ(shippers.Count(), 0) << "no zone";

    // A text key is bound: one with quotes reaches only its own row.
    Exec("insert into \"WsitShippers\" (\"WshprUUID\", \"WshprSite\", \"WshprName\") values ('x'' or ''1''=''1', "
         "3, 'مفتاح غريب')");
    // The doubled quotes of the insert are stored as single ones, so this is exactly the new row's
    // key. Pasted into the statement as text it would turn the condition into one that holds for
    // every row; the three names read back next show that just one row went.
    EXPECT_TRUE(Session->DeleteID("WsitShippers", "WshprUUID", "x' or '1'='1"));
    shippers.Reload(transaction);
    EXPECT_EQ(ShipperNames(shippers), (std::vector<std::string>{"أرامكس", "سمسا", "ناقل"}));
    EXPECT_FALSE(Session->DeleteID("WsitShippers", "WshprUUID", std::string()));
}

// Needs no database or login: the helper decides from the fields of a record filled in by hand.
TEST(TstfWebOrdersHelper, AnOrderIsFinishedWhenItCanNoLongerBeBilled) {
    struct TCase {
        const char* Name;
        Int64 ID;
        Integer State;
        bool IsDeleted;
        bool IsSynced;
        bool Finished;
    };
    // In each finished case one field alone decides. The deleted and synced rows keep state 2,
    // which by itself is unfinished, and the first row has the open state 1 but the key 0. The
    // other keys are 2^53 + 1, a number that a double cannot hold exactly.
    const TCase cases[] = {
        {"no order", 0, 1, false, false, true},
        {"new", 9007199254740993LL, 1, false, false, false},
        {"accepted", 9007199254740993LL, 2, false, false, false},
        {"rejected", 9007199254740993LL, -1, false, false, true},
        {"deleted", 9007199254740993LL, 2, true, false, true},
        {"synced", 9007199254740993LL, 2, false, true, true},
    };
    for (const TCase& c : cases) {
        // Adds the case's name to a failure message, since the checks of all cases share one line.
        SCOPED_TRACE(c.Name);
        TWebOrdersRec order;
        order.ID = c.ID;
        order.State = c.State;
        order.IsDeleted = c.IsDeleted;
        order.IsSynced = c.IsSynced;
        EXPECT_EQ(TWebOrdersRecHelper::IsFinished(order), c.Finished);
    }
}
