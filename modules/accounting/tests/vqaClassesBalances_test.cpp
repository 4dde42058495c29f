// Account selection, the voucher-line filters and the balance query on a
// firm database of the test PostgreSQL with the accounting schema: one chart
// with books, regions, two branch trees, two departments and sub-accounts,
// lines before, inside and after March 2024, a held voucher, an opening-kind
// voucher, a last process and lines in a foreign currency.
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "modules/accounting/tests/vqaBalancedLines.h"
#include "modules/accounting/tests/vqaTestFirm.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::Money;
using vqetest::Exec;
using vqetest::Scalar;
using ParamsPtr = std::shared_ptr<IMiscParams>;

// The result is midnight of the day, since no time is given. The casts narrow to Word, so the
// numbers must be plain calendar values: BalDay(2024, 3, 15) is 2024-03-15 00:00.
TDateTime BalDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

// A bag of the given keys and texts.
ParamsPtr BalParams(const std::vector<std::pair<std::string, std::string>>& vItems) {
    // The values go in as texts whatever their key means, so the reader converts them: "12" under
    // Account is read as account 12. Dates do not come this way in these tests; they are set with
    // SetAsDateTime once the bag exists.
    ParamsPtr params = prmClasses::MakeParams();
    for (const auto& [name, value] : vItems)
        params->GetParam(name)->SetAsString(value);
    return params;
}

// The bag of March 2024 with the 15th as the sheet date and the 1st as the comparison's.
ParamsPtr BalMarch() {
    // No account, currency or filter key is set, so a query on this bag reaches the whole chart,
    // and a test adds what it needs, such as Cur or ValueType. The bag is new on each call, so
    // such additions do not reach the next pass of a loop.
    ParamsPtr params = prmClasses::MakeParams();
    params->GetParam("FromDate")->SetAsDateTime(BalDay(2024, 3, 1));
    params->GetParam("ToDate")->SetAsDateTime(BalDay(2024, 3, 31));
    params->GetParam("SheetDate")->SetAsDateTime(BalDay(2024, 3, 15));
    params->GetParam("SheetAltDate")->SetAsDateTime(BalDay(2024, 3, 1));
    return params;
}

// The chart, as the accounts of ids:
//   10 book "الأصول" (parent NULL)      dept 1001
//     11 book "النقدية"                  dept 1001
//       12 "الصندوق الرئيسي" region 501 dept 1001
//       13 "البنك الأهلي"    region 502 dept 1002
//     14 book "الذمم المدينة"           dept 1001
//       15 "شركة النور" dealer 12, region 500, dept 1001
//   20 "المبيعات" (parent 0)              dept 1002
//   16 "حساب مقابل" (parent 0, no department), made with the first voucher:
//      the other side of the vouchers that mean some accounts' lines
// Regions 500 (501 below it) and 502; branches 700 (parent NULL, 701 below
// it) and 710 (parent 0), all of department 1001, and 720 of 1002;
// sub-accounts 800 with 801 below it. Currencies: 1 base, 2 at 3.80, 3 at 0.
// Kinds 30 (general) and 31 (opening balances). The clerk is limited to the
// departments group 21 (department 1001).
constexpr int kBalCounter = 16;

