// The element tree window and the seeds of the tree window and the groups
// card on a firm database of the test PostgreSQL: one window per table, the
// "ElmLoad" event, the keys of the find box and the selection's events.
#include "core/screens/ElementsTree.h"
#include "core/screens/ElmGroupsCard.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;

// The rows AddDepartments puts in: Book (code 01) is the parent of Accounting (0101) and
// Purchasing (0102), and Stores (02) stands beside it at the top. The ids lie just under
// 2147483647, the largest signed 32-bit value, so a negated one still fits an Integer.
constexpr Integer Book = 2147483001, Accounting = 2147483002, Purchasing = 2147483003, Stores = 2147483004;
constexpr const char* Chain = "Departments";

// Records "<event>:<first key>=<value>" of the events it is offered.
class TRecorder : public IEventer {
public:
    // The two events name their parameters differently: Name and UID for the info panel, Guid and
    // RefID for the images panel. Both end up in one form, such as
    // "evntShowInfo:Departments:2147483002". Other events are passed over.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool&) override {
        if (EventName != "evntShowInfo" && EventName != "evntShowImages") return;
        const char* key = EventName == "evntShowInfo" ? "UID" : "RefID";
        const char* name = EventName == "evntShowInfo" ? "Name" : "Guid";
        Events.push_back(EventName + ":" + prmClasses::ParamAsString(Params->ItemOfName(name)) + ":" +
                         prmClasses::ParamAsString(Params->ItemOfName(key)));
    }
    std::vector<std::string> Events;
};

// The seeds' decision on an open window, asked directly.
class TProbeTreeSeed : public TvqeTreeSeed {
public:
    using TvqeTreeSeed::DoAcceptSingleForm;
    using TvqeTreeSeed::TvqeTreeSeed;
};
// The using declaration makes the method public here, so a test can ask for the decision without
// opening a window.
class TProbeGroupsSeed : public TvqeElmGroupsSeed {
public:
    using TvqeElmGroupsSeed::DoAcceptSingleForm;
    using TvqeElmGroupsSeed::TvqeElmGroupsSeed;
};

// Holds one tree seed and one groups seed, both on the Departments table. Tests change the seeds'
// fields between executions to open further windows, which they then look up in the application's
// list of forms.
class TElementsTreeTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        TScreensDialogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        vqetest::AddDepartments(*Admin);
        Tree = TSeedItem::Create<TvqeTreeSeed>(&Seeds, "dptTree");
        Tree->TableName = "Departments";
        Tree->ChainGuid = Chain;
        Groups = TSeedItem::Create<TvqeElmGroupsSeed>(&Seeds, "dptGroups");
        Groups->TableName = "Departments";
    }
    // Goes through the application's forms in their order, hidden ones included. The tests take
    // the last one as the newest.
    template <class TForm> std::vector<TForm*> Forms() {
        std::vector<TForm*> forms;
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (auto* form = dynamic_cast<TForm*>(Application()->Forms(i))) forms.push_back(form);
        return forms;
    }
    // An id of 0 leaves the ID parameter out. Drain lets pending work finish before the forms are
    // looked up. The result is the last tree window in the list, or null when there is none.
    TElementsTreeForm* OpenTree(Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        EXPECT_TRUE(Tree->Execute(params));
        Drain();
        std::vector<TElementsTreeForm*> forms = Forms<TElementsTreeForm>();
        return forms.empty() ? nullptr : forms.back();
    }
    // Goes through the eventer, as a card's event would, and not straight to the form. The default
    // name and code are empty, which the window takes as not given.
    void ElmLoad(const std::string& vGuid, Integer vID, const std::string& vName = {}, const std::string& vCode = {}) {
        prmEngines::Eventer()->Process(
            "ElmLoad", {"Guid", "ID", "Name", "Code"},
            {TValue::From(vGuid), TValue::From(vID), TValue::From(vName), TValue::From(vCode)});
        Drain();
    }
    // "id:text" of every node in tree order, children indented by ">".
    static std::vector<std::string> Nodes(const TvqeElementsTree& vTree) {
        // The part after the colon comes from Code(), and the level sets the number of signs:
        // Accounting, one level down, gives ">2147483002:0101".
        std::vector<std::string> nodes;
        for (TprmTreeNode* node = vTree.Root()->First(); node != nullptr; node = TprmTreeNode::NextInOrder(node, false))
            if (auto* element = dynamic_cast<TprmIDNode*>(node))
                nodes.push_back(std::string(static_cast<size_t>(element->GetLevel()), '>') +
                                std::to_string(element->ID()) + ":" + element->Code());
        return nodes;
    }

    TSeedItems Seeds;
    TvqeTreeSeed* Tree = nullptr;
    TvqeElmGroupsSeed* Groups = nullptr;
};

} // namespace

