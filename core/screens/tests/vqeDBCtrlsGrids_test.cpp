// The core's grids and trees on a firm database of the test PostgreSQL.
#include "core/screens/vqeDBCtrls.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/grids/prmColumns.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

using vqetest::TScreensTest;

// A check list of three rows tagged 1, 3 and 7.
class TThreeRows : public TvqeArrayDBGrid {
public:
    std::string ClassName() const override { return "TThreeRows"; }

protected:
    // Tags, codes and order all rise together, so the unsorted grid reads 1, 3, 7 and any other
    // order comes from checking. The third name has spaces in it, which makes it the row that
    // tests quoting in a name array.
    void DoInitGridData() override {
        AddItem(1, "01", "نقدي");
        AddItem(3, "03", "آجل");
        AddItem(7, "07", "شيك مصرفي مؤجل الدفع لأمر المستفيد الأول");
    }
};

// Collects the tags from the top row down, so comparing the result with a vector checks the number
// of rows and their order at once.
std::vector<Int64> RowTags(TvqeArrayDBGrid& vGrid) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

} // namespace

// Checked rows move to the top in the order the array lists them and the unchecked ones follow in
// their initial order. So "{7,3}" over rows 1, 3, 7 gives 7, 3, 1.
TEST(TvqeArrayDBGrid, TheTagArrayChecksRowsInTheStoredOrderAndReadsBack) {
    tkForms::EnsureApplication();
    struct TCase {
        const char* Stored;
        std::vector<Int64> Order;
        const char* ReadBack;
    } cases[] = {
        {"{7,3}", {7, 3, 1}, "{7,3}"},
        {"{3}", {3, 1, 7}, "{3}"},
        {"", {1, 3, 7}, ""},
        {"{}", {1, 3, 7}, ""},
        {"{99}", {1, 3, 7}, ""}, // no row carries it: nothing checked, nothing raised
        {"{1,x,7}", {1, 7, 3}, "{1,7}"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        // A new grid for each case, so neither checks nor a changed row order carry over from the
        // case before.
        auto grid = rtl::New<TThreeRows>();
        grid->SetDataField("BilPayKinds");
        // The rows must be there before an array is set, since setting it only checks rows that
        // already exist.
        grid->InitGridData();
        EXPECT_EQ(grid->GetDBField(), "BilPayKinds");
        grid->SetAsTagArray(c.Stored);
        EXPECT_EQ(RowTags(*grid), c.Order);
        // Only what matched a row comes back: "{1,x,7}" returns as "{1,7}", and with nothing
        // checked the result is the empty string, not "{}".
        EXPECT_EQ(grid->AsTagArray(), c.ReadBack);
    }
}

TEST(TvqeArrayDBGrid, TheNameArrayChecksByNameAndKeepsTheOrder) {
    tkForms::EnsureApplication();
    auto grid = rtl::New<TThreeRows>();
    grid->InitGridData();
    // The name with spaces is quoted on the way in and comes back without quotes. The array lists
    // the rows tagged 3 and 7, yet row 1 stays first: unlike the tag array, checking by name
    // leaves the rows where they stand.
    grid->SetAsNameArray("{آجل,\"شيك مصرفي مؤجل الدفع لأمر المستفيد الأول\"}");
    EXPECT_EQ(RowTags(*grid), (std::vector<Int64>{1, 3, 7}));
    EXPECT_EQ(grid->AsNameArray(), "{آجل,شيك مصرفي مؤجل الدفع لأمر المستفيد الأول}");
    // A new array replaces the checks of the one before instead of adding to them.
    grid->SetAsNameArray("{نقدي}");
    EXPECT_EQ(grid->AsTagArray(), "{1}") << "the others are unchecked";
    grid->ClearData();
    EXPECT_EQ(grid->AsNameArray(), "");
    EXPECT_EQ(grid->RowCount(), 3) << "a cleared record has the rows again, unchecked";
}

TEST_F(TScreensTest, TheArrayGridReadsAndWritesItsFieldThroughTheRecord) {
    // A bills table of the grid's column alone, in place of the stock schema's.
    Run("drop table if exists \"Bills\" cascade");
    Run("create table \"Bills\" (\"BilID\" bigint primary key, \"BilPayKinds\" text)");
    // The first key is 2^53 + 1, which a double cannot hold. A key that passed through a double on
    // its way would become another number. The second bill starts with a null field.
    Run("insert into \"Bills\" values (9007199254740993, '{7,3}'), (2, null)");
    TvqeSession* session = LogInManager();
    TkvcSQLTransaction* transaction = session->GetTransaction();
    auto grid = rtl::New<TThreeRows>();
    grid->SetDataField("BilPayKinds");
    grid->SetVisible(true); // a hidden grid is not read or written
    // Both bills are read into the same grid, the null one second, so the empty result also proves
    // that reading a null clears the checks left by "{7,3}".
    for (const auto& [id, expected] : std::vector<std::pair<Int64, std::string>>{{9007199254740993, "{7,3}"}, {2, ""}}) {
        SCOPED_TRACE(id);
        std::string read;
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command =
                transaction->CreateCommand("select \"BilPayKinds\" from \"Bills\" where \"BilID\" = " + std::to_string(id));
            // Inside a lambda the assertion returns from the lambda alone. If the query fails,
            // ReadData is skipped and the test goes on to the comparison after the block.
            ASSERT_TRUE(command->Execute(true));
            grid->ReadData(id, command.get(), command->Field("BilPayKinds"));
        });
        EXPECT_EQ(grid->AsTagArray(), expected);
    }
    // The tags are given against the initial row order, so the stored text shows that the write
    // follows the checked order and does not sort.
    grid->SetAsTagArray("{3,1}");
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("update \"Bills\" set \"BilPayKinds\" = ?BilPayKinds where \"BilID\" = 2");
        // WriteData only fills the parameter. The update takes effect when the command is
        // executed, so the two calls must stay in this order.
        grid->WriteData(2, command.get(), command->Param("BilPayKinds"), transaction);
        (void)command->Execute(false);
    });
    EXPECT_EQ(Sql("select \"BilPayKinds\" from \"Bills\" where \"BilID\" = 2"), "{3,1}");
    // Unchecks all rows before the second write to the same bill, which still holds "{3,1}" and so
    // shows whether the field is really overwritten with null.
    grid->SetAsTagArray("");
    grid->InitGridData();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("update \"Bills\" set \"BilPayKinds\" = ?BilPayKinds where \"BilID\" = 2");
        grid->WriteData(2, command.get(), command->Param("BilPayKinds"), transaction);
        (void)command->Execute(false);
    });
    EXPECT_EQ(Sql("select \"BilPayKinds\" from \"Bills\" where \"BilID\" = 2"), "<null>") << "none checked is no array";
}