// The tests keep one order: SetUp builds the chart, vouchers are written through Admin, then LogIn
// opens a session and the queries run on Session->Transaction(). A test that has vouchers writes
// them before LogIn. BalanceRow, FilteredVouchers and BufferIDs dereference Session, which is null
// until LogIn has run.
class TvqaBalancesTest : public ::testing::Test {
protected:
    // Rows are inserted before those that refer to them: departments and regions before the
    // accounts that carry them, the user before the update that limits him. The agent class is
    // registered before a session exists, because LogIn asks the session's agents for TAccAgent.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TAccAgent>("TAccAgent");
        // The password is stored as the hash of the same text that LogIn gives for a user other
        // than the administrator. The two texts must stay equal, or the clerk's login fails.
        Run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") values "
            "('موظف الحسابات', 'clerk', false, '" +
            vqeSessions::HashPassword("pw") + "')");
        Run("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'الإدارة العامة', 0), "
            "(1002, 'فرع المستودعات', 0)");
        // EmgTable tells what the items of a group are: departments in 21, accounts in 22. Group
        // 22 lists 13 and 20, which are also the two accounts of department 1002, so the group and
        // department cases expect the same ids.
        Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (21, 'أقسام "
            "الإدارة', 'Departments', '{1001}'), (22, 'حسابات مختارة', 'Accounts', '{13,20}')");
        // UsrDepartments takes the id of a group, not of a department: 21 leads to the items
        // {1001}. The clerk is thus left with accounts 10, 11, 12, 14 and 15 and with branches
        // 700, 701 and 710.
        Run("update \"Users\" set \"UsrDepartments\" = 21 where \"UsrLoginName\" = 'clerk'");
        // Root regions come in both forms, 500 with a null parent and 502 with 0. Account 12 sits
        // in 501 and account 15 in 500 itself, so a selection by region 500 finds both just when
        // it descends the tree.
        Run("insert into \"Regions\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (500, 'المنطقة الشمالية', null), "
            "(501, 'حلب', 500), (502, 'المنطقة الجنوبية', 0)");
        // Account 15 has the dealer 12, and 12 is also the id of the cash account. This tells two
        // readings of a dealer key apart: the selection answers 12, the cache query 15. Accounts
        // 12 and 13 share the book 11 but differ in department and region.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
            "\"ElmDepartment\", \"AccRegion\", \"AccDealer\") values "
            "(10, 'الأصول', '1', true, null, 1001, null, null), (11, 'النقدية', '11', true, 10, 1001, null, null), "
            "(12, 'الصندوق الرئيسي', '111', false, 11, 1001, 501, null), "
            "(13, 'البنك الأهلي', '112', false, 11, 1002, 502, null), "
            "(14, 'الذمم المدينة', '12', true, 10, 1001, null, null), "
            "(15, 'شركة النور للتجارة', '121', false, 14, 1001, 500, 12), "
            "(20, 'المبيعات', '4', false, 0, 1002, null, null)");
        Run("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmParent\", \"ElmDepartment\") values "
            "(700, 'الفرع الرئيسي', null, 1001), (701, 'فرع الميدان', 700, 1001), (710, 'فرع المطار', 0, 1001), "
            "(720, 'فرع الميناء', 0, 1002)");
        // 802 stands outside the tree of 800, so a cache limited to 800 and 801 has an existing
        // sub-account that it must not find.
        Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (800, 'مشروع البناء', 0), "
            "(801, 'المرحلة الأولى', 800), (802, 'مشروع آخر', 0)");
        // Clears the rows the firm may already have, so that ids 1 to 3 are free and the table
        // holds just these rates. Currency 2 is rated 3.80 while voucher 9 books it at 3.75, which
        // makes the revaluation difference visible.
        Run("delete from \"Currencies\"");
        Run("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
            "\"CurEqu\") values (1, 'ليرة', 'SYP', 'قرش', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.80), "
            "(3, 'عملة بلا سعر', 'XXX', '', 2, 0)");
        // MnoIsOpen makes the lines of kind 31 count as opening ones. Voucher 4 is the one that
        // uses this kind, and its 40 is the whole OpenDebit of account 12.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values "
            "(30, 'سند قيد', 0, '{\"Options\": {}}'), (31, 'قيد افتتاحي', 0, '{\"Options\": {\"MnoIsOpen\": true}}')");
        // Both ids are looked up because the inserts do not fix them, and they stay texts, as they
        // are pasted into SQL or set as a filter value.
        AdminID =
            Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + std::string(vqetest::sAdminName) + "'");
        ClerkID = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'");
    }
    // The core's list owns the sessions, so they are dropped here, while Admin and Firm still
    // exist: googletest calls TearDown ahead of the fixture's destructor. A session left in the
    // list would outlive the firm database it is connected to.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    void Run(const std::string& vSQL) { Exec(*Admin, vSQL); }

    // A session of the core's list logged in as vLogin; its accounting agent.
    TAccAgent* LogIn(const std::string& vLogin = vqetest::sAdminName) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The raw pointer is taken before the move, because owned is empty once the list has the
        // session. The list keeps the session alive and the fixture just remembers the latest one,
        // so the pointer holds until Sessions()->Clear().
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // EXPECT_TRUE does not stop the function, so a refused login still sets Session and goes
        // on to the agents. The tests therefore wrap LogIn in ASSERT_NE with nullptr, which ends
        // the test when there is no agent to work with.
        EXPECT_TRUE(session->Connect(params));
        Session = session;
        return session->Agents().Find<TAccAgent>();
    }

    // Lines are written as positional aggregates, so the order of the fields matters to the
    // callers: {12, "50", "0", 1, nullptr, nullptr, 701, 800} is currency 1, the base amounts,
    // branch 701 and sub-account 800. A new field belongs at the end. Amounts are texts, so they
    // reach the SQL with their exact digits and not by way of a double.
    struct TLine {
        Integer Account;
        const char* Debit;
        const char* Credit;
        Integer Cur = 1;
        const char* CurDebit = nullptr; // the base amounts when null
        const char* CurCredit = nullptr;
        Integer Branch = 0;
        Integer SubAccount = 0;
        Integer Dealer = 0;
        const char* Note = "";
        const char* Doc = "";
    };
    // A voucher of vID (64-bit) with its lines, written in a session of the
    // user vUser; its journal.
    std::string Voucher(Int64 vID, Integer vKind, const std::string& vDate, const std::vector<TLine>& vLines,
                        bool vHeld = false, const std::string& vNote = {}, const std::string& vDoc = {},
                        const std::string& vUser = {}) {
        // The voucher is inserted between procLogin and procLogout, so that the database knows
        // whose it is; the filter by user finds voucher 3 through this. An empty vUser makes no
        // login. The lines are written after the logout.
        if (!vUser.empty()) (void)Sql("select procLogin(" + vUser + ", 'balances')");
        // The database assigns the journal and the lines must carry it, so the voucher row goes in
        // first and its number is read back. Journals also rank vouchers of the same day, which
        // the last-process test relies on.
        const std::string journal =
            Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouNote\", "
                "\"VouDoc\") values (" +
                std::to_string(vID) + ", " + std::to_string(vKind) + ", '" + vDate + "', " +
                (vHeld ? "true" : "false") + ", '" + vNote + "', '" + vDoc + "') returning \"VouJournal\"");
        if (!vUser.empty()) (void)Sql("select procLogout()");
        const std::string counter = std::to_string(kBalCounter);
        // Inserted with the first voucher and skipped for later ones by the not exists. This is
        // why a test without vouchers counts 7 accounts and one with them 8. The account has no
        // department, so a user limited to departments does not select it.
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") select " +
            counter + ", 'حساب مقابل', '9', false, 0 where not exists (select 1 from \"Accounts\" where \"ElmID\" = " +
            counter + ")");
        Integer number = 0;
        std::string values;
        for (const TLine& line : vLines) {
            // A line in the base currency names its amounts once. For account 13 the two pairs
            // differ: {13, "375", "0", 2, "100", "0"} writes 100 as the amount in the line's
            // currency and 375 as the base amount.
            const std::string curDebit = line.CurDebit != nullptr ? line.CurDebit : line.Debit;
            const std::string curCredit = line.CurCredit != nullptr ? line.CurCredit : line.Credit;
            const auto orNull = [](Integer v) { return v == 0 ? std::string("null") : std::to_string(v); };
            // The values must keep the order of the column list below, 18 in both. number++
            // numbers the lines of a voucher from 0 in the order of vLines. ItmEqu is written as 1
            // even for a foreign line, so the booked rate shows just in the two amounts, 375 / 100
            // = 3.75.
            values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(vID) + ", " +
                      std::to_string(number++) + ", " + std::to_string(vKind) + ", " + std::to_string(line.Account) +
                      ", " + journal + ", '" + vDate + "', " + std::to_string(line.Cur) + ", 1, " + curDebit + ", " +
                      curCredit + ", " + line.Debit + ", " + line.Credit + ", " + orNull(line.Branch) + ", " +
                      orNull(line.SubAccount) + ", " + orNull(line.Dealer) + ", '" + line.Note + "', '" + line.Doc +
                      "', false)";
        }
        // The helper gets the counter account's id beside the rows, to put the other side of the
        // lines there. A query over VouItems without an account condition therefore meets lines of
        // account 16 as well, which FilteredVouchers has to leave out.
        Run(vqatest::BalancedLinesSQL(
            "\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", "
            "\"ItmCredit\", \"ItmBranch\", \"ItmSubAccount\", \"ItmAccDealer\", \"ItmNote\", "
            "\"ItmDoc\", \"ItmIsAuto\"",
            values, kBalCounter));
        return journal;
    }

    // Account 12's lines around March 2024 (base currency):
    //   2024-01-10 debit 7, 2024-02-20 debit 100, 2024-03-01 debit 50,
    //   2024-03-05 debit 40 of the opening kind, 2024-03-05 debit 3 (a later journal),
    //   2024-03-10 credit 20 of a held voucher, 2024-03-15 debit 30, 2024-04-02 credit 10.
    // Account 13: 2024-03-20 debit 375 as 100 USD booked at 3.75.
    // Account 20: 2024-03-20 debit 10 as 10 of the currency without a rate.
    void AddMarchLines() {
        // The ids lie above 4294967295, so a voucher id narrowed to 32 bits anywhere would show in
        // the filter tests. Their last digits, 1 to 9, are the names used in the expected lists.
        Voucher(5000000001LL, 30, "2024-01-10", {{12, "7", "0"}}, false, "", "", AdminID);
        Voucher(5000000002LL, 30, "2024-02-20", {{12, "100", "0", 1, nullptr, nullptr, 700}}, false, "إيجار شباط",
                "INV-7", AdminID);
        // The clerk's one voucher, with several marks at once: branch 701, sub-account 800 and a
        // line note. Its date is the first of March, so it also shows that FromDate takes in its
        // own day.
        Voucher(5000000003LL, 30, "2024-03-01", {{12, "50", "0", 1, nullptr, nullptr, 701, 800, 0, "نقدية أول الشهر"}},
                false, "", "", ClerkID);
        // Voucher 4 must be written before voucher 5. Both are of 5 March, and the last-process
        // test takes this journal as the id of the process: the 40 then belongs to the process
        // itself, while the 3 of the later journal comes after it.
        OpenJournal = Voucher(5000000004LL, 31, "2024-03-05", {{12, "40", "0"}});
        Voucher(5000000005LL, 30, "2024-03-05", {{12, "3", "0", 1, nullptr, nullptr, 0, 801}});
        Voucher(5000000006LL, 30, "2024-03-10", {{12, "0", "20"}}, true, "سند معلق");
        Voucher(5000000007LL, 30, "2024-03-15", {{12, "30", "0", 1, nullptr, nullptr, 0, 0, 15, "", "عقد ١٥"}});
        Voucher(5000000008LL, 30, "2024-04-02", {{12, "0", "10"}});
        // Two accounts in one voucher, in currencies 2 and 3. Account 13 can thus be revalued at
        // 3.80 and account 20 meets the rate 0, and this is the one voucher of the fixture that
        // touches either.
        Voucher(5000000009LL, 30, "2024-03-20", {{13, "375", "0", 2, "100", "0"}, {20, "10", "0", 3, "10", "0"}});
    }

    // The balance query's row of vAccount as column name to text.
    std::map<std::string, std::string> BalanceRow(const ParamsPtr& vParams, Integer vAccount,
                                                  const vqaClasses::TAccBalanceParts& vParts = {}) {
        // An account without a row gives an empty map, which the tests check with empty(). A null
        // column is kept as an empty text, so a column that is present but null differs from one
        // the query does not have.
        std::map<std::string, std::string> row;
        const TvqaGather gather = vqaClasses::GatherAccBalancesSQL(vqaClasses::CurrentAccAgent(), vParams, vParts);
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*Session->Transaction());
        // Execute(true) opens the result on its first row, Done() covers a result without rows and
        // Next() steps on. Rows of other accounts are passed over. If the account had several
        // rows, the later ones would overwrite the earlier, so the callers count on one row per
        // account.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            if (kvFields::ReadAsInteger(command->Field("ItmAccount")) != vAccount) continue;
            for (Integer i = 0; i < command->Fields()->Count(); ++i) {
                const TkvcField* field = command->Fields()->Items(i);
                row[field->GetName()] = kvFields::ReadAsString(field);
            }
        }
        return row;
    }
    // The money of a column of the row; 0 for a null or missing column.
    static Currency RowMoney(const std::map<std::string, std::string>& vRow, const std::string& vName) {
        // Money reads a text, so an empty one is caught before the call. Missing and null both
        // come out as 0 here; a test that must tell them apart looks at the row itself with
        // contains or at.
        const auto found = vRow.find(vName);
        return found == vRow.end() || found->second.empty() ? Currency() : Money(found->second.c_str());
    }
    // The master ids of the lines the voucher-line filters of vParams keep, ascending, joined by ",".
    std::string FilteredVouchers(const ParamsPtr& vParams) {
        TvqaGather gather("VouItems");
        // distinct names a voucher once even when two of its lines are kept, as with voucher 9.
        // PostgreSQL sorts the distinct values as texts, and since the ids here have ten digits
        // alike, that is also their numeric order.
        gather.RegisterField(TSQLName(TSQLText("string_agg(distinct \"ItmMaster\"::text, ',')")));
        // Filters such as VouHold and VouNote speak of the voucher and not of the line, so the
        // view has to be joined before ApplyVouItemsParams adds its conditions.
        gather.RegisterJoin("left join \"viewVouchers\" on \"VouID\" = \"ItmMaster\"");
        // The fixture's own lines, not their other sides on the counter account.
        static_assert(kBalCounter == 16);
        // The id stands as a literal inside the SQL text, hence the static_assert above: changing
        // kBalCounter alone stops the build instead of letting the counter lines into the results.
        gather.RegisterJoin("join \"Accounts\" own on own.\"ElmID\" = \"ItmAccount\" and own.\"ElmID\" <> 16");
        vqaClasses::ApplyVouItemsParams(vParams, gather);
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*Session->Transaction());
        // An aggregate without a group by gives one row even when no line is kept, with a null in
        // it that reads as an empty text. The loop below then does not run, and the cases where
        // nothing matches get "".
        if (!command->Execute(true) || command->Done()) return {};
        std::string text = kvFields::ReadAsString(command->Fields()->Items(0));
        // Short names: the last digit of each 5000000000-based id.
        std::string result;
        for (size_t at = 0; at < text.size();) {
            // After the last comma find gives npos, which min turns into the length of the text,
            // so the last piece is taken whole and at = comma + 1 ends the loop.
            // "5000000003,5000000005" becomes "3,5".
            const size_t comma = std::min(text.find(',', at), text.size());
            if (!result.empty()) result += ',';
            result += std::to_string(std::stoll(text.substr(at, comma - at)) - 5000000000LL);
            at = comma + 1;
        }
        return result;
    }
    // The ids of the accounts-cache query of vParams, ascending.
    std::string BufferIDs(const ParamsPtr& vParams) {
        TvqaGather gather = vqaClasses::GatherAccBuffersSQL(vParams);
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*Session->Transaction());
        std::vector<Integer> ids;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            ids.push_back(kvFields::ReadAsInteger(command->Field("ElmID")));
        // The ids are compared as one text, so the order of the query's rows must not matter. They
        // are sorted as numbers; sorted as texts, 100 would come before 20.
        std::sort(ids.begin(), ids.end());
        std::string text;
        for (const Integer id : ids)
            text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    }

    // Members are destroyed in reverse order, so the connection Admin closes before Firm, the
    // database behind it, goes. Firm has to stay declared first.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    std::string AdminID;
    std::string ClerkID;
    std::string OpenJournal;
};

