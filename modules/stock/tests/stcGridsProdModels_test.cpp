// The production quantities and scale-group grids on the bill-lines grid's
// firm: no production model, no row and no parameter; each model's quantity
// handed as "ProdBill<id>"; a scale group's ticks read from and written to
// the host's field and parameter, nothing ticked stored null; each grid
// rendered in both directions.

#include "modules/stock/grids/stcGridsProdModels.h"

#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <utility>

namespace {

// The models grid is tested through SaveModel, which stores a model as the program does. The
// scale-group grid never touches its table, so RoundTrip plays the host form that reads the field
// and stores the parameter.
class TstcGridsProdModelsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        // The third scale has no code, so a null code must still give a row.
        Run("insert into \"Scales\" (\"SclsID\", \"SclsName\", \"SclsCode\") values (1, 'ميزان الخضار', '21'), "
            "(2, 'ميزان اللحوم الطازجة', '22'), (3, 'Bakery scale', null)");
        // Group 1 stores its scales as {3,1}, against the order of their ids, so a test can tell
        // whether the grid writes its own order or copies the text. Group 2 is null.
        Run("insert into \"SclsGroups\" (\"SclgID\", \"SclgName\", \"SclgItems\") values (1, 'الفرع الرئيسي', "
            "'{3,1}'), (2, 'فارغ', null)");
    }
    // A production model of that name, saved; its id.
    Integer SaveModel(const std::string& vName) {
        // This runs for every model saved, twice in one of the tests, so registering again must do
        // no harm.
        stcClasses::RegisterBilModels();
        std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
        model->SetName(vName);
        std::unique_ptr<TBilItemModel> item = rtl::New<TBilItemModel>();
        item->SetElement(4);
        item->SetUnity(50);
        item->SetSize(1);
        item->SetQnt(Currency(10));
        // The model takes over the item, and the variable is empty after the move, so the item's
        // values have to be set before this line.
        model->Add(std::move(item));
        Transaction().Start();
        vqeModels().Save(Transaction(), *model);
        Transaction().Commit();
        // The id is read only after the save, since the new model has none of its own choosing
        // before it.
        return model->ID();
    }
    // Reads group vGroup into vGrid as its host form would, and writes it
    // back into a parameter; the parameter's text ("null" for null), which
    // the host stores.
    std::string RoundTrip(TxxxxstcSclgGrid& vGrid, Integer vGroup, bool vTickNone) {
        // The parameters receive only the address of this command's field, so the command has to
        // stay alive until ReadGrid has finished.
        std::unique_ptr<TkvcSQLCommand> read = Transaction().CreateCommand(
            "select \"SclgItems\" from \"SclsGroups\" where \"SclgID\" = " + std::to_string(vGroup));
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing group is
        // reported here and the code goes on.
        EXPECT_TRUE(read->Fetch());
        const auto params = prmClasses::MakeParams();
        params->GetParam("_Field")->SetAsObject(read->Field("SclgItems"));
        vGrid.ReadGrid(vGroup, params);
        // Unticking happens between reading and writing, so the write starts from ticks that were
        // there and has to turn them into null.
        if (vTickNone)
            for (Integer row = 0; row < vGrid.RowCount(); ++row)
                vGrid.CheckedCol->GetForceCells(row)->SetAsBoolean(false);
        std::unique_ptr<TkvcSQLCommand> write =
            Transaction().CreateCommand("update \"SclsGroups\" set \"SclgItems\" = ?SclgItems where \"SclgID\" = " +
                                        std::to_string(vGroup));
        const auto out = prmClasses::MakeParams();
        // The grid writes into the command's own parameter and does not run the command; executing
        // it stays the host's part, as below.
        out->GetParam("_Param")->SetAsObject(write->Param("SclgItems"));
        vGrid.WriteGrid(vGroup, out);
        // What the grid handed its host (the table itself keeps a null as "{}").
        TkvcParam* handed = write->Param("SclgItems");
        // The value is taken before the command runs, so it shows exactly what the grid handed
        // over. Null is tested first, because as text it could not be told from an empty value.
        const std::string result = handed->GetIsNull() ? std::string("null") : kvFields::ReadAsString(handed);
        Transaction().Start();
        write->Execute(false);
        Transaction().Commit();
        // The stored text is compared as well: {1,3} must come back unchanged, while a null that
        // was handed over reads back as {}.
        EXPECT_EQ(Sql("select coalesce(\"SclgItems\"::text, 'null') from \"SclsGroups\" where \"SclgID\" = " +
                      std::to_string(vGroup)),
                  result == "null" ? "{}" : result);
        return result;
    }
};

} // namespace

TEST_F(TstcGridsProdModelsTest, WithoutAProductionModelTheGridIsEmptyAndHandsNothing) {
    auto grid = rtl::New<TstcProdModelQntGrid>();
    // The row count is checked straight after creation, with no load call, because this grid lists
    // the models as it is made.
    EXPECT_EQ(grid->RowCount(), 0);
    const auto params = prmClasses::MakeParams();
    grid->GatherReportParams(params);
    EXPECT_EQ(params->EnumItems().Count(), 0);
}

