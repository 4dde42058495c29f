#pragma once

// The print confirmation dialog shown before a report is printed: the
// printers to print to, which pages, the page range and the copies (at most
// 100). ConfirmPrintInfo shows it on a print information record and, when
// accepted, writes the dialog's values into it. Loading the library makes it
// the confirmation the print viewer asks (pmrDeskViewers::ConfirmPrintInfo).
//
// Main thread only.

#include "framework/designers/pmrEditPrintOptions.h"

#include <functional>
#include <string>

// The printer list: a double click accepts the dialog.
class TPrintersCheckList : public TprmListBox {
public:
    std::string ClassName() const override { return "TPrintersCheckList"; }
    std::function<void()> OnDblClick;
    void DblClick() override;
};

class TPrintPageFrom : public TpmrForm {
public:
    static constexpr Integer MaxCopies = 100;

    TPrintPageFrom();
    ~TPrintPageFrom() override;
    std::string ClassName() const override { return "TPrintPageFrom"; }

    void Fill(const TPrintInfo& Info);
    // The dialog's values into Info: the pages chosen (unchanged without a
    // choice), the range, the copies up to 100, the checked printers or,
    // when none is checked, the selected one.
    void Apply(TPrintInfo& Info) const;
    // ppRange enables both page fields, another choice disables them.
    void PrintPagesChanged();

    TPrintersCheckList PrintersBox;
    TprmComboBox PrintPagesBox;
    TprmEdit FromPageEdit;
    TprmEdit ToPageEdit;
    TprmEdit NumberOfCopyEdit;
    TButton OkBtn;
    TButton CloseBtn;

protected:
    void DoShow() override;

private:
    void PageEdited();

    // Set while the dialog writes the page fields itself.
    bool FFilling = false;
};

namespace pmrPrintConfirm {
// Shows the dialog on Info; true when accepted, and then the dialog's values are in Info.
bool ConfirmPrintInfo(TPrintInfo& Info);

using TShowDialog = std::function<Integer(TPrintPageFrom* Form)>;
// Runs a shown dialog modally and answers its modal result; tests answer the
// dialog through it.
TShowDialog& ShowDialogHook();
} // namespace pmrPrintConfirm
