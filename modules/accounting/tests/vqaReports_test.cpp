// The accounting report base and the trial balance on a firm database of the
// test PostgreSQL with the accounting schema, run headless through the
// report runner of testing/: one chart with books three levels deep, an
// empty book, an account without lines, one that balances to zero, a debit
// account with a credit balance, vouchers over 2023 and 2024 in two
// currencies, and two financial periods.
#include "modules/accounting/reports/vqaReports.h"

#include "modules/accounting/tests/vqaBalancedLines.h"
#include "modules/accounting/tests/vqaTestFirm.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrScripts.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvReportRunner.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;
using vqetest::Exec;
using vqetest::Scalar;
using ParamsPtr = std::shared_ptr<IMiscParams>;

// Spares the tests the casts to the narrower type that EncodeDate takes.
TDateTime RepDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

// A filter kind of the given name and id, as the accounting and core screens register theirs.
template <const char* KindName, Integer KindID> class TRepTestFilter : public TSQLCustomDataFilter {
public:
    // Puts the kind behind a fixed prefix, so the kind "Cycle" is created under
    // "TRepTestFilterCycle". The test cases spell these class names out, and both have to change
    // together.
    std::string ClassName() const override { return std::string("TRepTestFilter") + KindName; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& vData) const override {
        // The name is what a report's filter list is searched by: Find("Cycle") finds the filter
        // whatever its class is called.
        vData.Name = KindName;
        vData.FilterID = KindID;
    }
};
// The names are arrays of static storage because a string literal cannot be a template argument.
constexpr char sRepCycle[] = "Cycle";
constexpr char sRepFromDate[] = "FromDate";
constexpr char sRepToDate[] = "ToDate";
constexpr char sRepDate[] = "Date";
using TRepCycleFilter = TRepTestFilter<sRepCycle, 39>;
using TRepFromDateFilter = TRepTestFilter<sRepFromDate, 9391>;
using TRepToDateFilter = TRepTestFilter<sRepToDate, 9392>;
using TRepDateFilter = TRepTestFilter<sRepDate, 9393>;

// SetUp calls this for each test, but the static's initializer runs once in the process, so the
// four classes are registered a single time.
void RepRegisterFilters() {
    static const bool registered = [] {
        prmSQL::RegisterSQLFilters<TRepCycleFilter, TRepFromDateFilter, TRepToDateFilter, TRepDateFilter>();
        return true;
    }();
    (void)registered;
}

// The object text of a filter list holding one filter of that class.
std::string RepFilterText(const std::string& vClassName, const std::string& vData) {
    // The class must have been registered by RepRegisterFilters, since the filter is created from
    // its name and used at once. The list takes the filter over and turns it into the text that
    // the "Filters" parameter expects.
    TvqlFilterDataList list;
    std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(vClassName);
    filter->SetDataString(vData);
    list.Add(std::move(filter));
    return list.GetAsString();
}

// A printing report: never tied to the period.
class TrepTestAccPrint : public TrepAccBalances {
public:
    using TrepAccBalances::TrepAccBalances;
    // The "Print" in the returned name is what matters here: the period test uses this class as
    // the printing report and expects no period to be forced on it.
    std::string ClassName() const override { return "TrepTestAccPrint"; }
};
const TpmrReportTable repTestAccPrintTable("TrepTestAccPrint", &TpmrCustomReport::Table);

// A voucher-line report printing its per-currency totals after its lines,
// as the voucher-line reports do: the lines the standard filters keep,
// each added by the per-currency rule.
class TrepTestCurrencies : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    // Start reads the lines into FLines, DetailFetch hands them out one at a time and adds each to
    // the per-currency totals, and the currency section prints those totals after the details. The
    // totals are thus complete only when the last line has been fetched.
    std::string ClassName() const override { return "TrepTestCurrencies"; }

    void DetailFetch(TkvrFetch& Fetch) override {
        // Step moves FLine on and ends the section once the lines are used up, so FLine is a valid
        // index below; with no lines nothing is added.
        if (!Fetch.Step(FLine, static_cast<Integer>(FLines.size()))) return;
        const TLine& line = FLines[static_cast<size_t>(FLine)];
        AddCurBalance(line.Local, line.Cur, line.Amounts);
    }

protected:
    void DoInitSections(TkvrSections* ASections) override {
        TCustomVoucherReport::DoInitSections(ASections);
        // The base's sections come first, then this one is registered and handed to the base as
        // its currency section. Its rows come from the inherited CurrenciesFetch, which reads the
        // totals DetailFetch has built.
        SetCurSection(ASections->RegisterSection(
            "CurrencyDetails", "تفصيل العملات", sciDetails, 10001, [this](TkvrFetch& Fetch) { CurrenciesFetch(Fetch); },
            slwAuto));
    }
    void DoInitLayouts(TpmrGroups* AGroups) override {
        TCustomVoucherReport::DoInitLayouts(AGroups);
        RegisterCurrenciesLayout(AGroups);
    }
    void Start() override {
        TCustomVoucherReport::Start();
        // Emptied before reading, so that a second run of the same report does not count the lines
        // twice.
        FLines.clear();
        TvqaGather gather("VouItems");
        // The order of the names is the order of the result's columns: 0 and 1 make the local
        // balance, 2 and 3 the balance in the line's currency, and 4 is the currency. A name
        // inserted in between would shift the indexes used in the loop below.
        for (const char* name : {"ItmDebit", "ItmCredit", "ItmCurDebit", "ItmCurCredit", "ItmCur"})
            gather.RegisterField(TSQLName(name));
        gather.RegisterJoin("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"");
        // Applied after the join, so the report's conditions become part of the same query and
        // only the lines they keep reach the totals.
        ApplyParams(gather);
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*Transaction());
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            FLines.push_back({TBalance(kvFields::ReadAsCurrency(command->Fields()->Items(0)),
                                       kvFields::ReadAsCurrency(command->Fields()->Items(1))),
                              TBalance(kvFields::ReadAsCurrency(command->Fields()->Items(2)),
                                       kvFields::ReadAsCurrency(command->Fields()->Items(3))),
                              kvFields::ReadAsInteger(command->Fields()->Items(4))});
    }

