// The session's document kinds, their seeds and properties dialog, the
// user's toolbars and the journals, on a firm database of the test PostgreSQL.
#include "core/session/vqeMain.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/session/vqeUserToolbars.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestLanguages.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <string>
#include <tuple>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

// ---- a module's kind classes -------------------------------------------------------------

class TTestBill : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TTestBill"; }
    static const TPropTable Props;
    bool IsService() const { return FIsService; }
    void SetIsService(bool Value) { FIsService = Value; }

protected:
    // The base fills the data first and this class then sets the fields that tell it apart. Guid
    // is matched with a row's "MunGuid", and BrowserGuid must name the seed that the fixture's
    // SetUp creates, or running a kind would find no screen.
    void DoFillMunData(TMunData& Data) const override {
        TvqeMunimentItem::DoFillMunData(Data);
        Data.Guid = "tstBill";
        Data.Group = "Stocks";
        Data.Table = "Bills";
        Data.Kind = 11;
        Data.BrowserGuid = "tstBills";
        Data.ReportName = "repTstBill";
    }
    // MnoIsService is handed the flag as it stands at the call, and MnoCosting a fixed 2, which
    // the first test finds again in the column "MunCosting".
    void DoEnumOptions(TMunOptions& Options) override {
        new TMunOption(Options, "MnoIsService", FIsService);
        new TMunOption(Options, "MnoCosting", Integer{2});
    }
    // Lets the service flag alone decide, so a test can have UseLock true while SupportLock is
    // false.
    bool DoUseLock() const override { return FIsService; }

private:
    bool FIsService = false;
};

const TPropTable TTestBill::Props{
    "TTestBill",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("IsService", &TTestBill::IsService, &TTestBill::SetIsService).WithDefault(false)},
    {}};

// A kind whose class adds no table of its own.
class TTestVoucher : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TTestVoucher"; }

protected:
    void DoFillMunData(TMunData& Data) const override {
        TvqeMunimentItem::DoFillMunData(Data);
        Data.Guid = "tstVoucher";
        Data.Group = "Accounting";
        Data.Table = "Vouchers";
        Data.Kind = 3;
        Data.BrowserGuid = "tstBills";
    }
};

// A property page of the bill kind: it shows and edits the kind's code.
class TTestBillPage : public TMunForm<TTestBill> {
public:
    TTestBillPage() {
        SetCaption("خيارات الفاتورة");
        // The page starts out right to left whatever the language is. The dialog has to give it
        // its own direction, which the drawing test checks with English loaded.
        SetBiDiMode(bdRightToLeft);
        SetColor(clWhite);
        CodeEdit.SetName("CodeEdit");
        CodeEdit.SetParent(this);
        CodeEdit.SetBounds(300, 20, 200, 24);
        ServiceChk.SetName("ServiceChk");
        ServiceChk.SetParent(this);
        ServiceChk.SetCaption("فاتورة خدمات");
        ServiceChk.SetBounds(300, 56, 200, 22);
    }
    std::string ClassName() const override { return "TTestBillPage"; }
    // Without a kind the page shows an empty code and an unchecked box and does not fail.
    void ReadData() override {
        ++Reads;
        CodeEdit.SetText(GetMuniment() ? GetMuniment()->Code() : "");
        ServiceChk.SetChecked(GetMuniment() && GetMuniment()->IsService());
    }
    // Without a kind, or while the page is locked, the controls' values are dropped and the kind
    // stays as it was.
    void WriteData() override {
        if (GetMuniment() == nullptr || Locked()) return;
        GetMuniment()->SetCode(CodeEdit.Text());
        GetMuniment()->SetIsService(ServiceChk.Checked());
    }
    // The controls are plain members, so they are destroyed before the base class of the page that
    // is their parent.
    TprmEdit CodeEdit;
    TprmCheckBox ServiceChk;
    // Counts the calls of ReadData, so that the dialog's test can see that opening it reads the
    // page once.
    Integer Reads = 0;
};

class TTestVoucherPage : public TMunForm<TTestVoucher> {
public:
    std::string ClassName() const override { return "TTestVoucherPage"; }
};

// What the modules' initialisation does (once, with the application made:
// naming a page class makes a page).
void RegisterKinds() {
    // The initialiser of a function's static runs at the first call only. SetUp calls this for
    // each test, and the registrations would otherwise be repeated.
    static const bool registered = [] {
        rtl::RegisterPropTable(&TTestBill::Props);
        vqeMuniments::RegisterMuniment<TTestBill>();
        vqeMuniments::RegisterMuniment<TTestVoucher>();
        vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TTestBillPage>(), {"tstBill"});
        // Names a page class that nobody registered, for the bill kind. The dialog has to pass
        // over it, so its test counts two pages and not three.
        vqClasses::RegisterMunFormSupports("TNoSuchPage", {"TSTBILL"});
        vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TTestVoucherPage>(), {"tstVoucher"});
        return true;
    }();
    (void)registered;
}

// ---- helpers -----------------------------------------------------------------------------

// Arabic (current) and English, with the captions of the dialog's pages.
class TMunPropsLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TMunPropsLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        AddArabicAndEnglish(vLangs);
        // A form's caption is looked up under its class name followed by ".Caption". The dialog's
        // test compares its tabs with these very texts.
        vTrans.AddTrans(vLangs.Find(1025u), "default", "TTestBillPage.Caption", "خيارات الفاتورة", 0);
        vTrans.AddTrans(vLangs.Find(1025u), "default", "TvqePrintMunPropsForm.Caption", "الطباعة والقفل", 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};

// Registers the provider under its name during static initialisation. TLanguages asks for it by
// the same string, so the two must change together.
TClassRegistrar<TCustomLangProvider, TMunPropsLangProvider> gProvider("TMunPropsLangProvider");

