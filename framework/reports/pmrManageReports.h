#pragma once

// The chooser and manager of a report kind's stored designs.
//
// SelectReport picks one design before a report is viewed (one design is
// taken without asking); ManageReports also lets the user add a name, copy
// a design under a new name and delete one. The designs are listed, copied
// and deleted by the report's profiler: the dialog only drives it. Each list
// item keeps the entry exactly as the profiler listed it (its name) and the
// design's name without folder and extension (its text); copying and
// deleting both hand the profiler the listed entry.
//
// The unit installs SelectReport as the design chooser of pmrViewers.

#include "framework/reports/pmrForms.h"
#include "framework/reports/pmrViewers.h"

#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/controls/prmCtrlsList.h"

#include <functional>
#include <string>

// The list of designs; a double-click confirms.
class TpmrReportsListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TpmrReportsListBox"; }
    std::function<void()> OnDblClick;

protected:
    void DblClick() override;
};

class TpmrManageReportsForm : public TpmrForm {
public:
    TpmrManageReportsForm();
    std::string ClassName() const override { return "TpmrManageReportsForm"; }

private:
    // Made through the factory, which gives the list box its items.
    std::unique_ptr<TpmrReportsListBox> FReportsList;

public:
    TpmrReportsListBox& ReportsList;
    TprmImageButton NewBtn;
    TprmImageButton CopyBtn;
    TprmImageButton DeleteBtn;
    TprmImageButton OKBtn;
    TprmImageButton CancelBtn;

    TpmrCustomReport* Report() const { return FReport; }
    // Attaches the report, shows the management buttons and loads the list.
    void SetReport(TpmrCustomReport* Value);
    // One item per profiler entry, then the first one selected.
    void ReloadReports();
    // The list's items for the profiler's entries (without a report attached).
    void FillEntries(const TStrings& Entries);
    // The selected text followed by 1, 2, 3 ...: the first that no item has yet.
    std::string NewReportName() const;
    void MnuNewClick();
    void MnuCopyClick();
    void MnuDeleteClick();
    // Selects the item listed under that name; false when none is.
    bool SelectName(const std::string& Name);
    // Enter confirms, Escape cancels (the form sees keys before its controls).
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void AddEntry(const std::string& Entry);
    void AppendAndSelect(const std::string& Text);

    TpmrCustomReport* FReport = nullptr;
};

namespace pmrManageReports {

// A report of the class with an empty parameter set, asked as below, freed.
bool SelectReport(const TpmrReportClass& ReportClass, std::string& Name, bool Always);
// The design to view: Name in and out (the entry as the profiler listed it);
// false, with Name emptied, when there is none or the user cancelled.
bool SelectReport(TpmrCustomReport* Report, std::string& Name, bool Always);
// The design to work on: Name in and out (the design's name without folder
// and extension); true at once, with Name emptied, when there is no design.
bool ManageReports(TpmrCustomReport* Report, std::string& Name);

// Runs the dialog modally and answers its modal result; tests drive the
// shown dialog through it.
using TShowDialog = std::function<Integer(TpmrManageReportsForm* Form)>;
TShowDialog& ShowDialogHook();

} // namespace pmrManageReports
