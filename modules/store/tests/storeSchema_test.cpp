// The store's schema project (resource/store.psq) merged after the core,
// accounting, services, stock and orders projects into a firm database: its
// tables, views and routines, a second run that changes nothing, keys the
// database gives on insert, the state rule of the web orders, the pending
// orders, and the production views over cycles, activities and scrap.
#include "modules/store/tests/stfFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using stftest::TStoreFirm;

// The merged schema is checked mostly by SQL whose answer comes back as one text. A test builds
// its own TStoreFirm, stops unless Made is true, changes rows with Run and reads a scalar with
// Sql. The two lists feed the catalogue check of the first test; the later tests follow rows
// through defaults, state changes and views. Statements within a test build on the rows before
// them, so their order matters. Many IDs lie just above 2^40, so a column or routine that narrowed
// them to 32 bits would fail.
const char* const kStoreTables[] = {
    "WebSites",      "WebRegistry",    "WebSessions",   "WebLogs",     "WebCarts",         "WebUsers",
    "WusrClasses",   "WbusGroups",     "WusrAddresses", "WebOrders",   "WordItems",        "WordPayments",
    "WordLogs",      "WordCoupons",    "WsitCoupons",   "UserCoupons", "WsitShippers",     "WsitZones",
    "WzonRates",     "WebCountries",   "WbcnGroups",    "WsitImages",  "WsitMatCountries", "WsitMbrDiscounts",
    "WsubMaterials", "ProdActivities", "PactDevices",   "ProdCycles",  "PcycDevices",      "PactDepreciations",
    "MobCustomers"};

// The letters are the catalogue's kinds: v a view, f a function, S a sequence. PostgreSQL folds
// unquoted names to lower case, so the function called as fnStfDayNumber further down is listed as
// fnstfdaynumber, while the quoted view names keep their capitals.
const vqetest::TSchemaObject kStoreObjects[] = {
    {"v", "viewWordPending"}, {"v", "viewWsitCoupons"},  {"v", "viewWsitZones"},      {"v", "viewPoptDscData"},
    {"v", "viewPactInfo"},    {"v", "viewPtdpActivity"}, {"v", "viewProdActivities"}, {"v", "viewProdCycles"},
    {"v", "viewPcycDictate"}, {"f", "fnwordlogsstate"},  {"f", "fnstfdaynumber"},     {"f", "fnstfjsonobject"},
    {"f", "fnstfnumeric"},    {"S", "seqwsitid"},        {"S", "seqwordid"},          {"S", "seqpactid"},
};

// The column's type as the catalogue names it.
std::string StoreColumnType(TStoreFirm& vFirm, const std::string& vTable, const std::string& vColumn) {
    // The inner double quotes keep the capitals of the table name in the regclass cast; a table
    // that does not exist makes the cast raise an error. Both names enter the SQL as they stand,
    // so they must hold no quotes.
    return vFirm.Sql("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = '\"" + vTable +
                     "\"'::regclass and attname = '" + vColumn + "'");
}

// The state and the state entry of an order, "state/entry" ("<null>" for none).
std::string StoreOrderState(TStoreFirm& vFirm, const std::string& vOrder) {
    // The text has three parts, the last being the synced flag: a new order reads "1/-/false". The
    // coalesce is needed because a null entry would make the whole concatenation null. Joined to
    // text, a boolean reads true or false, not the t or f of a boolean selected alone.
    return vFirm.Sql("select \"WordState\" || '/' || coalesce(\"WordStateID\"::text, '-') || '/' || \"WordIsSynced\" "
                     "from \"WebOrders\" where \"WordID\" = " +
                     vOrder);
}

// A back-office entry on the order; its WorlgID.
std::string StoreLogEntry(TStoreFirm& vFirm, const std::string& vOrder, int vClass, int vData) {
    // The returned key lets a test compare the entry with the WordStateID the order ends up with.
    // Class and data go in as given, since the tests also need entries that must not move the
    // order.
    return vFirm.Sql("insert into \"WordLogs\" (\"WorlgOrder\", \"WorlgClass\", \"WorlgData\", \"WorlgGUID\", "
                     "\"WorlgNote\") values (" +
                     vOrder + ", " + std::to_string(vClass) + ", " + std::to_string(vData) +
                     ", 'ORVIK', 'ERP Accept [مدير]') returning \"WorlgID\"");
}

} // namespace

