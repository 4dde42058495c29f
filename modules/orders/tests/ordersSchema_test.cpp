// The orders schema project (resource/orders.psq) merged after the core,
// accounting, services and stock projects into a firm database: its tables,
// views and routines, a second run that changes nothing, an order inserted
// without a journal getting one and its first state, the used quantities of
// a line kept from the lines of the orders made from it and counted again by
// the rebuild of a firm made before, the order summary, and a line's serials, taxes and descriptor values going with it.
#include "modules/orders/tests/ordFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ordtest::TOrdersFirm;

const char* const kOrderTables[] = {"Orders",       "OrdInfo",   "OrdItems",      "OrdStages",
                                    "OrdTotals",    "OtmSerials", "OtmTaxes",     "OrdDayLimits",
                                    "OrdStates",    "OrdMatConvert", "OrdMatModels"};

// The letter gives the kind: v a view, f a routine, S a sequence. Routines and sequences are
// listed in lower case, the form PostgreSQL stores for names written without quotes; the views
// keep their capitals.
const vqetest::TSchemaObject kOrderObjects[] = {
    {"v", "viewOrders"},        {"v", "viewOrdItems"},       {"v", "viewSelectOrders"}, {"v", "viewOrdLookups"},
    {"v", "viewOrdLinks"},      {"v", "viewOrdStates"},      {"f", "procupdateordinfo"}, {"f", "procupdateordtotals"},
    {"f", "fnordersnewjournal"}, {"f", "fnorditemschanged"}, {"S", "seqordid"},         {"S", "seqodlid"},
    {"S", "seqodstid"},
};

// An orders firm with a sale request kind (61), a sale delivery kind (62),
// a sale-back (63), a returned sale (64) and a sale repeal kind (65), the
// materials 3 and 8 and a customer 104.
struct TFilledOrders : TOrdersFirm {
    TFilledOrders() {
        // When the firm could not be made no SQL is run, and the failure is left to the
        // ASSERT_TRUE(firm.Made) that each test makes next.
        if (!Made) return;
        // The kind decides how a line counts against the order it refers to: the tests below
        // expect 62 and 65 to add to the used quantity, 63 to subtract from it and 64 to leave it
        // alone.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (61, 'طلب مبيعات', "
            "'ordSaleRequest'), (62, 'تسليم مبيعات', 'ordSaleDeliver'), (63, 'استرجاع مبيعات', 'ordSaleBack'), "
            "(64, 'مردود مبيعات', 'ordRetSale'), (65, 'الغاء طلب مبيعات', 'ordSaleRepeal')");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر'), (8, 'أرز بسمتي طويل الحبة')");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (104, 'شركة النور للتجارة')");
    }
    // An order of that kind, made from RefID when given; its OrdID.
    std::string NewOrder(int vKind, const std::string& vRefID = "null", const std::string& vNumber = "") {
        // vRefID is spliced in bare, so its default becomes an SQL null, while vNumber is quoted,
        // so its default is an empty string that the database replaces with the next number of the
        // kind. OrdJournal is left out on purpose of the insert, which is what makes the database
        // create the journal; the 1500 comes back as that journal's debit.
        return Sql("insert into \"Orders\" (\"OrdMuniment\", \"OrdMunNumber\", \"OrdDate\", \"OrdAccount\", "
                   "\"OrdRefID\", \"OrdDebit\") values (" +
                   std::to_string(vKind) + ", '" + vNumber + "', '2026-12-01', 104, " + vRefID +
                   ", 1500) returning \"OrdID\"");
    }
    // A line of the order: Qnt units of Size base units each, going out.
    void Line(const std::string& vOrder, int vNumber, int vKind, int vElement, const std::string& vQnt,
              const std::string& vRefID = "null", const std::string& vSize = "1") {
        Run("insert into \"OrdItems\" (\"OtmMaster\", \"OtmNumber\", \"OtmMuniment\", \"OtmElement\", \"OtmQnt\", "
            "\"OtmUntSize\", \"OtmCredit\", \"OtmRefID\", \"OtmPrice\") values (" +
            vOrder + ", " + std::to_string(vNumber) + ", " + std::to_string(vKind) + ", " + std::to_string(vElement) +
            ", " + vQnt + ", " + vSize + ", " + vQnt + " * " + vSize + ", " + vRefID + ", 12.5)");
    }
    // The totals of the order's lines, "number:debit/credit" by number.
    std::string Totals(const std::string& vOrder) {
        // The debit is the line's own quantity and the credit what later orders have used of it.
        // trim_scale drops trailing zeros so that numerics compare as plain text, and coalesce
        // turns the null that string_agg gives for no rows into an empty text.
        return Sql("select coalesce(string_agg(\"OdtNumber\" || ':' || trim_scale(\"OdtDebit\") || '/' || "
                   "trim_scale(\"OdtCredit\"), ' ' order by \"OdtNumber\"), '') from \"OrdTotals\" where "
                   "\"OdtMaster\" = " +
                   vOrder);
    }
    std::string RefQnt(const std::string& vOrder) {
        // The same pair summed over the whole order: lines of 10 and 24 with 4 used read 34/4.
        return Sql("select trim_scale(\"OdnfQnt\") || '/' || trim_scale(\"OdnfRefQnt\") from \"OrdInfo\" where "
                   "\"OdnfMaster\" = " +
                   vOrder);
    }
};

} // namespace

