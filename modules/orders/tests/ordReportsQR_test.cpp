// The QR text of an order in a foreign currency: both amounts it states
// (tags 4 and 5) are in the base currency, on the order writer's firm of the
// test PostgreSQL (ordReportsFirm.h).
#include "modules/orders/reports/ordReports.h"
#include "modules/orders/tests/ordReportsFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class TordReportsQRTest : public ordtest::TordReportsFirmTest {};

// A request of 384.70 dollars and 57.7458 of tax at 3.75: the total with tax
// 442.4458 is 1659.1718 riyals (1659.17175, to the even), the tax 216.5468
// (216.54675), and the QR states those two, not the tax in dollars.
TEST_F(TordReportsQRTest, ADollarOrdersQRStatesItsTotalAndItsTaxInTheBaseCurrency) {
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string("مؤسسة النور التجارية"));
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string("300055566600003"));
    const Int64 order = Request({{3, "1", 384.7, "57.7458"}}, ordtest::kindRequest, [](TOrdWriter& vWriter) {
        vWriter.SetCur(2);
        vWriter.SetEqu(3.75);
    });
    EXPECT_EQ(Psql("select round(abs(\"OrdDebit\" - \"OrdCredit\"), 4) from \"Orders\" where \"OrdID\" = " +
                   std::to_string(order)),
              "1659.1718")
        << "the stored total is in the base currency";
    const auto qr = [&](const kvtest::TReportDump& vDump) {
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"}))
            if (row->ID == order) return prmClasses::prmReadTLV(row->Cell("OrdQR"));
        return std::vector<std::pair<int, std::string>>();
    };
    const std::vector<std::pair<int, std::string>> expected = {{1, "مؤسسة النور التجارية"},
                                                               {2, "300055566600003"},
                                                               {3, ""},
                                                               {4, "1659.1718"},
                                                               {5, "216.5468"}};
    std::vector<std::pair<int, std::string>> list = qr(RunReport<TrepOrders>(Bag(), {{"Detail", {"OrdID", "OrdQR"}}}));
    ASSERT_EQ(list.size(), 5u);
    list[2].second.clear(); // the creation time
    EXPECT_EQ(list, expected) << "the orders list, from the order's stored tax";
    std::vector<std::pair<int, std::string>> lines =
        qr(RunReport<TrepOrdItems>(Bag({{"OrdID", std::to_string(order)}}), {{"Detail", {"OrdID", "OrdQR"}}}));
    ASSERT_EQ(lines.size(), 5u);
    lines[2].second.clear();
    EXPECT_EQ(lines, expected) << "the order lines, from the lines' taxes";
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string());
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string());
}

} // namespace