// The ids of an array text, sorted, as "a,b,c".
std::string SortedIDs(const std::string& vArray) {
    // "" and "{}" both come out as "", so this helper cannot tell no selection from an empty list.
    // Where that matters, a test compares the raw text as well.
    std::vector<Int64> ids = vqaClasses::ReadIntArray(vArray, "ids");
    std::sort(ids.begin(), ids.end());
    std::string text;
    for (const Int64 id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

} // namespace

// The cases show two rules. A leaf is taken as it is, so 12 with region 502 still gives 12,
// although 12 lies in 501. A book narrows with the other keys: 10 with region 502 gives 13 alone,
// and 14 with department 1002 gives nothing.
TEST_F(TvqaBalancesTest, AccountSelectionOfAnAdministratorFollowsTheKeysAlone) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        const char* Name;
        Integer Account, Region, Group, Dealer, Department;
        const char* Expected; // sorted ids; "" for no selection, "-1" for none matched
    } cases[] = {
        {"no keys: no selection and no statement", 0, 0, 0, 0, 0, ""},
        {"a book: itself and its whole sub-tree", 10, 0, 0, 0, 0, "10,11,12,13,14,15"},
        {"a leaf: itself alone", 12, 0, 0, 0, 0, "12"},
        {"a leaf with a region it is not in: still itself alone", 12, 502, 0, 0, 0, "12"},
        {"a region: the accounts of its sub-tree", 0, 500, 0, 0, 0, "12,15"},
        {"a region under a book", 10, 502, 0, 0, 0, "13"},
        {"a group", 0, 0, 22, 0, 0, "13,20"},
        {"a dealer: the account of that id", 0, 0, 0, 12, 0, "12"},
        {"a department", 0, 0, 0, 0, 1002, "13,20"},
        {"nothing matches", 0, 0, 0, 0, 9999, "-1"},
        {"a book and another department", 14, 0, 0, 0, 1002, "-1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string selected =
            vqaClasses::AccArrayAgg(c.Account, c.Region, c.Group, c.Dealer, c.Department, false, false);
        EXPECT_EQ(SortedIDs(selected), c.Expected);
        // No account has the id -1, so a condition built on {-1} keeps no line. It must stay apart
        // from the empty text, which means no restriction: mixing them up would turn nothing
        // matched into the whole chart.
        if (std::string(c.Expected) == "-1") {
            EXPECT_EQ(selected, "{-1}");
        }
        // SortedIDs would give "" for "{}" too, so the raw text is compared here.
        if (std::string(c.Expected).empty()) {
            EXPECT_EQ(selected, "");
        }
    }
}

TEST_F(TvqaBalancesTest, TheCacheQueryAppliesTheRegionBesideALeafAndSelectsTheDealersAccounts) {
    ASSERT_NE(LogIn(), nullptr);
    // No voucher has been written, so the counter account 16 does not exist and the list is the
    // seven accounts of SetUp.
    EXPECT_EQ(BufferIDs(BalParams({})), "10,11,12,13,14,15,20");
    EXPECT_EQ(BufferIDs(BalParams({{"Account", "12"}})), "12");
    EXPECT_EQ(BufferIDs(BalParams({{"Account", "12"}, {"AccRegion", "500"}})), "12") << "501 lies below 500";
    EXPECT_EQ(BufferIDs(BalParams({{"Account", "12"}, {"AccRegion", "502"}})), "")
        << "both conditions hold here, unlike in the selection";
    EXPECT_EQ(SortedIDs(vqaClasses::AccArrayAgg(BalParams({{"Account", "12"}, {"AccRegion", "502"}}))), "12");
    EXPECT_EQ(BufferIDs(BalParams({{"AccDealer", "12"}})), "15") << "the accounts whose dealer is 12";
    EXPECT_EQ(SortedIDs(vqaClasses::AccArrayAgg(BalParams({{"AccDealer", "12"}}))), "12");
    // Both keys hold at once: the tree of 11 is 11, 12 and 13, and of these just 13 is in
    // department 1002. The book itself drops out, as its department is 1001.
    EXPECT_EQ(BufferIDs(BalParams({{"Account", "11"}, {"Department", "1002"}})), "13");
    EXPECT_EQ(BufferIDs(BalParams({{"AccGroup", "22"}})), "13,20");
    EXPECT_EQ(BufferIDs(BalParams({{"DscAccFilter", "{12,15}"}})), "12,15");

    TvqaGather gather = vqaClasses::GatherAccBuffersSQL(BalParams({}));
    std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*Session->Transaction());
    // The flag guards the expectations inside the loop: without it a result that lacks account 15
    // would pass unseen.
    bool found = false;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        if (kvFields::ReadAsInteger(command->Field("ElmID")) != 15) continue;
        found = true;
        EXPECT_EQ(kvFields::ReadAsString(command->Field("RgnName")), "المنطقة الشمالية");
        EXPECT_EQ(kvFields::ReadAsInteger(command->Field("AccDealer")), 12);
    }
    EXPECT_TRUE(found);
}

// Bounds are inclusive at both ends: FromDate 1 March keeps voucher 3 of that day and ToDate 10
// March keeps voucher 6. A voucher range is a text with a dash, open where a side is missing or 0,
// so "5000000003-" runs from 3 up and "0-5000000002" gives 1 and 2.
TEST_F(TvqaBalancesTest, TheLineFiltersReadEachKey) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Keys;
        const char* Vouchers; // the last digits of the kept vouchers
    } cases[] = {
        {"no key", {}, "1,2,3,4,5,6,7,8,9"},
        {"VouID from 3 on", {{"VouID", "5000000003-"}}, "3,4,5,6,7,8,9"},
        {"VouID up to 3", {{"VouID", "-5000000003"}}, "1,2,3"},
        {"VouID 3 to 5", {{"VouID", "5000000003-5000000005"}}, "3,4,5"},
        {"VouID one", {{"VouID", "5000000006"}}, "6"},
        {"VouID not a number", {{"VouID", "x"}}, "1,2,3,4,5,6,7,8,9"},
        {"VouID 0 counts as missing", {{"VouID", "0-5000000002"}}, "1,2"},
        {"VouHold 1", {{"VouHold", "1"}}, "1,2,3,4,5,7,8,9"},
        {"VouHold 2", {{"VouHold", "2"}}, "6"},
        {"VouHold 3 applies nothing", {{"VouHold", "3"}}, "1,2,3,4,5,6,7,8,9"},
        {"Branch", {{"Branch", "701"}}, "3"},
        {"SubAccount", {{"SubAccount", "801"}}, "5"},
        {"User", {{"User", "@clerk"}}, "3"},
        {"VouNote contains", {{"VouNote", "شباط"}}, "2"},
        {"VouNote with a quote and a wildcard is plain text", {{"VouNote", "%' or '1'='1"}}, ""},
        {"ItmNote contains", {{"ItmNote", "أول"}}, "3"},
        {"Doc over the voucher and the line", {{"Doc", "عقد"}}, "7"},
        {"Doc of the voucher", {{"Doc", "INV"}}, "2"},
        {"Cur", {{"Cur", "2"}}, "9"},
        {"Dealer", {{"Dealer", "15"}}, "7"},
        {"FromDate and ToDate", {{"FromDate", "2024-03-01"}, {"ToDate", "2024-03-10"}}, "3,4,5,6"},
        {"FromDate alone", {{"FromDate", "2024-03-15"}}, "7,8,9"},
        {"ToDate alone", {{"ToDate", "2024-02-20"}}, "1,2"},
        {"Muniment", {{"Muniment", "31"}}, "4"},
        {"Muniments", {{"Muniments", "31"}}, "4"},
        {"AccountsArr", {{"AccountsArr", "{13,20}"}}, "9"},
        {"AccountsArr of none", {{"AccountsArr", "{-1}"}}, ""},
        {"AccountsArr empty list", {{"AccountsArr", "{}"}}, ""},
        {"DscAccFilter", {{"DscAccFilter", "{20}"}}, "9"},
        {"OnlyCredit", {{"OnlyCredit", "True"}}, "6,8"},
        {"JurID", {{"JurID", "@open"}}, "4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ParamsPtr params = prmClasses::MakeParams();
        // Taken by value, so replacing the marks below changes a copy and not the table. @clerk
        // and @open stand for ids that are known only after the rows exist: the clerk's user id
        // and the journal of voucher 4.
        for (auto [name, value] : c.Keys) {
            if (value == "@clerk") value = ClerkID;
            if (value == "@open") value = OpenJournal;
            // Dates go into the bag as date values, unlike the other keys. The text has fixed
            // places: "2024-03-10" gives 2024 from position 0, 3 from position 5 and 10 from
            // position 8.
            if (name == "FromDate" || name == "ToDate") {
                params->GetParam(name)->SetAsDateTime(BalDay(
                    std::stoi(value.substr(0, 4)), std::stoi(value.substr(5, 2)), std::stoi(value.substr(8, 2))));
                continue;
            }
            params->GetParam(name)->SetAsString(value);
        }
        EXPECT_EQ(FilteredVouchers(params), c.Vouchers);
    }
}

