// The four voucher screens opened by class on a logged-in session of a firm
// database of the test PostgreSQL: the general voucher's save of header and
// lines as one transaction, the cash, exchange-difference and branch
// vouchers' counter lines, the defaults a new voucher takes from its kind,
// and each screen pictured with three lines, right to left and left to right.
#include "modules/accounting/plugin/BranchVouchers.h"
#include "modules/accounting/plugin/CashVouchers.h"
#include "modules/accounting/plugin/CurDiffVouchers.h"
#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/vqaSeeds.h"

#include "modules/accounting/dialogs/vqaEditCurExchanges.h"

#include "modules/agenda/agnClasses.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/tests/prmGridsTestKeys.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life: the
// one definition of the program's suppressions (the unity build compiles its
// test files together, where a second one would not compile).
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by itself and reads one "leak:" pattern from each line. It
    // drops a leak when the module, function or source file of a frame in its stack matches. A
    // leak of the program's own whose stack passes through fontconfig is therefore dropped as
    // well.
    return "leak:libfontconfig.so\n";
}

namespace {

// The invariant settings keep the decimal point a point whatever language a test has switched to,
// and the amount starts from its decimal text, so "374.9999" does not pass through a double in
// this file.
Currency LgpMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Messages shown, in order.
struct TLgpBoxer : IMsgBoxer {
    // Records the text and gives the same answer to every box, whichever choices were offered. A
    // test that needs another answer sets Answer before the step that asks.
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown.push_back(Msg);
        return Answer;
    }
    // The caller's text is left untouched and the box counts as cancelled, so a step that asks for
    // typed input stops there instead of waiting.
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown.push_back(Msg);
        return mrCancel;
    }
    // Status texts are not recorded. A test that counts the entries of Shown therefore counts
    // message boxes only.
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::string All() const {
        std::string text;
        for (const std::string& message : Shown)
            text += message + "\n";
        return text;
    }
    // The list grows through the whole test, the log-in of SetUp excepted. A test clears it before
    // a step whose messages it counts, or where an earlier text could satisfy the search.
    std::vector<std::string> Shown;
    // What every message box answers (mrIgnore passes the warnings of a save).
    Integer Answer = mrYes;
};

// The client's language store in a language of the test's choice.
struct TLgpLanguage {
    // The store is a copy in a temporary folder, so the source tree's file is not the one the
    // provider is pointed at. The file is copied before the provider is started on that folder,
    // and the languages in use are finalized before the new ones are set up.
    explicit TLgpLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    // The body of a destructor runs before the members are destroyed, so the languages are
    // finalized while the folder of Store still exists.
    ~TLgpLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::TempDir Store;
};

