// The stock look-up edits, boxes, price popup, form bases and filter kinds on
// a firm database of the test PostgreSQL with the stock schema.
#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/tests/stcMaterialsFirm.h"

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqePickers.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvTempDir.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The firm of these tests: departments 1001 (the clerk's) and 1002; the
// materials of the shared firm (3 sugar, 4 long rice) and these, all in
// department 1001 but 10; warehouses 6 > 7 > 8 and 9 (department 1002) and the
// broker warehouse 12 (department 1002); balances of materials 3 and 4 in
// warehouses 7 and 9; batches 21 and 22 of material 3, 23 of none.
class TstcDBCtrlsTest : public stctest::TstcMaterialsFirmTest {
public:
    // Everything is written before the session connects, so the log-in already finds the clerk,
    // his departments and the groups. The password is stored as a hash of "pw", the same text
    // LogInAs later sends.
    void BeforeLogIn() override {
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
            "('clerk', 'clerk', false, '" +
            vqeSessions::HashPassword("pw") + "')");
        Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الفرع الرئيسي', 0), "
            "(1002, 'فرع جدة', 0)");
        // A group keeps its members as a list of keys in one text. Group 21 is the clerk's set of
        // departments and group 31 a set of two materials, which SetMatGroup(31) picks up later.
        Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, 'أقسام', "
            "'Departments', '{1001}'), (31, 'مواد الشاي', 'viewMatElements', '{5, 6}')");
        // The user's column takes the key of a group, not of a department: 21 stands for the list
        // {1001}, and so department 1002 is closed to him.
        Run("update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
        // This has to run before the next insert. It moves the materials already present to
        // department 1001, and run later it would also move material 10 out of department 1002.
        Run("update \"Materials\" set \"ElmDepartment\" = 1001");
        // The names carry the characters that are special in SQL or in a like pattern: a quote, a
        // percent sign and an underscore. Material 11 is a book with the code '00', which puts it
        // ahead of the others when the list goes by code.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmDepartment\", \"MatIsAsset\", "
            "\"ElmIsBook\", \"ElmParent\") values "
            "(5, 'O''Brien black tea', '05', 1001, false, false, 0), (6, 'abc dress d', '06', 1001, false, false, 0), "
            "(7, '100% cotton', '07', 1001, false, false, 0), (8, 'a_b sample', '08', 1001, false, false, 0), "
            "(9, 'سيارة نقل', '09', 1001, true, false, 0), (10, 'مخزون جدة', '10', 1002, false, false, 0), "
            "(11, 'مجموعة المواد', '00', 1001, false, true, 0)");
        // The keys are 2147470000 plus a small number, close below the 32-bit limit of 2147483647.
        // Parents build the chain 6 > 7 > 8, while 9 and 12 stand alone.
        Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"ElmDepartment\", \"WhrIsBroker\") "
            "values (2147470006, 'المستودع الرئيسي', 0, 1001, false), (2147470007, 'مستودع الرياض', 2147470006, "
            "1001, false), (2147470008, 'رف أ', 2147470007, 1001, false), (2147470009, 'مستودع جدة', 0, 1002, false), "
            "(2147470012, 'مستودع الوكيل', 0, 1002, true)");
        Run("insert into \"Batches\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"BatNote\") values (2147470021, 'تشغيلة "
            "21', 'B21', 'شحنة مارس'), (2147470022, 'تشغيلة 22', 'B22', 'Shipment April'), (2147470023, 'تشغيلة 23', "
            "'B23', null)");
        // The bill's key is larger than a 32-bit integer can hold, so code that reads it must use
        // 64 bits.
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (5000000001, '2026-03-01')");
        // These lines tie batches to materials: 21 and 22 to material 3, and 23 to material 4.
        // Batch 22 moves with zero on both sides, so a line alone, without a quantity, has to
        // count as a movement.
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmElement\", \"BtmBatch\", \"BtmDebit\", "
            "\"BtmCredit\") values (5000000001, 0, 3, 2147470021, 12, 0), (5000000001, 1, 3, 2147470022, 0, 0), "
            "(5000000001, 2, 4, 2147470023, 1, 0)");
        // Both totals tables are emptied first, so the balances in the tests come from the rows
        // below and not from whatever was there before.
        Run("delete from \"MatTotals\"");
        Run("delete from \"MatWhrTotals\"");
        // A balance is debit less credit: material 3 has 50 - 5 = 45 and material 4 has 2 - 2 = 0.
        // Materials 5 and up get no row here, which is the case of a missing total.
        Run("insert into \"MatTotals\" (\"MttElement\", \"MttDebit\", \"MttCredit\") values (3, 50, 5), (4, 2, 2)");
        // By warehouse, material 3 has 40 in 7 and 10 - 5 = 5 in 9, which add up to its total of
        // 45. Material 4 goes negative in warehouse 7: 0 - 3 = -3.
        Run("insert into \"MatWhrTotals\" (\"MhtElement\", \"MhtWarehouse\", \"MhtDebit\", \"MhtCredit\") values "
            "(3, 2147470007, 40, 0), (3, 2147470009, 10, 5), (4, 2147470007, 0, 3)");
    }
    // The information panels the edits queued go before the next test listens.
    void TearDown() override {
        // The loop goes on until nothing is pending, since one piece of work may queue another. It
        // runs ahead of the inherited step, while the session and the firm are still there.
        while (rtl::ProcessPending()) {
        }
        stctest::TstcMaterialsFirmTest::TearDown();
    }
    // Replaces the current session by one for the given user and points Session and Agent at it.
    // Options and grants set on the former session are gone after this call, and controls for the
    // new user should be made after it. A failed ASSERT leaves this helper but does not stop the
    // calling test.
    void LogInAs(const std::string& vLogin) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        // The parameters start out as the administrator's, so another user has to overwrite both
        // name and password.
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move, because "owned" is empty afterwards and the
        // list of sessions is the owner.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(params));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
    }
    // The rows of the edit's drop-down statement for the typed text: key and
    // "MatBalance" when the statement has one. The typed text is bound, never
    // pasted into the statement.
    std::vector<std::pair<Int64, std::string>> Rows(TprmLookupEdit& vEdit, const std::string& vText) {
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(vText, 0, 200);
        // Bound values shorter than three bytes are not looked for: a single letter such as "d"
        // occurs in the statement's own words, and finding it would prove nothing.
        for (const auto& [name, value] : statement.Params)
            if (value.size() >= 3) {
                EXPECT_EQ(statement.SQL.str().find(value), std::string::npos) << name;
            }
        std::vector<std::pair<Int64, std::string>> rows;
        TkvcSQLTransaction& transaction = *Session->GetTransaction();
        prmDBSQLHelper::Reading(transaction, [&] {
            // The command lives inside the lambda, so it is closed before Reading returns and the
            // transaction is free for the next statement.
            std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
                // A statement without this column yields "-", whereas a column holding null reads
                // as an empty text. The tests need to tell these two cases apart.
                TkvcField* balance = command->Field("MatBalance");
                rows.emplace_back(kvFields::ReadAsInt64(command->Fields()->Items(0)),
                                  balance != nullptr ? kvFields::ReadAsString(balance) : std::string("-"));
            }
        });
        return rows;
    }
    // Keys stay in the order of the statement, so a direct comparison also checks the sorting.
    // Where just the set of rows matters, the tests pass the result through Sorted.
    std::vector<Int64> Keys(TprmLookupEdit& vEdit, const std::string& vText) {
        std::vector<Int64> keys;
        for (const auto& row : Rows(vEdit, vText))
            keys.push_back(row.first);
        return keys;
    }
    static std::vector<Int64> Sorted(std::vector<Int64> vKeys) {
        std::sort(vKeys.begin(), vKeys.end());
        return vKeys;
    }
};

