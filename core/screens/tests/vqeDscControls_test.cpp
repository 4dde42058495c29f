// The descriptor definition controls: the type box over the registered types
// read from and written to a record on the test PostgreSQL, the fixed box of
// the core types, and the type cell's captions.

#include "core/screens/vqeDscControls.h"

#include "framework/objects/prmClassesParams.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/database/tests/prmDBTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/grids/tests/prmGridsViewTesting.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TvqeDscControlsTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
};

TEST_F(TvqeDscControlsTest, TheTypeBoxOffersEveryRegisteredTypeInOrderAndSelectsTheFirst) {
    TvqeDSCTypeBox box;
    const TvqeDscTypes& types = vqeDscTypes();
    ASSERT_EQ(box.Count(), types.Count());
    for (Integer i = 0; i < types.Count(); ++i) {
        SCOPED_TRACE(types.Items(i).Guid());
        EXPECT_EQ(box.Items()->Items(i)->Text(), types.Items(i).Title());
        EXPECT_EQ(box.Items()->Items(i)->Name(), types.Items(i).Guid());
        EXPECT_EQ(box.Items()->Items(i)->Tag(), types.Items(i).DscType);
    }
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.FieldText(), "DscType@DscTypeName@DscSubTypeName");
    EXPECT_TRUE(box.SelectByName("Text.Phone"));
}

TEST_F(TvqeDscControlsTest, TheTypeBoxReadsAndWritesTheThreeTypeColumnsOfARecord) {
    KV_REQUIRE_PG();
    prmdbtest::TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    struct TCase {
        Integer Type;
        const char* SubType;
        const char* Selected; // "" for none
        Integer WrittenType;
        const char* WrittenName;
        const char* WrittenSubType;
    };
    const TCase cases[] = {
        {0, "Phone", "Text.Phone", 0, "Text", "Phone"},
        {0, "", "Text", 0, "Text", ""},
        {2, "", "Number", 2, "Number", ""},
        {100, "", "List", 100, "List", ""},
        {77, "", "", 0, "", ""},   // a type the box does not know
        {0, "Fax", "", 0, "", ""}, // nor a sub-type
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "." + c.SubType);
        TvqeDSCTypeBox box;
        std::unique_ptr<TkvcSQLCommand> read = transaction->CreateCommand(
            "select " + std::to_string(c.Type) + " as \"DscType\", 'ignored' as \"DscTypeName\", '" + c.SubType +
            "'::text as \"DscSubTypeName\"");
        ASSERT_TRUE(read->Execute(true));
        box.ReadData(1, read.get(), nullptr);
        EXPECT_EQ(box.ItemIndex() >= 0 ? box.SelectedName() : std::string(), c.Selected);

        std::unique_ptr<TkvcSQLCommand> write = transaction->CreateCommand(
            "select ?DscType::int as \"T\", ?DscTypeName::text as \"N\", ?DscSubTypeName::text as \"S\"");
        box.WriteData(1, write.get(), nullptr, transaction.get());
        ASSERT_TRUE(write->Execute(true));
        EXPECT_EQ(kvFields::ReadAsInteger(write->Field("T")), c.WrittenType);
        EXPECT_EQ(kvFields::ReadAsString(write->Field("N")), c.WrittenName);
        EXPECT_EQ(kvFields::ReadAsString(write->Field("S")), c.WrittenSubType);
    }
    // A statement without the type's parameters cannot take the box's value.
    TvqeDSCTypeBox box;
    std::unique_ptr<TkvcSQLCommand> bare = transaction->CreateCommand("select ?Other::int");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { box.WriteData(1, bare.get(), nullptr, transaction.get()); }),
              "Field is nil");
}

TEST_F(TvqeDscControlsTest, TheFixedBoxListsTheEightCoreTypes) {
    TvqeDSCTypeBox1 box;
    const struct {
        const char* Caption;
        const char* Name;
        Integer Tag;
    } expected[] = {{"نص", "dscTypeText", 0},      {"منطقي", "dscTypeBoolean", 1}, {"رقم", "dscTypeNumber", 2},
                    {"تاريخ", "dscTypeDate", 3},   {"وقت", "dscTypeTime", 4},      {"لائحة", "dscTypeList", 100},
                    {"متعدد", "dscTypMulti", 200}, {"عنصر", "dscTypElement", 300}};
    ASSERT_EQ(box.Count(), 8);
    for (Integer i = 0; i < 8; ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(box.Items()->Items(i)->Text(), prmLangs::_(expected[i].Caption));
        EXPECT_EQ(box.Items()->Items(i)->Name(), expected[i].Name);
        EXPECT_EQ(box.Items()->Items(i)->Tag(), expected[i].Tag);
    }
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.FieldText(), "DscType");
}

