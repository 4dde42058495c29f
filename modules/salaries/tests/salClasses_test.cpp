// The salaries agent over a firm database made by the client's own scriptor,
// with its administrator logged in: employees, contracts, punches entered by
// hand (their 64-bit ids), the employee facts, the descriptors of contracts
// and their carry-over into a new database; and the module's kinds and
// report seeds as the library's load registers them.
#include "modules/salaries/salClasses.h"
#include "modules/salaries/tests/salAgentTesting.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

using saltest::TsalTestAgent;

using saltest::TsalLogSink;

// The lines of a data round among those the log gave (the making of a
// firm database logs its own).
std::vector<std::string> RoundingLines(const std::vector<std::string>& vLines) {
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test that does not scan the rest of the line.
    std::vector<std::string> rounding;
    for (const std::string& line : vLines)
        if (line.rfind("Rounding ", 0) == 0) rounding.push_back(line);
    return rounding;
}

using saltest::DrainQueue;

// A firm database of the program's projects with its administrator; the
// accounts 501 (an employee-to-be, barcode 10'03), 502 (a plain account) and
// 600 (a book account), the calculation way 3 (30 days of 8 hours).
class TsalAgentTest : public saltest::TsalAgentFixture {
protected:
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here before Admin is used.
    void SetUp() override {
        TsalAgentFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The doubled quote is SQL escaping: the stored barcode is 10'03. None of the three
        // accounts is an employee yet; tests that need one insert the row into "Employees"
        // themselves.
        Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmBarcode\") "
                     "values (600, '6', 'الموظفون', true, null), (501, '501', 'محمد القحطاني', false, '10''03'), "
                     "(502, '502', 'سارة الدوسري', false, null)");
        Exec(*Admin, "insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\") values "
                     "(3, 'راتب شهري', 30, 8)");
    }
};

// The agent belongs to the session: logging in makes it reachable through salAgent, and closing
// the sessions takes it away. Priority is static and can be asked before any login.
TEST_F(TsalAgentTest, TheAgentIsKnownOnlyWhileItsSessionIsOpen) {
    EXPECT_EQ(TsalAgent::Priority(), 1000);
    EXPECT_EQ(salClasses::salAgent(), nullptr);
    TsalAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent, Session->Agents().Find<TsalTestAgent>());
    EXPECT_EQ(agent->Session(), Session);
    // Clearing the sessions ends the one that holds the agent, so neither the agent pointer nor
    // Session is used after this line.
    prmEngines::Core()->Sessions()->Clear();
    EXPECT_EQ(salClasses::salAgent(), nullptr);
}

// Refusals come in two forms: an id of zero or a book account returns false and writes nothing,
// while a duplicate is left to the table's key and surfaces as an exception.
TEST_F(TsalAgentTest, AnEmployeeIsAPlainAccountAndABookAccountIsRefused) {
    TsalAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    EXPECT_FALSE(agent->InsertEmployee(0));
    EXPECT_FALSE(agent->InsertEmployee(600)) << "a book account";
    EXPECT_EQ(Sql("select count(*) from \"Employees\""), "0");
    EXPECT_TRUE(agent->InsertEmployee(501));
    EXPECT_EQ(Sql("select string_agg(\"EmpID\"::text, ',') from \"Employees\""), "501") << "committed";
    // A second time the key refuses it, and the transaction it began is gone.
    EXPECT_THROW((void)agent->InsertEmployee(501), Exception);
    // This insert succeeds only if the failed one was rolled back, since PostgreSQL refuses
    // further commands in a transaction that has had an error.
    EXPECT_TRUE(agent->InsertEmployee(502));
    EXPECT_TRUE(agent->RemoveEmployee(502));
    EXPECT_FALSE(agent->RemoveEmployee(0));
    EXPECT_EQ(Sql("select string_agg(\"EmpID\"::text, ',') from \"Employees\""), "501");
}

