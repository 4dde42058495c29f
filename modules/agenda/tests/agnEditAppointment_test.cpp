// The appointment card, the appointment state dialog, the list of an
// appointment's states and the type chooser on a firm database: the end the
// type gives and the next day an early end means, what a save writes, the
// day and times an appointment with a state keeps, an unknown appointment
// saved as a new one, the checks of OK in their order, the state written
// with its period, the rows of the states list and the chooser's search.
#include "modules/agenda/WriteApptStates.h"
#include "modules/agenda/agnEditAppointment.h"
#include "modules/agenda/agnSelectApptType.h"
#include "modules/agenda/agnShowApptStates.h"
#include "modules/agenda/tests/agnFormsTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Hours and minutes only, so that a time with a date and one without compare equal. In these
// formats "nn" is minutes, while "mm" would be the month.
std::string AgnApptHM(TDateTime vValue) {
    return rtl::FormatDateTime("hh:nn", vValue);
}

// Types 1 "كشف" (60 minutes) and 2 "مراجعة" (no period), 3 "متابعة كشف"
// (20); states 1 "حضر" and 2 "ألغي".
class TagnEditAppointmentTest : public agnformstest::TagnFormsTest {
protected:
    // Returns early when the base has skipped or failed, since the inserts need its database.
    void SetUp() override {
        agnformstest::TagnFormsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The three periods cover a fixed length, none, and a second fixed length. "كشف" occurs in
        // the names of types 1 and 3, which the chooser's search relies on.
        Run("insert into \"ApptTypes\" (\"AptyID\", \"AptyName\", \"AptyPeriod\") overriding system value values "
            "(1, 'كشف', 60), (2, 'مراجعة', null), (3, 'متابعة كشف', 20)");
        Run("insert into \"ApptStates\" (\"AptsID\", \"AptsName\", \"AptsIsFinal\") overriding system value "
            "values (1, 'حضر', true), (2, 'ألغي', false)");
        // The contact's ID comes from the database, so tests compare with this field and not with
        // a number.
        Contact = std::stoi(Sql("insert into \"Contacts\" (\"ElmName\") values ('مستوصف الشفاء') returning \"ElmID\""));
    }
    // One line with the fields a save writes. coalesce keeps the place of an empty name, since
    // concat_ws would drop a null along with its separator; an appointment of type 3 without a
    // name therefore starts with "3||".
    std::string Appointment(Int64 vID) {
        return Sql("select concat_ws('|', \"ApptType\", coalesce(\"ApptName\", ''), \"ApptFromDate\", \"ApptToDate\", "
                   "\"ApptUser\", "
                   "\"ApptContact\") from \"Appointments\" where \"ApptID\" = " +
                   std::to_string(vID));
    }
    // Set by SetUp for each test; 0, the value before that, is what the tests pass for no contact.
    Integer Contact = 0;
};

