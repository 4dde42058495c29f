// The salaries look-ups, lists, boxes and filters on a firm of the program's
// projects in a logged-in session: what each look-up's drop-down offers,
// the annexes' check list read and written as "[id]" tokens, the clock
// drivers' box and the registered filters.

#include "modules/salaries/salDBCtrls.h"

#include "modules/salaries/tests/salPayrollFixture.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the statement the edit builds for its drop-down, with an empty search text, in the
// session's own transaction, so a login must have succeeded first. The keys are sorted, so a case
// compares which rows are offered and not their order.
std::vector<Int64> Offered(TprmLookupEdit& vEdit, const std::string& vKey) {
    const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL("", 0, 100);
    std::vector<Int64> keys = vqetest::Keys(*vqeSession()->GetTransaction(), statement, vKey);
    std::sort(keys.begin(), keys.end());
    return keys;
}

class TsalDBCtrlsTest : public saltest::TsalAgentFixture {
protected:
    void SetUp() override {
        TsalAgentFixture::SetUp();
        // The base SetUp can skip or fail, and either one ends only that function. Without this
        // return the inserts below would run with no firm behind them.
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"AnxTypes\" (\"AntID\", \"AntName\", \"AntDirection\") values (1, 'اضافة', 1), "
            "(2, 'اقتطاع', -1)");
        // The ids 1, 2 and 12 share digits, so a filter that matched parts of an id would show.
        // Annex 2 has a null class and is still expected among those of class 0; 20 and 21 carry
        // class 100 and belong to the personnel look-ups.
        Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxType\", \"AnxClass\", \"AnxIsManual\") values "
            "(1, 'بدل السكن', 1, 0, false), (2, 'بدل النقل', 1, null, true), (12, 'جزاءات', 2, 0, false), "
            "(20, 'اضافي الوردية', 1, 100, false), (21, 'تأخير', 2, 100, false)");
    }
};

TEST_F(TsalDBCtrlsTest, TheAnnexesEditOffersByClassTypeKindAndIDList) {
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    struct TCase {
        const char* Trace;
        Integer AnxType, AnxClass;
        TAnxLeach Leach;
        const char* Filter;
        std::vector<Int64> Annexes;
    };
    // Type 0 sets no limit on the type, while class 0 is a limit of its own. Type 1 with class 0
    // gives 1 and 2, because 12 is of type 2 and 20 is of class 100.
    const TCase cases[] = {
        {"the defaults: every ordinary annex", 0, 0, axlAll, "", {1, 2, 12}},
        {"one type", 1, 0, axlAll, "", {1, 2}},
        {"computed ones", 0, 0, axlAuto, "", {1, 12}},
        {"manual ones", 0, 0, axlManual, "", {2}},
        {"an id list names 12, not 1 or 2", 0, 0, axlAll, "[12]", {12}},
        {"personnel annexes", 0, 100, axlAll, "", {20, 21}},
        {"personnel annexes of one type", 2, 100, axlAll, "", {21}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        TAnnexesEdit edit;
        edit.SetAnxType(c.AnxType);
        edit.SetAnxClass(c.AnxClass);
        edit.SetLeach(c.Leach);
        edit.SetFilter(c.Filter);
        EXPECT_EQ(Offered(edit, "AnxID"), c.Annexes);
    }
    // Only the type is set here, the class being this edit's own. Annexes 1 and 2 share type 1
    // with 20 but not its class, and 21 shares the class but not the type.
    TPersonnelAnnexesEdit personnel;
    personnel.SetAnxType(1);
    EXPECT_EQ(Offered(personnel, "AnxID"), std::vector<Int64>{20}) << "class 100 whatever the type";
}

TEST_F(TsalDBCtrlsTest, TheAnnexesListChecksWholeTokensOnly) {
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    auto list = rtl::New<TsalAnnexesListBox>();
    list->FillItems();
    // The list holds all five annexes, manual and personnel ones included, where the edit's
    // defaults offer three.
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(list->CheckedItems(), "");
    list->SetCheckedItems("[12]");
    EXPECT_EQ(list->CheckedItems(), "[12]") << "not 1 or 2";
    // A new text replaces the earlier ticks and does not add to them: 12, ticked just before, is
    // gone from the result.
    list->SetCheckedItems("[1][21]");
    EXPECT_EQ(list->CheckedItems(), "[1][21]");
    list->SetCheckedItems("");
    EXPECT_EQ(list->CheckedItems(), "");
    auto personnel = rtl::New<TPrsnAnnexesListBox>();
    personnel->FillItems();
    ASSERT_EQ(personnel->Count(), 2);
    EXPECT_EQ(personnel->Items()->Items(0)->Tag(), 20);
}

TEST_F(TsalDBCtrlsTest, TheEmployeeEditLeavesOutOnlyTheReleasedWhenAsked) {
    // Account 1004 has no row in Employees, so it must be missing from the look-up with the option
    // on or off.
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values "
        "(1001, '1001', 'ماجد', false), (1002, '1002', 'عبدالله الشهري', false), (1003, '1003', 'ريم', false), "
        "(1004, '1004', 'ليس موظفا', false)");
    Run("insert into \"Employees\" (\"EmpID\") values (1001), (1002), (1003)");
    // 1001 ended yesterday, 1002 without end, 1003 to a date next year.
    Run("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcDate\", \"EmpcEndDate\", \"EmpcToDate\") values "
        "(1001, '2024-01-01', current_date - 2, null), (1002, '2024-01-01', null, null), "
        "(1003, '2024-01-01', null, current_date + 365)");
    ASSERT_NE(LogIn(), nullptr);
    tkForms::EnsureApplication();
    TsalEmployeeEdit edit;
    EXPECT_EQ(Offered(edit, "ElmID"), (std::vector<Int64>{1001, 1002, 1003}));
    // An end date that has passed marks a contract as released. 1003 has only a to-date, still a
    // year ahead, and stays, as does 1002 with neither date.
    edit.SetIgnoreReleased(true);
    EXPECT_EQ(Offered(edit, "ElmID"), (std::vector<Int64>{1002, 1003}));
    EXPECT_EQ(edit.ChainGuid(), "Employees");
}

