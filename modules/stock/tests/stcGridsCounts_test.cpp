// The count grids on a firm database of the test PostgreSQL: a count sheet
// written with consecutive line numbers and read back, its row checks, the
// picked materials and the imported lines appended after the rows present;
// the import parsers 42 and 43 over files in every encoding the importer
// reads (made by iconv); and the reconciled lines grid built, priced and
// saved with its adjustment bill.
#include "modules/stock/grids/stcGridsCounts.h"

#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The key under which BeforeLogIn adds the reconcilement kind. NewCount writes its counts with it
// and the reconciled lines grid is set to it, so the three must agree.
constexpr Integer cSgcKind = 44;

// Amounts are compared as text without trailing zeros, such as "7.5" or "-0.25", while the SQL
// checks see the stored four decimals, such as 7.5000.
std::string SgcMoney(Currency vValue) {
    return rtl::CurrToStr(vValue);
}

// The helpers follow a count through its life: NewCount writes the header and its sheet, SetRow
// fills a grid, Sheet names the sheet to write or read, and Rows turns the result into one
// comparable text. File and Parser do the same service for the imports.
class TstcCountsGridsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (12, 'Red'), (13, 'حجم عائلي')");
        Run("insert into \"Varieties\" (\"SelmID\", \"SelmName\") values (60, 'أحمر'), (61, 'Blue')");
        // Barcode 6281100000010 now carries category 12 and variety 60, which is why the lines
        // imported by it end in 12/60 while those found by code have 0/0 unless the line names
        // them.
        Run("update \"MatBarcodes\" set \"MbrCategory\" = 12, \"MbrVariety\" = 60 where \"MbrBarcode\" = "
            "'6281100000010'");
        AddKind<TstcSimpleReconcilementMuniment>(cSgcKind, "جرد بسيط", "stcSimpleReconcilement",
                                                 [](TstcSimpleReconcilementMuniment& vKind) {
                                                     vKind.SetAccMaterial(511);
                                                     vKind.SetAccRaw(510);
                                                     vKind.SetPrice(1);
                                                 });
    }
    void TearDown() override {
        // The validator is reached through prmEngines and not owned by the fixture, so it is
        // emptied here to keep messages of one test out of the next.
        prmEngines::Validator()->Clear();
        stctest::TstcBgFirmTest::TearDown();
    }
    // A count of warehouse 101 on 5 March 2024 with its sheet 0.
    Int64 NewCount(bool vFull = false) {
        // The first argument after the agent is 0 for a count not yet stored; the returned key is
        // the one the sheet, the grids and the final bill are tied to. The header must come first
        // because the sheet is written under that key.
        const Int64 id = stcClasses::WriteReconcilement(*Agent, 0, cSgcKind, 502, 0, 0, 0, 101,
                                                        stctest::WriterDay(5), 1, 1, vFull, "جرد الرف الأول", "", "");
        (void)stcClasses::WriteScrItems(*Agent, id, 0, stctest::WriterDay(5), "الورقة 0", "");
        return id;
    }
    // The "Number" parameter picks the sheet of a count in WriteGrid and ReadGrid; NewCount makes
    // only number 0.
    static std::shared_ptr<IMiscParams> Sheet(Integer vNumber) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Number")->SetAsInteger(vNumber);
        return params;
    }
    // Fills a row with keys and amounts but no display texts, so any material or unit text seen
    // after a read came from the database. Category and variety are left alone and count as 0. The
    // row may lie past the last one, since GetForceCells makes the cells it needs; the tests use
    // this to leave a blank row in between.
    static void SetRow(TSrtmMatGrid& vGrid, Integer vRow, Integer vMat, Integer vUnit, const char* vSize,
                       const char* vQnt, const std::string& vNote = {}) {
        vGrid.BeginUpdate();
        vGrid.BtmElementCol->GetForceCells(vRow)->SetAsData64(vMat);
        vGrid.UnityCol->GetForceCells(vRow)->SetAsData64(vUnit);
        vGrid.SizeCol->GetForceCells(vRow)->SetAsCurrency(stctest::WriterMoney(vSize));
        vGrid.QntCol->GetForceCells(vRow)->SetAsCurrency(stctest::WriterMoney(vQnt));
        if (!vNote.empty()) vGrid.NoteCol->GetForceCells(vRow)->SetAsString(vNote);
        vGrid.EndUpdate();
    }
    // "material/unit/size/category/variety/qnt" per row with a material.
    static std::string Rows(const TSrtmMatGrid& vGrid) {
        std::string text;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            // Rows without a material are left out, so a gap in the grid does not show in the
            // text; a test of gaps has to look at the stored line numbers instead.
            if (vGrid.BtmElementCol->GetData(row) == 0) continue;
            if (!text.empty()) text += ";";
            const auto money = [&](const TprmCustomColumn* vColumn) {
                const TprmGridCell* cell = vColumn->GetCells(row);
                return SgcMoney(cell != nullptr ? cell->GetAsCurrency() : Currency());
            };
            // Two boxes of 12 of material 3, without category and variety, read "3/51/12/0/0/2".
            text += std::to_string(vGrid.BtmElementCol->GetData(row)) + "/" +
                    std::to_string(vGrid.UnityCol->GetData(row)) + "/" + money(vGrid.SizeCol) + "/" +
                    std::to_string(vGrid.CategoryCol->GetData(row)) + "/" +
                    std::to_string(vGrid.VarietyCol->GetData(row)) + "/" + money(vGrid.QntCol);
        }
        return text;
    }
    // Writes the text as UTF-8, has iconv convert it, and stores the result with or without a byte
    // order mark. iconv writes no mark when the byte order is part of the code's name, so the mark
    // is put in front here.
    std::string File(const std::string& vText, const char* vCode, bool vMark) {
        const std::string source = Dir.File("source.txt");
        // The stream is a temporary and closes at the end of the statement, so the whole text is
        // on disk before iconv opens the file. Binary mode keeps the bytes as they are.
        std::ofstream(source, std::ios::binary) << vText;
        int status = 0;
        const std::string converted = kvtest::RunTool({"iconv", "-f", "UTF-8", "-t", vCode, source}, status);
        EXPECT_EQ(status, 0);
        std::string mark;
        if (vMark)
            mark = std::string(vCode) == "UTF-8"      ? "\xEF\xBB\xBF"
                   : std::string(vCode) == "UTF-16LE" ? "\xFF\xFE"
                                                      : "\xFE\xFF";
        // The code and the mark are both part of the name, so the two UTF-16LE cases do not write
        // over each other.
        const std::string path = Dir.File(std::string("count-") + vCode + (vMark ? "-bom" : "") + ".csv");
        std::ofstream(path, std::ios::binary) << mark << converted;
        return path;
    }
    // The order of vFields is the order of the columns in the imported text, each bound to the
    // parser's field of the same name. The parser gets a plain pointer to the grid, so the grid is
    // declared before it in the tests and outlives it.
    std::unique_ptr<TprmCustomParser> Parser(Integer vClassing, const std::vector<std::string>& vFields,
                                             TprmCustomGrid* vGrid) {
        std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(vClassing);
        EXPECT_NE(parser, nullptr);
        // The ASSERT macros cannot be used in a function that returns a value, so a missing parser
        // is reported by the EXPECT above and handed back as null.
        if (parser == nullptr) return parser;
        parser->SetDelimiter(u';');
        for (const std::string& name : vFields)
            parser->RegisterItem(name)->SetField(parser->Fields().Find(name));
        auto* stock = dynamic_cast<TstcCustomParser*>(parser.get());
        EXPECT_NE(stock, nullptr);
        if (stock != nullptr) stock->SetGrid(vGrid);
        return parser;
    }
    // Runs the grid's checks and returns only the messages of kind vkError, in the order they were
    // added. The shared validator is cleared before, so that older messages are not counted, and
    // after, so that none are left behind.
    static std::vector<std::string> Errors(TprmDBGrid& vGrid) {
        prmEngines::Validator()->Clear();
        vGrid.InitPostValidators();
        std::vector<std::string> errors;
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) errors.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        return errors;
    }
    kvtest::TempDir Dir;
};

} // namespace

