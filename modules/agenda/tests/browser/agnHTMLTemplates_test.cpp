// The HTML template editor on a real engine, TinyMCE run from js/tinymce
// beside the program, on a firm database of the test PostgreSQL: the body
// handed to the editor as it is stored (quotes, backslashes and a script end
// included), the class's variables in the Insert menu, Apply and Close of the
// File menu, warnings that do not block, and the editor's pictures in both
// reading directions. The engine needs a display: ctest runs this program
// under xvfb-run; without a display or without the engine in the build the
// tests say so and are skipped.
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnEditEmail.h"
#include "modules/agenda/agnHTMLTemplates.h"
#include "modules/agenda/agnSeeds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeWebBrowser.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// The engine, the font library and the desktop bus keep caches and
// connections until the process ends, which the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libQt6WebEngineCore.so\n";
}

// The engine's network service runs in this process and frees some of its
// objects through a base of another size (the engine's own code); that one
// check is off for this program.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

// Declared weak: present only in a sanitized build.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// The leak check runs once the tests are done, while the engine's threads
// wait idle, not while they are torn down at the process's end.
class TagnEditorLeakCheckFirst : public ::testing::Environment {
public:
    void TearDown() override {
        if (!__lsan_do_leak_check) return;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        __lsan_do_leak_check();
    }
};
::testing::Environment* const sAgnEditorLeakCheck = ::testing::AddGlobalTestEnvironment(new TagnEditorLeakCheckFirst);

// Before the application exists: the engine's processes without the kernel
// sandbox (the tests may run as root), on the display xvfb-run gives.
const bool sAgnEditorEnvironment = [] {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    if (std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kv-no-session-bus", 0);
    return true;
}();

#define KV_REQUIRE_EDITOR_PAGE()                                                                                       \
    if (!vqeWebBrowser::Available() || !std::getenv("DISPLAY"))                                                        \
    GTEST_SKIP() << "the HTML editor needs Qt WebEngine and a display: none in this build or run"

// The accounting notices' variables, as their plug-in registers them.
const std::vector<std::string> sAgnEditorClass20 = {"ID",      "RefID", "MunNumber", "MunName", "Date",  "AltDate",
                                                    "Account", "Email", "Balance",   "Value",   "Report"};

void AgnEditorRegisterNotices() {
    static const bool registered = [] {
        agnClasses::CreateHtplVariable(20, sAgnEditorClass20);
        return true;
    }();
    (void)registered;
}

// Runs the application's events until vDone or 30 s.
bool AgnEditorUntil(const std::function<bool()>& vDone) {
    QElapsedTimer timer;
    timer.start();
    while (!vDone()) {
        if (timer.elapsed() > 30000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// The editor's content and state as the page holds them.
constexpr const char* sAgnEditor = "tinymce.get(\"htmlEdit\")";

class TagnHTMLEditorTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        if (IsSkipped()) return;
        AgnEditorRegisterNotices();
        ASSERT_NE(agnAgent(), nullptr);
        User = Session->UserID();
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind vKind, const std::string& Text, bool& Response) {
                Warnings.push_back(std::to_string(int(vKind)) + ":" + Text);
                Response = true;
            });
    }
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }
    // Waits until the editor is up and was handed the body.
    static void WaitReady(TagnHTMLTemplatesForm& vForm) {
        ASSERT_TRUE(AgnEditorUntil([&] {
            return vForm.BodySent() &&
                   vForm.Browser.EvalJS("String(typeof agnReady !== \"undefined\" && agnReady)") == "true";
        })) << "the editor did not come up; the log:\n"
            << vqetest::LogFrom(0);
    }
    // Runs vAct on the shown editor once it is up.
    static void OnEditor(std::function<void(TagnHTMLTemplatesForm&)> vAct) {
        vqetest::OnDialog<TagnHTMLTemplatesForm>([vAct](TagnHTMLTemplatesForm& Form) {
            WaitReady(Form);
            if (::testing::Test::HasFatalFailure()) return;
            vAct(Form);
        });
    }
    // Chooses an entry of the editor's menus as a user would.
    static void Choose(TagnHTMLTemplatesForm& vForm, const std::string& vItem) {
        vForm.Browser.ExecJS(std::string(sAgnEditor) + ".menuItems." + vItem + ".onclick();");
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }

    Integer User = 0;
    std::vector<std::string> Warnings;
};

