// Message templates on a firm database of the test PostgreSQL: the class's
// kind, the variable registry, the agent's statements, the template lists and
// their filters, the template manager opened by its seed, the text editor
// with its variables menu and warnings that do not block, and the pictures of
// the manager and the text editor in both reading directions. The editor
// script placed beside the programs is checked too; the HTML editor itself
// runs in the browser's test program.
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnHTMLTemplates.h"
#include "modules/agenda/agnManageHTMLTemplates.h"
#include "modules/agenda/agnTEXTTemplates.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "testing/kvScopedUserFolders.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextCursor>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The font library keeps its caches until the process ends, which the leak
// checker would report once a screen has drawn text (the one definition of
// the program's suppressions).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// Another user's id, as real ids run.
constexpr Integer sAgnTplOtherUser = 2147483000;
// Long enough that an edit which cut the name short would show up when the row is read back and
// compared whole.
const std::string sAgnTplLongName(250, 'N');

// The variables of the accounting notices, as their plug-in registers them.
const std::vector<std::string> sAgnTplClass20 = {"ID",      "RefID", "MunNumber", "MunName", "Date",  "AltDate",
                                                 "Account", "Email", "Balance",   "Value",   "Report"};
// The order matters to the tests that pick menu entries by position: counted from 0, CntNumber is
// entry 7 and Balance entry 8. Unlike class 20 there is no Email or Report.
const std::vector<std::string> sAgnTplClass21 = {"ID",      "RefID",   "MunNumber", "MunName", "Date",
                                                 "AltDate", "Account", "CntNumber", "Balance", "Value"};

// Registered by the accounting plug-in's seeds, once per process, as a
// client's session (a walk of this program among them) registers them: the
// registry keeps every registration, so a second one of the test's own
// would list each variable twice. Without the plug-in the test registers them.
void AgnTplRegisterNotices() {
    // A function-local static runs its initialiser on the first call only, so each test can call
    // this function freely and later calls do nothing.
    static const bool registered = [] {
        tkForms::EnsureApplication();
        vqetest::LoadPluginsBesideTheProgram();
        for (const TvqeAgentClass& agent : vqetest::PluginAgentClasses())
            if (agent.Name == "TAccAgent" && agent.InitSeeds) {
                // InitSeeds is run for what it registers on the way. The seeds themselves go into
                // a local list that is dropped at the end of the block.
                TSeedItems seeds;
                agent.InitSeeds(&seeds);
            }
        // Each class is checked on its own, so the fallback fills in only a class that is still
        // empty and never appends a second set to one the plug-in has filled.
        if (agnClasses::HtplVariables()->ClassVariables(20).empty())
            agnClasses::CreateHtplVariable(20, sAgnTplClass20);
        if (agnClasses::HtplVariables()->ClassVariables(21).empty())
            agnClasses::CreateHtplVariable(21, sAgnTplClass21);
        return true;
    }();
    (void)registered;
}

// A notice variable's title in Arabic or English, as the language store holds it.
std::string AgnTplTitle(const std::string& vName, bool vArabic) {
    // The expected titles are written out here instead of being looked up through prmLangs, so a
    // wrong or missing entry in the language store cannot make both sides of a comparison wrong in
    // the same way.
    static const struct {
        const char *Name, *Arabic, *English;
    } titles[] = {{"ID", "الرقم", "ID"},
                  {"RefID", "المرجع", "Reference"},
                  {"MunNumber", "رقم المستند", "Number"},
                  {"MunName", "اسم نوع المستند", "Kind name"},
                  {"Date", "التاريخ", "Date"},
                  {"AltDate", "التاريخ المقابل", "Alternate date"},
                  {"Account", "الحساب", "Account"},
                  {"Email", "البريد الالكتروني", "E-mail"},
                  {"Balance", "الرصيد", "Balance"},
                  {"Value", "القيمة", "Value"},
                  {"Report", "التقرير", "Report"},
                  {"CntNumber", "رقم جهة الاتصال", "Contact number"}};
    for (const auto& title : titles)
        if (vName == title.Name) return vArabic ? title.Arabic : title.English;
    // An ASSERT macro needs a function returning void, so an unknown name is recorded as a failure
    // and the caller goes on with an empty title.
    ADD_FAILURE() << "no title for " << vName;
    return {};
}

// Keeps the registry's order and any duplicates, so comparing the result with a list of names
// checks both.
std::vector<std::string> AgnTplNames(const std::vector<THtplVariable*>& vVariables) {
    std::vector<std::string> names;
    for (const THtplVariable* variable : vVariables)
        names.push_back(variable->Name());
    return names;
}

