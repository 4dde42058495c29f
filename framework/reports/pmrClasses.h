#pragma once

// The report engine's definition model and the base of every report.
//
// A report (TpmrCustomReport) extends the node model's report with the
// settings a design stores (fonts, pens, colours, formats, page settings),
// requests bound to layouts by name, condition layouts, column explosion,
// automatic hiding of all-zero columns, and its generated rows (TpmrRow) in
// three lists: HeaderItems, Items and FooterItems. Designs are object text
// (UTF-16LE, LF, no header) written and read through the report's profiler
// (TpmrDataVQLProfiler holds the text, TpmrVQLFileProfiler a file) and the
// four block filers registered here ("Sections", "DesignRows",
// "DesignCells", "Viewers").
//
// Report objects hold no QObject: a report may be freed on the pool's
// worker thread. Painting, scripts and viewers live in the units above this
// one (pmrScripts, pmrViewers); until a viewer class registers, InitViewers
// finds none, and until the scripts unit installs its maker the script code
// is only stored.
//
// Sources: pmrClasses.cpp (sections, design rows and cells, layouts,
// requests), pmrClassesReport.cpp (the report and its generation),
// pmrClassesRows.cpp (rows, sorting, grouping), pmrClassesPaint.cpp (painting
// of rows and cells through TPaintInfo), pmrClassesFiles.cpp
// (profilers and filers), pmrClassesExport.cpp (the XML spreadsheet).

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/objects/prmInterfaces.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/objects/prmUtilsWords.h"
#include "framework/graphics/prmBarcodes.h"
#include "framework/params/kvrClasses.h"
#include "framework/params/kvrNodes.h"

#include "platform/rtl/rtlClasses.h"
#include "platform/rtl/rtlPropTables.h"
#include "platform/toolkit/tkGraphics.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TpmrCustomReport;
class TpmrSection;
class TpmrDesignRow;
class TpmrDesignCell;
class TpmrTextFormula;
class TpmrLayout;
class TpmrRequest;
class TpmrRow;
class TpmrRows;
class TpmrDataVQLProfiler;
class TprmLanguage;
class TpmrLuaEngine;

// --- kinds ------------------------------------------------------------------------------

enum TCellStyle : int { csSideEdge, csLeftEdge, csRightEdge, csTopEdge, csBottomEdge, csGraph, csFormat };
using TCellStyles = TSet<TCellStyle, 8>;
enum TPaintOption : int {
    pntTest,
    pntPrint,
    pntSelectRow,
    pntGutter,
    pntSelectCell,
    pntSelect,
    pntRowSelected,
    pntFocus,
    pntRightToLeft,
    pntWrapWord,
    pntBottom,
    pntSubTotal,
    pntZeroTotal,
    pntCalcTotal
};
using TPaintOptions = TSet<TPaintOption, 16>;
enum TpmrPaintMode : int { pmColor, pmGrayScale, pmMono };
enum TpmrPenStyle : int {
    ppsDefault,
    ppsNone,
    ppsLine,
    ppsDash,
    ppsDot,
    ppsSilver,
    ppsGray,
    ppsBlack,
    ppsDouble,
    ppsTriple
};
enum TpmrReportBidiMode : int { prbDefault, prbLeftToRight, prbRightToLeft };
enum TpmrReportMode : int { rmCustom, rmDetail, rmHeaderDetail };
enum TReportAction : int { raDesign, raBrowse, raPreview, raPrint };
enum TViewerCapability : int { vcapDesign, vcapBrowse, vcapPrint, vcapPreview };
using TViewerCapabilites = TSet<TViewerCapability, 4>;

// The page settings a design keeps for the viewers that lay out pages.
enum TpmrPrintOrientation : int { poPortrait, poLandscape };
enum TPageNumberingPos : int {
    pnpNone,
    pnpTopLeft,
    pnpTopCenter,
    pnpTopRight,
    pnpBottomLeft,
    pnpBottomCenter,
    pnpBottomRight
};
enum TScaleUnits : int { suHiEnglish, suLoMetric };
enum TPrintPages : int { ppAll, ppCurrent, ppOddEven, ppRange };

const TTypeInfo* RttiEnumTypeInfo(TpmrPaintMode);
const TTypeInfo* RttiEnumTypeInfo(TpmrPenStyle);
const TTypeInfo* RttiEnumTypeInfo(TpmrReportBidiMode);
const TTypeInfo* RttiEnumTypeInfo(TpmrPrintOrientation);
const TTypeInfo* RttiEnumTypeInfo(TPageNumberingPos);
const TTypeInfo* RttiEnumTypeInfo(TScaleUnits);
const TTypeInfo* RttiEnumTypeInfo(TPrintPages);
const TTypeInfo* RttiEnumTypeInfo(TBarCodeType);
const TTypeInfo* RttiEnumTypeInfo(TCurrencyFormat);

struct TPrintInfo {
    Integer PaperSize = 9;
    std::string FormName;
    bool UsePrinterDefaults = false;
    Integer PaperWidth = 2100;
    Integer PaperHeight = 2970;
    Integer MarginLeft = 100;
    Integer MarginTop = 100;
    Integer MarginRight = 100;
    Integer MarginBottom = 100;
    Integer Copies = 1;
    TpmrPrintOrientation Orientation = poPortrait;
    Integer NumberColumns = 1;
    Integer SpaceColumns = 10;
    std::string PrinterNames;
    bool ShowConfirm = true;
    bool ShowProgress = true;
    Integer FromPage = 1;
    Integer ToPage = 1;
    TPrintPages PrintPages = ppAll;
    TPageNumberingPos PageNumberingPos = pnpNone;
    std::string PageNumberingFormat;
    TScaleUnits Units = suLoMetric;
};

// What each level of the painting chain (report, section, row, design cell,
// cell) decides for the cell being painted; see pmrClassesPaint.cpp.
struct TPaintInfo {
    Integer FirstRow = 0;
    Integer CurRow = 0;
    Integer CurCol = 0;
    TPaintOptions Options;
    TpmrPaintMode PaintMode = pmColor;
    TColor BackColor = clNone;
    std::string FontName;
    TColor FontColor = clNone;
    TFontStyles FontStyles;
    Integer FontSize = 0;
    Integer PenWidth = 1;
    TpmrPenStyle PenStyle = ppsDefault;
    TColor PenColor = clNone;
    bool ControlFocused = false;
    bool NodeSelected = false;
    Integer RowIndex = 0;
    Integer ColIndex = 0;
    Integer RowCount = 0;
    Integer ColCount = 0;
    TTextFlags TextFlags;
    TCellStyles Styles;
    Integer PageNumber = 0;
    Integer SubPageNumber = 0;
    Integer PageCount = 0;
    Integer CursorX = 0;
    Integer CursorY = 0;
    bool SmartTextHiding = false;
    std::string MatchString;
    // The resolution font sizes are given for (a page's or a printer's);
    // 0 keeps the canvas font's own.
    Integer PixelsPerInch = 0;

