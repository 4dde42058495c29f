// The agenda's mail, SMS, call and task grids on the firm database the first
// start makes: the folders and colours of the mail grid, its document-type
// menu, the rows a user with and without the admin flag sees, deleting the
// checked rows (committed, or nothing on a failure), the task rows and the
// refusals of a task state; pictures in both reading directions.
#include "modules/agenda/agnGrids.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The grid with its menu hook open to the test.
class TagnMenuEmailsGrid : public TagnEmailsGrid {
public:
    std::string ClassName() const override { return "TagnMenuEmailsGrid"; }
    using TagnEmailsGrid::DoBuildMenu;
};

// Installs a message boxer for the length of a scope, so it is removed even when a failed ASSERT
// leaves the test early. Scopes must not be nested, since the end sets nullptr and not the boxer
// that was there before.
struct TagnGridsBoxerScope {
    explicit TagnGridsBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) : Boxer(std::move(vBoxer)) {
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    ~TagnGridsBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    // Shares ownership with the test, which keeps its own pointer to set the answer and read the
    // messages.
    std::shared_ptr<IMsgBoxer> Boxer;
};

// The administrator and "clerk" (no admin flag); the administrator's account
// 7 and clerk's account 8.
class TagnGridsTest : public vqetest::TScreensTest {
protected:
    // Empties both dialog entries before anything else runs, so a test that sets none has no
    // dialog to open.
    void SetUp() override {
        agnGrids::EditEmailEntry() = nullptr;
        agnGrids::WriteTskStateEntry() = nullptr;
        TScreensTest::SetUp();
        // Returning from the base SetUp does not end this one; after a skip or fatal failure the
        // queries below must not run.
        if (IsSkipped() || HasFatalFailure()) return;
        AdminID = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"));
        Clerk = AddUser("clerk");
        Run("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'مكتب الرياض', "
            "'riyadh@example.org'), (8, 'مكتب جدة', 'jeddah@example.org')");
        // Each user is linked to one account: 7 to the administrator, 8 to the clerk.
        Run("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" +
            std::to_string(AdminID) + ", 7, 0), (" + std::to_string(Clerk) + ", 8, 0)");
    }
    // Gives the entries back before the base tears down, so replacements that capture a test's
    // local variables do not stay behind.
    void TearDown() override {
        agnGrids::EditEmailEntry() = SavedEditEmail;
        agnGrids::WriteTskStateEntry() = SavedWriteTskState;
        TScreensTest::TearDown();
    }
    // The dialogs' units install their entries: each test sets its own and
    // gives theirs back.
    const agnGrids::TEditEmailProc SavedEditEmail = agnGrids::EditEmailEntry();
    // Member initialisers run when the fixture is built, before SetUp sets the entries to nullptr;
    // saving them any later would save nullptr.
    const agnGrids::TWriteTskStateProc SavedWriteTskState = agnGrids::WriteTskStateEntry();
    // Adds a message to account 7 and returns its DocID. The direction is 1 for received, 0 for a
    // draft and -1 for outgoing, where vSent separates sent from waiting. Call it after logging
    // in, since it asks agnAgent() for the document kind. The subject goes into the SQL as it is,
    // so it must hold no single quote.
    Int64 AddEmail(Integer vDirection, const std::string& vSubject, bool vSent = false) {
        const std::string kind = std::to_string(agnAgent()->LookupEmailMuniment());
        return std::stoll(Sql("insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", "
                              "\"EmlAddress\", \"EmlSubject\", \"EmlDate\", \"EmlDirection\", \"EmlIsSent\", "
                              "\"EmlBody\") values ('" +
                              vSubject + "', " + kind + ", 7, 'client@example.com', '" + vSubject +
                              "', now(), " + std::to_string(vDirection) + ", " + (vSent ? "true" : "false") +
                              ", 'نص') returning \"DocID\""));
    }
    static std::vector<std::string> Subjects(const TagnEmailsGrid& vGrid) {
        std::vector<std::string> subjects;
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            subjects.push_back(vGrid.SubjectCol->GetText(row));
        return subjects;
    }
    // The first row with this subject, or -1 when there is none.
    static Integer RowOf(const TagnEmailsGrid& vGrid, const std::string& vSubject) {
        for (Integer row = 0; row < vGrid.RowCount(); ++row)
            if (vGrid.SubjectCol->GetText(row) == vSubject) return row;
        return -1;
    }
    // A session row of the user; its SesID.
    Int64 AddSession(Integer vUser) {
        return std::stoll(
            Sql("insert into \"Sessions\" (\"SesUser\") values (" + std::to_string(vUser) + ") returning \"SesID\""));
    }
    // An SMS has no user column here; whose it is follows from the session it is given.
    Int64 AddSMS(Int64 vSession, const std::string& vMessage) {
        return std::stoll(Sql("insert into \"SMSs\" (\"SmsNumber\", \"SmsMessage\", \"SmsSession\") values "
                              "('+966500000009', '" +
                              vMessage + "', " + std::to_string(vSession) + ") returning \"SmsID\""));
    }
    // The texts from row 0 down, so that comparing them checks order and row count in one step.
    static std::vector<std::string> Column(TagnGrid& vGrid, TprmCustomColumn* vColumn) {
        std::vector<std::string> texts;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) texts.push_back(vColumn->GetText(row));
        return texts;
    }

    // Both are set in SetUp and are 0 until then.
    Integer AdminID = 0, Clerk = 0;
};

