// The administration reports' parameters forms: each registered under its
// reports' names, the parameters each gathers from its controls, and the
// database-actions form as it shows, left to right and right to left.
#include "core/admin/plugin/repAdminForms.h"
#include "core/admin/repDBActions.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

// The leak suppressions of this test program (fontconfig's patterns) are in repAudits_test.cpp.

namespace {

// The forms under test are widgets, so the application object has to exist before a test builds
// one. The reading direction belongs to the application and would leak into later tests; TearDown
// puts it back even when an ASSERT leaves a test halfway.
class repAdminFormsTest : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override { Application()->SetBiDiMode(bdLeftToRight); }
};

// The lookup returns a form class, not a form: Create makes the instance, and its ClassName is
// compared. Several reports can share one form, as the first four names do with TrepUsersForm.
TEST_F(repAdminFormsTest, EveryReportNameOpensItsForm) {
    struct TCase {
        const char* Report;
        const char* Form;
    };
    const TCase cases[] = {{"repUsers", "TrepUsersForm"},
                           {"repIdleItems", "TrepUsersForm"},
                           {"repUserIdleItems", "TrepUsersForm"},
                           {"repDBViewReports", "TrepUsersForm"},
                           {"repActivities", "TrepActivitiesForm"},
                           {"repAppLogs", "TrepAppLogsForm"},
                           {"repDBActions", "TrepDBActionsForm"},
                           {"repBonds", "TrepBondsForm"},
                           {"repElements", "TrepElementsForm"},
                           {"repUsersTree", "TrepUsersTreeForm"},
                           {"repChats", "TrepChatsForm"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Report);
        const TvqReportFormClass* form = vqClasses::repForms()->FindForm(c.Report);
        // Stops the test here because the next line dereferences the pointer; the trace names the
        // report that has no form.
        ASSERT_NE(form, nullptr);
        std::unique_ptr<TvqReportForm> made = form->Create();
        EXPECT_EQ(made->ClassName(), c.Form);
    }
}

// A new form starts with its six kind boxes checked. The test then changes some controls and
// leaves others alone, so both set and untouched values go through GatherReportParams.
TEST_F(repAdminFormsTest, TheDatabaseActionsFormOpensWithEveryKindAndGathersTheBoxes) {
    TrepDBActionsForm form;
    EXPECT_EQ(form.Caption(), "عمليات المستخدمين");
    TprmCheckBox* boxes[] = {&form.DBOpenChk,   &form.DBLoadChk, &form.DBPostChk,
                             &form.DBDeleteChk, &form.DBInfoChk, &form.DBErrorChk};
    for (TprmCheckBox* box : boxes)
        EXPECT_TRUE(box->Checked()) << box->Name();
    // The number is 2^53 + 1, the first whole number a double cannot hold. Had the edit or the
    // parameter passed it through a double, it would come back as 9007199254740992.
    form.RefIDEdit.SetText("9007199254740993");
    form.FromDateEdit.SetAsDate(rtl::EncodeDate(2025, 3, 10));
    form.DBPostChk.SetChecked(false);
    form.DBErrorChk.SetChecked(false);
    std::shared_ptr<IMiscParams> params = form.GatherReportParams();
    EXPECT_EQ(params->GetParam("User")->GetAsInteger(), 0);
    EXPECT_DOUBLE_EQ(params->GetParam("FromDate")->GetAsDateTime().Value, rtl::EncodeDate(2025, 3, 10).Value);
    // The end date was never set, and an empty date edit is gathered as the zero date.
    EXPECT_DOUBLE_EQ(params->GetParam("ToDate")->GetAsDateTime().Value, 0);
    EXPECT_EQ(params->GetParam("RefID")->GetAsInt64(), 9007199254740993);
    // The two boxes cleared above must come back false and the other four true, which catches a
    // parameter wired to the wrong box.
    const std::pair<const char*, bool> kinds[] = {{"DBOpen", true},   {"DBLoad", true}, {"DBPost", false},
                                                  {"DBDelete", true}, {"DBInfo", true}, {"DBError", false}};
    for (const auto& [name, checked] : kinds)
        EXPECT_EQ(params->GetParam(name)->GetAsBoolean(), checked) << name;
}