// Currencies 1 dinar (the base) and 2 dollar at 3.75. Branches 31 (the
// centre, current account 401) and 32 (Basra, current account 402); 33 has
// no current account. Accounts 100 cash, 200 sales, 300 the bank, 500
// exchange differences. Kinds: 12 general, 13 cash (cash account 100,
// branch 31), 14 exchange difference (account 500), 15 branch (central
// branch 31, intermediate account 300), 16 branch without a central branch.
class TLgpVouchersTest : public ::testing::Test {
protected:
    // The order matters: the firm database first, then the agents, then currencies, accounts,
    // branches and kinds through Admin, and the log-in last, so that the session starts on the
    // complete set. A test that adds kinds later has to log in again, as the one on notices does.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TGuiAccAgent>("TAccAgent");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(100, 'الصندوق', '1101', false), (200, 'المبيعات', '4101', false), (300, 'البنك', '1102', false), "
             "(401, 'جاري المركز', '2301', false), (402, 'جاري البصرة', '2302', false), "
             "(500, 'فروقات الصرف', '5101', false)");
        // Branches 31 and 32 name accounts 401 and 402, so the accounts are inserted first. Branch
        // 33 keeps a null current account for the test of the refused branch line.
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"BrnAccCurrent\") values (31, 'المركز', 401), "
             "(32, 'فرع البصرة', 402), (33, 'فرع بلا حساب', null)");
        {
            auto general = rtl::New<TVoucherMuniment>();
            AddKind(12, "قيد يومية", "Vouchers", *general);
            auto cash = rtl::New<TCashVoucherMuniment>();
            cash->SetAccBalance(100);
            cash->SetBranch(31);
            AddKind(13, "سند نقدي", "CashVouchers", *cash);
            auto diff = rtl::New<TCurDiffVoucherMuniment>();
            diff->SetAccBalance(500);
            AddKind(14, "فروقات الصرف", "CurDiffVouchers", *diff);
            auto branch = rtl::New<TBranchVoucherMuniment>();
            branch->SetBranch(31);
            branch->SetAccBroker(300);
            AddKind(15, "سند فروع", "BranchVoucher", *branch);
            // AddKind has already written the settings of kind 15 as text, so the same object can
            // be changed and stored again. Kind 16 differs from 15 only in the missing branch; its
            // intermediate account is still 300.
            branch->SetBranch(0);
            AddKind(16, "سند فروع بلا فرع", "BranchVoucher", *branch);
        }
        // An ASSERT inside LogInAs only leaves LogInAs. The wrapper makes its failure end SetUp
        // too, where the lines below rely on an open session.
        ASSERT_NO_FATAL_FAILURE(LogInAs(vqetest::sAdminName));
        ASSERT_NE(vqaClasses::AccAgent(), nullptr) << "the plug-in's agent opened with the session";
        // The boxer is set only after the log-in, so Boxer->Shown starts with the messages of the
        // test's own steps.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    // The session of the core's list logged in again as vLogin (password
    // "pw" for a user AddUser made).
    void LogInAs(const std::string& vLogin) {
        // The forms were given the Session pointer when they opened, so they are freed before the
        // session list is cleared. Every form pointer a test took before this call is dangling
        // after it.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        // Clearing the list ends the life of the old session, so the Session field is fetched
        // again from the new one before anything uses it.
        sessions->Clear();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        // The parameters start as the administrator's for this firm. For another login only the
        // user name and the password are replaced; the way to the database stays the same.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->GetParam("UserName")->SetAsString(vLogin);
            params->GetParam("Password")->SetAsString("pw");
        }
        ASSERT_TRUE(Session->Connect(params)) << vLogin;
    }
    // A user who is no administrator, with the rights of vRules (JSON).
    void AddUser(const std::string& vLogin, const std::string& vRules) {
        // The password is stored hashed from the same "pw" that LogInAs sends. Login and rules are
        // put between quotes as they stand, so neither may hold a single quote. The login serves
        // as the display name too.
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\") values ('" +
             vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', '" + vRules + "')");
    }
    void TearDown() override {
        // Forms go first because they work on the session, which is cleared near the end. The
        // reading direction is set back because it belongs to the application and not to the
        // fixture: the picture test leaves it left to right, and the next test in the process
        // would inherit that.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        prmEngines::Validator()->Clear();
        prmEngines::Core()->Sessions()->Clear();
        Application()->SetBiDiMode(bdRightToLeft);
    }
    // Admin is a connection apart from the session's. What is written here changes the tables
    // behind the back of an open form, which several tests use to remove a row that a form still
    // refers to.
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    // A kind with its settings stored as the session reads them.
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, TCustomMunimentItem& vKind) {
        // The options are stored as the text of the kind object at this moment; later changes to
        // vKind do not reach the row. The text goes through SQLStr because it may hold quotes,
        // while the name and the guid are pasted as they are.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vKind.VQLString()).str() + ")");
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }

    // The screen of kind vKind on voucher vID (0: none), opened as the seed
    // vSeed runs it (empty: without a seed, which allows everything).
    template <class TForm> TForm* Open(Integer vKind, Int64 vID = 0, const char* vSeed = "") {
        // Optional values are left out rather than passed as zero or as an empty text, so the form
        // can tell "no voucher" and "no seed" from given ones. The form gets the current Session,
        // so LogInAs must have succeeded before.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        if (*vSeed != '\0') params->AddValue("SeedName", TValue::From(std::string(vSeed)));
        return vqetest::OpenForm<TForm>(params);
    }
    template <class TForm> void New(TForm& vForm) {
        // The date is fixed because messages and stored rows are compared with it. The
        // exchange-difference screen is not started through this helper: its New first asks for
        // parameters in a dialog, so those tests insert a voucher by SQL and edit it.
        vForm.New();
        prmdbformtest::Drain();
        ASSERT_EQ(vForm.DBState(), dbsNew) << Boxer->All();
        vForm.Header.DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 1));
    }
    template <class TForm> void Post(TForm& vForm) {
        // The outcome is left to the caller: dbsBrowse means saved, dbsNew or dbsEdit means
        // refused by the screen. A refusal by the database leaves as an exception instead, and the
        // drain below is then not reached.
        vForm.Post();
        prmdbformtest::Drain();
    }
    // A typed line: account, currency (1 or 2) and a currency debit or (negative) credit.
    static void Line(TvqaVouItemsGrid& vGrid, Integer vRow, Integer vAccount, const char* vName, Integer vCur,
                     const char* vAmount) {
        // The row is made active first because the column setters below write to the active row.
        // Currency and rate come before the amount, from which the base amount is derived: 100 in
        // currency 2 at 3.75 gives a base debit of 375.
        vGrid.SetActiveRow(vRow);
        vGrid.AccountCol->SetDataInfo(vAccount, vName);
        vGrid.CurrCol->SetDataInfo(vCur, vCur == 2 ? "دولار" : "دينار");
        vGrid.EquCol->SetAsDouble(vCur == 2 ? 3.75 : 1.0);
        // The sign chooses the side and the amount is stored positive: "-375" becomes a credit of
        // 375. Zero counts as a debit.
        const Currency amount = LgpMoney(vAmount);
        if (amount >= Currency())
            vGrid.CurDebitCol->SetAsCurrency(amount);
        else
            vGrid.CurCreditCol->SetAsCurrency(Currency() - amount);
    }
    std::string Lines(Int64 vID) {
        // Each line reads number:face:account:branch:debit/credit:currency:auto or user:note, as
        // in "1:0:200:31:0/100:1:user:". The inner coalesce calls are needed because joining a
        // null gives null and string_agg skips nulls, so a line without branch or note would
        // vanish from the result. The outer one makes a voucher without lines an empty text.
        return Sql("select coalesce(string_agg(\"ItmNumber\" || ':' || \"ItmFace\" || ':' || \"ItmAccount\" || ':' || "
                   "coalesce(\"ItmBranch\"::text, '-') || ':' || \"ItmDebit\" || '/' || \"ItmCredit\" || ':' || "
                   "\"ItmCur\" || ':' || case when \"ItmIsAuto\" then 'auto' else 'user' end || ':' || "
                   "coalesce(\"ItmNote\", ''), ' ' order by \"ItmNumber\"), '') from \"VouItems\" where "
                   "\"ItmMaster\" = " +
                   std::to_string(vID));
    }
    std::string Count(const char* vTable) { return Sql(std::string("select count(*) from \"") + vTable + "\""); }
    // A committed voucher of kind 12 dated 2026-02-01 with lines (account,
    // currency, rate, currency debit, currency credit, base debit, base credit).
    void StoredVoucher(Int64 vID, const std::vector<std::tuple<Integer, Integer, const char*, const char*, const char*,
                                                               const char*, const char*>>& vLines) {
        // The insert of the header returns the journal it was given, and each line has to carry
        // that same number. The amounts are pasted as SQL literals, and the caller must give base
        // debits and credits of equal sums.
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" +
                                        std::to_string(vID) + ", 12, '2026-02-01') returning \"VouJournal\"");
        // The lines in one statement: the voucher balances when it is stored.
        Integer number = 0;
        std::string values;
        for (const auto& [account, cur, equ, curDebit, curCredit, debit, credit] : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", 12, " + std::to_string(account) + ", " + journal +
                      ", '2026-02-01', " + std::to_string(cur) + ", " + equ + ", " + curDebit + ", " + curCredit +
                      ", " + debit + ", " + credit + ")";
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
             "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") "
             "values " +
             values);
    }
    // Searches everything recorded since the list was last cleared, not just the latest message.
    bool Shown(std::string_view vText) const { return Boxer->All().find(vText) != std::string::npos; }
    // What psql prints for the statement, rows on lines, columns split by "|".
    std::string Psql(const std::string& vSQL) {
        // psql is a process with its own connection, so it sees only what was committed. -X
        // ignores the user's start-up file, and -At prints bare values without headers or padding.
        // Each row ends with a line break, so a count reads "0\n", and a null prints as nothing.
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // A voucher screen shown, so that keys reach its grid as a user's do.
    template <class TForm> TForm* OpenShown(Integer vKind) {
        // Typing helpers send keys to the grid, so the form is shown and drained before a test
        // types. Tests that set the columns directly get by with Open.
        TForm* form = Open<TForm>(vKind);
        form->Show();
        prmdbformtest::Drain();
        return form;
    }
    // A line typed as the user types it: account, currency and amount, each
    // cell taken with Enter; a credit is typed into the credit column.
    static void TypeLine(TvqaVouItemsGrid& vGrid, Integer vRow, const char* vAccount, const char* vCurrency,
                         const char* vDebit, const char* vCredit) {
        // An empty text skips its cell and leaves what the grid holds there. No rate is ever
        // typed: the currency comes before the amount, so that the rate it brings is in place when
        // the base amount is worked out.
        prmGridsTest::TypeCell(vGrid, vRow, *vGrid.AccountCol, vAccount);
        if (*vCurrency != '\0') prmGridsTest::TypeCell(vGrid, vRow, *vGrid.CurrCol, vCurrency);
        if (*vDebit != '\0') prmGridsTest::TypeCell(vGrid, vRow, *vGrid.CurDebitCol, vDebit);
        if (*vCredit != '\0') prmGridsTest::TypeCell(vGrid, vRow, *vGrid.CurCreditCol, vCredit);
        prmdbformtest::Drain();
    }
    std::string TypedLines() {
        // Reads the lines of all vouchers, in order of voucher and line number, so a test using it
        // must know what else it has stored. Currency amounts print with four decimals and base
        // amounts without trailing zeros, as in "100.0000" beside "375".
        return Psql("select \"ItmAccount\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                    "\"ItmDebit\", \"ItmCredit\" from \"VouItems\" order by \"ItmMaster\", \"ItmNumber\"");
    }

    // Members are destroyed in reverse order of declaration. Firm stands before Admin so that the
    // connection is gone before the object of the database it is open on.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    // A borrowed pointer: the session belongs to the core's list. It changes with every LogInAs
    // and must not be used after the list is cleared.
    TvqeSession* Session = nullptr;
    // Kept here as well as handed to the message box, so that a test can read what was shown and
    // change the answer while the screens are using it.
    std::shared_ptr<TLgpBoxer> Boxer = std::make_shared<TLgpBoxer>();
};

