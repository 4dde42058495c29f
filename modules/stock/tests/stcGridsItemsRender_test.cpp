// The bill items grid as the user sees it: a saved sale read back from the
// firm database and drawn offscreen with its drawn cost columns and the GS1
// columns of a scanned drug pack, in Arabic (right to left) and in English
// (left to right). The language is chosen as the user chooses it and loaded
// by the client's start-up, which gives the application its direction.

#include "modules/stock/grids/stcGridsBonds.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Int64 sirBill = 7000000000123;
// A drug pack's code: GTIN, expiry, batch, a group separator, the serial.
constexpr const char* sirGTIN = "06285096000842";
constexpr const char* sirSerial = "SN774190235518";

class TstcItemsRenderTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") values (20, "
            "'باراسيتامول 500 ملغ أقراص مغلفة', '20', 4)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (20, 0, "
            "50, 1)");
        // Four lines of a sale, stored with the sale's sign: a scanned drug
        // pack, a rice bag scanned by its EAN-13, sugar by the box, salt.
        const std::string bill = std::to_string(sirBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilWarehouse\") "
            "values (" +
            bill + ", '2024-03-05', 41, 501, 101)");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmFace\", \"BtmMuniment\", \"BtmDate\", "
            "\"BtmAccount\", \"BtmWarehouse\", \"BtmCur\", \"BtmEqu\", \"BtmDebit\", \"BtmCredit\", \"BtmBarcode\", "
            "\"BtmElement\", \"BtmUnity\", \"BtmQnt\", \"BtmUntSize\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", "
            "\"BtmCurTotal\", \"BtmTotal\", \"BtmNote\", \"BtmIsAuto\") values "
            "(" +
            bill + ", 0, 0, 41, '2024-03-05', 501, 101, 1, 1, 0, 3, '01" + sirGTIN +
            "1727033110LOT2611' || "
            "chr(29) || '21" +
            sirSerial +
            "', 20, 50, -3, 1, 12.75, 15, -5.7375, -43.9875, -43.9875, "
            "'صرف بوصفة طبية', false), "
            "(" +
            bill +
            ", 1, 0, 41, '2024-03-05', 501, 101, 1, 1, 0, 2, '6281100000027', 4, 50, -2, 1, 115, 15, "
            "-34.5, -264.5, -264.5, '', false), "
            "(" +
            bill +
            ", 2, 0, 41, '2024-03-05', 501, 101, 1, 1, 0, 12, '', 3, 51, -1, 12, 120, 15, -18, -138, "
            "-138, 'كرتون كامل', false), "
            "(" +
            bill +
            ", 3, 0, 41, '2024-03-05', 501, 101, 1, 1, 0, 4, '', 5, 50, -4, 1, 2.25, 15, -1.35, "
            "-10.35, -10.35, '', false)");
        Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
            "values (" +
            bill + ", 0, 8, 15, -5.7375), (" + bill + ", 1, 8, 15, -34.5), (" + bill +
            ", 2, 8, 15, "
            "-18), (" +
            bill + ", 3, 8, 15, -1.35)");
    }

    // The sale read into a new grid of the sale kind, 60 of extra cost on
    // the bill, the drawn columns shown and every column wide enough for
    // its title and values.
    std::unique_ptr<TstcBilItemsGrid> ReadSale() {
        std::unique_ptr<TstcBilItemsGrid> grid = rtl::New<TstcBilItemsGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(stctest::bgSale);
        Transaction().Start();
        grid->ReadGrid(sirBill, prmClasses::MakeParams());
        Transaction().Commit();
        grid->SetBilCost(Currency(60));
        for (TprmCustomColumn* column : {grid->MatExtCostCol, grid->MatCostPriceCol, grid->BtmTotalPriceCol})
            column->SetVisible(true);
        return grid;
    }
};

// The width a column needs for vText in the grid's font, with the cell's
// margins.
Integer sirNeeds(TstcBilItemsGrid& vGrid, const std::string& vText) {
    return QFontMetrics(vGrid.Font().ToQFont()).horizontalAdvance(QString::fromStdString(vText)) + 12;
}

} // namespace

