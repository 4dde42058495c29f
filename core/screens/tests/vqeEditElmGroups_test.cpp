// The groups dialog of one element and the group's element picker on a firm
// database of the test PostgreSQL: membership read and written in one
// statement, other tables untouched, and the dialog's picture both ways.
#include "core/screens/vqeEditElmGroups.h"
#include "core/screens/vqeSelectGroupElement.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;

// Department ids just below 2147483647, the limit of a 32-bit integer. The same numbers appear as
// text in the member arrays below and must be changed with them.
constexpr Int64 Accounting = 2147483002, Stores = 2147483004;

class TEditElmGroupsTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        TScreensDialogTest::SetUp();
        // Neither a skip nor a fatal failure in the inherited SetUp stops this one, so it checks
        // for both before using Admin.
        if (IsSkipped() || HasFatalFailure()) return;
        vqetest::AddDepartments(*Admin);
        // The groups cover the cases of a save: a group that already holds the element, one with
        // another member, one without members, and one that holds the same id for another table.
        North = vqetest::AddElmGroup(*Admin, "فروع الشمال", "Departments", "{2147483002,2147483004}");
        Audit = vqetest::AddElmGroup(*Admin, "Audit", "Departments", "{2147483003}");
        Empty = vqetest::AddElmGroup(*Admin, "بلا أعضاء", "Departments", "{}");
        Users = vqetest::AddElmGroup(*Admin, "Users of stores", "Users", "{2147483004}");
        // A table name holding a quote travels bound, as any other.
        Quoted = vqetest::AddElmGroup(*Admin, "q", "Dep''ts", "{2147483004}");
        // Makes the odd name a real relation to read elements from. Inside double quotes a single
        // quote stands as it is, while the string passed to AddElmGroup above has it doubled.
        vqetest::Exec(*Admin, "create view \"Dep'ts\" as select * from \"Departments\"");
    }
    TvqeEditElmGroupsForm* Open(const std::string& vTable, Int64 vElement) {
        auto* form = Create<TvqeEditElmGroupsForm>();
        form->LoadGroups(vTable, vElement);
        return form;
    }
    // Turns the list into text that compares in one step: the group's name followed by "+" when
    // checked and "-" when not.
    static std::vector<std::string> Rows(TvqeEditElmGroupsForm& vForm) {
        std::vector<std::string> rows;
        for (Integer i = 0; i < vForm.GroupsList().Count(); ++i) {
            TprmListItem* item = vForm.GroupsList().Items()->Items(i);
            rows.push_back(item->Text() + (item->Checked() ? "+" : "-"));
        }
        return rows;
    }
    // ASSERT_NE needs a function returning void. It leaves only this helper, so the calling test
    // runs on after a missing name.
    static void Check(TvqeEditElmGroupsForm& vForm, const std::string& vName, bool vChecked) {
        TprmListItem* item = vForm.GroupsList().Items()->ByText(vName);
        ASSERT_NE(item, nullptr) << vName;
        item->SetChecked(vChecked);
    }
    std::string Items(Integer vGroup) { return vqetest::GroupItems(*Admin, vGroup); }

    Integer North = 0, Audit = 0, Empty = 0, Users = 0, Quoted = 0;
};

} // namespace

TEST_F(TEditElmGroupsTest, TheGroupsOfTheTableByNameCheckedWhereTheElementIs) {
    TvqeEditElmGroupsForm* form = Open("Departments", Stores);
    EXPECT_EQ(form->Guid(), "Departments");
    EXPECT_EQ(Rows(*form), (std::vector<std::string>{"Audit-", "بلا أعضاء-", "فروع الشمال+"}));
    // The tag ties a row to its group's id, so rows are not identified by the name shown.
    EXPECT_EQ(form->GroupsList().Items()->Items(2)->Tag(), North);
    EXPECT_EQ(form->ElmEdit().Text(), "02 – المستودعات");
    EXPECT_TRUE(form->ElmEdit().ReadOnly());
    EXPECT_EQ(Rows(*Open("Dep'ts", Stores)), std::vector<std::string>{"q+"});
}

