// The users and categories table grids on a firm database: which rows each
// shows, and that every row the categories table stores is a category
// numbered by the one sequence of "ElmID".
#include "core/admin/vqdbaGrids.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class vqdbaGridsTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        Clerk = AddUser("clerk");
        Run("insert into \"Users\" (\"ElmName\", \"UsrIsCategory\") values ('المحاسبة', true)");
        Category = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"ElmName\" = 'المحاسبة'"));
        ASSERT_NE(LogInManager(), nullptr);
    }
    template <class TGrid> std::vector<Int64> Tags(TGrid& vGrid) {
        std::vector<Int64> tags;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (const Int64 tag = vGrid.Columns()->GetRowsTag(row)) tags.push_back(tag);
        return tags;
    }
    Integer Clerk = 0;
    Integer Category = 0;
    prmtablegridtest::TBoxerScope Boxes;
};

TEST_F(vqdbaGridsTest, TheUsersTableNeverShowsACategoryAndTheCategoriesTableOnlyThem) {
    std::unique_ptr<TvqeUsersTable> users = rtl::New<TvqeUsersTable>();
    users->ReadGrid();
    const std::vector<Int64> shownUsers = Tags(*users);
    EXPECT_NE(std::find(shownUsers.begin(), shownUsers.end(), Clerk), shownUsers.end());
    EXPECT_EQ(std::find(shownUsers.begin(), shownUsers.end(), Category), shownUsers.end());
    EXPECT_EQ(users->UsrNameCol()->Width(), 180);

    std::unique_ptr<TvqeUserCategoryTable> categories = rtl::New<TvqeUserCategoryTable>();
    categories->ReadGrid();
    EXPECT_EQ(Tags(*categories), std::vector<Int64>{Category});
    EXPECT_EQ(categories->UsgNameCol()->Width(), 180);
}

TEST_F(vqdbaGridsTest, EveryRowTheCategoriesTableStoresIsACategoryFromTheElementSequence) {
    std::unique_ptr<TvqeUserCategoryTable> categories = rtl::New<TvqeUserCategoryTable>();
    categories->ReadGrid();
    const Integer row = categories->RowCount(); // after the stored rows: a new one
    categories->SetActiveRow(row);
    categories->UsgNameCol()->SetAsString("المبيعات الخارجية");
    categories->PostRow(row);
    const Int64 id = categories->Columns()->GetRowsTag(row);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Sql("select last_value::text from seqelmid"), std::to_string(id)) << "numbered by the ElmID sequence";
    const std::string where = " from \"Users\" where \"ElmID\" = " + std::to_string(id);
    EXPECT_EQ(Sql("select \"ElmName\"" + where), "المبيعات الخارجية");
    EXPECT_EQ(Sql("select \"UsrIsCategory\"::text" + where), "true");

    // A renamed row stays a category.
    categories->ReadGrid();
    const Integer first = 0;
    ASSERT_EQ(categories->Columns()->GetRowsTag(first), Category);
    categories->SetActiveRow(first);
    categories->UsgNameCol()->SetAsString("الحسابات");
    categories->PostRow(first);
    EXPECT_EQ(Sql("select \"UsrIsCategory\"::text from \"Users\" where \"ElmID\" = " + std::to_string(Category)),
              "true");
    EXPECT_EQ(Sql("select \"ElmName\" from \"Users\" where \"ElmID\" = " + std::to_string(Category)), "الحسابات");
}

TEST_F(vqdbaGridsTest, AUserAddedInTheUsersTableCannotLogInBeforeHeHasAPassword) {
    std::unique_ptr<TvqeUsersTable> users = rtl::New<TvqeUsersTable>();
    users->ReadGrid();
    const Integer row = users->RowCount();
    users->SetActiveRow(row);
    users->UsrNameCol()->SetAsString("newbie");
    users->PostRow(row);
    const Int64 id = users->Columns()->GetRowsTag(row);
    ASSERT_NE(id, 0);
    const std::string where = " from \"Users\" where \"ElmID\" = " + std::to_string(id);
    EXPECT_EQ(Sql("select \"UsrIsCategory\"::text" + where), "false");
    EXPECT_EQ(Sql("select coalesce(\"UsrPassword\", '')" + where), "");
    Run("update \"Users\" set \"UsrLoginName\" = 'newbie' where \"ElmID\" = " + std::to_string(id));

    LogOut();
    prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TvqeSession>());
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    params->GetParam("UserName")->SetAsString("newbie");
    params->GetParam("Password")->SetAsString("");
    try {
        EXPECT_FALSE(vqeSession()->Connect(params)) << "no password, no log-in";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot log in: the user name or the password is wrong");
    }
}

} // namespace
