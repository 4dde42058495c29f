/*
 * Tests the browse form and the lookup popup against a PostgreSQL test database. The browse form
 * is bound to a lookup edit and reads page by page, or through a loader thread; the popup is given
 * table and field names and fetches in a thread. Rows from a thread reach the grid through the
 * main thread's queue, so a test must drain that queue before it looks at them. Results are
 * compared by the record IDs kept as row tags. In each test the database is declared before the
 * forms and edits, and so outlives them.
 */
#include "core/users/vqBrowsers.h"
#include "core/users/vqClasses.h"
#include "core/users/vqCtrls.h"

#include "framework/controls/tests/prmCtrlsPictures.h"
#include "framework/dbcontrols/tests/prmLookupTestEdit.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>

using namespace prmlookuptest;
using namespace tkKeys;

namespace {

// A lookup edit over any table of the test database that records the text
// and offset of every browse page it is asked for.
class TMaterialsLookup : public TprmLookupEdit {
public:
    // The prefix forms the key and name fields: "Mat" gives MatID and MatName. An empty code or
    // parent name stands for an edit without that field.
    TMaterialsLookup(TLookupDB& vDB, const std::string& vTable, const std::string& vCode, const std::string& vParent,
                     const std::string& vPrefix = "Mat")
        : FDB(vDB) {
        SetTableName(vTable);
        KeyField = vPrefix + "ID";
        NameField = vPrefix + "Name";
        CodeField = vCode;
        ParentField = vParent;
    }
    std::string ClassName() const override { return "TMaterialsLookup"; }
    // Lent by the test database, which must outlive the edit.
    TkvcSQLTransaction* Transaction() override { return FDB.Transaction.get(); }
    std::vector<std::string> Pages;

protected:
    // Leaves the SQL as it is and notes the request: text "x" at offset 5 becomes "x@5", and a
    // first page without text "@0". Calls flagged droopy are not noted.
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer, bool vDroopy, TSQLGather&) override {
        if (!vDroopy) Pages.push_back(vText + "@" + std::to_string(vOffset));
    }

private:
    TLookupDB& FDB;
};

const std::string MaterialName = "\xD9\x85\xD8\xA7\xD8\xAF\xD8\xA9"; // مادة

// "Materials": IDs Base + 1 .. Base + N, codes "M<n>", names "مادة 00001" ...
// (name order is ID order), the first row the parent of the others.
void CreateMaterials(TLookupDB& vDB, Integer vCount, const std::string& vTable = "Materials") {
    vDB.Exec("create table \"" + vTable +
             "\" (\"MatID\" bigint primary key, \"MatCode\" varchar(20), \"MatName\" varchar(100), "
             "\"MatParent\" bigint)");
    // Row 7 gets the code M7 and a name ending in 00007; the padding makes text order equal number
    // order. The case has no else, so the first row's parent is null.
    vDB.Exec("insert into \"" + vTable + "\" select " + std::to_string(Base) + " + g, 'M' || g, '" + MaterialName +
             " ' || lpad(g::text, 5, '0'), case when g > 1 then " + std::to_string(Base + 1) +
             " end from generate_series(1, " + std::to_string(vCount) + ") g");
}

// Tags in the order shown, the "Load More" row's included, so a comparison also checks order and
// paging.
std::vector<Int64> Tags(const TprmCustomGrid& vGrid) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

// Both ends count: Range(2, 4) gives Base + 2, Base + 3 and Base + 4. A start past the end gives
// an empty list.
std::vector<Int64> Range(Int64 vFrom, Int64 vTo) {
    std::vector<Int64> ids;
    for (Int64 id = vFrom; id <= vTo; ++id)
        ids.push_back(Base + id);
    return ids;
}

// Lets the Qt timers fire for vMs milliseconds.
void RunEvents(int vMs) {
    QElapsedTimer clock;
    clock.start();
    // Serves both queues in turn: Qt's events, which drive the timers, and the calls queued for
    // the main thread. The last round may run a little past vMs.
    while (clock.elapsed() < vMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        rtl::ProcessPending(5);
    }
}

