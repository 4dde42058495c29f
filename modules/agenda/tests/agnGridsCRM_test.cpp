// The CRM board, the CRM user sets, the mark-group check list, the works of
// a day, the user-link tables, the news list and card and the support view,
// on the firm database the first start makes; cards checked in pixels, and
// pictures of the board, the news list and the support view in both
// reading directions.
#include "modules/agenda/agnGrids.h"

#include "modules/agenda/EditagnNews.h"
#include "modules/agenda/agnNews.h"
#include "modules/agenda/agnShowSupports.h"
#include "modules/agenda/tests/agnFormsTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/UniDates.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests the agenda's CRM, news, work and support controls against a real firm database. Each test
// writes its rows with plain SQL through the Admin connection, lets a grid or form read them
// through the logged-in session, then compares texts, colours or pixels. SetUp adds four marks
// with fixed ids which the tests name by number: 4 and 5 are plain marks, 6 and 7 state marks, and
// 5 alone is final.
class TagnGridsCRMTest : public agnformstest::TagnFormsTest {
protected:
    // A skip or fatal failure in the base SetUp returns from that function alone, so it is asked
    // for here before any query is run.
    void SetUp() override {
        TagnFormsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The id is looked up by login name, so no test depends on the number the first start gave
        // the administrator.
        AdminID = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"));
        // "overriding system value" lets the insert choose ids for an identity column, which is
        // what allows the literals 4 to 7 below.
        Run("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkColor\", \"CrmkIsState\", \"CrmkIsFinal\") "
            "overriding system value values (4, 'زيارة', 32768, false, false), (5, 'مغلقة', 16711680, false, true), "
            "(6, 'تم', 0, true, false), (7, 'مؤجل', 0, true, false)");
    }
    // Collects the column's text from row 0 down, so that one comparison checks the order and the
    // number of rows together.
    static std::vector<std::string> Texts(TprmCustomGrid& vGrid, TprmCustomColumn* vColumn) {
        std::vector<std::string> texts;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) texts.push_back(vColumn->GetText(row));
        return texts;
    }
    Integer AdminID = 0;
};

