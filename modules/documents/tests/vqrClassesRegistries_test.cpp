// The import-wizard and archive-manager registries, the archives document
// kind and the descriptor classes the library registers; the managers'
// document kinds on a firm database of the test PostgreSQL with the ERP
// session logged in.
#include "modules/documents/vqrClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// A wizard noting what reaches DoExecute (named unlike any wizard of the
// plug-ins: once they are loaded, the registry answers theirs first).
class TNotingImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TNotingImportWizard"; }
    // Static, because the registry holds its own instance and the tests reach the notes through
    // the class. The notes outlive a test, so they have to be cleared: TWizardsTakenBack does it
    // at the end of a test, and a test without that guard does it by hand.
    static inline std::vector<std::string> Calls;

protected:
    // Notes the mode as a number, then the owner's Guid, RefID and RefName, and last the result as
    // it came in. That last part shows that Execute starts from false; the true set afterwards is
    // what Execute then answers.
    void DoExecute(TAttachmentsInfo vInfo, TvqrImportWizardMode vMode, bool& vResult) override {
        Calls.push_back(std::to_string(static_cast<int>(vMode)) + ":" + vInfo.Guid + ":" + std::to_string(vInfo.RefID) +
                        ":" + vInfo.RefName + ":" + (vResult ? "true" : "false"));
        vResult = true;
    }
};

// Leaves DoExecute to the base class and supports attachments only, which gives the tests a wizard
// that differs from the noting one in both respects.
class TClipboardImportWizard : public TvqrImportWizard {
public:
    std::string ClassName() const override { return "TClipboardImportWizard"; }
    TvqrImportWizardModes SupportModes() const override { return {iwmAttachments}; }
};

// The wizards a test registered leave the process-wide registry with it.
struct TWizardsTakenBack {
    // The count is taken on construction, so the guard must be declared before the first
    // registration of a test.
    Int64 Before = vqrImportWizards().Count();
    ~TWizardsTakenBack() {
        // Deletes from the end, which relies on new wizards being added behind those already
        // there. With 2 before and 4 now it removes index 3 and then index 2.
        while (vqrImportWizards().Count() > Before)
            vqrImportWizards().Delete(vqrImportWizards().Count() - 1);
        TNotingImportWizard::Calls.clear();
    }
};
// Does the same for the archive managers. As a member of the database fixture it is built before
// SetUp and destroyed after TearDown, so it covers whatever a test registers in between.
struct TManagersTakenBack {
    Int64 Before = ArchiveManagers().Count();
    ~TManagersTakenBack() {
        while (ArchiveManagers().Count() > Before)
            ArchiveManagers().Delete(ArchiveManagers().Count() - 1);
    }
};

// Keeps the order of the list, because the tests compare order as well as content.
std::vector<std::string> Names(const TCustomPrivileges& vItems) {
    std::vector<std::string> names;
    for (Int64 i = 0; i < vItems.Count(); ++i)
        names.push_back(vItems.Items(i)->Name());
    return names;
}

// The order is part of what is tested: the wizards' own privileges are expected behind these
// names.
const std::vector<std::string> sFixedPrivileges = {
    "UseArchives",        "NewDocType",     "NewDocTemplate", "NewArcTemplate", "DocName",         "DocCode",
    "DocParent",          "DocType",        "DocLevel",       "DocDepartment",  "DocTemplateName", "ExportAttachments",
    "vqrDescriptorsGrid", "AttachmentsGrid"};

TEST(vqrClassesRegistries, AWizardIsFoundByItsIdentifierInAnyCase) {
    const TWizardsTakenBack takenBack;
    RegisterImportWizard<TNotingImportWizard>();
    RegisterImportWizard<TClipboardImportWizard>();
    // The identifier is the class name without its leading T, and the case of the letters does not
    // matter. Asking for the full class name or for an empty text finds nothing.
    TvqrImportWizard* noting = vqrImportWizards().Find("notingimportwizard");
    ASSERT_NE(noting, nullptr);
    EXPECT_EQ(noting->ClassName(), "TNotingImportWizard");
    EXPECT_EQ(noting->Guid(), "NotingImportWizard");
    EXPECT_EQ(vqrImportWizards().Find("CLIPBOARDIMPORTWIZARD")->Guid(), "ClipboardImportWizard");
    EXPECT_EQ(vqrImportWizards().Find("TNotingImportWizard"), nullptr) << "the class name is not the identifier";
    EXPECT_EQ(vqrImportWizards().Find(""), nullptr);
    EXPECT_TRUE(noting->Enabled());
    // The inner parentheses are needed: the preprocessor would otherwise take the comma between
    // the braces as the end of the macro's argument.
    EXPECT_TRUE(noting->SupportModes() == (TvqrImportWizardModes{iwmDocuments, iwmAttachments}));
    EXPECT_FALSE(vqrImportWizards().Find("ClipboardImportWizard")->SupportModes().Contains(iwmDocuments));
}

