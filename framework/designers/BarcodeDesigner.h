#pragma once

// Barcode labels from report rows (unit BarcodeDesigner): every row of a
// generated report is one sticker record, every design cell one field.
//
// The label design may come from "barcode.barcode" in the working folder:
// when that file exists, a painter given this supplier loads it in place of
// the design it holds. The path is resolved once, when the supplier is made,
// and every read of it is logged with the full path, since a file left in
// the folder silently changes what is printed.

#include "framework/designers/stkClasses.h"
#include "framework/reports/pmrClasses.h"

#include <string>

class TpmrCellField;

class TpmrReportSupplier : public TDataSupplier {
public:
    // One field per design cell of the report's sections, in their order.
    explicit TpmrReportSupplier(TpmrCustomReport* AReport = nullptr);
    std::string ClassName() const override { return "TpmrReportSupplier"; }
    std::string Description() const override { return "Test"; }

    TpmrCustomReport* Report() const { return FReport; }
    Integer Pos() const { return FPos; }
    Integer Step() const { return FStep; }
    void SetStep(Integer Value) { FStep = Value < 1 ? 1 : Value; }

    // The label design file, absolute; empty without a report.
    const std::string& FileName() const { return FFileName; }
    std::unique_ptr<TStream> CreateReadStream() override;
    std::unique_ptr<TStream> CreateWriteStream() override;

    void Prepare(TObject* Sender) override;
    // acmAccept for each row from the first, acmEof past the last; the
    // fields then read the new row.
    void Loop(TObject* Sender, TAcceptedMode& AcceptMode, TLoopState LoopState) override;
    bool Eof(TObject* Sender) override;

private:
    Integer RowCount() const;
    void AssignNodes();

    TpmrCustomReport* FReport;
    Integer FPos = 0;
    Integer FStep = 1;
    std::string FFileName;
};

// The value of one design cell in the supplier's current row.
class TpmrCellField : public TSupplierField {
public:
    using TSupplierField::TSupplierField;
    // Named "<design cell name>_<its index>", captioned with its display text.
    TpmrCellField(TDataSupplier* ASupplier, TkvrDesignCell* ALayout);
    std::string ClassName() const override { return "TpmrCellField"; }

    TkvrDesignCell* Layout() const { return FLayout; }
    TkvrCell* Node() const { return FNode; }
    void SetNode(TkvrCell* Value) { FNode = Value; }

    bool GetAsBoolean() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override;
    std::string GetText() const override;

private:
    TkvrDesignCell* FLayout = nullptr;
    TkvrCell* FNode = nullptr;
};
