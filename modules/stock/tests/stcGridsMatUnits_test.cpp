// The units, prices and quantity-break prices grids of a material card on
// the bill-lines grid's firm: rows numbered in screen order, the base unit
// checks, the automatic price kinds' rows kept through a save, the server's
// date on the manual ones, a negative break price stored positive; each grid
// rendered in both directions.

#include "modules/stock/grids/stcGridsMatUnits.h"

#include "modules/stock/grids/stcGridsBarcodes.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

// Material 40 of the units tests; price kind 2 is automatic.
enum : Integer { gmMaterial = 40, gmAuto = 2 };

// Gives each test a firm with material 40, unit 52 and the automatic price kind 2 added before the
// log in, plus helpers to type unit rows, collect check errors and read back what a save stored.
// Expected results are compared as text built by SQL, so a test sees the table itself and not the
// grid's own view of it.
class TstcGridsMatUnitsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        // Unit 52 serves the test in which a unit is deleted; the other tests work with units 50
        // and 51.
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (52, 'كرتون كبير للتصدير')");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") values (40, 'حليب طويل "
            "الأجل كامل الدسم', '40', 4)");
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\", \"PrcType\") values (2, 'سعر محسوب آليا', 1)");
        // The automatic row gets an old date of its own, so that a save which touched it would
        // show up as a changed date.
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\", \"MtpDate\") values "
            "(3, 2, 50, 9.5, '2020-01-15')");
        // Moves the manual prices' dates into the past. Without this a row that already carried
        // today's date could not prove that the save stamped it.
        Run("update \"MatPrices\" set \"MtpDate\" = '2021-06-01' where \"MtpPrice\" = 1");
    }
    // The errors the grid's checks give, in order.
    static std::vector<std::string> Errors(TprmDBGrid& vGrid) {
        // The validator is shared by the whole process, so it is emptied before the grid adds its
        // items and again after the messages are copied out. Otherwise one case's errors would be
        // counted in the next.
        prmEngines::Validator()->Clear();
        vGrid.InitPostValidators();
        std::vector<std::string> errors;
        // Items of other kinds are passed over, so an empty result means no errors, not that the
        // validator held nothing.
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) errors.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        return errors;
    }
    // A unit row typed on row vRow.
    static void PutUnit(TMatUnityGrid& vGrid, Integer vRow, Integer vUnit, const std::string& vName,
                        const char* vExchange) {
        // A unit cell carries two values, the unit's number and the name shown, and both are set
        // here as a pick from a list would. The size goes in as text, so the column does its own
        // conversion. GetForceCells is used because a new grid has no filled row to fetch cells
        // from.
        vGrid.BeginUpdate();
        TprmGridCell* unit = vGrid.UnityCol->GetForceCells(vRow);
        unit->SetAsData64(vUnit);
        unit->SetAsString(vName);
        vGrid.ExchangeCol->GetForceCells(vRow)->SetAsString(vExchange);
        vGrid.EndUpdate();
    }
    // Gives one "number:unit:size:base" group per row, in stored order, such as "0:50:1:true
    // 1:51:12:false". trim_scale drops trailing zeros, so a size stored as 12.0000 still reads 12.
    // A material without units gives no groups at all.
    std::string StoredUnits(Integer vMaterial) {
        return Sql("select string_agg(\"MtuNumber\" || ':' || \"MtuUnity\" || ':' || trim_scale(\"MtuExchange\") || "
                   "':' || \"MtuIsBase\", ' ' order by \"MtuNumber\") from \"MatUnits\" where \"MtuElement\" = " +
                   std::to_string(vMaterial));
    }
};

} // namespace

