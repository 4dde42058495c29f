// The users card on a firm database: a new user needs an initial password,
// stored as a salted hash with the row; the card never opens a category;
// and the card as it shows, left to
// right and right to left.
#include "core/admin/plugin/UsersCard.h"
#include "core/admin/plugin/UserCategoryTbl.h"
#include "core/admin/plugin/UsersTbl.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/objects/prmUtilsDesktop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The form's tool links, in the order they stand, with their enabled state.
std::vector<std::pair<std::string, bool>> Links(TprmForm& vForm) {
    // The list is a snapshot built afresh by this walk, so a link enabled or disabled later shows
    // up only in a new call.
    std::vector<std::pair<std::string, bool>> links;
    prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
        // A hidden link is left out, so to the caller it looks the same as a link the form does
        // not have.
        if (auto* link = dynamic_cast<TToolLink*>(Control); link && link->Visible())
            links.emplace_back(link->Caption(), link->Enabled());
    });
    return links;
}

// Gives the tests a logged-in session and one category row, with helpers that open the card and
// begin a new user. Cards that a test leaves open, even one stopped by a fatal assertion, are
// freed in TearDown.
class UsersCardTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // The row goes in by plain SQL, past the card, and the database assigns its ElmID. That is
        // why the id is read back by name before it is kept in Category.
        Run("insert into \"Users\" (\"ElmName\", \"UsrIsCategory\") values ('المحاسبة', true)");
        Category = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"ElmName\" = 'المحاسبة'"));
        ASSERT_NE(LogInManager(), nullptr);
    }
    // Forms go first and the queued work is drained after them, so both are finished before the
    // base class takes down what they run on.
    void TearDown() override {
        // The loop frees index 0 again and again and relies on FreeForm shortening the list;
        // counting an index upwards would skip forms.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        // The reading direction belongs to the application, not to a form. The last pass of the
        // picture test leaves it right to left, which would carry over into the next test.
        Application()->SetBiDiMode(bdLeftToRight);
        vqetest::TScreensTest::TearDown();
    }
    // Returns a card whose start-up has already run. The caller does not delete it: TearDown frees
    // it, or the test does so through FreeForm.
    TUsersCardForm* OpenCard() {
        auto* form = TprmForm::CreateAs<TUsersCardForm>();
        form->UpdateParams(prmClasses::MakeParams());
        prmdbformtest::Drain();
        // The drain before this call finishes what opening the card queued, and the one after it
        // finishes what the idle pass queued. Without them a test could look at a half-started
        // card.
        tkAppEvents::Idle(); // the start-up
        prmdbformtest::Drain();
        return form;
    }
    // Leaves the card in the new state with the password still empty and nothing posted, so the
    // caller decides whether a password is given before Post.
    void EnterNewUser(TUsersCardForm& vForm, const std::string& vLogin) {
        vForm.New();
        prmdbformtest::Drain();
        vForm.NameEdit.SetText(vLogin);
        vForm.LoginNameEdit.SetText(vLogin);
    }
    // The comparison is case sensitive, so a row stored as "Clerk.Ahmad" is not counted for
    // "clerk.AHMAD". The count comes back as text, hence the comparisons with "0" and "1".
    std::string UsersNamed(const std::string& vLogin) {
        return Sql("select count(*)::text from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'");
    }

    Integer Category = 0;
    // As a member it exists before SetUp and outlives TearDown, so messages shown during either
    // are caught as well.
    prmtablegridtest::TBoxerScope Boxes;
};