private:
    // One voucher line reduced to what the totals need: its debit and credit in the local
    // currency, the same in its own currency, and that currency's id.
    struct TLine {
        TBalance Local;
        TBalance Amounts;
        Integer Cur = 0;
    };
    std::vector<TLine> FLines;
    Integer FLine = 0;
};
const TpmrReportTable repTestCurrenciesTable("TrepTestCurrencies", &TpmrCustomReport::Table);

// A report that reads the stored account totals, as the hotel's reports do.
class TrepTestAccTotals : public TrepAccBalances {
public:
    using TrepAccBalances::TrepAccBalances;
    std::string ClassName() const override { return "TrepTestAccTotals"; }

protected:
    // Switches on the cells of the stored totals, such as ActDebit, which a plain trial balance
    // does not offer.
    bool UseAccTotals() const override { return true; }
};
const TpmrReportTable repTestAccTotalsTable("TrepTestAccTotals", &TpmrCustomReport::Table);

// The info panel events, as the listening windows receive them.
class TRepInfoListener : public IEventer {
public:
    // Keeps name and parameters as one text, so a test can compare the whole sequence of events.
    // An event without parameters is kept as its name and a blank. The handled flag is left as it
    // came.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        Events.push_back(EventName + " " + (Params != nullptr ? Params->GetText() : std::string()));
    }
    std::vector<std::string> Events;
};

// The chart (ids, codes, parents):
//   100 "1" book الأصول                        (top)
//     110 "11" book النقدية
//       111 "111" الصندوق (type debit, final 200)    180
//       112 "112" البنك (department 1001)              60 (16 USD)
//     120 "12" book العملاء
//       121 "121" شركة النور (a contact)               10
//     130 "13" book المقاصة                             0 (50 - 50)
//       131 "131" مقاصة أولى                            50
//       132 "132" مقاصة ثانية                          -50
//     140 "14" book فارغ                          no lines
//   200 "4" المبيعات                                   -100
//   300 "5" حساب بلا حركة                         no lines
//   400 "6" حساب متوازن                   80 debit, 80 credit
//   210 "7" مسحوبات (type debit)                      -150
// Vouchers from March 2023 to July 2024; periods 2023 (1) and 2024 (2).
class TvqaReportsTest : public ::testing::Test {
protected:
    // Builds the firm anew for each test. The order matters: the database and its administrator
    // connection come first, then the chart, currencies, document type and periods, and last the
    // vouchers, whose lines refer to all of these. Tests that need more data add it before they
    // log in.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        RepRegisterFilters();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TAccAgent>("TAccAgent");
        // The clerk is the ordinary user of the tests, for rules that do not apply to the
        // administrator. The password is stored hashed, while LogIn gives the plain text.
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
            "('محاسب', 'clerk', false, '" +
            vqeSessions::HashPassword("pw") + "')");
        Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة', 0)");
        // Account 310, "9", is not part of the chart drawn above: it takes the other side of
        // vouchers that name only some accounts. Over all vouchers it gets 150 debit and 150
        // credit, which is why it appears among the accounts of zero balance.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
            "\"ElmDepartment\", \"AccType\", \"AccFinal\", \"AccIsContact\") values "
            "(100, 'الأصول', '1', true, null, null, null, null, false), "
            "(110, 'النقدية', '11', true, 100, null, null, null, false), "
            "(111, 'الصندوق', '111', false, 110, null, 1, 200, false), "
            "(112, 'البنك', '112', false, 110, 1001, null, null, false), "
            "(120, 'العملاء', '12', true, 100, null, null, null, false), "
            "(121, 'شركة النور للتجارة', '121', false, 120, null, null, null, true), "
            "(130, 'المقاصة', '13', true, 100, null, null, null, false), "
            "(131, 'مقاصة أولى', '131', false, 130, null, null, null, false), "
            "(132, 'مقاصة ثانية', '132', false, 130, null, null, null, false), "
            "(140, 'فارغ', '14', true, 100, null, null, null, false), "
            "(200, 'المبيعات', '4', false, 0, null, null, null, false), "
            "(300, 'حساب بلا حركة', '5', false, 0, null, null, null, false), "
            "(400, 'حساب متوازن', '6', false, 0, null, null, null, false), "
            "(210, 'مسحوبات', '7', false, 0, null, 1, null, false), "
            "(310, 'حساب مقابل', '9', false, 0, null, null, null, false)");
        // Any currencies already there are removed, so that exactly the ids 1 and 2 exist. Tests
        // count on this: the totals array has three entries, and there is no rate cell for a third
        // currency.
        Run("delete from \"Currencies\"");
        Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
            "\"CurEqu\") values (1, 'ليرة', 'SYP', 'قرش', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.80)");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values "
            "(30, 'سند قيد', 0, '{\"Options\": {}}')");
        Run("insert into \"AccCycles\" (\"AccyID\", \"AccyName\", \"AccyCode\") values "
            "(1, 'السنة المالية 2023', '2023'), (2, 'السنة المالية 2024', '2024')");
        Voucher(5000000001LL, "2023-03-10", {{111, "100", "0"}, {200, "0", "100"}});
        // The one line in dollars: 16 dollars booked as 60 pounds, a rate of 3.75. It differs from
        // the currency's 3.80, so a test can tell the booked rate from the current one.
        Voucher(5000000002LL, "2023-11-05", {{112, "60", "0", 2, "16", "0"}});
        Voucher(5000000003LL, "2024-02-01", {{111, "80", "0"}, {121, "10", "0"}});
        Voucher(5000000004LL, "2024-05-20", {{131, "50", "0"}, {132, "0", "50"}});
        Voucher(5000000005LL, "2024-06-01", {{400, "80", "0"}, {400, "0", "80"}});
        Voucher(5000000006LL, "2024-07-15", {{210, "0", "150"}});
    }
    // The core's session list outlives the test object, so it is emptied here, before the firm's
    // database object is destroyed.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    void Run(const std::string& vSQL) { Exec(*Admin, vSQL); }

    // A session of the core's list logged in as vLogin, with its accounting agent open.
    void LogIn(const std::string& vLogin = vqetest::sAdminName) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        // Any other login takes over the administrator's connection parameters and replaces only
        // the name and the password.
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The pointer is taken before the list becomes the owner. Session is therefore only
        // borrowed and must not be used once the list has been cleared.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(params));
        ASSERT_NE(vqaClasses::AccAgent(), nullptr);
    }

    // The amounts are number texts placed into the SQL as they stand. A line in pounds names only
    // debit and credit; the dollar line {112, "60", "0", 2, "16", "0"} adds its currency and the
    // amounts in it.
    struct TLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
        Integer Cur = 1;
        const char* CurDebit = nullptr; // the base amounts when null
        const char* CurCredit = nullptr;
    };
    // Stores the voucher first, because its lines need the journal number the database returns for
    // it. The ids used are above the 32-bit range on purpose of the type: they need Int64
    // throughout.
    void Voucher(Int64 vID, const std::string& vDate, const std::vector<TLine>& vLines) {
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\") values (" +
                std::to_string(vID) + ", 30, '" + vDate + "', false) returning \"VouJournal\"");
        Integer number = 0;
        // The lines in one statement, with the other side of a voucher that
        // means only some accounts' lines on account 310: it balances when it is stored.
        std::string values;
        // Lines are numbered from 0 in the order given. The rate column is 1 for each line, the
        // dollar line too, so the 3.75 that the currency totals show comes from the amounts, 60 /
        // 16, and not from this column.
        for (const TLine& line : vLines) {
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", 30, " + std::to_string(line.Account) + ", " + journal + ", '" +
                      vDate + "', " + std::to_string(line.Cur) + ", 1, " +
                      (line.CurDebit != nullptr ? line.CurDebit : line.Debit) + ", " +
                      (line.CurCredit != nullptr ? line.CurCredit : line.Credit) + ", " + line.Debit + ", " +
                      line.Credit + ", false)";
        }
        // For the bank's debit of 60 this adds a credit of 60 on account 310, in pounds. A voucher
        // that balances by itself, such as the sale of 100, gets no amount there.
        Run(vqatest::BalancedLinesSQL(
            "\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
            "\"ItmCredit\", \"ItmIsAuto\"",
            values, 310));
    }

    // A trial balance with the Boolean options named true.
    static std::unique_ptr<TrepAccBalances> Balances(const std::vector<std::string>& vOn,
                                                     const std::vector<std::pair<std::string, Integer>>& vNumbers = {}) {
        // The parameters start out empty, and an option not named stays unset, which counts as
        // off: with no option at all the trial balance lists nothing.
        ParamsPtr params = prmClasses::MakeParams();
        for (const std::string& name : vOn)
            params->GetParam(name)->SetAsBoolean(true);
        for (const auto& [name, value] : vNumbers)
            params->GetParam(name)->SetAsInteger(value);
        return rtl::New<TrepAccBalances>(params);
    }
    // The ids (Serial) of the rows of a trial balance, joined by ",".
    static std::string Listed(const kvtest::TReportDump& vDump) {
        // A locked row gets an "L" behind its id, so "100,110L" is the top book followed by a
        // locked book below it. An empty text means that no row was listed.
        std::string ids;
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"})) {
            if (!ids.empty()) ids += ",";
            ids += row->Data("Serial");
            if (row->Locked) ids += "L";
        }
        return ids;
    }

    // Members are destroyed in reverse order, so the administrator's connection closes before the
    // database object it belongs to goes away.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
};

