// The stock schema project (resource/stock.psq) merged after the core,
// documents, agenda and accounting projects into a firm database: its
// objects, a second run that changes nothing, the element and stock-element
// subtypes, documents inserted with their journals, bills numbered by their
// kinds' counters, the bill summaries and
// the three material totals kept from the bill lines, the repair of those
// totals, the side rows that go with their line and the bill that takes
// everything of its own with it, the computed reconcilement columns and the
// views.
#include "modules/stock/tests/stcFirmDatabase.h"

#include "framework/database/PGScriptor.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using stctest::TStockFirm;

// The first test looks each name up as an object of kind "r", so a table of the project is checked
// only once it is listed here.
const char* const kStockTables[] = {"StockElements",    "Units",          "Prices",
                                    "Varieties",        "Categories",     "MatClasses",
                                    "MatTaxes",         "MtcsTaxes",      "Materials",
                                    "MatServices",      "MatTotals",      "MatDiscounts",
                                    "MatUnits",         "Warehouses",     "MatWhrTotals",
                                    "MatWhrLimits",     "MatBatTotals",   "Scales",
                                    "SclsGroups",       "Bills",          "BilItems",
                                    "BilInfo",          "BtmSerials",     "BtmTaxes",
                                    "BtmCosts",         "BtmAutoProd",    "BilInternalPayLog",
                                    "StcReconcilement", "ScrItems",       "SrtmMaterials",
                                    "SrecMaterials",    "MbrGroups",      "MrgLists",
                                    "MatPrinters",      "StcUserOptions", "BilAlters",
                                    "MatPrices",        "AccPrices",      "AccMatPrices",
                                    "MatSupPrices",     "MatBarcodes",    "MatQntPrices",
                                    "EnttWays",         "Entitlements",   "EnttDues",
                                    "EnttDrops"};

// Functions and sequences are listed in lower case because PostgreSQL folds unquoted names: the
// procFixMatTotals() called further down is stored as procfixmattotals. The views were created
// with quoted names and keep their capitals.
const vqetest::TSchemaObject kStockObjects[] = {
    {"v", "viewMatElements"},   {"v", "viewBills"},        {"v", "viewMpntElements"}, {"f", "procfixmattotals"},
    {"f", "procupdatebilinfo"}, {"f", "procmattotalsadd"}, {"S", "seqselmid"},        {"S", "seqbilid"},
    {"S", "seqbapid"},          {"S", "seqscrid"},         {"S", "seqbaltid"},        {"S", "seqmtcsid"},
    {"S", "seqmtxid"},          {"S", "seqsclsid"},        {"S", "seqsclsgroupsid"},  {"S", "seqmrgid"},
    {"S", "seqmpntid"},         {"v", "viewMatBarcodes"},  {"v", "viewMatSerials"},
    {"v", "viewBaltmData"},     {"v", "viewBaltLinks"},    {"f", "fnbaltjson"},
    {"v", "viewEntitlements"},  {"v", "viewEntdInfo"},
};

// A stock firm with two warehouses (ids 101, 102), the materials 3 and 8, a
// service element 9 of its own kind, a unit and a bill kind of id 21.
struct TFilledStock : TStockFirm {
    TFilledStock() {
        // A constructor cannot stop the test with a fatal assertion, so it leaves quietly when the
        // firm was not made. That is why the tests assert Made straight after building the
        // fixture.
        if (!Made) return;
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي'), (102, 'الفرع')");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (3, 'سكر', '03'), "
            "(8, 'أرز بسمتي طويل الحبة', '08')");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        // These are the batches that the lines below refer to. Batch 44 is left out on purpose of
        // the list, and the repair test uses that number for a total no line stands behind.
        Run("insert into \"Batches\" (\"ElmID\", \"ElmName\") values (5, 'B-5'), (6, 'B-6'), (77, 'B-77')");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (21, 'فاتورة مبيعات', "
            "'SaleBill')");
    }
    // A bill of kind 21 in warehouse 101; returns its BilID.
    std::string NewBill(const std::string& vNumber = "1") {
        // The number is placed between quotes as it stands, so it must hold no quote itself. The
        // credit of 60 is fixed and comes back as the header amount 60.0000 in the summary check.
        return Sql("insert into \"Bills\" (\"BilMuniment\", \"BilMunNumber\", \"BilDate\", \"BilWarehouse\", "
                   "\"BilCurCredit\", \"BilCredit\") values (21, '" +
                   vNumber + "', '2026-12-01', 101, 60, 60) returning \"BilID\"");
    }
    // A line of the bill: quantity in (positive) or out (negative) base units.
    void Line(const std::string& vBill, int vNumber, int vElement, int vWarehouse, double vQnt, int vBatch = 0,
              bool vService = false) {
        // std::to_string writes six decimals, so the smallest quantity used here, -0.0001, becomes
        // -0.000100 and loses nothing at four places.
        const std::string qnt = std::to_string(vQnt);
        // The sign picks the side: -5 gives debit 0 and credit 5, while 2 gives debit 2 and credit
        // 0. The parentheses in -(qnt) matter, because a negative quantity right after the minus
        // would read as "--", which starts an SQL comment. Batch 0 stands for no batch and is
        // written as null. Each line carries a tax of 1.5, which the summary adds up.
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmElement\", \"BtmWarehouse\", "
            "\"BtmBatch\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmIsService\", \"BtmTax\", \"BtmUnity\") "
            "values (" +
            vBill + ", " + std::to_string(vNumber) + ", " + std::to_string(vElement) + ", " +
            std::to_string(vWarehouse) + ", " + (vBatch == 0 ? std::string("null") : std::to_string(vBatch)) + ", " +
            qnt + ", greatest(" + qnt + ", 0), greatest(-(" + qnt + "), 0), " + (vService ? "true" : "false") +
            ", 1.5, 50)");
    }
    // The three totals as one text, ordered.
    std::string Totals() {
        // The sections are material, material@warehouse and material#batch, each as debit/credit,
        // so 3@101:0.0000/2.0000 means two pieces of material 3 went out of warehouse 101.
        // string_agg over no rows gives null, and null would swallow the whole joined text, hence
        // the coalesce around each section.
        return Sql("select coalesce((select string_agg(\"MttElement\" || ':' || \"MttDebit\" || '/' || \"MttCredit\", "
                   "' ' order by \"MttElement\") from \"MatTotals\"), '') || ' | ' || "
                   "coalesce((select string_agg(\"MhtElement\" || '@' || \"MhtWarehouse\" || ':' || \"MhtDebit\" || "
                   "'/' || \"MhtCredit\", ' ' order by \"MhtElement\", \"MhtWarehouse\") from \"MatWhrTotals\"), '') "
                   "|| ' | ' || coalesce((select string_agg(\"MbtElement\" || '#' || \"MbtBatch\" || ':' || "
                   "\"MbtDebit\" || '/' || \"MbtCredit\", ' ' order by \"MbtElement\", \"MbtBatch\") from "
                   "\"MatBatTotals\"), '')");
    }
};

} // namespace