// Covers three ends of a save: accepted, refused by the screen before writing, and refused by the
// database in the middle of writing. Account 100 appears in both the first and the last voucher,
// which is what the final count relies on.
TEST_F(TLgpVouchersTest, AGeneralVoucherIsSavedWithItsTotalsAndLinesInOneTransaction) {
    auto* form = Open<TGeneralVouchersForm>(12);
    New(*form);
    // 100 dollars at 3.75 are 375 in the base currency, which the dinar credit of 375 matches, so
    // the voucher balances although its two currency amounts differ.
    Line(form->VouItemsGrid, 0, 200, "المبيعات", 2, "100");
    Line(form->VouItemsGrid, 1, 100, "الصندوق", 1, "-375");
    EXPECT_EQ(form->VouItemsGrid.DebitCol->ReadRowValue<Currency>(0), LgpMoney("375"));
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    const std::string id = std::to_string(form->ID());
    EXPECT_EQ(Count("Vouchers"), "1");
    EXPECT_EQ(Sql("select \"VouCount\" || ' ' || \"VouDebit\" || ' ' || \"VouCredit\" from \"Vouchers\" where "
                  "\"VouID\" = " +
                  id),
              "2 375.0000 375.0000");
    EXPECT_EQ(Lines(form->ID()), "0:0:200:-:375/0:2:user: 1:0:100:-:0/375:1:user:");
    EXPECT_FALSE(form->IsHiddenItems()) << "the stored count equals the grid's rows";

    // Unbalanced by 0.0001: refused with the date, nothing written, still editing.
    form->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    form->VouItemsGrid.SetActiveRow(1);
    // 374.9999 against 375 is the smallest difference an amount with four decimals can have, so a
    // check with any tolerance would let it through.
    form->VouItemsGrid.CurCreditCol->SetAsCurrency(LgpMoney("374.9999"));
    Post(*form);
    EXPECT_EQ(form->DBState(), dbsEdit);
    EXPECT_NE(Boxer->All().find("2026-03-01"), std::string::npos) << Boxer->All();
    EXPECT_EQ(Sql("select \"VouCredit\" from \"Vouchers\" where \"VouID\" = " + id), "375.0000");
    // The refused edit is dropped here, so the next form starts with nothing of it pending.
    ASSERT_TRUE(form->Cancel());
    prmdbformtest::Drain();

    // A line whose account went before the save: header and lines roll back together.
    auto* other = Open<TGeneralVouchersForm>(12);
    New(*other);
    Line(other->VouItemsGrid, 0, 300, "البنك", 1, "50");
    Line(other->VouItemsGrid, 1, 100, "الصندوق", 1, "-50");
    // Deleted only after the line was filled in, so the grid still holds account 300 and the
    // screen has no reason to refuse. The failure comes from the database, when the line refers to
    // an account that is gone.
    Exec("delete from \"Accounts\" where \"ElmID\" = 300");
    std::string failure;
    // Without an exception the text stays empty and the comparison below fails, so no separate
    // check for a missing throw is needed.
    try {
        Post(*other);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The database's refusal reaches the caller as the kind of refusal it
    // is, in the user's words, not in the database's.
    EXPECT_EQ(failure, prmLangs::_("screens->msgDbRefusedMissingReference"));
    // The name of the violated constraint belongs to the database's own wording and must not show
    // in what the user reads.
    EXPECT_EQ(failure.find("fkitmaccount"), std::string::npos) << failure;
    EXPECT_EQ(other->DBState(), dbsNew);
    EXPECT_EQ(Count("Vouchers"), "1");
    // The first voucher has one line on account 100 and the refused one had another. A count of 1
    // shows that the refused lines went together with their header.
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmAccount\" = 100"), "1");
}

// The user enters one side only. The save writes the other on the kind's cash account, marked
// auto, and reading back hides it again. The debit of each pair is stored first: a credit of 100
// on account 200 becomes number 1, behind the automatic debit number 0.
TEST_F(TLgpVouchersTest, ACashLineIsWrittenWithItsCounterLineAndReadBackAlone) {
    auto* form = Open<TCashVouchersForm>(13);
    New(*form);
    EXPECT_EQ(form->AccEdit.GetData(), 100) << "the kind's cash account";
    EXPECT_TRUE(form->AccEdit.ReadOnly());
    EXPECT_EQ(form->BranchEdit.GetData(), 31) << "the kind's branch";
    Line(form->VouItemsGrid, 0, 200, "المبيعات", 1, "-100");
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    const Int64 id = form->ID();
    EXPECT_EQ(Lines(id), "0:0:100:31:100/0:1:auto: 1:0:200:31:0/100:1:user:");
    EXPECT_EQ(form->VouItemsGrid.RowCount(), 1) << "the counter line is not shown";
    EXPECT_FALSE(form->IsHiddenItems()) << "the stored count is the user's lines";

    // Saves a voucher that was read back without its counter line. The save has to replace the
    // stored pair; adding to it would leave two automatic lines.
    form->Edit();
    prmdbformtest::Drain();
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_EQ(Lines(id), "0:0:100:31:100/0:1:auto: 1:0:200:31:0/100:1:user:")
        << "saved again, the counter line is not duplicated";

    // Maps a stored line number to a shown row. Each row of the cash grid owns two stored numbers,
    // so rows 0, 1 and 2 own 0-1, 2-3 and 4-5. Number 1 leads to row 0 and number 5 to row 2.
    const struct {
        Integer Number;
        Integer Row;
    } rows[] = {{0, 0}, {1, 0}, {5, 2}};
    Line(form->VouItemsGrid, 1, 300, "البنك", 1, "10");
    Line(form->VouItemsGrid, 2, 300, "البنك", 1, "20");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Number);
        form->VouItemsGrid.GoToNumber(r.Number);
        EXPECT_EQ(form->VouItemsGrid.CurRow(), r.Row);
    }
}

// Here the base amount is entered by itself: the line on account 300 keeps its currency and rate
// but has no currency amount. The counter line goes to the voucher's account 500 in currency 1 at
// rate 1, where the currency amount equals the base amount.
TEST_F(TLgpVouchersTest, AnExchangeDifferenceLineCarriesABaseAmountAgainstTheBaseCurrency) {
    // The header is inserted by SQL because New would ask for parameters. The id lies above
    // 4294967295, so a path that cut it to 32 bits would open another voucher or none.
    Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouAccount\") values "
         "(5000000001, 14, '2026-03-01', 500)");
    auto* form = Open<TCurDiffVouchersForm>(14, 5000000001);
    ASSERT_EQ(form->ID(), 5000000001);
    form->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    TvqaCurDiffItemsGrid& grid = form->VouItemsGrid;
    grid.SetActiveRow(0);
    grid.AccountCol->SetDataInfo(300, "البنك");
    grid.CurrCol->SetDataInfo(2, "دولار");
    grid.EquCol->SetAsDouble(3.75);
    // The base debit is set directly. Unlike a currency amount, it must leave both the currency
    // debit and the rate alone, which the next two checks hold.
    grid.DebitCol->SetAsCurrency(LgpMoney("12.5"));
    EXPECT_EQ(grid.CurDebitCol->AsCurrency(), Currency()) << "no currency amount";
    EXPECT_DOUBLE_EQ(grid.EquCol->AsDouble(), 3.75) << "the rate stays";
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_EQ(Lines(5000000001), "0:0:300:-:12.5/0:2:user: 1:0:500:-:0/12.5:1:auto:");
    EXPECT_EQ(Sql("select \"ItmCurCredit\" || ' ' || \"ItmEqu\" from \"VouItems\" where \"ItmNumber\" = 1"),
              "12.5000 1");

    // Cancelling the parameters of a new one leaves the form browsing.
    vqetest::OnDialog<TvqaSelectCurDiffParamsForm>([](TvqaSelectCurDiffParamsForm& Dialog) { Dialog.Close(); });
    // The answer to the dialog is registered before this call, because New itself opens the
    // dialog. Closing it must leave no half-made voucher behind.
    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse);
}