// A data form with the warehouse edits of a bill.
class TstcLkDocForm : public TstcDBForm {
public:
    std::string ClassName() const override { return "TstcLkDocForm"; }
};

} // namespace

// ---------------------------------------------------------------- word search

TEST_F(TstcDBCtrlsTest, EveryTypedWordMustMatchBoundAndEscaped) {
    auto edit = std::make_unique<TMaterialsEdit>();
    const struct {
        const char* Text;
        std::vector<Int64> Keys;
    } cases[] = {
        {"abc  d", {6}},                          // two words, two blanks between
        {"O'Brien", {5}},                          // a quote is a character like any other
        {"o'brien TEA", {5}},                      // letters of any case, words in any order
        {"100%", {7}},                             // a percent sign finds only itself
        {"a_b", {8}},                              // so does an underscore
        {"'; drop table \"Materials\"; --", {}},   // nothing runs but the search
        {"سكر الرياض", {}},                        // no material holds both words
    };
    // No case expects more than one key, so the order of rows plays no part in this comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Keys(*edit, c.Text), c.Keys);
    }
    // Two materials come from the shared firm and seven from this fixture. Finding all nine shows
    // that the typed "drop table" was searched for and not run.
    EXPECT_EQ(Sql("select count(*) from \"Materials\""), "9");
    // The two blanks must not produce an empty third word, which would match every row. Counting
    // the conditions in the statement shows this directly, where the rows found would look the
    // same.
    const std::string two = edit->DBSQLHelper().GetDroopySQL("abc  d", 0, 10).SQL.str();
    size_t conditions = 0;
    // Starting again at "at + 1" steps past the occurrence just counted; with "at" alone the loop
    // would find the same place for ever.
    for (size_t at = two.find("\"ElmdData\" like"); at != std::string::npos; at = two.find("\"ElmdData\" like", at + 1))
        ++conditions;
    EXPECT_EQ(conditions, 2u) << two;
    EXPECT_NE(two.find("fnMatchScore(array[\"ElmCode\", \"ElmName\"]"), std::string::npos) << two;
    const std::string none = edit->DBSQLHelper().GetDroopySQL("", 0, 10).SQL.str();
    EXPECT_EQ(none.find("fnMatchScore"), std::string::npos) << "no words, no score: " << none;
    EXPECT_EQ(Keys(*edit, ""), (std::vector<Int64>{11, 3, 4, 5, 6, 7, 8, 9, 10})) << "by code";
}

TEST_F(TstcDBCtrlsTest, WordsOrderByTheirMatchScore) {
    // The new codes '99' and '98' sort after '05' of material 5, and the new keys are higher as
    // well. Material 13 can therefore reach the first place by its match score, but not by code or
    // key.
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmDepartment\") values (12, 'شاي أخضر "
        "tea', '99', 1001), (13, 'tea', '98', 1001)");
    auto edit = std::make_unique<TBtmElementsEdit>();
    const std::vector<Int64> keys = Keys(*edit, "tea");
    // The set is checked without order, because the test fixes just the first place and leaves the
    // order of the other two open.
    ASSERT_EQ(Sorted(keys), (std::vector<Int64>{5, 12, 13}));
    EXPECT_EQ(keys.front(), 13) << "the exact name first";
}

// ---------------------------------------------------------------- balances

TEST_F(TstcDBCtrlsTest, ADocumentFormsWarehouseGivesTheBalancesElseTheTotals) {
    auto edit = std::make_unique<TBtmElementsEdit>();
    std::map<Int64, std::string> totals;
    for (const auto& [key, balance] : Rows(*edit, "")) totals[key] = balance;
    EXPECT_EQ(totals[3], "45.0000") << "no form: every warehouse";
    EXPECT_EQ(totals[4], "0.0000");
    // The total is null for this material and reads as an empty text. A join that demanded a
    // totals row would drop the material from the list altogether.
    EXPECT_EQ(totals[5], "") << "a material with no totals row is still listed";

    auto form = std::make_unique<TstcLkDocForm>();
    auto warehouse = std::make_unique<TprmNumberEdit>();
    // The name is what matters here: the look-up edit recognises the document's warehouse controls
    // on its form by names such as this one, without being linked to them in code.
    warehouse->SetName("BilWarehouse");
    warehouse->SetParent(form.get());
    // Zero counts as no warehouse, so the choice passes on to "BilFromWarehouse", which holds
    // warehouse 7.
    warehouse->SetAsInteger(0);
    auto from = std::make_unique<TprmNumberEdit>();
    from->SetName("BilFromWarehouse");
    from->SetParent(form.get());
    from->SetAsInteger(2147470007);
    // The edit that has just listed the totals is used again. Being placed on the form is enough
    // to change its balances, as the warehouse is looked up when the statement is made.
    edit->SetParent(form.get());
    EXPECT_EQ(edit->FilterWarehouse(), 2147470007);
    std::map<Int64, std::string> inSeven;
    for (const auto& [key, balance] : Rows(*edit, "")) inSeven[key] = balance;
    EXPECT_EQ(inSeven[3], "40.0000");
    EXPECT_EQ(inSeven[4], "-3.0000");
    warehouse->SetAsInteger(2147470009);
    EXPECT_EQ(edit->FilterWarehouse(), 2147470009) << "the bill's own warehouse comes first";
    // The edit was created before the form and so is destroyed after it. Detaching it here keeps
    // the form's destruction from touching a child that a local variable still owns.
    edit->SetParent(nullptr);

    // The same choice made from parameters: the first value that is not zero wins. In the second
    // bag three zeros are skipped and 4 is taken, in the third 3 comes ahead of 4, and an empty
    // bag gives 0.
    const struct {
        std::vector<std::pair<const char*, Integer>> Params;
        Integer Warehouse;
    } bags[] = {{{}, 0},
                {{{"BilWarehouse", 0}, {"BilFromWarehouse", 0}, {"OrdWarehouse", 0}, {"OrdFromWarehouse", 4}}, 4},
                {{{"OrdWarehouse", 3}, {"OrdFromWarehouse", 4}}, 3}};
    for (const auto& bag : bags) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : bag.Params) params->AddValue(name, TValue::From(value));
        EXPECT_EQ(stcDBCtrls::DocumentWarehouse(params.get()), bag.Warehouse);
    }
}