class vqBrowse : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override {
        Application()->SetBiDiMode(bdLeftToRight);
        QCoreApplication::sendPostedEvents();
    }
    // A shown browse form with room for a few rows only.
    static std::unique_ptr<TvqBrowseForm> SmallBrowseForm() {
        auto form = TvqAutoForm::CreateNew<TvqBrowseForm>();
        form->SetClientSize(600, 26 + 7 * 26);
        form->Show();
        return form;
    }
    static std::unique_ptr<TvqLookupFrom> Popup() {
        auto form = TvqAutoForm::CreateNew<TvqLookupFrom>();
        form->Show();
        return form;
    }
    // Drains the main thread's queue until the popup's fetch has ended.
    static void WaitFetch(TvqLookupFrom& vForm) {
        // A popup without a thread counts as ended. The ASSERT leaves only this helper, so after a
        // timeout the test goes on with its own checks.
        ASSERT_TRUE(rtl::ProcessPendingUntil(
            [&] { return vForm.BrowseThread() == nullptr || vForm.BrowseThread()->Finished(); }, 30000));
        // Runs what the thread may still have queued just before it ended.
        rtl::ProcessPending(0);
    }
    // Works on its own copy. Dropping the "Load More" row and sorting compares which records were
    // found, not their order; duplicates stay, so a record listed twice still fails.
    static std::vector<Int64> Sorted(std::vector<Int64> vTags) {
        vTags.erase(std::remove(vTags.begin(), vTags.end(), TvqBrowseGrid::LoadMoreTag), vTags.end());
        std::sort(vTags.begin(), vTags.end());
        return vTags;
    }
};

// ---- the browse form -------------------------------------------------------------------

TEST_F(vqBrowse, APageIsTheRowsThatFitPlusOneThenLoadMoreReadsTheNext) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    auto form = SmallBrowseForm();
    TvqBrowseGrid& grid = *form->Grid();
    // The page size follows from the form's height, so the table is filled after it is known.
    const Integer page = grid.PageSize();
    ASSERT_GE(page, 3);
    ASSERT_LT(page, 12) << "the form shows only a few rows";
    // Two full pages and a short one: with a page of 5 that is 13 rows, read as 5, 5 and 3.
    CreateMaterials(db, 2 * page + 3);
    TMaterialsLookup edit(db, "Materials", "MatCode", "MatParent");

    form->SetLookupEdit(&edit);
    std::vector<Int64> expected = Range(1, page);
    // A full page may have more behind it, so the "Load More" row follows it.
    expected.push_back(TvqBrowseGrid::LoadMoreTag);
    EXPECT_EQ(Tags(grid), expected);
    EXPECT_EQ(form->NameCol()->GetText(page), "Load More >>>");
    EXPECT_EQ(form->NumberCol()->GetText(0), "1");
    EXPECT_EQ(form->ParentCol()->GetText(1), MaterialName + " 00001") << "the parent's name";
    EXPECT_EQ(grid.Offset(), page);
    EXPECT_FALSE(grid.EndOfData());
    EXPECT_EQ(grid.CurRow(), -1) << "no row is current after a search";
    EXPECT_EQ(form->Data(), 0);
    EXPECT_EQ(form->Text(), "");
    EXPECT_EQ(edit.Data(), Base + 1) << "the edit was shown the first record";

    // Row indexes start at 0, so the row after a page of 5 is row 5. Moving onto it reads the next
    // page, whose first record takes its place and becomes current.
    grid.SetCurRow(page); // onto "Load More >>>"
    expected = Range(1, 2 * page);
    expected.push_back(TvqBrowseGrid::LoadMoreTag);
    EXPECT_EQ(Tags(grid), expected);
    EXPECT_EQ(form->Data(), Base + page + 1);
    EXPECT_EQ(edit.Data(), Base + page + 1) << "the edit follows the cursor";
    // For a page of 5 the record is 6: code M6, then the name with four zeros before the 6.
    EXPECT_EQ(form->Text(), "M" + std::to_string(page + 1) + Dash + MaterialName + " " +
                                std::string(5 - std::to_string(page + 1).size(), '0') + std::to_string(page + 1));

    // The third page brings 3 rows, fewer than a page, so the list ends without another "Load
    // More" row.
    grid.SetCurRow(2 * page);
    EXPECT_EQ(Tags(grid), Range(1, 2 * page + 3));
    EXPECT_TRUE(grid.EndOfData());
    // Three reads, each starting where the one before ended, and none after the short page.
    EXPECT_EQ(edit.Pages, (std::vector<std::string>{"@0", "@" + std::to_string(page),
                                                    "@" + std::to_string(2 * page)}));
}

