// The stock grid base and look-up columns on a firm database of the test
// PostgreSQL with the stock schema.
#include "modules/stock/grids/stcGrids.h"

#include "modules/stock/tests/stcMaterialsFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The columns' editors opened to the test.
class TstcGrBtmCol : public TBtmElementCol {
public:
    using TBtmElementCol::CreateDataEdit;
};
// The using-declaration only makes the inherited method public. Nothing is overridden, so the test
// calls the column's own code.
class TstcGrCategoriesCol : public TCategoriesCol {
public:
    using TCategoriesCol::CreateDataEdit;
};
class TstcGrUnityCol : public TUnityCol {
public:
    using TUnityCol::CreateDataEdit;
};
class TstcGrPricesCol : public TPricesCol {
public:
    using TPricesCol::CreateDataEdit;
};

// The ids of the material panels asked for, in order.
struct TstcGrPanels : IEventer {
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        // Params is tested before it is read, so an event without parameters is passed over, as is
        // one without a UID. The handled flag is left as it came.
        if (EventName == "evntShowInfo" && Params && Params->IsExist("UID"))
            IDs.push_back(Params->GetParam("UID")->GetAsString());
    }
    std::vector<std::string> IDs;
};

// Runs queued calls until none is left, including those that a queued call adds in its turn.
void stcGrDrain() {
    while (rtl::ProcessPending()) {
    }
}

class TstcGridsTest : public stctest::TstcMaterialsFirmTest {
public:
    // The queue is emptied first because the base clears the sessions, and a call still waiting
    // could then run without the session it was queued under.
    void TearDown() override {
        stcGrDrain();
        stctest::TstcMaterialsFirmTest::TearDown();
    }
};

} // namespace

// A plain TEST, since MatCodeOf works on the text alone and needs no firm database.
TEST(stcGrids, TheCodeOfAMaterialCellIsTheTextBeforeTheEnDash) {
    const struct {
        const char* Text;
        const char* Code;
    } cases[] = {
        {"03 \xE2\x80\x93 سكر", "03"},
        {"  A-17  ", "A-17"},                              // a hyphen is no en dash
        {"\"03 \xE2\x80\x93 x\" \xE2\x80\x93 سكر", "03 \xE2\x80\x93 x"}, // a quoted dash stays
        {"\xE2\x80\x93 سكر", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(stcGrids::MatCodeOf(c.Text), c.Code);
    }
}

// The codes come from the shared firm: '03' belongs to material 3 and '04' to material 4. Row 1
// starts with id 0 and the code 03, so it must end with id 3, while row 0 keeps its 4 although its
// text says 03.
TEST_F(TstcGridsTest, FixDataLooksUpCodesOfCellsWithoutAnId) {
    auto grid = rtl::New<TstcDBGrid>();
    auto* column = TprmCustomColumn::AutoCreate<TBtmElementCol>(grid.get(), "colBtmElement", "BtmElement", 200, "");
    const struct {
        const char* Text;
        Int64 Data;
        Int64 Fixed;
    } rows[] = {
        {"04 \xE2\x80\x93 سكر", 4, 4},  // an id stays, even with another material's text
        {"03 \xE2\x80\x93 سكر", 0, 3},  // the code before the dash
        {" 04 ", 0, 4},                  // no dash: the whole trimmed text
        {"", 0, 0},                      // empty: skipped
        {"99 \xE2\x80\x93 لا شيء", 0, 0}, // no such code
    };
    TprmIntegerList list;
    for (Integer row = 0; row < Integer(std::size(rows)); ++row) {
        TprmGridCell* cell = column->GetForceCells(row);
        cell->SetAsString(rows[row].Text);
        cell->SetAsData64(rows[row].Data);
        list.Add(row);
    }
    list.Add(40); // a row the grid does not have
    // The list holds rows 0 to 4 and 40. Only the first five were given cells, so the call must
    // also get past a row without one.
    column->FixData(list);
    for (Integer row = 0; row < Integer(std::size(rows)); ++row) {
        SCOPED_TRACE(rows[row].Text);
        EXPECT_EQ(column->GetCells(row)->GetAsData64(), rows[row].Fixed);
        EXPECT_EQ(column->GetCells(row)->GetAsString(), rows[row].Text) << "the text stays";
    }
}

TEST_F(TstcGridsTest, TheMaterialPanelFollowsRowsOnlyWhileTheGridHasTheFocus) {
    auto listener = std::make_shared<TstcGrPanels>();
    prmEngines::Eventer()->Add(listener);
    // Events queued before this point are delivered and dropped, so the list starts empty for the
    // steps below.
    stcGrDrain();
    listener->IDs.clear();
    auto form = std::make_unique<TCustomForm>();
    form->SetBounds(0, 0, 400, 300);
    auto edit = std::make_unique<TprmEdit>();
    edit->SetParent(form.get());
    edit->SetBounds(0, 0, 100, 24);
    auto grid = rtl::New<TstcDBGrid>();
    grid->SetParent(form.get());
    grid->SetBounds(0, 30, 380, 250);
    auto* column = TprmCustomColumn::AutoCreate<TBtmElementCol>(grid.get(), "colBtmElement", "BtmElement", 200, "");
    // Rows 0, 1 and 2 get the ids 3, 4 and 0, so each recorded id tells which row asked for the
    // panel.
    for (Integer row = 0; row < 3; ++row) column->GetForceCells(row)->SetAsData64(row == 2 ? 0 : 3 + row);
    form->Show();
    edit->SetFocus();
    Application()->ProcessMessages();
    ASSERT_FALSE(grid->Focused());
    grid->SetCurRow(1);
    stcGrDrain();
    EXPECT_TRUE(listener->IDs.empty()) << "not focused: no panel";
    grid->SetFocus();
    Application()->ProcessMessages();
    ASSERT_TRUE(grid->Focused());
    stcGrDrain();
    // Gaining the focus may itself ask for a panel. Clearing here leaves only the two row moves to
    // be compared.
    listener->IDs.clear();
    // Both moves come before the queue is drained, so the expected pair also shows that the second
    // request does not replace the first.
    grid->SetCurRow(0);
    grid->SetCurRow(2);
    stcGrDrain();
    EXPECT_EQ(listener->IDs, (std::vector<std::string>{"3", "0"})) << "each row's material, 0 for an empty row";
    prmEngines::Eventer()->Remove(listener.get());
    form->Hide();
    // The grid is freed while its parent form still exists. The edit and then the form follow at
    // the end of the scope.
    grid.reset();
}

TEST_F(TstcGridsTest, PricesAreReadOncePerGrid) {
    Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'جملة'), (2, 'تجزئة')");
    auto grid = rtl::New<TstcDBGrid>();
    TPrices& first = grid->Prices();
    EXPECT_EQ(first.Count(), 2);
    // This row is in the table before the second call, so a count still at 2 shows that the first
    // reading is reused.
    Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (3, 'محسوب')");
    TPrices& second = grid->Prices();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.Count(), 2) << "kinds added later are not seen";
}