TEST_F(TvqaBalancesTest, TextsAndIdListsReachTheDatabaseBoundAndAListThatDoesNotReadRaises) {
    ASSERT_NE(LogIn(), nullptr);
    // Nothing is run here; the test reads the condition text and the bound values of the gather.
    // Neither the note with its quote nor the list of ids may stand in the statement, and the list
    // must appear as a value cast to integer[].
    const TvqaGather gather =
        vqaClasses::ApplyVouItemsParams(BalParams({{"VouNote", "x'y"}, {"AccountsArr", "{12,13}"}}));
    const std::string where = gather.Where.str();
    EXPECT_EQ(where.find("x'y"), std::string::npos) << where;
    EXPECT_EQ(where.find("12,13"), std::string::npos) << where;
    EXPECT_NE(where.find("as integer[])"), std::string::npos) << where;
    // ASSERT, because the next lines index the two entries. The note comes first and is already
    // wrapped in % for a contains search, so "x'y" is bound as "%x'y%".
    ASSERT_EQ(gather.Binds().size(), 2u);
    EXPECT_EQ(gather.Binds()[0].second, "%x'y%");
    EXPECT_EQ(gather.Binds()[1].second, "{12,13}");

    // Three ways not to be a list: braces around foreign text, numbers without braces and a word
    // among the numbers. The line filters and the branch list must both raise, not go on with an
    // empty or partial list.
    for (const char* bad : {"{12); drop table \"Accounts\"; --}", "12,13", "{1,two}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)vqaClasses::ApplyVouItemsParams(BalParams({{"AccountsArr", bad}})), EprmException);
        EXPECT_THROW((void)vqaClasses::BrnArrayAgg(std::string(bad)), EprmException);
    }
    // Still seven: the raised calls left the table as it was, and no voucher in this test has
    // added account 16.
    EXPECT_EQ(Sql("select count(*) from \"Accounts\""), "7");
}

TEST_F(TvqaBalancesTest, BranchAndSubAccountTreesTakeNullAndZeroParentsAsRoots) {
    ASSERT_NE(LogIn(), nullptr);
    // Zero, a negative id and a missing key mean no restriction and give the empty text. 999 names
    // a sub-account that does not exist and gives {-1}, which keeps nothing.
    EXPECT_EQ(vqaClasses::SbaArrayAgg(0), "");
    EXPECT_EQ(vqaClasses::SbaArrayAgg(-3), "");
    EXPECT_EQ(vqaClasses::SbaArrayAgg(BalParams({})), "");
    EXPECT_EQ(SortedIDs(vqaClasses::SbaArrayAgg(800)), "800,801");
    EXPECT_EQ(vqaClasses::SbaArrayAgg(999), "{-1}");
    EXPECT_EQ(vqaClasses::BrnArrayAgg(0), "") << "an administrator has no departments";
    EXPECT_EQ(vqaClasses::BrnArrayAgg(std::string()), "");
    EXPECT_EQ(SortedIDs(vqaClasses::BrnArrayAgg(700)), "700,701");
    // The array form takes several roots and joins their trees: 700 brings 701 with it, 720 stands
    // alone.
    EXPECT_EQ(SortedIDs(vqaClasses::BrnArrayAgg(std::string("{700,720}"))), "700,701,720");
    EXPECT_EQ(SortedIDs(vqaClasses::BrnArrayAgg(BalParams({{"Branch", "710"}}))), "710");
    // Ends the administrator's session before the clerk logs in, since the selection functions
    // take no session argument and have to work for the clerk next. Session points to a destroyed
    // object until LogIn sets it again.
    prmEngines::Core()->Sessions()->Clear();

    ASSERT_NE(LogIn("clerk"), nullptr);
    EXPECT_EQ(SortedIDs(vqaClasses::BrnArrayAgg(std::string())), "700,701,710")
        << "the roots of parent NULL and of parent 0, within the clerk's departments";
    EXPECT_EQ(vqaClasses::BrnArrayAgg(720), "{-1}") << "a branch of another department";
}

TEST_F(TvqaBalancesTest, AUserOfDepartmentsSelectsNoLeafAccountOfAnotherDepartment) {
    AddMarchLines();
    ASSERT_NE(LogIn("clerk"), nullptr);
    EXPECT_EQ(SortedIDs(vqaClasses::AccArrayAgg(0, 0, 0, 0, 0, false, false)), "10,11,12,14,15")
        << "no keys, yet his departments restrict";
    // A leaf is not exempt from the user's departments: 13 belongs to 1002, so the clerk gets
    // {-1}, while a region key beside a leaf changes nothing.
    EXPECT_EQ(vqaClasses::AccArrayAgg(13, 0, 0, 0, 0, false, false), "{-1}");
    EXPECT_EQ(SortedIDs(vqaClasses::AccArrayAgg(12, 0, 0, 0, 0, false, false)), "12");

    struct TCase {
        const char* Name;
        Integer Account;
        const char* Vouchers;
    } cases[] = {
        {"a leaf of his department", 12, "1,2,3,4,5,6,7,8"},
        {"a leaf of another department", 13, ""},
        {"a book: its accounts of his department", 11, "1,2,3,4,5,6,7,8"},
        {"no account: his departments", 0, "1,2,3,4,5,6,7,8"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqaGather gather("VouItems");
        // Subtracting 5000000000 in the SQL gives the short names, and their text order is the
        // numeric one while they have one digit. No join leaves out account 16 here: it has no
        // department, so the clerk's restriction must drop it, or voucher 9 would show up in the
        // last case.
        gather.RegisterField(TSQLName(TSQLText("string_agg(distinct (\"ItmMaster\" - 5000000000)::text, ',' order "
                                               "by (\"ItmMaster\" - 5000000000)::text)")));
        vqaClasses::InnerSelectAccounts(gather, "ItmAccount", c.Account, 0, 0, 0, 0, false, false);
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*Session->Transaction());
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), c.Vouchers);
    }
    EXPECT_EQ(BufferIDs(BalParams({})), "10,11,12,14,15");
}

TEST_F(TvqaBalancesTest, ThePartsOfTheBalanceQueryLeftOutAreAbsentAndTheRestSumAlike) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    ParamsPtr params = BalMarch();
    params->GetParam("Cur")->SetAsInteger(1);
    using TParts = vqaClasses::TAccBalanceParts;
    // The first four cases each switch one flag off by its name and leave the others at their
    // defaults. The last one takes the set a statement really uses, and its Absent list is the
    // four groups together.
    struct TCase {
        const char* Name;
        TParts Parts;
        std::vector<std::string> Absent;
    } cases[] = {
        {"no first and last dates", TParts{.Dates = false}, {"ItmMaxDate", "ItmMinDate"}},
        {"no held sums", TParts{.Holds = false}, {"HoldCredit", "HoldDebit"}},
        {"no opening sums", TParts{.Openings = false}, {"OpenCredit", "OpenDebit"}},
        {"no line-currency sums", TParts{.LineCurrency = false}, {"CurCredit", "CurDebit"}},
        {"what a statement reads",
         TAccSheetData::BalanceParts(),
         {"CurCredit", "CurDebit", "HoldCredit", "HoldDebit", "ItmMaxDate", "ItmMinDate", "OpenCredit", "OpenDebit"}},
    };
    // The three accounts differ in what could be lost: 12 has prior, held and opening lines, 13 a
    // line in a foreign currency and 20 one in a currency rated 0.
    for (const Integer account : {12, 13, 20}) {
        const auto whole = BalanceRow(params, account);
        ASSERT_FALSE(whole.empty());
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", account " + std::to_string(account));
            const auto row = BalanceRow(params, account, c.Parts);
            std::vector<std::string> absent;
            // whole is a map, so its columns come in alphabetical order and the absent ones
            // collect in that order. The Absent lists of the table must be sorted the same way:
            // ItmMaxDate before ItmMinDate.
            for (const auto& [column, text] : whole)
                if (!row.contains(column))
                    absent.push_back(column);
                else
                    EXPECT_EQ(row.at(column), text) << column;
            EXPECT_EQ(absent, c.Absent);
            // The loop walks the columns of whole and so cannot see one that row has alone. Such a
            // column would make this sum larger than whole.size().
            EXPECT_EQ(row.size() + absent.size(), whole.size()) << "no column of its own";
        }
    }
}

namespace {

// Each line of a statement's columns: column, caption, value, comparison
// value, calendar amounts, level, style and whether a book.
std::string BalSheetLines(const TSheetData& vData) {
    // The invariant settings keep the amounts free of the machine's locale. Two statements are
    // compared by this text, so a difference in level, style or book mark shows as well as one in
    // an amount.
    const auto money = [](Currency vValue) { return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings()); };
    std::string text;
    for (Integer column = 0; column < vData.Count(); ++column)
        for (const auto& line : *vData.Items(column)) {
            text += std::to_string(column) + " " + line->Name + " = " + money(line->Value.Debit) + "/" +
                    money(line->Value.Credit) + " alt " + money(line->AltValue.Debit) + "/" +
                    money(line->AltValue.Credit);
            for (const Currency amount : {line->Data.Day, line->Data.Month, line->Data.Year, line->Data.AltDay,
                                          line->Data.AltMonth, line->Data.AltYear})
                text += " " + money(amount);
            text += " L" + std::to_string(line->Level) + " S" + std::to_string(static_cast<int>(line->Style)) +
                    (line->IsBook ? " book" : "") + "\n";
        }
    return text;
}

} // namespace

TEST_F(TvqaBalancesTest, AStatementShowsTheSameLinesFromTheSumsItReadsAsFromTheWholeBalanceQuery) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    // Every value type a statement takes, with the comparison values.
    for (Integer valueType = 0; valueType <= 5; ++valueType) {
        SCOPED_TRACE("value type " + std::to_string(valueType));
        ParamsPtr params = BalMarch();
        params->GetParam("ValueType")->SetAsInteger(valueType);
        params->GetParam("AltValues")->SetAsBoolean(true);
        // Builds the statement from a new design and new data, so nothing carries over between the
        // two builds. With vWhole the filler is replaced, before Prepare, by one that runs the
        // full balance query; otherwise the data reads with its own way of filling.
        const auto build = [&](bool vWhole) {
            std::unique_ptr<TSheetItem> design = TSheetsEngine::CreateSheetBudget();
            auto data = rtl::New<TAccSheetData>();
            if (vWhole)
                data->SetFillBalances(
                    [](TAccBuffers& vBuffers) { vqaClasses::FillAccBalances(vBuffers, false, vBuffers.Params()); });
            data->Prepare(params);
            design->Prepare(params);
            design->Build(*data, params);
            return BalSheetLines(*data);
        };
        const std::string lines = build(false);
        // Two empty texts would be equal as well, so the cash account has to be found among the
        // lines first.
        EXPECT_NE(lines.find("111 – الصندوق الرئيسي"), std::string::npos) << lines;
        EXPECT_EQ(lines, build(true));
    }
}

