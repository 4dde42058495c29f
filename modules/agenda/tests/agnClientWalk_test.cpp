// The agenda in the client as a new user meets it, in this process: the firm
// database made as the client's first start makes it (the schema projects
// beside the program, then its first administrator "admin" with a generated
// password), the client's whole start-up with the plug-ins beside the program,
// the log-in dialog and the main window, in the language of the local option.
// From the main window's menu "الاجندة" ("Agenda"): "مهامي" ("My tasks")
// shows the task the user was given, and "بطاقة المتابعة" ("Follow-up card")
// opens the CRM card of a new item, whose OK writes it; "جهات الاتصال"
// ("Contacts") opens the contacts card, where a new contact is saved, and
// the appointments report of "تقارير الاجندة" ("Agenda reports") previews
// that contact's appointment. The pictures of the main window, the screens
// opened and the preview go to $KV_PNG_DIR when it is set.
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnEditCRM.h"
#include "modules/agenda/agnReports.h"
#include "modules/agenda/agnSeeds.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrForms.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* cAgnWalkAdministrator = "admin";

struct TAgnWalkCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Menu; // the captions the main window's menu shows
    const char* Tasks;
    const char* Card;
    const char* Contacts;
    const char* Appointments;
};

class TagnClientWalkTest : public ::testing::TestWithParam<TAgnWalkCase>, protected vqetest::TClientWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk(cAgnWalkAdministrator);
    }
    void TearDown() override { EndWalk(); }

    void Keep(const QImage& vPicture, const std::string& vName) {
        vqetest::SavePicture(vPicture.convertToFormat(QImage::Format_RGB32), Pictures,
                             "agn-client-" + vName + "-" + GetParam().Suffix + ".png");
    }
};