TEST_F(TstcDBCtrlsTest, BalancesShowOnlyWithTheirRightMaroonToZeroGreenAbove) {
    auto edit = std::make_unique<TExBtmElementsEdit>();
    auto grid = rtl::New<TstcBalanceDroopyGrid>(edit.get());
    grid->Reload();
    ASSERT_NE(grid->BalanceCol(), nullptr) << "an administrator holds \"MatBalances\"";
    // Rows are collected by the key in their tag, not by their position, so the checks do not
    // depend on how the list is sorted.
    std::map<Int64, std::pair<std::string, TColor>> shown;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        TprmGridCell* cell = grid->BalanceCol()->GetCells(row);
        shown[grid->Columns()->GetRowsTag(row)] = {cell != nullptr ? cell->DisplayText() : "", grid->Columns()->GetRowsFontColor(row)};
        if (grid->Columns()->GetRowsTag(row) == 11) {
            EXPECT_EQ(grid->Columns()->GetRowsFontColor(row), clFuchsia) << "a book";
        }
    }
    ASSERT_TRUE(shown.count(3));
    EXPECT_EQ(grid->BalanceCol()->GetCells(0) != nullptr, true);
    // The colour sits on the balance cell, not on the row. Material 3 with 45 is above zero and
    // green; material 4 with exactly 0 falls on the maroon side, which makes it the boundary case.
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        const Int64 tag = grid->Columns()->GetRowsTag(row);
        TprmGridCell* cell = grid->BalanceCol()->GetCells(row);
        if (tag == 3) {
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->FontColor(), clGreen);
        }
        if (tag == 4) {
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->FontColor(), clMaroon) << "a nil balance";
        }
    }
    std::unique_ptr<TvqBrowseForm> made = edit->BrowserClass().Create();
    auto* browse = dynamic_cast<TBtmElementBrowseForm*>(made.get());
    ASSERT_NE(browse, nullptr);
    EXPECT_NE(browse->BalanceCol(), nullptr);
    // The window's thread is ended before the window goes away and before LogInAs takes the
    // administrator's session out of use.
    made->EndThread();
    grid.reset();

    LogInAs("clerk");
    // The edit and the grid are made anew after the log-in, since the balance column depends on
    // the rights of the user for whom they are built.
    auto clerks = std::make_unique<TExBtmElementsEdit>();
    auto plain = rtl::New<TstcBalanceDroopyGrid>(clerks.get());
    plain->Reload();
    EXPECT_EQ(plain->BalanceCol(), nullptr) << "no \"MatBalances\", no balance column";
    std::unique_ptr<TvqBrowseForm> window = clerks->BrowserClass().Create();
    EXPECT_EQ(dynamic_cast<TBtmElementBrowseForm&>(*window).BalanceCol(), nullptr);
    window->EndThread();
    // Material 10 is the one missing: it belongs to department 1002, and the clerk's group holds
    // 1001 alone.
    EXPECT_EQ(Sorted(Keys(*clerks, "")), (std::vector<Int64>{3, 4, 5, 6, 7, 8, 9, 11}))
        << "another department's material stays hidden";
}

// ---------------------------------------------------------------- restrictions

