// The element-groups card on a firm database of the test PostgreSQL: only
// the groups of its table, members checked on the tree and listed beside
// it, and what a save stores.
#include "core/screens/ElmGroupsCard.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;

// All three IDs lie just below 2147483647, the largest signed 32-bit value, so the tests also
// carry ten-digit numbers through tree, list and stored array.
constexpr Integer Accounting = 2147483002, Purchasing = 2147483003, Stores = 2147483004;

class TElmGroupsCardTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        TScreensDialogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // asked about here before Admin is used.
        if (IsSkipped() || HasFatalFailure()) return;
        vqetest::AddDepartments(*Admin);
        // The order of these three inserts matters: the card is expected to open on Last, and
        // stepping back from it must pass over Other to reach First. Last's array is given as
        // 2147483004,2147483003, against tree order, so the tests can tell the two orders apart.
        First = vqetest::AddElmGroup(*Admin, "فروع الشمال", "Departments", "{2147483002}");
        Other = vqetest::AddElmGroup(*Admin, "مدراء", "Users", "{1}");
        Last = vqetest::AddElmGroup(*Admin, "Stores", "Departments", "{2147483004,2147483003}");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    // The base class is torn down while the scripted boxer is still set; afterwards the shared
    // message box lets go of it, so it holds no boxer of a finished test.
    void TearDown() override {
        TScreensDialogTest::TearDown();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    }
    TElmGroupsCardForm* Open() {
        auto* form = TprmForm::CreateAs<TElmGroupsCardForm>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("TableName", TValue::From(std::string("Departments")));
        params->AddValue("ChainGuid", TValue::From(std::string("Departments")));
        // The idle pass sits between two drains, so that events queued by the new parameters and
        // by the idle work are handled before a test looks at the form.
        form->UpdateParams(params);
        Drain();
        tkAppEvents::Idle();
        Drain();
        return form;
    }
    // Gives the list box as "ID:text" strings in the order shown, such as "2147483003:Purchasing",
    // so one comparison covers IDs, captions and order.
    static std::vector<std::string> Members(TElmGroupsCardForm& vForm) {
        std::vector<std::string> members;
        for (Integer i = 0; i < vForm.ItemsListBox().Count(); ++i) {
            TprmListItem* item = vForm.ItemsListBox().Items()->Items(i);
            members.push_back(std::to_string(item->Tag()) + ":" + item->Text());
        }
        return members;
    }
    // Marks the node and then reports it through NodeChecked, in place of a user's click. If the
    // ID is not in the tree, the assertion leaves this helper but not the test that called it.
    static void Check(TElmGroupsCardForm& vForm, Integer vID, bool vChecked) {
        TprmIDNode* node = vForm.ElmTree().FindID(vID);
        ASSERT_NE(node, nullptr);
        node->SetChecked(vChecked);
        vForm.ElmTree().NodeChecked(node);
    }
    // Joins table and array into one text, for example "Departments {}". The name goes between
    // single quotes as it stands, so the names used here must hold none.
    std::string Stored(const std::string& vName) {
        return vqetest::Scalar(
            *Admin,
            "select \"EmgTable\" || ' ' || \"EmgItems\"::text from \"ElmGroups\" where \"EmgName\" = '" + vName + "'");
    }

    Integer First = 0, Other = 0, Last = 0;
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
};

} // namespace

