// The administration plug-in's audit form: registered under the report's
// name, its controls as it opens, the parameters it hands the audit report
// in their order, and the form as it shows, left to right and right to left.
#include "core/admin/plugin/repAudits.h"

#include "core/admin/vqdbaReports.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its exact C name when the program defines it. The line
    // drops leaks whose stack passes through the named library; other leaks are still reported. A
    // program can have one definition, so it serves the other test files linked with this one.
    return "leak:libfontconfig.so\n";
}

namespace {

// A provider that differs from its base by its class name alone, which is the name the form's box
// is expected to offer.
class TtstStockAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TtstStockAuditsProvider"; }
};

// The second provider, so that the tests can tell the order of the list and choose an entry other
// than the first.
class TtstVouchersAuditsProvider : public TAuditsProvider {
public:
    using TAuditsProvider::TAuditsProvider;
    std::string ClassName() const override { return "TtstVouchersAuditsProvider"; }
};

// Replaces two process-wide things for the length of a test: the list of audit providers, cut down
// to the two above, and the sessions, cut down to one.
class repAuditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        // Saved before the list is emptied, as TearDown puts it back. The order of the two
        // registrations fixes the box: index 0 is the blank entry, 1 the stock provider and 2 the
        // vouchers provider.
        FSaved = vqdbaReports::AuditsProviders();
        vqdbaReports::AuditsProviders() = TAuditsProviders();
        vqdbaReports::RegisterAuditProvider<TtstStockAuditsProvider>();
        vqdbaReports::RegisterAuditProvider<TtstVouchersAuditsProvider>();
        // Leaves the session added next as the only one, whatever an earlier test left behind.
        prmEngines::Core()->Sessions()->Clear();
        (void)prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TprmSession>());
    }
    // Undoes SetUp and the direction a test may have set, so that a failing test does not change
    // the ones after it.
    void TearDown() override {
        Application()->SetBiDiMode(bdLeftToRight);
        prmEngines::Core()->Sessions()->Clear();
        vqdbaReports::AuditsProviders() = FSaved;
    }

    // The process's own provider list while a test runs with its two.
    TAuditsProviders FSaved;
};

// The form is found in two ways, by the report's name and by its class, and the cast checks that
// the class made is the audit form itself.
TEST_F(repAuditsTest, ThePluginRegistersTheAuditFormUnderTheReportsName) {
    const TvqReportFormClass* found = vqClasses::repForms()->FindForm("repAudits");
    ASSERT_NE(found, nullptr);
    std::unique_ptr<TvqReportForm> form = found->Create();
    EXPECT_NE(dynamic_cast<TrepAuditsForm*>(form.get()), nullptr);
    EXPECT_NE(vqClasses::repForms()->FindForm(TvqReportClass::Of<TrepAudits>()), nullptr)
        << "found from the report class too";
}

TEST_F(repAuditsTest, TheFormOpensWithEveryActionCheckedAndEveryProviderOffered) {
    TrepAuditsForm form;
    EXPECT_EQ(form.Caption(), "العمليات");
    EXPECT_EQ(form.UsersEdit.Leach(), lchChilds);
    // The base class of the edits lets the user, date and key controls share one loop, although
    // their own types differ.
    struct TLabelled {
        TprmCustomEdit* Control;
        const char* Name;
        const char* Label;
    };
    const TLabelled labelled[] = {{&form.UsersEdit, "UsersEdit", "المستخدم"},
                                  {&form.FromDateEdit, "FromDateEdit", "من تاريخ"},
                                  {&form.ToDateEdit, "ToDateEdit", "الى تاريخ"},
                                  {&form.AdtKeysEdit, "AdtKeysEdit", "المرجع"}};
    for (const TLabelled& item : labelled) {
        SCOPED_TRACE(item.Name);
        EXPECT_EQ(item.Control->Name(), item.Name);
        EXPECT_EQ(item.Control->LabelText(), item.Label);
    }
    EXPECT_EQ(form.AdtProvidersBox.Name(), "AdtProvidersBox");
    EXPECT_EQ(form.AdtProvidersBox.LabelText(), "النوع");
    const TprmCheckBox* checks[] = {&form.InsertChk, &form.UpdateChk, &form.DeleteChk};
    const char* captions[] = {"اضافه", "تعديل", "حذف"};
    for (size_t i = 0; i < std::size(checks); ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_TRUE(checks[i]->Checked());
        EXPECT_EQ(checks[i]->Caption(), captions[i]);
    }
    // Three entries: the blank one and the two registered by the fixture. A provider left over
    // from the process's own list would change the count.
    ASSERT_EQ(form.AdtProvidersBox.Items()->Count(), 3);
    EXPECT_EQ(form.AdtProvidersBox.SelectedName(), "") << "all providers";
    EXPECT_EQ(form.AdtProvidersBox.Items()->Items(1)->Name(), "TtstStockAuditsProvider");
    EXPECT_EQ(form.AdtProvidersBox.Items()->Items(2)->Name(), "TtstVouchersAuditsProvider");
}