TEST(agnTemplates, AnEvenClassHoldsHTMLAndAnOddOneText) {
    // The negative classes matter because in C++ -3 % 2 is -1, not 1. A parity test written as
    // "remainder equals 1" would take class -3 for HTML, while one that compares with 0 gets both
    // signs right.
    const struct {
        Integer Class;
        bool Html;
    } cases[] = {{10, true}, {20, true}, {-4, true}, {0, true}, {15, false}, {21, false}, {151, false}, {-3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        EXPECT_EQ(TagnHTMLTemplate(1, c.Class, 1, "n", "b").IsHTMLTemplate(), c.Html);
    }
}

TEST(agnTemplates, TheRegistryKeepsEachClassesVariablesInRegistrationOrder) {
    AgnTplRegisterNotices();
    EXPECT_EQ(AgnTplNames(agnClasses::HtplVariables()->ClassVariables(20)), sAgnTplClass20);
    EXPECT_EQ(AgnTplNames(agnClasses::HtplVariables()->ClassVariables(21)), sAgnTplClass21);
    EXPECT_TRUE(agnClasses::HtplVariables()->ClassVariables(15).empty()) << "the reminders' fixed set is not here";
    // A duplicate is kept, at the end of its class.
    agnClasses::CreateHtplVariable(-77, {"Doctor", "Clinic", "Doctor"});
    // The registry lasts as long as the process, so these entries stay after the test. Class -77
    // is used by no other test here, which keeps them out of the other expectations.
    EXPECT_EQ(AgnTplNames(agnClasses::HtplVariables()->ClassVariables(-77)),
              (std::vector<std::string>{"Doctor", "Clinic", "Doctor"}));
    EXPECT_EQ(agnClasses::HtplVariables()->ClassVariables(-77)[0]->ClassID(), -77);
}

TEST(agnTemplates, TheEditorLanguageFollowsTheInterfaceLanguage) {
    // The match ignores case and goes by the exact name: "Turkey" gives "tr" but "Turkish" is not
    // known. An unknown or empty name falls back to "en".
    const std::pair<const char*, const char*> cases[] = {{"Arabic", "ar"}, {"arabic", "ar"},  {"FRENCH", "fr"},
                                                         {"Turkey", "tr"}, {"Turkish", "en"}, {"English", "en"},
                                                         {"", "en"}};
    for (const auto& [name, code] : cases)
        EXPECT_EQ(agnHTMLTemplates::EditorLanguage(name), code) << name;
}

TEST(agnTemplates, TheBodyBecomesAScriptStringThatNoTextEnds) {
    // Besides quotes, backslashes and control characters, <, > and & are escaped, because an HTML
    // parser ends a script element at "</script>" even inside a string literal. U+2028 and U+2029
    // (bytes E2 80 A8 and E2 80 A9) are escaped since older JavaScript reads them as line ends.
    // The ellipsis E2 80 A6 shares their first two bytes and must pass unchanged, so all three
    // bytes have to be compared. Single quotes stay, as the literal is in double quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"قال \"نعم\" و 'لا'", "\"قال \\\"نعم\\\" و 'لا'\""},
        {"C:\\temp\\new", "\"C:\\\\temp\\\\new\""},
        {"</script><script>x()</script>", "\"\\u003c/script\\u003e\\u003cscript\\u003ex()\\u003c/script\\u003e\""},
        {"a\r\nb\tc\x01", "\"a\\r\\nb\\tc\\u0001\""},
        {"&amp; \xE2\x80\xA8 \xE2\x80\xA9 \xE2\x80\xA6", "\"\\u0026amp; \\u2028 \\u2029 \xE2\x80\xA6\""},
    };
    for (const auto& [text, script] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(agnHTMLTemplates::ScriptString(text), script);
    }
}

