#pragma once

// The order writer (part of the unit ordClasses; include
// "modules/orders/records/ordClasses.h").
//
// TOrdWriter stores one order: its header row in "Orders", its lines in
// "OrdItems" with their side rows (serials in "OtmSerials", taxes in
// "OtmTaxes", descriptor values in "DscData" of 'OrdItems'), and, through
// the inherited WriteVoucher, its accounting voucher (DoProcessVoucher,
// ordClassesWriter.cpp). It is the stock bill writer's counterpart and works
// the same way: made with the order's id (0 for a new one), given the
// header values with Muniment first, the lines (RegisterBand, fixed up for
// the kind's direction by the caller) and their side rows keyed by the
// line's Number, then Write (or PostBands when the caller stored the header
// itself), then WriteVoucher with the same transaction.
//
// The writer never starts, commits or rolls back a transaction: whatever
// fails propagates and the caller rolls back, so a refused voucher leaves no
// order, line or voucher. Every value is bound: the header through the
// insert and update builders, the lines and each side table as one array per
// column, one statement per table however many lines. Order and bill ids are
// 64-bit. The kind comes from the open orders agent. Main thread only.

#include "modules/orders/records/ordClassesKinds.h"

#include "modules/stock/agent/stcClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>

class TOrdVoucherBuilder;

// The order lines' side rows: the stock bill lines' buffers pointed at the
// order tables.
class TOtmSerialsBuffer : public TSerialsBuffer {
public:
    std::string ClassName() const override { return "TOtmSerialsBuffer"; }

protected:
    std::unique_ptr<TStcBoundRows> DoInitBuffer() const override;
    const char* DoGetTableName() const override { return "OtmSerials"; }
};

class TOtmTaxesBuffer : public TTaxesBuffer {
public:
    std::string ClassName() const override { return "TOtmTaxesBuffer"; }

protected:
    std::unique_ptr<TStcBoundRows> DoInitBuffer() const override;
    const char* DoGetTableName() const override { return "OtmTaxes"; }
};

class TOtmDescriptorsBuffer : public TDescriptorsBuffer {
public:
    std::string ClassName() const override { return "TOtmDescriptorsBuffer"; }

protected:
    std::string DoGetDscdGuid() const override { return "OrdItems"; }
};

class TOrdWriter : public TCustomBilWriter {
public:
    explicit TOrdWriter(Int64 vID = 0);
    ~TOrdWriter() override;
    std::string ClassName() const override { return "TOrdWriter"; }

    TOtmDescriptorsBuffer& DscBuffer() { return *FDscBuffer; }
    TOtmSerialsBuffer& SerBuffer() { return *FSerBuffer; }
    TOtmTaxesBuffer& TaxBuffer() { return *FTaxBuffer; }
    TAutoProdsBuffer& AutoProdBuffer() { return *FAutoProdBuffer; }

    TDateTime DeliverDate() const { return FDeliverDate; }
    void SetDeliverDate(TDateTime Value) { FDeliverDate = Value; }
    TDateTime EndDate() const { return FEndDate; }
    void SetEndDate(TDateTime Value) { FEndDate = Value; }
    Integer DocType() const { return FDocType; }
    void SetDocType(Integer Value) { FDocType = Value; }
    // The stock bill written from the order by the last PostBands; 0 for none.
    Int64 BilID() const { return FBilID; }

    // The sum of CurTotal of the service lines, and of their signed Tax.
    Currency SrvTotal() const;
    Currency SrvTaxTotal() const;
    // The sum of CurTotal of the debit lines that are not services; minus
    // that of the other lines that are not services.
    Currency InCurTotal() const;
    Currency OutCurTotal() const;
    Integer AutoCount() const;
    // The order kind of Muniment, asked of the orders agent on first use and
    // kept (not owned); nullptr for 0, a kind that is no order kind or
    // without the agent.
    TCustomOrderMuniment* OrdMunItem();