TEST_F(TvqaBalancesTest, TheBalanceQuerySplitsTheLinesOfMarchIntoEachSum) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    ParamsPtr params = prmClasses::MakeParams();
    params->GetParam("Account")->SetAsInteger(12);
    params->GetParam("FromDate")->SetAsDateTime(BalDay(2024, 3, 1));
    params->GetParam("ToDate")->SetAsDateTime(BalDay(2024, 3, 31));
    params->GetParam("SheetDate")->SetAsDateTime(BalDay(2024, 3, 15));
    params->GetParam("Cur")->SetAsInteger(1);
    const auto row = BalanceRow(params, 12);
    ASSERT_FALSE(row.empty());
    // The sums of account 12 by hand: prior is 7 + 100 = 107 and the period's debit 50 + 40 + 3 +
    // 30 = 123. The opening 40 and the held 20 are within Debit and Credit and are given again in
    // OpenDebit and HoldCredit. The calendar sums are net: month 123 - 20 = 103, year 107 + 103 =
    // 210.
    struct TCase {
        const char* Column;
        const char* Amount;
    } cases[] = {
        {"PriorDebit", "107"},   {"PriorCredit", "0"},   {"Debit", "123"},       {"Credit", "20"},
        {"HoldDebit", "0"},      {"HoldCredit", "20"},   {"OpenDebit", "40"},    {"OpenCredit", "0"},
        {"AfterDebit", "0"},     {"AfterCredit", "10"},  {"CurDebit", "123"},    {"CurCredit", "20"},
        {"ExnDebit", "123"},     {"ExnCredit", "20"},    {"LocalDiff", "0"},     {"DayBalance", "30"},
        {"MonthBalance", "103"}, {"YearBalance", "210"}, {"DayAltBalance", "0"}, {"MonthAltBalance", "0"},
        {"YearAltBalance", "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        // RowMoney gives 0 for a missing column, so the presence is checked on its own; otherwise
        // the cases that expect 0 would pass without the column.
        EXPECT_TRUE(row.contains(c.Column));
        EXPECT_EQ(RowMoney(row, c.Column), Money(c.Amount));
    }
    // The first and last dates take in the lines around the period as well: 10 January and 2 April
    // both lie outside March. substr leaves off the time.
    EXPECT_EQ(row.at("ItmMinDate").substr(0, 10), "2024-01-10");
    EXPECT_EQ(row.at("ItmMaxDate").substr(0, 10), "2024-04-02");
    EXPECT_EQ(params->ItemOfName("AccountsArr"), nullptr) << "the caller's bag is not changed";

    // The same query as a plain array: only the period's sums and holds.
    std::vector<TBalance> balances(3);
    // The array is indexed by account id, so it grows from 3 entries to the highest id plus one,
    // 20 + 1 = 21. Entries of accounts without a row stay empty.
    vqaClasses::FillAccBalances(balances, params);
    ASSERT_EQ(balances.size(), 21u) << "the highest account id is 20";
    EXPECT_EQ(balances[12].Debit, Money("123"));
    EXPECT_EQ(balances[12].Credit, Money("20"));
    EXPECT_EQ(balances[12].HoldCredit, Money("20"));
    EXPECT_TRUE(balances[13].IsEmpty()) << "another account's lines are not selected";

    // An alternate date equal to the sheet date gives no alternate sums; another one does.
    params->GetParam("SheetAltDate")->SetAsDateTime(BalDay(2024, 3, 15));
    EXPECT_EQ(RowMoney(BalanceRow(params, 12), "MonthAltBalance"), Currency());
    params->GetParam("SheetAltDate")->SetAsDateTime(BalDay(2024, 3, 1));
    const auto alternate = BalanceRow(params, 12);
    // Up to 1 March the day and its month so far hold the 50 alone, and the year so far is 7 + 100
    // + 50 = 157.
    EXPECT_EQ(RowMoney(alternate, "DayAltBalance"), Money("50"));
    EXPECT_EQ(RowMoney(alternate, "MonthAltBalance"), Money("50"));
    EXPECT_EQ(RowMoney(alternate, "YearAltBalance"), Money("157"));
}

// The calendar sums take a day's, month's and year's lines from their first
// moment to the last one of the sheet date's day, whatever the sheet date's
// time, the same lines as the database's fnCheckDate picks.
TEST_F(TvqaBalancesTest, TheCalendarSumsTakeTheLinesOfTheSheetDatesDayMonthAndYearToItsLastMoment) {
    // Account 15, a debit of a power of two at each moment.
    const char* const moments[] = {"2023-12-31 23:59:59.999", "2024-01-01 00:00:00", "2024-02-29 23:59:59.999",
                                   "2024-03-01 00:00:00",     "2024-03-14 23:59:59.999", "2024-03-15 00:00:00",
                                   "2024-03-15 23:59:59.999", "2024-03-16 00:00:00",     "2025-01-01 00:00:00"};
    Int64 id = 5000000100LL;
    // Powers of two let a sum name its lines; the moments get 1, 2, 4, 8, 16, 32, 64, 128 and 256
    // in turn. 96 = 32 + 64 is 15 March, 120 = 96 + 8 + 16 adds the month's earlier lines, and 126
    // adds 2 and 4 of January and February. 1 lies in the year before, 128 and 256 after the day.
    Int64 debit = 1;
    for (const char* moment : moments) {
        // The temporary string lives until the call ends, and Voucher has built its SQL from the
        // text by then, so the pointer held in the line stays valid for as long as it is read.
        Voucher(id++, 30, moment, {{15, std::to_string(debit).c_str(), "0"}});
        debit *= 2;
    }
    ASSERT_NE(LogIn(), nullptr);
    ParamsPtr params = prmClasses::MakeParams();
    params->GetParam("Account")->SetAsInteger(15);
    // The sheet date carries a time, 18:30, and the 64 of 23:59:59.999 must still count. A sum cut
    // off at the sheet date's own moment would give 32 for the day instead of 96.
    params->GetParam("SheetDate")->SetAsDateTime(rtl::EncodeDateTime(2024, 3, 15, 18, 30, 0, 0));
    params->GetParam("SheetAltDate")->SetAsDateTime(BalDay(2024, 2, 29));
    const auto row = BalanceRow(params, 15);
    struct TCase {
        const char* Column;
        const char* Amount;
        const char* Date; // fnCheckDate's reference date
        const char* Unit;
    } cases[] = {
        {"DayBalance", "96", "2024-03-15", "IsDay"},       {"MonthBalance", "120", "2024-03-15", "IsMonth"},
        {"YearBalance", "126", "2024-03-15", "IsYear"},    {"DayAltBalance", "4", "2024-02-29", "IsDay"},
        {"MonthAltBalance", "4", "2024-02-29", "IsMonth"}, {"YearAltBalance", "6", "2024-02-29", "IsYear"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        EXPECT_EQ(RowMoney(row, c.Column), Money(c.Amount));
        // The same lines are summed again with the database's date function, its flag for the unit
        // serving as the filter. The cast to numeric(19,4) fixes four decimals to match
        // CurrToStrF, so 96 is "96.0000" on both sides.
        EXPECT_EQ(Sql(std::string("select sum(\"ItmDebit\" - \"ItmCredit\") filter (where x.\"") + c.Unit +
                      "\")::numeric(19,4)::text from \"VouItems\" cross join lateral fnCheckDate('" + c.Date +
                      "', \"ItmDate\", \"ItmDate\") x(\"IsDay\", \"IsMonth\", \"IsYear\") where \"ItmAccount\" = 15"),
                  rtl::CurrToStrF(Money(c.Amount), ffFixed, 4, rtl::InvariantFormatSettings()));
    }
}

TEST_F(TvqaBalancesTest, WithoutDatesThePeriodCoversEveryLineAndNothingMatchedFillsNothing) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    const auto row = BalanceRow(BalParams({{"Account", "12"}}), 12);
    // Without dates nothing lies before or after the period. January to April add up to 7 + 100 +
    // 50 + 40 + 3 + 30 = 230 debit and 20 + 10 = 30 credit.
    EXPECT_EQ(RowMoney(row, "PriorDebit"), Currency());
    EXPECT_EQ(RowMoney(row, "AfterCredit"), Currency());
    EXPECT_EQ(RowMoney(row, "Debit"), Money("230"));
    EXPECT_EQ(RowMoney(row, "Credit"), Money("30"));

    ParamsPtr none = BalParams({{"Department", "9999"}});
    EXPECT_EQ(vqaClasses::AccArrayAgg(none), "{-1}");
    std::vector<TBalance> balances;
    vqaClasses::FillAccBalances(balances, none);
    // Even when no account matches, the array is sized for the highest account id, so it can still
    // be indexed by account; its entries are then empty.
    ASSERT_EQ(balances.size(), 21u);
    for (const TBalance& balance : balances)
        EXPECT_TRUE(balance.IsEmpty());
}

TEST_F(TvqaBalancesTest, AfterTheLastProcessThePeriodStartsPastItsJournal) {
    AddMarchLines();
    // The process of account 12 on 5 March, with the id of the opening voucher's journal.
    Run("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsDate\", \"AcpsDebit\", \"AcpsCredit\") values (" +
        OpenJournal + ", 12, '2024-03-05', 0, 0)");
    ASSERT_NE(LogIn(), nullptr);
    // The book 11 asks for both 12 and 13, of which just 12 has a process. With FromLastProc the
    // period starts after the account's own last process.
    ParamsPtr params = BalParams({{"Account", "11"}, {"FromLastProc", "True"}});
    params->GetParam("FromDate")->SetAsDateTime(BalDay(2024, 3, 20)); // plays no part here
    const auto row = BalanceRow(params, 12);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(RowMoney(row, "PriorDebit"), Money("157")) << "7 + 100 + 50: before the process";
    EXPECT_EQ(RowMoney(row, "Debit"), Money("33"))
        << "3 of a later journal that day + 30; the process's own 40 in neither";
    // There is no ToDate, so the period runs on to the last line: the held 20 of 10 March and the
    // 10 of 2 April.
    EXPECT_EQ(RowMoney(row, "Credit"), Money("30"));
    EXPECT_EQ(RowMoney(row, "HoldCredit"), Money("20"));
    // The one opening line of the account is the 40 in the process's own journal, so it leaves
    // this sum together with the process.
    EXPECT_EQ(RowMoney(row, "OpenDebit"), Currency());
    EXPECT_EQ(RowMoney(row, "AfterDebit"), Currency());
    EXPECT_TRUE(BalanceRow(params, 13).empty()) << "an account without a process has no row";
}

