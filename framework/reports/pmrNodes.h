#pragma once

// The concrete layouts and cells of the report engine.
//
// A layout is the typed producer of one kind of value: it makes the cell of
// its kind for every design cell that shows it, fills it from its bound
// request (or its request handler), and, for numbers, adds the value into the
// design cell's totals (ScaleCell). System layouts fill their cells by
// themselves (date, detail and item numbers, fixed text, empty, image,
// formula, text formula, condition). The cells compare themselves for sorting
// and format their display text from their design cell's settings.

#include "framework/reports/pmrClasses.h"

// --- cells --------------------------------------------------------------------------------------

class TpmrTextReportCell : public TkvrTextReportCell {
public:
    using TkvrTextReportCell::TkvrTextReportCell;
    std::string ClassName() const override { return "TpmrTextReportCell"; }
    // Kept apart from the cell (see TkvrCell::KeptImageIndex); -1: none.
    void SetImageIndex(Integer Value) { SetKeptImageIndex(Value); }
    Integer GetImageIndex() const override { return KeptImageIndex(); }

protected:
    // By number when either text reads as a non-zero amount; else by code unit.
    Integer DoCompare(const TkvrCell* Cell) const override;
};

class TpmrColorTextCell : public TpmrTextReportCell {
public:
    using TpmrTextReportCell::TpmrTextReportCell;
    std::string ClassName() const override { return "TpmrColorTextCell"; }
    TColor BackColor = clNone;
    TColor FontColor = clNone;
};

class TpmrJsonReportCell : public TkvrTextReportCell {
public:
    using TkvrTextReportCell::TkvrTextReportCell;
    std::string ClassName() const override { return "TpmrJsonReportCell"; }
    // Stores the display form of a JSON text (the text itself when it is no JSON).
    void SetAsString(const std::string& Value) override;
};

class TpmrDataCell : public TkvrDataReportCell {
public:
    using TkvrDataReportCell::TkvrDataReportCell;
    std::string ClassName() const override { return "TpmrDataCell"; }
    // Kept apart from the cell (see TkvrCell::KeptImageIndex); -1: none.
    void SetImageIndex(Integer Value) { SetKeptImageIndex(Value); }
    Integer GetImageIndex() const override { return KeptImageIndex(); }

protected:
    Integer DoCompare(const TkvrCell* Cell) const override;
};

// "code – name": the code, the name or both, as the design cell asks.
class TpmrCodeNameCell : public TpmrDataCell {
public:
    using TpmrDataCell::TpmrDataCell;
    std::string ClassName() const override { return "TpmrCodeNameCell"; }

protected:
    std::string DoGetDisplayText() const override;
};

// A cell that shows a picture (painted by the painting unit).
class TpmrGraphicsCell : public TpmrCell {
public:
    using TpmrCell::TpmrCell;
    std::string ClassName() const override { return "TpmrGraphicsCell"; }
    std::string Data;
    bool Float = false;
    Int64 Tag = 0;
    std::string GetAsString() const override { return Data; }

protected:
    bool DoGetOwnerDraw() const override { return true; }
};

class TpmrImageCell : public TkvrCell {
public:
    using TkvrCell::TkvrCell;
    std::string ClassName() const override { return "TpmrImageCell"; }
};

class TpmrIntegerCell : public TkvrIntegerReportCell {
public:
    using TkvrIntegerReportCell::TkvrIntegerReportCell;
    std::string ClassName() const override { return "TpmrIntegerCell"; }

protected:
    Integer DoCompare(const TkvrCell* Cell) const override;
    std::string DoGetDisplayText() const override;
};

class TpmrDateTimeCell : public TkvrDateTimeReportCell {
public:
    using TkvrDateTimeReportCell::TkvrDateTimeReportCell;
    std::string ClassName() const override { return "TpmrDateTimeCell"; }

protected:
    Integer DoCompare(const TkvrCell* Cell) const override;
    std::string DoGetDisplayText() const override;
};

class TpmrTimeCell : public TpmrDateTimeCell {
public:
    using TpmrDateTimeCell::TpmrDateTimeCell;
    std::string ClassName() const override { return "TpmrTimeCell"; }

protected:
    std::string DoGetDisplayText() const override;
};

class TpmrBooleanCell : public TkvrBooleanReportCell {
public:
    using TkvrBooleanReportCell::TkvrBooleanReportCell;
    std::string ClassName() const override { return "TpmrBooleanCell"; }

protected:
    Integer DoCompare(const TkvrCell* Cell) const override;
    std::string DoGetDisplayText() const override;
};