// Ids come from a database sequence and must keep their full 64 bits from the sequence to the
// stored row and the returned value.
TEST_F(TsalAgentTest, APunchByHandTakesTheWholeSequenceValue) {
    Exec(*Admin, "insert into \"Employees\" (\"EmpID\") values (501)");
    TsalAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The day carries 14:00 on purpose. The stored stamp is 08:15, which shows that the date part
    // is taken from this value and the time of day from the other one.
    const TDateTime day = rtl::EncodeDateTime(2024, 5, 1, 14, 0, 0, 0);
    const TDateTime time = rtl::EncodeTime(8, 15, 0, 0);
    // A missing date or employee is reported by an id of 0, without an exception and without a
    // row.
    EXPECT_EQ(agent->InsertEmpAttend(501, 0, time, "x"), 0) << "no date";
    EXPECT_EQ(agent->InsertEmpAttend(0, day, time, "x"), 0) << "no employee";
    EXPECT_EQ(SessionSql("select count(*) from \"AttcItems\""), "0");

    const Int64 first = agent->InsertEmpAttend(501, day, time, "نسي البطاقة");
    EXPECT_EQ(std::to_string(first), SessionSql("select last_value from seqatctmid"));
    // A punch entered this way is stored with mode 0 and marked as manual, which the caller does
    // not pass.
    EXPECT_EQ(SessionSql("select \"AtctmDate\"::text || ' ' || \"AtctmMode\" || ' ' || \"AtctmIsManual\" || ' ' || "
                         "\"AtctmEmployee\" || ' ' || \"AtctmNote\" from \"AttcItems\" where \"AtctmID\" = " +
                         std::to_string(first)),
              "2024-05-01 08:15:00 0 true 501 نسي البطاقة");

    // Past 32 bits: the whole value here; the 32-bit reader refuses it.
    (void)SessionSql("select setval('seqatctmid', 2147483652)");
    // After setval the next value is one higher, 2147483653, and already above the 32-bit maximum
    // of 2147483647.
    EXPECT_EQ(agent->InsertEmpAttend(501, day, time, ""), 2147483653LL);
    EXPECT_EQ(SessionSql("select count(*) from \"AttcItems\" where \"AtctmID\" = 2147483653"), "1");
    // The 32-bit reader draws 2147483654 before it finds that the value does not fit. Sequences do
    // not give values back, so the next reader gets 2147483655.
    EXPECT_THROW((void)Session->GetNextIDField("AtctmID"), Exception);
    EXPECT_EQ(Session->GetNextIDField64("AtctmID"), 2147483655LL) << "the refused value was taken";
    // The field name becomes part of the sequence's name, so one containing a quote is refused.
    EXPECT_THROW((void)Session->GetNextIDField64("Atctm\"ID"), Exception);
}

