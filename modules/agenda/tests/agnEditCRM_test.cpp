// The CRM card and the CRM state dialog on a firm database: the end a mark
// gives, what a save writes, the checks of OK in their order, the links of
// the item's tree and the card a link opens next, the day's list that a
// change of the start day reloads, and the state records written and shown.
#include "modules/agenda/WriteCrmStates.h"
#include "modules/agenda/agnEditAppointment.h"
#include "modules/agenda/agnEditCRM.h"
#include "modules/agenda/agnEditWork.h"
#include "modules/agenda/tests/agnFormsTesting.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace {

// Marks: 1 "زيارة" (a point, no period), 2 "اجتماع" (a range without a
// period), 3 "مكالمة" (a range of 30 minutes), 4 "تم" (a state mark that asks
// for a note).
class TagnEditCRMTest : public agnformstest::TagnFormsTest {
protected:
    // The marks may be inserted only when the base has really set up the database, hence the early
    // return.
    void SetUp() override {
        agnformstest::TagnFormsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Range and period together decide the end of an item, and marks 1 to 3 take one
        // combination each. Mark 4 differs in being a state and in asking for a note.
        Run("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkColor\", \"CrmkIsRange\", \"CrmkPeriod\", "
            "\"CrmkIsState\", \"CrmkUseNote\") overriding system value values (1, 'زيارة', 255, false, 0, false, "
            "false), (2, 'اجتماع', null, true, 0, false, false), (3, 'مكالمة', null, true, 30, false, false), "
            "(4, 'تم', null, false, 0, true, true)");
    }
    // Inserts an item without the card, for the current user and always from 10:00 to 11:00 on
    // 2030-05-10; a parent of 0 makes it the root of a tree. The title goes into the SQL text
    // unescaped, so it must not contain a single quote.
    Int64 Item(const std::string& vTitle, Integer vMark, Int64 vParent = 0) {
        return std::stoll(Sql("insert into \"CrmData\" (\"CrmdParent\", \"CrmdMark\", \"CrmdUser\", \"CrmdTitle\", "
                              "\"CrmdFromDate\", \"CrmdToDate\") values (" +
                              std::to_string(vParent) + ", " + std::to_string(vMark) + ", " +
                              std::to_string(Session->UserID()) + ", '" + vTitle +
                              "', '2030-05-10 10:00', '2030-05-10 11:00') returning \"CrmdID\""));
    }
    // Reads the card's side links in order, labels in angle brackets, joined by "|". Controls
    // without a caption are left out, so they do not disturb the comparison.
    static std::string LinkCaptions(const TagnEditCRMForm& vForm) {
        std::string text;
        for (TControl* control : vForm.Links()) {
            std::string caption;
            if (const auto* link = dynamic_cast<const TToolLink*>(control)) caption = link->Caption();
            if (const auto* label = dynamic_cast<const TTBXLabel*>(control)) caption = "<" + label->Caption() + ">";
            if (caption.empty() || caption == "<>") continue;
            text += (text.empty() ? "" : "|") + caption;
        }
        return text;
    }
};

