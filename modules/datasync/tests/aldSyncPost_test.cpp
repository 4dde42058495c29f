// The Aldelo synchroniser's run and posting over the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h: an output tax of 15 % on class 4,
// materials 3 "سكر" and 6 "أرز" of that class, the sale kind 32) with the
// data-sync project. Each point's store is an SQLite file of the Aldelo
// tables under a root of the test's own: "<root>/<host>/aldelo/data.mdb".
// The orders and sessions go in at the point as Aldelo writes them; psql
// reads what was staged and posted.

#include "modules/datasync/syncers/aldSyncUtils.h"
#include "modules/datasync/tests/aldStoreTesting.h"
#include "modules/datasync/tests/dasPostingTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class TaldPostTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    // The same text is passed to RegisterAgents in BeforeLogIn; change both together.
    std::string ClassName() const override { return "TaldPostTestDasAgent"; }
};

enum : Integer {
    // BeforeLogIn and AddPoint write these numbers as literals in their SQL, so a change here must
    // be made there too. The enum is based on Integer, which lets the names be passed as ids
    // directly.
    aldAccCash = 600,
    aldAccDiff = 602,
    aldEmployee = 701,
    aldCashier = 702,
    aldVoucherKind = 45,
    aldUnit = 50
};

// Joins the two sides of an exchange. A test adds points with AddPoint, fills their stores with
// Order and Session, runs a TaldSyncer, then reads the firm through Psql and the stores through
// AtPoint. GoogleTest makes a new object for each test, so the root, the connections and the
// discount counter start afresh.
class TaldPostTest : public dastest::TPostingFirmTest {
public:
    void BeforeLogIn() override {
        // The same root that Path builds on, so the synchroniser and the test open the same files.
        aldSyncUtils::SetStoreRoot(Root.Path().string());
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TaldPostTestDasAgent>("TaldPostTestDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (602, 'فروقات النقاط'), "
            "(701, 'محمد العتيبي'), (702, 'سالم الدوسري')");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        // Only material 3 gets a unit: number 0 with exchange 1. That is why staged lines of
        // material 3 carry unit 50 and those of material 6 carry none.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuUnity\", \"MtuNumber\", \"MtuExchange\") values (3, 50, 0, "
            "1)");
        // The object serves only to write out a voucher kind's initial options as text; that text
        // goes into MunOptions, quoted by SQLStr.
        std::unique_ptr<TVoucherMuniment> kind = rtl::New<TVoucherMuniment>();
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
            "\"MunCategory\", \"MunOptions\") values (45, 'قيد فروقات الصندوق', 'Vouchers', false, 0, '', " +
            prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }

    // A point of the firm on vHost (hour shift 3), with the sale kind when vSale.
    void AddPoint(Integer vID, const std::string& vName, const std::string& vHost, bool vSale) {
        // The points differ only in id, name, host and sale kind. They share warehouse 101, branch
        // 71, cash account 600, difference account 602, voucher kind 45 and employee group 20,
        // which the expected rows below rely on. Both texts are placed between quotes as they are,
        // so they must hold no single quote.
        Run("insert into \"AldPoses\" (\"AdpID\", \"AdpName\", \"AdpHost\", \"AdpWarehouse\", \"AdpBranch\", "
            "\"AdpAccCash\", \"AdpAccDiff\", \"AdpAccSale\", \"AdpSaleMuniment\", \"AdpVouMuniment\", \"AdpHourShift\", "
            "\"AdpEmpGroup\") values (" +
            std::to_string(vID) + ", '" + vName + "', '" + vHost + "', 101, 71, 600, 602, " +
            std::to_string(stctest::accCustomer) + ", " + (vSale ? "32" : "null") + ", 45, 3, 20)");
    }
    // The point's store as Aldelo keeps it.
    TkvcSQLiteConnection& Store(const std::string& vHost) {
        // A reference to the map's slot, which is created empty for a new host. The first call
        // fills it; later calls return the same open connection.
        std::unique_ptr<TkvcSQLiteConnection>& store = FStores[vHost];
        if (store) return *store;
        // Calling Store for a host without a database creates one. A test that expects the run to
        // create it must therefore not call Store, Order, Session or AtPoint for that host before
        // the run.
        if (!std::filesystem::exists(Path(vHost))) {
            store = aldtest::MakeStore(Path(vHost));
        } else {
            // The file is already there, for instance made by a run from the template, so it is
            // only opened; MakeStore would fail on the existing tables.
            store = rtl::New<TkvcSQLiteConnection>();
            store->SetResource(Path(vHost));
            store->Connect();
        }
        return *store;
    }
    std::string Path(const std::string& vHost) const { return Root.File(vHost) + "/aldelo/data.mdb"; }
    std::string AtPoint(const std::string& vHost, const std::string& vSQL) {
        return aldtest::StoreText(Store(vHost), vSQL);
    }
    // An order of the point, its lines "material:qnt:price:discount[:discount text]".
    void Order(const std::string& vHost, Integer vID, const char* vMoment, Integer vCustomer, Integer vEmployee,
               const char* vDue, const char* vDiscount, std::initializer_list<const char*> vLines) {
        TkvcSQLiteConnection& store = Store(vHost);
        // The values follow the column order of OrderHeaders. Customer 0 is written as null, the
        // station is 4 throughout, and the last null leaves GlobalID unset, so the order counts as
        // not yet imported.
        store.Execute("insert into OrderHeaders values (" + std::to_string(vID) + ", '" + vMoment + "', " +
                      std::to_string(vEmployee) + ", 4, " + (vCustomer != 0 ? std::to_string(vCustomer) : "null") +
                      ", " + vDue + ", " + vDiscount + ", null)");
        for (const char* line : vLines) {
            const std::vector<std::string> parts = Split(line);
            std::string discountID = "null";
            // A fifth part is the discount's text and needs a Discounts row: "3:3:10:3:خصم
            // الموظفين" is material 3, quantity 3, price 10, discount 3 and the text. A line of
            // four parts, such as "6:1:11.5:0", keeps DiscountID null.
            if (parts.size() > 4) {
                // One counter serves all points and orders of a test, so a discount id is never
                // used twice in one store.
                discountID = std::to_string(++FDiscount);
                store.Execute("insert into Discounts values (" + discountID + ", '" + parts[4] + "')");
            }
            // OrderTransactionID is left out, so SQLite numbers the lines in the order they are
            // inserted.
            store.Execute("insert into OrderTransactions (OrderID, MenuItemID, Quantity, MenuItemUnitPrice, "
                          "DiscountAmountUsed, DiscountID) values (" +
                          std::to_string(vID) + ", " + parts[0] + ", " + parts[1] + ", " + parts[2] + ", " + parts[3] +
                          ", " + discountID + ")");
        }
    }
    void Session(const std::string& vHost, Integer vID, Integer vEmployee, const char* vIn, const char* vOut,
                 const char* vDiscrepancy) {
        // Only the ids, the times and the discrepancy vary; the drawer's amounts stay 500 and
        // 507.5. A session with "-2.25" therefore shows that the discrepancy is taken from its own
        // column and not worked out from the amounts. A null vOut leaves SignOutDateTime null: the
        // cashier is still signed in.
        Store(vHost).Execute("insert into RegisterCashiers values (" + std::to_string(vID) + ", " +
                             std::to_string(vEmployee) + ", 1, '" + vIn + "', 500, " +
                             (vOut != nullptr ? "'" + std::string(vOut) + "'" : std::string("null")) + ", 507.5, " +
                             vDiscrepancy + ", 'عجز الدرج', 702, 4, null)");
    }
    static std::vector<std::string> Split(const std::string& vText) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            const size_t colon = vText.find(':', start);
            // Without a further colon the rest of the text is the last part, so the result has one
            // part more than there are colons. Empty parts are kept, and an empty text gives one
            // empty part.
            parts.push_back(vText.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos) return parts;
            start = colon + 1;
        }
    }

    kvtest::ScopedUserFolders Folders;
    // Declared before FStores on purpose: members are destroyed in reverse order, so the store
    // connections close before the folder with their files goes.
    kvtest::TempDir Root;
    std::map<std::string, std::unique_ptr<TkvcSQLiteConnection>> FStores;
    Integer FDiscount = 0;
};

} // namespace

