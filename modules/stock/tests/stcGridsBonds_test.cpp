// The track-and-trace bonds grid, the GS1 columns of the bill lines and the
// barcode cell; the bonds on a firm database of the test PostgreSQL.
#include "modules/stock/grids/stcGridsBonds.h"

#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/grids/stcGridsSerials.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "testing/kvTempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A drug pack's code: GTIN, expiry, batch, a group separator, the serial.
const std::string sgbBondPack = "0106281100000012" "17261231" "10B-7\x1D" "21SN-0001";

// The bonds tests fill the "Bonds" table through AddBond, let the grid load it, and compare whole
// rows through RowTexts, so that one expectation covers all six columns.
class TstcSfdaBondsGridTest : public stctest::TstcWriterFirmTest {
public:
    // The guid and the name are fixed, so the bonds added here differ only in key and text, and a
    // load under a name other than "SALE" has nothing to find. SQLStr turns the text into an SQL
    // literal, whether it is JSON or a plain message.
    void AddBond(Int64 vID, const std::string& vData) {
        Run("insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\") values ('SFDA', 'SALE', " +
            std::to_string(vID) + ", " + prmSQL::SQLStr(vData).str() + ")");
    }
    // The texts come in the order IDCol, GTINCol, SNCol, BNCol, RCCol, RCMessageCol, and the
    // expected lists must keep it. A cell that was never made gives "", the same as an empty cell,
    // so a comparison cannot tell the two apart.
    static std::vector<std::string> RowTexts(TsfdaBondsGrid& vGrid, Integer vRow) {
        std::vector<std::string> texts;
        for (TprmCustomColumn* column : std::vector<TprmCustomColumn*>{vGrid.IDCol, vGrid.GTINCol, vGrid.SNCol,
                                                                      vGrid.BNCol, vGrid.RCCol, vGrid.RCMessageCol})
            texts.push_back(column->GetCells(vRow) != nullptr ? column->GetCells(vRow)->GetAsString() : "");
        return texts;
    }
};

class TstcSfdaColumnsTest : public stctest::TstcBgFirmTest {};

} // namespace

TEST_F(TstcSfdaColumnsTest, TheGS1ColumnsShowTheElementsOfTheLineBarcode) {
    std::unique_ptr<stctest::TstcBgGrid> grid = Grid(41);
    ASSERT_NE(grid->BarcodeCol, nullptr);
    std::vector<TstcBtmSFDAColumn*> columns = TstcBtmSFDAColumn::CreateAll(*grid);
    // An assertion, because the loop below indexes the columns by the four entries of the table.
    ASSERT_EQ(columns.size(), 4u);
    // The order of the entries matters too: columns[i] is compared with expected[i], so CreateAll
    // has to return 1, 17, 10, 21, the order of the elements in the pack's code. The batch is
    // "B-7" without the separator that ends it.
    const struct {
        const char* Name;
        const char* Title;
        Integer ID;
        const char* Value;
        Integer Width;
    } expected[] = {
        {"_SFDACol1", "GTIN", 1, "06281100000012", 120},
        {"_SFDACol17", "XD", 17, "261231", 80},
        {"_SFDACol10", "BN", 10, "B-7", 80},
        {"_SFDACol21", "SN", 21, "SN-0001", 160},
    };
    grid->BeginUpdate(); // the cells as read, without the typing hooks
    grid->BarcodeCol->GetForceCells(0)->SetAsString(sgbBondPack);
    // Row 1 gets a cell with an empty text while row 5 gets no cell at all; RowText has to give ""
    // for both.
    grid->BarcodeCol->GetForceCells(1)->SetAsString("");
    grid->EndUpdate();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(columns[i]->Name(), expected[i].Name);
        EXPECT_EQ(columns[i]->Title(), expected[i].Title);
        EXPECT_EQ(columns[i]->ID(), expected[i].ID);
        EXPECT_EQ(columns[i]->Width(), expected[i].Width);
        EXPECT_EQ(columns[i]->RowText(0), expected[i].Value);
        EXPECT_EQ(columns[i]->RowText(1), "") << "no barcode: the base text";
        EXPECT_EQ(columns[i]->RowText(5), "") << "no such row";
    }
    // The digits "11" do occur in the code, inside the GTIN 06281100000012, but no element has
    // that identifier. A plain search of the text would wrongly find one here.
    TstcBtmSFDAColumn* other = TstcBtmSFDAColumn::Create(*grid, 11);
    EXPECT_EQ(other->RowText(0), "") << "another element keeps the base text";

    // Outside a bill-lines grid the column shows its base text.
    auto plain = rtl::New<TstcGrid>();
    EXPECT_EQ(TstcBtmSFDAColumn::Create(*plain, 1)->RowText(0), "");
}