TEST_F(vqBrowse, AnExactLastPageShowsLoadMoreOnceThenRemovesIt) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    auto form = SmallBrowseForm();
    TvqBrowseGrid& grid = *form->Grid();
    const Integer page = grid.PageSize();
    // Exactly one page of rows: the first read comes back full, so the form cannot tell yet that
    // nothing follows.
    CreateMaterials(db, page);
    TMaterialsLookup edit(db, "Materials", "MatCode", "MatParent");
    form->SetLookupEdit(&edit);
    ASSERT_EQ(grid.RowCount(), page + 1);
    EXPECT_EQ(grid.Columns()->GetRowsTag(page), TvqBrowseGrid::LoadMoreTag);
    EXPECT_FALSE(grid.EndOfData());
    // This read finds no rows, and the cursor falls back from the removed row to the last record.
    grid.SetCurRow(page);
    EXPECT_EQ(Tags(grid), Range(1, page)) << "the empty page removed the row";
    EXPECT_TRUE(grid.EndOfData());
    EXPECT_EQ(form->Data(), Base + page) << "the cursor stays on the last record";
    EXPECT_EQ(edit.Data(), Base + page);
}

TEST_F(vqBrowse, TypingWithinTheDelaySearchesOnceWithTheLastText) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    CreateMaterials(db, 30);
    auto form = SmallBrowseForm();
    TMaterialsLookup edit(db, "Materials", "MatCode", "MatParent");
    form->SetLookupEdit(&edit);
    // Binding the edit has already searched once; that page is dropped so that only the typing
    // counts.
    edit.Pages.clear();
    const std::string text = MaterialName + " 0001";
    // Four changes in quick succession: one letter, the word, the word with digits, and the same
    // with a trailing space.
    for (const std::string& typed : {MaterialName.substr(0, 2), MaterialName, text, text + " "})
        form->FindEdit()->SetText(typed);
    EXPECT_TRUE(edit.Pages.empty()) << "nothing is read while the user types";
    EXPECT_TRUE(form->Timer()->Enabled());
    EXPECT_EQ(form->FindText(), text) << "trimmed";
    // Longer than the typing delay, so the timer fires within this wait.
    RunEvents(700);
    EXPECT_EQ(edit.Pages, std::vector<std::string>{text + "@0"});
    EXPECT_FALSE(form->Timer()->Enabled());
    ASSERT_GT(form->Grid()->RowCount(), 0);
    // The names numbered 00010 to 00019 hold "0001" as well, but 00001 comes before them in name
    // order.
    EXPECT_EQ(form->Grid()->Columns()->GetRowsTag(0), Base + 1) << "\"00001\" holds \"0001\" too";
}

TEST_F(vqBrowse, CodeAndParentColumnsHideWhenTheEditLacksThoseFields) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    CreateMaterials(db, 4);
    auto form = SmallBrowseForm();
    TMaterialsLookup edit(db, "Materials", "", "");
    form->SetLookupEdit(&edit);
    EXPECT_FALSE(form->CodeCol()->Visible());
    EXPECT_FALSE(form->ParentCol()->Visible());
    EXPECT_TRUE(form->NameCol()->Visible());
    // Without a code or parent field the rows still carry their key: row 2 is the third record.
    form->Grid()->SetCurRow(2);
    EXPECT_EQ(form->Data(), Base + 3);
    EXPECT_EQ(form->Text(), MaterialName + " 00003") << "the (empty) code merges to the name alone";
    EXPECT_EQ(form->ParentCol()->GetText(2), "");
    // Bound again to an edit that has them, the columns stay hidden for the form's life.
    TMaterialsLookup full(db, "Materials", "MatCode", "MatParent");
    form->SetLookupEdit(&full);
    EXPECT_FALSE(form->CodeCol()->Visible());
    EXPECT_FALSE(form->ParentCol()->Visible());
}

