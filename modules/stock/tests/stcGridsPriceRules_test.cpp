// The material discounts, account material prices and account prices grids
// on the bill-lines grid's firm: the discounts replaced whole and numbered
// over the stored rows, an account's agreed prices of class 0 only beside
// its last sale, a missing currency or price kind stored null, every child
// account listed and stored; each grid rendered in both directions.

#include "modules/stock/grids/stcGridsPriceRules.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmLangs.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <utility>

namespace {

// Customers 501 and 502; parent account 600 of 601 and 602 (603 a book).
enum : Integer { gpCustomer = 501, gpOther = 502, gpParent = 600 };

// The stored rows are seeded by SQL before the log-in. The tests then work through a grid and read
// the tables back by SQL, so a check never relies on the grid's own view of what it saved.
class TstcGridsPriceRulesTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"MatDiscounts\" (\"MtdNumber\", \"MtdElement\", \"MtdDiscountRate\") values (0, 3, 5), "
            "(1, 4, 2.5)");
        // The row of class 100 belongs to the same account as the first one and must be neither
        // shown nor deleted. The third has no currency, to check that a null survives.
        Run("insert into \"AccMatPrices\" (\"AmpClass\", \"AmpAccount\", \"AmpElement\", \"AmpUnity\", \"AmpCur\", "
            "\"AmpValue\") values (0, 501, 3, 50, 1, 11.5), (100, 501, 4, 50, 1, 99), (0, 502, 3, 51, null, 8)");
        // The last sale of sugar by the piece to 501, in riyals, at 12.
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilCur\") values "
            "(7000000001, '2026-03-01', 41, 501, 1)");
        // The sale matches the agreed price in material 3, unit 50 and currency 1 but costs 12
        // instead of 11.5, so the two price columns cannot be mistaken for each other.
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmElement\", \"BtmUnity\", "
            "\"BtmCur\", \"BtmPrice\") values (7000000001, 0, '2026-03-01', 3, 50, 1, 12)");
        // Accounts 601, 602 and 603 share the parent 600, but 603 is itself a book. The doubled
        // quote in O''Brien is SQL's way to write one quote.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(600, 'العملاء', '12', true, null), (601, 'مؤسسة الرافدين للتجارة العامة والمقاولات', '1201', false, "
            "600), (602, 'O''Brien Supplies', '1202', false, 600), (603, 'عملاء الجملة', '1203', true, 600)");
        // Account 602 gets no rule on purpose, and 501 has one without being a child of 600, so a
        // save that deletes too much would show.
        Run("insert into \"AccPrices\" (\"AcprAccount\", \"AcprPrice\", \"AcprBtmDiscountRate\") values (601, 1, "
            "2.5), (501, 1, 1)");
    }
    // A look-up's pick of vID on row vRow, then the grid's reaction.
    static void Pick(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, Integer vID,
                     const std::string& vText) {
        vGrid.SetActiveRow(vRow);
        vGrid.BeginUpdate();
        vColumn->SetDataInfo(vID, vText);
        // ActiveCell follows the active row, so the cell is taken while vRow is active.
        // CellChanged is then called by hand with that cell, and the row is made active again
        // first because the reaction works on it.
        TprmGridCell* cell = vColumn->ActiveCell();
        vGrid.EndUpdate();
        vGrid.SetActiveRow(vRow);
        vGrid.CellChanged(vColumn, cell);
    }
    std::string StoredPrices(Integer vAccount) {
        // In PostgreSQL joining text with a null gives null, and string_agg leaves nulls out, so
        // without coalesce a row lacking a unit or currency would vanish from the result. A full
        // row reads like 0:3:50:1:11.5.
        return Sql("select string_agg(\"AmpClass\" || ':' || \"AmpElement\" || ':' || coalesce(\"AmpUnity\"::text, "
                   "'null') || ':' || coalesce(\"AmpCur\"::text, 'null') || ':' || \"AmpValue\", ' ' order by "
                   "\"AmpClass\", \"AmpElement\") from \"AccMatPrices\" where \"AmpAccount\" = " +
                   std::to_string(vAccount));
    }
};

} // namespace