TEST(storeSchema, TheProjectIsMergedAfterTheOrdersAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TStoreFirm firm(false);
    // Fatal on purpose: the checks below dereference firm.Connection.
    ASSERT_TRUE(firm.Made);
    for (const char* table : kStoreTables) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const vqetest::TSchemaObject& object : kStoreObjects) {
        SCOPED_TRACE(object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, object));
    }
    // Sorted by name, the list tells which projects left a row, not the order they were merged in.
    // It is exact, so one more project in the merge changes the expected text.
    EXPECT_EQ(firm.Sql("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                       "\"GudClassGuid\" = 'Database'"),
              "Agendary,Core,Docvault,Innkeep,Ledgerwise,Medicore,Orderly,Payrollix,Servicedesk,Stockwell,Storefront,Syncdesk,Transitry");
    struct TTypeCase {
        const char* Table;
        const char* Column;
        const char* Type;
    };
    // The array columns hold the lists that views resolve to names, such as a zone's countries.
    // PactEndDate is a day number, hence double precision and not a timestamp.
    const TTypeCase types[] = {
        {"WbusGroups", "WugpItems", "integer[]"},
        {"WbcnGroups", "WcgpItems", "integer[]"},
        {"WsitZones", "WzonCountries", "integer[]"},
        {"WsitZones", "WzonShippers", "text[]"},
        {"WebOrders", "WordID", "bigint"},
        {"WordLogs", "WorlgID", "bigint"},
        {"ProdActivities", "PactEndDate", "double precision"},
        {"WebRegistry", "WregData", "integer"},
    };
    for (const TTypeCase& c : types) {
        SCOPED_TRACE(c.Column);
        EXPECT_EQ(StoreColumnType(firm, c.Table, c.Column), c.Type);
    }
    // Lists columns that are unique on their own. Indexes over several columns and partial ones
    // are left out, as they do not make a single column unique across the table. The on conflict
    // clauses of the next test name McustPhone and WsmatBarcode and would raise an error without
    // these indexes.
    EXPECT_EQ(firm.Sql("select string_agg(c.relname || '.' || a.attname, ',' order by c.relname, a.attname) from "
                       "pg_index i join pg_class c on c.oid = i.indrelid join pg_attribute a on a.attrelid = "
                       "i.indrelid and a.attnum = any(i.indkey) where i.indisunique and i.indnatts = 1 and i.indpred "
                       "is null and c.relname in ('WsubMaterials', 'MobCustomers')"),
              "MobCustomers.ElmID,MobCustomers.McustPhone,WsubMaterials.WsmatBarcode")
        << "a barcode has one sub-materials row, a phone one mobile customer";
    // MobCustomers is an inheritance child of Elements. PostgreSQL does not pass a parent's
    // indexes on to a child, which is why ElmID needs the unique index of its own seen in the list
    // above.
    EXPECT_EQ(firm.Sql("select c.relname from pg_inherits i join pg_class c on c.oid = i.inhparent join pg_class t "
                       "on t.oid = i.inhrelid where t.relname = 'MobCustomers'"),
              "Elements");
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