// The lists above prove that the objects exist, and the helper at the end covers what lists
// cannot: that the made database counts as current and that running the project again leaves it
// alone.
TEST(StockSchema, TheProjectIsMergedAfterTheOthersAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TStockFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kStockTables) {
        // All rounds share one expectation, so the trace is what tells which table is missing.
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const vqetest::TSchemaObject& object : kStockObjects) {
        SCOPED_TRACE(object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, object));
    }
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

// The inserts give no keys, so the ids come from the database's own defaults, and the base tables
// are then asked for those same ids. Nothing is ever inserted into a base table directly.
TEST(StockSchema, SubtypeRowsShowInTheirBaseTableBySharedKeys) {
    KV_REQUIRE_PG();
    TStockFirm firm;
    ASSERT_TRUE(firm.Made);
    const std::string material = firm.Sql("insert into \"Materials\" (\"ElmName\") values ('ملح') returning \"ElmID\"");
    const std::string warehouse =
        firm.Sql("insert into \"Warehouses\" (\"ElmName\") values ('مخزن') returning \"ElmID\"");
    // Look-ups in Elements go by ElmID alone, so a material and a warehouse with the same id could
    // not be told apart.
    EXPECT_NE(material, warehouse) << "one sequence keys every element";
    EXPECT_EQ(firm.Sql("select \"ElmClassName\" from \"Elements\" where \"ElmID\" = " + material), "Materials");
    EXPECT_EQ(firm.Sql("select \"ElmClassName\" from \"Elements\" where \"ElmID\" = " + warehouse), "Warehouses");
    // The count runs over the whole table, so it also shows that a firm starts with no material of
    // its own apart from rows flagged ElmIsBook.
    EXPECT_EQ(firm.Sql("select count(*) from \"Elements\" where \"ElmClassName\" = 'Materials' and not "
                       "\"ElmIsBook\""),
              "1");

    const std::string unit = firm.Sql("insert into \"Units\" (\"SelmName\") values ('كرتون') returning \"SelmID\"");
    const std::string price =
        firm.Sql("insert into \"Prices\" (\"SelmName\", \"PrcType\") values ('جملة', 1) returning \"SelmID\"");
    const std::string variety =
        firm.Sql("insert into \"Varieties\" (\"SelmName\") values ('أحمر') returning \"SelmID\"");
    // The names are ordered by id but expected in the order of the inserts, which holds only while
    // the three tables draw rising keys from the same counter.
    EXPECT_EQ(firm.Sql("select string_agg(\"SelmClassName\", ',' order by \"SelmID\") from \"StockElements\" where "
                       "\"SelmID\" in (" +
                       unit + ", " + price + ", " + variety + ")"),
              "Units,Prices,Varieties")
        << "a look-up in StockElements finds a unit, a price list or a variety alike";
    EXPECT_EQ(firm.Sql("select \"SelmName\" from \"StockElements\" where \"SelmID\" = " + price), "جملة");
}

TEST(StockSchema, DocumentInsertsReturnTheirKeyAndANewJournal) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    // Key and Journal name the two columns that the insert returns, so one loop can read documents
    // whose fields have different prefixes.
    struct TCase {
        const char* Table;
        const char* Insert;
        const char* Key;
        const char* Journal;
    };
    const TCase cases[] = {
        {"Bills",
         "insert into \"Bills\" (\"BilMuniment\", \"BilMunNumber\", \"BilDate\", \"BilNote\") values (21, '17', "
         "'2026-12-01', 'أول فاتورة') returning \"BilID\", \"BilJournal\"",
         "BilID", "BilJournal"},
        {"BilAlters",
         "insert into \"BilAlters\" (\"BaltMuniment\", \"BaltMunNumber\", \"BaltDate\") values (21, '4', "
         "'2026-12-02 10:30:00') returning \"BaltID\", \"BaltJournal\"",
         "BaltID", "BaltJournal"},
        {"StcReconcilement",
         "insert into \"StcReconcilement\" (\"ScrMuniment\", \"ScrName\", \"ScrDate\", \"ScrWarehouse\") values "
         "(21, 'جرد آخر السنة', '2026-12-31', 0) returning \"ScrID\", \"ScrJournal\"",
         "ScrID", "ScrJournal"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        // Both start at 0, so a value that was never read fails the checks for being above zero.
        Int64 key = 0;
        Int64 journal = 0;
        // The key and the journal are read from the single returned row. They have to be read
        // inside the lambda, while its command still exists, and go to locals that outlive it.
        prmDB::TRExecute(*firm.Connection, [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(c.Insert);
            (void)Command.Execute(true);
            key = kvFields::ReadAsInt64(Command.Fields()->FieldByName(c.Key));
            journal = kvFields::ReadAsInt64(Command.Fields()->FieldByName(c.Journal));
        });
        EXPECT_GT(key, 0);
        EXPECT_GT(journal, 0);
        // The reference points back from the journal to the document's new key, and the session is
        // the one the fixture logged in with. The insert gives neither, so the database must fill
        // them in.
        EXPECT_EQ(firm.Sql("select \"JurMuniment\" || '/' || \"JurRefID\" || '/' || \"JurSession\" from "
                           "\"Journals\" where \"JurID\" = " +
                           std::to_string(journal)),
                  "21/" + std::to_string(key) + "/" + firm.Session)
            << "the journal names the document";
    }
    // There is only one bill so far, so the join yields a single row without a filter. The same
    // holds for the update and the check that follow; another bill inserted before them would
    // break this.
    EXPECT_EQ(firm.Sql("select \"JurMunNumber\" || ' ' || \"JurNote\" || ' ' || \"JurDate\"::date from "
                       "\"Journals\" j join \"Bills\" b on b.\"BilJournal\" = j.\"JurID\""),
              "17 أول فاتورة 2026-12-01");

    // A bill keeps its journal in step and may bring its own.
    firm.Run("update \"Bills\" set \"BilDate\" = '2026-12-05', \"BilMunNumber\" = '18'");
    EXPECT_EQ(firm.Sql("select \"JurMunNumber\" || ' ' || \"JurDate\"::date from \"Journals\" j join \"Bills\" b "
                       "on b.\"BilJournal\" = j.\"JurID\""),
              "18 2026-12-05");
    // The count is taken before the journal is added by hand. The final count may be higher by
    // exactly that one: two more would mean that the bill made a second journal although it was
    // given one.
    const std::string journals = firm.Sql("select count(*) from \"Journals\"");
    const std::string own = firm.Sql("insert into \"Journals\" (\"JurMuniment\") values (21) returning \"JurID\"");
    // 1099511627777 is 2^40 + 1, and cut down to 32 bits it would read 1, so a narrow integer
    // anywhere on the way would show.
    EXPECT_EQ(firm.Sql("insert into \"Bills\" (\"BilID\", \"BilJournal\", \"BilMuniment\") values (1099511627777, " +
                       own + ", 21) returning \"BilID\" || '/' || \"BilJournal\""),
              "1099511627777/" + own)
        << "a 64-bit key, and the journal given is kept";
    EXPECT_EQ(firm.Sql("select count(*) from \"Journals\""), std::to_string(std::stoi(journals) + 1));
}