    // Clears everything but MatchString and PixelsPerInch.
    void Init();
    Integer PageIndex() const { return PageNumber - 1; }
    bool RowSelected() const;
    bool DrawLeft() const { return DrawSide(csLeftEdge); }
    bool DrawTop() const { return DrawSide(csTopEdge); }
    bool DrawRight() const { return DrawSide(csRightEdge); }
    bool DrawBottom() const { return DrawSide(csBottomEdge); }

private:
    bool DrawSide(TCellStyle Side) const;
};

namespace pmrClasses {
// Only add: with Add set, the member joins the set; without, nothing changes.
void IncludePaintOption(TPaintOptions& Options, TPaintOption Option, bool Add);
void IncludeCellStyles(TCellStyles& Styles, TCellStyle Style, bool Add);
void IncludeCellStyles(TpmrDesignCell* DesignCell, TCellStyle Style, bool Add);
// The colour constants the design text names ("clNone", "clRed" ...).
const TIdentMap& ColorIdents();

// The bounds of the sizes a design or a sticker stores. Values read from a
// file are brought inside them, so that sums and products of sizes (a page of
// rows, a row of cells, a symbol of bars) stay far inside 32 bits.
inline constexpr Integer MaxRowHeight = 32767;  // pixels: cell and row heights
inline constexpr Integer MaxFontSize = 1638;    // points
inline constexpr Integer MaxPaperSize = 100000; // paper and margins (tenths of a millimetre or thousandths of an inch)
inline constexpr Integer MaxBarWidth = 1000;    // thousandths of an inch: the narrow bar
inline constexpr Integer MaxColumns = 100;      // columns of a printed page
inline constexpr Integer MaxCopies = 100;       // copies of a printed report (the print dialog's bound)
// Value brought inside Low..High.
inline Integer ClampSize(Integer Value, Integer Low, Integer High) {
    return Value < Low ? Low : Value > High ? High : Value;
}
} // namespace pmrClasses

// --- sections ------------------------------------------------------------------------------

class TpmrSections : public TkvrSections {
public:
    using TkvrSections::TkvrSections;
    std::string ClassName() const override { return "TpmrSections"; }

    TpmrSection* First() const;
    // Every design cell, depth first: a section's rows, its children, the next section.
    void EnumCells(TkvrDesignCellList& List) const;
    std::unique_ptr<TkvrDesignCellList> EnumCells() const;
    // Clears the list, then every section in depth-first pre-order.
    void EnumSections(std::vector<TpmrSection*>& List) const;
    std::vector<TpmrSection*> EnumSections() const;
    // The first design cell (same order) whose Guid equals the text, case ignored.
    TpmrDesignCell* FindDesignCellGuid(std::string_view Guid) const;
    void ClearPageTotals();
    void ClearToPageTotals();

protected:
    TkvrSection* DoCreateSection(TkvrSectionClassID AClassID) override;

private:
    void AppendSections(std::vector<TpmrSection*>& List) const;
};

class TpmrSection : public TkvrSection {
public:
    using TkvrSection::TkvrSection;
    std::string ClassName() const override { return "TpmrSection"; }
    static const TPropTable Table;

    TpmrSections* Sections() const { return static_cast<TpmrSections*>(TkvrSection::Sections()); }
    TpmrCustomReport* Report() const;
    TpmrSection* Next() const { return dynamic_cast<TpmrSection*>(TkvrSection::Next()); }

    const std::string& FontName() const { return FFontName; }
    void SetFontName(const std::string& Value) { FFontName = Value; }
    // 0 keeps the font's size; stored within 0..MaxFontSize.
    Integer FontSize() const { return FFontSize; }
    void SetFontSize(Integer Value) { FFontSize = pmrClasses::ClampSize(Value, 0, pmrClasses::MaxFontSize); }
    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles Value) { FFontStyles = Value; }
    TpmrPenStyle PenStyle() const { return FPenStyle; }
    void SetPenStyle(TpmrPenStyle Value) { FPenStyle = Value; }
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor Value) { FBackColor = Value; }
    TColor EvenColor() const { return FEvenColor; }
    void SetEvenColor(TColor Value) { FEvenColor = Value; }
    TTextFlags TextFlags() const { return FTextFlags; }
    // An empty set stores [txtDefault].
    void SetTextFlags(TTextFlags Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor Value) { FPenColor = Value; }
    bool AddEmptyLine() const { return FAddEmptyLine; }
    void SetAddEmptyLine(bool Value) { FAddEmptyLine = Value; }
    bool AppendEmptyLine() const { return FAppendEmptyLine; }
    void SetAppendEmptyLine(bool Value) { FAppendEmptyLine = Value; }
    bool SplitDetails() const { return FSplitDetails; }
    void SetSplitDetails(bool Value) { FSplitDetails = Value; }
    // 0 measures the rows; stored within 0..MaxRowHeight.
    Integer RowHeight() const { return FRowHeight; }
    void SetRowHeight(Integer Value) { FRowHeight = pmrClasses::ClampSize(Value, 0, pmrClasses::MaxRowHeight); }
    Integer RowCount() const { return FRowCount; }
    void SetRowCount(Integer Value) { FRowCount = Value; }
    bool NumericsLatin() const { return FNumericsLatin; }
    void SetNumericsLatin(bool Value) { FNumericsLatin = Value; }
    bool IsVisible() const { return FVisible; }
    bool HitVisible() { return FVisible = !FVisible; }
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    const std::string& Chain() const { return FChain; }
    void SetChain(const std::string& Value) { FChain = Value; }
    void UpdatePaintInfo(TPaintInfo& Info) const;

    void CopyToClipbord() {}
    void PasteFromClipbord() {}

protected:
    std::unique_ptr<TkvrDesignRows> DoCreateDesignRows() override;
    void DoUpdateRowData(TkvrRow* Row, TDON_Object* Data) override;
    // "reports->Section.<name>" in the report's language.
    std::string GetCaption() const override;
    void DoBeginFill(TkvrReferencesRow* Reference) override;
    void DoEndFill(TkvrReferencesRow* Reference) override;
    // The pages split at a new group (SplitDetails) and header-details rows
    // sort by their groups; nothing else tells one group's rows from another's.
    bool TellsGroupsApart() const override { return FSplitDetails || ClassID() == sciHeaderDetails; }

private:
    void AddEmptyRow(TkvrReferencesRow* Reference);

    std::string FFontName;
    Integer FFontSize = 0;
    TFontStyles FFontStyles;
    TpmrPenStyle FPenStyle = ppsDefault;
    TColor FBackColor = clNone;
    TColor FEvenColor = clNone;
    TTextFlags FTextFlags{txtDefault};
    TColor FFontColor = clNone;
    TColor FPenColor = clNone;
    bool FAddEmptyLine = false;
    bool FAppendEmptyLine = false;
    bool FSplitDetails = false;
    Integer FRowHeight = 0;
    Integer FRowCount = 0;
    bool FNumericsLatin = false;
    bool FVisible = false;
    TObject* FData = nullptr;
    std::string FChain;
};

