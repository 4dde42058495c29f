// The filter-id groups dialog on a firm database of the test PostgreSQL:
// saving and loading groups in their order, the "none" item, checking and
// moving, the last selection, and the dialog's picture in both directions.
#include "core/screens/vqeFilterIDsForms.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;
using vqetest::Exec;

constexpr Int64 A = 2147483600, B = 2147483601, C = 2147483602;

// The dialog a modal call opened.
TvqeEditFilterIDsGroupForm* OpenDialog() {
    return vqetest::ShownDialog<TvqeEditFilterIDsGroupForm>();
}

// Runs vAct on the dialog once the modal call shows it, then closes it with vResult.
void OnDialog(std::function<void(TvqeEditFilterIDsGroupForm&)> vAct, Integer vResult) {
    TThread::Queue([vAct, vResult] {
        TvqeEditFilterIDsGroupForm* form = OpenDialog();
        ASSERT_NE(form, nullptr);
        vAct(*form);
        form->SetModalResult(vResult);
    });
}

class TvqeFilterIDsFormsTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        TScreensDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"ElmParent\") values "
                     "(2147483600, 'عقود', 0), (2147483601, 'عقود الإيجار طويلة الأجل للمستودعات', 2147483600), "
                     "(2147483602, 'Letters', 0)");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        MakeFilterIDsInfo(Info, "DocTypes", "ElmID", "ElmName", "ElmParent", false);
    }
    void TearDown() override {
        TScreensDialogTest::TearDown();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    }
    TvqeEditFilterIDsGroupForm* Open(const TvqeFilterIDsInfo& vInfo) {
        auto* form = Create<TvqeEditFilterIDsGroupForm>();
        form->InitIDs(vInfo);
        return form;
    }
    // "name+" or "name-" of every item, in list order.
    static std::vector<std::string> Items(const TvqeEditFilterIDsGroupForm& vForm) {
        std::vector<std::string> items;
        for (Integer i = 0; i < vForm.List().Count(); ++i)
            items.push_back(std::to_string(vForm.List().Items(i).ID) + (vForm.List().Items(i).Checked ? "+" : "-"));
        return items;
    }
    static std::vector<std::string> Shown(TvqeEditFilterIDsGroupForm& vForm) {
        std::vector<std::string> rows;
        for (Integer i = 0; i < vForm.ListBox().Count(); ++i) {
            TprmListItem* row = vForm.ListBox().Items()->Items(i);
            rows.push_back(row->Text() + (row->Checked() ? "+" : "-"));
        }
        return rows;
    }
    static void Check(TvqeEditFilterIDsGroupForm& vForm, Integer vRow, bool vChecked) {
        TprmListItem* row = vForm.ListBox().Items()->Items(vRow);
        row->SetChecked(vChecked);
        vForm.ItemCheckChanged(row);
    }
    std::string Stored(const std::string& vName) { return TvqeFilterIDS(*Session).ReadGroup("DocTypes", vName); }

    TvqeFilterIDsInfo Info;
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
};

std::string S(Int64 vID, bool vChecked) {
    return std::to_string(vID) + (vChecked ? "+" : "-");
}

} // namespace

