// Where an e-invoicing agent reaches its portal and whether the portal
// answers: the address an agent keeps (https:// only; the default when it
// keeps none), the gateway the portal client uses while an agent works, the
// options form storing an address only when it differs from the default and
// refusing one that is not https://, and the check of an address against
// python's HTTP server on loopback and against a closed port, its answer
// shown on a screen in Arabic and English without the screen waiting for it.

#include "modules/stock/einvoice/stcEInvoiceForms.h"
#include "modules/stock/einvoice/stcEInvoicePortal.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkAppEvents.h"

#include "testing/kvPythonHttpServer.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using stcEInvoicePortal::TPortalAnswer;

// A loopback port that nothing listens on: bound, then closed again.
int ClosedPort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to pick a free port; getsockname below then reads back which one it
    // chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    // The chosen port overwrites the 0 in address, in network byte order, hence the ntohs. If
    // either call fails, port stays 0 and that is what the caller gets.
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(sock);
    return port;
}

// An empty argument leaves its key out altogether, so the result stands for an agent that never
// kept that setting, not one that kept an empty text.
TManagedParams Agent(const std::string& vGateway, const std::string& vPortal) {
    TManagedParams params;
    if (!vGateway.empty()) params.Force(stcEInvoicePortal::GatewayKey).SetAsString(vGateway);
    if (!vPortal.empty()) params.Force("_Portal").SetAsString(vPortal);
    return params;
}

