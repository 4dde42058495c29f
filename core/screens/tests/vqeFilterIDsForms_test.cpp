// The filter-id groups dialog on a firm database of the test PostgreSQL:
// saving and loading groups in their order, the "none" item, checking and
// moving, the last selection, and the dialog's picture in both directions.
#include "core/screens/vqeFilterIDsForms.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"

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

// Answers Yes/OK with Answer and the input box with Input; keeps the texts.
class TScriptedBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        if (!Answer) return mrCancel;
        return Choices.Contains(mcOK) ? mrOk : mrYes;
    }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Messages.push_back(Msg);
        vResult = Input;
        return mrOk;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    bool Answer = true;
    std::string Input;
    std::vector<std::string> Messages;
};

void SavePicture(const QImage& vImage, const kvtest::TempDir& vDir, const std::string& vName) {
    ASSERT_FALSE(vImage.isNull());
    EXPECT_TRUE(vImage.save(QString::fromStdString(vDir.File(vName))));
    if (const char* keep = std::getenv("KV_PNG_DIR")) vImage.save(QString::fromStdString(std::string(keep) + "/" + vName));
}

// The dialog a modal call opened.
TvqeEditFilterIDsGroupForm* OpenDialog() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TvqeEditFilterIDsGroupForm*>(Application()->Forms(i)); form && form->Visible())
            return form;
    return nullptr;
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

class TvqeFilterIDsFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        Exec(*Admin, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"ElmParent\") values "
                     "(2147483600, 'عقود', 0), (2147483601, 'عقود الإيجار طويلة الأجل للمستودعات', 2147483600), "
                     "(2147483602, 'Letters', 0)");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        MakeFilterIDsInfo(Info, "DocTypes", "ElmID", "ElmName", "ElmParent", false);
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Drain();
        if (Session != nullptr && Session->Connected()) (void)Session->Disconnect();
        prmEngines::Core()->Sessions()->Clear();
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        Application()->SetBiDiMode(bdLeftToRight);
    }
    TvqeEditFilterIDsGroupForm* Open(const TvqeFilterIDsInfo& vInfo) {
        auto* form = TprmForm::CreateAs<TvqeEditFilterIDsGroupForm>();
        form->UpdateParams(prmClasses::MakeParams());
        Drain();
        tkAppEvents::Idle(); // the start-up
        Drain();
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

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    TvqeFilterIDsInfo Info;
    std::shared_ptr<TScriptedBoxer> Boxer = std::make_shared<TScriptedBoxer>();
    kvtest::TempDir Dir;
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
    Boxer->Input = "مجموعة أولى";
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
    SavePicture(form->Widget()->grab().toImage(), Dir, rtl ? "filter-ids-rtl.png" : "filter-ids-ltr.png");
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeFilterIDsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));