// The translation store while a test runs, vLanguage loaded: the forms made
// meanwhile take its reading direction.
struct TLanguages {
    explicit TLanguages(const std::string& vLanguage = "Arabic") {
        prmLangs::InitprmLanguages("TMunPropsLangProvider", prmClasses::MakeParams());
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    // As a destructor this also runs when a failed ASSERT leaves the test early, so the store
    // doesn't stay open for the next test.
    ~TLanguages() { prmLangs::FinalizeLanguages(); }
};

using vqetest::Exec;

// What the browser seed of the kinds was run with.
struct TRun {
    Integer Muniment = 0;
    Int64 ID = 0;
    bool IsSingle = false;
    std::string SeedName;
};

using vqetest::THeldKey;

// Each test has a firm database of its own, but the list of seeds, the registered kinds and the
// application are shared by the whole process. Whatever a test adds to those it must take out
// again. Admin is declared after Firm, so its connection closes before the database goes.
class TvqeKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        RegisterKinds();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        (void)vqeSessions::CreateFirstAdministrator(*transaction, "Manager", "Pa$$w0rd");
        // This is the screen that both kind classes name as their browser. Its procedure only
        // records what it was run with. It captures this fixture, so the seed must not outlive it.
        auto* browser = TSeedItem::Create<TProcSeed>(
            prmEngines::SeedList(), "tstBills", [this](TSeedItem*, const std::shared_ptr<IMiscParams>& Params) {
                // The values stand in the order of TRun's members, which the braces fill by
                // position.
                Runs.push_back({prmClasses::ParamAsInteger(Params->GetParam("Muniment")),
                                prmClasses::ParamAsInt64(Params->GetParam("ID")),
                                prmClasses::ParamAsBoolean(Params->GetParam("IsSingle")),
                                prmClasses::ParamAsString(Params->GetParam("SeedName"))});
            });
        browser->SetSecurityLevel(slUser);
        // The kinds' seeds take over this privilege, so a user needs prvBills besides the grant of
        // the kind itself.
        browser->SetPrivilege("prvBills");
        browser->SetParent("Stocks");
    }
    void TearDown() override {
        // The seed sits in the process-wide list and its procedure points to this fixture; left
        // there, a later run would call into a destroyed object. Find may give null, because
        // TearDown also runs when SetUp ended before the seed was made.
        if (TSeedItem* seed = prmEngines::SeedList()->Find("tstBills")) (void)prmEngines::SeedList()->Remove(seed);
        // Puts the direction back, so a test that loaded Arabic does not hand it on to the next
        // one.
        Application()->SetBiDiMode(bdLeftToRight);
    }
    // Adds a user with the password "pw", which is LogIn's default, and gives his ID. Rules is the
    // JSON text of his grants, and an empty one is stored as null. Both arguments are pasted into
    // the SQL, so neither may hold an apostrophe.
    Integer AddUser(const std::string& LoginName, const std::string& Rules = {}) {
        Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                     "\"UsrRules\") values ('" +
                         LoginName + "', '" + LoginName + "', false, '" + vqeSessions::HashPassword("pw") + "', " +
                         (Rules.empty() ? std::string("null") : "'" + Rules + "'") + ")");
        return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + LoginName + "'"));
    }
    std::unique_ptr<TvqeSession> LogIn(const std::string& User, const std::string& Password = "pw") {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Firm.Name));
        params->AddValue("DBHost", TValue::From(Firm.Db.Host()));
        params->AddValue("DBPort", TValue::From(std::to_string(Firm.Db.Port())));
        params->AddValue("DBUserName", TValue::From(Firm.Db.User()));
        params->AddValue("UserName", TValue::From(User));
        params->AddValue("Password", TValue::From(Password));
        auto session = rtl::New<TvqeSession>();
        // ASSERT_TRUE works only in functions returning void, so a failed log-in is reported here
        // and the session is returned all the same.
        EXPECT_TRUE(session->Connect(params));
        return session;
    }
    std::unique_ptr<TvqeSession> LogInManager() { return LogIn("Manager", "Pa$$w0rd"); }
    // Kinds 7 and 9 of the bill class, 12 of the voucher class, 30 of a class no module registered.
    void AddKinds() {
        // Kind 9 spells its guid in capitals to show that case doesn't count, and it alone has a
        // category, which brings a sub-menu seed. The rows carry no "MunData"; that is written
        // only when a kind is saved or by UpdateMunData.
        Exec(*Admin,
             "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (7, 'فاتورة مبيعات', 'tstBill', false, 15, ''), "
             "(9, 'فاتورة مشتريات', 'TSTBILL', false, 3, 'المشتريات'), "
             "(12, 'سند قبض', 'tstVoucher', false, 0, ''), (30, 'نوع قديم', 'gone', true, 0, '')");
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }
    // Gives those of the names that the session has a seed for, in the order of Names and not in
    // that of the session's list, so the result can be compared with a fixed string.
    static std::string Seeds(const TvqeSession& Session, const std::vector<std::string>& Names) {
        std::string found;
        for (const std::string& name : Names)
            if (Session.Capsules()->Find(name) != nullptr) found += (found.empty() ? "" : ",") + name;
        return found;
    }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    // Collects the runs of all sessions of a test in their order. It is not emptied in between, so
    // the tests compare sizes that grow.
    std::vector<TRun> Runs;
};

// ---- kinds ---------------------------------------------------------------------------------