TEST_F(TstcDBCtrlsTest, EachEditKeepsItsOwnRows) {
    auto all = std::make_unique<TBtmElementsEdit>();
    const std::vector<Int64> every = Sorted(Keys(*all, ""));
    auto direction = std::make_unique<TBtmElementsEdit>();
    // A direction keeps the materials whose own direction is 0 or the opposite one: 1 asks for {0,
    // -1} and -1 for {0, 1}. Direction 0 adds no condition at all. All materials here have 0, so
    // the rows cannot show the difference and the statement's text is examined instead.
    direction->SetDiretion(1);
    EXPECT_NE(direction->DBSQLHelper().GetDroopySQL("", 0, 10).SQL.str().find("any('{0, -1}'::integer[])"),
              std::string::npos);
    EXPECT_EQ(Sorted(Keys(*direction, "")), every) << "materials have direction 0";
    direction->SetDiretion(-1);
    EXPECT_NE(direction->DBSQLHelper().GetDroopySQL("", 0, 10).SQL.str().find("any('{0, 1}'::integer[])"),
              std::string::npos);
    direction->SetDiretion(0);
    EXPECT_EQ(direction->DBSQLHelper().GetDroopySQL("", 0, 10).SQL.str().find("ElmDirection"), std::string::npos);

    auto noAssets = std::make_unique<TBtmElementsEdit>();
    // Material 9 is the single asset of the firm, so it is the one row dropped here and the one
    // row that the assets edit below keeps.
    noAssets->SetHideAssets(true);
    EXPECT_EQ(Sorted(Keys(*noAssets, "")), (std::vector<Int64>{3, 4, 5, 6, 7, 8, 10, 11}));
    auto assets = std::make_unique<TstcAssetsEdit>();
    EXPECT_EQ(Keys(*assets, ""), (std::vector<Int64>{9}));
    auto group = std::make_unique<TBtmElementsEdit>();
    group->SetMatGroup(31);
    EXPECT_EQ(Sorted(Keys(*group, "")), (std::vector<Int64>{5, 6}));

    auto batches = std::make_unique<TstcBatchesEdit>();
    // Naming the material alone does not narrow the list, and batch 23 is still offered.
    // SetFiltered then restricts it to batches with a bill line for that material.
    batches->SetBtmElement(3);
    EXPECT_EQ(Sorted(Keys(*batches, "")), (std::vector<Int64>{2147470021, 2147470022, 2147470023}));
    batches->SetFiltered(true);
    EXPECT_EQ(Sorted(Keys(*batches, "")), (std::vector<Int64>{2147470021, 2147470022})) << "only batches moved for material 3";
    std::map<Int64, std::string> batchBalances;
    for (const auto& [key, balance] : Rows(*batches, "")) batchBalances[key] = balance;
    // The balance of a batch comes from its bill lines for the chosen material: 12 - 0 = 12.
    EXPECT_EQ(batchBalances[2147470021], "12.0000");
    EXPECT_EQ(Keys(*batches, "april"), (std::vector<Int64>{2147470022})) << "a word of the batch's note";
    // The words may be found in different columns: the month stands in the batch's note and 21 in
    // its name and code. Both must be found for the same batch.
    EXPECT_EQ(Keys(*batches, "مارس 21"), (std::vector<Int64>{2147470021}));
    // "april" stands in the note of batch 22, which moved for material 3. If the search in notes
    // were joined to the filter by a bare "or", the batch would show up here for material 4.
    batches->SetBtmElement(4);
    EXPECT_EQ(Keys(*batches, "april"), (std::vector<Int64>{})) << "the note never lifts the filter";

    // The tree is 41 > 42 > 43, with 44 beside it. Material 3 is put in the middle, so the result
    // shows that the list goes down from its category to 43 and not up to 41.
    Run("insert into \"Categories\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (2147470041, 'أغذية', 0), "
        "(2147470042, 'سكريات', 2147470041), (2147470043, 'حلويات', 2147470042), (2147470044, 'ملابس', 0)");
    Run("update \"Materials\" set \"MatCategory\" = 2147470042 where \"ElmID\" = 3");
    auto categories = std::make_unique<TCategoriesEdit>();
    EXPECT_EQ(Sorted(Keys(*categories, "")), (std::vector<Int64>{2147470041, 2147470042, 2147470043, 2147470044}));
    categories->SetBtmElement(3);
    EXPECT_EQ(Sorted(Keys(*categories, "")), (std::vector<Int64>{2147470042, 2147470043})) << "the material's category down";

    auto units = std::make_unique<TUnityEdit>();
    EXPECT_EQ(Sorted(Keys(*units, "")), (std::vector<Int64>{50, 51}));
    // Without a material both units are offered; with material 4 the list shrinks to unit 50.
    units->SetBtmElement(4);
    EXPECT_EQ(Keys(*units, ""), (std::vector<Int64>{50}));

    // The two negative keys are the system prices and stay hidden until they are asked for. The
    // last column is the kind that SetPriceLeach chooses by: 0 manual, 1 automatic, 2 calculated.
    Run("insert into \"Prices\" (\"SelmID\", \"SelmName\", \"PrcType\") values (-2, 'سعر الحساب', 0), (-1, 'التكلفة', "
        "0), (1, 'جملة', 0), (2, 'تجزئة', 1), (3, 'محسوب', 2)");
    auto prices = std::make_unique<TPricesEdit>();
    EXPECT_EQ(Sorted(Keys(*prices, "")), (std::vector<Int64>{1, 2, 3}));
    // Asking for the cost brings in -1 alone; -2 remains hidden, and the ordinary prices stay in
    // the list.
    prices->SetSysPrices(TSysPrices{spCost});
    EXPECT_EQ(Sorted(Keys(*prices, "")), (std::vector<Int64>{-1, 1, 2, 3}));
    // The system prices are switched off again so that the next checks see the effect of the kind
    // alone. Both system rows also have kind 0, yet plManual does not bring them back.
    prices->SetSysPrices({});
    prices->SetPriceLeach(TPricesLeach{plManual});
    EXPECT_EQ(Keys(*prices, ""), (std::vector<Int64>{1}));
    prices->SetPriceLeach(TPricesLeach{plAuto, plCalc});
    EXPECT_EQ(Sorted(Keys(*prices, "")), (std::vector<Int64>{2, 3}));

    auto warehouses = std::make_unique<TWarehousesEdit>();
    EXPECT_EQ(Sorted(Keys(*warehouses, "")), (std::vector<Int64>{2147470006, 2147470007, 2147470008, 2147470009}));
    // The switch turns the list over instead of widening it: without it broker warehouse 12 is
    // left out, with it the other four are.
    warehouses->SetBrokers(true);
    EXPECT_EQ(Keys(*warehouses, ""), (std::vector<Int64>{2147470012}));
}

TEST_F(TstcDBCtrlsTest, AClerkSeesHisDepartmentsAndHisOwnWarehouse) {
    LogInAs("clerk");
    auto warehouses = std::make_unique<TWarehousesEdit>();
    EXPECT_EQ(Sorted(Keys(*warehouses, "")), (std::vector<Int64>{2147470006, 2147470007, 2147470008}));
    auto brokers = std::make_unique<TWarehousesEdit>();
    brokers->SetBrokers(true);
    EXPECT_EQ(Keys(*brokers, ""), (std::vector<Int64>{2147470012})) << "broker warehouses of every department";
    auto full = std::make_unique<TWarehousesEdit>();
    full->SetFullDepartments(true);
    EXPECT_EQ(Sorted(Keys(*full, "")), (std::vector<Int64>{2147470006, 2147470007, 2147470008, 2147470009}));
    // The option is set after the edit was made and already used, and the same edit obeys it at
    // the next statement. It must therefore be read each time and not kept from the edit's
    // creation.
    Agent->UserOptions.Warehouse = 2147470007;
    EXPECT_EQ(Keys(*warehouses, ""), (std::vector<Int64>{2147470007})) << "a user who is no administrator keeps to his own";
    LogInAs(vqetest::sAdminName);
    // LogInAs has put a new agent in place, so the option has to be set again. Otherwise the
    // administrator would see all warehouses simply because no own warehouse was set.
    Agent->UserOptions.Warehouse = 2147470007;
    auto admins = std::make_unique<TWarehousesEdit>();
    EXPECT_EQ(Sorted(Keys(*admins, "")), (std::vector<Int64>{2147470006, 2147470007, 2147470008, 2147470009})) << "an administrator sees them all";
}