class TpmrCurrencyReportCell : public TkvrCurrencyReportCell {
public:
    using TkvrCurrencyReportCell::TkvrCurrencyReportCell;
    std::string ClassName() const override { return "TpmrCurrencyReportCell"; }

protected:
    Integer DoCompare(const TkvrCell* Cell) const override;
    std::string DoGetDisplayText() const override;
};

class TpmrColorCurrencyCell : public TpmrCurrencyReportCell {
public:
    using TpmrCurrencyReportCell::TpmrCurrencyReportCell;
    std::string ClassName() const override { return "TpmrColorCurrencyCell"; }
    TColor BackColor = clNone;
    TColor FontColor = clNone;
};

// The cell of a total row: empty unless its column appends totals.
class TpmrCurrencyTotalCell : public TpmrCurrencyReportCell {
public:
    using TpmrCurrencyReportCell::TpmrCurrencyReportCell;
    std::string ClassName() const override { return "TpmrCurrencyTotalCell"; }

protected:
    std::string DoGetDisplayText() const override;
};

class TpmrDoubleReportCell : public TkvrDoubleReportCell {
public:
    using TkvrDoubleReportCell::TkvrDoubleReportCell;
    std::string ClassName() const override { return "TpmrDoubleReportCell"; }

protected:
    Integer DoCompare(const TkvrCell* Cell) const override;
    std::string DoGetDisplayText() const override;
};

// --- layouts ------------------------------------------------------------------------------------

class TpmrTextLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TpmrTextLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    // The engine's text cells keep their data as their text (SetAsData
    // writes the number as text), which DoReadRequest then sets whole: they
    // are given none first, which spared a text made, set and kept for
    // every cell. Other cells get it as ever. A layout below whose
    // DoReadRequest leaves or reads the text it found gives it back.
    void DoSetRequestData(TkvrCell* Cell, Integer Data) override;
    void DoReadRequest(TkvrCell* Cell) override;
};

class TpmrJsonLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    std::string ClassName() const override { return "TpmrJsonLayout"; }
    // The display text of a JSON value for the design cell (empty for no JSON).
    static std::string ProcessJsonString(const TpmrDesignCell* DesignCell, const std::string& Text);

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoReadRequest(TkvrCell* Cell) override;
};

class TpmrColorTextLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    std::string ClassName() const override { return "TpmrColorTextLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

// Layouts that fill their cells by themselves; named after their class.
class TpmrSystemLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    std::string ClassName() const override { return "TpmrSystemLayout"; }

protected:
    // The class name from its fifth character when it starts with "Tpmr".
    std::string GetName() const override;
};

class TpmrConditionLayout : public TpmrTextLayout {
public:
    using TpmrTextLayout::TpmrTextLayout;
    std::string ClassName() const override { return "TpmrConditionLayout"; }
    const std::string& Condition() const { return FCondition; }
    void SetCondition(const std::string& Value) { FCondition = Value; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }

protected:
    std::string GetName() const override { return FCondition; }
    void DoRequest(TkvrCell* Cell) override;

private:
    std::string FCondition;
    std::string FValue;
};

class TpmrSysTextLayout : public TpmrSystemLayout {
public:
    using TpmrSystemLayout::TpmrSystemLayout;
    std::string ClassName() const override { return "TpmrSysTextLayout"; }

protected:
    void DoRequest(TkvrCell* Cell) override;
};

class TpmrSysEmptyLayout : public TpmrSystemLayout {
public:
    using TpmrSystemLayout::TpmrSystemLayout;
    std::string ClassName() const override { return "TpmrSysEmptyLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoRequest(TkvrCell*) override {}
};

class TpmrSysTextFormulaLayout : public TpmrSystemLayout {
public:
    using TpmrSystemLayout::TpmrSystemLayout;
    std::string ClassName() const override { return "TpmrSysTextFormulaLayout"; }

protected:
    void DoRequest(TkvrCell* Cell) override;
};

class TpmrGraphicsLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TpmrGraphicsLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TpmrImageLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TpmrImageLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TpmrSysImageLayout : public TpmrImageLayout {
public:
    using TpmrImageLayout::TpmrImageLayout;
    std::string ClassName() const override { return "TpmrSysImageLayout"; }

protected:
    std::string GetName() const override { return "SysImageLayout"; }
};

// Numbers: the cell's value adjusted by the design cell (absolute, inverse,
// rounding), then added into the column's totals and range.
class TpmrIntegerLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TpmrIntegerLayout"; }
    // Descaling takes back exactly what scaling counted: the value the cell
    // holds after its adjustments, without adjusting it again.
    void ScaleCell(TkvrCell* Cell, bool Descale) override;

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoReadRequest(TkvrCell* Cell) override;
    virtual bool SumsMoney() const { return false; }
};

