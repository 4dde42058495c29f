#pragma once

// The stock count dialogs (unit stcDlgCounts): the count header
// (TEditStcReconcilementForm, DoEditStcReconcilement), the simple count,
// which is the header with its one sheet (number 0) in a TSrtmMatGrid
// (TEditStcSimpleReconcilementForm, DoEditStcSimpleReconcilement), and the
// file import into a sheet (TSrtmImportForm, DoSrtmImport) through a layout
// of parser class 42.
//
// A dialog closed with OK writes in one transaction of the session: the
// header (stcClasses::WriteReconcilement), for the simple one also its sheet
// row (stored once, replaced on a later save) and the sheet's lines; any
// failure rolls all of it back and propagates. The import reports a missing
// file, a missing layout or a failure and stays open; it closes with OK only
// after an import ran.
//
// InstallCountDialogs fills the stock agent's two count hooks; the stock
// plug-in calls it when it loads. Main thread only.

#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsCounts.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkCheckBoxes.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TprmBooleanColumn;
class TprmCurrencyColumn;
class TprmDataColumn;
class TprmGrid;
class TstcAgent;
class TstcBaseBillMuniment;

namespace stcDlgCounts {

inline constexpr std::string_view Caption = "مطابقة الجرد";
inline constexpr std::string_view ImportCaption = "استيراد من ملف";

// The header dialog of count vID (0: a new one of kind vMuniment); true when
// closed with OK, the header then written.
bool DoEditStcReconcilement(Integer vMuniment, Int64 vID);
// The same with the count's sheet 0.
bool DoEditStcSimpleReconcilement(Integer vMuniment, Int64 vID);
// The import into vGrid; true when an import ran and the dialog closed with OK.
bool DoSrtmImport(TSrtmMatGrid* vGrid);

// Imports file vFile through the layout vParser of class 42 into vGrid,
// after its rows: raises EprmException, importing nothing, for a missing
// file or layout.
void ImportSrtmFile(TSrtmMatGrid& vGrid, const std::string& vFile, const std::string& vParser);

// The material picker ("جرد المواد"): vArr emptied, then on OK one record per
// ticked row in grid order; true on OK (also with nothing ticked).
bool DoSrtmSelectMaterials(TSrtmDataArr& vArr);
// The picker's rows for the search words of vSearch (every word in the
// material's name; the words go to the database bound): each material once
// per category and variety it was billed with, once with neither when never
// billed, in its unit number 0.
TSrtmDataArr SrtmMaterialRows(TstcAgent& vAgent, const std::string& vSearch);
// What "اختيار مواد" of the simple dialog runs: DoSrtmSelectMaterials unless
// replaced.
std::function<bool(TSrtmDataArr& Materials)>& SelectMaterials();

// The stock agent's EditStcReconcilement and EditStcSimpleReconcilement hooks.
void InstallCountDialogs();

} // namespace stcDlgCounts

class TEditStcReconcilementForm : public TvqrForm {
public:
    TEditStcReconcilementForm();
    ~TEditStcReconcilementForm() override;
    std::string ClassName() const override { return "TEditStcReconcilementForm"; }

    Int64 ID() const { return FID; }
    // The count (0: a new one): the header read, or the kind's defaults.
    void SetID(Int64 vID);
    Integer Muniment() const { return FMuniment; }
    void SetMuniment(Integer vMuniment) { FMuniment = vMuniment; }
    TstcBaseBillMuniment* Mun() const { return FMun; }

    // Writes what the dialog shows in one transaction level; the count's id.
    virtual Int64 Write();

    TprmEdit NameEdit;
    TvqeMunimentsEdit MunimentEdit;
    TvqaAccountsEdit AccEdit;
    TvqaAccDealersEdit DealerEdit;
    TWarehousesEdit WarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TprmDateEdit DateEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmEdit EquEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TprmCheckBox scrFullChk;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    // The header's height: the controls above it start there.
    static constexpr Integer HeaderHeight = 8 + 7 * 30;
    TEditStcReconcilementForm(const char* vName, Integer vHeight);
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string SupportLangSource() override { return "Stocks"; }
    // The header columns into the header's row.
    Int64 WriteHeader();
    virtual void DoReadData();

private:
    void Build(const char* vName, Integer vHeight);
    Int64 FID = 0;
    Integer FMuniment = 0;
    TstcBaseBillMuniment* FMun = nullptr;
};

class TEditStcSimpleReconcilementForm : public TEditStcReconcilementForm {
public:
    TEditStcSimpleReconcilementForm();
    ~TEditStcSimpleReconcilementForm() override;
    std::string ClassName() const override { return "TEditStcSimpleReconcilementForm"; }

    // The header, its sheet 0 and the sheet's lines, together.
    Int64 Write() override;
    void SelectMatClick();
    void ImportClick();

    TSrtmMatGrid& Grid() const { return *FGrid; }
    TButton SelectMatBtn;
    TButton ImportBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoReadData() override;

private:
    std::unique_ptr<TSrtmMatGrid> FGrid;
};

class TSrtmImportForm : public TvqrForm {
public:
    TSrtmImportForm();
    ~TSrtmImportForm() override;
    std::string ClassName() const override { return "TSrtmImportForm"; }

    // The target grid; the last file and layout of the user shown.
    void SetInfo(TSrtmMatGrid* vGrid);
    // Imports and closes with OK; a failure is reported and the dialog stays.
    void ImportClick();
    void ManageParserClick();

    TprmEdit FileEdit;
    TvqeParsersEdit ParsersEdit;
    TButton ImportBtn;
    TButton CloseBtn;
    TButton ManageParserBtn;

protected:
    void DoClose(TCloseAction& Action) override;

private:
    TSrtmMatGrid* FGrid = nullptr;
};

class TSrtmSelectMaterialsForm : public TvqrForm {
public:
    TSrtmSelectMaterialsForm();
    ~TSrtmSelectMaterialsForm() override;
    std::string ClassName() const override { return "TSrtmSelectMaterialsForm"; }

    // The rows for the search text anew, none ticked.
    void Reload();
    // The ticked rows in grid order.
    TSrtmDataArr Selected() const;

    TprmEdit FindEdit;
    TprmGrid& MatGrid() const { return *FGrid; }
    TprmBooleanColumn* CheckedCol = nullptr;
    TprmDataColumn* MatCol = nullptr;
    TprmDataColumn* UntCol = nullptr;
    TprmCurrencyColumn* SizeCol = nullptr;
    TprmDataColumn* CatCol = nullptr;
    TprmDataColumn* VarCol = nullptr;
    TButton OKBtn;
    TButton CancelBtn;

private:
    std::unique_ptr<TprmGrid> FGrid;
};