TEST_F(UsersCardTest, ANewUserIsRefusedWithoutAnInitialPasswordAndStoredWithItsHash) {
    TUsersCardForm* form = OpenCard();
    EXPECT_EQ(form->Caption(), "المستخدمين");
    EXPECT_FALSE(form->InitialPassEdit.Visible());
    EnterNewUser(*form, "clerk.ahmad");
    ASSERT_EQ(form->DBState(), dbsNew);
    EXPECT_TRUE(form->InitialPassEdit.Visible()) << "asked only while a new user is entered";

    // Posting with the password empty must fail in three visible ways: the card stays in the new
    // state, the table gains no row, and a message gives the reason.
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew) << "still being entered";
    EXPECT_EQ(UsersNamed("clerk.ahmad"), "0") << "no row without a password";
    // This has to be fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(Boxes.Boxer->Messages.empty());
    EXPECT_NE(Boxes.Boxer->Messages.back().find(TUsersCardForm::MsgPasswordRequired), std::string::npos);

    form->InitialPassEdit.SetText("كلمة-سر-٢٠٢٦");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse);
    ASSERT_EQ(UsersNamed("clerk.ahmad"), "1");
    // The raw column is read so that two things can be checked: no trace of the password's first
    // word is in it, and CheckPassword still accepts the full password against it.
    const std::string stored = Sql("select \"UsrPassword\" from \"Users\" where \"UsrLoginName\" = 'clerk.ahmad'");
    EXPECT_EQ(stored.find("كلمة"), std::string::npos) << "never the password itself";
    EXPECT_TRUE(vqeSessions::CheckPassword("كلمة-سر-٢٠٢٦", stored));
    // A password left in the edit could be carried into the next new user, so a successful post
    // must both empty and hide it.
    EXPECT_TRUE(form->InitialPassEdit.Text().empty());
    EXPECT_FALSE(form->InitialPassEdit.Visible());
    // The row was added after the login, so the session can find it only if posting refreshed its
    // list.
    EXPECT_NE(vqeSession()->Users().Find(static_cast<Integer>(form->ID())), nullptr) << "the users list read again";
    EXPECT_EQ(Sql("select \"UsrIsCategory\"::text from \"Users\" where \"UsrLoginName\" = 'clerk.ahmad'"), "false");

    // Editing a stored user asks for no password and keeps the stored one.
    form->Edit();
    form->RealNameEdit.SetText("أحمد الكاتب");
    form->Post();
    prmdbformtest::Drain();
    // The hash is salted, so hashing again would be expected to give a different text. Equal text
    // shows that the edit left the column alone.
    EXPECT_EQ(Sql("select \"UsrPassword\" from \"Users\" where \"UsrLoginName\" = 'clerk.ahmad'"), stored);
}

TEST_F(UsersCardTest, ALoginNameAnotherUserHasInAnyCaseIsRefused) {
    TUsersCardForm* form = OpenCard();
    EnterNewUser(*form, "Clerk.Ahmad");
    form->InitialPassEdit.SetText("كلمة-سر-٢٠٢٦");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse);
    // The id is kept because the card moves on to another record before this user is loaded again.
    const Int64 first = form->ID();

    EnterNewUser(*form, "CLERK.ahmad");
    form->InitialPassEdit.SetText("كلمة-سر-أخرى");
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew) << "still being entered";
    // Both spellings fold to "clerk.ahmad", so a count of 1 means the second user was not stored
    // under either.
    EXPECT_EQ(Sql("select count(*)::text from \"Users\" where lower(\"UsrLoginName\") = 'clerk.ahmad'"), "1");
    ASSERT_FALSE(Boxes.Boxer->Messages.empty());
    EXPECT_NE(Boxes.Boxer->Messages.back().find(TUsersCardForm::MsgLoginNameTaken), std::string::npos)
        << Boxes.Boxer->Messages.back();
    // The refused entry is still open in the card and has to be dropped before another record is
    // loaded.
    EXPECT_TRUE(form->Cancel());
    prmdbformtest::Drain();

    // The user's own name, in another case, is no clash with itself.
    ASSERT_TRUE(form->LoadID(first));
    prmdbformtest::Drain();
    form->Edit();
    form->LoginNameEdit.SetText("clerk.AHMAD");
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse);
    // The exact-case count shows that the new spelling was really stored, not merely accepted by
    // the card.
    EXPECT_EQ(UsersNamed("clerk.AHMAD"), "1");
}

TEST_F(UsersCardTest, TheCardNeverOpensACategory) {
    const Integer user = AddUser("clerk");
    TUsersCardForm* form = OpenCard();
    // An ordinary user is loaded first, so the refusal that follows is due to the row being a
    // category and not to a card that loads nothing.
    EXPECT_TRUE(form->LoadID(user));
    EXPECT_EQ(form->LoginNameEdit.Text(), "clerk");
    EXPECT_FALSE(form->LoadID(Category));
    EXPECT_NE(form->ID(), Category);
    EXPECT_EQ(form->SidesControlsWidth(), prmUtils::PointsToPixels(110)) << "110 points";
}

