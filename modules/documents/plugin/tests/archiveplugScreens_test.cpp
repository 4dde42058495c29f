// The archives screens' own operations on a firm database: the browser's
// document inserts, templates, tree menu and template dialogs; the type
// manager and its class chooser; the route dialog and the routes screen's
// route editing, also for a user granted the screen but not its "Update";
// the tracking list's double click; the attachment grid's export and text;
// the pictures, and the types card's department after a save.
#include "modules/documents/plugin/ArchiveBrowser.h"
#include "modules/documents/plugin/ArchivesMunProps.h"
#include "modules/documents/plugin/ManageDocTypes.h"
#include "modules/documents/plugin/vqrTypesScreens.h"
#include "modules/documents/plugin/vqrWorkflowScreens.h"

#include "modules/documents/ViewAttText.h"

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Looks the agent class up once per process and keeps its own copy, so the returned pointer stays
// valid whatever the registry does later. The registry is asked first, and the plug-ins beside the
// program are loaded when it has no such class. A miss is kept as well: once the result is
// nullptr, later calls return nullptr without trying again.
const TvqeAgentClass* ArchScreensAgent() {
    tkForms::EnsureApplication();
    static const std::optional<TvqeAgentClass> found = []() -> std::optional<TvqeAgentClass> {
        if (const TvqeAgentClass* registered = vqeSessions::AgentClasses().Find("TGuivqrAgent")) return *registered;
        vqetest::LoadPluginsBesideTheProgram();
        for (const TvqeAgentClass& agent : vqetest::PluginAgentClasses())
            if (agent.Name == "TGuivqrAgent") return agent;
        return std::nullopt;
    }();
    return found ? &*found : nullptr;
}

// One item the tree's menu added.
struct TArchMenuRow {
    // An empty Parent marks a top-level item, which is why the tests ask for the top level with
    // Under(rows, "").
    std::string Caption, Name, Parent;
    Int64 Tag = 0;
    // Copied out of the menu item, so a test can run the handler after the menu has been built.
    TNotifyEvent OnClick;
};

// A desktop whose folder chooser answers FolderChosen ("" cancels) and keeps
// the prompts it was shown.
class TArchFolderDesktop : public osDesktop::TDefaultDesktop {
public:
    // The prompt is recorded before the answer, so a cancelled call leaves its prompt too. Folder
    // is overwritten in both cases, and an empty answer returns false, as a cancelled chooser
    // does.
    bool SelectFolder(const std::string& Caption, std::string& Folder) override {
        Prompts.push_back(Caption);
        Folder = FolderChosen;
        return !Folder.empty();
    }
    std::string FolderChosen;
    std::vector<std::string> Prompts;
};

// Puts the test desktop in place for a scope and gives the previous one back at its end. Desktop
// must stay declared before Previous: members are initialized in that order, and Previous is
// initialized by the call that installs Desktop.
struct TArchDesktopScope {
    std::shared_ptr<TArchFolderDesktop> Desktop = std::make_shared<TArchFolderDesktop>();
    std::shared_ptr<osDesktop::IDesktop> Previous = osDesktop::SetDesktop(Desktop);
    ~TArchDesktopScope() { (void)osDesktop::SetDesktop(Previous); }
};