// A non-owning list of sections.
class TpmrSectionList {
public:
    void Add(TpmrSection* Section) { FItems.push_back(Section); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TpmrSection* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    Integer IndexOf(const TpmrSection* Section) const;
    // The first section with design rows; the first section when none has; nullptr when empty.
    TpmrSection* FirstNotEmpty() const;
    // The next section after Section with design rows; FirstNotEmpty otherwise.
    TpmrSection* NextNotEmpty(const TpmrSection* Section) const;

private:
    std::vector<TpmrSection*> FItems;
};

// --- design rows and cells --------------------------------------------------------------------

class TpmrDesignRow : public TkvrDesignRow {
public:
    using TkvrDesignRow::TkvrDesignRow;
    std::string ClassName() const override { return "TpmrDesignRow"; }

    TpmrDesignCell* First() const;
    TpmrDesignRow* Next() const { return dynamic_cast<TpmrDesignRow*>(TkvrDesignRow::Next()); }
    TpmrCustomReport* Report() const;
    void EnumCells(TkvrDesignCellList& List) const;
    TpmrDesignCell* FindGuid(std::string_view Guid) const;
    TpmrDesignCell* GetByIndex(Integer Index) const;
    // The rectangle of column Col inside the row rectangle R (mirrored right to left).
    TRect GetCellRect(const TRect& R, Integer Col) const;
    void UpdatePaintInfo(TPaintInfo& Info) const;
    // The row's height (Row nullptr: the design row itself in design mode).
    Integer MaxHeight(TCanvas& Canvas, const TRect& R, TkvrRow* Row, Integer Resolution, const TPaintInfo& Info) const;
    Integer GetCellHeight(const TRect& R) const { return R.Bottom - R.Top; }
};

class TpmrDesignRows : public TkvrDesignRows {
public:
    using TkvrDesignRows::TkvrDesignRows;
    std::string ClassName() const override { return "TpmrDesignRows"; }

    TpmrDesignRow* First() const { return dynamic_cast<TpmrDesignRow*>(TkvrDesignRows::First()); }
    TpmrDesignRow* Add();
    void EnumCells(TkvrDesignCellList& List) const;
    TpmrDesignCell* FindGuid(std::string_view Guid) const;
};

// The stored properties of a design cell.
struct TpmrDesignCellInfo {
    std::string Guid;
    std::string Title;
    std::string Format;
    bool AddTitle = false;
    Integer Height = 0;
    std::string FontName;
    TColor FontColor = clNone;
    Integer FontSize = 0;
    TFontStyles FontStyles;
    TpmrPenStyle PenStyle = ppsDefault;
    TColor PenColor = clNone;
    TColor BackColor = clNone;
    TColor EvenColor = clNone;
    TTextFlags TextFlags;
    TCellStyles Styles;
    bool IsAbsolute = false;
    bool IsInverse = false;
    bool IsPercent = false;
    bool IsSize = false;
    bool NumericsLatin = false;
    bool AutoFit = false;
    bool AutoHide = false;
    std::string DateFormat;
    bool AlterDate = false;
    std::string Text;
    std::string ImageData;
    std::string Formula;
    std::string FieldName;
    bool JsonValues = false;
    bool JsonSingleLine = false;
    bool ShowCodePart = false;
    bool ShowNamePart = false;
    TBarCodeType BarType = bcNone;
    Integer BarWidth = 20;
    bool BarShowCode = true;
    bool BarTallBarsAbove = false;
    bool BarTallBarsBelow = true;
    TColor BarColor = 0;
    bool BarCenter = true;
    bool AddCheckChar = false;
    TColor PositiveColor = clNone;
    TColor NegativeColor = clNone;
    TCurrencyFormat CurrencyFormat = cfDefault;
    std::string CurrencyFormatStr;
    bool AddCurrName = false;
    bool AddCurrCode = false;
    bool AddCurrChar = false;
    bool BalanceForm = false;
    std::string TrueText;
    std::string FalseText;
    std::string RoundText;
};

class TpmrDesignCell : public TkvrDesignCell {
public:
    explicit TpmrDesignCell(TkvrDesignRow* ARow = nullptr);
    ~TpmrDesignCell() override;
    std::string ClassName() const override { return "TpmrDesignCell"; }
    static const TPropTable Table;

    TpmrDesignCellInfo& Info() { return FInfo; }
    const TpmrDesignCellInfo& Info() const { return FInfo; }
    TpmrLayout* Layout() const;
    TpmrCustomReport* Report() const;
    TpmrDesignCell* Next() const { return dynamic_cast<TpmrDesignCell*>(TkvrDesignCell::Next()); }

    // Title, else the layout's DisplayText.
    std::string DisplayText() const override;
    std::string GetDateFormat() const;
    TCurrFormatFlags CurrFormatFlags() const;
    TBarcodeDrawInfo BarcodeDrawInfo() const;
    bool UseRightToLeftAlignment() const;
    TkvrCellClass CurrencyCellClass() const override;
    // Only a column shown as a share of its group's sum (IsPercent), or any
    // column while the report runs a script (which may read a cell's Total),
    // reads its group's sum: only these keep a reference in each group.
    bool KeepsGroupReference() const override;

    // Painting (pmrClassesPaint.cpp). Cell is a report cell of a generated row,
    // or nullptr for the layout itself in design mode.
    void UpdatePaintInfo(TPaintInfo& Info, const TkvrCell* Cell) const;
    void Paint(TCanvas& Canvas, TkvrCell* Cell, const TRect& R, const TPaintInfo& Info) const;
    Integer CellHeight(TCanvas& Canvas, TkvrCell* Cell, const TRect& R, Integer Resolution,
                       const TPaintInfo& Info) const;

    // The formula object of Formula, made by the report on first request;
    // nullptr without a formula text.
    TprmFormula* CellFormula();
    // The text formula, made on first request.
    TpmrTextFormula* CellTextFormula();
    // The object text of the text formula when it holds a cell; empty otherwise.
    std::string TextFormula() const;
    // Reads the object text into a fresh text formula; an unreadable text is
    // taken as far as it reads.
    void SetTextFormula(const std::string& Value);

    // Copies Width, Number, AppendTotals and, into a design cell, the whole Info.
    void AssignTo(TkvInterfacedPersistent* Dest) const override;
    void Assign(const TpmrDesignCell* Source) { Source->AssignTo(this); }