TEST_F(TstcGridsMatUnitsTest, UnitsAreNumberedInScreenOrderAndOnlyTheUnitOfOneIsTheBase) {
    auto grid = rtl::New<TMatUnityGrid>();
    EXPECT_EQ(grid->UnityCol->Width(), 140);
    EXPECT_EQ(grid->ExchangeCol->Width(), 80);
    EXPECT_TRUE(grid->RowsMovable());
    PutUnit(*grid, 0, 50, "Piece", "1");
    PutUnit(*grid, 1, 51, "Box", "12");
    EXPECT_TRUE(Errors(*grid).empty());
    grid->SetModified(true);
    grid->WriteGrid(gmMaterial, prmClasses::MakeParams());
    // Numbers start at 0 and follow the rows. The base flag was never typed: it comes out true for
    // the size of 1 and false for 12.
    EXPECT_EQ(StoredUnits(gmMaterial), "0:50:1:true 1:51:12:false");

    grid->ReadGrid(gmMaterial, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->UnityCol->GetText(0), "Piece");
    EXPECT_EQ(grid->UnityCol->GetData(1), 51);
    // The box in row 1 goes above the piece. The next save must renumber both, and the base flag
    // must stay with the size of 1 rather than with the first row.
    grid->Columns()->MoveRow(1, 0);
    grid->SetModified(true);
    grid->WriteGrid(gmMaterial, prmClasses::MakeParams());
    EXPECT_EQ(StoredUnits(gmMaterial), "0:51:12:false 1:50:1:true") << "the order on screen";
    // Material 3 is never written here. Its text equals the one above because it holds the same
    // two units in the same order, so the material number in the query is what tells the two
    // checks apart.
    EXPECT_EQ(StoredUnits(3), "0:51:12:false 1:50:1:true") << "another material's units stay";
}

TEST_F(TstcGridsMatUnitsTest, TheUnitsNeedAUnitASizeAndExactlyOneBase) {
    const std::string noBase = prmLangs::_("بدون وحدة اساسية");
    const std::string manyBases = prmLangs::_("اكثر من وحدة اساسية");
    const std::string noUnit = prmLangs::_("بدون وحدة");
    // The size error starts with the unit's name, so the expected text depends on the name "Box"
    // that the loop types for unit 51.
    const std::string noSize = "Box " + prmLangs::_("stocks->msgEmptyExchange") + "{$t-}";
    const struct {
        const char* Trace;
        std::vector<std::pair<Integer, const char*>> Units;
        std::vector<std::string> Errors;
    } cases[] = {
        {"a piece and a box of 12", {{50, "1"}, {51, "12"}}, {}},
        {"no unit of exactly 1", {{50, "0.5"}, {51, "12"}}, {noBase}},
        {"two units of 1", {{50, "1"}, {51, "1"}}, {manyBases}},
        {"a size of 0 names its unit", {{50, "1"}, {51, "0"}}, {noSize}},
        {"a row without a unit", {{50, "1"}, {0, "6"}}, {noUnit}},
    };
    // Each case gets a new grid, and the whole list of messages is compared, so an extra error
    // fails a case as surely as a missing one. The bad rows are paired with a valid base of 1
    // where the base is not the subject; the row with unit 0 and size 6, for example, must give
    // the missing unit error alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        auto grid = rtl::New<TMatUnityGrid>();
        // Unit 0 gets an empty name and stands for a row where a size was typed but no unit was
        // picked.
        for (size_t i = 0; i < c.Units.size(); ++i)
            PutUnit(*grid, static_cast<Integer>(i), c.Units[i].first,
                    c.Units[i].first == 51 ? "Box" : c.Units[i].first == 50 ? "Piece" : "", c.Units[i].second);
        EXPECT_EQ(Errors(*grid), c.Errors);
    }
}

TEST_F(TstcGridsMatUnitsTest, AUnitThatNoLongerExistsIsNotShownAndGoesOnSave) {
    // Row 1 points at unit 52, which is deleted below. MtuIsBase is left out of the insert, yet
    // the last check expects true for unit 50.
    Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (40, 0, 50, "
        "1), (40, 1, 52, 24)");
    // The unit goes, as a database without the units' key lets it.
    Run("do $$ declare c text; begin select conname into c from pg_constraint where conrelid = "
        "'\"MatUnits\"'::regclass and confrelid = '\"Units\"'::regclass; execute format('alter table "
        "\"MatUnits\" drop constraint %I', c); end $$");
    // With the foreign key gone the delete leaves the material's row 1 in place, pointing at a
    // unit that no longer exists. The key was looked up in the catalogue by its two tables, so the
    // test does not depend on the constraint's name.
    Run("delete from \"Units\" where \"SelmID\" = 52");
    auto grid = rtl::New<TMatUnityGrid>();
    grid->ReadGrid(gmMaterial, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->UnityCol->GetText(0), "Piece");
    // No SetModified comes before this save, and the stale row still has to go: the table ends up
    // with just what the grid showed.
    grid->WriteGrid(gmMaterial, prmClasses::MakeParams());
    EXPECT_EQ(StoredUnits(gmMaterial), "0:50:1:true");
}