// Reads in binary mode, so line ends are compared as stored. A file that cannot be opened gives an
// empty string, which makes a comparison with expected bytes fail instead of throwing.
std::string ArchFileBytes(const std::filesystem::path& vFile) {
    std::ifstream in(vFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The key of the "Muniments" row SetUp inserts. The picture test writes the same 4100 as a literal
// in its SQL, so both must change together.
constexpr Integer cArchKind = 4100;
constexpr Int64 cArchFolder = 3000000001; // beyond 32 bits: never a tree node

// Gives each test a logged-in manager, one kind of archive with the key cArchKind, and helpers to
// open the browser, collect popup menus and answer modal dialogs. SetUp stops early when the base
// skips the test or no agent is found, so TearDown must cope with members that were not filled.
class ArchScreensTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        // A skip in the base class returns from the base SetUp alone, so without this check the
        // lines below would still run.
        if (IsSkipped()) return;
        ASSERT_NE(ArchScreensAgent(), nullptr);
        Agents = std::make_unique<vqetest::TPluginAgents>();
        if (vqeSessions::AgentClasses().Find("TGuivqrAgent") == nullptr)
            vqeSessions::AgentClasses().Add(*ArchScreensAgent());
        // The seeds are set up before the login below; OpenBrowser and other tests later look
        // their screens up by seed name.
        vqeSessions::AgentClasses().InitSeeds();
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (" + std::to_string(cArchKind) +
            ", 'أرشيف شؤون الموظفين', 'Archives')");
        ASSERT_NE(LogInManager(), nullptr);
    }
    // Undoes SetUp from the end: windows first, then the base class, and the agents last.
    // Resetting Agents is harmless when SetUp stopped before creating them.
    void TearDown() override {
        CloseForms();
        vqetest::TScreensTest::TearDown();
        Agents.reset();
    }
    // Every window closed, as before the user logs in again.
    static void CloseForms() {
        // Frees the form at index 0 until none is left, so the loop ends because each pass lowers
        // FormCount. Walking the indexes upwards would skip forms as the list shrinks.
        while (Application() != nullptr && Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
    // The idle step can itself leave work behind, which is why the queue is drained again after
    // it. Tests call this after an action and before reading its result.
    static void Settle() {
        prmdbformtest::Drain();
        tkAppEvents::Idle();
        prmdbformtest::Drain();
    }
    // Opens the browser through its seed, the way the program starts it, and returns the open
    // form. On failure it records a test failure and returns nullptr, so callers follow it with
    // ASSERT_NE.
    TArchiveBrowserForm* OpenBrowser() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("Muniment", TValue::From<Integer>(cArchKind));
        params->AddValue("Caption", TValue::From(std::string("ملفات الموظفين")));
        params->AddValue("Element", TValue::From<Integer>(0));
        // Run by name, also by a user the menu shows nothing of it.
        TSeedItem* seed = vqeSession()->Capsules()->Find("ArchiveBrowser");
        // The session's capsules are asked first; the general seed list serves users whose session
        // does not hold this one.
        if (seed == nullptr) seed = prmEngines::SeedList()->Find("ArchiveBrowser");
        if (seed == nullptr) {
            ADD_FAILURE() << "no seed ArchiveBrowser";
            return nullptr;
        }
        (void)seed->Execute(params);
        Settle();
        // Searches from the last index down, so if several browsers are open the one latest in the
        // form list is returned.
        for (Integer i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TArchiveBrowserForm*>(Application()->Forms(i))) return form;
        ADD_FAILURE() << "the browser did not open";
        return nullptr;
    }
    // What the tree's menu adds now.
    static std::vector<TArchMenuRow> TreeMenu(TArchiveBrowserForm& vForm) {
        return MenuOf([&vForm] { vForm.DocTreeBuildMenu(); });
    }
    // What vBuild adds to the shared popup menu.
    static std::vector<TArchMenuRow> MenuOf(const std::function<void()>& vBuild) {
        // Collects the items one builder adds by swapping the shared holder's add handler for a
        // recording one. No menu has to pop up on screen, and the rows keep the order in which
        // they were added.
        std::vector<TArchMenuRow> rows;
        TMenuHolder* holder = prmEngines::MenuHolder();
        // Takes the current handler before the recording one is set and puts it back when the
        // function is left, also when vBuild throws. The recorder writes into the local rows by
        // reference, so it must not stay installed after the return.
        const struct TScope {
            TOnAddMenuItem Previous = prmEngines::MenuHolder()->OnAddMenuItem();
            ~TScope() { prmEngines::MenuHolder()->SetOnAddMenuItem(Previous); }
        } scope;
        holder->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
            rows.push_back({Item->Caption, Item->Name, Item->ParentName, Item->Tag, Item->OnClick});
        });
        vBuild();
        return rows;
    }
    // Lists the items under one parent, by name where they have one and by caption otherwise. A
    // fixed entry therefore reads "NewDocMnu", while an entry made from a stored type reads as the
    // type's own name.
    static std::vector<std::string> Under(const std::vector<TArchMenuRow>& vRows, const std::string& vParent) {
        std::vector<std::string> items;
        for (const TArchMenuRow& row : vRows)
            if (row.Parent == vParent) items.push_back(row.Name.empty() ? row.Caption : row.Name);
        return items;
    }
    // The children of a document, "name:code" by id.
    std::string Children(Int64 vParent) {
        // string_agg over no rows is null, and coalesce turns that into an empty string, so a
        // document without children compares equal to "". Ordering by "DocID" makes the result
        // show the order in which generated ids were given out.
        return Sql("select coalesce(string_agg(\"DocName\" || ':' || \"DocCode\", ',' order by \"DocID\"), '') "
                   "from \"Documents\" where \"DocParent\" = " +
                   std::to_string(vParent));
    }
    // A step for the modal loop the call opens: vAct on the dialog when one is
    // shown, whatever its class, then cancelled.
    static void OnAnyDialog(bool& vShown) {
        // Must be called before the action under test, because a modal call does not return until
        // its dialog closes and the queued step has to run inside its loop. If no dialog opens,
        // the step runs at the next Settle, finds nothing modal and leaves vShown false. vShown is
        // held by reference and must outlive that Settle.
        TThread::Queue([&vShown] {
            for (Integer i = Application()->FormCount() - 1; i >= 0; --i)
                if (TCustomForm* form = Application()->Forms(i); form->Visible() && form->Modal()) {
                    vShown = true;
                    form->SetModalResult(mrCancel);
                }
        });
    }

    // Held by pointer so that its lifetime follows SetUp and TearDown and not the fixture's
    // construction.
    std::unique_ptr<vqetest::TPluginAgents> Agents;
    // Message boxes raised during a test end up in Boxer->Messages, where the tests read their
    // text.
    prmtablegridtest::TBoxerScope Boxes;
};

// ---------------------------------------------------------------- browser

TEST_F(ArchScreensTest, AnInsertedDocumentListsItsGroupsDescriptorsNumberedFromOne) {
    // The descriptor ids 7 and 9 differ from the positions 1 and 2, so the check below cannot
    // mistake an id for a number.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscIndex\", \"DscGuids\") values (7, 'رقم الهوية الوطنية', 'A', 0, 'Text', 1, '{Archives}'), "
        "(9, 'تاريخ التعيين', 'B', 3, 'Date', 2, '{Archives}')");
    Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
        "(31, 'بيانات الموظف', 'Archives', '{7,9}')");
    TArchiveBrowserForm* form = OpenBrowser();
    ASSERT_NE(form, nullptr);
    Int64 id = 0;
    std::string code;
    // A name of 240 characters also tries the insert with a long name; the stored name itself is
    // not compared.
    const std::string name(240, 'x');
    // 31 is the "DcgID" of the group above. The new document's id and code come back through the
    // last two arguments.
    ASSERT_TRUE(form->InsertDocument(name, 0, 0, 31, id, code));
    ASSERT_NE(id, 0);
    EXPECT_FALSE(code.empty());
    // coalesce treats null and 0 alike, so the check accepts either for a missing type or element.
    // The stored code must equal the one InsertDocument returned.
    EXPECT_EQ(Sql("select \"DocMuniment\" || ':' || coalesce(\"DocType\", 0) || ':' || coalesce(\"DocElement\", 0) "
                  "|| ':' || \"DocCode\" from \"Documents\" where \"DocID\" = " +
                  std::to_string(id)),
              std::to_string(cArchKind) + ":0:0:" + code);
    // The join keeps rows that carry the document's current version, so descriptors stored under
    // another version would be missing from the string. The group's list {7,9} becomes "1=7,2=9":
    // the number is the place in the list, counted from one.
    EXPECT_EQ(Sql("select string_agg(d.\"DscdNumber\" || '=' || d.\"DscdDescriptor\", ',' order by d.\"DscdNumber\") "
                  "from \"DscData\" d join \"Documents\" c on c.\"DocID\" = d.\"DscdID\" and "
                  "c.\"DocVersion\" = d.\"DscdVersion\" where d.\"DscdGuid\" = 'Documents' and d.\"DscdID\" = " +
                  std::to_string(id)),
              "1=7,2=9")
        << "on the new document's version";

    // Without a group, no descriptor rows.
    Int64 plain = 0;
    ASSERT_TRUE(form->InsertDocument("إقرار ذمة مالية", 0, 0, 0, plain, code));
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdID\" = " + std::to_string(plain)), "0");
}