TEST(agnTemplates, ThePageGetsTheLanguageTheClassesVariablesAndTheCaptionsAsJSON) {
    AgnTplRegisterNotices();
    const std::string options = agnHTMLTemplates::EditorOptions(20, "ar", "d09G");
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" check: the language comes first, then the variables.
    EXPECT_EQ(options.rfind("{\"language\":\"ar\",\"variables\":[{\"name\":\"ID\",\"title\":", 0), 0u) << options;
    // Carried from one search to the next, so each variable must be found after the one before it.
    // Once a name is missing the position is npos and the remaining searches fail too.
    size_t at = 0;
    for (const std::string& name : sAgnTplClass20) {
        SCOPED_TRACE(name);
        at = options.find("{\"name\":\"" + name + "\"", at);
        EXPECT_NE(at, std::string::npos) << "in registration order";
    }
    EXPECT_NE(options.find(",\"texts\":{\"apply\":" + agnHTMLTemplates::ScriptString(prmLangs::_("Apply"))),
              std::string::npos);
    // The third argument is the font in base64, which the options wrap in a data URI as their last
    // entry. The closing brace in the searched text pins that place.
    EXPECT_NE(options.find("\"font\":\"data:font/woff;base64,d09G\"}"), std::string::npos);
    // Without registered variables or a font the keys are still written, with an empty array and
    // an empty string, and not a data URI with nothing after its comma.
    const std::string none = agnHTMLTemplates::EditorOptions(15, "en", "");
    EXPECT_NE(none.find("\"variables\":[]"), std::string::npos);
    EXPECT_NE(none.find("\"font\":\"\"}"), std::string::npos);
}

TEST(agnTemplates, TheEditorScriptLiesBesideThePrograms) {
    // The paths below are relative to this folder, so the last one, starting with "..", leads to
    // js/agenda beside it.
    const std::filesystem::path tinymce = std::filesystem::path(prmEngines::Core()->AppPath()) / "js" / "tinymce";
    for (const char* file : {"tinymce.min.js", "themes/modern/theme.min.js", "plugins/fullscreen/plugin.min.js",
                             "plugins/textpattern/plugin.min.js", "skins/lightgray/skin.min.css",
                             "skins/lightgray/content.min.css", "skins/lightgray/fonts/tinymce.woff", "langs/ar.js",
                             "langs/fr.js", "langs/tr.js", "../agenda/htmleditor.html"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::filesystem::is_regular_file(tinymce / file)) << (tinymce / file);
    }
    std::ifstream french(tinymce / "langs" / "fr.js");
    // Filled with zeros beforehand, so a missing or short file leaves a head that fails the
    // comparison and is printed, with no further error handling needed.
    std::string head(64, '\0');
    french.read(head.data(), std::streamsize(head.size()));
    // The code inside the file has to be the one EditorLanguage gives for French, as TinyMCE files
    // translations under the code passed to addI18n.
    EXPECT_EQ(head.rfind("tinymce.addI18n('fr',", 0), 0u) << head;
}

// The administrator logged in on the firm database its first start makes,
// with templates of his, another user's and one without an owner.
class TagnTemplatesTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        // A skip in the base class's SetUp only returns from that function. Without this check the
        // lines below would run with no session set up.
        if (IsSkipped()) return;
        AgnTplRegisterNotices();
        ASSERT_NE(agnAgent(), nullptr);
        User = Session->UserID();
        // LoadUserTemplates takes user 0 as everyone, so an id of 0 would blur the checks that
        // tell the user's own templates from the others.
        ASSERT_NE(User, 0);
        // From here on message boxes are answered by the scripted boxer, which also records their
        // texts. Tests choose the reply through its Answer.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        // Validation messages are collected as "kind:text" and not shown. Setting Response to true
        // lets the operation that raised the message continue, which the test of saving an empty
        // template relies on.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind vKind, const std::string& Text, bool& Response) {
                Warnings.push_back(std::to_string(int(vKind)) + ":" + Text);
                Response = true;
            });
    }
    void TearDown() override {
        // The handler captures this fixture while the validator is shared by the whole process, so
        // it has to be taken off before the fixture is destroyed. The boxer is removed for the
        // next test's sake too.
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }
    // A template written as another program would; its id.
    Integer Add(Integer vClass, const std::string& vUser, const std::string& vName, const std::string& vBody = "نص") {
        // The owner is put into the statement without quotes, so "null" makes a row with no owner.
        // Name and body go between single quotes as they are and so must not contain one
        // themselves.
        return std::stoi(Sql("insert into \"HTMLTemplates\" (\"HtplClass\", \"HtplUser\", \"HtplName\", \"HtplBody\") "
                             "values (" +
                             std::to_string(vClass) + ", " + vUser + ", '" + vName + "', '" + vBody +
                             "') returning \"HtplID\""));
    }
    Integer AddMine(Integer vClass, const std::string& vName) { return Add(vClass, std::to_string(User), vName); }
    // id|class|user|name|body of every row, by id; a null owner as "-".
    std::string Rows() {
        // Joining a null with || gives null and string_agg skips nulls, so a row without an owner
        // would vanish from the result if its owner were not replaced by "-". The outer coalesce
        // turns the null that string_agg gives for an empty table into an empty string.
        return Sql(
            "select coalesce(string_agg(\"HtplID\" || '|' || \"HtplClass\" || '|' || coalesce(\"HtplUser\"::text, "
            "'-') || '|' || \"HtplName\" || '|' || \"HtplBody\", ',' order by \"HtplID\"), '') "
            "from \"HTMLTemplates\"");
    }
    static std::vector<std::string> Names(const TagnHTMLTemplates& vList) {
        std::vector<std::string> names;
        for (Int64 i = 0; i < vList.Count(); ++i)
            names.push_back(vList.Items(i)->Name());
        return names;
    }
    // Asks the database directly and not through the agent, so a check on rows does not depend on
    // the code being tested.
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }

    Integer User = 0;
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    std::vector<std::string> Warnings;
};

