// The documents descriptor and template grids on a firm database made as
// the client's first start makes it (with the documents schema), the ERP
// session logged in and the documents agent registered as the archives
// plug-in registers it; the boxes, cells and columns; and a document's
// descriptor grid painted in the language store's two languages.
#include "modules/documents/vqrGrids.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The archives plug-in's agent, as it derives it.
class TvqrGridsTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TvqrGridsTestAgent"; }
};

// The document grid with its menu step within reach.
class TMenuDocDescriptorsGrid : public TvqrDocDescriptorsGrid {
public:
    std::string ClassName() const override { return "TMenuDocDescriptorsGrid"; }
    using TvqrDocDescriptorsGrid::BuildGridMenu;
};

// The descriptor card's seed, as a seed that keeps the ids it opens.
class TRecordingCardSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    std::string ClassName() const override { return "TRecordingCardSeed"; }
    // Borrowed, not owned: the test points it at its own vector, which must outlive the seed. Null
    // means nothing is recorded.
    std::vector<Int64>* Opened = nullptr;

protected:
    // Reads the id from the parameter "ID", as a 64-bit number, and leaves vResult as the caller
    // set it. No card is opened.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& /*vResult*/) override {
        if (Opened != nullptr) Opened->push_back(vParams->GetParam("ID")->GetAsInt64());
    }
    // The new seed takes the name but not Opened, so an instance made here records nothing. A test
    // sees ids only when the very seed it put in the list is executed.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TRecordingCardSeed>(Name()); }
};

// The definitions table with its indicator click within reach.
class TClickDescriptorsGrid : public TvqrDescriptorsGrid {
public:
    std::string ClassName() const override { return "TClickDescriptorsGrid"; }
    using TvqrDescriptorsGrid::DoIndicatorClick;
};

// Both document ids lie above 4294967295, so a path that cut an id to 32 bits would miss the
// record.
constexpr Int64 cLease = 7000000001;  // version 2, values of versions 1 and 2
constexpr Int64 cPermit = 7000000002; // version 3, values of version 1 only
const std::string cLeaseText = std::to_string(cLease);
// No row is inserted for this item. It exists only as the owner id of the values that a test
// writes, and it is above the 32-bit range too.
constexpr Int64 cStageItem = 9000000005;

