// The statement of account on a firm database with vouchers over two years:
// the blocks of the accounts (books print nothing), the running balance from
// 0 or from the prior balances per currency, grouped lines, the order of the
// lines, the last-process cut, and the merge of the providers' rows between
// the vouchers (a provider registered twice prints twice, one that is not
// printed takes part without rows).
#include "modules/accounting/reports/vqaReportsEntire.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlScope.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life (the
// report's text cells load fonts).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// Notes of the tests kept in memory, merged by date only (a note of a
// voucher's day comes before it).
struct TentNote {
    Integer Account;
    TDateTime Date;
    std::string Text;
};
std::vector<TentNote> gEntireNotes;
const TentNote* gEntireNote = nullptr; // the note of the row being made
// The note cells ask the session's server for their text, as a cell's
// look-up does, on the session the lines are read on.
bool gEntireNotesBySession = false;

std::string NoteBySession(const std::string& vText) {
    std::unique_ptr<TkvcSQLCommand> command = vqeSession()->CreateCMD();
    command->SetSQLText("select ?Note::text || ''");
    kvFields::WriteAsString(command->Param("Note"), vText);
    return command->Execute(true) ? kvFields::ReadAsString(command->Fields()->Items(0)) : std::string();
}
std::vector<std::string> gEntireTrace;

class TtstNotesProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    std::string ClassName() const override { return "TtstNotesProvider"; }

protected:
    void DoInitLayouts(TpmrGroups* vGroups) override {
        if (vGroups->FindLayout("TstNote") != nullptr) return;
        vGroups->CreateLayout(
            "TstNotes", kvrClasses::LayoutClassOf<TpmrTextLayout>(), "TstNote",
            [](TkvrCell* vCell) {
                const std::string text = gEntireNote != nullptr ? gEntireNote->Text : std::string();
                vCell->SetAsString(gEntireNotesBySession ? NoteBySession(text) : text);
            },
            0,
            0, nullptr, {}, {}, "", "ملاحظة");
    }
    void DoStart() override { gEntireTrace.push_back("Start " + std::to_string(Index())); }
    void DoFinish() override { gEntireTrace.push_back("Finish " + std::to_string(Index())); }
    void DoInitAccountData(Integer vAccount) override {
        gEntireTrace.push_back("Account " + std::to_string(Index()) + " " + std::to_string(vAccount));
        FAccount = vAccount;
        FNext = 0;
        Advance();
    }
    void DoSectionFetch(TkvrFetch& vFetch) override {
        if (!vFetch.IsFirst()) {
            ++FNext;
            Advance();
        }
        if (FAccount == 0 || FNext >= gEntireNotes.size() || FAccount != Report()->BlockAccount()) {
            vFetch.AcceptMode = acmEof;
            return;
        }
        const TentNote& note = gEntireNotes[FNext];
        if (note.Date.Value > Report()->ItmDate().Value) {
            vFetch.AcceptMode = acmEof;
            return;
        }
        gEntireNote = &note;
        vFetch.ID = FAccount;
    }

private:
    void Advance() {
        while (FNext < gEntireNotes.size() && gEntireNotes[FNext].Account != FAccount)
            ++FNext;
    }
    Integer FAccount = 0;
    size_t FNext = 0;
};

class TtstQuietProvider : public TAccEntireProvider {
public:
    using TAccEntireProvider::TAccEntireProvider;
    std::string ClassName() const override { return "TtstQuietProvider"; }

protected:
    void DoInitAccountData(Integer /*vAccount*/) override { gEntireTrace.push_back("Quiet given an account"); }
};

TDateTime EntireDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

class vqaReportsEntireTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        FSaved = vqaReports::AccEntireProviders();
        vqaReports::AccEntireProviders().Clear();
        gEntireNotes.clear();
        gEntireTrace.clear();
        gEntireNote = nullptr;
        ASSERT_NE(LogIn(), nullptr);
    }
    void TearDown() override {
        vqaReports::AccEntireProviders() = FSaved;
        gEntireNote = nullptr;
        TEntireFirmTest::TearDown();
    }

    // The statement with these parameters, showing the account's code, the
    // prior balances, the lines and the notes.
    std::unique_ptr<TrepAccEntire> Statement(const std::vector<std::string>& vNames,
                                             const std::vector<TValue>& vValues) {
        auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("AccountsHeader", {"AccCode"});
        runner.Show("PriorBalance", {"PrrCur", "PrrDebit", "PrrCredit", "PrrCurDebit", "PrrCurCredit"});
        runner.Show("ItmDetails", {"VouID", "VouJournal", "ItmDebit", "ItmCredit", "ItmDoc", "Balance"});
        if (report->Sections()->Find("TtstNotesProvider") != nullptr) runner.Show("TtstNotesProvider", {"TstNote"});
        return report;
    }
    // One line per row: "H <code>", "P <currency> <debit> <credit> <cur debit> <cur credit>",
    // "V <voucher> <journal> <debit> <credit> <doc> = <balance>", "N <note>", "C ...".
    static std::vector<std::string> Lines(TpmrCustomReport& vReport) {
        std::vector<std::string> lines;
        for (const kvtest::TReportDumpRow& row : kvtest::TReportRunner::Read(vReport).Rows) {
            if (row.Section == "AccountsHeader")
                lines.push_back("H " + row.Cell("AccCode"));
            else if (row.Section == "PriorBalance")
                lines.push_back("P " + row.Cell("PrrCur") + " " + row.Cell("PrrDebit") + " " + row.Cell("PrrCredit") +
                                " " + row.Cell("PrrCurDebit") + " " + row.Cell("PrrCurCredit"));
            else if (row.Section == "ItmDetails")
                lines.push_back("V " + row.Cell("VouID").substr(8) + " " + row.Cell("VouJournal").substr(8) + " " +
                                row.Cell("ItmDebit") + " " + row.Cell("ItmCredit") + " " + row.Cell("ItmDoc") + " = " +
                                row.Cell("Balance"));
            else if (row.Section == "TtstNotesProvider")
                lines.push_back("N " + row.Cell("TstNote"));
        }
        return lines;
    }
    std::vector<std::string> Run(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
        std::unique_ptr<TrepAccEntire> report = Statement(vNames, vValues);
        report->Generate();
        return Lines(*report);
    }

    TAccEntireProviders FSaved;
};

using EntireLines = std::vector<std::string>;