// Two drug lines with scanned codes and one without, with the drawn cost
// columns, the serials column and the GS1 columns, in both directions.
TEST_F(TstcSfdaColumnsTest, TheLinesWithGS1ColumnsInBothDirections) {
    const kvtest::TempDir pictures;
    const struct {
        TBiDiMode Mode;
        const char* Name;
    } cases[] = {{bdLeftToRight, "stc-gs1-lines-ltr.png"}, {bdRightToLeft, "stc-gs1-lines-rtl.png"}};
    // Material 4 is the one on the first line below, so the serial numbers made here belong to a
    // material the grid shows.
    TMatInfo info;
    info.ID = 4;
    info.Name = "أرز بسمتي هندي طويل الحبة";
    // Declared outside the loop so that it outlives both grids, whose serials column is handed its
    // address.
    TMatData data(info);
    for (const char* serial : {"SN-0001", "SN-0002"}) TMatSerialNumber::Create(data, serial);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new grid for each direction, so no widths, positions or cells carry over from the
        // left-to-right picture.
        std::unique_ptr<stctest::TstcBgGrid> grid = Grid(41);
        TstcMatExtCostColumn::Create(*grid)->SetVisible(true);
        TstcMatCostPriceColumn::Create(*grid)->SetVisible(true);
        TstcMatSerialsColumn* serials = TstcMatSerialsColumn::Create(*grid);
        std::vector<TstcBtmSFDAColumn*> gs1 = TstcBtmSFDAColumn::CreateAll(*grid);
        grid->SetBiDiMode(c.Mode);
        grid->SetBounds(0, 0, 1280, 170);
        // The second code has a batch of another length, LOT-88, which ends only at its separator;
        // the third line has no code, so its GS1 cells stay empty in the picture.
        const struct {
            Int64 Material;
            const char* Text;
            const char* Qnt;
            std::string Barcode;
        } lines[] = {
            {4, "04 \xE2\x80\x93 أرز بسمتي هندي طويل الحبة", "2", sgbBondPack},
            {3, "03 \xE2\x80\x93 سكر", "1", "0106281100000029" "17270630" "10LOT-88\x1D" "21A77"},
            {5, "05 \xE2\x80\x93 ملح", "3", ""},
        };
        grid->BeginUpdate(); // the cells as read, without the typing hooks
        for (Integer row = 0; row < Integer(std::size(lines)); ++row) {
            // A material cell holds two things: the text that is drawn and the material's key in
            // AsData64. Both are set by hand, as nothing looks the text up here.
            TprmGridCell* material = grid->BtmElementCol->GetForceCells(row);
            material->SetAsString(lines[row].Text);
            material->SetAsData64(lines[row].Material);
            grid->QntCol->GetForceCells(row)->SetAsString(lines[row].Qnt);
            grid->BarcodeCol->GetForceCells(row)->SetAsString(lines[row].Barcode);
        }
        grid->EndUpdate();
        // The column is given a pointer to the local data, and the pointer is taken back at the
        // end of the pass while grid and data both still exist.
        serials->SetMatData(&data);
        // The indexes follow CreateAll: 0 is the GTIN, 2 the batch and 3 the serial. Row 1 is the
        // sugar line, so a column that kept reading the first row would fail here.
        EXPECT_EQ(gs1[0]->RowText(1), "06281100000029");
        EXPECT_EQ(gs1[2]->RowText(1), "LOT-88");
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, c.Name);
        // The rectangles are asked for by visible index, since the cost and serials columns also
        // take places among the visible columns.
        const TRect material = grid->GetCellRect(0, grid->BtmElementCol->VisibleIndex());
        const TRect serial = grid->GetCellRect(0, gs1[3]->VisibleIndex());
        // Both sides are booleans. Left to right, the material must start to the left of the
        // serial; right to left the comparison must be false, as the same column order runs from
        // the right edge.
        EXPECT_EQ(material.Left < serial.Left, c.Mode == bdLeftToRight) << "the GS1 columns follow the material";
        serials->SetMatData(nullptr);
    }
}

