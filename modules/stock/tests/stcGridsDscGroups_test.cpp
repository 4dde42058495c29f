// The descriptor groups of material groups, kept in the Registry beside the
// accounts' on the bill-lines grid's firm: only material groups shown, only
// their entries replaced; the grid rendered in both directions.

#include "modules/stock/grids/stcGridsDscGroups.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

namespace {

// Both tests read rows seeded here: material groups 30 and 32, plain material 31 under 30, account
// 510 turned into a group, and descriptor groups 5 and 6. Each test writes its own Registry
// entries on top, so the ids here and there must stay in step.
class TstcGridsDscGroupsTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
            "(30, 'مجموعة المشروبات الساخنة والباردة', 'G30', true, 0), (32, 'مجموعة المنظفات', 'G32', true, 0)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\") values (31, 'شاي أخضر', "
            "'31', 30)");
        // The account gets the same ElmIsBook flag as the material groups, so its entry cannot be
        // left out by the flag alone; the grid has to know that 510 is no material.
        Run("update \"Accounts\" set \"ElmIsBook\" = true where \"ElmID\" = 510");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\") values (5, 'واصفات المشروبات'), (6, 'واصفات عامة')");
    }
    std::string Stored() {
        // Reads the table itself, past the grid and the session. The names sort as text, which
        // puts 510 after 32 and before x in the expected strings.
        return Sql("select string_agg(\"RegName\" || '=' || \"RegValue\", ' ' order by \"RegName\") from "
                   "\"Registry\" where \"RegGuid\" = 'ElmDscGroups'");
    }
};

} // namespace

TEST_F(TstcGridsDscGroupsTest, OnlyMaterialGroupsAreShownAndOnlyTheirEntriesReplaced) {
    // An account's group, a material that is no group, a text, a group gone.
    Session->WriteRegistryItems("ElmDscGroups", 0, {{"30", "5"}, {"510", "5"}, {"31", "6"}, {"x", "5"}, {"32", "99"}});
    auto grid = rtl::New<TstcMatDscGroupsGrid>();
    EXPECT_EQ(grid->MaterialCol->Leach(), lchParents) << "the groups of materials";
    EXPECT_EQ(grid->MaterialCol->Name(), "Material");
    EXPECT_EQ(grid->MaterialCol->Width(), 160);
    EXPECT_EQ(grid->DscGroupCol->DcgGuid, "Materials");
    grid->ReadData();
    // Two of the five entries become rows: 510 is an account, 31 is not flagged as a group, and x
    // is no id.
    ASSERT_EQ(grid->RowCount(), 2);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->MaterialCol->AsData64(), 30);
    EXPECT_EQ(grid->MaterialCol->GetText(0), "G30 \xE2\x80\x93 مجموعة المشروبات الساخنة والباردة");
    EXPECT_EQ(grid->DscGroupCol->GetText(0), "واصفات المشروبات");
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->MaterialCol->AsData64(), 32);
    EXPECT_EQ(grid->DscGroupCol->AsData64(), 99) << "a group that is gone keeps its id";
    // No DscGroups row has id 99, so there is no name to show, but the id stays in the cell and is
    // written back as 32=99.
    EXPECT_EQ(grid->DscGroupCol->GetText(1), "");

    // Group 30 takes group 6; a row of a material without a group and one
    // of a group without a material are not stored.
    grid->SetActiveRow(0);
    grid->DscGroupCol->SetDataInfo(6, "واصفات عامة");
    // Rows 2 and 3 lie past the two loaded ones. Row 2 repeats material 32 without a descriptor
    // group, and the expected 32=99 shows that it does not override the complete row 1.
    grid->SetActiveRow(2);
    grid->MaterialCol->SetDataInfo(32, "G32");
    grid->SetActiveRow(3);
    grid->DscGroupCol->SetDataInfo(5, "واصفات المشروبات");
    grid->WriteData();
    EXPECT_EQ(Stored(), "30=6 31=6 32=99 510=5 x=5") << "the other entries stay";

    grid->SetActiveRow(1);
    // Id 0 counts as no descriptor group, so 32=99 goes, while 510, 31 and x, which the grid never
    // showed, are still kept.
    grid->DscGroupCol->SetDataInfo(0, "");
    grid->WriteData();
    EXPECT_EQ(Stored(), "30=6 31=6 510=5 x=5") << "a cleared row removes its entry";
}

TEST_F(TstcGridsDscGroupsTest, TheGridInTheLanguagesDirections) {
    Session->WriteRegistryItems("ElmDscGroups", 0, {{"30", "5"}, {"32", "6"}});
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // The start language lasts for one pass. It must be set before the languages are loaded,
        // and both must come before the form takes its direction from the application.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        auto* form = TprmForm::CreateAs<TprmForm>();
        form->SetBiDiMode(Application()->BiDiMode());
        auto grid = rtl::New<TstcMatDscGroupsGrid>();
        grid->ReadData();
        grid->SetParent(form);
        grid->SetBiDiMode(form->BiDiMode());
        EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
        grid->SetBounds(0, 0, 420, 130);
        vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("stc-mat-dsc-groups-") + c.Suffix + ".png");
        vqetest::ExpectShownHeadings(*grid);
        // The grid is detached before the form is freed: a Qt parent deletes its children, and the
        // grid's own pointer would then delete it a second time.
        grid->SetParent(nullptr);
        Application()->FreeForm(form);
    }
}