TEST_F(vqBrowse, TypedQuotesAndWildcardsFindExactlyTheirRows) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    struct TCase {
        std::string Text;
        std::vector<Int64> Keys;
    };
    // Characters with a meaning in SQL or in LIKE patterns must match as plain text: "50%" finds
    // the one row that holds it, not every text with a 50. The last case checks that a search may
    // find nothing.
    const TCase cases[] = {
        {"50%", {Base + 22}},     {"under_score", {Base + 24}},          {"back\\slash", {Base + 26}},
        {"o'brien", {Base + 21}}, {"'); drop table t; --", {Base + 27}}, {"1%", {Base + 4}},
        {CashName, {Base + 11}},  {"no such account", {}},
    };
    auto form = TvqAutoForm::CreateNew<TvqBrowseForm>();
    form->Show();
    TAccountsLookup edit(db);
    form->SetLookupEdit(&edit);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        form->FindEdit()->SetText(c.Text);
        // Searches at once, without waiting for the typing delay. The form is reused, so each
        // result must also replace the one before.
        form->FindNow();
        EXPECT_EQ(Sorted(Tags(*form->Grid())), c.Keys);
    }
}

TEST_F(vqBrowse, KeysChooseCancelAndMoveTheGridAndDefaultsFollowTheEditClass) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    CreateMaterials(db, 5);
    auto form = SmallBrowseForm();
    EXPECT_EQ(form->DefaultsProfileName(), "") << "no edit, no defaults";
    TMaterialsLookup edit(db, "Materials", "MatCode", "MatParent");
    form->SetLookupEdit(&edit);
    EXPECT_EQ(form->DefaultsProfileName(), "TMaterialsLookup.Defaults");
    EXPECT_EQ(form->Name(), "_BrowseForm");
    EXPECT_EQ(form->Grid()->Name(), "_FindGrid");
    EXPECT_EQ(form->FindEdit()->Name(), "_FindEdit");

    // No row is current after the search, so the first Down goes to row 0 and the second to row 1,
    // the record Base + 2. The key is passed by reference and set to 0 once handled.
    for (int i = 0; i < 2; ++i) {
        Word key = VkDown;
        form->KeyDown(key, {});
        EXPECT_EQ(key, 0) << "swallowed";
    }
    EXPECT_EQ(form->Data(), Base + 2);
    Word key = VkUp;
    form->KeyDown(key, {});
    EXPECT_EQ(form->Data(), Base + 1);
    key = VkReturn;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(key, 0);
    // Clears the result left by Enter, so the next check sees what Escape sets.
    form->SetModalResult(mrNone);
    key = VkEscape;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_EQ(key, 0);
}

namespace {
// A lookup edit without a transaction.
class TOfflineLookup : public TprmLookupEdit {
public:
    // Does not override Transaction, unlike the other lookup edits here, so the form has nothing
    // to read through.
    TOfflineLookup() {
        SetTableName("Materials");
        KeyField = "MatID";
        NameField = "MatName";
    }
};
} // namespace

TEST_F(vqBrowse, APageThatCannotBeReadRaisesIsLoggedAndEndsTheListAndNoTransactionListsNothing) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    auto form = SmallBrowseForm();
    TOfflineLookup offline;
    form->SetLookupEdit(&offline);
    EXPECT_EQ(form->Grid()->RowCount(), 0) << "no transaction, no rows";

    TMaterialsLookup missing(db, "NoSuchTable", "MatCode", "");
    prmClasses::DebugMode = true; // page times are logged in debug mode
    // The log may already hold lines, so the count before the failing search shows whether a line
    // was added.
    const size_t logged = prmClasses::Log()->PendingLines().size();
    EXPECT_ANY_THROW(form->SetLookupEdit(&missing));
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    // Reached after the throw as well, because EXPECT_ANY_THROW catches it; the global switch does
    // not stay on for later tests.
    prmClasses::DebugMode = false;
    // An ASSERT, because lines.back() below needs a line to exist.
    ASSERT_GT(lines.size(), logged);
    EXPECT_NE(lines.back().find("Load [0] Items"), std::string::npos) << lines.back();
    EXPECT_TRUE(form->Grid()->EndOfData());
    EXPECT_EQ(form->Grid()->RowCount(), 0);
    // The transaction is usable again for the next search.
    CreateMaterials(db, 3);
    // In PostgreSQL a failed statement blocks its transaction until a rollback, so this search on
    // the same transaction succeeds only if the form has recovered it.
    TMaterialsLookup present(db, "Materials", "MatCode", "");
    form->SetLookupEdit(&present);
    EXPECT_EQ(Tags(*form->Grid()), Range(1, 3));
}

