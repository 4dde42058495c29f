// The ERP form bases on a firm database of the test PostgreSQL: privileges,
// read-only rules, application-log rows, delete notes and the activities link
// of cards; journals, kinds, locking and printing of document forms.
#include "core/screens/vqeDBCtrls.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMuniments.h"
#include "core/users/vqClasses.h"
#include "core/users/vqEditLocation.h"

#include "framework/controls/tests/prmCtrlsTestIcons.h"
#include "framework/database/prmDB.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesSession.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestLanguages.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using prmdbformtest::Drain;
using vqetest::Exec;
using vqetest::LogFrom;
using vqetest::LogSize;
using vqetest::SavePicture;
using vqetest::Scalar;
using vqetest::TScriptedBoxer;
using vqetest::THeldKey;

constexpr const char* sManager = "Manager";
constexpr const char* sManagerPassword = "Pa$$w0rd-١٢٣";

// ---- the module side: a kind class, a card and a document form -------------------------

class TTstDocKind : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TTstDocKind"; }

protected:
    // The base fills the record first and the values here then replace its own. Guid ties the
    // class to the kinds' rows in the database, BrowserGuid is the entry whose privileges the
    // document form checks, and ReportName is the seed that printing runs.
    void DoFillMunData(TMunData& Data) const override {
        TvqeMunimentItem::DoFillMunData(Data);
        Data.Guid = "tstDoc";
        Data.Group = "Tests";
        Data.Table = "TstDocs";
        Data.Kind = 5;
        Data.BrowserGuid = "tstDocs";
        Data.ReportName = "repTstDoc";
    }
};

// Every test's SetUp calls this, but the static initialiser registers the class once per process.
void RegisterKinds() {
    static const bool registered = [] {
        vqeMuniments::RegisterMuniment<TTstDocKind>();
        return true;
    }();
    (void)registered;
}

// What the next card says of its activities and whether it binds a name.
struct TCardSetup {
    std::string ActivityGuid;
    bool WithName = true;
};

// Shared by the tests and the card, which reads it in InitDBInfo and DoGetActivityData. Set it
// before opening the form; TearDown puts the defaults back for the next test.
TCardSetup& CardSetup() {
    static TCardSetup setup;
    return setup;
}

// Adds a bound name edit to any of the form bases and lays it out for the application's direction.
// The direction is read in the constructor, so it has to be set before the form is created.
template <class TBase> class TNamedForm : public TBase {
public:
    TNamedForm() {
        this->SetBiDiMode(Application()->BiDiMode());
        NameEdit.SetName("NameEdit");
        NameEdit.SetParent(this);
        const bool rtl = Application()->BiDiMode() == bdRightToLeft;
        NameEdit.SetBiDiMode(Application()->BiDiMode());
        NameEdit.SetLabelText(rtl ? "الاسم" : "Name");
        // The edit is 240 wide and keeps away from the side controls. In a card 460 wide it covers
        // 20 to 260 right to left, with the panel on the right, and 160 to 400 left to right, with
        // the panel on the left.
        NameEdit.SetBounds(rtl ? 20 : 160, 24, 240, 23);
    }
    // The edit is a member and is destroyed before the base form. Taking it off the form first
    // means the base's destructor does not meet a child that is already gone.
    ~TNamedForm() override { NameEdit.SetParent(nullptr); }
    TprmDBEdit NameEdit;
    using TBase::DoUseDBControls;
};

class TTstCardForm : public TNamedForm<TvqeDBForm> {
public:
    TTstCardForm() { NameEdit.SetFieldText("TcdName"); }
    std::string ClassName() const override { return "TTstCardForm"; }

protected:
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "TstCards";
        Info.IDField = "TcdID";
        // Without a name edit the form has no name to report, which is how the log test gets a
        // saved record without one.
        Info.NameEdit = CardSetup().WithName ? &NameEdit : nullptr;
    }
    // An empty guid means the card has no kind of activities, and then it gets no activities link.
    void DoGetActivityData(TvqeActivityData& vData) override { vData.Guid = CardSetup().ActivityGuid; }
};

class TTstDocForm : public TNamedForm<TvqeMunimentForm> {
public:
    // Names the columns that join a document to its journal row, its entering session and its
    // kind. The form's select builds its joins and the filter by kind from them.
    TTstDocForm() {
        NameEdit.SetFieldText("TdcName");
        FJournalField = "TdcJournal";
        FSessionField = "TdcSession";
        FMunimentField = "TdcMuniment";
    }
    std::string ClassName() const override { return "TTstDocForm"; }
    using TvqeMunimentForm::DefaultsProfileName;
    // Holds one entry for each call of the lock hook, with its automatic flag, so a test can check
    // both how often it ran and why.
    std::vector<bool> LockedHooks;

protected:
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "TstDocs";
        Info.IDField = "TdcID";
        Info.NameEdit = &NameEdit;
    }
    void DoJournalLocked(bool vAuto) override { LockedHooks.push_back(vAuto); }
};

// A journal card of a table with no journal column.
class TPlainJournalForm : public TNamedForm<TvqeJournalForm> {
public:
    TPlainJournalForm() { NameEdit.SetFieldText("TcdName"); }
    std::string ClassName() const override { return "TPlainJournalForm"; }

protected:
    // Neither a journal column nor a name edit is given, so the journal form has to manage with a
    // plain select and insert.
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "TstCards";
        Info.IDField = "TcdID";
    }
};

class TTstDialog : public TvqeForm {
public:
    std::string ClassName() const override { return "TTstDialog"; }
    std::string Guid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    // Reports a fixed id, so the dialog can offer its activities although it has no record of its
    // own.
    void DoGetActivityData(TvqeActivityData& vData) override {
        vData.Guid = Guid;
        vData.ID = 77;
    }
};

// A document form whose journal row the test sets.
class TBalanceForm : public TTstDocForm {
public:
    // Puts a row straight into the form's journal data, so the balance helpers can be checked with
    // chosen figures and no document in the database.
    void SetJournalRow(const TJournalsRec& vRec) { FJurInfo = vRec; }
    using TvqeMunimentForm::EnumPrivileges;
};

// What a report seed was run with.
struct TReportRun {
    std::string Viewer, ID, Extension, MunGuid;
    bool Design = false;
};

std::string Text(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return prmClasses::ParamAsString(vParams->ItemOfName(vName));
}


