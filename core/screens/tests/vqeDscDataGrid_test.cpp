// The descriptor value grid over a firm database of the test PostgreSQL,
// painted offscreen in both directions.
#include "core/screens/vqeDscDataGrid.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// 9007199254740993 is 2^53 + 1, the smallest positive integer a double cannot hold. A key that
// passed through a double on its way would arrive as 9007199254740992 and find none of the rows
// stored below, so the tests also prove that the id stays a 64-bit integer throughout.
constexpr Int64 cContact = 9007199254740993;
// The same key as text, for splicing into SQL literals. It must be changed together with cContact,
// or the inserted rows and the key handed to ReadGrid no longer meet.
const std::string cContactText = "9007199254740993";

// Holds the one transaction that the contact grids of these tests share. The static sits inside a
// function returning a reference, so SetUp and TearDown assign through the call while
// GetTransaction reads through it. Grids created inside a test body therefore work without being
// handed a transaction.
TkvcSQLTransaction*& GridTransaction() {
    static TkvcSQLTransaction* transaction = nullptr;
    return transaction;
}

// Supplies what the value grid leaves to its descendants: the transaction, the guid under which
// values are stored in DscData, and the guids whose descriptors give the rows. The storing guid
// and the enumerated guid are both "Contacts", matching the rows that SetUp inserts.
class TContactsDscGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TContactsDscGrid"; }
    // Returned by DoSaveEmptyDescriptors. While it is false an emptied value gets no DscData row,
    // which the expected numbering of the write test depends on.
    bool SaveEmpty = false;

protected:
    TkvcSQLTransaction* GetTransaction() override { return GridTransaction(); }
    std::string DoGetDscdGuid() const override { return "Contacts"; }
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override { Guids.push_back("Contacts"); }
    bool DoSaveEmptyDescriptors() const override { return SaveEmpty; }
};

class TvqeDscDataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        // DscIndex, not DscID, decides the order: indexes 1, 2, 3 belong to descriptors 4, 2, 7,
        // so sorting by id would give a different grid. Descriptor 8 has the lowest index but
        // belongs to Materials only; if the guid filter failed it would show up as a fourth row.
        Connection->Execute(
            "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscDefault\") values "
            "(2, 'رقم الهاتف المحمول للعميل الرئيسي', 'M', 0, 'Text', 'Phone', 2, '{Contacts}', ''), "
            "(4, 'اللون المفضل', 'L', 100, 'List', '', 1, '{Contacts}', ''), "
            "(7, 'عميل نشط', 'A', 1, 'Boolean', '', 3, '{Contacts}', 'True'), "
            "(8, 'Materials only', 'X', 0, 'Text', '', 0, '{Materials}', '')");
        // Gives the list descriptor 4 an item with id 10. The value '10' stored below is this id,
        // and the grid shows the item's name in its place.
        Connection->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                            "\"DclNumber\") values (10, 'أحمر', 4, 0, 1)");
        // Values for the list and the phone only. Descriptor 7 gets none, so its row shows what
        // the grid does with a descriptor that has nothing stored.
        Connection->Execute("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                            "\"DscdValue\") values ('Contacts', " +
                            cContactText + ", 0, 4, '10'), ('Contacts', " + cContactText +
                            ", 1, 2, '+966500000001')");
        Transaction = Connection->CreateTransaction();
        // Has to be set before the first ReadGrid, since the grid gets its transaction through
        // this pointer.
        GridTransaction() = Transaction.get();
        Grid = rtl::New<TContactsDscGrid>();
        Grid->SetBounds(0, 0, 480, 140);
    }
    // TearDown runs before the fixture's members are destroyed, so the shared pointer is cleared
    // while the transaction it names still exists, and no later test can pick up a dangling one.
    void TearDown() override { GridTransaction() = nullptr; }
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }

    // The order of these members matters: C++ destroys them from last to first, so the grid goes
    // before the transaction, the transaction before its connection, and the connection before the
    // firm database.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::unique_ptr<TContactsDscGrid> Grid;
};