TEST(ordersSchema, TheProjectIsMergedAfterTheStockAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TOrdersFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kOrderTables) {
        // The trace names the entry in a failure message, and the non-fatal EXPECT lets the loop
        // go on, so one run reports every absent table.
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const vqetest::TSchemaObject& object : kOrderObjects) {
        SCOPED_TRACE(object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, object));
    }
    // Reads the columns of the table's unique index other than the primary key from the catalogue.
    // The exact match matters: an index over two columns would give both names joined by a comma
    // and would allow a material several entries.
    EXPECT_EQ(firm.Sql("select string_agg(a.attname, ',' order by a.attnum) from pg_index i join pg_attribute a on "
                       "a.attrelid = i.indrelid and a.attnum = any(i.indkey) where i.indisunique and not "
                       "i.indisprimary and i.indrelid = '\"OrdMatConvert\"'::regclass"),
              "OmcFromElement")
        << "a material is converted from in one entry only";
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

TEST(ordersSchema, AnOrderWithoutAJournalGetsOneNumberedInItsKindAndItsFirstState) {
    KV_REQUIRE_PG();
    TFilledOrders firm;
    ASSERT_TRUE(firm.Made);
    const std::string first = firm.NewOrder(61);
    const std::string second = firm.NewOrder(61);
    const std::string typed = firm.NewOrder(62, "null", "40");
    // The join asks for both directions, the order naming its journal and the journal naming the
    // order, so an order linked only one way would drop out of the text. Kind 62 has its own
    // numbering, and its typed 40 reaches the journal as well.
    EXPECT_EQ(firm.Sql("select string_agg(\"OrdMunNumber\" || '=' || \"JurMunNumber\" || ':' || \"JurElement\" || "
                       "':' || trim_scale(\"JurDebit\"), ' ' order by \"OrdID\") from \"Orders\" join \"Journals\" on "
                       "\"JurID\" = \"OrdJournal\" and \"JurRefID\" = \"OrdID\""),
              "1=1:104:1500 2=2:104:1500 40=40:104:1500")
        << "numbered in their kind, a typed number kept";
    // Only the order is updated; the new date and note must reach its existing journal by
    // themselves.
    firm.Run("update \"Orders\" set \"OrdDate\" = '2026-12-05', \"OrdNote\" = 'عاجل' where \"OrdID\" = " + second);
    EXPECT_EQ(firm.Sql("select \"JurDate\"::date || ' ' || \"JurNote\" from \"Journals\" join \"Orders\" on \"JurID\" "
                       "= \"OrdJournal\" where \"OrdID\" = " +
                       second),
              "2026-12-05 عاجل");
    // The second order still shows a single entry here, although it was updated above.
    EXPECT_EQ(firm.Sql("select string_agg(\"OdstOrder\" || ':' || \"OdstState\" || ':' || (\"OdstSession\" = " +
                       firm.Session + ")::text, ' ' order by \"OdstOrder\") from \"viewOrdStates\""),
              first + ":0:true " + second + ":0:true " + typed + ":0:true")
        << "each order starts in state 0, set by the session that wrote it";
    EXPECT_EQ(firm.Sql("select \"OrdJurMunNumber\" || ' ' || \"OrdMunGuid\" || ' ' || \"OrdAccName\" || ' ' || "
                       "(\"SesUser\" = 7)::text from \"viewOrders\" where \"OrdID\" = " +
                       typed),
              "40 ordSaleDeliver شركة النور للتجارة true");
    // The lookup name is put together from the kind's name, the number within the kind and the
    // account's name.
    EXPECT_EQ(firm.Sql("select \"OrdName\" from \"viewOrdLookups\" where \"OrdID\" = " + first),
              "طلب مبيعات 1 شركة النور للتجارة");
}

