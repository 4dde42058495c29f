// The track-and-trace client against the stand-in of the service (an HTTPS
// server on loopback, verified through the trust store, that checks each
// request by its service's schema and the Basic credentials): the login of
// each call, what each operation sends and makes of the answers, packages and
// their checks, faults, refusals and a dropped connection, none of which
// raises.

#include "modules/stock/sfda/sfdaAPP.h"

#include "base/net/kvOpenSSL.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmmd5.h"
#include "framework/params/pmpUtils.h"
#include "modules/stock/sfda/sfdaErrorData.h"
#include "modules/stock/sfda/sfdaSOAPServices.h"
#include "modules/stock/tests/sfdaStandIn.h"
#include "platform/rtl/rtlNetEncoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The separator ends a field of variable length, such as the batch, so that a reader knows where
// the next one starts. It is held as a string to be joined into the codes below.
const std::string kSfdaAppGS(1, gs1GroupSeparator);
// Two packs: a short serial, and a batch and serial of twenty characters.
const std::string kSfdaAppCode1 = "0106281100000010"
                                  "17260131"
                                  "10B7" +
                                  kSfdaAppGS + "219X";
// By the GS1 prefixes: 01 and the GTIN 06281100000027, 17 and the expiry 271231, which is
// 2027-12-31, 10 and the batch, then after the separator 21 and the serial. The serial comes last
// and needs no separator behind it. Its leading zeros belong to it and must come back from the
// service.
const std::string kSfdaAppCode2 = "0106281100000027"
                                  "17271231"
                                  "10LOT-2024-000000001" +
                                  kSfdaAppGS + "2100000000000000000042";
const char* const kSfdaAppUser = "6281100000009whr";
// Holds a colon and Arabic letters on purpose. Basic credentials join user and password with a
// colon, so only the first colon may part them, and the letters have to arrive unharmed.
const char* const kSfdaAppPass = "كلمة:سر-1";
const char* const kSfdaAppWhrGLN = "6281100000009";
const char* const kSfdaAppToGLN = "6281100000016";
// Past 2^53: a reader that goes through a double loses its last digit.
const char* const kSfdaAppTransfer = "4611686018427387905";

// Fills the prescription fields as well as the receiver, so one list serves every movement. The
// order of the packs matters: tests expect the serial 9X at index 0 and the long one at index 1.
std::unique_ptr<TProductList> SfdaAppTwoPacks() {
    auto list = std::make_unique<TProductList>();
    list->GLN = kSfdaAppToGLN;
    list->DOCTORID = "1098765432";
    list->PATIENTNATIONALID = "2123456789";
    list->PRESCRIPTIONID = "1234567";
    list->PRESCRIPTIONDATE = rtl::EncodeDate(2026, 12, 29);
    (void)list->AddProduct(kSfdaAppCode1);
    (void)list->AddProduct(kSfdaAppCode2);
    return list;
}

std::string SfdaAppXSDate(TDateTime vDate) {
    return TXSDate(vDate).NativeToXS();
}

// Taken over the bytes of the archive itself and not over their base64 text, as the checksum of an
// upload is.
std::string SfdaAppMD5(const TBytes& vBytes) {
    return prmmd5::MD5Str(vBytes.data(), static_cast<Cardinal>(vBytes.size()));
}

// A package the stand-in holds beside the uploaded ones.
std::string SfdaAppPackage(const std::string& vTransfer, const TBytes& vFile, const std::string& vMD5Member) {
    // The transfer id goes in without quotes, as a JSON number. vMD5Member is empty or a whole
    // member with its leading comma, so a package can come without a checksum, with a null one or
    // with a wrong one.
    return "{\"transferId\":" + vTransfer + ",\"fromGLN\":\"" + kSfdaAppWhrGLN + "\",\"toGLN\":\"" + kSfdaAppToGLN +
           "\",\"file\":\"" + rtl::Base64Encode(vFile) + "\"" + vMD5Member + "}";
}

// Whether a line of the log holds the text; nothing to check while another
// test holds the log's sink.
bool SfdaAppLogged(const std::string& vText) {
    if (prmClasses::Log()->Logger() != nullptr) return true;
    // A part of a line is enough. Nothing is cleared here, so a text that an earlier call logged
    // is found as well.
    for (const std::string& line : prmClasses::Log()->PendingLines())
        if (line.find(vText) != std::string::npos) return true;
    return false;
}

// Copies the lines into a vector, which the expectations can compare and print as a whole.
std::vector<std::string> SfdaAppLines(const TStrings& vList) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < vList.Count(); ++i)
        lines.push_back(vList[i]);
    return lines;
}

class sfdaAPPStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        kvOpenSSL::InitOpenSSL();
        StandIn = std::make_unique<sfdaTest::TsfdaStandIn>();
        if (!StandIn->Usable()) GTEST_SKIP() << StandIn->Why();
        ASSERT_TRUE(StandIn->Started());
        StandIn->AddLogin(kSfdaAppUser, kSfdaAppPass, kSfdaAppWhrGLN);
    }
    void TearDown() override {
        // Whatever a test made the client send passed its service's checks.
        if (StandIn && StandIn->Started())
            for (const auto& request : StandIn->Requests())
                if (request.Authorized) {
                    // Requests with a refused login are passed over, as nothing is expected of
                    // their form.
                    EXPECT_TRUE(request.Valid) << request.Service << ": " << request.Errors;
                }
    }
    // The one request sent since the last ClearRequests.
    sfdaTest::TsfdaStandInRequest Sent() const {
        // Any count but one fails the test. With none an empty request is returned, so the
        // caller's own checks fail too instead of reading past the end.
        const auto requests = StandIn->Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? sfdaTest::TsfdaStandInRequest{} : requests.back();
    }
    std::unique_ptr<sfdaTest::TsfdaStandIn> StandIn;
    TsfdaApp App{kSfdaAppUser, kSfdaAppPass};
};

} // namespace

TEST(sfdaAPP, TheClientHoldsItsLoginAndMakesATransportPerCall) {
    TsfdaApp app("first", "one");
    // CreateRIO takes the login as it stands at the call, so a transport made from here on has the
    // second user.
    app.SetUser("second");
    app.SetPass("two");
    const std::shared_ptr<THTTPRIO> rio = app.CreateRIO();
    EXPECT_EQ(rio->ClassName(), "TMyHTTPRIO");
    EXPECT_EQ(rio->UserName(), "second");
    // Two calls never share a transport, which is what keeps a broken connection from touching the
    // next call.
    EXPECT_NE(app.CreateRIO(), rio);
    // Its own transport keeps the login it was made with.
    ASSERT_NE(app.RIO(), nullptr);
    EXPECT_EQ(app.RIO()->UserName(), "first");
    EXPECT_EQ(app.RIO()->ClassName(), "THTTPRIO");
    // The reasons a deactivation may carry; the test of deactivations shows that another number is
    // sent as 70.
    EXPECT_EQ(TsfdaApp::DeactiveReasonArr(), (std::array<Integer, 7>{10, 20, 30, 40, 50, 60, 70}));
    app.SetTag(-7);
    app.SetTagData(rio.get());
    EXPECT_EQ(app.Tag(), -7);
    EXPECT_EQ(app.TagData(), rio.get());

    // A known code becomes its Arabic text. Any other text comes back behind "unknown error " and
    // is logged in the same form.
    EXPECT_EQ(TsfdaApp::LogError("10204"), sfdaErrorData::ErrorMsg("10204", "ar"));
    EXPECT_NE(TsfdaApp::LogError("10204").find("المنتج"), std::string::npos);
    EXPECT_EQ(TsfdaApp::LogError("Cannot connect to \"localhost\""), "unknown error Cannot connect to \"localhost\"");
    EXPECT_TRUE(SfdaAppLogged("unknown error Cannot connect to \"localhost\""));
}

TEST(sfdaAPP, APackageIsUnpackedOnlyWithinItsCap) {
    // The text is two bytes, a letter and a carriage return, so a cap of 2 just lets it pass and a
    // cap of 1 is one short.
    const TBytes small = pmpUtils::ZipString("data", "a\r");
    // A sound archive whose entry is not called "data", the only name the client takes.
    TBytes twoEntries = pmpUtils::ZipString("other", "x");
    struct TCase {
        const char* Name;
        TBytes Archive;
        size_t Cap;
        const char* Fault; // a part of it; "" for none
    };
    const TCase cases[] = {
        {"a package", small, 2, ""},
        {"past the cap", small, 1, "unpacks to 2 bytes, more than the 1 allowed"},
        {"another entry", twoEntries, 100, "no entry \"data\""},
        {"no archive", TBytes{'P', 'K', 3, 4, 0, 0}, 100, "no ZIP archive"},
        {"nothing", TBytes{}, 100, "no ZIP archive"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fault is returned as text, empty for none, so the caller can log it without catching
        // anything.
        const std::string fault = sfdaAPP::PackageSizeFault(c.Archive, c.Cap);
        if (*c.Fault == 0)
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.Fault), std::string::npos) << fault;
    }
    // A central directory that claims more than the bytes hold is no archive.
    TBytes cut = small;
    // A ZIP archive keeps its directory at the end. Cutting the tail spoils that while the first
    // bytes still look like an archive.
    cut.resize(cut.size() - 30);
    EXPECT_NE(sfdaAPP::PackageSizeFault(cut), "");
}

