// The warehouse limits, supplier prices, class taxes and cash count grids on
// the bill-lines grid's firm: empty limits stored null, a material listed
// once (its own row's material chosen again is no repeat), a switch with a
// repeat saving nothing, supplier lines stamped and kept positive, every tax
// listed with only the ticked stored, the denominations counted without
// stale rows; each grid rendered in both directions.

#include "modules/stock/grids/stcGridsLimits.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Warehouses 101 and 102; supplier price list 9000000000001 of account 502.
enum : Integer { glMain = 101, glSecond = 102 };
// Needs Int64: the value is far above what 32 bits hold.
constexpr Int64 glList = 9000000000001;

// Seeds the rows that the tests below read and gives them shared helpers for editing a grid cell,
// collecting validation errors and reading the stored limits back. Materials 3 (sugar) and 4
// (rice), the units and the taxes are not inserted here, so they must already be in the firm the
// base class sets up.
class TstcGridsLimitsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (102, 'مستودع الفرع الشمالي')");
        // The two rows of warehouse 101 cover both sides of the null rule: material 3 has a
        // minimum but a null maximum, material 4 has a real zero minimum. The single row of 102
        // shows whether saving 101 disturbs another warehouse.
        Run("insert into \"MatWhrLimits\" (\"MwlElement\", \"MwlWarehouse\", \"MwlMin\", \"MwlMax\") values (3, 101, "
            "10, null), (4, 101, 0, 250), (3, 102, 1, 2)");
        // The date and note differ from those the supplier test writes later, so an old line that
        // was not stamped again would show up in its result.
        Run("insert into \"MatSupPrices\" (\"MspMaster\", \"MspNumber\", \"MspIndex\", \"MspElement\", "
            "\"MspAccount\", \"MspUnity\", \"MspUntSize\", \"MspValue\", \"MspDate\", \"MspNote\") values "
            "(9000000000001, 0, 0, 3, 502, 51, 12, 95.5, '2026-01-05', 'عرض قديم')");
        // Class 7 gets no tax rows, so the tax test starts with nothing ticked.
        Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (7, 'مواد معفاة')");
    }
    // Imitates choosing an entry from a list: id and text are set together, then CellChanged is
    // called by hand so that the grid reacts. A vRow equal to RowCount is how the tests start a
    // new line.
    static void Pick(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, Integer vID,
                     const std::string& vText) {
        vGrid.SetActiveRow(vRow);
        vGrid.BeginUpdate();
        vColumn->SetDataInfo(vID, vText);
        // Taken while vRow is active, because ActiveCell follows the active row.
        TprmGridCell* cell = vColumn->ActiveCell();
        vGrid.EndUpdate();
        // Activated again so that the reaction runs on vRow wherever EndUpdate left the grid.
        vGrid.SetActiveRow(vRow);
        vGrid.CellChanged(vColumn, cell);
    }
    // Text typed into a cell, then the grid's reaction.
    static void Put(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, const std::string& vText) {
        vGrid.BeginUpdate();
        vGrid.SetActiveRow(vRow);
        vColumn->SetAsString(vText);
        TprmGridCell* cell = vColumn->ActiveCell();
        vGrid.EndUpdate();
        vGrid.SetActiveRow(vRow);
        vGrid.CellChanged(vColumn, cell);
    }
    // Runs the grid's own validators and returns the error messages in the order they were added.
    // Items of any other kind are skipped.
    static std::vector<std::string> Errors(TprmDBGrid& vGrid) {
        // The validator is shared, so messages left by earlier code would be counted as this
        // grid's. The clearing at the end protects the next user in the same way.
        prmEngines::Validator()->Clear();
        vGrid.InitPostValidators();
        std::vector<std::string> errors;
        for (const TprmValidateItem* item : *prmEngines::Validator())
            if (item->Kind() == vkError) errors.push_back(item->Msg());
        prmEngines::Validator()->Clear();
        return errors;
    }
    std::string StoredLimits(Integer vWarehouse) {
        // Gives one "material:min:max" group per row, ordered by material, as in "3:10:null
        // 4:0:250". The coalesce is needed because joining a null makes the whole text null, and
        // string_agg would then drop the row silently. trim_scale removes trailing zeros so that
        // the column's scale does not matter.
        return Sql("select string_agg(\"MwlElement\" || ':' || coalesce(trim_scale(\"MwlMin\")::text, 'null') || ':' "
                   "|| coalesce(trim_scale(\"MwlMax\")::text, 'null'), ' ' order by \"MwlElement\") from "
                   "\"MatWhrLimits\" where \"MwlWarehouse\" = " +
                   std::to_string(vWarehouse));
    }
};

} // namespace