TEST_F(TstcCountsGridsTest, ASheetIsWrittenWithoutGapsAndReadBackWithItsNotes) {
    const Int64 id = NewCount();
    auto grid = rtl::New<TSrtmMatGrid>();
    EXPECT_EQ(grid->BarcodeCol->Width(), 140);
    EXPECT_EQ(grid->BtmElementCol->Width(), 240);
    EXPECT_EQ(grid->NoteCol->Width(), 160);
    SetRow(*grid, 0, 3, 51, "12", "2", "رف علوي \"أ\"");
    SetRow(*grid, 1, 4, 50, "1", "7.5");
    // Row 2 is left blank on purpose: the stored line numbers must be 0, 1, 2 and not 0, 1, 3. The
    // quantity has all four decimals filled, so any rounding on the way would show.
    SetRow(*grid, 3, 5, 50, "1", "99999999.9999");
    grid->SetModified(true);
    grid->WriteGrid(id, Sheet(0));
    // The stored quantity is in base units: 2 boxes of 12 give 24.0000. concat_ws leaves out
    // nulls, so the lines without a trailing bar show that an absent note is stored as null and
    // not as an empty text.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"StmatIndex\", \"StmatElement\", \"StmatDebit\", "
                  "\"StmatNote\"), ';' order by \"StmatIndex\") from \"SrtmMaterials\""),
              "0|3|24.0000|رف علوي \"أ\";1|4|7.5000;2|5|99999999.9999");

    auto read = rtl::New<TSrtmMatGrid>();
    read->ReadGrid(id, Sheet(0));
    // Reading divides by the size again, 24 / 12 = 2, so the sheet shows what was typed.
    EXPECT_EQ(Rows(*read), "3/51/12/0/0/2;4/50/1/0/0/7.5;5/50/1/0/0/99999999.9999");
    EXPECT_EQ(read->NoteCol->GetText(0), "رف علوي \"أ\"");
    EXPECT_EQ(read->BtmElementCol->GetText(0), "03 \u2013 سكر");
    EXPECT_EQ(read->UnityCol->GetText(0), "Box");
    // The same grid is used again, so this also shows that a read clears the rows of the one
    // before.
    read->ReadGrid(id, Sheet(1));
    EXPECT_EQ(Rows(*read), "") << "another sheet of the count";
}

