// Record filters and the filter rows' object text, run against a firm
// database of the test PostgreSQL.
#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/vqeFilters.h"
#include "core/screens/vqeFiltersGrid.h"
#include "core/screens/vqeDscEdits.h"

#include "platform/toolkit/tkForms.h"

#include <QDir>
#include <QImage>

#include <cstdlib>

#include "core/model/tests/vqeFirmDatabase.h"

#include "base/commons/kvFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// The contacts' descriptor filter of a module.
class TTestContactsFilter : public TvqeCustomDscFilter {
public:
    // Registry lookups by class name and the saved object text both go through this name, so it
    // has to match the C++ class exactly for a row to come back as a TTestContactsFilter.
    std::string ClassName() const override { return "TTestContactsFilter"; }

protected:
    // FilterID 90 is what the tests pass to CreateFilters. It returns as the last part of a
    // filter's name, as in "Dsc.2.90", and as the Tag of a criterion, while FilterName becomes the
    // bracketed part of the caption.
    void DoInitSQLFilterData(TSQLFilterData& Data) const override {
        Data.Name = "Contacts";
        Data.FilterID = 90;
        Data.FilterName = "ContactsDsc";
    }
    // Ties the filter to descriptors whose DscGuids hold "Contacts". Of the rows that SetUp
    // inserts these are 2 and 5; descriptor 3 carries Materials alone and is not offered.
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override { Guids.push_back("Contacts"); }
};

// The constructor of this file-level object runs during static initialisation, so the class is
// already registered when the first test asks the registry for ID 90.
struct TTestRegistrar {
    TTestRegistrar() { prmSQL::RegisterSQLFilters<TTestContactsFilter>(); }
} testRegistrar;

