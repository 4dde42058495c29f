// The add-new dialog a leaf look-up opens, the date picker and the lock date
// dialog on a firm database of the test PostgreSQL.
#include "core/screens/vqePickers.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;

// Answers every question with Answer; keeps the texts.
class TAnsweringBoxer : public IMsgBoxer {
public:
    // The answer is picked from the buttons offered. With Yes and No on offer, Answer true gives
    // mrYes and false gives mrNo; with OK and Cancel it gives mrOk and mrCancel.
    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        if (!Answer) return Choices.Contains(mcNo) ? mrNo : mrCancel;
        return Choices.Contains(mcOK) ? mrOk : mrYes;
    }
    // An input question is cancelled whatever Answer says, and the caller's text is left
    // unchanged.
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Messages.push_back(Msg);
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    bool Answer = true;
    std::vector<std::string> Messages;
};

// Searches from the last form to the first, so among several visible forms of the class the one
// latest in the list wins. Hidden forms are passed over, and nullptr means none is shown.
template <class TForm> TForm* OpenDialog() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TForm*>(Application()->Forms(i)); form && form->Visible()) return form;
    return nullptr;
}

// Runs vAct on the dialog once the modal call shows it; vAct closes it.
template <class TForm> void OnDialog(std::function<void(TForm&)> vAct) {
    // The act is only queued here and runs later, from the loop of the modal call; OnDialog
    // therefore has to come before that call. The queue holds a copy of vAct, but whatever vAct
    // captures by reference must live until the dialog has closed.
    TThread::Queue([vAct] {
        TForm* form = OpenDialog<TForm>();
        // Stops the act before the null form is used; the failure is recorded for the running
        // test.
        ASSERT_NE(form, nullptr);
        vAct(*form);
    });
}

class TvqePickersTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // The hooks below are installed only when the base class could set up its database test.
        if (IsSkipped()) return;
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool&) { Errors.push_back(Text); });
        (void)vqePickers::RegisterSeeds(prmEngines::SeedList());
    }
    // Forms go first, while the hooks and the base fixture's state are still there; the
    // validator's handler refers to this fixture and must not outlive it.
    void TearDown() override {
        FreeForms();
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqetest::TScreensTest::TearDown();
    }
    // The edits go before the cards that hold them.
    void FreeForms() {
        Edits.clear();
        // Freeing a form takes it off the list, so index 0 is the next one each time and the loop
        // ends when none is left.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Drain();
    }
    // A card holding a leaf look-up of the document types.
    TvqeElementsEdit* MakeEdit() {
        auto* host = TprmForm::CreateAs<TvqeForm>();
        host->UpdateParams(prmClasses::MakeParams());
        // Edits owns the look-up although the card is its parent; the raw pointer returned stays
        // valid until FreeForms, even when the vector grows.
        auto* edit = Edits.emplace_back(std::make_unique<TvqeElementsEdit>()).get();
        // The add-new form finds its look-up by this name, so it must match the EditControl value
        // the tests pass.
        edit->SetName("DocTypeEdit");
        edit->SetTableName("DocTypes");
        edit->SetLeach(lchChilds);
        edit->SetParent(host);
        return edit;
    }
    // Builds the form without running it modally; the tests set the result and call ValidateClose
    // or CloseQuery themselves. An empty vEdit leaves EditControl unset, which is the case of a
    // form with no look-up.
    TvqeAddNewForm* MakeAddNew(const std::string& vEdit, const std::string& vText) {
        auto* form = TprmForm::CreateAs<TvqeAddNewForm>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        if (!vEdit.empty()) params->GetParam("EditControl")->SetAsString(vEdit);
        params->GetParam("EditText")->SetAsString(vText);
        form->UpdateParams(params);
        return form;
    }
    // Counts the rows instead of asking whether one exists, so a name inserted twice shows as 2.
    Integer Named(const std::string& vName) {
        return std::stoi(Sql("select count(*) from \"DocTypes\" where \"ElmName\" = '" + vName + "'"));
    }

    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    std::vector<std::string> Errors;
    std::vector<std::unique_ptr<TvqeElementsEdit>> Edits;
};