// Applies a template to an existing document and checks both sides of the result, the stored
// children and the tree.
TEST_F(ArchScreensTest, ATemplatesItemsBecomeChildDocumentsByAscendingNumber) {
    Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocMuniment\", \"DocCode\") values "
        "(501, 'ملف الموظف أحمد', " + std::to_string(cArchKind) + ", '01')");
    Run("insert into \"DocTemplates\" (\"DcpID\", \"DcpName\") values (77, 'ملف موظف')");
    // Inserted as 3, 1, 2 on purpose: taking the items in insertion order would give a different
    // sequence from the one expected below.
    Run("insert into \"DcpItems\" (\"DptmMaster\", \"DptmNumber\", \"DptmName\") values (77, 3, 'الشهادات'), "
        "(77, 1, 'العقد'), (77, 2, 'الهوية')");
    TArchiveBrowserForm* form = OpenBrowser();
    ASSERT_NE(form, nullptr);
    // Document 501 was stored before the browser opened, so the loaded tree already holds its
    // node.
    TprmIDNode* parent = form->DocTree.FindID(501);
    ASSERT_NE(parent, nullptr);
    form->ApplayTemplate(77, parent);
    // Ids ascend in the order of "DptmNumber", and the codes count from 01 among the children,
    // although the parent has the code 01 itself.
    EXPECT_EQ(Children(501), "العقد:01,الهوية:02,الشهادات:03");
    // The node is looked up again instead of reusing parent, so the check does not depend on the
    // old node surviving a refresh of the tree.
    EXPECT_NE(form->DocTree.FindID(501)->ChildCount(), 0) << "the tree shows them";
}

// The refused item is the second one, so the document and its first item have been accepted by the
// time the database objects. That gives the rollback something to undo, both in the table and in
// the tree.
TEST_F(ArchScreensTest, ATemplateCreationThatFailsLeavesNoDocumentAndNoNode) {
    Run("insert into \"DocTemplates\" (\"DcpID\", \"DcpName\") values (78, 'ملف موظف متعاقد')");
    Run("insert into \"DcpItems\" (\"DptmMaster\", \"DptmNumber\", \"DptmName\") values (78, 1, 'العقد'), "
        "(78, 2, 'مرفوض')");
    // The database refuses the second item.
    Run("alter table \"Documents\" add constraint \"ArchScreensRefused\" check (\"DocName\" <> 'مرفوض')");
    TArchiveBrowserForm* form = OpenBrowser();
    ASSERT_NE(form, nullptr);
    // Both counts are taken after the browser has opened and before the click, so they describe
    // the state the failure must return to.
    const std::string before = Sql("select count(*) from \"Documents\"");
    const Integer roots = form->DocTree.Root()->ChildCount();
    // Set up before the click, because the name dialog is modal and the click does not return
    // while it is open.
    vqetest::OnDialog<TSelectDocTemplateNameForm>([](TSelectDocTemplateNameForm& Dialog) {
        Dialog.NameEdit.SetText("ملف الموظف سالم");
        Dialog.SetModalResult(mrOk);
    });
    // The database error reaches the caller; the dialog step above answers OK, so it is not a
    // cancelled dialog that ends the call.
    EXPECT_ANY_THROW(form->NewDocTemplateClick(78));
    Settle();
    EXPECT_EQ(Sql("select count(*) from \"Documents\""), before) << "everything rolled back";
    EXPECT_EQ(form->DocTree.Root()->ChildCount(), roots) << "the new node removed";

    // Accepted, the document and its items land under the root.
    Run("alter table \"Documents\" drop constraint \"ArchScreensRefused\"");
    // The condition has no template in it, which works because 78 is the one template whose items
    // this test stores.
    Run("update \"DcpItems\" set \"DptmName\" = 'الإجازات' where \"DptmNumber\" = 2");
    vqetest::OnDialog<TSelectDocTemplateNameForm>([](TSelectDocTemplateNameForm& Dialog) {
        Dialog.NameEdit.SetText("ملف الموظف سالم");
        Dialog.SetModalResult(mrOk);
    });
    form->NewDocTemplateClick(78);
    Settle();
    // The same name was used in the failed attempt. Since that left no document, the query finds a
    // single id here.
    const std::string made = Sql("select \"DocID\" from \"Documents\" where \"DocName\" = 'ملف الموظف سالم'");
    EXPECT_EQ(Sql("select coalesce(\"DocParent\", 0) from \"Documents\" where \"DocID\" = " + made), "0");
    EXPECT_EQ(Children(std::stoll(made)), "العقد:01,الإجازات:02");
    // After a successful creation the new document is also the selected node, so the user goes on
    // from it.
    ASSERT_NE(form->DocTree.SelectedIDNode(), nullptr);
    EXPECT_EQ(std::to_string(form->DocTree.SelectedIDNode()->ID()), made);
}

// Follows the tree's menu through three states: browsing with full rights, entering a new card,
// and a user without the right to insert. One type, one template and one document with a
// "DocTemplateName" are stored so that each submenu has exactly one entry.
TEST_F(ArchScreensTest, TheTreeMenuOffersCreationOnlyToAWritingUserWithInsert) {
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9001, 'عقد عمل', 'Documents')");
    Run("insert into \"DocTemplates\" (\"DcpID\", \"DcpName\") values (79, 'ملف موظف')");
    // "DocTemplateName" is what makes this document appear under "NewArcTemplateMnu", by that name
    // and not by its "DocName".
    Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocMuniment\", \"DocCode\", \"DocTemplateName\") "
        "values (502, 'هيكل ملف الموظف', " + std::to_string(cArchKind) + ", '01', 'هيكل قياسي')");
    TArchiveBrowserForm* form = OpenBrowser();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->DBState(), dbsBrowse);
    ASSERT_TRUE(form->DocTree.SelectByID(502));
    Settle();
    std::vector<TArchMenuRow> rows = TreeMenu(*form);
    EXPECT_EQ(Under(rows, ""), (std::vector<std::string>{"-", "NewDocMnu", "ApplayDocTemplateMnu"}));
    // The three submenus hang under "NewDocMnu", whereas the entry that applies a template stands
    // at the top level, next to it.
    EXPECT_EQ(Under(rows, "NewDocMnu"), (std::vector<std::string>{"NewDocKindMnu", "NewDocTemplateMnu",
                                                                   "NewArcTemplateMnu"}));
    // The stored names, shown as they are.
    EXPECT_EQ(Under(rows, "NewDocKindMnu"), std::vector<std::string>{"عقد عمل"});
    EXPECT_EQ(Under(rows, "NewDocTemplateMnu"), std::vector<std::string>{"ملف موظف"});
    EXPECT_EQ(Under(rows, "ApplayDocTemplateMnu"), std::vector<std::string>{"ملف موظف"});
    EXPECT_EQ(Under(rows, "NewArcTemplateMnu"), std::vector<std::string>{"هيكل قياسي"});

    // The type's entry starts a card of that type under the selected node.
    for (const TArchMenuRow& row : rows)
        if (row.Parent == "NewDocKindMnu") row.OnClick(nullptr);
    Settle();
    ASSERT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(form->NameEdit.Text(), "عقد عمل");
    // The type comes from the clicked entry and the parent from the node selected before the menu
    // was built: 9001 under document 502.
    EXPECT_EQ(form->DocTypeEdit.Data(), 9001);
    EXPECT_EQ(form->DocParentEdit.Data(), 502);
    // While a card is being entered the builder adds nothing at all, not even the separator that a
    // user without "Insert" still gets below.
    EXPECT_TRUE(TreeMenu(*form).empty()) << "only while browsing";
    (void)form->Cancel();
    CloseForms();

    // A user without "Insert": the separator alone.
    CloseForms();
    (void)AddUser("clerk");
    ASSERT_NE(LogIn("clerk"), nullptr);
    form = OpenBrowser();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Under(TreeMenu(*form), ""), std::vector<std::string>{"-"});
}

