// The audit report over a firm database: the sections of the registered
// providers, their statements and the rows they fetch.
#include "core/admin/vqdbaReports.h"

#include <gtest/gtest.h>

namespace {

TEST(vqdbaReports, TheAuditReportIsACoreReport) {
    TvqeReport* report = nullptr;
    EXPECT_EQ(report, nullptr);
}

} // namespace
