// The maintenance dialog, the levels manager and the user-pair dialog on a
// real firm database.

#include "core/screens/tests/vqePictureChecks.h"
#include "core/admin/plugin/DepsCard.h"
#include "core/admin/plugin/FromToUser.h"
#include "core/admin/plugin/Maintenance.h"
#include "core/admin/plugin/ManageLevels.h"
#include "core/admin/plugin/vqdbaSeeds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqePickers.h"

#include "framework/objects/prmClassesLogger.h"

#include "base/db/kvcSQLModes.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <set>
#include <unistd.h>

namespace {

using vqetest::LogFrom;
using vqetest::LogSize;
using vqetest::TScreensDialogTest;
using vqetest::TScriptedBoxer;

// A desktop that holds Ctrl and Shift down while it is installed.
class TCtrlShiftDesktop : public osDesktop::TDefaultDesktop {
public:
    // In the Windows virtual-key codes 0x10 is Shift and 0x11 is Ctrl; every other key reads as
    // released.
    bool IsKeyDown(int VirtualKey) const override { return VirtualKey == 0x10 || VirtualKey == 0x11; }
};

// Fixture that puts a scripted message box in place of the real one, so that no question waits for
// a person. A test sets Answer, Note and NoteOk before it acts, then reads Messages and Prompts to
// see what was asked. Extra databases made through MakeDatabase are remembered in Made and dropped
// in TearDown.
class TMaintenanceTest : public TScreensDialogTest {
protected:
    void SetUp() override {
        TScreensDialogTest::SetUp();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        // The scripted box is taken out before the base fixture is torn down, so it does not stay
        // installed for the tests that follow.
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // The "if exists" is needed because a test may have dropped the database itself. Quoting
        // keeps upper case and dots in the name, which PostgreSQL would otherwise fold or read as
        // a separator.
        for (const std::string& name : Made)
            Postgres()->Execute("drop database if exists " + TPostgreMode().QuoteField(name));
        TScreensDialogTest::TearDown();
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    // Opened on first use, so tests that make no database need no second connection. It goes to
    // the "postgres" database because PostgreSQL cannot drop the database a connection is using.
    std::unique_ptr<TprmPGConnection>& Postgres() {
        if (!FPostgres) FPostgres = Firm.Connect("postgres");
        return FPostgres;
    }
    // A database of exactly that name, dropped at the end.
    void MakeDatabase(const std::string& vName) {
        // Remembered before the create statement runs, so TearDown covers the name even if
        // something fails in between.
        Made.push_back(vName);
        Postgres()->Execute("create database " + TPostgreMode().QuoteField(vName));
    }
    // The name is compared as a string literal, not as an identifier, so case counts and "_x_Test"
    // is not mistaken for "_x_test".
    bool DatabaseExists(const std::string& vName) {
        return vqetest::Scalar(*Postgres(), "select count(*) from pg_database where datname = " +
                                                TPostgreMode().QuoteString(vName)) == "1";
    }
    // Replaces the first '#' with a marker and the process id, so test processes sharing a cluster
    // do not collide: for process 42, "_#_Test" becomes "_kvmnt42_Test". The pattern must contain
    // a '#', since replace throws when given the npos that find returns without one.
    static std::string Unique(const std::string& vPattern) {
        std::string name = vPattern;
        name.replace(name.find('#'), 1, "kvmnt" + std::to_string(getpid()));
        return name;
    }

    std::shared_ptr<TScriptedBoxer> Boxer = std::make_shared<TScriptedBoxer>();
    std::vector<std::string> Made;

private:
    std::unique_ptr<TprmPGConnection> FPostgres;
};

// ---- the temporary databases ----------------------------------------------------------------

TEST(Maintenance, TheTemporaryRuleMatchesLeftOverNamesOnly) {
    struct TCase {
        const char* Name;
        bool Temporary;
    };
    // Three forms count as temporary: a leading underscore, an ending "_old" in either case, and
    // ".old." with a dot on both sides. So "x.OLD" fails for want of the second dot, "a_old_b"
    // because the mark is not at the end, and "old" because it has no underscore.
    const TCase cases[] = {{"_x", true},        {"ab_OLD", true},   {"a.old.b", true},  {"firm_old", true},
                           {"old", false},      {"ab_olde", false}, {"firm", false},    {"", false},
                           {"_", true},         {"شركة_Old", true}, {"x.OLD", false},   {"a_old_b", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(Maintenance::IsTemporaryDBName(c.Name), c.Temporary) << c.Name;
}

TEST(Maintenance, ARoundNameMustBeAPlainIdentifier) {
    struct TCase {
        std::string Name;
        bool Valid;
    };
    // PostgreSQL keeps at most 63 bytes of an identifier, hence the pair of 63 and 64 letters
    // around that limit. Letters beyond ASCII are accepted, while a leading digit, spaces, quotes,
    // dots and hyphens are refused.
    const TCase cases[] = {{"firm_round", true},
                           {"شركة_2026", true},
                           {"_x1", true},
                           {std::string(63, 'a'), true},
                           {std::string(64, 'a'), false},
                           {"", false},
                           {"1firm", false},
                           {"firm round", false},
                           {"firm\"; drop database x; --", false},
                           {"a.b", false},
                           {"a-b", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(Maintenance::IsValidDBName(c.Name), c.Valid) << c.Name;
}

TEST_F(TMaintenanceTest, DroppingATemporaryDatabaseKeepsItsExactName) {
    const std::string upper = Unique("_#_Test");
    // The two names differ only in case. An unquoted drop of the first would be folded to lower
    // case by PostgreSQL and remove the second.
    const std::string lower = rtl::LowerCase(upper);
    // The dots make sure the whole name is quoted as one identifier and not split into parts.
    const std::string dotted = Unique("a.old.#");
    MakeDatabase(upper);
    MakeDatabase(lower);
    MakeDatabase(dotted);
    // Inside the session's own open transaction: the drop runs apart from it.
    prmDB::TRExecute(*Session->Transaction(), [&] {
        // PostgreSQL refuses to drop a database inside a transaction block, so this call can
        // succeed only if it does not use the open transaction.
        Maintenance::DropDatabaseNamed(*Session->DB(), upper);
        Maintenance::DropDatabaseNamed(*Session->DB(), dotted);
    });
    EXPECT_FALSE(DatabaseExists(upper));
    EXPECT_TRUE(DatabaseExists(lower)) << "a folded name dropped another database";
    EXPECT_FALSE(DatabaseExists(dotted));
}

TEST_F(TMaintenanceTest, DeletingTemporaryDataAsksWithTheLeftOverNames) {
    const std::string temporary = Unique("#_OLD");
    // Differs from the temporary name by one trailing letter, which is enough to keep it out of
    // the question.
    const std::string kept = Unique("#_olde");
    MakeDatabase(temporary);
    MakeDatabase(kept);
    auto* form = Create<TMaintenanceForm>();
    Boxer->Answer = false; // the cluster is shared: nothing is dropped here
    form->DeleteTempDataClick();
    // An assertion that stops the test, because the next line indexes the first message.
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    const std::string& question = Boxer->Messages[0];
    // Calling rfind with position 0 tests for a prefix. The names are then looked up one by one,
    // not compared as a whole text, because the shared cluster may hold other left-over databases
    // that are listed too.
    EXPECT_EQ(question.rfind("Delete \r", 0), 0u) << question;
    EXPECT_NE(question.find("\n" + temporary), std::string::npos) << question;
    EXPECT_EQ(question.find(kept), std::string::npos) << question;
    EXPECT_TRUE(DatabaseExists(temporary));
}

// ---- the repairs ------------------------------------------------------------------------------

TEST_F(TMaintenanceTest, FixingTotalsRunsTheInstalledProceduresAndLogsTheOthers) {
    Run("create table \"MntCalls\" (\"Name\" text, \"Flag\" text)");
    // The second argument of current_setting makes it return null instead of raising an error when
    // the setting does not exist.
    Run("create or replace function procFixMatTotals() returns void language sql as $$ insert into \"MntCalls\" "
        "values ('mat', current_setting('vqe.Maintenance', true)) $$");
    // The accounting schema's totals, as its triggers keep them, then spoilt.
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"AccMaxBalance\") values (3, 'الصندوق', 900), "
        "(4, 'المبيعات', 0)");
    // Voucher 2 is on hold, so its amounts must show up in the hold columns as well as in the full
    // totals.
    Run("insert into \"Vouchers\" (\"VouID\", \"VouIsHold\") values (1, false), (2, true)");
    Run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmDebit\", \"ItmCredit\") "
        "values (1, 0, 3, 100, 0), (1, 1, 4, 0, 100), (2, 0, 3, 12.34567, 0), (2, 1, 4, 0, 12.34567)");
    const std::string totals = "select string_agg(t::text, ';' order by \"ActAccount\") from \"AccTotals\" t";
    const std::string kept = Sql(totals);
    // Account 3 has debits of 100 + 12.34567 = 112.34567, kept as 112.3457, of which the held
    // voucher accounts for 12.3457. Account 4 has the same amounts on the credit side. The closing
    // 900 for account 3 is the AccMaxBalance inserted above.
    ASSERT_EQ(kept,
              "(3,112.3457,0.0000,12.3457,0.0000,0.0000,900.0000);(4,0.0000,112.3457,0.0000,12.3457,0.0000,0.0000)");
    // One row is falsified here and the other deleted next, so the repair has to correct existing
    // rows and also add absent ones.
    Run("update \"AccTotals\" set \"ActDebit\" = 0, \"ActHoldCredit\" = 5");
    Run("delete from \"AccTotals\" where \"ActAccount\" = 4");
    // Marks the current end of the log, so LogFrom returns just what the repair writes.
    const size_t log = LogSize();
    Maintenance::FixTotals(*Session);
    EXPECT_EQ(Sql("select count(*) from \"MntCalls\" where \"Name\" = 'mat'"), "1");
    EXPECT_EQ(Sql(totals), kept) << "the accounts' totals rebuilt as the triggers keep them";
    const std::string written = LogFrom(log);
    for (const char* missing : {"procFixOrdTotals"})
        EXPECT_NE(written.find(std::string("Maintenance: skipped ") + missing + ": not installed"), std::string::npos)
            << written;
    // The procedures expected to run must not be reported as skipped. The stock procedure belongs
    // here because this test created it above.
    for (const char* present :
         {"procUpdateElmData", "procFixPrintTotals", "procFixMunCurrentStages", "procFixAccTotals", "procFixMatTotals"})
        EXPECT_EQ(written.find(std::string("skipped ") + present), std::string::npos) << written;
}

TEST_F(TMaintenanceTest, AFailingRepairRollsTheWholeStepBack) {
    // An empty table at the end shows that nothing the accounts' procedure inserted survived the
    // stock procedure's exception.
    Run("create table \"MntCalls\" (\"Name\" text)");
    Run("create or replace function procFixAccTotals() returns void language sql as $$ insert into \"MntCalls\" "
        "values ('acc') $$");
    Run("create or replace function procFixMatTotals() returns void language plpgsql as $$ begin raise exception "
        "'stock totals broken'; end $$");
    EXPECT_THROW(Maintenance::FixTotals(*Session), std::exception);
    EXPECT_EQ(Sql("select count(*) from \"MntCalls\""), "0");
    // The session's transaction goes on working.
    EXPECT_NO_THROW(Maintenance::ClearViewReportParams(*Session));
}

TEST_F(TMaintenanceTest, TheCostsRepairPricesTransfersAtTheirCostAndRebuildsTheCostRows) {
    Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\") values (101, 'المستودع الرئيسي'), (102, 'مستودع "
        "الفرع')");
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (3, 'سكر')");
    // The purchase sets the cost of the material and the transfer has to take it over.
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunKind\", \"MunCosting\") values "
        "(21, 'فاتورة مشتريات', 'BuyBill', 10, 1), (22, 'مناقلة', 'TransBill', 14, 1)");
    const std::string buy = Sql("insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilWarehouse\") values "
                                "(21, '2026-12-01', 101) returning \"BilID\"");
    const std::string move = Sql("insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilWarehouse\") values "
                                 "(22, '2026-12-02', 101) returning \"BilID\"");
    const std::string columns = "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmMuniment\", "
                                "\"BtmDate\", \"BtmWarehouse\", \"BtmElement\", \"BtmQnt\", \"BtmUntSize\", "
                                "\"BtmDebit\", \"BtmCredit\", \"BtmPrice\", \"BtmCurTotal\", \"BtmTotal\", "
                                "\"BtmEqu\") values ";
    // Ten bought at 2.5; a transfer of four saved without a price, its
    // incoming line without a rate.
    Run(columns + "(" + buy + ", 0, 21, '2026-12-01', 101, 3, 10, 1, 10, 0, 2.5, 25, 25, 1)");
    // One transfer is stored as two lines, -4 leaving warehouse 101 and +4 entering 102. Both have
    // price and total 0, so a price found afterwards must come from the repair.
    Run(columns + "(" + move + ", 0, 22, '2026-12-02', 101, 3, -4, 1, 0, 4, 0, 0, 0, 1), (" + move +
        ", 1, 22, '2026-12-02', 102, 3, 4, 1, 4, 0, 0, 0, 0, 0)");
    // With the cost rows removed, those read below can only be ones the repair made.
    Run("delete from \"BtmCosts\"");
    EXPECT_TRUE(Maintenance::FixCostsAndTransfers(*Session));
    // Four units at the purchase price of 2.5 make 10, negative on the outgoing line. Rounding and
    // trim_scale strip trailing zeros, so the comparison does not depend on the columns' scale.
    EXPECT_EQ(Sql("select string_agg(\"BtmNumber\" || ':' || trim_scale(round(\"BtmPrice\"::numeric, 4)) || '/' || "
                  "trim_scale(round(\"BtmTotal\"::numeric, 4)), ' ' order by \"BtmNumber\") from \"BilItems\" "
                  "where \"BtmMaster\" = " +
                  move),
              "0:2.5/-10 1:2.5/10")
        << "both lines of the transfer at the cost the stock had";
    // In date order, warehouse 101 holds 10 x 2.5 = 25 after the purchase and 6 x 2.5 = 15 after
    // the transfer, while 102 receives 4 x 2.5 = 10.
    EXPECT_EQ(Sql("select string_agg(\"BmcWarehouse\" || ':' || trim_scale(round(\"BmcSumStock\"::numeric, 4)), ' ' "
                  "order by \"BmcWarehouse\", \"BmcDate\") from \"BtmCosts\""),
              "101:25 101:15 102:10")
        << "the cost rows made again, the transfer valued in both warehouses";

    // Without the costing view, or without the stock tables, nothing runs.
    Run("drop view \"viewBtmCostCTE\"");
    size_t log = LogSize();
    EXPECT_FALSE(Maintenance::FixCostsAndTransfers(*Session));
    EXPECT_NE(LogFrom(log).find("Maintenance: skipped the costs repair: viewBtmCostCTE is not installed"),
              std::string::npos);
    // The view is still absent at this point, yet the message expected below names BtmCosts, so
    // the table is checked for before the view.
    Run("drop table \"BtmCosts\" cascade");
    log = LogSize();
    EXPECT_FALSE(Maintenance::FixCostsAndTransfers(*Session));
    EXPECT_NE(LogFrom(log).find("Maintenance: skipped the costs repair: BtmCosts is not installed"),
              std::string::npos);
}

TEST_F(TMaintenanceTest, DeletingDBActionsKeepsTheChosenDay) {
    Run("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgCreateDate\") values "
        "('DBAction', 'before', '2026-11-30 23:59:59'), ('DBAction', 'on', '2026-12-01 00:00:00'), "
        "('DBAction', 'after', '2026-12-02 10:00:00'), ('ViewReport', 'other', '2026-01-01 08:00:00')");
    // The time of day must not matter: with 15:30 given, the row at midnight of the same day stays
    // and the one a second earlier goes. The much older 'other' row stays because it is not a
    // DBAction.
    Maintenance::DeleteDBActions(*Session, rtl::EncodeDateTime(2026, 12, 1, 15, 30, 0, 0));
    EXPECT_EQ(Sql("select string_agg(\"AplgName\", ',' order by \"AplgName\") from \"AppLogs\" where "
                  "\"AplgName\" in ('before', 'on', 'after', 'other')"),
              "after,on,other");
}

TEST_F(TMaintenanceTest, TheDBActionsEntryProposesTheFirstOfLastMonthAndCancelDeletesNothing) {
    // January has to step back into December of the year before. The next case starts from the
    // 31st, a day November does not have, and must still give November 1.
    EXPECT_EQ(Maintenance::FirstOfPreviousMonth(rtl::EncodeDate(2026, 1, 19)), rtl::EncodeDate(2025, 12, 1));
    EXPECT_EQ(Maintenance::FirstOfPreviousMonth(rtl::EncodeDate(2026, 12, 31)), rtl::EncodeDate(2026, 11, 1));
    Run("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgCreateDate\") values "
        "('DBAction', 'old', '2001-01-01 00:00:00')");
    auto* form = Create<TMaintenanceForm>();
    // The date dialog answers Cancel when no one is there to press OK.
    TThread::Queue([] {
        if (auto* picker = vqetest::ShownDialog<TvqeSelectDateForm>()) picker->SetModalResult(mrCancel);
    });
    // The handler does not return until the date dialog is closed, so the cancelling code had to
    // be queued beforehand; it runs while the dialog is processing events.
    form->DeleteDBActionsClick();
    // Cancelling the date ends the action before any confirmation is asked.
    EXPECT_TRUE(Boxer->Messages.empty());
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgName\" = 'old'"), "1");
}