TEST_F(TagnTemplatesTest, ANewTemplateIsTheAuthorsAndAnEditKeepsItsClassAndOwner) {
    TagnAgent* agent = agnAgent();
    // An id of 0 inserts a new row, and the agent supplies the owner itself: none is passed, yet
    // the row carries the logged-in user's id.
    agent->UpdateHTMLTemplate(0, 10, "رسالة ترحيب بالعملاء الجدد", "<p dir=\"rtl\">مرحبا %Name%</p>");
    const std::string id = Sql("select max(\"HtplID\") from \"HTMLTemplates\"");
    EXPECT_EQ(Rows(),
              id + "|10|" + std::to_string(User) + "|رسالة ترحيب بالعملاء الجدد|<p dir=\"rtl\">مرحبا %Name%</p>");

    // The class given with an edit is not written; the owner stays.
    agent->UpdateHTMLTemplate(std::stoi(id), 99, sAgnTplLongName, "O'Brien \\ \"x\"");
    // The class is still 10 although 99 was passed. The apostrophe, backslash and double quotes
    // come back exactly as given, so the values survive their way into the statement.
    EXPECT_EQ(Rows(), id + "|10|" + std::to_string(User) + "|" + sAgnTplLongName + "|O'Brien \\ \"x\"");

    // Another user's template edited here stays his.
    const Integer other = Add(15, std::to_string(sAgnTplOtherUser), "تذكير");
    agent->UpdateHTMLTemplate(other, 15, "تذكير الموعد", "%Date% %FromTime%");
    EXPECT_EQ(Sql("select \"HtplUser\" || '|' || \"HtplName\" || '|' || \"HtplBody\" from \"HTMLTemplates\" where "
                  "\"HtplID\" = " +
                  std::to_string(other)),
              std::to_string(sAgnTplOtherUser) + "|تذكير الموعد|%Date% %FromTime%");
}

TEST_F(TagnTemplatesTest, LookupsAnswerTheRowsNameAndBodyAndNothingWithoutARow) {
    const Integer id = AddMine(15, "تذكير الموعد");
    // Add gives every template the same default body, so the row gets one of its own here to show
    // that the lookup reads this row's column.
    Exec(*Admin, "update \"HTMLTemplates\" set \"HtplBody\" = 'موعدك %Date%' where \"HtplID\" = " + std::to_string(id));
    TagnAgent* agent = agnAgent();
    EXPECT_EQ(agent->LookupHTMLTemplateName(id), "تذكير الموعد");
    EXPECT_EQ(agent->LookupHTMLTemplateBody(id), "موعدك %Date%");
    // The id after the largest could be taken by a later insert, so the middle case stays 1000
    // above the only row. The other two lie below the ids in use.
    for (const Integer none : {0, id + 1000, -1}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(agent->LookupHTMLTemplateName(none), "");
        EXPECT_EQ(agent->LookupHTMLTemplateBody(none), "");
    }
    agent->DeleteHTMLTemplate(id);
    // The lookup answered this id before the delete, so an answer remembered from then would fail
    // here.
    EXPECT_EQ(agent->LookupHTMLTemplateName(id), "");
    EXPECT_EQ(Rows(), "");
}