TEST_F(TagnGridsTest, FoldersAndColoursOfTheMailGrid) {
    ASSERT_NE(LogInManager(), nullptr);
    TagnAgent& agent = *agnAgent();
    // The six messages cover the five folders: two received, two drafts, one sent and one waiting,
    // with one received message and one draft deleted below.
    const Int64 fresh = AddEmail(1, "عرض سعر جديد");
    const Int64 old = AddEmail(1, "Old invoice");
    const Int64 draftGone = AddEmail(0, "مسودة محذوفة");
    (void)AddEmail(0, "مسودة");
    (void)AddEmail(-1, "Sent report", true);
    (void)AddEmail(-1, "Waiting report");
    // State 2 stars a message, 1 marks it read and -1 deletes it. The fresh one is thus starred
    // and unread, the old one read, starred and deleted.
    agent.ApplyEmailState(fresh, 2, true);
    agent.ApplyEmailState(old, 1, true);
    agent.ApplyEmailState(old, 2, true);
    agent.ApplyEmailState(old, -1, true);
    agent.ApplyEmailState(draftGone, -1, true);

    auto grid = rtl::New<TagnEmailsGrid>();
    // The inbox is the filter of a new grid, before anything has been read.
    EXPECT_EQ(grid->Filter(), 1);
    EXPECT_EQ(grid->Caption(), prmLangs::_("agenda->msgFilterInbox"));
    grid->ReadData();
    // The old invoice was received too, but its deletion takes it out of the inbox.
    EXPECT_EQ(Subjects(*grid), std::vector<std::string>{"عرض سعر جديد"});
    // Folder 5 mixes directions, since deletion outranks them. The list ends with 1 again, because
    // the colour checks below need the inbox showing.
    const struct {
        Integer Filter;
        std::vector<std::string> Subjects; // newest first
    } folders[] = {
        {2, {"Sent report"}},
        {3, {"Waiting report"}},
        {4, {"مسودة"}},
        {5, {"مسودة محذوفة", "Old invoice"}},
        {1, {"عرض سعر جديد"}},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.Filter);
        // Changing the filter reads the folder at once; no ReadData is needed.
        grid->SetFilter(f.Filter);
        EXPECT_EQ(grid->Caption(), agnConsts::EmailFilterStr(f.Filter));
        EXPECT_EQ(Subjects(*grid), f.Subjects);
    }
    EXPECT_EQ(grid->StarCol->GetText(0), "star");
    // The fresh message qualifies for both colours, so this fixes their order.
    EXPECT_EQ(grid->GetRowFontColor(0), agnGrids::UnreadColor) << "unread wins over starred";
    grid->SetFilter(5);
    // Looked up by subject, as the folder holds two rows; the message is both starred and deleted.
    EXPECT_EQ(grid->GetRowFontColor(RowOf(*grid, "Old invoice")), agnGrids::StarColor)
        << "starred wins over deleted";
    // With two rows this asks for row 5: a row past the end gives the default colour and does not
    // throw.
    EXPECT_EQ(grid->GetRowFontColor(grid->RowCount() + 3), clNone);

    // A new inbox message while the sent folder shows: kept, no row.
    grid->SetFilter(2);
    (void)AddEmail(1, "وصل للتو");
    // The message belongs to the inbox, so the sent folder must not gain a row; it appears once
    // the filter goes back to 1.
    grid->CheckNewEmails();
    EXPECT_EQ(Subjects(*grid), std::vector<std::string>{"Sent report"});
    grid->SetFilter(1);
    EXPECT_EQ(Subjects(*grid), (std::vector<std::string>{"وصل للتو", "عرض سعر جديد"}));
    (void)AddEmail(1, "أحدث رسالة");
    grid->CheckNewEmails();
    // Here the inbox is showing, so CheckNewEmails adds the row itself, without a new read of the
    // folder by the test.
    EXPECT_EQ(Subjects(*grid).front(), "أحدث رسالة") << "added at the top";
    EXPECT_EQ(grid->ActiveRow(), 0);
}