// ---- the trial balance ------------------------------------------------------------------------

TEST_F(TvqaReportsTest, TheTrialBalanceListsTheAccountsItsOptionsChoose) {
    LogIn();
    struct TCase {
        const char* Name;
        std::vector<std::string> On;
        std::vector<std::pair<std::string, Integer>> Numbers;
        const char* Listed; // Serial ids in tree order, "L" for a locked row
    } const cases[] = {
        {"nothing chosen lists no account", {}, {}, ""},
        {"ShowZero alone: debit equal to credit, not an account without lines", {"ShowZero"}, {}, "400,310"},
        {"ShowEmpty alone: the leaf without lines", {"ShowEmpty"}, {}, "300"},
        {"ShowDebit", {"ShowDebit"}, {}, "111,112,121,131"},
        {"ShowCredit", {"ShowCredit"}, {}, "132,200,210"},
        {"ShowDebit and ShowCredit: every leaf with a balance, no book",
         {"ShowDebit", "ShowCredit"},
         {},
         "111,112,121,131,132,200,210"},
        {"ShowHasBalance", {"ShowHasBalance"}, {}, "111,112,121,131,132,200,210"},
        {"ShowBooks alone: the books with lines below them, locked below the top",
         {"ShowBooks"},
         {},
         "100,110L,120L,130L"},
        {"ShowBooks and ShowEmpty: every book, and the empty leaf",
         {"ShowBooks", "ShowEmpty"},
         {},
         "100,110L,120L,130L,140L,300"},
        {"AccLevel 2 keeps the levels below 2", {"ShowDebit", "ShowCredit"}, {{"AccLevel", 2}}, "200,210"},
        {"AccLevel 2 with the books", {"ShowBooks", "ShowDebit", "ShowCredit"}, {{"AccLevel", 2}},
         "100,110L,120L,130L,200,210"},
        {"AccLevel 0 keeps all levels", {"ShowDebit"}, {{"AccLevel", 0}}, "111,112,121,131"},
        {"IsContact", {"ShowDebit", "ShowCredit", "IsContact"}, {}, "121"},
        {"the core's Department", {"ShowDebit", "ShowCredit"}, {{"Department", 1001}}, "112"},
        {"AccFinal", {"ShowDebit", "ShowCredit"}, {{"AccFinal", 200}}, "111"},
    };
    // Each case gets a fresh report on the same data. Levels count from 0 at the top: AccLevel 2
    // keeps book 100 (level 0) and book 110 (level 1) but drops account 111 (level 2). The ids
    // follow the codes, not the numbers, so 400 ("6") comes before 310 ("9").
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TrepAccBalances> report = Balances(c.On, c.Numbers);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode"});
        EXPECT_EQ(Listed(runner.Run()), c.Listed);
    }
}