// Five points in different states go through a single run, which shows that trouble at one does
// not stop the others. Then the marks in point 2's store are cleared and a second run must find
// its staged rows again.
TEST_F(TaldPostTest, ARunStagesEachPointsNewRowsOnceAndLeavesAPointWithAnOpenCashierAlone) {
    // Point 2: two orders and a void of the second; a session signed in at
    // 01:00 on 5 May; point 4 still has a cashier signed in; point 3's share
    // holds no database yet; point 5 does not answer; point 6 names no host.
    AddPoint(2, "مطعم العليا", "127.0.0.2", false);
    AddPoint(3, "مطعم الملقا", "127.0.0.3", false);
    AddPoint(4, "مطعم الورود", "127.0.0.4", false);
    // No folder is made for this host, unlike point 3, whose folder stands without a database. The
    // first is logged as not found, the second gets a new database.
    AddPoint(5, "مطعم النخيل", "pos-9.invalid", false);
    AddPoint(6, "مطعم الخليج", "../../etc", false);
    // The lines add up to the amount due: 3 at 10 less 3 is 27, and 27 plus 11.5 is 38.5. The cash
    // discount of 2 is held apart from them.
    Order("127.0.0.2", 11, "2024-05-05 02:30:00", stctest::accCustomer, aldEmployee, "38.5", "2",
          {"3:3:10:3:خصم الموظفين", "6:1:11.5:0"});
    // Customer 0 becomes null in the store, which covers an order without an account.
    Order("127.0.0.2", 12, "2024-05-05 12:00:00", 0, aldEmployee, "20", "0", {"3:2:10:0"});
    Store("127.0.0.2").Execute("insert into OrderVoidLogs values (1, 12, 'طلب ملغى بطلب العميل', null)");
    Session("127.0.0.2", 7, aldCashier, "2024-05-05 01:00:00", "2024-05-05 09:00:00", "7.5");
    Order("127.0.0.4", 41, "2024-05-05 10:00:00", 0, aldEmployee, "10", "0", {"3:1:10:0"});
    // The null sign-out is what keeps point 4 open.
    Session("127.0.0.4", 1, aldCashier, "2024-05-05 08:00:00", nullptr, "0");
    std::filesystem::create_directories(Root.File("127.0.0.3") + "/aldelo");
    // Group 20 is the employee group AddPoint gives each point; its two members are the employees
    // expected in the new database.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (20, '{701,702}')");
    kvtest::TempDir templates;
    // The returned connection is dropped at once, so the template is closed before the run uses
    // it.
    aldtest::MakeStore(templates.File("aldTemplate.mdb"));

    TaldSyncer syncer;
    // The template's name is set before Init and ExecAldelo, as the active list is in the second
    // run below.
    syncer.FTemplateName = templates.File("aldTemplate.mdb");
    syncer.Init();
    syncer.ExecAldelo();

    // concat_ws skips nulls, which shortens some rows. Order 12 has no account, so 701 follows its
    // date directly; order 11 has no void text, so its row ends with f.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"AdbRefID\", \"AdbPos\", \"AdbDate\"::date, "
                   "\"AdbBilDate\", \"AdbAccount\", \"AdbEmployee\", \"AdbDue\", \"AdbDiscount\", \"AdbWarehouse\", "
                   "\"AdbBranch\", \"AdbIsVoid\", \"AdbVoidText\"), ' ' order by \"AdbRefID\") from \"AldBills\""),
              "11|2|2024-05-04|2024-05-05 02:30:00|501|701|38.5000|2.0000|101|71|f "
              "12|2|2024-05-05|2024-05-05 12:00:00|701|20.0000|0.0000|101|71|t|طلب ملغى بطلب العميل")
        << "02:30 less three hours is the 4th; the void marks its order in the same exchange";
    // The unit goes through coalesce because concat_ws would drop a null and shift the later
    // fields; 0 here means no unit. The discount text stands last, so a null one simply leaves
    // nothing.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"AdbRefID\", \"AdtmNumber\", \"AdtmElement\", "
                   "coalesce(\"AdtmUnity\", 0), \"AdtmSize\", \"AdtmQnt\", \"AdtmPrice\", \"AdtmDiscount\", "
                   "\"AdtmDiscountText\"), ' ' order by \"AdbRefID\", \"AdtmNumber\") from \"AdbItems\" join "
                   "\"AldBills\" on \"AdbID\" = \"AdtmMaster\""),
              "11|0|3|50|1|3.0000|10.0000|3.0000|خصم الموظفين 11|1|6|0|1|1.0000|11.5000|0.0000 "
              "12|0|3|50|1|2.0000|10.0000|0.0000")
        << "lines from 0 in each order, the base unit, no discount text where none";
    // An order whose GlobalID is still null makes the joined text null, and group_concat leaves it
    // out. An unmarked order thus shows as a shorter list and fails the comparison.
    EXPECT_EQ(AtPoint("127.0.0.2", "select group_concat(OrderID || ':' || GlobalID, ' ') from OrderHeaders"),
              Psql("select string_agg(\"AdbRefID\" || ':' || \"AdbID\", ' ' order by \"AdbRefID\") from \"AldBills\""))
        << "every imported order carries its staged id";
    // The void's row is marked with 0 and not with a staged id.
    EXPECT_EQ(AtPoint("127.0.0.2", "select GlobalID from OrderVoidLogs"), "0");
    // 01:00 on the 5th less the three hours of the shift is 22:00 on the 4th; the date is kept as
    // midnight of that day.
    EXPECT_EQ(Psql("select concat_ws('|', \"AdcRefID\", \"AdcDate\", \"AdcEmployee\", \"AdcDiscrepancy\", \"AdcNote\", "
                   "\"AdcManager\") from \"AldCashiers\""),
              "7|2024-05-04 00:00:00|702|7.5000|عجز الدرج|702")
        << "signed in at 01:00, the session belongs to the 4th";
    EXPECT_TRUE(Log->Holds("Pos[مطعم الورود] still open"));
    EXPECT_EQ(AtPoint("127.0.0.4", "select count(*) from OrderHeaders where GlobalID is null"), "1")
        << "nothing is read from a point while a cashier is signed in";
    EXPECT_EQ(Psql("select count(*) from \"AldBills\" where \"AdbPos\" = 4"), "0");
    EXPECT_TRUE(Log->Holds("File Not Found: " + Path("pos-9.invalid")));
    EXPECT_TRUE(Log->Holds("Pos[مطعم الخليج]: \"../../etc\" is not a host name"));
    // The new database came from the template and got the master data first.
    ASSERT_TRUE(std::filesystem::exists(Path("127.0.0.3")));
    // The file's existence has to be asserted first, since AtPoint would itself make a database
    // that is not there, with no employees in it.
    EXPECT_EQ(AtPoint("127.0.0.3", "select group_concat(EmployeeID, ',') from EmployeeFiles"), "701,702");

    // The store's commit of an exchange failed: its marks are gone, the
    // staged rows not. The next run stages nothing twice and marks again.
    const std::string staged = Psql("select \"AdbID\" from \"AldBills\" where \"AdbRefID\" = 11");
    // Only order 11 loses its mark, while order 12 keeps its own, so the next run meets a marked
    // and an unmarked order side by side.
    Store("127.0.0.2").Execute("update OrderHeaders set GlobalID = null where OrderID = 11");
    Store("127.0.0.2").Execute("update RegisterCashiers set GlobalID = null");
    TaldSyncer again;
    // Only point 2 is listed, the one whose marks were cleared.
    again.FActiveList = {2};
    again.Init();
    again.ExecAldelo();
    // The counts are those of the first run: two orders, three lines (two of order 11, one of
    // order 12) and one session.
    EXPECT_EQ(Psql("select count(*) || '/' || (select count(*) from \"AdbItems\") || '/' || (select count(*) from "
                   "\"AldCashiers\") from \"AldBills\""),
              "2/3/1");
    // The mark must be the id staged the first time, so the run has to find the existing row
    // instead of adding another.
    EXPECT_EQ(AtPoint("127.0.0.2", "select GlobalID from OrderHeaders where OrderID = 11"), staged);
    EXPECT_EQ(AtPoint("127.0.0.2", "select GlobalID from RegisterCashiers"),
              Psql("select \"AdcID\" from \"AldCashiers\""));
}