TEST_F(TagnGridsTest, TheTypeMenuListsEmailTypesAndNoChangesNothing) {
    ASSERT_NE(LogInManager(), nullptr);
    // "Emails" and "emails" differ in case only and both count as e-mail types; "Documents" must
    // be left out.
    for (const auto& [name, guid] : std::vector<std::pair<std::string, std::string>>{
             {"شكوى", "Emails"}, {"عقود", "Documents"}, {"طلب عرض", "emails"}}) {
        TvqeDocTypeItem type;
        type.Name = name;
        type.Guid = guid;
        type.Save();
    }
    const Int64 message = AddEmail(1, "استفسار عن الأسعار");
    auto grid = rtl::New<TagnMenuEmailsGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 1);

    // Holds copies of an item's fields, so the checks do not depend on the item living on after
    // the hook returns.
    struct TAdded {
        std::string Caption, Name, Parent;
        Int64 Tag;
        TNotifyEvent OnClick;
    };
    std::vector<TAdded> added;
    // Puts the previous menu hook back on any way out of the test. It is declared after added, so
    // it is destroyed first and the hook never outlives the vector it writes to.
    const struct TScope {
        TOnAddMenuItem Previous = prmEngines::MenuHolder()->OnAddMenuItem();
        ~TScope() { prmEngines::MenuHolder()->SetOnAddMenuItem(Previous); }
    } scope;
    prmEngines::MenuHolder()->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        added.push_back({Item->Caption, Item->Name, Item->ParentName, Item->Tag, Item->OnClick});
    });
    TPoint at{5, 5};
    bool handled = false;
    // Builds the menu without showing it; each item passes through the hook above into added.
    grid->DoBuildMenu(at, handled);
    std::vector<std::string> types;
    // The types are the items whose parent is "DocType", the name of the submenu itself.
    for (const TAdded& item : added)
        if (item.Parent == "DocType") types.push_back(item.Caption);
    EXPECT_EQ(types, (std::vector<std::string>{"شكوى", "طلب عرض"})) << "the \"Emails\" types, in list order";
    const auto submenu = std::find_if(added.begin(), added.end(), [](const TAdded& a) { return a.Name == "DocType"; });
    ASSERT_NE(submenu, added.end());
    EXPECT_EQ(submenu->Caption, prmLangs::_("النوع"));

    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TagnGridsBoxerScope boxing(boxer);
    const auto complaint = std::find_if(added.begin(), added.end(), [](const TAdded& a) { return a.Caption == "شكوى"; });
    ASSERT_NE(complaint, added.end());
    // With the answer no, the click may do nothing beyond asking.
    boxer->Answer = false;
    complaint->OnClick(nullptr);
    ASSERT_EQ(boxer->Messages.size(), 1u);
    // The question is the subject of the message, a \r and the change to the chosen type.
    EXPECT_EQ(boxer->Messages[0], "استفسار عن الأسعار\rتغيير الى شكوى");
    EXPECT_EQ(grid->DocTypeCol->GetText(0), "");
    // Checked in the database as well as in the grid. coalesce turns a null into the word "null",
    // which an empty text could not be confused with.
    EXPECT_EQ(Sql("select coalesce(\"DocType\"::text, 'null') from \"viewEmails\" where \"DocID\" = " +
                  std::to_string(message)),
              "null");

    boxer->Answer = true;
    // The same menu item is clicked again, so the answer alone makes the difference.
    complaint->OnClick(nullptr);
    EXPECT_EQ(grid->DocTypeCol->GetText(0), "شكوى");
    EXPECT_EQ(Sql("select \"ElmName\" from \"DocTypes\" join \"viewEmails\" on \"DocType\" = \"ElmID\" where \"DocID\" = " +
                  std::to_string(message)),
              "شكوى");
    // The item's Tag is a position in the grid's DocTypes list and not the id of a type; the id is
    // fetched through it.
    EXPECT_EQ(grid->RowMessage(0)->DocType(), grid->DocTypes()->Items(complaint->Tag).ID);
}