TEST_F(TagnEditCRMTest, TheMarkDecidesTheEndAndTheSaveWritesTheItem) {
    // Late in the hour on purpose, so that adding a period has to carry into the next one: 22:50
    // plus 15 minutes is 23:05, plus 30 is 23:20.
    const TDateTime start = rtl::EncodeDateTime(2030, 5, 10, 22, 50, 0, 0);
    // EndFree tells whether the user may edit the end, which holds only for a range without a
    // period. End is the value proposed when the card opens and, left untouched, the one saved.
    struct TCase {
        Integer Mark;
        bool EndFree;
        const char* End;
    } const cases[] = {
        {1, false, "2030-05-10 22:50:00"},
        {2, true, "2030-05-10 23:05:00"},
        {3, false, "2030-05-10 23:20:00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mark);
        // Captures by reference, which is sound because the card closes before DoCreateCRM
        // returns, while c is still in scope.
        vqetest::OnDialog<TagnEditCRMForm>([&](TagnEditCRMForm& Card) {
            // The lock and the field's state are checked separately, so a lock that does not reach
            // the control is noticed.
            EXPECT_EQ(Card.ToDateLocked(), !c.EndFree);
            EXPECT_EQ(Card.ToDateEdit.Enabled(), c.EndFree);
            EXPECT_EQ(Card.CrmUserEdit.Data(), Card.GetSession()->UserID()) << "a mark without a user set";
            EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Card.ToDate()), c.End);
            Card.TitleEdit.SetText("متابعة العميل " + std::to_string(c.Mark));
            Card.NoteEdit.SetText("ملاحظة");
            Card.SetModalResult(mrOk);
        });
        // The parent is 2 to the power of 53 plus 1, which a double cannot represent. It would
        // come back changed if the ID took a way through floating point. No such item has to exist
        // for the save to succeed.
        const Int64 id = agnEditCRM::DoCreateCRM(c.Mark, start, 9007199254740993LL, nullptr);
        ASSERT_NE(id, 0);
        // Read back from the table, so the comparison covers what was stored and not what the card
        // displays. A null field would shorten the line and fail.
        EXPECT_EQ(Sql("select concat_ws('|', \"CrmdParent\", \"CrmdMark\", \"CrmdUser\", \"CrmdTitle\", "
                      "\"CrmdFromDate\", \"CrmdToDate\", \"CrmdNote\") from \"CrmData\" where \"CrmdID\" = " +
                      std::to_string(id)),
                  "9007199254740993|" + std::to_string(c.Mark) + "|" + std::to_string(Session->UserID()) +
                      "|متابعة العميل " + std::to_string(c.Mark) + "|2030-05-10 22:50:00|" + c.End + "|ملاحظة");
    }
    // No handler is registered for these two calls: they must return 0 by themselves, without
    // opening a card that would wait for an answer.
    EXPECT_EQ(agnEditCRM::DoCreateCRM(77, start, 0, nullptr), 0) << "no such mark: no card";
    EXPECT_EQ(agnEditCRM::DoEditCRM(9999, false, nullptr), 0) << "no such item: no card";
}

TEST_F(TagnEditCRMTest, OKChecksInOrderAndKeepsTheCardOpen) {
    // The messages found in the one error text, in the card's order.
    const auto inOrder = [this](const std::vector<std::string>& vExpected) {
        // A refused OK reports everything in a single message, however many checks failed.
        ASSERT_EQ(Errors.size(), 1u);
        // The position moves past each message found, so the next one is accepted only behind it.
        size_t at = 0;
        for (const std::string& message : vExpected) {
            const size_t found = Errors[0].find(message, at);
            EXPECT_NE(found, std::string::npos) << message << " in " << Errors[0];
            if (found != std::string::npos) at = found + message.size();
        }
    };
    vqetest::OnDialog<TagnEditCRMForm>([&](TagnEditCRMForm& Card) {
        // Clears the name and the ID of the user together. The title is empty in a new card
        // anyway, so the user, the title and the date fail in one go.
        Card.CrmUserEdit.SetInfo("", 0);
        Card.FromDateEdit.SetAsDate(TDateTime(0));
        Card.FromTimeEdit.SetAsTime(TDateTime(0));
        // Needed before each check, because inOrder insists on exactly one message.
        ClearMessages();
        EXPECT_FALSE(Card.ValidateClose(mrOk));
        inOrder({prmLangs::_(agnEditCRM::EmptyUserMsg), prmLangs::_(agnEditCRM::EmptyTitleMsg),
                 prmLangs::_(agnEditCRM::EmptyDateMsg)});
        Card.CrmUserEdit.SetInfo("Manager", Card.GetSession()->UserID());
        Card.TitleEdit.SetText("اجتماع الإدارة");
        Card.FromDateEdit.SetAsDate(rtl::EncodeDate(2030, 5, 10));
        Card.FromTimeEdit.SetAsTime(rtl::EncodeTime(9, 0, 0, 0));
        // The start is valid now, 10 May at 09:00, and the end is put on 9 May. An end before its
        // start is the one fault left, so its message is the only one expected.
        Card.ToDateEdit.SetAsDate(rtl::EncodeDate(2030, 5, 9));
        ClearMessages();
        EXPECT_FALSE(Card.ValidateClose(mrOk));
        inOrder({prmLangs::_(agnEditCRM::InvalidDateMsg)});
        ClearMessages();
        // A cancel is accepted although the end is still wrong: the checks apply to OK alone.
        EXPECT_TRUE(Card.ValidateClose(mrCancel));
        EXPECT_TRUE(Errors.empty());
        Card.SetModalResult(mrCancel);
    });
    EXPECT_EQ(agnEditCRM::DoCreateCRM(2, rtl::EncodeDateTime(2030, 5, 10, 9, 0, 0, 0), 0, nullptr), 0);
    // Neither the refused OK nor the cancel has written an item.
    EXPECT_EQ(Sql("select count(*) from \"CrmData\""), "0");
}