// WriteEmpContract inserts when its first argument is 0 and otherwise rewrites that contract; both
// return the contract's id. Zero for the branch, currency, way or end date is stored as null.
TEST_F(TsalAgentTest, AContractIsWrittenRewrittenEndedAndListedNewestFirst) {
    Exec(*Admin, "insert into \"Employees\" (\"EmpID\") values (501), (502)");
    TsalAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Raw currency counts ten-thousandths: 47500000 is 4750.0000.
    const Currency salary = Currency::FromRaw(47500000);
    const Int64 id = agent->WriteEmpContract(0, 501, 0, 0, 3, salary, rtl::EncodeDate(2023, 1, 1),
                                             rtl::EncodeDate(2025, 12, 31), "عقد أول");
    ASSERT_NE(id, 0);
    // concat_ws leaves null arguments out, so the nullable columns are turned into the text
    // 'null'; otherwise a missing branch would shift the following fields and the comparison would
    // be ambiguous.
    const std::string row =
        "select concat_ws('|', \"EmpcEmployee\", coalesce(\"EmpcBranch\"::text, 'null'), "
        "coalesce(\"EmpcCur\"::text, 'null'), coalesce(\"EmpcCalcWay\"::text, 'null'), \"EmpcSalary\", "
        "\"EmpcDate\"::date, coalesce(\"EmpcToDate\"::date::text, 'null'), \"EmpcNote\") from "
        "\"EmpContracts\" where \"EmpcID\" = " +
        std::to_string(id);
    EXPECT_EQ(SessionSql(row), "501|null|null|3|4750.0000|2023-01-01|2025-12-31|عقد أول");

    // The largest currency value has 19 digits, more than a double can hold, so it comes back
    // intact only if no floating-point step lies on its way to the database.
    const Currency top = Currency::FromRaw(Currency::MaxRaw);
    // The rewrite replaces every column, not just those with a value: the employee moves to 502,
    // and the way and end date set before go back to null. The quotes in the note must arrive as
    // text.
    EXPECT_EQ(agent->WriteEmpContract(id, 502, 0, 0, 0, top, rtl::EncodeDate(2024, 2, 29), 0, "عقد 'معدل'"), id);
    EXPECT_EQ(SessionSql(row), "502|null|null|null|922337203685477.5807|2024-02-29|null|عقد 'معدل'");
    EXPECT_EQ(SessionSql("select count(*) from \"EmpContracts\""), "1");

    const Int64 newer = agent->WriteEmpContract(0, 502, 0, 0, 3, salary, rtl::EncodeDate(2024, 6, 1), 0, "");
    // Ending a contract stores the date and cause in columns of their own and leaves the row in
    // place, so it is still listed and still counts as the employee's last contract below.
    EXPECT_EQ(agent->EndEmpContract(newer, rtl::EncodeDate(2024, 9, 30), "استقالة"), newer);
    EXPECT_EQ(SessionSql("select \"EmpcEndDate\"::date || ' ' || \"EmpcEndCause\" from \"EmpContracts\" where "
                         "\"EmpcID\" = " +
                         std::to_string(newer)),
              "2024-09-30 استقالة");
    const TDataKeyArray contracts = agent->EnumEmpContracts(502);
    // The size is asserted because the indexing that follows would read past the end of a shorter
    // list.
    ASSERT_EQ(contracts.size(), 2u);
    EXPECT_EQ(contracts[0].Tag, newer);
    EXPECT_EQ(contracts[1].Tag, id);
    // Tag carries the full 64-bit id, Data the same id cut to an Integer; Tag is the one to rely
    // on for large ids.
    EXPECT_EQ(contracts[1].Data, static_cast<Integer>(id));
    EXPECT_TRUE(agent->EnumEmpContracts(0).empty());
    EXPECT_EQ(agent->LookupEmpLastContract(502), newer);
    EXPECT_EQ(agent->LookupContractEmployee(id), 502);
    EXPECT_EQ(agent->LookupContractEmployee(0), 0);
    EXPECT_EQ(agent->LookupEmpContract(newer).EndCause, "استقالة");
    // Looking up contract 0 yields a default record, so a caller can test the result without
    // catching anything.
    EXPECT_EQ(agent->LookupEmpContract(0), TEmpContractsRec());
}