TEST_F(TsalDBCtrlsTest, TheSalariesKindsListHoldsOnlyKindsWithTheServiceOption) {
    // The three kinds share one guid and differ in their options: true, false and no data at all.
    // Null data must read as not having the option, and must not fail the load.
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunData\") values "
        "(2147480001, 'حوافز الموظفين', 'Incidents', '{\"Options\": {\"MnoIsService\": true}}'), "
        "(2147480002, 'خصومات', 'Incidents', '{\"Options\": {\"MnoIsService\": false}}'), "
        "(2147480003, 'بلا خيارات', 'Incidents', null)");
    ASSERT_NE(LogIn(), nullptr);
    Session->ReloadMuniments();
    tkForms::EnsureApplication();
    const std::unique_ptr<TSalariesMunListBox> box = rtl::New<TSalariesMunListBox>();
    box->LoadItems();
    std::vector<Int64> kinds;
    // Entries whose tag is 0 or less are passed over, so an entry that stands for no kind would
    // not upset the comparison.
    for (Integer i = 0; i < box->Count(); ++i)
        if (box->Items()->Items(i)->Tag() > 0) kinds.push_back(box->Items()->Items(i)->Tag());
    EXPECT_EQ(kinds, std::vector<Int64>{2147480001});
}

TEST_F(TsalDBCtrlsTest, TheDriversBoxListsTheFiveDriversInRegistryOrder) {
    tkForms::EnsureApplication();
    auto box = std::make_unique<TAttcDevicesBox>();
    box->RebuildItems();
    std::vector<std::string> names;
    for (Integer i = 0; i < box->Count(); ++i)
        names.push_back(box->Items()->Items(i)->Name());
    // Every registered driver, the library's five first (a test may register more after them).
    ASSERT_EQ(names.size(), salClasses::AttendClockDevices().size());
    // Checked before the list is cut to five names, since resize would pad a shorter list with
    // empty ones and hide what was wrong.
    ASSERT_GE(names.size(), 5u);
    names.resize(5);
    EXPECT_EQ(names, (std::vector<std::string>{"VQEDevice", "HandPunchDevice", "ZKNativeDevice", "ZKDevice",
                                               "ZKSSRDevice"}));
    auto direction = std::make_unique<TAnxDirectionBox>();
    direction->RebuildItems();
    // The third entry carries -1, the same value AntDirection holds for the deduction type in the
    // rows above.
    ASSERT_EQ(direction->Count(), 3);
    EXPECT_EQ(direction->Items()->Items(2)->Name(), "AnxTypeCutting");
    EXPECT_EQ(direction->Items()->Items(2)->Tag(), -1);
}

// Needs no firm and no login: the filters are looked up by id in a registry that belongs to the
// program, not to a session.
TEST(salDBCtrls, TheFiltersAreRegisteredWithTheirIDsFieldsAndEditors) {
    struct TCase {
        Integer ID;
        const char* Class;
        const char* Name;
        const char* Edit;
    };
    const TCase cases[] = {{121, "TsalEmpCalcWayFilter", "EmpCalcWay", "TCalcWaysEdit"},
                           {122, "TsalEmpBranchFilter", "EmpBranch", "TvqaBranchesEdit"},
                           {123, "TsalEmpShiftFilter", "EmpShift", "TShiftsEdit"},
                           {124, "TsalFurKindFilter", "FurKind", "TsalFurKindsEdit"},
                           {125, "TsalAnnexFilter", "Annex", "TAnnexesEdit"},
                           {126, "TsalPersonnelAnnexFilter", "PersonnelAnnex", "TPersonnelAnnexesEdit"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        const TSQLFilterClasses::TEntry* entry = prmSQL::SQLFilterClasses().Find(c.ID);
        // Fatal on purpose: the lines below read through the pointer, so a missing id has to leave
        // the test here.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ClassName, c.Class);
        EXPECT_EQ(entry->Data.Name, c.Name);
        EXPECT_EQ(entry->Data.EditClass, c.Edit);
    }
    const TSQLFilterClasses::TEntry* descriptors = prmSQL::SQLFilterClasses().Find(120);
    ASSERT_NE(descriptors, nullptr);
    EXPECT_EQ(descriptors->ClassName, "TsalEmpDscFilter");
}

} // namespace