    // Stored-property accessors (the property table's getters and setters).
#define PMR_INFO_PROP(Type, Name)                                                                                      \
    Type Get##Name() const {                                                                                           \
        return FInfo.Name;                                                                                             \
    }                                                                                                                  \
    void Set##Name(Type Value) {                                                                                       \
        FInfo.Name = Value;                                                                                            \
    }
    PMR_INFO_PROP(std::string, Guid)
    PMR_INFO_PROP(std::string, Title)
    PMR_INFO_PROP(std::string, Format)
    PMR_INFO_PROP(bool, AddTitle)
    // Height (0: measured), FontSize (0: kept) and BarWidth are stored within
    // their bounds (pmrClasses::MaxRowHeight ...).
    Integer GetHeight() const {
        return FInfo.Height;
    }
    void SetHeight(Integer Value) {
        FInfo.Height = pmrClasses::ClampSize(Value, 0, pmrClasses::MaxRowHeight);
    }
    PMR_INFO_PROP(std::string, FontName)
    PMR_INFO_PROP(TColor, FontColor)
    Integer GetFontSize() const {
        return FInfo.FontSize;
    }
    void SetFontSize(Integer Value) {
        FInfo.FontSize = pmrClasses::ClampSize(Value, 0, pmrClasses::MaxFontSize);
    }
    PMR_INFO_PROP(TFontStyles, FontStyles)
    PMR_INFO_PROP(TpmrPenStyle, PenStyle)
    PMR_INFO_PROP(TColor, PenColor)
    PMR_INFO_PROP(TColor, BackColor)
    PMR_INFO_PROP(TColor, EvenColor)
    PMR_INFO_PROP(TTextFlags, TextFlags)
    PMR_INFO_PROP(TCellStyles, Styles)
    PMR_INFO_PROP(bool, IsAbsolute)
    PMR_INFO_PROP(bool, IsInverse)
    PMR_INFO_PROP(bool, IsPercent)
    PMR_INFO_PROP(bool, IsSize)
    PMR_INFO_PROP(bool, NumericsLatin)
    PMR_INFO_PROP(bool, AutoFit)
    PMR_INFO_PROP(bool, AutoHide)
    std::string DateFormat() const {
        return FInfo.DateFormat;
    }
    void SetDateFormat(std::string Value) {
        FInfo.DateFormat = Value;
    }
    PMR_INFO_PROP(bool, AlterDate)
    PMR_INFO_PROP(std::string, Text)
    PMR_INFO_PROP(std::string, ImageData)
    std::string GetFormula() const {
        return FInfo.Formula;
    }
    // A changed text drops the formula object made from the old one.
    void SetFormula(std::string Value);
    PMR_INFO_PROP(std::string, FieldName)
    PMR_INFO_PROP(bool, JsonValues)
    PMR_INFO_PROP(bool, JsonSingleLine)
    PMR_INFO_PROP(bool, ShowCodePart)
    PMR_INFO_PROP(bool, ShowNamePart)
    PMR_INFO_PROP(TBarCodeType, BarType)
    Integer GetBarWidth() const {
        return FInfo.BarWidth;
    }
    void SetBarWidth(Integer Value) {
        FInfo.BarWidth = pmrClasses::ClampSize(Value, 1, pmrClasses::MaxBarWidth);
    }
    PMR_INFO_PROP(bool, BarShowCode)
    PMR_INFO_PROP(bool, BarTallBarsAbove)
    PMR_INFO_PROP(bool, BarTallBarsBelow)
    PMR_INFO_PROP(TColor, BarColor)
    PMR_INFO_PROP(bool, BarCenter)
    PMR_INFO_PROP(bool, AddCheckChar)
    PMR_INFO_PROP(TColor, PositiveColor)
    PMR_INFO_PROP(TColor, NegativeColor)
    PMR_INFO_PROP(TCurrencyFormat, CurrencyFormat)
    PMR_INFO_PROP(std::string, CurrencyFormatStr)
    PMR_INFO_PROP(bool, AddCurrName)
    PMR_INFO_PROP(bool, AddCurrCode)
    PMR_INFO_PROP(bool, AddCurrChar)
    PMR_INFO_PROP(bool, BalanceForm)
    PMR_INFO_PROP(std::string, TrueText)
    PMR_INFO_PROP(std::string, FalseText)
    PMR_INFO_PROP(std::string, RoundText)
#undef PMR_INFO_PROP

protected:
    // The cell's Format, then its title (see the source).
    void DoUpdateCellDisplayText(const TkvrCell* Cell, std::string& Text) override;
    void DoHasName(std::string_view AName, bool& Result) const override;

private:
    TpmrDesignCellInfo FInfo;
    std::unique_ptr<TprmFormula> FFormula;
    std::unique_ptr<TpmrTextFormula> FTextFormula;
};

// A text made of the values of several layouts.
class TpmrTextFormula : public TpmrDesignRow {
public:
    using TpmrDesignRow::TpmrDesignRow;
    std::string ClassName() const override { return "TpmrTextFormula"; }
    static const TPropTable Table;

    bool UseTLV() const { return FUseTLV; }
    void SetUseTLV(bool Value) { FUseTLV = Value; }
    bool UseCoalesce() const { return FUseCoalesce; }
    void SetUseCoalesce(bool Value) { FUseCoalesce = Value; }
    const std::string& Seperator() const { return FSeperator; }
    void SetSeperator(const std::string& Value) { FSeperator = Value; }
    const std::string& FormatText() const { return FFormatText; }
    void SetFormatText(const std::string& Value) { FFormatText = Value; }

    // A design cell of the layout, initialised, at the end.
    TpmrDesignCell* RegisterItem(TpmrLayout* Layout);
    std::string Calc() const;
    // "##<n> – <caption>" of item Index (0-based); empty past the end.
    std::string GetTitels(Integer Index) const;

private:
    bool FUseTLV = false;
    bool FUseCoalesce = false;
    std::string FSeperator;
    std::string FFormatText;
};

// --- layouts, groups, requests ------------------------------------------------------------------

class TpmrLayout : public TkvrLayout {
public:
    using TkvrLayout::TkvrLayout;
    std::string ClassName() const override { return "TpmrLayout"; }

    TpmrRequest* RefRequest() const { return FRefRequest; }
    void SetRefRequest(TpmrRequest* Value) { FRefRequest = Value; }
    const std::string& EventName() const { return FEventName; }
    void SetEventName(const std::string& Value) { FEventName = Value; }
    TObject* ImageList() const { return FImageList; }
    void SetImageList(TObject* Value) { FImageList = Value; }
    TpmrCustomReport* Report() const;

    // Title; else Name when Number is set; else "msg"+Name translated.
    std::string DisplayText() const override;

protected:
    // With a bound request: its data number, DoReadRequest, DoCellRequested;
    // else the request handler.
    void DoRequest(TkvrCell* Cell) override;
    TkvrDesignCell* DoCreateDesignCell(TkvrDesignRow* Row) override;
    // Gives a cell its bound request's data number (the part that fits 32
    // bits), before DoReadRequest reads its value: SetAsData here.
    virtual void DoSetRequestData(TkvrCell* Cell, Integer Data) { Cell->SetAsData(Data); }
    virtual void DoReadRequest(TkvrCell* /*Cell*/) {}

private:
    TObject* FImageList = nullptr;
    std::string FEventName;
    TpmrRequest* FRefRequest = nullptr;
};

