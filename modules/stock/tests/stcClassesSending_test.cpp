// Sending bills to phones on the bill writer's firm of the test PostgreSQL
// (stcWriterFirm.h): the gateway is the loopback peer tests/stcFilerPeer.py,
// the print report the bills report registered as "repBilPrint", and the
// customer 501 a contact with two phones. Bill ids past 32 bits.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcSendingFirm.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/tests/prmWebPeer.h"
#include "framework/params/pmpClassesPool.h"

#include "base/commons/kvDON.h"
#include "base/net/kvBase64.h"
#include "base/net/tests/kvTlsTesting.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace {

// Above 2^32 = 4294967296: an ID cut to 32 bits on the way would turn into 705032705 and match
// none of the texts below, which spell the number out.
constexpr Int64 stcsndFirstBill = 5000000001LL;

using TstcSendingTest = stctest::TstcSendingFirmTest;

TEST_F(TstcSendingTest, ABillGoesOncePerPhoneAsOnePdfAndOnlyOnce) {
    const Int64 bill = Sale(stctest::kindSale, stctest::accCustomer, true);
    ASSERT_EQ(bill, stcsndFirstBill);
    ASSERT_TRUE(Agent->UploadBill(bill));
    // Each entry is phone, error flag and gateway key; a refused phone has no key.
    EXPECT_EQ(Uploads(), "0501234567|false|k-1 0501234569|true|")
        << "the gateway's refusal of one phone is kept in its own row and does not stop the other";
    EXPECT_EQ(Sql("select concat_ws('|', \"UpsAgent\", \"UpsGuid\", \"UpsID\", \"UpsNumber\") from \"Uploads\" "
                  "where \"UpsKey\" = 'k-1'"),
              "vqFiler|Bills|5000000001|32");
    EXPECT_EQ(Sql("select \"UpsData\" from \"Uploads\" where \"UpsIsError\""), "رقم غير صحيح");
    EXPECT_NE(Sql("select \"UpsMessage\" from \"Uploads\" where \"UpsKey\" = 'k-1'").find("فاتورتكم 7001"),
              std::string::npos);

    const std::vector<std::unique_ptr<TDON_Value>> posts = Posts(2);
    ASSERT_EQ(posts.size(), 2u);
    std::string files[2];
    for (size_t i = 0; i < 2; ++i) {
        // The body is itself JSON carried as a string inside the recorded request, so it is parsed
        // a second time. Its file field is the path of the upload as the peer saved it, which lets
        // the bytes be compared.
        std::unique_ptr<TDON_Value> body = kvDON::JsonParseValueString(posts[i]->FindItem("body")->ToString(), {});
        EXPECT_EQ(body->FindItem("name")->ToString(), "bill_7001.pdf");
        EXPECT_EQ(body->FindItem("data")->ToString(), "{\"Guid\":\"Bills\",\"Muniment\":32,\"ID\":5000000001}");
        std::ifstream saved(body->FindItem("file")->ToString(), std::ios::binary);
        files[i].assign(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(files[0], files[1]) << "one PDF for both phones";
    ASSERT_FALSE(files[0].empty());
    const kvtest::TempDir dir;
    const std::string pdf = dir.File("sent.pdf");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before pdfinfo opens it.
    std::ofstream(pdf, std::ios::binary) << files[0];
    int status = -1;
    const std::string info = kvtest::RunTool({"pdfinfo", pdf}, status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_TRUE(TmpIsEmpty()) << "the temporary PDF and its folder are gone";

    // The repeated call adds no row, so the phone refused the first time is not tried again
    // either.
    EXPECT_FALSE(Agent->UploadBill(bill));
    EXPECT_EQ(Log->CountOf("Bill is Sent [5000000001]"), 1);
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "2");
}

// Over HTTPS the gateway is reached only when its certificate chains to a
// trusted authority (the test's own, given as the default trust file).
TEST_F(TstcSendingTest, OverHttpsABillGoesOnlyToAGatewayOfATrustedCertificate) {
    if (!kvtest::HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
    const kvtest::TempDir dir;
    const kvtest::ChainFiles chain = kvtest::MakeChain(dir);
    // An authority that has no part in the gateway's chain: the send then fails for lack of trust
    // and not for lack of a trust file.
    const kvtest::CertFiles stranger = kvtest::MakeSelfSigned(dir, "stranger", "/CN=Stranger CA", "DNS:stranger.test");
    prmwebtest::TWebPeer tls("tests/stcFilerPeer.py", chain.Leaf.Cert, chain.Leaf.Key);
    ASSERT_TRUE(tls.Started());
    Gateway("firm", "https://localhost:" + tls.Port());
    const char* old = std::getenv("SSL_CERT_FILE");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
    const std::string oldTrust = old != nullptr ? old : "";
    const Int64 bill = Sale(stctest::kindSale, stctest::accCustomer, true);

    ::setenv("SSL_CERT_FILE", stranger.Cert.c_str(), 1);
    EXPECT_TRUE(Agent->UploadBill(bill)) << "the send was attempted";
    EXPECT_EQ(Uploads(), "0501234567|true| 0501234569|true|") << "no phone is sent to an untrusted gateway";
    EXPECT_EQ(Sql("select count(*) from \"Uploads\" where \"UpsKey\" <> ''"), "0");

    // Without this the error rows of the first attempt would still be in the table when the second
    // result is read.
    Run("delete from \"Uploads\"");
    ::setenv("SSL_CERT_FILE", chain.CA.Cert.c_str(), 1);
    EXPECT_TRUE(Agent->UploadBill(bill));
    // The variable belongs to the whole process, so it is put back before the results are checked;
    // later tests would otherwise run with the test's authority as their trust file.
    if (oldTrust.empty())
        ::unsetenv("SSL_CERT_FILE");
    else
        ::setenv("SSL_CERT_FILE", oldTrust.c_str(), 1);
    EXPECT_EQ(Uploads(), "0501234567|false|k-1 0501234569|true|");
    std::unique_ptr<TDON_Value> request = tls.NextRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->FindItem("method")->ToString(), "POST") << "the first request the peer saw is the trusted one";
}

TEST_F(TstcSendingTest, BillsOutsideTheListAreRefusedAndSendNothing) {
    const Int64 open = Sale(stctest::kindSale, stctest::accCustomer, false);
    const Int64 unsent = Sale(stctest::kindRoundSale, stctest::accCustomer, true);
    const Int64 noPhone = Sale(stctest::kindSale, stctest::accSupplier, true);
    struct TCase {
        const char* Name;
        Int64 ID;
    } const cases[] = {{"not locked", open},
                       {"a kind that is not sent", unsent},
                       {"no phone", noPhone},
                       {"no such bill", 9007199254740993LL}};
    // The log text contains the bill's own ID, so each case must produce exactly one line of its
    // own. 9007199254740993 is 2^53 + 1, which a double cannot hold: passed through one it would
    // end in 992 and not be found.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Agent->UploadBill(c.ID));
        EXPECT_EQ(Log->CountOf("Bill invalid [" + std::to_string(c.ID) + "]"), 1);
    }
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "0");

    // Settings without a password send nothing either.
    Transaction().Start();
    TvqFilerClient client(Transaction());
    client.Pass.clear();
    client.Save(Transaction());
    Transaction().Commit();
    // Locked, of a kind that is sent and with a customer who has phones, this bill would go out
    // under complete settings, so the refusal can be traced to the missing password.
    const Int64 locked = Sale(stctest::kindSale, stctest::accCustomer, true);
    EXPECT_FALSE(Agent->UploadBill(locked));
    EXPECT_EQ(Log->CountOf("Invalid vqFilerClientOptions"), 1);
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "0");
}