TEST(vqrClassesRegistries, OnlyDocumentsAndAttachmentsReachTheWizardWithACopyOfTheOwner) {
    auto wizard = rtl::New<TNotingImportWizard>();
    // RefID is the largest signed 32-bit number and the name contains quotation marks, so a value
    // cut short or altered on its way to the wizard would show in the notes.
    TAttachmentsInfo info{"Documents", 7, 2147483647, 3, 0, "عقد الإيجار \"الأول\""};
    EXPECT_FALSE(wizard->Execute(iwmNone, info));
    EXPECT_TRUE(TNotingImportWizard::Calls.empty()) << "iwmNone never reaches DoExecute";
    EXPECT_TRUE(wizard->Execute(iwmDocuments, info));
    EXPECT_TRUE(wizard->Execute(iwmAttachments, info));
    EXPECT_EQ(TNotingImportWizard::Calls,
              (std::vector<std::string>{"1:Documents:2147483647:عقد الإيجار \"الأول\":false",
                                        "2:Documents:2147483647:عقد الإيجار \"الأول\":false"}));
    // This test has no TWizardsTakenBack, so the notes are cleared here; the list compared in a
    // later test would otherwise begin with these two.
    TNotingImportWizard::Calls.clear();
    // The base does nothing and answers false.
    EXPECT_FALSE(rtl::New<TClipboardImportWizard>()->Execute(iwmAttachments, info));
    info.Clear();
    EXPECT_EQ(info.Guid, "");
    EXPECT_EQ(info.RefID, 0);
    EXPECT_EQ(info.RefName, "");
}

TEST(vqrClassesRegistries, PrivilegesAreTheFourteenThenOnePerWizardInRegistrationOrder) {
    // A registry of the test's own, not the process-wide one, so the indexes start at 0 and no
    // other wizard adds a privilege.
    TvqrImportWizards wizards;
    TCustomPrivileges none;
    wizards.EnumPrivileges(nullptr, &none);
    EXPECT_EQ(Names(none), sFixedPrivileges);

    // Add takes either a class or a finished instance and answers the index of the new entry. Both
    // forms are used, so the privileges are shown to work for each.
    EXPECT_EQ(wizards.Add(TvqrImportWizardClass::Of<TClipboardImportWizard>()), 0);
    EXPECT_EQ(wizards.Add(rtl::New<TNotingImportWizard>()), 1);
    // A new list is used, so the names collected before the wizards were added cannot mix with
    // these.
    TCustomPrivileges two;
    wizards.EnumPrivileges(nullptr, &two);
    std::vector<std::string> expected = sFixedPrivileges;
    expected.push_back("ClipboardImportWizard");
    expected.push_back("NotingImportWizard");
    EXPECT_EQ(Names(two), expected);
}

