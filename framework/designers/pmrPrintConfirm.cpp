/*
 * Asks the user how to print and carries the answer back in the same TPrintInfo record.
 * ConfirmPrintInfo makes the dialog, lets Fill load the record, runs the dialog and calls Apply
 * only after mrOk. The page choice and the two page edits act on each other through their
 * handlers, and FFilling keeps Fill's own writes out of that path. A constant initialised at load
 * time hands ConfirmPrintInfo to the print viewer.
 */
#include "framework/designers/pmrPrintConfirm.h"

#include "framework/designers/pmrDeskViewers.h"
#include "framework/designers/pmrSelectPaper.h"

#include "platform/toolkit/tkForms.h"

#include <algorithm>

using pmrEditPrintOptions::Place;

void TPrintersCheckList::DblClick() {
    TprmListBox::DblClick();
    if (OnDblClick) OnDblClick();
}

TPrintPageFrom::TPrintPageFrom() {
    // Members are not made through rtl::New: their construction hook runs here.
    PrintersBox.AfterConstruction();
    SetName("PrintPageFrom");
    SetCaption("طباعة");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(380, 300);
    // Its caller owns the dialog.
    SetCloseAction(caHide);

    Place(PrintersBox, this, "PrintersBox", 10, 10, 360, 120);
    const auto field = [this](TprmCustomEdit& Edit, const char* Name, const char* Caption, Integer Top) {
        Place(Edit, this, Name, 110, Top, 260, 24);
        Edit.SetLabelStyle(elsLabel);
        Edit.SetLabelWidth(110);
        Edit.SetLabelText(Caption);
    };
    field(PrintPagesBox, "PrintPagesBox", "خيار الصفحات", 140);
    field(FromPageEdit, "FromPageEdit", "من صفحة", 170);
    field(ToPageEdit, "ToPageEdit", "إلى صفحه", 200);
    field(NumberOfCopyEdit, "NumberOfCopyEdit", "عدد النسخ", 230);

    // Left edge 380 - 10 - 100 = 270; the close button starts at 160 and ends at 260, which leaves
    // a gap of 10 between them.
    Place(OkBtn, this, "OkBtn", 380 - 10 - 100, 300 - 36, 100, 28);
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(mrOk);
    Place(CloseBtn, this, "CloseBtn", 380 - 10 - 210, 300 - 36, 100, 28);
    CloseBtn.SetCaption("إغلاق");
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);

    pmrEditPrintOptions::FillBox(PrintPagesBox, pmrEditPrintOptions::EnumCaptions<TPrintPages>(4));
    pmrEditPrintOptions::FillPrinters(PrintersBox);
    PrintPagesBox.OnClick = [this] { PrintPagesChanged(); };
    FromPageEdit.OnChange = [this] { PageEdited(); };
    ToPageEdit.OnChange = [this] { PageEdited(); };
    PrintersBox.OnDblClick = [this] { SetModalResult(mrOk); };
    // Brings the page edits into line with the initial choice, since no click has happened yet.
    PrintPagesChanged();
}

// The handlers capture this, so they are dropped before the member controls go: a change raised
// during destruction must not run code of a dying form.
TPrintPageFrom::~TPrintPageFrom() {
    PrintPagesBox.OnClick = nullptr;
    FromPageEdit.OnChange = nullptr;
    ToPageEdit.OnChange = nullptr;
}

void TPrintPageFrom::DoShow() {
    TpmrForm::DoShow();
    PrintersBox.SetFocus();
}

void TPrintPageFrom::PrintPagesChanged() {
    // Without a selection there is no tag to read, and that case counts as "not a range".
    const bool range = PrintPagesBox.ItemIndex() >= 0 && PrintPagesBox.SelectedTag() == ppRange;
    for (TprmEdit* edit : {&FromPageEdit, &ToPageEdit}) {
        edit->SetEnabled(range);
        edit->SetColor(range ? clWindow : clBtnFace);
    }
}

void TPrintPageFrom::PageEdited() {
    // Without this check, loading the page numbers in Fill would switch the choice to ppRange.
    if (FFilling) return;
    PrintPagesBox.SetSelectedTag(ppRange);
}

void TPrintPageFrom::Fill(const TPrintInfo& Info) {
    FFilling = true;
    FromPageEdit.SetAsInteger(Info.FromPage);
    ToPageEdit.SetAsInteger(Info.ToPage);
    FFilling = false;
    PrintPagesBox.SetSelectedTag(Info.PrintPages);
    // Called directly, so the edits' enabled state does not depend on SetSelectedTag raising
    // OnClick.
    PrintPagesChanged();
    NumberOfCopyEdit.SetAsInteger(Info.Copies);
    // A record that names no printer keeps the checks and the selection the constructor left in
    // the list.
    if (Info.PrinterNames.empty()) return;
    PrintersBox.UnCheckAll();
    pmrEditPrintOptions::CheckPrinters(PrintersBox, Info.PrinterNames);
    // The first listed name that is installed becomes the selected printer.
    for (const std::string& name : pmrEditPrintOptions::SplitNames(Info.PrinterNames)) {
        const Integer index = PrintersBox.Items()->IndexOfName(name);
        if (index >= 0) {
            PrintersBox.SetItemIndex(index);
            break;
        }
    }
}

void TPrintPageFrom::Apply(TPrintInfo& Info) const {
    if (PrintPagesBox.ItemIndex() >= 0) Info.PrintPages = static_cast<TPrintPages>(PrintPagesBox.SelectedTag());
    Info.FromPage = FromPageEdit.AsInteger();
    Info.ToPage = ToPageEdit.AsInteger();
    // 250 copies become 100, while 3 stay 3.
    Info.Copies = std::min(NumberOfCopyEdit.AsInteger(), MaxCopies);
    Info.PrinterNames = pmrEditPrintOptions::CheckedPrinters(PrintersBox);
    if (Info.PrinterNames.empty()) Info.PrinterNames = PrintersBox.SelectedName();
}

namespace pmrPrintConfirm {

TShowDialog& ShowDialogHook() {
    // Made on the first call, so the hook can be assigned even during the static initialisation of
    // another file.
    static TShowDialog hook;
    return hook;
}

bool ConfirmPrintInfo(TPrintInfo& Info) {
    auto form = std::make_unique<TPrintPageFrom>();
    form->Fill(Info);
    const Integer result = pmrSelectPaper::RunDialog(*form, ShowDialogHook());
    // Every result but mrOk leaves Info untouched; the form is freed on both paths.
    if (result != mrOk) return false;
    form->Apply(Info);
    return true;
}

} // namespace pmrPrintConfirm

namespace {

// The print viewer asks this dialog before it prints.
const bool ConfirmationInstalled = [] {
    // Runs while the globals are initialised; the constant exists only to make this assignment
    // happen.
    pmrDeskViewers::ConfirmPrintInfo() = pmrPrintConfirm::ConfirmPrintInfo;
    return true;
}();

} // namespace
