// The bill-lines grid's line-entry commands on a firm database: scanned
// barcodes, scale labels and material ids, a list of materials, serial
// numbers from the serials dialog, a saved bill model read through a
// temporary table, pasted rows checked against the kind's materials, and
// merged lines.

#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Formats with the invariant settings, so the expected strings keep the point as decimal mark on
// every machine. Trailing zeros do not appear: 86.25 gives "86.25" and a quantity of two gives
// "2".
std::string gbeText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// A number as the cells keep money: to four decimals.
std::string gbeNum(double vValue) {
    // The step through Currency does the rounding: a price of 10 / 1.15 = 8.695652... becomes
    // "8.6957", the form in which the price cells are compared below.
    return gbeText(Currency::FromDouble(vValue));
}

// The fixture's grid with the paste hook opened.
class TstcGbeGrid : public stctest::TstcBgGrid {
public:
    using TstcBaseGrid::DoPasteRows;
};

// The bill items grid, which reads a model's table.
class TstcGbeItemsGrid : public TstcBilItemsGrid {};

// Fails after the model's lines were read, as a descendant's step may.
class TstcGbeFailingGrid : public TstcBilItemsGrid {
public:
    // The table name given to the hook, kept on the grid because the load ends in an exception and
    // the test reads the name afterwards.
    std::string FailedTable;

protected:
    // Notes the name before it throws, so the test can tell that the hook was reached with a table
    // in place. LoadFromModel then has to clean up and let the exception through.
    void DoLoadFromModel(const std::string& vTable, const TBilModel&) override {
        FailedTable = vTable;
        throw Exception("the descendant's step failed");
    }
};

// Builds grids of one kind and reads their lines back. Material 10 is added here; materials 3, 4
// and 5, their units, prices and barcodes are already in the firm database of the base fixture.
class TstcGridsEntryTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        // The one material marked as having serial numbers. Its single unit is 50 with an exchange
        // of 1, the same unit and size that the serials test puts into its TMatSerialInfo records.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatIsSerial\") values "
            "(10, 'هاتف ذكي', '10', 4, true)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (10, 0, "
            "50, 1)");
    }
    void TearDown() override {
        // The reader is reached through a global accessor and outlives the fixture. It is cleared
        // before the base class tears down, so that the next test does not meet a reader left from
        // this test's scales.
        stcClasses::ScaleBarcodeReader() = nullptr;
        stctest::TstcBgFirmTest::TearDown();
    }
    // The kind is set last, when currency, warehouse and date are already in the grid. The
    // template argument lets a test take the bill items grid or the failing grid with the same
    // header.
    template <typename TGrid = TstcGbeGrid> std::unique_ptr<TGrid> EntryGrid(Integer vKind) {
        std::unique_ptr<TGrid> grid = rtl::New<TGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        // A rate of 1 makes the bill's currency the base: a price kept in dollars at 3.75 shows
        // here as 3.75 times its amount.
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(vKind);
        return grid;
    }
    // The used lines (the rows with a material).
    static Integer Lines(const TstcBaseGrid& vGrid) {
        // Counts materials because RowCount may also include rows without one; an id of 0 marks
        // such a row.
        Integer count = 0;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.BtmElementCol->GetData(row) != 0) ++count;
        return count;
    }
    static std::string Qnt(const TstcBaseGrid& vGrid, Integer vRow) {
        // Takes the row as an argument, while AsCurrency, AsDouble and AsData read the active row
        // and need SetActiveRow before them.
        return gbeText(vGrid.QntCol->ReadRowValue<Currency>(vRow));
    }
};

