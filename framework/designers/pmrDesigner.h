#pragma once

// The report designer window: the design grid of a report between a menu bar
// at the top (layouts, import and export of designs, properties, scripts,
// calibration of the viewers) and a bar of the report's sections at the
// bottom, one check item per section that shows or hides it.
//
// The window implements the engine's designer interface: DesignReport hands
// it the report, which it owns from then on and frees when it is destroyed;
// the property windows repaint it through UpdateView and the layout palette
// adds cells through ProcessDrop (both reach it through the report's
// Designer). The three auxiliary windows (cell and section properties, the
// layout palette) are made on first use, only hide when closed and go with
// the designer.
//
// Design files (".report") are outside input: a file that cannot be read
// shows an error and leaves the design as it was. Commands of the menu that
// raise show their error and leave the window as it was. Main thread only.

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrCtrls.h"
#include "framework/reports/pmrForms.h"

#include "platform/toolkit/tkMDIHandler.h"
#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>

class TpmrCellPropsForm;
class TpmrLayoutsForm;
class TpmrSectionPropsForm;

class TpmrDesignerForm : public TpmrForm, public IkvrReportDesigner {
public:
    TpmrDesignerForm();
    // Frees the auxiliary windows, then the report.
    ~TpmrDesignerForm() override;
    std::string ClassName() const override { return "TpmrDesignerForm"; }

    // The window's designer interface, which does not own the window: the
    // application (or whoever made the window) does. A window made by the
    // application that never gets a report is let go when the last copy of
    // this interface goes.
    std::shared_ptr<IkvrReportDesigner> DesignerInterface();

    TpmrCustomReport* Report() const { return FReport.get(); }

    // ---- the designer interface
    // Takes a report of the engine's class over (anything else is freed
    // unused), lays out the menu and the sections bar and shows the window:
    // modally when the parameter "DesignModal" is set, else normally
    // (maximised unless it is a child window of the main window).
    void DesignReport(std::unique_ptr<TkvrCustomReport> AReport) override;
    // Repaints the cell, or the whole grid for nullptr.
    void UpdateView(TkvrDesignCell* DesignCell) override;
    // A design cell of the layout at the end of the current design row (a
    // new row when there is none) of the current section; nothing without one.
    void ProcessDrop(TkvrLayout* Layout) override;

    // ---- building
    void BuildMenu();
    void LoadSections();
    // Each section is shown, and its item checked, exactly when it has design rows.
    void UpdateSectionsToolbar();
    // "<Designer> – <report caption>".
    void UpdateCaption();
    void LoadInfo();

    // The grid's current section.
    TpmrSection* Section() const { return DesignGrid.Section(); }

    // ---- auxiliary windows, made on first use (closing them only hides them)
    // Shown when hidden.
    TpmrCellPropsForm* CellPropsForm();
    // Given the report and brought to the front.
    TpmrSectionPropsForm* SectionsPropsForm();
    TpmrLayoutsForm* LayoutsForm();
    bool CellPropsFormVisible() const;
    bool SectionsPropsFormVisible() const;

    // ---- sections bar
    void SectionClick(TTBCustomItem* Sender);
    // Shows or hides the section; a shown one becomes current, a hidden
    // current one leaves the grid without a current section.
    void DoSectionClick(TpmrSection* ASection);

    // ---- commands
    void LayoutsClick();
    // Asks for a design file and imports it.
    void ImportDesignClick();
    // Asks for a file name and saves the design there.
    void SaveDesignClick();
    // The design of the file replaces the current one (a missing file leaves
    // the design empty); a file that cannot be read raises and leaves the
    // design as it was.
    void ImportDesign(const std::string& FileName);
    // Creates or overwrites the file with the design in the object text form.
    void SaveDesign(const std::string& FileName);
    // Asks for the name the design is stored under ("_Extension").
    void ReportNameClick();
    void ReportPropsClick();
    void SectionPropsClick();
    void CellPropsClick();
    void ShowCodeEditForm();

    // ---- the closing question
    bool CloseQuery() override;

    TTBXToolbar Toolbar;
    TpmrDesignGrid DesignGrid;
    TTBXToolbar SectionsToolbar;
    // Shows Toolbar's items in a document main window's bar while this window is its active document.
    TTBXMDIHandler MDIHandler{*this, Toolbar};

protected:
    void DoShow() override;
    void DoLanguageChanged(const TprmLanguageInfo& Info) override;

private:
    struct TLink;
    // Runs a command of the menu: its error is shown, the window stays.
    void RunCommand(const std::function<void()>& Command);
    TTBCustomItem* AddItem(TTBCustomItem& Parent, std::unique_ptr<TTBCustomItem> Item, const std::string& Key,
                           const std::string& CaptionID, const std::string& ShortCut, std::function<void()> Command);
    void AddCalibrateItems(TTBCustomItem& Parent);
    // Every section depth first.
    std::vector<TpmrSection*> AllSections() const;
    static bool HasDesignRows(const TpmrSection* ASection);
    static void ShowSection(TpmrSection* ASection, bool Visible);

    std::unique_ptr<TpmrCustomReport> FReport;
    std::unique_ptr<TpmrSectionPropsForm> FSectionsPropsForm;
    std::unique_ptr<TpmrCellPropsForm> FCellPropsForm;
    std::unique_ptr<TpmrLayoutsForm> FLayoutsForm;
    std::shared_ptr<TLink> FLink;
};

namespace pmrDesigner {
// A designer window owned by the application, the child of a main window that
// holds child windows (painting of the main window locked meanwhile), and its
// designer interface.
std::shared_ptr<IkvrReportDesigner> CreateDesignerForm();
} // namespace pmrDesigner