TEST_F(TstcDBCtrlsTest, TheBoxesOfferTheirItems) {
    auto form = std::make_unique<TCustomForm>();
    auto types = std::make_unique<TPriceTypeBox>();
    types->SetParent(form.get());
    // The set of types limits the items, and RebuildItems is called after every change to apply
    // it. An empty set means no limit and gives all three items, while a set holding just the
    // system type gives none.
    types->SetPrcTypes(TPrcTypes{prtAuto});
    types->RebuildItems();
    ASSERT_EQ(types->Items()->Count(), 1);
    EXPECT_EQ(types->Items()->Items(0)->Name(), "PriceTypeAuto");
    EXPECT_EQ(types->Items()->Items(0)->Tag(), 1);
    types->SetPrcTypes({});
    types->RebuildItems();
    EXPECT_EQ(types->Items()->Count(), 3);
    types->SetPrcTypes(TPrcTypes{prtSystem});
    types->RebuildItems();
    EXPECT_EQ(types->Items()->Count(), 0) << "the system type has no item";

    auto tax = std::make_unique<TTaxTypeBox>();
    tax->SetParent(form.get());
    tax->RebuildItems();
    ASSERT_EQ(tax->Items()->Count(), 2);
    // The tags are what the items stand for in code, so the second tax item is checked by its tag
    // -1 and not by its text.
    EXPECT_EQ(tax->Items()->Items(1)->Tag(), -1);
    auto ways = std::make_unique<TstcCostWayBox>();
    ways->SetParent(form.get());
    ways->RebuildItems();
    ASSERT_EQ(ways->Items()->Count(), 3);
    EXPECT_EQ(ways->Items()->Items(2)->Name(), "LIFOCost");

    auto agents = std::make_unique<TstcEInvoicesBox>();
    agents->SetParent(form.get());
    agents->RebuildItems();
    ASSERT_GE(agents->Items()->Count(), 1);
    EXPECT_EQ(agents->Items()->Items(0)->Name(), "");
    agents->SetItemIndex(0);
    // The statement does nothing but hand its parameter back. This shows exactly what WriteData
    // bound, without needing a table to store it in.
    std::unique_ptr<TkvcSQLCommand> command = Session->GetTransaction()->CreateCommand("select ?Agent::text");
    agents->WriteData(0, command.get(), command->Param("Agent"), nullptr);
    ASSERT_TRUE(command->Execute(true));
    EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "") << "the empty item stores an empty text";
    command.reset();

    auto kinds = std::make_unique<TstcTypeBox>();
    kinds->SetParent(form.get());
    // The text is set while it is still free. Forcing a type afterwards must clear it, because "x"
    // is none of the box's items.
    kinds->SetText("x");
    kinds->SetForceType(true);
    EXPECT_EQ(kinds->Text(), "");
}

// ---------------------------------------------------------------- the price popup

namespace {

// Material 3 sold by the piece (unit 50) at 7.5 local, by the box (51) at 20
// dollars fixed in currency 2; its cost 15 a piece.
class TstcDBCtrlsPricesTest : public TstcDBCtrlsTest {
public:
    void BeforeLogIn() override {
        // The inherited rows go in first: the cost written below refers to their bill.
        TstcDBCtrlsTest::BeforeLogIn();
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\", \"PrcType\") values (1, 'جملة', 0), (2, 'تجزئة', 0)");
        // The box has a local value of 75 and a fixed value of 20 in currency 2. At the rate of
        // 3.75 used in the tests both say the same: 20 * 3.75 = 75.
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\", \"MtpCur\", "
            "\"MtpCurValue\") values (3, 1, 50, 7.5, null, null), (3, 1, 51, 75, 2, 20), (3, 2, 50, 9, null, null)");
        // Old cost rows of the material are removed so that a single one decides: a stock value of
        // 150 over a quantity of 10 gives 15 a piece.
        Run("delete from \"BtmCosts\" where \"BmcElement\" = 3");
        Run("insert into \"BtmCosts\" (\"BmcMaster\", \"BmcNumber\", \"BmcElement\", \"BmcStock\", \"BmcDebit\", "
            "\"BmcCredit\") values (5000000001, 0, 3, 150, 10, 0)");
    }
    void SetUp() override {
        // Price kinds act as rights here, and every kind is named in this firm's own table. The
        // cached privileges are dropped before the log-in in SetUp, so that a list kept from an
        // earlier test does not stand in for them.
        prmEngines::prmCaches()->DeleteGroup("Privileges");
        TstcDBCtrlsTest::SetUp();
    }
    // Writes each row as name, blank and price, in the order of the grid. An empty grid gives an
    // empty vector, so tests can compare the whole popup at once.
    static std::vector<std::string> Shown(const TDBPricesGrid& vGrid) {
        std::vector<std::string> rows;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            rows.push_back(vGrid.PrcNameCol()->GetCells(row)->GetAsString() + " " +
                           prmEditText::WriteCurrency(vGrid.RowPrice(row)));
        return rows;
    }
};

} // namespace

TEST_F(TstcDBCtrlsPricesTest, PricesInTheDocumentsCurrencyAndTheCostLast) {
    auto grid = rtl::New<TDBPricesGrid>();
    const std::string cost = prmLangs::_("stocks->msgPriceCost");
    // The arguments are material, unit, currency and rate. Local prices are divided by the rate:
    // 7.5 / 3.75 = 2, 9 / 3.75 = 2.4, and the cost 15 / 3.75 = 4.
    grid->LoadPrices(3, 50, 2, 3.75);
    EXPECT_EQ(Shown(*grid), (std::vector<std::string>{"جملة 2", "تجزئة 2.4", cost + " 4"})) << "local ÷ rate";
    grid->LoadPrices(3, 51, 2, 3.75);
    EXPECT_EQ(Shown(*grid)[0], "جملة 20") << "a price in the document's currency unchanged";
    // Currency 1 with a rate of 0 must not divide by zero. The prices come out as stored, just as
    // they do with a rate of 1 further down.
    grid->LoadPrices(3, 50, 1, 0);
    EXPECT_EQ(Shown(*grid), (std::vector<std::string>{"جملة 7.5", "تجزئة 9", cost + " 15"})) << "a rate of 0 as 1";
    // The grid is released before the session it was loaded through is replaced.
    grid.reset();

    LogInAs("clerk");
    auto plain = rtl::New<TDBPricesGrid>();
    plain->LoadPrices(3, 50, 1, 1);
    EXPECT_EQ(Shown(*plain), (std::vector<std::string>{})) << "no kind allowed, no cost: an empty list";
    // The right to a price kind carries the kind's own name, while the cost has the fixed name
    // "PriceCost". The grants are changed on the live session and take effect when the same grid
    // loads again; the first kind was not granted and stays out.
    Session->GetUserGrants()->SetSecurity("تجزئة", gsAllow);
    Session->GetUserGrants()->SetSecurity("PriceCost", gsAllow);
    plain->LoadPrices(3, 50, 1, 1);
    EXPECT_EQ(Shown(*plain), (std::vector<std::string>{"تجزئة 9", cost + " 15"}));
}