TEST_F(TstcGridsEntryTest, OneBarcodeScannedTwiceIsOneLineOfTwo) {
    auto grid = EntryGrid(stctest::bgSale);
    grid->RegisterMaterial(std::string());
    EXPECT_EQ(grid->RowCount(), 0) << "an empty barcode does nothing";
    grid->RegisterMaterial(std::string("6281100000027"));
    EXPECT_EQ(grid->CurRow(), 0);
    EXPECT_EQ(grid->CurColumn(), grid->BtmElementCol) << "a new line: the cursor on its material";
    // The second scan finds the line of the first, adds one to its quantity and puts the cursor on
    // the quantity, where the user may correct the count.
    grid->RegisterMaterial(std::string("6281100000027"));
    ASSERT_EQ(Lines(*grid), 1);
    EXPECT_EQ(grid->BtmElementCol->GetData(0), 4);
    EXPECT_EQ(Qnt(*grid, 0), "2");
    EXPECT_EQ(grid->CurColumn(), grid->QntCol);
    EXPECT_TRUE(grid->Modified());
    // The value getters below read the active row, which is not the same thing as the cursor's
    // row.
    grid->SetActiveRow(0);
    // 10 dollars at 3.75, twice, with 15 % tax.
    EXPECT_EQ(gbeNum(grid->PriceCol->AsDouble()), "37.5");
    // 2 x 37.5 = 75 before tax, plus 11.25 of tax.
    EXPECT_EQ(gbeText(grid->TotalCol->AsCurrency()), "86.25");

    grid->RegisterMaterial(std::string("6281100000010"));
    ASSERT_EQ(Lines(*grid), 2);
    EXPECT_EQ(grid->CurRow(), 1);
    // LookupQnt has a side effect: it makes the found line active. The cursor is on row 1 from the
    // last scan, yet the active row becomes 0.
    EXPECT_EQ(grid->LookupQnt("6281100000027"), Currency(2));
    EXPECT_EQ(grid->ActiveRow(), 0) << "the looked-up line is active";
    EXPECT_EQ(grid->LookupQnt("6281100000010"), Currency(1));
    // The text is the first twelve digits of a barcode present in the grid. A match by prefix
    // would give 1 here; no match gives zero and raises nothing.
    EXPECT_EQ(grid->LookupQnt("628110000001"), Currency()) << "only an exact barcode";
    EXPECT_EQ(grid->LookupQnt(""), Currency());
}

TEST_F(TstcGridsEntryTest, AScaleLabelWeighingOnePointTwoFiveAddsOnePointTwoFive) {
    // The firm's scale "2": a 13-digit material barcode and a weight of 5
    // digits with 3 decimals.
    std::unique_ptr<TBarcodeParser> layout = rtl::New<TBarcodeParser>();
    layout->RegisterItem("ElmBarcode")->SetWidth(13);
    TprmParserItem* weight = layout->RegisterItem("Qnt");
    weight->SetWidth(5);
    // With three decimals the digits 01250 are read as 1.250.
    weight->SetDecimalCount(3);
    // The code '2' is what a label must begin with to be read by this layout. The parser's own
    // text form is stored, quoted by SQLStr.
    Run("insert into \"Scales\" (\"SclsID\", \"SclsName\", \"SclsCode\", \"SclsParser\") values (1, 'ميزان الخضار', "
        "'2', " + prmSQL::SQLStr(layout->GetAsString()).str() + ")");
    auto grid = EntryGrid(stctest::bgSale);
    // Nineteen characters: the scale's code, the thirteen digits of material 3's barcode and the
    // five of the weight. The compiler joins the adjacent literals into one string.
    const std::string label = "2" "6281100000010" "01250";
    grid->RegisterMaterial(label);
    ASSERT_EQ(Lines(*grid), 1);
    EXPECT_EQ(grid->BtmElementCol->GetData(0), 3);
    EXPECT_EQ(Qnt(*grid, 0), "1.25");
    // The same label again adds its weight to the line, 1.25 + 1.25 = 2.5, and not one as a plain
    // barcode would. The size is then 2.5 x 12 = 30.
    grid->RegisterMaterial(label);
    ASSERT_EQ(Lines(*grid), 1);
    EXPECT_EQ(Qnt(*grid, 0), "2.5");
    // The size follows: boxes of 12.
    EXPECT_EQ(gbeText(grid->SizeCol->ReadRowValue<Currency>(0)), "30");
    // A label weighing nothing counts one.
    const std::string empty = "2" "6281100000027" "00000";
    grid->RegisterMaterial(empty);
    grid->RegisterMaterial(empty);
    ASSERT_EQ(Lines(*grid), 2);
    EXPECT_EQ(Qnt(*grid, 1), "2");
}