TEST_F(TagnHTMLEditorTest, TheBodyReachesTheEditorAsStoredAndNoTextOfItRunsAsScript) {
    KV_REQUIRE_EDITOR_PAGE();
    const std::string body = "<p dir=\"rtl\">قال \"نعم\" و 'لا'، المسار C:\\temp\\new</p>"
                             "</script><script>console.log(\"close\");</script>"
                             "<p>O'Brien \\ \"quoted\"</p>";
    TagnHTMLTemplate htmlTemplate(0, 20, 0, "إشعار بالرصيد", body);
    OnEditor([&](TagnHTMLTemplatesForm& Form) {
        EXPECT_EQ(Form.NameEdit.Text(), "إشعار بالرصيد");
        EXPECT_EQ(Form.Browser.EvalJS("agnBody"), body) << "the page got the body as it is stored";
        const std::string inner = Form.Browser.EvalJS(std::string(sAgnEditor) + ".getBody().innerHTML");
        EXPECT_NE(inner.find("قال \"نعم\" و 'لا'، المسار C:\\temp\\new"), std::string::npos) << inner;
        EXPECT_NE(inner.find("O'Brien \\ \"quoted\""), std::string::npos) << inner;
        EXPECT_EQ(Form.Browser.EvalJS("document.title"), "Quill Pretty Editor Demo");
        EXPECT_EQ(Form.Browser.EvalJS("String(" + std::string(sAgnEditor) + ".plugins.fullscreen.isFullscreen())"),
                  "true");
        // The script inside the body wrote nothing: the form stays open.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 500)
            QCoreApplication::processEvents();
        EXPECT_TRUE(Form.Visible());
        EXPECT_EQ(Form.ModalResult(), mrNone);
        Choose(Form, "agnApply");
    });
    EXPECT_TRUE(agnHTMLTemplates::DoEditHtmlTemplate(&htmlTemplate));
    EXPECT_TRUE(Warnings.empty());
    const std::string saved = Sql("select \"HtplBody\" from \"HTMLTemplates\"");
    EXPECT_NE(saved.find("قال \"نعم\" و 'لا'، المسار C:\\temp\\new"), std::string::npos) << saved;
    EXPECT_EQ(saved, htmlTemplate.Body());
    EXPECT_EQ(Sql("select \"HtplClass\" || '|' || \"HtplUser\" || '|' || \"HtplName\" from \"HTMLTemplates\""),
              "20|" + std::to_string(User) + "|إشعار بالرصيد");
}

TEST_F(TagnHTMLEditorTest, TheInsertMenuOffersTheClassesVariablesInOrder) {
    KV_REQUIRE_EDITOR_PAGE();
    std::vector<std::string> titles;
    for (const std::string& name : sAgnEditorClass20)
        titles.push_back(prmLangs::_(name));
    std::string expected = "[";
    for (const std::string& title : titles)
        expected += (expected.size() > 1 ? ",\"" : "\"") + title + "\"";
    expected += "]";
    TagnHTMLTemplate htmlTemplate(0, 20, 0, "n", "");
    OnEditor([&](TagnHTMLTemplatesForm& Form) {
        const std::string editor = sAgnEditor;
        EXPECT_EQ(Form.Browser.EvalJS("JSON.stringify(" + editor +
                                      ".menuItems.agnVariables.menu.map(function (m) { return m.text; }))"),
                  expected);
        EXPECT_EQ(Form.Browser.EvalJS(editor + ".menuItems.agnVariables.context"), "insert");
        EXPECT_EQ(Form.Browser.EvalJS(editor + ".menuItems.agnApply.context + ' ' + " + editor +
                                      ".menuItems.agnClose.context"),
                  "file file");
        // The eighth (Email), then the last (Report), at the cursor.
        Form.Browser.ExecJS(editor + ".focus(); " + editor + ".menuItems.agnVariables.menu[7].onclick(); " + editor +
                            ".menuItems.agnVariables.menu[10].onclick();");
        EXPECT_EQ(Form.Browser.EvalJS(editor + ".getContent({format: \"text\"})"), "%Email%%Report%");
        Choose(Form, "agnClose");
    });
    EXPECT_FALSE(agnHTMLTemplates::DoEditHtmlTemplate(&htmlTemplate)) << "Close cancels";
    EXPECT_EQ(Sql("select count(*) from \"HTMLTemplates\""), "0");

    TagnHTMLTemplate plain(0, 10, 0, "n", "");
    OnEditor([&](TagnHTMLTemplatesForm& Form) {
        EXPECT_EQ(Form.Browser.EvalJS("typeof " + std::string(sAgnEditor) + ".menuItems.agnVariables"), "undefined")
            << "class 10 registers no variable";
        Choose(Form, "agnClose");
    });
    EXPECT_FALSE(agnHTMLTemplates::DoEditHtmlTemplate(&plain));
}

