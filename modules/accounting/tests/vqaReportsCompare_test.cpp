// The balance comparison on the firm of the statement tests, with its lines
// spread over three branches (and some without a branch).
#include "modules/accounting/reports/vqaReportsCompare.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class vqaReportsCompareTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (201, 'فرع الرياض'), (202, 'فرع جدة'), "
             "(203, 'فرع الدمام')");
        // V1 in Riyadh, V3 in Jeddah, V4 and V6 in Dammam; V2 and V5 without a branch.
        Exec("update \"VouItems\" set \"ItmBranch\" = 201 where \"ItmMaster\" = 9000000001");
        Exec("update \"VouItems\" set \"ItmBranch\" = 202 where \"ItmMaster\" = 9000000003");
        Exec("update \"VouItems\" set \"ItmBranch\" = 203 where \"ItmMaster\" in (9000000004, 9000000006)");
    }

    // "<code> | <Compare cells...> | Balance | SumColumns" per row; the titles of the Compare cells.
    std::vector<std::string> Rows(std::vector<std::string> vNames, std::vector<TValue> vValues,
                                  std::vector<std::string>* vTitles = nullptr) {
        auto report = rtl::New<TrepAccBalanceCompare>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "Compare", "Balance", "SumColumns"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text;
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                text += (text.empty() ? "" : " | ") + cell.Text;
            rows.push_back(text);
        }
        if (vTitles != nullptr) {
            vTitles->clear();
            TkvrSection* section = report->Sections()->Find("Detail");
            for (TkvrDesignCell* cell = section->DesignRows()->First()->First(); cell != nullptr; cell = cell->Next())
                if (cell->Name() == "Compare")
                    vTitles->push_back(static_cast<TpmrDesignCell*>(cell)->Info().Title);
        }
        return rows;
    }
};

TEST_F(vqaReportsCompareTest, OneColumnPerPickedBranchInTheirOrder) {
    ASSERT_NE(LogIn(), nullptr);
    std::vector<std::string> titles;
    // Account 11: Riyadh 1000, Jeddah 200, Dammam 60; 375 and 30 credited
    // without a branch count in Balance only.
    EXPECT_EQ(Rows({"IDs", "FilterID", "ShowDebit", "ShowCredit"},
                   {TValue::From(std::string("{203,201,202}")), TValue::From(Integer(1)), TValue::From(true),
                    TValue::From(true)},
                   &titles),
              (std::vector<std::string>{"11 | 60 | 1000 | 200 | 855 | 1260", "2 | -60 | -1000 | -200 | -855 | -1260"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"فرع الدمام", "فرع الرياض", "فرع جدة"}));
    EXPECT_EQ(Rows({"IDs", "FilterID", "ShowDebit", "ShowDebitCredit"},
                   {TValue::From(std::string("{203,201,0}")), TValue::From(Integer(1)), TValue::From(true),
                    TValue::From(true)},
                   &titles),
              (std::vector<std::string>{"11 | 60 | 0 | 1000 | 0 | 0 | 405 | 855 | 655",
                                        "2 | 0 | 60 | 0 | 1000 | 405 | 0 | -855 | -655"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"مدين فرع الدمام", "دائن فرع الدمام", "مدين فرع الرياض",
                                                "دائن فرع الرياض", "مدين بدون", "دائن بدون"}));
}

TEST_F(vqaReportsCompareTest, BooksEmptyRowsAndCurrencies) {
    ASSERT_NE(LogIn(), nullptr);
    // Only Jeddah picked: account 12 has no lines, 11 and 20 have Jeddah lines.
    const std::vector<std::string> names = {"IDs", "FilterID", "ShowDebit", "ShowCredit", "ShowBooks", "ShowEmpty"};
    EXPECT_EQ(Rows(names, {TValue::From(std::string("{202}")), TValue::From(Integer(1)), TValue::From(true),
                           TValue::From(true), TValue::From(true), TValue::From(false)}),
              (std::vector<std::string>{"1 | 200 | 855 | 200", "11 | 200 | 855 | 200", "2 | -200 | -855 | -200"}));
    // An account with no picked-value line shows only with ShowEmpty.
    EXPECT_EQ(Rows({"IDs", "FilterID", "ShowEmpty"},
                   {TValue::From(std::string("{201}")), TValue::From(Integer(1)), TValue::From(true)}),
              (std::vector<std::string>{"12 |  | 0 | 0"}));
    // By currency: the columns and their sum in dollars, Balance in liras.
    EXPECT_EQ(Rows({"IDs", "FilterID", "ShowCredit"},
                   {TValue::From(std::string("{2}")), TValue::From(Integer(4)), TValue::From(true)}),
              (std::vector<std::string>{"11 | -100 | 855 | -100"}));
}

TEST_F(vqaReportsCompareTest, DimensionsWithoutAColumnAreRefused) {
    ASSERT_NE(LogIn(), nullptr);
    for (const Integer filter : {5, 6, 7, -1}) {
        auto report = rtl::New<TrepAccBalanceCompare>(prmClasses::MakeParams(
            {"IDs", "FilterID", "ShowDebit"},
            {TValue::From(std::string("{1}")), TValue::From(filter), TValue::From(true)}));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "Compare"});
        EXPECT_ANY_THROW(runner.Run()) << filter;
    }
}

} // namespace