TEST_F(TstcGridsProdModelsTest, EachModelsQuantityIsHandedUnderItsId) {
    const Integer juice = SaveModel("نموذج إنتاج العصير الطبيعي المركز");
    const Integer bread = SaveModel("خبز");
    // Both models must be saved before this line, since the grid picks them up when it is created.
    auto grid = rtl::New<TstcProdModelQntGrid>();
    EXPECT_EQ(grid->ModelCol->Name(), "ModelCol");
    // Only the quantity can be edited. The model column merely names the row, and its id becomes
    // part of the parameter's name.
    EXPECT_TRUE(grid->ModelCol->ReadOnly());
    EXPECT_FALSE(grid->QntCol->ReadOnly());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->ModelCol->GetData(0), juice);
    EXPECT_EQ(grid->ModelCol->GetText(1), "خبز");
    grid->SetActiveRow(0);
    grid->QntCol->SetAsString("12.5");
    const auto params = prmClasses::MakeParams();
    grid->GatherReportParams(params);
    // The name comes from the model's id and not from its row, so the order of the rows does not
    // matter. The raw value 125000 is 12.5.
    EXPECT_EQ(params->GetParam("ProdBill" + std::to_string(juice))->GetAsCurrency(), Currency::FromRaw(125000));
    ASSERT_TRUE(params->IsExist("ProdBill" + std::to_string(bread))) << "a zero quantity is handed too";
    EXPECT_EQ(params->GetParam("ProdBill" + std::to_string(bread))->GetAsCurrency(), Currency());
}

TEST_F(TstcGridsProdModelsTest, AScaleGroupsTicksComeFromAndGoToItsHost) {
    auto grid = rtl::New<TxxxxstcSclgGrid>();
    EXPECT_EQ(grid->GetDBField(), "SclgItems");
    ASSERT_NE(grid->Scales(), nullptr);
    // The stored {3,1} comes back as {1,3}: the grid walks its rows, which follow the scales, and
    // collects the ticked ones.
    EXPECT_EQ(RoundTrip(*grid, 1, false), "{1,3}") << "the ticked in the scales' order";
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->CodeCol->GetText(0), "21");
    EXPECT_EQ(grid->NameCol->GetText(2), "Bakery scale");
    // Scale 2 is in row 1 and not in the group, so it must be listed without a tick.
    EXPECT_FALSE(grid->CheckedCol->GetCells(1)->GetAsBoolean());
    // The same grid is used again. It reads the {1,3} saved by the call before, loses every tick
    // and must hand over null, not an empty list.
    EXPECT_EQ(RoundTrip(*grid, 1, true), "null") << "nothing ticked";
    EXPECT_EQ(RoundTrip(*grid, 2, false), "null");
    // Clearing removes ticks and not rows, because the rows are the scales themselves; all three
    // must still be there to tick for a new group.
    grid->ClearData();
    ASSERT_EQ(grid->RowCount(), 3) << "cleared, every scale unticked";
    EXPECT_EQ(Sql("select count(*) from \"SclsGroups\""), "2") << "the grid deletes no group";

    auto list = rtl::New<TstcSclgGrid>();
    ASSERT_NE(list->Scales(), nullptr);
    EXPECT_EQ(list->DataField(), "SclgItems");
    // The rows have to exist before ticks are set, since a tick is placed on the row of its scale.
    // This grid then takes and returns the ticks as array text.
    list->InitGridData();
    ASSERT_EQ(list->RowCount(), 3);
    list->SetAsTagArray("{3}");
    EXPECT_EQ(list->AsTagArray(), "{3}");
}

TEST_F(TstcGridsProdModelsTest, TheGridsInTheLanguagesDirections) {
    (void)SaveModel("نموذج إنتاج العصير الطبيعي المركز");
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        auto* form = TprmForm::CreateAs<TprmForm>();
        form->SetBiDiMode(Application()->BiDiMode());
        auto models = rtl::New<TstcProdModelQntGrid>();
        auto scales = rtl::New<TxxxxstcSclgGrid>();
        // Without a host there is no group to read, so clearing is what gives this grid its three
        // unticked rows for the picture.
        scales->ClearData();
        const std::pair<TprmCustomGrid*, std::string> shots[] = {
            {models.get(), std::string("stc-prod-models-") + c.Suffix + ".png"},
            {scales.get(), std::string("stc-scale-groups-") + c.Suffix + ".png"}};
        for (const auto& [grid, name] : shots) {
            grid->SetParent(form);
            grid->SetBiDiMode(form->BiDiMode());
            EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
            grid->SetBounds(0, 0, 520, 130);
            vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, name);
            vqetest::ExpectShownHeadings(*grid);
            // As the smart pointer owns the grid, it is detached before the form goes, and the
            // form is never freed with a grid still on it.
            grid->SetParent(nullptr);
        }
        Application()->FreeForm(form);
    }
}
