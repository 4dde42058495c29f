#pragma once

// The statements manager (unit SheetsManager): the stored statement designs
// with commands to create, edit, delete, copy, paste, import, export, start
// from the balance-sheet or final-account template and run the statement
// report. A pasted or imported design, and one started from a template, is
// always saved as a new design. Every design edited is loaded for the edit
// and freed afterwards. Main thread; the session's transaction.

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrlsDropGrids.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkMenus.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TSheetItem;
class TprmStringColumn;

class TSheetsManagerForm : public TvqrForm {
public:
    TSheetsManagerForm();
    ~TSheetsManagerForm() override;
    std::string ClassName() const override { return "TSheetsManagerForm"; }

    // Every stored design again by id; the row of vID selected when it is
    // above 0 and listed, else the current row position kept.
    void Reload(Int64 vID = 0);
    // The id of the current row; 0 without one.
    Int64 CurrentID() const;
    // The engine's editor for the design; when confirmed it is saved and the
    // list reloaded at its id. Whether it was confirmed.
    bool EditSheet(TSheetItem& vSheet);
    // The stored design of vID (0: a new empty one) edited as above.
    bool EditSheet(Int64 vID);

    void NewSheet() { (void)EditSheet(Int64(0)); }
    void EditCurrent();
    void DeleteCurrent();
    void CopyCurrent();
    void Paste();
    void ExportTo(const std::string& vFile);
    void ImportFrom(const std::string& vFile);
    void TemplateBudget();
    void TemplateFinal();
    // The parameters dialog for the current design, then the report seed
    // "repAccSheets" with them ("Run", "Sheet").
    void RunReport();

    std::unique_ptr<TvqeDblClickable<TprmGrid>> SheetsGridOwned;
    TvqeDblClickable<TprmGrid>& SheetsGrid;
    TprmStringColumn* NameCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TPanel ButtonsPanel;
    TButton ApplyBtn;
    TButton NewBtn;
    TButton EditBtn;
    TButton DeleteBtn;
    TButton CopyBtn;
    TButton PasteBtn;
    TButton ExportBtn;
    TButton ImportBtn;
    TButton SheetTemplateBtn;
    TButton CloseBtn;
    // "ميزانية" (SheetBudgetMnu) and "حساب ختامي" (SheetFinalMnu).
    TPopupMenu TemplatePopupMenu;

    // F11 runs the report.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoShow() override;
};

namespace SheetsManager {
inline constexpr const char* Caption = "قوائم مالية";
inline constexpr const char* FinalTemplateMsg = "قم بتعبئة حساب \"الاغلاق في\"  بكل العناصر";
inline constexpr const char* FileFilter = "*.sheet|.sheet";
} // namespace SheetsManager