TEST(storeSchema, InsertsWithoutKeysGetThemBackFromReturning) {
    KV_REQUIRE_PG();
    TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    // No key is given, so the value must come from the database; stoll throws on text that is not
    // a number, which fails the test too.
    const std::string site = firm.Sql("insert into \"WebSites\" (\"WsitName\") values ('متجر الرياض') returning "
                                      "\"WsitID\"");
    EXPECT_GT(std::stoll(site), 0);
    struct TKeyCase {
        const char* Insert;
        bool IsUUID;
    };
    // The rows stay in the database and later statements count on them: the log entry needs the
    // one order, the check of the open activity needs the one activity, and the images need kind
    // 100 for site 1. A second order or activity in this list would change what those statements
    // return.
    const TKeyCase keys[] = {
        {"insert into \"WebUsers\" (\"WusrName\") values ('أحمد') returning \"WusrID\"", false},
        {"insert into \"WebOrders\" (\"WordSite\") values (1) returning \"WordID\"", false},
        {"insert into \"WsitCoupons\" (\"WcopSite\", \"WcopCode\") values (1, 'A1B2C3D4E5F6') returning \"WcopID\"",
         false},
        {"insert into \"UserCoupons\" (\"UcopCoupon\", \"UcopUser\") values (1, 1) returning \"UcopID\"", false},
        {"insert into \"WsitShippers\" (\"WshprSite\", \"WshprName\") values (1, 'أرامكس') returning \"WshprUUID\"",
         true},
        {"insert into \"WsitZones\" (\"WzonSite\", \"WzonName\") values (1, 'الخليج') returning \"WzonUUID\"", true},
        {"insert into \"WsitImages\" (\"WsmgSite\", \"WsmgKind\") values (1, 100) returning \"WsmgUUID\"", true},
        {"insert into \"ProdActivities\" (\"PactDevice\") values (7) returning \"PactID\"", false},
    };
    for (const TKeyCase& c : keys) {
        SCOPED_TRACE(c.Insert);
        const std::string key = firm.Sql(c.Insert);
        // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters; the other keys must
        // be positive numbers.
        if (c.IsUUID)
            EXPECT_EQ(key.size(), 36u) << key;
        else
            EXPECT_GT(std::stoll(key), 0) << key;
    }
    // The select supplies the order's key, so the entry refers to a real order without the test
    // holding its ID.
    const std::string log = firm.Sql("insert into \"WordLogs\" (\"WorlgOrder\", \"WorlgClass\") select \"WordID\", 5 "
                                     "from \"WebOrders\" returning \"WorlgID\"");
    EXPECT_GT(std::stoll(log), 0);
    // Only the device was given at insert; session, opening date and end come from the database.
    // The end of an open activity is a high day number, not null, so a comparison with it still
    // gives an answer.
    EXPECT_EQ(firm.Sql("select \"PactOpenSession\" = " + firm.Session +
                       " and \"PactOpenDate\" is not null and "
                       "\"PactCloseDate\" is null and \"PactEndDate\" = 2958466 from \"ProdActivities\""),
              "t")
        << "an open activity runs past any cycle";
    // Both rows are in one statement, so the refusal leaves neither behind.
    EXPECT_THROW(firm.Run("insert into \"WsitImages\" (\"WsmgSite\", \"WsmgKind\") values (1, 1), (1, 1)"), Exception)
        << "one icon per site";
    // Site 1 already has an image of kind 100 from the list above. This second one is accepted, so
    // the limit of one per site holds for kind 1 and not for kind 100.
    firm.Run("insert into \"WsitImages\" (\"WsmgSite\", \"WsmgKind\") values (1, 100)");
    firm.Run("insert into \"MobCustomers\" (\"ElmName\", \"McustPhone\") values ('مؤسسة الرياض', '0501234567')");
    // The phone is taken, so the row is skipped without an error, and the count below stays at 1.
    // The class name read there was never given in an insert; it too comes from the database.
    firm.Run("insert into \"MobCustomers\" (\"ElmName\", \"McustPhone\") values ('مكرر', '0501234567') on conflict "
             "(\"McustPhone\") do nothing");
    EXPECT_EQ(firm.Sql("select count(*) || ' ' || min(\"ElmClassName\") from \"MobCustomers\""), "1 MobCustomers");
    firm.Run("insert into \"WsubMaterials\" values ('6281000000017', '[]')");
    // An upsert: excluded is the row offered by this statement, so the stored '[]' is replaced and
    // the barcode keeps a single row.
    firm.Run("insert into \"WsubMaterials\" values ('6281000000017', '[{\"Barcode\":\"1\"}]') on conflict "
             "(\"WsmatBarcode\") do update set \"WsmatItems\" = excluded.\"WsmatItems\"");
    EXPECT_EQ(firm.Sql("select \"WsmatItems\" from \"WsubMaterials\""), "[{\"Barcode\":\"1\"}]");
}