class TvqeFormsTest : public ::testing::Test {
protected:
    // The order counts: the application must exist before a form is created, the kind class is
    // registered before a session logs in, and the firm database is created before Admin connects
    // to it.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        RegisterKinds();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
        {
            // The block ends the transaction's life before the statements below use the same
            // connection.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, sManager, sManagerPassword);
        }
        // Both sequences start above 2147483647, so an id squeezed into 32 bits anywhere on the
        // way would come back wrong. The names are unquoted here and in nextval, and PostgreSQL
        // folds both to the same lower-case name.
        Exec(*Admin, "create sequence SeqTcdID start with 3000000001");
        Exec(*Admin, "create table \"TstCards\" (\"TcdID\" bigint primary key, \"TcdName\" varchar(120))");
        Exec(*Admin, "create sequence SeqTdcID start with 5000000001");
        Exec(*Admin, "create table \"TstDocs\" (\"TdcID\" bigint primary key, \"TdcName\" varchar(120), "
                     "\"TdcMuniment\" integer, \"TdcJournal\" bigint, \"TdcSession\" bigint)");
        // Each new document gets its journal row, as the modules' triggers do.
        Exec(*Admin, "create function \"fnTstDocJournal\"() returns trigger language plpgsql as $$ begin "
                     "if new.\"TdcJournal\" is null then insert into \"Journals\" (\"JurMuniment\", \"JurRefID\") "
                     "values (new.\"TdcMuniment\", new.\"TdcID\") returning \"JurID\" into new.\"TdcJournal\"; "
                     "end if; return new; end $$");
        // It has to run before the insert, because the function puts the new journal's id into the
        // row about to be stored; after the insert such a change would have no effect.
        Exec(*Admin, "create trigger \"trgTstDocJournal\" before insert on \"TstDocs\" for each row execute "
                     "function \"fnTstDocJournal\"()");
        // Two kinds share one guid and therefore one form class and one table. The tests about
        // navigation and stamping use this to see that the form goes by the kind's id.
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                     "\"MunNumber\", \"MunCategory\") values (7, 'فاتورة مبيعات', 'tstDoc', false, 15, ''), "
                     "(9, 'فاتورة مشتريات', 'tstDoc', false, 3, '')");
        // From here on messages, questions and note prompts go to the scripted boxer, so no dialog
        // waits for a user.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        // Forms go first, while the session they work on still exists. The first one is freed
        // until the list is empty, and Drain then lets pending work finish before the logout.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        Drain();
        LogOut();
        // The procedure may hold a lambda that refers to locals of the finished test, so it must
        // not survive into the next one.
        vqeDBCtrls::ManageActivitiesProc() = nullptr;
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        CardSetup() = TCardSetup();
        Application()->SetBiDiMode(bdLeftToRight);
    }

    // A user who is no category, with those rules (JSON) and columns.
    Integer AddUser(const std::string& vLogin, const std::string& vRules, bool vEditLimited = false) {
        // The login name also becomes the element's name, which is why a form later shows it as
        // the user's name. The password is stored hashed by the session's own function, so a login
        // with pw goes through the normal check.
        prmDB::TRExecute(*Admin, [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                               "\"UsrPassword\", \"UsrRules\", \"UsrEditLimited\") values (?Name, ?Name, false, "
                               "?Password, ?Rules, ?Limited)");
            kvFields::WriteAsString(Command.Param("Name"), vLogin);
            kvFields::WriteAsString(Command.Param("Password"), vqeSessions::HashPassword("pw"));
            kvFields::WriteAsString(Command.Param("Rules"), vRules);
            kvFields::WriteAsBoolean(Command.Param("Limited"), vEditLimited);
            (void)Command.Execute(false);
        });
        return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
    }
    // Logs vUser in on the process's ERP session, with the test seeds in its capsules.
    void LogIn(const std::string& vUser = sManager, const std::string& vPassword = sManagerPassword) {
        // Ends a previous login first, so a test can change users by calling this again and
        // vqeSession() finds the new session.
        LogOut();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before ownership passes to the list of sessions. It stays
        // usable until LogOut clears that list.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_EQ(vqeSession(), Session);
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->AddValue("UserName", TValue::From(vUser));
        params->AddValue("Password", TValue::From(vPassword));
        ASSERT_TRUE(Session->Connect(params));
        // Entries that do nothing when run. They give the test forms seed names to open under and
        // have to be created anew after each login, since they hang on the session.
        for (const char* name : {"tstCard", "tstDocs", "tstDialog", "tstPlace"})
            TSeedItem::Create<TProcSeed>(Session->Capsules(), name, TExecuteProc{});
        // Instead of printing, notes the parameters the form passed, so a test can count the runs
        // and read the viewer, record, extension and kind of each.
        TSeedItem::Create<TProcSeed>(Session->Capsules(), "repTstDoc",
                                     [this](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
                                         Reports.push_back({Text(P, "Viewer"), Text(P, "TdcID"), Text(P, "_Extension"),
                                                            Text(P, "MunGuid"),
                                                            prmClasses::ParamAsBoolean(P->ItemOfName("DesignReport"))});
                                     });
        TSeedItem::Create<TProcSeed>(Session->Capsules(), "repAppLogs",
                                     [this](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
                                         // Notes a request to view the log as seed, record id and
                                         // run flag, for example tstCard/3000000001/Run.
                                         LogViews.push_back(Text(P, "RefName") + "/" + Text(P, "RefID") + "/" +
                                                            (prmClasses::ParamAsBoolean(P->ItemOfName("Run")) ? "Run" : "-"));
                                     });
    }
    // May be called with nobody logged in, as LogIn and TearDown both do. The pointer is reset
    // because the session belonged to the cleared list.
    void LogOut() {
        if (Session != nullptr && Session->Connected()) (void)Session->Disconnect();
        prmEngines::Core()->Sessions()->Clear();
        Session = nullptr;
    }
    static void SetOption(const char* vName, bool vOn) {
        prmEngines::OptionManager()->GetOption(vName)->SetValue(vOn ? "True" : "False");
    }
    // The id has three meanings. A positive one opens that record, 0 is passed on and opens a form
    // without a record, and -1 leaves the parameter out so that the form picks its own start. A
    // kind of 0 and an empty seed name are left out too.
    std::shared_ptr<IMiscParams> FormParams(const std::string& vSeed, Int64 vID = -1, Integer vKind = 0) {
        // As a seed opens a form: with its session.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        if (!vSeed.empty()) params->AddValue("SeedName", TValue::From(vSeed));
        if (vID >= 0) params->AddValue("ID", TValue::From(vID));
        if (vKind != 0) params->AddValue("Muniment", TValue::From(vKind));
        return params;
    }
    template <class TForm> TForm* Open(const std::shared_ptr<IMiscParams>& vParams) {
        return vqetest::OpenForm<TForm>(vParams);
    }
    Int64 AddCard(const std::string& vName) {
        Exec(*Admin, "insert into \"TstCards\" values (nextval('SeqTcdID'), '" + vName + "')");
        // The sequence rises, so the highest id is the card just added.
        return std::stoll(Sql("select max(\"TcdID\") from \"TstCards\""));
    }
    // A document of kind vKind (entered in session vSession, 0 for none); its id.
    Int64 AddDoc(Integer vKind, const std::string& vName, Int64 vSession = 0, Int64 vID = 0) {
        // With an explicit id the sequence is bypassed, which gives the navigation test its small,
        // known ids. The id is then looked up by name, so where a name occurs twice the highest id
        // is returned.
        const std::string id = vID != 0 ? std::to_string(vID) : "nextval('SeqTdcID')";
        Exec(*Admin, "insert into \"TstDocs\" (\"TdcID\", \"TdcName\", \"TdcMuniment\", \"TdcSession\") values (" +
                         id + ", '" + vName + "', " + std::to_string(vKind) + ", " +
                         (vSession != 0 ? std::to_string(vSession) : std::string("null")) + ")");
        return std::stoll(Sql("select max(\"TdcID\") from \"TstDocs\" where \"TdcName\" = '" + vName + "'"));
    }
    std::string JournalOf(Int64 vDoc) {
        return Sql("select \"TdcJournal\" from \"TstDocs\" where \"TdcID\" = " + std::to_string(vDoc));
    }
    // Adds a session row without a login. A document that points to it counts as entered by that
    // user, which is what the form compares for edit-limited users.
    Int64 AddSession(Integer vUser) {
        Exec(*Admin, "insert into \"Sessions\" (\"SesUser\") values (" + std::to_string(vUser) + ")");
        return std::stoll(Sql("select max(\"SesID\") from \"Sessions\" where \"SesUser\" = " + std::to_string(vUser)));
    }
    // Reads from the current session, so it needs a login, and settings have to be made again
    // after the next one. The result is null when the id is no kind of this class.
    TvqeMunimentItem* Kind(Integer vID) {
        return dynamic_cast<TvqeMunimentItem*>(Session->Muniments().GetMunItem(vID));
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // Folds the logged actions, in the order they were written, into one text of name, action and
    // record id, with the record's name added where there is one. A missing id shows as a dash and
    // an empty log gives an empty text.
    std::string Logs() {
        return Sql("select coalesce(string_agg(\"AplgName\" || ':' || \"AplgText\" || ':' || "
                   "coalesce(\"AplgRefID\"::text, '-') || coalesce(':' || (\"AplgParams\"::jsonb ->> 'Name'), ''), ' | ' "
                   "order by "
                   "\"AplgID\"), '') from \"AppLogs\" where \"AplgGuid\" = 'DBAction'");
    }

    // Declared before Admin, so the connection, a later member, is destroyed before the database
    // object it was opened from.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    std::shared_ptr<TScriptedBoxer> Boxer = std::make_shared<TScriptedBoxer>();
    std::vector<TReportRun> Reports;
    std::vector<std::string> LogViews;
    kvtest::TempDir Dir;
};

} // namespace

// ---- 24.101: cards ----------------------------------------------------------------------