TEST_F(TvqeKindsTest, AKindSavedAndReloadedKeepsItsSettingsAndItsDataAnswersInSQL) {
    AddKinds();
    const std::unique_ptr<TvqeSession> session = LogInManager();
    // AddKinds wrote four rows, and kind 30 has the guid "gone", which no class answers to.
    EXPECT_EQ(session->Muniments().Count(), 3) << "the kind of an unknown class is skipped";
    EXPECT_EQ(session->Muniments().GetMunItem(30), nullptr);
    EXPECT_EQ(session->Muniments().GetMunName(9), "فاتورة مشتريات") << "the class guid ignores case";
    EXPECT_EQ(session->Muniments().GetMunItem(7)->Number(), "15");

    // The kind is made for the session's collection and the test doesn't free it. The cast is not
    // checked and rests on "tstBill" being registered for TTestBill.
    auto* kind = static_cast<TTestBill*>(vqClasses::MunClasses()->CreateItem("tstBill", session->Muniments()));
    ASSERT_NE(kind, nullptr);
    // The Arabic letters and the double quotes must survive the way to the table and back.
    kind->SetName("فاتورة خدمات \"نقدية\"");
    kind->SetCode("SRV-1");
    kind->SetColor(TColor(0x00C0FF));
    kind->SetIsService(true);
    kind->SetAutoPrint(true);
    kind->SetReportExt("A5 مختصر");
    kind->SetSupportLock(false);
    kind->SetNewAfterPost(true);
    // SupportLock was set to false above, yet the class's own DoUseLock decides.
    EXPECT_TRUE(kind->UseLock()) << "the class locks service bills";
    kind->GetOptions()->SetAsBoolean("MnoIsService", true);
    kind->Save();
    const Integer id = kind->ID();
    ASSERT_GT(id, 0);
    // Only the number is kept here. After ReloadMuniments the test asks the collection for the
    // kind again and no longer uses the old pointer.
    const std::string where = " from \"Muniments\" where \"MunID\" = " + std::to_string(id);
    EXPECT_EQ(Sql("select \"MunData\"->'Options'->>'MnoIsService'" + where), "true");
    EXPECT_EQ(Sql("select \"MunData\"->>'Code'" + where), "SRV-1");
    // 11 and tstBill come from DoFillMunData and 2 from DoEnumOptions; 49407 is the colour
    // 0x00C0FF in decimal, 192 * 256 + 255.
    EXPECT_EQ(Sql("select \"MunKind\" || ',' || \"MunCosting\" || ',' || \"MunGuid\" || ',' || \"MunColor\"" + where),
              "11,2,tstBill,49407");
    // Only the saved kind is counted: kinds 7 and 9 are bills too, but their rows have no data
    // yet.
    EXPECT_EQ(Sql("select count(*) from \"viewMuniments\" where \"MnoKind\" = '11'"), "1");

    // The number reaches the row at once, without a further Save.
    kind->ChangeNumber("120");
    EXPECT_EQ(Sql("select \"MunNumber\"" + where), "120");
    session->ReloadMuniments();
    auto* reread = dynamic_cast<TTestBill*>(session->Muniments().GetMunItem(id));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Name(), "فاتورة خدمات \"نقدية\"");
    EXPECT_EQ(reread->Code(), "SRV-1");
    EXPECT_EQ(reread->Color(), TColor(0x00C0FF));
    EXPECT_TRUE(reread->IsService());
    EXPECT_TRUE(reread->AutoPrint());
    EXPECT_EQ(reread->ReportExt(), "A5 مختصر");
    EXPECT_TRUE(reread->NewAfterPost());
    EXPECT_FALSE(reread->NewAfterOpen());
    EXPECT_EQ(reread->Number(), "120");
    EXPECT_TRUE(reread->GetOptions()->GetAsBoolean("MnoIsService"));
    EXPECT_TRUE(reread->Allowed()) << "an administrator may use every kind";

    // An update keeps the row; UpdateMunData writes every kind's data again.
    reread->SetIsService(false);
    reread->Save();
    EXPECT_EQ(Sql("select \"MunData\"->'Options'->>'MnoIsService'" + where), "false");
    // Emptying the column first makes sure that the data found below was written by UpdateMunData.
    Exec(*Admin, "update \"Muniments\" set \"MunData\" = null");
    session->UpdateMunData();
    // The three are 7, 9 and the new kind. The voucher has the table "Vouchers" and so is not
    // counted.
    EXPECT_EQ(Sql("select count(*) from \"Muniments\" where \"MunData\"->'Options'->>'MnoTable' = 'Bills'"), "3");
    EXPECT_EQ(Sql("select \"MunData\" is null from \"Muniments\" where \"MunID\" = 30"), "t") << "not loaded";

    reread->Delete();
    EXPECT_EQ(Sql("select count(*)" + where), "0");
}

TEST_F(TvqeKindsTest, AKindOutsideASessionIsNotSavedAndANewKindsFailedInsertKeepsNoID) {
    // Made directly and not through a session's collection, so there is no database it could be
    // saved to.
    auto loose = rtl::New<TTestBill>();
    EXPECT_THROW(loose->Save(), EprmException);
    const std::unique_ptr<TvqeSession> session = LogInManager();
    auto* kind = static_cast<TTestBill*>(vqClasses::MunClasses()->CreateItem("tstBill", session->Muniments()));
    kind->SetName(std::string(300, 'x')); // longer than "MunName" holds
    EXPECT_ANY_THROW(kind->Save());
    // A kind with an ID would pass for a stored one, so the failed insert has to leave 0.
    EXPECT_EQ(kind->ID(), 0);
    EXPECT_EQ(Sql("select count(*) from \"Muniments\""), "0");
}

