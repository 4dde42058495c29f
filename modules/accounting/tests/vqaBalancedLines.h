#pragma once

// Voucher lines a fixture writes by SQL, stored as every voucher is: balanced.
// A fixture that means only some accounts' lines (a ledger, a balance, a
// look-up) writes their other side on a counter account of its own.

#include <string>
#include <vector>

namespace vqatest {

// One statement writing the lines (vColumns: the column list of "VouItems",
// naming at least "ItmMaster", "ItmNumber", "ItmDate", "ItmCur",
// "ItmCurDebit", "ItmCurCredit", "ItmDebit" and "ItmCredit"; vValues: the rows
// after "values") and, for each voucher among them whose sides differ, the
// line on vCounter that balances it: in the base currency vBaseCur at rate 1,
// its amounts the difference of the base amounts. A voucher of one foreign
// currency then holds two currencies, so its currency amounts stay as the
// fixture wrote them. The counter line is on no journal, numbered after the
// voucher's last line.
inline std::string BalancedLinesSQL(const std::string& vColumns, const std::string& vValues, int vCounter,
                                    int vBaseCur = 1) {
    const std::string debit = "greatest(sum(\"ItmCredit\"::numeric) - sum(\"ItmDebit\"::numeric), 0)";
    const std::string credit = "greatest(sum(\"ItmDebit\"::numeric) - sum(\"ItmCredit\"::numeric), 0)";
    return "with l as (insert into \"VouItems\" (" + vColumns + ") values " + vValues +
           " returning *) "
           "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmDate\", "
           "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") "
           "select \"ItmMaster\", max(\"ItmNumber\") + 1, max(\"ItmMuniment\"), " +
           std::to_string(vCounter) + ", max(\"ItmDate\"), " + std::to_string(vBaseCur) + ", 1, " + debit + ", " +
           credit + ", " + debit + ", " + credit +
           " from l group by \"ItmMaster\" "
           "having sum(\"ItmDebit\"::numeric) <> sum(\"ItmCredit\"::numeric) or "
           "(count(distinct coalesce(\"ItmCur\", 0)) = 1 and sum(\"ItmCurDebit\") <> sum(\"ItmCurCredit\"))";
}

// A line of a voucher of kind 12 in a branch: account, branch, currency,
// currency debit, currency credit and rate; its base amounts are the currency
// amounts times the rate.
struct TBranchLine {
    int Account, Branch, Cur;
    const char* CurDebit;
    const char* CurCredit;
    const char* Equ;
};

// The statements writing voucher vID of kind 12 on vDate and, in one
// statement, its lines numbered from 0: the voucher balances when it is stored.
inline std::vector<std::string> BranchVoucherSQL(long long vID, const std::string& vDate,
                                                 const std::vector<TBranchLine>& vLines) {
    const std::string id = std::to_string(vID);
    std::string values;
    int number = 0;
    for (const TBranchLine& line : vLines)
        values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(number++) + ", 12, " +
                  std::to_string(line.Account) + ", " + std::to_string(line.Branch) + ", '" + vDate + "', " +
                  std::to_string(line.Cur) + ", " + line.Equ + ", " + line.CurDebit + ", " + line.CurCredit + ", " +
                  line.CurDebit + " * " + line.Equ + ", " + line.CurCredit + " * " + line.Equ + ")";
    return {"insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" + id + ", 12, '" + vDate +
                "')",
            "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmBranch\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") "
            "values " +
                values};
}

} // namespace vqatest
