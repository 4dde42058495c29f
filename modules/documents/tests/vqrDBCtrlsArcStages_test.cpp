// The workflow stages table and the descriptor list controls on a firm
// database made as the client's first start makes it.
#include "modules/documents/vqrDBCtrlsArcStages.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stages 1, 2 of letters (type 30), 3 of contracts (31), 4 of no type.
class TvqrArcStagesCtrlsTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped()) return;
        Run("insert into \"ArcStages\" (\"AcsID\", \"AcsType\", \"AcsName\") values (1, 30, 'جديد'), "
            "(2, 30, 'قيد المراجعة'), (3, 31, 'موقّع من الطرفين'), (4, null, 'مؤرشف')");
        // The rows above were given their ids outright, which does not move the sequence. Set to
        // 4, it gives 5 to the next stage, the id expected below.
        Run("select setval('SeqAcsID', 4)");
    }
    // Joins the first column of the query's rows with blanks, in the order the query gives them.
    // No rows give an empty text instead of null.
    std::string Rows(const std::string& vSQL) {
        return Sql("select coalesce(string_agg(r, ' '), '') from (" + vSQL + ") t(r)");
    }
};

TEST_F(TvqrArcStagesCtrlsTest, StagesOfATypeAreListedAndWrittenWithIt) {
    ASSERT_NE(LogInManager(), nullptr);
    auto table = rtl::New<TvqrArcStagesTable>();
    table->ReadGrid();
    EXPECT_EQ(table->RowCount(), 4) << "type 0 lists every stage";

    table->SetDocType(30);
    ASSERT_EQ(table->RowCount(), 2) << "setting the type reads again";
    // A row's tag is the stage's AcsID: row 1 of type 30 is stage 2.
    EXPECT_EQ(table->Columns()->GetRowsTag(1), 2);
    EXPECT_EQ(table->AcsNameCol()->ReadRowValue<std::string>(1), "قيد المراجعة");

    // A new stage of the type, then a renamed one: both carry the type.
    table->SetActiveRow(2);
    table->AcsNameCol()->SetAsString("معتمد من المدير العام للشؤون الإدارية والمالية");
    table->PostRow(2);
    const Int64 id = table->Columns()->GetRowsTag(2);
    EXPECT_EQ(id, 5) << "from SeqAcsID";
    table->SetActiveRow(0);
    table->AcsNameCol()->SetAsString("مسودة");
    table->PostRow(0);
    // All the stages are read, so it also shows that stages 3 and 4, which were not in the grid,
    // are untouched. A null type is printed as a dash.
    EXPECT_EQ(Rows("select \"AcsID\" || ':' || coalesce(\"AcsType\"::text, '-') || ':' || \"AcsName\" from "
                   "\"ArcStages\" order by \"AcsID\""),
              "1:30:مسودة 2:30:قيد المراجعة 3:31:موقّع من الطرفين 4:-:مؤرشف "
              "5:30:معتمد من المدير العام للشؤون الإدارية والمالية");

    // Without a type a new stage belongs to none.
    table->SetDocType(0);
    ASSERT_EQ(table->RowCount(), 5);
    table->SetActiveRow(5);
    table->AcsNameCol()->SetAsString("Closed");
    table->PostRow(5);
    // Type 0 must be stored as null and not as the number 0.
    EXPECT_EQ(Sql("select coalesce(\"AcsType\"::text, 'null') from \"ArcStages\" where \"AcsName\" = 'Closed'"),
              "null");
}

TEST_F(TvqrArcStagesCtrlsTest, DescriptorListsAreReadInOrderAndNeverLostBySaving) {
    // The numbers run against the ids, so an order by DclID would be noticed: 802, 803, 801 is
    // expected. That 802 has 801 as its parent plays no part in the grid's order.
    Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", \"DclNumber\") values "
        "(801, 'ألوان', 7002, 0, 3), (802, 'أحمر', 7002, 801, 1), (803, 'أزرق', 7002, 0, 2), "
        "(804, 'Other list', 7001, 0, 1)");
    ASSERT_NE(LogInManager(), nullptr);
    auto grid = rtl::New<TvqrDscListsGrid>();
    EXPECT_FALSE(grid->ShowFooter());
    EXPECT_TRUE(grid->ReadOnly());
    grid->ReadGrid(7002, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 3);
    const char* names[] = {"أحمر", "أزرق", "ألوان"};
    for (Integer row = 0; row < 3; ++row)
        EXPECT_EQ(grid->NameCol()->ReadRowValue<std::string>(row), names[row]) << "by DclNumber, row " << row;
    // Marked as changed, so that the write below has a reason to save.
    grid->SetModified(true);
    grid->WriteGrid(7002, prmClasses::MakeParams());
    EXPECT_EQ(Rows("select \"DclName\" from \"DscLists\" where \"DclDescriptor\" = 7002 order by \"DclID\""),
              "ألوان أحمر أزرق")
        << "a save through the grid keeps the stored items";

    auto tree = rtl::New<TvqrDscListsTree>();
    tree->SetDescriptor(7002);
    tree->Reload();
    ASSERT_NE(tree->FindID(802), nullptr);
    EXPECT_EQ(tree->FindID(804), nullptr) << "another descriptor's item";
    // Descriptor 0 lifts the filter, so 804 of descriptor 7001 is now found.
    tree->SetDescriptor(0);
    tree->Reload();
    EXPECT_NE(tree->FindID(804), nullptr) << "every item without a descriptor";
}

} // namespace