TEST_F(vqaReportsEntireTest, BlocksFollowTheTreeAndLinesRunInDateJournalVoucherLineOrder) {
    for (const bool books : {false, true}) {
        SCOPED_TRACE(books ? "ShowBooks" : "no ShowBooks");
        const EntireLines lines = Run({"ShowBooks"}, {TValue::From(books)});
        // The book 10 prints nothing; V5 (journal 50) comes before V4 (60) on one day.
        const EntireLines expected = {
            "H 11",
            "V 01 10 1000 0  = 1000",
            "V 02 20 0 375  = 625",
            "V 03 40 120 0 ف-1 = 745",
            "V 03 40 80 0 ف-2 = 825",
            "V 05 50 0 30  = 795",
            "V 04 60 50 0  = 845",
            "V 06 80 10 0  = 855",
            "H 12",
            "H 2",
            "V 01 10 0 1000  = -1000",
            "V 02 20 375 0  = -625",
            "V 03 40 0 200  = -825",
            "V 05 50 30 0  = -795",
            "V 04 60 0 50  = -845",
            "V 06 80 0 10  = -855",
        };
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(vqaReportsEntireTest, TheRunningBalanceStartsAtZeroOrAtThePriorBalancesPerCurrency) {
    const std::vector<std::string> names = {"FromDate", "ToDate", "PriorBalance"};
    const TDateTime from = EntireDay(2026, 1, 1);
    const TDateTime to = EntireDay(2026, 12, 31);
    EXPECT_EQ(Run(names, {TValue::From(from), TValue::From(to), TValue::From(false)}),
              (EntireLines{"H 11", "V 03 40 120 0 ف-1 = 120", "V 03 40 80 0 ف-2 = 200", "V 05 50 0 30  = 170",
                           "V 04 60 50 0  = 220", "V 06 80 10 0  = 230", "H 12", "H 2", "V 03 40 0 200  = -200",
                           "V 05 50 30 0  = -170", "V 04 60 0 50  = -220", "V 06 80 0 10  = -230"}));
    // One prior row per currency the account had amounts in before 2026.
    EXPECT_EQ(Run(names, {TValue::From(from), TValue::From(to), TValue::From(true)}),
              (EntireLines{"H 11", "P ليرة 1000 0 1000 0", "P دولار 0 375 0 100", "V 03 40 120 0 ف-1 = 745",
                           "V 03 40 80 0 ف-2 = 825", "V 05 50 0 30  = 795", "V 04 60 50 0  = 845",
                           "V 06 80 10 0  = 855", "H 12", "H 2", "P ليرة 375 1000 375 1000", "V 03 40 0 200  = -825",
                           "V 05 50 30 0  = -795", "V 04 60 0 50  = -845", "V 06 80 0 10  = -855"}));
}

TEST_F(vqaReportsEntireTest, GroupedLinesSumAVouchersLikeLinesUnderTheLowestNumber) {
    auto report = Statement({"GroupAccount", "Account"}, {TValue::From(true), TValue::From(Integer(11))});
    report->Generate();
    const kvtest::TReportDump dump = kvtest::TReportRunner::Read(*report);
    std::vector<std::string> rows;
    for (const kvtest::TReportDumpRow* row : dump.Of({"ItmDetails"}))
        rows.push_back(row->Cell("VouID") + " " + row->Data("Number") + " " + row->Cell("ItmDebit") + " " +
                       row->Cell("ItmDoc") + " " + row->Data("Journal") + " " + row->Data("RefID") + " " +
                       row->Data("RefMun"));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "9000000001 1 1000  7000000010 501 30", "9000000002 1 0  7000000020 502 30",
                        "9000000003 1 200 ف-1 + ف-2 7000000040 503 30", "9000000005 1 0  7000000050 505 30",
                        "9000000004 1 50  7000000060 504 30", "9000000006 1 10  7000000080 506 30"}));
}

TEST_F(vqaReportsEntireTest, FromLastProcKeepsOnlyTheLinesAfterEachAccountsLastProcess) {
    Exec("delete from \"AccProcs\" where \"AcpsAccount\" = 20");
    // Account 11's last process (2026-06-30, id 70) precedes V6 of its day
    // (journal 80); account 20 has no process and shows no lines.
    EXPECT_EQ(Run({"FromLastProc"}, {TValue::From(true)}), (EntireLines{"H 11", "V 06 80 10 0  = 10", "H 12", "H 2"}));
}

TEST_F(vqaReportsEntireTest, ProviderRowsFallBetweenVouchersAndFlushBeforeTheNextAccount) {
    vqaReports::RegisterAccEntireProvider<TtstNotesProvider>();
    vqaReports::RegisterAccEntireProvider<TtstQuietProvider>();
    gEntireNotes = {{11, EntireDay(2025, 1, 1), "قبل كل شيء"},  {11, EntireDay(2026, 2, 5), "يوم السند الثالث"},
                    {11, EntireDay(2026, 3, 1), "آذار"},        {11, EntireDay(2026, 3, 2), "آذار ثانية"},
                    {11, EntireDay(2027, 1, 5), "بعد آخر سند"}, {12, EntireDay(2026, 5, 5), "حساب بلا قيود"}};
    const EntireLines lines = Run({"Account"}, {TValue::From(Integer(10))});
    const EntireLines expected = {"H 11",
                                  "N قبل كل شيء",
                                  "V 01 10 1000 0  = 1000",
                                  "V 02 20 0 375  = 625",
                                  "N يوم السند الثالث",
                                  "V 03 40 120 0 ف-1 = 745",
                                  "V 03 40 80 0 ف-2 = 825",
                                  "N آذار",
                                  "N آذار ثانية",
                                  "V 05 50 0 30  = 795",
                                  "V 04 60 50 0  = 845",
                                  "V 06 80 10 0  = 855",
                                  "N بعد آخر سند",
                                  "H 12",
                                  "N حساب بلا قيود"};
    EXPECT_EQ(lines, expected);
    // The quiet provider's section is not printed: it is never given an account.
    EXPECT_EQ(gEntireTrace, (std::vector<std::string>{"Start 0", "Account 0 11", "Account 0 12", "Finish 0"}));
}