// Three rows come from three applicable descriptors, though only two have stored values. The
// Boolean reads "False" even though its descriptor's DscDefault is 'True': reading an existing
// contact does not put the default in place of a missing value.
TEST_F(TvqeDscDataGridTest, ReadsEveryApplicableDescriptorInOrder) {
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->DescriptorCol()->ReadRowValue<std::string>(0), "اللون المفضل");
    EXPECT_EQ(Grid->ValueCol()->ReadRowValue<std::string>(0), "أحمر");
    // Data keeps the stored form and the cell shows the readable one: for the list row "10"
    // against the item's name.
    EXPECT_EQ(Grid->ValueRows()[0].Data, "10");
    EXPECT_EQ(Grid->ValueCol()->ReadRowValue<std::string>(1), "+966500000001");
    EXPECT_EQ(Grid->ValueRows()[2].Text, "False") << "a Boolean row always has a value";
    // The row's type follows the descriptor's DscType: 100 gives cdtCustom, 0 gives cdtText and 1
    // gives cdtBoolean.
    EXPECT_EQ(Grid->RowDataType(0), cdtCustom);
    EXPECT_EQ(Grid->RowDataType(1), cdtText);
    EXPECT_EQ(Grid->RowDataType(2), cdtBoolean);
}

// DscdNumber is counted over the values written, not over the grid's rows. Before the write the
// table holds 0 for the list and 1 for the phone. With the phone emptied, the Boolean in row 2 is
// written as number 1, and the old phone value must be gone or it would appear in the result too.
TEST_F(TvqeDscDataGridTest, WritesNumberedValuesAndDeletesOldOnes) {
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    // The column's setters work on the active row, so the row is chosen before the value is
    // changed.
    Grid->SetActiveRow(1);
    Grid->ValueCol()->SetAsString("");
    // The value was set by code and not typed in an editor, so the test marks the grid as modified
    // itself.
    Grid->SetModified(true);
    Grid->WriteGrid(cContact, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdValue\", ' ' order by \"DscdNumber\") from "
                  "\"DscData\" where \"DscdID\" = " +
                  cContactText),
              "0:10 1:False")
        << "the emptied phone is not written, the rows after it close up";
}

TEST_F(TvqeDscDataGridTest, ObjectTextRoundTrip) {
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    const std::string text = Grid->VQLString();
    // This grid never calls ReadGrid, so its rows can come from the text alone. Equal text on both
    // sides shows that nothing was lost on the way in or out.
    auto other = rtl::New<TContactsDscGrid>();
    other->SetVQLString(text);
    EXPECT_EQ(other->VQLString(), text);
    // An unknown descriptor leaves its row empty.
    TvqlDSCDataList list;
    // No descriptor has id 99. Its row is kept with Descriptor 0 rather than dropped, so "y" stays
    // in row 1, where the list had it.
    list.Add(99, "x");
    list.Add(2, "y");
    other->SetVQLString(list.GetAsString());
    ASSERT_EQ(other->RowCount(), 2);
    EXPECT_EQ(other->ValueRows()[0].Descriptor, 0);
    EXPECT_EQ(other->ValueRows()[1].Text, "y");
}

// Opens the value editor of the row; nullptr when the row opens none.
TWinControl* OpenValueEdit(TvqeDscDataGrid& vGrid, Integer vRow) {
    // Closes whatever editor an earlier call left open, without taking over its content. An editor
    // returned by this function should therefore be used only until the next call.
    vGrid.CloseEdit(false, gmNone);
    vGrid.SetCurCell(vRow, vGrid.ValueCol()->VisibleIndex(), false, false);
    // A refused OpenEdit becomes nullptr, so a caller can compare the result directly or pass it
    // through dynamic_cast, which leaves a null pointer null.
    if (!vGrid.OpenEdit(eaReturn, 0)) return nullptr;
    return vGrid.ValueCol()->EditControl();
}