// Rows are added in the order the lists are expected to return them, since ids grow with each
// insert. Class 15 has a row of the user, one of another user and one without an owner, so each
// owner filter gives a different result.
TEST_F(TagnTemplatesTest, ListsChooseTheirRowsByOwnerAndClassInKeyOrder) {
    AddMine(10, "mine-10");
    Add(10, std::to_string(sAgnTplOtherUser), "other-10");
    AddMine(15, "mine-15");
    Add(15, std::to_string(sAgnTplOtherUser), "other-15");
    Add(15, "null", "nobody-15");
    AddMine(20, "mine-20");
    const struct {
        const char* What;
        std::function<void(TagnHTMLTemplates&)> Load;
        std::vector<std::string> Names;
    } cases[] = {
        {"all",
         [](TagnHTMLTemplates& L) { L.LoadTemplates(); },
         {"mine-10", "other-10", "mine-15", "other-15", "nobody-15", "mine-20"}},
        {"user 0 is everyone",
         [](TagnHTMLTemplates& L) { L.LoadUserTemplates(0); },
         {"mine-10", "other-10", "mine-15", "other-15", "nobody-15", "mine-20"}},
        {"the logged-in user", [](TagnHTMLTemplates& L) { L.LoadUserTemplates(); }, {"mine-10", "mine-15", "mine-20"}},
        {"another user", [](TagnHTMLTemplates& L) { L.LoadUserTemplates(sAgnTplOtherUser); }, {"other-10", "other-15"}},
        {"class 10 is the user's own", [](TagnHTMLTemplates& L) { L.LoadClassTemplates(10); }, {"mine-10"}},
        {"class 15 of every user",
         [](TagnHTMLTemplates& L) { L.LoadClassTemplates(15); },
         {"mine-15", "other-15", "nobody-15"}},
        {"an owner",
         [](TagnHTMLTemplates& L) {
             // In the User parameter -1024 selects rows that have some owner and -2048 rows that
             // have none. Of the three rows of class 15 this case leaves out nobody-15, and the
             // next case returns that row alone.
             L.Reload({"User", "ClassID"}, {TValue::From(-1024), TValue::From(15)});
         },
         {"mine-15", "other-15"}},
        {"no owner", [](TagnHTMLTemplates& L) { L.Reload({"User"}, {TValue::From(-2048)}); }, {"nobody-15"}},
        {"a class nobody uses", [](TagnHTMLTemplates& L) { L.LoadClassTemplates(151); }, {}},
    };
    // One list serves all cases, so each load has to replace what the previous one left. The last
    // case, which matches no row, must leave it empty.
    TagnHTMLTemplates list;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Load(list);
        EXPECT_EQ(Names(list), c.Names);
    }
    list.LoadClassTemplates(20);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->ClassID(), 20);
    EXPECT_EQ(list.Items(0)->User(), User);
    // This is the default body Add writes when none is given.
    EXPECT_EQ(list.Items(0)->Body(), "نص");
    EXPECT_TRUE(list.Items(0)->IsHTMLTemplate());
}

// ---- the manager and the text editor ----

// The manager as its seed opens it: the class from the seed's tag.
class TagnManagerSeed {
public:
    explicit TagnManagerSeed(Integer vClass)
        : Seed(TSeedItem::Create<TFormSeed>(prmEngines::SeedList(), "agnTestManageTemplates",
                                            TFormClass::Of<TagnManageHTMLTemplatesForm>())) {
        // The tag is how the class reaches the form: the manager reads it when it opens, and
        // TemplateClass then answers it.
        Seed->SetTag(vClass);
        Seed->SetCaption(std::string(agnManageHTMLTemplates::Caption));
    }
    // The seed list is shared by the process, so the seed must leave it before another test
    // creates one under the same name. Copying is disabled because a second copy would remove the
    // same seed again.
    ~TagnManagerSeed() { prmEngines::SeedList()->Remove(Seed); }
    TagnManagerSeed(const TagnManagerSeed&) = delete;
    TagnManagerSeed& operator=(const TagnManagerSeed&) = delete;
    TagnManageHTMLTemplatesForm* Open() {
        EXPECT_TRUE(Seed->Execute());
        // The events still queued are handled first, so that the form is shown by the time it is
        // looked up.
        prmdbformtest::Drain();
        auto* form = vqetest::ShownDialog<TagnManageHTMLTemplatesForm>();
        EXPECT_NE(form, nullptr);
        // Null when no manager is shown. The expectation above does not stop the test, so callers
        // assert the pointer before using it.
        return form;
    }
    TFormSeed* Seed;
};

std::vector<std::string> AgnTplGridNames(TagnManageHTMLTemplatesForm& vForm) {
    std::vector<std::string> names;
    // Reads the rows as the grid presents them, which can be fewer than the templates the form
    // holds in memory.
    for (Integer row = 0; row < vForm.Grid.RowCount(); ++row)
        names.push_back(vForm.NameCol->ReadRowValue<std::string>(row));
    return names;
}

