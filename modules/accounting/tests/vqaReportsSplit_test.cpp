// The balance split by currency on the firm of the statement tests, with a
// euro line on the customer account beside its liras and dollars.
#include "modules/accounting/reports/vqaReportsSplit.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class vqaReportsSplitTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (3, 'يورو', 'EUR', 'سنت', 2, 4)");
        Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (2, '2025-01-01', 4)");
        Voucher(7, 90, "2026-07-01", {{11, "400", "0", 3, "100", "0"}, {20, "0", "400"}});
    }

    std::unique_ptr<TrepAccBalanceSplit> Make(std::vector<std::string> vNames, std::vector<TValue> vValues) {
        return rtl::New<TrepAccBalanceSplit>(prmClasses::MakeParams(vNames, vValues));
    }

    // The cells' texts of each row joined by " | "; the titles of the exploded cells.
    std::vector<std::string> Rows(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues,
                                  std::vector<std::string>* vTitles = nullptr) {
        auto report = Make(vNames, vValues);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "Value", "Balance", "LocalBalance", "SumColumns", "ReportCurBalance"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text;
            for (const kvtest::TReportDumpCell& cell : row->Cells) text += (text.empty() ? "" : " | ") + cell.Text;
            rows.push_back(text);
        }
        if (vTitles != nullptr) {
            vTitles->clear();
            TkvrSection* section = report->Sections()->Find("Detail");
            for (TkvrDesignCell* cell = section->DesignRows()->First()->First(); cell != nullptr; cell = cell->Next())
                if (cell->Name() == "Value" || cell->Name() == "Balance")
                    vTitles->push_back(static_cast<TpmrDesignCell*>(cell)->Info().Title);
        }
        return rows;
    }
};

TEST_F(vqaReportsSplitTest, ChosenCurrenciesMakeTheColumns) {
    ASSERT_NE(LogIn(), nullptr);
    std::vector<std::string> titles;
    // Account 11: 1,230 liras and -100 dollars in the columns; the euro line
    // (400 liras) only in LocalBalance. In the base currency the columns
    // count liras as they are and dollars at their base amounts.
    EXPECT_EQ(Rows({"IDs", "FilterID", "ShowDebit", "ShowCredit"},
                   {TValue::From(std::string("{1,2}")), TValue::From(Integer(4)), TValue::From(true),
                    TValue::From(true)},
                   &titles),
              (std::vector<std::string>{"11 | 1230 | -100 | 1260 | 30 | 0 | 100 | 1255 | 1130 | 855",
                                        "2 | -1255 | 0 | 405 | 1660 | 0 | 0 | -1255 | -1255 | -1255"}));
    EXPECT_EQ(titles.size(), 6U);
    EXPECT_EQ(titles[2], "مدين ليرة");
    EXPECT_EQ(titles[5], "دائن دولار");
    // With the books: the parent sums its children's columns and base
    // balance, its sum of the columns stays 0; key 0 is "بدون".
    EXPECT_EQ(Rows({"IDs", "FilterID", "ShowDebit", "ShowCredit", "ShowBooks", "ReportCur"},
                   {TValue::From(std::string("{2,0}")), TValue::From(Integer(4)), TValue::From(true),
                    TValue::From(true), TValue::From(true), TValue::From(Integer(2))},
                   &titles),
              (std::vector<std::string>{"1 | -100 | 0 | 0 | 100 | 0 | 0 | 1255 | 0 | 0",
                                        "11 | -100 | 0 | 0 | 100 | 0 | 0 | 1255 | -100 | -100"}));
    EXPECT_EQ(titles[1].substr(titles[1].size() - std::string("بدون").size()), "بدون");
}

TEST_F(vqaReportsSplitTest, UnsupportedRequestsAreRefused) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        std::string IDs;
        Integer Filter;
    };
    for (const TCase& c : {TCase{"{1}", 5}, TCase{"{1}", 6}, TCase{"{1}", 7}, TCase{"", 4}, TCase{"{}", 4}}) {
        auto report = Make({"IDs", "FilterID", "ShowDebit"},
                           {TValue::From(c.IDs), TValue::From(c.Filter), TValue::From(true)});
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "Value"});
        EXPECT_ANY_THROW(runner.Run()) << c.IDs << " " << c.Filter;
    }
}

} // namespace