TEST_F(TMaintenanceTest, ClearingViewReportsKeepsTheLastThirtyDays) {
    // The rows at 31 and 29 days lie on either side of the limit. The 90-day-old DBAction row
    // shows that age alone does not clear the parameters; the kind of row counts too.
    Run("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgParams\", \"AplgCreateDate\") values "
        "('ViewReport', 'old', '{\"a\":1}', localtimestamp - interval '31 days'), "
        "('ViewReport', 'recent', '{\"b\":2}', localtimestamp - interval '29 days'), "
        "('DBAction', 'action', '{\"c\":3}', localtimestamp - interval '90 days')");
    Maintenance::ClearViewReportParams(*Session);
    // Filtered by the three names, so other log rows in the database do not affect the result.
    EXPECT_EQ(Sql("select string_agg(\"AplgName\", ',' order by \"AplgName\") from \"AppLogs\" where "
                  "\"AplgParams\" is not null and \"AplgName\" in ('old', 'recent', 'action')"),
              "action,recent");
}

TEST_F(TMaintenanceTest, TheDescriptorRepairFillsClassesGroupsAndLayoutNames) {
    // Rows as a database made before its triggers filled the defaults holds them.
    for (const char* table : {"Descriptors", "ElmGroups"})
        Run(std::string("alter table \"") + table + "\" disable trigger user");
    // Three cases: class 20, which the repair resolves to Accounts; class 999, which stays null;
    // and a row with its own value, which must not be overwritten.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscClass\", \"DscGuids\") values "
        "(9100000, 'اللون', 20, null), (9100001, 'Size', 999, null), (9100002, 'Kept', 20, '{Mine}')");
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values "
        "(9200000, 'الفروع', 'Accounts', null)");
    // The group's members stand here while its EmgItems is null, so the repair has to collect
    // them. One id lies close to the 32-bit maximum of 2147483647.
    Run("insert into \"EmgxxLists\" (\"ExxglGroup\", \"ExxglElement\") values (9200000, 2147483000), "
        "(9200000, 7)");
    // The layout is stored under the descriptor's name followed by its id. The repair replaces
    // that with the table, "Dsc" and the id, which no longer depends on the name.
    Run("insert into \"Reports\" (\"RepName\", \"RepData\") values ('repMnt', 'a Layout:اللون9100000 b')");
    for (const char* table : {"Descriptors", "ElmGroups"})
        Run(std::string("alter table \"") + table + "\" enable trigger user");
    // Confirms that the nulls really were stored; had a trigger filled them in, the checks below
    // would prove nothing about the repair.
    ASSERT_EQ(Sql("select count(*) from \"Descriptors\" where \"DscGuids\" is null"), "2");
    Maintenance::FixDescriptors(*Session);
    EXPECT_EQ(Sql("select \"DscGuids\"::text from \"Descriptors\" where \"DscID\" = 9100000"), "{Accounts}");
    EXPECT_EQ(Sql("select coalesce(\"DscGuids\"::text, 'null') from \"Descriptors\" where \"DscID\" = 9100001"),
              "null");
    EXPECT_EQ(Sql("select \"DscGuids\"::text from \"Descriptors\" where \"DscID\" = 9100002"), "{Mine}");
    // The elements are sorted before comparing, because the order in which the repair gathers them
    // is not what is being tested.
    EXPECT_EQ(Sql("select array(select unnest(\"EmgItems\") order by 1)::text from \"ElmGroups\" where "
                  "\"EmgID\" = 9200000"),
              "{7,2147483000}");
    EXPECT_EQ(Sql("select \"RepData\" from \"Reports\" where \"RepName\" = 'repMnt'"),
              "a Layout:Accounts.Dsc.9100000 b");
}