TEST_F(TvqeKindsTest, AnUngrantedKindHasNoSeedAndNoRowOfIt) {
    AddKinds();
    // Three grants: the seed of kind 7, the privilege of the browser and the browser's own seed.
    // Kinds 9 and 12 are left out on purpose.
    AddUser("clerk", R"([{"Name":"_tstBill7","Security":2},{"Name":"prvBills","Security":2},)"
                     R"({"Name":"tstBills","Security":2}])");
    AddUser("nobody");
    AddUser("filtered", R"([{"Name":"_tstBill7","Security":2},{"Name":"prvBills","Security":2}])");
    Exec(*Admin, "update \"Users\" set \"UsrFilterMuniments\" = true where \"UsrLoginName\" = 'filtered'");
    // Kind 7 has the journals 1 and 4, so a filter that lets only this kind through gives "1,4".
    Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurName\") values "
                 "(1, 7, 100, 'a'), (2, 9, 101, 'b'), (3, 12, 102, 'c'), (4, 7, 103, 'd')");
    // The session only adds its condition to the select; the select itself runs on Admin's
    // connection. The IDs that come back therefore show what this condition does and nothing else.
    const auto journals = [&](const TvqeSession& Session, bool Force) {
        TSQLGather gather("Journals");
        gather.RegisterField(std::string("JurID"));
        Session.FilterUserMuniments(std::string("JurMuniment"), gather, Force);
        std::string ids;
        prmDB::TRExecute(*Admin, [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(gather.MakeSelectSQL().str() + " order by 1");
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                ids += (ids.empty() ? "" : ",") + kvFields::ReadAsString(Command.Fields()->Items(0));
        });
        return ids;
    };
    // The last name is the sub-menu of kind 9's category; its seed is named after a hash of the
    // category's text.
    const std::vector<std::string> seeds{"_tstBill7", "_tstBill9", "_tstVoucher12",
                                         "_Item" + rtl::IntToStr(prmClasses::HashData(std::string("المشتريات")))};
    {
        const std::unique_ptr<TvqeSession> clerk = LogIn("clerk");
        EXPECT_TRUE(clerk->Muniments().GetMunItem(7)->Allowed());
        EXPECT_FALSE(clerk->Muniments().GetMunItem(9)->Allowed());
        EXPECT_FALSE(clerk->IsAllow(clerk->Muniments().GetMunItem(12)));
        // The IDs come as a PostgreSQL array literal, so a user without kinds has "{}" and not an
        // empty string.
        EXPECT_EQ(clerk->AcceptedIDs(), "{7}");
        EXPECT_EQ(Seeds(*clerk, seeds), "_tstBill7," + seeds[3]) << "a category sub-menu is made anyway";
        EXPECT_EQ(clerk->Capsules()->Find("_tstBill7")->Privilege(), "prvBills");
        EXPECT_EQ(journals(*clerk, false), "1,2,3,4") << "his kinds are filtered only when asked";
        EXPECT_EQ(journals(*clerk, true), "1,4");
        {
            // Shift asks for the kind's properties, which only administrators get.
            const THeldKey shift(0x10);
            EXPECT_FALSE(clerk->Capsules()->Execute("_tstBill7"));
        }
        EXPECT_TRUE(Runs.empty());
        // New rules reach the kinds and their seeds with the next Reload.
        Exec(*Admin, "update \"Users\" set \"UsrRules\" = replace(\"UsrRules\", '_tstBill7', '_tstBill9') "
                     "where \"UsrLoginName\" = 'clerk'");
        clerk->Reload();
        EXPECT_EQ(clerk->AcceptedIDs(), "{9}");
        EXPECT_EQ(Seeds(*clerk, seeds), "_tstBill9," + seeds[3]);
    }
    {
        const std::unique_ptr<TvqeSession> filtered = LogIn("filtered");
        EXPECT_EQ(journals(*filtered, false), "1,4") << "his flag asks for it";
    }
    {
        const std::unique_ptr<TvqeSession> nobody = LogIn("nobody");
        EXPECT_EQ(nobody->AcceptedIDs(), "{}");
        EXPECT_EQ(Seeds(*nobody, seeds), seeds[3]);
        // An empty set of kinds must still filter. If it were taken for no condition at all, this
        // user would see every row.
        EXPECT_EQ(journals(*nobody, true), "") << "no kind, no row";
        // A kind he wasn't granted is passed over without an exception, so only the empty Runs
        // shows it.
        nobody->RunMuniment(7, 100);
        EXPECT_TRUE(Runs.empty());
    }
    const std::unique_ptr<TvqeSession> manager = LogInManager();
    EXPECT_EQ(manager->AcceptedIDs(), "{7,9,12}");
    EXPECT_EQ(Seeds(*manager, seeds), "_tstBill7,_tstBill9,_tstVoucher12," + seeds[3]);
    // The forced filter applies to the administrator too, but his kinds 7, 9 and 12 cover all four
    // journals.
    EXPECT_EQ(journals(*manager, true), "1,2,3,4");
    EXPECT_EQ(manager->FindSeedName(9), "_tstBill9");
    // Kind 30 has a row but was not loaded, so it has no seed and the name is empty.
    EXPECT_EQ(manager->FindSeedName(30), "");
}

TEST_F(TvqeKindsTest, TheBrowsersPrivilegeIsOfferedAmongTheSessionsAndGrantedWithTheKindAllowsIt) {
    AddKinds();
    // The kind's entry granted alone, as its own grid in the rights editor grants it.
    AddUser("seller", R"([{"Name":"_tstBill7","Security":2}])");
    // This is a precondition: if the privilege were registered globally, finding it below would
    // not show that it was gathered from the seeds.
    ASSERT_EQ(prmEngines::Privileges()->Find("prvBills"), nullptr) << "no module registers the browser's privilege";
    // An entry naming a screen's own right as its privilege.
    auto* namer = TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "tstInsertNamer",
                                               [](TSeedItem*, const std::shared_ptr<IMiscParams>&) {});
    namer->SetPrivilege("Insert");
    const std::unique_ptr<TvqeSession> seller = LogIn("seller");
    // The list is asked for while the extra seed is still there. The seed goes right afterwards,
    // before an ASSERT could end the test and leave it in the shared list.
    const std::unique_ptr<TCustomPrivileges> offered = seller->EnumPrivilege();
    (void)prmEngines::SeedList()->Remove(namer);
    EXPECT_EQ(offered->Find("Insert"), nullptr) << "a screen's own right is never a general one";
    const TPrivilege* bills = offered->Find("prvBills");
    ASSERT_NE(bills, nullptr) << "the rights editor's general grid lists what the entries need";
    EXPECT_TRUE(bills->IsGroup());
    // Counts by hand, because Find stops at one match and would not show a second entry of the
    // same name.
    int listed = 0;
    for (const TPrivilege* item : *offered)
        listed += item->Name() == "prvBills" ? 1 : 0;
    EXPECT_EQ(listed, 1) << "listed once though several seeds name it";
    EXPECT_FALSE(seller->Muniments().GetMunItem(7)->Allowed()) << "the kind's seed needs its privilege too";
    // Adds the one thing that was missing, the privilege, and the same kind becomes allowed after
    // Reload.
    Exec(*Admin, R"(update "Users" set "UsrRules" = '[{"Name":"_tstBill7","Security":2},)"
                 R"({"Name":"prvBills","Security":2}]' where "UsrLoginName" = 'seller')");
    seller->Reload();
    EXPECT_TRUE(seller->Muniments().GetMunItem(7)->Allowed());
    EXPECT_EQ(seller->AcceptedIDs(), "{7}");
}

TEST_F(TvqeKindsTest, AnInternalBrowserRunsForTheKindsGrantedWithItsPrivilegeThoughItsNameIsNeverGranted) {
    // The kinds' screen is internal, as the stock plug-in's bill screen is:
    // the rights editor offers the kinds' entries and the privilege, not it.
    TSeedItem* browser = prmEngines::SeedList()->Find("tstBills");
    ASSERT_NE(browser, nullptr);
    // The option is set before anyone logs in, because a session works with its own copies of the
    // seeds.
    browser->SetOptions(TSeedOptions{doInternal});
    AddKinds();
    AddUser("seller", R"([{"Name":"_tstBill7","Security":2},{"Name":"prvBills","Security":2}])");
    AddUser("clerk", R"([{"Name":"_tstBill7","Security":2}])");
    {
        const std::unique_ptr<TvqeSession> seller = LogIn("seller");
        EXPECT_NE(seller->Capsules()->Find("tstBills"), nullptr) << "the internal screen is among his seeds";
        seller->RunMuniment(7, 100);
        ASSERT_EQ(Runs.size(), 1u) << "his granted kind opens its screen";
        EXPECT_EQ(Runs[0].Muniment, 7);
        EXPECT_EQ(Runs[0].ID, 100);
        seller->RunMuniment(9, 101);
        EXPECT_EQ(Runs.size(), 1u) << "a kind he was not granted runs nothing";
    }
    // The clerk has the kind but not prvBills. The seller has both, though neither of them was
    // granted "tstBills" by name.
    const std::unique_ptr<TvqeSession> clerk = LogIn("clerk");
    EXPECT_EQ(clerk->Capsules()->Find("tstBills"), nullptr) << "without the privilege the screen is no seed of his";
    clerk->RunMuniment(7, 100);
    EXPECT_EQ(Runs.size(), 1u);
}