TEST_F(TagnTemplatesTest, TheManagerShowsOnlyTheUsersTemplatesOfItsSeedsClass) {
    const Integer first = AddMine(21, "إشعار الرصيد");
    Add(21, std::to_string(sAgnTplOtherUser), "قالب زميل");
    AddMine(21, "Balance notice");
    AddMine(20, "e-mail notice");
    TagnManagerSeed seed(21);
    TagnManageHTMLTemplatesForm* form = seed.Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->TemplateClass(), 21);
    // Three templates of class 21 are held but only two are displayed: the form loads the class
    // for every user and leaves out other owners when it fills the grid. The class 20 template is
    // not loaded at all.
    EXPECT_EQ(form->Templates().Count(), 3) << "another user's template is loaded";
    EXPECT_EQ(AgnTplGridNames(*form), (std::vector<std::string>{"إشعار الرصيد", "Balance notice"}));
    EXPECT_EQ(form->IDCol->ReadRowValue<Int64>(0), first);
    ASSERT_NE(form->CurrentTemplate(), nullptr);
    EXPECT_EQ(form->CurrentTemplate()->ID(), first);
    EXPECT_FALSE(form->Modified());
    form->Close();
}

TEST_F(TagnTemplatesTest, NewEditAndDeleteGoThroughTheTextEditorAndTheAgent) {
    AddMine(21, "إشعار الرصيد");
    TagnManagerSeed seed(21);
    TagnManageHTMLTemplatesForm* form = seed.Open();
    ASSERT_NE(form, nullptr);

    // New: the text editor of class 21, its menu the class's variables.
    vqetest::OnDialog<TagnTEXTTemplatesForm>([](TagnTEXTTemplatesForm& Editor) {
        EXPECT_EQ(Editor.NameEdit.Text(), "");
        // Asserted and not just expected, because the entries at 7 and 8 are taken by position
        // below.
        ASSERT_EQ(Editor.VariablesMenu.Items().Count(), Integer(sAgnTplClass21.size()));
        EXPECT_EQ(Editor.VariablesMenu.Items().Items(7)->Caption(), prmLangs::_("CntNumber"));
        // The blanks around the name are there to be trimmed: the grid is expected to show it
        // without them.
        Editor.NameEdit.SetText("  كشف حساب  ");
        Editor.MessageEdit.SetText("عزيزي العميل، رصيدك ");
        // A variable goes in at the caret. Moving it to the end makes the result "text %Balance%"
        // whatever position SetText left it in.
        Editor.MessageEdit.Memo()->moveCursor(QTextCursor::End);
        Editor.VariablesMenu.Items().Items(8)->Click(); // Balance
        Editor.OKBtn.Click();
    });
    // The text editor runs inside this call, which returns after the dialog has closed. Its
    // handler therefore has to be registered beforehand, and the results can be checked straight
    // afterwards.
    form->NewItemClick();
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(AgnTplGridNames(*form), (std::vector<std::string>{"إشعار الرصيد", "كشف حساب"}));
    const std::string created = Sql("select max(\"HtplID\") from \"HTMLTemplates\"");
    EXPECT_EQ(Sql("select \"HtplClass\" || '|' || \"HtplUser\" || '|' || \"HtplBody\" from \"HTMLTemplates\" where "
                  "\"HtplID\" = " +
                  created),
              "21|" + std::to_string(User) + "|عزيزي العميل، رصيدك %Balance%");

    // Edit: the second row; cancel leaves it.
    form->Grid.SetCurRow(1);
    vqetest::OnDialog<TagnTEXTTemplatesForm>([](TagnTEXTTemplatesForm& Editor) {
        EXPECT_EQ(Editor.NameEdit.Text(), "كشف حساب");
        Editor.NameEdit.SetText("لن يحفظ");
        Editor.CancelBtn.Click();
    });
    form->EditItemClick();
    EXPECT_EQ(AgnTplGridNames(*form)[1], "كشف حساب");
    vqetest::OnDialog<TagnTEXTTemplatesForm>([](TagnTEXTTemplatesForm& Editor) {
        Editor.MessageEdit.SetText("%Value% %Date%");
        Editor.OKBtn.Click();
    });
    form->EditItemClick();
    EXPECT_EQ(AgnTplGridNames(*form)[1], "كشف حساب");
    // The new body has to reach both the template held by the form and the row in the database, so
    // the two are checked separately.
    EXPECT_EQ(form->CurrentTemplate()->Body(), "%Value% %Date%");
    EXPECT_EQ(Sql("select \"HtplBody\" from \"HTMLTemplates\" where \"HtplID\" = " + created), "%Value% %Date%");

    // Delete, after the warning naming it; a No keeps it.
    Boxer->Answer = false;
    form->DeleteItemClick();
    EXPECT_EQ(Sql("select count(*) from \"HTMLTemplates\""), "2");
    Boxer->Answer = true;
    form->DeleteItemClick();
    // The boxer records the question whatever the answer, so the refused delete left the first
    // message and the confirmed one the second. Both concern the same current row.
    ASSERT_EQ(Boxer->Messages.size(), 2u);
    EXPECT_EQ(Boxer->Messages[1], prmLangs::_("Delete ") + "كشف حساب");
    EXPECT_EQ(Sql("select string_agg(\"HtplName\", ',') from \"HTMLTemplates\""), "إشعار الرصيد");
    EXPECT_EQ(AgnTplGridNames(*form), (std::vector<std::string>{"إشعار الرصيد"}));
    form->Close();
    EXPECT_FALSE(form->Modified()) << "the session read its data again";
}

