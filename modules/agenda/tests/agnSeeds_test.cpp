// The agenda's menu seeds on the firm database the first start makes: each
// opens its screen without an error; the task screen's two filters; a
// message shown with its attachments, recorded read, and a message of
// another user's account refused; the CRM card by its ID; and the card's
// privileges checked on its seed, so that a user without a mark's privilege
// is refused it; the refusal's box pictured in both directions.
#include "modules/agenda/agnEditCRM.h"
#include "modules/agenda/agnSeeds.h"
#include "modules/agenda/tests/agnFormsTesting.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/dbcontrols/prmMsgBox.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds to the base fixture's database the rows these tests name by number: task states 3 (not
// final) and 4 (final), and marks 1 (an ordinary mark) and 2 (a state mark). Row counts and
// refusals below depend on exactly these flags, so a change to a row here changes what several
// tests expect.
class TagnSeedsTest : public agnformstest::TagnFormsTest {
protected:
    void SetUp() override {
        agnformstest::TagnFormsTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends that function alone, not this one.
        // Without this return the inserts would run against a database that was not set up.
        if (IsSkipped() || HasFatalFailure()) return;
        // "overriding system value" lets the statement give the identity column its number, so the
        // tests can write 3 and 4 as literals.
        Run("insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\", \"TksColor\") overriding system "
            "value values (3, 'قيد التنفيذ', false, 32768), (4, 'منجزة', true, 255)");
        Run("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkColor\", \"CrmkIsRange\", \"CrmkPeriod\", "
            "\"CrmkIsState\", \"CrmkUseNote\") overriding system value values (1, 'زيارة', 255, false, 0, false, "
            "false), (2, 'تم', null, false, 0, true, false)");
    }
    // Joins the captions in grid order with "|", so one string comparison checks both which rows
    // are there and their order: two tasks A and B give "A|B", an empty grid gives an empty text.
    static std::string Rows(const TagnTasksGrid& vGrid) {
        std::string text;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            text += (row == 0 ? "" : "|") + vGrid.CaptionCol->GetText(row);
        return text;
    }
    // Walks the application's forms from the last index down and returns the first one of the
    // wanted type, or nullptr when there is none. The caller does not own the result.
    template <class TForm> static TForm* Shown() {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TForm*>(Application()->Forms(i))) return form;
        return nullptr;
    }
    // Runs the idle step between two drains, so that what idle handling queues is also dealt with
    // before a test looks at the forms.
    static void Settle() {
        prmdbformtest::Drain();
        tkAppEvents::Idle();
        prmdbformtest::Drain();
    }
};

TEST_F(TagnSeedsTest, TheAgendaSeedsAreListedForEverySession) {
    const struct {
        const char* Name;
        const char* Class;
        const char* Parent;
    } cases[] = {
        {agnSeeds::MenuSeed, "TSubMenuSeed", ""},
        {agnSeeds::UserTasksSeed, "TprmSingleFormSeed", agnSeeds::MenuSeed},
        {agnSeeds::ShowEmailSeed, "TprmFormSeed", ""},
        {agnSeeds::CRMsSeed, "TagnCRMsSeed", agnSeeds::MenuSeed},
    };
    (void)AddUser("clerk");
    for (const char* login : {"", "clerk"}) {
        (void)LogIn(login);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(login) + " " + c.Name);
            // Looked up anew after each login, so the second round shows that the session of a
            // user added without any rules holds the same seeds.
            TSeedItem* seed = Session->Capsules()->Find(c.Name);
            ASSERT_NE(seed, nullptr) << "in the session's seeds";
            EXPECT_EQ(seed->ClassName(), c.Class);
            EXPECT_EQ(seed->Parent(), c.Parent);
        }
    }
    // Taken from the engine's list rather than the session's. The cast gives null both when the
    // seed is missing and when it is of another kind, so the assert covers the two cases.
    auto* show = dynamic_cast<TFormSeed*>(prmEngines::SeedList()->Find(agnSeeds::ShowEmailSeed));
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->IsModal()) << "the mail list it is given belongs to the waiting grid";
    EXPECT_TRUE(show->Options().Contains(doInternal)) << "not a menu entry";
}