TEST_F(TElementsTreeTest, ASeedReusesTheWindowOfItsTableIgnoringCase) {
    // Opened with an id, so the table, the chain and the selection can be checked on the same
    // window.
    TElementsTreeForm* form = OpenTree(Purchasing);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "الشجرة");
    EXPECT_EQ(form->ElmTree().TableName, "Departments");
    EXPECT_EQ(form->ElmTree().ChainGuid(), Chain);
    EXPECT_EQ(form->ElmTree().ID(), Purchasing) << "the ID parameter selects its node";
    EXPECT_EQ(form->DefaultsProfileName(), "TElementsTreeForm.Departments.Defaults");

    // A second execution without an id must return the very same window and leave the count at
    // one.
    EXPECT_EQ(OpenTree(), form);
    EXPECT_EQ(Forms<TElementsTreeForm>().size(), 1u);
    // The probe is a seed of its own that is never executed. It is asked about the open window
    // with its table first in capitals and then with one more character.
    TProbeTreeSeed probe("probe");
    probe.TableName = "DEPARTMENTS";
    EXPECT_TRUE(probe.DoAcceptSingleForm(form, nullptr)) << "the table compared ignoring case";
    probe.TableName = "Departments2";
    EXPECT_FALSE(probe.DoAcceptSingleForm(form, nullptr));

    // A seed of another table opens a window of its own beside the first;
    // a copy of the first seed comes back to the first window.
    TvqeTreeSeed* users = TSeedItem::Create<TvqeTreeSeed>(&Seeds, "usrTree");
    users->TableName = "Users";
    ASSERT_TRUE(users->Execute(nullptr));
    Drain();
    ASSERT_EQ(Forms<TElementsTreeForm>().size(), 2u);
    EXPECT_EQ(Forms<TElementsTreeForm>().back()->ElmTree().TableName, "Users");
    Tree->TableName = "Departments";
    // Changed on the seed after its window was opened. The copy carries the value along, and the
    // last tree check below shows that a reused window takes the new parameters too.
    Tree->FieldInUse = "ElmInactive";
    auto* copy = dynamic_cast<TvqeTreeSeed*>(Tree->CreateNew(&Seeds));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ChainGuid, Chain);
    EXPECT_EQ(copy->FieldInUse, "ElmInactive");
    ASSERT_TRUE(copy->Execute(nullptr));
    Drain();
    EXPECT_EQ(Forms<TElementsTreeForm>().size(), 2u);
    EXPECT_EQ(form->ElmTree().FieldInUse, "ElmInactive");

    // The groups seed: one card per table, the same ignoring case.
    ASSERT_TRUE(Groups->Execute(nullptr));
    Drain();
    // The second execution has to come back to the first card, so the count below stays at one.
    ASSERT_TRUE(Groups->Execute(nullptr));
    Drain();
    ASSERT_EQ(Forms<TElmGroupsCardForm>().size(), 1u);
    TProbeGroupsSeed groups("probe");
    groups.TableName = "departments";
    EXPECT_TRUE(groups.DoAcceptSingleForm(Forms<TElmGroupsCardForm>()[0], nullptr));
    EXPECT_FALSE(groups.DoAcceptSingleForm(form, nullptr)) << "a tree window is no groups card";
    EXPECT_EQ(Forms<TElmGroupsCardForm>()[0]->EmgTable(), "Departments");
    EXPECT_EQ(Forms<TElmGroupsCardForm>()[0]->Caption(), "مجموعات العناصر");
    // The same seed with another table no longer matches the open card, so a second one opens.
    Groups->TableName = "Users";
    ASSERT_TRUE(Groups->Execute(nullptr));
    Drain();
    EXPECT_EQ(Forms<TElmGroupsCardForm>().size(), 2u);
}