// Keeps the creation privileges equal for the three users and varies just two things, "Insert" and
// the read-only flag. The writer has the first without the second and is the one who gets the
// creation menu.
TEST_F(ArchScreensTest, AUserGrantedTheBrowserCreatesOnlyWithInsertAndWhenNotReadOnly) {
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9002, 'مذكرة داخلية', 'Documents')");
    // Granted the browser and every creation privilege; "Insert" and the
    // read-only flag decide.
    const std::string creation = R"({"Name":"ArchiveBrowser","Security":2},{"Name":"Cards","Security":2},)"
                                 R"({"Name":"ArchiveBrowser.NewDocType","Security":2},)"
                                 R"({"Name":"ArchiveBrowser.NewDocTemplate","Security":2},)"
                                 R"({"Name":"ArchiveBrowser.NewArcTemplate","Security":2})";
    // Begins with a comma because it is appended to the list in creation; the surrounding brackets
    // are added where the users are made.
    const std::string insert = R"(,{"Name":"ArchiveBrowser.Insert","Security":2})";
    (void)AddUser("writer", "[" + creation + insert + "]");
    (void)AddUser("noinsert", "[" + creation + "]");
    (void)AddUser("reader", "[" + creation + insert + "]", ", \"UsrIsReadOnly\"", ", true");
    const struct {
        const char* User;
        std::vector<std::string> Top;
    } cases[] = {
        {"writer", {"-", "NewDocMnu"}},
        {"noinsert", {"-"}},
        {"reader", {"-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        // The previous user's windows go before the next login, so OpenBrowser cannot find a
        // browser that belongs to the earlier session.
        CloseForms();
        ASSERT_NE(LogIn(c.User), nullptr);
        TArchiveBrowserForm* form = OpenBrowser();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->DBState(), dbsBrowse);
        const std::vector<TArchMenuRow> rows = TreeMenu(*form);
        EXPECT_EQ(Under(rows, ""), c.Top);
        // The writer's row is the one with more than one top-level item, so the submenu is checked
        // for that user alone.
        if (c.Top.size() > 1) EXPECT_EQ(Under(rows, "NewDocKindMnu"), std::vector<std::string>{"مذكرة داخلية"});
    }
}

// Runs the attachment grid's menu from end to end: two uploaded attachments, export into a folder
// answered by a test desktop, a cancelled export, the text dialog, and a user without the export
// privilege. Files are checked on disk, including the places where nothing may appear.
TEST_F(ArchScreensTest, TheAttachmentMenuExportsUnderTheBareNameIntoTheChosenFolderAndShowsTheText) {
    namespace fs = std::filesystem;
    constexpr Int64 cDoc = 511;
    Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocMuniment\", \"DocCode\", \"DocVersion\") "
        "values (511, 'ملف الموظف خالد', " + std::to_string(cArchKind) + ", '01', 1)");
    // Uploads the bytes first, then stores the row whose "AttOID" is the key the upload returned.
    // An empty caption is stored as null. The values are joined into the SQL as they stand, so
    // names passed here must not contain a quote. A failed ASSERT leaves this lambda, not the
    // test.
    const auto attach = [&](Int64 vID, const std::string& vName, const std::string& vCaption,
                            const std::string& vExtension, const std::string& vBytes) {
        TBytesStream stream(TBytes(vBytes.begin(), vBytes.end()));
        const std::string key = vqeSession()->UploadAttachment(stream, "upload" + vExtension);
        ASSERT_FALSE(key.empty());
        Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
            "\"AttSize\", \"AttOID\", \"AttCaption\", \"AttType\", \"AttCreateDate\") values (" +
            std::to_string(vID) + ", 'Documents', " + std::to_string(cDoc) + ", '" + vName + "', '" + vExtension +
            "', " + std::to_string(vBytes.size()) + ", '" + key + "', " +
            (vCaption.empty() ? std::string("null") : "'" + vCaption + "'") + ", 0, '2026-03-01 10:15:00')");
    };
    const std::string text = "نص عقد العمل\nEmployment contract 2026";
    // The ids 7200000001 and 7200000002 exceed 4294967295, the largest unsigned 32-bit value. The
    // menu tags compared below would differ if an id were cut to 32 bits on its way.
    attach(7200000001, "../../x", "", ".txt", text);
    // Has both a name and a caption, and the caption's extension differs from the stored one. The
    // exported file shows which of them wins: "Contract" from the caption and ".docx" from
    // "AttExtension".
    attach(7200000002, "scan-0001", "Contract.old", ".docx", "PK contract bytes");

    TArchiveBrowserForm* form = OpenBrowser();
    ASSERT_NE(form, nullptr);
    form->SetID(cDoc);
    Settle();
    ASSERT_EQ(form->AttachmentsGrid.RowCount(), 2);
    const kvtest::TempDir dir;
    // The target lies two levels inside the temporary folder on purpose. Followed literally,
    // "../../x" from exports/hr would end up directly in the temporary folder, where the test can
    // look for it and where it is still cleaned up.
    const fs::path folder = dir.Path() / "exports" / "hr";
    fs::create_directories(folder);
    TArchDesktopScope desktop;
    desktop.Desktop->FolderChosen = folder.string();

    // Makes the row current before building, since the menu is built for the current row. form is
    // captured by reference, so after the second login the same helper works on the viewer's
    // browser.
    const auto menuOfRow = [&](Integer vRow) {
        form->AttachmentsGrid.SetCurRow(vRow);
        return MenuOf([&] { form->AttachmentsGridBuildMenu(); });
    };
    // Runs the first item that has this caption and a handler, and returns whether there was one.
    // The ASSERT_TRUE around each call thus fails when the entry is missing, instead of passing
    // without a click.
    const auto click = [](const std::vector<TArchMenuRow>& vRows, const std::string& vCaption) {
        for (const TArchMenuRow& row : vRows)
            if (row.Caption == vCaption && row.OnClick) return row.OnClick(nullptr), true;
        return false;
    };
    std::vector<TArchMenuRow> rows = menuOfRow(0);
    std::vector<std::string> captions;
    for (const TArchMenuRow& row : rows) captions.push_back(row.Caption + ":" + std::to_string(row.Tag));
    // Each entry carries the attachment's id in its tag, and the separator carries 0. Row 0 is
    // therefore attachment 7200000001.
    EXPECT_EQ(captions, (std::vector<std::string>{"-:0", "تصدير ...:7200000001", "النص ...:7200000001"}));

    // A stored name that climbs out: the file lands in the chosen folder.
    ASSERT_TRUE(click(rows, "تصدير ..."));
    // The whole list is compared, so the chooser was asked exactly once for this export.
    EXPECT_EQ(desktop.Desktop->Prompts, std::vector<std::string>{prmLangs::_("تحديد المجلد")});
    EXPECT_EQ(ArchFileBytes(folder / "x.txt"), text);
    // The places that one and two steps up from the chosen folder would have reached.
    EXPECT_FALSE(fs::exists(dir.Path() / "x.txt"));
    EXPECT_FALSE(fs::exists(dir.Path() / "exports" / "x.txt"));

    // The caption's extension gives way to the stored one.
    ASSERT_TRUE(click(menuOfRow(1), "تصدير ..."));
    EXPECT_EQ(ArchFileBytes(folder / "Contract.docx"), "PK contract bytes");
    // Counts folders as well as files, at every depth, so a file written anywhere else under the
    // temporary folder would raise the number above 4.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 4u) << "exports, hr and the two files";

    // A cancelled chooser writes nothing.
    fs::remove(folder / "Contract.docx");
    desktop.Desktop->FolderChosen.clear();
    ASSERT_TRUE(click(menuOfRow(1), "تصدير ..."));
    EXPECT_FALSE(fs::exists(folder / "Contract.docx"));

    // The text of the first.
    std::string shown;
    vqetest::OnDialog<TViewAttTextForm>([&](TViewAttTextForm& Dialog) {
        shown = Dialog.Memo.Text();
        Dialog.CloseBtn.Click();
    });
    ASSERT_TRUE(click(menuOfRow(0), "النص ..."));
    Settle();
    EXPECT_NE(shown.find("نص عقد العمل"), std::string::npos) << shown;

    // Without "ExportAttachments" the grid's menu has none of them.
    (void)AddUser("viewer", R"([{"Name":"ArchiveBrowser","Security":2},{"Name":"Cards","Security":2}])");
    CloseForms();
    ASSERT_NE(LogIn("viewer"), nullptr);
    form = OpenBrowser();
    ASSERT_NE(form, nullptr);
    form->SetID(cDoc);
    Settle();
    // The viewer still sees both attachments, so the empty menu below comes from the missing
    // privilege and not from an empty grid.
    ASSERT_EQ(form->AttachmentsGrid.RowCount(), 2);
    EXPECT_TRUE(menuOfRow(0).empty());
}