// ---- the dialog -------------------------------------------------------------------------------

TEST_F(TMaintenanceTest, TheHiddenReloadEntryShowsWithCtrlAndShiftHeld) {
    {
        auto* form = Create<TMaintenanceForm>();
        // The firm has no launchers.
        EXPECT_FALSE(form->Entry("اعاده تحميل الملفات")->Visible());
        EXPECT_EQ(form->Entry("تصدير الصلاحيات")->Visible(), prmClasses::IsDebugMode());
        // Hidden entries are included in this count, since the reload entry has just been found
        // invisible.
        EXPECT_EQ(form->Entries().size(), 16u);
        Application()->FreeForm(form);
    }
    // Installed before the second form is created, so the keys read as held during its
    // construction. The earlier desktop is kept for putting back.
    const std::shared_ptr<osDesktop::IDesktop> previous =
        osDesktop::SetDesktop(std::make_shared<TCtrlShiftDesktop>());
    auto* form = Create<TMaintenanceForm>();
    EXPECT_TRUE(form->Entry("اعاده تحميل الملفات")->Visible());
    // Without this, later tests in the same process would go on seeing Ctrl and Shift held down.
    osDesktop::SetDesktop(previous);
}

TEST_F(TMaintenanceTest, TheBackupPathIsReadAndWrittenForUserZero) {
    // Written for user 0, not for the logged-in user, and the form must read it from there.
    Session->WriteProfile(0, "BackupPath", "/srv/النسخ");
    auto* form = Create<TMaintenanceForm>();
    EXPECT_EQ(form->BackupDirEdit.Text(), "/srv/النسخ");
    form->BackupDirEdit.SetText("/srv/backup 2");
    // Freeing the form is enough to store the edited path; the test presses no button for it.
    Application()->FreeForm(form);
    EXPECT_EQ(Session->ReadProfile(0, "BackupPath"), "/srv/backup 2");
}