// Looks the same registry up in two ways: by FilterID to compare the data of an entry, then by
// class name to compare the positions of the entries.
TEST(vqeFilters, RegisteredInOrder) {
    const TSQLFilterClasses& classes = prmSQL::SQLFilterClasses();
    const struct {
        const char* ClassName;
        Integer FilterID;
        const char* Name;
        const char* EditClass;
    } cases[] = {
        {"TvqeIDsFilter", 10, "IDs", "TprmEdit"},
        {"TvqeMunimentFilter", 11, "Muniment", "TvqeMunimentsEdit"},
        {"TvqeMunGroupFilter", 12, "MunGroup", "TvqeMunGroupsEdit"},
        {"TvqeMunNumberFilter", 13, "MunNumber", "TprmEdit"},
        {"TvqeUserFilter", 14, "User", "TvqeChildUsersEdit"},
        {"TvqeJurLockedFilter", 15, "JurLocked", "TvqeLockFilterBox"},
        {"TvqeDepartmentFilter", 16, "Department", "TvqeDepartmentsEdit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ClassName);
        const TSQLFilterClasses::TEntry* entry = classes.Find(c.FilterID);
        // Fatal on purpose, because the next lines dereference the entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ClassName, c.ClassName);
        EXPECT_EQ(entry->Data.Name, c.Name);
        EXPECT_EQ(entry->Data.EditClass, c.EditClass);
    }
    // Entries sit in one vector in registration order.
    const TSQLFilterClasses::TEntry* previous = nullptr;
    // The expected order is not the order of the IDs: TvqeJurLockedFilter (15) stands before
    // TvqeMunimentFilter (11). TvqeCustomDscFilter leads the list and is checked by name alone, as
    // the table above has no ID for it.
    for (const char* name : {"TvqeCustomDscFilter", "TvqeIDsFilter", "TvqeJurLockedFilter", "TvqeMunimentFilter",
                             "TvqeMunGroupFilter", "TvqeMunNumberFilter", "TvqeUserFilter", "TvqeDepartmentFilter"}) {
        SCOPED_TRACE(name);
        const TSQLFilterClasses::TEntry* entry = classes.Find(std::string_view(name));
        ASSERT_NE(entry, nullptr);
        // Neighbours in one vector differ by exactly one element, so previous + 1 fails both on a
        // changed order and on a foreign entry in between. The first name has no predecessor to
        // compare with.
        if (previous != nullptr) {
            EXPECT_EQ(entry, previous + 1);
        }
        previous = entry;
    }
}

class TvqeFiltersTest : public ::testing::Test {
protected:
    // Builds a fresh database for each test: table T to filter, elements that give departments a
    // meaning, and descriptors for the test filter.
    void SetUp() override {
        KV_REQUIRE_PG();
        // A fatal failure here leaves SetUp at once and keeps the test body from running without a
        // connection.
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        // T has one column for each condition that Run registers: id, kind, usr, locked, num and
        // elm.
        Connection->Execute("create table \"T\" (\"id\" bigint, \"kind\" integer, \"usr\" integer, "
                            "\"locked\" boolean, \"num\" text, \"elm\" integer)");
        // The values are picked for edge cases: a quote in a number, Arabic text, an elm of 0 that
        // matches no element, and the id 9007199254740993, which is 2^53 + 1 and would turn into
        // ...992 if it ever passed through a double.
        Connection->Execute("insert into \"T\" values (3, 1, 7, true, 'INV-001', 21), (5, 2, 7, false, 'O''Brien', 22), "
                            "(9, 1, 8, true, 'فاتورة ٢', 23), (12, 3, 8, false, 'X', 0), "
                            "(9007199254740993, 2, 9, false, 'big', 21)");
        // Department 4 owns elements 21 and 22, department 6 owns 23. Through elm, rows 3, 5 and
        // 9007199254740993 of T belong to department 4 and row 9 to department 6.
        Connection->Execute("insert into \"Elements\" (\"ElmID\", \"ElmName\", \"ElmDepartment\") values "
                            "(21, 'قسم المبيعات', 4), (22, 'Store', 4), (23, 'Other', 6)");
        // Descriptor 5 lists two guids, so matching has to look inside the array and not compare
        // it as a whole. The types differ too (100 a list, 0 a text with the subtype Phone), which
        // decides the editor in the grid tests.
        Connection->Execute(
            "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
            "(2, 'اللون', 'L', 100, 'List', '', 1, '{Contacts}'), (3, 'Weight', 'W', 2, 'Number', '', 2, "
            "'{Materials}'), (5, 'Mobile', 'M', 0, 'Text', 'Phone', 3, '{Elements,Contacts}')");
        Transaction = Connection->CreateTransaction();
    }
    // The descriptor cache is not part of the fixture and would outlive it. Without the drop the
    // next test could be answered with descriptors of a database that is gone.
    void TearDown() override { vqeDscData::DropDescriptorsCache(); }

    // The ids of "T" the filters keep, ascending, comma-joined.
    std::string Run(const TCustomSQLFilters& Filters) {
        // Each FilterSQL call pairs a column of T with a filter name. Filters whose name is not
        // asked for here, such as "Dsc.2.90", add no condition to the query.
        TSQLGather gather("T");
        gather.RegisterField("id");
        Filters.FilterSQL(gather, "id", "IDs");
        Filters.FilterSQL(gather, "kind", "Muniment");
        Filters.FilterSQL(gather, "usr", "User");
        Filters.FilterSQL(gather, "num", "MunNumber");
        Filters.FilterSQL(gather, "locked", "JurLocked");
        Filters.FilterSQL(gather, "elm", "Department");
        // string_agg yields null over no rows, which coalesce turns into an empty string, so
        // "nothing kept" can be compared like any other result. Ordering by id before the cast to
        // text puts 9 ahead of 12.
        return Scalar(*Connection, "select coalesce(string_agg(id::text, ',' order by id), '') from (" +
                                       gather.MakeSelectSQL().str() + ") q");
    }

    // Members are destroyed in reverse order: first the transaction, then its connection, then the
    // database. Keep this order of declaration.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

// One filter row as a user could fill it: Text is the typed text, DataString the chosen value,
// Compare the tag of the comparison. The cases use 0 for the default, 4 for "<=" and 5 for
// "differs".
struct TRow {
    const char* ClassName;
    std::string Text;
    std::string DataString;
    Integer Compare;
};

// Each case builds a list of filters by class name, runs it against T and compares the ids that
// remain.
TEST_F(TvqeFiltersTest, ConditionsPerClass) {
    // Every id of T, which is the result when a filter adds no condition.
    const std::string all = "3,5,9,12,9007199254740993";
    // Ranges may be open on one side: "12-" keeps 12 and above, "-9" keeps up to 9. Text and data
    // of one ID filter are joined by or, so "9-12" with data "3" gives 3,9,12. For the lock 1
    // means locked, -1 unlocked and 0 no condition. A department without elements keeps no row at
    // all, while one compared with 5 also keeps row 12, whose elm is 0.
    const struct {
        const char* Name;
        std::vector<TRow> Rows;
        std::string Expected;
    } cases[] = {
        {"ids from", {{"TvqeIDsFilter", "12-", "", 0}}, "12,9007199254740993"},
        {"ids to", {{"TvqeIDsFilter", "-9", "", 0}}, "3,5,9"},
        {"ids zero to", {{"TvqeIDsFilter", "0-9", "", 0}}, "3,5,9"},
        {"ids between", {{"TvqeIDsFilter", " 5-9 ", "", 0}}, "5,9"},
        {"ids one", {{"TvqeIDsFilter", "5", "", 0}}, "5"},
        {"ids words add nothing", {{"TvqeIDsFilter", "abc", "", 0}}, all},
        {"ids data and range: or", {{"TvqeIDsFilter", "9-12", "3", 0}}, "3,9,12"},
        {"ids data compared", {{"TvqeIDsFilter", "", "9", 4}}, "3,5,9"},
        {"one name twice: or", {{"TvqeMunimentFilter", "", "1", 0}, {"TvqeMunimentFilter", "", "3", 0}}, "3,9,12"},
        {"two names: and", {{"TvqeMunimentFilter", "", "1", 0}, {"TvqeUserFilter", "", "8", 0}}, "9"},
        {"data 0 adds nothing", {{"TvqeUserFilter", "", "0", 0}}, all},
        {"kind differs", {{"TvqeMunimentFilter", "", "2", 5}}, "3,9,12"},
        {"number contains, quote kept", {{"TvqeMunNumberFilter", "O'B", "", 0}}, "5"},
        {"number in Arabic", {{"TvqeMunNumberFilter", "فاتورة", "", 0}}, "9"},
        {"locked", {{"TvqeJurLockedFilter", "", "1", 0}}, "3,9"},
        {"unlocked", {{"TvqeJurLockedFilter", "", "-1", 0}}, "5,12,9007199254740993"},
        {"lock filter 0: all", {{"TvqeJurLockedFilter", "", "0", 0}}, all},
        {"department's elements", {{"TvqeDepartmentFilter", "", "4", 0}}, "3,5,9007199254740993"},
        {"outside the department", {{"TvqeDepartmentFilter", "", "4", 5}}, "9,12"},
        {"department without elements", {{"TvqeDepartmentFilter", "", "77", 0}}, ""},
        {"no session: no group", {{"TvqeMunGroupFilter", "sales", "", 0}}, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new list per case, so that conditions of one case don't narrow the next.
        TvqlFilterDataList filters;
        for (const TRow& row : c.Rows) {
            std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(row.ClassName);
            ASSERT_NE(filter, nullptr);
            filter->SetText(row.Text);
            filter->SetDataString(row.DataString);
            filter->SetCompare(row.Compare);
            // The list takes the filter over; the local pointer is empty from here on, so text,
            // data and compare must be set before.
            filters.Add(std::unique_ptr<TVQLItem>(std::move(filter)));
        }
        EXPECT_EQ(Run(filters), c.Expected);
    }
}

TEST_F(TvqeFiltersTest, DescriptorFiltersOffered) {
    // Loads the cache through the transaction first. CreateFilters gets no transaction and relies
    // on the descriptors that are already loaded.
    vqeDscData::DescriptorsCache(Transaction.get());
    TprmIntegerList ids;
    // 90 expands to one filter per matching descriptor (2 and 5), 10 gives the single IDs filter,
    // and 77 is not registered and is passed over: 2 + 1 + 0 = 3.
    ids.Add(std::vector<Integer>{90, 10, 77});
    std::unique_ptr<TCustomSQLFilters> filters = prmSQL::SQLFilterClasses().CreateFilters(ids);
    ASSERT_EQ(filters->Count(), 3);
    auto* color = dynamic_cast<TTestContactsFilter*>(filters->Items(0));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->ID(), 2);
    // The name is built from the descriptor's id and the FilterID, so two descriptors under the
    // same filter class still have different names.
    EXPECT_EQ(color->Name(), "Dsc.2.90");
    EXPECT_EQ(color->Info().DscName, "اللون");
    EXPECT_EQ(color->Info().DscType, 100);
    // The editor is taken from the descriptor's type, so the test asks the type table for type 100
    // and does not repeat a class name.
    EXPECT_EQ(color->DscEditClass(), vqeDscTypes().EditClass(100));
    EXPECT_EQ(color->Caption(), "[ContactsDsc] اللون");
    EXPECT_EQ(filters->Items(1)->Name(), "Dsc.5.90");
    EXPECT_EQ(filters->Items(2)->Name(), "IDs");

    // The cache answers the same list until it is dropped.
    EXPECT_EQ(vqeDscData::DescriptorsCache(Transaction.get()), vqeDscData::DescriptorsCache());
    // The row is deleted straight in SQL, which the loaded list does not notice. The drop and the
    // reload that follow are what make the change visible to CreateFilters.
    Connection->Execute("delete from \"Descriptors\" where \"DscID\" = 2");
    vqeDscData::DropDescriptorsCache();
    vqeDscData::DescriptorsCache(Transaction.get());
    std::unique_ptr<TCustomSQLFilters> fresh = prmSQL::SQLFilterClasses().CreateFilters(ids);
    // Only descriptor 5 is left for ID 90, and with IDs that makes two filters.
    ASSERT_EQ(fresh->Count(), 2);
    EXPECT_EQ(fresh->Items(0)->Name(), "Dsc.5.90");
}

// Follows descriptor rows in two directions: into the separate list of criteria, and out to object
// text and back.
TEST_F(TvqeFiltersTest, DescriptorRowsBecomeCriteria) {
    TvqlFilterDataList filters;
    // The same row twice, once with descriptor 2 and once with 0. An id of 0 names no descriptor,
    // so that row must give no criterion.
    for (Integer id : {2, 0}) {
        auto dsc = rtl::New<TTestContactsFilter>();
        dsc->SetID(id);
        dsc->SetText("أحمر");
        dsc->SetDataString("10");
        dsc->SetCompare(5);
        filters.Add(std::unique_ptr<TVQLItem>(std::move(dsc)));
    }
    auto kind = prmSQL::SQLFilterClasses().CreateFilter("TvqeMunimentFilter");
    kind->SetDataString("3");
    filters.Add(std::unique_ptr<TVQLItem>(std::move(kind)));

    std::unique_ptr<TvqlDSCDataList> criteria = filters.CreateDscList();
    // Three rows went in and one criterion comes out: the row with id 0 and the Muniment filter
    // are both left aside.
    ASSERT_EQ(criteria->Count(), 1);
    EXPECT_EQ(criteria->Items(0)->ID(), 2);
    EXPECT_EQ(criteria->Items(0)->Value(), "أحمر");
    EXPECT_EQ(criteria->Items(0)->ValueData(), "10");
    EXPECT_EQ(criteria->Items(0)->Compare(), 5);
    EXPECT_EQ(criteria->Items(0)->Tag(), 90);

    // The object text keeps each row's class and the descriptor's id.
    const std::string text = filters.GetAsString();
    TvqlFilterDataList back;
    back.SetAsString(text);
    // The text keeps all three rows, also the one with id 0 that gave no criterion.
    ASSERT_EQ(back.Count(), 3);
    EXPECT_NE(dynamic_cast<TTestContactsFilter*>(back.Items(0)), nullptr);
    EXPECT_EQ(back.Items(0)->ID(), 2);
    EXPECT_EQ(back.Items(0)->Compare(), 5);
    EXPECT_EQ(back.Items(2)->ClassName(), "TvqeMunimentFilter");
    // The data string "3" reads back as the number 3.
    EXPECT_EQ(back.Items(2)->AsData(), 3);
    // Writing the loaded list again gives the same text, so nothing is lost or added by one round
    // trip.
    EXPECT_EQ(back.GetAsString(), text);
}

// A filters grid offering descriptor, ID, lock and number filters.
class TvqeFiltersGridTest : public TvqeFiltersTest {
protected:
    void SetUp() override {
        TvqeFiltersTest::SetUp();
        // A skip or return in the base SetUp ends that function alone. Without this check MakeGrid
        // would run with no Transaction.
        if (IsSkipped()) return;
        tkForms::EnsureApplication();
        Grid = MakeGrid();
    }
    // Loads the descriptors, builds the offered filters from them and drops the cache again.
    // Because of that drop, a grid made later in the same test reads the database anew and sees
    // deleted descriptors as gone.
    std::unique_ptr<TvqeFiltersGrid> MakeGrid() {
        vqeDscData::DescriptorsCache(Transaction.get());
        auto grid = rtl::New<TvqeFiltersGrid>();
        grid->SetBounds(0, 0, 420, 150);
        TprmIntegerList ids;
        // The order fixes the indexes that SetRow takes: 0 is Dsc.2.90, 1 is Dsc.5.90, 2 is IDs, 3
        // is JurLocked and 4 is MunNumber.
        ids.Add(std::vector<Integer>{90, 10, 15, 13});
        grid->FiltersCol()->CreateFilters(ids);
        vqeDscData::DropDescriptorsCache();
        return grid;
    }
    // Row vRow: the offered filter at vIndex with a value.
    void SetRow(TvqeFiltersGrid& vGrid, Integer vRow, Integer vIndex, const std::string& vText,
                const std::string& vData, Integer vCompare) {
        // The row has to be made active first, since the three column setters below take no row
        // and write to the active one.
        vGrid.SetActiveRow(vRow);
        vGrid.FiltersCol()->SetAsData(vIndex);
        // Takes the data before the text, the reverse of this helper's own parameters.
        vGrid.ValueCol()->SetDataStringInfo(vData, vText);
        vGrid.CompareCol()->SetAsData(vCompare);
    }
    std::unique_ptr<TvqeFiltersGrid> Grid;
};

TEST_F(TvqeFiltersGridTest, ColumnsAndOfferedFilters) {
    EXPECT_EQ(Grid->FiltersCol()->Name(), "FilterCol");
    EXPECT_EQ(Grid->FiltersCol()->Title(), "تصفيه");
    EXPECT_EQ(Grid->ValueCol()->Title(), "القيمه");
    EXPECT_EQ(Grid->CompareCol()->Title(), "مقارنه");
    // The compare column is hidden, yet it still stores a value per row, which the round trip
    // below depends on.
    EXPECT_FALSE(Grid->CompareCol()->Visible());
    // Four IDs were passed to MakeGrid, but 90 stands for two descriptors, which makes five.
    ASSERT_EQ(Grid->FiltersCol()->Filters()->Count(), 5);
    EXPECT_EQ(Grid->FiltersCol()->Items().Count(), 5);
    // These tags are the numbers that the tests pass as Compare: 4 is "<=" and 5 is "not equal".
    EXPECT_EQ(Grid->CompareCol()->GetTagName(4), "<=");
    EXPECT_EQ(Grid->CompareCol()->GetTagText(5), "لا يساوي");
}

// Takes three rows through the grid's text into a typed list, a second grid, a grid without
// values, and a grid whose descriptor has been deleted.
TEST_F(TvqeFiltersGridTest, RowsThroughObjectText) {
    SetRow(*Grid, 0, 0, "أحمر", "10", 5); // Dsc.2.90
    SetRow(*Grid, 1, 2, "5-9", "", 0);     // IDs
    SetRow(*Grid, 2, 3, "", "0", 0);       // JurLocked, all
    const std::string text = Grid->VQLString();
    std::unique_ptr<TvqlFilterDataList> rows = Grid->CreateVQLFilterDataList();
    ASSERT_EQ(rows->Count(), 3);
    EXPECT_EQ(rows->Items(0)->ID(), 2);
    EXPECT_EQ(rows->Items(0)->Compare(), 5);
    EXPECT_EQ(rows->CreateDscList()->Count(), 1);
    // The id range alone decides here. The descriptor row has no matching name in Run, and
    // JurLocked with data 0 adds no condition.
    EXPECT_EQ(Run(*rows), "5,9");

    // Loading into a separate grid shows that the text carries everything itself and borrows
    // nothing from the grid that wrote it.
    std::unique_ptr<TvqeFiltersGrid> other = MakeGrid();
    other->SetVQLString(text);
    ASSERT_EQ(other->RowCount(), 3);
    EXPECT_EQ(other->ValueCol()->ReadRowValue<std::string>(0), "أحمر");
    EXPECT_EQ(other->CompareCol()->GetCells(0)->GetAsData(), 5);
    // Empty text with data "0" loads without data.
    EXPECT_EQ(dynamic_cast<const TprmTypedCell*>(other->ValueCol()->GetCells(2))->DataString(), "");
    // Without values: filters chosen, values empty.
    std::unique_ptr<TvqeFiltersGrid> bare = MakeGrid();
    // FiltersVQLString keeps which filter stands in which row but leaves out the values, so the
    // row count stays 3.
    bare->SetVQLString(Grid->FiltersVQLString());
    ASSERT_EQ(bare->RowCount(), 3);
    EXPECT_EQ(bare->FiltersCol()->RowFilter(1)->Name(), "IDs");
    EXPECT_EQ(bare->ValueCol()->ReadRowValue<std::string>(1), "");

    // A deleted descriptor is no longer offered; its stored row is dropped.
    Connection->Execute("delete from \"Descriptors\" where \"DscID\" = 2");
    std::unique_ptr<TvqeFiltersGrid> later = MakeGrid();
    later->SetVQLString(text);
    // Row 0 pointed to Dsc.2.90, which this grid no longer offers, so it has no filter; the list
    // is then built from the other two rows.
    EXPECT_EQ(later->FiltersCol()->RowFilter(0), nullptr);
    EXPECT_EQ(later->CreateVQLFilterDataList()->Count(), 2);
}

TEST_F(TvqeFiltersGridTest, EachRowEditsWithItsFiltersEditor) {
    EXPECT_EQ(Grid->SkinStyle(), sknNone);
    EXPECT_EQ(Grid->ScrollBars(), TprmCustomScrollControl::ssNone);
    EXPECT_TRUE(Grid->ShowCaption());
    // Opens the value cell of a row as the Return key would and hands back its editor, or null
    // when the grid refuses. The previous editor is closed first, so a stale control can't be
    // taken for the new one.
    const auto open = [&](Integer Row) -> TWinControl* {
        Grid->CloseEdit(false, gmNone);
        Grid->SetCurCell(Row, Grid->ValueCol()->VisibleIndex(), false, false);
        return Grid->OpenEdit(eaReturn, 0) ? Grid->ValueCol()->EditControl() : nullptr;
    };
    SetRow(*Grid, 0, 0, "أحمر", "10", 0); // Dsc.2.90, a list descriptor
    SetRow(*Grid, 1, 1, "", "", 0);       // Dsc.5.90, a phone
    SetRow(*Grid, 2, 2, "5-9", "", 0);    // IDs
    SetRow(*Grid, 3, 3, "", "", 0);       // JurLocked
    // Row 4 becomes active without a filter being chosen, which gives open(4) below a row that has
    // nothing to edit.
    Grid->SetActiveRow(4);                // no filter
    auto* list = dynamic_cast<TvqeDscListEdit*>(open(0));
    // The column answers for the current row, which open(0) has just moved to row 0.
    EXPECT_EQ(Grid->FiltersCol()->AsSQLFilter()->Name(), "Dsc.2.90");
    ASSERT_NE(list, nullptr);
    // The editor gets the descriptor of the row's filter and the cell's data "10" as a number.
    EXPECT_EQ(list->Descriptor, 2);
    EXPECT_EQ(list->GetData(), 10);
    TWinControl* phone = open(1);
    ASSERT_NE(phone, nullptr);
    // The cast would also accept a class derived from TprmEdit; comparing the name pins the exact
    // class.
    EXPECT_EQ(dynamic_cast<TprmEdit*>(phone)->ClassName(), "TprmEdit");
    EXPECT_NE(dynamic_cast<TprmEdit*>(open(2)), nullptr);
    EXPECT_NE(dynamic_cast<TvqeLockFilterBox*>(open(3)), nullptr);
    EXPECT_EQ(open(4), nullptr) << "a row without a filter opens nothing";
    Grid->CloseEdit(false, gmNone);

    // The pick list of filters: one item per filter, its index as tag.
    TvqeCustomFiltersEdit edit;
    TprmIntegerList ids;
    // The order of the IDs is kept, so MunNumber becomes item 0 and IDs item 1.
    ids.Add(std::vector<Integer>{13, 10});
    // The list of filters is handed over to the editor, and RebuildItems then makes the items from
    // it.
    edit.SetFilterList(prmSQL::SQLFilterClasses().CreateFilters(ids));
    edit.RebuildItems();
    ASSERT_EQ(edit.Items()->Count(), 2);
    EXPECT_EQ(edit.Items()->Items(0)->Name(), "MunNumber");
    EXPECT_EQ(edit.Items()->Items(1)->Tag(), 1);
    // An item refers to the filter object in the editor's own list, not to a copy.
    EXPECT_EQ(edit.Items()->Items(1)->Data(), edit.Filters()->Items(1));
    EXPECT_FALSE(edit.Locked());
}

// Draws the grid once per direction, checks column order and headings, and saves the picture.
TEST_F(TvqeFiltersGridTest, PicturesInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        std::unique_ptr<TvqeFiltersGrid> grid = MakeGrid();
        if (rtl) grid->SetBiDiMode(bdRightToLeft);
        SetRow(*grid, 0, 0, "أحمر", "10", 0);
        SetRow(*grid, 1, 2, "5-9", "", 0);
        SetRow(*grid, 2, 4, "فاتورة ١٢", "", 0);
        // One fixed pixel format without alpha, so that colours are counted alike on every screen
        // depth.
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        const TRect filter = grid->GetCellRect(0, grid->FiltersCol()->VisibleIndex());
        const TRect value = grid->GetCellRect(0, grid->ValueCol()->VisibleIndex());
        // Left to right the filter column starts left of the value column, and right to left it is
        // mirrored, so the comparison must equal rtl.
        EXPECT_EQ(filter.Left > value.Left, rtl);
        // A blank picture has a single colour; background, lines and text give at least three.
        EXPECT_GE(vqetest::PictureColours(image), 3u) << "the picture is blank";
        vqetest::ExpectShownHeadings(*grid);
        // The variable is optional. Without it the pictures go to the temporary folder of the test
        // run.
        const char* folder = std::getenv("KV_GRID_IMAGES");
        const QString file = QDir(folder ? folder : QString::fromStdString(::testing::TempDir()))
                                 .filePath(rtl ? "filters-grid-rtl.png" : "filters-grid-ltr.png");
        EXPECT_TRUE(image.save(file));
    }
}

} // namespace