// The facts are joined from several tables: the account's name, the contract's salary and start,
// the way's days and hours, the shift assigned, and the latest punch. Each of them gets a row here
// so that a join that drops out shows up as a wrong field.
TEST_F(TsalAgentTest, TheEmployeeFactsChargeHisSalaryByDayAndHour) {
    Exec(*Admin, "insert into \"Employees\" (\"EmpID\") values (501)");
    Exec(*Admin, "insert into \"Shifts\" (\"ShfID\", \"ShfName\") values (4, 'صباحي')");
    Exec(*Admin, "insert into \"EmpShifts\" (\"EshfID\", \"EshfDate\") values (1, '2024-01-01')");
    Exec(*Admin, "insert into \"EshfItems\" (\"EshtmMaster\", \"EshtmNumber\", \"EshtmEmployee\", \"EshtmShift\") "
                 "values (1, 0, 501, 4)");
    Exec(*Admin, "insert into \"AttcItems\" (\"AtctmEmployee\", \"AtctmDate\") values (501, '2024-05-01 08:15')");
    Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\") values (9, 'ريال سعودي', 'SAR')");
    const std::string contract = Sql("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcCalcWay\", \"EmpcSalary\", "
                                     "\"EmpcCur\", \"EmpcDate\") values (501, 3, 4750, 9, '2023-01-01') returning "
                                     "\"EmpcID\"");
    // The employees view has to expose the contract's currency and salary as well; this is checked
    // directly in SQL, before the agent is involved.
    EXPECT_EQ(Sql("select \"CurCode\" || ' ' || \"EmpcSalary\" from \"viewEmployees\" join \"Currencies\" on "
                  "\"CurID\" = \"EmpcCur\" where \"ElmID\" = 501"),
              "SAR 4750.0000");
    TsalAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The batch lookup takes contract ids and returns a map keyed by them. An unknown id is left
    // out, so callers should use find rather than expect an entry for each id.
    const std::map<Int64, TEmpInfo> infos = agent->LookupEmpcInfos({std::stoll(contract), 999999999999});
    ASSERT_EQ(infos.size(), 1u) << "a contract that does not exist is absent";
    // By employee, by contract and in a batch, the same record must result, so the checks run once
    // over all three.
    for (const TEmpInfo& info :
         {agent->LookupEmpInfo(501), agent->LookupEmpcInfo(std::stoll(contract)), infos.at(std::stoll(contract))}) {
        // ID is the employee's account, also when the record was looked up by contract.
        EXPECT_EQ(info.ID, 501);
        EXPECT_EQ(info.Name, "محمد القحطاني");
        EXPECT_EQ(info.CodeName(), prmStrings::MergeCode("501", "محمد القحطاني"));
        EXPECT_EQ(info.Salary, Currency::FromRaw(47500000));
        EXPECT_EQ(info.HireDate.Value, rtl::EncodeDate(2023, 1, 1).Value);
        EXPECT_EQ(info.CalcWay, 3);
        EXPECT_EQ(info.Days, 30);
        EXPECT_EQ(info.Hours, 8);
        EXPECT_EQ(info.Shift, 4);
        EXPECT_EQ(info.LastAttend.Value, rtl::EncodeDateTime(2024, 5, 1, 8, 15, 0, 0).Value);
        // 4750 / 30 = 158.33333 and 4750 / 240 = 19.79167, each rounded to four decimals.
        EXPECT_EQ(info.DayCharge(), Currency::FromRaw(1583333)) << "158.3333";
        EXPECT_EQ(info.HourCharge(), Currency::FromRaw(197917)) << "19.7917";
        // None of the three lookups fills Contract, not even the one given the contract's id, so
        // it cannot be used to get back to the contract.
        EXPECT_EQ(info.Contract, 0);
        EXPECT_FALSE(info.IsReleased);
    }
    // Without an employee the result is a record whose ID is 0. Account 502 exists but has no row
    // in "Employees", which is enough to give that result.
    EXPECT_EQ(agent->LookupEmpInfo(0).ID, 0);
    EXPECT_EQ(agent->LookupEmpInfo(502).ID, 0) << "no employee";
    // The branch of the contract in force, as an id.
    EXPECT_EQ(agent->LookupEmpBranch(501), 0) << "a contract without branch";
    Exec(*Admin, "insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'الرياض', 'R7')");
    // The branch is set behind the agent's back after it has already answered 0; the next call
    // must return 7, so the answer may not be kept from one call to the next.
    Exec(*Admin, "update \"EmpContracts\" set \"EmpcBranch\" = 7 where \"EmpcID\" = " + contract);
    EXPECT_EQ(agent->LookupEmpBranch(501), 7);
    EXPECT_EQ(agent->LookupEmpBranch(502), 0) << "no employee";
    EXPECT_EQ(agent->LookupEmpBranch(0), 0);

    // A barcode is bound: a quote is one of its characters.
    Integer id = -1;
    std::string codeName;
    EXPECT_FALSE(agent->LookupBarcodeElement("10'02", id, codeName));
    EXPECT_FALSE(agent->LookupBarcodeElement("", id, codeName));
    // The -1 set beforehand is still there: a lookup that finds nothing leaves its output
    // parameters alone, so the returned flag must be checked first.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(agent->LookupBarcodeElement("10'03", id, codeName));
    EXPECT_EQ(id, 501);
    EXPECT_EQ(codeName, prmStrings::MergeCode("501", "محمد القحطاني"));
}