TEST_F(TvqeFormsTest, TheCardsButtonsAndReadOnlyStateFollowTheSeedsPrivileges) {
    struct TCase {
        const char* Who;
        const char* Rules; // nullptr: the administrator
        bool New, Edit, Delete;
        // The name edit follows a different right in each state: without a record the insert right
        // decides, on a loaded record the update right. The insert-only clerk can therefore write
        // on the new card and not on the stored one, and the update-only clerk the reverse.
        bool ReadOnlyNew, ReadOnlyLoaded;
        bool AcceptNew, AcceptEdit;
    };
    const TCase cases[] = {
        {"administrator", nullptr, true, true, true, false, false, true, true},
        {"insert only", R"([{"Name":"tstCard.Insert","Security":2}])", true, true, false, false, true, true, false},
        {"update only", R"([{"Name":"tstCard.Update","Security":2}])", false, true, false, true, false, false, true},
        {"neither", R"([{"Name":"tstCard.Delete","Security":1}])", false, false, false, true, true, false, false},
    };
    int user = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Who);
        Exec(*Admin, "delete from \"TstCards\"");
        if (c.Rules == nullptr) {
            LogIn();
        } else {
            // Each set of rules gets its own login, clerk1, clerk2 and so on, because the users
            // stay in the database for the whole test.
            const std::string login = "clerk" + std::to_string(++user);
            AddUser(login, c.Rules);
            LogIn(login, "pw");
        }
        // A new card: no record.
        TTstCardForm* form = Open<TTstCardForm>(FormParams("tstCard", 0));
        EXPECT_EQ(form->ID(), 0);
        EXPECT_EQ(form->NewBtn()->Visible(), c.New);
        // The edit button shows with either right, insert or update, so it does not tell the two
        // clerks apart; the delete button needs its own.
        EXPECT_EQ(form->EditBtn()->Visible(), c.Edit);
        EXPECT_EQ(form->DeleteBtn()->Visible(), c.Delete);
        EXPECT_EQ(form->NameEdit.DBReadOnly(), c.ReadOnlyNew);
        EXPECT_EQ(form->AcceptDBAction(pdaNew), c.AcceptNew);
        EXPECT_FALSE(form->ReadOnly()) << "privileges alone never make the card read-only";
        // The same card on a loaded record.
        const Int64 card = AddCard("مؤسسة النور للتجارة");
        // The form stays open and moves to a stored record, so its read-only state has to be
        // worked out again and not kept from the opening.
        form->SetID(card);
        form->UpdateParams(FormParams("tstCard", card));
        Drain();
        EXPECT_EQ(form->ID(), card);
        EXPECT_EQ(form->NameEdit.Text(), "مؤسسة النور للتجارة");
        EXPECT_EQ(form->NameEdit.DBReadOnly(), c.ReadOnlyLoaded);
        EXPECT_EQ(form->AcceptDBAction(pdaEdit), c.AcceptEdit);
        EXPECT_EQ(form->AcceptDBAction(pdaDelete), c.Delete);
        Application()->FreeForm(form);
    }
}

TEST_F(TvqeFormsTest, TheFirmsReadOnlyOptionMakesEveryCardReadOnly) {
    LogIn();
    SetOption("aoptDataReadOnly", true);
    TTstCardForm* form = Open<TTstCardForm>(FormParams("tstCard", 0));
    EXPECT_TRUE(form->ReadOnly()) << "an administrator too";
    EXPECT_FALSE(form->AcceptDBAction(pdaNew));
    // A refused New must not draw an id or change the state, so the form is still browsing
    // afterwards.
    form->New();
    Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse);
    // The form opened under the option is still the same one, so the option is read at each
    // question and not remembered from the opening.
    SetOption("aoptDataReadOnly", false);
    EXPECT_FALSE(form->ReadOnly());
}

