// The select-data dialog on a firm database of the test PostgreSQL: typed
// words bound as parameters, the "none" row, chosen records hidden by the
// caller's filter, multiple choice, and its picture in both directions.
#include "core/screens/vqeSelectData.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;
using vqetest::Exec;

// Above 2^53 and far outside 32 bits, so an ID that passed through a double or an Integer on its
// way would no longer compare equal.
constexpr Int64 First = 9000000000000000001;

// Each test adjusts Info first, then opens the dialog on it, either directly through Open or
// through the modal calls DoSelectID and DoSelectList. The base class supplies the database, the
// administrator's session and the freeing of forms, so a test may leave its forms open.
class TvqeSelectDataTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        TScreensDialogTest::SetUp();
        // A skip or a fatal failure in the base returns only from the base's own SetUp, so without
        // this line the inserts would run with no usable connection.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(*Admin, "create table \"TstItems\" (\"ItmID\" bigint primary key, \"ItmName\" varchar(200), "
                     "\"ItmCode\" varchar(20))");
        // The rows differ in where the words "ab" and "cd" stand: row 1 has one in the code and
        // the other in the name, row 3 has both in the name in reverse order, row 4 has them
        // joined as one word. Rows 2 and 6 have an empty code and row 3 a null one, and the
        // doubled quote in row 6 stores a single one.
        Exec(*Admin, "insert into \"TstItems\" values "
                     "(9000000000000000001, 'x cd', 'ab1'), (9000000000000000002, 'ab only', ''), "
                     "(9000000000000000003, 'cd ab', null), (9000000000000000004, 'abcd', 'Q'), "
                     "(9000000000000000005, 'مستودع الرياض المركزي للمواد الغذائية', 'W-١'), "
                     "(9000000000000000006, 'o''neil ab cd', '')");
        Info.IDField = "ItmID";
        Info.NameField = "ItmName";
        Info.CodeField = "ItmCode";
    }
    // The start-up runs inside Create, before the form knows its table; the rows are there only
    // after InitInfo. A change to Info therefore has to come before this call.
    TvqeSelectDataForm* Open(const TvqeSelectDataInfo& vInfo) {
        auto* form = Create<TvqeSelectDataForm>();
        form->InitInfo(vInfo);
        return form;
    }
    // Keeps the order of the rows shown, so comparisons with it also check the sorting; the "none"
    // row appears as 0.
    static std::vector<Int64> RowIDs(TvqeSelectDataForm& vForm) {
        std::vector<Int64> ids;
        for (const TvqeIDName& row : vForm.Rows())
            ids.push_back(row.ID);
        return ids;
    }
    // Stands in for a click on the check box. The column's setter takes no row and works on the
    // active one, so the row is made active first; RowChecked then tells the form. vRow counts
    // from 0 among the rows shown now, not among the table's records.
    static void Check(TvqeSelectDataForm& vForm, Integer vRow, bool vChecked) {
        vForm.Grid().SetActiveRow(vRow);
        vForm.CheckColumn().SetAsBoolean(vChecked);
        vForm.RowChecked(vRow, vChecked);
    }

    TvqeSelectDataInfo Info{"TstItems"};
};

// Counts from 1 as the inserted rows do: Id(1) is First and Id(5) ends in 5.
Int64 Id(int vN) {
    return First + vN - 1;
}

} // namespace