TEST_F(TagnSeedsTest, UserTasksShowsTheTasksThroughItsTwoFilters) {
    TagnAgent& agent = *agnAgent();
    // The three tasks get different days, since adding 1 to a TDateTime adds one day: 1, 2 and 3
    // May at 10:00.
    const TDateTime may1 = rtl::EncodeDate(2024, 5, 1) + rtl::EncodeTime(10, 0, 0, 0);
    const Integer me = Session->UserID();
    (void)agent.WriteTask(0, me, 0, "بلا حالة", "", may1);
    // The ids of this task and the next are kept because they are given a state below; the first
    // task stays without one.
    const Int64 started = agent.WriteTask(0, me, 0, "Started", "", may1 + 1);
    const Int64 done = agent.WriteTask(0, me, 0, "منجزة تماما", "", may1 + 2);
    (void)agent.WriteTskState(started, 3, "بدأت");
    (void)agent.WriteTskState(done, 4, "تم");

    ASSERT_TRUE(Session->Capsules()->Execute(agnSeeds::UserTasksSeed));
    // The form is searched for after the pending events have run.
    Settle();
    TagnUserTasksForm* form = Shown<TagnUserTasksForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetSeedItem(), Session->Capsules()->Find(agnSeeds::UserTasksSeed));
    // Two of the three tasks show: the one in state 3 and the one without a state, which therefore
    // counts as not final.
    EXPECT_EQ(form->Grid.RowCount(), 2) << "final tasks hidden: " << Rows(form->Grid);
    form->ShowFinalCheck.SetChecked(true);
    EXPECT_EQ(form->Grid.RowCount(), 3) << Rows(form->Grid);
    // A chosen state also drops the task that has none, so one row is left of the three.
    form->StateEdit.SetData(3);
    EXPECT_EQ(Rows(form->Grid), "Started");
    form->StateEdit.SetData(4);
    EXPECT_EQ(Rows(form->Grid), "منجزة تماما");
    // The two filters apply together: state 4 is still chosen, but its one task is final and final
    // tasks are hidden again, which leaves no row.
    form->ShowFinalCheck.SetChecked(false);
    EXPECT_EQ(form->Grid.RowCount(), 0);

    // A single window: running the seed again brings it forward.
    ASSERT_TRUE(Session->Capsules()->Execute(agnSeeds::UserTasksSeed));
    Settle();
    // Counts over all forms, because Shown stops at the first match and could not tell one window
    // from two.
    Integer count = 0;
    for (int i = 0; i < Application()->FormCount(); ++i)
        count += dynamic_cast<TagnUserTasksForm*>(Application()->Forms(i)) != nullptr ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(TagnSeedsTest, ShowEmailShowsAMessageOfTheUsersListAndRecordsItRead) {
    const Integer me = Session->UserID();
    const Integer clerk = AddUser("clerk");
    Run("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'مكتب الرياض', "
        "'riyadh@example.org'), (8, 'مكتب جدة', 'jeddah@example.org')");
    // Ties the session's user to account 7 and the clerk to account 8. This link is what makes one
    // message the user's own and the other not.
    Run("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" + std::to_string(me) +
        ", 7, 0), (" + std::to_string(clerk) + ", 8, 0)");
    const std::string kind = std::to_string(agnAgent()->LookupEmailMuniment());
    // Inserts one message through the view and returns its new DocID as a number. The subject also
    // serves as the document's name.
    const auto email = [&](Integer vAccount, const std::string& vSubject) {
        return std::stoll(Sql("insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", "
                              "\"EmlAddress\", \"EmlSubject\", \"EmlDate\", \"EmlDirection\", \"EmlIsSent\", "
                              "\"EmlBody\") values ('" +
                              vSubject + "', " + kind + ", " + std::to_string(vAccount) +
                              ", 'client@example.com', '" + vSubject +
                              "', '2026-12-01 09:30', 1, false, '<p>نص العرض</p>') returning \"DocID\""));
    };
    const Int64 mine = email(7, "عرض سعر");
    const Int64 theirs = email(8, "Not yours");
    // The attachment points to its message by the message's id in AttRefID. Name and extension are
    // stored apart, and the screen is expected to join "offer" and ".pdf" into "offer.pdf".
    Run("insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\") values "
        "('Documents', " + std::to_string(mine) + ", 'offer', '.pdf')");

    TEmailMessages list;
    list.Reload();
    ASSERT_NE(list.Find(mine), nullptr);
    // The message must start unread, or the check after showing it would prove nothing.
    ASSERT_FALSE(list.Find(mine)->IsRead());
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(mine));
    // The form is handed this very list, not a copy: the test later finds the message marked read
    // in its own local list. The list therefore has to stay alive while the form uses it.
    params->AddValue("Emails", TValue())->SetAsObject(&list);
    // The seed's form as the seed makes it, given the seed's parameters; it
    // is not shown here: the web view runs in the browser program's tests.
    auto* shown = TprmForm::CreateAs<TagnShowEmailForm>();
    shown->UpdateParams(params);
    prmdbformtest::Drain();
    const Int64 shownID = shown->EmailID();
    const std::string address = shown->AddressEdit.Text(), subject = shown->SubjectEdit.Text(),
                      date = shown->DateEdit.Text(), attachments = shown->AttList.EnumAttachments(),
                      body = shown->WebBrowser.PendingHtml();
    EXPECT_EQ(shownID, mine);
    EXPECT_EQ(address, "client@example.com");
    EXPECT_EQ(subject, "عرض سعر");
    EXPECT_EQ(date, "2026-12-01 09:30");
    // Compares from the first "=" on, so the part before it is left open. With no "=" at all,
    // substr throws and the test fails.
    EXPECT_EQ(attachments.substr(attachments.find('=')), "=offer.pdf");
    EXPECT_EQ(body, "<p>نص العرض</p>");
    EXPECT_TRUE(list.Find(mine)->IsRead());
    // Reading is recorded in the database too, as one row for this message, besides the mark in
    // the list.
    EXPECT_EQ(Sql("select count(*) from \"EmlStates\" where \"ElstEmail\" = " + std::to_string(mine)), "1");

    // Another account's message, by its id alone: nothing of it is shown.
    const std::unique_ptr<TagnShowEmailForm> form = std::make_unique<TagnShowEmailForm>();
    // Called without a list, with an id whose account 8 is not tied to the session's user. The
    // refusal has to leave subject and body empty as well as return false.
    EXPECT_FALSE(form->ShowEmail(theirs, nullptr));
    EXPECT_EQ(form->SubjectEdit.Text(), "");
    EXPECT_EQ(form->WebBrowser.PendingHtml(), "");
    // The same form, again without a list, shows the user's own message. So the refusal above came
    // from the account, not from the missing list.
    EXPECT_TRUE(form->ShowEmail(mine, nullptr)) << "the user's list read anew";
}

