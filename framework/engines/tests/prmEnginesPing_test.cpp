/*
 * Checks the conversion of a parameter bag to JSON text and back, and what Ping answers when a
 * host has no address or no ICMP socket can be had. The JSON tests fill a bag, convert it and
 * compare the result with a TJsonDataItems list or with the bag read back. The ping tests compare
 * the count of pending log lines before and after the calls, so earlier lines do not disturb them.
 */
#include <gtest/gtest.h>

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmJson.h"
#include "framework/objects/prmClasses.h"
#include "platform/os/tests/osNamespaceChild.h"
#include "platform/rtl/rtlUnicode.h"

namespace {

using prmEngines::JsonOfMiscParams;
using prmEngines::JsonToMiscParams;

std::string Repeat(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// The limit is 100 characters and the " ..." comes on top, so a shortened value is 104 long. The
// 150 Arabic letters take 300 bytes; a cut after 100 bytes would leave only 50 of them.
TEST(prmEnginesPing, JsonOfMiscParamsShortensLongValuesOnlyWhenAsked) {
    const std::string latin150 = Repeat("x", 150);
    const std::string arabic150 = Repeat("\u0645", 150); // one UTF-16 unit, two UTF-8 bytes
    const struct {
        const char* name;
        std::string value;
        bool shorten;
        std::string stored;
    } cases[] = {
        {"150 shortened", latin150, true, Repeat("x", 100) + " ..."},
        {"150 kept", latin150, false, latin150},
        {"exactly 100", Repeat("x", 100), true, Repeat("x", 100)},
        {"101", Repeat("x", 101), true, Repeat("x", 100) + " ..."},
        {"Arabic counts characters", arabic150, true, Repeat("\u0645", 100) + " ..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto params = prmClasses::MakeParams();
        // GetParam adds the parameter to the bag when it is not there yet.
        params->GetParam("Note")->SetAsString(c.value);
        const std::string json = JsonOfMiscParams(params, c.shorten);
        auto items = rtl::New<TJsonDataItems>();
        items->SetJSONString(json);
        ASSERT_EQ(items->Count(), 1);
        EXPECT_EQ(items->GetItem(0)->Text(), c.stored);
        EXPECT_EQ(JsonToMiscParams(json)->GetParam("Note")->GetAsString(), c.stored);
    }
}

// An empty value and a name that starts with an underscore are left out; the rest keep the order
// in which they were added. Values travel as text, so the 3 is written as "3" and still reads back
// as an integer.
TEST(prmEnginesPing, JsonOfMiscParamsIsTheDataListTextInBagOrder) {
    auto params = prmClasses::MakeParams();
    params->GetParam("Branch")->SetAsInteger(3);
    params->GetParam("Empty")->SetAsString("");
    params->GetParam("_Hidden")->SetAsString("h");
    params->GetParam("Title")->SetAsString("Sales, \"Q1\"");
    auto expected = rtl::New<TJsonDataItems>();
    expected->RegisterItem("Branch", "3", 0);
    expected->RegisterItem("Title", "Sales, \"Q1\"", 0);
    const std::string json = JsonOfMiscParams(params, true);
    EXPECT_EQ(json, expected->JSONString());

    // Left-out values do not come back.
    std::shared_ptr<IMiscParams> back = JsonToMiscParams(json);
    EXPECT_FALSE(back->IsExist("Empty"));
    EXPECT_FALSE(back->IsExist("_Hidden"));
    EXPECT_EQ(back->GetParam("branch")->GetAsInteger(), 3);
    EXPECT_EQ(back->GetParam("Title")->GetAsString(), "Sales, \"Q1\"");
    EXPECT_EQ(back->EnumItems().Count(), 2);
}

// With nothing to write the result is an empty text, not an empty JSON object.
TEST(prmEnginesPing, NoBagOrNoValuesGiveEmptyText) {
    EXPECT_EQ(JsonOfMiscParams(nullptr, true), "");
    EXPECT_EQ(JsonOfMiscParams(prmClasses::MakeParams(), false), "");
}

// The texts include valid JSON of another shape and an object cut off in the middle. In each case
// the caller gets a bag it can use without a null check.
TEST(prmEnginesPing, TextThatIsNotTheObjectTextGivesAnEmptyBag) {
    for (const char* text :
         {"", "not json", "{", "{\n  \"Objects\" : [\n    {\n      \"Name\": ", "[1, 2]", "\x01\xff"}) {
        SCOPED_TRACE(text);
        std::shared_ptr<IMiscParams> params;
        ASSERT_NO_THROW(params = JsonToMiscParams(text));
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->EnumItems().Count(), 0);
    }
}

// A number in the text stays text even when it is the address of a live variable: read as an
// object it gives null, never a pointer made from the digits.
TEST(prmEnginesPing, AnAddressInTheTextNeverBecomesAnObject) {
    int local = 0;
    const std::string address = std::to_string(reinterpret_cast<uintptr_t>(&local));
    auto items = rtl::New<TJsonDataItems>();
    items->RegisterItem("Session", address, 0);
    std::shared_ptr<IMiscParams> params = JsonToMiscParams(items->JSONString());
    EXPECT_EQ(params->GetParam("Session")->GetAsString(), address);
    EXPECT_EQ(params->GetParam("Session")->GetAsObject(), nullptr);
}

// The top-level domain "invalid" is reserved and never resolves, so the result does not depend on
// the network.
TEST(prmEnginesPing, AnUnresolvableHostIsFalseAndNotLogged) {
    const size_t before = prmClasses::Log()->PendingLines().size();
    EXPECT_FALSE(prmEngines::Ping("no-such-host.invalid", 500));
    EXPECT_EQ(prmClasses::Log()->PendingLines().size(), before);
}

TEST(prmEnginesPing, WithoutAnyIcmpSocketPingIsFalseWithOneLogLine) {
    // A new network namespace starts with its loopback down. The first ping must succeed, which
    // shows that the later failures come from the dropped capability alone.
    OSTEST_IN_NAMESPACES(CLONE_NEWNET, [] {
        if (!ostest::BringLoopbackUp()) return std::string("cannot set lo up");
        if (!prmEngines::Ping("127.0.0.1", 2000)) return std::string("loopback did not answer");
        if (!ostest::DropCapability(CAP_NET_RAW)) return std::string("cannot drop CAP_NET_RAW");
        const size_t before = prmClasses::Log()->PendingLines().size();
        // Gathers the faults as text, so an empty result means success. Two pings fail but one log
        // line is expected: the missing socket is reported once, not at every call.
        std::string failures;
        if (prmEngines::Ping("127.0.0.1", 200)) failures += "answered without a socket\n";
        if (prmEngines::Ping("127.0.0.1", 200)) failures += "answered without a socket\n";
        const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
        if (lines.size() != before + 1)
            failures += "expected one log line, got " + std::to_string(lines.size() - before) + "\n";
        else if (lines.back().find("ICMP socket") == std::string::npos)
            failures += "log line: " + lines.back() + "\n";
        return failures;
    });
}

} // namespace