// Descriptors of documents ("Archives"): 11 a text, 12 a date, 13 a list
// (item 50), 14 a text; 15 of another class. Groups of "Archives": 21 (14
// and 11) and 22 (12); 23 of "Workflow".
class TvqrGridsTest : public vqetest::TScreensTest {
protected:
    // The order matters: the agent is registered, the rows are inserted, and only then does the
    // manager log in, so the session starts on a database that already holds them.
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so without this return the
        // inserts below would run with the base set-up left unfinished.
        if (IsSkipped()) return;
        RegisterAgents<TvqrGridsTestAgent>("TvqrGridsTestAgent");
        // Class 5 holds 11, 12 and 13, class 6 holds 14 and 15, and class 7 holds 16, a multi-list
        // whose items are 60 and 61. Class 6 mixes an "Archives" descriptor with a "Materials"
        // one, so a table read by class can be told from one read by guid.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscClass\") values "
            "(11, 'رقم العقد', 'A', 0, 'Text', '', 1, '{Archives}', 5), "
            "(12, 'تاريخ انتهاء العقد', 'B', 3, 'Date', '', 2, '{Archives}', 5), "
            "(13, 'حالة العقد', 'C', 100, 'List', '', 3, '{Archives}', 5), "
            "(14, 'ملاحظات المدير العام على العقد', 'D', 0, 'Text', '', 4, '{Archives}', 6), "
            "(15, 'Materials only', 'E', 0, 'Text', '', 5, '{Materials}', 6), "
            "(16, 'الوسوم', 'F', 200, 'Multi', '', 6, '{Archives}', 7)");
        // The items' ids are what "DscData" keeps: '50' stands for an item of descriptor 13, and
        // '{60,61}' for two items of descriptor 16.
        Run("insert into \"DscLists\" (\"DclID\", \"DclName\", \"DclDescriptor\", \"DclParent\", \"DclNumber\") "
            "values (50, 'ساري المفعول', 13, 0, 1), (60, 'عاجل', 16, 0, 1), (61, 'سري', 16, 0, 2)");
        // Group 21 lists 14 before 11 on purpose. A test that expects 11 first then shows that the
        // order comes from the ids and not from the stored array. Group 23 also names 11, but
        // under another guid.
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
            "(21, 'بيانات العقد', 'Archives', '{14,11}'), (22, 'التواريخ', 'Archives', '{12}'), "
            "(23, 'Workflow only', 'Workflow', '{11}')");
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocVersion\") values (" + cLeaseText +
            ", 'عقد إيجار المستودع', 0, 2), (" + std::to_string(cPermit) + ", 'رخصة البلدية', 0, 3)");
        // The rows are inserted out of order: number 2 of version 2 comes before its numbers 0 and
        // 1, so a read that does not sort by "DscdNumber" would show it. The 'Contacts' row has
        // the lease's id and version 2 as well, so only the test on "DscdGuid" keeps descriptor 15
        // out of the document.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values "
            "('Documents', 1, " +
            cLeaseText +
            ", 0, 11, 'ع-2023/9'), "
            "('Documents', 2, " +
            cLeaseText +
            ", 2, 14, ''), "
            "('Documents', 2, " +
            cLeaseText +
            ", 0, 13, '50'), "
            "('Documents', 2, " +
            cLeaseText +
            ", 1, 11, 'ع-2024/17'), "
            "('Documents', 2, " +
            cLeaseText +
            ", 3, 16, '{60,61}'), "
            "('Documents', 1, " +
            std::to_string(cPermit) +
            ", 0, 11, 'قديم'), "
            "('Contacts', 2, " +
            cLeaseText + ", 0, 15, 'another owner')");
        // A fatal failure here keeps the test body from running, so the tests may use vqeSession()
        // and the agent without checking them again.
        ASSERT_NE(LogInManager(), nullptr);
        ASSERT_NE(vqrAgent(), nullptr);
    }
    // The log-in listed the firm among the recent connections, which a later
    // start-up of the client in this process would offer.
    void TearDown() override {
        vqetest::TScreensTest::TearDown();
        prmEngines::RecentItems()->Clear();
    }

    // The descriptor and value of each row, as "id=text".
    static std::vector<std::string> Rows(const TvqeDscDataGrid& vGrid) {
        // Text is what the grid shows, not what is stored: the list value '50' comes out as its
        // item's name. Checks on the stored form read Data of the row instead.
        std::vector<std::string> rows;
        for (const TvqeDscValueRow& row : vGrid.ValueRows())
            rows.push_back(std::to_string(row.Descriptor) + "=" + row.Text);
        return rows;
    }
    // The stored values of a record, "version:number:descriptor=value", in
    // that order (an empty value is stored as null).
    std::string Stored(const std::string& vGuid, Int64 vID) {
        // Without the coalesce, a null value would turn the whole joined item into null, and
        // string_agg leaves nulls out, so an empty value would look like one never written. With
        // it, descriptor 14 of the lease shows as "2:2:14=".
        return Sql("select string_agg(\"DscdVersion\" || ':' || \"DscdNumber\" || ':' || \"DscdDescriptor\" || '=' || "
                   "coalesce(\"DscdValue\", ''), ' ' order by \"DscdVersion\", \"DscdNumber\") from \"DscData\" "
                   "where \"DscdGuid\" = '" +
                   vGuid + "' and \"DscdID\" = " + std::to_string(vID));
    }

    // As a member of this class it is built before SetUp registers the agent and destroyed after
    // TearDown, so its lifetime covers the whole registration.
    vqetest::TRegisteredTakenBack TakenBack;
};