TEST_P(TagnClientWalkTest, TheAgendaMenuShowsTheUsersTaskAndOpensTheFollowUpCard) {
    const TAgnWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    // The plug-ins beside the program, as the client loads them.
    const vqetest::TPluginAgents agents;
    // The reference data a firm keeps: one follow-up mark.
    vqetest::Exec(*Admin, "insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkColor\", \"CrmkIsRange\", "
                          "\"CrmkPeriod\", \"CrmkIsState\", \"CrmkUseNote\") overriding system value values (1, "
                          "'زيارة', 255, false, 0, false, false)");
    const std::string taskCaption = "متابعة عرض سعر الأجهزة الطبية لمستوصف الشفاء";
    const std::string crmTitle = "زيارة مستوصف الشفاء لعرض الأجهزة";
    std::vector<std::string> tasks;
    std::string taskFormDate;
    bool tasksRightToLeft = !c.RightToLeft, cardShown = false, cardRightToLeft = !c.RightToLeft;
    TBiDiMode direction = bdLeftToRight;
    std::string menuCaption, tasksCaption, cardCaption;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        direction = Application()->BiDiMode();
        Keep(main.Grab(), "main");
        TagnAgent* agent = agnAgent();
        ASSERT_NE(agent, nullptr) << "the session holds the agenda's agent";
        TTBCustomItem* menu = nullptr;
        for (Integer i = 0; i < main.MenuBar()->Items().Count(); ++i)
            if (auto* seed = dynamic_cast<TSeedItem*>(main.MenuBar()->Items().Items(i)->TagObject());
                seed != nullptr && seed->Name() == agnSeeds::MenuSeed)
                menu = main.MenuBar()->Items().Items(i);
        ASSERT_NE(menu, nullptr) << "the agenda's menu on the main window's menu bar";
        menuCaption = menu->Caption();
        TTBCustomItem* tasksEntry = vqetest::WalkEntry(*menu, agnSeeds::UserTasksSeed);
        TTBCustomItem* cardEntry = vqetest::WalkEntry(*menu, agnSeeds::CRMsSeed);
        ASSERT_NE(tasksEntry, nullptr);
        ASSERT_NE(cardEntry, nullptr);
        tasksCaption = tasksEntry->Caption();
        cardCaption = cardEntry->Caption();
        EXPECT_EQ(vqetest::WalkEntry(*menu, agnSeeds::ShowEmailSeed), nullptr) << "run with a message only";

        // A task given to the user, then his tasks from the menu.
        const TDateTime due = rtl::EncodeDate(2030, 5, 1) + rtl::EncodeTime(10, 0, 0, 0);
        ASSERT_NE(agent->WriteTask(0, vqeSession()->UserID(), 0, taskCaption, "قبل نهاية الأسبوع", due), 0);
        tasksEntry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TagnUserTasksForm>();
        ASSERT_NE(form, nullptr) << "the entry opened the task screen";
        for (Integer row = 0; row < form->Grid.RowCount(); ++row)
            tasks.push_back(form->Grid.CaptionCol->GetText(row));
        if (form->Grid.RowCount() > 0) taskFormDate = form->Grid.DateCol->GetText(0);
        tasksRightToLeft = form->UseRightToLeftAlignment();
        Keep(form->Grab(), "tasks");

        // The follow-up card of a new item, filled and confirmed once it is
        // the active window of its own loop.
        QTimer confirm;
        int waited = 0;
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            auto* card = vqetest::WalkShown<TagnEditCRMForm>();
            if (card == nullptr || card->ModalResult() != 0) return;
            if (!card->Widget()->isActiveWindow() && ++waited < 100) return;
            confirm.stop();
            cardShown = true;
            cardRightToLeft = card->UseRightToLeftAlignment();
            card->TitleEdit.SetText(crmTitle);
            vqetest::WalkSettle();
            Keep(card->Grab(), "crm-card");
            card->SetModalResult(mrOk);
        });
        confirm.start(20);
        // The main window runs an entry's seed from its queue, after the click.
        cardEntry->Click();
        QElapsedTimer waiting;
        waiting.start();
        while (!cardShown && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        confirm.stop();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(direction, c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    EXPECT_EQ(menuCaption, c.Menu);
    EXPECT_EQ(tasksCaption, c.Tasks);
    EXPECT_EQ(cardCaption, c.Card);
    EXPECT_EQ(tasks, std::vector<std::string>{taskCaption});
    EXPECT_EQ(taskFormDate.rfind("2030–05–01 10:00:00 ", 0), 0u) << taskFormDate;
    EXPECT_EQ(taskFormDate, std::string("2030–05–01 10:00:00 ") + (c.RightToLeft ? "الأربعاء" : "Wednesday"))
        << "the weekday in the client's language";
    EXPECT_EQ(tasksRightToLeft, c.RightToLeft);
    EXPECT_TRUE(cardShown) << "the entry opened the follow-up card";
    EXPECT_EQ(cardRightToLeft, c.RightToLeft);
    EXPECT_EQ(Sql("select concat_ws('|', \"CrmdMark\", \"CrmdTitle\", \"CrmdUser\" = (select \"ElmID\" from "
                  "\"Users\" where \"UsrLoginName\" = 'admin')) from \"CrmData\""),
              "1|" + crmTitle + "|t");
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no message was shown";
}

TEST_P(TagnClientWalkTest, AContactSavedOnTheContactsCardShowsInThePreviewOfTheAppointmentsReport) {
    const TAgnWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const std::string contactName = "مستوصف الشفاء الأهلي للرعاية الطبية بحي الملز";
    const std::string appointment = "عرض الأجهزة الطبية على مدير المستوصف";
    std::string contactsCaption, appointmentsCaption, reportCaption, previewClass, descriptorTitle;
    bool cardRightToLeft = !c.RightToLeft, reportRightToLeft = !c.RightToLeft;
    std::vector<std::string> dialogs;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* contactsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), agnSeeds::ContactsCardSeed);
        TTBCustomItem* reportEntry = vqetest::WalkEntry(main.MenuBar()->Items(), agnReports::AppointmentsReport);
        ASSERT_NE(contactsEntry, nullptr) << "the contacts card on the agenda's menu";
        ASSERT_NE(reportEntry, nullptr) << "the appointments report on the agenda's reports menu";
        contactsCaption = contactsEntry->Caption();
        appointmentsCaption = reportEntry->Caption();

        // The card from the menu; a new contact typed in and saved.
        contactsEntry->Click();
        vqetest::WalkSettle();
        auto* card = vqetest::WalkShown<TagnContactsCardForm>();
        ASSERT_NE(card, nullptr) << "the entry opened the contacts card";
        cardRightToLeft = card->UseRightToLeftAlignment();
        if (card->Descriptors.DescriptorCol() != nullptr)
            descriptorTitle = card->Descriptors.DescriptorCol()->Title();
        card->New();
        card->CodeEdit.SetText("1001");
        card->NameEdit.SetText(contactName);
        card->LocationEdit.SetText("الرياض، حي الملز، شارع الستين");
        vqetest::WalkSettle();
        Keep(card->Grab(), "contacts-card");
        card->Post();
        vqetest::WalkSettle();
        ASSERT_FALSE(TprmDBStateHelper::IsEditing(card->DBState())) << "the card saved its contact";

        // An appointment with the contact, then the report from the menu, previewed.
        vqetest::Exec(*Admin, "insert into \"Appointments\" (\"ApptID\", \"ApptName\", \"ApptFromDate\", "
                              "\"ApptToDate\", \"ApptContact\") values (9000000001, '" +
                                  appointment +
                                  "', '2030-05-01 09:00', '2030-05-01 10:30', (select \"ElmID\" from \"Contacts\" "
                                  "where \"ElmCode\" = '1001'))");
        reportEntry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TpmrReportForm>();
        ASSERT_NE(form, nullptr) << "the entry opened the report's form";
        reportCaption = form->Caption();
        reportRightToLeft = form->UseRightToLeftAlignment();
        Keep(form->Grab(), "appointments-form");
        // The print options are confirmed as they come, then the pages show.
        QTimer confirm;
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            if (TCustomForm* modal = TCustomForm::FormOfWidget(QApplication::activeModalWidget());
                modal != nullptr && modal->ModalResult() == 0) {
                dialogs.push_back(modal->ClassName());
                modal->SetModalResult(mrOk);
            }
        });
        confirm.start(20);
        std::vector<TCustomForm*> before;
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (Application()->Forms(i)->Visible()) before.push_back(Application()->Forms(i));
        form->PreviewBtn()->Click();
        vqetest::WalkSettle();
        confirm.stop();
        TCustomForm* preview = nullptr;
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (TCustomForm* shown = Application()->Forms(i);
                shown->Visible() && std::find(before.begin(), before.end(), shown) == before.end())
                preview = shown;
        ASSERT_NE(preview, nullptr) << "Preview opened no window; dialogs " << ::testing::PrintToString(dialogs);
        previewClass = preview->ClassName();
        preview->SetBounds(0, 0, 1000, 760);
        vqetest::WalkSettle();
        Keep(preview->Grab(), "appointments-preview");
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(contactsCaption, c.Contacts);
    EXPECT_EQ(appointmentsCaption, c.Appointments);
    EXPECT_EQ(reportCaption, c.Appointments);
    EXPECT_EQ(cardRightToLeft, c.RightToLeft);
    EXPECT_EQ(descriptorTitle, c.RightToLeft ? "الواصف" : "Descriptor") << "the descriptor grid's title";
    EXPECT_EQ(reportRightToLeft, c.RightToLeft);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmCode\", \"ElmName\") from \"Contacts\""), "1001|" + contactName);
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no message was shown";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TagnClientWalkTest,
    ::testing::Values(TAgnWalkCase{"", true, "rtl", "الاجندة", "مهامي", "بطاقة المتابعة", "جهات الاتصال", "المواعيد"},
                      TAgnWalkCase{"English", false, "ltr", "Agenda", "My tasks", "Follow-up card", "Contacts",
                                   "Appointments"}),
    [](const ::testing::TestParamInfo<TAgnWalkCase>& vInfo) { return std::string(vInfo.param.Suffix); });

} // namespace