TEST_F(TstcGridsMatUnitsTest, ASaveRewritesTheManualPricesAndLeavesTheAutomaticOnes) {
    auto grid = rtl::New<TMatPricesGrid>();
    EXPECT_EQ(grid->PriceCol->Width(), 140);
    EXPECT_EQ(grid->UnityCol->Width(), 140);
    EXPECT_EQ(grid->ValueCol->Width(), 80);
    // Material 3 has two manual prices, for the piece and the box, and the automatic one added
    // before the log in, which makes three rows.
    grid->ReadGrid(3, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 3);
    // By price kind, then unit.
    EXPECT_EQ(grid->PriceCol->GetData(0), 1);
    EXPECT_EQ(grid->UnityCol->GetText(0), "Piece");
    EXPECT_EQ(grid->UnityCol->GetText(1), "Box");
    EXPECT_EQ(grid->PriceCol->GetText(2), "سعر محسوب آليا");
    EXPECT_FALSE(grid->Columns()->GetIsLocked(0));
    EXPECT_TRUE(grid->Columns()->GetIsLocked(2)) << "an automatic price kind's row";
    EXPECT_EQ(grid->Columns()->GetRows(2)->Color(), TMatPricesGrid::AutoColor());
    // If the automatic colour were clNone, the comparison above could pass on a row that was never
    // coloured.
    EXPECT_NE(TMatPricesGrid::AutoColor(), clNone);

    // Nothing edited: written all the same.
    grid->WriteGrid(3, prmClasses::MakeParams());
    // Compares the date with the server's current_date inside the query, so the test machine's
    // clock and time zone play no part. The manual rows must give true and the automatic one
    // false.
    EXPECT_EQ(Sql("select string_agg(\"MtpPrice\" || ':' || \"MtpUnity\" || ':' || trim_scale(\"MtpValue\") || ':' || "
                  "(\"MtpDate\"::date = current_date), ' ' order by \"MtpPrice\", \"MtpUnity\") from \"MatPrices\" "
                  "where \"MtpElement\" = 3"),
              "1:50:10:true 1:51:120:true 2:50:9.5:false");
    EXPECT_EQ(Sql("select \"MtpDate\"::date from \"MatPrices\" where \"MtpElement\" = 3 and \"MtpPrice\" = 2"),
              "2020-01-15")
        << "the automatic row keeps its date";
    EXPECT_EQ(Sql("select count(*) from \"MatPrices\" where \"MtpElement\" = 4"), "1") << "another material's";

    // A manual row removed goes; the automatic row cannot be.
    grid->Columns()->DeleteRow(1);
    // Row 1 was the box price, 1:51. After the save the piece price and the automatic price
    // remain.
    grid->SetModified(true);
    grid->WriteGrid(3, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select string_agg(\"MtpPrice\" || ':' || \"MtpUnity\", ' ' order by \"MtpPrice\", \"MtpUnity\") "
                  "from \"MatPrices\" where \"MtpElement\" = 3"),
              "1:50 2:50");
}