// The lease is at version 2, so the '2023' text of version 1 must not appear. The rows follow
// "DscdNumber": 13, 11, 14, 16. The empty value of 14 still makes a row.
TEST_F(TvqrGridsTest, ADocumentShowsTheValuesOfItsCurrentVersionInStoredOrder) {
    auto grid = rtl::New<TvqrDocDescriptorsGrid>();
    grid->ReadGrid(cLease, prmClasses::MakeParams());
    EXPECT_EQ(Rows(*grid),
              (std::vector<std::string>{"13=ساري المفعول", "11=ع-2024/17", "14=", "16=[\"عاجل\", \"سري\"]"}));
    EXPECT_EQ(grid->ValueRows()[0].Data, "50") << "a list value keeps its item";
    EXPECT_EQ(grid->ValueRows()[3].Data, "{60,61}") << "and a multi-list value its items";
    EXPECT_EQ(grid->DescriptorCol()->ReadRowValue<std::string>(2), "ملاحظات المدير العام على العقد");
    EXPECT_FALSE(grid->DescriptorCol()->ReadOnly()) << "the user picks the descriptors";
    EXPECT_FALSE(grid->Modified());

    // Each id here must give an empty grid. The permit is the subtle case: it has a stored value,
    // but for version 1, while the document is at version 3. The grid does not fall back to an
    // earlier version.
    const struct {
        Int64 ID;
        const char* Why;
    } empties[] = {{0, "no document"},
                   {-5, "a negative id"},
                   {cPermit, "nothing stored for its current version"},
                   {7000000099, "no such document"}};
    for (const auto& c : empties) {
        SCOPED_TRACE(c.Why);
        // The lease is read first each time so that the grid has four rows to lose. On a fresh
        // grid a read that forgot to clear the old rows would pass unnoticed.
        grid->ReadGrid(cLease, prmClasses::MakeParams());
        grid->ReadGrid(c.ID, prmClasses::MakeParams());
        EXPECT_EQ(grid->ValueRows().size(), 0u);
    }
}

// The grid is filled at version 2 and written after the document has moved to version 3. The
// values land under 3, so the version is the one the database holds at the time of writing, not
// the one that was read.
TEST_F(TvqrGridsTest, ANewVersionStoresANewSetAndLeavesTheEarlierOnes) {
    auto grid = rtl::New<TvqrDocDescriptorsGrid>();
    grid->ReadGrid(cLease, prmClasses::MakeParams());
    // Taken before the version changes, this is the full text for versions 1 and 2. Stored sorts
    // by version first, so the new set can only follow it, and one comparison proves both that the
    // old rows are intact and that the new ones are right.
    const std::string before = Stored("Documents", cLease);
    Run("update \"Documents\" set \"DocVersion\" = 3 where \"DocID\" = " + cLeaseText);
    // A column's setter writes into the active row, so the row is chosen first. Row 1 is
    // descriptor 11. The other three rows are written again unchanged, numbered from 0 in row
    // order.
    grid->SetActiveRow(1);
    grid->ValueCol()->SetAsString("ع-2025/3");
    grid->WriteGrid(cLease, prmClasses::MakeParams());
    EXPECT_EQ(Stored("Documents", cLease), before + " 3:0:13=50 3:1:11=ع-2025/3 3:2:14= 3:3:16={60,61}")
        << "the empty value is stored too, the earlier versions stay";
    EXPECT_EQ(Stored("Contacts", cLease), "2:0:15=another owner");

    // Written whenever the owner writes, changed or not.
    Run("update \"Documents\" set \"DocVersion\" = 4 where \"DocID\" = " + cLeaseText);
    // Reading again after the version moved empties the grid, so what is written next can come
    // only from the group inserted below, not from rows kept from version 3.
    grid->ReadGrid(cLease, prmClasses::MakeParams());
    EXPECT_EQ(grid->ValueRows().size(), 0u) << "version 4 has no values yet";
    grid->InsertDescriptors(22);
    // InsertDescriptors raises the flag, so it is lowered by hand. A write that depended on it
    // would store nothing, and the count below would be 0 instead of 1.
    grid->SetModified(false);
    grid->WriteGrid(cLease, prmClasses::MakeParams());
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdVersion\" = 4 and \"DscdID\" = " + cLeaseText), "1");
    grid->ReadGrid(cLease, prmClasses::MakeParams());
    EXPECT_EQ(Rows(*grid), (std::vector<std::string>{"12="}));
}