TEST_F(TagnTemplatesTest, EmptyNameAndMessageWarnButDoNotBlockSaving) {
    // Id 0 marks a template not saved yet. The owner passed is 0 as well, but the saved row
    // carries the logged-in user.
    TagnHTMLTemplate text(0, 15, 0, {}, {});
    vqetest::OnDialog<TagnTEXTTemplatesForm>([](TagnTEXTTemplatesForm& Editor) {
        EXPECT_EQ(Editor.VariablesMenu.Items().Count(), 0) << "class 15 registers no variable";
        // A name of blanks only counts as empty, so it raises the warning and is stored as an
        // empty string.
        Editor.NameEdit.SetText("   ");
        Editor.OKBtn.Click();
    });
    EXPECT_TRUE(text.Edit());
    // Both warnings arrive in a single message, joined by a carriage return, so the list has one
    // entry and not two.
    EXPECT_EQ(Warnings,
              (std::vector<std::string>{std::to_string(int(vkWarning)) + ":" + prmLangs::_("agenda->msgEmptyName") +
                                        "\r" + prmLangs::_("agenda->msgEmptyText")}))
        << "one box of the warnings";
    EXPECT_EQ(Sql("select \"HtplClass\" || '|' || \"HtplUser\" || '|[' || coalesce(\"HtplName\", '') || '|' || "
                  "coalesce(\"HtplBody\", '') || ']' from \"HTMLTemplates\""),
              "15|" + std::to_string(User) + "|[|]");
}

TEST_F(TagnTemplatesTest, AVariableGoesInAtTheCaretReplacingTheSelection) {
    TagnHTMLTemplate text(0, 21, 0, "SMS", "Dear , your balance");
    vqetest::OnDialog<TagnTEXTTemplatesForm>([](TagnTEXTTemplatesForm& Editor) {
        QPlainTextEdit* memo = Editor.MessageEdit.Memo();
        QTextCursor cursor = memo->textCursor();
        // "Dear " is five characters long, so position 5 lies just before the comma and the text
        // becomes "Dear %Account%, your balance".
        cursor.setPosition(5);
        memo->setTextCursor(cursor);
        Editor.InsertVariable("Account");
        // textCursor returns a copy, so it is fetched again after the insertion and must be handed
        // back with setTextCursor before the selection takes effect.
        cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 7); // "balance"
        memo->setTextCursor(cursor);
        Editor.InsertVariable("Balance");
        EXPECT_EQ(Editor.MessageEdit.Text(), "Dear %Account%, your %Balance%");
        Editor.CancelBtn.Click();
    });
    // Edit answers whether the template was saved: true after OK in the test above, false after
    // Cancel here.
    EXPECT_FALSE(text.Edit());
    EXPECT_EQ(text.Body(), "Dear , your balance") << "a cancelled edit leaves the template";
    EXPECT_EQ(Sql("select count(*) from \"HTMLTemplates\""), "0");
}

// ---- the pictures, as the client shows them ----

struct TagnTplLanguageCase {
    // Also used as the suffix of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* Language;
    bool RightToLeft;
    const char* ManagerCaption;
    const char* NewItem;
    const char* IDTitle;
    const char* TextCaption;
    const char* OK;
    const char* Manager;
    const char* Editor;
};