// Needs no fixture: the result depends on the two times alone, so neither database nor session is
// started.
TEST(agnGridsCRMCard, TheDateLinesOfACard) {
    // Three shapes: one day with two times gives the date and "from\rto"; equal times give a
    // single time; different days give a full date and time on both lines. The last case lasts
    // only 3:15 hours but crosses midnight, so the calendar day decides and not the length.
    const struct {
        TDateTime From, To;
        const char *One, *Two;
    } cases[] = {
        {rtl::EncodeDateTime(2026, 3, 1, 9, 0, 0, 0), rtl::EncodeDateTime(2026, 3, 1, 11, 30, 0, 0), "2026-03-01",
         "09:00\r11:30"},
        {rtl::EncodeDateTime(2026, 3, 1, 9, 0, 0, 0), rtl::EncodeDateTime(2026, 3, 1, 9, 0, 0, 0), "2026-03-01",
         "09:00"},
        {rtl::EncodeDateTime(2026, 3, 1, 22, 0, 0, 0), rtl::EncodeDateTime(2026, 3, 2, 1, 15, 0, 0),
         "2026-03-01 22:00", "2026-03-02 01:15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Two);
        const auto [one, two] = agnGrids::CrmCardDates(c.From, c.To);
        EXPECT_EQ(one, c.One);
        EXPECT_EQ(two, c.Two);
    }
}

TEST_F(TagnGridsCRMTest, TheBoardPaintsCardsStrikesFinalTitlesAndKeepsItsRow) {
    // The ids lie above the 32-bit range, so a tag cut to 32 bits would fail the CurTag check at
    // the end. The three cards are a period within a day, a final mark with equal times, and a
    // period over two days.
    Run("insert into \"CrmData\" (\"CrmdID\", \"CrmdMark\", \"CrmdTitle\", \"CrmdNote\", \"CrmdFromDate\", "
        "\"CrmdToDate\") values (8000000001, 4, 'زيارة العميل', 'ملاحظة', '2026-03-01 09:00', '2026-03-01 11:30'), "
        "(8000000002, 5, 'طلب مغلق', '', '2026-03-01 10:00', '2026-03-01 10:00'), "
        "(8000000003, 4, 'زيارة ثانية', '', '2026-03-02 09:00', '2026-03-03 10:00')");
    auto grid = rtl::New<TagnCRMsGrid>();
    grid->SetBounds(0, 0, 600, 300);
    grid->SetRowHeight(96);
    grid->ReadData();
    ASSERT_EQ(grid->RowCount(), 3);
    // The starts are 2 March 09:00, 1 March 10:00 and 1 March 09:00, so rows 0, 1 and 2 hold the
    // ids ending in 3, 2 and 1. The row numbers below rely on this.
    EXPECT_EQ(Texts(*grid, grid->NameCol), (std::vector<std::string>{"زيارة ثانية", "طلب مغلق", "زيارة العميل"}))
        << "the latest start first";
    // Lays out one card on a throwaway image and returns its cells. The image is never filled,
    // because the cells are examined and not its pixels.
    const auto title = [&](Integer vRow) {
        QImage image(600, 96, QImage::Format_RGB32);
        TCanvas canvas(&image);
        return grid->CardCells(canvas, vRow, TRect{0, 0, 600, 96});
    };
    // Row 2 has mark 4, which is not final, and row 1 has mark 5, which is.
    const TCrmCellPainter open = title(2), closed = title(1);
    EXPECT_TRUE(open.Cells[0].Styles.Contains(TFontStyle::fsBold));
    EXPECT_FALSE(open.Cells[0].Styles.Contains(TFontStyle::fsStrikeOut));
    EXPECT_TRUE(closed.Cells[0].Styles.Contains(TFontStyle::fsStrikeOut)) << "a final mark strikes the title";
    // 32768 is the CrmkColor that SetUp gave to mark 4.
    EXPECT_EQ(open.Cells[0].Color, TColor(32768)) << "the mark's colour";
    // Apart from the title in cell 0, texts are searched for and not indexed, so the order of the
    // other cells stays free.
    const auto texts = [](const TCrmCellPainter& vPainter) {
        std::vector<std::string> all;
        for (const TCrmCell& cell : vPainter.Cells) all.push_back(cell.Text);
        return all;
    };
    const std::vector<std::string> openTexts = texts(open), closedTexts = texts(closed);
    // From 09:00 to 11:30 is a period of 02:30.
    EXPECT_NE(std::find(openTexts.begin(), openTexts.end(), "02:30"), openTexts.end());
    EXPECT_NE(std::find(openTexts.begin(), openTexts.end(), "09:00\r11:30"), openTexts.end());
    // This card starts and ends at 10:00. Its zero period must leave no text at all, not "00:00".
    EXPECT_EQ(std::find(closedTexts.begin(), closedTexts.end(), "00:00"), closedTexts.end()) << "no period";
    EXPECT_NE(std::find(closedTexts.begin(), closedTexts.end(), "10:00"), closedTexts.end()) << "one time";

    // The cursor card: a red frame one pixel thicker than the black ones.
    grid->SetCurRow(1);
    // RGB32 gives each pixel full alpha, as qRgb does, so colours can be compared with ==.
    const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
    // The frame's top edge below the row's top, at the card's middle, away from its texts.
    const auto frameWidth = [&](Integer vRow, QRgb vColour) {
        // GetCellRect is given the column's visible index, its place among the shown columns.
        const TRect cell = grid->GetCellRect(vRow, grid->NameCol->VisibleIndex());
        const Integer x = image.width() / 2;
        Integer width = 0;
        // Counts matching pixels in the first 8 lines of the row. The bound on the image height
        // keeps pixel() from being asked for a point outside the picture.
        for (Integer y = cell.Top; y < cell.Top + 8 && y < image.height(); ++y)
            if (image.pixel(x, y) == vColour) ++width;
        return width;
    };
    // Must come first: if the black frame were missing, its width would be 0 and a red frame of 1
    // would still satisfy the next check.
    EXPECT_GE(frameWidth(2, qRgb(0, 0, 0)), 1);
    EXPECT_EQ(frameWidth(1, qRgb(255, 0, 0)), frameWidth(2, qRgb(0, 0, 0)) + 1);
    EXPECT_EQ(frameWidth(1, qRgb(0, 0, 0)), 0) << "the cursor card has no black frame";

    grid->ReadData();
    // The tag is compared and not the row number, so the cursor has to stand on the same card
    // after the rows are read again.
    EXPECT_EQ(grid->CurTag(), 8000000002) << "the current row survives ReadData";
}

TEST_F(TagnGridsCRMTest, AUserSetKeepsCompletePairsOfKnownGroups) {
    const Integer clerk = AddUser("clerk");
    // Group 21 is the one known group here; 99, used below, is never inserted.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\") overriding system value values "
        "(21, 'المبيعات', 'Users')");
    (void)LogIn(); // the session's users now hold the clerk
    // Made after the log-in, because LogIn clears the sessions and connects a new one.
    auto grid = rtl::New<TagnCrmUsersGrid>();
    EXPECT_EQ(grid->GetCrmuItems(), "") << "none: the empty text";
    // Two complete pairs that differ in one point: the clerk's group exists and the
    // administrator's does not.
    grid->SetCrmuItems("[{\"CrmuUser\":" + std::to_string(clerk) + ",\"CrmuGroup\":21},{\"CrmuUser\":" +
                       std::to_string(AdminID) + ",\"CrmuGroup\":99}]");
    EXPECT_EQ(grid->RowCount(), 1) << "an unknown group is dropped";
    EXPECT_EQ(grid->GetCrmuItems(), "[{\"CrmuUser\":" + std::to_string(clerk) + ",\"CrmuGroup\":21}]");
    // Only row 0 survived, so row 1 is new. It gets a user and no group, and the text written must
    // stay as it was.
    grid->UserCol->GetForceCells(1)->SetAsData64(AdminID);
    EXPECT_EQ(grid->GetCrmuItems(), "[{\"CrmuUser\":" + std::to_string(clerk) + ",\"CrmuGroup\":21}]")
        << "a row without its group writes nothing";
    // Valid JSON, but an object. The earlier rows have to go as well, so the grid does not keep
    // the old set when it cannot use the new one.
    grid->SetCrmuItems("{\"1\":[2]}");
    EXPECT_EQ(grid->RowCount(), 0) << "not an array: no rows";
    EXPECT_EQ(grid->GetCrmuItems(), "");
}