TEST_F(TagnSeedsTest, TheCRMsSeedOpensTheItemOfItsID) {
    const Int64 item =
        std::stoll(Sql("insert into \"CrmData\" (\"CrmdParent\", \"CrmdMark\", \"CrmdUser\", \"CrmdTitle\", "
                       "\"CrmdFromDate\", \"CrmdToDate\") values (0, 1, " +
                       std::to_string(Session->UserID()) +
                       ", 'زيارة العميل', '2030-05-10 10:00', '2030-05-10 10:00') returning \"CrmdID\""));
    std::string title;
    // The handler is set up before Execute because the card is worked on and closed while Execute
    // runs. The title is read before it is overwritten, which shows that the card loaded the
    // stored item.
    vqetest::OnDialog<TagnEditCRMForm>([&](TagnEditCRMForm& Card) {
        title = Card.TitleEdit.Text();
        Card.TitleEdit.SetText("زيارة العميل الثانية");
        Card.SetModalResult(mrOk);
    });
    EXPECT_TRUE(Session->Capsules()->Execute(agnSeeds::CRMsSeed, item));
    EXPECT_EQ(title, "زيارة العميل");
    // Closing with mrOk has written the new title to the same row.
    EXPECT_EQ(Sql("select \"CrmdTitle\" from \"CrmData\" where \"CrmdID\" = " + std::to_string(item)),
              "زيارة العميل الثانية");

    // Without an ID: a new item of the first mark that is no state mark.
    vqetest::OnDialog<TagnEditCRMForm>([&](TagnEditCRMForm& Card) {
        // Of marks 1 and 2, the second is a state mark, so a new card has to start with 1.
        EXPECT_EQ(Card.FMark.Find("CrmkID").AsInteger(), 1);
        Card.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(Session->Capsules()->Execute(agnSeeds::CRMsSeed)) << "cancelled";
}

TEST_F(TagnSeedsTest, TheCRMsSeedSaysSoWhenItHasNothingToOpen) {
    // The whole message list is compared with this one, so a second message would fail the test as
    // much as a missing one.
    const std::vector<std::string> said{prmLangs::_(agnSeeds::NoCrmMarkMsg)};
    // A clerk without "Insert", though marks exist.
    (void)AddUser("clerk", "[{\"Name\":\"agnCRMs.CrmMark:زيارة\",\"Security\":2}]");
    (void)LogIn("clerk");
    {
        // The inner block ends this boxer before the next login, so the two refusals are collected
        // apart.
        vqusertest::TBoxerScope boxer;
        EXPECT_FALSE(Session->Capsules()->Execute(agnSeeds::CRMsSeed));
        EXPECT_EQ(boxer.Boxer->Messages, said);
    }
    // The administrator, with only a state mark left: no mark to make an item with.
    (void)LogIn();
    // Leaves mark 2, a state mark. The refusal now comes from the marks and not from the user's
    // privileges.
    Run("delete from \"CrmMarks\" where \"CrmkID\" = 1");
    vqusertest::TBoxerScope boxer;
    EXPECT_FALSE(Session->Capsules()->Execute(agnSeeds::CRMsSeed));
    EXPECT_EQ(boxer.Boxer->Messages, said);
    EXPECT_EQ(Shown<TagnEditCRMForm>(), nullptr);
}

TEST_F(TagnSeedsTest, TheCardsPrivilegesAreCheckedOnItsSeed) {
    // The seed lists the card's privileges, the marks' among them.
    TSeedItem* seed = Session->Capsules()->Find(agnSeeds::CRMsSeed);
    ASSERT_NE(seed, nullptr);
    // The caller owns the enumerated privileges.
    const std::unique_ptr<TCustomPrivileges> privileges = seed->EnumPrivilege();
    for (const std::string& name : {std::string("Insert"), std::string("Update"), std::string("Supervisor"),
                                    agnDBForms::MarkPrivilege("زيارة")})
        EXPECT_NE(privileges->Find(name), nullptr) << name;

    // No rules, "Insert" alone, and the mark alone: neither privilege may bring the other with it.
    // The rules write the names with "agnCRMs." in front, while the card is asked for the bare
    // name, as in "agnCRMs.Insert" and "Insert".
    const struct {
        const char* Rules;
        bool Mark;
        bool Insert;
    } cases[] = {
        {"", false, false},
        {"[{\"Name\":\"agnCRMs.Insert\",\"Security\":2}]", false, true},
        {"[{\"Name\":\"agnCRMs.CrmMark:زيارة\",\"Security\":2}]", true, false},
    };
    Integer users = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rules);
        // Each case has a user of its own, clerk1 to clerk3, so the rules of one case cannot carry
        // over into the next.
        const std::string login = "clerk" + std::to_string(++users);
        (void)AddUser(login, c.Rules);
        (void)LogIn(login);
        auto* card = TprmForm::CreateAs<TagnEditCRMForm>();
        card->UpdateParams(prmClasses::MakeParams());
        // The card is created directly here, not through the seed's Execute, and still has to know
        // its seed, on which the privileges are checked.
        ASSERT_NE(card->GetSeedItem(), nullptr) << "every session holds the card's seed";
        EXPECT_EQ(card->IsAllow(agnDBForms::MarkPrivilege("زيارة")), c.Mark);
        EXPECT_EQ(card->IsAllow("Insert"), c.Insert);
        EXPECT_FALSE(card->IsAllow("Supervisor"));
    }
}

