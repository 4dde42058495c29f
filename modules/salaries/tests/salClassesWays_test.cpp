// Calculation ways, annexes and the annexes' formulas over a firm database:
// the charges, the variables a formula is offered and its value.
#include "modules/salaries/tests/salPayrollFixture.h"

namespace {

using saltest::FormulaText;

// A way with no days gives both charges as zero, and one with no hours still gives a day charge,
// so neither case divides by zero. With 30 days of 8 hours, 2400 gives 2400 / 30 = 80 a day and
// 2400 / 240 = 10 an hour.
TEST(TSalCalcWay, TheChargesShareTheSalaryOverTheWaysDaysAndHours) {
    struct TChargeCase {
        Integer Days, Hours;
        const char* Salary;
        const char* Day;
        const char* Hour;
    };
    // The 26-day row pins the rounding to four decimals: 5000 / 26 = 192.30769 becomes 192.3077,
    // and 5000 / 208 = 24.03846 becomes 24.0385. The last row divides the smallest currency unit,
    // which rounds down to nothing.
    const TChargeCase cases[] = {
        {30, 8, "2400", "80", "10"}, {0, 8, "2400", "0", "0"},
        {30, 0, "2400", "80", "0"},  {26, 8, "5000", "192.3077", "24.0385"},
        {30, 8, "0.0001", "0", "0"},
    };
    for (const TChargeCase& c : cases) {
        SCOPED_TRACE(std::string(c.Salary) + " over " + std::to_string(c.Days) + "x" + std::to_string(c.Hours));
        TSalCalcWay way;
        way.Days = c.Days;
        way.Hours = c.Hours;
        EXPECT_EQ(rtl::CurrToStr(way.DayCharge(rtl::StrToCurr(c.Salary))), c.Day);
        EXPECT_EQ(rtl::CurrToStr(way.HourCharge(rtl::StrToCurr(c.Salary))), c.Hour);
    }
}

// CalcSalary multiplies the day charge by the smaller side of the period: the covered days when
// they are at most half of it, otherwise the uncovered days, which it takes off the salary. A
// fully covered period therefore pays exactly 4750, where 30 x 158.3333 would give 4749.999.
TEST(salClasses, ALinePaysThePartOfThePeriodItsContractCoversAndRoundsItsDueAwayFromZero) {
    const Currency salary = rtl::StrToCurr("4750");
    // The charge is already rounded to four decimals before CalcSalary gets it, so the odd last
    // digits expected below come from multiplying 158.3333. It stays a thirtieth of the salary for
    // the 31 days of May too.
    const Currency day = salClasses::ChargeOf(salary, 30);
    ASSERT_EQ(rtl::CurrToStr(day), "158.3333");
    struct TCase {
        const char* Name;
        TDateTime From, To, CalcFrom, CalcTo;
        const char* Pay;
    };
    const TDateTime april1 = rtl::EncodeDate(2024, 4, 1), april30 = rtl::EncodeDate(2024, 4, 30);
    const TDateTime may1 = rtl::EncodeDate(2024, 5, 1), may31 = rtl::EncodeDate(2024, 5, 31);
    // Both ends of a range count: April 21 to 30 is 10 days, 10 x 158.3333 = 1583.333. May turns
    // over between 15 and 16 days: 15 x 158.3333 = 2374.9995, then 4750 - 15 x 158.3333 =
    // 2375.0005.
    const TCase cases[] = {
        {"the whole period", april1, april30, april1, april30, "4750"},
        {"10 of 30 days: by the day", april1, april30, rtl::EncodeDate(2024, 4, 21), april30, "1583.333"},
        {"20 of 30 days: less the 10 not covered", april1, april30, rtl::EncodeDate(2024, 4, 11), april30, "3166.667"},
        {"15 of 31 days: 15.5 is at least 15", may1, may31, may1, rtl::EncodeDate(2024, 5, 15), "2374.9995"},
        {"16 of 31 days: less the 15 not covered", may1, may31, may1, rtl::EncodeDate(2024, 5, 16), "2375.0005"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(rtl::CurrToStr(salClasses::CalcSalary(salary, day, c.From, c.To, c.CalcFrom, c.CalcTo)), c.Pay);
    }
    EXPECT_EQ(salClasses::PeriodDays(april30, april1), 30) << "without sign";

    struct TDueCase {
        const char* Gross;
        const char* Step;
        const char* Due;
        const char* Round;
    };
    // The due is the next multiple of the step, and the rounding is due less gross, with its sign:
    // 1005 - 1001.25 = 3.75 and -15 - -12 = -3. A step of zero turns rounding off, and a gross
    // that is already a multiple stays as it is.
    const TDueCase dues[] = {
        {"1001.25", "5", "1005", "3.75"},
        {"-12", "5", "-15", "-3"},
        {"1001.25", "0", "1001.25", "0"},
        {"1000", "5", "1000", "0"},
    };
    for (const TDueCase& c : dues) {
        SCOPED_TRACE(std::string(c.Gross) + " by " + c.Step);
        // DueSalary fills this through its last parameter, so it may be read only after the call.
        Currency round;
        EXPECT_EQ(rtl::CurrToStr(salClasses::DueSalary(rtl::StrToCurr(c.Gross), rtl::StrToCurr(c.Step), round)), c.Due);
        EXPECT_EQ(rtl::CurrToStr(round), c.Round);
    }
}

// A plain substring search would find Anx1 inside Anx12 and tie together annexes that have nothing
// to do with each other. A letter, digit or underscore next to the match makes it part of a longer
// name; a quote, a space or the end of the text does not.
TEST(salClasses, AVariableIsMentionedOnlyAsAWholeName) {
    struct TMentionCase {
        const char* Text;
        const char* Name;
        bool Mentioned;
    };
    const TMentionCase cases[] = {
        {"Name = 'Anx12'", "Anx1", false},
        {"Name = 'Anx12'", "Anx12", true},
        {"Name = 'Anx5';", "Anx5", true},
        {"XAnx5", "Anx5", false},
        {"Anx5_b", "Anx5", false},
        {"Anx5 Anx51", "Anx51", true},
        {"", "Anx5", false},
    };
    for (const TMentionCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " / " + c.Name);
        EXPECT_EQ(salClasses::MentionsVariable(c.Text, c.Name), c.Mentioned);
    }
}

// Adds two ways of reading a formula's variables to the payroll fixture: the whole ordered list,
// and a check for a single name.
class TsalWaysTest : public saltest::TsalPayrollFixture {
protected:
    // The names of the formula's variables, in order.
    static std::vector<std::string> Names(const TprmFormula& vFormula) {
        std::vector<std::string> names;
        for (TprmFormulaVarItem* variable : vFormula.Variables())
            names.push_back(variable->Name());
        return names;
    }
    static bool Has(const TprmFormula& vFormula, const std::string& vName) {
        return vFormula.Variables().Find(vName) != nullptr;
    }
};

// The rows go in before the login, and the lists then read them through the session's transaction.
// Ways 1 and 2 are already in the fixture's database; the test adds the annexes and their values.
TEST_F(TsalWaysTest, TheListsLoadTheWaysTheirAnnexValuesAndTheAnnexesWithTheirTypes) {
    Run("insert into \"AnxTypes\" (\"AntID\", \"AntName\", \"AntDirection\") values (1, 'بدلات', 1)");
    AddAnnex(3, "Bonus", "");
    AddAnnex(8, "سكن", "");
    // Direction and type name come from the type row, not from the annex. Annex 3 gets type 1 here
    // while annex 8 stays without one, which is why its direction is expected to be 0.
    Run("update \"Annexes\" set \"AnxType\" = 1 where \"AnxID\" = 3");
    Run("insert into \"CcwAnnexes\" (\"CwaMaster\", \"CwaNumber\", \"CwaAnnex\", \"CwaValue\") values "
        "(1, 0, 3, 150.25), (1, 1, 8, 900)");
    ASSERT_NE(LogIn(), nullptr);
    TSalCalcWays ways(*Session->Transaction());
    // The constructor has loaded the lists once, so this second load must replace the items rather
    // than append to them.
    ways.Reload(*Session->Transaction());
    EXPECT_EQ(ways.Count(), 2);
    EXPECT_EQ(ways.MaxID(), 2);
    EXPECT_EQ(ways.Annexes().Items().size(), 2u) << "each value once after a second load";
    ASSERT_NE(ways.Find(1), nullptr);
    EXPECT_EQ(ways.Find(1)->Name, "شهري");
    ASSERT_NE(ways.Find(1)->Find(3), nullptr);
    EXPECT_EQ(rtl::CurrToStr(ways.Find(1)->Find(3)->Value), "150.25");
    EXPECT_EQ(ways.Find(2)->Find(3), nullptr);
    EXPECT_EQ(ways.Find(7), nullptr);
    EXPECT_EQ(rtl::CurrToStr(ways.DayCharge(1, 2400)), "80");
    EXPECT_EQ(ways.HourCharge(7, 2400), Currency()) << "no such way";

    TSalAnnexes annexes(*Session->Transaction());
    EXPECT_EQ(annexes.MaxID(), 8);
    // The string_view picks the search by name, which ignores case: "bonus" finds "Bonus".
    const TSalAnnexItem* bonus = annexes.Find(std::string_view("bonus"));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->ID, 3);
    EXPECT_EQ(bonus->Direction, 1);
    EXPECT_EQ(bonus->AnxTypeName, "بدلات");
    EXPECT_EQ(annexes.Find(8)->Direction, 0) << "no type";
    EXPECT_EQ(annexes.Find(9), nullptr);
}