TEST_F(TagnGridsCRMTest, SwitchingTheMarkKindClearsTheTicks) {
    auto grid = rtl::New<TagnCmkgItemsGrid>();
    // The grid shows its marks without a call to ReadData; 4 and 5 are those with CrmkIsState
    // false.
    EXPECT_EQ(Texts(*grid, grid->NameCol()), (std::vector<std::string>{"زيارة", "مغلقة"})) << "plain marks";
    // The ticks travel as a PostgreSQL array text of mark ids, here mark 5 alone.
    grid->SetAsTagArray("{5}");
    EXPECT_EQ(grid->AsTagArray(), "{5}");
    // The two lists share no mark, so a tick on 5 has no row in the new list, and the array text
    // becomes empty and not "{}".
    grid->SetIsState(true);
    EXPECT_EQ(Texts(*grid, grid->NameCol()), (std::vector<std::string>{"تم", "مؤجل"}));
    EXPECT_EQ(grid->AsTagArray(), "") << "no mark is both";
    EXPECT_TRUE(grid->RowsMovable());
}

TEST_F(TagnGridsCRMTest, TheWorksOfADayNameTheirWriterAndAnUnknownKindHasNoColour) {
    // Kind 3 has the colour 255, which the work's row must take as its font colour.
    Run("insert into \"WokKinds\" (\"WkkID\", \"WkkName\", \"WkkColor\") overriding system value values "
        "(3, 'صيانة', 255)");
    const TDateTime day = rtl::EncodeDate(2026, 5, 1);
    (void)agnAgent()->WriteWokData(0, "صيانة المكيف", 0, 3, day, rtl::EncodeTime(9, 0, 0, 0),
                                   rtl::EncodeTime(10, 30, 0, 0), "");
    // Written by SQL to get a work with a null kind. It is tied to the newest session row, since a
    // work finds its user through its session.
    Run("insert into \"WokData\" (\"WkdName\", \"WkdKind\", \"WkdDate\", \"WkdSession\") select 'غير معروف', null, "
        "'2026-05-01', max(\"SesID\") from \"Sessions\"");
    auto grid = rtl::New<TagnWorksGrid>();
    // Setting the date also reads the rows; no ReadData follows.
    grid->SetDate(day);
    EXPECT_EQ(grid->Caption(), prmLangs::_("agenda->msgWorks") + " [" + UniDates::udtDateToString(day, {}) + "]");
    ASSERT_EQ(grid->RowCount(), 2);
    // The order of the two works is not part of this test, so the known one is located by name and
    // the other is 1 - known.
    const Integer known = grid->NameCol->GetText(0) == "صيانة المكيف" ? 0 : 1;
    EXPECT_EQ(grid->Columns()->GetRows(known)->GetParams("SesUser").AsInteger(), AdminID);
    EXPECT_EQ(grid->UserCol->GetText(known), "Manager");
    // From 09:00 to 10:30 makes 01:30.
    EXPECT_EQ(grid->PeriodCol->GetText(known), "01:30");
    EXPECT_EQ(grid->Columns()->GetRows(known)->FontColor(), TColor(255));
    EXPECT_EQ(grid->Columns()->GetRows(1 - known)->FontColor(), clNone) << "an unknown kind: the default colour";
    EXPECT_EQ(grid->KindCol->GetText(1 - known), "");
}