TEST_F(TagnHTMLEditorTest, AnEmptyNameAndBodyWarnButDoNotBlockSaving) {
    KV_REQUIRE_EDITOR_PAGE();
    OnEditor([&](TagnHTMLTemplatesForm& Form) {
        EXPECT_EQ(Form.NameEdit.Text(), "");
        Choose(Form, "agnApply");
    });
    EXPECT_TRUE(agnHTMLTemplates::DoEditHtmlTemplate(10));
    EXPECT_EQ(Warnings,
              (std::vector<std::string>{std::to_string(int(vkWarning)) + ":" + prmLangs::_("agenda->msgEmptyName") +
                                        "\r" + prmLangs::_("agenda->msgEmptyEmail")}));
    EXPECT_EQ(Sql("select \"HtplClass\" || '|' || \"HtplUser\" || '|[' || coalesce(\"HtplName\", '') || '|' || "
                  "coalesce(\"HtplBody\", '') || ']' from \"HTMLTemplates\""),
              "10|" + std::to_string(User) + "|[|]");
}

// The editor as the client shows it: the firm database its first start
// makes, the build's language store in the language of the local option.
struct TagnEditorLanguageCase {
    const char* Language;
    bool RightToLeft;
    const char* Code;
    const char* Caption;
    const char* Picture;
    // The Insert menu's first three variables (ID, RefID, MunNumber).
    const char* Variables;
};

class TagnHTMLEditorShownTest : public TagnHTMLEditorTest,
                                public ::testing::WithParamInterface<TagnEditorLanguageCase> {
protected:
    kvtest::ScopedUserFolders UserFolders;
};

TEST_P(TagnHTMLEditorShownTest, TheEditorReadsInTheLanguagesDirection) {
    KV_REQUIRE_EDITOR_PAGE();
    const TagnEditorLanguageCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    TagnHTMLTemplate htmlTemplate(0, 20, 0, "إشعار الرصيد الشهري",
                                  "<h2>عميلنا العزيز %MunName%</h2><p>رصيد حسابكم <b>%Account%</b> بتاريخ %Date% هو "
                                  "<span style=\"color: #c00;\">%Balance%</span>.</p><p>Dear customer, your balance "
                                  "is %Balance%.</p>");
    OnEditor([&](TagnHTMLTemplatesForm& Form) {
        EXPECT_EQ(Form.Caption(), c.Caption);
        EXPECT_EQ(Form.UseRightToLeftAlignment(), c.RightToLeft);
        EXPECT_EQ(Form.Browser.EvalJS("tinymce.i18n.getCode()"), c.Code);
        // The menu of the class's variables opened, as a user sees it.
        EXPECT_EQ(Form.Browser.EvalJS(std::string(sAgnEditor) +
                                      ".menuItems.agnVariables.menu.slice(0, 3).map(function (m) { return m.text; })"
                                      ".join(\"|\")"),
                  c.Variables)
            << "the variables' titles in the language shown";
        Form.Browser.ExecJS("document.querySelectorAll(\".mce-menubar .mce-menubtn\")[3].click();");
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 800)
            QCoreApplication::processEvents();
        const QImage picture = Form.Widget()->grab().toImage();
        vqetest::SavePicture(picture, Dir, c.Picture);
        Choose(Form, "agnClose");
    });
    EXPECT_FALSE(agnHTMLTemplates::DoEditHtmlTemplate(&htmlTemplate));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TagnHTMLEditorShownTest,
    ::testing::Values(TagnEditorLanguageCase{"Arabic", true, "ar", "نموذج", "agn-html-template-rtl.png",
                                             "الرقم|المرجع|رقم المستند"},
                      TagnEditorLanguageCase{"English", false, "en", "Template", "agn-html-template-ltr.png",
                                             "ID|Reference|Number"}),
    [](const ::testing::TestParamInfo<TagnEditorLanguageCase>& vInfo) { return std::string(vInfo.param.Language); });