TEST_F(TvqaReportsTest, TheTrialBalanceRowsCarryTheAccountAndItsBalances) {
    LogIn();
    // ShowDebit is left out, so accounts such as the cash, 180 debit, have no row of their own,
    // yet their amounts are still in the books above them.
    std::unique_ptr<TrepAccBalances> report = Balances({"ShowBooks", "ShowCredit", "ShowZero"});
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode", "AccName", "AccParent", "AccDebit", "AccCredit", "AccBalance",
                           "AccParentPercent"});
    const kvtest::TReportDump dump = runner.Run();
    // A cell prints as text@data, the data being an account or currency id. Book 100 adds up the
    // leaves below it: debit 180 + 60 + 10 + 50 = 300, credit 50, balance 250. Book 110 then has
    // 240 / 250 = 96 percent and book 120 has 10 / 250 = 4. A top account is 100 percent of
    // itself, but one with a balance of 0 has an empty share.
    EXPECT_EQ(dump.Text({"Detail"}, {"Serial", "Color"}),
              "Detail #0 | AccCode=1@100 | AccName=الأصول@100 | AccParent= | AccDebit=300 | AccCredit=50 | "
              "AccBalance=250@1 | AccParentPercent=100 | Serial=100 | Color=15658734\n"
              "Detail #0 locked | AccCode=11@110 | AccName=النقدية@110 | AccParent=1 – الأصول@100 | AccDebit=240 | "
              "AccCredit=0 | AccBalance=240@1 | AccParentPercent=96 | Serial=110 | Color=15658734\n"
              "Detail #0 locked | AccCode=12@120 | AccName=العملاء@120 | AccParent=1 – الأصول@100 | AccDebit=10 | "
              "AccCredit=0 | AccBalance=10@1 | AccParentPercent=4 | Serial=120 | Color=15658734\n"
              "Detail #0 locked | AccCode=13@130 | AccName=المقاصة@130 | AccParent=1 – الأصول@100 | AccDebit=50 | "
              "AccCredit=50 | AccBalance=0@1 | AccParentPercent=0 | Serial=130 | Color=15658734\n"
              "Detail #0 locked | AccCode=132@132 | AccName=مقاصة ثانية@132 | AccParent=13 – المقاصة@130 | "
              "AccDebit=0 | AccCredit=50 | AccBalance=-50@1 | AccParentPercent=0 | Serial=132 | Color=536870911\n"
              "Detail #0 | AccCode=4@200 | AccName=المبيعات@200 | AccParent= | AccDebit=0 | AccCredit=100 | "
              "AccBalance=-100@1 | AccParentPercent=100 | Serial=200 | Color=536870911\n"
              "Detail #0 | AccCode=6@400 | AccName=حساب متوازن@400 | AccParent= | AccDebit=80 | AccCredit=80 | "
              "AccBalance=0@1 | AccParentPercent= | Serial=400 | Color=536870911\n"
              "Detail #0 | AccCode=7@210 | AccName=مسحوبات@210 | AccParent= | AccDebit=0 | AccCredit=150 | "
              "AccBalance=-150@1 | AccParentPercent=100 | Serial=210 | Color=536870911\n"
              "Detail #0 | AccCode=9@310 | AccName=حساب مقابل@310 | AccParent= | AccDebit=150 | AccCredit=150 | "
              "AccBalance=0@1 | AccParentPercent= | Serial=310 | Color=536870911\n")
        << "book rows light grey (0xEEEEEE), the others without a colour";
}

// The books' names and codes are read for a design that shows an account's
// parent, which then names its book though the books' rows are not listed.
TEST_F(TvqaReportsTest, TheBooksAreReadOnlyForADesignThatShowsTheParent) {
    LogIn();
    const struct {
        std::vector<std::string> Cells;
        bool Books;
        std::string Shown;
    } cases[] = {
        {{"AccCode", "AccParent"}, true, "AccCode=111@111 | AccParent=11 – النقدية@110"},
        {{"AccCode", "AccName"}, false, "AccCode=111@111 | AccName=الصندوق@111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cells.back());
        std::unique_ptr<TrepAccBalances> report = Balances({"ShowDebit", "ShowCredit"});
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", c.Cells);
        const std::string text = runner.Run().Text({"Detail"}, {});
        EXPECT_NE(text.find(c.Shown), std::string::npos) << text;
        // Looks at the array and not only at the printed text, so the second case shows that the
        // books were not even read.
        EXPECT_EQ(!report->ElmBooksArr.empty(), c.Books);
    }
}

TEST_F(TvqaReportsTest, TheShareOfTheParentsBalance) {
    LogIn();
    std::unique_ptr<TrepAccBalances> report = Balances({"ShowBooks", "ShowDebit", "ShowCredit"});
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode", "AccParentPercent"});
    // The share is the account's balance over its parent's. Under a parent whose balance is 0 it
    // is 0 instead of a division by zero, as for accounts 131 and 132, whose 50 and -50 cancel
    // out.
    const kvtest::TReportDump dump = runner.Run();
    struct TCase {
        const char* Code;
        const char* Percent;
    } const cases[] = {
        {"1", "100"},     // a top account of 250
        {"112", "25"},    // 60 under a parent of 240
        {"111", "75"},    // 180 under 240
        {"131", "0"},     // under a parent of balance 0
        {"132", "0"},     // the same
        {"121", "100"},   // all of its parent's 10
        {"4", "100"},     // a top account's share of a credit balance
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        // Reset for each code, so a row missing from the list fails the case instead of passing on
        // the row found before.
        const kvtest::TReportDumpRow* found = nullptr;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->Cell("AccCode") == c.Code) found = row;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Cell("AccParentPercent"), c.Percent);
    }
}