TEST_F(TvqeDscControlsTest, TheTypeCellShowsTheTypesCaptionAndTextCountsAsEmpty) {
    const struct {
        Integer Type;
        const char* Caption;
        bool Empty;
    } cases[] = {{0, "نص", true}, {1, "منطقي", false}, {200, "متعدد", false}, {300, "عنصر", false}, {55, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TvqeDSCTypeCell cell(nullptr);
        cell.SetAsInteger(c.Type);
        EXPECT_EQ(cell.GetAsString(), c.Caption[0] ? prmLangs::_(c.Caption) : std::string());
        EXPECT_EQ(cell.IsEmpty(), c.Empty);
    }
}

TEST_F(TvqeDscControlsTest, TheTypeColumnEditsThroughTheTypeBoxAndShowsCaptions) {
    std::unique_ptr<prmGridsViewTesting::TViewGrid> grid = prmGridsViewTesting::MakeViewGrid({.Widths = {}});
    auto* column = TprmCustomColumn::AutoCreate<TvqeDSCTypeDBColumn>(grid.get(), "DscType", "DscType", 90, "");
    grid->SetActiveRow(1);
    auto* cell = dynamic_cast<TvqeDSCTypeCell*>(column->GetForceCells(1));
    ASSERT_NE(cell, nullptr) << "the column's cells are type cells";
    cell->SetAsInteger(2);
    EXPECT_EQ(cell->GetAsString(), prmLangs::_("رقم"));

    grid->SetCurCell(1, 0, false, false);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    TvqeDSCTypeBox* box = column->TypeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->SelectedName(), "Number") << "the box opens on the cell's type";
    ASSERT_TRUE(box->SelectByName("List"));
    ASSERT_TRUE(column->CloseEdit(true));
    EXPECT_EQ(cell->GetAsInteger(), 100);
    EXPECT_EQ(cell->GetAsString(), prmLangs::_("لائحة"));
}

// ---- the descriptors table on the firm database -----------------------------------------

class TvqeDescriptorsTableTest : public TvqeDscControlsTest {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        TvqeDscControlsTest::SetUp();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> session = rtl::New<TvqeSession>();
        Session = session.get();
        prmEngines::Core()->Sessions()->Add(std::move(session));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        for (const char* row : {"(7001, 'رقم الهوية', 0, '{Contacts}')", "(7002, 'اللون', 100, '{Elements}')",
                                "(7003, 'البريد', 0, '{Elements,Contacts}')"})
            vqetest::Exec(*Admin, std::string("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", "
                                              "\"DscGuids\") values ") +
                                      row);
    }
    void TearDown() override {
        if (Session != nullptr) (void)Session->Disconnect();
        prmEngines::Core()->Sessions()->Clear();
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    prmtablegridtest::TBoxerScope Boxes;
};

TEST_F(TvqeDescriptorsTableTest, ATableShowsTheDescriptorsOfItsClassesOnly) {
    std::unique_ptr<TvqeDescriptorsTable> table = rtl::New<TvqeDescriptorsTable>();
    table->ReadGrid();
    ASSERT_LE(table->RowCount(), 1) << "no classes: nothing read";
    EXPECT_EQ(table->Columns()->GetRowsTag(0), 0) << "at most the empty row to type in";

    table->SetDscGuid("{Contacts}");
    ASSERT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->Columns()->GetRowsTag(0), 7001);
    EXPECT_EQ(table->Columns()->GetRowsTag(1), 7003);
    EXPECT_EQ(table->DscNameCol()->ReadRowValue<std::string>(0), "رقم الهوية");
    auto* textType = dynamic_cast<TvqeDSCTypeCell*>(table->DscTypeCol()->GetForceCells(0));
    ASSERT_NE(textType, nullptr);
    EXPECT_TRUE(textType->IsEmpty()) << "a Text-type cell reads as empty";
    EXPECT_EQ(textType->GetAsString(), prmLangs::_("نص"));

    table->SetDscGuid("{Elements}");
    ASSERT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->Columns()->GetRowsTag(0), 7002);
}