// Rice (4) is row 0 and sugar (3) is row 1. Rice loses its maximum and material 5 is added with a
// minimum of 0, so the save must give 4:0:null and 5:0:null while sugar stays 3:10:null.
TEST_F(TstcGridsLimitsTest, AnEmptyLimitIsNullAndZeroIsZero) {
    auto grid = rtl::New<TMatWhrLimitsGrid>();
    EXPECT_TRUE(grid->IsReadOnly());
    grid->SetWarehouse(glMain);
    ASSERT_EQ(grid->RowCount(), 2);
    // By name: rice before sugar.
    EXPECT_EQ(grid->ElementCol->GetData(0), 4);
    EXPECT_EQ(grid->MinLimitCol->GetText(0), "0") << "a zero limit shows 0";
    EXPECT_EQ(grid->MaxLimitCol->GetText(0), "250");
    EXPECT_EQ(grid->MinLimitCol->GetText(1), "10");
    EXPECT_EQ(grid->MaxLimitCol->GetText(1), "") << "a limit not set shows empty";
    // The row's tag carries the material id, here sugar's.
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), 3);

    Put(*grid, grid->MaxLimitCol, 0, "");
    Pick(*grid, grid->ElementCol, 2, 5, "05");
    Put(*grid, grid->MinLimitCol, 2, "0");
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(Errors(*grid), std::vector<std::string>{});
    // No write is called: switching the warehouse is itself what saves the edited rows of the old
    // one.
    grid->SetWarehouse(glSecond);
    EXPECT_EQ(StoredLimits(glMain), "3:10:null 4:0:null 5:0:null");
    EXPECT_EQ(grid->Warehouse(), glSecond);
    EXPECT_EQ(StoredLimits(glSecond), "3:1:2");
}

TEST_F(TstcGridsLimitsTest, AMaterialIsListedOnceAndARepeatKeepsTheWarehouse) {
    auto grid = rtl::New<TMatWhrLimitsGrid>();
    grid->SetWarehouse(glMain);
    // Row 1 holds sugar (3): choosing sugar again there is no repeat.
    Pick(*grid, grid->ElementCol, 1, 3, "03");
    EXPECT_TRUE(Messages->Shown.empty());
    EXPECT_EQ(grid->ElementCol->GetData(1), 3);
    // Sugar on a new row is: the box, the cell emptied, the tag 0.
    Pick(*grid, grid->ElementCol, 2, 3, "03");
    // An assert, since Shown[0] is read next and must exist.
    ASSERT_EQ(Messages->Shown.size(), 1u);
    EXPECT_EQ(Messages->Shown[0], prmLangs::_("stocks->msgDuplicateMat"));
    EXPECT_EQ(grid->ElementCol->GetData(2), 0);
    EXPECT_EQ(grid->ElementCol->GetText(2), "");
    EXPECT_EQ(grid->Columns()->GetRowsTag(2), 0);

    // A repeat pasted past the check: the switch refuses and saves nothing.
    grid->BeginUpdate();
    grid->SetActiveRow(2);
    // Sets the cell without calling CellChanged, unlike Pick, so the repeat check on editing never
    // sees this second rice and only validation can catch it.
    grid->ElementCol->SetDataInfo(4, "04");
    grid->EndUpdate();
    grid->SetModified(true);
    // The number in brackets is the row counted from 1: the repeat sits at index 2, so it reads 3.
    // The error names the later row, not the first rice at index 0.
    const std::string repeat = prmLangs::_("stocks->msgDuplicateMat") + " [3]{$t-}";
    EXPECT_EQ(Errors(*grid), std::vector<std::string>{repeat});
    grid->SetWarehouse(glSecond);
    EXPECT_EQ(grid->Warehouse(), glMain) << "the grid stays on the old warehouse";
    EXPECT_EQ(StoredLimits(glMain), "3:10:null 4:0:250");
    EXPECT_EQ(grid->RowCount(), 3);
}

// Rice (4) is already listed, so of the three ids only two are added: 2 loaded + 2 new = 4 rows.
// The new rows come as 5 then 6, not in the order they were passed.
TEST_F(TstcGridsLimitsTest, InsertedMaterialsAreAppendedOnceEach) {
    auto grid = rtl::New<TMatWhrLimitsGrid>();
    grid->SetWarehouse(glMain);
    grid->InsertMaterials({});
    EXPECT_FALSE(grid->Modified());
    grid->InsertMaterials({6, 4, 5});
    EXPECT_TRUE(grid->Modified());
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->ElementCol->GetData(2), 5);
    EXPECT_EQ(grid->ElementCol->GetText(3), "06 \xE2\x80\x93 قهوة مختصة");
    EXPECT_EQ(grid->Columns()->GetRowsTag(3), 6);
}