// A document of vTable (its fields prefixed vPrefix) saved without a number
// takes the next of its kind's counter, as vouchers do; a number typed is
// kept and raises the counter to it. vKind and vOther are two kinds of the
// firm that have numbered nothing yet.
void ExpectNumberedFromTheKindsCounter(TFilledStock& vFirm, const std::string& vTable, const std::string& vPrefix,
                                       int vKind, int vOther) {
    SCOPED_TRACE(vTable);
    struct TCase {
        const char* What;
        bool Other; // of the other kind
        const char* Number; // nullptr: none given
        const char* Shown;  // the document's number and its journal's, "<null>" for none
        const char* Counter;
    };
    // The cases are steps of one run and share the counter, so their order is part of the test.
    // The first kind goes 1, 2, 3, jumps to 17, goes on to 18, stays there through "5" and "A-7",
    // and ends at 19. The callers rely on that end, as their next document of the kind has to get
    // 20.
    const TCase cases[] = {
        {"the first document of a new kind", false, nullptr, "1|1", "1"},
        {"an empty number is none", false, "", "2|2", "2"},
        {"blanks are none", false, "  ", "3|3", "3"},
        {"a typed number is kept and raises the counter", false, "17", "17|17", "17"},
        {"the next goes on from it", false, nullptr, "18|18", "18"},
        {"a lower number typed leaves the counter", false, "5", "5|5", "18"},
        {"a number that is no number is kept on the document only", false, "A-7", "A-7|<null>", "18"},
        {"another kind counts on its own", true, nullptr, "1|1", "1"},
        {"and the first goes on", false, nullptr, "19|19", "19"},
    };
    // Builds a quoted column name from the document's prefix: with Bil, field("MunNumber") gives
    // "BilMunNumber", quotes included.
    const auto field = [&vPrefix](const char* vName) { return "\"" + vPrefix + vName + "\""; };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const int kind = c.Other ? vOther : vKind;
        // A null pointer and an empty text are different inputs. For null both the column and its
        // value are left out of the insert, while "" sends the column with ''. Both must end up
        // numbered, which is why the text keeps its leading comma here.
        const std::string number = c.Number == nullptr ? std::string() : std::string(", '") + c.Number + "'";
        const std::string document =
            vFirm.Sql("insert into \"" + vTable + "\" (" + field("Muniment") + ", " + field("Date") +
                      (c.Number == nullptr ? std::string() : ", " + field("MunNumber")) + ") values (" +
                      std::to_string(kind) + ", '2026-12-01'" + number + ") returning " + field("ID"));
        // The left part is the document's number and the right part its journal's. A-7 shows the
        // difference: the document keeps the text, but the journal's number stays null. The cast
        // lets that number share a coalesce with the text '<null>'.
        EXPECT_EQ(vFirm.Sql("select coalesce(" + field("MunNumber") + ", '<null>') || '|' || "
                            "coalesce(\"JurMunNumber\"::text, '<null>') from \"" + vTable +
                            "\" join \"Journals\" on \"JurID\" = " + field("Journal") + " where " + field("ID") +
                            " = " + document),
                  c.Shown);
        // The counter holds the last number used, not the next one: after a typed 17 it reads 17,
        // and the following document takes 18.
        EXPECT_EQ(vFirm.Sql("select \"MunNumber\" from \"Muniments\" where \"MunID\" = " + std::to_string(kind)),
                  c.Counter);
    }
}

// A bill saved without a number takes the next of its kind's counter.
TEST(StockSchema, ABillWithoutANumberTakesTheNextOfItsKindsCounter) {
    // No bill may be made with NewBill before the counter check, because its number would move the
    // counter of kind 21 away from its untouched start.
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    // The fixture brings only kind 21, and a second kind is needed to show that counters do not
    // mix.
    firm.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (22, 'مردود مبيعات', "
             "'RetSaleBill')");
    ExpectNumberedFromTheKindsCounter(firm, "Bills", "Bil", 21, 22);
    // The journal still names the bill and carries its account, amounts and note.
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'عميل نقدي')");
    // The amount has eighteen digits, more than a double can carry exactly, so a detour through
    // floating point would change its last places.
    const std::string bill = firm.Sql("insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilAccount\", "
                                      "\"BilDebit\", \"BilNote\") values (21, '2026-12-02', 501, "
                                      "99999999999999.9999, 'نقدا') returning \"BilID\"");
    // The reference is compared inside the query, so it shows as t whatever id the bill got. The
    // credit was not given and reads 0.0000. The number is 20 because the run above left the
    // counter at 19. concat_ws skips nulls, so a missing field would shorten the text and fail the
    // comparison.
    EXPECT_EQ(firm.Sql("select concat_ws('|', \"JurMuniment\", \"JurRefID\" = " + bill +
                       ", \"JurDate\"::date, \"JurElement\", \"JurDebit\", \"JurCredit\", \"JurNote\", "
                       "\"JurMunNumber\") from \"Journals\" join \"Bills\" on \"JurID\" = \"BilJournal\" where "
                       "\"BilID\" = " +
                       bill),
              "21|t|2026-12-02|501|99999999999999.9999|0.0000|نقدا|20");
}