TEST_F(TvqeDscDataGridTest, EachRowEditsWithItsTypesEditor) {
    // Adds indexes 4 to 6 after the three descriptors of SetUp, so the rows run 4, 2, 7, 5, 6, 9
    // by descriptor. DscType 77 has no editor registered and stands for a kind the program does
    // not know.
    Connection->Execute(
        "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(5, 'الوسوم', 'T', 200, 'Multi', '', 4, '{Contacts}'), (6, 'الوزن', 'W', 2, 'Number', '', 5, '{Contacts}'), "
        "(9, 'Unknown kind', 'U', 77, 'Gone', '', 6, '{Contacts}')");
    Connection->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                        "\"DclNumber\") values (20, 'ذهبي', 5, 0, 1), (21, 'فضي', 5, 0, 2)");
    // Number 2 follows the numbers 0 and 1 that SetUp stored for this contact. The value names
    // both items as a PostgreSQL array literal of ids.
    Connection->Execute("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                        "\"DscdValue\") values ('Contacts', " +
                        cContactText + ", 2, 5, '{20,21}')");
    // Read only now, because the rows are built from the descriptors present at the time of
    // reading.
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    ASSERT_EQ(Grid->RowCount(), 6);
    // The list row: its descriptor and the stored item.
    auto* list = dynamic_cast<TvqeDscListEdit*>(OpenValueEdit(*Grid, 0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Descriptor, 4);
    EXPECT_EQ(list->GetData(), 10);
    EXPECT_EQ(list->Text(), "أحمر");
    // The phone row: a plain edit of several lines.
    auto* plain = dynamic_cast<TprmEdit*>(OpenValueEdit(*Grid, 1));
    ASSERT_NE(plain, nullptr);
    // The class name is compared as well because dynamic_cast would also accept any descendant of
    // TprmEdit.
    EXPECT_EQ(plain->ClassName(), "TprmEdit");
    EXPECT_TRUE(plain->UseMemo());
    EXPECT_TRUE(plain->MultiLine());
    EXPECT_EQ(OpenValueEdit(*Grid, 2), nullptr) << "a Boolean row toggles";
    // The multi row: its descriptor and the stored items.
    auto* multi = dynamic_cast<TvqeDscListMultiEdit*>(OpenValueEdit(*Grid, 3));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->Descriptor, 5);
    EXPECT_EQ(multi->IDs(), "{20,21}");
    EXPECT_NE(dynamic_cast<TprmNumberEdit*>(OpenValueEdit(*Grid, 4)), nullptr);
    EXPECT_EQ(OpenValueEdit(*Grid, 5), nullptr) << "a type nobody registered opens nothing";
    Grid->CloseEdit(false, gmNone);

    // A multi-list column edits the items of the descriptor of its tag.
    auto grid = rtl::New<TvqeGrid>();
    auto* column = TprmCustomColumn::AutoCreate<TvqeDscListMultiCol>(grid.get(), "Tags", "الوسوم", 200, "");
    // This grid has no descriptor rows to take the id from, so the column's tag carries it. It is
    // set before OpenEdit, and the editor is then expected to report Descriptor 5.
    column->SetTag(5);
    grid->SetActiveRow(0);
    // The stored ids come first and the text to show second. The editor must get its items from
    // the ids, which is why IDs() is checked below and not the text.
    column->SetDataStringInfo("{21}", "فضي");
    grid->SetCurCell(0, 0, false, false);
    ASSERT_TRUE(grid->OpenEdit(eaReturn, 0));
    multi = dynamic_cast<TvqeDscListMultiEdit*>(column->EditControl());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->Descriptor, 5);
    EXPECT_EQ(multi->IDs(), "{21}");
    grid->CloseEdit(false, gmNone);
}