TEST_F(TstcGridsMatUnitsTest, QuantityBreaksAreNumberedAndTheirPricesKeptPositive) {
    auto grid = rtl::New<TMatQntPricesGrid>();
    // An absolute column drops the sign of what is entered; the save at the end of this test shows
    // the result in the table.
    EXPECT_TRUE(grid->PriceCol->IsAbsolute());
    grid->ReadGrid(6, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->QntCol->GetCells(1)->GetAsCurrency(), Currency(10));
    EXPECT_EQ(grid->PriceCol->GetCells(1)->GetAsCurrency(), Currency(18));
    // A break typed with a minus at the top of the money range.
    const Currency top = Currency::FromRaw(999999999999999999LL);
    // Row 3 is filled while row 2 stays blank. The save skips the blank row and numbers without a
    // gap, so the new break is stored as number 2 and not 3.
    grid->BeginUpdate();
    grid->QntCol->GetForceCells(3)->SetAsString("50");
    // The raw value counts ten-thousandths, so 999999999999999999 is 99999999999999.9999. Using
    // the largest value here shows that turning the sign loses no digit.
    grid->PriceCol->GetForceCells(3)->SetAsCurrency(-top);
    grid->EndUpdate();
    grid->SetModified(true);
    grid->WriteGrid(6, prmClasses::MakeParams());
    // The category is null in these rows, and in SQL joining text with null gives null, which
    // string_agg skips. Without coalesce the rows would vanish from the result.
    EXPECT_EQ(Sql("select string_agg(\"MqpNumber\" || ':' || coalesce(\"MqpCategory\"::text, 'null') || ':' || "
                  "trim_scale(\"MqpQnt\") || ':' || trim_scale(\"MqpPrice\"), ' ' order by \"MqpNumber\") from "
                  "\"MatQntPrices\" where \"MqpElement\" = 6"),
              "0:null:1:20 1:null:10:18 2:null:50:99999999999999.9999")
        << "the empty row left out, the price positive";
}

TEST_F(TstcGridsMatUnitsTest, TheGridsInTheLanguagesDirections) {
    // Declared ahead of the loop, so both the user folders and the picture folder outlast the two
    // languages' passes.
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
        // The headers: the price kind, unit and price, and the barcode.
        std::vector<std::string> Titles;
    } cases[] = {{"", true, "rtl", {"نوع السعر", "الوحدة", "السعر", "الباركود"}},
                 {"English", false, "ltr", {"Price kind", "Unit", "Price", "Barcode"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // Lives for one pass of the loop. The grids are created after the language is loaded,
        // since their column titles are checked in that language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        auto* form = TprmForm::CreateAs<TprmForm>();
        form->SetBiDiMode(Application()->BiDiMode());
        auto units = rtl::New<TMatUnityGrid>();
        auto prices = rtl::New<TMatPricesGrid>();
        auto breaks = rtl::New<TMatQntPricesGrid>();
        auto barcodes = rtl::New<TMatBarcodesGrid>();
        EXPECT_EQ((std::vector<std::string>{prices->PriceCol->Title(), prices->UnityCol->Title(),
                                            prices->ValueCol->Title(), barcodes->BarcodeCol->Title()}),
                  c.Titles);
        // The title follows the language, but the column's name must be the same in both passes.
        EXPECT_EQ(prices->PriceCol->Name(), "colMtpPrice");
        units->ReadGrid(3, prmClasses::MakeParams());
        prices->ReadGrid(3, prmClasses::MakeParams());
        breaks->ReadGrid(6, prmClasses::MakeParams());
        // Pointers to the common base let one loop draw three grid types. The suffix keeps the
        // passes apart, as in stc-mat-units-rtl.png and stc-mat-units-ltr.png.
        const std::pair<TprmCustomGrid*, std::string> shots[] = {
            {units.get(), std::string("stc-mat-units-") + c.Suffix + ".png"},
            {prices.get(), std::string("stc-mat-prices-") + c.Suffix + ".png"},
            {breaks.get(), std::string("stc-mat-qnt-prices-") + c.Suffix + ".png"}};
        for (const auto& [grid, name] : shots) {
            grid->SetParent(form);
            // The direction is handed on from the application to the form and from the form to the
            // grid, then compared with the one the case names.
            grid->SetBiDiMode(form->BiDiMode());
            EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
            grid->SetBounds(0, 0, 420, 160);
            vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, name);
            vqetest::ExpectShownHeadings(*grid);
            // The grid belongs to its own smart pointer, so it is taken off the form before the
            // form is freed.
            grid->SetParent(nullptr);
        }
        Application()->FreeForm(form);
    }
}