// Works on a bare record with no database, comparing raw ten-thousandths so that text formatting
// cannot hide a wrong digit. Zero days clear both charges; zero hours clear the hour charge alone.
TEST(TEmpInfo, TheChargesDivideTheSalaryExactlyToTheTenThousandth) {
    struct TChargeCase {
        Int64 SalaryRaw;
        Integer Days;
        Integer Hours;
        Int64 DayRaw;
        Int64 HourRaw;
    };
    // In the tie row a raw 5 over 2 days is 2.5, which goes to 2. The row with the largest value,
    // divided by 1, must come back unchanged, which rules out overflow or a detour through a
    // double. The negative row mirrors the first one.
    const TChargeCase charges[] = {
        {30000000, 30, 8, 1000000, 125000}, // 3000: 100 a day, 12.5 an hour
        {10000000, 7, 3, 1428571, 476190},  // 1000 / 21 = 47.6190476...
        {47500000, 30, 8, 1583333, 197917}, // 4750
        {10000000, 0, 8, 0, 0},             // no days
        {10000000, 30, 0, 333333, 0},       // no hours
        {Currency::MaxRaw, 1, 1, Currency::MaxRaw, Currency::MaxRaw},
        {5, 2, 1, 2, 2}, // 0.00025: a tie goes to the even
        {-30000000, 30, 8, -1000000, -125000},
    };
    for (const TChargeCase& c : charges) {
        SCOPED_TRACE(std::to_string(c.SalaryRaw) + "/" + std::to_string(c.Days) + "x" + std::to_string(c.Hours));
        TEmpInfo info;
        info.Salary = Currency::FromRaw(c.SalaryRaw);
        info.Days = c.Days;
        info.Hours = c.Hours;
        EXPECT_EQ(info.DayCharge().Raw(), c.DayRaw);
        EXPECT_EQ(info.HourCharge().Raw(), c.HourRaw);
    }
}

// Each result is an array indexed by descriptor id, where Hit tells whether the slot belongs to a
// descriptor of employees or contracts. Code holds the value, taken from the contract if it has
// one and otherwise from its employee.
TEST_F(TsalAgentTest, AContractsDescriptorsHoldItsOwnAndItsEmployeesValues) {
    Exec(*Admin, "insert into \"Employees\" (\"EmpID\") values (501)");
    const std::string contract = Sql("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcDate\") values "
                                     "(501, '2023-01-01') returning \"EmpcID\"");
    // Descriptor 10 belongs to both classes and gets a value in each below, to show which one
    // wins. Descriptor 8 belongs to neither and leaves a gap in the array.
    Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
                 "(7, 'رقم الإقامة', 0, '{Employees}'), (8, 'لون السيارة', 0, '{Cars}'), "
                 "(9, 'بدل مقطوع', 2, '{EmpContracts}'), (10, 'المدينة', 0, '{Employees, EmpContracts}')");
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, 501, 0, 7, '2345678901'), "
                 "('Elements', 0, 501, 0, 10, 'جدة'), ('EmpContracts', 0, " +
                     contract + ", 0, 10, 'الرياض'), ('Elements', 0, 777, 0, 9, '99')");
    TsalAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Unlike the batch lookup of employee facts, this one keeps an entry for an unknown contract:
    // its descriptors are marked as hit, but their values are empty.
    const std::map<Int64, TKeyArray> many = agent->EnumEmpcDescriptorsOf({std::stoll(contract), 999999999999});
    ASSERT_EQ(many.size(), 2u);
    EXPECT_EQ(many.at(999999999999)[10].Code, "") << "no contract, no values";
    EXPECT_EQ(many.at(999999999999)[10].Hit, 1);
    // The lookup by employee must find his contract too, since descriptor 10 is expected with the
    // contract's value in all three arrays.
    for (const TKeyArray& descriptors : {agent->EnumEmpcDescriptors(std::stoll(contract)),
                                         agent->EnumEmpDescriptors(501), many.at(std::stoll(contract))}) {
        // Ids 7 to 10 are in use, so index 10 must exist. The assertion stops the test before the
        // indexing below could run past a shorter array.
        ASSERT_EQ(descriptors.size(), 11u) << "the highest id of the two classes, plus one";
        EXPECT_EQ(descriptors[7].Hit, 1);
        EXPECT_EQ(descriptors[7].Name, "رقم الإقامة");
        EXPECT_EQ(descriptors[7].Code, "2345678901") << "the employee's value";
        EXPECT_EQ(descriptors[8].Hit, 0) << "another class";
        EXPECT_EQ(descriptors[9].Hit, 1);
        // Tag carries the descriptor's type, here the 2 stored in "DscType".
        EXPECT_EQ(descriptors[9].Tag, 2);
        EXPECT_EQ(descriptors[9].Code, "") << "another employee's value is not his";
        EXPECT_EQ(descriptors[10].Code, "الرياض") << "the contract's value over the employee's";
    }
}