TEST_F(TsalWaysTest, AnAnnexFormulaOffersTheContractsFactsDescriptorsAndTheOtherAnnexes) {
    // Types 2 and 3 become variables, types 0 and 100 do not, even where a value is stored.
    // Descriptor 11 has no value at all and is offered all the same.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
        "(7, 'بدل مقطوع', 2, '{EmpContracts}'), (8, 'نسبة', 2, '{Employees}'), (9, 'ملاحظة', 0, '{EmpContracts}'), "
        "(10, 'المدينة', 100, '{Employees}'), (11, 'تاريخ', 3, '{EmpContracts}')");
    const std::string contract = std::to_string(Contract);
    // A contract's own values are stored under 'EmpContracts' with the contract's id, its
    // employee's under 'Elements' with the account id, here 1099.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values ('EmpContracts', 0, " +
        contract + ", 0, 7, '12.5'), ('Elements', 0, 1099, 0, 8, 'abc'), ('EmpContracts', 0, " + contract +
        ", 0, 9, 'نص'), ('Elements', 0, 1099, 0, 10, 'الرياض')");
    AddAnnex(1, "بدل نقل", FormulaText({{"Salary"}, {"0.1", dopMul}}));
    // Annexes 5 and 12 name each other, so offering either one to the other would let a formula
    // depend on itself.
    AddAnnex(5, "بدل سكن", FormulaText({{"Anx12"}, {"2", dopMul}}));
    AddAnnex(12, "بدل طعام", FormulaText({{"Anx5"}, {"Dsc7", dopAdd}}));
    AddAnnex(20, "مكافأة", "", true);
    ASSERT_NE(LogIn(), nullptr);
    TsalAgent* agent = salClasses::salAgent();

    // The order checked is the contract's facts, its numeric descriptors, the two day counts, then
    // the other annexes. Annex 1 is missing from its own list.
    const std::unique_ptr<TprmFormula> transport = agent->CreateAnnexFormula(1, Contract, {});
    EXPECT_EQ(Names(*transport),
              (std::vector<std::string>{"Salary", "CalcSalary", "Days", "Hours", "HourCharge", "DayCharge", "Dsc7",
                                        "Dsc8", "Dsc11", "TotalDays", "CalcDays", "Anx5", "Anx12", "Anx20"}))
        << "annex 12 names Anx5, not Anx1";
    const std::pair<const char*, const char*> captions[] = {
        {"Salary", "الراتب"},
        {"CalcSalary", "الراتب المحتسب"},
        {"Days", "عدد الايام"},
        {"Hours", "عدد الساعات"},
        {"HourCharge", "اجرة الساعة"},
        {"DayCharge", "اجرة اليوم"},
        {"TotalDays", "عدد الايام الاجمالي"},
        {"CalcDays", "عدد الايام المحتسب"},
        {"Dsc7", "بدل مقطوع"},
        {"Anx5", "بدل سكن"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(transport->Variables().Find(name)->Caption(), caption) << name;
    EXPECT_EQ(transport->Variables().Find("Salary")->AsCurrency(), Currency(2400));
    EXPECT_EQ(transport->Variables().Find("Days")->AsDouble(), 30);
    EXPECT_EQ(transport->Variables().Find("HourCharge")->AsCurrency(), Currency(10));
    EXPECT_EQ(transport->Variables().Find("DayCharge")->AsCurrency(), Currency(80));
    EXPECT_EQ(rtl::CurrToStr(transport->Variables().Find("Dsc7")->AsCurrency()), "12.5");
    EXPECT_EQ(transport->Variables().Find("Dsc8")->AsCurrency(), Currency()) << "'abc' is no number";
    EXPECT_EQ(rtl::CurrToStr(transport->AsCurrency()), "240") << "Salary x 0.1";

    // Annex 12's formula names annex 5: it is not offered to annex 5.
    const std::unique_ptr<TprmFormula> housing = agent->CreateAnnexFormula(5, Contract, {});
    EXPECT_FALSE(Has(*housing, "Anx12"));
    // Annex 1 remains available because its formula names Salary alone; an annex is never offered
    // itself.
    EXPECT_TRUE(Has(*housing, "Anx1") && !Has(*housing, "Anx5"));
    const std::unique_ptr<TprmFormula> food = agent->CreateAnnexFormula(12, Contract, {});
    EXPECT_TRUE(Has(*food, "Anx1") && !Has(*food, "Anx5")) << "annex 5 names Anx12";

    // The callback values the other annexes.
    const std::unique_ptr<TprmFormula> withCallback = agent->CreateAnnexFormula(
        5, Contract, [](TprmFormulaVarItem* vSender) { return Variant(vSender->Name() == "Anx1" ? 7 : 0); });
    EXPECT_EQ(withCallback->Variables().Find("Anx1")->AsCurrency(), Currency(7));

    // The personnel variant offers the hours and days of presence, absence and furlough in place
    // of the day counts and the other annexes.
    const std::unique_ptr<TprmFormula> manual = agent->CreatePrsnAnnexFormula(20, Contract, {});
    for (const char* name : {"TotalDays", "CalcDays", "Anx1", "Anx5"})
        EXPECT_FALSE(Has(*manual, name)) << name;
    for (const char* name :
         {"Salary", "HoursPresence", "HoursAbsence", "HoursOverTime", "HoursFurlough", "DaysFurlough"})
        EXPECT_TRUE(Has(*manual, name)) << name;
    // Annex 20 has no formula text, so the formula has variables to offer but no items.
    EXPECT_EQ(manual->Count(), 0);

    // An unknown annex still gives a formula object, not null. The nine names are the six salary
    // facts with Dsc7, Dsc8 and Dsc11.
    const std::unique_ptr<TprmFormula> missing = agent->CreateAnnexFormula(99, Contract, {});
    EXPECT_EQ(Names(*missing).size(), 9u) << "the contract's variables alone";

    // The cache is keyed by annex and contract and hands out references to formulas it keeps, so
    // asking twice gives the same object. Find does not create, which is how the emptied cache can
    // be observed.
    TsalAnxFormulas cache;
    TprmFormula& first = cache.CreateFormula(1, Contract);
    EXPECT_EQ(&cache.CreateFormula(1, Contract), &first);
    EXPECT_NE(&cache.CreateFormula(5, Contract), &first);
    EXPECT_EQ(cache.Count(), 2);
    cache.Clear();
    EXPECT_EQ(cache.Find(1, Contract), nullptr);
}

} // namespace