class TpmrCurrencyLayout : public TpmrIntegerLayout {
public:
    using TpmrIntegerLayout::TpmrIntegerLayout;
    std::string ClassName() const override { return "TpmrCurrencyLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoReadRequest(TkvrCell* Cell) override;
    bool SumsMoney() const override { return true; }
};

class TpmrMoneyLayout : public TpmrCurrencyLayout {
public:
    using TpmrCurrencyLayout::TpmrCurrencyLayout;
    std::string ClassName() const override { return "TpmrMoneyLayout"; }

protected:
    // Finance format and totals.
    void InitDesignCell(TkvrDesignCell* DesignCell) override;
};

class TpmrColorMoneyLayout : public TpmrMoneyLayout {
public:
    using TpmrMoneyLayout::TpmrMoneyLayout;
    std::string ClassName() const override { return "TpmrColorMoneyLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TpmrDoubleLayout : public TpmrIntegerLayout {
public:
    using TpmrIntegerLayout::TpmrIntegerLayout;
    std::string ClassName() const override { return "TpmrDoubleLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoReadRequest(TkvrCell* Cell) override;
};

class TpmrFormulaLayout : public TpmrDoubleLayout {
public:
    using TpmrDoubleLayout::TpmrDoubleLayout;
    std::string ClassName() const override { return "TpmrFormulaLayout"; }
};

class TpmrSysFormulaLayout : public TpmrFormulaLayout {
public:
    using TpmrFormulaLayout::TpmrFormulaLayout;
    std::string ClassName() const override { return "TpmrSysFormulaLayout"; }

protected:
    std::string GetName() const override { return "SysFormulaLayout"; }
    // The design cell's formula evaluated; nothing without one.
    void DoRequest(TkvrCell* Cell) override;
};

class TpmrSysDetailNumberLayout : public TpmrIntegerLayout {
public:
    using TpmrIntegerLayout::TpmrIntegerLayout;
    std::string ClassName() const override { return "TpmrSysDetailNumberLayout"; }

protected:
    std::string GetName() const override { return "SysDetailNumberLayout"; }
    void DoRequest(TkvrCell* Cell) override;
    // Numbers stay in place when rows change places.
    void DoCellsExchanged(TkvrCell* Cell1, TkvrCell* Cell2) override;
};

class TpmrSysItemNumberLayout : public TpmrIntegerLayout {
public:
    using TpmrIntegerLayout::TpmrIntegerLayout;
    std::string ClassName() const override { return "TpmrSysItemNumberLayout"; }

protected:
    std::string GetName() const override { return "SysItemNumberLayout"; }
    void DoRequest(TkvrCell* Cell) override;
    void DoCellsExchanged(TkvrCell* Cell1, TkvrCell* Cell2) override;
};

class TpmrDateTimeLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TpmrDateTimeLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoReadRequest(TkvrCell* Cell) override;
};

class TpmrTimeLayout : public TpmrDateTimeLayout {
public:
    using TpmrDateTimeLayout::TpmrDateTimeLayout;
    std::string ClassName() const override { return "TpmrTimeLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TpmrSysCurrentDateLayout : public TpmrDateTimeLayout {
public:
    using TpmrDateTimeLayout::TpmrDateTimeLayout;
    std::string ClassName() const override { return "TpmrSysCurrentDateLayout"; }

protected:
    std::string GetName() const override { return "SysCurrentDateLayout"; }
    void DoRequest(TkvrCell* Cell) override;
};

class TpmrDataLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TpmrDataLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoReadRequest(TkvrCell* Cell) override;
};

class TpmrCodeNameLayout : public TpmrDataLayout {
public:
    using TpmrDataLayout::TpmrDataLayout;
    std::string ClassName() const override { return "TpmrCodeNameLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
};

class TpmrBooleanLayout : public TpmrLayout {
public:
    using TpmrLayout::TpmrLayout;
    std::string ClassName() const override { return "TpmrBooleanLayout"; }

protected:
    std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row) override;
    void DoReadRequest(TkvrCell* Cell) override;
};

namespace pmrNodes {
// The system layout classes, in registration order (name, class).
const std::vector<std::pair<std::string, TkvrLayoutClass>>& SystemNodes();
} // namespace pmrNodes