class TpmrGroups : public TkvrGroups {
public:
    std::string ClassName() const override { return "TpmrGroups"; }

    TpmrLayout* CreateLayout(const std::string& GroupName, const TkvrLayoutClass& LayoutClass, const std::string& AName,
                             TOnRequest ARequest, Integer ANumber, Integer ATag, TObject* AImageList,
                             TkvrSectionClassIDs AIncludeSections, TkvrSectionClassIDs AExcludeSections,
                             const std::string& AEventName, const std::string& ATitle);
    void RegisterImageList(const std::string& LayoutName, TObject* ImageList);
};

// A named source of values for the layout of the same name.
class TpmrRequest : public TObject {
public:
    TpmrRequest(TpmrCustomReport* AReport, const std::string& AName);
    std::string ClassName() const override { return "TpmrRequest"; }

    const std::string& Name() const { return FName; }
    TpmrCustomReport* Report() const { return FReport; }
    TpmrLayout* Layout() const { return FLayout; }
    void SetLayout(TpmrLayout* Value) { FLayout = Value; }
    bool AutoTrans = false;

    virtual std::string GetAsString() { return {}; }
    virtual Integer GetAsInteger() { return 0; }
    virtual bool GetAsBoolean() { return false; }
    virtual Currency GetAsCurrency() { return Currency(); }
    virtual double GetAsDouble() { return 0; }
    virtual TDateTime GetAsDateTime() { return TDateTime(0.0); }
    virtual Int64 GetAsData() { return 0; }
    virtual void DoCellRequested(TkvrCell* /*Cell*/) {}

private:
    std::string FName;
    TpmrCustomReport* FReport;
    TpmrLayout* FLayout = nullptr;
};

// The painted report cell base.
class TpmrCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    std::string ClassName() const override { return "TpmrCell"; }
    bool OwnerDraw() const { return DoGetOwnerDraw(); }
    Integer CellHeight() const { return DoGetCellHeight(); }
    // An owner-draw cell paints itself (the base paints nothing).
    void Paint(TCanvas& Canvas, const TRect& R, TPaintInfo Info) { DoPaint(Canvas, R, Info); }

protected:
    virtual bool DoGetOwnerDraw() const { return false; }
    virtual Integer DoGetCellHeight() const { return 0; }
    virtual void DoPaint(TCanvas& /*Canvas*/, const TRect& /*R*/, TPaintInfo& /*Info*/) {}
};

// --- generated rows -----------------------------------------------------------------------------

class TpmrRow : public TkvrRow {
public:
    using TkvrRow::TkvrRow;
    ~TpmrRow() override;
    std::string ClassName() const override { return "TpmrRow"; }

    TpmrRow* Next() const { return dynamic_cast<TpmrRow*>(TkvrRow::Next()); }
    TpmrRow* Prior() const { return dynamic_cast<TpmrRow*>(TkvrRow::Prior()); }
    TpmrSection* Section() const { return dynamic_cast<TpmrSection*>(TkvrRow::Section()); }
    bool Breaker() const { return FBreaker; }
    void SetBreaker(bool Value) { FBreaker = Value; }
    // clNone when none was set.
    TColor Color() const;
    void SetColor(TColor Value);
    TColor FontColor() const;
    void SetFontColor(TColor Value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value) { FSelected = Value; }

    // Members of the record's data; 0, False or empty when missing.
    Integer Muniment() const;
    Int64 Journal() const;
    Integer Serial() const;
    Integer Number() const;
    std::string Guid() const;
    bool StrikeOut() const;

    // The first cell from Start on whose string holds the words; -1.
    Integer Find(std::string_view Text, Integer Start) const;
    TkvrCell* FindCell(const TkvrDesignCell* DesignCell) const;
    using TkvrRow::FindCell;
    // Tells the layouts of cells at the same positions (while they match).
    void Exchanged(TpmrRow* Other);
    void AddToPageTotal();

    void UpdatePaintInfo(TPaintInfo& Info) const;
    // The design row's height for this row; 18 without a design row.
    Integer MaxHeight(TCanvas& Canvas, const TRect& R, Integer Resolution, const TPaintInfo& Info) const;
    void Paint(TCanvas& Canvas, const TRect& RowRect, const TRect& ClipRect, const TPaintInfo& Info) const;

private:
    void SetColors(TColor AColor, TColor AFontColor);

    // The flags, where they fill the row's last bytes. The colours of the
    // rows that have any (few rows do) lie in a table by row, so that the
    // many rows of a report stay a word smaller.
    bool FBreaker : 1 = false;
    bool FSelected : 1 = false;
    bool FHasColors : 1 = false;
};

class TpmrRows : public TkvrRows {
public:
    std::string ClassName() const override { return "TpmrRows"; }

    TpmrRow* Add();
    TpmrRow* First() const { return dynamic_cast<TpmrRow*>(TkvrRows::First()); }
    TpmrRow* Last() const { return dynamic_cast<TpmrRow*>(TkvrRows::Last()); }
    Integer Find(std::string_view Text, Integer Start) const;
    TkvrCell* FindCell(const TkvrDesignCell* DesignCell) const;
    TpmrRow* FindBySection(const TkvrSection* Section) const;
    // Sorts the records of the cell's section in place (details and header
    // details only); the report's row index is rebuilt.
    void Sort(TkvrCell* Cell, bool Descending);
};

// --- viewers and script code (stored here; run by the units above) ---------------------------------

// A window or process that shows a generated report: it gets the report,
// every kept row and the end of generation (pmrViewers makes and tracks them).
class IReportBrowser {
public:
    virtual ~IReportBrowser() = default;
    // The report, or nullptr when the browser is detached.
    virtual void SetReport(TpmrCustomReport* Report) = 0;
    virtual void NewRow(TpmrRow* Row) = 0;
    virtual void ReportFinish() = 0;
};

class TpmrAction;

// The report's actions, in the order they were made; the list owns them.
class TpmrActions {
public:
    TpmrActions();
    TpmrActions(const TpmrActions&) = delete;
    TpmrActions& operator=(const TpmrActions&) = delete;
    ~TpmrActions();
    // Takes the action over; answers it.
    TpmrAction* Add(std::unique_ptr<TpmrAction> Action);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TpmrAction* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    // The action of that name (ASCII case ignored); nullptr when none.
    TpmrAction* Find(std::string_view Name) const;

private:
    std::vector<std::unique_ptr<TpmrAction>> FItems;
};

// The report's attached browsers, in the order they attached.
class TpmrReportBrowsers {
public:
    TpmrReportBrowsers() = default;
    TpmrReportBrowsers(const TpmrReportBrowsers&) = delete;
    TpmrReportBrowsers& operator=(const TpmrReportBrowsers&) = delete;
    // Detaches every browser still attached.
    ~TpmrReportBrowsers();
    void Add(std::shared_ptr<IReportBrowser> Browser) { FItems.push_back(std::move(Browser)); }
    // Whether the browser was attached.
    bool Remove(const IReportBrowser* Browser);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    IReportBrowser* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    void NewRow(TpmrRow* Row);
    void ReportFinish();

private:
    std::vector<std::shared_ptr<IReportBrowser>> FItems;
};