TEST(stcEInvoicePortal, AnAgentKeepsAnHttpsAddressAndOtherwiseUsesTheDefault) {
    // The function returns the reason for refusing, so an empty text means the address is
    // accepted.
    EXPECT_EQ(stcEInvoicePortal::GatewayRefusal(""), "") << "none: the default";
    EXPECT_EQ(stcEInvoicePortal::GatewayRefusal("https://portal.example:8443/"), "");
    // The scheme is matched without regard to case.
    EXPECT_EQ(stcEInvoicePortal::GatewayRefusal("HTTPS://portal.example"), "");
    // The list covers other schemes, no scheme at all, the right scheme with no host after it, and
    // a space inside the address.
    for (const char* refused : {"http://portal.example/", "ftp://portal.example/", "https://", "portal.example",
                                "https://portal.example/ x", "file:///etc/passwd"}) {
        SCOPED_TRACE(refused);
        EXPECT_NE(stcEInvoicePortal::GatewayRefusal(refused), "") << "the secret never goes in the clear";
    }
    // The default is asked for and not written out, so these expectations follow it if it changes.
    const std::string standard = prmEInvoices::ZatcaGateway();
    struct TCase {
        const char *Gateway, *Portal, *Address;
    };
    // Portal 0 or none leads to developer-portal, 1 to simulation and 2 to core. The kept address
    // comes once without and once with a final slash, and both must give exactly one slash before
    // the path. The last case keeps a plain http address, which is passed over for the default.
    const TCase cases[] = {
        {"", "", "e-invoicing/developer-portal/"},
        {"", "1", "e-invoicing/simulation/"},
        {"https://portal.example:8443", "2", "e-invoicing/core/"},
        {"https://portal.example:8443/", "0", "e-invoicing/developer-portal/"},
        {"http://portal.example/", "1", "e-invoicing/simulation/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Gateway) + " " + c.Portal);
        TManagedParams params = Agent(c.Gateway, c.Portal);
        // The cases with an https address all share one host and port, so a single expected prefix
        // serves them. For the third case, portal 2, that prefix is followed by e-invoicing/core/.
        const bool own = std::string(c.Gateway).starts_with("https://");
        EXPECT_EQ(stcEInvoicePortal::PortalAddress(params),
                  (own ? std::string("https://portal.example:8443/") : standard) + c.Address);
    }
}

TEST(stcEInvoicePortal, TheClientSendsToTheAgentsGatewayWhileTheAgentWorks) {
    const std::string standard = prmEInvoices::ZatcaGateway();
    {
        TManagedParams params = Agent("https://portal.example/", "1");
        // The gateway changes for as long as this object lives, so it has to be a named local.
        const stcEInvoicePortal::TGatewayScope scope(params);
        EXPECT_EQ(prmEInvoices::PortalAPI(1), "https://portal.example/e-invoicing/simulation/");
        TManagedParams none;
        // A nested scope for an agent without an address changes nothing: the gateway in force
        // remains the one the outer scope set.
        const stcEInvoicePortal::TGatewayScope inner(none);
        EXPECT_EQ(prmEInvoices::ZatcaGateway(), "https://portal.example/") << "an agent without one: the default";
    }
    // Both scopes have ended here, the inner one first, and the gateway read before them has to be
    // back.
    EXPECT_EQ(prmEInvoices::ZatcaGateway(), standard) << "given back";
}

TEST(stcEInvoicePortal, TheCheckTellsAnAnsweringServerFromAClosedPortWithinItsDeadline) {
    // The folder served is empty, so a request for any path in it gets a 404.
    const kvtest::TempDir folder;
    const kvtest::TPythonHttpServer server(folder.Path().string());
    ASSERT_TRUE(server.Running());
    const TPortalAnswer answered = stcEInvoicePortal::CheckPortal(server.BaseURL() + "/e-invoicing/core/");
    EXPECT_TRUE(answered.Answered) << answered.Reason;
    EXPECT_EQ(answered.Status, 404) << "any status is an answer";
    QElapsedTimer took;
    // Started after the first check, so only the attempt on the closed port is timed.
    took.start();
    const TPortalAnswer closed =
        stcEInvoicePortal::CheckPortal("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 1000);
    EXPECT_FALSE(closed.Answered);
    // Without an answer there is no HTTP status, so it stays 0 and Reason carries the explanation.
    EXPECT_EQ(closed.Status, 0);
    EXPECT_NE(closed.Reason, "");
    // The check was given 1000 as its limit; 5000 ms leaves room for a slow machine and still
    // catches a check that hangs.
    EXPECT_LT(took.elapsed(), 5000);
}

// What a test left open, closed (a test skipped early has no application).
void FreeTheForms() {
    // Takes the first form until none is left, so forms abandoned by a failed ASSERT go too.
    if (Application() != nullptr)
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
}

// A screen that holds the portal's address and answer, as the e-invoicing screen does.
class TPortalScreen : public TstcForm {
public:
    TPortalScreen() {
        SetName("PortalScreen");
        SetCaption(prmLangs::_("الفوترة الالكترونية"));
        // The direction is set before the status is placed, and MirrorForReading below reads it
        // again.
        if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
        Status.Place(this, 8, 8, 600, 130);
        SetClientSize(616, 70);
        // Mirroring comes last, once the controls are placed and the client size is set, so it
        // works on the finished layout.
        vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    }
    ~TPortalScreen() override {
        BeforeDestruction();
        // Members are destroyed after this body, so the status lets go of the screen while both
        // still exist.
        Status.Detach();
    }
    std::string ClassName() const override { return "TPortalScreen"; }
    TstcPortalStatus Status;
};

// The status's answer, the loop running meanwhile; false after 10 seconds.
bool WaitForAnswer(TstcPortalStatus& vStatus) {
    QElapsedTimer waiting;
    waiting.start();
    // Ends on the answer or after 10000 ms, whichever comes first, so a lost answer fails the test
    // and does not hang it.
    while (vStatus.Checking() && waiting.elapsed() < 10000) {
        prmdbformtest::Drain();
        tkAppEvents::Idle();
        QThread::msleep(10);
    }
    // Asks the status and not the timer, so an answer that arrived in the last round still counts.
    return !vStatus.Checking();
}

// Answers and Silent are the captions expected in that language. The test adds " (HTTP 404)" to
// Answers, while Silent is compared as it is.
struct TPortalShownCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
    const char* Answers;
    const char* Silent;
};

// These tests need an application but no firm database, so the fixture stands on plain gtest.
class TPortalShownTest : public ::testing::TestWithParam<TPortalShownCase> {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }
    void TearDown() override { FreeTheForms(); }
    kvtest::ScopedUserFolders User;
    kvtest::TempDir Dir;
};

