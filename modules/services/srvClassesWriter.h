#pragma once

// The service bill writer (unit srvClasses): one service bill into its
// SrvBills row, its SbilAccExpense lines and its accounting voucher.
//
// A writer is made per bill by its caller, filled (from the service's
// expense split, or line by line from a grid), used for one write and freed.
// Every statement runs on the open session's current transaction: the writer
// starts, commits and rolls back nothing, so its caller groups a whole bill
// into one transaction and rolls it back when anything here raises.
//
// Amounts of the bill row are all in the bill's currency (SbilCur, at
// SbilEqu to the base): quantity, price, discount, tax, pre-total and total,
// as the bill form stores them; the voucher carries the base amounts.
//
// Refusals raise before anything is written: a bill without a service
// account, a tax without a tax account, or a service that is neither income
// nor expense (its direction neither 1 nor -1) would otherwise post its
// amounts to no account.

#include "modules/services/srvClasses.h"

#include "framework/objects/prmClassesRoot.h"

#include <string>

class TVouWriter;

namespace srvClasses {

// Value x vRate / 100, rounded once to four decimals (halves to even).
Currency PercentOf(Currency Value, Currency vRate);
// An expense line's total from the bill's quantity and pre-tax amount: the
// line's value, else vQnt x its price, else vPreTotal x its rate / 100.
Currency ExpenseLineTotal(Currency vRate, Currency Value, Currency vPrice, Currency vQnt, Currency vPreTotal);
// A pair of equal lines on the writer: vValue debited on vDebit, credited on vCredit.
void RegisterPair(TVouWriter& vWriter, Currency vValue, Integer vDebit, Integer vCredit, TDateTime vDate, Integer vCur,
                  double vEqu, const std::string& vNote);

} // namespace srvClasses

class TsrvData : public TprmObjectList<TsrvExpensesItem> {
public:
    // The service vID with its expense split (lines of total 0).
    explicit TsrvData(Integer vID);
    // The service's settings as given; no expense lines.
    explicit TsrvData(const TsrvInfo& vInfo);
    std::string ClassName() const override { return "TsrvData"; }

    Integer ID() const { return FInfo.ID; }
    const std::string& Name() const { return FInfo.Name; }
    Integer Account() const { return FInfo.Account; }
    Integer AccTax() const { return FInfo.AccTax; }
    Integer Direction() const { return FInfo.Direction; }
    const std::string& QntFormula() const { return FInfo.QntFormula; }
    const std::string& TotalFormula() const { return FInfo.TotalFormula; }
    Currency TaxRate() const { return FInfo.TaxRate; }
    Currency Price() const { return FInfo.Price; }

    // Appends an expense line.
    void RegisterExpenses(Integer vAcc, Integer vAccBenefit, Currency vRate, Currency Value, Currency vPrice,
                          Currency vTotal, const std::string& vNote);
    // Every line's total from the bill's quantity and pre-tax amount: its
    // value, else Qnt x its price, else Value x its rate / 100.
    void UpdateTotals(Currency Qnt, Currency Value);

    // Completes the bill from the service once (a record marked by _Hit is
    // left alone): currency, quantity 1 for 0, the service's price for 0,
    // total = quantity x price, discount and tax from their rates when 0
    // (the tax on the total before discount), the service's account for 0;
    // then DoFixupInfo.
    void FixupInfo(TSrvBillsRec& vBill);

    // Replaces the expense lines of bill vID by this writer's, numbered from
    // 0; nothing without a service. vAcc is not read.
    void WriteExpenses(Int64 vID, Integer vAcc);
    // Posts the bill's voucher (updating its existing one): the main pair,
    // the tax pair, one pair per expense line with an account and a total.
    // Raises "accounts->msgErrorUnbalanced" when it does not balance.
    void WriteVoucher(const TSrvBillsRec& vInfo);
    // Writes the row (inserted when vInfo.ID is 0, else updated), the
    // expense lines and, when vProcessVoucher, the voucher. A new bill's
    // journal gets vInfo.Journal as its parent. Stores the id and journal in
    // vInfo and answers the id.
    Int64 WriteBill(TSrvBillsRec& vInfo, bool vProcessVoucher);

protected:
    // A derived writer's last adjustment of a completed bill; empty here.
    virtual void DoFixupInfo(TSrvBillsRec& /*vBill*/) {}

    // One new face per expense line with an account and a total: its pair
    // (the bill's account for a side the line leaves empty).
    void WriteExpensePairs(TVouWriter& vWriter, const TSrvBillsRec& vBill) const;

    TsrvInfo FInfo;

private:
    void Load(Integer vID);
    // The service's tax account for a bill without its own.
    Integer TaxAccountOf(const TSrvBillsRec& vBill) const;
    // Raises before a bill is written that would post to no account.
    void CheckAccounts(const TSrvBillsRec& vBill) const;
};