// An account of many lines is read in parts by date, the later parts on
// further connections at once: the rows, their order, the running balances
// (also from the prior balances), the grouped lines and the providers' rows
// between the vouchers are those of one statement. A line without a date,
// which the order puts last, comes in the last part.
TEST_F(vqaReportsEntireTest, AnAccountReadInPartsByDateShowsTheRowsOfOneStatement) {
    vqaReports::RegisterAccEntireProvider<TtstNotesProvider>();
    gEntireNotes = {{11, EntireDay(2025, 1, 1), "قبل كل شيء"}, {11, EntireDay(2026, 2, 5), "يوم السند الثالث"},
                    {11, EntireDay(2026, 3, 2), "آذار ثانية"}, {11, EntireDay(2027, 1, 5), "بعد آخر سند"}};
    // Voucher 1 again, undated and reversed by 5: both its lines in one
    // statement, so that the voucher stays balanced.
    Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
         "\"ItmIsAuto\") select \"ItmMaster\", \"ItmNumber\" + 8, \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", null, "
         "\"ItmCur\", \"ItmEqu\", a.d, a.c, a.d, a.c, false from \"VouItems\" cross join lateral (select case when "
         "\"ItmDebit\" > 0 then 0 else 5 end d, case when \"ItmDebit\" > 0 then 5 else 0 end c) a where \"ItmMaster\" = "
         "9000000001");
    ASSERT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmAccount\" = 11 and \"ItmDate\" is null"), "1");
    const Integer saved = TrepAccEntire::PartedLines;
    const rtl::TScopeExit restore([saved]() noexcept { TrepAccEntire::PartedLines = saved; });
    const std::vector<std::pair<std::vector<std::string>, std::vector<TValue>>> cases = {
        {{"Account"}, {TValue::From(Integer(11))}},
        {{"Account", "FromDate", "PriorBalance"},
         {TValue::From(Integer(10)), TValue::From(EntireDay(2026, 1, 1)), TValue::From(true)}},
        {{"Account", "GroupAccount"}, {TValue::From(Integer(11)), TValue::From(true)}},
    };
    for (const auto& [names, values] : cases) {
        SCOPED_TRACE(names.back());
        TrepAccEntire::PartedLines = 1000000;
        std::unique_ptr<TrepAccEntire> whole = Statement(names, values);
        whole->Generate();
        EXPECT_EQ(whole->PartedAccounts(), 0);
        TrepAccEntire::PartedLines = 1;
        std::unique_ptr<TrepAccEntire> parted = Statement(names, values);
        parted->Generate();
        EXPECT_EQ(parted->PartedAccounts(), 1); // 12 has no lines
        EXPECT_EQ(Lines(*parted), Lines(*whole));
    }
    TrepAccEntire::PartedLines = 1;
    EXPECT_EQ(Run({"Account"}, {TValue::From(Integer(11))}),
              (EntireLines{"H 11", "N قبل كل شيء", "V 01 10 1000 0  = 1000", "V 02 20 0 375  = 625",
                           "N يوم السند الثالث", "V 03 40 120 0 ف-1 = 745", "V 03 40 80 0 ف-2 = 825",
                           "N آذار ثانية", "V 05 50 0 30  = 795", "V 04 60 50 0  = 845", "V 06 80 10 0  = 855",
                           "V 01 10 0 5  = 850", "N بعد آخر سند"}));
}