TEST_F(TstcDBCtrlsPricesTest, ArrowKeysShowEachPriceInTheEditThatKeepsTheFocus) {
    auto form = std::make_unique<TCustomForm>();
    form->SetBounds(0, 0, 420, 120);
    auto edit = std::make_unique<TMatPricesEdit>();
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    // The form has to be visible before the edit can take the focus, and the messages are
    // processed so that the focus has really arrived when the list opens.
    form->Show();
    edit->SetFocus();
    Application()->ProcessMessages();
    edit->DropDown();
    EXPECT_EQ(edit->PopupGrid(), nullptr) << "no material, no list";
    // These four values are the arguments of LoadPrices, supplied by the owner of the edit. With
    // no material set, DropDown leaves the popup closed, as checked just above.
    edit->Element = 3;
    edit->Unity = 50;
    edit->Cur = 1;
    edit->Equ = 1;
    edit->DropDown();
    ASSERT_NE(edit->PopupGrid(), nullptr) << "opens also while the edit is empty";
    EXPECT_EQ(edit->PopupGrid()->RowCount(), 3);
    // The first press goes to the first row, 7.5, and the second to the next one, 9. The key is
    // assigned again for the second press, since KeyDown may change the variable it is handed.
    Word key = tkKeys::VkDown;
    edit->KeyDown(key, {});
    EXPECT_EQ(edit->AsCurrency(), stctest::MatMoney("7.5"));
    key = tkKeys::VkDown;
    edit->KeyDown(key, {});
    EXPECT_EQ(edit->AsCurrency(), stctest::MatMoney("9"));
    EXPECT_TRUE(edit->Focused()) << "the edit keeps the focus";
    // Closing with true keeps the price last shown, so the edit still holds 9 after the popup is
    // gone.
    edit->CloseUp(true);
    EXPECT_EQ(edit->PopupGrid(), nullptr);
    EXPECT_EQ(edit->AsCurrency(), stctest::MatMoney("9"));
    form->Hide();
    Application()->ProcessMessages();
}

// ---------------------------------------------------------------- pictures

namespace {

class TstcDBCtrlsPictureTest : public TstcDBCtrlsPricesTest, public ::testing::WithParamInterface<TBiDiMode> {};

} // namespace