TEST_F(TvqeFormsTest, OpenLoadPostAndDeleteAreLoggedOnlyWithTheOptionAndASeed) {
    LogIn();
    // This card outlives all the rounds. Each round deletes the record it added itself and the
    // form then returns to this one, which explains the last load in the expected log.
    const Int64 card = AddCard("صنف قديم");
    struct TCase {
        const char* Why;
        bool Option;
        const char* Seed;
        bool WithName;
        bool Logged;
    };
    const TCase cases[] = {
        {"option off", false, "tstCard", true, false},
        {"no seed", true, "", true, false},
        {"with a name edit", true, "tstCard", true, true},
        {"without a name edit", true, "tstCard", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Exec(*Admin, "delete from \"AppLogs\"");
        SetOption("aoptLogDBActions", c.Option);
        CardSetup().WithName = c.WithName;
        // The dialog has no record and contributes the one Open row, with a dash for its id. The
        // empty seed case opens it without a name as well, so nothing may be logged for it either.
        TTstDialog* dialog = Open<TTstDialog>(FormParams(c.Seed[0] ? "tstDialog" : ""));
        Application()->FreeForm(dialog);
        TTstCardForm* form = Open<TTstCardForm>(FormParams(c.Seed, card));
        form->New();
        Drain();
        form->NameEdit.SetText("صنف جديد");
        form->Post();
        Drain();
        const Int64 added = form->ID();
        // Makes sure that New and Post really produced another record; otherwise the delete below
        // would remove the card the later rounds need.
        ASSERT_NE(added, card);
        form->Delete();
        Drain();
        Application()->FreeForm(form);
        if (!c.Logged) {
            EXPECT_EQ(Logs(), "");
            continue;
        }
        const std::string id = std::to_string(added);
        // Just the Post row carries the name, and only when the card has a name edit; loads and
        // deletes are logged by id alone.
        const std::string name = c.WithName ? ":صنف جديد" : "";
        // The new record's ID is loaded when it is drawn and again after the save.
        EXPECT_EQ(Logs(), "tstDialog:Open:- | tstCard:Load:" + std::to_string(card) + " | tstCard:Load:" + id +
                              " | tstCard:Post:" + id + name + " | tstCard:Load:" + id + " | tstCard:Delete:" + id +
                              " | tstCard:Load:" + std::to_string(card));
    }
}

TEST_F(TvqeFormsTest, ADeleteNoteIsKeptOnlyWhenTheBoxIsAcceptedWithText) {
    LogIn();
    SetOption("aoptDeleteNote", true);
    struct TCase {
        const char* Why;
        bool Ok;
        const char* Note;
        bool Stored;
    };
    const TCase cases[] = {
        {"cancelled", false, "سبب الحذف", false},
        {"empty", true, "", false},
        {"a note", true, "تكرار في الإدخال", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Each case deletes a card of its own, so a note kept in one round cannot be counted for
        // another id.
        const Int64 card = AddCard(std::string("بطاقة ") + c.Why);
        Boxer->NoteOk = c.Ok;
        Boxer->Note = c.Note;
        Boxer->Prompts.clear();
        TTstCardForm* form = Open<TTstCardForm>(FormParams("tstCard", card));
        form->Delete();
        Drain();
        Application()->FreeForm(form);
        // The note is an addition to the delete and not a condition for it: a cancelled or empty
        // box loses the note, while the record goes all the same.
        EXPECT_EQ(Sql("select count(*) from \"TstCards\" where \"TcdID\" = " + std::to_string(card)), "0")
            << "the delete stands";
        EXPECT_EQ(Boxer->Prompts, std::vector<std::string>{prmLangs::_("msgNote")});
        // The note is stored as a bond that holds the table's name, the deleted record's id and
        // the text, so it can be found after the row itself is gone.
        EXPECT_EQ(Sql("select coalesce(string_agg(\"BndName\" || '=' || \"BndData\", ','), '') from \"Bonds\" where "
                      "\"BndGuid\" = 'Delete.Note' and \"BndID\" = " +
                      std::to_string(card)),
                  c.Stored ? std::string("TstCards=") + c.Note : std::string());
    }
}

TEST_F(TvqeFormsTest, TheActivitiesLinkNeedsAKindAndIsDisabledWhileARecordIsEntered) {
    std::vector<std::string> opened;
    // Takes the place of the activities window and notes the kind and record it would open for.
    vqeDBCtrls::ManageActivitiesProc() = [&opened](TvqeSession&, const TvqeActivityData& Data) {
        opened.push_back(Data.Guid + "/" + std::to_string(Data.ID));
    };
    LogIn();
    const Int64 card = AddCard("عميل");
    CardSetup().ActivityGuid = "TstCards";
    TTstCardForm* form = Open<TTstCardForm>(FormParams("tstCard", card));
    ASSERT_NE(form->ActivityLink(), nullptr);
    EXPECT_EQ(form->ActivityLink()->Caption(), vqeDBCtrls::ActivitiesCaption);
    EXPECT_TRUE(form->ActivityLink()->Enabled());
    form->ActivityLink()->Click();
    EXPECT_EQ(opened, std::vector<std::string>{"TstCards/" + std::to_string(card)});
    // While a new record is being entered it is not yet stored, so the link stays in place but is
    // disabled.
    form->New();
    Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    ASSERT_NE(form->ActivityLink(), nullptr);
    EXPECT_FALSE(form->ActivityLink()->Enabled());
    // Cancelling brings the form back to the stored card, and that is the record the log view is
    // then asked for.
    ASSERT_TRUE(form->Cancel());
    Drain();
    form->ViewDBLogs();
    EXPECT_EQ(LogViews, std::vector<std::string>{"tstCard/" + std::to_string(card) + "/Run"});
    Application()->FreeForm(form);

    CardSetup().ActivityGuid.clear();
    form = Open<TTstCardForm>(FormParams("tstCard", card));
    EXPECT_EQ(form->ActivityLink(), nullptr) << "no kind, no link";
    // The click handler can be called without a link. With no kind it does nothing, so the count
    // stays at the one call from before.
    form->ActivityClick();
    EXPECT_EQ(opened.size(), 1u);
    Application()->FreeForm(form);

    // Created and filled by hand instead of through Open, so that the kind is set before the
    // parameters are applied.
    TTstDialog* dialog = TprmForm::CreateAs<TTstDialog>();
    dialog->Guid = "Muniments";
    dialog->UpdateParams(FormParams("tstDialog"));
    Drain();
    EXPECT_EQ(dialog->GetSession(), Session) << "the global session when the caller gave none";
    dialog->BuildLinks();
    ASSERT_NE(dialog->ActivityLink(), nullptr);
    // Enabled because the dialog reports an id, 77, although it edits no record.
    EXPECT_TRUE(dialog->ActivityLink()->Enabled());
    dialog->ActivityClick();
    EXPECT_EQ(opened.back(), "Muniments/77");
    Application()->FreeForm(dialog);
}

TEST_F(TvqeFormsTest, ViewDBLogsDoesNothingWithoutARecord) {
    LogIn();
    TTstCardForm* form = Open<TTstCardForm>(FormParams("tstCard", 0));
    form->ViewDBLogs();
    EXPECT_TRUE(LogViews.empty());
}

namespace {

// A card of an element table with a parent.
class TTstPlaceCard : public TNamedForm<TvqeDBForm> {
public:
    TTstPlaceCard() {
        NameEdit.SetFieldText("ElmName");
        ParentEdit.SetName("ParentEdit");
        ParentEdit.SetParent(this);
        ParentEdit.SetFieldData("ElmParent");
    }
    // Detached for the same reason as the name edit: it is destroyed before the form base.
    ~TTstPlaceCard() override { ParentEdit.SetParent(nullptr); }
    std::string ClassName() const override { return "TTstPlaceCard"; }
    TprmDBDataEdit ParentEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "TstPlaces";
        Info.IDField = "ElmID";
        Info.NameEdit = &NameEdit;
        Info.ParentEdit = &ParentEdit;
    }
};

} // namespace

TEST_F(TvqeFormsTest, AnElementsLocationOpensOnItsOwnElseItsParentsElseTheFirmsPointAndKeepsOnlyAChoice) {
    mapClasses::ResetProviderHosts(); // no tile host: nothing leaves the machine
    // The table inherits from the elements, so its rows get their ids from the inherited default
    // and are visible through a query on the parent table, which is where the stored location is
    // read back.
    Exec(*Admin, "create table \"TstPlaces\" () inherits (\"Elements\")");
    // Parent and location are pasted in as SQL, so a caller passes null or a text with its own
    // quotes.
    const auto place = [&](const std::string& vName, const std::string& vParent, const std::string& vLocation) {
        Exec(*Admin, "insert into \"TstPlaces\" (\"ElmName\", \"ElmParent\", \"ElmLocation\") values ('" + vName +
                         "', " + vParent + ", " + vLocation + ")");
        return std::stoll(Sql("select \"ElmID\" from \"TstPlaces\" where \"ElmName\" = '" + vName + "'"));
    };
    const Int64 region = place("منطقة مكة المكرمة", "null", "'21.4858,39.1925'");
    const Int64 own = place("فرع جدة", std::to_string(region), "'21.5433,39.1728'");
    const Int64 child = place("فرع الطائف", std::to_string(region), "null");
    const Int64 alone = place("فرع الرياض", "null", "null");
    LogIn();
    prmEngines::OptionManager()->GetOption("aoptDefLocation")->SetValue("24.7136,46.6753");
    EXPECT_EQ(Session->DefLocation().AsString(), "24.7136,46.6753");

    // The four cases are the three places a start point can come from. The branch in Jeddah has
    // its own, the one in Taif takes its region's and the one in Riyadh falls back to the firm's
    // option. The first is tried again at the end with an accept, after its cancel has been seen
    // to change nothing.
    struct Case {
        Int64 ID;
        const char* Pin; // where the editor opens
        bool Accept;
        const char* Before; // the element's stored text, "" for null
    } const cases[] = {
        {own, "21.5433,39.1728", false, "21.5433,39.1728"},
        {child, "21.4858,39.1925", true, ""},
        {alone, "24.7136,46.6753", true, ""},
        {own, "21.5433,39.1728", true, "21.5433,39.1728"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ID) + (c.Accept ? " OK" : " Cancel"));
        TTstPlaceCard* form = Open<TTstPlaceCard>(FormParams("tstPlace", c.ID));
        ASSERT_EQ(form->ID(), c.ID);
        std::string chosen;
        // Must be registered before the click, because the dialog is modal and the click does not
        // return until the callback has closed it.
        vqetest::OnShownDialog<TEditLocationForm>([&](TEditLocationForm& Editor) {
            TMapControl& map = Editor.MapControl;
            EXPECT_EQ(map.PinLocation().AsString(), c.Pin);
            EXPECT_EQ(map.Map()->Zoom(), 17);
            // The user moves the map off the pin: the centre is what is kept.
            map.MouseDown(mbLeft, {ssLeft}, 300, 200);
            map.MouseMove({ssLeft}, 340, 170);
            map.MouseUp(mbLeft, {}, 340, 170);
            // The centre after the drag of 40 pixels to the right and 30 up is what an accept has
            // to store, so it is noted while the map still exists.
            chosen = map.CenterLoaction().AsString();
            Editor.SetModalResult(c.Accept ? mrOk : mrCancel);
        });
        form->EditElmLocationClick();
        const std::string stored = Sql("select coalesce(\"ElmLocation\", '') from \"Elements\" where \"ElmID\" = " +
                                       std::to_string(c.ID));
        // Proves that the drag moved the map. If the centre were still on the pin, storing the
        // wrong one of the two would go unnoticed.
        EXPECT_NE(chosen, c.Pin);
        EXPECT_EQ(stored, c.Accept ? chosen : std::string(c.Before));
        // The session must answer with the same text as the database, so a location it remembered
        // from before the edit would fail here.
        EXPECT_EQ(Session->GetElmLocation(static_cast<Integer>(c.ID)).AsString(), stored);
        Application()->FreeForm(form);
    }
    // The location shown alone: the editor opens on it and nothing is kept.
    bool shown = false;
    vqetest::OnShownDialog<TEditLocationForm>([&](TEditLocationForm& Editor) {
        shown = true;
        EXPECT_EQ(Editor.MapControl.PinLocation().AsString(), "21.4858,39.1925");
        // Closed with OK and still nothing is written, as the next query on the region shows: the
        // viewer gets a point and no element to store it for.
        Editor.SetModalResult(mrOk);
    });
    vqeDBCtrls::vqeViewLocation("21.4858,39.1925");
    EXPECT_TRUE(shown);
    vqeDBCtrls::vqeViewLocation(""); // opens nothing
    EXPECT_EQ(Sql("select \"ElmLocation\" from \"Elements\" where \"ElmID\" = " + std::to_string(region)),
              "21.4858,39.1925");
    // An empty point clears the column to null. The query turns null into a word of its own, so an
    // empty text in its place would be noticed.
    Session->SetElmLocation(static_cast<Integer>(region), TmapPoint());
    EXPECT_EQ(Sql("select coalesce(\"ElmLocation\", 'null') from \"Elements\" where \"ElmID\" = " +
                  std::to_string(region)),
              "null");
}