namespace {

// A data grid with a price, a quantity and a column the designer hid.
class TLinesGrid : public TvqeDBGrid {
public:
    std::string ClassName() const override { return "TLinesGrid"; }
    // Null until DoInitDBInfo creates the columns. The test uses them right after making and
    // naming the grid, so the creation must have happened by then.
    TprmCustomColumn* Price = nullptr;
    TprmCustomColumn* Qty = nullptr;
    TprmCustomColumn* Cost = nullptr;

protected:
    // All three columns belong to the table named first, and their field names are also the names
    // under which the privileges grant or deny them.
    void DoInitDBInfo() override {
        SetTableName("BilItems");
        Price = CreateDBColumn<TprmStringColumn>("BilItems", "Price", 80);
        Qty = CreateDBColumn<TprmStringColumn>("BilItems", "Qty", 80);
        Cost = CreateDBColumn<TprmStringColumn>("BilItems", "Cost", 80);
    }
};

} // namespace

// Level 2 on the grid leaves it enabled and visible, level 1 visible but disabled, and no rule at
// all hides and disables it. A column is shown from level 1 up. The grid and its columns are
// judged apart: clerk3 has no right to the grid, yet its Qty column still counts as visible.
TEST_F(TScreensTest, GrantsDecideTheGridsStateAndHideDeniedColumns) {
    struct TCase {
        const char* User;
        const char* Rules;
        bool Enabled, Visible, PriceShown, QtyShown;
    } cases[] = {
        // A registered column without any grant counts as denied.
        {"clerk1", R"([{"Name":"grdLines","Security":2},{"Name":"Price","Security":0}])", true, true, false, false},
        {"clerk2", R"([{"Name":"grdLines","Security":1},{"Name":"Price","Security":1}])", false, true, true, false},
        {"clerk3", R"([{"Name":"Qty","Security":1}])", false, false, false, true},
        {nullptr, nullptr, true, true, true, true}, // the administrator
    };
    // Each case logs in before it makes its grid, because LoadSecurity answers for the user of the
    // current session.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User ? c.User : "Manager");
        if (c.User != nullptr) {
            AddUser(c.User, c.Rules);
            LogIn(c.User);
        } else {
            LogInManager();
        }
        auto grid = rtl::New<TLinesGrid>();
        grid->SetName("grdLines");
        // Hidden before the rights are loaded, so the administrator's case proves that a full
        // grant does not bring the column back.
        grid->Cost->SetVisible(false);
        TPrivileges privileges;
        // Registers the grid and its columns as things that can be granted. This is why Qty is
        // denied to clerk1 and clerk2, whose rules do not mention it.
        for (const char* name : {"grdLines", "Price", "Qty", "Cost"})
            privileges.Add(name);
        grid->LoadSecurity(&privileges);
        EXPECT_EQ(grid->Enabled(), c.Enabled);
        EXPECT_EQ(grid->Visible(), c.Visible);
        EXPECT_EQ(grid->Price->Visible(), c.PriceShown);
        EXPECT_EQ(grid->Qty->Visible(), c.QtyShown);
        EXPECT_FALSE(grid->Cost->Visible()) << "a column the designer hid stays hidden";
    }
}