// Debit, credit and discount notes and stocktaking counts are numbered as
// bills are: the next of their kind's counter unless a number is typed. The
// journal still names the document and carries its account, amounts and note.
TEST(StockSchema, ANoteOrACountWithoutANumberTakesTheNextOfItsKindsCounter) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    // Each of the two tables gets two kinds of its own, so the second run finds counters that the
    // first has not touched.
    firm.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (31, 'اشعار مدين', "
             "'SaleDebitNote'), (32, 'اشعار دائن', 'SaleCreditNote'), (41, 'جرد', 'StcReconcilement'), "
             "(42, 'جرد مبسط', 'StcSimpleReconcilement')");
    ExpectNumberedFromTheKindsCounter(firm, "BilAlters", "Balt", 31, 32);
    ExpectNumberedFromTheKindsCounter(firm, "StcReconcilement", "Scr", 41, 42);
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (501, 'عميل نقدي')");
    // The loop goes back to kinds 31 and 41, the first kind of each run above, whose counters
    // stand at 19. That is where the 20 at the end of the expected text comes from.
    for (const auto& [table, prefix, kind] : {std::tuple<const char*, const char*, int>{"BilAlters", "Balt", 31},
                                              std::tuple<const char*, const char*, int>{"StcReconcilement", "Scr", 41}}) {
        SCOPED_TRACE(table);
        const std::string p = prefix;
        const std::string id =
            firm.Sql(std::string("insert into \"") + table + "\" (\"" + p + "Muniment\", \"" + p + "Date\", \"" + p +
                     "Account\", \"" + p + "Debit\", \"" + p + "Note\") values (" + std::to_string(kind) +
                     ", '2026-12-02', 501, 99999999999999.9999, 'نقدا') returning \"" + p + "ID\"");
        EXPECT_EQ(firm.Sql("select concat_ws('|', \"JurMuniment\", \"JurRefID\" = " + id +
                           ", \"JurDate\"::date, \"JurElement\", \"JurDebit\", \"JurCredit\", \"JurNote\", "
                           "\"JurMunNumber\") from \"Journals\" join \"" + table + "\" on \"JurID\" = \"" + p +
                           "Journal\" where \"" + p + "ID\" = " + id),
                  std::to_string(kind) + "|t|2026-12-02|501|99999999999999.9999|0.0000|نقدا|20");
    }
}

// The test follows two bills through insert, update and delete and compares the totals and the
// summary after each stage. Every expected figure builds on the stages before it, so a changed
// line shifts all later ones.
TEST(StockSchema, BillLinesKeepTheTotalsAndTheBillSummary) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    const std::string sale = firm.NewBill();
    // This line has no batch, so it counts for its material and warehouse but leaves no row in the
    // batch totals. The next one, with batch 77, reaches all three.
    firm.Line(sale, 0, 8, 101, -5);
    firm.Line(sale, 1, 3, 101, -2, 77);
    EXPECT_EQ(firm.Sql("select \"MttCredit\" from \"MatTotals\" where \"MttElement\" = 8"), "5.0000")
        << "a sale of 5 pieces";
    EXPECT_EQ(firm.Sql("select \"MhtCredit\" from \"MatWhrTotals\" where \"MhtElement\" = 8 and \"MhtWarehouse\" = "
                       "101"),
              "5.0000");
    // Two lines; the elements in rising order although 8 was written first; tax 1.5 + 1.5 = 3;
    // material credit 5 + 2 = 7; and the 60 that NewBill puts on the header.
    EXPECT_EQ(firm.Sql("select \"BinfBtmCount\" || ' ' || \"BinfElements\"::text || ' ' || \"BinfBtmTax\" || ' ' || "
                       "\"BinfMatCredit\" || ' ' || \"BinfCredit\" from \"BilInfo\" where \"BinfMaster\" = " +
                       sale),
              "2 {3,8} 3.0000 7.0000 60.0000");

    // A purchase into the other warehouse, a service line that moves no
    // stock, a changed line and a removed one.
    const std::string purchase = firm.NewBill("2");
    // Unlike Line, this writes three rows in a single statement, so the upkeep has to take in each
    // row of an insert and not just one.
    firm.Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmElement\", \"BtmWarehouse\", "
             "\"BtmBatch\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmIsService\") values (" +
             purchase + ", 0, 8, 102, null, 12, 12, 0, false), (" + purchase +
             ", 1, 3, 102, 77, 4.5, 4.5, 0, false), (" + purchase + ", 2, 9, 102, null, 1, 1, 0, true)");
    // Material 3 has 4.5 in from the purchase and 2 out from the sale, material 8 has 12 in and 5
    // out. Element 9 appears nowhere because its line is a service. Material 8 has no batch entry,
    // since neither of its lines names a batch.
    EXPECT_EQ(firm.Totals(), "3:4.5000/2.0000 8:12.0000/5.0000 | 3@101:0.0000/2.0000 3@102:4.5000/0.0000 "
                             "8@101:0.0000/5.0000 8@102:12.0000/0.0000 | 3#77:4.5000/2.0000");
    // The quantity and the credit are separate columns that the insert filled separately, so both
    // are changed to keep the line consistent with itself. The credit of material 8 should fall
    // from 5 to 3.
    firm.Run("update \"BilItems\" set \"BtmQnt\" = -3, \"BtmCredit\" = 3 where \"BtmMaster\" = " + sale +
             " and \"BtmNumber\" = 0");
    firm.Run("delete from \"BilItems\" where \"BtmMaster\" = " + purchase + " and \"BtmNumber\" = 1");
    // The removed line takes its 4.5 out again, but its total rows stay: material 3 in warehouse
    // 102 remains at 0.0000/0.0000 and does not vanish.
    EXPECT_EQ(firm.Totals(), "3:0.0000/2.0000 8:12.0000/3.0000 | 3@101:0.0000/2.0000 3@102:0.0000/0.0000 "
                             "8@101:0.0000/3.0000 8@102:12.0000/0.0000 | 3#77:0.0000/2.0000");
    // The service line counts as a line and its element 9 is listed, yet the count of materials is
    // 1, for material 8 alone.
    EXPECT_EQ(firm.Sql("select \"BinfBtmCount\" || ' ' || \"BinfElements\"::text || ' ' || \"BinfMatCount\" from "
                       "\"BilInfo\" where \"BinfMaster\" = " +
                       purchase),
              "2 {8,9} 1");

    // The header's own columns and the line taxes reach the summary too.
    firm.Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxName\", \"MtxRate\") values (4, 'ضريبة القيمة المضافة', 15)");
    // The values go in by position: bill, line, tax, rate, value. Both lines bear tax 4 at 15, so
    // the summary folds them into one entry with -0.75 - 0.3 = -1.05.
    firm.Run("insert into \"BtmTaxes\" values (" + sale + ", 0, 4, 15, -0.75), (" + sale + ", 1, 4, 15, -0.3)");
    firm.Run("update \"Bills\" set \"BilCost\" = 2.5, \"BilEqu\" = 3.75 where \"BilID\" = " + sale);
    // The cost and BilEqu come from the header update just above, while the taxes come from the
    // side table, so this one row shows changes arriving from two sources.
    EXPECT_EQ(firm.Sql("select \"BinfTax\" || ' ' || \"BinfTaxes\"::text || ' ' || \"BinfCost\" || ' ' || "
                       "\"BinfEqu\" from \"BilInfo\" where \"BinfMaster\" = " +
                       sale),
              "-1.0500 [{\"Tax\": 4, \"Rate\": 15.0000, \"Value\": -1.0500}] 2.5000 3.75");

    // Removing the bill takes its lines back out of the totals.
    firm.Run("delete from \"Bills\" where \"BilID\" = " + sale);
    // The credit is read first here, the other way round from Totals. The sale's 3 are gone, and
    // the 12 brought in by the purchase stay because that bill still exists.
    EXPECT_EQ(firm.Sql("select \"MttCredit\" || '/' || \"MttDebit\" from \"MatTotals\" where \"MttElement\" = 8"),
              "0.0000/12.0000");
}