// Copies from one firm database into another. The caller owns the target's transaction: it starts
// it, passes it in and then commits or rolls back, while the agent just reads from the first and
// writes to the second.
TEST_F(TsalAgentTest, TheDataRoundCopiesEveryContractDescriptorValue) {
    vqetest::TFirmDatabase targetFirm;
    ASSERT_TRUE(targetFirm.Create());
    std::unique_ptr<TprmPGConnection> target = targetFirm.Connect();
    // The rows test what a copy could lose: an id beyond 32 bits, a version and number other than
    // 0, and quotes inside the text. The 'Elements' row is an employee's value and must stay
    // behind.
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values ('EmpContracts', 2, 5000000001, 0, 10, 'الرياض'), "
                 "('EmpContracts', 0, 42, 3, 9, 'نص ''مقتبس'''), ('Elements', 0, 501, 0, 7, '2345678901')");
    TsalAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Log lines arrive through a queue. Emptying it before the sink is set keeps earlier lines
    // out, and emptying it again before the sink is removed lets the round's own lines reach it.
    DrainQueue();
    auto sink = std::make_shared<TsalLogSink>();
    prmClasses::Log()->SetLogger(sink);
    std::unique_ptr<TkvcSQLTransaction> transaction = target->CreateTransaction();
    transaction->Start();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    agent->DoDBCustomRound(*Session->Transaction(), *transaction, *params);
    transaction->Commit();
    DrainQueue();
    prmClasses::Log()->SetLogger(nullptr);
    EXPECT_EQ(RoundingLines(sink->Lines), std::vector<std::string>{"Rounding CntDscData ......"});
    // The rows are read on the target's connection after the commit and ordered by id, so the
    // expected text does not depend on the order of copying: 42 comes before 5000000001.
    EXPECT_EQ(Scalar(*target, "select string_agg(concat_ws('|', \"DscdGuid\", \"DscdVersion\", \"DscdID\", "
                              "\"DscdNumber\", \"DscdDescriptor\", \"DscdValue\"), ',' order by \"DscdID\") from "
                              "\"DscData\""),
              "EmpContracts|0|42|3|9|نص 'مقتبس',EmpContracts|2|5000000001|0|10|الرياض");

    // With nothing to carry it writes nothing, not even its log line.
    Exec(*Admin, "delete from \"DscData\" where \"DscdGuid\" = 'EmpContracts'");
    // The sink is detached at this point, so clearing it cannot mix with new lines; it then serves
    // again for the second round.
    sink->Lines.clear();
    prmClasses::Log()->SetLogger(sink);
    transaction = target->CreateTransaction();
    transaction->Start();
    agent->DoDBCustomRound(*Session->Transaction(), *transaction, *params);
    transaction->Commit();
    DrainQueue();
    prmClasses::Log()->SetLogger(nullptr);
    EXPECT_TRUE(RoundingLines(sink->Lines).empty());

    // A copy the target refuses raises, after the commands are logged.
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values ('EmpContracts', 0, 43, 0, 9, 'x')");
    // Dropping the table makes the target refuse the insert, while the source still has a row to
    // carry; without that row the round would write nothing and could not fail.
    Exec(*target, "drop table \"DscData\" cascade");
    sink->Lines.clear();
    prmClasses::Log()->SetLogger(sink);
    transaction = target->CreateTransaction();
    transaction->Start();
    EXPECT_THROW(agent->DoDBCustomRound(*Session->Transaction(), *transaction, *params), Exception);
    // The error leaves the transaction open, and ending it is up to the caller.
    transaction->Rollback();
    DrainQueue();
    prmClasses::Log()->SetLogger(nullptr);
    EXPECT_FALSE(sink->Lines.empty()) << "the failed commands are logged";
}