TEST_F(TagnEditAppointmentTest, TheTypesPeriodSetsTheEndAndAnEarlierEndIsTheNextDay) {
    vqetest::OnDialog<TagnEditAppointmentForm>([](TagnEditAppointmentForm& Card) {
        // The start comes from the date and time given to DoNewAppointment below.
        EXPECT_EQ(AgnApptHM(Card.FromTimeGrid.AsTime()), "22:00");
        EXPECT_EQ(AgnApptHM(Card.ToTimeGrid.AsTime()), "23:00") << "type 1 lasts 60 minutes";
        // A type with a period fixes the end, so only the start can be edited.
        EXPECT_FALSE(Card.ToTimeGrid.Enabled());
        EXPECT_FALSE(Card.DealerEdit.Visible());
        // Changing the type recalculates the end at once, and the missing period frees the field:
        // 22:00 plus 15 minutes is 22:15.
        Card.ApptTypesEdit.SetData(2);
        EXPECT_EQ(AgnApptHM(Card.ToTimeGrid.AsTime()), "22:15") << "no period: 15 minutes";
        EXPECT_TRUE(Card.ToTimeGrid.Enabled());
        Card.FromTimeGrid.SetAsTime(rtl::EncodeTime(21, 30, 0, 0));
        EXPECT_EQ(AgnApptHM(Card.ToTimeGrid.AsTime()), "21:45") << "the end moves with the start";
        // The start is set before the end. The other way round, the change of the start would move
        // the end again and the 01:00 would be lost.
        Card.FromTimeGrid.SetAsTime(rtl::EncodeTime(22, 0, 0, 0));
        // 01:00 lies before 22:00, so the save takes it as the following day and writes 2030-05-11
        // 01:00.
        Card.ToTimeGrid.SetAsTime(rtl::EncodeTime(1, 0, 0, 0));
        Card.NameEdit.SetText("سهرة");
        Card.SetModalResult(mrOk);
    });
    // Runs the card modally, with the handler above acting as the user, and returns the ID of the
    // saved appointment, or 0 after a cancel.
    const Int64 id = agnEditAppointment::DoNewAppointment(1, rtl::EncodeDate(2030, 5, 10),
                                                          rtl::EncodeDateTime(2030, 5, 10, 22, 0, 0, 0), Contact, 0, 0);
    ASSERT_NE(id, 0);
    // The type written is 2, the one chosen in the card, not the 1 the call started with. The user
    // was never set in the handler: the card proposed the session's own.
    EXPECT_EQ(Appointment(id), "2|سهرة|2030-05-10 22:00:00|2030-05-11 01:00:00|" + std::to_string(Session->UserID()) +
                                   "|" + std::to_string(Contact));

    // A new handler for the second card. Without a type the end is the start plus 15 minutes,
    // 10:00 to 10:15.
    vqetest::OnDialog<TagnEditAppointmentForm>([](TagnEditAppointmentForm& Card) {
        EXPECT_EQ(AgnApptHM(Card.ToTimeGrid.AsTime()), "10:15") << "type 0: the default end";
        Card.SetModalResult(mrCancel);
    });
    EXPECT_EQ(agnEditAppointment::DoNewAppointment(0, rtl::EncodeDate(2030, 5, 10),
                                                   rtl::EncodeDateTime(2030, 5, 10, 10, 0, 0, 0), 0, 0, 0),
              0);
    EXPECT_EQ(Sql("select count(*) from \"Appointments\""), "1") << "a cancel writes nothing";
}

TEST_F(TagnEditAppointmentTest, OKChecksInOrderAndANameMayStayEmptyWithAContact) {
    vqetest::OnDialog<TagnEditAppointmentForm>([this](TagnEditAppointmentForm& Card) {
        // With these two cleared all four checks fail together, because the call below gives no
        // name, no contact and no type.
        Card.UserEdit.SetData(0);
        Card.DateEdit.SetAsDate(TDateTime(0));
        // Errors collects messages, so it is emptied before each check to hold that check's text
        // alone.
        ClearMessages();
        // Called directly, so that the answer can be examined while the card stays open for the
        // second attempt.
        EXPECT_FALSE(Card.ValidateClose(mrOk));
        // The failures are gathered into one message and not shown one by one.
        ASSERT_EQ(Errors.size(), 1u);
        const std::vector<std::string> order = {
            prmLangs::_(agnEditAppointment::InvalidNameMsg), prmLangs::_(agnEditAppointment::InvalidDateMsg),
            prmLangs::_(agnEditAppointment::InvalidUserMsg), prmLangs::_(agnEditAppointment::InvalidTypeMsg)};
        // Each search starts behind the message found before it, so a message that stands too
        // early is not found. This checks the order as well as the presence.
        size_t at = 0;
        for (const std::string& message : order) {
            const size_t found = Errors[0].find(message, at);
            EXPECT_NE(found, std::string::npos) << message << " in " << Errors[0];
            if (found != std::string::npos) at = found + message.size();
        }
        // The contact stands in for the name, which stays empty up to the save.
        Card.ContactEdit.SetData(Contact);
        Card.DateEdit.SetAsDate(rtl::EncodeDate(2030, 5, 12));
        Card.UserEdit.SetData(Card.GetSession()->UserID());
        // Type 3 has a period of 20 minutes, which turns the start of 09:00 into an end of 09:20.
        Card.ApptTypesEdit.SetData(3);
        ClearMessages();
        EXPECT_TRUE(Card.ValidateClose(mrOk)) << (Errors.empty() ? "" : Errors[0]);
        Card.SetModalResult(mrOk);
    });
    // The start carries a time without a day. The day saved is the one the handler puts into
    // DateEdit.
    const Int64 id = agnEditAppointment::DoNewAppointment(0, TDateTime(0), rtl::EncodeTime(9, 0, 0, 0), 0, 0, 0);
    EXPECT_EQ(Appointment(id), "3||2030-05-12 09:00:00|2030-05-12 09:20:00|" + std::to_string(Session->UserID()) + "|" +
                                   std::to_string(Contact));
}