TEST(vqrClassesRegistries, TheLibraryRegistersTheArchivesKindAndTwoEntryDescriptorClasses) {
    struct TCase {
        const char* Guid;
        Integer ID;
    };
    // Both entries have to be there without any registration in the test, since the library brings
    // them itself.
    for (const TCase& c :
         {TCase{"Archives", vqrClasses::DscArchivesID}, TCase{"Workflow", vqrClasses::DscWorkflowID}}) {
        SCOPED_TRACE(c.Guid);
        const TvqeDscGuidItem* item = vqeDscGuids().Find(c.Guid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Kind, dckEntry);
    }
    // The numbers are written out because the loop above uses the constants only by name and would
    // not notice a changed value.
    EXPECT_EQ(vqrClasses::DscArchivesID, 10);
    EXPECT_EQ(vqrClasses::DscWorkflowID, 15);
    EXPECT_EQ(vqrClasses::DscSetArchives(), std::vector<std::string>{"Archives"});

    const TMunimentItemClass* kindClass = vqClasses::MunClasses()->Find("Archives");
    ASSERT_NE(kindClass, nullptr);
    const TMunData data = kindClass->MunData();
    EXPECT_EQ(data.Guid, "Archives");
    EXPECT_EQ(data.Group, "Archives");
    EXPECT_EQ(data.Table, "Documents");
    EXPECT_EQ(data.BrowserGuid, "ArchiveBrowser");
    std::unique_ptr<TCustomMunimentItem> kind = kindClass->Create();
    // The cast gives a second, non-owning pointer to the same object; kind keeps the ownership and
    // must live as long as archives is used.
    auto* archives = dynamic_cast<TArchivesMuniment*>(kind.get());
    ASSERT_NE(archives, nullptr);
    EXPECT_TRUE(archives->HasDocTypes()) << "without a document type of its own";
    EXPECT_TRUE(archives->Options()->GetAsBoolean("MnoIsArchive"));
    EXPECT_EQ(archives->DefType(), 0);
    EXPECT_FALSE(archives->UserLevel() || archives->UseDocType() || archives->TreeSingleMode());
    // The settings are published with the core kind's.
    const TPropTable* table = rtl::FindPropTable("TArchivesMuniment");
    ASSERT_NE(table, nullptr);
    // Compares addresses, not contents: the parent must be the core kind's own table, so that its
    // properties are reached through this one.
    EXPECT_EQ(table->Parent, &TvqeMunimentItem::Props);
}

TEST(vqrClassesRegistries, AManagerKnowsItsGuidAndMakesNoKindWithoutASession) {
    const TManagersTakenBack takenBack;
    // A precondition, not a result: the zeros expected below mean something only while no session
    // is open in the process.
    ASSERT_EQ(vqeSession(), nullptr);
    // One call registers the same class twice. The count rises by two, and a search by identifier
    // has to stop at the first of the two, whose index is the old count.
    RegisterArchiveManager({TCustomArchiveManageItemClass::Of<TElmArchiveManager>(),
                            TCustomArchiveManageItemClass::Of<TElmArchiveManager>()});
    ASSERT_EQ(ArchiveManagers().Count(), takenBack.Before + 2);
    TCustomArchiveManageItem* first = ArchiveManagers().Items(takenBack.Before);
    EXPECT_EQ(ArchiveManagers().Find("elements"), first) << "registered twice, the first is found";
    EXPECT_EQ(first->Guid(), "Elements");
    EXPECT_EQ(first->TableName(), "viewElmDocuments");
    EXPECT_EQ(first->Muniment(), 0);
    EXPECT_EQ(first->InitMuniment(), 0);
    EXPECT_EQ(ArchiveManagers().GetMuniments("Elements"), 0);
    // A kind that has no manager answers 0, just as a known kind does without a session, so 0
    // alone does not tell the two apart.
    EXPECT_EQ(ArchiveManagers().GetMuniments("Accounts"), 0);
    EXPECT_FALSE(first->AcceptID(5, nullptr)) << "no session finds no account";
    // Nothing is compared after these two calls. They pass if an unknown kind, a missing seed and
    // a missing session are all met without an exception or a crash.
    ArchiveManagers().ManageElement(5, nullptr);
    ArchiveManagers().Manage("NoSuchKind", 5, nullptr);
}