class TagnTemplatesShownTest : public TagnTemplatesTest, public ::testing::WithParamInterface<TagnTplLanguageCase> {
protected:
    // As a member it is in place before SetUp runs and is released only after TearDown.
    kvtest::ScopedUserFolders UserFolders;
};

TEST_P(TagnTemplatesShownTest, TheManagerAndTheTextEditorReadInTheLanguagesDirection) {
    const TagnTplLanguageCase& c = GetParam();
    // Must come before the forms are created and stay alive until the test ends, since captions
    // and reading direction are checked all the way through.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // If the direction is wrong, all later checks of captions, alignment and button positions
    // would only repeat that failure, so the test stops here.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    AddMine(21, "إشعار الرصيد الشهري للعملاء");
    AddMine(21, "Payment reminder");
    AddMine(21, "تذكير بموعد السداد");
    TagnManagerSeed seed(21);
    TagnManageHTMLTemplatesForm* form = seed.Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), c.ManagerCaption);
    EXPECT_EQ(form->NewItemMnu->Caption(), c.NewItem);
    EXPECT_EQ(form->IDCol->Title(), c.IDTitle);
    EXPECT_EQ(form->UseRightToLeftAlignment(), c.RightToLeft);
    // As the client's event loop would: the toolbar lays out its entries.
    Application()->ProcessMessages();
    vqetest::SavePicture(form->Widget()->grab().toImage(), Dir, c.Manager);

    form->Grid.SetCurRow(0);
    vqetest::OnDialog<TagnTEXTTemplatesForm>([&](TagnTEXTTemplatesForm& Editor) {
        // Lets the dialog finish the layout it has queued, so the button positions compared below
        // are the final ones.
        prmdbformtest::Drain();
        EXPECT_EQ(Editor.Caption(), c.TextCaption);
        EXPECT_EQ(Editor.OKBtn.Caption(), c.OK);
        EXPECT_EQ(Editor.UseRightToLeftAlignment(), c.RightToLeft);
        Editor.MessageEdit.SetText("عميلنا العزيز %MunName%، رصيد حسابكم %Account% بتاريخ %Date% هو %Balance%");
        // OK at the reading side's edge.
        EXPECT_EQ(Editor.OKBtn.Left() > Editor.CancelBtn.Left(), c.RightToLeft);
        // The variables menu of the SMS notices names them in the language shown.
        std::vector<std::string> captions;
        for (int i = 0; i < Editor.VariablesMenu.Items().Count(); ++i)
            captions.push_back(Editor.VariablesMenu.Items().Items(i)->Caption());
        std::vector<std::string> titles;
        for (const std::string& name : sAgnTplClass21)
            titles.push_back(AgnTplTitle(name, c.RightToLeft));
        // Compares the whole list at once, so a wrong order, a missing entry or an untranslated
        // caption fails alike.
        EXPECT_EQ(captions, titles);
        vqetest::SavePicture(Editor.Widget()->grab().toImage(), Dir, c.Editor);
        // The sample text was set for the picture only, and cancelling keeps it out of the
        // database.
        Editor.CancelBtn.Click();
    });
    form->EditItemClick();
    form->Close();

    // The e-mail notices' variables, as the HTML editor's page gets them.
    const std::string options = agnHTMLTemplates::EditorOptions(20, c.RightToLeft ? "ar" : "en", "");
    for (const std::string& name : sAgnTplClass20) {
        SCOPED_TRACE(name);
        const std::string title = AgnTplTitle(name, c.RightToLeft);
        // Searches for the name and its title as one object, so a title attached to the wrong
        // variable is not accepted.
        EXPECT_NE(options.find("{\"name\":\"" + name + "\",\"title\":" + agnHTMLTemplates::ScriptString(title) + "}"),
                  std::string::npos)
            << options;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TagnTemplatesShownTest,
    ::testing::Values(TagnTplLanguageCase{"Arabic", true, "ادارة النماذج", "جديد", "المتسلسل", "نموذج", "موافق",
                                          "agn-templates-manager-rtl.png", "agn-text-template-rtl.png"},
                      TagnTplLanguageCase{"English", false, "Manage templates", "New Item", "Serial", "Template", "OK",
                                          "agn-templates-manager-ltr.png", "agn-text-template-ltr.png"}),
    [](const ::testing::TestParamInfo<TagnTplLanguageCase>& vInfo) { return std::string(vInfo.param.Language); });

} // namespace