// Needs no database, so it is a plain TEST and runs even where the fixture's tests are skipped.
TEST(vqeSelectData, TheFilterTextSplitsIntoTrimmedWords) {
    EXPECT_EQ(vqeSelectData::FilterWords("  ab   cd "), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_TRUE(vqeSelectData::FilterWords("   ").empty());
    EXPECT_EQ(vqeSelectData::FilterWords("مواد"), std::vector<std::string>{"مواد"});
}

TEST_F(TvqeSelectDataTest, EveryTypedWordMustOccurInTheCodeOrTheName) {
    TvqeSelectDataForm* form = Open(Info);
    EXPECT_EQ(RowIDs(*form).size(), 6u);
    EXPECT_EQ(form->Rows()[0].Name, "ab1 – x cd") << "code, separator, name";
    EXPECT_EQ(form->Rows()[1].Name, "ab only") << "no code: the name";
    EXPECT_EQ(form->Rows()[4].Name, "W-١ – مستودع الرياض المركزي للمواد الغذائية");
    struct TCase {
        const char* Text;
        std::vector<Int64> Want;
    };
    // Words are matched one by one, in either field and in any order: "ab cd" finds row 1 through
    // code "ab1" and name "x cd", but not row 2, which has no "cd". A typed "%" acts as a wildcard
    // and brings all six rows, row 3 with its null code included.
    const TCase cases[] = {
        {"ab cd", {Id(1), Id(3), Id(4), Id(6)}},
        {"  cd   ab ", {Id(1), Id(3), Id(4), Id(6)}},
        {"q", {}}, // like is case-sensitive
        {"Q", {Id(4)}},
        {"o'neil", {Id(6)}},
        {"%", {Id(1), Id(2), Id(3), Id(4), Id(5), Id(6)}},
        {"'; drop table \"TstItems\"; --", {}},
        {"الرياض W", {Id(5)}},
    };
    // One form serves all the cases, so each text must replace the result of the one before it;
    // the rows are read straight after SetText.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        form->FilterEdit().SetText(c.Text);
        EXPECT_EQ(RowIDs(*form), c.Want);
    }
    // The text with the drop statement was only ever searched for: the table still exists with its
    // six rows.
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from \"TstItems\""), "6");
}

TEST_F(TvqeSelectDataTest, TheNoneRowComesOnlyWithoutAFilterText) {
    Info.UseNone = true;
    TvqeSelectDataForm* form = Open(Info);
    ASSERT_EQ(RowIDs(*form).size(), 7u);
    EXPECT_EQ(form->Rows()[0].ID, 0);
    EXPECT_EQ(form->Rows()[0].Name, prmLangs::_("msgNone"));
    EXPECT_FALSE(form->CheckColumn().Visible()) << "a single choice";
    // With a single choice the chosen ID is that of the current row, here the first one, so "none"
    // is answered as 0.
    EXPECT_EQ(form->ChosenIDs(), std::vector<Int64>{0});
    form->FilterEdit().SetText("ab");
    EXPECT_EQ(RowIDs(*form), (std::vector<Int64>{Id(1), Id(2), Id(3), Id(4), Id(6)}));

    // Queued before the call because DoSelectID does not return until the dialog closes; the step
    // runs inside the dialog's own loop.
    TThread::Queue([] {
        TvqeSelectDataForm* dialog = vqetest::ShownDialog<TvqeSelectDataForm>();
        ASSERT_NE(dialog, nullptr);
        dialog->SetModalResult(mrCancel);
    });
    // Choosing "none" already means 0, so a cancelled dialog needs another answer to be told apart
    // from it.
    EXPECT_EQ(DoSelectID(Info), -1) << "cancelled with a none row";
    Drain();
}