// Follows three orders, 2^40 + 1 to 2^40 + 3: the first is accepted and then billed, the second
// rejected, the third left as new. All have a payment reference, without which they would not
// appear among the pending orders.
TEST(storeSchema, AnAcceptOrRejectEntryMovesTheOrderAndAJournalMarksItSynced) {
    KV_REQUIRE_PG();
    TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"WebOrders\" (\"WordID\", \"WordPayRefID\", \"WordTotal\") values (1099511627777, "
             "1099511627790, 922337203685477.5807), (1099511627778, 5, 10), (1099511627779, 6, 10)");
    EXPECT_EQ(StoreOrderState(firm, "1099511627777"), "1/-/false") << "a new order";

    // Has the same data, 2, as the accept entry below and differs only in class, which shows that
    // the class decides whether an entry moves the order.
    const std::string other = StoreLogEntry(firm, "1099511627777", 7, 2);
    EXPECT_EQ(StoreOrderState(firm, "1099511627777"), "1/-/false") << "an entry of another class changes nothing";
    // Class 100 with data 2 sets state 2, and WordStateID takes the key of this very entry.
    const std::string accept = StoreLogEntry(firm, "1099511627777", 100, 2);
    EXPECT_EQ(StoreOrderState(firm, "1099511627777"), "2/" + accept + "/false");
    const std::string reject = StoreLogEntry(firm, "1099511627778", 100, -1);
    EXPECT_EQ(StoreOrderState(firm, "1099511627778"), "-1/" + reject + "/false");
    (void)StoreLogEntry(firm, "1099511627778", 100, 2);
    // The later accept entry is stored but ignored: both the state and the entry it points to
    // remain those of the rejection.
    EXPECT_EQ(StoreOrderState(firm, "1099511627778"), "-1/" + reject + "/false") << "a rejected order stays so";

    // Acceptance does not take an order off the list: the accepted first order and the new third
    // one both wait, and only the rejected second one is gone.
    EXPECT_EQ(firm.Sql("select string_agg(\"WordID\"::text, ',' order by \"WordID\") from \"viewWordPending\""),
              "1099511627777,1099511627779");
    // Setting the journal changes the synced flag and leaves the state alone. It also ends the
    // wait for a bill, so this order is missing from the later lists of pending orders.
    firm.Run("update \"WebOrders\" set \"WordJournal\" = 1099511627800 where \"WordID\" = 1099511627777");
    EXPECT_EQ(StoreOrderState(firm, "1099511627777"), "2/" + accept + "/true") << "the bill's journal marks it synced";
    (void)StoreLogEntry(firm, "1099511627777", 100, -1);
    EXPECT_EQ(StoreOrderState(firm, "1099511627777"), "2/" + accept + "/true")
        << "an order a bill was made from is not rejected";
    // Nineteen digits, more than a double can hold, so the amount must pass through as an exact
    // numeric. The trim_scale drops trailing zeros, which keeps the expected text independent of
    // the column's scale.
    EXPECT_EQ(firm.Sql("select trim_scale(\"WordTotal\")::text from \"WebOrders\" where \"WordID\" = 1099511627777"),
              "922337203685477.5807");

    // Deleted, cancelled and unpaid orders never wait for a bill.
    firm.Run("insert into \"WebOrders\" (\"WordID\", \"WordPayRefID\", \"WordIsDeleted\") values (1099511627781, 7, "
             "true)");
    firm.Run("insert into \"WebOrders\" (\"WordID\", \"WordPayRefID\", \"WordIsCanceled\") values (1099511627782, 7, "
             "true)");
    // Differs from a pending order only in its reference of 0, which is stored as null and so
    // counts as unpaid.
    firm.Run("insert into \"WebOrders\" (\"WordID\", \"WordPayRefID\") values (1099511627783, 0)");
    EXPECT_EQ(firm.Sql("select string_agg(\"WordID\"::text, ',' order by \"WordID\") from \"viewWordPending\""),
              "1099511627779");
    EXPECT_EQ(firm.Sql("select \"WordPayRefID\" is null from \"WebOrders\" where \"WordID\" = 1099511627783"), "t")
        << "a payment reference of 0 is none";
    // The synchroniser's pick holds the picked orders.
    EXPECT_EQ(firm.Sql("select string_agg(\"WordID\"::text, ',') from (select \"WordID\" from \"viewWordPending\" "
                       "where \"WordState\" = any('{1, 2}') order by \"WordID\" for update) p"),
              "1099511627779");
}