namespace {

// The element tree's seeds: what each run was given.
struct TSeedRuns {
    // A text parameter adds a third part and a run parameter adds ":run". A missing ID leaves its
    // place empty, so a run with only the run flag is recorded as "<seed>::run".
    std::vector<std::string> Runs; // "<seed>:<ID>"
    // The destructor looks the seeds up again by name, so one that has already left the list is
    // skipped instead of being reached through an old pointer.
    std::vector<std::string> Names;
    void Add(TSeedItem* vSeed) { Names.push_back(vSeed->Name()); }
    // Registers a seed that records its runs here instead of opening anything. The callback keeps
    // a pointer to this object, so the seed must not stay in the list after the object is gone.
    // vChains names the chain whose menu offers the seed.
    TProcSeed* Proc(const std::string& vName, const std::string& vChains = {}) {
        auto* seed = TSeedItem::Create<TProcSeed>(
            prmEngines::SeedList(), vName, [this](TSeedItem* Seed, const std::shared_ptr<IMiscParams>& Params) {
                // The name is taken from the seed passed to the callback, so the record tells
                // which of the registered seeds was really run.
                std::string run = Seed->Name() + ":" + prmClasses::ParamAsString(Params->GetParam("ID"));
                if (Params->IsExist("Text")) run += ":" + prmClasses::ParamAsString(Params->GetParam("Text"));
                if (Params->IsExist("Run")) run += ":run";
                Runs.push_back(run);
            });
        seed->SetChains(vChains);
        Add(seed);
        return seed;
    }
    // The seed list is shared by the whole process. Taking the seeds out keeps later tests from
    // finding them and from calling back into a destroyed object.
    ~TSeedRuns() {
        for (const std::string& name : Names)
            if (TSeedItem* seed = prmEngines::SeedList()->Find(name)) (void)prmEngines::SeedList()->Remove(seed);
    }
};

// The keys lie just below 2147483647, the largest 32-bit signed number. The insert in SetUp
// repeats them as literals, so a change here has to be made there too.
constexpr Integer cRoot = 2147483000;
constexpr Integer cCash = 2147483001;
constexpr Integer cBank = 2147483002;
constexpr Integer cIdle = 2147483003;
constexpr Integer cDebt = 2147483004;

class TvqeElementsTreeTest : public TScreensTest {
protected:
    void SetUp() override {
        // The base class has to set up first, because the statements below already need its
        // database.
        TScreensTest::SetUp();
        // The table inherits the columns of "Elements" and adds only the two the tree reads for
        // in-use and balance.
        Run("create table \"Accs\" (\"AccInUse\" boolean, \"AccBalance\" numeric(19,4)) inherits (\"Elements\")");
        // One book with four children, each made for a different icon. Cash and debt hold the
        // largest and the smallest amount of a 64-bit count of ten-thousandths. Departments 5 and
        // 6 split the children, so that a limit to one of them hides the bank and the debt.
        Run("insert into \"Accs\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\", \"ElmDepartment\", "
            "\"AccInUse\", \"AccBalance\") values "
            "(2147483000, '1', 'الأصول المتداولة', true, 0, 5, false, 0), "
            "(2147483001, '11', 'الصندوق الرئيسي', false, 2147483000, 5, true, 922337203685477.5807), "
            "(2147483002, '12', 'بنك الرياض للتنمية والاستثمار - الحساب الجاري', false, 2147483000, 6, true, 0), "
            "(2147483003, '13', 'حساب غير مستخدم', false, 2147483000, 5, false, 0), "
            "(2147483004, '14', 'دائنون', false, 2147483000, 6, true, -922337203685477.5808)");
    }
    // Returns a tree that knows its table and fields but has read nothing yet. The caller logs in
    // first and then calls Reload, which lets a test change a field or the image list in between.
    std::unique_ptr<TvqeElementsTree> MakeTree() {
        auto tree = rtl::New<TvqeElementsTree>();
        tree->TableName = "Accs";
        tree->FieldDepartment = "ElmDepartment";
        tree->FieldInUse = "AccInUse";
        tree->FieldBalance = "AccBalance";
        tree->SetBounds(0, 0, 420, 170);
        return tree;
    }
};

} // namespace