TEST_F(TvqeKindsTest, ASavedGroupOfKindsGivesItsPositiveIDs) {
    const std::unique_ptr<TvqeSession> session = LogInManager();
    // The stored group has a negative ID, a zero, a stray space and a word. Only 7 and 12 are
    // left, and the array is written anew without the space.
    session->WriteRegistry("FilterIDs_Muniments", session->UserID(), "المبيعات", std::string("{7,-9,12, 0,x}"));
    session->WriteRegistry("FilterIDs_Muniments", session->UserID() + 1, "غيره", std::string("{5}"));
    EXPECT_EQ(session->MunGroupItems("المبيعات"), "{7,12}");
    EXPECT_EQ(session->MunGroupItems("غيره"), "") << "another user's group";
    EXPECT_EQ(session->MunGroupItems("missing"), "");
    // A group whose IDs are all dropped gives "{}", which differs from the "" of a missing group.
    // A caller can tell an empty group from none.
    session->WriteRegistry("FilterIDs_Muniments", session->UserID(), "none", std::string("{-3}"));
    EXPECT_EQ(session->MunGroupItems("none"), "{}");
}

TEST_F(TvqeKindsTest, RunningAKindPassesItsBagAndAJournalOpensItsDocument) {
    AddKinds();
    const std::unique_ptr<TvqeSession> session = LogInManager();
    // Four ways to name nothing: kind 0, document 0, a kind that was not loaded, and kind 0 with a
    // bag. None of them raises.
    session->RunMuniment(0, 5);
    session->RunMuniment(7, Int64{0});
    session->RunMuniment(30, 5);
    session->RunMuniment(0, prmClasses::MakeParams());
    EXPECT_TRUE(Runs.empty()) << "kind or id 0, or an unknown kind, runs nothing";

    // The ID is 2^53 + 1, which a double would round to ...992, so it has to travel as a 64-bit
    // integer.
    session->RunMuniment(7, Int64{9007199254740993});
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Muniment, 7);
    EXPECT_EQ(Runs[0].ID, 9007199254740993);
    EXPECT_EQ(Runs[0].SeedName, "_tstBill7");
    EXPECT_FALSE(Runs[0].IsSingle);

    // The caller gives only the ID. The run also sees Muniment and IsSingle, and the checks below
    // make sure that they were not added to the caller's own bag.
    std::shared_ptr<IMiscParams> bag = prmClasses::MakeParams({"ID"}, {TValue::From(Int64{42})});
    session->RunMuniment(9, bag);
    ASSERT_EQ(Runs.size(), 2u);
    EXPECT_EQ(Runs[1].Muniment, 9);
    EXPECT_EQ(Runs[1].ID, 42);
    EXPECT_TRUE(Runs[1].IsSingle);
    EXPECT_FALSE(bag->IsExist("IsSingle")) << "the caller's bag stays as it was";
    EXPECT_FALSE(bag->IsExist("Muniment"));
    {
        // The key counts as held only within this block, so that the journals below are opened
        // without it.
        const THeldKey ctrl(0x11);
        session->RunMuniment(9, {"ID"}, {TValue::From(Int64{43})});
    }
    ASSERT_EQ(Runs.size(), 3u);
    EXPECT_FALSE(Runs[2].IsSingle) << "with Ctrl held";

    Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurName\") values "
                 "(9007199254740995, 12, 77, 'سند'), (11, 7, 0, 'no document')");
    // The number 0, a journal whose "JurRefID" is 0 and a journal that doesn't exist all open
    // nothing.
    session->RunJournal(0);
    session->RunJournal(11);
    session->RunJournal(123456);
    EXPECT_EQ(Runs.size(), 3u);
    // The journal's row supplies both halves of the run: "JurMuniment" 12 becomes the kind and
    // "JurRefID" 77 the document.
    session->RunJournal(9007199254740995);
    ASSERT_EQ(Runs.size(), 4u);
    EXPECT_EQ(Runs[3].Muniment, 12);
    EXPECT_EQ(Runs[3].ID, 77);
    EXPECT_EQ(Runs[3].SeedName, "_tstVoucher12");
}

class TrepTstBill : public TvqReport {
public:
    using TvqReport::TvqReport;
    std::string ClassName() const override { return "TrepTstBill"; }
};

TEST_F(TvqeKindsTest, AReportSeedIsFoundByItsReportClassOrItsName) {
    // Both seeds have to be in the shared list before the log-in, since the session looks among
    // its own copies. The second one has a report-like name but is an ordinary procedure seed.
    TSeedItem::Create<TvqReportSeed>(prmEngines::SeedList(), "repTstBill", TvqReportClass::Of<TrepTstBill>());
    TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), "TrepNotAReport");
    // Takes the seeds out again even when an ASSERT leaves early. It is declared before the
    // session, so the session is destroyed first, while the shared seeds still exist.
    struct TRemove {
        ~TRemove() {
            for (const char* name : {"repTstBill", "TrepNotAReport"})
                if (TSeedItem* seed = prmEngines::SeedList()->Find(name)) (void)prmEngines::SeedList()->Remove(seed);
        }
    } remove;
    const std::unique_ptr<TvqeSession> session = LogInManager();
    // The search ignores case and compares with the name of the seed's report class; the seed
    // itself is called "repTstBill", and asking for that name gives the same object.
    TvqReportSeed* byClass = session->FindReportSeed("TREPTSTBILL");
    ASSERT_NE(byClass, nullptr);
    EXPECT_EQ(byClass->Name(), "repTstBill");
    EXPECT_EQ(byClass->Seeds(), session->Capsules()) << "the session's own copy";
    EXPECT_EQ(session->FindReportSeed("repTstBill"), byClass);
    EXPECT_EQ(session->FindReportSeed("TrepNotAReport"), nullptr) << "no report seed";
    EXPECT_EQ(session->FindReportSeed("TrepMissing"), nullptr);
    EXPECT_EQ(session->FindReportSeed(""), nullptr);
}