TEST(vqeDBCtrls, CaptionsOfDescriptorTypesAndLockFilters) {
    // The last pair is a type number without a caption, which gives an empty text instead of an
    // error; the lock filters below end the same way.
    const std::pair<Integer, const char*> types[] = {{0, "نص"},      {1, "منطقي"},   {2, "رقم"},
                                                     {3, "تاريخ"},   {4, "وقت"},     {100, "لائحة"},
                                                     {200, "متعدد"}, {300, "عنصر"}, {5, ""}};
    for (const auto& [type, caption] : types)
        EXPECT_EQ(vqeDBCtrls::DSCName(type), caption) << type;
    const std::pair<Integer, const char*> locks[] = {{-1, "غير مثبت"}, {0, "الكل"}, {1, "مثبت"}, {2, ""}};
    for (const auto& [value, caption] : locks)
        EXPECT_EQ(vqeDBCtrls::JurLockFilterName(value), caption) << value;
}

// ---- 24.102: journals and documents -------------------------------------------------------

TEST_F(TvqeFormsTest, TheJournalSelectCountsTheJournalsAttachmentsOnPostgreSQL) {
    LogIn();
    // Three documents with two, no and three attachments, so a count taken from a neighbour or
    // from the whole table would give a different number for each.
    const Int64 with = AddDoc(7, "بمرفقات");
    const Int64 without = AddDoc(7, "بدون مرفقات");
    const std::string journal = JournalOf(with);
    const Int64 another = AddDoc(7, "مرفقات مستند آخر");
    const std::string other = JournalOf(another);
    // One of the rows has the first journal's id but belongs to the elements. It must not be
    // counted, so that journal has two attachments and not three.
    Exec(*Admin, "insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") values ('Journals', " +
                     journal + ", 'a.pdf'), ('Journals', " + journal + ", 'b.png'), ('Elements', " + journal +
                     ", 'other.png'), ('Journals', " + other + ", 'c.pdf'), ('Journals', " + other +
                     ", 'd.pdf'), ('Journals', " + other + ", 'e.pdf')");
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", with, 7));
    // The text is checked as well as the figures, since a grouped subquery would return the same
    // counts while reading the whole attachment table for one record.
    const std::string sql = form->MakeOPSQL(doSelect).str();
    // Only the record's own journal is counted: no grouping of the whole table.
    EXPECT_NE(sql.find("left join lateral (select count(*) as \"AttCount\" from \"Attachments\" where \"AttGuid\" = "
                       "'Journals' and \"AttRefID\" = \"TstDocs\".\"TdcJournal\") \"JurAtt\" on true"),
              std::string::npos)
        << sql;
    EXPECT_EQ(sql.find("group by \"AttRefID\""), std::string::npos) << sql;
    EXPECT_NE(sql.find("left join \"Journals\" on \"JurID\" = \"TstDocs\".\"TdcJournal\""), std::string::npos);
    EXPECT_NE(sql.find("left join \"Sessions\" on \"SesID\" = \"TstDocs\".\"TdcSession\""), std::string::npos);
    EXPECT_NE(sql.find("\"TdcMuniment\" = ?FormMuniment"), std::string::npos) << "the kind is bound";
    EXPECT_EQ(form->ID(), with);
    EXPECT_EQ(std::to_string(form->Journal()), journal);
    EXPECT_EQ(form->JurAttCount(), 2);
    EXPECT_EQ(form->JurMuniment(), 7);
    EXPECT_EQ(form->JurRefID(), with);
    form->SetID(without);
    // The count has to be refreshed with each record. A journal without attachments gives 0 and
    // the document still loads, because the count is joined with a left join.
    EXPECT_EQ(form->JurAttCount(), 0);
    form->SetID(another);
    EXPECT_EQ(form->JurAttCount(), 3);
    form->SetID(without);
    EXPECT_EQ(form->GatherParams()->ItemOfName("Journal")->GetAsInt64(), std::stoll(JournalOf(without)));
    EXPECT_EQ(form->GatherParams()->ItemOfName("Muniment")->GetAsInteger(), 7);
    // The profile name contains the kind's id, so kinds that share this form class keep separate
    // defaults.
    EXPECT_EQ(form->DefaultsProfileName(), "TTstDocForm.7.Defaults");

    TPlainJournalForm* plain = Open<TPlainJournalForm>(FormParams("tstCard", 0));
    const std::string plainSelect = plain->MakeOPSQL(doSelect).str();
    const std::string plainInsert = plain->MakeOPSQL(doInsert).str();
    EXPECT_EQ(plainSelect.find("join"), std::string::npos) << plainSelect;
    EXPECT_EQ(plainSelect.find("AttCTE"), std::string::npos);
    // Without a journal column there is no journal id for the insert to bring back.
    EXPECT_EQ(plainInsert.find("returning"), std::string::npos) << plainInsert;
}

TEST_F(TvqeFormsTest, ANewDocumentIsStampedWithItsKindAndReadsItsJournal) {
    LogIn();
    // Opened for kind 9 while kind 7 comes first in the table, so the stamp must come from the
    // parameter.
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", 0, 9));
    form->New();
    Drain();
    ASSERT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(form->UserID(), Session->UserID()) << "the entering user";
    form->NameEdit.SetText("فاتورة شراء ١");
    form->Post();
    Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse);
    const std::string id = std::to_string(form->ID());
    // The id comes from the document sequence, which starts above five thousand million.
    EXPECT_GT(form->ID(), 5000000000LL);
    EXPECT_EQ(Sql("select \"TdcMuniment\" from \"TstDocs\" where \"TdcID\" = " + id), "9");
    // The journal row is made by the trigger during the insert. The form never chose its id and
    // has to read it back after the save.
    EXPECT_EQ(std::to_string(form->Journal()), JournalOf(form->ID()));
    EXPECT_NE(form->Journal(), 0);
}

TEST_F(TvqeFormsTest, NavigationNeverLeavesTheKind) {
    LogIn();
    // Even ids get kind 7 and odd ones kind 9, so the neighbour of every document is of the other
    // kind.
    for (Int64 id = 10; id <= 15; ++id)
        AddDoc(id % 2 == 0 ? 7 : 9, "مستند " + std::to_string(id), 0, id);
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", 10, 7));
    std::vector<Int64> seen{form->ID()};
    for (int i = 0; i < 3; ++i) {
        form->Next();
        Drain();
        seen.push_back(form->ID());
    }
    // The last step finds no further document of the kind and stays on 14; document 15 exists but
    // is of kind 9.
    EXPECT_EQ(seen, (std::vector<Int64>{10, 12, 14, 14}));
    form->First();
    Drain();
    EXPECT_EQ(form->ID(), 10);
    form->SetID(11);
    EXPECT_EQ(form->ID(), 10) << "a document of another kind does not load";
    Application()->FreeForm(form);
    // No id is passed, so the form chooses its start itself. Going back from 15 then skips 14,
    // which is of the other kind.
    form = Open<TTstDocForm>(FormParams("tstDocs", -1, 9));
    EXPECT_EQ(form->ID(), 15) << "the last of its own kind";
    form->Prior();
    Drain();
    EXPECT_EQ(form->ID(), 13);
}

TEST_F(TvqeFormsTest, AKindWithNewAfterOpenStartsANewDocumentWithoutAnID) {
    LogIn();
    const Int64 doc = AddDoc(7, "قائم");
    // Set before the form opens, since the setting acts on opening. It applies when no id was
    // asked for; the second form gets an id and opens that document as usual.
    Kind(7)->SetNewAfterOpen(true);
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", -1, 7));
    EXPECT_EQ(form->DBState(), dbsNew);
    Application()->FreeForm(form);
    form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
    EXPECT_EQ(form->DBState(), dbsBrowse);
    EXPECT_EQ(form->ID(), doc);
}