// The e-mail compose form on the same page: a reply to a received e-mail
// whose body closes a script element, in the language's direction; "send"
// of the File menu stores the answer, linked to the e-mail.
class TagnComposeShownTest : public TagnHTMLEditorTest, public ::testing::WithParamInterface<TagnEditorLanguageCase> {
protected:
    kvtest::ScopedUserFolders UserFolders;
};

TEST_P(TagnComposeShownTest, AReplyKeepsTheBodyAsTextAndSendStoresTheLinkedAnswer) {
    KV_REQUIRE_EDITOR_PAGE();
    const TagnEditorLanguageCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    vqetest::Exec(*Admin, "insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, "
                          "'مكتب الرياض', 'riyadh@example.org')");
    vqetest::Exec(*Admin, "insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" +
                              std::to_string(User) + ", 7, 0)");
    // The agent reads the user's accounts when he logs in.
    (void)Session->Disconnect();
    ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
    const std::string body = "<p dir=\"rtl\">نرجو تزويدنا بعرض سعر</p></script><script>console.log(\"send\");</script>";
    const Int64 received =
        std::stoll(Sql("insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", \"EmlAddress\", "
                       "\"EmlSubject\", \"EmlDate\", \"EmlDirection\", \"EmlBody\") values ('طلب عرض', " +
                       std::to_string(agnAgent()->LookupEmailMuniment()) +
                       ", 7, 'client@example.com', 'طلب عرض', now(), 1, '" + body + "') returning \"DocID\""));
    vqetest::OnDialog<TagnEditEmailForm>([&](TagnEditEmailForm& Form) {
        ASSERT_TRUE(AgnEditorUntil([&] {
            return Form.BodySent() &&
                   Form.WebBrowser.EvalJS("String(typeof agnReady !== \"undefined\" && agnReady)") == "true";
        })) << vqetest::LogFrom(0);
        EXPECT_EQ(Form.UseRightToLeftAlignment(), c.RightToLeft);
        EXPECT_EQ(Form.WebBrowser.EvalJS("agnBody"), body) << "the page got the body as it is stored";
        const std::string inner = Form.WebBrowser.EvalJS(std::string(sAgnEditor) + ".getBody().innerHTML");
        EXPECT_NE(inner.find("نرجو تزويدنا بعرض سعر"), std::string::npos) << inner;
        EXPECT_NE(inner.find(std::string(53, '-')), std::string::npos) << "the separator above the earlier text";
        EXPECT_EQ(Form.WebBrowser.EvalJS(std::string(sAgnEditor) + ".menuItems.agnSend.context + ' ' + " + sAgnEditor +
                                         ".menuItems.agnDraft.context"),
                  "file file");
        // The script inside the body wrote nothing: the form stays open.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 800)
            QCoreApplication::processEvents();
        EXPECT_EQ(Form.ModalResult(), mrNone);
        vqetest::SavePicture(Form.Widget()->grab().toImage(), Dir,
                             std::string("agenda-compose-") + (c.RightToLeft ? "rtl" : "ltr") + ".png");
        Form.WebBrowser.ExecJS(std::string(sAgnEditor) + ".menuItems.agnSend.onclick();");
    });
    EXPECT_TRUE(agnEditEmail::DoEditHtmlEmail(received, eeaReply));
    const std::string answer = Sql("select \"ElksLink\" || '|' || \"ElksAction\" from \"EmlLinks\" where "
                                   "\"ElksEmail\" = " +
                                   std::to_string(received));
    EXPECT_EQ(answer.substr(answer.find('|')), "|1");
    const std::string sent =
        Sql("select \"EmlBody\" from \"Emails\" where \"EmlDocID\" = " + answer.substr(0, answer.find('|')));
    EXPECT_NE(sent.find("نرجو تزويدنا بعرض سعر"), std::string::npos) << sent;
}

INSTANTIATE_TEST_SUITE_P(Languages, TagnComposeShownTest,
                         ::testing::Values(TagnEditorLanguageCase{"Arabic", true, "ar", "رسالة", "", ""},
                                           TagnEditorLanguageCase{"English", false, "en", "Message", "", ""}),
                         [](const ::testing::TestParamInfo<TagnEditorLanguageCase>& vInfo) {
                             return std::string(vInfo.param.Language);
                         });

// A received message shown as the mail list's double click shows it: the seed
// "ShowEmail" given its ID, the body in the web view from memory, the stored
// attachments listed beside it, in the language's direction; showing it
// records it read. A picture of each direction.
class TagnShowEmailShownTest : public TagnHTMLEditorTest, public ::testing::WithParamInterface<TagnEditorLanguageCase> {
protected:
    kvtest::ScopedUserFolders UserFolders;
};