TEST_F(TagnEditCRMTest, TheTreeGivesLinksAndALinkOpensTheNextCardReadOnlyWithoutUpdate) {
    // Two trees: "مشروع" with the child "مرحلة", and "وحيد" by itself.
    const Int64 root = Item("مشروع", 2);
    const Int64 alone = Item("وحيد", 1);
    const Int64 child = Item("مرحلة", 3, root);
    Integer reloads = 0;
    vqetest::OnDialog<TagnEditCRMForm>([&](TagnEditCRMForm& Card) {
        // The heading of the links is there even when no link follows it.
        EXPECT_EQ(LinkCaptions(Card), "<" + prmLangs::_("msgNew") + ">|<روابط>") << "no tree beside itself";
        Card.SetModalResult(mrCancel);
    });
    // The callback is for changes that were saved, so a cancelled card leaves the counter at 0.
    EXPECT_EQ(agnEditCRM::DoEditCRM(alone, false, [&] { ++reloads; }), 0);

    // What the watch below saw; shared, so that a late timer finds it.
    struct TSeen {
        // Serves as the result and as the signal to stop: the loop at the end waits until it is no
        // longer 0.
        Int64 Opened = 0;
        // Noted while the card is open, since the form cannot be asked once it has closed.
        bool ReadOnly = false;
        // Limits the watch to 300 looks of 20 ms each, about six seconds, so a card that never
        // opens fails the test instead of hanging it.
        Integer Tries = 0;
    };
    // Shared ownership instead of a local captured by reference: a timer that fires after the test
    // has ended would otherwise write to a dead variable.
    const auto seen = std::make_shared<TSeen>();
    vqetest::OnDialog<TagnEditCRMForm>([&](TagnEditCRMForm& Card) {
        // The child is listed as its mark in brackets followed by its title; the item itself is
        // not in the list.
        EXPECT_EQ(LinkCaptions(Card), "<" + prmLangs::_("msgNew") + ">|<روابط>|[مكالمة]مرحلة");
        // Only asks for the next card. This one has to close first, and DoEditCRM returns before
        // the other has been dealt with.
        Card.OnLinkClick(child);
    });
    // Once the first card is gone, the next one, queued by the link, shows.
    const auto watch = std::make_shared<std::function<void()>>();
    *watch = [seen, child, weak = std::weak_ptr<std::function<void()>>(watch)] {
        TagnEditCRMForm* shown = vqetest::ShownDialog<TagnEditCRMForm>();
        // While the first card is still open the ID is that of the root, and between the two cards
        // no dialog is shown. In both cases the watch looks again later.
        if (shown == nullptr || shown->FID != child) {
            // The function schedules itself through a weak pointer. A shared one captured inside
            // it would form a cycle and never be freed; with the weak one the rescheduling also
            // ends once the test has let go of it.
            if (++seen->Tries < 300)
                if (const auto again = weak.lock()) QTimer::singleShot(20, QCoreApplication::instance(), *again);
            return;
        }
        // Everything is noted before the modal result is set, because that ends the card.
        seen->Opened = shown->FID;
        seen->ReadOnly = !shown->TitleEdit.Enabled();
        shown->SetModalResult(mrCancel);
    };
    // Started before DoEditCRM, which blocks until the first card is closed; the timer fires in
    // the event loop of the modal card.
    QTimer::singleShot(20, QCoreApplication::instance(), *watch);
    // The handler sets no modal result itself. The click on the link ends the card, and the 0 says
    // that nothing was saved.
    EXPECT_EQ(agnEditCRM::DoEditCRM(root, false, [&] { ++reloads; }), 0) << "a link closes the card unsaved";
    // The queued card opens only while events and idle work are processed, so the test has to keep
    // both going. At most 300 rounds with a pause of 10 ms are made, and the loop ends as soon as
    // the watch has seen the card.
    for (int i = 0; i < 300 && seen->Opened == 0; ++i)
        prmdbformtest::Drain(), tkAppEvents::Idle(), QThread::msleep(10);
    EXPECT_EQ(seen->Opened, child);
    EXPECT_FALSE(seen->ReadOnly) << "the administrator holds update";
    // Two cards were cancelled and one was left through a link; none of them saved, so the
    // callback was never called.
    EXPECT_EQ(reloads, 0);
}