TEST_F(TMaintenanceTest, TheDialogReadsInBothDirections) {
    // The direction is set on the application before each form is created, so the form is built in
    // that direction and not switched afterwards.
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        Application()->SetBiDiMode(mode);
        auto* form = Create<TMaintenanceForm>();
        form->Show();
        prmdbformtest::Drain();
        // The close button sits at the reading end.
        EXPECT_EQ(form->CloseBtn.Left() < form->ClientWidth() / 2, mode == bdRightToLeft);
        vqetest::SavePicture(form->Widget()->grab().toImage(), Dir,
                             mode == bdLeftToRight ? "maintenance-ltr.png" : "maintenance-rtl.png");
        vqetest::ExpectShownCaption(*form);
        Application()->FreeForm(form);
    }
}

// ---- levels -----------------------------------------------------------------------------------

class TLevelsTest : public TMaintenanceTest {
protected:
    // Lists the levels as "name:number" in number order, with equal numbers ordered by id, so one
    // string shows both the names and the numbering.
    std::string Levels() {
        return Sql("select string_agg(\"LvlName\" || ':' || \"LvlNumber\", ',' order by \"LvlNumber\", \"LvlID\") "
                   "from \"Levels\"");
    }
};

TEST_F(TLevelsTest, NewLevelsAreStoredAndMovedRowsRenumberedOnClose) {
    auto* form = Create<TManageLevelsForm>();
    for (const char* name : {"الإدارة العليا", "Branch managers", "المحاسبون"}) {
        // The scripted box returns this text as the name typed into the prompt that NewItem opens.
        Boxer->Note = name;
        Boxer->NoteOk = true;
        form->NewItem();
    }
    EXPECT_EQ(Boxer->Prompts.size(), 3u);
    EXPECT_EQ(Boxer->Prompts[0], "messages->msgEnterName");
    ASSERT_EQ(form->Grid.RowCount(), 3);
    EXPECT_TRUE(form->Modified());
    // The last row to the top, as a drag does.
    form->Grid.Columns()->MoveRow(2, 0);
    EXPECT_TRUE(form->CloseQuery());
    // Numbers follow the rows from the top, starting at 1: the row moved from third to first place
    // gets 1 and the other two shift to 2 and 3.
    EXPECT_EQ(Levels(), "المحاسبون:1,الإدارة العليا:2,Branch managers:3");
    // The session's own list of levels must show the new order too, not just the table.
    ASSERT_EQ(Session->Levels().Count(), 3);
    EXPECT_EQ(Session->Levels().Items(0)->Name(), "المحاسبون");
}

