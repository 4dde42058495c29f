// The state management of archive documents on a firm database: the
// check-out around a run, the form of the record's GUID, the moves, stage
// items, delete and journal links it offers, a link starting the linked
// record's run, a check-out lost while the form is open; and the form
// pictured in the language store's two languages.
#include "modules/documents/ManageDocStates.h"

#include "modules/documents/ApplyDocState.h"

#include "modules/documents/tests/vqrWorkflowTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vqrwkftest::cAnnex;
using vqrwkftest::cLetter;
using vqrwkftest::cLoose;

// The side column's labels and links as "label:caption" / "link:caption".
std::vector<std::string> ManageDocSideItems(TvqrManageStatesForm& vForm) {
    // Controls that are neither links nor labels are left out, and the order of the list is kept.
    // The call is qualified with TprmLinkOwner because the document form's plain Links() is
    // another list: it holds a single entry for the letter, while this one holds every control of
    // the side column.
    std::vector<std::string> items;
    for (TControl* control : vForm.TprmLinkOwner::Links()) {
        if (auto* link = dynamic_cast<TToolLink*>(control)) items.push_back("link:" + link->Caption());
        if (auto* label = dynamic_cast<TTBXLabel*>(control)) items.push_back("label:" + label->Caption());
    }
    return items;
}
// Matches the start of a caption, since rfind with position 0 finds a hit at the first character
// or none. A move's caption goes on with its target stage, as in "إرسال للمراجعة [ قيد المراجعة
// ]", so the move's name is enough to find it. The first match wins. Without one the result is
// nullptr, which callers check before they click.
TToolLink* ManageDocFindLink(TvqrManageStatesForm& vForm, const std::string& vStart) {
    for (TControl* control : vForm.TprmLinkOwner::Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link && link->Caption().rfind(vStart, 0) == 0) return link;
    return nullptr;
}
// Compares whole strings, prefix included: "link:روابط" would not be found where the column holds
// "label:روابط".
bool ManageDocHas(const std::vector<std::string>& vItems, const std::string& vItem) {
    return std::find(vItems.begin(), vItems.end(), vItem) != vItems.end();
}

// The tests share one pattern. OnDialog leaves a handler for the next form of the given type, and
// Manage then opens that form and comes back once the handler has set a modal result or clicked a
// link. What must be checked after the form has closed is copied into locals of the test.
class TManageDocStatesTest : public vqrwkftest::TWorkflowScreensTest {
protected:
    // Gives one "user:record" entry for each row of the check-out table. The coalesce is needed
    // because joining a null id with || would make the whole entry null, and a row that holds no
    // record has to show as "user:null".
    std::string Locks() {
        return Rows("select \"MnlcUser\" || ':' || coalesce(\"MnlcID\"::text, 'null') from \"MunLocks\" order by 1");
    }
    // The items alternate between two steps. With a vCount of 3 they lead from stage 1 to 2, from
    // 2 to 3, and from 1 to 2 again, so the item inserted last depends on whether vCount is odd or
    // even.
    void AddStageItems(Int64 vID, Integer vCount) {
        for (Integer i = 0; i < vCount; ++i)
            Run("insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\", \"DstmPriorStage\", \"DstmStage\", "
                "\"DstmSign\") values (7, " +
                std::to_string(vID) + ", " + std::to_string(i % 2 + 1) + ", " + std::to_string(i % 2 + 2) + ", 1)");
    }
};

