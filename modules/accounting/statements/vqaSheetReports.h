#pragma once

// The statement reports (unit vqaSheetReports): a financial-statement design
// (vqaSheetClasses) run as a header-and-detail report. TrepCustomSheets loads
// the design, has the statement engine compute it into columns of lines and
// publishes every line property as a layout of the group "Sheets"; the
// concrete reports choose the design and what the header rows walk:
//
//   TrepAccSheets        the stored design "Sheet": one header row per column,
//                        or one in all when the design shows its columns side by side
//   TrepAccBudgetSheets  the built-in balance sheet, walked as TrepAccSheets
//   TrepAccFinalSheets   the built-in final account of "AccFaced", the same
//   TrepBrnSheets        the stored design, side by side, once for all branches
//                        (id 0) then once per branch of "Branches"
//   TrepDateSheets       the stored design, side by side, once per period
//                        ("Period": 0 day, 1 week, 2 month, 3 quarter, 4 year)
//
// No statement line is read by the report itself: every value comes from the
// computed statement data, rebuilt (the previous data freed first) once per
// run, or once per header row of the branch and date reports. A design cell
// of "SheetAltValue" turns the comparison values on, one of "SheetTotal"
// ("SheetSubValue") moves header (sub-value) lines out of the value columns.
// Main thread; the session's transaction of the accounting agent.

#include "modules/accounting/reports/vqaReports.h"
#include "modules/accounting/statements/vqaSheetClasses.h"

#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <unordered_map>

class TrepCustomSheets : public TvqaDetailReport {
public:
    using TvqaDetailReport::TvqaDetailReport;
    ~TrepCustomSheets() override;
    std::string ClassName() const override { return "TrepCustomSheets"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    Integer prmSheet = 0; // "Sheet": the AcshID of the stored design
    bool HaveTotal = false;
    bool HaveSubValue = false;
    bool HaveAltValue = false;
    // A design cell of "SheetDateValue" or "SheetAltDateValue": the lines'
    // day, month and year amounts are computed only for one.
    bool HaveDateValues = false;

    // The loaded design (from Start to Finish) and the computed statement.
    TSheetItem* Sheet() const { return FSheet.get(); }
    TSheetData* SheetData() const { return FSheetData.get(); }
    // The statement date and the comparison date of the run ("SheetDate",
    // "SheetAltDate" of the parameters).
    TDateTime SheetDate() const { return FSheetDate; }
    TDateTime SheetAltDate() const { return FSheetAltDate; }

    // Frees the previous statement, then, with a design, computes it afresh
    // (the chart of accounts read once a run) on a copy of the report's parameters with "AltValues" (HaveAltValue),
    // "Branch", "SubAccount", "Cur", "FromDate" and "ToDate" set from the arguments.
    // vFill, when given, loads the accounts' balances in place of their statement.
    void BuildData(Integer vBranch, Integer vSubAccount, Integer vCur, TDateTime vFromDate, TDateTime vToDate,
                   const TAccSheetData::TFillBalances& vFill = {});
    // The parameters BuildData computes the statement with.
    std::shared_ptr<IMiscParams> DataParams(Integer vBranch, Integer vSubAccount, Integer vCur, TDateTime vFromDate,
                                            TDateTime vToDate) const;
    // The parameters of the accounts' balance statement of vData: vData's
    // own, without the statement dates unless HaveDateValues (no day, month
    // and year sums over every line that no cell shows).
    std::shared_ptr<IMiscParams> BalanceParams(const std::shared_ptr<IMiscParams>& vData) const;
    // The same with the report's "Branch", "SubAccount", "Cur", "FromDate" and "ToDate".
    void BuildData();
    // The column a cell shows: its number when the design's columns stand
    // side by side, else the current header row (BigPos).
    Integer GetColumn(const TkvrCell* Cell) const;
    // The statement line of that cell in the current detail row; nullptr
    // when the column or the row is beyond the statement.
    TSheetElement* LineOf(const TkvrCell* Cell) const;
    // The amount a date cell shows: 0 the day's, 1 the month's, 2 the year's.
    // A cell split side by side knows its part apart from its number (its
    // column); any other date cell shows the part its number names.
    Integer DatePart(const TkvrDesignCell* DesignCell) const;

protected:
    // Sets the design (FSheet): the stored design of prmSheet here.
    virtual void LoadSheet();
    void SetSheet(std::unique_ptr<TSheetItem> vSheet) { FSheet = std::move(vSheet); }

    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    void DoCellExploded(TpmrDesignCell* DesignCell) override;

private:
    // A line layout of group "Sheets": the cell takes the line's colours and
    // then vWrite's value, or shows nothing when vWrite writes none (answers
    // false); cells beyond the statement stay untouched.
    void AddLineLayout(TpmrGroups* AGroups, const TkvrLayoutClass& vClass, const std::string& vName,
                       std::function<bool(TkvrCell*, const TSheetElement&)> vWrite);
    // Whether a line's signed value belongs in SheetValue, SheetDebit and SheetCredit.
    bool ShowsValue(const TSheetElement& vLine) const;
    // Splits the date cells of vLayout into their day, month and year cells:
    // side by side every column's cell of the "Detail" section, each part
    // keeping its column's number, else the design's first cell of vLayout,
    // whose parts are numbered 0 to 2.
    void SplitDateCells(const std::string& vLayout);

    std::unique_ptr<TSheetItem> FSheet;
    std::unique_ptr<TSheetData> FSheetData;
    // The accounts, read by the first statement of a run and copied by the
    // next ones (one per branch or period).
    std::unique_ptr<TAccBuffers> FChart;
    TDateTime FSheetDate = 0;
    TDateTime FSheetAltDate = 0;
    // The part of every date cell split side by side (from Start to Finish).
    std::unordered_map<const TkvrDesignCell*, Integer> FDateParts;
};

class TrepAccSheets : public TrepCustomSheets {
public:
    using TrepCustomSheets::TrepCustomSheets;
    std::string ClassName() const override { return "TrepAccSheets"; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // SheetNameOfColumn, SheetValueOfColumn and SheetValueOfSheet after the base's.
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    // The design, side by side, else its child at BigPos; nullptr when none.
    const TCustomSheetItem* ColumnItem() const;
};

class TrepAccBudgetSheets : public TrepAccSheets {
public:
    using TrepAccSheets::TrepAccSheets;
    std::string ClassName() const override { return "TrepAccBudgetSheets"; }

protected:
    void LoadSheet() override;
};

class TrepAccFinalSheets : public TrepAccSheets {
public:
    using TrepAccSheets::TrepAccSheets;
    std::string ClassName() const override { return "TrepAccFinalSheets"; }

protected:
    // The final account of the parameter "AccFaced".
    void LoadSheet() override;
};

class TrepBrnSheets : public TrepCustomSheets {
public:
    using TrepCustomSheets::TrepCustomSheets;
    std::string ClassName() const override { return "TrepBrnSheets"; }

