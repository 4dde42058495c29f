// The core's look-up edits, multi-select edit and data-aware boxes on a firm
// database of the test PostgreSQL.
#include "core/screens/vqeDBCtrls.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vqetest::Keys;
using vqetest::TScreensTest;

// These ids lie just below 2147483647, the largest 32-bit signed value, and cAssets is the lowest
// of them. Droopy depends on that: it drops every id below cAssets, so an element added with a
// smaller id would vanish from the results.
constexpr Integer cAssets = 2147483000;
constexpr Integer cCash = 2147483001;
constexpr Integer cSafe = 2147483002;
constexpr Integer cBanks = 2147483003;
constexpr Integer cRiyad = 2147483004;
constexpr Integer cOBrien = 2147483005;
constexpr Integer cInactive = 2147483006;

// A small guide of elements: Arabic names, a name with a quote, barcodes.
class TvqeLookupEditsTest : public TScreensTest {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // The codes mirror the tree. A1 holds A11 and A12, a111 lies under A11 and A121 under A12,
        // while the two customers have parent 0. One code is stored in lower case, one barcode is
        // the word bank, and an inactive customer has bank inside its name; the search cases below
        // rely on these details.
        Run("insert into \"Elements\" (\"ElmID\", \"ElmClassName\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", "
            "\"ElmParent\", \"ElmBarcode\", \"ElmInactive\") values "
            "(2147483000, 'Accounts', 'A1', 'الأصول', true, 0, null, false), "
            "(2147483001, 'Accounts', 'A11', 'الصندوق', true, 2147483000, null, false), "
            "(2147483002, 'Accounts', 'a111', 'خزنة الفرع', false, 2147483001, '6281000000017', false), "
            "(2147483003, 'Accounts', 'A12', 'البنوك', true, 2147483000, null, false), "
            "(2147483004, 'Accounts', 'A121', 'بنك الرياض', false, 2147483003, 'bank', false), "
            "(2147483005, 'Customers', 'C1', 'O''Brien Trading', false, 0, null, false), "
            "(2147483006, 'Customers', 'C2', 'Old bank customer', false, 0, null, true)");
    }
    // Asks the edit for its drop-down statement for the text, limited to rows 0 to 100, runs it on
    // the session's transaction and returns the ids in the order the statement gave them. A user
    // must therefore be logged in first. On the way it checks that the typed words travel as
    // parameters.
    std::vector<Int64> Droopy(TvqeElementsEdit& vEdit, const std::string& vText) {
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(vText, 0, 100);
        // Values under three characters are left out of this check, because one or two letters
        // could occur in the SQL by chance and fail it without any pasting.
        for (const auto& [name, value] : statement.Params)
            if (value.size() >= 3) {
                EXPECT_EQ(statement.SQL.str().find(value), std::string::npos) << name << " is bound, not pasted";
            }
        std::vector<Int64> keys = Keys(*vqeSession()->GetTransaction(), statement, "ElmID");
        // The guide only: the users are elements too.
        std::erase_if(keys, [](Int64 Key) { return Key < cAssets; });
        return keys;
    }
    // Takes its argument by value, so the caller's list keeps the order the query gave.
    static std::vector<Int64> Sorted(std::vector<Int64> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

} // namespace

