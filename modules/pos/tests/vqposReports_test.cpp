// The till's report base: its mode, the offers section inside the header
// details, empty unless a report fills it, and its 64 fields in their order.

#include "modules/pos/vqposReports.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life: the
// program's leak checker settings (tillLeakCheck_test.cpp) leave them out.

namespace {

// A report derived without overriding anything.
class TPlainPosReport : public TvqposCustomReport {
public:
    using TvqposCustomReport::TvqposCustomReport;
    // Gives the class its own name and leaves the report's behaviour alone, so what the tests see
    // comes from the base.
    std::string ClassName() const override { return "TPlainPosReport"; }
};

// The application must exist before the report is made. Prepare has run by the time the caller
// gets the report, so the sections and field groups are looked at as Prepare leaves them; the
// caller owns the result.
std::unique_ptr<TPlainPosReport> PreparedReport() {
    tkForms::EnsureApplication();
    auto report = rtl::New<TPlainPosReport>(nullptr);
    report->Prepare();
    return report;
}

} // namespace

TEST(vqposReports, TheOffersSectionSitsInTheHeaderDetailsAndStaysEmpty) {
    std::unique_ptr<TPlainPosReport> report = PreparedReport();
    EXPECT_EQ(report->ReportMode(), rmHeaderDetail);
    ASSERT_NE(report->HeaderDetail(), nullptr);
    ASSERT_NE(report->Detail(), nullptr);
    TkvrSection* offers = report->OfferSection();
    ASSERT_NE(offers, nullptr);
    // Finding the same pointer by name proves the section is a member of the header details and
    // not merely created beside them.
    EXPECT_EQ(report->HeaderDetail()->Sections()->Find("OffersDetails"), offers);
    EXPECT_EQ(offers->Name(), "OffersDetails");
    EXPECT_EQ(offers->ID(), 1001);
    EXPECT_EQ(offers->ClassID(), sciDetails);
    // The fetch is called by hand, with no print run. The base answers end of data on the very
    // first call, so a report that does not override it prints no offer rows.
    TkvrFetch fetch;
    report->OffersFetch(fetch);
    EXPECT_EQ(fetch.AcceptMode, acmEof);
}

TEST(vqposReports, TheSixtyFourFieldsInTheirGroupsAndOrder) {
    std::unique_ptr<TPlainPosReport> report = PreparedReport();
    // The expected names in the order of each group's list. A field added, dropped, renamed or
    // moved inside one of these groups fails the comparison, so such a change has to be made here
    // as well.
    struct Group {
        const char* Name;
        std::vector<std::string> Layouts;
    } groups[] = {
        {"vqpos",
         {"CompanyName", "CompanyTaxNumber", "PntName", "PntCompanyName", "PntBranchName", "PntAddress", "PntPhone",
          "UsrName"}},
        {"AccDeliver", {"AdlvCode", "AdlvPhone", "AdlvName", "AdlvAddress", "AdlvLocation", "AdlvNote"}},
        {"Bills",
         {"BilID",          "TickID",        "BilDate",        "BilMuniment",   "BilAccount",   "BilDealer",
          "BilNumber",      "TickNumber",    "BilCustomer",    "BilNote",       "BilMark",      "BilTable",
          "BilItemsCount",  "BilItemsPreTax", "BilItemsTax",   "BilItemsTotal", "BilRebate",    "BilOffer",
          "BilDiscount",    "BilAccAddress", "EInvoiceParams", "BilRound",      "BilTotal",     "BilPaid",
          "BilBank",        "BilCash",       "BilDebt",        "BilPayBack",    "BtmBarcode",   "BtmMaterial",
          "BtmUnitName",    "BtmQnt",        "BtmPrice",       "BtmRebate",     "BtmOffer",     "BtmDiscount",
          "BtmPreTax",      "BtmTaxRate",    "BtmTax",         "BtmTotal",      "BtmNote",      "BtmModifiers",
          "MatForeignName", "EinvNumber",    "EinvBarcode",    "EinvCreateDate", "EinvIsStandard"}},
        {"Offers", {"OfrName", "TkofOfrItemName", "TkofValue"}},
    };
    // Adds up what the report really holds and not the table's sizes: 8 + 6 + 47 + 3 = 64.
    size_t total = 0;
    for (const Group& group : groups) {
        SCOPED_TRACE(group.Name);
        TkvrLayouts* layouts = report->Groups()->Find(group.Name);
        ASSERT_NE(layouts, nullptr);
        std::vector<std::string> names;
        // The layouts form a linked list, so walking from First by Next gives them in their order.
        for (TkvrLayout* layout = layouts->First(); layout != nullptr; layout = layout->Next())
            names.push_back(layout->Name());
        EXPECT_EQ(names, group.Layouts);
        total += names.size();
    }
    EXPECT_EQ(total, 64u);
    // A sample of fields that touches the text, integer, date, currency, JSON and boolean layouts;
    // the other fields are checked by name and order only.
    const struct {
        const char* Name;
        const char* Class;
    } classes[] = {{"CompanyName", "TpmrTextLayout"},   {"BilID", "TpmrIntegerLayout"},
                   {"BilDate", "TpmrDateTimeLayout"},   {"BilTotal", "TpmrCurrencyLayout"},
                   {"EInvoiceParams", "TpmrJsonLayout"}, {"EinvIsStandard", "TpmrBooleanLayout"},
                   {"TkofValue", "TpmrCurrencyLayout"}, {"EinvCreateDate", "TpmrDateTimeLayout"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.Name);
        // This search starts from the groups as a whole, so the field is found without naming its
        // group.
        TkvrLayout* layout = report->Groups()->FindLayout(c.Name);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->ClassName(), c.Class);
    }
}
