#pragma once

// The bill writer (part of the unit stcClasses; include
// "modules/stock/agent/stcClasses.h").
//
// Every place that stores a stock bill goes through TBilWriter: its header
// row in "Bills", its lines in "BilItems" with their side rows (the buffers
// of stcClassesBuffers.h) and its accounting voucher (WriteVoucher, whose
// rules per bill kind are in stcClassesVouchers.cpp). A writer serves one
// bill: made with the bill's id (0 for a new bill), given the header values,
// the lines (RegisterBand, each fixed up by the caller for the kind's
// direction first) and their side rows keyed by the line's Number; then
// Write (or PostBands when the caller stored the header itself), then
// WriteVoucher.
//
// The writer works inside the transaction its caller gives and never starts,
// commits or rolls back one: whatever fails propagates and the caller rolls
// back, so a failed save leaves no part of the bill. Every value is bound:
// the header through the insert and update builders, the lines and side rows
// as one array per column (one statement per table, however many lines).
//
// TCustomBilWriter is the header and the voucher frame that other modules'
// writers (orders) derive from; DoProcessVoucher adds their voucher lines.
//
// The bill kind, the cost look-ups and the stock are read through the open
// stock agent (stcClasses::stcAgent()). Main thread only.

#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/agent/stcClassesLines.h"

#include "modules/services/srvClasses.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLCommand;
class TkvcSQLTransaction;
class TMatClassesItems;
class TstcBaseBillMuniment;
class TVouWriter;