// Book wins over everything, then not being in use, and only then does the sign of the balance
// count. An unused element with a balance of 5 therefore still shows "Element", and a zero balance
// in use shows "ElmInUse".
TEST(TvqeElementsTree, TheIconFollowsBookInUseAndBalanceSign) {
    struct TCase {
        bool Book;
        Int64 InUse;
        Currency Balance;
        const char* Icon;
    } cases[] = {
        {true, 1, Currency(5), "Book"},   {false, 1, Currency(5), "ElmDebit"},
        {false, 1, Currency(-5), "ElmCredit"}, {false, 1, Currency(), "ElmInUse"},
        {false, 0, Currency(5), "Element"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Icon);
        // The node stands alone without a tree or a database. It carries the in-use flag in its
        // tag and the balance in its number, which is all that IconName needs besides the book
        // flag.
        TprmIDNode node(nullptr, "x");
        node.SetIsBook(c.Book);
        node.SetTag(c.InUse);
        node.SetNumber(c.Balance);
        EXPECT_EQ(TvqeElementsTree::IconName(node), c.Icon);
    }
}

TEST_F(TvqeElementsTreeTest, TheTreeReadsInUseAndBalanceAndLimitsAClerkToHisDepartments) {
    LogInManager();
    std::unique_ptr<TvqeElementsTree> tree = MakeTree();
    tree->Reload();
    ASSERT_NE(tree->FindID(cDebt), nullptr);
    EXPECT_EQ(TvqeElementsTree::IconName(*tree->FindID(cCash)), "ElmDebit");
    EXPECT_EQ(TvqeElementsTree::IconName(*tree->FindID(cDebt)), "ElmCredit");
    EXPECT_EQ(TvqeElementsTree::IconName(*tree->FindID(cBank)), "ElmInUse");
    EXPECT_EQ(TvqeElementsTree::IconName(*tree->FindID(cIdle)), "Element");
    // The balance must arrive exact to the last ten-thousandth. A double has 53 bits of precision,
    // too few for this amount, so a detour through one would fail here.
    EXPECT_EQ(tree->FindID(cCash)->Number(), Currency::MaxValue());

    tree->FieldBalance.clear();
    tree->Reload();
    EXPECT_EQ(TvqeElementsTree::IconName(*tree->FindID(cCash)), "ElmInUse") << "no balance field: in use";

    // The clerk's limit is found in two steps: the user record points to group 11, and the group
    // lists department 5. Cash lies in 5 and stays, while bank and debt lie in 6 and drop out.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (11, 'الأقسام', "
        "'Departments', '{5}')");
    AddUser("clerk", {}, ", \"UsrDepartments\"", ", 11");
    LogIn("clerk");
    // A new tree with the balance field set again, so nothing the manager's tree has read can
    // answer for the clerk.
    tree = MakeTree();
    tree->Reload();
    EXPECT_NE(tree->FindID(cCash), nullptr);
    EXPECT_EQ(tree->FindID(cBank), nullptr) << "department 6 is not the clerk's";
    EXPECT_EQ(tree->FindID(cDebt), nullptr);
}