TEST_F(TstcGridsEntryTest, ThreeIdsWithOneUnknownAddTwoLines) {
    auto grid = EntryGrid(stctest::bgSale);
    // An empty list must leave the grid unmodified too, or the user would be asked about changes
    // he did not make.
    grid->InsertMaterials({});
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_FALSE(grid->Modified());
    // 999999 is no material. It is passed over without an exception and without a blank row
    // between its neighbours, so material 3 lands on row 1.
    grid->InsertMaterials({4, 999999, 3});
    ASSERT_EQ(Lines(*grid), 2);
    EXPECT_TRUE(grid->Modified());
    // Filled and priced from the kind's price list in each default unit.
    struct TLine {
        Integer Material;
        Integer Unit;
        const char* Price;
        const char* Total;
    };
    // In the list's order.
    const TLine lines[] = {{4, 50, "115", "132.25"}, {3, 51, "120", "138"}};
    // 115 x 1.15 = 132.25 and 120 x 1.15 = 138, the price of 120 being for a box of twelve.
    // Material 4 costs 115 here, against 37.5 when its barcode was scanned in the first test.
    for (Integer row = 0; row < 2; ++row) {
        const TLine& line = lines[row];
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->BtmElementCol->AsData(), line.Material);
        EXPECT_EQ(grid->UnityCol->AsData(), line.Unit);
        EXPECT_EQ(gbeText(grid->QntCol->AsCurrency()), "1");
        EXPECT_EQ(gbeNum(grid->PriceCol->AsDouble()), line.Price);
        EXPECT_EQ(gbeText(grid->TotalCol->AsCurrency()), line.Total);
        // Asserted, not expected, because the next step dereferences the pointer.
        ASSERT_NE(grid->ActiveMatData(), nullptr);
        EXPECT_EQ(grid->ActiveMatData()->ID(), line.Material);
    }
    // A second list joins the lines at the end.
    grid->InsertMaterials({5});
    ASSERT_EQ(Lines(*grid), 3);
    EXPECT_EQ(grid->BtmElementCol->GetData(2), 5);
}

TEST_F(TstcGridsEntryTest, AMaterialIdGrowsItsLinesByOneOfTheirUnit) {
    auto grid = EntryGrid(stctest::bgSale);
    // Integer{3} picks the overload that takes a material id; the string overload would read it as
    // a barcode.
    grid->RegisterMaterial(Integer{3});
    ASSERT_EQ(Lines(*grid), 1);
    EXPECT_EQ(grid->BtmElementCol->GetText(0).find("سكر") != std::string::npos, true);
    EXPECT_EQ(Qnt(*grid, 0), "1");
    EXPECT_EQ(grid->CurColumn(), grid->BtmElementCol);
    grid->RegisterMaterial(Integer{3});
    ASSERT_EQ(Lines(*grid), 1);
    // The default unit is a box of 12: one more box, not twelve.
    EXPECT_EQ(Qnt(*grid, 0), "2");
    EXPECT_EQ(gbeText(grid->SizeCol->ReadRowValue<Currency>(0)), "24");
    EXPECT_EQ(grid->CurColumn(), grid->QntCol);
    // Id 0 stands for no material and must neither add a row nor grow the line present.
    grid->RegisterMaterial(Integer{0});
    EXPECT_EQ(Lines(*grid), 1);
}

TEST_F(TstcGridsEntryTest, SerialNumbersJoinTheLineOfTheirMaterialOrMakeOne) {
    auto grid = EntryGrid(stctest::bgSale);
    grid->LoadSerials(std::vector<TMatSerialInfo>{});
    EXPECT_FALSE(grid->Modified());
    // The phone's name, code and unit go into every record, also into the one for material 4
    // further down. The line is chosen by ElmID alone, as that test step shows.
    const auto serial = [](const char* vText, Integer vMaterial) {
        TMatSerialInfo info;
        info.Serial = vText;
        info.ElmID = vMaterial;
        info.ElmName = "هاتف ذكي";
        info.ElmCode = "10";
        info.UntID = 50;
        info.UntName = "Piece";
        info.UntSize = Currency(1);
        info.ClassID = 4;
        return info;
    };
    // Two serials of one material make one line whose quantity is their number.
    grid->LoadSerials(std::vector<TMatSerialInfo>{serial("IMEI-3567-01", 10), serial("IMEI-3567-02", 10)});
    ASSERT_EQ(Lines(*grid), 1);
    EXPECT_EQ(Qnt(*grid, 0), "2");
    EXPECT_TRUE(grid->Modified());
    // The text is in lower case while the line holds it in capitals: serials are compared without
    // regard to case, so the quantity stays 2.
    grid->LoadSerials(serial("imei-3567-01", 10));
    EXPECT_EQ(Qnt(*grid, 0), "2") << "a serial a line holds adds nothing";
    grid->LoadSerials(serial("SN-9", 4));
    ASSERT_EQ(Lines(*grid), 2);
    EXPECT_EQ(grid->BtmElementCol->GetData(1), 4);
    EXPECT_EQ(Qnt(*grid, 1), "1");

    grid->SetCurRow(0);
    // Every serial is followed by a bar, the last one too. Code that splits this text gets an
    // empty piece at the end.
    EXPECT_EQ(grid->CurrentSerials(), "IMEI-3567-01|IMEI-3567-02|");
    grid->SetCurRow(1);
    EXPECT_EQ(grid->CurrentSerials(), "SN-9|");
    // Row 2 has no line; the result is an empty string.
    grid->SetCurRow(2);
    EXPECT_EQ(grid->CurrentSerials(), "");

    // The look-up by serial also moves the active row to the line that holds it, here from the
    // cursor's row 2 to row 0. An unknown serial gives nullptr.
    TMatData* data = grid->LookupMatData("IMEI-3567-02");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ID(), 10);
    EXPECT_EQ(grid->ActiveRow(), 0);
    EXPECT_EQ(grid->LookupMatData("IMEI-0"), nullptr);
    EXPECT_EQ(grid->LookupMatData(4, 0, 0), grid->RowMatData(1));
    EXPECT_EQ(grid->LookupMatData(4, 1, 0), nullptr);
}