TEST_F(TElmGroupsCardTest, ACardReadsTheGroupsOfItsTableOnly) {
    TElmGroupsCardForm* form = Open();
    EXPECT_EQ(form->EmgTable(), "Departments");
    EXPECT_EQ(form->ID(), Last) << "the last group of the table";
    EXPECT_EQ(form->NameEdit().Text(), "Stores");
    // The stored array has Stores first, yet the checked IDs come back with Purchasing first: they
    // follow the tree.
    EXPECT_EQ(form->ElmTree().CheckedIDsArr(), (std::vector<Integer>{Purchasing, Stores}));
    EXPECT_EQ(Members(*form), (std::vector<std::string>{"2147483003:Purchasing", "2147483004:المستودعات"}))
        << "in tree order";
    form->Prior();
    Drain();
    EXPECT_EQ(form->ID(), First) << "the other table's group between them is skipped";
    EXPECT_EQ(Members(*form), (std::vector<std::string>{"2147483002:المحاسبة"}));
    EXPECT_FALSE(form->LoadID(Other)) << "another table's group cannot be read";
    Drain();
    EXPECT_EQ(form->ID(), First);

    // Selecting a member selects its node; a double click opens its card.
    form->ItemsListBox().SetItemIndex(-1);
    // The index was set to -1 beforehand, so choosing item 0 is a real change, which the returned
    // true confirms.
    ASSERT_TRUE(form->ItemsListBox().ChangeItemIndex(0, true, true));
    EXPECT_EQ(form->ElmTree().ID(), Accounting);
    std::vector<Int64> opened;
    TSeedItem* card = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "DepartmentsCard",
                                                   [&opened](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
                                                       opened.push_back(prmClasses::ParamAsInt64(P->ItemOfName("ID")));
                                                   });
    form->ItemsListBox().DblClick();
    prmEngines::SeedList()->Remove(card);
    EXPECT_EQ(opened, std::vector<Int64>{Accounting});

    // The card's find box looks among the groups of its table.
    std::unique_ptr<TprmLookupEdit> find = form->DBInfo().FindEditClass();
    auto* groups = dynamic_cast<TvqeElmGroupsEdit*>(find.get());
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->EmgTable, "Departments");
}

TEST_F(TElmGroupsCardTest, CheckingEditsAndASaveStoresTheCheckedIDs) {
    TElmGroupsCardForm* form = Open();
    ASSERT_EQ(form->DBState(), dbsBrowse);
    Check(*form, Accounting, true);
    EXPECT_EQ(form->DBState(), dbsEdit) << "a check mark is an edit";
    EXPECT_EQ(Members(*form).size(), 3u);
    form->Post();
    Drain();
    EXPECT_EQ(vqetest::GroupItems(*Admin, Last), "{2147483002,2147483003,2147483004}");

    form->New();
    Drain();
    EXPECT_TRUE(form->ElmTree().CheckedIDsArr().empty()) << "a new group starts with nothing checked";
    EXPECT_TRUE(Members(*form).empty());
    form->NameEdit().SetText("مجموعة الفروع الرئيسية في المنطقة الشرقية والوسطى");
    // Stores is checked before Purchasing, but the stored text has Purchasing first, so the order
    // of clicks leaves no trace in the array.
    Check(*form, Stores, true);
    Check(*form, Purchasing, true);
    form->Post();
    Drain();
    EXPECT_EQ(Stored("مجموعة الفروع الرئيسية في المنطقة الشرقية والوسطى"), "Departments {2147483003,2147483004}");

    // Nothing checked stores the empty array, which later additions extend.
    form->New();
    Drain();
    form->NameEdit().SetText("فارغة");
    form->Post();
    Drain();
    EXPECT_EQ(Stored("فارغة"), "Departments {}");
    // Checking and unchecking the same node must bring the array back to {} and not leave the ID
    // behind.
    Check(*form, Stores, true);
    Check(*form, Stores, false);
    form->Post();
    Drain();
    EXPECT_EQ(Stored("فارغة"), "Departments {}");
}

// ItemsText keeps the order it is given and does not sort: {2147483647, 7} stays that way.
// ParseItems accepts a blank after a comma, drops the entry x that is no number, and gives no IDs
// for an empty text.
TEST(ElmGroupsCardItems, TheArrayTextOfTheCheckedIDs) {
    EXPECT_EQ(vqeElmGroupsCard::ItemsText({}), "{}");
    EXPECT_EQ(vqeElmGroupsCard::ItemsText({2147483647, 7}), "{2147483647,7}");
    EXPECT_EQ(vqeElmGroupsCard::ParseItems("{7, 2147483647,x}"), (std::vector<Integer>{7, 2147483647}));
    EXPECT_TRUE(vqeElmGroupsCard::ParseItems("").empty());
}