TEST_F(TvqeElementsTreeTest, TheCardOpensThroughTheChainSeedOrItsCardSeed) {
    LogInManager();
    TSeedRuns seeds;
    std::unique_ptr<TvqeElementsTree> tree = MakeTree();
    tree->Reload();
    // ShowElmCard opens the card of the current element, so one has to be selected first. Its key
    // is the ID expected in the runs below.
    ASSERT_TRUE(tree->SelectByID(cBank));

    // This GUID names a submenu, which is a seed but has no card of its own. The card is then
    // looked for under the same GUID with "Card" added.
    const std::string folder = "{5B0F6C1E-AC3D-4E55-9B6A-0D3E2F4A1B7C}";
    seeds.Add(TSeedItem::Create<TSubMenuSeed>(prmEngines::SeedList(), folder));
    seeds.Proc(folder + "Card");
    tree->SetChainGuid(folder);
    tree->ShowElmCard();
    ASSERT_EQ(seeds.Runs.size(), 1u);
    EXPECT_EQ(seeds.Runs[0], folder + "Card:" + std::to_string(cBank)) << "a menu folder opens <GUID>Card";

    // Here the chain name belongs to a seed that can be run, so it is run itself and no "Card" is
    // added.
    const std::string direct = "AccountsCard";
    seeds.Proc(direct);
    tree->SetChainGuid(direct);
    tree->ShowElmCard();
    EXPECT_EQ(seeds.Runs.back(), direct + ":" + std::to_string(cBank));

    // Only the name with "Card" is registered. The bare GUID finds no seed, and the tree falls
    // back to the same name as for a submenu.
    const std::string missing = "{00000000-0000-0000-0000-00000000CAFE}";
    seeds.Proc(missing + "Card");
    tree->SetChainGuid(missing);
    tree->ShowElmCard();
    EXPECT_EQ(seeds.Runs.back(), missing + "Card:" + std::to_string(cBank)) << "no seed of the GUID";

    // The chain menu runs a chained seed with the node; printing runs the report seed.
    seeds.Proc("AccStatement", folder);
    seeds.Proc("repAccGuide");
    // Back to the folder, because AccStatement is chained to it and would not be offered under the
    // last GUID.
    tree->SetChainGuid(folder);
    tree->ReportName = "repAccGuide";
    std::vector<std::string> captions;
    // The menu holder is cleared before the items are used, so their caption, tag object and
    // handler are copied here while they exist.
    struct TItem {
        std::string Caption;
        TObject* TagObject;
        TNotifyEvent OnClick;
    };
    std::vector<TItem> items;
    // The callback holds references to local variables. It is therefore removed as soon as the
    // popup is built, before a later menu could call it after this test has ended.
    prmEngines::MenuHolder()->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        captions.push_back(Item->Caption);
        items.push_back({Item->Caption, Item->TagObject, Item->OnClick});
    });
    TPoint at{5, 5};
    bool handled = false;
    // Builds the menu for the current element and passes each entry through the callback above, so
    // no menu has to be shown or clicked.
    tree->ContextPopup(at, handled);
    prmEngines::MenuHolder()->SetOnAddMenuItem(nullptr);
    prmEngines::MenuHolder()->Clear();
    // The entry is recognised by the seed it carries, not by its caption. Entries without a tag
    // object are skipped before the cast.
    auto chain = std::find_if(items.begin(), items.end(), [](const TItem& Item) {
        return Item.TagObject != nullptr && dynamic_cast<TSeedItem*>(Item.TagObject)->Name() == "AccStatement";
    });
    ASSERT_NE(chain, items.end());
    // The handler takes its seed from the sender, so a plain menu item with the same tag object is
    // enough to act as the clicked one.
    TMenuItem clicked;
    clicked.SetTagObject(chain->TagObject);
    chain->OnClick(&clicked);
    EXPECT_EQ(seeds.Runs.back(), "AccStatement:" + std::to_string(cBank) + ":بنك الرياض للتنمية والاستثمار - الحساب الجاري");
    auto print = std::find_if(items.begin(), items.end(),
                              [](const TItem& Item) { return Item.Caption == "طباعة جزء الدليل"; });
    ASSERT_NE(print, items.end());
    // This handler gets no sender: the report comes from ReportName and the element from the tree.
    // The recorded run has an empty ID place because the ID parameter is not the one that names
    // the element here.
    print->OnClick(nullptr);
    EXPECT_EQ(seeds.Runs.back(), "repAccGuide::run") << "the bag names the element by the chain GUID";
}

