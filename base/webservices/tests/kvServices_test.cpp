#include "base/webservices/kvServices.h"

#include "base/net/kvWebModules.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

namespace {

class TGreeter : public TObject {
public:
    std::string ClassName() const override { return "TServicesTestGreeter"; }
    std::string Greet(std::string Name, Integer Times) {
        std::string text;
        for (Integer i = 0; i < Times; ++i)
            text += "Hello " + Name + "! ";
        return text;
    }
    static const TPropTable Table;
};

const TPropTable TGreeter::Table{
    "TServicesTestGreeter", nullptr, {}, {rtl::MakeMethod("Greet", mvPublic, &TGreeter::Greet)}};

} // namespace

TEST(kvServices, InvokeFunctionByNameCallsTheClassesMethod) {
    rtl::RegisterPropTable(&TGreeter::Table);
    TGreeter greeter;
    const TValue result = kvServices::InvokeFunctionByName(
        &greeter, "Greet", {TValue::From(std::string("you")), TValue::From(Integer(2))});
    EXPECT_EQ(result.AsString(), "Hello you! Hello you! ");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)kvServices::InvokeFunctionByName(&greeter, "Wave", {}); }),
              "Method not found");
}

TEST(kvServices, HttpDownloadFileExReportsItsProgress) {
    kvtest::TempDir temp;
    const std::string content(100000, 'x');
    std::filesystem::create_directories(temp.File("site"));
    std::ofstream(temp.File("site/a.txt"), std::ios::binary) << content;
    auto server = rtl::New<TmodWebServer>();
    server->SetPort("0");
    server->SetBind("127.0.0.1");
    server->AddFileModule("files", temp.File("site"));
    server->Start(true);
    Int64 last = 0;
    int calls = 0;
    const Int64 size =
        kvServices::HttpDownloadFileEx("http://127.0.0.1:" + server->UsedPort() + "/files/a.txt", temp.File("copy.txt"),
                                       [&](TObject*, const std::string&, Int64, Int64 Downloaded, bool&) {
                                           ++calls;
                                           last = Downloaded;
                                       });
    server->Stop();
    EXPECT_EQ(size, Int64(content.size()));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(last, Int64(content.size()));
    std::ifstream copy(temp.File("copy.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), content);
}