TEST_F(TstcGridsEntryTest, ATwoLineModelOnATaxIncludedKindIsRecomputed) {
    // Set on the kind before the grid is given that kind, so the grid meets the tax-included
    // setting from its first line.
    Kind(stctest::bgSale)->SetTaxPrice(true);
    auto grid = EntryGrid<TstcGbeItemsGrid>(stctest::bgSale);
    TBilModel model;
    // Adds one line in pieces to the model. The item moves into the model, which owns it from then
    // on, so it must be filled completely before Add.
    const auto line = [&](Integer vMaterial, const char* vQnt, const char* vPrice) {
        auto item = rtl::New<TBilItemModel>();
        item->SetElement(vMaterial);
        item->SetUnity(50);
        item->SetQnt(stctest::WriterMoney(vQnt));
        item->SetSize(1);
        item->SetPrice(stctest::WriterMoney(vPrice));
        item->SetNote("سطر من النموذج");
        model.Add(std::move(item));
    };
    line(4, "2", "115");
    line(3, "3", "10");
    grid->LoadFromModel(model);
    ASSERT_EQ(Lines(*grid), 2);
    EXPECT_TRUE(grid->Modified());
    struct TLine {
        Integer Material;
        const char* Price;
        const char* Tax;
        const char* Total;
    };
    // The prices were tax-included: 115 is 100 and 15 tax.
    const TLine lines[] = {{4, "100", "30", "230"}, {3, "8.6957", "3.913", "30"}};
    for (Integer row = 0; row < 2; ++row) {
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->BtmElementCol->AsData(), lines[row].Material);
        EXPECT_EQ(gbeNum(grid->PriceCol->AsDouble()), lines[row].Price);
        EXPECT_EQ(gbeText(grid->TaxCol->AsCurrency()), lines[row].Tax);
        EXPECT_EQ(gbeText(grid->TotalCol->AsCurrency()), lines[row].Total);
        EXPECT_EQ(grid->NoteCol->AsString(), "سطر من النموذج");
    }
    // The model's table went with the load; none of its rows is a bill line.
    const auto scalar = [&](const std::string& vSQL) {
        // Runs on the fixture's own transaction and returns an empty string when the query has no
        // row.
        std::unique_ptr<TkvcSQLCommand> command = Transaction().CreateCommand(vSQL);
        return command->Execute(true) ? kvFields::ReadAsString(command->Fields()->Items(0)) : std::string();
    };
    // pg_class also lists temporary tables, so a table left by the load would be counted.
    EXPECT_EQ(scalar("select count(*) from pg_class where relname like 'Mdl%'"), "0");
    EXPECT_EQ(scalar("select count(*) from \"BilItems\""), "0");

    // A second load joins the lines present.
    grid->LoadFromModel(model);
    // Loading does not use the model up, and lines of materials 4 and 3 that are already present
    // are not merged with the new ones: 2 + 2 = 4.
    EXPECT_EQ(Lines(*grid), 4);
}

