// The account tree on the firm of the statement tests, with a final account,
// a dealer, a lower limit and an element group on the customer account.
#include "modules/accounting/reports/vqaReportsTree.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/engines/prmEnginesCaches.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows builds a new report through Run and turns each Detail row of its dump into one line of
// text, so a test compares whole rows at once. The report stays in FReport, because a test may
// still walk its items after the run, when the runner is gone.
class vqaReportsTreeTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
             "\"ElmDepartment\", \"AccIsFinal\") values (90, 'الميزانية العمومية', '9', false, 0, 1001, true)");
        // Only account 11 gets a final account, a lower limit and a dealer, so its row differs
        // from the others in those cells. Account 90 is inserted first because this row refers to
        // it.
        Exec("update \"Accounts\" set \"AccFinal\" = 90, \"AccMinBalance\" = -500, \"AccDealer\" = 12 where "
             "\"ElmID\" = 11");
        Exec("update \"Accounts\" set \"AccMinBalance\" = null, \"AccMaxBalance\" = null where \"ElmID\" <> 11");
        Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (22, 'كبار "
             "العملاء', 'Accounts', '{11}')");
    }

    // The order here is also the order of the cells in the expected texts, so a layout added or
    // moved changes each expected row.
    static const std::vector<std::string>& Layouts() {
        static const std::vector<std::string> layouts = {
            "AccTreeName", "AccFinal",      "AccMinBalance", "AccMaxBalance", "AccDealer",
            "AccDepartment", "AccGroups",   "DepGroups",     "AccBalance"};
        return layouts;
    }

    kvtest::TReportDump Run(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
        FReport = rtl::New<TrepAccTree>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*FReport);
        runner.Show("Detail", Layouts());
        return runner.Run();
    }

    std::vector<std::string> Rows(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
        std::vector<std::string> rows;
        const kvtest::TReportDump dump = Run(vNames, vValues);
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text;
            // An empty cell still adds its separator, so the cells keep their places: "9 – name |
            // | 0 | 0" has no final account and two limits of 0. This relies on the first cell,
            // the name, not being empty.
            for (const std::string& name : Layouts()) text += (text.empty() ? "" : " | ") + row->Cell(name);
            rows.push_back(text);
        }
        return rows;
    }

    std::unique_ptr<TrepAccTree> FReport;
};

TEST_F(vqaReportsTreeTest, ListsEveryAccountWithItsLimitsAndNames) {
    // The schema's triggers store 0 for a limit never set; a row written
    // past them (an import) keeps its null, which shows as an empty cell.
    Exec("alter table \"Accounts\" disable trigger user");
    // Account 11 loses its upper limit but keeps -500 as the lower one, and book 10 loses both.
    // The expected rows therefore show "-500 |  " for the one and two empty cells for the other,
    // against "0 | 0" in the rows left alone.
    Exec("update \"Accounts\" set \"AccMaxBalance\" = null where \"ElmID\" in (10, 11)");
    Exec("update \"Accounts\" set \"AccMinBalance\" = null where \"ElmID\" = 10");
    Exec("alter table \"Accounts\" enable trigger user");
    ASSERT_NE(LogIn(), nullptr);
    // Whatever the caller's show options, books and accounts of every
    // balance are listed, parents first; the final account by its bare name.
    const std::vector<std::string> all = {
        "1 – العملاء |  |  |  |  | الإدارة العامة |  | أقسام الإدارة | 855",
        "11 – شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة | الميزانية العمومية | -500 |  | "
        "مؤسسة الأمل | الإدارة العامة | كبار العملاء | أقسام الإدارة | 855",
        "12 – مؤسسة الأمل |  | 0 | 0 |  | الإدارة العامة |  | أقسام الإدارة | 0",
        "2 – الصندوق |  | 0 | 0 |  | فرع المستودعات |  |  | -855",
        "9 – الميزانية العمومية |  | 0 | 0 |  | الإدارة العامة |  | أقسام الإدارة | 0",
    };
    EXPECT_EQ(Rows({}, {}), all);
    EXPECT_EQ(Rows({"ShowDebit", "ShowCredit", "ShowBooks"},
                   {TValue::From(false), TValue::From(false), TValue::From(false)}),
              all);
    // The level, department and final-account conditions still hold.
    EXPECT_EQ(Rows({"Department"}, {TValue::From(Integer(1002))}), std::vector<std::string>{all[3]});
    // The condition takes the accounts whose final account is 90, which is account 11 alone;
    // account 90 itself is not listed.
    EXPECT_EQ(Rows({"AccFinal"}, {TValue::From(Integer(90))}), std::vector<std::string>{all[1]});
}

TEST_F(vqaReportsTreeTest, ADrillDownAccountActsAsTheAccount) {
    ASSERT_NE(LogIn(), nullptr);
    const std::vector<std::string> byAccount = Rows({"Account"}, {TValue::From(Integer(10))});
    ASSERT_EQ(byAccount.size(), 3U) << "the book and its two accounts";
    EXPECT_EQ(Rows({"Accounts"}, {TValue::From(Integer(10))}), byAccount);
    // The drill-down value may also arrive as text; account 20 is a leaf, so it gives a single
    // row.
    EXPECT_EQ(Rows({"Accounts"}, {TValue::From(std::string("20"))}).size(), 1U);
    // The tree cell carries the account and the icon of its kind.
    const kvtest::TReportDump dump = Run({"Accounts"}, {TValue::From(Integer(10))});
    EXPECT_EQ(dump.Of({"Detail"}).front()->FindCell("AccTreeName")->Data, 10);
    // The icons are compared only where the application's resources exist. The loop reads the
    // report's own rows, passes over rows without a section, and takes the first cell of each
    // Detail row, the tree name; the order is book 10, then accounts 11 and 12.
    if (TprmAppResources* resources = prmEngines::AppRes()) {
        std::vector<Integer> icons;
        for (TkvrRow* row = FReport->Items()->First(); row != nullptr; row = row->Next())
            if (row->Section() != nullptr && row->Section()->Name() == "Detail")
                if (auto* cell = dynamic_cast<TpmrDataCell*>(row->First())) icons.push_back(cell->GetImageIndex());
        const Integer book = resources->GetIconIndex("Book");
        const Integer element = resources->GetIconIndex("Element");
        EXPECT_EQ(icons, (std::vector<Integer>{book, element, element}));
    }
}

} // namespace