// Two rows become six lines. The first stays in branch 31 and gets one counter line on account
// 300. The second, in branch 32, is balanced there against 401, the current account of branch 31,
// and then in branch 31 between 402 and 300. Each branch balances by itself: 25 against 25 in 32,
// and 65 against 65 in 31.
TEST_F(TLgpVouchersTest, ALineInAForeignBranchIsBookedThroughBothBranchesCurrentAccounts) {
    auto* form = Open<TBranchVouchersForm>(15);
    New(*form);
    EXPECT_EQ(form->BranchEdit.GetData(), 31);
    EXPECT_EQ(form->AccEdit.GetData(), 300) << "the kind's intermediate account";
    TvqaBranchItemsGrid& grid = form->VouItemsGrid;
    Line(grid, 0, 200, "المبيعات", 1, "-40");
    Line(grid, 1, 100, "الصندوق", 1, "25");
    grid.SetActiveRow(1);
    grid.BranchCol->SetDataInfo(32, "فرع البصرة");
    // The note is copied to the automatic lines with the account's name in brackets, so that a
    // line on a current account still tells which entry it came from. The first row has no note,
    // and its counter line gets none.
    grid.NoteCol->SetAsString("تحويل");
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_EQ(Lines(form->ID()), "0:0:300:31:40/0:1:auto: 1:0:200:31:0/40:1:user: "
                                 "2:1:100:32:25/0:1:user:تحويل 3:1:401:32:0/25:1:auto:تحويل [ الصندوق ] "
                                 "4:2:402:31:25/0:1:auto:تحويل [ الصندوق ] 5:2:300:31:0/25:1:auto:تحويل [ الصندوق ]");
    // A row owns two lines in the home branch but four in a foreign one, so numbers 0-1 belong to
    // row 0 and 2-5 to row 1. Halving the number, as would do for the cash grid, would send 5 to
    // row 2.
    const struct {
        Integer Number;
        Integer Row;
    } rows[] = {{0, 0}, {5, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Number);
        grid.GoToNumber(r.Number);
        EXPECT_EQ(grid.CurRow(), r.Row);
    }
}

// Two different gaps are tried: a kind that names no central branch, and a line in a branch
// without a current account. Both must be found before the header is written, so the tables are
// expected to be empty and not merely rolled back in part.
TEST_F(TLgpVouchersTest, AForeignBranchLineIsRefusedBeforeAnythingIsWrittenWithoutItsAccounts) {
    auto* kindless = Open<TBranchVouchersForm>(16);
    New(*kindless);
    // These lines balance, 25 against 25, so the missing branch of the kind is what the refusal is
    // about.
    Line(kindless->VouItemsGrid, 0, 100, "الصندوق", 1, "25");
    Line(kindless->VouItemsGrid, 1, 200, "المبيعات", 1, "-25");
    Post(*kindless);
    EXPECT_EQ(kindless->DBState(), dbsNew);
    EXPECT_NE(Boxer->All().find("لم يتم تحديد الفرع بالخصائص"), std::string::npos) << Boxer->All();
    EXPECT_EQ(Count("Vouchers"), "0");
    ASSERT_TRUE(kindless->Cancel());

    // Cleared so that the texts looked for below can only come from the second refusal.
    Boxer->Shown.clear();
    auto* form = Open<TBranchVouchersForm>(15);
    New(*form);
    Line(form->VouItemsGrid, 0, 100, "الصندوق", 1, "25");
    // Line leaves row 0 active, so the branch is set on the line just entered.
    form->VouItemsGrid.BranchCol->SetDataInfo(33, "فرع بلا حساب");
    Post(*form);
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_NE(Boxer->All().find(std::string(vqaGridsCash::MsgNoCurrentAccount)), std::string::npos) << Boxer->All();
    EXPECT_NE(Boxer->All().find("فرع بلا حساب"), std::string::npos) << "the branch is named";
    EXPECT_EQ(Count("Vouchers"), "0");
    EXPECT_EQ(Count("VouItems"), "0");
}

// The panel puts three currencies on a row, starting at row 2, so currency n stands on row 2 + (n
// - 1) / 3 in whole numbers: 3 on row 2, 4 on row 3, 7 on row 4. No voucher is stored; the
// balances are handed to the panel directly.
TEST_F(TLgpVouchersTest, TheSeventhCurrencyWithLinesGoesToRowFourAndAZeroOneKeepsItsPlace) {
    // Nine elements for eight currencies, because the index runs from 1. Element 0 keeps its
    // default and must yield no item.
    TAccCurBalanceArr balances(9);
    for (Integer cur = 1; cur <= 8; ++cur) {
        balances[cur].Hit = 1;
        balances[cur].CurName = "عملة " + std::to_string(cur);
        // Currency 3 is marked as having lines but has a zero balance. It must still take up its
        // place with an empty text; otherwise currency 4 would move up to row 2.
        balances[cur].CurBalance.Debit = cur == 3 ? Currency() : LgpMoney("10");
    }
    TprmLabelControl control;
    vqaVoucherScreens::TVoucherFacts facts;
    control.Fill([&](TLabelItems& Items) { vqaVoucherScreens::FillBalancePanel(Items, facts, balances); });
    std::vector<std::pair<Integer, std::string>> currencies;
    // After the six items of the first column and the two balances.
    Integer index = 0;
    // The counter skips the first eight items, so the expected list starts at the first currency.
    for (TLabelItem* item : control.Items())
        if (index++ >= 8) currencies.emplace_back(item->Row(), item->LabelText());
    const std::vector<std::pair<Integer, std::string>> expected = {{2, "عملة 1"}, {2, "عملة 2"}, {2, ""},
                                                                   {3, "عملة 4"}, {3, "عملة 5"}, {3, "عملة 6"},
                                                                   {4, "عملة 7"}, {4, "عملة 8"}};
    EXPECT_EQ(currencies, expected);
}

// Each screen with three lines, in Arabic right to left and in English left
// to right, to $KV_PNG_DIR when it is set.
TEST_F(TLgpVouchersTest, TheFourScreensArePicturedWithThreeLinesInBothReadingDirections) {
    const char* folder = std::getenv("KV_PNG_DIR");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Made before any form of this round opens, so that the captions are read in this
        // language. It lives until the end of the round, after the forms have been freed.
        const TLgpLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        const auto picture = [&](TvqaVouchersForm& vForm, TvqaVouItemsGrid& vGrid, const char* vName) {
            // The three lines balance: 375 for the dollars against 300 and 75. They are only
            // pictured, not saved.
            Line(vGrid, 0, 200, "المبيعات", 2, "100");
            Line(vGrid, 1, 100, "الصندوق", 1, "-300");
            Line(vGrid, 2, 300, "البنك", 1, "-75");
            vForm.Show();
            prmdbformtest::Drain();
            const QImage image = vForm.Grab();
            EXPECT_GE(vqetest::PictureColours(image), 3u) << "the picture is blank";
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic);
            vqetest::ExpectShownCaption(vForm);
            EXPECT_FALSE(image.isNull());
            if (folder != nullptr && *folder != '\0')
                (void)image.save(QString::fromStdString(std::string(folder) + "/ledger-" + vName + "-" +
                                                        (arabic ? "rtl" : "ltr") + ".png"));
            vForm.Hide();
        };
        auto* general = Open<TGeneralVouchersForm>(12);
        New(*general);
        picture(*general, general->VouItemsGrid, "general");
        auto* cash = Open<TCashVouchersForm>(13);
        New(*cash);
        picture(*cash, cash->VouItemsGrid, "cash");
        auto* branch = Open<TBranchVouchersForm>(15);
        New(*branch);
        picture(*branch, branch->VouItemsGrid, "branch");
        // The voucher of the first round stays in the database, so the second needs an id of its
        // own.
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouAccount\") values (" +
             std::string(arabic ? "5000000011" : "5000000012") + ", 14, '2026-03-01', 500)");
        // The screen opens browsing on a stored voucher, unlike the other three that start a new
        // one, so it is put into editing before lines are entered.
        auto* diff = Open<TCurDiffVouchersForm>(14, arabic ? 5000000011 : 5000000012);
        diff->Edit();
        prmdbformtest::Drain();
        picture(*diff, diff->VouItemsGrid, "curdiff");
        // Freed here, while this round's language store is still alive.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