TEST_F(UsersCardTest, TheToolLinksWorkOnlyWhileTheCardBrowses) {
    const Integer user = AddUser("clerk");
    TUsersCardForm* form = OpenCard();
    ASSERT_TRUE(form->LoadID(user));
    prmdbformtest::Drain();
    const std::vector<std::string> captions = {"الدليل",       "تغيير كلمة المرور", "الصلاحيات",
                                               "الفئات",       "بناء ملف الاتصال",  "بناء ملفات الاتصال للفئه",
                                               "تعديل البصمه", "نسخ اعدادات",       "نسخ اعدادات إلى"};
    // Gives 1 for enabled, 0 for disabled and -1 for a link that is absent or hidden, so a missing
    // link cannot pass as a disabled one. The links are read again on each call, which lets it
    // serve before and after Edit.
    auto stateOf = [&](const std::string& vCaption) -> int {
        for (const auto& [caption, enabled] : Links(*form))
            if (caption == vCaption) return enabled ? 1 : 0;
        return -1;
    };
    for (const std::string& caption : captions) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(stateOf(caption), 1) << "enabled while browsing";
    }
    // Links outside the expected captions are skipped, so others may stand between them. A
    // duplicate of an expected caption would lengthen the list and fail the comparison.
    std::vector<std::string> order;
    for (const auto& link : Links(*form))
        if (std::find(captions.begin(), captions.end(), link.first) != captions.end()) order.push_back(link.first);
    EXPECT_EQ(order, captions) << "in this order";
    form->Edit();
    prmdbformtest::Drain();
    for (const std::string& caption : captions) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(stateOf(caption), 0) << "disabled while the record is edited";
    }
}

TEST_F(UsersCardTest, TheTablesListUsersAndCategoriesUnderTheirCaptions) {
    (void)AddUser("clerk");
    auto* users = TprmForm::CreateAs<TUsersTblForm>();
    users->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    EXPECT_EQ(users->Caption(), "المستخدمين");
    users->UsersGrid.ReadGrid();
    EXPECT_GE(users->UsersGrid.RowCount(), 2) << "the administrator and the clerk";
    auto* categories = TprmForm::CreateAs<TUserCategoryTblForm>();
    categories->UpdateParams(prmClasses::MakeParams());
    prmdbformtest::Drain();
    EXPECT_EQ(categories->Caption(), "فئات المستخدمين");
    categories->UserCategoryGrid.ReadGrid();
    // Fatal, since the next check reads row 0. That row's tag is the record's id, which ties it to
    // the category made in SetUp.
    ASSERT_GE(categories->UserCategoryGrid.RowCount(), 1);
    EXPECT_EQ(categories->UserCategoryGrid.Columns()->GetRowsTag(0), Category);
}

TEST_F(UsersCardTest, TheCardShowsLeftToRightAndRightToLeft) {
    const Integer user = AddUser("أحمد", {}, ", \"UsrRealName\", \"UsrJobName\"", ", 'أحمد عبد الله', 'محاسب أول'");
    kvtest::TempDir dir;
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // Set before the card is created, so the form is built in the direction under test rather
        // than switched afterwards.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TUsersCardForm* form = OpenCard();
        ASSERT_TRUE(form->LoadID(user));
        form->Show();
        prmdbformtest::Drain();
        // One comparison covers both passes: left to right the name stands left of the groups,
        // giving false, and right to left it stands right of them, giving true.
        EXPECT_EQ(form->NameEdit.Left() > form->CatUserGroupsEdit.Left(), rtl)
            << "the first column on the reading side";
        vqetest::SavePicture(form->Widget()->grab().toImage(), dir,
                             std::string("UsersCard-") + (rtl ? "rtl" : "ltr") + ".png");
        // Freed inside the loop so that the second pass does not run with the first card still
        // open.
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

} // namespace