// The triggers' own result serves as the expected value: the totals are noted, then damaged, and
// the repair must bring back the same text from the bill lines alone.
TEST(StockSchema, TheTotalsRepairRebuildsWhatTheTriggersKept) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    const std::string first = firm.NewBill();
    firm.Line(first, 0, 8, 101, 40, 5);
    firm.Line(first, 1, 3, 102, 99999.9999);
    // A service line must be passed over by the repair just as it is by the triggers; if it were
    // not, a total for element 9 would turn up in the comparison.
    firm.Line(first, 2, 9, 101, 1, 0, true);
    const std::string second = firm.NewBill("2");
    firm.Line(second, 0, 8, 101, -12.5, 5);
    firm.Line(second, 1, 8, 102, -0.0001, 6);
    firm.Line(second, 2, 3, 101, -7);
    // Moving a line to another warehouse has to take its 7 out of one warehouse total and add it
    // to another, while the material's own total stays the same.
    firm.Run("update \"BilItems\" set \"BtmWarehouse\" = 102 where \"BtmMaster\" = " + second +
             " and \"BtmNumber\" = 2");
    firm.Run("delete from \"BilItems\" where \"BtmMaster\" = " + first + " and \"BtmNumber\" = 1");
    // The minimum balance is set by hand and cannot be worked out from the lines, so a repair that
    // deleted the rows and made them anew would lose it.
    firm.Run("update \"MatTotals\" set \"MttMinBalance\" = 3 where \"MttElement\" = 8");
    // For material 8 the text now shows 40 in and 12.5 + 0.0001 = 12.5001 out. Material 3 has only
    // the 7 out, as its one incoming line was deleted.
    const std::string kept = firm.Totals();

    // Totals gone wrong, as after a bulk load with the triggers off.
    firm.Run("update \"MatTotals\" set \"MttDebit\" = 999, \"MttCredit\" = -1");
    // The damage takes three forms: wrong figures in existing rows, a row that is missing, and a
    // row that no line accounts for. The repair must deal with each of them differently.
    firm.Run("delete from \"MatWhrTotals\" where \"MhtElement\" = 8 and \"MhtWarehouse\" = 101");
    firm.Run("insert into \"MatBatTotals\" (\"MbtElement\", \"MbtBatch\", \"MbtDebit\") values (3, 44, 10)");
    // Without a visible difference here, the comparison after the repair would pass even if the
    // repair did nothing.
    ASSERT_NE(firm.Totals(), kept);

    // What the maintenance's totals step runs.
    firm.Run("select procSetLocalVariable('Maintenance', 'True'), procFixMatTotals()");
    // The stray row is not deleted but set to zero, so its text has to be added to the expected
    // one. It goes right after the last bar, at the head of the batch section, because material 3
    // sorts before 8 and has no other batch row. The replace covers zero characters and so only
    // inserts.
    EXPECT_EQ(firm.Totals(), std::string(kept).replace(kept.rfind('|') + 1, 0, " 3#44:0.0000/0.0000"))
        << "every total as the triggers kept it, a stray row at zero";
    EXPECT_EQ(firm.Sql("select \"MttMinBalance\" from \"MatTotals\" where \"MttElement\" = 8"), "3.0000")
        << "the carried columns stay";
}