TEST_F(TstcGridsPriceRulesTest, TheDiscountsAreReplacedWholeAndNumberedOverTheStoredRows) {
    auto grid = rtl::New<TMatDiscountsGrid>();
    EXPECT_EQ(grid->ElementCol->Width(), 280);
    EXPECT_EQ(grid->DiscountRateCol->Width(), 90);
    EXPECT_EQ(grid->DiscountRateCol->Title(), prmLangs::_("نسبة الخصم"));
    grid->LoadData();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->ElementCol->GetText(0), "03 \xE2\x80\x93 سكر");
    EXPECT_EQ(grid->ElementCol->GetData(1), 4);
    // The raw value counts ten-thousandths: 25000 stands for 2.5.
    EXPECT_EQ(grid->DiscountRateCol->GetCells(1)->GetAsCurrency(), Currency::FromRaw(25000));

    // Row 1 emptied, a row added below it: the numbers stay consecutive.
    grid->BeginUpdate();
    // Both cells are emptied but the row stays in the grid, so the save has to skip it. Row 2 then
    // takes number 1, not 2.
    grid->SetActiveRow(1);
    grid->ElementCol->Clear();
    grid->DiscountRateCol->SetAsString("");
    grid->SetActiveRow(2);
    grid->ElementCol->SetDataInfo(6, "06 \xE2\x80\x93 قهوة مختصة");
    grid->DiscountRateCol->SetAsString("12.5");
    grid->EndUpdate();
    // The test marks the grid as modified itself and does not rely on the edits above to do it.
    grid->SetModified(true);
    grid->SaveData();
    // trim_scale drops trailing zeros, so the expected text does not depend on how many decimals
    // the column stores.
    EXPECT_EQ(Sql("select string_agg(\"MtdNumber\" || ':' || \"MtdElement\" || ':' || trim_scale(\"MtdDiscountRate\"), "
                  "' ' order by \"MtdNumber\") from \"MatDiscounts\""),
              "0:3:5 1:6:12.5");

    // Saving replaces the whole list, so an empty grid must still run the delete and not be taken
    // for having nothing to do.
    grid->ClearData();
    grid->SetModified(true);
    grid->SaveData();
    EXPECT_EQ(Sql("select count(*) from \"MatDiscounts\""), "0") << "an empty list deletes every row";
}

TEST_F(TstcGridsPriceRulesTest, AnAccountsPricesAreItsClassZeroRowsBesideItsLastSale) {
    auto grid = rtl::New<TAccMatPricesGrid>();
    // Prices belong to an account, so the grid accepts no input until one is set, and it is locked
    // again when the account goes back to 0.
    EXPECT_TRUE(grid->IsReadOnly()) << "no account yet";
    grid->SetAccount(gpCustomer);
    EXPECT_FALSE(grid->IsReadOnly());
    ASSERT_EQ(grid->RowCount(), 1) << "the row of class 100 is not the grid's";
    EXPECT_EQ(grid->ElementCol->GetText(0), "03 \xE2\x80\x93 سكر");
    EXPECT_EQ(grid->UnityCol->GetText(0), "Piece");
    EXPECT_EQ(grid->CurrCol->GetText(0), "ريال");
    EXPECT_EQ(grid->AutoPriceCol->GetCells(0)->GetAsDouble(), 12.0) << "the last sale";
    EXPECT_EQ(grid->PriceCol->GetCells(0)->GetAsDouble(), 11.5);
    // The row's tag is the id of its material, here 3. The material picked below has to update it
    // as well.
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 3);

    // Rice picked on a new row takes its default unit; no currency.
    Pick(*grid, grid->ElementCol, 1, 4, "04");
    EXPECT_EQ(grid->UnityCol->GetData(1), 50);
    EXPECT_EQ(grid->UnityCol->GetText(1), "Piece");
    EXPECT_EQ(grid->UnityCol->BtmElement(), 4);
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), 4);
    grid->SetActiveRow(1);
    grid->PriceCol->SetAsDouble(7.25);

    // Switching the account saves the first one.
    grid->SetAccount(gpOther);
    EXPECT_EQ(StoredPrices(gpCustomer), "0:3:50:1:11.5 0:4:50:null:7.25 100:4:50:1:99")
        << "no currency is stored null; the row of class 100 survives";
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->UnityCol->GetText(0), "Box");
    EXPECT_EQ(grid->AutoPriceCol->GetCells(0)->GetAsDouble(), 0.0) << "never sold";

    grid->SetAccount(0);
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_TRUE(grid->IsReadOnly());
    // Nothing was edited for 502, so leaving it must not write. The null currency is still null,
    // where a careless rewrite could have made it 0.
    EXPECT_EQ(StoredPrices(gpOther), "0:3:51:null:8") << "unmodified: not rewritten";
}