TEST_F(TvqeElementsTreeTest, PaintsItsIconsInBothDirections) {
    LogInManager();
    // Small icons of the four names, each of one colour.
    kvtest::TempDir icons;
    const std::vector<std::pair<std::string, QColor>> colours{
        {"Book", QColor(200, 140, 0)}, {"ElmDebit", QColor(0, 150, 0)}, {"ElmCredit", QColor(200, 0, 0)},
        {"ElmInUse", QColor(0, 0, 200)}, {"Element", QColor(120, 120, 120)}};
    // Each icon is filled with a colour of its own, so finding that colour in the picture tells
    // which icon was painted and where.
    for (const auto& [name, colour] : colours)
        prmCtrlsTest::WriteIcon(icons.File(name + ".ico"), colour);
    prmEngines::AppRes()->LoadIcons(icons.Path().string());

    // When the variable is set, the pictures are kept in that directory. Otherwise they go to a
    // temporary one that lives as long as this test.
    const char* out = std::getenv("KV_SCREENS_PNG_DIR");
    kvtest::TempDir temp;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        std::unique_ptr<TvqeElementsTree> tree = MakeTree();
        tree->SetImageList(prmEngines::AppRes()->Icons());
        tree->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        tree->Reload();
        // The children must be unfolded, since GetNodeRect is asked below for rows under the root.
        tree->ExpandAll();
        // The current row is the one element the colour check leaves out, so the way a selection
        // is painted has no part in that check.
        tree->SetID(cIdle);
        const QImage image = tree->Grab();
        const std::string name = std::string("vqeElementsTree_") + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(out ? std::string(out) + "/" + name : temp.File(name)), "PNG"));
        kvtest::ExpectNotBlank(image, name);
        kvtest::ExpectLaidOut(*tree->Widget(), rtl);
        // The cash element's row as the tree paints it, read from the database.
        kvtest::ExpectShownText(QString::fromStdString(tree->FindID(cCash)->DisplayText()), "the cash element's row");
        // Each row shows its icon's colour.
        for (const auto& [id, icon] : std::vector<std::pair<Integer, std::string>>{
                 {cRoot, "Book"}, {cCash, "ElmDebit"}, {cDebt, "ElmCredit"}, {cBank, "ElmInUse"}}) {
            SCOPED_TRACE(icon);
            TRect r;
            ASSERT_TRUE(tree->GetNodeRect(tree->FindID(id), r));
            // The picture covers the whole widget, while the row's rectangle counts from the
            // client area. The client offset is therefore added before pixels are read.
            const TRect client = tree->ClientRectInWindow();
            const QColor want = std::find_if(colours.begin(), colours.end(), [&](const auto& c) {
                                    return c.first == icon;
                                })->second;
            // If the colour is missing, these start values would pass either side check below. The
            // check on the number of hits is what catches a missing icon.
            int hits = 0, first = INT_MAX, last = -1;
            for (int y = client.Top + r.Top; y < client.Top + r.Bottom; ++y)
                for (int x = client.Left; x < client.Right; ++x)
                    if (image.pixelColor(x, y) == want) {
                        ++hits;
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            EXPECT_GT(hits, 20);
            // Right to left, even the leftmost pixel of the icon must lie beyond the middle. Left
            // to right, even the rightmost must lie before it.
            const int mid = client.Left + client.Width() / 2;
            if (rtl)
                EXPECT_GT(first, mid) << "the icon sits on the reading side";
            else
                EXPECT_LT(last, mid);
        }
    }
}

// Categories are rows of "Users" too, marked by UsrIsCategory, and users point to them by key. The
// expected list is sorted by name on both levels: the category with the higher key comes first,
// and the two users of the other one appear in the reverse of the order they were added.
TEST_F(TScreensTest, TheUsersListGroupsUsersUnderTheirCategories) {
    Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") values "
        "(2147483600, 'المحاسبة', null, true), (2147483601, 'المبيعات', null, true)");
    AddUser("ياسر", {}, ", \"UsrCategory\"", ", 2147483600");
    AddUser("أحمد", {}, ", \"UsrCategory\"", ", 2147483600");
    AddUser("zaid", {}, ", \"UsrCategory\"", ", 2147483601");
    AddUser("loner");
    LogInManager();
    auto box = rtl::New<TvqeUsersListBox>();
    box->LoadUsers(true);
    std::vector<std::string> shown;
    for (Integer i = 0; i < box->Items()->Count(); ++i) {
        // Headers and users share one item list and differ only in their class, so the header mark
        // is added here to make the grouping visible in the comparison.
        TprmListItem* item = box->Items()->Items(i);
        shown.push_back((dynamic_cast<THeaderListItem*>(item) ? "# " : "") + item->Text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"# المبيعات", "zaid", "# المحاسبة", "أحمد", "ياسر", "# None", "loner"}))
        << "the manager is left out; users without a category last, under \"None\"";
    // The highest key belongs to a category, so MaxID has to count the category rows and not just
    // the users.
    EXPECT_EQ(box->MaxID(), std::stoi(Sql("select max(\"ElmID\") from \"Users\"")));
    EXPECT_EQ(dynamic_cast<THeaderListItem*>(box->Items()->Items(0))->Color(), TColor(11394815));

    AddUser("clerk");
    LogIn("clerk");
    // The box is the one the manager has filled, so a count of zero also shows that loading drops
    // the earlier items.
    box->LoadUsers(false);
    EXPECT_EQ(box->Items()->Count(), 0) << "a clerk without a category group sees no users";
}