// Kinds of hold state 0, 1 and 2; the last also sends notices and locks its
// journal on its own. Account 600 is a contact with a phone and an address.
TEST_F(TLgpVouchersTest, AfterTheSaveTheKindsNoticesAreQueuedTheJournalLockedAndTheHoldStateKept) {
    ASSERT_NE(agnAgent(), nullptr) << "the agenda's agent queues the notices";
    // The contact's phone and address are found through the subtypes "Phone" and "Email" of these
    // two descriptors. The DscData rows below attach one value of each to account 600.
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
         "\"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Accounts}'), "
         "(32, 'البريد', 0, 'Text', 'Email', '{Accounts}')");
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsContact\") values "
         "(600, 'شركة الأمل للتجارة', '1301', false, true)");
    Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
         "\"DscdValue\") values ('Elements', 0, 600, 0, 31, '07701234567'), "
         "('Elements', 0, 600, 1, 32, 'amal@example.com')");
    Exec("insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values "
         "(1, 'رسالة', '%Account%: %Value%'), (2, 'كشف حساب', '<p>%Account% %Value%</p>')");
    Exec("insert into \"EmailAccounts\" (\"ElaID\", \"ElaName\", \"ElaEmail\") values (7, 'المحاسبة', "
         "'acc@example.org')");
    // Account 7 is given to the administrator, who saves the vouchers in this test, so the notice
    // has a mail account that its user may send from.
    Exec("insert into \"UserEmails\" (\"UemlUser\", \"UemlAccount\", \"UemlNumber\") select \"ElmID\", 7, 0 "
         "from \"Users\" where \"UsrLoginName\" = '" +
         std::string(vqetest::sAdminName) + "'");
    {
        auto notices = rtl::New<TVoucherMuniment>();
        notices->SetHoldState(2);
        notices->SetSMSTemplate(1);
        notices->SetEmailAccount(7);
        notices->SetEmailTemplate(2);
        notices->SetSupportLock(true);
        notices->SetAutoLock(true);
        AddKind(17, "قيد مع إشعار", "Vouchers", *notices);
        auto open = rtl::New<TVoucherMuniment>();
        open->SetHoldState(1);
        AddKind(18, "قيد متاح", "Vouchers", *open);
    }
    // The new kinds, descriptors and templates were added after the log-in of SetUp, so the
    // session is opened again to start with them.
    ASSERT_NO_FATAL_FAILURE(LogInAs(vqetest::sAdminName));
    // Kind 12 keeps the default hold state, 18 has state 1 and 17 has state 2; only 17 stores its
    // voucher as held. It is also the only one with templates and the automatic lock, so the other
    // two must leave the journal open and queue nothing.
    const struct {
        Integer Kind;
        const char* Held;
        const char* Locked;
        const char* Notices;
    } cases[] = {{12, "f", "f", "0 0"}, {18, "f", "f", "0 0"}, {17, "t", "t", "1 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        // The queues are emptied for every case, so the counts belong to this voucher alone. What
        // the last case queued stays for the checks after the loop.
        Exec("delete from \"SMSs\"");
        Exec("delete from \"Emails\"");
        auto* form = Open<TGeneralVouchersForm>(c.Kind);
        New(*form);
        Line(form->VouItemsGrid, 0, 600, "شركة الأمل للتجارة", 1, "250");
        Line(form->VouItemsGrid, 1, 100, "الصندوق", 1, "-250");
        Post(*form);
        ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
        const std::string id = std::to_string(form->ID());
        EXPECT_EQ(Sql("select \"VouIsHold\" from \"Vouchers\" where \"VouID\" = " + id), c.Held);
        EXPECT_EQ(Sql("select \"JurIsLocked\" from \"Journals\" join \"Vouchers\" on \"JurID\" = \"VouJournal\" "
                      "where \"VouID\" = " +
                      id),
                  c.Locked);
        // The form must know about the lock that followed its own save, without being opened
        // again.
        EXPECT_EQ(form->JurIsLocked(), std::string(c.Locked) == "t");
        EXPECT_EQ(Count("SMSs") + " " + Sql("select count(*) from \"viewEmails\""), c.Notices);
    }
    // The queued text message points back to its source by kind and voucher id. The voucher of
    // kind 17 was stored last, so it has the highest id.
    EXPECT_EQ(Sql("select \"SmsNumber\" || '|' || \"SmsContact\" || '|' || \"SmsRefMuniment\" || '|' || "
                  "(\"SmsRefData\" = (select max(\"VouID\") from \"Vouchers\"))::text from \"SMSs\""),
              "07701234567|600|17|true");
    // The account's name in the message shows that the template's placeholder was filled in.
    EXPECT_NE(Sql("select \"SmsMessage\" from \"SMSs\"").find("شركة الأمل للتجارة"), std::string::npos);
    // The subject is the name of template 2, not a part of its body.
    EXPECT_EQ(Sql("select \"EmlAddress\" || '|' || \"EmlSubject\" from \"viewEmails\""), "amal@example.com|كشف حساب");
}

// A stored count above the lines shown: an administrator may still edit
// the voucher but neither preview nor print it; a clerk may not edit it.
TEST_F(TLgpVouchersTest, AVoucherWithHiddenLinesIsEditedByAnAdministratorButNeverPrinted) {
    // The clerk gets an empty list of rights. The screens here are opened without a seed, so what
    // separates the clerk from the administrator is not a right on a seed.
    AddUser("clerk", "[]");
    auto* form = Open<TGeneralVouchersForm>(12);
    New(*form);
    Line(form->VouItemsGrid, 0, 200, "المبيعات", 1, "80");
    Line(form->VouItemsGrid, 1, 100, "الصندوق", 1, "-80");
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    const Int64 id = form->ID();
    // The count is raised past the screens, from 2 to 3, while two lines exist. For the screen
    // this is a voucher with one line the user is not shown.
    Exec("update \"VouInfo\" set \"VonfCount\" = 3 where \"VonfMaster\" = " + std::to_string(id));

    auto* admin = Open<TGeneralVouchersForm>(12, id);
    ASSERT_EQ(admin->ID(), id);
    EXPECT_TRUE(admin->IsHiddenItems());
    // The list is emptied so that exactly two messages remain: one refusal for the preview and one
    // for the print.
    Boxer->Shown.clear();
    admin->BrowseReport();
    prmdbformtest::Drain();
    admin->PrintReport();
    prmdbformtest::Drain();
    ASSERT_EQ(Boxer->Shown.size(), 2u) << Boxer->All();
    for (const std::string& message : Boxer->Shown)
        EXPECT_EQ(message, prmLangs::_(std::string(vqaDBForms::MsgHiddenBands)));
    admin->Edit();
    prmdbformtest::Drain();
    EXPECT_EQ(admin->DBState(), dbsEdit) << "an administrator edits it";
    // While editing the check is off, although the stored count still exceeds the rows.
    EXPECT_FALSE(admin->IsHiddenItems()) << "never while editing";
    ASSERT_TRUE(admin->Cancel());
    prmdbformtest::Drain();

    // This frees the forms of the administrator's session; neither form nor admin may be used
    // below.
    ASSERT_NO_FATAL_FAILURE(LogInAs("clerk"));
    Boxer->Shown.clear();
    auto* clerk = Open<TGeneralVouchersForm>(12, id);
    ASSERT_EQ(clerk->ID(), id);
    // The refused edit does not throw. It leaves the form browsing and says why, so both the state
    // and the message are checked.
    clerk->Edit();
    prmdbformtest::Drain();
    EXPECT_EQ(clerk->DBState(), dbsBrowse);
    EXPECT_TRUE(Shown(prmLangs::_(std::string(vqaDBForms::MsgHiddenBands)))) << Boxer->All();
}