TEST_F(TstcCountsGridsTest, EachRowWithoutMaterialUnitOrSizeIsAnErrorOfItsNumber) {
    auto grid = rtl::New<TSrtmMatGrid>();
    SetRow(*grid, 0, 3, 51, "12", "2");
    SetRow(*grid, 1, 0, 50, "1", "1");
    // The blank row 2 is not counted, so this row is reported as number 3 and not 4. It lacks both
    // unit and size and gives two errors, while row 1 lacks only its material and gives one.
    SetRow(*grid, 3, 4, 0, "0", "1");
    EXPECT_EQ(Errors(*grid),
              (std::vector<std::string>{prmLangs::_("stocks->msgEmptyElemnt") + ": 2{$t-}",
                                        prmLangs::_("stocks->msgEmptyUnity") + ": 3{$t-}",
                                        prmLangs::_("stocks->msgEmptySize") + ": 3{$t-}"}));
}

TEST_F(TstcCountsGridsTest, PickedMaterialsAreAppendedAfterTheRowsPresent) {
    auto grid = rtl::New<TSrtmMatGrid>();
    SetRow(*grid, 0, 5, 50, "1", "4");
    // Cleared so that the flag found set below can only come from LoadMaterials.
    grid->SetModified(false);
    // Each record holds keys with their texts beside them. Quantities are not part of it, so the
    // new rows have 0, and the row already there keeps its 4.
    grid->LoadMaterials({TSrtmDataRec{3, "03 \u2013 سكر", 51, "Box", Currency(12), 12, "Red", 60, "أحمر"},
                         TSrtmDataRec{4, "04", 50, "Piece", Currency(1), 0, "", 0, ""}});
    EXPECT_EQ(Rows(*grid), "5/50/1/0/0/4;3/51/12/12/60/0;4/50/1/0/0/0");
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(grid->CategoryCol->GetText(1), "Red");
}

TEST_F(TstcCountsGridsTest, TheCountImporterReadsEveryEncodingAndTheBarcodeWins) {
    struct TCase {
        const char* Code;
        // The last case has no mark, so the importer must tell UTF-16 from the bytes alone.
        bool Mark;
    } cases[] = {{"UTF-8", false}, {"UTF-8", true}, {"UTF-16LE", true}, {"UTF-16BE", true}, {"UTF-16LE", false}};
    for (const TCase& item : cases) {
        SCOPED_TRACE(std::string(item.Code) + (item.Mark ? " with mark" : ""));
        auto grid = rtl::New<TSrtmMatGrid>();
        SetRow(*grid, 0, 5, 50, "1", "4");
        // The barcode of material 3 beside the code of material 5, a barcode
        // nobody has, and material 4's barcode.
        const std::string path =
            File("6281100000010;05;3\n0000000000000;03;1\n6281100000027;;2.5\n", item.Code, item.Mark);
        std::unique_ptr<TprmCustomParser> parser = Parser(42, {"ElmBarcode", "ElmCode", "Qnt"}, grid.get());
        ASSERT_TRUE(parser->Process(path));
        // The first line names material 5 by code but gives material 3, with the unit, size,
        // category and variety of its barcode. The unknown barcode is not rescued by the valid
        // code 03 beside it: that line is skipped whole and kept in Skips as it was written.
        EXPECT_EQ(Rows(*grid), "5/50/1/0/0/4;3/51/12/12/60/3;4/50/1/0/0/2.5");
        ASSERT_EQ(parser->Skips().Count(), 1);
        EXPECT_EQ(parser->Skips().Strings(0), "0000000000000;03;1");
    }
}