    // Stamps the line and appends a copy: with vFix the writer's account,
    // branch, sub-account, warehouse, date, currency and rate, and its RefID
    // (64-bit, as the order ids) when the line has none; IgnoreTax when the kind has no tax account (its
    // taxes stay out of the totals); Number and Index the line count. Face
    // stays the caller's. The caller's line is updated in place. Muniment is
    // set first.
    void RegisterBand(TBtmBand& vBand, bool vFix = true);
    // On a transfer kind (number 14) only: prices every line at cost from
    // the stacks and average costs before the order's bill in the writer's
    // warehouse; a material's later lines take its later layers. Services
    // keep their prices.
    void LoadCostPrice();
    // Writes the order: an insert for ID 0 (which takes the new ID and the
    // Journal the database gives), else a rewrite of the stored header whose
    // old lines go with their serials, taxes and descriptor values; then the
    // lines and side rows (PostBands) when there are lines. The order's id; 0
    // when the insert stored no row (then nothing else is written).
    Int64 Write(TkvcSQLTransaction& vTR);
    // Writes the lines of order ID in one statement (none for no lines),
    // each with the list's factor, then the buffers: descriptors, serials,
    // taxes, automatic productions; then the order's bill (WriteBill).
    void PostBands(TkvcSQLTransaction& vTR);
    // The stock bill of the kinds that move stock (deliveries, returned
    // sales, sale-backs, transfer receipts; transfer deliveries and their
    // repeals only with a broker warehouse): of the order's kind, referring
    // to the order, written anew or rewritten under the id it has. Lines of
    // no quantity are left out; a transfer line gives an out line and an
    // automatic in line. Each bill line takes the descriptors, taxes and
    // serials of the order line it was made from. BilID is 0, then that
    // bill's id. First, for a kind that takes from a source order's lines
    // (CheckRemainders), the stored lines are checked against what is left
    // of their source lines: an order taking more is refused, naming the
    // line, and nothing of it stays once the caller rolls back.
    void WriteBill(TkvcSQLTransaction& vTR);
    // The kind takes its lines from what is left of a source order's lines:
    // a delivery, repeal, returned sale, sale-back, transfer delivery, its
    // repeal or a transfer receipt.
    static bool TakesFromSource(const TCustomOrderMuniment& vKind);
    // Raises, naming the first line (its number from 1, its material and
    // what was left of it for this order), when a stored line of the order
    // takes more than is left of its source line: for a returned sale or a
    // sale-back more than was delivered and not yet taken back, for the
    // others more than was ordered and not yet served. Lines of quantity 0
    // are not checked. Nothing for a kind that takes from no source.
    void CheckRemainders(TkvcSQLTransaction& vTR);
    // The order as a new bill of its kind's SaleMuniment, with its voucher,
    // the bill's journal under the order's and the order's OrdBill set, in a
    // level of vTR of its own (rolled back when a step fails). Every line,
    // none automatic. 0 without a sale kind; the bill the order already has
    // (OrdBill, read under the order row's lock, so a second session waits
    // and then returns the first one's bill) when it has one. Every
    // statement goes through vTR.
    Int64 WriteSaleBill(TkvcSQLTransaction& vTR, const TMatClassesItems& vClasses, const TAccExpensesArr& vExpenses);

protected:
    // The voucher of the order's kind: returned sales the main voucher
    // (materials, rounding, services, taxes, perpetual cost); requests and
    // repeals their totals (the kind's debit and credit accounts when both
    // are set, else the customer or supplier against the kind's material and
    // tax accounts, rounding and discount); deliveries and sale-backs their
    // lines against the kind's account and the services' expenses, or the
    // average cost when their order is against entitlements; transfer
    // receipts through both branches' current accounts. Other kinds book
    // nothing, so a voucher an order had is deleted.
    void DoProcessVoucher(TkvcSQLTransaction& vTR, TVouWriter& vWriter, Int64 vOrder, const TMatClassesItems& vClasses,
                          const TAccExpensesArr& vExpenses) override;
    Int64 DoGetBilID() const override { return FBilID; }

private:
    // The rows of the source orders the lines take from, locked for the
    // rest of vTR's transaction before the lines are stored, so that a
    // second session taking from the same lines waits and then counts what
    // this one took. Nothing for a kind that takes from no source.
    void LockSources(TkvcSQLTransaction& vTR);
    Int64 InsertOrder(TkvcSQLTransaction& vTR);
    Int64 UpdateOrder(TkvcSQLTransaction& vTR);
    // The voucher variants of the kinds (ordClassesWriterVouchers.cpp).
    void ProcessMainVoucher(TOrdVoucherBuilder& vBuilder);
    void ProcessRequestVoucher(TkvcSQLTransaction& vTR, TOrdVoucherBuilder& vBuilder);
    void ProcessDeliverVoucher(TkvcSQLTransaction& vTR, TOrdVoucherBuilder& vBuilder,
                               const TAccExpensesArr& vExpenses);
    void ProcessEntitlementVoucher(TOrdVoucherBuilder& vBuilder, const TCustomOrderMuniment& vSource,
                                   const TAccExpensesArr& vExpenses);
    // The cost of the order's material lines as the stock bills' perpetual
    // lines take it (stcClassesAverage), in the base currency.
    Currency EntitlementCost();
    void ProcessAccExpenses(TOrdVoucherBuilder& vBuilder, const TAccExpensesArr& vExpenses, Integer vFallback);
    void ProcessTransReceiptVoucher(TkvcSQLTransaction& vTR, TOrdVoucherBuilder& vBuilder);
    // The bill header of WriteBill and WriteSaleBill: the order's account
    // (else its material account), date, currency, texts and places.
    void FillBillHeader(TBilWriter& vBill);
    // The sale bill vBill written from the order: its journal vJournal
    // under the order's, and the order's OrdBill, in vTR.
    void SetSaleBillLinks(TkvcSQLTransaction& vTR, Int64 vJournal, Int64 vBill);
    // The descriptors, taxes and serials of order line vFrom, registered
    // again under bill line vTo.
    void CopyEntries(TBilWriter& vBill, Integer vFrom, Integer vTo) const;

    std::unique_ptr<TOtmDescriptorsBuffer> FDscBuffer;
    std::unique_ptr<TOtmSerialsBuffer> FSerBuffer;
    std::unique_ptr<TOtmTaxesBuffer> FTaxBuffer;
    std::unique_ptr<TAutoProdsBuffer> FAutoProdBuffer;
    TCustomOrderMuniment* FOrdMunItem = nullptr;
    TDateTime FDeliverDate = 0;
    TDateTime FEndDate = 0;
    Integer FDocType = 0;
    Int64 FBilID = 0;
};