TEST_F(TagnGridsTest, ADraftOpensTheComposeFormOthersTheShowEmailSeed) {
    ASSERT_NE(LogInManager(), nullptr);
    const Int64 draft = AddEmail(0, "مسودة الرد");
    std::vector<Int64> edited;
    // Stands in for the compose dialog and records the ids it is asked to edit. TearDown puts the
    // saved entry back.
    agnGrids::EditEmailEntry() = [&](Int64 vID, TEmailEditAction vAction) {
        EXPECT_EQ(vAction, eeaEdit);
        edited.push_back(vID);
        return vID;
    };
    auto grid = rtl::New<TagnEmailsGrid>();
    // Folder 4 holds the drafts.
    grid->SetFilter(4);
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetCurRow(0);
    // The double click acts on the current row, which is why the row is set first.
    grid->DblClick();
    EXPECT_EQ(edited, std::vector<Int64>{draft});

    // Without a "ShowEmail" seed an inbox message opens nothing, and the grid still reads again.
    (void)AddEmail(1, "رسالة واردة");
    grid->SetFilter(1);
    grid->SetCurRow(0);
    EXPECT_NO_THROW(grid->DblClick());
    // Still the one id of the draft: the received message did not go to the compose entry.
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_EQ(grid->RowCount(), 1);
}

TEST_F(TagnGridsTest, AUserWithoutTheAdminFlagSeesTheSMSsOfHisOwnSessions) {
    const Int64 clerkOld = AddSession(Clerk);
    // Ends the session, to show that messages of closed sessions still belong to their user.
    Run("update \"Sessions\" set \"SesOutDate\" = now() where \"SesID\" = " + std::to_string(clerkOld));
    const Int64 adminSession = AddSession(AdminID);
    (void)AddSMS(clerkOld, "موعدك غدا الساعة ١٠");
    (void)AddSMS(adminSession, "Your invoice is ready");
    (void)AddSMS(AddSession(Clerk), "تم استلام طلبك");

    ASSERT_NE(LogIn("clerk"), nullptr);
    auto grid = rtl::New<TagnSMSsGrid>();
    EXPECT_TRUE(grid->ReadOnly());
    grid->ReadData();
    EXPECT_EQ(Column(*grid, grid->MsgCol), (std::vector<std::string>{"تم استلام طلبك", "موعدك غدا الساعة ١٠"}))
        << "newest first, an ended session of his too";
    EXPECT_EQ(Column(*grid, grid->UserCol), (std::vector<std::string>{"clerk", "clerk"}));
    // The limit is part of the SQL, so rows of other users are not fetched and then hidden.
    EXPECT_NE(grid->GatherSQL().MakeSelectSQL().str().find("\"SesUser\" = " + std::to_string(Clerk)), std::string::npos);

    // The same grid is read again after the log-in, so the limit must follow the user of the
    // moment and not the one the grid was made under.
    ASSERT_NE(LogInManager(), nullptr);
    grid->ReadData();
    EXPECT_EQ(grid->RowCount(), 3) << "an administrator sees every message";
}