// Follows the values from the controls into the parameters and on into a report made from them, so
// both ends have to agree on the names and types.
TEST_F(repAuditsTest, TheFormHandsTheReportItsParametersInOrder) {
    TrepAuditsForm form;
    // The ID lies 47 below the largest signed 32-bit number, 2147483647, so it still fits but
    // would not survive a narrower type or a float.
    form.UsersEdit.SetInfo("أمين المستودع", 2147483600);
    form.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 1, 1));
    form.ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 31));
    // Index 2 is the vouchers provider, the second one registered; the report must receive its
    // class name and not the index.
    form.AdtProvidersBox.SetItemIndex(2);
    form.AdtKeysEdit.SetText("10-20");
    form.UpdateChk.SetChecked(false);
    std::shared_ptr<IMiscParams> params = form.GatherReportParams();
    ASSERT_NE(params, nullptr);

    const std::vector<std::string> order = {"User", "FromDate", "ToDate", "Provider",
                                            "Keys", "Insert",   "Update", "Delete"};
    std::vector<std::string> names;
    // Parameters outside the expected list are skipped, so the form may carry more. Those kept
    // stay in their own order, and a missing, repeated or moved name makes the comparison fail.
    for (IParamItem* item : params->EnumItems())
        if (std::find(order.begin(), order.end(), item->GetName()) != order.end()) names.push_back(item->GetName());
    EXPECT_EQ(names, order);

    // The audit report reads them back.
    auto report = rtl::New<TrepAudits>(params);
    EXPECT_EQ(report->prmUser, 2147483600);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", report->prmFromDate), "2026-01-01");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", report->prmToDate), "2026-12-31");
    EXPECT_EQ(report->prmProvider, "TtstVouchersAuditsProvider");
    EXPECT_EQ(report->prmKeys, "10-20");
    EXPECT_TRUE(report->prmInsert);
    // The one box cleared above; its neighbours stay true, so swapped boxes would show.
    EXPECT_FALSE(report->prmUpdate);
    EXPECT_TRUE(report->prmDelete);

    // Nothing chosen: no user, no dates, every provider and action.
    TrepAuditsForm empty;
    // The untouched form gives the widest report: zero stands for no user and no date, an empty
    // name for all providers, and the three actions stay on.
    auto all = rtl::New<TrepAudits>(empty.GatherReportParams());
    EXPECT_EQ(all->prmUser, 0);
    EXPECT_EQ(all->prmFromDate.Value, 0);
    EXPECT_EQ(all->prmToDate.Value, 0);
    EXPECT_EQ(all->prmProvider, "");
    EXPECT_EQ(all->prmKeys, "");
    EXPECT_TRUE(all->prmInsert && all->prmUpdate && all->prmDelete);
}

// Builds the form anew for each direction, saves a picture of it and checks the places of its
// controls.
TEST_F(repAuditsTest, TheFormShowsLeftToRightAndRightToLeft) {
    kvtest::TempDir folder;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TrepAuditsForm form;
        // The form takes its direction from the application at construction, which is why the mode
        // is set first.
        EXPECT_EQ(form.BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight);
        form.UsersEdit.SetInfo("مدير الفرع الرئيسي", 2147483601);
        form.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 1, 1));
        form.ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 2, 28));
        form.AdtKeysEdit.SetText("10-20");
        // One box is cleared so that the picture shows both states of a check box.
        form.DeleteChk.SetChecked(false);
        form.Show();
        const QImage image = form.Widget()->grab().toImage();
        form.Hide();
        const std::string name = std::string("repAudits_") + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(folder.File(name))));
        // A further copy is kept when this environment variable names a folder; without it the
        // pointer is null and the step is passed over.
        if (const char* keep = std::getenv("KV_PNG_DIR"))
            EXPECT_TRUE(image.save(QString::fromStdString(std::string(keep) + "/" + name)));
        // The edits stand on the reading side: their labels lead.
        const TRect users = form.UsersEdit.BoundsRect();
        const TRect keys = form.AdtKeysEdit.BoundsRect();
        // The user edit and the key edit share their left edge in both directions, with the users
        // above the keys.
        EXPECT_EQ(users.Left, keys.Left);
        EXPECT_LT(users.Top, keys.Top);
        // The boxes lie side by side, so their order flips with the reading direction: insert
        // stands before update on the left, or after it on the right.
        const TRect insert = form.InsertChk.BoundsRect();
        const TRect update = form.UpdateChk.BoundsRect();
        if (rtl)
            EXPECT_GT(insert.Left, update.Left) << "the first check box on the right";
        else
            EXPECT_LT(insert.Left, update.Left);
    }
}

} // namespace
