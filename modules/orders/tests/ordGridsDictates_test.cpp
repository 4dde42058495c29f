// The dictates' order-line grid on the order writer's firm with units
// (Piece, a Box of 12 of sugar) and a barcode of sugar's box: lines without prices, filled
// from a barcode or a material, an unknown barcode refused with the line
// kept, a material without a default quantity given 1, no material
// clearing the line, a unit giving its size.
#include "modules/orders/controls/ordGridsDictates.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Formats in the invariant settings, so the expected texts, such as "12", do not depend on the
// machine's regional format.
std::string OgdText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

using stctest::TstcBgFirmTest;

class TordGridsDictatesTest : public ordtest::TordWriterFirmTest {
public:
    // The base runs first because the update below works on materials it has stored: 3 and 6 are
    // changed here, not inserted.
    void BeforeLogIn() override {
        ordtest::TordWriterFirmTest::BeforeLogIn();
        // Material 3 gets the code "03" and 6 gets "06", the codes in the texts that the picks
        // below pass.
        Run("update \"Materials\" set \"ElmCode\" = '0' || \"ElmID\"");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'Piece'), (51, 'Box')");
        // Sugar (3) has two units. The box is numbered 0 although it is inserted second, and the
        // tests expect it as the default unit; rice (6) has just the piece.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 1, 50, "
            "1), (3, 0, 51, 12), (6, 0, 50, 1)");
        // The barcode names unit 51, so it stands for a whole box and not for a piece. Its note is
        // expected in the line, while its price finds no price column in this grid.
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", \"MbrCur\", "
            "\"MbrPrice\", \"MbrNote\") values (3, 0, '6281100000010', 51, 1, 45.5, 'عبوة كرتون')");
    }
    // The message boxer is replaced so that a refusal lands in Messages->Shown, where a test can
    // count and compare it.
    void SetUp() override {
        ordtest::TordWriterFirmTest::SetUp();
        prmClasses::MsgBox()->SetMsgBoxer(Messages);
    }
    void TearDown() override {
        // The information panel's events a quantity queued go out now, not in the next test.
        while (rtl::ProcessPending()) {
        }
        // Taken out again so that later messages do not go to the collector of a test that has
        // ended.
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        ordtest::TordWriterFirmTest::TearDown();
    }

protected:
    // A grid of the transfer kind in currency 1.
    std::unique_ptr<TordDictatesGrid> Grid() {
        return OrdGrid<TordDictatesGrid>(stctest::kindTrans);
    }
    std::shared_ptr<stctest::TstcBgMessages> Messages = std::make_shared<stctest::TstcBgMessages>();
    // The row's unit, unit size, quantity and size.
    static std::string Line(TordDictatesGrid& vGrid, Integer vRow) {
        // The columns read the active row, so vRow is activated first and stays active for the
        // caller. One box reads "Box|12|1|12": unit, 12 to the unit, quantity 1, size 1 x 12.
        // Empty cells read as 0, so a cleared line gives "|0|0|0".
        vGrid.SetActiveRow(vRow);
        return vGrid.UnityCol->AsString() + "|" + OgdText(Currency::FromDouble(vGrid.UntSizeCol->AsDouble())) + "|" +
               OgdText(vGrid.QntCol->AsCurrency()) + "|" + OgdText(vGrid.SizeCol->AsCurrency());
    }
};

} // namespace

TEST_F(TordGridsDictatesTest, TheLinesHaveNoPricesAndABarcodeFillsTheLineWhileAnUnknownOneIsRefused) {
    auto grid = Grid();
    // These columns are null pointers in this grid, not hidden columns, so code shared with priced
    // grids has to check them before use.
    for (const TprmCustomColumn* missing :
         std::vector<const TprmCustomColumn*>{grid->PriceCol, grid->PreTotalCol, grid->DiscountCol, grid->TaxCol,
                                              grid->TotalCol, grid->BatchCol})
        EXPECT_EQ(missing, nullptr);
    ASSERT_NE(grid->SizeCol, nullptr);
    EXPECT_TRUE(grid->SizeCol->ReadOnly());

    // The barcode leads to material 3 and unit 51; the quantity becomes 1 and the size 1 x 12 =
    // 12.
    TstcBgFirmTest::Type(*grid, grid->BarcodeCol, 0, "6281100000010");
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->BtmElementCol->AsData(), 3);
    EXPECT_EQ(grid->UnityCol->AsData(), 51);
    EXPECT_EQ(OgdText(grid->QntCol->AsCurrency()), "1");
    EXPECT_EQ(OgdText(grid->SizeCol->AsCurrency()), "12") << "a box of 12";
    EXPECT_EQ(grid->NoteCol->AsString(), "عبوة كرتون");
    EXPECT_TRUE(Messages->Shown.empty());

    TstcBgFirmTest::Type(*grid, grid->BarcodeCol, 0, "0000000000000");
    // An assertion that stops the test, as the next line reads the first message.
    ASSERT_EQ(Messages->Shown.size(), 1U);
    EXPECT_EQ(Messages->Shown[0], prmLangs::_("stocks->msgInvalidBarcode"));
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->BarcodeCol->AsString(), "") << "the barcode is emptied";
    EXPECT_EQ(grid->BtmElementCol->AsData(), 3) << "the line keeps its material";
    ASSERT_NE(grid->ActiveMatData(), nullptr);
    EXPECT_EQ(grid->ActiveMatData()->ID(), 3);
}

TEST_F(TordGridsDictatesTest, AMaterialGivesItsUnitAndAQuantityOfOneAUnitItsSizeAndNoMaterialClearsTheLine) {
    auto grid = Grid();
    TstcBgFirmTest::Pick(*grid, grid->BtmElementCol, 0, 6, "06 \xE2\x80\x93 أرز");
    EXPECT_EQ(Line(*grid, 0), "Piece|1|1|1") << "no default quantity: 1";
    // The size follows the quantity: 3 pieces of size 1 give 3.
    TstcBgFirmTest::Type(*grid, grid->QntCol, 0, "3");
    EXPECT_EQ(Line(*grid, 0), "Piece|1|3|3");
    // If the 3 typed for rice were kept, the size would be 36 here.
    TstcBgFirmTest::Pick(*grid, grid->BtmElementCol, 0, 3, "03 \xE2\x80\x93 سكر");
    EXPECT_EQ(Line(*grid, 0), "Box|12|1|12") << "another material: its quantity, not the line's 3";

    TstcBgFirmTest::Pick(*grid, grid->BtmElementCol, 1, 3, "03 \xE2\x80\x93 سكر");
    EXPECT_EQ(Line(*grid, 1), "Box|12|1|12") << "its default unit";
    // The quantity stays 1 while the unit size falls from 12 to 1, and the line's size with it.
    TstcBgFirmTest::Pick(*grid, grid->UnityCol, 1, 50, "Piece");
    EXPECT_EQ(Line(*grid, 1), "Piece|1|1|1") << "the piece's size";

    // Id 0 with an empty text is how a pick says "no material".
    TstcBgFirmTest::Pick(*grid, grid->BtmElementCol, 1, 0, "");
    EXPECT_EQ(Line(*grid, 1), "|0|0|0") << "unit, size and quantity cleared";
    // Line shows 0 for an empty cell and for a stored zero alike; the text tells that the cell is
    // really empty.
    EXPECT_EQ(grid->QntCol->AsString(), "");
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->CategoryCol->AsString(), "");
    EXPECT_EQ(grid->ActiveMatData(), nullptr);
    // Clearing a line is an ordinary edit and shows no message.
    EXPECT_TRUE(Messages->Shown.empty());
}
