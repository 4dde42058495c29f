#pragma once

// The import of bill lines from a text file (unit BillsImport): a layout of
// parser class 43 reads the file and the accepted lines are appended to the
// lines grid in one step, after its rows; a file of no accepted line leaves
// the grid as it was. The last file and layout come back from the user's
// options "LastImportBilFile" and "LastImportBilParser" and are stored
// again when the dialog closes.
//
// A missing file, a missing layout or a failed import is told and the
// dialog stays open; it closes with OK only after an import ran. Main
// thread only.

#include "modules/stock/controls/stcCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

class TstcBaseGrid;

namespace BillsImport {

inline constexpr std::string_view Caption = "استيراد من ملف";

// Imports vFile through the layout vParser of class 43 into vGrid: raises
// EprmException, importing nothing, for a missing file or layout.
void ImportBilFile(TstcBaseGrid& vGrid, const std::string& vFile, const std::string& vParser);

// The import dialog for vGrid; true when an import ran and it closed with OK.
bool DoBilImport(TstcBaseGrid* vGrid);

// The bill form's hook of the import.
void InstallBillsImportDialog();

} // namespace BillsImport

class TBillsImportForm : public TstcForm {
public:
    TBillsImportForm();
    ~TBillsImportForm() override;
    std::string ClassName() const override { return "TBillsImportForm"; }

    // The target grid; the user's last file and layout shown.
    void SetInfo(TstcBaseGrid* vGrid);
    // Imports and closes with OK; a failure is told and the dialog stays.
    void ImportClick();
    void ManageParserClick();

    TprmEdit FileEdit;
    TvqeParsersEdit ParsersEdit;
    TButton ImportBtn;
    TButton ManageParserBtn;
    TButton CloseBtn;

protected:
    void DoClose(TCloseAction& Action) override;

private:
    TstcBaseGrid* FGrid = nullptr;
};