TEST_F(TvqeSelectDataTest, AChosenRecordHiddenByTheCallersFilterStaysChosen) {
    Info.MultiSelect = true;
    // Record 5 is named first on purpose: the list must keep the order of this string, not that of
    // the IDs.
    Info.DataString = "{" + std::to_string(Id(5)) + "," + std::to_string(Id(2)) + "}";
    // Takes record 5 out of the rows while DataString still names it, so its name cannot come from
    // a loaded row and stays empty in the list.
    Info.Filter = TSQLText("\"ItmID\" <> 9000000000000000005");
    TvqeSelectDataForm* form = Open(Info);
    EXPECT_TRUE(form->CheckColumn().Visible());
    EXPECT_EQ(RowIDs(*form), (std::vector<Int64>{Id(1), Id(2), Id(3), Id(4), Id(6)}));
    EXPECT_EQ(form->List(), (TvqeIDNames{{Id(5), ""}, {Id(2), "ab only"}})) << "the loaded row gave its name";
    EXPECT_EQ(form->ChosenIDs(), std::vector<Int64>{Id(2)});

    // The indexes refer to the filtered rows 1, 2, 3, 4, 6, so index 3 is record 4. A checked
    // record goes to the end of the list and an unchecked one leaves it: 5, 2 becomes 5, 2, 4,
    // then 5, 2, 4, 1, and at last 5, 4, 1.
    Check(*form, 3, true);  // abcd
    Check(*form, 0, true);  // x cd
    Check(*form, 1, false); // ab only
    EXPECT_EQ(form->List(), (TvqeIDNames{{Id(5), ""}, {Id(4), "Q – abcd"}, {Id(1), "ab1 – x cd"}}));
    form->FilterEdit().SetText("abcd");
    EXPECT_EQ(form->ChosenIDs(), std::vector<Int64>{Id(4)}) << "the checked rows in sight";
    EXPECT_EQ(form->ChosenList().size(), 3u) << "every chosen record";
    form->FilterEdit().SetText("");
    // ChosenIDs follows the rows on screen, hence 1 before 4, whereas the list has them in the
    // order they were checked.
    EXPECT_EQ(form->ChosenIDs(), (std::vector<Int64>{Id(1), Id(4)}));

    // Through the modal call: the caller gets the list.
    TThread::Queue([] {
        // This is a new dialog that starts again from Info.DataString; the form above was never
        // shown, so ShownDialog passes over it. Index 2 is record 3, which joins 5 and 2 at the
        // end of the list.
        TvqeSelectDataForm* dialog = vqetest::ShownDialog<TvqeSelectDataForm>();
        ASSERT_NE(dialog, nullptr);
        Check(*dialog, 2, true); // cd ab
        dialog->SetModalResult(mrOk);
    });
    const std::unique_ptr<TvqeIDNames> chosen = DoSelectList(Info);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(*chosen, (TvqeIDNames{{Id(5), ""}, {Id(2), "ab only"}, {Id(3), "cd ab"}}));
    Drain();
}

TEST_F(TvqeSelectDataTest, TheArrowKeysMoveTheRowWhileTheFilterKeepsTheFocus) {
    TvqeSelectDataForm* form = Open(Info);
    form->Grid().SetCurRow(0);
    // A variable, because PreviewKeyDown takes the key by reference and can change it.
    Word key = tkKeys::VkDown;
    EXPECT_TRUE(form->PreviewKeyDown(key, {}));
    EXPECT_EQ(form->Grid().CurRow(), 1);
    // Without multiple choice, moving the current row is enough to choose it; nothing has to be
    // checked.
    EXPECT_EQ(form->ChosenIDs(), std::vector<Int64>{Id(2)});
    EXPECT_EQ(form->ChosenList(), (TvqeIDNames{{Id(2), "ab only"}}));
}

class TvqeSelectDataPictureTest : public TvqeSelectDataTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeSelectDataPictureTest, TheDialogWithItsChoiceAsLinks) {
    const bool rtl = GetParam() == bdRightToLeft;
    // Set before the form is made, so that it is built in this direction; the base's TearDown puts
    // left to right back for the next test.
    Application()->SetBiDiMode(GetParam());
    Info.MultiSelect = true;
    Info.DataString = "{" + std::to_string(Id(5)) + "}";
    TvqeSelectDataForm* form = Open(Info);
    // Adds record 2 to record 5 from DataString, so the picture holds a long Arabic choice beside
    // a short Latin one.
    Check(*form, 1, true);
    form->Show();
    Drain();
    ExpectSideOnReadingSide(*form, rtl);
    EXPECT_EQ(form->Grid().UseRightToLeftAlignment(), rtl);
    EXPECT_EQ(form->FilterEdit().UseRightToLeftReading(), rtl);
    // The file name carries the direction, so the two runs do not overwrite each other where the
    // pictures are kept.
    vqetest::SavePicture(form->Widget()->grab().toImage(), Dir, rtl ? "select-data-rtl.png" : "select-data-ltr.png");
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeSelectDataPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));
