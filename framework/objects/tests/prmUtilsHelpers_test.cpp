#include "framework/objects/prmUtilsHelpers.h"

#include <gtest/gtest.h>

#include <climits>

TEST(prmUtilsHelpers, GuessNameFromClassName) {
    const struct {
        const char* className;
        const char* name;
    } cases[] = {
        {"TprmCustomGrid", "CustomGrid"},
        {"TSeedItem", "SeedItem"},
        {"Tab", "Tab"},       // no capital after the T: the whole name
        {"button", "button"}, // no capital at all
        {"", ""},
        {"T", "T"},
        {"prmReportForm", "ReportForm"}, // no leading T: the search starts at the first character
        {"Report", "Report"},
        {"TT", "T"},                  // the second T is the capital found
        {"TprmÉtat", "État"},         // a capital outside ASCII
        {"Tprm\xd8\xa8Grid", "Grid"}, // a letter without case is not a capital
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(prmUtils::GuessNameFromClassName(c.className), c.name);
    }
}

TEST(prmUtilsHelpers, RemoveSuffix) {
    const struct {
        const char *text, *suffix, *result;
    } cases[] = {
        {"ReportForm", "Form", "Report"},
        {"ReportForm", "form", "ReportForm"}, // letter case counts
        {"", "Form", ""},
        {"Form", "Form", ""},
        {"ReportForm", "", "ReportForm"},
        {"orm", "Form", "orm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " - " + c.suffix);
        EXPECT_EQ(prmUtils::RemoveSuffix(c.text, c.suffix), c.result);
    }
}

TEST(prmUtilsHelpers, ExtractLinksJoinsByCarriageReturn) {
    const struct {
        const char *text, *links;
    } cases[] = {
        {"see https://example.com/a?b=1 and http://host.test/x.", "https://example.com/a?b=1\rhttp://host.test/x"},
        {"FTP://Files.Example.org/pub, file:///home/clerk1/r.pdf;",
         "FTP://Files.Example.org/pub\rfile:///home/clerk1/r.pdf"},
        {"no links here, mailto:a@b.c or www.example.com", ""},
        {"", ""},
        {"xhttp://glued.example", ""}, // no word boundary before the scheme
        {"(http://a.example/path_(1))", "http://a.example/path_"},
        {"https://x.example/é", "https://x.example/"},
        {"HTTPS://A.EXAMPLE/Q?X=1!", "HTTPS://A.EXAMPLE/Q?X=1"}, // "!" may not end a link
        {"http://", ""},                                         // nothing after the scheme
        {"http://.,", ""},                                       // nothing that may end a link
        {"_http://a.example", ""},                               // "_" is a word character
        {"a http://a.example/x.pdf\nb ftp://b.example", "http://a.example/x.pdf\rftp://b.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(prmUtils::ExtractLinks(c.text), c.links);
    }
}

TEST(prmUtilsHelpers, IntegerHelpers) {
    EXPECT_EQ(prmUtils::MinMax(0, 15, 10), 10);
    EXPECT_EQ(prmUtils::MinMax(0, -5, 10), 0);
    EXPECT_EQ(prmUtils::MinMax(0, 5, 10), 5);
    EXPECT_EQ(prmUtils::MinMax(0, 10, 10), 10);
    EXPECT_EQ(prmUtils::MinMax(0, 0, 10), 0);

    Integer value = 4;
    EXPECT_EQ(prmUtils::IncIFF(false, value, 3), 4);
    EXPECT_EQ(prmUtils::IncIFF(true, value, 3), 7);
    EXPECT_EQ(value, 7);
    value = INT_MAX;
    EXPECT_EQ(prmUtils::IncIFF(true, value, 1), INT_MIN); // wraps as 32-bit arithmetic

    Integer maximum = 5;
    EXPECT_EQ(prmUtils::MaxCalc(3, maximum), 5);
    EXPECT_EQ(prmUtils::MaxCalc(9, maximum), 9);
    EXPECT_EQ(maximum, 9);
}