// Covers how staged orders are gathered into bills, and that nothing is posted while another
// client holds the posting lock.
TEST_F(TaldPostTest, ADayOfAPointsOrdersIsOneBillItsDiscrepanciesOneVoucherAndVoidedOrdersStay) {
    // Point 2 has sale kind 32; point 3 has none, so its order can be staged but not posted.
    AddPoint(2, "مطعم العليا", "127.0.0.2", true);
    AddPoint(3, "مطعم الملقا", "127.0.0.3", false);
    // Two orders of the 4th for one customer and employee, one for another
    // customer, one voided.
    Order("127.0.0.2", 11, "2024-05-05 02:30:00", stctest::accCustomer, aldEmployee, "38.5", "2",
          {"3:3:10:3:خصم الموظفين", "6:1:11.5:0"});
    // 20:00 on the 4th and 02:30 on the 5th fall on the same day: less three hours they are 17:00
    // and 23:30 on the 4th.
    Order("127.0.0.2", 12, "2024-05-04 20:00:00", stctest::accCustomer, aldEmployee, "20", "0.5", {"3:2:10:0"});
    Order("127.0.0.2", 13, "2024-05-04 21:00:00", stctest::accSupplier, aldEmployee, "27", "0", {"3:3:10:3"});
    Order("127.0.0.2", 14, "2024-05-04 22:00:00", stctest::accCustomer, aldEmployee, "10", "0", {"3:1:10:0"});
    Store("127.0.0.2").Execute("insert into OrderVoidLogs values (1, 14, 'خطأ', null)");
    Session("127.0.0.2", 7, aldEmployee, "2024-05-05 01:00:00", "2024-05-05 09:00:00", "7.5");
    // This session belongs to the 5th (09:00 less three hours is 06:00) and the one before to the
    // 4th. The single voucher expected below therefore spans two days.
    Session("127.0.0.2", 8, aldCashier, "2024-05-05 09:00:00", "2024-05-05 18:00:00", "-2.25");
    Order("127.0.0.3", 31, "2024-05-05 12:00:00", 0, aldEmployee, "10", "0", {"3:1:10:0"});

    // Another client posting now: the run stages, posts nothing.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    // PostgreSQL grants an advisory lock again to the session that already holds it, so it must be
    // taken over a second connection to keep the run out. It stays held until the unlock below.
    EXPECT_EQ(vqetest::Scalar(*other, "select 'held' from pg_advisory_lock(-72, -1)"), "held");
    TaldSyncer().Execute();
    EXPECT_TRUE(Log->Holds("AldData Lock Fail"));
    // No bill, but five staged orders: four of point 2 and one of point 3. Staging does not wait
    // for the lock.
    EXPECT_EQ(Bills() + "/" + Psql("select count(*) from \"AldBills\""), "0/5");
    // The cast to text gives "true" where a plain boolean would print as "t". The function returns
    // false if this session did not hold the lock.
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-72, -1)::text"), "true");

    TaldSyncer().Execute();
    // Two bills: orders 11 and 12 share one, order 13 has another customer and gets its own. The
    // test stops here on a mismatch, because the queries below build on a bill's id.
    ASSERT_EQ(Bills(), "2") << ::testing::PrintToString(Log->Drained());
    const std::string day = Psql("select \"AdbBill\" from \"AldBills\" where \"AdbRefID\" = 11");
    EXPECT_EQ(Psql("select \"AdbBill\" from \"AldBills\" where \"AdbRefID\" = 12"), day) << "one bill for the day";
    // The cash discounts 2 and 0.5 make 2.5, which the bill keeps as a negative amount.
    EXPECT_EQ(Psql("select concat_ws('|', \"BilMuniment\", \"BilDate\"::date, \"BilAccount\", \"BilAccDealer\", "
                   "\"BilWarehouse\", \"BilBranch\", \"BilDiscount\") from \"Bills\" where \"BilID\" = " +
                   day),
              "32|2024-05-04|501|701|101|71|-2.5000")
        << "the bill's discount is the orders' cash discounts";
    // Material 3 comes from both orders: 3 at 10 less 3 is 27, 2 at 10 is 20, and 47 over 5 pieces
    // gives the price 9.4. Material 6 comes from order 11 alone.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmCredit\", \"BtmPrice\"), ' ' order by "
                   "\"BtmElement\") from \"BilItems\" where \"BtmMaster\" = " +
                   day),
              "3|5.0000|9.4 6|1.0000|11.5")
        << "lines summed per material: 5 sugar for 47.00";
    EXPECT_EQ(Psql("select concat_ws('|', \"BtmPrice\"::numeric(18,4), \"BilAccount\") from \"BilItems\" join \"Bills\" "
                   "on \"BilID\" = \"BtmMaster\" where \"BilID\" = (select \"AdbBill\" from \"AldBills\" where "
                   "\"AdbRefID\" = 13)"),
              "9.0000|502")
        << "3 at 10.00 less 3.00 is 9.0000 each";
    EXPECT_EQ(Psql("select \"AdbBill\" is null from \"AldBills\" where \"AdbRefID\" = 14"), "t")
        << "a voided order is never posted";
    EXPECT_TRUE(Log->Holds("Pos [مطعم الملقا] ................. Invalid Sale Muniment"));
    EXPECT_EQ(Psql("select count(*) from \"AldBills\" where \"AdbPos\" = 3 and \"AdbBill\" is null"), "1");
    // The sign of the discrepancy picks the sides. 7.5 debits cash 600 and credits 602; -2.25
    // debits 602 and credits 600 with 2.25, so no amount is negative. The dealer on each pair of
    // lines is the session's employee.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"ItmAccount\", \"ItmDebit\", \"ItmCredit\", \"ItmAccDealer\"), "
                   "' ' order by \"ItmNumber\") from \"VouItems\" join \"Vouchers\" on \"VouID\" = \"ItmMaster\" where "
                   "\"VouMuniment\" = 45"),
              "600|7.5|0|701 602|0|7.5|701 602|2.25|0|702 600|0|2.25|702")
        << "one voucher for the point's discrepancies";
    // Both counts are needed: distinct skips nulls, so "1" alone would also come out if one
    // session had no voucher.
    EXPECT_EQ(Psql("select count(distinct \"AdcVoucher\") || '/' || count(*) filter (where \"AdcVoucher\" is null) "
                   "from \"AldCashiers\""),
              "1/0");
    // One voucher for each of the two bills and one for the discrepancies.
    EXPECT_EQ(VouchersBalance(), "3 vouchers, 0 unbalanced");

    TaldSyncer().Execute();
    EXPECT_EQ(Bills(), "2") << "a second run finds nothing left to post";
}