// The levels manager as its menu entry opens it: its own caption, and the
// toolbar's "New Item" shows the new level in the grid at once.
TEST_F(TLevelsTest, FromItsMenuEntryNewItemShowsTheNewLevelInTheGrid) {
    TSeedItems menu;
    TvqdbaAgent::InitSeeds(&menu);
    // Find needs the seed's name exactly as it is spelled here.
    TSeedItem* seed = menu.Find("ManaeLevels");
    ASSERT_NE(seed, nullptr);
    ASSERT_TRUE(seed->Execute(prmClasses::MakeParams()));
    prmdbformtest::Drain();
    auto* form = vqetest::ShownDialog<TManageLevelsForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "ادارة المستويات") << "not the menu entry's caption";
    QAction* newItem = nullptr;
    // The button is found by its object name, which does not change with the language as a caption
    // could.
    for (QAction* action : form->Toolbar.ToolBar()->actions())
        if (action->objectName() == "NewItemMnu") newItem = action;
    ASSERT_NE(newItem, nullptr);
    // What the screen shows: the window's painted picture, not a fresh paint of it.
    const auto onScreen = [form] {
        // Several rounds of event processing, because handling one event can post others, such as
        // repaints.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(form->Widget()->winId()).toImage();
    };
    const QImage before = onScreen();
    Boxer->Note = "مديرو الفروع الإقليمية في المنطقة الشرقية";
    Boxer->NoteOk = true;
    newItem->trigger();
    prmdbformtest::Drain();
    ASSERT_EQ(form->Grid.RowCount(), 1);
    EXPECT_EQ(form->Grid.NameCol->ReadRowValue<std::string>(0), "مديرو الفروع الإقليمية في المنطقة الشرقية");
    // The row's tag is the level's database id, so the new row is already tied to its stored
    // record.
    EXPECT_EQ(std::to_string(form->Grid.Columns()->GetRowsTag(0)), Sql("select max(\"LvlID\") from \"Levels\""));
    const QImage after = onScreen();
    kvtest::TempDir dir;
    vqetest::SavePicture(after, dir, "ManageLevels-new.png");
    // A failed capture would give a null image, and the comparison below would then say nothing
    // about the grid.
    ASSERT_FALSE(before.isNull());
    EXPECT_NE(before, after) << "the grid shows the new row";
    EXPECT_TRUE(form->Modified());
}