TEST_F(TagnGridsTest, DeletingCheckedRowsCommitsAndAFailureDeletesNothing) {
    const Int64 session = AddSession(AdminID);
    const Int64 first = AddSMS(session, "first");
    const Int64 second = AddSMS(session, "second");
    const Int64 third = AddSMS(session, "refuse me");
    // Makes the database refuse one particular row. Returning old lets the other deletes go on; a
    // null from a "before" trigger would silently skip them.
    Run("create function agnGridsRefuse() returns trigger as $$ begin if old.\"SmsMessage\" = 'refuse me' then "
        "raise exception 'refused'; end if; return old; end; $$ language plpgsql");
    Run("create trigger agnGridsRefuse before delete on \"SMSs\" for each row execute function agnGridsRefuse()");
    ASSERT_NE(LogInManager(), nullptr);
    auto grid = rtl::New<TagnSMSsGrid>();
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 3);
    // Counts on another connection than the session's, so only committed deletes change the
    // number.
    const auto count = [&] { return Sql("select count(*) from \"SMSs\""); };

    grid->DeleteSelected();
    EXPECT_EQ(count(), "3") << "nothing checked deletes nothing";
    EXPECT_FALSE(vqeSession()->GetTransaction()->Active()) << "and commits";

    // The second row ("second") and the third ("first") checked.
    for (Integer row = 0; row < grid->RowCount(); ++row)
        if (grid->Columns()->GetRowsTag(row) != third) grid->CheckedCol->GetForceCells(row)->SetAsBoolean(true);
    // The row the trigger refuses was left unchecked, so both deletes succeed and 3 - 2 = 1
    // remains.
    grid->DeleteSelected();
    EXPECT_EQ(count(), "1") << "committed: another connection sees it";
    EXPECT_EQ(grid->RowCount(), 1) << "read again";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), third);

    (void)AddSMS(session, "fourth");
    grid->ReadData();
    for (Integer row = 0; row < grid->RowCount(); ++row) grid->CheckedCol->GetForceCells(row)->SetAsBoolean(true);
    // Both remaining rows are checked and one of them is refused; the error must reach the caller.
    EXPECT_ANY_THROW(grid->DeleteSelected());
    EXPECT_EQ(count(), "2") << "the failing delete took the others back";
    // No transaction may stay open after the failure, or later work of the session would run
    // inside it.
    EXPECT_FALSE(vqeSession()->GetTransaction()->Active());
    (void)first;
    (void)second;
}

TEST_F(TagnGridsTest, CallsOfEveryUserNewestFirstAndDeleted) {
    ASSERT_NE(LogIn("clerk"), nullptr);
    TagnAgent& agent = *agnAgent();
    const Int64 a = agent.SendCall("Agenda", "Call", "رقم ١٠١ إلى الشباك ٣");
    ASSERT_NE(LogInManager(), nullptr);
    // The agent is fetched anew, because the reference above was taken under the clerk's log-in.
    const Int64 b = agnAgent()->SendCall("Queue", "Next", "Number 102 to desk 1");
    ASSERT_NE(LogIn("clerk"), nullptr);
    auto grid = rtl::New<TagnCallsGrid>();
    grid->ReadData();
    // The clerk has no admin flag and still sees the administrator's call, unlike the SMS grid,
    // which limits him to his own.
    ASSERT_EQ(grid->RowCount(), 2) << "every call to every user";
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), b);
    EXPECT_EQ(Column(*grid, grid->GuidCol), (std::vector<std::string>{"Queue", "Agenda"}));
    EXPECT_EQ(Column(*grid, grid->UserCol), (std::vector<std::string>{"Manager", "clerk"}));
    EXPECT_EQ(grid->TimeCol->GetText(0).size(), 8u) << "hh:nn:ss";
    // Row 1 is the older call, a, so b must be the one left in the table.
    grid->CheckedCol->GetForceCells(1)->SetAsBoolean(true);
    grid->DeleteSelected();
    EXPECT_EQ(Sql("select string_agg(\"CldID\"::text, ',') from \"CallData\""), std::to_string(b));
    (void)a;
}