// No database is needed: registration happens when the library is loaded, so the global lists are
// already filled. They hold other modules' kinds too, hence the selection by the "Tsal" prefix,
// and the order of registration is part of what is checked.
TEST(salKinds, TheLibraryRegistersItsSixKindsInOrderAndItsDescriptorClasses) {
    std::vector<std::string> kinds;
    for (Integer i = 0; i < vqClasses::MunClasses()->Count(); ++i)
        if (vqClasses::MunClasses()->Items(i).Name.rfind("Tsal", 0) == 0)
            kinds.push_back(vqClasses::MunClasses()->Items(i).Name);
    EXPECT_EQ(kinds, (std::vector<std::string>{"TsalIncidentsMuniment", "TsalPayrollMuniment", "TsalImprestMuniment",
                                               "TsalEmpHourFurloughsMuniment", "TsalEmpDayFurloughsMuniment",
                                               "TsalEmpAttendsMuniment"}));
    struct TDscCase {
        const char* Guid;
        TvqeDscClassKind Kind;
    };
    // An employee is described as an element and a contract as an entry, in line with where their
    // values are stored: under 'Elements' for the one and under the class's own name for the
    // other.
    for (const TDscCase& c : {TDscCase{"Employees", dckElement}, TDscCase{"EmpContracts", dckEntry}}) {
        SCOPED_TRACE(c.Guid);
        const TvqeDscGuidItem* item = vqeDscGuids().Find(c.Guid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Kind, c.Kind);
        EXPECT_EQ(item->Feature, 30);
    }
    // Registering again by hand must add nothing. Counting the payroll kind by name shows a
    // duplicate as 2.
    salClasses::RegisterSalaries();
    Integer payrolls = 0;
    for (Integer i = 0; i < vqClasses::MunClasses()->Count(); ++i)
        payrolls += vqClasses::MunClasses()->Items(i).Name == "TsalPayrollMuniment";
    EXPECT_EQ(payrolls, 1) << "registered once";
}

