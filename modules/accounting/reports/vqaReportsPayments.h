#pragma once

// The payments report (part of the unit vqaReports; include it itself).
//
// TrepPayments lists payments ("Payments"), one row per payment in id order,
// with its journal, user, accounts, dates and amounts, the commission and
// the net income worked out from the payment's rates, and a running total
// of debit less credit. Its accounts are those the parameters select,
// always under the user's element levels and departments: a restricted user
// sees only his departments' payments whatever the parameters say. Every
// value from the parameters is bound.

#include "modules/accounting/reports/vqaReports.h"

#include "modules/accounting/kinds/vqaClassesOperations.h"

#include "platform/rtl/rtlCurrency.h"

#include <memory>
#include <string>

class TkvcSQLCommand;

// The payments report "repPayments".
class TrepPayments : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepPayments"; }

    Int64 prmPayID = 0;      // "PayID"
    std::string prmPayIDs;   // "PayIDs": an integer array text
    Integer prmAccMove = 0;  // "AccMove": an account whose sub-tree selects PayAccMove
    Integer prmVouHold = 0;  // "VouHold": 1 only vouchers not held, 2 only held ones
    Integer prmMuniment = 0; // "Muniment"
    std::string prmPayGroupGuid; // "PayGroupGuid"

    // The select over "Payments" with the journal, session and voucher joined.
    TvqaGather MakeSQL();
    // The commission and the income of the current payment, each to four decimals.
    Currency CommissionValue() const;
    Currency IncomeValue() const;
    // The running total so far.
    Currency Total() const { return FTotal; }

    // Rows: one per payment; the running total grows by debit less credit.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // For derived reports: called after every filter, before the order.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The base's caches, the accounts, branches and sub-accounts.
    void InitCache() override;

private:
    Currency Money(const char* vColumn) const;
    double Rate(const char* vColumn) const;
    Currency FTotal;
};

// The operation payments report "repAcopPayments": one row per operation
// payment ("AcopPayments") in id order, and under each the printed lines of
// its operation ("AcopDetails") with the share of the payment each carries.
// "Operation" names an operation, or a book of operations whose direct
// children are listed; "Branch" a branch, its payments and those of the
// branches under it. Always under the user's levels and departments.
class TrepAcopPayments : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    ~TrepAcopPayments() override;
    std::string ClassName() const override { return "TrepAcopPayments"; }

    Integer prmOperation = 0; // "Operation"
    Int64 prmAppyID = 0;      // "AppyID"

    TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;
    // The rows of "AcopDetails": the printed lines of the payment's operation.
    void AcopFetch(TkvrFetch& Fetch);
    // The share of the payment the current line carries.
    Currency LineValue() const;

protected:
    void Start() override;
    void Finish() override;
    void DoInitSections(TkvrSections* ASections) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;

private:
    const TAcopItem* Line() const;
    std::unique_ptr<TAccOperations> FAcop;
    const TAccOperationItem* FOperation = nullptr;
    Integer FSubPos = -1;
};
