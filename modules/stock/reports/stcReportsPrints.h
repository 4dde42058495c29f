#pragma once

// The bill prints (part of the unit stcReports; include
// "modules/stock/reports/stcReportsPrints.h").
//
// TrepBilPrint prints bills from the bill lines statement: per bill a header
// block, its lines and a footer with the totals a printed invoice shows
// (quantity, discount, tax, before tax, before discount, the account's
// balance before and after the bill, the payments of its journal, its
// verified e-signature); after all bills the materials the printed lines
// touched, the serials and the taxes of the last bill and the taxes of the
// whole run. A bill's lines end at the first line of another bill, so a bill
// whose lines carry two dates around another bill's line prints as two
// blocks. The account balance is asked of the server only when the design
// shows it.
//
// Print-once: a kind with the option PrintOnce lets a user who is not an
// administrator print each of its bills once. Every bill of a run is checked
// (not only a run of one bill); a refused run shows "accounts->msgIsPrinted",
// prints nothing and logs nothing. Every print that goes ahead, a reprint by
// an administrator included, logs each of its bills.
//
// TrepAccBilPrint prints the bills of several accounts one account after the
// other and records nothing as printed. TrepBilPrintFree offers its viewers
// to the users the right "stcFreeBillPrint" allows, whatever the viewer
// rights of the bill print's seed.
//
// TrepBilNotesPrint prints a note (a row of "BilAlters", its lines read
// through "viewBaltItems"): the bill's lines the note alters, each with the
// note's quantity, tax and total, the note's header and its own e-invoice,
// and the note's totals, which start from zero at every run.

#include "modules/stock/reports/stcReportsLines.h"
#include "modules/stock/reports/stcReportsPrintsBase.h"

#include "core/model/vqeReports.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TkvcSQLCommand;

// The designs of the bill prints: the firm's own ("Reports", under the kind's
// name and the design's), else, for a print the client's seed runs (its
// parameter UseShippedParam true), one shipped beside the program in
// resource/designs/ under the report's name ("repBilPrint.rtl"): the design
// of that name when there is one, else the one of the client's reading
// direction, so that a new firm prints its bills before it designs any.
class TstcPrintDesignProfiler : public TvqeDBProfiler {
public:
    using TvqeDBProfiler::TvqeDBProfiler;
    std::string ClassName() const override { return "TstcPrintDesignProfiler"; }

    static constexpr const char* UseShippedParam = "UseShippedDesign";

    // The shipped design's file for the report vReport and the design vExt
    // ("" when none is shipped); vRightToLeft picks between ".rtl" and ".ltr".
    static std::string ShippedDesign(const std::string& vReport, const std::string& vExt, bool vRightToLeft);

protected:
    std::unique_ptr<TStream> CreateReportStream() override;
};