TEST_F(TvqaReportsTest, APercentKeepsFourDecimals) {
    // The cash book: 100 + 100 = 200 of the assets' 210.
    Voucher(5000000007LL, "2024-08-01", {{112, "40", "0"}});
    // The bank goes from 60 to 100 and the cash from 180 to 100, so their book holds 200. The
    // assets add the customer's 10 and the clearing book's 0, making 210, and 200 / 210 is
    // 95.238095 percent.
    Voucher(5000000008LL, "2024-08-02", {{111, "0", "80"}});
    LogIn();
    std::unique_ptr<TrepAccBalances> report = Balances({"ShowBooks", "ShowDebit"});
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode", "AccParentPercent"});
    const kvtest::TReportDump dump = runner.Run();
    // Stays empty if the book is not listed, which the comparison below then reports.
    std::string text;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        if (row->Cell("AccCode") == "11") text = row->Cell("AccParentPercent");
    EXPECT_EQ(text, "95.2381") << "200 of the assets' 210";
}

// ---- the report base --------------------------------------------------------------------------

TEST_F(TvqaReportsTest, TheCurrentPeriodIsForcedOnlyWhereNothingElseLimitsTheDates) {
    struct TCase {
        const char* Name;
        bool Clerk;        // else the administrator
        bool UseAccCycles; // the firm's setting
        bool Print;        // a report whose class name holds "Print"
        const char* Filter; // a filter class given, or nullptr
        bool Forced;
    } const cases[] = {
        {"a clerk's report with no date filter", true, true, false, nullptr, true},
        {"a printing report", true, true, true, nullptr, false},
        {"the administrator", false, true, false, nullptr, false},
        {"a period filter given", true, true, false, "TRepTestFilterCycle", false},
        {"a from-date filter given", true, true, false, "TRepTestFilterFromDate", false},
        {"a to-date filter given", true, true, false, "TRepTestFilterToDate", false},
        {"a date filter given", true, true, false, "TRepTestFilterDate", false},
        {"periods not in use", true, false, false, nullptr, false},
    };
    // The cases look at the report right after its constructor, without running it, because the
    // period is decided there. The first case is the only one where it is forced; each of the
    // others changes one condition.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The setting is removed first, so a case does not inherit it from the one before. It is
        // stored before the login, so the new session starts with the value of its own case.
        Run("delete from \"Registry\" where \"RegGuid\" = 'System' and \"RegName\" = 'UseAccCycles'");
        if (c.UseAccCycles)
            Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
                "('System', 0, 'UseAccCycles', 'True')");
        LogIn(c.Clerk ? "clerk" : vqetest::sAdminName);
        ParamsPtr params = prmClasses::MakeParams();
        // The filter's data is "1", the older period. In the period-filter case this shows that
        // the given value is kept, because the forced one would be 2.
        if (c.Filter != nullptr) params->GetParam("Filters")->SetAsString(RepFilterText(c.Filter, "1"));
        std::unique_ptr<TrepAccBalances> report =
            c.Print ? rtl::New<TrepTestAccPrint>(params) : rtl::New<TrepAccBalances>(params);
        const TCustomSQLFilter* cycle = report->Filters().Find("Cycle");
        if (c.Forced) {
            ASSERT_NE(cycle, nullptr);
            EXPECT_EQ(cycle->DataString(), "2") << "the newest period";
            EXPECT_EQ(cycle->ID(), 2);
            EXPECT_EQ(cycle->Text(), "السنة المالية 2024");
            EXPECT_EQ(report->Filters().Count(), 1);
            // Compares addresses: the parameter has to refer to the report's own list, not to a
            // copy made before the period was added.
            EXPECT_EQ(report->Params()->ItemOfName("FilterData")->GetAsObject(), &report->Filters())
                << "the line filters read the list that holds the period";
        } else if (c.Filter == nullptr || std::string(c.Filter) != "TRepTestFilterCycle") {
            EXPECT_EQ(cycle, nullptr);
        } else {
            ASSERT_NE(cycle, nullptr);
            EXPECT_EQ(cycle->DataString(), "1") << "the period given stays";
        }
        // Each case logs in anew, so the session of this one is taken off the list first.
        prmEngines::Core()->Sessions()->Clear();
    }
}

TEST_F(TvqaReportsTest, TheComparisonDateCountsTheDaysBack) {
    LogIn();
    struct TCase {
        const char* Name;
        Integer Days;
        TDateTime ToDate;
        TDateTime Expected;
    } const cases[] = {
        {"Days 0: the largest date-time", 0, RepDay(2024, 3, 31),
         rtl::EncodeDate(9999, 12, 31) + rtl::EncodeTime(23, 59, 59, 999)},
        {"30 days before 31 March", 30, RepDay(2024, 3, 31), RepDay(2024, 3, 1)},
        {"without ToDate from the last line", 15, 0, RepDay(2024, 6, 30)},
    };
    // Days are subtracted from ToDate: 31 March less 30 is 1 March. Without ToDate the date of the
    // last voucher line stands in, 15 July 2024, and 15 days less is 30 June. With 0 days the
    // result is the largest date-time, not ToDate.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ParamsPtr params = prmClasses::MakeParams();
        params->GetParam("Days")->SetAsInteger(c.Days);
        // A date of 0 marks the case that leaves the parameter out altogether.
        if (c.ToDate != 0) params->GetParam("ToDate")->SetAsDateTime(c.ToDate);
        std::unique_ptr<TrepAccBalances> report = rtl::New<TrepAccBalances>(params);
        EXPECT_DOUBLE_EQ(report->prmCmpDate, c.Expected);
    }
}