namespace {

// The tables of a store and their columns with their declared types, one line each.
std::string AldTableColumns(TkvcSQLiteConnection& vStore) {
    // Gives lines such as "Discounts(DiscountID integer, DiscountText varchar(50))". Tables are
    // sorted by name, so the order they were created in does not count, while columns keep their
    // place in the table, so a moved column shows as a difference. Check constraints are not part
    // of the text.
    return aldtest::StoreText(
        vStore, "select group_concat(t.name || '(' || (select group_concat(c.name || ' ' || c.type, ', ') from "
                "pragma_table_info(t.name) c) || ')', char(10)) from (select name from sqlite_master where type = "
                "'table' order by name) t");
}

} // namespace

// The template the build makes, installed by the modules' install rules into
// a new prefix: it stands in bin/templates where the client looks for it,
// holds every table and column of the exchange, and a point whose share has
// no database yet gets one made from it with the master data; the orders the
// point then writes into it are read through it, staged and posted.
TEST_F(TaldPostTest, ANewInstallsTemplateMakesAPointsDatabaseWhoseOrdersAreReadAndPosted) {
    const kvtest::TempDir prefix;
    int status = 0;
    // CMake runs the install rules as a script. The prefix must stand before -P, as CMake sets
    // only the variables defined ahead of the script. RunTool fills status and returns the output,
    // which the assertions print on failure.
    const std::string installed = kvtest::RunTool(
        {"cmake", "-DCMAKE_INSTALL_PREFIX=" + prefix.Path().string(), "-P", KV_MODULES_INSTALL_RULES}, status);
    ASSERT_EQ(status, 0) << installed;
    const std::string relative = "templates/aldTemplate.mdb";
    // Compares the tail of the client's path with the relative name, since the folder before it
    // depends on where the program runs.
    ASSERT_EQ(aldSyncUtils::TemplateName().substr(aldSyncUtils::TemplateName().size() - relative.size()), relative)
        << "the client looks in templates/ beside itself";
    const std::string shipped = prefix.File("bin/" + relative);
    ASSERT_TRUE(std::filesystem::is_regular_file(shipped)) << installed;
    {
        SCOPED_TRACE("the template's tables are the exchange's");
        std::unique_ptr<TkvcSQLiteConnection> shippedStore = rtl::New<TkvcSQLiteConnection>();
        shippedStore->SetResource(shipped);
        // Set before Connect, as the shipped file itself is to be read and not a new empty one.
        shippedStore->SetAutoCreate(false);
        shippedStore->Connect();
        const kvtest::TempDir folder;
        std::unique_ptr<TkvcSQLiteConnection> exchange = aldtest::MakeStore(folder.File("data.mdb"));
        // Compared with a store made from the test's own schema lists, so a change to those lists
        // must be made in the template as well.
        EXPECT_EQ(AldTableColumns(*shippedStore), AldTableColumns(*exchange));
        EXPECT_EQ(aldtest::StoreText(*shippedStore, "select count(*) from OrderHeaders"), "0") << "no rows";
    }

    AddPoint(3, "مطعم الملقا", "127.0.0.3", true);
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgItems\") values (20, '{701,702}')");
    // Only the folder is made; the database has to come from the run.
    std::filesystem::create_directories(Root.File("127.0.0.3") + "/aldelo");
    {
        TaldSyncer syncer;
        syncer.FTemplateName = shipped;
        syncer.Execute();
    }
    // Must come before AtPoint, which would otherwise make the database itself and hide that the
    // run did not.
    ASSERT_TRUE(std::filesystem::exists(Path("127.0.0.3"))) << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(AtPoint("127.0.0.3", "select group_concat(EmployeeID, ',') from EmployeeFiles"), "701,702")
        << "the new database got the master data first";
    EXPECT_EQ(Bills(), "0");

    // The point's program writes a day's orders into the database it was given.
    Order("127.0.0.3", 31, "2024-05-05 02:30:00", stctest::accCustomer, aldEmployee, "38.5", "2",
          {"3:3:10:3:خصم الموظفين", "6:1:11.5:0"});
    // Both orders go through the connection AtPoint opened on the database the run made. Order
    // inserts headers by position, so the template's columns must stand in the same order as the
    // test schema's.
    Order("127.0.0.3", 32, "2024-05-04 20:00:00", stctest::accCustomer, aldEmployee, "20", "0.5", {"3:2:10:0"});
    {
        TaldSyncer syncer;
        syncer.FTemplateName = shipped;
        // The database exists by now, so this run reads it; the orders must come through and the
        // file must not be made anew.
        syncer.Execute();
    }
    EXPECT_EQ(AtPoint("127.0.0.3", "select group_concat(OrderID || ':' || GlobalID, ' ') from OrderHeaders"),
              Psql("select string_agg(\"AdbRefID\" || ':' || \"AdbID\", ' ' order by \"AdbRefID\") from \"AldBills\""))
        << "each order read through the template's tables carries its staged id";
    ASSERT_EQ(Bills(), "1") << ::testing::PrintToString(Log->Drained());
    const std::string bill = Psql("select \"AdbBill\" from \"AldBills\" where \"AdbRefID\" = 31");
    EXPECT_EQ(Psql("select \"AdbBill\" from \"AldBills\" where \"AdbRefID\" = 32"), bill) << "one bill for the day";
    EXPECT_EQ(Psql("select concat_ws('|', \"BilMuniment\", \"BilDate\"::date, \"BilAccount\", \"BilAccDealer\", "
                   "\"BilWarehouse\", \"BilBranch\", \"BilDiscount\") from \"Bills\" where \"BilID\" = " +
                   bill),
              "32|2024-05-04|501|701|101|71|-2.5000");
    // 3 at 10.00 less 3.00 and 2 at 10.00: 5 sugar for 47.00, 9.40 each; one rice at 11.50.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BtmElement\", \"BtmCredit\", \"BtmPrice\"), ' ' order by "
                   "\"BtmElement\") from \"BilItems\" where \"BtmMaster\" = " +
                   bill),
              "3|5.0000|9.4 6|1.0000|11.5");
    // Only the bill's voucher: no session was written, so there is no discrepancy to post.
    EXPECT_EQ(VouchersBalance(), "1 vouchers, 0 unbalanced");
}