// The parts' lines are read as the server sends them, the first part on the
// session's connection: a cell that asks the session's server while the
// first part is still coming gets its answer, and the rows are those of one
// statement.
TEST_F(vqaReportsEntireTest, ACellAskingTheSessionWhileTheLinesStreamGetsItsAnswer) {
    vqaReports::RegisterAccEntireProvider<TtstNotesProvider>();
    gEntireNotes = {{11, EntireDay(2025, 1, 1), "قبل كل شيء"}, {11, EntireDay(2025, 1, 2), "بعد السند الأول"},
                    {11, EntireDay(2026, 3, 2), "آذار ثانية"}, {11, EntireDay(2027, 1, 5), "بعد آخر سند"}};
    const Integer saved = TrepAccEntire::PartedLines;
    const rtl::TScopeExit restore([saved]() noexcept {
        TrepAccEntire::PartedLines = saved;
        gEntireNotesBySession = false;
    });
    const std::vector<std::string> names = {"Account"};
    const std::vector<TValue> values = {TValue::From(Integer(11))};
    TrepAccEntire::PartedLines = 1000000;
    const EntireLines whole = Run(names, values);
    TrepAccEntire::PartedLines = 1;
    gEntireNotesBySession = true;
    std::unique_ptr<TrepAccEntire> parted = Statement(names, values);
    parted->Generate();
    EXPECT_EQ(parted->PartedAccounts(), 1);
    EXPECT_EQ(Lines(*parted), whole);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), "N بعد السند الأول"), 1);
}

// A voucher another user commits while an account is read in parts is in
// none of them: every part reads the snapshot the first one took, and the
// statement is that of the data before the commit, row for row. The next
// statement shows the new lines.
TEST_F(vqaReportsEntireTest, AVoucherCommittedWhileThePartsAreReadIsInNoneOfThem) {
    const Integer saved = TrepAccEntire::PartedLines;
    const rtl::TScopeExit restore([saved]() noexcept {
        TrepAccEntire::PartedLines = saved;
        vqaClasses::TAccSharedSnapshot::OnExported = nullptr;
    });
    const std::vector<std::string> names = {"Account"};
    const std::vector<TValue> values = {TValue::From(Integer(11))};
    TrepAccEntire::PartedLines = 1000000;
    const EntireLines before = Run(names, values);
    TrepAccEntire::PartedLines = 1;
    // One line in the first part (the session's connection), one in the
    // last (a further one), committed on a connection of their own.
    Integer commits = 0;
    vqaClasses::TAccSharedSnapshot::OnExported = [this, &commits]() {
        if (commits++ > 0) return;
        Voucher(11, 91, "2025-03-10", {{11, "7", "0"}, {20, "0", "7"}});
        Voucher(12, 92, "2026-06-30", {{11, "0", "3"}, {20, "3", "0"}});
    };
    std::unique_ptr<TrepAccEntire> parted = Statement(names, values);
    parted->Generate();
    EXPECT_EQ(parted->PartedAccounts(), 1);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Lines(*parted), before);
    vqaClasses::TAccSharedSnapshot::OnExported = nullptr;
    const EntireLines after = Run(names, values);
    EXPECT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmMaster\" in (9000000011, 9000000012)"), "4");
}

TEST_F(vqaReportsEntireTest, AProviderRegisteredTwicePrintsTwiceInSectionsOfItsOwn) {
    vqaReports::RegisterAccEntireProvider<TtstNotesProvider>();
    vqaReports::RegisterAccEntireProvider<TtstNotesProvider>();
    gEntireNotes = {{12, EntireDay(2026, 5, 5), "مرتين"}};
    std::unique_ptr<TrepAccEntire> report = Statement({"Account"}, {TValue::From(Integer(12))});
    ASSERT_EQ(report->Providers()->Count(), 2);
    for (Int64 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TAccEntireProvider* provider = report->Providers()->Items(i);
        EXPECT_EQ(provider->Index(), Integer(i));
        EXPECT_EQ(provider->Section()->ID(), Integer(10004 + i));
        EXPECT_EQ(provider->Section()->ParentSections(), report->ItmSection()->Sections());
        EXPECT_EQ(provider->Section()->LoopWay(), slCustom);
    }
    EXPECT_EQ(report->Providers()->Find<TtstNotesProvider>(), report->Providers()->Items(0));
    EXPECT_EQ(report->Providers()->Find<TtstQuietProvider>(), nullptr);
    // The second section gets a design row of its own.
    auto* rows = static_cast<TpmrDesignRows*>(report->Providers()->Items(1)->Section()->DesignRows());
    report->Groups()->FindLayout("TstNote")->CreateDesignCell(rows->Add(), true);
    report->Generate();
    EXPECT_EQ(Lines(*report), (EntireLines{"H 12", "N مرتين", "N مرتين"}));
}