TEST(stcGridsBonds, TheBarcodeCellHidesGroupSeparators) {
    // A literal is split after \x1D where digits follow, because a hex escape takes in every hex
    // digit after it: "\x1D21" would be one escape, not a separator and "21". The second case has
    // separators at the start and two in a row, and all of them must vanish from the shown text.
    const struct {
        std::string Stored;
        std::string Shown;
    } cases[] = {
        {sgbBondPack, "0106281100000012" "17261231" "10B-7" "21SN-0001"},
        {"\x1D" "01\x1D\x1D" "21", "0121"},
        {"6281100000010", "6281100000010"},
        {"", ""},
    };
    for (const auto& c : cases) {
        TBarcodesCell cell(nullptr);
        cell.SetAsString(c.Stored);
        EXPECT_EQ(cell.DisplayText(), c.Shown);
        EXPECT_EQ(cell.GetAsString(), c.Stored) << "the stored value keeps them";
    }
}

TEST_F(TstcSfdaBondsGridTest, BondsGiveOneRowPerProduct) {
    // Three products in one bond: a complete one, one with another result code and message, and
    // one with a GTIN alone. The keys are above 4294967295, so a key cut to 32 bits anywhere on
    // the way would show in the ID texts and row tags.
    AddBond(5000000001, "{\"Items\": [{\"GTIN\": \"06281100000012\", \"SN\": \"SN-1\", \"BN\": \"B-7\", \"RC\": "
                        "\"00\", \"RC.Message\": \"تمت العملية بنجاح\"}, {\"GTIN\": \"06281100000029\", \"SN\": "
                        "\"SN-2\", \"BN\": \"B-8\", \"RC\": \"10201\", \"RC.Message\": \"المنتج غير مسجل\"}, "
                        "{\"GTIN\": \"06281100000036\"}]}");
    AddBond(5000000002, "خطأ في الاتصال بالخدمة");
    // "Items" is here a value and not a key, so looking for the word in the text is not enough to
    // find products. This bond and the next, with an empty list, are valid JSON and give no row,
    // unlike the plain message above.
    AddBond(5000000003, "{\"Note\": \"Items\"}");
    AddBond(5000000004, "{\"Items\": []}");
    auto grid = rtl::New<TsfdaBondsGrid>();
    EXPECT_TRUE(grid->Solid());
    EXPECT_TRUE(grid->RowSelect());
    EXPECT_EQ(grid->IDCol->Title(), "المتسلسل");
    EXPECT_EQ(grid->RCMessageCol->Width(), 200);

    // Four bonds of this name are already stored, so an empty list of bills must not be taken as
    // "no filter".
    grid->Load("SALE", {});
    EXPECT_EQ(grid->RowCount(), 0) << "no bills: no bonds read";

    grid->Load("SALE", {5000000001, 5000000002, 5000000003, 5000000004});
    // 3 rows from the first bond, 1 from the second and none from the last two. The row texts
    // below are read only if this count holds.
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(RowTexts(*grid, 0), (std::vector<std::string>{"5000000001", "06281100000012", "SN-1", "B-7", "00",
                                                            "تمت العملية بنجاح"}));
    EXPECT_EQ(RowTexts(*grid, 1), (std::vector<std::string>{"5000000001", "06281100000029", "SN-2", "B-8", "10201",
                                                            "المنتج غير مسجل"}));
    EXPECT_EQ(RowTexts(*grid, 2), (std::vector<std::string>{"5000000001", "06281100000036", "", "", "", ""}))
        << "missing keys give empty texts";
    EXPECT_EQ(RowTexts(*grid, 3),
              (std::vector<std::string>{"5000000002", "", "", "", "", "خطأ في الاتصال بالخدمة"}))
        << "a bond without products shows its text";
    // The tag is the bond's key, not the row's number: the three products of the first bond share
    // one tag.
    for (Integer row = 0; row < 3; ++row) EXPECT_EQ(grid->Columns()->GetRowsTag(row), 5000000001);
    EXPECT_EQ(grid->Columns()->GetRowsTag(3), 5000000002);

    grid->Load("SALE", {5000000002});
    EXPECT_EQ(grid->RowCount(), 1) << "a new load replaces the rows";
    // Bond 5000000001 exists and gave three rows above, so only the name can be what keeps it out.
    grid->Load("BUY", {5000000001});
    EXPECT_EQ(grid->RowCount(), 0) << "bonds of another name are not read";
}
