#pragma once

// The firm of the attendance tests: the employees "سعد الدوسري" (1099,
// branch "الرياض") and "فهد العتيبي" (1107, the same branch), "نورة
// الشهري" (1120, branch "جدة"), a calculation way of 30 days of 8 hours,
// 1099's contract of 2400 (10 an hour), the hour- and day-furlough kinds 41
// and 42, and helpers that write shifts, assignments, recorded times,
// furloughs and annexes as the screens store them.

#include "modules/salaries/tests/salAgentTesting.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <vector>

namespace saltest {

// One timetable row: kind, day (-1 every day), "hh:nn" times, annex.
struct TShiftRow {
    Integer Kind;
    Integer Day;
    const char* From;
    const char* To;
    Integer Annex = 0;
};

// One operand of a stored formula: a variable name or a number, and the
// operator that joins it to the one before.
struct TOperand {
    const char* Text;
    TprmOperator Action = dopAdd;
};

// The formula's object text, as the formula designer stores it.
inline std::string FormulaText(const std::vector<TOperand>& vOperands) {
    auto formula = rtl::New<TprmFormula>();
    for (const TOperand& operand : vOperands) {
        const bool number = operand.Text[0] >= '0' && operand.Text[0] <= '9';
        TprmFormulaItem* item = number ? formula->RegisterFixed(operand.Text) : formula->RegisterItem(operand.Text);
        item->SetAction(operand.Action);
    }
    return formula->VQLString();
}

class TsalPayrollFixture : public TsalAgentFixture {
protected:
    void SetUp() override {
        TsalAgentFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (2, 'الرياض', 'R'), "
            "(3, 'جدة', 'J'), (4, 'الدمام', 'D')");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values "
            "(1099, '1099', 'سعد الدوسري', false), (1107, '1107', 'فهد العتيبي', false), "
            "(1120, '1120', 'نورة الشهري', false)");
        Run("insert into \"Employees\" (\"EmpID\") values (1099), (1107), (1120)");
        Run("insert into \"CalcWays\" (\"CcwID\", \"CcwName\", \"CcwDays\", \"CcwHours\") values "
            "(1, 'شهري', 30, 8), (2, 'أسبوعي', 0, 8)");
        Contract = std::stoll(Sql("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", "
                                  "\"EmpcSalary\", \"EmpcDate\") values (1099, 2, 1, 2400, '2024-01-01') returning "
                                  "\"EmpcID\""));
        Run("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", \"EmpcSalary\", "
            "\"EmpcDate\") values (1107, 2, 2, 3000, '2024-01-01'), (1120, 3, 1, 5000, '2024-01-01')");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values "
            "(41, 'استئذان', 'EmpHourFurlagh'), (42, 'اجازة', 'EmpDayFurlagh')");
    }

    void AddShift(Integer vID, const char* vName, bool vUsePeriod, const std::vector<TShiftRow>& vRows) {
        Run("insert into \"Shifts\" (\"ShfID\", \"ShfName\", \"ShfUsePeriod\") values (" + std::to_string(vID) + ", '" +
            vName + "', " + (vUsePeriod ? "true" : "false") + ")");
        Integer number = 0;
        for (const TShiftRow& row : vRows)
            Run("insert into \"ShfItems\" (\"ShtmMaster\", \"ShtmNumber\", \"ShtmKind\", \"ShtmDay\", "
                "\"ShtmFromTime\", \"ShtmToTime\", \"ShtmAnnex\") values (" +
                std::to_string(vID) + ", " + std::to_string(number++) + ", " + std::to_string(row.Kind) + ", " +
                std::to_string(row.Day) + ", '" + row.From + "', '" + row.To + "', " + std::to_string(row.Annex) + ")");
    }
    // The employee works the shift from that date on.
    void Assign(Integer vEmployee, Integer vShift, const std::string& vDate) {
        const std::string id = std::to_string(++FDocument);
        Run("insert into \"EmpShifts\" (\"EshfID\", \"EshfDate\") values (" + id + ", '" + vDate + "')");
        Run("insert into \"EshfItems\" (\"EshtmMaster\", \"EshtmNumber\", \"EshtmEmployee\", \"EshtmShift\") values (" +
            id + ", 0, " + std::to_string(vEmployee) + ", " + std::to_string(vShift) + ")");
    }
    // A recorded entry "yyyy-mm-dd hh:nn[:ss]" to "...".
    void Entry(Integer vEmployee, const std::string& vIn, const std::string& vOut) {
        const std::string id = std::to_string(++FDocument);
        Run("insert into \"EmpTimes\" (\"EptID\", \"EptDate\") values (" + id + ", '" + vIn + "')");
        Run("insert into \"EptItems\" (\"EptmMaster\", \"EptmNumber\", \"EptmEmployee\", \"EptmInDate\", "
            "\"EptmOutDate\") values (" +
            id + ", 0, " + std::to_string(vEmployee) + ", '" + vIn + "', '" + vOut + "')");
    }
    void Furlough(Integer vKind, Integer vEmployee, Integer vAnnex, const std::string& vFrom, const std::string& vTo) {
        const std::string id = std::to_string(++FDocument);
        Run("insert into \"EmpFurloughs\" (\"EpfID\", \"EpfDate\", \"EpfMuniment\") values (" + id + ", '" + vFrom +
            "', " + std::to_string(vKind) + ")");
        Run("insert into \"EpfItems\" (\"EftmMaster\", \"EftmNumber\", \"EftmEmployee\", \"EftmAnnex\", "
            "\"EftmFromDate\", \"EftmToDate\") values (" +
            id + ", 0, " + std::to_string(vEmployee) + ", " + std::to_string(vAnnex) + ", '" + vFrom + "', '" + vTo +
            "')");
    }
    void AddAnnex(Integer vID, const char* vName, const std::string& vFormula, bool vManual = false) {
        Run("insert into \"Annexes\" (\"AnxID\", \"AnxName\", \"AnxFormula\", \"AnxIsManual\") values (" +
            std::to_string(vID) + ", '" + vName + "', " + prmSQL::SQLStr(vFormula).str() + ", " +
            (vManual ? "true" : "false") + ")");
    }

    Int64 Contract = 0;

private:
    Integer FDocument = 100;
};

inline TDateTime Day(Word vYear, Word vMonth, Word vDay) {
    return rtl::EncodeDate(vYear, vMonth, vDay);
}

inline TDateTime At(Word vYear, Word vMonth, Word vDay, Word vHour, Word vMinute) {
    return rtl::EncodeDateTime(vYear, vMonth, vDay, vHour, vMinute, 0, 0);
}

// "hh:nn" of a moment, "23:59:59.999" spelled out for the end of a day.
inline std::string Clock(TDateTime vValue) {
    return rtl::FormatDateTime("hh:nn:ss.zzz", vValue);
}

} // namespace saltest