// Opened by the general voucher's seed, the operations log needs
// "Supervisor" and the attachments the seed's "UseArchives".
TEST_F(TLgpVouchersTest, TheOperationsLogAndAttachmentsLinksFollowTheRightsOnTheScreensSeed) {
    // Both may run the screen's seed.
    const std::string seed = "{\"Name\":\"GeneralVoucher\",\"Security\":2},{\"Name\":\"Cards\",\"Security\":2}";
    // The auditor differs from the clerk by these two entries alone, so the links that only the
    // auditor sees come from them.
    AddUser("auditor", "[" + seed +
                           ",{\"Name\":\"Supervisor\",\"Security\":2},"
                           "{\"Name\":\"GeneralVoucher.UseArchives\",\"Security\":2}]");
    AddUser("clerk", "[" + seed + "]");
    // The agents' seeds in the program's seed list, as the client puts them
    // before its first log-in.
    vqeSessions::AgentClasses().InitSeeds();
    // Each caption is followed by a bar and is searched with a bar on both sides, so a longer
    // caption that contains the words does not match. The first caption has no bar before it and
    // could not be found this way. Controls that are neither link nor label are passed over.
    const auto captions = [](TvqaVouchersForm& vForm) {
        std::string text;
        for (TControl* control : vForm.Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control)) text += link->Caption() + "|";
            if (auto* label = dynamic_cast<TTBXLabel*>(control)) text += label->Caption() + "|";
        }
        return text;
    };
    const struct {
        const char* Login;
        const char* Seed;
        bool Log;
        bool Archive;
    } cases[] = {{vqetest::sAdminName, "GeneralVoucher", true, true},
                 {"auditor", "GeneralVoucher", true, true},
                 {"clerk", "GeneralVoucher", false, false},
                 // Opened without its seed, the screen keeps the rights of the seed that opens it.
                 {"clerk", "", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + " " + c.Seed);
        ASSERT_NO_FATAL_FAILURE(LogInAs(c.Login));
        // A session without this seed would make the missing links below mean nothing, so the test
        // stops here in that case.
        ASSERT_NE(Session->Capsules()->Find("GeneralVoucher"), nullptr) << "the plug-in's seed";
        auto* form = Open<TGeneralVouchersForm>(12, 0, c.Seed);
        const std::string links = captions(*form);
        EXPECT_EQ(links.find("|سجل العمليات|") != std::string::npos, c.Log) << links;
        EXPECT_EQ(links.find("|المرفقات|") != std::string::npos, c.Archive) << links;
        EXPECT_EQ(links.find("|ارشفة|") != std::string::npos, c.Archive) << links;
        // Expected for every login. It shows that the captions were read at all, without which an
        // absent link would prove nothing.
        EXPECT_NE(links.find("|السند|"), std::string::npos) << links;
    }
}

// Account 700 owes 4 dollars booked at 2 (8) and holds 1 dinar: its base
// balance is 7, settled at today's 3.75; 710 (15) is above the largest
// balance; 720 and 300 carry the rest.
TEST_F(TLgpVouchersTest, SettlementClosesSmallBalancesPerCurrencyAtTodaysRateAndTheRestInTheBase) {
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
         "(700, 'عميل صغير', '1201', false), (710, 'عميل متوسط', '1202', false), (720, 'عميل كبير', '1203', false)");
    // The base sides are equal, as the helper requires: 1 + 15 + 1000 against 8 + 1008, both 1016.
    // Account 700 ends at 1 - 8, a credit balance of 7, which is within the limit of 10 set below.
    StoredVoucher(5000000101, {{700, 2, "2", "0", "4", "0", "8"},
                               {700, 1, "1", "1", "0", "1", "0"},
                               {710, 1, "1", "15", "0", "15", "0"},
                               {720, 1, "1", "1000", "0", "1000", "0"},
                               {300, 1, "1", "0", "1008", "0", "1008"}});
    auto* form = Open<TCashVouchersForm>(13);
    New(*form);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("MaxBalance", TValue::From(LgpMoney("10")));
    // With 0 as the currency, the dollar and the dinar balances of account 700 are both settled.
    params->AddValue("Cur", TValue::From(Integer(0)));
    form->VouItemsGrid.AccSettlement(params);
    // The three rows filled in by the settlement count as edited, yet the grid does not report
    // itself modified.
    EXPECT_FALSE(form->VouItemsGrid.Modified());
    EXPECT_EQ(form->VouItemsGrid.EditedCount(), 3);
    // The account repeats on purpose: the warning is passed.
    Boxer->Answer = mrIgnore;
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    // The dinar balance of 1 is credited, and the 4 dollars are debited at 3.75, which is 15. That
    // moves the base balance from -7 to -7 - 1 + 15 = 7, so a last dinar line credits 7 and leaves
    // nothing. The cash counter line stands before a credit and after a debit.
    EXPECT_EQ(Lines(form->ID()), "0:0:100:31:1/0:1:auto: 1:0:700:31:0/1:1:user: "
                                 "2:1:700:31:15/0:2:user: 3:1:100:31:0/15:2:auto: "
                                 "4:2:100:31:7/0:1:auto: 5:2:700:31:0/7:1:user:");
    EXPECT_EQ(Sql("select \"ItmCurDebit\" || ' ' || \"ItmEqu\" from \"VouItems\" where \"ItmNumber\" = 2 and "
                  "\"ItmMaster\" = " +
                  std::to_string(form->ID())),
              "4.0000 3.75");
    EXPECT_EQ(Sql("select sum(\"ItmDebit\" - \"ItmCredit\") from \"VouItems\" where \"ItmAccount\" = 700"), "0")
        << "account 700 is settled";
}