// With id 0 the rows come from the group given in the parameters. With a real id they come from
// the stored values. The test goes through both and through a write between them.
TEST_F(TvqrGridsTest, AStageItemStartsFromItsGroupAndSkipsEmptyValues) {
    auto grid = rtl::New<TvqrDurDescriptorsGrid>();
    EXPECT_TRUE(grid->Solid());
    EXPECT_FALSE(grid->ShowFooter());
    EXPECT_EQ(grid->SkinStyle(), sknNone);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // The group travels in the parameters under the name "DscGroup". Without that entry a read of
    // id 0 yields no rows, as the second read shows.
    params->AddValue("DscGroup", TValue::From(Integer(21)));
    grid->ReadGrid(0, params);
    EXPECT_EQ(Rows(*grid), (std::vector<std::string>{"11=", "14="})) << "a new item: the group's, by id";
    grid->ReadGrid(0, prmClasses::MakeParams());
    EXPECT_EQ(grid->ValueRows().size(), 0u) << "no group given";

    grid->ReadGrid(0, params);
    grid->SetActiveRow(0);
    // The text holds a quote and a complete statement. Spliced into the insert, it would end the
    // string early. Bound as a value, it comes back letter for letter, and the read afterwards
    // also shows that the table is still there.
    grid->ValueCol()->SetAsString("موافق عليه'); drop table \"DscData\"; --");
    grid->WriteGrid(cStageItem, params);
    EXPECT_EQ(Stored("DocStageItems", cStageItem), "0:0:11=موافق عليه'); drop table \"DscData\"; --")
        << "the empty value is skipped, version 0, the text bound";
    // The same parameters name group 21 again, yet only 11 comes back. For a stored item the group
    // does not refill the rows, so descriptor 14, skipped as empty on writing, stays gone.
    grid->ReadGrid(cStageItem, params);
    EXPECT_EQ(Rows(*grid), (std::vector<std::string>{"11=موافق عليه'); drop table \"DscData\"; --"}));
}

// Appending neither replaces rows nor looks for duplicates: four rows plus the two of group 21
// make six, with 11 and 14 each present twice.
TEST_F(TvqrGridsTest, AGroupIsAppendedAfterTheRowsThere) {
    auto grid = rtl::New<TvqrDocDescriptorsGrid>();
    grid->ReadGrid(cLease, prmClasses::MakeParams());
    grid->InsertDescriptors(0);
    EXPECT_EQ(Rows(*grid).size(), 4u);
    EXPECT_FALSE(grid->Modified()) << "group 0 changes nothing";

    std::vector<std::string> expected = Rows(*grid);
    // The expected tail is built from the session's own list for the group, so the test fixes that
    // the grid follows that list's order without stating the order a second time.
    for (const auto& [id, name] : vqeSession()->BuildDscGroupItems(21))
        expected.push_back(std::to_string(id) + "=");
    ASSERT_EQ(expected.size(), 6u);
    grid->InsertDescriptors(21);
    EXPECT_EQ(Rows(*grid), expected) << "11 and 14 again, though present";
    EXPECT_TRUE(grid->Modified());
    EXPECT_EQ(grid->DescriptorCol()->ReadRowValue<std::string>(5), vqeSession()->BuildDscGroupItems(21)[1].second);
}