TEST(StockSchema, ALinesSideRowsGoWithItAndABillTakesEverythingOfItsOwn) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxName\") values (4, 'ضريبة')");
    const std::string bill = firm.NewBill();
    const std::string other = firm.NewBill("2");
    // Both bills get the same rows, so the second can show that deleting the first one's lines
    // touches nothing else.
    for (const std::string& b : {bill, other}) {
        firm.Line(b, 0, 8, 101, -1);
        firm.Line(b, 1, 3, 101, -1);
        firm.Run("insert into \"BtmTaxes\" values (" + b + ", 0, 4, 15, -0.15)");
        firm.Run("insert into \"BtmSerials\" values (" + b + ", 0, 0, 'SN-0001', null), (" + b +
                 ", 0, 1, 'SN-0002', null), (" + b + ", 1, 0, 'SN-0003', null)");
        firm.Run("insert into \"BtmAutoProd\" (\"BapMaster\", \"BapNumber\", \"BapIndex\", \"BapElement\") values (" +
                 b + ", 1, 0, 3)");
        // Descriptors share one table and are told apart by their guid, as lines and header both
        // use the bill's id. The third row belongs to the header and must survive when only the
        // lines are deleted.
        firm.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values ('BilItems', 0, " +
                 b + ", 0, 1, 'أزرق'), ('BilItems', 0, " + b + ", 1, 1, 'أحمر'), ('Bills', 0, " + b + ", 0, 1, 'رأس')");
    }
    // Gives the row counts of one bill as text, in the order taxes, serials, automatic production,
    // costs, line descriptors. A full bill reads "1 3 1 2 2".
    const auto sideRows = [&](const std::string& vBill) {
        return firm.Sql("select (select count(*) from \"BtmTaxes\" where \"BtxMaster\" = " + vBill +
                        ") || ' ' || (select count(*) from \"BtmSerials\" where \"BtsMaster\" = " + vBill +
                        ") || ' ' || (select count(*) from \"BtmAutoProd\" where \"BapMaster\" = " + vBill +
                        ") || ' ' || (select count(*) from \"BtmCosts\" where \"BmcMaster\" = " + vBill +
                        ") || ' ' || (select count(*) from \"DscData\" where \"DscdGuid\" = 'BilItems' and "
                        "\"DscdID\" = " +
                        vBill + ")");
    };
    // The cost rows are the database's own, one per line.
    ASSERT_EQ(sideRows(bill), "1 3 1 2 2");

    // The writer's rewrite: the lines go, and nothing of theirs stays to be written twice.
    firm.Run("delete from \"BilItems\" where \"BtmMaster\" = " + bill);
    EXPECT_EQ(sideRows(bill), "0 0 0 0 0");
    EXPECT_EQ(firm.Sql("select count(*) from \"DscData\" where \"DscdGuid\" = 'Bills' and \"DscdID\" = " + bill), "1")
        << "the header's descriptors are not the lines'";
    EXPECT_EQ(sideRows(other), "1 3 1 2 2") << "another bill keeps its rows";
    // The summary row outlives the lines, with a count of 0 and an empty array. A null array would
    // turn the whole joined text into null.
    EXPECT_EQ(firm.Sql("select \"BinfBtmCount\" || ' ' || \"BinfElements\"::text from \"BilInfo\" where "
                       "\"BinfMaster\" = " +
                       bill),
              "0 {}");

    // The bill itself takes its lines, side rows and summary with it.
    firm.Run("delete from \"Bills\" where \"BilID\" = " + other);
    EXPECT_EQ(sideRows(other), "0 0 0 0 0");
    EXPECT_EQ(firm.Sql("select count(*) from \"BilItems\" where \"BtmMaster\" = " + other), "0");
    EXPECT_EQ(firm.Sql("select count(*) from \"BilInfo\" where \"BinfMaster\" = " + other), "0");
    // The one summary left belongs to the first bill, which lost its lines but still has its
    // header.
    EXPECT_EQ(firm.Sql("select count(*) from \"BilInfo\""), "1");
}

// The test goes from the count's lines through its sheets to the bill made from it, and ends by
// deleting the count, which must take both kinds of material rows along.
TEST(StockSchema, ReconcilementLinesReadTheirDifferenceAndValue) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    const std::string count = firm.Sql("insert into \"StcReconcilement\" (\"ScrName\", \"ScrWarehouse\", "
                                       "\"ScrIsFull\") values ('جرد', 101, true) returning \"ScrID\"");
    // The difference, the total and the sign of the price are left to the database; the second
    // row's price of -4 is there to show what becomes of a negative one.
    firm.Run("insert into \"SrecMaterials\" (\"ScmatMaster\", \"ScmatNumber\", \"ScmatElement\", \"ScmatQnt\", "
             "\"ScmatInvQnt\", \"ScmatPrice\") values (" +
             count + ", 0, 8, 7, 10, 2.5), (" + count + ", 1, 3, 0, 4, -4)");
    // The difference is counted minus recorded: 7 - 10 = -3, times 2.5 gives -7.5. In the second
    // row 0 - 4 = -4, the price is kept as 4, and the total is -16.
    EXPECT_EQ(firm.Sql("select string_agg(\"ScmatDiffQnt\" || ' ' || \"ScmatPrice\" || ' ' || \"ScmatTotal\", ', ' "
                       "order by \"ScmatNumber\") from \"SrecMaterials\""),
              "-3.0000 2.5000 -7.5000, -4.0000 4.0000 -16.0000");
    firm.Run("insert into \"ScrItems\" (\"SrtmMaster\", \"SrtmNumber\", \"SrtmName\") values (" + count +
             ", 0, 'الورقة الأولى')");
    firm.Run("insert into \"SrtmMaterials\" (\"StmatMaster\", \"StmatNumber\", \"StmatIndex\", \"StmatElement\", "
             "\"StmatQnt\", \"StmatSize\") values (" +
             count + ", 0, 0, 8, 2, 12), (" + count + ", 0, 1, 3, -1.5, 1)");
    // The base quantity is quantity times size: 2 × 12 = 24 and -1.5 × 1 = -1.5. Subtracting
    // credit from debit gives the signed figure whichever side it was put on. The minus binds
    // tighter than ||, so the difference is taken before it becomes text.
    EXPECT_EQ(firm.Sql("select string_agg(\"StmatDebit\" - \"StmatCredit\" || '', ' ' order by \"StmatIndex\") from "
                       "\"SrtmMaterials\""),
              "24.0000 -1.5000")
        << "the counted base quantity";

    // Posting and resetting: the bill may go before its ids are cleared.
    const std::string bill = firm.NewBill();
    // There is a single count in this firm, so the update, the read and the delete below need no
    // filter.
    firm.Run("update \"StcReconcilement\" set \"ScrBilID\" = " + bill);
    firm.Run("delete from \"Bills\" where \"BilID\" = " + bill);
    // Deleting the bill is not refused while the count points to it; the pointer becomes null,
    // which Sql hands back as the text <null>.
    EXPECT_EQ(firm.Sql("select \"ScrBilID\" from \"StcReconcilement\""), "<null>");
    firm.Run("delete from \"StcReconcilement\"");
    EXPECT_EQ(firm.Sql("select (select count(*) from \"ScrItems\") + (select count(*) from \"SrtmMaterials\") + "
                       "(select count(*) from \"SrecMaterials\")"),
              "0");
}