TEST_F(TElementsTreeTest, ElmLoadFollowsTheCardsOfItsChainOnly) {
    TElementsTreeForm* form = OpenTree();
    ASSERT_NE(form, nullptr);
    TvqeElementsTree& tree = form->ElmTree();
    const std::vector<std::string> loaded{"2147483001:01", ">2147483002:0101", ">2147483003:0102", "2147483004:02"};
    ASSERT_EQ(Nodes(tree), loaded);
    // Stores is selected before the events are sent, so an event that should be ignored shows up
    // if it moves the selection.
    ASSERT_TRUE(tree.SelectByID(Stores));

    // Added behind the tree's back, then announced.
    vqetest::Exec(*Admin, "insert into \"Departments\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\") values "
                          "(2147483005, '0103', 'الخزينة', 2147483001), (2147483006, '03', 'Orphan', 2147480000)");
    struct TCase {
        const char* Name;
        std::string Guid;
        Integer ID;
        std::vector<std::string> Nodes;
        Integer Selected;
    };
    // The cases build on each other: each one starts with the tree and the selection the one
    // before it left, so their order matters. The orphan's parent 2147480000 is not in the tree,
    // which puts the node at the top. Purchasing is not selected when it is removed, so the
    // selection stays on the orphan.
    const TCase cases[] = {
        {"another chain", "Users", 2147483005, loaded, Stores},
        {"id 0", Chain, 0, loaded, Stores},
        {"unknown id under its parent, the chain in another case",
         "DEPARTMENTS",
         2147483005,
         {"2147483001:01", ">2147483002:0101", ">2147483003:0102", ">2147483005:0103", "2147483004:02"},
         2147483005},
        {"a parent not loaded: the top",
         Chain,
         2147483006,
         {"2147483001:01", ">2147483002:0101", ">2147483003:0102", ">2147483005:0103", "2147483004:02",
          "2147483006:03"},
         2147483006},
        {"a negative id removes",
         Chain,
         -Purchasing,
         {"2147483001:01", ">2147483002:0101", ">2147483005:0103", "2147483004:02", "2147483006:03"},
         2147483006},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ElmLoad(c.Guid, c.ID);
        EXPECT_EQ(Nodes(tree), c.Nodes);
        EXPECT_EQ(tree.ID(), c.Selected);
    }

    // A known id is selected and takes the card's new name and code; empty
    // ones keep what the node shows.
    ElmLoad(Chain, Accounting, "المحاسبة العامة", "0109");
    // An assert and not an expect, since the selected node is used right after it.
    ASSERT_EQ(tree.ID(), Accounting);
    EXPECT_EQ(tree.SelectedIDNode()->Text(), "المحاسبة العامة");
    EXPECT_EQ(tree.SelectedIDNode()->Code(), "0109");
    // The same event without name and code must leave both as the event before set them.
    ElmLoad(Chain, Accounting);
    EXPECT_EQ(tree.SelectedIDNode()->Text(), "المحاسبة العامة");
    EXPECT_EQ(tree.SelectedIDNode()->Code(), "0109");
}