TEST_F(TvqeDescriptorsTableTest, ANewRowIsStoredWithTheTablesClassesAndANamelessOneIsRefused) {
    std::unique_ptr<TvqeDescriptorsTable> table = rtl::New<TvqeDescriptorsTable>();
    table->SetDscGuid("{Contacts}");
    ASSERT_EQ(table->RowCount(), 2);
    table->SetActiveRow(2);
    table->DscNameCol()->SetAsString("");
    table->DscTypeCol()->SetAsInteger(2);
    EXPECT_FALSE(table->CheckRow(2));
    ASSERT_FALSE(Boxes.Boxer->Messages.empty());
    EXPECT_NE(Boxes.Boxer->Messages.back().find("يجب تحديد الاسم"), std::string::npos);

    table->SetActiveRow(2);
    table->DscNameCol()->SetAsString("هاتف العمل");
    ASSERT_TRUE(table->CheckRow(2));
    table->PostRow(2);
    const Int64 id = table->Columns()->GetRowsTag(2);
    ASSERT_NE(id, 0);
    const std::string where = " from \"Descriptors\" where \"DscID\" = " + std::to_string(id);
    EXPECT_EQ(Sql("select \"DscName\"" + where), "هاتف العمل");
    EXPECT_EQ(Sql("select \"DscType\"" + where), "2");
    EXPECT_EQ(Sql("select \"DscGuids\"::text" + where), "{Contacts}");
}

// ---- the list items, the group's descriptors and the classes ------------------------------

class TvqeDscDefinitionGridsTest : public TvqeDescriptorsTableTest {
protected:
    void SetUp() override {
        TvqeDescriptorsTableTest::SetUp();
        if (IsSkipped()) return;
        // The colours of 7002: a tree (أحمر under ألوان) numbered out of ID order.
        vqetest::Exec(*Admin, "insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                              "\"DclNumber\") values (801, 'ألوان', 7002, 0, 3), (802, 'أحمر', 7002, 801, 1), "
                              "(803, 'أزرق', 7002, 0, 2), (804, 'Other list', 7001, 0, 1)");
        for (const char* guid : {"Elements", "Contacts"})
            if (vqeDscGuids().Find(guid) == nullptr) vqeClasses::RegisterDscGuid(0, guid, dckElement);
    }
};

TEST_F(TvqeDscDefinitionGridsTest, TheListsGridReadsOneDescriptorsItemsInOrderAndNeverDeletesThem) {
    std::unique_ptr<TvqeDscListsGrid> grid = rtl::New<TvqeDscListsGrid>();
    EXPECT_FALSE(grid->ShowFooter());
    grid->ReadGrid(7002, prmClasses::MakeParams());
    ASSERT_GE(grid->RowCount(), 3);
    const char* names[] = {"أحمر", "أزرق", "ألوان"};
    for (Integer row = 0; row < 3; ++row)
        EXPECT_EQ(grid->NameCol()->ReadRowValue<std::string>(row), names[row]) << row;

    // A save through the grid keeps the stored items.
    grid->SetActiveRow(0);
    grid->NameCol()->SetAsString("قرمزي");
    grid->WriteGrid(7002, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select string_agg(\"DclName\", ',' order by \"DclID\") from \"DscLists\" where "
                  "\"DclDescriptor\" = 7002"),
              "ألوان,أحمر,أزرق");
}

TEST_F(TvqeDscDefinitionGridsTest, TheListsTreeHoldsOneDescriptorsItemsUnderTheirParents) {
    TvqeDscListsTree tree;
    tree.SetDescriptor(7002);
    tree.Reload();
    ASSERT_NE(tree.FindID(801), nullptr);
    ASSERT_NE(tree.FindID(802), nullptr);
    EXPECT_EQ(tree.FindID(802)->Parent(), tree.FindID(801)) << "an item sits under its parent";
    EXPECT_EQ(tree.FindID(804), nullptr) << "another descriptor's item";

    vqetest::Exec(*Admin, "insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\") "
                          "values (805, 'أخضر', 7002, 801), (806, 'يتيم', 7002, 999)");
    tree.LoadID(805, true);
    ASSERT_NE(tree.FindID(805), nullptr);
    EXPECT_EQ(tree.FindID(805)->Parent(), tree.FindID(801));
    EXPECT_EQ(tree.ID(), 805) << "loaded and selected";
    tree.LoadID(806, false);
    ASSERT_NE(tree.FindID(806), nullptr);
    EXPECT_EQ(tree.FindID(806)->Parent(), tree.Root()) << "a parent not in the tree: the top level";
    tree.LoadID(804, false);
    EXPECT_EQ(tree.FindID(804), nullptr) << "another descriptor's item is not loaded";

    TvqeDscListsTree all;
    all.Reload();
    EXPECT_NE(all.FindID(804), nullptr) << "descriptor 0: every item";
}