// The refusal as the client draws it, in the language of the local option:
// the message box of the application, its text in the language beside the
// icon on the reading side, no word of it under the icon.
struct TagnRefusalCase {
    // Selects the language to start in and also names the test instance.
    const char* Language;
    bool RightToLeft;
    const char* Picture;
};

class TagnSeedsRefusalShownTest : public TagnSeedsTest, public ::testing::WithParamInterface<TagnRefusalCase> {
protected:
    // Constructed with the fixture, so it is in place before SetUp runs and stays until after
    // TearDown.
    kvtest::ScopedUserFolders User;
};

TEST_P(TagnSeedsRefusalShownTest, TheCRMsRefusalReadsBesideItsIcon) {
    const TagnRefusalCase& c = GetParam();
    // Stays in force to the end of the test. The languages are loaded after it, and the login
    // follows the loading.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // The geometry checks below all turn on the direction, so a wrong one stops the test here.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    (void)LogIn();
    Run("delete from \"CrmMarks\" where \"CrmkID\" = 1"); // only the state mark is left
    // The box the client's start-up installs.
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    prmMsgBox::InitMsgBox();
    TprmMsgBox* box = prmMsgBox::MsgBox();
    ASSERT_NE(box, nullptr);
    std::string shown;
    bool drawn = false;
    box->OnDialogCreated = [&](TMsgForm* Form) {
        // The callback runs when the dialog is created. The zero timer puts the checks off until
        // the event loop runs, when the box can be measured and pictured. Form is captured by
        // value because it is a parameter of the outer callback, which has returned by then.
        QTimer::singleShot(0, [&, Form] {
            drawn = true;
            shown = Form->Msg();
            EXPECT_EQ(Form->UseRightToLeftAlignment(), c.RightToLeft);
            if (Form->Image == nullptr || Form->LabelMsg == nullptr) {
                ADD_FAILURE() << "a box without its icon or message";
                // The dialog is closed before leaving, because Execute below waits for it. An
                // ASSERT here would return without closing it.
                Form->SetModalResult(mrOk);
                return;
            }
            // Both rectangles are compared directly with pixels of the picture below, which needs
            // one picture pixel for each unit of the form.
            const TRect icon = Form->Image->BoundsRect();
            const TRect text = Form->LabelMsg->BoundsRect();
            EXPECT_EQ(icon.Left > text.Left, c.RightToLeft) << "the icon on the reading side";
            EXPECT_TRUE(c.RightToLeft ? text.Right <= icon.Left : text.Left >= icon.Right)
                << "the text beside the icon, not under it";
            const QImage picture = Form->Widget()->grab().toImage();
            vqetest::SavePicture(picture, Dir, c.Picture);
            // The icon's column holds the icon alone: no ink of the text around it.
            const QImage& symbol = Form->Image->Picture().Image();
            // The symbol is taken as centred in its control: a 32 pixel symbol in a 48 pixel
            // control starts 8 pixels in. Dark pixels in that margin are not the icon's own.
            const int symbolLeft = icon.Left + (icon.Width() - symbol.width()) / 2;
            const int symbolTop = icon.Top + (icon.Height() - symbol.height()) / 2;
            // The starting values lie outside the picture, so the first dark pixel replaces both.
            // With no ink at all they would pass the distance checks below, which is why the ink
            // count is checked as well.
            int stray = 0, ink = 0, inkLeft = picture.width(), inkRight = -1;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    // Pixels in the lighter half of the grey scale count as background.
                    if (qGray(picture.pixel(x, y)) >= 128) continue;
                    // Right and Bottom are the first positions outside the rectangle, hence the
                    // strict comparison.
                    const bool inIcon = x >= icon.Left && x < icon.Right && y >= icon.Top && y < icon.Bottom;
                    const bool inSymbol = x >= symbolLeft && x < symbolLeft + symbol.width() && y >= symbolTop &&
                                          y < symbolTop + symbol.height();
                    if (inIcon && !inSymbol) ++stray;
                    if (x >= text.Left && x < text.Right && y >= text.Top && y < text.Bottom) {
                        ++ink;
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                    }
                }
            EXPECT_EQ(stray, 0) << "text drawn in the icon's column";
            EXPECT_GT(ink, 100) << "the message shows";
            // The first word keeps clear of the icon's column.
            if (c.RightToLeft)
                EXPECT_LE(inkRight, icon.Left - 6) << "the first word at the icon's column";
            else
                EXPECT_GE(inkLeft, icon.Right + 6) << "the first word at the icon's column";
            if (Form->ButtonBar != nullptr && Form->ButtonPanel != nullptr) {
                const Integer before = Form->ButtonPanel->Left();
                // The space right of the panel: in a bar 300 wide, a panel 80 wide at 110 leaves
                // 300 - 110 - 80 = 110, equal to the left side. The tolerance of 2 allows for
                // rounding.
                const Integer after = Form->ButtonBar->ClientWidth() - before - Form->ButtonPanel->Width();
                EXPECT_LE(std::abs(before - after), 2) << "the button in the middle of its bar";
            }
            // Closes the box and so lets Execute return.
            Form->SetModalResult(mrOk);
        });
    };
    EXPECT_FALSE(Session->Capsules()->Execute(agnSeeds::CRMsSeed));
    // The callback refers to this test's local variables, so it is cleared before they go out of
    // scope.
    box->OnDialogCreated = nullptr;
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    // The checks inside the callback mean something only if it ran.
    EXPECT_TRUE(drawn) << "the box was shown";
    EXPECT_EQ(shown, prmLangs::_(agnSeeds::NoCrmMarkMsg));
    // If the lookup gave back the key, both sides of the comparison above would still be equal.
    // This check and the literal texts below rule that out.
    EXPECT_EQ(shown.find("msg"), std::string::npos) << "the language's text, not its key";
    EXPECT_EQ(shown, c.RightToLeft ? "لا توجد علامة متابعة يمكنك إنشاء بطاقة بها"
                                   : "There is no follow-up mark you may make an item with");
}

INSTANTIATE_TEST_SUITE_P(Languages, TagnSeedsRefusalShownTest,
                         ::testing::Values(TagnRefusalCase{"Arabic", true, "agn-crm-refusal-rtl.png"},
                                           TagnRefusalCase{"English", false, "agn-crm-refusal-ltr.png"}),
                         [](const ::testing::TestParamInfo<TagnRefusalCase>& vInfo) {
                             // Becomes the end of the test's name, so a language here must be
                             // unique and made of letters, digits or underscores.
                             return std::string(vInfo.param.Language);
                         });

} // namespace