TEST_F(vqBrowse, TheLoaderThreadReadsTheWholeListThroughTheMainThread) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    CreateMaterials(db, 500);
    auto form = SmallBrowseForm();
    TMaterialsLookup edit(db, "Materials", "MatCode", "MatParent");
    form->SetLookupEdit(&edit);
    // Starts the list over: the rows from the paged search are gone, and none arrive until the
    // queue is drained.
    form->StartThread();
    ASSERT_NE(form->BrowseThread(), nullptr);
    EXPECT_EQ(form->Grid()->RowCount(), 0) << "rows come only from the thread";
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return form->BrowseThread()->Finished(); }, 30000));
    EXPECT_EQ(Sorted(Tags(*form->Grid())), Range(1, 500));
    EXPECT_EQ(form->Grid()->Rows(), 500);
    EXPECT_EQ(form->Grid()->CurRow(), 0);
    EXPECT_EQ(form->NumberCol()->GetText(499), "500");
    // Asking to close is enough to end and release the thread; the form need not actually close.
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(form->BrowseThread(), nullptr) << "closing ends the held thread";
}

TEST_F(vqBrowse, TheBrowseFormAndThePopupReadInBothDirections) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        auto browse = TvqAutoForm::CreateNew<TvqBrowseForm>();
        browse->SetClientSize(600, 26 + 9 * 26);
        browse->Show();
        TAccountsLookup edit(db);
        // Set before the binding; the second row's name is checked below to contain it.
        edit.SetText("\xD8\xA7\xD9\x84"); // "ال": the Arabic names
        browse->SetLookupEdit(&edit);
        browse->Grid()->SetCurRow(1);
        ASSERT_GT(browse->Grid()->RowCount(), 3);
        const QImage browseImage = browse->Grab().convertToFormat(QImage::Format_RGB32);

        auto popup = Popup();
        popup->SetLookupInfo(db.Transaction.get(), db.Table, "AccID", "AccName", "AccCode", "AccParent", "", "");
        // The fetch started by SetLookupInfo is finished first, so the search that follows starts
        // from an idle popup.
        WaitFetch(*popup);
        popup->FindEdit()->SetText("\xD8\xA7\xD9\x84");
        popup->FindNow();
        WaitFetch(*popup);
        ASSERT_GT(popup->Grid()->RowCount(), 3);
        const QImage popupImage = popup->Grab().convertToFormat(QImage::Format_RGB32);
        prmCtrlsPictures::Save(rtl ? "vqBrowseForm-rtl" : "vqBrowseForm-ltr", browseImage);
        prmCtrlsPictures::Save(rtl ? "vqLookupPopup-rtl" : "vqLookupPopup-ltr", popupImage);
        kvtest::ExpectNotBlank(browseImage, "the browse form");
        kvtest::ExpectNotBlank(popupImage, "the lookup popup");
        kvtest::ExpectLaidOut(*browse->Widget(), rtl);
        // The second row's name, as the grid shows it: one of the Arabic names looked up.
        const std::string name = browse->NameCol()->GetText(1);
        kvtest::ExpectShownText(QString::fromStdString(name), "the second row's name");
        EXPECT_NE(name.find("\xD8\xA7\xD9\x84"), std::string::npos) << name;

        // The number column stands at the start edge: its digits are dark
        // pixels near the left edge left to right, near the right edge right to left.
        const TRect row = browse->Grid()->GetRowRect(0);
        const Integer top = browse->Grid()->Top();
        // In an image 600 wide, the strip runs from 2 to 40 left to right and from 560 to 598
        // right to left.
        const int from = rtl ? browseImage.width() - 40 : 2, to = rtl ? browseImage.width() - 2 : 40;
        Integer dark = 0;
        // Stops at the image's lower edge, since reading a pixel outside an image is invalid.
        for (int y = top + row.Top; y < top + row.Bottom && y < browseImage.height(); ++y)
            for (int x = from; x < to; ++x)
                dark += qGray(browseImage.pixel(x, y)) < 60 ? 1 : 0;
        EXPECT_GT(dark, 0);
        browse->Hide();
        popup->Hide();
    }
}

// ---- the lookup popup ------------------------------------------------------------------