TEST_F(TvqeDscDefinitionGridsTest, TheItemsGridOffersTheClassesDescriptorsAndKeepsTheCheckedOnesInRowOrder) {
    std::unique_ptr<TvqeDscItemsGrid> grid = rtl::New<TvqeDscItemsGrid>();
    EXPECT_EQ(grid->DataField(), "DcgItems");
    EXPECT_FALSE(grid->CodeCol()->Visible());
    EXPECT_TRUE(grid->DenyAppend());
    EXPECT_TRUE(grid->RowSelect());
    grid->SetDscGuid("Contacts");
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 7001);
    EXPECT_EQ(grid->Columns()->GetRowsTag(1), 7003);
    EXPECT_EQ(grid->NameCol()->ReadRowValue<std::string>(0), "رقم الهوية");
    EXPECT_EQ(grid->Columns()->GetRows(0)->Name(), "رقم الهوية");
    EXPECT_EQ(grid->AsTagArray(), "") << "all unchecked";

    grid->SetAsTagArray("{7003,7001}");
    EXPECT_EQ(grid->AsTagArray(), "{7003,7001}");
    grid->SetCurRow(1);
    grid->MoveCurrentRow(-1);
    EXPECT_EQ(grid->AsTagArray(), "{7001,7003}") << "moved up";
    grid->MoveCurrentRow(-1);
    EXPECT_EQ(grid->AsTagArray(), "{7001,7003}") << "nothing above the first row";

    // A class with a quote reaches the statement bound.
    grid->SetDscGuid("O'Brien");
    EXPECT_EQ(grid->RowCount(), 0);
}

TEST_F(TvqeDscDefinitionGridsTest, TheGuidsGridListsTheRegisteredClassesByGuid) {
    std::unique_ptr<TvqeDscGuidsGrid> grid = rtl::New<TvqeDscGuidsGrid>();
    grid->InitGridData();
    const TvqeDscGuids& guids = vqeDscGuids();
    ASSERT_EQ(grid->RowCount(), guids.Count());
    for (Integer i = 0; i < guids.Count(); ++i) {
        SCOPED_TRACE(guids.Items(i).Guid);
        EXPECT_EQ(grid->Columns()->GetRows(i)->Name(), guids.Items(i).Guid);
        EXPECT_EQ(grid->CodeCol()->ReadRowValue<std::string>(i), guids.Items(i).Guid);
        EXPECT_EQ(grid->NameCol()->ReadRowValue<std::string>(i), guids.Items(i).Title());
    }
    EXPECT_FALSE(grid->CodeCol()->Visible());
    EXPECT_EQ(grid->DataField(), "DscGuids");
    grid->SetCheckedGuids("{Contacts,Unknown}");
    EXPECT_EQ(grid->CheckedGuids(), "{Contacts}");
    grid->SetCheckedGuids("{}");
    EXPECT_EQ(grid->CheckedGuids(), "");
}

TEST_F(TvqeDscDefinitionGridsTest, TheGroupsColumnOpensTheGroupsOfItsClass) {
    std::unique_ptr<prmGridsViewTesting::TViewGrid> grid = prmGridsViewTesting::MakeViewGrid({.Widths = {}});
    auto* column = TprmCustomColumn::AutoCreate<TvqeDscGroupsCol>(grid.get(), "Group", "Group", 120, "");
    column->DcgGuid = "Contacts";
    grid->SetActiveRow(1);
    grid->SetCurCell(1, 0, false, false);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    auto* edit = dynamic_cast<TvqeDscGroupsEdit*>(column->EditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->DcgGuid, "Contacts");
    (void)column->CloseEdit(false);
}

TEST_F(TvqeDscControlsTest, TheTypeBoxesAreCoreBoxes) {
    TvqeDSCTypeBox box;
    TvqeDSCTypeBox1 box1;
    EXPECT_NE(dynamic_cast<TvqeDBComboBox*>(&box), nullptr);
    EXPECT_NE(dynamic_cast<TvqeDBComboBox*>(&box1), nullptr);
    const TvqeDscTypeItem* phone = vqeDscTypes().FindType(0, "Phone");
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->Title(), prmLangs::_("msgDscTypeText") + " \u2013 " + prmLangs::_("msgDscSubTypePhone"))
        << "the framework's name separator";
}

} // namespace