TEST_F(TvqeFilterIDsFormsTest, AGroupIsStoredInListOrderAndRestoresThatOrder) {
    TvqeEditFilterIDsGroupForm* form = Open(Info);
    EXPECT_EQ(form->FilterRegGuid(), "FilterIDs_DocTypes");
    EXPECT_EQ(form->FilterRegData(), Session->UserID());
    EXPECT_EQ(Items(*form), (std::vector<std::string>{S(A, true), S(B, true), S(C, true)}));
    Check(*form, 1, false);
    form->SaveGroup("العقود والمراسلات");
    EXPECT_EQ(Stored("العقود والمراسلات"), "{2147483600,-2147483601,2147483602}");
    form->SaveGroup("");
    EXPECT_EQ(TvqeFilterIDS(*Session).EnumGroups("DocTypes"), std::vector<std::string>{"العقود والمراسلات"})
        << "an empty name is never saved";

    // A second opening, its list turned to C, B, A before the group is loaded.
    TvqeEditFilterIDsGroupForm* again = Open(Info);
    again->ListBox().SetItemIndex(2);
    again->MoveClick(TvqeEditFilterIDsGroupForm::mwFirst);
    EXPECT_EQ(Items(*again), (std::vector<std::string>{S(C, true), S(B, true), S(A, true)}));
    EXPECT_EQ(again->ListBox().ItemIndex(), 0) << "the moved item stays selected";
    again->LoadGroup("العقود والمراسلات");
    EXPECT_EQ(Items(*again), (std::vector<std::string>{S(A, true), S(B, false), S(C, true)}));
    EXPECT_EQ(again->CheckedItems(), "{2147483600,2147483602}");
    TStringList ids;
    again->SaveIDs(ids);
    EXPECT_EQ(ids.ToStringArray(), (std::vector<std::string>{std::to_string(A), std::to_string(C)}));
    again->LoadGroup("missing");
    EXPECT_EQ(Items(*again), (std::vector<std::string>{S(A, true), S(B, false), S(C, true)}))
        << "a missing group keeps the list";
}

TEST_F(TvqeFilterIDsFormsTest, TheNoneItemIsStoredAsItsDataAndChecksLikeAnyOther) {
    Info.UseNone = true;
    TvqeEditFilterIDsGroupForm* form = Open(Info);
    ASSERT_EQ(form->List().Count(), 4);
    EXPECT_EQ(form->List().Items(0).Data, 2147483646);
    form->SaveGroup("g");
    EXPECT_EQ(Stored("g"), "{2147483646,2147483600,2147483601,2147483602}");
    Check(*form, 0, false);
    EXPECT_EQ(form->List().Items(1).Checked, true) << "the none item has no children";
    form->SaveGroup("g");
    EXPECT_EQ(Stored("g"), "{-2147483646,2147483600,2147483601,2147483602}");
    EXPECT_EQ(form->CheckedItems(), "{2147483600,2147483601,2147483602}");
}

TEST_F(TvqeFilterIDsFormsTest, CheckingAParentChecksItsChildrenAndTheFindTextHidesRows) {
    TvqeEditFilterIDsGroupForm* form = Open(Info);
    Check(*form, 0, false);
    EXPECT_EQ(Items(*form), (std::vector<std::string>{S(A, false), S(B, false), S(C, true)}));
    EXPECT_EQ(Shown(*form)[1], "عقود الإيجار طويلة الأجل للمستودعات-") << "the rows follow";
    form->FindEdit().SetText("عقود");
    EXPECT_EQ(Shown(*form), (std::vector<std::string>{"عقود-", "عقود الإيجار طويلة الأجل للمستودعات-"}));
    form->FindEdit().SetText("letters");
    EXPECT_TRUE(Shown(*form).empty()) << "the find text is case-sensitive";
    form->FindEdit().SetText("");
    form->CheckAllClick();
    EXPECT_EQ(form->CheckedItems(), "{2147483600,2147483601,2147483602}");

    // Moves act on the underlying order across hidden items.
    form->ListBox().SetItemIndex(1);
    form->MoveClick(TvqeEditFilterIDsGroupForm::mwLast);
    EXPECT_EQ(Items(*form), (std::vector<std::string>{S(A, true), S(C, true), S(B, true)}));
    form->FindEdit().SetText("عقود"); // A and B, C hidden between them
    ASSERT_EQ(Shown(*form).size(), 2u);
    form->ListBox().SetItemIndex(1);
    form->MoveClick(TvqeEditFilterIDsGroupForm::mwUp);
    EXPECT_EQ(Items(*form), (std::vector<std::string>{S(B, true), S(C, true), S(A, true)}));
    EXPECT_EQ(form->ListBox().ItemIndex(), 0);
    form->MoveClick(TvqeEditFilterIDsGroupForm::mwUp);
    EXPECT_EQ(Items(*form), (std::vector<std::string>{S(B, true), S(C, true), S(A, true)})) << "at the edge";
    form->InverseCheckClick();
    EXPECT_EQ(Items(*form), (std::vector<std::string>{S(B, false), S(C, true), S(A, false)})) << "shown rows only";
}