namespace {

// An order the firm cannot post: what it sells and its cash discount, what
// breaks the firm before the run and mends it after, and the reason logged.
struct TaldRefusedOrder {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* Title;
    // Written in the form billOf gives in the test: date, account and discount, then the bill's
    // lines, then " / " and the voucher's lines.
    const char* Posted; // its bill and voucher posted once mended
    // In the form Order takes, "material:qnt:price:discount".
    const char* Line;
    const char* Discount;
    // Compared with the end of the log line, so it holds the message names and the bracketed
    // details exactly as they are logged.
    const char* Reason;
    // Both get the running test, so they can reach its Agent and its Run. Break is called after
    // the orders are written and before the first run, Mend between the first and the second.
    std::function<void(TaldPostTest&)> Break, Mend;
};

void aldSetSaleDiscountAccount(TaldPostTest& vTest, Integer vAccount) {
    TstcBaseBillMuniment* kind = vTest.Agent->FindBilMuniment(stctest::kindSale);
    // A failed ASSERT leaves only this function, not the test that called it; the test therefore
    // asks HasFatalFailure after Break. The account is changed on the kind the agent holds, with
    // no SQL run, and 0 stands for no account.
    ASSERT_NE(kind, nullptr);
    kind->SetAccDiscount(vAccount);
}

// TaldPostTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second fixture base.
class TaldRefusedOrderTest : public TaldPostTest, public ::testing::WithParamInterface<TaldRefusedOrder> {};

} // namespace