// Drives the dialog function twice: a blank name followed by a cancel, then a valid name.
TEST_F(ArchScreensTest, TheNameDialogRefusesAnEmptyNameAndACancelGivesNothing) {
    // Starts with values other than 0 and "" so that the checks after the cancel can tell a reset
    // from values left alone.
    Int64 parent = 501;
    std::string name = "مسودة";
    std::vector<std::string> seen;
    vqetest::OnDialog<TSelectDocTemplateNameForm>([&](TSelectDocTemplateNameForm& Dialog) {
        // Records what the dialog was opened with, the kind and the proposed name, before the step
        // changes anything.
        seen.push_back(std::to_string(Dialog.DocumentEdit.Muniment) + ":" + Dialog.NameEdit.Text());
        // Two spaces count as an empty name. The inner step is queued from here so that it meets
        // the same call's dialog after the refused OK; without it nothing would close the dialog
        // and the call would not return.
        Dialog.NameEdit.SetText("  ");
        Dialog.SetModalResult(mrOk);
        // Refused: still shown, then cancelled.
        vqetest::OnDialog<TSelectDocTemplateNameForm>(
            [&](TSelectDocTemplateNameForm& Again) {
                seen.push_back(Again.Visible() ? "still shown" : "closed");
                Again.SetModalResult(mrCancel);
            },
            50);
    });
    EXPECT_FALSE(vqrTypesScreens::SelectDocTemplateName(cArchKind, parent, name));
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(cArchKind) + ":مسودة", "still shown"}));
    // A cancel clears both arguments: the parent goes from 501 to 0 and the proposed name to an
    // empty string. Callers have to go by the returned false.
    EXPECT_EQ(parent, 0);
    EXPECT_EQ(name, "");
    // Checked first and fatally, because back() on an empty vector is undefined.
    ASSERT_FALSE(Boxes.Boxer->Messages.empty());
    EXPECT_NE(Boxes.Boxer->Messages.back().find(prmLangs::_("archives->msgEmptyName")), std::string::npos)
        << Boxes.Boxer->Messages.back();

    vqetest::OnDialog<TSelectDocTemplateNameForm>([](TSelectDocTemplateNameForm& Dialog) {
        Dialog.NameEdit.SetText("ملف الموظفة مريم");
        Dialog.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqrTypesScreens::SelectDocTemplateName(cArchKind, parent, name));
    EXPECT_EQ(name, "ملف الموظفة مريم");
}

// Uses the page without showing it: SetMunimentItem fills the controls from the kind, and
// WriteData copies them back.
TEST_F(ArchScreensTest, TheArchivesKindsPageReadsAndWritesTheKindsSettings) {
    auto pageOwned = std::make_unique<TArchivesMunPropsForm>();
    TArchivesMunPropsForm& page = *pageOwned;
    auto kindOwned = rtl::New<TArchivesMuniment>();
    TArchivesMuniment& kind = *kindOwned;
    kind.SetDefType(9001);
    kind.SetDscGroup(31);
    kind.SetUseDocType(true);
    page.SetMunimentItem(&kind);
    EXPECT_EQ(page.DocTypeEdit.Data(), 9001);
    EXPECT_EQ(page.DscGroupsEdit.Data(), 31);
    EXPECT_TRUE(page.UseDocTypeChk.Checked());
    // The kind was given no user level above, so the box must start unchecked; otherwise the
    // change made next would prove nothing.
    EXPECT_FALSE(page.UserLevelChk.Checked());
    page.UserLevelChk.SetChecked(true);
    page.TreeSingleModeChk.SetChecked(true);
    page.UseDocTypeChk.SetChecked(false);
    page.WriteData();
    EXPECT_TRUE(kind.UserLevel());
    EXPECT_TRUE(kind.TreeSingleMode());
    EXPECT_FALSE(kind.UseDocType());
    // A setting that was not touched on the page has to survive the write.
    EXPECT_EQ(kind.DefType(), 9001);
    EXPECT_NE(vqClasses::MunFormSupports()->Text().find("Archives=TArchivesMunPropsForm"), std::string::npos)
        << "the loaded plug-in registered the page for the archives kinds";
}