TEST_F(TvqePickersTest, AddNewWithoutAnEditCannotBeConfirmed) {
    (void)LogInManager();
    TvqeAddNewForm* form = MakeAddNew({}, "عقود");
    EXPECT_EQ(form->EditControl(), nullptr);
    EXPECT_FALSE(form->NameEdit.Enabled());
    EXPECT_FALSE(form->OKBtn.Enabled());
    // With a name filled in, the missing look-up is the only reason left for the refusal that
    // follows.
    form->NameEdit.SetText("عقود");
    EXPECT_FALSE(form->ValidateClose(mrOk));
    EXPECT_TRUE(form->ValidateClose(mrCancel));
    // Forces an OK result past the disabled button; the close must still insert nothing.
    form->SetModalResult(mrOk);
    (void)form->CloseQuery();
    EXPECT_EQ(form->NewID(), 0);
    EXPECT_EQ(Named("عقود"), 0);
}

TEST_F(TvqePickersTest, AddNewNeedsANameAndInsertsItOnce) {
    (void)LogInManager();
    TvqeElementsEdit* edit = MakeEdit();
    const std::string name = "عقود التوريد طويلة الأجل للمستودعات الإقليمية";
    TvqeAddNewForm* form = MakeAddNew("DocTypeEdit", "  " + name + "  ");
    ASSERT_EQ(form->EditControl(), edit);
    EXPECT_TRUE(form->OKBtn.Enabled());
    EXPECT_EQ(form->NameEdit.Text(), name) << "the typed text, trimmed";

    // A name of blanks only counts as empty.
    form->NameEdit.SetText("   ");
    // Cleared so that Errors[0] is the text raised by the next call.
    Errors.clear();
    EXPECT_FALSE(form->ValidateClose(mrOk));
    ASSERT_FALSE(Errors.empty());
    EXPECT_NE(Errors[0].find(std::string(vqePickers::EmptyNameMsg)), std::string::npos) << Errors[0];

    form->NameEdit.SetText(name);
    form->SetModalResult(mrOk);
    EXPECT_TRUE(form->CloseQuery());
    // The insert happens while the close is being asked, and a form can be asked more than once.
    // The second call must find the work done, so the count below stays 1.
    EXPECT_TRUE(form->CloseQuery()) << "asked twice";
    EXPECT_EQ(Named(name), 1);
    ASSERT_NE(form->NewID(), 0);
    EXPECT_EQ(std::to_string(form->NewID()),
              Sql("select \"ElmID\" from \"DocTypes\" where \"ElmName\" = '" + name + "'"));
    // The look-up that opened the form takes over the new row's id and shows its name.
    EXPECT_EQ(edit->Data(), form->NewID());
    EXPECT_NE(edit->Text().find(name), std::string::npos) << edit->Text();
}

TEST_F(TvqePickersTest, TheLookUpsSeedOpensTheDialog) {
    (void)LogInManager();
    // Found here as addnew and executed below as AddNew: the case of a seed's name does not
    // matter.
    TSeedItem* seed = prmEngines::SeedList()->Find("addnew");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->Privilege(), "Insert");
    // A helper of the look-ups: no menu shows it.
    EXPECT_TRUE(seed->Options().Contains(doInternal));
    EXPECT_FALSE(seed->Active());
    TvqeElementsEdit* edit = MakeEdit();
    bool nameEnabled = false, okEnabled = false;
    // The flags are captured by reference; that holds because Execute returns only after this act
    // has run and closed the dialog.
    OnDialog<TvqeAddNewForm>([&](TvqeAddNewForm& Form) {
        nameEnabled = Form.NameEdit.Enabled();
        okEnabled = Form.OKBtn.Enabled();
        EXPECT_EQ(Form.NameEdit.Text(), "Letters");
        Form.SetModalResult(mrOk);
    });
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("EditControl")->SetAsString("DocTypeEdit");
    // The trailing blank has to be gone in the name box and in the stored row.
    params->GetParam("EditText")->SetAsString("Letters ");
    EXPECT_TRUE(prmEngines::SeedList()->Execute("AddNew", params));
    EXPECT_TRUE(nameEnabled) << "opened from its look-up, the name can be typed";
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(Named("Letters"), 1);
    EXPECT_NE(edit->Data(), 0);
    Drain();
}

