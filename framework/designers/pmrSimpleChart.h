#pragma once

// Bar and pie charts of a generated report.
//
// A chart takes one design cell of the report as the items' label (X) and
// one as their value (series); TSimpleChartData collects one item per
// detail or header-details row that holds them, by absolute value, with the
// scale of the bar chart from the series cell's range. The chart pagers lay
// the items out on the report pager's frame (paper, margins, columns, cover,
// border): TpmrSimpleChartPager draws NumberCols bars to a page between the
// report's header and footer bands, TpmrPieChartPager a legend and one pie
// over the whole column. The two dialogs choose the design cells (and the
// bar chart's options); they are the chart viewers' calibration.
//
// Lengths are page units (the pager's PageDPI). Main thread only.

#include "framework/designers/pmrDeskViewers.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/objects/prmClassesRoot.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>

class TpmrDesignCellsComboBox;
class TpmrSimpleChartForm;

class TSimpleChartItem : public TObject {
public:
    TSimpleChartItem(std::string AName, Currency AValue) : Name(std::move(AName)), Value(AValue) {}
    std::string ClassName() const override { return "TSimpleChartItem"; }
    std::string Name;
    Currency Value;
};

class TSimpleChartData : public TprmObjectList<TSimpleChartItem> {
public:
    explicit TSimpleChartData(TpmrCustomReport* AReport) : FReport(AReport) {}
    std::string ClassName() const override { return "TSimpleChartData"; }

    TpmrCustomReport* Report() const { return FReport; }
    TSimpleChartInfo SimpleChartInfo;
    std::string XTitle;
    std::string YTitle;
    Currency Min;
    Currency Max;
    Currency YTotal; // the sum of the item values

    // Appends an item and adds its value to YTotal.
    void RegisterItem(const std::string& Name, Currency Value);
    // Collects the items anew with the settings of the report's chart viewer
    // of that name: none when it is not a chart viewer or a design cell is
    // missing. A row holding the label alone names the value rows after it
    // that hold no label (a header-details label over its details).
    void Process(const std::string& ViewerName);

protected:
    void DoClear() override { YTotal = Currency(); }

private:
    void Scale(double MinValue, double MaxValue);
    TpmrCustomReport* FReport;
};

namespace pmrSimpleChart {
// The scale's rounding: 0 for none, 10 below 10, else the value's first two
// digits with the second one up (1234 gives 1300, 57 gives 58). Powers of ten
// are single precision; a result past the money range is the largest amount.
Currency ScaleRound(Currency Value);
// The bar heights' logarithmic scale: 0 for 0, X + 1 below 1, else 10 log10 X + 2.
double dBW(double X);
// The colour of item Index in the pie and its legend.
TColor IndexToColor(Integer Index);
// The legend's columns and rows for Count items.
struct TLegendGrid {
    Integer Cols = 0;
    Integer Rows = 0;
};
TLegendGrid LegendGrid(Integer Count);
// A slice from Start to End degrees (clockwise from twelve o'clock) around
// Center in the canvas's pen and brush; none when both lie in one whole
// degree. Wider than 3 degrees it carries Text in white along its middle radius.
bool SliceDrawn(double Start, double End);
bool SliceLabelled(double Start, double End);
void DrawPieSlice(TCanvas& Canvas, TPoint Center, Integer Radius, double Start, double End, const std::string& Text);

// Runs a shown chart dialog modally and answers its modal result; tests
// answer the dialog through it.
using TShowDialog = std::function<Integer(TpmrSimpleChartForm* Form)>;
TShowDialog& ShowDialogHook();

// The bar chart dialog on Info: true, with all six settings written back
// (a design cell only when one is chosen), when the user accepts.
bool EditChartInfo(TpmrCustomReport* Report, TSimpleChartInfo& Info);
// The pie chart dialog: the two design cells only.
bool EditPiChartInfo(TpmrCustomReport* Report, TSimpleChartInfo& Info);
} // namespace pmrSimpleChart

// A report pager whose items are collected anew after every clearing of its pages.
class TpmrChartPager : public TpmrReportPreviewPager {
public:
    std::string ClassName() const override { return "TpmrChartPager"; }

protected:
    virtual void InitChartData() {}
    void DoClear() override;
};

class TpmrSimpleChartPager : public TpmrChartPager {
public:
    TpmrSimpleChartPager();
    ~TpmrSimpleChartPager() override;
    std::string ClassName() const override { return "TpmrSimpleChartPager"; }

    // The items of the pager's report, collected on first use.
    TSimpleChartData& ChartData();
    // The last page is the one that drew the last item.
    bool EOP(TReportMetaPage* Page) override;
    // The header band, the whole footer band and, between them, the next
    // NumberCols bars from the page's FromLine.
    void PaintPage(TReportMetaPage* Page, const TRect& R) override;

protected:
    void InitChartData() override;

private:
    std::unique_ptr<TSimpleChartData> FChartData;
};

class TpmrPieChartPager : public TpmrSimpleChartPager {
public:
    std::string ClassName() const override { return "TpmrPieChartPager"; }
    // Every item on one page: the legend, then the pie.
    void PaintPage(TReportMetaPage* Page, const TRect& R) override;
};

// The bar chart dialog: the design cells of the X axis and of the series,
// the bars per page and the three options.
class TpmrSimpleChartForm : public TprmForm {
public:
    explicit TpmrSimpleChartForm(bool Pie = false);
    ~TpmrSimpleChartForm() override;
    std::string ClassName() const override { return "TpmrSimpleChartForm"; }

private:
    std::unique_ptr<TpmrDesignCellsComboBox> FGraphXBox;
    std::unique_ptr<TpmrDesignCellsComboBox> FSeriesBox;

public:
    TpmrDesignCellsComboBox& GraphXBox;
    TpmrDesignCellsComboBox& SeriesBox;
    TprmSpinEdit NumberColsEdit;
    TprmCheckBox AxisChk;
    TprmCheckBox UsedBWChk;
    TprmCheckBox DrawHLinesChk;
    TLabel GraphXLabel;
    TLabel SeriesLabel;
    TLabel NumberColsLabel;
    TButton OkBtn;
    TButton CloseBtn;

    // Lists the report's design cells and shows Info.
    void LoadFrom(TpmrCustomReport* Report, const TSimpleChartInfo& Info);
    // Writes the settings back (a guid only when its box has a selection).
    void SaveTo(TSimpleChartInfo& Info) const;

protected:
    bool FPie;
};

// The pie chart dialog: the two design cells alone.
class TpmrPieChartForm : public TpmrSimpleChartForm {
public:
    TpmrPieChartForm() : TpmrSimpleChartForm(true) {}
    std::string ClassName() const override { return "TpmrPieChartForm"; }
};