// One way of showing a report (browse grid, preview, printer ...). The base
// makes no browser; the contract lives in pmrViewers.cpp.
class TpmrViewer : public TkvInterfacedPersistent {
public:
    explicit TpmrViewer(TpmrCustomReport* AReport = nullptr) : FReport(AReport) {}
    std::string ClassName() const override { return "TpmrViewer"; }
    TpmrCustomReport* Report() const { return FReport; }
    // The class name without its first letter.
    virtual std::string Name() const { return ClassName().substr(1); }
    virtual TViewerCapabilites GetCapabilites() const { return {vcapDesign, vcapBrowse, vcapPreview}; }
    // "reports->Viewer.<name>" in the report's language.
    std::string Title() const;

    // A browser of this viewer attached to the report, or nullptr when the
    // viewer makes none; a browser attached to a finished report gets
    // ReportFinish at once.
    std::shared_ptr<IReportBrowser> CreateBrowser(const IMiscParams* Params = nullptr);
    // A browser; when it is the report's only one, the report is generated.
    virtual void ViewReport();
    // DoCalibrate; a change tells the report's designer to update its view.
    bool Calibrate();

protected:
    virtual std::shared_ptr<IReportBrowser> DoCreateBrowser() { return nullptr; }
    virtual bool DoCalibrate() { return false; }

private:
    TpmrCustomReport* FReport;
};
using TpmrViewerClass = std::function<std::unique_ptr<TpmrViewer>(TpmrCustomReport* Report)>;

// The script engine of one generation: made at Start by the scripts unit
// (pmrScripts installs the maker), asked about each new detail row, and told
// when the rows are complete.
class IpmrReportScript {
public:
    virtual ~IpmrReportScript() = default;
    virtual void AcceptNewRow(TpmrRow* Row, bool& Accept) = 0;
    virtual void Finish() = 0;
};
using TpmrScriptMaker = std::function<std::unique_ptr<IpmrReportScript>(TpmrCustomReport* Report)>;

class TpmrCodeCollectionItem : public TCollectionItem {
public:
    std::string ClassName() const override { return "TpmrCodeCollectionItem"; }
    static const TPropTable Table;
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Code() const { return FCode; }
    void SetCode(const std::string& Value) { FCode = Value; }

private:
    std::string FName;
    std::string FCode;
};

class TpmrCodeCollection : public TOwnedCollection<TpmrCodeCollectionItem> {
public:
    TpmrCodeCollection() : TOwnedCollection<TpmrCodeCollectionItem>("TpmrCodeCollectionItem") {}
    std::string ClassName() const override { return "TpmrCodeCollection"; }
    TpmrCodeCollectionItem* Add(const std::string& Name, const std::string& Code);
    TpmrCodeCollectionItem* Find(std::string_view Name) const;
    // The item of that name; a new empty one of that name when there is none.
    TpmrCodeCollectionItem* GetFound(const std::string& Name);
};

// --- the report ---------------------------------------------------------------------------------

class TpmrCustomReport : public TkvrCustomReport {
public:
    explicit TpmrCustomReport(std::shared_ptr<IMiscParams> AParams = nullptr);
    ~TpmrCustomReport() override;
    std::string ClassName() const override { return "TpmrCustomReport"; }
    static const TPropTable Table;
    void AfterConstruction() override;

    IMiscParams* Params() const { return FParams.get(); }
    TpmrSections* Sections() const { return static_cast<TpmrSections*>(TkvrCustomReport::Sections()); }
    TpmrGroups* Groups() const { return static_cast<TpmrGroups*>(TkvrCustomReport::Groups()); }
    TpmrRows* Items() const { return static_cast<TpmrRows*>(TkvrCustomReport::Items()); }
    TpmrRows* HeaderItems() const { return FHeaderItems.get(); }
    TpmrRows* FooterItems() const { return FFooterItems.get(); }
    const std::vector<std::unique_ptr<TpmrRequest>>& Requests() const { return FRequests; }
    const std::vector<std::unique_ptr<TpmrViewer>>& Viewers() const { return FViewers; }
    TpmrViewer* FindViewer(std::string_view AName) const;
    TpmrCodeCollection* Codes() const { return FCodes.get(); }
    TpmrDataVQLProfiler* DataProfiler() const;
    TPrintInfo& PrintInfo() { return FPrintInfo; }
    const TNumToWords_Static& NumToWords() const { return FNumToWords; }
    bool UseRightToLeft() const { return FUseRightToLeft; }
    bool UseRightToLeftAlignment() const { return FUseRightToLeft; }
    TprmLanguage* Lang() const { return FLang; }

    // The report's own request of that name; made for this generation.
    template <std::derived_from<TpmrRequest> T = TpmrRequest, typename... Args>
    T* AddRequest(const std::string& AName, Args&&... args) {
        auto request = std::make_unique<T>(this, AName, std::forward<Args>(args)...);
        T* made = request.get();
        FRequests.push_back(std::move(request));
        return made;
    }