TEST_F(TElementsTreeTest, TheFindBoxKeysAndTheSelectionEvents) {
    TElementsTreeForm* form = OpenTree();
    ASSERT_NE(form, nullptr);
    TvqeElementsTree& tree = form->ElmTree();
    // The test keeps its own reference, so the events can be read here while the recorder is
    // registered with the eventer.
    auto recorder = std::make_shared<TRecorder>();
    prmEngines::Eventer()->Add(recorder);

    form->FindEdit().SetText("ال");
    // Called directly, so the check does not depend on SetText setting off the edit's change
    // callback.
    form->FindTextChanged();
    EXPECT_EQ(tree.ID(), Book) << "the first node holding the text";
    struct TKey {
        const char* Name;
        Word Key;
        TShiftState Shift;
        Integer Selected;
        bool Consumed;
    };
    // The rows run in order on one window, each starting from the node the last one selected.
    // Enter goes from Book to Accounting, then past Purchasing to Stores, and wraps to Book. Down
    // then steps to Book's first child, and the letter leaves the selection alone with its key
    // unconsumed.
    const TKey keys[] = {
        {"Enter: the next", 0x0D, {}, Accounting, true},
        {"Enter again", 0x0D, {}, Stores, true},
        {"Enter wraps to the first", 0x0D, {}, Book, true},
        {"Down moves in the tree and stops", 0x28, {}, Accounting, true},
        {"a letter reaches the find box", 0x41, {}, Accounting, false},
    };
    for (const TKey& k : keys) {
        SCOPED_TRACE(k.Name);
        // KeyDown takes the key by reference and sets it to 0 when it is consumed, so it gets a
        // copy that can be checked afterwards.
        Word key = k.Key;
        form->KeyDown(key, k.Shift);
        EXPECT_EQ(tree.ID(), k.Selected);
        EXPECT_EQ(key == 0, k.Consumed);
    }
    Drain();
    // Guards the index size() - 2 below. The letter changed no selection, so the last two events
    // belong to the Down key: info first, then images, both with Accounting's id.
    ASSERT_GE(recorder->Events.size(), 2u);
    EXPECT_EQ(recorder->Events[recorder->Events.size() - 2], "evntShowInfo:Departments:2147483002");
    EXPECT_EQ(recorder->Events.back(), "evntShowImages:Elements:2147483002");
    // Unregistered once its events are checked, so it takes no part in the steps below.
    prmEngines::Eventer()->Remove(recorder.get());

    // Ctrl+Enter opens the selected element's card.
    {
        // The seed's name is the tree's chain followed by "Card". The block ends the probe's life
        // before Escape is tried.
        vqetest::TCardSeedProbe card("DepartmentsCard");
        Word enter = 0x0D;
        // Accounting is still selected from the key rows above, so its id is the one the card must
        // open with.
        form->KeyDown(enter, {ssCtrl});
        EXPECT_EQ(enter, 0);
        EXPECT_EQ(card.Opened, std::vector<Int64>{Accounting});
    }

    Word escape = 0x1B;
    form->KeyDown(escape, {});
    EXPECT_EQ(escape, 0);
    Drain();
    // A closed window may still be in the list, so visibility is tested and not absence. With no
    // window left the loop passes as well.
    for (TElementsTreeForm* left : Forms<TElementsTreeForm>())
        EXPECT_FALSE(left->Visible()) << "Escape closes the window";
}

// The users' views of the firm schema as the administration menu opens them:
// the users tree hangs each user under his category (a book), and the
// category groups card lists the categories alone, whose ids the groups hold.
TEST_F(TElementsTreeTest, TheUsersTreeAndTheCategoryGroupsCardReadTheirViews) {
    vqetest::Exec(*Admin,
                  "insert into \"Users\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") "
                  "values (2147482001, 'C01', 'المحاسبون والمراجعون الماليون للفروع', null, true), "
                  "(2147482002, 'C02', 'Stores', null, true)");
    // Comes after the categories, since this user names 2147482001 as his category.
    vqetest::Exec(*Admin,
                  "insert into \"Users\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                  "\"UsrCategory\") values (2147482003, 'U01', 'سالم', 'salem', false, 2147482001)");
    // Manager is not inserted by this test, so his id is looked up and not written down as a
    // number.
    const std::string manager =
        vqetest::Scalar(*Admin, "select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'");
    Tree->TableName = "viewUsersTree";
    Tree->ChainGuid = "Users";
    TElementsTreeForm* form = OpenTree(2147482003);
    ASSERT_NE(form, nullptr);
    // The user hangs one level under his category. Manager stands at the top, and his entry ends
    // at the colon because his code is empty.
    EXPECT_EQ(Nodes(form->ElmTree()),
              (std::vector<std::string>{"2147482001:C01", ">2147482003:U01", "2147482002:C02", manager + ":"}));
    EXPECT_EQ(form->ElmTree().ID(), 2147482003);
    const TprmIDNode* category = form->ElmTree().FindID(2147482001);
    ASSERT_NE(category, nullptr);
    EXPECT_TRUE(category->IsBook());

    // The fixture's groups seed is pointed at the view before its first execution in this test, so
    // exactly one card is expected.
    Groups->TableName = "viewCategoryUsers";
    Groups->ChainGuid = "Users";
    ASSERT_TRUE(Groups->Execute(nullptr));
    Drain();
    ASSERT_EQ(Forms<TElmGroupsCardForm>().size(), 1u);
    // Both categories stand at the top without a sign for depth, and neither the new user nor
    // Manager is listed.
    EXPECT_EQ(Nodes(Forms<TElmGroupsCardForm>()[0]->ElmTree()),
              (std::vector<std::string>{"2147482001:C01", "2147482002:C02"}));
}
