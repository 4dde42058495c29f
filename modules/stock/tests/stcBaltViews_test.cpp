// The views of the alterations' documents (viewBaltmData, viewBaltLinks and
// viewBaltItems of resource/stock.psq): what the stored returns took back per
// sold line, the bills each note is against and the lines of each document,
// read from the documents' JSON; a
// broken document hides only its own rows; a firm database of the previous
// stock version gets them by its upgrade.
#include "modules/stock/tests/stcFirmDatabase.h"

#include "framework/database/PGScriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The kinds: 13 a return, 14 a credit note, 15 a discount note, 16 a sale.
void bvKinds(stctest::TStockFirm& vFirm) {
    vFirm.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (13, 'مرتجع مبيعات', "
              "'SaleBackBill'), (14, 'إشعار دائن', 'SaleCreditNote'), (15, 'إشعار خصم', 'SaleDiscountNote'), (16, "
              "'فاتورة مبيعات', 'SaleBill')");
}

// vRef is the bill the alteration stands against, and the views fall back on it for a line that
// names no bill. vData goes between single quotes exactly as given, so a document here must hold
// no apostrophe.
void bvAlter(stctest::TStockFirm& vFirm, Int64 vID, Integer vKind, Int64 vRef, const std::string& vData) {
    vFirm.Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\", \"BaltDate\", \"BaltRefID\", \"BaltData\") "
              "values (" +
              std::to_string(vID) + ", " + std::to_string(vKind) + ", '2024-03-06', " + std::to_string(vRef) + ", '" +
              vData + "')");
}

// Two returns of sale 8000000001 (a 64-bit id), a note that also names a
// quantity, a discount note over two bills, a return with a broken document
// and one whose lines carry no bill id.
void bvFill(stctest::TStockFirm& vFirm) {
    bvKinds(vFirm);
    bvAlter(vFirm, 1, 13, 8000000001,
            R"({"items":[{"ID":8000000001,"Number":0,"Qnt":3},{"ID":8000000001,"Number":2,"Qnt":1.5}],"count":1})");
    bvAlter(vFirm, 2, 13, 8000000001, R"({"items":[{"ID":8000000001,"Number":0,"Qnt":1}],"count":1})");
    bvAlter(vFirm, 3, 14, 8000000001,
            R"({"items":[{"ID":8000000001,"Number":0,"Qnt":10,"Total":5}],"links":[{"ID":8000000001,"Muniment":16}]})");
    // With a reference of 0, both bills can come only from "links"; the empty "items" must give no
    // line.
    bvAlter(vFirm, 5, 15, 0, R"({"items":[],"links":[{"ID":8000000001,"Muniment":16},{"ID":9,"Muniment":16}]})");
    // It shares bill 9 with the next return, so the row expected for 9 also shows that an
    // unreadable document does not take its neighbour's rows along.
    bvAlter(vFirm, 6, 13, 9, "{not json");
    // The first entry has no ID and falls to bill 9, giving 9:1=2. The second has no Number and
    // the third is no object, so neither gives a row.
    bvAlter(vFirm, 7, 13, 9, R"({"items":[{"Number":1,"Qnt":2},{"Qnt":7},"x"]})");
}

} // namespace

TEST(StcBaltViews, TheReturnsOfASoldLineAddUpAndNotesTakeNothingBack) {
    KV_REQUIRE_PG();
    stctest::TStockFirm firm;
    ASSERT_TRUE(firm.Made);
    bvFill(firm);
    // All rows are joined into one text, so a missing, extra or doubled row fails the comparison.
    // The ids sort as numbers, hence 9 before 8000000001.
    EXPECT_EQ(firm.Sql("select string_agg(\"Master\" || ':' || \"Number\" || '=' || \"Qnt\", ' ' order by "
                       "\"Master\", \"Number\") from \"viewBaltmData\""),
              "9:1=2 8000000001:0=4 8000000001:2=1.5")
        << "the note's quantity is no return; a line without a bill id belongs to the return's bill; a line "
           "without a number and the broken document are left out";
    // Master has to be bigint: 8000000001 is past the 32-bit limit of 2147483647.
    EXPECT_EQ(firm.Sql("select string_agg(column_name || ' ' || data_type, ', ' order by ordinal_position) from "
                       "information_schema.columns where table_name = 'viewBaltmData'"),
              "Master bigint, Number integer, Qnt numeric");
}