// The fixture's rows are completed with just enough data for each view to have something to join,
// and each view is then read as text.
TEST(StockSchema, TheViewsShowMaterialsBillsAndPrinterElements) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (2, 'مواد غذائية')");
    firm.Run("update \"Materials\" set \"MatClass\" = 2, \"MatCategory\" = null, \"MatIsSerial\" = true, "
             "\"MatTaxRate\" = 15, \"MatCostWay\" = 1 where \"ElmID\" = 8");
    // The view offers the material's fields under the Elm prefix. The category was set to null and
    // needs the coalesce, or the entire text would be null. Booleans joined with || read true or
    // false, unlike the t that concat_ws gives in the journal checks.
    EXPECT_EQ(firm.Sql("select \"ElmName\" || ' ' || \"MatClass\" || ' ' || \"ElmIsSerial\" || ' ' || \"ElmTaxRate\" "
                       "|| ' ' || \"ElmDirection\" || ' ' || \"ElmIsService\" || ' ' || \"ElmCostWay\" || ' ' || "
                       "coalesce(\"ElmCategory\"::text, 'none') from \"viewMatElements\" where \"ElmID\" = 8"),
              "أرز بسمتي طويل الحبة 2 true 15.0000 0 false 1 none");
    // Only materials 3 and 8 show; the two warehouses are elements as well but stay out of this
    // view.
    EXPECT_EQ(firm.Sql("select count(*) from \"viewMatElements\""), "2");

    const std::string bill = firm.NewBill();
    firm.Line(bill, 0, 8, 101, -1);
    // The bill stores only the ids 21 and 101, and the view supplies the names of its kind and its
    // warehouse along with the line count from the summary.
    EXPECT_EQ(firm.Sql("select \"BilMunName\" || ' ' || \"BilWhrName\" || ' ' || \"BinfBtmCount\" || ' ' || "
                       "\"BilIsHold\" from \"viewBills\" where \"BilID\" = " +
                       bill),
              "فاتورة مبيعات المستودع الرئيسي 1 false");

    // A printer of a group material prints the materials under it; one of an
    // element group prints the group's items.
    firm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (30, 'مشروبات', true)");
    firm.Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (31, 'شاي', 30), (32, 'قهوة', "
             "30)");
    firm.Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (5, 'المطبخ', '{3,8}')");
    // Each printer names either an element or an element group and leaves the other null; the two
    // rows cover both ways.
    firm.Run("insert into \"MatPrinters\" (\"MpntID\", \"MpntName\", \"MpntPrinter\", \"MpntElement\", \"MpntGroup\", "
             "\"MpntIsBarcode\") values (1, 'البار', 'bar-printer', 30, null, false), (2, 'المطبخ', 'kitchen', null, "
             "5, true)");
    // Printer 1 lists the group material 30 itself as well as its children 31 and 32. Printer 2
    // lists the items 3 and 8 of its group.
    EXPECT_EQ(firm.Sql("select string_agg(\"MpntID\" || ':' || \"Element\", ' ' order by \"MpntID\", \"Element\") "
                       "from \"viewMpntElements\""),
              "1:30 1:31 1:32 2:3 2:8");
    // The bill's only line is of material 8, which belongs to the second printer's group and not
    // under material 30, so the join finds the kitchen printer alone.
    EXPECT_EQ(firm.Sql("select string_agg(distinct \"MpntPrinter\" || '/' || \"MpntIsBarcode\", ',') from "
                       "\"BilItems\" join \"viewMpntElements\" on \"Element\" = \"BtmElement\" where \"BtmMaster\" = " +
                       bill),
              "kitchen/true");
}

// The rows are noted before the rebuild and compared after it, and then new lines are added,
// because rows that survive prove nothing about the triggers that look after them.
TEST(StockSchema, ARebuildKeepsTheStockRowsAndTheirUpkeepGoesOn) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    const std::string bill = firm.NewBill("7");
    firm.Line(bill, 0, 8, 101, -5, 77);
    firm.Line(bill, 1, 3, 102, 2);
    const std::string journal = firm.Sql("select \"BilJournal\" from \"Bills\"");
    const std::string journals = firm.Sql("select count(*) from \"Journals\"");
    const std::string totals = firm.Totals();
    const std::string info = firm.Sql("select \"BinfBtmCount\" || ' ' || \"BinfElements\"::text from \"BilInfo\"");
    // The fixture's connection is given up before the rebuild, and a new one is opened afterwards
    // for the checks.
    firm.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(stctest::StockResourceFolder());
    ASSERT_TRUE(scriptor->RebuildDB(firm.Firm.Name));
    firm.Connection = firm.Firm.Connect();
    // The login belongs to the old connection, so the new one logs in again and the fixture's
    // session is replaced with the new one.
    firm.Session = firm.Sql("select procLogin(7, 'after')");
    EXPECT_EQ(firm.Sql("select \"BilJournal\" from \"Bills\""), journal) << "the bill keeps its journal";
    EXPECT_EQ(firm.Sql("select count(*) from \"Journals\""), journals) << "and no other is made for it";
    EXPECT_EQ(firm.Totals(), totals);
    EXPECT_EQ(firm.Sql("select \"BinfBtmCount\" || ' ' || \"BinfElements\"::text from \"BilInfo\""), info);

    firm.Line(bill, 2, 8, 101, -1);
    // The 5 from before the rebuild and the 1 sold after it give 6, so the upkeep adds to the
    // carried total and does not start afresh.
    EXPECT_EQ(firm.Sql("select \"MttCredit\" from \"MatTotals\" where \"MttElement\" = 8"), "6.0000")
        << "the upkeep goes on";
    // The query has no filter and relies on the firm having a single bill, so it has to come
    // before the insert below.
    EXPECT_EQ(firm.Sql("select \"BinfBtmCount\" from \"BilInfo\""), "3");
    EXPECT_NE(firm.Sql("insert into \"Bills\" (\"BilMuniment\") values (21) returning \"BilJournal\""), "<null>");
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());
}