TEST_P(TagnShowEmailShownTest, TheMessageShowsInTheWebViewWithItsAttachments) {
    KV_REQUIRE_EDITOR_PAGE();
    const TagnEditorLanguageCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    vqetest::Exec(*Admin, "insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, "
                          "'مكتب الرياض', 'riyadh@example.org')");
    vqetest::Exec(*Admin, "insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") values (" +
                              std::to_string(User) + ", 7, 0)");
    (void)Session->Disconnect();
    ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
    const std::string body = "<html><body><h3 dir=\"rtl\">عرض سعر الأجهزة الطبية</h3><table border=\"1\" "
                             "dir=\"rtl\"><tr><th>الصنف</th><th>الكمية</th><th>السعر</th></tr><tr><td>جهاز "
                             "قياس الضغط</td><td>12</td><td>922,337,203,685,477.58</td></tr></table><p>Dear "
                             "customer, the offer stands until 2030-05-31.</p></body></html>";
    const Int64 id =
        std::stoll(Sql("insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", \"EmlAddress\", "
                       "\"EmlSubject\", \"EmlDate\", \"EmlDirection\", \"EmlIsSent\", \"EmlBody\") values ('عرض "
                       "سعر', " +
                       std::to_string(agnAgent()->LookupEmailMuniment()) +
                       ", 7, 'purchasing@alshifa.example.com', 'عرض سعر الأجهزة الطبية', '2030-05-01 09:30', 1, "
                       "false, '" +
                       body + "') returning \"DocID\""));
    vqetest::Exec(*Admin, "insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\") "
                          "values ('Documents', " +
                              std::to_string(id) + ", 'عرض السعر', '.pdf'), ('Documents', " + std::to_string(id) +
                              ", 'catalogue-2030', '.xlsx')");
    std::string text, attachments, subject, address;
    bool rightToLeft = !c.RightToLeft;
    vqetest::OnDialog<TagnShowEmailForm>([&](TagnShowEmailForm& Form) {
        ASSERT_TRUE(AgnEditorUntil([&] {
            return Form.WebBrowser.LoadCount() > 0 && !Form.WebBrowser.Busy() &&
                   Form.WebBrowser.EvalJS("document.readyState") == "complete";
        })) << "the message did not load; the log:\n"
            << vqetest::LogFrom(0);
        text = Form.WebBrowser.EvalJS("document.body.innerText");
        attachments = Form.AttList.EnumAttachments();
        subject = Form.SubjectEdit.Text();
        address = Form.AddressEdit.Text();
        rightToLeft = Form.UseRightToLeftAlignment();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 500)
            QCoreApplication::processEvents();
        vqetest::SavePicture(Form.Widget()->grab().toImage(), Dir,
                             std::string("agenda-show-email-") + (c.RightToLeft ? "rtl" : "ltr") + ".png");
        Form.SetModalResult(mrCancel);
    });
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(id));
    (void)Session->Capsules()->Execute(agnSeeds::ShowEmailSeed, params);
    EXPECT_EQ(subject, "عرض سعر الأجهزة الطبية");
    EXPECT_EQ(address, "purchasing@alshifa.example.com");
    EXPECT_EQ(rightToLeft, c.RightToLeft);
    EXPECT_NE(text.find("جهاز قياس الضغط"), std::string::npos) << text;
    EXPECT_NE(text.find("922,337,203,685,477.58"), std::string::npos) << text;
    EXPECT_NE(text.find("Dear customer"), std::string::npos) << text;
    EXPECT_NE(attachments.find("=عرض السعر.pdf"), std::string::npos) << attachments;
    EXPECT_NE(attachments.find("=catalogue-2030.xlsx"), std::string::npos) << attachments;
    EXPECT_EQ(Sql("select count(*) from \"EmlStates\" where \"ElstEmail\" = " + std::to_string(id)), "1")
        << "recorded read";
}

INSTANTIATE_TEST_SUITE_P(Languages, TagnShowEmailShownTest,
                         ::testing::Values(TagnEditorLanguageCase{"Arabic", true, "ar", "", "", ""},
                                           TagnEditorLanguageCase{"English", false, "en", "", "", ""}),
                         [](const ::testing::TestParamInfo<TagnEditorLanguageCase>& vInfo) {
                             return std::string(vInfo.param.Language);
                         });

} // namespace