TEST_F(TagnGridsCRMTest, UserLinksAreSavedOnAChangeOfUserAndNumberedWithoutGaps) {
    const Integer clerk = AddUser("clerk"), nurse = AddUser("nurse");
    Run("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'Sales', 'info@x.sa')");
    // The clerk's link to account 7 is in the table beforehand, so the e-mail grid has something
    // to read for him.
    Run("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" + std::to_string(clerk) +
        ", 7, 0)");
    auto emails = rtl::New<TagnUserEmailAccountsTable>();
    EXPECT_TRUE(emails->IsReadOnly()) << "no user yet";
    emails->SetUser(clerk);
    EXPECT_FALSE(emails->IsReadOnly());
    // Only a lower bound: the linked account must be in row 0, whatever rows follow it.
    ASSERT_EQ(emails->RowCount() >= 1, true);
    EXPECT_EQ(emails->EmailCol->GetText(0), "info@x.sa – Sales");

    auto tasks = rtl::New<TagnTskUserLinksTable>();
    tasks->SetUser(clerk);
    // Rows 1 and 3 are skipped on purpose to leave gaps. The clerk is also linked to himself,
    // which is kept like any other link.
    for (const auto& [row, user] : std::vector<std::pair<Integer, Integer>>{{0, AdminID}, {2, nurse}, {4, clerk}}) {
        tasks->UserCol->GetForceCells(row)->SetAsData64(user);
        tasks->SetModified(true);
    }
    // No save is called by hand: leaving the clerk for user 0 is what must write his rows.
    tasks->SetUser(0);
    // Grid rows 0, 2 and 4 become the numbers 0, 1 and 2. The query goes through Admin and not the
    // session, so it sees what reached the database.
    EXPECT_EQ(Sql("select string_agg(\"TkuLink\" || ':' || \"TkuNumber\", ',' order by \"TkuNumber\") from "
                  "\"TskUsers\" where \"TkuUser\" = " +
                  std::to_string(clerk)),
              std::to_string(AdminID) + ":0," + std::to_string(nurse) + ":1," + std::to_string(clerk) + ":2")
        << "the old user's links saved, numbered without gaps";
    // Holds whether the table has no rows left or an empty one; in both cases no link of the clerk
    // may remain.
    EXPECT_EQ(tasks->RowCount() > 0 ? tasks->UserCol->GetCells(0) : nullptr, nullptr);
    EXPECT_TRUE(tasks->IsReadOnly());
}