// ---- the properties dialog -------------------------------------------------------------------

TEST_F(TvqeKindsTest, ThePropertiesDialogShowsTheKindsPagesThenPrintingAndSavesThem) {
    AddKinds();
    // The code is written before the log-in, which reads the kinds.
    Exec(*Admin, "update \"Muniments\" set \"MunCode\" = 'B-7' where \"MunID\" = 7");
    const std::unique_ptr<TvqeSession> session = LogInManager();
    auto* kind = static_cast<TTestBill*>(session->Muniments().GetMunItem(7));
    // This is set in memory only and never saved, so the checked box below shows that the dialog
    // reads the kind and not its row.
    kind->SetAutoLock(true);
    // Must be alive before the form is made, as the form takes its captions and direction from it.
    // Being declared first, it also outlives the form.
    TLanguages languages;
    auto form = TvqAutoForm::CreateNew<TvqeMunPropsForm>(kind);
    ASSERT_EQ(form->Pages().size(), 2u) << "the unregistered page class is skipped";
    auto* page = dynamic_cast<TTestBillPage*>(form->Pages()[0]);
    auto* print = dynamic_cast<TvqePrintMunPropsForm*>(form->Pages()[1]);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(page->Reads, 1);
    EXPECT_EQ(page->CodeEdit.Text(), "B-7");
    EXPECT_FALSE(page->Locked());
    ASSERT_EQ(form->PageControl()->Items().Count(), 2);
    EXPECT_EQ(form->PageControl()->Items().Items(0)->Caption(), "خيارات الفاتورة");
    EXPECT_EQ(form->PageControl()->Items().Items(1)->Caption(), "الطباعة والقفل");
    // The checks are addressed by position, 0 for AutoPrint and 5 for AutoLock. A check added in
    // front of them would shift both.
    ASSERT_EQ(print->Checks().size(), 9u);
    EXPECT_TRUE(print->Checks()[5]->Checked()) << "AutoLock";
    EXPECT_FALSE(print->Checks()[0]->Checked()) << "AutoPrint";

    page->CodeEdit.SetText("B-77");
    page->ServiceChk.SetChecked(true);
    print->Checks()[0]->SetChecked(true);
    print->Checks()[5]->SetChecked(false);
    // The spaces are there to be trimmed: the kind read back has "A4".
    print->ReportExtEdit()->SetText(" A4 ");
    // Apply makes the pages write to the kind and saves it as well; the test doesn't call Save
    // itself.
    form->Apply();
    EXPECT_EQ(Sql("select \"MunCode\" || ',' || (\"MunData\"->'Options'->>'MnoIsService') from \"Muniments\" "
                  "where \"MunID\" = 7"),
              "B-77,true");
    session->ReloadMuniments();
    // Read again from the database, so the values checked are the stored ones and not those the
    // dialog left in memory.
    auto* reread = static_cast<TTestBill*>(session->Muniments().GetMunItem(7));
    EXPECT_TRUE(reread->AutoPrint());
    EXPECT_FALSE(reread->AutoLock());
    EXPECT_EQ(reread->ReportExt(), "A4");

    // Another class's kind gets its own page only.
    auto voucher = TvqAutoForm::CreateNew<TvqeMunPropsForm>(session->Muniments().GetMunItem(12));
    ASSERT_EQ(voucher->Pages().size(), 2u);
    EXPECT_NE(dynamic_cast<TTestVoucherPage*>(voucher->Pages()[0]), nullptr);
}

TEST_F(TvqeKindsTest, ThePropertiesDialogIsDrawnInBothDirections) {
    AddKinds();
    const std::unique_ptr<TvqeSession> session = LogInManager();
    auto* kind = static_cast<TTestBill*>(session->Muniments().GetMunItem(7));
    kind->SetSupportLock(true);
    kind->SetPrintOnce(true);
    kind->SetReportExt("نموذج A5");
    for (const char* language : {"English", "Arabic"}) {
        SCOPED_TRACE(language);
        // Made anew in each round and declared before the form, so the form is destroyed while its
        // language is still loaded.
        const TLanguages languages(language);
        const bool rtl = std::string(language) == "Arabic";
        auto form = TvqAutoForm::CreateNew<TvqeMunPropsForm>(kind);
        // Page 1 is the printing page, so this is the one in the picture; the bill's page is
        // checked by its bounds.
        form->PageControl()->SetPageIndex(1);
        form->Show();
        const QImage image = form->Widget()->grab().toImage();
        kvtest::ExpectNotBlank(image);
        kvtest::ExpectShownCaption(*form->Widget());
        // The bounds are taken while the form is shown, and the checks after Hide use these
        // copies.
        const TRect ok = form->OkBtn()->BoundsRect();
        const TRect close = form->CloseButton()->BoundsRect();
        const auto* page = dynamic_cast<const TTestBillPage*>(form->Pages()[0]);
        ASSERT_NE(page, nullptr);
        const TRect code = page->CodeEdit.BoundsRect();
        const Integer pageWidth = page->ClientWidth();
        form->Hide();
        ASSERT_TRUE(image.save(
            QString::fromStdString(::testing::TempDir() + "vqeMunPropsForm_" + (rtl ? "rtl" : "ltr") + ".png")));
        EXPECT_EQ(form->BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight) << "the language's direction";
        EXPECT_EQ(form->PageControl()->BiDiMode(), form->BiDiMode());
        for (const TCustomMunForm* each : form->Pages())
            EXPECT_EQ(each->BiDiMode(), form->BiDiMode()) << each->ClassName();
        // One comparison serves both directions: in Arabic OK must have the greater Left, in
        // English it must not.
        EXPECT_EQ(ok.Left > close.Left, rtl) << "OK stands first on the reading side";
        // Compares the middle of the edit with the middle of the page. As laid out, at 300 with a
        // width of 200, its middle is at 400, the side meant for right to left; English needs it
        // mirrored.
        EXPECT_EQ(code.Left + code.Width() / 2 > pageWidth / 2, rtl) << "the page's edits on the reading side";
        // The picture's width is in device pixels, so the number holds at a pixel ratio of 1.
        EXPECT_EQ(image.width(), 560);
    }
}