TEST_F(TstcSendingTest, WithoutTheResendRightABillIsNotSentAgain) {
    const Int64 bill = Sale(stctest::kindSale, stctest::accCustomer, true);
    // Never stored: the object serves to get the name under which a rule grants rights on this
    // bill kind.
    std::unique_ptr<TSaleBillMuniment> kind = rtl::New<TSaleBillMuniment>();
    kind->SetID(stctest::kindSale);
    Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
        "values ('seller', 'seller', false, '" +
        vqeSessions::HashPassword("pw") + "', '[{\"Name\":\"" + kind->SeedName() +
        "\",\"Security\":2},{\"Name\":\"repBilPrint.pmrPDFPrintViewer\",\"Security\":2}]')");
    // The seller may print the bill's PDF (the viewer right of the print's seed), not send it again.
    LogInAs("seller");
    // A failed ASSERT inside LogInAs leaves only that helper, so the test has to stop itself.
    if (HasFatalFailure()) return;
    // UploadBill refuses this user even the first send, whereas UploadReport below refuses from
    // the second send on.
    EXPECT_FALSE(Agent->UploadBill(bill));
    EXPECT_EQ(Log->CountOf("Bill send not allowed [5000000001]"), 1);

    // The grids call UploadReport directly: it checks the right itself once the bill was sent.
    TvqfuData data = TvqfuData::Create(bill);
    // Create sets the ID alone; kind, voucher, number, report and guid have to follow before the
    // record is valid.
    data.Mun = stctest::kindSale;
    data.RefID = std::stoll(Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(bill)));
    data.MunNumber = "INV-7";
    data.RepName = "repBilPrint";
    data.BondGuid = "Bills";
    const TvqFilerClient client(Transaction());
    EXPECT_EQ(Agent->UploadReport(client, data), "k-1") << "a first send needs no resend right";
    EXPECT_EQ(Agent->UploadReport(client, data), "");
    // One line came from UploadBill and one from the second UploadReport; the two rows in Uploads
    // are the two phones of the first.
    EXPECT_EQ(Log->CountOf("Bill send not allowed [5000000001]"), 2);
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "2");
}