// ---------------------------------------------------------------- type manager

TEST_F(ArchScreensTest, TheTypeManagerFiltersByNameWithItsCaseAndByClassIgnoringIt) {
    // "Doc of hire" stores its class as 'documents' in lower case to try the class filter, and
    // "doc lower" has the lower case in its name to try the name filter.
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9101, 'Doc of hire', 'documents'), "
        "(9102, 'doc lower', 'Documents'), (9103, 'Bill Doc', 'Bills'), (9104, 'مراسلة', 'Documents')");
    auto* form = TprmForm::CreateAs<TManageDocTypesForm>();
    ASSERT_NE(form, nullptr);
    form->Reload();
    EXPECT_EQ(form->Shown().size(), 4u) << "الكل";
    EXPECT_EQ(form->ClassesList.Items()->Items(0)->Text(), prmLangs::_("الكل"));
    form->FindEdit.SetText("Doc");
    // The text may stand anywhere in the name, so "Bill Doc" matches, but "doc lower" does not
    // because the case differs. Entries read "id:name" and come sorted by name, not by id: 9103
    // stands before 9101.
    EXPECT_EQ(form->Shown(), (std::vector<std::string>{"9103:Bill Doc", "9101:Doc of hire"}));
    form->FindEdit.SetText("");
    // Finds the class by the item's Name, which does not depend on the caption's language as its
    // Text may.
    for (Integer i = 0; i < form->ClassesList.Count(); ++i)
        if (form->ClassesList.Items()->Items(i)->Name() == "Documents") form->ClassesList.SetItemIndex(i);
    form->Reload();
    ASSERT_NE(form->SelectedClass(), nullptr);
    EXPECT_EQ(form->SelectedClass()->Guid(), "Documents");
    // 9101 is listed although it was stored under 'documents'; 9103 belongs to another class and
    // drops out.
    EXPECT_EQ(form->Shown(), (std::vector<std::string>{"9101:Doc of hire", "9102:doc lower", "9104:مراسلة"}));
}

// With no class selected a new type has no class to take, so the manager asks for one first. The
// test cancels that question, then answers it and follows the type to its saved row.
TEST_F(ArchScreensTest, NewUnderAllAsksForAClassAndACancelCreatesNothing) {
    auto* form = TprmForm::CreateAs<TManageDocTypesForm>();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->SelectedClass(), nullptr) << "الكل";
    const std::string before = Sql("select count(*) from \"DocTypes\"");
    bool chooser = false;
    vqetest::OnDialog<TSelectDocTypeClassForm>([&](TSelectDocTypeClassForm& Dialog) {
        // Selected() is read before the cancel to show that the chooser opens with a class already
        // selected.
        chooser = Dialog.Selected() != nullptr;
        Dialog.SetModalResult(mrCancel);
    });
    form->NewItem();
    Settle();
    EXPECT_TRUE(chooser) << "the chooser came first, a class selected";
    EXPECT_EQ(Sql("select count(*) from \"DocTypes\""), before);

    // Chosen and named, the type is saved with the class.
    vqetest::OnDialog<TSelectDocTypeClassForm>([](TSelectDocTypeClassForm& Dialog) {
        Dialog.FindEdit.SetText(DocTypeClasses().Find("Documents")->Caption());
        // Queued before Enter is pressed: confirming the chooser leads to the type's own modal
        // dialog, and its step has to be waiting by then.
        vqetest::OnDialog<TEditDocTypesForm>(
            [](TEditDocTypesForm& Type) {
                EXPECT_EQ(Type.StatusBar.Text(0), "Documents");
                Type.NameEdit.SetText("قرار إداري بالتعيين");
                Type.SetModalResult(mrOk);
            },
            100);
        // KeyDown gets a variable rather than a literal; 0x0D is the Enter key, which here
        // confirms the class found by the typed caption.
        Word enter = 0x0D;
        Dialog.FindEdit.KeyDown(enter, {});
    });
    form->NewItem();
    Settle();
    EXPECT_EQ(Sql("select \"DctGuid\" from \"DocTypes\" where \"ElmName\" = 'قرار إداري بالتعيين'"), "Documents");
    // The list shows the saved type without the test calling Reload.
    EXPECT_EQ(form->Shown().size(), 1u);
}

// ---------------------------------------------------------------- workflow

TEST_F(ArchScreensTest, ARouteWithoutAStageIsRefused) {
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9201, 'طلب إجازة', 'Documents')");
    auto* form = TprmForm::CreateAs<TEditDocTypeRoutesForm>();
    // Names and values are paired by position. Stage 0 stands for no stage, which is the case the
    // save must refuse.
    form->UpdateParams({"DocType", "Stage"}, {TValue::From<Integer>(9201), TValue::From<Integer>(0)});
    Settle();
    EXPECT_EQ(form->DocType(), 9201);
    form->New();
    Settle();
    ASSERT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(form->DocTypeEdit.Data(), 9201);
    form->Post();
    Settle();
    // A refused save keeps the dialog in dbsNew, so the user's entry is still there to be
    // completed, and no row is written.
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(Sql("select count(*) from \"DctRoutes\""), "0");
    ASSERT_FALSE(Boxes.Boxer->Messages.empty());
    EXPECT_NE(Boxes.Boxer->Messages.back().find("المرحلة غير محددة"), std::string::npos) << Boxes.Boxer->Messages.back();
}