TEST_F(TvqeLookupEditsTest, TheWordsSearchIsBoundAndOrderedByTheMatchScore) {
    LogInManager();
    auto edit = std::make_unique<TvqeElementsEdit>();
    struct TCase {
        const char* Text;
        std::vector<Int64> Keys;
        // False where several rows match and their order is not part of the expectation; the ids
        // are then sorted before the comparison. With true the sequence itself is compared, so for
        // bank the element whose barcode equals the word must come before the one whose name
        // contains it.
        bool Ordered;
    } cases[] = {
        {"O'Brien", {cOBrien}, true},                   // the quote is a character like any other
        {"o'brien trading", {cOBrien}, true},           // every word must match
        {"bank", {cRiyad, cInactive}, true},            // the barcode equal scores before a containing name
        {"6281000000017", {cSafe}, true},               // a barcode
        {"a1", {cAssets, cCash, cSafe, cBanks, cRiyad}, false},
        {"الصندوق خزنة", {}, true},                      // no row holds both
        {"%", {}, true},                                // a wildcard finds only itself
        {"'; drop table \"Elements\"; --", {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::vector<Int64> keys = Droopy(*edit, c.Text);
        EXPECT_EQ(c.Ordered ? keys : Sorted(keys), c.Keys);
    }
    // The last case typed a drop statement, so the seven fixture rows still being there shows that
    // it was treated as text. The keyword only keeps rows of inheriting tables, such as the users,
    // out of the count.
    EXPECT_EQ(Sql("select count(*) from only \"Elements\""), "7");
    const std::string sql = edit->DBSQLHelper().GetDroopySQL("x y", 0, 10).SQL.str();
    EXPECT_NE(sql.find("fnMatchScore"), std::string::npos) << sql;
    // The score has to stand before the name in the ordering. If the SQL has no ascending name
    // order, the bound becomes the length of the text, and the check then just needs the score to
    // be present.
    EXPECT_LT(sql.find("fnMatchScore"), sql.find("\"ElmName\" asc") == std::string::npos ? sql.size()
                                                                                       : sql.find("\"ElmName\" asc"));
}

TEST_F(TvqeLookupEditsTest, TheSubtreeAndGroupFiltersKeepTheRightElements) {
    LogInManager();
    // The group keeps its members as an array text of ids. Its two items come from different
    // classes, so the group case cannot pass through a class filter.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values "
        "(21, 'مختارة', 'Elements', '{2147483002,2147483005}')");
    const std::vector<Int64> all{cAssets, cCash, cSafe, cBanks, cRiyad, cOBrien, cInactive};
    struct TCase {
        const char* Name;
        // Zero switches a filter off, as an empty class does, so each case turns on the filter it
        // names. Excluding cCash also removes cSafe below it and leaves five of the seven ids,
        // while cBanks as the parent keeps itself and cRiyad.
        Integer Element, ParentID, GroupID;
        const char* Class;
        bool HideInactive;
        std::vector<Int64> Keys;
    } cases[] = {
        {"Element excludes its subtree", cCash, 0, 0, "", false, {cAssets, cBanks, cRiyad, cOBrien, cInactive}},
        {"ParentID keeps its subtree", 0, cBanks, 0, "", false, {cBanks, cRiyad}},
        {"an unknown parent gives nothing", 0, 99, 0, "", false, {}},
        {"an unknown element excludes nothing", 99, 0, 0, "", false, all},
        {"the group's items", 0, 0, 21, "", false, {cSafe, cOBrien}},
        {"the class", 0, 0, 0, "Customers", false, {cOBrien, cInactive}},
        {"inactive hidden", 0, 0, 0, "Customers", true, {cOBrien}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new edit for each case, so that no filter set in an earlier round can carry over.
        auto edit = std::make_unique<TvqeElementsEdit>();
        edit->Element = c.Element;
        edit->ParentID = c.ParentID;
        edit->GroupID = c.GroupID;
        edit->ElmClass = c.Class;
        edit->HideInactive = c.HideInactive;
        // With an empty search text the filters alone decide which rows come back.
        EXPECT_EQ(Sorted(Droopy(*edit, "")), c.Keys);
    }
    // Leaves out the three elements marked as books, A1, A11 and A12. The four that remain are
    // also those without children in this guide.
    auto leaf = std::make_unique<TvqeElementsEdit>();
    leaf->SetLeach(lchChilds);
    EXPECT_EQ(Sorted(Droopy(*leaf, "")), (std::vector<Int64>{cSafe, cRiyad, cOBrien, cInactive}));
}

TEST_F(TvqeLookupEditsTest, FindingByCodeIsACaseInsensitivePrefixOfTwoRows) {
    LogInManager();
    auto edit = std::make_unique<TvqeElementsEdit>();
    // The find statement is built once and run with different values; its single parameter is
    // named Value.
    const TSQLText sql = edit->GetFindSQL("ElmCode");
    TkvcSQLTransaction* transaction = vqeSession()->GetTransaction();
    // The result stops at two rows: a1 is a prefix of five codes, yet the first two by code come
    // back. The case c_ finds nothing although C1 and C2 exist, because the underscore is escaped
    // and does not stand for an arbitrary character.
    for (const auto& [typed, expected] : std::vector<std::pair<std::string, std::vector<Int64>>>{
             {"a11", {cCash, cSafe}}, {"A111", {cSafe}}, {"A12", {cBanks, cRiyad}}, {"a1", {cAssets, cCash}},
             {"c_", {}}, {"Z", {}}}) {
        SCOPED_TRACE(typed);
        // The order matters: lower-casing and escaping come first and the percent sign is added
        // last, so it stays a wildcard. A12 becomes a12% and finds A12 and A121. Escaping after
        // the percent was added would make it an ordinary character.
        TprmLookupStatement statement{sql, {{"Value", prmDBSQLHelper::EscapeLike(rtl::LowerCase(typed)) + "%"}}};
        EXPECT_EQ(Keys(*transaction, statement, "ElmID"), expected);
    }
    std::string text;
    Int64 data = 0;
    Integer len = 0;
    bool more = false;
    // The typed code is completed to a single element whose id arrives in data. The text is
    // assigned inside the call because the argument must be a variable.
    EXPECT_TRUE(edit->DBSQLHelper().CompleteText(text = "a111", data, len, {}, more));
    EXPECT_EQ(data, cSafe);
}

TEST_F(TScreensTest, TheKindsEditOffersOnlyTheKindsTheUserMayUse) {
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values "
        "(2147483001, 'فاتورة مبيعات', 'tstBills'), (2147483002, 'سند قبض', 'tstVouchers')");
    LogInManager();
    auto edit = std::make_unique<TvqeMunimentsEdit>();
    TkvcSQLTransaction* transaction = vqeSession()->GetTransaction();
    // Captures edit and transaction by reference, so after both are replaced further down the same
    // lambda queries as the clerk.
    auto keys = [&] { return Keys(*transaction, edit->DBSQLHelper().GetDroopySQL("", 0, 10), "MunID"); };
    // The expected order is alphabetical by Arabic name, the reverse of the ids and of the insert.
    EXPECT_EQ(keys(), (std::vector<Int64>{2147483002, 2147483001}));
    for (const char* guids : {"{tstBills}", "tstBills"}) {
        SCOPED_TRACE(guids);
        edit->MunGuids = guids;
        EXPECT_EQ(keys(), (std::vector<Int64>{2147483001}));
    }
    edit->MunGuids = "{tstBills}";
    // Both spellings of the list, with and without braces, must yield the very same SQL text and
    // not merely the same rows.
    const std::string braced = edit->DBSQLHelper().GetDroopySQL("", 0, 10).SQL.str();
    edit->MunGuids = "tstBills";
    EXPECT_EQ(edit->DBSQLHelper().GetDroopySQL("", 0, 10).SQL.str(), braced);

    AddUser("clerk");
    LogIn("clerk");
    // The precondition of the last check: this clerk's list of accepted kinds is empty. An empty
    // list has to mean no kinds, not the absence of a filter.
    ASSERT_EQ(vqeSession()->AcceptedIDs(), "{}");
    edit = std::make_unique<TvqeMunimentsEdit>();
    transaction = vqeSession()->GetTransaction();
    EXPECT_EQ(keys(), std::vector<Int64>{}) << "a clerk who may use no kind is offered none";
}

namespace {

// A multi-select edit of the users table.
class TUsersMultiEdit : public TvqeMultiEdit {
public:
    std::string ClassName() const override { return "TUsersMultiEdit"; }
    using TvqeMultiEdit::DoButtonClick;

protected:
    // Names the table and its id and name columns. The multi-select flag and the current ids are
    // not set here, yet the test finds them in the request, so the edit adds them itself.
    TvqeSelectDataInfo DoGetSelectInfo() override {
        TvqeSelectDataInfo info("Users");
        info.IDField = "ElmID";
        info.NameField = "ElmName";
        return info;
    }
};

} // namespace

TEST(TvqeMultiEdit, TheChosenNamesShowAsAnArrayAndCancelKeepsThem) {
    tkForms::EnsureApplication();
    // The entry is a reference to a shared procedure, so assigning to it changes what the edit
    // calls. The old value is kept to be put back at the end.
    vqeDBCtrls::TSelectListProc& entry = vqeDBCtrls::SelectListEntry();
    const vqeDBCtrls::TSelectListProc saved = entry;
    std::vector<TvqeSelectDataInfo> asked;
    bool cancel = false;
    // Plays the selection dialog: it notes what was asked, then either fills in two items or
    // returns false, leaving the items as they were, for a cancel. The first id is the largest
    // 32-bit signed value.
    entry = [&](const TvqeSelectDataInfo& Info, std::vector<vqeDBCtrls::TSelectedItem>& Items) {
        asked.push_back(Info);
        if (cancel) return false;
        Items = {{2147483647, "a"}, {5, "b"}};
        return true;
    };
    auto edit = std::make_unique<TUsersMultiEdit>();
    EXPECT_TRUE(edit->ReadOnly());
    edit->DoButtonClick();
    EXPECT_EQ(edit->Text(), "[\"a\", \"b\"]");
    ASSERT_EQ(edit->IDList().Count(), 2);
    EXPECT_EQ(edit->IDList()[0], 2147483647);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].MultiSelect);
    EXPECT_EQ(asked[0].DataString, "{}");
    cancel = true;
    edit->DoButtonClick();
    // The second request carries the ids of the first choice, so the dialog can open with them
    // selected; the first request carried an empty array.
    EXPECT_EQ(asked.back().DataString, "{2147483647,5}");
    EXPECT_EQ(edit->Text(), "[\"a\", \"b\"]") << "a cancelled choice keeps ids and text";
    EXPECT_EQ(edit->IDList().Count(), 2);
    EXPECT_EQ(vqeDBCtrls::MultiEditText({}), "");
    // The lambda refers to locals of this test and must not stay installed once they are gone.
    entry = saved;
}