TEST_F(TstcSendingTest, AnEInvoicedKindWaitsForItsReportAndBadDataIsRefused) {
    const Int64 bill = Sale(stctest::kindSale, stctest::accCustomer, true);
    // This option makes the kind e-invoiced. It is set on the agent's own kind object and not in
    // the database, so it takes effect for the upload below at once.
    Agent->FindBilMuniment(stctest::kindSale)->Options()->SetAsString("EnvgUUID", "agent-1");
    TvqfuData data = TvqfuData::Create(bill);
    data.Mun = stctest::kindSale;
    data.RefID = std::stoll(Sql("select \"VouID\" from \"Vouchers\" where \"VouRefID\" = " + std::to_string(bill)));
    data.MunNumber = "../../etc/passwd";
    data.RepName = "repBilPrint";
    data.BondGuid = "Bills";
    const TvqFilerClient client(Transaction());
    EXPECT_EQ(Agent->UploadReport(client, data), "");
    EXPECT_EQ(Log->CountOf("not reported"), 1);
    EXPECT_TRUE(TmpIsEmpty()) << "no file made";
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "0");

    Run("insert into \"EInvoices\" (\"EinvRefID\", \"EinvRefMuniment\", \"EinvReported\") values (" +
        std::to_string(bill) + ", 32, true)");
    EXPECT_EQ(Agent->UploadReport(client, data), "k-1");
    const std::vector<std::unique_ptr<TDON_Value>> posts = Posts(1);
    ASSERT_EQ(posts.size(), 1u);
    // Each dot and slash becomes an underscore: the six characters ../../ give six, after the one
    // that follows bill, so seven stand before etc_passwd.
    EXPECT_EQ(kvDON::JsonParseValueString(posts[0]->FindItem("body")->ToString(), {})->FindItem("name")->ToString(),
              "bill_______etc_passwd.pdf")
        << "the number kept to a plain file name";

    struct TCase {
        const char* Name;
        std::function<void(TvqfuData&)> Change;
        const char* Logged;
    } const cases[] = {
        {"no voucher", [](TvqfuData& D) { D.RefID = 0; }, "Invalid Data:{\"ID\":5000000001,\"Mun\":32,\"RefID\":0"},
        {"no number", [](TvqfuData& D) { D.MunNumber.clear(); }, "Invalid Data:"},
        {"a kind that is no bill kind", [](TvqfuData& D) { D.Mun = 999; }, "Invalid BillMunimentOptions"},
    };
    // The result is empty for every refusal, so the log has to tell the reason. Counts are
    // compared with those before the call because the texts overlap: the line of the first case
    // also contains the "Invalid Data:" that the second looks for.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqfuData changed = data;
        c.Change(changed);
        const Integer before = Log->CountOf(c.Logged);
        EXPECT_EQ(Agent->UploadReport(client, changed), "");
        EXPECT_EQ(Log->CountOf(c.Logged), before + 1);
    }
    EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "2");
}

