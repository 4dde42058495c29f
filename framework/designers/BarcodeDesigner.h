#pragma once

// Barcode labels from report rows (unit BarcodeDesigner): every row of a
// generated report is one sticker record, every design cell one field; and
// the barcode designer window, where the label of a report is designed.
//
// The label design may come from "barcode.barcode" in the working folder:
// when that file exists, a painter given this supplier loads it in place of
// the design it holds. The path is resolved once, when the supplier is made,
// and every read of it is logged with the full path, since a file left in
// the folder silently changes what is printed.

#include "framework/designers/stkClasses.h"
#include "framework/designers/stkDesigner.h"
#include "framework/reports/pmrClasses.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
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

// --- the designer window ------------------------------------------------------------------------

class TBarcodeDesigningForm;

// What the report holds of an open barcode designer, among its browsers:
// when the report is freed it tells the window, which lets go of the
// report, of the settings that live in the report's viewer and of the
// supplier whose fields point into the report's design. While it is held,
// a report handed over to its browsers stays alive (it is freed only after
// its last browser left, so never on another thread under the window).
class TBarcodeDesignerLink : public IReportBrowser {
public:
    explicit TBarcodeDesignerLink(TBarcodeDesigningForm* AForm) : FForm(AForm) {}
    TBarcodeDesigningForm* Form() const { return FForm; }
    // Only the report's going (nullptr) matters here.
    void SetReport(TpmrCustomReport* Report) override;
    void NewRow(TpmrRow* /*Row*/) override {}
    void ReportFinish() override {}

private:
    friend class TBarcodeDesigningForm;
    TBarcodeDesigningForm* FForm;
};

// The barcode designer: a sheet designer over the report's design cells, a
// Save button that writes the design into the barcode viewer's settings and
// the sheet options. It frees itself when closed, after asking whether to
// save; a No leaves the settings as the last save left them.
class TBarcodeDesigningForm : public TpmrForm {
public:
    TBarcodeDesigningForm();
    ~TBarcodeDesigningForm() override;
    std::string ClassName() const override { return "TBarcodeDesigningForm"; }

    // Designs the label of Report into Info (neither is owned; Info lives
    // with the report): the painter takes Info and a supplier of the
    // report's rows, works at 360 x Zoom / 100 DPI and loads the design
    // that Info.ItemsData holds.
    void Init(TStickersInfo* AInfo, TpmrCustomReport* AReport);
    // Info.ItemsData := the painter's object text; nothing else of Info
    // changes. Nothing once the report is gone.
    void SaveInfo();
    // The sheet options dialog; after OK the designer takes the new zoom.
    void EditOptions();

    // Each nullptr once the report was freed or the window closed.
    TStickersInfo* Info() const { return FInfo; }
    TpmrCustomReport* Report() const { return FReport; }
    TpmrReportSupplier* Supplier() const { return FSupplier; }

private:
    std::unique_ptr<TStickersDesigner> FDesigner;

public:
    TStickersDesigner& Designer;
    TPanel ButtonsPanel;
    TButton CloseBtn;
    TButton SaveBtn;
    TButton OptionsBtn;

protected:
    void DoClose(TCloseAction& Action) override;
    void BiDiModeChanged() override;

private:
    friend class TBarcodeDesignerLink;
    // The report is being freed: nothing of it is touched from now on.
    void ReportGone();
    // Frees the supplier (the items let go of its fields first) and leaves the report.
    void Detach();
    void ArrangeButtons();

    std::shared_ptr<TBarcodeDesignerLink> FLink;
    TStickersInfo* FInfo = nullptr;
    TpmrCustomReport* FReport = nullptr;
    // Held by the painter while the window designs; freed by the window.
    TpmrReportSupplier* FSupplier = nullptr;
};

namespace BarcodeDesigner {
// The designer's page resolution at a zoom in percent: 360 x Zoom / 100,
// rounded; a zoom of 0 or less counts as 100.
Integer ZoomDPI(Integer Zoom);
// Opens the barcode designer window for the report and its barcode
// settings, shown as a normal window, and returns at once: true when it
// opened (not without a report). Info must live as long as the report.
bool BarcodeDesignReport(TpmrCustomReport* Report, TStickersInfo& Info);
} // namespace BarcodeDesigner