TEST_F(vqaReportsEntireTest, TheCurrencyTotalsFollowTheLinesOfEveryAccount) {
    auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(Integer(11))}));
    kvtest::TReportRunner runner(*report);
    runner.Show("CurrencyDetails", {"CurName", "CurDebit", "CurCredit", "CurLocalBalance"});
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> rows;
    for (const kvtest::TReportDumpRow* row : dump.Of({"CurrencyDetails"}))
        rows.push_back(row->Cell("CurName") + " " + row->Cell("CurDebit") + " " + row->Cell("CurCredit") + " " +
                       row->Cell("CurLocalBalance"));
    EXPECT_EQ(rows, (std::vector<std::string>{"ليرة 1260 30 1230", "دولار 0 100 -375"}));
}

} // namespace

namespace {

TEST_F(vqaReportsEntireTest, AVoucherLineDescriptorShowsTheValueOfItsOwnLine) {
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (901, 'رقم الشحنة', "
         "0, '{VouItems}')");
    Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
         "values ('VouItems', 9000000003, 2, 901, 'ش-77')");
    auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(Integer(11))}));
    kvtest::TReportRunner runner(*report);
    runner.Show("ItmDetails", {"VouID", "ItmDoc", "Dcv901VouItems"});
    // As a loaded design lists the layouts its cells show.
    report->DesignLayouts()->Add(report->Groups()->FindLayout("Dcv901VouItems"));
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> rows;
    for (const kvtest::TReportDumpRow* row : dump.Of({"ItmDetails"}))
        rows.push_back(row->Cell("VouID").substr(8) + " " + row->Cell("ItmDoc") + " " + row->Cell("Dcv901VouItems"));
    EXPECT_EQ(rows, (std::vector<std::string>{"01  ", "02  ", "03 ف-1 ", "03 ف-2 ش-77", "05  ", "04  ", "06  "}));
}

} // namespace

namespace {

TEST_F(vqaReportsEntireTest, TheUserFilterReadsTheUserOfEachVouchersSession) {
    const std::string user = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'");
    Exec("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (8000000001, " + user + ")");
    Exec("update \"Vouchers\" set \"VouSession\" = 8000000001 where \"VouID\" in (9000000002, 9000000005)");
    EXPECT_EQ(
        Run({"Account", "User"}, {TValue::From(Integer(11)), TValue::From(static_cast<Integer>(std::stoi(user)))}),
        (EntireLines{"H 11", "V 02 20 0 375  = -375", "V 05 50 0 30  = -405"}));
}

} // namespace