class TrepBilPrint : public TrepBilItems {
public:
    using TrepBilItems::TrepBilItems;
    ~TrepBilPrint() override;
    std::string ClassName() const override { return "TrepBilPrint"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    bool prmUseMatParent = false;

    // The account's balance before the journal vJournal dated vDate: its
    // voucher lines dated before, or on that date in a lower journal. Zero,
    // and no query, when the design shows no balance cell.
    TBalance AccBalanceBefore(Integer vAccount, Int64 vJournal, TDateTime vDate);
    // The current line into the bill's totals and the run's lists.
    void LoadDetails(TkvrFetch& Fetch);

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;
    void MatBalancesFetch(TkvrFetch& Fetch);
    void BilSerialsFetch(TkvrFetch& Fetch);
    void BilTaxesFetch(TkvrFetch& Fetch);
    void TotalTaxesFetch(TkvrFetch& Fetch);

    // The current bill's totals.
    Int64 BilID() const { return FID; }
    Currency BilPreTotal() const { return FBilPreTotal; }
    Currency BilPreTax() const { return FBilPreTax; }
    Currency BilQnt() const { return FBilQnt; }
    const TBilTaxesArray& BilTaxes() const { return *FBilTaxesRef; }
    const TBilTaxesArray& TotalTaxes() const { return FTotalTaxes; }
    const TBalanceArr& MatBalances() const { return FMatBalances; }
    // How many account-balance queries the run sent.
    Integer AccBalanceQueries() const { return FAccBalanceQueries; }

protected:
    // The firm's design, else the shipped one (TstcPrintDesignProfiler).
    TkvrProfilerClass DoGetProfilerClass() const override;
    // A print's footers read the bill's own columns from its last line after
    // the lines are read, which a cursor at its end no longer holds; a print
    // run holds a few bills' lines.
    bool DoStreamDetail() const override { return false; }
    // Its code reads the line's and the bill's columns by name.
    bool DoSelectShownColumnsOnly() const override { return false; }
    void DoInitSections(TkvrSections* ASections) override;
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // With _IsInternal (the print of a bill's own form): the bill's
    // materials and their parents, its account and the descriptor
    // restriction; then the bills report's fix-up.
    void FixupParams() override;
    void DoGatherReportParams() override;
    // Logs every bill of the run as printed.
    void DoPrinted() override;
    // Print-once, for every bill of the run.
    void DoAllowPrint(bool& Allow) override;

    // The per-bill figures zeroed: totals, taxes, serials.
    void ClearBill();
    Integer FMun = 0;
    Int64 FID = 0;
    TBalance FAccBalanceBefore;
    TpmrSection* FMatSection = nullptr;

private:
    Integer MatKey();

    std::unique_ptr<TkvcSQLCommand> FAccBalanceCMD;
    Currency FBilPreTotal;
    Currency FBilPreTax;
    // The bill's net with its taxes, in its currency, read from its last line.
    Currency FBilNetTotal;
    // One entry per printed line: its serials and its material.
    stcReports::TPrintSerials FBilSerials;
    TBilTaxesArray FBilTaxes;
    TBilTaxesArray FTotalTaxes;
    // The taxes the tax cells read: the bill's, in the report footer the run's.
    const TBilTaxesArray* FBilTaxesRef = &FBilTaxes;
    Currency FBilQnt;
    Currency FBtmDiscountTotal;
    Currency FBtmTaxTotal;
    TpmrSection* FBtsSection = nullptr;
    TpmrSection* FBtxSection = nullptr;
    TpmrSection* FTaxesSection = nullptr;
    TBalanceArr FMatBalances;
    bool FNeedAccBalance = false;
    Integer FAccBalanceQueries = 0;
};

// The bills of several accounts, account by account.
class TrepAccBilPrint : public TrepBilPrint {
public:
    using TrepBilPrint::TrepBilPrint;
    std::string ClassName() const override { return "TrepAccBilPrint"; }

    void AccountsFetch(TkvrFetch& Fetch);
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitSections(TkvrSections* ASections) override;
    // By account, then as the bill print.
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    TpmrSection* FAccSection = nullptr;
    // The account of the current header.
    Integer FAccount = 0;
};

// The bill print with its own viewer right.
class TrepBilPrintFree : public TrepBilPrint {
public:
    using TrepBilPrint::TrepBilPrint;
    std::string ClassName() const override { return "TrepBilPrintFree"; }

    // The right that opens the free print's viewers.
    static constexpr const char* Privilege = "stcFreeBillPrint";

protected:
    // Every registered viewer (browser, preview, print ...) when the session
    // allows Privilege; none otherwise.
    void InitViewers() override;
};

// A bill note: the lines of the bill that the note "BaltID" alters.
class TrepBilNotesPrint : public TrepBilPrint {
public:
    using TrepBilPrint::TrepBilPrint;
    std::string ClassName() const override { return "TrepBilNotesPrint"; }

    // The bill print's line fetch; an accepted line adds its note tax and total.
    void DetailFetch(TkvrFetch& Fetch) override;
    // Sums of "BaltmTotal" and "BaltmTax" over the run's lines.
    Currency BaltTotal() const { return FBaltTotal; }
    Currency BaltTax() const { return FBaltTax; }
    // The note the parameter "BaltID" names; 0 when it names none.
    Int64 BaltID() const;

protected:
    // The bill print's start, then the note's totals zeroed.
    void Start() override;
    // The bill print's cells, then the note's in group "BilNotes".
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    // The note's e-invoice in place of the bill's, and only the lines the
    // note alters.
    void DoGatherEInvoiceSQL(TvqaGather& vGather) override;

private:
    Currency FBaltTotal;
    Currency FBaltTax;
};
