// The store's grids on the store firm: a web order's lines in their number
// order with their materials named; a site's barcode discounts read (every
// barcode, an expired one in red) and written back (only rows with a date);
// the country group of each material on one site, saved when the site
// changes.
#include "modules/store/stfGrids.h"
#include "modules/store/tests/stfSessionTesting.h"

#include "modules/stock/grids/stcGridsCols.h"

#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks three grids by filling tables with SQL, reading them into a grid, editing cells and
// looking at the tables again. SetUp lays down the materials and barcodes the tests share; each
// test adds its own rows and then logs in before it makes a grid. Cell values are read and set on
// the active row, so SetActiveRow comes before them, while Texts and GetText name their row. The
// order grid is read-only, the discount grid saves on WriteData, and the material countries save
// themselves when the site changes.
class TstfGridsTest : public stftest::TstfSessionTest {
protected:
    void SetUp() override {
        stftest::TstfSessionTest::SetUp();
        // A skip in the base SetUp does not end this one, so without the return the inserts would
        // run in a test already skipped.
        if (IsSkipped()) return;
        Exec("insert into \"Units\" (\"SelmID\", \"SelmName\") values (70, 'كرتون')");
        Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (31, 'تمر سكري فاخر', 'D-31'), "
             "(32, 'قهوة عربية بالهيل', 'C-32')");
        // Material 31 has two barcodes, one with unit 70 and one with none, so a list by barcode
        // is longer than a list by material.
        Exec("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\") values "
             "(31, 0, '6281000000101', 70), (31, 1, '6281000000102', null), (32, 0, '6281000000200', null)");
    }
    static std::vector<std::string> Texts(TprmCustomGrid& vGrid, TprmCustomColumn& vColumn) {
        std::vector<std::string> texts;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            texts.push_back(vColumn.GetText(row));
        return texts;
    }
};

TEST_F(TstfGridsTest, AWebOrdersLinesComeInTheirNumberOrderWithTheirMaterialsNamed) {
    Exec("insert into \"WebOrders\" (\"WordID\", \"WordCode\", \"WordState\") values (9000000000001, 'W-1', 1), "
         "(9000000000002, 'W-2', 1)");
    Exec("insert into \"WordItems\" (\"WortmMaster\", \"WortmNumber\", \"WortmBarcode\", \"WortmElement\", "
         "\"WortmUnity\", \"WortmQnt\", \"WortmPrice\", \"WortmTax\", \"WortmTotal\", \"WortmNote\") values "
         "(9000000000001, 2, '6281000000200', 32, null, 1, 45.5, 6.825, 52.325, 'بدون سكر'), "
         "(9000000000001, 0, '6281000000101', 31, 70, 3, 120, 54, 414, null), "
         "(9000000000001, 1, '6281000000102', 31, null, 0.5, 99999999.9999, 7499999.9999, 57499999.9998, null)");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TWordItemsGrid>();
    grid->ReadGrid(9000000000001, nullptr);
    // The grid may show more rows than the order has lines, so the count is a lower bound and just
    // the first three barcodes are compared.
    ASSERT_EQ(grid->RowCount() >= 3, true);
    const std::vector<std::string> barcodes = Texts(*grid, *grid->BarcodeCol);
    EXPECT_EQ(std::vector<std::string>(barcodes.begin(), barcodes.begin() + 3),
              (std::vector<std::string>{"6281000000101", "6281000000102", "6281000000200"}));
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->UnityCol->AsData(), 70);
    EXPECT_EQ(grid->UnityCol->AsString(), "كرتون");
    // A raw Currency counts ten-thousandths: 30000 is the quantity 3.
    EXPECT_EQ(grid->QntCol->AsCurrency(), Currency::FromRaw(30000));
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->ElementCol->AsData(), 31);
    EXPECT_EQ(grid->PriceCol->AsCurrency(), Currency::FromRaw(999999999999)) << "money exact to its last decimal";
    EXPECT_EQ(grid->TotalCol->AsCurrency(), Currency::FromRaw(574999999998));
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->NoteCol->AsString(), "بدون سكر");
    EXPECT_TRUE(grid->IsReadOnly());

    // The same grid is reused on purpose: the lines of the first order must be gone, leaving no
    // row or a blank one.
    grid->ReadGrid(9000000000002, nullptr);
    const std::vector<std::string> none = Texts(*grid, *grid->BarcodeCol);
    EXPECT_TRUE(none.empty() || none[0].empty()) << "an order without lines shows none";
}