TEST_F(TvqaReportsTest, BalanceColumnsFollowTheAccountTypeWhenAsked) {
    LogIn();
    struct TCase {
        bool ByType;
        const char* Debit;
        const char* Credit;
    } const cases[] = {{true, "-150", "0"}, {false, "0", "150"}};
    // Account "7" is of the debit type but has a credit balance of 150. By type, it stays in the
    // debit column as -150; otherwise the sign of the balance picks the column and it shows as 150
    // credit.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ByType ? "BalanceByType" : "plain");
        std::unique_ptr<TrepAccBalances> report =
            Balances(c.ByType ? std::vector<std::string>{"ShowCredit", "BalanceByType"}
                              : std::vector<std::string>{"ShowCredit"});
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "BalanceDebit", "BalanceCredit"});
        const kvtest::TReportDump dump = runner.Run();
        const kvtest::TReportDumpRow* drawings = nullptr;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->Cell("AccCode") == "7") drawings = row;
        ASSERT_NE(drawings, nullptr) << "a credit balance of 150 on a debit account";
        EXPECT_EQ(drawings->Cell("BalanceDebit"), c.Debit);
        EXPECT_EQ(drawings->Cell("BalanceCredit"), c.Credit);
    }
}

TEST(TvqaCurBalances, TheCostIsTheBookedRateAndZeroWithoutAmounts) {
    TCurBalanceInfo empty;
    // Only the local value is set, so the divisor is 0 and the cost has to come out as 0 instead
    // of failing.
    empty.LocalValue = TBalance(Money("375"), Currency());
    EXPECT_EQ(empty.Cost(), Currency()) << "a currency value of 0";
    TCurBalanceInfo dollars;
    dollars.Value = TBalance(Money("30"), Money("0"));
    dollars.LocalValue = TBalance(Money("100"), Money("0"));
    // 100 / 30 is cut to the four decimals a currency amount holds.
    EXPECT_EQ(dollars.Cost(), Money("3.3333"));
}

TEST_F(TvqaReportsTest, LinesAddToTheirCurrencyAndToTheLocalTotal) {
    LogIn();
    std::unique_ptr<TrepAccBalances> report = Balances({"ShowDebit"});
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode"});
    (void)runner.Run();
    // The array is indexed by currency id, with the local total at 0, so two currencies need three
    // entries. It is filled by the run, hence the run before the lines are added by hand.
    ASSERT_EQ(report->CurBalances().size(), 3u) << "as long as the currencies";
    EXPECT_EQ(report->CurrenciesArr[0].Name, prmLangs::_("accounts->msgLocalCurrency"));
    report->AddCurBalance(TBalance(Money("375"), Currency()), 2, TBalance(Money("100"), Currency()));
    report->AddCurBalance(TBalance(Currency(), Money("10")), 1, TBalance(Currency(), Money("10")));
    // A currency id outside the table is left out altogether: the local total below is 375 - 10 =
    // 370, without this 5, and SubPos keeps the 1 of the line before.
    report->AddCurBalance(TBalance(Money("5"), Currency()), 70000, TBalance(Money("5"), Currency()));
    const TCurBalanceArray& totals = report->CurBalances();
    EXPECT_EQ(totals[0].LocalValue.GetValue(), Money("370")) << "every line in the local total";
    EXPECT_EQ(totals[0].Value.GetValue(), Money("370"));
    // The local total holds amounts but is not marked as hit; the mark belongs to the currencies
    // that lines were booked in, such as the dollar at index 2.
    EXPECT_FALSE(totals[0].Hit);
    EXPECT_TRUE(totals[2].Hit);
    EXPECT_EQ(totals[2].Value.GetValue(), Money("100"));
    EXPECT_EQ(totals[2].Cost(), Money("3.75"));
    EXPECT_EQ(report->SubPos, 1) << "the row index is the last line's currency";
}

TEST_F(TvqaReportsTest, ScriptsReadTheRatesFromTheTableCurrency) {
    LogIn();
    std::unique_ptr<TrepAccBalances> report = Balances({"ShowDebit"});
    report->SetCodeActive(true);
    // The script leaves its results in globals that are read after the run. The key 1.6 rounds to
    // 2 and gives the dollar's rate; a negative key, one beyond the table and one that is no
    // number each give nil, stored as the boolean result of the comparison.
    report->Codes()->Add("Start", "usd = Currency[2]\nnear = Currency[1.6]\nneg = Currency[-1] == nil\n"
                                  "far = Currency[70000] == nil\nbad = Currency['x'] == nil");
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode"});
    (void)runner.Run();
    // Fetched after the run, because the assertion takes an existing engine as the sign that the
    // script was run.
    auto* engine = dynamic_cast<TpmrLuaEngine*>(report->Lua());
    ASSERT_NE(engine, nullptr) << "the script ran";
    double usd = 0, near = 0;
    EXPECT_TRUE(engine->GlobalNumber("usd", usd));
    EXPECT_DOUBLE_EQ(usd, 3.80);
    EXPECT_TRUE(engine->GlobalNumber("near", near)) << "a key is rounded to a currency id";
    EXPECT_DOUBLE_EQ(near, 3.80);
    for (const char* name : {"neg", "far", "bad"}) {
        // Starts as false, so a global that could not be read does not pass for nil.
        bool isNil = false;
        EXPECT_TRUE(engine->GlobalBoolean(name, isNil)) << name;
        EXPECT_TRUE(isNil) << name;
    }
}