TEST_F(TvqeFilterIDsFormsTest, TheLastSelectionIsKeptOnEveryCloseAndStartsAllChecked) {
    Info.ResultName = "-";
    std::vector<std::string> first;
    OnDialog([&first](TvqeEditFilterIDsGroupForm& Form) { first = Shown(Form); }, mrOk);
    EXPECT_TRUE(DoSelectFilterIDs(Info));
    EXPECT_EQ(first.size(), 3u);
    for (const std::string& row : first)
        EXPECT_EQ(row.back(), '+') << row;
    EXPECT_EQ(Info.ResultItems, "{2147483600,2147483601,2147483602}");

    // Cancelled: nothing chosen, the selection kept all the same.
    OnDialog([](TvqeEditFilterIDsGroupForm& Form) { Check(Form, 2, false); }, mrCancel);
    EXPECT_FALSE(DoSelectFilterIDs(Info));
    EXPECT_EQ(Info.ResultItems, "");
    EXPECT_EQ(Stored("_Last"), "{2147483600,2147483601,-2147483602}");

    OnDialog([](TvqeEditFilterIDsGroupForm& Form) { EXPECT_FALSE(Form.NameEdit().Visible()); }, mrOk);
    EXPECT_TRUE(DoSelectFilterIDs(Info));
    EXPECT_EQ(Info.ResultItems, "{2147483600,2147483601}");
    Drain();
}

TEST_F(TvqeFilterIDsFormsTest, ANewGroupNeedsANameAndIsSavedUnderIt) {
    std::vector<std::string> errors;
    prmEngines::Validator()->SetOnValidateMesssage(
        [&errors](TObject*, TprmValidateKind, const std::string& Text, bool&) { errors.push_back(Text); });
    TThread::Queue([&errors] {
        TvqeEditFilterIDsGroupForm* form = OpenDialog();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->NameEdit().Enabled()) << "a new group";
        Check(*form, 0, false);
        form->SetModalResult(mrOk); // refused: no name
        // After the refused close, inside the loop that goes on.
        QTimer::singleShot(0, [form, &errors] {
            EXPECT_TRUE(form->Visible());
            EXPECT_EQ(errors.size(), 1u);
            if (!errors.empty()) {
                EXPECT_NE(errors[0].find(prmLangs::_("accounts->msgEmptyName")), std::string::npos) << errors[0];
            }
            form->NameEdit().SetText("  عقود منتهية  ");
            form->SetModalResult(mrOk);
        });
    });
    EXPECT_TRUE(DoEditFilterIDsGroup(Info));
    EXPECT_EQ(Info.ResultName, "عقود منتهية");
    EXPECT_EQ(Stored("عقود منتهية"), "{-2147483600,-2147483601,2147483602}");

    // Editing it: the name is fixed and the group loaded.
    OnDialog(
        [](TvqeEditFilterIDsGroupForm& Form) {
            EXPECT_FALSE(Form.NameEdit().Enabled());
            EXPECT_EQ(Form.CheckedItems(), "{2147483602}");
        },
        mrCancel);
    EXPECT_FALSE(DoEditFilterIDsGroup(Info));
    Drain();
    prmEngines::Validator()->SetOnValidateMesssage(nullptr);
}