TEST(storeSchema, TheProductionViewsTakeTheCyclesOfTheRunAndBalanceTheScrap) {
    KV_REQUIRE_PG();
    TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    // Device 7 ran from 08:00 to 09:00 for activity 2^40 + 5; device 8 beside it.
    firm.Run("insert into \"Elements\" (\"ElmID\", \"ElmName\") values (7, 'ماكينة حقن 7'), (8, 'ماكينة 8'), (21, "
             "'قالب غطاء'), (31, 'غطاء ازرق')");
    // Inserted already closed. The closing date, closing session and end day are not given; the
    // next check expects the database to fill them, with the end day taken from PactToDate in
    // place of the high number an open activity has.
    firm.Run(
        "insert into \"ProdActivities\" (\"PactID\", \"PactDevice\", \"PactModel\", \"PactMaterial\", "
        "\"PactFromDate\", \"PactToDate\", \"PactIsClosed\") values (1099511627781, 7, 21, 31, '2026-12-01 08:00', "
        "'2026-12-01 09:00', true)");
    EXPECT_EQ(firm.Sql("select \"PactEndDate\" = fnStfDayNumber('2026-12-01 09:00') and \"PactCloseDate\" is not "
                       "null and \"PactCloseSession\" = " +
                       firm.Session + " from \"ProdActivities\""),
              "t");
    // The four cycles probe the edges of the run: at its start, a millisecond before its end,
    // exactly at its end, and on another device. The last two carry counts of 100 and 1000, so
    // taking either in by mistake would show at once in the sums.
    firm.Run("insert into \"ProdCycles\" (\"PcycDevice\", \"PcycDate\", \"PcycCount\", \"PcycUpTime\", "
             "\"PcycDownTime\") values (7, '2026-12-01 08:00', 10, 25, 5), (7, '2026-12-01 08:59:59.999', 2, 3, 1), "
             "(7, '2026-12-01 09:00', 100, 300, 0), (8, '2026-12-01 08:30', 1000, 3000, 0)");
    // The start is included and the end is not: count 10 + 2 = 12, up time 25 + 3 = 28, down time
    // 5 + 1 = 6. PinfMaxDate is the last cycle taken, while PinfToDate is the activity's own end.
    EXPECT_EQ(firm.Sql("select \"PinfCount\" || ' ' || \"PinfUpTime\" || ' ' || \"PinfDownTime\" || ' ' || "
                       "\"PinfMinDate\" || ' ' || \"PinfMaxDate\" || ' ' || \"PinfToDate\" from \"viewPactInfo\" where "
                       "\"PinfMaster\" = 1099511627781"),
              "12 28.0000 6.0000 2026-12-01 08:00:00 2026-12-01 08:59:59.999 2026-12-01 09:00:00")
        << "the cycles at its start and before its end, neither the one at its end nor device 8's";
    // The view keeps cycles outside an activity too: those at 09:00 and on device 8 show '-' for
    // the activity but still have their device's name. The to_char cuts 08:59:59.999 to 08:59
    // without rounding.
    EXPECT_EQ(firm.Sql("select string_agg(\"PcycDevice\" || '@' || to_char(\"PcycDate\", 'HH24:MI') || '=' || "
                       "coalesce(\"PactID\"::text, '-') || coalesce(' ' || \"DevName\", ''), ' ' order by \"PcycID\") "
                       "from \"viewProdCycles\""),
              "7@08:00=1099511627781 ماكينة حقن 7 7@08:59=1099511627781 ماكينة حقن 7 7@09:00=- ماكينة حقن 7 "
              "8@08:30=- ماكينة 8");

    // Scrap: debits 5 and 2, a credit of 3 taken into bill 2^40 + 9.
    firm.Run("insert into \"PactDepreciations\" (\"PtdpActivity\", \"PtdpDebit\", \"PtdpNote\") values "
             "(1099511627781, 5, 'كسر'), (1099511627781, 2, 'تشوه')");
    // The bill on this credit row is the one viewProdActivities later shows as PactBill.
    firm.Run("insert into \"PactDepreciations\" (\"PtdpActivity\", \"PtdpCredit\", \"PtdpBill\", \"PtdpProdQnt\") "
             "values (1099511627781, 3, 1099511627785, 40)");
    // The balance is debits less credits, 5 + 2 - 3 = 4.
    EXPECT_EQ(firm.Sql("select \"PtdpActivity\" || ' ' || \"PtdpBalance\" from \"viewPtdpActivity\""),
              "1099511627781 4.0000");
    // Counts the debits alone, 5 + 2 = 7: scrap taken into a bill was still scrap of the run.
    EXPECT_EQ(firm.Sql("select \"PinfDepreciation\" from \"viewPactInfo\""), "7.0000");

    // The production options name the descriptors whose values the views read.
    firm.Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('Profile', 0, "
             "'PactOptions', '{\"MdlCountDsc\":41,\"StandardTimeDsc\":\"42\",\"UpCostDsc\":43,\"DevParent\":5}')");
    // Descriptors 41 and 42 belong to element 21, the activity's model, and 43 to device 7.
    // Descriptor 44 sits on the activity itself and is not named by the options.
    firm.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
             "\"DscdValue\") values ('Elements', 0, 21, 0, 41, '4'), ('Elements', 0, 21, 0, 42, '30.5'), "
             "('Elements', 0, 7, 0, 43, '90'), ('ProdActivities', 0, 1099511627781, 0, 44, 'وردية ليلية')");
    // The options give 42 as a JSON string and the others as numbers, and both forms must match.
    // DevParent names no descriptor here and gives no row.
    EXPECT_EQ(firm.Sql("select string_agg(\"Guid\" || ':' || \"ID\" || '=' || \"Value\", ' ' order by \"Guid\") from "
                       "\"viewPoptDscData\""),
              "MdlCountDsc:21=4 StandardTimeDsc:21=30.5 UpCostDsc:7=90");
    // Gathers values from several sources: names by device, model and material, the two figures
    // from the model's descriptors, the bill from the scrap credit, the closing text from the
    // activity's own descriptor. As concat_ws skips nulls, a lost value shortens the text and
    // fails the comparison.
    EXPECT_EQ(firm.Sql("select concat_ws(' ', \"PactID\", \"DevName\", \"MdlName\", \"MatName\", \"PactBill\", "
                       "\"MdlCount\", trim_scale(\"MdlStandardTime\"), \"DscdText\") from \"viewProdActivities\""),
              "1099511627781 ماكينة حقن 7 قالب غطاء غطاء ازرق 1099511627785 4 30.5 وردية ليلية");
    // From here on the profile is not valid JSON. The view must then give no rows and raise no
    // error.
    firm.Run("update \"Registry\" set \"RegValue\" = 'no json' where \"RegName\" = 'PactOptions'");
    EXPECT_EQ(firm.Sql("select count(*) from \"viewPoptDscData\""), "0") << "an unreadable profile names nothing";
    // PactDevice holds a JSON array as text, whose first element carries the run's figures. It is
    // read with the profile still unreadable, so the count of 12 must not depend on the options.
    EXPECT_EQ(firm.Sql("select \"PactDevice\"::jsonb -> 0 ->> 'PinfCount' from \"viewPcycDictate\""), "12");
}