TEST_F(vqBrowse, PopupTextsWithQuotesAndWildcardsFindExactlyTheirRows) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    struct TCase {
        std::string Text, FindField, Where;
        std::vector<Int64> Keys;
    };
    // A condition in SQL with the field name quoted; the popup applies it together with the typed
    // text.
    const std::string underParent2 = "\"AccParent\" = " + std::to_string(Base + 2);
    // "1%" finds a row without a find field but none in AccName alone, so the match lies outside
    // the name. "discount off" and "off discount" find the same rows: word order does not matter.
    // An empty text with a condition lists all that the condition allows.
    const TCase cases[] = {
        {"50%", "", "", {Base + 22}},
        {"under_score", "", "", {Base + 24}},
        {"back\\slash", "", "", {Base + 26}},
        {"o'brien", "", "", {Base + 21}},
        {"'); drop table t; --", "", "", {Base + 27}},
        {"1%", "", "", {Base + 4}},
        {"1%", "AccName", "", {}},
        {"discount off", "", "", {Base + 22, Base + 23}},
        {"off discount", "AccName", "", {Base + 22, Base + 23}},
        {"", "", underParent2, Range(21, 27)},
        {"discount", "", underParent2, {Base + 22, Base + 23}},
        {CashName, "", "", {Base + 11}},
    };
    auto form = Popup();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text + " | " + c.FindField + " | " + c.Where);
        // Comes before SetLookupInfo, which starts the fetch with the text set by then.
        form->SetFindText(c.Text);
        form->SetLookupInfo(db.Transaction.get(), db.Table, "AccID", "AccName", "AccCode", "AccParent", c.FindField,
                            c.Where);
        WaitFetch(*form);
        EXPECT_EQ(Sorted(Tags(*form->Grid())), c.Keys);
    }
}

TEST_F(vqBrowse, PopupRowsCarryCodeNameAndParentOrTheNameAlone) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    auto form = Popup();
    form->SetFindText("\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82"); // الصندوق
    form->SetLookupInfo(db.Transaction.get(), db.Table, "AccID", "AccName", "AccCode", "AccParent", "", "");
    WaitFetch(*form);
    ASSERT_EQ(form->Grid()->RowCount(), 1);
    EXPECT_EQ(form->Grid()->CurRow(), 0) << "the first row becomes current";
    EXPECT_EQ(form->Data(), Base + 111);
    EXPECT_EQ(form->Text(), "111" + Dash + "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82 "
                                           "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xA6\xD9\x8A\xD8\xB3\xD9\x8A");
    EXPECT_EQ(form->ParentCol()->GetText(0), CashName) << "the parent's name";

    // The find text is not set again, so the same account is found, this time without its code and
    // parent.
    form->SetLookupInfo(db.Transaction.get(), db.Table, "AccID", "AccName", "", "", "", "");
    WaitFetch(*form);
    EXPECT_EQ(form->Text(), "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x86\xD8\xAF\xD9\x88\xD9\x82 "
                            "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xA6\xD9\x8A\xD8\xB3\xD9\x8A")
        << "without a code field the name alone";
    EXPECT_EQ(form->ParentCol()->GetText(0), "");
    EXPECT_EQ(form->CodeCol()->GetText(0), "");
}

TEST_F(vqBrowse, PopupRowsArriveFromTheThreadWhileTheMainThreadQueries) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    CreateMaterials(db, 3000);
    auto form = Popup();
    form->SetLookupInfo(db.Transaction.get(), "Materials", "MatID", "MatName", "MatCode", "MatParent", "", "");
    ASSERT_NE(form->BrowseThread(), nullptr);
    EXPECT_EQ(form->Grid()->RowCount(), 0) << "no row before the thread hands one over";
    // Waits until the fetch is under way, but not until it ends, so that the query below falls in
    // the middle of it.
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return form->BrowseThread()->Count() >= 10; }, 30000));
    // The main thread uses the same transaction between two rows.
    Int64 total = 0;
    prmDBSQLHelper::Reading(*db.Transaction, [&] {
        auto command = db.Transaction->CreateCommand("select count(*) as n from \"Materials\"");
        // A failure here leaves only the lambda; total then stays 0 and the check after it fails
        // too.
        ASSERT_TRUE(command->Execute(true));
        total = command->Field("n")->GetAsInt64();
    });
    EXPECT_EQ(total, 3000);
    WaitFetch(*form);
    // The query in between must neither lose nor double a row.
    EXPECT_EQ(Sorted(Tags(*form->Grid())), Range(1, 3000));
    EXPECT_EQ(form->Grid()->Rows(), 3000);
    // Rows that arrived later did not move the cursor from the first one.
    EXPECT_EQ(form->Data(), form->Grid()->Columns()->GetRowsTag(0));
}