TEST_F(TvqeDscDataGridTest, TheColumnsAreBoundToTheirFieldsAndAnEditedCellWritesItsField) {
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    ASSERT_EQ(Grid->RowCount(), 3);
    // The field names tie the columns to the data: the same DscID and DscValue return as parameter
    // names in the probe command below, where each column fills its own.
    EXPECT_EQ(Grid->FindDBColumn("DscID"), Grid->DescriptorCol());
    EXPECT_EQ(Grid->FindDBColumn("DscValue"), Grid->ValueCol());
    EXPECT_EQ(Grid->DescriptorCol()->Name(), "DescriptorCol");
    EXPECT_EQ(Grid->ValueCol()->Name(), "ValueCol");

    // The phone typed in its editor; another list item picked.
    auto* phone = dynamic_cast<TprmEdit*>(OpenValueEdit(*Grid, 1));
    ASSERT_NE(phone, nullptr);
    phone->SetText("+966 55 123 4567");
    ASSERT_TRUE(Grid->CloseEdit(true, gmNone));
    EXPECT_TRUE(Grid->Modified());
    // Item 11 is added after the grid was read, so the cell is given both the id and its name.
    Connection->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                        "\"DclNumber\") values (11, 'أزرق', 4, 0, 2)");
    // The phone edit moved the grid to row 1. Without this the new list item would land in the
    // phone's row.
    Grid->SetActiveRow(0);
    Grid->ValueCol()->SetDataStringInfo("11", "أزرق");

    // Each row through its columns into the fields' parameters: the list row
    // its item's id, the others their text.
    const struct {
        Integer Row;
        const char* Written;
    } cases[] = {{0, "4=11"}, {1, "2=+966 55 123 4567"}, {2, "7=False"}};
    std::unique_ptr<TkvcSQLTransaction> probe = Connection->CreateTransaction();
    // The probe returns its two parameters joined as text, so one comparison covers both columns.
    // For row 0 the descriptor column supplies 4 and the value column 11, giving "4=11"; had the
    // list row written its shown name instead, the text would differ.
    std::unique_ptr<TkvcSQLCommand> command =
        probe->CreateCommand("select cast(?DscID as integer) || '=' || cast(?DscValue as text)");
    // Prepared once and executed three times; each pass only gives the parameters new values from
    // the active row.
    command->Prepare();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        Grid->SetActiveRow(c.Row);
        Grid->DescriptorCol()->WriteData(*command);
        Grid->ValueCol()->WriteData(*command);
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), c.Written);
    }
    // Lets the probe's command go before the grid writes over the same connection.
    command.reset();

    // All three rows now have a value, so the numbers match the rows 0 to 2. The Boolean, which
    // had no stored value before, is written as "False" too.
    Grid->WriteGrid(cContact, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdDescriptor\" || '=' || \"DscdValue\", ' ' "
                  "order by \"DscdNumber\") from \"DscData\" where \"DscdID\" = " +
                  cContactText),
              "0:4=11 1:2=+966 55 123 4567 2:7=False");
    Grid->ReadGrid(cContact, prmClasses::MakeParams());
    EXPECT_EQ(Grid->ValueCol()->ReadRowValue<std::string>(0), "أزرق") << "read back through the bound fields";
    EXPECT_EQ(Grid->ValueRows()[0].Data, "11");
    EXPECT_EQ(Grid->ValueCol()->ReadRowValue<std::string>(1), "+966 55 123 4567");
}

// A criteria grid: the values grid with a compare column.
class TCriteriaGrid : public TContactsDscGrid {
public:
    std::string ClassName() const override { return "TCriteriaGrid"; }

protected:
    // The inherited set-up runs first, then the compare column is created and registered with
    // SetCompareCol. Without that registration CompareCol() would not lead to it, and the tests
    // below reach the codes only that way.
    void DoInitDBInfo() override {
        TContactsDscGrid::DoInitDBInfo();
        SetCompareCol(TprmCustomColumn::AutoCreate<TvqeCompareColumn>(this, "CompareCol", "مقارنه", 100, ""));
    }
};