// The firm database with its administrator and a clerk, the process's ERP
// session logged in as the administrator, an "ArchiveBrowser" seed noting
// its runs, and an account and a department element.
class TvqrRegistriesDBTest : public ::testing::Test {
protected:
    // Admin is a connection of its own next to the ERP session. What Sql reads through it is
    // therefore what the session has committed.
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // The seed has the name the archives kind gives as its BrowserGuid, so opening an archive
        // runs this function instead of a real browser. It captures the fixture, so it must leave
        // the seed list before the fixture is destroyed.
        Browser = TSeedItem::Create<TProcSeed>(
            prmEngines::SeedList(), "ArchiveBrowser", [this](TSeedItem*, const std::shared_ptr<IMiscParams>& Params) {
                std::string line;
                // Joins five parameters, each followed by a bar, so an expected line ends in a bar
                // too. The order of the names here fixes the order in the expected text.
                for (const char* name : {"Muniment", "Caption", "Guid", "Element", "SeedName"})
                    line += Params->GetParam(name)->GetAsString() + "|";
                Runs.push_back(line);
            });
        Exec(*Admin, "insert into \"Elements\" (\"ElmID\", \"ElmName\", \"ElmClassName\", \"ElmParent\") values "
                     "(2000000001, 'الصندوق الرئيسي', 'Accounts', 0), (2000000002, 'المبيعات', 'Departments', 0)");
    }
    void TearDown() override {
        // The sessions go first, while the seed and the connection still exist.
        prmEngines::Core()->Sessions()->Clear();
        (void)prmEngines::SeedList()->Remove(Browser);
    }
    // The session list takes ownership, so the pointer is read out before the move and stays valid
    // until Sessions()->Clear(). The session is in the list before Connect is called.
    TvqeSession* LogIn(const std::shared_ptr<IMiscParams>& vParams) {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(session->Connect(vParams));
        prmEngines::RecentItems()->Clear();
        return session;
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }

    // Declared before Admin, so that on destruction the connection goes first and the firm
    // database after it.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TSeedItem* Browser = nullptr;
    std::vector<std::string> Runs;
    TManagersTakenBack TakenBack;
};

TEST_F(TvqrRegistriesDBTest, TheFirstMunimentReadInsertsOneInternalKindAndLaterReadsQueryNothing) {
    TvqeSession* session = LogIn(vqetest::AdministratorParams(Firm));
    RegisterArchiveManager<TElmArchiveManager>();
    TCustomArchiveManageItem* manager = ArchiveManagers().Items(ArchiveManagers().Count() - 1);
    // A firm database may bring kinds of its own, so the test expects one more than this count,
    // not a fixed number.
    const Integer kinds = std::stoi(Sql("select count(*) from \"Muniments\""));

    // This read has a side effect: it finds no kind for the manager, inserts one and keeps its ID
    // for later reads.
    const Integer id = manager->Muniment();
    ASSERT_NE(id, 0);
    EXPECT_EQ(Sql("select count(*) from \"Muniments\""), std::to_string(kinds + 1));
    EXPECT_EQ(Sql("select concat_ws('|', \"MunID\", \"MunName\", \"MunSubGuid\", \"MunIsInternal\") from "
                  "\"Muniments\" where \"MunGuid\" = 'Archives'"),
              std::to_string(id) + "|Elements|Elements|t");
    // The session read its kinds again: the new one is an archives kind.
    EXPECT_NE(dynamic_cast<TArchivesMuniment*>(session->Muniments().Find(id)), nullptr);

    // Run afresh, the look-up finds the row; the cache is not touched.
    EXPECT_EQ(ArchiveManagers().GetMuniments("Elements"), id);
    // Called in capitals on purpose: the name has to match the existing row whatever its case, or
    // a second archives kind would be inserted.
    ArchiveManagers().Init("ELEMENTS");
    EXPECT_EQ(Sql("select count(*) from \"Muniments\" where \"MunGuid\" = 'Archives'"), "1");

    // Later reads answer the cached id with no session to ask at all.
    prmEngines::Core()->Sessions()->Clear();
    ASSERT_EQ(vqeSession(), nullptr);
    // With the session gone only a kept ID can give this answer. InitMuniment and GetMuniments
    // look the kind up again and so give 0 at the same moment.
    EXPECT_EQ(manager->Muniment(), id);
    EXPECT_EQ(manager->InitMuniment(), 0) << "no session gives 0";
    EXPECT_EQ(ArchiveManagers().GetMuniments("Elements"), 0);
}

