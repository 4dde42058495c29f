#include "framework/objects/prmClasses.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

using namespace prmClasses;

namespace {

TprmConnectionInfo FullRecord() {
    TprmConnectionInfo info;
    info.DBName = "erp";
    info.DBHost = "db.example.test";
    info.DBPort = "5433";
    info.DBUserName = "clerk";
    info.DBPassword = "s3cret \"pw\"";
    info.UserName = "أحمد";
    info.UseSSL = true;
    info.SimpleConnection = true;
    info.AppGuid = "{0B8E3C2A-5F1D-4A7E-9C63-2D4F8A1B6E90}";
    info.Language = "ar";
    info.IgnoreVersion = true;
    info.DBService = false;
    info.DBServicePort = "9090";
    return info;
}

void ExpectSameFields(const TprmConnectionInfo& a, const TprmConnectionInfo& b) {
    EXPECT_EQ(a.DBName, b.DBName);
    EXPECT_EQ(a.DBHost, b.DBHost);
    EXPECT_EQ(a.DBPort, b.DBPort);
    EXPECT_EQ(a.DBUserName, b.DBUserName);
    EXPECT_EQ(a.DBPassword, b.DBPassword);
    EXPECT_EQ(a.UserName, b.UserName);
    EXPECT_EQ(a.UseSSL, b.UseSSL);
    EXPECT_EQ(a.SimpleConnection, b.SimpleConnection);
    EXPECT_EQ(a.AppGuid, b.AppGuid);
    EXPECT_EQ(a.Language, b.Language);
    EXPECT_EQ(a.DBService, b.DBService);
    EXPECT_EQ(a.DBServicePort, b.DBServicePort);
}

std::string Tool(const std::vector<std::string>& args, const std::string& input) {
    int status = 0;
    std::string output = kvtest::RunTool(args, input, status);
    EXPECT_EQ(status, 0) << args[0];
    return output;
}

std::string Hex(const TBytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (Byte b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace

TEST(prmClassesConnection, JsonKeepsKeyOrderAndOnlyTheEncipheredPassword) {
    const TprmConnectionInfo info = FullRecord();
    const std::string json = info.GeJsonData();
    EXPECT_EQ(json.find(info.DBPassword), std::string::npos);
    EXPECT_EQ(json.find("s3cret"), std::string::npos);
    EXPECT_EQ(json.find("IgnoreVersion"), std::string::npos);
    EXPECT_NE(json.find("\n  \"DBName\""), std::string::npos) << json; // indented by 2

    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq missing";
    EXPECT_EQ(Tool({"jq", "-c", "keys_unsorted"}, json),
              "[\"DBName\",\"DBHost\",\"DBPort\",\"DBUserName\",\"DBPassword\",\"UserName\",\"UseSSL\","
              "\"SimpleConnection\",\"AppGuid\",\"Language\",\"DBService\",\"DBServicePort\"]\n");
    const std::string password = Tool({"jq", "-j", ".DBPassword"}, json);
    EXPECT_EQ(password.rfind(prmEncryptHeader, 0), 0u) << password;
    EXPECT_EQ(prmTextDecrypt(password), info.DBPassword);
    EXPECT_EQ(Tool({"jq", "-j", ".UserName, \" \", .UseSSL, \" \", .DBService"}, json), "أحمد true false");
}

TEST(prmClassesConnection, Base64FormIsUtf16JsonThatToolsRead) {
    if (!kvtest::HaveTool("base64") || !kvtest::HaveTool("iconv") || !kvtest::HaveTool("jq"))
        GTEST_SKIP() << "base64, iconv or jq missing";
    const TprmConnectionInfo info = FullRecord();
    const std::string base64 = info.GeAsBase64();
    const std::string utf16 = Tool({"base64", "-d"}, base64);
    const std::string json = Tool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8"}, utf16);
    // The enciphered password takes a fresh nonce each time: the rest is the same text.
    EXPECT_EQ(Tool({"jq", "del(.DBPassword)"}, json), Tool({"jq", "del(.DBPassword)"}, info.GeJsonData()));
    TprmConnectionInfo read;
    read.SetJsonData(json);
    EXPECT_EQ(read.DBPassword, info.DBPassword);
    EXPECT_EQ(Tool({"jq", "-j", ".DBName, \"@\", .DBHost, \":\", .DBPort"}, json), "erp@db.example.test:5433");
}

TEST(prmClassesConnection, RoundTripsRestoreEveryField) {
    const TprmConnectionInfo info = FullRecord();
    TprmConnectionInfo fromJson;
    fromJson.SetJsonData(info.GeJsonData());
    ExpectSameFields(fromJson, info);
    EXPECT_FALSE(fromJson.IgnoreVersion); // never carried

    TprmConnectionInfo fromBase64;
    fromBase64.Load(info.GeAsBase64());
    ExpectSameFields(fromBase64, info);

    const auto bag = MakeParams();
    info.Save(bag.get());
    EXPECT_EQ(bag->ItemOfName("DBPassword")->GetAsString(), info.DBPassword); // the bag holds it plain
    TprmConnectionInfo fromBag;
    fromBag.Load(bag.get());
    ExpectSameFields(fromBag, info);
}

TEST(prmClassesConnection, MissingBooleanKeysTakeTheirDefaults) {
    TprmConnectionInfo only;
    only.DBName = "erp";
    only.UseSSL = true;
    only.DBService = true;
    const std::string json = only.GeJsonData();
    EXPECT_EQ(json, "{\n  \"DBName\": \"erp\",\n  \"UseSSL\": true,\n  \"SimpleConnection\": false,\n"
                    "  \"DBService\": true\n}");

    TprmConnectionInfo target = FullRecord();
    target.SetJsonData(R"({"DBName":"x","UseSSL":"maybe"})");
    EXPECT_EQ(target.DBName, "x");
    EXPECT_EQ(target.DBHost, "");
    EXPECT_EQ(target.DBPassword, "");
    EXPECT_FALSE(target.UseSSL);
    EXPECT_FALSE(target.SimpleConnection);
    EXPECT_TRUE(target.DBService);
    EXPECT_TRUE(target.IgnoreVersion); // left as it was
}

TEST(prmClassesConnection, TextThatIsNoObjectChangesNothing) {
    const TprmConnectionInfo before = FullRecord();
    for (std::string_view text : {"", "not json", "[1,2]", "\"DBName\"", "{\"DBName\":"}) {
        SCOPED_TRACE(text);
        TprmConnectionInfo info = before;
        info.SetJsonData(text);
        ExpectSameFields(info, before);
    }
}

TEST(prmClassesConnection, PlainPasswordRaisesAndKeepsTheRecord) {
    const TprmConnectionInfo before = FullRecord();
    TprmConnectionInfo info = before;
    EXPECT_THROW(info.SetJsonData(R"({"DBName":"other","DBPassword":"not enciphered"})"), ECipherException);
    ExpectSameFields(info, before);
}

TEST(prmClassesConnection, EmptyTextClearsToTheDefaults) {
    TprmConnectionInfo info = FullRecord();
    info.Load("");
    EXPECT_EQ(info.DBName, "");
    EXPECT_EQ(info.DBPassword, "");
    EXPECT_EQ(info.DBServicePort, "");
    EXPECT_FALSE(info.UseSSL);
    EXPECT_TRUE(info.SimpleConnection);
    EXPECT_TRUE(info.DBService);
    EXPECT_TRUE(info.IgnoreVersion);
}

TEST(prmClassesConnection, SaveWithoutDatabaseLeavesTheBag) {
    TprmConnectionInfo info = FullRecord();
    info.DBName.clear();
    const auto bag = MakeParams();
    bag->AddValue("other", TValue::From(std::string("kept")));
    info.Save(bag.get());
    EXPECT_EQ(bag->EnumItems().Count(), 1);
    EXPECT_FALSE(bag->IsExist("DBHost"));
}

TEST(prmClassesConnection, BagBooleansReadAsTheRecordSays) {
    const auto bag = MakeParams();
    bag->AddValue("DBName", TValue::From(std::string("erp")));
    bag->AddValue("SimpleConnection", TValue::From(std::string("unreadable")));
    TprmConnectionInfo info;
    info.Load(bag.get());
    EXPECT_FALSE(info.UseSSL);
    EXPECT_TRUE(info.SimpleConnection);
    EXPECT_TRUE(info.DBService);
    bag->AddValue("DBService", TValue::From(false));
    bag->AddValue("UseSSL", TValue::From(true));
    info.Load(bag.get());
    EXPECT_TRUE(info.UseSSL);
    EXPECT_FALSE(info.DBService);
}

TEST(prmClassesConnection, TlvPayloads) {
    struct Case {
        std::vector<std::string> values;
        std::string hex;
    };
    const Case cases[] = {
        {{"ABC", "", "x"}, "0103414243030178"},
        {{" ABC\t", "\r\n", "x "}, "0103414243030178"},
        {{"ب"}, "0102d8a8"}, // an Arabic letter is two bytes
        {{}, ""},
        {{"", " "}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(Hex(prmBase64Decode(prmTextTLV(c.values))), c.hex);
    }
    EXPECT_EQ(prmTextTLV(std::vector<std::string>{"ABC", "", "x"}), "AQNBQkMDAXg=");
    // Byte values keep their blanks and control bytes; empty ones are left out.
    EXPECT_EQ(Hex(prmBase64Decode(prmBytesTLV({std::string(" \0\n", 3), "", "\x7f"}))), "010320000a03017f");
}

TEST(prmClassesConnection, TlvOfTextTakesItsLines) {
    struct Case {
        std::string_view text;
        std::string hex;
    };
    const Case cases[] = {
        {"ABC\nx", "0103414243020178"},
        {"ABC\r\nx", "0103414243020178"},
        {"ABC\rx\r\n", "0103414243020178"},
        {"ABC\n\nx", "0103414243030178"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Hex(prmBase64Decode(prmTextTLV(c.text))), c.hex);
    }
}

TEST(prmClassesConnection, TlvReadsBackWithXxd) {
    if (!kvtest::HaveTool("base64") || !kvtest::HaveTool("xxd")) GTEST_SKIP() << "base64 or xxd missing";
    const std::string bytes = Tool({"base64", "-d"}, prmTextTLV(std::vector<std::string>{"ABC", "", "x"}));
    EXPECT_EQ(Tool({"xxd", "-p"}, bytes), "0103414243030178\n");
}

TEST(prmClassesConnection, TlvReadsBackWhatItWrote) {
    using TFields = std::vector<std::pair<int, std::string>>;
    const std::string key("\x30\x56\x00\x10", 4); // bytes, a zero among them
    EXPECT_EQ(prmReadTLV(prmBytesTLV({"ABC", "", key, std::string(255, 'z')})),
              (TFields{{1, "ABC"}, {3, key}, {4, std::string(255, 'z')}}));
    EXPECT_EQ(prmReadTLV(prmTextTLV(std::vector<std::string>{"\xd8\xa8", "x"})), (TFields{{1, "\xd8\xa8"}, {2, "x"}}));
    EXPECT_EQ(prmReadTLV(""), TFields{});
    // base64 of 01 03 41 42: the value ends before its three bytes.
    struct Case {
        const char *text, *error;
    } refused[] = {
        {"AQNBQg==", "Cannot read \"QR payload\": field 1 is cut short"},
        {"AQ==", "Cannot read \"QR payload\": field 1 is cut short"},
        {"AQNB*g==", "Cannot read \"QR payload\": Invalid Base64 text"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        try {
            (void)prmReadTLV(c.text);
            ADD_FAILURE() << "read";
        } catch (const EprmException& E) {
            EXPECT_EQ(E.Message(), c.error);
        }
    }
}

TEST(prmClassesConnection, TlvRefusesWhatOneByteCannotHold) {
    const std::string longest(255, 'a');
    const std::string payload = prmTextTLV(std::vector<std::string>{longest});
    const TBytes bytes = prmBase64Decode(payload);
    ASSERT_EQ(bytes.size(), 257u);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_THROW((void)prmTextTLV(std::vector<std::string>{longest + "a"}), EprmException);
    EXPECT_THROW((void)prmTextTLV(std::vector<std::string>{std::string(254, 'x') + "ب"}), EprmException); // 256 bytes

    std::vector<std::string> many(255, "v");
    EXPECT_EQ(prmBase64Decode(prmTextTLV(many)).size(), 255u * 3);
    many.push_back("v");
    EXPECT_THROW((void)prmTextTLV(many), EprmException);
}