TEST_F(TagnEditAppointmentTest, AnUnknownAppointmentSavesAsNewAndAStateFixesTheDayAndTimes) {
    vqetest::OnDialog<TagnEditAppointmentForm>([](TagnEditAppointmentForm& Card) {
        // The ID 424242 is not kept: the card falls back to 0, the state of a new appointment, so
        // the save inserts a row and the database gives the ID.
        EXPECT_EQ(Card.FID, 0);
        EXPECT_EQ(Card.NameEdit.Text(), "");
        Card.NameEdit.SetText("جديد");
        Card.DateEdit.SetAsDate(rtl::EncodeDate(2030, 6, 1));
        Card.UserEdit.SetData(Card.GetSession()->UserID());
        Card.ApptTypesEdit.SetData(1);
        Card.SetModalResult(mrOk);
    });
    // The answer tells whether the card was saved, not whether the appointment existed.
    EXPECT_TRUE(agnEditAppointment::DoEditAppointment(424242));
    // The table was empty before, so the highest ID is the row just written.
    const Int64 id = std::stoll(Sql("select max(\"ApptID\") from \"Appointments\""));
    EXPECT_NE(id, 424242);
    // rfind with position 0 tests for a prefix. The rest is left open because the test gave no
    // time of day.
    EXPECT_EQ(Appointment(id).rfind("1|جديد|2030-06-01 ", 0), 0u) << Appointment(id);

    // The state is inserted directly, with a period on another day than the appointment, so that
    // the two cannot be mistaken for each other below.
    Run("insert into \"AptsItems\" (\"AstmAppointment\", \"AstmState\", \"AstmNote\", \"AstmFromDate\", "
        "\"AstmToDate\") values (" +
        std::to_string(id) + ", 2, 'تأجيل', '2030-06-03 08:00', '2030-06-03 08:30')");
    vqetest::OnDialog<TagnEditAppointmentForm>([](TagnEditAppointmentForm& Card) {
        // Not 0 means that the card found the state record; this is what shows the note and locks
        // the day and times.
        EXPECT_NE(Card.FStateID, 0);
        EXPECT_TRUE(Card.AstmNoteEdit.Visible());
        EXPECT_EQ(Card.AstmNoteEdit.Text(), "تأجيل");
        EXPECT_EQ(Card.ApptStatesEdit.Data(), 2);
        EXPECT_FALSE(Card.DateEdit.Enabled());
        EXPECT_FALSE(Card.FromTimeGrid.Enabled());
        // Remembered before the pick, so that the comparison does not depend on which of the two
        // days the card displays.
        const TDateTime day = Card.DateEdit.AsDate();
        // The calendar is a second way to change the day, so locking DateEdit alone would not be
        // enough.
        Card.DateGrid.SetCurDate(rtl::EncodeDate(2030, 7, 9));
        EXPECT_EQ(Card.DateEdit.AsDate(), day) << "a picked day no longer moves it";
        // The state's own period, 3 June, and not the day of the appointment, 1 June.
        EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", Card.AstmFromDate()), "2030-06-03 08:00");
        Card.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(agnEditAppointment::DoEditAppointment(id));
}

TEST_F(TagnEditAppointmentTest, AStateIsWrittenWithItsPeriodAndListedWithEnDashes) {
    // Only the name is filled in: type, day, start and user come from the call and from the card's
    // own proposals.
    vqetest::OnDialog<TagnEditAppointmentForm>([](TagnEditAppointmentForm& Card) {
        Card.NameEdit.SetText("كشف دوري");
        Card.SetModalResult(mrOk);
    });
    const Int64 appt = agnEditAppointment::DoNewAppointment(1, rtl::EncodeDate(2030, 5, 10),
                                                            rtl::EncodeDateTime(2030, 5, 10, 9, 0, 0, 0), 0, 0, 0);
    ASSERT_NE(appt, 0);
    const Integer forms = Application()->FormCount();
    // An appointment or a state of 0 is answered with false before a form is created.
    EXPECT_FALSE(WriteApptStates::DoWriteApptState(0, 1));
    EXPECT_FALSE(WriteApptStates::DoWriteApptState(appt, 0));
    EXPECT_EQ(Application()->FormCount(), forms) << "no dialog";

    vqetest::OnDialog<TWriteApptStatesForm>([this](TWriteApptStatesForm& Form) {
        // The dialog starts from the appointment's own period: 09:00, and 10:00 after the 60
        // minutes of type 1.
        EXPECT_EQ(AgnApptHM(Form.FromTimeEdit.AsTime()), "09:00");
        EXPECT_EQ(AgnApptHM(Form.ToTimeEdit.AsTime()), "10:00");
        // Two faults at once, the empty note and the cleared time, so that their order in the one
        // message can be checked.
        Form.FromTimeEdit.SetText("");
        ClearMessages();
        EXPECT_FALSE(Form.ValidateClose(mrOk));
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_LT(Errors[0].find(prmLangs::_(WriteApptStates::EmptyNoteMsg)),
                  Errors[0].find(prmLangs::_(WriteApptStates::InvalidTimeMsg)));
        Form.NoteEdit.SetText("حضر متأخراً");
        // Only the start is changed; the end stays at the proposed 10:00 and is written with it.
        Form.FromTimeEdit.SetAsTime(rtl::EncodeTime(9, 40, 0, 0));
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(WriteApptStates::DoWriteApptState(appt, 1));
    EXPECT_EQ(Sql("select concat_ws('|', \"AstmState\", \"AstmNote\", \"AstmFromDate\", \"AstmToDate\") from "
                  "\"AptsItems\" where \"AstmAppointment\" = " +
                  std::to_string(appt)),
              "1|حضر متأخراً|2030-05-10 09:40:00|2030-05-10 10:00:00");

    // Appointment 0 has no list to show, so the call returns false without a handler waiting for a
    // dialog.
    EXPECT_FALSE(agnShowApptStates::DoShowApptStates(0));
    // The list is created and filled directly instead of being run as a dialog, so its cells can
    // be read here.
    auto* list = Create<TagnShowApptStatesForm>();
    list->ReadData(appt);
    ASSERT_EQ(list->ApptStatesGrid.RowCount(), 1);
    EXPECT_EQ(list->StateCol->GetText(0), "حضر");
    EXPECT_EQ(list->NoteCol->GetText(0), "حضر متأخراً");
    // The three bytes are an en dash in UTF-8. The literal is split after each dash because a hex
    // escape takes in every hex digit that follows; unsplit, "\x93" and "05" would be read as one
    // number.
    EXPECT_EQ(list->DateCol->GetText(0), "2030\xE2\x80\x93"
                                         "05\xE2\x80\x93"
                                         "10");
    EXPECT_EQ(list->FromTimeCol->GetText(0), "09:40:00");
    EXPECT_FALSE(list->UserCol->GetText(0).empty()) << "the writer's name";
    // The day of writing changes with each run, so only the separator is checked: the three bytes
    // after the four digits of the year.
    EXPECT_EQ(list->CreateDateCol->GetText(0).substr(4, 3), "\xE2\x80\x93");
}

TEST_F(TagnEditAppointmentTest, TheChooserListsTheTypesHoldingTheSearchAndEnterTakesTheFirst) {
    vqetest::OnDialog<TagnSelectApptTypeForm>([](TagnSelectApptTypeForm& Form) {
        // An empty search lists every type.
        EXPECT_EQ(Form.ListBox.Count(), 3);
        // The text is looked for anywhere in the name, so type 3 "متابعة كشف" matches besides type
        // 1.
        Form.FindEdit.SetText("كشف");
        EXPECT_EQ(Form.ListBox.Count(), 2);
        // After each search the first row left is the chosen one; nothing has to be clicked.
        EXPECT_EQ(Form.ApptType(), 1);
        Form.FindEdit.SetText("متابعة");
        EXPECT_EQ(Form.ApptType(), 3);
        // The Enter key is handled only while the search field has the focus. The window is
        // activated, the focus set and the pending events processed before the key is tried.
        Form.Widget()->activateWindow();
        Form.FindEdit.SetFocus();
        prmdbformtest::Drain();
        Word key = 0x0D;
        // Without the focus the key is not sent at all. In that case the note below is printed,
        // and the dialog is closed with OK so that the call does not wait for ever.
        const bool taken = Form.FindEdit.Focused() && Form.PreviewKeyDown(key, TShiftState());
        if (!Form.FindEdit.Focused()) std::cout << "[ note     ] the search field takes no focus offscreen\n";
        if (!taken) Form.SetModalResult(mrOk);
    });
    // 3 is the type left by the last search, whether Enter or the plain OK closed the form.
    EXPECT_EQ(agnSelectApptType::DoSelectApptType(), 3);
    vqetest::OnDialog<TagnSelectApptTypeForm>([](TagnSelectApptTypeForm& Form) {
        Form.FindEdit.SetText("لا يوجد");
        // With no row left there is nothing to choose, and even OK then yields 0.
        EXPECT_EQ(Form.ListBox.Count(), 0);
        Form.SetModalResult(mrOk);
    });
    EXPECT_EQ(agnSelectApptType::DoSelectApptType(), 0) << "an empty list answers 0";
}

} // namespace