// The kinds are built directly instead of being taken from the registry, which also brings in
// TsalPrsnIncidentsMuniment, a kind that is not among the six registered ones.
TEST(salKinds, EachKindCarriesItsDataOptionsAndSettings) {
    struct TKindCase {
        std::unique_ptr<TCustomMunimentItem> Kind;
        const char* Guid;
        const char* BrowserGuid;
        const char* Group;
        const char* Table;
        const char* ReportName;
        std::vector<std::string> Options;
    };
    // The checks after the loop pick kinds by their position here, so a row added in the middle
    // would shift indexes 0, 1, 2 and 5.
    TKindCase kinds[] = {
        {rtl::New<TsalIncidentsMuniment>(), "Incidents", "Incidents", "Salary", "", "", {"MnoIsIncidents"}},
        {rtl::New<TsalPrsnIncidentsMuniment>(),
         "PrsnIncidents",
         "Incidents",
         "Personnel",
         "",
         "",
         {"MnoIsIncidents", "MnoIsPersonnel"}},
        {rtl::New<TsalPayrollMuniment>(), "Payroll", "Payrolls", "Salary", "Payrolls", "repPayrolls", {"MnoIsVoucher"}},
        {rtl::New<TsalImprestMuniment>(),
         "Imprest",
         "Imprests",
         "Salary",
         "Installments",
         "repVouItems",
         {"MnoIsVoucher", "MnoIsInstallment"}},
        {rtl::New<TsalEmpAttendsMuniment>(), "EmpAttend", "EmpAttends", "Personnel", "", "", {}},
        {rtl::New<TsalEmpHourFurloughsMuniment>(), "EmpHourFurlagh", "EmpHourFurlaghs", "Personnel", "", "", {}},
        {rtl::New<TsalEmpDayFurloughsMuniment>(), "EmpDayFurlagh", "EmpDayFurlaghs", "Personnel", "", "", {}},
    };
    for (TKindCase& c : kinds) {
        SCOPED_TRACE(c.Guid);
        const TMunData data = c.Kind->MunData();
        EXPECT_EQ(data.Guid, c.Guid);
        EXPECT_EQ(data.BrowserGuid, c.BrowserGuid);
        EXPECT_EQ(data.Group, c.Group);
        // An empty table name in a row means that the table is not checked for that kind, not that
        // it is expected to be empty. The report name is compared in either case.
        if (*c.Table) {
            EXPECT_EQ(data.Table, c.Table);
        }
        EXPECT_EQ(data.ReportName, c.ReportName);
        for (const std::string& option : c.Options)
            EXPECT_TRUE(c.Kind->Options()->GetAsBoolean(option)) << option;
    }
    EXPECT_FALSE(dynamic_cast<TsalIncidentsMuniment&>(*kinds[0].Kind).IsReadOnly());
    // The two incident kinds share a browser guid but differ here: the personnel one is read-only
    // and carries MnoIsPersonnel, the salary one is editable and does not.
    EXPECT_TRUE(dynamic_cast<TsalIncidentsMuniment&>(*kinds[1].Kind).IsReadOnly());
    EXPECT_FALSE(kinds[0].Kind->Options()->GetAsBoolean("MnoIsPersonnel"));
    // A cast to a reference throws if the object is of another type, so a wrong index ends the
    // test instead of reading a null pointer.
    const auto& payroll = dynamic_cast<TsalPayrollMuniment&>(*kinds[2].Kind);
    EXPECT_EQ(payroll.DefCur(), 0);
    EXPECT_FALSE(payroll.ConciseVoucher());
    EXPECT_EQ(dynamic_cast<TsalEmpFurloughsMuniment&>(*kinds[5].Kind).Annexes(), "");
}

// Each seed's list starts with the employee filters 121, 122, 123 and 120. The date seed appends
// 1, 2 and 3, and the last two add their own after those: 124 and 126 for furloughs, 125 for
// incidents.
TEST(salSeeds, AReportSeedOffersItsBasesFiltersFirst) {
    struct TSeedCase {
        std::unique_ptr<TvqReportSeed> Seed;
        std::vector<Integer> Filters;
    };
    const TSeedCase seeds[] = {
        {rtl::New<TEmpFiltersReportSeed>("repEmployees"), {121, 122, 123, 120}},
        {rtl::New<TEmpDateFiltersReportSeed>("repEmpAttends"), {121, 122, 123, 120, 1, 2, 3}},
        {rtl::New<TEmpFurloughsFiltersReportSeed>("repEmpFurloughs"), {121, 122, 123, 120, 1, 2, 3, 124, 126}},
        {rtl::New<TEmpIncidentsFiltersReportSeed>("repEmpIncidents"), {121, 122, 123, 120, 1, 2, 3, 125}},
    };
    for (const TSeedCase& c : seeds) {
        SCOPED_TRACE(c.Seed->Name());
        ASSERT_NE(c.Seed->FilterIDs(), nullptr);
        // The arrays are compared element by element, so a filter in another position fails just
        // as a missing one does.
        EXPECT_EQ(c.Seed->FilterIDs()->GetAsArray(), c.Filters);
    }
}

} // namespace