// ---- toolbars and levels -----------------------------------------------------------------------

TEST_F(TvqeKindsTest, ToolbarsAndLevelsAreReadAtLogInAndAgainByReload) {
    const Integer clerk = AddUser("clerk");
    auto items = rtl::New<TvqToolbarItems>();
    items->RegisterItem("_tstBill7", 0);
    items->RegisterItem("Calculator", 0);
    items->SetNoImages(true);
    // The stored text is written by the class that later reads it, so the test doesn't depend on
    // its format. The flag travels inside that text and is looked for after the log-in.
    const std::string text = items->VQLString();
    prmDB::TRExecute(*Admin, [&](TkvcSQLCommand& Command) {
        // Two rows with the same items but different owners: the ID clerk + 1000 stands for
        // somebody else, whose toolbar must not be loaded.
        Command.SetSQLText("insert into \"Toolbars\" (\"TlbID\", \"TlbName\", \"TlbItems\", \"TlbUser\") values "
                           "(4, 'المبيعات', ?Items, ?User), (5, 'Other user', ?Items, ?Other)");
        kvFields::WriteAsString(Command.Param("Items"), text);
        kvFields::WriteAsInteger(Command.Param("User"), clerk);
        kvFields::WriteAsInteger(Command.Param("Other"), clerk + 1000);
        (void)Command.Execute(false);
    });
    const std::unique_ptr<TvqeSession> session = LogIn("clerk");
    TvqToolbars& toolbars = session->GetToolbars();
    ASSERT_EQ(toolbars.Count(), 1) << "his own toolbars only";
    TvqToolbarItems* toolbar = toolbars.Find(4);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->Caption(), "المبيعات");
    EXPECT_TRUE(toolbar->NoImages());
    ASSERT_EQ(toolbar->Count(), 2);
    EXPECT_EQ(toolbar->GetItem(1)->Name(), "Calculator");
    // Each toolbar gets a seed named after its "TlbID", placed in the View menu, which shows the
    // toolbar when it is run.
    TSeedItem* seed = session->Capsules()->Find("_Toolbar_4");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->Parent(), "View");
    EXPECT_EQ(seed->Caption(), "المبيعات");
    EXPECT_TRUE(seed->Options().Contains(doSeparatorBefore));
    EXPECT_EQ(session->Levels().Count(), 0);

    // The new toolbar has an empty text for its items and must be loaded all the same.
    Exec(*Admin, "insert into \"Toolbars\" (\"TlbID\", \"TlbName\", \"TlbItems\", \"TlbUser\") values "
                 "(6, 'الحسابات', '', " +
                     std::to_string(clerk) + ")");
    Exec(*Admin, "insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values (101, 'عام', 1)");
    session->Reload();
    // The reference taken before Reload still serves, so the session fills the same collection
    // again and doesn't replace it.
    EXPECT_EQ(toolbars.Count(), 2);
    EXPECT_EQ(session->Levels().GetLvlName(101), "عام");
    ASSERT_NE(session->Capsules()->Find("_Toolbar_6"), nullptr);
    // The separator belongs before the first toolbar of the menu only; toolbar 4 has it, so 6 must
    // not.
    EXPECT_FALSE(session->Capsules()->Find("_Toolbar_6")->Options().Contains(doSeparatorBefore));
    ASSERT_NE(session->Capsules()->Find("_Toolbar_4"), nullptr) << "made again after the capsules were";

    // Saving writes the user's toolbars, a new one with an ID of its own.
    auto added = rtl::New<TvqToolbarItems>();
    added->SetCaption("جديد");
    added->RegisterItem("Notes", 0);
    // Add takes over the ownership, so a plain pointer is kept to read the ID that Save gives the
    // new toolbar.
    TvqToolbarItems* fresh = added.get();
    toolbars.Add(std::move(added));
    toolbars.Find(4)->SetCaption("المبيعات ٢");
    toolbars.Save();
    EXPECT_GT(fresh->ID(), 0);
    // The three are 4, 6 and the new one. Toolbar 5 has another owner and isn't counted.
    EXPECT_EQ(Sql("select count(*) from \"Toolbars\" where \"TlbUser\" = " + std::to_string(clerk)), "3");
    EXPECT_EQ(Sql("select \"TlbName\" from \"Toolbars\" where \"TlbID\" = 4"), "المبيعات ٢");
    EXPECT_EQ(Sql("select \"TlbName\" || ',' || \"TlbUser\" from \"Toolbars\" where \"TlbID\" = " +
                  std::to_string(fresh->ID())),
              "جديد," + std::to_string(clerk));
    EXPECT_NE(
        Sql("select \"TlbItems\" from \"Toolbars\" where \"TlbID\" = " + std::to_string(fresh->ID())).find("Notes"),
        std::string::npos);
    // Disconnecting empties the session's collections, so pointers into them, such as fresh, must
    // not be used from here on.
    ASSERT_TRUE(session->Disconnect());
    EXPECT_EQ(session->GetToolbars().Count(), 0);
    EXPECT_EQ(session->Muniments().Count(), 0);
}