TEST_F(TagnEditCRMTest, AChangeOfTheStartDayReloadsTheDaysListAndOfTheTimeNot) {
    auto* card = Create<TagnEditCRMForm>();
    // The mark is written into the card's record by hand, a range of 30 minutes, so no mark has to
    // be read from the database.
    card->FMark.Force("CrmkID").SetAsInteger(3);
    card->FMark.Force("CrmkIsRange").SetAsBoolean(true);
    card->FMark.Force("CrmkPeriod").SetAsInteger(30);
    card->Load(rtl::EncodeDateTime(2030, 5, 10, 9, 0, 0, 0));
    // Loading may fill the list already, so the test compares with this count and not with 0.
    const Integer loads = card->CRMsLoads();
    // Same day, new time: the list of the day stays valid and is not read again, while the end is
    // recalculated as 11:00 plus 30 minutes.
    card->FromTimeEdit.SetAsTime(rtl::EncodeTime(11, 0, 0, 0));
    EXPECT_EQ(card->CRMsLoads(), loads);
    EXPECT_EQ(rtl::FormatDateTime("hh:nn", card->ToDate()), "11:30") << "the end follows";
    // Exactly one more load. A second one would mean that a single change of the day reads the
    // list twice.
    card->FromDateEdit.SetAsDate(rtl::EncodeDate(2030, 5, 11));
    EXPECT_EQ(card->CRMsLoads(), loads + 1);
}