TEST_P(TstcDBCtrlsPictureTest, TheDropDownWithBalancesAndThePricePopup) {
    const bool rtl = GetParam() == bdRightToLeft;
    // The direction is set on the application as a whole and not just on this form, which is why
    // the test puts it back to left-to-right at its end.
    Application()->SetBiDiMode(GetParam());
    auto form = std::make_unique<TCustomForm>();
    form->SetBiDiMode(GetParam());
    form->SetBounds(0, 0, 720, 300);
    auto edit = std::make_unique<TExBtmElementsEdit>();
    edit->SetParent(form.get());
    edit->SetBounds(10, 8, 420, 24);
    // The grid reads through the edit's statement and is built on a plain pointer to the edit, so
    // the edit must live longer than the grid.
    auto grid = rtl::New<TstcBalanceDroopyGrid>(edit.get());
    grid->SetParent(form.get());
    grid->SetBiDiMode(GetParam());
    grid->SetBounds(10, 34, 420, 250);
    grid->Reload();
    ASSERT_NE(grid->BalanceCol(), nullptr);
    // In a right-to-left window the text stands on the right, so the balances go to the left; in
    // the other direction it is the reverse.
    EXPECT_TRUE(grid->BalanceCol()->TextFlags().Contains(rtl ? txtLeft : txtRight)) << "numbers opposite to the text";
    auto prices = rtl::New<TPopupDBPricesGrid>();
    prices->SetParent(form.get());
    prices->SetBiDiMode(GetParam());
    prices->SetBounds(450, 34, 260, 120);
    prices->LoadPrices(3, 50, 2, 3.75);
    grid->SetVisible(true);
    prices->SetVisible(true);
    form->Show();
    Application()->ProcessMessages();
    const kvtest::TempDir dir;
    vqetest::SavePicture(form->Widget()->grab().toImage(), dir,
                         rtl ? "stc-lookups-rtl.png" : "stc-lookups-ltr.png");
    form->Hide();
    // The controls are released before the form that holds them, and the grid before the edit it
    // points to.
    prices.reset();
    grid.reset();
    edit.reset();
    Application()->SetBiDiMode(bdLeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Directions, TstcDBCtrlsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

// ---------------------------------------------------------------- forms

namespace {

// The using declaration makes the inherited method public, so that the test can call it without
// changing the class. The plain report form below gets the same treatment and serves as the
// measure to compare with.
class TstcLkReportForm : public TstcReportForm {
public:
    using TstcReportForm::FiltersGridBoundsRect;
};
class TstcLkPlainReportForm : public TvqrReportForm {
public:
    using TvqrReportForm::FiltersGridBoundsRect;
};
class TstcLkTexts : public TstcForm {
public:
    using TstcForm::SupportLangSource;
};
class TstcLkDBTexts : public TstcDBForm {
public:
    using TstcDBForm::SupportLangSource;
};

// Entitlement 900 due on 2026-04-01.
class TstcEnttTest : public TstcDBCtrlsTest {
public:
    void BeforeLogIn() override {
        TstcDBCtrlsTest::BeforeLogIn();
        // The table is created if the schema does not bring it along, with just the two columns
        // that the tests touch.
        Run("create table if not exists \"Entitlements\" (\"EnttID\" bigint primary key, \"EnttDate\" timestamp)");
        Run("insert into \"Entitlements\" (\"EnttID\", \"EnttDate\") values (900, '2026-04-01')");
    }
    // Counts the recorded activities about entitlements, as text because Sql returns text.
    // Comparing the count before and after a refused change shows whether anything was recorded.
    std::string Activities() { return Sql("select count(*) from \"Activities\" where \"ActvGuid\" = 'Entitlements'"); }
};

} // namespace

TEST(stcDBCtrls, TheFormsTranslateUnderStocksAndReportsPlaceTheirFiltersLower) {
    // This test has no fixture and no firm, so nothing has created the application yet, and forms
    // cannot be made without it.
    tkForms::EnsureApplication();
    auto texts = std::make_unique<TstcLkTexts>();
    EXPECT_EQ(texts->SupportLangSource(), "stocks");
    auto cards = std::make_unique<TstcLkDBTexts>();
    EXPECT_EQ(cards->SupportLangSource(), "stocks");
    auto report = std::make_unique<TstcLkReportForm>();
    auto plain = std::make_unique<TstcLkPlainReportForm>();
    // Both forms get the same size, so any difference comes from the classes. The top is 20 lower
    // and the bottom equal, which means the filters are also 20 less in height.
    report->SetBounds(0, 0, 800, 600);
    plain->SetBounds(0, 0, 800, 600);
    EXPECT_EQ(report->FiltersGridBoundsRect().Top, plain->FiltersGridBoundsRect().Top + 20);
    EXPECT_EQ(report->FiltersGridBoundsRect().Bottom, plain->FiltersGridBoundsRect().Bottom);
}

TEST_F(TstcEnttTest, AnEntitlementsDateChangesOnlyWhenPickedConfirmedAndWritten) {
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    auto form = std::make_unique<TEnttForm>();
    TDateTime date = rtl::EncodeDate(2026, 4, 1);
    // A date left at its default counts as no date. No dialog handler is set up for these two
    // calls, since they must return before a dialog opens.
    TDateTime none;
    EXPECT_FALSE(form->UpdateEntiDate(0, date)) << "no id";
    EXPECT_FALSE(form->UpdateEntiDate(900, none)) << "no date";
    EXPECT_TRUE(boxer->Messages.empty()) << "nothing asked";

    vqetest::OnDialog<TvqeSelectDateForm>([](TvqeSelectDateForm& Form) { Form.SetModalResult(mrCancel); });
    EXPECT_FALSE(form->UpdateEntiDate(900, date));
    EXPECT_EQ(static_cast<double>(date), static_cast<double>(rtl::EncodeDate(2026, 4, 1)));

    // The user picks a date and then says no to the question. The date variable already holds the
    // picked 15 May although nothing was written, so a caller must go by the returned value and
    // not by the date.
    boxer->Answer = false;
    vqetest::OnDialog<TvqeSelectDateForm>([](TvqeSelectDateForm& Form) {
        Form.DateGrid.SetCurDate(rtl::EncodeDate(2026, 5, 15));
        Form.SetModalResult(mrOk);
    });
    EXPECT_FALSE(form->UpdateEntiDate(900, date));
    EXPECT_EQ(static_cast<double>(date), static_cast<double>(rtl::EncodeDate(2026, 5, 15))) << "the picked date";
    ASSERT_EQ(boxer->Messages.size(), 1u);
    EXPECT_NE(boxer->Messages[0].find("->"), std::string::npos) << boxer->Messages[0];
    EXPECT_EQ(boxer->Messages[0].find("{$t-}"), std::string::npos) << boxer->Messages[0];
    EXPECT_EQ(Sql("select \"EnttDate\"::date from \"Entitlements\" where \"EnttID\" = 900"), "2026-04-01");

    boxer->Answer = true;
    // The refusal above left 15 May in the variable, so it is put back to the stored date before
    // the successful run.
    date = rtl::EncodeDate(2026, 4, 1);
    vqetest::OnDialog<TvqeSelectDateForm>([](TvqeSelectDateForm& Form) {
        Form.DateGrid.SetCurDate(rtl::EncodeDate(2026, 6, 30));
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(form->UpdateEntiDate(900, date));
    EXPECT_EQ(Sql("select \"EnttDate\"::date from \"Entitlements\" where \"EnttID\" = 900"), "2026-06-30");
    EXPECT_EQ(Activities(), "1");
    EXPECT_EQ(Sql("select \"ActvRefID\" from \"Activities\" where \"ActvGuid\" = 'Entitlements'"), "900");

    // The dialog is accepted and the scripted answer is still yes, so the call gets as far as the
    // write. Key 901 matches no row, and a change that reached no row must neither report success
    // nor leave an activity.
    vqetest::OnDialog<TvqeSelectDateForm>([](TvqeSelectDateForm& Form) { Form.SetModalResult(mrOk); });
    EXPECT_FALSE(form->UpdateEntiDate(901, date)) << "no such entitlement";
    EXPECT_EQ(Activities(), "1") << "and nothing recorded";

    LogInAs("clerk");
    auto clerks = std::make_unique<TEnttForm>();
    // The count is taken before the call, so an unchanged number shows that the clerk was turned
    // away before any question.
    const size_t asked = boxer->Messages.size();
    EXPECT_FALSE(clerks->UpdateEntiDate(900, date)) << "without the right";
    EXPECT_EQ(boxer->Messages.size(), asked);
    Application()->ProcessMessages();
    // The message box service is shared by the whole program. The scripted one is taken out again
    // so that later tests do not get its answers.
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
}

// ---------------------------------------------------------------- filters

TEST_F(TstcDBCtrlsTest, TheFilterKindsAreRegisteredInOrderWithTheMaterialDescriptorType) {
    const struct {
        Integer ID;
        const char* Class;
        const char* Name;
        const char* Edit;
    } kinds[] = {
        {60, "TstcBatchFilter", "Batch", "TstcBatchesEdit"},
        {61, "TstcWarehouseFilter", "Warehouse", "TWarehousesEdit"},
        {62, "TstcCategoryFilter", "Category", "TCategoriesEdit"},
        {63, "TstcVarietyFilter", "Variety", "TVarietiesEdit"},
        {70, "TstcBilDocFilter", "BilDoc", "TprmEdit"},
        {71, "TstcBilNoteFilter", "BilNote", "TprmEdit"},
        {75, "TstcBtmDocFilter", "BtmDoc", "TprmEdit"},
        {76, "TstcBtmNoteFilter", "BtmNote", "TprmEdit"},
        {77, "TstcBilFromEDateFilter", "FromEDate", "TprmDateEdit"},
        {78, "TstcBilToEDateFilter", "ToEDate", "TprmDateEdit"},
        {89, "TstcBatchSalePayFilter", "BatchSalePay", nullptr},
    };
    // A kind whose edit is null in the table is still checked by key, class and name; the
    // comparison of the edit class is merely skipped.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Class);
        const TSQLFilterClasses::TEntry* entry = prmSQL::SQLFilterClasses().Find(kind.ID);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ClassName, kind.Class);
        EXPECT_EQ(entry->Data.Name, kind.Name);
        if (kind.Edit != nullptr) {
            EXPECT_EQ(entry->Data.EditClass, kind.Edit);
        }
    }
    for (const auto& [id, name] :
         std::vector<std::pair<Integer, std::string>>{{80, "Materials"}, {81, "Bills"}, {82, "BilItems"}}) {
        const TSQLFilterClasses::TEntry* entry = prmSQL::SQLFilterClasses().Find(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->Data.FilterName, name);
    }
    // Registered in this order: the descriptor kinds, the data kinds, the
    // text and date kinds, the payments kind.
    std::vector<Integer> order;
    // CreateFilters makes the filters in the order of registration, and the loop picks out the
    // keys from 60 to 89, leaving aside kinds registered elsewhere. The keys 80 to 82 were found
    // as entries above but do not appear here, so no filter object is made for them.
    std::unique_ptr<TCustomSQLFilters> filters = prmSQL::SQLFilterClasses().CreateFilters();
    for (Integer i = 0; i < filters->Count(); ++i) {
        const Integer id = filters->Items(i)->FilterID();
        if (id >= 60 && id <= 89) order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<Integer>{60, 61, 62, 63, 70, 71, 75, 76, 77, 78, 89}));
    // Several types may share key 300, so the name is given too where the material is meant.
    // Looked up by the key alone, the type found is the one named "Element".
    const TvqeDscTypeItem* material = vqeDscTypes().FindType(300, "Materials");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(vqeDscTypes().EditClass(300, "Materials"), "TBtmElementsEdit");
    EXPECT_EQ(vqeDscTypes().FindType(300)->TypeName, "Element");
    // Edits are created from their class names as text, so a class that was never registered would
    // fail at run time and not in the build. This loop catches that.
    for (const char* edit : {"TBtmElementsEdit", "TstcBatchesEdit", "TWarehousesEdit", "TCategoriesEdit",
                             "TVarietiesEdit", "TMaterialsEdit"})
        EXPECT_TRUE(static_cast<bool>(vqeDscEdits::FindEditClass(edit))) << edit;
}

namespace {

class TstcDBCtrlsFiltersTest : public TstcDBCtrlsTest {
public:
    // The fixture's warehouses are this base plus 6, 7, 8, 9 and 12.
    static constexpr Int64 kWarehouseBase = 2147470000;
    // The warehouses the filters keep, by their number past the base.
    std::string Kept(const std::vector<std::pair<std::string, Integer>>& vFilters) {
        // Builds a select on the warehouses in which every filter adds its condition to the same
        // gather, so the way several filters combine is tested as well. The rows are sorted by
        // key, which makes the resulting text the same on every run.
        TSQLGather gather(TSQLName("Warehouses"));
        gather.RegisterField(TSQLName("ElmID"));
        for (const auto& [data, compare] : vFilters) {
            std::unique_ptr<TCustomSQLFilter> filter =
                prmSQL::SQLFilterClasses().CreateFilter("TstcWarehouseFilter");
            EXPECT_NE(filter, nullptr);
            // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
            // value. Hence the early return before the null filter is used.
            if (!filter) return {};
            // "0" is passed on unchanged because it means no warehouse. Other numbers get the base
            // added, so "6" becomes 2147470006, and the base is taken off again when the result is
            // written.
            filter->SetDataString(data == "0" ? data : std::to_string(kWarehouseBase + std::stoll(data)));
            filter->SetCompare(compare);
            // The condition is written from the filter's state at this moment, so both the value
            // and the comparison must be set beforehand.
            filter->DoAppendSQL(gather, TSQLName("ElmID"));
        }
        gather.RegisterOrder(TSQLName("ElmID"));
        std::string kept;
        TkvcSQLTransaction& transaction = *Session->GetTransaction();
        prmDBSQLHelper::Reading(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(gather.MakeSelectSQL().str());
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                kept += (kept.empty() ? "" : " ") +
                        std::to_string(kvFields::ReadAsInt64(command->Fields()->Items(0)) - kWarehouseBase);
        });
        return kept;
    }
};

} // namespace