TEST_F(TstcGridsEntryTest, AFailedModelLoadLeavesTheLinesAndNoTable) {
    auto grid = EntryGrid<TstcGbeFailingGrid>(stctest::bgSale);
    // A line that exists before the load, to show that undoing the load takes away only the
    // model's rows.
    grid->RegisterMaterial(Integer{5});
    TBilModel model;
    auto item = rtl::New<TBilItemModel>();
    item->SetElement(4);
    item->SetUnity(50);
    item->SetQnt(Currency(2));
    model.Add(std::move(item));
    EXPECT_THROW(grid->LoadFromModel(model), Exception);
    ASSERT_EQ(Lines(*grid), 1) << "the line entered before stays, the model's went";
    EXPECT_EQ(grid->BtmElementCol->GetData(0), 5);
    // The name is "Mdl" and 32 more characters, 35 in all. The prefix is what the query below
    // searches for.
    EXPECT_EQ(grid->FailedTable.substr(0, 3), "Mdl");
    EXPECT_EQ(grid->FailedTable.size(), 35u);
    // The query runs in the same transaction as the failed load, which therefore must still be
    // usable after the exception.
    std::unique_ptr<TkvcSQLCommand> command =
        Transaction().CreateCommand("select count(*) from pg_class where relname like 'Mdl%'");
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "0");
}

TEST_F(TstcGridsEntryTest, APastedMaterialOutsideTheKindsGroupIsCleared) {
    // The group holds materials 3 and 4 only, so 5, known to the firm as it is, lies outside it.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (40, 'مواد غذائية', "
        "'Materials', '{3,4}')");
    Kind(stctest::bgSale)->SetMatGroup(40);
    auto grid = EntryGrid(stctest::bgSale);
    // Pick puts a material's id into the cell, Type leaves text that has yet to be resolved. The
    // five rows cover both ways of filling the cell, inside and outside the group.
    Pick(*grid, grid->BtmElementCol, 0, 5);
    Pick(*grid, grid->BtmElementCol, 1, 4);
    Type(*grid, grid->BtmElementCol, 2, "سكر");
    Type(*grid, grid->QntCol, 2, "4");
    Type(*grid, grid->PriceCol, 2, "9.5");
    Type(*grid, grid->BtmElementCol, 3, "مادة غير معروفة");
    Type(*grid, grid->BtmElementCol, 4, "ملح");
    grid->SetActiveRow(0);
    // Before the paste step the picked material is still there, so it is DoPasteRows that clears
    // it.
    ASSERT_EQ(grid->BtmElementCol->AsData(), 5);

    grid->DoPasteRows({0, 1, 2, 3, 4});
    struct TRow {
        Integer Material;
        const char* Text;
        const char* Qnt;
    };
    const TRow rows[] = {
        {0, "", "0"},                      // outside the group: cleared
        {4, nullptr, "1"},                 // inside: kept
        {3, nullptr, "4"},                 // a name of the group: found, quantity kept
        {0, "مادة غير معروفة", "0"},       // unknown: stays as typed
        {0, "ملح", "0"},                   // a name outside the group: stays as typed
    };
    for (Integer row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->BtmElementCol->AsData(), rows[row].Material);
        // A null text means that the row's displayed name is not checked; the material id already
        // decides those rows.
        if (rows[row].Text != nullptr) {
            EXPECT_EQ(grid->BtmElementCol->AsString(), rows[row].Text);
        }
        EXPECT_EQ(gbeText(grid->QntCol->AsCurrency()), rows[row].Qnt);
    }
    grid->SetActiveRow(2);
    EXPECT_EQ(gbeNum(grid->PriceCol->AsDouble()), "9.5") << "the pasted price is kept";
    // 4 x 9.5 = 38, and with 15 % tax 43.7.
    EXPECT_EQ(gbeText(grid->TotalCol->AsCurrency()), "43.7");
    EXPECT_EQ(grid->ActiveMatData()->ID(), 3);
}