TEST_F(TagnGridsCRMTest, NewsListsAreSeparatedByTheirGuidAndActiveItemsComeFirst) {
    // The inactive item has priority 9 and the active one 1, so sorting by priority alone would
    // give the wrong order. The {B} item must not show at all.
    Run("insert into \"NewsData\" (\"NsdGuid\", \"NsdText\", \"NsdPriority\", \"NsdIsActive\") values "
        "('{A}', 'خبر قديم', 9, false), ('{A}', 'خبر عاجل', 1, true), ('{B}', 'خبر آخر', 5, true)");
    auto form = std::make_unique<TagnNewsForm>();
    form->UpdateParams({"NewsGuid"}, {TValue::From(std::string("{A}"))});
    EXPECT_EQ(Texts(form->NewsGrid, form->NewsGrid.TextCol), (std::vector<std::string>{"خبر عاجل", "خبر قديم"}))
        << "an inactive item after the active ones, whatever its priority";

    // Given before the click, so that the handler is in place when NewBtnClick opens the card.
    vqetest::OnDialog<TEditagnNewsForm>([this](TEditagnNewsForm& Card) {
        EXPECT_TRUE(Card.IsActiveChk.Checked());
        // Empties the caught messages, so the exact comparison below sees those of this one
        // ValidateClose.
        ClearMessages();
        // The text is still empty, so OK is refused with a single error; the card stays open and
        // is then filled in and accepted.
        EXPECT_FALSE(Card.ValidateClose(mrOk));
        EXPECT_EQ(Errors, std::vector<std::string>{"يجب ادخال نص"});
        Card.TextEdit.SetText("خبر جديد");
        Card.SetModalResult(mrOk);
    });
    form->NewBtnClick();
    // The guid is not entered in the card; it comes from the list's own NewsGuid parameter.
    EXPECT_EQ(Sql("select \"NsdGuid\" from \"NewsData\" where \"NsdText\" = 'خبر جديد'"), "{A}");
    EXPECT_EQ(form->NewsGrid.RowCount(), 3);

    // OK without changes writes the item back unchanged.
    form->NewsGrid.SetCurRow(form->NewsGrid.RowCount() - 1);
    // The inactive item sorts last, so the row chosen above is the old item, with priority 9.
    vqetest::OnDialog<TEditagnNewsForm>([](TEditagnNewsForm& Card) { Card.SetModalResult(mrOk); });
    form->EditBtnClick();
    // concat_ws leaves out nulls, so coalesce keeps the place of an empty group code and the
    // result has four fields.
    EXPECT_EQ(Sql("select concat_ws('|', \"NsdText\", coalesce(\"NsdGroupCode\", ''), \"NsdPriority\", "
                  "\"NsdIsActive\") from \"NewsData\" where \"NsdText\" = 'خبر قديم'"),
              "خبر قديم||9|f");

    // No item has the guid {C}, which gives a form with an empty list.
    auto other = std::make_unique<TagnNewsForm>();
    other->UpdateParams({"NewsGuid"}, {TValue::From(std::string("{C}"))});
    Integer asked = 0;
    // Answers yes and counts the questions. It refers to the local variable asked, so it must not
    // stay in the shared entry after the test.
    agnNews::AskEntry() = [&](const std::string&) { return ++asked, true; };
    other->DeleteBtnClick();
    EXPECT_EQ(asked, 0) << "an empty list asks nothing";
    form->NewsGrid.SetCurRow(0);
    form->DeleteBtnClick();
    EXPECT_EQ(asked, 1);
    // Two items were inserted, one was added through the card and one deleted, which leaves 2.
    EXPECT_EQ(Sql("select count(*) from \"NewsData\" where \"NsdGuid\" = '{A}'"), "2");
    // The entry outlives the test, so a function that asks through MsgYes takes the place of the
    // counting one.
    agnNews::AskEntry() = [](const std::string& vQuestion) { return prmEngines::MsgYes(vQuestion); };
}