TEST_F(TEditElmGroupsTest, OneUpdateAddsTheElementOnceAndRemovesItFromTheOthers) {
    TvqeEditElmGroupsForm* form = Open("Departments", Stores);
    // The group of the north was checked on loading and is left so; the save therefore meets one
    // existing member and two new ones.
    Check(*form, "Audit", true);
    Check(*form, "بلا أعضاء", true);
    form->SaveGroups();
    EXPECT_EQ(Items(North), "{2147483002,2147483004}") << "already a member: not twice";
    EXPECT_EQ(Items(Audit), "{2147483003,2147483004}");
    EXPECT_EQ(Items(Empty), "{2147483004}");
    EXPECT_EQ(Items(Users), "{2147483004}") << "another table's group is left alone";
    EXPECT_EQ(Items(Quoted), "{2147483004}");

    // The form still has its checks from the first save, so this repeats the same update on groups
    // that already hold the element.
    form->SaveGroups();
    EXPECT_EQ(Items(Audit), "{2147483003,2147483004}") << "saving again adds nothing";

    // Nothing checked: out of every group of its table.
    for (const char* name : {"Audit", "بلا أعضاء", "فروع الشمال"})
        Check(*form, name, false);
    form->SaveGroups();
    EXPECT_EQ(Items(North), "{2147483002}");
    EXPECT_EQ(Items(Audit), "{2147483003}");
    EXPECT_EQ(Items(Empty), "{}");
    EXPECT_EQ(Items(Users), "{2147483004}");

    // A group whose members were never set takes the element all the same.
    vqetest::Exec(*Admin, "update \"ElmGroups\" set \"EmgItems\" = null where \"EmgID\" = " + std::to_string(Empty));
    // A new form is opened because the checks belong to the element it was loaded for. Accounting
    // is still in the north group, which must not list it twice, while the group set to null must
    // end up with it as the only member.
    TvqeEditElmGroupsForm* again = Open("Departments", Accounting);
    Check(*again, "بلا أعضاء", true);
    Check(*again, "فروع الشمال", true);
    again->SaveGroups();
    EXPECT_EQ(Items(Empty), "{2147483002}");
    EXPECT_EQ(Items(North), "{2147483002}");
}

TEST_F(TEditElmGroupsTest, TheDialogSavesOnOkOnlyAndTheElementZeroOpensNothing) {
    EXPECT_FALSE(DoEditElmGroups("Departments", 0));
    EXPECT_EQ(vqetest::ShownDialog<TvqeEditElmGroupsForm>(), nullptr);
    struct TCase {
        Integer Result;
        bool Saved;
    };
    // Cancel comes first: it must leave Audit with its single member. The other way round, the
    // saved member would still be there when the cancelled pass is checked.
    for (const TCase c : {TCase{mrCancel, false}, TCase{mrOk, true}}) {
        SCOPED_TRACE(c.Result);
        // Queued before the call below because DoEditElmGroups does not return until the dialog is
        // closed. The queued step runs while the dialog is open, checks a group and sets the
        // result that ends it.
        TThread::Queue([c] {
            TvqeEditElmGroupsForm* form = vqetest::ShownDialog<TvqeEditElmGroupsForm>();
            ASSERT_NE(form, nullptr);
            Check(*form, "Audit", true);
            form->SetModalResult(c.Result);
        });
        EXPECT_EQ(DoEditElmGroups("Departments", Stores), c.Saved);
        EXPECT_EQ(Items(Audit), c.Saved ? "{2147483003,2147483004}" : "{2147483003}");
        Drain();
    }
}

TEST_F(TEditElmGroupsTest, AGroupsElementIsPickedFromItsTags) {
    // Starts at -1 so that the 0 expected after the refused call must have been written by it.
    Integer element = -1;
    EXPECT_FALSE(DoSelectGroupElement(0, element));
    EXPECT_EQ(element, 0);
    TManagedParamsArray elements = vqeSelectGroupElement::GroupElements(North);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[1].Find("Name").AsString(), "المستودعات");
    // An id without a group gives an empty list rather than an error.
    EXPECT_TRUE(vqeSelectGroupElement::GroupElements(2147483000).empty());

    TThread::Queue([] {
        TvqeSelectGroupElementForm* form = vqetest::ShownDialog<TvqeSelectGroupElementForm>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), "اختيار");
        ASSERT_EQ(form->ElementsTagControl.Items()->Count(), 2);
        // Clicking a tag is enough to finish: the call below returns true with the second element,
        // and no modal result is set here.
        form->TagClick(form->ElementsTagControl.Items()->Items(1));
    });
    EXPECT_TRUE(DoSelectGroupElement(North, element));
    EXPECT_EQ(element, Stores);
    Drain();
    // element still holds the earlier pick at this point, so the 0 expected afterwards shows that
    // cancelling resets it.
    TThread::Queue([] { vqetest::ShownDialog<TvqeSelectGroupElementForm>()->SetModalResult(mrCancel); });
    EXPECT_FALSE(DoSelectGroupElement(North, element));
    EXPECT_EQ(element, 0);
    Drain();
}

// Reuses the groups and helpers of the dialog tests and adds the reading direction as a parameter.
class TEditElmGroupsPictureTest : public TEditElmGroupsTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TEditElmGroupsPictureTest, TheDialogWithItsGroups) {
    const bool rtl = GetParam() == bdRightToLeft;
    // The direction is set on the application before Open creates the form, so the form is built
    // and laid out with it.
    Application()->SetBiDiMode(GetParam());
    TvqeEditElmGroupsForm* form = Open("Departments", Stores);
    form->Show();
    Drain();
    ExpectSideOnReadingSide(*form, rtl);
    EXPECT_EQ(form->GroupsList().UseRightToLeftReading(), rtl);
    vqetest::SavePicture(form->Widget()->grab().toImage(), Dir, rtl ? "elm-groups-rtl.png" : "elm-groups-ltr.png");
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Directions, TEditElmGroupsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));