TEST_F(TstcCountsGridsTest, TheCountImporterNeedsAQuantityAndTakesTheBaseUnitByCode) {
    auto grid = rtl::New<TSrtmMatGrid>();
    const std::string text = "03;2\n";
    // Without Qnt in the layout the "2" is read as ElmName, so there is no quantity to import even
    // though the code is known.
    std::unique_ptr<TprmCustomParser> noQnt = Parser(42, {"ElmCode", "ElmName"}, grid.get());
    noQnt->Process(text.data(), static_cast<Int64>(text.size()), 65001);
    EXPECT_EQ(Rows(*grid), "") << "a layout without Qnt imports nothing";
    std::unique_ptr<TprmCustomParser> byCode = Parser(42, {"ElmCode", "Qnt"}, grid.get());
    byCode->Process(text.data(), static_cast<Int64>(text.size()), 65001);
    // Found by code, material 3 comes in unit 50 with size 1; found by its barcode in the test
    // above it came in unit 51 with size 12.
    EXPECT_EQ(Rows(*grid), "3/50/1/0/0/2");
}

TEST_F(TstcCountsGridsTest, TheBillImporterLoadsTheLinesInOneStepAndNamesMatchExactly) {
    auto grid = rtl::New<TstcBilItemsGrid>();
    TCurrencyInfo currency;
    currency.ID = 1;
    currency.Name = "ريال";
    currency.Equ = 1;
    grid->SetFCurInfo(currency);
    grid->SetBilWarehouse(101);
    grid->SetBilDate(stctest::WriterDay(5));
    grid->SetMuniment(stctest::bgSale);
    const std::vector<std::string> layout{"ElmCode", "Unity", "Category", "Variety", "Qnt", "Price"};
    // Nothing accepted: the grid stays as it was.
    {
        // The unit, category and variety are all known here; only the code XX-9 is not, and that
        // alone keeps the line out and the grid unmodified.
        const std::string text = "XX-9;Box;Red;أحمر;2;120\n";
        std::unique_ptr<TprmCustomParser> parser = Parser(43, layout, grid.get());
        parser->Process(text.data(), static_cast<Int64>(text.size()), 65001);
        EXPECT_EQ(grid->BtmElementCol->GetData(0), 0);
        EXPECT_FALSE(grid->Modified());
    }
    // The first line matches in every text. The second has an unknown unit and a category in the
    // wrong case, yet is still imported: unmatched texts fall back to the base unit and to no
    // category instead of dropping the line.
    const std::string text = "03;Box;Red;Blue;2;120\n03;Carton;red;أحمر;5;10\n";
    std::unique_ptr<TprmCustomParser> parser = Parser(43, layout, grid.get());
    parser->Process(text.data(), static_cast<Int64>(text.size()), 65001);
    ASSERT_EQ(grid->BtmElementCol->GetData(0), 3);
    EXPECT_EQ(grid->UnityCol->GetData(0), 51);
    EXPECT_EQ(grid->CategoryCol->GetData(0), 12);
    EXPECT_EQ(grid->VarietyCol->GetData(0), 61);
    ASSERT_EQ(grid->BtmElementCol->GetData(1), 3);
    EXPECT_EQ(grid->UnityCol->GetData(1), 50) << "an unknown unit text gives the base unit";
    EXPECT_EQ(grid->CategoryCol->GetData(1), 0) << "\"red\" is not \"Red\"";
    EXPECT_EQ(grid->VarietyCol->GetData(1), 60);
    EXPECT_TRUE(grid->Modified());

    // Keyed by barcode: the barcode's unit, category and variety win over the line's texts.
    const std::string scanned = "6281100000010;Piece;حجم عائلي;Blue;1\n";
    std::unique_ptr<TprmCustomParser> byBarcode =
        Parser(43, {"ElmBarcode", "Unity", "Category", "Variety", "Qnt"}, grid.get());
    byBarcode->Process(scanned.data(), static_cast<Int64>(scanned.size()), 65001);
    ASSERT_EQ(grid->BtmElementCol->GetData(2), 3);
    EXPECT_EQ(grid->UnityCol->GetData(2), 51);
    EXPECT_EQ(grid->CategoryCol->GetData(2), 12);
    EXPECT_EQ(grid->VarietyCol->GetData(2), 60);
}