TEST_F(TagnGridsCRMTest, ASupportShowsItsEndAndPeriodOnlyOnceClosed) {
    const Integer contact = std::stoi(Sql("insert into \"Contacts\" (\"ElmName\") values ('مؤسسة النور') returning "
                                          "\"ElmID\""));
    // Rows with action 1 open a support. 7000000003 gets no closing row and so stays open.
    Run("insert into \"Supports\" (\"SppsID\", \"SppsAction\", \"SppsContact\", \"SppsNote\", \"SppsCreateDate\") "
        "values (7000000001, 1, " + std::to_string(contact) + ", 'الطابعة', '2026-02-01 10:00'), (7000000003, 1, " +
        std::to_string(contact) + ", 'مفتوح', '2026-02-02 10:00')");
    // Action 2 closes the support named in SppsLink, and its note and creation time supply the
    // closing note and the end.
    Run("insert into \"Supports\" (\"SppsID\", \"SppsAction\", \"SppsLink\", \"SppsNote\", \"SppsCreateDate\") "
        "values (7000000002, 2, 7000000001, 'تم الاصلاح', '2026-02-01 11:30')");
    auto form = std::make_unique<TagnShowSupportsForm>();
    form->LoadID(7000000003);
    EXPECT_EQ(form->SppsNoteEdit.Text(), "مفتوح");
    // A zero date stands for "no end yet".
    EXPECT_EQ(form->ToDateEdit.AsDate(), TDateTime(0));
    EXPECT_EQ(form->SppcNoteEdit.Text(), "");
    EXPECT_EQ(form->PeriodLbl.Caption(), "");
    // A second form is used, so no field left over from the open support can satisfy the checks.
    auto closed = std::make_unique<TagnShowSupportsForm>();
    closed->LoadID(7000000001);
    EXPECT_EQ(closed->ContactEdit.Data(), contact);
    EXPECT_EQ(closed->SppcNoteEdit.Text(), "تم الاصلاح");
    // The edit holds the day alone; the closing time, 11:30, shows up in the period.
    EXPECT_EQ(closed->ToDateEdit.AsDate(), rtl::EncodeDate(2026, 2, 1));
    // Opened at 10:00 and closed at 11:30, hence 01:30.
    EXPECT_EQ(closed->PeriodLbl.Caption(), "01:30");
}

// The board, the news list and the support view as the client shows them.
TEST_F(TagnGridsCRMTest, PicturesInBothReadingDirections) {
    Run("insert into \"CrmData\" (\"CrmdID\", \"CrmdMark\", \"CrmdTitle\", \"CrmdNote\", \"CrmdFromDate\", "
        "\"CrmdToDate\", \"CrmdLocation\") values (8000000001, 4, 'زيارة العميل', 'إحضار العقد', '2026-03-01 09:00', "
        "'2026-03-01 11:30', 'الرياض'), (8000000002, 5, 'Closed request', '', '2026-03-02 09:00', '2026-03-03 10:00', '')");
    Run("insert into \"NewsData\" (\"NsdGuid\", \"NsdText\", \"NsdGroupCode\", \"NsdPriority\", \"NsdIsActive\") "
        "values ('{A}', 'العيادة مغلقة يوم الجمعة', 'A', 5, true), ('{A}', 'New lab hours', 'B', 1, false)");
    Run("insert into \"Supports\" (\"SppsID\", \"SppsAction\", \"SppsNote\", \"SppsCreateDate\") values "
        "(7000000001, 1, 'الطابعة لا تعمل', '2026-02-01 10:00')");
    Run("insert into \"Supports\" (\"SppsID\", \"SppsAction\", \"SppsLink\", \"SppsNote\", \"SppsCreateDate\") "
        "values (7000000002, 2, 7000000001, 'تم الاصلاح', '2026-02-01 11:30')");
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    // The empty language gives the right-to-left pass and "English" the left-to-right one.
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        // Lives for one pass of the loop, and comes before the languages are loaded and the user
        // logs in, so the controls below are made in that language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        (void)LogIn();
        auto board = rtl::New<TagnCRMsGrid>();
        board->SetBounds(0, 0, 640, 400);
        board->SetRowHeight(96);
        board->ReadData();
        EXPECT_EQ(board->BiDiMode() == bdRightToLeft, c.RightToLeft);
        vqetest::SavePicture(board->Grab().convertToFormat(QImage::Format_RGB32), pictures,
                             std::string("agn-crm-board-") + c.Suffix + ".png");
        auto news = std::make_unique<TagnNewsForm>();
        news->UpdateParams({"NewsGuid"}, {TValue::From(std::string("{A}"))});
        vqetest::SaveShownPicture(*news, pictures, std::string("agn-news-") + c.Suffix + ".png");
        vqetest::ExpectShownCaption(*news);
        auto support = std::make_unique<TagnShowSupportsForm>();
        support->LoadID(7000000001);
        vqetest::SaveShownPicture(*support, pictures, std::string("agn-support-") + c.Suffix + ".png");
        vqetest::ExpectShownCaption(*support);
    }
}

} // namespace