TEST_F(ArchScreensTest, TheRoutesScreenOpensARouteOnlyForAStagedRow) {
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9301, 'طلب شراء', 'Documents')");
    auto* form = TprmForm::CreateAs<TDocTypeRoutesForm>();
    ASSERT_NE(form, nullptr);
    Settle();
    EXPECT_TRUE(form->EditDtrBtn.Visible());
    // Selecting the tag stands in for a click in the list; the form's DocType has to follow it.
    form->DocTypesListBox.SetSelectedTag(9301);
    ASSERT_EQ(form->DocType(), 9301);
    // A row of stage 0.
    form->DtrGrid.ActivateNextRow();
    // The row exists in the grid alone, not in the database. Its number column holds the stage and
    // its tag the route's id, which are the values EditRoute works from.
    form->DtrGrid.SetCurRow(form->DtrGrid.ActiveRow());
    form->DtrGrid.Columns()->SetActiveNumber(0);
    form->DtrGrid.Columns()->SetActiveTag(41);
    bool shown = false;
    OnAnyDialog(shown);
    form->EditRoute();
    Settle();
    EXPECT_FALSE(shown) << "a stage-0 row opens nothing";

    // Only the stage changes, from 0 to 6, so the different outcome below is due to it.
    form->DtrGrid.Columns()->SetActiveNumber(6);
    std::string opened;
    vqetest::OnDialog<TEditDocTypeRoutesForm>([&](TEditDocTypeRoutesForm& Dialog) {
        opened = std::to_string(Dialog.DocType()) + ":" + std::to_string(Dialog.Stage()) + ":" +
                 std::to_string(prmClasses::ParamAsInt64(Dialog.Params()->ItemOfName("ID")));
        Dialog.SetModalResult(mrCancel);
    });
    form->EditRoute();
    Settle();
    // Type, stage and route id reach the dialog together: type 9301 from the list, stage 6 and id
    // 41 from the row.
    EXPECT_EQ(opened, "9301:6:41");
}

// Both users may open the screen, and they differ in "DocTypeRoutes.Update" alone. Every way into
// editing is tried for each, since a hidden button by itself would not stop Enter or a double
// click.
TEST_F(ArchScreensTest, WithoutUpdateTheRoutesScreenShowsNoEditButtonsAndEditsNothing) {
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9302, 'طلب صرف', 'Documents')");
    const std::string granted = R"({"Name":"DocTypeRoutes","Security":2},{"Name":"ManageCards","Security":2})";
    (void)AddUser("router", "[" + granted + "]");
    (void)AddUser("editor", "[" + granted + R"(,{"Name":"DocTypeRoutes.Update","Security":2}])");
    // Closes the old windows, logs the user in and opens the screen through its seed. Any failure
    // gives nullptr, which the loop reports under the user's name.
    const auto open = [&](const char* vUser) -> TDocTypeRoutesForm* {
        CloseForms();
        if (LogIn(vUser) == nullptr) return nullptr;
        // Unlike OpenBrowser this does not fall back to the general seed list, so a seed missing
        // from the user's own session fails the test.
        TSeedItem* seed = vqeSession()->Capsules()->Find("DocTypeRoutes");
        if (seed == nullptr) return nullptr;
        (void)seed->Execute(nullptr);
        Settle();
        for (Integer i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TDocTypeRoutesForm*>(Application()->Forms(i))) return form;
        return nullptr;
    };
    const struct {
        const char* User;
        bool Edits;
    } cases[] = {{"router", false}, {"editor", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        TDocTypeRoutesForm* form = open(c.User);
        ASSERT_NE(form, nullptr) << "the seed runs for a user granted it";
        EXPECT_EQ(form->EditDtsBtn.Visible(), c.Edits);
        EXPECT_EQ(form->EditDtrBtn.Visible(), c.Edits);
        form->DocTypesListBox.SetSelectedTag(9302);
        ASSERT_EQ(form->DocType(), 9302);
        // A row of stage 4, made again before each action: an edit reads the routes again.
        const auto stagedRow = [form] {
            form->DtrGrid.ActivateNextRow();
            form->DtrGrid.SetCurRow(form->DtrGrid.ActiveRow());
            form->DtrGrid.Columns()->SetActiveNumber(4);
            form->DtrGrid.Columns()->SetActiveTag(42);
        };
        // Enter, both double clicks and the two buttons' actions.
        const std::vector<std::pair<const char*, std::function<void()>>> actions = {
            {"Enter", [form] { Word enter = 0x0D; form->KeyDown(enter, {}); }},
            {"route grid double click", [form] { form->DtrGrid.DblClick(); }},
            {"type list double click", [form] { form->DocTypesListBox.DblClick(); }},
            {"route button", [form] { form->EditRoute(); }},
            {"stages button", [form] { form->EditStages(); }},
        };
        for (const auto& [what, act] : actions) {
            SCOPED_TRACE(what);
            // The order matters: the row must be there before the action, and the dialog step must
            // be queued before it, because for the editor the action blocks until its dialog is
            // cancelled.
            stagedRow();
            bool shown = false;
            OnAnyDialog(shown);
            act();
            Settle();
            // The same expectation serves both users: each of the five actions opens a dialog for
            // the editor and none for the router.
            EXPECT_EQ(shown, c.Edits);
        }
    }
}

// The row is activated in the grid but given no document, so a double click has nothing to open.
TEST_F(ArchScreensTest, ADoubleClickOnAWorkflowRowWithoutADocumentOpensNothing) {
    auto* form = TprmForm::CreateAs<TDocWorkflowForm>();
    ASSERT_NE(form, nullptr);
    form->DwfGrid.ActivateNextRow();
    bool shown = false;
    OnAnyDialog(shown);
    form->DwfGrid.DblClick();
    Settle();
    EXPECT_FALSE(shown);
}

// ---------------------------------------------------------------- pictures

struct TArchPictureCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

// Runs the same tests once per language. Dir serves as the folder for the language files and is
// handed to the picture helper, with a new one for each test.
class ArchScreensShownTest : public ArchScreensTest, public ::testing::WithParamInterface<TArchPictureCase> {
protected:
    kvtest::TempDir Dir;
};