TEST_F(TvqeFormsTest, AnEditLimitedUserEditsOnlyHisOwnDocuments) {
    // The clerk holds both rights, and the last argument limits him to his own documents. The
    // refusals below therefore come from that limit and not from a missing grant.
    const Integer clerk = AddUser("clerk", R"([{"Name":"tstDocs.Update","Security":2},)"
                                           R"({"Name":"tstDocs.Delete","Security":2}])",
                                  true);
    // The owner of a document is the user of the session it was entered in, so each document gets
    // a session row of the right user.
    const Int64 mine = AddDoc(7, "مستندي", AddSession(clerk));
    const Int64 others =
        AddDoc(7, "مستند غيري",
               AddSession(std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'"))));
    LogIn("clerk", "pw");
    // Deleting documents needs this option, whoever asks. With it on, the refused delete further
    // down can be traced to the owner alone.
    SetOption("aoptMunAllowDelete", true);
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", mine, 7));
    EXPECT_EQ(form->UserID(), clerk);
    EXPECT_EQ(form->UserName(), "clerk");
    EXPECT_TRUE(form->AcceptDBAction(pdaEdit));
    EXPECT_TRUE(form->AcceptDBAction(pdaDelete));
    form->SetID(others);
    EXPECT_NE(form->UserID(), clerk);
    EXPECT_FALSE(form->AcceptDBAction(pdaEdit));
    EXPECT_FALSE(form->AcceptDBAction(pdaDelete));
    Application()->FreeForm(form);
    LogIn();
    SetOption("aoptMunAllowDelete", true);
    form = Open<TTstDocForm>(FormParams("tstDocs", others, 7));
    EXPECT_TRUE(form->AcceptDBAction(pdaEdit)) << "an administrator edits any unlocked document";
}

TEST_F(TvqeFormsTest, ALockedDocumentRefusesEditsAndDeletesNeedTheFirmOption) {
    LogIn();
    const Int64 doc = AddDoc(7, "مثبت");
    Exec(*Admin, "update \"Journals\" set \"JurIsLocked\" = true where \"JurID\" = " + JournalOf(doc));
    SetOption("aoptMunAllowDelete", false);
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
    EXPECT_TRUE(form->JurIsLocked());
    EXPECT_FALSE(form->AcceptDBAction(pdaEdit)) << "even for an administrator";
    EXPECT_FALSE(form->AcceptDBAction(pdaDelete));
    EXPECT_FALSE(form->DeleteBtn()->Visible());
    // Cleared so that the comparison below sees nothing but the message raised by the delete.
    Boxer->Messages.clear();
    form->Delete();
    Drain();
    EXPECT_EQ(Sql("select count(*) from \"TstDocs\""), "1");
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{prmLangs::_("screens->msgMunDeleteNotAllowed")})
        << "the user is told why nothing was deleted";
    Application()->FreeForm(form);
    // The document is still locked. The option decides about deleting and the lock about editing,
    // so with the option on the delete is accepted.
    SetOption("aoptMunAllowDelete", true);
    form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
    EXPECT_TRUE(form->DeleteBtn()->Visible());
    EXPECT_TRUE(form->AcceptDBAction(pdaDelete));
}

TEST_F(TvqeFormsTest, UnlockingNeedsUnlockJournalForTheLinkAndSupervisorToAct) {
    struct TCase {
        const char* Why;
        const char* Rules;
        bool Answer;
        // The two rights act at different points: UnlockJournal enables the link, Supervisor is
        // asked for when the journal is to be unlocked. With the first alone the link can be
        // pressed but the journal stays locked.
        bool LinkEnabled;
        bool Unlocked;
    };
    const TCase cases[] = {
        {"no UnlockJournal", R"([{"Name":"Supervisor","Security":2}])", true, false, false},
        {"no Supervisor", R"([{"Name":"tstDocs.UnlockJournal","Security":2}])", true, true, false},
        {"both, cancelled",
         R"([{"Name":"tstDocs.UnlockJournal","Security":2},{"Name":"Supervisor","Security":2}])", false, true,
         false},
        {"both", R"([{"Name":"tstDocs.UnlockJournal","Security":2},{"Name":"Supervisor","Security":2}])", true, true,
         true},
    };
    int user = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const Int64 doc = AddDoc(7, std::string("مستند ") + c.Why);
        Exec(*Admin, "update \"Journals\" set \"JurIsLocked\" = true where \"JurID\" = " + JournalOf(doc));
        const std::string login = "auditor" + std::to_string(++user);
        AddUser(login, c.Rules);
        LogIn(login, "pw");
        // Comes after the login, because the kinds belong to the session, and before the form is
        // opened, because the form has a lock link only for kinds that support locking.
        Kind(7)->SetSupportLock(true);
        Boxer->Answer = c.Answer;
        Boxer->Messages.clear();
        TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
        ASSERT_NE(form->LockLink(), nullptr);
        EXPECT_EQ(form->LockLink()->Caption(), vqeDBCtrls::UnlockCaption);
        EXPECT_EQ(form->LockLink()->FontColor(), vqeDBCtrls::UnlockColor);
        EXPECT_EQ(form->LockLink()->Enabled(), c.LinkEnabled);
        // Calls the handler directly, so the case with a disabled link also checks that the
        // handler itself refuses.
        form->LockJournalClick();
        Drain();
        // PostgreSQL returns a boolean as t or f in text form.
        EXPECT_EQ(Sql("select \"JurIsLocked\" from \"Journals\" where \"JurID\" = " + JournalOf(doc)),
                  c.Unlocked ? "f" : "t");
        if (c.Unlocked) {
            EXPECT_EQ(Boxer->Messages, std::vector<std::string>{"تعديل التثبيت"});
            ASSERT_NE(form->LockLink(), nullptr);
            EXPECT_EQ(form->LockLink()->Caption(), vqeDBCtrls::LockCaption) << "the link follows the reload";
            EXPECT_EQ(form->LockLink()->FontColor(), vqeDBCtrls::LockColor);
        }
        Application()->FreeForm(form);
    }
}

TEST_F(TvqeFormsTest, AutoLockPrintAfterLockAndAutoPrintPrintTwice) {
    LogIn();
    TvqeMunimentItem* kind = Kind(7);
    kind->SetSupportLock(true);
    kind->SetAutoLock(true);
    kind->SetPrintAfterLock(true);
    kind->SetAutoPrint(true);
    kind->SetReportExt("A5");
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", 0, 7));
    form->New();
    Drain();
    form->NameEdit.SetText("فاتورة مبيعات نقدية");
    // One save sets off the whole chain: the document is stored, its journal is locked, and two
    // print runs follow, one from printing after the lock and one from automatic printing.
    form->Post();
    Drain();
    ASSERT_NE(form->Journal(), 0);
    EXPECT_EQ(Sql("select \"JurIsLocked\" from \"Journals\" where \"JurID\" = " + std::to_string(form->Journal())),
              "t");
    // The hook runs once, and its flag says that the lock was automatic.
    EXPECT_EQ(form->LockedHooks, std::vector<bool>{true});
    ASSERT_EQ(Reports.size(), 2u);
    for (const TReportRun& run : Reports) {
        EXPECT_EQ(run.Viewer, "pmrPrintViewer");
        EXPECT_EQ(run.ID, std::to_string(form->ID()));
        EXPECT_EQ(run.Extension, "A5");
        EXPECT_EQ(run.MunGuid, "tstDoc");
    }
    // The lock came after the record was stored, so the form must have taken up the new state to
    // show it as locked with a link that now offers unlocking.
    EXPECT_TRUE(form->JurIsLocked());
    EXPECT_EQ(form->LockLink()->Caption(), vqeDBCtrls::UnlockCaption);
}

TEST_F(TvqeFormsTest, DenyPrintWithoutLockOnlyLogs) {
    LogIn();
    TvqeMunimentItem* kind = Kind(7);
    kind->SetSupportLock(true);
    kind->SetDenyPrintWithoutLock(true);
    const Int64 doc = AddDoc(7, "غير مثبت");
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
    // The size before the clicks marks where to start reading, so that log lines from earlier
    // steps cannot satisfy the search.
    const size_t from = LogSize();
    form->PrintClick();
    form->PreviewClick();
    EXPECT_TRUE(Reports.empty());
    const std::string log = LogFrom(from);
    EXPECT_NE(log.find("Deny Lock Print"), std::string::npos) << log;
    EXPECT_NE(log.find("Deny Lock Preview"), std::string::npos) << log;
    form->DesignClick();
    ASSERT_EQ(Reports.size(), 1u) << "designing needs no lock";
    EXPECT_TRUE(Reports[0].Design);
    Exec(*Admin, "update \"Journals\" set \"JurIsLocked\" = true where \"JurID\" = " + JournalOf(doc));
    // The lock was set through another connection and the open form still holds the journal as it
    // was. Reloading the current record is what lets the next print through.
    form->GoToID(iwCurrent);
    Drain();
    form->PrintClick();
    // The design run is already in the list, so the print is the second entry.
    ASSERT_EQ(Reports.size(), 2u);
    EXPECT_EQ(Reports[1].Viewer, "pmrPrintViewer");
}