// A run where one order cannot be posted: its day's other order and the
// orders of other days and of another point post, each bill and its voucher
// as alone, the discrepancies too; the bad order is logged with its point,
// staged id and reason and left waiting, and once the firm is mended the
// next run posts it, once.
TEST_P(TaldRefusedOrderTest, IsLoggedAndLeftWaitingWhileTheRunsOtherOrdersPostAndPostsOnceMended) {
    const TaldRefusedOrder& refused = GetParam();
    AddPoint(2, "مطعم العليا", "127.0.0.2", true);
    AddPoint(3, "مطعم الملقا", "127.0.0.3", true);
    // Order 21 is the one that cannot be posted. Its amount due is 20 in every case, as each case
    // sells 2 at 10.
    Order("127.0.0.2", 21, "2024-05-06 12:00:00", stctest::accCustomer, aldEmployee, "20", refused.Discount,
          {refused.Line});
    // Same day, customer and employee as order 21, so the two would normally share a bill. That
    // makes it the order most easily held back by the bad one.
    Order("127.0.0.2", 22, "2024-05-06 13:00:00", stctest::accCustomer, aldEmployee, "20", "0", {"3:2:10:0"});
    Order("127.0.0.2", 23, "2024-05-07 12:00:00", stctest::accCustomer, aldEmployee, "11.5", "0", {"6:1:11.5:0"});
    Session("127.0.0.2", 7, aldCashier, "2024-05-06 09:00:00", "2024-05-06 18:00:00", "-2.25");
    Order("127.0.0.3", 31, "2024-05-06 12:00:00", stctest::accSupplier, aldEmployee, "30", "0", {"3:3:10:0"});
    refused.Break(*this);
    if (HasFatalFailure()) return;

    TaldSyncer().Execute();
    const std::string bad = Psql("select \"AdbID\" from \"AldBills\" where \"AdbRefID\" = 21");
    EXPECT_TRUE(Log->Holds("ald Pos-2 [مطعم العليا] {" + bad + "} left waiting: " + refused.Reason))
        << ::testing::PrintToString(Log->Drained());
    // Joining a boolean to text writes it as true or false, so each entry says whether that order
    // has a bill.
    EXPECT_EQ(Psql("select string_agg(\"AdbRefID\" || ':' || (\"AdbBill\" is not null), ' ' order by \"AdbRefID\") "
                   "from \"AldBills\""),
              "21:false 22:true 23:true 31:true");
    ASSERT_EQ(Bills(), "3");
    // Each good order's bill and voucher, line by line.
    const auto billOf = [this](Integer vRef) {
        // The order leads to its bill and the bill to its voucher through VouRefID. Use it only
        // for an order already posted: without a bill id the condition at the end of the query has
        // no value.
        const std::string bill =
            Psql("select \"AdbBill\" from \"AldBills\" where \"AdbRefID\" = " + std::to_string(vRef));
        return Psql("select concat_ws('|', \"BilDate\"::date, \"BilAccount\", \"BilDiscount\") || ' ' || (select "
                    "string_agg(concat_ws('|', \"BtmElement\", \"BtmCredit\", \"BtmPrice\"), ' ' order by "
                    "\"BtmNumber\") from \"BilItems\" where \"BtmMaster\" = \"BilID\") || ' / ' || (select "
                    "string_agg(concat_ws('|', \"ItmAccount\", \"ItmDebit\", \"ItmCredit\"), ' ' order by "
                    "\"ItmNumber\") from \"VouItems\" join \"Vouchers\" on \"VouID\" = \"ItmMaster\" where "
                    "\"VouRefID\" = \"BilID\") from \"Bills\" where \"BilID\" = " +
                    bill);
    };
    // 2 at 10 make 20, debited to the customer 501 and credited to the sales account 510.
    EXPECT_EQ(billOf(22), "2024-05-06|501|0.0000 3|2.0000|10 / 501|20|0 510|0|20")
        << "posted alone, apart from the day's bad order";
    EXPECT_EQ(billOf(23), "2024-05-07|501|0.0000 6|1.0000|11.5 / 501|11.5|0 510|0|11.5");
    EXPECT_EQ(billOf(31), "2024-05-06|502|0.0000 3|3.0000|10 / 502|30|0 510|0|30");
    // -2.25 debits the difference account 602 and credits cash 600.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"ItmAccount\", \"ItmDebit\", \"ItmCredit\"), ' ' order by "
                   "\"ItmNumber\") from \"VouItems\" join \"Vouchers\" on \"VouID\" = \"ItmMaster\" where "
                   "\"VouMuniment\" = 45"),
              "602|2.25|0 600|0|2.25")
        << "the discrepancies post after the bills";
    // Three bills' vouchers and the one for the discrepancies.
    EXPECT_EQ(VouchersBalance(), "4 vouchers, 0 unbalanced");

    refused.Mend(*this);
    TaldSyncer().Execute();
    // Order 21 gets a bill of its own; the bill already made for order 22 is not extended.
    ASSERT_EQ(Bills(), "4") << ::testing::PrintToString(Log->Drained());
    EXPECT_EQ(billOf(21), refused.Posted);
    TaldSyncer().Execute();
    EXPECT_EQ(Bills(), "4") << "posted once";
    // The mended order adds exactly one voucher to the four, and the further run adds none.
    EXPECT_EQ(VouchersBalance(), "5 vouchers, 0 unbalanced");
}