TEST_F(TvqaBalancesTest, AForeignLineIsRevaluedAtTodaysRateAndAMissingRateDividesNothing) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    ParamsPtr params = BalParams({{"ReportCur", "1"}, {"Cur", "2"}, {"FilterCurrency", "True"}});
    const auto row = BalanceRow(params, 13);
    ASSERT_FALSE(row.empty());
    // 100 in currency 2 at the table's 3.80 is 380. The difference is the booked amount less the
    // revalued one, 375 - 380 = -5.
    EXPECT_EQ(RowMoney(row, "ExnDebit"), Money("380.0000"));
    EXPECT_EQ(RowMoney(row, "LocalDiff"), Money("-5.0000"));
    EXPECT_EQ(RowMoney(row, "CurDebit"), Money("100"));
    EXPECT_EQ(RowMoney(row, "DebitCur"), Money("100"));
    EXPECT_EQ(row.at("ItmCur"), "2");
    const auto unrated = BalanceRow(params, 20);
    ASSERT_FALSE(unrated.empty()) << "a currency rated 0 raises no division error";
    // Read from the row and not through RowMoney, which would show 0 for a null too and so hide
    // the difference between no rate and an amount of 0.
    EXPECT_EQ(unrated.at("ExnDebit"), "") << "no rate, no revalued amount";
    EXPECT_EQ(RowMoney(unrated, "Debit"), Money("10"));
}

TEST_F(TvqaBalancesTest, TheFilterListTakesThePeriodAndCurrencyAndAFilterTextThatDoesNotReadRaises) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    // The first text starts like a stored list and breaks off, the second is no list at all. Both
    // must raise, since a list quietly read as empty would let the query run without its filters.
    EXPECT_THROW((void)vqaClasses::GatherAccBalancesSQL(BalParams({{"Filters", "TCustomSQLFilters { Items = { "}})),
                 EprmException);
    EXPECT_THROW((void)vqaClasses::GatherAccBalancesSQL(BalParams({{"Filters", "not a filter list"}})), EprmException);

    auto filters = rtl::New<TCustomSQLFilters>();
    ParamsPtr params = prmClasses::MakeParams();
    // The bag gets a plain pointer and the list stays with the test. filters is declared before
    // params and so is destroyed after it.
    params->GetParam("FilterData")->SetAsObject(filters.get());
    params->GetParam("Account")->SetAsInteger(12);
    const auto all = BalanceRow(params, 12);
    EXPECT_EQ(RowMoney(all, "Debit"), Money("230")) << "an empty list: the plain keys";
}

// Everything the balance query loads into an account, as text.
std::string BalancesText(TAccBuffer& vAccount) {
    // Two accounts are compared through this text, so a figure left out of it is not compared. Id
    // and name are not in it; the caller pairs the accounts by id.
    const TAccBalances& b = vAccount.Balances;
    const auto money = [](Currency vValue) { return rtl::CurrToStr(vValue); };
    const auto pair = [&](const TBalance& vBalance) { return money(vBalance.Debit) + "/" + money(vBalance.Credit); };
    std::string text = pair(b.Balance) + " hold " + money(b.Balance.HoldDebit) + "/" + money(b.Balance.HoldCredit) +
                       " open " + pair(b.OpenBalance) + " prior " + pair(b.PriorBalance) + " after " +
                       pair(b.AfterBalance) + " cur " + pair(b.CurBalance) + " exn " + pair(b.RealCurrBalance) +
                       " diff " + money(b.LocalDiff) + " dates " + rtl::FormatDateTime("yyyy-mm-dd", b.MinDate) +
                       ".." + rtl::FormatDateTime("yyyy-mm-dd", b.MaxDate);
    for (const char* name :
         {"DayBalance", "MonthBalance", "YearBalance", "DayAltBalance", "MonthAltBalance", "YearAltBalance"})
        text += std::string(" ") + name + " " + money(vAccount.GetData(name)->GetAsCurrency());
    return text;
}

// Periods that begin on a day with two lines, on the first day of a month
// and in the middle of one, with lines before the first and after the last,
// a held voucher, an opening voucher and a foreign currency: each period
// read from the one statement holds, for every account, what that period's
// own statement loads.
TEST_F(TvqaBalancesTest, ThePeriodsReadAtOnceHoldWhatEachPeriodsOwnStatementLoads) {
    AddMarchLines();
    // Amounts a double holds only nearly, summed across periods, and a line
    // without a date, which is in no period.
    Voucher(5000000010LL, 30, "2024-03-07", {{13, "0.1", "0"}, {13, "0.2", "0.3"}, {20, "12345678.37", "0"}});
    Voucher(5000000011LL, 30, "2024-02-03", {{13, "0.7", "0"}, {20, "0.01", "0"}});
    Voucher(5000000012LL, 30, "2024-03-25", {{13, "0", "0.1"}, {20, "9999999.99", "0"}});
    // Voucher writes one date for the whole voucher, so the date of this single line is removed
    // afterwards. The 0.7 of account 13 then has no period to fall in, while the 0.01 of account
    // 20 keeps its date.
    Run("update \"VouItems\" set \"ItmDate\" = null where \"ItmMaster\" = 5000000011 and \"ItmAccount\" = 13");
    ASSERT_NE(LogIn(), nullptr);
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    ParamsPtr params = prmClasses::MakeParams();
    params->GetParam("SheetDate")->SetAsDateTime(BalDay(2024, 3, 15));
    params->GetParam("SheetAltDate")->SetAsDateTime(BalDay(2024, 3, 1));
    params->GetParam("Cur")->SetAsInteger(1);
    // A period ends on the day before the next start, the last one on lastEnd: 1 to 29 February, 1
    // to 4 March, 5 to 15 March and 16 to 31 March. The starts have to ascend; Load refuses them
    // otherwise.
    const std::vector<TDateTime> starts = {BalDay(2024, 2, 1), BalDay(2024, 3, 1), BalDay(2024, 3, 5),
                                           BalDay(2024, 3, 16)};
    const TDateTime lastEnd = BalDay(2024, 3, 31);
    vqaClasses::TAccPeriodBalances periods;
    // Load must answer true before Fill is used. For parameters it does not cover it gives false,
    // and then there are no periods to fill from.
    ASSERT_TRUE(periods.Load(agent, params, starts, lastEnd));
    ASSERT_EQ(periods.Count(), starts.size());
    for (size_t p = 0; p < starts.size(); ++p) {
        SCOPED_TRACE("period " + std::to_string(p));
        ParamsPtr own = prmClasses::MakeParams(params, "");
        own->GetParam("FromDate")->SetAsDateTime(starts[p]);
        // These are the inclusive day bounds a single period's query takes. For period 0 the end
        // is IncDay of 1 March by -1, which is 29 February in 2024.
        own->GetParam("ToDate")->SetAsDateTime(p + 1 < starts.size() ? rtl::IncDay(starts[p + 1], -1) : lastEnd);
        auto expected = rtl::New<TAccBuffers>(own, Session->Transaction());
        // This side takes the way of a single period, while loaded gets its sums from the one
        // statement. The argument false keeps amounts from going up to the books, so an account is
        // compared by its own lines.
        expected->FillBalances(false);
        auto loaded = rtl::New<TAccBuffers>(own, Session->Transaction());
        periods.Fill(p, *loaded);
        ASSERT_EQ(loaded->Count(), expected->Count());
        for (Integer i = 0; i < expected->Count(); ++i) {
            TAccBuffer* want = expected->Items(i);
            SCOPED_TRACE(want->Name);
            EXPECT_EQ(BalancesText(*loaded->Find(want->ID)), BalancesText(*want));
        }
    }
    // A figure of each side, so that both cannot be wrong alike: the cash's
    // period from 5 to 15 March holds the opening 40, the 3 and the 30 and
    // the held 20, after 107 + 50 before it.
    auto march = rtl::New<TAccBuffers>(params, Session->Transaction());
    periods.Fill(2, *march);
    EXPECT_EQ(march->Find(12)->Balances.Balance.Debit, Money("73"));
    EXPECT_EQ(march->Find(12)->Balances.Balance.HoldCredit, Money("20"));
    EXPECT_EQ(march->Find(12)->Balances.OpenBalance.Debit, Money("40"));
    EXPECT_EQ(march->Find(12)->Balances.PriorBalance.Debit, Money("157"));
    // The April credit lies beyond lastEnd and still counts as after period 2, so the one
    // statement has to read the lines past the last period as well.
    EXPECT_EQ(march->Find(12)->Balances.AfterBalance.Credit, Money("10"));
}

TEST(vqaClassesBalances, TheVoucherInfoCopiesItsKeysAndTheDescriptorKindsAreOneEach) {
    ParamsPtr params = prmClasses::MakeParams();
    params->GetParam("VouDate")->SetAsDateTime(BalDay(2024, 3, 15));
    params->GetParam("CurID")->SetAsInteger(2);
    params->GetParam("CurName")->SetAsString("دولار");
    params->GetParam("CurEqu")->SetAsDouble(3.75);
    params->GetParam("VouAccount")->SetAsInteger(12);
    params->GetParam("VouBranch")->SetAsInteger(701);
    // 9000000000001 does not fit in 32 bits, so the copy must keep the journal as a 64-bit number.
    params->GetParam("Journal")->SetAsInt64(9000000000001LL);
    params->GetParam("VouAccDealer")->SetAsInteger(15);
    const TVouInfo info = vqaClasses::GetVouInfo(params);
    EXPECT_EQ(info.Date, BalDay(2024, 3, 15));
    EXPECT_EQ(info.Cur.ID, 2);
    EXPECT_EQ(info.Cur.Name, "دولار");
    EXPECT_DOUBLE_EQ(info.Cur.Equ, 3.75);
    // The bag has no key for the currency's code or for Short, so these two show what a missing
    // key gives: an empty text and false.
    EXPECT_EQ(info.Cur.Code, "");
    EXPECT_FALSE(info.Short);
    EXPECT_EQ(info.Account, 12);
    EXPECT_EQ(info.Branch, 701);
    EXPECT_EQ(info.Journal, 9000000000001LL);
    EXPECT_EQ(info.AccDealer, 15);
    EXPECT_EQ(vqaClasses::DscSetAccounts(), std::vector<std::string>{"Accounts"});
    EXPECT_EQ(vqaClasses::DscSetSubAccounts(), std::vector<std::string>{"SubAccounts"});
    EXPECT_EQ(vqaClasses::DscSetVouItems(), std::vector<std::string>{"VouItems"});
}

// ============================================================================
// The caches and information panels on the same chart
// ============================================================================