// A cashier granted the kind and the print right prints his document with
// the kind's own print, though that print carries the reports' privilege he
// was not granted; a report with a menu entry of its own still needs its
// grant, and whoever lacks a right is told which, never left in silence.
TEST_F(TvqeFormsTest, AKindsOwnPrintNeedsOnlyTheKindAndThePrintRight) {
    struct TCase {
        const char* Why;
        bool Internal;     // the kind's own print, no menu entry
        bool PrintRight;   // "pmrPrintViewer" granted on the kind's screen
        bool Printed;
    };
    const TCase cases[] = {
        {"the kind's own print", true, true, true},
        {"a report with a menu entry of its own", false, true, false},
        {"no print right", true, false, false},
    };
    int user = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // The program's print of the kind, as a module registers it: the
        // reports' privilege, of the user's level.
        std::vector<std::string> printed;
        // Registered in the program's list and not in the session, as the session's own list is
        // where the missing privilege keeps it out.
        auto* shared = TSeedItem::Create<TProcSeed>(
            prmEngines::SeedList(), "repTstDoc", [&printed](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
                printed.push_back(Text(P, "Viewer") + "/" + Text(P, "TdcID"));
            });
        shared->SetCaption("طباعة المستند");
        // None of the rules below grants this privilege, so in each case it is the kind's right
        // that lets the print through or not.
        shared->SetPrivilege("Reports");
        shared->SetSecurityLevel(slUser);
        if (c.Internal) shared->SetOptions(TSeedOptions{doInternal});
        // The seed is shared by the process and its procedure refers to this round's list. The
        // guard takes it out at the end of the round, also when an assertion returns early, and
        // the list, declared earlier, is still alive then.
        struct TUnregister {
            TSeedItem* Seed;
            ~TUnregister() { (void)prmEngines::SeedList()->Remove(Seed); }
        } unregister{shared};

        const std::string login = "cashier" + std::to_string(++user);
        // The array is left open here so that the print right can be appended; the closing bracket
        // is added when the user is created. The first rule grants kind 7, its name made of the
        // guid and the kind's id.
        std::string rules = R"([{"Name":"_tstDoc7","Security":2},{"Name":"tstDocs","Security":2})";
        if (c.PrintRight) rules += R"(,{"Name":"tstDocs.pmrPrintViewer","Security":2})";
        (void)AddUser(login, rules + "]");
        const Int64 doc = AddDoc(7, "فاتورة " + login);
        // The login comes after the seed is registered, so the session had the chance to take it
        // in.
        LogIn(login, "pw");
        // Only the session's own seeds: the fixture's stand-in goes.
        (void)Session->Capsules()->Remove(Session->Capsules()->Find("repTstDoc"));
        // With the fixture's entry removed, another one under this name would mean that the
        // session had been given the program's report. The form then has to find the print in the
        // program's list.
        ASSERT_EQ(Session->Capsules()->Find("repTstDoc"), nullptr) << "the reports' privilege is not granted";
        TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
        Boxer->Messages.clear();
        form->PrintClick();
        if (c.Printed) {
            EXPECT_EQ(printed, std::vector<std::string>{"pmrPrintViewer/" + std::to_string(doc)});
            EXPECT_TRUE(Boxer->Messages.empty()) << ::testing::PrintToString(Boxer->Messages);
        } else {
            EXPECT_TRUE(printed.empty());
            // The two refusals name different things: the missing report right gives the report's
            // caption and its privilege, the missing print right gives the kind's name. Either way
            // exactly one message appears.
            const std::string told =
                c.PrintRight ? rtl::Format(prmLangs::_("msgNoKindReportRight"), {"طباعة المستند", "Reports"})
                             : rtl::Format(prmLangs::_("msgNoPrintRight"), {"فاتورة مبيعات"});
            EXPECT_EQ(Boxer->Messages, std::vector<std::string>{told});
        }
        Application()->FreeForm(form);
        LogOut();
    }
}

TEST_F(TvqeFormsTest, AUserWithoutThePreviewRightIsToldSo) {
    (void)AddUser("viewer", R"([{"Name":"_tstDoc7","Security":2},{"Name":"tstDocs","Security":2}])");
    const Int64 doc = AddDoc(7, "فاتورة معاينة");
    LogIn("viewer", "pw");
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
    form->PreviewClick();
    // The session does have a report entry under the kind's name, created at login, so the refusal
    // comes from the missing right and not from a missing report.
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(Boxer->Messages,
              std::vector<std::string>{rtl::Format(prmLangs::_("msgNoPreviewRight"), {"فاتورة مبيعات"})});
}