TEST_F(TvqrRegistriesDBTest, TheElementManagerOpensTheArchiveOfAccountsOnly) {
    (void)LogIn(vqetest::AdministratorParams(Firm));
    RegisterArchiveManager<TElmArchiveManager>();
    // The name of this seed comes back as SeedName in the line the browser notes, which shows that
    // the caller was passed on.
    auto seed = rtl::New<TProcSeed>("AccountsCard");
    struct TCase {
        const char* Name;
        Integer Element;
        bool Opens;
    };
    // The first two elements exist and differ in their class, Accounts and Departments. 2000000003
    // was never inserted, so it stands for an ID that finds no element.
    const TCase cases[] = {
        {"an account", 2000000001, true},
        {"a department", 2000000002, false},
        {"no element", 2000000003, false},
        {"id 0", 0, false},
    };
    Integer kind = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Runs.clear();
        ArchiveManagers().ManageElement(c.Element, seed.get());
        if (!c.Opens) {
            EXPECT_TRUE(Runs.empty());
            continue;
        }
        // Read after the call, because the kind may not exist before an archive is first opened;
        // the opening itself inserts it.
        kind = std::stoi(Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'Archives' and "
                             "\"MunSubGuid\" = 'Elements'"));
        EXPECT_EQ(Runs, std::vector<std::string>{std::to_string(kind) + "|Elements|Elements|2000000001|AccountsCard|"});
    }
    // kind is set only on the path where an archive opens, so this check shows that the path was
    // taken at least once.
    EXPECT_NE(kind, 0);
}

TEST_F(TvqrRegistriesDBTest, AWizardRunsForAUserHoldingItsPrivilegeOnTheSeed) {
    const TWizardsTakenBack takenBack;
    RegisterImportWizard<TNotingImportWizard>();
    auto seed = rtl::New<TProcSeed>("ArchiveBrowser");
    const TAttachmentsInfo info{"Elements", 0, 2000000001, 0, 0, "الصندوق الرئيسي"};
    EXPECT_FALSE(vqrImportWizards().Execute("NotingImportWizard", seed.get(), iwmAttachments, info))
        << "nobody is logged in";

    // The clerk gets two rules, one for the wizard by itself and one for the wizard on the
    // ArchiveBrowser seed. He has none for BillsCard, which is what the refused case with that
    // seed depends on. The password is stored as its hash, while the log-in below gives it in
    // plain text.
    Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                 "\"UsrRules\") values ('clerk', 'clerk', false, '" +
                     vqeSessions::HashPassword("pw") +
                     "', '[{\"Name\":\"NotingImportWizard\",\"Security\":2},"
                     "{\"Name\":\"ArchiveBrowser.NotingImportWizard\",\"Security\":2}]')");
    // Starts from the administrator's parameters to keep the connection to the firm, and then
    // replaces just the user name and the password.
    std::shared_ptr<IMiscParams> clerk = vqetest::AdministratorParams(Firm);
    clerk->AddValue("UserName", TValue::From(std::string("clerk")));
    clerk->AddValue("Password", TValue::From(std::string("pw")));
    (void)LogIn(clerk);
    struct TCase {
        const char* Guid;
        const char* Seed;
        TvqrImportWizardMode Mode;
        bool Result;
    };
    // Each refused case changes one thing against the accepted one: the mode, the seed, or a
    // wizard that is not registered. The accepted case also writes the identifier in lower case.
    const TCase cases[] = {
        {"notingimportwizard", "ArchiveBrowser", iwmAttachments, true},
        {"NotingImportWizard", "ArchiveBrowser", iwmNone, false},
        {"NotingImportWizard", "BillsCard", iwmAttachments, false},
        {"ScannerImportWizard", "ArchiveBrowser", iwmAttachments, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Guid) + " on " + c.Seed);
        auto caseSeed = rtl::New<TProcSeed>(c.Seed);
        EXPECT_EQ(vqrImportWizards().Execute(c.Guid, caseSeed.get(), c.Mode, info), c.Result);
    }
    // Exactly one note means the three refused cases never got as far as DoExecute, which their
    // false answers alone would not prove.
    EXPECT_EQ(TNotingImportWizard::Calls, std::vector<std::string>{"2:Elements:2000000001:الصندوق الرئيسي:false"});

    // The administrator holds every privilege.
    prmEngines::Core()->Sessions()->Clear();
    (void)LogIn(vqetest::AdministratorParams(Firm));
    // The same seed on which the clerk was refused, so the different answer comes from who is
    // logged in.
    auto other = rtl::New<TProcSeed>("BillsCard");
    EXPECT_TRUE(vqrImportWizards().Execute("NotingImportWizard", other.get(), iwmDocuments, info));
}

} // namespace