// A header value of the writer: its field, getter and setter.
#define STC_WRITER_VALUE(Type, Name)                                                                                   \
public:                                                                                                                \
    Type Name() const {                                                                                                \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type Value) {                                                                                       \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    Type F##Name{};                                                                                                    \
                                                                                                                       \
public:

#define STC_WRITER_TEXT(Name)                                                                                          \
public:                                                                                                                \
    const std::string& Name() const {                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const std::string& Value) {                                                                         \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    std::string F##Name;                                                                                               \
                                                                                                                       \
public:

class TCustomBilWriter : public TBtmBandList {
public:
    explicit TCustomBilWriter(Int64 vID = 0) : FID(vID) {}
    std::string ClassName() const override { return "TCustomBilWriter"; }

    // The bill; 0 for one not yet stored.
    STC_WRITER_VALUE(Int64, ID)
    // Written on insert (null when 0) and replaced by what the insert returns.
    STC_WRITER_VALUE(Int64, Journal)
    // The bill kind's id.
    STC_WRITER_VALUE(Integer, Muniment)
    STC_WRITER_VALUE(TDateTime, Date)
    STC_WRITER_VALUE(Integer, Cur)
    // One unit of the bill's currency in the base currency.
    STC_WRITER_VALUE(double, Equ)
    // The customer, supplier, production or transfer account.
    STC_WRITER_VALUE(Integer, Account)
    // The material and raw-material accounts chosen on the bill; 0: the kind's.
    STC_WRITER_VALUE(Integer, AccMaterial)
    STC_WRITER_VALUE(Integer, AccRaw)
    STC_WRITER_VALUE(Integer, AccDealer)
    STC_WRITER_VALUE(Integer, Branch)
    STC_WRITER_VALUE(Integer, ToBranch)
    STC_WRITER_VALUE(Integer, Warehouse)
    STC_WRITER_VALUE(Integer, ToWarehouse)
    STC_WRITER_VALUE(Integer, SubAccount)
    STC_WRITER_TEXT(Note)
    STC_WRITER_TEXT(Doc)
    // The bill's discount amount, spread over the lines by PostBands.
    STC_WRITER_VALUE(Currency, Discount)
    // Carried for the caller; not written.
    STC_WRITER_VALUE(Currency, DiscountRate)
    // The dealer's commission; its sign chooses the side it is posted to.
    STC_WRITER_VALUE(Currency, Commission)
    STC_WRITER_VALUE(Int64, RefID)
    STC_WRITER_TEXT(RefUID)

    // The kind of Muniment, asked of the stock agent on first use and kept
    // (not owned); nullptr for 0, an unknown kind or without the agent.
    TstcBaseBillMuniment* GetBilMunItem();
    TstcBaseBillMuniment* BilMunItem() { return GetBilMunItem(); }
    // AccMaterial, else the kind's; AccRaw, else the kind's.
    Integer MunAccMaterial();
    Integer MunAccRaw();
    // The distinct ElmClassID of the lines other than 0, in order of first appearance.
    std::vector<Integer> EnumMatClasses() const;
    // "<stocks->msgTaxes> [<kind's name> - <vID>]".
    std::string TaxesNote(Int64 vID);

    // Builds the bill's voucher with DoProcessVoucher and writes it through
    // the accounting voucher writer: the voucher that kind and bill already
    // have is rewritten in place, none is inserted, one left without lines is
    // deleted. A bill this writer has just inserted has no voucher yet, so
    // none is looked up. An unbalanced voucher raises the voucher writer's
    // error and writes nothing.
    void WriteVoucher(TkvcSQLTransaction& vTR, Int64 vBill, const TMatClassesItems& vClasses,
                      const TAccExpensesArr& vExpenses);
    // The voucher WriteVoucher writes for a bill this writer has just
    // inserted, built and not written: the caller writes it as a new one
    // (TVouWriter::InsertMany with other bills' vouchers).
    TVouWriter NewVoucher(TkvcSQLTransaction& vTR, Int64 vBill, const TMatClassesItems& vClasses,
                          const TAccExpensesArr& vExpenses);
    // The cost of what the bill moves out of (or back into) stock, by
    // material class id, in the base currency, as the costing gives it: for
    // each line that is neither a service nor Auto of a class kept in
    // perpetual inventory, its base quantity taken off its material's FIFO
    // or LIFO stack (later lines of one material going on down it) or at the
    // material's weighted average before the bill, exact; a material with no
    // cost row before the bill in its warehouse costs 0. Empty when no class
    // of the lines is kept in perpetual inventory or every value is 0. They
    // are the local amounts of the cost lines (RegisterBaseBand): a value
    // taken into the bill's currency and times its rate again misses the
    // cost by up to half of its last decimal times the rate.
    std::vector<Currency> CreatePerpetualBaseValues(const TMatClassesItems& vClasses);
    // Registers on vWriter a line of a value the firm holds in the base
    // currency (a cost, a fixed expense): in the base currency at 1 when the
    // document is in another, as the automatic production posts its costs,
    // so that the books carry that value itself; without a base currency,
    // in the document's at its rate.
    void RegisterBaseBand(TVouWriter& vWriter, Currency vBase, Integer vAccount, TDateTime vDate,
                          const std::string& vNote) const;

protected:
    // ID and Journal to 0.
    void DoClear() override;
    // The header columns a bill's row and an order's share, named by the
    // table's column prefix vPrefix ("Bil", "Ord"): the account, warehouses,
    // branches, sub-account and dealer (null for 0), the currency, its
    // amounts and their base at the rate, the discount, note and document.
    void WriteHeaderValues(TkvcSQLCommand& vCommand, const std::string& vPrefix);
    // Adds the bill's voucher lines; nothing here.
    virtual void DoProcessVoucher(TkvcSQLTransaction& /*vTR*/, TVouWriter& /*vWriter*/, Int64 /*vBill*/,
                                  const TMatClassesItems& /*vClasses*/, const TAccExpensesArr& /*vExpenses*/) {}
    virtual Int64 DoGetBilID() const { return FID; }

    // The bill this writer inserted last while no voucher of it is written; 0 for none.
    Int64 FInsertedID = 0;

private:
    TstcBaseBillMuniment* FBilMunItem = nullptr;
};

class TBilWriter : public TCustomBilWriter {
public:
    explicit TBilWriter(Int64 vID = 0);
    ~TBilWriter() override;
    std::string ClassName() const override { return "TBilWriter"; }

    TBtmDescriptorsBuffer& DscBuffer() { return *FDscBuffer; }
    TBtmSerialsBuffer& SerBuffer() { return *FSerBuffer; }
    TBtmTaxesBuffer& TaxBuffer() { return *FTaxBuffer; }
    TAutoProdsBuffer& AutoProdBuffer() { return *FAutoProdBuffer; }

    // The sum of Tax of the service lines.
    Currency SrvTaxTotal() const;
    // The sum of CurTotal of the debit lines that are not services.
    Currency InCurTotal() const;
    // Minus the sum of CurTotal of the other lines that are not services.
    Currency OutCurTotal() const;
    Integer InCount() const;
    Integer AutoCount() const;
    // What "BilCount" holds: the produced (debit) lines of a production bill,
    // else the lines less the Auto ones.
    Integer BilCount();
    // Debit: the absolute CurTotal of the debit lines; credit: that of the
    // others (not on a production bill); lines neither Auto nor services.
    TBalance GetBandsCurTotal();

    // Stamps the line (the current face; with vFix the writer's account,
    // branch, sub-account, date, currency and rate, and its warehouse when
    // the line has none; Number and Index the line count) and appends a
    // copy. The caller's line is updated in place.
    void RegisterBand(TBtmBand& vBand, bool vFix = true);
    // Writes the bill: the header (an insert for ID 0, which takes the new
    // ID and Journal, else an update of the stored header whose old lines
    // are deleted), then its lines and side rows (PostBands); a new bill of
    // lines and taxes alone without a discount of its own is one statement.
    // The bill's id; 0 when the insert stored no row (then nothing else is
    // written).
    Int64 Write(TkvcSQLTransaction& vTR);
    // Whether Write would store this bill in one statement: a new bill of
    // lines and taxes alone, without a discount of its own.
    bool InsertsInOneStatement() const;
    // Writes each writer's new bill as Write does, the same rows, but the
    // headers, lines and taxes of all in one statement (their tables'
    // statement triggers run once for all); every writer must answer
    // InsertsInOneStatement. Each writer then holds its ID and Journal; the
    // ids in the writers' order. Nothing for no writer; any error takes
    // back the statement whole.
    static std::vector<Int64> InsertMany(TkvcSQLTransaction& vTR, const std::vector<TBilWriter*>& vWriters);
    // Writes the lines of bill ID in one statement (none for no lines), each
    // with its share of Discount, then the buffers: descriptors, serials,
    // taxes, automatic productions.
    void PostBands(TkvcSQLTransaction& vTR);
    // The same rows, one bound insert per line.
    void PostBands2(TkvcSQLTransaction& vTR);
    // Prices every line at cost (stcClasses::LoadCostPrice) from the stacks
    // and average costs before the bill in the writer's warehouse; a
    // transfer's incoming twins take their outgoing line's price.
    void LoadCostPrice();
    // Shares the consumed lines' cost over the produced lines by work factor.
    void ProdLoComplete();

protected:
    void DoClear() override;
    // The voucher rules of the stock bill kinds (stcClassesVouchers.cpp).
    void DoProcessVoucher(TkvcSQLTransaction& vTR, TVouWriter& vWriter, Int64 vBill, const TMatClassesItems& vClasses,
                          const TAccExpensesArr& vExpenses) override;

private:
    Int64 InsertBill(TkvcSQLTransaction& vTR);
    Int64 UpdateBill(TkvcSQLTransaction& vTR);
    // Spreads the bill's discount and taxes the lines again; whether a tax changed.
    bool PrepareBands();
    // The taxes of the lines with a share of the bill's discount again, on
    // their taxable amounts less that share: the line's Tax and its rows of
    // the taxes buffer, so that the bill, its voucher and its e-invoice state
    // one tax. Whether a line's tax changed.
    bool TaxDiscountedBands();
    // The header's totals and rounding from the lines, for a header its
    // caller wrote before the lines were taxed again.
    void UpdateHeaderTotals(TkvcSQLTransaction& vTR);
    // The lines' statement with every line's values.
    std::unique_ptr<TStcBoundRows> LineRows();
    // Writes the lines (one statement, none for no lines), then the buffers.
    void WriteBands(TkvcSQLTransaction& vTR);
    void PostBuffers(TkvcSQLTransaction& vTR);

    std::unique_ptr<TBtmDescriptorsBuffer> FDscBuffer;
    std::unique_ptr<TBtmSerialsBuffer> FSerBuffer;
    std::unique_ptr<TBtmTaxesBuffer> FTaxBuffer;
    std::unique_ptr<TAutoProdsBuffer> FAutoProdBuffer;
};

#undef STC_WRITER_VALUE
#undef STC_WRITER_TEXT
