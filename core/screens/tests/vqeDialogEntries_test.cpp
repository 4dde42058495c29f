// The dialogs the core's edits open through their entries, on a firm
// database of the test PostgreSQL: a multi-select edit's button opens the
// select-data dialog in list mode and keeps the records chosen there (a
// cancel keeps the previous choice), and the document-kind groups edit's
// button opens the groups manager and selects the group chosen there.
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeFilterIDsForms.h"
#include "core/screens/vqeSelectData.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/vqeFilterIDs.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;
using vqetest::Exec;

// A multi-select edit over the test's table (its ids are 32-bit, as the edit keeps them).
class TDeMultiEdit : public TvqeMultiEdit {
protected:
    TvqeSelectDataInfo DoGetSelectInfo() override {
        TvqeSelectDataInfo info("TstItems");
        info.IDField = "ItmID";
        info.NameField = "ItmName";
        return info;
    }
};

class TvqeDialogEntriesTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        TScreensDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(*Admin, "create table \"TstItems\" (\"ItmID\" bigint primary key, \"ItmName\" varchar(200))");
        Exec(*Admin, "insert into \"TstItems\" values (2147483001, 'مستودع الرياض المركزي'), "
                     "(2147483002, 'Jeddah port'), (2147483003, 'الدمام')");
    }
    // Checks rows vRows of the select-data dialog once it shows, then closes it with vResult.
    static void OnSelectData(std::vector<Integer> vRows, Integer vResult) {
        TThread::Queue([vRows, vResult] {
            auto* dialog = vqetest::ShownDialog<TvqeSelectDataForm>();
            ASSERT_NE(dialog, nullptr) << "the button opened the select-data dialog";
            EXPECT_TRUE(dialog->CheckColumn().Visible()) << "a multiple choice";
            for (const Integer row : vRows) {
                dialog->Grid().SetActiveRow(row);
                dialog->CheckColumn().SetAsBoolean(true);
                dialog->RowChecked(row, true);
            }
            dialog->SetModalResult(vResult);
        });
    }
    static std::vector<Integer> IDs(TvqeMultiEdit& vEdit) {
        std::vector<Integer> ids;
        for (Integer i = 0; i < vEdit.IDList().Count(); ++i)
            ids.push_back(vEdit.IDList()[i]);
        return ids;
    }
};

} // namespace

TEST_F(TvqeDialogEntriesTest, TheMultiSelectEditsButtonKeepsTheRecordsChosenInTheDialog) {
    auto* form = Create<TvqeSelectDataForm>(); // a parent for the edit
    TDeMultiEdit edit;
    edit.SetParent(form);
    OnSelectData({2, 0}, mrOk);
    edit.EditButtonClick();
    Drain();
    EXPECT_EQ(edit.Text(), "[\"الدمام\", \"مستودع الرياض المركزي\"]") << "in the order chosen";
    EXPECT_EQ(IDs(edit), (std::vector<Integer>{2147483003, 2147483001}));

    OnSelectData({1}, mrCancel);
    edit.EditButtonClick();
    Drain();
    EXPECT_EQ(edit.Text(), "[\"الدمام\", \"مستودع الرياض المركزي\"]") << "a cancel keeps the choice";
    EXPECT_EQ(IDs(edit), (std::vector<Integer>{2147483003, 2147483001}));
    edit.SetParent(nullptr);
}

TEST_F(TvqeDialogEntriesTest, TheKindGroupsEditsButtonSelectsTheGroupChosenInTheManager) {
    TvqeFilterIDS groups(*Session);
    groups.WriteGroup("Muniments", "مستندات الفرع الرئيسي", {2147483600});
    groups.WriteGroup("Muniments", "Sales", {2147483601});
    auto* form = Create<TvqeSelectDataForm>();
    TvqeMunGroupsEdit edit;
    edit.SetParent(form);
    edit.SetReadOnly(true);
    TThread::Queue([] {
        auto* manager = vqetest::ShownDialog<TvqeManageFilterIDsGroupsForm>();
        ASSERT_NE(manager, nullptr) << "the button opened the groups manager";
        manager->ShowGroup("Sales");
        manager->SetModalResult(mrOk);
    });
    edit.EditButtonClick();
    Drain();
    EXPECT_EQ(edit.Text(), "Sales");
    EXPECT_EQ(edit.GetData(), 2) << "the group's position plus one";
    edit.SetParent(nullptr);
}