TEST_P(TPortalShownTest, TheScreenShowsTheAddressAndWhetherItAnswersInTheUsersLanguage) {
    const TPortalShownCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    // A folder apart from Dir, which receives the languages and the pictures; this one stays empty
    // so that the server answers 404.
    const kvtest::TempDir folder;
    const kvtest::TPythonHttpServer server(folder.Path().string());
    ASSERT_TRUE(server.Running());

    auto* screen = TprmForm::CreateModal<TPortalScreen>();
    EXPECT_EQ(screen->Status.AddressEdit.LabelText(), c.RightToLeft ? "عنوان البوابة" : "Portal address");
    int answers = 0;
    // Counts the answers that reach the screen, which shows how many checks were really carried
    // through.
    screen->Status.OnAnswer = [&](const TPortalAnswer&) { ++answers; };
    const std::string address = server.BaseURL() + "/e-invoicing/developer-portal/";
    screen->Status.Check(address);
    // The screen shows the address at once and does not wait for the answer.
    EXPECT_EQ(screen->Status.AddressEdit.Text(), address);
    EXPECT_EQ(screen->Status.StateLbl.Caption(), c.RightToLeft ? "جار الاتصال بالبوابة" : "Reaching the portal");
    // Asking again for the address still being checked starts no second check, so the count below
    // is 1 and not 2.
    screen->Status.Check(address);
    ASSERT_TRUE(WaitForAnswer(screen->Status));
    EXPECT_EQ(answers, 1) << "the address being checked is checked once";
    EXPECT_EQ(screen->Status.StateLbl.Caption(), std::string(c.Answers) + " (HTTP 404)");
    vqetest::SaveShownPicture(*screen, Dir, std::string("einvoice-portal-answers-") + c.Suffix + ".png");

    // Another address replaces the first in the edit, and the caption has no HTTP status because
    // nothing answered.
    const std::string closed = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/e-invoicing/core/";
    screen->Status.Check(closed);
    ASSERT_TRUE(WaitForAnswer(screen->Status));
    EXPECT_EQ(screen->Status.AddressEdit.Text(), closed);
    EXPECT_EQ(screen->Status.StateLbl.Caption(), c.Silent);
    vqetest::SaveShownPicture(*screen, Dir, std::string("einvoice-portal-silent-") + c.Suffix + ".png");

    // A screen closed while its check runs waits for the worker, and nothing of it runs later.
    screen->Status.Check(address);
    Application()->FreeForm(screen);
    // Gives an answer left waiting the chance to arrive, so that the count below would show it.
    prmdbformtest::Drain();
    // One answer from the first address and one from the closed port; the check under way when the
    // screen was freed adds none.
    EXPECT_EQ(answers, 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, TPortalShownTest,
                         ::testing::Values(TPortalShownCase{"Arabic", true, "rtl", "البوابة تجيب", "البوابة لا تجيب"},
                                           TPortalShownCase{"English", false, "ltr", "The portal answers",
                                                            "The portal does not answer"}),
                         [](const ::testing::TestParamInfo<TPortalShownCase>& vInfo) {
                             return std::string(vInfo.param.Language);
                         });

// The options form on the bill writer's firm: the address typed is kept only
// when it is not the default, and OK refuses one that is not https://.
class TPortalOptionsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The seeded settings have no gateway, so the address the form shows has to come from the
        // default.
        Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgParams\") values "
            "('agent-1', 'ZatcaEInvoice', 'المركز الرئيسي', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored("{\"CompanyName\":\"شركة النور\",\"_Portal\":1}")).str() +
            ")");
    }
    void TearDown() override {
        FreeTheForms();
        TstcWriterFirmTest::TearDown();
    }
    // A missing key reads as an empty text, so "" here means that no address is kept.
    std::string StoredGateway() {
        TManagedParams params(stcClasses::EInvoiceParamsText(
            Sql("select \"EnvgParams\" from \"EinvAgents\" where \"EnvgUUID\" = 'agent-1'")));
        return params.Find(stcEInvoicePortal::GatewayKey).AsString();
    }
};

TEST_F(TPortalOptionsTest, TheFormKeepsAnAddressOnlyWhenItIsNotTheDefaultAndRefusesPlainHttp) {
    const std::string standard = prmEInvoices::ZatcaGateway();
    vqetest::OnDialog<TEditZatcaOptionsForm>([&](TEditZatcaOptionsForm& Form) {
        EXPECT_EQ(Form.GatewayEdit.Text(), standard) << "an agent without one shows the default";
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(stcEInvoiceForms::DoEditZatcOptions("agent-1"));
    EXPECT_EQ(StoredGateway(), "") << "the default is not kept: a later default applies";

    // Collects message boxes from here on. The first dialog is already over, so the single message
    // expected below can only come from the refused address.
    const prmtablegridtest::TBoxerScope boxer;
    bool stayed = false;
    vqetest::OnDialog<TEditZatcaOptionsForm>([&](TEditZatcaOptionsForm& Form) {
        // The second handler is registered before this one presses OK, so it is ready to meet the
        // same form once the refusal has kept it open.
        Form.GatewayEdit.SetText("http://portal.example/");
        // After the refused OK the form is still there, its edits kept.
        vqetest::OnDialog<TEditZatcaOptionsForm>(
            [&](TEditZatcaOptionsForm& Again) {
                stayed = Again.Visible() && Again.GatewayEdit.Text() == "http://portal.example/";
                // The address is corrected before the second OK; with the old one the form would
                // be refused again and the call would not return.
                Again.GatewayEdit.SetText("https://portal.example:8443/");
                Again.SetModalResult(mrOk);
            },
            200);
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(stcEInvoiceForms::DoEditZatcOptions("agent-1"));
    EXPECT_TRUE(stayed) << "the refused address kept the form open";
    // An ASSERT, because the next line reads the first message and needs it to exist.
    ASSERT_EQ(boxer.Boxer->Messages.size(), 1u);
    EXPECT_EQ(boxer.Boxer->Messages[0], stcEInvoicePortal::GatewayRefusal("http://portal.example/"));
    EXPECT_EQ(StoredGateway(), "https://portal.example:8443/");
}

} // namespace