    // Stored properties.
#define PMR_REPORT_PROP(Type, Name)                                                                                    \
    Type Name() const {                                                                                                \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(Type Value) {                                                                                       \
        F##Name = Value;                                                                                               \
    }
    PMR_REPORT_PROP(std::string, Name)
    PMR_REPORT_PROP(std::string, LangName)
    PMR_REPORT_PROP(std::string, Note)
    PMR_REPORT_PROP(std::string, Desc)
    PMR_REPORT_PROP(TpmrPenStyle, PenStyle)
    PMR_REPORT_PROP(TpmrReportBidiMode, BidiMode)
    PMR_REPORT_PROP(TpmrPaintMode, PaintMode)
    PMR_REPORT_PROP(bool, AppendHeader)
    PMR_REPORT_PROP(bool, NumericsLatin)
    PMR_REPORT_PROP(bool, FooterPageToTail)
    PMR_REPORT_PROP(bool, BorderColumn)
    PMR_REPORT_PROP(bool, Border)
    PMR_REPORT_PROP(bool, SplitDetails)
    PMR_REPORT_PROP(bool, DetailChangedTotals)
    PMR_REPORT_PROP(bool, WrapWord)
    PMR_REPORT_PROP(bool, CoverPage)
    PMR_REPORT_PROP(std::string, CoverPageData)
    PMR_REPORT_PROP(std::string, ExportPath)
    PMR_REPORT_PROP(bool, CodeActive)
    PMR_REPORT_PROP(std::string, Viewer)
#undef PMR_REPORT_PROP

    // Parameters, read from the report's copy.
    void SetParam(std::string_view AName, Integer& Value) const;
    void SetParam(std::string_view AName, Int64& Value) const;
    void SetParam(std::string_view AName, Currency& Value) const;
    void SetParam(std::string_view AName, TDateTime& Value) const;
    void SetParam(std::string_view AName, bool& Value, bool Default) const;
    void SetParam(std::string_view AName, std::string& Value,
                  const std::function<std::string(const std::string&)>& Convert = nullptr) const;
    void GatherReportParams();

    // 1 company name, 2 tax number, 3 logo, 4 the address as JSON; then DoGetSysData.
    std::string GetSysData(Integer ID);
    // Lang and UseRightToLeft from LangName, the current or the default language.
    void LanguageChanged();
    std::string SumString(TkvrSumStringIndex Index) const override;

    // Splits the design cell of that name into Count parts of its width.
    void ExplodeLayout(std::string_view LayoutName, Integer Count);
    // A new formula with one variable per layout (its current value as a number).
    std::unique_ptr<TprmFormula> CreateFormula() const;
    // Splits every cell of every design row of the section into Count parts.
    void ExplodeSection(TpmrSection* Section, Integer Count);
    void ExplodeSection(std::string_view SectionName, Integer Count);
    std::vector<TpmrSection*> EnumSections() const {
        return Sections()->EnumSections();
    }
    TpmrRow* GetRows(Integer Index) const {
        return dynamic_cast<TpmrRow*>(Rows(Index));
    }

    // Clears, then Generate; Working is False afterwards in any case. Held
    // meanwhile: when its last browser left, the report goes to the pool as
    // this returns (a caller that goes on working holds it too).
    void RefillReport();
    // Merges rows of each run of one section whose listed cells show the same
    // texts, sums the other cells and renumbers.
    void GroupBy(const TkvrDesignCellList& DesignCells);
    bool GroupBy(TkvrCell* Cell);
    // The cell's own action when it has one, else DoPerformDefaultChain.
    void PerformDefaultChain(TkvrCell* Cell);
    // DoSendEvent for a cell with a layout.
    void SendEvent(TkvrCell* Cell);
    // The report's entries for a cell in the shared menu holder: DoBuildCellMenu,
    // then, when the layout names a chain, a separator and DoBuildChainMenu.
    void BuildCellMenu(TkvrCell* Cell, TpmrLayout* Layout);
    // True unless DoAllowPrint clears it.
    bool AllowPrint();
    void HitPrinted() {
        DoPrinted();
    }
    void Clear() override;

    // The XML spreadsheet (Excel 2003 XML) of the header, detail and footer rows.
    virtual void ExportXLSX(TStream& Stream, TkvrExportOptions Options);
    void ExportXLSX(const std::string& FileName, TkvrExportOptions Options);

    static std::string DefName(const std::string& ClassName) {
        return ClassName.substr(ClassName.empty() ? 0 : 1);
    }
    std::string DefExportFileName() const;
    // The registered viewer classes (none until a viewer unit registers).
    static std::vector<std::pair<std::string, TpmrViewerClass>>& ViewerClasses();

    // The maker of script engines; empty until the scripts unit installs it.
    static TpmrScriptMaker& ScriptMaker();
    // The engine of the last Start; nullptr without active code or when the script failed to load.
    IpmrReportScript* Lua() const { return FLua.get(); }
    // Where a report adds globals of its own to its script, after the engine's
    // (TLuaCallback::PrepareCode, before the script's text runs); nothing here.
    virtual void PrepareCode(TpmrLuaEngine& /*Engine*/) {}

    TpmrReportBrowsers* Browsers() const { return FBrowsers.get(); }
    // The commands the report offers its browsers, made by DoCreateReportActions.
    TpmrActions* Actions() const { return FActions.get(); }
    void RegisterBrowser(TpmrViewer* Viewer, std::shared_ptr<IReportBrowser> Browser);
    // Detaches the browser; after the last one the report is freed on the
    // pool's worker thread (see pmrViewers.cpp): the caller must have given
    // up its ownership.
    void RemoveBrowser(IReportBrowser* Browser);
    // ViewReport of the viewer named by the parameter "Viewer", the stored
    // Viewer or "pmrBrowserViewer"; whether that viewer exists.
    bool Show();
    // The caller gives the report up to its browsers: the last one to
    // detach has it freed on the pool's worker thread.
    void HandOverToBrowsers() { FOwnedByBrowsers = true; }
    bool OwnedByBrowsers() const { return FOwnedByBrowsers; }
    // Whether a TpmrReportHold keeps the report from the pool.
    bool Held() const { return FHolds > 0; }

    // Translation of an id in this report's language.
    std::string Translate(std::string_view ID) const;

protected:
    void AcceptNewRow(TkvrRow* Row, bool& Accept) override;
    bool HandleNewRow(TkvrRow* Row) override;
    void InitLayouts(TkvrGroups* AGroups) override;
    void InitRequests() override;
    void Start() override;
    void Finish() override;
    TkvrProfilerClass DoGetProfilerClass() const override;
    TkvrRow* DoCreateNewRow(TkvrSection* Section) override;
    std::unique_ptr<TkvrSections> DoCreateSections() override;
    std::unique_ptr<TkvrGroups> DoCreateGroups() override;
    std::unique_ptr<TkvrRows> DoCreateItems() override;
    void DoReportLoaded() override;
    void DoBeforeStart() override;
    void DoAfterStart() override;
    void DoBeforeLoop() override;
    void DoAfterLoop() override;
    void DoEnumExportRows(TkvrRowList& List) override;

    // One viewer of every registered viewer class (AddViewer); a report that
    // offers fewer makes only those.
    virtual void InitViewers();
    // The report keeps the viewer (nothing for nullptr).
    void AddViewer(std::unique_ptr<TpmrViewer> AViewer);
    virtual void DoRegisterBrowser(TpmrViewer* /*Viewer*/, IReportBrowser* /*Browser*/) {}
    virtual void CreateSystemLayouts(TpmrGroups* /*AGroups*/) {}
    virtual void DoCreateConditionLayouts(TpmrGroups* /*AGroups*/) {}
    virtual void DoInitLayouts(TpmrGroups* /*AGroups*/) {}
    virtual void DoInitRequests() {}
    virtual void DoGetSysData(Integer /*ID*/, std::string& /*Text*/) {}
    virtual void FixupParams() {}
    virtual void DoGatherReportParams() {}
    // Where a report makes its actions (TpmrAction::Create); none here.
    virtual void DoCreateReportActions() {}
    virtual void DoCellExploded(TpmrDesignCell* /*DesignCell*/) {}
    virtual void DoGroupBy(TkvrCell* /*Cell*/, bool& /*Handled*/) {}
    virtual void DoPerformDefaultChain(TkvrCell* /*Cell*/, TkvrRow* /*Row*/) {}
    virtual void DoSendEvent(TkvrCell* /*Cell*/) {}
    virtual void DoBuildCellMenu(TkvrCell* /*Cell*/, TpmrLayout* /*Layout*/) {}
    virtual void DoBuildChainMenu(const std::string& /*Chain*/, TkvrCell* /*Cell*/, TpmrLayout* /*Layout*/) {}
    virtual void DoAllowPrint(bool& /*Allow*/) {}
    virtual void DoPrinted() {}
    virtual std::string DoGetDefExportFileName() const {
        return {};
    }

private:
    void CreateConditionLayouts(TpmrGroups* AGroups);
    void HideZeroColumns();
    TpmrDesignCell* ExplodedCopy(TpmrDesignCell* Source, Integer ANumber, Integer AWidth);

    std::shared_ptr<IMiscParams> FParams;
    std::vector<std::unique_ptr<TpmrViewer>> FViewers;
    std::unique_ptr<TpmrRows> FFooterItems;
    std::unique_ptr<TpmrRows> FHeaderItems;
    std::vector<std::unique_ptr<TpmrRequest>> FRequests;
    std::unique_ptr<TpmrCodeCollection> FCodes;
    std::unique_ptr<IpmrReportScript> FLua;
    std::unique_ptr<TpmrReportBrowsers> FBrowsers;
    std::unique_ptr<TpmrActions> FActions;
    bool FOwnedByBrowsers = false;
    // Holds of callers still working on the report, and whether its last
    // browser left meanwhile (TpmrReportHold).
    Integer FHolds = 0;
    bool FFreePending = false;
    friend class TpmrReportHold;
    TNumToWords_Static FNumToWords;
    TPrintInfo FPrintInfo;
    TprmLanguage* FLang = nullptr;
    bool FUseRightToLeft = false;
    Int64 FTimingMark = 0;

    std::string FName;
    std::string FLangName;
    std::string FNote;
    std::string FDesc;
    TpmrPenStyle FPenStyle = ppsDefault;
    TpmrReportBidiMode FBidiMode = prbDefault;
    TpmrPaintMode FPaintMode = pmColor;
    bool FAppendHeader = true;
    bool FNumericsLatin = false;
    bool FFooterPageToTail = false;
    bool FBorderColumn = false;
    bool FBorder = false;
    bool FSplitDetails = false;
    bool FDetailChangedTotals = false;
    bool FWrapWord = true;
    bool FCoverPage = false;
    std::string FCoverPageData;
    std::string FExportPath;
    bool FCodeActive = false;
    std::string FViewer;
};

// Keeps a report its browsers own from the pool while the holder still works
// on it (a generation, a refill and what its caller does afterwards): a last
// browser that leaves meanwhile has it handed to the pool when the outermost
// hold ends, unless a browser came back. Nothing may touch the report after
// that. Main thread only.
class TpmrReportHold {
public:
    explicit TpmrReportHold(TpmrCustomReport* AReport);
    ~TpmrReportHold();
    TpmrReportHold(const TpmrReportHold&) = delete;
    TpmrReportHold& operator=(const TpmrReportHold&) = delete;

private:
    TpmrCustomReport* FReport;
};

// The design filers find a report's stored properties by its class name: a
// report class derived from TpmrCustomReport registers its name once, from a
// static object of its unit, with the table of the class it derives from.
//   static const TpmrReportTable SalesTable("TSalesReport");
class TpmrReportTable {
public:
    explicit TpmrReportTable(std::string ClassName, const TPropTable* Parent = &TpmrCustomReport::Table);
    TpmrReportTable(const TpmrReportTable&) = delete;
    TpmrReportTable& operator=(const TpmrReportTable&) = delete;
    const TPropTable* Table() const { return &FTable; }

private:
    TPropTable FTable;
};

// --- profilers ----------------------------------------------------------------------------------

class TpmrCustomVQLProfiler : public TkvrProfiler {
public:
    using TkvrProfiler::TkvrProfiler;
    std::string ClassName() const override { return "TpmrCustomVQLProfiler"; }