// The menu is observed through the holder's handler: each item added is copied into a vector, and
// the checks then look for the "DscGroups" submenu and for the items that name it as their parent.
TEST_F(TvqrGridsTest, TheMenuOffersTheArchivesGroupsUnlessReadOnly) {
    struct TAdded {
        std::string Caption, Name, Parent;
        Int64 Tag;
        TNotifyEvent OnClick;
    };
    std::vector<TAdded> added;
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The handler the process had comes back: the main window's menus go through it.
    const struct TScope {
        // Read while the object is being built, before the test installs its own handler. As scope
        // is declared after added, it is destroyed first, so the lambda that refers to added is
        // out of the holder before the vector goes, also when an ASSERT leaves early.
        TOnAddMenuItem Previous = prmEngines::MenuHolder()->OnAddMenuItem();
        ~TScope() { prmEngines::MenuHolder()->SetOnAddMenuItem(Previous); }
    } scope;
    holder->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        // The fields are copied, the click handler included, so that the checks and the click can
        // come after the menu is built.
        added.push_back({Item->Caption, Item->Name, Item->ParentName, Item->Tag, Item->OnClick});
    });
    const auto groupItems = [&] {
        // Tag carries the group's id, which makes "21:" in front of the caption. Items under other
        // parents are left out, so further entries in the grid's menu do not disturb the
        // comparison.
        std::vector<std::string> items;
        for (const TAdded& item : added)
            if (item.Parent == "DscGroups") items.push_back(std::to_string(item.Tag) + ":" + item.Caption);
        return items;
    };
    const auto hasSubmenu = [&] {
        return std::any_of(added.begin(), added.end(), [](const TAdded& Item) { return Item.Name == "DscGroups"; });
    };

    auto grid = rtl::New<TMenuDocDescriptorsGrid>();
    grid->ReadGrid(cLease, prmClasses::MakeParams());
    grid->BuildGridMenu();
    ASSERT_TRUE(hasSubmenu());
    const auto submenu =
        std::find_if(added.begin(), added.end(), [](const TAdded& Item) { return Item.Name == "DscGroups"; });
    EXPECT_EQ(submenu->Caption, prmLangs::_("واصفات"));
    EXPECT_EQ(groupItems(), (std::vector<std::string>{"21:بيانات العقد", "22:التواريخ"}))
        << "the names shown as stored, the workflow group not offered";
    const auto dates = std::find_if(added.begin(), added.end(), [](const TAdded& Item) { return Item.Tag == 22; });
    ASSERT_NE(dates, added.end());
    // Calling the copied handler does what a click on group 22 does. It appends that group's
    // single descriptor, hence "12=" as the last row.
    dates->OnClick(nullptr);
    EXPECT_EQ(Rows(*grid).back(), "12=");

    // Clearing the vector ends the iterators submenu and dates, so neither may be used below this
    // point.
    added.clear();
    grid->SetReadOnly(true);
    grid->BuildGridMenu();
    EXPECT_FALSE(hasSubmenu()) << "read-only";

    added.clear();
    // All three groups move to the other guid, and a new grid builds the menu. The submenu itself
    // does not depend on there being groups: it is still added, only with nothing beneath it.
    Run("update \"DscGroups\" set \"DcgGuid\" = 'Workflow'");
    auto other = rtl::New<TMenuDocDescriptorsGrid>();
    other->ReadGrid(cLease, prmClasses::MakeParams());
    other->BuildGridMenu();
    EXPECT_TRUE(hasSubmenu());
    EXPECT_TRUE(groupItems().empty()) << "no group of \"Archives\"";
}

TEST_F(TvqrGridsTest, AConditionsGridHasAComparisonAndTheArchivesDescriptors) {
    auto grid = rtl::New<TvqrSQLDescriptorsGrid>();
    grid->ReadGrid(cLease, prmClasses::MakeParams());
    EXPECT_FALSE(grid->Solid());
    ASSERT_NE(grid->CompareCol(), nullptr);
    EXPECT_EQ(grid->CompareCol()->Name(), "CompareCol");
    EXPECT_EQ(grid->CompareCol()->Width(), 120);
    EXPECT_EQ(grid->DescriptorCol()->DscGuids(), (std::vector<std::string>{"Archives"}));
    // The comparison is set on row 1 and read from item 1 of the list, which shows that the list
    // keeps the rows' positions and takes each one's comparison along.
    grid->SetActiveRow(1);
    grid->CompareCol()->SetAsData(5);
    EXPECT_EQ(grid->CreateVQLDscDataList()->Items(1)->Compare(), 5);
}