// Follows one list from reading to writing. Choosing a material fills in its unit and size, and
// changing the unit refreshes the size, from 12 for the box to 1 for the piece.
TEST_F(TstcGridsLimitsTest, ASupplierListIsStampedAndItsPricesKeptPositive) {
    auto grid = rtl::New<TstcMspGrid>();
    grid->ReadGrid(glList, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->UnityCol->GetText(0), "Box");
    EXPECT_EQ(grid->UntSizeCol->GetCells(0)->GetAsCurrency(), Currency(12));

    // Sugar by its default unit; then the unit changed to the box.
    Pick(*grid, grid->BtmElementCol, 1, 3, "03");
    EXPECT_EQ(grid->UnityCol->GetData(1), 51) << "sugar's first unit";
    EXPECT_EQ(grid->UntSizeCol->GetCells(1)->GetAsCurrency(), Currency(12));
    Pick(*grid, grid->UnityCol, 1, 50, "Piece");
    EXPECT_EQ(grid->UntSizeCol->GetCells(1)->GetAsCurrency(), Currency(1));
    Put(*grid, grid->PriceCol, 1, "-4");
    // A negative price is no error; it is stored as its positive amount, as the query below shows.
    EXPECT_TRUE(Errors(*grid).empty());
    // A line whose unit was taken away is refused.
    auto bad = rtl::New<TstcMspGrid>();
    Pick(*bad, bad->BtmElementCol, 0, 5, "05");
    EXPECT_EQ(bad->UntSizeCol->GetCells(0)->GetAsCurrency(), Currency(1));
    // Clearing the unit leaves the size empty too, hence two errors, the unit's first.
    Pick(*bad, bad->UnityCol, 0, 0, "");
    EXPECT_EQ(Errors(*bad), (std::vector<std::string>{prmLangs::_("stocks->msgEmptyUnity"),
                                                      prmLangs::_("stocks->msgEmptySize")}));

    // Account, date and note belong to the list as a whole: they come from these parameters and
    // are written to every line.
    const auto params = prmClasses::MakeParams();
    params->GetParam("Account")->SetAsInteger(502);
    params->GetParam("Date")->SetAsString("2026-04-20");
    params->GetParam("Note")->SetAsString("عرض أسعار الربع الثاني");
    grid->WriteGrid(glList, params);
    // Two lines numbered 0 and 1 show that writing replaces the stored list instead of adding to
    // it. The seeded line keeps its price of 95.5 but takes the new date and note.
    EXPECT_EQ(Sql("select string_agg(\"MspNumber\" || ':' || \"MspElement\" || ':' || \"MspUnity\" || ':' || "
                  "\"MspUntSize\" || ':' || trim_scale(\"MspValue\") || ':' || \"MspAccount\" || ':' || "
                  "\"MspDate\"::date || ':' || \"MspNote\", ' ' order by \"MspNumber\") from \"MatSupPrices\" where "
                  "\"MspMaster\" = 9000000000001"),
              "0:3:51:12:95.5:502:2026-04-20:عرض أسعار الربع الثاني 1:3:50:1:4:502:2026-04-20:عرض أسعار الربع الثاني")
        << "every line stamped, -4 stored 4";
}

TEST_F(TstcGridsLimitsTest, AClassListsEveryTaxAndStoresTheTickedOnly) {
    auto grid = rtl::New<TstcMtcsTaxesGrid>();
    EXPECT_TRUE(grid->Solid());
    grid->ReadGrid(7, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 2);
    for (Integer row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(grid->CheckedCol->GetCells(row)->GetAsBoolean());
        EXPECT_EQ(grid->RateCol->GetCells(row)->GetAsCurrency(), Currency());
    }
    EXPECT_EQ(grid->TaxCol->GetText(0), "ضريبة القيمة المضافة");
    // No cell was edited, so the grid is marked as modified by hand before the write.
    grid->SetModified(true);
    grid->WriteGrid(7, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select count(*) from \"MtcsTaxes\" where \"MstxMaster\" = 7"), "0") << "nothing ticked";

    grid->BeginUpdate();
    grid->SetActiveRow(1);
    grid->CheckedCol->SetAsBoolean(true);
    grid->RateCol->SetAsString("5");
    grid->EndUpdate();
    grid->SetModified(true);
    grid->WriteGrid(7, prmClasses::MakeParams());
    // Row 1 is tax 9. Row 0 stays unticked and leaves no row behind.
    EXPECT_EQ(Sql("select string_agg(\"MstxTax\" || ':' || trim_scale(\"MstxRate\"), ' ') from \"MtcsTaxes\" where "
                  "\"MstxMaster\" = 7"),
              "9:5");
    EXPECT_EQ(Sql("select count(*) from \"MtcsTaxes\" where \"MstxMaster\" = 4"), "2") << "class 4 untouched";

    grid->ClearData();
    ASSERT_EQ(grid->RowCount(), 2) << "cleared, the taxes are listed again";
    EXPECT_FALSE(grid->CheckedCol->GetCells(1)->GetAsBoolean());
}