TEST_F(TagnGridsTest, TaskRowsAndTheRefusalsOfATaskState) {
    Run("insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\", \"TksColor\") overriding system value "
        "values (3, 'قيد التنفيذ', false, 32768), (4, 'منجزة', true, 255)");
    ASSERT_NE(LogIn("clerk"), nullptr);
    TagnAgent& clerkAgent = *agnAgent();
    // A TDateTime counts days, so adding 1 and 2 gives the same time on 2 and 3 May.
    const TDateTime may1 = rtl::EncodeDate(2024, 5, 1) + rtl::EncodeTime(10, 0, 0, 0);
    // Three tasks written by the clerk: one for himself, one for the administrator, and one for
    // himself that is given the final state 4.
    const Int64 own = clerkAgent.WriteTask(0, Clerk, 0, "مراجعة العقد", "", may1);
    const Int64 given = clerkAgent.WriteTask(0, AdminID, 0, "Call the supplier", "", may1 + 1);
    const Int64 done = clerkAgent.WriteTask(0, Clerk, 0, "منتهية", "", may1 + 2);
    (void)clerkAgent.WriteTskState(own, 3, "بدأت");
    (void)clerkAgent.WriteTskState(done, 4, "تم");

    auto grid = rtl::New<TagnTasksGrid>();
    ASSERT_EQ(grid->TskStates().size(), 5u);
    TManagedParams all;
    // Passed so that the task in a final state is among the three rows.
    all.Force("ShowHideFinalTasks").SetAsString("True");
    grid->ReadData(all);
    ASSERT_EQ(grid->RowCount(), 3);
    // Finds a task's row by its id, so the checks do not rest on the sort order; -1 when it is not
    // shown.
    const auto rowOf = [&](Int64 vTask) {
        for (Integer row = 0; row < grid->RowCount(); ++row)
            if (grid->Columns()->GetRowsTag(row) == vTask) return row;
        return -1;
    };
    const Integer ownRow = rowOf(own), givenRow = rowOf(given), doneRow = rowOf(done);
    // The literal is split after each \x93 because a hex escape takes in all hex digits that
    // follow: "\x9305" would be read as one escape. 1 May 2024 is a Wednesday.
    EXPECT_EQ(grid->DateCol->GetText(ownRow), "2024\xE2\x80\x93" "05\xE2\x80\x93" "01 10:00:00 Wednesday");
    EXPECT_EQ(grid->StateCol->GetText(ownRow), "قيد التنفيذ");
    EXPECT_EQ(grid->Columns()->GetRowsFontColor(ownRow), TColor(32768));
    EXPECT_EQ(grid->StateCol->GetText(givenRow), "") << "no state yet";
    EXPECT_EQ(grid->IsFinalCol->GetCells(doneRow)->GetAsBoolean(), true) << "from TksIsFinal";
    EXPECT_EQ(grid->IsFinalCol->GetCells(ownRow)->GetAsBoolean(), false);
    EXPECT_EQ(grid->Columns()->GetRowsNumber(ownRow), Clerk) << "the creator";
    // The row's number is the creator and RowToUser the user the task is for; this task has the
    // clerk as the first and the administrator as the second.
    EXPECT_EQ(grid->RowToUser(givenRow), AdminID);
    {
        // A task written outside a session (an import) has no creator: his cell stays empty.
        Run("insert into \"Tasks\" (\"TskUser\", \"TskCaption\", \"TskDate\") values (" + std::to_string(Clerk) +
            ", 'مهمة مستوردة', '2024-05-04 09:00')");
        // A second grid, because the row numbers taken from the first are used again below and
        // must stay valid.
        auto imported = rtl::New<TagnTasksGrid>();
        imported->ReadData(all);
        ASSERT_EQ(imported->RowCount(), 4);
        Integer found = 0;
        for (Integer row = 0; row < imported->RowCount(); ++row) {
            if (imported->CaptionCol->GetText(row) != "مهمة مستوردة") continue;
            ++found;
            EXPECT_EQ(imported->FromUserCol->GetText(row), "");
            EXPECT_EQ(imported->ToUserCol->GetText(row), "clerk");
        }
        // Without this count the loop would pass even if the imported task were not listed.
        EXPECT_EQ(found, 1);
    }

    std::vector<std::pair<Int64, Integer>> opened;
    // Takes the place of the state dialog: it notes the task and state it is opened with and
    // reports success.
    agnGrids::WriteTskStateEntry() = [&](Int64 vTask, Integer vState) {
        opened.emplace_back(vTask, vState);
        return true;
    };
    // The clerk may change his own open task. The second is refused although he created it, as it
    // is for another user; the third because its state is final.
    const struct {
        Integer Row;
        bool Opens;
    } clerkCases[] = {{ownRow, true}, {givenRow, false}, {doneRow, false}};
    for (const auto& c : clerkCases) {
        SCOPED_TRACE(c.Row);
        opened.clear();
        grid->SetCurRow(c.Row);
        EXPECT_EQ(grid->WriteTskState(4), c.Opens);
        EXPECT_EQ(opened.size(), c.Opens ? 1u : 0u);
    }
    EXPECT_EQ(opened.front(), (std::pair<Int64, Integer>{own, 4}));

    ASSERT_NE(LogInManager(), nullptr);
    grid->SetCurRow(doneRow);
    // The same finished task that was refused to the clerk.
    EXPECT_TRUE(grid->WriteTskState(3)) << "an administrator may";
    agnGrids::WriteTskStateEntry() = nullptr;
    grid->SetCurRow(ownRow);
    // With an empty entry the call gives false, even for an administrator and an open task.
    EXPECT_FALSE(grid->WriteTskState(3)) << "no dialog installed";
}