TEST_F(TvqrGridsTest, TheTypeCellBoxesAndColumnsShowTheDocumentsTypes) {
    // Type 0 is the odd one: its cell has a caption and still counts as empty. Type 77 is the
    // reverse, a number without a caption whose cell is not empty.
    const struct {
        Integer Type;
        const char* Caption;
        bool Empty;
    } cells[] = {{0, "نص", true},       {1, "منطقي", false},  {4, "وقت", false}, {100, "لائحة", false},
                 {200, "متعدد", false}, {300, "عنصر", false}, {77, "", false}};
    auto table = rtl::New<TvqrDescriptorsGrid>();
    table->SetActiveRow(0);
    for (const auto& c : cells) {
        SCOPED_TRACE(c.Type);
        table->DscTypeCol()->SetAsInteger(c.Type);
        // The cast checks that the column makes cells of its own class. A plain cell would give
        // null here, and the caption checks would have nothing to work on.
        auto* cell = dynamic_cast<TvqrDSCTypeCell*>(table->DscTypeCol()->GetForceCells(0));
        ASSERT_NE(cell, nullptr);
        // An empty caption is compared as it is and not passed through the translation, so the
        // unknown type must show exactly nothing.
        EXPECT_EQ(cell->DisplayText(), *c.Caption ? prmLangs::_(c.Caption) : "");
        EXPECT_EQ(cell->IsEmpty(), c.Empty);
    }

    TvqrDSCTypeBox types;
    EXPECT_EQ(types.FieldText(), "DscType");
    EXPECT_EQ(types.ItemIndex(), 0);
    std::vector<Int64> offered;
    for (Integer i = 0; i < types.Count(); ++i)
        offered.push_back(types.Items()->Items(i)->Tag());
    // Up to 4 the position and the tag agree, but position 5 has tag 100. Code that picks a type
    // must therefore go by tag and not by index.
    EXPECT_EQ(offered, (std::vector<Int64>{0, 1, 2, 3, 4, 100})) << "200 and 300 not offered";
    EXPECT_EQ(types.Items()->Items(4)->Text(), prmLangs::_("وقت"));
    EXPECT_EQ(types.Items()->Items(4)->Name(), "dscTypeTime");

    TvqrDCTOperationBox operations;
    EXPECT_EQ(operations.FieldText(), "DctOperation");
    EXPECT_EQ(operations.ItemIndex(), 0);
    ASSERT_EQ(operations.Count(), 3);
    const char* captions[] = {"", "فتح ملف", "قراءة الماسح"};
    // Unlike the type box, these entries have no names, and the tag equals the position. The first
    // entry is a blank one.
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(operations.Items()->Items(i)->Text(), *captions[i] ? prmLangs::_(captions[i]) : "");
        EXPECT_EQ(operations.Items()->Items(i)->Tag(), i);
        EXPECT_EQ(operations.Items()->Items(i)->Name(), "");
    }

    // The type column edits through the box: it opens on the cell's type,
    // and the chosen type goes back into the cell.
    table->SetDscClass(5);
    // Class 5 must have given its three rows, since the steps below work on row 1, which is
    // descriptor 12 with type 3.
    ASSERT_GE(table->RowCount(), 3);
    table->SetCurCell(1, table->DscTypeCol()->VisibleIndex(), false, false);
    ASSERT_TRUE(table->OpenEdit(eaReturn, 0));
    TvqrDSCTypeBox* box = table->DscTypeCol()->EditControl();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Tag(), 3) << "the date row";
    // Selecting changes only the box. The cell takes 4 when the editor is closed with true, which
    // the last check reads from the cell itself.
    ASSERT_TRUE(box->SelectByTag(4));
    ASSERT_TRUE(table->CloseEdit(true, gmNone));
    EXPECT_EQ(table->DscTypeCol()->GetForceCells(1)->GetAsInteger(), 4);

    // A default column opens nothing.
    auto grid = rtl::New<TvqeGrid>();
    auto* column =
        TprmCustomColumn::AutoCreate<TvqrDSCDefaultDBColumn>(grid.get(), "Default", "القيمة الافتراضية", 100, "");
    // The row is given a value first, so the refusal to open is not owed to an empty or missing
    // cell. The column then has no edit control at all, not merely a hidden one.
    grid->SetActiveRow(0);
    column->SetAsString("x");
    grid->SetCurCell(0, column->VisibleIndex(), false, false);
    EXPECT_FALSE(grid->OpenEdit(eaReturn, 0));
    EXPECT_EQ(column->EditControl(), nullptr);
}