    // Branches by id (name in Name); entry 0, all branches, is present.
    TKeyArray BranchesArr;

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The stored design with its columns side by side.
    void LoadSheet() override;
    void InitCache() override;
    // "Branch" (the name of the branch of the header row) after the base's.
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

class TrepDateSheets : public TrepCustomSheets {
public:
    using TrepCustomSheets::TrepCustomSheets;
    std::string ClassName() const override { return "TrepDateSheets"; }

    // The range walked: "FromDate" and "ToDate", else the first and last
    // voucher-line dates.
    TDateTime FFromDate = 0;
    TDateTime FToDate = 0;

    // The date moved on by vCount periods of prmPeriod (any value but 1 to 4 counts days).
    TDateTime IncPeriod(TDateTime vDate, Integer vCount) const;
    // Period vIndex: it starts on "FromDate" itself for 0 (0 meaning from
    // the beginning), else FFromDate moved on by vIndex periods; it ends a
    // day before the next start, never after FToDate.
    TDateTime PeriodStart(Integer vIndex) const;
    TDateTime PeriodEnd(Integer vIndex) const;

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // Each period's statement; the accounts' balances of all the periods are
    // read by one statement at the first (see vqaClasses::TAccPeriodBalances)
    // unless the parameters need one statement a period.
    void DetailFetch(TkvrFetch& Fetch) override;
    // The balances of all periods read at once by the last run; nullptr
    // before its first period's statement or when each period read its own.
    const vqaClasses::TAccPeriodBalances* PeriodBalances() const { return FPeriodBalances.get(); }

protected:
    void LoadSheet() override;
    void Start() override;
    void DoGatherReportParams() override;
    // "FromDate" and "ToDate" (the current period) after the base's.
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    // The number of periods the header rows walk.
    Integer PeriodCount() const;
    void LoadPeriodBalances();

    TDateTime FParamFromDate = 0;
    std::unique_ptr<vqaClasses::TAccPeriodBalances> FPeriodBalances;
};