TEST_F(TvqeFormsTest, TheRemainderIsColouredBySettledPartlyPaidAndOpen) {
    LogIn();
    struct TCase {
        const char* Why;
        double Debit, Credit;
        TColor Color;
        const char* Remain;
        const char* Paid;
    };
    const TCase cases[] = {
        {"settled", 250.5, 250.5, vqeDBCtrls::RemainSettledColor, "0", "250.5"},
        {"partly paid", 1000, 400, vqeDBCtrls::RemainPartColor, "600", "400"},
        {"open", 922337203685.4775, 0, vqeDBCtrls::RemainOpenColor, "922337203685.4775", "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const Int64 doc = AddDoc(7, c.Why);
        // The figures are written with six decimals. For the large one a double moves in steps of
        // about 0.00012, so it is written a little off, and four decimals still round to .4775.
        Exec(*Admin, "update \"Journals\" set \"JurElmDebit\" = " + std::to_string(c.Debit) +
                         ", \"JurElmCredit\" = " + std::to_string(c.Credit) + " where \"JurID\" = " + JournalOf(doc));
        TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
        EXPECT_EQ(form->JurElmRemainColor(), c.Color);
        // The remainder is debit less credit and the credit counts as paid: 1000 and 400 leave
        // 600, with 400 paid.
        EXPECT_EQ(rtl::CurrToStr(form->JurElmRemain()), c.Remain);
        EXPECT_EQ(rtl::CurrToStr(form->JurElmPaid()), c.Paid);
        TprmEdit edit;
        form->UpdateRemainEdit(&edit, Currency::FromDouble(c.Debit), 0);
        // The edit is no part of the form; the call just gives it the colour the form worked out.
        EXPECT_EQ(edit.Color(), c.Color);
        Application()->FreeForm(form);
    }
    EXPECT_EQ(vqeDBCtrls::RemainSettledColor, tkGraphics::RGB(150, 210, 110));
    EXPECT_EQ(vqeDBCtrls::RemainPartColor, tkGraphics::RGB(150, 230, 230));
    EXPECT_EQ(vqeDBCtrls::RemainOpenColor, tkGraphics::RGB(255, 100, 100));
}

TEST_F(TvqeFormsTest, HoldingShiftPrintsWithoutTheKindsReportExtension) {
    LogIn();
    Kind(7)->SetReportExt("A5");
    const Int64 doc = AddDoc(7, "فاتورة");
    TTstDocForm* form = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
    form->PrintClick();
    {
        // The key counts as held for as long as this object lives. The block ends it, so the
        // preview that follows runs without Shift.
        const THeldKey shift(0x10);
        form->PrintClick();
    }
    form->PreviewClick();
    ASSERT_EQ(Reports.size(), 3u);
    EXPECT_EQ(Reports[0].Extension, "A5");
    EXPECT_EQ(Reports[1].Extension, "") << "Shift held";
    EXPECT_EQ(Reports[2].Viewer, "") << "a preview names no viewer: the seed's default one";
    EXPECT_EQ(Reports[2].ID, std::to_string(doc));
    EXPECT_EQ(form->LockLink(), nullptr) << "a kind without locking has no lock link";
}

TEST_F(TvqeFormsTest, TheFormsAddTheirPrivilegesToTheSeeds) {
    LogIn();
    TBalanceForm* form = Open<TBalanceForm>(FormParams("tstDocs", 0, 7));
    TCustomPrivileges privileges;
    // The names are collected without a prefix. In a user's rules they follow the seed's name, as
    // in tstDocs.UnlockJournal.
    form->EnumPrivileges(nullptr, &privileges);
    std::vector<std::string> names;
    for (Integer i = 0; i < privileges.Count(); ++i)
        names.push_back(privileges.Items(i)->Name());
    // The record actions it checks on its seed first, so that they can be granted per entry.
    EXPECT_EQ(names, (std::vector<std::string>{"Insert", "Update", "Delete", "Navigate", "Activities", "LockJournal",
                                               "UnlockJournal"}));
}

TEST_F(TvqeFormsTest, TheElementBalanceHelpersWorkToFourDecimals) {
    LogIn();
    TBalanceForm* form = Open<TBalanceForm>(FormParams("tstDocs", 0, 7));
    struct TCase {
        const char* Why;
        double Debit, Credit, ElmDebit, ElmCredit, Rate;
        const char* Amount;
        const char *Value, *ValueRated, *Paid, *PaidRated, *Remain, *RemainRated;
    };
    // In the first case 1500 at 3.75 is 400, and less the amount of 100 it is 300. The 600 paid
    // become 160 and then 60, and the remaining 900 become 240. A rate of 0 leaves figures
    // unconverted, so 820.5 less 20.25 gives 800.25. In the third case 90 at 2 less 50 is -5, as
    // the value may go below zero, while the paid part, 15 less 50, stops at 0.
    const TCase cases[] = {
        {"partly paid at a rate", 1500, 0, 1500, 600, 3.75, "100", "1500", "300", "600", "60", "900", "240"},
        {"no rate", 0, 820.5, 820.5, 0, 0, "20.25", "820.5", "800.25", "0", "0", "820.5", "820.5"},
        {"paid less than the amount", 90, 0, 90, 30, 2, "50", "90", "-5", "30", "0", "60", "30"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TJournalsRec rec;
        rec.Debit = Currency::FromDouble(c.Debit);
        rec.Credit = Currency::FromDouble(c.Credit);
        rec.ElmDebit = c.ElmDebit;
        rec.ElmCredit = c.ElmCredit;
        // Replaces the whole journal row, so no figure of the previous case is left in the form.
        form->SetJournalRow(rec);
        const Currency amount = Currency::FromDouble(std::stod(c.Amount));
        EXPECT_EQ(rtl::CurrToStr(form->JurElmValue()), c.Value);
        EXPECT_EQ(rtl::CurrToStr(form->JurElmValue(c.Rate, amount)), c.ValueRated);
        EXPECT_EQ(rtl::CurrToStr(form->JurElmPaid()), c.Paid);
        EXPECT_EQ(rtl::CurrToStr(form->JurElmPaid(c.Rate, amount)), c.PaidRated);
        EXPECT_EQ(rtl::CurrToStr(form->JurElmRemain()), c.Remain);
        EXPECT_EQ(rtl::CurrToStr(form->JurElmRemain(c.Rate)), c.RemainRated);
        // The balance is debit less credit of the element's own figures, 1500 less 600 in the
        // first case.
        EXPECT_EQ(form->JurElmBalance().GetValue(), c.ElmDebit - c.ElmCredit);
        TColor color = form->JurElmRemainColor();
        // The font colour is derived from the background, so the figure stays readable on each of
        // the three colours.
        EXPECT_EQ(form->JurElmRemainFontColor(), TColorHelper(color).Opposite());
    }
}

// ---- pictures -------------------------------------------------------------------------------

namespace {

// The record buttons' icons, written for this process.
void LoadSideIcons() {
    static const bool loaded = [] {
        // Static, so the folder with the icons lasts until the process ends and not just until
        // this function returns.
        static const kvtest::TempDir dir;
        int hue = 0;
        // The hue advances by 50 degrees per icon, from 50 to 300 for the six names, so no two
        // buttons look the same in the pictures.
        for (const char* name : {"New", "Edit", "Save", "Delete", "Close", "Cancel"})
            prmCtrlsTest::WriteIcon(dir.File(std::string(name) + ".ico"), QColor::fromHsv((hue += 50) % 360, 190, 210));
        prmEngines::AppRes()->LoadIcons(dir.Path().string());
        return true;
    }();
    (void)loaded;
}

// The language of a direction: Arabic right to left, English left to right.
using TLanguage = vqetest::TRecordButtonsLanguage;

} // namespace

// Uses the whole fixture again, so each direction gets a firm database and a login of its own.
class TvqeFormsPictureTest : public TvqeFormsTest, public ::testing::WithParamInterface<TBiDiMode> {};

TEST_P(TvqeFormsPictureTest, ACardAndADocumentFormWithItsLockLink) {
    const bool rtl = GetParam() == bdRightToLeft;
    LoadSideIcons();
    const TLanguage language(rtl);
    // Set before any form is created, because the forms read the direction in their constructors.
    // TearDown returns it to left to right.
    Application()->SetBiDiMode(GetParam());
    LogIn();
    vqeDBCtrls::ManageActivitiesProc() = [](TvqeSession&, const TvqeActivityData&) {};
    CardSetup().ActivityGuid = "TstCards";
    const Int64 card = AddCard("مؤسسة النور للتجارة والمقاولات");
    TTstCardForm* form = Open<TTstCardForm>(FormParams("tstCard", card));
    form->SetCaption("بطاقة عميل");
    EXPECT_EQ(form->NewBtn()->Caption(), rtl ? "جديد" : "New");
    form->SetClientSize(460, 260);
    form->Show();
    Drain();
    SavePicture(form->Widget()->grab().toImage(), Dir, rtl ? "erp-card-rtl.png" : "erp-card-ltr.png");
    // One comparison covers both directions: the panel lies in the right half exactly when the
    // form runs right to left.
    EXPECT_EQ(form->SideControlsPanel()->Left() > form->ClientWidth() / 2, rtl);
    form->Hide();

    Kind(7)->SetSupportLock(true);
    const Int64 doc = AddDoc(7, "فاتورة مبيعات رقم ١٥");
    TTstDocForm* document = Open<TTstDocForm>(FormParams("tstDocs", doc, 7));
    document->SetCaption("فاتورة مبيعات");
    document->SetClientSize(520, 300);
    document->Show();
    Drain();
    ASSERT_NE(document->LockLink(), nullptr);
    // The new document's journal is not locked, so the link offers locking, and the administrator
    // may use it.
    EXPECT_EQ(document->LockLink()->Caption(), vqeDBCtrls::LockCaption);
    EXPECT_TRUE(document->LockLink()->Enabled());
    SavePicture(document->Widget()->grab().toImage(), Dir, rtl ? "erp-document-rtl.png" : "erp-document-ltr.png");
    document->Hide();
}

INSTANTIATE_TEST_SUITE_P(Directions, TvqeFormsPictureTest, ::testing::Values(bdLeftToRight, bdRightToLeft));

// A refusal the schema's own functions raise (a voucher that does not balance
// at its commit) is shown as its first line without the server's level; a
// server error of no kind the screens know stays the raw text's.
TEST(vqeDBCtrlsRefusals, ARefusalTheSchemaRaisesIsShownInItsOwnWords) {
    // The first text loses the command prefix, the level and the context line. The other two give
    // an empty result, which tells a caller that there are no words fit for the user.
    const struct {
        const char* Raw;
        const char* Shown;
    } cases[] = {
        {"Postgre command: ERROR:  لم يُحفظ المستند: قيده غير متوازن، المدين والدائن [5.0000] [0.0000]\n"
         "CONTEXT:  PL/pgSQL function fnaccvoucherbalanced() line 28 at RAISE\n",
         "لم يُحفظ المستند: قيده غير متوازن، المدين والدائن [5.0000] [0.0000]"},
        {"Postgre command: ERROR:  syntax error at or near \"form\"\nLINE 1: select * form x\n", ""},
        {"an error of no database", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raw);
        EXPECT_EQ(vqeDBCtrls::DatabaseRefusalText(c.Raw), c.Shown);
    }
}