TEST_F(TvqePickersTest, AddingNeedsTheInsertRight) {
    struct TCase {
        const char* Login;
        const char* Rules;
        bool Allowed;
    };
    // The user needs both rules at Security 2, the general Insert and the dialog's own
    // AddNew.Insert. clerk1 lacks the second, clerk2 has the first only at 1, and only clerk3
    // meets both.
    const TCase cases[] = {
        {"clerk0", "", false},
        {"clerk1", R"([{"Name":"Insert","Security":2}])", false},
        {"clerk2", R"([{"Name":"Insert","Security":1},{"Name":"AddNew.Insert","Security":2}])", false},
        {"clerk3", R"([{"Name":"Insert","Security":2},{"Name":"AddNew.Insert","Security":2}])", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Login);
        AddUser(c.Login, c.Rules);
        (void)LogIn(c.Login);
        // The returned pointer is not needed: the form looks the edit up by name. It has to exist,
        // or the form would refuse for want of a look-up and the rights would not be tested.
        MakeEdit();
        const std::string name = std::string("نوع ") + c.Login;
        TvqeAddNewForm* form = MakeAddNew("DocTypeEdit", name);
        EXPECT_EQ(form->OKBtn.Enabled(), c.Allowed);
        EXPECT_EQ(form->ValidateClose(mrOk), c.Allowed);
        // Sets OK directly, as if the disabled button had been passed, so the count shows whether
        // the insert itself respects the rights.
        form->SetModalResult(mrOk);
        (void)form->CloseQuery();
        EXPECT_EQ(Named(name), c.Allowed ? 1 : 0);
        // Each case starts without the previous user's forms, so only one DocTypeEdit exists at a
        // time.
        FreeForms();
    }
}