    TpmrCustomReport* Report() const { return static_cast<TpmrCustomReport*>(TkvrProfiler::Report()); }
    virtual std::string ReportName() const;
    // "_Extension", else the translation of "reports->default".
    virtual std::string ReportExt() const;
    // Reads a design text (UTF-16LE) into the report. A text cut short or
    // whose braces do not balance is refused before anything is read, with
    // SourceName and the line in the message.
    virtual void LoadFromStream(TStream& Stream);
    // Writes the report's design text (UTF-16LE, LF, no header).
    virtual void SaveToStream(TStream& Stream);
    // What the messages name as the design read: the report and design name.
    virtual std::string SourceName() const;
};

class TpmrVQLFileProfiler : public TpmrCustomVQLProfiler {
public:
    using TpmrCustomVQLProfiler::TpmrCustomVQLProfiler;
    std::string ClassName() const override { return "TpmrVQLFileProfiler"; }

    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    std::string SaveFileName() const;
    std::string LoadFileName() const;
    void SaveReport() override;
    void LoadReport() override;
    // The file read.
    std::string SourceName() const override { return LoadFileName(); }

protected:
    void DoEnumReports(TStrings& List) override;

private:
    std::string FFileName;
};

class TpmrDataVQLProfiler : public TpmrCustomVQLProfiler {
public:
    using TpmrCustomVQLProfiler::TpmrCustomVQLProfiler;
    std::string ClassName() const override { return "TpmrDataVQLProfiler"; }

    // The design text, held as UTF-8 (stored as UTF-16LE).
    const std::string& ReportData() const { return FReportData; }
    void SetReportData(const std::string& Value) { FReportData = Value; }
    void SaveReport() override;
    void LoadReport() override;

protected:
    void DoEnumReports(TStrings& List) override;

private:
    std::string FReportData;
};

// --- row data helpers ----------------------------------------------------------------------------

namespace pmrClasses {
void FillRowData(TDON_Object* Data, Integer Muniment, Int64 Journal, Integer Serial, Integer Number, TColor Color,
                 TColor FontColor, bool Breaker);
// The same members as the record's fields (TkvrFetch::SetField), which its
// rows keep without row data until asked; into its row data instead when
// the handler has put members there already.
void FillRowData(TkvrFetch& Fetch, Integer Muniment, Int64 Journal, Integer Serial, Integer Number, TColor Color,
                 TColor FontColor, bool Breaker);
void FillRowData(TDON_Object* Data, const std::string& Guid, Int64 Tag);
// The translation of an id in the report's language (the current one without a report).
std::string Translate(std::string_view ID, const TpmrCustomReport* Report);
// The stored designs of a report (nullptr for no report), or of a report
// class, made with an empty parameter set for the look-up and freed.
std::unique_ptr<TStringList> EnumReports(TpmrCustomReport* Report);
std::unique_ptr<TStringList> EnumReports(const std::function<std::unique_ptr<TpmrCustomReport>()>& ReportClass);
Integer CountReports(TpmrCustomReport* Report);
} // namespace pmrClasses