TEST_F(TManageDocStatesTest, ARecordHeldByAnotherUserOpensNothing) {
    ASSERT_NE(LogInManager(), nullptr);
    const prmtablegridtest::TBoxerScope boxes;
    // The row stands for a check-out of the letter by another user, made directly in the table
    // before Manage is called, so the manager meets a record that is already held.
    Run("insert into \"MunLocks\" (\"MnlcUser\", \"MnlcMuniment\", \"MnlcID\", \"MnlcName\") values (" +
        std::to_string(Clerk) + ", 7, 5000000001, 'x')");
    bool called = false;
    EXPECT_FALSE(vqrManageStates().Manage(Record(cLetter, "خطاب إلى الوزارة", 9000000040), [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(boxes.Boxer->Messages.size(), 1u) << "messages->msgDocLocked";

    // No form for the GUID: nothing opens and the check-out is released.
    TDocStateInfo unknown = Record(cLoose, "مذكرة داخلية", 0);
    // The record itself is free here, so the run gets past the check-out and stops at the form's
    // GUID. The count of 0 below proves that this way out gives the check-out back too; otherwise
    // the record would stay held with no form open.
    unknown.Guid = "NoSuchForms";
    EXPECT_FALSE(vqrManageStates().Manage(unknown, nullptr));
    EXPECT_EQ(Sql("select count(*) from \"MunLocks\" where \"MnlcID\" = 5000000003"), "0");
    EXPECT_NE(vqrManageStates().FindManager("Documents"), nullptr);
    EXPECT_EQ(vqrManageStates().FindManager("documents"), nullptr) << "compared exactly";
}

TEST_F(TManageDocStatesTest, TheFormOffersTheMovesStagesDeleteAndLinksOfTheRecord) {
    ASSERT_NE(LogInManager(), nullptr);
    const prmtablegridtest::TBoxerScope boxes;
    AddStageItems(cLetter, 3);
    std::vector<std::string> items;
    Int64 shownID = 0;
    std::string shownName;
    bool lockedMeanwhile = false;
    // The handler runs inside the Manage call further down, while the form is open. That is the
    // one moment when the check-out can be seen in the table, so it is read here and compared with
    // the state after the run.
    vqetest::OnDialog<TManageDocStatesForm>([&](TManageDocStatesForm& Form) {
        lockedMeanwhile = Locks().find(":5000000001") != std::string::npos;
        shownID = Form.ID();
        shownName = Form.NameEdit.Text();
        items = ManageDocSideItems(Form);
        EXPECT_TRUE(Form.ReadOnly()) << "the record is shown, never edited";
        TToolLink* approve = ManageDocFindLink(Form, "إرسال للمراجعة");
        TToolLink* deny = ManageDocFindLink(Form, "رفض الطلب");
        ASSERT_NE(approve, nullptr);
        ASSERT_NE(deny, nullptr);
        // A move link's Tag is an index into UserRoutes(), not a route's id, so the icon checks
        // below can look the route up again from the link. Filling the links in another order than
        // the routes would break this.
        EXPECT_EQ(approve->Tag(), 0) << "the route list's row";
        EXPECT_EQ(TvqrManageStatesForm::MoveIconName(*Form.UserRoutes().Items(Integer(approve->Tag()))), "ok");
        EXPECT_EQ(TvqrManageStatesForm::MoveIconName(*Form.UserRoutes().Items(Integer(deny->Tag()))), "cancel");
        // Only the last stage item is deleted.
        const std::string last = Sql("select max(\"DstmID\") from \"DocStageItems\"");
        // The delete link is told from other links by two marks together: its Tag is the id of the
        // newest stage item and its font is maroon. The id has to be read before the click,
        // because the row is gone afterwards.
        TToolLink* remove = nullptr;
        for (TControl* control : Form.TprmLinkOwner::Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link && link->Tag() == std::stoll(last) &&
                                                                  link->FontColor() == clMaroon)
                remove = link;
        ASSERT_NE(remove, nullptr);
        remove->Click();
        // Three items were added and one click was made, so two must remain. The first count shows
        // that the right one went, the second that nothing else did.
        EXPECT_EQ(Sql("select count(*) from \"DocStageItems\" where \"DstmID\" = " + last), "0");
        EXPECT_EQ(Sql("select count(*) from \"DocStageItems\""), "2");
        Form.SetModalResult(mrCancel);
    });
    bool called = false;
    EXPECT_FALSE(vqrManageStates().Manage(Record(cLetter, "خطاب إلى الوزارة", 9000000040), [&] { called = true; }));
    EXPECT_FALSE(called) << "closed with Cancel";
    EXPECT_TRUE(lockedMeanwhile);
    // The check-out was seen during the run and must be gone after it, although the form was
    // closed with Cancel.
    EXPECT_EQ(Locks().find(":5000000001"), std::string::npos) << "released";
    EXPECT_EQ(shownID, cLetter);
    EXPECT_EQ(shownName, "خطاب إلى الوزارة");
    EXPECT_TRUE(ManageDocHas(items, "label:العمليات"));
    EXPECT_TRUE(ManageDocHas(items, "link:إرسال للمراجعة [ قيد المراجعة ]"));
    EXPECT_TRUE(ManageDocHas(items, "link:رفض الطلب [ معتمد ]"));
    EXPECT_TRUE(ManageDocHas(items, "label:المراحل"));
    EXPECT_TRUE(ManageDocHas(items, "link:جديد – موافقة"));
    EXPECT_TRUE(ManageDocHas(items, "link:قيد المراجعة – موافقة"));
    EXPECT_TRUE(ManageDocHas(items, "label:روابط"));
    EXPECT_TRUE(ManageDocHas(items, "link:المراسلات [ جديد- ]"));
    // Counts by the start of the caption, so a link back to the letter itself would be counted
    // whatever stage it named in the brackets.
    const auto links = std::count_if(items.begin(), items.end(), [](const std::string& v) {
        return v.rfind("link:المراسلات [", 0) == 0;
    });
    EXPECT_EQ(links, 1) << "the journal's other record, never the record itself";
}

TEST_F(TManageDocStatesTest, AUserWithoutARouteOrAdministrationSeesNeitherMovesNorDelete) {
    // Two items make the stages section appear. The last of them starts from stage 2, whose name
    // the delete link would show in its brackets.
    AddStageItems(cLoose, 2);
    Run("update \"Documents\" set \"DocType\" = 30 where \"DocID\" = 5000000003");
    ASSERT_NE(LogIn("other"), nullptr);
    std::vector<std::string> items;
    vqetest::OnDialog<TManageDocStatesForm>([&](TManageDocStatesForm& Form) {
        items = ManageDocSideItems(Form);
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(vqrManageStates().Manage(Record(cLoose, "مذكرة داخلية", 0), nullptr));
    EXPECT_FALSE(ManageDocHas(items, "label:العمليات"));
    EXPECT_TRUE(ManageDocHas(items, "label:المراحل"));
    EXPECT_FALSE(ManageDocHas(items, "label:روابط")) << "no journal, no links";
    // The search includes the brackets on purpose. The plain stage link "قيد المراجعة – موافقة" is
    // allowed here, and only the bracketed form marks a delete link.
    for (const std::string& item : items)
        EXPECT_EQ(item.find("[ قيد المراجعة – موافقة ]"), std::string::npos) << "no delete link: " << item;
}

// The linked record's run is queued, not nested. The click ends the first form, Manage returns
// false with the callback not yet called, and the second form opens during Drain. Its handler must
// therefore be set after the first Manage has returned and before Drain.
TEST_F(TManageDocStatesTest, ALinkClosesWithCancelAndOpensTheLinkedRecordWithTheFirstCallback) {
    ASSERT_NE(LogInManager(), nullptr);
    Integer calls = 0;
    Int64 second = 0;
    vqetest::OnDialog<TManageDocStatesForm>([&](TManageDocStatesForm& Form) {
        ASSERT_EQ(Form.Links().size(), 1u);
        TToolLink* link = ManageDocFindLink(Form, "المراسلات [");
        ASSERT_NE(link, nullptr);
        link->Click();
    });
    EXPECT_FALSE(vqrManageStates().Manage(Record(cLetter, "خطاب إلى الوزارة", 9000000040), [&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    vqetest::OnDialog<TManageDocStatesForm>([&](TManageDocStatesForm& Form) {
        second = Form.RefID();
        EXPECT_NE(Locks().find(":5000000002"), std::string::npos) << "the linked record checked out";
        Form.SetModalResult(mrOk);
    });
    prmdbformtest::Drain();
    EXPECT_EQ(second, cAnnex);
    // The second form closed with OK, so the callback handed to the first Manage call is called
    // once, on behalf of the linked record.
    EXPECT_EQ(calls, 1) << "the first run's callback";
}

TEST_F(TManageDocStatesTest, ALostCheckOutClosesTheFormWithoutAMove) {
    ASSERT_NE(LogInManager(), nullptr);
    const prmtablegridtest::TBoxerScope boxes;
    vqetest::OnDialog<TManageDocStatesForm>([&](TManageDocStatesForm& Form) {
        // The row stays but no longer holds a record, which is how the check-out looks once it is
        // lost. It happens with the form already open, so the loss can show only when the move is
        // clicked.
        Run("update \"MunLocks\" set \"MnlcMuniment\" = null, \"MnlcID\" = null");
        TToolLink* approve = ManageDocFindLink(Form, "إرسال للمراجعة");
        ASSERT_NE(approve, nullptr);
        approve->Click();
    });
    bool called = false;
    // The run ends as a success and calls the callback, although no move was made. The caller can
    // therefore not take true as proof of a move; the empty stage table and the message tell the
    // difference.
    EXPECT_TRUE(vqrManageStates().Manage(Record(cLetter, "خطاب إلى الوزارة", 9000000040), [&] { called = true; }));
    EXPECT_TRUE(called);
    EXPECT_EQ(Sql("select count(*) from \"DocStageItems\""), "0");
    ASSERT_FALSE(boxes.Boxer->Messages.empty());
    EXPECT_NE(boxes.Boxer->Messages.back().find(std::string(ApplyDocState::LostCheckOutMessage)), std::string::npos);
}

TEST_F(TManageDocStatesTest, TheFormInTheLanguagesDirections) {
    ASSERT_NE(LogInManager(), nullptr);
    AddStageItems(cLetter, 2);
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Picture;
    } cases[] = {{"Arabic", true, "manage-doc-states-rtl.png"}, {"English", false, "manage-doc-states-ltr.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture);
        // Made anew in each round, so one language is gone before the next begins. It has to stand
        // before LoadLanguages, which then loads for that language.
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        vqetest::OnDialog<TManageDocStatesForm>([&](TManageDocStatesForm& Form) {
            // Lets queued work finish before positions are read and the picture is taken.
            prmdbformtest::Drain();
            EXPECT_EQ(Form.UseRightToLeftAlignment(), c.RightToLeft);
            // One comparison covers both directions. In Arabic the tree must start in the right
            // half, in English it must not, so each side of the equation is true in the first case
            // and false in the second.
            EXPECT_EQ(Form.DocTree().Left() > Form.ClientWidth() / 2, c.RightToLeft) << "the tree on the reading side";
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures, c.Picture);
            vqetest::ExpectShownCaption(Form);
            Form.SetModalResult(mrCancel);
        });
        EXPECT_FALSE(vqrManageStates().Manage(Record(cLetter, "خطاب إلى الوزارة", 9000000040), nullptr));
    }
}

} // namespace