// The grids as the client shows them, in the language of the local option.
TEST_F(TagnGridsTest, PicturesInTheLanguagesDirections) {
    Run("insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\", \"TksColor\") overriding system value "
        "values (3, 'قيد التنفيذ', false, 32768)");
    const Int64 session = AddSession(AdminID);
    (void)AddSMS(session, "موعدك غدا الساعة ١٠ صباحا في عيادة الأسنان");
    (void)AddSMS(session, "Your invoice INV-2024-0042 is ready");
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // Set for one pass of the loop, ahead of loading the languages and logging in, so the
        // grids made below come up in that language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        ASSERT_NE(LogInManager(), nullptr);
        // Done in the first pass only: the rows stay in the database, and a second insert would
        // double them. It stands inside the loop because both calls need a logged-in agent.
        if (std::string(c.Suffix) == "rtl") {
            (void)AddEmail(1, "عرض سعر للأجهزة الطبية");
            (void)agnAgent()->WriteTask(0, AdminID, 0, "مراجعة عقد الصيانة السنوي",
                                        "", rtl::EncodeDate(2024, 5, 1) + rtl::EncodeTime(10, 0, 0, 0));
        }
        auto emails = rtl::New<TagnEmailsGrid>();
        emails->SetName("agnEmailsGrid");
        emails->SetBounds(0, 0, 760, 120);
        emails->ReadData();
        auto smss = rtl::New<TagnSMSsGrid>();
        smss->SetName("agnSMSsGrid");
        smss->SetBounds(0, 0, 900, 120);
        smss->ReadData();
        auto tasks = rtl::New<TagnTasksGrid>();
        tasks->SetName("agnTasksGrid");
        tasks->SetBounds(0, 0, 800, 120);
        tasks->ReadData();
        for (TagnGrid* grid : std::initializer_list<TagnGrid*>{emails.get(), smss.get(), tasks.get()}) {
            SCOPED_TRACE(grid->ClassName());
            EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
            // The cell and text checks below use row 0, so an empty grid must end the test here.
            ASSERT_GE(grid->RowCount(), 1);
        }
        const TRect subject = emails->GetCellRect(0, emails->SubjectCol->VisibleIndex());
        const TRect date = emails->GetCellRect(0, emails->DateCol->VisibleIndex());
        // Right to left, the subject lies to the right of the date; left to right, to its left.
        // One comparison covers both passes.
        EXPECT_EQ(subject.Left > date.Left, c.RightToLeft) << "the subject on the reading side";
        // The task's date whole in its column, the weekday named in the language shown.
        const std::string taskDate = tasks->DateCol->GetText(0);
        // The digits and their order are the same in both languages; the weekday is what changes.
        EXPECT_EQ(taskDate, std::string("2024\xE2\x80\x93" "05\xE2\x80\x93" "01 10:00:00 ") +
                                (c.RightToLeft ? "الأربعاء" : "Wednesday"));
        const TRect taskDateCell = tasks->GetCellRect(0, tasks->DateCol->VisibleIndex());
        // Measured with the grid's own font; the 2 pixels are room beyond the bare text.
        EXPECT_GE(taskDateCell.Width(), prmControls::GetTextExtent(taskDate, tasks->Font()).cx + 2)
            << "the whole date shows in its cell";
        vqetest::SavePicture(emails->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("agn-emails-grid-") + c.Suffix + ".png");
        vqetest::SavePicture(smss->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("agn-smss-grid-") + c.Suffix + ".png");
        vqetest::SavePicture(tasks->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("agn-tasks-grid-") + c.Suffix + ".png");
    }
}

} // namespace