// One typical value per form goes from its control to its named parameter, including Arabic text,
// a large ID and text that is no number.
TEST_F(repAdminFormsTest, EachFormGathersItsTypedValues) {
    TrepActivitiesForm activities;
    ASSERT_EQ(activities.GuidIDBox.Count(), 3);
    EXPECT_EQ(activities.GuidIDBox.ItemIndex(), 0);
    // The first item has an empty name, so a form left as it opens selects no particular kind.
    EXPECT_EQ(activities.GuidIDBox.SelectedName(), "");
    activities.RefIDEdit.SetText("7-9");
    activities.FilterEdit.SetText("اتصال بالعميل");
    ASSERT_TRUE(activities.GuidIDBox.SelectByName("Elements"));
    std::shared_ptr<IMiscParams> params = activities.GatherReportParams();
    EXPECT_EQ(params->GetParam("IDs")->GetAsString(), "7-9");
    EXPECT_EQ(params->GetParam("Filter")->GetAsString(), "اتصال بالعميل");
    EXPECT_EQ(params->GetParam("GuidID")->GetAsString(), "Elements");
    ASSERT_TRUE(activities.GuidIDBox.SelectByName("Muniments"));
    // Gathering again after a new choice gives the new name: the parameters are read from the
    // controls at the call, not when the form is made.
    EXPECT_EQ(activities.GatherReportParams()->GetParam("GuidID")->GetAsString(), "Muniments");

    TrepBondsForm bonds;
    bonds.NameEdit.SetText("هاتف");
    bonds.IDEdit.SetText("9007199254740993");
    params = bonds.GatherReportParams();
    EXPECT_EQ(params->GetParam("Name")->GetAsString(), "هاتف");
    EXPECT_EQ(params->GetParam("ID")->GetAsInt64(), 9007199254740993);

    TrepChatsForm chats;
    // The percent sign has to arrive unchanged; the form does not escape or strip it.
    chats.MsgEdit.SetText("100% غداً");
    EXPECT_EQ(chats.GatherReportParams()->GetParam("MsgContain")->GetAsString(), "100% غداً");

    TrepAppLogsForm logs;
    logs.RefIDEdit.SetText("abc");
    // Text that is no number gathers as 0 and raises nothing.
    EXPECT_EQ(logs.GatherReportParams()->GetParam("RefID")->GetAsInt64(), 0);

    TrepElementsForm elements;
    elements.NameEdit.SetText("الصندوق");
    params = elements.GatherReportParams();
    EXPECT_EQ(params->GetParam("Name")->GetAsString(), "الصندوق");
    EXPECT_EQ(params->GetParam("Department")->GetAsInteger(), 0);
    // The temporary form lives until the end of the full expression, so it is still there while
    // the parameter is read.
    EXPECT_EQ(TrepUsersTreeForm().GatherReportParams()->GetParam("User")->GetAsInteger(), 0);
}

// The left to right pass must run first: it stores the positions that the right to left pass is
// measured against.
TEST_F(repAdminFormsTest, TheDatabaseActionsFormShowsLeftToRightAndRightToLeft) {
    kvtest::TempDir folder;
    // Declared outside the loop to carry the first pass's bounds into the second.
    TRect ltrUsers{}, ltrOpen{};
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        // Set before the form is constructed, so the form is built in that direction.
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TrepDBActionsForm form;
        form.RefIDEdit.SetText("9007199254740993");
        form.FromDateEdit.SetAsDate(rtl::EncodeDate(2025, 3, 10));
        form.DBInfoChk.SetChecked(false);
        form.Show();
        // The picture is taken between Show and Hide, while the form is laid out and visible.
        const QImage image = form.Widget()->grab().toImage();
        form.Hide();
        const std::string name = std::string("repDBActionsForm_") + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(folder.File(name))));
        // A second copy goes to the test framework's temporary directory, whose path already ends
        // with a separator.
        ASSERT_TRUE(image.save(QString::fromStdString(::testing::TempDir() + name)));
        // Right to left the form is the mirror of left to right: the edits
        // and the first check box on the right, the report buttons on the left.
        const TRect users = form.UsersEdit.BoundsRect();
        const TRect open = form.DBOpenChk.BoundsRect();
        const TRect error = form.DBErrorChk.BoundsRect();
        if (rtl) {
            // Mirroring turns a distance from the left edge into the same distance from the right
            // edge. In a form 600 wide, an edit starting at 100 left to right must end at 600 -
            // 100 = 500 right to left.
            EXPECT_EQ(users.Right, form.ClientWidth() - ltrUsers.Left);
            EXPECT_EQ(open.Right, form.ClientWidth() - ltrOpen.Left);
            EXPECT_LT(error.Left, open.Left);
        } else {
            ltrUsers = users;
            ltrOpen = open;
            EXPECT_GT(error.Left, open.Left);
        }
        // In both directions the check boxes start below the last edit, and the last box must not
        // be cut off by the form's bottom edge.
        EXPECT_GT(open.Top, form.RefIDEdit.BoundsRect().Bottom);
        EXPECT_LE(error.Bottom, form.ClientHeight());
    }
}

} // namespace