// The dollar starts at 1, as the currency card makes it. Its rate, buy and
// sale price typed into the rates dialog become the currency's, with one
// history row; the dinar, left as it was, gets none. A dollar line of a new
// voucher, its account and currency typed and taken with Enter, then takes
// 3.75 and stores the currency's id.
TEST_F(TLgpVouchersTest, RatesTypedIntoTheRatesDialogAreTheCurrencysAndANewDollarLineTakesThem) {
    Exec("update \"Currencies\" set \"CurEqu\" = 1, \"CurBuy\" = 0, \"CurSale\" = 0 where \"CurID\" = 2");
    vqetest::OnDialog<TvqaEditCurExchangesForm>([&](TvqaEditCurExchangesForm& vForm) {
        TvqaCurExchangesEditGrid& grid = vForm.CurGrid;
        // Row 0 is the dinar and row 1 the dollar. The row's tag holds the currency's id, which is
        // checked before typing so that the rates go to the right currency.
        ASSERT_EQ(grid.RowCount(), 2);
        ASSERT_EQ(grid.Columns()->GetRowsTag(1), 2);
        prmGridsTest::TypeCell(grid, 1, *grid.EquCol, "3.75");
        prmGridsTest::TypeCell(grid, 1, *grid.BuyCol, "3.74");
        prmGridsTest::TypeCell(grid, 1, *grid.SaleCol, "3.76");
        vForm.SetModalResult(mrOk);
    });
    ASSERT_TRUE(vqaEditCurExchanges::DoEditCurExchanges()) << Boxer->All();
    // The dinar's empty buy and sale prices are nulls. A save that wrote every row of the dialog
    // could have replaced them and would have added a second row to the history.
    EXPECT_EQ(Psql("select \"CurID\", \"CurEqu\", \"CurBuy\", \"CurSale\" from \"Currencies\" order by \"CurID\""),
              "1|1||\n2|3.75|3.74|3.76\n")
        << "the dinar, unchanged, is not written";
    EXPECT_EQ(Psql("select \"CrhCur\", \"CrhEqu\", \"CrhBuy\", \"CrhSale\" from \"CurHistory\""), "2|3.75|3.74|3.76\n");

    // The voucher is opened after the rates were saved, so the new line must find 3.75 and not the
    // 1 the currency had at the start of the test.
    auto* form = OpenShown<TGeneralVouchersForm>(12);
    New(*form);
    TvqaVouItemsGrid& grid = form->VouItemsGrid;
    // The currency is typed only in part, to show that Enter takes the matching currency and
    // stores its id rather than the typed letters.
    TypeLine(grid, 0, "الصندوق", "دول", "100", "");
    EXPECT_EQ(grid.AccountCol->GetData(0), 100) << "the account typed and taken with Enter";
    EXPECT_EQ(grid.CurrCol->GetData(0), 2) << "the currency typed and taken with Enter";
    EXPECT_EQ(grid.CurrCol->GetText(0), "USD – دولار");
    EXPECT_DOUBLE_EQ(grid.EquCol->ReadRowValue<double>(0), 3.75);
    TypeLine(grid, 1, "المبيعات", "دينار", "", "375");
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_EQ(TypedLines(), "100|2|3.75|100.0000|0.0000|375|0\n200|1|1|0.0000|375.0000|0|375\n");
}

// The euro goes while the dialog is open: the save of both changed
// currencies stops at it, writes neither rates nor history, names the euro
// and keeps the dialog open on what was typed.
TEST_F(TLgpVouchersTest, ARatesSaveThatFailsWritesNothingAndKeepsTheDialogOpen) {
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
         "(3, 'يورو', 'EUR', 2, 4.1)");
    bool stayed = false;
    std::string kept;
    vqetest::OnDialog<TvqaEditCurExchangesForm>([&](TvqaEditCurExchangesForm& vForm) {
        TvqaCurExchangesEditGrid& grid = vForm.CurGrid;
        ASSERT_EQ(grid.RowCount(), 3);
        prmGridsTest::TypeCell(grid, 1, *grid.EquCol, "3.8");
        prmGridsTest::TypeCell(grid, 2, *grid.EquCol, "4.2");
        // The currency goes while its changed rate is still only in the dialog, so the save has to
        // discover the loss by itself.
        Exec("delete from \"Currencies\" where \"CurID\" = 3");
        // Registered before the result below is set, because the failed save happens inside the
        // same run of the dialog. This inner answer finds the dialog still open, reads what it
        // kept and closes it; otherwise the call under test would not return.
        vqetest::OnDialog<TvqaEditCurExchangesForm>(
            [&](TvqaEditCurExchangesForm& vAgain) {
                stayed = true;
                vAgain.CurGrid.SetActiveRow(1);
                kept = vAgain.CurGrid.EquCol->AsString();
                vAgain.Close();
            },
            50);
        vForm.SetModalResult(mrOk);
    });
    EXPECT_FALSE(vqaEditCurExchanges::DoEditCurExchanges());
    EXPECT_TRUE(stayed) << "the dialog stayed open";
    EXPECT_EQ(kept, "3.8") << "on what was typed";
    EXPECT_TRUE(Shown(prmLangs::_(std::string(vqaEditCurExchanges::MsgCurrencyGone)) + " يورو")) << Boxer->All();
    // The dollar's own change was valid and stood before the euro in the grid. That its rate is
    // still 3.75 shows that the changes are saved together or not at all.
    EXPECT_EQ(Psql("select \"CurEqu\" from \"Currencies\" where \"CurID\" = 2"), "3.75\n");
    EXPECT_EQ(Psql("select count(*) from \"CurHistory\""), "0\n");
}