TEST_F(TvqaReportsTest, AnAccountCellOpensItsPanelAndItsDrillDownShowsThatAccountAlone) {
    LogIn();
    std::unique_ptr<TrepAccBalances> report = Balances({"ShowDebit"});
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode", "AccDebit"});
    (void)runner.Run();
    // The chain name is what makes a cell open something: the code cell leads to "Accounts", while
    // the money cell has none and must stay silent when it is sent.
    EXPECT_EQ(report->Groups()->FindLayout("AccCode")->Chain(), "Accounts");
    EXPECT_EQ(report->Groups()->FindLayout("AccDebit")->Chain(), "");
    TkvrCell* code = nullptr;
    TkvrCell* debit = nullptr;
    // The section is compared first, because rows of other sections need not have an account code
    // cell.
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        if (row->Section() == report->Detail() && row->FindCell("AccCode")->AsString() == "112") {
            code = row->FindCell("AccCode");
            debit = row->FindCell("AccDebit");
        }
    ASSERT_NE(code, nullptr);
    auto listener = std::make_shared<TRepInfoListener>();
    prmEngines::Eventer()->Add(listener);
    while (rtl::ProcessPending()) {
    }
    report->SendEvent(code);
    report->SendEvent(debit);
    // Runs until nothing is pending, so that events still waiting reach the listener before it is
    // removed.
    while (rtl::ProcessPending()) {
    }
    prmEngines::Eventer()->Remove(listener.get());
    // The code cell sends two events, one for the panel and one for the images, both with the
    // account's id 112. Since the list is compared as a whole, an event from the debit cell would
    // fail the test.
    EXPECT_EQ(listener->Events, (std::vector<std::string>{"evntShowInfo Name=Accounts\r\nUID=112\r\n",
                                                          "evntShowImages Guid=Elements\r\nRefID=112\r\n"}))
        << "the account's panel; a money cell opens none";

    ParamsPtr chain = prmClasses::MakeParams();
    chain->GetParam("Accounts")->SetAsInteger(112);
    for (const char* name : {"AccRegion", "AccGroup", "AccDealer"})
        chain->GetParam(name)->SetAsInteger(9);
    // The account clicked becomes the one account of the next report. The region, group and dealer
    // conditions are set back to 0, since an account that does not meet them would otherwise
    // vanish from its own drill-down.
    report->BuildChainParams(*chain);
    EXPECT_EQ(chain->GetParam("Account")->GetAsInteger(), 112);
    for (const char* name : {"AccRegion", "AccGroup", "AccDealer"})
        EXPECT_EQ(chain->GetParam(name)->GetAsInteger(), 0) << name;
}

TEST_F(TvqaReportsTest, AReportNeverLiftsTheUsersLimits) {
    LogIn();
    ParamsPtr params = prmClasses::MakeParams();
    params->GetParam("IgnoreLevels")->SetAsBoolean(true);
    params->GetParam("IgnoreDepartments")->SetAsBoolean(true);
    params->GetParam("Account")->SetAsInteger(110);
    std::unique_ptr<TrepAccBalances> report = rtl::New<TrepAccBalances>(params);
    // The constructor overwrites both options, so a caller cannot pass them in to see more than
    // the user may.
    EXPECT_FALSE(report->Params()->ItemOfName("IgnoreLevels")->GetAsBoolean());
    EXPECT_FALSE(report->Params()->ItemOfName("IgnoreDepartments")->GetAsBoolean());
    EXPECT_TRUE(report->prmAccIsBook) << "the account given is a book";
    // The list is the text of a PostgreSQL array. It holds the book's own id as well as those of
    // the accounts below it.
    EXPECT_EQ(report->prmAccountsArr, "{110,111,112}") << "the book and its sub-tree";
}

TEST_F(TvqaReportsTest, TheExchangeRateCellsNameEachCurrency) {
    LogIn();
    std::unique_ptr<TrepAccBalances> report = Balances({"ShowDebit"});
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode", "SYS_CUR_1", "SYS_CUR_2"});
    // The cells are made from the currency table, one for each id, so an id without a currency has
    // no layout.
    EXPECT_EQ(report->Groups()->FindLayout("SYS_CUR_3"), nullptr);
    const kvtest::TReportDump dump = runner.Run();
    ASSERT_FALSE(dump.Of({"Detail"}).empty());
    EXPECT_EQ(dump.Of({"Detail"}).front()->Cell("SYS_CUR_1"), "1");
    EXPECT_EQ(dump.Of({"Detail"}).front()->Cell("SYS_CUR_2"), "3.8");
}

TEST_F(TvqaReportsTest, TheCurrencySectionPrintsEachCurrencyThatHadAmounts) {
    LogIn();
    struct TCase {
        const char* Name;
        TDateTime From;
        const char* Rows;
    } const cases[] = {
        // The pound holds the other sides of the vouchers of one account's lines (the dollar's in it).
        {"both years: the pound and the dollar at its booked rate", 0,
         "CurrencyDetails #0 | CurName=ليرة@1 | CurDebit=470@1 | CurCredit=530@1 | CurLocalBalance=-60 | "
         "LocalBalance=0 | CurCost=1\n"
         "CurrencyDetails #0 | CurName=دولار@2 | CurDebit=16@2 | CurCredit=0@2 | CurLocalBalance=60 | "
         "LocalBalance=0 | CurCost=3.75\n"},
        // Every voucher of 2024 is in pounds alone, balanced.
        {"2024 only: no dollar line, no dollar row", RepDay(2024, 1, 1),
         "CurrencyDetails #0 | CurName=ليرة@1 | CurDebit=370@1 | CurCredit=370@1 | CurLocalBalance=0 | "
         "LocalBalance=0 | CurCost=0\n"},
    };
    // Both years: the pound has 470 - 530 = -60 and the dollar +60, so the local balances cancel,
    // and the cost is 60 / 16 = 3.75. From 2024 on, the vouchers of 2023 drop out and the pound
    // has 370 on both sides; its balance is 0, and so is its cost.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ParamsPtr params = prmClasses::MakeParams();
        // A date of 0 leaves the parameter out, so both years are read.
        if (c.From != 0) params->GetParam("FromDate")->SetAsDateTime(c.From);
        std::unique_ptr<TrepTestCurrencies> report = rtl::New<TrepTestCurrencies>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("CurrencyDetails",
                    {"CurName", "CurDebit", "CurCredit", "CurLocalBalance", "LocalBalance", "CurCost"});
        EXPECT_EQ(runner.Run().Text({"CurrencyDetails"}, {}), c.Rows)
            << "the local-currency total row is named but printed for no currency of its own";
        EXPECT_EQ(report->CurrenciesArr[0].Name, prmLangs::_("accounts->msgLocalCurrency"));
    }
}