TEST_F(TvqrGridsTest, TheDescriptorsOfOneClassAreEditedInATable) {
    // Gathers the messages that the table would show, so that the failed check below can be read
    // from boxes.Boxer->Messages.
    const prmtablegridtest::TBoxerScope boxes;
    auto table = rtl::New<TvqrDescriptorsGrid>();
    table->ReadGrid();
    // An empty table may still have one blank row, so the count alone is not decisive. The tag 0
    // of row 0 shows that no descriptor was read into it.
    EXPECT_LE(table->RowCount(), 1) << "class 0 reads nothing";
    EXPECT_EQ(table->Columns()->GetRowsTag(0), 0);

    // Setting the class reads the table again, with no ReadGrid call needed. A row's tag is its
    // descriptor's id, so rows 0 and 2 give 11 and 13.
    table->SetDscClass(5);
    ASSERT_EQ(table->RowCount(), 3);
    EXPECT_EQ(table->Columns()->GetRowsTag(0), 11);
    EXPECT_EQ(table->Columns()->GetRowsTag(2), 13);
    table->SetDscClass(6);
    ASSERT_EQ(table->RowCount(), 2);
    // Row 1 of class 6 belongs to "Materials", not to "Archives": this table picks by class alone.
    EXPECT_EQ(table->DscNameCol()->ReadRowValue<std::string>(1), "Materials only");

    // Row 2 lies just past the two rows read, so filling it starts a new descriptor. It has a type
    // but an empty name, and the check must refuse it with a message.
    table->SetActiveRow(2);
    table->DscNameCol()->SetAsString("");
    table->DscTypeCol()->SetAsInteger(2);
    EXPECT_FALSE(table->CheckRow(2));
    ASSERT_FALSE(boxes.Boxer->Messages.empty());
    EXPECT_NE(boxes.Boxer->Messages.back().find("يجب تحديد الاسم"), std::string::npos);

    table->SetActiveRow(2);
    table->DscNameCol()->SetAsString("رقم الصك");
    ASSERT_TRUE(table->CheckRow(2));
    table->PostRow(2);
    // Posting puts the new id into the row's tag, and the queries below depend on that to find the
    // row.
    const Int64 id = table->Columns()->GetRowsTag(2);
    ASSERT_NE(id, 0) << "from the sequence";
    EXPECT_TRUE(id < 11 || id > 15) << id;
    const std::string where = " from \"Descriptors\" where \"DscID\" = " + std::to_string(id);
    // The name and type come from the cells. The class 6 was never typed in: it comes from the
    // class the table was set to.
    EXPECT_EQ(Sql("select \"DscName\" || ':' || \"DscType\" || ':' || \"DscClass\"" + where), "رقم الصك:2:6");

    // Renamed, the row keeps its class.
    table->SetActiveRow(0);
    table->DscNameCol()->SetAsString("ملاحظات");
    table->PostRow(0);
    EXPECT_EQ(Sql("select \"DscName\" || ':' || \"DscClass\" from \"Descriptors\" where \"DscID\" = 14"), "ملاحظات:6");
}

// The card is found in the seed list under the name "DescriptorsCard", so a recording seed under
// that name shows which id the click passes on.
TEST_F(TvqrGridsTest, TheIndicatorOpensTheDescriptorsCardOfItsRow) {
    std::vector<Int64> opened;
    auto seed = rtl::New<TRecordingCardSeed>(std::string("DescriptorsCard"));
    seed->Opened = &opened;
    // The list takes ownership, and listed is only a pointer into it. The scope object removes the
    // seed at the end, before opened is destroyed, so the list never holds a seed that points at a
    // dead vector.
    TSeedItem* listed = prmEngines::SeedList()->AddNew(std::move(seed));
    const struct TScope {
        TSeedItem* Seed;
        ~TScope() { (void)prmEngines::SeedList()->Remove(Seed); }
    } scope{listed};
    auto table = rtl::New<TClickDescriptorsGrid>();
    table->SetDscClass(5);
    ASSERT_EQ(table->RowCount(), 3);
    // Row 1 of class 5 is descriptor 12, and row 7 is beyond the three rows. One recorded id after
    // two clicks shows that the second was ignored and did not fall back to another row.
    table->DoIndicatorClick(1, nullptr, TPoint{0, 0});
    table->DoIndicatorClick(7, nullptr, TPoint{0, 0});
    EXPECT_EQ(opened, (std::vector<Int64>{12})) << "a row past the end opens nothing";
}