// In either language: a voucher 0.0001 out of balance is refused with that
// difference as it is, in the user's language, and nothing is written; the
// amount typed right, the same voucher saves.
TEST_F(TLgpVouchersTest, ARefusedSaveSaysWhyInTheUsersLanguageAndTheVoucherStillSaves) {
    // Two messages are expected for one mistake: the lines are checked for the whole date and also
    // within each branch, and both checks find the same 0.0001. The amount must appear in full,
    // since rounded to two decimals it would read as zero.
    const struct {
        const char* Language;
        const char* OnTheDate;
        const char* InTheBranch;
    } cases[] = {
        {"Arabic", "السند غير متوازن في التاريخ '2026-03-01' بفرق 0.0001", "السند غير متوازن في أحد الفروع بفرق 0.0001"},
        {"English", "The voucher does not balance on '2026-03-01' by a difference of 0.0001",
         "The voucher does not balance in a branch by 0.0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const TLgpLanguage store(c.Language);
        auto* form = OpenShown<TGeneralVouchersForm>(12);
        New(*form);
        TvqaVouItemsGrid& grid = form->VouItemsGrid;
        TypeLine(grid, 0, "الصندوق", "دولار", "100", "");
        TypeLine(grid, 1, "المبيعات", "دينار", "", "374.9999");
        Boxer->Shown.clear();
        Post(*form);
        EXPECT_EQ(form->DBState(), dbsNew);
        EXPECT_TRUE(Shown(c.OnTheDate)) << Boxer->All();
        EXPECT_TRUE(Shown(c.InTheBranch)) << Boxer->All();
        // The first language's voucher is the one stored so far.
        EXPECT_EQ(Psql("select count(*) from \"Vouchers\""), std::string(c.Language) == "Arabic" ? "0\n" : "1\n");

        // Only the wrong cell is typed again. The rest of the voucher must have survived the
        // refusal for the save to succeed.
        prmGridsTest::TypeCell(grid, 1, *grid.CurCreditCol, "375");
        Boxer->Shown.clear();
        Post(*form);
        EXPECT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
        // Freed before the round ends, while the language it was opened in is still loaded.
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
    // One voucher of 375 for each language, so nothing of the refused attempts was counted.
    EXPECT_EQ(Psql("select count(*), sum(\"VouDebit\") from \"Vouchers\""), "2|750.0000\n");
}

// Each voucher screen (general, cash, exchange difference, branch) stores a
// voucher with a dollar line at 3.7515, its base amounts rounded line by line:
// psql reads every stored voucher with its sides equal to the last decimal and
// the books check finds nothing. A voucher forced out of balance past the
// screens, on the session's connection, is refused at its commit in the words
// of the log-in's language, and nothing of it is stored.
TEST_F(TLgpVouchersTest, EveryVoucherScreenStoresADollarLineAt37515BalancedAndAForcedImbalanceIsRefused) {
    const TLgpLanguage store("English");
    // The language is changed after SetUp had logged in. The session is opened again so that the
    // database's refusal at the end comes in English as well.
    ASSERT_NO_FATAL_FAILURE(LogInAs(vqetest::sAdminName));
    Exec("update \"Currencies\" set \"CurEqu\" = 3.7515 where \"CurID\" = 2");
    const auto dollar = [](TvqaVouItemsGrid& vGrid, Integer vRow, Integer vAccount, const char* vName,
                           const char* vAmount) {
        // Line enters the amount at its fixed rate of 3.75, a base amount of 375.1125. Setting the
        // rate afterwards must work out the base amount again, giving 375.2625.
        Line(vGrid, vRow, vAccount, vName, 2, vAmount);
        vGrid.SetActiveRow(vRow);
        vGrid.EquCol->SetAsDouble(3.7515);
    };
    // 100.03 dollars at 3.7515 are 375.262545, kept as 375.2625.
    auto* general = Open<TGeneralVouchersForm>(12);
    New(*general);
    dollar(general->VouItemsGrid, 0, 200, "المبيعات", "100.03");
    Line(general->VouItemsGrid, 1, 100, "الصندوق", 1, "-375.2625");
    Post(*general);
    ASSERT_EQ(general->DBState(), dbsBrowse) << Boxer->All();

    auto* cash = Open<TCashVouchersForm>(13);
    New(*cash);
    // One line is enough here: the counter line takes the rounded base amount of this line, so
    // both sides agree to the last decimal.
    dollar(cash->VouItemsGrid, 0, 200, "المبيعات", "-100.03");
    Post(*cash);
    ASSERT_EQ(cash->DBState(), dbsBrowse) << Boxer->All();

    Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouAccount\") values "
         "(5000000001, 14, '2026-03-01', 500)");
    auto* diff = Open<TCurDiffVouchersForm>(14, 5000000001);
    diff->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(diff->DBState(), dbsEdit);
    diff->VouItemsGrid.SetActiveRow(0);
    diff->VouItemsGrid.AccountCol->SetDataInfo(300, "البنك");
    diff->VouItemsGrid.CurrCol->SetDataInfo(2, "دولار");
    diff->VouItemsGrid.EquCol->SetAsDouble(3.7515);
    diff->VouItemsGrid.DebitCol->SetAsCurrency(LgpMoney("37.515"));
    Post(*diff);
    ASSERT_EQ(diff->DBState(), dbsBrowse) << Boxer->All();

    auto* branch = Open<TBranchVouchersForm>(15);
    New(*branch);
    dollar(branch->VouItemsGrid, 0, 200, "المبيعات", "-100.03");
    // Typed in the base currency with the rounded amount of the first row. In branch 32 it becomes
    // two balanced pairs and the first row one, which makes six lines and three times 375.2625, or
    // 1125.7875, on each side.
    Line(branch->VouItemsGrid, 1, 100, "الصندوق", 1, "375.2625");
    branch->VouItemsGrid.SetActiveRow(1);
    branch->VouItemsGrid.BranchCol->SetDataInfo(32, "فرع البصرة");
    Post(*branch);
    ASSERT_EQ(branch->DBState(), dbsBrowse) << Boxer->All();

    // The base amounts are cast to numeric before they are added, so that the sums are compared
    // exactly. Each voucher has a group of its own, so one imbalance cannot hide behind another
    // voucher.
    EXPECT_EQ(Psql("select v.\"VouMuniment\", count(*), sum(i.\"ItmDebit\"::numeric)::numeric(19, 4), "
                   "sum(i.\"ItmCredit\"::numeric)::numeric(19, 4), "
                   "sum(i.\"ItmDebit\"::numeric) = sum(i.\"ItmCredit\"::numeric) from \"Vouchers\" v join \"VouItems\" i on "
                   "i.\"ItmMaster\" = v.\"VouID\" group by v.\"VouID\", v.\"VouMuniment\" order by v.\"VouMuniment\""),
              "12|2|375.2625|375.2625|t\n13|2|375.2625|375.2625|t\n14|2|37.5150|37.5150|t\n"
              "15|6|1125.7875|1125.7875|t\n");
    EXPECT_EQ(Psql("select count(*) from fnAccBooksFaults()"), "0\n");

    // Taken before the forced voucher, as the measure for the last check.
    const std::string vouchers = Psql("select count(*) from \"Vouchers\"");
    std::string refusal;
    try {
        // Goes round the grids' checks: the statements run as given in one transaction on the
        // session's connection. The sides differ by 0.0001, and each statement passes by itself,
        // as the balance is judged at the commit.
        Session->TRExecute([&](TkvcSQLTransaction& Transaction) {
            for (const char* statement :
                 {"insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (5000000009, 12, "
                  "'2026-03-01')",
                  "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmDate\", \"ItmCur\", "
                  "\"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values (5000000009, 0, 200, "
                  "'2026-03-01', 2, 3.7515, 100.03, 0, 375.2625, 0), (5000000009, 1, 100, '2026-03-01', 1, 1, 0, "
                  "375.2624, 0, 375.2624)"}) {
                std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(statement);
                (void)command->Execute(false);
            }
        });
    } catch (const std::exception& error) {
        refusal = error.what();
    }
    // The message must carry both totals, debit before credit, after the translated words. An
    // empty refusal, when nothing was thrown, fails here too.
    EXPECT_NE(refusal.find(prmLangs::_("accounts->msgUnbalancedRefused") + " [375.2625] [375.2624]"), std::string::npos)
        << refusal;
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\""), vouchers) << "nothing of it is stored";
}

// The database refuses a save after the voucher's header was written (its
// account went meanwhile): header, lines and the journal the insert made
// roll back together, and the next save, the account typed anew, stores the
// voucher under a journal of its own.
TEST_F(TLgpVouchersTest, AfterTheDatabaseRefusedASaveTheNextSaveGetsAJournalOfItsOwn) {
    auto* form = OpenShown<TGeneralVouchersForm>(12);
    New(*form);
    TvqaVouItemsGrid& grid = form->VouItemsGrid;
    TypeLine(grid, 0, "البنك", "دينار", "50", "");
    TypeLine(grid, 1, "الصندوق", "دينار", "", "50");
    // Account 300 is deleted after it was typed, so the screen's checks pass and the failure comes
    // only once the header and its journal have been inserted.
    Exec("delete from \"Accounts\" where \"ElmID\" = 300");
    EXPECT_ANY_THROW(Post(*form));
    ASSERT_EQ(form->DBState(), dbsNew);
    // The form must forget the number of the journal that was rolled back with the header. Kept,
    // it would tie the next save to a journal that does not exist.
    EXPECT_EQ(form->Journal(), 0) << "the rolled-back journal is not kept";
    EXPECT_EQ(Psql("select count(*) from \"Journals\""), "0\n");

    // Only the account is replaced; the amounts and the second line are those typed before the
    // failure.
    prmGridsTest::TypeCell(grid, 0, *grid.AccountCol, "المبيعات");
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_NE(form->Journal(), 0);
    // The join counts the voucher only if its journal really exists, which a check of the form's
    // own number could not show.
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" v join \"Journals\" j on j.\"JurID\" = v.\"VouJournal\""), "1\n");
    EXPECT_EQ(TypedLines(), "200|1|1|50.0000|0.0000|50|0\n100|1|1|0.0000|50.0000|0|50\n");
}

} // namespace