TEST(sfdaAPP, ADrugRecordBecomesJsonOfTheFieldsItCarries) {
    drug record;
    record.SetGTIN("06281100000010");
    record.SetDRUGNAME("باراسيتامول 500");
    record.SetDRUGSTATUS(-32768);
    auto price = std::make_unique<TXSDecimal>();
    // The largest value of a Currency, given as text: its 19 digits are more than a double keeps.
    price->XSToNative("922337203685477.5807");
    record.SetPRICE(std::move(price));
    TSoapArray<supplier> suppliers;
    suppliers.Add(std::make_unique<supplier>())->SetGLN(kSfdaAppWhrGLN);
    suppliers.Add(std::make_unique<supplier>())->SetSUPPLIERNAME("مستودع جدة");
    record.SetSUPPLIERLIST(std::move(suppliers));
    const auto json = sfdaAPP::RecordAsJson(record);
    // Fields that were not set are left out and not written as null, in the suppliers too. The
    // order is the record's own: PRICE was set before SUPPLIERLIST and still comes after it. The
    // price is written as a string, which keeps all its digits.
    EXPECT_EQ(pmpClasses::JsonText(json.get()),
              "{\"GTIN\":\"06281100000010\",\"DRUGNAME\":\"باراسيتامول 500\",\"DRUGSTATUS\":-32768,"
              "\"SUPPLIERLIST\":[{\"GLN\":\"6281100000009\"},{\"SUPPLIERNAME\":\"مستودع جدة\"}],"
              "\"PRICE\":\"922337203685477.5807\"}");
}

TEST_F(sfdaAPPStandIn, EachCallSendsTheLoginAsItStandsAtTheCall) {
    StandIn->SetData("dispatches",
                     "{\"D-1\":{\"fromGLN\":\"6281100000023\",\"toGLN\":\"6281100000009\","
                     "\"date\":\"2026-12-28\",\"products\":[{\"GTIN\":\"06281100000010\",\"SN\":\"9X\"}]}}");
    StandIn->SetData("packages", "[" + SfdaAppPackage(kSfdaAppTransfer, pmpUtils::ZipString("data", "x\r"), "") + "]");
    const auto list = SfdaAppTwoPacks();
    struct TCase {
        const char* Service;
        std::function<void(const TsfdaApp&)> Call;
        const char* Path; // a value the request carries, "" for none
        std::string Value;
    };
    // One row for each operation, with a value that shows the list or the code was read right. For
    // example, the 260131 behind prefix 17 of the first pack has to leave as the XD 2026-01-31,
    // and the batch of the second pack as its BN.
    const TCase cases[] = {
        {"AcceptService", [&](const TsfdaApp& a) { (void)a.Accept(*list); }, "request.PRODUCTLIST[0].GTIN",
         "06281100000010"},
        {"ReturnService", [&](const TsfdaApp& a) { (void)a.Return(*list); }, "request.TOGLN", kSfdaAppToGLN},
        {"TransferService", [&](const TsfdaApp& a) { (void)a.Transfer(*list); }, "request.TOGLN", kSfdaAppToGLN},
        {"TransferCancelService", [&](const TsfdaApp& a) { (void)a.TransferCancel(*list); },
         "request.PRODUCTLIST[1].SN", "00000000000000000042"},
        {"DispatchService", [&](const TsfdaApp& a) { (void)a.DispatchList(*list); }, "request.TOGLN", kSfdaAppToGLN},
        {"DispatchCancelService", [&](const TsfdaApp& a) { (void)a.DispatchCancel(*list); },
         "request.PRODUCTLIST[1].BN", "LOT-2024-000000001"},
        {"PharmacySaleService", [&](const TsfdaApp& a) { (void)a.PharmacySale(*list); }, "request.PRESCRIPTIONID",
         "1234567"},
        {"PharmacySaleCancelService", [&](const TsfdaApp& a) { (void)a.PharmacySaleCancel(*list); },
         "request.PRODUCTLIST[0].XD", "2026-01-31"},
        {"AcceptDispatchService", [&](const TsfdaApp& a) { (void)a.DispatchAccept("D-1"); },
         "request.DISPATCHNOTIFICATIONID", "D-1"},
        {"DispatchDetailService", [&](const TsfdaApp& a) { (void)a.DispatchDetail("D-1"); },
         "request.DISPATCHNOTIFICATIONID", "D-1"},
        {"DeactivationService", [&](const TsfdaApp& a) { (void)a.Deactivate(kSfdaAppCode1, 20, "عبوة تالفة"); },
         "request.EXPLANATION", "عبوة تالفة"},
        {"DeactivationCancelService", [&](const TsfdaApp& a) { (void)a.DeactivateCancel(kSfdaAppCode2); },
         "request.PRODUCTLIST[0].GTIN", "06281100000027"},
        {"PackageUploadService", [&](const TsfdaApp& a) { (void)a.PTSUpload(*list); }, "request.TOGLN", kSfdaAppToGLN},
        {"PackageDownloadService", [&](const TsfdaApp& a) { (void)a.PTSDownload(kSfdaAppTransfer); },
         "request.TRANSFERID", kSfdaAppTransfer},
        {"PackageQueryService", [&](const TsfdaApp& a) { (void)a.PTSQuery(kSfdaAppWhrGLN); }, "request.FROMGLN",
         kSfdaAppWhrGLN},
        {"CountryListService", [&](const TsfdaApp& a) { (void)a.CountryList(); }, "", ""},
        {"CityListService", [&](const TsfdaApp& a) { (void)a.CityList(); }, "", ""},
        {"ErrorCodeListService", [&](const TsfdaApp& a) { (void)a.ErrorCodeList(); }, "", ""},
        {"DrugListService", [&](const TsfdaApp& a) { (void)a.DrugList(); }, "request.DRUGSTATUS", "-1"},
    };
    // Made with a login the service does not take, then given the right one.
    TsfdaApp app("stale-user", "stale-pass");
    app.SetUser(kSfdaAppUser);
    app.SetPass(kSfdaAppPass);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Service);
        // Sent expects exactly one request, so those of the case before have to go.
        StandIn->ClearRequests();
        c.Call(app);
        const auto sent = Sent();
        EXPECT_EQ(sent.Service, c.Service);
        // The name of the service stands twice in the path, as in
        // "/ws/AcceptService/AcceptService".
        EXPECT_EQ(sent.Path, std::string("/ws/") + c.Service + "/" + c.Service);
        EXPECT_EQ(sent.User, kSfdaAppUser);
        EXPECT_EQ(sent.Password, kSfdaAppPass);
        EXPECT_TRUE(sent.Authorized);
        EXPECT_TRUE(sent.Valid) << sent.Errors;
        EXPECT_EQ(sent.Answer, "normal");
        if (*c.Path != 0) {
            EXPECT_EQ(sent.Value(c.Path), c.Value);
        }
        // Nothing of the login is in the message.
        EXPECT_EQ(sent.Body.find(kSfdaAppUser), std::string::npos);
    }
    // Back to the stale login: the service refuses it, and the call says so.
    app.SetUser("stale-user");
    StandIn->ClearRequests();
    const auto refused = app.Accept(*list);
    EXPECT_EQ(Sent().User, "stale-user");
    EXPECT_FALSE(Sent().Authorized);
    // rfind from position 0 can match only at the start, so this asks for the prefix; the text
    // behind it varies with the transport.
    EXPECT_EQ(refused->ErrorMessage.rfind("unknown error ", 0), 0u) << refused->ErrorMessage;
    EXPECT_NE(refused->ErrorMessage.find("401"), std::string::npos) << refused->ErrorMessage;
    EXPECT_EQ(refused->NOTIFICATIONID, "");
}