TEST_F(TvqaBalancesTest, TheAccountCacheLoadsTheChartAndFillsBooksUpTheParents) {
    AddMarchLines();
    // The address is found in three steps: the registry value DcgAddress names group 5, the group
    // lists {61,62}, and the account's values hang on these descriptors. Account 12 has a value
    // for 61 and none for 62, so 62 does not appear in Address().
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (61, 'العنوان', 0, "
        "'{Accounts}'), (62, 'الهاتف', 0, '{Accounts}')");
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") values "
        "('Accounts', 12, 0, 61, 'حلب - شارع بارون')");
    Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (5, 'العنوان', "
        "'Accounts', '{61,62}')");
    Run("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('AccOptions', 0, "
        "'DcgAddress', '5')");
    ASSERT_NE(LogIn(), nullptr);
    ParamsPtr params = BalMarch();
    auto buffers = rtl::New<TAccBuffers>(params, Session->Transaction());
    ASSERT_EQ(buffers->Count(), 8) << "the chart's seven accounts and the vouchers' counter account";
    EXPECT_EQ(buffers->AddressDescriptors(), (std::vector<Integer>{61, 62}));
    const TAccBuffer* customer = buffers->Find(15);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->Name, "شركة النور للتجارة");
    EXPECT_EQ(customer->Parent, 14);
    EXPECT_EQ(customer->Region, 500);
    EXPECT_EQ(customer->RgnName, "المنطقة الشمالية");
    EXPECT_EQ(customer->AccDealer, 12);
    EXPECT_EQ(customer->Department, 1001);
    EXPECT_TRUE(buffers->Find(10)->IsBook);
    EXPECT_EQ(buffers->Find(10)->Parent, 0) << "a NULL parent reads as 0";

    buffers->FillBalances(true);
    // The second fill must start the sums afresh. Adding to those already there would give the
    // cash 246 and the books 996.
    buffers->FillBalances(true);
    TAccBuffer* cash = buffers->Find(12);
    EXPECT_EQ(cash->Balances.Balance.Debit, Money("123"));
    EXPECT_EQ(cash->Balances.Balance.HoldCredit, Money("20"));
    EXPECT_EQ(cash->Balances.PriorBalance.Debit, Money("107"));
    EXPECT_EQ(cash->Balances.AfterBalance.Credit, Money("10"));
    EXPECT_EQ(cash->Balances.OpenBalance.Debit, Money("40"));
    EXPECT_EQ(cash->GetData("MonthBalance")->GetAsCurrency(), Money("103"));
    EXPECT_EQ(cash->GetData("MonthAltBalance")->GetAsCurrency(), Money("50"));
    EXPECT_EQ(cash->GetData("YearAltBalance")->GetAsCurrency(), Money("157"));
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", cash->Balances.MinDate), "2024-01-10");
    // The books above the cash and the bank took both lines' sums, once for a second fill too.
    EXPECT_EQ(buffers->Find(11)->Balances.Balance.Debit, Money("498"));
    // The 123 of the cash and the 375 of the bank reach the book 11, and 10 above it takes the
    // same 498, as it has no other account with lines below it.
    EXPECT_EQ(buffers->Find(10)->Balances.Balance.Debit, Money("498"));
    EXPECT_EQ(buffers->Find(10)->Balances.Balance.HoldCredit, Money("20"));
    // 14 stays empty because its account 15 has no line in this test. Voucher 7 names 15 as the
    // dealer of a line, but that line is on account 12.
    EXPECT_TRUE(buffers->Find(14)->Balances.Balance.IsEmpty());

    // SetDscList gets a plain pointer, so the list stays owned by the test. Address() speaks of
    // the current element, so SetElement has to come before it.
    auto descriptors = std::make_unique<TvqeDescriptorsList>();
    descriptors->ReLoad(*Session->Transaction());
    buffers->SetDscList(descriptors.get());
    buffers->SetElement(12);
    EXPECT_EQ(buffers->Address(), "{\"العنوان\":\"حلب - شارع بارون\"}");
    buffers->SetElement(13);
    EXPECT_EQ(buffers->Address(), "") << "no address value";

    // The tree of 11 is the book with 12 and 13, thus three accounts. Filled without books, 11
    // keeps no sum although both accounts below it have lines.
    auto limited = rtl::New<TAccBuffers>(BalParams({{"Account", "11"}}), Session->Transaction());
    EXPECT_EQ(limited->Count(), 3);
    limited->FillBalances(false);
    EXPECT_TRUE(limited->Find(11)->Balances.Balance.IsEmpty()) << "without books nothing goes up";
}

TEST_F(TvqaBalancesTest, TheSubAccountCacheSumsItsLinesUpTheParents) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    auto subAccounts = rtl::New<TSbaBuffers>(BalParams({{"SubAccountsArr", "{800,801}"}}), Session->Transaction());
    ASSERT_EQ(subAccounts->Count(), 2);
    subAccounts->FillBalances(true);
    EXPECT_EQ(subAccounts->Find(801)->Balance.Debit, Money("3"));
    EXPECT_EQ(subAccounts->Find(800)->Balance.Debit, Money("53")) << "its own 50 and 801's 3";
    EXPECT_EQ(subAccounts->Find(802), nullptr);
    // The list is read while the cache is being made, so the missing braces raise from the
    // constructor and no object is left to use.
    EXPECT_THROW((void)rtl::New<TSbaBuffers>(BalParams({{"SubAccountsArr", "800,801"}}), Session->Transaction()),
                 EprmException);
}

TEST_F(TvqaBalancesTest, TheAccountPanelShowsItsBalancesPerCurrencyAndItsDescriptors) {
    AddMarchLines();
    // Adds a line in currency 2, 38 booked for 10, beside the lines of account 12 in currency 1.
    // The expectations that both currency names appear in the panel rest on it.
    Voucher(5000000010LL, 30, "2024-03-21", {{12, "38", "0", 2, "10", "0"}});
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (61, 'العنوان', 0, "
        "'{Accounts}')");
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") values "
        "('Accounts', 12, 0, 61, 'حلب - شارع بارون')");
    Run("update \"Accounts\" set \"AccMinBalance\" = -500 where \"ElmID\" = 12");
    ASSERT_NE(LogIn(), nullptr);

    const std::string json = Sql("select fnAccInfo('12')");
    EXPECT_NE(json.find("\"Currencies\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"DscData\""), std::string::npos) << json;
    // An unknown id and a text that is no number both give null, neither an empty object nor an
    // error. "t" is PostgreSQL's text for true.
    EXPECT_EQ(Sql("select fnAccInfo('999') is null"), "t") << "no such account";
    EXPECT_EQ(Sql("select fnAccInfo('x') is null"), "t");
    EXPECT_NE(Sql("select fnSbaInfo('801')").find("\"ElmPntName\" : \"مشروع البناء\""), std::string::npos);

    // Called twice, as a repeated registration must leave the providers findable and working.
    vqaClasses::RegisterInfoProviders();
    vqaClasses::RegisterInfoProviders();
    ASSERT_NE(InfoProviders().Find("Accounts"), nullptr);
    ASSERT_NE(InfoProviders().Find("SubAccounts"), nullptr);
    TManagedParams bag;
    std::unique_ptr<TInfoItems> items = InfoProviders().CreateInfoItems("Accounts", "12", bag);
    ASSERT_NE(items, nullptr);
    std::map<std::string, std::string> values;
    std::vector<std::string> captions;
    for (Integer i = 0; i < items->Count(); ++i) {
        const TInfoItem& item = items->Items(i);
        if (item.IsCaption) {
            captions.push_back(item.Name);
            EXPECT_EQ(item.Color, 181 | (212 << 8) | (244 << 16));
        } else {
            values[item.Name] = item.Value;
        }
    }
    EXPECT_EQ(captions.size(), 1u);
    // The labels are translated, so they are looked up through prmLangs::_ and not by a fixed
    // text; currency and descriptor names come from the data as they are. operator[] makes an
    // empty entry for a missing label, which then fails the comparison.
    EXPECT_EQ(values[prmLangs::_("Name")], "الصندوق الرئيسي");
    EXPECT_EQ(values[prmLangs::_("Code")], "111");
    EXPECT_EQ(values[prmLangs::_("Parent")], "النقدية");
    EXPECT_EQ(values[prmLangs::_("Region")], "حلب");
    EXPECT_TRUE(values.contains(prmLangs::_("MinBalance")));
    EXPECT_TRUE(values.contains(prmLangs::_("MaxBalance")));
    EXPECT_FALSE(values.contains(prmLangs::_("Membership"))) << "no membership: " << json;
    EXPECT_TRUE(values.contains("ليرة"));
    EXPECT_TRUE(values.contains("دولار"));
    EXPECT_EQ(values["العنوان"], "حلب - شارع بارون");
    // An unknown account gives an empty list and not a null pointer; this line dereferences the
    // result directly.
    EXPECT_EQ(InfoProviders().CreateInfoItems("Accounts", "999", bag)->Count(), 0);
    std::unique_ptr<TInfoItems> sub = InfoProviders().CreateInfoItems("SubAccounts", "801", bag);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Count(), 4) << "name, code, parent and the descriptors' caption";
}

TEST_F(TvqaBalancesTest, TheLinesAndVouchersHaveTheIndexesTheBalanceQueryAndTheLookUpsUse) {
    struct TCase {
        const char* Table;
        const char* Columns; // as pg_indexes writes them
    } cases[] = {
        {"VouItems", "(\"ItmAccount\", \"ItmDate\")"},
        {"VouItems", "(\"ItmMaster\", \"ItmNumber\")"},
        {"VouItems", "(\"ItmJournal\")"},
        {"Vouchers", "(\"VouMuniment\", \"VouRefID\")"},
        {"Vouchers", "(\"VouRefUID\")"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + " " + c.Columns);
        // The pattern closes the bracket after the last column, so an index that goes on with
        // further columns does not count as one on ("ItmJournal") alone. Expecting exactly 1 also
        // catches the same index made twice.
        EXPECT_EQ(Sql(std::string("select count(*) from pg_indexes where schemaname = 'public' and tablename = '") +
                      c.Table + "' and indexdef like '%USING btree " + c.Columns + "%'"),
                  "1");
    }
}