TEST(ordersSchema, TheLinesOfLaterOrdersUseTheLineTheyWereMadeFrom) {
    KV_REQUIRE_PG();
    TFilledOrders firm;
    ASSERT_TRUE(firm.Made);
    const std::string request = firm.NewOrder(61);
    firm.Line(request, 0, 61, 3, "10");
    firm.Line(request, 1, 61, 8, "24");
    EXPECT_EQ(firm.Totals(request), "0:10/0 1:24/0") << "nothing used yet";

    const std::string deliver = firm.NewOrder(62, request);
    firm.Line(deliver, 0, 62, 3, "4", request);
    EXPECT_EQ(firm.Totals(request), "0:10/4 1:24/0");
    EXPECT_EQ(firm.RefQnt(request), "34/4");
    EXPECT_EQ(firm.Totals(deliver), "0:4/0") << "the delivery's own line";
    // The view puts a quantity in the column of its line's kind and 0 in the other: the request's
    // 10 comes first, then the delivery's 4.
    EXPECT_EQ(firm.Sql("select string_agg(trim_scale(\"OtmSaleRequest\") || '/' || trim_scale(\"OtmSaleDeliver\"), "
                       "' ' order by \"OtmMaster\", \"OtmNumber\") from \"viewOrdItems\" where \"OtmElement\" = 3"),
              "10/0 0/4");
    // Each link is listed from both ends, so one delivery gives two rows.
    EXPECT_EQ(firm.Sql("select string_agg(\"ID\" || '>' || \"RefID\", ' ' order by \"ID\", \"RefID\") from "
                       "\"viewOrdLinks\""),
              request + ">" + deliver + " " + deliver + ">" + request);

    // A second delivery in boxes of 12 of the other line, then a change and a removal.
    const std::string boxes = firm.NewOrder(62, request);
    // One box of 12 base units counts as 12 against a request line whose unit size is 1. The lines
    // go in out of order, 1 before 0, which the totals must not depend on.
    firm.Line(boxes, 1, 62, 8, "1", request, "12");
    firm.Line(boxes, 0, 62, 3, "6", request);
    EXPECT_EQ(firm.Totals(request), "0:10/10 1:24/12") << "in the request line's own unit";
    // Only OtmQnt is set, and the used quantity must follow from it and the unit size: 2 boxes of
    // 12 make 24.
    firm.Run("update \"OrdItems\" set \"OtmQnt\" = 2 where \"OtmMaster\" = " + boxes + " and \"OtmNumber\" = 1");
    EXPECT_EQ(firm.Totals(request), "0:10/10 1:24/24");
    firm.Run("delete from \"Orders\" where \"OrdID\" = " + deliver);
    EXPECT_EQ(firm.Totals(request), "0:10/6 1:24/24") << "a removed order gives back what it used";
    EXPECT_EQ(firm.RefQnt(request), "34/30");
    firm.Run("update \"OrdItems\" set \"OtmElement\" = 3 where \"OtmMaster\" = " + boxes + " and \"OtmNumber\" = 1");
    EXPECT_EQ(firm.Totals(request), "0:10/6 1:24/0") << "a line of another material uses nothing of it";
}