TEST_F(vqBrowse, ClosingThePopupMidFetchStopsAtOnce) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    // Many more rows than the 20 waited for, so the fetch is still running when the popup closes.
    CreateMaterials(db, 20000);
    auto form = Popup();
    form->SetLookupInfo(db.Transaction.get(), "Materials", "MatID", "MatName", "MatCode", "", "", "");
    ASSERT_TRUE(rtl::ProcessPendingUntil([&] { return form->BrowseThread()->Count() >= 20; }, 30000));
    form->Close();
    EXPECT_EQ(form->BrowseThread(), nullptr) << "closing ended the fetch";
    const Integer rows = form->Grid()->RowCount();
    EXPECT_LT(rows, 20000);
    // Gives a row that was still queued the chance to arrive, which the next check would notice.
    RunEvents(100);
    EXPECT_EQ(form->Grid()->RowCount(), rows) << "no row arrives after the close";
    EXPECT_FALSE(form->Visible());
}

TEST_F(vqBrowse, PopupEnterWithNoRowsGivesZeroAndAnEmptyText) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    auto form = Popup();
    form->SetFindText("no such account");
    form->SetLookupInfo(db.Transaction.get(), db.Table, "AccID", "AccName", "AccCode", "AccParent", "", "");
    WaitFetch(*form);
    EXPECT_EQ(form->Grid()->RowCount(), 0);
    // Enter accepts even an empty list; the caller sees from the zero ID that no record was
    // chosen.
    Word key = VkReturn;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(form->Data(), 0);
    EXPECT_EQ(form->Text(), "");
}

TEST_F(vqBrowse, PopupTypingAndDeletingWithinThePauseSearchesOnceWithTheCurrentText) {
    KV_REQUIRE_PG();
    TPGLookupDB db;
    auto form = Popup();
    form->SetLookupInfo(db.Transaction.get(), db.Table, "AccID", "AccName", "AccCode", "AccParent", "", "");
    WaitFetch(*form);
    const Integer all = form->Grid()->RowCount();
    ASSERT_EQ(all, Integer(Accounts().size()));
    // Two changes that end at the text already searched for; the pause must start all the same.
    form->FindEdit()->SetText("x");
    form->FindEdit()->SetText("");
    EXPECT_TRUE(form->Timer()->Enabled()) << "the pause runs although the text is back";
    EXPECT_EQ(form->Grid()->RowCount(), all) << "nothing is searched while the user types";
    ASSERT_TRUE(rtl::ProcessPendingUntil(
        [&] {
            // The timer needs Qt's event loop, so it is served inside the condition while the wait
            // drains the main thread's own queue.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return !form->Timer()->Enabled();
        },
        5000));
    WaitFetch(*form);
    EXPECT_EQ(form->Grid()->RowCount(), all) << "and read it with the current, empty text";
    // Time enough for a second search to show itself, if the two changes had started one each.
    RunEvents(400);
    EXPECT_FALSE(form->Timer()->Enabled()) << "one search";
    // Page and row keys move the list while the focus stays in the find edit.
    Word key = VkDown;
    form->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    // The search made the first row current, so one Down leads to row 1.
    EXPECT_EQ(form->Grid()->CurRow(), 1);
    key = VkEscape;
    form->KeyDown(key, {});
    EXPECT_EQ(form->ModalResult(), mrCancel);
}

TEST(vqCtrls, TheGridKeepsTheFrameworkGridUnderTheErpsName) {
    tkForms::EnsureApplication();
    // Checks both sides of the subclass: it reports its own class name and can still be used as a
    // TprmGrid.
    auto grid = rtl::New<TvqGrid>();
    EXPECT_EQ(grid->ClassName(), "TvqGrid");
    EXPECT_NE(dynamic_cast<TprmGrid*>(grid.get()), nullptr);
}

} // namespace