TEST_F(TstfGridsTest, BarcodeDiscountsListEveryBarcodePaintTheExpiredRedAndKeepOnlyDatedRows) {
    // Site 3 gets an ended discount and an open one. Barcode 6281000000200 has a discount on site
    // 4 alone, so site 3 must list it without a rate.
    Exec("insert into \"WsitMbrDiscounts\" (\"WmbrdSite\", \"WmbrdBarcode\", \"WmbrdFromDate\", \"WmbrdToDate\", "
         "\"WmbrdDiscountRate\") values (3, '6281000000101', '2024-01-01 08:00', '2024-02-01 23:30', 12.5), "
         "(3, '6281000000102', '2025-06-01 09:15', null, 7), (4, '6281000000200', '2030-01-01', '2030-12-31', 50)");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TWmbrdGrid>();
    grid->ReadData(3);
    ASSERT_EQ(grid->RowCount() >= 3, true);
    EXPECT_EQ(Texts(*grid, *grid->BarcodeCol),
              (std::vector<std::string>(
                  {"6281000000101", "6281000000102", "6281000000200"}))) << "every barcode, in barcode order";
    EXPECT_EQ(grid->Columns()->GetRowsFontColor(0), clRed) << "its discount ended in the past";
    EXPECT_NE(grid->Columns()->GetRowsFontColor(1), clRed) << "no end date: never red";
    EXPECT_NE(grid->Columns()->GetRowsFontColor(2), clRed);
    grid->SetActiveRow(0);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", grid->FromDateCol->AsDateTime()), "2024-01-01");
    // One timestamp is split over a date column and a time column. In this format "nn" is minutes,
    // since "mm" means months.
    EXPECT_EQ(rtl::FormatDateTime("hh:nn", grid->ToTimeCol->AsDateTime()), "23:30");
    EXPECT_EQ(grid->DiscountRateCol->AsCurrency(), Currency::FromRaw(125000));
    // The cell may hold more than the name, so the name is searched for, and the whole text is
    // printed on a failure.
    EXPECT_EQ(grid->MaterialCol->GetText(0).find("تمر سكري فاخر") != std::string::npos, true)
        << grid->MaterialCol->GetText(0);
    // Row 2 stays active for the rate set below, which gives this barcode a rate but no date.
    grid->SetActiveRow(2);
    EXPECT_EQ(grid->DiscountRateCol->AsCurrency(), Currency()) << "another site's discount is not this one's";

    // A rate without dates is dropped; a from-date alone keeps an open end.
    grid->DiscountRateCol->SetAsCurrency(Currency::FromRaw(50000));
    // The two untouched rows are written too and must come back unchanged, with their hours and
    // minutes.
    grid->WriteData(3);
    EXPECT_EQ(Sql("select string_agg(\"WmbrdBarcode\" || '|' || to_char(\"WmbrdFromDate\", 'YYYY-MM-DD HH24:MI') || "
                  "'|' || coalesce(to_char(\"WmbrdToDate\", 'YYYY-MM-DD HH24:MI'), '-') || '|' || "
                  "\"WmbrdDiscountRate\", ' ' order by \"WmbrdBarcode\") from \"WsitMbrDiscounts\" where "
                  "\"WmbrdSite\" = 3"),
              "6281000000101|2024-01-01 08:00|2024-02-01 23:30|12.5000 "
              "6281000000102|2025-06-01 09:15|-|7.0000")
        << "an open end (day 0) is stored empty";
    EXPECT_EQ(Sql("select count(*) from \"WsitMbrDiscounts\" where \"WmbrdSite\" = 4"), "1") << "other sites stay";

    // No row with dates: every discount of the site goes.
    for (Integer row = 0; row < 2; ++row) {
        // Row 2 has no dates already, so clearing two rows is enough. Their rates stay, which
        // shows that the dates decide what is kept.
        grid->SetActiveRow(row);
        grid->FromDateCol->SetAsDateTime(TDateTime(0));
        grid->ToDateCol->SetAsDateTime(TDateTime(0));
    }
    // Writing replaces the site's whole set: a row that lost its dates is deleted from the table,
    // not left as it was.
    grid->WriteData(3);
    EXPECT_EQ(Sql("select count(*) from \"WsitMbrDiscounts\" where \"WmbrdSite\" = 3"), "0");
}

TEST_F(TstfGridsTest, MaterialCountriesAreSavedWhenTheSiteChangesAndReadOnlyWithoutOne) {
    Exec("insert into \"WbcnGroups\" (\"WcgpID\", \"WcgpName\") values (1, 'الخليج'), (2, 'الشام')");
    // Material 32 goes in before 31, so finding 31 in row 0 below proves the sorting.
    Exec("insert into \"WsitMatCountries\" (\"WsmcSite\", \"WsmcMaterial\", \"WsmcGroup\") values (3, 32, 1), "
         "(3, 31, 2), (5, 31, 1)");
    ASSERT_NE(LogIn(), nullptr);
    auto grid = rtl::New<TWsitMatCountriesGrid>();
    EXPECT_TRUE(grid->IsReadOnly()) << "no site yet";
    grid->SetWebSite(3);
    EXPECT_FALSE(grid->IsReadOnly());
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 31) << "by material";
    EXPECT_EQ(grid->Columns()->GetRowsNumber(0), 2) << "its number is the group";
    EXPECT_EQ(grid->WbcnGroupCol->GetText(0), "الشام");
    // Row 1 is material 32, still in group 1. The edit is not saved by any call of its own.
    grid->SetActiveRow(1);
    grid->WbcnGroupCol->SetDataInfo(2, "الشام");

    // The edited rows must be written under site 3 before those of site 5 replace them; otherwise
    // the edit would be lost or land on the wrong site.
    grid->SetWebSite(5);
    EXPECT_EQ(Sql("select string_agg(\"WsmcMaterial\" || '=' || \"WsmcGroup\", ' ' order by \"WsmcMaterial\") from "
                  "\"WsitMatCountries\" where \"WsmcSite\" = 3"),
              "31=2 32=2")
        << "switching saved site 3";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 31);
    grid->SetActiveRow(0);
    grid->WbcnGroupCol->SetDataInfo(2, "الشام");
    // Site 0 means no site, but leaving site 5 for it still saves first.
    grid->SetWebSite(0);
    EXPECT_EQ(Sql("select string_agg(\"WsmcMaterial\" || '=' || \"WsmcGroup\", ' ') from \"WsitMatCountries\" where "
                  "\"WsmcSite\" = 5"),
              "31=2")
        << "closing saved site 5";
    EXPECT_TRUE(grid->IsReadOnly());
    EXPECT_EQ(grid->WbcnGroupCol->GetText(0), "") << "no rows without a site";
}

} // namespace