TEST(ordersSchema, ASaleBackGivesBackWhatItTookAndAReturnedSaleLeavesTheRequestAsItWas) {
    KV_REQUIRE_PG();
    TFilledOrders firm;
    ASSERT_TRUE(firm.Made);
    const std::string request = firm.NewOrder(61);
    firm.Line(request, 0, 61, 3, "10");
    firm.Line(request, 1, 61, 8, "3");
    const std::string deliver = firm.NewOrder(62, request);
    firm.Line(deliver, 0, 62, 3, "6", request);
    firm.Line(deliver, 1, 62, 8, "3", request);
    EXPECT_EQ(firm.Totals(request), "0:10/6 1:3/3");

    // The goods of a sale-back are to be delivered again; those of a
    // returned sale went back for good.
    const std::string back = firm.NewOrder(63, request);
    firm.Line(back, 0, 63, 3, "2", request);
    // 6 delivered less 2 taken back leaves 4 used.
    EXPECT_EQ(firm.Totals(request), "0:10/4 1:3/3") << "a sale-back of 2 opens the line again by 2";
    const std::string returned = firm.NewOrder(64, request);
    firm.Line(returned, 1, 64, 8, "1", request);
    EXPECT_EQ(firm.Totals(request), "0:10/4 1:3/3") << "a returned sale changes nothing of the request";
    // 10 + 3 ordered, 4 + 3 used; the returned 1 is in neither sum.
    EXPECT_EQ(firm.RefQnt(request), "13/7");

    // A repeal then closes what was never delivered or came back: 6 and 0.
    const std::string repeal = firm.NewOrder(65, request);
    firm.Line(repeal, 0, 65, 3, "6", request);
    EXPECT_EQ(firm.Totals(request), "0:10/10 1:3/3");
    // More taken back than was used counts as nothing used, never less.
    firm.Run("update \"OrdItems\" set \"OtmQnt\" = 20 where \"OtmMaster\" = " + back);
    // 6 delivered plus 6 repealed less 20 taken back would be -8, which is stored as 0.
    EXPECT_EQ(firm.Totals(request), "0:10/0 1:3/3");
    firm.Run("delete from \"Orders\" where \"OrdID\" = " + back);
    // Without the sale-back the sum is 6 + 6 = 12, more than the 10 ordered, so use is not capped
    // at the line's quantity. It also shows that the total is counted from the lines: adding the
    // 20 back to the stored 0 would have given 20.
    EXPECT_EQ(firm.Totals(request), "0:10/12 1:3/3") << "a removed sale-back takes back what it gave";
}

// A firm made before the counting changed keeps rows of the earlier count
// (a sale-back added to what was used) until the rebuild that the project's
// new version asks for counts every line again; the upkeep goes on after it.
TEST(ordersSchema, TheRebuildOfAFirmMadeBeforeCountsItsLinesUsedQuantitiesAgain) {
    KV_REQUIRE_PG();
    TFilledOrders firm;
    ASSERT_TRUE(firm.Made);
    const std::string request = firm.NewOrder(61);
    firm.Line(request, 0, 61, 3, "10");
    firm.Line(request, 1, 61, 8, "3");
    const std::string deliver = firm.NewOrder(62, request);
    firm.Line(deliver, 0, 62, 3, "6", request);
    const std::string back = firm.NewOrder(63, request);
    firm.Line(back, 0, 63, 3, "2", request);
    // As the earlier counting left them: 6 delivered and 2 taken back, 8.
    firm.Run("update \"OrdTotals\" set \"OdtCredit\" = 8 where \"OdtMaster\" = " + request +
             " and \"OdtNumber\" = 0");
    // Makes sure that the hand-written 8 stayed in the table; otherwise the 4 expected after the
    // rebuild would prove nothing.
    ASSERT_EQ(firm.Totals(request), "0:10/8 1:3/0");
    // The firm has no connection from here until Connect below, so its SQL helpers must not be
    // called in between.
    firm.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(ordtest::OrdersResourceFolder());
    ASSERT_TRUE(scriptor->RebuildDB(firm.Firm.Name));
    // A fresh connection, on which user 7 is logged in again before the new line is written.
    firm.Connection = firm.Firm.Connect();
    (void)firm.Sql("select procLogin(7, 'after')");
    EXPECT_EQ(firm.Totals(request), "0:10/4 1:3/0") << "counted again: 6 delivered less the 2 taken back";
    EXPECT_EQ(firm.Totals(deliver), "0:6/0");
    firm.Line(deliver, 1, 62, 8, "3", request);
    EXPECT_EQ(firm.Totals(request), "0:10/4 1:3/3") << "the upkeep goes on";
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());
}