namespace {

// A screen the test's seed opens, and one no seed opens.
class TRightsSeededForm : public TvqeForm {
public:
    std::string ClassName() const override { return "TRightsSeededForm"; }
};
class TRightsLooseForm : public TvqeForm {
public:
    std::string ClassName() const override { return "TRightsLooseForm"; }
};

} // namespace

// A screen reached without its seed (a chain, another screen's button) keeps
// the rights of the seed that opens it: a user who may not run the seed, or
// who lacks the privilege on it, sees the action refused; a screen no seed
// opens asks nothing.
TEST_F(TScreensTest, AFormOpenedWithoutItsSeedAsksTheRightsOfTheSeedThatOpensIt) {
    TSeedListItems* seeds = prmEngines::SeedList();
    // Ties the form class to the seed. This link is the only way from a form made directly to the
    // rights it has to ask for.
    auto* seed = TSeedItem::Create<TprmFormSeed>(seeds, "tstRightsScreen",
                                                 TprmFormSeed::FormClassOf<TRightsSeededForm>());
    seed->SetSecurityLevel(slUser);
    // A privilege on an action is named by the seed, a dot and the action. The user rightsSeed
    // holds the seed but not "tstRightsScreen.Properties", so the question about "Properties" is
    // refused.
    struct TCase {
        const char* User; // nullptr: the administrator
        const char* Rules;
        bool Seeded, Loose;
    } cases[] = {
        {"rightsAll", R"([{"Name":"tstRightsScreen","Security":2},{"Name":"tstRightsScreen.Properties","Security":2}])",
         true, true},
        // May open the screen from its menu entry, not use its properties.
        {"rightsSeed", R"([{"Name":"tstRightsScreen","Security":2}])", false, true},
        // May not open the screen at all: no seed of the session opens it.
        {"rightsNone", "", false, true},
        {nullptr, nullptr, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User ? c.User : "Manager");
        if (c.User != nullptr) {
            AddUser(c.User, c.Rules);
            LogIn(c.User);
        } else {
            LogInManager();
        }
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        // Both forms are made by class after the login, with no seed involved, so the answers
        // depend on the current user's rights and on the class alone.
        auto* seeded = TprmForm::CreateAs<TRightsSeededForm>();
        auto* loose = TprmForm::CreateAs<TRightsLooseForm>();
        ASSERT_EQ(seeded->GetSeedItem(), nullptr) << "made without its seed";
        EXPECT_EQ(vqeDBCtrls::FormIsAllow(seeded, "Properties"), c.Seeded);
        EXPECT_EQ(seeded->IsAllow("Properties"), c.Seeded) << "the form's own question gives the same answer";
        EXPECT_EQ(vqeDBCtrls::FormIsAllow(loose, "Properties"), c.Loose);
        // A grid of the screen asks its form.
        auto grid = rtl::New<TvqeDBGrid>();
        // With no rights loaded of its own, the grid passes the question to the form it sits on.
        grid->SetParent(seeded);
        EXPECT_EQ(grid->IsAllow("Properties"), c.Seeded);
        // The grid belongs to this scope and the form to the application. They are parted before
        // the form is freed, so that the form does not reach a child it does not own.
        grid->SetParent(nullptr);
        Application()->FreeForm(seeded);
        Application()->FreeForm(loose);
    }
    EXPECT_TRUE(vqeDBCtrls::FormIsAllow(nullptr, "Properties")) << "no form asks nothing";
    (void)seeds->Remove(seed);
}