TEST_F(TvqeDscDataGridTest, CriteriaKeepTheirCompareCodesAndReachTheReportAsParameters) {
    EXPECT_EQ(Grid->SkinStyle(), sknNone);
    EXPECT_FALSE(Grid->ShowFooter());
    EXPECT_TRUE(Grid->Solid());
    auto grid = rtl::New<TCriteriaGrid>();
    // The name becomes the stem of the report parameters: "Descriptors", "Descriptors_Text" and
    // "Descriptors_Caption". The label text set next is what the caption parameter returns.
    grid->SetName("Descriptors");
    grid->SetLabelText("الواصفات");
    grid->ReadGrid(cContact, prmClasses::MakeParams());
    ASSERT_NE(grid->CompareCol(), nullptr);
    grid->SetActiveRow(1);
    // Only row 1 gets a code. It must turn up at item 1 of the data list and, after the text has
    // been read into a second grid, again in that grid's row 1.
    grid->CompareCol()->SetAsData(5);
    const std::string text = grid->VQLString();
    EXPECT_EQ(grid->CreateVQLDscDataList()->Items(1)->Compare(), 5);
    auto other = rtl::New<TCriteriaGrid>();
    other->SetVQLString(text);
    EXPECT_EQ(other->CompareCol()->GetCells(1)->GetAsData(), 5);
    EXPECT_EQ(other->VQLString(), text);

    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    grid->GatherParams(params);
    EXPECT_EQ(params->GetParam("Descriptors")->GetAsString(), text);
    EXPECT_EQ(params->GetParam("Descriptors_Text")->GetAsString(), text);
    EXPECT_EQ(params->GetParam("Descriptors_Caption")->GetAsString(), "الواصفات");

    // The hint is the value under the mouse, nothing elsewhere.
    grid->SetOverCell(grid->ValueCol()->GetCells(1));
    EXPECT_EQ(grid->Hint(), "+966500000001");
    grid->SetOverCell(grid->DescriptorCol()->GetCells(1));
    EXPECT_EQ(grid->Hint(), "");

    // Cleared, the rows stay with empty values.
    grid->ClearData();
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->ValueRows()[1].Descriptor, 2);
    EXPECT_EQ(grid->ValueRows()[1].Text, "");
    grid->SetActiveRow(1);
    EXPECT_TRUE(grid->ActiveRowIsEmpty());
}

TEST_F(TvqeDscDataGridTest, PicturesInBothDirections) {
    Connection->Execute(
        "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(5, 'الوسوم', 'T', 200, 'Multi', '', 4, '{Contacts}'), (6, 'الوزن بالكيلوغرام', 'W', 2, 'Number', '', 5, "
        "'{Contacts}')");
    Connection->Execute("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                        "\"DscdValue\") values ('Contacts', " +
                        cContactText + ", 2, 5, '{20,21}'), ('Contacts', " + cContactText + ", 3, 6, '75')");
    Connection->Execute("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", "
                        "\"DclNumber\") values (20, 'ذهبي', 5, 0, 1), (21, 'فضي', 5, 0, 2)");
    const kvtest::TempDir dir;
    // The loop variable may share its name with the namespace: in rtl::New, C++ looks to the left
    // of :: for namespaces and types only, so the bool does not hide it.
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        const char* side = rtl ? "rtl" : "ltr";
        // The values of one contact: a list, a phone, a Boolean, a multi-list and a number row.
        auto grid = rtl::New<TContactsDscGrid>();
        grid->SetBounds(0, 0, 480, 150);
        if (rtl) grid->SetBiDiMode(bdRightToLeft);
        grid->ReadGrid(cContact, prmClasses::MakeParams());
        ASSERT_EQ(grid->RowCount(), 5);
        // A multi-list row shows its item names as a quoted list in brackets, while Data keeps the
        // ids in the stored form.
        EXPECT_EQ(grid->ValueCol()->ReadRowValue<std::string>(3), "[\"ذهبي\", \"فضي\"]");
        EXPECT_EQ(grid->ValueRows()[3].Data, "{20,21}");
        const TRect dsc = grid->GetCellRect(0, grid->DescriptorCol()->VisibleIndex());
        const TRect value = grid->GetCellRect(0, grid->ValueCol()->VisibleIndex());
        // Reading from right to left, the descriptor column stands to the right of the value
        // column and has the larger Left. Comparing the result with rtl checks both directions in
        // one line.
        EXPECT_EQ(dsc.Left > value.Left, rtl);
        vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), dir,
                             std::string("dsc-grid-") + side + ".png");

        // A grid of list and multi-list columns.
        auto lists = rtl::New<TvqeGrid>();
        lists->SetBounds(0, 0, 420, 90);
        if (rtl) lists->SetBiDiMode(bdRightToLeft);
        auto* color = TprmCustomColumn::AutoCreate<TvqeDscListCol>(lists.get(), "Color", "اللون المفضل", 160, "");
        auto* tags = TprmCustomColumn::AutoCreate<TvqeDscListMultiCol>(lists.get(), "Tags", "الوسوم", 240, "");
        tags->SetTag(5);
        const struct {
            Integer Color;
            const char* ColorName;
            const char* Tags;
            const char* TagNames;
        } rows[] = {{10, "أحمر", "{20,21}", "[\"ذهبي\", \"فضي\"]"}, {0, "", "{21}", "[\"فضي\"]"}};
        // Row 0 has an item in both columns. Row 1 pairs id 0 and an empty name in the list column
        // with a single tag, so the picture also shows an unset list cell.
        for (Integer i = 0; i < 2; ++i) {
            lists->SetActiveRow(i);
            color->SetDataInfo(rows[i].Color, rows[i].ColorName);
            tags->SetDataStringInfo(rows[i].Tags, rows[i].TagNames);
        }
        EXPECT_EQ(lists->GetCellRect(0, color->VisibleIndex()).Left > lists->GetCellRect(0, tags->VisibleIndex()).Left,
                  rtl);
        vqetest::SavePicture(lists->Grab().convertToFormat(QImage::Format_RGB32), dir,
                             std::string("dsc-lists-") + side + ".png");
    }
}