TEST_F(TstcGridsLimitsTest, TheCashCountHoldsTheLastDenominationsOnly) {
    auto grid = rtl::New<TstcCurCategoriesGrid>();
    EXPECT_EQ(grid->CountCol->Name(), "Count");
    EXPECT_EQ(grid->CurCatCol->Width(), 80);
    EXPECT_TRUE(grid->CurCatCol->ReadOnly());
    // "abc" and "0" are not usable denominations and are dropped, so five entries give three rows
    // in the order given.
    grid->SetCategories("500,200,abc,0,100");
    ASSERT_EQ(grid->RowCount(), 3);
    const Currency expected[] = {Currency(500), Currency(200), Currency(100)};
    for (Integer row = 0; row < 3; ++row) {
        EXPECT_EQ(grid->CurCatCol->GetCells(row)->GetAsCurrency(), expected[row]);
        Put(*grid, grid->CountCol, row, std::to_string(row + 1));
    }
    // Counts 1, 2 and 3 give 500 + 400 + 300 = 1200.
    EXPECT_EQ(grid->CurValue(), Currency(1200));

    grid->SetCategories("50");
    EXPECT_EQ(grid->Categories(), "50");
    // Had the first row kept its count of 1, the total would be 50 here.
    EXPECT_EQ(grid->CurValue(), Currency()) << "no count of the earlier list stays";
    Put(*grid, grid->CountCol, 0, "4");
    EXPECT_EQ(grid->CurValue(), Currency(200));

    grid->SetCategories("");
    EXPECT_EQ(grid->CurValue(), Currency());

    TTextFlags flags;
    grid->SetBiDiMode(bdRightToLeft);
    grid->OnCurCanTextFlags(nullptr, flags);
    EXPECT_TRUE(flags.Contains(txtRtlReading));
    EXPECT_TRUE(flags.Contains(txtLeft));
    // The same flags are passed again on purpose: the second call must remove the right-to-left
    // flag that the first one set. Amounts align left when reading right to left, and right
    // otherwise.
    grid->SetBiDiMode(bdLeftToRight);
    grid->OnCurCanTextFlags(nullptr, flags);
    EXPECT_FALSE(flags.Contains(txtRtlReading));
    EXPECT_TRUE(flags.Contains(txtRight));
}

TEST_F(TstcGridsLimitsTest, TheGridsInTheLanguagesDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // Lives for one pass of the loop, so each case starts with its own language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        auto* form = TprmForm::CreateAs<TprmForm>();
        form->SetBiDiMode(Application()->BiDiMode());
        auto limits = rtl::New<TMatWhrLimitsGrid>();
        auto supplier = rtl::New<TstcMspGrid>();
        auto taxes = rtl::New<TstcMtcsTaxesGrid>();
        auto cash = rtl::New<TstcCurCategoriesGrid>();
        limits->SetWarehouse(glMain);
        supplier->ReadGrid(glList, prmClasses::MakeParams());
        // Class 4 has two stored taxes, so this picture shows filled rows, which class 7 would
        // not.
        taxes->ReadGrid(4, prmClasses::MakeParams());
        cash->SetCategories("500,200,100,50");
        Put(*cash, cash->CountCol, 0, "2");
        Put(*cash, cash->CountCol, 2, "7");
        const std::pair<TprmCustomGrid*, std::string> shots[] = {
            {limits.get(), std::string("stc-mat-whr-limits-") + c.Suffix + ".png"},
            {supplier.get(), std::string("stc-sup-prices-") + c.Suffix + ".png"},
            {taxes.get(), std::string("stc-class-taxes-") + c.Suffix + ".png"},
            {cash.get(), std::string("stc-cash-count-") + c.Suffix + ".png"}};
        for (const auto& [grid, name] : shots) {
            grid->SetParent(form);
            grid->SetBiDiMode(form->BiDiMode());
            // The direction goes from the application to the form and then to the grid, so this
            // checks the whole chain against the language.
            EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
            grid->SetBounds(0, 0, 520, 160);
            vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, name);
            vqetest::ExpectShownHeadings(*grid);
            // The grids are held by the rtl pointers above, so each is detached before the form is
            // freed.
            grid->SetParent(nullptr);
        }
        Application()->FreeForm(form);
    }
}