// Builds one named row for each kind of reference first, since the views turn IDs into names and
// the expected texts consist mostly of those names.
TEST(storeSchema, TheCouponAndZoneViewsNameWhatTheirRowsReferTo) {
    KV_REQUIRE_PG();
    TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\") values (3, 'متجر الرياض')");
    firm.Run("insert into \"WebUsers\" (\"WusrID\", \"WusrName\") values (5, 'سارة')");
    firm.Run("insert into \"WbusGroups\" (\"WugpID\", \"WugpName\", \"WugpItems\") values (2, 'كبار العملاء', '{5}')");
    firm.Run("insert into \"Elements\" (\"ElmID\", \"ElmName\") values (31, 'غطاء ازرق')");
    firm.Run("insert into \"MbrGroups\" (\"MrgID\", \"MrgName\") values (4, 'عروض')");
    firm.Run("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (9, 'فرع جدة')");
    // A coupon valid today naming everything, one past its days (its references written as 0),
    // a user coupon not yet activated and one activated for user 5.
    firm.Run("insert into \"WsitCoupons\" (\"WcopID\", \"WcopSite\", \"WcopName\", \"WcopUser\", \"WcopUserGroup\", "
             "\"WcopElement\", \"WcopMbrGroup\", \"WcopDepartment\", \"WcopFromDate\", \"WcopToDate\") values (1, 3, "
             "'عيد', 5, 2, 31, 4, 9, current_date - 1, current_date + 1), (2, 3, 'منتهي', 0, 0, 0, 0, 0, "
             "'2020-01-01', '2020-01-31')");
    firm.Run("insert into \"WsitCoupons\" (\"WcopID\", \"WcopSite\", \"WcopName\", \"WcopForUser\") values (3, 3, "
             "'مستخدم', true), (4, 3, 'مفعل', true)");
    // Coupons 3 and 4 are alike apart from this row, so it alone makes the fourth active.
    firm.Run("insert into \"UserCoupons\" (\"UcopCoupon\", \"UcopUser\") values (4, 5)");
    // The concat_ws skips nulls, so coupons without references give short lines, and it writes
    // booleans as t or f. The last field tells whether WcopUser is null: t for coupon 2 shows that
    // its 0 was stored as null. Coupon 1 has a day to spare on either side of today, so it is
    // valid whenever the test runs. Coupon 4 has no dates and is active all the same.
    EXPECT_EQ(firm.Sql("select string_agg(concat_ws(':', \"WcopID\", \"WcopIsActive\", \"WcopIsUser\", "
                       "\"WcopSiteName\", \"WcopUserName\", \"WcopUserGroupName\", \"WcopElementName\", "
                       "\"WcopMbrGroupName\", \"WcopDepartmentName\", \"WcopUser\" is null), ' | ' order by "
                       "\"WcopID\") from \"viewWsitCoupons\""),
              "1:t:f:متجر الرياض:سارة:كبار العملاء:غطاء ازرق:عروض:فرع جدة:f | 2:f:f:متجر الرياض:t | "
              "3:f:t:متجر الرياض:t | 4:t:t:متجر الرياض:t");

    // The first country is in no zone, so its name must not turn up in the result.
    firm.Run("insert into \"WebCountries\" (\"WbcnID\", \"WbcnName\") values (1, 'السعودية'), (2, 'الامارات'), (3, "
             "'قطر')");
    firm.Run("insert into \"WsitShippers\" (\"WshprUUID\", \"WshprSite\", \"WshprName\") values ('s-1', 3, 'سمسا'), "
             "('s-2', 3, 'ارامكس')");
    // The second zone has null arrays, not empty ones, which the view must cope with as well.
    firm.Run("insert into \"WsitZones\" (\"WzonSite\", \"WzonName\", \"WzonCountries\", \"WzonShippers\") values (3, "
             "'الخليج', '{2,3}', '{s-1,s-2}'), (3, 'فارغة', null, null)");
    // Shipper names come sorted by name, not in the array's order: s-2 is listed before s-1. The
    // empty zone must give empty texts, because a null would make its whole line null and
    // string_agg would drop it.
    EXPECT_EQ(firm.Sql("select string_agg(\"WzonName\" || '=' || \"WzonCountryNames\" || '/' || "
                       "\"WzonShipperNames\", ' | ' order by \"WzonName\") from \"viewWsitZones\""),
              "الخليج={الامارات,قطر}/{ارامكس,سمسا} | فارغة=/")
        << "the names of the zone's countries and shippers; none for an empty zone";
}