TEST_F(TstcSendingTest, TheTemporaryPdfGoesAlsoWhenAnUploadRaises) {
    // A phone longer than the log's column: its Uploads row cannot be written.
    Phones(501, {std::string(70, '5')});
    const Int64 bill = Sale(stctest::kindSale, stctest::accCustomer, true);
    // Cleanup written as a plain step after the upload would be skipped by this exception, so it
    // has to happen on the way out as well.
    EXPECT_ANY_THROW((void)Agent->UploadBill(bill));
    EXPECT_TRUE(TmpIsEmpty());
}

TEST(stcClassesSending, TheDataRecordAndTheFileName) {
    TvqfuData data = TvqfuData::Create(9007199254740993LL);
    // An ID alone is not enough to send. GID leaves out the parts that are missing: here it holds
    // the ID only, and once guid and kind are set it takes the full form below.
    EXPECT_FALSE(data.Valid());
    EXPECT_TRUE(data.Invalid());
    EXPECT_EQ(data.GID(), "{\"ID\":9007199254740993}");
    EXPECT_EQ(TvqfuData().GID(), "");
    data.Mun = 32;
    data.RefID = 7;
    data.RepName = "repBilPrint";
    data.MunNumber = "INV-1";
    data.BondGuid = "Bills";
    EXPECT_TRUE(data.Valid());
    EXPECT_FALSE(data.Invalid());
    EXPECT_EQ(data.GID(), "{\"Guid\":\"Bills\",\"Muniment\":32,\"ID\":9007199254740993}");
    // Replacement works byte by byte: the Arabic letter and digit take two bytes each in UTF-8, so
    // two characters give four underscores. Latin letters, digits, minus and underscore stay, and
    // an empty number falls back to "bill".
    struct TCase {
        const char *Number, *Stem;
    } const cases[] = {
        {"INV-2026_7", "INV-2026_7"}, {"", "bill"}, {"../x", "___x"}, {"a/b\\c d", "a_b_c_d"}, {"ف١", "____"}};
    for (const TCase& c : cases)
        EXPECT_EQ(stcClasses::UploadFileStem(c.Number), c.Stem) << c.Number;
}

// --- statuses ----------------------------------------------------------------------------------

class TstcUploadStatusesTest : public TstcSendingTest {
public:
    // The work runs in the pool, and the true returned here does not tell how it ends: it comes
    // also when the job then finds the stamp current, misses the lock or fails. The wait is needed
    // before log and tables are read.
    void Refresh() {
        EXPECT_TRUE(Agent->UploadUpdateStatuses());
        ASSERT_TRUE(pmpClasses::poolServices().WaitForIdle(20000));
    }
    // Takes at most one request from the peer per call and returns 1 if it was a status request,
    // otherwise 0.
    Integer StatusGets() {
        Integer count = 0;
        // The peer's lines are read up to the last one written: one GET per refresh.
        for (std::unique_ptr<TDON_Value> request; (request = Peer->NextRequest()) != nullptr;) {
            if (request->FindItem("path")->ToString().ends_with("/statuses")) ++count;
            break;
        }
        return count;
    }
};