TEST_F(TstcItemsRenderTest, ASaleWithItsCostAndGS1ColumnsInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {
        {"Arabic", bdRightToLeft, "stc-bill-items-costs-gs1-rtl.png"},
        {"English", bdLeftToRight, "stc-bill-items-costs-gs1-ltr.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode) << "the language sets the reading direction";
        std::unique_ptr<TstcBilItemsGrid> grid = ReadSale();
        // A grid on a screen reads in the application's direction.
        grid->SetBiDiMode(Application()->BiDiMode());
        ASSERT_GE(grid->RowCount(), 4);

        auto* gtin = dynamic_cast<TstcBtmSFDAColumn*>(grid->sfdaGTINCol);
        auto* serial = dynamic_cast<TstcBtmSFDAColumn*>(grid->sfdaSNCol);
        auto* share = dynamic_cast<TstcMatExtCostColumn*>(grid->MatExtCostCol);
        auto* costPrice = dynamic_cast<TstcMatCostPriceColumn*>(grid->MatCostPriceCol);
        auto* unitPrice = dynamic_cast<TstcBtmTotalPriceColumn*>(grid->BtmTotalPriceCol);
        ASSERT_TRUE(gtin && serial && share && costPrice && unitPrice);
        EXPECT_EQ(gtin->RowText(0), sirGTIN);
        EXPECT_EQ(dynamic_cast<TstcBtmSFDAColumn*>(grid->sfdaXDCol)->RowText(0), "270331");
        EXPECT_EQ(dynamic_cast<TstcBtmSFDAColumn*>(grid->sfdaBNCol)->RowText(0), "LOT2611");
        EXPECT_EQ(serial->RowText(0), sirSerial);
        EXPECT_EQ(gtin->RowText(1), "") << "a shop's EAN-13 holds no GS1 elements";
        EXPECT_EQ(gtin->RowText(2), "") << "a line without a scanned code";
        // Without factors the bill's 60 is shared by the lines' totals
        // (456.8375 in all) and, in the cost price, by their pre-tax amounts
        // (397.25): salt costs (9 + 60 x 9 / 397.25) / 4.
        EXPECT_EQ(share->RowText(0), "5.7772");
        EXPECT_EQ(unitPrice->RowText(0), "14.6625");
        EXPECT_EQ(unitPrice->RowText(2), "138.0000");
        EXPECT_EQ(costPrice->RowText(3), "2.5898");
        EXPECT_EQ(prmLangs::_("stocks->msgExtCost"), share->Title());

        // Wide enough to read every title and the longest value.
        for (TprmCustomColumn* column :
             std::vector<TprmCustomColumn*>{grid->MatExtCostCol, grid->MatCostPriceCol, grid->BtmTotalPriceCol,
                                            grid->sfdaGTINCol, grid->sfdaXDCol, grid->sfdaBNCol, grid->sfdaSNCol})
            column->SetWidth(std::max(column->Width(), sirNeeds(*grid, column->DisplayText())));
        grid->BtmElementCol->SetWidth(300);
        grid->NoteCol->SetWidth(110);
        grid->UnityCol->SetWidth(60);
        grid->SetBounds(0, 0, 1780, 190);

        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, c.Picture);
        const TRect material = grid->GetCellRect(0, grid->BtmElementCol->VisibleIndex());
        const TRect code = grid->GetCellRect(0, grid->sfdaGTINCol->VisibleIndex());
        EXPECT_EQ(material.Left < code.Left, c.Mode == bdLeftToRight) << "the GS1 columns follow the material";
        EXPECT_GE(code.Width(), sirNeeds(*grid, sirGTIN)) << "the whole GTIN is shown";
        EXPECT_TRUE(code.Right <= image.width() && code.Left >= 0) << "the GTIN column is on the picture";
        EXPECT_EQ(grid->QntCol->DisplayText(), c.Mode == bdLeftToRight ? "Quantity" : "الكمية")
            << "a line column is titled by what the language calls its field";
        EXPECT_FALSE(grid->PriceCol->FooterInfo()) << "a sum of unit prices means nothing";
        EXPECT_TRUE(grid->QntCol->FooterInfo());
    }
}
