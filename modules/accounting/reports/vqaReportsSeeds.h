#pragma once

// The menu entries of the accounting reports (part of the unit vqaReports;
// include it itself): report seeds that open their report with the filters
// its form offers, in the order the form lists them.
//
// TvqaFiltersReportSeed serves the voucher-line, statement, ledger, balance,
// comparison, split and movement reports; TvqaPayFiltersReportSeed the
// payments reports, whose lines are payments rather than voucher lines. The
// filter classes themselves belong to the modules that declare their ids;
// the sub-account descriptor filter (41) is offered by neither seed.

#include "core/model/vqeReports.h"

#include <memory>
#include <string>

class TprmIntegerList;

namespace vqaReports {

// The filters of TvqaFiltersReportSeed, in order: account descriptors;
// record ids, kind, kind group, number, user, locked journal, department;
// date, from, to; voucher document and note; currency, branch, sub-account,
// dealer, financial period; line document and note; voucher-line descriptors.
inline constexpr Integer FiltersReportFilterIDs[] = {40, 10, 11, 12, 13, 14, 15, 16, 1,  2, 3,
                                                     34, 35, 30, 31, 32, 33, 39, 36, 37, 43};
// The filters of TvqaPayFiltersReportSeed, in order: account descriptors;
// the core document filters; the dates; payment due dates (from, to),
// document, note and group; currency, branch, sub-account, dealer, period.
inline constexpr Integer PayFiltersReportFilterIDs[] = {40, 10, 11, 12, 13, 14, 15, 16, 1,  2, 3,
                                                        47, 48, 45, 46, 49, 30, 31, 32, 33, 39};

} // namespace vqaReports

// The seed of the voucher-line based accounting reports.
class TvqaFiltersReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TvqaFiltersReportSeed"; }

protected:
    // The base's filters, then vqaReports::FiltersReportFilterIDs.
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqaFiltersReportSeed>(Name()); }
};

// The seed of the payments reports.
class TvqaPayFiltersReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TvqaPayFiltersReportSeed"; }

protected:
    // The base's filters, then vqaReports::PayFiltersReportFilterIDs.
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqaPayFiltersReportSeed>(Name()); }
};