namespace {

// Three reasons for a refusal: a cash discount with no account to take it, a material the firm
// does not have, and a material whose class has no accounts. In the first case the voucher has
// four lines: 20 from 501 to 510 for the sale, then 2 from 530 to 501 for the discount.
const TaldRefusedOrder aldRefusedOrders[] = {
        TaldRefusedOrder{"BillDiscountWithoutAccount",
                         "2024-05-06|501|-2.0000 3|2.0000|10 / 501|20|0 510|0|20 530|2|0 501|0|2", "3:2:10:0", "2",
                         "stocks->msgEmptyAccount [stocks->msgDiscount]",
                         [](TaldPostTest& vTest) { aldSetSaleDiscountAccount(vTest, 0); },
                         [](TaldPostTest& vTest) { aldSetSaleDiscountAccount(vTest, stctest::accDiscount); }},
        TaldRefusedOrder{"UnknownMaterial", "2024-05-06|501|0.0000 999|2.0000|10 / 501|20|0 510|0|20", "999:2:10:0",
                         "0", "stocks->msgEmptyAccount [1] ", [](TaldPostTest&) {},
                         [](TaldPostTest& vTest) {
                             // The material is unknown from the start, so Break has nothing to do
                             // and Mend adds it. Its id must be the 999 that the order's line
                             // names.
                             vTest.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", "
                                       "\"MatCostWay\") values (999, 'عسل سدر', 4, 0)");
                         }},
        TaldRefusedOrder{"ClassWithoutAccount", "2024-05-06|501|0.0000 7|2.0000|10 / 501|20|0 510|0|20",
                         "7:2:10:0", "0", "stocks->msgEmptyAccount [1] ",
                         [](TaldPostTest& vTest) {
                             // The class comes first because the tax rows and the material below
                             // refer to it by its id 9. Its account columns are left out, which is
                             // what stops the posting.
                             vTest.Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (9, "
                                       "'بلا حسابات')");
                             // Both taxes have rate 0, so the voucher expected after mending holds
                             // the plain 20 without a tax line.
                             vTest.Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values "
                                       "(9, 8, 0), (9, 9, 0)");
                             vTest.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", "
                                       "\"MatCostWay\") values (7, 'تمر', 9, 0)");
                         },
                         [](TaldPostTest& vTest) {
                             // 510 is the account credited in this case's Posted text, so the two
                             // must agree.
                             vTest.Run("update \"MatClasses\" set \"MtcsAccSale\" = 510, \"MtcsAccBuy\" = 511, "
                                       "\"MtcsAccRejectSale\" = 512 where \"MtcsID\" = 9");
                         }},
};

std::string aldRefusedOrderName(const ::testing::TestParamInfo<TaldRefusedOrder>& vInfo) {
    // Without this function GoogleTest would number the cases; with it a failure names its case,
    // for example UnknownMaterial.
    return vInfo.param.Title;
}

} // namespace

// Makes one test of each entry in the table, so a new case needs only a new entry there.
INSTANTIATE_TEST_SUITE_P(Orders, TaldRefusedOrderTest, ::testing::ValuesIn(aldRefusedOrders), aldRefusedOrderName);
