// The employee cache of the salaries reports on a firm of the program's
// projects: the employees of "viewEmployees" with their facts, the report's
// employee arrays (whole numbers only), the current employee's accessors and
// his contract's descriptor values.
#include "modules/salaries/salClassesBuffers.h"

#include "modules/salaries/tests/salAgentTesting.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Two employees are set up, one under contract and one released, and the cache is built over them
// with different employee arrays. The constructor does the loading and also refuses a malformed
// array, so the tests check either the loaded facts or the exception. "Buffers" uses the session's
// transaction and therefore needs "LogIn" first.
class TEmpBuffersTest : public saltest::TsalAgentFixture {
protected:
    void SetUp() override {
        TsalAgentFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values (2001, '2001', "
            "'خالد العتيبي', false), (2002, '2002', 'منى الحربي', false)");
        Run("insert into \"Employees\" (\"EmpID\") values (2001), (2002)");
        Run("insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\") values (3, 'شهري', 30, 8)");
        // In ten-thousandths the salary is 9223372036854775, an odd number above 2^53, which a
        // double cannot hold exactly; a detour through floating point would show in the check. The
        // new contract's id is kept for the descriptor row and the checks.
        Contract = Sql("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcCalcWay\", \"EmpcSalary\", \"EmpcDate\") "
                       "values (2001, 3, 922337203685.4775, '2024-02-01') returning \"EmpcID\"");
        // 2002 released last month.
        Run("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcCalcWay\", \"EmpcSalary\", \"EmpcDate\", "
            "\"EmpcEndDate\") values (2002, 3, 3000, '2023-01-01', current_date - 30)");
        // Descriptor 12 applies to contracts; its value below is tied to the contract by the
        // contract's id, not by the employee's.
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values (12, 'رقم "
            "الإقامة', 0, '{EmpContracts}')");
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('EmpContracts', 0, " +
            Contract + ", 0, 12, '2345678901')");
    }
    // A null argument adds no parameter, an empty text adds an empty one.
    std::unique_ptr<TEmpBuffers> Buffers(const char* vEmployees) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        if (vEmployees != nullptr) params->AddValue("EmployeesArr", TValue::From(std::string(vEmployees)));
        return rtl::New<TEmpBuffers>(params, Session->Transaction());
    }
    // Kept as text because it is pasted into a statement; the test converts it for comparing.
    std::string Contract;
};

TEST_F(TEmpBuffersTest, TheCacheHoldsTheEmployeesFactsAndTheirContractsDescriptors) {
    ASSERT_NE(LogIn(), nullptr);
    auto all = Buffers("");
    ASSERT_EQ(all->Count(), 2) << "an empty array limits nothing";
    // Nobody current: every accessor empty.
    EXPECT_EQ(all->Salary(), Currency());
    EXPECT_EQ(all->CalcWay(), 0);
    EXPECT_FALSE(all->IsReleased());
    EXPECT_EQ(all->HireDate().Value, 0);
    EXPECT_EQ(all->DscContractValue(12), "");
    // The accessors answer for the employee chosen here until another is chosen.
    all->SetElement(2001);
    EXPECT_EQ(all->Salary().Raw(), 9223372036854775) << "money at the top of its range, exact";
    EXPECT_EQ(all->HireDate().Value, rtl::EncodeDate(2024, 2, 1).Value);
    EXPECT_EQ(all->CalcWay(), 3);
    EXPECT_EQ(all->Days(), 30);
    EXPECT_EQ(all->Hours(), 8);
    EXPECT_FALSE(all->IsReleased());
    EXPECT_EQ(all->Current()->EmpInfo.Contract, std::stoll(Contract));
    EXPECT_EQ(all->DscContractValue(12), "2345678901");
    // A descriptor without a value gives an empty text, not an exception.
    EXPECT_EQ(all->DscContractValue(13), "");
    all->SetElement(2002);
    EXPECT_TRUE(all->IsReleased()) << "the cache keeps released employees";
    EXPECT_EQ(all->ReleaseDate().Value, rtl::IncDay(rtl::Date(), -30).Value);
    EXPECT_EQ(all->Name(), "منى الحربي");

    // The opposite of the empty text above: an empty list is a filter that nobody passes.
    EXPECT_EQ(Buffers("{}")->Count(), 0) << "\"{}\" loads nobody";
    auto one = Buffers("{2002}");
    ASSERT_EQ(one->Count(), 1);
    EXPECT_NE(one->Find(2002), nullptr);
}

TEST_F(TEmpBuffersTest, AnArrayThatIsNotWholeNumbersRaisesBeforeAnyStatement) {
    ASSERT_NE(LogIn(), nullptr);
    // In turn: no opening brace, a closed list followed by more text, and a list with an item that
    // is no number.
    for (const char* hostile : {"7); delete from \"Employees\"; --", "{7}) or (1=1", "{2001,x}"}) {
        SCOPED_TRACE(hostile);
        EXPECT_THROW((void)Buffers(hostile), Exception);
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // The second parameter that takes an employee array is held to the same rule, so each text
        // is tried there too.
        params->AddValue("DscEmpFilter", TValue::From(std::string(hostile)));
        EXPECT_THROW((void)rtl::New<TEmpBuffers>(params, Session->Transaction()), Exception);
    }
    // Both employees are still there, and the session's transaction still answers after the
    // refusals.
    EXPECT_EQ(SessionSql("select count(*) from \"Employees\""), "2");
}

} // namespace