TEST_F(TagnEditCRMTest, AStateNeedsItsNoteIsWrittenAndShownAgain) {
    const Int64 item = Item("عرض", 1);
    // Item 0, mark 0 and a mark that does not exist are each answered with false, with no dialog
    // for a handler to close.
    EXPECT_FALSE(WriteCrmStates::DoWriteCRMState(0, 4));
    EXPECT_FALSE(WriteCrmStates::DoWriteCRMState(item, 0));
    EXPECT_FALSE(WriteCrmStates::DoWriteCRMState(item, 99)) << "no such mark";
    vqetest::OnDialog<TWriteCrmStatesForm>([this](TWriteCrmStatesForm& Form) {
        // Taken from "CrmkUseNote" of mark 4; this is what makes the empty note an error below.
        EXPECT_TRUE(Form.FUseNote);
        EXPECT_EQ(Form.MarkEdit.Text(), "تم");
        ClearMessages();
        EXPECT_FALSE(Form.ValidateClose(mrOk));
        // The whole list is compared, so the note's message must be the only one and must stand
        // alone in its text.
        EXPECT_EQ(Errors, std::vector<std::string>{prmLangs::_(WriteCrmStates::EmptyNoteMsg)});
        Form.NoteEdit.SetText("تم التسليم");
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(WriteCrmStates::DoWriteCRMState(item, 4));
    // Kept as text, as the query returns it; the calls below turn it into a number.
    const std::string state = Sql("select \"CmstID\" from \"CrmdStates\" where \"CmstData\" = " + std::to_string(item));
    EXPECT_EQ(Sql("select concat_ws('|', \"CmstMark\", \"CmstNote\") from \"CrmdStates\""), "4|تم التسليم");

    EXPECT_FALSE(WriteCrmStates::DoShowCRMState(0));
    // The only record has the ID in state, so the next number belongs to none.
    EXPECT_FALSE(WriteCrmStates::DoShowCRMState(std::stoll(state) + 1));
    // The same form serves for showing a record: the note is filled but read-only and OK is
    // hidden, so a written state cannot be changed here.
    vqetest::OnDialog<TWriteCrmStatesForm>([](TWriteCrmStatesForm& Form) {
        EXPECT_EQ(Form.NoteEdit.Text(), "تم التسليم");
        EXPECT_TRUE(Form.NoteEdit.ReadOnly());
        EXPECT_EQ(Form.MarkEdit.Text(), "تم");
        EXPECT_FALSE(Form.OKBtn()->Visible());
        Form.SetModalResult(mrCancel);
    });
    // False, as after every cancel; with OK hidden there is no saving here.
    EXPECT_FALSE(WriteCrmStates::DoShowCRMState(std::stoll(state)));
}

} // namespace

// The cards as the client shows them, in the language the local options
// choose; pictures in $KV_PNG_DIR.
namespace {

// One run of the shown cards: the language to start with, the direction expected from it, and the
// ending that keeps the picture files of the runs apart.
struct TAgnCardPictureCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

class TagnEditCRMShownTest : public TagnEditCRMTest, public ::testing::WithParamInterface<TAgnCardPictureCase> {
protected:
    // A member, so it is constructed before SetUp and destroyed after TearDown; the user folders
    // it provides last for the whole test, including the fixture's own work.
    kvtest::ScopedUserFolders User;
};

TEST_P(TagnEditCRMShownTest, TheCardsReadInTheLanguagesDirectionWithTheirTexts) {
    const TAgnCardPictureCase& c = GetParam();
    // A named local, so that it lives to the end of the test; a temporary would be gone before the
    // first card is created.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // Fatal, because every check of sides below takes its expectation from this direction.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    // Gives the card's "New" part a group, so that the picture and the check of captions include
    // it.
    Run("insert into \"CrmkGroups\" (\"CmkgID\", \"CmkgName\", \"CmkgItems\", \"CmkgIsState\") overriding system "
        "value values (1, 'المبيعات', '{1,2,3}', false)");
    // A long title with a child item, to fill the caption and the links as a real project would.
    const Int64 root = Item("مشروع توريد الأجهزة الطبية لمستوصف الشفاء", 2);
    (void)Item("زيارة الموقع", 3, root);

    // The card is not run through DoEditCRM, so the test does the steps itself: set the ID, load
    // the item, then load the list of its day.
    auto* crm = Create<TagnEditCRMForm>();
    crm->FID = root;
    crm->Load(root, false);
    crm->LoadCRMs();
    EXPECT_EQ(crm->UseRightToLeftAlignment(), c.RightToLeft);
    // The middle of the client area is the dividing line: from right to left the panel has to
    // start in the right half, otherwise in the left.
    EXPECT_EQ(crm->SideControlsPanel()->Left() > crm->ClientWidth() / 2, c.RightToLeft)
        << "the side on the reading side";
    // Text keys begin with "msg", such as "msgNew". One of them in a caption would mean that the
    // language gave no text for it.
    EXPECT_EQ(LinkCaptions(*crm).find("msg"), std::string::npos) << LinkCaptions(*crm);
    EXPECT_EQ(crm->CRMGrid.Caption().find("msg"), std::string::npos) << crm->CRMGrid.Caption();
    vqetest::SaveShownPicture(*crm, Dir, std::string("agenda-crm-card-") + c.Suffix + ".png");

    Run("insert into \"ApptTypes\" (\"AptyID\", \"AptyName\", \"AptyPeriod\") overriding system value values "
        "(1, 'كشف', 30)");
    // Filled by hand in the order a user might follow; this card stays open to the end, where its
    // button is checked.
    auto* appt = Create<TagnEditAppointmentForm>();
    appt->DateEdit.SetAsDate(rtl::EncodeDate(2030, 5, 10));
    appt->NameEdit.SetText("مراجعة د. سامي");
    appt->UserEdit.SetData(Session->UserID());
    appt->ApptTypesEdit.SetData(1);
    vqetest::SaveShownPicture(*appt, Dir, std::string("agenda-appointment-card-") + c.Suffix + ".png");
    // The calendars keep their own size side by side, over the time pickers,
    // and the day's agenda stands apart from them, all inside the card.
    {
        // The controls whose places are compared. A control added to this part of the card has to
        // be added here as well to be checked.
        const TControl* parts[] = {&appt->DateGrid, &appt->NextDateGrid, &appt->FromTimeGrid, &appt->ToTimeGrid,
                                   &appt->UserAgendaGrid};
        // Each pair is compared in both orders. That is redundant, but it keeps the loop simple
        // and names either control in a failure.
        for (const TControl* part : parts) {
            EXPECT_GE(part->Left(), 0) << part->Name();
            EXPECT_LE(part->Left() + part->Width(), appt->ClientWidth()) << part->Name();
            for (const TControl* other : parts) {
                if (other == part) continue;
                // Two rectangles are apart when one ends where the other begins, or earlier, in at
                // least one direction. Touching edges are allowed: 0 to 100 beside 100 to 200
                // counts as apart.
                const bool apart =
                    part->Left() + part->Width() <= other->Left() || other->Left() + other->Width() <= part->Left() ||
                    part->Top() + part->Height() <= other->Top() || other->Top() + other->Height() <= part->Top();
                EXPECT_TRUE(apart) << part->Name() << " overlaps " << other->Name();
            }
        }
        for (const TprmDateGrid* month : {&appt->DateGrid, &appt->NextDateGrid})
            EXPECT_GE(month->Width(), 6 * month->ColWidth() + month->WeekWidth() + month->GridButtonWidth())
                << month->Name() << ": the week-day names, six weeks and the buttons";
        // The expectation is negated because the order is mirrored: the next month lies to the
        // right when reading from left to right, and to the left otherwise.
        EXPECT_EQ(appt->NextDateGrid.Left() > appt->DateGrid.Left(), !c.RightToLeft) << "the next month after";
        EXPECT_EQ(appt->UserAgendaGrid.Left() > appt->DateGrid.Left(), !c.RightToLeft) << "the agenda after";
    }
    // An appointment with a state item: the agenda moves down under the
    // state's edits, on their side of the card.
    vqetest::OnDialog<TagnEditAppointmentForm>([](TagnEditAppointmentForm& Card) {
        // Enough for an OK: the type, the day and the start come from the call below.
        Card.NameEdit.SetText("مراجعة د. سامي");
        Card.UserEdit.SetData(Card.GetSession()->UserID());
        Card.SetModalResult(mrOk);
    });
    // Made through the card, so that the row is the one the client itself writes; only the state
    // is added by SQL.
    const Int64 booked = agnEditAppointment::DoNewAppointment(1, rtl::EncodeDate(2030, 5, 10),
                                                              rtl::EncodeDateTime(2030, 5, 10, 9, 0, 0, 0), 0, 0, 0);
    ASSERT_NE(booked, 0);
    Run("insert into \"ApptStates\" (\"AptsID\", \"AptsName\", \"AptsIsFinal\") overriding system value "
        "values (1, 'مؤجل', false)");
    // The state needs the appointment's ID, so it follows the save. Its period is a week after the
    // appointment's.
    Run("insert into \"AptsItems\" (\"AstmAppointment\", \"AstmState\", \"AstmNote\", \"AstmFromDate\", "
        "\"AstmToDate\") values (" +
        std::to_string(booked) + ", 1, 'تأجيل إلى الأسبوع القادم', '2030-05-17 08:00', '2030-05-17 08:30')");
    vqetest::OnDialog<TagnEditAppointmentForm>([&](TagnEditAppointmentForm& Card) {
        // Without a state record the agenda would keep its usual place, and the checks of the
        // layout below would have no meaning.
        EXPECT_NE(Card.FStateID, 0);
        EXPECT_EQ(Card.UserAgendaGrid.Left(), Card.ApptStatesEdit.Left()) << "under the state's edits";
        // The agenda begins at or below the lower edge of the note, the last edit above it.
        EXPECT_GE(Card.UserAgendaGrid.Top(), Card.AstmNoteEdit.Top() + Card.AstmNoteEdit.Height());
        EXPECT_EQ(Card.UserAgendaGrid.Left() > Card.DateGrid.Left(), !c.RightToLeft);
        // Pending layout and paint events are processed first, so that the picture shows the card
        // in its final arrangement.
        prmdbformtest::Drain();
        vqetest::SavePicture(Card.Widget()->grab().toImage(), Dir,
                             std::string("agenda-appointment-state-card-") + c.Suffix + ".png");
        Card.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(agnEditAppointment::DoEditAppointment(booked));
    // Shown, the card speaks the language.
    EXPECT_EQ(appt->UseRightToLeftAlignment(), c.RightToLeft);
    EXPECT_EQ(appt->OKBtn.Caption(), c.RightToLeft ? "موافق" : "OK");
    // Mirrored against the side panel of the CRM card: OK lies in the right half for a language
    // read from left to right, and in the left half for Arabic.
    EXPECT_EQ(appt->OKBtn.Left() > appt->ClientWidth() / 2, !c.RightToLeft) << "OK at the end of the reading";

    // The work card takes its kind from this table, so the row must exist before SetWorkKind(1).
    Run("insert into \"WokKinds\" (\"WkkID\", \"WkkName\", \"WkkColor\") overriding system value values "
        "(1, 'صيانة', 255)");
    auto* work = Create<TagnEditWorksForm>();
    work->SetWorkKind(1);
    work->NameEdit.SetText("صيانة المكيف");
    vqetest::SaveShownPicture(*work, Dir, std::string("agenda-work-card-") + c.Suffix + ".png");
}

INSTANTIATE_TEST_SUITE_P(Languages, TagnEditCRMShownTest,
                         ::testing::Values(TAgnCardPictureCase{"Arabic", true, "rtl"},
                                           TAgnCardPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TAgnCardPictureCase>& vInfo) {
                             // The language becomes the last part of the test's name. Google Test
                             // accepts only letters, digits and underscores there and needs each
                             // name to be unique, which a new entry has to respect.
                             return std::string(vInfo.param.Language);
                         });

} // namespace