TEST(StcBaltViews, EachNoteLinksTheBillsOfItsDocument) {
    KV_REQUIRE_PG();
    stctest::TStockFirm firm;
    ASSERT_TRUE(firm.Made);
    bvFill(firm);
    EXPECT_EQ(firm.Sql("select string_agg(\"BaltID\" || '>' || \"BaltLinkID\" || '/' || \"BaltLinkMuniment\", ' ' "
                       "order by \"BaltID\", \"BaltLinkID\") from \"viewBaltLinks\""),
              "3>8000000001/16 5>9/16 5>8000000001/16")
        << "returns link nothing";
    // The same links read from the bill's side: which notes touch this sale.
    EXPECT_EQ(firm.Sql("select array_agg(\"BaltID\" order by \"BaltID\")::text from \"viewBaltLinks\" where "
                       "\"BaltLinkID\" = 8000000001"),
              "{3,5}");
}

TEST(StcBaltViews, EachLineOfADocumentIsARowOfItsAlterationNotesIncluded) {
    KV_REQUIRE_PG();
    stctest::TStockFirm firm;
    ASSERT_TRUE(firm.Made);
    bvFill(firm);
    // BaltmMaster is the alteration's id, while Master in viewBaltmData is the bill's. A line
    // without "Total" counts as 0.0000, not null.
    EXPECT_EQ(firm.Sql("select string_agg(\"BaltmMaster\" || ':' || \"BaltmRefID\" || '/' || \"BaltmNumber\" || '=' "
                       "|| \"BaltmQnt\" || ',' || \"BaltmTotal\", ' ' order by \"BaltmMaster\", \"BaltmNumber\") from "
                       "\"viewBaltItems\""),
              "1:8000000001/0=3.0000,0.0000 1:8000000001/2=1.5000,0.0000 2:8000000001/0=1.0000,0.0000 "
              "3:8000000001/0=10.0000,5.0000 7:9/1=2.0000,0.0000")
        << "a line without a bill id belongs to the alteration's bill; a line without a number, a document "
           "without lines and the broken document give no row";
    // Joining with || turns a row holding a null into null, and string_agg skips it, so such a row
    // would not show above. The count covers that: 2 + 1 + 1 + 1 lines of alterations 1, 2, 3 and
    // 7.
    EXPECT_EQ(firm.Sql("select count(*) from \"viewBaltItems\" where \"BaltmMaster\" = \"BaltID\" and "
                       "\"BaltmMuniment\" = \"BaltMuniment\""),
              "5");
}

TEST(StcBaltViews, AFirmDatabaseOfThePreviousStockVersionGetsTheViewsKeepingItsAlterations) {
    KV_REQUIRE_PG();
    stctest::TStockFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // The views go before the function, since PostgreSQL refuses to drop a function that a view
    // still uses.
    firm.Run("drop view \"viewBaltmData\"");
    firm.Run("drop view \"viewBaltLinks\"");
    firm.Run("drop view \"viewBaltItems\"");
    firm.Run("drop function fnBaltJson(text)");
    firm.Run("update \"Guids\" set \"GudVersion\" = 3 where \"GudClassGuid\" = 'Database' and \"GudName\" = "
             "'Stockwell'");
    (void)firm.Sql("select procLogin(7, 'stock')");
    // These rows are stored while the views are absent, so what is read at the end was there
    // before the upgrade.
    bvKinds(firm);
    bvAlter(firm, 1, 13, 8000000001, R"({"items":[{"ID":8000000001,"Number":4,"Qnt":2}]})");
    bvAlter(firm, 3, 14, 8000000001, R"({"links":[{"ID":8000000001,"Muniment":16}]})");
    firm.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(stctest::StockResourceFolder());
    // Checked before the upgrade too: were the database already current, AutoDB could succeed
    // without having rebuilt anything.
    EXPECT_EQ(scriptor->Check(firm.Firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Firm.Name, true));
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());

    firm.Connection = firm.Firm.Connect();
    // One row is expected, so no order is given: the note has no "items" and only the return
    // counts.
    EXPECT_EQ(firm.Sql("select string_agg(\"Master\" || ':' || \"Number\" || '=' || \"Qnt\", ' ') from "
                       "\"viewBaltmData\""),
              "8000000001:4=2");
    EXPECT_EQ(firm.Sql("select string_agg(\"BaltID\" || '>' || \"BaltLinkID\", ' ') from \"viewBaltLinks\""),
              "3>8000000001");
    EXPECT_EQ(firm.Sql("select string_agg(\"BaltmMaster\" || ':' || \"BaltmRefID\" || '/' || \"BaltmNumber\" || '=' "
                       "|| \"BaltmQnt\", ' ') from \"viewBaltItems\""),
              "1:8000000001/4=2.0000");
}