TEST_F(TstcUploadStatusesTest, StatusesAndRepliesAreStoredOnceAMinuteByOneSession) {
    // The job keeps the minute it ran in and runs again 60 s after that minute began: two refreshes
    // a few seconds apart meet "already updated" only within one minute, so they start early in one.
    for (int waited = 0; std::stoi(Sql("select extract(second from now())::integer")) >= 45 && waited < 20; ++waited)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    Run("insert into \"Uploads\" (\"UpsAgent\", \"UpsGuid\", \"UpsID\", \"UpsNumber\", \"UpsCode\", \"UpsKey\") values "
        "('vqFiler', 'Bills', 5000000001, 32, '0501234567', 'k-1')");
    Refresh();
    EXPECT_EQ(StatusGets(), 1);
    EXPECT_EQ(Sql("select \"UpsStatus\" from \"Uploads\" where \"UpsKey\" = 'k-1'"), "2");
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"InbAgent\", \"InbSID\", \"InbCode\", \"InbMessage\", "
                  "\"InbDate\"), ' ') from \"Inbounds\""),
              "vqFiler|sid-9007199254740993|0501234567|شكراً، وصلت الفاتورة|2026-03-05 10:15:00")
        << "a reply received twice is stored once";
    // The stamp has no seconds, which is why a second refresh in the same minute finds it current.
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegGuid\" = 'System' and \"RegName\" = "
                  "'UploadLastUpdate' and \"RegValue\" ~ '^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$'"),
              "1");

    Refresh();
    EXPECT_EQ(Log->CountOf("already updated"), 1);

    // An older stamp, but another session holds the lock -95.
    Run("update \"Registry\" set \"RegValue\" = '2020-01-01 00:00' where \"RegName\" = 'UploadLastUpdate'");
    {
        // With the old stamp the minute rule lets the job through, so the lock is what stops it.
        std::unique_ptr<TkvcSQLTransaction> other = Admin->CreateTransaction();
        other->Start();
        // This lock is held until its transaction ends, so the refresh has to run before the
        // Rollback. The job does not wait for the lock: it logs the failure and gives up.
        std::unique_ptr<TkvcSQLCommand> lock = other->CreateCommand("select pg_advisory_xact_lock(-95, -1)");
        (void)lock->Execute(true);
        Refresh();
        EXPECT_EQ(Log->CountOf("Lock Fail"), 1);
        other->Rollback();
    }
    // The session that missed the lock must leave the stamp alone; otherwise the next refresh
    // would count as done although nothing was fetched.
    EXPECT_EQ(Sql("select \"RegValue\" from \"Registry\" where \"RegName\" = 'UploadLastUpdate'"), "2020-01-01 00:00");
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = 'UploadLastUpdate'"), "1");

    // A batch with one item that cannot be stored is written not at all.
    Gateway("broken");
    // The stamp is still the old one, so this refresh runs without another reset.
    Refresh();
    EXPECT_EQ(StatusGets(), 1);
    EXPECT_EQ(Sql("select \"UpsStatus\" from \"Uploads\" where \"UpsKey\" = 'k-1'"), "2");
    EXPECT_EQ(Sql("select count(*) from \"Inbounds\""), "1");
    // The job fails in the pool and not in the caller, so the log is where the failure shows.
    EXPECT_EQ(Log->CountOf("Upload statuses:"), 1);
    EXPECT_EQ(Sql("select count(*) from \"Registry\" where \"RegName\" = 'UploadLastUpdate'"), "1")
        << "the stamp is replaced, not added";
}

} // namespace