namespace {

// The voucher and line layouts whose columns the lines statement selects only
// when a cell shows them.
const std::vector<std::string> kShownOnlyLayouts = {
    "VouID",     "VouJurMunNumber", "JurDate",   "VouDate",       "VouNote",      "VouDoc", "VouIsHold", "VouDebit",
    "VouCredit", "VouCreateDate",   "ItmBranch", "ItmSubAccount", "ItmAccDealer", "ItmEqu", "ItmNote",   "ItmDoc"};

// Each row's texts of the layouts, "|"-joined, in report order.
std::vector<std::string> EntireCellTexts(const kvtest::TReportDump& vDump, const std::vector<std::string>& vLayouts) {
    std::vector<std::string> rows;
    for (const kvtest::TReportDumpRow* row : vDump.Of({"ItmDetails"})) {
        std::string text = row->Cell("VouJournal");
        for (const std::string& layout : vLayouts)
            text += "|" + row->Cell(layout);
        rows.push_back(text);
    }
    return rows;
}

TEST_F(vqaReportsEntireTest, ALineColumnIsReadWhenACellShowsItAndLeftOutOfTheStatementWhenNoneDoes) {
    const auto statement = [](const std::vector<std::string>& vLayouts) {
        auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(Integer(11))}));
        kvtest::TReportRunner runner(*report);
        std::vector<std::string> shown = {"VouJournal"};
        shown.insert(shown.end(), vLayouts.begin(), vLayouts.end());
        shown.push_back("Balance");
        runner.Show("ItmDetails", shown);
        return report;
    };
    std::unique_ptr<TrepAccEntire> all = statement(kShownOnlyLayouts);
    all->Generate();
    const kvtest::TReportDump allDump = kvtest::TReportRunner::Read(*all);
    ASSERT_EQ(allDump.Of({"ItmDetails"}).size(), 7U);
    // The fixture's lines carry notes and journal numbers, so a column read
    // from the wrong place would show.
    EXPECT_NE(EntireCellTexts(allDump, {"VouNote"}), EntireCellTexts(allDump, {"VouJurMunNumber"}));

    for (const std::string& layout : kShownOnlyLayouts) {
        SCOPED_TRACE(layout);
        std::unique_ptr<TrepAccEntire> one = statement({layout});
        one->Generate();
        EXPECT_EQ(EntireCellTexts(kvtest::TReportRunner::Read(*one), {layout}), EntireCellTexts(allDump, {layout}));
    }

    // Showing none of them, the statement selects none of the voucher's and
    // journal's own columns, and still runs the balance.
    std::unique_ptr<TrepAccEntire> bare = statement({});
    const std::string sql = bare->MakeItmSQL().MakeSelectSQL().str();
    for (const char* column : {"\"VouNote\"", "\"VouDoc\"", "\"VouDate\"", "\"VouCreateDate\"", "\"JurMunNumber\"",
                               "\"JurDate\"", "\"VouIsHold\""})
        EXPECT_EQ(sql.find(column), std::string::npos) << column << " in " << sql;
    bare->Generate();
    const kvtest::TReportDump bareDump = kvtest::TReportRunner::Read(*bare);
    ASSERT_FALSE(bareDump.Of({"ItmDetails"}).empty());
    EXPECT_EQ(bareDump.Of({"ItmDetails"}).back()->Cell("Balance"), allDump.Of({"ItmDetails"}).back()->Cell("Balance"));
}

// The account's own sums (its header's balance cells) take a statement over
// all its lines that the running balance does not need: it runs only when a
// cell shows one of them.
TEST_F(vqaReportsEntireTest, TheAccountsBalancesAreAskedOnlyWhenACellShowsOne) {
    const auto statement = [](const std::vector<std::string>& vHeader) {
        auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(Integer(11))}));
        kvtest::TReportRunner runner(*report);
        runner.Show("AccountsHeader", vHeader);
        runner.Show("ItmDetails", {"VouID", "Balance"});
        return report;
    };
    const auto lastBalance = [](const kvtest::TReportDump& vDump) {
        const auto lines = vDump.Of({"ItmDetails"});
        return lines.empty() ? std::string("no lines") : lines.back()->Cell("Balance");
    };

    std::unique_ptr<TrepAccEntire> shown = statement({"AccCode", "AccBalance"});
    shown->Generate();
    const kvtest::TReportDump shownDump = kvtest::TReportRunner::Read(*shown);
    ASSERT_EQ(shownDump.Of({"AccountsHeader"}).size(), 1U);
    // Without a date or a prior balance, the account's balance is where its
    // running balance ends.
    EXPECT_EQ(shownDump.Of({"AccountsHeader"}).front()->Cell("AccBalance"), lastBalance(shownDump));

    // Only the balances' statement reads the kinds' view: with it gone, the
    // statement without a balance cell still runs, and the one with a balance
    // cell fails.
    // (The firm database is this test's own.)
    Exec("alter view \"viewMuniments\" rename to \"viewMunimentsAway\"");
    std::unique_ptr<TrepAccEntire> bare = statement({"AccCode"});
    bare->Generate();
    const kvtest::TReportDump bareDump = kvtest::TReportRunner::Read(*bare);
    EXPECT_EQ(bareDump.Of({"ItmDetails"}).size(), shownDump.Of({"ItmDetails"}).size());
    EXPECT_EQ(lastBalance(bareDump), lastBalance(shownDump));
    std::unique_ptr<TrepAccEntire> again = statement({"AccCode", "AccBalance"});
    EXPECT_ANY_THROW(again->Generate());
    Exec("alter view \"viewMunimentsAway\" rename to \"viewMuniments\"");
}

} // namespace