TEST_F(TstcGridsPriceRulesTest, EveryChildAccountIsListedAndStoredWithItsRuleOrNone) {
    auto grid = rtl::New<TAccPricesGrid>();
    EXPECT_TRUE(grid->Solid());
    grid->SetAccParent(gpParent);
    ASSERT_EQ(grid->RowCount(), 2) << "a book under the parent is left out";
    EXPECT_EQ(grid->AccountCol->GetText(0), "1201 \xE2\x80\x93 مؤسسة الرافدين للتجارة العامة والمقاولات");
    EXPECT_EQ(grid->PriceCol->GetText(0), "سعر الجملة");
    EXPECT_EQ(grid->BtmDiscountRateCol->GetCells(0)->GetAsCurrency(), Currency::FromRaw(25000));
    // Account 602 has no stored rule but is still listed, with price kind 0 and a discount of 0,
    // so the user can give it one.
    EXPECT_EQ(grid->AccountCol->GetData(1), 602);
    EXPECT_EQ(grid->PriceCol->GetData(1), 0);
    EXPECT_EQ(grid->BtmDiscountRateCol->GetCells(1)->GetAsCurrency(), Currency());
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), 602);

    // Nothing was edited, so the grid is marked as modified to make the save run over both listed
    // children.
    grid->SetModified(true);
    grid->SaveData();
    // Account 602 now has a row of its own: the price kind 0 in the grid becomes null in the
    // table, while its discount is stored as 0. The row of 501 shows that the save touches only
    // the children of the chosen parent.
    EXPECT_EQ(Sql("select string_agg(\"AcprAccount\" || ':' || coalesce(\"AcprPrice\"::text, 'null') || ':' || "
                  "trim_scale(\"AcprBtmDiscountRate\"), ' ' order by \"AcprAccount\") from \"AccPrices\""),
              "501:1:1 601:1:2.5 602:null:0")
        << "a row for each child; another parent's rule stays";
}

TEST_F(TstcGridsPriceRulesTest, TheGridsInTheLanguagesDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
        const char* Title;
    } cases[] = {{"", true, "rtl", "المادة"}, {"English", false, "ltr", "Material"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        auto* form = TprmForm::CreateAs<TprmForm>();
        form->SetBiDiMode(Application()->BiDiMode());
        // The grids are made after the language is loaded, since their titles are expected in it;
        // the title check just below would catch a change of this order.
        auto discounts = rtl::New<TMatDiscountsGrid>();
        auto prices = rtl::New<TAccMatPricesGrid>();
        auto accounts = rtl::New<TAccPricesGrid>();
        EXPECT_EQ(discounts->ElementCol->Title(), c.Title);
        // Each grid is filled in its own way: one by a plain load, the others by setting the
        // account or the parent, so the pictures show real rows.
        discounts->LoadData();
        prices->SetAccount(gpCustomer);
        accounts->SetAccParent(gpParent);
        // The list holds plain pointers. The grids stay owned by the variables above, which last
        // until the end of the pass.
        const std::pair<TprmCustomGrid*, std::string> shots[] = {
            {discounts.get(), std::string("stc-mat-discounts-") + c.Suffix + ".png"},
            {prices.get(), std::string("stc-acc-mat-prices-") + c.Suffix + ".png"},
            {accounts.get(), std::string("stc-acc-prices-") + c.Suffix + ".png"}};
        for (const auto& [grid, name] : shots) {
            grid->SetParent(form);
            grid->SetBiDiMode(form->BiDiMode());
            EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
            grid->SetBounds(0, 0, 640, 130);
            vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, name);
            vqetest::ExpectShownHeadings(*grid);
            // The grid is taken off the form before the form is freed, because its owner here is
            // the smart pointer and it must not be left with a parent that no longer exists.
            grid->SetParent(nullptr);
        }
        Application()->FreeForm(form);
    }
}