TEST(ordersSchema, ALinesSerialsTaxesAndDescriptorValuesGoWithIt) {
    KV_REQUIRE_PG();
    TFilledOrders firm;
    ASSERT_TRUE(firm.Made);
    const std::string order = firm.NewOrder(61);
    firm.Line(order, 0, 61, 3, "2");
    firm.Line(order, 1, 61, 8, "1");
    firm.Run("insert into \"OtmSerials\" values (" + order + ", 0, 0, 'SN-1', 1099511627777), (" + order +
             ", 0, 1, 'SN-2', null)");
    firm.Run("insert into \"OtmTaxes\" values (" + order + ", 0, 1, 15, 3.75), (" + order + ", 1, 1, 15, 1.875), (" +
             order + ", 1, 2, 5, 0.625)");
    // A descriptor value belongs to a line through the table's name, the order's id and the line's
    // number together.
    firm.Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
             "values ('OrdItems', " +
             order + ", 0, 1, 'أحمر'), ('OrdItems', " + order + ", 1, 1, 'أزرق')");
    EXPECT_EQ(firm.Sql("select trim_scale(\"OdnfTaxValue\") || ' ' || \"OdnfTaxRates\" || ' ' || \"OdnfCount\" || ' ' "
                       "|| \"OdnfElements\" from \"OrdInfo\" where \"OdnfMaster\" = " +
                       order),
              "6.25 15, 5 2 أرز بسمتي طويل الحبة, سكر");

    firm.Run("delete from \"OrdItems\" where \"OtmMaster\" = " + order + " and \"OtmNumber\" = 0");
    EXPECT_EQ(firm.Sql("select count(*) from \"OtmSerials\""), "0");
    EXPECT_EQ(firm.Sql("select string_agg(\"OtxNumber\" || ':' || \"OtxTax\", ' ' order by \"OtxTax\") from "
                       "\"OtmTaxes\""),
              "1:1 1:2");
    EXPECT_EQ(firm.Sql("select string_agg(\"DscdNumber\"::text, ' ') from \"DscData\" where \"DscdGuid\" = "
                       "'OrdItems'"),
              "1");
    EXPECT_EQ(firm.Sql("select trim_scale(\"OdnfTaxValue\") || ' ' || \"OdnfCount\" from \"OrdInfo\" where "
                       "\"OdnfMaster\" = " +
                       order),
              "2.5 1");

    firm.Run("insert into \"OrdMatConvert\" values (3, 8, 0)");
    EXPECT_THROW(firm.Run("insert into \"OrdMatConvert\" values (3, 9, 0)"), Exception)
        << "a material is converted from in one entry only";
    firm.Run("delete from \"Orders\" where \"OrdID\" = " + order);
    // Counts cannot be negative, so a sum of 0 means that each table is empty. Whole tables can be
    // counted because this is the firm's only order; the serials are left out, having been found
    // empty above.
    EXPECT_EQ(firm.Sql("select (select count(*) from \"OrdItems\") + (select count(*) from \"OtmTaxes\") + (select "
                       "count(*) from \"OrdInfo\") + (select count(*) from \"OrdStates\") + (select count(*) from "
                       "\"OrdTotals\") + (select count(*) from \"DscData\" where \"DscdGuid\" = 'OrdItems')"),
              "0")
        << "an order takes everything of its own with it";
}