TEST_F(sfdaAPPStandIn, ADeactivationSendsAReasonItTakes) {
    struct TCase {
        Integer Reason;
        const char* Sent;
    };
    // Only a reason of the list goes out as it is. 35 lies between two of them, and 0, -10 and 80
    // lie outside; all four are sent as 70.
    const TCase cases[] = {{35, "70"}, {20, "20"}, {10, "10"}, {70, "70"}, {0, "70"}, {-10, "70"}, {80, "70"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reason);
        StandIn->ClearRequests();
        const auto result = App.Deactivate(kSfdaAppCode1, c.Reason, "");
        const auto sent = Sent();
        EXPECT_EQ(sent.Value("request.DR"), c.Sent);
        // An empty explanation is still sent as an element and not left out.
        EXPECT_TRUE(sent.Has("request.EXPLANATION"));
        EXPECT_EQ(sent.Count("request.PRODUCTLIST"), 1);
        EXPECT_EQ(result->ErrorMessage, "");
        EXPECT_FALSE(result->NOTIFICATIONID.empty());
        ASSERT_EQ(result->Count(), 1);
        EXPECT_EQ(result->Items(0)->SN(), "9X");
    }
    // A control character in the explanation cannot go into XML: the call is
    // refused before anything is sent.
    StandIn->ClearRequests();
    const auto refused = App.Deactivate(kSfdaAppCode1, 20, "a\x01b");
    EXPECT_EQ(refused->ErrorMessage.rfind("unknown error Cannot write the field \"EXPLANATION\"", 0), 0u)
        << refused->ErrorMessage;
    // The fault arises while the message is being written, so the service has seen nothing.
    EXPECT_TRUE(StandIn->Requests().empty());
    // A code without a GTIN sends an empty product list, and gets no packs.
    for (const std::string& code : {std::string("]d2") + kSfdaAppCode1, std::string("219X"), std::string()}) {
        // A symbology prefix such as "]d2" is not stripped, so no GTIN is read behind it. A serial
        // alone and an empty text have none either.
        SCOPED_TRACE(code);
        StandIn->ClearRequests();
        const auto result = App.DeactivateCancel(code);
        const auto sent = Sent();
        EXPECT_TRUE(sent.Has("request.PRODUCTLIST"));
        EXPECT_EQ(sent.Count("request.PRODUCTLIST"), 0);
        EXPECT_TRUE(sent.Valid) << sent.Errors;
        EXPECT_EQ(result->Count(), 0);
        EXPECT_EQ(result->ErrorMessage, "");
    }
}