TEST_F(TvqeKindsTest, AToolbarsViewSeedShowsItOnTheMainWindowWithTheSeedsTheUserMayRun) {
    AddKinds();
    AddUser("clerk", R"([{"Name":"_tstBill7","Security":2},{"Name":"prvBills","Security":2},)"
                     R"({"Name":"tstBills","Security":2}])");
    const Integer clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
    auto items = rtl::New<TvqToolbarItems>();
    // Of these three names only "_tstBill7" is a seed this user may run, so the toolbar shown
    // later has a single entry.
    for (const char* name : {"_tstBill7", "_tstBill9", "Calculator"})
        items->RegisterItem(name, 0);
    prmDB::TRExecute(*Admin, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("insert into \"Toolbars\" (\"TlbID\", \"TlbName\", \"TlbItems\", \"TlbUser\") values "
                           "(4, 'المبيعات', ?Items, ?User)");
        kvFields::WriteAsString(Command.Param("Items"), items->VQLString());
        kvFields::WriteAsInteger(Command.Param("User"), clerk);
        (void)Command.Execute(false);
    });
    // The toolbars react to messages that are handled later and not within Execute or Click. Each
    // check therefore has to empty the queue first.
    const auto drain = [] {
        while (rtl::ProcessPending()) {
        }
    };
    const std::unique_ptr<TvqeSession> session = LogIn("clerk");
    // Declared after the session, so the form that refers to it is destroyed before it.
    TvqMainForm form;
    form.Params()->GetParam("Session")->SetAsObject(session.get());
    {
        // The block limits the listener's life, so that the end of the test can send the same
        // event with nobody to hear it. The session is asked for through a function each time and
        // is not stored.
        TvqeUserToolbars bars(form, [&] { return session.get(); });
        // The event carries a toolbar's ID; 99 belongs to none, so nothing may be made for it.
        prmEngines::Eventer()->Process("ToolbarClick", 99);
        drain();
        EXPECT_EQ(bars.Count(), 0) << "no toolbar of that ID";
        ASSERT_TRUE(session->Capsules()->Execute("_Toolbar_4"));
        drain();
        TTBXToolbar* bar = bars.Find(4);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Parent(), &form);
        EXPECT_TRUE(bar->Visible());
        EXPECT_EQ(bar->Caption(), "المبيعات");
        ASSERT_EQ(bar->Items().Count(), 1) << "only the seeds he may run";
        EXPECT_EQ(bar->Items().Items(0)->Caption(), "فاتورة مبيعات");
        EXPECT_EQ(bar->Items().Items(0)->TagObject(), session->Capsules()->Find("_tstBill7"));
        // Hides the toolbar so that running the seed once more has something to do. It has to
        // bring the same object back, which the count and the old pointer show.
        bar->SetVisible(false);
        ASSERT_TRUE(session->Capsules()->Execute("_Toolbar_4"));
        drain();
        EXPECT_EQ(bars.Count(), 1) << "shown again, not made twice";
        EXPECT_TRUE(bar->Visible());
        // Its entry runs the kind's seed once the click is over.
        bar->Items().Items(0)->Click();
        drain();
    }
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].Muniment, 7);
    // The listener was destroyed with the block above. The event must now pass without reaching
    // the dead object.
    prmEngines::Eventer()->Process("ToolbarClick", 4);
    drain(); // nobody listens any more

    // The ERP's main window listens from its making on.
    auto main = std::make_unique<TvqeMainForm>();
    main->Params()->GetParam("Session")->SetAsObject(session.get());
    ASSERT_NE(main->UserToolbars(), nullptr);
    // The first form's toolbars are gone, so only the new window can answer, and the toolbar found
    // is its own.
    ASSERT_TRUE(session->Capsules()->Execute("_Toolbar_4"));
    drain();
    TTBXToolbar* shown = main->UserToolbars()->Find(4);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Parent(), main.get());
}

// ---- journals ---------------------------------------------------------------------------------

TEST_F(TvqeKindsTest, JournalsAreLookedUpLockedAndLinked) {
    AddKinds();
    const std::unique_ptr<TvqeSession> session = LogInManager();
    // Written through the session, so the rows carry its log-in.
    session->TRExecute([](TkvcSQLCommand& Command) {
        // The amounts sit at the edges: a debit of 14 digits before the point and 4 after it,
        // which a double can't hold exactly, and a credit of the smallest step, 0.0001. Two
        // journals name the first as their parent and journal 20 has none.
        Command.SetSQLText("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurName\", "
                           "\"JurElement\", \"JurDebit\", \"JurCredit\", \"JurElmDebit\", \"JurParent\") values "
                           "(9007199254740993, 7, 500, 'فاتورة ١٠', 33, 99999999999999.9999, 0.0001, 1.5, 0), "
                           "(9007199254740994, 9, 501, 'child', 0, 0, 0, 0, 9007199254740993), "
                           "(9007199254740996, 9, 502, 'child 2', 0, 0, 0, 0, 9007199254740993), "
                           "(20, 12, 503, 'other', 0, 0, 0, 0, 0)");
        (void)Command.Execute(false);
    });
    // An unknown journal and the number 0 both give a record with ID 0 and raise nothing, so a
    // caller has to check the ID first.
    EXPECT_EQ(session->LookupJurInfo(123).ID, 0);
    EXPECT_EQ(session->LookupJurInfo(0).ID, 0);
    const TJurInfo info = session->LookupJurInfo(9007199254740993);
    EXPECT_EQ(info.ID, 9007199254740993);
    EXPECT_EQ(info.RefID, 500);
    EXPECT_EQ(info.Element, 33);
    EXPECT_EQ(info.DocName, "فاتورة ١٠");
    EXPECT_EQ(info.Muniment, 7);
    EXPECT_EQ(info.MunName, "فاتورة مبيعات");
    EXPECT_EQ(info.User, session->UserID());
    EXPECT_EQ(info.UserName, "Manager");
    // Currency counts in ten-thousandths: 99999999999999.9999 is 999999999999999999 raw, and
    // 0.0001 is 1.
    EXPECT_EQ(info.Debit, Currency::FromRaw(999999999999999999));
    EXPECT_EQ(info.Credit, Currency::FromRaw(1));
    EXPECT_DOUBLE_EQ(info.ElmDebit, 1.5);

    EXPECT_FALSE(session->LookupJurIsLocked(9007199254740993));
    session->LockJournal(9007199254740993, true);
    EXPECT_TRUE(session->LookupJurIsLocked(9007199254740993));
    EXPECT_FALSE(session->LookupJurIsLocked(20)) << "only that row";
    session->LockJournal(9007199254740993, false);
    EXPECT_FALSE(session->LookupJurIsLocked(9007199254740993));
    EXPECT_FALSE(session->LookupJurIsLocked(0));

    // Gives the journal itself and the journals whose parent it is, as a PostgreSQL array literal.
    EXPECT_EQ(session->LookupJurIDs(9007199254740993), "{9007199254740993,9007199254740994,9007199254740996}");
    session->UpdateJurParent(20, 9007199254740993);
    // Journal 0 changes no row; the count at the end is 3, the two children and journal 20.
    session->UpdateJurParent(0, 9007199254740993);
    // The list is in ascending order of the IDs and doesn't put the parent first: the newly linked
    // 20 stands before it.
    EXPECT_EQ(session->LookupJurIDs(9007199254740993), "{20,9007199254740993,9007199254740994,9007199254740996}");
    // The number 0 gives an empty string and not "{}", so the result can't be used as an array
    // literal without a check.
    EXPECT_EQ(session->LookupJurIDs(0), "");
    EXPECT_EQ(Sql("select count(*) from \"Journals\" where \"JurParent\" = 9007199254740993"), "3");
}

} // namespace