TEST_F(TstcCountsGridsTest, TheReconciledLinesAreBuiltPricedAndSavedWithTheirBill) {
    const Int64 id = NewCount(false);
    Run("insert into \"Bills\" (\"BilID\", \"BilMuniment\", \"BilDate\") values (900, 42, '2024-03-01')");
    // Gives warehouse 101 a book quantity of 10 pieces of material 3, dated before the count of 5
    // March.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmUnity\", \"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 0, "
        "'2024-03-01', 101, 3, 50, 10, 0, 60, 0, 1)");
    auto sheet = rtl::New<TSrtmMatGrid>();
    SetRow(*sheet, 0, 3, 50, "1", "7");
    sheet->SetModified(true);
    // BuildReconcilement gets only the key of the count, so the counted lines must be in the
    // database before it runs.
    sheet->WriteGrid(id, Sheet(0));

    auto grid = rtl::New<TSrecMatGrid>();
    grid->SetMuniment(cSgcKind);
    grid->SrecID = id;
    EXPECT_TRUE(grid->PriceCol->IsAbsolute());
    grid->BuildReconcilement(id);
    ASSERT_EQ(grid->BtmElementCol->GetData(0), 3);
    // Counted 7 less 10 on the books is -3; at a price of 10 the total is -30. In the default
    // unit, a box of 12, the difference is -3 / 12 = -0.25.
    EXPECT_EQ(SgcMoney(grid->DiffQntCol->GetCells(0)->GetAsCurrency()), "-3");
    EXPECT_EQ(SgcMoney(grid->PriceCol->GetCells(0)->GetAsCurrency()), "10");
    EXPECT_EQ(SgcMoney(grid->TotalCol->GetCells(0)->GetAsCurrency()), "-30");
    EXPECT_EQ(grid->DefUnityCol->GetData(0), 51);
    EXPECT_EQ(SgcMoney(grid->DefDiffQntCol->GetCells(0)->GetAsCurrency()), "-0.25");
    EXPECT_EQ(grid->GetRowColor(0), stcClasses::stcDiffToColor(-Currency(3)));
    EXPECT_TRUE(grid->Modified());

    // A typed price recomputes the total.
    grid->SetActiveRow(0);
    // The price is set with the hooks held back, and CellChanged is then called by hand as if the
    // cell had been typed in. The total becomes -3 x 6 = -18.
    grid->BeginUpdate();
    grid->PriceCol->SetAsCurrency(Currency(6));
    TprmGridCell* cell = grid->PriceCol->ActiveCell();
    grid->EndUpdate();
    grid->SetActiveRow(0);
    grid->CellChanged(grid->PriceCol, cell);
    EXPECT_EQ(SgcMoney(grid->TotalCol->GetCells(0)->GetAsCurrency()), "-18");

    grid->WriteGrid(id, prmClasses::MakeParams());
    // The counted and the book quantity are stored side by side, and the total is the one from the
    // typed price, not the -30 first built.
    EXPECT_EQ(Sql("select concat_ws('|', \"ScmatElement\", \"ScmatQnt\", \"ScmatInvQnt\", \"ScmatTotal\") from "
                  "\"SrecMaterials\""),
              "3|7.0000|10.0000|-18.0000");
    // Saving the lines has also made the adjustment bill: the join finds it through the count's
    // ScrBilID, and the count has a voucher key as well. Bill 900 is not linked to a count and
    // does not add to the number.
    EXPECT_EQ(Sql("select count(*) from \"Bills\" b join \"StcReconcilement\" r on r.\"ScrBilID\" = b.\"BilID\" "
                  "where r.\"ScrVouID\" is not null"),
              "1");

    // A fresh grid, so the total and the material's text can only come from what was saved.
    auto read = rtl::New<TSrecMatGrid>();
    read->ReadGrid(id, prmClasses::MakeParams());
    EXPECT_EQ(SgcMoney(read->TotalCol->GetCells(0)->GetAsCurrency()), "-18");
    EXPECT_EQ(read->BtmElementCol->GetText(0), "03 \u2013 سكر");
}