TEST_F(TvqePickersTest, TheLockDateStartsOnTodayWhenNoneIsStoredAndIsSetAndCleared) {
    TvqeSession* session = LogInManager();
    // Gives a known start: no lock date stored, which ReadLockDate reports as 0.
    session->DeleteLockDate();
    // A date is a whole day number plus the time as a fraction, so floor keeps the day: 45351.75
    // becomes 45351.
    const double today = std::floor(static_cast<double>(rtl::Date()));
    OnDialog<TvqeEditLockDateForm>([today](TvqeEditLockDateForm& Form) {
        EXPECT_EQ(std::floor(static_cast<double>(Form.DateGrid.CurDate())), today);
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(DoEditLockDate());
    EXPECT_EQ(static_cast<double>(session->ReadLockDate()), 0);

    const TDateTime leap = rtl::EncodeDate(2024, 2, 29);
    OnDialog<TvqeEditLockDateForm>([leap](TvqeEditLockDateForm& Form) {
        Form.DateGrid.SetCurDate(leap);
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(DoEditLockDate());
    EXPECT_EQ(std::floor(static_cast<double>(session->ReadLockDate())), static_cast<double>(leap));

    // Opened again on the stored day; a refused question keeps the dialog open.
    OnDialog<TvqeEditLockDateForm>([this, leap](TvqeEditLockDateForm& Form) {
        EXPECT_EQ(std::floor(static_cast<double>(Form.DateGrid.CurDate())), static_cast<double>(leap));
        // The refusal leaves ModalResult at mrNone, so the dialog stays open and the second
        // ClearClick in the same act can clear the date and close it.
        Boxer->Answer = false;
        Form.ClearClick();
        EXPECT_EQ(Form.ModalResult(), mrNone);
        Boxer->Answer = true;
        Form.ClearClick();
    });
    EXPECT_TRUE(DoEditLockDate());
    EXPECT_EQ(static_cast<double>(session->ReadLockDate()), 0);
    ASSERT_FALSE(Boxer->Messages.empty());

    // Clearing when none is stored still answers true.
    OnDialog<TvqeEditLockDateForm>([](TvqeEditLockDateForm& Form) { Form.ClearClick(); });
    EXPECT_TRUE(DoEditLockDate());
    EXPECT_EQ(static_cast<double>(session->ReadLockDate()), 0);
    Drain();
}

TEST_F(TvqePickersTest, TheDatePickerStartsOnTheDateOrTodayAndKeepsItOnCancel) {
    (void)LogInManager();
    const double today = std::floor(static_cast<double>(rtl::Date()));
    // Zero stands for no date, and the picker then starts on today. The variable is both the start
    // value and the result.
    TDateTime date = 0;
    OnDialog<TvqeSelectDateForm>([today](TvqeSelectDateForm& Form) {
        EXPECT_EQ(std::floor(static_cast<double>(Form.DateGrid.CurDate())), today);
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(DoSelectDate(date));
    EXPECT_EQ(std::floor(static_cast<double>(date)), today);

    date = rtl::EncodeDate(1999, 12, 31);
    OnDialog<TvqeSelectDateForm>([](TvqeSelectDateForm& Form) {
        // Compared without floor: EncodeDate gives a whole day, and the picker must not add a time
        // to it.
        EXPECT_EQ(static_cast<double>(Form.DateGrid.CurDate()), static_cast<double>(rtl::EncodeDate(1999, 12, 31)));
        // Moves the grid before cancelling, so the check below shows that the caller's date is
        // written only on OK.
        Form.DateGrid.SetCurDate(rtl::EncodeDate(2000, 1, 1));
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(DoSelectDate(date));
    EXPECT_EQ(static_cast<double>(date), static_cast<double>(rtl::EncodeDate(1999, 12, 31)));

    OnDialog<TvqeSelectDateForm>([](TvqeSelectDateForm& Form) {
        Form.DateGrid.SetCurDate(rtl::EncodeDate(2000, 1, 1));
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(DoSelectDate(date));
    EXPECT_EQ(static_cast<double>(date), static_cast<double>(rtl::EncodeDate(2000, 1, 1)));
    Drain();
}

TEST_F(TvqePickersTest, PickingATagAnswersItsIDAndAnEmptySetNothing) {
    (void)LogInManager();
    // The first id lies 47 below 2147483647, the largest signed 32-bit value, and must come
    // through the text conversion intact. The second record has id 0, which the picker treats as
    // no choice.
    std::vector<TManagedParams> records{
        TManagedParams({"ID", "Name", "Code"}, std::vector<std::string>{"2147483600", "عقود الإيجار", "101"}),
        TManagedParams({"ID", "Name", "Code"}, std::vector<std::string>{"0", "بلا رقم", "102"}),
        TManagedParams({"ID", "Name", "Code"}, std::vector<std::string>{"7", "Letters", "103"})};
    OnDialog<TvqeSelectParamIDForm>([](TvqeSelectParamIDForm& Form) {
        TCustomTags* tags = Form.ElementsTagControl.Items();
        ASSERT_EQ(tags->Count(), 3);
        EXPECT_EQ(Form.ElementsTagControl.SelectedItemID(), 2147483600) << "the first is selected";
        EXPECT_EQ(tags->Items(2)->Name(), "Letters");
        EXPECT_EQ(tags->Items(2)->Code(), "103");
        // A click on a tag both selects it and closes the dialog, so no modal result is set here.
        Form.TagClick(tags->Items(2));
    });
    Integer id = -1;
    EXPECT_TRUE(DoSelectParam(records, "ID", "Name", "Code", id));
    EXPECT_EQ(id, 7);

    OnDialog<TvqeSelectParamIDForm>(
        [](TvqeSelectParamIDForm& Form) { Form.TagClick(Form.ElementsTagControl.Items()->Items(1)); });
    // The dialog is accepted, yet the answer is false because the clicked tag's id is 0.
    EXPECT_FALSE(DoSelectParam(records, "ID", "Name", "Code", id)) << "a tag without an id";
    EXPECT_EQ(id, 0);

    std::vector<TManagedParams> none;
    OnDialog<TvqeSelectParamIDForm>([](TvqeSelectParamIDForm& Form) {
        EXPECT_EQ(Form.ElementsTagControl.Items()->Count(), 0);
        Form.SetModalResult(mrOk);
    });
    // A value other than 0, so the check below shows that the call resets the id even when there
    // was nothing to pick and OK was given.
    id = 5;
    EXPECT_FALSE(DoSelectParam(none, "ID", "Name", "Code", id));
    EXPECT_EQ(id, 0);
    Drain();
}

} // namespace