TEST_F(TLevelsTest, MovingRowsAloneStillRenumbers) {
    // All three share number 7, so the display order rests on the id, and any renumbering is easy
    // to see.
    Run("insert into \"Levels\" (\"LvlName\", \"LvlNumber\") values ('a', 7), ('b', 7), ('c', 7)");
    auto* form = Create<TManageLevelsForm>();
    ASSERT_EQ(form->Grid.RowCount(), 3);
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(form->CloseQuery());
    // Nothing moved, nothing changed: no write.
    EXPECT_EQ(Levels(), "a:7,b:7,c:7");
    // Moving the first row to the end turns a, b, c into b, c, a, which closing numbers 1, 2, 3.
    form->Grid.Columns()->MoveRow(0, 2);
    // The test marks the grid as modified itself; without that mark CloseQuery writes nothing, as
    // the first half of the test shows.
    form->Grid.SetModified(true);
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(Levels(), "b:1,c:2,a:3");
}

TEST_F(TLevelsTest, RenamingAndDeletingWorkOnTheCurrentRowOnly) {
    auto* form = Create<TManageLevelsForm>();
    // No row: nothing asked, nothing deleted.
    form->DeleteItem();
    form->EditItem();
    EXPECT_TRUE(Boxer->Prompts.empty());
    EXPECT_FALSE(form->Modified());
    Run("insert into \"Levels\" (\"LvlName\", \"LvlNumber\") values ('first', 1), ('second', 2)");
    // The rows were inserted by SQL behind the form's back, so it has to read them again before
    // one can be made current.
    form->Reload();
    form->Grid.SetCurRow(1);
    // The apostrophe would break the update statement if the name were not quoted properly.
    Boxer->Note = "O'Brien's level";
    Boxer->NoteOk = true;
    form->EditItem();
    EXPECT_EQ(Boxer->Prompts.back(), "messages->msgEditLevel");
    EXPECT_EQ(Sql("select \"LvlName\" from \"Levels\" where \"LvlNumber\" = 2"), "O'Brien's level");
    form->Grid.SetCurRow(0);
    form->DeleteItem();
    EXPECT_TRUE(Boxer->Messages.empty()) << "a level is deleted without a question";
    // The remaining level keeps number 2: deleting does not renumber, and CloseQuery has not been
    // called.
    EXPECT_EQ(Levels(), "O'Brien's level:2");
    EXPECT_TRUE(form->Modified());
}