namespace {

// A branch filter kind, as the accounting screens register theirs.
class TBalBranchFilter : public TSQLCustomDataFilter {
public:
    // BalBranchFilters asks the registered classes for this same text, so the two must stay equal
    // for the filter to be created.
    std::string ClassName() const override { return "TBalBranchFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& vData) const override {
        // The same name as the plain key Branch, whose place the filter takes in the tests below.
        vData.Name = "Branch";
        vData.FilterID = 9101;
    }
};

// A list holding one branch filter of vBranch.
std::unique_ptr<TCustomSQLFilters> BalBranchFilters(Integer vBranch) {
    // A function-local static is initialised once in the process, so the class is registered on
    // the first call, however many tests ask for a list.
    static const bool registered = [] {
        prmSQL::RegisterSQLFilters<TBalBranchFilter>();
        return true;
    }();
    (void)registered;
    auto filters = rtl::New<TCustomSQLFilters>();
    std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter("TBalBranchFilter");
    // The branch goes in as a text. The filter is then moved into the list, and the caller owns
    // the list: it must keep it for as long as a bag points to it through FilterData.
    filter->SetDataString(std::to_string(vBranch));
    filters->Add(std::move(filter));
    return filters;
}

} // namespace

TEST_F(TvqaBalancesTest, TheItemsOfAFilterListTakeThePlaceOfThePlainKeys) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    std::unique_ptr<TCustomSQLFilters> filters = BalBranchFilters(701);
    ASSERT_EQ(filters->Count(), 1);
    // The key and the list disagree, so the result tells which one counts: voucher 2 lies in
    // branch 700, voucher 3 in 701.
    ParamsPtr params = BalParams({{"Branch", "700"}, {"Account", "12"}});
    params->GetParam("FilterData")->SetAsObject(filters.get());
    EXPECT_EQ(FilteredVouchers(params), "3") << "the list's branch, not the key's";
    const auto row = BalanceRow(params, 12);
    EXPECT_EQ(RowMoney(row, "Debit"), Money("50"));
    EXPECT_EQ(RowMoney(row, "PriorDebit"), Currency()) << "no dates in the list: the period is every line";

    // This bag holds no pointer to the list, just its text, so the query has to build the filters
    // again from what GetAsString wrote and reach the same 50.
    ParamsPtr text = BalParams({{"Account", "12"}, {"Filters", filters->GetAsString()}});
    EXPECT_EQ(RowMoney(BalanceRow(text, 12), "Debit"), Money("50")) << "the same list as text";
}

// A statement without dates sums each account's lines whole less those
// beyond the period's edges (before 30 December 1899, after the final date's
// first moment, without a date): each account loads what the period's
// filtered sums give, for the plain keys, a filter list, a selection and the
// parts a statement reads, with and without the calendar sums.
TEST_F(TvqaBalancesTest, WithoutDatesEachAccountLoadsTheFilteredSumsOfItsLinesWholeLessThoseBeyondTheEdges) {
    AddMarchLines();
    // The vouchers stand close on both sides of the edges: 29 and 30 December 1899 at the start,
    // midnight and 10:00 of 31 December 3000 at the end. An edge moved by a day at the start or by
    // hours at the end would change a sum below.
    Voucher(5000000020LL, 30, "1899-12-29", {{12, "5", "0"}, {20, "0", "0.0001"}});
    Voucher(5000000021LL, 30, "1899-12-30", {{12, "0.25", "0"}});
    Voucher(5000000022LL, 30, "3000-12-31", {{13, "0", "9"}});
    Voucher(5000000023LL, 30, "3000-12-31 10:00", {{13, "1", "0"}}, true);
    // This is the largest amount a Currency holds. Together with the 10 of voucher 9 the whole sum
    // of account 20 is beyond that range, while its two parts, inside and after the period, both
    // fit.
    Voucher(5000000024LL, 30, "3001-01-01", {{20, "922337203685477.5807", "0"}});
    Voucher(5000000025LL, 30, "2024-03-07", {{13, "0.7", "0"}, {15, "0", "0.3"}});
    Run("update \"VouItems\" set \"ItmDate\" = null where \"ItmMaster\" = 5000000025 and \"ItmAccount\" = 13");
    ASSERT_NE(LogIn(), nullptr);
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    std::unique_ptr<TCustomSQLFilters> filters = BalBranchFilters(701);
    using TParts = vqaClasses::TAccBalanceParts;
    struct TCase {
        const char* Name;
        ParamsPtr Params;
        TParts Parts;
    } cases[] = {
        {"no key", BalParams({}), {}},
        {"the parts a statement reads", BalParams({}), TAccSheetData::BalanceParts()},
        {"the final date as the last day", BalParams({}), {}},
        {"a sheet date and a currency", BalParams({{"Cur", "2"}}), {}},
        {"a branch", BalParams({{"Branch", "700"}}), {}},
        {"an account's tree", BalParams({{"Account", "11"}}), TAccSheetData::BalanceParts()},
        {"a filter list", BalParams({}), {}},
    };
    // The rows are completed by index once the table exists, so 2, 3 and 6 depend on the order
    // above: inserting a case before them moves the dates and the filter list to the wrong case.
    cases[2].Params->GetParam("ToDate")->SetAsDateTime(UniDates::FinalDate);
    cases[3].Params->GetParam("SheetDate")->SetAsDateTime(BalDay(2024, 3, 15));
    cases[3].Params->GetParam("SheetAltDate")->SetAsDateTime(BalDay(2024, 3, 1));
    cases[6].Params->GetParam("FilterData")->SetAsObject(filters.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto filled = rtl::New<TAccBuffers>(c.Params, Session->Transaction());
        // One side goes through FillAccBalances, the other runs the gathered query and loads it
        // row by row. With the same bag and parts the two must agree for every account of the
        // cache.
        vqaClasses::FillAccBalances(*filled, false, c.Params, c.Parts);
        // What the filtered sums of the same query load.
        auto expected = rtl::New<TAccBuffers>(c.Params, Session->Transaction());
        const TvqaGather gather = vqaClasses::GatherAccBalancesSQL(agent, c.Params, c.Parts);
        std::unique_ptr<TkvcSQLCommand> command = gather.CreateCommand(*Session->Transaction());
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            expected->SetElement(kvFields::ReadAsInteger(command->Field("ItmAccount")));
            // LoadBalance fills the current element, so the row's account is chosen first. A null
            // Current() means the cache has no such account, and the row is passed over.
            if (TAccBuffer* buffer = expected->Current()) buffer->LoadBalance(*command);
        }
        ASSERT_EQ(filled->Count(), expected->Count());
        for (Integer i = 0; i < expected->Count(); ++i) {
            TAccBuffer* want = expected->Items(i);
            SCOPED_TRACE(want->Name);
            EXPECT_EQ(BalancesText(*filled->Find(want->ID)), BalancesText(*want));
        }
    }
    // The edges' figures themselves, so that both sides cannot be wrong alike.
    auto all = rtl::New<TAccBuffers>(BalParams({}), Session->Transaction());
    vqaClasses::FillAccBalances(*all, false, BalParams({}));
    const TAccBalances& cash = all->Find(12)->Balances;
    EXPECT_EQ(cash.PriorBalance.Debit, Money("5")) << "29 December 1899";
    EXPECT_EQ(cash.Balance.Debit, Money("230.25")) << "30 December 1899 is in the period";
    const TAccBalances& bank = all->Find(13)->Balances;
    EXPECT_EQ(bank.Balance.Debit, Money("375")) << "the line without a date is in no sum";
    EXPECT_EQ(bank.Balance.Credit, Money("9")) << "the final date's first moment is in the period";
    // 10:00 of the final date is past its first moment, so the 1 counts as after the period, while
    // the 9 booked at midnight of the same day is within it.
    EXPECT_EQ(bank.AfterBalance.Debit, Money("1"));
    EXPECT_EQ(bank.Balance.HoldDebit, Currency()) << "the held line after the period";
    const TAccBalances& sales = all->Find(20)->Balances;
    EXPECT_EQ(sales.AfterBalance.Debit, Money("922337203685477.5807"));
    EXPECT_EQ(sales.PriorBalance.Credit, Money("0.0001"));
    EXPECT_EQ(sales.Balance.Debit, Money("10"));
    // Without ReportCur the revalued sum is the booked 10, although currency 3 has the rate 0;
    // with ReportCur the same line has no revalued amount.
    EXPECT_EQ(sales.RealCurrBalance.Debit, Money("10"));
}

// What the one statement does not compute leaves each period to its own.
TEST_F(TvqaBalancesTest, ThePeriodsAreNotReadAtOnceWhenTheParametersNeedAStatementAPeriod) {
    AddMarchLines();
    ASSERT_NE(LogIn(), nullptr);
    TAccAgent& agent = vqaClasses::CurrentAccAgent();
    const std::vector<TDateTime> starts = {BalDay(2024, 2, 1), BalDay(2024, 3, 1)};
    struct TCase {
        const char* Name;
        const char* Value;
    } cases[] = {
        {"FromLastProc", "True"},
        {"FilterCurrency", "True"},
        {"ReportCur", "2"},
        {"Filters", nullptr},
    };
    std::unique_ptr<TCustomSQLFilters> branch = BalBranchFilters(701);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A null Value marks the case whose text is made at run time from the branch list. The
        // other cases are plain pairs of key and value.
        ParamsPtr params = c.Value != nullptr ? BalParams({{c.Name, c.Value}}) : BalParams({{c.Name, branch->GetAsString()}});
        vqaClasses::TAccPeriodBalances periods;
        // A refusal must leave no periods behind, so that a caller turns to one query per period
        // and does not fill from a partial load.
        EXPECT_FALSE(periods.Load(agent, params, starts, BalDay(2024, 3, 31)));
        EXPECT_EQ(periods.Count(), 0u);
    }
    // One object serves both calls. First the starts descend, so that period 0 would end on 31
    // January, before its own start of 1 March; then lastEnd lies before the single start. Load
    // has to refuse either.
    vqaClasses::TAccPeriodBalances backwards;
    EXPECT_FALSE(backwards.Load(agent, BalParams({}), {BalDay(2024, 3, 1), BalDay(2024, 2, 1)}, BalDay(2024, 3, 31)));
    EXPECT_FALSE(backwards.Load(agent, BalParams({}), {BalDay(2024, 3, 1)}, BalDay(2024, 2, 1)));
}