TEST_F(TstcDBCtrlsFiltersTest, AWarehouseKeepsItsTreeWithinTheUsersDepartments) {
    // In the pairs, 0 stands for equal and 5 for not equal. Leaving out the tree of 7 removes 7
    // and 8 and keeps 6, 9 and 12; two equal filters join their trees, {7, 8} and {9}, instead of
    // intersecting them to nothing.
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, Integer>> Filters;
        const char* Kept;
    } admin[] = {
        {"a parent and its sub-warehouses at any depth", {{"6", 0}}, "6 7 8"},
        {"a leaf", {{"8", 0}}, "8"},
        {"not equal leaves the tree out", {{"7", 5}}, "6 9 12"},
        {"two filters match either tree", {{"7", 0}, {"9", 0}}, "7 8 9"},
        {"no warehouse, no group: no condition", {{"0", 0}}, "6 7 8 9 12"},
    };
    for (const auto& c : admin) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Kept(c.Filters), c.Kept);
    }
    LogInAs("clerk");
    // Warehouse 9 belongs to department 1002. The filter itself must therefore add the limit to
    // the user's departments, since the select built here has no other condition. The tree of 6
    // lies wholly in 1001 and comes back complete.
    EXPECT_EQ(Kept({{"9", 0}}), "") << "outside the clerk's departments: nothing";
    EXPECT_EQ(Kept({{"6", 0}}), "6 7 8");
}