namespace {

// A box whose items are made at once.
template <typename T> std::unique_ptr<T> Box() {
    auto box = std::make_unique<T>();
    box->RebuildItems();
    return box;
}

// Renders each item as text, name and tag joined by bars, so one comparison covers the order of
// the items and all three values. The locked entry, for example, reads مثبت|jurLocked|1.
template <typename T> std::vector<std::string> Texts(const T& vBox) {
    std::vector<std::string> texts;
    for (Integer i = 0; i < vBox.Items()->Count(); ++i) {
        const TprmListItem* item = vBox.Items()->Items(i);
        texts.push_back(item->Text() + "|" + item->Name() + "|" + std::to_string(item->Tag()));
    }
    return texts;
}

} // namespace

TEST(TvqeLockFilterBox, OffersAllLockedAndNotLocked) {
    tkForms::EnsureApplication();
    EXPECT_EQ(Texts(*Box<TvqeLockFilterBox>()),
              (std::vector<std::string>{"الكل|jurLockAll|0", "مثبت|jurLocked|1", "غير مثبت|jurUnLocked|-1"}));
    EXPECT_EQ(Texts(*Box<TEinvDomainsBox>()), (std::vector<std::string>{"||0", "GUI|GUI|0", "VqePoses|VqePoses|0"}));
}

