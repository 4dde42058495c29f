#include "base/webservices/kvServices.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TAppArguments> Parse(const std::vector<std::string>& Params) {
    auto arguments = std::make_unique<TAppArguments>();
    arguments->Parse(Params);
    return arguments;
}

} // namespace

TEST(kvServices, ArgumentsReadSwitchesInEveryForm) {
    struct Case {
        std::vector<std::string> Params;
        std::vector<std::string> Items;
    } cases[] = {
        {{"-suffix", "a1"}, {"-suffix=a1"}},
        {{"--suffix=a1"}, {"-suffix=a1"}},
        {{"/suffix=a1"}, {"-suffix=a1"}},
        {{"-port=", "8080"}, {"-port=8080"}},
        {{"-logfile"}, {"-logfile"}},
        {{"quiet", "-start"}, {"quiet", "-start"}},
        {{"-suffix", "-start"}, {"-suffix=-start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Params));
        const auto parsed = Parse(c.Params);
        const TAppArguments& arguments = *parsed;
        std::vector<std::string> items;
        for (int32_t i = 0; i < arguments.Count(); ++i)
            items.push_back(arguments[i]);
        EXPECT_EQ(items, c.Items);
    }
}

TEST(kvServices, ArgumentValuesAndBooleans) {
    std::string value = "x";
    const auto trailing = Parse({"install", "-logfile"});
    EXPECT_TRUE(trailing->GetValue(value, "-logfile"));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(trailing->IsCommand("INSTALL"));
    EXPECT_FALSE(trailing->IsCommand("start"));

    struct Case {
        std::vector<std::string> Params;
        bool Expected;
    } cases[] = {
        {{}, false},
        {{"-start"}, true},
        {{"-start=no"}, false},
        {{"-start=YES"}, true},
        {{"--start=on"}, true},
        {{"-start=2"}, false},
        {{"/START=1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Params));
        EXPECT_EQ(Parse(c.Params)->GetBoolean(false, "-start"), c.Expected);
    }
    EXPECT_TRUE(Parse({})->GetBoolean(true, "-start"));
    EXPECT_FALSE(Parse({"-start= "})->GetBoolean(true, false, "-start"));
}

TEST(kvServices, ExtractCommandTakesTheFirstBareWord) {
    const auto arguments = Parse({"-log", "a=b", "quiet", "more"});
    EXPECT_EQ(arguments->ExtractCommand(), "quiet");
    EXPECT_EQ(arguments->Count(), 3);
    EXPECT_EQ(arguments->ExtractCommand(), "more");
    EXPECT_EQ(arguments->ExtractCommand(), "");
}