TEST_F(TvqeFilterIDsFormsTest, GroupLinksLoadAndShiftDeletesAfterTheWarning) {
    Info.ResultName = "-";
    TvqeEditFilterIDsGroupForm* form = Open(Info);
    Check(*form, 1, false);
    Boxer->Note = "مجموعة أولى";
    Boxer->NoteOk = true;
    form->SaveGroupClick();
    EXPECT_EQ(form->Groups(), std::vector<std::string>{"مجموعة أولى"});
    form->CheckAllClick();
    form->GroupClick("مجموعة أولى", false);
    EXPECT_EQ(form->CheckedItems(), "{2147483600,2147483602}");
    Boxer->Answer = false;
    form->GroupClick("مجموعة أولى", true);
    EXPECT_EQ(form->Groups().size(), 1u) << "the warning was refused";
    Boxer->Answer = true;
    form->GroupClick("مجموعة أولى", true);
    EXPECT_TRUE(form->Groups().empty());
    EXPECT_EQ(Stored("مجموعة أولى"), "");
}

class TvqeFilterIDsPictureTest : public TvqeFilterIDsFormsTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeFilterIDsPictureTest, TheDialogWithItsLinksAndGroups) {
    const bool rtl = GetParam() == bdRightToLeft;
    Application()->SetBiDiMode(GetParam());
    Info.ResultName = "-";
    Info.UseNone = true;
    TvqeEditFilterIDsGroupForm* form = Open(Info);
    form->SaveGroup("العقود");
    Check(*form, 3, false);
    form->Show();
    Drain();
    ExpectSideOnReadingSide(*form, rtl);
    EXPECT_EQ(form->ListBox().UseRightToLeftReading(), rtl);
    vqetest::SavePicture(form->Widget()->grab().toImage(), Dir, rtl ? "filter-ids-rtl.png" : "filter-ids-ltr.png");
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeFilterIDsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

// ---- the groups manager ----

namespace {

class TvqeManageFilterIDsTest : public TvqeFilterIDsFormsTest {
protected:
    // Groups made one after the other: "العقود" (A, C), "_Last" and "Letters" (C, B).
    void SaveGroups() {
        TvqeFilterIDS groups(*Session);
        groups.WriteGroup("DocTypes", "العقود", {A, -B, C});
        groups.WriteGroup("DocTypes", "_Last", {A});
        groups.WriteGroup("DocTypes", "Letters", {C, B, -A});
    }
    TvqeManageFilterIDsGroupsForm* OpenManager() {
        auto* form = Create<TvqeManageFilterIDsGroupsForm>();
        form->InitIDs(Info);
        return form;
    }
    static std::vector<std::string> Texts(TprmListBox& vList) {
        std::vector<std::string> texts;
        for (Integer i = 0; i < vList.Count(); ++i)
            texts.push_back(vList.Items()->Items(i)->Text());
        return texts;
    }
};

} // namespace

TEST_F(TvqeManageFilterIDsTest, TheManagerListsTheGroupsAndShowsTheSelectedOnesRecords) {
    SaveGroups();
    TvqeManageFilterIDsGroupsForm* form = OpenManager();
    EXPECT_EQ(form->Caption(), "اختيار البنود");
    EXPECT_EQ(Texts(form->GroupsList()), (std::vector<std::string>{"العقود", "Letters"})) << "in the order made";
    EXPECT_EQ(form->SelectedGroup(), "العقود");
    EXPECT_EQ(Texts(form->ItemsList()), (std::vector<std::string>{"عقود", "Letters"}));
    EXPECT_EQ(form->CheckedItems(), "{2147483600,2147483602}");
    form->ShowGroup("Letters");
    EXPECT_EQ(Texts(form->ItemsList()), (std::vector<std::string>{"Letters", "عقود الإيجار طويلة الأجل للمستودعات"}))
        << "in the group's order";
    EXPECT_EQ(form->CheckedItems(), "{2147483602,2147483601}");
    form->ShowGroup("_Last");
    EXPECT_EQ(form->SelectedGroup(), "") << "an internal group is not listed";

    // Delete asks first.
    form->ShowGroup("العقود");
    Boxer->Answer = false;
    form->DeleteClick();
    EXPECT_EQ(form->GroupsList().Count(), 2);
    Boxer->Answer = true;
    form->DeleteClick();
    EXPECT_EQ(Texts(form->GroupsList()), std::vector<std::string>{"Letters"});
    EXPECT_EQ(form->SelectedGroup(), "Letters");
    EXPECT_EQ(Stored("العقود"), "");
}

TEST_F(TvqeManageFilterIDsTest, NewAndEditGoThroughTheEditDialog) {
    SaveGroups();
    TvqeManageFilterIDsGroupsForm* form = OpenManager();
    OnDialog(
        [](TvqeEditFilterIDsGroupForm& Edit) {
            EXPECT_TRUE(Edit.NameEdit().Enabled()) << "a new group";
            Edit.NameEdit().SetText("مراسلات");
            Check(Edit, 0, false);
        },
        mrOk);
    form->NewClick();
    EXPECT_EQ(Texts(form->GroupsList()), (std::vector<std::string>{"العقود", "Letters", "مراسلات"}));
    EXPECT_EQ(form->SelectedGroup(), "مراسلات");
    EXPECT_EQ(Texts(form->ItemsList()), std::vector<std::string>{"Letters"});

    form->ShowGroup("Letters");
    OnDialog(
        [](TvqeEditFilterIDsGroupForm& Edit) {
            EXPECT_FALSE(Edit.NameEdit().Enabled()) << "the name is fixed";
            EXPECT_EQ(Edit.NameEdit().Text(), "Letters");
            Edit.CheckAllClick();
        },
        mrOk);
    form->EditClick();
    EXPECT_EQ(form->SelectedGroup(), "Letters");
    EXPECT_EQ(form->CheckedItems(), "{2147483602,2147483601,2147483600}");
    Drain();
}

TEST_F(TvqeManageFilterIDsTest, SelectingAGroupAnswersItsNameAndCheckedIDs) {
    SaveGroups();
    const auto pick = [](const char* vGroup, Integer vResult) {
        TThread::Queue([vGroup, vResult] {
            auto* form = vqetest::ShownDialog<TvqeManageFilterIDsGroupsForm>();
            ASSERT_NE(form, nullptr);
            form->ShowGroup(vGroup);
            form->SetModalResult(vResult);
        });
    };
    pick("Letters", mrOk);
    EXPECT_TRUE(DoSelectFilterIDsGroup(Info));
    EXPECT_EQ(Info.ResultName, "Letters");
    EXPECT_EQ(Info.ResultItems, "{2147483602,2147483601}");
    Drain();
    pick("العقود", mrCancel);
    EXPECT_FALSE(DoSelectFilterIDsGroup(Info));
    EXPECT_EQ(Info.ResultName, "");
    Drain();

    pick("العقود", mrOk);
    EXPECT_TRUE(DoManageFilterIDsGroups(Info));
    EXPECT_EQ(Info.ResultItems, "{2147483600,2147483602}");
    Drain();
    pick("العقود", mrCancel);
    EXPECT_FALSE(DoManageFilterIDsGroups(Info));
    EXPECT_EQ(Info.ResultItems, "");
    Drain();
}

class TvqeManageFilterIDsPictureTest : public TvqeManageFilterIDsTest,
                                       public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeManageFilterIDsPictureTest, TheManagerWithItsGroups) {
    const bool rtl = GetParam() == bdRightToLeft;
    Application()->SetBiDiMode(GetParam());
    SaveGroups();
    TvqeManageFilterIDsGroupsForm* form = OpenManager();
    form->Show();
    Drain();
    EXPECT_EQ(form->GroupsList().UseRightToLeftReading(), rtl);
    EXPECT_EQ(form->GroupsList().Left() > form->ItemsList().Left(), rtl) << "the groups on the reading side";
    vqetest::SavePicture(form->Widget()->grab().toImage(), Dir,
                         rtl ? "filter-ids-manager-rtl.png" : "filter-ids-manager-ltr.png");
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeManageFilterIDsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));