// The screens as the client shows them in the language the local options
// choose, read in its direction; pictures in $KV_PNG_DIR.
TEST_P(ArchScreensShownTest, TheScreensReadInTheLanguagesDirection) {
    const TArchPictureCase& c = GetParam();
    // Set before LoadLanguages, which works from the start language, and kept as a named local so
    // that it holds until the test ends.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    // Fatal, because each later check on sides and titles assumes the direction asked for.
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (9001, 'عقد عمل', 'Documents'), "
        "(9002, 'Purchase order', 'Documents')");
    // Builds a tree three levels deep: 601 holds 602, which holds 603 and 604. Opening 603 below
    // therefore has to show the name of 602 as its parent. Arabic and Latin names are mixed so
    // that both scripts appear in either direction.
    Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocMuniment\", \"DocCode\", \"DocParent\") values "
        "(601, 'ملفات الموظفين', 4100, '01', 0), (602, 'ملف الموظف أحمد عبد الرحمن', 4100, '01', 601), "
        "(603, 'عقد العمل.pdf', 4100, '01', 602), (604, 'Annual report.docx', 4100, '02', 602)");
    Run("insert into \"DocTemplates\" (\"DcpID\", \"DcpName\") values (77, 'ملف موظف')");
    Run("insert into \"DcpItems\" (\"DptmMaster\", \"DptmNumber\", \"DptmName\") values (77, 1, 'العقد'), "
        "(77, 2, 'الهوية')");

    TArchiveBrowserForm* browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);
    browser->SetID(603);
    Settle();
    EXPECT_EQ(browser->UseRightToLeftAlignment(), c.RightToLeft);
    // In a right-to-left language the tree's left edge lies beyond the middle of the window, and
    // in a left-to-right one it does not. One comparison with c.RightToLeft covers both.
    EXPECT_EQ(browser->DocTree.Left() > browser->ClientWidth() / 2, c.RightToLeft) << "the tree on the reading side";
    // The parent by its name, the grids' titles in the language shown.
    EXPECT_NE(browser->DocParentEdit.Text().find("ملف الموظف أحمد عبد الرحمن"), std::string::npos)
        << browser->DocParentEdit.Text();
    ASSERT_NE(browser->DescriptorsGrid.FindDBColumn("DscID"), nullptr);
    EXPECT_EQ(browser->DescriptorsGrid.FindDBColumn("DscID")->Title(), c.RightToLeft ? "الواصف" : "Descriptor");
    vqetest::SaveShownPicture(*browser, Dir, std::string("archives-browser-") + c.Suffix + ".png");

    auto* manager = TprmForm::CreateAs<TManageDocTypesForm>();
    vqetest::SaveShownPicture(*manager, Dir, std::string("archives-types-manager-") + c.Suffix + ".png");

    TSeedItem* templates = vqeSession()->Capsules()->Find("DocTemplatesCard");
    ASSERT_NE(templates, nullptr);
    (void)templates->Execute(nullptr);
    Settle();
    TprmDBForm* card = nullptr;
    // The card is found by its class name and then used through its base class TprmDBForm, which
    // is enough for SetID. The loop stops at the first match because card is no longer null.
    for (Integer i = Application()->FormCount() - 1; i >= 0 && card == nullptr; --i)
        if (Application()->Forms(i)->ClassName() == "TDocTemplatesCardForm")
            card = dynamic_cast<TprmDBForm*>(Application()->Forms(i));
    ASSERT_NE(card, nullptr);
    card->SetID(77);
    Settle();
    vqetest::SaveShownPicture(*card, Dir, std::string("archives-templates-card-") + c.Suffix + ".png");

    auto* routes = TprmForm::CreateAs<TDocTypeRoutesForm>();
    Settle();
    ASSERT_NE(routes->DtrGrid.DraStageCol, nullptr);
    EXPECT_EQ(routes->DtrGrid.DraStageCol->Title(), c.RightToLeft ? "المرحلة التالية" : "Next stage");
    vqetest::SaveShownPicture(*routes, Dir, std::string("archives-routes-") + c.Suffix + ".png");

    auto* tracking = TprmForm::CreateAs<TDocWorkflowForm>();
    Settle();
    vqetest::SaveShownPicture(*tracking, Dir, std::string("archives-tracking-") + c.Suffix + ".png");
}

// The types card after a save, in the language shown: the department picked
// by its name, and none as an empty field (never its stored "0").
TEST_P(ArchScreensShownTest, TheTypesCardShowsTheSavedDepartmentByItsName) {
    const TArchPictureCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    // Stores the departments the first case below picks from; this has to happen before the card
    // looks up 2147483002.
    vqetest::AddDepartments(*Admin);
    TSeedItem* seed = vqeSession()->Capsules()->Find("DocTypesCard");
    ASSERT_NE(seed, nullptr);
    (void)seed->Execute(nullptr);
    Settle();
    TDocTypesCardForm* card = nullptr;
    for (Integer i = Application()->FormCount() - 1; i >= 0 && card == nullptr; --i)
        card = dynamic_cast<TDocTypesCardForm*>(Application()->Forms(i));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->UseRightToLeftAlignment(), c.RightToLeft);
    // One type with a department and one without. Shown is part of the field's text and Stored is
    // the column's value, so for 0 the field must be empty while the database reads "0".
    const struct {
        const char* Name;
        Int64 Department;
        const char* Shown; // a part of the field's text; "" for an empty field
        const char* Stored;
    } cases[] = {{"عقد عمل", 2147483002, "المحاسبة", "2147483002"}, {"Purchase order", 0, "", "0"}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.Name);
        card->New();
        Settle();
        card->NameEdit.SetText(t.Name);
        card->DepartmentsEdit.SetData(t.Department);
        card->Post();
        Settle();
        // A refused save would leave the card in an editing state, and the values read below would
        // then be those just typed in.
        ASSERT_FALSE(TprmDBStateHelper::IsEditing(card->DBState())) << "the card saved its type";
        const std::string shown = card->DepartmentsEdit.Text();
        // The empty case needs its own comparison: searching for "" succeeds at position 0 in any
        // text, so the find below would accept a shown "0".
        if (*t.Shown == '\0')
            EXPECT_EQ(shown, "");
        else
            EXPECT_NE(shown.find(t.Shown), std::string::npos) << shown;
        EXPECT_EQ(card->DepartmentsEdit.Data(), t.Department);
        // Reads the column itself, so the text on the card and the stored number are checked
        // apart. A null department counts as 0.
        EXPECT_EQ(Sql("select coalesce(\"ElmDepartment\", 0) from \"DocTypes\" where \"ElmName\" = '" +
                      std::string(t.Name) + "'"),
                  t.Stored);
        // The file name does not contain the case, so a picture for both would be written to the
        // same file; the one with a department is kept.
        if (t.Department != 0)
            vqetest::SaveShownPicture(*card, Dir, std::string("archives-types-card-saved-") + c.Suffix + ".png");
    }
}

// The suffix keeps the two languages' picture files apart. The last argument ends the test names
// in "Arabic" or "English" instead of an index; such names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, ArchScreensShownTest,
                         ::testing::Values(TArchPictureCase{"Arabic", true, "rtl"},
                                           TArchPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TArchPictureCase>& vInfo) {
                             return std::string(vInfo.param.Language);
                         });

} // namespace