// ---- the user pair and the departments card -----------------------------------------------

TEST_F(TMaintenanceTest, TheUserPairNeedsBothUsers) {
    TThread::Queue([] {
        if (auto* pair = vqetest::ShownDialog<TFromToUserForm>()) {
            // Just one of the two users is filled in before the dialog is accepted with OK.
            pair->FromUserEdit.SetInternalData(1);
            pair->SetModalResult(mrOk);
        }
    });
    // Starting from -1 shows that the function writes both results. An incomplete pair gives 0 for
    // both, even for the side where user 1 had been chosen.
    Integer from = -1, to = -1;
    EXPECT_FALSE(DoSelectFromToUser(from, to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
}

TEST_F(TMaintenanceTest, TheDepartmentsCardBindsItsTable) {
    auto* form = Create<TDepsCardForm>();
    EXPECT_EQ(form->DBInfo().TableName, "Departments");
    EXPECT_EQ(form->DBInfo().IDField, "ElmID");
    // The addresses are compared, so the binding must point to this form's own edit.
    EXPECT_EQ(form->DBInfo().NameEdit, &form->NameEdit);
    // Checked with an assertion because the next line calls it.
    ASSERT_TRUE(form->DBInfo().FindEditClass);
    EXPECT_EQ(form->DBInfo().FindEditClass()->ClassName(), "TvqeDepartmentsEdit");
}

} // namespace