// A firm made by the previous version kept its cost rows' figures as
// doubles: the rebuild keeps every row and carries each figure as the
// decimal its double shows, to the rows' four places (a double that held
// binary noise keeps four places of it), and the costing goes on from them.
TEST(StockSchema, AnOlderFirmsCostRowsAreCarriedAsTheDecimalsTheirDoublesShow) {
    KV_REQUIRE_PG();
    TFilledStock firm;
    ASSERT_TRUE(firm.Made);
    const std::string bill = firm.NewBill("7");
    // Unlike the fixture's Line, this passes quantity and total as text, so the decimals reach the
    // database exactly as written. It also sets a date and a total, from which the costs are
    // worked out, and leaves tax at 0 and BtmEqu at 1.
    const auto line = [&](int vNumber, int vElement, const char* vQnt, const char* vTotal) {
        firm.Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmElement\", \"BtmWarehouse\", "
                 "\"BtmDate\", \"BtmQnt\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\", "
                 "\"BtmUnity\") values (" +
                 bill + ", " + std::to_string(vNumber) + ", " + std::to_string(vElement) + ", 101, '2026-12-01', " +
                 vQnt + ", greatest(" + vQnt + ", 0), greatest(-(" + vQnt + "), 0), " + vTotal + ", 0, 1, 50)");
    };
    // Three pieces for 3703.7034 cost 1234.5678 each, a division without remainder at four places.
    line(0, 3, "3", "3703.7034");
    // The amount has sixteen digits, about as many as a double can show, so it tests the carrying
    // at the edge of what the old column type could hold.
    line(1, 8, "1", "900000000000.1234");
    // The same list drives the change to doubles and the later check of the column types, so the
    // two cannot drift apart.
    const char* const figures[] = {"BmcPrice", "BmcTotalDebit", "BmcTotalCredit", "BmcCost",
                                   "BmcStock", "BmcSumStock",   "BmcProfit",      "BmcSumProfit"};
    // Kept as text because it is run twice, before and after the rebuild. The difference between
    // the two results is what the rebuild did to the figures.
    const std::string rows = "select string_agg(concat_ws('|', \"BmcElement\", \"BmcPrice\", \"BmcTotalDebit\", "
                             "\"BmcCost\", \"BmcStock\", \"BmcSumStock\", \"BmcSumProfit\"), ' ' order by "
                             "\"BmcElement\", \"BmcNumber\") from \"BtmCosts\"";
    {
        // What the previous version made: the figures as doubles, one of
        // them holding a double's noise. Views on the table go first (a
        // rebuild makes every view anew: only the tables' rows are carried).
        firm.Run(R"(do $$
            declare
              aView text;
            begin
              for aView in select distinct v.oid::regclass::text from pg_depend d join pg_rewrite w on w.oid = d.objid
                           join pg_class v on v.oid = w.ev_class
                           where d.refobjid = '"BtmCosts"'::regclass and v.relkind = 'v' loop
                execute 'drop view if exists ' || aView || ' cascade';
              end loop;
            end $$)");
        // The changes are gathered into one alter table statement, with a comma before every part
        // but the first.
        std::string alter;
        for (const char* figure : figures)
            alter += std::string(alter.empty() ? "" : ", ") + "alter column \"" + figure + "\" type double precision";
        firm.Run("alter table \"BtmCosts\" " + alter);
        // As the previous version's rows were left (its defaults trigger is
        // not this version's, so it does not run here).
        firm.Run("set session_replication_role = replica");
        // 0.1 + 0.2 in doubles is 0.30000000000000004, which supplies the noise that the rebuild
        // has to cut to four places.
        firm.Run("update \"BtmCosts\" set \"BmcSumProfit\" = 0.1::float8 + 0.2::float8 where \"BmcElement\" = 3");
        // Ordinary triggers do not fire in the replica role, so the session is put back to origin
        // as soon as the one update is done.
        firm.Run("set session_replication_role = origin");
        // The recorded version is lowered by one, which makes the firm look older than the
        // project; the check further down then has to ask for a rebuild.
        const int version = std::stoi(firm.Sql("select \"GudVersion\" from \"Guids\" where \"GudClassGuid\" = "
                                               "'Database' and \"GudName\" = 'Stockwell'"));
        firm.Run("update \"Guids\" set \"GudVersion\" = " + std::to_string(version - 1) +
                 " where \"GudClassGuid\" = 'Database' and \"GudName\" = 'Stockwell'");
        // Doubles show no trailing zeros, so the untouched profit sum reads 0 here and 0.0000 once
        // the column is a decimal again.
        EXPECT_EQ(firm.Sql(rows), "3|1234.5678|3703.7034|1234.5678|3703.7034|3703.7034|0.30000000000000004 "
                                  "8|900000000000.1234|900000000000.1234|900000000000.1234|900000000000.1234|"
                                  "900000000000.1234|0")
            << "what the doubles show";
    }
    firm.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(stctest::StockResourceFolder());
    // The state is compared as a whole set: a rebuild must be asked for, and nothing besides.
    EXPECT_EQ(scriptor->Check(firm.Firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());
    firm.Connection = firm.Firm.Connect();
    firm.Session = firm.Sql("select procLogin(7, 'after')");
    // format_type takes the column's modifier too, so a numeric without the precision of 19 and
    // scale of 4 would fail as surely as a column left as a double.
    for (const char* figure : figures)
        EXPECT_EQ(firm.Sql(std::string("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                                       "'\"BtmCosts\"'::regclass and attname = '") +
                           figure + "'"),
                  "numeric(19,4)")
            << figure;
    // Only the noisy figure changes in value, from 0.30000000000000004 to 0.3000. The
    // sixteen-digit amount comes through with all its digits.
    EXPECT_EQ(firm.Sql(rows), "3|1234.5678|3703.7034|1234.5678|3703.7034|3703.7034|0.3000 "
                              "8|900000000000.1234|900000000000.1234|900000000000.1234|900000000000.1234|"
                              "900000000000.1234|0.0000");
    // One of the three sold at 2000 is costed from the carried row.
    line(2, 3, "-1", "2000");
    // One piece leaves at its cost: 3703.7034 - 1234.5678 = 2469.1356 in stock. The profit is 2000
    // - 1234.5678 = 765.4322, and the running sum is 0.3 + 765.4322 = 765.7322, so the carried 0.3
    // really was the starting point.
    EXPECT_EQ(firm.Sql("select concat_ws('|', \"BmcStock\", \"BmcSumStock\", \"BmcProfit\", \"BmcSumProfit\") from "
                       "\"BtmCosts\" where \"BmcNumber\" = 2"),
              "-1234.5678|2469.1356|765.4322|765.7322");
}

// The administration's costs repair reads and writes these columns of the
// bill lines and their costs by name.
TEST(StockSchema, TheColumnsTheCostsRepairNamesAreThere) {
    KV_REQUIRE_PG();
    TStockFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // PostgreSQL resolves every column named in the inner select even though only the rows are
    // counted, so a renamed or dropped column makes the query fail. The count of 0 merely reflects
    // a firm without bills.
    EXPECT_EQ(firm.Sql("select count(*) from (select \"BtmMaster\", \"BtmNumber\", \"BtmWarehouse\", \"BtmElement\", "
                       "\"BtmQnt\", \"BtmUntSize\", \"BtmEqu\", \"BtmPrice\", \"BtmCurTotal\", \"BtmTotal\", "
                       "\"BtmDate\", \"BtmMuniment\" from \"BilItems\" i join \"BtmCosts\" c on c.\"BmcMaster\" = "
                       "i.\"BtmMaster\" and c.\"BmcNumber\" = i.\"BtmNumber\" where c.\"BmcWarehouse\" is null) s"),
              "0");
}