TEST_F(sfdaAPPStandIn, MovementsReadTheAnswerAndNeverRaise) {
    // Only the second pack is refused. The call itself succeeds, so ErrorMessage stays empty and
    // the refusal shows in that pack's RC and in ItemsError.
    StandIn->SetCode("06281100000027", "10204");
    const auto list = SfdaAppTwoPacks();
    const auto taken = App.Transfer(*list);
    EXPECT_EQ(taken->ErrorMessage, "");
    EXPECT_FALSE(taken->NOTIFICATIONID.empty());
    // The id is a number kept as text: no character other than a digit is in it.
    EXPECT_EQ(taken->NOTIFICATIONID.find_first_not_of("0123456789"), std::string::npos);
    ASSERT_EQ(taken->Count(), 2);
    EXPECT_EQ(taken->Items(0)->RC(), "00000");
    EXPECT_EQ(taken->Items(1)->RC(), "10204");
    EXPECT_EQ(taken->Items(1)->SN(), "00000000000000000042");
    // The expiry went out as an XML date and comes back as the day that 271231 stands for.
    EXPECT_EQ(taken->Items(1)->XD(), rtl::EncodeDate(2027, 12, 31));
    EXPECT_NE(taken->AsJsonText().find("\"ItemsError\":true"), std::string::npos);
    // The caller's list is only read; the result is another list.
    EXPECT_EQ(list->Items(1)->RC(), "");
    EXPECT_EQ(list->NOTIFICATIONID, "");

    struct TCase {
        const char* Name;
        std::function<void()> Answer;
        std::function<void(const TProductList&)> Check;
    };
    const TCase cases[] = {
        {"no notification id", [&] { StandIn->NoNotificationId("TransferService"); },
         [](const TProductList& r) {
             EXPECT_EQ(r.NOTIFICATIONID, "");
             // An answer without an id is no error: the packs are read as usual, and the caller
             // has to look at the id itself.
             EXPECT_EQ(r.ErrorMessage, "");
             EXPECT_EQ(r.Count(), 2);
         }},
        {"a coded fault", [&] { StandIn->Fault("TransferService", "10204"); },
         [](const TProductList& r) {
             EXPECT_EQ(r.ErrorMessage, sfdaErrorData::ErrorMsg("10204", "ar"));
             EXPECT_NE(r.ErrorMessage.find("المنتج"), std::string::npos);
             EXPECT_EQ(r.NOTIFICATIONID, "");
             // A fault carries no packs, so the result is empty and not a copy of the list sent.
             EXPECT_EQ(r.Count(), 0);
         }},
        {"a fault without a code", [&] { StandIn->Fault("TransferService", "Internal failure"); },
         [](const TProductList& r) { EXPECT_EQ(r.ErrorMessage, "unknown error Internal failure"); }},
        {"a dropped connection", [&] { StandIn->Drop("TransferService"); },
         [](const TProductList& r) {
             EXPECT_EQ(r.ErrorMessage.rfind("unknown error ", 0), 0u) << r.ErrorMessage;
             // The prefix "unknown error " is 14 characters long, so a reason must follow it.
             EXPECT_GT(r.ErrorMessage.size(), 14u);
             EXPECT_EQ(r.NOTIFICATIONID, "");
         }},
        {"a status", [&] { StandIn->Status("TransferService", 503); },
         [](const TProductList& r) {
             EXPECT_EQ(r.ErrorMessage.rfind("unknown error ", 0), 0u) << r.ErrorMessage;
             EXPECT_NE(r.ErrorMessage.find("503"), std::string::npos) << r.ErrorMessage;
         }},
        {"an answer that cannot be read",
         [&] {
             // The day comes first and is parted by dots, which is no XML date. The whole answer
             // is given up with an error; no half-read pack comes back.
             StandIn->Raw("TransferService", "<TransferServiceResponse><PRODUCTLIST><PRODUCT><XD>31.12.2027"
                                             "</XD></PRODUCT></PRODUCTLIST></TransferServiceResponse>");
         },
         [](const TProductList& r) { EXPECT_EQ(r.ErrorMessage.rfind("unknown error Cannot read", 0), 0u); }},
        {"another element", [&] { StandIn->Raw("TransferService", "<AcceptServiceResponse/>"); },
         [](const TProductList& r) { EXPECT_NE(r.ErrorMessage, ""); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Answer();
        // Declared outside the macro, whose statement has a scope of its own, so the result can be
        // checked afterwards.
        std::unique_ptr<TProductList> result;
        EXPECT_NO_THROW(result = App.Transfer(*list));
        ASSERT_NE(result, nullptr);
        c.Check(*result);
        // Whatever the caller is told has to be found in the log too.
        if (!result->ErrorMessage.empty()) {
            EXPECT_TRUE(SfdaAppLogged(result->ErrorMessage));
        }
    }
    // Each call has its own transport: a dropped call leaves the next one whole.
    StandIn->Answer("TransferService", "{\"answer\":\"drop\",\"times\":1}");
    EXPECT_NE(App.Transfer(*list)->ErrorMessage, "");
    EXPECT_EQ(App.Transfer(*list)->ErrorMessage, "");
    // No service host: the call cannot start, and says so.
    const std::string host = sfdaSOAP::ServiceHost();
    sfdaSOAP::SetServiceHost("");
    const auto nowhere = App.Accept(*list);
    sfdaSOAP::SetServiceHost(host);
    EXPECT_EQ(nowhere->ErrorMessage, "unknown error Cannot call \"AcceptService\": no service host is set");
}

TEST_F(sfdaAPPStandIn, APeerOutsideTheTrustStoreGetsNothing) {
    kvtest::TempDir other;
    const std::string foreign = kvtest::MakeSelfSigned(other, "other", "/CN=Other CA", "DNS:other.test").Cert;
    // OpenSSL takes its default trust file from this variable, which has to be set by now, since a
    // string cannot be made from null. The value is copied because setenv may overwrite what
    // getenv points to.
    const std::string trusted = std::getenv("SSL_CERT_FILE");
    ::setenv("SSL_CERT_FILE", foreign.c_str(), 1);
    const auto result = App.Accept(*SfdaAppTwoPacks());
    ::setenv("SSL_CERT_FILE", trusted.c_str(), 1);
    EXPECT_EQ(result->ErrorMessage.rfind("unknown error ", 0), 0u) << result->ErrorMessage;
    // The handshake fails before any request is written, so the login does not reach a server that
    // is not trusted.
    EXPECT_TRUE(StandIn->Requests().empty());
    // With its CA trusted again the same client reaches it.
    EXPECT_EQ(App.Accept(*SfdaAppTwoPacks())->ErrorMessage, "");
    // Only the second call arrived, which shows the first left nothing behind.
    EXPECT_EQ(StandIn->Requests().size(), 1u);
}

TEST_F(sfdaAPPStandIn, APharmacySaleSendsThePrescription) {
    const auto list = SfdaAppTwoPacks();
    EXPECT_EQ(App.PharmacySale(*list)->ErrorMessage, "");
    const auto sale = Sent();
    EXPECT_EQ(sale.Value("request.TOGLN"), kSfdaAppToGLN);
    EXPECT_EQ(sale.Value("request.DOCTORID"), "1098765432");
    EXPECT_EQ(sale.Value("request.PATIENTNATIONALID"), "2123456789");
    EXPECT_EQ(sale.Value("request.PRESCRIPTIONDATE"), "2026-12-29");
    EXPECT_EQ(sale.Count("request.PRODUCTLIST"), 2);

    StandIn->ClearRequests();
    TProductList empty;
    empty.GLN = "0000000000000";
    empty.PRESCRIPTIONID = "77";
    const auto cancelled = App.PharmacySaleCancel(empty);
    const auto cancel = Sent();
    EXPECT_EQ(cancel.Value("request.TOGLN"), "0000000000000");
    // With no packs the product list is left out altogether, unlike in DeactivateCancel, which
    // sends an empty one. The prescription number alone names the sale.
    EXPECT_FALSE(cancel.Has("request.PRODUCTLIST"));
    EXPECT_EQ(cancelled->ErrorMessage, "");
    EXPECT_EQ(cancelled->Count(), 0);
}

TEST_F(sfdaAPPStandIn, PackagesGoUpAndComeBackWhole) {
    // Texts that are no transfer id call nothing.
    for (const char* id : {"", "ab", "0", "00", " "}) {
        SCOPED_TRACE(id);
        // Zero is no transfer id however it is written, nor are letters or blanks. The answer is
        // an empty text, as for a failed download.
        EXPECT_EQ(App.PTSDownload(id), "");
    }
    EXPECT_TRUE(StandIn->Requests().empty());

    const auto list = SfdaAppTwoPacks();
    const auto first = App.PTSUpload(*list);
    EXPECT_EQ(first->ErrorMessage, "");
    // The stand-in's first transfer id, 2^53 + 2, kept to its last digit.
    EXPECT_EQ(first->NOTIFICATIONID, "9007199254740994");
    // An upload answers with an id and a checksum only; the packs are not repeated.
    EXPECT_EQ(first->Count(), 0);
    const auto upload = Sent();
    // The checksum is worked out again from the archive in the request, so it belongs to the bytes
    // that were really sent.
    EXPECT_EQ(first->MD5CHECKSUM, SfdaAppMD5(rtl::Base64Decode(upload.Value("request.FILE"))));
    // The way back undoes the base64 and the ZIP and must give the very text the list was packed
    // from.
    EXPECT_EQ(App.PTSDownload(first->NOTIFICATIONID), list->PackageText());

    TProductList one;
    one.GLN = kSfdaAppToGLN;
    (void)one.AddProduct(kSfdaAppCode2);
    const auto second = App.PTSUpload(one);
    // This one is 2^53 + 3, an odd number that a double cannot hold, so reading it as one would
    // show here.
    EXPECT_EQ(second->NOTIFICATIONID, "9007199254740995");
    StandIn->ClearRequests();
    const auto lines = App.PTSQuery(kSfdaAppWhrGLN);
    const auto query = Sent();
    // Only the sender is given: the receiver goes out empty, all packages are asked for, and the
    // span is the last 30 days up to today.
    EXPECT_EQ(query.Value("request.TOGLN"), "");
    EXPECT_EQ(query.Value("request.GETALL"), "true");
    EXPECT_EQ(query.Value("request.STARTDATE"), SfdaAppXSDate(rtl::Date() - 30));
    EXPECT_EQ(query.Value("request.ENDDATE"), SfdaAppXSDate(rtl::Date()));
    const std::string today = TXSDateHelper::Format(TXSDate(rtl::Date()));
    // A line is sender, receiver, transfer id, date and checksum, with two spaces between them, in
    // the order of the uploads.
    EXPECT_EQ(SfdaAppLines(*lines), (std::vector<std::string>{
                                        std::string(kSfdaAppWhrGLN) + "  " + kSfdaAppToGLN + "  9007199254740994  " +
                                            today + "  " + first->MD5CHECKSUM,
                                        std::string(kSfdaAppWhrGLN) + "  " + kSfdaAppToGLN + "  9007199254740995  " +
                                            today + "  " + second->MD5CHECKSUM,
                                    }));
    // Another sender's packages are not listed.
    EXPECT_EQ(App.PTSQuery("6281100000030")->Count(), 0);
}

TEST_F(sfdaAPPStandIn, ADownloadThatFailsItsChecksOrItsCapGivesNothing) {
    const std::string text = "0106281100000010172601311" + kSfdaAppGS + "219X\r";
    const TBytes package = pmpUtils::ZipString("data", text);
    const std::string md5 = SfdaAppMD5(package);
    // The same checksum in capitals, for hex digits have to match in either case.
    std::string upper = md5;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // One byte past the cap, all alike: a small archive that unpacks big.
    const TBytes bomb = pmpUtils::ZipString("data", std::string(sfdaAPP::MaxPackageText + 1, '0'));
    // More than 67 million equal digits pack into less than 200000 bytes. The size of a download
    // says nothing about its text, so the cap has to be set on the unpacked size.
    ASSERT_LT(bomb.size(), 200000u);
    // 71 has no checksum, 72 has it in capitals, 73 has null, 74 a wrong one, 75 goes one byte
    // past the cap and 76 is no archive. No package 79 is held. A checksum that is absent or null
    // is not a failure; only one that differs is.
    StandIn->SetData("packages", "[" + SfdaAppPackage("71", package, "") + "," +
                                     SfdaAppPackage("72", package, ",\"md5\":\"" + upper + "\"") + "," +
                                     SfdaAppPackage("73", package, ",\"md5\":null") + "," +
                                     SfdaAppPackage("74", package, ",\"md5\":\"0123456789abcdef0123456789abcdef\"") +
                                     "," + SfdaAppPackage("75", bomb, "") + "," +
                                     SfdaAppPackage("76", TBytes{'n', 'o', ' ', 'z', 'i', 'p'}, "") + "]");
    struct TCase {
        const char* Transfer;
        std::string Text;
        const char* Logged;
    };
    const TCase cases[] = {
        {"71", text, ""},
        {"72", text, ""},
        {"73", text, ""},
        {"74", "", "Cannot read the package of transfer 74: its bytes do not match the MD5 checksum"},
        {"75", "", "Cannot read the package of transfer 75: its entry \"data\" unpacks to 67108865 bytes"},
        {"76", "", "Cannot read the package of transfer 76: it is no ZIP archive"},
        {"79", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Transfer);
        std::string got;
        EXPECT_NO_THROW(got = App.PTSDownload(c.Transfer));
        // A failed check gives an empty text and never a part of the package; the reason is found
        // only in the log.
        EXPECT_EQ(got, c.Text);
        if (*c.Logged != 0) {
            EXPECT_TRUE(SfdaAppLogged(c.Logged));
        }
    }
    // The stand-in knows no transfer 79: its code's text is logged.
    EXPECT_EQ(StandIn->Requests().back().Answer, "fault");
    EXPECT_TRUE(SfdaAppLogged(sfdaErrorData::ErrorMsg("20008", "ar")));
}

TEST_F(sfdaAPPStandIn, ADispatchIsReadBackAndAccepted) {
    const auto list = SfdaAppTwoPacks();
    // The star sets the code for every pack, whatever its GTIN.
    StandIn->SetCode("*", "00000");
    const auto sent = App.DispatchList(*list);
    // Stops here on failure, since all that follows needs the id of this dispatch.
    ASSERT_EQ(sent->ErrorMessage, "");
    const auto detail = App.DispatchDetail(sent->NOTIFICATIONID);
    EXPECT_EQ(detail->ErrorMessage, "");
    // In the list that was sent GLN is the receiver; in the list read back it is the sender, taken
    // from FROMGLN.
    EXPECT_EQ(detail->GLN, kSfdaAppWhrGLN);
    EXPECT_EQ(detail->NOTIFICATIONID, sent->NOTIFICATIONID);
    // In a list read back this field carries the date of the dispatch, not that of a prescription.
    EXPECT_EQ(detail->PRESCRIPTIONDATE, rtl::Date());
    ASSERT_EQ(detail->Count(), 2);
    EXPECT_EQ(detail->Items(1)->GTIN(), "06281100000027");
    const auto accepted = App.DispatchAccept(sent->NOTIFICATIONID);
    EXPECT_EQ(accepted->ErrorMessage, "");
    EXPECT_FALSE(accepted->NOTIFICATIONID.empty());
    // Accepting is a notification of its own, with its own id, so the two must not be mixed up.
    EXPECT_NE(accepted->NOTIFICATIONID, sent->NOTIFICATIONID);
    EXPECT_EQ(accepted->Count(), 2);
    // A dispatch the service does not know.
    EXPECT_EQ(App.DispatchDetail("404")->ErrorMessage, sfdaErrorData::ErrorMsg("11819", "ar"));
    // An answer without a date reads as none.
    StandIn->Raw("DispatchDetailService", "<AcceptDispatchNotificationServiceResponse><FROMGLN>6281100000023"
                                          "</FROMGLN></AcceptDispatchNotificationServiceResponse>");
    const auto undated = App.DispatchDetail("D-9");
    EXPECT_EQ(undated->ErrorMessage, "");
    EXPECT_EQ(undated->GLN, "6281100000023");
    // A missing date leaves the field at 0 and is no error, so a caller has to test for 0 before
    // showing it.
    EXPECT_EQ(undated->PRESCRIPTIONDATE, 0);
}

TEST_F(sfdaAPPStandIn, TheReferenceListsAreReadIntoLines) {
    EXPECT_EQ(SfdaAppLines(*App.CountryList()),
              (std::vector<std::string>{"SA=المملكة العربية السعودية", "AE=الإمارات العربية المتحدة"}));
    // The region code stands before the equals sign and repeats for each city of the region, as 1
    // does here, so a look-up by it cannot tell Riyadh from Al-Kharj.
    EXPECT_EQ(SfdaAppLines(*App.CityList()),
              (std::vector<std::string>{"1=الرياض 101 الرياض", "1=الرياض 102 الخرج", "2=مكة المكرمة 201 جدة"}));
    // The log writes spaces around the equals sign, so this is not the text of the line in the
    // list.
    EXPECT_TRUE(SfdaAppLogged("2 = مكة المكرمة 201 جدة"));
    // The key is the code and the language, as in "10204@en". An equals sign in the description
    // stays, since the line is split at the first one. A code without descriptions, like 20008,
    // gives no line at all.
    StandIn->SetData("errorCodes", "[{\"code\":\"10204\",\"descriptions\":[[\"en\",\"Sold = gone\"],[\"ar\","
                                   "\"تم بيعه\"]]},{\"code\":\"20008\",\"descriptions\":[]}]");
    const auto codes = App.ErrorCodeList();
    EXPECT_EQ(SfdaAppLines(*codes), (std::vector<std::string>{"10204@en=Sold = gone", "10204@ar=تم بيعه"}));
    EXPECT_EQ(codes->Values("10204@ar"), "تم بيعه");
    EXPECT_TRUE(SfdaAppLogged("10204@en = Sold = gone"));

    const auto drugs = App.DrugList();
    // Stops here if the list is empty, as the checks below read item 0.
    ASSERT_EQ(drugs->Count(), 1);
    EXPECT_EQ(TJSONValueHelper::GetAsString(drugs->Item(0), "DRUGNAME"), "باراسيتامول 500");
    EXPECT_EQ(TJSONValueHelper::GetAsInteger(drugs->Item(0), "DRUGSTATUS"), 1);
    // Read as text, the price keeps its closing zero, which a number would lose.
    EXPECT_EQ(TJSONValueHelper::GetAsString(drugs->Item(0), "PRICE"), "12.50");
    EXPECT_EQ(TJSONValueHelper::GetAsString(drugs->Item(0), "SUPPLIERLIST[1].GLN"), "6281100000016");
    EXPECT_TRUE(SfdaAppLogged("\"GTIN\":\"06281100000010\""));

    // A failing look-up gives an empty list and raises nothing.
    StandIn->Drop("*");
    std::unique_ptr<TStringList> none;
    EXPECT_NO_THROW(none = App.CountryList());
    EXPECT_EQ(none->Count(), 0);
    // An empty list can thus mean a failed call as well as nothing to list, and the caller cannot
    // tell which from the list alone.
    EXPECT_EQ(App.DrugList()->Count(), 0);
    EXPECT_EQ(App.PTSQuery(kSfdaAppWhrGLN)->Count(), 0);
}