TEST_F(TstcGridsTest, TheColumnsOpenTheirEditsSetFromTheirFields) {
    TstcGrBtmCol materials;
    materials.SetMatGroup(31);
    materials.SetDirection(-1);
    std::unique_ptr<TprmCustomEdit> made = materials.CreateDataEdit();
    auto* material = dynamic_cast<TExBtmElementsEdit*>(made.get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Leach(), lchChilds);
    EXPECT_EQ(material->MatGroup(), 31);
    EXPECT_EQ(material->Diretion(), -1);
    EXPECT_TRUE(material->HideAssets());
    EXPECT_TRUE(material->HideInactive);
    materials.SetShowAssets(true);
    // Assigning to made frees the first edit, so the material pointer must not be used from here
    // on.
    made = materials.CreateDataEdit();
    // A cast to a reference throws on a wrong type, so it needs no null check like the pointer
    // casts.
    EXPECT_FALSE(dynamic_cast<TExBtmElementsEdit&>(*made).HideAssets());
    EXPECT_EQ(materials.ChainGuid(), "Materials");

    TstcGrCategoriesCol categories;
    categories.SetBtmElement(3);
    categories.SetParentID(41);
    made = categories.CreateDataEdit();
    auto* category = dynamic_cast<TCategoriesEdit*>(made.get());
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->Leach(), lchChilds) << "leaf categories only";
    EXPECT_EQ(category->BtmElement(), 3);
    EXPECT_EQ(category->ParentID, 41);

    TstcGrUnityCol units;
    units.SetBtmElement(4);
    made = units.CreateDataEdit();
    EXPECT_EQ(dynamic_cast<TUnityEdit&>(*made).BtmElement(), 4);
    TstcGrPricesCol prices;
    made = prices.CreateDataEdit();
    // The whole set is compared, so any further member beside plManual would fail.
    EXPECT_EQ(dynamic_cast<TPricesEdit&>(*made).PriceLeach(), TPricesLeach{plManual});

    TstcDescriptorCol descriptors;
    EXPECT_EQ(descriptors.DscGuids(), (std::vector<std::string>{"Materials"}));
}