TEST_F(TvqaReportsTest, AccountDescriptorCriteriaSelectTheAccountsOfTheirOwnValues) {
    // A numeric descriptor that applies to accounts and sub-accounts alike. Account 111 gets the
    // value 500 and account 112 gets 20, so limits of 100, 10 and 1000 select one, both and none
    // of them.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
        "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values "
        "(22, 'سقف الائتمان', 'L', 2, 'Number', '', 1, '{Accounts,SubAccounts}')");
    // The bank's 20 is below the limit; an element of the bank's id has 900,
    // which is no account's value.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
        "values ('Accounts', 111, 0, 22, '500'), ('Accounts', 112, 0, 22, '20'), ('Elements', 112, 0, 22, '900')");
    LogIn();
    struct TCase {
        const char* Name;
        const char* Above;
        Integer Tag; // the filter the criterion belongs to
        const char* AccFilter;
        const char* Listed;
    } const cases[] = {
        {"above 100: the cash", "100", 40, "{111}", "111"},
        {"above 10: both accounts", "10", 40, "{111,112}", "111,112"},
        {"above 1000: none, and no account is listed", "1000", 40, "{-1}", ""},
        {"a criterion of another filter selects nothing here", "100", 43, "", "111,112,121,131"},
    };
    // A criterion counts here only under tag 40, the accounts' filter. When it matches no account
    // the filter becomes "{-1}", an id no account has, so the list is empty; an empty text means
    // no condition at all, and the four debit accounts stay.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqlDSCDataList criteria;
        (void)criteria.Add(22, c.Above, "", 1, c.Tag);
        ParamsPtr params = prmClasses::MakeParams();
        // The criteria travel to the report as text, in the same way as any other parameter.
        params->GetParam("Descriptors")->SetAsString(criteria.GetAsString());
        params->GetParam("ShowDebit")->SetAsBoolean(true);
        std::unique_ptr<TrepAccBalances> report = rtl::New<TrepAccBalances>(params);
        EXPECT_EQ(report->prmDscAccFilter, c.AccFilter);
        // A parameter that was never set is read as an empty text, so both forms of having no
        // filter pass.
        EXPECT_EQ(report->Params()->ItemOfName("DscAccFilter") != nullptr
                      ? report->Params()->ItemOfName("DscAccFilter")->GetAsString()
                      : std::string(),
                  c.AccFilter);
        EXPECT_EQ(report->prmDscSbaFilter, "") << "no criterion of the sub-accounts' filter";
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "Dcv22Accounts"});
        const kvtest::TReportDump dump = runner.Run();
        EXPECT_EQ(Listed(dump), c.Listed);
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            if (row->Cell("AccCode") == "111") EXPECT_EQ(row->Cell("Dcv22Accounts"), "500") << "the value cell";
    }
}

TEST_F(TvqaReportsTest, StoredTotalsAreOfferedOnlyToTheReportsThatReadThem) {
    LogIn();
    std::unique_ptr<TrepAccBalances> plain = Balances({"ShowDebit"});
    // Prepare builds the layouts without running the report, which is enough to see which cells
    // are offered.
    plain->Prepare();
    EXPECT_EQ(plain->Groups()->FindLayout("ActDebit"), nullptr);

    // The parameters are set by hand because Balances creates the plain trial balance, not the
    // class that reads the stored totals.
    ParamsPtr params = prmClasses::MakeParams();
    params->GetParam("ShowDebit")->SetAsBoolean(true);
    params->GetParam("ShowCredit")->SetAsBoolean(true);
    std::unique_ptr<TrepAccBalances> report = rtl::New<TrepTestAccTotals>(params);
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AccCode", "ActDebit", "ActCredit", "ActBalance"});
    const kvtest::TReportDump dump = runner.Run();
    std::string text;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        if (row->Cell("AccCode") == "111" || row->Cell("AccCode") == "7")
            text += row->Cell("AccCode") + ":" + row->Cell("ActDebit") + "/" + row->Cell("ActCredit") + "/" +
                    row->Cell("ActBalance") + " ";
    // Both texts have the cash first and account 210 second: the rows by code, "111" before "7",
    // the query by id. trim_scale drops trailing zeros, so that 180.0000 reads 180 as in the cell.
    EXPECT_EQ(text, Sql("select string_agg(concat(case \"ActAccount\" when 111 then '111' else '7' end, ':', "
                        "trim_scale(\"ActDebit\"::numeric), '/', trim_scale(\"ActCredit\"::numeric), '/', "
                        "trim_scale((\"ActDebit\" - \"ActCredit\")::numeric), ' '), '' order by \"ActAccount\") "
                        "from \"AccTotals\" where \"ActAccount\" in (111, 210)"))
        << "the database's totals of each account";
    // Fixes the actual figures as well, because the comparison above would also hold if the report
    // and the table shared the same wrong totals.
    EXPECT_EQ(text, "111:180/0/180 7:0/150/-150 ");
}

} // namespace