TEST_F(TvqrGridsTest, ATemplatesItemsAreNumberedInRowOrderWithoutTheNamelessOnes) {
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (31, 'عقد', 'Documents')");
    Run("insert into \"DocTemplates\" (\"DcpID\", \"DcpName\") values (41, 'ملف موظف')");
    // Number 1 is inserted before number 0, so the grid has to sort to show them in order. The
    // item without a document type covers the null case.
    Run("insert into \"DcpItems\" (\"DptmMaster\", \"DptmNumber\", \"DptmName\", \"DptmDocType\", \"DptmDscGroup\") "
        "values (41, 1, 'الهوية', null, 22), (41, 0, 'العقد', 31, 21)");
    auto grid = rtl::New<TvqrDcpItemsGrid>();
    grid->ReadGrid(41, prmClasses::MakeParams());
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->DptmNameCol()->ReadRowValue<std::string>(0), "العقد");
    // The cell keeps two things: its data is the type's id, 31, and its text is the type's name.
    // The group column is checked by its text.
    EXPECT_EQ(grid->DptmTypeCol()->GetCells(0)->GetAsData(), 31);
    EXPECT_EQ(grid->DptmTypeCol()->ReadRowValue<std::string>(0), "عقد");
    EXPECT_EQ(grid->DptmDscGroupCol()->ReadRowValue<std::string>(1), "التواريخ");
    EXPECT_TRUE(grid->RowsMovable());

    // A nameless row between them is not written and takes no number.
    grid->SetActiveRow(2);
    grid->DptmNameCol()->SetAsString("الشهادات");
    grid->SetActiveRow(1);
    grid->DptmNameCol()->SetAsString("");
    // Set by hand so that the write does not hinge on whether the cell changes above raised the
    // flag.
    grid->SetModified(true);
    grid->WriteGrid(41, prmClasses::MakeParams());
    // The ids are cast to text and null is spelled out, because one null part would drop its whole
    // item from the joined string. The new item has neither type nor group and must still appear.
    EXPECT_EQ(Sql("select string_agg(\"DptmNumber\" || ':' || \"DptmName\" || ':' || coalesce(\"DptmDocType\"::text, "
                  "'null') || ':' || coalesce(\"DptmDscGroup\"::text, 'null'), ' ' order by \"DptmNumber\") from "
                  "\"DcpItems\" where \"DptmMaster\" = 41"),
              "0:العقد:31:21 1:الشهادات:null:null");

    auto* edit = dynamic_cast<TvqrDocTypesEdit*>(grid->DptmTypeCol()->CreateEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->FilterGuid, "Documents") << "the documents' types only";
}

// A document's descriptors as the client shows them, in the language the
// local option gives, the store of the build loaded: the descriptor column
// on the reading side.
TEST_F(TvqrGridsTest, PicturesInTheLanguagesDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    // The empty language stands for the default, which reads from right to left. The two
    // directions are told apart by a flag, since each check below compares a condition with it.
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Name;
    } cases[] = {{"", true, "vqr-doc-descriptors-rtl.png"}, {"English", false, "vqr-doc-descriptors-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made before the languages are loaded, since loading takes the language it sets. It lives
        // for one turn of the loop, so the second case starts with its own.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        EXPECT_EQ(Application()->BiDiMode() == bdRightToLeft, c.RightToLeft);
        auto grid = rtl::New<TvqrDocDescriptorsGrid>();
        grid->SetName("vqrDescriptorsGrid");
        grid->SetShowCaption(true);
        grid->SetCaption(prmLangs::_("الواصفات"));
        grid->SetBounds(0, 0, 520, 190);
        grid->ReadGrid(cLease, prmClasses::MakeParams());
        // Adds one row to the four stored ones, so the picture also shows a descriptor that has no
        // value yet. The count of 5 is checked before cells are measured.
        grid->InsertDescriptors(22);
        ASSERT_EQ(grid->RowCount(), 5);
        EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft) << "the grid reads in the language's direction";
        const TRect descriptor = grid->GetCellRect(0, grid->DescriptorCol()->VisibleIndex());
        const TRect value = grid->GetCellRect(0, grid->ValueCol()->VisibleIndex());
        // Both rectangles are of row 0, so only the columns' places differ: the descriptor lies to
        // the right of the value from right to left, and to its left otherwise.
        EXPECT_EQ(descriptor.Left > value.Left, c.RightToLeft);
        vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, c.Name);
        vqetest::ExpectShownHeadings(*grid);
    }
}

} // namespace