TEST_F(TScreensTest, TheLevelsBoxOffersTheLevelsUpToTheUsersAndWritesNullForNone) {
    // Inserted out of order, and id and number differ by one: the level with id 3 has number 2.
    // The box lists by number, while the item's tag carries the id.
    Run("insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values "
        "(4, 'سري للغاية', 3), (1, 'عام', 0), (3, 'سري', 2), (2, 'داخلي', 1)");
    // The user's level column holds the level's id, 3, which the session resolves to number 2. The
    // level numbered 3 is above that and missing from the clerk's box.
    AddUser("clerk", {}, ", \"ElmLevel\"", ", 3");
    LogIn("clerk");
    ASSERT_EQ(vqeSession()->GetLoginUser()->LevelNumber, 2);
    auto box = Box<TvqeLevelsBox>();
    EXPECT_EQ(Texts(*box), (std::vector<std::string>{"غير محدد||0", "عام||1", "داخلي||2", "سري||3"}));

    LogInManager();
    box = Box<TvqeLevelsBox>();
    // The four levels and the entry for none.
    EXPECT_EQ(box->Items()->Count(), 5) << "an administrator gives every level";

    Run("create table \"Docs\" (\"DocID\" integer primary key, \"DocLevel\" integer)");
    Run("insert into \"Docs\" values (1, 4)");
    TkvcSQLTransaction* transaction = vqeSession()->GetTransaction();
    // Item 4 has the tag 4, which is written as it is. Item 0 has the tag 0, which is no level id
    // and must arrive in the column as null.
    for (const auto& [index, stored] : std::vector<std::pair<Integer, std::string>>{{4, "4"}, {0, "<null>"}}) {
        SCOPED_TRACE(stored);
        box->SetItemIndex(index);
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command =
                transaction->CreateCommand("update \"Docs\" set \"DocLevel\" = ?DocLevel where \"DocID\" = 1");
            // The box fills the bound parameter, so this has to come before the command is
            // executed.
            box->WriteData(1, command.get(), command->Param("DocLevel"), transaction);
            (void)command->Execute(false);
        });
        EXPECT_EQ(Sql("select \"DocLevel\" from \"Docs\""), stored);
    }
}