// A book element's descriptor group, through the process's session.
class TvqeElmDscGroupTest : public vqetest::TScreensTest {};

// Unlike the contact grids it names no transaction of its own, only the guid "Elements" whose
// descriptors give the rows.
class TSessionElmDscGrid : public TvqeElmDscDataGrid {
public:
    std::string ClassName() const override { return "TSessionElmDscGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override { Guids.push_back("Elements"); }
};

TEST_F(TvqeElmDscGroupTest, AnElementsGroupKeepsOnlyItsDescriptorsInOrder) {
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(31, 'الطول', 'A', 2, 'Number', '', 1, '{Elements}'), (32, 'العرض', 'B', 2, 'Number', '', 2, '{Elements}'), "
        "(33, 'اللون', 'C', 0, 'Text', '', 3, '{Elements}')");
    // The group lists 33 before 31 on purpose: the expected rows come out as 31 and 33, so the
    // group selects descriptors but their order still follows DscIndex.
    Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
        "(40, 'المقاسات', 'Elements', '{33,31}')");
    // Links the element to its group: RegName holds the element's id as text and RegValue the id
    // of the group, here 40.
    Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
        "('ElmDscGroups', 0, '2147483600', '40')");
    ASSERT_NE(LogInManager(), nullptr);
    const auto names = [](const TvqeDscDataGrid& Grid) {
        std::vector<std::string> result;
        for (Integer row = 0; row < Grid.RowCount(); ++row)
            result.push_back(Grid.DescriptorCol()->ReadRowValue<std::string>(row));
        return result;
    };
    auto grid = rtl::New<TSessionElmDscGrid>();
    // Nothing is stored for key 7; the three rows come from the descriptors alone.
    grid->ReadGrid(7, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 3);
    // No registry entry exists for 12345, so the grid must stay as it was read. Only after that is
    // the real group applied, which drops descriptor 32.
    grid->UseElmDscGroup(12345);
    EXPECT_EQ(grid->RowCount(), 3) << "an element without a group keeps every row";
    grid->UseElmDscGroup(2147483600);
    EXPECT_EQ(names(*grid), (std::vector<std::string>{"الطول", "اللون"}));
}

} // namespace