TEST_F(TstcGridsEntryTest, LinesOfOneMaterialAndUnitMergeIntoTheFirst) {
    auto grid = EntryGrid(stctest::bgSale);
    // Picks the unit explicitly, because material 3 would otherwise come in its default unit, the
    // box.
    const auto line = [&](Integer vRow, Integer vMaterial, Integer vUnit, const char* vQnt) {
        Pick(*grid, grid->BtmElementCol, vRow, vMaterial);
        Pick(*grid, grid->UnityCol, vRow, vUnit, vUnit == 50 ? "Piece" : "Box");
        Type(*grid, grid->QntCol, vRow, vQnt);
    };
    line(0, 3, 50, "2");
    line(1, 4, 50, "1");
    line(2, 3, 50, "3");
    line(3, 3, 51, "1");
    EXPECT_TRUE(grid->HasDuplicateElements());
    // Each id appears once, though material 3 has three lines.
    EXPECT_EQ(grid->BtmElements(), (std::vector<Integer>{3, 4}));
    // Rows 0 and 2 share material and unit, so 2 + 3 = 5 goes into row 0 and row 2 disappears. The
    // box line moves up from row 3 to row 2.
    grid->MergeDuplicateElements();
    ASSERT_EQ(Lines(*grid), 3);
    const std::pair<Integer, const char*> merged[] = {{3, "5"}, {4, "1"}, {3, "1"}};
    for (Integer row = 0; row < 3; ++row) {
        EXPECT_EQ(grid->BtmElementCol->GetData(row), merged[row].first);
        EXPECT_EQ(Qnt(*grid, row), merged[row].second);
    }
    grid->SetActiveRow(0);
    EXPECT_EQ(gbeText(grid->TotalCol->AsCurrency()), "57.5") << "5 pieces at 10 with their tax";
    // This check looks at the material alone while merging also compares the unit. Code that
    // merges until no duplicates are reported would not end here.
    EXPECT_TRUE(grid->HasDuplicateElements()) << "the box line is of another unit";
}

TEST_F(TstcGridsEntryTest, RowFactorsAreAbsoluteAndFallBackToTheQuantity) {
    auto grid = EntryGrid(stctest::bgSale);
    // Between BeginUpdate and EndUpdate the cells keep just what is set, negative numbers
    // included.
    grid->BeginUpdate();
    grid->SetActiveRow(0);
    grid->FactorCol->SetAsCurrency(Currency(-2));
    grid->QntCol->SetAsCurrency(Currency(7));
    grid->SetActiveRow(1);
    grid->QntCol->SetAsCurrency(stctest::WriterMoney("-3.5"));
    grid->SetActiveRow(2);
    grid->NoteCol->SetAsString("بلا كمية");
    grid->EndUpdate();
    // Row 0 has a factor of -2 and ignores its quantity of 7; row 1 has no factor and uses its
    // quantity without the sign; row 2 has neither and counts 1. Together 2 + 3.5 + 1 = 6.5.
    EXPECT_EQ(gbeText(grid->RowFactor(0)), "2");
    EXPECT_EQ(gbeText(grid->RowFactor(1)), "3.5");
    EXPECT_EQ(gbeText(grid->RowFactor(2)), "1");
    EXPECT_EQ(gbeText(grid->SumFactor()), "6.5");
}

} // namespace

namespace {

// The lines entered by these commands as the user sees them, in Arabic
// (right to left) and English (left to right).
TEST_F(TstcGridsEntryTest, EnteredLinesShowInBothReadingDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        TBiDiMode Mode;
        const char* Picture;
    } cases[] = {
        {"Arabic", bdRightToLeft, "stc-bill-lines-entry-rtl.png"},
        {"English", bdLeftToRight, "stc-bill-lines-entry-ltr.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Chosen before LoadLanguages, which reads the choice, and held for one pass of the loop.
        // The grid is made after both, so its titles come in the new language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_EQ(Application()->BiDiMode(), c.Mode);
        auto grid = EntryGrid<TstcGbeItemsGrid>(stctest::bgSale);
        grid->SetBiDiMode(Application()->BiDiMode());
        // Two scans make one line of material 4, the list adds 3 and 5, and id 5 once more grows
        // its line: three lines from every way of entry.
        grid->RegisterMaterial(std::string("6281100000027"));
        grid->RegisterMaterial(std::string("6281100000027"));
        grid->InsertMaterials({3, 5});
        grid->RegisterMaterial(Integer{5});
        ASSERT_EQ(Lines(*grid), 3);
        grid->BtmElementCol->SetWidth(360);
        grid->SetBounds(0, 0, 1300, 150);
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        vqetest::SavePicture(image, pictures, c.Picture);
        const TRect material = grid->GetCellRect(0, grid->BtmElementCol->VisibleIndex());
        const TRect quantity = grid->GetCellRect(0, grid->QntCol->VisibleIndex());
        // Compares two truths, so one check serves both cases: left to right the material lies
        // left of the quantity, right to left it lies right of it.
        EXPECT_EQ(material.Left < quantity.Left, c.Mode == bdLeftToRight) << "the quantity follows the material";
        EXPECT_EQ(grid->QntCol->DisplayText(), c.Mode == bdLeftToRight ? "Quantity" : "الكمية");
    }
}

} // namespace