namespace {

class TNameEdit : public TvqeDBEdit {
public:
    std::string ClassName() const override { return "TNameEdit"; }
};

} // namespace

TEST_F(TScreensTest, ARegisteredControlFollowsItsGrantAndANeverGrantedOneIsHidden) {
    AddUser("clerk1", R"([{"Name":"AccName","Security":2},{"Name":"AccParent","Security":2}])");
    AddUser("clerk2", R"([{"Name":"AccName","Security":1},{"Name":"AccParent","Security":1}])");
    AddUser("clerk3", R"([{"Name":"Other","Security":2}])");
    struct TCase {
        const char* User;
        // Security 2 leaves a control usable, 1 shows it disabled, and a name the user has no
        // grant for hides it. clerk3 holds a grant for another name only, so his controls are
        // neither enabled nor visible.
        bool Enabled, Visible;
    } cases[] = {{"clerk1", true, true}, {"clerk2", false, true}, {"clerk3", false, false}, {nullptr, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User ? c.User : "Manager");
        if (c.User)
            LogIn(c.User);
        else
            LogInManager();
        // Registers the two names the controls are checked against. Each control takes its
        // security name from its field, set as a text field or as a data field.
        TPrivileges privileges;
        privileges.Add("AccName");
        privileges.Add("AccParent");
        auto edit = std::make_unique<TNameEdit>();
        edit->SetFieldText("AccName");
        auto lookup = std::make_unique<TvqeElementsEdit>();
        lookup->SetFieldData("AccParent");
        auto box = std::make_unique<TvqeLockFilterBox>();
        box->SetFieldText("AccName");
        edit->LoadSecurity(&privileges);
        lookup->LoadSecurity(&privileges);
        box->LoadSecurity(&privileges);
        for (TControl* control : std::vector<TControl*>{edit.get(), lookup.get(), box.get()}) {
            EXPECT_EQ(control->Enabled(), c.Enabled);
            EXPECT_EQ(control->Visible(), c.Visible);
        }
    }
    // Without a security name the look-up is always usable.
    LogIn("clerk3");
    // The same user for whom the named look-up was hidden a moment ago; without a field name there
    // is nothing to check.
    auto lookup = std::make_unique<TvqeElementsEdit>();
    TPrivileges privileges;
    lookup->LoadSecurity(&privileges);
    EXPECT_TRUE(lookup->Enabled());
    EXPECT_TRUE(lookup->Visible());
}

TEST_F(TScreensTest, TheLookupsRunOnTheSessionsTransactionAndTakeTheUsersDelay) {
    TvqeSession* session = LogInManager();
    auto edit = std::make_unique<TvqeElementsEdit>();
    EXPECT_EQ(edit->Transaction(), session->GetTransaction());
    EXPECT_EQ(edit->CompleteInterval(), 200);
    // The edit outlives the session here, so a transaction pointer remembered from the first call
    // would no longer belong to a logged-in user.
    LogOut();
    EXPECT_EQ(edit->Transaction(), nullptr) << "asked again on every call";
}
